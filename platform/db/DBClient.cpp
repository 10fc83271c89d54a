/*
 * Runs a dataset whose records live in memory, in a store that several cursors may share. Each
 * cursor has its own indexes, range and view of visible rows; the store has the rows and the
 * change log. Opening needs an attached store, then builds the indexes and last the view. A post
 * or delete takes the row out of the indexes, changes the store and corrects this cursor's view,
 * while Changed makes the other cursors rebuild theirs before removed rows are freed. Key searches
 * and ranges work on the current index. Packets are read into a store of their own.
 */
#include "platform/db/DBClient.h"

#include <algorithm>
#include <numeric>

#include "platform/classes/Stream.h"
#include "platform/classes/StringList.h"
#include "platform/db/ClientStore.h"
#include "platform/db/DBClientMaster.h"
#include "platform/db/DataPacket.h"
#include "platform/db/IndexKeys.h"
#include "platform/db/Params.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Variant.h"

using namespace dbkeys;

namespace {

const QString DefaultOrderName = QStringLiteral("DEFAULT_ORDER");
const QString ChangeIndexName = QStringLiteral("CHANGEINDEX");

bool IsBuiltIn(const QString& Name) {
    return rtl::AnsiSameText(Name, DefaultOrderName) || rtl::AnsiSameText(Name, ChangeIndexName);
}

// The provider's key index: a definition built only when chosen.
bool BuiltOnChoice(const QString& Name) {
    return rtl::AnsiSameText(Name, QStringLiteral("PRIMARY_KEY"));
}

bool SameValue(const QVariant& A, const QVariant& B) {
    const bool NullA = IsNullValue(A);
    const bool NullB = IsNullValue(B);
    if (NullA || NullB)
        return NullA == NullB;
    return A == B;
}

}  // namespace

// The store's key index with its definition.
struct TClientDataSet::TIndex : cds::TKeyIndex {
    TIndexDef Def;
    std::vector<TIndexColumn> Columns;
    // "CHANGEINDEX": ordered by the changes, not by keys.
    bool ChangeOrder = false;

    bool Unique() const { return Def.Options().Contains(ixUnique) || Def.Options().Contains(ixPrimary); }
};

// Values has one slot per field of the record, not per key field; KeyValuesOf picks out the slots
// of the current index.
struct TClientDataSet::TKeyBuffer {
    TRecordValues Values;
    // 0 means that KeyValuesOf works out the count from the values that are set.
    Integer FieldCount = 0;
    // Leaves out the rows equal to the key, at a range end or in GotoNearest.
    bool Exclusive = false;
};

// --- Index definitions ------------------------------------------------------------------------------

void TClientDataSet::UpdateIndexDefs() {
    if (!Active())
        return;
    auto& Items = FIndexDefs->FItems;
    for (auto It = Items.begin(); It != Items.end();) {
        // A definition whose index is no longer built is dropped, as after DeleteIndex. The
        // built-in names and PRIMARY_KEY stay, since they are built only when chosen.
        if (!IsBuiltIn((*It)->Name()) && !BuiltOnChoice((*It)->Name()) && FindBuilt((*It)->Name()) == nullptr)
            It = Items.erase(It);
        else
            ++It;
    }
    for (const QString& Name : {DefaultOrderName, ChangeIndexName}) {
        if (FIndexDefs->IndexOf(Name) < 0) {
            auto Def = std::make_unique<TIndexDef>();
            Def->FName = Name;
            Items.push_back(std::move(Def));
        }
    }
}

// --- The dataset ------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TClientDataSet) {
    P.Boolean("LogChanges", &TClientDataSet::LogChanges, &TClientDataSet::SetLogChanges).Default(true);
    P.Boolean("ReadOnly", &TClientDataSet::ReadOnly, &TClientDataSet::SetReadOnly).Default(false);
    P.String("IndexName", &TClientDataSet::IndexName, &TClientDataSet::SetIndexName);
    P.String("IndexFieldNames", &TClientDataSet::IndexFieldNames, &TClientDataSet::SetIndexFieldNames);
    P.Collection("Params", &TClientDataSet::Params);
}

TClientDataSet::TClientDataSet(TComponent* AOwner)
    : TDataSet(AOwner),
      FIndexDefs(new TIndexDefs(this, [this] { UpdateIndexDefs(); })),
      FKey(std::make_unique<TKeyBuffer>()),
      FRangeStart(std::make_unique<TKeyBuffer>()),
      FRangeEnd(std::make_unique<TKeyBuffer>()),
      FParams(std::make_unique<TParams>(this)) {}

// Detach must run even if the close did not: another cursor's Changed would otherwise call this
// one after it is gone. A second Detach does nothing.
TClientDataSet::~TClientDataSet() {
    CloseForDestroy();
    Detach();
}

// The cursor joins the store's list, through which Changed reaches it. It leaves the old store
// first, so it is in one list at a time.
void TClientDataSet::Attach(std::shared_ptr<cds::TStore> Store) {
    Detach();
    FStore = std::move(Store);
    FStore->Cursors.push_back(this);
}

void TClientDataSet::Detach() {
    if (!FStore)
        return;
    auto& C = FStore->Cursors;
    C.erase(std::remove(C.begin(), C.end(), this), C.end());
    FStore.reset();
}

// --- Structure --------------------------------------------------------------------------------------

void TClientDataSet::CreateDataSet() {
    CheckInactive();
    // With no definitions given, they are made from the data fields; other kinds of field are left
    // out and take no slot in the stored record.
    if (FieldDefs()->Count() == 0) {
        for (TField* F : *Fields()) {
            if (F->FieldKind() != fkData)
                continue;
            TFieldDef* Def = FieldDefs()->Add(F->FieldName(), F->DataType(), F->Size(), F->Required());
            if (const auto* Bcd = dynamic_cast<const TBCDField*>(F))
                Def->SetPrecision(Bcd->Precision());
            else if (const auto* FmtBcd = dynamic_cast<const TFMTBCDField*>(F))
                Def->SetPrecision(FmtBcd->Precision());
        }
    }
    if (FieldDefs()->Count() == 0)
        rtl::DatabaseError(rtl::cdsmsg::SMissingData, this);
    FieldDefs()->SetUpdated(true);
    auto Store = std::make_shared<cds::TStore>();
    Store->SlotCount = FieldDefs()->Count();
    OpenOn(std::move(Store));
}

