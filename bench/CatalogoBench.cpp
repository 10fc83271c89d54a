// Catalog services on an embedded Firebird file of the run's folder (a keyed table among 200,
// connection module connected, the program's SQL module present): nUtilDB::TabelaExiste and
// nUtilDB::PegarCampoChavePrimaria, each one catalog query per call (counted by the connection's
// trace and reported as "consultas/chamada"), against the key query alone on a dataset of the
// module's connection. Microseconds per call.
#include <benchmark/benchmark.h>

#include <QString>
#include <memory>

#include "bench/support/BenchDatabases.h"
#include "bench/support/BenchModulo.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nDMSQLDataSet_U.h"
#include "data/util/nUtilDB.h"
#include "platform/db/Fields.h"

namespace {

int Consultas = 0;

TnDMConexao& Modulo() {
    static std::unique_ptr<TnDMConexao> DM = [] {
        const QString Arquivo = benchdb::FirebirdPath("catalogo.fdb");
        auto Criar = dbdriver::Connect(benchdb::FirebirdParams(Arquivo, true));
        for (int I = 0; I < 200; ++I) {
            Criar->ExecuteDirect(QStringLiteral("create table T%1 (CODIGOEMPRESA integer not null, CODIGO integer "
                                                "not null, NOME varchar(40), primary key (CODIGOEMPRESA, CODIGO))")
                                     .arg(I),
                                 nullptr);
        }
        Criar.reset();
        return benchdb::NovoModuloPrograma(benchdb::FirebirdParams(Arquivo), Consultas);
    }();
    return *DM;
}

template <class F>
void Chamadas(benchmark::State& State, F&& Chamar) {
    Modulo();
    Consultas = 0;
    for (auto _ : State) {
        benchmark::DoNotOptimize(Chamar());
    }
    State.counters["consultas/chamada"] = double(Consultas) / double(State.iterations());
    State.SetItemsProcessed(State.iterations());
}

void BM_TabelaExiste(benchmark::State& State) {
    Chamadas(State, [] { return nUtilDB::TabelaExiste(QStringLiteral("t150")); });
}
BENCHMARK(BM_TabelaExiste)->Unit(benchmark::kMicrosecond);

void BM_PegarCampoChavePrimaria(benchmark::State& State) {
    Chamadas(State, [] { return nUtilDB::PegarCampoChavePrimaria(QStringLiteral("T150")); });
}
BENCHMARK(BM_PegarCampoChavePrimaria)->Unit(benchmark::kMicrosecond);

// The key query alone on a dataset of the module's connection: the engine's share.
void BM_ConsultaChavePrimariaPura(benchmark::State& State) {
    TnDMConexao& DM = Modulo();
    QString SQL;
    nUtilDB::MontarSQLEstrutura(SQL, npeTabelaChavePrimaria, QStringLiteral("T150"), false, false);
    TnSQLDataSet Consulta;
    Consulta.SetSQLConnection(DM.nSQLConnection);
    Consulta.SetCommandText(SQL);
    Chamadas(State, [&] {
        Consulta.Open();
        const QString Campo = Consulta.Fields()->Fields(3)->AsString();
        Consulta.Close();
        return Campo;
    });
}
BENCHMARK(BM_ConsultaChavePrimariaPura)->Unit(benchmark::kMicrosecond);

}  // namespace
