#include "platform/db/ClientStore.h"

#include <algorithm>

namespace cds {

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
    NewEntry(Row, TLogEntry::Edit).Before = Row->Values;
    if (Row->Status == usUnmodified) {
        Row->Original = std::make_unique<TRecordValues>(Row->Values);
        Row->Status = usModified;
    }
}

void TStore::LogDelete(TRow* Row) {
    NewEntry(Row, TLogEntry::Delete);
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
    if (It != Order.rend())
        Order.erase(std::next(It).base());
    Removed.push_back(std::move(Rows[static_cast<size_t>(Row->Id - IdBase)]));
}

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

void TStore::Clear() {
    for (auto& Row : Rows)
        if (Row)
            Removed.push_back(std::move(Row));
    Rows.clear();
    Order.clear();
    Log.clear();
    IdBase = NextId;
}

}  // namespace cds
