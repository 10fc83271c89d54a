/*
 * Checks nUtil's date and time text helpers: completing half-typed dates, showing minutes, seconds
 * and dates as text by kind, and turning typed text back into stored values. Most tests run a
 * table of inputs and expected texts through one loop, streaming the input so a failing row can be
 * found. Results depend on process-wide state (clock, reference date, test mode, format settings),
 * which the fixture prepares or restores around its tests.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QVariant>
#include <limits>

#include "core/nTipos.h"
#include "core/nUtil/Datas.h"
#include "platform/os/Clock.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Variant.h"
#include "tests/support/TestUtil.h"

namespace {

// Reference date 20/03/2024; the clock at 15/06/2025 14:30, so two-digit years fall in 1975..2074.
class DatasTest : public ::testing::Test {
protected:
    // The two dates lie in different months, so a result shows which one filled a gap: "5" becomes
    // 05/03/2024 from the reference date and 05/06/2025 from the clock.
    void SetUp() override {
        rtl::SetClock([] { return QDateTime(QDate(2025, 6, 15), QTime(14, 30, 0)); });
        nTipos::SetDataReferencia(rtl::EncodeDate(2024, 3, 20));
    }
    // This state outlives a test, and leftovers would reach the next one:
    // TestModeFixesTheCurrentMoment, for instance, starts by expecting the mode to be off.
    void TearDown() override {
        nUtil::DefinirModoTeste(false);
        rtl::ResetFormatSettings();
        rtl::SetClock({});
        nTipos::ResetDataReferencia();
    }
};

// The message of the exception Acao raises, with its class; "" when nothing is raised.
template <class F>
std::string Erro(F Acao) {
    // Catching by reference keeps the raised object's own class, so a derived EConvertError is
    // reported under that name and not as Exception.
    try {
        Acao();
    } catch (const Exception& E) {
        return std::string(E.ClassName()) + ": " + E.Message().toStdString();
    }
    return {};
}

const std::string HoraInvalida = "Exception: Hora inválida";

TEST_F(DatasTest, TestModeFixesTheCurrentMoment) {
    EXPECT_FALSE(nUtil::EhModoTeste());
    EXPECT_DOUBLE_EQ(nUtil::DataHoraAtual(), rtl::EncodeDateTime(2025, 6, 15, 14, 30, 0, 0));
    EXPECT_DOUBLE_EQ(nUtil::DataAtual(), rtl::EncodeDate(2025, 6, 15));

    nUtil::DefinirModoTeste(true);
    EXPECT_TRUE(nUtil::EhModoTeste());
    // With the mode on, the clock from SetUp no longer counts. DataAtual then carries the time
    // 01:01, or 61/1440 of a day, so it is not a whole date.
    const TDateTime Momento = rtl::EncodeDateTime(2009, 2, 1, 1, 1, 0, 0);
    EXPECT_DOUBLE_EQ(nUtil::DataHoraAtual(), Momento);
    EXPECT_DOUBLE_EQ(nUtil::DataAtual(), Momento);  // the moment for both

    nUtil::DefinirModoTeste(false);
    EXPECT_DOUBLE_EQ(nUtil::DataAtual(), rtl::EncodeDate(2025, 6, 15));
}

// The text is split at the separator, the day is cut to its month's length and the parts are
// padded. No reference date is used: a missing year becomes 0000.
TEST_F(DatasTest, AjustarDiaDataNormalisesDayMonthAndYear) {
    struct Case {
        const char* Texto;
        const char* Esperado;
    };
    // Years below 1800 keep their last two digits before the window applies: 1799 gives 99 and so
    // 1999, 1700 gives 00 and so 2000. The day limit uses the resulting date's own year.
    const Case Cases[] = {
        {"31/2/2023", "28/02/2023"},  // day limited to the month
        {"29/2/2024", "29/02/2024"},
        {"31/4/2024 10:30", "30/04/2024 10:30"},  // the time after the blank stays
        {"5/3/2024 08:00 x", "05/03/2024 08:00 x"},
        {"1/1/24", "01/01/2024"},  // year below 1800 read as two digits
        {"31/12/99", "31/12/1999"},
        {"1/1/1799", "01/01/1999"},
        {"1/1/1700", "01/01/2000"},
        {"1/1/1800", "01/01/1800"},
        {"1/1/24 08:00", "01/01/0024 08:00"},  // with a time it does not read as a date
        {"5/13/2024", "05/13/2024"},           // no month: the day is kept
        {"0/1/2024", "00/01/2024"},
        {"5/3", "05/03/0000"},
        {"x/y/z", "00/00/0000"},
        {"abc", "abc"},  // no separator: unchanged
        {"", ""},
        {"   ", "   "},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(nUtil::AjustarDiaData(C.Texto), C.Esperado) << C.Texto;
}

TEST_F(DatasTest, AjustarDiaDataLooksForTheRegionalSeparator) {
    // Text without the configured separator comes back untouched, so "5/3/2024" is not even padded
    // here.
    rtl::FormatSettings().DateSeparator = u'-';
    rtl::FormatSettings().ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    EXPECT_EQ(nUtil::AjustarDiaData("5/3/2024"), "5/3/2024");
    // Split at "-", written with "/".
    EXPECT_EQ(nUtil::AjustarDiaData("31-4-2024"), "30/04/2024");
}

TEST_F(DatasTest, CompletarDataCompletesWithTheReferenceDate) {
    struct Case {
        const char* Texto;
        const char* Esperado;
    };
    // The gaps are filled before the day is limited: "31/2" takes the leap year 2024 and becomes
    // 29/02/2024. Blank text is returned as it is, so an empty field does not turn into a date.
    const Case Cases[] = {
        {"5", "05/03/2024"},    {"5/", "05/03/2024"},     {"5/7", "05/07/2024"},
        {"5/7/", "05/07/2024"}, {"5/7/23", "05/07/2023"}, {"05/07/2023", "05/07/2023"},
        {"31", "31/03/2024"},   {"31/2", "29/02/2024"},   {"", ""},
        {"  ", "  "},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(nUtil::CompletarData(C.Texto), C.Esperado) << C.Texto;
}

TEST_F(DatasTest, CompletarDataUsesTheCurrentDateWithoutAReferenceDate) {
    // Zero stands for no reference date, so month and year come from the current date: June 2025
    // by the clock, then February 2009 in test mode.
    nTipos::SetDataReferencia(0);
    EXPECT_EQ(nUtil::CompletarData("5"), "05/06/2025");
    nUtil::DefinirModoTeste(true);
    EXPECT_EQ(nUtil::CompletarData("5"), "05/02/2009");
}

TEST(PegarTipoData, ReadsTheKindAfterTheAtSign) {
    struct Case {
        const char* Texto;
        TnTipoData Esperado;
    };
    // A kind may be given by name, with or without ntd and in either letter case, or by ordinal.
    // The ordinals tie this table to the enum's order: 3 has to stay ntdAno and 10
    // ntdSegundoParaHoras. Unrecognised text gives ntdNenhum and raises nothing.
    const Case Cases[] = {
        {"@Ano", ntdAno},
        {"@ntdAno", ntdAno},
        {"@3", ntdAno},
        {"@ANO", ntdAno},
        {"@NTDano", ntdAno},
        {"@MinutoParaHorasCent", ntdMinutoParaHorasCent},
        {"@10", ntdSegundoParaHoras},
        {"@0", ntdNenhum},
        {"Ano", ntdNenhum},  // no "@"
        {" @Ano", ntdNenhum},
        {"@", ntdNenhum},
        {"@xyz", ntdNenhum},
        {"@11", ntdNenhum},  // ordinals that name no kind
        {"@255", ntdNenhum},
        {"@-1", ntdNenhum},
        {"@99999999999", ntdNenhum},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(nUtil::PegarTipoData(C.Texto), C.Esperado) << C.Texto;
}

// A placeholder is "%" and a run of one letter, whose length is the minimum width: 10 hours print
// as "10" for %h and "010" for %hhh.
TEST(FormatarMinutos, FillsTheMaskPlaceholders) {
    struct Case {
        Int64 Minutos;
        // When true, full days leave the hour count: 1500 minutes are 1 day and 1 hour, not 25
        // hours. When false, %dd is still filled, with zeros.
        bool ComDias;
        const char* Mascara;
        // The hundredths are cut, not rounded: 59 minutes are 98.33 hundredths and print as 98.
        bool Centesimos;
        const char* Esperado;
    };
    // The smallest Int64 has no positive counterpart, so dropping its sign by plain negation would
    // overflow. Its size divided by 1440 minutes a day gives the expected day count.
    const Case Cases[] = {
        {0, false, "%hh:%mm", false, ""},  // zero is empty, not 00:00
        {605, false, "%hhh:%mm", false, "010:05"},
        {-605, false, "%hhh:%mm", false, "010:05"},  // the sign is dropped
        {605, false, "%h:%m", false, "10:5"},
        {6000, false, "%h:%mm", false, "100:00"},  // more digits when needed
        {90, false, "%hh:%mm", true, "01:50"},     // hundredths of an hour
        {61, false, "%hh:%mm", true, "01:01"},
        {119, false, "%hh:%mm", true, "01:98"},
        {1500, false, "%hh:%mm", false, "25:00"},
        {1500, true, "%dd %hh:%mm", false, "01 01:00"},
        {605, false, "%dd %hh:%mm", false, "00 10:05"},
        {605, false, "%hHh:%mm", false, "010:05"},  // letters counted in either case
        {605, false, "%Hh:%mm", false, "%Hh:05"},   // only a lower-case placeholder is replaced
        {605, false, "%hh %hh", false, "10 %hh"},   // only the first placeholder of a letter
        {605, false, "%mm %ss", false, "05 %ss"},   // no seconds here
        {std::numeric_limits<Int64>::min(), true, "%d", false, "6405119470038038"},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(nUtil::FormatarMinutos(C.Minutos, C.ComDias, C.Mascara, C.Centesimos), C.Esperado)
            << C.Minutos << " " << C.Mascara;
}

TEST(FormatarSegundos, FillsTheMaskPlaceholders) {
    struct Case {
        Int64 Segundos;
        bool ComDias;
        const char* Mascara;
        const char* Esperado;
    };
    // 4830 seconds split into 3600 + 1200 + 30, hence 01:20:30. 90061 is one day, hour, minute and
    // second together, so the day flag turns 25 hours into 1 day and 01.
    const Case Cases[] = {
        {0, false, "%hh:%mm:%ss", ""},
        {4830, false, "%hh:%mm:%ss", "01:20:30"},
        {-59, false, "%mm:%ss", "00:59"},
        {90061, false, "%hh:%mm:%ss", "25:01:01"},
        {90061, true, "%d %hh:%mm:%ss", "1 01:01:01"},
        {360000, false, "%hh:%mm", "100:00"},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(nUtil::FormatarSegundos(C.Segundos, C.ComDias, C.Mascara), C.Esperado)
            << C.Segundos << " " << C.Mascara;
}

TEST_F(DatasTest, FormatarTipoDataShowsNumbersAndDates) {
    const TDateTime Data = rtl::EncodeDateTime(2024, 3, 5, 8, 30, 15, 0);
    struct Case {
        TnTipoData Tipo;
        QVariant Valor;
        const char* Esperado;
    };
    // Integer, floating and currency values have to give the same text. With hundredths, 61
    // minutes give 02 here, whereas FormatarMinutos cuts 1.67 to 01. The number 45356 counts days
    // from 30/12/1899 and falls on 05/03/2024, the day in Data.
    const Case Cases[] = {
        {ntdMinutoParaHoras, 605, "010:05"},
        {ntdMinutoParaHoras, 605.0, "010:05"},
        {ntdMinutoParaHoras, rtl::VarFromCurrency(Currency(605)), "010:05"},
        {ntdMinutoParaHoras, 100000, "1666:40"},
        {ntdMinutoPara2Horas, 605, "10:05"},
        {ntdMinutoParaHorasCent, 90, "001:50"},
        {ntdMinutoParaHorasCent, 61, "001:02"},  // 1.67 hundredths rounded
        {ntdCodigoCFOP, 51020, "5102000"},
        {ntdCodigoCFOP, 5102, "5102"},
        {ntdDiaMes, rtl::VarFromDateTime(Data), "05/03"},
        {ntdMesAno, rtl::VarFromDateTime(Data), "03/2024"},
        {ntdAno, rtl::VarFromDateTime(Data), "2024"},
        {ntdAno, 45356, "2024"},  // a number read as a date
        {ntdTempoHoraMin, rtl::VarFromDateTime(Data), "08:30"},
        {ntdTempoHoraMinSeg, rtl::VarFromDateTime(Data), "08:30:15"},
        {ntdSegundoParaHoras, 4830, "01:20:30"},
        {ntdNenhum, 12.5, "12,5"},
        {ntdMinutoParaHoras, rtl::Null(), ""},  // an empty text of the value
        {ntdMinutoParaHoras, rtl::Unassigned(), ""},
        {ntdDiaMes, QString(), ""},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(nUtil::FormatarTipoData(C.Tipo, C.Valor), C.Esperado)
            << nTipos::EnumParaInteiro(C.Tipo) << " " << rtl::VarToStr(C.Valor).toStdString();
}

TEST_F(DatasTest, FormatarTipoDataShowsTexts) {
    struct Case {
        TnTipoData Tipo;
        const char* Texto;
        const char* Esperado;
    };
    // A single digit after ":" counts as tens, so it is padded on the right: "8:3:5" means
    // 08:30:50. The first part is padded on the left. Too many separators give empty text, not an
    // exception.
    const Case Cases[] = {
        {ntdDiaMes, "5/3", "05/03"},
        {ntdDiaMes, "29/2", "29/02"},  // read in a leap year
        {ntdDiaMes, "05/03/2023", "05/03"},
        {ntdMesAno, "3/2024", "03/2024"},
        {ntdAno, "2024", "2024"},
        {ntdAno, "24", "2024"},
        {ntdMinutoParaHoras, "605", "010:05"},
        {ntdMinutoParaHoras, "100:30", "100:30"},  // a text with ":" stays
        {ntdMinutoPara2Horas, "605", "10:05"},
        {ntdMinutoPara2Horas, "23:59", "23:59"},
        {ntdMinutoParaHorasCent, "90", "001:50"},
        {ntdTempoHoraMin, "8:3", "08:30"},
        {ntdTempoHoraMin, "8", "08:00"},
        {ntdTempoHoraMin, "23:59", "23:59"},
        {ntdTempoHoraMin, "1:2:3", ""},
        {ntdTempoHoraMinSeg, "8:3:5", "08:30:50"},
        {ntdTempoHoraMinSeg, "8:3", "08:30:00"},
        {ntdTempoHoraMinSeg, "8:30:75", "08:30:75"},  // seconds are not checked here
        {ntdTempoHoraMinSeg, "1:2:3:4", ""},
        {ntdSegundoParaHoras, "4830", "01:20:30"},
        {ntdCodigoCFOP, "51020", "51020"},  // a text stays
        {ntdNenhum, "abc", "abc"},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(nUtil::FormatarTipoData(C.Tipo, QString::fromUtf8(C.Texto)), C.Esperado)
            << nTipos::EnumParaInteiro(C.Tipo) << " " << C.Texto;
}

TEST_F(DatasTest, FormatarTipoDataRaisesForTimesOutOfRangeAndUnreadableTexts) {
    struct Case {
        TnTipoData Tipo;
        const char* Texto;
        std::string Esperado;
    };
    // The range check sees the padded or formatted time, so "8:7" fails as 8:70 and 1440 minutes
    // fail as 24:00. For ntdMesAno a first day is put in front before reading, which is why the
    // message quotes '01/13/2024'.
    const Case Cases[] = {
        {ntdMinutoParaHoras, "10:60", HoraInvalida},
        {ntdMinutoPara2Horas, "24:00", HoraInvalida},
        {ntdMinutoPara2Horas, "1440", HoraInvalida},  // 24:00 after formatting
        {ntdMinutoPara2Horas, "10:60", HoraInvalida},
        {ntdTempoHoraMin, "24:00", HoraInvalida},
        {ntdTempoHoraMin, "8:60", HoraInvalida},
        {ntdTempoHoraMin, "8:7", HoraInvalida},  // 8:70
        {ntdTempoHoraMinSeg, "10:60:00", HoraInvalida},
        {ntdSegundoParaHoras, "86400", HoraInvalida},  // 24:00:00
        {ntdDiaMes, "abc", "EConvertError: 'abc' não é uma data válida"},
        {ntdMesAno, "13/2024", "EConvertError: '01/13/2024' não é uma data válida"},
        {ntdTempoHoraMin, "a:30", "EConvertError: 'a' não é um valor inteiro válido"},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(Erro([&] { nUtil::FormatarTipoData(C.Tipo, QString::fromUtf8(C.Texto)); }), C.Esperado)
            << nTipos::EnumParaInteiro(C.Tipo) << " " << C.Texto;
    // Text without ":" is converted to a number of minutes, so "abc" fails in the variant cast,
    // with a different class from the unreadable dates above.
    EXPECT_THROW(nUtil::FormatarTipoData(ntdMinutoParaHoras, QStringLiteral("abc")), EVariantTypeCastError);
}

TEST_F(DatasTest, CompletarTipoDataConvertsTypedTimesAndNumbers) {
    struct Case {
        TnTipoData Tipo;
        const char* Texto;
        const char* Esperado;
    };
    // The result is text in the stored unit: "1:2:3" is padded to 1:20:30 and gives 3600 + 1200 +
    // 30 = 4830 seconds. With hundredths, "1:5" is 1 hour and 50 hundredths, or 30 minutes, hence
    // 90. For ntdMinutoPara2Horas the range check comes before the padding, so "8:7" passes and
    // gives 480 + 70 = 550.
    const Case Cases[] = {
        {ntdTempoHoraMin, "8:3", "08:30"},
        {ntdTempoHoraMin, "8:", "08:00"},  // a trailing separator is dropped
        {ntdTempoHoraMin, "8", "08:00"},
        {ntdTempoHoraMin, "23:59", "23:59"},
        {ntdTempoHoraMin, "8:30:00", ""},  // too many separators
        {ntdTempoHoraMinSeg, "8:3", "08:30:00"},
        {ntdTempoHoraMinSeg, "8:3:5", "08:30:50"},
        {ntdTempoHoraMinSeg, "8:3:5:", "08:30:50"},
        {ntdTempoHoraMinSeg, "1:2:3:4", ""},
        {ntdSegundoParaHoras, "1:2:3", "4830"},  // 1 h 20 min 30 s
        {ntdSegundoParaHoras, "1:2", "4800"},
        {ntdMinutoParaHoras, "1:5", "110"},
        {ntdMinutoParaHoras, "100:30", "6030"},
        {ntdMinutoParaHoras, "25:00", "1500"},  // no range check
        {ntdMinutoParaHoras, "2", "120"},
        {ntdMinutoPara2Horas, "8:3", "510"},
        {ntdMinutoPara2Horas, "8:7", "550"},    // checked as typed, then 8:70
        {ntdMinutoParaHorasCent, "1:5", "90"},  // 1 h 50 hundredths
        {ntdMinutoParaHorasCent, "1:25", "75"},
        {ntdMinutoParaHorasCent, "0:1", "6"},
        {ntdCodigoCFOP, "5.102-0", "5102000"},
        {ntdCodigoCFOP, "5102", "5102"},
        {ntdAno, "", ""},
        {ntdTempoHoraMin, "", ""},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(nUtil::CompletarTipoData(C.Tipo, C.Texto), C.Esperado)
            << nTipos::EnumParaInteiro(C.Tipo) << " " << C.Texto;
}

TEST_F(DatasTest, CompletarTipoDataCompletesDatesWithTheReferenceDate) {
    struct Case {
        TnTipoData Tipo;
        const char* Texto;
        const char* Esperado;
    };
    // Parts the kind does not use are replaced: ntdMesAno sets day 1, ntdAno sets 1 January, and
    // ntdDiaMes takes the reference year even over a typed one. The typed date must be valid
    // first, so "31/2/2023" gives empty text where AjustarDiaData would shorten the day.
    const Case Cases[] = {
        {ntdNenhum, "5", "05/03/2024"},
        {ntdNenhum, "5/", "05/03/2024"},
        {ntdNenhum, "5/7", "05/07/2024"},
        {ntdNenhum, "5/7/23", "05/07/2023"},
        {ntdNenhum, "5/7/2023/", "05/07/2023"},
        {ntdNenhum, "1/2/3/4", ""},
        {ntdDiaMes, "5", "05/03/2024"},
        {ntdDiaMes, "29/2", "29/02/2024"},
        {ntdDiaMes, "5/7/2023", "05/07/2024"},  // the year is the reference's
        {ntdDiaMes, "31/2/2023", ""},           // does not read
        {ntdMesAno, "7", "01/07/2024"},
        {ntdMesAno, "7/2023", "01/07/2023"},
        {ntdMesAno, "5/7/2023", "01/07/2023"},
        {ntdMesAno, "x/y/z", ""},
        {ntdAno, "2023", "01/01/2023"},
        {ntdAno, "23", "01/01/2023"},
        {ntdAno, "5/7", "01/01/2024"},
        {ntdAno, "5/7/2023", "01/01/2023"},
        {ntdAno, "a/b", ""},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(nUtil::CompletarTipoData(C.Tipo, C.Texto), C.Esperado)
            << nTipos::EnumParaInteiro(C.Tipo) << " " << C.Texto;
}

TEST_F(DatasTest, CompletarTipoDataRaisesForTimesOutOfRange) {
    struct Case {
        TnTipoData Tipo;
        const char* Texto;
    };
    // Seconds are checked here, although FormatarTipoData lets "8:30:75" through.
    // ntdMinutoPara2Horas with "8:7" does not belong in this table, because it converts to 550
    // without raising.
    const Case Cases[] = {
        {ntdTempoHoraMin, "24:00"},     {ntdTempoHoraMin, "8:60"},       {ntdTempoHoraMin, "8:7"},
        {ntdTempoHoraMinSeg, "24:00"},  {ntdTempoHoraMinSeg, "8:30:60"}, {ntdSegundoParaHoras, "1:2:7"},
        {ntdMinutoPara2Horas, "24:00"}, {ntdMinutoPara2Horas, "8:60"},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(Erro([&] { nUtil::CompletarTipoData(C.Tipo, C.Texto); }), HoraInvalida)
            << nTipos::EnumParaInteiro(C.Tipo) << " " << C.Texto;
}

}  // namespace
