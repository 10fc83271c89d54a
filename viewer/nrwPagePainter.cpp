/*
 * Paints one stored report page onto a screen bitmap, a printer canvas or a caller's bitmap
 * canvas. A canvas is chosen first; PaintPage then clears it, maps the page's logical units to
 * device units, reads the page record and replays its items in stored order. Items share state: a
 * font item sets up the font for the labels after it, and each drawing item leaves its converted
 * rectangle in fRect. Positions are converted from the resolution the report was made at to the
 * screen's, and the mapping mode scales them to the target. Errors of the store and of the barcode
 * and chart renderers are shown once per page and distinct message.
 */
#include "viewer/nrwPagePainter.h"

#include <QImage>
#include <algorithm>
#include <cmath>

#include "platform/richtext/RichTextDocument.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Graphics.h"
#include "ui/nMessageDlg_U.h"
#include "viewer/nBarcode_U.h"
#include "viewer/npqUtil.h"
#include "viewer/nrwDBChart.h"
#include "viewer/nrwFonts.h"
#include "viewer/nrwPageStore.h"
#include "viewer/nrwRecords.h"

namespace {
constexpr Byte cAlignRight = 2;

// Rounds to the nearest integer, ties to even.
Integer R(double Value) {
    // nearbyint follows the current rounding mode, which is to nearest even by default: 2.5 gives
    // 2 and 3.5 gives 4. Value must fit an Integer, since the cast does not check it.
    return static_cast<Integer>(std::nearbyint(Value));
}

// Renderer sides from a stored rectangle: 0 .. MaxRendererSide.
Integer RendererSide(Integer From, Integer To) {
    // A reversed rectangle gives 0 instead of a negative side, and FitRenderer then refuses to
    // draw.
    return std::clamp(To - From, 0, TnrwPagePainter::MaxRendererSide);
}
}  // namespace

// The byte comes straight from a stored record, so it is compared with the last accepted style
// before the cast. Anything above that becomes a solid pen, and the canvas gets no value from
// outside the accepted range. The two functions below do the same for pen modes and brush styles.
TPenStyle nrwPaint::PenStyleOf(Byte Value) {
    return Value <= Byte(psInsideFrame) ? TPenStyle(Value) : psSolid;
}
TPenMode nrwPaint::PenModeOf(Byte Value) {
    return Value <= Byte(pmNotXor) ? TPenMode(Value) : pmCopy;
}
TBrushStyle nrwPaint::BrushStyleOf(Byte Value) {
    return Value <= Byte(bsDiagCross) ? TBrushStyle(Value) : bsSolid;
}

TnrwPagePainter::TnrwPagePainter(TnrwPageStore& Store, TnrwFontsMan& Fonts)
    : FStore(Store),
      fFonts(Fonts),
      fPreview(std::make_unique<TBitmap>()),
      fPicture(std::make_unique<TBitmap>()),
      fRichEdit(std::make_unique<TRichTextDocument>()) {
    // Page coordinates are expressed at this resolution: ConvertUnit scales stored positions to
    // it, and FontItem derives printer font heights from it.
    ScreenPixelsPerInch = rtl::Screen().PixelsPerInch();
    fCanvas = fPreview->Canvas();
}

// Defined here, where the bitmap and rich text types are complete, as unique_ptr needs in order to
// delete them.
TnrwPagePainter::~TnrwPagePainter() = default;

void TnrwPagePainter::UseScreenCanvas() {
    fCanvas = fPreview->Canvas();
    fCanvasKind = nrwcnScreen;
}

// Only the pointer is kept, so the canvas must outlive the painting. The page size in device
// pixels feeds SetPageMapping, and the vertical resolution feeds SyncPrinterFontResolution.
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

// For the screen this has to come before PaintPage, because ClearCanvas leaves an empty preview
// alone.
void TnrwPagePainter::SizeBitmap() {
    fPreview->SetSize(Geometry.ZoomWidth, Geometry.ZoomHeight);
}

// ---- The page ---------------------------------------------------------------------------------

