// The client dataset's side of a provider: packets fetched on open and on demand, parameters and
// command text sent, the provider's statement run.
#include <algorithm>

#include "platform/db/ClientStore.h"
#include "platform/db/DBClientMaster.h"
#include "platform/db/DBClient.h"
#include "platform/db/Params.h"
#include "platform/db/Provider.h"
#include "platform/rtl/StrUtils.h"

namespace {

const QString DefaultOrderName = QStringLiteral("DEFAULT_ORDER");
const QString PrimaryKeyName = QStringLiteral("PRIMARY_KEY");

// The field names of a packet parameter of field numbers ("1 3").
QString FieldNames(const cds::TStore& Store, const QString& Name) {
    QStringList Names;
    for (const auto& [Param, Value] : Store.Params) {
        if (!rtl::AnsiSameText(Param, Name))
            continue;
        // Field numbers count from 1. With fields A, B and C, "1 3" gives "A;C"; numbers outside 1
        // to 3 are skipped, and so is text that is no number, because toInt turns it into 0.
        for (const QString& Number : Value.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const Integer N = Number.toInt();
            if (N >= 1 && N <= static_cast<Integer>(Store.Defs.size()))
                Names << Store.Defs[static_cast<size_t>(N - 1)].Name;
        }
    }
    return Names.join(QLatin1Char(';'));
}

}  // namespace

void TClientDataSet::SetProviderName(const QString& Value) {
    FProviderName = Value;
}

void TClientDataSet::SetProvider(TDataSetProvider* Value) {
    SetReference(FProvider, Value);
}

void TClientDataSet::Notification(TComponent* AComponent, TOperation Operation) {
    TDataSet::Notification(AComponent, Operation);
    // CheckProvider would otherwise hand out a reference to a destroyed provider.
    if (Operation == opRemove && AComponent == FProvider)
        FProvider = nullptr;
    // Going through SetMasterSource also lets MasterChanged drop a range that the master had set.
    if (Operation == opRemove && AComponent != nullptr && AComponent == MasterSource())
        SetMasterSource(nullptr);
}

// A provider set directly wins. Otherwise the name is looked up among the owner's components on
// each call and the result is not stored, so nothing has to be reset when that component goes
// away. With neither, an error is raised.
TDataSetProvider& TClientDataSet::CheckProvider() const {
    if (FProvider != nullptr)
        return *FProvider;
    if (!FProviderName.isEmpty() && Owner() != nullptr)
        if (auto* Found = dynamic_cast<TDataSetProvider*>(Owner()->FindComponent(FProviderName)))
            return *Found;
    rtl::DatabaseError(rtl::cdsmsg::SMissingData, this);
}

// Gets one packet. The first request asks for metadata and a reset and carries the command text
// and parameters; later ones send none of these and continue where the provider stands. The same
// OwnerData goes to the before event, the provider and the after event.
TProviderPacket TClientDataSet::Request(Integer Count, bool First) {
    TDataSetProvider& Source = CheckProvider();
    QVariant OwnerData;
    if (BeforeGetRecords)
        BeforeGetRecords(this, OwnerData);
    Integer RecsOut = 0;
    TProviderPacket Packet =
        First ? Source.GetRecords(Count, RecsOut, TGetRecordOptions{grMetaData, grReset}, FCommandText,
                                  FParams.get(), OwnerData)
              : Source.GetRecords(Count, RecsOut, TGetRecordOptions{}, QString(), nullptr, OwnerData);
    if (AfterGetRecords)
        AfterGetRecords(this, OwnerData);
    return Packet;
}

void TClientDataSet::OpenCursor(bool InfoQuery) {
    // With a store already attached, or without a provider, there is nothing to request. FHitEOF
    // then keeps GetNextPacket and InternalFetchMore from asking for more.
    if (FStore || !HasProvider()) {
        if (!InfoQuery)
            FHitEOF = true;
        TDataSet::OpenCursor(InfoQuery);
        return;
    }
    // An info query needs only the field definitions, so it asks for 0 records.
    TProviderPacket Packet = Request(InfoQuery ? 0 : FPacketRecords, true);
    Attach(std::move(Packet.Store));
    FieldDefs()->SetUpdated(false);
    // If the open fails, the store must not stay attached: the next open would take the branch
    // above and show these rows instead of asking the provider.
    try {
        if (!InfoQuery)
            TakePacketIndexes();
        TDataSet::OpenCursor(InfoQuery);
    } catch (...) {
        Detach();
        throw;
    }
    if (InfoQuery) {
        Detach();
        return;
    }
    // Only the Store member was moved out of the packet, so its end flag can still be read here.
    FHitEOF = Packet.EndOfData;
}

