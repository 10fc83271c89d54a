/*
 * Implements a scroll box that holds its own scroll ranges and positions and uses two Qt scroll
 * bars to show them. A new position is clamped in SetPosition, PositionChanged then shifts the
 * children by the difference, and UpdateBars copies the result to the Qt bars. A bar moved by the
 * user comes back into SetPosition through valueChanged, and FUpdatingBars keeps the copying from
 * doing the same. Painting goes through PaintOn to PaintWindow, both for the screen and for
 * PaintImage. The control canvas at the end switches between a lent painter and the device it had
 * before.
 */
#include "platform/widgets/CanvasBox.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QWidget>
#include <algorithm>

#include "platform/widgets/Application.h"

namespace {
constexpr Integer BarSize = 16;
}  // namespace

// The widget of a TCanvasScrollBox: it paints through the box.
class TCanvasBoxWidget : public QWidget {
public:
    explicit TCanvasBoxWidget(TCanvasScrollBox* Box) : FBox(Box) {}
    // Called by the box's destructor; a paint event that comes later finds a null box and draws
    // nothing.
    void Detach() { FBox = nullptr; }

protected:
    void paintEvent(QPaintEvent*) override {
        if (FBox != nullptr) {
            rtl::GuardPaint(FBox, this, [this] {
                QPainter Painter(this);
                FBox->PaintOn(Painter);
            });
        }
    }

private:
    TCanvasScrollBox* FBox;
};

// --- TControlScrollBar --------------------------------------------------------------------------

void TControlScrollBar::SetRange(Integer Value) {
    FRange = std::max<Integer>(0, Value);
    FBox->UpdateBars();
    // Setting the position to itself clamps it to the new range. With a client size of 200 and
    // position 250, lowering the range to 300 gives position 100 and moves the children by 150.
    SetPosition(FPosition);
}

void TControlScrollBar::SetPosition(Integer Value) {
    const TRect Client = FBox->ClientRect();
    const Integer Size = FHorizontal ? Client.Width() : Client.Height();
    // The inner max keeps the upper bound from going below 0, since std::clamp is undefined when
    // its bounds are reversed.
    const Integer Clamped = std::clamp<Integer>(Value, 0, std::max<Integer>(0, FRange - Size));
    if (Clamped == FPosition) {
        return;
    }
    const Integer Delta = Clamped - FPosition;
    // Stored before the call because PositionChanged runs UpdateBars, which reads FPosition.
    FPosition = Clamped;
    FBox->PositionChanged(FHorizontal, Delta);
}

// Measures with Width and Height, not ClientRect: ClientRect calls this method, so the two would
// recurse without end.
bool TControlScrollBar::IsScrollBarVisible() const {
    // The other bar's room counts only when that one shows: decided as the platform does, on the
    // whole control first.
    const Integer Whole = FHorizontal ? FBox->Width() : FBox->Height();
    const Integer Other = FHorizontal ? FBox->FVert.FRange : FBox->FHorz.FRange;
    const Integer OtherWhole = FHorizontal ? FBox->Height() : FBox->Width();
    if (FRange > Whole) {
        return true;
    }
    // In a 100 by 100 box, a vertical range of 120 shows its bar and leaves 84 pixels across, so a
    // horizontal range of 90 shows its bar too. With a vertical range of 95 neither shows.
    return Other > OtherWhole && FRange > Whole - BarSize;
}

// --- TCanvasScrollBox ---------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TCanvasScrollBox) {}

