#include "platform/widgets/GraphicControl.h"

#include <QPainter>
#include <QWidget>
#include <algorithm>

#include "platform/widgets/Application.h"

// The widget a graphic control paints on.
class TGraphicControlWidget : public QWidget {
public:
    explicit TGraphicControlWidget(TGraphicControl* Control) : FControl(Control) {
        setFocusPolicy(Qt::NoFocus);
    }
    void Detach() { FControl = nullptr; }

protected:
    void paintEvent(QPaintEvent*) override {
        if (FControl != nullptr) {
            rtl::GuardPaint(FControl, this, [this] {
                QPainter Painter(this);
                FControl->PaintOn(Painter);
            });
        }
    }

private:
    TGraphicControl* FControl;
};

TARNEX_IMPLEMENT_CLASS(TGraphicControl) {}

TGraphicControl::TGraphicControl(TComponent* AOwner)
    : TControl(AOwner), FCanvas(std::make_unique<TCanvas>()) {
    SetWidget(new TGraphicControlWidget(this));
}

TGraphicControl::~TGraphicControl() {
    DetachWidget();
    if (auto* W = dynamic_cast<TGraphicControlWidget*>(Widget())) {
        W->Detach();
    }
}

void TGraphicControl::Invalidate() {
    if (QWidget* W = Widget()) {
        W->update();
    }
}

void TGraphicControl::Repaint() {
    if (QWidget* W = Widget(); W != nullptr && W->isVisible()) {
        W->repaint();
    }
}

void TGraphicControl::SetOpaque(bool Value) {
    FOpaque = Value;
    if (QWidget* W = Widget()) {
        W->setAttribute(Qt::WA_OpaquePaintEvent, Value);
    }
}

void TGraphicControl::PaintOn(QPainter& Painter) {
    FCanvas->SetPainter(&Painter);
    FCanvas->Font()->Assign(Font());
    FCanvas->Brush()->SetColor(Color());
    FCanvas->Brush()->SetStyle(bsSolid);
    struct TRelease {
        TCanvas* Canvas;
        ~TRelease() { Canvas->SetPainter(nullptr); }
    } Release{FCanvas.get()};
    Paint();
}

QImage TGraphicControl::PaintImage() {
    QImage Image(std::max(0, Width()), std::max(0, Height()), QImage::Format_RGB32);
    if (Image.isNull()) {
        return Image;
    }
    Image.fill(rtl::ColorToQColor(Color(), clBtnFace));
    QPainter Painter(&Image);
    PaintOn(Painter);
    return Image;
}

void TGraphicControl::Paint() {}
