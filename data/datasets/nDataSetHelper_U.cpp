/*
 * Lets callers that hold a plain TDataSet use operations of the concrete data set classes: the
 * functions test the run-time type and forward to the matching class. A type with no branch raises
 * no error; setters and actions do nothing and getters return a default, so the result does not
 * show whether the call was supported. No state is kept between calls. The loader at the end
 * builds on this to replace a data set's rows with those of a nested document.
 */
#include "data/datasets/nDataSetHelper_U.h"

#include "data/connection/nFDQuery_U.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nFDTable_U.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Variant.h"

namespace TnDataSetHelper {
namespace {
// dynamic_cast yields nullptr both for another type and for a null DataSet, so functions that only
// dispatch through these helpers treat null as an unsupported type.
TnClientDataSet* Cds(TDataSet* DataSet) { return dynamic_cast<TnClientDataSet*>(DataSet); }
TnClientDataSetMem* Mem(TDataSet* DataSet) { return dynamic_cast<TnClientDataSetMem*>(DataSet); }
TnFDTable* Tab(TDataSet* DataSet) { return dynamic_cast<TnFDTable*>(DataSet); }
}  // namespace

// GroupingLevel reaches only the client data set; for a table it is dropped without notice.
void AddIndex(TDataSet* DataSet, const QString& Name, const QString& Fields, TIndexOptions Options,
              const QString& DescFields, const QString& CaseInsFields, Integer GroupingLevel) {
    if (TnClientDataSet* C = Cds(DataSet))
        C->AddIndex(Name, Fields, Options, DescFields, CaseInsFields, GroupingLevel);
    else if (TnFDTable* T = Tab(DataSet))
        T->AddIndex(Name, Fields, Options, DescFields, CaseInsFields);
}

void CancelRange(TDataSet* DataSet) {
    if (TnClientDataSet* C = Cds(DataSet))
        C->CancelRange();
    else if (TnFDTable* T = Tab(DataSet))
        T->CancelRange();
}

void CancelUpdates(TDataSet* DataSet) {
    if (TnClientDataSet* C = Cds(DataSet))
        C->CancelUpdates();
    else if (TnFDTable* T = Tab(DataSet))
        T->CancelUpdates();
}

void DeleteIndex(TDataSet* DataSet, const QString& Name) {
    if (TnClientDataSet* C = Cds(DataSet))
        C->DeleteIndex(Name);
    else if (TnFDTable* T = Tab(DataSet))
        T->DeleteIndex(Name);
}

void EditKey(TDataSet* DataSet) {
    if (TnClientDataSet* C = Cds(DataSet))
        C->EditKey();
    else if (TnFDTable* T = Tab(DataSet))
        T->EditKey();
}

// CarregarDadosDocVariant relies on this to clear the old rows; a type without a branch keeps
// them, and a load then adds to them.
void EmptyDataSet(TDataSet* DataSet) {
    if (TnClientDataSet* C = Cds(DataSet))
        C->EmptyDataSet();
    else if (TnFDTable* T = Tab(DataSet))
        T->EmptyDataSet();
}

bool GetAutoInsert(TDataSet* DataSet) {
    TnClientDataSet* C = Cds(DataSet);
    return C != nullptr && C->AutoInsert;
}

QString GetCadCons(TDataSet* DataSet) {
    if (TnClientDataSet* C = Cds(DataSet))
        return C->CadCons;
    if (TnFDTable* T = Tab(DataSet))
        return T->CadCons;
    return QString();
}

QString GetCamposIndice(TDataSet* DataSet) {
    TnClientDataSet* C = Cds(DataSet);
    return C != nullptr ? C->CamposIndice() : QString();
}

QString GetCaption(TDataSet* DataSet) {
    if (TnClientDataSet* C = Cds(DataSet))
        return C->Caption;
    if (TnClientDataSetMem* M = Mem(DataSet))
        return M->Caption;
    if (TnFDTable* T = Tab(DataSet))
        return T->Caption;
    return QString();
}

TClass GetClassForm(TDataSet* DataSet) {
    if (TnClientDataSet* C = Cds(DataSet))
        return C->ClassForm;
    if (TnFDTable* T = Tab(DataSet))
        return T->ClassForm;
    return nullptr;
}

// For a table the table name stands in for the command text, so the result is not necessarily an
// SQL statement.
QString GetCommandText(TDataSet* DataSet) {
    if (TnClientDataSet* C = Cds(DataSet))
        return C->CommandText();
    if (TnFDTable* T = Tab(DataSet))
        return T->TableName();
    return QString();
}

TDataSource* GetDataSource(TDataSet* DataSet) {
    TnClientDataSet* C = Cds(DataSet);
    return C != nullptr ? C->MasterSource() : nullptr;
}

TIndexDefs* GetIndexDefs(TDataSet* DataSet) {
    if (TnClientDataSet* C = Cds(DataSet))
        return C->IndexDefs();
    if (TnFDTable* T = Tab(DataSet))
        return T->IndexDefs();
    return nullptr;
}

// Index is passed on unchecked. GetIndexFieldCount gives 0 for the types that yield nullptr here,
// so a loop bounded by it makes no call for them.
TField* GetIndexField(TDataSet* DataSet, Integer Index) {
    if (TnClientDataSet* C = Cds(DataSet))
        return C->IndexFields(Index);
    if (TnFDTable* T = Tab(DataSet))
        return T->IndexFields(Index);
    return nullptr;
}

Integer GetIndexFieldCount(TDataSet* DataSet) {
    if (TnClientDataSet* C = Cds(DataSet))
        return C->IndexFieldCount();
    if (TnFDTable* T = Tab(DataSet))
        return T->IndexFieldCount();
    return 0;
}

QString GetIndexFieldNames(TDataSet* DataSet) {
    if (TnClientDataSet* C = Cds(DataSet))
        return C->IndexFieldNames();
    if (TnClientDataSetMem* M = Mem(DataSet))
        return M->IndexFieldNames();
    if (TnFDTable* T = Tab(DataSet))
        return T->IndexFieldNames();
    return QString();
}

QString GetIndexName(TDataSet* DataSet) {
    if (TnClientDataSet* C = Cds(DataSet))
        return C->IndexName();
    if (TnFDTable* T = Tab(DataSet))
        return T->IndexName();
    return QString();
}

// Callers must test for nullptr, the answer for anything but a client data set; GetParams and
// GetRelatorios behave alike.
TnIndexs* GetIndexs(TDataSet* DataSet) {
    TnClientDataSet* C = Cds(DataSet);
    return C != nullptr ? C->Indexs() : nullptr;
}

QString GetMasterFields(TDataSet* DataSet) {
    TnClientDataSet* C = Cds(DataSet);
    return C != nullptr ? C->MasterFields() : QString();
}

QString GetMsgDelete(TDataSet* DataSet) {
    TnClientDataSet* C = Cds(DataSet);
    return C != nullptr ? C->MsgDelete : QString();
}

TOnFetchLocate GetOnFetchLocate(TDataSet* DataSet) {
    TnClientDataSet* C = Cds(DataSet);
    return C != nullptr ? C->OnFetchLocate : TOnFetchLocate();
}

QString GetOrdemCaption(TDataSet* DataSet) {
    TnClientDataSet* C = Cds(DataSet);
    return C != nullptr ? C->OrdemCaption : QString();
}

TParams* GetParams(TDataSet* DataSet) {
    TnClientDataSet* C = Cds(DataSet);
    return C != nullptr ? C->Params() : nullptr;
}

QString GetProviderName(TDataSet* DataSet) {
    TnClientDataSet* C = Cds(DataSet);
    return C != nullptr ? C->ProviderName() : QString();
}

TStrings* GetRelatorios(TDataSet* DataSet) {
    TnClientDataSet* C = Cds(DataSet);
    return C != nullptr ? C->Relatorios() : nullptr;
}

// ntfCadScrollBox is also the answer for unsupported types, so it does not prove that the data set
// asked for that form.
TnTipoForm GetTipoForm(TDataSet* DataSet) {
    if (TnClientDataSet* C = Cds(DataSet))
        return C->TipoForm();
    if (TnFDTable* T = Tab(DataSet))
        return T->TipoForm();
    return ntfCadScrollBox;
}

// False covers both a failed search and a type with no branch here.
bool GotoKey(TDataSet* DataSet) {
    if (TnClientDataSet* C = Cds(DataSet))
        return C->GotoKey();
    if (TnFDTable* T = Tab(DataSet))
        return T->GotoKey();
    return false;
}

void GotoNearest(TDataSet* DataSet) {
    if (TnClientDataSet* C = Cds(DataSet))
        C->GotoNearest();
    else if (TnFDTable* T = Tab(DataSet))
        T->GotoNearest();
}

// Does nothing for a table, although CancelUpdates handles one, so callers must not assume that
// both work on the same types.
void MergeChangeLog(TDataSet* DataSet) {
    if (TnClientDataSet* C = Cds(DataSet))
        C->MergeChangeLog();
}

// The table has its own format type, so Format is translated: dfBinary becomes sfBinary, dfXML
// becomes sfXML and any other value sfAuto. The client data set gets Format as it is.
void SaveToFile(TDataSet* DataSet, const QString& FileName, TDataPacketFormat Format) {
    if (TnClientDataSet* C = Cds(DataSet))
        C->SaveToFile(FileName, Format);
    else if (TnFDTable* T = Tab(DataSet))
        // UTF-8 XML lets the file's extension choose.
        T->SaveToFile(FileName, Format == dfBinary ? sfBinary : (Format == dfXML ? sfXML : sfAuto));
}

void SetDefaultFields(TDataSet* DataSet, bool Value) {
    if (TnClientDataSet* C = Cds(DataSet))
        C->SetDefaultFields(Value);
}

void SetIndexFieldNames(TDataSet* DataSet, const QString& Value) {
    if (TnClientDataSet* C = Cds(DataSet))
        C->SetIndexFieldNames(Value);
    else if (TnFDTable* T = Tab(DataSet))
        T->SetIndexFieldNames(Value);
}

void SetIndexName(TDataSet* DataSet, const QString& Value) {
    if (TnClientDataSet* C = Cds(DataSet))
        C->SetIndexName(Value);
    else if (TnFDTable* T = Tab(DataSet))
        T->SetIndexName(Value);
}

void SetKey(TDataSet* DataSet) {
    if (TnClientDataSet* C = Cds(DataSet))
        C->SetKey();
    else if (TnFDTable* T = Tab(DataSet))
        T->SetKey();
}

void SetKeyFieldCount(TDataSet* DataSet, Integer Value) {
    if (TnClientDataSet* C = Cds(DataSet))
        C->SetKeyFieldCount(Value);
    else if (TnFDTable* T = Tab(DataSet))
        T->SetKeyFieldCount(Value);
}

// For other types the handler is discarded, and GetOnFetchLocate keeps returning a
// default-constructed one.
void SetOnFetchLocate(TDataSet* DataSet, const TOnFetchLocate& Value) {
    if (TnClientDataSet* C = Cds(DataSet))
        C->OnFetchLocate = Value;
}

bool GetPrepared(TDataSet* DataSet) {
    if (auto* Q = dynamic_cast<TnFDQuery*>(DataSet))
        return Q->Prepared();
    if (TnFDTable* T = Tab(DataSet))
        return T->Prepared();
    return false;
}

void SetPrepared(TDataSet* DataSet, bool Value) {
    if (auto* Q = dynamic_cast<TnFDQuery*>(DataSet))
        Q->SetPrepared(Value);
    else if (TnFDTable* T = Tab(DataSet))
        T->SetPrepared(Value);
}

// Expects nested maps ending in a list of rows: {"datatablesettings": {"data": [[1, "A"], [2,
// "B"]]}} posts two rows, with 1 and 2 in field 0 and "A" and "B" in field 1. Field names play no
// part, so values must come in field order. DataSet must not be null.
void CarregarDadosDocVariant(TDataSet* DataSet, const QVariant& Documento) {
    // Each DisableControls needs one matching EnableControls, which is why the early return, the
    // catch block and the normal end all call it.
    DataSet->DisableControls();
    try {
        // Runs before the document is checked, so a rejected or empty document also costs the data
        // set its old rows, for the types EmptyDataSet handles.
        EmptyDataSet(DataSet);
        if (Documento.typeId() != QMetaType::QVariantMap)
            throw EVariantInvalidOpError(QStringLiteral("Operação de variante inválida"));
        // toMap gives an empty map for a value that cannot convert to one, so a missing or wrongly
        // typed level ends as an invalid Dados and counts as no data.
        const QVariant Dados = Documento.toMap().value(QStringLiteral("datatablesettings")).toMap().value(QStringLiteral("data"));
        if (!Dados.isValid() || Dados.isNull()) {
            DataSet->EnableControls();
            return;
        }
        // The type must be exactly QVariantList; a QStringList is refused too.
        if (Dados.typeId() != QMetaType::QVariantList)
            throw EVariantNotAnArrayError(QStringLiteral("Variante não é um array"));
        for (const QVariant& Linha : Dados.toList()) {
            // Rows are checked one at a time during the load: in [[1], 5] the first row is already
            // posted when the 5 raises.
            if (Linha.typeId() != QMetaType::QVariantList)
                throw EVariantNotAnArrayError(QStringLiteral("Variante não é um array"));
            DataSet->Insert();
            const QVariantList Valores = Linha.toList();
            // A row shorter than the field list leaves the remaining fields unassigned. Nothing
            // here compares the two lengths, so a row must not hold more values than there are
            // fields.
            for (qsizetype J = 0; J < Valores.size(); ++J)
                DataSet->Fields()->Fields(static_cast<Integer>(J))->SetValue(Valores[J]);
            DataSet->Post();
        }
    } catch (...) {
        // The row that failed is dropped; the rows posted before it stay.
        if (DataSet->State() == dsInsert)
            DataSet->Cancel();
        DataSet->EnableControls();
        throw;
    }
    DataSet->EnableControls();
}

}  // namespace TnDataSetHelper