TCanvasScrollBox::TCanvasScrollBox(TComponent* AOwner)
    : TWinControl(AOwner), FPaintCanvas(std::make_unique<TCanvas>()) {
    auto* W = new TCanvasBoxWidget(this);
    // Qt does not erase the background before a paint event, so PaintWindow has to cover the
    // client area itself.
    W->setAttribute(Qt::WA_OpaquePaintEvent, true);
    FHorzBar = new QScrollBar(Qt::Horizontal, W);
    FVertBar = new QScrollBar(Qt::Vertical, W);
    FHorzBar->hide();
    FVertBar->hide();
    // valueChanged also fires when code sets the value; the flag lets through changes made while
    // UpdateBars is not running.
    QObject::connect(FHorzBar, &QScrollBar::valueChanged, W, [this](int Value) {
        if (!FUpdatingBars) {
            FHorz.SetPosition(Value);
        }
    });
    QObject::connect(FVertBar, &QScrollBar::valueChanged, W, [this](int Value) {
        if (!FUpdatingBars) {
            FVert.SetPosition(Value);
        }
    });
    // The signal reports focus changes of the whole application, so FocusArrived has to pick out
    // those inside this box.
    QObject::connect(qApp, &QApplication::focusChanged, W, [this](QWidget*, QWidget* Now) { FocusArrived(Now); });
    SetWidget(W);
    SetBounds(0, 0, 185, 41);
}

TCanvasScrollBox::~TCanvasScrollBox() {
    if (auto* W = dynamic_cast<TCanvasBoxWidget*>(Widget())) {
        W->Detach();
        // Tearing down a focused child can move the focus, which would call FocusArrived on a box
        // already partly destroyed.
        QObject::disconnect(qApp, nullptr, W, nullptr);
    }
}

TRect TCanvasScrollBox::ClientRect() const {
    return TRect(0, 0, std::max<Integer>(0, Width() - (FVert.IsScrollBarVisible() ? BarSize : 0)),
                 std::max<Integer>(0, Height() - (FHorz.IsScrollBarVisible() ? BarSize : 0)));
}

TPoint TCanvasScrollBox::ClientToScreen(const TPoint& Point) const {
    if (QWidget* W = Widget()) {
        const QPoint P = W->mapToGlobal(QPoint(Point.X, Point.Y));
        return TPoint(P.x(), P.y());
    }
    return Point;
}

void TCanvasScrollBox::Invalidate() {
    if (QWidget* W = Widget()) {
        W->update();
    }
}

QImage TCanvasScrollBox::PaintImage() {
    const TRect Client = ClientRect();
    // At least 1 by 1, because an image with a zero side is null and cannot be painted on.
    QImage Image(std::max<Integer>(1, Client.Width()), std::max<Integer>(1, Client.Height()), QImage::Format_RGB32);
    Image.fill(Qt::white);
    QPainter Painter(&Image);
    PaintOn(Painter);
    return Image;
}

void TCanvasScrollBox::PaintOn(QPainter& Painter) {
    FPaintCanvas->SetPainter(&Painter);
    FPaintCanvas->Font()->Assign(Font());
    FPaintCanvas->Brush()->SetColor(Color());
    FPaintCanvas->Brush()->SetStyle(bsSolid);
    // Takes the painter off the canvas on leaving the scope, also when PaintWindow throws; the
    // painter belongs to the caller and may not outlive the call.
    struct TRelease {
        TCanvas* Canvas;
        ~TRelease() { Canvas->SetPainter(nullptr); }
    } Release{FPaintCanvas.get()};
    PaintWindow(FPaintCanvas.get());
}

void TCanvasScrollBox::PaintWindow(TCanvas* Canvas) {
    Canvas->FillRect(ClientRect());
}

void TCanvasScrollBox::ScrollInView(TControl* AControl) {
    const TRect Client = ClientRect();
    // Left is already shifted by the position, so a negative value is the hidden part: at position
    // 50, a child at -20 gives position 30 and lands at 0.
    if (AControl->Left() < 0) {
        FHorz.SetPosition(FHorz.Position() + AControl->Left());
    } else if (AControl->Left() + AControl->Width() > Client.Width()) {
        // The smaller distance wins so that a child wider than the client keeps its left edge in
        // view. With a client width of 200, a child at 30 that is 250 wide overflows by 80 but
        // scrolls by 30.
        FHorz.SetPosition(FHorz.Position() + std::min<Integer>(AControl->Left(),
                                                               AControl->Left() + AControl->Width() - Client.Width()));
    }
    if (AControl->Top() < 0) {
        FVert.SetPosition(FVert.Position() + AControl->Top());
    } else if (AControl->Top() + AControl->Height() > Client.Height()) {
        FVert.SetPosition(FVert.Position() + std::min<Integer>(AControl->Top(),
                                                               AControl->Top() + AControl->Height() - Client.Height()));
    }
}

