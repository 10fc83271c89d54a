#pragma once
// Field-type groups and the field type that stands for a Variant type code.
#include "platform/db/DB.h"
#include "platform/rtl/Variant.h"

namespace nUtil {
// ftSmallint, ftInteger, ftWord, ftAutoInc, ftLargeint.
bool EhTipoInteiro(TFieldType Tipo);
// ftFloat, ftCurrency, ftBCD, ftFMTBcd.
bool EhTipoDecimal(TFieldType Tipo);
// Integer or decimal.
bool EhTipoNumerico(TFieldType Tipo);
// ftDate, ftTime, ftDateTime, ftTimeStamp.
bool EhTipoDataHora(TFieldType Tipo);
// ftString, ftFixedChar, ftWideString, ftGuid.
bool EhTipoString(TFieldType Tipo);
// ftBlob, ftMemo, ftGraphic, ftFmtMemo, ftParadoxOle, ftDBaseOle, ftTypedBinary, ftOraBlob,
// ftOraClob (ftWideMemo is not one).
bool EhTipoBlob(TFieldType Tipo);

// The field type a value of the Variant type code VarType is written as; ftUnknown for a code
// without one. Currency is ftFloat while the current database kind is Oracle.
TFieldType VarTypeParaFieldType(TVarType VarType);
}  // namespace nUtil
