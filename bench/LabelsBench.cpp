// Label sheets into the page store: 10,000 records of an in-memory table in cursor mode, a label
// of four items (three texts from the record and a literal) each, 3 x 10 labels a sheet.
#include <benchmark/benchmark.h>

#include "bench/support/BenchApplication.h"
#include "platform/db/Fields.h"
#include "platform/db/MemTable.h"
#include "report/nrwClass.h"
#include "tests/support/ReportCursorModel.h"
#include "viewer/nrwPageStore.h"
#include "viewer/nrwPreview.h"

namespace {

// Times whole runs of PrintLabels, from a table filled once before the timing to the page store
// kept by the preview. The report reads its records through the cursor model and sends its sheets
// to the preview. Grid, margins and items are set after ClearSections, and a refused run ends the
// benchmark at once.
constexpr int LabelCount = 10000;

void BM_PrintLabels(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    TkbmMemTable Table;
    Table.SetName(QStringLiteral("VENDAS"));
    Table.FieldDefs()->Add(QStringLiteral("ID"), ftInteger);
    Table.FieldDefs()->Add(QStringLiteral("CLIENTE"), ftString, 40);
    Table.FieldDefs()->Add(QStringLiteral("CIDADE"), ftString, 40);
    Table.Open();
    for (Integer I = 1; I <= LabelCount; ++I) {
        Table.Append();
        Table.Fields()->Fields(0)->SetAsInteger(I);
        // The remainders make the texts repeat: record 100 gets "Cliente 3" and "Cidade 9".
        Table.Fields()->Fields(1)->SetAsString(QStringLiteral("Cliente %1").arg(I % 97));
        Table.Fields()->Fields(2)->SetAsString(QStringLiteral("Cidade %1").arg(I % 13));
        Table.Post();
    }
    TMemCursorModel Model;
    // The model keeps the address of Table, so Table is declared first and outlives both the model
    // and the report.
    Model.Tables = {&Table};
    TnrwPreview Preview;
    TnrwReport R;
    R.SetDataModel(&Model);
    R.SetUseTable(nrwCursor);
    R.SetPreview(&Preview);
    R.ClearSections(false);
    TnpqLabels* L = R.Labels();
    L->Active = true;
    L->NumberAcross = 3;
    L->NumberDown = 10;
    L->LabelWidth = 2.625;
    L->LabelHeight = 1;
    L->GutterAcross = 0.125;
    R.Page()->SetMarginLeft(0.1875);
    R.Page()->SetMarginTop(0.5);
    R.AddLabel(QStringLiteral("Id"), QStringLiteral("[ID]"), true, 20, 50, 14, 60);
    R.AddLabel(QStringLiteral("Cliente"), QStringLiteral("[CLIENTE]"), true, 20, 66, 14, 240);
    R.AddLabel(QStringLiteral("Cidade"), QStringLiteral("[CIDADE]"), true, 20, 82, 14, 240);
    R.AddLabel(QStringLiteral("Pais"), QStringLiteral("Brasil"), true, 20, 98, 14, 240);
    for (auto _ : State) {
        if (!R.PrintLabels()) {
            State.SkipWithError("the labels were refused");
            return;
        }
    }
    // Rounds up to whole sheets of 3 x 10 = 30 labels: (10,000 + 29) / 30 gives 334, the last
    // sheet holding 10 labels. The count expected is that of one run, not a sum over the
    // iterations.
    if (Preview.Store().fPageCount != (LabelCount + 29) / 30) {
        State.SkipWithError("the store does not hold every sheet");
    }
    State.SetItemsProcessed(State.iterations() * LabelCount);
    R.SetPreview(nullptr);
}
BENCHMARK(BM_PrintLabels)->Unit(benchmark::kMillisecond);

}  // namespace
