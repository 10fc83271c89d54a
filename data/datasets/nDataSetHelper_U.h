#pragma once
// TnDataSetHelper: operations on "a dataset" that test its class at run time and forward to the
// system's client dataset (TnClientDataSet), the memory table (TnClientDataSetMem, for its
// caption and IndexFieldNames) or the local table (TnFDTable); any other class gets a neutral
// answer (false, "", nullptr, 0, ntfCadScrollBox) or nothing happens, never an error. The local
// table has no master link nor the client dataset's AutoInsert, CamposIndice, Indexs, MsgDelete,
// OnFetchLocate, OrdemCaption, Relatorios, DefaultFields and change-log merge: those answer
// neutrally for it too.
//
//   for (Integer I = 0; I < TnDataSetHelper::GetIndexFieldCount(DS); ++I)
//       Nomes << TnDataSetHelper::GetIndexField(DS, I)->FieldName();
//   TnDataSetHelper::CarregarDadosDocVariant(DS, Documento);  // {"datatablesettings": {"data": [...]}}
#include <QString>
#include <QVariant>

#include "core/nTipos.h"
#include "data/datasets/nClientDataSet_U/ClientDataSet.h"
#include "platform/db/DBClient.h"

class TDataSet;
class TDataSource;
class TField;
class TIndexDefs;
class TParams;
class TStrings;

namespace TnDataSetHelper {

void AddIndex(TDataSet* DataSet, const QString& Name, const QString& Fields, TIndexOptions Options = {},
              const QString& DescFields = QString(), const QString& CaseInsFields = QString(),
              Integer GroupingLevel = 0);
void CancelRange(TDataSet* DataSet);
void CancelUpdates(TDataSet* DataSet);
void DeleteIndex(TDataSet* DataSet, const QString& Name);
void EditKey(TDataSet* DataSet);
void EmptyDataSet(TDataSet* DataSet);
bool GetAutoInsert(TDataSet* DataSet);
QString GetCadCons(TDataSet* DataSet);
QString GetCamposIndice(TDataSet* DataSet);
QString GetCaption(TDataSet* DataSet);
TClass GetClassForm(TDataSet* DataSet);
// CommandText; a local table's TableName.
QString GetCommandText(TDataSet* DataSet);
TDataSource* GetDataSource(TDataSet* DataSet);
TIndexDefs* GetIndexDefs(TDataSet* DataSet);
TField* GetIndexField(TDataSet* DataSet, Integer Index);
Integer GetIndexFieldCount(TDataSet* DataSet);
QString GetIndexFieldNames(TDataSet* DataSet);
QString GetIndexName(TDataSet* DataSet);
TnIndexs* GetIndexs(TDataSet* DataSet);
QString GetMasterFields(TDataSet* DataSet);
QString GetMsgDelete(TDataSet* DataSet);
TOnFetchLocate GetOnFetchLocate(TDataSet* DataSet);
QString GetOrdemCaption(TDataSet* DataSet);
TParams* GetParams(TDataSet* DataSet);
QString GetProviderName(TDataSet* DataSet);
TStrings* GetRelatorios(TDataSet* DataSet);
TnTipoForm GetTipoForm(TDataSet* DataSet);
bool GotoKey(TDataSet* DataSet);
void GotoNearest(TDataSet* DataSet);
void MergeChangeLog(TDataSet* DataSet);
// A local table maps the format: dfBinary to its binary storage, dfXML to XML, dfXMLUTF8 to the
// storage the file's extension names (".xml", ".json", ".bin").
void SaveToFile(TDataSet* DataSet, const QString& FileName, TDataPacketFormat Format);
void SetDefaultFields(TDataSet* DataSet, bool Value);
void SetIndexFieldNames(TDataSet* DataSet, const QString& Value);
void SetIndexName(TDataSet* DataSet, const QString& Value);
void SetKey(TDataSet* DataSet);
void SetKeyFieldCount(TDataSet* DataSet, Integer Value);
void SetOnFetchLocate(TDataSet* DataSet, const TOnFetchLocate& Value);
// Prepared of a TnSQLDataSet or TnFDQuery (and of a local table); false / nothing otherwise.
bool GetPrepared(TDataSet* DataSet);
void SetPrepared(TDataSet* DataSet, bool Value);

// Empties the dataset (EmptyDataSet above) and inserts, at the current position, one record per
// row of Documento["datatablesettings"]["data"] (a list of lists), element j into field j;
// nothing more when "data" is null. Controls are disabled meanwhile and enabled again on every
// path. A document that is not an object raises EVariantInvalidOpError, "data" or a row that is
// not a list EVariantNotAnArrayError, a row longer than the fields the field-index error (rows
// posted before stay).
void CarregarDadosDocVariant(TDataSet* DataSet, const QVariant& Documento);

}  // namespace TnDataSetHelper
