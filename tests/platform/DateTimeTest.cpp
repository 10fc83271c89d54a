#include <gtest/gtest.h>

#include <QDateTime>
#include <QVariant>
#include <functional>

#include "platform/os/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"

namespace {
struct TYmd {
    Word y, m, d;
    Word h = 0, n = 0, s = 0, z = 0;
};

std::string Describe(const TYmd& V) {
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d.%03d", V.y, V.m, V.d, V.h, V.n, V.s, V.z)
        .toStdString();
}

std::string Decoded(TDateTime V) {
    TYmd p{};
    rtl::DecodeDateTime(V, p.y, p.m, p.d, p.h, p.n, p.s, p.z);
    return Describe(p);
}

TDateTime At(const TYmd& V) {
    return rtl::EncodeDateTime(V.y, V.m, V.d, V.h, V.n, V.s, V.z);
}

QString ConvertErrorOf(const std::function<void()>& Call) {
    try {
        Call();
    } catch (const EConvertError& e) {
        return e.Message();
    }
    return QStringLiteral("<no EConvertError>");
}

// A fixed clock, so the current year and Now are known.
class DateTimeClock : public ::testing::Test {
protected:
    void SetUp() override { SetYear(2025); }
    void TearDown() override { rtl::SetClock({}); }
    static void SetYear(int Year) {
        rtl::SetClock([Year] { return QDateTime(QDate(Year, 3, 10), QTime(10, 20, 30, 400)); });
    }
};
}  // namespace

TEST(DateTime_Encode, DaysSince18991230) {
    struct Case {
        TYmd date;
        double serial;
    };
    const Case cases[] = {
        {{1899, 12, 30}, 0},    {{1899, 12, 31}, 1},    {{1900, 1, 1}, 2},    {{1899, 12, 29}, -1},
        {{2000, 2, 29}, 36585}, {{2024, 5, 17}, 45429}, {{1, 1, 1}, -693593}, {{9999, 12, 31}, 2958465},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rtl::EncodeDate(c.date.y, c.date.m, c.date.d).Value, c.serial) << Describe(c.date);
        EXPECT_EQ(Decoded(c.serial), Describe(c.date)) << c.serial;
    }
}

TEST(DateTime_Encode, TimeIsTheFractionOnBothSidesOfZero) {
    EXPECT_EQ(rtl::EncodeTime(12, 0, 0, 0).Value, 0.5);
    EXPECT_EQ(rtl::EncodeTime(6, 0, 0, 0).Value, 0.25);
    EXPECT_EQ(rtl::EncodeDateTime(1899, 12, 29, 6, 0, 0, 0).Value, -1.25);
    EXPECT_EQ(rtl::EncodeDateTime(2024, 5, 17, 18, 0, 0, 0).Value, 45429.75);
    struct Case {
        double serial;
        TYmd expected;
    };
    const Case cases[] = {
        {-1.25, {1899, 12, 29, 6}}, {-1.75, {1899, 12, 29, 18}},
        {-0.5, {1899, 12, 30, 12}},  // trunc(-0.5) is day 0
        {1.5, {1899, 12, 31, 12}},  {-693592.5, {1, 1, 2, 12}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Decoded(c.serial), Describe(c.expected)) << c.serial;
    }
}

TEST(DateTime_Encode, InvalidPartsRaise) {
    const TYmd badDates[] = {{2023, 2, 29}, {0, 1, 1},     {2024, 13, 1},
                             {2024, 0, 1},  {2024, 4, 31}, {10000, 1, 1}};
    for (const auto& d : badDates) {
        TDateTime v = 7;
        EXPECT_FALSE(rtl::TryEncodeDate(d.y, d.m, d.d, v)) << Describe(d);
        EXPECT_EQ(v.Value, 7);
        EXPECT_EQ(ConvertErrorOf([&] { rtl::EncodeDate(d.y, d.m, d.d); }),
                  "Argumento inválido para codificar data");
    }
    const TYmd badTimes[] = {
        {0, 0, 0, 24, 0, 0, 0}, {0, 0, 0, 0, 60, 0, 0}, {0, 0, 0, 0, 0, 60, 0}, {0, 0, 0, 0, 0, 0, 1000}};
    for (const auto& t : badTimes) {
        TDateTime v;
        EXPECT_FALSE(rtl::TryEncodeTime(t.h, t.n, t.s, t.z, v)) << Describe(t);
        EXPECT_EQ(ConvertErrorOf([&] { rtl::EncodeTime(t.h, t.n, t.s, t.z); }),
                  "Argumento inválido para codificar hora");
        EXPECT_FALSE(rtl::TryEncodeDateTime(2024, 1, 1, t.h, t.n, t.s, t.z, v));
    }
    EXPECT_THROW(rtl::EncodeDateTime(2024, 2, 30, 0, 0, 0, 0), EConvertError);
}

