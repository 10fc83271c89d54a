// Filters: the WHERE text of 200 filtered columns with 5 conditions each over 20 positions
// (goal: under 1 ms) and compiling the parameters of the same filter (goal: under 0.5 ms).
#include <benchmark/benchmark.h>

#include <memory>

#include "query/npqClass.h"

namespace {

// A definition whose first selection holds 10 tables of 20 fields with one column per field,
// and a filter column on each with 5 conditions (literals, lists, ranges and parameters).
struct TWideFilter {
    // Declared before Def so that it is destroyed after it: Def is given only a raw pointer to the
    // model.
    std::unique_ptr<TnpqModel> Model = std::make_unique<TnpqModel>();
    TnpqPowerQuery Def;
    // Points to the first selection of Def and is not freed here.
    TnpqQuery* Q = nullptr;

    TWideFilter() {
        Def.SetDataModel(Model.get());
        Q = Def.Queries(0);
        for (int T = 0; T < 10; ++T) {
            // CreateTable returns an index, which Tables turns into the pointer needed to add the
            // fields.
            TnpqTable* Table = Model->Tables(Model->CreateTable(QStringLiteral("BASE"), QStringLiteral("TAB%1").arg(T),
                                                                QStringLiteral("T%1").arg(T)));
            for (int F = 0; F < 20; ++F) {
                // Even fields are integers and odd ones strings. The choice of condition values
                // below relies on this.
                Table->CreateField(QStringLiteral("CAMPO%1").arg(F), QStringLiteral("Campo%1").arg(F),
                                   F % 2 == 0 ? ftInteger : ftString, 30);
            }
            Q->AddTable(QStringLiteral("T%1").arg(T), QStringLiteral("T%1").arg(T));
        }
        TnpqPowerFilter* F = Q->Filter();
        for (int I = 0; I < 200; ++I) {
            // Spreads the 200 columns over the 10 tables of 20 fields: I = 47 becomes T2.Campo7
            // with the alias C47.
            const Integer C = Q->AddValue(QStringLiteral("T%1").arg(I / 20), QStringLiteral("Campo%1").arg(I % 20),
                                          QStringLiteral("C%1").arg(I));
            Integer Index = -1;
            TnpqFilterValue* V = F->AddValue(I, QString(), Q->Values(C)->ValueAlias(), Index);
            const bool Numeric = I % 2 == 0;
            for (int K = 0; K < 5; ++K) {
                // Keeps the position within 1 to 20 and gives a column five different ones: I = 3
                // takes 4, 8, 12, 16 and 20, while I = 19 takes 20, 4, 8, 12 and 16. Over the 200
                // columns each position gets 50 conditions.
                const Integer Position = (I + K * 4) % 20 + 1;
                switch (K) {
                    case 0:
                        V->AddFilter(Position, npqFilterEqual, Numeric ? QStringLiteral("1|2|3|") : QStringLiteral("SP|RJ|"),
                                     false, true);
                        break;
                    case 1:
                        V->AddFilter(Position, npqFilterBetween, Numeric ? QStringLiteral("10|20|") : QStringLiteral("A|M|"),
                                     false, true);
                        break;
                    case 2:
                        // The column number is part of the name, as it is in the Q parameters
                        // below, so the filter names 400 different parameters.
                        V->AddFilter(Position, npqFilterNotEqual, QStringLiteral("[P%1]=5|BLANK|").arg(I), false, true);
                        break;
                    case 3:
                        V->AddFilter(Position, Numeric ? npqFilterGT : npqFilterLike,
                                     Numeric ? QStringLiteral("100|") : QStringLiteral("SIL|"), false, true);
                        break;
                    default:
                        V->AddFilter(Position, npqFilterEqual, QStringLiteral("{T0.Campo1}[Q%1]|").arg(I), false, true);
                        break;
                }
            }
        }
        // Run once all the conditions are in place, so the build benchmark starts with compiled
        // parameters and does not time that work.
        F->CompileParams();
    }

    // Resets IsBuild on all 1,000 conditions, so that each build starts with none of them marked.
    // It runs inside the timed loop, and its walk over the conditions is part of the reported
    // time.
    void ClearMarks() {
        TnpqPowerFilter* F = Q->Filter();
        for (Integer I = 0; I < F->ValueCount(); ++I) {
            TnpqFilterValue* V = F->Values(I);
            for (Integer K = 0; K < V->FilterCount(); ++K) {
                V->Filters(K)->IsBuild = false;
            }
        }
    }
};

void BM_BuildFilter200x5(benchmark::State& State) {
    TWideFilter W;
    for (auto _ : State) {
        W.ClearMarks();
        // Empties the SQL text of the definition, so that every round starts from nothing and the
        // text cannot grow from one round to the next.
        W.Def.SQL()->Clear();
        if (!W.Q->Filter()->BuildFilter(npqFilterWhere, true, QString())) {
            State.SkipWithError("the build failed");
            return;
        }
        benchmark::DoNotOptimize(W.Def.SQL()->Count());
    }
}
BENCHMARK(BM_BuildFilter200x5)->Unit(benchmark::kMicrosecond);

// The constructor has already compiled this filter once, so what is timed is compiling it again
// over an existing parameter list.
void BM_CompileParams200x5(benchmark::State& State) {
    TWideFilter W;
    for (auto _ : State) {
        W.Q->Filter()->CompileParams();
        benchmark::DoNotOptimize(W.Q->Filter()->Params()->Count());
    }
}
BENCHMARK(BM_CompileParams200x5)->Unit(benchmark::kMicrosecond);

}  // namespace
