// TBcd arithmetic. Exact intermediate results (products, aligned sums, scaled dividends) are
// held as wide unsigned integers and brought back to 38 digits by FitDigits, which rounds the
// fraction half away from zero and raises EBcdOverflowException when the integer part does not fit.
#include "platform/rtl/FmtBcd.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/rtl/Currency.h"
#include "platform/rtl/FormatDigits.h"
#include "platform/rtl/FormatSettings.h"

namespace {

using U128 = unsigned __int128;
constexpr int MaxDigits = rtl::MaxFMTBcdDigits;

[[noreturn]] void RaiseOverflow() {
    throw EBcdOverflowException(QStringLiteral("Estouro de BCD"));
}

[[noreturn]] void RaiseInvalid(const QString& S) {
    throw EConvertError(u'\'' + S + QStringLiteral("' não é um valor BCD válido"));
}

U128 Magnitude(const TBcd& V) {
    return V.Value < 0 ? U128(0) - static_cast<U128>(V.Value) : static_cast<U128>(V.Value);
}

U128 Pow10(int N) {
    U128 r = 1;
    for (int i = 0; i < N; ++i) {
        r *= 10;
    }
    return r;
}

int DigitCount(U128 V) {
    int n = 0;
    // 128-bit division only above 64 bits.
    for (; V > std::numeric_limits<std::uint64_t>::max(); V /= 10) {
        ++n;
    }
    for (auto Low = static_cast<std::uint64_t>(V); Low != 0; Low /= 10) {
        ++n;
    }
    return n;
}

std::string ToDigits(U128 V) {
    if (V == 0) {
        return {};
    }
    char buf[40];
    int i = sizeof buf;
    for (; V > std::numeric_limits<std::uint64_t>::max(); V /= 10) {
        buf[--i] = static_cast<char>('0' + static_cast<int>(V % 10));
    }
    for (auto Low = static_cast<std::uint64_t>(V); Low != 0; Low /= 10) {
        buf[--i] = static_cast<char>('0' + static_cast<int>(Low % 10));
    }
    return std::string(buf + i, buf + sizeof buf);
}

// Unsigned integer of up to 512 bits, little-endian 32-bit limbs: room for a 38-digit value
// scaled by 10^77, which is the largest dividend BcdDivide forms.
class TWide {
public:
    static constexpr int Limbs = 16;

    TWide() { FLimb.fill(0); }
    explicit TWide(U128 V) : TWide() {
        for (int i = 0; i < 4; ++i) {
            FLimb[i] = static_cast<std::uint32_t>(V >> (32 * i));
        }
    }

    bool IsZero() const {
        return std::all_of(FLimb.begin(), FLimb.end(), [](std::uint32_t L) { return L == 0; });
    }

