// Interval texts: reading and normalising texts of 1,000 terms like "1;3;10..20" (the aim is at
// least 2,000 texts a second on one core), and the SQL condition of a 20-term text (at least
// 100,000 a second).
#include <benchmark/benchmark.h>

#include <QRandomGenerator>
#include <QStringList>

#include "datamodules/nUtilInclusao.h"

namespace {

// Terms of single values and closed ranges over 0 .. 10 * Terms, in random order.
QString Texto(int Terms, quint32 Semente) {
    QRandomGenerator G(Semente);
    QStringList Partes;
    for (int I = 0; I < Terms; ++I) {
        const int A = G.bounded(10 * Terms);
        Partes << (G.bounded(3) == 0 ? QStringLiteral("%1..%2").arg(A).arg(A + G.bounded(10)) : QString::number(A));
    }
    return Partes.join(u';');
}

void BM_LerENormalizar1000Termos(benchmark::State& State) {
    const QString T = Texto(1000, 7);
    for (auto _ : State) {
        TnpqDynAVariantPairEx Termos;
        nUtilInclusao::InterpretarInclusao(Termos, T, {tiNumeric});
        nUtilInclusao::NormalizarInclusao(Termos);
        benchmark::DoNotOptimize(Termos.size());
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_LerENormalizar1000Termos);

void BM_FilterInterval20Termos(benchmark::State& State) {
    const QString T = Texto(20, 11);
    for (auto _ : State) {
        const QString Condicao = nUtilInclusao::FilterIntervalIdent({QStringLiteral("CODIGO")}, T, {tiNumeric}, true, 2);
        benchmark::DoNotOptimize(Condicao.constData());
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_FilterInterval20Termos);

}  // namespace
