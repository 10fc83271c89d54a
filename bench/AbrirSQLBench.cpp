// The ad-hoc query road on an embedded Firebird file of the run's folder (one table of one row,
// logs off, connection module connected): BM_BareQuery opens, reads and closes a TnSQLDataSet on
// the module's connection; BM_AbrirSQLParamsCDS and BM_AbrirSQLParamsSDS make the module, open
// its client dataset (or its SQL dataset), read the row and release it with LiberarDataSet.
// The difference per call is what the road adds. Calls per second.
#include <benchmark/benchmark.h>

#include <QString>
#include <memory>

#include "bench/support/BenchDatabases.h"
#include "core/nUtilLogar.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/nDataInicializacao.h"
#include "data/util/nUtilDB.h"
#include "platform/classes/StringList.h"
#include "platform/db/Fields.h"

namespace {

const QString Consulta = QStringLiteral("select CODIGO, NOME from P where CODIGO = 1");

// The connection module on a file with P (CODIGO, NOME) holding one row, made once per run.
TnDMConexao& Modulo() {
    static std::unique_ptr<TnDMConexao> DM = [] {
        nData::Inicializar();
        nUtilLogar::IniciarUnidade();
        nUtilLogar::CriarLogs();
        nUtilLogar::LogGeral()->SetEh(false);
        nUtilLogar::LogSumario()->SetEh(false);
        const QString Arquivo = benchdb::FirebirdPath("abrirsql.fdb");
        auto Criar = dbdriver::Connect(benchdb::FirebirdParams(Arquivo, true));
        Criar->ExecuteDirect(QStringLiteral("create table P (CODIGO integer not null primary key, NOME varchar(40))"),
                             nullptr);
        Criar->ExecuteDirect(QStringLiteral("insert into P values (1, 'Cliente número 1')"), nullptr);
        Criar.reset();
        auto M = std::make_unique<TnDMConexao>();
        M->ModoTeste = true;
        M->TransacoesVerificadas = true;
        M->VersaoBibliotecaCliente = QStringLiteral("-");
        M->nSQLConnection->SetDriverName(QStringLiteral("FB"));
        M->nSQLConnection->Params()->SetValue(QStringLiteral("Database"), Arquivo);
        M->nSQLConnection->Params()->SetValue(QStringLiteral("User_Name"), QStringLiteral("SYSDBA"));
        M->nSQLConnection->Open();
        nDMConexao_U::nDMConexao = M.get();
        return M;
    }();
    return *DM;
}

void BM_BareQuery(benchmark::State& State) {
    TnDMConexao& DM = Modulo();
    TnSQLDataSet Query;
    Query.SetSQLConnection(DM.nSQLConnection);
    Query.SetCommandText(Consulta);
    for (auto _ : State) {
        Query.Open();
        benchmark::DoNotOptimize(Query.FieldByName(QStringLiteral("NOME"))->AsString());
        Query.Close();
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_BareQuery)->Unit(benchmark::kMicrosecond);

void Road(benchmark::State& State, bool UsarCDS) {
    Modulo();
    for (auto _ : State) {
        TDataSet* D = nUtilDB::AbrirSQLParams(Consulta, nullptr, UsarCDS);
        benchmark::DoNotOptimize(D->FieldByName(QStringLiteral("NOME"))->AsString());
        nUtilDB::LiberarDataSet(D);
    }
    State.SetItemsProcessed(State.iterations());
}

void BM_AbrirSQLParamsCDS(benchmark::State& State) {
    Road(State, true);
}
BENCHMARK(BM_AbrirSQLParamsCDS)->Unit(benchmark::kMicrosecond);

void BM_AbrirSQLParamsSDS(benchmark::State& State) {
    Road(State, false);
}
BENCHMARK(BM_AbrirSQLParamsSDS)->Unit(benchmark::kMicrosecond);

}  // namespace
