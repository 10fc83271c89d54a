#pragma once
// The database driver interface: what the FireDAC-like components ask of a database client
// library. One backend per library ("SQLite" over libsqlite3; "FB" and "PG" beside it; "ODBC",
// "MSSQL" and "Ora" over unixODBC), found by its DriverID. No Qt SQL.
//
//   TDriver             a backend; FindDriver(DriverID), Connect(params)
//   TDriverConnection   one session with a database
//   TDriverTransaction  a transaction of a connection: start with options, commit, rollback,
//                       savepoints
//   TDriverStatement    a statement of a connection: prepare with describe, execute with values,
//                       forward-only cursor
//
// Ownership: the caller owns what it gets. A connection may be disconnected or destroyed before
// its transactions and statements: it closes their cursors and rolls back an active transaction;
// they then raise NotConnected when used, and destroying them stays safe.
//
// Threads: an object is used by one thread at a time; a connection with its objects may pass to
// another thread between calls (the caller orders the calls).
//
// Transactions: a prepared statement and its cursor run in an active transaction of their
// connection (Execute takes it); ExecuteDirect takes one or none (autocommit, below). The
// automatic transactions of the components are built over this (docs/database.md). Commit and
// Rollback end the cursors opened in the transaction: Fetch on them raises CursorLost, so the
// components fetch or close them first. An error after which the server has ended the
// transaction leaves Active() false.
//
// Parameters: Prepare takes SQL whose parameters are positional '?' markers (as
// TParams::ParseSQL writes them); a backend whose server wants another form rewrites them
// (PostgreSQL: $1, $2 ...), leaving literals, quoted names, comments and procedure bodies alone.
// ExecuteDirect parses nothing: the text goes to the server as written.
//
// Escapes: Prepare and ExecuteDirect first expand the text's driver escapes ({fn ...},
// {LIMIT(...)} ...) for their kind (platform/db/FDEscapes.h).
//
// Texts are QString on this side. Each backend converts with the connection's "CharacterSet"
// (Firebird's CHARACTER SET NONE bytes read as Windows-1252, rtl::codepage); server texts of any
// length, with NUL characters or invalid sequences, never fail (invalid sequences become U+FFFD).
// Client-library lengths and counts are checked before use.
//
// Values of rows and parameters are QVariants in one neutral form per data type:
//   dtBoolean                                        bool
//   dtSByte, dtInt16, dtInt32, dtByte, dtUInt16      int
//   dtInt64, dtUInt32                                qint64
//   dtUInt64                                         quint64
//   dtSingle, dtDouble, dtExtended                   double
//   dtCurrency                                       Currency
//   dtBCD, dtFmtBCD                                  TBcd (at the column's scale)
//   dtDate, dtTime, dtDateTime, dtDateTimeStamp      TDateTime (dtDate whole days, dtTime the
//                                                    fraction of a day only)
//   dtAnsiString, dtWideString, dtMemo, dtWideMemo,  QString (a GUID as "{8-4-4-4-12}")
//   dtXML, dtHMemo, dtWideHMemo, dtGUID
//   dtByteString, dtBlob, dtHBlob                    QByteArray (whole; an empty one is not null)
// A null is an invalid QVariant in fetched rows; a parameter value may also be rtl::Null(). Blobs
// and memos travel whole, their lengths checked against the client library's limits.
//
// Errors: everything raises EDriverError, an EDatabaseError. An error of the server (engine)
// carries FDCode EngineError (1400), a Kind and the server's items; its message is the server's
// own text, status lines joined by CR LF, without prefix. An error of the layer itself reads
// "[Tarnex][<DriverID>]-<code>. <texto>" with one of the codes below. No text ever holds the
// password.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

#include "platform/db/DB.h"
#include "platform/rtl/Types.h"

class TStrings;

// Source data types of columns and parameters (the map rules' dtXxx).
TARNEX_ENUM(TFDDataType, dtUnknown, dtBoolean, dtSByte, dtInt16, dtInt32, dtInt64, dtByte, dtUInt16, dtUInt32,
            dtUInt64, dtSingle, dtDouble, dtExtended, dtCurrency, dtBCD, dtFmtBCD, dtDateTime, dtTime, dtDate,
            dtDateTimeStamp, dtAnsiString, dtWideString, dtByteString, dtBlob, dtMemo, dtWideMemo, dtXML,
            dtHBlob, dtHMemo, dtWideHMemo, dtGUID)

