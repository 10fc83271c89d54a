// RTF reader: parses into a small model of paragraphs and tables first, so that nothing in the
// target document is touched before the whole text is known to be acceptable, then builds the
// document with a cursor. Lengths are twips in RTF and pixels at 96 per inch in QTextDocument
// (15 twips per pixel); font sizes are half points in RTF and points in the document.
#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextList>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextTable>
#include <QTextTableCellFormat>
#include <QTextTableFormat>
#include <QUrl>
#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <climits>
#include <memory>
#include <optional>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "platform/richtext/Metafile.h"
#include "platform/richtext/Rtf.h"
#include "platform/rtl/CodePage.h"

namespace {
// 1440 twips per inch over 96 pixels per inch gives 15. It is a double so that divisions keep
// their fraction: 108 twips become 7.2 pixels. LayGrid casts it to int where it needs whole
// pixels.
constexpr double TwipsPerPixel = 15.0;
// In pixels this is 31680 / 15 = 2112, which is also the largest width or height a picture is
// shown at.
constexpr int MaxTwips = 31680;  // 22 inches, the largest length a word processor accepts
// Stops past this count are dropped without an error, unlike the limits of Rtf.h, which refuse the
// text.
constexpr int MaxTabs = 64;
// The test runs after each letter is taken, so a word of 32 letters passes and the 33rd letter
// refuses the text.
constexpr int MaxWordLetters = 32;

// Refusals in this file are thrown from here, either before the parse starts or during it.
// Reader::Build comes after both and does not call it, which is what keeps the target document
// unchanged when a text is refused.
[[noreturn]] void Fail(const QString& What) {
    throw ERtfError(QStringLiteral("RTF inválido: ") + What);
}

// Symmetric, because negative lengths have a meaning where it is used: a hanging first line (\fi),
// a row that starts left of the text (\trleft), an exact row height (\trrh).
int ClampTwips(int V) {
    return qBound(-MaxTwips, V, MaxTwips);
}

// Equality of this struct decides whether new text joins the run before it and whether the Builder
// can reuse a cached format, so a new character property must be a member here to take part in
// both. Font and colour numbers stay unresolved until the document is built.
struct CharProps {
    int Font = -1;  // font number; -1: the default font
    // 24 half points are 12 points, the size in force after \plain and after \fs without a number.
    int HalfPoints = 24;
    int Color = 0;  // colour table index; 0: automatic
    int Back = 0;
    int VAlign = 0;  // 1 superscript, -1 subscript
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool Strike = false;
    // The index points into Reader::Fields. It is set by \fldrslt and restored by the group's end
    // like the other properties, and \plain leaves it alone.
    int Field = -1;  // index into the fields read, for a field's result
    bool operator==(const CharProps&) const = default;
};

// One border line; Style is a QTextFrameFormat::BorderStyle, None when the side has no line.
struct Border {
    int Style = QTextFrameFormat::BorderStyle_None;
    // Kept as read; the Builder turns it into pixels with a minimum of one. A border of 30 twips
    // is 2 pixels, and a double border of 30 twips takes 3 x 2 = 6 pixels.
    int Twips = 0;  // \brdrw: line width (of each line of a double border)
    int Color = 0;  // colour table index; 0: automatic (black)
    bool operator==(const Border&) const = default;
};

// The order is relied on in several places: the index of Border Lines[], the offsets from
// RtfParagraphBorderProperty, and the property arrays in Builder::CellFormat. The first four lines
// of a row definition follow it too.
enum Side : unsigned char { SideTop, SideLeft, SideBottom, SideRight };

// The stops of a paragraph are stored in the order they are read; the lists of leaders and bars
// made from them in MakeBlockFormat use the same positions.
struct TabStop {
    int Twips = 0;
    QTextOption::TabType Kind = QTextOption::LeftTab;
    int Leader = 0;  // rtl::TRtfLeader
    bool Bar = false;  // \tb: a bar drawn at the stop
    bool operator==(const TabStop&) const = default;
};

// The whole struct is the key of the Builder's block format cache. \pard replaces it with a fresh
// one, so every default here is the value a paragraph has after \pard.
struct ParaProps {
    int Align = 0;  // 0 left, 1 centre, 2 right, 3 justified
    int Li = 0, Ri = 0, Fi = 0, Sb = 0, Sa = 0;
    bool InTable = false;
    int Itap = 0;            // \itap: table nesting depth (1 outer table)
    bool PageBreak = false;  // \pagebb
    std::vector<TabStop> Tabs;
    // Kind and leader of the stop that the next \tx will make. They live in the paragraph
    // properties so that a group's end restores them like the rest.
    QTextOption::TabType NextTab = QTextOption::LeftTab;
    int NextLeader = 0;
    Border Lines[4];                      // \brdrt \brdrl \brdrb \brdrr, \box
    int Back = 0, Fore = 0, Shading = 0;  // \cbpat, \cfpat, \shading
    bool Bullet = false;                  // \pnlvlblt in the paragraph's {\*\pn ...}
    bool operator==(const ParaProps&) const = default;
};

// Says where the characters of a group go. A nested group starts with a copy of its parent's
// value, so the groups inside a font table or a picture keep feeding the same destination.
enum class Dest : unsigned char { Body, FontTable, ColorTable, Picture, FieldInst, Skip };

// What an opening brace saves and a closing brace restores: one copy is pushed per group, and
// words change the top copy alone, except \pnlvlblt, which marks the group around it.
struct State {
    CharProps C;
    ParaProps P;
    Dest D = Dest::Body;
    int Uc = 1;
    bool NestProps = false;  // in \nesttableprops: row definitions of a nested table
};

constexpr int MaxNesting = 8;  // deeper tables are read into the table at this depth

// \intbl alone gives depth 1, \itap3 gives 3 and \itap12 is held at 8. Outside a table the result
// is 0 whatever Itap holds, and callers use 0 to mean the top level of the text.
int DepthOf(const ParaProps& P) {
    return P.InTable ? qBound(1, P.Itap, MaxNesting) : 0;
}

// Neighbouring text with equal properties shares a run. A picture has a run of its own with empty
// Text, which is why text after a picture starts a new run.
struct Run {
    QString Text;
    CharProps C;
    int Image = -1;  // index into the pictures, or -1 for text
};

// While it is being read a paragraph lives in Reader::Cur; its end moves it into a table cell or
// into the list of top-level items.
struct Para {
    ParaProps P;
    CharProps Mark;  // character format of the paragraph mark
    std::vector<Run> Runs;
    // Kept outside P because P is overwritten from the group's state when the paragraph ends, and
    // the break would be lost with it.
    bool PageBreakBefore = false;  // from \page
};

// Declared ahead because a cell can hold tables and a table holds cells. Cell can point to the
// incomplete type through shared_ptr.
struct Table;

// An index in Nested equal to Paras.size() means that the table comes after the last paragraph. A
// table read after two paragraphs gets index 2.
struct Cell {
    std::vector<Para> Paras;
    // Tables nested in the cell, each before the paragraph of its index.
    std::vector<std::pair<size_t, std::shared_ptr<Table>>> Nested;
};

// What \cellx closes: the properties of one cell of the row definition.
struct CellDef {
    int Right = 0;  // right edge, twips
    Border Lines[4];
    int Back = 0, Fore = 0, Shading = 0;  // \clcbpat, \clcfpat, \clshdng (hundredths of a percent)
    int VAlign = 0;                       // 0 top, 1 centre, 2 bottom
    int HMerge = 0, VMerge = 0;           // 1 first cell of a merge, 2 merged into the one before
};

// A definition stays in force until the next \trowd: CloseRow copies it into the finished row and
// leaves it in the level, so rows that do not repeat it get the same one.
struct RowDef {
    std::vector<CellDef> Cells;
    int Gap = 0;          // \trgaph
    int Left = 0;         // \trleft
    int Align = 0;        // 0 left, 1 centre, 2 right
    // The layout uses the absolute value, so both kinds grow the row and neither cuts text; the
    // sign is kept for the writer.
    int Height = 0;       // \trrh: > 0 at least, < 0 exactly
    bool Header = false;  // \trhdr
    Border Lines[6];      // \trbrdrt l b r, then h (between rows) and v (between cells)
};

// The number of cells read and the number of cells defined can differ. LayGrid lays out the larger
// of the two.
struct Row {
    RowDef Def;
    std::vector<Cell> Cells;
};

// A cell laid on the table's grid of columns; its text is the paragraphs of the model cells it
// holds (a merge keeps the text of the cells it covers).
struct GridCell {
    int Row = 0, Column = 0, Rows = 1, Columns = 1;
    CellDef Def;
    std::vector<std::pair<int, int>> Parts;  // (row, cell) in the model
};

// Rows is filled while parsing; Edges, Left and Grid are empty until LayGrid computes them once
// the table is complete. The Builder needs all of them.
struct Table {
    std::vector<Row> Rows;
    // Strictly increasing and without the zero at the left, so its size is the number of columns
    // and its last value is the table's width.
    std::vector<int> Edges;  // column right edges, twips from the table's left
    int Left = 0;            // table's left edge, twips from the text's left
    std::vector<GridCell> Grid;
};

using Item = std::variant<Para, Table>;

// PicNone also stands for formats that are recognised but not decoded. PicOtherMetafile is not
// decoded either, but its size is read in metafile units. Both end as an empty frame when the
// picture declares a size.
enum PictureKind : int { PicNone, PicPng, PicJpeg, PicDib, PicWmf, PicEmf, PicOtherMetafile };

// Width and Height are the size shown in the text, after scaling and limits; they are independent
// of the pixel size of Image.
struct Picture {
    QImage Image;
    double Width = 0;  // pixels
    double Height = 0;
};

// Several spellings can lead to one value, for example the underline styles that all become Ul.
// Words that imply a value, such as \brdrs or \clbrdrt, share one entry and carry that value as
// the parameter.
enum class Kw : unsigned char {
    Unknown,
    Skip,
    Transparent,
    FontTbl,
    ColorTbl,
    Pict,
    Deff,
    Ansicpg,
    Charset,  // \ansi \mac \pc \pca; parameter: the code page
    Fcharset,
    Cpg,
    Uc,
    U,
    Bin,
    Plain,
    B,
    I,
    Ul,
    UlNone,
    Strike,
    Fs,
    F,
    Cf,
    Cb,
    Highlight,
    Super,
    Sub,
    NoSuperSub,
    Pard,
    Ql,
    Qc,
    Qr,
    Qj,
    Li,
    Ri,
    Fi,
    Sb,
    Sa,
    Tx,
    Tb,
    Tqr,
    Tqc,
    Tqdec,
    Intbl,
    PageBb,
    PnLvlBlt,
    Par,
    Line,
    Tab,
    Page,
    Cell,
    Row,
    Trowd,
    Cellx,
    Trgaph,
    Trleft,
    Trql,
    Trqc,
    Trqr,
    Trrh,
    Trhdr,
    ClBorder,    // parameter: side (Top..Right)
    TrBorder,    // parameter: side, 4 between rows, 5 between cells
    ParaBorder,  // parameter: side, 4 all four (\box), -1 a border not drawn
    BrdrStyle,
    Cbpat,
    Cfpat,
    Shading,
    Leader,  // parameter: rtl::TRtfLeader  // parameter: QTextFrameFormat::BorderStyle
    Brdrw,
    Brdrcf,
    Clcbpat,
    Clcfpat,
    Clshdng,
    Clvertal,  // parameter: 0 top, 1 centre, 2 bottom
    Clmgf,
    Clmrg,
    Clvmgf,
    Clvmrg,
    NestCell,
    NestRow,
    NestTableProps,
    Itap,
    Red,
    Green,
    Blue,
    PngBlip,
    JpegBlip,
    OtherBlip,
    DibBlip,
    WmfBlip,
    EmfBlip,
    OtherMetafile,
    Picw,
    Pich,
    Picwgoal,
    Pichgoal,
    Picscalex,
    Picscaley,
    Emdash,
    Endash,
    Bullet,
    Lquote,
    Rquote,
    Ldblquote,
    Rdblquote,
    Emspace,
    Enspace,
    Qmspace,
    Field,
    FldInst,
    FldRslt,
    // The six words from here to Margb must stay together and in this order: Reader::Word finds
    // the field to fill by subtracting Paperw from the word's value.
    Paperw,
    Paperh,
    Margl,
    Margr,
    Margt,
    Margb,
};

// Built on first use and shared from then on. The keys are string_views of literals, which live as
// long as the program; a key made from a temporary string would dangle.
const std::unordered_map<std::string_view, Kw>& Words() {
    static const std::unordered_map<std::string_view, Kw> Map = [] {
        std::unordered_map<std::string_view, Kw> M = {
            {"fonttbl", Kw::FontTbl},
            {"colortbl", Kw::ColorTbl},
            {"pict", Kw::Pict},
            {"deff", Kw::Deff},
            {"ansicpg", Kw::Ansicpg},
            {"fcharset", Kw::Fcharset},
            {"cpg", Kw::Cpg},
            {"uc", Kw::Uc},
            {"u", Kw::U},
            {"bin", Kw::Bin},
            {"plain", Kw::Plain},
            {"b", Kw::B},
            {"i", Kw::I},
            {"ul", Kw::Ul},
            {"uld", Kw::Ul},
            {"uldb", Kw::Ul},
            {"ulw", Kw::Ul},
            {"uldash", Kw::Ul},
            {"ulth", Kw::Ul},
            {"ulwave", Kw::Ul},
            {"ulnone", Kw::UlNone},
            {"strike", Kw::Strike},
            {"striked", Kw::Strike},
            {"fs", Kw::Fs},
            {"f", Kw::F},
            {"cf", Kw::Cf},
            {"cb", Kw::Cb},
            {"highlight", Kw::Highlight},
            {"super", Kw::Super},
            {"sub", Kw::Sub},
            {"nosupersub", Kw::NoSuperSub},
            {"pard", Kw::Pard},
            {"ql", Kw::Ql},
            {"qc", Kw::Qc},
            {"qr", Kw::Qr},
            {"qj", Kw::Qj},
            {"li", Kw::Li},
            {"ri", Kw::Ri},
            {"fi", Kw::Fi},
            {"sb", Kw::Sb},
            {"sa", Kw::Sa},
            {"tx", Kw::Tx},
            {"tb", Kw::Tb},
            {"tqr", Kw::Tqr},
            {"tqc", Kw::Tqc},
            {"tqdec", Kw::Tqdec},
            {"intbl", Kw::Intbl},
            {"pagebb", Kw::PageBb},
            {"pnlvlblt", Kw::PnLvlBlt},
            {"par", Kw::Par},
            {"sect", Kw::Par},
            {"line", Kw::Line},
            {"tab", Kw::Tab},
            {"page", Kw::Page},
            {"cell", Kw::Cell},
            {"row", Kw::Row},
            {"trowd", Kw::Trowd},
            {"cellx", Kw::Cellx},
            {"trgaph", Kw::Trgaph},
            {"trleft", Kw::Trleft},
            {"trql", Kw::Trql},
            {"trqc", Kw::Trqc},
            {"trqr", Kw::Trqr},
            {"trrh", Kw::Trrh},
            {"trhdr", Kw::Trhdr},
            {"cbpat", Kw::Cbpat},
            {"cfpat", Kw::Cfpat},
            {"shading", Kw::Shading},
            {"brdrw", Kw::Brdrw},
            {"brdrcf", Kw::Brdrcf},
            {"clcbpat", Kw::Clcbpat},
            {"clcfpat", Kw::Clcfpat},
            {"clshdng", Kw::Clshdng},
            {"clmgf", Kw::Clmgf},
            {"clmrg", Kw::Clmrg},
            {"clvmgf", Kw::Clvmgf},
            {"clvmrg", Kw::Clvmrg},
            {"nestcell", Kw::NestCell},
            {"nestrow", Kw::NestRow},
            {"nesttableprops", Kw::NestTableProps},
            {"itap", Kw::Itap},
            {"red", Kw::Red},
            {"green", Kw::Green},
            {"blue", Kw::Blue},
            {"pngblip", Kw::PngBlip},
            {"jpegblip", Kw::JpegBlip},
            {"emfblip", Kw::EmfBlip},
            {"wmetafile", Kw::WmfBlip},
            {"macpict", Kw::OtherBlip},
            {"dibitmap", Kw::DibBlip},
            {"wbitmap", Kw::OtherBlip},
            {"pmmetafile", Kw::OtherMetafile},
            {"picw", Kw::Picw},
            {"pich", Kw::Pich},
            {"picwgoal", Kw::Picwgoal},
            {"pichgoal", Kw::Pichgoal},
            {"picscalex", Kw::Picscalex},
            {"picscaley", Kw::Picscaley},
            {"emdash", Kw::Emdash},
            {"endash", Kw::Endash},
            {"bullet", Kw::Bullet},
            {"lquote", Kw::Lquote},
            {"rquote", Kw::Rquote},
            {"ldblquote", Kw::Ldblquote},
            {"rdblquote", Kw::Rdblquote},
            {"emspace", Kw::Emspace},
            {"enspace", Kw::Enspace},
            {"qmspace", Kw::Qmspace},
            {"field", Kw::Field},
            {"fldinst", Kw::FldInst},
            {"fldrslt", Kw::FldRslt},
            {"paperw", Kw::Paperw},
            {"paperh", Kw::Paperh},
            {"margl", Kw::Margl},
            {"margr", Kw::Margr},
            {"margt", Kw::Margt},
            {"margb", Kw::Margb},
            // Ignorable-destination words we read as if they were not there.
            {"shppict", Kw::Transparent},
        };
        // Groups that hold no body text of their own.
        for (const char* W : {"stylesheet",
                              "info",
                              "header",
                              "headerl",
                              "headerr",
                              "headerf",
                              "footer",
                              "footerl",
                              "footerr",
                              "footerf",
                              "footnote",
                              "nonshppict",
                              "nonesttables",
                              "pn",
                              "pntxta",
                              "pntxtb",
                              "shprslt",
                              "filetbl",
                              "listtable",
                              "listoverridetable",
                              "revtbl",
                              "rsidtbl",
                              "xmlnstbl",
                              "themedata",
                              "colorschememapping",
                              "latentstyles",
                              "datastore",
                              "generator",
                              "txe",
                              "xe",
                              "tc",
                              "annotation",
                              "objdata",
                              "bkmkstart",
                              "bkmkend",
                              "ftnsep",
                              "ftnsepc",
                              "aftnsep",
                              "aftnsepc",
                              "private",
                              "pgdsctbl",
                              "userprops",
                              "docvar",
                              "template",
                              "author",
                              "title",
                              "subject",
                              "operator",
                              "keywords",
                              "comment",
                              "doccomm",
                              "company",
                              "picprop",
                              "blipuid"}) {
            // emplace leaves an existing entry alone, so a word that has a meaning in the table
            // above would keep it even if it were listed here.
            M.emplace(W, Kw::Skip);
        }
        return M;
    }();
    return Map;
}

// The code page of a font's \fcharset; 0 for the document's code page.
int CharsetCodePage(int Charset) {
    // The number comes from the font table. With charset 238, for example, bytes of that font are
    // read as Windows-1250, so 0xB3 is a Polish l with stroke and not a superscript three as in
    // Windows-1252. When the answer is 0 the caller records nothing for the font.
    switch (Charset) {
        case 0:
            return 1252;
        case 77:
            return 10000;
        case 128:
            return 932;
        case 129:
            return 949;
        case 134:
            return 936;
        case 136:
            return 950;
        case 161:
            return 1253;
        case 162:
            return 1254;
        case 163:
            return 1258;
        case 177:
            return 1255;
        case 178:
            return 1256;
        case 186:
            return 1257;
        case 204:
            return 1251;
        case 222:
            return 874;
        case 238:
            return 1250;
        case 254:
            return 437;
        case 255:
            return 850;
        default:
            return 0;  // 1 (default), 2 (symbol) and the rest
    }
}

// In these pages one character can take two bytes, so they cannot be read through a table of 128
// entries and need a converter that remembers the first byte.
bool DoubleByte(int CodePage) {
    return CodePage == 932 || CodePage == 936 || CodePage == 949 || CodePage == 950;
}

// The name of a code page among Qt's converters (ICU's), or nullptr when it has none.
QByteArray CodecName(int CodePage) {
    // Pages that are not listed give an empty array, which KnownCodePage tests before it tries to
    // open a converter.
    switch (CodePage) {
        case 437:
            return "IBM437";
        case 850:
            return "IBM850";
        case 10000:
            return "macintosh";
        case 874:
        case 932:
        case 936:
        case 949:
        case 950:
        case 1250:
        case 1251:
        case 1252:
        case 1253:
        case 1254:
        case 1255:
        case 1256:
        case 1257:
        case 1258:
            return "windows-" + QByteArray::number(CodePage);
        default:
            return {};
    }
}

// Windows-1252 passes without asking Qt because its bytes are read by a table of our own. The
// others are tried for real, since the converters available depend on how Qt was built.
bool KnownCodePage(int CodePage) {
    return CodePage == 1252 ||
           (!CodecName(CodePage).isEmpty() && QStringDecoder(CodecName(CodePage)).isValid());
}

// Text bytes in a code page: Windows-1252 by our own table, other single-byte pages by a table of
// their upper half made once from Qt's converter, double-byte pages through the converter, which
// keeps a lead byte until its trail byte comes.
class TextBytes {
public:
    // The characters byte B completes in CodePage (none for a lead byte).
    QString Decode(unsigned char B, int CodePage) {
        // A change of code page between the two bytes of a character abandons the first one.
        // Without the reset the converter would still hold it and join it to the next byte read in
        // that page.
        if (Lead && CodePage != LeadPage) {
            Lead = false;
            Multi.reset();
        }
        if (DoubleByte(CodePage)) {
            // The converter is kept from call to call because the waiting lead byte is its state;
            // making a new one per byte would lose the first half of every two-byte character.
            if (!Multi || MultiPage != CodePage) {
                Multi.emplace(CodecName(CodePage).constData());
                MultiPage = CodePage;
            }
            const char C = static_cast<char>(B);
            QString Out = Multi->decode(QByteArrayView(&C, 1));
            // No output means that the converter is waiting. In page 932, byte 0x82 gives nothing
            // and sets Lead; byte 0xA0 then completes U+3042 and clears it.
            Lead = Out.isEmpty();
            LeadPage = CodePage;
            return Out;
        }
        // In the single-byte pages the lower half is read as ASCII, so the table needs the 128
        // upper values and no more.
        if (B < 0x80) {
            return QString(QChar(B));
        }
        auto It = High.find(CodePage);
        if (It == High.end()) {
            std::array<char16_t, 128> Table{};
            QStringDecoder D(CodecName(CodePage).constData());
            for (int I = 0; I < 128; ++I) {
                const char C = static_cast<char>(0x80 + I);
                const QString One = D.isValid() ? D.decode(QByteArrayView(&C, 1)) : QString();
                // A byte without a single UTF-16 unit of its own in the page reads as a question
                // mark, so every entry of the table is one character. The reset after it keeps one
                // byte's state out of the next byte's result.
                Table[I] = One.size() == 1 ? One.at(0).unicode() : u'?';
                D.resetState();
            }
            It = High.emplace(CodePage, Table).first;
        }
        // B is at least 0x80 here, so the index is in 0..127: byte 0xE9 reads entry 105.
        return QString(QChar(It->second[B - 0x80]));
    }
    // A lead byte waits for its trail byte.
    bool Pending() const { return Lead; }

private:
    std::unordered_map<int, std::array<char16_t, 128>> High;
    std::optional<QStringDecoder> Multi;
    int MultiPage = 0;
    // True between the lead and the trail byte of a double-byte character. Reader asks through
    // Pending() before it takes either of its shortcuts past this class.
    bool Lead = false;
    int LeadPage = 0;
};

// Words whose value is implied by the word itself: which border, which line style, which alignment.
const std::unordered_map<std::string_view, std::pair<Kw, int>>& ValuedWords() {
    // A number written after one of these words is replaced by the value here, and the word then
    // counts as having a parameter. \brdrs5 therefore still means a solid line.
    static const std::unordered_map<std::string_view, std::pair<Kw, int>> Map = {
        {"clbrdrt", {Kw::ClBorder, SideTop}},
        {"clbrdrl", {Kw::ClBorder, SideLeft}},
        {"clbrdrb", {Kw::ClBorder, SideBottom}},
        {"clbrdrr", {Kw::ClBorder, SideRight}},
        {"trbrdrt", {Kw::TrBorder, SideTop}},
        {"trbrdrl", {Kw::TrBorder, SideLeft}},
        {"trbrdrb", {Kw::TrBorder, SideBottom}},
        {"trbrdrr", {Kw::TrBorder, SideRight}},
        {"trbrdrh", {Kw::TrBorder, 4}},
        {"trbrdrv", {Kw::TrBorder, 5}},
        {"brdrs", {Kw::BrdrStyle, QTextFrameFormat::BorderStyle_Solid}},
        {"brdrth", {Kw::BrdrStyle, QTextFrameFormat::BorderStyle_Solid}},
        {"brdrsh", {Kw::BrdrStyle, QTextFrameFormat::BorderStyle_Solid}},
        {"brdrhair", {Kw::BrdrStyle, QTextFrameFormat::BorderStyle_Solid}},
        {"brdroutset", {Kw::BrdrStyle, QTextFrameFormat::BorderStyle_Outset}},
        {"brdrinset", {Kw::BrdrStyle, QTextFrameFormat::BorderStyle_Inset}},
        {"brdrdb", {Kw::BrdrStyle, QTextFrameFormat::BorderStyle_Double}},
        {"brdrdot", {Kw::BrdrStyle, QTextFrameFormat::BorderStyle_Dotted}},
        {"brdrdash", {Kw::BrdrStyle, QTextFrameFormat::BorderStyle_Dashed}},
        {"brdrdashsm", {Kw::BrdrStyle, QTextFrameFormat::BorderStyle_Dashed}},
        {"brdrdashd", {Kw::BrdrStyle, QTextFrameFormat::BorderStyle_DotDash}},
        {"brdrdashdd", {Kw::BrdrStyle, QTextFrameFormat::BorderStyle_DotDotDash}},
        {"brdrnone", {Kw::BrdrStyle, QTextFrameFormat::BorderStyle_None}},
        {"brdrnil", {Kw::BrdrStyle, QTextFrameFormat::BorderStyle_None}},
        {"brdrtbl", {Kw::BrdrStyle, QTextFrameFormat::BorderStyle_None}},
        {"brdrt", {Kw::ParaBorder, SideTop}},
        {"brdrl", {Kw::ParaBorder, SideLeft}},
        {"brdrb", {Kw::ParaBorder, SideBottom}},
        {"brdrr", {Kw::ParaBorder, SideRight}},
        {"box", {Kw::ParaBorder, 4}},
        {"brdrbtw", {Kw::ParaBorder, -1}},
        {"brdrbar", {Kw::ParaBorder, -1}},
        {"tldot", {Kw::Leader, rtl::RtfLeaderDot}},
        {"tlmdot", {Kw::Leader, rtl::RtfLeaderMiddleDot}},
        {"tlhyph", {Kw::Leader, rtl::RtfLeaderHyphen}},
        {"tlul", {Kw::Leader, rtl::RtfLeaderUnderline}},
        {"tlth", {Kw::Leader, rtl::RtfLeaderThick}},
        {"tleq", {Kw::Leader, rtl::RtfLeaderEqual}},
        {"ansi", {Kw::Charset, 1252}},
        {"mac", {Kw::Charset, 10000}},
        {"pc", {Kw::Charset, 437}},
        {"pca", {Kw::Charset, 850}},
        {"clvertalt", {Kw::Clvertal, 0}},
        {"clvertalc", {Kw::Clvertal, 1}},
        {"clvertalb", {Kw::Clvertal, 2}},
    };
    return Map;
}

// Used in two steps: Parse reads the bytes into the model (Items, Pictures, Fonts, Colors, Fields)
// and may throw; Build then writes the model into a document. Parse moves one cursor, P, through
// the input, and the group stack holds the properties in force at that point.
class Reader {
public:
    // The reader keeps pointers into the bytes and no copy, so the array must stay alive and
    // unchanged until Parse returns.
    explicit Reader(const QByteArray& In)
        : Begin(In.constData()), P(In.constData()), End(In.constData() + In.size()) {}

