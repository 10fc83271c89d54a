#pragma once
// The platform's TDateTime: days since 1899-12-30 as a double, the fraction being the time of
// day. Before 1899-12-30 the integer part is negative and the fraction still counts forward
// from midnight: -1.25 is 1899-12-29 06:00. Times decode to the nearest millisecond; a time
// that rounds up to 24:00 decodes as 00:00 of the next day.
#include <QMetaType>
#include <QString>

#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Types.h"

class QDate;
class QDateTime;
class QTime;

struct TDateTime {
    double Value = 0;

    constexpr TDateTime() noexcept = default;
    constexpr TDateTime(double V) noexcept : Value(V) {}
    constexpr operator double() const noexcept { return Value; }
    constexpr TDateTime& operator+=(double Days) noexcept {
        Value += Days;
        return *this;
    }
    constexpr TDateTime& operator-=(double Days) noexcept {
        Value -= Days;
        return *this;
    }
};

Q_DECLARE_METATYPE(TDateTime)

namespace rtl {
constexpr Integer HoursPerDay = 24;
constexpr Integer MinsPerHour = 60;
constexpr Integer SecsPerMin = 60;
constexpr Integer MSecsPerSec = 1000;
constexpr Integer SecsPerDay = 86400;
constexpr Integer MSecsPerDay = 86400000;
// 0001-01-01 00:00:00.000 and 9999-12-31 23:59:59.999.
constexpr double MinDateTime = -693593.0;
constexpr double MaxDateTime = 2958465.99999999;

// EConvertError "Argumento inválido para codificar data" / "... hora" on bad parts.
TDateTime EncodeDate(Word Year, Word Month, Word Day);
TDateTime EncodeTime(Word Hour, Word Min, Word Sec, Word MSec);
TDateTime EncodeDateTime(Word Year, Word Month, Word Day, Word Hour, Word Min, Word Sec, Word MSec);
bool TryEncodeDate(Word Year, Word Month, Word Day, TDateTime& Date);
bool TryEncodeTime(Word Hour, Word Min, Word Sec, Word MSec, TDateTime& Time);
bool TryEncodeDateTime(Word Year, Word Month, Word Day, Word Hour, Word Min, Word Sec, Word MSec,
                       TDateTime& Value);
void DecodeDate(TDateTime Value, Word& Year, Word& Month, Word& Day);
void DecodeTime(TDateTime Value, Word& Hour, Word& Min, Word& Sec, Word& MSec);
void DecodeDateTime(TDateTime Value, Word& Year, Word& Month, Word& Day, Word& Hour, Word& Min, Word& Sec,
                    Word& MSec);

// 1 = Sunday .. 7 = Saturday.
Word DayOfWeek(TDateTime Value);
// ISO: 1 = Monday .. 7 = Sunday.
Word DayOfTheWeek(TDateTime Value);
bool IsLeapYear(Word Year);
Word DaysInMonth(Word Year, Word Month);
Word DaysInMonth(TDateTime Value);

// Calendar arithmetic keeps the time of day; IncMonth clamps the day (31/01 + 1 = 29/02 in 2024).
TDateTime IncMonth(TDateTime Value, int NumberOfMonths = 1);
TDateTime IncYear(TDateTime Value, int NumberOfYears = 1);
TDateTime IncDay(TDateTime Value, int NumberOfDays = 1);
TDateTime StartOfTheMonth(TDateTime Value);
// Last day of the month at 23:59:59.999.
TDateTime EndOfTheMonth(TDateTime Value);
// Whole days between two moments, never negative.
Integer DaysBetween(TDateTime A, TDateTime B);
TDateTime DateOf(TDateTime Value);
TDateTime TimeOf(TDateTime Value);

// From the process clock (rtl::CurrentDateTime).
TDateTime Now();
TDateTime Date();
TDateTime Time();

// Local date and time. An invalid or out-of-range QDate/QDateTime raises EConvertError.
QDateTime DateTimeToQDateTime(TDateTime Value);
QDate DateTimeToQDate(TDateTime Value);
QTime DateTimeToQTime(TDateTime Value);
TDateTime QDateTimeToDateTime(const QDateTime& Value);
TDateTime QDateToDateTime(const QDate& Value);
TDateTime QTimeToDateTime(const QTime& Value);

// Tokens c d dd ddd dddd ddddd dddddd m mm mmm mmmm yy yyyy h hh n nn s ss z zzz t tt
// am/pm a/p ampm, 'quoted' and "quoted" literals, / and : as the settings' separators;
// m right after h or hh means minutes. An empty format means "c".
QString FormatDateTime(const QString& Format, TDateTime Value);
QString FormatDateTime(const QString& Format, TDateTime Value, const TFormatSettings& Settings);
QString DateToStr(TDateTime Value);
QString DateToStr(TDateTime Value, const TFormatSettings& Settings);
QString TimeToStr(TDateTime Value);
QString TimeToStr(TDateTime Value, const TFormatSettings& Settings);
// Short date and long time; the time is left out at midnight.
QString DateTimeToStr(TDateTime Value);
QString DateTimeToStr(TDateTime Value, const TFormatSettings& Settings);

// Dates follow the order of ShortDateFormat; a missing year is the current one, and a year of
// one or two digits is placed by TwoDigitYearCenturyWindow around the clock's current year.
// Times are h[:n[:s[<decimal separator>z]]] with optional AM/PM.
// EConvertError "'x' não é uma data válida", "... hora válida", "... data e hora válida".
TDateTime StrToDate(const QString& S);
TDateTime StrToDate(const QString& S, const TFormatSettings& Settings);
TDateTime StrToDateDef(const QString& S, TDateTime Default);
TDateTime StrToDateDef(const QString& S, TDateTime Default, const TFormatSettings& Settings);
bool TryStrToDate(const QString& S, TDateTime& Value);
bool TryStrToDate(const QString& S, TDateTime& Value, const TFormatSettings& Settings);
TDateTime StrToTime(const QString& S);
TDateTime StrToTime(const QString& S, const TFormatSettings& Settings);
TDateTime StrToTimeDef(const QString& S, TDateTime Default);
TDateTime StrToTimeDef(const QString& S, TDateTime Default, const TFormatSettings& Settings);
bool TryStrToTime(const QString& S, TDateTime& Value);
bool TryStrToTime(const QString& S, TDateTime& Value, const TFormatSettings& Settings);
TDateTime StrToDateTime(const QString& S);
TDateTime StrToDateTime(const QString& S, const TFormatSettings& Settings);
TDateTime StrToDateTimeDef(const QString& S, TDateTime Default);
TDateTime StrToDateTimeDef(const QString& S, TDateTime Default, const TFormatSettings& Settings);
bool TryStrToDateTime(const QString& S, TDateTime& Value);
bool TryStrToDateTime(const QString& S, TDateTime& Value, const TFormatSettings& Settings);
}  // namespace rtl
