// Report definition files: a definition of 5,000 items (labels, memos, shapes) written as
// component text and read back from its lines (goal: at least 20,000 items/s each way).
#include <benchmark/benchmark.h>

#include <QString>
#include <memory>

#include "bench/support/BenchApplication.h"
#include "platform/classes/StringList.h"
#include "report/nrwClass.h"

namespace {

// Times both directions of a report's text form. MakeReport builds one report of mixed items; the
// save benchmark writes it to FileItems on each pass, while the load benchmark saves it once
// outside the loop and then hands those lines to a second report, which is reused from pass to
// pass. Both count ItemCount items a pass, so the results read as items per second. A failed save
// or load ends the benchmark with an error instead of a figure.
constexpr int ItemCount = 5000;

std::unique_ptr<TnrwReport> MakeReport() {
    tarnexbench::EnsureApplication();
    auto Report = std::make_unique<TnrwReport>();
    Report->ClearSections(true);
    TStringList Lines;
    Lines.Add(QStringLiteral("Cliente: [CLIENTE]"));
    Lines.Add(QStringLiteral("Total: @SUM([VALOR])"));
    for (int I = 0; I < ItemCount; ++I) {
        // Tops repeat every 50 items: I = 0 gives 20, I = 49 gives 1000 and I = 50 is back at 20.
        const Integer Top = 20 + (I % 50) * 20;
        // Over 5,000 items this makes 1,667 labels, 1,667 memos and 1,666 rectangles.
        switch (I % 3) {
            case 0:
                Report->AddLabel(QStringLiteral("Rotulo%1").arg(I), QStringLiteral("Vendas de [MES] %1").arg(I), true,
                                 10, Top, 20, 200);
                break;
            case 1:
                Report->AddMemo(QStringLiteral("Memo%1").arg(I), &Lines, true, 10, Top, 40, 200);
                break;
            default:
                Report->AddRectangle(QStringLiteral("Caixa%1").arg(I), true, 5, Top, 20, 300);
                break;
        }
    }
    return Report;
}

void BM_SaveReportDefinition(benchmark::State& State) {
    const std::unique_ptr<TnrwReport> Report = MakeReport();
    for (auto _ : State) {
        if (!Report->SaveFileItems()) {
            State.SkipWithError("save failed");
            return;
        }
        benchmark::DoNotOptimize(Report->FileItems.Count());
    }
    State.SetItemsProcessed(State.iterations() * ItemCount);
    State.counters["lines"] = static_cast<double>(Report->FileItems.Count());
}
BENCHMARK(BM_SaveReportDefinition)->Unit(benchmark::kMillisecond);

void BM_LoadReportDefinition(benchmark::State& State) {
    const std::unique_ptr<TnrwReport> Source = MakeReport();
    if (!Source->SaveFileItems()) {
        State.SkipWithError("save failed");
        return;
    }
    TnrwReport Report;
    for (auto _ : State) {
        // The lines are assigned anew before each load, inside the timed part, so the load figure
        // includes this step.
        Report.FileItems.Assign(&Source->FileItems);
        // The count must be exact. Items left over from the pass before would make it 10,000 on
        // the second pass and stop the benchmark.
        if (!Report.OpenFileItems(QStringLiteral("Bench.nrw"), false) || Report.ObjectCount() != ItemCount) {
            State.SkipWithError("load failed");
            return;
        }
    }
    State.SetItemsProcessed(State.iterations() * ItemCount);
}
BENCHMARK(BM_LoadReportDefinition)->Unit(benchmark::kMillisecond);

}  // namespace
