#pragma once
// Rounding, safe division, number parsing that tolerates thousand separators and the numbering
// of duplicated names. Parsing follows the process-wide format settings (rtl::FormatSettings).
// Overflow and invalid operations raise EOverflow and EInvalidOp; no routine returns an
// infinity or a NaN.
#include <QString>

#include "platform/rtl/Types.h"

namespace nUtil {
// -1, 0 or 1. EInvalidOp for a NaN.
Integer Sinal(double Valor);

// Nearest integer, halves away from zero. The fraction is judged on its 15-significant-digit
// text, so 0.49999999999999994 rounds to 1. EInvalidOp for a NaN, an infinity or a value beyond
// the Int64 range.
Int64 ArredondarParaInteiro(double Valor);

// Valor rounded to Casas decimal places, halves away from zero. A negative Casas cuts the
// integer part to that many trailing zeros (-1567 with -2 is -1500, with -5 is 0).
double Arredondar(double Valor, Integer Casas);

// A / B, or 0 when B is 0.
double Dividir(double A, double B);

// Only what a number can hold: every thousand separator is removed (when it differs from the
// decimal separator), then only the digits, the decimal separator and one "-" found before the
// first digit are kept; the "-" goes in front ("R$ -12,5" gives "-12,5", "12-5" gives "125").
QString LimparNumero(const QString& Texto);

// The number in LimparNumero(Texto); a lone decimal separator is 0. EConvertError when nothing
// convertible is left (an empty text, a lone "-").
double StrParaFloat(const QString& Texto);
// The same with Padrao where the conversion fails; a lone decimal separator is still 0.
double StrParaFloatDef(const QString& Texto, double Padrao);
// True, with Valor set, when LimparNumero(Texto) converts.
bool TryStrParaFloat(const QString& Texto, double& Valor);

// The number at the end of Texto plus one, written without leading zeros ("abc007" becomes
// "abc8"); "2" is appended when Texto does not end in a digit. EConvertError when the trailing
// digits do not fit a 32-bit integer.
void IncrementarNumeroFinal(QString& Texto);
}  // namespace nUtil
