/*
 * Shows a run of consecutive months as QCalendarWidget pages that act as one calendar. The state
 * is FDate, the chosen day, and FFirst, the first page's month. SetDate, resizing, navigation and
 * clicks update these as needed and then call ShowPages, which sets the pages from them.
 * LayoutPages matches the number of pages to the control's size.
 */
#include "platform/widgets/MonthCalendar.h"

#include <QCalendarWidget>
#include <QLocale>
#include <QSignalBlocker>
#include <algorithm>

#include "platform/widgets/Fonts.h"

TARNEX_IMPLEMENT_CLASS(TMonthCalendar) {}

TMonthCalendar::TMonthCalendar(TComponent* AOwner) : TWinControl(AOwner) {
    FBox = new QWidget;
    SetWidget(FBox);
    FDate = QDate::currentDate();
    FFirst = QDate(FDate.year(), FDate.month(), 1);
    // The order matters: Measure needs an existing page, and LayoutPages needs the month size that
    // Measure stores.
    FPages.push_back(NewPage());
    Measure();
    SetBounds(0, 0, FMonthWidth, FMonthHeight);
    LayoutPages();
}

TMonthCalendar::~TMonthCalendar() {
    DetachWidget();
}

QCalendarWidget* TMonthCalendar::NewPage() {
    auto* P = new QCalendarWidget(FBox);
    P->setGridVisible(false);
    P->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // Month and day names in Portuguese, weeks from Sunday, whatever the machine's locale.
    P->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    P->setFirstDayOfWeek(Qt::Sunday);
    P->setFont(FBox->font());
    QObject::connect(P, &QCalendarWidget::clicked, FBox, [this](const QDate& D) { PageClicked(D, false); });
    QObject::connect(P, &QCalendarWidget::activated, FBox, [this](const QDate& D) { PageClicked(D, true); });
    QObject::connect(P, &QCalendarWidget::currentPageChanged, FBox, [this, P](int Year, int Month) {
        const auto It = std::find(FPages.begin(), FPages.end(), P);
        if (It != FPages.end()) {
            PageMoved(static_cast<int>(It - FPages.begin()), Year, Month);
        }
    });
    P->show();
    return P;
}

void TMonthCalendar::Measure() {
    const QSize S = FPages.front()->sizeHint();
    FMonthWidth = S.width();
    FMonthHeight = S.height();
}

QCalendarWidget* TMonthCalendar::Page(int I) const {
    return I >= 0 && I < MonthCount() ? FPages[static_cast<std::size_t>(I)] : nullptr;
}

TDateTime TMonthCalendar::Date() const {
    return rtl::QDateToDateTime(FDate);
}

void TMonthCalendar::SetDate(TDateTime D) {
    const QDate Q = rtl::DateTimeToQDate(rtl::DateOf(D));
    FDate = Q;
    const QDate Mes(Q.year(), Q.month(), 1);
    const QDate Ultimo = FFirst.addMonths(MonthCount() - 1);
    // With March to May shown, a date in April leaves the pages alone and one in June makes June
    // the first page.
    if (Mes < FFirst || Mes > Ultimo) {
        FFirst = Mes;
    }
    ShowPages();
}

void TMonthCalendar::Resize() {
    LayoutPages();
    TWinControl::Resize();
}

void TMonthCalendar::FontChanged() {
    TWinControl::FontChanged();
    for (QCalendarWidget* P : FPages) {
        P->setFont(FBox->font());
    }
}

void TMonthCalendar::LayoutPages() {
    const int W = std::max(1, FMonthWidth);
    const int H = std::max(1, FMonthHeight);
    FColumns = std::max(1, static_cast<int>(Width()) / W);
    FRows = std::max(1, static_cast<int>(Height()) / H);
    // For months of 200 x 150 in a 450 x 320 control there are 2 columns and 2 rows, so 4 pages,
    // starting at (25, 10); the page at index 3 lies in column 1, row 1, at (225, 160).
    const std::size_t Quantos = static_cast<std::size_t>(FColumns * FRows);
    while (FPages.size() > Quantos) {
        delete FPages.back();
        FPages.pop_back();
    }
    while (FPages.size() < Quantos) {
        FPages.push_back(NewPage());
    }
    // The pages centred in the control.
    const int X0 = std::max(0, (static_cast<int>(Width()) - FColumns * W) / 2);
    const int Y0 = std::max(0, (static_cast<int>(Height()) - FRows * H) / 2);
    for (std::size_t I = 0; I < FPages.size(); ++I) {
        const int Col = static_cast<int>(I) % FColumns;
        const int Lin = static_cast<int>(I) / FColumns;
        FPages[I]->setGeometry(X0 + Col * W, Y0 + Lin * H, W, H);
    }
    // The chosen date stays visible.
    const QDate Mes(FDate.year(), FDate.month(), 1);
    // Dropping pages cuts months off the end: January to March with a date in March, shrunk to one
    // page, would show January, so March becomes the first month.
    if (Mes > FFirst.addMonths(MonthCount() - 1)) {
        FFirst = Mes;
    }
    ShowPages();
}

void TMonthCalendar::ShowPages() {
    // PageMoved calls ShowPages, so a page change made here must not come back as navigation; the
    // flag and the signal blocker both stop it.
    FSyncing = true;
    for (std::size_t I = 0; I < FPages.size(); ++I) {
        QCalendarWidget* P = FPages[I];
        const QDate Mes = FFirst.addMonths(static_cast<int>(I));
        const QSignalBlocker Bloqueio(P);
        P->setCurrentPage(Mes.year(), Mes.month());
        if (FDate.year() == Mes.year() && FDate.month() == Mes.month()) {
            P->setSelectedDate(FDate);
        } else {
            // No selection shown on pages of other months.
            P->setSelectedDate(QDate());
        }
        // Selecting a date can change the month a calendar shows, so the month is set again.
        P->setCurrentPage(Mes.year(), Mes.month());
    }
    FSyncing = false;
}

void TMonthCalendar::PageMoved(int Index, int Year, int Month) {
    if (FSyncing) {
        return;
    }
    // If the page at index 2 is moved to June, the first page becomes April.
    FFirst = QDate(Year, Month, 1).addMonths(-Index);
    ShowPages();
}

void TMonthCalendar::PageClicked(const QDate& D, bool Double) {
    if (!D.isValid()) {
        return;
    }
    FDate = D;
    const QDate Mes(D.year(), D.month(), 1);
    if (Mes < FFirst || Mes > FFirst.addMonths(MonthCount() - 1)) {
        FFirst = Mes;
    }
    ShowPages();
    // The state is already updated here, so a handler that reads Date() gets the day just clicked.
    if (Double) {
        DblClick();
    } else {
        Click();
    }
}
