// The SQL data module on the local PostgreSQL of scripts/test-env (run's own schema):
// BM_CacheHits100k answers 100,000 cached lookups (100 distinct keys) without a query;
// BM_CodigoVago1M searches the first free code over 1,000,000 taken codes (every row read,
// forward only); BM_PegarValorCampo and BM_ConsultaPura read one value of one row through the
// module without cache and through a bare dataset with the same statement (set, open, read,
// close), in the same run. Milliseconds per batch, microseconds per read.
#include <benchmark/benchmark.h>

#include <QString>
#include <memory>

#include "bench/support/BenchDatabases.h"
#include "bench/support/BenchModulo.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nDMSQLDataSet_U.h"
#include "platform/db/Fields.h"

namespace {

int Consultas = 0;

// The connection module on the run's schema, with the tables made once: CODIGOS (1..1,000,000)
// and CLIENTE (1,000 rows, key CODIGO).
TnDMConexao* Modulo(benchmark::State& State) {
    if (!benchdb::PgReady(State)) {
        return nullptr;
    }
    static std::unique_ptr<TnDMConexao> DM = [] {
        auto M = benchdb::NovoModuloPrograma(benchdb::PgParams(), Consultas);
        TnSQLConnection* C = M->nSQLConnection;
        C->ExecuteDirect(QString::fromUtf8(benchdb::PgSchema().SearchPath()));
        C->ExecuteDirect(QStringLiteral("create table CODIGOS (CODIGO integer)"));
        C->ExecuteDirect(QStringLiteral("insert into CODIGOS select g from generate_series(1, 1000000) g"));
        C->ExecuteDirect(
            QStringLiteral("create table CLIENTE (CODIGO integer primary key, NOME varchar(40))"));
        C->ExecuteDirect(
            QStringLiteral("insert into CLIENTE select g, 'Cliente ' || g from generate_series(1, 1000) g"));
        C->ExecuteDirect(QStringLiteral("analyze CODIGOS"));
        C->ExecuteDirect(QStringLiteral("analyze CLIENTE"));
        return M;
    }();
    return DM.get();
}

void BM_CacheHits100k(benchmark::State& State) {
    if (Modulo(State) == nullptr) {
        return;
    }
    TnDMSQLDataSet SQL;
    SQL.SetPegarValorCampoComCache(true);
    QString Filtros[100];
    for (int I = 0; I < 100; ++I) {
        Filtros[I] = QStringLiteral("CODIGO = %1").arg(I + 1);
        SQL.PegarValorCampo(QStringLiteral("CLIENTE"), QStringLiteral("NOME"), Filtros[I]);
    }
    Consultas = 0;
    for (auto _ : State) {
        for (int I = 0; I < 100000; ++I) {
            benchmark::DoNotOptimize(
                SQL.PegarValorCampo(QStringLiteral("CLIENTE"), QStringLiteral("NOME"), Filtros[I % 100]));
        }
    }
    State.counters["consultas"] = Consultas;
    State.SetItemsProcessed(State.iterations() * 100000);
}
BENCHMARK(BM_CacheHits100k)->Unit(benchmark::kMillisecond);

void BM_CodigoVago1M(benchmark::State& State) {
    if (Modulo(State) == nullptr) {
        return;
    }
    TnDMSQLDataSet SQL;
    Int64 Livre = 0;
    for (auto _ : State) {
        Livre = SQL.PegarCodigoVago(QStringLiteral("CODIGOS"), QStringLiteral("CODIGO"), QString(), 0, 1, -1);
    }
    if (Livre != 1000001) {
        State.SkipWithError("código livre errado");
    }
    State.SetItemsProcessed(State.iterations() * 1000000);
}
BENCHMARK(BM_CodigoVago1M)->Unit(benchmark::kMillisecond);

void BM_PegarValorCampo(benchmark::State& State) {
    if (Modulo(State) == nullptr) {
        return;
    }
    TnDMSQLDataSet SQL;
    for (auto _ : State) {
        benchmark::DoNotOptimize(SQL.PegarValorCampo(QStringLiteral("CLIENTE"), QStringLiteral("NOME"),
                                                     QStringLiteral("CODIGO = 7")));
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_PegarValorCampo)->Unit(benchmark::kMicrosecond);

void BM_ConsultaPura(benchmark::State& State) {
    TnDMConexao* DM = Modulo(State);
    if (DM == nullptr) {
        return;
    }
    TnSQLDataSet Q;
    Q.SetSQLConnection(DM->nSQLConnection);
    Q.ParamCheck = false;
    for (auto _ : State) {
        Q.SetCommandText(QStringLiteral("select NOME from CLIENTE where CODIGO = 7"));
        Q.Open();
        benchmark::DoNotOptimize(Q.Fields()->Fields(0)->Value());
        Q.Close();
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_ConsultaPura)->Unit(benchmark::kMicrosecond);

}  // namespace
