#include "platform/rtl/DateTime.h"

#include <QDateTime>
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/os/Clock.h"
#include "platform/rtl/Exceptions.h"

namespace rtl {
namespace {

// 1899-12-30 as a Julian day number, and as days since 1970-01-01.
constexpr Int64 JulianDayOfZero = 2415019;
constexpr Int64 UnixDayOfZero = -25569;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
Int64 DaysFromCivil(Int64 Y, unsigned M, unsigned D) {
    Y -= M <= 2;
    const Int64 era = (Y >= 0 ? Y : Y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(Y - era * 400);
    const unsigned doy = (153 * (M > 2 ? M - 3 : M + 9) + 2) / 5 + D - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<Int64>(doe) - 719468;
}

void CivilFromDays(Int64 Z, int& Y, int& M, int& D) {
    Z += 719468;
    const Int64 era = (Z >= 0 ? Z : Z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(Z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    D = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    M = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    Y = static_cast<int>(static_cast<Int64>(yoe) + era * 400 + (M <= 2));
}

// A TDateTime split into its calendar day (days since 1899-12-30) and the time of day in
// milliseconds, rounded to the nearest millisecond; a time rounding up to 24:00 moves to the
// next day.
struct TParts {
    Int64 Day = 0;
    Integer MSec = 0;
};

// Frac (in [0, 1), exact) times MSecsPerDay rounded to the nearest integer, ties to even,
// computed exactly: Frac = M x 2^(E-1075) with a 53-bit M.
Integer RoundedMilliseconds(double Frac) {
    const UInt64 bits = std::bit_cast<UInt64>(Frac);
    const int biased = static_cast<int>(bits >> 52 & 0x7FF);
    if (biased == 0) {
        return 0;
    }
    const UInt64 m = (bits & ((UInt64{1} << 52) - 1)) | (UInt64{1} << 52);
    const unsigned __int128 product = static_cast<unsigned __int128>(m) * MSecsPerDay;  // < 2^80
    const int shift = 1075 - biased;  // >= 53 because Frac < 1
    if (shift > 81) {
        return 0;
    }
    Int64 q = static_cast<Int64>(product >> shift);
    const unsigned __int128 rest = product - (static_cast<unsigned __int128>(q) << shift);
    const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
    if (rest > half || (rest == half && (q & 1))) {
        ++q;
    }
    return static_cast<Integer>(q);
}

TParts Split(TDateTime Value) {
    const double v = Value.Value;
    if (!(v > MinDateTime - 1 && v < MaxDateTime + 1)) {
        throw EConvertError(QStringLiteral("Valor inválido para data e hora"));
    }
    const double day = std::trunc(v);
    TParts p;
    p.Day = static_cast<Int64>(day);
    p.MSec = RoundedMilliseconds(std::fabs(v - day));
    if (p.MSec >= MSecsPerDay) {
        p.MSec = 0;
        ++p.Day;
    }
    return p;
}

// The time counts forward from midnight on either side of zero.
TDateTime Join(Int64 Day, Integer MSec) {
    const double time = static_cast<double>(MSec) / MSecsPerDay;
    return Day >= 0 ? static_cast<double>(Day) + time : static_cast<double>(Day) - time;
}

bool ValidDate(int Year, int Month, int Day) {
    return Year >= 1 && Year <= 9999 && Month >= 1 && Month <= 12 && Day >= 1 &&
           Day <= DaysInMonth(static_cast<Word>(Year), static_cast<Word>(Month));
}

Int64 DayNumber(int Year, int Month, int Day) {
    return DaysFromCivil(Year, static_cast<unsigned>(Month), static_cast<unsigned>(Day)) - UnixDayOfZero;
}

struct TCivil {
    int Year, Month, Day;
    int Hour, Min, Sec, MSec;
    Int64 DayNum;
};

TCivil Civil(TDateTime Value) {
    const TParts p = Split(Value);
    TCivil c;
    c.DayNum = p.Day;
    CivilFromDays(p.Day + UnixDayOfZero, c.Year, c.Month, c.Day);
    c.Hour = p.MSec / 3600000;
    c.Min = p.MSec / 60000 % 60;
    c.Sec = p.MSec / 1000 % 60;
    c.MSec = p.MSec % 1000;
    return c;
}

Int64 FloorMod(Int64 A, Int64 B) {
    const Int64 r = A % B;
    return r < 0 ? r + B : r;
}

[[noreturn]] void DateEncodeError() {
    throw EConvertError(QStringLiteral("Argumento inválido para codificar data"));
}

[[noreturn]] void TimeEncodeError() {
    throw EConvertError(QStringLiteral("Argumento inválido para codificar hora"));
}

// ---- FormatDateTime ---------------------------------------------------------------------------

// Output of FormatDateTime: a stack buffer that spills into a QString only for long results.
class TTextOut {
public:
    void Put(char16_t C) {
        if (FLen == Capacity) {
            FSpill.append(reinterpret_cast<const QChar*>(FBuf), FLen);
            FLen = 0;
        }
        FBuf[FLen++] = C;
    }
    void Put(QChar C) { Put(C.unicode()); }
    void Put(const QString& S) {
        for (const QChar c : S) {
            Put(c.unicode());
        }
    }
    // V with at least MinDigits digits.
    void PutNumber(int V, int MinDigits) {
        char16_t buf[12];
        int n = 0;
        do {
            buf[n++] = static_cast<char16_t>(u'0' + V % 10);
            V /= 10;
        } while (V > 0);
        while (n < MinDigits) {
            buf[n++] = u'0';
        }
        while (n > 0) {
            Put(buf[--n]);
        }
    }
    QString Take() {
        if (FSpill.isEmpty()) {
            return QString(reinterpret_cast<const QChar*>(FBuf), FLen);
        }
        FSpill.append(reinterpret_cast<const QChar*>(FBuf), FLen);
        FLen = 0;
        return std::move(FSpill);
    }

private:
    static constexpr int Capacity = 128;
    char16_t FBuf[Capacity];
    int FLen = 0;
    QString FSpill;
};

bool StartsWithNoCase(const QChar* S, qsizetype N, const char* Word) {
    qsizetype i = 0;
    for (; Word[i]; ++i) {
        if (i >= N || S[i].toLower() != QLatin1Char(Word[i])) {
            return false;
        }
    }
    return true;
}

// Whether an am/pm token follows, outside quoted text.
bool TwelveHourAhead(const QChar* S, qsizetype N) {
    for (qsizetype i = 0; i < N; ++i) {
        const char16_t c = S[i].unicode();
        if (c == u'\'' || c == u'"') {
            for (++i; i < N && S[i].unicode() != c; ++i) {
            }
        } else if ((c == u'a' || c == u'A') &&
                   (StartsWithNoCase(S + i, N - i, "am/pm") || StartsWithNoCase(S + i, N - i, "a/p") ||
                    StartsWithNoCase(S + i, N - i, "ampm"))) {
            return true;
        }
    }
    return false;
}

// A format string compiled into tokens, so repeated formats are scanned once.
enum class TTokenKind : std::uint8_t {
    Literal,
    DateSeparator,
    TimeSeparator,
    DateAndTime,
    Year2,
    Year4,
    Month,
    MonthShort,
    MonthLong,
    Day,
    DayShort,
    DayLong,
    ShortDate,
    LongDate,
    Hour,
    Hour12,
    Minute,
    Second,
    MilliSecond,
    ShortTime,
    LongTime,
    AmPmLetters,
    AmPmStrings
};

struct TToken {
    TTokenKind Kind;
    std::uint8_t Digits;   // minimum digits; letters count for AmPmLetters
    std::uint16_t Length;  // literal length; for AmPmLetters the offset of the pm letters
    int Start;             // literal or am/pm letters position in Text
};

struct TCompiledFormat {
    QString Text;  // literals and am/pm letters
    std::vector<TToken> Tokens;
};

TCompiledFormat Compile(const QString& Format) {
    TCompiledFormat f;
    const QChar* s = Format.constData();
    const qsizetype n = Format.size();
    auto literal = [&f](QChar C) {
        if (!f.Tokens.empty() && f.Tokens.back().Kind == TTokenKind::Literal &&
            f.Tokens.back().Start + f.Tokens.back().Length == f.Text.size() &&
            f.Tokens.back().Length < 0xFFFF) {
            ++f.Tokens.back().Length;
        } else {
            f.Tokens.push_back({TTokenKind::Literal, 0, 1, static_cast<int>(f.Text.size())});
        }
        f.Text += C;
    };
    auto token = [&f](TTokenKind K, int Digits = 0) {
        f.Tokens.push_back({K, static_cast<std::uint8_t>(Digits), 0, 0});
    };
    bool afterHour = false;
    qsizetype i = 0;
    while (i < n) {
        const char16_t c = s[i].unicode();
        const char16_t u = (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
        qsizetype count = 1;
        if (u >= u'A' && u <= u'Z') {
            while (i + count < n && (s[i + count].unicode() | 32) == (c | 32)) {
                ++count;
            }
        }
        bool hourToken = false;
        switch (u) {
            case u'\'':
            case u'"': {
                qsizetype j = i + 1;
                while (j < n && s[j].unicode() != c) {
                    literal(s[j++]);
                }
                count = j + 1 - i;
                hourToken = afterHour;  // literals keep the hour context
                break;
            }
            case u'/':
                token(TTokenKind::DateSeparator);
                hourToken = afterHour;
                break;
            case u':':
                token(TTokenKind::TimeSeparator);
                hourToken = afterHour;
                break;
            case u'C':
                token(TTokenKind::DateAndTime);
                break;
            case u'Y':
                token(count <= 2 ? TTokenKind::Year2 : TTokenKind::Year4);
                break;
            case u'M':
                if (afterHour && count <= 2) {
                    token(TTokenKind::Minute, static_cast<int>(count));
                } else if (count <= 2) {
                    token(TTokenKind::Month, static_cast<int>(count));
                } else {
                    token(count == 3 ? TTokenKind::MonthShort : TTokenKind::MonthLong);
                }
                break;
            case u'D': {
                static constexpr TTokenKind kinds[] = {TTokenKind::Day, TTokenKind::Day, TTokenKind::DayShort,
                                                       TTokenKind::DayLong, TTokenKind::ShortDate};
                token(count <= 5 ? kinds[count - 1] : TTokenKind::LongDate, static_cast<int>(count));
                break;
            }
            case u'H':
                token(TwelveHourAhead(s + i + count, n - i - count) ? TTokenKind::Hour12 : TTokenKind::Hour,
                      count >= 2 ? 2 : 1);
                hourToken = true;
                break;
            case u'N':
                token(TTokenKind::Minute, count >= 2 ? 2 : 1);
                break;
            case u'S':
                token(TTokenKind::Second, count >= 2 ? 2 : 1);
                break;
            case u'Z':
                token(TTokenKind::MilliSecond, count >= 2 ? 3 : 1);
                break;
            case u'T':
                token(count == 1 ? TTokenKind::ShortTime : TTokenKind::LongTime);
                break;
            case u'A': {
                const qsizetype rest = n - i;
                const bool amPm = StartsWithNoCase(s + i, rest, "am/pm");
                if (amPm || StartsWithNoCase(s + i, rest, "a/p")) {
                    // The letters keep the format's case: "am"/"pm", "A"/"P".
                    const int start = static_cast<int>(f.Text.size());
                    count = amPm ? 5 : 3;
                    f.Text.append(s + i, count);
                    f.Tokens.push_back({TTokenKind::AmPmLetters, static_cast<std::uint8_t>(amPm ? 2 : 1),
                                        static_cast<std::uint16_t>(amPm ? 3 : 2), start});
                } else if (StartsWithNoCase(s + i, rest, "ampm")) {
                    token(TTokenKind::AmPmStrings);
                    count = 4;
                } else {
                    literal(s[i]);
                    count = 1;
                }
                break;
            }
            default:
                // Other letters and characters are copied one by one.
                literal(s[i]);
                count = 1;
                hourToken = afterHour && !(u >= u'A' && u <= u'Z');
                break;
        }
        afterHour = hourToken;
        i += count;
    }
    return f;
}

// Compiled formats of this thread, by text; a few are kept, replaced in turn.
std::shared_ptr<const TCompiledFormat> CompiledFormat(const QString& Format) {
    struct TEntry {
        QString Key;
        std::shared_ptr<const TCompiledFormat> Compiled;
    };
    constexpr int Size = 16;
    thread_local std::array<TEntry, Size> cache;
    thread_local int used = 0;
    thread_local int next = 0;
    for (int i = 0; i < used; ++i) {
        if ((cache[i].Key.constData() == Format.constData() && cache[i].Key.size() == Format.size()) ||
            cache[i].Key == Format) {
            return cache[i].Compiled;
        }
    }
    TEntry& slot = cache[next];
    slot.Key = Format;
    slot.Compiled = std::make_shared<const TCompiledFormat>(Compile(Format));
    next = (next + 1) % Size;
    used = std::min(used + 1, Size);
    return slot.Compiled;
}

void Render(const QString& Format, const TCivil& C, const TFormatSettings& FS, TTextOut& Out, int Level) {
    const std::shared_ptr<const TCompiledFormat> f = CompiledFormat(Format);
    const QChar* text = f->Text.constData();
    auto nested = [&](const QString& Inner) {
        if (Level < 2) {
            Render(Inner, C, FS, Out, Level + 1);
        }
    };
    for (const TToken& t : f->Tokens) {
        switch (t.Kind) {
            case TTokenKind::Literal:
                for (int k = 0; k < t.Length; ++k) {
                    Out.Put(text[t.Start + k]);
                }
                break;
            case TTokenKind::DateSeparator:
                if (!FS.DateSeparator.isNull()) {
                    Out.Put(FS.DateSeparator);
                }
                break;
            case TTokenKind::TimeSeparator:
                if (!FS.TimeSeparator.isNull()) {
                    Out.Put(FS.TimeSeparator);
                }
                break;
            case TTokenKind::DateAndTime:
                nested(FS.ShortDateFormat);
                if (C.Hour || C.Min || C.Sec || C.MSec) {
                    Out.Put(u' ');
                    nested(FS.LongTimeFormat);
                }
                break;
            case TTokenKind::Year2:
                Out.PutNumber(C.Year % 100, 2);
                break;
            case TTokenKind::Year4:
                Out.PutNumber(C.Year, 4);
                break;
            case TTokenKind::Month:
                Out.PutNumber(C.Month, t.Digits);
                break;
            case TTokenKind::MonthShort:
                Out.Put(FS.ShortMonthNames[C.Month - 1]);
                break;
            case TTokenKind::MonthLong:
                Out.Put(FS.LongMonthNames[C.Month - 1]);
                break;
            case TTokenKind::Day:
                Out.PutNumber(C.Day, t.Digits);
                break;
            case TTokenKind::DayShort:
                Out.Put(FS.ShortDayNames[FloorMod(C.DayNum + 6, 7)]);
                break;
            case TTokenKind::DayLong:
                Out.Put(FS.LongDayNames[FloorMod(C.DayNum + 6, 7)]);
                break;
            case TTokenKind::ShortDate:
                nested(FS.ShortDateFormat);
                break;
            case TTokenKind::LongDate:
                nested(FS.LongDateFormat);
                break;
            case TTokenKind::Hour:
                Out.PutNumber(C.Hour, t.Digits);
                break;
            case TTokenKind::Hour12:
                Out.PutNumber(C.Hour % 12 == 0 ? 12 : C.Hour % 12, t.Digits);
                break;
            case TTokenKind::Minute:
                Out.PutNumber(C.Min, t.Digits);
                break;
            case TTokenKind::Second:
                Out.PutNumber(C.Sec, t.Digits);
                break;
            case TTokenKind::MilliSecond:
                Out.PutNumber(C.MSec, t.Digits);
                break;
            case TTokenKind::ShortTime:
                nested(FS.ShortTimeFormat);
                break;
            case TTokenKind::LongTime:
                nested(FS.LongTimeFormat);
                break;
            case TTokenKind::AmPmLetters: {
                const int from = t.Start + (C.Hour >= 12 ? t.Length : 0);
                for (int k = 0; k < t.Digits; ++k) {
                    Out.Put(text[from + k]);
                }
                break;
            }
            case TTokenKind::AmPmStrings:
                Out.Put(C.Hour >= 12 ? FS.TimePMString : FS.TimeAMString);
                break;
        }
    }
}

// ---- parsing ----------------------------------------------------------------------------------

class TScanner {
public:
    explicit TScanner(const QString& S) : FS(S.constData()), FN(S.size()) {}

    void SkipBlanks() {
        while (FPos < FN && FS[FPos] == u' ') {
            ++FPos;
        }
    }
    bool AtEnd() const { return FPos >= FN; }
    qsizetype Pos() const { return FPos; }
    void SetPos(qsizetype P) { FPos = P; }

    bool Number(int& Value, int& Digits) {
        SkipBlanks();
        Value = 0;
        Digits = 0;
        while (FPos < FN && FS[FPos] >= u'0' && FS[FPos] <= u'9') {
            if (Digits == 9) {
                return false;
            }
            Value = Value * 10 + (FS[FPos].unicode() - u'0');
            ++Digits;
            ++FPos;
        }
        return Digits > 0;
    }
    bool Char(QChar C) {
        SkipBlanks();
        if (FPos < FN && FS[FPos] == C) {
            ++FPos;
            return true;
        }
        return false;
    }
    bool Text(const QString& T) {
        SkipBlanks();
        if (T.isEmpty() || FN - FPos < T.size()) {
            return false;
        }
        if (QStringView(FS + FPos, T.size()).compare(T, Qt::CaseInsensitive) == 0) {
            FPos += T.size();
            return true;
        }
        return false;
    }

private:
    const QChar* FS;
    qsizetype FN;
    qsizetype FPos = 0;
};

enum class TDateOrder { DMY, MDY, YMD };

TDateOrder DateOrder(const QString& ShortDateFormat) {
    for (const QChar c : ShortDateFormat) {
        switch (c.toUpper().unicode()) {
            case u'Y':
                return TDateOrder::YMD;
            case u'M':
                return TDateOrder::MDY;
            case u'D':
                return TDateOrder::DMY;
            default:
                break;
        }
    }
    return TDateOrder::DMY;
}

bool ScanDate(TScanner& Sc, const TFormatSettings& FS, Int64& DayNum) {
    int n1, n2, n3 = 0, l1, l2, l3 = 0;
    if (!Sc.Number(n1, l1) || !Sc.Char(FS.DateSeparator) || !Sc.Number(n2, l2)) {
        return false;
    }
    const bool three = Sc.Char(FS.DateSeparator);
    if (three && !Sc.Number(n3, l3)) {
        return false;
    }
    const TDateOrder order = DateOrder(FS.ShortDateFormat);
    int y, m, d, yearDigits;
    if (!three) {
        y = rtl::CurrentDateTime().date().year();
        yearDigits = 4;
        if (order == TDateOrder::MDY || order == TDateOrder::YMD) {
            m = n1;
            d = n2;
        } else {
            d = n1;
            m = n2;
        }
    } else {
        switch (order) {
            case TDateOrder::MDY:
                m = n1, d = n2, y = n3, yearDigits = l3;
                break;
            case TDateOrder::YMD:
                y = n1, m = n2, d = n3, yearDigits = l1;
                break;
            default:
                d = n1, m = n2, y = n3, yearDigits = l3;
                break;
        }
        if (yearDigits <= 2) {
            // The window's start year: two-digit years fall in the hundred years from it.
            int start = rtl::CurrentDateTime().date().year() - FS.TwoDigitYearCenturyWindow;
            y += start / 100 * 100;
            if (FS.TwoDigitYearCenturyWindow > 0 && y < start) {
                y += 100;
            }
        }
    }
    if (!ValidDate(y, m, d)) {
        return false;
    }
    DayNum = DayNumber(y, m, d);
    return true;
}

bool ScanTime(TScanner& Sc, const TFormatSettings& FS, Integer& MSec) {
    auto scanAmPm = [&]() -> int {
        if (Sc.Text(FS.TimeAMString) || Sc.Text(QStringLiteral("AM"))) {
            return 0;
        }
        if (Sc.Text(FS.TimePMString) || Sc.Text(QStringLiteral("PM"))) {
            return 12;
        }
        return -1;
    };
    int base = scanAmPm();
    int h, m = 0, s = 0, z = 0, digits;
    if (!Sc.Number(h, digits)) {
        return false;
    }
    if (Sc.Char(FS.TimeSeparator)) {
        if (!Sc.Number(m, digits)) {
            return false;
        }
        if (Sc.Char(FS.TimeSeparator)) {
            if (!Sc.Number(s, digits)) {
                return false;
            }
            if (Sc.Char(FS.DecimalSeparator) && !Sc.Number(z, digits)) {
                return false;
            }
        }
    }
    if (base < 0) {
        base = scanAmPm();
    }
    if (base >= 0) {
        if (h == 0 || h > 12) {
            return false;
        }
        h = h % 12 + base;
    }
    Sc.SkipBlanks();
    if (h >= HoursPerDay || m >= MinsPerHour || s >= SecsPerMin || z >= MSecsPerSec) {
        return false;
    }
    MSec = ((h * 60 + m) * 60 + s) * 1000 + z;
    return true;
}

QString Quoted(const QString& S) {
    return u'\'' + S + u'\'';
}
}  // namespace

bool IsLeapYear(Word Year) {
    return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0);
}

Word DaysInMonth(Word Year, Word Month) {
    static constexpr Word days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (Month < 1 || Month > 12) {
        return 0;
    }
    return Month == 2 && IsLeapYear(Year) ? 29 : days[Month - 1];
}

Word DaysInMonth(TDateTime Value) {
    const TCivil c = Civil(Value);
    return DaysInMonth(static_cast<Word>(c.Year), static_cast<Word>(c.Month));
}

bool TryEncodeDate(Word Year, Word Month, Word Day, TDateTime& Date) {
    if (!ValidDate(Year, Month, Day)) {
        return false;
    }
    Date = static_cast<double>(DayNumber(Year, Month, Day));
    return true;
}

bool TryEncodeTime(Word Hour, Word Min, Word Sec, Word MSec, TDateTime& Time) {
    if (Hour >= HoursPerDay || Min >= MinsPerHour || Sec >= SecsPerMin || MSec >= MSecsPerSec) {
        return false;
    }
    Time = static_cast<double>(((Hour * 60 + Min) * 60 + Sec) * 1000 + MSec) / MSecsPerDay;
    return true;
}

bool TryEncodeDateTime(Word Year, Word Month, Word Day, Word Hour, Word Min, Word Sec, Word MSec,
                       TDateTime& Value) {
    TDateTime time;
    if (!ValidDate(Year, Month, Day) || !TryEncodeTime(Hour, Min, Sec, MSec, time)) {
        return false;
    }
    Value = Join(DayNumber(Year, Month, Day), ((Hour * 60 + Min) * 60 + Sec) * 1000 + MSec);
    return true;
}

TDateTime EncodeDate(Word Year, Word Month, Word Day) {
    TDateTime d;
    if (!TryEncodeDate(Year, Month, Day, d)) {
        DateEncodeError();
    }
    return d;
}

TDateTime EncodeTime(Word Hour, Word Min, Word Sec, Word MSec) {
    TDateTime t;
    if (!TryEncodeTime(Hour, Min, Sec, MSec, t)) {
        TimeEncodeError();
    }
    return t;
}

TDateTime EncodeDateTime(Word Year, Word Month, Word Day, Word Hour, Word Min, Word Sec, Word MSec) {
    if (!ValidDate(Year, Month, Day)) {
        DateEncodeError();
    }
    TDateTime v;
    if (!TryEncodeDateTime(Year, Month, Day, Hour, Min, Sec, MSec, v)) {
        TimeEncodeError();
    }
    return v;
}

void DecodeDate(TDateTime Value, Word& Year, Word& Month, Word& Day) {
    const TCivil c = Civil(Value);
    Year = static_cast<Word>(c.Year);
    Month = static_cast<Word>(c.Month);
    Day = static_cast<Word>(c.Day);
}

void DecodeTime(TDateTime Value, Word& Hour, Word& Min, Word& Sec, Word& MSec) {
    const TParts p = Split(Value);
    Hour = static_cast<Word>(p.MSec / 3600000);
    Min = static_cast<Word>(p.MSec / 60000 % 60);
    Sec = static_cast<Word>(p.MSec / 1000 % 60);
    MSec = static_cast<Word>(p.MSec % 1000);
}

void DecodeDateTime(TDateTime Value, Word& Year, Word& Month, Word& Day, Word& Hour, Word& Min, Word& Sec,
                    Word& MSec) {
    const TCivil c = Civil(Value);
    Year = static_cast<Word>(c.Year);
    Month = static_cast<Word>(c.Month);
    Day = static_cast<Word>(c.Day);
    Hour = static_cast<Word>(c.Hour);
    Min = static_cast<Word>(c.Min);
    Sec = static_cast<Word>(c.Sec);
    MSec = static_cast<Word>(c.MSec);
}

Word DayOfWeek(TDateTime Value) {
    return static_cast<Word>(FloorMod(Split(Value).Day + 6, 7) + 1);
}

Word DayOfTheWeek(TDateTime Value) {
    return static_cast<Word>(FloorMod(Split(Value).Day + 5, 7) + 1);
}

TDateTime IncMonth(TDateTime Value, int NumberOfMonths) {
    const TParts p = Split(Value);
    int y, m, d;
    CivilFromDays(p.Day + UnixDayOfZero, y, m, d);
    const Int64 total = static_cast<Int64>(y) * 12 + (m - 1) + NumberOfMonths;
    const Int64 ny = total >= 0 ? total / 12 : (total - 11) / 12;
    const int nm = static_cast<int>(total - ny * 12) + 1;
    if (ny < 1 || ny > 9999) {
        DateEncodeError();
    }
    const int nd = std::min<int>(d, DaysInMonth(static_cast<Word>(ny), static_cast<Word>(nm)));
    return Join(DayNumber(static_cast<int>(ny), nm, nd), p.MSec);
}

TDateTime IncYear(TDateTime Value, int NumberOfYears) {
    return IncMonth(Value, NumberOfYears * 12);
}

TDateTime IncDay(TDateTime Value, int NumberOfDays) {
    const TParts p = Split(Value);
    return Join(p.Day + NumberOfDays, p.MSec);
}

TDateTime StartOfTheMonth(TDateTime Value) {
    const TCivil c = Civil(Value);
    return static_cast<double>(DayNumber(c.Year, c.Month, 1));
}

TDateTime EndOfTheMonth(TDateTime Value) {
    const TCivil c = Civil(Value);
    const int last = DaysInMonth(static_cast<Word>(c.Year), static_cast<Word>(c.Month));
    return Join(DayNumber(c.Year, c.Month, last), MSecsPerDay - 1);
}

Integer DaysBetween(TDateTime A, TDateTime B) {
    const TParts a = Split(A);
    const TParts b = Split(B);
    const Int64 ma = a.Day * MSecsPerDay + a.MSec;
    const Int64 mb = b.Day * MSecsPerDay + b.MSec;
    return static_cast<Integer>((ma > mb ? ma - mb : mb - ma) / MSecsPerDay);
}

TDateTime DateOf(TDateTime Value) {
    return static_cast<double>(Split(Value).Day);
}

TDateTime TimeOf(TDateTime Value) {
    return static_cast<double>(Split(Value).MSec) / MSecsPerDay;
}

TDateTime Now() {
    return QDateTimeToDateTime(rtl::CurrentDateTime());
}

TDateTime Date() {
    return DateOf(Now());
}

TDateTime Time() {
    return TimeOf(Now());
}

QDateTime DateTimeToQDateTime(TDateTime Value) {
    return QDateTime(DateTimeToQDate(Value), DateTimeToQTime(Value));
}

QDate DateTimeToQDate(TDateTime Value) {
    return QDate::fromJulianDay(Split(Value).Day + JulianDayOfZero);
}

QTime DateTimeToQTime(TDateTime Value) {
    return QTime::fromMSecsSinceStartOfDay(Split(Value).MSec);
}

TDateTime QDateToDateTime(const QDate& Value) {
    if (!Value.isValid() || Value.year() < 1 || Value.year() > 9999) {
        throw EConvertError(QStringLiteral("Data inválida"));
    }
    return static_cast<double>(Value.toJulianDay() - JulianDayOfZero);
}

TDateTime QTimeToDateTime(const QTime& Value) {
    if (!Value.isValid()) {
        throw EConvertError(QStringLiteral("Hora inválida"));
    }
    return static_cast<double>(Value.msecsSinceStartOfDay()) / MSecsPerDay;
}

TDateTime QDateTimeToDateTime(const QDateTime& Value) {
    if (!Value.isValid()) {
        throw EConvertError(QStringLiteral("Data e hora inválidas"));
    }
    const TDateTime day = QDateToDateTime(Value.date());
    return Join(static_cast<Int64>(day.Value), Value.time().msecsSinceStartOfDay());
}

QString FormatDateTime(const QString& Format, TDateTime Value) {
    return FormatDateTime(Format, Value, FormatSettings());
}

QString FormatDateTime(const QString& Format, TDateTime Value, const TFormatSettings& Settings) {
    const TCivil c = Civil(Value);
    TTextOut out;
    Render(Format.isEmpty() ? QStringLiteral("c") : Format, c, Settings, out, 0);
    return out.Take();
}

QString DateToStr(TDateTime Value) {
    return FormatDateTime(FormatSettings().ShortDateFormat, Value, FormatSettings());
}

QString DateToStr(TDateTime Value, const TFormatSettings& Settings) {
    return FormatDateTime(Settings.ShortDateFormat, Value, Settings);
}

QString TimeToStr(TDateTime Value) {
    return FormatDateTime(FormatSettings().LongTimeFormat, Value, FormatSettings());
}

QString TimeToStr(TDateTime Value, const TFormatSettings& Settings) {
    return FormatDateTime(Settings.LongTimeFormat, Value, Settings);
}

QString DateTimeToStr(TDateTime Value) {
    return FormatDateTime(QStringLiteral("c"), Value, FormatSettings());
}

QString DateTimeToStr(TDateTime Value, const TFormatSettings& Settings) {
    return FormatDateTime(QStringLiteral("c"), Value, Settings);
}

bool TryStrToDate(const QString& S, TDateTime& Value) {
    return TryStrToDate(S, Value, FormatSettings());
}

bool TryStrToDate(const QString& S, TDateTime& Value, const TFormatSettings& Settings) {
    TScanner sc(S);
    Int64 day;
    if (!ScanDate(sc, Settings, day)) {
        return false;
    }
    sc.SkipBlanks();
    if (!sc.AtEnd()) {
        return false;
    }
    Value = static_cast<double>(day);
    return true;
}

TDateTime StrToDate(const QString& S) {
    return StrToDate(S, FormatSettings());
}

TDateTime StrToDate(const QString& S, const TFormatSettings& Settings) {
    TDateTime v;
    if (!TryStrToDate(S, v, Settings)) {
        throw EConvertError(Quoted(S) + QStringLiteral(" não é uma data válida"));
    }
    return v;
}

TDateTime StrToDateDef(const QString& S, TDateTime Default) {
    return StrToDateDef(S, Default, FormatSettings());
}

TDateTime StrToDateDef(const QString& S, TDateTime Default, const TFormatSettings& Settings) {
    TDateTime v;
    return TryStrToDate(S, v, Settings) ? v : Default;
}

bool TryStrToTime(const QString& S, TDateTime& Value) {
    return TryStrToTime(S, Value, FormatSettings());
}

bool TryStrToTime(const QString& S, TDateTime& Value, const TFormatSettings& Settings) {
    TScanner sc(S);
    Integer ms;
    if (!ScanTime(sc, Settings, ms) || !sc.AtEnd()) {
        return false;
    }
    Value = static_cast<double>(ms) / MSecsPerDay;
    return true;
}

TDateTime StrToTime(const QString& S) {
    return StrToTime(S, FormatSettings());
}

TDateTime StrToTime(const QString& S, const TFormatSettings& Settings) {
    TDateTime v;
    if (!TryStrToTime(S, v, Settings)) {
        throw EConvertError(Quoted(S) + QStringLiteral(" não é uma hora válida"));
    }
    return v;
}

TDateTime StrToTimeDef(const QString& S, TDateTime Default) {
    return StrToTimeDef(S, Default, FormatSettings());
}

TDateTime StrToTimeDef(const QString& S, TDateTime Default, const TFormatSettings& Settings) {
    TDateTime v;
    return TryStrToTime(S, v, Settings) ? v : Default;
}

bool TryStrToDateTime(const QString& S, TDateTime& Value) {
    return TryStrToDateTime(S, Value, FormatSettings());
}

bool TryStrToDateTime(const QString& S, TDateTime& Value, const TFormatSettings& Settings) {
    TScanner sc(S);
    Int64 day = 0;
    Integer ms = 0;
    if (ScanDate(sc, Settings, day)) {
        sc.SkipBlanks();
        if (!sc.AtEnd() && (!ScanTime(sc, Settings, ms) || !sc.AtEnd())) {
            return false;
        }
    } else {
        sc.SetPos(0);
        day = 0;
        if (!ScanTime(sc, Settings, ms) || !sc.AtEnd()) {
            return false;
        }
    }
    Value = Join(day, ms);
    return true;
}

TDateTime StrToDateTime(const QString& S) {
    return StrToDateTime(S, FormatSettings());
}

TDateTime StrToDateTime(const QString& S, const TFormatSettings& Settings) {
    TDateTime v;
    if (!TryStrToDateTime(S, v, Settings)) {
        throw EConvertError(Quoted(S) + QStringLiteral(" não é uma data e hora válida"));
    }
    return v;
}

TDateTime StrToDateTimeDef(const QString& S, TDateTime Default) {
    return StrToDateTimeDef(S, Default, FormatSettings());
}

TDateTime StrToDateTimeDef(const QString& S, TDateTime Default, const TFormatSettings& Settings) {
    TDateTime v;
    return TryStrToDateTime(S, v, Settings) ? v : Default;
}
}  // namespace rtl
