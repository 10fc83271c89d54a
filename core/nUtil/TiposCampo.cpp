/*
 * Sorts field types into groups and picks a field type for a Variant type code. The group tests
 * are switches over lists that share no type, so a type is at most one of integer, decimal,
 * date-time, string and blob, and EhTipoNumerico joins the first two. A type outside the lists,
 * such as ftBoolean, gets false from each test. VarTypeParaFieldType looks only at its argument,
 * except for currency, where the current database kind decides as well.
 */
#include "core/nUtil/TiposCampo.h"

#include "core/nTipos.h"

namespace nUtil {

bool EhTipoInteiro(TFieldType Tipo) {
    switch (Tipo) {
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftAutoInc:
        case ftLargeint:
            return true;
        default:
            return false;
    }
}

bool EhTipoDecimal(TFieldType Tipo) {
    switch (Tipo) {
        case ftFloat:
        case ftCurrency:
        case ftBCD:
        case ftFMTBcd:
            return true;
        default:
            return false;
    }
}

bool EhTipoNumerico(TFieldType Tipo) {
    return EhTipoInteiro(Tipo) || EhTipoDecimal(Tipo);
}

bool EhTipoDataHora(TFieldType Tipo) {
    switch (Tipo) {
        case ftDate:
        case ftTime:
        case ftDateTime:
        case ftTimeStamp:
            return true;
        default:
            return false;
    }
}

bool EhTipoString(TFieldType Tipo) {
    switch (Tipo) {
        case ftString:
        case ftFixedChar:
        case ftWideString:
        case ftGuid:
            return true;
        default:
            return false;
    }
}

// Long text types such as ftMemo and ftOraClob count as blobs here and get false from
// EhTipoString.
bool EhTipoBlob(TFieldType Tipo) {
    switch (Tipo) {
        case ftBlob:
        case ftMemo:
        case ftGraphic:
        case ftFmtMemo:
        case ftParadoxOle:
        case ftDBaseOle:
        case ftTypedBinary:
        case ftOraBlob:
        case ftOraClob:
            return true;
        default:
            return false;
    }
}

TFieldType VarTypeParaFieldType(TVarType VarType) {
    // Codes of the platform's string kinds and its own custom types.
    constexpr TVarType varStrArg = 0x0048;
    constexpr TVarType varPrimeiroCustom = 0x0110;
    constexpr TVarType varUltimoCustom = 0x07FF;
    constexpr TVarType varByRef = 0x4000;

    switch (VarType) {
        case rtl::varEmpty:
        case rtl::varNull:
        case rtl::varVariant:
            return ftVariant;
        case rtl::varSmallint:
        case rtl::varShortInt:
            return ftSmallint;
        case rtl::varInteger:
            return ftInteger;
        case rtl::varSingle:
        case rtl::varDouble:
            return ftFloat;
        case rtl::varCurrency:
            // The database kind is read on each currency lookup, so a cached result would go stale
            // when the kind changes.
            return nTipos::TipoConAtual() == TTipoCon::Oracle ? ftFloat : ftCurrency;
        case rtl::varDate:
            return ftDate;
        case rtl::varOleStr:
        case varStrArg:
        case rtl::varString:
            return ftString;
        case rtl::varUString:
            return ftWideString;
        case rtl::varBoolean:
            return ftBoolean;
        case rtl::varByte:
        case rtl::varWord:
        case rtl::varLongWord:
            return ftWord;
        case rtl::varInt64:
            return ftLargeint;
        case rtl::varArray:
            return ftArray;
        // Only the bare flag matches. The flag combined with a base type, such as 0x4003, has no
        // case and lies above 0x07FF, so it ends as ftUnknown.
        case varByRef:
            return ftReference;
        case rtl::varFMTBcd:
            return ftFMTBcd;
        default:
            // Reached only by codes without a case of their own. Both ends of the custom range are
            // included: 0x0110 and 0x07FF give ftVariant, 0x0800 gives ftUnknown.
            return VarType >= varPrimeiroCustom && VarType <= varUltimoCustom ? ftVariant : ftUnknown;
    }
}

}  // namespace nUtil