void TnrwPagePainter::PaintPage() {
    FStore.FOldMessage.clear();
    // Forgetting the messages here lets an error already shown on the last page be shown again on
    // this one.
    FShownErrors.clear();
    // Store errors of this page go through the page's list, so each is shown once.
    struct TRestore {
        TnrwPageStore& Store;
        TEvent<void(const std::exception& E)> Old;
        // Runs on every way out of PaintPage, exceptions included, so the store never keeps a
        // handler that belongs to a finished page.
        ~TRestore() { Store.OnErro = Old; }
    } Restore{FStore, FStore.OnErro};
    // The handler holds its own copy of the previous one. Calling FStore.OnErro from inside would
    // call this same lambda again.
    FStore.OnErro = [this, Old = Restore.Old](const std::exception& E) {
        if (FirstOnPage(E)) {
            if (Old) {
                Old(E);
            } else {
                // ShowError is called directly because FirstOnPage has just recorded the message;
                // ReportOnce would take it for a repeat and show nothing.
                ShowError(E);
            }
        }
    };

    // Clearing goes first because it switches the screen canvas to MM_TEXT; SetPageMapping then
    // sets the page's own mapping again.
    ClearCanvas();
    SetPageMapping();

    TnrwPageRecord& Page = FStore.rPageData;
    Page.SetPageType(nrwPagePage);
    // A page that cannot be read skips only the items. The additional information and both page
    // events still run, so the start and finish events stay paired.
    const bool Lida = FStore.ReadPageData(Geometry.PageNumber, Page);
    FOnIniciarPagina(FOwner);

    // Caption state is set by caption items and would otherwise carry over from the page painted
    // before.
    fSeparadorCaption.clear();
    fAtributos.clear();

    if (Lida) {
        // One record is reused for all items: each ReadItem overwrites the last, so a handler must
        // take what it needs before it returns.
        TnrwItemRecord& Item = FStore.rItemData;
        const Integer N = Page.NumberOfObjects();
        for (Integer I = 0; I < N; ++I) {
            if (!FStore.ReadItem(Item)) {
                break;  // the rest of the run cannot be read either
            }
            // Stored order matters, since a label is drawn with the canvas font left by the font
            // item before it.
            switch (Item.ItemTypeByte()) {
                case nrwItemFont:
                    FontItem(Item);
                    break;
                case nrwItemLabel:
                    LabelItem(Item);
                    break;
                case nrwItemShape:
                    ShapeItem(Item);
                    break;
                case nrwItemImage:
                    ImageItem(Item);
                    break;
                case nrwItemBarcode:
                    BarcodeItem(Item);
                    break;
                case nrwItemGrafico:
                    GraficoItem(Item);
                    break;
                case nrwItemCaption:
                    CaptionItem(Item);
                    break;
                case nrwItemRichText:
                    RichTextItem(Item);
                    break;
                case nrwItemTextRichText:
                    TextRichTextItem(Item);
                    break;
                default:
                    break;  // angles, barcode fonts, certificates, unknown kinds
            }
        }
    }

    PaintAdditionalInfo();
    FOnFinalizarPagina(FOwner);
}

// Fills the target with white before a page is drawn. Printer pages are skipped, and so is a
// target with no usable surface. The brush colour and style are put back afterwards.
void TnrwPagePainter::ClearCanvas() {
    if (IsPrinterCanvas()) {
        return;
    }
    TCanvas* C = nullptr;
    TRect Area;
    if (IsScreenCanvas()) {
        if (fPreview->Empty()) {
            return;
        }
        C = fPreview->Canvas();
        // The zoomed bitmap in device pixels, whatever mapping the last page left.
        C->SetMapMode(MM_TEXT);
        Area = TRect(0, 0, Geometry.ZoomWidth, Geometry.ZoomHeight);
    } else {
        // Another bitmap (the export's): all of it, through its current mapping.
        C = fCanvas;
        if (C == nullptr) {
            return;
        }
        // Asking for the handle makes the canvas obtain its device before ClipRect is read. A
        // failure here only means the page is not cleared; it does not stop PaintPage.
        if (C->Device() == nullptr) {
            try {
                C->Handle();
            } catch (const std::exception&) {
                return;  // nothing to draw on
            }
        }
        Area = C->ClipRect();
        if (Area.IsEmpty()) {
            return;
        }
    }
    TBrush* Brush = C->Brush();
    const TColor Cor = Brush->Color();
    const TBrushStyle Estilo = Brush->Style();
    Brush->SetColor(clWhite);
    Brush->SetStyle(bsSolid);
    C->FillRect(Area);
    Brush->SetColor(Cor);
    Brush->SetStyle(Estilo);
}