TEST(DateTime_Decode, RoundsToTheNearestMillisecond) {
    const TDateTime base = At({2024, 5, 17, 14, 3, 59, 999});
    const double ms = 1.0 / rtl::MSecsPerDay;
    struct Case {
        double offsetMs;
        TYmd expected;
    };
    const Case cases[] = {
        {0.4, {2024, 5, 17, 14, 3, 59, 999}},
        {0.6, {2024, 5, 17, 14, 4, 0, 0}},  // 59.9996 s carries into the minute
        {-0.4, {2024, 5, 17, 14, 3, 59, 999}},
        {-0.6, {2024, 5, 17, 14, 3, 59, 998}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Decoded(base.Value + c.offsetMs * ms), Describe(c.expected)) << c.offsetMs;
    }
    // 23:59:59.9996 is midnight of the next day, never 24:00.
    const TDateTime late = At({2024, 12, 31, 23, 59, 59, 999}).Value + 0.6 * ms;
    EXPECT_EQ(Decoded(late), Describe({2025, 1, 1}));
    Word h, n, s, z;
    rtl::DecodeTime(late, h, n, s, z);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(rtl::DateOf(late).Value, rtl::EncodeDate(2025, 1, 1).Value);
}

TEST(DateTime_Calendar, WeekDaysAndMonthLengths) {
    struct Case {
        TYmd date;
        Word dayOfWeek, isoDay;
    };
    const Case cases[] = {
        {{2024, 5, 17}, 6, 5},   // Friday
        {{1899, 12, 30}, 7, 6},  // Saturday
        {{1899, 12, 24}, 1, 7},  // Sunday, before zero
        {{2024, 5, 20}, 2, 1},   // Monday
        {{1, 1, 1}, 2, 1},
    };
    for (const auto& c : cases) {
        const TDateTime d = At({c.date.y, c.date.m, c.date.d, 18});
        EXPECT_EQ(rtl::DayOfWeek(d), c.dayOfWeek) << Describe(c.date);
        EXPECT_EQ(rtl::DayOfTheWeek(d), c.isoDay) << Describe(c.date);
    }
    struct Month {
        Word y, m, days;
    };
    const Month months[] = {{2024, 2, 29}, {2023, 2, 28}, {1900, 2, 28},
                            {2000, 2, 29}, {2024, 4, 30}, {2024, 12, 31}};
    for (const auto& m : months) {
        EXPECT_EQ(rtl::DaysInMonth(m.y, m.m), m.days) << m.y << "-" << m.m;
        EXPECT_EQ(rtl::DaysInMonth(rtl::EncodeDate(m.y, m.m, 10)), m.days) << m.y << "-" << m.m;
    }
    EXPECT_TRUE(rtl::IsLeapYear(2000));
    EXPECT_FALSE(rtl::IsLeapYear(2100));
}

TEST(DateTime_Arithmetic, IncMonthClampsTheDayAndKeepsTheTime) {
    struct Case {
        TYmd from;
        int months;
        TYmd expected;
    };
    const Case cases[] = {
        {{2024, 1, 31, 14, 30}, 1, {2024, 2, 29, 14, 30}},
        {{2023, 1, 31}, 1, {2023, 2, 28}},
        {{2024, 3, 31}, -1, {2024, 2, 29}},
        {{2024, 12, 15}, 1, {2025, 1, 15}},
        {{2024, 1, 15}, -13, {2022, 12, 15}},
        {{2024, 5, 31}, 0, {2024, 5, 31}},
        {{1899, 12, 29, 6}, 1, {1900, 1, 29, 6}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Decoded(rtl::IncMonth(At(c.from), c.months)), Describe(c.expected))
            << Describe(c.from) << " + " << c.months;
    }
    EXPECT_EQ(Decoded(rtl::IncYear(At({2024, 2, 29, 8}), 1)), Describe({2025, 2, 28, 8}));
    EXPECT_EQ(Decoded(rtl::IncYear(At({2024, 2, 29}), -4)), Describe({2020, 2, 29}));
    EXPECT_THROW(rtl::IncMonth(At({9999, 12, 1}), 1), EConvertError);
}

