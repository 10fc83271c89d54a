// The SQL preparation every query passes through: ConverterSQLParaMSSQL on a 1 MB SQL Server
// statement full of the rewritten forms and literals, and PrepararSQL with the hook installed.
// Both walk the text a fixed number of times (linear in its length).
#include <benchmark/benchmark.h>

#include <QString>

#include "core/nTipos.h"
#include "core/nUtil/LiteraisSQL.h"

namespace {

constexpr qsizetype Characters = 1024 * 1024;

const QString& Statement() {
    static const QString Text = [] {
        QString S = QStringLiteral("update TABELA T set T.X = 1 where T.ID in (");
        int I = 0;
        while (S.size() < Characters) {
            S += QStringLiteral(
                     "select a||b, substr(c,1,2), 'it''s || substr(' as k, current_date\r\n"
                     "from OUTRA O%1 where(O%1.ID = T.ID and trim(O%1.N) = 'x  y') union ")
                     .arg(I++);
        }
        S += QStringLiteral("select 1 from rdb$database)");
        return S;
    }();
    return Text;
}

struct Gancho : TObject {
    void Converter(TDataSet*, QString& SQL) { benchmark::DoNotOptimize(SQL.size()); }
};

void BM_ConverterSQLParaMSSQL1MB(benchmark::State& State) {
    nTipos::SetTipoConAtual(TTipoCon::MSSQL);
    const QString& Text = Statement();
    for (auto _ : State) {
        QString SQL = Text;
        nUtil::ConverterSQLParaMSSQL(SQL);
        benchmark::DoNotOptimize(SQL.constData());
    }
    State.SetBytesProcessed(State.iterations() * Text.size());
    nTipos::ResetTipoConAtual();
}
BENCHMARK(BM_ConverterSQLParaMSSQL1MB)->Unit(benchmark::kMillisecond);

void BM_PrepararSQL1MB(benchmark::State& State) {
    nTipos::SetTipoConAtual(TTipoCon::MSSQL);
    Gancho G;
    nUtil::GanchoConverterSQL.Definir(MakeEvent(&G, &Gancho::Converter));
    const QString& Text = Statement();
    for (auto _ : State) {
        QString SQL = Text;
        nUtil::PrepararSQL(nullptr, SQL);
        benchmark::DoNotOptimize(SQL.constData());
    }
    State.SetBytesProcessed(State.iterations() * Text.size());
    nUtil::ReiniciarConverterSQL();
    nTipos::ResetTipoConAtual();
}
BENCHMARK(BM_PrepararSQL1MB)->Unit(benchmark::kMillisecond);

// Other kinds: PostgreSQL only puts the empty comment in front.
void BM_PrepararSQLPostgreSQL1MB(benchmark::State& State) {
    nTipos::SetTipoConAtual(TTipoCon::PostgreSQL);
    const QString& Text = Statement();
    for (auto _ : State) {
        QString SQL = Text;
        nUtil::PrepararSQL(nullptr, SQL);
        benchmark::DoNotOptimize(SQL.constData());
    }
    State.SetBytesProcessed(State.iterations() * Text.size());
    nTipos::ResetTipoConAtual();
}
BENCHMARK(BM_PrepararSQLPostgreSQL1MB)->Unit(benchmark::kMillisecond);

}  // namespace
