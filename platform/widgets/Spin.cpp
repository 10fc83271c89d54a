/*
 * Turns held buttons and arrow keys into steps of an integer. A press on a TTimerSpeedButton
 * starts a timer whose expiries click the button again; the TSpinButton owning two such buttons
 * turns their clicks into OnUpClick or OnDownClick, and TSpinEdit answers those by rewriting its
 * text. The number is stored nowhere but in that text: Value parses it at each read, and SetValue
 * brings it within the limits before writing. Steps and characters that the edit refuses end in
 * rtl::MessageBeep.
 */
#include "platform/widgets/Spin.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>
#include <algorithm>

#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StrUtils.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Timer.h"

namespace {
// Milliseconds. The first wait is the longer one, so a short click is not taken for a held button.
constexpr Cardinal InitRepeatPause = 400;
constexpr Cardinal RepeatPause = 100;

// The handler is a local static, built at the first call, so it can be installed even while other
// units are still initializing their own statics.
std::function<void()>& BeepHandler() {
    static std::function<void()> Handler;
    return Handler;
}
}  // namespace

namespace rtl {
void MessageBeep() {
    // An empty std::function tests false, which is how an empty handler leads back to the system's
    // beep.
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

// Draws the focus rectangle over the button's own painting.
class TTimerSpeedButton::TFocusMark : public QWidget {
public:
    TFocusMark(TTimerSpeedButton* Owner, QToolButton* Button) : QWidget(Button), FOwner(Owner), FButton(Button) {
        // The mark covers the whole button, so it must let the mouse through; otherwise the button
        // below would get no presses.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(Button->rect());
    }
    // The mark belongs to the Qt button and may live on after the control. With FOwner null,
    // paintEvent draws nothing instead of reading a destroyed object.
    void Detach() { FOwner = nullptr; }

protected:
    // Follows the button's size and stays above its painting.
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        // Qt does not resize a child along with its parent, so the mark watches the button's
        // resize events itself.
        if (Watched == FButton && Event->type() == QEvent::Resize) {
            setGeometry(FButton->rect());
            raise();
        }
        // False lets the button handle the event as well; the filter just listens.
        return false;
    }
    void paintEvent(QPaintEvent*) override {
        if (FOwner == nullptr || !FOwner->TimeBtnState().Contains(tbFocusRect)) {
            return;
        }
        // Three pixels off each side: a 20 x 13 button leaves a rectangle of 14 x 7 starting at
        // (3, 3).
        QRect R = rect().adjusted(3, 3, -3, -3);
        if (FButton->isDown()) {
            R.translate(1, 1);
        }
        // A button of 6 pixels or less in either direction has no room for the rectangle.
        if (R.width() <= 0 || R.height() <= 0) {
            return;
        }
        QPainter Painter(this);
        // Exclusive-or with white inverts the colour below, so the dots depend on what the button
        // has painted there.
        Painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        Painter.setPen(Qt::white);
        const int Left = R.left();
        const int Top = R.top();
        // The last column inside the rectangle, not the one after it: left 3 and width 14 give 16.
        const int Right = Left + R.width() - 1;
        const int Bottom = Top + R.height() - 1;
        // Every other pixel of the outline, each once (a second XOR would take it away again).
        auto Dot = [&](int X, int Y) {
            // Counted from the top left corner, so that corner has a dot, its neighbours have
            // none, and the pattern moves along with a pressed button.
            if ((X + Y - Left - Top) % 2 == 0) {
                Painter.drawPoint(X, Y);
            }
        };
        for (int X = Left; X <= Right; ++X) {
            Dot(X, Top);
            if (Bottom != Top) {
                Dot(X, Bottom);
            }
        }
        // The corners were done with the top and bottom rows, so the sides leave them out. The
        // test below does the same for a rectangle one pixel wide, where both sides are one
        // column.
        for (int Y = Top + 1; Y < Bottom; ++Y) {
            Dot(Left, Y);
            if (Right != Left) {
                Dot(Right, Y);
            }
        }
    }

private:
    TTimerSpeedButton* FOwner;
    QToolButton* FButton;
};

TARNEX_IMPLEMENT_CLASS(TTimerSpeedButton) {}

TTimerSpeedButton::TTimerSpeedButton(TComponent* AOwner) : TSpeedButton(AOwner) {
    QToolButton* Button = ToolButton();
    // Made as a child of the tool button, so Qt deletes the mark with it. FMark is a QPointer and
    // turns null when that happens before this control is destroyed.
    FMark = new TFocusMark(this, Button);
    Button->installEventFilter(FMark);
}

TTimerSpeedButton::~TTimerSpeedButton() {
    if (FMark != nullptr) {
        FMark->Detach();
    }
}

void TTimerSpeedButton::SetTimeBtnState(TTimeBtnState Value) {
    FTimeBtnState = Value;
    if (QWidget* W = Widget()) {
        W->update();
    }
    // The dots are drawn by the mark and not by the button, so both have to repaint when
    // tbFocusRect comes or goes.
    if (FMark != nullptr) {
        FMark->update();
    }
}

void TTimerSpeedButton::SetArrow(Qt::ArrowType Arrow) {
    if (Widget() != nullptr) {
        ToolButton()->setArrowType(Arrow);
    }
}

void TTimerSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    inherited::MouseDown(Button, Shift, X, Y);
    if (Button == mbLeft && FTimeBtnState.Contains(tbAllowTimer)) {
        StartRepeat(InitRepeatPause);
    }
}

void TTimerSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    inherited::MouseUp(Button, Shift, X, Y);
    // Called whether or not a repeat is running: without a timer StopRepeat does nothing.
    StopRepeat();
}

void TTimerSpeedButton::StartRepeat(Cardinal Interval) {
    // Made once, with this button as its owner, and used again by later presses.
    if (FRepeatTimer == nullptr) {
        FRepeatTimer = new TTimer(this);
    }
    FRepeatTimer->SetOnTimer(MakeEvent(this, &TTimerSpeedButton::TimerExpired));
    // Set at every press, since TimerExpired left the interval at the shorter pause after the last
    // repeat.
    FRepeatTimer->SetInterval(Interval);
    FRepeatTimer->SetEnabled(true);
}

void TTimerSpeedButton::SetRepeatInterval(Cardinal Interval) {
    if (FRepeatTimer != nullptr) {
        FRepeatTimer->SetInterval(Interval);
    }
}

void TTimerSpeedButton::StopRepeat() {
    if (FRepeatTimer != nullptr) {
        FRepeatTimer->SetEnabled(false);
    }
}

void TTimerSpeedButton::TimerExpired(TObject*) {
    // Set at each expiry, though only the first one changes it. A button held for one second
    // clicks at 400, 500 and so on up to 1000 ms, which makes seven repeats.
    SetRepeatInterval(RepeatPause);
    // The button is not down while the pointer is dragged off it. The timer runs on, so the
    // repeats resume when the pointer comes back.
    if (Widget() == nullptr || !ToolButton()->isDown()) {
        return;
    }
    try {
        Click();
    } catch (...) {
        // Without this the timer would go on, and a failing handler would raise the same error
        // every 100 ms.
        StopRepeat();
        throw;
    }
}

// --- TSpinButton --------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TSpinButton) {
    P.Component("FocusControl", &TSpinButton::FocusControl, &TSpinButton::SetFocusControl);
    P.Event("OnDownClick", &TSpinButton::OnDownClick);
    P.Event("OnUpClick", &TSpinButton::OnUpClick);
}

TSpinButton::TSpinButton(TComponent* AOwner)
    : TSpinButton(AOwner, [](TSpinButton* Pair) { return new TTimerSpeedButton(Pair); }) {}

