// TGraphicControl: Paint draws on the canvas of the widget being painted or of PaintImage, with
// the control's font and colour; outside Paint the canvas draws nothing.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include "platform/widgets/Forms.h"
#include "platform/widgets/GraphicControl.h"

namespace {

// A red square in the middle of the control's colour; remembers the canvas font it got.
class TQuadrado : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    int Paints = 0;
    QString FontName;

protected:
    void Paint() override {
        ++Paints;
        FontName = Canvas()->Font()->Name();
        Canvas()->FillRect(ClientRect());
        Canvas()->Brush()->SetColor(clRed);
        Canvas()->FillRect(TRect(Width() / 4, Height() / 4, Width() * 3 / 4, Height() * 3 / 4));
    }
};

}  // namespace

TEST(GraphicControl, PaintDrawsOnTheImageAndOnTheWidget) {
    TForm Form;
    auto* Quadrado = new TQuadrado(&Form);
    Quadrado->SetParent(&Form);
    Quadrado->SetBounds(10, 10, 40, 20);
    Quadrado->SetColor(clBlue);
    Quadrado->Font()->SetName("Arial");

    const QImage Image = Quadrado->PaintImage();
    ASSERT_EQ(Image.size(), QSize(40, 20));
    EXPECT_EQ(Image.pixelColor(20, 10), QColor(255, 0, 0));
    EXPECT_EQ(Image.pixelColor(2, 2), QColor(0, 0, 255));
    EXPECT_EQ(Quadrado->FontName.toStdString(), "Arial");

    const QImage Shown = Quadrado->Widget()->grab().toImage();
    EXPECT_EQ(Shown.pixelColor(20, 10), QColor(255, 0, 0));
    EXPECT_EQ(Shown.pixelColor(38, 18), QColor(0, 0, 255));
    EXPECT_EQ(Quadrado->Paints, 2);
}

TEST(GraphicControl, CanvasDrawsOnlyWhilePainting) {
    TQuadrado Quadrado;
    Quadrado.SetBounds(0, 0, 8, 8);
    Quadrado.PaintImage();
    EXPECT_THROW(Quadrado.Canvas()->FillRect(TRect(0, 0, 2, 2)), EInvalidOperation);
    EXPECT_EQ(Quadrado.Widget()->focusPolicy(), Qt::NoFocus);
    Quadrado.SetBounds(0, 0, 0, 0);
    EXPECT_TRUE(Quadrado.PaintImage().isNull());
}