// What kind of failure a server error is.
TARNEX_ENUM(TFDCommandExceptionKind, ekOther, ekRecordLocked, ekUKViolated, ekFKViolated, ekObjNotExists,
            ekUserPwdInvalid, ekServerGone)

TARNEX_ENUM(TFDTxIsolation, xiReadCommitted, xiRepeatableRead, xiSnapshot)

// GetTableNames: whose objects, and which kinds.
TARNEX_ENUM(TFDPhysObjectScope, osMy, osOther, osSystem)
using TFDPhysObjectScopes = TSet<TFDPhysObjectScope>;
TARNEX_ENUM(TFDPhysTableKind, tkSynonym, tkTable, tkView, tkTempTable, tkLocalTable)
using TFDPhysTableKinds = TSet<TFDPhysTableKind>;

namespace dbdriver {

// FDCode of EDriverError.
namespace code {
inline constexpr Integer UnknownDriver = 101;     // "DriverID desconhecido: X"
inline constexpr Integer BadParam = 102;          // a connection parameter is missing or wrong
inline constexpr Integer NotConnected = 103;      // the connection is closed
inline constexpr Integer TransactionState = 104;  // not active, already active, another connection's,
                                                  // or transaction control written as SQL
inline constexpr Integer StatementState = 105;    // not prepared, empty text, several statements,
                                                  // no open cursor
inline constexpr Integer ParamValue = 106;        // a parameter value's count or conversion
inline constexpr Integer ColumnValue = 107;       // a fetched value its column type cannot hold
inline constexpr Integer CursorLost = 108;        // the cursor's transaction ended
inline constexpr Integer InvalidEscape = 109;     // a "{...}" escape of the text (FDEscapes.h)
inline constexpr Integer EngineError = 1400;      // an error of the server: see Kind and Errors
}  // namespace code

// One entry of a server error (Firebird: one per status line).
struct TDriverErrorItem {
    Integer ErrorCode = 0;  // the native code (SQLite: the extended result code)
    QString SQLState;       // empty where the server has none
    QString Message;        // the server's text
    QString ObjName;        // the constraint, index, table or file it names, when known
};

class EDriverError : public EDatabaseError {
public:
    // A server error: FDCode EngineError, message = the items' messages joined by CR LF.
    EDriverError(const QString& DriverID, TFDCommandExceptionKind Kind, std::vector<TDriverErrorItem> Items);
    // An error of the layer: "[Tarnex][<DriverID>]-<Code>. <Text>" ("[Tarnex]-<Code>. " without a
    // DriverID), ekOther, no items.
    static EDriverError Layer(const QString& DriverID, Integer Code, const QString& Text);

    const QString& DriverID() const noexcept { return FDriverID; }
    Integer FDCode() const noexcept { return FFDCode; }
    TFDCommandExceptionKind Kind() const noexcept { return FKind; }
    const std::vector<TDriverErrorItem>& Errors() const noexcept { return FItems; }
    const char* ClassName() const noexcept override { return "EDriverError"; }

private:
    EDriverError(const QString& DriverID, Integer Code, const QString& Message);

    QString FDriverID;
    Integer FFDCode = code::EngineError;
    TFDCommandExceptionKind FKind = ekOther;
    std::vector<TDriverErrorItem> FItems;
};

// Connection parameters: name=value pairs in order, names compared ignoring ASCII case. Common
// names: "DriverID", "Database", "Server", "Port", "User_Name", "Password", "CharacterSet",
// "VendorLib"; each backend documents its own.
class TDriverParams {
public:
    TDriverParams() = default;
    TDriverParams(std::initializer_list<QPair<QString, QString>> Items);
    // The "Name=Value" lines of Strings (lines without '=' are skipped).
    static TDriverParams FromStrings(const TStrings& Strings);

