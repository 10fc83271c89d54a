#include "platform/rtl/StrUtils.h"

#include <algorithm>
#include <limits>
#include <type_traits>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"

namespace rtl {
namespace {

char16_t AsciiUpper(char16_t C) {
    return (C >= u'a' && C <= u'z') ? static_cast<char16_t>(C - 32) : C;
}
char16_t AsciiLower(char16_t C) {
    return (C >= u'A' && C <= u'Z') ? static_cast<char16_t>(C + 32) : C;
}

Integer Sign(qsizetype V) {
    return V < 0 ? -1 : (V > 0 ? 1 : 0);
}

// Applies a per-code-point case mapping; simple mappings keep the length, like the platform.
// A text the mapping leaves as it is comes back shared, without a copy.
template <typename Map>
QString MapCase(const QString& S, Map F) {
    const char16_t* In = reinterpret_cast<const char16_t*>(S.constData());
    const qsizetype N = S.size();
    qsizetype First = 0;
    for (; First < N; ++First) {
        const char16_t C = In[First];
        if (QChar::isHighSurrogate(C) && First + 1 < N && QChar::isLowSurrogate(In[First + 1])) {
            const char32_t Code = QChar::surrogateToUcs4(C, In[First + 1]);
            const char32_t Mapped = F(Code);
            if (Mapped != Code && QChar::requiresSurrogates(Mapped)) {
                break;
            }
            ++First;
        } else {
            const char32_t Mapped = F(C);
            if (Mapped != C && !QChar::requiresSurrogates(Mapped)) {
                break;
            }
        }
    }
    if (First >= N && !S.isNull()) {
        return S;
    }
    QString Result = S;
    char16_t* D = reinterpret_cast<char16_t*>(Result.data());
    for (qsizetype i = First; i < N; ++i) {
        if (QChar::isHighSurrogate(D[i]) && i + 1 < N && QChar::isLowSurrogate(D[i + 1])) {
            const char32_t Mapped = F(QChar::surrogateToUcs4(D[i], D[i + 1]));
            if (QChar::requiresSurrogates(Mapped)) {
                D[i] = QChar::highSurrogate(Mapped);
                D[i + 1] = QChar::lowSurrogate(Mapped);
            }
            ++i;
        } else {
            const char32_t Mapped = F(D[i]);
            if (!QChar::requiresSurrogates(Mapped))
                D[i] = static_cast<char16_t>(Mapped);
        }
    }
    return Result;
}

// Parses the platform's integer syntax into Value within [Min, Max]; hexadecimal may use the whole
// unsigned width of the type and wraps into it.
template <typename T>
bool ParseInteger(const QString& S, T& Value) {
    using U = std::make_unsigned_t<T>;
    const char16_t* P = reinterpret_cast<const char16_t*>(S.utf16());
    const char16_t* End = P + S.size();
    while (P < End && *P == u' ')
        ++P;
    bool Negative = false;
    if (P < End && (*P == u'+' || *P == u'-')) {
        Negative = *P == u'-';
        ++P;
    }
    bool Hex = false;
    if (P < End && (*P == u'$' || *P == u'x' || *P == u'X')) {
        Hex = true;
        ++P;
    } else if (End - P >= 2 && P[0] == u'0' && (P[1] == u'x' || P[1] == u'X')) {
        Hex = true;
        P += 2;
    }
    if (P == End)
        return false;
    U Magnitude = 0;
    if (Hex) {
        const U Limit = std::numeric_limits<U>::max() >> 4;
        for (; P < End; ++P) {
            unsigned Digit;
            if (*P >= u'0' && *P <= u'9')
                Digit = *P - u'0';
            else if (*P >= u'a' && *P <= u'f')
                Digit = *P - u'a' + 10;
            else if (*P >= u'A' && *P <= u'F')
                Digit = *P - u'A' + 10;
            else
                return false;
            if (Magnitude > Limit)
                return false;
            Magnitude = static_cast<U>((Magnitude << 4) | Digit);
        }
        Value = static_cast<T>(Negative ? static_cast<U>(U(0) - Magnitude) : Magnitude);
        return true;
    }
    // Decimal: the magnitude may reach Max + 1 only for a negative number.
    const U Max = static_cast<U>(std::numeric_limits<T>::max());
    const U Bound = Negative ? static_cast<U>(Max + 1) : Max;
    for (; P < End; ++P) {
        if (*P < u'0' || *P > u'9')
            return false;
        const unsigned Digit = *P - u'0';
        if (Magnitude > (Bound - Digit) / 10)
            return false;
        Magnitude = static_cast<U>(Magnitude * 10 + Digit);
    }
    Value = Negative ? static_cast<T>(U(0) - Magnitude) : static_cast<T>(Magnitude);
    return true;
}

[[noreturn]] void InvalidInteger(const QString& S) {
    throw EConvertError(QStringLiteral("'%1' não é um valor inteiro válido").arg(S));
}

QString Hex(UInt64 Value, Integer Digits) {
    QString Result = QString::number(Value, 16).toUpper();
    if (Result.size() < Digits)
        Result.prepend(QString(Digits - Result.size(), u'0'));
    return Result;
}

}  // namespace

// --- Positions -----------------------------------------------------------------------------------

QString Copy(const QString& S, Integer Index, Integer Count) {
    if (Index < 1)
        Index = 1;
    if (Count <= 0 || Index > S.size())
        return QString();
    return S.mid(Index - 1, Count);
}

Integer Pos(const QString& Sub, const QString& S) {
    return PosEx(Sub, S, 1);
}

Integer PosEx(const QString& Sub, const QString& S, Integer Offset) {
    if (Sub.isEmpty() || Offset < 1 || Offset > S.size())
        return 0;
    return static_cast<Integer>(S.indexOf(Sub, Offset - 1) + 1);
}

void Delete(QString& S, Integer Index, Integer Count) {
    if (Index < 1 || Index > S.size() || Count <= 0)
        return;
    S.remove(Index - 1, Count);
}

void Insert(const QString& Sub, QString& S, Integer Index) {
    if (Index < 1)
        Index = 1;
    if (Index > S.size())
        S.append(Sub);
    else
        S.insert(Index - 1, Sub);
}

Integer LastDelimiter(const QString& Delimiters, const QString& S) {
    for (qsizetype i = S.size() - 1; i >= 0; --i) {
        if (Delimiters.contains(S.at(i)))
            return static_cast<Integer>(i + 1);
    }
    return 0;
}

bool IsDelimiter(const QString& Delimiters, const QString& S, Integer Index) {
    if (Index < 1 || Index > S.size())
        return false;
    return Delimiters.contains(S.at(Index - 1));
}

QString LeftStr(const QString& S, Integer Count) {
    return Count <= 0 ? QString() : S.left(Count);
}

QString RightStr(const QString& S, Integer Count) {
    return Count <= 0 ? QString() : S.right(Count);
}

QString MidStr(const QString& S, Integer Start, Integer Count) {
    return Copy(S, Start, Count);
}

// --- Replacing, building ---------------------------------------------------------------------------

QString StringReplace(const QString& S, const QString& OldPattern, const QString& NewPattern,
                      TReplaceFlags Flags) {
    if (OldPattern.isEmpty())
        return S;
    const Qt::CaseSensitivity Cs = Flags.Contains(rfIgnoreCase) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const bool All = Flags.Contains(rfReplaceAll);
    QString Result;
    qsizetype From = 0;
    for (;;) {
        const qsizetype At = S.indexOf(OldPattern, From, Cs);
        if (At < 0)
            break;
        Result.append(QStringView(S).mid(From, At - From));
        Result.append(NewPattern);
        From = At + OldPattern.size();
        if (!All)
            break;
    }
    if (From == 0)
        return S;
    Result.append(QStringView(S).mid(From));
    return Result;
}

QString StringOfChar(QChar Ch, Integer Count) {
    return Count <= 0 ? QString() : QString(Count, Ch);
}

QString DupeString(const QString& S, Integer Count) {
    return Count <= 0 ? QString() : S.repeated(Count);
}

QString ReverseString(const QString& S) {
    QString Result;
    Result.reserve(S.size());
    for (qsizetype i = S.size() - 1; i >= 0; --i) {
        // Keep surrogate pairs in order so a character outside the BMP survives.
        if (QChar::isLowSurrogate(S.at(i).unicode()) && i > 0 &&
            QChar::isHighSurrogate(S.at(i - 1).unicode())) {
            Result.append(S.at(i - 1));
            Result.append(S.at(i));
            --i;
        } else {
            Result.append(S.at(i));
        }
    }
    return Result;
}

QString AdjustLineBreaks(const QString& S, TTextLineBreakStyle Style) {
    QString Result;
    Result.reserve(S.size() + S.size() / 16);
    const qsizetype N = S.size();
    for (qsizetype i = 0; i < N; ++i) {
        const QChar C = S.at(i);
        if (C == u'\r' || C == u'\n') {
            if (Style == tlbsCRLF)
                Result.append(u'\r');
            Result.append(u'\n');
            if (C == u'\r' && i + 1 < N && S.at(i + 1) == u'\n')
                ++i;
        } else {
            Result.append(C);
        }
    }
    return Result;
}

// --- Trimming, case ---------------------------------------------------------------------------------

QString Trim(const QString& S) {
    qsizetype First = 0;
    qsizetype Last = S.size() - 1;
    while (First <= Last && S.at(First) <= u' ')
        ++First;
    while (Last >= First && S.at(Last) <= u' ')
        --Last;
    return (First == 0 && Last == S.size() - 1) ? S : S.mid(First, Last - First + 1);
}

QString TrimLeft(const QString& S) {
    qsizetype First = 0;
    while (First < S.size() && S.at(First) <= u' ')
        ++First;
    return First == 0 ? S : S.mid(First);
}

QString TrimRight(const QString& S) {
    qsizetype Last = S.size() - 1;
    while (Last >= 0 && S.at(Last) <= u' ')
        --Last;
    return Last == S.size() - 1 ? S : S.left(Last + 1);
}

QString UpperCase(const QString& S) {
    return MapCase(S, [](char32_t C) { return C < 0x80 ? static_cast<char32_t>(AsciiUpper(C)) : C; });
}

QString LowerCase(const QString& S) {
    return MapCase(S, [](char32_t C) { return C < 0x80 ? static_cast<char32_t>(AsciiLower(C)) : C; });
}

QString AnsiUpperCase(const QString& S) {
    return MapCase(S, [](char32_t C) { return QChar::toUpper(C); });
}

QString AnsiLowerCase(const QString& S) {
    return MapCase(S, [](char32_t C) { return QChar::toLower(C); });
}

// --- Comparing ----------------------------------------------------------------------------------------

Integer CompareStr(const QString& S1, const QString& S2) {
    return Sign(S1.compare(S2, Qt::CaseSensitive));
}

Integer CompareText(const QString& S1, const QString& S2) {
    const qsizetype N = std::min(S1.size(), S2.size());
    const char16_t* A = reinterpret_cast<const char16_t*>(S1.utf16());
    const char16_t* B = reinterpret_cast<const char16_t*>(S2.utf16());
    for (qsizetype i = 0; i < N; ++i) {
        const char16_t Ca = AsciiUpper(A[i]);
        const char16_t Cb = AsciiUpper(B[i]);
        if (Ca != Cb)
            return Ca < Cb ? -1 : 1;
    }
    return Sign(S1.size() - S2.size());
}

bool SameText(const QString& S1, const QString& S2) {
    return S1.size() == S2.size() && CompareText(S1, S2) == 0;
}

Integer AnsiCompareStr(const QString& S1, const QString& S2) {
    return AnsiCompareStr(QStringView(S1), QStringView(S2));
}

Integer AnsiCompareText(const QString& S1, const QString& S2) {
    return AnsiCompareText(QStringView(S1), QStringView(S2));
}

Integer AnsiCompareStr(QStringView S1, QStringView S2) {
    const Integer Folded = AnsiCompareText(S1, S2);
    if (Folded != 0)
        return Folded;
    // Same letters: at the first difference lower case comes first, then other forms (title
    // case), then upper case; the code breaks a remaining tie, so the order stays total.
    auto Rank = [](QChar C) { return C.isLower() ? 0 : (C.isUpper() ? 2 : 1); };
    const qsizetype N = std::min(S1.size(), S2.size());
    for (qsizetype i = 0; i < N; ++i) {
        const QChar A = S1.at(i);
        const QChar B = S2.at(i);
        if (A != B) {
            if (Rank(A) != Rank(B))
                return Rank(A) < Rank(B) ? -1 : 1;
            return A < B ? -1 : 1;
        }
    }
    return Sign(S1.size() - S2.size());
}

Integer AnsiCompareText(QStringView S1, QStringView S2) {
    // Equal units fold alike and ASCII folds to lower case like Qt's folding; the rest goes to Qt
    // from the first other difference (from its high surrogate, so that the pair folds whole).
    const qsizetype N = std::min(S1.size(), S2.size());
    const char16_t* A = reinterpret_cast<const char16_t*>(S1.utf16());
    const char16_t* B = reinterpret_cast<const char16_t*>(S2.utf16());
    qsizetype i = 0;
    for (; i < N; ++i) {
        if (A[i] == B[i])
            continue;
        if (A[i] >= 0x80 || B[i] >= 0x80)
            break;
        const char16_t Ca = AsciiLower(A[i]);
        const char16_t Cb = AsciiLower(B[i]);
        if (Ca != Cb)
            return Ca < Cb ? -1 : 1;
    }
    if (i == N)
        return Sign(S1.size() - S2.size());
    if (i > 0 && QChar::isHighSurrogate(A[i - 1]))
        --i;
    return Sign(S1.mid(i).compare(S2.mid(i), Qt::CaseInsensitive));
}

bool AnsiSameText(const QString& S1, const QString& S2) {
    return S1.compare(S2, Qt::CaseInsensitive) == 0;
}

bool StartsStr(const QString& SubText, const QString& Text) {
    return Text.startsWith(SubText);
}

bool EndsStr(const QString& SubText, const QString& Text) {
    return Text.endsWith(SubText);
}

bool AnsiStartsText(const QString& SubText, const QString& Text) {
    return Text.startsWith(SubText, Qt::CaseInsensitive);
}

bool AnsiEndsText(const QString& SubText, const QString& Text) {
    return Text.endsWith(SubText, Qt::CaseInsensitive);
}

bool ContainsStr(const QString& Text, const QString& SubText) {
    return !SubText.isEmpty() && Text.contains(SubText);
}

bool ContainsText(const QString& Text, const QString& SubText) {
    return !SubText.isEmpty() && Text.contains(SubText, Qt::CaseInsensitive);
}

// --- Quoting ------------------------------------------------------------------------------------------

QString QuotedStr(const QString& S) {
    return AnsiQuotedStr(S, u'\'');
}

QString AnsiQuotedStr(const QString& S, QChar Quote) {
    QString Result;
    Result.reserve(S.size() + 2);
    Result.append(Quote);
    for (const QChar C : S) {
        Result.append(C);
        if (C == Quote)
            Result.append(Quote);
    }
    Result.append(Quote);
    return Result;
}

QString ExtractQuotedStr(const QString& S, qsizetype& From, QChar Quote) {
    const qsizetype N = S.size();
    if (From < 0 || From >= N || S.at(From) != Quote)
        return QString();
    QString Result;
    qsizetype i = From + 1;
    while (i < N) {
        const QChar C = S.at(i);
        if (C == Quote) {
            if (i + 1 < N && S.at(i + 1) == Quote) {
                Result.append(Quote);
                i += 2;
                continue;
            }
            ++i;
            break;
        }
        Result.append(C);
        ++i;
    }
    From = i;
    return Result;
}

QString AnsiDequotedStr(const QString& S, QChar Quote) {
    qsizetype At = 0;
    const QString Result = ExtractQuotedStr(S, At, Quote);
    if ((Result.isEmpty() || At >= S.size()) && !S.isEmpty() && (S.front() != Quote || S.back() != Quote))
        return S;
    return Result;
}

// --- Numbers ----------------------------------------------------------------------------------------

QString IntToStr(Integer Value) {
    return QString::number(Value);
}

QString IntToStr(Int64 Value) {
    return QString::number(Value);
}

QString IntToHex(Integer Value, Integer Digits) {
    return Hex(static_cast<UInt64>(static_cast<Cardinal>(Value)), Digits);
}

QString IntToHex(Int64 Value, Integer Digits) {
    return Hex(static_cast<UInt64>(Value), Digits);
}

bool TryStrToInt(const QString& S, Integer& Value) {
    return ParseInteger(S, Value);
}

Integer StrToInt(const QString& S) {
    Integer Value = 0;
    if (!ParseInteger(S, Value))
        InvalidInteger(S);
    return Value;
}

Integer StrToIntDef(const QString& S, Integer Default) {
    Integer Value = 0;
    return ParseInteger(S, Value) ? Value : Default;
}

bool TryStrToInt64(const QString& S, Int64& Value) {
    return ParseInteger(S, Value);
}

Int64 StrToInt64(const QString& S) {
    Int64 Value = 0;
    if (!ParseInteger(S, Value))
        InvalidInteger(S);
    return Value;
}

Int64 StrToInt64Def(const QString& S, Int64 Default) {
    Int64 Value = 0;
    return ParseInteger(S, Value) ? Value : Default;
}

QString UIntToStr(UInt64 Value) {
    return QString::number(Value);
}

QString BoolToStr(bool B, bool UseBoolStrs) {
    if (UseBoolStrs)
        return B ? QStringLiteral("True") : QStringLiteral("False");
    return B ? QStringLiteral("-1") : QStringLiteral("0");
}

bool TryStrToBool(const QString& S, bool& Value) {
    if (SameText(S, QStringLiteral("True"))) {
        Value = true;
        return true;
    }
    if (SameText(S, QStringLiteral("False"))) {
        Value = false;
        return true;
    }
    double Number = 0;
    if (!TryStrToFloat(S, Number))
        return false;
    Value = Number != 0;
    return true;
}

bool StrToBool(const QString& S) {
    bool Value = false;
    if (!TryStrToBool(S, Value))
        throw EConvertError(QStringLiteral("'%1' não é um valor booleano válido").arg(S));
    return Value;
}

bool StrToBoolDef(const QString& S, bool Default) {
    bool Value = false;
    return TryStrToBool(S, Value) ? Value : Default;
}

}  // namespace rtl
