/*
 * Builds and lays out the panel that shows a report page: a white page with a shadow inside a
 * clipping region, two scroll bars, inch rulers and a status strip. ResizePage turns the page size
 * in inches and the zoom into pixels; Resize places the parts and shifts the page by the scroll
 * positions, so a changed position takes effect only after Resize. The sunken face and the rulers
 * are drawn in FramePaint, and outside a paint the ruler methods just request one. Escape presses
 * are noted in FAbort and reported by the next UpdateStatus.
 */
#include "viewer/nrwFrame.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QObject>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "platform/widgets/Application.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/ExtCtrls.h"
#include "ui/npqCtrls.h"

namespace nrwFrame {
// Takes a length laid out for 96 pixels per inch. The division truncates: 18 becomes 22 at 120
// pixels per inch, not 22.5.
Integer ScaleToScreen(Integer Value) {
    return Value * rtl::Screen().PixelsPerInch() / 96;
}

// Ordinal 0 gives 25 and each step adds 5, so ordinal 15 gives 25 + 75 = 100. SetZoom stores the
// result in a Byte, which bounds how far the steps can be extended.
Integer ZoomPercentOf(TnrwZoom Zoom) {
    return 25 + 5 * static_cast<Integer>(Zoom);
}

// Zoom is written only on success, so the caller's value survives a bad ordinal.
bool ZoomFromOrdinal(Integer Ordinal, TnrwZoom& Zoom) {
    if (Ordinal < nrwZoom025 || Ordinal > nrwZoom200) {
        return false;
    }
    Zoom = static_cast<TnrwZoom>(Ordinal);
    return true;
}

// A page 818 pixels wide at 25 percent is 204.5 and becomes 204, while 205.5 would become 206.
Integer RoundEven(double Value) {
    return static_cast<Integer>(std::nearbyint(Value));  // default rounding: ties to even
}
}  // namespace nrwFrame

using nrwFrame::ScaleToScreen;

namespace {
// The platform's button face, pressed (sunken), bevel width 0: the face colour with a shadow
// edge at the top left and a light one at the bottom right; rounded leaves the corner pixels.
void DrawSunkenFace(TCanvas* Canvas, const TRect& R, bool Rounded) {
    // An empty or inverted rectangle draws nothing. Otherwise the canvas's pen and brush are left
    // changed, so callers set their own afterwards, as PrepareRuler does.
    if (R.Right <= R.Left || R.Bottom <= R.Top) {
        return;
    }
    Canvas->Pen()->SetStyle(psSolid);
    Canvas->Pen()->SetWidth(1);
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Brush()->SetColor(clBtnFace);
    Canvas->FillRect(R);
    // The fill must come before the edges, which lie inside R on its outermost pixels. With
    // Rounded each edge stops one pixel short at both ends, so the corners keep the face colour.
    const Integer C = Rounded ? 1 : 0;
    Canvas->Pen()->SetColor(clBtnShadow);
    Canvas->MoveTo(R.Left + C, R.Top);
    Canvas->LineTo(R.Right - C, R.Top);
    Canvas->MoveTo(R.Left, R.Top + C);
    Canvas->LineTo(R.Left, R.Bottom - C);
    Canvas->Pen()->SetColor(clBtnHighlight);
    Canvas->MoveTo(R.Left + C, R.Bottom - 1);
    Canvas->LineTo(R.Right - C, R.Bottom - 1);
    Canvas->MoveTo(R.Right - 1, R.Top + C);
    Canvas->LineTo(R.Right - 1, R.Bottom - C);
}

void SetBoldArial(TFont* Font, Integer Height) {
    Font->SetName("Arial");
    Font->SetHeight(Height);
    Font->SetStyle(TFontStyles{fsBold});
    Font->SetColor(clBlack);
}

// 3, 6 or 9 pixels: longer at every quarter and every half inch.
Integer TickExtra(Integer N) {
    // The result is added to a base tick of 3 pixels. N counts twelfths of an inch: N = 1 gives 0,
    // N = 3 gives 3 and N = 6 gives 6, for ticks of 3, 6 and 9.
    return 3 * ((N % 3 == 0 ? 1 : 0) + (N % 6 == 0 ? 1 : 0));
}

// The ruler bitmap: sunken square face, white inside a 2-pixel border, Arial 8 bold.
void PrepareRuler(TBitmap& Bitmap, Integer Width, Integer Height) {
    Bitmap.SetSize(Width, Height);
    TCanvas* C = Bitmap.Canvas();
    C->Font()->SetName("Arial");
    C->Font()->SetSize(8);
    C->Font()->SetStyle(TFontStyles{fsBold});
    C->Font()->SetColor(clBlack);
    DrawSunkenFace(C, TRect(0, 0, Width, Height), false);
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(clWhite);
    C->FillRect(TRect(2, 2, Width - 2, Height - 2));
    C->Pen()->SetColor(clBlack);
}
}  // namespace