    void MulSmall(std::uint32_t M) {
        std::uint64_t carry = 0;
        for (auto& l : FLimb) {
            const std::uint64_t t = std::uint64_t(l) * M + carry;
            l = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        if (carry != 0) {
            RaiseOverflow();
        }
    }
    void MulPow10(int N) {
        for (; N >= 9; N -= 9) {
            MulSmall(1000000000u);
        }
        if (N > 0) {
            MulSmall(static_cast<std::uint32_t>(Pow10(N)));
        }
    }
    // Returns the remainder.
    std::uint32_t DivSmall(std::uint32_t D) {
        std::uint64_t rem = 0;
        for (int i = Limbs - 1; i >= 0; --i) {
            const std::uint64_t cur = (rem << 32) | FLimb[i];
            FLimb[i] = static_cast<std::uint32_t>(cur / D);
            rem = cur % D;
        }
        return static_cast<std::uint32_t>(rem);
    }

    friend int Compare(const TWide& A, const TWide& B) {
        for (int i = Limbs - 1; i >= 0; --i) {
            if (A.FLimb[i] != B.FLimb[i]) {
                return A.FLimb[i] < B.FLimb[i] ? -1 : 1;
            }
        }
        return 0;
    }
    friend TWide operator+(const TWide& A, const TWide& B) {
        TWide r;
        std::uint64_t carry = 0;
        for (int i = 0; i < Limbs; ++i) {
            const std::uint64_t t = std::uint64_t(A.FLimb[i]) + B.FLimb[i] + carry;
            r.FLimb[i] = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        if (carry != 0) {
            RaiseOverflow();
        }
        return r;
    }
    // A >= B.
    friend TWide operator-(const TWide& A, const TWide& B) {
        TWide r;
        std::int64_t borrow = 0;
        for (int i = 0; i < Limbs; ++i) {
            std::int64_t t = std::int64_t(A.FLimb[i]) - B.FLimb[i] - borrow;
            borrow = t < 0 ? 1 : 0;
            if (t < 0) {
                t += std::int64_t(1) << 32;
            }
            r.FLimb[i] = static_cast<std::uint32_t>(t);
        }
        return r;
    }
    friend TWide operator*(const TWide& A, const TWide& B) {
        TWide r;
        for (int i = 0; i < Limbs; ++i) {
            if (A.FLimb[i] == 0) {
                continue;
            }
            std::uint64_t carry = 0;
            for (int j = 0; i + j < Limbs; ++j) {
                const std::uint64_t t = std::uint64_t(A.FLimb[i]) * B.FLimb[j] + r.FLimb[i + j] + carry;
                r.FLimb[i + j] = static_cast<std::uint32_t>(t);
                carry = t >> 32;
            }
            if (carry != 0) {
                RaiseOverflow();
            }
        }
        return r;
    }
    // Truncated quotient, by shift and subtract.
    friend TWide operator/(const TWide& A, const TWide& B) {
        TWide q;
        TWide rem;
        for (int bit = Limbs * 32 - 1; bit >= 0; --bit) {
            rem.ShiftLeft1();
            rem.FLimb[0] |= (A.FLimb[bit / 32] >> (bit % 32)) & 1u;
            if (Compare(rem, B) >= 0) {
                rem = rem - B;
                q.FLimb[bit / 32] |= 1u << (bit % 32);
            }
        }
        return q;
    }

    std::string ToDigits() const {
        std::string out;
        TWide t = *this;
        while (!t.IsZero()) {
            const std::uint32_t chunk = t.DivSmall(1000000000u);
            char buf[9];
            std::uint32_t c = chunk;
            for (int k = 8; k >= 0; --k) {
                buf[k] = static_cast<char>('0' + c % 10);
                c /= 10;
            }
            out.insert(0, buf, 9);
        }
        const auto first = out.find_first_not_of('0');
        return first == std::string::npos ? std::string() : out.substr(first);
    }

private:
    void ShiftLeft1() {
        for (int i = Limbs - 1; i > 0; --i) {
            FLimb[i] = (FLimb[i] << 1) | (FLimb[i - 1] >> 31);
        }
        FLimb[0] <<= 1;
    }

    std::array<std::uint32_t, Limbs> FLimb;
};

TBcd Make(bool Negative, U128 Mag, int Scale) {
    TBcd r;
    r.Value = Negative ? -static_cast<__int128>(Mag) : static_cast<__int128>(Mag);
    r.Scale = static_cast<Byte>(Scale);
    r.Precision = static_cast<Byte>(std::clamp(std::max(DigitCount(Mag), Scale), 1, MaxDigits));
    return r;
}

// Digits (a magnitude, leading zeros allowed) x 10^-Scale as a TBcd with at most MaxScale
// decimals and 38 digits, rounding half away from zero: the next digit alone decides, so a
// quotient truncated one digit further rounds exactly.
TBcd FitDigits(bool Negative, std::string Digits, int Scale, int MaxScale = MaxDigits) {
    const auto first = Digits.find_first_not_of('0');
    Digits.erase(0, first == std::string::npos ? Digits.size() : first);
    const int len = static_cast<int>(Digits.size());
    const int drop = std::max({0, Scale - MaxScale, len - MaxDigits});
    if (drop > Scale) {
        RaiseOverflow();
    }
    if (drop > 0) {
        const int keep = len - drop;
        const bool up = keep >= 0 && Digits[keep] >= '5';
        Digits.resize(std::max(keep, 0));
        Scale -= drop;
        if (up) {
            int i = static_cast<int>(Digits.size()) - 1;
            while (i >= 0 && Digits[i] == '9') {
                Digits[i--] = '0';
            }
            if (i < 0) {
                Digits.insert(Digits.begin(), '1');
            } else {
                ++Digits[i];
            }
            if (static_cast<int>(Digits.size()) > MaxDigits) {
                // 99..9 rounded up to 100..0: one more exact zero to drop.
                if (Scale == 0) {
                    RaiseOverflow();
                }
                Digits.pop_back();
                --Scale;
            }
        }
    }
    U128 mag = 0;
    for (const char c : Digits) {
        mag = mag * 10 + static_cast<unsigned>(c - '0');
    }
    return Make(Negative && mag != 0, mag, Scale);
}

TWide Aligned(const TBcd& V, int Scale) {
    TWide w(Magnitude(V));
    w.MulPow10(Scale - V.Scale);
    return w;
}

enum class TParse { Ok, Syntax, Overflow };

TParse Parse(const QString& S, const TFormatSettings& FS, TBcd& Result) {
    const QChar* p = S.constData();
    const qsizetype n = S.size();
    qsizetype i = 0;
    while (i < n && p[i] == u' ') {
        ++i;
    }
    bool negative = false;
    if (i < n && (p[i] == u'-' || p[i] == u'+')) {
        negative = p[i] == u'-';
        ++i;
    }
    std::string digits;
    int scale = 0;
    bool any = false;
    while (i < n && p[i] >= u'0' && p[i] <= u'9') {
        if (!(digits.empty() && p[i] == u'0')) {
            digits += static_cast<char>(p[i].unicode());
        }
        any = true;
        ++i;
    }
    const int intDigits = static_cast<int>(digits.size());
    if (i < n && p[i] == FS.DecimalSeparator) {
        ++i;
        while (i < n && p[i] >= u'0' && p[i] <= u'9') {
            digits += static_cast<char>(p[i].unicode());
            ++scale;
            any = true;
            ++i;
        }
    }
    while (i < n && p[i] == u' ') {
        ++i;
    }
    if (!any || i != n) {
        return TParse::Syntax;
    }
    if (intDigits > MaxDigits) {
        return TParse::Overflow;
    }
    Result = FitDigits(negative, std::move(digits), scale);
    return TParse::Ok;
}

// Magnitude of V without trailing fraction zeros, and the scale left.
void Stripped(const TBcd& V, U128& Mag, int& Scale) {
    Mag = Magnitude(V);
    Scale = V.Scale;
    if (Mag == 0) {
        Scale = 0;
        return;
    }
    while (Scale > 0 && Mag % 10 == 0) {
        Mag /= 10;
        --Scale;
    }
}

}  // namespace

bool operator==(const TBcd& A, const TBcd& B) {
    return rtl::BcdCompare(A, B) == 0;
}

namespace rtl {

TBcd StrToBcd(const QString& S) {
    return StrToBcd(S, FormatSettings());
}

TBcd StrToBcd(const QString& S, const TFormatSettings& Settings) {
    TBcd r;
    switch (Parse(S, Settings, r)) {
        case TParse::Ok:
            break;
        case TParse::Syntax:
            RaiseInvalid(S);
        case TParse::Overflow:
            RaiseOverflow();
    }
    return r;
}

bool TryStrToBcd(const QString& S, TBcd& Value) {
    return TryStrToBcd(S, Value, FormatSettings());
}

bool TryStrToBcd(const QString& S, TBcd& Value, const TFormatSettings& Settings) {
    TBcd r;
    if (Parse(S, Settings, r) != TParse::Ok) {
        return false;
    }
    Value = r;
    return true;
}

QString BcdToStr(const TBcd& Value) {
    return BcdToStr(Value, FormatSettings());
}

QString BcdToStr(const TBcd& Value, const TFormatSettings& Settings) {
    U128 mag;
    int scale;
    Stripped(Value, mag, scale);
    std::string digits = ToDigits(mag);
    if (static_cast<int>(digits.size()) <= scale) {
        digits.insert(0, static_cast<std::size_t>(scale + 1) - digits.size(), '0');
    }
    QString out;
    out.reserve(static_cast<qsizetype>(digits.size()) + 2);
    if (Value.Value < 0) {
        out += u'-';
    }
    const std::size_t intLen = digits.size() - static_cast<std::size_t>(scale);
    for (std::size_t k = 0; k < digits.size(); ++k) {
        if (k == intLen) {
            out += Settings.DecimalSeparator;
        }
        out += QChar(static_cast<char16_t>(digits[k]));
    }
    return out;
}

TBcd IntegerToBcd(Int64 Value) {
    const U128 mag =
        Value < 0 ? U128(0) - static_cast<U128>(static_cast<__int128>(Value)) : static_cast<U128>(Value);
    return Make(Value < 0, mag, 0);
}

TBcd DoubleToBcd(double Value) {
    detail::TDecimalDigits d;
    if (!detail::DoubleToDecimalDigits(Value, d)) {
        if (std::isnan(Value)) {
            throw EBcdException(QStringLiteral("Valor de ponto flutuante inválido para BCD"));
        }
        RaiseOverflow();
    }
    // FloatToStr's 15 significant digits, rounded half away from zero on the 18-digit form.
    constexpr int Keep = 15;
    std::string digits(d.Digits, d.Digits + d.Count);
    int exponent = d.Exponent;
    if (static_cast<int>(digits.size()) > Keep) {
        const bool up = digits[Keep] >= '5';
        digits.resize(Keep);
        if (up) {
            int i = Keep - 1;
            while (i >= 0 && digits[i] == '9') {
                digits[i--] = '0';
            }
            if (i < 0) {
                digits.insert(digits.begin(), '1');
                digits.pop_back();
                ++exponent;
            } else {
                ++digits[i];
            }
        }
    }
    while (!digits.empty() && digits.back() == '0') {
        digits.pop_back();
    }
    if (digits.empty()) {
        return TBcd();
    }
    // Value = 0.digits x 10^exponent.
    const int count = static_cast<int>(digits.size());
    int scale = count - exponent;
    if (scale < 0) {
        if (exponent > MaxDigits) {
            RaiseOverflow();
        }
        digits.append(static_cast<std::size_t>(-scale), '0');
        scale = 0;
    }
    return FitDigits(d.Negative, std::move(digits), scale);
}

TBcd CurrToBcd(const Currency& Value) {
    const Int64 raw = Value.Raw();
    const U128 mag =
        raw < 0 ? U128(0) - static_cast<U128>(static_cast<__int128>(raw)) : static_cast<U128>(raw);
    return Make(raw < 0, mag, 4);
}

double BcdToDouble(const TBcd& Value) {
    U128 mag;
    int scale;
    Stripped(Value, mag, scale);
    std::string text = ToDigits(mag);
    if (text.empty()) {
        return 0;
    }
    text += "e-";
    text += std::to_string(scale);
    double d = 0;
    std::from_chars(text.data(), text.data() + text.size(), d);
    return Value.Value < 0 ? -d : d;
}

Currency BcdToCurr(const TBcd& Value) {
    U128 mag = Magnitude(Value);
    if (Value.Scale <= 4) {
        const int up = 4 - Value.Scale;
        // Beyond 2^64 it cannot fit; below, the product stays far inside 128 bits.
        if (mag > (U128(1) << 64)) {
            RaiseOverflow();
        }
        mag *= Pow10(up);
    } else {
        const U128 div = Pow10(Value.Scale - 4);
        const U128 rem = mag % div;
        mag /= div;
        const U128 twice = rem * 2;  // rem < 10^34, no overflow
        if (twice > div || (twice == div && mag % 2 == 1)) {
            ++mag;
        }
    }
    const U128 limit = Value.Value < 0 ? (U128(1) << 63) : (U128(1) << 63) - 1;
    if (mag > limit) {
        RaiseOverflow();
    }
    const auto m = static_cast<UInt64>(mag);
    return Currency::FromRaw(Value.Value < 0 ? static_cast<Int64>(0 - m) : static_cast<Int64>(m));
}

Int64 BcdToInt64(const TBcd& Value) {
    const U128 mag = Magnitude(Value) / Pow10(Value.Scale);
    const U128 limit = Value.Value < 0 ? (U128(1) << 63) : (U128(1) << 63) - 1;
    if (mag > limit) {
        RaiseOverflow();
    }
    const auto m = static_cast<UInt64>(mag);
    return Value.Value < 0 ? static_cast<Int64>(0 - m) : static_cast<Int64>(m);
}

int BcdCompare(const TBcd& A, const TBcd& B) {
    const int sa = A.Value < 0 ? -1 : (A.Value > 0 ? 1 : 0);
    const int sb = B.Value < 0 ? -1 : (B.Value > 0 ? 1 : 0);
    if (sa != sb) {
        return sa < sb ? -1 : 1;
    }
    if (sa == 0) {
        return 0;
    }
    const int scale = std::max(A.Scale, B.Scale);
    const int c = Compare(Aligned(A, scale), Aligned(B, scale));
    return sa < 0 ? -c : c;
}

TBcd BcdAdd(const TBcd& A, const TBcd& B) {
    const int scale = std::max(A.Scale, B.Scale);
    const TWide a = Aligned(A, scale);
    const TWide b = Aligned(B, scale);
    const bool na = A.Value < 0;
    const bool nb = B.Value < 0;
    if (na == nb) {
        return FitDigits(na, (a + b).ToDigits(), scale);
    }
    if (Compare(a, b) >= 0) {
        return FitDigits(na, (a - b).ToDigits(), scale);
    }
    return FitDigits(nb, (b - a).ToDigits(), scale);
}

TBcd BcdSubtract(const TBcd& A, const TBcd& B) {
    TBcd negB = B;
    negB.Value = -B.Value;
    return BcdAdd(A, negB);
}

TBcd BcdMultiply(const TBcd& A, const TBcd& B) {
    const TWide product = TWide(Magnitude(A)) * TWide(Magnitude(B));
    return FitDigits((A.Value < 0) != (B.Value < 0), product.ToDigits(), A.Scale + B.Scale);
}

TBcd BcdDivide(const TBcd& A, const TBcd& B) {
    if (B.Value == 0) {
        throw EZeroDivide(QStringLiteral("Divisão por zero"));
    }
    const int scale = std::max({int(A.Scale), int(B.Scale), 8});
    // One digit beyond the result's scale, truncated; FitDigits rounds it off.
    TWide dividend(Magnitude(A));
    dividend.MulPow10(scale + 1 + B.Scale - A.Scale);
    const TWide quotient = dividend / TWide(Magnitude(B));
    return FitDigits((A.Value < 0) != (B.Value < 0), quotient.ToDigits(), scale + 1, scale);
}

TBcd BcdRound(const TBcd& Value, int Scale) {
    Scale = std::clamp(Scale, 0, MaxDigits);
    const bool negative = Value.Value < 0;
    if (Scale == Value.Scale) {
        // Already at that scale: only the digit limit can change it (what FitDigits would keep).
        const U128 mag = Magnitude(Value);
        if (DigitCount(mag) <= MaxDigits) {
            return Make(negative && mag != 0, mag, Scale);
        }
    }
    if (Scale <= Value.Scale) {
        return FitDigits(negative, ToDigits(Magnitude(Value)), Value.Scale, Scale);
    }
    const U128 mag = Magnitude(Value);
    if (mag != 0 && DigitCount(mag) + (Scale - Value.Scale) > MaxDigits) {
        RaiseOverflow();
    }
    return Make(negative, mag * Pow10(Scale - Value.Scale), Scale);
}

TBcd NormalizeBcd(const TBcd& Value, int Precision, int Scale) {
    if (Precision < 1 || Precision > MaxDigits || Scale < 0 || Scale > Precision) {
        throw EBcdException(QStringLiteral("Precisão ou escala BCD inválida"));
    }
    if (Value.Scale == Scale) {
        // Already at that scale: the digits are only checked.
        const int Digits = DigitCount(Magnitude(Value));
        if (Digits <= MaxDigits) {
            if (Digits > Precision) {
                RaiseOverflow();
            }
            TBcd r = Value;
            r.Precision = static_cast<Byte>(Precision);
            return r;
        }
    }
    TBcd r = BcdRound(Value, Scale);
    if (DigitCount(Magnitude(r)) > Precision) {
        RaiseOverflow();
    }
    r.Precision = static_cast<Byte>(Precision);
    r.Scale = static_cast<Byte>(Scale);
    return r;
}

bool BcdIsZero(const TBcd& Value) {
    return Value.Value == 0;
}

int BcdPrecision(const TBcd& Value) {
    U128 mag;
    int scale;
    Stripped(Value, mag, scale);
    const int intDigits = std::max(DigitCount(mag) - scale, 0);
    return std::max(intDigits + scale, 1);
}

int BcdScale(const TBcd& Value) {
    U128 mag;
    int scale;
    Stripped(Value, mag, scale);
    return scale;
}

QString FormatBcd(const QString& Mask, const TBcd& Value) {
    return FormatBcd(Mask, Value, FormatSettings());
}

QString FormatBcd(const QString& Mask, const TBcd& Value, const TFormatSettings& Settings) {
    if (Mask.isEmpty()) {
        return BcdToStr(Value, Settings);
    }
    U128 mag;
    int scale;
    Stripped(Value, mag, scale);
    const std::string digits = ToDigits(mag);
    detail::TDecimalDigits d;
    d.Negative = Value.Value < 0;
    d.Count = static_cast<int>(digits.size());
    d.Exponent = d.Count - scale;
    std::copy(digits.begin(), digits.end(), d.Digits);
    // Scaled digits carry no trailing zeros once the fraction is stripped, except for integers.
    while (d.Count > 0 && d.Digits[d.Count - 1] == '0') {
        --d.Count;
    }
    if (d.Count == 0) {
        d.Exponent = 0;
    }
    return detail::FormatDecimalDigits(Mask, d, Settings);
}

}  // namespace rtl