// Close comes before Attach because closing detaches the current store and would take the new one
// with it. If Open raises, the cursor leaves the new store again, so a failed open keeps no tie to
// it.
void TClientDataSet::OpenOn(std::shared_ptr<cds::TStore> Store) {
    Close();
    Attach(std::move(Store));
    try {
        Open();
    } catch (...) {
        Detach();
        throw;
    }
}

// Rows and log both go, so neither UndoLastChange nor CancelUpdates can bring the rows back. The
// view is rebuilt before Changed, which frees the removed rows that the view still pointed at.
void TClientDataSet::EmptyDataSet() {
    CheckActive();
    if (State() == dsEdit || State() == dsInsert)
        Cancel();
    FStore->Clear();
    for (auto& I : FIndexes) {
        I->Rows.clear();
        I->Valid = true;
    }
    if (FFieldsIndex) {
        FFieldsIndex->Rows.clear();
        FFieldsIndex->Valid = true;
    }
    RebuildView();
    Resync();
    Changed();
}

QVariant TClientDataSet::GetAggregateValue(const QString& Name) const {
    (void)Name;
    rtl::DatabaseError(rtl::cdsmsg::SNoAggregates, this);
}

// --- Record interface -------------------------------------------------------------------------------

void TClientDataSet::InternalInitFieldDefs() {
    // A store read from a packet brings its own definitions. One made by CreateDataSet has none
    // yet and leaves the dataset's in place.
    if (FStore && !FStore->Defs.empty()) {
        FieldDefs()->Clear();
        for (const cds::TFieldInfo& Info : FStore->Defs) {
            TFieldDef* Def = FieldDefs()->AddFieldDef();
            Def->SetName(Info.Name);
            Def->SetDataType(Info.DataType);
            Def->SetSize(Info.Size);
            Def->SetPrecision(Info.Precision);
            Def->SetAttributes(Info.Attributes);
        }
    }
}

void TClientDataSet::InternalOpen() {
    if (!FStore)
        rtl::DatabaseError(rtl::cdsmsg::SMissingData, this);
    if (FStore->SlotCount != SlotCount())
        rtl::DatabaseError(rtl::cdsmsg::SMissingData, this);
    if (FStore->Defs.empty()) {
        for (Integer i = 0; i < FieldDefs()->Count(); ++i) {
            const TFieldDef* Def = FieldDefs()->Items(i);
            FStore->Defs.push_back(
                {Def->Name(), Def->DataType(), Def->Size(), Def->Precision(), Def->Attributes()});
        }
    }
    FNullRecord.assign(static_cast<size_t>(SlotCount()), QVariant());
    FOpen = true;
    FRangeActive = false;
    FIndexes.clear();
    FFieldsIndex.reset();
    FCurrent = nullptr;
    // The built-in orders and PRIMARY_KEY are skipped here and made only if chosen. A unique index
    // over rows with equal keys raises in Build, and the open fails.
    for (Integer i = 0; i < FIndexDefs->Count(); ++i) {
        const TIndexDef* Def = FIndexDefs->Items(i);
        if (!IsBuiltIn(Def->Name()) && !BuiltOnChoice(Def->Name()))
            Build(*Def);
    }
    FIndexDefs->Update();
    // IndexName is looked at before IndexFieldNames. A name with neither an index nor a definition
    // leaves FCurrent null, which is the default order.
    if (!FIndexName.isEmpty()) {
        if (TIndex* I = FindBuilt(FIndexName))
            FCurrent = I;
        else if (FIndexDefs->IndexOf(FIndexName) >= 0)
            FCurrent = Build(*FIndexDefs->Find(FIndexName));
    } else if (!FIndexFieldNames.isEmpty()) {
        // The index for field names lives outside FIndexes and has no options, so CheckUnique
        // doesn't see it and it can't refuse a post.
        TIndexDef Def;
        Def.FName = FIndexFieldNames;
        Def.FFields = FIndexFieldNames;
        FFieldsIndex = MakeIndex(Def);
        FCurrent = FFieldsIndex.get();
    }
    RebuildView();
}

void TClientDataSet::InternalClose() {
    FOpen = false;
    // The view and the indexes point into the store, so they are emptied before Detach, which may
    // free it.
    FView.Clear();
    FIndexes.clear();
    FFieldsIndex.reset();
    FCurrent = nullptr;
    FRangeActive = false;
    FEditedKey = nullptr;
    Detach();
}

bool TClientDataSet::IsCursorOpen() const {
    return FOpen;
}

Integer TClientDataSet::InternalRecordCount() const {
    return FView.Count();
}

const TRecordValues& TClientDataSet::InternalGetRecord(Integer Index) const {
    return FView.Rows[static_cast<size_t>(Index)]->Values;
}

Int64 TClientDataSet::InternalRecordId(Integer Index) const {
    return FView.Rows[static_cast<size_t>(Index)]->Id;
}

Integer TClientDataSet::InternalIndexOfId(Int64 Id) const {
    return FStore ? FView.IndexOfId(*FStore, Id) : -1;
}

const TRecordValues& TClientDataSet::InternalGetOldRecord(Integer Index) const {
    const cds::TRow* Row = FView.Rows[static_cast<size_t>(Index)];
    if (Row->Original)
        return *Row->Original;
    return Row->Status == usInserted ? FNullRecord : Row->Values;
}

// Slots are compared only for a modified row; for an unmodified, inserted or deleted one each slot
// counts as assigned.
bool TClientDataSet::InternalNewValueAssigned(Integer Index, Integer Slot) const {
    const cds::TRow* Row = FView.Rows[static_cast<size_t>(Index)];
    if (Row->Status != usModified || !Row->Original)
        return true;
    const auto S = static_cast<size_t>(Slot);
    return !SameValue(Row->Values[S], (*Row->Original)[S]);
}

// --- Views --------------------------------------------------------------------------------------------

