#pragma once
// The small controls of the query builder and its windows: two splitter panels that resize the
// controls on either side, the outline of tables and their fields, a spin edit for decimal values
// with its button pair and repeating buttons, and a progress gauge.
//
//   auto* Split = new TnpqHorzSplit(Form);        // between two panels of the form
//   Split->SetParent(Form);
//   Split->SetTopControl(pnlTabelas);
//   Split->SetBottomControl(pnlCampos);
//
//   auto* Largura = new TnpqSpinEdit(Form);
//   Largura->SetParent(Form);
//   Largura->SetMinValue(0);
//   Largura->SetMaxValue(10);
//   Largura->SetValue(2.5);                       // shows "2,50"
//
// TnpqSpinEdit, TnpqSpinButton and TnpqGauge are registered for creation by class name.
#include <QString>

#include "platform/classes/Events.h"
#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Types.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Buttons.h"
#include "platform/widgets/GraphicControl.h"
#include "platform/widgets/Outline.h"
#include "platform/widgets/Spin.h"
#include "platform/widgets/StdCtrls.h"

class QEvent;
class QObject;
class TnTimer;

// --- Splitters ----------------------------------------------------------------------------------------

// What the two bars share: two neighbour references (cleared when a neighbour is freed), the
// cursors and the drag. While a mouse button is down the three lose their alignment and the bar
// follows the mouse within its limits; on release the first neighbour takes the bar's position as
// its size, the first neighbour and the bar are aligned again and the second fills the rest.
// Without both neighbours set the bar does nothing.
class TnpqSplit : public TPanel {
    TARNEX_CLASS(TnpqSplit, TPanel)
public:
    ~TnpqSplit() override;
    // Shows while a drag goes on; Cursor (crVSplit on a horizontal bar, crHSplit on a vertical
    // one at first) otherwise.
    TCursor DragCursor() const { return FDragCursor; }
    void SetDragCursor(TCursor Value) { FDragCursor = Value; }
    bool Dragging() const { return FIsDragging; }

protected:
    // Horizontal: a bar between a top and a bottom control; else between a left and a right one.
    TnpqSplit(TComponent* AOwner, bool AHorizontal);
    TControl* Primeiro() const { return FPrimeiro; }
    void SetPrimeiro(TControl* Value);
    TControl* Segundo() const { return FSegundo; }
    void SetSegundo(TControl* Value);
    bool WidgetEvent(QObject* Watched, QEvent* Event) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    bool FHorizontal;
    TControl* FPrimeiro = nullptr;
    TControl* FSegundo = nullptr;
    bool FIsDragging = false;
    TCursor FDragCursor;
};

// A bar between a top and a bottom control: tops above 40 and below the parent's height - 100.
// 600 x 8, aligned to the top.
class TnpqHorzSplit : public TnpqSplit {
    TARNEX_CLASS(TnpqHorzSplit, TnpqSplit)
public:
    explicit TnpqHorzSplit(TComponent* AOwner = nullptr);
    TControl* TopControl() const { return Primeiro(); }
    void SetTopControl(TControl* Value) { SetPrimeiro(Value); }
    TControl* BottomControl() const { return Segundo(); }
    void SetBottomControl(TControl* Value) { SetSegundo(Value); }
};

// The same between a left and a right control: lefts above 40 and below the parent's width - 60.
// 6 x 130, aligned to the left.
class TnpqVertSplit : public TnpqSplit {
    TARNEX_CLASS(TnpqVertSplit, TnpqSplit)
public:
    explicit TnpqVertSplit(TComponent* AOwner = nullptr);
    TControl* LeftControl() const { return Primeiro(); }
    void SetLeftControl(TControl* Value) { SetPrimeiro(Value); }
    TControl* RightControl() const { return Segundo(); }
    void SetRightControl(TControl* Value) { SetSegundo(Value); }
};

// --- Table outline ------------------------------------------------------------------------------------

// Tables as top-level items, their fields as children of the last table added.
class TnpqTableTree : public TOutline {
    TARNEX_CLASS(TnpqTableTree, TOutline)
public:
    explicit TnpqTableTree(TComponent* AOwner = nullptr);
    // A top-level item; later AddLevel2 calls go below it.
    void AddLevel1(const QString& sName);
    // A child of the last AddLevel1 item (a top-level item before any AddLevel1).
    void AddLevel2(const QString& sName);

private:
    Integer fLevel1 = 0;
};

// --- Repeating button ---------------------------------------------------------------------------------

using TnpqTimeBtnStateItem = TTimeBtnStateItem;
using TnpqTimeBtnState = TTimeBtnState;

// The platform's repeating button (platform/widgets/Spin.h) on the framework's timer: the
// first repeat after 400 ms, then every 100 ms while it is held; a click that raises stops the
// timer and the error goes on to the timer's handler (Application().HandleException).
class TnpqTimerSpeedButton : public TTimerSpeedButton {
    TARNEX_CLASS(TnpqTimerSpeedButton, TTimerSpeedButton)
public:
    explicit TnpqTimerSpeedButton(TComponent* AOwner = nullptr);
    ~TnpqTimerSpeedButton() override;
    // Created on the first press with tbAllowTimer; nullptr before.
    TnTimer* RepeatTimer() const { return FRepeatTimer; }

protected:
    void StartRepeat(Cardinal Interval) override;
    void SetRepeatInterval(Cardinal Interval) override;
    void StopRepeat() override;

private:
    TnTimer* FRepeatTimer = nullptr;
};

// --- Spin button pair ---------------------------------------------------------------------------------

