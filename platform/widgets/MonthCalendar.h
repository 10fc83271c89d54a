#pragma once
// The platform's month calendar: as many month pages as fit its size (columns of the measured
// one-month width, rows of its height; at least one), the first page holding the chosen date
// and each further page the next month. Navigating one page moves the others with it. A day
// clicked on any page becomes the date and fires OnClick; a day double-clicked (or Enter on a
// page) fires OnDblClick after that. One month's size after creation.
//
//   auto* Cal = new TMonthCalendar(Form);
//   Cal->SetParent(Form);
//   Cal->SetBounds(0, 0, 2 * Cal->MonthWidth(), Cal->MonthHeight());   // two months
//   Cal->SetDate(rtl::Date());
#include <QDate>
#include <vector>

#include "platform/classes/TypeInfo.h"
#include "platform/rtl/DateTime.h"
#include "platform/widgets/Controls.h"

class QCalendarWidget;
class TPopupMenu;

class TMonthCalendar : public TWinControl {
    TARNEX_CLASS(TMonthCalendar, TWinControl)
public:
    explicit TMonthCalendar(TComponent* AOwner = nullptr);
    ~TMonthCalendar() override;

    // The chosen date (no time of day).
    TDateTime Date() const;
    // Selects D; the first page shows its month (kept when D's month is already shown).
    void SetDate(TDateTime D);
    // The size of one month page at the control's font.
    Integer MonthWidth() const { return FMonthWidth; }
    Integer MonthHeight() const { return FMonthHeight; }
    // Pages shown, and their columns and rows.
    int MonthCount() const { return static_cast<int>(FPages.size()); }
    int Columns() const { return FColumns; }
    int Rows() const { return FRows; }
    // Page I (0 the first), nullptr out of range.
    QCalendarWidget* Page(int I) const;
    // The first page's month and year.
    int FirstMonth() const { return FFirst.month(); }
    int FirstYear() const { return FFirst.year(); }
    // Kept for the right-click menu of the form.
    TPopupMenu* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TPopupMenu* Value) { FPopupMenu = Value; }

protected:
    void Resize() override;
    void FontChanged() override;

private:
    void Measure();
    void LayoutPages();
    void ShowPages();
    void PageClicked(const QDate& D, bool Double);
    void PageMoved(int Index, int Year, int Month);
    QCalendarWidget* NewPage();

    QWidget* FBox;
    std::vector<QCalendarWidget*> FPages;
    QDate FDate;
    QDate FFirst;  // day 1 of the first page's month
    Integer FMonthWidth = 0;
    Integer FMonthHeight = 0;
    int FColumns = 1;
    int FRows = 1;
    bool FSyncing = false;
    TPopupMenu* FPopupMenu = nullptr;
};
