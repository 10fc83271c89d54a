// The export dialog's report-mode set-up on a generated report of 300 pages without separators:
// the dialog made, the format list filled from the preview's exporters, the remembered settings
// read and the file page chosen, then released. Milliseconds a set-up (goal: under 100;
// measured about 1.3 ms, 9 items).
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/support/ExportBenchReport.h"
#include "platform/widgets/StdCtrls.h"
#include "queryeditor/npqFile2.h"

namespace {

void BM_ReportModeSetUp300Pages(benchmark::State& State) {
    tarnexbench::TExportBenchReport& R = tarnexbench::ExportListing<300>();
    if (!R.Ok) {
        State.SkipWithError("report not written");
        return;
    }
    Integer Items = 0;
    for (auto _ : State) {
        std::unique_ptr<TfrmnpqExport> Dialog(rtl::CreateForm<TfrmnpqExport>(nullptr));
        Dialog->Preview = &R.P->Preview();
        Dialog->TipoEnvio = nrwteArquivo;
        Dialog->Configurar2();
        Items = Dialog->cmbType->Items()->Count();
        benchmark::DoNotOptimize(Items);
    }
    State.counters["items"] = Items;
}
BENCHMARK(BM_ReportModeSetUp300Pages)->Unit(benchmark::kMillisecond);

}  // namespace
