#pragma once
// Number formatting and parsing with the platform's semantics: Format's specifiers,
// FormatFloat masks, FloatToStr's 15 significant digits and StrToFloat.
//
// Decimal digits of a double come from its 18-significant-digit decimal form (what the
// platform's extended-precision conversion produces), then are rounded half away from zero
// on that digit string: FormatFloat('0.00', 2.675) = "2,67" (2.67499999999999982...),
// FormatFloat('0.00', 0.125) = "0,13".
#include <QString>
#include <QVariantList>

#include "platform/rtl/FormatSettings.h"

class Currency;

namespace rtl {
// Specifiers %d %u %x %s %f %e %g %n %m %p with [index:][-][width][.precision], '*' for width or
// precision from the arguments, and "%%". Integers are accepted where a float is expected.
// EConvertError on a missing argument or a specifier incompatible with its argument.
QString Format(const QString& Fmt, const QVariantList& Args);
QString Format(const QString& Fmt, const QVariantList& Args, const TFormatSettings& Settings);

// Masks of 0 # . , E+ E- e+ e- 'literal' "literal" in up to three sections pos;neg;zero; an
// empty mask gives FloatToStr. A value that rounds to zero takes the zero section when present
// and is never printed with a sign. A double of more than 18 integer digits is written as
// FloatToStr writes it (1e20 -> "1E20") unless its section is scientific.
QString FormatFloat(const QString& Mask, double Value);
QString FormatFloat(const QString& Mask, double Value, const TFormatSettings& Settings);
QString FormatCurr(const QString& Mask, const Currency& Value);
QString FormatCurr(const QString& Mask, const Currency& Value, const TFormatSettings& Settings);

// General form with 15 significant digits: 1/3 -> "0,333333333333333", 1e20 -> "1E20".
QString FloatToStr(double Value);
QString FloatToStr(double Value, const TFormatSettings& Settings);
QString FloatToStrF(double Value, TFloatFormat Format, int Precision, int Digits);
QString FloatToStrF(double Value, TFloatFormat Format, int Precision, int Digits,
                    const TFormatSettings& Settings);

// Optional blanks, sign, digits with the decimal separator, optional exponent; no thousands
// separators. EConvertError "'x' não é um valor de ponto flutuante válido".
double StrToFloat(const QString& S);
double StrToFloat(const QString& S, const TFormatSettings& Settings);
double StrToFloatDef(const QString& S, double Default);
double StrToFloatDef(const QString& S, double Default, const TFormatSettings& Settings);
bool TryStrToFloat(const QString& S, double& Value);
bool TryStrToFloat(const QString& S, double& Value, const TFormatSettings& Settings);
}  // namespace rtl
