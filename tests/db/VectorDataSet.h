#pragma once
// A minimal dataset for the data-source and model tests: records in a vector, in insertion
// order, no filter or index of its own.
#include <algorithm>
#include <vector>

#include "platform/db/DataSet.h"

class TVectorDataSet : public TDataSet {
public:
    explicit TVectorDataSet(TComponent* AOwner = nullptr) : TDataSet(AOwner) {}
    ~TVectorDataSet() override { CloseForDestroy(); }

    // Fires a data event as the base does (honours DisableControls).
    void Fire(TDataEvent Event, TDataEventInfo Info = 0) { DataEvent(Event, Info); }
    Integer StoredCount() const { return static_cast<Integer>(FRows.size()); }
    // The master source, as a detail dataset has one.
    TDataSource* Master = nullptr;

protected:
    TDataSource* GetDataSource() const override { return Master; }
    void InternalInitFieldDefs() override {}
    void InternalOpen() override { FOpen = true; }
    void InternalClose() override { FOpen = false; }
    bool IsCursorOpen() const override { return FOpen; }
    Integer InternalRecordCount() const override { return static_cast<Integer>(FRows.size()); }
    const TRecordValues& InternalGetRecord(Integer Index) const override {
        return FRows[static_cast<std::size_t>(Index)].Values;
    }
    Int64 InternalRecordId(Integer Index) const override { return FRows[static_cast<std::size_t>(Index)].Id; }
    Integer InternalIndexOfId(Int64 Id) const override {
        const auto It = std::find_if(FRows.begin(), FRows.end(), [Id](const TRow& R) { return R.Id == Id; });
        return It == FRows.end() ? -1 : static_cast<Integer>(It - FRows.begin());
    }
    Integer InternalPost(TRecordValues& Values, bool Inserting, Integer Index) override {
        if (Inserting) {
            FRows.insert(FRows.begin() + Index, TRow{Values, FNextId++});
        } else {
            FRows[static_cast<std::size_t>(Index)].Values = Values;
        }
        return Index;
    }
    void InternalDelete(Integer Index) override { FRows.erase(FRows.begin() + Index); }

private:
    struct TRow {
        TRecordValues Values;
        Int64 Id;
    };
    std::vector<TRow> FRows;
    Int64 FNextId = 1;
    bool FOpen = false;
};
