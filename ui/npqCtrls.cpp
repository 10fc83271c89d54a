/*
 * Drags splitter bars, steps and checks decimal values in an edit and draws a progress gauge, with
 * small helpers for an outline and repeating buttons. A splitter moves only itself while the mouse
 * is down and resizes its first neighbour on release. The spin edit keeps its value in its text
 * alone: the buttons, the arrow keys and leaving the edit read it through Value and write it
 * through SetValue, which applies the range. The gauge's setters store and invalidate; Paint then
 * takes one percentage from PercentDone, has PaintKind draw the picture and PaintPercentText
 * invert the text over it.
 */
#include "ui/npqCtrls.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QWidget>
#include <cmath>
#include <limits>
#include <numbers>

#include "core/nTimer_U.h"
#include "core/nUtil/Numeros.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/widgets/Spin.h"

namespace {

// Rounds down rather than towards zero, since a drag can leave the bar upwards: -0.5 becomes -1,
// where a plain cast would give 0.
int MouseY(QEvent* Event) {
    return static_cast<int>(std::floor(static_cast<QMouseEvent*>(Event)->position().y()));
}

int MouseX(QEvent* Event) {
    return static_cast<int>(std::floor(static_cast<QMouseEvent*>(Event)->position().x()));
}

// Shows Cursor over the control for now (crDefault: the widget's own), whatever its Cursor.
void ShowCursor(TControl* Control, TCursor Cursor) {
    if (QWidget* W = Control->Widget()) {
        if (Cursor == crDefault) {
            W->unsetCursor();
        } else {
            W->setCursor(rtl::CursorShapeOf(Cursor));
        }
    }
}

// The platform's Pie: the wedge of the ellipse in (X1, Y1)-(X2, Y2) between the radials through
// (X3, Y3) and (X4, Y4), counter-clockwise from the first; the whole ellipse when they coincide.
void DrawPie(TCanvas* Canvas, Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3,
             Integer X4, Integer Y4) {
    QPainter* P = Canvas->Handle();
    // Boxes under two pixels are skipped, which also keeps the radii below from being zero
    // divisors.
    if (P == nullptr || X2 - X1 < 2 || Y2 - Y1 < 2) {
        return;
    }
    const double CX = (X1 + X2) / 2.0;
    const double CY = (Y1 + Y2) / 2.0;
    const double RX = (X2 - X1) / 2.0;
    const double RY = (Y2 - Y1) / 2.0;
    // Qt's arc angles are those of the circle the ellipse is stretched from.
    auto AngleOf = [&](Integer X, Integer Y) { return std::atan2((CY - Y) / RY, (X - CX) / RX); };
    constexpr double Pi = std::numbers::pi;
    const double Start = AngleOf(X3, Y3);
    // The difference of two atan2 results may be negative; adding a full turn and taking the
    // remainder gives the counter-clockwise sweep. From 90 degrees to 0 it is -90 + 360 = 270.
    double Span = std::fmod(AngleOf(X4, Y4) - Start + 2 * Pi, 2 * Pi);
    if (Span < 1e-9) {
        Span = 2 * Pi;
    }
    // One less each way, because the one-pixel outline is drawn on the far edges too and would
    // otherwise pass X2 - 1 and Y2 - 1.
    const QRectF Box(X1, Y1, X2 - X1 - 1, Y2 - Y1 - 1);
    QPainterPath Path;
    Path.moveTo(Box.center());
    Path.arcTo(Box, Start * 180 / Pi, Span * 180 / Pi);
    Path.closeSubpath();
    P->save();
    // Smoothing would leave blended colours along the edge; the gauge needs its plain pen and
    // brush colours.
    P->setRenderHint(QPainter::Antialiasing, false);
    P->setCompositionMode(QPainter::CompositionMode_SourceOver);
    P->setPen(QPen(rtl::ColorToQColor(Canvas->Pen()->Color()), 1));
    P->setBrush(rtl::ColorToQColor(Canvas->Brush()->Color()));
    P->drawPath(Path);
    P->restore();
}

// The shift state has to match exactly, so Ctrl+Shift+V is not taken as a paste.
bool IsPasteKey(Word Key, TShiftState Shift) {
    return (Key == 'V' && Shift == TShiftState{ssCtrl}) ||
           (Key == VK_INSERT && Shift == TShiftState{ssShift});
}

bool IsCutKey(Word Key, TShiftState Shift) {
    return (Key == 'X' && Shift == TShiftState{ssCtrl}) ||
           (Key == VK_DELETE && Shift == TShiftState{ssShift});
}

// The platform's system font is 16 pixels high at 96 pixels per inch.
constexpr int SystemFontHeight = 16;

// The initialiser runs once when the program's static objects are set up; the constant exists only
// to trigger the registration.
[[maybe_unused]] const bool Registered = [] {
    RegisterClasses({TnpqSpinEdit::StaticClass(), TnpqSpinButton::StaticClass(), TnpqGauge::StaticClass()});
    return true;
}();
}  // namespace