// Watches the key presses of the application for the ones that reach the frame's widget or a
// widget inside it, as the platform's child-key message reaches every parent of the control.
class TnrwFrameKeyWatch : public QObject {
public:
    // Installed on the application object, so it sees events for every widget and not just the
    // frame's own. Qt removes the filter when this object is destroyed.
    explicit TnrwFrameKeyWatch(TnrwFrame* AFrame) : FFrame(AFrame) {
        if (QCoreApplication* App = QCoreApplication::instance()) {
            App->installEventFilter(this);
        }
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        // The widget check comes first because the filter also sees objects that are not widgets,
        // for which the cast to QWidget below would be invalid.
        if (Event->type() == QEvent::KeyPress && Watched->isWidgetType()) {
            const auto* KeyEvent = static_cast<QKeyEvent*>(Event);
            QWidget* Own = FFrame->Widget();
            auto* Target = static_cast<QWidget*>(Watched);
            if (KeyEvent->key() == Qt::Key_Escape && Own != nullptr &&
                (Target == Own || Own->isAncestorOf(Target))) {
                // A key press that nobody accepts travels up the parents and can pass here several
                // times; that does no harm, since ChildKey only sets a flag.
                FFrame->ChildKey(VK_ESCAPE);
            }
        }
        return false;  // passed on unchanged
    }

private:
    TnrwFrame* FFrame;
};

// --- TnrwPaintBox --------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnrwPaintBox) {
    P.Event("OnDragOver", &TnrwPaintBox::OnDragOver);
    P.Event("OnDragDrop", &TnrwPaintBox::OnDragDrop);
}

void TnrwPaintBox::DragOver(TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept) {
    // Without a handler the drag is refused. With one, Accept starts as True and the handler may
    // still turn it down.
    Accept = OnDragOver.Assigned();
    if (Accept) {
        OnDragOver(this, Source, X, Y, State, Accept);
    }
}

void TnrwPaintBox::DragDrop(TObject* Source, Integer X, Integer Y) {
    OnDragDrop(this, Source, X, Y);
}

void TnrwPaintBox::Paint() {
    // The design-time outline comes after the inherited painting, and the clear brush keeps the
    // rectangle from covering it.
    TPaintBox::Paint();
    if (ComponentState().Contains(csDesigning)) {
        Canvas()->Pen()->SetColor(Color());
        Canvas()->Pen()->SetStyle(psSolid);
        Canvas()->Brush()->SetStyle(bsClear);
        Canvas()->Rectangle(0, 0, Width(), Height());
    }
}

// --- TnrwFrame -----------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnrwFrame) {
    P.Enum("Zoom", &TnrwFrame::Zoom, &TnrwFrame::SetZoom).Default(nrwZoom100);
    P.Event("OnZoomChange", &TnrwFrame::OnZoomChange);
}