void TClientDataSet::TakePacketIndexes() {
    // Definitions only: the open builds them.
    if (FIndexDefs->IndexOf(DefaultOrderName) < 0)
        FIndexDefs->Add(DefaultOrderName, QString());
    // The default order is overwritten on each provider open, since it belongs to the packet just
    // received. The primary key below is added only when no definition of that name exists, so an
    // existing one is kept.
    FIndexDefs->FItems[static_cast<size_t>(FIndexDefs->IndexOf(DefaultOrderName))]->FFields =
        FieldNames(*FStore, DefaultOrderName);
    const QString Key = FieldNames(*FStore, PrimaryKeyName);
    if (!Key.isEmpty() && FIndexDefs->IndexOf(PrimaryKeyName) < 0)
        FIndexDefs->Add(PrimaryKeyName, Key);
}

Integer TClientDataSet::AddPacket(TProviderPacket& Packet) {
    const Integer Added = static_cast<Integer>(Packet.Store->Order.size());
    // Checked before the first row is moved, so a packet with another number of slots leaves the
    // store as it was.
    if (Packet.Store->SlotCount != FStore->SlotCount)
        rtl::DatabaseErrorFmt(rtl::cdsmsg::SInvalidPacket, {QStringLiteral("campos diferentes")}, this);
    // The values are moved, not copied, so the packet's rows are spent afterwards.
    for (cds::TRow* R : Packet.Store->Order)
        FStore->NewRow(std::move(R->Values), nullptr);
    if (Added == 0)
        return 0;
    InvalidateIndexes();
    RebuildView();
    // In another index the rows already seen may have moved.
    if (FCurrent != nullptr)
        Resync();
    Changed();
    return Added;
}

Integer TClientDataSet::GetNextPacket() {
    // A result of 0 covers both a fetch that was not possible and a packet that brought no rows.
    if (!FOpen || FHitEOF || !HasProvider())
        return 0;
    CheckBrowseMode();
    TProviderPacket Packet = Request(FPacketRecords, false);
    FHitEOF = Packet.EndOfData;
    return AddPacket(Packet);
}

Integer TClientDataSet::FetchPacket(Integer Count, const std::function<bool()>& Keep) {
    TProviderPacket Packet = Request(Count, false);
    FHitEOF = Packet.EndOfData;
    // Keep is asked after the provider has answered, so it can judge the state at that moment.
    // When it says no, the rows are dropped and the result is 0.
    return Keep() ? AddPacket(Packet) : 0;
}

bool TClientDataSet::InternalFetchMore() {
    // Unlike GetNextPacket, this declines outside browse state instead of ending an edit, because
    // it runs as a side effect of moving through the data.
    if (!FFetchOnDemand || !FOpen || FHitEOF || !HasProvider() || State() != dsBrowse)
        return false;
    TProviderPacket Packet = Request(FPacketRecords, false);
    FHitEOF = Packet.EndOfData;
    // An empty packet counts as no progress, so the caller is not told that there are new rows.
    return AddPacket(Packet) > 0;
}

Integer TClientDataSet::RecordCount() const {
    CheckActive();
    return InternalRecordCount();
}

void TClientDataSet::Execute() {
    TDataSetProvider& Source = CheckProvider();
    QVariant OwnerData;
    if (BeforeExecute)
        BeforeExecute(this, OwnerData);
    Source.Execute(FCommandText, FParams.get(), OwnerData);
    if (AfterExecute)
        AfterExecute(this, OwnerData);
}

// --- Blobs fetched when read ------------------------------------------------------------------------

namespace {

bool HoldsUnfetched(const TRecordValues& Values) {
    return std::any_of(Values.begin(), Values.end(), IsBlobNotFetched);
}

bool Holds(const TRecordValues& Values, const QVariant* Slot) {
    // Compares addresses, not values. The end is exclusive: with three values, data() + 2 belongs
    // to the row and data() + 3 does not.
    return !Values.empty() && Slot >= Values.data() && Slot < Values.data() + Values.size();
}

}  // namespace

