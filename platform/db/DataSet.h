#pragma once
// TDataSet: the dataset state machine over a record interface that concrete datasets implement,
// with field definitions, bookmarks, filters, Locate/Lookup, calculated and lookup fields.
//
// The record interface (protected, pure virtual below): a concrete dataset holds its records
// and shows the base the *visible* ones (after its own order, range and filter) as positions
// 0..InternalRecordCount()-1. Each record is a TRecordValues with one slot per field definition
// (slot i = FieldDefs()->Items(i), a null is an invalid QVariant) and a stable Int64 id. The base
// keeps the current position, the edit buffer, the calculated values of the current record and
// all events; it calls InternalPost/InternalDelete to change records. Values in slots are stored
// in the type the field class keeps (see Fields.h). A reference from InternalGetRecord stays
// valid until the records change; a dataset that changes them by itself (sort, range, empty)
// calls Resync() afterwards.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/classes/Component.h"
#include "platform/db/DB.h"
#include "platform/db/Fields.h"

class TStrings;
class TFilterExpression;

// Info of TDataSet::DataEvent: the field for deFieldChange / deFocusControl, the distance for
// deDataSetScroll, the new state for deUpdateState, 0 otherwise.
using TDataEventInfo = std::intptr_t;

class TFieldDef : public TCollectionItem {
    TARNEX_CLASS(TFieldDef, TCollectionItem)
public:
    explicit TFieldDef(TCollection* ACollection);
    const QString& Name() const { return FName; }
    void SetName(const QString& Value);
    TFieldType DataType() const { return FDataType; }
    void SetDataType(TFieldType Value);
    Integer Size() const { return FSize; }
    void SetSize(Integer Value) { FSize = Value; }
    Integer Precision() const { return FPrecision; }
    void SetPrecision(Integer Value) { FPrecision = Value; }
    TFieldAttributes Attributes() const { return FAttributes; }
    void SetAttributes(TFieldAttributes Value) { FAttributes = Value; }
    bool Required() const { return FAttributes.Contains(faRequired); }
    void SetRequired(bool Value);
    // 1-based; Index + 1 unless set.
    Integer FieldNo() const;
    void SetFieldNo(Integer Value) { FFieldNo = Value; }
    bool InternalCalcField() const { return FInternalCalcField; }
    void SetInternalCalcField(bool Value) { FInternalCalcField = Value; }
    QString DisplayName() const override { return FName; }
    // The default field class of DataType (rtl::DefaultFieldClass).
    TFieldClass FieldClass() const;
    // A field of FieldClass owned by Owner, named after the definition (or FieldName), with its
    // size, precision, required and read-only attributes, added to the definitions' dataset.
    TField* CreateField(TComponent* Owner, const QString& FieldName = QString());
    void Assign(TPersistent* Source) override;

private:
    QString FName;
    TFieldType FDataType = ftUnknown;
    Integer FSize = 0;
    Integer FPrecision = 0;
    Integer FFieldNo = 0;
    TFieldAttributes FAttributes;
    bool FInternalCalcField = false;
};

class TFieldDefs : public TOwnedCollection {
    TARNEX_CLASS(TFieldDefs, TOwnedCollection)
public:
    explicit TFieldDefs(TDataSet* ADataSet);
    TDataSet* DataSet() const { return FDataSet; }
    TFieldDef* Items(Integer Index) const;
    TFieldDef* operator[](Integer Index) const { return Items(Index); }
    TFieldDef* AddFieldDef();
    // SDuplicateFieldName when Name exists (case ignored).
    TFieldDef* Add(const QString& Name, TFieldType DataType, Integer Size = 0, bool Required = false);
    // -1 when none; case ignored.
    Integer IndexOf(const QString& Name) const;
    TFieldDef* Find(const QString& Name) const;  // SFieldDefNotFound
    // Asks the dataset to describe its fields (InitFieldDefs) unless already updated.
    void Update();
    bool Updated() const { return FUpdated; }
    void SetUpdated(bool Value) { FUpdated = Value; }
    void GetItemNames(TStrings* List) const;

protected:
    using TOwnedCollection::Update;

private:
    TDataSet* FDataSet;
    bool FUpdated = false;
};