// Creates the children in a fixed order that Resize relies on: labY comes last, and while it is
// still null Resize skips the layout. A new child that Resize uses must therefore be created
// before labY.
TnrwFrame::TnrwFrame(TComponent* AOwner) : TPanel(AOwner) {
    SetBounds(Left(), Top(), 260, 160);
    SetCaption(QString());

    pntFrame = new TnrwPaintBox(this);
    pntFrame->SetParent(this);
    pntFrame->SetAlign(alClient);
    SetBoldArial(pntFrame->Font(), -11);
    pntFrame->OnPaint = MakeEvent(this, &TnrwFrame::FramePaint);

    barPageHorz = new TScrollBar(this);
    barPageHorz->SetParent(this);
    barPageHorz->SetKind(sbHorizontal);
    barPageHorz->SetLargeChange(128);
    barPageHorz->SetSmallChange(64);
    barPageHorz->SetMax(1000);
    barPageHorz->OnScroll = MakeEvent(this, &TnrwFrame::HorzScroll);

    barPageVert = new TScrollBar(this);
    barPageVert->SetParent(this);
    barPageVert->SetKind(sbVertical);
    barPageVert->SetLargeChange(256);
    barPageVert->SetSmallChange(64);
    barPageVert->SetMax(500);
    barPageVert->OnScroll = MakeEvent(this, &TnrwFrame::VertScroll);
    barPageVert->SetTabOrder(0);
    barPageHorz->SetTabOrder(1);

    // Page and its shadow are children of this panel, so whatever scrolling pushes outside it is
    // clipped.
    panPageRegion = new TPanel(this);
    panPageRegion->SetParent(this);
    panPageRegion->SetCaption(QString());
    panPageRegion->SetBevelOuter(bvNone);
    panPageRegion->SetBevelInner(bvNone);
    panPageRegion->SetBounds(55, 29, panPageRegion->Width(), panPageRegion->Height());
    panPageRegion->SetTabOrder(2);

    boxPageShadow = new TShape(this);
    boxPageShadow->SetParent(panPageRegion);
    boxPageShadow->SetBounds(8, 8, boxPageShadow->Width(), boxPageShadow->Height());
    boxPageShadow->Brush()->SetColor(clGray);
    boxPageShadow->Pen()->SetColor(clGray);

    Page = new TPanel(this);
    Page->SetParent(panPageRegion);
    Page->SetCaption(QString());
    Page->SetBounds(0, 0, Page->Width(), Page->Height());
    Page->SetBevelOuter(bvNone);
    Page->SetBevelInner(bvNone);
    if (auto* PageFrame = qobject_cast<QFrame*>(Page->Widget())) {
        PageFrame->setFrameStyle(QFrame::Box | QFrame::Plain);  // single flat border
        PageFrame->setLineWidth(1);
    }
    Page->SetColor(clWhite);
    Page->Font()->SetName("Arial");
    Page->Font()->SetSize(10);
    Page->Font()->SetColor(clBlack);
    Page->SetTabOrder(0);
    pntPage = new TnrwPaintBox(this);
    pntPage->SetParent(Page);
    pntPage->SetAlign(alClient);

    panStatus = new TPanel(this);
    panStatus->SetParent(this);
    panStatus->SetCaption(QString());
    panStatus->SetBounds(8, 108, 316, 14);
    panStatus->SetBevelOuter(bvNone);
    panStatus->SetBevelInner(bvNone);
    panStatus->Font()->SetName("MS Sans Serif");
    panStatus->Font()->SetHeight(-11);
    panStatus->Font()->SetStyle(TFontStyles{fsBold});
    panStatus->Font()->SetColor(clBlack);
    panStatus->SetTabOrder(3);
    panStatus->SetVisible(false);

    panGauge = new TnpqGauge(this);
    panGauge->SetParent(panStatus);
    panGauge->SetBounds(152, 0, 161, 13);
    panGauge->SetColor(clWhite);
    panGauge->SetShowText(false);
    panGauge->SetBorderStyle(bsNone);
    panGauge->SetForeColor(0x800000);
    panGauge->SetBackColor(0xC0C0C0);
    panGauge->SetProgress(0);

    bevGauge = new TBevel(this);
    bevGauge->SetParent(panStatus);
    bevGauge->SetBounds(152, 0, 161, 13);

    const auto MakeLabel = [this](Integer X, Integer W) {
        auto* Label = new TLabel(this);
        Label->SetParent(panStatus);
        Label->SetAutoSize(false);
        Label->SetBounds(X, -1, W, 13);
        Label->SetCaption(QString());
        SetBoldArial(Label->Font(), -11);
        return Label;
    };
    // The message label is wide enough to run under its neighbours; SetStatusMode cuts it to fit
    // the mode that is shown.
    labMsg = MakeLabel(0, 230);
    labX = MakeLabel(220, 145);
    labY = MakeLabel(270, 145);

    FKeyWatch = std::make_unique<TnrwFrameKeyWatch>(this);
    ResizePage();
}

// Must stand where TnrwFrameKeyWatch is fully defined, because destroying FKeyWatch deletes one.
TnrwFrame::~TnrwFrame() = default;

void TnrwFrame::Loaded() {
    inherited::Loaded();
    Resize();
}

