// The page display of the preview: the page bitmap with the current search hit and the reading
// band laid over it, the mouse on the page (paging, band, clicked text, the drag of the preview),
// the wheel, the .nhz progress line and the band's setters.
#include <QEvent>
#include <QImage>
#include <QObject>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <cstring>

#include "platform/os/Keys.h"
#include "platform/rtl/Numbers.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Drag.h"
#include "viewer/nrwListLocate.h"
#include "viewer/nrwPreview.h"

namespace {

// Weight handed to Blend2 for the search hit. It is fixed, unlike the band's, which PagePaint
// takes from FFaixaIntensity (15 gives 0.15).
constexpr double HitWeight = 0.4;
constexpr QRgb OpaqueWhite = 0xFFFFFFFFu;

// The pixels of the page image under R (RGB32); white where R leaves the page.
QImage PixelsUnder(const QImage& Page, const QRect& R) {
    QImage Out(R.size(), QImage::Format_RGB32);
    Out.fill(OpaqueWhite);
    // Only the part of R inside the page is copied; the rest keeps the white fill. With R at x
    // 780, 40 wide, on a page 800 wide, 20 pixels per row are copied and 20 stay white. A null
    // page image has an empty rectangle and so yields plain white.
    const QRect In = R.intersected(Page.rect());
    // The row copy below treats a pixel as one 32-bit QRgb, so a page in another format is not
    // read at all.
    if (In.isEmpty() || Page.format() != QImage::Format_RGB32) {
        return Out;
    }
    for (int Y = In.top(); Y <= In.bottom(); ++Y) {
        const auto* From = reinterpret_cast<const QRgb*>(Page.constScanLine(Y)) + In.left();
        auto* To = reinterpret_cast<QRgb*>(Out.scanLine(Y - R.top())) + (In.left() - R.left());
        std::memcpy(To, From, sizeof(QRgb) * In.width());
    }
    return Out;
}

// Under blended with Mask (aligned at the top left) by Weight, as an ARGB32 overlay whose white
// pixels are transparent.
QImage Blended(const QImage& Under, const TBitmap& Mask, double Weight) {
    TBitmap Source;
    Source.AssignImage(Under);
    TBitmap Dest;
    TnrwPagePainter::Blend2(Source, Mask, Dest, Weight);
    QImage Out = Dest.ToImage().convertToFormat(QImage::Format_ARGB32);
    const int W = Out.width();
    for (int Y = 0; Y < Out.height(); ++Y) {
        auto* Row = reinterpret_cast<QRgb*>(Out.scanLine(Y));
        for (int X = 0; X < W; ++X) {
            // Only exact white is cleared. Any other blended colour stays opaque and replaces what
            // is on the canvas, so the overlay must already contain the page's pixels.
            if (Row[X] == OpaqueWhite) {
                Row[X] = 0u;
            }
        }
    }
    return Out;
}

// At supplies only the top left corner. The size comes from the image itself, so the overlay is
// drawn pixel for pixel and never stretched.
void DrawOverlay(TCanvas* Canvas, const QRect& At, const QImage& Image) {
    Canvas->DrawImage(TRect(At.left(), At.top(), At.left() + Image.width(), At.top() + Image.height()), Image,
                      Image.rect(), true);
}

// Wheel events of the preview and of its page paint box become MouseWheel (Qt has no wheel event
// on the platform's controls).
class TnrwPreviewWheelFilter : public QObject {
public:
    explicit TnrwPreviewWheelFilter(TnrwPreview* Preview) : FPreview(Preview) {}

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Event->type() != QEvent::Wheel) {
            return QObject::eventFilter(Watched, Event);
        }
        const auto* Wheel = static_cast<QWheelEvent*>(Event);
        const Integer Delta = Wheel->angleDelta().y();
        // Returning false lets the widget handle the event itself; a zero delta must not reach
        // MouseWheel, which would count it as a downward move.
        if (Delta == 0) {
            return false;  // horizontal only
        }
        const TShiftState Shift = rtl::ShiftStateFromQt(Wheel->modifiers(), Wheel->buttons());
        const QPoint Global = Wheel->globalPosition().toPoint();
        const TPoint MousePos(Global.x(), Global.y());
        bool Handled = false;
        // The OnMouseWheel handler gets the event first and can set Handled to keep the preview
        // from scrolling or paging.
        if (FPreview->OnMouseWheel) {
            FPreview->OnMouseWheel(FPreview, Shift, Delta, MousePos, Handled);
        }
        if (!Handled) {
            FPreview->MouseWheel(FPreview, Shift, Delta, MousePos, Handled);
        }
        // The event is consumed whether or not a handler took it, so Qt neither gives it to the
        // widget nor passes it on to a parent, where it could be counted a second time.
        return true;
    }