class TDataSet : public TComponent {
    TARNEX_CLASS(TDataSet, TComponent)
public:
    explicit TDataSet(TComponent* AOwner = nullptr);
    // A concrete dataset calls CloseForDestroy() in its own destructor (the record interface is
    // gone by the time this one runs); frees the fields it owns.
    ~TDataSet() override;

    // --- Opening ----------------------------------------------------------------------------------
    bool Active() const { return FState != dsInactive; }
    virtual void SetActive(bool Value);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    TDataSetState State() const { return FState; }
    bool Modified() const { return FModified; }
    void SetModified(bool Value) { FModified = Value; }
    // The dataset can be changed at all (descendants: read-only queries).
    virtual bool CanModify() const { return true; }
    // Forward-only: the dataset keeps no records behind the current one, so moving back (Prior,
    // MoveBy below 0, First away from the first record, RecNo backwards) raises
    // SDataSetUnidirectional.
    bool IsUniDirectional() const { return FUniDirectional; }

    // --- Position ---------------------------------------------------------------------------------
    bool Bof() const { return FBof; }
    bool Eof() const { return FEof; }
    bool IsEmpty() const;
    // 1-based position of the current record; -1 while inserting or without records.
    virtual Integer RecNo() const;
    // While inserting, the visible position the new record is shown at (0..RecordCount());
    // -1 in any other state.
    Integer InsertPosition() const;
    virtual void SetRecNo(Integer Value);
    // Visible records (fetching what is left first where the dataset fetches in parts).
    virtual Integer RecordCount() const;
    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    // Moves up to Distance records (posting an edit first); returns the distance moved.
    Integer MoveBy(Integer Distance);

    // --- Editing ----------------------------------------------------------------------------------
    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();
    void Refresh();
    // In edit or insert: UpdateRecord, then Post when modified, else Cancel. SDataSetClosed when
    // inactive.
    void CheckBrowseMode();
    // Asks the data links to write their pending edits (deUpdateRecord).
    void UpdateRecord();
    void ClearFields();
    // Insert/Append a record with Values (in field order; Null or unassigned leaves a field null)
    // and post it.
    void AppendRecord(const QVariantList& Values);
    void InsertRecord(const QVariantList& Values);
    // Writes Values into the fields of the record in edit or insert (SNotEditing otherwise).
    void SetFields(const QVariantList& Values);

    // --- Fields -----------------------------------------------------------------------------------
    TFieldDefs* FieldDefs() const { return FFieldDefs.get(); }
    TFields* Fields() const { return FFields.get(); }
    Integer FieldCount() const { return FFields->Count(); }
    TField* FindField(const QString& FieldName) const { return FFields->FindField(FieldName); }
    // SFieldNotFound with the name, in Portuguese, prefixed by the dataset's name.
    TField* FieldByName(const QString& FieldName) const { return FFields->FieldByName(FieldName); }
    // One name: its value; names separated by ";": an array of their values.
    QVariant FieldValues(const QString& FieldNames) const;
    void SetFieldValues(const QString& FieldNames, const QVariant& Value);
    void GetFieldNames(TStrings* List) const;
    // Fields were created from the definitions at open (no persistent fields).
    bool DefaultFields() const { return FDefaultFields; }
    void SetDefaultFields(bool Value) { FDefaultFields = Value; }
    // Recalculate calculated fields when a data field changes in edit/insert (default True).
    bool AutoCalcFields() const { return FAutoCalcFields; }
    void SetAutoCalcFields(bool Value) { FAutoCalcFields = Value; }

