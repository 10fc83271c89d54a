/*
 * Pins down the rounding, sign, division and text conversions of the nUtil number helpers, largely
 * through tables of input and expected result that go row by row through one function. The tests
 * on number text run on the NumerosTest fixture, because the separators come from shared format
 * settings that one of them changes. Apart from that test, the tables expect the settings as
 * reset, with a comma for decimals and a dot for thousands. The rest are pure calculations and use
 * plain TEST. Where a value has no sensible result, the exception type is part of the contract.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/nUtil/Numeros.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "tests/support/TestUtil.h"

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Infinito = std::numeric_limits<double>::infinity();

class NumerosTest : public ::testing::Test {
protected:
    // Runs after a failed test too, so separators changed by one test don't reach the next one.
    void TearDown() override { rtl::ResetFormatSettings(); }
};

TEST(Sinal, GivesTheSignAndRefusesNaN) {
    EXPECT_EQ(nUtil::Sinal(-0.001), -1);
    EXPECT_EQ(nUtil::Sinal(0.0), 0);
    // Negative zero compares equal to zero, so it has no sign here even though its sign bit is
    // set.
    EXPECT_EQ(nUtil::Sinal(-0.0), 0);
    EXPECT_EQ(nUtil::Sinal(1e300), 1);
    EXPECT_EQ(nUtil::Sinal(-Infinito), -1);
    // NaN is neither below, above nor equal to zero, so none of the three answers would be true.
    EXPECT_THROW(nUtil::Sinal(NaN), EInvalidOp);
}

TEST(ArredondarParaInteiro, RoundsHalvesAwayFromZeroJudgedOnTheFractionsText) {
    struct Case {
        double Valor;
        Int64 Esperado;
    };
    // Without the text rule, 0.49999999999999994 would give 0, as it lies just below a half. With
    // 15 significant digits its text becomes 0,5 and it goes up to 1. The literal
    // 9007199254740993.0 is 2^53 + 1, which a double can't hold; it is already 9007199254740992
    // before the call.
    const Case Cases[] = {
        {2.5, 3},
        {-2.5, -3},
        {2.4999, 2},
        {-2.4999, -2},
        {0.5, 1},
        {1.5, 2},                  // not ties to even
        {0.49999999999999994, 1},  // the fraction's text is 0,5
        {-0.49999999999999994, -1},
        {3.4999999999999996, 4},  // 0.4999999999999996 has 16 significant digits
        {0.4999999999999, 0},     // 13 digits survive the text
        {0.0, 0},
        {-7.0, -7},
        {9007199254740993.0, 9007199254740992},  // no fraction left at this size
    };
    for (const Case& C : Cases)
        EXPECT_EQ(nUtil::ArredondarParaInteiro(C.Valor), C.Esperado) << C.Valor;
}

TEST(ArredondarParaInteiro, RaisesInsteadOfReturningGarbage) {
    // 1e19 is past the Int64 maximum of about 9.22e18, and converting such a double to an integer
    // is undefined in C++, so the range has to be checked first.
    for (const double Valor : {NaN, Infinito, -Infinito, 1e19, -1e19})
        EXPECT_THROW(nUtil::ArredondarParaInteiro(Valor), EInvalidOp) << Valor;
}

TEST(Arredondar, RoundsToPlacesAndCutsTheIntegerPartForNegativePlaces) {
    struct Case {
        double Valor;
        // Positive counts decimals, zero rounds to an integer, negative counts characters replaced
        // by zeros from the right.
        Integer Casas;
        double Esperado;
    };
    // Two paths are covered. With places, 2.675 becomes 267.5, rounds to 268 and returns as 2.68.
    // With negative places the integer's text is cut: "-1567" with -2 becomes "-1500", with -4 it
    // becomes "-0000", and with -5 the minus goes as well. The last row matters because the
    // smallest Integer has no positive counterpart, so simply negating it would overflow.
    const Case Cases[] = {
        {2.675, 2, 2.68},  // 267.5 after scaling
        {-2.675, 2, -2.68},
        {0.125, 2, 0.13},
        {1.005, 2, 1.0},  // 100.49999999999999 after scaling
        {1567.5, 0, 1568},
        {-2.5, 0, -3},
        {0.0, 5, 0},
        {-1567, -2, -1500},  // cut, not rounded
        {1567, -2, 1500},
        {1599, -2, 1500},
        {1567.6, -1, 1560},  // rounded to an integer first: 1568
        {-1567, -5, 0},      // the minus sign is replaced too
        {-1567, -4, 0},
        {1567, -9, 0},  // never more characters than the text has
        {1567, std::numeric_limits<Integer>::min(), 0},
    };
    for (const Case& C : Cases) {
        const double Resultado = nUtil::Arredondar(C.Valor, C.Casas);
        // Compares within a few units in the last place, since scaling up and back may not give
        // the exact literal.
        EXPECT_DOUBLE_EQ(Resultado, C.Esperado) << C.Valor << " with " << C.Casas;
        // The comparison above takes -0 and 0 as equal, so the sign bit needs its own check;
        // "-0000" is a row that could leave one.
        EXPECT_FALSE(std::signbit(Resultado) && Resultado == 0)
            << "-0 for " << C.Valor << " with " << C.Casas;
    }
}

TEST(Arredondar, RaisesOnOverflowAndInvalidValues) {
    // 1e300 times 10^10 would be 1e310, past the largest double of about 1.8e308. In the next line
    // the factor 10^400 is already too large, whatever the value.
    EXPECT_THROW(nUtil::Arredondar(1e300, 10), EOverflow);
    EXPECT_THROW(nUtil::Arredondar(1.0, 400), EOverflow);
    // 1e20 still fits a double, so this is the integer step refusing, with EInvalidOp and not
    // EOverflow.
    EXPECT_THROW(nUtil::Arredondar(1e17, 3), EInvalidOp);  // beyond Int64 once scaled
    EXPECT_THROW(nUtil::Arredondar(NaN, 2), EInvalidOp);
    EXPECT_THROW(nUtil::Arredondar(Infinito, 0), EInvalidOp);
    EXPECT_THROW(nUtil::Arredondar(-Infinito, -2), EInvalidOp);
}

TEST(Dividir, GivesZeroForAZeroDivisorAndRaisesForNaNOrOverflow) {
    EXPECT_DOUBLE_EQ(nUtil::Dividir(7, 2), 3.5);
    EXPECT_DOUBLE_EQ(nUtil::Dividir(7, 0), 0);
    EXPECT_DOUBLE_EQ(nUtil::Dividir(0, 0), 0);
    // A zero divisor decides the result before the dividend is looked at, so even NaN gives 0.
    EXPECT_DOUBLE_EQ(nUtil::Dividir(NaN, 0), 0);
    EXPECT_DOUBLE_EQ(nUtil::Dividir(-1, -0.0), 0);
    EXPECT_THROW(nUtil::Dividir(1, NaN), EInvalidOp);
    EXPECT_THROW(nUtil::Dividir(NaN, 2), EInvalidOp);
    EXPECT_THROW(nUtil::Dividir(1e300, 1e-300), EOverflow);
    // An infinite dividend counts as overflow, while NaN on either side of a nonzero division is
    // an invalid operation.
    EXPECT_THROW(nUtil::Dividir(Infinito, 2), EOverflow);
}

TEST_F(NumerosTest, LimparNumeroKeepsDigitsDecimalSeparatorAndALeadingMinus) {
    struct Case {
        const char* Texto;
        const char* Esperado;
    };
    // The cleaning doesn't judge whether the result is a number: "1,2,3" keeps both commas and
    // "abc" becomes empty. Refusing such text is left to the conversion that follows.
    const Case Cases[] = {
        {"1.234,56", "1234,56"},
        {"R$ -12,5", "-12,5"},  // a minus before the first digit stays
        {"-R$ 5", "-5"},
        {" - 3", "-3"},
        {"12-5", "125"},  // a minus after a digit is dropped
        {"5-", "5"},
        {"--5", "-5"},
        {"10%", "10"},
        {"1,2,3", "1,2,3"},
        {"abc", ""},
        {"", ""},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(nUtil::LimparNumero(C.Texto), C.Esperado) << C.Texto;
}

TEST_F(NumerosTest, LimparNumeroFollowsTheFormatSettings) {
    rtl::FormatSettings().DecimalSeparator = u'.';
    rtl::FormatSettings().ThousandSeparator = u',';
    EXPECT_EQ(nUtil::LimparNumero("1,234.56"), "1234.56");
    EXPECT_DOUBLE_EQ(nUtil::StrParaFloat("US$ 1,234.5"), 1234.5);
    EXPECT_DOUBLE_EQ(nUtil::StrParaFloat("."), 0);
    // Equal separators: nothing is taken for a thousand separator.
    rtl::FormatSettings().ThousandSeparator = u'.';
    // If the dot were dropped as a thousand separator, this would give "15".
    EXPECT_EQ(nUtil::LimparNumero("1.5"), "1.5");
}

TEST_F(NumerosTest, StrParaFloatReadsTidiedText) {
    struct Case {
        const char* Texto;
        double Esperado;
    };
    const Case Cases[] = {
        {"1.234,56", 1234.56}, {"R$ -12,5", -12.5},  // stays negative
        {"R$ 1.000", 1000},    {",", 0},             // a lone decimal separator
        {"-,5", -0.5},         {"12-5", 125},
        {"  7  ", 7},          {"0,1", 0.1},
    };
    for (const Case& C : Cases)
        EXPECT_DOUBLE_EQ(nUtil::StrParaFloat(C.Texto), C.Esperado) << C.Texto;
}

TEST_F(NumerosTest, StrParaFloatLetsTheConversionErrorPass) {
    // A 1 followed by 400 zeros is beyond the range of a double; it must raise and not come back
    // as infinity.
    const QString Enorme = "1" + QString(400, u'0');
    for (const QString& Texto : {QString(), QString("-"), QString("abc"), QString("1,2,3"), Enorme})
        EXPECT_THROW(nUtil::StrParaFloat(Texto), EConvertError) << Texto.toStdString();
}

TEST_F(NumerosTest, StrParaFloatDefAndTryStrParaFloatNeverRaise) {
    struct Case {
        const char* Texto;
        double Padrao;
        double Esperado;
    };
    // The default 7 differs from 0, which lets the first row tell a converted lone separator from
    // a failed conversion.
    const Case Cases[] = {
        {",", 7, 0},  // the lone separator is 0, not the default
        {"", 7, 7},  {"-", 7, 7}, {"x", 7, 7}, {"1.234,5", 7, 1234.5},
    };
    for (const Case& C : Cases)
        EXPECT_DOUBLE_EQ(nUtil::StrParaFloatDef(C.Texto, C.Padrao), C.Esperado) << C.Texto;

    // Starts at a value that the text doesn't hold, so the check below shows that the call wrote
    // it.
    double Valor = 3;
    EXPECT_TRUE(nUtil::TryStrParaFloat("R$ -1.234,56", Valor));
    EXPECT_DOUBLE_EQ(Valor, -1234.56);
    // The try-conversion has no exception for a lone separator.
    EXPECT_FALSE(nUtil::TryStrParaFloat(",", Valor));
    EXPECT_FALSE(nUtil::TryStrParaFloat("", Valor));
}

TEST(IncrementarNumeroFinal, IncrementsTheTrailingNumberOrAppendsTwo) {
    struct Case {
        const char* Texto;
        const char* Esperado;
    };
    // The trailing digits are read as a number, so leading zeros are lost: "007" is 7 and becomes
    // "8". The value is what counts, not the length, hence 22 digits that amount to 1 are
    // accepted. The number read must fit in 32 signed bits, but its successor may pass them, as
    // 2147483647 shows.
    const Case Cases[] = {
        {"Relatório", "Relatório2"},
        {"abc007", "abc8"},
        {"Cópia 9", "Cópia 10"},
        {"123", "124"},
        {"", "2"},
        {"a0", "a1"},
        {"x-5", "x-6"},  // only digits count, the minus is text
        {"v2147483647", "v2147483648"},
        {"0000000000000000000001", "2"},
    };
    for (const Case& C : Cases) {
        // The function changes its argument in place, so each row needs its own string.
        QString Texto = C.Texto;
        nUtil::IncrementarNumeroFinal(Texto);
        EXPECT_EQ(Texto, QString(C.Esperado)) << C.Texto;
    }
}

TEST(IncrementarNumeroFinal, RaisesForANumberBeyond32Bits) {
    // 2147483648 is one above the largest value accepted in the test before.
    for (const char* Texto : {"abc12345678901234567890", "v2147483648"}) {
        QString S = Texto;
        EXPECT_THROW(nUtil::IncrementarNumeroFinal(S), EConvertError) << Texto;
        // The text must be unchanged after the exception; it may be replaced only once the number
        // has been read.
        EXPECT_EQ(S, QString(Texto));
    }
}

}  // namespace
