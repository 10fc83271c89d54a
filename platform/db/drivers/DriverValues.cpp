#include "platform/db/drivers/DriverValues.h"

#include <algorithm>

#include "platform/classes/TypeInfo.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FmtBcd.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Variant.h"

namespace dbdriver::values {

TFDDataType DataTypeOf(const QString& DriverID, Integer At, const QVariant& Value) {
    switch (rtl::VarType(Value)) {
        case rtl::varBoolean:
            return dtBoolean;
        case rtl::varShortInt:
        case rtl::varByte:
        case rtl::varSmallint:
        case rtl::varWord:
        case rtl::varInteger:
        case rtl::varLongWord:
        case rtl::varInt64:
            return dtInt64;
        case rtl::varUInt64:
            return dtUInt64;
        case rtl::varSingle:
        case rtl::varDouble:
            return dtDouble;
        case rtl::varCurrency:
            return dtCurrency;
        case rtl::varFMTBcd:
            return dtFmtBCD;
        case rtl::varDate:
            return dtDateTime;
        case rtl::varString:
            return dtBlob;
        case rtl::varUString:
        case rtl::varOleStr:
            return dtWideString;
        default:
            throw EDriverError::Layer(DriverID, code::ParamValue,
                                      QStringLiteral("Parâmetro %1: valor do tipo %2 não suportado")
                                          .arg(At)
                                          .arg(rtl::VarTypeAsText(rtl::VarType(Value))));
    }
}

void ConversionError(const QString& DriverID, Integer At, TFDDataType Type, const QString& Reason) {
    throw EDriverError::Layer(DriverID, code::ParamValue,
                              QStringLiteral("Parâmetro %1: o valor não pode ser convertido para %2: %3")
                                  .arg(At)
                                  .arg(TypeName(Type), Reason));
}

QString TypeName(TFDDataType Type) {
    return rtl::GetEnumName(EnumInfoOf(Type), Type);
}

const TFormatSettings& DotSettings() {
    static const TFormatSettings Settings = [] {
        TFormatSettings S;
        S.DecimalSeparator = u'.';
        S.ThousandSeparator = u',';
        return S;
    }();
    return Settings;
}

bool ParseDecimal(const char* Text, int Size, TBcd& Value) {
    const char* P = Text;
    const char* End = Text + Size;
    const bool Negative = P < End && *P == '-';
    if (P < End && (*P == '-' || *P == '+')) {
        ++P;
    }
    unsigned __int128 Mag = 0;
    int Digits = 0;
    int Scale = 0;
    bool Point = false;
    bool Any = false;
    for (; P < End; ++P) {
        if (*P == '.' && !Point) {
            Point = true;
            continue;
        }
        if (*P < '0' || *P > '9') {
            return false;
        }
        Any = true;
        if (Digits == 0 && *P == '0' && !Point) {
            continue;
        }
        if (++Digits > rtl::MaxFMTBcdDigits) {
            // Longer than a TBcd holds: its own rounding (or overflow) decides.
            return rtl::TryStrToBcd(QString::fromLatin1(Text, Size), Value, DotSettings());
        }
        Mag = Mag * 10 + static_cast<unsigned>(*P - '0');
        if (Point) {
            ++Scale;
        }
    }
    if (!Any) {
        return false;
    }
    Value.Value = Negative ? -static_cast<__int128>(Mag) : static_cast<__int128>(Mag);
    Value.Scale = static_cast<Byte>(Scale);
    Value.Precision = static_cast<Byte>(std::clamp(std::max(Digits, Scale), 1, rtl::MaxFMTBcdDigits));
    return true;
}

QString IsoText(TDateTime Value, TFDDataType Type) {
    Word Y = 0, Mo = 0, D = 0, H = 0, Mi = 0, S = 0, Ms = 0;
    rtl::DecodeDateTime(Value, Y, Mo, D, H, Mi, S, Ms);
    if (Type == dtDate) {
        return QString::asprintf("%04u-%02u-%02u", Y, Mo, D);
    }
    if (Type == dtTime) {
        return QString::asprintf("%02u:%02u:%02u.%03u", H, Mi, S, Ms);
    }
    return QString::asprintf("%04u-%02u-%02u %02u:%02u:%02u.%03u", Y, Mo, D, H, Mi, S, Ms);
}

void PutExact(QVariant& Slot, const TBcd& Value, TFDDataType Wanted) {
    if (Wanted == dtCurrency) {
        // Up to 4 decimals only scale up: rtl::BcdToCurr's result, without its 128-bit steps.
        static constexpr Int64 Up[] = {10000, 1000, 100, 10, 1};
        static constexpr Int64 Within = 900000000000000;  // 9 * 10^14: times 10^4 stays in 63 bits
        if (Value.Scale <= 4 && Value.Value < Within && Value.Value > -Within) {
            Slot.setValue(Currency::FromRaw(static_cast<Int64>(Value.Value) * Up[Value.Scale]));
            return;
        }
        try {
            Slot.setValue(rtl::BcdToCurr(Value));
            return;
        } catch (const EBcdOverflowException&) {
            // The caller meets the number itself and tells its error.
        }
    }
    Slot.setValue(Value);
}

}  // namespace dbdriver::values
