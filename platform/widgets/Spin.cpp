#include "platform/widgets/Spin.h"

#include <QApplication>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>

#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StrUtils.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Timer.h"

namespace {
constexpr Cardinal InitRepeatPause = 400;
constexpr Cardinal RepeatPause = 100;

std::function<void()>& BeepHandler() {
    static std::function<void()> Handler;
    return Handler;
}
}  // namespace

namespace rtl {
void MessageBeep() {
    if (const auto& Handler = BeepHandler()) {
        Handler();
    } else {
        QApplication::beep();
    }
}

void SetBeepHandler(std::function<void()> Handler) {
    BeepHandler() = std::move(Handler);
}
}  // namespace rtl

// --- TTimerSpeedButton --------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TTimerSpeedButton) {}

TTimerSpeedButton::TTimerSpeedButton(TComponent* AOwner) : TSpeedButton(AOwner) {}

TTimerSpeedButton::~TTimerSpeedButton() = default;

void TTimerSpeedButton::SetTimeBtnState(TTimeBtnState Value) {
    FTimeBtnState = Value;
    if (Widget() != nullptr) {
        Widget()->update();
    }
}

void TTimerSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    inherited::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || !FTimeBtnState.Contains(tbAllowTimer)) {
        return;
    }
    if (FRepeatTimer == nullptr) {
        FRepeatTimer = new TTimer(this);
    }
    FRepeatTimer->SetOnTimer(MakeEvent(this, &TTimerSpeedButton::TimerExpired));
    FRepeatTimer->SetInterval(InitRepeatPause);
    FRepeatTimer->SetEnabled(true);
}

void TTimerSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    inherited::MouseUp(Button, Shift, X, Y);
    if (FRepeatTimer != nullptr) {
        FRepeatTimer->SetEnabled(false);
    }
}

void TTimerSpeedButton::TimerExpired(TObject*) {
    FRepeatTimer->SetInterval(RepeatPause);
    if (Widget() == nullptr || !ToolButton()->isDown()) {
        return;
    }
    try {
        Click();
    } catch (...) {
        FRepeatTimer->SetEnabled(false);
        throw;
    }
}

// --- TSpinButton --------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TSpinButton) {
    P.Component("FocusControl", &TSpinButton::FocusControl, &TSpinButton::SetFocusControl);
    P.Event("OnDownClick", &TSpinButton::OnDownClick);
    P.Event("OnUpClick", &TSpinButton::OnUpClick);
}

TSpinButton::TSpinButton(TComponent* AOwner) : TWinControl(AOwner) {
    SetWidget(new QWidget);
    FUpButton = CreateButton(Qt::UpArrow);
    FDownButton = CreateButton(Qt::DownArrow);
    FFocusedButton = FUpButton;
    SetBounds(0, 0, 20, 25);
}

TSpinButton::~TSpinButton() {
    DetachWidget();
}

TTimerSpeedButton* TSpinButton::CreateButton(Qt::ArrowType Arrow) {
    auto* Button = new TTimerSpeedButton(this);
    Button->SetParent(this);
    Button->SetTimeBtnState(TTimeBtnState{tbAllowTimer});
    Button->ToolButton()->setArrowType(Arrow);
    Button->OnClick = MakeEvent(this, &TSpinButton::ButtonClick);
    QObject::connect(Button->ToolButton(), &QToolButton::pressed, Button->ToolButton(),
                     rtl::EventSlot(this, [this, Button] { ButtonPressed(Button); }));
    return Button;
}

void TSpinButton::SetFocusControl(TWinControl* Value) {
    SetReference(FFocusControl, Value);
}

void TSpinButton::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    if (Operation != opRemove) {
        return;
    }
    if (AComponent == FFocusControl) {
        FFocusControl = nullptr;
    }
    if (AComponent == FUpButton) {
        FUpButton = nullptr;
    }
    if (AComponent == FDownButton) {
        FDownButton = nullptr;
    }
    if (AComponent == FFocusedButton) {
        FFocusedButton = FUpButton != nullptr ? FUpButton : FDownButton;
    }
}

