// Formulas per second: a short formula as a numeric field receives it, one with registered
// constants, nested brackets and functions, comparison functions (each evaluates its arguments
// with a copy of the parser), and a date formula with rules.
#include <benchmark/benchmark.h>

#include <QString>

#include "core/nUtilMathParser.h"

namespace {

void Evaluate(benchmark::State& State, TnMathParser& Parser, const QString& Formula) {
    for (auto _ : State) {
        benchmark::DoNotOptimize(Parser.Execute(Formula));
    }
    State.SetItemsProcessed(State.iterations());
    State.counters["chars"] = static_cast<double>(Formula.size());
}

void BM_FormulaShort(benchmark::State& State) {
    TnMathParser Parser;
    Evaluate(State, Parser, QStringLiteral("1250,50*3+12"));
}
BENCHMARK(BM_FormulaShort);

void BM_FormulaConstantsAndFunctions(benchmark::State& State) {
    TnMathParser Parser;
    Parser.RegisterConst(QStringLiteral("VALOR"), 1250.5);
    Parser.RegisterConst(QStringLiteral("ALIQUOTA"), 0.18);
    Parser.RegisterConst(QStringLiteral("QTDE"), 3);
    Evaluate(State, Parser,
             QStringLiteral("ROUND(VALOR * QTDE * (1 + ALIQUOTA) * 100) / 100 - ABS(SQRT(QTDE))"));
}
BENCHMARK(BM_FormulaConstantsAndFunctions);

// Brackets nested to the given depth around a small sum.
void BM_FormulaNested(benchmark::State& State) {
    const int Depth = static_cast<int>(State.range(0));
    QString Formula = QStringLiteral("1+2");
    for (int I = 0; I < Depth; ++I) {
        Formula = QStringLiteral("(") + Formula + QStringLiteral(")*2-1");
    }
    TnMathParser Parser;
    Evaluate(State, Parser, Formula);
}
BENCHMARK(BM_FormulaNested)->Arg(8)->Arg(64)->Arg(200);

void BM_FormulaConditions(benchmark::State& State) {
    TnMathParser Parser;
    Parser.RegisterConst(QStringLiteral("X"), 7);
    Evaluate(
        State, Parser,
        QStringLiteral("condIF(condAND(condMAIOR(X;5);condMENOR(X;10));X*2;condIF(condIN(X;1;2;3);1;0))"));
}
BENCHMARK(BM_FormulaConditions);

// Conditions nested inside the arguments of conditions, to the given depth.
void BM_FormulaNestedConditions(benchmark::State& State) {
    const int Depth = static_cast<int>(State.range(0));
    QString Formula = QStringLiteral("1");
    for (int I = 0; I < Depth; ++I) {
        Formula = QStringLiteral("condIF(1;") + Formula + QStringLiteral("+1;0)");
    }
    TnMathParser Parser;
    Evaluate(State, Parser, Formula);
}
BENCHMARK(BM_FormulaNestedConditions)->Arg(4)->Arg(32);

void BM_DateFormula(benchmark::State& State) {
    const QString Formula = QStringLiteral("DD/MM/YYYY;M=M+1;D=DULTIMO");
    const QString Texto = QStringLiteral("31/01/2024");
    for (auto _ : State) {
        benchmark::DoNotOptimize(nUtilMathParser::CalcularDataFormula(Formula, Texto));
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_DateFormula);

}  // namespace
