// The JPEG writer over a stored letter report of 10 pages with 60 labels each (a listing: names,
// dates and values in columns, a bold total line, a rule): every page painted and saved as a
// JPEG file in a temporary folder. The second run has no file name: painting only.
#include <benchmark/benchmark.h>

#include <QString>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#include "bench/support/BenchApplication.h"
#include "tests/support/ExportSupport.h"
#include "viewer/nrwExport.h"

namespace {

constexpr int Pages = 10;

struct TBenchReport {
    std::unique_ptr<testutil::TExportPreview> P;
    QTemporaryDir Dir;
    bool Ok = false;

    TBenchReport() {
        tarnexbench::EnsureApplication();
        P = std::make_unique<testutil::TExportPreview>();
        Ok = testutil::WriteListing(*P, Pages) && Dir.isValid();
        if (!Ok)
            std::fprintf(stderr, "report not written: %s\n", qPrintable(P->Erros.join('\n')));
    }
};

TBenchReport& Report() {
    static TBenchReport R;
    return R;
}

void Run(benchmark::State& State, bool ToFiles) {
    TBenchReport& R = Report();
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
