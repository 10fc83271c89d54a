// The query builder panel: loading a 10-table, 200-column selection with 3 conditions per column
// into the canvas and the values grid (goal: at least 20 loads a second), and the canvas rename
// handler over those 200 columns (goal: at least 5,000 a second).
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/support/BenchApplication.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Grids.h"
#include "query/npqClass.h"
#include "queryeditor/npqQueryEditor.h"

namespace {

struct TBigQuery {
    TForm Form{nullptr};
    TnpqQueryEditor* Editor = nullptr;
    TnpqModel Model;
    TnpqPowerQuery Def;
    TBigQuery() {
        Model.AutoJoin = false;
        Def.SetDataModel(&Model);
        TnpqQuery* Q = Def.Queries(0);
        for (int T = 0; T < 10; ++T) {
            TnpqTable* Table = Model.Tables(Model.CreateTable("BASE", QStringLiteral("TAB%1").arg(T), QStringLiteral("M%1").arg(T)));
            for (int F = 0; F < 20; ++F) {
                Table->Fields(Table->CreateField(QStringLiteral("F%1").arg(F), QStringLiteral("F%1").arg(F), ftString, 20))
                    ->SetPosition(static_cast<Word>(F));
            }
            const QString Alias = QStringLiteral("T%1").arg(T);
            Q->AddTable(QStringLiteral("M%1").arg(T), Alias);
            Q->Tables(T)->SetLeft(T * 120);
            for (int F = 0; F < 20; ++F) {
                const QString ValueAlias = QStringLiteral("%1_F%2").arg(Alias).arg(F);
                Q->AddValue(Alias, QStringLiteral("F%1").arg(F), ValueAlias);
                Integer Index = -1;
                TnpqFilterValue* FV = Q->Filter()->AddValue(0, QString(), ValueAlias, Index);
                for (int P = 1; P <= 3; ++P) {
                    FV->AddFilter(P, npqFilterEqual, QStringLiteral("A%1|B|").arg(P), false, true);
                }
            }
        }
        Form.SetBounds(0, 0, 1000, 700);
        Editor = new TnpqQueryEditor(&Form);
        Editor->SetParent(&Form);
        Form.Show();
    }
};

void BM_LoadQuery200Columns(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    TBigQuery B;
    B.Editor->SetPowerQuery(&B.Def);
    for (auto _ : State) {
        B.Editor->LoadQuery();
    }
    if (B.Editor->grdValues->Cells(200, 1) != QStringLiteral("T9") || B.Editor->grdValues->Cells(200, 38).isEmpty()) {
        State.SkipWithError(("columns not loaded: " + B.Editor->grdValues->Cells(200, 0) + " " +
                             B.Editor->grdValues->Cells(200, 38)).toStdString().c_str());
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_LoadQuery200Columns)->Unit(benchmark::kMillisecond);

void BM_RenameHandler200Columns(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    TBigQuery B;
    B.Editor->SetPowerQuery(&B.Def);
    bool Renamed = false;
    for (auto _ : State) {
        if (Renamed) {
            B.Editor->npqJoinsRenameTable(B.Editor->npqJoins, QStringLiteral("OUTRA"), QStringLiteral("T5"));
        } else {
            B.Editor->npqJoinsRenameTable(B.Editor->npqJoins, QStringLiteral("T5"), QStringLiteral("OUTRA"));
        }
        Renamed = !Renamed;
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_RenameHandler200Columns)->Unit(benchmark::kMicrosecond);

}  // namespace