    // --- Bookmarks --------------------------------------------------------------------------------
    // Empty when there is no current record.
    TBookmark GetBookmark() const;
    // SInvalidBookmark / SRecordNotFound for a bookmark of another dataset, of a deleted record
    // or of one hidden by the filter.
    void GotoBookmark(const TBookmark& Bookmark);
    bool BookmarkValid(const TBookmark& Bookmark) const;
    // -1, 0, 1 by position; an empty bookmark sorts first.
    Integer CompareBookmarks(const TBookmark& A, const TBookmark& B) const;
    // Visible position of the bookmarked record (RecNo - 1); -1 when it is not visible.
    Integer BookmarkIndex(const TBookmark& Bookmark) const;
    void FreeBookmark(TBookmark& Bookmark) const { Bookmark.clear(); }
    TBookmark Bookmark() const { return GetBookmark(); }
    void SetBookmark(const TBookmark& Value) { GotoBookmark(Value); }

    // --- Filters ----------------------------------------------------------------------------------
    const QString& Filter() const { return FFilterText; }
    void SetFilter(const QString& Value) { SetFilterText(Value); }
    bool Filtered() const { return FFiltered; }
    void SetFiltered(bool Value);
    TFilterOptions FilterOptions() const { return FFilterOptions; }
    void SetFilterOptions(TFilterOptions Value);
    // Records that pass OnFilterRecord and the Filter text, regardless of Filtered.
    bool FindFirst();
    bool FindLast();
    bool FindNext();
    bool FindPrior();
    bool Found() const { return FFound; }

    // --- Search -----------------------------------------------------------------------------------
    // KeyValues: one value, or an array with one value per ";"-separated key field. Moves to the
    // first matching record (posting an edit first) and returns True; False leaves the position.
    virtual bool Locate(const QString& KeyFields, const QVariant& KeyValues, TLocateOptions Options = {});
    // The value (one result field) or array of values of the first matching record, without
    // moving; Null when none.
    virtual QVariant Lookup(const QString& KeyFields, const QVariant& KeyValues, const QString& ResultFields);

    // --- Data-aware controls ----------------------------------------------------------------------
    // Nested; while disabled no data event reaches the data sources; the last EnableControls
    // sends one deDataSetChange (deLayoutChange when the state changed meanwhile).
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return FDisableCount > 0; }
    bool IsLinkedTo(const TDataSource* DataSource) const;

    // --- Events -----------------------------------------------------------------------------------
    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    TDataSetNotifyEvent BeforeRefresh, AfterRefresh;
    TDataSetNotifyEvent OnNewRecord, OnCalcFields;
    TDataSetErrorEvent OnPostError, OnDeleteError, OnEditError;
    TFilterRecordEvent OnFilterRecord;

    // --- Used by fields ---------------------------------------------------------------------------
    // The slot of Field in the active record (state decides which record); an invalid QVariant
    // when null or when there is no current record.
    const QVariant& GetFieldValue(const TField* Field) const;
    // Stores Value (invalid QVariant: null) into the edit buffer (or the calculated values in
    // dsCalcFields); SNotEditing / SFieldReadOnly; then deFieldChange and OnChange.
    void SetFieldValue(TField* Field, const QVariant& Value);

    // Calls F with the record at visible position Index as the active record (in browse; in
    // edit or insert the current record keeps its edit buffer), with its calculated fields,
    // firing no event; the current record is active again afterwards. For views and exports.
    template <class Fn>
    void ForRecord(Integer Index, Fn&& F) {
        TRecordPeek Peek(this, Index);
        F();
    }

    // Streaming: persistent fields owned by Root are written inside the dataset's entry.
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
    // Opens the dataset when Active was read as True from a stream.
    void Loaded() override;