void TnrwFrame::SetZoom(TnrwZoom Value) {
    TnrwZoom Checked = fZoom;
    if (!nrwFrame::ZoomFromOrdinal(static_cast<Integer>(Value), Checked)) {
        return;  // not one of the steps (a damaged stream): keep the current zoom
    }
    fZoom = Checked;
    fZoomPercent = static_cast<Byte>(nrwFrame::ZoomPercentOf(fZoom));
    // The page gets its new size first, then both positions return to 0, and Resize finally moves
    // the page to its start. OnZoomChange runs last, with the new layout in place, and also when
    // the zoom is the same as before.
    ResizePage();
    barPageHorz->SetPosition(0);
    barPageVert->SetPosition(0);
    Resize();
    if (!ComponentState().Contains(csLoading)) {
        pntPage->Invalidate();
        pntFrame->Invalidate();
    }
    OnZoomChange(this);
}

void TnrwFrame::ResizePage() {
    const Integer PPI = rtl::Screen().PixelsPerInch();
    // At 96 pixels per inch a page 8.5 inches wide gives 816 + 2 = 818 pixels, and 409 at 50
    // percent. The 2 extra pixels are added before the zoom and so are scaled with it.
    fPixelHeight = nrwFrame::RoundEven(PPI * fPageHeight) + 2;
    fPixelWidth = nrwFrame::RoundEven(PPI * fPageWidth) + 2;
    fZoomHeight = nrwFrame::RoundEven(fPixelHeight * static_cast<double>(fZoomPercent) / 100.0);
    fZoomWidth = nrwFrame::RoundEven(fPixelWidth * static_cast<double>(fZoomPercent) / 100.0);
    Page->SetBounds(Page->Left(), Page->Top(), fZoomWidth, fZoomHeight);
    boxPageShadow->SetBounds(boxPageShadow->Left(), boxPageShadow->Top(), fZoomWidth - ScaleToScreen(4),
                             fZoomHeight - ScaleToScreen(4));
}

TCursor TnrwFrame::PageCursor() const {
    return pntPage->Cursor();
}

void TnrwFrame::SetPageCursor(TCursor Value) {
    pntPage->SetCursor(Value);
}

void TnrwFrame::SetStatusMode(TnrwFrameStatus Value) {
    fStatusMode = Value;
    // The message ends 5 pixels before the first part to its right. With the positions set in the
    // constructor that is 220 - 0 - 5 = 215 for the layout labels and 152 - 0 - 5 = 147 for the
    // gauge.
    if (Value == nrwStatusLayout) {
        labMsg->SetWidth(labX->Left() - labMsg->Left() - 5);
    } else if (Value == nrwStatusPreview) {
        labMsg->SetWidth(panGauge->Left() - labMsg->Left() - 5);
    }
    labX->SetVisible(Value == nrwStatusLayout);
    labY->SetVisible(Value == nrwStatusLayout);
    panGauge->SetVisible(Value == nrwStatusPreview);
    bevGauge->SetVisible(Value == nrwStatusPreview);
    panStatus->SetVisible(Value != nrwStatusNone);
}

void TnrwFrame::SetPageHeight(double Value) {
    fPageHeight = Value;
    ResizePage();
}

void TnrwFrame::SetPageWidth(double Value) {
    fPageWidth = Value;
    ResizePage();
}

void TnrwFrame::DrawHorzRuler(TnrwPaintBox* Target, Integer Position) {
    if (Target == nullptr) {
        return;
    }
    // Drawing is possible only during a paint. Called at another time, as from HorzScroll, this
    // asks for a repaint, and FramePaint then comes back here with the current position.
    if (!Target->Painting()) {
        Target->Invalidate();
        return;
    }
    const Integer W = Target->ClientWidth() - ScaleToScreen(73);
    const Integer H = ScaleToScreen(18);
    if (W <= 0 || H <= 0) {
        return;
    }
    TBitmap Bitmap;
    PrepareRuler(Bitmap, W, H);
    TCanvas* C = Bitmap.Canvas();
    // One twelfth of an inch in whole pixels, 8 at 96 pixels per inch; the lower bound of 1 keeps
    // the loop moving.
    const Integer Step = std::max(1, rtl::Screen().PixelsPerInch() / 12);
    Integer N = 0;
    // Ticks scrolled off the left are still counted, which keeps the numbers right. At 96 pixels
    // per inch and Position 100, X starts at -90 and the mark for inch 1 (N = 12) falls at -90 +
    // 96 = 6.
    for (Integer X = 10 - Position; X < W - 4; X += Step, ++N) {
        C->MoveTo(X, 4);
        // A whole inch shows its number in place of a tick: N = 24 writes 2, shifted 3 pixels left
        // to sit over the mark.
        if (N % 12 != 0) {
            C->LineTo(X, 4 + 3 + TickExtra(N));
        } else {
            C->TextOut(X - 3, 2, QString::number(N / 12));
        }
    }
    Target->Canvas()->Draw(ScaleToScreen(52), ScaleToScreen(4), &Bitmap);
}

