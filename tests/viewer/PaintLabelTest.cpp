// Label text of the page painter: the text call's flags and rectangle, plain and word-justified,
// read from a recording canvas that also paints on an image (Arial 10 at 96 ppi).
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Graphics.h"
#include "tests/support/TestUtil.h"
#include "viewer/nrwFonts.h"
#include "viewer/nrwPagePainter.h"
#include "viewer/nrwPageStore.h"
#include "viewer/nrwRecords.h"

namespace {

// Alignment values an item record carries. Centre and Right have the values of DT_CENTER and
// DT_RIGHT; Left is 0 and adds no flag. Justified has no flag of its own: it shows as one call for
// each word with text, or as plain left text together with WordBreak.
constexpr Byte Left = 0, Centre = 1, Right = 2, Justified = 7;
// Line wrap values of an item record, equal to the DT_WORDBREAK and DT_SINGLELINE bits.
constexpr Byte NoWrap = 0, WordBreak = 16, SingleLine = 32;

const QChar Nbsp(0xA0);

// Both sides of a rectangle comparison go through this, so one check covers the four edges and a
// failure prints readable coordinates.
QString Str(const TRect& R) {
    return QStringLiteral("(%1,%2,%3,%4)").arg(R.Left).arg(R.Top).arg(R.Right).arg(R.Bottom);
}

// The bounds of every pixel that is not white.
QRect InkBounds(const QImage& Image) {
    // A default QRect is null, and uniting it with a pixel gives that pixel. An all-white image
    // therefore returns an empty rectangle, which the tests read as "nothing drawn".
    QRect Bounds;
    for (int Y = 0; Y < Image.height(); ++Y) {
        for (int X = 0; X < Image.width(); ++X) {
            // Light antialiased edge pixels count as ink too, so the bounds reach the faintest
            // edge of a glyph.
            if (Image.pixel(X, Y) != qRgb(255, 255, 255)) {
                // QRect edges are inclusive: a pixel in row 29 gives bottom() 29. That is why the
                // tests compare right() and bottom() with "less than" against an exclusive edge.
                Bounds |= QRect(X, Y, 1, 1);
            }
        }
    }
    return Bounds;
}

// Paints one label straight through PaintLabelText, without a stored page. Each call of Paint
// starts from a white image and an empty log, so a test can run many cases on one canvas. Expected
// rectangles are built from widths measured on that same canvas.
class PaintLabelBase : public ::testing::Test {
protected:
    void SetUp() override {
        Image = QImage(400, 200, QImage::Format_RGB32);
        Image.fill(Qt::white);
        Canvas = std::make_unique<TRecordingCanvas>(&Image);
        Canvas->Font()->SetName(QStringLiteral("Arial"));
        Canvas->Font()->SetSize(10);
        Canvas->Font()->SetColor(clBlack);
        Canvas->Brush()->SetStyle(bsClear);
        P.UseCanvas(Canvas.get());
        // Measured after the font is set, since the height depends on it. The tests give box
        // heights in multiples of this value.
        Line = Canvas->TextHeight(QStringLiteral("Wpgt,_jy"));
    }