private:
    TnrwPreview* FPreview;
};

}  // namespace

void TnrwPreview::InstallDisplayHandlers() {
    OnPagePaint() = MakeEvent(this, &TnrwPreview::PagePaint);
    OnPageMouseDown() = MakeEvent(this, &TnrwPreview::PageMouseDown);
    // MouseWheel reads this small change back as its scroll step, so changing it also moves the
    // point at which the wheel turns to the previous page.
    VertBar()->SetSmallChange(WheelStep);
    FWheelFilter = std::make_unique<TnrwPreviewWheelFilter>(this);
    if (QWidget* W = Widget()) {
        W->installEventFilter(FWheelFilter.get());
    }
    if (QWidget* W = PageBox()->Widget()) {
        W->installEventFilter(FWheelFilter.get());
        // The page paint covers every pixel of the box: Qt need not paint what lies under it.
        W->setAttribute(Qt::WA_OpaquePaintEvent, true);
    }
}

// Hits are kept in logical page units and scaled here on each call, so they stay right after a
// zoom change: at 150 % a Left of 40 becomes 60. A hit without width or height counts as no hit.
TRect TnrwPreview::HitRectOnBox() const {
    if (FCds->IsEmpty() || FCds->Right() <= FCds->Left() || FCds->Bottom() <= FCds->Top()) {
        return TRect();
    }
    const Integer Z = fZoomPercent;
    return TRect(rtl::MulDiv(FCds->Left(), Z, 100), rtl::MulDiv(FCds->Top(), Z, 100),
                 rtl::MulDiv(FCds->Right(), Z, 100), rtl::MulDiv(FCds->Bottom(), Z, 100));
}

void TnrwPreview::PagePaint(TObject*) {
    if (ComponentState().Contains(csLoading)) {
        return;
    }
    TCanvas* Canvas = PageBox()->Canvas();
    TBitmap* Preview = PreviewBitmap();
    const Integer W = PageBox()->Width();
    const Integer BoxHeight = PageBox()->Height();
    // White where the page bitmap does not reach (the box is painted opaque).
    const Integer PW = Preview ? Preview->Width() : 0;
    const Integer PH = Preview ? Preview->Height() : 0;
    // Two strips cover what the bitmap leaves free. For a 600 x 800 bitmap in a 700 x 900 box
    // these are x 600 to 700 over the full height, then y 800 to 900 below the bitmap.
    if (PW < W || PH < BoxHeight) {
        Canvas->Brush()->SetStyle(bsSolid);
        Canvas->Brush()->SetColor(clWhite);
        Canvas->FillRect(TRect(PW, 0, W, BoxHeight));
        Canvas->FillRect(TRect(0, PH, std::min(PW, W), BoxHeight));
    }
    Canvas->Draw(0, 0, Preview);
    // The band bitmap is built on demand: the height and colour setters drop it, and a changed box
    // width is noticed here.
    if (!FBitmap || FBitmap->Width() != W) {
        BuildBandBitmap(W);
    }
    const QImage Page = Preview ? Preview->ToImage() : QImage();
    const QRect Box(0, 0, W, BoxHeight);

    // The current search hit.
    const TRect H = HitRectOnBox();
    // QRect's corner points are inclusive while TRect's right and bottom are exclusive, hence the
    // -1. An empty TRect turns into an empty QRect, which skips the hit.
    const QRect HitRect = QRect(QPoint(H.Left, H.Top), QPoint(H.Right - 1, H.Bottom - 1)).intersected(Box);
    QImage Hit;
    if (!HitRect.isEmpty()) {
        TBitmap Mask;
        Mask.SetSize(HitRect.width(), HitRect.height());
        TCanvas* M = Mask.Canvas();
        M->Brush()->SetStyle(bsSolid);
        M->Brush()->SetColor(FFaixaLocateColor);
        M->FillRect(TRect(0, 0, HitRect.width(), HitRect.height()));
        M->ReleaseHandle();
        Hit = Blended(PixelsUnder(Page, HitRect), Mask, HitWeight);
        DrawOverlay(Canvas, HitRect, Hit);
    }

    // The reading band over what is shown now (the hit included).
    const QRect BandRect = QRect(0, FFaixaTop, W, FFaixaHeight).intersected(Box);
    if (BandRect.isEmpty() || !FBitmap || FBitmap->Empty()) {
        return;
    }
    // The band is blended from the page image, not from the canvas, so the hit drawn above is
    // missing here. The loop below copies it in where the two overlap; without that the band would
    // wipe out the hit's colour.
    QImage Band = PixelsUnder(Page, BandRect);
    const QRect Both = BandRect.intersected(HitRect);
    for (int Y = Both.top(); !Both.isEmpty() && Y <= Both.bottom(); ++Y) {
        const auto* From = reinterpret_cast<const QRgb*>(Hit.constScanLine(Y - HitRect.top()));
        auto* To = reinterpret_cast<QRgb*>(Band.scanLine(Y - BandRect.top()));
        for (int X = Both.left(); X <= Both.right(); ++X) {
            const QRgb P = From[X - HitRect.left()];
            // Transparent hit pixels stand for white, which Band already holds from the page or
            // takes from it, so only the visible ones are copied.
            if (qAlpha(P) != 0) {
                To[X - BandRect.left()] = P;
            }
        }
    }
    // The mask has to cover the whole clipped band before it is blended; a smaller one leaves the
    // band undrawn for this paint.
    if (FBitmap->Width() < Band.width() || FBitmap->Height() < Band.height()) {
        return;
    }
    DrawOverlay(Canvas, BandRect, Blended(Band, *FBitmap, FFaixaIntensity / 100.0));
}