    bool Has(const QString& Name) const;
    // "" when absent.
    QString Value(const QString& Name) const;
    // Replaces the first pair of that name, or adds one.
    void SetValue(const QString& Name, const QString& Value);
    // Default when absent or empty; BadParam when the text is not an integer (or below Min).
    Integer IntValue(const QString& Name, Integer Default, Integer Min = 0) const;
    // "True"/"False"/"1"/"0", ignoring case; Default when absent or empty; BadParam otherwise.
    bool BoolValue(const QString& Name, bool Default) const;

private:
    QList<QPair<QString, QString>> FItems;
};

struct TTransactionOptions {
    TFDTxIsolation Isolation = xiReadCommitted;
    bool ReadOnly = false;
    // False: a lock conflict raises at once (ekRecordLocked); True: the server waits for the
    // lock as long as the backend lets it.
    bool Wait = false;
};

class TDriverTransaction {
public:
    virtual ~TDriverTransaction() = default;
    // TransactionState when already active, or when the backend keeps one transaction per
    // connection and another one is active.
    virtual void Start(const TTransactionOptions& Options) = 0;
    // TransactionState when not active. Both end the transaction's cursors first.
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    virtual bool Active() const = 0;
    // The options of the running (or last) transaction.
    virtual const TTransactionOptions& Options() const = 0;
    // In the active transaction (TransactionState otherwise). Name: a letter or '_' then letters,
    // digits or '_', at most 63 characters (ParamValue otherwise).
    virtual void Savepoint(const QString& Name) = 0;
    virtual void RollbackToSavepoint(const QString& Name) = 0;
    virtual void ReleaseSavepoint(const QString& Name) = 0;
};

// A result column as the server describes it.
struct TColumnDesc {
    QString Name;
    TFDDataType DataType = dtUnknown;
    Integer Size = 0;       // strings: characters; byte strings: bytes; 0 when unbounded or n/a
    Integer Precision = 0;  // exact numbers: digits
    Integer Scale = 0;      // exact numbers: digits after the separator
    bool Nullable = true;
    bool FixedLen = false;  // CHAR(n), BINARY(n)
    bool ReadOnly = false;  // an expression or a computed column: no origin column to write
    bool InKey = false;     // part of the origin table's primary key, where the backend tells
    QString OriginTable;    // empty for an expression
    QString OriginColumn;
};

// A parameter as the server describes it (dtUnknown where it cannot tell).
struct TParamDesc {
    QString Name;  // the server's name for it; empty for a '?' marker
    TFDDataType DataType = dtUnknown;
    Integer Size = 0;
    Integer Precision = 0;
    Integer Scale = 0;
};

// A value for a parameter: the type the caller gives it (dtUnknown: taken from the QVariant) and
// the value in the neutral form; other QVariant types are converted by the platform's Variant
// rules (ParamValue when they cannot).
struct TParamValue {
    TFDDataType DataType = dtUnknown;
    QVariant Value;
};

// Hints for reading a cursor; a backend may ignore them.
struct TExecuteOptions {
    // Rows per round trip the caller will Fetch; a backend keeps at most about that many in
    // client memory (PostgreSQL: a server-side cursor).
    Integer RowsetSize = 50;
    // The caller reads every row at once (a buffered dataset fetching all).
    bool FetchAll = false;
    // A row window applied by the cursor itself: the first Skip rows are read and dropped, and
    // the cursor ends after MaxRows rows (negative: no cap). Honoured by the ODBC backend, whose
    // SQL has no portable LIMIT; the other backends ignore them (their SQL carries the window).
    Int64 Skip = 0;
    Int64 MaxRows = -1;
};

class TDriverStatement {
public:
    virtual ~TDriverStatement() = default;

    // Prepares one statement and describes its columns and parameters; a previous one is
    // unprepared first. Transaction may be null (a backend that needs one for preparing uses a
    // short one of its own). StatementState for an empty text or several statements.
    virtual void Prepare(const QString& SQL, TDriverTransaction* Transaction) = 0;
    virtual void Unprepare() = 0;
    virtual bool Prepared() const = 0;

    // After Prepare. A column whose type the server learns only from the data (an SQLite
    // expression) reads dtUnknown until Execute, which types it from its first row; the
    // components build their field definitions after Execute.
    const std::vector<TColumnDesc>& Columns() const { return FColumns; }
    const std::vector<TParamDesc>& Params() const { return FParams; }

    // Runs the prepared statement in Transaction with one value per parameter (ParamValue when
    // the count differs), closing a cursor still open. Returns the rows inserted, updated or
    // deleted (0 for DDL and for a statement with result columns, whose cursor is then open).
    virtual Int64 Execute(TDriverTransaction& Transaction, const std::vector<TParamValue>& Values,
                          const TExecuteOptions& Options = {}) = 0;

