#include <gtest/gtest.h>

#include <QVariant>
#include <limits>

#include "platform/rtl/Currency.h"
#include "platform/rtl/Exceptions.h"

namespace {
QString Text(const Currency& C) {
    return rtl::CurrToStr(C);
}
}  // namespace

TEST(Currency_Construction, DoublesRoundToFourDecimalsTiesToEven) {
    struct Case {
        double value;
        Int64 raw;
    };
    const Case cases[] = {
        {1.5, 15000},     {0.1, 1000},        {1.03125, 10312},  // exactly 10312.5 ten-thousandths: to even
        {1.09375, 10938}, {-1.03125, -10312}, {0.00005, 1},      // stored above the tie
        {0.00004999, 0},  {-0.00006, -1},     {922337203685477.0, 9223372036854770000LL},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Currency(c.value).Raw(), c.raw) << c.value;
    }
    EXPECT_EQ(Currency(7).Raw(), 70000);
    EXPECT_EQ(Currency(Int64{-922337203685477}).Raw(), -9223372036854770000LL);
    EXPECT_EQ(Currency::FromRaw(12345).Raw(), 12345);
    EXPECT_DOUBLE_EQ(Currency::FromRaw(12345).ToDouble(), 1.2345);
}

TEST(Currency_Construction, OutOfRangeAndNaNRaise) {
    EXPECT_THROW(Currency(1e15), EOverflow);
    EXPECT_THROW(Currency(-1e15), EOverflow);
    EXPECT_THROW(Currency(Int64{922337203685478}), EOverflow);
    EXPECT_THROW(static_cast<void>(Currency(std::numeric_limits<UInt64>::max())), EOverflow);
    EXPECT_THROW(static_cast<void>(Currency(std::numeric_limits<double>::quiet_NaN())), EInvalidOp);
    EXPECT_THROW(static_cast<void>(Currency(std::numeric_limits<double>::infinity())), EOverflow);
}

TEST(Currency_Arithmetic, SumsAreExact) {
    EXPECT_EQ(Currency(0.1) + Currency(0.2), Currency(0.3));
    Currency total;
    for (int i = 0; i < 1000; ++i) {
        total += Currency(0.01);
    }
    EXPECT_EQ(total, Currency(10));
    EXPECT_EQ(Currency(5) - Currency(0.0001), Currency::FromRaw(49999));
    EXPECT_EQ(-Currency(2.5), Currency(-2.5));
}

TEST(Currency_Arithmetic, ProductsAndQuotientsRoundTiesToEven) {
    struct Case {
        Int64 a, b;
        Int64 product, quotient;
    };
    // Raw values: 10001 is 1,0001.
    const Case cases[] = {
        {10001, 15000, 15002, 6667},  // 1,50015 -> 1,5002; 0,66673.. -> 0,6667
        {10003, 15000, 15004, 6669},  // 1,50045 -> 1,5004
        {10000, 30000, 30000, 3333},  // 1/3
        {20000, 30000, 60000, 6667},  // 2/3
        {1, 20000, 2, 0},             // quotient 0,00005: a tie, to even
        {3, 20000, 6, 2},             // quotient 0,00015 -> 0,0002
        {-10001, 15000, -15002, -6667},
        {-3, 20000, -6, -2},
    };
    for (const auto& c : cases) {
        const Currency a = Currency::FromRaw(c.a), b = Currency::FromRaw(c.b);
        EXPECT_EQ((a * b).Raw(), c.product) << c.a << " * " << c.b;
        EXPECT_EQ((a / b).Raw(), c.quotient) << c.a << " / " << c.b;
    }
}

TEST(Currency_Arithmetic, MixedWithIntegersAndDoubles) {
    EXPECT_EQ(Currency(10) * 3, Currency(30));
    EXPECT_EQ(7 - Currency(0.5), Currency(6.5));
    EXPECT_EQ(Currency(100) / 3, Currency::FromRaw(333333));
    EXPECT_EQ(Currency(10) * 0.15, Currency(1.5));
    EXPECT_EQ(Currency(100) / 3.0, Currency::FromRaw(333333));
    EXPECT_EQ(0.5 + Currency(1), Currency(1.5));
    EXPECT_EQ(Currency(1.23456789).Raw(), 12346);
}

TEST(Currency_Arithmetic, ZeroDivisorAndOverflowRaise) {
    EXPECT_THROW(Currency(1) / Currency(), EZeroDivide);
    EXPECT_THROW(Currency(1) / 0, EZeroDivide);
    EXPECT_THROW(Currency(1) / 0.0, EZeroDivide);
    EXPECT_THROW(Currency::MaxValue() + Currency::FromRaw(1), EOverflow);
    EXPECT_THROW(Currency::MinValue() - Currency::FromRaw(1), EOverflow);
    EXPECT_THROW(-Currency::MinValue(), EOverflow);
    EXPECT_THROW(Currency(1e10) * Currency(1e10), EOverflow);
    EXPECT_THROW(Currency(1e14) / Currency(0.01), EOverflow);
    EXPECT_EQ(Currency(-1e14) * Currency(9), Currency(-9e14));  // near the limit, still exact
}

