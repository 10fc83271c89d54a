// Aligning a form of 200 controls (the platform's placement of aligned and anchored controls).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QByteArray>

#include "bench/support/BenchApplication.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/StdCtrls.h"

namespace {

// 200 controls: 40 each aligned top, bottom, left and right, 39 anchored and one client panel.
void BuildForm(TForm& Form) {
    Form.SetBounds(0, 0, 1200, 900);
    Form.DisableAlign();
    const TAlign Kinds[] = {alTop, alBottom, alLeft, alRight};
    for (int I = 0; I < 160; ++I) {
        auto* Panel = new TPanel(&Form);
        Panel->SetBounds(0, 0, 3, 2);
        Panel->SetParent(&Form);
        Panel->SetAlign(Kinds[I % 4]);
    }
    auto* Client = new TPanel(&Form);
    Client->SetParent(&Form);
    Client->SetAlign(alClient);
    for (int I = 0; I < 39; ++I) {
        auto* Edit = new TPanel(&Form);
        Edit->SetParent(&Form);
        Edit->SetBounds(10 + I, 10 + I, 100, 21);
        Edit->SetAnchors(I % 2 == 0 ? TAnchors{akLeft, akTop, akRight} : TAnchors{akRight, akBottom});
    }
    Form.EnableAlign();
}

void BM_AlignForm200(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    TForm Form;
    BuildForm(Form);
    bool Wide = false;
    for (auto _ : State) {
        // A resize realigns every aligned and anchored control.
        Wide = !Wide;
        Form.SetBounds(0, 0, Wide ? 1280 : 1200, Wide ? 960 : 900);
    }
    State.SetItemsProcessed(State.iterations() * 200);
}
BENCHMARK(BM_AlignForm200)->Unit(benchmark::kMillisecond);

// The same on a form that is showing: Qt sends the move and resize events at once.
void BM_AlignShownForm200(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    TForm Form;
    BuildForm(Form);
    Form.Show();
    QApplication::processEvents();
    bool Wide = false;
    for (auto _ : State) {
        Wide = !Wide;
        Form.SetBounds(0, 0, Wide ? 1280 : 1200, Wide ? 960 : 900);
    }
    State.SetItemsProcessed(State.iterations() * 200);
}
BENCHMARK(BM_AlignShownForm200)->Unit(benchmark::kMillisecond);

void BM_RealignUnchanged200(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    TForm Form;
    BuildForm(Form);
    for (auto _ : State) {
        Form.Realign();
    }
    State.SetItemsProcessed(State.iterations() * 200);
}
BENCHMARK(BM_RealignUnchanged200)->Unit(benchmark::kMillisecond);

}  // namespace