// Maps PixelWidth x PixelHeight logical units onto the zoomed bitmap or the printer page. Item
// handlers call it again around drawing, so it must stay repeatable: it sets absolute extents and
// recomputes the offsets from scratch.
void TnrwPagePainter::SetPageMapping() {
    // Zeroed first so that a screen or bitmap page cannot inherit offsets from an earlier printer
    // page; ItemRect adds these values.
    FReduzWidthPrint = 0;
    FReduzHeightPrint = 0;
    if (fCanvas == nullptr) {
        return;
    }
    const Integer W = std::max(Geometry.PixelWidth, 1);
    const Integer H = std::max(Geometry.PixelHeight, 1);
    // The mode must be set before the extents, because GDI ignores extents under fixed modes such
    // as MM_TEXT. The lower bound of 1 on each extent avoids a zero scale.
    fCanvas->SetMapMode(MM_ANISOTROPIC);
    fCanvas->SetWindowExtEx(W, H);
    if (!IsPrinterCanvas()) {
        fCanvas->SetViewportExtEx(std::max(Geometry.ZoomWidth, 1), std::max(Geometry.ZoomHeight, 1));
        return;
    }
    const bool Par = Geometry.PageNumber % 2 == 0;
    // The offset of one direction in logical units: all, half or none of the reduction.
    auto Offset = [Par](Integer Logical, Integer Reduz, Integer Device, TnrwReduz Tipo) -> Integer {
        if (Reduz == 0 || Device <= 0) {
            return 0;
        }
        // With 800 logical units, a reduction of 200 and a device width of 4000, this is 800 * 200
        // / 4000 = 40; nrwrAmbos then gives 20. The product is formed in Int64 so that large pages
        // cannot overflow it.
        const Integer Esquerda = static_cast<Integer>(Int64(Logical) * Reduz / Device);
        switch (Tipo) {
            case nrwrEsquerda:
                return Esquerda;
            case nrwrAmbos:
                return Esquerda / 2;
            case nrwrAlterDir:
                // The alternating kinds shift by page parity: here even pages move by the full
                // offset and odd pages stay, and nrwrAlterEsq does the reverse.
                return Par ? Esquerda : 0;
            case nrwrAlterEsq:
                return Par ? 0 : Esquerda;
            case nrwrDireita:
            default:
                // No offset leaves the whole reduction at the right or bottom, because the
                // viewport shrinks while its origin stays.
                return 0;
        }
    };
    FReduzWidthPrint = Offset(W, FReduzWidth, FPrinterPageWidth, FReduzWidthTipo);
    FReduzHeightPrint = Offset(H, FReduzHeight, FPrinterPageHeight, FReduzHeightTipo);
    // The page is scaled into what the reduction leaves: a 4000 pixel width with a reduction of
    // 200 gives an extent of 3800.
    fCanvas->SetViewportExtEx(std::max(FPrinterPageWidth - FReduzWidth, 1),
                              std::max(FPrinterPageHeight - FReduzHeight, 1));
}

void TnrwPagePainter::SyncPrinterFontResolution() {
    if (!IsPrinterCanvas() || fCanvas == nullptr || FPrinterPixelsPerInchY <= 0) {
        return;
    }
    TFont* F = fCanvas->Font();
    if (F->PixelsPerInch() != FPrinterPixelsPerInchY) {
        // The point size is read before the resolution changes and set again after it, so the font
        // keeps its size in points at the printer's resolution.
        const Integer Pontos = F->Size();
        F->SetPixelsPerInch(FPrinterPixelsPerInchY);
        F->SetSize(Pontos);
    }
}

// Draws the bitmap opaquely, stretched to Rect. A transparent bitmap is copied first, so the flag
// is cleared on the copy and the caller's bitmap keeps its own.
void TnrwPagePainter::DrawBitmapDIB(TCanvas* Canvas, const TRect& Rect, TBitmap& Bitmap) {
    if (Canvas == nullptr || Bitmap.Empty()) {
        return;
    }
    const TCopyMode Old = Canvas->CopyMode();
    Canvas->SetCopyMode(cmSrcCopy);
    if (Bitmap.Transparent()) {
        TBitmap Copia;
        Copia.Assign(&Bitmap);
        Copia.SetTransparent(false);
        Canvas->StretchDraw(Rect, &Copia);
    } else {
        Canvas->StretchDraw(Rect, &Bitmap);
    }
    Canvas->SetCopyMode(Old);
}