void TClientDataSet::RebuildView() {
    const bool Filtering = FilterActive();
    // Each branch below filters with this, so a deleted or filtered row can't reach the view in
    // any order.
    auto Take = [&](const cds::TRow* R) { return !R->Deleted && (!Filtering || RecordAccepted(R->Values)); };
    if (FCurrent == nullptr) {
        FView.Collect(*FStore, FStore->Order.begin(), FStore->Order.end(), Take);
    } else if (FCurrent->ChangeOrder) {
        std::vector<cds::TRow*> Rows;
        for (cds::TRow* R : FStore->Order)
            if (!R->Deleted)
                Rows.push_back(R);
        // Rows without a logged change have ChangeSeq 0 and come first, in default order. With
        // numbers 0, 3, 0, 1 the rows appear as first, third, fourth, second.
        std::stable_sort(Rows.begin(), Rows.end(),
                         [](const cds::TRow* A, const cds::TRow* B) { return A->ChangeSeq < B->ChangeSeq; });
        FView.Collect(*FStore, Rows.begin(), Rows.end(), Take);
    } else {
        Revalidate(*FCurrent);
        auto First = FCurrent->Rows.begin();
        auto Last = FCurrent->Rows.end();
        if (FRangeActive) {
            const TKeys& Keys = FCurrent->Keys;
            // For keys 1, 2, 2, 3, 5 and a range from 2 to 3, First stops at position 1 and Last
            // at 4. With both ends exclusive both stop at 3, which is empty. The second search
            // starts at First, so an upper end below the lower one also gives an empty range.
            First = std::partition_point(First, Last, [&](const cds::TRow* R) {
                const int C = CompareToKey(R->Values, FRangeLow, Keys);
                return FRangeLowExclusive ? C <= 0 : C < 0;
            });
            Last = std::partition_point(First, Last, [&](const cds::TRow* R) {
                const int C = CompareToKey(R->Values, FRangeHigh, Keys);
                return FRangeHighExclusive ? C < 0 : C <= 0;
            });
        }
        FView.Collect(*FStore, First, Last, Take);
    }
}

void TClientDataSet::ViewChanged(bool GoFirst) {
    if (!Active())
        return;
    Resync();
    if (GoFirst)
        First();
}

void TClientDataSet::Changed() {
    if (!FStore)
        return;
    // Held here so that the store outlives the calls even if this cursor lets it go. The list is
    // copied because a cursor that attaches or detaches changes it.
    const std::shared_ptr<cds::TStore> Store = FStore;
    const std::vector<TClientDataSet*> Others = Store->Cursors;
    for (TClientDataSet* D : Others)
        if (D != this)
            D->SharedChanged();
    // No view holds the removed rows any more.
    Store->ReleaseRemoved();
}

void TClientDataSet::SharedChanged() {
    if (!FOpen)
        return;
    // The edited row is remembered by id, since its position means nothing after the rebuild. An
    // insert has no row in the store yet, so it needs no check.
    const Integer At = CurrentIndex();
    const Int64 EditedId =
        State() == dsEdit && At >= 0 && At < FView.Count() ? FView.Rows[static_cast<size_t>(At)]->Id : -1;
    InvalidateIndexes();
    RebuildView();
    // The record being edited is gone: the edit has nothing left to post to.
    if (EditedId >= 0 && InternalIndexOfId(EditedId) < 0)
        Cancel();
    Resync();
}

// Only marks them. The row pointers in a marked index may no longer be good, so it must go through
// Revalidate, which makes a new list without reading the old.
void TClientDataSet::InvalidateIndexes() {
    for (auto& I : FIndexes)
        I->Valid = false;
    if (FFieldsIndex)
        FFieldsIndex->Valid = false;
}

void TClientDataSet::InternalRefresh() {
    if (FOpen && HasProvider())
        RefreshFromProvider();
    else if (FOpen)
        RebuildView();
}

void TClientDataSet::InternalFilterChanged() {
    if (FOpen)
        RebuildView();
}

// --- Indexes ------------------------------------------------------------------------------------------

TClientDataSet::TIndex* TClientDataSet::FindBuilt(const QString& Name) const {
    for (const auto& I : FIndexes)
        if (rtl::AnsiSameText(I->Def.Name(), Name))
            return I.get();
    return nullptr;
}

// Makes an index apart from the ones in use, so a bad field or an equal key raises before the
// caller has replaced anything.
std::unique_ptr<TClientDataSet::TIndex> TClientDataSet::MakeIndex(const TIndexDef& Def) const {
    auto Index = std::make_unique<TIndex>();
    Index->Def = Def;
    if (rtl::AnsiSameText(Def.Name(), ChangeIndexName)) {
        Index->ChangeOrder = true;
    } else {
        Index->Columns = ParseIndexColumns(Def.ColumnsText());
        if (Index->Columns.empty())
            rtl::DatabaseErrorFmt(rtl::dbmsg::SFieldNotFound, {Def.Fields()}, this);
        for (const TIndexColumn& C : Index->Columns) {
            const Integer Slot = FieldDefs()->IndexOf(C.Name);
            if (Slot < 0)
                rtl::DatabaseErrorFmt(rtl::dbmsg::SFieldNotFound, {C.Name}, this);
            TKeyField K;
            K.Slot = Slot;
            K.Kind = KindOf(FieldDefs()->Items(Slot)->DataType());
            K.TypeId = StorageTypeId(K.Kind);
            K.Descending = C.Descending || Def.Options().Contains(ixDescending);
            K.CaseInsensitive = C.CaseInsensitive || Def.Options().Contains(ixCaseInsensitive);
            K.Ordinal = FOrdinalKeys;
            Index->Keys.push_back(K);
        }
    }
    if (FStore) {
        Index->Build(*FStore);
        if (Index->Unique()) {
            if (const cds::TRow* Dup = Index->FirstDuplicate())
                rtl::DatabaseErrorFmt(rtl::dbmsg::SKeyViolation,
                                      {KeyText(Dup->Values, Index->Keys, FieldDefs())}, this);
        }
    }
    Index->Valid = true;
    return Index;
}

// Moves the new index into the same object, so FCurrent and other pointers to it stay good. The
// keys are made again too, which is how a change of FOrdinalKeys takes effect.
void TClientDataSet::Revalidate(TIndex& Index) const {
    if (!Index.Valid)
        Index = std::move(*MakeIndex(Index.Def));
}

