#pragma once
// The FireDAC-like datasets over the driver interface: TFDDataSet (what they share: connection,
// transactions, parameters, prepare, cursor, fetch options, fields from the describe),
// TFDQuery, TFDStoredProc and TFDTable. docs/database.md has the type map and the automatic
// transactions.
//
// Parameters: ":NAME" markers outside quotes and comments ("::" stays as written, a PostgreSQL
// cast); one TParam per distinct name. Values go to the driver by the parameter's DataType (the
// table in docs/database.md); with the connection's FormatOptions.StrsEmpty2Null "" in a string
// parameter goes as NULL. A prepared command keeps the type each parameter had at its first
// execution: another type raises EFDException 338 "Param [NOME] type changed from [ftString]
// to [ftInteger]. Query must be reprepared.".
//
// Fields: the columns the driver describes after execution pass through the connection's map
// rules, then the data type gives the field type. A fetched number that does not fit its BCD
// field reads as EDatabaseError "BCD overflow" (TDataSet::FieldDataError).
//
// Cursors: buffered by default (rows kept as fetched, fetched on demand or all at open);
// FetchOptions.Unidirectional keeps only the rows of the current fetch (forward-only).
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <map>
#include <memory>
#include <vector>

#include "platform/db/DataSet.h"
#include "platform/db/FDConnection.h"
#include "platform/db/IndexDefs.h"
#include "platform/db/IndexKeys.h"
#include "platform/db/Params.h"
#include "platform/db/ProviderSupport.h"

class TStrings;
class TStringList;

// FireDAC's parameter list: one parameter per distinct name.
class TFDParams : public TParams {
    TARNEX_CLASS(TFDParams, TParams)
public:
    explicit TFDParams(TPersistent* Owner = nullptr) : TParams(Owner) {}
};

class TFDDataSet : public TDataSet {
    TARNEX_CLASS(TFDDataSet, TDataSet)
public:
    explicit TFDDataSet(TComponent* AOwner = nullptr);
    ~TFDDataSet() override;

    // --- Binding --------------------------------------------------------------------------------
    TFDConnection* Connection() const { return FConnection; }
    // Closes and unprepares first.
    void SetConnection(TFDConnection* Value);
    // Where the cursor and ExecSQL run; nullptr: the connection's default transaction.
    TFDTransaction* Transaction() const { return FTransaction; }
    void SetTransaction(TFDTransaction* Value);
    // Where posted records are written; nullptr: the connection's UpdateTransaction, else the
    // transaction above.
    TFDTransaction* UpdateTransaction() const { return FUpdateTransaction; }
    void SetUpdateTransaction(TFDTransaction* Value);
    // Follows the connection's options until set.
    TFDFetchOptions* FetchOptions() const { return FFetchOptions.get(); }
    // Rows per fetch instead of FetchOptions.RowsetSize when above 0.
    Integer BlockReadSize() const { return FBlockReadSize; }
    void SetBlockReadSize(Integer Value) { FBlockReadSize = Value < 0 ? 0 : Value; }

    // --- Parameters and command -----------------------------------------------------------------
    TFDParams* Params() const { return FParams.get(); }
    TParam* ParamByName(const QString& Name) const { return FParams->ParamByName(Name); }
    // Connects when needed, prepares the command and describes it; survives new parameter
    // values; a new command text unprepares.
    void Prepare();
    void Unprepare();
    bool Prepared() const;
    void SetPrepared(bool Value);
    // Rows affected by the last ExecSQL or ExecProc (0 after Open).
    Int64 RowsAffected() const { return FRowsAffected; }
    // Fetches the rest of an open buffered cursor; a forward-only one reads to its end.
    void FetchAll();
    // Rows are still to be fetched from the open cursor.
    bool CursorPending() const;
    // Fetches on while no more than Rows records are held (a fetch may go a rowset past them);
    // True when the cursor ended, every row held. Buffered cursors only (SDataSetUnidirectional).
    bool FetchWithin(Integer Rows);
    // An open buffered cursor goes on forward only, as if opened so: the rows behind the current
    // one go at the next fetch and it cannot move back. The fetch options stay as they are, for
    // the next open to follow.
    void ContinueForwardOnly();