// --- Splitters ----------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnpqSplit) {}

TnpqSplit::TnpqSplit(TComponent* AOwner, bool AHorizontal)
    : TPanel(AOwner), FHorizontal(AHorizontal), FDragCursor(AHorizontal ? crVSplit : crHSplit) {
    SetCursor(AHorizontal ? crVSplit : crHSplit);
    SetCaption(QString());
}

TnpqSplit::~TnpqSplit() = default;

void TnpqSplit::SetPrimeiro(TControl* Value) {
    FPrimeiro = Value;
    // Asks for the opRemove notice that lets Notification clear the pointer. A neighbour replaced
    // earlier may still send one, but it no longer matches the field and changes nothing.
    if (Value != nullptr) {
        Value->FreeNotification(this);
    }
}

void TnpqSplit::SetSegundo(TControl* Value) {
    FSegundo = Value;
    if (Value != nullptr) {
        Value->FreeNotification(this);
    }
}

void TnpqSplit::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    if (Operation == opRemove) {
        // Two separate tests, because the same control may have been set on both sides.
        if (AComponent == FPrimeiro) {
            FPrimeiro = nullptr;
        }
        if (AComponent == FSegundo) {
            FSegundo = nullptr;
        }
    }
}

// Runs the drag as press, move and release. The base sees the event first and its result is
// returned unchanged, so the drag does not consume mouse events.
bool TnpqSplit::WidgetEvent(QObject* Watched, QEvent* Event) {
    const bool Result = inherited::WidgetEvent(Watched, Event);
    if (Watched != Widget() || FPrimeiro == nullptr || FSegundo == nullptr) {
        return Result;
    }
    const TAlign Alinhamento = FHorizontal ? alTop : alLeft;
    switch (Event->type()) {
        case QEvent::MouseButtonPress:
            // All three are unaligned before the bar moves; with its alignment still on, the
            // parent's layout would decide where the bar sits instead of the mouse.
            FSegundo->SetAlign(alNone);
            SetAlign(alNone);
            FPrimeiro->SetAlign(alNone);
            FIsDragging = true;
            ShowCursor(this, FDragCursor);
            break;
        case QEvent::MouseMove:
            if (FIsDragging && Parent() != nullptr) {
                if (FHorizontal) {
                    // The mouse position is relative to the bar, so adding Top gives the parent's
                    // coordinate: a bar at 200 with the mouse at 5 moves to 205. The bar's upper
                    // edge thus goes to the pointer.
                    const Integer NewTop = Top() + MouseY(Event);
                    // Both limits are exclusive: in a parent 500 high the top may be 41 to 399. A
                    // move beyond them is dropped, not cut to the limit, so the bar stays at its
                    // last accepted place.
                    if (NewTop > 40 && NewTop < Parent()->Height() - 100) {
                        SetTop(NewTop);
                    }
                } else {
                    const Integer NewLeft = Left() + MouseX(Event);
                    if (NewLeft > 40 && NewLeft < Parent()->Width() - 60) {
                        SetLeft(NewLeft);
                    }
                }
            }
            break;
        case QEvent::MouseButtonRelease:
            if (FIsDragging) {
                if (FHorizontal) {
                    // The bar's position in the parent becomes the neighbour's size, which
                    // presumes that this neighbour starts at the parent's top edge (at the left
                    // edge for the vertical bar).
                    FPrimeiro->SetHeight(Top());
                } else {
                    FPrimeiro->SetWidth(Left());
                }
                // The first neighbour and the bar take their edge again before the second gets
                // alClient, which fills whatever the others leave.
                FPrimeiro->SetAlign(Alinhamento);
                SetAlign(Alinhamento);
                FSegundo->SetAlign(alClient);
                FIsDragging = false;
                // Ends the temporary drag cursor by showing the control's own Cursor property
                // again, which the drag did not alter.
                ShowCursor(this, Cursor());
            }
            break;
        default:
            break;
    }
    return Result;
}

