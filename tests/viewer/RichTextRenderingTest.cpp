// Rich-text items of reports: the first page trimmed and rendered into an image
// (TnRichEditPrinter), and a long text cut into pages with tables kept whole (TnUtilRichText).
#include <gtest/gtest.h>

#include <QColor>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <functional>

#include "TarnexPaths.h"
#include "platform/classes/Component.h"
#include "platform/classes/Stream.h"
#include "platform/richtext/RichTextDocument.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/StdCtrls.h"
#include "tests/support/RichTextSamples.h"
#include "tests/support/TestUtil.h"
#include "viewer/nRichEditPrinter_U.h"
#include "viewer/nUtilRichText_U.h"

namespace {

// The page size in pixels shared by the tests. At 23 pixels a row a page holds at most 13 table
// rows, which take 299 of the 300 pixels.
constexpr int Width = 600;
constexpr int Height = 300;

using testutil::AddParagraphs;
using testutil::Words;

// Rows x 2 cells "t<row>.<column>" (23 pixels a row), then a fresh paragraph.
void AddTable(QTextCursor& Cursor, int Rows) {
    // After existing text the table needs a block of its own. At the start of the document the
    // extra block would only add an empty paragraph above the table.
    if (!Cursor.atStart()) {
        Cursor.insertBlock();
    }
    QTextTable* Table = Cursor.insertTable(Rows, 2);
    for (int Row = 0; Row < Rows; ++Row) {
        for (int Column = 0; Column < 2; ++Column) {
            Table->cellAt(Row, Column)
                .firstCursorPosition()
                .insertText(QStringLiteral("t%1.%2").arg(Row).arg(Column));
        }
    }
    // insertTable leaves the cursor in the first cell. Without this move the paragraphs a test
    // adds next would land inside the table.
    Cursor.movePosition(QTextCursor::End);
}

using TBuild = std::function<void(QTextCursor&, int&)>;

// Next numbers the words and is passed by reference through the steps, so numbering runs on across
// calls: two paragraphs of 80 words end with "w160". Since no number repeats within a document,
// comparing word lists shows lost, doubled or swapped words.
void Build(TRichTextDocument& Doc, const TBuild& Steps) {
    QTextCursor Cursor(&Doc.Document());
    int Next = 0;
    Steps(Cursor, Next);
}

// Splits at paragraph and line separators and at the two marks Qt puts around table cells, as well
// as at blanks. Texts can then be compared word by word, however their lines and cells are laid
// out.
QStringList WordList(const QString& Text) {
    static const QRegularExpression Blanks(QStringLiteral("[\\s\\x{2029}\\x{fdd0}\\x{fdd1}\\x{2028}]+"));
    return Text.split(Blanks, Qt::SkipEmptyParts);
}

// Reads a part back through the RTF loader into a new document, so the part has to be a complete
// RTF text in its own right.
QStringList WordsOfRtf(const QByteArray& Rtf) {
    TRichTextDocument Part(Width, Height);
    Part.LoadFromRtf(Rtf);
    return WordList(Part.Document().toPlainText());
}

// Lays the part out alone at the same page size, which shows whether it still fits on one page
// once it is cut from its document.
int PagesOfRtf(const QByteArray& Rtf) {
    TRichTextDocument Part(Width, Height);
    Part.LoadFromRtf(Rtf);
    return Part.PageCount();
}

// Pages at the height, as a walk down in steps of 2 pixels would see them.
int PagesAt(TRichTextDocument& Doc, int PageHeight) {
    // Changes the document's page height and does not restore it. Callers that need the earlier
    // height must read it first.
    Doc.SetPageWHPix(Width, PageHeight);
    return Doc.PageCount();
}

int CountPixels(const QImage& Image, const QRect& Box, bool (*Test)(QRgb)) {
    int Count = 0;
    // Clipping keeps pixel() within the image. A box wholly outside counts 0, so an expectation of
    // 0 pixels would pass there unnoticed. QRect's bottom and right are inclusive, hence the <= in
    // the loops.
    const QRect Inside = Box.intersected(Image.rect());
    for (int Y = Inside.top(); Y <= Inside.bottom(); ++Y) {
        for (int X = Inside.left(); X <= Inside.right(); ++X) {
            Count += Test(Image.pixel(X, Y)) ? 1 : 0;
        }
    }
    return Count;
}

// Pure red counts as dark too, because qGray gives it 87. A box meant to find black text must
// therefore leave the red run out.
bool IsDark(QRgb Pixel) {
    return qGray(Pixel) < 128;
}

// The limits let through the lighter edge pixels of smoothed red letters: (255, 100, 100) still
// counts, (255, 128, 128) does not. Black fails on its red part.
bool IsRed(QRgb Pixel) {
    return qRed(Pixel) > 160 && qGreen(Pixel) < 110 && qBlue(Pixel) < 110;
}

bool IsNotWhite(QRgb Pixel) {
    // The alpha value is compared too, and qRgb sets it to 255, so a transparent white pixel
    // counts as not white.
    return Pixel != qRgb(255, 255, 255);
}

}  // namespace

