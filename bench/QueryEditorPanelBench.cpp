// The query builder panel: loading a 10-table, 200-column selection with 3 conditions per column
// into the canvas and the values grid (goal: at least 20 loads a second), and the canvas rename
// handler over those 200 columns (goal: at least 5,000 a second).
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/support/BenchApplication.h"
#include "bench/support/BigSelection.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Grids.h"
#include "query/npqClass.h"
#include "queryeditor/npqQueryEditor.h"

namespace {

struct TBigQuery {
    TForm Form{nullptr};
    TnpqQueryEditor* Editor = nullptr;
    TnpqModel Model;
    TnpqPowerQuery Def;
    TBigQuery() {
        Def.SetDataModel(&Model);
        tarnexbench::FillBigSelection(Model, Def.Queries(0), 10, 20, true);
        Form.SetBounds(0, 0, 1000, 700);
        Editor = new TnpqQueryEditor(&Form);
        Editor->SetParent(&Form);
        Form.Show();
    }
};

void BM_LoadQuery200Columns(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    TBigQuery B;
    B.Editor->SetPowerQuery(&B.Def);
    for (auto _ : State) {
        B.Editor->LoadQuery();
    }
    if (B.Editor->grdValues->Cells(200, 1) != QStringLiteral("T9") || B.Editor->grdValues->Cells(200, 38).isEmpty()) {
        State.SkipWithError(("columns not loaded: " + B.Editor->grdValues->Cells(200, 0) + " " +
                             B.Editor->grdValues->Cells(200, 38)).toStdString().c_str());
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_LoadQuery200Columns)->Unit(benchmark::kMillisecond);

void BM_RenameHandler200Columns(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    TBigQuery B;
    B.Editor->SetPowerQuery(&B.Def);
    bool Renamed = false;
    for (auto _ : State) {
        if (Renamed) {
            B.Editor->npqJoinsRenameTable(B.Editor->npqJoins, QStringLiteral("OUTRA"), QStringLiteral("T5"));
        } else {
            B.Editor->npqJoinsRenameTable(B.Editor->npqJoins, QStringLiteral("T5"), QStringLiteral("OUTRA"));
        }
        Renamed = !Renamed;
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_RenameHandler200Columns)->Unit(benchmark::kMicrosecond);

}  // namespace
