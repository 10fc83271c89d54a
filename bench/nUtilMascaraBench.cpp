// Registration numbers in their printed form: FormatarInscricao of bare and already printed CPF
// and CNPJ texts (the robot and the company selection format one per record).
#include <benchmark/benchmark.h>

#include <QString>

#include "data/util/nUtilMascara.h"

namespace {

void Formatar(benchmark::State& State, int Tipo, const QString& Valor) {
    for (auto _ : State) {
        QString Texto = nUtilMascara::FormatarInscricao(Tipo, Valor);
        benchmark::DoNotOptimize(Texto);
    }
    State.SetItemsProcessed(State.iterations());
}

void BM_FormatarInscricaoCPF(benchmark::State& State) {
    Formatar(State, 0, QStringLiteral("12345678901"));
}
void BM_FormatarInscricaoCPFImpresso(benchmark::State& State) {
    Formatar(State, 0, QStringLiteral("123.456.789-01"));
}
void BM_FormatarInscricaoCNPJ(benchmark::State& State) {
    Formatar(State, 1, QStringLiteral("11222333000181"));
}
void BM_FormatarInscricaoCNPJImpresso(benchmark::State& State) {
    Formatar(State, 1, QStringLiteral("11.222.333/0001-81"));
}

BENCHMARK(BM_FormatarInscricaoCPF);
BENCHMARK(BM_FormatarInscricaoCPFImpresso);
BENCHMARK(BM_FormatarInscricaoCNPJ);
BENCHMARK(BM_FormatarInscricaoCNPJImpresso);

}  // namespace