    void Parse();
    void Build(QTextDocument& Doc) const;

private:
    // Needs a group on the stack. The loop in Parse ensures one while it runs; code that runs
    // after a pop, or in Finish, has to test for an empty stack first.
    State& Top() { return Stack.back(); }
    void PushGroup();
    void PopGroup();
    void ControlWord();
    void ControlSymbol(char C);
    void Word(Kw K, bool HasParam, int Param);
    void Text(char16_t C);
    void PlainText();
    void TextByte(unsigned char B);
    void CodedByte(unsigned char B);
    int CodePage();
    void HexByte();
    void Bin(int N);
    void EndParagraph();
    // TakeProps is false when the text ends inside a cell: the stack may then be empty, and Cur
    // already has the properties it should keep.
    void EndCell(int Depth, bool TakeProps = true);
    void CloseRow(int Depth);
    void FlushTable();
    void LayGrid(Table& T);
    void Finish();
    void StartPicture();
    void EndPicture();
    // A table being read at each nesting depth: Levels[0] is the outer table.
    struct Level {
        // A level fills from the inside out: paragraphs gather in CurCell, finished cells in
        // CurRow, finished rows in Pending, which is handed over when the table ends.
        Table Pending;
        Cell CurCell;
        Row CurRow;
        RowDef Def;        // the row definition in force
        CellDef NextCell;  // properties of the cell the next \cellx closes
    };
    // Depth starts at 1 and levels are created on demand. Growing the vector moves its elements,
    // so a Level reference must not be held across a call with a greater depth; EndCell closes the
    // deeper levels before it takes its reference for this reason.
    Level& L(int Depth) {
        while (static_cast<int>(Levels.size()) < Depth) {
            Levels.emplace_back();
        }
        return Levels[Depth - 1];
    }
    // The level that row definition words describe.
    Level& DefLevel() { return L(Top().NestProps ? qMax(2, DepthOf(Top().P)) : 1); }
    // Cells and paragraphs already stored count; the pending paragraph in Cur does not, so callers
    // that care about it test Cur.Runs as well.
    bool HasRowContent(int Depth) {
        const Level& V = L(Depth);
        return !V.CurRow.Cells.empty() || !V.CurCell.Paras.empty() || !V.CurCell.Nested.empty();
    }
    // Ends the tables deeper than Depth, each into the cell that holds it.
    void CloseLevels(int Depth);
    std::vector<Level> Levels = std::vector<Level>(1);