void TnrwPreview::PageMouseDown(TObject*, TMouseButton Button, TShiftState, Integer X, Integer Y) {
    // Besides blocking page changes, this keeps PickClickedText from reading the store while it is
    // closed for a .nhz read or write.
    if (Busy()) {
        return;
    }
    if (Button == mbRight) {
        PageNext();
        return;
    }
    if (Button == mbMiddle) {
        PagePrior();
        return;
    }
    if (FFaixaHeight > 0) {
        // The pointer's row is rounded down to a whole band line: with a height of 16, Y = 37
        // gives top 32. SetFaixaTop ignores a line that does not fit on the page, and the click
        // still goes on to pick its text.
        SetFaixaTop(Y - Y % FFaixaHeight);
    }
    IsPageChange = false;
    // Cleared first because PickClickedText assigns only on a match; a click beside the labels
    // must not leave the previous text for the drag.
    FClickedText.clear();
    PickClickedText(X, Y);
    // The preview drags itself at once: a target under the pointer may take it (and its
    // ClickedText) when the button is released.
    rtl::BeginDrag(this);
}

void TnrwPreview::PickClickedText(Integer X, Integer Y) {
    if (FStore->pTempFile() == nullptr || fPageNumber < 1) {
        return;
    }
    // The pointer in stored units: paint-box pixels to logical units (the zoom), then from the
    // screen's resolution back to the one the report was stored at.
    const Integer Z = std::max<Integer>(1, fZoomPercent);
    // At 200 % zoom, X = 300 is logical 150; with a report stored at 72 per inch and a screen at
    // 96, that becomes 150 * 72 / 96 = 112 in integer arithmetic.
    Integer SX = X * 100 / Z;
    Integer SY = Y * 100 / Z;
    const Integer Stored = FStore->fPixelsPerInch;
    const Integer Screen = FPainter->ScreenPixelsPerInch;
    if (Stored > 0 && Screen > 0 && Stored != Screen) {
        SX = SX * Stored / Screen;
        SY = SY * Stored / Screen;
    }
    TnrwPageRecord Page;
    if (!FStore->ReadPageData(fPageNumber, Page)) {
        return;
    }
    for (Integer I = 0; I < Page.NumberOfObjects(); ++I) {
        TnrwItemRecord Item;
        // ReadItem takes no index: it continues from where ReadPageData left the store. Items of
        // other types must therefore be read too before they are skipped.
        if (!FStore->ReadItem(Item)) {
            break;
        }
        if (Item.ItemTypeByte() != nrwItemLabel) {
            continue;
        }
        if (SX >= Item.LabelLeft() && SX <= Item.LabelRight() && SY >= Item.LabelTop() &&
            SY <= Item.LabelBottom()) {
            // The search goes on after a match, so where labels overlap the later one replaces the
            // text found before.
            FClickedText = FStore->ReadString(Item.LabelStart(), Item.LabelLength());
        }
    }
}

