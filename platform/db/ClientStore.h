#pragma once
// The record store of the client dataset: rows with stable ids in their default order, each with
// its update status and, once changed with the log on, its original values; and the change log
// that UndoLastChange walks back. Cursors over one store share it (CloneCursor).
#include <QString>
#include <memory>
#include <vector>

#include "platform/db/DB.h"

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

}  // namespace cds
