#pragma once
// The platform's sample spin controls: TTimerSpeedButton (a speed button that repeats its click
// while held), TSpinButton (an up and a down button, one above the other) and TSpinEdit (an
// integer edit with a spin button at its right edge).
//
//   auto* Copias = new TSpinEdit(Form);
//   Copias->SetParent(Form);
//   Copias->SetMinValue(1);
//   Copias->SetMaxValue(99);
//   Copias->SetValue(1);
#include <functional>
#include <memory>

#include "platform/classes/TypeInfo.h"
#include "platform/widgets/Buttons.h"
#include "platform/widgets/StdCtrls.h"

class TTimer;

TARNEX_ENUM(TTimeBtnStateItem, tbFocusRect, tbAllowTimer)
using TTimeBtnState = TSet<TTimeBtnStateItem>;

// With tbAllowTimer, pressing the button starts a repeat timer of 400 ms; each expiry sets it to
// 100 ms and clicks the button while it is still down. A click that raises stops the timer and
// the error goes on (to Application().HandleException, as every timer error). Releasing the
// button stops the timer. tbFocusRect draws a focus rectangle 3 pixels inside the button.
class TTimerSpeedButton : public TSpeedButton {
    TARNEX_CLASS(TTimerSpeedButton, TSpeedButton)
public:
    explicit TTimerSpeedButton(TComponent* AOwner = nullptr);
    ~TTimerSpeedButton() override;
    TTimeBtnState TimeBtnState() const { return FTimeBtnState; }
    void SetTimeBtnState(TTimeBtnState Value);
    // nullptr until the first press with tbAllowTimer.
    TTimer* RepeatTimer() const { return FRepeatTimer; }
    // The left button starts the repeat (OnMouseDown fires first); any release stops it.
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

protected:
    // The repeat timer expired.
    virtual void TimerExpired(TObject* Sender);

private:
    TTimer* FRepeatTimer = nullptr;
    TTimeBtnState FTimeBtnState;
};

// Two repeating buttons: the up button takes the upper half, the down button the rest (they
// overlap by one pixel); the width is at least 15. Up and Down click the up or down button and
// make it the focused one, Space clicks the focused one. Pressing a button gives the focus to
// FocusControl when it can take it, else to the spin button (when it is a tab stop). 20 x 25.
class TSpinButton : public TWinControl {
    TARNEX_CLASS(TSpinButton, TWinControl)
public:
    explicit TSpinButton(TComponent* AOwner = nullptr);
    ~TSpinButton() override;
    TTimerSpeedButton* UpButton() const { return FUpButton; }
    TTimerSpeedButton* DownButton() const { return FDownButton; }
    TTimerSpeedButton* FocusedButton() const { return FFocusedButton; }
    TWinControl* FocusControl() const { return FFocusControl; }
    void SetFocusControl(TWinControl* Value);
    void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
    void Loaded() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void DoEnter() override;
    void DoExit() override;

    TNotifyEvent OnUpClick;
    TNotifyEvent OnDownClick;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    // The width and height the buttons are laid out in (the width raised to 15).
    void AdjustSize(Integer& W, Integer& H);
    void SetFocusBtn(TTimerSpeedButton* Button);
    void ButtonClick(TObject* Sender);
    void ButtonPressed(TTimerSpeedButton* Button);
    TTimerSpeedButton* CreateButton(Qt::ArrowType Arrow);
    TTimerSpeedButton* FUpButton = nullptr;
    TTimerSpeedButton* FDownButton = nullptr;
    TTimerSpeedButton* FFocusedButton = nullptr;
    TWinControl* FFocusControl = nullptr;
};

// An integer edit. Value reads the text (MinValue when it is no integer) and writes it within
// [MinValue, MaxValue] unless the two are equal. The buttons and the Up and Down keys add or
// take Increment (a read-only edit beeps instead). Typed characters other than digits, "+", "-"
// and the decimal separator are refused with a beep; with EditorEnabled false the text can only
// change through the buttons and keys. Leaving the edit brings an out-of-range text within the
// range. The text is "0" after creation.
class TSpinEdit : public TEdit {
    TARNEX_CLASS(TSpinEdit, TEdit)
public:
    explicit TSpinEdit(TComponent* AOwner = nullptr);
    ~TSpinEdit() override;
    TSpinButton* Button() const { return FButton; }
    Integer MinValue() const { return FMinValue; }
    void SetMinValue(Integer Value) { FMinValue = Value; }
    Integer MaxValue() const { return FMaxValue; }
    void SetMaxValue(Integer Value) { FMaxValue = Value; }
    Integer Increment() const { return FIncrement; }
    void SetIncrement(Integer Value) { FIncrement = Value; }
    bool EditorEnabled() const { return FEditorEnabled; }
    void SetEditorEnabled(bool Value) { FEditorEnabled = Value; }
    Integer Value() const;
    void SetValue(Integer NewValue);

    virtual bool IsValidChar(QChar Key) const;
    virtual void UpClick(TObject* Sender);
    virtual void DownClick(TObject* Sender);

    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(QChar& Key) override;
    void DoExit() override;

protected:
    Integer CheckValue(Integer NewValue) const;
    void Resize() override;

private:
    void PlaceButton();
    TSpinButton* FButton = nullptr;
    Integer FMinValue = 0;
    Integer FMaxValue = 0;
    Integer FIncrement = 1;
    bool FEditorEnabled = true;
};

namespace rtl {
// The warning sound of refused input: QApplication::beep, or the handler installed (tests count
// beeps with it). An empty handler restores the system's.
void MessageBeep();
void SetBeepHandler(std::function<void()> Handler);
}  // namespace rtl
