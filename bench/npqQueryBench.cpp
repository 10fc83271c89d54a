// Query definitions: adding 2,000 columns to one selection (goal: under 100 ms) and copying a
// definition of 10 selections of 30 tables and 300 columns with Assign (goal: 200 a second).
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

}  // namespace
