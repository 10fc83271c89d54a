#pragma once
// TGraphicControl: a control without a window of its own on the platform, that paints itself
// on a canvas and never takes the focus. Descendants override Paint and draw on Canvas():
//
//   class TMarca : public TGraphicControl {
//   protected:
//       void Paint() override {
//           Canvas()->Brush()->SetColor(clRed);
//           Canvas()->FillRect(ClientRect());
//       }
//   };
//
// Canvas() draws only while Paint runs (on the widget being painted, or on the image of
// PaintImage); its font is the control's and its brush the control's Color when Paint starts.
#include <QImage>
#include <memory>

#include "platform/widgets/Canvas.h"
#include "platform/widgets/Controls.h"

class TGraphicControl : public TControl {
    TARNEX_CLASS(TGraphicControl, TControl)
public:
    explicit TGraphicControl(TComponent* AOwner = nullptr);
    ~TGraphicControl() override;

    TCanvas* Canvas() const { return FCanvas.get(); }
    // Asks for a repaint.
    void Invalidate();
    // Paints now when the control is showing on screen.
    void Repaint();
    // What Paint draws, on an image of the control's size (RGB32; a control that is not opaque
    // starts from its Color).
    QImage PaintImage();

protected:
    // Draws the control on Canvas(). The base draws nothing.
    virtual void Paint();
    // An opaque control paints every pixel itself: Qt does not fill the background first.
    void SetOpaque(bool Value);
    bool Opaque() const { return FOpaque; }

private:
    friend class TGraphicControlWidget;
    void PaintOn(QPainter& Painter);
    std::unique_ptr<TCanvas> FCanvas;
    bool FOpaque = false;
};
