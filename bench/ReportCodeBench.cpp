// 100,000 details printed by report code: DelphiPrintSection called on the report directly, and
// through the service table a report library gets (the C entry, the handle lookup, the thread
// check and the exception guard). The difference per call is what the interface adds.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/support/BenchApplication.h"
#include "report/nrwClass.h"
#include "viewer/nrwPageStore.h"
#include "viewer/nrwPreview.h"

namespace {

constexpr int Calls = 100000;

struct TBench {
    std::unique_ptr<TnrwPreview> Preview = std::make_unique<TnrwPreview>();
    std::unique_ptr<TnrwReport> Report = std::make_unique<TnrwReport>();

    TBench() {
        Report->SetPreview(Preview.get());
        Report->ClearSections(false);
        TnpqSection* Detail = Report->GetSections(8);
        Detail->IsActive = true;
        Detail->SetPosition(29 + 16);
        Report->AddLabel(QStringLiteral("Cliente"), QStringLiteral("Cliente"), true, 10, 30, 14, 200);
        Report->AddLabel(QStringLiteral("Valor"), QStringLiteral("1.234,56"), true, 330, 30, 14, 100);
        Report->CompileSections();
        Report->CompileStrings(true);
    }
    ~TBench() { Report->SetPreview(nullptr); }

    // One pass as a run driven by report code makes it.
    template <class F>
    void Pass(F&& PrintDetail) {
        TnrwReport& R = *Report;
        R.PageCount = 0;
        R.FDelphiiCycle = 1;
        R.BeginReport();
        R.FDelphiIni = true;
        R.FDelphiCanNextSection = true;
        R.FDelphiCanFinishPage = false;
        for (int K = 0; K < Calls; ++K) {
            PrintDetail();
        }
        R.FinishPage();
        R.FinishReport();
    }
};

void BM_DelphiPrintSectionDirect(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    TBench B;
    for (auto _ : State) {
        B.Pass([&] { B.Report->DelphiPrintSection(8); });
    }
    State.SetItemsProcessed(State.iterations() * Calls);
}
BENCHMARK(BM_DelphiPrintSectionDirect)->Unit(benchmark::kMillisecond);

void BM_DelphiPrintSectionThroughTheTable(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    TBench B;
    const TnrwApi* Api = B.Report->ReportCode().ReportCodeApi();
    const std::int32_t Handle = B.Report->Handle();
    for (auto _ : State) {
        B.Pass([&] {
            if (Api->DelphiPrintSection(Handle, 8) != nrwOk) {
                State.SkipWithError("the table refused a call");
            }
        });
    }
    State.SetItemsProcessed(State.iterations() * Calls);
}
BENCHMARK(BM_DelphiPrintSectionThroughTheTable)->Unit(benchmark::kMillisecond);

}  // namespace
