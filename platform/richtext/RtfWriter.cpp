// RTF writer. Layout of the text written, one line each:
//   {\rtf1\ansi\ansicpg1252\deff0
//   {\fonttbl{\f0\fnil Liberation Serif;}...}{\colortbl;\red255\green0\blue0;}
//   {\plain\pard\qc ... \plain\f0\fs24 text\par}        one line per paragraph
//   {\plain{\*\tblstart}\trowd\cellx...\pard\intbl ...\cell\row}   one line per table row
//   }
// Every body line begins with "{\plain" and no body line holds a document-header marker, so the
// text can be cut into pages line by line; the first row of a table carries the ignorable
// marker \tblstart. Lengths are written in twips (15 per pixel at 96 per inch).
#include <QBuffer>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QTextBlock>
#include <QTextList>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QTextTable>
#include <QTextTableCellFormat>
#include <QUrl>
#include <algorithm>
#include <charconv>
#include <climits>
#include <memory>
#include <utility>
#include <vector>

#include "platform/richtext/Rtf.h"
#include "platform/rtl/CodePage.h"

namespace {
// 1440 twips make an inch, so one pixel at 96 per inch is 1440 / 96 = 15.
constexpr double TwipsPerPixel = 15.0;
constexpr double DefaultTextWidth = 600.0;  // pixels, for tables without fixed column widths

// The conversion rounds to the nearest whole twip, so 10 pixels give 150 and half a pixel (7.5)
// gives 8. Negative lengths pass through, as a hanging first line needs.
int Twips(double Pixels) {
    return qRound(Pixels * TwipsPerPixel);
}

// Writes a control word and its number with no delimiter after them. Whatever follows must start
// with a backslash, a brace or some other character that cannot continue the number; before plain
// text the caller has to add a space. The 24 characters are enough for any 64-bit value with its
// sign, and since to_chars adds no terminator the length comes from the returned pointer.
void AppendNumber(QByteArray& Out, const char* Word, qint64 N) {
    char Digits[24];
    const auto R = std::to_chars(Digits, Digits + sizeof Digits, N);
    Out.append(Word);
    Out.append(Digits, R.ptr - Digits);
}

// One character of text, escaped.
void AppendChar(QByteArray& Out, char16_t C) {
    switch (C) {
        case u'\\':
            Out.append("\\\\");
            return;
        case u'{':
            Out.append("\\'7b");
            return;  // kept apart from braces so no line holds "{\"
        case u'}':
            Out.append("\\'7d");
            return;
        case u'\t':
            // The space ends the control word and is swallowed by the reader. Without it, a tab
            // followed by "le" would read as one longer word. The same holds for \line below,
            // while \~ is a control symbol and needs no delimiter.
            Out.append("\\tab ");
            return;
        case u'\u2028':
            Out.append("\\line ");
            return;
        case u'\u00A0':
            Out.append("\\~");
            return;
        default:
            break;
    }
    // Other control characters have no text form here and are dropped, line feeds and carriage
    // returns included. A caller that wants a line break must pass U+2028.
    if (C < 0x20) {
        return;
    }
    if (C < 0x7F) {
        Out.append(static_cast<char>(C));
        return;
    }
    if (rtl::codepage::InPage(C)) {
        static const char Hex[] = "0123456789abcdef";
        const unsigned char B = rtl::codepage::ToByte(C);
        Out.append("\\'");
        Out.append(Hex[B >> 4]);
        Out.append(Hex[B & 15]);
        return;
    }
    AppendNumber(Out, "\\u", C > 32767 ? static_cast<int>(C) - 65536 : static_cast<int>(C));
    Out.append('?');
}

// Walks the document's frames and appends each block or table row to Body, while FontIndex and
// ColorIndex hand out table numbers on first use. The header can therefore be built only after the
// body it belongs to. Positions are document positions, with Start included and End excluded. The
// tables only grow, so an index already written into Body or a cached format stays right.
class Writer {
public:
    Writer(const QTextDocument& Doc, int Start, int End)
        : Doc(Doc), Start(Start), End(End), ToTheEnd(End == Doc.characterCount() - 1) {
        // Registering the default family first gives it index 0, which is what \deff0 in the
        // header refers to.
        FontIndex(Doc.defaultFont().family());
    }

    // The order matters: WriteFrame fills Fonts and Colors, and Header then lists them. Built the
    // other way round, the header would lack fonts and colours that the body uses.
    QByteArray Run() {
        WriteFrame(Doc.rootFrame());
        QByteArray Out = Header();
        Out.append(Body);
        Out.append("}\r\n");
        return Out;
    }

