// The values grid's filter texts: ParseFilter of a three-value cell text (goal: at least
// 500,000 a second) and ShowFilter of it for a string column (goal: at least 200,000 a second).
#include <benchmark/benchmark.h>

#include "platform/classes/StringList.h"
#include "platform/db/DB.h"
#include "queryeditor/npqFilterText.h"

namespace {

const QString Texto = QStringLiteral("10|SP|Rio de Janeiro|[UF]|");

void BM_ParseFilter3(benchmark::State& State) {
    TStringList Valores;
    for (auto _ : State) {
        benchmark::DoNotOptimize(npqFilterText::ParseFilter(Texto, &Valores));
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_ParseFilter3);

void BM_ShowFilter3String(benchmark::State& State) {
    for (auto _ : State) {
        benchmark::DoNotOptimize(npqFilterText::ShowFilter(Texto, ftString).size());
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_ShowFilter3String);

}  // namespace
