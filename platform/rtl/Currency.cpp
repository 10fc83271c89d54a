#include "platform/rtl/Currency.h"

#include <cmath>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"

namespace {
using Int128 = __int128;

constexpr Int128 MaxRaw = std::numeric_limits<Int64>::max();
constexpr Int128 MinRaw = std::numeric_limits<Int64>::min();

Int64 Narrow(Int128 V) {
    if (V > MaxRaw || V < MinRaw) {
        throw EOverflow(QStringLiteral("Estouro de ponto flutuante"));
    }
    return static_cast<Int64>(V);
}

// Num / Den rounded to the nearest integer, ties to even.
Int128 DivideEven(Int128 Num, Int128 Den) {
    if (Den < 0) {
        Num = -Num;
        Den = -Den;
    }
    Int128 q = Num / Den;
    Int128 r = Num % Den;
    if (r < 0) {
        r = -r;
    }
    const Int128 twice = 2 * r;
    if (twice > Den || (twice == Den && q % 2 != 0)) {
        q += Num < 0 ? -1 : 1;
    }
    return q;
}

// Extended-precision value rounded to ten-thousandths with the FPU's ties to even.
Int64 RawFromExtended(long double Scaled) {
    if (std::isnan(Scaled)) {
        throw EInvalidOp(QStringLiteral("Operação de ponto flutuante inválida"));
    }
    const long double r = std::nearbyintl(Scaled);
    if (!(r >= -9223372036854775808.0L && r < 9223372036854775808.0L)) {
        throw EOverflow(QStringLiteral("Estouro de ponto flutuante"));
    }
    return static_cast<Int64>(r);
}

long double ToExtended(const Currency& C) {
    return static_cast<long double>(C.Raw()) / Currency::Scale;
}

Currency FromExtended(long double V) {
    return Currency::FromRaw(RawFromExtended(V * Currency::Scale));
}
}  // namespace

Currency::Currency(double Value) : FRaw(RawFromExtended(static_cast<long double>(Value) * Scale)) {}

void Currency::RaiseOverflow() {
    throw EOverflow(QStringLiteral("Estouro de ponto flutuante"));
}

double Currency::ToDouble() const noexcept {
    return static_cast<double>(static_cast<long double>(FRaw) / Scale);
}

Int64 Currency::ToInt64() const noexcept {
    return static_cast<Int64>(DivideEven(FRaw, Scale));
}

Currency Currency::operator-() const {
    return FromRaw(Narrow(-static_cast<Int128>(FRaw)));
}

Currency& Currency::operator+=(const Currency& Other) {
    FRaw = Narrow(static_cast<Int128>(FRaw) + Other.FRaw);
    return *this;
}

Currency& Currency::operator-=(const Currency& Other) {
    FRaw = Narrow(static_cast<Int128>(FRaw) - Other.FRaw);
    return *this;
}

Currency& Currency::operator*=(const Currency& Other) {
    FRaw = Narrow(DivideEven(static_cast<Int128>(FRaw) * Other.FRaw, Scale));
    return *this;
}

Currency& Currency::operator/=(const Currency& Other) {
    if (Other.FRaw == 0) {
        throw EZeroDivide(QStringLiteral("Divisão de ponto flutuante por zero"));
    }
    FRaw = Narrow(DivideEven(static_cast<Int128>(FRaw) * Scale, Other.FRaw));
    return *this;
}

Currency operator+(const Currency& A, double B) {
    return FromExtended(ToExtended(A) + B);
}

Currency operator-(const Currency& A, double B) {
    return FromExtended(ToExtended(A) - B);
}

Currency operator*(const Currency& A, double B) {
    return FromExtended(ToExtended(A) * B);
}

Currency operator/(const Currency& A, double B) {
    if (B == 0) {
        throw EZeroDivide(QStringLiteral("Divisão de ponto flutuante por zero"));
    }
    return FromExtended(ToExtended(A) / B);
}

Currency operator+(double A, const Currency& B) {
    return FromExtended(A + ToExtended(B));
}

Currency operator-(double A, const Currency& B) {
    return FromExtended(A - ToExtended(B));
}

Currency operator*(double A, const Currency& B) {
    return FromExtended(A * ToExtended(B));
}

Currency operator/(double A, const Currency& B) {
    if (B.Raw() == 0) {
        throw EZeroDivide(QStringLiteral("Divisão de ponto flutuante por zero"));
    }
    return FromExtended(A / ToExtended(B));
}

namespace rtl {
bool TryFloatToCurr(double Value, Currency& Result) {
    if (!std::isfinite(Value)) {
        return false;
    }
    const long double scaled = std::nearbyintl(static_cast<long double>(Value) * Currency::Scale);
    if (!(scaled >= -9223372036854775808.0L && scaled < 9223372036854775808.0L)) {
        return false;
    }
    Result = Currency::FromRaw(static_cast<Int64>(scaled));
    return true;
}

Currency FloatToCurr(double Value) {
    Currency c;
    if (!TryFloatToCurr(Value, c)) {
        throw EConvertError(u'\'' + FloatToStr(Value) + QStringLiteral("' não é um valor monetário válido"));
    }
    return c;
}
}  // namespace rtl
