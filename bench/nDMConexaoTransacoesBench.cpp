// The connection module's upkeep on an embedded Firebird file (in the run's private folder), logs
// off: BM_StartCommitAninhado, a start/commit pair inside an open unit of work (only the counter
// moves); BM_TickControleConexao, the idle tick over 50 datasets of the connection while a unit of
// work runs (it scans them, logs and re-arms); BM_WorkerExecuteDirect, the worker's ExecuteDirect
// of a one-row update on its own connection inside one transaction (statements per second).
#include <benchmark/benchmark.h>

#include <QString>
#include <memory>
#include <vector>

#include "bench/support/BenchApplication.h"
#include "bench/support/BenchDatabases.h"
#include "core/nTimer_U.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/connection/nUtilConnectionThread_U.h"
#include "platform/classes/StringList.h"

namespace {

const QString& Arquivo() {
    static const QString Path = [] {
        const QString P = benchdb::FirebirdPath("transacoes.fdb");
        benchdb::FirebirdDatabase(P)->ExecuteDirect(QStringLiteral("insert into t (i1) values (1)"), nullptr);
        return P;
    }();
    return Path;
}

void Configurar(TFDConnection& Db) {
    benchdb::ConfigurarFirebird(Db, Arquivo());
}

std::unique_ptr<TnDMConexao> Modulo() {
    auto DM = std::make_unique<TnDMConexao>();
    DM->ModoTeste = true;
    DM->TransacoesVerificadas = true;
    DM->VersaoBibliotecaCliente = QStringLiteral("-");
    Configurar(*DM->nSQLConnection);
    DM->nSQLConnection->Open();
    return DM;
}

void BM_StartCommitAninhado(benchmark::State& State) {
    const std::unique_ptr<TnDMConexao> DM = Modulo();
    DM->StartTransaction(1);
    for (auto _ : State) {
        DM->StartTransaction(1);
        DM->Commit(1);
    }
    DM->RollBack(1);
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_StartCommitAninhado);

void BM_TickControleConexao(benchmark::State& State) {
    tarnexbench::EnsureApplication();  // the idle timer is a Qt timer
    const std::unique_ptr<TnDMConexao> DM = Modulo();
    std::vector<std::unique_ptr<TnSQLDataSet>> Datasets;
    for (int I = 0; I < 50; ++I) {
        auto DS = std::make_unique<TnSQLDataSet>();
        DS->SetSQLConnection(DM->nSQLConnection);
        DS->SetCommandText(QStringLiteral("select i1 from t where i1 = %1").arg(I));
        Datasets.push_back(std::move(DS));
    }
    DM->ControleConexao(true);
    DM->StartTransaction(1);
    for (auto _ : State) {
        DM->DoTimerControleConexao(DM->TimerControleConexao);
    }
    DM->RollBack(1);
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_TickControleConexao);

void BM_WorkerExecuteDirect(benchmark::State& State) {
    TnSQLConnection Db;
    Configurar(Db);
    Db.Open();
    TnUtilConnectionThread* W = TnUtilConnectionThread::ConnectionThread();
    W->SetConnection(&Db);
    W->StartTransaction(1);
    const QString Update = QStringLiteral("update t set i2 = i1 where i1 = 1");
    for (auto _ : State) {
        benchmark::DoNotOptimize(W->ExecuteDirect(Update));
    }
    W->RollBack(1);
    W->RemoverConnection();
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_WorkerExecuteDirect);

}  // namespace
