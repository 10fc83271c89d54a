#pragma once
// TBcd: the platform's exact decimal number, as FMTBcd fields and parameters carry it.
//
// Held as a signed 128-bit integer of units of 10^-Scale, so values up to 38 significant digits
// are exact; Precision is the number of digits the value was declared with (at most 38) and
// Scale the number of them after the decimal separator. Arithmetic results that do not fit
// raise EBcdOverflowException.
#include <QMetaType>
#include <QString>
#include <QVariant>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

class Currency;
struct TFormatSettings;

TARNEX_DECLARE_EXCEPTION(EBcdException, Exception)
TARNEX_DECLARE_EXCEPTION(EBcdOverflowException, EBcdException)

// The 128-bit integer is held at 8-byte alignment (a member attribute: GCC and Clang both honour
// it there, Clang ignores it on a typedef), so a TBcd takes 24 bytes and fits inside a QVariant
// without a heap block.
struct TBcd {
    __int128 Value __attribute__((packed, aligned(8))) = 0;  // the number times 10^Scale
    Byte Precision = 0;  // declared digits; 0: as many as the value needs
    Byte Scale = 0;      // digits after the decimal separator, 0..38

    // Same number, whatever the scale (1,50 == 1,5).
    friend bool operator==(const TBcd& A, const TBcd& B);
};

static_assert(sizeof(TBcd) == 24 && alignof(TBcd) == 8);
static_assert(QVariant::Private::CanUseInternalSpace<TBcd>, "a TBcd is stored inside its QVariant");

Q_DECLARE_METATYPE(TBcd)

namespace rtl {

inline constexpr int MaxFMTBcdDigits = 38;

// Text with the settings' decimal separator ("1234,56", "-0,5"; no thousands separators, leading
// and trailing blanks allowed); EConvertError "'%s' não é um valor BCD válido" otherwise. The
// scale is the number of decimals written ("0,10": 2); beyond 38 digits the fraction is rounded
// half away from zero, and an integer part of more than 38 digits raises EBcdOverflowException
// (TryStrToBcd: false).
TBcd StrToBcd(const QString& S);
TBcd StrToBcd(const QString& S, const TFormatSettings& Settings);
bool TryStrToBcd(const QString& S, TBcd& Value);
bool TryStrToBcd(const QString& S, TBcd& Value, const TFormatSettings& Settings);
// Shortest text: trailing zeros of the fraction dropped ("1,5", "-12", "0").
QString BcdToStr(const TBcd& Value);
QString BcdToStr(const TBcd& Value, const TFormatSettings& Settings);

TBcd IntegerToBcd(Int64 Value);
// The double's 18-significant-digit decimal form rounded to FloatToStr's 15 digits, exact from
// there (0.1 -> 0,1); EBcdOverflowException beyond 38 integer digits or for infinities,
// EBcdException for NaN.
TBcd DoubleToBcd(double Value);
TBcd CurrToBcd(const Currency& Value);
double BcdToDouble(const TBcd& Value);
// Rounded to 4 decimals, ties to even; EBcdOverflowException outside the Currency range.
Currency BcdToCurr(const TBcd& Value);
// Truncated toward zero; EBcdOverflowException outside the Int64 range.
Int64 BcdToInt64(const TBcd& Value);

// -1, 0 or 1.
int BcdCompare(const TBcd& A, const TBcd& B);
TBcd BcdAdd(const TBcd& A, const TBcd& B);
TBcd BcdSubtract(const TBcd& A, const TBcd& B);
TBcd BcdMultiply(const TBcd& A, const TBcd& B);
// Rounded half away from zero to max(A.Scale, B.Scale, 8) decimals; EZeroDivide by zero.
TBcd BcdDivide(const TBcd& A, const TBcd& B);
// To Scale decimals, half away from zero (the platform's NormalizeBcd rounding).
TBcd BcdRound(const TBcd& Value, int Scale);
// Precision and Scale fixed to the given ones; EBcdOverflowException when the integer part
// needs more than Precision - Scale digits.
TBcd NormalizeBcd(const TBcd& Value, int Precision, int Scale);
bool BcdIsZero(const TBcd& Value);
// Digits the value needs before and after the separator, without trailing fraction zeros:
// BcdPrecision counts integer digits (none for a zero integer part) plus BcdScale, at least 1
// ("0,05": 2; "123,4500": 5); BcdScale the decimals ("123,4500": 2).
int BcdPrecision(const TBcd& Value);
int BcdScale(const TBcd& Value);

// FormatFloat's masks on the exact value ("#,##0.00" -> "1.234,57"); an empty mask gives BcdToStr.
QString FormatBcd(const QString& Mask, const TBcd& Value);
QString FormatBcd(const QString& Mask, const TBcd& Value, const TFormatSettings& Settings);

}  // namespace rtl
