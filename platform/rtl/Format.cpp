// Number formatting. Every layout works on a decimal digit string (TDecimal): doubles give
// their 18 significant digits, Currency and integers give theirs exactly, and rounding is
// then done half away from zero on the digits, as the platform does.
// The Currency string routines of Currency.h live here too, since they share this engine.
#include "platform/rtl/Format.h"

#include <QByteArray>
#include <QMetaType>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatDigits.h"

namespace rtl {
namespace {

// Besides doubles, this also caps integer arguments that Format writes through a float layout.
constexpr int DoublePrecision = 18;
// An Int64 magnitude has at most 19 digits (2^63 is 9223372036854775808), so rounding to this many
// never drops a digit of a Currency.
constexpr int CurrencyPrecision = 19;
// Room for exact decimals (TBcd has up to 38 digits); doubles and Currency use 18 and 20.
constexpr int MaxDigits = detail::MaxDecimalDigits;

// Value = 0.Digits x 10^Exponent; no trailing zeros; Count 0 is zero.
struct TDecimal {
    // Meaningful only for a nonzero value: a number can round to zero and keep this flag, so the
    // layouts test IsZero before they write a sign.
    bool Negative = false;
    // Places the decimal separator relative to the first digit: 123.45 is digits 12345 with
    // Exponent 3, and 0.05 is digit 5 with Exponent -1. When positive it is the number of integer
    // digits.
    int Exponent = 0;
    int Count = 0;
    // Characters '0' to '9' without a terminator. Only the first Count are set, so code that may
    // run past them reads through DigitAt.
    char Digits[MaxDigits];