TARNEX_IMPLEMENT_CLASS(TnpqHorzSplit) {}

TnpqHorzSplit::TnpqHorzSplit(TComponent* AOwner) : TnpqSplit(AOwner, true) {
    SetBounds(Left(), Top(), 600, 8);
    SetBevelWidth(2);
    SetAlign(alTop);
    Widget()->raise();
}

TARNEX_IMPLEMENT_CLASS(TnpqVertSplit) {}

TnpqVertSplit::TnpqVertSplit(TComponent* AOwner) : TnpqSplit(AOwner, false) {
    SetBounds(Left(), Top(), 6, 130);
    SetBevelWidth(1);
    SetAlign(alLeft);
    Widget()->raise();
}

// --- TnpqTableTree ------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnpqTableTree) {}

TnpqTableTree::TnpqTableTree(TComponent* AOwner) : TOutline(AOwner) {}

void TnpqTableTree::AddLevel1(const QString& sName) {
    // Parent 0 means the top level. The new item comes last, so the item count is its one-based
    // index: after a table with two fields (items 1 to 3) the next table is item 4.
    Add(0, sName);
    fLevel1 = ItemCount();
}

void TnpqTableTree::AddLevel2(const QString& sName) {
    // The remembered item may have gone with Clear or Delete.
    AddChild(fLevel1 <= ItemCount() ? fLevel1 : 0, sName);
}

// --- TnpqTimerSpeedButton -----------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnpqTimerSpeedButton) {}

TnpqTimerSpeedButton::TnpqTimerSpeedButton(TComponent* AOwner) : TTimerSpeedButton(AOwner) {}

TnpqTimerSpeedButton::~TnpqTimerSpeedButton() = default;

// The timer is created once and owned by the button, then reused. Handler and interval are set
// before it is enabled, so the first tick already uses them.
void TnpqTimerSpeedButton::StartRepeat(Cardinal Interval) {
    if (FRepeatTimer == nullptr) {
        FRepeatTimer = new TnTimer(this);
    }
    FRepeatTimer->SetOnTimer(MakeEvent(this, &TnpqTimerSpeedButton::TimerExpired));
    FRepeatTimer->SetInterval(Interval);
    FRepeatTimer->SetEnabled(true);
}

void TnpqTimerSpeedButton::SetRepeatInterval(Cardinal Interval) {
    if (FRepeatTimer != nullptr) {
        FRepeatTimer->SetInterval(Interval);
    }
}

void TnpqTimerSpeedButton::StopRepeat() {
    if (FRepeatTimer != nullptr) {
        FRepeatTimer->SetEnabled(false);
    }
}

// --- TnpqSpinButton -----------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnpqSpinButton) {}

// The base receives the function that makes its buttons; through it the pair consists of
// TnpqTimerSpeedButton objects owned by the pair.
TnpqSpinButton::TnpqSpinButton(TComponent* AOwner)
    : TSpinButton(AOwner, [](TSpinButton* Pair) -> TTimerSpeedButton* { return new TnpqTimerSpeedButton(Pair); }) {}

// --- TnpqSpinEdit -------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnpqSpinEdit) {
    // The limits are listed before Value: where properties are applied in this order, SetValue
    // checks against the final range and not against the initial one.
    P.Float("MinValue", &TnpqSpinEdit::MinValue, &TnpqSpinEdit::SetMinValue);
    P.Float("MaxValue", &TnpqSpinEdit::MaxValue, &TnpqSpinEdit::SetMaxValue);
    P.Float("Increment", &TnpqSpinEdit::Increment, &TnpqSpinEdit::SetIncrement);
    P.Boolean("EditorEnabled", &TnpqSpinEdit::EditorEnabled, &TnpqSpinEdit::SetEditorEnabled).Default(true);
    P.Float("Value", &TnpqSpinEdit::Value, &TnpqSpinEdit::SetValue);
    P.Boolean("AutoSelect", &TnpqSpinEdit::AutoSelect, &TnpqSpinEdit::SetAutoSelect).Default(true);
}

