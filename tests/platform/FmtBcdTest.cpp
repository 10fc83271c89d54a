/*
 * Checks the decimal type TBcd, mostly through tables of text: B parses the operands, one rtl
 * function runs, and Str prints the result for comparison. Numbers use the Brazilian comma unless
 * settings are passed. A result whose integer part needs more than 38 digits must raise
 * EBcdOverflowException, while surplus decimals are rounded, half away from zero in BCD arithmetic
 * but half to even on the way to Currency. Equality and printed text both ignore trailing zeros,
 * so Scale and Precision get checks of their own.
 */
#include <gtest/gtest.h>

#include <QVariant>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/rtl/Currency.h"
#include "platform/rtl/FmtBcd.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/FormatSettings.h"
#include "tests/support/TestUtil.h"

namespace {
// Uses the default settings, so operands need a decimal comma; text that does not parse raises out
// of the test.
TBcd B(const char* Text) {
    return rtl::StrToBcd(QString::fromUtf8(Text));
}
// Drops trailing decimal zeros, so equal strings do not prove equal scales.
QString Str(const TBcd& V) {
    return rtl::BcdToStr(V);
}
}  // namespace

TEST(FmtBcd_Text, ParsesAndPrintsShortestText) {
    struct Case {
        const char* text;
        const char* printed;
        int scale;
    };
    // The scale column is what the parsed value keeps, not what is printed. In the last row 37
    // nines and two decimals make 39 digits; rounding carries into a 38th integer digit, which
    // leaves no room for decimals, so the scale is 0.
    const Case cases[] = {
        {"1234,56", "1234,56", 2},
        {"-0,5", "-0,5", 1},
        {"0,10", "0,1", 2},  // the scale read is kept, the text drops the zero
        {"  12  ", "12", 0},
        {"+7", "7", 0},
        {"-0", "0", 0},
        {"007,50", "7,5", 2},
        {",5", "0,5", 1},
        {"5,", "5", 0},
        {"0,00000001", "0,00000001", 8},
        {"00000000000000000000000000000000000000000000001", "1", 0},  // leading zeros are no digits
        {"12345678901234567890123456789012345678", "12345678901234567890123456789012345678", 0},
        {"-9999999999999999999999999999999999999,9", "-9999999999999999999999999999999999999,9", 1},
        {"0,00000000000000000000000000000000000001", "0,00000000000000000000000000000000000001", 38},
        // 40 decimals: rounded half away from zero to the 38 that fit
        {"0,1234567890123456789012345678901234567890", "0,12345678901234567890123456789012345679", 38},
        {"9999999999999999999999999999999999999,99", "10000000000000000000000000000000000000", 0},
    };
    for (const auto& c : cases) {
        const TBcd v = B(c.text);
        EXPECT_EQ(Str(v), QString::fromUtf8(c.printed)) << c.text;
        EXPECT_EQ(v.Scale, c.scale) << c.text;
        // The round trip keeps the value but not always the scale: "0,10" prints as "0,1", which
        // parses with scale 1 and still compares equal.
        EXPECT_EQ(rtl::StrToBcd(Str(v)), v) << c.text;
    }
    const TBcd tenth = B("0,10");
    // Value is the unscaled integer: 0,10 is held as 10 with Scale 2.
    EXPECT_EQ(tenth.Value, 10);
    EXPECT_EQ(tenth.Precision, 2);
    // Zero has no negative form, which is why "-0" prints as "0".
    EXPECT_FALSE(B("-0").Value < 0);
}

TEST(FmtBcd_Text, FollowsTheSettingsSeparator) {
    TFormatSettings fs = rtl::BrazilianFormatSettings();
    fs.DecimalSeparator = u'.';
    EXPECT_EQ(rtl::BcdToStr(rtl::StrToBcd("-1.25", fs), fs), "-1.25");
    // Parsed with a point and printed with a comma: the separator belongs to the text, not to the
    // value.
    EXPECT_EQ(Str(rtl::StrToBcd("-1.25", fs)), "-1,25");
    TBcd v;
    EXPECT_FALSE(rtl::TryStrToBcd("1,25", v, fs));
}

