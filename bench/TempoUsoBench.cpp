// The input dispatcher and the usage-time manager on the offscreen platform: a passive event
// (mouse move) through the application's event filter, a counted input that only stores the tick
// count, and an accumulation on a newly active form among 10,000 pairs.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <memory>
#include <string>

#include "bench/support/BenchApplication.h"
#include "core/nUtilMessageEvento_U.h"
#include "platform/os/Process.h"
#include "platform/widgets/Forms.h"
#include "ui/nFrm_U.h"
#include "users/nGerenteTempo_U.h"

namespace {

// Mouse moves sent to a window object: the filter looks at the type and lets them go.
void EventoPassivo(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    TnGerenteTempo Gerente;
    QObject Alvo;
    QEvent Movimento(QEvent::MouseMove);
    for (auto _ : State) {
        QCoreApplication::sendEvent(&Alvo, &Movimento);
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(EventoPassivo)->Unit(benchmark::kNanosecond);

// A key press within the idle limit on the same form: the open interval only grows.
void EventoContado(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    TForm Form;
    TnGerenteTempo::DefinirFormAtivo([&Form] { return &Form; });
    TnGerenteTempo Gerente;
    Gerente.SetTempoOcioso(300000);
    Gerente.SetTempoEvento(0xFFFFFFFFu);
    TnUtilMessageEvento* M = nUtilMessageEvento_U::PegarUtilMessageEvento();
    QEvent Tecla(QEvent::KeyPress);
    bool Handled = false;
    M->ExecutarMessageEventos(nullptr, &Tecla, Handled);
    for (auto _ : State) {
        M->ExecutarMessageEventos(nullptr, &Tecla, Handled);
    }
    State.SetItemsProcessed(State.iterations());
    TnGerenteTempo::DefinirFormAtivo({});
}
BENCHMARK(EventoContado)->Unit(benchmark::kNanosecond);

// 10,000 pairs (activities 1 to 10,000); each step makes another form active with another
// activity: a new key and a binary search.
void AcumularFormNovo(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    // Base forms without module: their activity is the fixed one.
    TnFrm A(nullptr);
    TnFrm B(nullptr);
    TCustomForm* Ativo = &A;
    TnGerenteTempo::DefinirFormAtivo([&Ativo] { return Ativo; });
    TnGerenteTempo Gerente;
    for (SmallInt I = 1; I <= 10000; ++I) {
        Gerente.SetAtividadeFixa(I);
        Ativo = I % 2 == 0 ? &A : &B;
        Gerente.Acumular(1);
    }
    SmallInt Atividade = 1;
    for (auto _ : State) {
        Gerente.SetAtividadeFixa(Atividade);
        Ativo = Ativo == &A ? &B : &A;
        Gerente.Acumular(1);
        Atividade = SmallInt(Atividade % 10000 + 1);
    }
    if (Gerente.TempoCount() != 10000) {
        State.SkipWithError(("pairs: " + std::to_string(Gerente.TempoCount())).c_str());
    }
    TnGerenteTempo::DefinirFormAtivo({});
}
BENCHMARK(AcumularFormNovo)->Unit(benchmark::kNanosecond);

}  // namespace