    // "{\rtf1", the page setup and the font and colour tables of what was written so far.
    QByteArray Header() const {
        QByteArray Out("{\\rtf1\\ansi\\ansicpg1252\\deff0");
        const rtl::TRtfPageSetup Page = rtl::RtfPageSetup(Doc);
        const std::pair<const char*, int> Pagina[] = {{"\\paperw", Page.PaperWidth}, {"\\paperh", Page.PaperHeight},
                                                      {"\\margl", Page.Left},        {"\\margr", Page.Right},
                                                      {"\\margt", Page.Top},         {"\\margb", Page.Bottom}};
        for (const auto& [Palavra, Valor] : Pagina) {
            // A page measure that is zero or negative is left out, so the reader falls back on its
            // own default for it.
            if (Valor > 0) {
                AppendNumber(Out, Palavra, Valor);
            }
        }
        Out.append("\r\n{\\fonttbl");
        for (int I = 0; I < Fonts.size(); ++I) {
            AppendNumber(Out, "{\\f", I);
            Out.append("\\fnil ");
            for (const QChar Ch : Fonts[I]) {
                // A semicolon ends a font table entry, so one inside a family name would cut the
                // name short and is dropped.
                if (Ch != u';') {
                    AppendChar(Out, Ch.unicode());
                }
            }
            Out.append(";}");
        }
        // The semicolon right after \colortbl closes an empty entry 0, the automatic colour.
        // Colours of the document therefore start at index 1.
        Out.append("}{\\colortbl;");
        for (const QColor& C : Colors) {
            AppendNumber(Out, "\\red", C.red());
            AppendNumber(Out, "\\green", C.green());
            AppendNumber(Out, "\\blue", C.blue());
            Out.append(';');
        }
        Out.append("}\r\n");
        return Out;
    }

    // The body written so far, taken out.
    QByteArray TakeBody() { return std::exchange(Body, QByteArray()); }

    // Returns the zero-based place of the family in the font table and adds it when new. Calling
    // it after the header has been emitted is harmless only for families already known.
    int FontIndex(const QString& Family) {
        const auto It = FontMap.constFind(Family);
        if (It != FontMap.constEnd()) {
            return *It;
        }
        Fonts.append(Family);
        FontMap.insert(Family, static_cast<int>(Fonts.size()) - 1);
        return static_cast<int>(Fonts.size()) - 1;
    }

    int ColorIndex(const QColor& C) {
        // rgb() leaves out transparency, so two colours that differ only in alpha share one entry,
        // as the colour table has no place for alpha.
        const QRgb Key = C.rgb();
        const auto It = ColorMap.constFind(Key);
        if (It != ColorMap.constEnd()) {
            return *It;
        }
        Colors.append(C);
        ColorMap.insert(Key, static_cast<int>(Colors.size()));
        // The size after the append is the new index, one higher than the place in Colors, to step
        // over the empty entry 0: the first colour gets 1.
        return static_cast<int>(Colors.size());
    }

    // Runs and cells mostly repeat the format before them: its words are kept and appended again.
    void CharProps(QByteArray& Out, const QTextCharFormat& F) {
        // The kept bytes contain font and colour indices. They can be reused because an index
        // never changes once given out.
        if (!LastChar.Valid || !(F == LastChar.Format)) {
            LastChar.Bytes.clear();
            CharWords(LastChar.Bytes, F);
            LastChar.Format = F;
            LastChar.Valid = true;
        }
        Out.append(LastChar.Bytes);
    }

    void CellProps(QByteArray& Out, const QTextTableCellFormat& F, const QTextTableFormat& Tf) {
        // The table's format is part of the key because CellWords takes borders from it where the
        // cell has none. The same cell format in another table may need other words.
        if (!LastCell.Valid || !(F == LastCell.Format) || !(Tf == LastTable)) {
            LastCell.Bytes.clear();
            CellWords(LastCell.Bytes, F, Tf);
            LastCell.Format = F;
            LastTable = Tf;
            LastCell.Valid = true;
        }
        Out.append(LastCell.Bytes);
    }

    // Each run starts from \plain and states its full format, so nothing carries over from the run
    // before. That is what allows the bytes to be cached and used in any place.
    void CharWords(QByteArray& Out, const QTextCharFormat& F) {
        QString Family = F.fontFamilies().toStringList().value(0);
        if (Family.isEmpty()) {
            Family = Doc.defaultFont().family();
        }
        double Points = F.fontPointSize();
        if (Points <= 0) {
            // A default font sized in pixels reports a point size of -1, in which case 12 points
            // are used.
            Points = Doc.defaultFont().pointSizeF() > 0 ? Doc.defaultFont().pointSizeF() : 12.0;
        }
        AppendNumber(Out, "\\plain\\f", FontIndex(Family));
        // \fs counts half points: 10.5 points become \fs21. The lower limit of 1 keeps a tiny size
        // from rounding to zero.
        AppendNumber(Out, "\\fs", qMax(1, qRound(Points * 2)));
        if (F.fontWeight() >= QFont::DemiBold)
            Out.append("\\b");
        if (F.fontItalic())
            Out.append("\\i");
        if (F.fontUnderline())
            Out.append("\\ul");
        if (F.fontStrikeOut())
            Out.append("\\strike");
        if (F.foreground().style() != Qt::NoBrush)
            AppendNumber(Out, "\\cf", ColorIndex(F.foreground().color()));
        if (F.background().style() != Qt::NoBrush)
            AppendNumber(Out, "\\highlight", ColorIndex(F.background().color()));
        if (F.verticalAlignment() == QTextCharFormat::AlignSuperScript)
            Out.append("\\super");
        if (F.verticalAlignment() == QTextCharFormat::AlignSubScript)
            Out.append("\\sub");
        // This space ends the last control word. Without it, text starting with a digit would join
        // the number, so \fs24 followed by "12" would read as \fs2412.
        Out.append(' ');
    }