TnpqSpinEdit::TnpqSpinEdit(TComponent* AOwner) : TEdit(AOwner) {
    fButton = new TnpqSpinButton(this);
    // Only the width of 15 lasts; PlaceButton keeps it and works out the position and height from
    // the edit.
    fButton->SetBounds(0, 0, 15, 17);
    fButton->SetVisible(true);
    fButton->SetParent(this);
    fButton->SetFocusControl(this);
    fButton->OnUpClick = MakeEvent(this, &TnpqSpinEdit::UpClick);
    fButton->OnDownClick = MakeEvent(this, &TnpqSpinEdit::DownClick);
    // Set as text, not through SetValue, which would show two decimals.
    SetText(QStringLiteral("0"));
    // The base's sizing ran before the button existed.
    if (Height() < MinHeight()) {
        SetHeight(MinHeight());
    }
    PlaceButton();
}

TnpqSpinEdit::~TnpqSpinEdit() = default;

void TnpqSpinEdit::SetEditorEnabled(bool Value) {
    fEditorEnabled = Value;
    // Dropped text would enter without passing KeyPress, so dropping follows the same switch.
    LineEdit()->setAcceptDrops(Value);
}

// No number is stored apart from the text, so each call parses it anew; text that makes
// StrParaFloat raise an Exception counts as MinValue.
double TnpqSpinEdit::Value() const {
    try {
        return nUtil::StrParaFloat(Text());
    } catch (const Exception&) {
        return fMinValue;
    }
}

// The range is applied before formatting. As Value reads the text back, anything finer than two
// decimals is gone: an Increment of 0.001 on 1.00 leaves 1.00.
void TnpqSpinEdit::SetValue(double NewValue) {
    SetText(rtl::FormatFloat(QStringLiteral("0.00"), CheckValue(NewValue)));
}

// Equal limits mean no range. With 0 and 10, 12.5 becomes 10; with 0 and 0 it stays 12.5.
double TnpqSpinEdit::CheckValue(double NewValue) const {
    double Result = NewValue;
    if (fMaxValue != fMinValue) {
        if (NewValue < fMinValue) {
            Result = fMinValue;
        } else if (NewValue > fMaxValue) {
            Result = fMaxValue;
        }
    }
    return Result;
}

// Control characters pass so that combinations such as Ctrl+C (character 3) still reach the base;
// Enter does not. With the editor disabled they are all that passes, less Backspace, which would
// change the text. KeyDown asks this method about Backspace too, so an override affects both.
bool TnpqSpinEdit::IsValidChar(QChar Key) const {
    const char16_t C = Key.unicode();
    const bool Control = C < 0x20 && C != u'\r';
    if (!fEditorEnabled) {
        return Control && C != u'\b';
    }
    return C == u'+' || C == u'-' || (C >= u'0' && C <= u'9') ||
           Key == rtl::FormatSettings().DecimalSeparator || Control;
}

void TnpqSpinEdit::UpClick(TObject*) {
    if (ReadOnly()) {
        rtl::MessageBeep();
    } else {
        // Steps from what the text says now, and SetValue stops at the limit: 9.5 plus 1 in a
        // range of 0 to 10 gives 10.
        SetValue(Value() + fIncrement);
    }
}

void TnpqSpinEdit::DownClick(TObject*) {
    if (ReadOnly()) {
        rtl::MessageBeep();
    } else {
        SetValue(Value() - fIncrement);
    }
}

bool TnpqSpinEdit::CanEditText() const {
    return fEditorEnabled && !ReadOnly();
}

void TnpqSpinEdit::PasteFromClipboard() {
    if (CanEditText()) {
        // Replaces the selection, if any. The text goes in whole, without IsValidChar being asked
        // for its characters.
        LineEdit()->insert(rtl::Clipboard().AsText());
    }
}

void TnpqSpinEdit::CutToClipboard() {
    // Without a selection the clipboard keeps its content instead of being overwritten with an
    // empty text.
    if (CanEditText() && LineEdit()->hasSelectedText()) {
        rtl::Clipboard().SetAsText(LineEdit()->selectedText());
        LineEdit()->del();
    }
}