    bool CanModify() const override;

protected:
    // The command with its ":NAME" markers.
    virtual QString CommandSQL() const = 0;
    // Values for the markers by name; the default reads Params.
    virtual const TParam* MarkerParam(const QString& Name) const;
    // The statement's first row after ExecuteCommand, for stored procedures' output parameters.
    virtual void CommandRowFetched(const TRecordValues& Row);
    // The command text changed: closes and unprepares.
    void CommandChanged();
    // Runs the command without opening the dataset (ExecSQL, ExecProc); returns the rows
    // affected. A command that returns rows hands its first one to CommandRowFetched.
    Int64 ExecuteCommand();
    // The transaction the cursor and ExecSQL use, and the one writes use.
    TFDTransaction& CommandTransaction() const;
    TFDTransaction& WriteTransaction() const;
    TFDConnection& CheckConnection() const;
    // The map rules and field type of a described column.
    TFieldType FieldTypeOf(const dbdriver::TColumnDesc& Column, Integer& Size, Integer& Precision) const;
    // The columns described by the last prepare or execute.
    const std::vector<dbdriver::TColumnDesc>& Columns() const;

    // Runs SQL (":NAME" markers bound from Values by name) in the write transaction with the
    // automatic-transaction rule; a statement with result columns puts its rows into Rows.
    // Returns the rows affected (the rows returned when there are result columns).
    Int64 ExecuteWrite(const QString& SQL, const std::vector<std::pair<QString, dbdriver::TParamValue>>& Values,
                       std::vector<TRecordValues>* Rows);
    // A fetched record kept (Index as for InternalGetRecord), to change in place.
    TRecordValues& RowAt(Integer Index);
    // The value of a record slot as the driver takes it (StrsEmpty2Null applied).
    dbdriver::TParamValue SlotParamValue(Integer Slot, const QVariant& Value) const;
    // A fetched row in the driver's neutral form turned into the fields' storage.
    void ConvertRow(TRecordValues& Row) const;
    // A fetched row, converted, before the dataset keeps it: descendants may read or replace its
    // values (a slot holding a TFieldDataError stays one). Nothing by default.
    virtual void RowFetched(TRecordValues& Row) { (void)Row; }

    // --- Record interface -----------------------------------------------------------------------
    void OpenCursor(bool InfoQuery) override;
    void InternalInitFieldDefs() override;
    void InternalOpen() override;
    void InternalClose() override;
    bool IsCursorOpen() const override { return FCursorActive; }
    Integer InternalRecordCount() const override;
    const TRecordValues& InternalGetRecord(Integer Index) const override;
    Int64 InternalRecordId(Integer Index) const override;
    Integer InternalIndexOfId(Int64 Id) const override;
    Integer InternalPost(TRecordValues& Values, bool Inserting, Integer Index) override;
    void InternalDelete(Integer Index) override;
    bool InternalFetchMore() override;
    void InternalRefresh() override;
    void CreateFields() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

    // Writes a posted or deleted record to the database (descendants that can modify; the
    // cursor has been read to its end); the default refuses (SDataSetReadOnly). New: the record
    // as the database has it afterwards.
    virtual void WriteRecord(const TRecordValues* Old, TRecordValues* New);
    Int64 FRowsAffected = 0;

private:
    friend class TFDTransaction;
    friend class TFDConnection;
    struct TCommand;
    struct TColumnReader;

    void ReleaseStatement();
    // Tells the open cursor the forms the readers keep (TDriverStatement::SetFetchTypes).
    void AskFetchTypes();
    // The driver values of the command's markers, with the 338 check.
    std::vector<dbdriver::TParamValue> MarkerValues();
    // Runs the prepared command in the command transaction, opening a cursor or not.
    Int64 Execute(bool OpenCursorWanted);
    void CursorEnded();
    // The transaction ends (Commit/Rollback): buffered cursors fetch the rest, forward-only
    // datasets close.
    void TransactionEnding();
    // The connection or transaction goes away.
    void Detach(bool ConnectionGone);
    QString ParamText() const;

