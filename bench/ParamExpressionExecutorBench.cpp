// The parameter expressions over a shown parameter screen of 100 parameters, each with five
// expressions (Enabled, Required, Visible, Mask on every fifth, Value): one pass of
// ExecuteExpressions, as on every change of a parameter.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/support/BenchApplication.h"
#include "data/nDataInicializacao.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/StdCtrls.h"
#include "query/npqClass/npqParams.h"
#include "runners/npqPowerParamExpressionExecutor_U.h"

namespace {

void ExecuteExpressions100(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    nData::Inicializar();
    TnpqPowerParam Set;
    Set.SetCaption("Bench");
    auto Form = std::make_unique<TForm>(nullptr);
    auto* Panel = new TScrollBox(Form.get());
    Panel->SetParent(Form.get());
    Panel->SetBounds(0, 0, 800, 600);
    for (int I = 0; I < 100; ++I) {
        TnpqParamDef Def;
        Def.Alias = "p" + QString::number(I);
        Def.Value = I % 2 == 0 ? QString::number(I) : QString();
        Def.ParType = npqptUser;
        const QString Anterior = "p" + QString::number(I > 0 ? I - 1 : 0);
        Def.ExpressaoEnabled = "NOT(VAZIO(" + Anterior + "))";
        Def.ExpressaoRequired = "IGUAL(" + Anterior + ", 1)";
        Def.ExpressaoVisible = "OR([1, " + Anterior + "])";
        Def.ExpressaoValue = "IF(VAZIO(" + Anterior + "), 0, " + Anterior + ")";
        if (I % 5 == 0) {
            Def.ExpressaoMask = "999.999";
        } else {
            Def.ExpressaoClear = "0";
        }
        Set.AddParam(Def);
    }
    Set.DisplayParamsMake(Panel);
    TParamExpressionExecutor X;
    for (auto _ : State) {
        X.ExecuteExpressions(&Set);
    }
}
BENCHMARK(ExecuteExpressions100)->Unit(benchmark::kMillisecond);

}  // namespace
