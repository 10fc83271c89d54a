#pragma once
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

#include "platform/classes/TypeInfo.h"
#include "platform/widgets/GraphicControl.h"
#include "platform/widgets/Graphics.h"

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
