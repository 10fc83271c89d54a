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
#include <QPointer>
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
// button stops the timer. tbFocusRect draws a dotted focus rectangle 3 pixels inside the button
// (1 pixel lower right while it is down), exclusive-or as the platform draws focus rectangles.
class TTimerSpeedButton : public TSpeedButton {
    TARNEX_CLASS(TTimerSpeedButton, TSpeedButton)
public:
    explicit TTimerSpeedButton(TComponent* AOwner = nullptr);
    ~TTimerSpeedButton() override;
    TTimeBtnState TimeBtnState() const { return FTimeBtnState; }
    void SetTimeBtnState(TTimeBtnState Value);
    // nullptr until the first press with tbAllowTimer (and with a descendant's own timer).
    TTimer* RepeatTimer() const { return FRepeatTimer; }
    // The arrow drawn on the button (Qt::NoArrow: none).
    void SetArrow(Qt::ArrowType Arrow);
    // The left button starts the repeat (OnMouseDown fires first); any release stops it.
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

protected:
    // The repeat timer expired: the later repeats every 100 ms, a click while still down.
    virtual void TimerExpired(TObject* Sender);
    // The repeat timer, the platform's timer made on the first press: a descendant that runs the
    // repeat on a timer of its own overrides the three (its timer calling TimerExpired).
    virtual void StartRepeat(Cardinal Interval);
    virtual void SetRepeatInterval(Cardinal Interval);
    virtual void StopRepeat();

private:
    class TFocusMark;
    TTimer* FRepeatTimer = nullptr;
    TTimeBtnState FTimeBtnState;
    QPointer<TFocusMark> FMark;  // goes with the button's widget
};

// Two repeating buttons: the up button takes the upper half, the down button the rest (they
// overlap by one pixel); the width is at least 15, also after a resize. Up and Down click the up
// or down button (and, with a tab stop, make it the one with the focus mark), Space clicks the
// marked one. Pressing a button gives
// the focus to FocusControl when it can take it, else to the spin button (when it is a tab stop).
// OnUpClick and OnDownClick get the pair as Sender. 20 x 25.
class TSpinButton : public TWinControl {
    TARNEX_CLASS(TSpinButton, TWinControl)
public:
    explicit TSpinButton(TComponent* AOwner = nullptr);
    ~TSpinButton() override;
    TTimerSpeedButton* UpButton() const { return FUpButton; }
    TTimerSpeedButton* DownButton() const { return FDownButton; }
    // The button with the focus mark (the up button at first).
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
    // Makes a button of the pair (owned by the pair): a descendant's own button class.
    using TButtonFactory = TTimerSpeedButton* (*)(TSpinButton* Pair);
    TSpinButton(TComponent* AOwner, TButtonFactory NewButton);
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void Resize() override;

private:
    // The width and height the buttons are laid out in (the width raised to 15).
    void AdjustSize(Integer& W, Integer& H);
    void SetFocusBtn(TTimerSpeedButton* Button);
    void ButtonClick(TObject* Sender);
    void ButtonPressed(TTimerSpeedButton* Button);
    TTimerSpeedButton* CreateButton(TButtonFactory NewButton, Qt::ArrowType Arrow);
    TTimerSpeedButton* FUpButton = nullptr;
    TTimerSpeedButton* FDownButton = nullptr;
    TTimerSpeedButton* FFocusedButton = nullptr;
    TWinControl* FFocusControl = nullptr;
    bool FAdjusting = false;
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