TClientDataSet::TIndex* TClientDataSet::Build(const TIndexDef& Def) {
    std::unique_ptr<TIndex> Index = MakeIndex(Def);
    TIndex* Result = Index.get();
    for (auto& Existing : FIndexes) {
        if (rtl::AnsiSameText(Existing->Def.Name(), Def.Name())) {
            // The old object is destroyed by the assignment below, so the current index must point
            // to its successor first.
            if (FCurrent == Existing.get())
                FCurrent = Result;
            Existing = std::move(Index);
            return Result;
        }
    }
    FIndexes.push_back(std::move(Index));
    return Result;
}

// The definition is added last, after Build, so an index that can't be made leaves none behind.
// While closed only the text of the field list is parsed; the field names are checked when the
// dataset opens.
void TClientDataSet::AddIndex(const QString& Name, const QString& Fields, TIndexOptions Options,
                              const QString& DescFields, const QString& CaseInsFields, Integer GroupingLevel) {
    if (Options.Contains(ixExpression))
        rtl::DatabaseErrorFmt(rtl::dbmsg::SIndexExpression, {Fields}, this);
    if (FIndexDefs->IndexOf(Name) >= 0 || IsBuiltIn(Name))
        rtl::DatabaseErrorFmt(rtl::dbmsg::SDuplicateIndexName, {Name}, this);
    TIndexDef Def;
    Def.FName = Name;
    Def.FFields = Fields;
    Def.FOptions = Options;
    Def.FDescFields = DescFields;
    Def.FCaseInsFields = CaseInsFields;
    Def.FGroupingLevel = GroupingLevel;
    if (FOpen)
        Build(Def);
    else if (ParseIndexColumns(Fields).empty())
        rtl::DatabaseErrorFmt(rtl::dbmsg::SFieldNotFound, {Fields}, this);
    FIndexDefs->FItems.push_back(std::make_unique<TIndexDef>(Def));
}

void TClientDataSet::DeleteIndex(const QString& Name) {
    TIndex* I = FindBuilt(Name);
    if (I == nullptr) {
        if (FOpen || FIndexDefs->IndexOf(Name) < 0)
            rtl::DatabaseErrorFmt(rtl::dbmsg::SIndexNotFound, {Name}, this);
        auto& Items = FIndexDefs->FItems;
        Items.erase(Items.begin() + FIndexDefs->IndexOf(Name));
        return;
    }
    if (FCurrent == I)
        ChooseIndex(nullptr, QString(), QString());
    FIndexes.erase(std::find_if(FIndexes.begin(), FIndexes.end(), [&](const auto& P) { return P.get() == I; }));
}

void TClientDataSet::SetIndexName(const QString& Value) {
    // While closed the name is only kept for InternalOpen. Setting a name clears the field names,
    // and the other way round, as one order applies at a time.
    if (!FOpen) {
        FIndexName = Value;
        if (!Value.isEmpty())
            FIndexFieldNames.clear();
        return;
    }
    if (Value.isEmpty() || rtl::AnsiSameText(Value, DefaultOrderName)) {
        ChooseIndex(nullptr, Value, QString());
        return;
    }
    TIndex* I = FindBuilt(Value);
    if (I == nullptr) {
        if (rtl::AnsiSameText(Value, ChangeIndexName)) {
            TIndexDef Def;
            Def.FName = ChangeIndexName;
            I = Build(Def);
        } else {
            I = Build(*FIndexDefs->Find(Value));
        }
    }
    ChooseIndex(I, Value, QString());
}

void TClientDataSet::SetIndexFieldNames(const QString& Value) {
    if (!FOpen) {
        FIndexFieldNames = Value;
        if (!Value.isEmpty())
            FIndexName.clear();
        return;
    }
    if (rtl::Trim(Value).isEmpty()) {
        ChooseIndex(nullptr, QString(), QString());
        return;
    }
    // A pending edit is posted before the index is made, so that the index holds it.
    CheckBrowseMode();
    TIndexDef Def;
    Def.FName = Value;
    Def.FFields = Value;
    FFieldsIndex = MakeIndex(Def);
    ChooseIndex(FFieldsIndex.get(), QString(), Value);
}

void TClientDataSet::SetOrdinalKeys(bool Value) {
    if (Value == FOrdinalKeys)
        return;
    if (FOpen)
        CheckBrowseMode();
    FOrdinalKeys = Value;
    if (!FOpen)
        return;
    // Each key holds the flag it was made with, so the indexes must be made again. The range is
    // dropped, as its ends were set under the other way of comparing.
    InvalidateIndexes();
    FRangeActive = false;
    RebuildView();
    ViewChanged(false);
}

void TClientDataSet::ChooseIndex(TIndex* Index, const QString& Name, const QString& FieldNames) {
    if (Active())
        CheckBrowseMode();
    FIndexName = Name;
    FIndexFieldNames = FieldNames;
    FCurrent = Index;
    if (FFieldsIndex && Index != FFieldsIndex.get())
        FFieldsIndex.reset();
    // The range ends are values for the old index's fields and say nothing about the new one's.
    FRangeActive = false;
    FMasterRange = false;
    if (!FOpen)
        return;
    RebuildView();
    ViewChanged(false);
    // A master link ranges the new index.
    if (FMasterLink != nullptr)
        MasterChanged();
}

Integer TClientDataSet::IndexFieldCount() const {
    return FCurrent == nullptr ? 0 : static_cast<Integer>(FCurrent->Keys.size());
}

TField* TClientDataSet::IndexFields(Integer Index) const {
    if (Index < 0 || Index >= IndexFieldCount())
        rtl::DatabaseError(rtl::dbmsg::SFieldIndexError, this);
    return FieldByName(FieldDefs()->Items(FCurrent->Keys[static_cast<size_t>(Index)].Slot)->Name());
}

void TClientDataSet::GetIndexNames(TStrings* List) const {
    List->Clear();
    for (Integer i = 0; i < FIndexDefs->Count(); ++i)
        List->Add(FIndexDefs->Items(i)->Name());
    for (const QString& Name : {DefaultOrderName, ChangeIndexName})
        if (FIndexDefs->IndexOf(Name) < 0)
            List->Add(Name);
}

