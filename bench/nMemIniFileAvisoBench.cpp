// Per-user settings and user notices on the PostgreSQL server of scripts/test-env (the run's
// schema): BM_ReadStringCacheado reads an entry of a loaded section (nanoseconds per call);
// BM_Salvar100Secoes2KB changes 100 sections of 2 KB each and saves them with one UpdateFile
// (milliseconds per save); BM_AvisosSemAvisos asks the notices of a form without any, as every
// opening of it does, "consultas" counting the queries of the whole run (one per key).
#include <benchmark/benchmark.h>

#include <QString>
#include <memory>

#include "bench/support/BenchApplication.h"
#include "bench/support/BenchDatabases.h"
#include "bench/support/BenchModulo.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "users/nMemIniFile.h"
#include "users/nUtilAviso.h"

namespace {

struct TAmbiente {
    int Consultas = 0;
    std::unique_ptr<TnDMConexao> DM;

    TAmbiente() {
        tarnexbench::EnsureApplication();
        DM = benchdb::NovoModuloPrograma(benchdb::PgParams(), Consultas);
        DM->SetCodigoUsuario(3);
        const QString Schema = benchdb::PgSchema().Name;
        TnSQLConnection* C = DM->nSQLConnection;
        C->ExecSQL(QString::fromUtf8(benchdb::PgSchema().SearchPath()));
        C->ExecSQL(QStringLiteral("create table if not exists CFGUSUARIO (CODIGOPRODUTO integer, CODIGOMODULO integer, "
                                  "CODIGOUSUARIO integer, CODIGOOBJETO numeric(18,0), SEQ integer, "
                                  "CONTEUDO varchar(4000), NOMEOBJETO varchar(100))"));
        C->ExecSQL(QStringLiteral("create table if not exists AVISO (CODIGOMODULO integer, CODIGOOBJETO numeric(18,0), "
                                  "QUANDOAVISAR char(1), CODIGO1 integer, CODIGO2 integer, DATAINICIAL date, "
                                  "DATAFINAL date, MENSAGENS varchar(200))"));
        TnSQLConnection* R = nMemIniFile::PegarRepCfgUsuario()->Conexao();
        const QString Set = QString::fromUtf8(benchdb::PgSchema().SearchPath());
        R->AfterConnect = [R, Set](TObject*) { R->ExecSQL(Set); };
    }
};

TAmbiente& Ambiente() {
    static TAmbiente A;
    return A;
}

void BM_ReadStringCacheado(benchmark::State& State) {
    if (!benchdb::PgReady(State)) {
        return;
    }
    Ambiente();
    TnMemIniFile Ini(QStringLiteral("bench.ini"));
    Ini.WriteString(QStringLiteral("FormBench"), QStringLiteral("Largura"), QStringLiteral("120"));
    const QString Secao = QStringLiteral("FormBench"), Ident = QStringLiteral("Largura"), Padrao;
    for (auto _ : State) {
        benchmark::DoNotOptimize(Ini.ReadString(Secao, Ident, Padrao));
    }
}
BENCHMARK(BM_ReadStringCacheado)->Unit(benchmark::kNanosecond);

void BM_Salvar100Secoes2KB(benchmark::State& State) {
    if (!benchdb::PgReady(State)) {
        return;
    }
    Ambiente();
    TnMemIniFile Ini(QStringLiteral("bench.ini"));
    int Volta = 0;
    for (auto _ : State) {
        State.PauseTiming();
        ++Volta;
        for (int I = 0; I < 100; ++I) {
            Ini.WriteString(QStringLiteral("Secao%1").arg(I), QStringLiteral("Valor"),
                            QString(2000, QChar(u'a' + Volta % 26)));
        }
        State.ResumeTiming();
        Ini.UpdateFile();
    }
}
BENCHMARK(BM_Salvar100Secoes2KB)->Unit(benchmark::kMillisecond);

void BM_AvisosSemAvisos(benchmark::State& State) {
    if (!benchdb::PgReady(State)) {
        return;
    }
    TAmbiente& A = Ambiente();
    TnUtilAvisoServico* S = nUtilAviso::PegarServicoAviso();
    S->SetAtivarAviso(true);
    // Counted from the first run on: calibration runs share the cache.
    static const int Antes = A.Consultas;
    for (auto _ : State) {
        benchmark::DoNotOptimize(S->PegarAvisos(987654, u'1', 0, 0, TDateTime(), TDateTime()));
    }
    State.counters["consultas"] = A.Consultas - Antes;
}
BENCHMARK(BM_AvisosSemAvisos)->Unit(benchmark::kNanosecond);

}  // namespace
