// SQL clause helpers on large statements: every helper walks the statement once with a token
// reader and cuts it at the clause found, so the time grows linearly with the statement (25 KB,
// 100 KB and 400 KB runs; the complexity fit should say O(N)).
#include <benchmark/benchmark.h>

#include <QString>

#include "core/nUtil.h"

namespace {

// A SELECT of about Characters characters: many aliased fields, a WHERE made of comparisons and
// sub-queries with WHERE of their own, and an ORDER BY at the end, so every helper reads the whole
// text before cutting.
QString Statement(qsizetype Characters) {
    QString Fields = QStringLiteral("select ");
    QString Where = QStringLiteral(" where X.ATIVO = 'S'");
    for (int I = 0; Fields.size() + Where.size() < Characters; ++I) {
        const QString N = QString::number(I);
        Fields += QStringLiteral("X.CAMPO") + N + QStringLiteral(" as C") + N + QStringLiteral(", ");
        Where += QStringLiteral(" and (X.VALOR") + N + QStringLiteral(" > 1.5 or X.NOME") + N +
                 QStringLiteral(" like 'A%') and X.ID not in (select Y.ID from ITEM Y where Y.K = ") + N +
                 QStringLiteral(")");
    }
    return Fields + QStringLiteral("X.ID from TABELA X") + Where + QStringLiteral(" order by X.ID");
}

void SetRange(benchmark::internal::Benchmark* B) {
    B->Arg(25 * 1024)->Arg(100 * 1024)->Arg(400 * 1024)->Complexity(benchmark::oN);
}

template <class F>
void Run(benchmark::State& State, F Helper) {
    const QString Sql = Statement(State.range(0));
    for (auto _ : State) {
        const QString Result = Helper(Sql);
        benchmark::DoNotOptimize(Result.constData());
    }
    State.SetBytesProcessed(State.iterations() * Sql.size());
    State.SetComplexityN(Sql.size());
}

void BM_AdicionarFiltroSQL(benchmark::State& State) {
    Run(State, [](const QString& Sql) { return nUtil::AdicionarFiltroSQL(QStringLiteral("X.K = 1"), Sql); });
}
BENCHMARK(BM_AdicionarFiltroSQL)->Apply(SetRange);

void BM_IncluirCondicaoWhere(benchmark::State& State) {
    Run(State, [](const QString& Sql) {
        return nUtil::IncluirCondicaoWhere(QStringLiteral("g"), QStringLiteral("X.ID = 1"), Sql);
    });
}
BENCHMARK(BM_IncluirCondicaoWhere)->Apply(SetRange);

void BM_TrocarOrderBy(benchmark::State& State) {
    Run(State, [](const QString& Sql) { return nUtil::TrocarOrderBy(QStringLiteral("X.NOME"), Sql); });
}
BENCHMARK(BM_TrocarOrderBy)->Apply(SetRange);

void BM_RemoverOrderBy(benchmark::State& State) {
    Run(State, [](const QString& Sql) { return nUtil::RemoverOrderBy(Sql); });
}
BENCHMARK(BM_RemoverOrderBy)->Apply(SetRange);

void BM_SepararSQLPorToken(benchmark::State& State) {
    Run(State, [](const QString& Sql) {
        return nUtil::SepararSQLPorToken(Sql, {stWhere, stOrderBy}).join(QString());
    });
}
BENCHMARK(BM_SepararSQLPorToken)->Apply(SetRange);

void BM_IncluirLeftJoins(benchmark::State& State) {
    Run(State, [](const QString& Sql) {
        return nUtil::IncluirLeftJoins(QStringLiteral("ITEM"), QStringLiteral("ID;SEQ"),
                                       QStringLiteral("ID;SEQ"), Sql, QStringLiteral("I.K = 2"),
                                       QStringLiteral("I"), QStringLiteral("X"));
    });
}
BENCHMARK(BM_IncluirLeftJoins)->Apply(SetRange);

void BM_RemoverAliasCampos(benchmark::State& State) {
    Run(State, [](const QString& Sql) { return nUtil::RemoverAliasCampos(Sql); });
}
BENCHMARK(BM_RemoverAliasCampos)->Apply(SetRange);

}  // namespace
