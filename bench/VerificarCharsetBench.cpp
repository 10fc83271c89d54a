// A PostgreSQL connect of the connection module with and without the character-set check, on a
// database of the run made with LC_CTYPE pt_BR.UTF-8 (the check passes). The difference per
// connect is the check's one round trip ("show LC_CTYPE") through the ad-hoc query road.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <QString>
#include <memory>

#include "bench/support/BenchDatabases.h"
#include "bench/support/BenchModulo.h"
#include "data/connection/nDMConexao_U.h"

namespace {

void Executar(const QByteArray& SQL) {
    PGconn* Conn = PQconnectdb(benchdb::PgSchema().Conninfo.constData());
    PQclear(PQexec(Conn, SQL.constData()));
    PQfinish(Conn);
}

// The run's database, dropped at exit; empty without a server.
struct TBancoCharset {
    QString Nome;
    TBancoCharset() {
        if (benchdb::PgSchema().Name.isEmpty()) {
            return;
        }
        Nome = QStringLiteral("bench_cs_%1").arg(getpid());
        Executar("create database " + Nome.toUtf8() +
                 " template template0 lc_ctype 'pt_BR.UTF-8' lc_collate 'pt_BR.UTF-8'");
    }
    ~TBancoCharset() {
        if (!Nome.isEmpty()) {
            Executar("drop database if exists " + Nome.toUtf8());
        }
    }
};

TnDMConexao& Modulo() {
    static TBancoCharset Banco;
    static std::unique_ptr<TnDMConexao> DM = [] {
        dbdriver::TDriverParams P = benchdb::PgParams();
        P.SetValue(QStringLiteral("Database"), Banco.Nome);
        auto M = benchdb::NovoModuloConexao(P);
        nDMConexao_U::nDMConexao = M.get();
        return M;
    }();
    return *DM;
}

void Conectar(benchmark::State& State, bool Verificar) {
    if (!benchdb::PgReady(State)) {
        return;
    }
    TnDMConexao& DM = Modulo();
    for (auto _ : State) {
        DM.CharsetVerificado = !Verificar;
        DM.nSQLConnection->Open();
        DM.nSQLConnection->Close();
    }
}

void BM_ConectarSemVerificacao(benchmark::State& State) {
    Conectar(State, false);
}
BENCHMARK(BM_ConectarSemVerificacao)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ConectarComVerificacao(benchmark::State& State) {
    Conectar(State, true);
}
BENCHMARK(BM_ConectarComVerificacao)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
