#pragma once
// The FireDAC-like connection components over the driver interface (drivers/Driver.h):
// EFDException and EFDDBEngineException, the option objects (fetch, format with its map rules,
// transaction), TFDConnection, TFDTransaction and the process-wide TFDManager with its named
// connection definitions and pools. The datasets are in FDQuery.h; docs/database.md tells the
// whole story, automatic transactions included.
//
// Errors: every driver error reaches the caller as EFDException (errors of the layer, message
// "[Tarnex][<DriverID>]-<code>. <texto>") or, for errors of the server, EFDDBEngineException
// (FDCode 1400, Kind, Errors(i); the message is the server's own text, without prefix).
//
// Threads: a connection with its transactions and datasets is used by one thread at a time and
// may pass to another between calls. TFDManager is safe for any thread.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

#include "platform/classes/Component.h"
#include "platform/classes/Events.h"
#include "platform/db/DB.h"
#include "platform/db/drivers/Driver.h"

class TStrings;
class TStringList;
class TFDConnection;
class TFDTransaction;
class TFDDataSet;

// --- Errors -----------------------------------------------------------------------------------------

// One item of a server error: ErrorCode (native), SQLState, Message, ObjName.
using TFDDBError = dbdriver::TDriverErrorItem;

// FDCode of the components' own errors (the driver's codes 101-108 pass through unchanged).
namespace fdcode {
inline constexpr Integer ConnectionNotDefined = 201;  // a dataset or transaction without connection
inline constexpr Integer ConnectionDef = 202;         // an unknown or repeated connection definition
inline constexpr Integer TransactionInUse = 203;      // an explicit start over a running transaction
inline constexpr Integer NoResultSet = 204;           // Open of a command that returns no rows
inline constexpr Integer UpdateFailed = 205;          // a posted record matched no single row
inline constexpr Integer NotSupported = 206;          // not available on this driver
inline constexpr Integer CommandText = 207;           // no table or procedure name
inline constexpr Integer UpdatesPending = 208;        // refused while cached updates are pending
inline constexpr Integer StorageFormat = 209;         // no storage format for a file name
inline constexpr Integer ParamTypeChanged = 338;      // a prepared parameter's type changed
inline constexpr Integer EngineError = dbdriver::code::EngineError;
}  // namespace fdcode

class EFDException : public EDatabaseError {
public:
    EFDException(Integer FDCode, const QString& Message) : EDatabaseError(Message), FFDCode(FDCode) {}
    // "[Tarnex][<DriverID>]-<Code>. <Text>" ("[Tarnex]-<Code>. " without a DriverID).
    static EFDException Layer(const QString& DriverID, Integer Code, const QString& Text);
    Integer FDCode() const noexcept { return FFDCode; }
    const char* ClassName() const noexcept override { return "EFDException"; }

private:
    Integer FFDCode;
};

class EFDDBEngineException : public EFDException {
public:
    EFDDBEngineException(TFDCommandExceptionKind Kind, std::vector<TFDDBError> Errors, const QString& Message)
        : EFDException(fdcode::EngineError, Message), FKind(Kind), FErrors(std::move(Errors)) {}
    TFDCommandExceptionKind Kind() const noexcept { return FKind; }
    Integer ErrorCount() const noexcept { return static_cast<Integer>(FErrors.size()); }
    // EListError out of range.
    const TFDDBError& Errors(Integer Index) const;
    const char* ClassName() const noexcept override { return "EFDDBEngineException"; }

private:
    TFDCommandExceptionKind FKind;
    std::vector<TFDDBError> FErrors;
};

// The components' exception for a driver error: EFDDBEngineException for a server error (code
// 1400), EFDException with the driver's code and message otherwise.
[[noreturn]] void RaiseFDException(const dbdriver::EDriverError& E);

// Runs Call, turning a driver error into the components' exception.
template <class F>
decltype(auto) FDCall(F&& Call) {
    try {
        return Call();
    } catch (const dbdriver::EDriverError& E) {
        RaiseFDException(E);
    }
}

// --- Options ----------------------------------------------------------------------------------------

TARNEX_ENUM(TFDFetchMode, fmOnDemand, fmAll)

