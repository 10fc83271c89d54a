#pragma once
// The export benchmarks' report: a listing of Pages pages with 60 labels each in a preview (see
// testutil::WriteListing), and a temporary folder for the files written.
//
//   TExportBenchReport& R = tarnexbench::ExportListing<20>();
//   if (!R.Ok) State.SkipWithError("report not written");
#include <benchmark/benchmark.h>

#include <QString>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#include "bench/support/BenchApplication.h"
#include "platform/classes/Stream.h"
#include "tests/support/ExportSupport.h"
#include "viewer/nrwExport.h"

namespace tarnexbench {

struct TExportBenchReport {
    std::unique_ptr<testutil::TExportPreview> P;
    QTemporaryDir Dir;
    bool Ok = false;

    explicit TExportBenchReport(int Pages) {
        EnsureApplication();
        P = std::make_unique<testutil::TExportPreview>();
        Ok = testutil::WriteListing(*P, Pages) && Dir.isValid();
        if (!Ok)
            std::fprintf(stderr, "report not written: %s\n", qPrintable(P->Erros.join('\n')));
    }
};

// One report per page count for the whole program.
template <int Pages>
TExportBenchReport& ExportListing() {
    static TExportBenchReport R(Pages);
    return R;
}

// Exports P's Pages pages into memory with the writer of Type on every iteration; counts pages
// per second and the output's bytes per page.
inline void ExportToMemory(benchmark::State& State, testutil::TExportPreview& P, TnrwExportType Type,
                           int Pages) {
    Int64 Bytes = 0;
    for (auto _ : State) {
        auto W = P.Writer(Type, QString());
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

}  // namespace tarnexbench
