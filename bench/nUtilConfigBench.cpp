// Cached answers of TnConfig.Ligado, on one thread and on eight contending ones. The tick count
// is held still, so every entry stays inside its 20 s window: the run fails if any answer probes
// the file system.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <array>
#include <stdexcept>

#include "core/nUtilConfig.h"
#include "platform/os/Process.h"

namespace {

const std::array<QString, 4> Nomes = {
    QStringLiteral("nao.trans"),
    QStringLiteral("Log.Jobs"),
    QStringLiteral("progresso.logdebug"),
    QStringLiteral("logar.nao.pausar"),
};

// A private program folder with one of the markers present, and a warm cache.
struct TAmbiente {
    TAmbiente() {
        if (!Pasta.isValid())
            throw std::runtime_error("cannot create the benchmark folder");
        qputenv("TARNEX_HOME", Pasta.path().toLocal8Bit());
        QFile Marcador(Pasta.filePath(Nomes[1]));
        if (!Marcador.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot create the marker file");
        rtl::SetTickSource([] { return UInt64(5000000); });
        for (const QString& Nome : Nomes)
            nUtilConfig::nConfig().Ligado(Nome, false);
    }
    QTemporaryDir Pasta;
};

void LigadoEmCache(benchmark::State& State) {
    static TAmbiente Ambiente;
    TnConfig& Config = nUtilConfig::nConfig();
    const Int64 Sondagens = Config.QtdeSondagens();
    std::size_t I = State.thread_index();
    Integer Ligados = 0;
    for (auto _ : State) {
        Ligados += Config.Ligado(Nomes[I++ % Nomes.size()], false);
        benchmark::DoNotOptimize(Ligados);
    }
    State.SetItemsProcessed(State.iterations());
    if (State.thread_index() == 0 && Config.QtdeSondagens() != Sondagens)
        State.SkipWithError("a cached answer probed the file system");
}

}  // namespace

BENCHMARK(LigadoEmCache)->Threads(1);
BENCHMARK(LigadoEmCache)->Threads(8)->UseRealTime();
