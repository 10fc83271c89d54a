// Fixed-pitch line composition, accent removal and the text-printer helpers of npqUtil.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "viewer/npqUtil.h"

namespace {

// Pins the text results of npqUtil's line helpers by comparing them with expected strings. Label
// placement is checked twice: a table of worked lines fixes the exact blanks, then a sweep over
// modes, texts, columns and widths checks that the rest of the line stays put. Accent removal is
// likewise checked with sample words and then code point by code point. The tests share only the
// small string helpers below, so they can run in any order; the last one sets an environment
// variable and removes it again.
std::string S(const QString& Text) {
    return Text.toStdString();
}

// Blanks shown as "_" so a failing case tells how many there are.
std::string Shown(QString Text) {
    // Text is taken by value, so the replacement changes a copy and the caller's string keeps its
    // blanks.
    return S(Text.replace(u' ', u'_'));
}

QString Blanks(int Count) {
    return QString(Count, u' ');
}

struct PlaceCase {
    const char* Name;
    QString Line;
    QString Text;
    // Counted from 1, with 0 placed like 1. A negative column puts -Column - 1 blanks before the
    // line first: -3 adds two, and the label then starts at column 1.
    Integer Column;
    // Number of columns overwritten. With 0 the line stays as it is; a negative width overwrites
    // nothing and inserts the whole text.
    Integer Width;
    Integer Mode;
    QString Expected;
};

TEST(TextLineTest, PlaceTextInLineWritesTheColumnsOfTheLabel) {
    // Two traces. Centring "TOTAL" in 8 columns leaves 3 blanks, 2 in front and 1 behind.
    // Justifying "A B C" to 8 columns also leaves 3 to add over two gaps: the left gap gets 1, the
    // right gap 2, giving "A  B   C".
    const std::vector<PlaceCase> Cases = {
        // The short line is first filled up to column 5; its blank there ends up after the text.
        {"left into an empty line", "", "ABC", 5, 6, npqFillLeft, Blanks(4) + "ABC" + Blanks(4)},
        {"right over a longer line", "abcdefgh", "XY", 3, 4, npqFillRight, "ab  XYgh"},
        {"centred, odd blank in front", Blanks(8), "TOTAL", 1, 8, npqFillCenter, "  TOTAL "},
        {"centred, even surplus", "abcdefgh", "XY", 2, 6, npqFillCenter, "a  XY  h"},
        {"text cut to the width", "abcdefgh", "12345", 2, 3, npqFillLeft, "a123efgh"},
        {"line ends inside the columns", "abc", "XYZ", 2, 5, npqFillLeft, "aXYZ  "},
        {"line exactly as long as the column", "abcd", "X", 4, 2, npqFillLeft, "abcX "},
        {"column 0 written like column 1", "abcdefgh", "XY", 0, 2, npqFillLeft, "XYcdefgh"},
        {"column 1", "abcdefgh", "XY", 1, 2, npqFillLeft, "XYcdefgh"},
        {"column 0 into an empty line", "", "XY", 0, 3, npqFillRight, " XY "},
        {"column -1 adds no blank in front", "abcdefgh", "XY", -1, 2, npqFillLeft, "XYcdefgh"},
        {"column -3 adds two blanks in front", "abcdefgh", "XY", -3, 3, npqFillLeft, "XY bcdefgh"},
        {"negative width inserts uncut", "abcdef", "XYZW", 2, -1, npqFillLeft, "aXYZWbcdef"},
        {"width 0 changes nothing", "abcdef", "XYZW", 2, 0, npqFillLeft, "abcdef"},
        {"justified gaps widened evenly", "0123456789", "A B C", 1, 7, npqFillJustify, "A  B  C789"},
        {"justified, the right gap first", "0123456789", "A B C", 1, 8, npqFillJustify, "A  B   C89"},
        // One word cannot be widened: padded behind, so the rest of the line keeps its place.
        {"justified single word", "abcdefghijklmnopqrst", "TOTAL", 1, 10, npqFillJustify,
         "TOTAL     klmnopqrst"},
        {"justified word with trailing blanks", "abcdefghij", "AB  ", 3, 6, npqFillJustify, "abAB    ij"},
        {"justified word with a leading blank", "abcdefghij", " AB", 2, 6, npqFillJustify, "a AB   hij"},
    };
    for (const PlaceCase& C : Cases) {
        EXPECT_EQ(Shown(npqUtil::PlaceTextInLine(C.Line, C.Text, C.Column, C.Width, C.Mode)),
                  Shown(C.Expected))
            << C.Name;
    }
}

// Whatever the mode, a label at column c >= 1 over a line reaching past it changes exactly the
// columns c .. c + w - 1: nothing before or after moves.
TEST(TextLineTest, PlacedTextNeverShiftsTheRestOfTheLine) {
    // 36 characters without a blank. The furthest label ends at column 20 + 12 - 1 = 31, so the
    // line reaches past it in each combination, and a character wrongly left inside the label's
    // columns would show.
    const QString Line = QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyz");
    const QStringList Texts = {
        "", "X", "TOTAL", "A B", "Valor total", "  lead", "trail  ", "um dois tres quatro"};
    // Stepping through the modes relies on npqFillLeft being the lowest fill constant and
    // npqFillJustify the highest.
    for (Integer Mode = npqFillLeft; Mode <= npqFillJustify; ++Mode) {
        for (const QString& Text : Texts) {
            // Negative columns stay out of the sweep because they may put blanks in front and so
            // lengthen the line.
            for (Integer Column = 0; Column <= 20; ++Column) {
                for (Integer Width = 0; Width <= 12; ++Width) {
                    const Integer From = Column == 0 ? 1 : Column;
                    const QString Result = npqUtil::PlaceTextInLine(Line, Text, Column, Width, Mode);
                    const std::string Where = "mode " + std::to_string(Mode) + " text \"" + S(Text) +
                                              "\" column " + std::to_string(Column) + " width " +
                                              std::to_string(Width);
                    ASSERT_EQ(Result.size(), Line.size()) << Where;
                    ASSERT_EQ(S(Result.left(From - 1)), S(Line.left(From - 1))) << Where;
                    // Column From is index From - 1. With column 3 and width 4, indexes 0 and 1
                    // must be unchanged, and so must index 6 onwards.
                    ASSERT_EQ(S(Result.mid(From - 1 + Width)), S(Line.mid(From - 1 + Width))) << Where;
                    // The label's columns hold the text cut to the width, only its blanks changed.
                    ASSERT_EQ(S(Result.mid(From - 1, Width).simplified()), S(Text.left(Width).simplified()))
                        << Where;
                }
            }
        }
    }
}

TEST(TextLineTest, AlignmentBytesChooseTheFillMode) {
    struct Case {
        Byte Alignment;
        Integer Mode;
        QString Text;
        QString Expected;
    };
    // Only 0, 1, 2 and 7 have a mode of their own here; the other bytes listed, 255 included, fall
    // back to left.
    const std::vector<Case> Cases = {
        {0, npqFillLeft, "AB", "AB    "},  {1, npqFillCenter, "AB", "  AB  "},
        {2, npqFillRight, "AB", "    AB"}, {7, npqFillJustify, "A B", "A    B"},
        {3, npqFillLeft, "AB", "AB    "},  {6, npqFillLeft, "AB", "AB    "},
        {8, npqFillLeft, "A B", "A B   "}, {255, npqFillLeft, "AB", "AB    "},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(npqUtil::AlignmentToFillMode(C.Alignment), C.Mode) << "alignment " << int(C.Alignment);
        // The extra blank comes from the empty line: it is first filled up to column 1, and that
        // blank ends up behind the six columns of the label.
        EXPECT_EQ(Shown(npqUtil::PlaceAlignedText("", C.Text, 1, 6, C.Alignment)), Shown(C.Expected + " "))
            << "alignment " << int(C.Alignment);
    }
}

TEST(TextLineTest, RemoveAccentsReplacesTheLettersOfItsTable) {
    struct Case {
        QString Text;
        QString Expected;
    };
    const std::vector<Case> Cases = {
        {QStringLiteral("Ação nº 5"), QStringLiteral("Acao n. 5")},
        {QStringLiteral("Øre"), QStringLiteral("Øre")},
        {QStringLiteral("1ª Vara, SÃO JOSÉ"), QStringLiteral("1. Vara, SAO JOSE")},
        {QStringLiteral("ÿý Ýñ Ñ çÇ"), QStringLiteral("yy Yn N cC")},
        {QStringLiteral("Åse æ ß € Ś"), QStringLiteral("Åse æ ß € Ś")},
        {QString(), QString()},
    };
    for (const Case& C : Cases) {
        // RemoveAccents works in place and C is const, hence the copy.
        QString Text = C.Text;
        npqUtil::RemoveAccents(Text);
        EXPECT_EQ(S(Text), S(C.Expected)) << S(C.Text);
    }
}

// Every code point up to U+02FF: replaced exactly when the table lists it.
TEST(TextLineTest, RemoveAccentsLeavesEveryCharacterOutsideTheTable) {
    struct Range {
        int First;
        int Last;
        char16_t Plain;
    };
    // Both ends of a range count. The gaps matter as much as the entries: 197 (Å) lies between 196
    // and 199, and 216 (Ø) between 214 and 217, so both must come back unchanged.
    const Range Table[] = {
        {170, 170, u'.'}, {186, 186, u'.'}, {192, 196, u'A'}, {199, 199, u'C'}, {200, 203, u'E'},
        {204, 207, u'I'}, {209, 209, u'N'}, {210, 214, u'O'}, {217, 220, u'U'}, {221, 221, u'Y'},
        {224, 228, u'a'}, {231, 231, u'c'}, {232, 235, u'e'}, {236, 239, u'i'}, {241, 241, u'n'},
        {242, 246, u'o'}, {249, 252, u'u'}, {253, 253, u'y'}, {255, 255, u'y'},
    };
    QString Text;
    QString Expected;
    // Starting at 1 puts code point N at index N - 1, which is why the failure message below
    // prints I + 1.
    for (int Code = 1; Code <= 0x2FF; ++Code) {
        char16_t Plain = static_cast<char16_t>(Code);
        for (const Range& R : Table) {
            if (Code >= R.First && Code <= R.Last) {
                Plain = R.Plain;
            }
        }
        Text.append(QChar(static_cast<char16_t>(Code)));
        Expected.append(QChar(Plain));
    }
    npqUtil::RemoveAccents(Text);
    // Must stop the test on a mismatch, since the loop below indexes Expected by the length of
    // Text.
    ASSERT_EQ(Text.size(), Expected.size());
    for (qsizetype I = 0; I < Text.size(); ++I) {
        EXPECT_EQ(Text.at(I).unicode(), Expected.at(I).unicode()) << "code point " << (I + 1);
    }
}

TEST(TextLineTest, PrinterHelpersOfThisPlatform) {
    // No generic text-only driver data here: False and nothing left in the list, for any printer.
    for (const Integer PrinterIndex : {-1, 0, 3}) {
        // The list starts filled so that emptying it shows. It has two items: the adjacent
        // literals "\x1b" and "P" join into one string.
        QStringList Sequences = {"old",
                                 "\x1b"
                                 "P"};
        EXPECT_FALSE(npqUtil::LoadDriverEscapes(Sequences, PrinterIndex)) << PrinterIndex;
        EXPECT_TRUE(Sequences.isEmpty()) << PrinterIndex;
    }
    EXPECT_TRUE(npqUtil::CanChoosePrintMode());

    qputenv("TARNEX_TEXTLINE_VAR", "Ação");
    EXPECT_EQ(S(npqUtil::GetEnvVar(QStringLiteral("TARNEX_TEXTLINE_VAR"))), "Ação");
    // Removing the variable sets up the next check, where an unset name must give an empty string,
    // and keeps it from the tests that run later in this process.
    qunsetenv("TARNEX_TEXTLINE_VAR");
    EXPECT_TRUE(npqUtil::GetEnvVar(QStringLiteral("TARNEX_TEXTLINE_VAR")).isEmpty());
}

}  // namespace
