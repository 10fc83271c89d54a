#pragma once
// Statement kinds, the casts of datasets to the system's classes with clear errors, and clones of
// a client dataset.
//
//   if (nUtilDB::EhSelect(Texto)) ...                       // "with x as (...) select" too
//   TnClientDataSet* C = nUtilDB::CDS(DataSet);              // raises naming the class it is
//   std::unique_ptr<TnClientDataSet> Copia(nUtilDB::CloneCDS(C, false));
#include <QString>

class TDataSet;
class TClientDataSet;
class TnClientDataSet;
class TnSQLDataSet;
class TnDMClientDataSet;

namespace nUtilDB {

// Statement kinds of TipoComandoSQL.
enum TTipoComandoSQL : int {
    tcsNenhum = 0,
    tcsSelect = 1,
    tcsInsert = 2,
    tcsUpdate = 3,
    tcsDelete = 4,
    tcsDDL = 5  // CREATE, DROP, ALTER
};

// The first word of the text among SELECT, INSERT, UPDATE, DELETE, CREATE, DROP and ALTER (case
// ignored) decides; quoted texts and names, numbers and comments are skipped; 0 when none.
// Never raises (an unterminated quote runs to the end).
int TipoComandoSQL(const QString& SQL);
bool EhSelect(const QString& SQL);

bool EhCDS(const TDataSet* DataSet);
bool EhSDS(const TDataSet* DataSet);
// The dataset as TnClientDataSet; raises "nUtilDB.CDS: DataSet é nil" or "nUtilDB.CDS: DataSet
// não é TnClientDataSet, é " + its class name.
TnClientDataSet* CDS(TDataSet* DataSet);
// Likewise for TnSQLDataSet ("nUtilDB.SDS: ...").
TnSQLDataSet* SDS(TDataSet* DataSet);
// The dataset's owner is a table data module.
bool EhDMCDS(const TDataSet* DataSet);
// That owner; raises "nUtilDB.DMCDS: DataSet é nil", "nUtilDB.DMCDS: DataSet.Owner é nil" or
// "nUtilDB.DMCDS: DataSet.Owner não é TnDMClientDataSet, é " + the owner's class name.
TnDMClientDataSet* DMCDS(TDataSet* DataSet);

// A new dataset of the source's class, without owner (the caller frees it): sharing the source's
// data (cursor clone) or holding a copy of it (CopyDataCDS); its fields take the definitions of
// the source's fields of the same name; change log off. Nil raises "CloneCDS: _ACDS não pode
// ser nil.".
TnClientDataSet* CloneCDS(TnClientDataSet* Origem, bool ClonarCursor);
// Origem's rows into Destino. When the connection module exists and a field of the same name
// differs in type, the rows are appended field by field from the first (Origem's position kept);
// otherwise Destino takes Origem's data packet. Destino takes Origem's index field names.
void CopyDataCDS(TnClientDataSet* Origem, TClientDataSet* Destino);

}  // namespace nUtilDB