TEST(RemoverEspacoEmBrancoPagina, TrimsToTheLastHeightThatKeepsOnePage) {
    struct Case {
        const char* Name;
        TnModoRich Modo;
        TBuild Steps;
        bool Trimmed;  // false: the height stays the header height
    };
    // The search starts at one page height for mrDefault and at two for mrNovo. Paragraphs of 80
    // words take five lines and a page holds 15. Five paragraphs make 25 lines, too many for one
    // page but within two, so only mrNovo trims them. Nine make 45 and fit neither start height.
    const Case Cases[] = {
        {"three lines", mrDefault, [](QTextCursor& C, int& N) { AddParagraphs(C, N, 1, 60); }, true},
        {"text and a table", mrDefault,
         [](QTextCursor& C, int& N) {
             AddParagraphs(C, N, 1, 30);
             AddTable(C, 4);
         },
         true},
        {"two pages, mrDefault", mrDefault, [](QTextCursor& C, int& N) { AddParagraphs(C, N, 5, 80); },
         false},
        {"two pages, mrNovo", mrNovo, [](QTextCursor& C, int& N) { AddParagraphs(C, N, 5, 80); }, true},
        {"three pages, mrNovo", mrNovo, [](QTextCursor& C, int& N) { AddParagraphs(C, N, 9, 80); }, false},
    };
    for (const Case& C : Cases) {
        TRichTextDocument Doc(Width, Height);
        Build(Doc, C.Steps);
        TnRichEditPrinter Printer(Width, Height);
        Printer.SetModoRich(C.Modo);
        Printer.RemoverEspacoEmBrancoPagina(Doc);
        // Read before the walk below, because PagesAt overwrites the page height.
        const int H = Doc.PageHeight();
        EXPECT_EQ(Doc.PageWidth(), Width) << C.Name;
        EXPECT_EQ(Doc.DefaultPageHeight(), H) << C.Name;
        EXPECT_EQ(H % 2, 0) << C.Name << ": steps of 2 from " << Height;
        if (!C.Trimmed) {
            // For mrNovo this also shows that the doubled start height of 600 is not left behind
            // when the text does not fit it.
            EXPECT_EQ(H, Height) << C.Name;
            EXPECT_GT(Doc.PageCount(), 1) << C.Name;
            continue;
        }
        EXPECT_EQ(Doc.PageCount(), 1) << C.Name << " at " << H;
        // The walk down from the start height, step by step, stops at the same height.
        const int Start = C.Modo == mrNovo ? 2 * Height : Height;
        EXPECT_LT(H, Start) << C.Name;
        int Walk = Start;
        // A plain search that checks the result by other means: it lowers the height while the
        // text still fits on one page. If 60 fits and 58 does not, it stops at 60. It ends because
        // these texts are not empty and must break at some height.
        while (PagesAt(Doc, Walk - 2) == 1) {
            Walk -= 2;
        }
        EXPECT_EQ(H, Walk) << C.Name;
        EXPECT_EQ(PagesAt(Doc, H - 2), 2) << C.Name;
    }
}

TEST(RemoverEspacoEmBrancoPagina, AnEmptyTextStopsAtOneLine) {
    TRichTextDocument Doc(Width, Height);
    TnRichEditPrinter Printer(Width, Height);
    Printer.RemoverEspacoEmBrancoPagina(Doc);
    // An empty text never breaks onto a second page, so the page count cannot stop the trimming
    // and this minimum has to. The two checks on the height pin it to the last step not below the
    // minimum: for a minimum of 19 that is 20, since 18 would be too low.
    const int Minimum = TnRichEditPrinter::AlturaMinima(Doc);
    EXPECT_GE(Minimum, 15) << "one line of Liberation Serif 12 pt";
    EXPECT_GE(Doc.PageHeight(), Minimum);
    EXPECT_LT(Doc.PageHeight() - 2, Minimum);
    EXPECT_EQ(Doc.PageCount(), 1);
}

