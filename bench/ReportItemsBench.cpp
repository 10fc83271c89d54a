// The item list of a report: 5,000 labels created, sorted by place, and found by name (through
// the report's folded name index).
#include <benchmark/benchmark.h>

#include <QString>
#include <memory>
#include <vector>

#include "bench/support/BenchApplication.h"
#include "report/nrwClass.h"

namespace {

// Measures three costs of a report's item list at a fixed size: filling it, sorting it and finding
// labels by name. Names supplies one shared set of names and Fill turns it into labels at
// scattered places, so the three benchmarks work on equal reports. Creation is timed with the
// report's own construction and destruction, sorting is timed alone, and lookup runs on one report
// sorted beforehand.
constexpr int ItemCount = 5000;

// The list is built on the first call and kept until the program ends, so the reference stays
// valid and later fills only read it.
const std::vector<QString>& Names() {
    static const std::vector<QString> List = [] {
        std::vector<QString> N;
        N.reserve(ItemCount);
        for (int I = 0; I < ItemCount; ++I) {
            N.push_back(QStringLiteral("Rotulo%1").arg(I));
        }
        return N;
    }();
    return List;
}

// Item 1 is placed at 37 and 919, item 2 at 74 and 838. The largest product, 4999 * 7919, is about
// 39.6 million and fits an int.
void Fill(TnrwReport& Report) {
    const std::vector<QString>& N = Names();
    for (int I = 0; I < ItemCount; ++I) {
        // Places out of order, so that sorting moves items.
        Report.AddLabel(N[I], QString(), true, (I * 37) % 700, (I * 7919) % 1000, 20, 60);
    }
}

void BM_CreateItems(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    for (auto _ : State) {
        TnrwReport Report;
        Fill(Report);
        benchmark::DoNotOptimize(Report.ObjectCount());
    }
    State.SetItemsProcessed(State.iterations() * ItemCount);
}
BENCHMARK(BM_CreateItems)->Unit(benchmark::kMillisecond);

void BM_SortItems(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    for (auto _ : State) {
        // Sorting leaves the list in order, so each pass needs a newly filled report, made while
        // the clock is stopped.
        State.PauseTiming();
        auto Report = std::make_unique<TnrwReport>();
        Fill(*Report);
        State.ResumeTiming();
        Report->SortObjects();
        benchmark::DoNotOptimize(Report->GetObjects(0));
        State.PauseTiming();
        // The report is held by pointer so that it can be destroyed here, with its destruction
        // outside the figure too.
        Report.reset();
        State.ResumeTiming();
    }
    State.SetItemsProcessed(State.iterations() * ItemCount);
}
BENCHMARK(BM_SortItems)->Unit(benchmark::kMillisecond);

void BM_LookupByName(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    TnrwReport Report;
    Fill(Report);
    Report.SortObjects();
    const std::vector<QString>& N = Names();
    for (auto _ : State) {
        // One pass looks up every name once in creation order, while the list itself is now in
        // sorted order.
        for (const QString& Name : N) {
            benchmark::DoNotOptimize(Report.LabelByName(Name));
        }
    }
    State.SetItemsProcessed(State.iterations() * ItemCount);
}
BENCHMARK(BM_LookupByName)->Unit(benchmark::kMillisecond);

}  // namespace
