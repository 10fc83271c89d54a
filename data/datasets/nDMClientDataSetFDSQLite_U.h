#pragma once
// TnDMClientDataSetFDSQLite: a dataset module whose rows live in a table of a local SQLite
// database: at the first nClientDataSetOpen and at every Refresh the query's rows are copied into
// the table nFDTable names (written anew each time, a commit every 10,000 rows), with a unique
// index on the query's ORDER BY columns; nothing goes back to the server.
//
// Each module has its own database file, made exclusively in the process's private temporary
// folder at the first load; the destructor deletes that file and no other.
//
//   TnDMClientDataSetFDSQLite DM;
//   DM.nSQLDataSet->SetCommandText("select * from CLIENTE order by CODIGO");
//   DM.nFDTable->SetTableName("CLIENTE");
//   DM.nClientDataSetOpen();
#include "data/datasets/nDMDataSet_U.h"

class TFDConnection;
class TnFDTable;

namespace nDMClientDataSetFDSQLite_U {
inline const QString SOrderByUnico =
    QStringLiteral("Obrigatório order by ser unico para criar o index unicio necessário\r\n");
}

class TnDMClientDataSetFDSQLite : public TnDMDataSet {
    TARNEX_CLASS(TnDMClientDataSetFDSQLite, TnDMDataSet)
public:
    explicit TnDMClientDataSetFDSQLite(TComponent* AOwner = nullptr);
    ~TnDMClientDataSetFDSQLite() override;

    // Owned by the module. The query is unidirectional; the connection uses the driver "SQLite"
    // without login prompt; the table has PodeAlterarChave off.
    TFDConnection* FDConnection = nullptr;
    TnFDTable* nFDTable = nullptr;

    void Refresh() override;
    void SetIgnorarProgRadial(bool Value) override;
    void nClientDataSetOpen() override;
    // Copies the query's rows into the local table, creates the unique index (its failure
    // prefixed with SOrderByUnico), reopens the connection and opens nFDTable. The query is
    // closed on every path.
    void CarregarDados();
    // "CREATE UNIQUE INDEX ixT_A_B ON T(A,B);" for the table T and the ORDER BY A, B of the
    // query (open), nFDTable's IndexFieldNames set to "A;B"; empty without an ORDER BY.
    QString MontarIndiceUnico();
    // Progress of the copy: the progress hook with the sender; its errors go to the thread log
    // "ProgRadial_erro" and no further.
    void FDBatchMoveProgress(TObject* ASender);
    // The module's database file (empty until the first load).
    const QString& Arquivo() const { return FArquivo; }

private:
    QString FArquivo;
};
