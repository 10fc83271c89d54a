// The values grid's writing: SaveQuery of 200 columns with 3 conditions each (goal: at least 200
// a second), and the "*" drop of a 100-field table, model values, marks and cells (goal: at least
// 50 a second).
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/support/BenchApplication.h"
#include "bench/support/BigSelection.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Grids.h"
#include "query/npqClass.h"
#include "queryeditor/npqQueryEditor.h"
#include "queryeditor/npqTableForm.h"

namespace {

// A panel on a shown form over a selection of Tables tables of Fields fields each; with Values,
// every field is a column with 3 conditions.
struct TGridBench {
    TForm Form{nullptr};
    TnpqQueryEditor* Editor = nullptr;
    TnpqModel Model;
    TnpqPowerQuery Def;
    TnpqQuery* Q = nullptr;
    TGridBench(int Tables, int Fields, bool Values) {
        Def.SetDataModel(&Model);
        Q = Def.Queries(0);
        tarnexbench::FillBigSelection(Model, Q, Tables, Fields, Values);
        Form.SetBounds(0, 0, 1000, 700);
        Editor = new TnpqQueryEditor(&Form);
        Editor->SetParent(&Form);
        Form.Show();
        Editor->SetPowerQuery(&Def);
    }
};

void BM_SaveQuery200Columns(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    TGridBench B(10, 20, true);
    for (auto _ : State) {
        if (!B.Editor->SaveQuery()) {
            State.SkipWithError("SaveQuery refused");
            break;
        }
    }
    TnpqFilterValue* FV = B.Q->Filter()->ValuesByAlias(QString(), QStringLiteral("T9_F19"));
    if (FV == nullptr || FV->FilterCount() != 3 || B.Editor->grdValues->Cells(200, npqGridRow::Pos) != "199") {
        State.SkipWithError("grid not written back");
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_SaveQuery200Columns)->Unit(benchmark::kMillisecond);

void BM_StarDrop100Fields(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    TGridBench B(1, 100, false);
    TnpqTableList* List = B.Editor->npqJoins->GetTableForm(QStringLiteral("T0"))->lstTable;
    List->SetItemIndex(0);
    for (auto _ : State) {
        B.Editor->grdValuesDragDrop(B.Editor->grdValues, List, 0, 0);
        State.PauseTiming();
        if (B.Editor->grdValues->Cells(100, npqGridRow::Field) != QStringLiteral("F99")) {
            State.SkipWithError("fields not dropped");
            break;
        }
        B.Q->ClearValues();
        B.Editor->GridClearCells(1, 0);
        State.ResumeTiming();
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_StarDrop100Fields)->Unit(benchmark::kMillisecond);

}  // namespace