TEST(FmtBcd_Text, RejectsBadTextAndOverflow) {
    // A lone sign or separator fails for want of a digit, though ",5" and "5," are accepted.
    // Blanks may surround a number but not split it, and neither grouping nor exponents are read.
    const char* bad[] = {"", "   ", "1.5", "1e5", "--1", "1,2,3", "abc", "+", ",", "1 2", "1.234,5"};
    for (const char* s : bad) {
        // Starts from a value other than zero, so a failed parse that cleared or half-filled v
        // would show.
        TBcd v = B("42");
        EXPECT_FALSE(rtl::TryStrToBcd(QString::fromUtf8(s), v)) << s;
        EXPECT_EQ(v, B("42")) << s << ": left unchanged";
        // A plain try block instead of EXPECT_THROW, because the message is checked too. It quotes
        // the input untrimmed, so three blanks appear as three blanks.
        try {
            rtl::StrToBcd(QString::fromUtf8(s));
            ADD_FAILURE() << s;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), u'\'' + QString::fromUtf8(s) + "' não é um valor BCD válido");
        }
    }
    // Integer digits cannot be rounded away, so one digit past 38 is an overflow. TryStrToBcd
    // answers false for this just as it does for malformed text; only the raising form tells the
    // two apart.
    const QString digits39 = QString(39, u'9');
    TBcd v;
    EXPECT_FALSE(rtl::TryStrToBcd(digits39, v));
    EXPECT_THROW(rtl::StrToBcd(digits39), EBcdOverflowException);
    EXPECT_THROW(rtl::StrToBcd("-" + digits39 + ",5"), EBcdOverflowException);
}

TEST(FmtBcd_Conversions, DoublesGoThroughFloatToStrDigits) {
    struct Case {
        double value;
        const char* text;
    };
    // A double is first cut to 15 significant digits, which hides binary noise. For
    // 123456789012345680 the first 15 digits are 123456789012345 and the rest, 680, rounds them up
    // to 123456789012346, followed by three zeros.
    const Case cases[] = {
        {0.1, "0,1"},
        {0.1 + 0.2, "0,3"},  // 0.30000000000000004: 15 digits
        {1.0 / 3, "0,333333333333333"},
        {2.675, "2,675"},
        {-1.5, "-1,5"},
        {0.0, "0"},
        {-0.0, "0"},
        {1e-5, "0,00001"},
        {1e20, "100000000000000000000"},
        {123456789012345680.0, "123456789012346000"},
        {0.9999999999999999, "1"},  // 15 nines round up to 1
        {1e-40, "0"},               // below the 38th decimal
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Str(rtl::DoubleToBcd(c.value)), QString::fromUtf8(c.text)) << c.value;
    }
    EXPECT_THROW(rtl::DoubleToBcd(1e39), EBcdOverflowException);
    // Infinity counts as too large, whereas NaN has no size at all and is reported as
    // EBcdException.
    EXPECT_THROW(rtl::DoubleToBcd(std::numeric_limits<double>::infinity()), EBcdOverflowException);
    EXPECT_THROW(rtl::DoubleToBcd(std::numeric_limits<double>::quiet_NaN()), EBcdException);

    // These are exact comparisons: the conversion has to land on the very double that the literal
    // gives, and an error in the last bit would fail.
    EXPECT_EQ(rtl::BcdToDouble(B("0,1")), 0.1);
    EXPECT_EQ(rtl::BcdToDouble(B("-1234,5678")), -1234.5678);
    EXPECT_EQ(rtl::BcdToDouble(B("0")), 0.0);
    EXPECT_EQ(rtl::BcdToDouble(B("12345678901234567890123456789012345678")),
              12345678901234567890123456789012345678.0);
    EXPECT_EQ(rtl::BcdToDouble(B("0,00000000000000000000000000000000000001")), 1e-38);
}