    bool IsZero() const { return Count == 0; }
    // Answers '0' on both sides of the stored digits, which lets the layouts ask for places that
    // were trimmed or never held. For 0.05 (Exponent -1) the first decimal is index -1 and gives
    // '0', the second is index 0 and gives '5'.
    char DigitAt(int Index) const { return Index >= 0 && Index < Count ? Digits[Index] : '0'; }
    // Exponent needs no change here, because the digits are read as a fraction and zeros at its
    // end add nothing. Digits that are all '0' end with Count 0, the one form IsZero knows.
    void Trim() {
        while (Count > 0 && Digits[Count - 1] == '0') {
            --Count;
        }
    }
};

enum class TSpecial { None, NaN, PosInf, NegInf };

// For NaN and the infinities D is left as it was, so callers must look at the result before they
// use the digits.
TSpecial DecimalFromDouble(double Value, TDecimal& D) {
    if (std::isnan(Value)) {
        return TSpecial::NaN;
    }
    if (std::isinf(Value)) {
        return Value > 0 ? TSpecial::PosInf : TSpecial::NegInf;
    }
    // The comparison is false for -0.0, so a negative zero carries no sign from here on.
    D.Negative = Value < 0;
    D.Count = 0;
    D.Exponent = 0;
    if (Value == 0) {
        return TSpecial::None;
    }
    // "d.ddddddddddddddddde[+-]x..."
    char buf[32];
    // 17 decimals after the first digit make 18 significant digits. The longest text is 24
    // characters (digit, point, 17 digits, 'e', sign, three exponent digits), so the buffer cannot
    // run out.
    const char* end = std::to_chars(buf, buf + sizeof buf, std::fabs(Value), std::chars_format::scientific,
                                    DoublePrecision - 1)
                          .ptr;
    D.Digits[0] = buf[0];
    // buf[1] is the decimal point, hence the step of one between source and target.
    for (int i = 1; i < DoublePrecision; ++i) {
        D.Digits[i] = buf[i + 1];
    }
    // The digit, the point and 17 decimals fill indexes 0 to 18 and 'e' is at 19, so this is index
    // 20, the exponent's sign, which to_chars writes for positive exponents too.
    const char* e = buf + DoublePrecision + 2;
    const bool negExp = *e == '-';
    int exp = 0;
    for (++e; e < end && *e >= '0' && *e <= '9'; ++e) {
        exp = exp * 10 + (*e - '0');
    }
    // The text has one digit before the point while TDecimal has none, so the exponent grows by
    // one: 1.5e+00 becomes 0.15 x 10^1.
    D.Exponent = (negExp ? -exp : exp) + 1;
    D.Count = DoublePrecision;
    D.Trim();
    return TSpecial::None;
}

// The value is Magnitude / 10^Scale, reached by moving the exponent only. Magnitude 12345 with
// Scale 4 has 5 digits, so Exponent is 1 and the value 1.2345; magnitude 5 gives Exponent -3,
// which is 0.0005.
void DecimalFromMagnitude(UInt64 Magnitude, bool Negative, int Scale, TDecimal& D) {
    D.Negative = Negative;
    D.Count = 0;
    D.Exponent = 0;
    if (Magnitude == 0) {
        return;
    }
    // A 64-bit magnitude has at most 20 digits, which is what Digits holds.
    const auto r = std::to_chars(D.Digits, D.Digits + MaxDigits, Magnitude);
    const int n = static_cast<int>(r.ptr - D.Digits);
    D.Count = n;
    D.Exponent = n - Scale;
    D.Trim();
}

void DecimalFromCurrency(const Currency& Value, TDecimal& D) {
    const Int64 raw = Value.Raw();
    // The negation is done in unsigned arithmetic because the lowest Int64, -2^63, has no positive
    // Int64 counterpart.
    const UInt64 mag = raw < 0 ? 0 - static_cast<UInt64>(raw) : static_cast<UInt64>(raw);
    DecimalFromMagnitude(mag, raw < 0, 4, D);
}

// Keeps Keep significant digits, rounding half away from zero.
void RoundAt(TDecimal& D, int Keep) {
    // There is nothing to drop, and Digits[Keep] below would read a character that was never set.
    if (Keep >= D.Count) {
        return;
    }
    // The cut lies at least one place left of the first digit, so the value is under half a unit
    // of the last kept place. 0.0009 to two decimals has Exponent -3 and Keep -1, and becomes
    // zero.
    if (Keep < 0) {
        D.Count = 0;
        return;
    }
    // The first dropped digit decides alone, on the magnitude, so negative numbers also round away
    // from zero. Keep may be 0 here: 0.006 to two decimals tests the '6' and carries into 0.01.
    const bool up = D.Digits[Keep] >= '5';
    D.Count = Keep;
    if (up) {
        int i = Keep - 1;
        // The carry passes over nines, which turn into zeros and are cut off by the shorter Count.
        // 1.2996 to four digits skips two nines, raises the 2 and leaves digits 13.
        while (i >= 0 && D.Digits[i] == '9') {
            --i;
        }
        if (i < 0) {
            // Every kept digit was a nine, or none was kept, so the result is a single 1 one place
            // higher: 9.99 to two digits becomes digit 1 with Exponent 2, which is 10.
            D.Digits[0] = '1';
            D.Count = 1;
            ++D.Exponent;
        } else {
            ++D.Digits[i];
            D.Count = i + 1;
        }
    }
    D.Trim();
}

// Output buffer that spills into a QString only for long results.
class TOut {
public:
    void Put(char16_t C) {
        // The test comes before the write, so a full buffer is emptied only when another character
        // really arrives.
        if (FLen == Capacity) {
            Flush();
        }
        FBuf[FLen++] = C;
    }
    void Put(QChar C) { Put(C.unicode()); }
    void Put(const QString& S) {
        for (const QChar c : S) {
            Put(c.unicode());
        }
    }
    void Put(const QChar* S, qsizetype N) {
        for (qsizetype i = 0; i < N; ++i) {
            Put(S[i].unicode());
        }
    }
    void PutAscii(const char* S, qsizetype N) {
        for (qsizetype i = 0; i < N; ++i) {
            Put(static_cast<char16_t>(S[i]));
        }
    }
    // Unsigned integer with at least MinDigits digits.
    void PutUInt(UInt64 V, int MinDigits = 1) {
        // The largest 64-bit value has 20 digits, so the conversion always fits; padding zeros go
        // straight to the output and never into this buffer.
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, V);
        for (int n = static_cast<int>(r.ptr - buf); n < MinDigits; ++n) {
            Put(u'0');
        }
        PutAscii(buf, r.ptr - buf);
    }
    qsizetype Size() const { return FSpill.size() + FLen; }
    // Meant as the last call on the object: the short path builds the string from the buffer
    // without resetting it, the long path flushes the rest and moves the spilled text out.
    QString Take() {
        if (FSpill.isEmpty()) {
            return QString(reinterpret_cast<const QChar*>(FBuf), FLen);
        }
        Flush();
        return std::move(FSpill);
    }

private:
    static constexpr int Capacity = 192;
    void Flush() {
        FSpill.append(reinterpret_cast<const QChar*>(FBuf), FLen);
        FLen = 0;
    }
    char16_t FBuf[Capacity];
    int FLen = 0;
    QString FSpill;
};

// The texts are fixed: neither masks, precision nor the format settings change how NaN and the
// infinities look.
void PutSpecial(TOut& Out, TSpecial S) {
    switch (S) {
        case TSpecial::NaN:
            Out.PutAscii("NAN", 3);
            break;
        case TSpecial::PosInf:
            Out.PutAscii("INF", 3);
            break;
        case TSpecial::NegInf:
            Out.PutAscii("-INF", 4);
            break;
        case TSpecial::None:
            break;
    }
}

// Writes sign and digits after the 'E'. With MinDigits 3, an exponent of -5 becomes "-005"; a
// MinDigits of 0 still gives one digit.
void PutExponent(TOut& Out, int E, bool AlwaysSign, int MinDigits) {
    if (E < 0) {
        Out.Put(u'-');
        E = -E;
    } else if (AlwaysSign) {
        Out.Put(u'+');
    }
    Out.PutUInt(static_cast<UInt64>(E), MinDigits);
}

// Integer digits of D (at least "0"), grouped when Thousands.
void PutIntegerPart(TOut& Out, const TDecimal& D, bool Thousands, const TFormatSettings& FS) {
    // An Exponent of zero or less means a value below 1, whose integer part is the single "0".
    const int len = std::max(D.Exponent, 0);
    if (len == 0) {
        Out.Put(u'0');
        return;
    }
    // A null separator in the settings turns grouping off instead of putting a null character into
    // the text.
    const bool group = Thousands && !FS.ThousandSeparator.isNull();
    for (int i = 0; i < len; ++i) {
        // A separator goes before a digit when a multiple of three digits, itself included,
        // remains. With 7 digits that is at i = 1 and i = 4, giving 1.234.567.
        if (group && i > 0 && (len - i) % 3 == 0) {
            Out.Put(FS.ThousandSeparator);
        }
        // Trimmed zeros come back through DigitAt: 1200 is stored as digits 12 with Exponent 4.
        Out.Put(static_cast<char16_t>(D.DigitAt(i)));
    }
}

void PutFractionPart(TOut& Out, const TDecimal& D, int Digits, const TFormatSettings& FS) {
    // Without decimals the separator is left out as well.
    if (Digits <= 0) {
        return;
    }
    Out.Put(FS.DecimalSeparator);
    for (int k = 0; k < Digits; ++k) {
        // The first decimal sits at index Exponent, which is negative for values below 0.1;
        // DigitAt then supplies the zeros after the separator.
        Out.Put(static_cast<char16_t>(D.DigitAt(D.Exponent + k)));
    }
}

void PutGeneral(TOut& Out, TDecimal D, int Precision, int ExpDigits, const TFormatSettings& FS) {
    // D is a copy, so rounding here does not touch the caller's number. It must come first, as a
    // carry can raise Exponent and so change the layout chosen below.
    RoundAt(D, Precision);
    if (D.IsZero()) {
        Out.Put(u'0');
        return;
    }
    if (D.Negative) {
        Out.Put(u'-');
    }
    // Scientific form is used when the integer digits outnumber Precision or the value is below
    // 0.0001. 0.0001 has Exponent -3 and is written out; 0.00001 has Exponent -4 and becomes 1E-5.
    if (D.Exponent > Precision || D.Exponent < -3) {
        Out.Put(static_cast<char16_t>(D.Digits[0]));
        if (D.Count > 1) {
            Out.Put(FS.DecimalSeparator);
            Out.PutAscii(D.Digits + 1, D.Count - 1);
        }
        Out.Put(u'E');
        // One digit stands before the separator, so the written exponent is one less than that of
        // the 0.Digits form.
        PutExponent(Out, D.Exponent - 1, false, ExpDigits);
        return;
    }
    PutIntegerPart(Out, D, false, FS);
    // Only the decimals left after trimming are written: 1.5 has Count 2 and Exponent 1, so one.
    // For 1200 the difference is -2 and no separator appears.
    PutFractionPart(Out, D, D.Count - D.Exponent, FS);
}

void PutExponentForm(TOut& Out, TDecimal D, int Precision, int ExpDigits, const TFormatSettings& FS) {
    // Precision is the total of digits written, padded with zeros on the right: 1234.5 with
    // Precision 6 and three exponent digits gives 1,23450E+003.
    RoundAt(D, Precision);
    if (D.Negative && !D.IsZero()) {
        Out.Put(u'-');
    }
    Out.Put(static_cast<char16_t>(D.DigitAt(0)));
    if (Precision > 1) {
        Out.Put(FS.DecimalSeparator);
        for (int i = 1; i < Precision; ++i) {
            Out.Put(static_cast<char16_t>(D.DigitAt(i)));
        }
    }
    Out.Put(u'E');
    // Zero has Exponent 0, which would come out as -1 by the usual subtraction, so its exponent is
    // set to 0 here.
    PutExponent(Out, D.IsZero() ? 0 : D.Exponent - 1, true, ExpDigits);
}

// Placements of the platform's CurrencyFormat and NegCurrFormat codes: '$' is the currency
// string, '1' the amount.
constexpr const char* PositiveCurrencyLayouts[4] = {"$1", "1$", "$ 1", "1 $"};
// The minus or the parentheses are part of the layout, so the amount itself is written unsigned.
// The entry's index is the NegCurrFormat code: 0 gives ($1), 1 gives -$1.
constexpr const char* NegativeCurrencyLayouts[16] = {"($1)", "-$1",  "$-1",   "$1-",  "(1$)", "-1$",
                                                     "1-$",  "1$-",  "-1 $",  "-$ 1", "1 $-", "$ 1-",
                                                     "$ -1", "1- $", "($ 1)", "(1 $)"};

// Expects D already rounded to Digits decimals, which PutFloat does before the call. The amount is
// built apart so that the layout can put it before or after the currency string.
void PutCurrency(TOut& Out, const TDecimal& D, int Digits, const TFormatSettings& FS) {
    TOut body;
    PutIntegerPart(body, D, true, FS);
    PutFractionPart(body, D, Digits, FS);
    const QString number = body.Take();
    // A negative amount that rounded to zero takes the positive layout. The remainder wraps codes
    // past the end of a table, so a CurrencyFormat of 5 acts as 1.
    const char* layout = !D.Negative || D.IsZero() ? PositiveCurrencyLayouts[FS.CurrencyFormat % 4]
                                                   : NegativeCurrencyLayouts[FS.NegCurrFormat % 16];
    for (; *layout; ++layout) {
        switch (*layout) {
            case '$':
                Out.Put(FS.CurrencyString);
                break;
            case '1':
                Out.Put(number);
                break;
            default:
                Out.Put(static_cast<char16_t>(*layout));
                break;
        }
    }
}

// FloatToStrF's layouts. MaxPrecision is 18 for doubles, 19 for exact Currency digits.
void PutFloat(TOut& Out, TDecimal D, TFloatFormat Format, int Precision, int Digits, int MaxPrecision,
              const TFormatSettings& FS) {
    // At least one digit is kept, so a nonzero number cannot vanish in the general and exponent
    // layouts.
    Precision = std::clamp(Precision, 1, MaxPrecision);
    switch (Format) {
        case ffGeneral:
            // In the general and exponent layouts Digits is the least number of exponent digits;
            // in the layouts below it is the number of decimals.
            PutGeneral(Out, D, Precision, std::clamp(Digits, 0, 4), FS);
            return;
        case ffExponent:
            PutExponentForm(Out, D, Precision, std::clamp(Digits, 0, 4), FS);
            return;
        case ffFixed:
        case ffNumber:
        case ffCurrency:
            break;
    }
    Digits = std::clamp(Digits, 0, 18);
    // A number with more integer digits than Precision cannot be shown digit by digit, so it goes
    // to the general form: 1234567 with Precision 5 becomes 1,2346E6. Currency amounts keep their
    // layout, and places beyond Precision are written as zeros.
    if (Format != ffCurrency && D.Exponent > Precision) {
        PutGeneral(Out, D, Precision, 0, FS);
        return;
    }
    // Turns a number of decimals into a number of significant digits: 1234.567 with 2 decimals
    // keeps 4 + 2 = 6 digits and becomes 1234.57. If Precision is the smaller, the remaining
    // decimals come out as zeros. The sum can be negative, which RoundAt turns into zero.
    RoundAt(D, std::min(Precision, D.Exponent + Digits));
    if (Format == ffCurrency) {
        PutCurrency(Out, D, Digits, FS);
        return;
    }
    // Tested after rounding, so -0.001 with two decimals gives 0,00 without a sign.
    if (D.Negative && !D.IsZero()) {
        Out.Put(u'-');
    }
    PutIntegerPart(Out, D, Format == ffNumber, FS);
    PutFractionPart(Out, D, Digits, FS);
}

// ---- FormatFloat masks ----------------------------------------------------------------------

enum class TItemKind : std::uint8_t { Literal, IntDigit, Point, DecDigit, Exponent };

// Literal items hold only a position and a length in their section's Literals, so items must be
// rendered together with the section that owns them.
struct TItem {
    TItemKind Kind;
    int Index;   // placeholder index, or start of the literal text
    int Length;  // literal length
};

// One parsed section of a mask. The counters describe the whole section, because rounding and the
// choice of digits to show need them before the first item is written.
struct TSection {
    std::vector<TItem> Items;
    QString Literals;
    bool Present = false;  // the section has text
    int IntCount = 0;
    // Index of the leftmost '0' before the point, -1 if there is none. From it to the point digits
    // are forced: "#,##0" has IntCount 4 and FirstIntZero 3, so one digit always shows.
    int FirstIntZero = -1;
    int DecCount = 0;
    // Index of the last '0' after the point. Decimals up to it are always written: "0.0#" has
    // LastDecZero 0, so one decimal is certain and the second appears only when needed.
    int LastDecZero = -1;
    bool Thousands = false;
    bool HasPoint = false;
    bool Scientific = false;
    char16_t ExpChar = u'E';
    bool ExpPlus = false;
    int ExpDigits = 0;

