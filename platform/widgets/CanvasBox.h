#pragma once
// A scroll box that draws its own background, and a canvas bound to a control.
//
// TCanvasScrollBox keeps a horizontal and a vertical scroll range and position of its own (the
// platform's HorzScrollBar/VertScrollBar with auto-scroll off): children sit in client
// coordinates and move by the difference when a position changes; a scroll bar shows while its
// range is greater than the client size. Descendants paint the background in PaintWindow. A
// focused child is passed to ScrollInView, which by default scrolls it into view.
//
//   class TDiagram : public TCanvasScrollBox {
//       void PaintWindow(TCanvas* Canvas) override { Canvas->FillRect(ClientRect()); }
//       void ScrollInView(TControl*) override {}          // focusing never scrolls
//   };
#include <memory>

#include "platform/widgets/Canvas.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/Drag.h"

class QScrollBar;
class TCanvasScrollBox;

// One scroll bar of a TCanvasScrollBox.
class TControlScrollBar {
public:
    // 0 .. Range - client size (never below 0).
    Integer Position() const { return FPosition; }
    void SetPosition(Integer Value);
    Integer Range() const { return FRange; }
    void SetRange(Integer Value);
    // Shown: the range exceeds the client size.
    bool IsScrollBarVisible() const;

private:
    friend class TCanvasScrollBox;
    TControlScrollBar(TCanvasScrollBox* Box, bool Horizontal) : FBox(Box), FHorizontal(Horizontal) {}
    TCanvasScrollBox* FBox;
    bool FHorizontal;
    Integer FRange = 0;
    Integer FPosition = 0;
};

class TCanvasScrollBox : public TWinControl, public IDragTarget {
    TARNEX_CLASS(TCanvasScrollBox, TWinControl)
public:
    explicit TCanvasScrollBox(TComponent* AOwner = nullptr);
    ~TCanvasScrollBox() override;

    TControlScrollBar* HorzScrollBar() { return &FHorz; }
    TControlScrollBar* VertScrollBar() { return &FVert; }
    const TControlScrollBar* HorzScrollBar() const { return &FHorz; }
    const TControlScrollBar* VertScrollBar() const { return &FVert; }
    // The area left by the scroll bars that show.
    TRect ClientRect() const override;
    // The client point on the screen.
    TPoint ClientToScreen(const TPoint& Point) const;

    // Repaints the background (and the children over it) soon.
    void Invalidate();
    // What PaintWindow draws on an image of the client size.
    QImage PaintImage();

    // IDragTarget: OnDragOver decides (none: refused); OnDragDrop takes the drop.
    void DragOver(TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept) override;
    void DragDrop(TObject* Source, Integer X, Integer Y) override;
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;

protected:
    // Draws the background: the canvas brush is the control's Color. The base fills the client.
    virtual void PaintWindow(TCanvas* Canvas);
    // A child took the focus: the base scrolls so that it shows.
    virtual void ScrollInView(TControl* AControl);
    void Resize() override;

private:
    friend class TControlScrollBar;
    friend class TCanvasBoxWidget;
    void PaintOn(QPainter& Painter);
    void PositionChanged(bool Horizontal, Integer Delta);
    void UpdateBars();
    void FocusArrived(QWidget* Now);

    TControlScrollBar FHorz{this, true};
    TControlScrollBar FVert{this, false};
    QScrollBar* FHorzBar = nullptr;
    QScrollBar* FVertBar = nullptr;
    std::unique_ptr<TCanvas> FPaintCanvas;
    bool FUpdatingBars = false;
};

// A canvas that draws on a control: while the control paints, on the device it lends
// (BeginPaint / EndPaint); otherwise on whatever target was set.
class TControlCanvas : public TCanvas {
    TARNEX_CLASS(TControlCanvas, TCanvas)
public:
    TControlCanvas() = default;
    TControl* Control() const { return FControl; }
    void SetControl(TControl* Value) { FControl = Value; }
    // The painter of the control's paint, lent until EndPaint (the previous target comes back).
    void BeginPaint(QPainter* Painter);
    void EndPaint();
    // Whether drawing reaches anything now.
    bool CanDraw() const { return Device() != nullptr || HandleAllocated() || FLent; }

private:
    TControl* FControl = nullptr;
    QPaintDevice* FSavedDevice = nullptr;
    bool FLent = false;
};
