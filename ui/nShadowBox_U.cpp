/*
 * Draws a blurred shape on a widget of its own and keeps that widget placed behind another
 * control. SetControl installs an event filter on the control's widget, and the filter turns its
 * moves, parent changes and visibility changes into updates of the box. Painting is separate: the
 * widget asks ShadowImage for a picture, which is rebuilt only when size, type or weight differ
 * from the cached one. StopFollowing undoes what SetControl registered and has to run while both
 * pointers are still set.
 */
#include "ui/nShadowBox_U.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>

#include "platform/widgets/Canvas.h"
#include "ui/nGBlur2_U.h"

namespace {

// Paints the box's picture; the mouse goes through to what lies below.
class TShadowWidget : public QWidget {
public:
    explicit TShadowWidget(const TnShadowBox* Box) : FBox(Box) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const QImage Image = FBox->ShadowImage();
        if (!Image.isNull()) {
            QPainter P(this);
            P.drawImage(0, 0, Image);
        }
    }

private:
    const TnShadowBox* FBox;
};

constexpr int ShapeMargin = 5;
constexpr int ShapeCorner = 10;
constexpr double ShadowBlurRadius = 3.0;

}  // namespace

// Watches the followed control's widget.
class TnShadowBox::TFollower : public QObject {
public:
    explicit TFollower(TnShadowBox* Box) : FBox(Box) {}

protected:
    // Returns false on every path, so the followed widget still gets its events.
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Watched != FBox->FWatched || FBox->FControl == nullptr) {
            return false;
        }
        switch (Event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
                FBox->ControlMoved();
                break;
            case QEvent::ParentChange:
                FBox->ControlReparented();
                break;
            // These two report the widget's own visibility towards its parent; hiding an ancestor
            // does not send them, and the box, being a sibling, disappears with that ancestor
            // anyway.
            case QEvent::ShowToParent:
            case QEvent::HideToParent:
                FBox->ControlShownOrHidden();
                break;
            default:
                break;
        }
        return false;
    }

private:
    TnShadowBox* FBox;
};

TARNEX_IMPLEMENT_CLASS(TnShadowBox) {}

TnShadowBox::TnShadowBox(TComponent* AOwner)
    : TControl(AOwner), FFollower(std::make_unique<TFollower>(this)) {
    SetWidget(new TShadowWidget(this));
}

TnShadowBox::~TnShadowBox() {
    // Both registrations must be withdrawn while the box is whole, or the control would later
    // notify a freed object.
    StopFollowing();
    FControl = nullptr;
}

IShadowBox* TnShadowBox::New(TComponent* AOwner) {
    return new TnShadowBox(AOwner);
}

IShadowBox* TnShadowBox::SetBorderHeight(const TnBorderHeight& Value) {
    FBorderHeight = Value;
    return this;
}

IShadowBox* TnShadowBox::SetBorderType(TBorderTypeSB Value) {
    if (Value == btDegrade || Value == btSolida) {
        FBorderType = Value;
    }
    return this;
}

IShadowBox* TnShadowBox::SetBorderWeight(Integer Value) {
    FBorderWeight = Value;
    return this;
}

// Setting the same control again does nothing, so it does not apply new borders; those set after
// this call wait for the next move, resize or parent change.
void TnShadowBox::SetControl(TControl* Value) {
    if (Value == this || Value == FControl) {
        return;
    }
    StopFollowing();
    FControl = Value;
    if (FControl == nullptr) {
        return;
    }
    FControl->FreeNotification(this);
    FWatched = FControl->Widget();
    if (QWidget* W = FWatched) {
        W->installEventFilter(FFollower.get());
    }
    // The parent comes before the bounds, because UpdateBounds can stack the box under the control
    // only once their widgets are siblings.
    SetParent(FControl->Parent());
    UpdateBounds();
    SetVisible(FControl->Visible());
}

void TnShadowBox::StopFollowing() {
    if (FControl == nullptr) {
        return;
    }
    // FWatched is a QPointer and turns null when the widget is deleted, so a dead widget is
    // skipped.
    if (QWidget* W = FWatched) {
        W->removeEventFilter(FFollower.get());
    }
    FWatched = nullptr;
    FControl->RemoveFreeNotification(this);
    FControl = nullptr;
}