    void AddLiteral(QChar C) {
        // A run of plain characters grows one item; a placeholder in between makes the next
        // character start a new one, which keeps the items in mask order.
        if (!Items.empty() && Items.back().Kind == TItemKind::Literal &&
            Items.back().Index + Items.back().Length == Literals.size()) {
            ++Items.back().Length;
        } else {
            Items.push_back({TItemKind::Literal, static_cast<int>(Literals.size()), 1});
        }
        Literals += C;
    }
};

// Section 0 is for positive numbers, 1 for negative ones and 2 for zero. A section the mask lacks
// stays with Present false, just like an empty one.
struct TMask {
    std::array<TSection, 3> Sections;
};

TSection ParseSection(const QChar* S, qsizetype N) {
    TSection sec;
    sec.Present = N > 0;
    qsizetype i = 0;
    while (i < N) {
        const char16_t c = S[i].unicode();
        // Quoted text is copied as it stands, so '0', '#' or ',' inside it are not placeholders.
        // Without a closing quote the text runs to the section's end, and the extra step below
        // merely ends the loop.
        if (c == u'\'' || c == u'"') {
            ++i;
            while (i < N && S[i].unicode() != c) {
                sec.AddLiteral(S[i++]);
            }
            ++i;
            continue;
        }
        if (sec.Scientific) {
            // Placeholders after the exponent are not digits of the number.
            if (c != u'0' && c != u'#' && c != u',' && c != u'.') {
                sec.AddLiteral(S[i]);
            }
            ++i;
            continue;
        }
        switch (c) {
            case u'0':
            case u'#':
                // Before the point a placeholder counts as an integer digit, after it as a
                // decimal; the same characters serve both.
                if (!sec.HasPoint) {
                    if (c == u'0' && sec.FirstIntZero < 0) {
                        sec.FirstIntZero = sec.IntCount;
                    }
                    sec.Items.push_back({TItemKind::IntDigit, sec.IntCount++, 0});
                } else {
                    if (c == u'0') {
                        sec.LastDecZero = sec.DecCount;
                    }
                    sec.Items.push_back({TItemKind::DecDigit, sec.DecCount++, 0});
                }
                ++i;
                break;
            case u'.':
                // Only the first point counts; later ones are dropped without being written.
                if (!sec.HasPoint) {
                    sec.HasPoint = true;
                    sec.Items.push_back({TItemKind::Point, 0, 0});
                }
                ++i;
                break;
            case u',':
                // Where the comma stands does not matter: "#,##0" and "#0," both ask for grouping
                // by three. After the point a comma has no effect.
                if (!sec.HasPoint) {
                    sec.Thousands = true;
                }
                ++i;
                break;
            case u'E':
            case u'e':
                // 'E' starts an exponent only when a sign follows it; otherwise it is ordinary
                // text and is written as is.
                if (i + 1 < N && (S[i + 1] == u'+' || S[i + 1] == u'-')) {
                    sec.Scientific = true;
                    sec.ExpChar = c;
                    // With "E+" a plus is written for exponents from zero up, with "E-" only a
                    // minus ever shows.
                    sec.ExpPlus = S[i + 1] == u'+';
                    i += 2;
                    int zeros = 0;
                    while (i < N && S[i] == u'0') {
                        ++zeros;
                        ++i;
                    }
                    // The zeros after the sign set the least number of exponent digits, four at
                    // most; further zeros are consumed but add nothing.
                    sec.ExpDigits = std::min(zeros, 4);
                    sec.Items.push_back({TItemKind::Exponent, 0, 0});
                } else {
                    sec.AddLiteral(S[i++]);
                }
                break;
            default:
                sec.AddLiteral(S[i++]);
                break;
        }
    }
    return sec;
}

// Only finds the semicolons that separate sections, skipping quoted ones, and leaves the contents
// to ParseSection. In "0.00;'(;)'0.00" the second section is '(;)'0.00, quotes included. Text
// after the third section is ignored.
TMask ParseMask(const QString& Mask) {
    TMask mask;
    const QChar* s = Mask.constData();
    const qsizetype n = Mask.size();
    qsizetype start = 0;
    int index = 0;
    char16_t quote = 0;
    // The loop runs one step past the text and treats the end as a semicolon, so the last section
    // is closed by the same code as the others.
    for (qsizetype i = 0; i <= n && index < 3; ++i) {
        const char16_t c = i < n ? s[i].unicode() : u';';
        if (quote) {
            // An unclosed quote is ended at the mask's end; otherwise its section would never be
            // stored.
            if (c == quote || i == n) {
                quote = 0;
            }
            if (i < n) {
                continue;
            }
        } else if (c == u'\'' || c == u'"') {
            quote = c;
            continue;
        }
        if (c == u';' || i == n) {
            mask.Sections[index++] = ParseSection(s + start, i - start);
            start = i + 1;
        }
    }
    return mask;
}

// Parsed masks of this thread; a few are kept, replaced in turn.
const TMask& CachedMask(const QString& Mask) {
    // The returned reference points into the cache and holds until its slot is reused by a later
    // call with a new mask. Finish with it before asking for other masks. Each thread has its own
    // cache, so no lock is needed.
    struct TEntry {
        QString Text;
        TMask Parsed;
    };
    constexpr int Size = 8;
    thread_local std::array<TEntry, Size> cache;
    thread_local int used = 0;
    thread_local int next = 0;
    for (int i = 0; i < used; ++i) {
        // Comparing buffer and size first avoids reading the characters when the caller passes the
        // same shared QString again, as with a mask kept in a field.
        if ((cache[i].Text.constData() == Mask.constData() && cache[i].Text.size() == Mask.size()) ||
            cache[i].Text == Mask) {
            return cache[i].Parsed;
        }
    }
    TEntry& slot = cache[next];
    slot.Text = Mask;
    slot.Parsed = ParseMask(Mask);
    // Slots are filled in order, so all those below used hold a mask. Once eight are taken, the
    // ninth different mask replaces the first.
    next = (next + 1) % Size;
    used = std::min(used + 1, Size);
    return slot.Parsed;
}

void PutIntDigits(TOut& Out, const TSection& Sec, const TDecimal& D, int Length, int From, int To,
                  const TFormatSettings& FS) {
    // Positions counted from the units digit; From > To.
    const int intLen = std::max(D.Exponent, 0);
    const bool group = Sec.Thousands && !FS.ThousandSeparator.isNull();
    // Places at or above Length are skipped, which is how a '#' with no digit to show writes
    // nothing.
    for (int p = std::min(From, Length - 1); p >= To; --p) {
        // Place p from the units is digit intLen - 1 - p: in 1234 place 3 is index 0. Places above
        // the number's own digits are zeros forced by the mask, so "00000" gives 01234.
        Out.Put(static_cast<char16_t>(p < intLen ? D.DigitAt(intLen - 1 - p) : '0'));
        // The separator follows places 3, 6 and so on, and never the units digit.
        if (group && p > 0 && p % 3 == 0) {
            Out.Put(FS.ThousandSeparator);
        }
    }
}

// Expects D already rounded for this same section by RoundForSection. It walks the items in mask
// order, and each placeholder works out from its index which digits of D it writes.
void RenderSection(TOut& Out, const TSection& Sec, TDecimal D, bool Minus, const TFormatSettings& FS) {
    if (Minus) {
        Out.Put(u'-');
    }
    int intLen;
    int decimalsShown;
    int shift;  // index in D.Digits of the first decimal placeholder
    int exponent = 0;
    if (Sec.Scientific) {
        const int forcedInt = Sec.FirstIntZero >= 0 ? Sec.IntCount - Sec.FirstIntZero : 0;
        // A nonzero number fills every integer placeholder in scientific form, '#' included; zero
        // shows only the forced ones.
        intLen = D.IsZero() ? forcedInt : Sec.IntCount;
        // The exponent makes up for the digits moved before the point. 1234.5 under "00.0E+0" is
        // rounded to 123 with Exponent 4, so the exponent is 4 - 2 = 2 and the text 12,3E+2. It
        // must be taken before D.Exponent is overwritten.
        exponent = D.IsZero() ? 0 : D.Exponent - Sec.IntCount;
        // Integer placeholders read D's leading digits as an integer of IntCount digits.
        D.Exponent = Sec.IntCount;
        shift = Sec.IntCount;
    } else {
        const int forcedInt = Sec.FirstIntZero >= 0 ? Sec.IntCount - Sec.FirstIntZero : 0;
        // The number's own integer digits are never cut, and the mask can only add zeros. With no
        // '0' before the point a value below 1 has no integer digit: 0.5 under "#.##" gives ,5.
        intLen = std::max(std::max(D.Exponent, 0), forcedInt);
        // Negative for values below 0.1, in which case DigitAt answers '0' for the first decimals.
        shift = D.Exponent;
    }
    const int significantDecimals = std::clamp(D.Count - shift, 0, Sec.DecCount);
    // Decimals up to the last '0' of the mask are always shown, those after it only as far as
    // digits exist: under "0.0##" the value 1.5 gives 1,5 and 1.25 gives 1,25.
    decimalsShown = std::max(Sec.LastDecZero + 1, significantDecimals);
    const QChar* lit = Sec.Literals.constData();
    for (const TItem& item : Sec.Items) {
        switch (item.Kind) {
            case TItemKind::Literal:
                Out.Put(lit + item.Index, item.Length);
                break;
            case TItemKind::IntDigit: {
                // Placeholders are numbered from the left and places from the units, so in "0000"
                // index 0 is place 3.
                const int p = Sec.IntCount - 1 - item.Index;
                // The first placeholder also writes all digits the mask has no room for, so "0"
                // shows 1234 whole. Under "00-00" the value 12345 starts with 12, then 3, the
                // dash, 4 and 5.
                PutIntDigits(Out, Sec, D, intLen, item.Index == 0 ? intLen - 1 : p, p, FS);
                break;
            }
            case TItemKind::Point:
                // With no integer placeholder the integer digits are written at the point: 12.5
                // under ".00" gives 12,50, while 0.5 gives ,50.
                if (Sec.IntCount == 0) {
                    PutIntDigits(Out, Sec, D, intLen, intLen - 1, 0, FS);
                }
                // No separator is left dangling: 3 under "0.##" is just 3.
                if (decimalsShown > 0) {
                    Out.Put(FS.DecimalSeparator);
                }
                break;
            case TItemKind::DecDigit:
                if (item.Index < decimalsShown) {
                    Out.Put(static_cast<char16_t>(D.DigitAt(shift + item.Index)));
                }
                break;
            case TItemKind::Exponent:
                Out.Put(Sec.ExpChar);
                PutExponent(Out, exponent, Sec.ExpPlus, Sec.ExpDigits);
                break;
        }
    }
}

void RoundForSection(const TSection& Sec, TDecimal& D, int MaxPrecision) {
    // In scientific form the number of placeholders is the number of significant digits, whatever
    // the size of the value.
    if (Sec.Scientific) {
        RoundAt(D, std::clamp(Sec.IntCount + Sec.DecCount, 1, MaxPrecision));
    } else {
        // Otherwise the cut follows the decimals: 1234.567 under "0.00" keeps 4 + 2 = 6 digits.
        RoundAt(D, std::min(D.Exponent + Sec.DecCount, MaxPrecision));
    }
}

// Picks the section by the sign of the value, rounds for it, and looks again if rounding gave
// zero. Value stays unrounded, as the second choice needs it.
void PutMasked(TOut& Out, const QString& Mask, const TDecimal& Value, int MaxPrecision,
               const TFormatSettings& FS) {
    const TMask& mask = CachedMask(Mask);
    const TSection& positive = mask.Sections[0];
    // An empty first section, and so an empty mask, means the general form with 15 digits; the
    // other sections are then not looked at.
    if (!positive.Present) {
        PutGeneral(Out, Value, 15, 0, FS);
        return;
    }
    const TSection& negative = mask.Sections[1];
    const TSection& zero = mask.Sections[2];
    const TSection* sec = &positive;
    bool minus = false;
    if (Value.IsZero()) {
        if (zero.Present) {
            sec = &zero;
        }
    } else if (Value.Negative) {
        if (negative.Present) {
            sec = &negative;
        } else {
            // A minus is added only when the positive section stands in for a negative one. A
            // negative section is expected to write its own sign or parentheses, as in
            // "0.00;(0.00)".
            minus = true;
        }
    }
    TDecimal d = Value;
    RoundForSection(*sec, d, MaxPrecision);
    // The number is not zero but shows as zero in its section, so it is treated as one: -0.001
    // under "0.00;(0.00)" gives 0,00 without parentheses.
    if (d.IsZero() && !Value.IsZero()) {
        minus = false;
        if (zero.Present) {
            sec = &zero;
        } else {
            sec = &positive;
            // Rounding starts again from the full value, because the positive section can have a
            // different number of decimals from the one tried first.
            d = Value;
            RoundForSection(*sec, d, MaxPrecision);
        }
    }
    RenderSection(Out, *sec, d, minus, FS);
}

// A double of more than 18 integer digits is written in the general form with 15 digits, as
// FloatToStr writes it, unless the section that takes it is scientific.
bool GeneralForLargeDouble(const QString& Mask, const TDecimal& D) {
    // Exponent is the number of integer digits here, so everything up to 18 of them goes on to the
    // mask. Zero has Exponent 0 and always leaves here.
    if (D.Exponent <= DoublePrecision) {
        return false;
    }
    const TMask& mask = CachedMask(Mask);
    const TSection& sec = D.Negative && mask.Sections[1].Present ? mask.Sections[1] : mask.Sections[0];
    return !sec.Scientific;
}

// ---- Format ---------------------------------------------------------------------------------

[[noreturn]] void InvalidFormat(const QString& Fmt) {
    throw EConvertError(QStringLiteral("Formato '") + Fmt +
                        QStringLiteral("' inválido ou incompatível com o argumento"));
}

[[noreturn]] void MissingArgument(const QString& Fmt) {
    throw EConvertError(QStringLiteral("Nenhum argumento para o formato '") + Fmt + u'\'');
}

// Sign and magnitude are kept apart so that one type covers both the lowest Int64 and the highest
// UInt64.
struct TIntArg {
    UInt64 Magnitude = 0;
    bool Negative = false;
    bool Wide = false;  // 64-bit argument
};

// Accepts integer types only; a double, a Boolean or a numeric string gives false, and Format then
// raises its error instead of converting.
bool IntArg(const QVariant& V, TIntArg& A) {
    Int64 s = 0;
    switch (V.typeId()) {
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::SChar:
            s = V.toInt();
            break;
        case QMetaType::UInt:
        case QMetaType::UShort:
        case QMetaType::UChar:
            // Going through the unsigned value keeps numbers above 2^31 - 1 positive.
            s = static_cast<Int64>(V.toUInt());
            break;
        case QMetaType::Long:
        case QMetaType::LongLong:
            s = V.toLongLong();
            A.Wide = true;
            break;
        case QMetaType::ULong:
        case QMetaType::ULongLong:
            // Returns at once because values above 2^63 - 1 do not fit the signed variable the
            // other cases share.
            A.Magnitude = V.toULongLong();
            A.Negative = false;
            A.Wide = true;
            return true;
        default:
            return false;
    }
    A.Negative = s < 0;
    A.Magnitude = s < 0 ? 0 - static_cast<UInt64>(s) : static_cast<UInt64>(s);
    return true;
}

// Two's complement bits of an integer argument: 32 bits for Integer, 64 for Int64.
UInt64 UnsignedBits(const TIntArg& A) {
    // An Integer of -1 gives 4294967295 and an Int64 of -1 gives 18446744073709551615, as the
    // upper half is masked off only for narrow arguments.
    const UInt64 bits = A.Negative ? 0 - A.Magnitude : A.Magnitude;
    return A.Wide ? bits : (bits & 0xFFFFFFFFu);
}

// Decimal digits of a float argument; integers are taken too.
bool FloatArg(const QVariant& V, TDecimal& D, TSpecial& S, int& MaxPrecision) {
    MaxPrecision = DoublePrecision;
    S = TSpecial::None;
    const int type = V.typeId();
    if (type == QMetaType::Double || type == QMetaType::Float) {
        S = DecimalFromDouble(V.toDouble(), D);
        return true;
    }
    // Ids of registered types come from a function call, so these types are tested with if
    // statements ahead of the built-in integers.
    if (type == qMetaTypeId<Currency>()) {
        DecimalFromCurrency(V.value<Currency>(), D);
        // One digit more than for doubles, so that the layouts keep a Currency exact.
        MaxPrecision = CurrencyPrecision;
        return true;
    }
    if (type == qMetaTypeId<TDateTime>()) {
        S = DecimalFromDouble(V.value<TDateTime>().Value, D);
        return true;
    }
    TIntArg a;
    if (IntArg(V, a)) {
        DecimalFromMagnitude(a.Magnitude, a.Negative, 0, D);
        // Longer integers are cut to the precision reported to the caller: 1234567890123456789
        // becomes 1234567890123456790 under the float layouts, while %d writes it in full.
        RoundAt(D, DoublePrecision);
        return true;
    }
    return false;
}

// Only text types are taken; a number passed for %s gives false and so raises the format error.
bool StringArg(const QVariant& V, QString& S) {
    switch (V.typeId()) {
        case QMetaType::QString:
            S = V.toString();
            return true;
        case QMetaType::QChar:
            S = QString(V.toChar());
            return true;
        case QMetaType::Char:
            S = QString(QChar::fromLatin1(V.value<char>()));
            return true;
        case QMetaType::QByteArray:
            // Bytes are read as UTF-8, whereas a single char above is read as Latin-1.
            S = QString::fromUtf8(V.toByteArray());
            return true;
        default:
            return false;
    }
}

bool PointerArg(const QVariant& V, UInt64& P) {
    switch (V.typeId()) {
        case QMetaType::VoidStar:
            P = reinterpret_cast<quintptr>(V.value<void*>());
            return true;
        case QMetaType::QObjectStar:
            P = reinterpret_cast<quintptr>(V.value<QObject*>());
            return true;
        default:
            return false;
    }
}

void PutHex(TOut& Out, UInt64 V, int MinDigits) {
    char buf[20];
    const auto r = std::to_chars(buf, buf + sizeof buf, V, 16);
    for (int n = static_cast<int>(r.ptr - buf); n < MinDigits; ++n) {
        Out.Put(u'0');
    }
    for (const char* p = buf; p < r.ptr; ++p) {
        // to_chars writes hexadecimal letters in lower case; they are raised here and the digits
        // pass unchanged.
        Out.Put(static_cast<char16_t>(*p >= 'a' ? *p - 'a' + 'A' : *p));
    }
}

// ---- number scanning ------------------------------------------------------------------------

// [blanks][sign]digits[sep digits][(E|e)[sign]digits][blanks]; at least one mantissa digit.
struct TScanned {
    // Start each scan with a new TScanned: ScanNumber appends digits and sets the exponent only
    // when the text has one.
    bool Negative = false;
    // Without leading zeros its length is the number of integer digits, which the overflow test in
    // ScannedToDouble relies on. Frac keeps its leading zeros, since they carry the place value.
    std::string Int;   // integer digits, leading zeros removed
    std::string Frac;  // fraction digits
    int Exponent = 0;  // clamped to +-100000
};

// Splits the text without computing a value, so that doubles and Currency can each convert the
// digits in their own way. Thousands separators are not accepted: with a comma as decimal
// separator "1.234,56" stops at the point and fails.
bool ScanNumber(const QString& S, const TFormatSettings& FS, TScanned& R) {
    const QChar* p = S.constData();
    const qsizetype n = S.size();
    qsizetype i = 0;
    while (i < n && p[i] == u' ') {
        ++i;
    }
    if (i < n && (p[i] == u'-' || p[i] == u'+')) {
        R.Negative = p[i] == u'-';
        ++i;
    }
    bool anyDigit = false;
    while (i < n && p[i] >= u'0' && p[i] <= u'9') {
        // Leading zeros are not stored but do count as a digit, so "0" and "000" are numbers.
        if (!(R.Int.empty() && p[i] == u'0')) {
            R.Int += static_cast<char>(p[i].unicode());
        }
        anyDigit = true;
        ++i;
    }
    if (i < n && p[i] == FS.DecimalSeparator) {
        ++i;
        while (i < n && p[i] >= u'0' && p[i] <= u'9') {
            R.Frac += static_cast<char>(p[i].unicode());
            anyDigit = true;
            ++i;
        }
    }
    // Digits on one side of the separator are enough: "5," and ",5" pass, a lone "," or "-" does
    // not.
    if (!anyDigit) {
        return false;
    }
    if (i < n && (p[i] == u'E' || p[i] == u'e')) {
        ++i;
        bool negExp = false;
        if (i < n && (p[i] == u'-' || p[i] == u'+')) {
            negExp = p[i] == u'-';
            ++i;
        }
        // An 'E' must be followed by digits, so "1E" and "1E+" fail.
        if (!(i < n && p[i] >= u'0' && p[i] <= u'9')) {
            return false;
        }
        int e = 0;
        while (i < n && p[i] >= u'0' && p[i] <= u'9') {
            // The cap keeps e from overflowing on long digit strings, and lies far beyond the
            // range of a double.
            e = std::min(e * 10 + (p[i].unicode() - u'0'), 100000);
            ++i;
        }
        R.Exponent = negExp ? -e : e;
    }
    while (i < n && p[i] == u' ') {
        ++i;
    }
    // Success needs the whole text used up; any other character left over makes it fail.
    return i == n;
}

bool ScannedToDouble(const TScanned& R, double& Value) {
    // The number is written again in the form from_chars expects, with a point whatever separator
    // the settings use: "1,50E3" becomes 1.50e3. The sign is applied at the end.
    std::string text = R.Int.empty() ? std::string("0") : R.Int;
    if (!R.Frac.empty()) {
        text += '.';
        text += R.Frac;
    }
    text += 'e';
    text += std::to_string(R.Exponent);
    double v = 0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars reports too large and too small alike and leaves v alone, so the position of the
    // first nonzero digit tells them apart. 1e400 has magnitude 401 and fails; 1e-400 has -399 and
    // becomes 0.
    if (res.ec == std::errc::result_out_of_range) {
        // Decimal magnitude: below zero means underflow to 0, else overflow.
        int magnitude;
        if (!R.Int.empty()) {
            magnitude = static_cast<int>(R.Int.size()) + R.Exponent;
        } else {
            const auto first = R.Frac.find_first_not_of('0');
            magnitude = first == std::string::npos ? -1 : R.Exponent - static_cast<int>(first);
        }
        if (magnitude > 0) {
            return false;
        }
        v = 0;
    } else if (res.ec != std::errc()) {
        return false;
    }
    Value = R.Negative ? -v : v;
    return true;
}

// Exact decimal to ten-thousandths, ties to even.
bool ScannedToCurrency(const TScanned& R, Currency& Value) {
    // Works on the digits without passing through a double, so no binary error gets in. For
    // "12,34567" the digits are 1234567 and shift is 5 - 5 - 1 = -1, counted as 0 - 5 + 4; six
    // digits are kept and the 7 rounds them to 123457, which is 12.3457.
    std::string digits = R.Int + R.Frac;
    // Value = digits x 10^(Exponent - Frac.size()); scaled by 10^4.
    const long shift = static_cast<long>(R.Exponent) - static_cast<long>(R.Frac.size()) + 4;
    // Zero is settled first, since its digits would give no usable length below; a sign or
    // exponent on it has no effect.
    const auto first = digits.find_first_not_of('0');
    if (first == std::string::npos) {
        Value = Currency();
        return true;
    }
    digits.erase(0, first);
    const long intLen = static_cast<long>(digits.size()) + shift;  // digits of the scaled integer
    // The limit 2^63 has 19 digits, so anything longer is out of range. The test also bounds the
    // loop below, which an exponent like 100000 would otherwise stretch.
    if (intLen > 19) {
        return false;
    }
    unsigned __int128 q = 0;
    for (long k = 0; k < intLen; ++k) {
        // Past the last digit zeros are appended: "5" has shift 4 and becomes 50000
        // ten-thousandths.
        q = q * 10 + (k < static_cast<long>(digits.size()) ? digits[k] - '0' : 0);
    }
    // A negative intLen means less than a tenth of a ten-thousandth, which rounds to zero with q
    // still 0.
    if (intLen >= 0 && intLen < static_cast<long>(digits.size())) {
        const int next = digits[intLen] - '0';
        const bool rest = digits.find_first_not_of('0', intLen + 1) != std::string::npos;
        // An exact half goes to the even neighbour: 0,00015 becomes 0.0002 and so does 0,00025.
        // Any nonzero digit after the 5 makes it more than a half.
        if (next > 5 || (next == 5 && (rest || q % 2 == 1))) {
            ++q;
        }
    }
    // The negative side reaches one unit further, as Int64 runs from -2^63 to 2^63 - 1. It is
    // tested after rounding, which can push q over the limit.
    const unsigned __int128 limit = R.Negative ? (static_cast<unsigned __int128>(1) << 63)
                                               : (static_cast<unsigned __int128>(1) << 63) - 1;
    if (q > limit) {
        return false;
    }
    const UInt64 m = static_cast<UInt64>(q);
    Value = Currency::FromRaw(R.Negative ? static_cast<Int64>(0 - m) : static_cast<Int64>(m));
    return true;
}

[[noreturn]] void InvalidFloat(const QString& S) {
    throw EConvertError(u'\'' + S + QStringLiteral("' não é um valor de ponto flutuante válido"));
}

}  // namespace