void TnrwPagePainter::Blend2(const TBitmap& Source, const TBitmap& Mask, TBitmap& Dest, double Weight) {
    // RGB32 guarantees one QRgb per pixel, which the scan line casts below depend on.
    const QImage A = Source.ToImage().convertToFormat(QImage::Format_RGB32);
    const QImage B = Mask.ToImage().convertToFormat(QImage::Format_RGB32);
    const int W = std::min(A.width(), B.width());
    const int H = std::min(A.height(), B.height());
    const double Wt = std::clamp(Weight, 0.0, 1.0);
    QImage Out(std::max(W, 0), std::max(H, 0), QImage::Format_RGB32);
    auto Mix = [Wt](int X, int Y) { return std::clamp(R(X * (1.0 - Wt) + Y * Wt), 0, 255); };
    for (int Y = 0; Y < H; ++Y) {
        const auto* RowA = reinterpret_cast<const QRgb*>(A.constScanLine(Y));
        const auto* RowB = reinterpret_cast<const QRgb*>(B.constScanLine(Y));
        auto* RowO = reinterpret_cast<QRgb*>(Out.scanLine(Y));
        for (int X = 0; X < W; ++X) {
            RowO[X] = qRgb(Mix(qRed(RowA[X]), qRed(RowB[X])), Mix(qGreen(RowA[X]), qGreen(RowB[X])),
                           Mix(qBlue(RowA[X]), qBlue(RowB[X])));
        }
    }
    Dest.AssignImage(Out);
}

// Scales a stored coordinate to the screen resolution: 150 in a report made at 120 per inch
// becomes 150 * 96 / 120 = 120 on a 96 per inch screen. The division truncates, and a stored
// resolution of 0 or less leaves the value as it is.
SmallInt TnrwPagePainter::ConvertUnit(SmallInt Value) const {
    const Integer Gerado = FStore.fPixelsPerInch;
    if (Gerado <= 0 || Gerado == ScreenPixelsPerInch) {
        return Value;
    }
    return static_cast<SmallInt>(Integer(Value) * ScreenPixelsPerInch / Gerado);
}

// Each edge is converted on its own, so items that share an edge in the report still share it
// here. The offsets come from the last SetPageMapping, which must therefore have run for the
// current target.
TRect TnrwPagePainter::ItemRect(SmallInt Left, SmallInt Top, SmallInt Right, SmallInt Bottom) const {
    TRect Rect(ConvertUnit(Left), ConvertUnit(Top), ConvertUnit(Right), ConvertUnit(Bottom));
    if (FReduzWidth != 0) {
        Rect.Left += FReduzWidthPrint;
        Rect.Right += FReduzWidthPrint;
    }
    if (FReduzHeight != 0) {
        Rect.Top += FReduzHeightPrint;
        Rect.Bottom += FReduzHeightPrint;
    }
    return Rect;
}

// Errors are told apart by message text alone, so two different failures with the same text count
// as one. The call also records the message, so ask only once per error.
bool TnrwPagePainter::FirstOnPage(const std::exception& E) {
    const QString Mensagem = rtl::ExceptionMessage(E);
    if (FShownErrors.contains(Mensagem)) {
        return false;
    }
    FShownErrors.append(Mensagem);
    return true;
}

void TnrwPagePainter::ShowError(const std::exception& E) {
    if (OnErro) {
        OnErro(E);
    } else {
        nDialogs::nShowException(E);
    }
}

void TnrwPagePainter::ReportOnce(const std::exception& E) {
    if (FirstOnPage(E)) {
        ShowError(E);
    }
}

// ---- Items ------------------------------------------------------------------------------------

void TnrwPagePainter::FontItem(const TnrwItemRecord& Item) {
    TFont* Backup = fFonts.FontBackup();
    // Only the low four bits are kept, so stray bits in the stored byte never reach the style set.
    fStyles = Item.FontStyle() & 0x0F;
    const TFontStyles Estilos = TFontStyles::FromBits(fStyles);
    // An item without a name keeps the name from the font item before it, because the backup font
    // persists between items.
    if (Item.FontLength() > 0) {
        Backup->SetName(FStore.ReadString(Item.FontStart(), Item.FontLength()));
    }
    Backup->SetSize(std::clamp<Integer>(Item.FontSize(), -MaxFontSize, MaxFontSize));
    Backup->SetStyle(Estilos);
    if (fCanvas == nullptr) {
        return;
    }
    TFont* Fonte = fCanvas->Font();
    if (IsPrinterCanvas()) {
        // The printer may use a replacement font. Without a match, or with no conversion for it,
        // the report's own font is used.
        const TFont* Origem = Backup;
        const Integer Indice = fFonts.FindFont(Backup);
        if (Indice >= 0) {
            if (const TFont* Conv = fFonts.FontsConv(Indice)) {
                Origem = Conv;
            }
        }
        Fonte->Assign(const_cast<TFont*>(Origem));
        // Set after Assign so that the item's styles, or none with fIgnoreStyles, override those
        // of the replacement font.
        Fonte->SetStyle(fIgnoreStyles ? TFontStyles() : Estilos);
        SyncPrinterFontResolution();
        const Integer Pontos = std::clamp<Integer>(Fonte->Size(), -MaxFontSize, MaxFontSize);
        // The height is given in the page's logical units, which the mapping scales to the
        // printer: 10 points at 96 per inch is 13.33, so -13. A negative height means character
        // height without internal leading.
        Fonte->SetHeight(-R(Pontos * double(ScreenPixelsPerInch) / 72.0));
    } else {
        Fonte->Assign(Backup);
    }
    Fonte->SetColor(Item.FontColor());
}