    const char* const Begin;
    const char* P;
    const char* const End;
    std::vector<State> Stack;
    // Groups inside a skipped group are counted here and not pushed on Stack. Zero therefore means
    // that the next closing brace ends the skipped group itself.
    int SkipDepth = 0;  // nested groups inside a skipped group
    int UcSkip = 0;     // characters still to drop after \u
    // Set by \* and consumed by the next control word, which is then read if it is one of a few
    // known destinations and otherwise skips its whole group.
    bool Ignorable = false;

    int DefaultFont = 0;
    int AnsiCodePage = 1252;
    std::unordered_map<int, int> FontCodePages;  // from \fcharset and \cpg
    TextBytes Bytes;
    std::unordered_map<int, QString> Fonts;
    int FontNum = 0;
    QString FontName;
    std::vector<QColor> Colors;
    int Red = 0, Green = 0, Blue = 0;
    // Tells a black entry, written with three zero components, from an empty entry, which stands
    // for the automatic colour. The components alone would be zero in both cases.
    bool ColorSet = false;

    // Data of the picture being read. One is enough, because a \pict inside a picture group does
    // not start another.
    struct {
        int Kind = PicNone;
        int Picw = 0, Pich = 0, Goalw = 0, Goalh = 0, Scalex = 100, Scaley = 100;
        QByteArray Data;
        // The first hex digit of a byte whose second digit has not come yet, or -1.
        int Nibble = -1;
    } Pic;
    std::vector<Picture> Pictures;
    qint64 TotalPixels = 0;

    Para Cur;
    std::vector<Item> Items;
    // The borders that \brdr words describe: of the next cell, of the row or of the paragraph;
    // Side 4 is all four.
    enum class TargetKind : unsigned char { None, Cell, Row, Para } Target = TargetKind::None;
    int TargetSide = 0;
    template <typename Fn>
    void ForTarget(Fn&& F);
    // Summed over all tables of the text, nested ones included, as LayGrid lays each out.
    qint64 TableCells = 0;
    // Zero when the group holding that text has been closed or nothing has been added yet; no open
    // group has depth 0.
    int ContentDepth = 0;  // group depth of the pending paragraph's last text

