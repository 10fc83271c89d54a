// The query editor window leaving its builder page for the SQL page with a definition of 10
// select queries of 20 columns each: the grid stored, the SQL built and the tabs made (goal: under
// 50 ms a round on one core).
#include <benchmark/benchmark.h>

#include "bench/support/BenchApplication.h"
#include "bench/support/IntegerTable.h"
#include "platform/widgets/StdCtrls.h"
#include "platform/widgets/TabSet.h"
#include "query/npqClass.h"
#include "queryeditor/npqQueryDialogForm.h"
#include "queryeditor/npqQueryEditor.h"
#include "queryeditor/npq_DBX.h"

namespace {

void BM_QueryPageToSqlPage(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    TnpqPowerQuery::InstallSelectBuilder();
    npqQueryEditor::InstallQueryEditorDialogs();
    TnpqDBXDataModel Model;
    Model.AutoJoin = false;
    TnpqTable* Table = tarnexbench::IntegerTable(Model, QStringLiteral("VENDAS"), 20);
    TnpqPowerQuery Def;
    Def.SetDataModel(&Model);
    Def.SetDisplayParams(false);
    for (int Q = 0; Q < 10; ++Q) {
        TnpqQuery* Query = Def.Queries(Q == 0 ? 0 : Def.AddQuery(QStringLiteral("Q%1").arg(Q)));
        Query->AddTable(Table->TableAlias(), Table->TableAlias());
        for (int F = 0; F < 20; ++F) {
            Query->AddValue(Table->TableAlias(), Table->Fields(F)->FieldAlias(), QString());
        }
    }
    Def.SetQueryIndex(0);
    TfrmnpqQueryDialog Form;
    Form.npqQueryEditor->SetPowerQuery(&Def);
    Form.Show();
    for (auto _ : State) {
        Form.ShowPage(1);
        if (Form.tabMain->ActivePageIndex() != 1 || Form.TabSetSQL->Tabs()->Count() != 10) {
            State.SkipWithError("the SQL page did not come up");
            break;
        }
        State.PauseTiming();
        Form.ShowPage(0);
        State.ResumeTiming();
    }
    State.SetItemsProcessed(State.iterations());
    Form.npqQueryEditor->SetPowerQuery(nullptr);
}
BENCHMARK(BM_QueryPageToSqlPage)->Unit(benchmark::kMillisecond);

}  // namespace
