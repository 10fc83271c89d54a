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
    Int64 Bytes = 0;
    for (auto _ : State) {
        auto W = R.P->Writer(nrwexRtf, QString());
        W->PrintReportTo();
        const auto D = W->TakeDestino();
        if (auto* M = dynamic_cast<TMemoryStream*>(D.get()))
            Bytes = M->Size();
        benchmark::DoNotOptimize(Bytes);
    }
    State.SetItemsProcessed(State.iterations() * Pages);
    State.counters["pages/s"] =
        benchmark::Counter(double(State.iterations()) * Pages, benchmark::Counter::kIsRate);
    State.counters["bytes/page"] = double(Bytes) / Pages;
}
BENCHMARK(BM_ExportRtf)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
