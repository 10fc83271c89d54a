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
constexpr int LabelsPerPage = 60;

struct TBenchReport {
    std::unique_ptr<testutil::TExportPreview> P;
    QTemporaryDir Dir;
    bool Ok = false;

    TBenchReport() {
        tarnexbench::EnsureApplication();
        P = std::make_unique<testutil::TExportPreview>();
        auto& W = P->Begin();
        for (int Page = 0; Page < Pages; ++Page) {
            W.StartPage(8, 16);
            W.Font("Courier New", 10);
            int Labels = 0;
            for (int Row = 0; Labels < LabelsPerPage - 3; ++Row) {
                const auto Top = static_cast<SmallInt>(48 + Row * 16);
                const auto Bottom = static_cast<SmallInt>(Top + 16);
                W.Label(QStringLiteral("Cliente número %1 da página").arg(Row), 8, Top, 300, Bottom);
                W.Label(QStringLiteral("%1/03/2026").arg(Row % 28 + 1, 2, 10, QLatin1Char('0')), 320, Top,
                        420, Bottom);
                W.Label(QStringLiteral("%1,%2").arg(1000 + Row * 37).arg(Row % 100, 2, 10, QLatin1Char('0')),
                        440, Top, 560, Bottom, 2);
                Labels += 3;
            }
            W.Label(QString(80, u'_'), 8, 1000, 560, 1016);
            W.Font("", 10, 1);
            W.Label(QStringLiteral("Total"), 8, 1016, 300, 1032);
            W.Label(QStringLiteral("98.765,43"), 440, 1016, 560, 1032, 2);
            W.EndPage();
        }
        Ok = P->Finish(testutil::LetterHeader()) && Dir.isValid();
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