    // Paints Text in Rect on a white image; the text calls made, as recorded.
    QStringList Paint(const QString& Text, const TRect& Rect, Byte Alignment, Byte LineWrap) {
        // The handle is released before the image is filled directly, and again after painting,
        // before the caller scans the pixels.
        Canvas->ReleaseHandle();
        Image.fill(Qt::white);
        Canvas->ClearLog();
        // The item supplies only the type and the flags. Text and box reach PaintLabelText through
        // fCaption and fRect, which must be set before the call.
        TnrwItemRecord Item;
        Item.SetItemType(nrwItemLabel);
        Item.SetAlignment(Alignment);
        Item.SetLineWrap(LineWrap);
        P.fCaption = Text;
        P.fRect = Rect;
        P.PaintLabelText(Item);
        Canvas->ReleaseHandle();
        QStringList Calls;
        for (const QString& L : Canvas->Log()) {
            // Other recorded operations are skipped, so the tests pin the text calls and their
            // order but not the rest of the log.
            if (L.startsWith(QLatin1String("DrawText("))) {
                Calls << L;
            }
        }
        return Calls;
    }
    // Builds a log line in the recorder's format. Flags must be spelled in the recorded order:
    // alignment, line wrap, then DT_NOPREFIX. The text is filled in first, so it must not hold a
    // marker such as %2, which a later arg would replace.
    static QString Call(const QString& Text, const TRect& R, const char* Flags) {
        return QStringLiteral("DrawText(\"%1\",%2,%3,%4,%5,%6)")
            .arg(Text)
            .arg(R.Left)
            .arg(R.Top)
            .arg(R.Right)
            .arg(R.Bottom)
            .arg(QLatin1String(Flags));
    }
    // Uses the canvas font as it stands, so it matches the painter's measurements as long as the
    // font is left alone between the two.
    Integer W(const QString& Text) const { return Canvas->TextWidth(Text); }