    // Fields: the instructions read (MERGEFIELD and HYPERLINK fields are kept), and the field
    // groups open, each with its group depth, its instruction's index and whether its result
    // had text.
    struct OpenField {
        // The stack size inside the group that \field stands in; PopGroup compares it to know when
        // the field ends.
        int Depth;
        // Stays -1 until the instruction has been read, and for kinds of field that are not kept;
        // their results are then read as ordinary text.
        int Index = -1;
    };
    std::vector<QString> Fields;
    // Gets an entry whenever Fields does, so one index serves both.
    std::vector<char> FieldResults;  // by field: its result has text
    std::vector<OpenField> FieldStack;
    QString FieldInst;
    // \paperw \paperh \margl \margr \margt \margb in twips; 0 where not given.
    rtl::TRtfPageSetup Page;
    // Adds a text run to the pending paragraph.
    void AddText(const QString& T);
};

void Reader::PushGroup() {
    UcSkip = 0;
    if (!Stack.empty() && Top().D == Dest::Skip) {
        // A skipped group adds no state, but its nesting still counts towards the same limit as
        // the groups on the stack.
        if (++SkipDepth + static_cast<int>(Stack.size()) > rtl::RtfMaxDepth) {
            Fail(QStringLiteral("grupos aninhados além de %1 níveis").arg(rtl::RtfMaxDepth));
        }
        return;
    }
    if (static_cast<int>(Stack.size()) >= rtl::RtfMaxDepth) {
        Fail(QStringLiteral("grupos aninhados além de %1 níveis").arg(rtl::RtfMaxDepth));
    }
    // The new group starts with everything its parent has in force. Parse puts the outer group on
    // the stack before any brace reaches this point, so there is a state to copy.
    Stack.push_back(Stack.back());
}

void Reader::PopGroup() {
    UcSkip = 0;
    if (SkipDepth > 0) {
        --SkipDepth;
        return;
    }
    // The destination is noted before the pop, because what follows is in two halves: work that
    // needs the closing group's state comes first, work that adds to the surrounding group comes
    // after Stack.pop_back().
    const Dest D = Top().D;
    // Stores an entry that was not closed by a semicolon, as in {\f0 Arial}. After a semicolon
    // FontName is empty and nothing is stored twice.
    if (D == Dest::FontTable && !FontName.isEmpty()) {
        Fonts[FontNum] = FontName.trimmed();
        FontName.clear();
    }
    // This counts for text that ends without \par. In {\rtf1{\qc Title}} the inner group closes at
    // depth 2, where the text ended, so the centring is taken then; when the outer group closes no
    // state is left to take it from.
    if (D == Dest::Body && static_cast<int>(Stack.size()) == ContentDepth) {
        // The paragraph keeps the properties it had in the group its text ends in.
        Cur.P = Top().P;
        Cur.Mark = Top().C;
        ContentDepth = 0;
    }
    // Groups inside an instruction inherit its destination, so the instruction is complete when
    // the group around the closing one is no longer part of it. In {\*\fldinst{\b MERGEFIELD
    // }CLIENTE} the inner brace changes nothing and both pieces are joined.
    if (D == Dest::FieldInst && (Stack.size() < 2 || Stack[Stack.size() - 2].D != Dest::FieldInst) &&
        !FieldStack.empty()) {
        const QString Inst = FieldInst.simplified();
        FieldInst.clear();
        const QString Kind = Inst.section(u' ', 0, 0).toUpper();
        // After simplified() the words are separated by single spaces, so the first section is the
        // kind of field. Kinds other than these two, and fields beyond the count, get no entry;
        // their result stays as text.
        if ((Kind == u"MERGEFIELD" || Kind == u"HYPERLINK") && Fields.size() < 100000) {
            Fields.push_back(Inst);
            FieldResults.push_back(0);
            FieldStack.back().Index = static_cast<int>(Fields.size()) - 1;
        }
    }
    int Fechado = -1;  // the field whose group this is
    if (!FieldStack.empty() && FieldStack.back().Depth == static_cast<int>(Stack.size())) {
        Fechado = FieldStack.back().Index;
        FieldStack.pop_back();
    }
    Stack.pop_back();
    // A merge field without a result shows its name.
    if (Fechado >= 0 && !FieldResults[static_cast<size_t>(Fechado)] && !Stack.empty() && Top().D == Dest::Body) {
        const QString& Inst = Fields[static_cast<size_t>(Fechado)];
        if (Inst.startsWith(u"MERGEFIELD", Qt::CaseInsensitive)) {
            // The name is written with the surrounding group's format plus the field's index, and
            // the format is then put back so that text after the field does not become part of it.
            // {\field{\*\fldinst MERGEFIELD CLIENTE}{\fldrslt}} reads as CLIENTE.
            const CharProps Antes = Top().C;
            Top().C.Field = Fechado;
            AddText(rtl::RtfFieldName(Inst));
            Top().C = Antes;
        }
    }
    // Groups nested in a picture have the same destination, so the picture is finished when the
    // outermost of them closes. By now the top of the stack is the group that receives it.
    if (D == Dest::Picture && (Stack.empty() || Top().D != Dest::Picture)) {
        EndPicture();
    }
}

void Reader::AddText(const QString& T) {
    const State& S = Top();
    // A new run starts when the format differs from the last run's or when the last run is a
    // picture. Otherwise the text is appended, which keeps a word that arrives byte by byte in one
    // run.
    if (Cur.Runs.empty() || Cur.Runs.back().Image >= 0 || !(Cur.Runs.back().C == S.C)) {
        if (Cur.Runs.empty()) {
            Cur.P = S.P;
        }
        Cur.Runs.push_back(Run{QString(), S.C, -1});
    }
    Cur.Runs.back().Text.append(T);
    ContentDepth = static_cast<int>(Stack.size());
    // Text in a field's result marks the field as having one, so PopGroup does not add the field's
    // name after it.
    if (S.C.Field >= 0) {
        FieldResults[static_cast<size_t>(S.C.Field)] = 1;
    }
}

void Reader::Parse() {
    const char* Q = P;
    // A UTF-8 byte order mark and blank characters are accepted before the opening brace; anything
    // else there refuses the text.
    if (End - Q >= 3 && static_cast<unsigned char>(Q[0]) == 0xEF &&
        static_cast<unsigned char>(Q[1]) == 0xBB && static_cast<unsigned char>(Q[2]) == 0xBF) {
        Q += 3;
    }
    while (Q < End && (*Q == ' ' || *Q == '\t' || *Q == '\r' || *Q == '\n')) {
        ++Q;
    }
    if (End - Q < 5 || std::string_view(Q, 5) != "{\\rtf") {
        Fail(QStringLiteral("falta o cabeçalho {\\rtf"));
    }
    // The opening brace is passed over here and the state added below stands for its group. The
    // word \rtf itself is then read like the others, found unknown and ignored.
    P = Q + 1;
    Stack.reserve(64);
    Stack.emplace_back();
    Cur.P = Top().P;
    // The loop also ends when the outer group closes, so bytes after the final brace are not read.
    while (P < End && !Stack.empty()) {
        const char C = *P;
        switch (C) {
            case '{':
                ++P;
                Ignorable = false;
                PushGroup();
                break;
            case '}':
                ++P;
                Ignorable = false;
                PopGroup();
                break;
            case '\\':
                ++P;
                // A lone backslash as the last byte has nothing to introduce and is dropped.
                if (P >= End) {
                    break;
                }
                if ((*P >= 'a' && *P <= 'z') || (*P >= 'A' && *P <= 'Z')) {
                    ControlWord();
                } else {
                    ControlSymbol(*P++);
                }
                break;
            // Line ends in the file are layout of the source and not text. They also leave
            // Ignorable as it is, so a line end between \* and its word does no harm.
            case '\r':
            case '\n':
                ++P;
                break;
            default:
                Ignorable = false;
                if (UcSkip == 0 && Top().D == Dest::Body && C >= 0x20 && C < 0x7F && !Bytes.Pending()) {
                    PlainText();
                } else {
                    ++P;
                    TextByte(static_cast<unsigned char>(C));
                }
                break;
        }
    }
    Finish();
}

void Reader::ControlWord() {
    const char* const W = P;
    while (P < End && ((*P >= 'a' && *P <= 'z') || (*P >= 'A' && *P <= 'Z'))) {
        ++P;
        if (P - W > MaxWordLetters) {
            Fail(QStringLiteral("palavra de controle com mais de %1 letras").arg(MaxWordLetters));
        }
    }
    const std::string_view Name(W, static_cast<size_t>(P - W));
    bool HasParam = false;
    qint64 Value = 0;
    bool Negative = false;
    // A hyphen belongs to the number when a digit follows. In \b-x it is text: the word is \b and
    // the characters are -x.
    if (P < End && *P == '-' && P + 1 < End && *(P + 1) >= '0' && *(P + 1) <= '9') {
        Negative = true;
        ++P;
    }
    if (P < End && *P >= '0' && *P <= '9') {
        HasParam = true;
        int Digits = 0;
        while (P < End && *P >= '0' && *P <= '9') {
            Value = Value * 10 + (*P - '0');
            ++P;
            // One more than INT_MAX is let through here because the sign is not applied yet:
            // -2147483648 is valid. The test after the sign refuses the positive value. The limits
            // on digits and value also keep the qint64 from overflowing.
            if (++Digits > 10 || Value > static_cast<qint64>(INT_MAX) + 1) {
                Fail(QStringLiteral("parâmetro numérico fora do intervalo em \\%1")
                         .arg(QLatin1StringView(Name.data(), Name.size())));
            }
        }
        if (Negative) {
            Value = -Value;
        }
        if (Value > INT_MAX || Value < INT_MIN) {
            Fail(QStringLiteral("parâmetro numérico fora do intervalo em \\%1")
                     .arg(QLatin1StringView(Name.data(), Name.size())));
        }
    }
    // One space after a control word ends the word and is no text; a second space is.
    if (P < End && *P == ' ') {
        ++P;
    }
    const auto& Map = Words();
    const auto It = Map.find(Name);
    Kw K = It == Map.end() ? Kw::Unknown : It->second;
    if (K == Kw::Unknown) {
        const auto& Valued = ValuedWords();
        if (const auto V = Valued.find(Name); V != Valued.end()) {
            K = V->second.first;
            HasParam = true;
            Value = V->second.second;
        }
    }
    const bool WasIgnorable = Ignorable;
    Ignorable = false;
    // Inside a skipped group words have no effect, with two exceptions. The bytes of \bin must be
    // jumped over, since braces among them would otherwise be counted as groups.
    if (Top().D == Dest::Skip) {
        if (K == Kw::Bin && HasParam) {
            Bin(static_cast<int>(Value));
        }
        // A bullet level in a paragraph's numbering group (its text is skipped): the paragraph
        // around the group is a bullet item.
        if (K == Kw::PnLvlBlt && Stack.size() >= 2) {
            // Nested skipped groups are not on the stack, so the entry below the top is the group
            // around the skipped one however deep the word stands. The mark lasts until that group
            // ends or \pard resets it.
            Stack[Stack.size() - 2].P.Bullet = true;
        }
        return;
    }
    // A control word counts as one fallback character and is dropped whole. \bin is let through
    // because Bin has to pass its data and does the counting itself.
    if (UcSkip > 0 && K != Kw::Bin) {
        --UcSkip;
        return;
    }
    // After \* a word that is not among these hides its group: {\*\foo text} gives nothing, while
    // {\foo text} without the star gives its text.
    if (WasIgnorable && K != Kw::Transparent && K != Kw::FontTbl && K != Kw::ColorTbl && K != Kw::Pict &&
        K != Kw::NestTableProps && K != Kw::FldInst) {
        K = Kw::Skip;
    }
    Word(K, HasParam, static_cast<int>(Value));
}

void Reader::ControlSymbol(char C) {
    if (C == '*') {
        Ignorable = true;
        return;
    }
    Ignorable = false;
    if (Top().D == Dest::Skip) {
        if (C == '\'') {
            // The two hex digits are data, not braces or backslashes.
            for (int I = 0; I < 2 && P < End && std::isxdigit(static_cast<unsigned char>(*P)); ++I) {
                ++P;
            }
        }
        return;
    }
    switch (C) {
        case '\'':
            HexByte();
            return;
        case '\\':
        case '{':
        case '}':
            TextByte(static_cast<unsigned char>(C));
            return;
        case '\r':
        case '\n':
            // A backslash before a line end means \par, unless it stands where a fallback
            // character is expected.
            if (UcSkip > 0) {
                --UcSkip;
                return;
            }
            Word(Kw::Par, false, 0);
            return;
        case '~':
            Text(u'\u00A0');
            return;
        case '_':
            Text(u'\u2011');
            return;
        default:
            // \- (optional hyphen), \| and \: and unknown symbols are dropped.
            if (UcSkip > 0) {
                --UcSkip;
            }
            return;
    }
}

// Takes both letter cases; -1 marks a character that is no hex digit, including the one callers
// substitute at the end of the input.
int HexValue(char C) {
    if (C >= '0' && C <= '9')
        return C - '0';
    if (C >= 'a' && C <= 'f')
        return C - 'a' + 10;
    if (C >= 'A' && C <= 'F')
        return C - 'A' + 10;
    return -1;
}

void Reader::HexByte() {
    const int H = P < End ? HexValue(*P) : -1;
    const int L = P + 1 < End ? HexValue(*(P + 1)) : -1;
    if (H < 0 || L < 0) {
        // A broken \' escape is dropped, as word processors do.
        if (H >= 0) {
            // A single valid digit is taken with the escape, but the character after it is left.
            // In \'4} the brace must still close its group. With no valid digit nothing is taken.
            ++P;
        }
        return;
    }
    P += 2;
    // For \'e9 the digits are 14 and 9, which give 14 x 16 + 9 = 233, an e with acute accent in
    // Windows-1252.
    const unsigned char B = static_cast<unsigned char>(H * 16 + L);
    if (UcSkip > 0) {
        --UcSkip;
        return;
    }
    if (Top().D == Dest::Picture) {
        return;
    }
    CodedByte(B);
}

int Reader::CodePage() {
    const State& S = Top();
    // A font's name is decoded with the page of the font being defined. Elsewhere the font in
    // force decides, with -1 standing for the \deff font; a font without a page of its own uses
    // the document's.
    const int Font = S.D == Dest::FontTable ? FontNum : S.C.Font < 0 ? DefaultFont : S.C.Font;
    const auto It = FontCodePages.find(Font);
    return It != FontCodePages.end() ? It->second : AnsiCodePage;
}

// A byte of text in the code page of the font in force, or of the document.
void Reader::CodedByte(unsigned char B) {
    const int Page = CodePage();
    // With a lead byte waiting even a Windows-1252 byte goes through Decode, which discards the
    // abandoned lead.
    if (Page == 1252 && !Bytes.Pending()) {
        Text(B < 0x80 ? char16_t(B) : rtl::codepage::ToChar(B));
        return;
    }
    // There may be no character for a lead byte, or several; each one passes the filter in Text.
    for (const QChar C : Bytes.Decode(B, Page)) {
        Text(C.unicode());
    }
}

void Reader::Bin(int N) {
    // The length is checked against what is left before it is used, so neither the copy nor the
    // cursor can pass the end of the input.
    if (N < 0 || N > End - P) {
        Fail(QStringLiteral("\\bin além do fim do texto"));
    }
    if (Top().D == Dest::Picture) {
        Pic.Data.append(P, N);
    }
    P += N;
    if (UcSkip > 0) {
        --UcSkip;
    }
}

void Reader::TextByte(unsigned char B) {
    const Dest D = Top().D;
    if (D == Dest::Skip) {
        return;
    }
    if (D == Dest::Picture) {
        // Picture data is hex text, two digits a byte: 4 and D arrive in two calls and append 0x4D
        // in the second. Blanks between digits are allowed and line ends are removed by Parse;
        // other characters refuse the text.
        const int V = HexValue(static_cast<char>(B));
        if (V < 0) {
            if (B == ' ' || B == '\t') {
                return;
            }
            Fail(QStringLiteral("dados de imagem não hexadecimais"));
        }
        if (Pic.Nibble < 0) {
            Pic.Nibble = V;
        } else {
            Pic.Data.append(static_cast<char>(Pic.Nibble * 16 + V));
            Pic.Nibble = -1;
        }
        return;
    }
    if (UcSkip > 0) {
        --UcSkip;
        return;
    }
    CodedByte(B);
}

// A stretch of printable ASCII text in the body, added at once.
void Reader::PlainText() {
    // Parse calls this on a byte that meets the loop's test, so at least one byte is consumed. The
    // filter in Text is not needed for printable ASCII, and the stretch ends at the bytes that
    // Parse has to interpret.
    const char* const From = P;
    while (P < End && *P >= 0x20 && *P < 0x7F && *P != '\\' && *P != '{' && *P != '}') {
        ++P;
    }
    AddText(QString(QLatin1StringView(From, P - From)));
}

void Reader::Text(char16_t C) {
    // Characters that would break the document's structure (paragraph and frame marks, object
    // placeholders) or control characters other than tab never reach it.
    if ((C < 0x20 && C != u'\t') || C == 0x2029 || C == 0xFDD0 || C == 0xFDD1 || C == 0xFFFC || C == 0xFFFE ||
        C == 0xFFFF) {
        return;
    }
    State& S = Top();
    switch (S.D) {
        case Dest::Body:
            AddText(QString(QChar(C)));
            return;
        case Dest::FieldInst:
            // Longer instructions are cut at this length, while the characters after it are still
            // consumed.
            if (FieldInst.size() < 2048) {
                FieldInst.append(QChar(C));
            }
            return;
        case Dest::FontTable:
            // The semicolon ends a font's name. Fonts are stored under the number last given by
            // \f, so the order of the entries does not matter.
            if (C == u';') {
                Fonts[FontNum] = FontName.trimmed();
                FontName.clear();
            } else {
                FontName.append(QChar(C));
            }
            return;
        case Dest::ColorTable:
            if (C == u';') {
                // The position in the list is the number that \cf and \cbpat use. A table usually
                // opens with a lone semicolon, which makes entry 0 an invalid colour: automatic.
                Colors.push_back(ColorSet ? QColor(Red, Green, Blue) : QColor());
                Red = Green = Blue = 0;
                ColorSet = false;
            }
            return;
        default:
            return;
    }
}

// Handled in stages. Words that select a destination or mean the same anywhere come first; then
// the font table, the colour table and the picture each pick out their own words; the rest apply
// to body text. ControlWord has already dealt with skipped groups.
void Reader::Word(Kw K, bool HasParam, int Param) {
    State& S = Top();
    CharProps& C = S.C;
    ParaProps& Pp = S.P;
    // Toggle words are on without a number or with one other than zero: \b and \b1 turn bold on,
    // \b0 turns it off.
    const bool On = !HasParam || Param != 0;
    switch (K) {
        case Kw::Unknown:
            return;
        case Kw::Skip:
            S.D = Dest::Skip;
            // Counting of nested groups starts from this group, which is on the stack and is
            // removed by the pop that finds the count at zero.
            SkipDepth = 0;
            return;
        // Leaves the destination alone, so the picture inside \shppict is read as part of the
        // text. Its twin in \nonshppict is skipped, and the picture does not appear twice.
        case Kw::Transparent:
            return;
        case Kw::NestTableProps:
            S.NestProps = true;
            return;
        case Kw::FontTbl:
            S.D = Dest::FontTable;
            return;
        case Kw::ColorTbl:
            S.D = Dest::ColorTable;
            return;
        case Kw::Pict:
            // Picture settings are reset at the first \pict; a repeated one inside the same
            // picture must not discard the data already read.
            if (S.D != Dest::Picture) {
                StartPicture();
                S.D = Dest::Picture;
            }
            return;
        case Kw::Deff:
            DefaultFont = Param;
            return;
        case Kw::Ansicpg:
        case Kw::Charset:
            // A code page without a converter leaves the one in force.
            if (KnownCodePage(Param)) {
                AnsiCodePage = Param;
            }
            return;
        case Kw::Uc:
            S.Uc = qBound(0, Param, 16);
            return;
        case Kw::U: {
            if (!HasParam || Param < -32768 || Param > 65535) {
                Fail(QStringLiteral("\\u fora do intervalo"));
            }
            // The number is a signed 16-bit value in many texts: -3913 means 65536 - 3913 = 61623,
            // or U+F0B7. A character beyond U+FFFF arrives as two such words, one for each
            // surrogate.
            Text(static_cast<char16_t>(Param < 0 ? Param + 65536 : Param));
            UcSkip = S.Uc;
            return;
        }
        case Kw::Bin:
            Bin(HasParam ? Param : 0);
            return;
        default:
            break;
    }
    if (S.D == Dest::FontTable) {
        if (K == Kw::Fcharset || K == Kw::Cpg) {
            const int Page = K == Kw::Cpg ? Param : CharsetCodePage(Param);
            // A charset that stands for no page, or one without a converter, records nothing, and
            // the font then uses the document's page.
            if (Page != 0 && KnownCodePage(Page)) {
                FontCodePages[FontNum] = Page;
            }
            return;
        }
        // \f opens an entry. A name still waiting for its semicolon is stored under the old number
        // before the number changes.
        if (K == Kw::F) {
            if (!FontName.isEmpty()) {
                Fonts[FontNum] = FontName.trimmed();
                FontName.clear();
            }
            FontNum = Param;
        }
        return;
    }
    if (S.D == Dest::ColorTable) {
        // A word without a number arrives with 0, so \red alone is a component of zero and still
        // makes the entry a real colour.
        const int V = qBound(0, Param, 255);
        switch (K) {
            case Kw::Red:
                Red = V;
                ColorSet = true;
                break;
            case Kw::Green:
                Green = V;
                ColorSet = true;
                break;
            case Kw::Blue:
                Blue = V;
                ColorSet = true;
                break;
            default:
                break;
        }
        return;
    }
    if (S.D == Dest::Picture) {
        switch (K) {
            case Kw::PngBlip:
                Pic.Kind = PicPng;
                break;
            case Kw::JpegBlip:
                Pic.Kind = PicJpeg;
                break;
            case Kw::DibBlip:
                Pic.Kind = PicDib;
                break;
            case Kw::WmfBlip:
                Pic.Kind = PicWmf;
                break;
            case Kw::EmfBlip:
                Pic.Kind = PicEmf;
                break;
            case Kw::OtherMetafile:
                Pic.Kind = PicOtherMetafile;
                break;
            case Kw::OtherBlip:
                // Shown as an empty frame if the picture declares a size.
                Pic.Kind = PicNone;
                break;
            case Kw::Picw:
                Pic.Picw = Param;
                break;
            case Kw::Pich:
                Pic.Pich = Param;
                break;
            case Kw::Picwgoal:
                Pic.Goalw = Param;
                break;
            case Kw::Pichgoal:
                Pic.Goalh = Param;
                break;
            case Kw::Picscalex:
                Pic.Scalex = Param;
                break;
            case Kw::Picscaley:
                Pic.Scaley = Param;
                break;
            default:
                break;
        }
        return;
    }
    if (S.D != Dest::Body) {
        return;
    }
    switch (K) {
        case Kw::Plain: {
            // A field's result stays one through \plain.
            const int Field = C.Field;
            C = CharProps();
            C.Field = Field;
            return;
        }
        case Kw::Field:
            // One field a group.
            if (S.D == Dest::Body &&
                (FieldStack.empty() || FieldStack.back().Depth != static_cast<int>(Stack.size()))) {
                // The test above keeps a repeated \field in the same group from opening a second
                // entry, which would be left on the stack when the group ends.
                FieldStack.push_back(OpenField{static_cast<int>(Stack.size())});
            }
            return;
        case Kw::FldInst:
            // An instruction outside a field has nothing to belong to, so its text is skipped and
            // does not show up in the body.
            if (S.D == Dest::Body && !FieldStack.empty()) {
                S.D = Dest::FieldInst;
                FieldInst.clear();
            } else {
                S.D = Dest::Skip;
                SkipDepth = 0;
            }
            return;
        case Kw::FldRslt:
            // The index is set in the group of the result, so it is undone by that group's end.
            // The instruction has to come before the result, because the index exists once the
            // instruction's group has closed.
            if (!FieldStack.empty() && FieldStack.back().Index >= 0) {
                C.Field = FieldStack.back().Index;
            }
            return;
        case Kw::Paperw:
        case Kw::Paperh:
        case Kw::Margl:
        case Kw::Margr:
        case Kw::Margt:
        case Kw::Margb: {
            if (S.D != Dest::Body || !HasParam) {
                return;
            }
            const int V = qBound(0, Param, MaxTwips);
            // Listed in the order of the words in Kw; the two must change together. For \margr the
            // index is 3, the right margin.
            int* const Alvos[] = {&Page.PaperWidth, &Page.PaperHeight, &Page.Left,
                                  &Page.Right,      &Page.Top,         &Page.Bottom};
            *Alvos[static_cast<int>(K) - static_cast<int>(Kw::Paperw)] = V;
            return;
        }
        case Kw::B:
            C.Bold = On;
            return;
        case Kw::I:
            C.Italic = On;
            return;
        case Kw::Ul:
            C.Underline = On;
            return;
        case Kw::UlNone:
            C.Underline = false;
            return;
        case Kw::Strike:
            C.Strike = On;
            return;
        case Kw::Fs:
            // 3276 half points are 1638 points. The lower bound keeps the font size above zero.
            C.HalfPoints = HasParam ? qBound(1, Param, 3276) : 24;
            return;
        case Kw::F:
            C.Font = HasParam ? Param : -1;
            return;
        case Kw::Cf:
            // Stored without checking it against the colour table; the Builder resolves it after
            // the whole text has been read, and a number outside the table means automatic.
            C.Color = qMax(0, Param);
            return;
        case Kw::Cb:
        case Kw::Highlight:
            C.Back = qMax(0, Param);
            return;
        case Kw::Super:
            C.VAlign = 1;
            return;
        case Kw::Sub:
            C.VAlign = -1;
            return;
        case Kw::NoSuperSub:
            C.VAlign = 0;
            return;
        case Kw::Pard:
            // This also takes the paragraph out of its table, so text in a cell has to repeat
            // \intbl or \itap after \pard.
            Pp = ParaProps();
            return;
        case Kw::Ql:
            Pp.Align = 0;
            return;
        case Kw::Qc:
            Pp.Align = 1;
            return;
        case Kw::Qr:
            Pp.Align = 2;
            return;
        case Kw::Qj:
            Pp.Align = 3;
            return;
        case Kw::Li:
            Pp.Li = ClampTwips(Param);
            return;
        case Kw::Ri:
            Pp.Ri = ClampTwips(Param);
            return;
        case Kw::Fi:
            Pp.Fi = ClampTwips(Param);
            return;
        case Kw::Sb:
            Pp.Sb = qBound(0, Param, MaxTwips);
            return;
        case Kw::Sa:
            Pp.Sa = qBound(0, Param, MaxTwips);
            return;
        // Like the leader words, it describes the next \tx and is cleared there. In
        // \tqr\tx3000\tx6000 the first stop is a right tab, the second a left one.
        case Kw::Tqr:
            Pp.NextTab = QTextOption::RightTab;
            return;
        case Kw::Tqc:
            Pp.NextTab = QTextOption::CenterTab;
            return;
        case Kw::Tqdec:
            Pp.NextTab = QTextOption::DelimiterTab;
            return;
        case Kw::Tx:
        case Kw::Tb:
            if (static_cast<int>(Pp.Tabs.size()) < MaxTabs) {
                // A bar stop is a left stop to the layout.
                const bool Bar = K == Kw::Tb;
                Pp.Tabs.push_back(TabStop{qBound(0, Param, MaxTwips), Bar ? QTextOption::LeftTab : Pp.NextTab,
                                          Bar ? 0 : Pp.NextLeader, Bar});
            }
            // Reset even when the stop was dropped for being over the limit, so its kind does not
            // pass to a later one.
            Pp.NextTab = QTextOption::LeftTab;
            Pp.NextLeader = 0;
            return;
        case Kw::Intbl:
            Pp.InTable = On;
            return;
        case Kw::Itap:
            // \itap both gives the depth and decides whether the paragraph is in a table: \itap0
            // takes it out, \itap1 puts it in the outer table.
            Pp.Itap = qMax(0, Param);
            Pp.InTable = Pp.Itap > 0;
            return;
        case Kw::PageBb:
            Pp.PageBreak = On;
            return;
        case Kw::Par:
            EndParagraph();
            return;
        case Kw::NestCell:
            // At least depth 2, so that a nested cell whose paragraph lacks \itap does not end up
            // in the outer table.
            EndCell(qMax(2, DepthOf(Top().P)));
            return;
        case Kw::NestRow: {
            const int Depth = qMax(2, DepthOf(Top().P));
            // Deeper tables are closed first, because they belong in the cell that is still open
            // in this row. Text left without a closing \nestcell then becomes the row's last cell.
            CloseLevels(Depth);
            if (!Cur.Runs.empty()) {
                EndCell(Depth);
            }
            CloseRow(Depth);
            return;
        }
        case Kw::Line:
            Text(u'\u2028');
            return;
        case Kw::Tab:
            Text(u'\t');
            return;
        case Kw::Page:
            // A page break in the middle of a paragraph splits it, and the part after the break
            // carries the mark. With no text yet the pending paragraph is marked and no empty one
            // is added.
            if (!Cur.Runs.empty()) {
                EndParagraph();
            }
            Cur.PageBreakBefore = true;
            return;
        case Kw::Cell:
            EndCell(1);
            return;
        case Kw::Row:
            // The same order as for a nested row: inner tables first, then text left without
            // \cell, then the row.
            CloseLevels(1);
            if (!Cur.Runs.empty()) {
                EndCell(1);
            }
            CloseRow(1);
            return;
        case Kw::Trowd:
            // Clears the row's definition and the properties collected for its first cell. The
            // border target is dropped too, so a stray \brdr word cannot change a side chosen
            // before.
            DefLevel().Def = RowDef();
            DefLevel().NextCell = CellDef();
            Target = TargetKind::None;
            return;
        case Kw::Cellx:
            if (static_cast<int>(DefLevel().Def.Cells.size()) >= rtl::RtfMaxColumns) {
                Fail(QStringLiteral("tabela com mais de %1 colunas").arg(rtl::RtfMaxColumns));
            }
            DefLevel().NextCell.Right = ClampTwips(Param);
            // The properties gathered since the previous \cellx become this cell's, and the next
            // cell starts from defaults; borders and shading do not carry over from cell to cell.
            DefLevel().Def.Cells.push_back(std::exchange(DefLevel().NextCell, CellDef()));
            Target = TargetKind::None;
            return;
        case Kw::Trgaph:
            // 1440 twips are one inch, 96 pixels. The gap becomes the padding of the table's
            // cells.
            DefLevel().Def.Gap = qBound(0, Param, 1440);
            return;
        case Kw::Trleft:
            DefLevel().Def.Left = ClampTwips(Param);
            return;
        case Kw::Trql:
        case Kw::Trqc:
        case Kw::Trqr:
            DefLevel().Def.Align = K == Kw::Trql ? 0 : K == Kw::Trqc ? 1 : 2;
            return;
        case Kw::Trrh:
            DefLevel().Def.Height = ClampTwips(Param);
            return;
        case Kw::Trhdr:
            DefLevel().Def.Header = On;
            return;
        case Kw::ClBorder:
        case Kw::TrBorder:
        case Kw::ParaBorder:
            Target = K == Kw::ClBorder   ? TargetKind::Cell
                     : K == Kw::TrBorder ? TargetKind::Row
                                         : TargetKind::Para;
            TargetSide = Param;
            // Naming a side clears it, and the words after it fill it in. After
            // \clbrdrt\brdrs\brdrw15 the next cell's top line is solid and 15 twips wide, one
            // pixel.
            ForTarget([](Border& B) { B = Border(); });
            return;
        case Kw::BrdrStyle:
            ForTarget([Param](Border& B) { B.Style = Param; });
            return;
        case Kw::Brdrw:
            ForTarget([Param](Border& B) { B.Twips = qBound(0, Param, 1440); });
            return;
        case Kw::Brdrcf:
            ForTarget([Param](Border& B) { B.Color = qMax(0, Param); });
            return;
        case Kw::Cbpat:
            Pp.Back = qMax(0, Param);
            return;
        case Kw::Cfpat:
            Pp.Fore = qMax(0, Param);
            return;
        case Kw::Shading:
            // Shares are in hundredths of a percent: 10000 is the pattern colour alone and 2500 is
            // a quarter of it over the background.
            Pp.Shading = qBound(0, Param, 10000);
            return;
        case Kw::Leader:
            Pp.NextLeader = Param;
            return;
        case Kw::Clcbpat:
            DefLevel().NextCell.Back = qMax(0, Param);
            return;
        case Kw::Clcfpat:
            DefLevel().NextCell.Fore = qMax(0, Param);
            return;
        case Kw::Clshdng:
            DefLevel().NextCell.Shading = qBound(0, Param, 10000);
            return;
        case Kw::Clvertal:
            DefLevel().NextCell.VAlign = Param;
            return;
        case Kw::Clmgf:
        case Kw::Clmrg:
            DefLevel().NextCell.HMerge = K == Kw::Clmgf ? 1 : 2;
            return;
        case Kw::Clvmgf:
        case Kw::Clvmrg:
            DefLevel().NextCell.VMerge = K == Kw::Clvmgf ? 1 : 2;
            return;
        case Kw::Emdash:
            Text(u'\u2014');
            return;
        case Kw::Endash:
            Text(u'\u2013');
            return;
        case Kw::Bullet:
            Text(u'\u2022');
            return;
        case Kw::Lquote:
            Text(u'\u2018');
            return;
        case Kw::Rquote:
            Text(u'\u2019');
            return;
        case Kw::Ldblquote:
            Text(u'\u201C');
            return;
        case Kw::Rdblquote:
            Text(u'\u201D');
            return;
        case Kw::Emspace:
            Text(u'\u2003');
            return;
        case Kw::Enspace:
            Text(u'\u2002');
            return;
        case Kw::Qmspace:
            Text(u'\u2005');
            return;
        default:
            return;
    }
}

template <typename Fn>
void Reader::ForTarget(Fn&& F) {
    // The target is looked up at each call and no pointer is kept, since a new group or a new
    // table level can move the structs in memory.
    Border* Lines = Target == TargetKind::Cell   ? DefLevel().NextCell.Lines
                    : Target == TargetKind::Row  ? DefLevel().Def.Lines
                    : Target == TargetKind::Para ? Top().P.Lines
                                                 : nullptr;
    // Side -1 stands for borders that are read but not drawn, such as \brdrbtw: the words
    // describing them land here and change nothing, in place of altering the side named before.
    if (Lines == nullptr || TargetSide < 0) {
        return;
    }
    // Number 4 has two meanings: all four sides for a paragraph (\box), but the line between rows
    // for a row, which is why the target is tested with it.
    if (TargetSide == 4 && Target == TargetKind::Para) {
        for (int S = 0; S < 4; ++S) {
            F(Lines[S]);
        }
    } else if (TargetSide < (Target == TargetKind::Row ? 6 : 4)) {
        F(Lines[TargetSide]);
    }
}

// Takes the properties in force at \par, not those at the first character, so \qc written after
// the text still centres the paragraph.
void Reader::EndParagraph() {
    Cur.P = Top().P;
    Cur.Mark = Top().C;
    // The next paragraph starts with the same properties; Finish relies on them when no further
    // text comes, to find the table depth it ends in.
    Para Next;
    Next.P = Cur.P;
    Next.Mark = Cur.Mark;
    const int Depth = DepthOf(Cur.P);
    // Tables deeper than this paragraph end here. At depth 0 the outer table is put into Items as
    // well, and it must go in before the paragraph to keep the order of the text.
    CloseLevels(Depth);
    if (Depth > 0) {
        L(Depth).CurCell.Paras.push_back(std::move(Cur));
    } else {
        Items.emplace_back(std::move(Cur));
    }
    Cur = std::move(Next);
}

void Reader::EndCell(int Depth, bool TakeProps) {
    if (TakeProps) {
        Cur.P = Top().P;
        Cur.Mark = Top().C;
    }
    // Must come before the reference below: a table nested in this cell is attached to CurCell,
    // which is about to be moved into the row.
    CloseLevels(Depth);
    Para Next;
    Next.P = Cur.P;
    Next.Mark = Cur.Mark;
    Level& V = L(Depth);
    // The pending paragraph goes in even when it is empty, so a cell closed here has at least one
    // paragraph: \cell\cell makes two cells with an empty paragraph each.
    V.CurCell.Paras.push_back(std::move(Cur));
    Cur = std::move(Next);
    if (static_cast<int>(V.CurRow.Cells.size()) >= rtl::RtfMaxColumns) {
        Fail(QStringLiteral("tabela com mais de %1 colunas").arg(rtl::RtfMaxColumns));
    }
    V.CurRow.Cells.push_back(std::move(V.CurCell));
    V.CurCell = Cell();
}

void Reader::CloseRow(int Depth) {
    Level& V = L(Depth);
    // Paragraphs that were ended with \par but not followed by \cell still make up a cell, so
    // their text is not lost.
    if (!V.CurCell.Paras.empty() || !V.CurCell.Nested.empty()) {
        if (static_cast<int>(V.CurRow.Cells.size()) >= rtl::RtfMaxColumns) {
            Fail(QStringLiteral("tabela com mais de %1 colunas").arg(rtl::RtfMaxColumns));
        }
        V.CurRow.Cells.push_back(std::move(V.CurCell));
        V.CurCell = Cell();
    }
    // Copied and not moved, since the following rows may rely on the same definition without a
    // \trowd of their own.
    V.CurRow.Def = V.Def;
    V.Pending.Rows.push_back(std::move(V.CurRow));
    V.CurRow = Row();
}

void Reader::CloseLevels(int Depth) {
    // From the deepest level outwards, because closing one gives the next its content. With three
    // levels open and Depth 1, the table of level 3 goes into the open cell of level 2, which
    // makes that row non-empty; the row is closed and its table goes into the cell of level 1.
    for (int D = static_cast<int>(Levels.size()); D > Depth; --D) {
        if (HasRowContent(D)) {
            CloseRow(D);
        }
        // Reached for Depth 0 alone: the outer table has no cell around it and goes into Items.
        if (D == 1) {
            FlushTable();
            continue;
        }
        Level& V = L(D);
        if (V.Pending.Rows.empty()) {
            continue;
        }
        LayGrid(V.Pending);
        Cell& Holder = L(D - 1).CurCell;
        // The number of paragraphs read so far is the table's place in the cell: it comes before
        // the next paragraph.
        Holder.Nested.emplace_back(Holder.Paras.size(),
                                   std::make_shared<Table>(std::exchange(V.Pending, Table())));
    }
}

void Reader::FlushTable() {
    Table& Pending = L(1).Pending;
    if (Pending.Rows.empty()) {
        return;
    }
    LayGrid(Pending);
    Items.emplace_back(std::exchange(Pending, Table()));
}

// A picture is a run and counts as text, and so does a nested table. An empty paragraph does not,
// so LayGrid can leave out the empty cells a merge covers.
bool HasText(const Cell& C) {
    return !C.Nested.empty() ||
           std::any_of(C.Paras.begin(), C.Paras.end(), [](const Para& P) { return !P.Runs.empty(); });
}

// Lays the rows' cells on one grid of columns, whose edges are all the cell edges of all rows
// (rounded to whole pixels), and joins merged cells.
void Reader::LayGrid(Table& T) {
    // Callers pass tables with at least one row, and the edge computation below relies on it.
    const int Pixel = static_cast<int>(TwipsPerPixel);
    const auto Snap = [&](qint64 X) {
        // Rounds to the nearest multiple of 15 twips, away from zero on both sides: 1000 gives
        // 1007 / 15 = 67, so 1005, and -1000 gives -1005. Edges of different rows that differ by a
        // few twips fall together and do not make a sliver of a column.
        return static_cast<int>((X + (X >= 0 ? Pixel / 2 : -Pixel / 2)) / Pixel * Pixel);
    };
    std::vector<std::vector<int>> RowEdges;
    RowEdges.reserve(T.Rows.size());
    int MinLeft = INT_MAX;
    for (const Row& R : T.Rows) {
        const std::vector<CellDef>& Defs = R.Def.Cells;
        // The larger of cells read and cells defined, and at least one, so that a row with neither
        // still has a place in the grid.
        const size_t N = std::max<size_t>({1, R.Cells.size(), Defs.size()});
        std::vector<int> E;
        E.reserve(N + 1);
        E.push_back(Snap(R.Def.Left));
        // Cells without an edge of their own: equal cells over 600 pixels when the row has no
        // edges, else cells as wide as the row's cells on average.
        const int Step = Defs.empty()
                             ? static_cast<int>(9000 / N)
                             : qMax(Pixel, (Defs.back().Right - R.Def.Left) / static_cast<int>(Defs.size()));
        for (size_t I = 0; I < N; ++I) {
            const qint64 X = I < Defs.size() ? Defs[I].Right : static_cast<qint64>(E.back()) + Step;
            // Each edge is at least one pixel beyond the one before, even when \cellx goes
            // backwards: after 3000, an edge given as 2000 becomes 3015. No cell has zero width,
            // and the lookups below depend on that.
            E.push_back(std::max(Snap(X), E.back() + Pixel));
        }
        // Rows can start at different places; the leftmost becomes the table's zero and all edges
        // are shifted to it.
        MinLeft = std::min(MinLeft, E.front());
        RowEdges.push_back(std::move(E));
    }
    std::vector<int> All;
    for (std::vector<int>& E : RowEdges) {
        for (int& X : E) {
            X -= MinLeft;
        }
        All.insert(All.end(), E.begin(), E.end());
    }
    // All distinct edges become the grid. Rows with edges 0, 3000, 6000 and 0, 1500, 6000 give 0,
    // 1500, 3000, 6000: three columns, in which the first row's first cell spans two and the
    // second row's second cell spans two.
    std::sort(All.begin(), All.end());
    All.erase(std::unique(All.begin(), All.end()), All.end());
    const int Columns = static_cast<int>(All.size()) - 1;
    if (Columns > rtl::RtfMaxGridColumns) {
        Fail(QStringLiteral("tabela com mais de %1 colunas").arg(rtl::RtfMaxGridColumns));
    }
    // Counted on the grid and not on the cells read, because a few rows with many different edges
    // can make a much larger table than the text suggests.
    TableCells += static_cast<qint64>(Columns) * static_cast<qint64>(T.Rows.size());
    if (TableCells > rtl::RtfMaxTableCells) {
        Fail(QStringLiteral("tabelas com mais de %1 células").arg(rtl::RtfMaxTableCells));
    }
    // A table that would start left of the text is moved to its edge.
    T.Left = qMax(0, MinLeft);
    T.Edges.assign(All.begin() + 1, All.end());
    const auto Column = [&](int X) {
        // An exact match, since every edge asked for was put into All.
        return static_cast<int>(std::lower_bound(All.begin(), All.end(), X) - All.begin());
    };
    // Per grid column, the cell that a vertical merge in the next row continues.
    std::vector<int> Open(static_cast<size_t>(Columns), -1);
    const int Rows = static_cast<int>(T.Rows.size());
    for (int R = 0; R < Rows; ++R) {
        const Row& Rw = T.Rows[R];
        const std::vector<int>& E = RowEdges[R];
        const int N = static_cast<int>(E.size()) - 1;
        // Cells of the row with their horizontal merges joined; row borders where cells have none.
        std::vector<GridCell> Line;
        for (int I = 0; I < N; ++I) {
            CellDef D = I < static_cast<int>(Rw.Def.Cells.size()) ? Rw.Def.Cells[I] : CellDef();
            const int From = Column(E[I]);
            const int To = Column(E[I + 1]);
            const bool Text = I < static_cast<int>(Rw.Cells.size()) && HasText(Rw.Cells[I]);
            // The cell joins the one to its left if that one ends exactly where it starts. A merge
            // mark on the first cell of a row has nothing to join and the cell stays on its own.
            if (D.HMerge == 2 && !Line.empty() && Line.back().Column + Line.back().Columns == From) {
                GridCell& G = Line.back();
                G.Columns = To - G.Column;
                // The joined cell ends where this one does, so it takes this one's right border
                // and keeps its own others.
                G.Def.Lines[SideRight] = D.Lines[SideRight];
                if (Text) {
                    G.Parts.emplace_back(R, I);
                }
                continue;
            }
            GridCell G;
            G.Row = R;
            G.Column = From;
            G.Columns = To - From;
            G.Def = D;
            // The first cell's text is taken even when empty, for the format of its paragraph;
            // merged cells add theirs when they have some, so that no blank paragraphs appear.
            if (I < static_cast<int>(Rw.Cells.size())) {
                G.Parts.emplace_back(R, I);
            }
            Line.push_back(std::move(G));
        }
        const Border* RowLines = Rw.Def.Lines;
        for (size_t I = 0; I < Line.size(); ++I) {
            Border* L = Line[I].Def.Lines;
            const auto Default = [&](Side S, const Border& B) {
                // A line given for the cell itself wins; the row's line fills in where the cell
                // has none.
                if (L[S].Style == QTextFrameFormat::BorderStyle_None) {
                    L[S] = B;
                }
            };
            Default(SideTop, R == 0 ? RowLines[SideTop] : RowLines[4]);
            Default(SideBottom, R == Rows - 1 ? RowLines[SideBottom] : RowLines[4]);
            Default(SideLeft, I == 0 ? RowLines[SideLeft] : RowLines[5]);
            Default(SideRight, I + 1 == Line.size() ? RowLines[SideRight] : RowLines[5]);
        }
        // Built anew for each row, so a vertical merge that is not continued in the next row is
        // closed by being absent.
        std::vector<int> Next(static_cast<size_t>(Columns), -1);
        for (GridCell& G : Line) {
            const int Above = Open[G.Column];
            if (G.Def.VMerge == 2 && Above >= 0) {
                GridCell& A = T.Grid[Above];
                // A continuation has to cover the same columns and lie directly below. When the
                // widths differ the cell stands on its own.
                if (A.Columns == G.Columns && A.Row + A.Rows == R) {
                    ++A.Rows;
                    // The bottom border comes from the lowest cell of the merge. For three rows
                    // marked first, merged, merged, the top cell ends with Rows = 3 and the third
                    // row's bottom line.
                    A.Def.Lines[SideBottom] = G.Def.Lines[SideBottom];
                    for (const auto& [PartRow, PartCell] : G.Parts) {
                        if (HasText(T.Rows[PartRow].Cells[PartCell])) {
                            A.Parts.emplace_back(PartRow, PartCell);
                        }
                    }
                    // The upper cell stays open under its own index, so the next row can extend it
                    // again.
                    Next[G.Column] = Above;
                    continue;
                }
            }
            // A merge that starts nowhere is a cell of its own.
            if (G.Def.VMerge != 0) {
                // The index the cell gets from the push_back below; the two lines must stay in
                // this order.
                Next[G.Column] = static_cast<int>(T.Grid.size());
            }
            T.Grid.push_back(std::move(G));
        }
        Open = std::move(Next);
    }
    // Columns a row leaves without a cell get empty cells, as the table reads back once written.
    std::vector<char> Covered(static_cast<size_t>(Rows) * Columns, 0);
    for (const GridCell& G : T.Grid) {
        for (int R = G.Row; R < G.Row + G.Rows; ++R) {
            std::fill_n(Covered.begin() + static_cast<qsizetype>(R) * Columns + G.Column, G.Columns, 1);
        }
    }
    for (int R = 0; R < Rows; ++R) {
        for (int C = 0; C < Columns; ++C) {
            // A row that starts further right or ends earlier than others leaves such gaps. Each
            // missing column gets a cell of one column without borders or text.
            if (!Covered[static_cast<size_t>(R) * Columns + C]) {
                GridCell G;
                G.Row = R;
                G.Column = C;
                T.Grid.push_back(std::move(G));
            }
        }
    }
}

void Reader::Finish() {
    if (!Stack.empty()) {
        // Unclosed groups at the end: the paragraph takes the properties in force.
        Cur.P = Top().P;
        Cur.Mark = Top().C;
    }
    const int Depth = DepthOf(Cur.P);
    // Text at the end without \cell or \row still belongs to a table if its paragraph is in one or
    // an outer row is unfinished. It becomes the last cell of that row.
    if (!Cur.Runs.empty() && (Depth > 0 || HasRowContent(1))) {
        EndCell(qMax(1, Depth), false);
    }
    // Depth 0 ends all levels, so the last table reaches Items before a final paragraph does.
    CloseLevels(0);
    // A closing \par ends the last paragraph and opens none, as word processors read it.
    if (!Cur.Runs.empty() || Items.empty()) {
        // With no item so far, as for {\rtf1}, the empty paragraph is stored too, so Build has at
        // least one item to insert.
        Items.emplace_back(std::move(Cur));
    }
}

void Reader::StartPicture() {
    // Sizes and scales must not carry over from the previous picture: a picture that declares none
    // would take that one's.
    Pic.Kind = PicNone;
    Pic.Picw = Pic.Pich = Pic.Goalw = Pic.Goalh = 0;
    Pic.Scalex = Pic.Scaley = 100;
    Pic.Data.clear();
    Pic.Nibble = -1;
}

// An empty frame: what an unreadable picture shows, at its size.
QImage EmptyFrame(int Width, int Height) {
    QImage Image(Width, Height, QImage::Format_RGB32);
    Image.fill(Qt::white);
    QPainter Painter(&Image);
    Painter.setPen(QColor(160, 160, 160));
    // drawRect draws its outline one pixel beyond the width and height given, so they are reduced
    // by one to keep the right and bottom lines inside the image.
    Painter.drawRect(0, 0, Width - 1, Height - 1);
    return Image;
}

void Reader::EndPicture() {
    // Data cut after half a byte: the half byte is dropped, the picture read as far as it goes.
    Pic.Nibble = -1;
    // Metafiles declare their size in hundredths of a millimetre, bitmaps in pixels.
    const bool Metafile = Pic.Kind == PicWmf || Pic.Kind == PicEmf || Pic.Kind == PicOtherMetafile;
    // Refused by the declared size before the data is decoded. Metafiles are left out because
    // their numbers are not pixels and their product says nothing about memory.
    if (!Metafile && static_cast<qint64>(qMax(0, Pic.Picw)) * qMax(0, Pic.Pich) > rtl::RtfMaxPicturePixels) {
        Fail(QStringLiteral("imagem com mais de %1 pixels").arg(rtl::RtfMaxPicturePixels));
    }
    // Moved out first, so the bytes are released on every way out of this method.
    const QByteArray Data = std::exchange(Pic.Data, QByteArray());
    // A picture inside something other than body text, such as a field instruction, has no place
    // to go and is dropped.
    if (Stack.empty() || Top().D != Dest::Body) {
        return;
    }
    const auto Declared = [&](int Picw, int Goal) {
        // A goal size in twips comes first: 1440 gives 96 pixels. Without one, a metafile's own
        // size is in hundredths of a millimetre, 2540 to the inch, so 2540 gives 96 pixels as
        // well.
        if (Goal > 0) {
            return qMin(Goal, MaxTwips) / TwipsPerPixel;
        }
        return Metafile ? qMax(0, Picw) * 96.0 / 2540 : double(qMax(0, Picw));
    };
    // Scales are percentages, 100 meaning unchanged. The bounds keep zero and negative values from
    // giving an empty picture.
    const double Sx = qBound(1, Pic.Scalex, 10000) / 100.0;
    const double Sy = qBound(1, Pic.Scaley, 10000) / 100.0;
    // Shown at most 22 inches each way.
    const auto Shown = [](double V) { return qBound(1.0, V, MaxTwips / TwipsPerPixel); };
    QImage Image;
    if (Pic.Kind == PicPng || Pic.Kind == PicJpeg) {
        QBuffer Buffer;
        Buffer.setData(Data);
        Buffer.open(QIODevice::ReadOnly);
        QImageReader ImageReader(&Buffer, Pic.Kind == PicPng ? "png" : "jpeg");
        // The size comes from the file's header, so a picture that is too large is refused before
        // memory is used for its pixels, whatever size the RTF declares.
        const QSize Size = ImageReader.size();
        const qint64 Pixels = static_cast<qint64>(qMax(0, Size.width())) * qMax(0, Size.height());
        if (Pixels > rtl::RtfMaxPicturePixels) {
            Fail(QStringLiteral("imagem com mais de %1 pixels").arg(rtl::RtfMaxPicturePixels));
        }
        // A picture of unknown size, or one that would pass the limit for the whole text, is not
        // decoded. It continues as unreadable and can still become an empty frame.
        if (Pixels > 0 && TotalPixels + Pixels <= rtl::RtfMaxTotalPixels) {
            Image = ImageReader.read();
        }
    } else if (Pic.Kind == PicDib) {
        Image = rtl::DibImage(Data);
    } else if (Pic.Kind == PicWmf || Pic.Kind == PicEmf) {
        const double W = Declared(Pic.Picw, Pic.Goalw) * Sx;
        const double H = Declared(Pic.Pich, Pic.Goalh) * Sy;
        // A metafile has no pixels of its own and is drawn at the size shown, so without a usable
        // size there is nothing to draw.
        if (W >= 1 && H >= 1) {
            const QSize Size(qRound(Shown(W)), qRound(Shown(H)));
            Image =
                Pic.Kind == PicWmf ? rtl::MetafileImage(Data, Size) : rtl::EnhancedMetafileImage(Data, Size);
        }
    }
    Picture Pict;
    if (Image.isNull()) {
        // Unreadable: an empty frame of the size it declares; nothing without one.
        Pict.Width = Declared(Pic.Picw, Pic.Goalw) * Sx;
        Pict.Height = Declared(Pic.Pich, Pic.Goalh) * Sy;
        if (Pict.Width < 1 || Pict.Height < 1) {
            return;
        }
        Pict.Width = Shown(Pict.Width);
        Pict.Height = Shown(Pict.Height);
        Image = EmptyFrame(qRound(Pict.Width), qRound(Pict.Height));
    } else {
        // A decoded bitmap without a goal size is shown at its own pixel size. With a goal of 1440
        // twips and a scale of 50 the width is 96 x 0.5 = 48 pixels, however many pixels the image
        // has.
        Pict.Width = Shown((Pic.Goalw > 0 ? qMin(Pic.Goalw, MaxTwips) / TwipsPerPixel : Image.width()) * Sx);
        Pict.Height =
            Shown((Pic.Goalh > 0 ? qMin(Pic.Goalh, MaxTwips) / TwipsPerPixel : Image.height()) * Sy);
    }
    // Counts what is really held in memory, empty frames included, so many small declarations of
    // large frames also reach the limit.
    TotalPixels += static_cast<qint64>(Image.width()) * Image.height();
    if (TotalPixels > rtl::RtfMaxTotalPixels) {
        Fail(QStringLiteral("imagens com mais de %1 pixels").arg(rtl::RtfMaxTotalPixels));
    }
    Pict.Image = std::move(Image);
    Pictures.push_back(std::move(Pict));
    State& S = Top();
    if (Cur.Runs.empty()) {
        Cur.P = S.P;
    }
    Cur.Runs.push_back(Run{QString(), S.C, static_cast<int>(Pictures.size()) - 1});
    ContentDepth = static_cast<int>(Stack.size());
}

// Building the document.

class Builder {
public:
    // The font, colour, name and field tables are held by reference and must outlive the builder.
    // The family is copied, since Build passes a temporary string.
    Builder(const QString& DocumentFamily, const std::unordered_map<int, QString>& Fonts, int DefaultFont,
            const std::vector<QColor>& Colors, const std::vector<QString>& ImageNames,
            const std::vector<QString>& Fields)
        : DocumentFamily(DocumentFamily),
          Fonts(Fonts),
          DefaultFont(DefaultFont),
          Colors(Colors),
          ImageNames(ImageNames),
          Fields(Fields) {}

