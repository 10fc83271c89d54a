#pragma once
// The platform's Currency: exact fixed point, an Int64 counting ten-thousandths.
// Sums and differences are exact; products and quotients round to 4 decimals, ties to even.
// Mixed arithmetic with double is done in extended precision and rounded the same way.
// Out-of-range results raise EOverflow, division by zero EZeroDivide, NaN EInvalidOp.
#include <QMetaType>
#include <QString>
#include <compare>
#include <concepts>
#include <limits>

#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Types.h"

class Currency {
public:
    static constexpr Int64 Scale = 10000;

    constexpr Currency() noexcept = default;
    template <std::integral T>
    requires(!std::same_as<T, bool>) constexpr Currency(T Value) : FRaw(ScaleInteger(Value)) {}
    // Rounds to 4 decimals, ties to even, from the value's extended-precision product.
    Currency(double Value);

    static constexpr Currency FromRaw(Int64 Raw) noexcept {
        Currency c;
        c.FRaw = Raw;
        return c;
    }
    constexpr Int64 Raw() const noexcept { return FRaw; }
    double ToDouble() const noexcept;
    explicit operator double() const noexcept { return ToDouble(); }
    // Nearest integer, ties to even, as the platform assigns Currency to an integer.
    Int64 ToInt64() const noexcept;

    static constexpr Currency MaxValue() noexcept { return FromRaw(std::numeric_limits<Int64>::max()); }
    static constexpr Currency MinValue() noexcept { return FromRaw(std::numeric_limits<Int64>::min()); }

    Currency operator-() const;
    Currency& operator+=(const Currency& Other);
    Currency& operator-=(const Currency& Other);
    Currency& operator*=(const Currency& Other);
    Currency& operator/=(const Currency& Other);

    friend Currency operator+(Currency A, const Currency& B) { return A += B; }
    friend Currency operator-(Currency A, const Currency& B) { return A -= B; }
    friend Currency operator*(Currency A, const Currency& B) { return A *= B; }
    friend Currency operator/(Currency A, const Currency& B) { return A /= B; }
    friend Currency operator+(const Currency& A, double B);
    friend Currency operator-(const Currency& A, double B);
    friend Currency operator*(const Currency& A, double B);
    friend Currency operator/(const Currency& A, double B);
    friend Currency operator+(double A, const Currency& B);
    friend Currency operator-(double A, const Currency& B);
    friend Currency operator*(double A, const Currency& B);
    friend Currency operator/(double A, const Currency& B);
    template <std::integral T>
    friend Currency operator+(const Currency& A, T B) {
        return A + Currency(B);
    }
    template <std::integral T>
    friend Currency operator-(const Currency& A, T B) {
        return A - Currency(B);
    }
    template <std::integral T>
    friend Currency operator*(const Currency& A, T B) {
        return A * Currency(B);
    }
    template <std::integral T>
    friend Currency operator/(const Currency& A, T B) {
        return A / Currency(B);
    }
    template <std::integral T>
    friend Currency operator+(T A, const Currency& B) {
        return Currency(A) + B;
    }
    template <std::integral T>
    friend Currency operator-(T A, const Currency& B) {
        return Currency(A) - B;
    }
    template <std::integral T>
    friend Currency operator*(T A, const Currency& B) {
        return Currency(A) * B;
    }
    template <std::integral T>
    friend Currency operator/(T A, const Currency& B) {
        return Currency(A) / B;
    }

    friend constexpr bool operator==(const Currency&, const Currency&) = default;
    friend constexpr std::strong_ordering operator<=>(const Currency&, const Currency&) = default;

private:
    [[noreturn]] static void RaiseOverflow();
    template <std::integral T>
    static constexpr Int64 ScaleInteger(T Value) {
        constexpr Int64 limit = std::numeric_limits<Int64>::max() / Scale;
        if constexpr (std::is_signed_v<T>) {
            if (Value > limit || Value < -limit) {
                RaiseOverflow();
            }
        } else {
            if (Value > static_cast<UInt64>(limit)) {
                RaiseOverflow();
            }
        }
        return static_cast<Int64>(Value) * Scale;
    }

    Int64 FRaw = 0;
};

Q_DECLARE_METATYPE(Currency)

namespace rtl {
// General form: up to 4 decimals without trailing zeros ("1234,5").
QString CurrToStr(const Currency& Value);
QString CurrToStr(const Currency& Value, const TFormatSettings& Settings);
// Layouts of FloatToStrF with Digits decimals (exact: no precision limit applies).
QString CurrToStrF(const Currency& Value, TFloatFormat Format, int Digits);
QString CurrToStrF(const Currency& Value, TFloatFormat Format, int Digits, const TFormatSettings& Settings);
// Reads the StrToFloat syntax exactly, rounding to 4 decimals with ties to even;
// EConvertError "'x' não é um valor de ponto flutuante válido".
Currency StrToCurr(const QString& S);
Currency StrToCurr(const QString& S, const TFormatSettings& Settings);
Currency StrToCurrDef(const QString& S, const Currency& Default);
Currency StrToCurrDef(const QString& S, const Currency& Default, const TFormatSettings& Settings);
bool TryStrToCurr(const QString& S, Currency& Value);
bool TryStrToCurr(const QString& S, Currency& Value, const TFormatSettings& Settings);
// EConvertError "'x' não é um valor monetário válido" for NaN, infinities and out-of-range values.
Currency FloatToCurr(double Value);
bool TryFloatToCurr(double Value, Currency& Result);
}  // namespace rtl
