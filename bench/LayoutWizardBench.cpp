// The layout wizard finishing with 200 fields and their captions, horizontal rows with breaks,
// into the detail section of an otherwise empty surface (erase, layout, fit, placing).
#include <benchmark/benchmark.h>

#include <QString>

#include "bench/support/BenchApplication.h"
#include "designer/nrwPage1.h"
#include "designer/nrwPage5.h"
#include "platform/widgets/StdCtrls.h"

namespace {

void BM_LayoutWizardTwoHundredFields(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    TnrwLayout Layout;
    Layout.OnRequestFields = [](QChar, TListBox* List) {
        List->Items()->Clear();
        for (int I = 0; I < 200; ++I) {
            List->Items()->Add(QStringLiteral("CAMPO%1").arg(I));
        }
    };
    auto* W = new TfrmnrwAddObjets(&Layout);
    W->Layout = &Layout;
    for (auto _ : State) {
        State.PauseTiming();
        Layout.ResetLayout(false);
        Layout.AddSection(nrwDetail, nrwHeader, 100, QString());
        Layout.LoadFields(u'F', W->srcList);
        W->FormShow(nullptr);
        W->IncAllBtnClick(nullptr);
        W->cbxFields->SetItemIndex(1);
        W->PageControl1->SetActivePageIndex(W->PageControl1->PageCount() - 1);
        State.ResumeTiming();
        W->cmdNextClick(nullptr);
        benchmark::DoNotOptimize(Layout.GetControlCount());
    }
    State.SetItemsProcessed(State.iterations() * 200);
}
BENCHMARK(BM_LayoutWizardTwoHundredFields)->Unit(benchmark::kMillisecond);

}  // namespace