QString Format(const QString& Fmt, const QVariantList& Args) {
    return Format(Fmt, Args, FormatSettings());
}

// Each item has the form %[index:][-][width][.precision]type. It is built in a buffer of its own,
// then padded to the width and added to the result.
QString Format(const QString& Fmt, const QVariantList& Args, const TFormatSettings& FS) {
    TOut out;
    const QChar* p = Fmt.constData();
    const qsizetype n = Fmt.size();
    // Shared by the items and by each '*', so a width or precision taken from the arguments comes
    // before the value it applies to.
    qsizetype argIndex = 0;
    qsizetype i = 0;
    auto nextArg = [&]() -> const QVariant& {
        if (argIndex >= Args.size()) {
            MissingArgument(Fmt);
        }
        return Args[argIndex++];
    };
    // A number or '*' (taken from the arguments); -1 when absent.
    auto readNumber = [&]() -> int {
        if (i < n && p[i] == u'*') {
            ++i;
            TIntArg a;
            if (!IntArg(nextArg(), a) || a.Magnitude > 0x7FFFFFFF) {
                InvalidFormat(Fmt);
            }
            // A negative argument for '*' counts as 0; it does not switch to left alignment.
            return a.Negative ? 0 : static_cast<int>(a.Magnitude);
        }
        if (!(i < n && p[i] >= u'0' && p[i] <= u'9')) {
            return -1;
        }
        int v = 0;
        while (i < n && p[i] >= u'0' && p[i] <= u'9') {
            // The cap keeps v from overflowing and limits a written width or precision to 1048576.
            v = std::min(v * 10 + (p[i].unicode() - u'0'), 1 << 20);
            ++i;
        }
        return v;
    };
    while (i < n) {
        if (p[i] != u'%') {
            out.Put(p[i++]);
            continue;
        }
        ++i;
        if (i < n && p[i] == u'%') {
            out.Put(u'%');
            ++i;
            continue;
        }
        // This first number may be an argument index or the width; only a colon after it tells
        // which.
        int number = readNumber();
        if (number >= 0 && i < n && p[i] == u':') {
            // Later items go on from this argument: "%1:s %s" takes argument 1, then 2. The range
            // is checked when nextArg reads it.
            argIndex = number;
            ++i;
            number = -1;
        }
        bool left = false;
        // Reached when there was no number or it was an index, so the minus and the width can
        // still follow.
        if (number < 0) {
            if (i < n && p[i] == u'-') {
                left = true;
                ++i;
            }
            number = readNumber();
        }
        const int width = number;
        int precision = -1;
        if (i < n && p[i] == u'.') {
            ++i;
            // A point without a number means precision 0, unlike no point at all, which leaves -1
            // and so the type's default.
            precision = std::max(readNumber(), 0);
        }
        if (i >= n) {
            InvalidFormat(Fmt);
        }
        const char16_t type = p[i++].toUpper().unicode();
        TOut item;
        switch (type) {
            case u'D':
            case u'U':
            case u'X': {
                TIntArg a;
                if (!IntArg(nextArg(), a)) {
                    InvalidFormat(Fmt);
                }
                // For integers the precision is a least number of digits, not counting the sign:
                // -42 with "%.5d" gives -00042.
                const int minDigits = std::max(precision, 1);
                if (type == u'D') {
                    if (a.Negative) {
                        item.Put(u'-');
                    }
                    item.PutUInt(a.Magnitude, minDigits);
                } else if (type == u'U') {
                    item.PutUInt(UnsignedBits(a), minDigits);
                } else {
                    PutHex(item, UnsignedBits(a), minDigits);
                }
                break;
            }
            case u'E':
            case u'F':
            case u'G':
            case u'N':
            case u'M': {
                TDecimal d;
                TSpecial special;
                int maxPrecision;
                if (!FloatArg(nextArg(), d, special, maxPrecision)) {
                    InvalidFormat(Fmt);
                }
                if (special != TSpecial::None) {
                    PutSpecial(item, special);
                    // Leaves only the inner work, so NaN and the infinities are still padded to
                    // the width.
                    break;
                }
                switch (type) {
                    case u'E':
                        // For E and G the precision is the number of significant digits, 15 by
                        // default, with up to three exponent digits requested.
                        PutFloat(item, d, ffExponent, precision < 0 ? 15 : precision, 3, maxPrecision, FS);
                        break;
                    case u'F':
                        // For F, N and M the precision is the number of decimals, and the
                        // significant digits are the most the argument's type offers.
                        PutFloat(item, d, ffFixed, maxPrecision, precision < 0 ? 2 : precision, maxPrecision,
                                 FS);
                        break;
                    case u'G':
                        PutFloat(item, d, ffGeneral, precision < 0 ? 15 : precision, 3, maxPrecision, FS);
                        break;
                    case u'N':
                        PutFloat(item, d, ffNumber, maxPrecision, precision < 0 ? 2 : precision, maxPrecision,
                                 FS);
                        break;
                    default:
                        PutFloat(item, d, ffCurrency, maxPrecision,
                                 precision < 0 ? FS.CurrencyDecimals : precision, maxPrecision, FS);
                        break;
                }
                break;
            }
            case u'S': {
                QString s;
                if (!StringArg(nextArg(), s)) {
                    InvalidFormat(Fmt);
                }
                // For text the precision is the most characters taken: "%.3s" of abcdef gives abc.
                item.Put(s.constData(), precision >= 0 ? std::min<qsizetype>(precision, s.size()) : s.size());
                break;
            }
            case u'P': {
                UInt64 ptr;
                if (!PointerArg(nextArg(), ptr)) {
                    InvalidFormat(Fmt);
                }
                PutHex(item, ptr, 16);
                break;
            }
            default:
                InvalidFormat(Fmt);
        }
        const QString text = item.Take();
        // An absent width is -1 and gives no padding. Text longer than the width is written whole.
        const qsizetype pad = width > text.size() ? width - text.size() : 0;
        if (!left) {
            for (qsizetype k = 0; k < pad; ++k) {
                out.Put(u' ');
            }
        }
        out.Put(text);
        if (left) {
            for (qsizetype k = 0; k < pad; ++k) {
                out.Put(u' ');
            }
        }
    }
    return out.Take();
}

