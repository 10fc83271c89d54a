// The station count through the Firebird manager plug-in on an embedded Firebird file (in the
// run's private folder): BM_PegarQuantEstacoes, the whole call (plug-in loaded, one catalog query
// on MON$ATTACHMENTS, plug-in unloaded); BM_ConsultaEstacoes, that catalog query alone through the
// module's command, for the plug-in's share of the cost.
#include <benchmark/benchmark.h>

#include <QString>
#include <memory>

#include "TarnexPaths.h"
#include "bench/support/BenchDatabases.h"
#include "core/nUtilDll.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "platform/classes/StringList.h"
#include "platform/db/DataSet.h"

namespace {

std::unique_ptr<TnDMConexao> Modulo() {
    static const QString Arquivo = [] {
        const QString P = benchdb::FirebirdPath("gerente.fdb");
        benchdb::FirebirdDatabase(P);
        return P;
    }();
    nUtilDll::DefinirPastasPlugins({QStringLiteral(TARNEX_GERENTES_DIR)});
    auto DM = std::make_unique<TnDMConexao>();
    DM->ModoTeste = true;
    DM->TransacoesVerificadas = true;
    DM->VersaoBibliotecaCliente = QStringLiteral("-");
    benchdb::ConfigurarFirebird(*DM->nSQLConnection, Arquivo);
    DM->nSQLConnection->Open();
    return DM;
}

void BM_PegarQuantEstacoes(benchmark::State& State) {
    const std::unique_ptr<TnDMConexao> DM = Modulo();
    for (auto _ : State) {
        if (DM->PegarQuantEstacoes() != 1) {
            State.SkipWithError("station count is not 1");
            break;
        }
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_PegarQuantEstacoes);

void BM_ConsultaEstacoes(benchmark::State& State) {
    const std::unique_ptr<TnDMConexao> DM = Modulo();
    for (auto _ : State) {
        const std::unique_ptr<TDataSet> D(DM->AbrirCommand(QStringLiteral(
            "select MON$REMOTE_HOST, MON$REMOTE_ADDRESS, MON$REMOTE_PID from MON$ATTACHMENTS where MON$SYSTEM_FLAG = 0")));
        benchmark::DoNotOptimize(D->Eof());
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_ConsultaEstacoes);

}  // namespace