// The arrow keys step the value and still go on to the base. Paste, cut and refused keys are
// finished here: Key is set to 0 and the base is not called, so it cannot handle them a second
// time. Cut is tested before Delete because Shift+Delete is both; with the editor disabled it ends
// in CutToClipboard, which then does nothing and does not beep.
void TnpqSpinEdit::KeyDown(Word& Key, TShiftState Shift) {
    if (Key == VK_UP) {
        UpClick(this);
    } else if (Key == VK_DOWN) {
        DownClick(this);
    } else if (IsPasteKey(Key, Shift)) {
        PasteFromClipboard();
        Key = 0;
        return;
    } else if (IsCutKey(Key, Shift)) {
        CutToClipboard();
        Key = 0;
        return;
    } else if ((Key == VK_BACK && !IsValidChar(QChar(u'\b'))) || (Key == VK_DELETE && !fEditorEnabled)) {
        // Backspace and Delete edit without a character the edit could refuse.
        rtl::MessageBeep();
        Key = 0;
        return;
    }
    inherited::KeyDown(Key, Shift);
}

void TnpqSpinEdit::KeyPress(QChar& Key) {
    if (!IsValidChar(Key)) {
        // The parameter is a reference, so the null character also tells the caller that the key
        // was refused.
        Key = QChar();
        rtl::MessageBeep();
    }
    if (!Key.isNull()) {
        inherited::KeyPress(Key);
    }
}

void TnpqSpinEdit::DoEnter() {
    // With the left button down the focus came from a click, and the caret position it sets is
    // left alone.
    if (fAutoSelect && !(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
        SelectAll();
    }
    inherited::DoEnter();
}

void TnpqSpinEdit::DoExit() {
    const double Current = Value();
    // Only a value outside the range is rewritten: in 0 to 10, "15" becomes 10 with two decimals,
    // while "7" stays as typed. This comes before the base call, so whatever that runs finds the
    // corrected text.
    if (CheckValue(Current) != Current) {
        SetValue(Current);
    }
    inherited::DoExit();
}

// The font's height plus a quarter of the smaller of font and system font, the borders and two
// pixels. A font 20 high with a system font of 16 gives 4 + 20 + 4 + 2 = 30.
Integer TnpqSpinEdit::MinHeight() const {
    const int EditHeight = QFontMetrics(Font()->ToQFont()).height();
    const int SysHeight = rtl::ScaleDesign(SystemFontHeight);
    constexpr int BorderHeight = 1;
    return std::min(SysHeight, EditHeight) / 4 + EditHeight + 4 * BorderHeight + 2;
}

void TnpqSpinEdit::PlaceButton() {
    if (fButton == nullptr) {
        return;
    }
    QLineEdit* Edit = LineEdit();
    const int Frame =
        Edit->hasFrame() ? Edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, Edit) : 0;
    // Sets the button inside the frame at the right edge. An edit of 100 x 24 with a frame of 2
    // puts a button 15 wide at left 83, top 2, height 20.
    fButton->SetBounds(Width() - Frame - fButton->Width(), Frame, fButton->Width(), Height() - 2 * Frame);
    // Keeps text and caret from running under the button, with two pixels to spare.
    Edit->setTextMargins(0, 0, fButton->Width() + 2, 0);
}

void TnpqSpinEdit::Resize() {
    if (fButton != nullptr && Height() < MinHeight()) {
        SetHeight(MinHeight());  // comes back here at the new height
        return;
    }
    PlaceButton();
    inherited::Resize();
}

// A larger font can raise MinHeight, so the size is checked again. A smaller one does not shrink
// the edit, as Resize only ever enforces the minimum.
void TnpqSpinEdit::FontChanged() {
    inherited::FontChanged();
    Resize();
}

