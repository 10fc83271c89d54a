#pragma once
// TClientDataSet: a dataset whose records live in memory, with a change log, named indexes with
// per-field options, key search and ranges on the current index, cursors cloned over shared
// records, and data packets (see docs/client-dataset.md).
//
// Records and the change log are one shared store: CloneCursor makes another cursor over it
// (own position, index, range and filter). Each row keeps its values, its update status and,
// once changed with the log on, its original values; a logged delete keeps the row hidden in
// its place so that CancelUpdates can bring it back. ChangeCount counts the rows with a pending
// change (a row edited twice is one modification; one inserted and deleted again is none).
//
// Indexes: "DEFAULT_ORDER" (the order rows were loaded or added) and "CHANGEINDEX" (unchanged rows
// in default order, then changed rows in the order of their last change) always exist; AddIndex
// adds more. Field lists are "A;B" with the options of IndexKeys.h; DescFields and CaseInsFields
// add ":D" and ":C" to the names they list.
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

#include "platform/db/ClientStore.h"
#include "platform/db/DataSet.h"
#include "platform/db/IndexDefs.h"
#include "platform/db/MemTable.h"
#include "platform/db/Provider.h"

class TDataSource;
class TStream;
class TParams;

TARNEX_ENUM(TDataPacketFormat, dfBinary, dfXML, dfXMLUTF8)

namespace rtl::cdsmsg {
inline const QString SMissingData = QStringLiteral("Provedor de dados ou pacote de dados ausente");
inline const QString SNoAggregates = QStringLiteral("Agregados não são suportados");
inline const QString SUnsupportedPacket = QStringLiteral("Formato de pacote de dados não suportado");
inline const QString SInvalidPacket = QStringLiteral("Pacote de dados inválido: %s");
inline const QString SInvalidXmlPacket = QStringLiteral("Pacote de dados inválido na linha %d: %s");
inline const QString SNoCurrentRecord = QStringLiteral("Nenhum registro atual");
// Read by the database error messages: the platform's text, kept as it is.
inline const QString SMustApplyUpdates = QStringLiteral("Must apply updates before refreshing data");
}  // namespace rtl::cdsmsg

class TClientDataSet;

namespace cds {
struct TStore;
struct TRow;
}  // namespace cds

class TClientDataSet : public TDataSet {
    TARNEX_CLASS(TClientDataSet, TDataSet)
public:
    explicit TClientDataSet(TComponent* AOwner = nullptr);
    ~TClientDataSet() override;

    // --- Structure --------------------------------------------------------------------------------
    // Opens an empty dataset on the field definitions (made from the persistent data fields when
    // there are none). SDataSetOpen when active.
    void CreateDataSet();
    // Removes every row and the change log; fields and indexes stay.
    virtual void EmptyDataSet();
    // Edits refused (SDataSetReadOnly); the dataset given by Delta is read-only.
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    bool CanModify() const override { return !FReadOnly; }

    // --- Change log -------------------------------------------------------------------------------
    bool LogChanges() const { return FLogChanges; }
    virtual void SetLogChanges(bool Value) { FLogChanges = Value; }
    Integer ChangeCount() const;
    // Of the current record (usInserted while inserting).
    TUpdateStatus UpdateStatus() const;
    // Of the record at visible position Index (0-based; usUnmodified out of range), for readers
    // that do not move the cursor (a grid painting its rows).
    TUpdateStatus UpdateStatusAt(Integer Index) const;
    // Pending changes become the data: the log is empty, the values stay.
    void MergeChangeLog();
    // The first Count pending changes in the order of Delta become the data (a deleted row goes);
    // the others stay pending. For an apply whose handlers committed part of the changes.
    void MergeFirstChanges(Integer Count);
    // Every pending change is undone: edited rows get their original values, inserted rows go,
    // deleted rows come back in their place.
    void CancelUpdates();
    // The current record's pending changes are undone.
    void RevertRecord();
    // Undoes the last logged change; with FollowChange the cursor moves to the record it
    // touched. False when the log is empty.
    bool UndoLastChange(bool FollowChange);
    // The pending changes as a new read-only dataset: a modification as its original row
    // (usUnmodified) followed by the changed row (usModified; NewValue unassigned for the fields
    // it left unchanged), an insert or a delete as one row, in the order of the changes.
    std::unique_ptr<TClientDataSet> Delta() const;
    // Aggregates are not supported: SNoAggregates.
    QVariant GetAggregateValue(const QString& Name) const;