void TnrwFrame::DrawVertRuler(TnrwPaintBox* Target, Integer Position) {
    if (Target == nullptr) {
        return;
    }
    if (!Target->Painting()) {
        Target->Invalidate();
        return;
    }
    const Integer W = ScaleToScreen(18);
    const Integer H = Target->ClientHeight() - ScaleToScreen(41);
    if (W <= 0 || H <= 0) {
        return;
    }
    TBitmap Bitmap;
    PrepareRuler(Bitmap, W, H);
    TCanvas* C = Bitmap.Canvas();
    const Integer Step = std::max(1, rtl::Screen().PixelsPerInch() / 12);
    Integer N = 0;
    // Counts like the horizontal ruler, with ticks running rightwards from x = 4.
    for (Integer Y = 11 - Position; Y < H - 4; Y += Step, ++N) {
        if (N % 12 != 0) {
            C->MoveTo(4, Y);
            C->LineTo(7 + TickExtra(N), Y);
        } else if (Y > 4) {
            // Numbers from 10 up start 4 pixels further left to make room for the second digit. A
            // number whose mark has reached the top border is left out.
            C->TextOut(N / 12 > 9 ? 4 : 8, Y - 6, QString::number(N / 12));
        }
    }
    Target->Canvas()->Draw(ScaleToScreen(30), ScaleToScreen(26), &Bitmap);
}

void TnrwFrame::RefreshPage() {
    pntPage->Invalidate();
}

void TnrwFrame::ResetPage() {
    barPageHorz->SetPosition(0);
    barPageVert->SetPosition(0);
    Resize();
}

// Returns True once after Escape was pressed, which a long-running caller can take as a request to
// stop. With no status mode set it still handles messages and reports the key.
bool TnrwFrame::UpdateStatus(const QString& vMsg, Integer X, Integer Y, Integer P) {
    if (fStatusMode == nrwStatusLayout) {
        labMsg->SetCaption(vMsg);
        labX->SetCaption(QStringLiteral("X: ") + QString::number(X));
        labY->SetCaption(QStringLiteral("Y: ") + QString::number(Y));
    } else if (fStatusMode == nrwStatusPreview) {
        panGauge->SetProgress(P);  // ignored outside 0..100
        // Texts that end in "..." already (the progress lines) do not get a second one.
        const bool Reticencias = vMsg.isEmpty() || vMsg.endsWith(QLatin1String("..."));
        labMsg->SetCaption(Reticencias ? vMsg : vMsg + QStringLiteral("..."));
    }
    // Lets the waiting key press reach the key watch before FAbort is read. Other handlers can run
    // here too, so the caller must be ready for changes made by them.
    rtl::Application().ProcessMessages();
    const bool Result = FAbort;
    // Cleared on reading, so one press ends one operation; a press made between two calls is kept
    // for the later one.
    FAbort = false;
    return Result;
}

// This and the following accessors return the inner paint box's own event by reference, so
// assigning to the result hooks the handler straight to that box.
TNotifyEvent& TnrwFrame::OnPagePaint() {
    return pntPage->OnPaint;
}

TMouseEvent& TnrwFrame::OnPageMouseDown() {
    return pntPage->OnMouseDown;
}

TMouseMoveEvent& TnrwFrame::OnPageMouseMove() {
    return pntPage->OnMouseMove;
}

TMouseEvent& TnrwFrame::OnPageMouseUp() {
    return pntPage->OnMouseUp;
}

// The frame box's OnPaint is already taken by FramePaint, which passes painting on through
// OnFramePaint.
TMouseEvent& TnrwFrame::OnFrameMouseDown() {
    return pntFrame->OnMouseDown;
}

TMouseMoveEvent& TnrwFrame::OnFrameMouseMove() {
    return pntFrame->OnMouseMove;
}

TMouseEvent& TnrwFrame::OnFrameMouseUp() {
    return pntFrame->OnMouseUp;
}

// Assigning a handler here is also what makes the page accept drags, and the sender it receives is
// the paint box, not the frame.
TDragOverEvent& TnrwFrame::OnPageDragOver() {
    return pntPage->OnDragOver;
}

TDragDropEvent& TnrwFrame::OnPageDragDrop() {
    return pntPage->OnDragDrop;
}