void TnrwPagePainter::LabelItem(const TnrwItemRecord& Item) {
    fCaption = FStore.ReadString(Item.LabelStart(), Item.LabelLength());
    SmallInt Right = Item.LabelRight();
    if (!IsScreenCanvas()) {
        if (fExcluiAcentos) {
            npqUtil::RemoveAccents(fCaption);
        }
        if (FOEMConvert) {
            using rtl::codepage::TCodePage;
            // The text is encoded as CP850 and those bytes are read back as Windows-1252, so each
            // character carries its OEM byte value: "ã" is byte 0xC6 and becomes "Æ".
            fCaption = rtl::codepage::Decode(rtl::codepage::Encode(fCaption, TCodePage::CP850),
                                             TCodePage::Windows1252);
        }
        const bool Italico = fCanvas != nullptr && fCanvas->Font()->Style().Contains(fsItalic);
        if (Italico || Item.Alignment() == cAlignRight) {
            fCaption += QLatin1Char(' ');
        }
        // The right edge is widened by one stored unit off screen; the test keeps 32767 from
        // overflowing SmallInt.
        if (Right < SmallInt(32767)) {
            ++Right;
        }
    }
    fRect = ItemRect(Item.LabelLeft(), Item.LabelTop(), Right, Item.LabelBottom());
    if (fCanvas == nullptr) {
        return;
    }
    fCanvas->Brush()->SetColor(Item.BackgroundColor());
    SetPageMapping();
    PaintLabelText(Item);
}

bool TnrwPagePainter::ShapeDrawn(QChar Kind) const {
    switch (Kind.unicode()) {
        case u'C':
        case u'H':
        case u'R':
        case u'V':
            return true;
        case u'L':
            return IsScreenCanvas();  // section frames are a screen aid
        default:
            return false;
    }
}

void TnrwPagePainter::ApplyShapeTools(const TnrwItemRecord& Item) {
    if (fCanvas == nullptr) {
        return;
    }
    TPen* Pen = fCanvas->Pen();
    Pen->SetColor(Item.PenColor());
    Pen->SetMode(nrwPaint::PenModeOf(Item.PenMode()));
    Pen->SetStyle(nrwPaint::PenStyleOf(Item.PenStyle()));
    Pen->SetWidth(std::clamp<Integer>(Item.PenWidth(), 0, MaxPenWidth));
    const char16_t Tipo = Item.ShapeType().unicode();
    // Only the kinds with an area set the brush. The lines H and V leave it as the previous item
    // set it.
    if (Tipo == u'C' || Tipo == u'L' || Tipo == u'R') {
        fCanvas->Brush()->SetColor(Item.BrushColor());
        fCanvas->Brush()->SetStyle(nrwPaint::BrushStyleOf(Item.BrushStyle()));
    }
}

void TnrwPagePainter::ShapeItem(const TnrwItemRecord& Item) {
    const char16_t Tipo = Item.ShapeType().unicode();
    // Checked before the tools are applied, so a shape that is not drawn changes neither the pen
    // nor fRect.
    if (!ShapeDrawn(Item.ShapeType()) || fCanvas == nullptr) {
        return;
    }
    ApplyShapeTools(Item);
    fRect = ItemRect(Item.ShapeLeft(), Item.ShapeTop(), Item.ShapeRight(), Item.ShapeBottom());
    const TRect& B = fRect;
    switch (Tipo) {
        case u'C':
            fCanvas->Ellipse(B);
            break;
        case u'R':
        case u'L':
            fCanvas->Rectangle(B);
            break;
        case u'H': {
            // The line runs through the middle of the rectangle, with ties going to even: Top 10
            // and Bottom 15 give 10 + R(2.5) = 12. The V case does the same across the width.
            const Integer Y = B.Top + R((B.Bottom - B.Top) / 2.0);
            fCanvas->MoveTo(B.Left, Y);
            fCanvas->LineTo(B.Right, Y);
            break;
        }
        case u'V': {
            const Integer X = B.Left + R((B.Right - B.Left) / 2.0);
            fCanvas->MoveTo(X, B.Top);
            fCanvas->LineTo(X, B.Bottom);
            break;
        }
        default:
            break;
    }
}