    // Depth: 0 outside tables, 1 in a table, 2 and more in nested tables.
    void BlockProps(QByteArray& Out, const QTextBlockFormat& F, int Depth) {
        // \pard resets the paragraph properties, so the words below describe the paragraph
        // completely. \intbl must come again after each reset, or the paragraph would fall out of
        // its table.
        Out.append(Depth > 0 ? "\\pard\\intbl" : "\\pard");
        if (Depth > 1) {
            AppendNumber(Out, "\\itap", Depth);
        }
        const Qt::Alignment A = F.alignment();
        Out.append(A & Qt::AlignJustify   ? "\\qj"
                   : A & Qt::AlignHCenter ? "\\qc"
                   : A & Qt::AlignRight   ? "\\qr"
                                          : "\\ql");
        // Margins without the room of the borders.
        AppendNumber(Out, "\\li", Twips(F.leftMargin() - rtl::RtfBorderSpace(F, 1)));
        // Sides are numbered 0 top, 1 left, 2 bottom, 3 right throughout this method. The margin
        // arguments and the order of BorderWords must both keep to it.
        AppendNumber(Out, "\\ri", Twips(F.rightMargin() - rtl::RtfBorderSpace(F, 3)));
        AppendNumber(Out, "\\fi", Twips(F.textIndent()));
        AppendNumber(Out, "\\sb", Twips(F.topMargin() - rtl::RtfBorderSpace(F, 0)));
        AppendNumber(Out, "\\sa", Twips(F.bottomMargin() - rtl::RtfBorderSpace(F, 2)));
        static const char* const BorderWords[] = {"\\brdrt", "\\brdrl", "\\brdrb", "\\brdrr"};
        for (int S = 0; S < 4; ++S) {
            // Each side owns three consecutive property numbers: width, then style, then colour.
            // The left side, S = 1, thus starts 3 after the base. The presence of the width
            // decides whether the side has a border at all.
            const int Base = rtl::RtfParagraphBorderProperty + 3 * S;
            if (F.hasProperty(Base)) {
                Out.append(BorderWords[S]);
                BorderProps(Out, F.doubleProperty(Base), F.intProperty(Base + 1), F.colorProperty(Base + 2));
            }
        }
        if (F.background().style() != Qt::NoBrush) {
            AppendNumber(Out, "\\cbpat", ColorIndex(F.background().color()));
        }
        // Leaders and bars are lists parallel to the tab positions, matched by index. Either may
        // be shorter or absent, in which case the remaining tabs have no leader and are not bars.
        const QList<int> Leaders = F.property(rtl::RtfTabLeadersProperty).value<QList<int>>();
        static const char* const LeaderWords[] = {"",       "\\tldot", "\\tlmdot", "\\tlhyph",
                                                  "\\tlul", "\\tlth",  "\\tleq"};
        const QList<int> Bars = F.property(rtl::RtfTabBarsProperty).value<QList<int>>();
        const QList<QTextOption::Tab> Tabs = F.tabPositions();
        for (int I = 0; I < Tabs.size(); ++I) {
            const QTextOption::Tab& T = Tabs[I];
            // A bar tab is complete with its position alone. Skipping the rest keeps a leader or
            // alignment word from being written, which would otherwise apply to the next tab stop.
            if (I < Bars.size() && Bars[I] != 0) {
                AppendNumber(Out, "\\tb", Twips(T.position));
                continue;
            }
            const int Leader = I < Leaders.size() ? Leaders[I] : 0;
            // Leader and alignment words are prefixes of the \tx that follows, so they have to be
            // written before it. Values outside the word table count as no leader; a plain left
            // tab has no alignment word.
            if (Leader > 0 && Leader < 7)
                Out.append(LeaderWords[Leader]);
            if (T.type == QTextOption::RightTab)
                Out.append("\\tqr");
            if (T.type == QTextOption::CenterTab)
                Out.append("\\tqc");
            if (T.type == QTextOption::DelimiterTab)
                Out.append("\\tqdec");
            AppendNumber(Out, "\\tx", Twips(T.position));
        }
        if (F.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) {
            Out.append("\\pagebb");
        }
    }