// How a dataset reads its cursor. A dataset's options follow its connection's until set.
class TFDFetchOptions : public TPersistent {
    TARNEX_CLASS(TFDFetchOptions, TPersistent)
public:
    // Parent: the options followed until a value is set here (nullptr: none).
    explicit TFDFetchOptions(const TFDFetchOptions* Parent = nullptr) : FParent(Parent) {}
    void SetParent(const TFDFetchOptions* Parent) { FParent = Parent; }
    // fmOnDemand: rows are fetched as the dataset moves to them; fmAll: all at open.
    TFDFetchMode Mode() const { return IsSet(Bit::Mode) || !FParent ? FMode : FParent->Mode(); }
    void SetMode(TFDFetchMode Value);
    // Rows per fetch (at least 1; default 50).
    Integer RowsetSize() const { return IsSet(Bit::RowsetSize) || !FParent ? FRowsetSize : FParent->RowsetSize(); }
    void SetRowsetSize(Integer Value);
    // Forward-only: the dataset keeps only the rows of the current fetch (and cannot go back).
    bool Unidirectional() const {
        return IsSet(Bit::Unidirectional) || !FParent ? FUnidirectional : FParent->Unidirectional();
    }
    void SetUnidirectional(bool Value);
    void Assign(TPersistent* Source) override;
    bool IsModeStored() const { return IsSet(Bit::Mode); }
    bool IsRowsetSizeStored() const { return IsSet(Bit::RowsetSize); }
    bool IsUnidirectionalStored() const { return IsSet(Bit::Unidirectional); }

private:
    enum class Bit { Mode = 1, RowsetSize = 2, Unidirectional = 4 };
    bool IsSet(Bit B) const { return (FSet & static_cast<int>(B)) != 0; }
    const TFDFetchOptions* FParent;
    int FSet = 0;
    TFDFetchMode FMode = fmOnDemand;
    Integer FRowsetSize = 50;
    bool FUnidirectional = false;
};

// A data-type map rule: a column of SourceDataType whose name matches NameMask (LIKE pattern,
// case ignored; empty: any) and whose precision and scale lie in the ranges (-1: no bound) is
// read as TargetDataType.
class TFDMapRule : public TCollectionItem {
    TARNEX_CLASS(TFDMapRule, TCollectionItem)
public:
    explicit TFDMapRule(TCollection* Collection) : TCollectionItem(Collection) {}
    TFDDataType SourceDataType = dtUnknown;
    TFDDataType TargetDataType = dtUnknown;
    QString NameMask;
    Integer PrecMin = -1;
    Integer PrecMax = -1;
    Integer ScaleMin = -1;
    Integer ScaleMax = -1;
    bool Matches(const QString& Name, TFDDataType Type, Integer Precision, Integer Scale) const;
    void Assign(TPersistent* Source) override;
};

class TFDMapRules : public TOwnedCollection {
    TARNEX_CLASS(TFDMapRules, TOwnedCollection)
public:
    explicit TFDMapRules(TPersistent* Owner) : TOwnedCollection(Owner, TFDMapRule::StaticClass()) {}
    TFDMapRule* Add() { return static_cast<TFDMapRule*>(TCollection::Add()); }
    // EListError out of range.
    TFDMapRule* Items(int Index) const { return static_cast<TFDMapRule*>(TCollection::Items(Index)); }
    // The target of the first rule (in order) that matches; Type itself when none does.
    TFDDataType Map(const QString& Name, TFDDataType Type, Integer Precision, Integer Scale) const;
};

// How a dataset whose order comes from the components (TFDTable's IndexFieldNames) places nulls.
TARNEX_ENUM(TFDSortOption, soNullFirst, soDescNullLast)
using TFDSortOptions = TSet<TFDSortOption>;

class TFDFormatOptions : public TPersistent {
    TARNEX_CLASS(TFDFormatOptions, TPersistent)
public:
    TFDFormatOptions();
    ~TFDFormatOptions() override;
    TFDMapRules* MapRules() const { return FMapRules.get(); }
    // "" in a string parameter or a posted string field is stored as NULL.
    bool StrsEmpty2Null = false;
    // soNullFirst: nulls before the other values, also in a descending field unless
    // soDescNullLast puts them last there; without soNullFirst the server's own order.
    TFDSortOptions SortOptions;
    void Assign(TPersistent* Source) override;

private:
    std::unique_ptr<TFDMapRules> FMapRules;
};

