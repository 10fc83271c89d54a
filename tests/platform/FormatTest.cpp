/*
 * Pins down the text that the rtl number and currency functions produce and accept, by comparing
 * it with fixed strings. The larger tests are tables: a local Case struct pairs an input with its
 * expected text, and a loop checks the rows, naming the input in the failure message. Calls
 * without a settings argument depend on the shared rtl::FormatSettings(), and the expected texts
 * assume its Brazilian values, so a test that changes it has to reset it. Tests with other
 * settings pass their own copy instead. The last test changes the process locale and expects the
 * same text as before.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <QVariant>
#include <clocale>
#include <cmath>
#include <functional>
#include <limits>
#include <locale>
#include <string>

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/FormatSettings.h"

namespace {
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// Used in failure messages, where the type matters as much as the value: {5, "x"} shows as "int:5,
// QString:x", which tells a 32-bit argument from a 64-bit one of equal value.
std::string Show(const QVariantList& Args) {
    QStringList parts;
    for (const QVariant& a : Args) {
        parts << QString::fromLatin1(a.typeName()) + ":" + a.toString();
    }
    return parts.join(", ").toStdString();
}

// Returns the message instead of a flag so that tests compare the exact wording. When Call returns
// normally the marker text comes back, which matches no expected message. Exceptions of unrelated
// types pass through to gtest.
QString ConvertErrorOf(const std::function<void()>& Call) {
    try {
        Call();
    } catch (const EConvertError& e) {
        return e.Message();
    }
    return QStringLiteral("<no EConvertError>");
}

// Starts from the Brazilian set, so whatever is not overridden here, such as month names and date
// formats, stays Brazilian. With both currency formats at 0, 5 is written "$5.00" and -5 is
// written "($5.00)".
TFormatSettings UsSettings() {
    TFormatSettings us = rtl::BrazilianFormatSettings();
    us.DecimalSeparator = u'.';
    us.ThousandSeparator = u',';
    us.CurrencyString = "$";
    us.CurrencyFormat = 0;
    us.NegCurrFormat = 0;
    return us;
}
}  // namespace

// The name arrays count from zero: months start at "jan" in slot 0, so "março" is slot 2, and
// weeks start on Sunday, with "dom" in slot 0 and Saturday in slot 6.
TEST(FormatSettings_Defaults, AreBrazilian) {
    const TFormatSettings fs = rtl::BrazilianFormatSettings();
    EXPECT_EQ(fs.DecimalSeparator, u',');
    EXPECT_EQ(fs.ThousandSeparator, u'.');
    EXPECT_EQ(fs.DateSeparator, u'/');
    EXPECT_EQ(fs.TimeSeparator, u':');
    EXPECT_EQ(fs.ListSeparator, u';');
    EXPECT_EQ(fs.ShortDateFormat, "dd/mm/yyyy");
    EXPECT_EQ(fs.ShortTimeFormat, "hh:nn");
    EXPECT_EQ(fs.LongTimeFormat, "hh:nn:ss");
    EXPECT_EQ(fs.CurrencyString, "R$");
    EXPECT_EQ(fs.CurrencyDecimals, 2);
    EXPECT_EQ(fs.ShortMonthNames[0], "jan");
    EXPECT_EQ(fs.ShortMonthNames[11], "dez");
    EXPECT_EQ(fs.LongMonthNames[2], "março");
    EXPECT_EQ(fs.ShortDayNames[0], "dom");
    EXPECT_EQ(fs.ShortDayNames[6], "sáb");
    EXPECT_EQ(fs.LongDayNames[6], "sábado");
    EXPECT_EQ(fs.TwoDigitYearCenturyWindow, 50);
}

TEST(FormatSettings_Global, IsMutableAndResettable) {
    // The call gives access to the shared settings themselves, so the assignment changes what the
    // next FloatToStr writes.
    rtl::FormatSettings().DecimalSeparator = u'.';
    EXPECT_EQ(rtl::FloatToStr(1.5), "1.5");
    EXPECT_EQ(rtl::BrazilianFormatSettings().DecimalSeparator, u',');  // copies are fresh
    // Later tests in this process rely on the Brazilian values. The checks above are EXPECT and
    // not ASSERT, so a failure there still reaches this reset.
    rtl::ResetFormatSettings();
    EXPECT_EQ(rtl::FloatToStr(1.5), "1,5");
}

TEST(Format_Specifiers, ProduceThePlatformText) {
    struct Case {
        QString fmt;
        QVariantList args;
        QString expected;
    };
    // Precision on an integer is a minimum digit count without the sign: "%.5d" turns -42 into
    // "-00042". "%u" and "%x" wrap at the width of the argument's type, so an int -1 gives
    // 4294967295 and a qlonglong -1 gives 18446744073709551615. An index also moves the running
    // position: in "%d %d %0:d %d" the third specifier goes back to 10 and the fourth continues
    // with 20. A '*' takes its number from the list before the value, so {5, 42} is width 5, value
    // 42.
    const Case cases[] = {
        {"%d", {42}, "42"},
        {"%5d|%-5d|", {42, 42}, "   42|42   |"},
        {"%.5d", {-42}, "-00042"},
        {"%3.1d", {7}, "  7"},
        {"%d", {qlonglong(std::numeric_limits<qint64>::min())}, "-9223372036854775808"},
        {"%d", {qulonglong(18446744073709551615ULL)}, "18446744073709551615"},
        {"%u", {-1}, "4294967295"},
        {"%u", {qlonglong(-1)}, "18446744073709551615"},
        {"%x %.4x %X", {255, 255, 3054}, "FF 00FF BEE"},
        {"%x", {-1}, "FFFFFFFF"},
        {"%x", {qlonglong(-1)}, "FFFFFFFFFFFFFFFF"},
        {"%s|%.2s|%5s|%-5s|", {"abc", "abc", "abc", "abc"}, "abc|ab|  abc|abc  |"},
        {"%2s", {"abcd"}, "abcd"},
        {"%s%s", {QChar(u'ç'), QString()}, "ç"},
        {"%f", {3.14159}, "3,14"},
        {"%.3f|%.0f|%.0f", {3.14159, 2.5, -2.5}, "3,142|3|-3"},
        {"%f", {-0.001}, "0,00"},
        {"%f", {5}, "5,00"},
        {"%.2f", {QVariant::fromValue(Currency(0.125))}, "0,13"},
        {"%e", {1234.5}, "1,23450000000000E+003"},
        {"%.3e", {-0.000123}, "-1,23E-004"},
        {"%g|%g|%g", {1234.5, 0.5, 100}, "1234,5|0,5|100"},
        {"%n", {1234.5}, "1.234,50"},
        {"%.0n", {1234567.0}, "1.234.567"},
        {"%n", {-1234567.891}, "-1.234.567,89"},
        {"%m", {-5}, "-R$ 5,00"},
        {"%m", {1234.5}, "R$ 1.234,50"},
        {"%.0m", {0.4}, "R$ 0"},
        {"%m", {QVariant::fromValue(Currency(-0.005))}, "-R$ 0,01"},
        {"%12m|", {-5.0}, "    -R$ 5,00|"},
        {"%f %f %f", {NaN, Inf, -Inf}, "NAN INF -INF"},
        {"%p", {QVariant::fromValue(reinterpret_cast<void*>(0x12AB))}, "00000000000012AB"},
        {"100%% %s", {"ok"}, "100% ok"},
        {"%1:s %0:s", {"a", "b"}, "b a"},
        {"%d %d %0:d %d", {10, 20}, "10 20 10 20"},
        {"%*d|", {5, 42}, "   42|"},
        {"%-*.*f|", {8, 3, 3.14159}, "3,142   |"},
        {"%.*s", {2, "abcdef"}, "ab"},
        {"%D %S", {1, "x"}, "1 x"},
        {"sem argumentos", {}, "sem argumentos"},
        {"%s", {QStringLiteral("ação")}, "ação"},
    };
    for (const auto& c : cases) {
        QString out;
        // Caught per row, so that a format that raises is reported with its text and the remaining
        // rows still run.
        try {
            out = rtl::Format(c.fmt, c.args);
        } catch (const Exception& e) {
            ADD_FAILURE() << c.fmt.toStdString() << " raised " << e.what();
            continue;
        }
        EXPECT_EQ(out, c.expected) << c.fmt.toStdString() << " with " << Show(c.args);
    }
}

TEST(Format_Specifiers, UseExplicitSettings) {
    const TFormatSettings us = UsSettings();
    // The same specifiers give "1.234,50" and "R$ 5,00" under the global settings, so a specifier
    // that ignored the argument would show up here.
    EXPECT_EQ(rtl::Format("%n|%m|%m|%f", {1234.5, 5.0, -5.0, 0.5}, us), "1,234.50|$5.00|($5.00)|0.50");
}

TEST(Format_Errors, RaiseConvertErrorWithTheFormat) {
    struct Case {
        QString fmt;
        QVariantList args;
        QString message;
    };
    // Two messages are told apart: one for a bad specifier or an argument of the wrong type, one
    // for a list that is too short. Types are strict: "%s" refuses an int, "%f" refuses text and
    // bool. The message quotes the whole format and not just the specifier, as "Valor: %s" shows.
    // "%1:d" with one argument runs short because indexes count from zero, and "%*d" with an empty
    // list already lacks its width.
    const Case cases[] = {
        {"%d", {"x"}, "Formato '%d' inválido ou incompatível com o argumento"},
        {"%d", {1.5}, "Formato '%d' inválido ou incompatível com o argumento"},
        {"Valor: %s", {1}, "Formato 'Valor: %s' inválido ou incompatível com o argumento"},
        {"%f", {"1,5"}, "Formato '%f' inválido ou incompatível com o argumento"},
        {"%f", {true}, "Formato '%f' inválido ou incompatível com o argumento"},
        {"%q", {1}, "Formato '%q' inválido ou incompatível com o argumento"},
        {"abc %", {}, "Formato 'abc %' inválido ou incompatível com o argumento"},
        {"%*d", {"x", 1}, "Formato '%*d' inválido ou incompatível com o argumento"},
        {"%p", {1}, "Formato '%p' inválido ou incompatível com o argumento"},
        {"%d", {}, "Nenhum argumento para o formato '%d'"},
        {"%s %s", {"a"}, "Nenhum argumento para o formato '%s %s'"},
        {"%1:d", {5}, "Nenhum argumento para o formato '%1:d'"},
        {"%*d", {}, "Nenhum argumento para o formato '%*d'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ConvertErrorOf([&] { rtl::Format(c.fmt, c.args); }), c.message) << c.fmt.toStdString();
    }
}

TEST(Format_Errors, CreateFmtFormatsTheMessage) {
    // CreateFmt returns the exception object without throwing it, so the message can be read
    // directly from the result.
    EXPECT_EQ(EConvertError::CreateFmt("Linha %d: %s", {3, "erro"}).Message(), "Linha 3: erro");
}

TEST(FormatFloat_Masks, FormatLikeThePlatform) {
    struct Case {
        QString mask;
        double value;
        QString expected;
    };
    // Sections are split at ';' in the order positive, negative, zero. The section is picked after
    // rounding, so -0.001 under two decimals takes the zero section. Digits beyond the
    // placeholders go in front of the first one: "00-00" turns 123456 into "1234-56". Rounding can
    // lengthen the number, as when 999.995 carries to 1000 and gains a separator. In scientific
    // masks the integer placeholders set the exponent: "00.0E+0" writes 1234 as 12,3 times ten
    // squared, and "E-" leaves out the plus sign that "E+" writes.
    const Case cases[] = {
        {"#,##0.00", 1234.5, "1.234,50"},
        {"#,##0.00", -1234.5, "-1.234,50"},
        {"#,##0.00", 0, "0,00"},
        {"#,##0.00", 0.5, "0,50"},
        {"#,##0.00", 1234567.891, "1.234.567,89"},
        {"#,##0.00", 999.995, "1.000,00"},
        // more than 18 integer digits: the general form, unless the section is scientific
        {"#,##0.00", 1e20, "1E20"},
        {"#,##0.00", -1e20, "-1E20"},
        {"0.00;(0.00)", -1.5e19, "-1,5E19"},  // the negative section is not used either
        {"0", 1e18, "1E18"},
        {"0", 123456789012345678.0, "123456789012345680"},  // 18 digits: the mask, digits as held
        {"0.00", 1.0 / 3 * 1e30, "3,33333333333333E29"},
        {"0.00E+00", 1e20, "1,00E+20"},
        {"0.00;0.00E+00", -1e20, "1,00E+20"},  // a negative section writes no sign
        {"#,##0.00", -0.001, "0,00"},          // rounds to zero: no sign
        {"#,##0", 1234567, "1.234.567"},
        {"#,##0", 123, "123"},
        {"0,000", 5, "0.005"},  // grouping runs through forced zeros
        {"#,#", 1234567, "1.234.567"},
        {"0.###", 1.5, "1,5"},
        {"0.###", 2, "2"},
        {"0.###", 1.23456, "1,235"},
        {"0.0##", 2, "2,0"},
        {"0", 2.5, "3"},  // half away from zero
        {"0", -2.5, "-3"},
        {"0", 0.4, "0"},
        {"0", -0.4, "0"},
        {"#", 0, ""},
        {"#", 12, "12"},
        {"#.##", 0.5, ",5"},
        {"000", 7, "007"},
        {"00-00", 1234, "12-34"},
        {"00-00", 123456, "1234-56"},
        {"0.00", 0.125, "0,13"},
        {"0.00", 2.675, "2,67"},  // 2.67499999999999982 as stored
        {"0.00", 1.005, "1,00"},
        {"0.00", 1.125, "1,13"},
        {"0.00", 1e-20, "0,00"},
        {"0.000000000000000000", 0.1, "0,100000000000000006"},  // the 18 digits held
        {"0.00;(0.00)", -5, "(5,00)"},
        {"0.00;(0.00)", 5, "5,00"},
        {"0.00;(0.00);zero", 0, "zero"},
        {"0.00;(0.00);\"nada\"", -0.001, "nada"},  // rounds to zero: zero section
        {"0.00;;zero", -5, "-5,00"},               // empty section: the positive one, with sign
        {"0.00;", -5, "-5,00"},
        {"0.00E+00", 1234.5, "1,23E+03"},
        {"0.00E-00", 1234.5, "1,23E03"},
        {"0.00e-00", 0.00012345, "1,23e-04"},
        {"0.00E+00", -1234.5, "-1,23E+03"},
        {"0.###E+0", 1500, "1,5E+3"},
        {"00.0E+0", 1234, "12,3E+2"},
        {"0E+00", 0, "0E+00"},
        {"0.0E+0000", 1e100, "1,0E+0100"},
        {"'R$ '#,##0.00", 5, "R$ 5,00"},
        {"'R$ '#,##0.00", -5, "-R$ 5,00"},
        {"#,##0.00 \"kg\"", 12.5, "12,50 kg"},
        {"0.0%", 0.5, "0,5%"},  // percent is a literal
        {"Total: 0", 3, "Total: 3"},
        {"'a;b'0", 3, "a;b3"},  // a quoted ';' does not split sections
        {"", 1.5, "1,5"},
        {"0.00", NaN, "NAN"},
        {"0.00", -Inf, "-INF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rtl::FormatFloat(c.mask, c.value), c.expected)
            << c.mask.toStdString() << " with " << c.value;
    }
}

TEST(FormatFloat_Masks, UseExplicitSettings) {
    const TFormatSettings us = UsSettings();
    EXPECT_EQ(rtl::FormatFloat("#,##0.00", 1234.5, us), "1,234.50");
    TFormatSettings noGroup = rtl::BrazilianFormatSettings();
    // A null character stands for no separator: the comma in the mask then groups nothing, and no
    // NUL character may end up in the text.
    noGroup.ThousandSeparator = QChar();
    EXPECT_EQ(rtl::FormatFloat("#,##0.00", 1234.5, noGroup), "1234,50");
}

TEST(FormatCurr_Masks, FormatExactDigits) {
    struct Case {
        QString mask;
        Currency value;
        QString expected;
    };
    // Currency is kept as an integer count of ten-thousandths, so its largest value has 19
    // significant digits, more than a double can hold. Formatting by way of a double would spoil
    // the last digits of the MaxValue row. Halves round away from zero here too: -0.005 becomes
    // "-0,01" and keeps its sign because the result is not zero.
    const Case cases[] = {
        {"#,##0.00", Currency(1234.565), "1.234,57"},
        {"#,##0.00", Currency(-0.005), "-0,01"},
        {"0.0000", Currency::MaxValue(), "922337203685477,5807"},
        {"#,##0.00", Currency::MinValue(), "-922.337.203.685.477,58"},
        {"", Currency(1.5), "1,5"},
        {"0;(0);-", Currency(), "-"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rtl::FormatCurr(c.mask, c.value), c.expected)
            << c.mask.toStdString() << " " << c.value.Raw();
    }
}

TEST(FloatToStr_General, FifteenSignificantDigits) {
    struct Case {
        double value;
        QString expected;
    };
    // Rounding to 15 significant digits hides binary noise: 0.1 + 0.2 is stored as
    // 0.30000000000000004 and comes out as "0,3". The plain form ends where the integer part would
    // need a 16th digit, so 123456789012345 is written out but 1e15 becomes "1E15". On the small
    // side 0.0001 is still plain and 1e-5 is not. Negative zero loses its sign.
    const Case cases[] = {
        {1.0 / 3, "0,333333333333333"},
        {2.0 / 3, "0,666666666666667"},
        {1e20, "1E20"},
        {1e-5, "1E-5"},
        {0.0001, "0,0001"},
        {123456789012345678.0, "1,23456789012346E17"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {0.1 + 0.2, "0,3"},
        {-1.5, "-1,5"},
        {0, "0"},
        {-0.0, "0"},
        {100, "100"},
        {2.5e-10, "2,5E-10"},
        {1.7976931348623157e308, "1,79769313486232E308"},
        {5e-324, "4,94065645841247E-324"},
        {NaN, "NAN"},
        {Inf, "INF"},
        {-Inf, "-INF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rtl::FloatToStr(c.value), c.expected) << c.value;
    }
}

TEST(FloatToStrF_Layouts, FollowFormatPrecisionAndDigits) {
    struct Case {
        double value;
        rtl::TFloatFormat format;
        int precision, digits;
        QString expected;
    };
    // The meaning of digits depends on the format. For ffFixed, ffNumber and ffCurrency it is the
    // number of decimals; for ffExponent and ffGeneral it is the minimum number of exponent
    // digits, so 1e-7 with 2 gives "1E-07". Precision is applied first: 1.23456 at precision 3 is
    // cut to 1,23 and then padded to four decimals as "1,2300".
    const Case cases[] = {
        {1234.5678, rtl::ffFixed, 15, 2, "1234,57"},
        {1234.5678, rtl::ffNumber, 15, 2, "1.234,57"},
        {1234.5678, rtl::ffCurrency, 15, 2, "R$ 1.234,57"},
        {-1234.5678, rtl::ffCurrency, 15, 2, "-R$ 1.234,57"},
        {1234.5678, rtl::ffExponent, 5, 2, "1,2346E+03"},
        {-0.00012, rtl::ffExponent, 3, 0, "-1,20E-4"},
        {0, rtl::ffExponent, 4, 2, "0,000E+00"},
        {1234.5678, rtl::ffGeneral, 5, 0, "1234,6"},
        {1234.5678, rtl::ffGeneral, 3, 0, "1,23E3"},
        {1e-7, rtl::ffGeneral, 15, 2, "1E-07"},
        {1.23456, rtl::ffFixed, 3, 4, "1,2300"},    // precision limits the significant digits
        {123456.0, rtl::ffFixed, 4, 2, "1,235E5"},  // more integer digits than the precision
        {0.5, rtl::ffFixed, 15, 0, "1"},
        {-0.004, rtl::ffFixed, 15, 2, "0,00"},
        {1e15, rtl::ffNumber, 18, 0, "1.000.000.000.000.000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rtl::FloatToStrF(c.value, c.format, c.precision, c.digits), c.expected)
            << c.value << " format " << c.format << " " << c.precision << "," << c.digits;
    }
}

TEST(StrToFloat_Syntax, AcceptsThePlatformForm) {
    struct Case {
        QString text;
        double expected;
    };
    // Blanks around the number are accepted, and digits may be missing on one side of the comma,
    // as in "+,5" and "7,". A value too small for a double reads as 0, whereas one too large is an
    // error in the next test.
    const Case cases[] = {
        {"1,5", 1.5},    {" -2,5e3 ", -2500},
        {"+,5", 0.5},    {"1E-5", 1e-5},
        {"7,", 7},       {"0,1", 0.1},
        {"1e-400", 0},   {"123456789012345678901234567890", 1.2345678901234568e29},
        {"0000,000", 0}, {"-0", -0.0},
    };
    for (const auto& c : cases) {
        double v = 0;
        ASSERT_TRUE(rtl::TryStrToFloat(c.text, v)) << c.text.toStdString();
        EXPECT_EQ(v, c.expected) << c.text.toStdString();
        EXPECT_EQ(rtl::StrToFloat(c.text), c.expected) << c.text.toStdString();
    }
}

TEST(StrToFloat_Syntax, RejectsGarbageAndThousands) {
    // "1.234,5" fails because text with thousand separators is not read, although FormatFloat can
    // write it. A tab does not count as a blank, a lone "," has no digits, and hexadecimal, "inf"
    // and "nan" are refused.
    const QString cases[] = {"",    " ",     "abc",  "1.5", "1.234,5", "1,2,3", "1e", "e1",  "1 5",
                             "--1", "1e400", "0x10", "inf", "nan",     ",",     "-",  "1e+", "\t1"};
    for (const QString& text : cases) {
        // A failed parse must leave the caller's variable as it was; 42 is the value that has to
        // survive.
        double v = 42;
        EXPECT_FALSE(rtl::TryStrToFloat(text, v)) << text.toStdString();
        EXPECT_EQ(v, 42) << text.toStdString();
        EXPECT_EQ(rtl::StrToFloatDef(text, -1), -1) << text.toStdString();
    }
    EXPECT_EQ(ConvertErrorOf([] { rtl::StrToFloat("x"); }), "'x' não é um valor de ponto flutuante válido");
}

TEST(StrToFloat_Syntax, UsesTheSettingsSeparator) {
    const TFormatSettings us = UsSettings();
    EXPECT_EQ(rtl::StrToFloat("1.5", us), 1.5);
    double v;
    // With these settings the comma is the thousand separator, so "1,5" is refused and not read as
    // 15.
    EXPECT_FALSE(rtl::TryStrToFloat("1,5", v, us));
}

TEST(FloatToStr_RoundTrip, FifteenDigitsReadBack) {
    const double values[] = {0.1, 1.0 / 3, 123.456, 1e-10, 9.87654321e15, -42.125, 6.02214076e23};
    for (const double v : values) {
        const double back = rtl::StrToFloat(rtl::FloatToStr(v));
        // Fifteen digits do not restore every bit, so the tolerance is relative. For 1/3 the text
        // is "0,333333333333333", off by about 3.3e-16, while the limit is about 3.3e-15.
        EXPECT_NEAR(back, v, std::fabs(v) * 1e-14) << v;
    }
}

// Output must not depend on the C/C++ locale or Qt's default locale.
TEST(Format_Locale, ResultsIgnoreTheMachineLocale) {
    const auto sample = [] {
        QStringList out;
        out << rtl::FormatFloat("#,##0.00", 1234567.891) << rtl::FloatToStr(1.0 / 3) << rtl::FloatToStr(1e20)
            << rtl::Format("%n|%m|%e|%.3f|%d", {1234.5, -5, 0.5, 2.0 / 3, 1234567})
            << rtl::FloatToStrF(1234.5, rtl::ffCurrency, 15, 2) << rtl::CurrToStr(Currency(1234.5))
            << QString::number(rtl::StrToFloat("1234,5"), 'g', 17)
            << QString::number(rtl::StrToCurr("1234,5").Raw())
            << rtl::FormatDateTime("dddd, d' de 'mmmm' de 'yyyy hh:nn:ss,zzz ampm",
                                   rtl::EncodeDateTime(2024, 3, 9, 14, 3, 59, 125))
            << rtl::DateTimeToStr(rtl::StrToDateTime("09/03/2024 14:03:59"));
        return out.join(u'\n');
    };
    // Copied into a std::string because later setlocale calls may overwrite the buffer that the
    // returned pointer refers to.
    const std::string savedC = std::setlocale(LC_ALL, nullptr);
    // A default-constructed std::locale is a copy of the current global one, and a
    // default-constructed QLocale is likewise Qt's current default.
    const std::locale savedCpp;
    const QLocale savedQt;

    std::setlocale(LC_ALL, "C");
    std::locale::global(std::locale::classic());
    const QString baseline = sample();
    // Anchors the baseline to a known text; otherwise results that were wrong in the same way
    // under each locale would still match.
    EXPECT_EQ(baseline.section(u'\n', 0, 0), "1.234.567,89");

    int tried = 0;
    for (const char* name : {"pt_BR.UTF-8", "pt_BR.utf8", "en_US.UTF-8", "en_US.utf8", "de_DE.UTF-8"}) {
        // A null result means the locale is not installed. This test has to come first, because
        // std::locale(name) below throws for an unknown name.
        if (!std::setlocale(LC_ALL, name)) {
            continue;
        }
        ++tried;
        std::locale::global(std::locale(name));
        // The part before the dot is the name QLocale takes, for example "pt_BR" from
        // "pt_BR.UTF-8".
        QLocale::setDefault(QLocale(QString::fromLatin1(name).section(u'.', 0, 0)));
        EXPECT_EQ(sample(), baseline) << name;
    }
    // These settings belong to the whole process, so they are put back before the check below,
    // where FAIL returns from the test at once.
    std::setlocale(LC_ALL, savedC.c_str());
    std::locale::global(savedCpp);
    QLocale::setDefault(savedQt);
    // With no locale installed the loop compared nothing, and passing would prove nothing.
    if (tried == 0) {
        FAIL() << "no pt_BR, en_US or de_DE locale: scripts/install-deps generates pt_BR.UTF-8 and en_US.UTF-8";
    }
}