// NewButton runs while the pair is still being constructed, so virtual calls on the pair reach
// this class's versions and not a descendant's. The buttons must exist before the SetBounds at the
// end, which lays them out.
TSpinButton::TSpinButton(TComponent* AOwner, TButtonFactory NewButton) : TWinControl(AOwner) {
    auto* Holder = new QWidget;
    Holder->setFocusPolicy(Qt::TabFocus);
    SetWidget(Holder);
    FUpButton = CreateButton(NewButton, Qt::UpArrow);
    FDownButton = CreateButton(NewButton, Qt::DownArrow);
    FFocusedButton = FUpButton;
    SetBounds(0, 0, 20, 25);
}

TSpinButton::~TSpinButton() {
    DetachWidget();
}

TTimerSpeedButton* TSpinButton::CreateButton(TButtonFactory NewButton, Qt::ArrowType Arrow) {
    TTimerSpeedButton* Button = NewButton(this);
    Button->SetParent(this);
    Button->SetVisible(true);
    Button->SetEnabled(true);
    Button->SetTimeBtnState(TTimeBtnState{tbAllowTimer});
    Button->SetNumGlyphs(1);
    Button->SetArrow(Arrow);
    // Two separate paths: OnClick, which the repeats run too, raises the up or down event, while
    // the pressed signal below moves the focus mark and the focus.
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
    // The buttons are components of their own and can be destroyed before the pair. The null
    // pointers then make AdjustSize leave the layout alone.
    if (AComponent == FUpButton) {
        FUpButton = nullptr;
    }
    if (AComponent == FDownButton) {
        FDownButton = nullptr;
    }
    // Comes after the two tests above, so the fallback picks the remaining button, or null when
    // neither is left.
    if (AComponent == FFocusedButton) {
        FFocusedButton = FUpButton != nullptr ? FUpButton : FDownButton;
    }
}

void TSpinButton::AdjustSize(Integer& W, Integer& H) {
    // During loading the size may still change, and Loaded lays the buttons out afterwards.
    if (FUpButton == nullptr || FDownButton == nullptr || ComponentState().Contains(csLoading)) {
        return;
    }
    W = std::max(W, 15);
    // With a height of 25 the up button gets rows 0 to 11 and the down button starts at row 11
    // with a height of 14, so it ends exactly at 25.
    FUpButton->SetBounds(0, 0, W, H / 2);
    FDownButton->SetBounds(0, FUpButton->Height() - 1, W, H - FUpButton->Height() + 1);
}

void TSpinButton::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
    Integer W = AWidth;
    Integer H = AHeight;
    // W may come back larger: a width of 10 becomes 15 before the inherited method stores it.
    AdjustSize(W, H);
    inherited::SetBounds(ALeft, ATop, W, H);
}

// A resize that did not come through SetBounds (alignment, anchors) lays the buttons out too.
void TSpinButton::Resize() {
    // The SetBounds below can bring another Resize; the flag keeps that one from starting the
    // layout again.
    if (!FAdjusting) {
        FAdjusting = true;
        Integer W = Width();
        Integer H = Height();
        AdjustSize(W, H);
        if (W != Width() || H != Height()) {
            inherited::SetBounds(Left(), Top(), W, H);
        }
        FAdjusting = false;
    }
    inherited::Resize();
}

void TSpinButton::Loaded() {
    inherited::Loaded();
    // AdjustSize did nothing while csLoading was set, so the size read from the stream is applied
    // to the buttons here.
    Integer W = Width();
    Integer H = Height();
    AdjustSize(W, H);
    if (W != Width() || H != Height()) {
        inherited::SetBounds(Left(), Top(), W, H);
    }
}

void TSpinButton::SetFocusBtn(TTimerSpeedButton* Button) {
    // Without a tab stop the pair does not take the focus by itself, and the mark stays where it
    // was.
    if (!TabStop() || !CanFocus() || Button == FFocusedButton) {
        return;
    }
    if (FFocusedButton != nullptr) {
        FFocusedButton->SetTimeBtnState(FFocusedButton->TimeBtnState() - TTimeBtnState{tbFocusRect});
    }
    FFocusedButton = Button;
    // The new button shows its rectangle at once only when the pair has the focus; otherwise
    // DoEnter adds it later.
    if (Focused()) {
        FFocusedButton->SetTimeBtnState(FFocusedButton->TimeBtnState() + TTimeBtnState{tbFocusRect});
    }
}

