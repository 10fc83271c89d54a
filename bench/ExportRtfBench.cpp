// The RTF writer over a stored report of 20 pages with 60 labels each (a listing: names, dates
// and values in columns, a bold total line, a rule), exported into memory; no pictures.
#include <benchmark/benchmark.h>

#include <QString>
#include <memory>

#include "bench/support/ExportBenchReport.h"
#include "platform/classes/Stream.h"
#include "viewer/nrwExport.h"

namespace {

constexpr int Pages = 20;

tarnexbench::TExportBenchReport& Report() {
    return tarnexbench::ExportListing<Pages>();
}

void BM_ExportRtf(benchmark::State& State) {
    tarnexbench::TExportBenchReport& R = Report();
    if (!R.Ok) {
        State.SkipWithError("report not written");
        return;
    }
    tarnexbench::ExportToMemory(State, *R.P, nrwexRtf, Pages);
}
BENCHMARK(BM_ExportRtf)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