TDragOverEvent& TnrwFrame::OnFrameDragOver() {
    return pntFrame->OnDragOver;
}

TDragDropEvent& TnrwFrame::OnFrameDragDrop() {
    return pntFrame->OnDragDrop;
}

void TnrwFrame::Resize() {
    if (labY == nullptr) {  // still building
        inherited::Resize();
        return;
    }
    const Integer W = Width();
    const Integer H = Height();
    // The scroll bars are placed first because the page region below takes its right and bottom
    // limits from their new positions.
    barPageVert->SetBounds(W - barPageVert->Width(), barPageVert->Top(), barPageVert->Width(),
                           H - barPageHorz->Height() + 1);
    const Integer HorzLeft = ScaleToScreen(350);
    barPageHorz->SetBounds(HorzLeft, H - barPageHorz->Height(), W - HorzLeft - barPageVert->Width(),
                           barPageHorz->Height());
    panStatus->SetBounds(ScaleToScreen(32), H - barPageHorz->Height() + 2, panStatus->Width(),
                         panStatus->Height());
    // The range is what does not fit in the frame. For instance, a maximum of 1000 with a bar 16
    // high in a frame 600 high gives 1000 + 16 - 600 = 416 at 96 pixels per inch, and a frame of
    // 1016 or more gives 0.
    barPageVert->SetMax(std::max(0, ScaleToScreen(FbarPageVertMax) + barPageHorz->Height() - H));
    barPageHorz->SetMax(std::max(0, ScaleToScreen(FbarPageHorzMax) + barPageVert->Width() - W));
    panPageRegion->SetBounds(panPageRegion->Left(), panPageRegion->Top(),
                             barPageVert->Left() - panPageRegion->Left(),
                             barPageHorz->Top() - panPageRegion->Top() - 1);
    // Read after the ranges are set, so a position cut back by a smaller range is the one that
    // moves the page.
    const Integer HorzPos = barPageHorz->Position();
    const Integer VertPos = barPageVert->Position();
    Page->SetBounds(ScaleToScreen(8) - HorzPos, ScaleToScreen(8) - VertPos, Page->Width(), Page->Height());
    // At 96 pixels per inch and position 0 the page spans 8 to 8 + width and the shadow 16 to 12 +
    // width, so 4 pixels of it show at the right and the bottom.
    boxPageShadow->SetBounds(ScaleToScreen(16) - HorzPos, ScaleToScreen(16) - VertPos,
                             Page->Width() - ScaleToScreen(4), Page->Height() - ScaleToScreen(4));
    inherited::Resize();
}

void TnrwFrame::ChildKey(Word Key) {
    if (Key == VK_ESCAPE) {
        FAbort = true;
    }
}

void TnrwFrame::HorzScroll(TObject*, TScrollCode ScrollCode, Integer&) {
    // The page stays put while the thumb is being dragged and moves once, when the scroll ends.
    if (ScrollCode != scEndScroll) {
        return;
    }
    Resize();
    if (fZoom == nrwZoom100) {
        DrawHorzRuler(pntFrame, barPageHorz->Position());
    }
}

void TnrwFrame::VertScroll(TObject*, TScrollCode ScrollCode, Integer&) {
    if (ScrollCode != scEndScroll) {
        return;
    }
    Resize();
    OnFramePaint(pntFrame);
    if (fZoom == nrwZoom100) {
        DrawVertRuler(pntFrame, barPageVert->Position());
    }
}

void TnrwFrame::FramePaint(TObject* Sender) {
    // The constructor hooks this method to pntFrame, a TnrwPaintBox, which is what makes the cast
    // valid.
    auto* Box = static_cast<TnrwPaintBox*>(Sender);
    const TRect Client = Box->ClientRect();
    // At 96 pixels per inch the face starts at 52, 26. The rulers lie outside it: the horizontal
    // one covers heights 4 to 22, the vertical one widths 30 to 48.
    const TRect Face(Client.Left + ScaleToScreen(52), Client.Top + ScaleToScreen(26), Client.Right,
                     Client.Bottom - barPageHorz->Height() + 2);
    DrawSunkenFace(Box->Canvas(), Face, true);
    // The rulers count real screen inches, which match the page only at 100 percent, so other
    // zooms go without them.
    if (fZoom == nrwZoom100) {
        DrawHorzRuler(Box, barPageHorz->Position());
        DrawVertRuler(Box, barPageVert->Position());
    }
    // Called last, so that whatever the handler draws lies over the face and the rulers.
    OnFramePaint(Box);
}
