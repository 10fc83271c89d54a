// Throughput of the SQL token reader, the table-name reader and the function rewriting.
#include <benchmark/benchmark.h>

#include <QString>

#include "core/nUtilSQLToken_U.h"

namespace {

// Feeds long generated SQL texts to three routines and measures how fast they get through them.
// Statement repeats one sample query until the wanted length is reached; the token and rewriting
// benchmarks use it, while the table-name benchmark builds its own text. Each text is made before
// the timed loop, so only the routine under test is measured.
QString Statement(qsizetype Bytes) {
    const QString Part = QStringLiteral(
        "select a.codigo, b.nome as \"Nome Cliente\", (x + 1.5) * 2 from cliente a "
        "left join cidade b on b.id = a.cidade_id where a.ativo = 'S' and b.uf is not null "
        "or a.valor >= 100 /* comment */ group by a.codigo order by b.nome desc\r\n");
    QString S;
    // The loop stops at the first length that reaches Bytes, so the text can run over by less than
    // one Part.
    S.reserve(Bytes + Part.size());
    while (S.size() < Bytes)
        S += Part;
    return S;
}

void BM_ProximoTokenSQL(benchmark::State& State) {
    const QString SQL = Statement(State.range(0));
    for (auto _ : State) {
        qsizetype P = 0;
        QString Token;
        TnTokenSQL Clausula = ntkDesconhecido, T;
        qsizetype N = 0;
        while ((T = nUtilSQLToken_U::ProximoTokenSQL(SQL, P, Token, Clausula)) != ntkFim) {
            // The reader moves P forward itself and is told the clause it is in. Clausula
            // therefore changes only when a clause token turns up and holds for the tokens after
            // it.
            if (nUtilSQLToken_U::EhClausula(T))
                Clausula = T;
            ++N;
        }
        benchmark::DoNotOptimize(N);
    }
    State.SetBytesProcessed(State.iterations() * SQL.size());
}
// Three sizes, so that a cost per byte that grows with the length of the text shows up.
BENCHMARK(BM_ProximoTokenSQL)->Arg(1 << 10)->Arg(100 << 10)->Arg(1 << 20);

void BM_PegarTabelaSQL(benchmark::State& State) {
    // The FROM comes last, after a long select list.
    QString SQL = QStringLiteral("select ");
    // Each addition is 28 characters, so 3,657 of them bring the text to 102,403.
    while (SQL.size() < State.range(0))
        SQL += QStringLiteral("a.campo_um, (b.x + 2) as y, ");
    // The repeated piece ends in a comma, so z is needed to complete the select list.
    SQL += QStringLiteral("z from dbo.tabela where 1 = 1");
    for (auto _ : State)
        benchmark::DoNotOptimize(nUtilSQLToken_U::PegarTabelaSQL(SQL));
    State.SetBytesProcessed(State.iterations() * SQL.size());
}
BENCHMARK(BM_PegarTabelaSQL)->Arg(100 << 10);

void BM_Trocar(benchmark::State& State) {
    // The repeated text has no function calls; the two at the end are reached only after all of it
    // has been read.
    const QString SQL = Statement(State.range(0)) +
                        QStringLiteral(" and extract(year from a.data) = 2024 and strlen(a.nome) > 3");
    for (auto _ : State)
        benchmark::DoNotOptimize(TnTrocaFunctionPorMacro::Trocar(SQL));
    State.SetBytesProcessed(State.iterations() * SQL.size());
}
BENCHMARK(BM_Trocar)->Arg(100 << 10);

}  // namespace
