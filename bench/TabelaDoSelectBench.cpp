// Copying 100,000 rows of 5 columns into a new table (nUtilDB::MontarCreateTableDoSelect) against
// the server's own CREATE TABLE + INSERT ... SELECT of the same rows, on embedded Firebird (the
// global temporary form, which does not reconnect) and on the local PostgreSQL (a plain table).
// The difference per copy is what the routine adds. Milliseconds per copy.
#include <benchmark/benchmark.h>

#include <QString>
#include <memory>

#include "bench/support/BenchDatabases.h"
#include "bench/support/BenchModulo.h"
#include "data/connection/nDMConexao_U.h"
#include "data/util/nUtilDB.h"

namespace {

const QString Colunas = QStringLiteral("i1, i2, n1, v1, d1");

// One copy per iteration under a new name; Copiar gets the table name.
template <class F>
void Copias(benchmark::State& State, TnDMConexao& DM, const char* Prefixo, F&& Copiar) {
    nDMConexao_U::nDMConexao = &DM;
    static int Sequencia = 0;
    for (auto _ : State) {
        Copiar(QStringLiteral("%1_%2").arg(QLatin1String(Prefixo)).arg(++Sequencia));
    }
    State.SetItemsProcessed(State.iterations() * benchdb::FetchRows);
    nDMConexao_U::nDMConexao = nullptr;
}

TnDMConexao& Firebird() {
    static std::unique_ptr<TnDMConexao> DM = [] {
        auto M = benchdb::NovoModuloConexao(benchdb::FirebirdParams(benchdb::FirebirdFetchFile()));
        M->nSQLConnection->Open();
        M->VerCon = FireBirdODS12_0v3_0;
        return M;
    }();
    return *DM;
}

void BM_Firebird_InsertSelect(benchmark::State& State) {
    TnDMConexao& DM = Firebird();
    Copias(State, DM, "FB_BASE", [&](const QString& Nome) {
        DM.StartTransaction(1);
        DM.ExecuteDirect(
            QStringLiteral("create GLOBAL TEMPORARY table ") + Nome +
            QStringLiteral(" (I1 INTEGER, I2 BIGINT, N1 NUMERIC(15,2), V1 VARCHAR(40), D1 TIMESTAMP) "
                           "ON COMMIT PRESERVE ROWS"));
        DM.Commit(1);
        DM.StartTransaction(1);
        DM.ExecuteDirect(QStringLiteral("insert into ") + Nome + QStringLiteral(" select ") + Colunas +
                         QStringLiteral(" from t"));
        DM.Commit(1);
    });
}
BENCHMARK(BM_Firebird_InsertSelect)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_Firebird_MontarCreateTableDoSelect(benchmark::State& State) {
    TnDMConexao& DM = Firebird();
    Copias(State, DM, "FB_COPIA", [](const QString& Nome) {
        benchmark::DoNotOptimize(nUtilDB::MontarCreateTableDoSelect(
            QStringLiteral("select ") + Colunas + QStringLiteral(" from t"), Nome, true));
    });
}
BENCHMARK(BM_Firebird_MontarCreateTableDoSelect)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

TnDMConexao* PostgreSQL() {
    static std::unique_ptr<TnDMConexao> DM = []() -> std::unique_ptr<TnDMConexao> {
        if (benchdb::PgSchema().Name.isEmpty()) {
            return nullptr;
        }
        auto M = benchdb::NovoModuloConexao(benchdb::PgParams());
        M->nSQLConnection->Open();
        M->ExecuteDirect(QString::fromUtf8(benchdb::PgSchema().SearchPath()));
        return M;
    }();
    return DM.get();
}

void BM_PostgreSQL_InsertSelect(benchmark::State& State) {
    if (!benchdb::PgReady(State)) {
        return;
    }
    TnDMConexao& DM = *PostgreSQL();
    Copias(State, DM, "pg_base", [&](const QString& Nome) {
        DM.StartTransaction(1);
        DM.ExecuteDirect(
            QStringLiteral("create table ") + Nome +
            QStringLiteral(" (i1 INTEGER, i2 BIGINT, n1 NUMERIC(15,2), v1 VARCHAR(40), d1 TIMESTAMP)"));
        DM.Commit(1);
        DM.StartTransaction(1);
        DM.ExecuteDirect(QStringLiteral("insert into ") + Nome + QStringLiteral(" select ") + Colunas +
                         QStringLiteral(" from leitura"));
        DM.Commit(1);
    });
}
BENCHMARK(BM_PostgreSQL_InsertSelect)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_PostgreSQL_MontarCreateTableDoSelect(benchmark::State& State) {
    if (!benchdb::PgReady(State)) {
        return;
    }
    Copias(State, *PostgreSQL(), "pg_copia", [](const QString& Nome) {
        benchmark::DoNotOptimize(nUtilDB::MontarCreateTableDoSelect(
            QStringLiteral("select ") + Colunas + QStringLiteral(" from leitura"), Nome, false));
    });
}
BENCHMARK(BM_PostgreSQL_MontarCreateTableDoSelect)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

}  // namespace
