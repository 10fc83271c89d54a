#pragma once
// The system's connection classes over the platform connection (platform/db/FDConnection.h).
// TnFDConnection keeps the dbExpress-era settings that stored forms still hold; TnSQLConnection
// maps dbExpress-style parameters to the driver, adds the per-driver data-type map rules, derives
// the database kind, keeps the default transaction read-only outside explicit transactions, logs
// transactions and direct statements (general and summary logs of core/nUtilLogar.h), lists
// tables and clones itself. docs/data-connection.md tells the story.
//
//   TnSQLConnection Con(DM);                 // DM named "nDMConexao": sets nTipos::TipoConAtual
//   Con.SetDriverName("FB");
//   Con.Params()->SetValue("Database", "srv/3050:/dados/base.fdb");
//   Con.Open();                              // Server=srv, Port=3050, Database=/dados/base.fdb
//   Con.StartTransaction();
//   Con.ExecuteDirect("update T set A = 1"); // "ED: ..." and "ED. n" lines, one summary line
//   Con.Commit();                            // the default transaction is read-only again
//
// Threads: a connection is used by one thread at a time. ContadorRegistrosGlobal is safe for any.
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

#include "core/nTipos.h"
#include "platform/db/FDConnection.h"

class TClientDataSet;
class TParams;
class TStrings;

namespace nSQLConnection_U {
// The process-wide database kind (FireBird at start); the connection module's connection sets it.
using nTipos::TipoConAtual;
// Rows fetched and affected by logged statements, process-wide; the SQL datasets add to it.
extern std::atomic<Int64> ContadorRegistrosGlobal;
// The catalog query that lists the tables of an SQL Server or ODBC database (empty for the other
// kinds): names as "owner.table" through ODBC, where SystemTables adds the system's own tables.
QString SQLNomesTabelas(TTipoCon Tipo, bool SystemTables);
// The statements a connection of that kind runs right after connecting, in order: SQL Server's
// date order, so that its day-first date literals (nUtil::ValorParaSQLPorTipo: "dd.mm.yyyy")
// read as meant whatever the login's language; none for the other kinds.
QStringList ComandosSessao(TTipoCon Tipo);
// Runs Executar between a statement's log lines: Prefixo + ": " + Linha() before it (general log);
// after success or failure the summary line (Chave(), Prefixo, Linha(), time, result; -1 when it
// raised) and the activity hook when slow; after success Prefixo + ". " + the result. Linha and
// Chave are called only when something writes them, Linha at most once. The result.
Integer ExecutarLogado(TObject* Sender, const QString& Prefixo, const std::function<QString()>& Linha,
                       const std::function<QString()>& Chave, const std::function<Integer()>& Executar);
}  // namespace nSQLConnection_U

// dbExpress isolation levels of the descriptor.
inline constexpr Integer xilDIRTYREAD = 0;
inline constexpr Integer xilREADCOMMITTED = 1;
inline constexpr Integer xilREPEATABLEREAD = 2;
// The dbExpress transaction descriptor and handle: accepted and ignored.
struct TTransactionDesc {
    LongWord TransactionID = 0;
    LongWord GlobalID = 0;
    Integer IsolationLevel = 0;
    Integer CustomIsolation = 0;
};
struct TDBXTransaction {};

// Where the driver's monitor sends its trace; the connection only records the choice.
TARNEX_ENUM(TFDMonitorBy, mbNone, mbRemote, mbFlatFile, mbCustom)

class TnFDConnection : public TFDConnection {
    TARNEX_CLASS(TnFDConnection, TFDConnection)
public:
    explicit TnFDConnection(TComponent* AOwner = nullptr);

    // dbExpress settings kept in stored forms; they change nothing.
    QString VendorLib;
    QString GetDriverFunc;
    QString LibraryName;
    bool SQLHourGlass = true;
    // Not acted on here: the connection data module clears it to mark an idle close.
    bool KeepConnection = true;
    // Set to mbCustom when connect parameters are rewritten.
    TFDMonitorBy MonitorBy = mbNone;

    // Start, commit and roll back through the platform connection; the handle is not used.
    TDBXTransaction* BeginTransaction();
    void CommitFreeAndNil(TDBXTransaction*& Transaction);
    void RollbackFreeAndNil(TDBXTransaction*& Transaction);
    // Closes and unprepares every dataset of the connection.
    void CloseDataSets();
};

class TnSQLConnection : public TnFDConnection {
    TARNEX_CLASS(TnSQLConnection, TnFDConnection)
public:
    explicit TnSQLConnection(TComponent* AOwner = nullptr);
    ~TnSQLConnection() override;

    // Reported to the activity hook at transaction start and end when True.
    bool LogarTransaction = false;
    // The kind of the last connect (FireBird before the first).
    TTipoCon TipoCon() const { return FTipoCon; }