TEST(DateTime_Arithmetic, DaysAcrossZeroKeepTheTime) {
    struct Case {
        TYmd from;
        int days;
        TYmd expected;
    };
    const Case cases[] = {
        {{1899, 12, 29, 6}, 2, {1899, 12, 31, 6}},
        {{1899, 12, 31, 18}, -3, {1899, 12, 28, 18}},
        {{2024, 2, 28, 23, 59, 59, 999}, 1, {2024, 2, 29, 23, 59, 59, 999}},
        {{2024, 12, 31, 12}, 1, {2025, 1, 1, 12}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Decoded(rtl::IncDay(At(c.from), c.days)), Describe(c.expected)) << Describe(c.from);
    }
    TDateTime d = rtl::EncodeDate(2024, 5, 17);
    d += 1.5;
    EXPECT_EQ(Decoded(d), Describe({2024, 5, 18, 12}));
    EXPECT_EQ(rtl::EncodeDate(2024, 3, 1) - rtl::EncodeDate(2024, 2, 1), 29);
}

TEST(DateTime_Arithmetic, MonthBoundsDaysBetweenDateAndTime) {
    const TDateTime mid = At({2024, 2, 15, 10});
    EXPECT_EQ(Decoded(rtl::StartOfTheMonth(mid)), Describe({2024, 2, 1}));
    EXPECT_EQ(Decoded(rtl::EndOfTheMonth(mid)), Describe({2024, 2, 29, 23, 59, 59, 999}));
    EXPECT_EQ(Decoded(rtl::EndOfTheMonth(At({1899, 12, 3, 5}))), Describe({1899, 12, 31, 23, 59, 59, 999}));
    EXPECT_EQ(Decoded(rtl::EndOfTheMonth(At({1899, 11, 3, 5}))), Describe({1899, 11, 30, 23, 59, 59, 999}));

    struct Case {
        TYmd a, b;
        Integer days;
    };
    const Case cases[] = {
        {{2024, 5, 17, 12}, {2024, 5, 15, 13}, 1}, {{2024, 5, 15, 13}, {2024, 5, 17, 12}, 1},
        {{2024, 5, 15, 13}, {2024, 5, 17, 13}, 2}, {{1899, 12, 29, 6}, {1899, 12, 30, 6}, 1},  // across zero
        {{1899, 12, 29, 6}, {1899, 12, 30, 5}, 0}, {{2024, 1, 1}, {2025, 1, 1}, 366},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rtl::DaysBetween(At(c.a), At(c.b)), c.days) << Describe(c.a) << " / " << Describe(c.b);
    }
    EXPECT_EQ(rtl::DateOf(-1.25).Value, -1);
    EXPECT_EQ(rtl::TimeOf(-1.25).Value, 0.25);
    EXPECT_EQ(rtl::DateOf(45429.75).Value, 45429);
    EXPECT_EQ(rtl::TimeOf(45429.75).Value, 0.75);
}

TEST(DateTime_Decode, UnrepresentableValuesRaise) {
    const double cases[] = {std::numeric_limits<double>::quiet_NaN(), 1e10, -1e7,
                            std::numeric_limits<double>::infinity()};
    for (const double v : cases) {
        EXPECT_THROW(rtl::DateTimeToStr(v), EConvertError) << v;
        EXPECT_THROW(rtl::DayOfWeek(v), EConvertError) << v;
    }
}

TEST_F(DateTimeClock, NowDateAndTimeReadTheInjectedClock) {
    EXPECT_EQ(Decoded(rtl::Now()), Describe({2025, 3, 10, 10, 20, 30, 400}));
    EXPECT_EQ(Decoded(rtl::Date()), Describe({2025, 3, 10}));
    EXPECT_EQ(rtl::Time().Value, rtl::EncodeTime(10, 20, 30, 400).Value);
}