    // A paragraph of a list as a bullet item, in the numbering group other readers know.
    static void ListProps(QByteArray& Out, const QTextBlock& B) {
        if (B.textList() != nullptr) {
            Out.append("{\\*\\pn\\pnlvlblt\\pnindent0{\\pntxtb\\'b7}}");
        }
    }

    // Borders, shading and vertical alignment of a cell; sides without a border of their own take
    // the table's.
    void CellWords(QByteArray& Out, const QTextTableCellFormat& F, const QTextTableFormat& Tf) {
        struct SideProps {
            const char* Word;
            QTextFormat::Property Width, Style, Brush;
        };
        static constexpr SideProps Sides[] = {
            {"\\clbrdrt", QTextFormat::TableCellTopBorder, QTextFormat::TableCellTopBorderStyle,
             QTextFormat::TableCellTopBorderBrush},
            {"\\clbrdrl", QTextFormat::TableCellLeftBorder, QTextFormat::TableCellLeftBorderStyle,
             QTextFormat::TableCellLeftBorderBrush},
            {"\\clbrdrb", QTextFormat::TableCellBottomBorder, QTextFormat::TableCellBottomBorderStyle,
             QTextFormat::TableCellBottomBorderBrush},
            {"\\clbrdrr", QTextFormat::TableCellRightBorder, QTextFormat::TableCellRightBorderStyle,
             QTextFormat::TableCellRightBorderBrush},
        };
        for (const SideProps& S : Sides) {
            // A cell's own width counts even when it is zero, so a cell can switch off a border
            // that the table has. Its style falls back to the table's separately, when the cell
            // sets a width but no style.
            const bool Own = F.hasProperty(S.Width);
            const double Width = Own ? F.doubleProperty(S.Width) : Tf.border();
            const int Style = Own && F.hasProperty(S.Style) ? F.intProperty(S.Style) : Tf.borderStyle();
            if (Width <= 0 || Style == QTextFrameFormat::BorderStyle_None) {
                continue;
            }
            // The side word opens the border description, and the style, width and colour after it
            // belong to that side. It is written only once the border is known to be visible.
            Out.append(S.Word);
            // A cell's own border without a brush is drawn black, whatever the table's brush.
            const QBrush Brush = !Own ? Tf.borderBrush() : F.hasProperty(S.Brush) ? F.brushProperty(S.Brush) : QBrush();
            BorderProps(Out, Width, Style, Brush.style() != Qt::NoBrush ? Brush.color() : QColor(Qt::black));
        }
        if (F.background().style() != Qt::NoBrush) {
            AppendNumber(Out, "\\clcbpat", ColorIndex(F.background().color()));
        }
        if (F.verticalAlignment() == QTextCharFormat::AlignMiddle) {
            Out.append("\\clvertalc");
        } else if (F.verticalAlignment() == QTextCharFormat::AlignBottom) {
            Out.append("\\clvertalb");
        }
    }

    // A border's style, width and colour.
    void BorderProps(QByteArray& Out, double Width, int Style, const QColor& Color) {
        switch (Style) {
            case QTextFrameFormat::BorderStyle_Double:
                Out.append("\\brdrdb");
                break;
            case QTextFrameFormat::BorderStyle_Dotted:
                Out.append("\\brdrdot");
                break;
            case QTextFrameFormat::BorderStyle_Dashed:
                Out.append("\\brdrdash");
                break;
            case QTextFrameFormat::BorderStyle_DotDash:
                Out.append("\\brdrdashd");
                break;
            case QTextFrameFormat::BorderStyle_DotDotDash:
                Out.append("\\brdrdashdd");
                break;
            case QTextFrameFormat::BorderStyle_Inset:
                Out.append("\\brdrinset");
                break;
            case QTextFrameFormat::BorderStyle_Outset:
                Out.append("\\brdroutset");
                break;
            // Solid and the styles without a case of their own are written as a single line.
            default:
                Out.append("\\brdrs");
                break;
        }
        // A double border's width holds both lines and the space between them.
        AppendNumber(Out, "\\brdrw",
                     Twips(Style == QTextFrameFormat::BorderStyle_Double ? Width / 3 : Width));
        AppendNumber(Out, "\\brdrcf", ColorIndex(Color));
    }