TEST(FmtBcd_Conversions, CurrencyRoundsTiesToEven) {
    struct Case {
        const char* text;
        Int64 raw;
    };
    // Raw counts ten-thousandths. 0,00015 is 1.5 units and goes to 2, while 0,00025 is 2.5 units
    // and also goes to 2, the even neighbour. In the last row the value passes the minimum by
    // 0.4999 of a unit and is still accepted, so the range applies to the rounded number.
    const Case cases[] = {
        {"1,2345", 12345},
        {"1,23456", 12346},
        {"0,00005", 0},
        {"0,00015", 2},
        {"0,00025", 2},
        {"-0,00015", -2},
        {"0,000051", 1},
        {"-0,00005000001", -1},
        {"12", 120000},
        {"922337203685477,5807", std::numeric_limits<Int64>::max()},
        {"-922337203685477,5808", std::numeric_limits<Int64>::min()},
        {"-922337203685477,58084999", std::numeric_limits<Int64>::min()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rtl::BcdToCurr(B(c.text)).Raw(), c.raw) << c.text;
    }
    EXPECT_THROW(rtl::BcdToCurr(B("922337203685477,5808")), EBcdOverflowException);
    EXPECT_THROW(rtl::BcdToCurr(B("922337203685477,58075")), EBcdOverflowException);  // ties up to odd
    EXPECT_THROW(rtl::BcdToCurr(B("100000000000000000000")), EBcdOverflowException);

    // CurrToBcd keeps the four decimals of Currency as the scale.
    const TBcd c = rtl::CurrToBcd(Currency::FromRaw(-12345));
    EXPECT_EQ(Str(c), "-1,2345");
    EXPECT_EQ(c.Scale, 4);
    // The minimum has no positive counterpart in 64 bits, so a conversion that negated it in that
    // width would break here.
    EXPECT_EQ(rtl::BcdToCurr(rtl::CurrToBcd(Currency::MinValue())), Currency::MinValue());
}

TEST(FmtBcd_Conversions, Int64TruncatesTowardZero) {
    struct Case {
        const char* text;
        Int64 value;
    };
    // The fraction is dropped, not floored: -12,99 gives -12, not -13. It also goes before the
    // range check, so the maximum followed by ,9 still fits, where rounding would push it out.
    const Case cases[] = {
        {"-12,99", -12},
        {"12,99", 12},
        {"0,5", 0},
        {"9223372036854775807,9", std::numeric_limits<Int64>::max()},
        {"-9223372036854775808", std::numeric_limits<Int64>::min()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rtl::BcdToInt64(B(c.text)), c.value) << c.text;
    }
    EXPECT_THROW(rtl::BcdToInt64(B("9223372036854775808")), EBcdOverflowException);
    EXPECT_THROW(rtl::BcdToInt64(B("-9223372036854775809")), EBcdOverflowException);
    EXPECT_EQ(Str(rtl::IntegerToBcd(std::numeric_limits<Int64>::min())), "-9223372036854775808");
    EXPECT_EQ(rtl::IntegerToBcd(-5).Scale, 0);
}

TEST(FmtBcd_Compare, OrdersByValueWhateverTheScale) {
    struct Case {
        const char *a, *b;
        int result;
    };
    // The row with 38 nines against 0 and 38 nines is the hard one: bringing both to the same
    // scale would take 76 digits, far more than a TBcd holds.
    const Case cases[] = {
        {"1,50", "1,5", 0},
        {"0", "-0,000", 0},
        {"-1", "0,5", -1},
        {"0,0000000001", "0", 1},
        {"-2", "-10", 1},
        {"-10", "-2", -1},
        {"99999999999999999999999999999999999999", "0,99999999999999999999999999999999999999", 1},
        {"1,0000000000000000000000000000000000001", "1", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rtl::BcdCompare(B(c.a), B(c.b)), c.result) << c.a << " ? " << c.b;
        // Swapping the operands must flip the sign exactly, since the result is -1, 0 or 1.
        EXPECT_EQ(rtl::BcdCompare(B(c.b), B(c.a)), -c.result) << c.b << " ? " << c.a;
        EXPECT_EQ(B(c.a) == B(c.b), c.result == 0) << c.a << " == " << c.b;
    }
}

