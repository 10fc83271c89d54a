#pragma once
// The platform's string routines over QString, 1-based like the platform: Copy, Pos, Delete and
// Insert clamp their indices the same way, so translated algorithms keep their arithmetic.
// Trimming removes every character <= ' '; UpperCase, LowerCase, SameText and CompareText touch
// ASCII letters only, the Ansi... routines all letters.
#include <QString>
#include <initializer_list>

#include "platform/rtl/Types.h"

namespace rtl {

// --- Positions, 1-based -------------------------------------------------------------------------

// Count characters of S from Index; Index < 1 counts from 1, Count past the end stops there.
QString Copy(const QString& S, Integer Index, Integer Count);
// 1-based position of Sub in S, 0 when absent or Sub is empty.
Integer Pos(const QString& Sub, const QString& S);
// Like Pos, searching from Offset; 0 when Offset < 1 or past the end.
Integer PosEx(const QString& Sub, const QString& S, Integer Offset = 1);
// Removes Count characters from Index; nothing when Index is outside S or Count <= 0.
void Delete(QString& S, Integer Index, Integer Count);
// Inserts Sub before Index; Index < 1 inserts at the start, past the end appends.
void Insert(const QString& Sub, QString& S, Integer Index);
// 1-based position of the last character of S found in Delimiters, 0 when none.
Integer LastDelimiter(const QString& Delimiters, const QString& S);
// Whether S[Index] is one of Delimiters; false when Index is outside S.
bool IsDelimiter(const QString& Delimiters, const QString& S, Integer Index);

QString LeftStr(const QString& S, Integer Count);
QString RightStr(const QString& S, Integer Count);
QString MidStr(const QString& S, Integer Start, Integer Count);

// --- Replacing, building ------------------------------------------------------------------------

enum TReplaceFlag { rfReplaceAll, rfIgnoreCase };

// A set of TReplaceFlag, written like the platform's: {rfReplaceAll, rfIgnoreCase}.
class TReplaceFlags {
public:
    constexpr TReplaceFlags() = default;
    constexpr TReplaceFlags(std::initializer_list<TReplaceFlag> Flags) {
        for (const TReplaceFlag F : Flags)
            FBits |= Bit(F);
    }
    constexpr bool Contains(TReplaceFlag F) const { return (FBits & Bit(F)) != 0; }
    constexpr TReplaceFlags& operator<<(TReplaceFlag F) {
        FBits |= Bit(F);
        return *this;
    }
    constexpr bool operator==(const TReplaceFlags&) const = default;

private:
    static constexpr unsigned Bit(TReplaceFlag F) { return 1u << static_cast<unsigned>(F); }
    unsigned FBits = 0;
};

// Replaces the first (or with rfReplaceAll every) occurrence of OldPattern; rfIgnoreCase folds case.
// An empty OldPattern leaves S as it is.
QString StringReplace(const QString& S, const QString& OldPattern, const QString& NewPattern,
                      TReplaceFlags Flags = {});
QString StringOfChar(QChar Ch, Integer Count);
QString DupeString(const QString& S, Integer Count);
QString ReverseString(const QString& S);

enum TTextLineBreakStyle { tlbsLF, tlbsCRLF };
// Makes every CR, LF and CR LF the given line break.
QString AdjustLineBreaks(const QString& S, TTextLineBreakStyle Style = tlbsCRLF);

// --- Trimming, case -----------------------------------------------------------------------------

QString Trim(const QString& S);
QString TrimLeft(const QString& S);
QString TrimRight(const QString& S);

QString UpperCase(const QString& S);
QString LowerCase(const QString& S);
QString AnsiUpperCase(const QString& S);
QString AnsiLowerCase(const QString& S);

// --- Comparing ----------------------------------------------------------------------------------
// The Compare... routines give < 0, 0 or > 0.

Integer CompareStr(const QString& S1, const QString& S2);
Integer CompareText(const QString& S1, const QString& S2);
bool SameText(const QString& S1, const QString& S2);
// Case-sensitive, but letters first by their folded case and lower case before upper ("a" < "A" < "b").
Integer AnsiCompareStr(const QString& S1, const QString& S2);
Integer AnsiCompareText(const QString& S1, const QString& S2);
Integer AnsiCompareStr(QStringView S1, QStringView S2);
Integer AnsiCompareText(QStringView S1, QStringView S2);
bool AnsiSameText(const QString& S1, const QString& S2);

bool StartsStr(const QString& SubText, const QString& Text);
bool EndsStr(const QString& SubText, const QString& Text);
bool AnsiStartsText(const QString& SubText, const QString& Text);
bool AnsiEndsText(const QString& SubText, const QString& Text);
// Note the order: the text first, then what is looked for. An empty SubText is not contained.
bool ContainsStr(const QString& Text, const QString& SubText);
bool ContainsText(const QString& Text, const QString& SubText);

// --- Quoting ------------------------------------------------------------------------------------

// S between single quotes, inner quotes doubled: O'Brien -> 'O''Brien'.
QString QuotedStr(const QString& S);
QString AnsiQuotedStr(const QString& S, QChar Quote);
// Reads a quoted text starting at S[From] (0-based), undoubling inner quotes, and leaves From past
// the closing quote (or at the end when the quote is not closed). Empty when S[From] is not Quote.
QString ExtractQuotedStr(const QString& S, qsizetype& From, QChar Quote);
// The text inside Quote marks; S itself when it is not quoted or the quote is not closed.
QString AnsiDequotedStr(const QString& S, QChar Quote);

// --- Numbers ------------------------------------------------------------------------------------

QString IntToStr(Integer Value);
QString IntToStr(Int64 Value);
// Upper-case hexadecimal with at least Digits digits; negative values in two's complement.
QString IntToHex(Integer Value, Integer Digits);
QString IntToHex(Int64 Value, Integer Digits);

// Leading spaces, an optional sign, then decimal digits or hexadecimal after "$", "0x" or "x"; anything
// after the number fails. Hexadecimal may fill the whole width ("$FFFFFFFF" is -1).
// StrToInt and StrToInt64 raise EConvertError naming the text.
Integer StrToInt(const QString& S);
Integer StrToIntDef(const QString& S, Integer Default);
bool TryStrToInt(const QString& S, Integer& Value);
Int64 StrToInt64(const QString& S);
Int64 StrToInt64Def(const QString& S, Int64 Default);
bool TryStrToInt64(const QString& S, Int64& Value);
QString UIntToStr(UInt64 Value);

// Booleans as the platform writes them: "-1"/"0", or "True"/"False" with UseBoolStrs.
QString BoolToStr(bool B, bool UseBoolStrs = false);
// "True"/"False" ignoring case, or a number (zero is False); StrToBool raises EConvertError.
bool TryStrToBool(const QString& S, bool& Value);
bool StrToBool(const QString& S);
bool StrToBoolDef(const QString& S, bool Default);

}  // namespace rtl
