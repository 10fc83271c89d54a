#pragma once
// Rounding and small numeric helpers with the platform's semantics.
#include "platform/rtl/Types.h"

namespace rtl {
// Nearest integer, ties to even (2.5 -> 2, 3.5 -> 4). EInvalidOp outside the Int64 range or on NaN.
Int64 Round(double X);
// Integer part toward zero. EInvalidOp outside the Int64 range or on NaN.
Int64 Trunc(double X);
// Integer and fractional parts as doubles, both keeping the sign of X.
double Int(double X);
double Frac(double X);
Int64 Ceil(double X);
Int64 Floor(double X);

// Rounds to a power of ten: Digit -2 keeps two decimals, 2 rounds to hundreds.
// RoundTo rounds ties to even, SimpleRoundTo away from zero. A tie is judged on the value's
// 15-significant-digit decimal form, so RoundTo(1.245, -2) = 1.24 and SimpleRoundTo(1.235, -2) = 1.24.
double RoundTo(double Value, int Digit);
double SimpleRoundTo(double Value, int Digit = -2);

// Number * Numerator / Denominator with a 64-bit intermediate, rounded half away from zero;
// -1 when Denominator is 0 or the result does not fit.
Integer MulDiv(Integer Number, Integer Numerator, Integer Denominator);

inline Integer Max(Integer A, Integer B) {
    return A > B ? A : B;
}
inline Int64 Max(Int64 A, Int64 B) {
    return A > B ? A : B;
}
inline double Max(double A, double B) {
    return A > B ? A : B;
}
inline Integer Min(Integer A, Integer B) {
    return A < B ? A : B;
}
inline Int64 Min(Int64 A, Int64 B) {
    return A < B ? A : B;
}
inline double Min(double A, double B) {
    return A < B ? A : B;
}

// Epsilon 0 picks the platform's default tolerance (1e-12 scaled by the magnitude).
bool IsZero(double A, double Epsilon = 0);
bool SameValue(double A, double B, double Epsilon = 0);
}  // namespace rtl
