// The RTF writer over a stored report of 20 pages with 60 labels each (a listing: names, dates
// and values in columns, a bold total line, a rule), exported into memory; no pictures.
#include <benchmark/benchmark.h>

#include <QString>
#include <cstdio>
#include <memory>

#include "bench/support/BenchApplication.h"
#include "platform/classes/Stream.h"
#include "tests/support/ExportSupport.h"
#include "viewer/nrwExport.h"

namespace {

constexpr int Pages = 20;

struct TBenchReport {
    std::unique_ptr<testutil::TExportPreview> P;
    bool Ok = false;

    TBenchReport() {
        tarnexbench::EnsureApplication();
        P = std::make_unique<testutil::TExportPreview>();
        Ok = testutil::WriteListing(*P, Pages);
        if (!Ok)
            std::fprintf(stderr, "report not written: %s\n", qPrintable(P->Erros.join('\n')));
    }
};

TBenchReport& Report() {
    static TBenchReport R;
    return R;
}

void BM_ExportRtf(benchmark::State& State) {
    TBenchReport& R = Report();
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