    // Embeds the image as PNG in hexadecimal, whatever form the document's resource has. \picw and
    // \pich carry the pixel size of the image, \picwgoal and \pichgoal the size in twips at which
    // it is shown.
    void Picture(QByteArray& Out, const QTextImageFormat& F) {
        const QVariant Res = Doc.resource(QTextDocument::ImageResource, QUrl(F.name()));
        QImage Image;
        if (Res.typeId() == QMetaType::QImage) {
            Image = Res.value<QImage>();
        } else if (Res.typeId() == QMetaType::QPixmap) {
            Image = Res.value<QPixmap>().toImage();
        } else if (Res.typeId() == QMetaType::QByteArray) {
            Image = QImage::fromData(Res.toByteArray());
        }
        if (Image.isNull()) {
            return;  // nothing to write for a picture the document cannot show
        }
        double W = F.width();
        double H = F.height();
        // A missing measure follows from the other by the image's proportions. An image of 200 by
        // 100 with only a width of 50 gets a height of 50 * 100 / 200 = 25, so the goals are 750
        // and 375 twips. With neither set, the pixel size is used.
        if (W <= 0 && H <= 0) {
            W = Image.width();
            H = Image.height();
        } else if (W <= 0) {
            W = H * Image.width() / Image.height();
        } else if (H <= 0) {
            H = W * Image.height() / Image.width();
        }
        QByteArray Png;
        QBuffer Buffer(&Png);
        Buffer.open(QIODevice::WriteOnly);
        Image.save(&Buffer, "PNG");
        AppendNumber(Out, "{\\pict\\pngblip\\picw", Image.width());
        AppendNumber(Out, "\\pich", Image.height());
        AppendNumber(Out, "\\picwgoal", Twips(W));
        AppendNumber(Out, "\\pichgoal", Twips(H));
        Out.append(' ');
        Out.append(Png.toHex());
        Out.append('}');
    }

    // The block's characters inside the range; with Whole, all of them.
    void Runs(QByteArray& Out, const QTextBlock& B, bool Whole) {
        // A field's result runs go into one field group. "{\\field" and "{\\fldrslt" would read as
        // header lines to the line cutters ("{\\f"), so each group starts with \\plain.
        QString Campo;
        const auto FecharCampo = [&] {
            if (!Campo.isEmpty()) {
                Out.append("}}");
                Campo.clear();
            }
        };
        for (auto It = B.begin(); !It.atEnd(); ++It) {
            const QTextFragment Fr = It.fragment();
            // Fragments are clipped to the range in document positions. A fragment at 10 with
            // length 5, against a range of 12 to 14, gives From = 12 and To = 14, so the loop
            // below takes its characters 2 and 3.
            const int From = Whole ? Fr.position() : qMax(Fr.position(), Start);
            const int To = Whole ? Fr.position() + Fr.length() : qMin(Fr.position() + Fr.length(), End);
            if (From >= To) {
                continue;
            }
            const QTextCharFormat F = Fr.charFormat();
            const QString Instrucao = F.stringProperty(rtl::RtfFieldProperty);
            // Neighbouring fragments with the same instruction stay in one group, so a field whose
            // result changes format midway is not split. A different or empty instruction closes
            // the open group first.
            if (Instrucao != Campo) {
                FecharCampo();
                if (!Instrucao.isEmpty()) {
                    Out.append("{\\plain\\field{\\*\\fldinst ");
                    for (const QChar Ch : Instrucao) {
                        AppendChar(Out, Ch.unicode());
                    }
                    Out.append("}{\\plain\\fldrslt");
                    Campo = Instrucao;
                }
            }
            CharProps(Out, F);
            const QString Text = Fr.text();
            for (int I = From - Fr.position(); I < To - Fr.position(); ++I) {
                const char16_t C = Text.at(I).unicode();
                // An object takes one placeholder character in the text. Equal images side by side
                // can share a fragment, so a picture is written for each placeholder and not for
                // each fragment.
                if (C == QChar::ObjectReplacementCharacter) {
                    if (F.isImageFormat()) {
                        Picture(Out, F.toImageFormat());
                    }
                    continue;
                }
                AppendChar(Out, C);
            }
        }
        // The last group must be closed before the paragraph mark is written, or the mark and the
        // paragraph end would land inside the field result.
        FecharCampo();
        // The paragraph mark's format (an empty line's height). A cell's first mark is also the
        // cell's format, whose background is the cell's shading.
        QTextCharFormat Mark = B.charFormat();
        if (Mark.isTableCellFormat()) {
            Mark.clearBackground();
        }
        CharProps(Out, Mark);
    }

    void WriteBlock(const QTextBlock& B) {
        const int Pos = B.position();
        // An empty last paragraph is written as one, since a closing \par opens none.
        const bool EmptyLast = ToTheEnd && B.length() == 1 && !B.next().isValid();
        // The block's length includes its separator, so Pos + length is where the next block
        // starts. Blocks that merely touch the range at either end are skipped.
        if (!EmptyLast && (Pos >= End || Pos + B.length() <= Start)) {
            return;
        }
        QByteArray& Out = Body;
        Out.append("{\\plain");
        BlockProps(Out, B.blockFormat(), 0);
        ListProps(Out, B);
        Runs(Out, B, false);
        // \par is written only when the separator itself lies in the range. A block at 0 with five
        // characters has its separator at 5: a range ending at 5 leaves the paragraph open, one
        // ending at 6 closes it.
        if (EmptyLast || Pos + B.length() - 1 < End) {
            Out.append("\\par");
        }
        Out.append("}\r\n");
    }