// Row must already hold its final values, since they decide its place. An index marked invalid is
// passed over: its next Build takes the row from the store.
void TClientDataSet::InsertInIndexes(cds::TRow* Row) {
    auto Insert = [&](TIndex& I) {
        if (!I.ChangeOrder && I.Valid)
            I.Insert(Row);
    };
    for (auto& I : FIndexes)
        Insert(*I);
    if (FFieldsIndex)
        Insert(*FFieldsIndex);
}

void TClientDataSet::RemoveFromIndexes(const cds::TRow* Row) {
    auto Remove = [&](TIndex& I) {
        if (!I.ChangeOrder && I.Valid)
            I.Remove(Row);
    };
    for (auto& I : FIndexes)
        Remove(*I);
    if (FFieldsIndex)
        Remove(*FFieldsIndex);
}

void TClientDataSet::CheckUnique(const TRecordValues& Values, const cds::TRow* Self) {
    for (auto& Owned : FIndexes) {
        TIndex& I = *Owned;
        // A row posted with its key unchanged can't cause a new duplicate, so no search is made.
        if (!I.Unique() || (Self != nullptr && CompareRecords(Self->Values, Values, I.Keys) == 0))
            continue;
        Revalidate(I);
        if (I.FindKey(Values, Self) != nullptr)
            rtl::DatabaseErrorFmt(rtl::dbmsg::SKeyViolation, {KeyText(Values, I.Keys, FieldDefs())}, this);
    }
}

// --- Posting ------------------------------------------------------------------------------------------

Integer TClientDataSet::InternalPost(TRecordValues& Values, bool Inserting, Integer Index) {
    cds::TStore& S = *FStore;
    cds::TRow* Row = Inserting ? nullptr : FView.Rows[static_cast<size_t>(Index)];
    // Comes before any change to the rows, so a key violation leaves them and the log as they
    // were.
    CheckUnique(Values, Row);
    if (Inserting) {
        // Only in default order does the position asked for mean a place in the store. With an
        // index chosen, or at the end of the view, the row is added last.
        cds::TRow* Before =
            FCurrent == nullptr && Index < FView.Count() ? FView.Rows[static_cast<size_t>(Index)] : nullptr;
        Row = S.NewRow(std::move(Values), Before);
        if (FLogChanges)
            S.LogInsert(Row);
    } else {
        // The order matters: the indexes find the row by its old key, LogEdit copies the old
        // values, and only then are the new ones swapped in.
        RemoveFromIndexes(Row);
        if (FLogChanges)
            S.LogEdit(Row);
        Row->Values.swap(Values);
    }
    InsertInIndexes(Row);
    // Changed leaves this cursor out; its own view is corrected below by moving one row instead of
    // rebuilding all.
    Changed();
    // Where the row is now among the visible ones.
    const bool Visible = !FilterActive() || RecordAccepted(Row->Values);
    const bool InRange = !FRangeActive || FCurrent == nullptr ||
                         ((FRangeLowExclusive ? CompareToKey(Row->Values, FRangeLow, FCurrent->Keys) > 0
                                              : CompareToKey(Row->Values, FRangeLow, FCurrent->Keys) >= 0) &&
                          (FRangeHighExclusive ? CompareToKey(Row->Values, FRangeHigh, FCurrent->Keys) < 0
                                               : CompareToKey(Row->Values, FRangeHigh, FCurrent->Keys) <= 0));
    // The edited row may be out of order with its new key, so it comes out before SortedPos
    // searches the rest.
    if (!Inserting)
        FView.Erase(S, Index);
    if (!Visible || !InRange) {
        FView.Forget(S, Row);
        return -1;
    }
    // Default order keeps the row where it was. In change order it goes last, since a logged post
    // has the highest change number.
    Integer Pos;
    if (FCurrent == nullptr)
        Pos = std::min(Index, FView.Count());
    else if (FCurrent->ChangeOrder)
        Pos = FView.Count();
    else
        Pos = FView.SortedPos(Row, *FCurrent);
    FView.Insert(S, Pos, Row);
    return Pos;
}

void TClientDataSet::InternalDelete(Integer Index) {
    cds::TStore& S = *FStore;
    cds::TRow* Row = FView.Rows[static_cast<size_t>(Index)];
    // The row leaves indexes and view first, because with the log off Changed frees it. With the
    // log on it stays in the store, marked deleted.
    RemoveFromIndexes(Row);
    FView.Erase(S, Index);
    if (FLogChanges)
        S.LogDelete(Row);
    else
        S.RemoveRow(Row);
    Changed();
}

// --- Change log ---------------------------------------------------------------------------------------

Integer TClientDataSet::ChangeCount() const {
    return FStore ? FStore->ChangeCount() : 0;
}

TUpdateStatus TClientDataSet::UpdateStatus() const {
    if (State() == dsInsert)
        return usInserted;
    const Integer I = CurrentIndex();
    if (!FOpen || I < 0)
        return usUnmodified;
    return FView.Rows[static_cast<size_t>(I)]->Status;
}

TUpdateStatus TClientDataSet::UpdateStatusAt(Integer Index) const {
    if (!FOpen || Index < 0 || Index >= FView.Count())
        return usUnmodified;
    return FView.Rows[static_cast<size_t>(Index)]->Status;
}

// For changes that may touch many rows, so everything is rebuilt. Follow is found again by its id,
// since positions have moved; if a filter or range hides it, the cursor stays where Resync put it.
// Changed comes last, as it frees the rows the old view still held.
void TClientDataSet::AfterDataChange(cds::TRow* Follow) {
    InvalidateIndexes();
    RebuildView();
    Resync();
    if (Follow != nullptr) {
        const Integer Pos = InternalIndexOfId(Follow->Id);
        if (Pos >= 0)
            SetRecNo(Pos + 1);
    }
    Changed();
}

void TClientDataSet::MergeChangeLog() {
    CheckActive();
    CheckBrowseMode();
    FStore->Merge();
    AfterDataChange(nullptr);
}

