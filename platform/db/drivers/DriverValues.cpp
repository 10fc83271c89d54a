/*
 * Shared helpers that backends call around prepare, execute and fetch: guards on statement and
 * cursor state, typing of parameter values, and conversion between server text and the neutral
 * forms. The guards return silently or raise an EDriverError built by EDriverError::Layer, so a
 * caller can go straight on after them. Exact numbers take two steps: ParseDecimal builds a TBcd
 * from text, and PutExact stores it in a row slot, as Currency if asked. PutUtf8 does the same job
 * for text and tries to reuse the buffer the slot already has. Nothing is kept between calls
 * except the constant format settings.
 */
#include "platform/db/drivers/DriverValues.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/classes/TypeInfo.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FmtBcd.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Variant.h"

namespace dbdriver::values {

// Integers up to 32 bits, signed or not, widen to dtInt64 without loss; unsigned 64-bit keeps its
// own type because its upper half does not fit a signed one. A value whose variant type has no
// case below raises ParamValue, with At telling the user which parameter it was.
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

// Type and Reason are substituted in one arg call, so a '%' sequence inside Reason is not taken
// for a placeholder.
void ConversionError(const QString& DriverID, Integer At, TFDDataType Type, const QString& Reason) {
    throw EDriverError::Layer(DriverID, code::ParamValue,
                              QStringLiteral("Parâmetro %1: o valor não pode ser convertido para %2: %3")
                                  .arg(At)
                                  .arg(TypeName(Type), Reason));
}

// Open and Ended both pass: fetching past the last row is not an error, and the caller must answer
// it with 0 rows.
void CheckFetch(const QString& DriverID, TCursorState State) {
    if (State == TCursorState::Lost) {
        throw EDriverError::Layer(DriverID, code::CursorLost,
                                  QStringLiteral("O cursor foi fechado com o fim da sua transação"));
    }
    if (State == TCursorState::Closed) {
        throw EDriverError::Layer(DriverID, code::StatementState, QStringLiteral("Não há cursor aberto"));
    }
}

void CheckPrepared(const QString& DriverID, bool Prepared) {
    if (!Prepared) {
        throw EDriverError::Layer(DriverID, code::StatementState, QStringLiteral("O comando não está preparado"));
    }
}

void CheckValueCount(const QString& DriverID, std::size_t Params, std::size_t Values) {
    if (Values != Params) {
        throw EDriverError::Layer(
            DriverID, code::ParamValue,
            QStringLiteral("O comando tem %1 parâmetros e recebeu %2 valores").arg(Params).arg(Values));
    }
}

void InactiveTransaction(const QString& DriverID) {
    throw EDriverError::Layer(DriverID, code::TransactionState, QStringLiteral("A transação não está ativa"));
}

void TransactionNotGiven(const QString& DriverID) {
    throw EDriverError::Layer(DriverID, code::TransactionState,
                              QStringLiteral("Há uma transação ativa nesta conexão: o comando deve usá-la"));
}

// The three texts go into a single arg call: a fetched value such as "%3" would otherwise be
// replaced by the type name.
void ValueError(const QString& DriverID, const TColumnDesc& Column, const QString& Text) {
    throw EDriverError::Layer(DriverID, code::ColumnValue,
                              QStringLiteral("Coluna %1: o valor '%2' não pode ser lido como %3")
                                  .arg(Column.Name, Text.left(40), TypeName(Column.DataType)));
}

QString TypeName(TFDDataType Type) {
    return rtl::GetEnumName(EnumInfoOf(Type), Type);
}

// Built on the first call and then shared, so the reference stays valid and the settings do not
// depend on the user's locale.
const TFormatSettings& DotSettings() {
    static const TFormatSettings Settings = [] {
        TFormatSettings S;
        S.DecimalSeparator = u'.';
        S.ThousandSeparator = u',';
        return S;
    }();
    return Settings;
}

// Gathers all digits into one integer and counts those after the point: "-123.4500" gives Value
// -1234500, Scale 4, Precision 7. Value is written only on success or by rtl::TryStrToBcd.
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
        // Leading zeros before the point do not use up precision, but zeros after it do, since
        // they carry the scale: "0.05" ends with Digits 2, Scale 2 and Mag 5.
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
    // Rejects an empty text, a lone sign and a lone point; "5." passes with Scale 0.
    if (!Any) {
        return false;
    }
    Value.Value = Negative ? -static_cast<__int128>(Mag) : static_cast<__int128>(Mag);
    Value.Scale = static_cast<Byte>(Scale);
    // A plain "0" counts no digits, so the clamp lifts its precision to 1.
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
        // The range test runs on the 128-bit value before the cast to Int64, which could otherwise
        // drop high bits. Example: 12.5 is Value 125, Scale 1; times Up[1] = 1000 it gives the raw
        // 125000, that is 12.5000. More than 4 decimals need rounding and go to rtl::BcdToCurr.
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
    // Reached when no Currency was asked for, or when the number overflows one.
    Slot.setValue(Value);
}

