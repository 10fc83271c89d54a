#pragma once
// The record store of the client dataset: rows with stable ids in their default order, each with
// its update status and, once changed with the log on, its original values; and the change log
// that UndoLastChange walks back. Cursors over one store share it (CloneCursor). Over its rows,
// the index engine the client dataset and the memory table share: key-ordered row lists
// (TKeyIndex) and a cursor's visible rows with their positions by id, the bookmarks (TView).
#include <QString>
#include <memory>
#include <vector>

#include "platform/db/DB.h"
#include "platform/db/IndexKeys.h"

class TClientDataSet;

namespace cds {

// The structure the rows were made for (a packet's fields, or the definitions at creation).
struct TFieldInfo {
    QString Name;
    TFieldType DataType = ftUnknown;
    Integer Size = 0;
    Integer Precision = 0;
    TFieldAttributes Attributes;
};

struct TRow {
    Int64 Id = 0;
    TRecordValues Values;
    // The values before the first logged change (modified and deleted rows).
    std::unique_ptr<TRecordValues> Original;
    TUpdateStatus Status = usUnmodified;
    // Deleted with the log on: kept in its place for CancelUpdates. A deleted row whose status
    // is usInserted is no change at all.
    bool Deleted = false;
    // Order of the last logged change (0: none).
    Int64 ChangeSeq = 0;

    bool Pending() const { return Status != usUnmodified && !(Deleted && Status == usInserted); }
};

struct TLogEntry {
    enum TKind { Insert, Edit, Delete };
    TRow* Row = nullptr;
    TKind Kind = Insert;
    TRecordValues Before;
    TUpdateStatus StatusBefore = usUnmodified;
    bool HadOriginal = false;
    Int64 ChangeSeqBefore = 0;
};

struct TStore {
    Integer SlotCount = 0;
    std::vector<TFieldInfo> Defs;
    // Extra packet parameters kept for saving (name, value text), besides those the store knows.
    std::vector<std::pair<QString, QString>> Params;
    std::vector<TClientDataSet*> Cursors;
    // Rows by Id - IdBase (empty for rows removed).
    std::vector<std::unique_ptr<TRow>> Rows;
    Int64 IdBase = 1;
    Int64 NextId = 1;
    // Every row (deleted ones too) in default order.
    std::vector<TRow*> Order;
    std::vector<TLogEntry> Log;
    Int64 NextChange = 1;
    // Rows removed since the cursors last rebuilt their views: freed only then (ReleaseRemoved).
    std::vector<std::unique_ptr<TRow>> Removed;

    // A row with Values put before Before in default order (at the end when null).
    TRow* NewRow(TRecordValues&& Values, const TRow* Before);
    void LogInsert(TRow* Row);
    // Before the row's values change.
    void LogEdit(TRow* Row);
    void LogDelete(TRow* Row);
    // Removes the row and its log entries for good.
    void RemoveRow(TRow* Row);
    Integer ChangeCount() const;
    void Merge();
    void CancelAll();
    void Revert(TRow* Row);
    // Undoes the last log entry (Undone False when the log is empty); the row it touched, or
    // null when the row is gone.
    TRow* UndoLast(bool& Undone);
    // Out gets the changes as rows of a delta (see TClientDataSet::Delta).
    void FillDelta(TStore& Out) const;
    void Clear();
    void ReleaseRemoved() { Removed.clear(); }

private:
    TLogEntry& NewEntry(TRow* Row, TLogEntry::TKind Kind);
    // Drops the rows Gone says go from the order and the row table.
    template <class Fn>
    void Sweep(Fn&& Gone);
};

// An index over a store's rows: the live rows in key order, equal keys in creation order.
struct TKeyIndex {
    dbkeys::TKeys Keys;
    std::vector<TRow*> Rows;
    // Rows is in key order; otherwise Build before use.
    bool Valid = false;

    bool Less(const TRow* A, const TRow* B) const {
        const int R = dbkeys::CompareRecords(A->Values, B->Values, Keys);
        return R != 0 ? R < 0 : A->Id < B->Id;
    }
    // The store's live rows (not deleted) in key order.
    void Build(const TStore& Store);
    void Insert(TRow* Row);
    void Remove(const TRow* Row);
    // A row other than Self whose key equals that of Values; null when none.
    const TRow* FindKey(const TRecordValues& Values, const TRow* Self) const;
    // The second of the first two neighbours with equal keys; null when every key is distinct.
    const TRow* FirstDuplicate() const;
};

// The visible rows of one cursor, in its order, and the visible position of each row by
// Id - IdBase (-1: not visible). Positions below PosValid are right; the others are set again
// when asked for.
struct TView {
    std::vector<TRow*> Rows;
    std::vector<Integer> Pos;
    Integer PosValid = 0;

    Integer Count() const { return static_cast<Integer>(Rows.size()); }
    // The rows of First..Last that Accept takes become the view.
    template <class It, class Fn>
    void Collect(const TStore& Store, It First, It Last, Fn&& Accept) {
        std::vector<TRow*> Taken;
        Taken.reserve(static_cast<size_t>(std::distance(First, Last)));
        for (; First != Last; ++First)
            if (Accept(*First))
                Taken.push_back(*First);
        Assign(Store, std::move(Taken));
    }
    void Assign(const TStore& Store, std::vector<TRow*>&& NewRows);
    void Clear();
    void Insert(const TStore& Store, Integer At, TRow* Row);
    void Erase(const TStore& Store, Integer At);
    // The row is not visible (any more).
    void Forget(const TStore& Store, const TRow* Row);
    // Where Row goes among the visible rows in the order of Index.
    Integer SortedPos(const TRow* Row, const TKeyIndex& Index) const;
    // The visible position of the row with Id; -1 when it is not visible.
    Integer IndexOfId(const TStore& Store, Int64 Id);
};

}  // namespace cds