// Finds the row that owns a value by the value's address, in either its present or its original
// values. The current row is tried first, which often saves the walk through the whole store.
cds::TRow* TClientDataSet::RowHolding(const QVariant* Slot) const {
    if (!FStore)
        return nullptr;
    const auto HoldsSlot = [Slot](const cds::TRow* R) {
        return Holds(R->Values, Slot) || (R->Original && Holds(*R->Original, Slot));
    };
    const Integer At = CurrentIndex();
    if (At >= 0 && static_cast<size_t>(At) < FView.Rows.size() &&
        HoldsSlot(FView.Rows[static_cast<size_t>(At)]))
        return FView.Rows[static_cast<size_t>(At)];
    for (cds::TRow* R : FStore->Order)
        if (HoldsSlot(R))
            return R;
    return nullptr;
}

void TClientDataSet::FetchRowBlobs(cds::TRow& Row) {
    // Rows with nothing left to fetch return before a provider is looked up, so they cost no
    // request and work without a provider.
    if (!HoldsUnfetched(Row.Values) && !(Row.Original && HoldsUnfetched(*Row.Original)))
        return;
    // The database row is found by the key it had when it was fetched.
    const TRecordValues& Key = Row.Original ? *Row.Original : Row.Values;
    // A cloned cursor asks the provider of the cursor that fetched the rows.
    TDataSetProvider* Source = nullptr;
    for (const TClientDataSet* Cursor : FStore->Cursors)
        if (Source == nullptr && Cursor != this && Cursor->HasProvider())
            Source = &Cursor->CheckProvider();
    // The dataset's own provider takes precedence over that of another cursor. When there is
    // neither, CheckProvider raises the error.
    if (HasProvider() || Source == nullptr)
        Source = &CheckProvider();
    const TRecordValues Fetched = Source->FetchBlobs(*this, Key);
    for (TRecordValues* Values : {&Row.Values, Row.Original.get()}) {
        if (Values == nullptr)
            continue;
        // Only slots still marked as not fetched are filled. If a blob was edited before it was
        // read, the new value stays in Values while Original receives the database's.
        for (size_t I = 0; I < Values->size() && I < Fetched.size(); ++I)
            if (IsBlobNotFetched((*Values)[I]))
                (*Values)[I] = Fetched[I];
    }
}

bool TClientDataSet::InternalFetchBlobs(const QVariant* Slot) {
    cds::TRow* Row = RowHolding(Slot);
    if (Row == nullptr)
        return false;
    FetchRowBlobs(*Row);
    return true;
}

void TClientDataSet::FetchAllBlobs() const {
    if (!FStore)
        return;
    // Filling in blobs changes the shared rows but not what they stand for, so callers may do it
    // on a const dataset.
    auto* Self = const_cast<TClientDataSet*>(this);
    for (cds::TRow* R : FStore->Order)
        Self->FetchRowBlobs(*R);
}

void TClientDataSet::FetchBlobs() {
    CheckActive();
    const Integer At = CurrentIndex();
    if (At < 0 || IsEmpty())
        return;
    FetchRowBlobs(*FView.Rows[static_cast<size_t>(At)]);
}

bool TClientDataSet::BlobFetched(const TField* Field) const {
    const Integer At = CurrentIndex();
    const Integer Slot = FieldDefs()->IndexOf(Field->FieldName());
    // Without a current row or a matching field there is nothing to fetch, so the answer is true.
    // A changed row counts as fetched only when both its present and its original values are.
    if (At < 0 || Slot < 0 || static_cast<size_t>(At) >= FView.Rows.size())
        return true;
    const cds::TRow* Row = FView.Rows[static_cast<size_t>(At)];
    const auto Unfetched = [Slot](const TRecordValues& V) {
        return static_cast<size_t>(Slot) < V.size() && IsBlobNotFetched(V[static_cast<size_t>(Slot)]);
    };
    return !Unfetched(Row->Values) && !(Row->Original && Unfetched(*Row->Original));
}

// --- Applying changes -------------------------------------------------------------------------------

