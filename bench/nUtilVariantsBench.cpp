// Inclusion lists of 100,000 integers (random, sorted, all equal: each well under 150 ms on one
// core) and IndexFieldNames switching on a 100,000-row memory table (under 100 ms a switch).
#include <benchmark/benchmark.h>

#include <QVariant>
#include <random>

#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nUtilVariants.h"
#include "data/nDataInicializacao.h"

namespace {

constexpr int Quantos = 100000;

// Forma 0 gives random values from 0 to 199,999, 1 the sequence 0 to 99,999, and any other value a
// list of sevens.
QVariantList Valores(int Forma) {
    QVariantList L;
    L.reserve(Quantos);
    // The constant seed makes the random list the same in every run, so timings can be compared.
    std::mt19937 Gerador(47);
    for (int I = 0; I < Quantos; ++I)
        L << (Forma == 0 ? static_cast<int>(Gerador() % (Quantos * 2)) : Forma == 1 ? I : 7);
    return L;
}

void BM_MontarInclusao(benchmark::State& State) {
    nData::Inicializar();
    const QVariantList Base = Valores(static_cast<int>(State.range(0)));
    for (auto _ : State) {
        State.PauseTiming();
        // Each round gets a variant of its own, made while the clock is stopped, so nothing a call
        // does to its argument can reach the next round.
        QVariant V = QVariantList(Base);
        State.ResumeTiming();
        benchmark::DoNotOptimize(nUtilVariants::MontarInclusao(V));
    }
}
BENCHMARK(BM_MontarInclusao)->Arg(0)->Arg(1)->Arg(2)->ArgName("random0_sorted1_equal2")->Unit(benchmark::kMillisecond);

void BM_IndexFieldNames(benchmark::State& State) {
    nData::Inicializar();
    TnClientDataSetMem T;
    T.FieldDefs()->Add(QStringLiteral("CODIGO"), ftInteger);
    T.FieldDefs()->Add(QStringLiteral("NOME"), ftString, 20);
    T.CreateDataSet();
    // CODIGO falls in 0 to 99,999 with repeats, and NOME has 1,000 possible texts, about 100 rows
    // each, so the second key of NOME;CODIGO has ties to order.
    std::mt19937 Gerador(47);
    for (int I = 0; I < Quantos; ++I)
        T.AppendRecord({static_cast<int>(Gerador() % Quantos), QStringLiteral("N%1").arg(Gerador() % 1000)});
    bool Nome = false;
    for (auto _ : State) {
        // Flipped before the call, so each round asks for a different index from the round before
        // and never for the one already set.
        Nome = !Nome;
        T.SetIndexFieldNames(Nome ? QStringLiteral("NOME;CODIGO") : QStringLiteral("CODIGO"));
    }
}
BENCHMARK(BM_IndexFieldNames)->Unit(benchmark::kMillisecond);

}  // namespace