TEST(FmtBcd_Compare, VariantsHoldAndCompareTBcd) {
    const QVariant a = QVariant::fromValue(B("1,50"));
    EXPECT_EQ(a.typeId(), qMetaTypeId<TBcd>());
    EXPECT_EQ(a.value<TBcd>(), B("1,5"));
    EXPECT_EQ(a.value<TBcd>().Scale, 2);
    // Variant equality goes through the type's own comparison, so 1,50 and 1,5 match even though
    // the stored scale of 2 survives.
    EXPECT_TRUE(a == QVariant::fromValue(B("1,5")));
    EXPECT_FALSE(a == QVariant::fromValue(B("1,51")));
    EXPECT_STREQ(QMetaType::fromType<TBcd>().name(), "TBcd");
}

// Values held inside Variants (copied, moved, relocated by growing containers) and TBcds at
// 8-byte but not 16-byte addresses (odd elements of an array) keep every bit and compute exactly.
TEST(FmtBcd_Compare, ValuesSurviveVariantsAndEightByteAlignment) {
    const char* Texts[] = {"99999999999999999999999999999999999999",
                           "-99999999999999999999999999999999999999",
                           "0,00000000000000000000000000000000000001",
                           "-0,00000000000000000000000000000000000001",
                           "18446744073709551616,25",  // past 64 bits
                           "-18446744073709551615,5",
                           "-0,5",
                           "0"};
    std::vector<TBcd> Values;
    QVariantList Held;
    for (const char* Text : Texts) {
        // Widens each value to precision 38 at its own scale, so that the Precision check further
        // down has one known answer: "-0,5" becomes precision 38 with scale 1.
        TBcd V = rtl::NormalizeBcd(B(Text), 38, rtl::BcdScale(B(Text)));
        Values.push_back(V);
        Held.append(QVariant::fromValue(V));
    }
    // Growth moves the Variants; copies and assignments share nothing with the originals.
    std::vector<QVariant> Copies;
    // 40 rounds over 8 values make 320 entries. No capacity is reserved, so the vector has to
    // relocate its contents repeatedly.
    for (int Round = 0; Round < 40; ++Round) {
        for (const QVariant& V : Held) {
            Copies.push_back(V);
        }
    }
    QVariant Assigned = Held.first();
    for (qsizetype I = 0; I < Held.size(); ++I) {
        // 8 * 39 skips to the last round, indexes 312 to 319. The 8 is the number of Texts and has
        // to change with it.
        Assigned = Copies[static_cast<size_t>(I) + 8 * 39];
        // Assigned is moved from here and gets a new value before it is used again.
        QVariant Moved = std::move(Assigned);
        const TBcd Back = Moved.value<TBcd>();
        // Compares the raw integer and then the other fields, because == on TBcd would accept a
        // changed scale.
        EXPECT_TRUE(Back.Value == Values[static_cast<size_t>(I)].Value) << Texts[I];
        EXPECT_EQ(Back.Precision, 38) << Texts[I];
        EXPECT_EQ(Back.Scale, Values[static_cast<size_t>(I)].Scale) << Texts[I];
        EXPECT_EQ(Str(Back), Str(B(Texts[I])));
        Assigned = Held[I];
    }

    // Odd elements sit 8 bytes off a 16-byte boundary.
    std::vector<TBcd> Array(6);
    Array[1] = B("-99999999999999999999,99");
    Array[3] = B("0,01");
    // The scales add up, 2 + 2 = 4, so the product is exact. Operands and result all sit at odd
    // indexes.
    Array[5] = rtl::BcdMultiply(Array[1], Array[3]);
    EXPECT_EQ(Str(Array[5]), "-999999999999999999,9999");
    EXPECT_EQ(Str(rtl::BcdAdd(Array[1], Array[3])), "-99999999999999999999,98");
    // The quotient is about -1e-22, far below the decimals that the division keeps, so it becomes
    // zero and loses its sign.
    EXPECT_EQ(Str(rtl::BcdDivide(Array[3], Array[1])), "0");
    // Rounding ,9999 to two decimals carries through all 18 nines and adds a digit.
    EXPECT_EQ(Str(rtl::BcdRound(Array[5], 2)), "-1000000000000000000");
    EXPECT_EQ(rtl::BcdCompare(Array[1], Array[5]), -1);
    // Negating the integer alone flips the sign; the scale stays as it is.
    Array[5].Value = -Array[5].Value;
    EXPECT_EQ(Str(Array[5]), "999999999999999999,9999");
}