protected:
    // --- Record interface -------------------------------------------------------------------------
    // Fills FieldDefs() from the data source of the dataset (called on open when the definitions
    // are not marked Updated or there are none, and by FieldDefs()->Update()).
    virtual void InternalInitFieldDefs() = 0;
    // Opens the storage and builds the visible records (RecordAccepted when FilterActive()); the
    // fields exist and are bound when it runs.
    virtual void InternalOpen() = 0;
    // Also called when an open failed part-way, so it must accept a storage that never opened.
    virtual void InternalClose() = 0;
    virtual bool IsCursorOpen() const = 0;
    // Visible records so far.
    virtual Integer InternalRecordCount() const = 0;
    // The record at a visible position (0 <= Index < InternalRecordCount()).
    virtual const TRecordValues& InternalGetRecord(Integer Index) const = 0;
    virtual Int64 InternalRecordId(Integer Index) const = 0;
    // Visible position of the record with Id; -1 when deleted or not visible.
    virtual Integer InternalIndexOfId(Int64 Id) const = 0;
    // Stores Values as a new record (Inserting; Index is the visible position to insert before,
    // InternalRecordCount() to append) or over the record at Index; returns the visible position
    // of the stored record, -1 when it is no longer visible (filter, range). Values may be moved
    // from: the base drops its edit buffer afterwards.
    virtual Integer InternalPost(TRecordValues& Values, bool Inserting, Integer Index) = 0;
    virtual void InternalDelete(Integer Index) = 0;
    // Fetches more records where the dataset fetches in parts; False when there are no more.
    virtual bool InternalFetchMore() { return false; }
    // Reloads the records (Refresh).
    virtual void InternalRefresh() {}
    // Edit is about to copy the current record into the edit buffer (a server dataset may lock
    // the record here); an EDatabaseError goes through OnEditError.
    virtual void InternalEdit() {}
    // An edit or insert is being dropped (Cancel).
    virtual void InternalCancel() {}
    // What fields read in dsOldValue (TField::OldValue) for the record at Index: the stored
    // record by default; a dataset with a change log gives the original values.
    virtual const TRecordValues& InternalGetOldRecord(Integer Index) const {
        return InternalGetRecord(Index);
    }
    // What fields read in dsCurValue (TField::CurValue) for the record at Index: the stored
    // record by default (nullptr); a reconcile error's dataset gives the database's values.
    virtual const TRecordValues* InternalGetCurRecord(Integer Index) const {
        (void)Index;
        return nullptr;
    }
    // Whether the field in Slot of the record at Index has a new value (TField::NewValue outside
    // an edit reads unassigned when not): a dataset with a change log tells unchanged fields.
    virtual bool InternalNewValueAssigned(Integer Index, Integer Slot) const {
        (void)Index;
        (void)Slot;
        return true;
    }
    // The master source of a detail dataset (IsLinkedTo follows it); none by default.
    virtual TDataSource* GetDataSource() const { return nullptr; }
    // The filter changed (text, options, Filtered): rebuild the visible records with
    // RecordAccepted. Assigning OnFilterRecord alone does not call it (set Filtered again).
    virtual void InternalFilterChanged() {}
    // Fills a new record's values (all null by default) before OnNewRecord.
    virtual void InternalInitRecord(TRecordValues& Values) const;
    // Visible position of the first record from From on whose Fields equal Values; -1 when
    // none. Text fields honour loCaseInsensitive and loPartialKey (prefix), numbers compare by
    // value across types, a null key matches a null value. The default scans (calculated and
    // lookup keys through ForRecord); datasets with an index on the key fields override it.
    virtual Integer InternalLocate(const std::vector<TField*>& KeyFields, const QVariantList& KeyValues,
                                   TLocateOptions Options, Integer From);

    // --- Steps descendants may extend (call the base) ---------------------------------------------
    virtual void OpenCursor(bool InfoQuery);
    virtual void CloseCursor();
    // Creates the default fields from the definitions when there are no persistent fields.
    virtual void CreateFields();
    // Binds the fields to the definitions: FieldNo and slots; checks each field against its
    // definition (CheckFieldCompatibility). SFieldNotFound for a data field without definition.
    virtual void BindFields(bool Binding);
    virtual void CheckFieldCompatibility(TField* Field, TFieldDef* FieldDef);
    virtual void InitFieldDefs();
    virtual void SetFilterText(const QString& Value);
    virtual void DataEvent(TDataEvent Event, TDataEventInfo Info);
    virtual void DoBeforeOpen();
    virtual void DoAfterOpen();
    virtual void DoBeforeClose();
    virtual void DoAfterClose();
    virtual void DoBeforeInsert();
    virtual void DoAfterInsert();
    virtual void DoBeforeEdit();
    virtual void DoAfterEdit();
    virtual void DoBeforePost();
    virtual void DoAfterPost();
    virtual void DoBeforeCancel();
    virtual void DoAfterCancel();
    virtual void DoBeforeDelete();
    virtual void DoAfterDelete();
    virtual void DoBeforeScroll();
    virtual void DoAfterScroll();
    virtual void DoBeforeRefresh();
    virtual void DoAfterRefresh();
    virtual void DoOnNewRecord();
    virtual void DoOnCalcFields();

    // What reading a data field gives when its slot holds a TFieldDataError: raises EDatabaseError
    // with its message; a descendant may answer a value instead (an invalid QVariant: null).
    virtual const QVariant& FieldDataError(const TField* Field, const QVariant& Stored) const;
    // Fetches the blob values left out of the stored record that holds Slot (TBlobNotFetched);
    // false when no stored record holds it. A failure raises and leaves them not fetched.
    virtual bool InternalFetchBlobs(const QVariant* Slot) {
        (void)Slot;
        return false;
    }

    // --- Helpers for descendants ------------------------------------------------------------------
    // Only while inactive (SDataSetOpen).
    void SetUniDirectional(bool Value);
    // An open dataset goes on forward only from its current record.
    void ContinueUniDirectional() { FUniDirectional = true; }
    // SDataSetUnidirectional when IsUniDirectional.
    void CheckBiDirectional() const;
    // Close without events, for the destructor of a concrete dataset.
    void CloseForDestroy();
    // SDataSetClosed when inactive.
    void CheckActive() const;
    // SDataSetOpen when active.
    void CheckInactive() const;
    // A filter is in force (Filtered with a Filter text or OnFilterRecord).
    bool FilterActive() const;
    // Whether a record passes OnFilterRecord and the Filter text (state dsFilter meanwhile).
    bool RecordAccepted(const TRecordValues& Values);
    // After the records changed under the base (emptied, sorted, range): keeps the position on
    // the same record when it is still visible, else the nearest; recalculates; deDataSetChange.
    void Resync();
    // Number of slots of a record (field definitions).
    Integer SlotCount() const;
    // Calculated and lookup values of the record at Index, computed as for the current record.
    void CalculateFields(const TRecordValues* Record, TRecordValues& CalcValues);
    // Enters a state without telling anyone (dsCalcFields, dsFilter, dsOldValue, dsNewValue,
    // dsCurValue...; controls count as disabled meanwhile); returns the state to give back to
    // RestoreState.
    TDataSetState SetTempState(TDataSetState Value);
    void RestoreState(TDataSetState Value);
    // Key editing (dsSetKey) for datasets with indexes: with a buffer, the dataset goes from
    // browse to dsSetKey and fields read and write Buffer (sized SlotCount()); nullptr goes back
    // to browse (Post, Cancel and CheckBrowseMode do that too). The buffer stays the caller's.
    void SetKeyBuffer(TRecordValues* Buffer);
    // SFieldRequired for the first required, writable data field that is null (FocusControl
    // first); Post runs it before InternalPost.
    void CheckRequiredFields();
    // SDataSetReadOnly when CanModify() is false.
    void CheckCanModify() const;
    // Index of the current record among the visible ones (-1 without records).
    Integer CurrentIndex() const { return FCurrent; }
    // Fields were added, removed or reordered (open or not); open, the data sources hear
    // deFieldListChange.
    virtual void FieldListChanged();
    // Locate's search: the visible position of the first record matching (-1 when none), posting
    // an edit first; the current record stays.
    Integer LocateRecord(const QString& KeyFields, const QVariant& KeyValues, TLocateOptions Options);
    // Locate's move to a found position: the record becomes current, then after-scroll.
    void GotoLocated(Integer Index);

