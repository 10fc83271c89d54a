// The paginated rich-text document: page count and page ranges from the layout, saving and
// deleting pages, page settings, and painting pages into images.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QColor>
#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

#include "TarnexPaths.h"
#include "platform/richtext/RichTextDocument.h"
#include "platform/richtext/Rtf.h"
#include "tests/support/GoldenPicture.h"
#include "tests/support/RichTextSamples.h"
#include "tests/support/TestUtil.h"

namespace {

constexpr int Width = 600;
constexpr int Height = 300;

using testutil::AddParagraphs;
using testutil::ExpectGolden;
using testutil::Words;

// A table of Rows x 2 cells "t<row>.<column>" after the cursor, then a fresh paragraph.
QTextTable* AddTable(QTextCursor& Cursor, int Rows) {
    Cursor.insertBlock();
    QTextTable* Table = Cursor.insertTable(Rows, 2);
    for (int Row = 0; Row < Rows; ++Row) {
        for (int Column = 0; Column < 2; ++Column) {
            Table->cellAt(Row, Column)
                .firstCursorPosition()
                .insertText(QStringLiteral("t%1.%2").arg(Row).arg(Column));
        }
    }
    Cursor.movePosition(QTextCursor::End);
    return Table;
}

// The words of a text, in order: what must survive any cutting into pages.
QStringList WordList(const QString& Text) {
    static const QRegularExpression Blanks(QStringLiteral("[\\s\\x{2029}\\x{fdd0}\\x{fdd1}\\x{2028}]+"));
    return Text.split(Blanks, Qt::SkipEmptyParts);
}

// For each word, the paragraph (block number) it is in.
QHash<QString, int> ParagraphOfWords(const QTextDocument& Doc) {
    QHash<QString, int> Result;
    for (QTextBlock Block = Doc.begin(); Block.isValid(); Block = Block.next()) {
        for (const QString& Word : WordList(Block.text())) {
            Result.insert(Word, Block.blockNumber());
        }
    }
    return Result;
}

// A paragraph of Doc holding words of two paragraphs of the original, or "".
QString MixedParagraph(const QTextDocument& Doc, const QHash<QString, int>& Original) {
    for (QTextBlock Block = Doc.begin(); Block.isValid(); Block = Block.next()) {
        QSet<int> From;
        for (const QString& Word : WordList(Block.text())) {
            From.insert(Original.value(Word, -1));
        }
        if (From.size() > 1) {
            return Block.text();
        }
    }
    return QString();
}

QString RangeText(const TRichTextDocument& Doc, std::pair<int, int> Range) {
    return Doc.Document().toRawText().mid(Range.first, Range.second - Range.first);
}

// Top of the layout line that begins at Position, or -1 when no line begins there.
double LineTopAt(const QTextDocument& Doc, int Position) {
    const QTextBlock Block = Doc.findBlock(Position);
    const QTextLine Line = Block.layout()->lineForTextPosition(Position - Block.position());
    if (!Line.isValid() || Line.textStart() != Position - Block.position()) {
        return -1;
    }
    return Doc.documentLayout()->blockBoundingRect(Block).top() + Line.y();
}

// Twelve paragraphs of 80 words (four lines each) and a table of 12 rows between paragraphs 8
// and 9.
void BuildMixed(TRichTextDocument& Doc) {
    QTextCursor Cursor(&Doc.Document());
    int Next = 0;
    AddParagraphs(Cursor, Next, 8, 80);
    AddTable(Cursor, 12);
    AddParagraphs(Cursor, Next, 4, 80);
}

// Ten paragraphs of 80 words, some of them cut by page ends.
void BuildParagraphs(TRichTextDocument& Doc) {
    QTextCursor Cursor(&Doc.Document());
    int Next = 0;
    AddParagraphs(Cursor, Next, 10, 80);
}

// A hand-written report text: a centred title, a red run, indented paragraphs with accented
// letters and a table of 12 rows of three cells, about four pages at 600 x 300.
QByteArray Fixture() {
    return testutil::ReadAll(QStringLiteral(TARNEX_TEST_FIXTURES_DIR "/rtf-pages/fechamento.rtf"));
}

void LoadFixture(TRichTextDocument& Doc) {
    Doc.LoadFromRtf(Fixture());
}

bool IsDark(QRgb Pixel) {
    return qGray(Pixel) < 128;
}

bool IsRed(QRgb Pixel) {
    return qRed(Pixel) > 160 && qGreen(Pixel) < 110 && qBlue(Pixel) < 110;
}

int CountPixels(const QImage& Image, const QRect& Box, bool (*Test)(QRgb)) {
    int Count = 0;
    const QRect Inside = Box.intersected(Image.rect());
    for (int Y = Inside.top(); Y <= Inside.bottom(); ++Y) {
        for (int X = Inside.left(); X <= Inside.right(); ++X) {
            Count += Test(Image.pixel(X, Y)) ? 1 : 0;
        }
    }
    return Count;
}

bool AllWhite(const QImage& Image, const QRect& Box) {
    const QRect Inside = Box.intersected(Image.rect());
    for (int Y = Inside.top(); Y <= Inside.bottom(); ++Y) {
        for (int X = Inside.left(); X <= Inside.right(); ++X) {
            if (Image.pixel(X, Y) != qRgb(255, 255, 255)) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

TEST(RichTextDocumentPages, CountIsStableAndFollowsThePageHeight) {
    // Liberation Serif 12 pt lines are 19 pixels: 15 lines to a page of 300 pixels.
    int Counts[2] = {};
    for (int& Count : Counts) {
        TRichTextDocument Doc(Width, Height);
        BuildMixed(Doc);
        Count = Doc.PageCount();
    }
    EXPECT_EQ(Counts[0], Counts[1]);
    EXPECT_EQ(Counts[0], 6);

    TRichTextDocument Doc(Width, Height);
    BuildMixed(Doc);
    Doc.SetPageHeight(2 * Height);
    EXPECT_EQ(Doc.PageCount(), 3);
    Doc.SetPageWHPix(Width, 100000);
    EXPECT_EQ(Doc.PageCount(), 1);

    TRichTextDocument Empty(Width, Height);
    EXPECT_EQ(Empty.PageCount(), 1);
    EXPECT_TRUE(Empty.IsEmpty());
}

TEST(RichTextDocumentPages, RangesBeginAtTheLineOnTopOfEachPage) {
    TRichTextDocument Doc(Width, Height);
    BuildParagraphs(Doc);
    const QTextDocument& Text = Doc.Document();
    const int Pages = Doc.PageCount();
    ASSERT_GE(Pages, 3);

    bool CutInsideParagraph = false;
    int Expected = 0;
    for (int Page = 1; Page <= Pages; ++Page) {
        const auto [First, Last] = Doc.PageRange(Page);
        EXPECT_EQ(First, Expected) << "page " << Page << " does not continue the one before";
        Expected = Last;
        if (Page == 1) {
            continue;
        }
        const double Top = LineTopAt(Text, First);
        EXPECT_GE(Top, (Page - 1) * Height) << "page " << Page;
        EXPECT_LT(Top, Page * Height) << "page " << Page;
        // The line before ends the previous page.
        const QTextBlock Block = Text.findBlock(First - 1);
        const QTextLine Before = Block.layout()->lineForTextPosition(First - 1 - Block.position());
        EXPECT_LT(Text.documentLayout()->blockBoundingRect(Block).top() + Before.y(), (Page - 1) * Height);
        CutInsideParagraph |= Text.findBlock(First).position() != First;
    }
    EXPECT_EQ(Expected, Text.characterCount() - 1);
    EXPECT_TRUE(CutInsideParagraph) << "the fixture should cut a paragraph between its lines";

    EXPECT_EQ(Doc.PageRange(0), std::make_pair(Expected, Expected));
    EXPECT_EQ(Doc.PageRange(Pages + 1), std::make_pair(Expected, Expected));
}

TEST(RichTextDocumentPages, TablesAreCutBetweenRows) {
    TRichTextDocument Doc(Width, Height);
    QTextCursor Cursor(&Doc.Document());
    int Next = 0;
    AddParagraphs(Cursor, Next, 3, 40);
    QTextTable* Table = AddTable(Cursor, 30);
    // One row taller than a page, whose cells run on over two page ends.
    Table->cellAt(20, 1).firstCursorPosition().insertText(QStringLiteral(" ") + Words(Next, 400));
    AddParagraphs(Cursor, Next, 2, 40);

    QList<int> RowStarts;
    for (int Row = 1; Row < Table->rows(); ++Row) {
        RowStarts << Table->cellAt(Row, 0).firstPosition();
    }
    const int Pages = Doc.PageCount();
    int Expected = 0;
    int Empty = 0;
    QStringList Joined;
    for (int Page = 1; Page <= Pages; ++Page) {
        const auto Range = Doc.PageRange(Page);
        EXPECT_EQ(Range.first, Expected);
        Expected = Range.second;
        Empty += Range.first == Range.second ? 1 : 0;
        Joined << WordList(RangeText(Doc, Range));
        QTextCursor At(&Doc.Document());
        At.setPosition(Range.first);
        if (Page > 1 && Range.first != Range.second && At.currentTable() != nullptr) {
            EXPECT_TRUE(RowStarts.contains(Range.first)) << "page " << Page << " begins inside a row";
        }
    }
    // The tall row belongs to the page it starts on; a page it covers whole has no text.
    EXPECT_GE(Empty, 1);
    EXPECT_EQ(Joined, WordList(Doc.Document().toRawText()));
}

TEST(RichTextDocumentPages, DeletingAPageMakesTheNextOneFirst) {
    struct Case {
        const char* Name;
        void (*Fill)(TRichTextDocument&);
    };
    const Case Cases[] = {{"paragraphs", BuildParagraphs}, {"paragraphs and a table", BuildMixed}};
    // Some page must begin and some end between two rows of the table.
    bool BeginsInTable = false;
    bool EndsInTable = false;
    for (const Case& C : Cases) {
        TRichTextDocument Probe(Width, Height);
        C.Fill(Probe);
        const int Pages = Probe.PageCount();
        for (int Page = 1; Page <= Pages; ++Page) {
            TRichTextDocument Doc(Width, Height);
            C.Fill(Doc);
            QStringList Expected;
            for (int N = 1; N <= Pages; ++N) {
                if (N != Page) {
                    Expected << WordList(RangeText(Doc, Doc.PageRange(N)));
                }
            }
            const QStringList NextPage = WordList(RangeText(Doc, Doc.PageRange(Page + 1)));
            const QHash<QString, int> Paragraphs = ParagraphOfWords(Doc.Document());
            QTextCursor At(&Doc.Document());
            At.setPosition(Doc.PageRange(Page).first);
            BeginsInTable |= At.currentTable() != nullptr;
            At.setPosition(Doc.PageRange(Page).second);
            EndsInTable |= At.currentTable() != nullptr;

            Doc.DeletePage(Page);
            EXPECT_EQ(WordList(Doc.Document().toRawText()), Expected) << C.Name << ", page " << Page;
            EXPECT_EQ(Doc.PageCount(), Pages - 1) << C.Name << ", page " << Page;
            EXPECT_EQ(MixedParagraph(Doc.Document(), Paragraphs), QString())
                << C.Name << ", page " << Page << ": the paragraphs around the page stay apart";
            if (Page < Pages) {
                EXPECT_EQ(WordList(RangeText(Doc, Doc.PageRange(Page))), NextPage)
                    << C.Name << ", page " << Page;
            }
        }
    }
    EXPECT_TRUE(BeginsInTable);
    EXPECT_TRUE(EndsInTable);
}

TEST(RichTextDocumentPages, ATableThatStartsAPageBelongsToItWhole) {
    // 15 one-line paragraphs take 285 of 300 pixels; the table follows the last one directly, as
    // the RTF reader builds it, and its first row, 23 pixels high, goes to page 2.
    TRichTextDocument Doc(Width, Height);
    QTextCursor Cursor(&Doc.Document());
    for (int Line = 1; Line <= 15; ++Line) {
        if (Line > 1) {
            Cursor.insertBlock();
        }
        Cursor.insertText(QStringLiteral("Linha %1").arg(Line));
    }
    QTextTable* Table = Cursor.insertTable(5, 2);
    for (int Row = 0; Row < 5; ++Row) {
        Table->cellAt(Row, 0).firstCursorPosition().insertText(QStringLiteral("t%1.0").arg(Row));
    }
    ASSERT_EQ(Doc.PageCount(), 2);
    ASSERT_EQ(Doc.PageRange(2).first, Table->firstPosition());

    const QByteArrayList First = Doc.SavePageToRtf(1).split('\n');
    const QByteArrayList Second = Doc.SavePageToRtf(2).split('\n');
    EXPECT_FALSE(Doc.SavePageToRtf(1).contains("t0.0"));
    ASSERT_GE(Second.size(), 3);
    EXPECT_TRUE(Second[2].contains("\\tblstart"))
        << "no empty paragraph above the table: " << Second[2].toStdString();
    EXPECT_TRUE(First[First.size() - 3].endsWith("\\par}\r"))
        << "page 1 keeps the paragraph mark before the table";

    Doc.DeletePage(1);
    ASSERT_NE(Doc.Document().rootFrame()->childFrames().value(0), nullptr);
    EXPECT_EQ(qobject_cast<QTextTable*>(Doc.Document().rootFrame()->childFrames().value(0))->rows(), 5);
    EXPECT_EQ(WordList(Doc.Document().toPlainText()).value(0), QStringLiteral("t0.0"));
    EXPECT_EQ(Doc.PageCount(), 1);
}

TEST(RichTextDocumentPages, DeletingKeepsTheFormatOfTheParagraphThatRunsOn) {
    TRichTextDocument Doc(Width, Height);
    QTextCursor Cursor(&Doc.Document());
    int Next = 0;
    AddParagraphs(Cursor, Next, 3, 40);
    QTextBlockFormat Centred;
    Centred.setAlignment(Qt::AlignHCenter);
    Cursor.insertBlock(Centred);
    Cursor.insertText(Words(Next, 200));  // crosses the end of page 1
    const auto [First, Last] = Doc.PageRange(1);
    ASSERT_NE(Doc.Document().findBlock(Last).position(), Last)
        << "page 1 should end inside the centred paragraph";

    Doc.DeletePage(1);
    EXPECT_EQ(Doc.Document().begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(Doc.Document().blockCount(), 1);
}

TEST(RichTextDocumentPages, DeletingAllOrNothing) {
    TRichTextDocument Doc(Width, Height);
    QTextCursor Cursor(&Doc.Document());
    int Next = 0;
    AddParagraphs(Cursor, Next, 2, 10);
    const QString Before = Doc.Document().toRawText();
    Doc.DeletePage(0);
    Doc.DeletePage(2);
    EXPECT_EQ(Doc.Document().toRawText(), Before);
    Doc.DeletePage(1);
    EXPECT_TRUE(Doc.IsEmpty());
    EXPECT_EQ(Doc.PageCount(), 1);
}

TEST(RichTextDocumentSettings, PageSizeDefaultHeightAndCopies) {
    TRichTextDocument Doc;
    EXPECT_EQ(Doc.PaintSize(), QSize(794, 1123));
    Doc.SetPageWHPix(Width, Height);
    EXPECT_EQ(Doc.DefaultPageHeight(), Height);
    Doc.SetPageHeight(500);
    EXPECT_EQ(Doc.PaintSize(), QSize(Width, 500));
    EXPECT_EQ(Doc.DefaultPageHeight(), Height);
    Doc.Clear();
    EXPECT_EQ(Doc.PageHeight(), Height) << "clearing returns to the default page height";
    EXPECT_EQ(Doc.Document().documentMargin(), 0);

    TRichTextDocument Source(Width, Height);
    BuildMixed(Source);
    TRichTextDocument Copy(300, 900);
    BuildMixed(Copy);
    Copy.CopyHeaderSettings(Source);
    EXPECT_EQ(Copy.PaintSize(), Source.PaintSize());
    EXPECT_EQ(Copy.DefaultPageHeight(), Source.DefaultPageHeight());
    EXPECT_EQ(Copy.PageCount(), Source.PageCount());
}

namespace {
struct TMeasured {
    int Pages;
    double Height;
    bool operator==(const TMeasured&) const = default;
};

std::ostream& operator<<(std::ostream& Out, const TMeasured& M) {
    return Out << M.Pages << " pages, " << M.Height << " px";
}

TMeasured Measured(const TRichTextDocument& Doc) {
    return {Doc.PageCount(), Doc.ContentHeight()};
}

// What the layout in force for the page size says, as painting sees it.
TMeasured LaidOut(const TRichTextDocument& Doc) {
    const QTextDocument& Text = Doc.Document();
    const QTextBlock Last = Text.lastBlock();
    return {std::max(1, Text.pageCount()),
            Text.documentLayout()->blockBoundingRect(Last).bottom() + rtl::RtfBorderSpace(Last.blockFormat(), 2)};
}
}  // namespace

// Measurements kept for a page size are answered again without a layout; each must still be what
// the text laid out at that size gives, after sizes come back, the text is edited or the font
// changes.
TEST(RichTextDocumentMeasure, KeptMeasurementsAgreeWithTheLayout) {
    TRichTextDocument Doc(Width, Height);
    LoadFixture(Doc);
    struct Size {
        int W;
        int H;
    };
    const Size Sizes[] = {{Width, Height}, {400, Height}, {Width, 200}, {Width, Height}, {400, Height}, {Width, 200}};
    std::vector<TMeasured> First;
    for (const Size& S : Sizes) {
        Doc.SetPageWHPix(S.W, S.H);
        const TMeasured M = Measured(Doc);
        EXPECT_EQ(M, LaidOut(Doc)) << S.W << " x " << S.H;
        First.push_back(M);
    }
    EXPECT_EQ(First[3], First[0]);
    EXPECT_GT(First[1].Height, First[0].Height) << "a narrower page takes more lines";
    EXPECT_GT(First[2].Pages, First[0].Pages) << "a lower page, more pages";

    // Edits between measurements at the same size.
    Doc.SetPageWHPix(Width, Height);
    int Next = 0;
    QTextCursor(&Doc.Document()).insertText(Words(Next, 120) + QChar::ParagraphSeparator);
    const TMeasured Edited = Measured(Doc);
    EXPECT_EQ(Edited, LaidOut(Doc));
    EXPECT_GT(Edited.Height, First[0].Height);
    Doc.DeletePage(1);
    EXPECT_EQ(Measured(Doc), LaidOut(Doc));
    EXPECT_LT(Measured(Doc).Pages, Edited.Pages);

    // The default font of a text built without fonts of its own.
    TRichTextDocument Plain(Width, Height);
    BuildParagraphs(Plain);
    const TMeasured Before = Measured(Plain);
    QFont Larger = Plain.DefaultFont();
    Larger.setPointSize(16);
    Plain.SetDefaultFont(Larger);
    EXPECT_EQ(Measured(Plain), LaidOut(Plain));
    EXPECT_GT(Measured(Plain).Height, Before.Height);
    TRichTextDocument Source(Width, Height);
    Plain.CopyHeaderSettings(Source);
    EXPECT_EQ(Measured(Plain), Before) << "the first font again";
    EXPECT_EQ(Measured(Plain), LaidOut(Plain));
}

TEST(RichTextDocumentRtf, FixtureLaysOutTheSameEveryTime) {
    int Counts[2] = {};
    for (int& Count : Counts) {
        TRichTextDocument Doc(Width, Height);
        LoadFixture(Doc);
        Count = Doc.PageCount();
    }
    EXPECT_EQ(Counts[0], Counts[1]);
    EXPECT_EQ(Counts[0], 4);
}

TEST(RichTextDocumentRtf, PagesSavedAloneJoinIntoTheWholeText) {
    struct Case {
        const char* Name;
        void (*Fill)(TRichTextDocument&);
    };
    const Case Cases[] = {
        {"built with a cursor", BuildMixed},
        {"read from RTF", LoadFixture},
    };
    for (const Case& C : Cases) {
        TRichTextDocument Doc(Width, Height);
        C.Fill(Doc);
        ASSERT_GE(Doc.PageCount(), 3) << C.Name;
        TRichTextDocument Loaded(Width, Height);
        Loaded.LoadFromRtf(Doc.SaveToRtf());
        EXPECT_EQ(Loaded.PageCount(), Doc.PageCount()) << C.Name << ": the written text lays out the same";

        const QStringList Whole = WordList(Doc.Document().toPlainText());
        QStringList Joined;
        for (int Page = 1; Page <= Doc.PageCount(); ++Page) {
            const QByteArray Rtf = Doc.SavePageToRtf(Page);
            EXPECT_TRUE(Rtf.startsWith("{\\rtf")) << C.Name << ", page " << Page;
            TRichTextDocument Part(Width, Height);
            Part.LoadFromRtf(Rtf);
            EXPECT_EQ(Part.PageCount(), 1) << C.Name << ", page " << Page << " alone takes one page";
            Joined << WordList(Part.Document().toPlainText());
        }
        EXPECT_EQ(Joined, Whole) << C.Name;

        // Deleting page 1 leaves what pages 2 and on held.
        const QStringList Second = WordList(RangeText(Doc, Doc.PageRange(2)));
        const int Pages = Doc.PageCount();
        Doc.DeletePage(1);
        EXPECT_EQ(Doc.PageCount(), Pages - 1) << C.Name;
        EXPECT_EQ(WordList(RangeText(Doc, Doc.PageRange(1))), Second) << C.Name;
    }
}

TEST(RichTextDocumentRtf, LoadingKeepsThePageSettings) {
    TRichTextDocument Doc(Width, Height);
    Doc.LoadFromRtf(
        QByteArrayLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs24 Ol\\'e1\\par}"));
    EXPECT_EQ(Doc.Document().toPlainText(), QStringLiteral("Olá"));
    EXPECT_EQ(Doc.PaintSize(), QSize(Width, Height));
    EXPECT_EQ(Doc.Document().documentMargin(), 0);
    EXPECT_THROW(Doc.LoadFromRtf("not rtf"), ERtfError);
    EXPECT_EQ(Doc.Document().toPlainText(), QStringLiteral("Olá"))
        << "a refused text leaves the document as it was";
}

TEST(RichTextDocumentPaint, ResolutionScalesThePaintSize) {
    TRichTextDocument Doc(Width, Height);
    BuildMixed(Doc);
    for (const int Resolution : {1, 2, 3}) {
        EXPECT_EQ(Doc.PaintPage(1, Resolution).size(), Doc.PaintSize() * Resolution) << Resolution;
    }
    // Out of range: a white page.
    const QImage None = Doc.PaintPage(Doc.PageCount() + 1, 1);
    EXPECT_TRUE(AllWhite(None, None.rect()));
}

TEST(RichTextDocumentPaint, ProbesFindTextColourAndBlankSpace) {
    TRichTextDocument Doc(Width, Height);
    QTextCursor Cursor(&Doc.Document());
    Cursor.insertText(QStringLiteral("Primeira linha "));
    QTextCharFormat Red;
    Red.setForeground(QColor(255, 0, 0));
    Red.setFontWeight(QFont::Bold);
    Cursor.insertText(QStringLiteral("VERMELHO"), Red);
    Cursor.insertText(QStringLiteral(" fim"), QTextCharFormat());
    int Next = 0;
    AddParagraphs(Cursor, Next, 6, 40);  // runs on to page 2
    ASSERT_GE(Doc.PageCount(), 2);

    const QTextBlock First = Doc.Document().begin();
    const QTextLine Line = First.layout()->lineAt(0);
    const QRectF Box = Line.naturalTextRect().translated(
        Doc.Document().documentLayout()->blockBoundingRect(First).topLeft());
    // The red run's box: from the cursor positions of its ends.
    const double RedLeft = Line.cursorToX(15);
    const double RedRight = Line.cursorToX(23);

    for (const int Resolution : {1, 2}) {
        const QImage Image = Doc.PaintPage(1, Resolution);
        const auto Scaled = [&](const QRectF& R) {
            return QRectF(R.topLeft() * Resolution, R.size() * Resolution).toAlignedRect();
        };
        EXPECT_GT(
            CountPixels(Image, Scaled(QRectF(Box.left(), Box.top(), RedLeft - Box.left(), Box.height())),
                        IsDark),
            20)
            << "dark text in the first line, resolution " << Resolution;
        EXPECT_GT(
            CountPixels(Image, Scaled(QRectF(RedLeft, Box.top(), RedRight - RedLeft, Box.height())), IsRed),
            20)
            << "red run, resolution " << Resolution;
        EXPECT_EQ(CountPixels(Image, Scaled(QRectF(0, Box.top(), RedLeft, Box.height())), IsRed), 0)
            << "no red outside the run, resolution " << Resolution;
        // The first line is short: blank to the right of it.
        EXPECT_TRUE(AllWhite(
            Image, Scaled(QRectF(Box.right() + 2, Box.top(), Width - Box.right() - 2, Box.height()))))
            << "resolution " << Resolution;
    }

    // Painting one page touches nothing outside it, and page 2 starts at its own top.
    QImage Tall(Width, 3 * Height, QImage::Format_RGB32);
    Tall.fill(Qt::white);
    {
        QPainter Painter(&Tall);
        Doc.PaintPageOnPainter(1, Painter, 96);
    }
    EXPECT_GT(CountPixels(Tall, QRect(0, 0, Width, Height), IsDark), 100);
    EXPECT_TRUE(AllWhite(Tall, QRect(0, Height, Width, 2 * Height)));
    const QImage Second = Doc.PaintPage(2, 1);
    EXPECT_GT(CountPixels(Second, QRect(0, 0, Width, 19), IsDark), 20) << "page 2's first line at its top";
}

TEST(RichTextDocumentPaint, TheFixturesRedRunPaintsRed) {
    TRichTextDocument Doc(Width, Height);
    LoadFixture(Doc);
    const QTextCursor Found = Doc.Document().find(QStringLiteral("VERMELHO NEGATIVO"));
    ASSERT_FALSE(Found.isNull());
    const QTextBlock Block = Found.block();
    const QTextLine Line = Block.layout()->lineForTextPosition(Found.selectionStart() - Block.position());
    const QPointF Origin = Doc.Document().documentLayout()->blockBoundingRect(Block).topLeft();
    const double Left = Line.cursorToX(Found.selectionStart() - Block.position());
    const double Right = Line.cursorToX(Found.selectionEnd() - Block.position());
    const QRect Run =
        QRectF(2 * (Origin.x() + Left), 2 * (Origin.y() + Line.y()), 2 * (Right - Left), 2 * Line.height())
            .toAlignedRect();
    const QRect Before = QRectF(0, Run.top(), 2 * Left, Run.height()).toAlignedRect();

    const QImage Image = Doc.PaintPage(1, 2);
    EXPECT_GT(CountPixels(Image, Run, IsRed), 100);
    EXPECT_GT(CountPixels(Image, Before, IsDark), 50) << "\"Saldo final:\" in black";
    EXPECT_EQ(CountPixels(Image, Before, IsRed), 0);
}

namespace {
// Rows of column X, from the top, where Test holds.
std::vector<int> RowsWhere(const QImage& Image, int X, bool (*Test)(QRgb)) {
    std::vector<int> Rows;
    for (int Y = 0; Y < Image.height(); ++Y) {
        if (Test(Image.pixel(X, Y))) {
            Rows.push_back(Y);
        }
    }
    return Rows;
}
}  // namespace

// A bordered table with a merged, shaded header, a vertical merge and row heights, painted at 96
// pixels per inch: as the golden picture, and where the layout says it is.
TEST(RichTextDocumentPaint, TableBordersShadingAndMerges) {
    TRichTextDocument Doc(400, 240);
    Doc.LoadFromRtf(testutil::ReadAll(QStringLiteral(TARNEX_TEST_FIXTURES_DIR "/rtf/table-borders.rtf")));
    const QImage Image = Doc.PaintPage(1, 1);
    ExpectGolden(QStringLiteral("table-borders.png"), Image);

    QTextCursor InTable(Doc.Document().findBlockByNumber(1));
    QTextTable* Table = InTable.currentTable();
    ASSERT_NE(Table, nullptr);
    // The table lies between the paragraphs before and after it.
    const QAbstractTextDocumentLayout& Layout = *Doc.Document().documentLayout();
    const QRectF Frame(
        QPointF(20, Layout.blockBoundingRect(Doc.Document().firstBlock()).bottom()),
        QPointF(287, Layout.blockBoundingRect(Table->lastCursorPosition().block().next()).top()));
    // Down the right half of the merged header: its top border, yellow, the double border (two
    // dark lines), the shaded cell, its dashed blue bottom; no line between the merged columns.
    const int X = 250;
    const std::vector<int> Dark = RowsWhere(Image, X, IsDark);
    ASSERT_GE(Dark.size(), 3u);
    EXPECT_NEAR(Dark.front(), Frame.top(), 1.5);
    const auto IsYellow = [](QRgb P) { return qRed(P) > 200 && qGreen(P) > 200 && qBlue(P) < 80; };
    const auto IsGrey = [](QRgb P) { return qRed(P) == 204 && qGreen(P) == 204 && qBlue(P) == 204; };
    const auto IsBlue = [](QRgb P) { return qBlue(P) > 160 && qRed(P) < 110 && qGreen(P) < 110; };
    EXPECT_TRUE(IsYellow(Image.pixel(X, Dark.front() + 10)));
    EXPECT_TRUE(IsYellow(Image.pixel(Frame.left() + 130, Dark.front() + 10))) << "merged: no border between";
    // The header row is 40 pixels high (\trrh600), up to its double border.
    const int DoubleTop =
        *std::find_if(Dark.begin(), Dark.end(), [&](int Y) { return Y > Dark.front() + 5; });
    EXPECT_NEAR(DoubleTop - Dark.front(), 40, 2);
    EXPECT_TRUE(IsGrey(Image.pixel(X, DoubleTop + 30)));
    std::vector<int> Blue;
    for (int Col = 160; Col < 280; ++Col) {
        const std::vector<int> Rows = RowsWhere(Image, Col, IsBlue);
        Blue.insert(Blue.end(), Rows.begin(), Rows.end());
    }
    std::sort(Blue.begin(), Blue.end());
    ASSERT_FALSE(Blue.empty()) << "dashed blue border";
    EXPECT_NEAR(Blue.front() - DoubleTop, 60, 3) << "second row 60 pixels high (\\trrh900)";
    // "Meio" is centred over the two rows it spans.
    const QTextBlock Meio = Table->cellAt(1, 0).firstCursorPosition().block();
    const QRectF MeioRect = Layout.blockBoundingRect(Meio);
    EXPECT_NEAR(MeioRect.center().y(), (DoubleTop + Frame.bottom()) / 2, 3);
    // The table ends where it is drawn, and the height the page breaking uses holds all that is.
    EXPECT_NEAR(RowsWhere(Image, 100, IsDark).back(), Frame.bottom(), 2.5);
    int LastInk = 0;
    for (int Y = 0; Y < Image.height(); ++Y) {
        for (int Col = 0; Col < Image.width(); ++Col) {
            if (Image.pixel(Col, Y) != qRgb(255, 255, 255)) {
                LastInk = Y;
                break;
            }
        }
    }
    EXPECT_LT(LastInk, Doc.ContentHeight());
    EXPECT_GT(LastInk, Doc.ContentHeight() - Doc.DefaultLineHeight());
}

// Paragraph borders (one box for paragraphs that share them), shading and tab leaders, painted
// at 96 pixels per inch: as the golden picture, and where the layout puts the paragraphs.
TEST(RichTextDocumentPaint, ParagraphBordersShadingAndTabLeaders) {
    TRichTextDocument Doc(400, 200);
    Doc.LoadFromRtf(testutil::ReadAll(QStringLiteral(TARNEX_TEST_FIXTURES_DIR "/rtf/borders-leaders.rtf")));
    const QImage Image = Doc.PaintPage(1, 1);
    ExpectGolden(QStringLiteral("borders-leaders.png"), Image);

    const QAbstractTextDocumentLayout& Layout = *Doc.Document().documentLayout();
    const auto RectOf = [&](int Block) {
        return Layout.blockBoundingRect(Doc.Document().findBlockByNumber(Block));
    };
    // Right of the text, down column 300: the red double border under the first paragraph (two
    // lines), then one box around "Caixa A" and "Caixa B" with no line between them.
    const std::vector<int> Red = RowsWhere(Image, 300, IsRed);
    ASSERT_EQ(Red.size(), 2u);
    EXPECT_GT(Red[0], RectOf(0).bottom() - 0.5);
    EXPECT_EQ(Red[1] - Red[0], 2);
    std::vector<int> Box;
    for (const int Y : RowsWhere(Image, 300, IsDark)) {
        if (Y > Red[1] && Y < RectOf(3).top()) {
            Box.push_back(Y);
        }
    }
    ASSERT_EQ(Box.size(), 2u) << "the top and the bottom of the box";
    EXPECT_LT(Box[0], RectOf(1).top());
    EXPECT_GT(Box[1], RectOf(2).bottom() - 0.5);
    EXPECT_EQ(Image.pixel(200, qRound(RectOf(3).center().y())), qRgb(255, 255, 0)) << "shading";
    // Dots on the baseline from "Total" to the right-aligned tab stop's text.
    const QTextBlock Total = Doc.Document().findBlockByNumber(4);
    const QTextLine Line = Total.layout()->lineAt(0);
    const int Base = qRound(RectOf(4).top() + Line.ascent()) - 1;
    const QRect Dots(qRound(Line.cursorToX(5)) + 3, Base, qRound(Line.cursorToX(6) - Line.cursorToX(5)) - 6,
                     1);
    EXPECT_GT(CountPixels(Image, Dots, IsDark), Dots.width() / 6);
    EXPECT_LT(CountPixels(Image, Dots, IsDark), Dots.width() / 2) << "dots, not a line";
    // The dotted bottom border of the last paragraph lies within the height the page breaking uses.
    const std::vector<int> Last = RowsWhere(Image, 300, IsDark);
    ASSERT_FALSE(Last.empty());
    EXPECT_GT(Last.back(), RectOf(6).bottom() - 0.5);
    EXPECT_LT(Last.back(), Doc.ContentHeight());
}

TEST(RichTextDocumentPaint, BarStopsDrawALineDownTheirParagraphOnly) {
    TRichTextDocument Doc(400, 200);
    // A bar at 1 inch (96 px) in the second paragraph, which has two lines; a left stop at 2 inches.
    Doc.LoadFromRtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 antes\\par"
                    "\\pard\\tb1440\\tx2880 a\\tab b\\line c\\par\\pard depois\\par}");
    const QImage Image = Doc.PaintPage(1, 1);
    const QAbstractTextDocumentLayout& Layout = *Doc.Document().documentLayout();
    const QRectF Barra = Layout.blockBoundingRect(Doc.Document().findBlockByNumber(1));
    const QRectF Antes = Layout.blockBoundingRect(Doc.Document().findBlockByNumber(0));
    const QRectF Depois = Layout.blockBoundingRect(Doc.Document().findBlockByNumber(2));
    const int X = qRound(Barra.left()) + 96;
    int Escuros = 0;
    for (int Y = qCeil(Barra.top()); Y < qFloor(Barra.bottom()); ++Y) {
        Escuros += IsDark(Image.pixel(X, Y)) ? 1 : 0;
    }
    EXPECT_GE(Escuros, qFloor(Barra.bottom()) - qCeil(Barra.top()) - 1) << "down both lines";
    EXPECT_TRUE(AllWhite(Image, QRect(X, qRound(Antes.top()), 1, qFloor(Antes.height()) - 1)));
    EXPECT_TRUE(AllWhite(Image, QRect(X, qCeil(Depois.top()) + 1, 1, qFloor(Depois.height()) - 1)));
    EXPECT_TRUE(AllWhite(Image, QRect(qRound(Barra.left()) + 192, qCeil(Barra.top()), 1, 3)))
        << "no line at the left stop";
}

// Header rows (\trhdr) repeat at the top of each page a table runs onto; the page ranges stay
// cut between the table's own rows, so saving every page still gives the whole text once.
TEST(RichTextDocumentPaint, HeaderRowsRepeatOnEveryPage) {
    QByteArray Rtf(
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}"
        "\\trowd\\trhdr\\clbrdrb\\brdrs\\brdrw30\\cellx3000\\cellx6000\\pard\\intbl\\b Conta\\cell "
        "Saldo\\b0\\cell\\row");
    for (int Row = 0; Row < 40; ++Row) {
        Rtf += "\\trowd\\cellx3000\\cellx6000\\pard\\intbl C" + QByteArray::number(Row) + "\\cell " +
               QByteArray::number(Row * 10) + ",00\\cell\\row";
    }
    Rtf += "\\pard Fim\\par}";
    TRichTextDocument Doc(Width, Height);
    Doc.LoadFromRtf(Rtf);
    ASSERT_GE(Doc.PageCount(), 3);
    QTextCursor InTable(Doc.Document().firstBlock());
    InTable.movePosition(QTextCursor::NextBlock);
    QTextTable* Table = InTable.currentTable();
    ASSERT_NE(Table, nullptr);
    EXPECT_EQ(Table->format().headerRowCount(), 1);
    const double HeaderHeight = Doc.Document()
                                    .documentLayout()
                                    ->blockBoundingRect(Table->cellAt(1, 0).firstCursorPosition().block())
                                    .top();
    const QImage First = Doc.PaintPage(1, 1);
    const QRect Strip(0, 0, Width, qFloor(HeaderHeight));
    for (int Page = 2; Page <= Doc.PageCount() - 1; ++Page) {
        const QImage Image = Doc.PaintPage(Page, 1);
        EXPECT_EQ(Image.copy(Strip), First.copy(Strip)) << "page " << Page << " begins with the header row";
    }
    QString Text;
    for (int Page = 1; Page <= Doc.PageCount(); ++Page) {
        QTextDocument Part;
        rtl::RtfToDocument(Doc.SavePageToRtf(Page), Part);
        Text += Part.toPlainText();
    }
    EXPECT_EQ(Text.count(QStringLiteral("Conta")), 1);
    EXPECT_EQ(WordList(Text), WordList(Doc.Document().toPlainText()));
    EXPECT_TRUE(Doc.SaveToRtf().contains("\\trhdr"));
}

// A letter with a metafile logo (filled rectangle, text, a bitmap, a line), a DIB and an EMF Qt
// cannot read, painted at 96 pixels per inch: as the golden picture; the metafile's parts where
// its window puts them, the unreadable picture an empty frame of its size.
TEST(RichTextDocumentPaint, MetafileAndBitmapPictures) {
    TRichTextDocument Doc(400, 160);
    Doc.LoadFromRtf(testutil::ReadAll(QStringLiteral(TARNEX_TEST_FIXTURES_DIR "/rtf/letter-wmf.rtf")));
    EXPECT_EQ(Doc.Document().toPlainText(),
              QChar(0xFFFC) + QStringLiteral("\nSão Paulo, 27 de dezembro.\nMarca: ") + QChar(0xFFFC) +
                  QStringLiteral(" e ") + QChar(0xFFFC) + QStringLiteral("."));
    const QImage Image = Doc.PaintPage(1, 1);
    ExpectGolden(QStringLiteral("letter-wmf.png"), Image);

    // The logo: 200 x 100 pixels (\picwgoal3000), centred; its window is 200 x 100 units.
    const QTextBlock First = Doc.Document().firstBlock();
    const QTextLine Line = First.layout()->lineAt(0);
    const QPointF Logo(Line.cursorToX(0),
                       Doc.Document().documentLayout()->blockBoundingRect(First).top() + Line.ascent() - 100);
    const auto At = [&](double X, double Y) {
        return QColor(Image.pixel(qRound(Logo.x() + X), qRound(Logo.y() + Y)));
    };
    EXPECT_EQ(At(50, 80), QColor(0, 128, 255)) << "the rectangle's brush";
    EXPECT_EQ(At(5, 50), QColor(Qt::white)) << "outside the rectangle";
    // The 2 x 2 bitmap stretched over (140, 30) to (180, 70): red, blue over green, yellow.
    EXPECT_EQ(At(145, 35), QColor(255, 0, 0));
    EXPECT_EQ(At(175, 35), QColor(0, 0, 255));
    EXPECT_EQ(At(145, 65), QColor(0, 255, 0));
    EXPECT_EQ(At(175, 65), QColor(255, 255, 0));
    EXPECT_GT(CountPixels(Image, QRectF(Logo.x() + 20, Logo.y() + 40, 70, 30).toAlignedRect(), IsRed), 40)
        << "the red text";
    EXPECT_TRUE(IsDark(Image.pixel(qRound(Logo.x() + 100), qRound(Logo.y() + 95)))) << "the line";
}

// A table nested two deep in a bordered table, painted at 96 pixels per inch: as the golden
// picture, the inner table inside the outer cell that holds it.
TEST(RichTextDocumentPaint, NestedTables) {
    TRichTextDocument Doc(420, 160);
    Doc.LoadFromRtf(testutil::ReadAll(QStringLiteral(TARNEX_TEST_FIXTURES_DIR "/rtf/nested.rtf")));
    const QImage Image = Doc.PaintPage(1, 1);
    ExpectGolden(QStringLiteral("nested.png"), Image);
    const QAbstractTextDocumentLayout& Layout = *Doc.Document().documentLayout();
    const auto Whole = QTextDocument::FindCaseSensitively | QTextDocument::FindWholeWords;
    const QTextCursor A = Doc.Document().find(QStringLiteral("a"), 0, Whole);
    const QTextCursor X = Doc.Document().find(QStringLiteral("x"), 0, Whole);
    ASSERT_FALSE(A.isNull() || X.isNull());
    // The outer table's second column starts at 160 pixels (\cellx2400): nested cells lie right of it.
    EXPECT_GT(Layout.blockBoundingRect(A.block()).left(), 160);
    // "x" is in a third table, in the inner table's second column (1500 twips on).
    EXPECT_NEAR(Layout.blockBoundingRect(X.block()).left() - Layout.blockBoundingRect(A.block()).left(), 100,
                1);
    EXPECT_LT(Layout.blockBoundingRect(X.block()).bottom(), Doc.ContentHeight());
}

// Texts in Windows-1250 (Polish) and Windows-1251 (Russian) painted at 96 pixels per inch: as
// the golden pictures, which show their letters, not the Windows-1252 characters of the bytes.
TEST(RichTextDocumentPaint, TextsInOtherCodePages) {
    for (const char* Name : {"cp1250", "cp1251"}) {
        TRichTextDocument Doc(400, 60);
        Doc.LoadFromRtf(testutil::ReadAll(QStringLiteral(TARNEX_TEST_FIXTURES_DIR "/rtf/") +
                                          QLatin1String(Name) + QStringLiteral(".rtf")));
        const QImage Image = Doc.PaintPage(1, 1);
        ExpectGolden(QLatin1String(Name) + QStringLiteral(".png"), Image);
    }
}

namespace {
// Texts for measuring at many page sizes: the fixtures, and variations of fonts, sizes, spacing,
// tables, long words, other scripts, tabs, empty paragraphs and page breaks.
QByteArray Variation(const QByteArray& Body) {
    return "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Times New Roman;}{\\f1 Arial;}{\\f2 Courier New;}}"
           "{\\colortbl;\\red0\\green0\\blue0;\\red230\\green230\\blue230;}\r\n" +
           Body + "}";
}

QByteArray Clauses(int Count, const QByteArray& Format) {
    QByteArray Rtf;
    for (int P = 0; P < Count; ++P) {
        Rtf += "\\pard" + Format + " Cl\\'e1usula " + QByteArray::number(P + 1) +
               ". As partes acordam que o pagamento das parcelas se far\\'e1 no vencimento, com a "
               "corre\\'e7\\'e3o prevista e as multas desta cl\\'e1usula.\\par\r\n";
    }
    return Rtf;
}

QByteArray Rows(int Count, const QByteArray& RowFormat, const QByteArray& CellFormat) {
    QByteArray Rtf;
    for (int R = 0; R < Count; ++R) {
        Rtf += "\\trowd" + RowFormat + CellFormat + "\\cellx3000" + CellFormat + "\\cellx6500\\pard\\intbl Conta " +
               QByteArray::number(R) + " com hist\\'f3rico\\cell\\pard\\intbl\\qr 1.234,56\\cell\\row\r\n";
    }
    return Rtf;
}

std::vector<std::pair<QString, QByteArray>> MeasureCorpus() {
    std::vector<std::pair<QString, QByteArray>> Corpus;
    for (const char* Name : {"rtf/table-borders.rtf", "rtf/borders-leaders.rtf", "rtf/nested.rtf", "rtf/cp1250.rtf",
                             "rtf/cp1251.rtf", "rtf/letter-wmf.rtf", "rtf/paragraphs.rtf", "rtf/formats.rtf",
                             "rtf/table.rtf", "rtf-pages/fechamento.rtf", "export/rtf_golden.rtf"}) {
        Corpus.emplace_back(QString::fromLatin1(Name),
                            testutil::ReadAll(QStringLiteral(TARNEX_TEST_FIXTURES_DIR "/") + QLatin1String(Name)));
    }
    const QByteArray Borders =
        "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrdb\\brdrw30\\clbrdrr\\brdrs\\brdrw10";
    QByteArray Contract;
    for (int P = 0; P < 26; ++P) {
        Contract += Clauses(1, "\\qj\\sa120");
        if (P % 6 == 5) {
            Contract += "\\trowd\\trgaph70\\trrh400\\clmgf" + Borders + "\\clcbpat2\\cellx4500\\clmrg" + Borders +
                        "\\clcbpat2\\cellx9000\\pard\\intbl\\qc\\b Parcelas\\b0\\cell\\cell\\row\r\n";
            for (int Row = 0; Row < 6; ++Row) {
                Contract += "\\trowd\\trgaph70\\trrh300" + QByteArray(Row % 3 == 0 ? "\\clvmgf" : "\\clvmrg") +
                            Borders + "\\clvertalc\\cellx4500" + Borders + "\\cellx9000\\pard\\intbl Grupo\\cell"
                            "\\pard\\intbl\\qr " + QByteArray::number(1000 + Row) + ",00\\cell\\row\r\n";
            }
        }
    }
    const QByteArray Generated[][2] = {
        {"contract", Contract},
        {"fonts and sizes",
         Clauses(4, "\\f1\\fs16") + Clauses(3, "\\f2\\fs28") +
             "\\pard\\f0\\fs20 Texto {\\fs48 grande} e {\\b\\i negrito} {\\f1\\fs14 pequeno} no meio da "
             "linha, de novo {\\fs56 maior} ainda e o fim do par\\'e1grafo.\\par\r\n" + Clauses(3, "\\fs36")},
        {"spacing and indents",
         Clauses(3, "\\sb240\\sa120") + Clauses(3, "\\sl360") + Clauses(3, "\\sl-300") +
             Clauses(3, "\\sl480\\slmult1") + Clauses(3, "\\fi-360\\li720") + Clauses(3, "\\fi720\\ri1440\\qr") +
             Clauses(2, "\\qc\\sa600")},
        {"tables without borders", Clauses(2, "") + Rows(14, "\\trgaph108", "") + Clauses(2, "") +
                                       Rows(5, "\\trgaph0\\trqc", "") + Clauses(1, "")},
        {"tables with borders and heights", Clauses(2, "\\sa120") + Rows(6, "\\trgaph70\\trrh500", Borders) +
                                                Rows(4, "\\trgaph70\\trrh-400\\trleft360", Borders) +
                                                Clauses(3, "\\sa120")},
        {"header rows", Clauses(1, "") + Rows(2, "\\trhdr\\trgaph70", Borders) + Rows(40, "\\trgaph70", Borders) +
                            Clauses(2, "")},
        {"long words", "\\pard " + QByteArray(300, 'x') + " e " + QByteArray(120, 'y') + "\\par\r\n\\pard\\fi720 " +
                           QByteArray(90, 'z') + " " + QByteArray(200, 'w') + "\\par\r\n" + Clauses(2, "")},
        {"other scripts",
         "\\pard " + QByteArray("\\u20013?\\u25991?\\u25991?\\u23383?\\u12354?\\u12356?").repeated(40) +
             "\\par\r\n\\pard A\\'e7\\'e3o \\'e9 \\'fa\\'ed\\'f5\\'c7 " +
             QByteArray("\\u1040?\\u1041?\\u1042? \\u945?\\u946? ").repeated(20) + "\\par\r\n" + Clauses(2, "")},
        {"tabs", QByteArray("\\pard\\tx1440\\tqr\\tx4320\\tqc\\tx2880\\tldot\\tx6000 Conta\\tab 12\\tab centro\\tab "
                            "fim do texto com mais palavras\\par\r\n")
                     .repeated(12)},
        {"empty paragraphs", "\\pard\\par\\par\\pard\\sa200\\par " + Clauses(2, "") + "\\pard\\par\\par" +
                                 Rows(3, "\\trgaph70", Borders) + "\\pard\\par" + Rows(3, "\\trgaph70", "") +
                                 "\\pard\\par\\par\\par"},
        {"page breaks and borders", Clauses(3, "") + "\\pard\\page " + Clauses(2, "\\pagebb") +
                                        Clauses(3, "\\brdrb\\brdrs\\brdrw20") + Clauses(2, "\\box\\brdrs") +
                                        Clauses(2, "")},
        {"line break after a table", Clauses(1, "") + Rows(2, "", "") + "\\pard\\line depois\\par"},
    };
    for (const auto& [Name, Body] : Generated) {
        Corpus.emplace_back(QString::fromLatin1(Name), Variation(Body));
    }
    return Corpus;
}
}  // namespace

// A text measured at one page size after another, each new: the pages and content height are
// what the layout at that size gives, to the last fraction of a pixel.
TEST(RichTextDocumentMeasure, NewSizesMeasureAsTheLayoutLaysOut) {
    int Quick = 0;
    int Count = 0;
    for (const auto& [Name, Rtf] : MeasureCorpus()) {
        TRichTextDocument Doc;
        Doc.LoadFromRtf(Rtf);
        // The text itself, read without applying the page size: a measurement that lays the
        // text out leaves it at the size measured, one that breaks lines again does not.
        const QTextDocument* Text = &Doc.Document();
        for (const int PageHeight : {1123, 300}) {
            for (int W = 200; W <= 1000; W += 7) {
                Doc.SetPageWHPix(W, PageHeight);
                const TMeasured M = Measured(Doc);
                Quick += Text->pageSize() != QSizeF(W, PageHeight);
                ++Count;
                ASSERT_EQ(M, LaidOut(Doc)) << Name.toStdString() << " at " << W << " x " << PageHeight;
            }
        }
    }
    // Most were measured without a layout (texts with pictures, or tables at page ends, are
    // laid out).
    EXPECT_GT(Quick, Count * 2 / 3);
}

// Edits, another text, an emptied text and a new default font after measurements at several
// sizes: the next sizes measure the text as it is now.
TEST(RichTextDocumentMeasure, NewSizesFollowEditsAndTheDefaultFont) {
    TRichTextDocument Doc(Width, Height);
    LoadFixture(Doc);
    for (const int W : {Width, 500, 450}) {
        Doc.SetPageWHPix(W, Height);
        ASSERT_EQ(Measured(Doc), LaidOut(Doc)) << W;
    }
    int Next = 0;
    QTextCursor Cursor(&Doc.Document());
    Cursor.movePosition(QTextCursor::End);
    Cursor.insertText(Words(Next, 200));
    for (const int W : {420, 390}) {
        Doc.SetPageWHPix(W, Height);
        ASSERT_EQ(Measured(Doc), LaidOut(Doc)) << "after the edit, " << W;
    }
    // Another text read in, and the text emptied.
    Doc.LoadFromRtf(Variation(Clauses(3, "\\sa120")));
    for (const int W : {410, 380}) {
        Doc.SetPageWHPix(W, Height);
        ASSERT_EQ(Measured(Doc), LaidOut(Doc)) << "another text, " << W;
    }
    Doc.Clear();
    Doc.SetPageWHPix(370, Height);
    ASSERT_EQ(Measured(Doc), LaidOut(Doc)) << "empty";

    TRichTextDocument Plain(Width, Height);
    BuildParagraphs(Plain);
    for (const int W : {Width, 500}) {
        Plain.SetPageWHPix(W, Height);
        ASSERT_EQ(Measured(Plain), LaidOut(Plain)) << W;
    }
    QFont Larger = Plain.DefaultFont();
    Larger.setPointSize(15);
    Plain.SetDefaultFont(Larger);
    for (const int W : {480, 470, 460}) {
        Plain.SetPageWHPix(W, Height);
        ASSERT_EQ(Measured(Plain), LaidOut(Plain)) << "larger font, " << W;
    }
}

TEST(RichTextDocument, MarginsOfEveryPageTakeRoomFromTheText) {
    QByteArray Rtf("{\\rtf1 ");
    for (int I = 0; I < 120; ++I) {
        Rtf += "Linha " + QByteArray::number(I) + "\\par ";
    }
    Rtf += "}";
    TRichTextDocument Doc(600, 400);
    Doc.LoadFromRtf(Rtf);
    const int Sem = Doc.PageCount();
    Doc.SetMargins(QMargins(50, 100, 50, 100));
    const int Com = Doc.PageCount();
    EXPECT_GE(Com, 2 * Sem - 1) << "half the height left for text";
    // The pages still cover the text once, and a page's text lies inside its margins.
    int Fim = 0;
    for (int N = 1; N <= Com; ++N) {
        const auto [De, Ate] = Doc.PageRange(N);
        EXPECT_EQ(De, Fim) << N;
        Fim = Ate;
    }
    EXPECT_EQ(Fim + 1, Doc.Document().characterCount());
    const QTextBlock Primeiro = Doc.Document().begin();
    EXPECT_GE(Doc.Document().documentLayout()->blockBoundingRect(Primeiro).top(), 100);
    EXPECT_GE(Doc.Document().documentLayout()->blockBoundingRect(Primeiro).left(), 50);
    Doc.SetMargins(QMargins());
    EXPECT_EQ(Doc.PageCount(), Sem);
}
