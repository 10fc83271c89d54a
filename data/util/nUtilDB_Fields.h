#pragma once
// Field setup of the database utility unit: the characters each field accepts, the text
// conversions of the partial-date kinds, and the lookup fields a definition's link properties
// describe.
//
//   nUtilDB::Definicao(Campo)->SetTipoData(ntdMesAno);
//   nUtilDB::ConfigurarFields(DataSet);        // again later: nothing changes
//   nUtilDB::AddFieldLookup(Pedidos, "CODCLI", "dmCliente", "CODIGO", "NOME+NOME;CIDADE");
// A field's definition: nUtilDB::Definicao (Registros.h).
#include "data/util/nUtilDB/Registros.h"

#include "core/nTipos.h"
#include "data/datasets/nClientDataSet_U/FieldDefinicao.h"

class TDataSet;
class TField;

namespace nUtilDB {

// The dataset named by a lookup's module name: the module of class "T" + the name before any "."
// (created or reused by nDM_U::CriarDMSufixo), its component named after the "." or
// "nClientDataSet"; "O DataSet ... não existe em ..." when it has none (a module made for the
// call is freed then). ACriado: the module was made for this call.
TDataSet* DataSetDoModulo(const QString& ANome, bool* ACriado = nullptr);

// For every field without a Dicionario: the valid characters from its time kind or designed
// type (partial times add "," "." ":"; dates ",./0-9"; times "/0-9:" plus a blank on Oracle;
// decimals "()*+,-./0-9^", without "," and "." for no decimal places; integers "+-0-9"), every
// character for combo boxes, check lists and rich-text editors; and, for fields with a TipoData
// or a date or time type, the definition's date get-text (with a TipoData) and set-text handlers,
// keeping the field's previous ones in the definition.
void ConfigurarFields(TDataSet* DataSet);

// Lookup fields (TnFieldArray: one slot per item, empty when no field was made), one per item of LinkLookupResultField ("+" between items; an item of several
// names joined by ";" is a composite description). LinkLookupDataSetNome is a module name, or a
// module name, "." and a dataset name: the module of class "T" + module (nDM_U::CriarDMSufixo),
// its nClientDataSet without a dataset name. Items stop at the first empty one, or when a field of
// the item's name already looks up through LinkKeyFields (or is a data field and both key lists
// are equal); another field of that name gives the new one the suffix 2, 3... The lookup dataset
// is opened and fetched whole, its position kept. A one-name item makes a field of the template's
// class configured from it; a composite one a 200-character text field labelled "Descrição". The
// fields are owned by DataSet's owner (DataSet may be nil). A failing item is shown ("Falha ao
// incluir Lookup: ...") and leaves its slot empty; a module made for it is freed again. A missing
// right (EnDireitoUsuario) passes.
TnFieldArray AddFieldLookup(TDataSet* DataSet, const QString& LinkKeyFields, const QString& LinkLookupDataSetNome,
                            const QString& LinkLookupKeyFields, const QString& LinkLookupResultField,
                            const TFormatLookupResultEvent& OnFormatLookupResult = {});
// AddFieldLookup with the definition's field's dataset and link properties; the definition's
// DataSetLookup becomes the first field's lookup dataset. Errors other than rights get
// "AddFieldLookup: Campo com problema:" + field name + "\r\n" ("AddFieldLookup: Campo = nil\r\n").
TnFieldArray CriarFieldLookup(TnFieldDefinicao* Definicao);
// For every visible field whose definition names a lookup dataset and has no FieldLookup yet: its
// lookup fields, placed right after it in result order; the first becomes its FieldLookup.
void CriarFieldsLookup(TDataSet* DataSet);

}  // namespace nUtilDB
