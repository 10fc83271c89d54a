#include "platform/widgets/ExtCtrls.h"

#include <algorithm>

TARNEX_IMPLEMENT_CLASS(TShape) {
    P.Object("Brush", &TShape::Brush);
    P.Object("Pen", &TShape::Pen);
    P.Enum("Shape", &TShape::Shape, &TShape::SetShape).Default(stRectangle);
}

TShape::TShape(TComponent* AOwner)
    : TGraphicControl(AOwner), FBrush(std::make_unique<TBrush>()), FPen(std::make_unique<TPen>()) {
    SetBounds(0, 0, 65, 65);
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
    C->Pen()->Assign(FPen.get());
    C->Brush()->Assign(FBrush.get());
    // The outline is centred on the box's edge, so the box is inset by half the pen.
    const Integer PenWidth = FPen->Width();
    Integer X = PenWidth / 2;
    Integer Y = X;
    Integer W = Width() - PenWidth + 1;
    Integer H = Height() - PenWidth + 1;
    if (PenWidth == 0) {
        --W;
        --H;
    }
    const Integer Side = std::min(W, H);
    const bool Squared = FShape == stSquare || FShape == stRoundSquare || FShape == stCircle;
    if (Squared) {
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
