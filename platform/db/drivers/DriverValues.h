#pragma once
// What the backends share in reading and writing values; not part of the driver interface.
#include <QString>

#include "platform/db/drivers/Driver.h"

struct TFormatSettings;
struct TBcd;

namespace dbdriver::values {

// The data type a parameter value takes when the caller gives none (integers dtInt64, unsigned
// 64-bit dtUInt64, reals dtDouble, TBcd dtFmtBCD, dates dtDateTime, bytes dtBlob, texts
// dtWideString); ParamValue "Parâmetro <At>: valor do tipo X não suportado" otherwise.
TFDDataType DataTypeOf(const QString& DriverID, Integer At, const QVariant& Value);

// ParamValue "Parâmetro <At>: o valor não pode ser convertido para <Type>: <Reason>".
[[noreturn]] void ConversionError(const QString& DriverID, Integer At, TFDDataType Type, const QString& Reason);

// "dtInt32".
QString TypeName(TFDDataType Type);

// '.' as the decimal separator, ',' for thousands: numbers as SQL writes them.
const TFormatSettings& DotSettings();

// A decimal text ("-123.4500", "7") with '.' as a TBcd keeping its written scale; false for
// anything else ("NaN", "Infinity", blanks) and beyond what a TBcd holds.
bool ParseDecimal(const char* Text, int Size, TBcd& Value);

// ISO 8601 with milliseconds: "yyyy-mm-dd" (dtDate), "hh:nn:ss.zzz" (dtTime), else both.
QString IsoText(TDateTime Value, TFDDataType Type);

}  // namespace dbdriver::values