// The options a transaction starts with.
class TFDTxOptions : public TPersistent {
    TARNEX_CLASS(TFDTxOptions, TPersistent)
public:
    TFDTxIsolation Isolation = xiReadCommitted;
    bool ReadOnly = false;
    // False: a lock conflict raises at once (ekRecordLocked).
    bool Wait = false;
    void Assign(TPersistent* Source) override;
    dbdriver::TTransactionOptions DriverOptions() const { return {Isolation, ReadOnly, Wait}; }
};

// --- Trace ------------------------------------------------------------------------------------------

enum class TFDTraceKind { Connect, Disconnect, StartTransaction, Commit, Rollback, Execute, Open, Fetched, Error };

// What a connection reports to its trace callback. Text: the statement (Connect: the connection
// parameters); ParamText: "NAME=value" pairs joined by ", "; passwords and parameters whose
// name holds PASSWORD, SENHA, PWD, SECRET or TOKEN (case ignored) read "****". Rows: affected
// (Execute) or fetched (Fetched), -1 where it does not apply; Automatic: a transaction the
// components started and ended on their own.
struct TFDTraceInfo {
    TFDTraceKind Kind;
    QString Text;
    QString ParamText;
    Int64 Rows = -1;
    bool Automatic = false;
};
using TFDTraceEvent = std::function<void(const TFDTraceInfo& Info)>;

namespace fdtrace {
// Whether a parameter of that name is a secret ("****" in traces).
bool IsSecretName(const QString& Name);
}  // namespace fdtrace

// --- Transaction ------------------------------------------------------------------------------------

// A transaction of a connection. Active follows the server: an error after which the server
// ended the transaction leaves it inactive.
class TFDTransaction : public TComponent {
    TARNEX_CLASS(TFDTransaction, TComponent)
public:
    explicit TFDTransaction(TComponent* AOwner = nullptr);
    // Rolls back an active transaction; datasets using it close.
    ~TFDTransaction() override;

    TFDConnection* Connection() const { return FConnection; }
    // Only while inactive (TransactionInUse otherwise).
    void SetConnection(TFDConnection* Value);
    TFDTxOptions* Options() const { return FOptions.get(); }

    // Connects the connection when needed. TransactionInUse while an automatic transaction is
    // in use by open cursors, or when already started.
    void StartTransaction();
    // Nothing while inactive. Before ending: datasets whose cursors run in this transaction
    // fetch their remaining rows (buffered) or close (forward-only).
    void Commit();
    void Rollback();
    bool Active() const;
    // Started by the components on their own (see docs/database.md); false once it ends.
    bool Automatic() const { return FAutomatic && Active(); }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class TFDConnection;
    friend class TFDDataSet;

    // The driver transaction, active (started automatically with Options when it was not);
    // connects the connection when needed.
    dbdriver::TDriverTransaction& Acquire();
    // A cursor of DataSet runs / no longer runs in this transaction; the last one to go commits
    // an automatic transaction.
    void AddCursor(TFDDataSet* DataSet);
    void RemoveCursor(TFDDataSet* DataSet);
    // A statement that ran with no cursor ended (Failed: it raised): an automatic transaction
    // without cursors commits (rolls back after a failure).
    void StatementDone(bool Failed);
    // The connection closes: rolls back and drops the driver transaction.
    void ReleaseDriver();
    void End(bool CommitIt);
    void EndAutomatic(bool CommitIt);
    TFDConnection& CheckConnection() const;

    TFDConnection* FConnection = nullptr;
    std::unique_ptr<TFDTxOptions> FOptions;
    std::unique_ptr<dbdriver::TDriverTransaction> FDriver;
    std::vector<TFDDataSet*> FCursors;
    bool FAutomatic = false;
    // Commit or Rollback are fetching and closing the cursors (no automatic end meanwhile).
    bool FEnding = false;
};

// --- Connection -------------------------------------------------------------------------------------

TARNEX_ENUM(TFDReleaseClientMode, rmDisconnect, rmClose, rmFetchAll)