void TSpinButton::KeyDown(Word& Key, TShiftState Shift) {
    inherited::KeyDown(Key, Shift);
    // Key is read after the inherited call, which gets it by reference and may have changed it.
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
        // Adding to and taking from the set keeps tbAllowTimer, without which the button would
        // stop repeating.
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
    // The mark moves before the focus does, so a DoEnter caused by SetFocus below draws the
    // rectangle on the button just pressed.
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
    // A press on either arrow gives the focus to the edit, so the user can go on typing.
    FButton->SetFocusControl(this);
    FButton->OnUpClick = MakeEvent(this, &TSpinEdit::UpClick);
    FButton->OnDownClick = MakeEvent(this, &TSpinEdit::DownClick);
    SetText(QStringLiteral("0"));
    // TEdit's constructor set the size before this class's Resize could be called, so the button
    // has to be placed here.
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
    // Equal limits, as both are 0 at first, mean no limits. Otherwise std::clamp needs them in
    // order, hence min and max: limits of 9 and 1 still bring 12 down to 9.
    if (FMaxValue != FMinValue) {
        return std::clamp(NewValue, std::min(FMinValue, FMaxValue), std::max(FMinValue, FMaxValue));
    }
    return NewValue;
}

bool TSpinEdit::IsValidChar(QChar Key) const {
    const char16_t C = Key.unicode();
    bool Result = Key == rtl::FormatSettings().DecimalSeparator || C == u'+' || C == u'-' ||
                  (C >= u'0' && C <= u'9') || (C < 0x20 && C != VK_RETURN);
    // With the editor off, printable characters and Backspace are refused too, while other control
    // characters such as Ctrl+C (0x03) still pass.
    if (!FEditorEnabled && Result && (C >= 0x20 || C == VK_BACK)) {
        Result = false;
    }
    return Result;
}

void TSpinEdit::UpClick(TObject*) {
    if (ReadOnly()) {
        rtl::MessageBeep();
    } else {
        // SetValue does the clamping: with limits 1 to 99 and a value of 99, the step to 100 is
        // written as 99.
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
    // The step comes before the inherited call and leaves Key as it is, so the key still gets its
    // normal handling.
    if (Key == VK_UP) {
        UpClick(this);
    } else if (Key == VK_DOWN) {
        DownClick(this);
    }
    const bool Ctrl = Shift.Contains(ssCtrl);
    const bool ShiftKey = Shift.Contains(ssShift);
    // The keyboard's ways to paste and cut: Ctrl+V and Shift+Insert, Ctrl+X and Shift+Delete. They
    // change the text without a typed character that IsValidChar could refuse.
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
        // Key is a reference, so the null character tells the caller that the key has been used
        // up.
        Key = QChar();
        rtl::MessageBeep();
        return;
    }
    inherited::KeyPress(Key);
}

void TSpinEdit::DoExit() {
    const Integer Current = Value();
    // Rewrites the text just when the number is out of range: with limits 1 to 99, a typed 150
    // becomes 99 before the inherited exit runs.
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
    // A resize may come before the constructor has made the button.
    if (FButton == nullptr) {
        return;
    }
    const Integer W = FButton->Width();
    // One pixel is left free at the top, right and bottom. In an edit of 121 x 21, a button 15
    // wide goes to (105, 1) with height 19, and the text keeps 16 pixels clear on the right.
    FButton->SetBounds(Width() - W - 1, 1, W, std::max(0, Height() - 2));
    LineEdit()->setTextMargins(0, 0, W + 1, 0);
}

namespace {
// The classes of this unit that component streams may name.
[[maybe_unused]] const bool SpinClassesRegistered =
    (rtl::RegisterClasses({TSpinEdit::StaticClass(), TSpinButton::StaticClass()}), true);
}  // namespace
