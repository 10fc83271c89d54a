/*
 * Draws three simple graphic controls and runs a group of radio buttons. The drawn ones keep their
 * look in fields; a setter that changes one only calls Invalidate, and the drawing waits for
 * Paint. The radio group derives its buttons from its string list: a list change runs
 * ItemsChanged, which matches buttons to lines and then lays them out. Checks return through
 * ButtonClick, whether the user or SetItemIndex made them, and FUpdating mutes those the group
 * makes while rebuilding or unchecking.
 */
#include "platform/widgets/ExtCtrls.h"

#include <QFontMetrics>
#include <algorithm>
#include <utility>

#include "platform/classes/StringList.h"

TARNEX_IMPLEMENT_CLASS(TShape) {
    P.Object("Brush", &TShape::Brush);
    P.Object("Pen", &TShape::Pen);
    P.Enum("Shape", &TShape::Shape, &TShape::SetShape).Default(stRectangle);
}

TShape::TShape(TComponent* AOwner)
    : TGraphicControl(AOwner), FBrush(std::make_unique<TBrush>()), FPen(std::make_unique<TPen>()) {
    SetBounds(0, 0, 65, 65);
    // Both objects report to one handler, so a change made directly through Brush() or Pen()
    // repaints without passing through a setter of the shape.
    FBrush->OnChange = MakeEvent(this, &TShape::StyleChanged);
    FPen->OnChange = MakeEvent(this, &TShape::StyleChanged);
}

void TShape::SetShape(TShapeType Value) {
    if (Value == FShape)
        return;
    FShape = Value;
    Invalidate();
}

void TShape::StyleChanged(TObject*) {
    Invalidate();
}

void TShape::Paint() {
    TCanvas* C = Canvas();
    // The canvas draws with its own pen and brush, so the shape's are copied into them at each
    // paint.
    C->Pen()->Assign(FPen.get());
    C->Brush()->Assign(FBrush.get());
    // The outline is centred on the box's edge, so the box is inset by half the pen.
    const Integer PenWidth = FPen->Width();
    // With a width of 65, a pen of 1 gives X = 0 and W = 65; a pen of 4 gives X = 2 and W = 62.
    Integer X = PenWidth / 2;
    Integer Y = X;
    Integer W = Width() - PenWidth + 1;
    Integer H = Height() - PenWidth + 1;
    // A zero-width pen would leave W one larger than the control (65 - 0 + 1 = 66); taking one off
    // gives the same box as a pen of 1.
    if (PenWidth == 0) {
        --W;
        --H;
    }
    // Taken before the squaring below because the corner size of both rounded kinds needs it too.
    const Integer Side = std::min(W, H);
    const bool Squared = FShape == stSquare || FShape == stRoundSquare || FShape == stCircle;
    if (Squared) {
        // Half of the spare length goes before the figure: a 100 x 60 box has Side 60, so X moves
        // by 20 and Y stays.
        X += (W - Side) / 2;
        Y += (H - Side) / 2;
        W = Side;
        H = Side;
    }
    switch (FShape) {
        case stRectangle:
        case stSquare:
            C->Rectangle(X, Y, X + W, Y + H);
            break;
        case stRoundRect:
        case stRoundSquare:
            C->RoundRect(X, Y, X + W, Y + H, Side / 4, Side / 4);
            break;
        case stEllipse:
        case stCircle:
            C->Ellipse(X, Y, X + W, Y + H);
            break;
    }
}

// --- TBevel -------------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TBevel) {
    P.Enum("Shape", &TBevel::Shape, &TBevel::SetShape).Default(bsBox);
    P.Enum("Style", &TBevel::Style, &TBevel::SetStyle).Default(bsLowered);
}

TBevel::TBevel(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetBounds(0, 0, 50, 50);
}

void TBevel::SetShape(TBevelShape Value) {
    if (Value == FShape)
        return;
    FShape = Value;
    Invalidate();
}

void TBevel::SetStyle(TBevelStyle Value) {
    if (Value == FStyle)
        return;
    FStyle = Value;
    Invalidate();
}