using TFDConnectionLoginEvent = TEvent<void(TFDConnection* Connection, TStrings* Params)>;

class TFDConnection : public TComponent {
    TARNEX_CLASS(TFDConnection, TComponent)
public:
    explicit TFDConnection(TComponent* AOwner = nullptr);
    // Disconnects (closing the datasets); datasets and transactions left behind lose their
    // connection and stay safe to use and free.
    ~TFDConnection() override;

    // --- Parameters -----------------------------------------------------------------------------
    // "Name=Value" lines, names compared ignoring case: "DriverID", "Database", "Server",
    // "Port", "User_Name", "Password", "CharacterSet", "VendorLib" and each driver's own.
    TStrings* Params() const;
    void SetParams(TStrings* Value);
    // The "DriverID" parameter.
    QString DriverName() const;
    void SetDriverName(const QString& Value);
    // A definition of TFDManager whose parameters come first (this connection's override
    // them); a pooled one lends its physical connections.
    const QString& ConnectionDefName() const { return FConnectionDefName; }
    void SetConnectionDefName(const QString& Value);
    const QString& ConnectionName() const { return FConnectionName; }
    void SetConnectionName(const QString& Value) { FConnectionName = Value; }
    // With OnLogin assigned, OnLogin edits a copy of the parameters used for connecting.
    bool LoginPrompt = true;
    TFDFetchOptions* FetchOptions() const { return FFetchOptions.get(); }
    TFDFormatOptions* FormatOptions() const { return FFormatOptions.get(); }
    // The options of the default transaction (Transaction, else the connection's own).
    TFDTxOptions* TxOptions() const;

    // --- Connecting -----------------------------------------------------------------------------
    bool Connected() const;
    // True: BeforeConnect, DoConnect, AfterConnect. False: BeforeDisconnect, the datasets close
    // and release their statements, DoDisconnect, AfterDisconnect. Each event fires once.
    void SetConnected(bool Value);
    void Open() { SetConnected(true); }
    void Close() { SetConnected(false); }
    // Whether the server answers; connects when not connected; never raises.
    bool Ping();
    // The DriverID of the open session ("" when closed).
    QString ActualDriverID() const;

    // --- Datasets -------------------------------------------------------------------------------
    Integer DataSetCount() const { return static_cast<Integer>(FClients.size()); }
    // EListError out of range.
    TFDDataSet* DataSets(Integer Index) const;
    // rmDisconnect: close and unprepare every dataset; rmClose: close them; rmFetchAll: the
    // open ones fetch their remaining rows.
    void ReleaseClients(TFDReleaseClientMode Mode = rmDisconnect);

    // --- Transactions ---------------------------------------------------------------------------
    TFDTransaction* Transaction() const { return FTransaction; }
    void SetTransaction(TFDTransaction* Value);
    TFDTransaction* UpdateTransaction() const { return FUpdateTransaction; }
    void SetUpdateTransaction(TFDTransaction* Value);
    // Transaction, or the connection's own.
    TFDTransaction* DefaultTransaction() const;
    void StartTransaction() { DefaultTransaction()->StartTransaction(); }
    void Commit() { DefaultTransaction()->Commit(); }
    void Rollback() { DefaultTransaction()->Rollback(); }
    bool InTransaction() const { return DefaultTransaction()->Active(); }

    // --- Statements -----------------------------------------------------------------------------
    // Runs SQL as written (no parameter parsing: ":NEW.A" stays) in the default transaction,
    // connecting when needed; returns the rows affected (0 for DDL).
    Int64 ExecSQL(const QString& SQL);
    // Prepares SQL with its ":NAME" parameters ("::" kept) and runs it with Params in the order
    // of the distinct names; returns the rows affected.
    Int64 ExecSQL(const QString& SQL, const QVariantList& Params);