    // Formats are few and repeat, so each is made once.
    const QTextCharFormat& CharFormat(const CharProps& C) const {
        // The reference returned is good until the next call, because adding or removing an entry
        // can move the others. The oldest entry leaves when there are 64.
        for (const auto& [Props, Format] : Cache) {
            if (Props == C) {
                return Format;
            }
        }
        if (Cache.size() >= 64) {
            Cache.erase(Cache.begin());
        }
        Cache.emplace_back(C, MakeCharFormat(C));
        return Cache.back().second;
    }

    QTextCharFormat MakeCharFormat(const CharProps& C) const {
        QTextCharFormat F;
        // Three steps: the font asked for, then the \deff font, then the document's own default
        // family. A font whose name is empty goes straight to the last.
        auto It = Fonts.find(C.Font < 0 ? DefaultFont : C.Font);
        if (It == Fonts.end()) {
            It = Fonts.find(DefaultFont);
        }
        F.setFontFamilies(
            QStringList{It != Fonts.end() && !It->second.isEmpty() ? It->second : DocumentFamily});
        // Half points are halved without rounding: \fs23 gives 11.5 points.
        F.setFontPointSize(C.HalfPoints / 2.0);
        F.setFontWeight(C.Bold ? QFont::Bold : QFont::Normal);
        F.setFontItalic(C.Italic);
        F.setFontUnderline(C.Underline);
        F.setFontStrikeOut(C.Strike);
        if (C.Color > 0 && C.Color < static_cast<int>(Colors.size()) && Colors[C.Color].isValid()) {
            F.setForeground(Colors[C.Color]);
        }
        if (C.Back > 0 && C.Back < static_cast<int>(Colors.size()) && Colors[C.Back].isValid()) {
            F.setBackground(Colors[C.Back]);
        }
        if (C.VAlign != 0) {
            F.setVerticalAlignment(C.VAlign > 0 ? QTextCharFormat::AlignSuperScript
                                                : QTextCharFormat::AlignSubScript);
        }
        // The instruction is stored whole, so the writer can give the field back. A hyperlink also
        // becomes an anchor with the address taken from the instruction.
        if (C.Field >= 0 && C.Field < static_cast<int>(Fields.size())) {
            const QString& Inst = Fields[static_cast<size_t>(C.Field)];
            F.setProperty(rtl::RtfFieldProperty, Inst);
            if (Inst.startsWith(u"HYPERLINK", Qt::CaseInsensitive)) {
                F.setAnchor(true);
                F.setAnchorHref(rtl::RtfFieldName(Inst));
            }
        }
        return F;
    }