QString FormatFloat(const QString& Mask, double Value) {
    return FormatFloat(Mask, Value, FormatSettings());
}

QString FormatFloat(const QString& Mask, double Value, const TFormatSettings& Settings) {
    TDecimal d;
    TOut out;
    const TSpecial special = DecimalFromDouble(Value, d);
    if (special != TSpecial::None) {
        PutSpecial(out, special);
    } else if (GeneralForLargeDouble(Mask, d)) {
        PutGeneral(out, d, 15, 0, Settings);
    } else {
        PutMasked(out, Mask, d, DoublePrecision, Settings);
    }
    return out.Take();
}

QString FormatCurr(const QString& Mask, const Currency& Value) {
    return FormatCurr(Mask, Value, FormatSettings());
}

QString FormatCurr(const QString& Mask, const Currency& Value, const TFormatSettings& Settings) {
    TDecimal d;
    DecimalFromCurrency(Value, d);
    TOut out;
    // Handled here because PutMasked would round to 15 digits for an empty mask, and a Currency
    // can have 19.
    if (Mask.isEmpty()) {
        PutGeneral(out, d, CurrencyPrecision, 0, Settings);
    } else {
        PutMasked(out, Mask, d, CurrencyPrecision, Settings);
    }
    return out.Take();
}

QString FloatToStr(double Value) {
    // 15 digits hide the binary remainder of a double: 0.1 has the 18 digits 100000000000000006,
    // which round to 0,1.
    return FloatToStrF(Value, ffGeneral, 15, 0, FormatSettings());
}

