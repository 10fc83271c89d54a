#pragma once
// TnDMSQLDataSet: the program's SQL data module. One query (nSQLDataSet) serves small reads and
// writes by text: a column of the first row (optionally cached), next, free and first codes,
// counts, existence, UPDATE, INSERT and DELETE of rows, the rows of a SELECT copied into a client
// dataset, and the list of tables.
//
//   nDMSQLDataSet_U::nDMSQLDataSet = new TnDMSQLDataSet;              // once, by the program
//   QVariant T = nDMSQLDataSet_U::nDMSQLDataSet->PegarValorCampo("OPCAOSISTEMA", "TEMPOCTMILSEG", "");
//
// Statements are texts assembled from the arguments as given: tables, columns, conditions (without
// WHERE; blank adds none) and values are fragments written by code, values already SQL literals
// (nUtil::ValorParaSQL). Every close of nSQLDataSet unprepares it. Operations without any
// connection raise "TnDMSQLDataSet.<operation>: nenhuma conexão disponível.".
//
// Threads: one thread at a time; the program's instance belongs to the main thread, worker code
// makes private ones. The cache has no lock.
#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>

#include "data/datasets/nDM_U.h"

class TDataSet;
class TStrings;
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

    // Owned by the module, named "nSQLDataSet", ParamCheck off, whole blobs; nullptr once freed.
    TnSQLDataSet* nSQLDataSet = nullptr;

    // --- Values -------------------------------------------------------------------------------
    // The value of ACampo in the first row of "select " ACampo [" from " ATabela] [" where "
    // VerificarComandoFiltro(AFiltro)]. ATabela "~": no table (Firebird's RDB$DATABASE, Oracle's
    // DUAL). One column: its value (a memo its text), Null for null or no row; several: a
    // QVariantList of the first row's values (Null for null ones), Null for no row.
    // With PegarValorCampoComCache the value is kept under ATabela|ACampo|AFiltro (case ignored
    // outside quoted literals),
    // except for tables starting with LCTO, TRANSACAOCTB and ACampo holding GEN_ID, DYN or NEXTVAL
    // (case-sensitive); a 502nd key empties the cache first.
    // Errors: the same exception, its message after "Problema com o SQL: " + the command + CR LF.
    QVariant PegarValorCampo(const QString& ATabela, const QString& ACampo, const QString& AFiltro);
    // "Select " ACampo [" From " ATabela] " where " ACampoFiltro " = " ValorParaSQL(AValorCampoFiltro);
    // answered and failing as PegarValorCampo, never cached.
    QVariant GetValorCampo(const QString& ATabela, const QString& ACampo, const QString& ACampoFiltro,
                           const QVariant& AValorCampoFiltro);
    // PegarValorCampo of "Count(" ACampo ")".
    Integer PegarQtdRegistro(const QString& ATabela, const QString& ACampo, const QString& AFiltro);
    // PegarValorCampo of "min(" APrimeiroCampoChavePrimaria ")" is not null.
    bool PegarTemRegistro(const QString& ATabela, const QString& APrimeiroCampoChavePrimaria,
                          const QString& AFiltro);

    bool PegarValorCampoComCache() const { return FPegarValorCampoComCache; }
    // False also empties the cache.
    void SetPegarValorCampoComCache(bool Value);
    // Entries held by the cache.
    Integer QuantidadeCache() const { return static_cast<Integer>(FCachePegarValorCampo.size()); }
    void LimparCache();
    // Drops the entries holding Null or Unassigned.
    void LimparCacheNulos();

    // --- Codes --------------------------------------------------------------------------------
    // "SELECT MAX(" ACampo ") FROM " ATabela [" WHERE " AFiltro], rounded, plus 1; 1 when null.
    // Never cached. Database errors pass.
    Int64 PegarProximoCodigoSomente(const QString& ATabela, const QString& ACampo, const QString& AFiltro);
    // PegarProximoCodigoSomente; with AMaximo above 1, a code above AMaximo or below AMinimo is
    // replaced by PegarCodigoVago from AMinimo (0 when negative) among the rows AFiltro selects (a
    // second query), and one above AMaximo raises "Não existem mais valores disponíveis no
    // intervalo " + AMinimo + ".." + AMaximo.
    Int64 PegarProximoCodigo(const QString& ATabela, const QString& ACampo, const QString& AFiltro,
                             Int64 AMaximo, Int64 AMinimo);
    // PegarProximoCodigo as an Integer (nUtil::Int64ToInt raises above 2147483647).
    Integer PegarProximoCodigoInt(const QString& ATabela, const QString& ACampo, const QString& AFiltro,
                                  Integer AMaximo, Integer AMinimo);
    // The first code from max(AMinimo, AAnterior + 1) not taken by "SELECT " ACampo " FROM "
    // ATabela [" WHERE " AFiltro [" and "] "(" ACampo " > " AAnterior ")"] " ORDER BY 1" (the
    // condition on AAnterior only when it is 0 or more), read forward without keeping rows.
    // AMaximo is the caller's to check. Database errors pass.
    Int64 PegarCodigoVago(const QString& ATabela, const QString& ACampo, const QString& AFiltro,
                          Int64 AMaximo, Int64 AMinimo, Int64 AAnterior);
    // "SELECT MIN(" ACampo ") FROM " ATabela [" WHERE " AFiltro], rounded; 0 when null. Database
    // errors pass.
    Int64 PegarPrimeiroCodigo(const QString& ATabela, const QString& ACampo, const QString& AFiltro);

    // --- Writes -------------------------------------------------------------------------------
    // Each first drops the cached values of ATabela, and fails as PegarValorCampo.
    // "UpDate " ATabela " Set " ACampo " = " AValor [" WHERE " AFiltro]: a row changed.
    bool UpDateValorCampo(const QString& ATabela, const QString& ACampo, const QString& AValor,
                          const QString& AFiltro);
    // "Insert into " ATabela [" ( " ACampos " )"] " values ( " AValores " )": a row inserted.
    bool InsertRegistro(const QString& ATabela, const QString& ACampos, const QString& AValores);
    // "Delete From " ATabela [" WHERE " AFiltro]: the rows deleted.
    Integer LimpaRegistro(const QString& ATabela, const QString& AFiltro);

    // --- Rows ---------------------------------------------------------------------------------
    // Every row of the SELECT ASQL appended to ACDS (same-named fields, read-only ones too; a row
    // whose post fails is skipped). A nil ACDS becomes a new client dataset (the caller's) with
    // the query's columns, indexed by the SELECT's ORDER BY (nFDQuery_U::PegarIndicePeloOrderBy).
    // True when a row came. Errors fail as PegarValorCampo; a dataset made here is freed then and
    // ACDS stays nil.
    bool PegarRegistroSQL(const QString& ASQL, TnClientDataSet*& ACDS);
    // PegarRegistroSQL of "select " ACampo [" from " ATabela] [" where " VerificarComandoFiltro(
    // AFiltro)] " order by " AOrderBy (blank: ACampo before its first ",").
    bool PegarRegistro(const QString& ATabela, const QString& ACampo, const QString& AFiltro,
                       const QString& AOrderBy, TnClientDataSet*& ACDS);
    // AFiltro with "=null" and "= null" as "is null" (nUtilDB::CorrigirIgualNull).
    static QString VerificarComandoFiltro(const QString& AFiltro);
    // The connection's tables without system tables into ALista; their count.
    Integer PegarListaTabelas(TStrings* ALista);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void nSQLDataSetAfterClose(TDataSet* DataSet);
    // nSQLDataSet was freed while the module lives: the module frees itself 2000 ms later.
    virtual void DataSetLiberado();
    // Close, unprepare and clear the field definitions, also when the dataset never opened.
    void Fechar();
    // The first row of the open dataset as PegarValorCampo answers it.
    QVariant LerPrimeiraLinha();
    // "SELECT " AFuncao "(" ACampo ") FROM " ATabela [" WHERE " AFiltro], rounded; ASeNulo for null.
    Int64 LerAgregado(const char* Rotina, const QString& AFuncao, const QString& ATabela,
                      const QString& ACampo, const QString& AFiltro, Int64 ASeNulo);
    // Corpo runs on nSQLDataSet holding SQL; the dataset is closed afterwards, and an error leaves
    // with the SQL prefix (Prefixar).
    void RodarComPrefixo(const QString& SQL, const std::function<void()>& Corpo);
    // SQL run as a statement; the rows affected.
    Integer Executar(const QString& SQL, const char* Rotina);
    // Drops the cached values whose key starts with ATabela + "|".
    void LimparCacheTabela(const QString& ATabela);

    // Key (upper-cased outside literals) -> value.
    QHash<QString, QVariant> FCachePegarValorCampo;
    bool FPegarValorCampoComCache = false;
};