    TnrwPageStore Store;
    TnrwFontsMan Fonts;
    TnrwPagePainter P{Store, Fonts};
    // Declared before Canvas, which is given its address, so the image outlives the canvas when
    // the members are destroyed.
    QImage Image;
    std::unique_ptr<TRecordingCanvas> Canvas;
    Integer Line = 0;
};

// The two empty subclasses add nothing to the fixture; they give plain and word-justified labels
// suite names of their own, which a test filter can select.
class PaintLabelPlain : public PaintLabelBase {};
class PaintLabelJustified : public PaintLabelBase {};

TEST_F(PaintLabelPlain, OneCallWithLineWrapNoPrefixAndTheAlignment) {
    ASSERT_GT(Line, 0);
    // Exactly two lines high, so the cut to whole lines leaves the box as it is and the expected
    // calls can use it unchanged.
    const TRect Box(10, 10, 210, 10 + 2 * Line);
    struct Case {
        const char* Name;
        QString Text;
        Byte Alignment, LineWrap;
        QString Expected;
    };
    // The damaged row sets the top bit: 0x82 must still give DT_RIGHT and 0xA0 DT_SINGLELINE. The
    // justified rows differ in their blanks: with word break the text keeps them, while a lone
    // word loses the blanks and the tab around it and fills the box as left text.
    const Case Cases[] = {
        {"left", "Tarnex", Left, NoWrap, Call("Tarnex", Box, "DT_NOPREFIX")},
        {"centre, single line", "Tarnex", Centre, SingleLine,
         Call("Tarnex", Box, "DT_CENTER|DT_SINGLELINE|DT_NOPREFIX")},
        {"right, word break", "Tarnex", Right, WordBreak,
         Call("Tarnex", Box, "DT_RIGHT|DT_WORDBREAK|DT_NOPREFIX")},
        {"ampersand kept", "A&B &&C", Left, NoWrap, Call("A&B &&C", Box, "DT_NOPREFIX")},
        {"damaged flag bytes keep no-prefix", "A&B", Byte(0x80 | Right), Byte(0x80 | SingleLine),
         Call("A&B", Box, "DT_RIGHT|DT_SINGLELINE|DT_NOPREFIX")},
        {"justified with word break is plain left", "  um  dois tres  ", Justified, WordBreak,
         Call("  um  dois tres  ", Box, "DT_WORDBREAK|DT_NOPREFIX")},
        {"justified one word", "Tarnex", Justified, NoWrap, Call("Tarnex", Box, "DT_NOPREFIX")},
        {"justified one word, blanks cut", "   Tarnex \t ", Justified, SingleLine,
         Call("Tarnex", Box, "DT_SINGLELINE|DT_NOPREFIX")},
    };
    for (const Case& C : Cases) {
        // Comparing whole lists also fails a case that makes a second call or none.
        EXPECT_EQ(Paint(C.Text, Box, C.Alignment, C.LineWrap), QStringList{C.Expected}) << C.Name;
    }
}

TEST_F(PaintLabelPlain, AmpersandIsDrawnAsAGlyph) {
    // With prefix processing "A&B" would show as "AB" (narrower than "A&").
    Paint("A&B", TRect(10, 10, 210, 40), Left, SingleLine);
    const QRect Ink = InkBounds(Image);
    ASSERT_FALSE(Ink.isEmpty());
    // Ink beyond the width of "A&" means the B stands after a drawn ampersand. If the ampersand
    // were taken as a prefix, the text would end before that point.
    EXPECT_GT(Ink.right(), 10 + W("A&"));
    EXPECT_LT(Ink.right(), 10 + W("A&B"));
}

TEST_F(PaintLabelPlain, EmptyTextDrawsNothing) {
    for (const Byte Alignment : {Left, Right, Justified}) {
        // Paint has to run before the pixel check below, because it is what clears the image of
        // the previous alignment.
        EXPECT_TRUE(Paint("", TRect(10, 10, 210, 40), Alignment, NoWrap).isEmpty()) << int(Alignment);
        EXPECT_TRUE(InkBounds(Image).isEmpty()) << int(Alignment);
    }
    // Only blanks: justified trims them all.
    EXPECT_TRUE(Paint("     ", TRect(10, 10, 210, 40), Justified, NoWrap).isEmpty());
}

// A box of at least one line is lowered to the largest whole number of lines; a smaller one keeps
// its height. With a line of 15 pixels, 37 and 44 become 30, 45 stays 45, and 14 and 0 stay as
// they are.
TEST_F(PaintLabelPlain, BoxIsCutToWholeLines) {
    const QString Long = "um dois tres quatro cinco seis sete oito nove dez onze doze treze";
    struct Case {
        const char* Name;
        Integer Height;
        Integer Bottom;  // relative to Top
    };
    const Case Cases[] = {
        {"two and a half lines", 2 * Line + Line / 2, 2 * Line},
        {"just under three", 3 * Line - 1, 2 * Line},
        {"exactly three", 3 * Line, 3 * Line},
        {"less than a line: kept", Line - 1, Line - 1},
        {"no height", 0, 0},
    };
    for (const Case& C : Cases) {
        // The narrow width wraps the text into more lines than any of these boxes holds, so there
        // is always a further line that could show below the cut.
        const TRect Box(20, 30, 20 + W("quatro cinco"), 30 + C.Height);
        const QStringList Calls = Paint(Long, Box, Left, WordBreak);
        // PaintLabelText leaves the cut box in fRect, so the field is read after painting. For
        // "just under three" with 15-pixel lines the bottom goes from 74 to 60.
        EXPECT_EQ(Str(P.fRect), Str(TRect(20, 30, Box.Right, 30 + C.Bottom))) << C.Name;
        EXPECT_EQ(Calls, QStringList{Call(Long, P.fRect, "DT_WORDBREAK|DT_NOPREFIX")}) << C.Name;
        const QRect Ink = InkBounds(Image);
        // A box without height still gets its text call, but no pixel may change.
        if (C.Bottom > 0) {
            ASSERT_FALSE(Ink.isEmpty()) << C.Name;
            // No part of a line that does not fit whole is shown.
            EXPECT_LT(Ink.bottom(), 30 + C.Bottom) << C.Name;
            // For the box one pixel lower than a line this bound lies above the box, so there it
            // asks for nothing beyond the ink check.
            EXPECT_GE(Ink.bottom(), 30 + C.Bottom - Line) << C.Name << ": the last whole line is drawn";
        } else {
            EXPECT_TRUE(Ink.isEmpty()) << C.Name;
        }
    }
    // Justified words take the cut box too.
    const QStringList Calls = Paint("um dois", TRect(0, 0, 100, Line + 3), Justified, NoWrap);
    ASSERT_EQ(Calls.size(), 2);
    // The height of Line + 3 is lowered to Line, and both words get that bottom edge.
    EXPECT_EQ(Calls[0], Call("um", TRect(0, 0, W("um"), Line), "DT_NOPREFIX"));
    // The last word's rectangle ends at the box edge and starts two pixels further left than its
    // width needs: with "dois" 24 wide it runs from 74 to 100.
    EXPECT_EQ(Calls[1], Call("dois", TRect(100 - W("dois") - 2, 0, 100, Line), "DT_RIGHT|DT_NOPREFIX"));
}

TEST_F(PaintLabelPlain, WordBreakAndSingleLineAsTheFlagsSay) {
    struct Case {
        const char* Name;
        QString Text;
        Byte LineWrap;
        int Lines;  // lines with ink
    };
    const Case Cases[] = {
        {"word break wraps", "um dois tres", WordBreak, 3},
        {"single line keeps one line", "um dois tres", SingleLine, 1},
        {"no flag keeps one line", "um dois tres", NoWrap, 1},
        {"line feed breaks without word break", "um\ndois", NoWrap, 2},
        {"single line drops line feeds", "um\ndois", SingleLine, 1},
    };
    for (const Case& C : Cases) {
        // As wide as the widest word, so word break puts one word on each line. Four lines high,
        // so the box cuts none of the expected lines, of which there are three at most.
        const TRect Box(10, 10, 10 + W("dois"), 10 + 4 * Line);
        Paint(C.Text, Box, Left, C.LineWrap);
        const QRect Ink = InkBounds(Image);
        ASSERT_FALSE(Ink.isEmpty()) << C.Name;
        // The lowest ink must fall in the band of the last expected line. With 15-pixel lines and
        // three lines that is rows 40 to 54.
        EXPECT_GE(Ink.bottom(), 10 + (C.Lines - 1) * Line) << C.Name;
        EXPECT_LT(Ink.bottom(), 10 + C.Lines * Line) << C.Name;
    }
}

TEST_F(PaintLabelPlain, TextNeverLeavesItsRectangle) {
    const QString Long = "Relatório de lançamentos contábeis do período com um texto bem comprido";
    struct Case {
        const char* Name;
        QString Text;
        Byte Alignment, LineWrap;
    };
    const Case Cases[] = {
        {"left, too wide", Long, Left, NoWrap},
        {"right, too wide", Long, Right, SingleLine},
        {"centre, too wide", Long, Centre, SingleLine},
        {"word break, too many lines", Long, Left, WordBreak},
        {"a word wider than the box", "Anticonstitucionalissimamente", Left, WordBreak},
        {"line feeds", "um\ndois\ntres\nquatro\ncinco", Left, NoWrap},
        {"justified, too wide", Long, Justified, NoWrap},
        {"justified, indented and too wide", "      " + Long, Justified, SingleLine},
        {"justified, long words", "Anticonstitucionalissimamente e Inconstitucionalissimamente", Justified,
         NoWrap},
    };
    // Set in from every side of the 400 by 200 image, so ink that strayed over any edge of the box
    // would land on the image and be found.
    const TRect Box(50, 40, 150, 40 + 2 * Line);
    for (const Case& C : Cases) {
        Paint(C.Text, Box, C.Alignment, C.LineWrap);
        const QRect Ink = InkBounds(Image);
        ASSERT_FALSE(Ink.isEmpty()) << C.Name;
        // Checks pixels, not calls: a text call may carry text far too long for its rectangle, and
        // what counts is that nothing shows outside.
        EXPECT_TRUE(Box.ToQRect().contains(Ink)) << C.Name << ": ink " << Ink.left() << "," << Ink.top()
                                                 << " " << Ink.width() << "x" << Ink.height();
    }
}

TEST_F(PaintLabelPlain, AtMost255CharactersAreDrawn) {
    QString Text;
    for (int I = 0; I < 60; ++I) {
        Text += QStringLiteral("abcd ");
    }
    Text += QStringLiteral("fim");  // 303 characters
    // Far wider than the image. That does no harm here, because this test looks at the recorded
    // calls and not at the pixels.
    const TRect Box(0, 0, 4000, Line);
    // The first 255 characters are 51 times "abcd " and so end in a blank, which plain left text
    // keeps.
    EXPECT_EQ(Paint(Text, Box, Left, NoWrap), QStringList{Call(Text.left(255), Box, "DT_NOPREFIX")});

    QStringList Words;
    for (const QString& L : Paint(Text, Box, Justified, NoWrap)) {
        // Field 1 between quote marks is the text of the call: DrawText("abcd",0,... gives abcd.
        Words << L.section(QLatin1Char('"'), 1, 1);
    }
    // The cut text ends in a blank here: its last, empty word draws nothing.
    EXPECT_EQ(Words.join(QLatin1Char(' ')), Text.left(254));

    // A surrogate pair is not cut in half.
    const QString Pair = QString(254, QLatin1Char('x')) + QString::fromUcs4(U"\U0001F600") + "y";
    // The limit counts UTF-16 units. The pair takes units 255 and 256, so a cut at 255 would leave
    // half of it; the text stops at 254 instead.
    EXPECT_EQ(Paint(Pair, Box, Left, NoWrap), QStringList{Call(Pair.left(254), Box, "DT_NOPREFIX")});
}

// Expected positions are worked out here from measured widths: the first word at the left edge
// plus indent, middle words one share after the previous word, the last word at the right edge.
TEST_F(PaintLabelJustified, WordsShareTheFreeWidth) {
    const TRect Box(20, 10, 120, 10 + Line);
    const QString Sp2(2, QLatin1Char(' '));
    // Words lists the texts that are drawn. Gaps is the number the free width is divided by, and a
    // no-break space counts in it though it does not split a word: "b", no-break space, "c" stays
    // one word but adds a gap. Rows of two words have no middle word, so their Gaps and Extra do
    // not enter the expected calls.
    struct Case {
        const char* Name;
        QString Text;
        QStringList Words;
        Integer Indent;
        Integer Gaps;
        QList<Integer> Extra;  // extra pixel of each middle word
    };
    // With two gaps an odd free width leaves a half per word. The accumulator then reaches 0.5 +
    // 0.5 = 1 at the middle word, which does not pass 1, so Extra stays 0.
    const Case Cases[] = {
        {"three words", "um dois tres", {"um", "dois", "tres"}, 0, 2, {0}},
        {"three words, odd free width", "uma duas tres", {"uma", "duas", "tres"}, 0, 2, {0}},
        {"one leading blank does not indent", " um dois tres", {"um", "dois", "tres"}, 0, 2, {0}},
        {"two leading blanks indent", "  um dois tres", {"um", "dois", "tres"}, W(Sp2), 2, {0}},
        {"four leading blanks indent", "    um dois tres", {"um", "dois", "tres"}, W("    "), 2, {0}},
        {"no-break space is a gap",
         QString("um dois") + Nbsp + "tres",
         {"um", QString("dois") + Nbsp + "tres"},
         0,
         2,
         {}},
        {"no-break spaces in a word count",
         QString("a b") + Nbsp + "c d",
         {"a", QString("b") + Nbsp + "c", "d"},
         0,
         3,
         {1}},
        {"two words", "um dois", {"um", "dois"}, 0, 1, {}},
    };
    for (const Case& C : Cases) {
        QString Packed = C.Text.trimmed();
        // Only plain blanks are taken out. A no-break space stays in the text and its width counts
        // as used.
        Packed.remove(QLatin1Char(' '));
        // What is left of the 100 pixels after indent and text. "um dois tres" takes 64, so 36 are
        // free and each of the two gaps gets 18.
        const Integer Free = 100 - C.Indent - W(Packed);
        QStringList Expected;
        TRect R(Box.Left + C.Indent, Box.Top, Box.Left + C.Indent + W(C.Words[0]), Box.Bottom);
        Expected << Call(C.Words[0], R, "DT_NOPREFIX");
        // Stops before the last word, which is placed from the right edge; with two words the body
        // does not run.
        for (qsizetype I = 1; I + 1 < C.Words.size(); ++I) {
            // R still holds the previous word, so each word is placed from the one before and an
            // extra pixel shifts those after it as well. The division drops the fraction that
            // Extra accounts for.
            R.Left = R.Right + Free / C.Gaps + C.Extra[I - 1];
            R.Right = R.Left + W(C.Words[I]);
            Expected << Call(C.Words[I], R, "DT_CENTER|DT_NOPREFIX");
        }
        const QString& Last = C.Words.back();
        // Not reached by adding shares, so whatever the divisions dropped ends up in the last gap.
        Expected << Call(Last, TRect(Box.Right - W(Last) - 2, Box.Top, Box.Right, Box.Bottom),
                         "DT_RIGHT|DT_NOPREFIX");
        EXPECT_EQ(Paint(C.Text, Box, Justified, NoWrap), Expected) << C.Name;
    }
}

TEST_F(PaintLabelJustified, AccumulatedFractionAddsOnePixel) {
    // Four words: three gaps share d; each word adds Frac(d / 3) to the accumulator, and a middle
    // word whose accumulator passes 1 moves one more pixel.
    const QString Text = "a b c d";
    const Integer Packed = W("abcd");
    struct Case {
        Integer Remainder;      // d mod 3
        Integer Second, Third;  // extra pixels of "b" and "c"
    };
    // Remainder 1 gives 1/3, 2/3, 1 over "a", "b", "c": none passes 1. Remainder 2 gives 2/3, then
    // 4/3 at "b", which moves one pixel and leaves 1/3; "c" brings it to exactly 1, which is not
    // enough.
    const Case Cases[] = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}};
    for (const Case& C : Cases) {
        const Integer D = 60 + C.Remainder;
        // The box is the packed text plus D, so the free width is exactly 60, 61 or 62 whatever
        // the font measures, and Share is 20 each time.
        const TRect Box(10, 10, 10 + D + Packed, 10 + Line);
        const Integer Share = D / 3;
        const Integer BLeft = 10 + W("a") + Share + C.Second;
        // Counted from "b", so with remainder 2 "c" also stands one pixel further right although
        // its own extra is 0.
        const Integer CLeft = BLeft + W("b") + Share + C.Third;
        const QStringList Expected = {
            Call("a", TRect(10, 10, 10 + W("a"), Box.Bottom), "DT_NOPREFIX"),
            Call("b", TRect(BLeft, 10, BLeft + W("b"), Box.Bottom), "DT_CENTER|DT_NOPREFIX"),
            Call("c", TRect(CLeft, 10, CLeft + W("c"), Box.Bottom), "DT_CENTER|DT_NOPREFIX"),
            Call("d", TRect(Box.Right - W("d") - 2, 10, Box.Right, Box.Bottom), "DT_RIGHT|DT_NOPREFIX"),
        };
        EXPECT_EQ(Paint(Text, Box, Justified, NoWrap), Expected) << "d mod 3 = " << C.Remainder;
    }
}