    // --- Indexes ----------------------------------------------------------------------------------
    TIndexDefs* IndexDefs() const { return FIndexDefs.get(); }
    // SDuplicateIndexName, SFieldNotFound; on an open dataset the index is built at once
    // (SKeyViolation when a unique index meets duplicates: nothing is added then).
    void AddIndex(const QString& Name, const QString& Fields, TIndexOptions Options = {},
                  const QString& DescFields = QString(), const QString& CaseInsFields = QString(),
                  Integer GroupingLevel = 0);
    // Drops the built index (the definition goes at the next IndexDefs()->Update()); the current
    // index goes back to the default order. SIndexNotFound.
    void DeleteIndex(const QString& Name);
    const QString& IndexName() const { return FIndexName; }
    void SetIndexName(const QString& Value);
    const QString& IndexFieldNames() const { return FIndexFieldNames; }
    virtual void SetIndexFieldNames(const QString& Value);
    // Fields of the current index (0 in the default order).
    // Text keys of every index compare by UTF-16 code unit instead of AnsiCompareStr /
    // AnsiCompareText (order, key search, ranges and Locate on the index); off by default. On an
    // open dataset the indexes are sorted again.
    bool OrdinalKeys() const { return FOrdinalKeys; }
    void SetOrdinalKeys(bool Value);
    Integer IndexFieldCount() const;
    TField* IndexFields(Integer Index) const;
    void GetIndexNames(TStrings* List) const;

    // --- Keys and ranges --------------------------------------------------------------------------
    // Key editing (dsSetKey): SetKey clears the key buffer, EditKey keeps it; fields then write
    // the key. GotoKey moves to the first record matching the key on KeyFieldCount() leading
    // index fields; GotoNearest to the first not below it (above it with KeyExclusive).
    void SetKey();
    void EditKey();
    bool GotoKey();
    void GotoNearest();
    bool FindKey(const QVariantList& KeyValues);
    void FindNearest(const QVariantList& KeyValues);
    // Of the key buffer being edited or last edited; 0: the leading fields given a value.
    Integer KeyFieldCount() const;
    void SetKeyFieldCount(Integer Value);
    bool KeyExclusive() const;
    void SetKeyExclusive(bool Value);
    // A range on the current index's leading fields (SNoActiveIndex in the default order); then
    // First.
    void SetRange(const QVariantList& StartValues, const QVariantList& EndValues);
    void SetRangeStart();
    void SetRangeEnd();
    void EditRangeStart();
    void EditRangeEnd();
    void ApplyRange();
    void CancelRange();
    bool RangeActive() const { return FRangeActive; }

    // --- Cursors ----------------------------------------------------------------------------------
    // This dataset becomes another cursor over Source's records and change log. Reset: default
    // order, no range, no filter; KeepSettings: this dataset's own index, filter and range stay;
    // neither: Source's are copied.
    virtual void CloneCursor(TClientDataSet* Source, bool Reset, bool KeepSettings = false);

    // --- Data packets (DataPacket.cpp) ------------------------------------------------------------
    // The data in the binary form; assigning opens the dataset on the packet.
    QByteArray Data() const;
    void SetData(const QByteArray& Packet);
    // Appends the rows of a binary packet with the same fields to the open dataset (not logged);
    // HitEOF is kept for the provider (no more rows to fetch).
    void AppendData(const QByteArray& Packet, bool HitEOF);
    // The data as an XML packet (dfXMLUTF8 form); assigning opens the dataset on it.
    QString XMLData() const;
    void SetXMLData(const QString& Value);
    void SaveToStream(TStream& Stream, TDataPacketFormat Format = dfBinary) const;
    void LoadFromStream(TStream& Stream);
    void SaveToFile(const QString& FileName, TDataPacketFormat Format = dfBinary) const;
    void LoadFromFile(const QString& FileName);
    // The provider has no more rows (AppendData's HitEOF).
    bool HitEOF() const { return FHitEOF; }
    // Gives back the memory of the position cache (rebuilt as positions are asked for).
    void FreeRecordCache();

