/*
 * Joins a Qt button that supplies the mouse and key behaviour to a control that paints itself and
 * decides which button of the form is Active. Qt events enter through TButtonWidget and reach
 * Click, Paint, SetShowHoverColor or TakeFocusForPress. Changes of focus or Default go through
 * NotifyFocusChanged, which walks the form so that its buttons recompute shadow and colours
 * together. The shadow is a separate box created on the parent, so it has to be removed and made
 * again when the parent or the style changes.
 */
#include "ui/nButtonControl_U.h"

#include <QAbstractButton>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include "platform/widgets/Application.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Forms.h"
#include "ui/nShadowBox_U.h"

namespace {

constexpr int CornerSize = 10;
constexpr int CaptionSpacing = 4;
constexpr TnBorderHeight ShadowBorders{5, 5, 5, 5};
constexpr Integer ShadowWeight = 180;

}  // namespace

// The painted button: Qt's button behaviour (press, release inside, Space) without its text,
// so no Qt shortcut is made from the caption.
class TnButtonControl::TButtonWidget : public QAbstractButton {
public:
    explicit TButtonWidget(TnButtonControl* Owner) : FOwner(Owner) {
        connect(this, &QAbstractButton::clicked, this,
                [this] { rtl::Application().SafeCall([this] { FOwner->Click(); }); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter Painter(this);
        TCanvas Canvas(&Painter);
        FOwner->Paint(Canvas);
    }
    void enterEvent(QEnterEvent* Event) override {
        QAbstractButton::enterEvent(Event);
        FOwner->SetShowHoverColor(true);
    }
    void leaveEvent(QEvent* Event) override {
        QAbstractButton::leaveEvent(Event);
        FOwner->SetShowHoverColor(false);
    }
    void mousePressEvent(QMouseEvent* Event) override {
        if (Event->button() == Qt::LeftButton) {
            // Starts as false, so a press also counts as refused if TakeFocusForPress does not run
            // to its end.
            bool Take = false;
            rtl::Application().SafeCall([&] { Take = FOwner->TakeFocusForPress(); });
            if (!Take) {
                // The refused press never reaches QAbstractButton: the button does not go down,
                // and the release that follows makes no click.
                Event->accept();
                return;
            }
        }
        QAbstractButton::mousePressEvent(Event);
    }

private:
    TnButtonControl* FOwner;
};

TARNEX_IMPLEMENT_CLASS(TnButtonControl) {
    P.Component("Action", &TnButtonControl::Action, &TnButtonControl::SetAction);
    P.String("Caption", &TnButtonControl::Caption, &TnButtonControl::SetCaption);
    P.Enum("nType", &TnButtonControl::nType, &TnButtonControl::SetnType).Default(tbcPrimary);
    P.Boolean("TabStop", &TnButtonControl::TabStop, &TnButtonControl::SetTabStop).Default(true);
    P.Boolean("WordWrap", &TnButtonControl::WordWrap, &TnButtonControl::SetWordWrap).Default(false);
}

TnButtonControl::TnButtonControl(TComponent* AOwner)
    : TWinControl(AOwner), FButton(new TButtonWidget(this)), FActionLink(this) {
    SetWidget(FButton);
    SetTabStop(true);
    FBtnConfig = FButtonControlConfigManager.Get(FnType);
    Font()->Assign(FBtnConfig.ConfigFont.DefaultFont);
    SetBounds(0, 0, 75, 25);
}

TnButtonControl::~TnButtonControl() {
    // The box was created on the parent, not on this button, so it is deleted here explicitly.
    RemoveShadow();
    DetachWidget();
}

void TnButtonControl::SetDefault(bool Value) {
    FDefault = Value;
    // Active depends on the other buttons too, so the whole form is refreshed; without a form
    // there is just this button to update.
    if (TCustomForm* Form = rtl::GetParentForm(this)) {
        NotifyFocusChanged(Form);
    } else {
        FocusChanged();
    }
}

void TnButtonControl::SetnType(TnTypeBtnConfig Value) {
    if (Value == FnType) {
        return;
    }
    FnType = Value;
    FBtnConfig = FButtonControlConfigManager.Get(FnType);
    RemoveShadow();
    SyncShadow();
    Repaint();
}

void TnButtonControl::SetWordWrap(bool Value) {
    if (Value != FWordWrap) {
        FWordWrap = Value;
        Repaint();
    }
}

void TnButtonControl::SetShowHoverColor(bool Value) {
    if (Value != FShowHoverColor) {
        FShowHoverColor = Value;
        Repaint();
    }
}

bool TnButtonControl::Active() const {
    const TCustomForm* Form = rtl::GetParentForm(this);
    if (Form != nullptr) {
        // The cast gives null both for no focus and for focus on another kind of control, and
        // FDefault then decides. With Default set on A, focus on button B makes B Active and A
        // not; focus on an edit makes A Active again.
        if (const auto* Focused = dynamic_cast<const TnButtonControl*>(Form->FocusedControl())) {
            return Focused == this;
        }
    }
    return FDefault;
}

bool TnButtonControl::IsDisabled() const {
    return !Enabled();
}

bool TnButtonControl::IsHighlighted() const {
    return FShowHoverColor || Active();
}

void TnButtonControl::Click() {
    TCustomForm* Form = rtl::GetParentForm(this);
    if (Form == nullptr) {
        inherited::Click();
        return;
    }
    // Holds back the modal close until the handler has finished. The result is set before
    // inherited::Click, so the handler can still replace it. Both the normal and the exception
    // path must call ResumeModalClose, or the hold would remain.
    Form->DeferModalClose();
    try {
        Form->SetModalResult(FModalResult);
        inherited::Click();
    } catch (...) {
        Form->ResumeModalClose();
        throw;
    }
    Form->ResumeModalClose();
}

bool TnButtonControl::DialogKey(Word Key, TShiftState Shift) {
    const bool Plain = !Shift.Contains(ssShift) && !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt);
    // A button that cannot take the focus, such as a disabled one, does not consume the key; it
    // goes on to the inherited handling.
    if (Plain && ((Key == VK_RETURN && Active()) || (Key == VK_ESCAPE && FCancel)) && CanFocus()) {
        Click();
        return true;
    }
    return inherited::DialogKey(Key, Shift);
}

QChar TnButtonControl::Accelerator() const {
    return rtl::GetHotkey(FCaption).toUpper();
}

bool TnButtonControl::DialogChar(QChar Char) {
    if (rtl::IsAccel(Char, FCaption) && CanFocus()) {
        Click();
        return true;
    }
    return false;
}

bool TnButtonControl::TakeFocusForPress() {
    // In the designer, without a form or with the focus already here, there is no focus to move
    // and the press goes ahead.
    if (ComponentState().Contains(csDesigning) || rtl::GetParentForm(this) == nullptr || Focused()) {
        return true;
    }
    if (CanFocus()) {
        SetFocus();
    }
    // Asks again after SetFocus, since the control being left may have kept the focus; the press
    // is then dropped.
    return Focused();
}

void TnButtonControl::SetEnabled(bool Value) {
    inherited::SetEnabled(Value);
    SyncShadow();
    Repaint();
}

void TnButtonControl::SetParent(TWinControl* AParent) {
    if (AParent == Parent()) {
        return;
    }
    // The box belongs to the old parent, so it goes before the move and SyncShadow makes a new one
    // on the new parent.
    RemoveShadow();
    inherited::SetParent(AParent);
    SyncShadow();
}

void TnButtonControl::DoEnter() {
    inherited::DoEnter();
    if (TCustomForm* Form = rtl::GetParentForm(this)) {
        NotifyFocusChanged(Form);
    }
}

void TnButtonControl::DoExit() {
    inherited::DoExit();
    if (TCustomForm* Form = rtl::GetParentForm(this)) {
        NotifyFocusChanged(Form);
    }
}

// Recurses into containers, so buttons nested in panels or frames are reached as well. A button is
// refreshed but not searched for children.
void TnButtonControl::NotifyFocusChanged(TWinControl* Root) {
    for (int I = 0; I < Root->ControlCount(); ++I) {
        TControl* C = Root->Controls(I);
        if (auto* Button = dynamic_cast<TnButtonControl*>(C)) {
            Button->FocusChanged();
        } else if (auto* Container = dynamic_cast<TWinControl*>(C)) {
            NotifyFocusChanged(Container);
        }
    }
}

void TnButtonControl::FocusChanged() {
    SyncShadow();
    Repaint();
}

// Brings the shadow in line with the current state and can be called repeatedly: an existing box
// is kept, and without a parent none is created.
void TnButtonControl::SyncShadow() {
    if (IsDisabled() || !Active()) {
        RemoveShadow();
        return;
    }
    if (FShadowBox != nullptr || Parent() == nullptr) {
        return;
    }
    auto* Box = new TnShadowBox(Parent());
    Box->SetBorderHeight(ShadowBorders)->SetBorderWeight(ShadowWeight);
    // Recorded before SetControl, so a nested SyncShadow would find this box and not create a
    // second one.
    FShadowBox = Box;
    Box->FreeNotification(this);
    Box->SetControl(this);
}

void TnButtonControl::RemoveShadow() {
    TnShadowBox* Box = FShadowBox;
    // Cleared before the delete, so the removal notice sent by the dying box finds nothing to
    // match and the box cannot be deleted twice.
    FShadowBox = nullptr;
    delete Box;
}

void TnButtonControl::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    // The box can also be freed from outside, for instance along with the parent; forgetting it
    // here keeps RemoveShadow from deleting it again.
    if (Operation == opRemove && AComponent != nullptr && AComponent == FShadowBox) {
        FShadowBox = nullptr;
    }
}