bool TnpqSpinEdit::WidgetEvent(QObject* Watched, QEvent* Event) {
    if (Watched == Widget() && Event->type() == QEvent::ContextMenu && !CanEditText()) {
        // The edit's own menu, without cutting and pasting.
        QMenu* Menu = LineEdit()->createStandardContextMenu();
        for (QAction* Action : Menu->actions()) {
            if (Action->objectName() == QLatin1String("edit-cut") ||
                Action->objectName() == QLatin1String("edit-paste")) {
                Action->setEnabled(false);
            }
        }
        // popup returns at once while the menu is still open, so the menu has to delete itself on
        // closing.
        Menu->setAttribute(Qt::WA_DeleteOnClose);
        Menu->popup(static_cast<QContextMenuEvent*>(Event)->globalPos());
        // Reports the event as handled; otherwise the usual menu, with its cut and paste, would
        // open as well.
        return true;
    }
    return inherited::WidgetEvent(Watched, Event);
}

// --- TBltBitmap ---------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TBltBitmap) {}

void TBltBitmap::MakeLike(TBitmap* ATemplate) {
    SetSize(ATemplate->Width(), ATemplate->Height());
    // The gauge draws inside its border only, so this colour remains on the outermost pixels and
    // forms the frame line.
    Canvas()->Brush()->SetColor(clWindowFrame);
    Canvas()->Brush()->SetStyle(bsSolid);
    Canvas()->FillRect(TRect(0, 0, Width(), Height()));
}

// --- TnpqGauge ----------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnpqGauge) {
    // The limits come before Progress, as SetProgress ignores values outside the current range:
    // applied before a MaxValue of 200, a Progress of 150 would be lost.
    P.Integer("MinValue", &TnpqGauge::MinValue, &TnpqGauge::SetMinValue).Default(0);
    P.Integer("MaxValue", &TnpqGauge::MaxValue, &TnpqGauge::SetMaxValue).Default(100);
    P.Integer("Progress", &TnpqGauge::Progress, &TnpqGauge::SetProgress).Default(0);
    P.Enum("Kind", &TnpqGauge::Kind, &TnpqGauge::SetKind).Default(TnpqGaugeKind::gkHorizontalBar);
    P.Boolean("ShowText", &TnpqGauge::ShowText, &TnpqGauge::SetShowText).Default(true);
    P.Enum("BorderStyle", &TnpqGauge::BorderStyle, &TnpqGauge::SetBorderStyle).Default(bsSingle);
    P.Integer("ForeColor", &TnpqGauge::ForeColor, &TnpqGauge::SetForeColor)
        .Default(clBlack)
        .TypeName("TColor");
    P.Integer("BackColor", &TnpqGauge::BackColor, &TnpqGauge::SetBackColor)
        .Default(clWhite)
        .TypeName("TColor");
}

TnpqGauge::TnpqGauge(TComponent* AOwner) : TGraphicControl(AOwner) {
    // Paint covers the whole area with its finished image, so nothing behind the gauge needs to
    // show through.
    SetOpaque(true);
    SetBounds(0, 0, 100, 100);
}

TnpqGauge::~TnpqGauge() = default;

// Progress is not adjusted to a new limit; PercentDone copes with a value that has come to lie
// outside.
void TnpqGauge::SetMinValue(Integer Value) {
    if (Value != FMinValue) {
        FMinValue = Value;
        Invalidate();
    }
}

void TnpqGauge::SetMaxValue(Integer Value) {
    if (Value != FMaxValue) {
        FMaxValue = Value;
        Invalidate();
    }
}

void TnpqGauge::SetProgress(Integer Value) {
    if (Value != FCurValue && Value >= FMinValue && Value <= FMaxValue) {
        FCurValue = Value;
        Invalidate();
    }
}

void TnpqGauge::AddProgress(Integer Value) {
    // Added in 64 bits, so the sum cannot overflow. A step past the limit is dropped whole: 95
    // plus 10 in 0 to 100 stays 95.
    const Int64 Next = static_cast<Int64>(FCurValue) + Value;
    // Beyond the integers it lies outside any range.
    if (Next >= std::numeric_limits<Integer>::min() && Next <= std::numeric_limits<Integer>::max()) {
        SetProgress(static_cast<Integer>(Next));
    }
    Invalidate();
}

void TnpqGauge::SetKind(TnpqGaugeKind Value) {
    if (Value != FKind) {
        FKind = Value;
        Invalidate();
    }
}

void TnpqGauge::SetShowText(bool Value) {
    if (Value != FShowText) {
        FShowText = Value;
        Invalidate();
    }
}