namespace {

// Well-formed UTF-8 decoded into Out (room for Size units); the units written, or -1 at the first
// ill-formed sequence (overlong, surrogate, beyond U+10FFFF, cut short).
qsizetype DecodeUtf8(const unsigned char* In, qsizetype Size, char16_t* Out) {
    const unsigned char* const End = In + Size;
    char16_t* const Start = Out;
    // Takes one continuation byte within the given bounds and returns its six payload bits. On a
    // wrong byte or the end of input it returns ~0u, which six bits can never equal.
    const auto Next = [&](unsigned char Low, unsigned char High) {
        return In < End && *In >= Low && *In <= High ? *In++ & 0x3Fu : ~0u;
    };
    while (In < End) {
        // ASCII eight bytes at a time.
        while (End - In >= 8) {
            std::uint64_t Chunk = 0;
            std::memcpy(&Chunk, In, 8);
            // A set high bit in any of the eight bytes means non-ASCII, so the chunk is left to
            // the step-by-step decoding below.
            if ((Chunk & 0x8080808080808080ULL) != 0) {
                break;
            }
            for (int I = 0; I < 8; ++I) {
                Out[I] = static_cast<char16_t>(In[I]);
            }
            In += 8;
            Out += 8;
        }
        // The ASCII loop may have consumed the last byte; without this test the next read would
        // pass the end.
        if (In == End) {
            break;
        }
        const unsigned Lead = *In++;
        if (Lead < 0x80) {
            *Out++ = static_cast<char16_t>(Lead);
            continue;
        }
        unsigned Code = 0;
        // Leads C0 and C1 could only start overlong forms, so they fall to the final -1, as stray
        // continuation bytes do. Example: C3 A9 gives 3 << 6 | 29h = U+00E9.
        if (Lead >= 0xC2 && Lead <= 0xDF) {
            const unsigned B1 = Next(0x80, 0xBF);
            if (B1 == ~0u) {
                return -1;
            }
            Code = (Lead & 0x1Fu) << 6 | B1;
        } else if (Lead >= 0xE0 && Lead <= 0xEF) {
            // The second byte's bounds carry the validity rules: after E0 anything below A0 is
            // overlong, after ED anything above 9F is a surrogate. A failed byte passes ~0u along,
            // so testing the last one is enough.
            const unsigned B1 = Lead == 0xE0 ? Next(0xA0, 0xBF) : Lead == 0xED ? Next(0x80, 0x9F) : Next(0x80, 0xBF);
            const unsigned B2 = B1 == ~0u ? ~0u : Next(0x80, 0xBF);
            if (B2 == ~0u) {
                return -1;
            }
            Code = (Lead & 0x0Fu) << 12 | B1 << 6 | B2;
        } else if (Lead >= 0xF0 && Lead <= 0xF4) {
            // F0 needs at least 90 to avoid an overlong form, and F4 at most 8F to stay within
            // U+10FFFF.
            const unsigned B1 = Lead == 0xF0 ? Next(0x90, 0xBF) : Lead == 0xF4 ? Next(0x80, 0x8F) : Next(0x80, 0xBF);
            const unsigned B2 = B1 == ~0u ? ~0u : Next(0x80, 0xBF);
            const unsigned B3 = B2 == ~0u ? ~0u : Next(0x80, 0xBF);
            if (B3 == ~0u) {
                return -1;
            }
            // Beyond the BMP two units are written. F0 9F 98 80 is U+1F600; less 10000h leaves
            // F600h, giving D83D and DE00.
            Code = ((Lead & 0x07u) << 18 | B1 << 12 | B2 << 6 | B3) - 0x10000;
            *Out++ = static_cast<char16_t>(0xD800 + (Code >> 10));
            *Out++ = static_cast<char16_t>(0xDC00 + (Code & 0x3FF));
            continue;
        } else {
            return -1;
        }
        *Out++ = static_cast<char16_t>(Code);
    }
    return Out - Start;
}

}  // namespace

void PutUtf8(QVariant& Slot, const char* Text, qsizetype Size) {
    const auto* In = reinterpret_cast<const unsigned char*>(Text);
    // The decoder would keep the mark as U+FEFF, while QString::fromUtf8 drops it.
    const bool Bom = Size >= 3 && In[0] == 0xEF && In[1] == 0xBB && In[2] == 0xBF;
    if (QString* Own = Bom ? nullptr : rtl::VarPeekOwn<QString>(Slot)) {
        QString& S = *Own;
        // UTF-16 never takes more units than UTF-8 bytes.
        S.resize(Size);
        const qsizetype Units = DecodeUtf8(In, Size, reinterpret_cast<char16_t*>(S.data()));
        if (Units >= 0) {
            // Multi-byte characters leave unused room at the end: "é" is 2 bytes but 1 unit.
            if (Units < Size) {
                S.truncate(Units);
            }
            return;
        }
    }
    // After a failed decode the slot's string holds partial text; this replaces it whole, with
    // U+FFFD for the invalid sequences.
    Slot.setValue(QString::fromUtf8(Text, Size));
}

}  // namespace dbdriver::values