    TFDConnection* FConnection = nullptr;
    TFDTransaction* FTransaction = nullptr;
    TFDTransaction* FUpdateTransaction = nullptr;
    std::unique_ptr<TFDFetchOptions> FFetchOptions;
    std::unique_ptr<TFDParams> FParams;
    std::unique_ptr<TCommand> FCommand;
    std::vector<TRecordValues> FRows;
    std::vector<Int64> FIds;
    std::vector<TColumnReader> FReaders;
    // The readers that convert (the others keep the driver's value).
    std::vector<size_t> FConverting;
    // Forward-only: the absolute position of FRows[0].
    Integer FBase = 0;
    Int64 FNextId = 0;
    // Ids equal positions (no insert or delete yet).
    bool FIdsInOrder = true;
    bool FCursorActive = false;
    // The transaction the open cursor runs in (nullptr when the cursor is over).
    TFDTransaction* FCursorTransaction = nullptr;
    Int64 FRowsFetched = 0;
    Integer FBlockReadSize = 0;
};

// A query: SQL with ":NAME" parameters.
class TFDQuery : public TFDDataSet, public IProviderSupport {
    TARNEX_CLASS(TFDQuery, TFDDataSet)
public:
    explicit TFDQuery(TComponent* AOwner = nullptr);
    ~TFDQuery() override;
    // Changing it closes and unprepares the query and rebuilds Params (keeping the values of
    // names that stay).
    TStrings* SQL() const;
    void SetSQL(TStrings* Value);
    // Runs the query without opening it; returns RowsAffected.
    Int64 ExecSQL();
    // Closes, sets SQL to Text and runs it.
    Int64 ExecSQL(const QString& Text);
    // After every change of SQL (Params rebuilt); the handler may set SQL again.
    TNotifyEvent OnCommandChanged;

    // --- Provider support (FDQueryProvider.cpp) --------------------------------------------------
    // The table: the first of the FROM. Key fields: none (the fields' pfInKey flags tell). The
    // default order: none. Transactions: the write transaction, started unless it runs.
    QString PSGetTableName() override;
    QString PSGetKeyFields() override;
    QString PSGetDefaultOrder() override;
    TParams* PSGetParams() override;
    void PSSetParams(const TParams* Params) override;
    void PSSetCommandText(const QString& CommandText) override;
    QString PSGetCommandText() override;
    void PSExecute() override;
    Integer PSExecuteStatement(const QString& SQL, const TParams* Params,
                               std::unique_ptr<TDataSet>* ResultSet = nullptr) override;
    void PSStartTransaction() override;
    void PSEndTransaction(bool Commit) override;
    bool PSInTransaction() override;
    bool PSIsSQLBased() override { return true; }
    QString PSGetDriverID() override;
    EUpdateError PSGetUpdateException(const std::exception& E, std::exception_ptr Original) override;

protected:
    QString CommandSQL() const override;

private:
    void SQLChanged(TObject* Sender);
    std::unique_ptr<TStringList> FSQL;
    // PSStartTransaction started the write transaction.
    bool FPSStarted = false;
    // PSExecuteStatement's statements without result set, prepared once per text.
    std::map<QString, std::unique_ptr<TFDQuery>> FPSStatements;
};

// A stored procedure: Firebird "execute procedure NAME(...)" (Open: "select * from
// NAME(...)"), PostgreSQL "select * from NAME(...)". Params are the caller's: input ones
// (ptInput, ptInputOutput, ptUnknown) are passed in order; ExecProc sets the output ones
// (ptOutput, ptInputOutput, ptResult) from the returned row, by name, else by position.
// Other drivers raise NotSupported.
class TFDStoredProc : public TFDDataSet {
    TARNEX_CLASS(TFDStoredProc, TFDDataSet)
public:
    explicit TFDStoredProc(TComponent* AOwner = nullptr);
    ~TFDStoredProc() override;
    const QString& StoredProcName() const { return FStoredProcName; }
    void SetStoredProcName(const QString& Value);
    // Runs the procedure once; returns the rows affected.
    Int64 ExecProc();
    // The command for DriverID (Select: the form Open uses), with ":NAME" markers.
    static QString ProcedureSQL(const QString& DriverID, const QString& Name, const TParams& Params, bool Select);

protected:
    QString CommandSQL() const override;
    void CommandRowFetched(const TRecordValues& Row) override;

private:
    QString FStoredProcName;
    bool FExecuting = false;
};