void TBevel::Paint() {
    TCanvas* C = Canvas();
    C->Pen()->SetStyle(psSolid);
    C->Pen()->SetWidth(1);
    TColor Dark = clBtnShadow;
    TColor Light = clBtnHighlight;
    // Raised differs from lowered only by this swap; the shapes below just use Dark and Light.
    if (FStyle == bsRaised) {
        std::swap(Dark, Light);
    }
    const Integer W = Width();
    const Integer H = Height();
    // The top and left sides in the first colour, the right and bottom ones in the second.
    const auto Box = [C](const TRect& R, TColor TopLeft, TColor BottomRight) {
        C->Pen()->SetColor(TopLeft);
        C->Polyline({TPoint(R.Left, R.Bottom), TPoint(R.Left, R.Top), TPoint(R.Right, R.Top)});
        C->Pen()->SetColor(BottomRight);
        C->Polyline({TPoint(R.Right, R.Top), TPoint(R.Right, R.Bottom), TPoint(R.Left, R.Bottom)});
    };
    const auto Line = [C](TColor Color, Integer X1, Integer Y1, Integer X2, Integer Y2) {
        C->Pen()->SetColor(Color);
        C->MoveTo(X1, Y1);
        C->LineTo(X2, Y2);
    };
    switch (FShape) {
        case bsBox:
            Box(TRect(0, 0, W - 1, H - 1), Dark, Light);
            break;
        case bsFrame:
            // In a 50 x 50 control the light box spans 1 to 49 and the dark one 0 to 48. They
            // cross at (48, 1) and (1, 48), where the dark one wins because it is drawn last.
            Box(TRect(1, 1, W - 1, H - 1), Light, Light);
            Box(TRect(0, 0, W - 2, H - 2), Dark, Dark);
            break;
        case bsTopLine:
            Line(Dark, 0, 0, W, 0);
            Line(Light, 0, 1, W, 1);
            break;
        case bsBottomLine:
            Line(Dark, 0, H - 2, W, H - 2);
            Line(Light, 0, H - 1, W, H - 1);
            break;
        case bsLeftLine:
            Line(Dark, 0, 0, 0, H);
            Line(Light, 1, 0, 1, H);
            break;
        case bsRightLine:
            Line(Dark, W - 2, 0, W - 2, H);
            Line(Light, W - 1, 0, W - 1, H);
            break;
        case bsSpacer:
            break;
    }
}

// --- TPaintBox ----------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TPaintBox) {
    P.Event("OnPaint", &TPaintBox::OnPaint);
}

TPaintBox::TPaintBox(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetBounds(0, 0, 105, 105);
}

void TPaintBox::Paint() {
    // Drawn before the handler runs, so whatever OnPaint draws lies over the outline.
    if (ComponentState().Contains(csDesigning)) {
        Canvas()->Pen()->SetStyle(psDash);
        Canvas()->Brush()->SetStyle(bsClear);
        Canvas()->Rectangle(0, 0, Width(), Height());
    }
    FPainting = true;
    OnPaint(this);
    FPainting = false;
}

// --- TRadioGroup ---------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TRadioGroup) {
    P.Integer("Columns", &TRadioGroup::Columns, &TRadioGroup::SetColumns).Default(1);
    P.Integer("ItemIndex", &TRadioGroup::ItemIndex, &TRadioGroup::SetItemIndex).Default(-1);
    P.Strings("Items", &TRadioGroup::Items);
}

TRadioGroup::TRadioGroup(TComponent* AOwner) : TGroupBox(AOwner), FItems(std::make_unique<TStringList>()) {
    FItems->SetOnChange(MakeEvent(this, &TRadioGroup::ItemsChanged));
}

TRadioGroup::~TRadioGroup() {
    // Nothing here deletes the buttons, so the events bound to this group are detached first; a
    // late list change or click then cannot call into a group that is being destroyed.
    FItems->SetOnChange(TNotifyEvent());
    for (TRadioButton* Button : FButtons) {
        Button->OnClick.Clear();
    }
}

TStrings* TRadioGroup::Items() const {
    return FItems.get();
}

void TRadioGroup::SetItems(TStrings* Value) {
    // Copies into the group's own list, so a pointer from Items() stays valid. Value is
    // dereferenced and must not be null.
    FItems->Assign(*Value);
}

void TRadioGroup::SetColumns(Integer Value) {
    // Not clamped to the nearest bound: 20 becomes 1, not 16. ArrangeButtons divides by FColumns,
    // so it must never be 0.
    Value = Value >= 1 && Value <= 16 ? Value : 1;
    if (Value != FColumns) {
        FColumns = Value;
        ArrangeButtons();
    }
}

TRadioButton* TRadioGroup::Buttons(Integer Index) const {
    if (Index < 0 || Index >= ButtonCount()) {
        throw EListError(QStringLiteral("Índice da lista fora dos limites (%1)").arg(Index));
    }
    return FButtons[static_cast<std::size_t>(Index)];
}

