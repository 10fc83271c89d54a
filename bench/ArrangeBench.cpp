// The design surface's private clipboard (copy and paste of 200 labels, streamed in memory) and
// equal spacing over 1,000 selected items.
#include <benchmark/benchmark.h>

#include <QString>

#include "bench/support/BenchApplication.h"
#include "designer/nrwPage1.h"

namespace {

// Clears the layout first, so it can be called again on the same object. The steps 37 and 7
// scatter the labels: number 19 lands at 3 (703 % 700) and 133.
void Fill(TnrwLayout& Layout, int Count) {
    Layout.ResetLayout(false);
    for (int I = 0; I < Count; ++I) {
        Layout.PlaceLabel(QString(), QStringLiteral("@F(VENDAS.VALOR)"), (I * 37) % 700, (I * 7) % 1000, 16, 60, 255);
    }
}

void BM_CopyAndPasteTwoHundredLabels(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    TnrwLayout Layout;
    for (auto _ : State) {
        State.PauseTiming();
        // Pasting adds labels, so each round starts again from 200; otherwise the work would grow
        // with the number of rounds.
        Fill(Layout, 200);
        State.ResumeTiming();
        Layout.CopyObjects();
        Layout.PasteObjects();
        benchmark::DoNotOptimize(Layout.SelectedCount());
    }
    State.SetItemsProcessed(State.iterations() * 200);
}
BENCHMARK(BM_CopyAndPasteTwoHundredLabels)->Unit(benchmark::kMillisecond);

void BM_SpaceEquallyAThousand(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    TnrwLayout Layout;
    Fill(Layout, 1000);
    int Round = 0;
    for (auto _ : State) {
        State.PauseTiming();
        // The position runs from 700 to 749 and then starts over, beyond the range 0 to 699 that
        // Fill uses.
        Layout.ItemControls().back()->SetLeft(700 + Round++ % 50);  // something to move each time
        State.ResumeTiming();
        Layout.AlignSpaceEquallyHorizontally();
    }
    State.SetItemsProcessed(State.iterations() * 1000);
}
BENCHMARK(BM_SpaceEquallyAThousand)->Unit(benchmark::kMillisecond);

}  // namespace