private:
    friend class TField;
    friend class TFields;
    friend class TFieldDefs;
    friend class TDataSource;

    class TRecordPeek {
    public:
        TRecordPeek(TDataSet* DataSet, Integer Index);
        ~TRecordPeek();
        TRecordPeek(const TRecordPeek&) = delete;
        TRecordPeek& operator=(const TRecordPeek&) = delete;

    private:
        TDataSet* FDataSet;
        const TRecordValues* FSavedRecord;
        TRecordValues* FSavedCalc;
        TRecordValues FCalc;
    };

    void SetState(TDataSetState Value);
    // The data slot of the active record (state decides which record).
    const QVariant& GetDataSlot(Integer Slot) const;
    // Reading a slot that holds TBlobNotFetched: the dataset fetches it (SBlobNotFetched when it
    // does not).
    const QVariant& FetchedValue(const TField* Field, const QVariant& Stored) const;
    // Runs Change (a filter setting), then prepares the filter again; on failure Undo and rethrow.
    void ChangeFilter(const std::function<void()>& Change, const std::function<void()>& Undo);
    // Moves to visible position Index (-1: none) and remembers its record id.
    void SetCurrent(Integer Index);
    // Fetches until Index is held or nothing is left; whether Index is held.
    bool FetchTo(Integer Index) const;
    void FetchAll() const;
    // Calculated values of the current record (stored record or edit buffer).
    void CalculateCurrent();
    const TRecordValues* CurrentRecord() const;
    void BeginInsertAppend();
    void EndInsertAppend(Integer InsertIndex, bool Appending);
    void DropEditBuffer();
    template <class Op>
    void CheckOperation(Op&& Operation, const TDataSetErrorEvent& ErrorEvent);
    // Compiles the Filter text when there is one (binding its fields when active).
    void PrepareFilter();
    void BindFilterFields();
    void ApplyFilterChange();
    bool CriteriaAccepted(Integer Index);
    bool FindRecord(bool Restart, bool GoForward);
    std::vector<TField*> FieldList(const QString& FieldNames) const;
    void AddDataSource(TDataSource* DataSource);
    void RemoveDataSource(TDataSource* DataSource);

    std::unique_ptr<TFieldDefs> FFieldDefs;
    std::unique_ptr<TFields> FFields;
    std::vector<TDataSource*> FDataSources;
    std::unique_ptr<TFilterExpression> FFilterExpr;
    std::vector<TField*> FFilterFields;
    QString FFilterText;
    TFilterOptions FFilterOptions;
    TDataSetState FState = dsInactive;
    TDataSetState FDisableState = dsInactive;
    // Current visible position; -1 without records; and the id of that record.
    Integer FCurrent = -1;
    Int64 FCurrentId = -1;
    // Record being edited or inserted, and where an insert goes.
    TRecordValues FEditValues;
    Integer FInsertIndex = -1;
    // The edit buffer holds the record being edited or inserted; an append goes to the end.
    bool FEditing = false;
    bool FAppending = false;
    // dsSetKey buffer (SetKeyBuffer), and the copy a field write in dsFilter goes to.
    TRecordValues* FKeyBuffer = nullptr;
    TRecordValues FFilterScratch;
    // Values of the calculated and lookup fields of the current record.
    TRecordValues FCalcValues;
    Integer FCalcCount = 0;
    // Set while a record other than the current one is active (filter, calculation, peek).
    const TRecordValues* FActiveRecord = nullptr;
    TRecordValues* FActiveCalc = nullptr;
    Integer FDisableCount = 0;
    bool FBof = true;
    bool FEof = true;
    bool FModified = false;
    bool FFiltered = false;
    bool FFound = false;
    bool FDefaultFields = false;
    bool FAutoCalcFields = true;
    bool FInternalCalc = false;
    bool FUniDirectional = false;
    bool FStreamedActive = false;
    // OpenCursor runs (a lookup dataset that refers back is not opened again).
    bool FOpening = false;
    TDataEvent FEnableEvent = deDataSetChange;
};
