// The dataset form: PgDn through 100,000 rows of an in-memory client dataset, each move keeping
// the navigation actions' enabling and the record counter in step; and CriarToolButton of 200
// actions on one visual form (action, replicated shortcut and button each).
#include <benchmark/benchmark.h>

#include <QString>
#include <memory>

#include "bench/support/BenchApplication.h"
#include "data/datasets/nClientDataSet_U.h"
#include "forms/nFrmVisDataSet_U.h"
#include "forms/nFrmVisual_U.h"
#include "platform/widgets/ActnList.h"
#include "platform/widgets/Forms.h"
#include "ui/nActionList_U.h"
#include "ui/nLabel_U.h"

namespace {

void BM_PgDnComContador(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    TnClientDataSet Dados(nullptr);
    Dados.FieldDefs()->Add(QStringLiteral("CODIGO"), ftInteger);
    Dados.FieldDefs()->Add(QStringLiteral("NOME"), ftString, 20);
    Dados.CreateDataSet();
    for (int I = 1; I <= 100000; ++I) {
        Dados.AppendRecord({I, QStringLiteral("n%1").arg(I)});
    }
    Dados.First();
    std::unique_ptr<TnFrmVisDataSet> Form(rtl::CreateForm<TnFrmVisDataSet>(nullptr));
    Form->SetClientDataSet(&Dados);
    TnAction* Proximo = Form->actDataSetNext();
    for (auto _ : State) {
        for (int I = 1; I < 100000; ++I) {
            Proximo->Execute();
        }
        benchmark::DoNotOptimize(Form->pRecordCount()->Caption());
        State.PauseTiming();
        Dados.First();
        State.ResumeTiming();
    }
    if (Form->pRecordCount()->Caption() != QStringLiteral("1 de 100000") || Proximo->Enabled() != true) {
        State.SkipWithError("counter or enabling out of step");
    }
    State.SetItemsProcessed(State.iterations() * 99999);
    Form->SetClientDataSet(nullptr);
}
BENCHMARK(BM_PgDnComContador)->Unit(benchmark::kMillisecond);

void BM_CriarToolButton200(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    int Rodada = 0;
    for (auto _ : State) {
        State.PauseTiming();
        std::unique_ptr<TnFrmVisual> Form(rtl::CreateForm<TnFrmVisual>(nullptr));
        ++Rodada;
        State.ResumeTiming();
        // Captions new to every round: none was measured before.
        for (int I = 0; I < 200; ++I) {
            Form->CriarToolButton(QStringLiteral("Ação %1.%2").arg(Rodada).arg(I), QStringLiteral("Dica"), 1, TNotifyEvent(),
                                  scNone, 0, I % 3 == 0 ? 0 : -1, I % 5 == 0);
        }
        State.PauseTiming();
        Form.reset();
        State.ResumeTiming();
    }
    State.SetItemsProcessed(State.iterations() * 200);
}
BENCHMARK(BM_CriarToolButton200)->Unit(benchmark::kMillisecond);

}  // namespace
