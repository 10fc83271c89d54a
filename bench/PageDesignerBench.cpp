// The Page Designer's property page on a page of 1,000 items: showing one label's properties
// and rebuilding the sorted names list, as after every change of the selection.
#include <benchmark/benchmark.h>

#include <QString>

#include "bench/support/BenchApplication.h"
#include "designer/nrwPage1.h"
#include "designer/nrwPage2.h"

namespace {

void BM_SelectOneLabelAndLoadNames(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    TnrwLayout Layout;
    Layout.ResetLayout(true);
    for (int I = 0; I < 1000; ++I) {
        Layout.PlaceLabel(QString(), QStringLiteral("x"), (I * 37) % 700, 120 + (I * 7) % 800, 16, 60, 255);
    }
    Layout.SetDesigner(nrwDesignerShow);
    TfrmnrwDesign* Designer = Layout.DesignerForm();
    Layout.ScanControls(&Layout, nrwScanSelectNone);
    TnrwControl* Item = Layout.ItemControls()[500];
    Layout.SelectObject(Item->ObjectName());
    for (auto _ : State) {
        Designer->SetSelectedObject(Item);
        Designer->LoadNames();
    }
    benchmark::DoNotOptimize(Designer->SelectedObject());
}
BENCHMARK(BM_SelectOneLabelAndLoadNames)->Unit(benchmark::kMillisecond);

}  // namespace