TEST(FmtBcd_Arithmetic, SumsDifferencesAndProductsAreExact) {
    enum Op { Add, Sub, Mul };
    struct Case {
        Op op;
        const char *a, *b, *result;
    };
    // In the two smallest products the exact results are 5 and -4 units of the 39th decimal. The
    // first is a tie and moves away from zero to 1 in the 38th; the second falls to zero and
    // prints without a sign.
    const Case cases[] = {
        {Add, "0,1", "0,2", "0,3"},
        {Add, "1,5", "-2,25", "-0,75"},
        {Add, "-1,5", "1,5", "0"},
        {Add, "99999999999999999999999999999999999998", "1", "99999999999999999999999999999999999999"},
        // 39 digits do not fit: the fraction is rounded off
        {Add, "12345678901234567890123456789012345678", "0,5", "12345678901234567890123456789012345679"},
        {Sub, "1", "0,0000000001", "0,9999999999"},
        {Sub, "-1", "-1,25", "0,25"},
        {Sub, "0,3", "0,1", "0,2"},
        {Mul, "1,5", "-2", "-3"},
        {Mul, "0,1", "0,1", "0,01"},
        {Mul, "-0,5", "-0,5", "0,25"},
        {Mul, "12345678901234567890", "1000000000000000000", "12345678901234567890000000000000000000"},
        // 39 decimals rounded to 38, half away from zero
        {Mul, "0,00000000000000000001", "0,0000000000000000005", "0,00000000000000000000000000000000000001"},
        {Mul, "-0,00000000000000000001", "0,0000000000000000004", "0"},
    };
    for (const auto& c : cases) {
        TBcd r;
        switch (c.op) {
            case Add:
                r = rtl::BcdAdd(B(c.a), B(c.b));
                break;
            case Sub:
                r = rtl::BcdSubtract(B(c.a), B(c.b));
                break;
            case Mul:
                r = rtl::BcdMultiply(B(c.a), B(c.b));
                break;
        }
        EXPECT_EQ(Str(r), QString::fromUtf8(c.result)) << c.op << ": " << c.a << ", " << c.b;
    }
    // A product takes the sum of the scales and a sum takes the larger one, which the shortest
    // text could hide if zeros were dropped.
    EXPECT_EQ(rtl::BcdMultiply(B("0,1"), B("0,1")).Scale, 2);
    EXPECT_EQ(rtl::BcdAdd(B("1,5"), B("2,25")).Scale, 2);
    EXPECT_THROW(rtl::BcdAdd(B("99999999999999999999999999999999999999"), B("1")), EBcdOverflowException);
    // The exact result, 38 nines and ,5, has to lose its decimal, and rounding away from zero
    // carries into a 39th digit.
    EXPECT_THROW(rtl::BcdSubtract(B("-99999999999999999999999999999999999999"), B("0,5")),
                 EBcdOverflowException);
    EXPECT_THROW(rtl::BcdMultiply(B("100000000000000000000"), B("10000000000000000000")),
                 EBcdOverflowException);
}

