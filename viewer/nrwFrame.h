#pragma once
// TnrwFrame: the page frame of the preview and of the layout surface. One white page of a size
// in inches, shown at 25 % .. 200 %, moved by two scroll bars, inch rulers at 100 % and a small
// status strip (message, X/Y or a gauge) that long loops update and the user cancels with Esc.
//
//   auto* Frame = new TnrwFrame(Form);
//   Frame->SetParent(Form);
//   Frame->SetAlign(alClient);
//   Frame->SetStatusMode(nrwStatusPreview);
//   for (...) { if (Frame->UpdateStatus("Abrindo", 0, 0, Percent)) break; }   // Esc pressed
#include <QString>
#include <memory>

#include "platform/classes/TypeInfo.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/Drag.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/ScrollBar.h"
#include "platform/widgets/StdCtrls.h"

class TnpqGauge;
class TnrwFrame;
class TnrwFrameKeyWatch;

TARNEX_ENUM(TnrwZoom, nrwZoom025, nrwZoom030, nrwZoom035, nrwZoom040, nrwZoom045, nrwZoom050, nrwZoom055,
            nrwZoom060, nrwZoom065, nrwZoom070, nrwZoom075, nrwZoom080, nrwZoom085, nrwZoom090, nrwZoom095,
            nrwZoom100, nrwZoom105, nrwZoom110, nrwZoom115, nrwZoom120, nrwZoom125, nrwZoom130, nrwZoom135,
            nrwZoom140, nrwZoom145, nrwZoom150, nrwZoom155, nrwZoom160, nrwZoom165, nrwZoom170, nrwZoom175,
            nrwZoom180, nrwZoom185, nrwZoom190, nrwZoom195, nrwZoom200)

TARNEX_ENUM(TnrwFrameStatus, nrwStatusNone, nrwStatusLayout, nrwStatusPreview)

namespace nrwFrame {
// Design pixels (96 per inch) at Screen.PixelsPerInch: Value * PPI div 96, truncating.
Integer ScaleToScreen(Integer Value);
// 25 + 5 * ordinal.
Integer ZoomPercentOf(TnrwZoom Zoom);
// The zoom of a stored ordinal; false (Zoom untouched) outside 0..35.
bool ZoomFromOrdinal(Integer Ordinal, TnrwZoom& Zoom);
// Floating value to the nearest integer, ties to even.
Integer RoundEven(double Value);
}  // namespace nrwFrame

// The frame's paint box: in design state its outline follows in the control's Color. A drag over
// it asks OnDragOver (it takes nothing without one) and drops through OnDragDrop.
class TnrwPaintBox : public TPaintBox, public IDragTarget {
    TARNEX_CLASS(TnrwPaintBox, TPaintBox)
public:
    explicit TnrwPaintBox(TComponent* AOwner = nullptr) : TPaintBox(AOwner) {}
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;

    void DragOver(TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept) override;
    void DragDrop(TObject* Source, Integer X, Integer Y) override;

protected:
    void Paint() override;
};

class TnrwFrame : public TPanel {
    TARNEX_CLASS(TnrwFrame, TPanel)
public:
    // 260 x 160, an 8.5 x 11 inch page at 100 %, status mode None.
    explicit TnrwFrame(TComponent* AOwner = nullptr);
    ~TnrwFrame() override;

    void Loaded() override;

    TnrwZoom Zoom() const { return fZoom; }
    // Resizes the page, zeroes both scroll positions, lays out, repaints (not while loading)
    // and fires OnZoomChange once. A value outside the 36 steps is ignored.
    virtual void SetZoom(TnrwZoom Value);
    // Page size in pixels at 100 % and at the current zoom; the page panel and its shadow.
    virtual void ResizePage();

    TCursor PageCursor() const;
    void SetPageCursor(TCursor Value);
    TnrwFrameStatus StatusMode() const { return fStatusMode; }
    void SetStatusMode(TnrwFrameStatus Value);
    double PageHeight() const { return fPageHeight; }
    void SetPageHeight(double Value);
    double PageWidth() const { return fPageWidth; }
    void SetPageWidth(double Value);
    Integer PixelHeight() const { return fPixelHeight; }
    Integer PixelWidth() const { return fPixelWidth; }
    Integer ZoomPercent() const { return fZoomPercent; }
    Integer ZoomHeight() const { return fZoomHeight; }
    Integer ZoomWidth() const { return fZoomWidth; }

