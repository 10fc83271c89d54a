#pragma once
// Field setup of the database utility unit: a field's definition, the characters each field
// accepts and the text conversions of the partial-date kinds.
//
//   nUtilDB::Definicao(Campo)->SetTipoData(ntdMesAno);
//   nUtilDB::ConfigurarFields(DataSet);        // again later: nothing changes
// A field's definition: nUtilDB::Definicao (Registros.h).
#include "data/util/nUtilDB/Registros.h"

class TDataSet;

namespace nUtilDB {

// For every field without a Dicionario: the valid characters from its time kind or designed
// type (partial times add "," "." ":"; dates ",./0-9"; times "/0-9:" plus a blank on Oracle;
// decimals "()*+,-./0-9^", without "," and "." for no decimal places; integers "+-0-9"), every
// character for combo boxes, check lists and rich-text editors; and, for fields with a TipoData
// or a date or time type, the definition's date get-text (with a TipoData) and set-text handlers,
// keeping the field's previous ones in the definition.
void ConfigurarFields(TDataSet* DataSet);

}  // namespace nUtilDB
