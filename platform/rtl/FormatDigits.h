#pragma once
// Digit-string entry points of the number formatter (Format.cpp), for exact decimal types.
#include <QString>

#include "platform/rtl/FormatSettings.h"

namespace rtl::detail {

inline constexpr int MaxDecimalDigits = 40;

// Value = 0.Digits x 10^Exponent with Count significant digits ('0'..'9', no trailing zeros);
// Count 0 is zero.
struct TDecimalDigits {
    bool Negative = false;
    int Exponent = 0;
    int Count = 0;
    char Digits[MaxDecimalDigits] = {};
};

// The double's 18-significant-digit decimal form, the one FloatToStr and FormatFloat round from;
// false for NaN and infinities.
bool DoubleToDecimalDigits(double Value, TDecimalDigits& D);
// FormatFloat's masks on D's digits as they are (rounded half away from zero, no 18-digit limit).
QString FormatDecimalDigits(const QString& Mask, const TDecimalDigits& D, const TFormatSettings& Settings);

}  // namespace rtl::detail