    // True from Execute of a statement with result columns until its last row has been fetched,
    // CloseCursor, or the end of its transaction.
    virtual bool CursorOpen() const = 0;
    // Writes up to MaxRows rows (one slot per column, in the neutral form) into Rows from From on
    // (Rows.size() when From is beyond it) and leaves Rows with From + the rows fetched; returns
    // how many. Rows already there from From on are written over, slot by slot (a slot that
    // holds a value of the type it gets takes the new one in place), so a caller that reads
    // rowset after rowset into the same rows allocates nothing a row; rows not written over are
    // dropped, also when an error ends the fetch. 0 once the rows are over; the cursor closes as
    // soon as the last row is delivered. StatementState when the statement has no executed
    // cursor, CursorLost after its transaction ended.
    virtual Integer FetchInto(std::vector<TRecordValues>& Rows, std::size_t From, Integer MaxRows) = 0;
    // Appends: FetchInto(Rows, Rows.size(), MaxRows).
    Integer Fetch(std::vector<TRecordValues>& Rows, Integer MaxRows) {
        return FetchInto(Rows, Rows.size(), MaxRows);
    }
    virtual void CloseCursor() = 0;

    // After Execute: the form the caller keeps column i in, Types[i] (dtUnknown, or no entry:
    // the column's own). A backend delivers a column in that type's neutral form where it
    // converts as the caller would, and leaves it in its own form otherwise; what it converts:
    // a dtBCD or dtFmtBCD column as dtCurrency (rtl::BcdToCurr of the column's TBcd; a value a
    // Currency cannot hold stays a TBcd). Execute and Prepare forget them.
    void SetFetchTypes(std::vector<TFDDataType> Types) { FFetchTypes = std::move(Types); }

protected:
    // The form asked for Column (dtUnknown: its own).
    TFDDataType FetchType(std::size_t Column) const {
        return Column < FFetchTypes.size() ? FFetchTypes[Column] : dtUnknown;
    }

    std::vector<TColumnDesc> FColumns;
    std::vector<TParamDesc> FParams;
    std::vector<TFDDataType> FFetchTypes;
};

struct TDriverCapabilities {
    // Several transactions active at once on one connection (Firebird); otherwise one.
    bool MultipleTransactions = false;
    bool Savepoints = true;
};

class TDriverConnection {
public:
    // Disconnects.
    virtual ~TDriverConnection() = default;

    virtual QString DriverID() const = 0;
    virtual bool Connected() const = 0;
    // Rolls back an active transaction, ends cursors and statements, closes the session.
    // Nothing when already disconnected.
    virtual void Disconnect() = 0;
    // The server's (SQLite: the engine's) version text.
    virtual QString ServerVersion() const = 0;
    // Whether the server still answers; never raises.
    virtual bool Ping() = 0;
    virtual TDriverCapabilities Capabilities() const = 0;

    virtual std::unique_ptr<TDriverTransaction> NewTransaction() = 0;
    virtual std::unique_ptr<TDriverStatement> NewStatement() = 0;

    // Runs SQL as written, without parameters, discarding any rows; returns the rows affected by
    // its (last) statement. With a null Transaction the statement runs on its own and is
    // committed at once (TransactionState on a backend with one transaction per connection while
    // that one is active).
    virtual Int64 ExecuteDirect(const QString& SQL, TDriverTransaction* Transaction) = 0;

    // Table names in Schema (empty: the default ones; PostgreSQL: every schema) matching Pattern
    // (LIKE wildcards; empty: all), by scope and kind; FullName qualifies names outside the
    // default schema (PostgreSQL: the search path).
    virtual QStringList GetTableNames(const QString& Schema, const QString& Pattern,
                                      TFDPhysObjectScopes Scopes, TFDPhysTableKinds Kinds, bool FullName) = 0;
    // Column names of a table or view in order; empty when there is none of that name.
    virtual QStringList GetFieldNames(const QString& Schema, const QString& Table) = 0;
};

class TDriver {
public:
    virtual ~TDriver() = default;
    virtual QString DriverID() const = 0;
    // A connected session; EDriverError when the server refuses or a parameter is wrong.
    virtual std::unique_ptr<TDriverConnection> Connect(const TDriverParams& Params) const = 0;
};

// The backend of DriverID (case ignored; "OpenOdbc", the suite's name of its ODBC link, is the
// "ODBC" backend); UnknownDriver "DriverID desconhecido: X" otherwise.
const TDriver& FindDriver(const QString& DriverID);
// FindDriver(Params "DriverID").Connect(Params).
std::unique_ptr<TDriverConnection> Connect(const TDriverParams& Params);

// ParamValue unless Name is a savepoint name as TDriverTransaction::Savepoint says.
void CheckSavepointName(const QString& DriverID, const QString& Name);

// StatementState when SQL holds a NUL character, where a client library would end the text.
void CheckStatementText(const QString& DriverID, const QString& SQL);

}  // namespace dbdriver