TEST(PrintImageToCanvas, RendersTheTrimmedFirstPageAtTheResolution) {
    TComponent Owner;
    auto* Target = new TImage(&Owner);
    // Counted after Target has joined its owner, so the comparison at the end sees only components
    // that PrintImageToCanvas adds and leaves behind.
    const int Components = Owner.ComponentCount();
    TRichTextDocument Doc(Width, Height);
    QTextCursor Cursor(&Doc.Document());
    Cursor.insertText(QStringLiteral("Total "));
    QTextCharFormat Red;
    Red.setForeground(QColor(255, 0, 0));
    Red.setFontWeight(QFont::Bold);
    Cursor.insertText(QStringLiteral("VERMELHO"), Red);
    Cursor.insertBlock();
    // The explicit empty format stops the second line from taking over the red bold of the run
    // before it. The check that no red appears below the first line depends on it.
    Cursor.insertText(QStringLiteral("segunda linha"), QTextCharFormat());

    // A small white surface for the canvas argument. The result is expected in Target, so this one
    // must stay untouched, both in its log of calls and in its pixels.
    QImage CanvasTarget(50, 50, QImage::Format_RGB32);
    CanvasTarget.fill(Qt::white);
    TRecordingCanvas Canvas(&CanvasTarget);
    TnRichEditPrinter Printer(Width, Height);
    // With these arguments the image has twice the size of the painted page: 600 pixels of width
    // become 1200. The boxes checked below are in image pixels, so 38 is a line of 19 document
    // pixels.
    Printer.PrintImageToCanvas(Doc, Target, &Canvas, 96, 2);

    const QSize Paint = Doc.PaintSize();
    EXPECT_EQ(Paint.width(), Width);
    EXPECT_LT(Paint.height(), Height) << "trimmed first";
    EXPECT_GE(Paint.height(), 38) << "two lines";
    EXPECT_EQ(Target->Width(), 2 * Paint.width());
    EXPECT_EQ(Target->Height(), 2 * Paint.height());
    const QImage Image = Target->Picture()->Bitmap()->ToImage();
    ASSERT_EQ(Image.size(), Paint * 2);
    EXPECT_GT(CountPixels(Image, QRect(0, 0, 80, 38), IsDark), 30) << "\"Total\" in the first line";
    // Starts at x = 80 to skip "Total", which the box before it covers.
    EXPECT_GT(CountPixels(Image, QRect(80, 0, 240, 38), IsRed), 30) << "the red run";
    EXPECT_EQ(CountPixels(Image, QRect(0, 38, 400, Image.height() - 38), IsRed), 0)
        << "the second line is black";
    // The right half of the image, from document pixel 300 on, which neither of the two short
    // lines reaches.
    EXPECT_EQ(CountPixels(Image, QRect(600, 0, 600, Image.height()), IsNotWhite), 0)
        << "blank right of the text";

    EXPECT_TRUE(Canvas.Log().isEmpty()) << Canvas.Log().join(u'\n').toStdString();
    EXPECT_EQ(CountPixels(CanvasTarget, CanvasTarget.rect(), IsNotWhite), 0);
    EXPECT_EQ(Owner.ComponentCount(), Components) << "the temporary image is freed";
}

TEST(ExtractFirstPageToStream, CutsByPagesUntilTheLastOne) {
    struct Case {
        const char* Name;
        TBuild Steps;
        QList<bool> Answers;  // one a page
    };
    // Answers holds the expected return value of successive calls: false while text remains, true
    // for the part that empties the document. Seven paragraphs of five lines make 35 lines, which
    // at 15 a page gives three parts.
    const Case Cases[] = {
        {"one page", [](QTextCursor& C, int& N) { AddParagraphs(C, N, 2, 40); }, {true}},
        {"three pages", [](QTextCursor& C, int& N) { AddParagraphs(C, N, 7, 80); }, {false, false, true}},
        {"a table that fits on its page",
         [](QTextCursor& C, int& N) {
             AddParagraphs(C, N, 1, 40);
             AddTable(C, 3);
             AddParagraphs(C, N, 6, 80);
         },
         {false, false, true}},
    };
    for (const Case& C : Cases) {
        TRichTextDocument Doc(Width, Height);
        Build(Doc, C.Steps);
        // Checks the sample itself first: if the text did not break into as many pages as planned,
        // the answers below would mean nothing.
        ASSERT_EQ(Doc.PageCount(), C.Answers.size()) << C.Name;
        const QStringList Whole = WordList(Doc.Document().toPlainText());
        QStringList Joined;
        QList<bool> Answers;
        // Starts with old content so that the checks on position and on the opening of the RTF
        // show the stream being replaced, not appended to.
        TStringStream Stream(QStringLiteral("left over"));
        // The limit ends the loop with a failed comparison if the function never reports the last
        // part, instead of letting the test hang.
        while (Answers.size() < 10) {
            const bool Last = TnUtilRichText::ExtractFirstPageToStream(Doc, Stream);
            Answers << Last;
            EXPECT_EQ(Stream.Position(), 0) << C.Name;
            EXPECT_TRUE(Stream.Bytes().startsWith("{\\rtf")) << C.Name;
            EXPECT_EQ(PagesOfRtf(Stream.Bytes()), 1) << C.Name << ", part " << Answers.size();
            Joined << WordsOfRtf(Stream.Bytes());
            if (Last) {
                break;
            }
        }
        EXPECT_EQ(Answers, C.Answers) << C.Name;
        // Holds only if the cuts lose no word, repeat none and keep the order.
        EXPECT_EQ(Joined, Whole) << C.Name;
        EXPECT_TRUE(Doc.Document().toPlainText().trimmed().isEmpty())
            << C.Name << ": the control is left empty";
    }
}