void TnpqGauge::SetBorderStyle(TBorderStyle Value) {
    if (Value != FBorderStyle) {
        FBorderStyle = Value;
        Invalidate();
    }
}

void TnpqGauge::SetForeColor(TColor Value) {
    if (Value != FForeColor) {
        FForeColor = Value;
        Invalidate();
    }
}

void TnpqGauge::SetBackColor(TColor Value) {
    if (Value != FBackColor) {
        FBackColor = Value;
        Invalidate();
    }
}

Integer TnpqGauge::PercentDone() const {
    const Int64 Range = static_cast<Int64>(FMaxValue) - FMinValue;
    if (Range == 0) {
        return 0;
    }
    // Progress 2 in 0 to 3 gives 200 / 3 = 66. The clamp matters when the limits changed after
    // Progress was set: 80 with MaxValue lowered to 50 gives 160, shown as 100.
    const Int64 Result = (static_cast<Int64>(FCurValue) - FMinValue) * 100 / Range;
    return static_cast<Integer>(std::clamp<Int64>(Result, 0, 100));
}

// Composes everything off screen and copies it once, so no half-drawn state appears. The order
// matters: the picture must be in TheImage before the text is combined with it.
void TnpqGauge::Paint() {
    const Integer W = Width();
    const Integer H = Height();
    if (W <= 0 || H <= 0) {
        return;
    }
    const Integer Percent = PercentDone();
    TBitmap TheImage;
    TheImage.SetSize(W, H);
    TCanvas* C = TheImage.Canvas();
    // Exclusive-or with black leaves a colour unchanged, so on this ground the overlay arrives
    // exactly as drawn.
    C->Brush()->SetColor(clBlack);
    C->Brush()->SetStyle(bsSolid);
    C->FillRect(TRect(0, 0, W, H));
    TRect R = ClientRect();
    if (FBorderStyle == bsSingle) {
        // Leaves a ring one pixel wide that PaintKind does not fill, where the overlay's initial
        // colour shows as the border.
        R = TRect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1);
    }
    TBltBitmap Overlay;
    Overlay.MakeLike(&TheImage);
    PaintKind(Overlay, R, Percent);
    C->SetCopyMode(cmSrcInvert);
    C->Draw(0, 0, &Overlay);
    if (FShowText) {
        PaintPercentText(TheImage, R, Percent);
    }
    Canvas()->SetCopyMode(cmSrcCopy);
    Canvas()->Draw(0, 0, &TheImage);
}

