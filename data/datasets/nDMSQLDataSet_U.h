#pragma once
// TnDMSQLDataSet: the program's SQL data module, a query (nSQLDataSet) for one-off reads such as
// a column of the first row of a table.
//
//   nDMSQLDataSet_U::nDMSQLDataSet = new TnDMSQLDataSet;              // once, by the program
//   QVariant T = nDMSQLDataSet_U::nDMSQLDataSet->PegarValorCampo("OPCAOSISTEMA", "TEMPOCTMILSEG", "");
//
// Threads: the module belongs to the main thread.
#include <QString>
#include <QVariant>

#include "data/datasets/nDM_U.h"

class TnSQLDataSet;
class TnClientDataSet;
class TnDMSQLDataSet;

namespace nDMSQLDataSet_U {
// The program's SQL module; null while the program has none. Its destructor empties it when it
// points there.
inline TnDMSQLDataSet* nDMSQLDataSet = nullptr;
}  // namespace nDMSQLDataSet_U

class TnDMSQLDataSet : public TnDM {
    TARNEX_CLASS(TnDMSQLDataSet, TnDM)
public:
    // nSQLDataSet on nDMConexao->nSQLConnection when the connection module exists.
    explicit TnDMSQLDataSet(TComponent* AOwner = nullptr);
    ~TnDMSQLDataSet() override;

    // Owned by the module, named "nSQLDataSet", ParamCheck off.
    TnSQLDataSet* nSQLDataSet = nullptr;

    // The value of the column expression ACampo in the first row of "select ACampo from ATabela"
    // with " where " + AFiltro when AFiltro is not blank. ATabela "~": a select without a table
    // (Firebird's RDB$DATABASE, Oracle's DUAL). A result of several columns gives a QVariantList
    // of their values; no row gives Null. Runs on nSQLDataSet's connection, else on nDMConexao's
    // (none: Exception); database errors pass.
    QVariant PegarValorCampo(const QString& ATabela, const QString& ACampo, const QString& AFiltro);
    // The largest value of ACampo in ATabela among the rows AFiltro selects (blank: all) plus 1;
    // 1 when there is none. Database errors pass.
    Int64 PegarProximoCodigoSomente(const QString& ATabela, const QString& ACampo, const QString& AFiltro);
    // PegarProximoCodigoSomente; with AMaximo above 1, a code above AMaximo or below AMinimo is
    // replaced by the first code of AMinimo..AMaximo not in use among the rows AFiltro selects (a
    // second query), and none free raises "Não existem mais valores disponíveis no intervalo " +
    // AMinimo + ".." + AMaximo.
    Int64 PegarProximoCodigo(const QString& ATabela, const QString& ACampo, const QString& AFiltro, Int64 AMaximo,
                             Int64 AMinimo);

    // Every row of the SELECT ASQL appended to ACDS; a nil ACDS becomes a new client dataset (the
    // caller's) with the query's columns. True when a row came. Errors raise "Problema com o
    // SQL: " + the message; a dataset made here is freed then and ACDS stays nil.
    bool PegarRegistroSQL(const QString& ASQL, TnClientDataSet*& ACDS);
};
