// The report-file writer over a stored listing of 200 pages with 60 labels each: the pages and
// their payloads copied into a second store and saved as a .nhz file (compressed) in a temporary
// folder.
#include <benchmark/benchmark.h>

#include <QString>
#include <memory>

#include "bench/support/ExportBenchReport.h"
#include "viewer/nrwExport.h"

namespace {

constexpr int Pages = 200;

tarnexbench::TExportBenchReport& Report() {
    return tarnexbench::ExportListing<Pages>();
}

void BM_ExportNhz(benchmark::State& State) {
    tarnexbench::TExportBenchReport& R = Report();
    if (!R.Ok) {
        State.SkipWithError("report not written");
        return;
    }
    const QString Name = R.Dir.filePath(QStringLiteral("copia.nhz"));
    for (auto _ : State) {
        auto W = R.P->Writer(nrwexNHZ, Name);
        benchmark::DoNotOptimize(W->PrintReportTo());
    }
    State.SetItemsProcessed(State.iterations() * Pages);
    State.counters["pages/s"] =
        benchmark::Counter(double(State.iterations()) * Pages, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ExportNhz)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
