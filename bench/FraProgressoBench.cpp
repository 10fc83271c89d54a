// Steps of the progress frame as loops make them, one per record, on a frame shown on a form
// (offscreen, timing log off): counted and plain steps, positions, and endless steps.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QByteArray>
#include <memory>

#include "bench/support/BenchApplication.h"
#include "platform/widgets/ActnList.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Forms.h"
#include "ui/nFraProgresso_U.h"
#include "ui/nGauge_U.h"

namespace {

constexpr Integer Registros = 1000000;

// A main form of 1000 x 700 with a frame shown on it, both bars visible.
struct TCenario {
    TCenario() {
        tarnexbench::EnsureApplication();
        Form = std::make_unique<TForm>();
        Form->SetBounds(0, 0, 1000, 700);
        Form->Show();
        rtl::SetShortCutMainForm(Form.get());
        Fra = new TnFraProgresso(Form.get());
        Fra->MostrarMultiplo();
        Fra->ConfigurarProgressoTotal(0, Registros, QStringLiteral("Lendo"));
        QApplication::processEvents();
    }
    ~TCenario() { rtl::SetShortCutMainForm(nullptr); }
    // A new pass over the records once the bar is full.
    void Recomecar() {
        if (Fra->pgTotal->Progress() >= Registros) {
            Fra->ConfigurarProgressoTotal(0, Registros);
        }
    }
    std::unique_ptr<TForm> Form;
    TnFraProgresso* Fra = nullptr;
};

void IncProgressoTotal(benchmark::State& State) {
    TCenario C;
    const auto Contador = static_cast<Integer>(State.range(0));
    for (auto _ : State) {
        C.Fra->IncProgressoTotal(Contador);
        C.Recomecar();
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(IncProgressoTotal)->Arg(0)->Arg(1000);

void IncProgressoTotalComTexto(benchmark::State& State) {
    TCenario C;
    const QString Texto = QStringLiteral("Lendo clientes");
    for (auto _ : State) {
        C.Fra->IncProgressoTotal(Texto, 1000);
        C.Recomecar();
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(IncProgressoTotalComTexto);

void SetProgressoTotal(benchmark::State& State) {
    TCenario C;
    Integer Posicao = 0;
    for (auto _ : State) {
        C.Fra->SetProgressoTotal(Posicao);
        Posicao = Posicao >= Registros ? 0 : Posicao + 1;
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(SetProgressoTotal);

void PassoCircular(benchmark::State& State) {
    TCenario C;
    C.Fra->SetEhCircular(true);
    for (auto _ : State) {
        C.Fra->IncProgressoTotal(0);
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(PassoCircular);

}  // namespace