    QTextBlockFormat BlockFormat(const Para& Pa) const {
        // The page break mark is part of the key because it is kept outside the paragraph's
        // properties.
        for (const auto& [Props, Break, Format] : BlockCache) {
            if (Break == Pa.PageBreakBefore && Props == Pa.P) {
                return Format;
            }
        }
        if (BlockCache.size() >= 32) {
            BlockCache.erase(BlockCache.begin());
        }
        BlockCache.emplace_back(Pa.P, Pa.PageBreakBefore, MakeBlockFormat(Pa));
        return std::get<2>(BlockCache.back());
    }

    QTextBlockFormat MakeBlockFormat(const Para& Pa) const {
        QTextBlockFormat F;
        static const Qt::Alignment Aligns[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight,
                                               Qt::AlignJustify};
        // Align is 0 to 3, set by \ql, \qc, \qr and \qj, and indexes this array directly.
        F.setAlignment(Aligns[Pa.P.Align]);
        F.setLeftMargin(Pa.P.Li / TwipsPerPixel);
        F.setRightMargin(Pa.P.Ri / TwipsPerPixel);
        F.setTextIndent(Pa.P.Fi / TwipsPerPixel);
        F.setTopMargin(Pa.P.Sb / TwipsPerPixel);
        F.setBottomMargin(Pa.P.Sa / TwipsPerPixel);
        if (!Pa.P.Tabs.empty()) {
            QList<QTextOption::Tab> Tabs;
            QList<int> Leaders;
            QList<int> Bars;
            for (const TabStop& T : Pa.P.Tabs) {
                // Decimal tabs line numbers up on the comma.
                Tabs.append(QTextOption::Tab(T.Twips / TwipsPerPixel, T.Kind,
                                             T.Kind == QTextOption::DelimiterTab ? QChar(u',') : QChar()));
                Leaders.append(T.Leader);
                Bars.append(T.Bar ? 1 : 0);
            }
            F.setTabPositions(Tabs);
            // Both lists have one entry per tab stop, in the order of the stops. They are stored
            // when at least one stop differs from a plain one, so ordinary tabs add no properties.
            if (Bars.contains(1)) {
                F.setProperty(rtl::RtfTabBarsProperty, QVariant::fromValue(Bars));
            }
            if (std::any_of(Leaders.begin(), Leaders.end(), [](int L) { return L != rtl::RtfLeaderNone; })) {
                F.setProperty(rtl::RtfTabLeadersProperty, QVariant::fromValue(Leaders));
            }
        }
        for (int S = 0; S < 4; ++S) {
            const Border& B = Pa.P.Lines[S];
            if (B.Style != QTextFrameFormat::BorderStyle_None) {
                const double Line = qMax(1.0, B.Twips / TwipsPerPixel);
                const int Base = rtl::RtfParagraphBorderProperty + 3 * S;
                F.setProperty(Base,
                              B.Style == QTextFrameFormat::BorderStyle_Double ? qMax(3.0, 3 * Line) : Line);
                F.setProperty(Base + 1, B.Style);
                F.setProperty(Base + 2, ColorAt(B.Color, Qt::black));
            }
        }
        // After the borders are set, because RtfBorderSpace reads their widths from this format. A
        // space before of 150 twips with a one-pixel top border gives 10 + 2 = 12 pixels.
        F.setTopMargin(F.topMargin() + rtl::RtfBorderSpace(F, 0));
        F.setLeftMargin(F.leftMargin() + rtl::RtfBorderSpace(F, 1));
        F.setBottomMargin(F.bottomMargin() + rtl::RtfBorderSpace(F, 2));
        F.setRightMargin(F.rightMargin() + rtl::RtfBorderSpace(F, 3));
        const QColor Shade = Shading(Pa.P.Back, Pa.P.Fore, Pa.P.Shading);
        if (Shade.isValid()) {
            F.setBackground(Shade);
        }
        if (Pa.PageBreakBefore || Pa.P.PageBreak) {
            F.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        }
        return F;
    }