    // Cell right edges in twips.
    QList<int> Edges(const QTextTable* T) const { return Edges(T->format(), T->columns()); }
    // Adds up column widths from the table's left margin. Columns without a fixed or percentage
    // width get an equal share of the full width: three of them across 600 pixels end at 3000,
    // 6000 and 9000 twips. The sum is kept in pixels and rounded per edge, so rounding errors do
    // not pile up.
    QList<int> Edges(const QTextTableFormat& Tf, int Columns) const {
        const QList<QTextLength> Constraints = Tf.columnWidthConstraints();
        const double Width = Doc.textWidth() > 0 ? Doc.textWidth() : DefaultTextWidth;
        QList<int> Cellx;
        double Left = Tf.leftMargin();
        for (int C = 0; C < Columns; ++C) {
            double W = Width / Columns;
            if (C < Constraints.size()) {
                const QTextLength& L = Constraints[C];
                if (L.type() == QTextLength::FixedLength)
                    W = L.rawValue();
                if (L.type() == QTextLength::PercentageLength)
                    W = Width * L.rawValue() / 100.0;
            }
            Left += W;
            Cellx.append(Twips(Left));
        }
        return Cellx;
    }

    // The cells of row R. A cell's row() and column() search the document; whether the cell
    // begins in this row and column is told by its neighbours above and to the left instead.
    struct TCell {
        QTextTableCell Cell;
        bool FirstRow, FirstColumn;
        QTextTableCellFormat Format;
    };
    // A merged cell appears once for each column it covers, so the result has an entry for every
    // column and can be indexed by it. Formats = false leaves the formats empty, for callers that
    // need only the cells and their flags.
    static std::vector<TCell> RowOf(const QTextTable* T, int R, bool Formats = true) {
        std::vector<TCell> Cells;
        Cells.reserve(T->columns());
        for (int C = 0; C < T->columns(); ++C) {
            const QTextTableCell Cell = T->cellAt(R, C);
            const bool FirstRow = R == 0 || T->cellAt(R - 1, C) != Cell;
            const bool FirstColumn = C == 0 || Cells.back().Cell != Cell;
            Cells.push_back(TCell{Cell, FirstRow, FirstColumn,
                                  Formats ? Cell.format().toTableCellFormat() : QTextTableCellFormat()});
        }
        return Cells;
    }

    // \trowd and the row's properties, then one cell per column: a cell spanning columns or
    // rows is written as merged cells.
    void RowDefinition(QByteArray& Out, const QTextTable* T, int R, const QList<int>& Cellx) {
        const QTextTableFormat Tf = T->format();
        RowStart(Out, Tf, R);
        const std::vector<TCell> Cells = RowOf(T, R);
        for (const TCell& K : Cells) {
            const QVariant H = K.Format.property(rtl::RtfRowHeightProperty);
            // Only a cell that begins in this row may give the height. One reaching down from
            // above would otherwise pass on the height of the row where it started.
            if (K.FirstRow && H.isValid()) {
                AppendNumber(Out, "\\trrh", H.toInt());
                break;
            }
        }
        for (int C = 0; C < T->columns(); ++C) {
            const TCell& K = Cells[C];
            // The first row of a vertical merge gets \clvmgf and the rows below it \clvmrg;
            // columns work the same with \clmgf and \clmrg. A cell of two by two thus writes four
            // definitions, and only its top left one has both starting words.
            if (K.Format.tableCellRowSpan() > 1) {
                Out.append(K.FirstRow ? "\\clvmgf" : "\\clvmrg");
            }
            if (K.Format.tableCellColumnSpan() > 1) {
                Out.append(K.FirstColumn ? "\\clmgf" : "\\clmrg");
            }
            CellProps(Out, K.Format, Tf);
            // \cellx ends the definition of a cell, so its merge, border and shading words must
            // stand before it.
            AppendNumber(Out, "\\cellx", Cellx[C]);
        }
    }

    // \trowd and the properties of row R that come from the table's format.
    void RowStart(QByteArray& Out, const QTextTableFormat& Tf, int R) {
        Out.append("\\trowd");
        AppendNumber(Out, "\\trgaph", Twips(Tf.cellPadding()));
        if (R < Tf.headerRowCount()) {
            Out.append("\\trhdr");
        }
        if (Tf.leftMargin() > 0) {
            AppendNumber(Out, "\\trleft", Twips(Tf.leftMargin()));
        }
        if (Tf.alignment() & Qt::AlignHCenter) {
            Out.append("\\trqc");
        } else if (Tf.alignment() & Qt::AlignRight) {
            Out.append("\\trqr");
        }
    }