// The ten rows need 230 pixels. That is more than the five lines left below the paragraphs but
// less than the 300 of a full page, so the table can be kept whole by moving it to the next part.
TEST(ExtractFirstPageToStream, ATableTooTallForTheRestOfThePageStartsTheRemainder) {
    TRichTextDocument Doc(Width, Height);
    // Two paragraphs fill 10 of the page's 15 lines; 10 rows of 23 pixels do not fit below them.
    Build(Doc, [](QTextCursor& C, int& N) {
        AddParagraphs(C, N, 2, 80);
        AddTable(C, 10);
        AddParagraphs(C, N, 1, 20);
    });
    const QStringList Whole = WordList(Doc.Document().toPlainText());
    TStringStream Stream;
    EXPECT_FALSE(TnUtilRichText::ExtractFirstPageToStream(Doc, Stream));
    const QStringList First = WordsOfRtf(Stream.Bytes());
    ASSERT_FALSE(First.isEmpty());
    EXPECT_EQ(First.constLast(), QStringLiteral("w160")) << "the first part ends before the table";
    // The first part is cut off ahead of the table, so its open RTF groups have to be closed at
    // the end for it to load as a document.
    EXPECT_TRUE(Stream.Bytes().endsWith("\r\n}}"));
    const QStringList Rest = WordList(Doc.Document().toPlainText());
    ASSERT_FALSE(Rest.isEmpty());
    EXPECT_EQ(Rest.constFirst(), QStringLiteral("t0.0")) << "the table starts the remainder";
    EXPECT_EQ(First + Rest, Whole);
    QTextCursor At(&Doc.Document());
    // Qt keeps a block in front of a table even at the start of a document. The first step forward
    // therefore leads into the first cell, where currentTable is not null.
    At.movePosition(QTextCursor::NextBlock);
    ASSERT_NE(At.currentTable(), nullptr);
    EXPECT_EQ(At.currentTable()->rows(), 10) << "the table moved whole";
}

// Forty rows of 23 pixels make 920, so no page can hold the table and it has to be cut. Moving it
// whole to the remainder, as with a shorter table, would yield an empty part and the same
// remainder again. The checks for a part with words and for a shrinking remainder guard against
// that.
TEST(ExtractFirstPageToStream, ATableTallerThanAPageIsCutBetweenRows) {
    struct Case {
        const char* Name;
        TBuild Steps;
    };
    const Case Cases[] = {
        {"at the start", [](QTextCursor& C, int&) { AddTable(C, 40); }},
        {"after a paragraph",
         [](QTextCursor& C, int& N) {
             AddParagraphs(C, N, 1, 80);
             AddTable(C, 40);
             AddParagraphs(C, N, 1, 10);
         }},
    };
    for (const Case& C : Cases) {
        TRichTextDocument Doc(Width, Height);
        Build(Doc, C.Steps);
        const QStringList Whole = WordList(Doc.Document().toPlainText());
        QStringList Joined;
        // The number of words still in the document, compared from call to call to show progress.
        int Remaining = Whole.size();
        TStringStream Stream;
        bool Last = false;
        // Twenty calls are ample for a text of little more than three pages, and the limit keeps a
        // cut that makes no progress from looping without end.
        for (int Call = 1; Call <= 20 && !Last; ++Call) {
            Last = TnUtilRichText::ExtractFirstPageToStream(Doc, Stream);
            const QStringList Part = WordsOfRtf(Stream.Bytes());
            EXPECT_FALSE(Part.isEmpty()) << C.Name << ", call " << Call << ": no empty page";
            EXPECT_EQ(PagesOfRtf(Stream.Bytes()), 1) << C.Name << ", call " << Call;
            Joined << Part;
            const int Now = WordList(Doc.Document().toPlainText()).size();
            if (!Last) {
                EXPECT_LT(Now, Remaining) << C.Name << ", call " << Call << ": the remainder shrinks";
            }
            Remaining = Now;
        }
        EXPECT_TRUE(Last) << C.Name << ": the loop ends";
        EXPECT_EQ(Joined, Whole) << C.Name;
    }
}

