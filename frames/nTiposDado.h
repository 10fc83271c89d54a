#pragma once
// Groups of field data types the frames tell apart.
#include "platform/db/DB.h"

namespace nTiposDado {

// Dates (a time field's text is not read as a date).
inline bool EhTipoData(TFieldType Tipo) {
    return Tipo == ftDate || Tipo == ftDateTime || Tipo == ftTimeStamp;
}

inline bool EhTipoDataHora(TFieldType Tipo) {
    return EhTipoData(Tipo) || Tipo == ftTime;
}

inline bool EhTipoInteiro(TFieldType Tipo) {
    return Tipo == ftSmallint || Tipo == ftInteger || Tipo == ftWord || Tipo == ftAutoInc || Tipo == ftLargeint;
}

inline bool EhTipoDecimal(TFieldType Tipo) {
    return Tipo == ftFloat || Tipo == ftCurrency || Tipo == ftBCD || Tipo == ftFMTBcd;
}

inline bool EhTipoTexto(TFieldType Tipo) {
    return Tipo == ftString || Tipo == ftFixedChar || Tipo == ftWideString || Tipo == ftGuid;
}

}  // namespace nTiposDado