    // One ruler on Target at the scroll position. Drawn now while Target paints, otherwise
    // Target is invalidated (its painting draws the rulers at 100 %).
    void DrawHorzRuler(TnrwPaintBox* Target, Integer Position);
    void DrawVertRuler(TnrwPaintBox* Target, Integer Position);
    // Invalidates the page paint box.
    void RefreshPage();
    // Both scroll positions to 0, then the layout.
    void ResetPage();
    // Shows vMsg (with "..." unless it ends so) and X/Y (Layout) or the progress P (Preview), lets pending
    // events run, then answers whether Esc was pressed since the last call (and forgets it).
    bool UpdateStatus(const QString& vMsg, Integer X, Integer Y, Integer P);
    // Esc was pressed since the last UpdateStatus (which answers and forgets it).
    bool StopRequested() const { return FAbort; }

    // Events stored on the paint boxes.
    TNotifyEvent& OnPagePaint();
    TMouseEvent& OnPageMouseDown();
    TMouseMoveEvent& OnPageMouseMove();
    TMouseEvent& OnPageMouseUp();
    TMouseEvent& OnFrameMouseDown();
    TMouseMoveEvent& OnFrameMouseMove();
    TMouseEvent& OnFrameMouseUp();
    TDragOverEvent& OnPageDragOver();
    TDragDropEvent& OnPageDragDrop();
    TDragOverEvent& OnFrameDragOver();
    TDragDropEvent& OnFrameDragDrop();

    TNotifyEvent OnFramePaint;
    TNotifyEvent OnZoomChange;

    // The parts, for descendants and callers that place things on them.
    TnrwPaintBox* PageBox() const { return pntPage; }
    TnrwPaintBox* FrameBox() const { return pntFrame; }
    TScrollBar* HorzBar() const { return barPageHorz; }
    TScrollBar* VertBar() const { return barPageVert; }
    TPanel* PageRegion() const { return panPageRegion; }
    TPanel* PagePanel() const { return Page; }
    TShape* PageShadow() const { return boxPageShadow; }
    TPanel* StatusPanel() const { return panStatus; }
    TnpqGauge* Gauge() const { return panGauge; }
    TLabel* MsgLabel() const { return labMsg; }
    TLabel* XLabel() const { return labX; }
    TLabel* YLabel() const { return labY; }

protected:
    // The layout of bars, status strip, page region, page and shadow; then the inherited.
    void Resize() override;

    TnrwPaintBox* pntPage = nullptr;
    TnrwPaintBox* pntFrame = nullptr;
    TScrollBar* barPageHorz = nullptr;
    TScrollBar* barPageVert = nullptr;
    TPanel* panPageRegion = nullptr;
    TShape* boxPageShadow = nullptr;
    TPanel* panStatus = nullptr;
    TnpqGauge* panGauge = nullptr;
    TBevel* bevGauge = nullptr;
    TLabel* labMsg = nullptr;
    TLabel* labX = nullptr;
    TLabel* labY = nullptr;
    Integer FbarPageHorzMax = 1800;
    Integer FbarPageVertMax = 1800;
    double fPageHeight = 11.0;
    double fPageWidth = 8.5;
    Integer fPixelHeight = 1056;
    Integer fPixelWidth = 816;
    TnrwFrameStatus fStatusMode = nrwStatusNone;
    TnrwZoom fZoom = nrwZoom100;
    Byte fZoomPercent = 100;
    Integer fZoomHeight = 1056;
    Integer fZoomWidth = 816;
    bool FAbort = false;
    TPanel* Page = nullptr;

private:
    friend class TnrwFrameKeyWatch;
    // Esc reached this frame or a control inside it.
    void ChildKey(Word Key);
    void HorzScroll(TObject* Sender, TScrollCode ScrollCode, Integer& ScrollPos);
    void VertScroll(TObject* Sender, TScrollCode ScrollCode, Integer& ScrollPos);
    void FramePaint(TObject* Sender);
    std::unique_ptr<TnrwFrameKeyWatch> FKeyWatch;
};
