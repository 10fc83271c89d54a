// Activity events: NotificarEvento is called around every SQL execution, dialog, form and action,
// so with its hook empty it must cost next to nothing (target: 10 million calls/s and more from
// one thread). With a hook filled, the call adds the per-thread re-entry guard; 8 threads
// notifying at once share nothing but the hook pointer.
#include <benchmark/benchmark.h>

#include <QString>
#include <atomic>

#include "core/nUtil/Ganchos.h"

namespace {

const QString& Texto() {
    static const QString T = QStringLiteral("select * from PESSOA where CODIGO = :CODIGO");
    return T;
}

void BM_NotificarEventoGanchoVazio(benchmark::State& State) {
    nUtil::GanchoNotificarEvento.Limpar();
    const QString& T = Texto();
    for (auto _ : State)
        nUtil::NotificarEvento(nullptr, false, 1, T, nUtil::teExecucaoSQL, 250);
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_NotificarEventoGanchoVazio);
BENCHMARK(BM_NotificarEventoGanchoVazio)->Threads(8)->UseRealTime();

std::atomic<Int64> Soma{0};

void BM_NotificarEventoGanchoPreenchido(benchmark::State& State) {
    if (State.thread_index() == 0)
        nUtil::GanchoNotificarEvento.Definir([](TObject*, bool, Integer Valor, const QString&, Byte, Int64) {
            Soma.fetch_add(Valor, std::memory_order_relaxed);
        });
    const QString& T = Texto();
    for (auto _ : State)
        nUtil::NotificarEvento(nullptr, false, 1, T, nUtil::teExecucaoSQL, 250);
    State.SetItemsProcessed(State.iterations());
    if (State.thread_index() == 0)
        nUtil::GanchoNotificarEvento.Limpar();
}
BENCHMARK(BM_NotificarEventoGanchoPreenchido);

}  // namespace