QString FloatToStr(double Value, const TFormatSettings& Settings) {
    return FloatToStrF(Value, ffGeneral, 15, 0, Settings);
}

QString FloatToStrF(double Value, TFloatFormat Format, int Precision, int Digits) {
    return FloatToStrF(Value, Format, Precision, Digits, FormatSettings());
}

QString FloatToStrF(double Value, TFloatFormat Format, int Precision, int Digits,
                    const TFormatSettings& Settings) {
    TDecimal d;
    TOut out;
    const TSpecial special = DecimalFromDouble(Value, d);
    if (special != TSpecial::None) {
        PutSpecial(out, special);
    } else {
        PutFloat(out, d, Format, Precision, Digits, DoublePrecision, Settings);
    }
    return out.Take();
}

double StrToFloat(const QString& S) {
    return StrToFloat(S, FormatSettings());
}

double StrToFloat(const QString& S, const TFormatSettings& Settings) {
    double v;
    if (!TryStrToFloat(S, v, Settings)) {
        InvalidFloat(S);
    }
    return v;
}

double StrToFloatDef(const QString& S, double Default) {
    return StrToFloatDef(S, Default, FormatSettings());
}

double StrToFloatDef(const QString& S, double Default, const TFormatSettings& Settings) {
    double v;
    return TryStrToFloat(S, v, Settings) ? v : Default;
}