TEST(Currency_Compare, OrdersByValue) {
    EXPECT_LT(Currency(-0.0001), Currency());
    EXPECT_GT(Currency(2), 1);
    EXPECT_EQ(Currency(2), 2);
    EXPECT_NE(Currency(0.3), Currency(0.3001));
    EXPECT_LE(Currency::MinValue(), Currency::MaxValue());
}

TEST(Currency_ToInt64, RoundsTiesToEven) {
    struct Case {
        double value;
        Int64 expected;
    };
    const Case cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {2.5001, 3}, {-0.4999, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(Currency(c.value).ToInt64(), c.expected) << c.value;
    }
    EXPECT_EQ(Currency::MaxValue().ToInt64(), 922337203685478LL);
}

TEST(Currency_CurrToStr, ExactDigitsWithSettings) {
    struct Case {
        Currency value;
        QString general, number2, currency2, fixed0;
    };
    const Case cases[] = {
        {Currency(1234.5), "1234,5", "1.234,50", "R$ 1.234,50", "1235"},
        {Currency(), "0", "0,00", "R$ 0,00", "0"},
        {Currency(-0.0001), "-0,0001", "0,00", "R$ 0,00", "0"},
        {Currency(-1234567.125), "-1234567,125", "-1.234.567,13", "-R$ 1.234.567,13", "-1234567"},
        {Currency(2.5), "2,5", "2,50", "R$ 2,50", "3"},
        {Currency::MaxValue(), "922337203685477,5807", "922.337.203.685.477,58", "R$ 922.337.203.685.477,58",
         "922337203685478"},
        {Currency::MinValue(), "-922337203685477,5808", "-922.337.203.685.477,58",
         "-R$ 922.337.203.685.477,58", "-922337203685478"},
    };
    for (const auto& c : cases) {
        const QString raw = QString::number(c.value.Raw());
        EXPECT_EQ(Text(c.value), c.general) << raw.toStdString();
        EXPECT_EQ(rtl::CurrToStrF(c.value, rtl::ffNumber, 2), c.number2) << raw.toStdString();
        EXPECT_EQ(rtl::CurrToStrF(c.value, rtl::ffCurrency, 2), c.currency2) << raw.toStdString();
        EXPECT_EQ(rtl::CurrToStrF(c.value, rtl::ffFixed, 0), c.fixed0) << raw.toStdString();
    }
    TFormatSettings us = rtl::BrazilianFormatSettings();
    us.DecimalSeparator = u'.';
    us.ThousandSeparator = u',';
    us.CurrencyString = "$";
    us.CurrencyFormat = 0;
    us.NegCurrFormat = 0;
    EXPECT_EQ(rtl::CurrToStr(Currency(1.25), us), "1.25");
    EXPECT_EQ(rtl::CurrToStrF(Currency(-1234.5), rtl::ffCurrency, 2, us), "($1,234.50)");
}

TEST(Currency_StrToCurr, ReadsExactlyAndRoundsTiesToEven) {
    struct Case {
        QString text;
        Int64 raw;
    };
    const Case cases[] = {
        {"1234,5", 12345000},
        {" -0,00005 ", 0},  // an exact tie in the text: to even
        {"0,00015", 2},
        {"0,000149999", 1},
        {"+1e3", 10000000},
        {"1,5E-3", 15},
        {",25", 2500},
        {"7,", 70000},
        {"00000000000000000000012", 120000},
        {"922337203685477,5807", std::numeric_limits<Int64>::max()},
        {"-922337203685477,5808", std::numeric_limits<Int64>::min()},
        {"0,0000000000000000000000001", 0},
    };
    for (const auto& c : cases) {
        Currency v;
        ASSERT_TRUE(rtl::TryStrToCurr(c.text, v)) << c.text.toStdString();
        EXPECT_EQ(v.Raw(), c.raw) << c.text.toStdString();
    }
}

TEST(Currency_StrToCurr, RejectsBadTextAndOutOfRange) {
    const QString cases[] = {"",     " ",    "abc", "1.234,5", "1,2,3",
                             "12x",  "e5",   "1e",  "--1",     "922337203685477,5808",
                             "1e16", "1 000"};
    for (const QString& text : cases) {
        Currency v(9);
        EXPECT_FALSE(rtl::TryStrToCurr(text, v)) << text.toStdString();
        EXPECT_EQ(v, Currency(9)) << text.toStdString();
        EXPECT_EQ(rtl::StrToCurrDef(text, Currency(-1)), Currency(-1)) << text.toStdString();
    }
    try {
        rtl::StrToCurr("1.234,5");
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'1.234,5' não é um valor de ponto flutuante válido");
    }
}

TEST(Currency_FloatToCurr, RejectsWhatCannotBeHeld) {
    EXPECT_EQ(rtl::FloatToCurr(12.34567), Currency::FromRaw(123457));
    Currency c;
    EXPECT_FALSE(rtl::TryFloatToCurr(std::numeric_limits<double>::quiet_NaN(), c));
    EXPECT_FALSE(rtl::TryFloatToCurr(1e19, c));
    try {
        rtl::FloatToCurr(1e20);
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'1E20' não é um valor monetário válido");
    }
}

TEST(Currency_Variant, TravelsInsideQVariant) {
    const QVariant v = QVariant::fromValue(Currency(12.5));
    EXPECT_EQ(v.typeId(), qMetaTypeId<Currency>());
    EXPECT_EQ(v.value<Currency>(), Currency(12.5));
}