    void InsertPara(QTextCursor& Cursor, const Para& Pa, bool Fresh,
                    const std::vector<Picture>& Pictures) const {
        // Fresh tells that the cursor stands in an empty block that already exists, at the start
        // of a text or cell or just after a table. That block takes the formats; otherwise a new
        // block is added. A wrong value would leave an extra empty paragraph or replace the format
        // of the previous one.
        const QTextBlockFormat Bf = BlockFormat(Pa);
        // The paragraph mark is no part of a field.
        CharProps MarkProps = Pa.Mark;
        MarkProps.Field = -1;
        // A copy, as the calls for the runs below can move the cache's entries.
        const QTextCharFormat Mark = CharFormat(MarkProps);
        if (Fresh) {
            Cursor.setBlockFormat(Bf);
            Cursor.setBlockCharFormat(Mark);
        } else {
            Cursor.insertBlock(Bf, Mark);
        }
        for (const Run& R : Pa.Runs) {
            if (R.Image >= 0) {
                QTextImageFormat F;
                F.merge(CharFormat(R.C));
                // The name under which Build added the image to the document's resources; the two
                // lists share the index of the picture.
                F.setName(ImageNames[R.Image]);
                F.setWidth(Pictures[R.Image].Width);
                F.setHeight(Pictures[R.Image].Height);
                Cursor.insertImage(F);
            } else {
                Cursor.insertText(R.Text, CharFormat(R.C));
            }
        }
    }

    QColor ColorAt(int Index, const QColor& Automatic) const {
        // Automatic stands in for index 0, for an index outside the table and for an entry without
        // components.
        return Index > 0 && Index < static_cast<int>(Colors.size()) && Colors[Index].isValid() ? Colors[Index]
                                                                                               : Automatic;
    }

    // The pattern colour over the background colour in the shading's share (hundredths of a
    // percent); invalid without either.
    QColor Shading(int BackIndex, int ForeIndex, int Share) const {
        if (Share <= 0 && !ColorAt(BackIndex, QColor()).isValid()) {
            return {};
        }
        const QColor Back = ColorAt(BackIndex, Qt::white);
        const QColor Fore = ColorAt(ForeIndex, Qt::black);
        const double K = Share / 10000.0;
        // Mixes one component. A share of 2500 over white with a black pattern gives 255 x 0.75 =
        // 191 after rounding; a share of 0 gives the background unchanged.
        const auto Mix = [K](int B, int F) { return qRound(B * (1 - K) + F * K); };
        return QColor(Mix(Back.red(), Fore.red()), Mix(Back.green(), Fore.green()),
                      Mix(Back.blue(), Fore.blue()));
    }

    QTextTableCellFormat CellFormat(const CellDef& D, int RowHeight) const {
        // The three arrays are indexed by Side: top, left, bottom, right.
        static constexpr QTextFormat::Property Widths[] = {
            QTextFormat::TableCellTopBorder, QTextFormat::TableCellLeftBorder,
            QTextFormat::TableCellBottomBorder, QTextFormat::TableCellRightBorder};
        static constexpr QTextFormat::Property Styles[] = {
            QTextFormat::TableCellTopBorderStyle, QTextFormat::TableCellLeftBorderStyle,
            QTextFormat::TableCellBottomBorderStyle, QTextFormat::TableCellRightBorderStyle};
        static constexpr QTextFormat::Property Brushes[] = {
            QTextFormat::TableCellTopBorderBrush, QTextFormat::TableCellLeftBorderBrush,
            QTextFormat::TableCellBottomBorderBrush, QTextFormat::TableCellRightBorderBrush};
        QTextTableCellFormat F;
        for (int S = 0; S < 4; ++S) {
            const Border& B = D.Lines[S];
            if (B.Style == QTextFrameFormat::BorderStyle_None) {
                continue;
            }
            // At least one pixel; a double border is two lines and the space between them.
            const double Line = qMax(1.0, B.Twips / TwipsPerPixel);
            F.setProperty(Widths[S],
                          B.Style == QTextFrameFormat::BorderStyle_Double ? qMax(3.0, 3 * Line) : Line);
            F.setProperty(Styles[S], B.Style);
            // The layout draws a cell border without a brush black; fewer properties make the
            // cell format, which the layout copies many times per cell, cheaper.
            const QColor Color = ColorAt(B.Color, Qt::black);
            if (Color != QColor(Qt::black)) {
                F.setProperty(Brushes[S], QBrush(Color));
            }
        }
        const QColor Shade = Shading(D.Back, D.Fore, D.Shading);
        if (Shade.isValid()) {
            F.setBackground(Shade);
        }
        if (D.VAlign != 0) {
            F.setVerticalAlignment(D.VAlign == 1 ? QTextCharFormat::AlignMiddle
                                                 : QTextCharFormat::AlignBottom);
        }
        if (RowHeight != 0) {
            // In twips with its sign, for the writer. The padding that makes the row this high is
            // added after the layout, in RowHeightPadding.
            F.setProperty(rtl::RtfRowHeightProperty, RowHeight);
        }
        return F;
    }