void TnrwPreview::MouseWheel(TObject*, TShiftState, Integer WheelDelta, TPoint, bool&) {
    // Only every third call acts, whatever its direction or delta size. FWheel is shared by all
    // callers, so code that wants one step has to call three times.
    ++FWheel;
    if (FWheel % 3 != 0) {
        return;
    }
    FWheel = 0;
    const Integer Direction = WheelDelta > 0 ? -1 : 1;
    const Integer Step = VertBar()->SmallChange();
    Integer P = VertBar()->Position() + Direction * Step;
    // Scrolling down past this position turns the page. With a zoomed height of 1200 and a client
    // height of 600 it is 1200 - 500 = 700, so the last sixth of the window may run past the
    // page's end first.
    const Integer Bottom = fZoomHeight - rtl::MulDiv(ClientHeight(), 5, 6);
    // P already has the step taken off, so this holds when the old position was below 5: the page
    // turns back only from the top. The previous page is then entered at Bottom, to read on
    // upwards.
    if (Direction < 0 && P < 5 - Step && fPageNumber > 1) {
        if (PagePrior()) {
            P = Bottom;
        }
    } else if (Direction > 0 && P > Bottom && fPageNumber < fPageCount) {
        // P restarts at the top only if the page really changed; a refused PageNext leaves the
        // scroll position as computed.
        if (PageNext()) {
            P = 0;
        }
    }
    VertBar()->SetPosition(P);
    Resize();
    if (fZoom == nrwZoom100) {
        DrawVertRuler(FrameBox(), VertBar()->Position());
    }
}

void TnrwPreview::ArchiveProgress(Integer& Percent) {
    // Thins out the status updates: only multiples of 4, 7 or 10 get through, so 0, 4, 7, 8 and
    // 100 are shown while 1, 5 and 99 are not.
    if (Percent % 4 != 0 && Percent % 7 != 0 && Percent % 10 != 0) {
        return;
    }
    UpdateStatus(QStringLiteral("%1 relatório %2%...").arg(fShowMsg).arg(Percent), 0, 0, Percent);
}

void TnrwPreview::BuildBandBitmap(Integer W) {
    auto Band = std::make_unique<TBitmap>();
    Band->SetSize(std::max<Integer>(0, W), std::max<Integer>(0, FFaixaHeight));
    // A zero width or height leaves the bitmap empty and unpainted; PagePaint tests for that and
    // draws no band.
    if (!Band->Empty()) {
        TCanvas* C = Band->Canvas();
        C->Brush()->SetStyle(bsSolid);
        C->Brush()->SetColor(FFaixaColor);
        C->FillRect(TRect(0, 0, Band->Width(), Band->Height()));
        C->ReleaseHandle();
    }
    Band->SetTransparentColor(clWhite);
    FBitmap = std::move(Band);
}

void TnrwPreview::SetFaixaHeight(Integer Value) {
    if (Value < 1) {
        return;  // a band needs a line
    }
    if (FFaixaHeight > 0) {
        FFaixaTop = FFaixaTop / FFaixaHeight * Value;
    }
    FFaixaHeight = Value;
    FBitmap.reset();
}

void TnrwPreview::SetFaixaColor(TColor Value) {
    FFaixaColor = Value;
    // Dropping the bitmap makes the next PagePaint rebuild it in the new colour; no repaint is
    // requested here.
    FBitmap.reset();
}

void TnrwPreview::ShowBandTop(Integer Top) {
    // The page panel moves up as the view scrolls, so its negated top is the first visible page
    // row.
    const Integer Shown = -PagePanel()->Top();
    const Integer H = ClientHeight();
    // Keeps 80 pixels visible from the band's top down. With H = 600 and nothing scrolled, Top =
    // 560 exceeds 520, so the position becomes 40. A band above the view is put at its upper edge
    // instead.
    if (Shown + H - 80 < Top) {
        VertBar()->SetPosition(Top - H + 80);
    } else if (Top < Shown) {
        VertBar()->SetPosition(Top);
    }
    Resize();
    if (fZoom == nrwZoom100) {
        DrawVertRuler(FrameBox(), VertBar()->Position());
    }
    RefreshPage();
}

bool TnrwPreview::BandTopFits(Integer Value, Integer Current) const {
    // With a box 1000 high and a band of 16 the last valid top is 984. An unchanged value is
    // refused too, which spares the setters a needless scroll and repaint.
    return Value != Current && Value >= 0 && Value <= PageBox()->Height() - FFaixaHeight;
}

void TnrwPreview::SetFaixaTop(Integer Value) {
    if (!BandTopFits(Value, FFaixaTop)) {
        return;
    }
    // Stored before ShowBandTop, because the repaint it asks for draws the band from this field.
    FFaixaTop = Value;
    ShowBandTop(Value);
}

void TnrwPreview::SetFaixaLocateTop(Integer Value) {
    if (!BandTopFits(Value, FFaixaLocateTop)) {
        return;
    }
    // PagePaint does not use this value: the highlight comes from the current entry in FCds.
    // Setting it serves to scroll the hit's line into view and repaint.
    FFaixaLocateTop = Value;
    ShowBandTop(Value);
}

void TnrwPreview::ClearLocateCache() {
    // With the list empty HitRectOnBox returns an empty rectangle, so the highlight disappears at
    // the next paint; none is requested here.
    FCds->EmptyDataSet();
}
