/*
 * Checks the date side of nUtilMathParser, from placing two-digit years and validating parts up to
 * evaluating a formula made of a mask and rules. Two ways of reading are covered: one takes the
 * parts at the mask's positions, the other takes them between separators and uses the mask for
 * their order; the first falls back on the second. Missing parts can come from the current date,
 * so the fixture fixes the clock and clears it afterwards.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include "core/nUtil/Datas.h"
#include "core/nUtilMathParser.h"
#include "platform/os/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "tests/support/TestUtil.h"

namespace {

QString Q(const char* S) {
    return QString::fromUtf8(S);
}

// A date as dd/mm/yyyy, or the message of the error the call raised.
template <class F>
QString DataOuErro(F&& Chamada) {
    // EConvertError derives from Exception, so its handler has to come first to be reached.
    // Returning errors as text lets one table mix dates and failures.
    try {
        const TDateTime Data = Chamada();
        // Zero is the value for no date. Formatted, it would look like a real day, 30/12/1899, so
        // it gets its own marker.
        if (Data.Value == 0) {
            return QStringLiteral("<null date>");
        }
        return rtl::FormatDateTime(QStringLiteral("dd/mm/yyyy"), Data);
    } catch (const EConvertError& E) {
        return QStringLiteral("EConvertError: ") + E.Message();
    } catch (const Exception& E) {
        return QString::fromUtf8(E.ClassName()) + QStringLiteral(": ") + E.Message();
    }
}

// The clock stands at 15 July 2026: the current month differs from every month in the texts.
class DateFormulasTest : public ::testing::Test {
protected:
    void SetUp() override {
        rtl::SetClock([] { return QDateTime(QDate(2026, 7, 15), QTime(10, 30)); });
    }
    void TearDown() override {
        nUtil::DefinirModoTeste(false);
        rtl::SetClock({});
        rtl::ResetFormatSettings();
    }
};

TEST_F(DateFormulasTest, ExpandirAnoPlacesTwoDigitYearsInTheWindow) {
    // The window opens 60 years before the clock's year: in 2026 it is 1966..2065, so 66 gives
    // 1966 and 65 gives 2065. The value -1 yields the current year, and 100 is already kept as
    // typed.
    const std::pair<Integer, Integer> Cases[] = {
        {-1, 2026}, {66, 1966}, {99, 1999}, {0, 2000}, {24, 2024}, {65, 2065}, {100, 100}, {2020, 2020},
    };
    for (const auto& [Ano, Esperado] : Cases) {
        EXPECT_EQ(nUtilMathParser::ExpandirAno(Ano), Esperado) << Ano;
    }
    // In 2000 the window moves to 1940..2039, so the same two digits can give another century.
    rtl::SetClock([] { return QDateTime(QDate(2000, 1, 1), QTime(0, 0)); });
    EXPECT_EQ(nUtilMathParser::ExpandirAno(40), 1940);
    EXPECT_EQ(nUtilMathParser::ExpandirAno(39), 2039);
}

TEST_F(DateFormulasTest, DataValidaChecksRangesAndMonthLengths) {
    struct Case {
        Int64 Y, M, D;
        bool Esperado;
    };
    // Years run from 1 to 9999. 1900 is divisible by 100 but not by 400, so it has no 29 February,
    // while 2000 has one.
    const Case Cases[] = {
        {2024, 2, 29, true},  {2023, 2, 29, false}, {1900, 2, 29, false}, {2000, 2, 29, true},
        {2020, 4, 31, false}, {2020, 12, 31, true}, {2020, 13, 1, false}, {2020, 0, 1, false},
        {2020, 1, 0, false},  {0, 1, 1, false},     {1, 1, 1, true},      {9999, 12, 31, true},
        {10000, 1, 1, false},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(nUtilMathParser::DataValida(C.Y, C.M, C.D), C.Esperado) << C.Y << "-" << C.M << "-" << C.D;
    }
}

TEST_F(DateFormulasTest, ExtrairParteDataReadsAtTheMasksPositions) {
    struct Case {
        const char* Mascara;
        const char* Texto;
        char Letra;
        // The smallest run of the letter that counts: with 3, "MM" is passed over but "MMM" and
        // "MMMM" match, which tells month names from month numbers.
        Integer Quantidade;
        // -1 means the mask had a place for the part but nothing readable stood there; 77 means no
        // reading took place and the caller's initial value stands.
        Integer Esperado;
    };
    // No-digit value -1, initial value 77 throughout.
    const Case Cases[] = {
        {"DD/MM/YYYY", "25/12/2020", 'D', 1, 25},
        {"dd/mm/yyyy", "25/12/2020", 'Y', 1, 2020},  // the mask is upper-cased
        {"DD/MM/YYYY", " 5/12/2020", 'D', 1, 5},     // blanks are skipped
        {"DD/MM/YYYY", "  /12/2020", 'D', 1, -1},    // nothing there
        {"DD/MM/YYYY", "2a/12/2020", 'D', 1, -1},    // not an integer
        {"DD/MM/YYYY", "25/12", 'Y', 1, -1},         // beyond the text
        {"DD/MM/YYYY", "25/12", 'D', 1, 25},
        {"DD/MM/YY", "25/12/2020", 'D', 1, 77},  // text longer than the mask: nothing read
        {"DD/MM", "25/12", 'Y', 1, 77},          // no run of the letter
        {"DD/MM/YYYY", "25/12/2020", 'M', 3, 77},
        {"DD/MMM/YYYY", "05/dez/2020", 'M', 3, 12},  // month names of the locale
        {"DD/MMM/YYYY", "05/MAR/2020", 'M', 3, 3},
        {"DD/MMMM/YYYY", "05/MARÇ/2020", 'M', 3, 3},
        {"DD/MMM/YYYY", "05/ju /2020", 'M', 3, 6},  // the first month that begins so
        {"DD/MMM/YYYY", "05/xyz/2020", 'M', 3, -1},
        {"DDDDDDDDDDDDDDDDDDDDDDDD", "000000000000000000001234", 'D', 1, 0},  // 20 characters kept
    };
    // "ju" fits both junho and julho, and the earlier month wins, giving 6. In the last row the 20
    // characters kept are zeros, so 1234 is lost.
    for (const Case& C : Cases) {
        EXPECT_EQ(
            nUtilMathParser::ExtrairParteData(Q(C.Mascara), Q(C.Texto), QChar(C.Letra), C.Quantidade, -1, 77),
            C.Esperado)
            << C.Mascara << " " << C.Texto << " " << C.Letra;
    }
}

// Shared by the tables of both readers. When Valida is false, the parts are 0, 0, 0 if the text
// could not be taken apart, or the numbers found if they form no valid date.
struct LeituraCase {
    const char* Mascara;
    const char* Texto;
    bool Valida;
    Integer D, M, Y;
};

TEST_F(DateFormulasTest, LerDataLivreFollowsTheMasksOrder) {
    // The mask gives the order of the parts, with E standing for the year as Y does; its widths do
    // not bind the text, so "1/1/66" fits DD/MM/YYYY.
    const LeituraCase Cases[] = {
        {"DD/MM/YYYY", "25/12/2020", true, 25, 12, 2020},
        {"MM/DD/YYYY", "12/25/2020", true, 25, 12, 2020},
        {"YYYY/MM/DD", "2020/12/25", true, 25, 12, 2020},
        {"EEEE/MM/DD", "2020/12/25", true, 25, 12, 2020},
        {"--", "25/12/2020", true, 25, 12, 2020},  // no letter: day first
        {"DD/MM/YYYY", "25/12", true, 25, 12, 2026},
        {"MM/DD", "12/25", true, 25, 12, 2026},
        {"YYYY/MM/DD", "12/25", true, 25, 12, 2026},  // without a year: month then day
        {"DD/MM/YYYY", " 25 / 12 / 20 ", true, 25, 12, 2020},
        {"DD/MM/YYYY", "1/1/66", true, 1, 1, 1966},
        {"DD/MM/YYYY", "25/12/20/", true, 25, 12, 2020},  // one more separator is skipped
        {"DD/MM/YYYY", "25/12/2020x", false, 25, 12, 2020},
        {"DD/MM/YYYY", "31/02/2020", false, 31, 2, 2020},
        {"DD/MM/YYYY", "12345/1/2020", false, 0, 0, 0},  // at most four digits
        {"DD/MM/YYYY", "25-12-2020", false, 0, 0, 0},
        {"DD/MM/YYYY", "25/12/", false, 0, 0, 0},
        {"DD/MM/YYYY", "", false, 0, 0, 0},
    };
    for (const LeituraCase& C : Cases) {
        // No row expects -9, so an output left unset on failure would be noticed.
        Integer D = -9;
        Integer M = -9;
        Integer Y = -9;
        EXPECT_EQ(nUtilMathParser::LerDataLivre(Q(C.Texto), Q(C.Mascara), 1, D, M, Y), C.Valida)
            << C.Mascara << " " << C.Texto;
        EXPECT_EQ(std::tuple(D, M, Y), std::tuple(C.D, C.M, C.Y)) << C.Mascara << " " << C.Texto;
    }
    Integer D = 0;
    Integer M = 0;
    Integer Y = 0;
    // The start position counts from 1: "em " fills places 1 to 3 and the date begins at 4.
    EXPECT_TRUE(nUtilMathParser::LerDataLivre(Q("em 25/12/2020"), Q("DD/MM/YYYY"), 4, D, M, Y));
    EXPECT_EQ(std::tuple(D, M, Y), std::tuple(25, 12, 2020));
}

TEST_F(DateFormulasTest, LerDataPorMascaraFallsBackToTheFreeReading) {
    // Gaps are filled by part: day 1, the current month 7, the current year 2026. An unreadable
    // month name counts as a gap, so "xyz" still gives a valid date in July, while day 32 is kept
    // and makes the result invalid.
    const LeituraCase Cases[] = {
        {"DD/MM/YYYY", "25/12/2020", true, 25, 12, 2020},
        {"DD/MM/YYYY", " 5/12/2020", true, 5, 12, 2020},
        {"DD/MM/YY", "15/02/24", true, 15, 2, 2024},
        {"DDMMYYYY", "25122020", true, 25, 12, 2020},    // no separators needed
        {"DD/MM/YY", "25/12/2020", true, 25, 12, 2020},  // longer than the mask: free reading
        {"DD/MMM/YYYY", "05/dez/2020", true, 5, 12, 2020},
        {"DD/MM", "25/12", true, 25, 12, 2026},           // no year in the mask: the current one
        {"MM/YYYY", "12/2020", true, 1, 12, 2020},        // no day: the first
        {"DD/MM/YYYY", "25/  /2020", true, 25, 7, 2020},  // no month typed: the current one
        {"DD/MMM/YYYY", "05/xyz/2020", true, 5, 7, 2020},
        {"DD/MM/YYYY", "32/01/2020", false, 32, 1, 2020},
        {"DD/MM/YYYY", "ab/cd/efgh", false, 0, 0, 0},
    };
    for (const LeituraCase& C : Cases) {
        Integer D = -9;
        Integer M = -9;
        Integer Y = -9;
        EXPECT_EQ(nUtilMathParser::LerDataPorMascara(Q(C.Mascara), Q(C.Texto), D, M, Y), C.Valida)
            << C.Mascara << " " << C.Texto;
        EXPECT_EQ(std::tuple(D, M, Y), std::tuple(C.D, C.M, C.Y)) << C.Mascara << " " << C.Texto;
    }
}

TEST_F(DateFormulasTest, AMissingMonthIsTheFrameworksCurrentMonth) {
    nUtil::DefinirModoTeste(true);  // the framework's date is then 1 February 2009
    Integer D = 0;
    Integer M = 0;
    Integer Y = 0;
    // The month is test mode's February, not the clock's July. The two blanks keep "30" at the
    // mask's year position.
    EXPECT_TRUE(nUtilMathParser::LerDataPorMascara(Q("DD/MM/YY"), Q("25/  /30"), D, M, Y));
    // The year window still follows the process clock.
    EXPECT_EQ(std::tuple(D, M, Y), std::tuple(25, 2, 2030));
}

TEST_F(DateFormulasTest, StrToDateFormatoReadsFreely) {
    struct Case {
        const char* Mascara;
        const char* Texto;
        const char* Esperado;
    };
    // "25122020" fails here although LerDataPorMascara reads it under the same mask, because the
    // free reading needs separators. The error quotes the text as typed.
    const Case Cases[] = {
        {"DD/MM/YYYY", "25/12", "25/12/2026"},
        {"YYYY/MM/DD", "2020/12/25", "25/12/2020"},
        {"MM/DD/YY", "12/25/20", "25/12/2020"},
        {"DD/MM/YYYY", "32/01/2020", "EConvertError: '32/01/2020' is not a valid date"},
        {"DD/MM/YYYY", "", "EConvertError: '' is not a valid date"},
        {"DDMMYYYY", "25122020", "EConvertError: '25122020' is not a valid date"},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(DataOuErro([&] { return nUtilMathParser::StrToDateFormato(Q(C.Mascara), Q(C.Texto)); }),
                  Q(C.Esperado))
            << C.Mascara << " " << C.Texto;
    }
}

// The part before the first ";" is the mask; the rules after it change D, M and Y from left to
// right. The result is validated after the last rule, so 31/01 with M=M+1 fails as 31/02, while a
// following D=DULTIMO brings it to 29/02.
TEST_F(DateFormulasTest, CalcularDataFormulaAppliesTheRules) {
    struct Case {
        const char* Formula;
        const char* Texto;
        const char* Esperado;
    };
    // In "; D=1" the leading blank makes the rule ignored, so D stays 15 and D=D+1 gives 16, not
    // 2. Halves round to the even neighbour: 6.5 to 6, 7.5 to 8. Empty text returns the null date
    // without evaluating the rules, so the broken "1/" raises nothing there. 15 * 1E300 can be
    // computed but fits no integer day, hence EInvalidOp.
    const Case Cases[] = {
        {"dd/mm/aaaa", "25/12/2020", "25/12/2020"},  // A is Y
        {"DD/MM/YYYY", " 5/12/2020", "05/12/2020"},
        {"DD/MM/YY;D=DULTIMO", "15/02/24", "29/02/2024"},
        {"DD/MM/YYYY;M=M+1", "31/01/2024", "EConvertError: '31/01/2024' is not a valid date"},
        {"DD/MM/YYYY;M=M+1;D=DULTIMO", "31/01/2024", "29/02/2024"},  // DULTIMO follows M
        {"DD/MM/YYYY;Y=Y+1;D=DULTIMO", "10/02/2024", "28/02/2025"},  // ... and Y
        {"DD/MM/YY", "25/12/2020", "25/12/2020"},
        {"DD/MMM/YYYY", "05/dez/2020", "05/12/2020"},
        {"dd/mm/aaaa;a=a-1", "10/05/2020", "10/05/2019"},
        {"DD/MM/YYYY;D=1;M=M-1", "15/03/2024", "01/02/2024"},  // later rules see earlier ones
        {"DD/MM/YYYY;D=D/2", "13/03/2024", "06/03/2024"},      // 6.5 rounds to even
        {"DD/MM/YYYY;D=D/2", "15/03/2024", "08/03/2024"},
        {"DD/MM/YYYY;D2", "15/03/2024", "02/03/2024"},               // the "=" is optional
        {"DD/MM/YYYY; D=1;X=1;;D=D+1", "15/03/2024", "16/03/2024"},  // other rules are ignored
        // Rules are cut at every ";", also inside brackets.
        {"DD/MM/YYYY;D=condIF(condMENOR(D;15);15)", "10/04/2024",
         "EnParserError: Erro: Condição Incorreta!\r\nFórmula: CONDIF(CONDMENOR(D"},
        {"DD/MM/YYYY;M=13;D=DULTIMO", "15/03/2024", "EConvertError: '15/03/2024' is not a valid date"},
        {"DD/MM/YYYY;Y=Y-1", "29/02/2024", "EConvertError: '29/02/2024' is not a valid date"},
        {"DD/MM/YYYY", "32/01/2020", "EConvertError: '32/01/2020' is not a valid date"},
        {"DD/MM/YYYY", "", "<null date>"},
        {"DD/MM/YYYY;D=1/", "", "<null date>"},
        {"DD/MM/YYYY;D=1/", "15/03/2024", "EnParserError: Erro: Problema de Sintaxe!\r\nFórmula: 1/"},
        // Every A becomes Y, names with an A included.
        {"DD/MM/YYYY;D=ABS(D)", "15/03/2024", "EnParserError: Erro: Problema de Sintaxe!\r\nFórmula: YBS(D)"},
        {"DD/MM/YYYY;D=D*1E300", "15/03/2024", "EInvalidOp: Operação de ponto flutuante inválida"},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(DataOuErro([&] { return nUtilMathParser::CalcularDataFormula(Q(C.Formula), Q(C.Texto)); }),
                  Q(C.Esperado))
            << C.Formula << " " << C.Texto;
    }
}

}  // namespace
