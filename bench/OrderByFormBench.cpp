// The order-by configuration form on a selection with 50 sort orders of 20 columns each: the
// form made from the definition, the selection opened (copies listed, the last one shown in the
// fields frame) and the result written back into the definition (goal: under 30 ms a round).
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/support/BenchApplication.h"
#include "platform/widgets/StdCtrls.h"
#include "query/npqClass.h"
#include "queryeditor/npqCfgOrderBy.h"
#include "queryeditor/npqCfgOrderByFld.h"

namespace {

void BM_LoadAndSave50Sequences(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    TnpqModel Model;
    TnpqTable* Table = Model.Tables(Model.CreateTable(QStringLiteral("BASE"), QStringLiteral("VENDAS"), QStringLiteral("VENDAS")));
    for (int F = 0; F < 20; ++F) {
        Table->CreateField(QStringLiteral("C%1").arg(F), QStringLiteral("C%1").arg(F), ftInteger, 4);
    }
    TnpqPowerQuery Def;
    Def.SetDataModel(&Model);
    TnpqQuery* Q = Def.Queries(0);
    Q->AddTable(QStringLiteral("VENDAS"), QStringLiteral("Ven"));
    for (int F = 0; F < 20; ++F) {
        const QString Alias = QStringLiteral("C%1").arg(F);
        Q->Values(Q->AddValue(QStringLiteral("Ven"), Alias, Alias))->SetValueAlias(Alias);
    }
    TnpqPowerOrderBy* O = Q->OrderBy();
    for (int S = 0; S < 50; ++S) {
        TnpqOrderBySeq* Seq = O->Seqs(O->AddSeq(QStringLiteral("Ordem%1").arg(S), false));
        for (int F = 0; F < 20; ++F) {
            Seq->AddField(QStringLiteral("C%1").arg((F + S) % 20), F % 2 == 0 ? npqSortFldAscending : npqSortFldDescending,
                          false);
        }
    }
    for (auto _ : State) {
        std::unique_ptr<TnpqFormCfgOrderBy> Form(rtl::CreateForm<TnpqFormCfgOrderBy>(&Def));
        Form->BuildData(&Def);
        Form->lstSelection->SetItemIndex(0);
        Form->lstSelectionClick(Form->lstSelection);
        Form->SaveToOrderBy(&Def);
        benchmark::DoNotOptimize(Form->FraFld->lvwOrderBy);
    }
    if (O->Count() != 50 || O->Seqs(49)->Count() != 20) {
        State.SkipWithError("sequences lost");
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_LoadAndSave50Sequences)->Unit(benchmark::kMillisecond);

}  // namespace
