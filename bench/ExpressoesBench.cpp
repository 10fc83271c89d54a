// Field-expression evaluation: one executor with 50 registered values, as a parameter screen or
// a table data module holds them. Target: 100,000 evaluations per second on one core.
#include <benchmark/benchmark.h>

#include <QString>
#include <QVariant>

#include "core/nFieldExpressions_U.h"
#include "platform/rtl/Variant.h"

namespace {

// Registers CAMPO0 to CAMPO48 and then X, 50 values in all. Even numbers are stored as integers
// and odd ones as text, so CAMPO2 holds the number 2 and CAMPO7 the string "7"; X alone is Null.
void PreencherValores(TnFieldExpressionExecutor& Executor) {
    for (int I = 0; I < 49; ++I) {
        Executor.RegistrarValor(QStringLiteral("CAMPO%1").arg(I),
                                I % 2 == 0 ? QVariant(I) : QVariant(QString::number(I)));
    }
    Executor.RegistrarValor(QStringLiteral("X"), rtl::Null());
}

void BM_IfVazio(benchmark::State& State) {
    TnFieldExpressionExecutor Executor;
    PreencherValores(Executor);
    const QString Expressao = QStringLiteral("IF(VAZIO(X), 0, 1)");
    for (auto _ : State) {
        benchmark::DoNotOptimize(Executor.Execute(Expressao, ftString));
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_IfVazio);

void BM_CondicaoComposta(benchmark::State& State) {
    TnFieldExpressionExecutor Executor;
    PreencherValores(Executor);
    // CAMPO2 and CAMPO10 are even, so both comparisons start from registered integers: 2 against 2
    // and 10 against 9. campo7 is written in lower case although it was registered as CAMPO7,
    // which brings a name in another case into the look-up.
    const QString Expressao =
        QStringLiteral("AND([IGUAL(CAMPO2, 2), NOT(VAZIO(campo7)), MAIORQUE(CAMPO10, 9)])");
    for (auto _ : State) {
        benchmark::DoNotOptimize(Executor.Execute(Expressao, ftBoolean));
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_CondicaoComposta);

}  // namespace