bool TryStrToFloat(const QString& S, double& Value) {
    return TryStrToFloat(S, Value, FormatSettings());
}

bool TryStrToFloat(const QString& S, double& Value, const TFormatSettings& Settings) {
    TScanned r;
    // Value is assigned only on success, so a caller's variable keeps its content when the text is
    // malformed or too large.
    return ScanNumber(S, Settings, r) && ScannedToDouble(r, Value);
}

QString CurrToStr(const Currency& Value) {
    return CurrToStrF(Value, ffGeneral, 0, FormatSettings());
}

QString CurrToStr(const Currency& Value, const TFormatSettings& Settings) {
    return CurrToStrF(Value, ffGeneral, 0, Settings);
}

QString CurrToStrF(const Currency& Value, TFloatFormat Format, int Digits) {
    return CurrToStrF(Value, Format, Digits, FormatSettings());
}

QString CurrToStrF(const Currency& Value, TFloatFormat Format, int Digits, const TFormatSettings& Settings) {
    TDecimal d;
    DecimalFromCurrency(Value, d);
    TOut out;
    // The precision is fixed at 19, so only Digits shapes the result and no stored digit is lost
    // in the general form.
    PutFloat(out, d, Format, CurrencyPrecision, Digits, CurrencyPrecision, Settings);
    return out.Take();
}

