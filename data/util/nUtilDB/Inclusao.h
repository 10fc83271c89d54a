#pragma once
// The interval-text types and the hook through which the data layer's filter builders reach the
// interval routines of the data modules (datamodules/nUtilInclusao.h), a higher library. The hooks
// are empty until that library starts (nDataModules::Inicializar); an empty hook answers tiUnknown
// and an empty condition, so a caller checks Atribuido() first rather than drop a filter.
#include <QList>
#include <QString>
#include <QStringList>

#include "core/nUtil/Ganchos.h"
#include "platform/classes/TypeInfo.h"
#include "platform/db/DB.h"

// How a value text of one field of an interval text is read. The names are stored in query
// definitions, so they are part of that format.
TARNEX_ENUM(TnpqTypeInclusionExV, tiUnknown, tiNumeric, tiString, tiDate, tiTime, tiDateTime, tiDate01_MM_AAAA,
            tiDateDD_MM_ATUAL, tiDateDD_MM_2000, tiDateAAAAMM)
// One type per field of a key, in key order.
using TnpqDnyATypeInclusionExV = QList<TnpqTypeInclusionExV>;

namespace nUtilDB {

// nUtilInclusao::FieldTypeToTypeInclusion.
using TFieldTypeToTypeInclusionRotina = TnpqTypeInclusionExV(TFieldType AFieldType);
// nUtilInclusao::FilterInterval: fields, interval text, types, AND flag, indentation, fields used
// (-1 all), filter mode.
using TFilterIntervalRotina = QString(const QStringList& AFields, const QString& ATexto,
                                      const TnpqDnyATypeInclusionExV& ATipos, bool AComAnd, Integer AIdentacao,
                                      Integer AQuant, bool AFiltro);

inline constinit nUtil::TGanchoRotina<TFieldTypeToTypeInclusionRotina> GanchoFieldTypeToTypeInclusion;
inline constinit nUtil::TGanchoRotina<TFilterIntervalRotina> GanchoFilterInterval;

}  // namespace nUtilDB