TEST(DateTime_Qt, ConvertsBothWays) {
    const TYmd cases[] = {
        {2024, 5, 17, 14, 3, 59, 125}, {1899, 12, 29, 6}, {1, 1, 1}, {9999, 12, 31, 23, 59, 59, 999}};
    for (const auto& c : cases) {
        const QDateTime qdt(QDate(c.y, c.m, c.d), QTime(c.h, c.n, c.s, c.z));
        EXPECT_EQ(rtl::QDateTimeToDateTime(qdt).Value, At(c).Value) << Describe(c);
        EXPECT_EQ(rtl::DateTimeToQDateTime(At(c)), qdt) << Describe(c);
        EXPECT_EQ(rtl::DateTimeToQDate(At(c)), qdt.date()) << Describe(c);
        EXPECT_EQ(rtl::DateTimeToQTime(At(c)), qdt.time()) << Describe(c);
        EXPECT_EQ(rtl::QDateToDateTime(qdt.date()).Value, rtl::DateOf(At(c)).Value) << Describe(c);
        EXPECT_EQ(rtl::QTimeToDateTime(qdt.time()).Value, rtl::TimeOf(At(c)).Value) << Describe(c);
    }
    EXPECT_THROW(rtl::QDateTimeToDateTime(QDateTime()), EConvertError);
    EXPECT_THROW(rtl::QDateToDateTime(QDate(10000, 1, 1)), EConvertError);
    EXPECT_THROW(rtl::QTimeToDateTime(QTime()), EConvertError);
    const QVariant v = QVariant::fromValue(TDateTime(1.5));
    EXPECT_EQ(v.value<TDateTime>().Value, 1.5);
}

TEST(DateTime_Format, PlatformTokens) {
    const TDateTime v = At({2024, 5, 17, 14, 3, 59, 125});  // a Friday
    struct Case {
        QString format;
        QString expected;
    };
    const Case cases[] = {
        {"yy_mm_dd_hh_nn_ss_zzz", "24_05_17_14_03_59_125"},
        {"dd/mm/yyyy hh:nn:ss", "17/05/2024 14:03:59"},
        {"d/m/yy", "17/5/24"},
        {"YYYY-MM-DD", "2024-05-17"},
        {"y yyy", "24 2024"},
        {"ddd dddd", "sex sexta-feira"},
        {"mmm mmmm", "mai maio"},
        {"ddddd", "17/05/2024"},
        {"dddddd", "sexta-feira, 17 de maio de 2024"},
        {"c", "17/05/2024 14:03:59"},
        {"", "17/05/2024 14:03:59"},
        {"t|tt", "14:03|14:03:59"},
        {"h:m", "14:3"},  // m after h is minutes
        {"hh:mm", "14:03"},
        {"hh' h 'mm", "14 h 03"},
        {"mm hh", "05 14"},
        {"hh:nn mm", "14:03 05"},  // only right after h
        {"h:nn am/pm", "2:03 pm"},
        {"h:nn AM/PM", "2:03 PM"},
        {"h:nn A/P", "2:03 P"},
        {"hh:nn ampm", "02:03 PM"},
        {"z zzz s n", "125 125 59 3"},
        {"\"dia\" d 'de' mmmm", "dia 17 de maio"},
        {"x-q", "x-q"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rtl::FormatDateTime(c.format, v), c.expected) << c.format.toStdString();
    }
    struct Edge {
        TYmd at;
        QString format;
        QString expected;
    };
    const Edge edges[] = {
        {{2024, 5, 17, 0, 30}, "h:nn am/pm", "12:30 am"},
        {{2024, 5, 17, 12, 0}, "h am/pm", "12 pm"},
        {{2024, 5, 17, 9, 5, 7, 5}, "h:n:s.z hh:nn:ss.zzz", "9:5:7.5 09:05:07.005"},
        {{2024, 5, 17}, "c", "17/05/2024"},  // midnight leaves out the time
        {{1899, 12, 29, 6}, "dd/mm/yyyy hh:nn", "29/12/1899 06:00"},
        {{1, 1, 1}, "dd/mm/yyyy ddd", "01/01/0001 seg"},
    };
    for (const auto& e : edges) {
        EXPECT_EQ(rtl::FormatDateTime(e.format, At(e.at)), e.expected) << Describe(e.at);
    }
}

