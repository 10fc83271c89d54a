// Section printing into the page store: a detail of three literal labels printed page after
// page (pages begun and finished as a run does), no data read.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/support/BenchApplication.h"
#include "report/nrwClass.h"
#include "viewer/nrwPageStore.h"
#include "viewer/nrwPreview.h"

namespace {

// Times a report that prints one section 10,000 times per iteration into a page store. The section
// is activated, given its labels and compiled once, ahead of the timed loop. Each iteration then
// opens the report, prints and turns pages, and closes it, so all iterations share the compiled
// section and the preview.
constexpr int SectionCount = 10000;

void BM_PrintSection(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    auto Preview = std::make_unique<TnrwPreview>();
    auto Report = std::make_unique<TnrwReport>();
    Report->SetPreview(Preview.get());
    Report->ClearSections(false);
    TnpqSection* Detail = Report->GetSections(8);
    Detail->IsActive = true;
    Detail->SetPosition(29 + 16);
    Report->AddLabel(QStringLiteral("Cliente"), QStringLiteral("Cliente"), true, 10, 30, 14, 200);
    Report->AddLabel(QStringLiteral("Data"), QStringLiteral("05/03/2024"), true, 220, 30, 14, 100);
    Report->AddLabel(QStringLiteral("Valor"), QStringLiteral("1.234,56"), true, 330, 30, 14, 100);
    Report->CompileSections();
    Report->CompileStrings(true);
    Integer Printed = 0;
    for (auto _ : State) {
        Report->PageCount = 0;  // as a run starts its count
        Report->BeginReport();
        Report->BeginPage(false);
        for (int K = 0; K < SectionCount; ++K) {
            Report->PrintSection(8);
            // At a page end the section is printed again on the new page, but Printed goes up once
            // for the pair, so the item rate counts details and not print calls.
            if (Report->IsPageEnd) {
                Report->FinishPage();
                Report->BeginPage(false);
                Report->PrintSection(8);
            }
            ++Printed;
        }
        Report->FinishPage();
        Report->FinishReport();
        benchmark::DoNotOptimize(Report->fItemCount);
    }
    // The integer division 10000 / 70 gives 142, so a store holding fewer than 142 pages turns the
    // result into an error instead of a rate.
    if (Preview->Store().fPageCount < SectionCount / 70) {
        State.SkipWithError("the store refused the pages");
    }
    State.SetItemsProcessed(Printed);
    Report->SetPreview(nullptr);
}
BENCHMARK(BM_PrintSection)->Unit(benchmark::kMillisecond);

}  // namespace
