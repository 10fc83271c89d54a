#include "platform/rtl/Numbers.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/rtl/Exceptions.h"

namespace rtl {
namespace {
constexpr double Int64Bound = 9223372036854775808.0;  // 2^63

Int64 ToInt64Checked(double X) {
    if (!(X >= -Int64Bound && X < Int64Bound)) {
        throw EInvalidOp(QStringLiteral("Operação de ponto flutuante inválida"));
    }
    return static_cast<Int64>(X);
}

// Rounds Value at the decimal position 10^Digit, judging ties on its 15-significant-digit form.
double RoundDecimal(double Value, int Digit, bool TiesToEven) {
    if (!std::isfinite(Value) || Value == 0) {
        return Value;
    }
    char buf[40];
    const auto res =
        std::to_chars(buf, buf + sizeof buf, std::fabs(Value), std::chars_format::scientific, 14);
    *res.ptr = '\0';
    // buf is "d.ddddddddddddddde[+-]xx"
    char digits[16];
    digits[0] = buf[0];
    for (int i = 0; i < 14; ++i) {
        digits[i + 1] = buf[i + 2];
    }
    const int exp10 = std::atoi(buf + 17);
    // Digits kept: those at positions >= 10^Digit; the first digit is at 10^exp10.
    const int keep = exp10 - Digit + 1;
    if (keep >= 15) {
        return Value;
    }
    Int64 kept = 0;
    for (int i = 0; i < keep; ++i) {
        kept = kept * 10 + (digits[i] - '0');
    }
    bool up = false;
    if (keep >= 0) {
        const int next = keep < 15 ? digits[keep] - '0' : 0;
        bool restNonZero = false;
        for (int i = keep + 1; i < 15; ++i) {
            restNonZero = restNonZero || digits[i] != '0';
        }
        if (next > 5 || (next == 5 && restNonZero)) {
            up = true;
        } else if (next == 5) {
            up = !TiesToEven || (kept % 2 == 1);
        }
    }
    if (up) {
        ++kept;
    }
    char out[48];
    const auto r = std::to_chars(out, out + 24, kept);
    char* p = r.ptr;
    *p++ = 'e';
    p = std::to_chars(p, out + sizeof out, Digit).ptr;
    double result = 0;
    std::from_chars(out, p, result);
    if (result == 0) {
        return 0.0;
    }
    return Value < 0 ? -result : result;
}
}  // namespace

Int64 Round(double X) {
    return ToInt64Checked(std::nearbyint(X));
}

Int64 Trunc(double X) {
    return ToInt64Checked(std::trunc(X));
}

double Int(double X) {
    return std::trunc(X);
}

double Frac(double X) {
    return X - std::trunc(X);
}

Int64 Ceil(double X) {
    return ToInt64Checked(std::ceil(X));
}

Int64 Floor(double X) {
    return ToInt64Checked(std::floor(X));
}

double RoundTo(double Value, int Digit) {
    return RoundDecimal(Value, Digit, true);
}

double SimpleRoundTo(double Value, int Digit) {
    return RoundDecimal(Value, Digit, false);
}

Integer MulDiv(Integer Number, Integer Numerator, Integer Denominator) {
    if (Denominator == 0) {
        return -1;
    }
    const Int64 product = static_cast<Int64>(Number) * Numerator;
    const bool negative = (product < 0) != (Denominator < 0);
    const UInt64 p = product < 0 ? 0 - static_cast<UInt64>(product) : static_cast<UInt64>(product);
    const UInt64 d = Denominator < 0 ? 0 - static_cast<UInt64>(static_cast<Int64>(Denominator))
                                     : static_cast<UInt64>(Denominator);
    const UInt64 q = (p + d / 2) / d;
    if (q > (negative ? 2147483648ull : 2147483647ull)) {
        return -1;
    }
    return negative ? static_cast<Integer>(0 - static_cast<Int64>(q)) : static_cast<Integer>(q);
}

bool IsZero(double A, double Epsilon) {
    if (Epsilon == 0) {
        Epsilon = 1e-12;
    }
    return std::fabs(A) <= Epsilon;
}

bool SameValue(double A, double B, double Epsilon) {
    if (Epsilon == 0) {
        Epsilon = std::fmax(std::fmin(std::fabs(A), std::fabs(B)) * 1e-12, 1e-12);
    }
    if (A > B) {
        return A - B <= Epsilon;
    }
    return B - A <= Epsilon;
}
}  // namespace rtl