TEST(FmtBcd_Arithmetic, DivisionRoundsHalfAwayFromZero) {
    struct Case {
        const char *a, *b, *result;
        int scale;
    };
    // The quotient's scale is the larger of the operands' scales but at least 8, so 10 / 0,5
    // prints 20 with scale 8. It shrinks when the integer part needs the room: a quotient with 37
    // integer digits leaves one decimal of the 38.
    const Case cases[] = {
        {"1", "3", "0,33333333", 8},
        {"2", "3", "0,66666667", 8},
        {"-2", "3", "-0,66666667", 8},
        {"2", "-3", "-0,66666667", 8},
        {"1", "8", "0,125", 8},
        {"1", "200000000", "0,00000001", 8},  // 0,000000005 is a tie
        {"-1", "200000000", "-0,00000001", 8},
        {"1", "300000000", "0", 8},
        {"10", "0,5", "20", 8},
        {"1,000000000000", "3", "0,333333333333", 12},
        {"1", "3,0000000000", "0,3333333333", 10},
        // the integer part leaves room for one decimal
        {"10000000000000000000000000000000000000", "3", "3333333333333333333333333333333333333,3", 1},
        {"0,00000000000000000000000000000000000001", "0,00000000000000000000000000000000000003",
         "0,33333333333333333333333333333333333333", 38},
    };
    for (const auto& c : cases) {
        const TBcd r = rtl::BcdDivide(B(c.a), B(c.b));
        EXPECT_EQ(Str(r), QString::fromUtf8(c.result)) << c.a << " / " << c.b;
        EXPECT_EQ(r.Scale, c.scale) << c.a << " / " << c.b;
    }
    // A zero divisor is recognised by value, whatever its scale.
    EXPECT_THROW(rtl::BcdDivide(B("1"), B("0,00")), EZeroDivide);
    EXPECT_THROW(rtl::BcdDivide(B("99999999999999999999999999999999999999"), B("0,1")),
                 EBcdOverflowException);
}

TEST(FmtBcd_Rounding, RoundAndNormalizeHalfAwayFromZero) {
    struct Case {
        const char* value;
        int scale;
        const char* result;
    };
    // Rounding to more decimals than the value has, as with 1,5 to 4, only raises the scale; the
    // text does not change.
    const Case cases[] = {
        {"1,005", 2, "1,01"}, {"-1,005", 2, "-1,01"}, {"1,004", 2, "1"},  {"2,5", 0, "3"},
        {"-2,5", 0, "-3"},    {"0,4", 0, "0"},        {"9,999", 2, "10"}, {"1,5", 4, "1,5"},
    };
    for (const auto& c : cases) {
        const TBcd r = rtl::BcdRound(B(c.value), c.scale);
        EXPECT_EQ(Str(r), QString::fromUtf8(c.result)) << c.value << " to " << c.scale;
        EXPECT_EQ(r.Scale, c.scale) << c.value << " to " << c.scale;
    }
    // Asking for one decimal on a 38-digit integer needs a 39th digit, so it overflows although
    // the value would stay the same.
    EXPECT_THROW(rtl::BcdRound(B("12345678901234567890123456789012345678"), 1), EBcdOverflowException);

    // The arguments are total digits, then decimals: precision 5 with scale 2 leaves three integer
    // digits.
    const TBcd n = rtl::NormalizeBcd(B("123,456"), 5, 2);
    EXPECT_EQ(Str(n), "123,46");
    EXPECT_EQ(n.Precision, 5);
    EXPECT_EQ(n.Scale, 2);
    EXPECT_EQ(rtl::NormalizeBcd(B("-0,5"), 1, 0), B("-1"));
    // At scale 2 this is 1234,50, which takes six digits where five are allowed.
    EXPECT_THROW(rtl::NormalizeBcd(B("1234,5"), 5, 2), EBcdOverflowException);
    EXPECT_THROW(rtl::NormalizeBcd(B("999,995"), 5, 2), EBcdOverflowException);  // rounds to 1000,00
    // Unusable limits are refused whatever the value: the precision must lie between 1 and 38, and
    // the scale may not exceed it.
    EXPECT_THROW(rtl::NormalizeBcd(B("1"), 0, 0), EBcdException);
    EXPECT_THROW(rtl::NormalizeBcd(B("1"), 5, 6), EBcdException);
    EXPECT_THROW(rtl::NormalizeBcd(B("1"), 39, 2), EBcdException);
}

