#include "viewer/nrwPagePainter.h"

#include "platform/richtext/RichTextDocument.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Bitmap.h"
#include "viewer/nrwFonts.h"
#include "viewer/nrwPageStore.h"

struct TnrwPagePainter::TState {};

TnrwPagePainter::TnrwPagePainter(TnrwPageStore& Store, TnrwFontsMan& Fonts)
    : FStore(Store),
      fFonts(Fonts),
      fPreview(std::make_unique<TBitmap>()),
      fPicture(std::make_unique<TBitmap>()),
      fRichEdit(std::make_unique<TRichTextDocument>()),
      FState(std::make_unique<TState>()) {
    ScreenPixelsPerInch = rtl::Screen().PixelsPerInch();
    fCanvas = fPreview->Canvas();
}

TnrwPagePainter::~TnrwPagePainter() = default;

void TnrwPagePainter::UseScreenCanvas() {
    fCanvas = fPreview->Canvas();
    fCanvasKind = nrwcnScreen;
}

void TnrwPagePainter::UsePrinterCanvas(TCanvas* Canvas, Integer PageWidth, Integer PageHeight,
                                       Integer PixelsPerInchY) {
    fCanvas = Canvas;
    fCanvasKind = nrwcnPrinter;
    FPrinterPageWidth = PageWidth;
    FPrinterPageHeight = PageHeight;
    FPrinterPixelsPerInchY = PixelsPerInchY;
}

void TnrwPagePainter::UseCanvas(TCanvas* Canvas) {
    fCanvas = Canvas;
    fCanvasKind = nrwcnBitmap;
}

void TnrwPagePainter::SizeBitmap() {
    fPreview->SetSize(Geometry.ZoomWidth, Geometry.ZoomHeight);
}

void TnrwPagePainter::PaintPage() {}
void TnrwPagePainter::ClearCanvas() {}
void TnrwPagePainter::SetPageMapping() {}
void TnrwPagePainter::SyncPrinterFontResolution() {}
void TnrwPagePainter::DrawBitmapDIB(TCanvas*, const TRect&, TBitmap&) {}
void TnrwPagePainter::Blend2(const TBitmap&, const TBitmap&, TBitmap&, double) {}
SmallInt TnrwPagePainter::ConvertUnit(SmallInt Value) const {
    return Value;
}
void TnrwPagePainter::LimparRichText() {
    FTextRich.clear();
    FRichText.clear();
}
