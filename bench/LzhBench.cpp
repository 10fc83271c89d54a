// -lh5- packing and expanding of report-like data (item records of 45 bytes with small varying
// fields between lines of ANSI text), and of random and zero data for comparison. Reports bytes
// of expanded data per second and the packed size.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QLatin1Char>
#include <QString>
#include <random>

#include "platform/classes/Stream.h"
#include "tests/support/ReportLikeData.h"
#include "viewer/nrwLzh.h"

namespace {

// Measures compression and expansion separately over the same three kinds of input, chosen by the
// benchmark argument. Packing reads a fresh input stream in each round, while expanding packs once
// before the timing and then rereads that result. Both reuse one output stream, emptied before
// each round.
constexpr qsizetype Tamanho = 8 * 1024 * 1024;

QByteArray Dados(int Tipo) {
    switch (Tipo) {
        case 0:
            return testutil::ReportLike(Tamanho);
        case 1: {
            // The fixed seed gives the same bytes in every run, so packed sizes can be compared
            // between runs.
            std::mt19937 Gen(1);
            QByteArray B(Tamanho, '\0');
            for (char& C : B) {
                C = static_cast<char>(Gen() & 0xFF);
            }
            return B;
        }
        default:
            return QByteArray(Tamanho, '\0');
    }
}

// The numbering must follow Dados, or results would carry the wrong label.
const char* Nome(int Tipo) {
    return Tipo == 0 ? "report" : Tipo == 1 ? "random" : "zero";
}

void BM_Compactar(benchmark::State& State) {
    const QByteArray In = Dados(static_cast<int>(State.range(0)));
    TBytesStream Saida;
    Int64 Packed = 0;
    for (auto _ : State) {
        TBytesStream Entrada(In);
        Saida.SetSize(0);
        Packed = nrwLzh::Compactar(Entrada, In.size(), Saida, 0).Escritos;
        benchmark::DoNotOptimize(Packed);
    }
    State.SetLabel(Nome(static_cast<int>(State.range(0))));
    State.SetBytesProcessed(State.iterations() * In.size());
    // Packed size as a share of the input: 2 MB out of 8 MB would show as 25, and a value above
    // 100 means the data grew.
    State.counters["packed%"] = 100.0 * static_cast<double>(Packed) / static_cast<double>(In.size());
}

void BM_Expandir(benchmark::State& State) {
    const QByteArray In = Dados(static_cast<int>(State.range(0)));
    TBytesStream Entrada0(In);
    TBytesStream Packed;
    nrwLzh::Compactar(Entrada0, In.size(), Packed, 0);
    TBytesStream Saida;
    for (auto _ : State) {
        // Packing, and later each expansion, leaves the position away from the start, so it is
        // rewound before reading.
        Packed.SetPosition(0);
        Saida.SetSize(0);
        const nrwLzh::TResultado R = nrwLzh::Expandir(Packed, Packed.Size(), Saida, In.size(), 0);
        benchmark::DoNotOptimize(R.Crc);
    }
    State.SetLabel(Nome(static_cast<int>(State.range(0))));
    State.SetBytesProcessed(State.iterations() * In.size());
}

}  // namespace

BENCHMARK(BM_Compactar)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Expandir)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