TEST_F(PaintLabelJustified, ThreeWordsInAHundredPixels) {
    // Fixed widths of Arial 10 at 96 ppi, so the placement is pinned in pixels.
    const TRect Box(0, 0, 100, Line);
    // "um" 18, "dois" 24, "tres" 22: d = 36, two gaps of 18.
    ASSERT_EQ(Line, 15);
    // "um" ends at 18, a share of 18 puts "dois" at 36 to 60, and "tres" starts at 100 - 22 - 2 =
    // 76.
    EXPECT_EQ(Paint("um dois tres", Box, Justified, SingleLine),
              (QStringList{Call("um", TRect(0, 0, 18, 15), "DT_SINGLELINE|DT_NOPREFIX"),
                           Call("dois", TRect(36, 0, 60, 15), "DT_CENTER|DT_SINGLELINE|DT_NOPREFIX"),
                           Call("tres", TRect(76, 0, 100, 15), "DT_RIGHT|DT_SINGLELINE|DT_NOPREFIX")}));
}

TEST_F(PaintLabelJustified, BlanksInARowLeaveEmptyWordsThatTakeTheirGap) {
    const TRect Box(0, 0, 100, Line);
    const QStringList Expected = {
        Call("um", TRect(0, 0, W("um"), Line), "DT_NOPREFIX"),
        Call("dois", TRect(100 - W("dois") - 2, 0, 100, Line), "DT_RIGHT|DT_NOPREFIX"),
    };
    // The empty word between the two blanks makes no call, and the last word is tied to the right
    // edge, so the result is the same as with one blank.
    EXPECT_EQ(Paint("um  dois", Box, Justified, NoWrap), Expected);
    // Three words with a double gap before the last: the middle one moves by one share only.
    const QStringList Calls = Paint("um dois  tres", Box, Justified, NoWrap);
    ASSERT_EQ(Calls.size(), 3);
    // The double blank makes three gaps out of two: 36 / 3 = 12, so "dois" starts at 30 instead of
    // 36. The division leaves no remainder, hence no extra pixel.
    const Integer Share = (100 - W("umdoistres")) / 3;
    EXPECT_EQ(Calls[1], Call("dois", TRect(W("um") + Share, 0, W("um") + Share + W("dois"), Line),
                             "DT_CENTER|DT_NOPREFIX"));
}