void TCanvasScrollBox::Resize() {
    // Needed on its own, since the calls below return early when the position does not change.
    UpdateBars();
    FHorz.SetPosition(FHorz.Position());
    FVert.SetPosition(FVert.Position());
    TWinControl::Resize();
}

void TCanvasScrollBox::PositionChanged(bool Horizontal, Integer Delta) {
    for (int I = 0; I < ControlCount(); ++I) {
        TControl* C = Controls(I);
        if (Horizontal) {
            C->SetBounds(C->Left() - Delta, C->Top(), C->Width(), C->Height());
        } else {
            C->SetBounds(C->Left(), C->Top() - Delta, C->Width(), C->Height());
        }
    }
    UpdateBars();
    Invalidate();
}

void TCanvasScrollBox::UpdateBars() {
    if (FHorzBar == nullptr) {
        return;
    }
    // setRange and setValue can emit valueChanged while the bars are half updated, and that would
    // write a wrong position back.
    FUpdatingBars = true;
    const TRect Client = ClientRect();
    const bool H = FHorz.IsScrollBarVisible();
    const bool V = FVert.IsScrollBarVisible();
    FHorzBar->setGeometry(0, Client.Height(), Client.Width(), BarSize);
    FHorzBar->setRange(0, std::max<Integer>(0, FHorz.FRange - Client.Width()));
    FHorzBar->setPageStep(std::max<Integer>(1, Client.Width()));
    FHorzBar->setValue(FHorz.FPosition);
    FHorzBar->setVisible(H);
    FVertBar->setGeometry(Client.Width(), 0, BarSize, Client.Height());
    FVertBar->setRange(0, std::max<Integer>(0, FVert.FRange - Client.Height()));
    FVertBar->setPageStep(std::max<Integer>(1, Client.Height()));
    FVertBar->setValue(FVert.FPosition);
    FVertBar->setVisible(V);
    // Raised so that child widgets do not cover the bars.
    FHorzBar->raise();
    FVertBar->raise();
    FUpdatingBars = false;
}

void TCanvasScrollBox::FocusArrived(QWidget* Now) {
    QWidget* W = Widget();
    if (Now == nullptr || W == nullptr || Now == W || !W->isAncestorOf(Now)) {
        return;
    }
    // Climbs to the direct child of the box, whose Left and Top are in the box's client
    // coordinates. Focus in a control nested in a panel therefore scrolls the panel into view.
    for (TControl* C = rtl::FindControl(Now); C != nullptr; C = C->Parent()) {
        if (C->Parent() == this) {
            ScrollInView(C);
            return;
        }
    }
}

void TCanvasScrollBox::DragOver(TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept) {
    if (!OnDragOver) {
        Accept = false;
        return;
    }
    // Set before the call, so a handler that leaves Accept alone accepts the drag.
    Accept = true;
    OnDragOver(this, Source, X, Y, State, Accept);
}

void TCanvasScrollBox::DragDrop(TObject* Source, Integer X, Integer Y) {
    OnDragDrop(this, Source, X, Y);
}

// --- TControlCanvas -----------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TControlCanvas) {}

void TControlCanvas::BeginPaint(QPainter* Painter) {
    // A repeated BeginPaint keeps the device saved by the first one; a single EndPaint ends the
    // loan however many calls began it.
    if (!FLent) {
        FSavedDevice = Device();
    }
    FLent = true;
    SetPainter(Painter);
}

void TControlCanvas::EndPaint() {
    // Without a loan there is no saved device, and restoring one would replace the current target
    // with null.
    if (!FLent) {
        return;
    }
    FLent = false;
    SetDevice(FSavedDevice);
    FSavedDevice = nullptr;
}