namespace {

// The rows with a pending change in the order of their last change (the order of Delta).
std::vector<cds::TRow*> ChangedRows(const cds::TStore& Store) {
    std::vector<cds::TRow*> Rows;
    for (cds::TRow* R : Store.Order)
        if (R->Pending())
            Rows.push_back(R);
    // Sequences 5, 2 and 9 come out as 2, 5 and 9. Rows with equal sequences keep their store
    // order. ApplyUpdates relies on this order to match results to rows.
    std::stable_sort(Rows.begin(), Rows.end(),
                     [](const cds::TRow* A, const cds::TRow* B) { return A->ChangeSeq < B->ChangeSeq; });
    return Rows;
}

// The row's change becomes its data.
void MergeRow(cds::TStore& Store, cds::TRow* Row) {
    // Merging a deletion takes the row out of the store for good.
    if (Row->Deleted || Row->Status == usDeleted) {
        Store.RemoveRow(Row);
        return;
    }
    // The log entries go together with the original values; an entry left behind would describe a
    // change that the row no longer has.
    std::erase_if(Store.Log, [Row](const cds::TLogEntry& E) { return E.Row == Row; });
    Row->Original.reset();
    Row->Status = usUnmodified;
    Row->ChangeSeq = 0;
}

// One reported row, with the database's values as its CurValue.
class TReconcileDataSet : public TClientDataSet {
public:
    TRecordValues Current;
    // What is read without a database row (an insert, a row gone): every value unassigned.
    TRecordValues Nenhum;

protected:
    // The index is ignored because this dataset holds a single row.
    const TRecordValues* InternalGetCurRecord(Integer Index) const override {
        (void)Index;
        return Current.empty() ? &Nenhum : &Current;
    }
};

}  // namespace

// Shows one failed change to the handler in a dataset with its own copy of the row, then carries
// out the chosen action on the real row. Without a handler, or when AskHandler is false, the
// result is raSkip and the change stays pending.
TReconcileAction TClientDataSet::Reconcile(cds::TRow* Row, const TResolvedChange& Change, bool AskHandler) {
    TReconcileAction Action = raSkip;
    if (!AskHandler || !OnReconcileError)
        return Action;
    TReconcileDataSet Error;
    // The handler's dataset answers to the client's name (its caption in a dialog).
    Error.SetName(Name());
    auto Store = std::make_shared<cds::TStore>();
    Store->SlotCount = FStore->SlotCount;
    Store->Defs = FStore->Defs;
    // A deleted row is shown with its original values when it has them.
    cds::TRow* Copy =
        Store->NewRow(TRecordValues(Row->Deleted && Row->Original ? *Row->Original : Row->Values), nullptr);
    Copy->Status = Row->Status;
    if (Row->Original)
        Copy->Original = std::make_unique<TRecordValues>(*Row->Original);
    Error.Current = Change.Current;
    Error.Nenhum.resize(static_cast<size_t>(FStore->SlotCount));
    Error.FieldDefs()->Assign(FieldDefs());
    Error.FieldDefs()->SetUpdated(true);
    Error.FLogChanges = false;
    Error.OpenOn(std::move(Store));
    // Blobs the row never fetched can still be read by the handler.
    Error.SetProvider(&CheckProvider());
    EReconcileError E(*Change.Error);
    OnReconcileError(&Error, &E, Change.Kind, Action);
    // An edit the handler left open has to be finished before the corrected values are read.
    Error.CheckBrowseMode();
    cds::TRow* Corrected = Error.FStore->Order.front();
    switch (Action) {
        // Only the values are replaced. Status, original values and sequence stay, so the
        // corrected change is still pending and goes out with a later ApplyUpdates.
        case raCorrect:
            if (!Row->Deleted)
                Row->Values = Corrected->Values;
            break;
        case raMerge:
            MergeRow(*FStore, Row);
            break;
        case raCancel:
            FStore->Revert(Row);
            break;
        case raRefresh:
            // Without database values there is nothing to take over, so the local change is undone
            // instead.
            if (Change.Current.empty()) {
                FStore->Revert(Row);
            } else {
                Row->Deleted = false;
                Row->Values = Change.Current;
                MergeRow(*FStore, Row);
            }
            break;
        default:
            break;
    }
    return Action;
}

void TClientDataSet::MergeFirstChanges(Integer Count) {
    CheckActive();
    CheckBrowseMode();
    // The list is built first because merging a deletion removes rows from the store. With five
    // changes and a Count of 3, the three oldest are merged; a Count of 0 or less merges none, and
    // a larger one merges them all.
    const std::vector<cds::TRow*> Rows = ChangedRows(*FStore);
    for (size_t I = 0; I < Rows.size() && static_cast<Integer>(I) < Count; ++I)
        MergeRow(*FStore, Rows[I]);
    AfterDataChange(nullptr);
}

