/*
 * Checks the string routines of rtl against tables of inputs and expected results, mostly at the
 * edges: 1-based indexes outside the text, zero or negative counts, empty strings, characters
 * beyond ASCII and values at the limits of 32 and 64 bits. Each test loops over its own table and
 * streams the inputs into the failure message, so a failing row can be found without a debugger.
 * Related routines share a row where their results must agree or differ in a known way, as with
 * the four comparisons or the 32-bit and 64-bit number parsers.
 */
#include <gtest/gtest.h>

#include "tests/support/TestUtil.h"

#include <climits>
#include <ostream>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"


namespace {
// Failure messages go to a standard stream, so QString values are converted first.
std::string Str(const QString& S) { return S.toStdString(); }
}  // namespace

using namespace rtl;

// The INT_MAX rows guard the arithmetic: adding index and count before clamping would overflow.
// The count has to be limited by what is left, so index 4 with count 100 in six characters gives
// three.
TEST(StrUtils_Copy, ClampsIndexAndCount) {
    struct Case { QString s; Integer index, count; QString expected; };
    const Case cases[] = {
        {"abcdef", 1, 3, "abc"},
        {"abcdef", 3, 2, "cd"},
        {"abcdef", 4, 100, "def"},       // count past the end stops there
        {"abcdef", 1, INT_MAX, "abcdef"},
        {"abcdef", 0, 2, "ab"},          // index < 1 counts from 1, count not reduced
        {"abcdef", -5, 2, "ab"},
        {"abcdef", 6, 1, "f"},
        {"abcdef", 7, 1, ""},            // past the end
        {"abcdef", INT_MAX, 1, ""},
        {"abcdef", 2, 0, ""},
        {"abcdef", 2, -1, ""},
        {"", 1, 1, ""},
        {"", 0, 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Copy(c.s, c.index, c.count), c.expected) << Str(c.s) << " " << c.index << " " << c.count;
}

TEST(StrUtils_Copy, MidLeftRightFollowCopy) {
    // MidStr clamps as Copy does: index 0 is read as 1, and count 9 from index 5 stops after "ef".
    EXPECT_EQ(MidStr("abcdef", 0, 2), "ab");
    EXPECT_EQ(MidStr("abcdef", 5, 9), "ef");
    struct Case { QString s; Integer count; QString left, right; };
    // A count above the length returns the whole text from either side, and a count of zero or
    // less returns nothing.
    const Case cases[] = {
        {"abcdef", 2, "ab", "ef"},
        {"abcdef", 10, "abcdef", "abcdef"},
        {"abcdef", 0, "", ""},
        {"abcdef", -3, "", ""},
        {"", 2, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LeftStr(c.s, c.count), c.left) << Str(c.s) << " " << c.count;
        EXPECT_EQ(RightStr(c.s, c.count), c.right) << Str(c.s) << " " << c.count;
    }
}

// Offsets count from 1 and so do results, which leaves 0 free to mean not found. The result is a
// position in the whole text, not relative to the offset: "b" in "abcb" from offset 3 is 4.
TEST(StrUtils_Pos, OneBasedZeroWhenAbsent) {
    struct Case { QString sub, s; Integer offset, expected; };
    const Case cases[] = {
        {"b", "abcb", 1, 2},
        {"b", "abcb", 3, 4},       // searching from the offset
        {"b", "abcb", 4, 4},
        {"b", "abcb", 5, 0},       // offset past the end
        {"b", "abcb", 0, 0},       // offset < 1
        {"b", "abcb", -1, 0},
        {"", "abc", 1, 0},         // empty sub is never found
        {"a", "", 1, 0},
        {"abcd", "abc", 1, 0},
        {"abc", "abc", 1, 1},
        {"B", "abc", 1, 0},        // case matters
        {"ção", "ação", 1, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PosEx(c.sub, c.s, c.offset), c.expected) << Str(c.sub) << " in " << Str(c.s) << " @" << c.offset;
        // Pos takes no offset, so it can be held to the same expectation only where the search
        // starts at 1.
        if (c.offset == 1) {
            EXPECT_EQ(Pos(c.sub, c.s), c.expected) << Str(c.sub) << " in " << Str(c.s);
        }
    }
}

// An index below 1 is not moved up to 1 here, unlike in Copy: with index 0 and count 2, Copy
// returns "ab" but Delete removes nothing.
TEST(StrUtils_Delete, RemovesInsideOnly) {
    struct Case { QString s; Integer index, count; QString expected; };
    const Case cases[] = {
        {"abcdef", 2, 2, "adef"},
        {"abcdef", 5, 100, "abcd"},     // count clamped
        {"abcdef", 1, INT_MAX, ""},
        {"abcdef", 0, 2, "abcdef"},     // index < 1: nothing
        {"abcdef", 7, 1, "abcdef"},     // index past the end: nothing
        {"abcdef", 3, 0, "abcdef"},
        {"abcdef", 3, -2, "abcdef"},
        {"", 1, 1, ""},
    };
    for (const auto& c : cases) {
        // Delete edits its argument in place, so it works on a copy and the message can still show
        // the original text.
        QString s = c.s;
        Delete(s, c.index, c.count);
        EXPECT_EQ(s, c.expected) << Str(c.s) << " " << c.index << " " << c.count;
    }
}

// The index names the character that the new text goes in front of. For "abc" index 4 is therefore
// the first one that appends, and larger values act the same.
TEST(StrUtils_Insert, ClampsToStartAndEnd) {
    struct Case { QString sub, s; Integer index; QString expected; };
    const Case cases[] = {
        {"XY", "abc", 1, "XYabc"},
        {"XY", "abc", 2, "aXYbc"},
        {"XY", "abc", 3, "abXYc"},
        {"XY", "abc", 4, "abcXY"},
        {"XY", "abc", 99, "abcXY"},   // past the end appends
        {"XY", "abc", 0, "XYabc"},    // index < 1 inserts at the start
        {"XY", "abc", -7, "XYabc"},
        {"XY", "", 5, "XY"},
        {"", "abc", 2, "abc"},
    };
    for (const auto& c : cases) {
        QString s = c.s;
        Insert(c.sub, s, c.index);
        EXPECT_EQ(s, c.expected) << Str(c.sub) << " into " << Str(c.s) << " @" << c.index;
    }
}

TEST(StrUtils_Delimiters, LastDelimiterAndIsDelimiter) {
    // The result is the 1-based position of the last character that matches any of the delimiters,
    // not the delimiter string as a whole. In this path the backslashes are at 3 and 7 and the
    // slash at 5, so 7 wins.
    EXPECT_EQ(LastDelimiter("\\/", "C:\\a/b\\c.txt"), 7);
    EXPECT_EQ(LastDelimiter(".\\", "C:\\dir.x\\file"), 9);
    EXPECT_EQ(LastDelimiter(".", "noext"), 0);
    EXPECT_EQ(LastDelimiter("", "a.b"), 0);
    EXPECT_EQ(LastDelimiter(".", ""), 0);
    EXPECT_TRUE(IsDelimiter(",;", "a;b", 2));
    EXPECT_FALSE(IsDelimiter(",;", "a;b", 1));
    // Valid indexes for "a;b" are 1 to 3; one step outside on either side answers false instead of
    // reading beyond the text.
    EXPECT_FALSE(IsDelimiter(",;", "a;b", 0));
    EXPECT_FALSE(IsDelimiter(",;", "a;b", 4));
}

// The two flags are independent. With rfIgnoreCase alone the first match in "aXbxc" is the capital
// X, so the later x stays; with rfReplaceAll alone the capital is skipped and only the later x
// changes.
TEST(StrUtils_StringReplace, FlagsSelectFirstOrAllAndCase) {
    struct Case { QString s, oldp, newp; TReplaceFlags flags; QString expected; };
    const Case cases[] = {
        {"a-b-c", "-", "+", {}, "a+b-c"},
        {"a-b-c", "-", "+", {rfReplaceAll}, "a+b+c"},
        {"aXbxc", "x", "_", {rfReplaceAll}, "aXb_c"},
        {"aXbxc", "x", "_", {rfReplaceAll, rfIgnoreCase}, "a_b_c"},
        {"aXbxc", "x", "_", {rfIgnoreCase}, "a_bxc"},
        {"AÇÃO e ação", "ação", "x", {rfReplaceAll, rfIgnoreCase}, "x e x"},
        {"aaa", "aa", "b", {rfReplaceAll}, "ba"},        // left to right, no overlap
        {"aaa", "a", "aa", {rfReplaceAll}, "aaaaaa"},    // replacement not searched again
        {"abc", "", "x", {rfReplaceAll}, "abc"},         // empty pattern: unchanged
        {"abc", "b", "", {rfReplaceAll}, "ac"},
        {"", "a", "b", {rfReplaceAll}, ""},
        {"abc", "z", "y", {rfReplaceAll}, "abc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringReplace(c.s, c.oldp, c.newp, c.flags), c.expected)
            << Str(c.s) << " " << Str(c.oldp) << "->" << Str(c.newp);
}

TEST(StrUtils_Trim, RemovesControlCharactersAndBlanks) {
    struct Case { QString s, both, left, right; };
    // NUL is added as a QChar because a char literal converted to QString ends at its first NUL,
    // which would drop the rest of the set.
    const QString ctl = QString(QChar(0)) + "\t\r\n\x01 ";
    // Trimming covers the control characters and the space but not Unicode blanks.
    // QString::trimmed would not do as a replacement, since it removes U+00A0 and keeps NUL and
    // U+0001.
    const Case cases[] = {
        {"  ab c  ", "ab c", "ab c  ", "  ab c"},
        {ctl + "x" + ctl, "x", "x" + ctl, ctl + "x"},
        {"   ", "", "", ""},
        {"", "", "", ""},
        {"\u00A0x\u00A0", "\u00A0x\u00A0", "\u00A0x\u00A0", "\u00A0x\u00A0"},  // no-break space is kept
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Trim(c.s), c.both) << Str(c.s);
        EXPECT_EQ(TrimLeft(c.s), c.left) << Str(c.s);
        EXPECT_EQ(TrimRight(c.s), c.right) << Str(c.s);
    }
}

// UpperCase and LowerCase touch only the ASCII letters, so "ação" becomes "AçãO"; the Ansi
// versions also map ç and ã. The ß row rules out full Unicode upper-casing, which would turn it
// into SS and change the length.
TEST(StrUtils_Case, AsciiOnlyVersusAllLetters) {
    struct Case { QString s, upper, lower, ansiUpper, ansiLower; };
    const Case cases[] = {
        {"ação Xy", "AçãO XY", "ação xy", "AÇÃO XY", "ação xy"},
        {"AÇÃO", "AÇÃO", "aÇÃo", "AÇÃO", "ação"},
        {"straße", "STRAßE", "straße", "STRAßE", "straße"},  // one character stays one character
        {"", "", "", "", ""},
        {"123-_", "123-_", "123-_", "123-_", "123-_"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UpperCase(c.s), c.upper) << Str(c.s);
        EXPECT_EQ(LowerCase(c.s), c.lower) << Str(c.s);
        EXPECT_EQ(AnsiUpperCase(c.s), c.ansiUpper) << Str(c.s);
        EXPECT_EQ(AnsiLowerCase(c.s), c.ansiLower) << Str(c.s);
    }
    // Outside the BMP the pair is mapped as one character: U+10428 DESERET SMALL LONG I.
    EXPECT_EQ(AnsiUpperCase(QString::fromUcs4(U"\U00010428")), QString::fromUcs4(U"\U00010400"));
    // The first change may come after a pair or after letters that stay as they are.
    EXPECT_EQ(UpperCase(QString::fromUcs4(U"\U00010428xY")), QString::fromUcs4(U"\U00010428XY"));
    // A and B are already upper case, so the first unit that changes is the low half of the pair:
    // U+10428 is D801 DC28 and U+10400 is D801 DC00.
    EXPECT_EQ(AnsiUpperCase(QString::fromUcs4(U"AB\U00010428c")), QString::fromUcs4(U"AB\U00010400C"));
}

TEST(StrUtils_Compare, SignsOfEachComparison) {
    // The four numbers are the expected signs for CompareStr, CompareText, AnsiCompareStr and
    // AnsiCompareText, in that order.
    struct Case { QString a, b; int str, text, ansiStr, ansiText; };
    const Case cases[] = {
        {"abc", "abc", 0, 0, 0, 0},
        {"abc", "ABC", 1, 0, -1, 0},       // lower case before upper in AnsiCompareStr
        {"B", "a", -1, 1, 1, 1},           // ordinal puts "B" first, the others fold case
        {"ab", "abc", -1, -1, -1, -1},
        {"_", "a", -1, 1, -1, -1},         // CompareText folds to upper case: '_' > 'A'
        {"ação", "AÇÃO", 1, 1, -1, 0},     // ASCII-only folding does not reach ç
        {"", "", 0, 0, 0, 0},
        {"", "a", -1, -1, -1, -1},
    };
    // Only the sign is checked in this test, so a comparison may return a difference of character
    // codes, such as 32 for "a" against "A".
    auto sign = [](Integer v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); };
    for (const auto& c : cases) {
        const std::string what = Str(c.a) + " vs " + Str(c.b);
        EXPECT_EQ(sign(CompareStr(c.a, c.b)), c.str) << what;
        EXPECT_EQ(sign(CompareText(c.a, c.b)), c.text) << what;
        EXPECT_EQ(sign(AnsiCompareStr(c.a, c.b)), c.ansiStr) << what;
        EXPECT_EQ(sign(AnsiCompareText(c.a, c.b)), c.ansiText) << what;
        // Swapping the arguments must flip the sign, otherwise a sort could depend on the order of
        // its input.
        EXPECT_EQ(sign(CompareStr(c.b, c.a)), -c.str) << what;
        EXPECT_EQ(sign(AnsiCompareStr(c.b, c.a)), -c.ansiStr) << what;
        // The equality helpers must agree with a zero result of the matching comparison, so they
        // get no column of their own.
        EXPECT_EQ(SameText(c.a, c.b), c.text == 0) << what;
        EXPECT_EQ(AnsiSameText(c.a, c.b), c.ansiText == 0) << what;
    }
}

TEST(StrUtils_Compare, AnsiCompareTextAgreesWithUnicodeFolding) {
    // Several entries fold onto ASCII letters from outside ASCII: U+017F folds to s and U+212A to
    // k. The composed and decomposed é stay different, because case folding does not normalize. In
    // the last group the high surrogates are equal, so the order rests on the low ones.
    const QString items[] = {"", "a", "A", "ab", "aB", "a_", "a[", "Ação", "AÇÃO", "acao", "açaí",
                             "Zé", "zE", "ze", "\u00E9", "\u00C9", "e\u0301", "x\U0001F600", "X\U0001F600y",
                             // a common non-ASCII prefix, then ASCII or other letters differing
                             "número 1", "NÚMERO 1", "número 10", "número 2", "númeroſ", "númeroS",
                             "a\u212A", "ak", "aL",
                             // one high surrogate, low surrogates of two cases of one letter
                             "x\U00010400", "x\U00010428", "x\U00010428b", "X\U00010401"};
    for (const QString& a : items)
        for (const QString& b : items) {
            // QString::compare serves as the reference for every ordered pair, including each text
            // with itself. Unlike the sign test above, this one requires the result to be exactly
            // -1, 0 or 1.
            const int expected = a.compare(b, Qt::CaseInsensitive);
            EXPECT_EQ(AnsiCompareText(a, b), expected < 0 ? -1 : (expected > 0 ? 1 : 0)) << Str(a) << " " << Str(b);
        }
}

// Tries all 1000 triples of the ten items and checks that a < b and b < c imply a < c, which
// sorting and binary search rely on. U+01C4, U+01C5 and U+01C6 are the upper, title and lower case
// of one letter, and U+212A is a further case variant of k.
TEST(StrUtils_Compare, AnsiCompareStrIsATotalOrder) {
    // Title-case letters sit between lower and upper case, so no cycle forms.
    const QString items[] = {"\u01C4", "\u01C5", "\u01C6", "a", "A", "b", "B", "\u212A", "k", "K"};
    for (const QString& a : items)
        for (const QString& b : items)
            for (const QString& c : items)
                if (AnsiCompareStr(a, b) < 0 && AnsiCompareStr(b, c) < 0) {
                    EXPECT_LT(AnsiCompareStr(a, c), 0) << Str(a) << " " << Str(b) << " " << Str(c);
                }
}

// An empty text starts and ends any text but is not contained in it. This fits Pos, which never
// finds an empty string, but differs from QString::contains.
TEST(StrUtils_StartsEnds, CaseAndEmptyRules) {
    struct Case { QString sub, text; bool startsStr, endsStr, startsText, endsText, containsStr, containsText; };
    const Case cases[] = {
        {"ab", "abcab", true, true, true, true, true, true},
        {"AB", "abcab", false, false, true, true, false, true},
        {"Ção", "ação", false, false, false, true, false, true},
        {"", "abc", true, true, true, true, false, false},   // empty: starts and ends, not contained
        {"abcd", "abc", false, false, false, false, false, false},
        {"bc", "abcd", false, false, false, false, true, true},
    };
    for (const auto& c : cases) {
        const std::string what = Str(c.sub) + " / " + Str(c.text);
        EXPECT_EQ(StartsStr(c.sub, c.text), c.startsStr) << what;
        EXPECT_EQ(EndsStr(c.sub, c.text), c.endsStr) << what;
        EXPECT_EQ(AnsiStartsText(c.sub, c.text), c.startsText) << what;
        EXPECT_EQ(AnsiEndsText(c.sub, c.text), c.endsText) << what;
        // The Contains pair takes the text first, while the Starts and Ends routines take the part
        // to look for first. Both are QString, so a swapped call still compiles.
        EXPECT_EQ(ContainsStr(c.text, c.sub), c.containsStr) << what;
        EXPECT_EQ(ContainsText(c.text, c.sub), c.containsText) << what;
    }
}

TEST(StrUtils_Build, RepeatReverseAndLineBreaks) {
    EXPECT_EQ(StringOfChar(u'-', 3), "---");
    EXPECT_EQ(StringOfChar(u'-', 0), "");
    // A negative count gives an empty string, as zero does.
    EXPECT_EQ(StringOfChar(u'-', -1), "");
    EXPECT_EQ(DupeString("ab", 3), "ababab");
    EXPECT_EQ(DupeString("ab", 0), "");
    EXPECT_EQ(DupeString("", 5), "");
    EXPECT_EQ(ReverseString("ação"), "oãça");
    EXPECT_EQ(ReverseString(""), "");
    const QString smile = QString::fromUcs4(U"\U0001F600");
    EXPECT_EQ(ReverseString("a" + smile + "b"), "b" + smile + "a");  // the pair stays in order

    struct Case { QString s, crlf, lf; };
    // CR, LF and CR LF each count as one break, and CR LF has to be recognised as a unit, or
    // "\r\n\r\n" would grow to four breaks. Text that already has the wanted breaks is left as it
    // is.
    const Case cases[] = {
        {"a\rb\nc\r\nd", "a\r\nb\r\nc\r\nd", "a\nb\nc\nd"},
        {"a\n\rb", "a\r\n\r\nb", "a\n\nb"},     // LF CR is two breaks
        {"\r\n\r\n", "\r\n\r\n", "\n\n"},
        {"x\r", "x\r\n", "x\n"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        // Without a style argument the breaks become CR LF.
        EXPECT_EQ(AdjustLineBreaks(c.s), c.crlf) << Str(c.s);
        EXPECT_EQ(AdjustLineBreaks(c.s, tlbsLF), c.lf) << Str(c.s);
    }
}

TEST(StrUtils_Quote, QuotesAndDequotes) {
    EXPECT_EQ(QuotedStr("O'Brien"), "'O''Brien'");
    EXPECT_EQ(QuotedStr(""), "''");
    // Each inner quote is doubled and one is added at both ends, so two quotes become 2 * 2 + 2 =
    // 6.
    EXPECT_EQ(QuotedStr("''"), "''''''");
    EXPECT_EQ(AnsiQuotedStr("a\"b", u'"'), "\"a\"\"b\"");

    struct Case { QString s, expected; };
    // Only a text that starts with the quote and has a closing one is changed. In "''''" the outer
    // pair is removed and the doubled quote inside becomes one.
    const Case cases[] = {
        {"'O''Brien'", "O'Brien"},
        {"''", ""},
        {"''''", "'"},
        {"abc", "abc"},          // not quoted: unchanged
        {"'abc", "'abc"},        // not closed: unchanged
        {"'a'b", "a"},           // text after the closing quote is dropped
        {"", ""},
        {"x'a'", "x'a'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AnsiDequotedStr(c.s, u'\''), c.expected) << Str(c.s);
    // Quoting and then dequoting must give back the original, even for texts made of quotes or
    // ending in one.
    for (const QString s : {"", "x", "O'Brien", "''", "a''b'"})
        EXPECT_EQ(AnsiDequotedStr(QuotedStr(s), u'\''), s) << Str(s);
}

TEST(StrUtils_IntToStr, DecimalAndHex) {
    EXPECT_EQ(IntToStr(Integer(0)), "0");
    // The lowest value is written as a subtraction because 2147483648 does not fit a 32-bit int
    // before the minus sign is applied; the 64-bit case below has the same problem.
    EXPECT_EQ(IntToStr(Integer(-2147483647 - 1)), "-2147483648");
    EXPECT_EQ(IntToStr(Int64(9223372036854775807LL)), "9223372036854775807");
    EXPECT_EQ(IntToStr(Int64(-9223372036854775807LL - 1)), "-9223372036854775808");

    struct Case { Int64 value; bool asInt64; Integer digits; QString expected; };
    const Case cases[] = {
        {255, false, 4, "00FF"},
        {255, false, 1, "FF"},          // digits are a minimum
        {0, false, 0, "0"},
        {-1, false, 2, "FFFFFFFF"},     // two's complement at 32 bits
        {-1, true, 2, "FFFFFFFFFFFFFFFF"},
        {0xABCDEF, true, 10, "0000ABCDEF"},
    };
    for (const auto& c : cases) {
        // The cast selects the overload and with it the width: -1 gives eight F digits as Integer
        // and sixteen as Int64, and asking for 2 digits shortens neither.
        const QString got = c.asInt64 ? IntToHex(c.value, c.digits) : IntToHex(Integer(c.value), c.digits);
        EXPECT_EQ(got, c.expected) << c.value << " " << c.digits;
    }
}

TEST(StrUtils_StrToInt, AcceptsThePlatformSyntax) {
    // Each row holds the expected outcome for the 32-bit parser and then for the 64-bit one.
    // "$FFFFFFFF" is -1 in the first but 4294967295 in the second, because hex digits fill the
    // bits of the target type, while decimal input must fit its signed range.
    struct Case { QString s; bool ok; Int64 value; bool ok64; Int64 value64; };
    const Case cases[] = {
        {"0", true, 0, true, 0},
        {"123", true, 123, true, 123},
        {"  -45", true, -45, true, -45},            // leading blanks and a sign
        {"+7", true, 7, true, 7},
        {"007", true, 7, true, 7},
        {"$1F", true, 31, true, 31},
        {"0x1f", true, 31, true, 31},
        {"x10", true, 16, true, 16},
        {"-$10", true, -16, true, -16},
        {"$FFFFFFFF", true, -1, true, 0xFFFFFFFFLL},  // hex fills the whole width
        {"$100000000", false, 0, true, 0x100000000LL},
        {"$FFFFFFFFFFFFFFFF", false, 0, true, -1},
        {"2147483647", true, 2147483647, true, 2147483647},
        {"-2147483648", true, -2147483648LL, true, -2147483648LL},
        {"2147483648", false, 0, true, 2147483648LL},
        {"-2147483649", false, 0, true, -2147483649LL},
        {"9223372036854775807", false, 0, true, 9223372036854775807LL},
        {"-9223372036854775808", false, 0, true, -9223372036854775807LL - 1},
        {"9223372036854775808", false, 0, false, 0},
        {"", false, 0, false, 0},
        {"   ", false, 0, false, 0},
        {"-", false, 0, false, 0},
        {"$", false, 0, false, 0},
        {"0x", false, 0, false, 0},
        {"12 ", false, 0, false, 0},                 // trailing blank fails
        {"12a", false, 0, false, 0},
        {"1.5", false, 0, false, 0},
        {"- 5", false, 0, false, 0},
        {"\t5", false, 0, false, 0},                 // only spaces are skipped
        {"abc", false, 0, false, 0},
        {"１２", false, 0, false, 0},                 // full-width digits are not digits here
        {"$G", false, 0, false, 0},
    };
    for (const auto& c : cases) {
        // No row expects 42, so a parser that reports success without storing a value fails the
        // check below. After a failed parse the variable is not checked.
        Integer v = 42;
        EXPECT_EQ(TryStrToInt(c.s, v), c.ok) << Str(c.s);
        if (c.ok) {
            EXPECT_EQ(v, c.value) << Str(c.s);
        }
        // No row parses to -99, so seeing it means that the default was used.
        EXPECT_EQ(StrToIntDef(c.s, -99), c.ok ? Integer(c.value) : -99) << Str(c.s);
        Int64 v64 = 42;
        EXPECT_EQ(TryStrToInt64(c.s, v64), c.ok64) << Str(c.s);
        if (c.ok64) {
            EXPECT_EQ(v64, c.value64) << Str(c.s);
        }
        EXPECT_EQ(StrToInt64Def(c.s, -99), c.ok64 ? c.value64 : -99) << Str(c.s);
    }
}

TEST(StrUtils_StrToInt, RaisesEConvertErrorNamingTheText) {
    struct Case { QString s; bool int64; };
    // "99999999999" is made of digits but exceeds 32 bits, so range errors must raise the same
    // exception as bad syntax. A lone "x" is a hex prefix with no digits after it.
    const Case cases[] = {{"abc", false}, {"", false}, {"99999999999", false}, {"1 2", true}, {"x", true}};
    for (const auto& c : cases) {
        try {
            if (c.int64)
                StrToInt64(c.s);
            else
                StrToInt(c.s);
            // Reached only when the conversion returned normally; without it a missing exception
            // would pass unnoticed.
            ADD_FAILURE() << "no exception for " << Str(c.s);
        } catch (const EConvertError& e) {
            // The message quotes the text exactly as given, so an empty input shows as two quotes
            // with nothing between them.
            EXPECT_EQ(e.Message(), "'" + c.s + "' não é um valor inteiro válido") << Str(c.s);
        }
    }
    EXPECT_EQ(StrToInt(" 12"), 12);
    // The hex digits already form the lowest Int64, and negating that value in two's complement
    // gives the same bits again.
    EXPECT_EQ(StrToInt64("-$8000000000000000"), -9223372036854775807LL - 1);
}

TEST(StrUtils_Bool, ReadsNamesAndNumbers) {
    struct Case { QString text; bool ok; bool value; };
    // Numbers are true when they are not zero and may have a decimal comma: "0,5" is true, which
    // cutting it to an integer would turn into false. A text that is neither a known name nor a
    // number fails.
    const Case cases[] = {
        {"True", true, true},   {"false", true, false}, {"-1", true, true}, {"0", true, false},
        {"0,5", true, true},    {"2", true, true},      {"", false, false}, {"sim", false, false},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected value, so a call that returns true without
        // storing its result is caught.
        bool value = !c.value;
        EXPECT_EQ(rtl::TryStrToBool(c.text, value), c.ok) << c.text.toStdString();
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text.toStdString();
        }
    }
    EXPECT_THROW(rtl::StrToBool("talvez"), EConvertError);
    EXPECT_TRUE(rtl::StrToBoolDef("talvez", true));
    // The default form is numeric, and TryStrToBool reads "-1" back as true; the second argument
    // switches to words.
    EXPECT_EQ(rtl::BoolToStr(true), "-1");
    EXPECT_EQ(rtl::BoolToStr(false, true), "False");
    // This is the largest 64-bit unsigned value; formatting it through a signed type would print
    // -1.
    EXPECT_EQ(rtl::UIntToStr(18446744073709551615ull), "18446744073709551615");
}