TEST(ExtractFirstPageToStream, AReportTextComesOutWholeInOnePageParts) {
    // Title, paragraphs and a table of 12 rows that runs over a page end.
    TRichTextDocument Doc(Width, Height);
    Doc.LoadFromRtf(testutil::ReadAll(QStringLiteral(TARNEX_TEST_FIXTURES_DIR "/rtf-pages/fechamento.rtf")));
    const QStringList Whole = WordList(Doc.Document().toPlainText());
    // Makes sure the report was really loaded. With an empty document the comparison of joined and
    // whole text would pass without testing anything.
    ASSERT_GT(Whole.size(), 300);
    QStringList Joined;
    TStringStream Stream;
    bool Last = false;
    int Calls = 0;
    while (!Last && Calls < 20) {
        Last = TnUtilRichText::ExtractFirstPageToStream(Doc, Stream);
        ++Calls;
        EXPECT_EQ(PagesOfRtf(Stream.Bytes()), 1) << "part " << Calls;
        Joined << WordsOfRtf(Stream.Bytes());
    }
    EXPECT_TRUE(Last);
    EXPECT_EQ(Joined, Whole);
    // Takes five words from the first "Conta" on: the three cells of one row, the first holding
    // two words, and the start of the next row. Text read down the columns would give "Conta"
    // again as the third word.
    const qsizetype Row = Joined.indexOf(QStringLiteral("Conta"));
    EXPECT_EQ(Joined.mid(Row, 5), QStringList({"Conta", "1", "1.000,00", "C", "Conta"}))
        << "cells in row order";
}

// Header lines go to both parts whatever Filling says, because both must load as RTF on their own.
// Lines of body text go to First while it is filling and to Rest after the cut.
TEST(ExtractFirstPageToStream, LinesGoToTheirParts) {
    struct Case {
        const char* Name;
        QByteArray Line;
        bool Filling;
        QByteArrayList First, Rest;
    };
    // A line with header and body is split at the first body marker, here {\par although {\plain
    // follows. The header goes to both parts and the body to First, in one case even with Filling
    // false.
    const Case Cases[] = {
        {"header", "{\\rtf1\\ansi\\deff0", true, {"{\\rtf1\\ansi\\deff0"}, {"{\\rtf1\\ansi\\deff0"}},
        {"font table, not filling",
         "{\\fonttbl{\\f0 Arial;}}",
         false,
         {"{\\fonttbl{\\f0 Arial;}}"},
         {"{\\fonttbl{\\f0 Arial;}}"}},
        {"header and body on one line",
         "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\plain texto\\par}",
         false,
         {"{\\rtf1{\\fonttbl{\\f0 Arial;}}", "{\\plain texto\\par}"},
         {"{\\rtf1{\\fonttbl{\\f0 Arial;}}"}},
        {"earliest body marker",
         "{\\rtf1{\\f0 A;}{\\par x}{\\plain y}",
         true,
         {"{\\rtf1{\\f0 A;}", "{\\par x}{\\plain y}"},
         {"{\\rtf1{\\f0 A;}"}},
        {"body while filling", "{\\plain texto\\par}", true, {"{\\plain texto\\par}"}, {}},
        {"body after the cut", "{\\plain texto\\par}", false, {}, {"{\\plain texto\\par}"}},
    };
    for (const Case& C : Cases) {
        // New lists for each case, so that they hold the pieces of this one line only.
        QByteArrayList First;
        QByteArrayList Rest;
        nUtilRichText_U::DistribuirLinha(C.Line, C.Filling, First, Rest);
        EXPECT_EQ(First, C.First) << C.Name;
        EXPECT_EQ(Rest, C.Rest) << C.Name;
    }
}