    QTextTable* InsertTable(QTextCursor& Cursor, const Table& T, const std::vector<Picture>& Pictures) const {
        // Padding and alignment belong to the whole table in Qt, while RTF gives them per row; the
        // first row decides.
        const Row& First = T.Rows.front();
        QTextTableFormat Tf;
        // The table draws no border of its own: the lines are set on the cells. Collapsed borders
        // let neighbouring cells share one line.
        Tf.setBorder(0);
        Tf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        Tf.setBorderCollapse(true);
        Tf.setCellSpacing(0);
        Tf.setCellPadding(First.Def.Gap / TwipsPerPixel);
        if (T.Left > 0) {
            Tf.setLeftMargin(T.Left / TwipsPerPixel);
        }
        if (First.Def.Align != 0) {
            Tf.setAlignment(First.Def.Align == 1 ? Qt::AlignHCenter : Qt::AlignRight);
        }
        QList<QTextLength> Widths;
        int Left = 0;
        for (const int X : T.Edges) {
            // Edges are running totals, so a column is as wide as the difference to the edge
            // before: 1500, 3000, 6000 give 100, 100 and 200 pixels.
            Widths.append(QTextLength(QTextLength::FixedLength, (X - Left) / TwipsPerPixel));
            Left = X;
        }
        Tf.setColumnWidthConstraints(Widths);
        const int Rows = static_cast<int>(T.Rows.size());
        // The rows marked as header rows at the table's start repeat at the top of each page.
        const auto Headers =
            std::find_if(T.Rows.begin(), T.Rows.end(), [](const Row& R) { return !R.Def.Header; });
        // Headers points at the first row without the mark, so its distance from the start is the
        // number of header rows. Marked rows further down do not count.
        if (Headers != T.Rows.begin()) {
            Tf.setHeaderRowCount(static_cast<int>(Headers - T.Rows.begin()));
        }
        QTextTable* Tab = Cursor.insertTable(Rows, static_cast<int>(T.Edges.size()), Tf);
        // Every cell starts as a plain paragraph, as a written table reads back.
        for (int R = 0; R < Rows; ++R) {
            for (int C = 0; C < Tab->columns(); ++C) {
                QTextCursor Cc = Tab->cellAt(R, C).firstCursorPosition();
                InsertPara(Cc, Para(), true, Pictures);
            }
        }
        for (const GridCell& G : T.Grid) {
            QTextTableCell Cell = Tab->cellAt(G.Row, G.Column);
            QTextCursor Cc = Cell.firstCursorPosition();
            // Set once for all the parts of the cell: the text of merged cells follows as further
            // paragraphs and does not overwrite the first.
            bool Fresh = true;
            for (const auto& [R, C] : G.Parts) {
                const auto& Source = T.Rows[R].Cells[C];
                auto Nest = Source.Nested.begin();
                // Runs one step past the last paragraph, because a nested table can come after all
                // of them.
                for (size_t K = 0; K <= Source.Paras.size(); ++K) {
                    // A nested table, as at the top level, between paragraphs of its own.
                    for (; Nest != Source.Nested.end() && Nest->first == K; ++Nest) {
                        if (Fresh) {
                            InsertPara(Cc, Para(), true, Pictures);
                        }
                        // Calls itself for the inner table and gets the cursor back in the block
                        // behind it. That block is given plain formats and stays fresh, so the
                        // paragraph that follows in the cell uses it.
                        InsertTable(Cc, *Nest->second, Pictures);
                        InsertPara(Cc, Para(), true, Pictures);
                        Fresh = true;
                    }
                    if (K < Source.Paras.size()) {
                        InsertPara(Cc, Source.Paras[K], Fresh, Pictures);
                        Fresh = false;
                    }
                }
            }
            // The cell's format is also its first paragraph mark's: set after the text, over it.
            QTextCharFormat F = Cell.format();
            // Merged into the cell's present format, so properties that CellFormat does not set
            // are kept.
            F.merge(CellFormat(G.Def, T.Rows[G.Row].Def.Height));
            Cell.setFormat(F);
        }
        // Merged last: the mark of a cell's first paragraph would overwrite its spans.
        for (const GridCell& G : T.Grid) {
            if (G.Rows > 1 || G.Columns > 1) {
                Tab->mergeCells(G.Row, G.Column, G.Rows, G.Columns);
            }
        }
        // From the last cell the next block is the one after the table, where the caller
        // continues.
        Cursor = Tab->lastCursorPosition();
        Cursor.movePosition(QTextCursor::NextBlock);
        if (std::any_of(T.Rows.begin(), T.Rows.end(), [](const Row& R) { return R.Def.Height != 0; })) {
            // The table pointer refers to the reader's model, which Build leaves unchanged, so it
            // is still good when the row heights are computed.
            Sized.emplace_back(Tab, &T);
        }
        return Tab;
    }

private:
    // Mutable, like BlockCache and Sized, so that the methods that build can be const while they
    // remember what they made.
    mutable std::vector<std::pair<CharProps, QTextCharFormat>> Cache;

public:
    // Tables with row heights, nested ones included, for the pass after the layout.
    mutable std::vector<std::pair<QTextTable*, const Table*>> Sized;

private:
    mutable std::vector<std::tuple<ParaProps, bool, QTextBlockFormat>> BlockCache;
    const QString DocumentFamily;  // for text in a font the font table lacks
    const std::unordered_map<int, QString>& Fonts;
    const int DefaultFont;
    const std::vector<QColor>& Colors;
    const std::vector<QString>& ImageNames;
    const std::vector<QString>& Fields;
};

// Shared by all documents of the process, so two texts loaded one after the other do not use the
// same name for different pictures. Atomic, so that loads in several threads get different numbers
// too.
std::atomic<quint64> ImageSerial{0};

// Padding a cell gets for its row's height.
struct TPadding {
    QTextTableCell Cell;
    double Top, Bottom, Sides;
};
void RowHeightPadding(const QAbstractTextDocumentLayout& Layout, QTextTable& Tab, const Table& T,
                      std::vector<TPadding>& Changes);

void Reader::Build(QTextDocument& Doc) const {
    std::vector<QString> Names;
    Names.reserve(Pictures.size());
    for (size_t I = 0; I < Pictures.size(); ++I) {
        Names.push_back(QStringLiteral("rtf-image-%1.png").arg(++ImageSerial));
    }
    // Undo is off while the document is built and is put back as it was at the end. Qt drops the
    // undo history when it is turned off, so a load cannot be undone.
    const bool Undo = Doc.isUndoRedoEnabled();
    Doc.setUndoRedoEnabled(false);
    Doc.clear();
    for (size_t I = 0; I < Pictures.size(); ++I) {
        // After clear(), which also empties the document's resources, and before the text that
        // refers to the names.
        Doc.addResource(QTextDocument::ImageResource, QUrl(Names[I]), Pictures[I].Image);
    }
    const Builder B(Doc.defaultFont().family(), Fonts, DefaultFont, Colors, Names, Fields);
    QTextCursor Cursor(&Doc);
    // One edit for the whole text, so the layout is informed once and not for each insertion. The
    // measuring further down has to wait for the edit to end.
    Cursor.beginEditBlock();
    bool Fresh = true;
    QTextList* Lista = nullptr;  // the bullet list consecutive bullet paragraphs go into
    for (const Item& It : Items) {
        if (const Para* Pa = std::get_if<Para>(&It)) {
            B.InsertPara(Cursor, *Pa, Fresh, Pictures);
            Fresh = false;
            if (!Pa->P.Bullet) {
                Lista = nullptr;
            } else if (Lista != nullptr) {
                // Bullet paragraphs that follow each other share one list; an ordinary paragraph
                // or a table ends it and the next bullet starts another.
                Lista->add(Cursor.block());
            } else {
                QTextListFormat F;
                F.setStyle(QTextListFormat::ListDisc);
                Lista = Cursor.createList(F);
            }
        } else {
            Lista = nullptr;
            // The blocks the document keeps around a table get the formats of a plain paragraph.
            if (Fresh) {
                // Needed when the text begins with a table or two tables follow each other: the
                // empty block between them is there anyway and would otherwise have no formats
                // from here.
                B.InsertPara(Cursor, Para(), true, Pictures);
            }
            B.InsertTable(Cursor, std::get<Table>(It), Pictures);
            B.InsertPara(Cursor, Para(), true, Pictures);
            // The block behind the table already exists, so the next paragraph takes it over and
            // no blank paragraph is left between table and text.
            Fresh = true;
        }
    }
    Cursor.endEditBlock();
    // Written even when the text gives no page size, so that values left from an earlier text are
    // cleared.
    rtl::SetRtfPageSetup(Doc, Page);
    // Row heights: every table measured in one layout, then padded in one edit.
    if (!B.Sized.empty()) {
        std::vector<TPadding> Changes;
        for (const auto& [Tab, T] : B.Sized) {
            RowHeightPadding(*Doc.documentLayout(), *Tab, *T, Changes);
        }
        // All paddings are computed before the first one is set. Changing a cell invalidates the
        // layout, and measuring in between would lay the document out again for every table.
        QTextCursor Batch(&Doc);
        Batch.beginEditBlock();
        for (TPadding& P : Changes) {
            QTextTableCellFormat F = P.Cell.format().toTableCellFormat();
            F.setTopPadding(P.Top);
            F.setBottomPadding(P.Bottom);
            F.setLeftPadding(P.Sides);
            F.setRightPadding(P.Sides);
            P.Cell.setFormat(F);
        }
        Batch.endEditBlock();
    }
    Doc.setUndoRedoEnabled(Undo);
}

// Height of a cell's text, block margins included.
double TextHeight(const QAbstractTextDocumentLayout& Layout, const QTextTableCell& Cell) {
    const QTextBlock First = Cell.firstCursorPosition().block();
    const QTextBlock Last = Cell.lastCursorPosition().block();
    // From the top margin of the first paragraph to the bottom margin of the last; the cell may
    // have a single paragraph that is both.
    return Layout.blockBoundingRect(Last).bottom() + Last.blockFormat().bottomMargin() -
           (Layout.blockBoundingRect(First).top() - First.blockFormat().topMargin());
}

// A row lower than its height grows by padding its cells, above or below their text as they are
// aligned; a row exactly as high as its text needs is left as it is.
void RowHeightPadding(const QAbstractTextDocumentLayout& Layout, QTextTable& Tab, const Table& T,
                      std::vector<TPadding>& Changes) {
    const double Padding = Tab.format().cellPadding();
    std::vector<std::vector<const GridCell*>> ByRow(T.Rows.size());
    for (const GridCell& G : T.Grid) {
        // A cell that spans rows does not say how high one of them has to be, so it is neither
        // measured nor padded.
        if (G.Rows == 1) {
            ByRow[G.Row].push_back(&G);
        }
    }
    for (size_t R = 0; R < T.Rows.size(); ++R) {
        // The sign is dropped: an exact height is treated as a minimum. 600 twips are 40 pixels.
        const double Wanted = std::abs(T.Rows[R].Def.Height) / TwipsPerPixel;
        if (Wanted <= 0 || ByRow[R].empty()) {
            continue;
        }
        double Natural = 0;
        for (const GridCell* G : ByRow[R]) {
            // The tallest cell decides, and the room missing is the same for all cells of the row.
            Natural = std::max(Natural, TextHeight(Layout, Tab.cellAt(G->Row, G->Column)) + 2 * Padding);
        }
        const double Extra = Wanted - Natural;
        // Less than half a pixel is taken as rounding and not worth a change of format.
        if (Extra < 0.5) {
            continue;
        }
        for (const GridCell* G : ByRow[R]) {
            // With 40 pixels wanted, 22 taken and a padding of 3, Extra is 18. A top-aligned cell
            // gets 3 above and 21 below, a centred one 12 and 12, a bottom-aligned one 21 and 3.
            // The sum is the same, so the row's height does not depend on the alignment.
            const double Above = G->Def.VAlign == 0 ? 0 : G->Def.VAlign == 1 ? Extra / 2 : Extra;
            Changes.push_back(
                {Tab.cellAt(G->Row, G->Column), Padding + Above, Padding + Extra - Above, Padding});
        }
    }
}
}  // namespace

namespace rtl {
void RtfToDocument(const QByteArray& Rtf, QTextDocument& Doc) {
    // Checked before any byte is read. Sizes are in bytes, so the message divides by 1024 twice.
    if (Rtf.size() > RtfMaxBytes) {
        Fail(QStringLiteral("texto maior que %1 MB").arg(RtfMaxBytes / (1024 * 1024)));
    }
    // Blank input is an empty text and not an error. The page setup is cleared as well, as it
    // would be by a text that gives none.
    if (Rtf.trimmed().isEmpty()) {
        const bool Undo = Doc.isUndoRedoEnabled();
        Doc.setUndoRedoEnabled(false);
        Doc.clear();
        SetRtfPageSetup(Doc, TRtfPageSetup());
        Doc.setUndoRedoEnabled(Undo);
        return;
    }
    Reader R(Rtf);
    // May throw, and has to be finished before Build, the first call here that changes the
    // document.
    R.Parse();
    R.Build(Doc);
}

TRtfPageSetup RtfPageSetup(const QTextDocument& Doc) {
    // A property that was not set reads as 0, which is also how the struct says that the text
    // gives no value.
    const QTextFrameFormat F = Doc.rootFrame()->frameFormat();
    TRtfPageSetup R;
    int* const Alvos[] = {&R.PaperWidth, &R.PaperHeight, &R.Left, &R.Right, &R.Top, &R.Bottom};
    for (int I = 0; I < 6; ++I) {
        *Alvos[I] = F.intProperty(RtfPageSetupProperty + I);
    }
    return R;
}

void SetRtfPageSetup(QTextDocument& Doc, const TRtfPageSetup& Page) {
    QTextFrameFormat F = Doc.rootFrame()->frameFormat();
    // The order is that of the properties and must match the array in RtfPageSetup.
    const int Valores[] = {Page.PaperWidth, Page.PaperHeight, Page.Left, Page.Right, Page.Top, Page.Bottom};
    bool Mudou = false;
    for (int I = 0; I < 6; ++I) {
        if (F.intProperty(RtfPageSetupProperty + I) != Valores[I]) {
            Mudou = true;
            if (Valores[I] != 0) {
                // Zero removes the property and is not stored, so a document without a page setup
                // has the same frame format as one that had none from the start.
                F.setProperty(RtfPageSetupProperty + I, Valores[I]);
            } else {
                F.clearProperty(RtfPageSetupProperty + I);
            }
        }
    }
    // Setting a frame format is an edit of the document, so it is left out when all six values are
    // already there.
    if (Mudou) {
        Doc.rootFrame()->setFrameFormat(F);
    }
}

QString RtfFieldName(const QString& Instruction) {
    // The first word, the kind of field, is cut off: MERGEFIELD CLIENTE \* MERGEFORMAT leaves
    // CLIENTE and its switches, and the first word of that is the name.
    QString Resto = Instruction.simplified().section(u' ', 1);
    if (Resto.startsWith(u'"')) {
        const qsizetype Fim = Resto.indexOf(u'"', 1);
        // A quoted argument can contain spaces and ends at the next quote: HYPERLINK "a b" \o
        // gives a b. Without a closing quote the rest of the instruction is taken.
        return Fim > 0 ? Resto.mid(1, Fim - 1) : Resto.mid(1);
    }
    return Resto.section(u' ', 0, 0);
}
}  // namespace rtl