    // --- Metadata -------------------------------------------------------------------------------
    // Fills List (cleared first) with the table names. CatalogName: none of the backends has
    // catalogs, so it must be empty (NotSupported otherwise). Pattern: LIKE wildcards.
    void GetTableNames(const QString& CatalogName, const QString& SchemaName, const QString& Pattern,
                       TStrings* List, TFDPhysObjectScopes Scopes = TFDPhysObjectScopes{osMy},
                       TFDPhysTableKinds Kinds = TFDPhysTableKinds{tkSynonym, tkTable, tkView},
                       bool FullName = true);
    // Column names of a table in order, those matching Pattern (LIKE, case ignored; empty: all).
    void GetFieldNames(const QString& CatalogName, const QString& SchemaName, const QString& TableName,
                       const QString& Pattern, TStrings* List);

    // --- Events ---------------------------------------------------------------------------------
    TNotifyEvent BeforeConnect, AfterConnect, BeforeDisconnect, AfterDisconnect;
    TFDConnectionLoginEvent OnLogin;
    // Optional; called on the thread that runs the operation.
    void SetTrace(TFDTraceEvent Value) { FTrace = std::move(Value); }

    // --- For the datasets -----------------------------------------------------------------------
    // Datasets bound to the connection register here; UnRegisterClient is called when one
    // detaches or goes (a descendant may free itself when its last client leaves).
    virtual void RegisterClient(TFDDataSet* DataSet);
    virtual void UnRegisterClient(TFDDataSet* DataSet);
    // The open session (connects when needed).
    dbdriver::TDriverConnection& DriverConnection();
    bool Tracing() const { return static_cast<bool>(FTrace); }
    void Trace(const TFDTraceInfo& Info) const;

    void Loaded() override;

protected:
    // The physical connect and disconnect (SetConnected calls them between the events).
    virtual void DoConnect();
    virtual void DoDisconnect();
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class TFDTransaction;
    void AddTransaction(TFDTransaction* Transaction);
    void RemoveTransaction(TFDTransaction* Transaction);
    // The parameters to connect with: the definition's, then this connection's.
    dbdriver::TDriverParams EffectiveParams(bool& Pooled) const;

    std::unique_ptr<TStringList> FParams;
    std::unique_ptr<TFDFetchOptions> FFetchOptions;
    std::unique_ptr<TFDFormatOptions> FFormatOptions;
    std::unique_ptr<TFDTransaction> FOwnTransaction;
    std::unique_ptr<dbdriver::TDriverConnection> FDriver;
    QString FConnectionDefName;
    QString FConnectionName;
    // The pooled definition the session was taken from ("" when not pooled).
    QString FPoolName;
    TFDTransaction* FTransaction = nullptr;
    TFDTransaction* FUpdateTransaction = nullptr;
    std::vector<TFDDataSet*> FClients;
    std::vector<TFDTransaction*> FTransactions;
    TFDTraceEvent FTrace;
    bool FStreamedConnected = false;
};

// --- Manager ----------------------------------------------------------------------------------------

// Named connection definitions (kept in memory) and the pools of the pooled ones ("Pooled=True";
// "POOL_MaximumItems" idle sessions kept, default 50). Safe for any thread.
class TFDManager {
public:
    TFDManager();
    ~TFDManager();
    TFDManager(const TFDManager&) = delete;
    TFDManager& operator=(const TFDManager&) = delete;

    // ConnectionDef when Name exists (case ignored). Params: "Name=Value" lines; DriverID
    // comes first.
    void AddConnectionDef(const QString& Name, const QString& DriverID, const TStrings* Params);
    bool IsConnectionDef(const QString& Name) const;
    // The definition's lines ("DriverID=..." first); ConnectionDef when unknown.
    QStringList ConnectionDefParams(const QString& Name) const;
    QStringList ConnectionDefNames() const;
    // Also drops its idle sessions; nothing when unknown.
    void DeleteConnectionDef(const QString& Name);
    // Idle sessions in the pool of Name.
    Integer PoolIdleCount(const QString& Name) const;
    // Drops every idle pooled session (the definitions stay).
    void Close();

    // For TFDConnection: a session of the pool of Name (an idle one that answers a Ping, else a
    // new one), and its return (a session that is no longer connected is dropped).
    std::unique_ptr<dbdriver::TDriverConnection> AcquirePooled(const QString& Name,
                                                               const dbdriver::TDriverParams& Params);
    void ReleasePooled(const QString& Name, std::unique_ptr<dbdriver::TDriverConnection> Connection);

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

// The process-wide manager.
TFDManager& FDManager();