Currency StrToCurr(const QString& S) {
    return StrToCurr(S, FormatSettings());
}

Currency StrToCurr(const QString& S, const TFormatSettings& Settings) {
    Currency c;
    if (!TryStrToCurr(S, c, Settings)) {
        InvalidFloat(S);
    }
    return c;
}

Currency StrToCurrDef(const QString& S, const Currency& Default) {
    return StrToCurrDef(S, Default, FormatSettings());
}

Currency StrToCurrDef(const QString& S, const Currency& Default, const TFormatSettings& Settings) {
    Currency c;
    return TryStrToCurr(S, c, Settings) ? c : Default;
}

bool TryStrToCurr(const QString& S, Currency& Value) {
    return TryStrToCurr(S, Value, FormatSettings());
}

bool TryStrToCurr(const QString& S, Currency& Value, const TFormatSettings& Settings) {
    TScanned r;
    // The digits go straight to ten-thousandths, so an amount is not limited to what a double can
    // hold exactly.
    return ScanNumber(S, Settings, r) && ScannedToCurrency(r, Value);
}

namespace detail {

// D is written only for finite values; on false it keeps its former content.
bool DoubleToDecimalDigits(double Value, TDecimalDigits& D) {
    TDecimal d;
    if (DecimalFromDouble(Value, d) != TSpecial::None) {
        return false;
    }
    D.Negative = d.Negative;
    D.Exponent = d.Exponent;
    D.Count = d.Count;
    std::copy(d.Digits, d.Digits + d.Count, D.Digits);
    return true;
}

QString FormatDecimalDigits(const QString& Mask, const TDecimalDigits& D, const TFormatSettings& Settings) {
    TDecimal d;
    d.Negative = D.Negative;
    d.Exponent = D.Exponent;
    // Keeps the copy inside Digits whatever count the caller passes.
    d.Count = std::clamp(D.Count, 0, MaxDigits);
    std::copy(D.Digits, D.Digits + d.Count, d.Digits);
    // Restores the form the layouts expect: digits such as 500 lose their zeros, and digits that
    // are all '0' become the zero that PutMasked tests for.
    d.Trim();
    TOut out;
    PutMasked(out, Mask, d, MaxDigits, Settings);
    return out.Take();
}

}  // namespace detail
}  // namespace rtl
