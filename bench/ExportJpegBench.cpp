// The JPEG writer over a stored letter report of 10 pages with 60 labels each (a listing: names,
// dates and values in columns, a bold total line, a rule): every page painted and saved as a
// JPEG file in a temporary folder. The second run has no file name: painting only.
#include <benchmark/benchmark.h>

#include <QString>
#include <memory>

#include "bench/support/ExportBenchReport.h"
#include "viewer/nrwExport.h"

namespace {

constexpr int Pages = 10;

tarnexbench::TExportBenchReport& Report() {
    return tarnexbench::ExportListing<Pages>();
}

void Run(benchmark::State& State, bool ToFiles) {
    tarnexbench::TExportBenchReport& R = Report();
    if (!R.Ok) {
        State.SkipWithError("report not written");
        return;
    }
    const QString Name = ToFiles ? R.Dir.filePath(QStringLiteral("relat.jpg")) : QString();
    for (auto _ : State) {
        auto W = R.P->Writer(nrwexJpeg, Name);
        benchmark::DoNotOptimize(W->PrintReportTo());
    }
    State.SetItemsProcessed(State.iterations() * Pages);
    State.counters["pages/s"] =
        benchmark::Counter(double(State.iterations()) * Pages, benchmark::Counter::kIsRate);
}

void BM_ExportJpeg(benchmark::State& State) {
    Run(State, true);
}
BENCHMARK(BM_ExportJpeg)->Unit(benchmark::kMillisecond);

void BM_ExportJpegPaintOnly(benchmark::State& State) {
    Run(State, false);
}
BENCHMARK(BM_ExportJpegPaintOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
