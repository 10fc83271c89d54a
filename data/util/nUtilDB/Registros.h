#pragma once
// Record values as Variant arrays: one record (0-based, one element per listed field), several
// records ([row, field]), pasted, restored and key values, same-named fields copied between two
// datasets, and the texts of a record and of its index key. Field lists are names separated by
// ";"; an empty list means every field in field order. Blob fields read as their text.
//
//   QVariant V;
//   nUtilDB::PegarValoresCampos(Origem, V, "");     // the current record
//   Destino->Edit();
//   nUtilDB::SetarValoresCampos(Destino, V, "");     // writers neither start nor post the edit
//   Destino->Post();
#include <QList>
#include <QString>
#include <QVariant>

#include "platform/db/DB.h"

class TDataSet;
class TField;
class TClientDataSet;
class TnFieldDefinicao;

namespace nUtilDB {

// The field's definition (nullptr when it has none).
TnFieldDefinicao* Definicao(TField* Campo);

// The listed fields of the current record: null fields Null, blobs their text.
void PegarValoresCampos(TDataSet* DataSet, QVariant& Valores, const QString& Campos);
// [RecordCount, fields] from the current record on; the dataset ends after the last row read.
// Null when the dataset is closed or empty.
void PegarValoresRegistros(TDataSet* DataSet, QVariant& Valores, const QString& Campos);
// One row per valid bookmark of Selecao not found in Excluir (by Excluir's index fields); Null
// when no row remains. The dataset stays on the last bookmark visited.
void PegarValoresSelecionados(TDataSet* DataSet, const QList<TBookmark>& Selecao, QVariant& Valores,
                              const QString& Campos, TClientDataSet* Excluir = nullptr);
// Element i to the listed field i; fields that cannot be modified are skipped (keeping their
// position), and so are null fields whose element is Null. Valores must be a one-dimensional
// array with an element for every listed field (EDatabaseError before anything is written).
void SetarValoresCampos(TDataSet* DataSet, const QVariant& Valores, const QString& Campos);
// Paste of a copied record: editable fields only (and, when defined, with an enabled grid
// column or edit control); a field with a definition only with CopiarValor and no
// PasswordChar.
void ColarValoresCopiaveis(TDataSet* DataSet, const QVariant& Valores);
// Element i to field i when it is modifiable, not a blob and in the current index.
void SetarValoresChave(TDataSet* DataSet, const QVariant& Valores);
// Origem's fields to Destino's of the same name. Forcar: read-only fields are written (their
// flag given back on every path) and a required field left null or blank takes
// ValorPadraoNaoNulo of its type.
void CopiarCampos(TDataSet* Origem, TDataSet* Destino, bool Forcar);
// The current record as one line (nUtil::RegistroParaTexto).
QString RegistroParaTexto(TDataSet* DataSet);
// The texts of the current index's fields (of Origem by name when given), each padded to the
// index field's display width and alignment, joined by "|", stopping before AteCampo (case
// ignored; empty: every field).
QString MontarTextoIndice(TDataSet* DataSet, const QString& AteCampo, TDataSet* Origem = nullptr);
// "?" for text, GUID and blob types, nUtil::DataHoraAtual for dates and times, 0 otherwise.
QVariant ValorPadraoNaoNulo(TFieldType Tipo);
// That value as an SQL literal of the connected kind.
QString ValorPadraoNaoNuloSQL(TFieldType Tipo);

}  // namespace nUtilDB