    // --- Provider (DBClientProvider.cpp; docs/provider.md) ----------------------------------------
    // The provider: the one set by SetProvider, else the component of the owner named
    // ProviderName (SMissingData when it does not resolve). Opening asks it for the first packet.
    const QString& ProviderName() const { return FProviderName; }
    void SetProviderName(const QString& Value);
    TDataSetProvider* Provider() const { return FProvider; }
    void SetProvider(TDataSetProvider* Value);
    bool HasProvider() const { return FProvider != nullptr || !FProviderName.isEmpty(); }
    // Rows per packet: -1 all, 0 the fields only.
    Integer PacketRecords() const { return FPacketRecords; }
    void SetPacketRecords(Integer Value) { FPacketRecords = Value < -1 ? -1 : Value; }
    // Moving past the last fetched row fetches the next packet.
    bool FetchOnDemand() const { return FFetchOnDemand; }
    void SetFetchOnDemand(bool Value) { FFetchOnDemand = Value; }
    // Fetches the next packet; the rows added (0 when the provider has no more).
    Integer GetNextPacket();
    bool ProviderEOF() const { return FHitEOF; }
    // Sent with the first packet and with Execute; output values come back.
    TParams* Params() const { return FParams.get(); }
    const QString& CommandText() const { return FCommandText; }
    virtual void SetCommandText(const QString& Value) { FCommandText = Value; }
    // Runs the provider's statement with CommandText and Params.
    virtual void Execute();
    // Counts the rows fetched so far.
    Integer RecordCount() const override;
    // Sends the pending changes to the provider, which applies them in one transaction; answers
    // the errors it reported. Once committed the applied rows leave the change log; each
    // reported row goes to OnReconcileError (raSkip when unassigned) with a dataset holding that
    // row (named as this dataset): OldValue, NewValue and CurValue (the database's row, read by
    // its key; unassigned for an insert or a row that is gone).
    virtual Integer ApplyUpdates(Integer MaxErrors);
    // Re-reads the current row by its key (SRecordChanged when it is gone). Refresh asks the
    // provider for the rows again and goes back to the row of the same key; both refuse while
    // changes are pending (SMustApplyUpdates).
    virtual void RefreshRecord();
    // Fetches the blob values the provider left out of the current record's packet
    // (poFetchBlobsOnDemand), read again by its key; reading such a field does it by itself. A
    // record inserted here has none; a failure raises and leaves them not fetched.
    void FetchBlobs();
    // False when the current record's value of Field is a blob not fetched yet (looked at
    // without fetching).
    bool BlobFetched(const TField* Field) const;
    TReconcileErrorEvent OnReconcileError;

    // --- Master link (DBClientMaster.cpp) ---------------------------------------------------------
    // A detail shows only the rows whose leading fields of the current index equal the master's
    // MasterFields (";"-separated, matched in order) of the master's current record, and follows
    // the master's scroll (a range on the current index, set again when the index changes). A
    // closed master, no source, no fields or no index: every row.
    TDataSource* MasterSource() const;
    void SetMasterSource(TDataSource* Value);
    const QString& MasterFields() const { return FMasterFields; }
    void SetMasterFields(const QString& Value);
    // Carried to the provider's events of the same name.
    TRemoteEvent BeforeGetRecords, AfterGetRecords, BeforeExecute, AfterExecute;
    TRemoteEvent BeforeApplyUpdates, AfterApplyUpdates;

protected:
    // Asks the provider for Count more rows (-1: all; the get-records events fire); the rows are
    // added unless Keep, asked once the packet arrived, answers False. The rows added.
    Integer FetchPacket(Integer Count, const std::function<bool()>& Keep);
    // GotoKey's search without the move: the visible position of the first record matching the
    // key buffer (-1 when none); key editing ends.
    Integer KeyPosition();
    void OpenCursor(bool InfoQuery) override;
    bool InternalFetchMore() override;
    bool InternalFetchBlobs(const QVariant* Slot) override;
    void DoAfterRefresh() override;
    void DoAfterOpen() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void InternalInitFieldDefs() override;
    void InternalOpen() override;
    void InternalClose() override;
    bool IsCursorOpen() const override;
    Integer InternalRecordCount() const override;
    const TRecordValues& InternalGetRecord(Integer Index) const override;
    Int64 InternalRecordId(Integer Index) const override;
    Integer InternalIndexOfId(Int64 Id) const override;
    Integer InternalPost(TRecordValues& Values, bool Inserting, Integer Index) override;
    void InternalDelete(Integer Index) override;
    void InternalRefresh() override;
    void InternalFilterChanged() override;
    const TRecordValues& InternalGetOldRecord(Integer Index) const override;
    bool InternalNewValueAssigned(Integer Index, Integer Slot) const override;
    Integer InternalLocate(const std::vector<TField*>& KeyFields, const QVariantList& KeyValues,
                           TLocateOptions Options, Integer From) override;

private:
    struct TIndex;
    struct TKeyBuffer;
    class TMasterLink;
    // The range of the master's current record (or none).
    void MasterChanged();

