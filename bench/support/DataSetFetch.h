#pragma once
// The read loop of the fetch benchmarks: per iteration, opens Query, reads every field's Value()
// of every row, closes; fails the run when a row count other than Rows comes back. Items: rows.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"

namespace benchdb {

inline void ReadAllRows(benchmark::State& State, TDataSet& Query, Int64 Rows) {
    for (auto _ : State) {
        Query.Open();
        std::vector<TField*> Fields;
        for (Integer I = 0; I < Query.FieldCount(); ++I) {
            Fields.push_back(Query.Fields()->Fields(I));
        }
        Int64 Count = 0;
        for (; !Query.Eof(); Query.Next()) {
            for (TField* Field : Fields) {
                benchmark::DoNotOptimize(Field->Value());
            }
            ++Count;
        }
        Query.Close();
        if (Count != Rows) {
            State.SkipWithError("rows missing");
        }
    }
    State.SetItemsProcessed(State.iterations() * Rows);
}

}  // namespace benchdb