TARNEX_ENUM(TFDStorageFormat, sfAuto, sfXML, sfBinary, sfJSON)

// A table by name: "SELECT * FROM <TableName>" ordered by the current index and limited by a
// range; records are edited, inserted and deleted in the database (by the primary key the
// driver describes, else by all the old values) through the write transaction, or kept in a
// change log until ApplyUpdates (CachedUpdates).
//
// The current index: IndexFieldNames ("A;B:D"), or the definition IndexName names in IndexDefs
// (AddIndex adds one; ixDescending and DescFields sort descending). Setting one clears the other;
// either reopens an open table on the current record. Case-insensitive marks are kept in the
// definitions; the database's own comparison orders the rows.
class TFDTable : public TFDDataSet {
    TARNEX_CLASS(TFDTable, TFDDataSet)
public:
    explicit TFDTable(TComponent* AOwner = nullptr);
    ~TFDTable() override;
    const QString& TableName() const { return FTableName; }
    void SetTableName(const QString& Value);
    // "A;B:D": fields separated by ";", ascending unless marked ":D" (descending);
    // nulls placed by the connection's FormatOptions.SortOptions.
    const QString& IndexFieldNames() const { return FIndexFieldNames; }
    void SetIndexFieldNames(const QString& Value);
    // SIndexNotFound for a name IndexDefs lacks; "" goes back to the table's own order.
    const QString& IndexName() const { return FIndexName; }
    void SetIndexName(const QString& Value);
    TIndexDefs* IndexDefs() const { return FIndexDefs.get(); }
    // A definition with the descending and case-insensitive fields; not chosen. SIndexExpression
    // for ixExpression, SDuplicateIndexName, SFieldNotFound (an empty list, or a name the open
    // table lacks).
    void AddIndex(const QString& Name, const QString& Fields, TIndexOptions Options = {},
                  const QString& DescFields = QString(), const QString& CaseInsFields = QString());
    // SIndexNotFound; the current index goes back to the table's own order.
    void DeleteIndex(const QString& Name);
    // Fields of the current index (SFieldIndexError out of range).
    Integer IndexFieldCount() const;
    TField* IndexFields(Integer Index) const;

    // The first record whose leading index fields equal KeyValues; False leaves the position.
    bool FindKey(const QVariantList& KeyValues);
    // The first record whose leading index fields are at or after KeyValues in the index order
    // (after them with KeyExclusive; the last record when none is).
    void FindNearest(const QVariantList& KeyValues);
    // Key editing (dsSetKey; SNoActiveIndex without a current index): SetKey clears the key
    // buffer, EditKey keeps it; fields then write the key. GotoKey and GotoNearest search as
    // FindKey and FindNearest with the key's leading fields: KeyFieldCount, or (0) those given a
    // value.
    void SetKey();
    void EditKey();
    bool GotoKey();
    void GotoNearest();
    Integer KeyFieldCount() const { return FKeyFieldCount; }
    void SetKeyFieldCount(Integer Value) { FKeyFieldCount = Value < 0 ? 0 : Value; }
    bool KeyExclusive() const { return FKeyExclusive; }
    void SetKeyExclusive(bool Value) { FKeyExclusive = Value; }
    // Records whose leading index fields lie between StartValues and EndValues (each bound
    // compares as many fields as it has values; an empty one does not bound); reopens at the
    // first record. CommandText without a current index.
    void SetRange(const QVariantList& StartValues, const QVariantList& EndValues);
    void CancelRange();
    bool RangeActive() const { return FRangeActive; }

    // Removes every record the table shows (a range's only): one DELETE in the write transaction,
    // or, with CachedUpdates, a pending delete of each.
    void EmptyDataSet();