TEST(DateTime_Format, UsesTheSettingsSeparatorsAndNames) {
    TFormatSettings fs = rtl::BrazilianFormatSettings();
    fs.DateSeparator = u'-';
    fs.TimeSeparator = u'.';
    fs.TimeAMString = "da manhã";
    fs.TimePMString = "da tarde";
    fs.LongMonthNames[4] = "MAIO";
    const TDateTime v = At({2024, 5, 17, 14, 3, 59});
    EXPECT_EQ(rtl::FormatDateTime("dd/mm/yyyy hh:nn", v, fs), "17-05-2024 14.03");
    EXPECT_EQ(rtl::FormatDateTime("mmmm h ampm", v, fs), "MAIO 2 da tarde");
    EXPECT_EQ(rtl::DateTimeToStr(v, fs), "17-05-2024 14.03.59");
}

TEST(DateTime_ToStr, DateTimeAndTheMidnightRule) {
    EXPECT_EQ(rtl::DateToStr(At({2024, 5, 17, 14})), "17/05/2024");
    EXPECT_EQ(rtl::TimeToStr(At({2024, 5, 17, 14, 3, 9})), "14:03:09");
    EXPECT_EQ(rtl::DateTimeToStr(At({2024, 5, 17, 14, 3, 9})), "17/05/2024 14:03:09");
    EXPECT_EQ(rtl::DateTimeToStr(At({2024, 5, 17})), "17/05/2024");
    EXPECT_EQ(rtl::DateTimeToStr(0.5), "30/12/1899 12:00:00");
    EXPECT_EQ(rtl::DateTimeToStr(0), "30/12/1899");
    EXPECT_EQ(rtl::DateTimeToStr(At({2024, 5, 17, 0, 0, 0, 1})), "17/05/2024 00:00:00");  // not midnight
}