void TnShadowBox::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent != nullptr && AComponent == FControl) {
        // Going: its widget is gone or about to go, so it is left alone.
        FControl = nullptr;
        FWatched = nullptr;
    }
}

void TnShadowBox::ControlMoved() {
    UpdateBounds();
}

void TnShadowBox::ControlReparented() {
    if (FControl->Parent() != Parent()) {
        SetParent(FControl->Parent());
    }
    UpdateBounds();
}

void TnShadowBox::ControlShownOrHidden() {
    SetVisible(FControl->Visible());
}

void TnShadowBox::UpdateBounds() {
    if (FControl == nullptr) {
        return;
    }
    const TnBorderHeight& B = FBorderHeight;
    // The far side is widened twice when the near side has a border, once to make up for the shift
    // and once to reach beyond the control. With borders of 8, a 100 x 30 control at 50, 40 gets a
    // 116 x 46 box at 42, 32; with Left = 0 the width is 108.
    SetBounds(FControl->Left() - B.Left, FControl->Top() - B.Top,
              FControl->Width() + B.Right * (B.Left > 0 ? 2 : 1),
              FControl->Height() + B.Bottom * (B.Top > 0 ? 2 : 1));
    QWidget* Self = Widget();
    QWidget* Followed = FWatched;
    if (Self != nullptr && Followed != nullptr && Self->parentWidget() != nullptr &&
        Self->parentWidget() == Followed->parentWidget()) {
        Self->stackUnder(Followed);
    }
}

QImage TnShadowBox::ShadowImage() const {
    const int W = Width();
    const int H = Height();
    if (W <= 0 || H <= 0) {
        return QImage();
    }
    // The blur radius and margins are constants, so size, type and weight are the whole key.
    // Anything new that affects the picture must be added here and stored below.
    if (!FCache.isNull() && FCache.width() == W && FCache.height() == H && FCacheType == FBorderType &&
        FCacheWeight == FBorderWeight) {
        return FCache;
    }
    QImage Shape(W, H, QImage::Format_RGB888);
    Shape.fill(Qt::white);
    {
        TCanvas Canvas(&Shape);
        Canvas.Pen()->SetColor(clBlack);
        Canvas.Brush()->SetColor(clBlack);
        if (FBorderType == btSolida) {
            Canvas.FillRect(TRect(0, 0, W, H));
        } else {
            // The margin leaves the blur room to fade out. With borders of 8 the shape itself
            // starts 3 pixels outside the control.
            Canvas.RoundRect(ShapeMargin, ShapeMargin, W - ShapeMargin, H - ShapeMargin, ShapeCorner,
                             ShapeCorner);
        }
        // Drawing has to be finished before the blur works on the same pixels.
        Canvas.ReleaseHandle();
    }
    nGBlur2_U::GBlur(Shape, ShadowBlurRadius);
    QImage Result(W, H, QImage::Format_ARGB32_Premultiplied);
    // Keeps the weight within 0..255, so Grey cannot exceed Alpha, as the premultiplied format
    // requires.
    const int Weight = FBorderWeight & 0xFF;
    for (int Y = 0; Y < H; ++Y) {
        const uchar* Src = Shape.constScanLine(Y);
        auto* Dst = reinterpret_cast<QRgb*>(Result.scanLine(Y));
        for (int X = 0; X < W; ++X) {
            const int R = Src[3 * X];
            const int G = Src[3 * X + 1];
            const int Bl = Src[3 * X + 2];
            // Darkness becomes opacity: white gives 0 and black 255. A blurred value of 127 gives
            // alpha 128, and with weight 150 a grey of 150 * 128 / 255 = 75.
            const int Alpha = 255 - (R + G + Bl) / 3;
            const int Grey = Weight * Alpha / 255;
            Dst[X] = qRgba(Grey, Grey, Grey, Alpha);
        }
    }
    FCache = Result;
    FCacheType = FBorderType;
    FCacheWeight = FBorderWeight;
    return Result;
}
