/*
 * Shows help in one tool-tip window that is built on first use and then reused from hint to hint.
 * ActivateHint closes what is showing, refills the labels, places the window under the control and
 * may start the timer. Caller, timer and destructor all close it through CancelHint, while
 * Notification covers a control that is destroyed first.
 */
#include "ui/nBalloonControle_U.h"

#include <QApplication>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QStyle>
#include <QTimer>
#include <QWidget>

#include "platform/widgets/Controls.h"

TARNEX_IMPLEMENT_CLASS(TnBalloonHint) {}

TnBalloonHint::TnBalloonHint(TComponent* AOwner) : TComponent(AOwner) {}

TnBalloonHint::~TnBalloonHint() {
    CancelHint();
}

// Labels, layout and timer are children of the window and go with it. FTimer is therefore set
// whenever FJanela is, which CancelHint and Notification rely on.
void TnBalloonHint::Criar() {
    if (FJanela) {
        return;
    }
    // A tool-tip window takes no focus away from the field it explains.
    FJanela = std::make_unique<QFrame>(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    FJanela->setObjectName(QStringLiteral("nBalloonHint"));
    FJanela->setFrameShape(QFrame::Box);
    FJanela->setAutoFillBackground(true);
    FJanela->setBackgroundRole(QPalette::ToolTipBase);
    auto* Grade = new QGridLayout(FJanela.get());
    Grade->setContentsMargins(8, 6, 8, 6);
    FLabelIcone = new QLabel(FJanela.get());
    FLabelHeader = new QLabel(FJanela.get());
    QFont Negrito = FLabelHeader->font();
    Negrito.setBold(true);
    FLabelHeader->setFont(Negrito);
    FLabelTexto = new QLabel(FJanela.get());
    FLabelTexto->setTextFormat(Qt::PlainText);
    FLabelHeader->setTextFormat(Qt::PlainText);
    Grade->addWidget(FLabelIcone, 0, 0, 2, 1, Qt::AlignTop);
    Grade->addWidget(FLabelHeader, 0, 1);
    Grade->addWidget(FLabelTexto, 1, 1);
    FTimer = new QTimer(FJanela.get());
    FTimer->setSingleShot(true);
    QObject::connect(FTimer, &QTimer::timeout, FJanela.get(), [this] { CancelHint(); });
}

void TnBalloonHint::ActivateHint(TControl* ACtrl, const QString& AText, const QString& AHeader,
                                 TnBalloonIcone AIcone, Integer AVisibleTime) {
    QWidget* Alvo = ACtrl != nullptr ? ACtrl->Widget() : nullptr;
    // This return comes before CancelHint, so a balloon already showing for another control stays
    // up.
    if (Alvo == nullptr) {
        return;
    }
    // Stops the previous timer, which could otherwise close the new balloon early, and drops the
    // registration on the previous control.
    CancelHint();
    Criar();
    FControl = ACtrl;
    // Asks to be told when the control goes away, so that FControl does not dangle; Notification
    // clears it.
    ACtrl->FreeNotification(this);
    FText = AText;
    FHeader = AHeader;
    FIcone = AIcone;
    QString Texto = AText;
    Texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    FLabelTexto->setText(Texto);
    FLabelHeader->setText(AHeader);
    FLabelHeader->setVisible(!AHeader.isEmpty());
    QStyle::StandardPixmap Figura = QStyle::SP_MessageBoxInformation;
    if (AIcone == nbiWarning) {
        Figura = QStyle::SP_MessageBoxWarning;
    } else if (AIcone == nbiError) {
        Figura = QStyle::SP_MessageBoxCritical;
    }
    FLabelIcone->setVisible(AIcone != nbiNone);
    if (AIcone != nbiNone) {
        FLabelIcone->setPixmap(QApplication::style()->standardIcon(Figura).pixmap(32, 32));
    }
    // The size is taken after texts and visibility are set, since hidden labels take no room in
    // the layout. The window's top left corner then goes to the middle of the control's bottom
    // edge: (100, 24) in a control of 200 x 24.
    FJanela->adjustSize();
    FJanela->move(Alvo->mapToGlobal(QPoint(Alvo->width() / 2, Alvo->height())));
    FJanela->show();
    if (AVisibleTime > 0) {
        FTimer->start(AVisibleTime);
    }
}

// Can be called repeatedly or before the first show. Text, header and icon keep their last values.
void TnBalloonHint::CancelHint() {
    if (FJanela) {
        FTimer->stop();
        FJanela->hide();
    }
    if (FControl != nullptr) {
        FControl->RemoveFreeNotification(this);
        FControl = nullptr;
    }
}

bool TnBalloonHint::Active() const {
    return FJanela && FJanela->isVisible();
}

QWidget* TnBalloonHint::Janela() const {
    return FJanela.get();
}

void TnBalloonHint::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FControl) {
        FControl = nullptr;
        if (FJanela) {
            FTimer->stop();
            FJanela->hide();
        }
    }
}
