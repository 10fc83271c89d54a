// The parameter screen on the offscreen platform: building the frames of 100 parameters (edits,
// combos and check lists, with separators) into a scroll box, and reading them back into the
// values and the per-program ini.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/support/BenchApplication.h"
#include "data/nDataInicializacao.h"
#include "platform/widgets/Forms.h"
#include "query/npqClass/npqParams.h"

namespace {

// Sets up the screen both benchmarks work on: a set of 100 parameters and an empty scroll box,
// which DisplayParamsMake fills later. Set is declared before Form, so the form and its controls
// are destroyed while the parameters still exist.
struct TTela {
    TnpqPowerParam Set;
    std::unique_ptr<TForm> Form;
    TScrollBox* Panel = nullptr;

    TTela() {
        // Runs before the form is created, which is why Form is assigned here and not in its
        // declaration.
        tarnexbench::EnsureApplication();
        nData::Inicializar();
        Form = std::make_unique<TForm>(nullptr);
        Set.SetCaption("Bench");
        Panel = new TScrollBox(Form.get());
        Panel->SetParent(Form.get());
        Panel->SetBounds(0, 0, 800, 600);
        for (int I = 0; I < 100; ++I) {
            TnpqParamDef Def;
            Def.Alias = "p" + QString::number(I);
            Def.Value = QString::number(I % 2);
            Def.Caption = "Parâmetro " + QString::number(I);
            Def.ParType = npqptUser;
            // The integer division puts ten neighbours under one caption: 30 to 39 all give "Grupo
            // 3".
            Def.CaptionSeparador = "Grupo " + QString::number(I / 10);
            // Of every five parameters one becomes a combo, one a check list, and three keep the
            // default control. The value, 0 or 1, occurs in both lists: parameter 7 is a check
            // list (7 % 5 = 2) with value 1, the entry "Um".
            if (I % 5 == 1) {
                Def.CtrlType = ntcComboBox;
                Def.CtrlNameValues = "Não=0;Sim=1";
            } else if (I % 5 == 2) {
                Def.CtrlType = ntcCheckListBox;
                Def.CtrlNameValues = "Zero=0;Um=1;Dois=2";
            }
            Set.AddParam(Def);
        }
    }
};

void ConstruirTela(benchmark::State& State) {
    TTela Tela;
    // The same panel is used throughout, so from the second iteration on the call meets the panel
    // as the previous one left it.
    for (auto _ : State) {
        benchmark::DoNotOptimize(Tela.Set.DisplayParamsMake(Tela.Panel));
    }
}
BENCHMARK(ConstruirTela)->Unit(benchmark::kMillisecond);

void LerTelaComIni(benchmark::State& State) {
    TTela Tela;
    // DisplayParamsSave reads from the frames, so they are built once here, outside the timing.
    Tela.Set.DisplayParamsMake(Tela.Panel);
    for (auto _ : State) {
        Tela.Set.DisplayParamsSave(Tela.Panel, true);
    }
}
BENCHMARK(LerTelaComIni)->Unit(benchmark::kMillisecond);

}  // namespace
