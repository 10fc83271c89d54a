#pragma once
// RTF reading and writing over QTextDocument (Qt has no RTF support of its own). The subset read
// and written is described in docs/rich-text.md.
//
//   QTextDocument Doc;
//   rtl::RtfToDocument(Bytes, Doc);            // replaces Doc's content; ERtfError when refused
//   const QByteArray Out = rtl::DocumentToRtf(Doc);
#include <QByteArray>
#include <QString>
#include <QList>
#include <QStringList>
#include <QTextFormat>
#include <memory>
#include <QtGlobal>

#include "platform/rtl/Exceptions.h"

class QTextDocument;

// Input the reader refuses: "RTF inválido: " + what.
TARNEX_DECLARE_EXCEPTION(ERtfError, Exception)

namespace rtl {
// Limits of the reader; input beyond them is refused with ERtfError.
inline constexpr qsizetype RtfMaxBytes = 64 * 1024 * 1024;  // whole input
inline constexpr int RtfMaxDepth = 1000;                    // nested groups
inline constexpr qint64 RtfMaxPicturePixels = 16'000'000;   // one picture, declared or decoded
inline constexpr qint64 RtfMaxTotalPixels = 64'000'000;     // all pictures of one text
inline constexpr int RtfMaxColumns = 64;                    // cells in one table row
inline constexpr int RtfMaxGridColumns = 256;               // columns of a table, all rows' edges
inline constexpr qint64 RtfMaxTableCells = 200'000;         // rows x columns, all tables

// Table cell property: the row's height from \trrh in twips (> 0 at least, < 0 exactly), kept
// for the writer; the layout gets it as cell padding.
inline constexpr int RtfRowHeightProperty = QTextFormat::UserProperty + 1;

// Block properties of what QTextBlockFormat lacks, drawn by TRichTextDocument:
// - borders: for side S (0 top, 1 left, 2 bottom, 3 right), RtfParagraphBorderProperty + 3 S is
//   the width in pixels, + 3 S + 1 the QTextFrameFormat::BorderStyle, + 3 S + 2 the QColor;
//   the paragraph's margins include the room they take (RtfBorderSpace);
// - tab leaders: RtfTabLeadersProperty holds a QList<int> of the TRtfLeader of each tab stop;
// - bar tabs: RtfTabBarsProperty holds a QList<int>, 1 for each stop that is a bar (\tb; a left
//   stop to the layout), 0 for the others.
inline constexpr int RtfParagraphBorderProperty = QTextFormat::UserProperty + 16;
inline constexpr int RtfTabLeadersProperty = QTextFormat::UserProperty + 32;
inline constexpr int RtfTabBarsProperty = QTextFormat::UserProperty + 33;
// The room a paragraph border on Side takes outside the text: its width and one pixel. The
// paragraph's margin on that side includes it.
inline double RtfBorderSpace(const QTextFormat& F, int Side) {
    const int Width = RtfParagraphBorderProperty + 3 * Side;
    return F.hasProperty(Width) ? F.doubleProperty(Width) + 1 : 0.0;
}
enum TRtfLeader : int {
    RtfLeaderNone,
    RtfLeaderDot,        // \tldot
    RtfLeaderMiddleDot,  // \tlmdot
    RtfLeaderHyphen,     // \tlhyph
    RtfLeaderUnderline,  // \tlul
    RtfLeaderThick,      // \tlth
    RtfLeaderEqual,      // \tleq
};

// Character property of a field's result text: the field's instruction ("MERGEFIELD CLIENTE",
// "HYPERLINK \"http://...\""), written back as {\field{\*\fldinst ...}{\fldrslt ...}}. Other
// fields are read as their result's text.
inline constexpr int RtfFieldProperty = QTextFormat::UserProperty + 40;
// The field's name or address: the instruction's first argument, without quotes.
QString RtfFieldName(const QString& Instruction);

// Page size and margins (\paperw \paperh \margl \margr \margt \margb) in twips, 0 where the
// text gives none; kept as properties of the root frame's format (RtfPageSetupProperty + 0..5,
// in that order), read and written with the text. The layout does not apply them.
struct TRtfPageSetup {
    int PaperWidth = 0;
    int PaperHeight = 0;
    int Left = 0;
    int Right = 0;
    int Top = 0;
    int Bottom = 0;
    bool operator==(const TRtfPageSetup&) const = default;
};
inline constexpr int RtfPageSetupProperty = QTextFormat::UserProperty + 48;
TRtfPageSetup RtfPageSetup(const QTextDocument& Doc);
void SetRtfPageSetup(QTextDocument& Doc, const TRtfPageSetup& Page);

// Replaces Doc's content with the RTF text. Lenient where RTF readers are lenient (unknown
// control words, missing closing braces at the end); ERtfError otherwise, Doc then unchanged.
void RtfToDocument(const QByteArray& Rtf, QTextDocument& Doc);
// The RTF text of Doc's characters from Start to End (document positions; End -1: to the end),
// with its font and colour tables.
QByteArray DocumentToRtf(const QTextDocument& Doc, int Start = 0, int End = -1);

// The RTF text of Before's paragraphs followed by one table of plain-text cells, written row by
// row without building the table as a document (large tables): the same text DocumentToRtf gives
// for Before with a table of that format inserted at its end and each cell's text inserted in one
// of CellFormats. In texts, CR LF, LF and CR are line breaks.
//
//   rtl::TRtfTableStream S(Caption, TableFormat, 3, {Bold, Normal});
//   Out = S.Begin(); S.Row(Out, Titles, 0); S.Row(Out, Texts, 1); ... Out += S.End();
class TRtfTableStream {
public:
    TRtfTableStream(const QTextDocument& Before, const QTextTableFormat& Format, int Columns,
                    const QList<QTextCharFormat>& CellFormats);
    ~TRtfTableStream();
    TRtfTableStream(const TRtfTableStream&) = delete;
    TRtfTableStream& operator=(const TRtfTableStream&) = delete;
    // "{\rtf1", the font and colour tables and Before's paragraphs.
    QByteArray Begin();
    // One row appended to Out, its texts in CellFormats[Format]; missing texts are empty cells.
    void Row(QByteArray& Out, const QStringList& Texts, int Format);
    // The paragraph after the table and the closing brace.
    QByteArray End();

private:
    struct TDados;
    std::unique_ptr<TDados> D;
    bool First = true;
};
}  // namespace rtl