    TIndex* FindBuilt(const QString& Name) const;
    // IndexDefs()->Update(): definitions of indexes no longer built go, the two built-in ones are
    // there (on an open dataset).
    void UpdateIndexDefs();
    // The index of Def over the rows, sorted (SKeyViolation for a unique one with duplicates).
    std::unique_ptr<TIndex> MakeIndex(const TIndexDef& Def) const;
    // Sorts Index again after the rows changed elsewhere.
    void Revalidate(TIndex& Index) const;
    // MakeIndex kept among the named indexes (replacing one of the same name).
    TIndex* Build(const TIndexDef& Def);
    void ChooseIndex(TIndex* Index, const QString& Name, const QString& FieldNames);
    void RebuildView();
    void ViewChanged(bool GoFirst);
    // After this cursor changed the shared rows: the other cursors rebuild.
    void Changed();
    void SharedChanged();
    void Attach(std::shared_ptr<cds::TStore> Store);
    void Detach();
    void InsertInIndexes(cds::TRow* Row);
    void RemoveFromIndexes(const cds::TRow* Row);
    void InvalidateIndexes();
    void CheckUnique(const TRecordValues& Values, const cds::TRow* Self);
    void BeginKeyEdit(TKeyBuffer& Buffer, bool Clear);
    // Leading key values of Buffer on the current index.
    QVariantList KeyValuesOf(const TKeyBuffer& Buffer) const;
    // First visible position whose key is not below Key (above it when After).
    Integer SearchKey(const QVariantList& Key, bool After) const;
    void CheckIndex() const;
    // Opens on Store (a packet just read): the former data is dropped only now.
    void OpenOn(std::shared_ptr<cds::TStore> Store);
    // OpenOn with the field definitions taken from the packet's.
    void OpenOnPacket(std::shared_ptr<cds::TStore> Store);
        void AfterDataChange(cds::TRow* Follow);
    TDataSetProvider& CheckProvider() const;
    // Asks for Count rows; the first request of an open sends the command text and parameters.
    TProviderPacket Request(Integer Count, bool First);
    // The packet's rows added to the open dataset.
    Integer AddPacket(TProviderPacket& Packet);
    // "DEFAULT_ORDER" and "PRIMARY_KEY" of a first packet become index definitions.
    void TakePacketIndexes();
    // The stored row whose values (or original values) hold Slot; null when none does.
    cds::TRow* RowHolding(const QVariant* Slot) const;
    // Fetches the row's blobs not fetched yet (SMissingData without a provider).
    void FetchRowBlobs(cds::TRow& Row);
    // Every row's: before a packet is written, so that none is written as a null.
    void FetchAllBlobs() const;
    // InternalRefresh of a provider's rows.
    void RefreshFromProvider();
    // A reported row's action (OnReconcileError's, raSkip without one).
    TReconcileAction Reconcile(cds::TRow* Row, const TResolvedChange& Change, bool AskHandler);

    std::shared_ptr<cds::TStore> FStore;
    std::unique_ptr<TIndexDefs> FIndexDefs;
    std::vector<std::unique_ptr<TIndex>> FIndexes;
    std::unique_ptr<TIndex> FFieldsIndex;
    TIndex* FCurrent = nullptr;
    QString FIndexName;
    QString FIndexFieldNames;
    // The visible rows and the cached position of each row by id (the store's view).
    mutable cds::TView FView;
    std::unique_ptr<TKeyBuffer> FKey;
    std::unique_ptr<TKeyBuffer> FRangeStart;
    std::unique_ptr<TKeyBuffer> FRangeEnd;
    TKeyBuffer* FEditedKey = nullptr;
    bool FRangeActive = false;
    QVariantList FRangeLow;
    QVariantList FRangeHigh;
    bool FRangeLowExclusive = false;
    bool FRangeHighExclusive = false;
    TRecordValues FNullRecord;
    bool FLogChanges = true;
    bool FReadOnly = false;
    bool FOrdinalKeys = false;
    bool FHitEOF = true;
    bool FOpen = false;
    QString FProviderName;
    TDataSetProvider* FProvider = nullptr;
    Integer FPacketRecords = -1;
    bool FFetchOnDemand = true;
    std::unique_ptr<TParams> FParams;
    QString FCommandText;
    // The key of the row a provider's refresh goes back to.
    QString FRefreshKeyFields;
    QVariant FRefreshKey;
    std::unique_ptr<TMasterLink> FMasterLink;
    QString FMasterFields;
    // The range in force is the master link's.
    bool FMasterRange = false;
};