    // --- Cached updates ---------------------------------------------------------------------------
    // On: posts and deletes change the records here only and are logged (an insert edited again
    // stays one insert, an insert deleted again is no change). Turning it off, reordering, a
    // range, Refresh and SetTableName are refused while changes are pending (UpdatesPending);
    // closing drops them.
    bool CachedUpdates() const { return FCachedUpdates; }
    void SetCachedUpdates(bool Value);
    bool UpdatesPending() const { return !FLog.empty(); }
    Integer ChangeCount() const { return static_cast<Integer>(FLog.size()); }
    // Writes the pending changes in their order in one write transaction (started unless it
    // runs; committed or rolled back here then). A change that fails stays pending and counts;
    // past MaxErrors failures (-1: no limit) the transaction is rolled back and every change stays
    // pending (on PostgreSQL already at the first failure, which ends its transaction). Otherwise
    // the written changes leave the log and their records show what the database stored. In a
    // transaction that already runs, its commit or rollback is the caller's. Answers the
    // failures; the last one's message is LastUpdateError.
    Integer ApplyUpdates(Integer MaxErrors = -1);
    const QString& LastUpdateError() const { return FLastUpdateError; }
    // Undoes every pending change (an edit in progress too): the table is read again from the
    // database, where none of them was written, and goes back to the current record's key.
    void CancelUpdates();

    // Writes the open table's fields and records (all of them: the range's only) to FileName:
    // sfXML the client dataset's UTF-8 XML packet, sfBinary its binary packet, sfJSON
    // {"table", "fields": [{"name", "type", "size", "precision", "required"}], "rows": [[...]]}
    // in UTF-8; sfAuto by the extension (".xml", ".json", ".bin"/".adb", case ignored; another
    // raises StorageFormat).
    void SaveToFile(const QString& FileName, TFDStorageFormat Format = sfAuto);

protected:
    QString CommandSQL() const override;
    const TParam* MarkerParam(const QString& Name) const override;
    void WriteRecord(const TRecordValues* Old, TRecordValues* New) override;
    Integer InternalPost(TRecordValues& Values, bool Inserting, Integer Index) override;
    void InternalDelete(Integer Index) override;
    void InternalClose() override;
    void InternalRefresh() override;

public:
    // Editable unless forward-only.
    bool CanModify() const override { return !FetchOptions()->Unidirectional(); }

private:
    struct TChange {
        enum TKind { Insert, Modify, Delete };
        TKind Kind = Insert;
        // The record's id (Insert, Modify); a Delete's record is gone.
        Int64 Id = -1;
        // The record as the database has it (Modify, Delete).
        TRecordValues Original;
    };
    // The current index's fields with their direction.
    std::vector<dbkeys::TIndexColumn> IndexColumns() const;
    // The key columns' slots (primary key, else every column but blobs).
    std::vector<Integer> KeySlots() const;
    void Reopen();
    // UpdatesPending when changes are pending.
    void CheckNoPending(const QString& Operation) const;
    // The WHERE of the range (empty without one).
    QString RangeCondition() const;
    // -1, 0, 1: the record at Index against KeyValues on the leading index fields.
    Integer CompareKey(Integer Index, const std::vector<TField*>& Fields, const QVariantList& KeyValues) const;
    void BeginKeyEdit(bool Clear);
    // The key buffer's leading index values.
    QVariantList KeyValues() const;
    void LogDelete(Integer Index);
    void WriteJson(const QString& FileName) const;

    QString FTableName;
    QString FIndexFieldNames;
    QString FIndexName;
    std::unique_ptr<TIndexDefs> FIndexDefs;
    bool FRangeActive = false;
    QVariantList FRangeStart;
    QVariantList FRangeEnd;
    std::unique_ptr<TParams> FRangeParams;
    TRecordValues FKey;
    Integer FKeyFieldCount = 0;
    bool FKeyExclusive = false;
    bool FCachedUpdates = false;
    // Writing the pending changes (WriteRecord goes to the database).
    bool FApplying = false;
    std::vector<TChange> FLog;
    QString FLastUpdateError;
};
