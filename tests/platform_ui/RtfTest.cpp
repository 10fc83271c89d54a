/*
 * Runs RTF text through rtl::RtfToDocument into a QTextDocument and back out through
 * rtl::DocumentToRtf, and checks both directions. Input comes from fixture files or from short
 * strings in the tests; Load turns it into a document that the small query helpers then read by
 * position, block or table cell. Round trips write a document, load the result and hand both to
 * ExpectSameContent, which walks them in step. The tests build their own documents, so they share
 * only constants and can run in any order. Table pointers, blocks and cursors belong to a document
 * and must not outlive it.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QTextTable>
#include <QTextTableCellFormat>
#include <QUrl>
#include <memory>
#include <string>
#include <vector>

#include "TarnexPaths.h"
#include "platform/richtext/Rtf.h"

namespace {
QByteArray Fixture(const char* Name) {
    // The directory macro has to be a string literal, because the compiler joins it with "/rtf/"
    // before QStringLiteral sees it.
    QFile F(QStringLiteral(TARNEX_TEST_FIXTURES_DIR "/rtf/") + QString::fromUtf8(Name));
    // A file that cannot be opened is recorded but does not stop the test: readAll then gives an
    // empty array, which the reader accepts as an empty document, so later checks fail as well.
    // The name in the message points to the real cause.
    EXPECT_TRUE(F.open(QIODevice::ReadOnly)) << Name;
    return F.readAll();
}

// Errors thrown by the reader pass through to the caller, and the unique_ptr frees the half-used
// document on the way. A call such as *Load(...) inside an expression stays valid until the end of
// that full expression, so it may be passed straight to a function, but a table taken from it must
// not be stored.
std::unique_ptr<QTextDocument> Load(const QByteArray& Rtf) {
    auto Doc = std::make_unique<QTextDocument>();
    rtl::RtfToDocument(Rtf, *Doc);
    return Doc;
}

// Format of the character at Pos.
QTextCharFormat FormatAt(const QTextDocument& Doc, int Pos) {
    // QTextCursor accepts only a non-const document; the cast is for that and nothing is modified.
    // charFormat() describes the character before the cursor, hence Pos + 1. At the start of a
    // block that is not empty Qt gives the format of the character after the cursor instead, so
    // asking for a paragraph separator's format answers for the next paragraph.
    QTextCursor C(const_cast<QTextDocument*>(&Doc));
    C.setPosition(Pos + 1);
    return C.charFormat();
}

// Raw text has one UTF-16 unit for each document position, with pictures and frame boundaries
// counted too, so the index can be used directly as a cursor position. It is the first match, or
// -1 when there is none; callers need a needle that does not occur earlier in the text.
int Find(const QTextDocument& Doc, const QString& Needle) {
    return static_cast<int>(Doc.toRawText().indexOf(Needle));
}

// Walks blocks in document order, so paragraphs inside table cells are listed among the ones
// around them. A line break within a paragraph stays in its text as U+2028 and does not start a
// new entry.
QStringList BlockTexts(const QTextDocument& Doc) {
    QStringList Out;
    for (QTextBlock B = Doc.begin(); B.isValid(); B = B.next()) {
        Out << B.text();
    }
    return Out;
}

// Finds the outermost table first: Qt keeps a block of the enclosing cell in front of a nested
// table, so the first block inside any table is in the outer one. The result is null when the
// document has no table, which callers check before using it; the document keeps ownership.
QTextTable* FirstTable(const QTextDocument& Doc) {
    for (QTextBlock B = Doc.begin(); B.isValid(); B = B.next()) {
        if (QTextTable* T = QTextCursor(B).currentTable()) {
            return T;
        }
    }
    return nullptr;
}

// Selects from the cell's first to its last position and marks paragraph breaks with '|', so a
// cell with the paragraphs r1c3a and r1c3b gives "r1c3a|r1c3b". The text of tables nested in the
// cell is part of the selection. For a position covered by a merge, cellAt returns the merged
// cell, so its text comes back.
QString CellText(QTextTable* T, int R, int C) {
    QTextCursor Cur = T->cellAt(R, C).firstCursorPosition();
    Cur.setPosition(T->cellAt(R, C).lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return Cur.selectedText().replace(QChar::ParagraphSeparator, u'|');
}

// UTF-8 std::string compares directly with the literals in the tests, and a failed check prints it
// as readable text.
std::string S(const QString& Text) {
    return Text.toStdString();
}

// Same text, block formats, fragments with their formats, pictures and tables, block by block.
void ExpectSameContent(const QTextDocument& A, const QTextDocument& B, const std::string& Label) {
    // A text mismatch does not end the comparison, so the block loop can still report where the
    // two documents part.
    EXPECT_EQ(S(A.toRawText()), S(B.toRawText())) << Label;
    QTextBlock Ba = A.begin();
    QTextBlock Bb = B.begin();
    for (; Ba.isValid() && Bb.isValid(); Ba = Ba.next(), Bb = Bb.next()) {
        // The position is taken from the first document; it matches the second only as long as the
        // texts agree up to there.
        const std::string Where = Label + " block at " + std::to_string(Ba.position());
        EXPECT_TRUE(Ba.blockFormat() == Bb.blockFormat()) << Where;
        EXPECT_TRUE(Ba.charFormat() == Bb.charFormat()) << Where;
        QTextTable* Ta = QTextCursor(Ba).currentTable();
        QTextTable* Tb = QTextCursor(Bb).currentTable();
        // Fatal because the branch below uses Tb whenever Ta is set. It leaves only this function;
        // the calling test goes on with its next case.
        ASSERT_EQ(Ta == nullptr, Tb == nullptr) << Where;
        if (Ta) {
            // Looking cells up by block position compares where each block sits in its table, so
            // text that moved to another cell is caught even when the raw text is the same.
            const QTextTableCell Ca = Ta->cellAt(Ba.position());
            const QTextTableCell Cb = Tb->cellAt(Bb.position());
            EXPECT_EQ(Ca.row(), Cb.row()) << Where;
            EXPECT_EQ(Ca.column(), Cb.column()) << Where;
            EXPECT_EQ(Ta->rows(), Tb->rows()) << Where;
            EXPECT_EQ(Ta->columns(), Tb->columns()) << Where;
            EXPECT_TRUE(Ta->format().columnWidthConstraints() == Tb->format().columnWidthConstraints())
                << Where;
        }
        auto Fa = Ba.begin();
        auto Fb = Bb.begin();
        for (; !Fa.atEnd() && !Fb.atEnd(); ++Fa, ++Fb) {
            const QTextFragment Xa = Fa.fragment();
            const QTextFragment Xb = Fb.fragment();
            EXPECT_EQ(S(Xa.text()), S(Xb.text())) << Where;
            // Copies, because the picture name is removed from them further down before the final
            // comparison.
            QTextCharFormat Ka = Xa.charFormat();
            QTextCharFormat Kb = Xb.charFormat();
            // Picture names are keys into one document's resources and may differ after a round
            // trip. The pixels behind the names are compared instead, and the names are then
            // dropped so that the remaining properties, such as the size, can be compared as a
            // whole.
            if (Ka.isImageFormat() && Kb.isImageFormat()) {
                const QImage Ia =
                    A.resource(QTextDocument::ImageResource, QUrl(Ka.toImageFormat().name())).value<QImage>();
                const QImage Ib =
                    B.resource(QTextDocument::ImageResource, QUrl(Kb.toImageFormat().name())).value<QImage>();
                // Both sides are brought to one pixel format first, since QImage treats images of
                // different formats as unequal even when they show the same colours.
                EXPECT_EQ(Ia.convertToFormat(QImage::Format_RGB32), Ib.convertToFormat(QImage::Format_RGB32))
                    << Where;
                Ka.clearProperty(QTextFormat::ImageName);
                Kb.clearProperty(QTextFormat::ImageName);
            }
            EXPECT_TRUE(Ka == Kb) << Where << " fragment '" << S(Xa.text()) << "'";
        }
        // The loop stops at the shorter side, so this is what catches additional fragments in one
        // of the blocks. The check after the outer loop does the same for blocks.
        EXPECT_TRUE(Fa.atEnd() && Fb.atEnd()) << Where;
    }
    EXPECT_FALSE(Ba.isValid() || Bb.isValid()) << Label << ": block counts differ";
}

// Each name here goes through the read, write and read test, which also demands that a second
// write gives the same bytes. A fixture added to the list has to meet that too.
const char* const AllFixtures[] = {"formats.rtf",         "paragraphs.rtf",   "table.rtf",
                                   "picture.rtf",         "destinations.rtf", "table-borders.rtf",
                                   "borders-leaders.rtf", "cp1250.rtf",       "cp1251.rtf",
                                   "letter-wmf.rtf",      "nested.rtf"};

// Tests the half-open range From to From + Count - 1. Presence is what counts, so a property set
// to zero is still found.
bool HasAnyProperty(const QTextFormat& F, int From, int Count) {
    for (int P = From; P < From + Count; ++P) {
        if (F.hasProperty(P)) {
            return true;
        }
    }
    return false;
}

QStringList WordsOf(const QString& Text) {
    // Besides white space this splits at paragraph and line separators and at U+FDD0 and U+FDD1,
    // which Qt stores in raw text where a frame begins and ends. Splitting into whole words lets a
    // search for "d1" fail when only "d120" is present.
    static const QRegularExpression Blanks(QStringLiteral("[\\s\\x{2029}\\x{fdd0}\\x{fdd1}\\x{2028}]+"));
    return Text.split(Blanks, Qt::SkipEmptyParts);
}

// Depth of the deepest table in Doc (1: tables without tables inside).
int NestingDepth(const QTextDocument& Doc) {
    int Deepest = 0;
    for (QTextBlock B = Doc.begin(); B.isValid(); B = B.next()) {
        int Depth = 0;
        // Climbs from the block's innermost frame to the root. Frames that are no tables, the root
        // among them, add nothing, so text outside tables has depth 0.
        for (QTextFrame* F = QTextCursor(B).currentFrame(); F != nullptr; F = F->parentFrame()) {
            Depth += qobject_cast<QTextTable*>(F) != nullptr;
        }
        Deepest = std::max(Deepest, Depth);
    }
    return Deepest;
}

// Row and column span of the cell at (Row, Column), with the cell's own origin.
std::string Span(QTextTable* T, int Row, int Column) {
    // For a grid position covered by a merge Qt returns the merged cell, whose own row and column
    // are its top left corner. Asking for (0, 1) in a cell merged over two columns therefore gives
    // "0,0 1x2", which tells a merged cell from a separate one.
    const QTextTableCell C = T->cellAt(Row, Column);
    return std::to_string(C.row()) + "," + std::to_string(C.column()) + " " + std::to_string(C.rowSpan()) +
           "x" + std::to_string(C.columnSpan());
}
}  // namespace

// First fixes the whole text, then looks up a word from each formatted run and checks the formats
// character by character. The text check comes first because the positions below depend on it.
TEST(RtfReader, CharacterFormatsAtPositions) {
    const auto Doc = Load(Fixture("formats.rtf"));
    EXPECT_EQ(S(Doc->toPlainText()),
              "Normal bold italic under struck onoff\nSans16 Mono9 red auto blue\n"
              "Café nação éx€y\nall plain");
    struct Case {
        const char* Needle;
        bool Bold, Italic, Underline, Strike;
        double Points;
        const char* Family;
        QColor Color;  // invalid: no colour set
    };
    // Needles are found by first occurrence, so each one must be unique up to its run. "on" and
    // "off" are neighbours in one word, which shows that \b0 takes effect in the middle of it, and
    // " plain" starts with its space because the reset already applies there.
    const Case Cases[] = {
        {"Normal", false, false, false, false, 12, "Liberation Serif", QColor()},
        {"bold", true, false, false, false, 12, "Liberation Serif", QColor()},
        {"italic", false, true, false, false, 12, "Liberation Serif", QColor()},
        {"under", false, false, true, false, 12, "Liberation Serif", QColor()},
        {"struck", false, false, false, true, 12, "Liberation Serif", QColor()},
        {"on", true, false, false, false, 12, "Liberation Serif", QColor()},    // \b
        {"off", false, false, false, false, 12, "Liberation Serif", QColor()},  // \b0
        {"Sans16", false, false, false, false, 16, "Liberation Sans", QColor()},
        {"Mono9", false, false, false, false, 9, "Liberation Mono", QColor()},
        {"red", false, false, false, false, 12, "Liberation Serif", QColor(255, 0, 0)},
        {"auto", false, false, false, false, 12, "Liberation Serif", QColor()},  // \cf0
        {"blue", false, false, false, false, 12, "Liberation Serif", QColor(0, 0, 255)},
        {"Café", false, false, false, false, 12, "Liberation Serif", QColor()},
        {"all", true, true, true, false, 12, "Liberation Serif", QColor(0, 0, 255)},
        {" plain", false, false, false, false, 12, "Liberation Serif", QColor()},  // \plain resets all
    };
    for (const Case& C : Cases) {
        const int Pos = Find(*Doc, QString::fromUtf8(C.Needle));
        // A missing needle would give -1 and the loop would then read formats at the wrong place,
        // so the test ends here.
        ASSERT_GE(Pos, 0) << C.Needle;
        // qstrlen counts UTF-8 bytes, not characters. "Café" has 5 bytes and 4 characters, so one
        // less than the length visits offsets 0 to 3 and stays inside the word. For plain ASCII
        // the last character is not visited, so a needle needs at least two bytes for anything to
        // be checked.
        for (int I = 0; I < static_cast<int>(qstrlen(C.Needle)) - 1; ++I) {
            const QTextCharFormat F = FormatAt(*Doc, Pos + I);
            EXPECT_EQ(F.fontWeight() == QFont::Bold, C.Bold) << C.Needle;
            EXPECT_EQ(F.fontItalic(), C.Italic) << C.Needle;
            EXPECT_EQ(F.fontUnderline(), C.Underline) << C.Needle;
            EXPECT_EQ(F.fontStrikeOut(), C.Strike) << C.Needle;
            EXPECT_EQ(F.fontPointSize(), C.Points) << C.Needle;
            EXPECT_EQ(S(F.fontFamilies().toStringList().value(0)), C.Family) << C.Needle;
            if (C.Color.isValid()) {
                EXPECT_EQ(F.foreground().color(), C.Color) << C.Needle;
            } else {
                // Without a colour the brush must be absent, not black: the text then follows the
                // palette, which is what \cf0 asks for.
                EXPECT_EQ(F.foreground().style(), Qt::NoBrush) << C.Needle;
            }
        }
    }
}

// RTF measures in twips, 1440 to the inch, so at 96 pixels per inch 15 twips make one pixel: 720
// becomes 48, 360 becomes 24 and 120 becomes 8. A negative first line indent keeps its sign.
TEST(RtfReader, ParagraphFormatsInPixelsAtNinetySixPerInch) {
    const auto Doc = Load(Fixture("paragraphs.rtf"));
    // Fixes the block numbers used below. The line break inside the fifth paragraph is U+2028 and
    // opens no block, so "One" is block 5 and "Two" is block 6.
    EXPECT_EQ(BlockTexts(*Doc),
              (QStringList{"Left", "Centre", "Right", "Justified",
                           QStringLiteral("a\tb\tc") + QChar(0x2028) + "d", "One", "Two", "Last"}));
    struct Case {
        int Block;
        Qt::Alignment Align;
        double Left, Right, Indent, Top, Bottom;
    };
    const Case Cases[] = {
        {0, Qt::AlignLeft, 48, 24, -24, 8, 16},  // 720/360/-360/120/240 twips
        {1, Qt::AlignHCenter, 0, 0, 0, 0, 0},    // \pard resets
        {2, Qt::AlignRight, 0, 0, 0, 0, 0},
        {3, Qt::AlignJustify, 0, 0, 0, 0, 0},
    };
    for (const Case& C : Cases) {
        const QTextBlockFormat F = Doc->findBlockByNumber(C.Block).blockFormat();
        // The mask leaves out vertical alignment flags, so only the horizontal part is compared.
        EXPECT_EQ(F.alignment() & Qt::AlignHorizontal_Mask, C.Align) << C.Block;
        EXPECT_DOUBLE_EQ(F.leftMargin(), C.Left) << C.Block;
        EXPECT_DOUBLE_EQ(F.rightMargin(), C.Right) << C.Block;
        EXPECT_DOUBLE_EQ(F.textIndent(), C.Indent) << C.Block;
        EXPECT_DOUBLE_EQ(F.topMargin(), C.Top) << C.Block;
        EXPECT_DOUBLE_EQ(F.bottomMargin(), C.Bottom) << C.Block;
    }
    const QList<QTextOption::Tab> Tabs = Doc->findBlockByNumber(4).blockFormat().tabPositions();
    // The stops are expected in the order 96, 288, 192, not sorted by position. Other lists kept
    // with a paragraph, such as the leaders, are matched to stops by index, so sorting one list
    // alone would mix them up.
    ASSERT_EQ(Tabs.size(), 3);
    EXPECT_EQ(Tabs[0], QTextOption::Tab(96, QTextOption::LeftTab));
    EXPECT_EQ(Tabs[1], QTextOption::Tab(288, QTextOption::RightTab));
    EXPECT_EQ(Tabs[2], QTextOption::Tab(192, QTextOption::CenterTab));
    // \page splits "One" from "Two" and breaks before "Two" only.
    EXPECT_EQ(Doc->findBlockByNumber(6).blockFormat().pageBreakPolicy(), QTextFormat::PageBreak_AlwaysBefore);
    EXPECT_EQ(Doc->findBlockByNumber(5).blockFormat().pageBreakPolicy(), QTextFormat::PageBreak_Auto);
    EXPECT_EQ(Doc->findBlockByNumber(7).blockFormat().pageBreakPolicy(), QTextFormat::PageBreak_Auto);
}

// \cellx gives the right edge of a cell, not its width; a width is the distance from the edge
// before it. Text, widths, formats inside cells and the text around the table are checked on the
// same document.
TEST(RtfReader, TableCellsInRowOrderWithWidthsFromCellx) {
    const auto Doc = Load(Fixture("table.rtf"));
    QTextTable* T = FirstTable(*Doc);
    // The dimension checks and this one are fatal because the loops below use the pointer and the
    // fixed 2 by 3 grid without further tests.
    ASSERT_NE(T, nullptr);
    ASSERT_EQ(T->rows(), 2);
    ASSERT_EQ(T->columns(), 3);
    // The empty string stands for a cell without text: it must keep its place, or "r2c3" would
    // move one column to the left.
    const char* const Expected[2][3] = {{"r1c1", "r1c2", "r1c3a|r1c3b"}, {"r2c1", "", "r2c3"}};
    for (int R = 0; R < 2; ++R) {
        for (int C = 0; C < 3; ++C) {
            EXPECT_EQ(S(CellText(T, R, C)), Expected[R][C]) << R << "," << C;
        }
    }
    const QList<QTextLength> W = T->format().columnWidthConstraints();
    ASSERT_EQ(W.size(), 3);
    EXPECT_EQ(W[0], QTextLength(QTextLength::FixedLength, 100));
    EXPECT_EQ(W[1], QTextLength(QTextLength::FixedLength, 100));
    EXPECT_EQ(W[2], QTextLength(QTextLength::FixedLength, 200));
    EXPECT_EQ(T->cellAt(0, 0).firstCursorPosition().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignHCenter);
    EXPECT_EQ(T->cellAt(0, 1).firstCursorPosition().block().begin().fragment().charFormat().fontWeight(),
              QFont::Bold);
    // The text around the table stays outside it.
    const QStringList Blocks = BlockTexts(*Doc);
    // The first and last blocks prove both ends of the table: if the reader left a table open,
    // "After" would land in a cell, and the null checks below would fail.
    EXPECT_EQ(Blocks.front(), "Before");
    EXPECT_EQ(Blocks.back(), "After");
    EXPECT_EQ(QTextCursor(Doc->begin()).currentTable(), nullptr);
    EXPECT_EQ(QTextCursor(Doc->lastBlock()).currentTable(), nullptr);
}

TEST(RtfReader, TableBordersShadingMergesAndRowHeights) {
    const auto Doc = Load(Fixture("table-borders.rtf"));
    QTextTable* T = FirstTable(*Doc);
    ASSERT_NE(T, nullptr);
    ASSERT_EQ(T->rows(), 3);
    ASSERT_EQ(T->columns(), 2);
    // Edges at whole pixels from \trleft300 (20 px): 2300 and 4300 twips round to 153 and 287 px.
    EXPECT_EQ(T->format().leftMargin(), 20);
    // Edges are rounded, not widths. Both columns are 2000 twips wide, or 133.33 pixels, yet the
    // edges 20, 153 and 287 give 133 and 134. Rounding each width alone would give 133 twice and
    // leave the right edge a pixel short, and the error would grow with more columns.
    EXPECT_TRUE(T->format().columnWidthConstraints() ==
                (QList<QTextLength>{QTextLength(QTextLength::FixedLength, 133),
                                    QTextLength(QTextLength::FixedLength, 134)}));
    // The spans are asked for at the covered positions, (0, 1) and (2, 0), so the answers also
    // show which cell took them over.
    EXPECT_EQ(Span(T, 0, 1), "0,0 1x2");  // \clmgf \clmrg
    EXPECT_EQ(Span(T, 2, 0), "1,0 2x1");  // \clvmgf \clvmrg
    EXPECT_EQ(S(CellText(T, 0, 0)), "Partes");
    EXPECT_EQ(S(CellText(T, 1, 0)), "Meio");

    const QTextTableCellFormat Head = T->cellAt(0, 0).format().toTableCellFormat();
    EXPECT_EQ(Head.topBorder(), 2);
    EXPECT_EQ(Head.topBorderStyle(), QTextFrameFormat::BorderStyle_Solid);
    EXPECT_EQ(Head.topBorderBrush().color(), QColor(Qt::black));
    EXPECT_EQ(Head.bottomBorder(), 3);  // a double border of 1 px lines
    EXPECT_EQ(Head.bottomBorderStyle(), QTextFrameFormat::BorderStyle_Double);
    EXPECT_EQ(Head.rightBorder(), 2);  // the right border of the last merged cell
    EXPECT_EQ(Head.background().color(), QColor(255, 255, 0));
    // Qt's cell format has no row height of its own, so the reader keeps it on the cell under a
    // custom property; the writer depends on it to give the height back.
    EXPECT_EQ(Head.property(rtl::RtfRowHeightProperty).toInt(), 600);

    const QTextTableCellFormat Middle = T->cellAt(1, 0).format().toTableCellFormat();
    EXPECT_EQ(Middle.verticalAlignment(), QTextCharFormat::AlignMiddle);
    EXPECT_EQ(Middle.rightBorderStyle(), QTextFrameFormat::BorderStyle_Dotted);
    EXPECT_EQ(Middle.rightBorderBrush().color(), QColor(255, 0, 0));
    EXPECT_EQ(Middle.bottomBorder(), 1);  // from the merged cell below; \brdrw missing: 1 px
    // An edge without a border must have no property at all. A width of zero would be a setting of
    // its own and would count as a difference when formats are compared.
    EXPECT_FALSE(Middle.hasProperty(QTextFormat::TableCellTopBorder));
    EXPECT_EQ(Middle.background().style(), Qt::NoBrush);

    const QTextTableCellFormat Shaded = T->cellAt(1, 1).format().toTableCellFormat();
    // Shading mixes the pattern colour into the background: 20 % black over white is 255 * 0.8 =
    // 204 in each channel.
    EXPECT_EQ(Shaded.background().color(), QColor(204, 204, 204));  // 20 % black over white
    EXPECT_EQ(Shaded.bottomBorderStyle(), QTextFrameFormat::BorderStyle_Dashed);
    EXPECT_EQ(Shaded.bottomBorderBrush().color(), QColor(0, 0, 255));
    EXPECT_EQ(T->cellAt(2, 1).format().verticalAlignment(), QTextCharFormat::AlignBottom);

    // Row-level borders fill the sides cells leave without one; \trqc centres the table.
    const auto Row = Load(
        "{\\rtf1\\trowd\\trqc\\trbrdrt\\brdrs\\trbrdrl\\brdrs\\trbrdrb\\brdrs\\trbrdrr\\brdrs"
        "\\trbrdrv\\brdrdot\\clbrdrt\\brdrdb\\cellx1500\\cellx3000\\intbl a\\cell b\\cell\\row}");
    QTextTable* R = FirstTable(*Row);
    ASSERT_NE(R, nullptr);
    EXPECT_EQ(R->format().alignment(), Qt::AlignHCenter);
    // The row has one pair of words for its outer edges and \trbrdrv for the lines between cells.
    // The first cell sets only its top, so that is double while its left comes from the row's
    // outer edge and its right from the inner line. The second cell sets nothing: solid top and
    // right come from the outer edges, the dotted left from the inner line.
    const QTextTableCellFormat A = R->cellAt(0, 0).format().toTableCellFormat();
    const QTextTableCellFormat B = R->cellAt(0, 1).format().toTableCellFormat();
    EXPECT_EQ(A.topBorderStyle(), QTextFrameFormat::BorderStyle_Double);
    EXPECT_EQ(A.leftBorderStyle(), QTextFrameFormat::BorderStyle_Solid);
    EXPECT_EQ(A.rightBorderStyle(), QTextFrameFormat::BorderStyle_Dotted);
    EXPECT_EQ(B.topBorderStyle(), QTextFrameFormat::BorderStyle_Solid);
    EXPECT_EQ(B.leftBorderStyle(), QTextFrameFormat::BorderStyle_Dotted);
    EXPECT_EQ(B.rightBorderStyle(), QTextFrameFormat::BorderStyle_Solid);
    // Without any border words a table has no lines.
    const auto Plain = Load(Fixture("table.rtf"));
    EXPECT_FALSE(FirstTable(*Plain)->cellAt(0, 0).format().hasProperty(QTextFormat::TableCellTopBorder));
    // A new QTextTableFormat starts with a border of 1, so zero means the reader has set it
    // explicitly.
    EXPECT_EQ(FirstTable(*Plain)->format().border(), 0);
}

// \itap, \nestcell, \nestrow and \nesttableprops: tables inside cells, at any depth.
TEST(RtfReader, NestedTables) {
    const auto Doc = Load(Fixture("nested.rtf"));
    QTextTable* Outer = FirstTable(*Doc);
    ASSERT_NE(Outer, nullptr);
    ASSERT_EQ(Outer->rows(), 1);
    ASSERT_EQ(Outer->columns(), 2);
    EXPECT_EQ(S(CellText(Outer, 0, 0)), "Externa");
    // Qt always keeps a block in front of a nested table, so the cell's first block still belongs
    // to the outer table and the one after it is in the first cell of the inner table. The third
    // level is reached the same way.
    QTextTable* Inner = QTextCursor(Outer->cellAt(0, 1).firstCursorPosition().block().next()).currentTable();
    ASSERT_NE(Inner, nullptr);
    // currentTable() would return the outer table if the block after the first were plain text, so
    // being non-null is not enough to prove nesting.
    ASSERT_NE(Inner, Outer);
    // Cells are not frames in Qt, so the parent of a table nested in a cell is the enclosing table
    // itself.
    EXPECT_EQ(Inner->parentFrame(), Outer);
    ASSERT_EQ(Inner->rows(), 2);
    ASSERT_EQ(Inner->columns(), 2);
    EXPECT_TRUE(Inner->format().columnWidthConstraints() ==
                (QList<QTextLength>{QTextLength(QTextLength::FixedLength, 100),
                                    QTextLength(QTextLength::FixedLength, 120)}));
    EXPECT_EQ(S(CellText(Inner, 0, 0)), "a");
    EXPECT_EQ(S(CellText(Inner, 0, 1)), "b");
    EXPECT_EQ(S(CellText(Inner, 1, 0)), "c");
    EXPECT_EQ(Inner->cellAt(0, 0).format().toTableCellFormat().bottomBorderStyle(),
              QTextFrameFormat::BorderStyle_Solid);
    QTextTable* Third = QTextCursor(Inner->cellAt(1, 1).firstCursorPosition().block().next()).currentTable();
    ASSERT_NE(Third, nullptr);
    EXPECT_EQ(Third->parentFrame(), Inner);
    EXPECT_EQ(S(CellText(Third, 0, 0)), "x");
    // The outer cell's own text follows the table nested in it; the text after the table stays out.
    EXPECT_TRUE(CellText(Outer, 0, 1).endsWith(QStringLiteral("depois")));
    // The last block lies behind the outermost table, which shows that all levels were closed by
    // then.
    EXPECT_EQ(S(BlockTexts(*Doc).back()), "Depois");
    // Nesting deeper than the reader keeps is read into the deepest table it keeps.
    QByteArray Deep("{\\rtf1 ");
    // Counts down because RTF writes the inner table before the end of the cell that holds it: the
    // row at depth 120 comes first and the plain \cell and \row of depth 1 come last. Each level's
    // row definition follows its cell, inside \nesttableprops.
    for (int Depth = 120; Depth >= 2; --Depth) {
        Deep += "\\pard\\intbl\\itap" + QByteArray::number(Depth) + " d" + QByteArray::number(Depth) +
                "\\nestcell{\\*\\nesttableprops\\trowd\\cellx1000\\nestrow}";
    }
    Deep += "\\pard\\intbl d1\\cell\\row}";
    const auto Nested = Load(Deep);
    // The words sit on both sides of the limit: d8 is the deepest level that gets its own table,
    // while d9 and d120 lie beyond it and must still appear. Lost text would be worse than lost
    // nesting.
    for (const char* Word : {"d1", "d2", "d8", "d9", "d120"}) {
        EXPECT_TRUE(WordsOf(Nested->toPlainText()).contains(QString::fromUtf8(Word))) << Word;
    }
    EXPECT_EQ(NestingDepth(*Nested), 8);
    EXPECT_EQ(NestingDepth(*Doc), 3);
    // Shows that a document already cut to the limit is written at a depth the reader takes back
    // unchanged.
    ExpectSameContent(*Nested, *Load(rtl::DocumentToRtf(*Nested)), "deep nesting");
}

// Rows of different edges share one grid; broken definitions still give every cell its text.
TEST(RtfReader, TableGridFromAllRowsAndBrokenDefinitions) {
    struct Case {
        const char* Name;
        const char* Body;
        int Columns;
        std::vector<std::string> Cells;  // "text@row,column rowsxcolumns" of every cell, in order
    };
    // Columns come from the union of all right edges. In the first case these are 1500, 3000 and
    // 4500, so b, from 1500 to 4500, covers columns 1 and 2, and c, from 0 to 3000, covers 0 and
    // 1. Missing or unordered edges still give each cell a column, a merge without a cell to
    // continue is ignored, and a vertical merge is dropped when the column ranges differ. Text of
    // cells joined by a merge is kept as separate paragraphs, "a|b".
    const Case Cases[] = {
        {"rows with different edges",
         "\\trowd\\cellx1500\\cellx4500\\intbl a\\cell b\\cell\\row"
         "\\trowd\\cellx3000\\cellx4500\\intbl c\\cell d\\cell\\row",
         3,
         {"a@0,0 1x1", "b@0,1 1x2", "c@1,0 1x2", "d@1,2 1x1"}},
        {"cellx list shorter than the cells",
         "\\trowd\\cellx1500\\intbl a\\cell b\\cell c\\cell\\row",
         3,
         {"a@0,0 1x1", "b@0,1 1x1", "c@0,2 1x1"}},
        {"merges that start nowhere",
         "\\trowd\\clmrg\\clvmrg\\cellx1500\\clvmrg\\cellx3000\\intbl a\\cell b\\cell\\row",
         2,
         {"a@0,0 1x1", "b@0,1 1x1"}},
        {"text in merged cells is kept",
         "\\trowd\\clmgf\\cellx1500\\clmrg\\cellx3000\\intbl a\\cell b\\cell\\row",
         2,
         {"a|b@0,0 1x2"}},
        {"vertical merge needs the same columns",
         "\\trowd\\clvmgf\\cellx3000\\intbl a\\cell\\row"
         "\\trowd\\clvmrg\\cellx1500\\cellx3000\\intbl b\\cell c\\cell\\row",
         2,
         {"a@0,0 1x2", "b@1,0 1x1", "c@1,1 1x1"}},
        {"edges out of order",
         "\\trowd\\cellx3000\\cellx1500\\intbl a\\cell b\\cell\\row",
         2,
         {"a@0,0 1x1", "b@0,1 1x1"}},
    };
    for (const Case& C : Cases) {
        const auto Doc = Load(QByteArray("{\\rtf1 ") + C.Body + "}");
        QTextTable* T = FirstTable(*Doc);
        ASSERT_NE(T, nullptr) << C.Name;
        EXPECT_EQ(T->columns(), C.Columns) << C.Name;
        std::vector<std::string> Got;
        for (int R = 0; R < T->rows(); ++R) {
            for (int Col = 0; Col < T->columns(); ++Col) {
                const QTextTableCell Cell = T->cellAt(R, Col);
                // A merged cell is returned for every grid position it covers; taking it only at
                // its own corner lists it once.
                if (Cell.row() == R && Cell.column() == Col) {
                    Got.push_back(S(CellText(T, R, Col)) + "@" + Span(T, R, Col));
                }
            }
        }
        EXPECT_EQ(Got, C.Cells) << C.Name;
        // Repaired tables have to survive writing as well, so the grid built from a broken
        // definition must be one that the writer can express.
        ExpectSameContent(*Doc, *Load(rtl::DocumentToRtf(*Doc)), C.Name);
    }
}

TEST(RtfReader, ParagraphBordersShadingAndTabLeaders) {
    const auto Doc = Load(Fixture("borders-leaders.rtf"));
    // Fatal because the block numbers below depend on it.
    ASSERT_EQ(Doc->blockCount(), 7);
    const auto Border = [&](int Block, int Side) {
        const QTextBlockFormat F = Doc->findBlockByNumber(Block).blockFormat();
        // A side takes three consecutive properties: width, style and colour. Side s starts at 3 *
        // s from the first one, so the four sides fill 12 numbers without gaps.
        const int Base = rtl::RtfParagraphBorderProperty + 3 * Side;
        if (!F.hasProperty(Base)) {
            return std::string("none");
        }
        // std::to_string prints a double with six decimals and the style as Qt's enum number, so a
        // solid 2 pixel line reads "2.000000 3 #000000". The 30 twips of the first border divided
        // by 15 give those 2 pixels.
        return std::to_string(F.doubleProperty(Base)) + " " + std::to_string(F.intProperty(Base + 1)) + " " +
               S(F.colorProperty(Base + 2).name());
    };
    EXPECT_EQ(Border(0, 0), "2.000000 3 #000000");  // solid, 30 twips
    EXPECT_EQ(Border(0, 1), "none");
    EXPECT_EQ(Border(0, 2), "3.000000 4 #ff0000");  // double, red
    for (int Block : {1, 2}) {                      // \box: all four sides, kept by the next \par
        for (int Side = 0; Side < 4; ++Side) {
            EXPECT_EQ(Border(Block, Side), "1.000000 3 #000000") << Block << " " << Side;
        }
    }
    EXPECT_EQ(Border(3, 0), "none");  // \pard ends them
    EXPECT_EQ(Border(6, 2), "1.000000 1 #000000");
    EXPECT_EQ(Doc->findBlockByNumber(3).blockFormat().background().color(), QColor(255, 255, 0));
    EXPECT_EQ(
        Doc->findBlockByNumber(4).blockFormat().property(rtl::RtfTabLeadersProperty).value<QList<int>>(),
        (QList<int>{rtl::RtfLeaderDot, rtl::RtfLeaderHyphen}));
    // The list has one entry for each tab stop, matched by index, so a stop without a leader needs
    // an explicit None to keep the ones after it in place.
    EXPECT_EQ(
        Doc->findBlockByNumber(5).blockFormat().property(rtl::RtfTabLeadersProperty).value<QList<int>>(),
        (QList<int>{rtl::RtfLeaderNone, rtl::RtfLeaderUnderline}));
    // When no stop has a leader the property is left out altogether, which keeps such paragraphs
    // equal to ones that never had the words.
    EXPECT_FALSE(Doc->findBlockByNumber(6).blockFormat().hasProperty(rtl::RtfTabLeadersProperty));
    // A \brdr word with no border chosen, or after \brdrbtw, changes nothing.
    const auto Loose = Load("{\\rtf1\\pard\\brdrs\\brdrbtw\\brdrs\\brdrw30 a\\par}");
    // 12 is four sides of three properties each, so a width or style left on any side is found.
    EXPECT_FALSE(HasAnyProperty(Loose->begin().blockFormat(), rtl::RtfParagraphBorderProperty, 12));
}

// A bar stop (\tb) is a left stop to the layout and stays a bar through the writer.
TEST(RtfReader, BarTabsAreKeptAndWrittenBack) {
    // The leader and \tqr words apply to the next stop only: the dot goes to 720, the right
    // alignment to 2880, and the bar stop between them takes neither.
    const auto Doc = Load("{\\rtf1\\pard\\tldot\\tx720\\tb1440\\tqr\\tx2880 a\\tab b\\par}");
    const QTextBlockFormat F = Doc->begin().blockFormat();
    ASSERT_EQ(F.tabPositions().size(), 3);
    EXPECT_EQ(F.tabPositions()[1].type, QTextOption::LeftTab);
    // One flag for each stop, in the order of tabPositions(). Qt knows no bar type, so without
    // this list the second stop could not be told from a plain left stop when writing.
    EXPECT_EQ(F.property(rtl::RtfTabBarsProperty).value<QList<int>>(), (QList<int>{0, 1, 0}));
    const QByteArray Out = rtl::DocumentToRtf(*Doc);
    // The exact sequence matters, because words for alignment and leader come before the position
    // they belong to. 1440 must be written with \tb and not also with \tx.
    EXPECT_TRUE(Out.contains("\\tldot\\tx720\\tb1440\\tqr\\tx2880")) << Out.constData();
    EXPECT_FALSE(Load("{\\rtf1\\pard\\tx720 a\\par}")->begin().blockFormat().hasProperty(rtl::RtfTabBarsProperty));
}

// \ansicpg and a font's \fcharset decide how 8-bit text and \'hh read; \uN stays Unicode.
TEST(RtfReader, CodePagesOfTheDocumentAndOfFonts) {
    // Both fixtures end in a paragraph that leaves the main code page's language, so a switch of
    // page is checked as well as the page itself.
    EXPECT_EQ(S(BlockTexts(*Load(Fixture("cp1250.rtf"))).join(u'|')),
              "Zażółć gęślą jaźń. Łódź, Śląsk i Kraków.|Łódź");
    EXPECT_EQ(S(BlockTexts(*Load(Fixture("cp1251.rtf"))).join(u'|')),
              "Съешь же ещё этих мягких французских булок.|café да");
    struct Case {
        const char* Rtf;
        const char* Text;
    };
    const Case Cases[] = {
        {"{\\rtf1\\ansi\\ansicpg1250 \\'b3\\'b9}", "łą"},
        {"{\\rtf1\\ansi \\'b3\\'b9}", "³¹"},
        {"{\\rtf1\\ansi\\ansicpg99999 \\'e9}", "é"},  // no converter: Windows-1252
        {"{\\rtf1\\ansicpg1251{\\fonttbl{\\f0\\fcharset0 A;}{\\f1\\fcharset1 B;}}\\f0\\'e9\\f1\\'e9}", "éй"},
        {"{\\rtf1{\\fonttbl{\\f0\\fcharset161 A;}}\\f0\\'e1}", "α"},
        {"{\\rtf1{\\fonttbl{\\f0\\fcharset162 A;}}\\f0\\'fd}", "ı"},
        {"{\\rtf1{\\fonttbl{\\f0\\fcharset186 A;}}\\f0\\'e8}", "č"},
        {"{\\rtf1{\\fonttbl{\\f0\\fcharset238 A;}}\\f0\\'9f}", "ź"},
        {"{\\rtf1{\\fonttbl{\\f0\\cpg1251 A;}}\\f0\\'e4}", "д"},
        {"{\\rtf1\\deff0{\\fonttbl{\\f0\\fcharset204 A;}}\\'e4}", "д"},  // the default font's
        // Double-byte pages: a lead byte waits for its trail byte, raw or escaped.
        {"{\\rtf1{\\fonttbl{\\f0\\fcharset128 A;}}\\f0\\'82\\'a0\\'82\\'a2x}", "あいx"},
        {"{\\rtf1{\\fonttbl{\\f0\\fcharset134 A;}}\\f0\\'c4\\'e3}", "你"},
        // \uN with its fallback skipped, in any code page.
        {"{\\rtf1\\ansicpg1250\\uc1\\u321\\'a3\\uc2\\u380\\'bf\\'bf!}", "Łż!"},
    };
    for (const Case& C : Cases) {
        const auto Doc = Load(C.Rtf);
        EXPECT_EQ(S(Doc->toPlainText()), C.Text) << C.Rtf;
        // Written as Windows-1252 and \uN, the text reads back unchanged.
        EXPECT_EQ(S(Load(rtl::DocumentToRtf(*Doc))->toPlainText()), C.Text) << C.Rtf;
    }
}

// Pictures take one character in the text, U+FFFC, and their pixels are stored in the document
// under the name in the character's format. The test goes from label to character to format to
// image.
TEST(RtfReader, PngAndJpegPicturesAsDocumentResources) {
    const auto Doc = Load(Fixture("picture.rtf"));
    // The metafile pictures (unsupported, and the fallback of the shape picture) are left out.
    EXPECT_EQ(S(Doc->toRawText()),
              S(QStringLiteral("Png:") + QChar(0xFFFC) + " Jpeg:" + QChar(0xFFFC) + "end"));
    struct Case {
        const char* After;
        double Width, Height;  // pixels at 96 per inch
        QSize Pixels;
        QRgb Probe;  // pixel (1, 1)
    };
    // The first goal of 600 by 450 twips gives 40 by 30 pixels at 15 twips each, whatever the 4 by
    // 3 pixels of the image are. The second has no goal, so its 8 pixels are halved to 4. The
    // stored image keeps its own size in both cases; only the shown size changes.
    const Case Cases[] = {
        {"Png:", 40, 30, QSize(4, 3), qRgb(255, 0, 0)},  // \picwgoal600 \pichgoal450
        {"Jpeg:", 4, 4, QSize(8, 8), qRgb(0, 160, 0)},   // no goal: image size, scaled 50 %
    };
    for (const Case& C : Cases) {
        // The picture follows its label directly, so the label's start plus its length is the
        // position of the picture character. Labels are ASCII, so bytes and characters agree.
        const int Pos = Find(*Doc, QString::fromUtf8(C.After)) + static_cast<int>(qstrlen(C.After));
        const QTextCharFormat F = FormatAt(*Doc, Pos);
        ASSERT_TRUE(F.isImageFormat()) << C.After;
        const QTextImageFormat I = F.toImageFormat();
        EXPECT_DOUBLE_EQ(I.width(), C.Width) << C.After;
        EXPECT_DOUBLE_EQ(I.height(), C.Height) << C.After;
        const QImage Image = Doc->resource(QTextDocument::ImageResource, QUrl(I.name())).value<QImage>();
        EXPECT_EQ(Image.size(), C.Pixels) << C.After;
        const QColor Got = Image.pixelColor(1, 1);
        // JPEG is lossy, so the colours may be off by a few steps.
        EXPECT_NEAR(Got.red(), qRed(C.Probe), 8) << C.After;
        EXPECT_NEAR(Got.green(), qGreen(C.Probe), 8) << C.After;
        EXPECT_NEAR(Got.blue(), qBlue(C.Probe), 8) << C.After;
    }
}

// Metafiles and DIBs become images; a picture that cannot be read shows an empty frame of the
// size it declares, and a metafile cut short draws what comes before the cut.
TEST(RtfReader, MetafilesBitmapsAndUnreadablePictures) {
    // The picture data is taken from this fixture and cut or altered below, so the damaged inputs
    // differ from a readable picture only in the damage.
    const QByteArray Letter = Fixture("letter-wmf.rtf");
    // The hex data of the fixture's picture whose control words end with Start.
    const auto HexOf = [&](const char* Start) {
        // Start has to occur in the fixture: a failed search gives -1 and the data would be taken
        // from an arbitrary place. The first match counts, so Start must be long enough to name
        // one picture.
        qsizetype From = Letter.indexOf(Start) + qstrlen(Start);
        while (From < Letter.size() &&
               (Letter[From] == ' ' || Letter[From] == '\r' || Letter[From] == '\n')) {
            ++From;
        }
        // The data ends at the group's closing brace. Line breaks are removed so that offsets in
        // the cases below count hex digits alone.
        return Letter.mid(From, Letter.indexOf('}', From) - From).replace("\r\n", "");
    };
    const QByteArray Wmf = HexOf("\\pichgoal1500");
    // An enhanced metafile of one StretchDIBits record drawing the same bitmap over 30 x 20.
    const QByteArray Emf =
        "010000005800000000000000000000001d000000130000000000000000000000200300001202000020454d46000001000000"
        "00000300000000000000000000000000000000000000000400000003000040010000f0000000510000008800000000000000"
        "000000001d000000130000000000000000000000000000000000000002000000020000005000000028000000780000001000"
        "0000000000002000cc001e000000140000002800000002000000020000000100180000000000100000000000000000000000"
        "000000000000000000ff0000ffff00000000ffff000000000e00000014000000000000001000000014000000";
    // Takes the more specific start, since the size words alone might also match another picture.
    const QByteArray Dib = HexOf("\\dibitmap0\\picwgoal300\\pichgoal300");
    struct Case {
        const char* Name;
        QByteArray Picture;
        QSizeF Shown;
        QSize Pixels;
        QPoint Probe;
        QRgb Colour;
    };
    // The grey line of the empty frame drawn for a picture that could not be read. Probes for it
    // lie on the edge of the image.
    const QRgb Frame = qRgb(160, 160, 160);
    // Goals are twips: 3000 / 15 = 200 pixels. Without one, a metafile's \picw is in hundredths of
    // a millimetre, and 5292 / 2540 * 96 is 200 rounded. The cuts leave 30 and 31 hex digits from
    // the match on, so one ends between bytes and one inside a byte; both must still show what was
    // drawn before. The broken header swaps 8 digits for 8, keeping the length. Removing the
    // bitmap record leaves a readable file that draws nothing, so it is white and not a frame.
    const Case Cases[] = {
        {"metafile",
         "\\wmetafile8\\picwgoal3000\\pichgoal1500 " + Wmf,
         {200, 100},
         {200, 100},
         {50, 80},
         qRgb(0, 128, 255)},
        {"metafile sized by \\picw",
         "\\wmetafile8\\picw5292\\pich2646 " + Wmf,
         {200, 100},
         {200, 100},
         {50, 80},
         qRgb(0, 128, 255)},
        {"metafile cut in a record",
         "\\wmetafile8\\picwgoal3000\\pichgoal1500 " + Wmf.left(Wmf.indexOf("1b04") + 4 + 16 + 10),
         {200, 100},
         {200, 100},
         {50, 80},
         qRgb(0, 128, 255)},
        {"metafile cut after half a byte",
         "\\wmetafile8\\picwgoal3000\\pichgoal1500 " + Wmf.left(Wmf.indexOf("1b04") + 4 + 16 + 11),
         {200, 100},
         {200, 100},
         {50, 80},
         qRgb(0, 128, 255)},
        {"metafile with a broken header",
         "\\wmetafile8\\picwgoal3000\\pichgoal1500 0100ff00" + Wmf.mid(8),
         {200, 100},
         {200, 100},
         {0, 0},
         Frame},
        {"DIB", "\\dibitmap0\\picwgoal300\\pichgoal300 " + Dib, {20, 20}, {2, 2}, {0, 0}, qRgb(255, 0, 0)},
        {"DIB cut", "\\dibitmap0\\picw2\\pich2 " + Dib.left(20), {2, 2}, {2, 2}, {0, 0}, Frame},
        {"EMF with a bitmap",
         "\\emfblip\\picwgoal450\\pichgoal300 " + Emf,
         {30, 20},
         {30, 20},
         {3, 3},
         qRgb(255, 0, 0)},
        {"EMF with a bitmap, its corner",
         "\\emfblip\\picwgoal450\\pichgoal300 " + Emf,
         {30, 20},
         {30, 20},
         {27, 17},
         qRgb(255, 255, 0)},
        {"EMF without a bitmap",
         "\\emfblip\\picwgoal450\\pichgoal300 " + Emf.left(176) + Emf.right(40),
         {30, 20},
         {30, 20},
         {15, 10},
         qRgb(255, 255, 255)},
        {"PNG that does not decode",
         "\\pngblip\\picwgoal450\\pichgoal300 0102",
         {30, 20},
         {30, 20},
         {0, 19},
         Frame},
    };
    for (const Case& C : Cases) {
        // Each Picture begins with a backslash, which ends the word \pict, so no space is needed
        // between them.
        const auto Doc = Load("{\\rtf1 a{\\pict" + C.Picture + "}b}");
        // Holds for unreadable pictures too: they keep their character, so text positions do not
        // depend on whether a picture could be decoded.
        ASSERT_EQ(S(Doc->toRawText()), S(QStringLiteral("a") + QChar(0xFFFC) + "b")) << C.Name;
        const QTextImageFormat F = FormatAt(*Doc, 1).toImageFormat();
        EXPECT_DOUBLE_EQ(F.width(), C.Shown.width()) << C.Name;
        EXPECT_DOUBLE_EQ(F.height(), C.Shown.height()) << C.Name;
        const QImage Image = Doc->resource(QTextDocument::ImageResource, QUrl(F.name())).value<QImage>();
        EXPECT_EQ(Image.size(), C.Pixels) << C.Name;
        // Building QColor from a QRgb ignores the alpha byte, so images with and without an alpha
        // channel compare alike.
        EXPECT_EQ(QColor(Image.pixel(C.Probe)), QColor(C.Colour)) << C.Name;
    }
    // Without a size there is nothing to frame: the picture is left out.
    EXPECT_EQ(S(Load("{\\rtf1 a{\\pict\\emfblip 0100}b}")->toPlainText()), "ab");
}

// Checks the font of the first character as well as the text, since a skipped group must leave
// neither its words nor its formats behind.
TEST(RtfReader, SkipsDestinationsHeadersAndInfo) {
    const auto Doc = Load(Fixture("destinations.rtf"));
    EXPECT_EQ(S(Doc->toPlainText()), "ABCD\nlink");
    EXPECT_EQ(S(FormatAt(*Doc, 0).fontFamilies().toStringList().value(0)), "Liberation Serif");
}

TEST(RtfReader, TextEscapesAndLenientInput) {
    struct Case {
        const char* Rtf;
        // UTF-8. A hex escape in C++ takes all hex digits that follow, so text starting with a
        // letter such as 'e' has to continue in a new literal.
        const char* Plain;
    };
    // Some of the numbers: -3913 + 65536 = 61623, which is U+F0B7 or EF 82 B7 in UTF-8; 55357 and
    // 56832 are the two halves of U+1F600 and must be joined. \bin3 takes the three bytes {}x, so
    // its braces open and close no group. 8233, 65532 and -560 are U+2029, U+FFFC and U+FDD0, with
    // which Qt marks paragraphs, objects and frames; inserted as text they would break the
    // document's structure.
    const Case Cases[] = {
        {R"({\rtf1 \u233?\u-3913?x})", "é\xEF\x82\xB7x"},     // negative \u is 65536 + N
        {R"({\rtf1\uc0 \u233 x})", "éx"},                     // \uc0: nothing skipped
        {R"({\rtf1\uc2 \u233 abx})", "éx"},                   // \uc2: two characters
        {R"({\rtf1\uc1 \u233\'e9x})", "éx"},                  // \' counts as one
        {R"({\rtf1 {\uc3 \u233}abc})", "éabc"},               // a brace ends the skip
        {R"({\rtf1 \u55357?\u56832?})", "\xF0\x9F\x98\x80"},  // surrogate pair
        {R"({\rtf1\ansi\ansicpg1252 \'80\'e7\'E7})", "€çç"},
        {R"({\rtf1 a\{b\}c\\d\~e})",
         "a{b}c\\d\xC2\xA0"
         "e"},
        {R"({\rtf1 soft\-hy\_phen})", "softhy\xE2\x80\x91phen"},
        {R"({\rtf1 x\'zzy\'4})", "xzzy"},  // broken \' dropped
        {R"({\rtf1 a\bin3 {}xb})", "ab"},  // \bin data is not text
        {R"({\rtf1 a\unknownword12 b\zz-5 c})", "abc"},
        {R"({\rtf1 open {\b never closed)", "open never closed"},  // missing closers
        {R"({\rtf1 first}} stray {\rtf1 after})", "first"},        // text after the end
        {"{\\rtf1 line\r\nbreaks\r\n ignored}", "linebreaks ignored"},
        {"\xEF\xBB\xBF  {\\rtf1 bom}", "bom"},
        {R"({\rtf1 a\par\par b\par})", "a\n\nb"},  // closing \par opens none
        {R"({\rtf1 \emdash\endash\bullet\lquote\rquote\ldblquote\rdblquote})", "—–•‘’“”"},
        {R"({\rtf1 a\u8233?b\u65532?c\u-560?d})", "abcd"},  // structure characters dropped
        {"", ""},
        {"{\\rtf", ""},
    };
    for (const Case& C : Cases) {
        try {
            // Raw text is used because toPlainText() turns a non-breaking space into a normal one,
            // which would hide a wrong \~. Paragraph separators become line feeds to match the
            // expected strings.
            const QString Raw = Load(C.Rtf)->toRawText().replace(QChar::ParagraphSeparator, u'\n');
            EXPECT_EQ(S(Raw), C.Plain) << C.Rtf;
        } catch (const Exception& E) {
            // Caught for each case, so the failure names its input and the remaining cases still
            // run.
            ADD_FAILURE() << C.Rtf << ": " << S(E.Message());
        }
    }
}

TEST(RtfReader, RefusesBadInputAndLeavesTheDocumentAlone) {
    // One letter more than the 32 a control word may have.
    const QByteArray Long33(33, 'a');
    struct Case {
        QByteArray Rtf;
        const char* Message;
    };
    const Case Cases[] = {
        {"plain text", "falta o cabeçalho"},
        {"{\\rtf1 \\" + Long33 + " x}", "mais de 32 letras"},
        {"{\\rtf1 \\fs99999999999 x}", "parâmetro numérico fora do intervalo em \\fs"},
        {"{\\rtf1 \\li2147483648 x}", "parâmetro numérico"},
        {"{\\rtf1 \\bin10 abc}", "\\bin além do fim"},
        {"{\\rtf1 \\u65536?}", "\\u fora do intervalo"},
        {"{\\rtf1 \\u-32769?}", "\\u fora do intervalo"},
        {"{\\rtf1 {\\pict\\pngblip 89504x}}", "não hexadecimais"},
        {"{\\rtf1 {\\pict\\pngblip\\picw5000\\pich5000 00}}", "imagem com mais de"},
    };
    for (const Case& C : Cases) {
        QTextDocument Doc;
        // Known content to show that a refused text changes nothing: the reader must find every
        // error before it touches the caller's document.
        Doc.setPlainText(QStringLiteral("kept"));
        try {
            rtl::RtfToDocument(C.Rtf, Doc);
            ADD_FAILURE() << C.Rtf.constData() << ": accepted";
        } catch (const ERtfError& E) {
            // The shared prefix is checked once here, so the cases list only the part that names
            // their own fault. Messages are for users and in Portuguese.
            EXPECT_TRUE(E.Message().startsWith(QStringLiteral("RTF inválido: "))) << S(E.Message());
            EXPECT_TRUE(E.Message().contains(QString::fromUtf8(C.Message)))
                << C.Rtf.constData() << ": " << S(E.Message());
        }
        EXPECT_EQ(S(Doc.toPlainText()), "kept") << C.Rtf.constData();
    }
}

// Each input goes just past one limit of the reader and must be refused with that limit's own
// message. They are built from the reader's constants so that they follow a change of these, but
// the numbers in the messages are fixed text and have to be changed by hand.
TEST(RtfReader, RefusesInputBeyondTheLimits) {
    QByteArray Deep = "{\\rtf1 ";
    Deep += QByteArray(rtl::RtfMaxDepth - 1, '{') + "x";
    EXPECT_EQ(S(Load(Deep)->toPlainText()), "x");  // the root group and 999 more: accepted
    // Braces count even inside a group whose content is dropped, so a skipped destination cannot
    // be used to nest without bound.
    QByteArray Skipped = "{\\rtf1 {\\*\\x" + QByteArray(rtl::RtfMaxDepth, '{') + "}";
    // The root group and RtfMaxDepth more, one deeper than the input accepted above.
    const QByteArray TooDeep = "{\\rtf1 " + QByteArray(rtl::RtfMaxDepth, '{') + "x";

    // A picture whose decoded size is over the cap, declared small.
    QImage Big(4001, 4001, QImage::Format_Mono);
    // 4001 * 4001 = 16,008,001 pixels, just over 16,000,000. One bit per pixel keeps the image
    // small in memory. The RTF around it declares 4 by 4, so a check of the declared size alone
    // would let it pass.
    Big.fill(0);
    QByteArray Png;
    QBuffer Buffer(&Png);
    Buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(Big.save(&Buffer, "PNG"));
    const QByteArray BigPicture = "{\\rtf1 {\\pict\\pngblip\\picw4\\pich4 " + Png.toHex() + "}}";

    QByteArray ManyColumns = "{\\rtf1 \\trowd";
    // Runs up to and including the limit, which gives one column too many. The edges rise in steps
    // of 100, so no two fall together into one column.
    for (int I = 0; I <= rtl::RtfMaxColumns; ++I)
        ManyColumns += "\\cellx" + QByteArray::number(100 * (I + 1));
    QByteArray ManyCells =
        "{\\rtf1 \\pard\\intbl " + QByteArray(rtl::RtfMaxColumns - 1, ' ').replace(" ", "\\cell ");
    ManyCells += "x\\cell\\row ";
    // The first row has 64 cells. 200000 / 64 = 3125 more rows follow without any cell of their
    // own, yet each counts with the full width of the table: 3126 * 64 = 200,064. The limit
    // therefore has to be applied to the grid and not to the cells found in the text.
    ManyCells +=
        QByteArray("\\intbl\\row ").repeated(static_cast<int>(rtl::RtfMaxTableCells / rtl::RtfMaxColumns));
    const QByteArray Huge = "{\\rtf1 " + QByteArray(rtl::RtfMaxBytes, 'x');

    struct Case {
        const char* Name;
        // A reference, so the 64 MB input is not copied into the table. The arrays it names must
        // live as long as Cases, which is why they are named variables and not temporaries.
        const QByteArray& Rtf;
        const char* Message;
    };
    const Case Cases[] = {
        {"nesting", TooDeep, "grupos aninhados além de 1000"},
        {"nesting inside a skipped group", Skipped, "grupos aninhados"},
        {"decoded picture", BigPicture, "imagem com mais de 16000000 pixels"},
        {"columns", ManyColumns, "tabela com mais de 64 colunas"},
        {"cells", ManyCells, "tabelas com mais de 200000 células"},
        {"size", Huge, "texto maior que 64 MB"},
    };
    for (const Case& C : Cases) {
        QTextDocument Doc;
        try {
            rtl::RtfToDocument(C.Rtf, Doc);
            ADD_FAILURE() << C.Name << ": accepted";
        } catch (const ERtfError& E) {
            EXPECT_TRUE(E.Message().contains(QString::fromUtf8(C.Message)))
                << C.Name << ": " << S(E.Message());
        }
    }
}

// Fixes the line layout of the written text, which code that cuts it into pages by line relies on:
// header line, line of fonts and colours, one self-contained group on each line of the body,
// closing brace.
TEST(RtfWriter, LinesCarryThePageCutMarkers) {
    auto Doc = Load(Fixture("table.rtf"));
    QTextCursor C(Doc.get());
    C.movePosition(QTextCursor::End);
    C.insertText(QStringLiteral("é Ω \uFFFD {x}"));
    // Lines end in CR LF. Splitting at LF leaves the CR on each line, and one empty entry after
    // the last line.
    const QList<QByteArray> Lines = rtl::DocumentToRtf(*Doc).split('\n');
    ASSERT_GE(Lines.size(), 5);
    EXPECT_EQ(Lines[0], "{\\rtf1\\ansi\\ansicpg1252\\deff0\r");
    EXPECT_TRUE(Lines[1].startsWith("{\\fonttbl{\\f0\\fnil ")) << Lines[1].constData();
    EXPECT_TRUE(Lines[1].contains("\\fnil Liberation Serif;}")) << Lines[1].constData();
    EXPECT_TRUE(Lines[1].contains("{\\colortbl;")) << Lines[1].constData();
    int TableStarts = 0;
    int Rows = 0;
    // Beginnings that belong to the header lines. If one appeared in the body, a reader that goes
    // by line could take that line for part of the header.
    const char* const HeaderMarkers[] = {"{\\rtf", "{\\font", "{\\s", "{\\f", "{\\stylesheet"};
    // Skips the two header lines in front and, at the end, the closing brace and the empty entry
    // left by the split.
    for (int I = 2; I < Lines.size() - 2; ++I) {
        const QByteArray& L = Lines[I];
        EXPECT_TRUE(L.startsWith("{\\plain")) << L.constData();
        EXPECT_TRUE(L.endsWith("}\r")) << L.constData();
        for (const char* M : HeaderMarkers) {
            EXPECT_FALSE(L.contains(M)) << L.constData();
        }
        TableStarts += L.contains("{\\*\\tblstart}");
        if (L.contains("\\row")) {
            ++Rows;
            // The start marker belongs to the first row of the table alone, so a cut can tell a
            // table's beginning from a later row.
            EXPECT_EQ(L.contains("{\\*\\tblstart}"), Rows == 1) << L.constData();
        }
    }
    EXPECT_EQ(TableStarts, 1);
    EXPECT_EQ(Rows, 2);
    EXPECT_EQ(Lines[Lines.size() - 2], "}\r");
    const QByteArray Last = Lines[Lines.size() - 3];
    EXPECT_TRUE(Last.contains("\\'e9 \\u937? \\u-3? \\'7bx\\'7d")) << Last.constData();

    const QByteArray Pictures = rtl::DocumentToRtf(*Load(Fixture("picture.rtf")));
    // The fixture holds a PNG and a JPEG; both are written as PNG, since the document keeps
    // decoded images and not the original data.
    EXPECT_EQ(Pictures.count("{\\pict\\pngblip\\picw"), 2) << Pictures.constData();
}

// The first read may normalise a fixture, so the comparison is between what was read and what
// comes back from the written text, not with the fixture's own bytes.
TEST(RtfWriter, ReadWriteReadKeepsTextFormatsTablesAndPictures) {
    for (const char* Name : AllFixtures) {
        const auto First = Load(Fixture(Name));
        const QByteArray Written = rtl::DocumentToRtf(*First);
        std::unique_ptr<QTextDocument> Second;
        try {
            Second = Load(Written);
        } catch (const Exception& E) {
            // Fatal because Second is still null here and is used right below. The written text is
            // added to show what could not be read.
            FAIL() << Name << ": " << S(E.Message()) << "\n" << Written.constData();
        }
        ExpectSameContent(*First, *Second, Name);
        // Writing again must give the same bytes. A document that is opened and saved repeatedly
        // would otherwise change a little each time, even when the two documents compare equal.
        EXPECT_EQ(rtl::DocumentToRtf(*Second), Written) << Name;
    }
}

// Documents made from HTML can have structures and formats the reader would never produce, such as
// a table right at the start or percent values.
TEST(RtfWriter, DocumentsNotReadFromRtf) {
    struct Case {
        const char* Name;
        const char* Html;
    };
    const Case Cases[] = {
        {"empty", ""},
        {"trailing empty paragraph", "<p>a</p><p></p>"},
        {"leading table", "<table><tr><td>x</td><td>y</td></tr></table><p>after</p>"},
        {"two tables", "<table><tr><td>1</td></tr></table><table><tr><td>2</td><td>3</td></tr></table>"},
        {"styles",
         "<p align=center><b>b</b><i>i</i><span style='color:#00ff00;background:#ffff00'>g</span>"
         "<span style='font-size:20pt;font-family:Liberation Mono'>m</span></p>"},
    };
    for (const Case& C : Cases) {
        QTextDocument Doc;
        Doc.setHtml(QString::fromUtf8(C.Html));
        // HTML formats need not all have an RTF form, so against the original only text and block
        // count are compared. From Once on, everything present came from RTF, so the second round
        // trip must keep it completely.
        const auto Once = Load(rtl::DocumentToRtf(Doc));
        EXPECT_EQ(S(Once->toPlainText()), S(Doc.toPlainText())) << C.Name;
        EXPECT_EQ(Once->blockCount(), Doc.blockCount()) << C.Name;
        const auto Twice = Load(rtl::DocumentToRtf(*Once));
        ExpectSameContent(*Once, *Twice, C.Name);
    }
}

// A cell border of the cell's own without a brush is drawn black, not in the table's colour; the
// written colours follow what is drawn.
TEST(RtfWriter, CellBorderColoursAsDrawn) {
    // Built by hand because the case needs a border width and style without a brush, next to a
    // table with a coloured border.
    QTextDocument Doc;
    QTextTableFormat Tf;
    Tf.setBorder(1);
    Tf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    Tf.setBorderBrush(QColor(255, 0, 0));
    Tf.setBorderCollapse(true);
    QTextTable* T = QTextCursor(&Doc).insertTable(1, 2, Tf);
    // format() returns a copy; the change takes effect only with setFormat below. The top border
    // gets a width and a style but deliberately no brush.
    QTextTableCellFormat Own = T->cellAt(0, 0).format().toTableCellFormat();
    Own.setTopBorder(2);
    Own.setTopBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    T->cellAt(0, 0).setFormat(Own);
    const auto Read = Load(rtl::DocumentToRtf(Doc));
    QTextTable* R = FirstTable(*Read);
    ASSERT_NE(R, nullptr);
    const QTextTableCellFormat A = R->cellAt(0, 0).format().toTableCellFormat();
    const QTextTableCellFormat B = R->cellAt(0, 1).format().toTableCellFormat();
    // The first cell mixes both sources: its top is its own and therefore black, its left is still
    // the table's and therefore red. The second cell has nothing of its own, so its top is red.
    EXPECT_EQ(A.topBorder(), 2);
    EXPECT_EQ(A.topBorderBrush().color(), QColor(Qt::black));
    EXPECT_EQ(A.leftBorderBrush().color(), QColor(255, 0, 0));  // the table's border
    EXPECT_EQ(B.topBorderBrush().color(), QColor(255, 0, 0));
}

TEST(RtfWriter, RangeWritesOnlyItsCharacters) {
    for (const char* Name : {"formats.rtf", "paragraphs.rtf"}) {
        const auto Doc = Load(Fixture(Name));
        const QString All = Doc->toRawText();
        // characterCount() includes the final paragraph separator, so one less is the last
        // position a cursor can take and the largest valid end of a range.
        const int Last = Doc->characterCount() - 1;
        for (int From = 0; From <= Last; From += 3) {
            // Starting at To = From includes the empty range, which must give an empty document.
            // The steps 3 and 5 vary start and length enough to cut words, formats and paragraph
            // ends at different places without trying each pair.
            for (int To = From; To <= Last; To += 5) {
                QString Want = All.mid(From, To - From);
                if (Want.endsWith(QChar::ParagraphSeparator)) {
                    Want.chop(1);  // a closing \par opens no paragraph
                }
                const auto Part = Load(rtl::DocumentToRtf(*Doc, From, To));
                ASSERT_EQ(S(Part->toRawText()), S(Want)) << Name << " [" << From << ", " << To << ")";
                if (To > From) {
                    const QTextCharFormat A = FormatAt(*Doc, From);
                    // Blanks and separators are left out: at a separator FormatAt would report the
                    // next paragraph's format. For other characters the part's first character
                    // must have exactly the format it had in the whole document, although the
                    // range may start in the middle of a run.
                    if (!All.at(From).isSpace() && All.at(From) != QChar::ParagraphSeparator) {
                        EXPECT_TRUE(A == FormatAt(*Part, 0)) << Name << " at " << From;
                    }
                }
            }
        }
    }
    // In a table only the rows the range touches are written, whole.
    const auto Table = Load(Fixture("table.rtf"));
    QTextTable* T = FirstTable(*Table);
    ASSERT_NE(T, nullptr);
    // Starts one character inside the first cell of the second row and takes two characters. The
    // written row must still be complete, with the cells before and after the range.
    const int From = T->cellAt(1, 0).firstPosition() + 1;
    const auto Part = Load(rtl::DocumentToRtf(*Table, From, From + 2));
    QTextTable* P = FirstTable(*Part);
    ASSERT_NE(P, nullptr);
    EXPECT_EQ(P->rows(), 1);
    EXPECT_EQ(S(CellText(P, 0, 0)), "r2c1");
    EXPECT_EQ(S(CellText(P, 0, 2)), "r2c3");
    EXPECT_FALSE(Part->toPlainText().contains(QStringLiteral("r1c1")));
    EXPECT_FALSE(Part->toPlainText().contains(QStringLiteral("After")));
}

// The streamed table is byte for byte what the document writer writes for the same document, so
// escaping, code page and font and colour indices stay one implementation.
TEST(RtfWriter, TableStreamWritesWhatTheDocumentWriterWrites) {
    QTextCharFormat Bold;
    Bold.setFontWeight(QFont::Bold);
    QTextCharFormat Red;
    Red.setForeground(QColor(255, 0, 0));
    Red.setFontFamilies({QStringLiteral("Courier New")});
    // Index 0 is for the heading row; rows below alternate between 2 and 1, because row R uses R %
    // 2 + 1. The middle format is empty, so a cell without any format is covered as well.
    const QList<QTextCharFormat> Formats{Bold, QTextCharFormat(), Red};
    // The texts cover characters that need escaping, the three kinds of line ending, characters
    // outside Windows-1252 and outside the basic plane, a very long cell, an empty one and a row
    // with fewer cells than columns.
    const QList<QStringList> Rows{
        {QStringLiteral("CODIGO"), QStringLiteral("NOME"), QStringLiteral("CIDADE")},
        {QStringLiteral("a\\b{c}"), QStringLiteral("Ação; \"x\" <&>"), QString()},
        {QStringLiteral("l1\r\nl2\nl3\rl4"), QStringLiteral("\u65e5\u672c \U0001F600\tfim"), QString(10000, u'x')},
        {QStringLiteral("só um")},  // the missing cells are empty
    };
    struct TCaso {
        const char* Nome;
        QString Caption;
        QTextCharFormat CaptionFormat;
        QList<QTextLength> Widths;
    };
    QTextCharFormat Blue;
    Blue.setForeground(QColor(0, 0, 255));
    const TCaso Casos[] = {
        {"plain", QStringLiteral("Clientes"), Bold, {}},
        {"no caption", QString(), QTextCharFormat(), {}},
        {"coloured caption, widths", QStringLiteral("Lista {1}"), Blue,
         {QTextLength(QTextLength::FixedLength, 80), QTextLength(QTextLength::PercentageLength, 50),
          QTextLength(QTextLength::VariableLength, 0)}},
    };
    for (const TCaso& C : Casos) {
        QTextTableFormat Tf;
        Tf.setBorder(1);
        Tf.setCellPadding(2);
        Tf.setCellSpacing(0);
        Tf.setColumnWidthConstraints(C.Widths);

        QTextDocument Before;
        // The stream takes everything in front of the table, text and formats, from this document,
        // so the caption is put in before the stream is made.
        QTextCursor(&Before).insertText(C.Caption, C.CaptionFormat);
        rtl::TRtfTableStream Stream(Before, Tf, 3, Formats);
        // Begin, the rows in order and End belong together: Begin and End return their part, while
        // Row appends to the buffer it is given. The joined pieces form one complete RTF text.
        QByteArray Streamed = Stream.Begin();
        for (int R = 0; R < Rows.size(); ++R) {
            Stream.Row(Streamed, Rows[R], R == 0 ? 0 : R % 2 + 1);
        }
        Streamed += Stream.End();

        QTextDocument Doc;
        QTextCursor Cursor(&Doc);
        Cursor.insertText(C.Caption, C.CaptionFormat);
        QTextTable* T = Cursor.insertTable(static_cast<int>(Rows.size()), 3, Tf);
        for (int R = 0; R < Rows.size(); ++R) {
            for (int K = 0; K < 3; ++K) {
                // value() gives an empty string past the end of the list, which is how the short
                // row gets its missing cells.
                QString Text = Rows[R].value(K);
                // The pair has to be replaced first; otherwise "\r\n" would become two line
                // separators. A separator keeps the lines in one paragraph of the cell, so
                // "l1\r\nl2" stays one block.
                Text.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
                Text.replace(u'\n', QChar::LineSeparator);
                Text.replace(u'\r', QChar::LineSeparator);
                T->cellAt(R, K).firstCursorPosition().insertText(Text, Formats[R == 0 ? 0 : R % 2 + 1]);
            }
        }
        // Latin-1 maps each byte to one character, so this comparison is exact for the bytes and
        // still printable on failure. Fatal because the checks after it would only repeat the
        // difference.
        ASSERT_EQ(S(QString::fromLatin1(Streamed)), S(QString::fromLatin1(rtl::DocumentToRtf(Doc)))) << C.Nome;

        const auto Read = Load(Streamed);
        QTextTable* P = FirstTable(*Read);
        ASSERT_NE(P, nullptr) << C.Nome;
        ASSERT_EQ(P->rows(), Rows.size());
        for (int R = 0; R < Rows.size(); ++R) {
            for (int K = 0; K < 3; ++K) {
                EXPECT_EQ(S(CellText(P, R, K)), S(CellText(T, R, K))) << C.Nome << " " << R << "," << K;
            }
        }
        // Shows that the caption is outside the table, and that without one an empty first block
        // stands in its place.
        EXPECT_EQ(S(Read->begin().text()), S(C.Caption)) << C.Nome;
    }
}

// Inputs the fuzzer found crashing (the root group closed with a cell or a picture pending) or
// slow.
TEST(RtfReader, FuzzFindingsReadCleanly) {
    struct Case {
        QByteArray Rtf;
        // Null when only a clean read and an unchanged round trip are asked for and the text
        // itself is of no interest.
        const char* Plain;
    };
    // In the inline inputs the root group closes while something is still open: a cell without
    // \cell, a second cell after a finished one, and picture data placed directly in the root
    // group. Pending cells are completed and keep their text; the picture gives nothing.
    const Case Cases[] = {
        {Fixture("fuzz-root-closed-in-cell.rtf"), nullptr},
        // Nested tables with row heights: read in one layout, not one per table.
        {Fixture("fuzz-slow-nested-row-heights.rtf"), nullptr},
        {"{\\rtf1\\pard\\intbl a}", "\na\n"},  // the document keeps a block before and after a table
        {"{\\rtf1\\pard\\intbl a\\cell b}", "\na\nb\n"},
        {"{\\rtf1\\pict\\pngblip 00}", ""},
    };
    for (const Case& C : Cases) {
        try {
            const auto Doc = Load(C.Rtf);
            if (C.Plain) {
                EXPECT_EQ(S(Doc->toPlainText()), C.Plain) << C.Rtf.left(40).constData();
            }
            // Inside the try block so that a text the writer produces and the reader then refuses
            // is reported with its case. Labels are cut to 40 bytes because fixture inputs are
            // long.
            ExpectSameContent(*Doc, *Load(rtl::DocumentToRtf(*Doc)), C.Rtf.left(40).toStdString());
        } catch (const ERtfError& E) {
            ADD_FAILURE() << C.Rtf.left(40).constData() << ": " << S(E.Message());
        }
    }
    EXPECT_NE(FirstTable(*Load("{\\rtf1\\pard\\intbl a}")), nullptr);
}

namespace {
// Merge and link fields, a field of another kind, a merge field without a result, and the page
// size and margins.
const char* const Campos =
    "{\\rtf1\\ansi\\paperw12240\\paperh15840\\margl1000\\margr1100\\margt1200\\margb1300"
    "{\\fonttbl{\\f0 Arial;}}\\f0 Caro {\\field{\\*\\fldinst MERGEFIELD CLIENTE}{\\fldrslt {\\b x}}}, veja "
    "{\\field{\\*\\fldinst HYPERLINK \"http://exemplo.com/a\"}{\\fldrslt site}} p. "
    "{\\field{\\*\\fldinst PAGE}{\\fldrslt 7}} "
    "{\\field{\\*\\fldinst MERGEFIELD CIDADE}{\\fldrslt }}.\\par}";
}  // namespace

// Follows fields and page setup through one read, a write and a second read, then reuses a
// document to show that nothing from an earlier text remains.
TEST(RtfReader, FieldsAndPageSetupAreReadAndWrittenBack) {
    const auto Doc = Load(Campos);
    EXPECT_EQ(S(Doc->toPlainText()), "Caro x, veja site p. 7 CIDADE.");
    const QString Texto = Doc->toPlainText();
    // Gives the field instruction stored on the first character of Trecho, or an empty string
    // where there is no field. Trecho must occur in the text, and its first occurrence counts, so
    // short ones such as "x" work only because nothing before them matches.
    const auto Instrucao = [&](const QTextDocument& D, const QString& Trecho) {
        return FormatAt(D, static_cast<int>(D.toPlainText().indexOf(Trecho))).stringProperty(rtl::RtfFieldProperty);
    };
    EXPECT_EQ(S(Instrucao(*Doc, QStringLiteral("x"))), "MERGEFIELD CLIENTE");
    EXPECT_EQ(FormatAt(*Doc, static_cast<int>(Texto.indexOf(u'x'))).fontWeight(), QFont::Bold) << "\\plain keeps the field";
    EXPECT_EQ(S(Instrucao(*Doc, QStringLiteral("site"))), "HYPERLINK \"http://exemplo.com/a\"");
    // A link carries both its instruction, for writing back, and Qt's anchor properties, so the
    // document treats it as a link.
    const QTextCharFormat Link = FormatAt(*Doc, static_cast<int>(Texto.indexOf(QStringLiteral("site"))));
    EXPECT_TRUE(Link.isAnchor());
    EXPECT_EQ(S(Link.anchorHref()), "http://exemplo.com/a");
    EXPECT_EQ(S(Instrucao(*Doc, QStringLiteral("7"))), "") << "other fields are their result's text";
    EXPECT_EQ(S(Instrucao(*Doc, QStringLiteral("CIDADE"))), "MERGEFIELD CIDADE") << "an empty result shows the name";
    EXPECT_EQ(S(Instrucao(*Doc, QStringLiteral(", veja"))), "");
    // Order: paper width and height, then left, right, top and bottom margin. The values stay in
    // twips, unlike paragraph and table measures, so no rounding can change them on the way back.
    EXPECT_EQ(rtl::RtfPageSetup(*Doc), (rtl::TRtfPageSetup{12240, 15840, 1000, 1100, 1200, 1300}));

    const QByteArray Escrito = rtl::DocumentToRtf(*Doc);
    const QList<QByteArray> Linhas = Escrito.split('\n');
    EXPECT_TRUE(Linhas[0].contains("\\paperw12240\\paperh15840\\margl1000\\margr1100\\margt1200\\margb1300"))
        << Linhas[0].constData();
    EXPECT_TRUE(Escrito.contains("{\\*\\fldinst MERGEFIELD CLIENTE}")) << Escrito.constData();
    // The page field was read as the plain text 7, so its instruction no longer exists and cannot
    // be written.
    EXPECT_FALSE(Escrito.contains("PAGE"));
    // The marker rule for body lines holds for fields too. Since "{\f" is among the markers,
    // \field must not come directly after an opening brace.
    for (int I = 2; I < Linhas.size() - 2; ++I) {
        for (const char* M : {"{\\rtf", "{\\font", "{\\s", "{\\f", "{\\stylesheet"}) {
            EXPECT_FALSE(Linhas[I].contains(M)) << Linhas[I].constData();
        }
    }
    const auto Relido = Load(Escrito);
    EXPECT_EQ(S(Relido->toPlainText()), S(Texto));
    // "7" is included to show that it does not turn into a field on the second read; the others
    // must keep their instructions.
    for (const char* T : {"x", "site", "CIDADE", "7"}) {
        EXPECT_EQ(S(Instrucao(*Relido, QString::fromLatin1(T))), S(Instrucao(*Doc, QString::fromLatin1(T)))) << T;
    }
    EXPECT_EQ(rtl::RtfPageSetup(*Relido), rtl::RtfPageSetup(*Doc));
    EXPECT_EQ(rtl::DocumentToRtf(*Relido), Escrito);

    // A text without page words leaves none behind; nor does an empty one.
    QTextDocument Mesmo;
    // The same document is read into twice. The second text has no page words, so the sizes of the
    // first must be cleared and not merely left alone; otherwise they would be written into a text
    // that never had them. Empty input takes a shorter way through the reader and is checked
    // separately.
    rtl::RtfToDocument(Campos, Mesmo);
    rtl::RtfToDocument("{\\rtf1 a\\par}", Mesmo);
    EXPECT_EQ(rtl::RtfPageSetup(Mesmo), rtl::TRtfPageSetup());
    EXPECT_FALSE(rtl::DocumentToRtf(Mesmo).contains("\\paperw"));
    rtl::RtfToDocument(Campos, Mesmo);
    rtl::RtfToDocument("", Mesmo);
    EXPECT_EQ(rtl::RtfPageSetup(Mesmo), rtl::TRtfPageSetup());
}

TEST(RtfReader, FieldAndPageWordsOutOfPlace) {
    // Page words beyond 22 inches are clamped, negative ones taken as none; a field instruction
    // outside a field, fields nested in a result and an unclosed field read cleanly.
    const auto Doc = Load("{\\rtf1\\paperw99999\\margl-5 {\\*\\fldinst MERGEFIELD SOLTO}a"
                          "{\\field{\\*\\fldinst MERGEFIELD A}{\\fldrslt b{\\field{\\*\\fldinst MERGEFIELD B}"
                          "{\\fldrslt c}}d}}{\\field{\\*\\fldinst MERGEFIELD C}{\\fldrslt e");
    // The letters stand at positions 0 to 4 and one is taken from each situation, so the position
    // names the case: a after a stray instruction, b and d around the nested field, c inside it
    // and e in the unclosed one.
    EXPECT_EQ(S(Doc->toPlainText()), "abcde");
    // 22 inches * 1440 twips = 31680; the 99999 in the text is cut down to that.
    EXPECT_EQ(rtl::RtfPageSetup(*Doc).PaperWidth, 31680);
    EXPECT_EQ(rtl::RtfPageSetup(*Doc).Left, 0);
    EXPECT_EQ(S(FormatAt(*Doc, 0).stringProperty(rtl::RtfFieldProperty)), "");
    EXPECT_EQ(S(FormatAt(*Doc, 1).stringProperty(rtl::RtfFieldProperty)), "MERGEFIELD A");
    EXPECT_EQ(S(FormatAt(*Doc, 2).stringProperty(rtl::RtfFieldProperty)), "MERGEFIELD B");
    // After the nested field closes, the outer instruction applies again, so the reader has to
    // restore it at the end of the group and not just clear it.
    EXPECT_EQ(S(FormatAt(*Doc, 3).stringProperty(rtl::RtfFieldProperty)), "MERGEFIELD A");
    EXPECT_EQ(S(FormatAt(*Doc, 4).stringProperty(rtl::RtfFieldProperty)), "MERGEFIELD C");
    const auto Relido = Load(rtl::DocumentToRtf(*Doc));
    // Only the text is compared here: the nested field cuts the outer one into separate runs, and
    // the text has to stay in order when these are written.
    EXPECT_EQ(S(Relido->toPlainText()), "abcde");
}