    // The cells of row R, at nesting depth Depth (1 the outer table).
    void RowCells(QByteArray& Out, const QTextTable* T, int R, int Depth) {
        // This local End hides the member of the same name; inside this method it is the word that
        // closes a cell, not the limit of the range.
        const char* const End = Depth > 1 ? "\\nestcell" : "\\cell";
        const std::vector<TCell> Cells = RowOf(T, R, false);
        for (int C = 0; C < T->columns(); ++C) {
            const QTextTableCell& Cell = Cells[C].Cell;
            // The row must have as many cell ends as RowDefinition has \cellx words, so covered
            // positions still write one. Their content was written at the cell's first row and
            // column.
            if (!Cells[C].FirstRow || !Cells[C].FirstColumn) {
                // Merged into a cell before it: written empty.
                Out.append("\\pard\\intbl");
                if (Depth > 1) {
                    AppendNumber(Out, "\\itap", Depth);
                }
                Out.append("\\ql ");
                Out.append(End);
                continue;
            }
            // A cell ends with a block, also after a nested table.
            for (auto It = Cell.begin(); !It.atEnd(); ++It) {
                if (auto* Nested = qobject_cast<QTextTable*>(It.currentFrame())) {
                    const QList<int> Cellx = Edges(Nested);
                    for (int Row = 0; Row < Nested->rows(); ++Row) {
                        // In a nested row the cells come first and the definition after them, in
                        // the \nesttableprops group that \nestrow closes. The \nonesttables group
                        // gives readers without nested tables a paragraph break instead. Recursion
                        // handles deeper levels.
                        RowCells(Out, Nested, Row, Depth + 1);
                        Out.append("{\\*\\nesttableprops");
                        RowDefinition(Out, Nested, Row, Cellx);
                        Out.append("\\nestrow}{\\nonesttables\\par}");
                    }
                    continue;
                }
                const QTextBlock B = It.currentBlock();
                if (!B.isValid()) {
                    continue;
                }
                BlockProps(Out, B.blockFormat(), Depth);
                Runs(Out, B, true);
                // A copy of the iterator looks one step ahead: the last block closes the cell,
                // since \cell also ends its paragraph, and the blocks before it end with \par.
                auto Next = It;
                ++Next;
                Out.append(Next.atEnd() ? End : "\\par");
            }
        }
    }

    void WriteTable(QTextTable* T) {
        const int Rows = T->rows();
        const int Cols = T->columns();
        const QList<int> Cellx = Edges(T);
        // Marks the first row actually written, which need not be row 0 when the range begins
        // further down.
        bool First = true;
        // Rows are checked against the range only when the table is not wholly inside it.
        const bool Inside = T->firstPosition() >= Start && T->lastPosition() < End;
        for (int R = 0; R < Rows; ++R) {
            // For a table wholly inside the range both values are set to Start, which passes the
            // test below without looking at the cells. Otherwise they begin at opposite extremes
            // and narrow to the row's real span.
            int RowFirst = Inside ? Start : INT_MAX;
            int RowLast = Inside ? Start : -1;
            for (int C = 0; C < Cols && !Inside; ++C) {
                const QTextTableCell Cell = T->cellAt(R, C);
                RowFirst = qMin(RowFirst, Cell.firstPosition());
                RowLast = qMax(RowLast, Cell.lastPosition());
            }
            if (RowFirst >= End || RowLast < Start) {
                continue;
            }
            QByteArray& Out = Body;
            Out.append("{\\plain");
            if (First) {
                Out.append("{\\*\\tblstart}");
                First = false;
            }
            RowDefinition(Out, T, R, Cellx);
            // A row touched by the range is written with the full text of its cells, because a row
            // cut in the middle would not match its definition.
            RowCells(Out, T, R, 1);
            Out.append("\\row}\r\n");
        }
    }

    void WriteFrame(QTextFrame* F) {
        for (auto It = F->begin(); !It.atEnd(); ++It) {
            if (QTextFrame* Child = It.currentFrame()) {
                if (QTextTable* T = qobject_cast<QTextTable*>(Child)) {
                    // A coarse test of the whole table, including the positions just outside its
                    // first and last cell. WriteTable then decides row by row.
                    if (T->firstPosition() - 1 < End && T->lastPosition() + 1 >= Start) {
                        WriteTable(T);
                    }
                } else {
                    // Frames that are not tables leave no trace of their own; their contents are
                    // written in place, in document order.
                    WriteFrame(Child);
                }
            } else {
                WriteBlock(It.currentBlock());
            }
        }
    }

    // Held by reference, so the document must outlive the writer.
    const QTextDocument& Doc;
    const int Start;
    const int End;
    const bool ToTheEnd;
    QStringList Fonts;
    QHash<QString, int> FontMap;
    QList<QColor> Colors;
    QHash<QRgb, int> ColorMap;
    QByteArray Body;
    template <class F>
    struct TLast {
        bool Valid = false;
        F Format;
        QByteArray Bytes;
    };
    TLast<QTextCharFormat> LastChar;
    TLast<QTextTableCellFormat> LastCell;
    // The table format that belongs to LastCell; the two are set together and are valid only as a
    // pair.
    QTextTableFormat LastTable;
};
}  // namespace

