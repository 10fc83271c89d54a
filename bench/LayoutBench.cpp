// The report design surface: a definition of 1,000 labels without names, so that every one is
// named automatically past the names already given ("Etiqueta1" ...), loaded onto the surface
// and saved back into the report.
#include <benchmark/benchmark.h>

#include <QString>

#include "bench/support/BenchApplication.h"
#include "designer/nrwPage1.h"
#include "report/nrwClass.h"

namespace {

constexpr int LabelCount = 1000;

void Fill(TnrwReport& Report) {
    Report.ClearSections(true);
    for (int I = 0; I < LabelCount; ++I) {
        Report.AddLabel(QString(), QStringLiteral("@F(VENDAS.VALOR)"), true, (I * 37) % 700,
                        (I * 7) % 1000, 16, 60);
    }
}

void BM_LoadAndSaveLayout(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    TnrwLayout Layout;
    for (auto _ : State) {
        State.PauseTiming();
        TnrwReport Report;
        Fill(Report);  // saving names the items: every round starts from the nameless ones
        State.ResumeTiming();
        Layout.SetReport(&Report);
        Layout.SaveReport();
        benchmark::DoNotOptimize(Report.ObjectCount());
        State.PauseTiming();
        Layout.SetReport(nullptr);
        State.ResumeTiming();
    }
    State.SetItemsProcessed(State.iterations() * LabelCount);
}
BENCHMARK(BM_LoadAndSaveLayout)->Unit(benchmark::kMillisecond);

}  // namespace