void TnpqGauge::PaintKind(TBitmap& Overlay, const TRect& R, Integer Percent) const {
    TCanvas* C = Overlay.Canvas();
    C->Brush()->SetStyle(bsSolid);
    C->Pen()->SetColor(FForeColor);
    C->Pen()->SetWidth(1);
    switch (FKind) {
        case TnpqGaugeKind::gkText:
            C->Brush()->SetColor(FBackColor);
            C->FillRect(R);
            break;
        case TnpqGaugeKind::gkHorizontalBar:
        case TnpqGaugeKind::gkVerticalBar: {
            // W and H serve as right and bottom coordinates, not as sizes. For a bordered gauge of
            // 100 x 100, R is (1, 1, 99, 99), its width is 98 and W is 99, the same as R.Right.
            const Integer W = R.Width() + 1;
            const Integer H = R.Height() + 1;
            C->Brush()->SetColor(FBackColor);
            C->FillRect(R);
            C->Brush()->SetColor(FForeColor);
            if (FKind == TnpqGaugeKind::gkHorizontalBar) {
                const Integer F =
                    static_cast<Integer>(std::min<Int64>(static_cast<Int64>(W) * Percent / 100, W));
                // At 0 percent the right edge would be 0, left of a bordered R.Left of 1. At 50
                // percent with W 99 it is 49.
                if (F > 0) {
                    C->FillRect(TRect(R.Left, R.Top, F, H));
                }
            } else {
                // Measured upwards from the bottom: with H 99, 50 percent gives 49 and a top of
                // 50. The cap of H - 1 keeps a full bar with a border at top 1, below the frame
                // line.
                const Integer F =
                    static_cast<Integer>(std::min<Int64>(static_cast<Int64>(H) * Percent / 100, H - 1));
                C->FillRect(TRect(R.Left, H - F, W, H));
            }
            break;
        }
        case TnpqGaugeKind::gkPie:
        case TnpqGaugeKind::gkNeedle: {
            Integer W = R.Width();
            Integer H = R.Height();
            // Makes W and H the right and bottom coordinates again: R starts at 1 with a border,
            // at 0 without.
            if (FBorderStyle == bsSingle) {
                ++W;
                ++H;
            }
            C->Brush()->SetColor(Color());
            C->FillRect(R);
            C->Brush()->SetColor(FBackColor);
            constexpr double Pi = std::numbers::pi;
            if (FKind == TnpqGaugeKind::gkPie) {
                C->Ellipse(R.Left, R.Top, W, H);
                // At 0 percent both radials would point to the top, and DrawPie takes coinciding
                // radials as the whole ellipse. At 100 percent that same rule gives the full disc.
                if (Percent >= 1) {
                    // The end of the filled part, clockwise from the top. At 25 percent the angle
                    // is pi, so with W and H of 99 the point is (98, 49), at the right. DrawPie
                    // runs counter-clockwise from there back to the top, which covers that
                    // quarter.
                    const double A = (Percent / 50.0 + 0.5) * Pi;
                    const Integer X = static_cast<Integer>(std::lround((W / 2) * (1 - std::cos(A))));
                    const Integer Y = static_cast<Integer>(std::lround((H / 2) * (1 - std::sin(A))));
                    C->Brush()->SetColor(FForeColor);
                    DrawPie(C, R.Left, R.Top, W, H, X, Y, W / 2, 0);
                }
            } else {
                const Integer X = R.Left;
                const Integer Y = R.Top;
                // The box is about twice the gauge's height, so its centre lies at the base: with
                // H 99 it spans 1 to 197. The sweep from the right end to the left one draws just
                // the upper half.
                DrawPie(C, X, Y, W, 2 * H - 1, X + W, R.Bottom - 1, X, R.Bottom - 1);
                C->MoveTo(X, R.Bottom);
                C->LineTo(X + W, R.Bottom);
                if (Percent >= 1) {
                    // Half a turn covers the whole range, from the left over the top to the right.
                    // At 50 percent in 100 x 100 the tip is (50, 0); at 25 percent it is (15, 29).
                    const double A = Percent / 100.0 * Pi;
                    const Integer M = Width() / 2;
                    const Integer NX = static_cast<Integer>(std::lround(M * (1 - std::cos(A))));
                    const Integer NY = static_cast<Integer>(std::lround((R.Bottom - 1) * (1 - std::sin(A))));
                    C->MoveTo(M, R.Bottom - 1);
                    C->LineTo(NX, NY);
                }
            }
            break;
        }
    }
}

void TnpqGauge::PaintPercentText(TBitmap& Image, const TRect& R, Integer Percent) const {
    // Unsmoothed, so that the exclusive-or shows the text in exactly the inverted colours.
    QFont Font = this->Font()->ToQFont();
    Font.setStyleStrategy(QFont::StyleStrategy(Font.styleStrategy() | QFont::NoAntialias));
    const QString S = QStringLiteral("%1%").arg(Percent);
    const QFontMetrics Metrics(Font);
    // Centred with halves rounded up: a text 30 wide in 98 gives (98 - 30 + 1) / 2 = 34. A text
    // too wide gets a negative start and is cut by the clip below.
    const int X = (R.Width() - Metrics.horizontalAdvance(S) + 1) / 2;
    const int Y = (R.Height() - Metrics.height() + 1) / 2;
    QImage Text(Image.Width(), Image.Height(), QImage::Format_RGB32);
    // Black leaves the picture alone under exclusive-or and white inverts it: with the default
    // colours the text is white over the black bar and black over the white rest.
    Text.fill(Qt::black);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // image is drawn.
        QPainter P(&Text);
        P.setClipRect(R.ToQRect());
        P.setFont(Font);
        P.setPen(Qt::white);
        // drawText takes the baseline, so the ascent is added to the top of the line.
        P.drawText(QPoint(X, Y + Metrics.ascent()), S);
    }
    TCanvas* C = Image.Canvas();
    C->SetCopyMode(cmSrcInvert);
    C->DrawImage(TRect(0, 0, Image.Width(), Image.Height()), Text, Text.rect());
}
