#pragma once
// TShape, TBevel and TPaintBox: graphic controls that draw a figure, a bevel or what their
// OnPaint draws; TRadioGroup, a group box of radio buttons.
//
// TShape: a rectangle, square, rounded rectangle or square, ellipse or circle filled with Brush
// and outlined with Pen.
//
//   auto* Ponto = new TShape(Form);
//   Ponto->SetParent(Form);
//   Ponto->SetShape(stCircle);
//   Ponto->SetBounds(10, 10, 5, 5);
//   Ponto->Brush()->SetColor(clGray);   // repaints
//
// The figure's box is the control inset by half the pen width; the square kinds take the
// shorter side and are centred; rounded corners are a quarter of the shorter side wide. Outside
// the figure the parent shows through.
#include <memory>

#include <vector>

#include "platform/classes/TypeInfo.h"
#include "platform/widgets/GraphicControl.h"
#include "platform/widgets/Graphics.h"
#include "platform/widgets/StdCtrls.h"

class TStringList;
class TStrings;

TARNEX_ENUM(TShapeType, stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle)

class TShape : public TGraphicControl {
    TARNEX_CLASS(TShape, TGraphicControl)
public:
    // 65 x 65, a rectangle with a white solid brush and a black one-pixel pen.
    explicit TShape(TComponent* AOwner = nullptr);

    // Changes to the brush and the pen repaint the shape.
    TBrush* Brush() const { return FBrush.get(); }
    void SetBrush(TBrush* Value) { FBrush->Assign(Value); }
    TPen* Pen() const { return FPen.get(); }
    void SetPen(TPen* Value) { FPen->Assign(Value); }
    TShapeType Shape() const { return FShape; }
    void SetShape(TShapeType Value);

protected:
    void Paint() override;

private:
    void StyleChanged(TObject* Sender);

    std::unique_ptr<TBrush> FBrush;
    std::unique_ptr<TPen> FPen;
    TShapeType FShape = stRectangle;
};

TARNEX_ENUM(TBevelShape, bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer)
TARNEX_ENUM(TBevelStyle, bsLowered, bsRaised)

// Lines in the button shadow and highlight colours: a box, a double frame or one line along an
// edge (two pixels wide), lowered or raised; a spacer draws nothing. 50 x 50, a lowered box.
class TBevel : public TGraphicControl {
    TARNEX_CLASS(TBevel, TGraphicControl)
public:
    explicit TBevel(TComponent* AOwner = nullptr);
    TBevelShape Shape() const { return FShape; }
    void SetShape(TBevelShape Value);
    TBevelStyle Style() const { return FStyle; }
    void SetStyle(TBevelStyle Value);

protected:
    void Paint() override;

private:
    TBevelShape FShape = bsBox;
    TBevelStyle FStyle = bsLowered;
};

// A surface that OnPaint draws on Canvas() (only while Painting()); in design state a dashed
// outline shows where it is. 105 x 105.
class TPaintBox : public TGraphicControl {
    TARNEX_CLASS(TPaintBox, TGraphicControl)
public:
    explicit TPaintBox(TComponent* AOwner = nullptr);
    bool Painting() const { return FPainting; }
    TNotifyEvent OnPaint;

protected:
    void Paint() override;

private:
    bool FPainting = false;
};

// A group box with one radio button per line of Items, laid out as on the platform: Columns
// columns of (Width - 10) / Columns, filled top to bottom, the rows sharing the height below the
// caption. ItemIndex is the checked button (-1: none). OnClick fires when the checked button
// changes, by the user's click or by code setting ItemIndex, as on the platform. Enabled reaches
// every button. The buttons are the group's own (no owner, not streamed).
//
//   auto* Tipo = new TRadioGroup(Form);
//   Tipo->SetParent(Form);
//   Tipo->SetColumns(2);
//   Tipo->Items()->Add("Texto");
//   Tipo->Items()->Add("Gráfico");
//   Tipo->SetItemIndex(0);
class TRadioGroup : public TGroupBox {
    TARNEX_CLASS(TRadioGroup, TGroupBox)
public:
    explicit TRadioGroup(TComponent* AOwner = nullptr);
    ~TRadioGroup() override;

    // Changing the items rebuilds the buttons; the checked one stays when its index still exists.
    TStrings* Items() const;
    void SetItems(TStrings* Value);
    // 1 to 16; other values count as 1.
    Integer Columns() const { return FColumns; }
    void SetColumns(Integer Value);
    // Out of range (below -1 or past the last item): -1.
    Integer ItemIndex() const { return FItemIndex; }
    void SetItemIndex(Integer Value);
    Integer ButtonCount() const { return static_cast<Integer>(FButtons.size()); }
    // EListError out of range.
    TRadioButton* Buttons(Integer Index) const;
    void SetEnabled(bool Value) override;

protected:
    void Resize() override;
    void FontChanged() override;

private:
    void ItemsChanged(TObject* Sender);
    void ButtonClick(TObject* Sender);
    void ArrangeButtons();

    std::unique_ptr<TStringList> FItems;
    std::vector<TRadioButton*> FButtons;
    Integer FColumns = 1;
    Integer FItemIndex = -1;
    // Buttons being built or checked by the group: their clicks are not the user's.
    bool FUpdating = false;
};