// Labels read from a page store and painted by the page loop.
class PaintLabelPage : public ::testing::Test {
protected:
    // A label in page units; the defaults stand for left alignment and no wrap flag.
    struct TLabel {
        QString Text;
        TRect Rect;
        Byte Alignment = 0;
        Byte LineWrap = 0;
    };
    // Runs after a failed assertion in the test body as well, so the temporary store is ended
    // either way.
    void TearDown() override { Store.EndTemp(); }
    // One page: an Arial 10 black font item, then the labels (white background).
    void Write(const std::vector<TLabel>& Labels) {
        // The ASSERT macros need a function returning void, and a failure leaves Write, not the
        // test that called it. The calls below follow the store's order: begin, page with its
        // items, global data, close, then open again for reading.
        ASSERT_TRUE(Store.BeginTemp("", nrwTempOptional));
        TnrwPageRecord Page;
        Page.SetPageType(nrwPagePage);
        Page.SetPageNumber(1);
        ASSERT_TRUE(Store.BeginPage(Page));
        TnrwItemRecord Font;
        Font.SetItemType(nrwItemFont);
        Int64 Start = -1;
        // Saving a string hands back its start through the second argument. The item refers to it
        // by start and length, so the string goes in first.
        ASSERT_TRUE(Store.SaveString("Arial", Start));
        Font.SetFontStart(Start);
        Font.SetFontLength(5);
        Font.SetFontSize(10);
        Font.SetFontColor(clBlack);
        ASSERT_TRUE(Store.SaveItem(Font));
        for (const TLabel& L : Labels) {
            TnrwItemRecord Item;
            Item.SetItemType(nrwItemLabel);
            ASSERT_TRUE(Store.SaveString(L.Text, Start));
            Item.SetLabelStart(Start);
            Item.SetLabelLength(L.Text.size());
            // Coordinates are stored as SmallInt, so test rectangles must stay within its range.
            Item.SetLabelLeft(SmallInt(L.Rect.Left));
            Item.SetLabelTop(SmallInt(L.Rect.Top));
            Item.SetLabelRight(SmallInt(L.Rect.Right));
            Item.SetLabelBottom(SmallInt(L.Rect.Bottom));
            Item.SetAlignment(L.Alignment);
            Item.SetLineWrap(L.LineWrap);
            Item.SetBackgroundColor(clWhite);
            ASSERT_TRUE(Store.SaveItem(Item));
        }
        // The font item counts as an object too, hence one more than the labels.
        Page.SetNumberOfObjects(Integer(Labels.size()) + 1);
        ASSERT_TRUE(Store.EndPage(Page));
        TnrwPageRecord Global;
        Global.SetPageType(nrwPageGlobal);
        Global.SetPageCount(1);
        Global.SetPixelsPerInch(96);
        ASSERT_TRUE(Store.SaveGlobalData(Global));
        ASSERT_TRUE(Store.CloseTemp());
        ASSERT_TRUE(Store.OpenTemp());
    }