// The platform's spin button pair (platform/widgets/Spin.h) with repeating buttons on the
// framework's timer (TnpqTimerSpeedButton).
class TnpqSpinButton : public TSpinButton {
    TARNEX_CLASS(TnpqSpinButton, TSpinButton)
public:
    explicit TnpqSpinButton(TComponent* AOwner = nullptr);
};

// --- Spin edit ----------------------------------------------------------------------------------------

// An edit of a decimal value with a button pair at its right edge. Value reads the text
// (MinValue when it is no number) and writes it with two decimals, within [MinValue, MaxValue]
// unless the two are equal (0 and 0 after creation: any value). The buttons and the Up and Down
// keys add or take Increment; a read-only edit beeps instead. Typed characters other than
// digits, "+", "-", the decimal separator and control characters (not Enter) are refused with a
// beep; with EditorEnabled false only the buttons and the arrow keys change the text (Backspace
// and Delete beep too). Leaving the edit brings the value within the range. The text is "0"
// after creation.
class TnpqSpinEdit : public TEdit {
    TARNEX_CLASS(TnpqSpinEdit, TEdit)
public:
    explicit TnpqSpinEdit(TComponent* AOwner = nullptr);
    ~TnpqSpinEdit() override;
    TnpqSpinButton* Button() const { return fButton; }
    double MinValue() const { return fMinValue; }
    void SetMinValue(double Value) { fMinValue = Value; }
    double MaxValue() const { return fMaxValue; }
    void SetMaxValue(double Value) { fMaxValue = Value; }
    double Increment() const { return fIncrement; }
    void SetIncrement(double Value) { fIncrement = Value; }
    bool EditorEnabled() const { return fEditorEnabled; }
    void SetEditorEnabled(bool Value);
    bool AutoSelect() const { return fAutoSelect; }
    void SetAutoSelect(bool Value) { fAutoSelect = Value; }
    double Value() const;
    void SetValue(double NewValue);

    virtual bool IsValidChar(QChar Key) const;
    virtual void UpClick(TObject* Sender);
    virtual void DownClick(TObject* Sender);
    // Carried out only while EditorEnabled and not ReadOnly (also Ctrl+V, Shift+Insert, Ctrl+X,
    // Shift+Delete and the context menu).
    void PasteFromClipboard();
    void CutToClipboard();

    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(QChar& Key) override;
    void DoEnter() override;
    void DoExit() override;

protected:
    double CheckValue(double NewValue) const;
    void Resize() override;
    void FontChanged() override;
    bool WidgetEvent(QObject* Watched, QEvent* Event) override;

private:
    bool CanEditText() const;
    Integer MinHeight() const;
    void PlaceButton();
    TnpqSpinButton* fButton = nullptr;
    double fMinValue = 0;
    double fMaxValue = 0;
    double fIncrement = 1.0;
    bool fEditorEnabled = true;
    bool fAutoSelect = true;
};

// --- Gauge --------------------------------------------------------------------------------------------

TARNEX_ENUM_CLASS(TnpqGaugeKind, gkText, gkHorizontalBar, gkVerticalBar, gkPie, gkNeedle)

// The overlay bitmap of the gauge's painting.
class TBltBitmap : public TBitmap {
    TARNEX_CLASS(TBltBitmap, TBitmap)
public:
    TBltBitmap() = default;
    // The size of ATemplate, filled with clWindowFrame.
    void MakeLike(TBitmap* ATemplate);
};

// A progress display: a text, a horizontal or vertical bar, a pie that fills clockwise from the
// top or a needle over a half disc, with the percentage as text that shows inverted where it
// crosses what is filled. Progress takes only values within [MinValue, MaxValue]; others are
// ignored. The percentage is computed in 64 bits and kept within 0..100 whatever the range.
// 100 x 100, single border.
class TnpqGauge : public TGraphicControl {
    TARNEX_CLASS(TnpqGauge, TGraphicControl)
public:
    explicit TnpqGauge(TComponent* AOwner = nullptr);
    ~TnpqGauge() override;

    Integer MinValue() const { return FMinValue; }
    // Stored without any check, like MaxValue.
    void SetMinValue(Integer Value);
    Integer MaxValue() const { return FMaxValue; }
    void SetMaxValue(Integer Value);
    Integer Progress() const { return FCurValue; }
    // Ignored outside [MinValue, MaxValue].
    void SetProgress(Integer Value);
    // Progress + Value by the same rule; repaints in any case.
    void AddProgress(Integer Value);
    TnpqGaugeKind Kind() const { return FKind; }
    void SetKind(TnpqGaugeKind Value);
    bool ShowText() const { return FShowText; }
    void SetShowText(bool Value);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);
    TColor ForeColor() const { return FForeColor; }
    void SetForeColor(TColor Value);
    TColor BackColor() const { return FBackColor; }
    void SetBackColor(TColor Value);

    // (Progress - MinValue) * 100 / (MaxValue - MinValue), truncated, within 0..100; 0 for an
    // empty range.
    Integer PercentDone() const;

protected:
    void Paint() override;

private:
    void PaintKind(TBitmap& Overlay, const TRect& R, Integer Percent) const;
    void PaintPercentText(TBitmap& Image, const TRect& R, Integer Percent) const;
    Integer FMinValue = 0;
    Integer FMaxValue = 100;
    Integer FCurValue = 0;
    TnpqGaugeKind FKind = TnpqGaugeKind::gkHorizontalBar;
    bool FShowText = true;
    TBorderStyle FBorderStyle = bsSingle;
    TColor FForeColor = clBlack;
    TColor FBackColor = clWhite;
};