TEST_F(DateTimeClock, StrToDateReadsTheShortDateOrderAndTheYearWindow) {
    struct Case {
        QString text;
        TYmd expected;
    };
    const Case cases[] = {
        {"05/07/24", {2024, 7, 5}},       {"5/7/2024", {2024, 7, 5}},
        {"5/7/74", {2074, 7, 5}},  // window starts at 2025 - 50 = 1975
        {"5/7/75", {1975, 7, 5}},         {"5/7/99", {1999, 7, 5}},
        {"5/7/0", {2000, 7, 5}},          {"05/07", {2025, 7, 5}},  // no year: the current one
        {" 5 / 7 / 2024 ", {2024, 7, 5}}, {"29/02/2024", {2024, 2, 29}},
        {"1/1/0001", {1, 1, 1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Decoded(rtl::StrToDate(c.text)), Describe(c.expected)) << c.text.toStdString();
    }
    SetYear(2070);  // window starts at 2020
    EXPECT_EQ(Decoded(rtl::StrToDate("5/7/24")), Describe({2024, 7, 5}));
    EXPECT_EQ(Decoded(rtl::StrToDate("5/7/19")), Describe({2119, 7, 5}));
    TFormatSettings noWindow = rtl::BrazilianFormatSettings();
    noWindow.TwoDigitYearCenturyWindow = 0;
    EXPECT_EQ(Decoded(rtl::StrToDate("5/7/99", noWindow)), Describe({2099, 7, 5}));
}

TEST_F(DateTimeClock, StrToDateFollowsOtherOrders) {
    TFormatSettings us = rtl::BrazilianFormatSettings();
    us.ShortDateFormat = "mm/dd/yyyy";
    EXPECT_EQ(Decoded(rtl::StrToDate("07/05/2024", us)), Describe({2024, 7, 5}));
    EXPECT_EQ(Decoded(rtl::StrToDate("12/31", us)), Describe({2025, 12, 31}));
    TFormatSettings iso = rtl::BrazilianFormatSettings();
    iso.ShortDateFormat = "yyyy-mm-dd";
    iso.DateSeparator = u'-';
    EXPECT_EQ(Decoded(rtl::StrToDate("2024-07-05", iso)), Describe({2024, 7, 5}));
    EXPECT_EQ(Decoded(rtl::StrToDate("24-07-05", iso)), Describe({2024, 7, 5}));
}

TEST_F(DateTimeClock, StrToDateRejectsInvalidText) {
    const QString cases[] = {
        "31/02/2024", "",        "abc",      "5-7-2024",   "32/01/2024", "5/7/2024 10:00",
        "5/13/2024",  "5//2024", "1/1/0000", "5/7/2024/1", "5",          "1234567890/1/2024"};
    for (const QString& text : cases) {
        TDateTime v = 3;
        EXPECT_FALSE(rtl::TryStrToDate(text, v)) << text.toStdString();
        EXPECT_EQ(v.Value, 3);
        EXPECT_EQ(rtl::StrToDateDef(text, -7).Value, -7) << text.toStdString();
    }
    EXPECT_EQ(ConvertErrorOf([] { rtl::StrToDate("31/02/2024"); }), "'31/02/2024' não é uma data válida");
}

TEST(DateTime_StrToTime, ReadsHoursMinutesSecondsAndAmPm) {
    struct Case {
        QString text;
        TYmd expected;
    };
    const Case cases[] = {
        {"14:03", {0, 0, 0, 14, 3}},
        {"14:03:59", {0, 0, 0, 14, 3, 59}},
        {"14:03:59,125", {0, 0, 0, 14, 3, 59, 125}},  // the decimal separator before milliseconds
        {"2:03 PM", {0, 0, 0, 14, 3}},
        {"2:03 pm", {0, 0, 0, 14, 3}},
        {"PM 2:03", {0, 0, 0, 14, 3}},
        {"12:00 AM", {0, 0, 0, 0, 0}},
        {"12:30 PM", {0, 0, 0, 12, 30}},
        {"14", {0, 0, 0, 14}},
        {" 7:05 ", {0, 0, 0, 7, 5}},
    };
    for (const auto& c : cases) {
        TDateTime v;
        ASSERT_TRUE(rtl::TryStrToTime(c.text, v)) << c.text.toStdString();
        EXPECT_EQ(v.Value, rtl::EncodeTime(c.expected.h, c.expected.n, c.expected.s, c.expected.z).Value)
            << c.text.toStdString();
    }
    const QString bad[] = {"24:00", "13:00 PM",     "0:00 AM", "14:60", "14:03:60",
                           "abc",   "14:03:59.125", "",        "14:",   "14:03 XM"};
    for (const QString& text : bad) {
        TDateTime v;
        EXPECT_FALSE(rtl::TryStrToTime(text, v)) << text.toStdString();
        EXPECT_EQ(rtl::StrToTimeDef(text, 0.5).Value, 0.5) << text.toStdString();
    }
    EXPECT_EQ(ConvertErrorOf([] { rtl::StrToTime("25:00"); }), "'25:00' não é uma hora válida");
}

TEST_F(DateTimeClock, StrToDateTimeReadsDateTimeOrBoth) {
    struct Case {
        QString text;
        TYmd expected;
    };
    const Case cases[] = {
        {"17/05/2024 14:03:59", {2024, 5, 17, 14, 3, 59}},
        {"17/05/2024", {2024, 5, 17}},
        {"14:03", {1899, 12, 30, 14, 3}},
        {"29/12/1899 06:00", {1899, 12, 29, 6}},
        {"17/05/24 2:03 PM", {2024, 5, 17, 14, 3}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Decoded(rtl::StrToDateTime(c.text)), Describe(c.expected)) << c.text.toStdString();
    }
    EXPECT_EQ(rtl::StrToDateTime("29/12/1899 06:00").Value, -1.25);
    const QString bad[] = {"17/05/2024 25:00", "31/02/2024 10:00", "17/05/2024 x", "", "amanhã"};
    for (const QString& text : bad) {
        TDateTime v;
        EXPECT_FALSE(rtl::TryStrToDateTime(text, v)) << text.toStdString();
        EXPECT_EQ(rtl::StrToDateTimeDef(text, 2).Value, 2) << text.toStdString();
    }
    EXPECT_EQ(ConvertErrorOf([] { rtl::StrToDateTime("17/05/2024 25:00"); }),
              "'17/05/2024 25:00' não é uma data e hora válida");
    const TDateTime v = At({2024, 5, 17, 14, 3, 59});
    EXPECT_EQ(rtl::StrToDateTime(rtl::DateTimeToStr(v)).Value, v.Value);
}
