// Parameter sets of 1,000 parameters: lookups by alias, and saving and loading a ".npr" file.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <stdexcept>
#include <vector>

#include "query/npqClass/npqParams.h"

namespace {
// Shared by Fill and Aliases, so that each alias looked up is one that was added.
constexpr int ParamCount = 1000;

void Fill(TnpqPowerParam& Set) {
    for (int I = 0; I < ParamCount; ++I) {
        TnpqParamDef Def;
        Def.Alias = QStringLiteral("pParametro%1").arg(I);
        Def.Value = QStringLiteral("valor de teste n\u00famero %1").arg(I * 7919);
        Def.ParType = npqptUser;
        Set.AddParam(Def);
    }
}

// 389 and 1000 have no common factor, so the list names each parameter exactly once, in scattered
// order: 0, 389, 778, 167 and so on.
std::vector<QString> Aliases() {
    std::vector<QString> List;
    for (int I = 0; I < ParamCount; ++I) {
        // Looked up in another case than written.
        List.push_back(QStringLiteral("PPARAMETRO%1").arg((I * 389) % ParamCount));
    }
    return List;
}

void BM_ParamLookup(benchmark::State& State) {
    TnpqPowerParam Set;
    Fill(Set);
    const std::vector<QString> List = Aliases();
    std::size_t Next = 0;
    for (auto _ : State) {
        benchmark::DoNotOptimize(Set.Param(List[Next]));
        // Wraps to the start of the list, since the library may run far more iterations than there
        // are aliases.
        Next = (Next + 1) % List.size();
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_ParamLookup);

// A filled set and the ".npr" file of a private folder.
struct TNprFixture {
    // The members are initialised before this body runs, so the folder is checked after File is
    // composed but before anything is written to it.
    TNprFixture() {
        if (!Dir.isValid()) {
            throw std::runtime_error("no temporary folder");
        }
        Fill(Set);
    }
    QTemporaryDir Dir;
    // Built from Dir, which therefore has to stay declared above it.
    const QString File = Dir.filePath(QStringLiteral("params.npr"));
    TnpqPowerParam Set;
};

void BM_SaveParamToFile(benchmark::State& State) {
    TNprFixture F;
    for (auto _ : State) {
        F.Set.SaveParamToFile(F.File, QString(), false);
    }
}
BENCHMARK(BM_SaveParamToFile)->Unit(benchmark::kMillisecond);

void BM_LoadParamFromFile(benchmark::State& State) {
    TNprFixture F;
    // Writes the file that the loop reads. Loading then goes into the set that wrote it, not into
    // an empty one.
    F.Set.SaveParamToFile(F.File, QString(), false);
    for (auto _ : State) {
        F.Set.LoadParamFromFile(F.File, QString(), false, QString());
    }
}
BENCHMARK(BM_LoadParamFromFile)->Unit(benchmark::kMillisecond);

}  // namespace
