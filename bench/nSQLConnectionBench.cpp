// TnSQLConnection::ExecuteDirect of a no-op update on an embedded Firebird file (in the run's
// private folder), inside one open transaction, against the bare platform connection's ExecSQL of
// the same prepared text: BM_BareExecSQL, BM_ExecuteDirect/0 (logs off) and BM_ExecuteDirect/1
// (general and summary logs on, written to the run's folder). Statements per second.
#include <benchmark/benchmark.h>

#include <QString>
#include <memory>

#include "bench/support/BenchDatabases.h"
#include "core/nUtilLogar.h"
#include "data/connection/nSQLConnection_U.h"
#include "platform/classes/StringList.h"
#include "platform/db/FDConnection.h"

namespace {

const QString Update = QStringLiteral("update t set i1 = i1 where i1 = -1");

// The embedded file with the benchmarks' table (empty), created once per run.
const QString& Arquivo() {
    static const QString Path = [] {
        const QString P = benchdb::FirebirdPath("conexao.fdb");
        benchdb::FirebirdDatabase(P);
        return P;
    }();
    return Path;
}

void Configurar(TFDConnection& Db) {
    benchdb::ConfigurarFirebird(Db, Arquivo());
}

void LigarLogs(bool Ligar) {
    nUtilLogar::IniciarUnidade();
    nUtilLogar::CriarLogs();
    nUtilLogar::LogGeral()->SetEh(Ligar);
    nUtilLogar::LogSumario()->SetEh(Ligar);
}

void BM_BareExecSQL(benchmark::State& State) {
    TFDConnection Db;
    Configurar(Db);
    Db.StartTransaction();
    for (auto _ : State) {
        benchmark::DoNotOptimize(Db.ExecSQL(Update));
    }
    Db.Rollback();
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_BareExecSQL);

void BM_ExecuteDirect(benchmark::State& State) {
    LigarLogs(State.range(0) != 0);
    TnSQLConnection Db;
    Configurar(Db);
    Db.StartTransaction();
    for (auto _ : State) {
        benchmark::DoNotOptimize(Db.ExecuteDirect(Update));
    }
    Db.Rollback();
    State.SetItemsProcessed(State.iterations());
    nUtilLogar::ReiniciarLogar();
}
BENCHMARK(BM_ExecuteDirect)->Arg(0)->Arg(1);

}  // namespace