void TSpinButton::AdjustSize(Integer& W, Integer& H) {
    if (FUpButton == nullptr || FDownButton == nullptr || ComponentState().Contains(csLoading)) {
        return;
    }
    W = std::max(W, 15);
    FUpButton->SetBounds(0, 0, W, H / 2);
    FDownButton->SetBounds(0, FUpButton->Height() - 1, W, H - FUpButton->Height() + 1);
}

void TSpinButton::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
    Integer W = AWidth;
    Integer H = AHeight;
    AdjustSize(W, H);
    inherited::SetBounds(ALeft, ATop, W, H);
}

void TSpinButton::Loaded() {
    inherited::Loaded();
    Integer W = Width();
    Integer H = Height();
    AdjustSize(W, H);
    if (W != Width() || H != Height()) {
        inherited::SetBounds(Left(), Top(), W, H);
    }
}

void TSpinButton::SetFocusBtn(TTimerSpeedButton* Button) {
    if (!TabStop() || !CanFocus() || Button == FFocusedButton) {
        return;
    }
    if (FFocusedButton != nullptr) {
        FFocusedButton->SetTimeBtnState(FFocusedButton->TimeBtnState() - TTimeBtnState{tbFocusRect});
    }
    FFocusedButton = Button;
    if (Focused()) {
        FFocusedButton->SetTimeBtnState(FFocusedButton->TimeBtnState() + TTimeBtnState{tbFocusRect});
    }
}

void TSpinButton::KeyDown(Word& Key, TShiftState Shift) {
    inherited::KeyDown(Key, Shift);
    switch (Key) {
        case VK_UP:
            SetFocusBtn(FUpButton);
            FUpButton->Click();
            break;
        case VK_DOWN:
            SetFocusBtn(FDownButton);
            FDownButton->Click();
            break;
        case VK_SPACE:
            if (FFocusedButton != nullptr) {
                FFocusedButton->Click();
            }
            break;
        default:
            break;
    }
}

void TSpinButton::DoEnter() {
    if (FFocusedButton != nullptr) {
        FFocusedButton->SetTimeBtnState(FFocusedButton->TimeBtnState() + TTimeBtnState{tbFocusRect});
    }
    inherited::DoEnter();
}

void TSpinButton::DoExit() {
    if (FFocusedButton != nullptr) {
        FFocusedButton->SetTimeBtnState(FFocusedButton->TimeBtnState() - TTimeBtnState{tbFocusRect});
    }
    inherited::DoExit();
}

void TSpinButton::ButtonPressed(TTimerSpeedButton* Button) {
    SetFocusBtn(Button);
    if (FFocusControl != nullptr && FFocusControl->TabStop() && FFocusControl->CanFocus() &&
        !FFocusControl->Focused()) {
        FFocusControl->SetFocus();
    } else if (TabStop() && !Focused() && CanFocus()) {
        SetFocus();
    }
}

void TSpinButton::ButtonClick(TObject* Sender) {
    if (Sender == FUpButton) {
        OnUpClick(this);
    } else if (Sender == FDownButton) {
        OnDownClick(this);
    }
}

// --- TSpinEdit ----------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TSpinEdit) {
    P.Boolean("EditorEnabled", &TSpinEdit::EditorEnabled, &TSpinEdit::SetEditorEnabled).Default(true);
    P.Integer("Increment", &TSpinEdit::Increment, &TSpinEdit::SetIncrement).Default(1);
    P.Integer("MaxValue", &TSpinEdit::MaxValue, &TSpinEdit::SetMaxValue);
    P.Integer("MinValue", &TSpinEdit::MinValue, &TSpinEdit::SetMinValue);
    P.Integer("Value", &TSpinEdit::Value, &TSpinEdit::SetValue);
}

