#pragma once
// A PDF document and its page canvas. Units are PDF points (1/72 inch), the origin at the bottom
// left of the page, y growing upwards. A finished page (and an image once added) is written out
// of memory into an unnamed temporary file in TMPDIR, so a document of any number of pages takes
// about the memory of one; SaveToStream copies that file and adds the page tree (nodes of at most
// 256 kids), the catalog and the cross-reference table. libharu supplies the metrics of the
// standard fonts.
//
// Fonts are the 14 standard faces, in WinAnsi (Windows-1252) encoding except Symbol and
// ZapfDingbats (their own): "Arial..." and "Courier New..." names (with "-Bold", "-Italic",
// "-BoldItalic") are taken as Helvetica and Courier, the Times, Helvetica, Courier, Symbol and
// ZapfDingbats names as they are; other faces are refused (EPdfError). Characters outside
// Windows-1252 are written as "?".
//
//   TPdfDoc Doc;
//   Doc.SetCompressionMethod(TPdfCompressionMethod::cmFlateDecode);
//   Doc.NewDoc();
//   Doc.SetDefaultPageWidth(612); Doc.SetDefaultPageHeight(792);
//   Doc.AddPage();
//   Doc.Canvas()->SetFont("Times-Bold", 12);
//   Doc.Canvas()->TextRect({72, 720, 300, 700}, "Total geral", TPdfAlignment::paLeftJustify, false);
//   TMemoryStream S; Doc.SaveToStream(S);
#include <QByteArray>
#include <QImage>
#include <QString>
#include <memory>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"
#include "platform/widgets/Graphics.h"

class TGraphic;
class TStream;
class TPdfDoc;

// Any failure in making a PDF (a refused font, a page that cannot be written, a bad image...).
TARNEX_DECLARE_EXCEPTION(EPdfError, Exception)

enum class TPdfCompressionMethod { cmNone, cmFlateDecode };
enum class TPdfAlignment { paLeftJustify, paRightJustify, paCenter };

// A rectangle in PDF units: Top above Bottom (Top > Bottom).
struct TPdfRect {
    Double Left = 0;
    Double Top = 0;
    Double Right = 0;
    Double Bottom = 0;
};

// Drawing on the current page. Valid from AddPage until the next AddPage, SaveToStream or NewDoc
// (drawing then raises EPdfError). A path is kept until it is painted: colours, line width and dash set
// meanwhile apply to its painting. Painting, closing or dropping without a path, and LineTo without a current
// point, do nothing. Coordinates are clamped to +-100000 (NaN as 0); numbers are written with up to 5
// decimals and at most +-32767, what readers take.
class TPdfCanvas {
public:
    virtual ~TPdfCanvas() = default;

    // Name as above, Size in points (clamped to 1 .. 1000). EPdfError for a face it refuses; the
    // current font stays then.
    virtual void SetFont(const QString& Name, Double Size) = 0;
    // The width of Text in the current font, in PDF units (0 without a font).
    virtual Double TextWidth(const QString& Text) const = 0;
    // One line of Text in Rect (no wrapping): its baseline the font's ascent below Top (text
    // that does not fit still runs past Right and below Bottom unless Clipping), placed by
    // Alignment. Empty text draws nothing; EPdfError without a font.
    virtual void TextRect(const TPdfRect& Rect, const QString& Text, TPdfAlignment Alignment,
                          bool Clipping) = 0;
    // Colours as TColor (0x00BBGGRR); system colours resolved.
    virtual void SetRGBFillColor(TColor Value) = 0;
    virtual void SetRGBStrokeColor(TColor Value) = 0;
    // Clamped to 0 .. 100.
    virtual void SetLineWidth(Double Value) = 0;
    // An empty array or [0] draws solid lines. Entries are rounded and clamped to 1 .. 100, at
    // most 8 kept; an odd list of more than one entry is repeated when it fits, else loses its
    // last entry.
    virtual void SetDash(const std::vector<Double>& Dash, Double Phase) = 0;
    virtual void MoveTo(Double X, Double Y) = 0;
    virtual void LineTo(Double X, Double Y) = 0;
    // The ellipse inscribed in the box at (X, Y) of width W and height H (negative sizes extend
    // to the left or downwards).
    virtual void Ellipse(Double X, Double Y, Double W, Double H) = 0;
    virtual void Closepath() = 0;
    virtual void Fill() = 0;
    virtual void Stroke() = 0;
    virtual void ClosePathStroke() = 0;
    virtual void ClosepathFillStroke() = 0;
    virtual void NewPath() = 0;
    // The image object Name (added with TPdfDoc::AddXObject) drawn into the box at (X, Y),
    // W wide and H high. EPdfError when there is no such object.
    virtual void DrawXObject(Double X, Double Y, Double W, Double H, const QString& Name) = 0;
};

// An image object made from a picture by the creator of its kind.
class TPdfImage {
public:
    virtual ~TPdfImage() = default;
};

// Makes an image object of one picture kind for a document.
class TPdfImageCreator {
public:
    virtual ~TPdfImageCreator() = default;
    // EPdfError when the picture is empty or not of the creator's kind.
    virtual std::unique_ptr<TPdfImage> CreateImage(TPdfDoc& Doc, const TGraphic& Picture) const = 0;
};
// The creators by name: "Pdf-Jpeg" (a TJPEGImage, its bytes embedded as they are) and
// "Pdf-Bitmap" (a TBitmap, its pixels as RGB). nullptr for another name.
const TPdfImageCreator* PdfImageCreator(const QString& Name);

class TPdfDoc {
public:
    TPdfDoc();
    ~TPdfDoc();
    TPdfDoc(const TPdfDoc&) = delete;
    TPdfDoc& operator=(const TPdfDoc&) = delete;

    // Applies to documents started afterwards (NewDoc). cmNone at creation.
    TPdfCompressionMethod CompressionMethod() const;
    void SetCompressionMethod(TPdfCompressionMethod Value);

    // Drops the document being made (pages, images) and starts an empty one. EPdfError when its
    // temporary file cannot be made (there is no document then).
    void NewDoc();
    bool HasDoc() const;

    // The size in PDF units of pages added afterwards (612 x 792 at creation); clamped to
    // 3 .. 14400.
    Integer DefaultPageWidth() const;
    void SetDefaultPageWidth(Integer Value);
    Integer DefaultPageHeight() const;
    void SetDefaultPageHeight(Integer Value);

    // The current page finished and a new one started at the default size; its canvas becomes
    // Canvas(). EPdfError without a document or when the finished page cannot be written (the
    // current page stays then, whole).
    void AddPage();
    Integer PageCount() const;
    // The current page's canvas; nullptr before the first page.
    TPdfCanvas* Canvas();

    // The image object of that name, nullptr when none.
    TPdfImage* GetXObject(const QString& Name) const;
    // Adds Image under Name (the document owns it; its pixels are written out at once).
    // EPdfError when the name is taken, the image was made for another document or cannot be
    // written.
    void AddXObject(const QString& Name, std::unique_ptr<TPdfImage> Image);

    // Writes the whole document at Stream's position: the current page is finished first and
    // takes no more drawing. The document stays open: pages can follow and it can be saved
    // again. EPdfError without a document or when the page cannot be written; Stream's errors
    // come out as they are.
    void SaveToStream(TStream& Stream);

    // Tells documents apart: every NewDoc gives a number no document had before (0 before the
    // first). Images made for one document are refused by another.
    Int64 Serial() const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> F;
};