QString TnButtonControl::GetText() const {
    return FCaption;
}

void TnButtonControl::SetWidgetText(const QString& Value) {
    FCaption = QLocale().toUpper(Value);
    FButton->setAccessibleName(FCaption);
    Repaint();
}

void TnButtonControl::FontChanged() {
    inherited::FontChanged();
    Repaint();
}

void TnButtonControl::Repaint() {
    // update() only schedules a paint, so several state changes in a row can end in a single one.
    if (QWidget* W = Widget()) {
        W->update();
    }
}

void TnButtonControl::Paint(TCanvas& Canvas) {
    // The state may have changed where no notification reaches (a focused control freed):
    // the shadow follows once the painting is over.
    const bool WantsShadow = !IsDisabled() && Active() && Parent() != nullptr;
    // FSyncQueued keeps one correction pending at a time. With the widget as the timer's context,
    // the call is dropped if the widget is destroyed first.
    if (WantsShadow != (FShadowBox != nullptr) && !FSyncQueued && Widget() != nullptr) {
        FSyncQueued = true;
        QTimer::singleShot(0, Widget(), [this] {
            FSyncQueued = false;
            SyncShadow();
        });
    }

    TColor PenColor = FBtnConfig.DefaultBorderColor;
    TColor BrushColor = FBtnConfig.DefaultColor;
    TFont* TextFont = FBtnConfig.ConfigFont.DefaultFont;
    // Disabled is tested first and wins over highlighted, so a disabled button under the mouse
    // keeps its disabled colours.
    if (IsDisabled()) {
        PenColor = FBtnConfig.DisabledBorderColor;
        BrushColor = FBtnConfig.DisabledColor;
        TextFont = FBtnConfig.ConfigFont.DisabledFont;
    } else if (IsHighlighted()) {
        PenColor = FBtnConfig.HoverBorderColor;
        BrushColor = FBtnConfig.HoverColor;
        TextFont = FBtnConfig.ConfigFont.HoverFont;
    }
    Canvas.Pen()->SetColor(PenColor);
    Canvas.Pen()->SetWidth(1);
    Canvas.Brush()->SetColor(BrushColor);
    Canvas.Font()->Assign(TextFont);

    TRect R = ClientRect();
    Canvas.RoundRect(R.Left, R.Top, R.Right, R.Bottom, CornerSize, CornerSize);
    R = TRect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1);

    if (FCaption.isEmpty()) {
        return;
    }
    Cardinal Flags = FWordWrap ? DT_WORDBREAK : 0;
    if (Widget() != nullptr && Widget()->layoutDirection() == Qt::RightToLeft) {
        Flags |= DT_RTLREADING;
    }
    // Measures within the inner width, which is where DT_WORDBREAK wraps the lines.
    TRect Measured(0, 0, R.Width(), 0);
    rtl::DrawText(&Canvas, FCaption, Measured, Flags | DT_CALCRECT);
    const Integer TextWidth = Measured.Width();
    const Integer TextHeight = Measured.Height();
    const Integer Spacing = TextWidth == 0 ? 0 : CaptionSpacing;
    // Centres text and spacing together, rounding up. In a 75 x 25 button the inner area is 73 x
    // 23; a text of 30 x 13 gets Left (73 - 34 + 1) / 2 + 4 = 24 and Top 11 / 2 = 5, so it is
    // drawn from (25, 6) to (55, 19).
    const Integer Left = (R.Width() - (TextWidth + Spacing) + 1) / 2 + Spacing;
    const Integer Top = (R.Height() - TextHeight + 1) / 2;
    TRect Text(R.Left + Left, R.Top + Top, R.Left + Left + TextWidth, R.Top + Top + TextHeight);
    // Without the clear style the text could be drawn on a filled background.
    Canvas.Brush()->SetStyle(bsClear);
    rtl::DrawText(&Canvas, FCaption, Text, Flags | DT_CENTER | DT_VCENTER | DT_NOCLIP);
}
