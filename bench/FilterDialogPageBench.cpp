// The filter wizard leaving its Query page with a model filter of 40 columns of 5 conditions
// each: the grid stored, the filter built and its text shown (goal: under 20 ms a round on one
// core).
#include <benchmark/benchmark.h>

#include "bench/support/BenchApplication.h"
#include "bench/support/IntegerTable.h"
#include "platform/widgets/StdCtrls.h"
#include "platform/widgets/SynEdit.h"
#include "query/npqClass.h"
#include "queryeditor/npfDialog.h"
#include "queryeditor/npqQueryEditor.h"
#include "queryeditor/npq_DBX.h"

namespace {

void BM_FilterQueryPageToFilterPage(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    npqQueryEditor::InstallQueryEditorDialogs();
    TnpqDBXDataModel Model;
    Model.AutoJoin = false;
    TnpqTable* Table = tarnexbench::IntegerTable(Model, QStringLiteral("VENDAS"), 40);
    TnpqPowerFilter* Filter = Model.Filter();
    Filter->SetDisplayParams(false);
    for (int F = 0; F < 40; ++F) {
        Integer Index = -1;
        TnpqFilterValue* Column = Filter->AddValue(F, Table->TableAlias(), Table->Fields(F)->FieldAlias(), Index);
        for (int C = 1; C <= 5; ++C) {
            Column->AddFilter(C, npqFilterEqual, QStringLiteral("%1|").arg(F * 10 + C), false, true);
        }
    }
    TnpqPowerQuery Def;
    Def.SetUseTable(nrwCursor);
    Def.SetDataModel(&Model);
    Def.SetDisplayParams(false);
    TfrmnpfDialog Form;
    Form.npqQueryEditor->SetPowerQuery(&Def);
    Form.Show();
    for (auto _ : State) {
        Form.ShowPage(1);
        if (Form.tabMain->ActivePageIndex() != 1 || Form.memSQL->Lines()->Count() == 0) {
            State.SkipWithError("the filter page did not come up");
            break;
        }
        State.PauseTiming();
        Form.ShowPage(0);
        State.ResumeTiming();
    }
    State.SetItemsProcessed(State.iterations());
    Form.npqQueryEditor->SetPowerQuery(nullptr);
}
BENCHMARK(BM_FilterQueryPageToFilterPage)->Unit(benchmark::kMillisecond);

}  // namespace
