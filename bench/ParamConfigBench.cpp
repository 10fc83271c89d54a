// The parameter configuration window: LoadFromParam and SaveToParam of a set of 300 parameters,
// the set soft-deleted in between as on OK (goal: under 50 ms together).
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/support/BenchApplication.h"
#include "query/npqClass.h"
#include "queryeditor/npqCfgParams.h"

namespace {

// Fills one set before the loop and repeats the round trip on it, so each iteration starts from
// what the previous SaveToParam left. Building and destroying the form are kept out of the timing.
void BM_LoadAndSave300Params(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    TnpqPowerParam Set;
    for (int I = 0; I < 300; ++I) {
        TnpqParamDef Def;
        Def.Alias = QStringLiteral("pParam%1").arg(I);
        Def.Value = QString::number(I);
        Def.ParType = I % 3 == 0 ? npqptFilter : npqptUser;
        Def.Caption = QStringLiteral("Parâmetro %1").arg(I);
        // Positions run against the order of insertion: parameter 0 gets 299 and parameter 299
        // gets 0.
        Set.Params(Set.AddParam(Def))->SetPosition(static_cast<SmallInt>(299 - I));
    }
    for (auto _ : State) {
        State.PauseTiming();
        auto Form = std::make_unique<TnpqFormCfgParam>();
        State.ResumeTiming();
        Form->LoadFromParam(&Set);
        // Has to come after LoadFromParam, which would otherwise read a set already marked as
        // deleted.
        Set.DeleteParams(TnpqParamTypeSet{});
        Form->SaveToParam(&Set);
        State.PauseTiming();
        Form.reset();
        State.ResumeTiming();
    }
    // Counts the entries not marked as deleted. Checking both numbers catches a save that leaves
    // parameters deleted (Live below 300) and one that appends new entries beside the old ones
    // (Count above 300).
    Integer Live = 0;
    for (Integer I = 0; I < Set.Count(); ++I) {
        Live += Set.Params(I)->IsDeleted ? 0 : 1;
    }
    if (Set.Count() != 300 || Live != 300) {
        State.SkipWithError("set not written back");
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_LoadAndSave300Params)->Unit(benchmark::kMillisecond);

}  // namespace