void TRadioGroup::SetItemIndex(Integer Value) {
    // With three buttons, 5 becomes -1, which clears the choice instead of failing.
    if (Value < -1 || Value >= ButtonCount()) {
        Value = -1;
    }
    if (Value == FItemIndex) {
        return;
    }
    if (FItemIndex >= 0) {
        // The old button is unchecked under FUpdating, so one change of index is not reported
        // twice, and going to -1 does not reach Click through ButtonClick.
        FUpdating = true;
        FButtons[static_cast<std::size_t>(FItemIndex)]->SetChecked(false);
        FUpdating = false;
    }
    // Stored before the new button is checked, so an OnClick handler run by that check already
    // reads the new index.
    FItemIndex = Value;
    if (Value >= 0) {
        // Its click is the group's OnClick.
        FButtons[static_cast<std::size_t>(Value)]->SetChecked(true);
    }
}

void TRadioGroup::SetEnabled(bool Value) {
    inherited::SetEnabled(Value);
    for (TRadioButton* Button : FButtons) {
        // Buttons created later take the group's state in ItemsChanged.
        Button->SetEnabled(Value);
    }
}

// Adds or removes buttons at the end only and reuses the rest: going from 3 lines to 5 creates two
// buttons, then every caption is set again.
void TRadioGroup::ItemsChanged(TObject*) {
    FUpdating = true;
    while (ButtonCount() > FItems->Count()) {
        TRadioButton* Last = FButtons.back();
        // Leaves the vector before it is deleted, so FButtons holds no dangling pointer meanwhile.
        FButtons.pop_back();
        Last->OnClick.Clear();
        delete Last;
    }
    while (ButtonCount() < FItems->Count()) {
        auto* Button = new TRadioButton(nullptr);
        Button->SetParent(this);
        Button->SetEnabled(Enabled());
        Button->OnClick = MakeEvent(this, &TRadioGroup::ButtonClick);
        FButtons.push_back(Button);
    }
    for (Integer I = 0; I < ButtonCount(); ++I) {
        FButtons[static_cast<std::size_t>(I)]->SetCaption(FItems->Strings(I));
        // The check follows the index, not the text: with A, B and B checked, inserting X in front
        // gives X, A, B with A checked.
        FButtons[static_cast<std::size_t>(I)]->SetChecked(I == FItemIndex);
    }
    FUpdating = false;
    // Cutting 5 lines to 3 with index 4 leaves no button checked above, so the index follows to
    // -1, without a click.
    if (FItemIndex >= ButtonCount()) {
        FItemIndex = -1;
    }
    ArrangeButtons();
}

void TRadioGroup::ButtonClick(TObject* Sender) {
    if (FUpdating) {
        return;
    }
    // A button's position in FButtons is its item index.
    const auto At = std::find(FButtons.begin(), FButtons.end(), Sender);
    if (At == FButtons.end()) {
        return;
    }
    FItemIndex = static_cast<Integer>(At - FButtons.begin());
    Click();
}

void TRadioGroup::Resize() {
    inherited::Resize();
    ArrangeButtons();
}

void TRadioGroup::FontChanged() {
    inherited::FontChanged();
    ArrangeButtons();
}

void TRadioGroup::ArrangeButtons() {
    // Also keeps PerColumn at 1 or more for the divisions below.
    if (FButtons.empty()) {
        return;
    }
    const Integer Count = ButtonCount();
    const Integer FontHeight = QFontMetrics(Font()->ToQFont()).height();
    // Rounds up: 5 buttons in 2 columns make 3 rows, so the second column holds only 2.
    const Integer PerColumn = (Count + FColumns - 1) / FColumns;
    const Integer ButtonWidth = (Width() - 10) / FColumns;
    const Integer Below = Height() - FontHeight - 5;
    const Integer ButtonHeight = Below / PerColumn;
    // Pixels that do not divide evenly are split above and below. Height 107, font height 13 and 3
    // rows give Below 89, buttons 29 high, 2 left over and a top margin of 15.
    const Integer TopMargin = FontHeight + 1 + (Below % PerColumn) / 2;
    for (Integer I = 0; I < Count; ++I) {
        // Five buttons in two columns put index 4 at column 1, row 1.
        FButtons[static_cast<std::size_t>(I)]->SetBounds((I / PerColumn) * ButtonWidth + 8,
                                                         (I % PerColumn) * ButtonHeight + TopMargin,
                                                         ButtonWidth, ButtonHeight);
    }
}

namespace {
// The classes of this unit that component streams may name.
[[maybe_unused]] const bool ExtCtrlsClassesRegistered =
    (rtl::RegisterClasses({TShape::StaticClass(), TBevel::StaticClass(), TPaintBox::StaticClass(),
                           TRadioGroup::StaticClass()}),
     true);
}  // namespace
