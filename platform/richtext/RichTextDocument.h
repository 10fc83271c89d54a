#pragma once
// A rich text laid out on pages: the word-processor operations the report viewer needs (load and
// save RTF, page count after re-layout, save or delete one page, copy the page settings, paint a
// page into an image), over QTextDocument with pages of a size given in pixels at 96 per inch and
// zero margins.
//
// Pages follow the layout: page n begins at the first line whose top lies on page n (a paragraph
// that crosses a page end is cut between its lines). Inside a table the cut falls between rows: a
// row belongs to the page where it starts, even when its cells run on over the page end, so page
// n can be empty when a taller row covers it. Saving page n for every n and joining the results
// gives the whole text, nothing lost or doubled.
//
//   TRichTextDocument Doc;
//   Doc.SetPageWHPix(600, 300);
//   Doc.LoadFromRtf(Bytes);
//   for (int N = 1; N <= Doc.PageCount(); ++N) Save(Doc.SavePageToRtf(N));
//   const QImage Image = Doc.PaintPage(1, 2);   // twice the paint size, at 192 pixels per inch
#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QMargins>
#include <QSize>
#include <memory>
#include <utility>
#include <vector>

class QPainter;
class QTextDocument;
namespace rtl {
class TRebreak;
}

class TRichTextDocument {
public:
    // Pixels per inch of page sizes and of the layout.
    static constexpr int LayoutPixelsPerInch = 96;

    // An empty text on pages of Width x Height pixels (A4 by default), default font Times New
    // Roman 12 pt (Liberation Serif).
    explicit TRichTextDocument(int Width = 794, int Height = 1123);
    ~TRichTextDocument();
    TRichTextDocument(const TRichTextDocument&) = delete;
    TRichTextDocument& operator=(const TRichTextDocument&) = delete;

    // The text itself, for reading and for building content with QTextCursor, with the page
    // size in force. Page settings are this object's: set them here, not on the document.
    QTextDocument& Document();
    const QTextDocument& Document() const;

    // --- Text ---
    // Replaces the text with the RTF text (rtl::RtfToDocument); ERtfError when refused, the text
    // then unchanged. The page settings stay.
    void LoadFromRtf(const QByteArray& Rtf);
    // Empties the text; the page height returns to the default page height.
    void Clear();
    bool IsEmpty() const;
    QByteArray SaveToRtf() const;
    // Page N (1-based) as a text of its own; an empty text for a page out of range.
    QByteArray SavePageToRtf(int Page) const;
    // Removes page N's text; nothing for a page out of range. Paragraphs cut by the page's ends
    // keep their formats in the parts that stay, and those parts stay apart.
    void DeletePage(int Page);

    // --- Layout ---
    // Lays the whole text out again.
    void ReformatAll();
    // Pages the text takes (1 for an empty text). Page count and content height are kept for the
    // last few page sizes measured: the same text measured again at one of them is not laid out
    // again; a change of the text or of the default font measures anew. From the second size
    // on, a new size is measured by breaking the paragraphs' lines again where rtl::TRebreak
    // follows the text, without laying the document out.
    int PageCount() const;
    // Document positions of page N: [first, second). Equal for an empty page; {End, End} out of
    // range, End being the position after the last character.
    std::pair<int, int> PageRange(int Page) const;

    // --- Page settings (pixels at 96 per inch; margins zero unless set) ---
    int PageWidth() const { return FPageWidth; }
    int PageHeight() const { return FPageHeight; }
    int DefaultPageHeight() const { return FDefaultPageHeight; }
    void SetPageHeight(int Value);
    void SetDefaultPageHeight(int Value);
    // Width and height of the page, which also becomes the default page height.
    void SetPageWHPix(int Width, int Height);
    QFont DefaultFont() const;
    void SetDefaultFont(const QFont& Font);
    // Height of one empty paragraph in the default font, in the layout.
    int DefaultLineHeight() const;
    // Pixels from the page top to the bottom of the last paragraph, all pages counted.
    double ContentHeight() const;
    // Margins of every page, in pixels (none by default); the text lies within them on each page.
    // With margins the page count always comes from the layout.
    const QMargins& Margins() const { return FMargins; }
    void SetMargins(const QMargins& Value);
    // Takes the page size, default page height and default font of Source.
    void CopyHeaderSettings(const TRichTextDocument& Source);
    // The header settings and the text of Source (an empty text: Clear).
    void CopyFrom(const TRichTextDocument& Source);
    // The size the first page paints: the page size.
    QSize PaintSize() const { return {FPageWidth, FPageHeight}; }

    // --- Painting ---
    // Paints page N with its top left at the painter's origin, at DotsPerInch (96: one layout
    // pixel per device pixel), clipped to the page. Nothing for a page out of range.
    void PaintPageOnPainter(int Page, QPainter& Painter, double DotsPerInch) const;
    // Page N on white, in an image of Resolution times the paint size, painted at
    // 96 x Resolution pixels per inch.
    QImage PaintPage(int Page, int Resolution) const;

private:
    struct TBreak {
        int Position;  // where a page may begin
        double Top;    // top of its line or row in the layout
    };
    struct TMeasure {
        int Width;
        int Height;
        int Pages;
        double ContentHeight;
    };
    // Gives the document the page size when it differs (which lays the whole text out again);
    // true when it did. Page size setters only record the size: the layout follows when asked.
    bool ApplyPageSize() const;
    // The layout at the page size, complete.
    void EnsureLayout() const;
    // Page count and content height at the page size, kept or measured.
    TMeasure Measure() const;
    // Drops what was measured of the text.
    void Forget();
    // Where pages may begin, in document order; kept until the text or the layout changes.
    const std::vector<TBreak>& Breaks() const;
    int EndPosition() const;
    // Removes [Start, End), both page boundaries.
    void RemoveRange(int Start, int End);

    std::unique_ptr<QTextDocument> FDocument;
    QImage FLayoutDevice;  // fixes the layout at 96 pixels per inch whatever the screen
    int FPageWidth;
    int FPageHeight;
    int FDefaultPageHeight;
    QMargins FMargins;
    mutable std::vector<TBreak> FBreaks;  // at the page size the document has
    mutable bool FBreaksValid = false;
    mutable std::vector<TMeasure> FMeasures;  // of the text as it is, oldest first
    // Measures other page sizes of the text by breaking its paragraphs' lines again; taken
    // when the text is measured at a second size.
    mutable std::unique_ptr<rtl::TRebreak> FRebreak;
    mutable bool FRebreakTaken = false;
};
