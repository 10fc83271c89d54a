#pragma once
// The page painter: one stored page drawn on a canvas through a device mapping. The target is
// the screen page bitmap (at the zoom), the printer's canvas (page size and reduction offsets)
// or another bitmap (the JPEG export's). The preview owns one painter and keeps its geometry.
//
//   TnrwPagePainter P(Store, Fontes);
//   P.Geometry = {818, 1058, 409, 529, 50, 1};
//   P.SizeBitmap();                 // the screen bitmap at the zoomed size
//   P.PaintPage();                  // page Geometry.PageNumber on the screen bitmap
//   P.UsePrinterCanvas(C, 4800, 6300, 600);
//   P.PaintPage();
//   P.UseScreenCanvas();
//
// The canvas font, pen and brush carry over from item to item and from page to page. A store
// read error is shown once per page; a picture, barcode or chart that fails to load draws
// nothing for its item and is reported once per page.
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "platform/classes/Events.h"
#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Types.h"
#include "platform/widgets/Geometry.h"
#include "platform/widgets/Graphics.h"

class TBitmap;
class TCanvas;
class TComponent;
class TnrwFontsMan;
class TnrwItemRecord;
class TnrwPageStore;
class TRichTextDocument;

TARNEX_ENUM(TnrwReduz, nrwrDireita, nrwrEsquerda, nrwrAmbos, nrwrAlterDir, nrwrAlterEsq)

// Which kind of target fCanvas is.
TARNEX_ENUM(TnrwCanvasKind, nrwcnScreen, nrwcnPrinter, nrwcnBitmap)

namespace nrwPaint {
// Stored style and mode bytes by ordinal; values outside the enumeration take the default.
TPenStyle PenStyleOf(Byte Value);
TPenMode PenModeOf(Byte Value);
TBrushStyle BrushStyleOf(Byte Value);
}  // namespace nrwPaint

// The page geometry the painter works with (the frame's fields of the preview).
struct TnrwPageGeometry {
    Integer PixelWidth = 818;  // logical page, pixels at 100 %
    Integer PixelHeight = 1058;
    Integer ZoomWidth = 818;  // screen bitmap at the zoom
    Integer ZoomHeight = 1058;
    Integer ZoomPercent = 100;
    Integer PageNumber = 0;  // page to paint, from 1
};

class TnrwPagePainter {
public:
    // Sane bounds for values read from a store before anything is allocated or rendered.
    static constexpr Integer MaxPenWidth = 100;
    static constexpr Integer MaxFontSize = 1000;
    static constexpr Integer MaxRendererSide = 10000;
    // Attributes texts of the overlay larger than this are not parsed.
    static constexpr Integer MaxAtributosLength = 64 * 1024;

    TnrwPagePainter(TnrwPageStore& Store, TnrwFontsMan& Fonts);
    ~TnrwPagePainter();
    TnrwPagePainter(const TnrwPagePainter&) = delete;
    TnrwPagePainter& operator=(const TnrwPagePainter&) = delete;

    // Owner and parent of the temporary controls of rich-text rendering (may stay null).
    void SetOwnerControl(TComponent* Owner) { FOwner = Owner; }

    // Target canvas.
    void UseScreenCanvas();
    // The printer's canvas, its page in device pixels and its vertical resolution.
    void UsePrinterCanvas(TCanvas* Canvas, Integer PageWidth, Integer PageHeight, Integer PixelsPerInchY);
    // Another bitmap's canvas (drawn like the screen but not the screen: no "L" shapes, no overlay).
    void UseCanvas(TCanvas* Canvas);
    TCanvas* Canvas() const { return fCanvas; }
    TnrwCanvasKind CanvasKind() const { return fCanvasKind; }
    bool IsScreenCanvas() const { return fCanvasKind == nrwcnScreen; }
    bool IsPrinterCanvas() const { return fCanvasKind == nrwcnPrinter; }

    // The screen page bitmap (Geometry.ZoomWidth x ZoomHeight after SizeBitmap).
    TBitmap* Preview() const { return fPreview.get(); }
    // Gives the screen bitmap the zoomed size of Geometry.
    void SizeBitmap();

    // Paints page Geometry.PageNumber on fCanvas.
    void PaintPage();
    // White over (0, 0, ZoomWidth, ZoomHeight) of the screen bitmap; nothing on the printer canvas.
    void ClearCanvas();
    // The anisotropic mapping of fCanvas; computes FReduzWidthPrint and FReduzHeightPrint.
    void SetPageMapping();
    // The printer canvas font at the printer's vertical resolution, its point size kept.
    void SyncPrinterFontResolution();
    // Bitmap stretched into Rect without smoothing.
    static void DrawBitmapDIB(TCanvas* Canvas, const TRect& Rect, TBitmap& Bitmap);
    // Dest := Source * (1 - Weight) + Mask * Weight, per channel (all the same size).
    static void Blend2(const TBitmap& Source, const TBitmap& Mask, TBitmap& Dest, double Weight);

    // A stored coordinate at the screen's resolution (v * screen PPI div store PPI when they
    // differ), kept as a 16-bit value.
    SmallInt ConvertUnit(SmallInt Value) const;

