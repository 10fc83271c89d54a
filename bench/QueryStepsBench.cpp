// The query builder's step tabs: switching between two steps of 100 columns (5 tables of 20
// fields) with 3 conditions per column, each switch writing the grid into the step it leaves and
// loading the other into the grid and the canvas (goal: at least 20 switches a second).
#include <benchmark/benchmark.h>

#include "bench/support/BenchApplication.h"
#include "bench/support/BigSelection.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Grids.h"
#include "platform/widgets/TabSet.h"
#include "query/npqClass.h"
#include "queryeditor/npqQueryEditor.h"

namespace {

void BM_SwitchSteps100Columns(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    TForm Form(nullptr);
    TnpqModel Model;
    TnpqPowerQuery Def;
    Def.SetDataModel(&Model);
    tarnexbench::FillBigSelection(Model, Def.Queries(0), 5, 20, true);
    tarnexbench::FillBigSelection(Model, Def.Queries(Def.AddQuery(QStringLiteral("Step_2"))), 5, 20, true, false);
    Form.SetBounds(0, 0, 1000, 700);
    auto* Editor = new TnpqQueryEditor(&Form);
    Editor->SetParent(&Form);
    Form.Show();
    Editor->SetPowerQuery(&Def);
    Integer Switches = 0;
    for (auto _ : State) {
        Editor->tabSteps->SetTabIndex(1 - Editor->tabSteps->TabIndex());
        ++Switches;
    }
    if (Def.QueryIndex() != Switches % 2 || Editor->grdValues->Cells(100, 1) != QStringLiteral("T4") ||
        Editor->grdValues->Cells(100, 38).isEmpty()) {
        State.SkipWithError("the steps did not switch");
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_SwitchSteps100Columns)->Unit(benchmark::kMillisecond);

}  // namespace
