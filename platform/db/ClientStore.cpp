/*
 * Keeps the rows of a client dataset with their update status, and works out each cursor's key
 * order and visible positions. The store owns the rows by id, while the default order, the log,
 * the indexes and the views hold plain pointers to them. A removed row therefore moves to a
 * waiting list and must stay there until no view points at it, when ReleaseRemoved may run. Each
 * logged change saves the state it replaces, which is what undo and delta work from. A row must
 * leave an index before its values change and go back after.
 */
#include "platform/db/ClientStore.h"

#include <algorithm>

namespace cds {

// The id and the slot grow together, so the row lands in slot Id - IdBase of Rows: with IdBase 1,
// ids 1 to 3 fill slots 0 to 2.
TRow* TStore::NewRow(TRecordValues&& Values, const TRow* Before) {
    auto Owned = std::make_unique<TRow>();
    Owned->Id = NextId++;
    Owned->Values = std::move(Values);
    TRow* Row = Owned.get();
    Rows.push_back(std::move(Owned));
    if (Before == nullptr)
        Order.push_back(Row);
    else
        Order.insert(std::find(Order.begin(), Order.end(), Before), Row);
    return Row;
}

// A log entry for Row as it is now; the change takes the next change number.
TLogEntry& TStore::NewEntry(TRow* Row, TLogEntry::TKind Kind) {
    TLogEntry& E = Log.emplace_back();
    E.Row = Row;
    E.Kind = Kind;
    E.StatusBefore = Row->Status;
    E.HadOriginal = Row->Original != nullptr;
    E.ChangeSeqBefore = Row->ChangeSeq;
    Row->ChangeSeq = NextChange++;
    return E;
}

void TStore::LogInsert(TRow* Row) {
    NewEntry(Row, TLogEntry::Insert);
    Row->Status = usInserted;
}

void TStore::LogEdit(TRow* Row) {
    // A value 5 changed to 6 and then to 7 logs Before as 5 and then 6, but Original stays 5. An
    // inserted row keeps its status and gets no Original.
    NewEntry(Row, TLogEntry::Edit).Before = Row->Values;
    if (Row->Status == usUnmodified) {
        Row->Original = std::make_unique<TRecordValues>(Row->Values);
        Row->Status = usModified;
    }
}

void TStore::LogDelete(TRow* Row) {
    NewEntry(Row, TLogEntry::Delete);
    // An inserted row stays usInserted, which with Deleted set makes Pending false. A modified row
    // keeps the Original from its first edit.
    if (Row->Status != usInserted) {
        if (!Row->Original)
            Row->Original = std::make_unique<TRecordValues>(Row->Values);
        Row->Status = usDeleted;
    }
    Row->Deleted = true;
}

void TStore::RemoveRow(TRow* Row) {
    std::erase_if(Log, [&](const TLogEntry& E) { return E.Row == Row; });
    auto It = std::find(Order.rbegin(), Order.rend(), Row);
    // A reverse iterator's base lies one past its element, so it is stepped once more to erase Row
    // itself. For the last of three rows base is 3, and after the step 2.
    if (It != Order.rend())
        Order.erase(std::next(It).base());
    // The slot is left null, not erased, so that the ids after it still match their slots.
    Removed.push_back(std::move(Rows[static_cast<size_t>(Row->Id - IdBase)]));
}

// Rows that stay keep their sequence. Those that go are only moved to Removed, so pointers to them
// in views still hold.
template <class Fn>
void TStore::Sweep(Fn&& Gone) {
    std::vector<TRow*> Kept;
    Kept.reserve(Order.size());
    for (TRow* Row : Order) {
        if (Gone(*Row))
            Removed.push_back(std::move(Rows[static_cast<size_t>(Row->Id - IdBase)]));
        else
            Kept.push_back(Row);
    }
    Order = std::move(Kept);
}

Integer TStore::ChangeCount() const {
    return static_cast<Integer>(
        std::count_if(Order.begin(), Order.end(), [](const TRow* R) { return R->Pending(); }));
}

void TStore::Merge() {
    Log.clear();
    Sweep([](const TRow& R) { return R.Deleted; });
    for (TRow* R : Order) {
        R->Status = usUnmodified;
        R->Original.reset();
        R->ChangeSeq = 0;
    }
}

void TStore::CancelAll() {
    Log.clear();
    Sweep([](const TRow& R) { return R.Status == usInserted; });
    for (TRow* R : Order) {
        if (R->Original) {
            R->Values = std::move(*R->Original);
            R->Original.reset();
        }
        R->Status = usUnmodified;
        R->Deleted = false;
        R->ChangeSeq = 0;
    }
}

void TStore::Revert(TRow* Row) {
    if (Row->Status == usInserted) {
        RemoveRow(Row);
        return;
    }
    std::erase_if(Log, [&](const TLogEntry& E) { return E.Row == Row; });
    if (Row->Original) {
        Row->Values = std::move(*Row->Original);
        Row->Original.reset();
    }
    Row->Status = usUnmodified;
    Row->Deleted = false;
    Row->ChangeSeq = 0;
}

// An undone insert removes the row and gives null with Undone true. For 5 edited to 6 and then 7,
// the first undo restores 6 and keeps Original; the second restores 5 and drops it, since
// HadOriginal was false there.
TRow* TStore::UndoLast(bool& Undone) {
    Undone = !Log.empty();
    if (!Undone)
        return nullptr;
    TLogEntry E = std::move(Log.back());
    Log.pop_back();
    TRow* Row = E.Row;
    if (E.Kind == TLogEntry::Insert) {
        RemoveRow(Row);
        return nullptr;
    }
    if (E.Kind == TLogEntry::Edit)
        Row->Values = std::move(E.Before);
    else
        Row->Deleted = false;
    Row->Status = E.StatusBefore;
    Row->ChangeSeq = E.ChangeSeqBefore;
    if (!E.HadOriginal)
        Row->Original.reset();
    return Row;
}

void TStore::FillDelta(TStore& Out) const {
    std::vector<const TRow*> Changed;
    for (const TRow* R : Order)
        if (R->Pending())
            Changed.push_back(R);
    std::stable_sort(Changed.begin(), Changed.end(),
                     [](const TRow* A, const TRow* B) { return A->ChangeSeq < B->ChangeSeq; });
    for (const TRow* R : Changed) {
        // A modified row gives two rows, the original values as usUnmodified and then the current
        // ones as usModified; a reader must take them as a pair.
        if (R->Status == usModified) {
            TRow* Old = Out.NewRow(TRecordValues(*R->Original), nullptr);
            Old->Status = usUnmodified;
            TRow* New = Out.NewRow(TRecordValues(R->Values), nullptr);
            New->Status = usModified;
            New->Original = std::make_unique<TRecordValues>(*R->Original);
        } else if (R->Status == usDeleted) {
            TRow* Row = Out.NewRow(TRecordValues(*R->Original), nullptr);
            Row->Status = usDeleted;
            Row->Original = std::make_unique<TRecordValues>(*R->Original);
        } else {
            TRow* Row = Out.NewRow(TRecordValues(R->Values), nullptr);
            Row->Status = usInserted;
        }
    }
}

// Ids go on from NextId, not from 1, so an id kept from before falls below IdBase and finds no
// row.
void TStore::Clear() {
    for (auto& Row : Rows)
        if (Row)
            Removed.push_back(std::move(Row));
    Rows.clear();
    Order.clear();
    Log.clear();
    IdBase = NextId;
}

// --- Index engine -------------------------------------------------------------------------------

void TKeyIndex::Build(const TStore& Store) {
    Rows.clear();
    Rows.reserve(Store.Order.size());
    for (TRow* R : Store.Order)
        if (!R->Deleted)
            Rows.push_back(R);
    dbkeys::SortRows(Rows, Keys);
    Valid = true;
}

void TKeyIndex::Insert(TRow* Row) {
    Rows.insert(std::lower_bound(Rows.begin(), Rows.end(), Row,
                                 [this](const TRow* A, const TRow* B) { return Less(A, B); }),
                Row);
}

void TKeyIndex::Remove(const TRow* Row) {
    auto It = std::lower_bound(Rows.begin(), Rows.end(), Row,
                               [this](const TRow* A, const TRow* B) { return Less(A, B); });
    // The binary search finds the row only while its key is still the one it was filed under; the
    // plain search covers the other case.
    if (It == Rows.end() || *It != Row)
        It = std::find(Rows.begin(), Rows.end(), Row);
    if (It != Rows.end())
        Rows.erase(It);
}

const TRow* TKeyIndex::FindKey(const TRecordValues& Values, const TRow* Self) const {
    auto It = std::partition_point(Rows.begin(), Rows.end(), [&](const TRow* R) {
        return dbkeys::CompareRecords(R->Values, Values, Keys) < 0;
    });
    for (; It != Rows.end() && dbkeys::CompareRecords((*It)->Values, Values, Keys) == 0; ++It)
        if (*It != Self)
            return *It;
    return nullptr;
}

const TRow* TKeyIndex::FirstDuplicate() const {
    for (size_t i = 1; i < Rows.size(); ++i)
        if (dbkeys::CompareRecords(Rows[i - 1]->Values, Rows[i]->Values, Keys) == 0)
            return Rows[i];
    return nullptr;
}

// With IdBase 1, NextId 5 and visible ids 3 and 1, Pos becomes 1, -1, 0, -1.
void TView::Assign(const TStore& Store, std::vector<TRow*>&& NewRows) {
    Rows = std::move(NewRows);
    Pos.assign(static_cast<size_t>(Store.NextId - Store.IdBase), -1);
    for (size_t i = 0; i < Rows.size(); ++i)
        Pos[static_cast<size_t>(Rows[i]->Id - Store.IdBase)] = static_cast<Integer>(i);
    PosValid = Count();
}

void TView::Clear() {
    Rows.clear();
    Pos.clear();
    PosValid = 0;
}

void TView::Insert(const TStore& Store, Integer At, TRow* Row) {
    if (Pos.size() < static_cast<size_t>(Store.NextId - Store.IdBase))
        Pos.resize(static_cast<size_t>(Store.NextId - Store.IdBase), -1);
    Rows.insert(Rows.begin() + At, Row);
    Pos[static_cast<size_t>(Row->Id - Store.IdBase)] = At;
    // Rows after At have moved by one. With five good positions and an insert at 2, PosValid drops
    // to 2 and then becomes 3, as the new row's own position was just set.
    PosValid = std::min(PosValid, At);
    if (PosValid == At)
        PosValid = At + 1;
}

void TView::Erase(const TStore& Store, Integer At) {
    Forget(Store, Rows[static_cast<size_t>(At)]);
    Rows.erase(Rows.begin() + At);
    PosValid = std::min(PosValid, At);
}

void TView::Forget(const TStore& Store, const TRow* Row) {
    const Int64 Slot = Row->Id - Store.IdBase;
    if (Slot >= 0 && Slot < static_cast<Int64>(Pos.size()))
        Pos[static_cast<size_t>(Slot)] = -1;
}

Integer TView::SortedPos(const TRow* Row, const TKeyIndex& Index) const {
    return static_cast<Integer>(
        std::lower_bound(Rows.begin(), Rows.end(), Row,
                         [&](const TRow* A, const TRow* B) { return Index.Less(A, B); }) -
        Rows.begin());
}

Integer TView::IndexOfId(const TStore& Store, Int64 Id) {
    const Int64 At = Id - Store.IdBase;
    if (Pos.empty() && !Rows.empty()) {
        Pos.assign(static_cast<size_t>(Store.NextId - Store.IdBase), -1);
        PosValid = 0;
    }
    if (At < 0 || At >= static_cast<Int64>(Pos.size()))
        return -1;
    const auto Slot = static_cast<size_t>(At);
    // A stored position may be stale, so it counts only if the row found there has this id.
    auto Holds = [&](Integer P) { return P >= 0 && P < Count() && Rows[static_cast<size_t>(P)]->Id == Id; };
    if (Holds(Pos[Slot]))
        return Pos[Slot];
    if (Pos[Slot] < 0 && PosValid >= Count())
        return -1;
    for (Integer i = PosValid; i < Count(); ++i)
        Pos[static_cast<size_t>(Rows[static_cast<size_t>(i)]->Id - Store.IdBase)] = i;
    PosValid = Count();
    return Holds(Pos[Slot]) ? Pos[Slot] : -1;
}

}  // namespace cds