void TnrwPagePainter::ImageItem(const TnrwItemRecord& Item) {
    fRect = ItemRect(Item.ImageLeft(), Item.ImageTop(), Item.ImageRight(), Item.ImageBottom());
    if (!FStore.LoadImage(Item.ImageStart(), Item.ImageLength(), *fPicture)) {
        return;  // the store showed why; nothing of an older picture is drawn
    }
    if (fCanvas == nullptr) {
        return;
    }
    SetPageMapping();
    fCanvas->StretchDraw(fRect, fPicture.get());
}

// Writes the clamped sides into the renderer's own fields and trims fRect to match, keeping its
// top left corner. Left 50 with Right 40 gives width 0 and a false result, and the caller draws
// nothing.
bool TnrwPagePainter::FitRenderer(Integer& Width, Integer& Height) {
    Width = RendererSide(fRect.Left, fRect.Right);
    Height = RendererSide(fRect.Top, fRect.Bottom);
    fRect.Right = fRect.Left + Width;
    fRect.Bottom = fRect.Top + Height;
    return fCanvas != nullptr && Width > 0 && Height > 0;
}

void TnrwPagePainter::BarcodeItem(const TnrwItemRecord& Item) {
    fRect = ItemRect(Item.ImageLeft(), Item.ImageTop(), Item.ImageRight(), Item.ImageBottom());
    if (!FStore.LoadBarCode(Item.ImageStart(), Item.ImageLength())) {
        return;  // never with the settings of an older barcode
    }
    TnBarcode& Barcode = FStore.BarCode();
    if (!FitRenderer(Barcode.Width, Barcode.Height)) {
        return;
    }
    // A barcode that cannot be drawn is reported here, so the remaining items of the page are
    // still painted.
    try {
        if (IsPrinterCanvas()) {
            Barcode.CopyToRect(fCanvas, fRect);
        } else {
            SetPageMapping();
            Barcode.CopyToRect(fCanvas, fRect);
            // Sets the page mapping again in case the drawing changed it, since later items depend
            // on it.
            SetPageMapping();
        }
    } catch (const std::exception& E) {
        ReportOnce(E);
    }
}

void TnrwPagePainter::GraficoItem(const TnrwItemRecord& Item) {
    fRect = ItemRect(Item.ImageLeft(), Item.ImageTop(), Item.ImageRight(), Item.ImageBottom());
    if (!FStore.LoadGrafico(Item.ImageStart(), Item.ImageLength())) {
        return;
    }
    TnrwDBChart& Chart = FStore.DBChart();
    if (!FitRenderer(Chart.Width, Chart.Height)) {
        return;
    }
    try {
        if (IsPrinterCanvas()) {
            // On a printer the chart is rendered to a bitmap and stretched into fRect; other
            // canvases are painted on directly. A null bitmap draws nothing.
            const std::unique_ptr<TBitmap> Imagem = Chart.CreateBitmap();
            if (Imagem) {
                DrawBitmapDIB(fCanvas, fRect, *Imagem);
            }
        } else {
            SetPageMapping();
            Chart.PaintTo(fCanvas, fRect.Left, fRect.Top);
            SetPageMapping();
        }
    } catch (const std::exception& E) {
        ReportOnce(E);
    }
}

// Draws nothing; it only keeps the two strings until the next caption item or the start of the
// next page.
void TnrwPagePainter::CaptionItem(const TnrwItemRecord& Item) {
    fSeparadorCaption = FStore.ReadString(Item.CaptionStart(), Item.CaptionLength());
    fAtributos = FStore.ReadString(Item.AtributosStart(), Item.AtributosLength());
}

// PaintPage clears the caption strings at the start of a page but not these members, so emptying
// them takes this separate call.
void TnrwPagePainter::LimparRichText() {
    FTextRich.clear();
    FRichText.clear();
    fRichLastPage = false;
}