void TClientDataSet::CancelUpdates() {
    CheckActive();
    if (State() == dsEdit || State() == dsInsert)
        Cancel();
    FStore->CancelAll();
    AfterDataChange(nullptr);
}

void TClientDataSet::RevertRecord() {
    CheckActive();
    // With an edit open only that edit is dropped; changes already logged for the row stay until a
    // second call.
    if (State() == dsEdit || State() == dsInsert) {
        Cancel();
        return;
    }
    const Integer I = CurrentIndex();
    if (I < 0)
        return;
    FStore->Revert(FView.Rows[static_cast<size_t>(I)]);
    AfterDataChange(nullptr);
}

bool TClientDataSet::UndoLastChange(bool FollowChange) {
    CheckActive();
    if (State() == dsEdit || State() == dsInsert)
        Cancel();
    bool Undone = false;
    cds::TRow* Row = FStore->UndoLast(Undone);
    if (!Undone)
        return false;
    AfterDataChange(FollowChange && Row != nullptr && !Row->Deleted ? Row : nullptr);
    return true;
}

// The caller owns the result, a separate dataset with its own store, so later changes here don't
// show in it. The store is filled before it is opened, with the same slot count that InternalOpen
// checks.
std::unique_ptr<TClientDataSet> TClientDataSet::Delta() const {
    CheckActive();
    auto Result = std::make_unique<TClientDataSet>();
    auto Store = std::make_shared<cds::TStore>();
    Store->SlotCount = FStore->SlotCount;
    Store->Defs = FStore->Defs;
    FStore->FillDelta(*Store);
    Result->FieldDefs()->Assign(FieldDefs());
    Result->FieldDefs()->SetUpdated(true);
    Result->FLogChanges = false;
    Result->OpenOn(std::move(Store));
    Result->FReadOnly = true;
    return Result;
}

// --- Keys and ranges ----------------------------------------------------------------------------------

void TClientDataSet::CheckIndex() const {
    CheckActive();
    // The change index is refused as well, because it has no key fields to search by.
    if (FCurrent == nullptr || FCurrent->ChangeOrder)
        rtl::DatabaseError(rtl::dbmsg::SNoActiveIndex, this);
}

void TClientDataSet::BeginKeyEdit(TKeyBuffer& Buffer, bool Clear) {
    CheckIndex();
    CheckBrowseMode();
    // Also cleared when its size no longer fits, as on first use or after a reopen with another
    // number of fields.
    if (Clear || Buffer.Values.size() != static_cast<size_t>(SlotCount())) {
        Buffer.Values.assign(static_cast<size_t>(SlotCount()), QVariant());
        Buffer.FieldCount = 0;
        Buffer.Exclusive = false;
    }
    FEditedKey = &Buffer;
    SetKeyBuffer(&Buffer.Values);
}

void TClientDataSet::SetKey() {
    BeginKeyEdit(*FKey, true);
}

void TClientDataSet::EditKey() {
    BeginKeyEdit(*FKey, false);
}

QVariantList TClientDataSet::KeyValuesOf(const TKeyBuffer& Buffer) const {
    const TKeys& Keys = FCurrent->Keys;
    Integer Count = Buffer.FieldCount;
    // Counts up to the last key field that has a value, so nulls before it take part and nulls
    // after it don't. For three key fields holding null, 7 and null the count is 2 and the key is
    // null, 7.
    if (Count <= 0) {
        Count = 0;
        for (size_t i = 0; i < Keys.size() && i < Buffer.Values.size(); ++i)
            if (!IsNullValue(Buffer.Values[static_cast<size_t>(Keys[i].Slot)]))
                Count = static_cast<Integer>(i) + 1;
    }
    Count = std::min(Count, static_cast<Integer>(Keys.size()));
    QVariantList Key;
    for (Integer i = 0; i < Count; ++i) {
        const TKeyField& K = Keys[static_cast<size_t>(i)];
        const auto Slot = static_cast<size_t>(K.Slot);
        Key << (Slot < Buffer.Values.size() ? ToKeyValue(Buffer.Values[Slot], K.Kind) : QVariant());
    }
    return Key;
}

// Gives the first row not below Key, or with After the first one above it. With keys 1, 3, 3, 5,
// the key 3 gives position 1, or 3 with After; 9 gives 4, which is the row count. The view must be
// in index order.
Integer TClientDataSet::SearchKey(const QVariantList& Key, bool After) const {
    const TKeys& Keys = FCurrent->Keys;
    return static_cast<Integer>(std::partition_point(FView.Rows.begin(), FView.Rows.end(),
                                                     [&](const cds::TRow* R) {
                                                         const int C = CompareToKey(R->Values, Key, Keys);
                                                         return After ? C <= 0 : C < 0;
                                                     }) -
                                FView.Rows.begin());
}

Integer TClientDataSet::KeyPosition() {
    CheckIndex();
    SetKeyBuffer(nullptr);
    const QVariantList Key = KeyValuesOf(*FKey);
    // The position is only where the key would go, so the row there is compared once more. The
    // key's Exclusive flag plays no part in an exact search.
    const Integer Pos = SearchKey(Key, false);
    if (Pos >= FView.Count() ||
        CompareToKey(FView.Rows[static_cast<size_t>(Pos)]->Values, Key, FCurrent->Keys) != 0)
        return -1;
    return Pos;
}

bool TClientDataSet::GotoKey() {
    const Integer Pos = KeyPosition();
    if (Pos < 0)
        return false;
    SetRecNo(Pos + 1);
    return true;
}

void TClientDataSet::GotoNearest() {
    CheckIndex();
    SetKeyBuffer(nullptr);
    const Integer Pos = SearchKey(KeyValuesOf(*FKey), FKey->Exclusive);
    if (FView.Rows.empty())
        return;
    if (Pos >= FView.Count())
        Last();
    else
        SetRecNo(Pos + 1);
}

namespace {
// Writes Values into the first index fields of the key buffer being edited.
void WriteKey(TClientDataSet& D, const QVariantList& Values) {
    for (qsizetype i = 0; i < Values.size() && i < D.IndexFieldCount(); ++i)
        D.IndexFields(static_cast<Integer>(i))->SetValue(Values[i]);
}
}  // namespace