TSpinEdit::TSpinEdit(TComponent* AOwner) : TEdit(AOwner) {
    FButton = new TSpinButton(this);
    FButton->SetParent(this);
    FButton->SetBounds(0, 0, 15, 17);
    FButton->SetFocusControl(this);
    FButton->OnUpClick = MakeEvent(this, &TSpinEdit::UpClick);
    FButton->OnDownClick = MakeEvent(this, &TSpinEdit::DownClick);
    SetText(QStringLiteral("0"));
    PlaceButton();
}

TSpinEdit::~TSpinEdit() = default;

Integer TSpinEdit::Value() const {
    Integer Result = 0;
    return rtl::TryStrToInt(Text(), Result) ? Result : FMinValue;
}

void TSpinEdit::SetValue(Integer NewValue) {
    SetText(QString::number(CheckValue(NewValue)));
}

Integer TSpinEdit::CheckValue(Integer NewValue) const {
    if (FMaxValue != FMinValue) {
        return std::clamp(NewValue, std::min(FMinValue, FMaxValue), std::max(FMinValue, FMaxValue));
    }
    return NewValue;
}

bool TSpinEdit::IsValidChar(QChar Key) const {
    const char16_t C = Key.unicode();
    bool Result = Key == rtl::FormatSettings().DecimalSeparator || C == u'+' || C == u'-' ||
                  (C >= u'0' && C <= u'9') || (C < 0x20 && C != VK_RETURN);
    if (!FEditorEnabled && Result && (C >= 0x20 || C == VK_BACK)) {
        Result = false;
    }
    return Result;
}

void TSpinEdit::UpClick(TObject*) {
    if (ReadOnly()) {
        rtl::MessageBeep();
    } else {
        SetValue(Value() + FIncrement);
    }
}

void TSpinEdit::DownClick(TObject*) {
    if (ReadOnly()) {
        rtl::MessageBeep();
    } else {
        SetValue(Value() - FIncrement);
    }
}

void TSpinEdit::KeyDown(Word& Key, TShiftState Shift) {
    if (Key == VK_UP) {
        UpClick(this);
    } else if (Key == VK_DOWN) {
        DownClick(this);
    }
    const bool Ctrl = Shift.Contains(ssCtrl);
    const bool ShiftKey = Shift.Contains(ssShift);
    const bool Clipboard =
        (Ctrl && (Key == 'V' || Key == 'X')) || (ShiftKey && (Key == VK_INSERT || Key == VK_DELETE));
    if (Clipboard && (!FEditorEnabled || ReadOnly())) {
        Key = 0;
        return;
    }
    inherited::KeyDown(Key, Shift);
}

void TSpinEdit::KeyPress(QChar& Key) {
    // Delete comes as a character from Qt; on the platform it is no character.
    if (Key.unicode() != 0x7F && !IsValidChar(Key)) {
        Key = QChar();
        rtl::MessageBeep();
        return;
    }
    inherited::KeyPress(Key);
}

void TSpinEdit::DoExit() {
    const Integer Current = Value();
    if (CheckValue(Current) != Current) {
        SetValue(Current);
    }
    inherited::DoExit();
}

void TSpinEdit::Resize() {
    inherited::Resize();
    PlaceButton();
}

void TSpinEdit::PlaceButton() {
    if (FButton == nullptr) {
        return;
    }
    const Integer W = FButton->Width();
    FButton->SetBounds(Width() - W - 1, 1, W, std::max(0, Height() - 2));
    LineEdit()->setTextMargins(0, 0, W + 1, 0);
}

namespace {
// The classes of this unit that component streams may name.
[[maybe_unused]] const bool SpinClassesRegistered =
    (rtl::RegisterClasses({TSpinEdit::StaticClass(), TSpinButton::StaticClass()}), true);
}  // namespace