    // --- Transactions ---------------------------------------------------------------------------
    // "The default transaction" is Transaction(). Logged calls write their first general-log line
    // before the action and the rest after it; a call that raises leaves only the first line.
    // Commits and rollbacks set the default transaction read-only again, also when they raise.

    // Logged; read-write: StartTransactionSomente, remembering ContadorRegistrosGlobal.
    void StartTransaction(const TTransactionDesc& TD = {});
    // Creates the default transaction (owned by the connection) when there is none and starts
    // it read-write. Not logged.
    void StartTransactionSomente(const TTransactionDesc& TD = {});
    // Logged; starts the default transaction read-only (or the platform connection's own).
    void StartTransactionRO(const TTransactionDesc& TD = {});
    // Starts the default transaction in its current mode; the handle is not used.
    TDBXTransaction* BeginTransactionRO();
    void Commit(const TTransactionDesc& TD = {});
    void CommitSomente(const TTransactionDesc& TD = {});
    void CommitRO(const TTransactionDesc& TD = {});
    void CommitFreeAndNilRO(TDBXTransaction*& Transaction);
    void Rollback(const TTransactionDesc& TD = {});
    void RollbackSomente(const TTransactionDesc& TD = {});
    void RollbackRO(const TTransactionDesc& TD = {});
    void RollbackFreeAndNilRO(TDBXTransaction*& Transaction);
    // The mode the default transaction returns to: always read-only.
    static bool ReadOnlyTransaction() { return true; }

    // --- Statements -----------------------------------------------------------------------------
    // One statement without a result set, prepared by nUtil::PrepararSQL and logged; the rows
    // affected. The driver's error passes unchanged.
    Integer ExecuteDirect(const QString& SQL);
    // A logged statement with Params bound by position (Params nullptr: none). With ResultSet,
    // the client dataset is opened with the statement's rows through a query and provider freed
    // at once, and the result is -1; otherwise the rows affected.
    Integer Execute(const QString& SQL, TParams* Params, TClientDataSet* ResultSet = nullptr);

    // --- Metadata -------------------------------------------------------------------------------
    using TFDConnection::GetFieldNames;
    using TFDConnection::GetTableNames;
    // Tables and views of own objects, short names: on PostgreSQL of "public" unless SystemTables.
    void GetTableNames(TStrings* List, bool SystemTables);
    // SQL Server and ODBC through their catalog query (falling back silently to the platform
    // list); the other kinds from the platform list of Schema, which is not cleared first.
    void GetTableNames(TStrings* List, const QString& SchemaName, bool SystemTables);
    void GetFieldNames(const QString& TableName, TStrings* List);
    // Server, port and database as nUtil::MontarDatabase writes them for nTipos::TipoConAtual.
    QString GetDATABASENAME_KEY() const;

    // --- Clones ---------------------------------------------------------------------------------
    // A connection of the same class, without owner, with the published properties but the
    // events, Name, Connected, ConnectionName and the transactions; ConnectionName is this one's
    // + "_" + the new object's hash code. Not connected; the caller owns it.
    TnSQLConnection* NewConnection() const;
    // NewConnection, connected; it frees itself when its last dataset detaches.
    TnSQLConnection* CloneConnection() const;

    void UnRegisterClient(TFDDataSet* DataSet) override;

protected:
    void DoConnect() override;

    // The one-line log text of a statement with its parameter text, and the statement's key.
    // Built only while a log (or the activity hook) needs them; virtual so tests can count them.
    virtual QString TextoLog(const QString& SQL, const QString& Parametros) const;
    virtual QString ChaveLog(const QString& SQL) const;

    bool EhClone = false;
    TnTempo FTempoTrans;
    Int64 FContadorRegistrosAntTrans = 0;

private:
    // How a logged commit or rollback ends: the general-log name (and its ". fim" line when
    // LinhaFinal), the summary text, commit or rollback, and whether the activity hook hears it.
    struct TEncerramento {
        const char* Nome;
        const char* TextoSumario;
        bool Confirmar;
        bool Notificar;
        bool LinhaFinal;
    };
    void Encerrar(const TEncerramento& E);
    // nSQLConnection_U::ExecutarLogado with this connection's TextoLog and ChaveLog of SQL.
    template <class F>
    Integer ExecutarLogado(const QString& Prefixo, const QString& SQL, const TParams* Params, F&& Executar);
    // Sets the default transaction back to ReadOnlyTransaction.
    void VoltarSomenteLeitura();
    void LogarGeral(const QString& Texto) const;
    void LogarTransacao(const QString& Texto, Integer Contador);
    void AdicionarRegrasMapeamento(const QString& Driver);

    TTipoCon FTipoCon = TTipoCon::FireBird;
};