bool TClientDataSet::FindKey(const QVariantList& KeyValues) {
    SetKey();
    WriteKey(*this, KeyValues);
    // Set after SetKey, which resets it. The count makes passed nulls part of the key: 5 and null
    // search for both, where counting the set values would search for 5 alone.
    FKey->FieldCount = static_cast<Integer>(KeyValues.size());
    return GotoKey();
}

void TClientDataSet::FindNearest(const QVariantList& KeyValues) {
    SetKey();
    WriteKey(*this, KeyValues);
    FKey->FieldCount = static_cast<Integer>(KeyValues.size());
    GotoNearest();
}

Integer TClientDataSet::KeyFieldCount() const {
    const TKeyBuffer* B = FEditedKey != nullptr ? FEditedKey : FKey.get();
    if (B->FieldCount > 0 || FCurrent == nullptr || FCurrent->ChangeOrder)
        return B->FieldCount;
    return static_cast<Integer>(KeyValuesOf(*B).size());
}

// Acts on the buffer edited last, or on the search key if none was. A negative count becomes 0, so
// the count is worked out from the values again.
void TClientDataSet::SetKeyFieldCount(Integer Value) {
    (FEditedKey != nullptr ? FEditedKey : FKey.get())->FieldCount = std::max(0, Value);
}

bool TClientDataSet::KeyExclusive() const {
    return (FEditedKey != nullptr ? FEditedKey : FKey.get())->Exclusive;
}

void TClientDataSet::SetKeyExclusive(bool Value) {
    (FEditedKey != nullptr ? FEditedKey : FKey.get())->Exclusive = Value;
}

// Clears the buffer, where EditRangeStart keeps the values already in it. The visible rows don't
// change until ApplyRange.
void TClientDataSet::SetRangeStart() {
    BeginKeyEdit(*FRangeStart, true);
}

void TClientDataSet::SetRangeEnd() {
    BeginKeyEdit(*FRangeEnd, true);
}

void TClientDataSet::EditRangeStart() {
    BeginKeyEdit(*FRangeStart, false);
}

void TClientDataSet::EditRangeEnd() {
    BeginKeyEdit(*FRangeEnd, false);
}

void TClientDataSet::ApplyRange() {
    CheckIndex();
    SetKeyBuffer(nullptr);
    // Copies are taken, so editing the buffers later has no effect on the view until the next
    // ApplyRange.
    FRangeLow = KeyValuesOf(*FRangeStart);
    FRangeHigh = KeyValuesOf(*FRangeEnd);
    FRangeLowExclusive = FRangeStart->Exclusive;
    FRangeHighExclusive = FRangeEnd->Exclusive;
    FRangeActive = true;
    RebuildView();
    ViewChanged(true);
}

// Each set call clears its buffer and directs the writes that follow to it, so WriteKey must come
// between the two. Both ends are included: on an ascending key, 10 and 20 show the keys from 10 to
// 20.
void TClientDataSet::SetRange(const QVariantList& StartValues, const QVariantList& EndValues) {
    SetRangeStart();
    WriteKey(*this, StartValues);
    FRangeStart->FieldCount = static_cast<Integer>(StartValues.size());
    SetRangeEnd();
    WriteKey(*this, EndValues);
    FRangeEnd->FieldCount = static_cast<Integer>(EndValues.size());
    ApplyRange();
}

void TClientDataSet::CancelRange() {
    CheckActive();
    CheckBrowseMode();
    if (!FRangeActive)
        return;
    FRangeActive = false;
    RebuildView();
    ViewChanged(true);
}

// The index can answer only some searches, and only on a view in key order; in the other cases the
// inherited search takes over.
Integer TClientDataSet::InternalLocate(const std::vector<TField*>& KeyFields, const QVariantList& KeyValues,
                                       TLocateOptions Options, Integer From) {
    const Integer Found =
        FCurrent == nullptr || FCurrent->ChangeOrder
            ? NoIndexAnswer
            : IndexedLocate(FView.Rows, FCurrent->Keys, KeyFields, KeyValues, Options, From);
    return Found == NoIndexAnswer ? TDataSet::InternalLocate(KeyFields, KeyValues, Options, From) : Found;
}

void TClientDataSet::FreeRecordCache() {
    // Assigning a new vector gives back the memory, which clearing would not. IndexOfId fills the
    // table again when it finds it empty.
    FView.Pos = std::vector<Integer>();
    FView.PosValid = 0;
}

// --- Cursors ------------------------------------------------------------------------------------------

void TClientDataSet::CloneCursor(TClientDataSet* Source, bool Reset, bool KeepSettings) {
    if (Source == nullptr || Source == this)
        return;
    Source->CheckActive();
    Source->CheckBrowseMode();
    // Collected first, since the index names are cleared below. With KeepSettings they come from
    // this cursor, otherwise from Source; a range is taken over only from Source.
    const QString Filter = KeepSettings ? this->Filter() : Source->Filter();
    const bool Filtered = KeepSettings ? this->Filtered() : Source->Filtered();
    const TFilterOptions FilterOptions = KeepSettings ? this->FilterOptions() : Source->FilterOptions();
    const QString IndexName = KeepSettings ? FIndexName : Source->FIndexName;
    const QString IndexFields = KeepSettings ? FIndexFieldNames : Source->FIndexFieldNames;
    const bool Range = !KeepSettings && Source->FRangeActive;
    const TKeyBuffer RangeStart = *Source->FRangeStart;
    const TKeyBuffer RangeEnd = *Source->FRangeEnd;
    Close();
    FieldDefs()->Assign(Source->FieldDefs());
    FieldDefs()->SetUpdated(true);
    FIndexDefs->Clear();
    for (Integer i = 0; i < Source->FIndexDefs->Count(); ++i)
        FIndexDefs->FItems.push_back(std::make_unique<TIndexDef>(*Source->FIndexDefs->Items(i)));
    FIndexName.clear();
    FIndexFieldNames.clear();
    if (Reset) {
        SetFiltered(false);
        SetFilter(QString());
    } else {
        SetFilter(Filter);
        SetFilterOptions(FilterOptions);
        SetFiltered(Filtered);
        FIndexName = IndexName;
        FIndexFieldNames = IndexFields;
    }
    if (!KeepSettings) {
        FReadOnly = Source->FReadOnly;
        FOrdinalKeys = Source->FOrdinalKeys;
    }
    FLogChanges = Source->FLogChanges;
    Attach(Source->FStore);
    try {
        Open();
    } catch (...) {
        Detach();
        throw;
    }
    // InternalOpen switches ranges off, so the range goes in only after the open.
    if (!Reset && Range) {
        *FRangeStart = RangeStart;
        *FRangeEnd = RangeEnd;
        ApplyRange();
    }
}

