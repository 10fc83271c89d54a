// -lh5- packing and expanding of report-like data (item records of 45 bytes with small varying
// fields between lines of ANSI text), and of random and zero data for comparison. Reports bytes
// of expanded data per second and the packed size.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QLatin1Char>
#include <QString>
#include <random>

#include "platform/classes/Stream.h"
#include "viewer/nrwLzh.h"

namespace {

constexpr qsizetype Tamanho = 8 * 1024 * 1024;

QByteArray ReportLike(qsizetype N) {
    QByteArray B;
    B.reserve(N + 128);
    int Item = 0;
    while (B.size() < N) {
        char Rec[45] = {};
        const int Top = 40 + (Item % 60) * 18;
        Rec[0] = static_cast<char>(Item % 7 == 0 ? 1 : 0);
        Rec[1] = static_cast<char>(Top & 0xFF);
        Rec[2] = static_cast<char>(Top >> 8);
        Rec[3] = static_cast<char>((Item % 5) * 30);
        Rec[5] = static_cast<char>(0xE0 + Item % 3);
        Rec[7] = static_cast<char>((Top + 16) & 0xFF);
        Rec[8] = static_cast<char>((Top + 16) >> 8);
        Rec[13] = static_cast<char>(0xFF);
        const qint64 Offset = qint64(Item) * 31;
        for (int K = 0; K < 8; ++K) {
            Rec[15 + K] = static_cast<char>((Offset >> (8 * K)) & 0xFF);
        }
        Rec[23] = static_cast<char>(20 + Item % 11);
        B.append(Rec, 45);
        if (Item % 3 == 0) {
            B.append(QStringLiteral("Cliente %1  São José dos Campos  R$ %2,%3\r\n")
                         .arg(Item, 6, 10, QLatin1Char('0'))
                         .arg(Item * 37 % 10000)
                         .arg(Item % 100, 2, 10, QLatin1Char('0'))
                         .toLatin1());
        }
        ++Item;
    }
    B.truncate(N);
    return B;
}

QByteArray Dados(int Tipo) {
    switch (Tipo) {
        case 0:
            return ReportLike(Tamanho);
        case 1: {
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
    State.counters["packed%"] = 100.0 * static_cast<double>(Packed) / static_cast<double>(In.size());
}

void BM_Expandir(benchmark::State& State) {
    const QByteArray In = Dados(static_cast<int>(State.range(0)));
    TBytesStream Entrada0(In);
    TBytesStream Packed;
    nrwLzh::Compactar(Entrada0, In.size(), Packed, 0);
    TBytesStream Saida;
    for (auto _ : State) {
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
