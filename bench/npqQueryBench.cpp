// Query definitions: adding 2,000 columns to one selection (goal: under 100 ms), copying a
// definition of 10 selections of 30 tables and 300 columns with Assign (goal: 200 a second), and
// 20,000 columns of one selection, each with its filter column, all found again by alias
// (goal: under 100 ms in all).
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/support/WideModel.h"
#include "query/npqClass.h"

namespace {

void BM_AddValue2000(benchmark::State& State) {
    const std::unique_ptr<TnpqModel> Model = WideModel();
    for (auto _ : State) {
        TnpqPowerQuery Def;
        Def.SetDataModel(Model.get());
        TnpqQuery* Q = Def.Queries(0);
        for (int T = 0; T < 30; ++T) {
            Q->AddTable(QStringLiteral("T%1").arg(T), QStringLiteral("A%1").arg(T));
        }
        // The same fields again and again: every alias after the first round is made unique.
        for (int I = 0; I < 2000; ++I) {
            Q->AddValue(QStringLiteral("A%1").arg(I % 30), QStringLiteral("Campo%1").arg(I % 20), QString());
        }
        if (Q->ValueCount() != 2000) {
            State.SkipWithError("columns were refused");
            return;
        }
    }
}
BENCHMARK(BM_AddValue2000)->Unit(benchmark::kMillisecond);

void BM_AssignDefinition(benchmark::State& State) {
    const std::unique_ptr<TnpqModel> Model = WideModel();
    TnpqPowerQuery Source;
    Source.SetDataModel(Model.get());
    Source.QueryCount();
    for (int S = 0; S < 10; ++S) {
        TnpqQuery* Q = S == 0 ? Source.Queries(0) : Source.Queries(Source.AddQuery(QStringLiteral("Q%1").arg(S)));
        for (int T = 0; T < 30; ++T) {
            Q->AddTable(QStringLiteral("T%1").arg(T), QStringLiteral("A%1").arg(T));
            if (T > 0) {
                Q->Joins(Q->AddJoin(QStringLiteral("A%1").arg(T - 1), npqJoinInner, QStringLiteral("A%1").arg(T), 0,
                                    QString()))
                    ->AddField(QStringLiteral("Campo0"), npqJoinEqual, QStringLiteral("Campo0"));
            }
        }
        for (int I = 0; I < 300; ++I) {
            Q->AddValue(QStringLiteral("A%1").arg(I % 30), QStringLiteral("Campo%1").arg(I % 20), QString());
        }
        TnpqOrderBySeq* Seq = Q->OrderBy()->Seqs(Q->OrderBy()->AddSeq(QStringLiteral("Ordem"), false));
        Seq->AddField(QStringLiteral("Campo0"), npqSortFldAscending, false);
    }
    TnpqPowerQuery Copy;
    Copy.SetDataModel(Model.get());
    for (auto _ : State) {
        Copy.Assign(&Source);
        benchmark::DoNotOptimize(Copy.QueryCount());
    }
    if (Copy.QueryCount() != 10 || Copy.Queries(9)->ValueCount() != 300) {
        State.SkipWithError("the copy is not whole");
    }
    State.SetItemsProcessed(static_cast<int64_t>(State.iterations()));
}
BENCHMARK(BM_AssignDefinition)->Unit(benchmark::kMillisecond);

// 20,000 columns of distinct aliases added to one selection, a filter column added for each, and
// every column and filter column found again by its alias.
void BM_Values20000ByAlias(benchmark::State& State) {
    const std::unique_ptr<TnpqModel> Model = WideModel();
    constexpr int Count = 20000;
    QStringList Aliases;
    for (int I = 0; I < Count; ++I) {
        Aliases << QStringLiteral("C%1").arg(I);
    }
    for (auto _ : State) {
        auto Def = std::make_unique<TnpqPowerQuery>();
        Def->SetDataModel(Model.get());
        TnpqQuery* Q = Def->Queries(0);
        Q->AddTable(QStringLiteral("T0"), QStringLiteral("A0"));
        TnpqPowerFilter* F = Q->Filter();
        for (int I = 0; I < Count; ++I) {
            Q->AddValue(QStringLiteral("A0"), QStringLiteral("Campo%1").arg(I % 20), Aliases[I]);
        }
        for (int I = 0; I < Count; ++I) {
            Integer Index = -1;
            F->AddValue(I, QString(), Aliases[I], Index);
        }
        for (int I = 0; I < Count; ++I) {
            if (Q->GetValueAliasIndex(Aliases[I]) != I || F->ValuesByAlias(QString(), Aliases[I]) == nullptr) {
                State.SkipWithError("a column was not found");
                return;
            }
        }
        // Freeing the definition is not what is measured.
        State.PauseTiming();
        Def.reset();
        State.ResumeTiming();
    }
}
BENCHMARK(BM_Values20000ByAlias)->Unit(benchmark::kMillisecond);

}  // namespace