    TnrwPageStore Store;
    TnrwFontsMan Fonts;
};

TEST_F(PaintLabelPage, StoredLabelStaysInItsMappedBoxAtEveryZoom) {
    // The values 0 and 16 are left alignment and word break; the box is 100 by 30, room for two
    // lines at 100 %.
    Write({{"Relatório de lançamentos & saldos do período", TRect(40, 20, 140, 50), 0, 16}});
    struct Case {
        Integer Zoom;
        QRect Box;  // device pixels
    };
    // The stored box scaled by the zoom: at 50 % the left edge 40 becomes 20 and the width 100
    // becomes 50.
    const Case Cases[] = {
        {100, QRect(40, 20, 100, 30)}, {50, QRect(20, 10, 50, 15)}, {200, QRect(80, 40, 200, 60)}};
    for (const Case& C : Cases) {
        TnrwPagePainter P(Store, Fonts);
        // The geometry comes before SizeBitmap, and both before PaintPage. Multiplying before the
        // integer division keeps the scaled size right: 400 * 50 / 100 is 200, while 50 / 100
        // alone would be 0.
        P.Geometry = {400, 200, 400 * C.Zoom / 100, 200 * C.Zoom / 100, C.Zoom, 1};
        P.SizeBitmap();
        P.PaintPage();
        const QImage Page = P.Preview()->ToImage();
        const QRect Ink = InkBounds(Page);
        ASSERT_FALSE(Ink.isEmpty()) << C.Zoom << " %";
        EXPECT_TRUE(C.Box.contains(Ink)) << C.Zoom << " %: ink " << Ink.left() << "," << Ink.top() << " "
                                         << Ink.width() << "x" << Ink.height();
        // Word break over two whole lines: the second line is drawn.
        EXPECT_GT(Ink.height(), C.Box.height() / 2) << C.Zoom << " %";
    }
}

