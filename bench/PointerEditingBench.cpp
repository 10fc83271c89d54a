// The design surface under the mouse: a hover over a page of 1,000 items (hit test and status
// line), and a drag of 200 selected items (their outlines moved each step), with and without the
// page's painting of the outlines.
#include <benchmark/benchmark.h>

#include <QString>

#include "bench/support/BenchApplication.h"
#include "designer/nrwPage1.h"

namespace {

void Fill(TnrwLayout& Layout, int Count) {
    Layout.ResetLayout(true);
    for (int I = 0; I < Count; ++I) {
        Layout.PlaceLabel(QString(), QStringLiteral("x"), (I * 37) % 700, 120 + (I * 7) % 800, 16, 60, 255);
    }
}

void BM_HoverOverAThousandItems(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    TnrwLayout Layout;
    Fill(Layout, 1000);
    Layout.ScanControls(&Layout, nrwScanSelectNone);
    TnrwControl* Item = Layout.ItemControls()[500];
    Layout.SelectObject(Item->ObjectName());
    int Step = 0;
    for (auto _ : State) {
        Item->MouseMove({}, Step % 60, Step % 16);
        ++Step;
    }
    benchmark::DoNotOptimize(Layout.fAction);
}
BENCHMARK(BM_HoverOverAThousandItems)->Unit(benchmark::kMicrosecond);

void BM_DragTwoHundredSelected(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    TnrwLayout Layout;
    Fill(Layout, 200);
    Layout.ScanControls(&Layout, nrwScanSelectAll);
    TnrwControl* Item = Layout.ItemControls()[0];
    const bool Paint = State.range(0) != 0;
    Item->MouseDown(mbLeft, {}, 5, 5);
    int Step = 0;
    for (auto _ : State) {
        Item->MouseMove({}, 5 + Step % 50, 5 + Step % 30);
        if (Paint) {
            benchmark::DoNotOptimize(Layout.PageBox()->PaintImage());
        }
        ++Step;
    }
    Item->MouseUp(mbLeft, {}, 5, 5);
}
BENCHMARK(BM_DragTwoHundredSelected)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
