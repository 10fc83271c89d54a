// SELECT text of definitions: BuildQuery of one selection of 30 tables, 29 joins and 300 columns
// (goal: under 2 ms) and of a 10-selection definition united into one statement (goal: under
// 10 ms), on one core; the checks and the parameter compilation are part of each build.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/support/WideModel.h"
#include "query/npqClass.h"
#include "queryeditor/npq_DBX.h"

namespace {

std::unique_ptr<TnpqDBXDataModel> ConnectedWideModel() {
    auto Model = std::make_unique<TnpqDBXDataModel>();
    Model->Assign(WideModel().get());
    return Model;
}

void Shape(TnpqQuery* Q, int Tables, int Columns) {
    for (int T = 0; T < Tables; ++T) {
        Q->AddTable(QStringLiteral("T%1").arg(T), QStringLiteral("A%1").arg(T));
        if (T > 0) {
            Q->Joins(Q->AddJoin(QStringLiteral("A%1").arg(T - 1), T % 2 == 0 ? npqJoinInner : npqJoinLeft,
                                QStringLiteral("A%1").arg(T), 0, QString()))
                ->AddField(QStringLiteral("Campo0"), npqJoinEqual, QStringLiteral("Campo0"));
        }
    }
    for (int I = 0; I < Columns; ++I) {
        Q->AddValue(QStringLiteral("A%1").arg(I % Tables), QStringLiteral("Campo%1").arg(I % 20), QString());
    }
    Q->Values(0)->SetSort(npqSortAscending);
}

void Run(benchmark::State& State, TnpqPowerQuery& Def, int ExpectedLines) {
    for (auto _ : State) {
        if (!Def.BuildQuery()) {
            State.SkipWithError("the build failed");
            return;
        }
    }
    if (Def.Queries(0)->SQL()->Count() < ExpectedLines) {
        State.SkipWithError("the statement is short");
    }
}

void BM_BuildQuery30Tables300Columns(benchmark::State& State) {
    const auto Model = ConnectedWideModel();
    TnpqPowerQuery Def;
    Def.SetDisplayParams(false);
    Def.SetDataModel(Model.get());
    Shape(Def.Queries(0), 30, 300);
    Run(State, Def, 300 + 30 + 29);
}
BENCHMARK(BM_BuildQuery30Tables300Columns)->Unit(benchmark::kMillisecond);

void BM_BuildQuery10SelectionsUnited(benchmark::State& State) {
    const auto Model = ConnectedWideModel();
    TnpqPowerQuery Def;
    Def.SetDisplayParams(false);
    Def.SetDataModel(Model.get());
    TnpqQuery* Top = Def.Queries(0);
    Top->Unions()->Add(Top->QueryName());
    Shape(Top, 5, 30);
    for (int S = 1; S < 10; ++S) {
        TnpqQuery* Q = Def.Queries(Def.AddQuery(QStringLiteral("Q%1").arg(S)));
        Q->SetSelectType(npqsSubQuery);
        Shape(Q, 5, 30);
        Top->Unions()->Add(Q->QueryName());
    }
    Run(State, Def, 10 * 30);
}
BENCHMARK(BM_BuildQuery10SelectionsUnited)->Unit(benchmark::kMillisecond);

}  // namespace