TEST_F(PaintLabelPage, StoredJustifiedLabelOnAnotherBitmap) {
    // Off the screen bitmap the label's right edge grows by one unit before it is justified.
    Write({{"um dois tres", TRect(0, 0, 100, 15), Justified, SingleLine},
           {"A&B", TRect(0, 20, 100, 35), Left, 0}});
    QImage Image(400, 200, QImage::Format_RGB32);
    Image.fill(Qt::white);
    TRecordingCanvas Canvas(&Image);
    TnrwPagePainter P(Store, Fonts);
    P.Geometry = {400, 200, 400, 200, 100, 1};
    // Sends the page to the test's own canvas instead of the preview bitmap, which is why no
    // SizeBitmap call comes before it.
    P.UseCanvas(&Canvas);
    P.PaintPage();
    QStringList Calls;
    for (const QString& L : Canvas.Log()) {
        if (L.startsWith(QLatin1String("DrawText("))) {
            Calls << L;
        }
    }
    // The right edge 100 becomes 101, so "tres" starts at 101 - 22 - 2 = 77. The free width is
    // then 37, but 37 / 2 is still 18 and the half left over does not pass 1, so "dois" stays at
    // 36.
    EXPECT_EQ(Calls, (QStringList{"DrawText(\"um\",0,0,18,15,DT_SINGLELINE|DT_NOPREFIX)",
                                  "DrawText(\"dois\",36,0,60,15,DT_CENTER|DT_SINGLELINE|DT_NOPREFIX)",
                                  "DrawText(\"tres\",77,0,101,15,DT_RIGHT|DT_SINGLELINE|DT_NOPREFIX)",
                                  "DrawText(\"A&B\",0,20,101,35,DT_NOPREFIX)"}));
}

}  // namespace