    // One item on fCanvas, as PaintPage does in stored order (public for the tests).
    void FontItem(const TnrwItemRecord& Item);
    void LabelItem(const TnrwItemRecord& Item);
    // fCaption in fRect by the item's Alignment and LineWrap (plain or word-justified).
    void PaintLabelText(const TnrwItemRecord& Item);
    void ShapeItem(const TnrwItemRecord& Item);
    // Whether a shape of this kind is drawn on the current canvas (C, H, R, V; L on screen only).
    bool ShapeDrawn(QChar Kind) const;
    // The item's pen, and for areas its brush, on the canvas (nothing without one).
    void ApplyShapeTools(const TnrwItemRecord& Item);
    void ImageItem(const TnrwItemRecord& Item);
    void BarcodeItem(const TnrwItemRecord& Item);
    void GraficoItem(const TnrwItemRecord& Item);
    void CaptionItem(const TnrwItemRecord& Item);
    void RichTextItem(const TnrwItemRecord& Item);
    void TextRichTextItem(const TnrwItemRecord& Item);
    // The separator caption and attributes over the page (screen bitmap only, when shown).
    void PaintAdditionalInfo();
    // Converted and shifted item rectangle.
    TRect ItemRect(SmallInt Left, SmallInt Top, SmallInt Right, SmallInt Bottom) const;
    // E shown unless its message was shown on this page already.
    void ReportOnce(const std::exception& E);

    // The item being drawn: its rectangle in logical units, its text, the font style bits.
    TRect fRect;
    QString fCaption;
    Byte fStyles = 0;

    // The bitmap pictures are loaded into (the export writers use it too).
    TBitmap& Picture() const { return *fPicture; }

    TnrwPageGeometry Geometry;
    // Resolution the logical page is in (the screen's).
    Integer ScreenPixelsPerInch = 96;

    // Print options.
    bool FOEMConvert = false;
    bool fIgnoreStyles = false;
    bool fExcluiAcentos = false;
    // Printer reduction in printer pixels (0: none) and where it goes.
    Integer FReduzWidth = 0;
    Integer FReduzHeight = 0;
    TnrwReduz FReduzWidthTipo = nrwrDireita;
    TnrwReduz FReduzHeightTipo = nrwrDireita;
    // Offsets in logical units of the current page, set by SetPageMapping.
    Integer FReduzWidthPrint = 0;
    Integer FReduzHeightPrint = 0;

    bool FMostrarInformacoesAdicionais = false;
    // From the page's caption item.
    QString fSeparadorCaption;
    QString fAtributos;

    // Rich-text sources of the report by index (kept across pages), the chunks of the source
    // being collected and the last-page flag of the last complete source.
    std::vector<QString> FTextRich;
    QString FRichText;
    bool fRichLastPage = false;
    // Forgets the rich-text sources (with the store's images).
    void LimparRichText();

    TNotifyEvent FOnIniciarPagina;
    TNotifyEvent FOnFinalizarPagina;
    // Shows a painting error (default: nDialogs::nShowException); called once per distinct
    // message per page. The store's errors while a page is painted are shown once per page too,
    // through the store's own OnErro when it has one, else here.
    std::function<void(const std::exception& E)> OnErro;

private:
    // Private members of nrwPaintLabel.cpp go here.
    // (end of nrwPaintLabel.cpp's members)
    // Private members of nrwPaintRich.cpp and nrwPaintOverlay.cpp go here.
    // Rtf laid out on pages of Width x PageHeight pixels and its first page rendered into Image
    // at twice the screen resolution by the rich-text printer (mrNovo when Novo).
    void RenderRichSource(const QString& Rtf, Integer Width, Integer PageHeight, Integer DefaultPageHeight,
                          bool Novo, TBitmap& Image);
    // Told each rotated text of the overlay after it is drawn (X, Y on the overlay bitmap, angle in
    // tenths of a degree, font size in points); set by the tests through TnrwOverlayProbe.
    std::function<void(Integer X, Integer Y, Integer Angle, const QString& Text, Integer Size)>
        FOnOverlayText;
    friend struct TnrwOverlayProbe;
    // (end of nrwPaintRich.cpp's and nrwPaintOverlay.cpp's members)
    // Members of nrwPagePainter.cpp follow.
    // A barcode's or chart's size from fRect (clamped), fRect cut to it; false when nothing can
    // be drawn.
    bool FitRenderer(Integer& Width, Integer& Height);
    TnrwPageStore& FStore;
    TnrwFontsMan& fFonts;
    TComponent* FOwner = nullptr;
    TCanvas* fCanvas = nullptr;
    TnrwCanvasKind fCanvasKind = nrwcnScreen;
    Integer FPrinterPageWidth = 0;
    Integer FPrinterPageHeight = 0;
    Integer FPrinterPixelsPerInchY = 0;
    std::unique_ptr<TBitmap> fPreview;
    std::unique_ptr<TBitmap> fPicture;
    std::unique_ptr<TRichTextDocument> fRichEdit;
    // Messages shown on the page being painted.
    QStringList FShownErrors;
    // True the first time E's message comes on this page (it is then remembered).
    bool FirstOnPage(const std::exception& E);
    void ShowError(const std::exception& E);
};
