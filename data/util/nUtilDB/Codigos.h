#pragma once
// Generated codes and random values of fields: whether a field needs a code now, the largest
// value it may hold, the next code within the index fields before it, and random values for
// tests and demonstrations (lookup fields from their lookup data).
//
//   if (nUtilDB::PrecisaAutoIncrementar(F)) F->SetAsLargeInt(nUtilDB::ProximoCodigoCampo(F));
//
// Codes are read with the program's SQL module (nDMSQLDataSet_U::nDMSQLDataSet); random numbers
// come from rtl::Random, replaceable in tests (rtl::SetRandomSource).
#include <QString>
#include <QVariant>

#include "platform/rtl/Types.h"

class TField;

namespace nUtilDB {

// True when the field's dataset is editing or inserting, the field is null or the dataset is
// inserting, and the definition has AutoIncrementar.
bool PrecisaAutoIncrementar(TField* Campo);
// MaxValue of an integer field (the 64-bit one of a large-integer field), 0 for other fields.
Int64 PegarMaxValueCampo(TField* Campo);
// The largest value the field may hold: MaxValue when set; else 10^d - 1 with d the definition's
// MaxLength (not for fields taking every character) or DadoEscala, for the system's BCD fields
// at most their digits before the point; else those digits' 10^i - 1 for BCD fields and
// 2147483647 for the others. Integer fields stay within their storage (32767 for 2 bytes)
// except on Oracle. d is capped at 18 digits.
Int64 PegarValorMaximoCampo(TField* Campo);

// The largest code in use + 1 (1 when none) in the table of the dataset's command text
// (ComandoDoDataSet) among the rows whose index fields before the field hold the current values
// (MontarFiltroIndiceAnterior).
Int64 ProximoCodigoCampoSomente(TField* Campo);
// The same within 1..PegarValorMaximoCampo: past the maximum the first free code, none free:
// "Não existem mais valores disponíveis no intervalo 1..<max>".
Int64 ProximoCodigoCampo(TField* Campo);

// A random value for the field: one of its definition's value list, an integer 1..10^MaxLength - 2
// (9 digits when MaxLength is 0 or above 9), a decimal 0..9999.99 in hundredths, Size letters
// A..Z, a day 0..30/12/2050 (TipoDadoOriginal ftDate), a whole hour (ftTime), both (ftDateTime,
// ftTimeStamp), "bblloobb" for blobs, else Null.
QVariant GerarValorAleatorio(TField* Campo);
// Sets a random value: GerarValorAleatorio for a field without a lookup; through its link frame's
// consultation (InFraCtrlLink) when the definition's Control is one; else a random record of the
// lookup dataset, filtered on the filled leading link keys, copied into the link key fields (the
// lookup dataset's filter and filtered state restored on every path). Errors read "Erro no
// AutoRandom do campo \"<label>\"\r\n" + message.
void AutoRandom(TField* Campo);

}  // namespace nUtilDB
