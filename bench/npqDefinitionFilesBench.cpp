// Definition files: saving a 1 MB definition of 30 selections, 3,000 columns and 500 conditions
// as filtered component text (goal: under 100 ms) and loading it back (goal: under 150 ms).
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/support/WideModel.h"
#include "query/npqClass.h"

namespace {

// 30 selections of 3 tables, 100 columns and 17 conditions (500 in all) each.
void Fill(TnpqPowerQuery& Def) {
    // Counts over all selections, not per selection: the first 29 take 17 conditions each, 493 in
    // all, and the last takes the remaining 7.
    int Conditions = 0;
    for (int S = 0; S < 30; ++S) {
        // A definition already has selection 0, so only the other 29 are added.
        TnpqQuery* Q = S == 0 ? Def.Queries(0) : Def.Queries(Def.AddQuery(QStringLiteral("Sel%1").arg(S)));
        for (int T = 0; T < 3; ++T) {
            // The tables wrap around the model's 30: selection 29 takes T29, T0 and T1. The
            // aliases are A0 to A2 in every selection.
            Q->AddTable(QStringLiteral("T%1").arg((S + T) % 30), QStringLiteral("A%1").arg(T));
        }
        for (int C = 0; C < 100; ++C) {
            // The pair of table and field repeats after 60 columns, so columns 60 to 99 name
            // fields already used, with no alias given.
            TnpqQueryValue* V = Q->Values(Q->AddValue(QStringLiteral("A%1").arg(C % 3),
                                                      QStringLiteral("Campo%1").arg(C % 20), QString()));
            V->SetCaption(
                QStringLiteral("Coluna %1 da seleção %2 com um título comprido o bastante").arg(C).arg(S));
            V->SetMask(QStringLiteral("#,##0.00;-#,##0.00;zero"));
        }
        for (int F = 0; F < 17 && Conditions < 500; ++F, ++Conditions) {
            Integer Index = -1;
            TnpqFilterValue* Column = Q->Filter()->AddValue(F, QStringLiteral("A%1").arg(F % 3),
                                                            QStringLiteral("Campo%1").arg(F), Index);
            if (Column != nullptr) {
                // Selection and condition are both part of the parameter name, so no two
                // conditions share one: S = 2 and F = 3 give "[p2_3]=21|".
                Column->AddFilter(1, npqFilterEqual, QStringLiteral("[p%1_%2]=%3|").arg(S).arg(F).arg(F * 7),
                                  false, true);
            }
        }
    }
}

void BM_SaveDefinition(benchmark::State& State) {
    const std::unique_ptr<TnpqModel> Model = WideModel();
    TnpqPowerQuery Def;
    Def.SetDataModel(Model.get());
    Fill(Def);
    // Declared outside the loop because the counters below are taken from the text of the last
    // round.
    QString Text;
    for (auto _ : State) {
        if (!Def.SaveFileItems()) {
            State.SkipWithError("save failed");
            return;
        }
        Text = Def.FileItems.Text();
    }
    // Counted in the saved text and not in the definition, so the report shows what was really
    // written: 3,000 columns and 500 conditions when nothing is lost. The counting is done after
    // the timed loop.
    State.counters["bytes"] = static_cast<double>(Text.size());
    State.counters["columns"] = static_cast<double>(Text.count(QLatin1String("object TnpqQueryValue")));
    State.counters["conditions"] = static_cast<double>(Text.count(QLatin1String("object TnpqFilterItem")));
}
BENCHMARK(BM_SaveDefinition)->Unit(benchmark::kMillisecond);

void BM_LoadDefinition(benchmark::State& State) {
    const std::unique_ptr<TnpqModel> Model = WideModel();
    TnpqPowerQuery Source;
    Source.SetDataModel(Model.get());
    Fill(Source);
    Source.SaveFileItems();
    // The text is made once, before the loop, so only loading is timed.
    const QString Text = Source.FileItems.Text();
    // One definition takes all the loads, so from the second round on the time includes replacing
    // the content of the previous load.
    TnpqPowerQuery Def;
    Def.SetDataModel(Model.get());
    for (auto _ : State) {
        if (!Def.LoadFromString(Text)) {
            State.SkipWithError("load failed");
            return;
        }
    }
    State.counters["bytes"] = static_cast<double>(Text.size());
    // Stays at 30 however many rounds are run, as long as each load replaces the one before it.
    State.counters["selections"] = Def.QueryCount();
}
BENCHMARK(BM_LoadDefinition)->Unit(benchmark::kMillisecond);

}  // namespace