TEST(FmtBcd_Rounding, ValuesAlreadyAtTheScaleKeepTheirDigits) {
    // Within and beyond 64 bits of magnitude.
    for (const char* Text : {"0,00", "-12,25", "18446744073709551616,25", "-999999999999999999999999999999999999,99"}) {
        const TBcd V = B(Text);
        // The checks below mean something only if the value already has the target scale, so a
        // mismatch stops the test.
        ASSERT_EQ(V.Scale, 2) << Text;
        const TBcd R = rtl::BcdRound(V, 2);
        EXPECT_EQ(Str(R), Str(V)) << Text;
        EXPECT_EQ(R.Scale, 2) << Text;
        const TBcd N = rtl::NormalizeBcd(V, 38, 2);
        EXPECT_EQ(Str(N), Str(V)) << Text;
        EXPECT_EQ(N.Precision, 38) << Text;
        EXPECT_EQ(N.Scale, 2) << Text;
    }
    // 20 integer digits and 2 decimals make 22. The two calls after this show that limit 22
    // accepts the value and 21 does not, so the precision is enforced even when nothing has to be
    // rounded.
    EXPECT_EQ(rtl::BcdRound(B("18446744073709551616,25"), 2).Precision, 22);
    EXPECT_EQ(rtl::NormalizeBcd(B("18446744073709551616,25"), 22, 2).Precision, 22);
    EXPECT_THROW(rtl::NormalizeBcd(B("18446744073709551616,25"), 21, 2), EBcdOverflowException);
    EXPECT_THROW(rtl::NormalizeBcd(B("1234,50"), 5, 2), EBcdOverflowException);
}

TEST(FmtBcd_Rounding, PrecisionAndScaleIgnoreTrailingZeros) {
    struct Case {
        const char* value;
        int precision, scale;
    };
    // These functions measure the value, not its stored form: 123,4500 counts as 123,45. Integer
    // zeros do count, as in 1200, and so does a zero just after the comma, so 0,05 has precision
    // 2. Zero itself has precision 1.
    const Case cases[] = {
        {"123,4500", 5, 2}, {"0,05", 2, 2}, {"0", 1, 0}, {"0,000", 1, 0}, {"1200", 4, 0}, {"-7,1", 2, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rtl::BcdPrecision(B(c.value)), c.precision) << c.value;
        EXPECT_EQ(rtl::BcdScale(B(c.value)), c.scale) << c.value;
    }
    EXPECT_TRUE(rtl::BcdIsZero(B("-0,00")));
    EXPECT_FALSE(rtl::BcdIsZero(B("0,01")));
}

TEST(FmtBcd_Format, MasksWorkOnTheExactDigits) {
    struct Case {
        const char* mask;
        const char* value;
        const char* result;
    };
    // Inside a mask the point and comma are fixed symbols; the output takes its separators from
    // the settings. Sections apply to positive, negative and zero values in turn, and an empty
    // mask prints the shortest text.
    const Case cases[] = {
        {"#,##0.00", "1234,565", "1.234,57"},
        {"#,##0.00", "-1234,565", "-1.234,57"},
        {"0.00", "-0,004", "0,00"},  // rounds to zero: no sign
        {"#,##0.00;(#,##0.00)", "-1234,5", "(1.234,50)"},
        {"0;-0;'zero'", "0,000", "zero"},
        {"0.###", "2,5", "2,5"},
        {"0.00", "2,675", "2,68"},
        {"", "1,50", "1,5"},
        {"#,##0", "12345678901234567890123456789012345678",
         "12.345.678.901.234.567.890.123.456.789.012.345.678"},
        {"0.00", "12345678901234567890123456789012345678", "12345678901234567890123456789012345678,00"},
        {"0.00000000000000000000", "0,12345678901234567890123", "0,12345678901234567890"},
        {"0.00E+00", "12345", "1,23E+04"},
        {"000", "7", "007"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rtl::FormatBcd(QString::fromUtf8(c.mask), B(c.value)), QString::fromUtf8(c.result))
            << c.mask << " " << c.value;
    }
    // The double 2.675 is 2.67499999999999982...: only the exact value rounds up.
    EXPECT_EQ(rtl::FormatFloat("0.00", 2.675), "2,67");
    TFormatSettings fs = rtl::BrazilianFormatSettings();
    // Both separators change while the mask stays the same, which shows that only the output
    // follows the settings.
    fs.DecimalSeparator = u'.';
    fs.ThousandSeparator = u',';
    EXPECT_EQ(rtl::FormatBcd("#,##0.00", B("1234567,891"), fs), "1,234,567.89");
}