// Sends the pending changes to the provider, merges those that were committed, then lets the
// handler settle the failed ones. Returns the provider's error count, or 0 when nothing was
// pending.
Integer TClientDataSet::ApplyUpdates(Integer MaxErrors) {
    CheckActive();
    CheckBrowseMode();
    if (ChangeCount() == 0)
        return 0;
    TDataSetProvider& Source = CheckProvider();
    // Results[I] is taken as the answer for Rows[I], so this list must have the same order as
    // Delta.
    const std::vector<cds::TRow*> Rows = ChangedRows(*FStore);
    std::unique_ptr<TClientDataSet> Changes = Delta();
    Changes->SetReadOnly(false);
    Changes->SetProvider(&Source);
    QVariant OwnerData;
    if (BeforeApplyUpdates)
        BeforeApplyUpdates(this, OwnerData);
    std::vector<TResolvedChange> Results;
    bool Committed = false;
    const Integer Errors = Source.ApplyUpdates(*Changes, MaxErrors, Results, Committed, OwnerData);
    // What the database now holds leaves the log first, whatever the handlers below do.
    if (Committed)
        for (size_t I = 0; I < Results.size() && I < Rows.size(); ++I)
            if (!Results[I].Error && Results[I].Applied) {
                // Values the provider sent back must be stored before the merge, so that they
                // become part of the unmodified row.
                if (!Results[I].Propagated.empty() && !Rows[I]->Deleted)
                    Rows[I]->Values = Results[I].Propagated;
                MergeRow(*FStore, Rows[I]);
            }
    bool Ask = true;
    try {
        for (size_t I = 0; I < Results.size() && I < Rows.size(); ++I)
            if (Results[I].Error)
                Ask = Reconcile(Rows[I], Results[I], Ask) != raAbort && Ask;
    } catch (...) {
        // A handler may throw after rows have already been merged or changed, so the view is
        // brought up to date before the exception goes on.
        AfterDataChange(nullptr);
        throw;
    }
    AfterDataChange(nullptr);
    if (AfterApplyUpdates)
        AfterApplyUpdates(this, OwnerData);
    return Errors;
}

// --- Refreshing ---------------------------------------------------------------------------------------

void TClientDataSet::RefreshFromProvider() {
    // The store is emptied below, which would lose pending changes.
    if (ChangeCount() > 0)
        rtl::DatabaseError(rtl::cdsmsg::SMustApplyUpdates, this);
    // The key must be saved while the old rows still exist; DoAfterRefresh uses it to return to
    // the same record.
    FRefreshKeyFields = FieldNames(*FStore, PrimaryKeyName);
    FRefreshKey = FRefreshKeyFields.isEmpty() || IsEmpty() ? QVariant() : FieldValues(FRefreshKeyFields);
    // Asks for at least as many rows as are loaded. With packets of 50, a count of 120 requests
    // 120 and a count of 20 requests 50.
    const Integer Count = FPacketRecords > 0 ? std::max(FPacketRecords, InternalRecordCount()) : -1;
    TProviderPacket Packet = Request(Count, true);
    // Checked before Clear, so an unsuitable packet does not cost the rows already loaded.
    if (Packet.Store->SlotCount != FStore->SlotCount)
        rtl::DatabaseErrorFmt(rtl::cdsmsg::SInvalidPacket, {QStringLiteral("campos diferentes")}, this);
    FStore->Clear();
    for (cds::TRow* R : Packet.Store->Order)
        FStore->NewRow(std::move(R->Values), nullptr);
    FHitEOF = Packet.EndOfData;
    InvalidateIndexes();
    RebuildView();
    Changed();
}

void TClientDataSet::DoAfterRefresh() {
    // The key is null when the dataset was empty or the packet named no primary key; no search is
    // made then.
    if (!FRefreshKeyFields.isEmpty() && !FRefreshKey.isNull())
        Locate(FRefreshKeyFields, FRefreshKey);
    // Cleared so that a later call does not search for an old key.
    FRefreshKeyFields.clear();
    FRefreshKey.clear();
    TDataSet::DoAfterRefresh();
}

void TClientDataSet::RefreshRecord() {
    CheckActive();
    CheckBrowseMode();
    const Integer At = CurrentIndex();
    if (At < 0 || IsEmpty())
        return;
    cds::TRow* Row = FView.Rows[static_cast<size_t>(At)];
    // Reading the row again would overwrite a local change, so a changed row is refused. An
    // unmodified row also still holds the key values under which the database knows it.
    if (Row->Status != usUnmodified)
        rtl::DatabaseError(rtl::cdsmsg::SMustApplyUpdates, this);
    TRecordValues Current = CheckProvider().ReadRowByKey(*this, Row->Values);
    // No values means that the row was not found by its key. The error is raised before the
    // assignment, so the local row stays as it was.
    if (Current.empty())
        rtl::DatabaseError(rtl::provmsg::SRecordChanged, this);
    Row->Values = std::move(Current);
    AfterDataChange(Row);
}