// --- Data packets -------------------------------------------------------------------------------------

namespace {

cds::packet::TFormat PacketFormat(TDataPacketFormat Format) {
    switch (Format) {
        case dfXML:
            return cds::packet::TFormat::Xml;
        case dfXMLUTF8:
            return cds::packet::TFormat::XmlUtf8;
        default:
            return cds::packet::TFormat::Binary;
    }
}

// Packets larger than this are refused before they are read.
constexpr Int64 MaxPacketBytes = Int64(1) << 31;

}  // namespace

QByteArray TClientDataSet::Data() const {
    CheckActive();
    // Blob values not fetched yet must be in the store before it is written, or the packet would
    // lack them.
    FetchAllBlobs();
    return cds::packet::Write(*FStore, cds::packet::TFormat::Binary);
}

namespace {
// Runs a packet reader; its refusal is raised again under the dataset's name.
template <class Fn>
std::shared_ptr<cds::TStore> ReadPacket(const TClientDataSet* DataSet, Fn&& Read) {
    try {
        return Read();
    } catch (EDatabaseError& E) {
        rtl::DatabaseError(E.Message(), DataSet);
    }
}
}  // namespace

void TClientDataSet::OpenOnPacket(std::shared_ptr<cds::TStore> Store) {
    FieldDefs()->SetUpdated(false);
    OpenOn(std::move(Store));
}

void TClientDataSet::SetData(const QByteArray& Packet) {
    // The packet is read in full before the dataset closes, so one that can't be read leaves the
    // open data untouched.
    OpenOnPacket(ReadPacket(this, [&] { return cds::packet::ReadBinary(Packet); }));
}

QString TClientDataSet::XMLData() const {
    CheckActive();
    FetchAllBlobs();
    return QString::fromUtf8(cds::packet::Write(*FStore, cds::packet::TFormat::XmlUtf8));
}

void TClientDataSet::SetXMLData(const QString& Value) {
    QByteArray Bytes = Value.toUtf8();
    // The text is already decoded: whatever encoding its declaration names no longer applies.
    if (Bytes.startsWith("<?xml")) {
        // All up to the closing mark is replaced, so a declaration of ISO-8859-1 becomes one of
        // UTF-8. Text without the closing mark is passed on as it is.
        const qsizetype End = Bytes.indexOf("?>");
        if (End > 0)
            Bytes = "<?xml version=\"1.0\" encoding=\"UTF-8\"" + Bytes.mid(End);
    }
    OpenOnPacket(ReadPacket(this, [&] { return cds::packet::ReadXml(Bytes); }));
}

void TClientDataSet::AppendData(const QByteArray& Packet, bool HitEOF) {
    CheckActive();
    CheckBrowseMode();
    const std::shared_ptr<cds::TStore> More = ReadPacket(this, [&] { return cds::packet::ReadBinary(Packet); });
    // Fields must agree in number, and in name and type position by position, since values are
    // moved over by slot.
    bool Same = More->Defs.size() == FStore->Defs.size();
    for (size_t i = 0; Same && i < More->Defs.size(); ++i)
        Same = rtl::AnsiSameText(More->Defs[i].Name, FStore->Defs[i].Name) &&
               More->Defs[i].DataType == FStore->Defs[i].DataType;
    if (!Same)
        rtl::DatabaseErrorFmt(rtl::cdsmsg::SInvalidPacket, {QStringLiteral("campos diferentes")}, this);
    // The rows join at the end as unmodified rows and aren't logged, so ChangeCount doesn't rise.
    // Their values can be moved out because More isn't used again.
    for (cds::TRow* R : More->Order)
        if (!R->Deleted)
            FStore->NewRow(std::move(R->Values), nullptr);
    FHitEOF = HitEOF;
    AfterDataChange(nullptr);
}

void TClientDataSet::SaveToStream(TStream& Stream, TDataPacketFormat Format) const {
    CheckActive();
    FetchAllBlobs();
    const QByteArray Bytes = cds::packet::Write(*FStore, PacketFormat(Format));
    Stream.WriteBuffer(Bytes.constData(), Bytes.size());
}

void TClientDataSet::LoadFromStream(TStream& Stream) {
    const Int64 Left = Stream.Size() - Stream.Position();
    // The limit is 2147483648 bytes: exactly that many pass, one more raises.
    if (Left > MaxPacketBytes)
        rtl::DatabaseErrorFmt(rtl::cdsmsg::SInvalidPacket, {QStringLiteral("pacote grande demais")}, this);
    // A position past the end gives a negative rest, read as 0 bytes. The array is then cut to
    // what Read delivered, as its contents start out uninitialised.
    QByteArray Bytes(static_cast<qsizetype>(std::max<Int64>(Left, 0)), Qt::Uninitialized);
    Bytes.resize(static_cast<qsizetype>(Stream.Read(Bytes.data(), Bytes.size())));
    OpenOnPacket(ReadPacket(this, [&] { return cds::packet::Read(Bytes); }));
}

void TClientDataSet::SaveToFile(const QString& FileName, TDataPacketFormat Format) const {
    CheckActive();
    FetchAllBlobs();
    // The packet is made before the file is created, so a failure while making it leaves an
    // existing file as it was.
    const QByteArray Bytes = cds::packet::Write(*FStore, PacketFormat(Format));
    TFileStream Stream(FileName, fmCreate);
    Stream.WriteBuffer(Bytes.constData(), Bytes.size());
}

void TClientDataSet::LoadFromFile(const QString& FileName) {
    TFileStream Stream(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(Stream);
}