namespace rtl {
QByteArray DocumentToRtf(const QTextDocument& Doc, int Start, int End) {
    const int Last = Doc.characterCount() - 1;  // the closing paragraph mark is never written
    // Both limits are forced into 0 to Last with the end not before the start, so out-of-range or
    // reversed arguments give a valid, possibly empty range. A negative End means up to the end of
    // the document.
    const int S = qBound(0, Start, Last);
    const int E = End < 0 ? Last : qBound(S, End, Last);
    return Writer(Doc, S, E).Run();
}

// Doc must stay declared before W: the writer's constructor takes a reference to it, and members
// are built in this order and destroyed in reverse.
struct TRtfTableStream::TDados {
    std::unique_ptr<QTextDocument> Doc;
    Writer W;
    QByteArray RowDefinition;  // the same for every row
    QList<QByteArray> Formats;  // CharProps of each cell format
    QByteArray Mark;           // a cell's paragraph mark
    QByteArray CellStart;      // a cell's paragraph properties
    int Columns;
    TDados(std::unique_ptr<QTextDocument> D, int Columns)
        : Doc(std::move(D)), W(*Doc, 0, Doc->characterCount()), Columns(Columns) {}
};

// Works on a clone, so the caller's document may change or go away while rows are being written.
// Everything that rows need is rendered here once, which also registers every font and colour
// before Begin writes the header.
TRtfTableStream::TRtfTableStream(const QTextDocument& Before, const QTextTableFormat& Format, int Columns,
                                 const QList<QTextCharFormat>& CellFormats)
    : D(std::make_unique<TDados>(std::unique_ptr<QTextDocument>(Before.clone()), qMax(1, Columns))) {
    // Written in the order DocumentToRtf meets them, so fonts and colours get the same indices.
    D->W.WriteFrame(D->Doc->rootFrame());
    const QList<int> Cellx = D->W.Edges(Format, D->Columns);
    D->W.RowStart(D->RowDefinition, Format, 0);
    for (int C = 0; C < D->Columns; ++C) {
        // An empty cell format leaves all borders to the table's format.
        D->W.CellProps(D->RowDefinition, QTextTableCellFormat(), Format);
        AppendNumber(D->RowDefinition, "\\cellx", Cellx[C]);
    }
    D->W.BlockProps(D->CellStart, QTextBlockFormat(), 1);
    for (const QTextCharFormat& F : CellFormats) {
        // One entry per format in the given order; the position in this list is the number that
        // Row expects.
        D->W.CharProps(D->Formats.emplace_back(), F);
    }
    D->W.CharProps(D->Mark, QTextCharFormat());
}

TRtfTableStream::~TRtfTableStream() = default;

// To be called once, before the rows: the header is final by now, and the text before the table is
// moved out of the writer, so a second call would return the header without it.
QByteArray TRtfTableStream::Begin() {
    QByteArray Out = D->W.Header();
    Out.append(D->W.TakeBody());
    return Out;
}

// Appends one complete line per row, built from the pieces rendered in the constructor, so only
// the texts are processed here. It adds no font or colour, which keeps the header from Begin
// valid.
void TRtfTableStream::Row(QByteArray& Out, const QStringList& Texts, int Format) {
    Out.append("{\\plain");
    if (First) {
        Out.append("{\\*\\tblstart}");
        First = false;
    }
    Out.append(D->RowDefinition);
    const QByteArray& Props = D->Formats.value(Format);
    for (int C = 0; C < D->Columns; ++C) {
        Out.append(D->CellStart);
        // A row has exactly Columns cells to match its definition: missing texts give empty cells
        // and surplus ones are ignored.
        const QString Text = C < Texts.size() ? Texts[C] : QString();
        if (!Text.isEmpty()) {
            Out.append(Props);
            // CR LF, LF and CR alone each a line break.
            for (qsizetype I = 0; I < Text.size(); ++I) {
                const char16_t Ch = Text[I].unicode();
                if (Ch == u'\r' || Ch == u'\n') {
                    // Stepping over the line feed makes "a\r\nb" one break and not two. The bounds
                    // check covers a carriage return at the very end of the text.
                    if (Ch == u'\r' && I + 1 < Text.size() && Text[I + 1] == u'\n') {
                        ++I;
                    }
                    // Passed as U+2028 because AppendChar would drop the raw control character.
                    AppendChar(Out, u'\u2028');
                } else {
                    AppendChar(Out, Ch);
                }
            }
        }
        // Written for empty cells too, so they have a defined font and height.
        Out.append(D->Mark);
        Out.append("\\cell");
    }
    Out.append("\\row}\r\n");
}

QByteArray TRtfTableStream::End() {
    // The paragraph that follows a table.
    QByteArray Out("{\\plain");
    // Uses default formats whose font is already in the header. The last brace after this
    // paragraph closes the group opened in Begin, so no row may follow.
    D->W.BlockProps(Out, QTextBlockFormat(), 0);
    Out.append(D->Mark);
    Out.append("\\par}\r\n}\r\n");
    return Out;
}
}  // namespace rtl
