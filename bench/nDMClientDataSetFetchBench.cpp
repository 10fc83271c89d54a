// The table module's on-demand fetching on the PostgreSQL server of scripts/test-env
// (TARNEX_TEST_PG; skipped without one): every row of a 100,000-row table fetched into a module
// that opened empty, the queries of a locate whose key is not in the table, and the building of
// a filtered, ordered and paged statement.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QString>
#include <memory>

#include "bench/support/BenchApplication.h"
#include "bench/support/BenchModulo.h"
#include "core/nOperacoesClasse.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "platform/db/FDConnection.h"
#include "tests/support/PgConninfo.h"

namespace {

// Times on-demand fetching through a TdmFetch module: loading a whole table, searching for an
// absent key and building a statement. Each benchmark first makes a TBanco, which creates and
// fills the table on the server and drops it in its destructor, and gives up if no connection came
// of it. The module is always made after the TBanco, so it is freed before the table and the
// connection go.
constexpr int Linhas = 100000;

QString Tabela() {
    static const QString Nome = QStringLiteral("fetch_%1").arg(getpid());
    return Nome;
}

class TdmFetch : public TnDMClientDataSet {
    TARNEX_CLASS(TdmFetch, TnDMClientDataSet)
public:
    TdmFetch() : TnDMClientDataSet(nullptr) {
        // The alias c matters to callers: conditions and orders passed to the module name columns
        // as c.NOME or c.VALOR.
        nClientDataSet->SetCommandText(QStringLiteral("select c.CODIGO, c.NOME, c.VALOR from %1 c").arg(Tabela()));
        SetPerfCadNaoTrazNadaManual(nmfDemanda);
    }
    static TnTipoObjeto PegarTipoObjeto() { return ntoCadastro; }
    QString ChavePrimaria() const override { return QStringLiteral("CODIGO"); }
    using TnDMClientDataSet::MontarFetchRegistros;
};
TARNEX_IMPLEMENT_CLASS(TdmFetch) {}
TARNEX_CLASS_OPERATIONS(TdmFetch)

// The server's module with the table, for one benchmark.
struct TBanco {
    explicit TBanco(benchmark::State& State) {
        // The connection's idle timer needs the application.
        tarnexbench::EnsureApplication();
        const auto Params = testutil::PgParamsFromConninfo(qEnvironmentVariable("TARNEX_TEST_PG").toUtf8());
        if (!Params) {
            State.SkipWithError("TARNEX_TEST_PG names no server");
            return;
        }
        Conexao = benchdb::NovoModuloPrograma(*Params, Consultas);
        Conexao->PerfCadNaoTrazNada = nmfDemanda;
        Conexao->nSQLConnection->ExecSQL(
            QStringLiteral("create table %1 (CODIGO integer primary key, NOME varchar(30), VALOR numeric(15,2))")
                .arg(Tabela()));
        // Both ends of generate_series are included, so CODIGO runs from 1 to 100,000 without
        // gaps. Row 3 is 'Cliente 3' with 0.75; quarters fit the two decimals of VALOR exactly.
        Conexao->nSQLConnection->ExecSQL(
            QStringLiteral("insert into %1 select g, 'Cliente ' || g, g / 4.0 from generate_series(1, %2) g")
                .arg(Tabela())
                .arg(Linhas));
    }
    ~TBanco() {
        if (Conexao) {
            Conexao->nSQLConnection->ExecSQL(QStringLiteral("drop table %1").arg(Tabela()));
            nDMConexao_U::nDMConexao = nullptr;
        }
    }
    // The connection module raises this count as queries run. It is declared before Conexao, so it
    // is destroyed after it.
    int Consultas = 0;
    std::unique_ptr<TnDMConexao> Conexao;
};

void BM_FetchDemandaTodasAsLinhasPostgreSQL(benchmark::State& State) {
    TBanco Banco(State);
    if (!Banco.Conexao) {
        return;
    }
    bool Certo = true;
    for (auto _ : State) {
        State.PauseTiming();
        // Fetched rows stay in the module, so every iteration needs a new one to have all the rows
        // still to fetch. Making and opening it is not timed.
        auto DM = std::make_unique<TdmFetch>();
        DM->nClientDataSetOpen();
        State.ResumeTiming();
        // No condition, order or page is given, so the count below must reach Linhas.
        DM->FetchRegistros(QString(), QString(), QString(), QString(), QString(), QString(), QString(), -1, -1);
        Certo = Certo && DM->nClientDataSet->RecordCount() == Linhas;
        State.PauseTiming();
        DM.reset();
        State.ResumeTiming();
    }
    if (!Certo) {
        State.SkipWithError("not every row came");
    }
    State.SetItemsProcessed(State.iterations() * Linhas);
}
BENCHMARK(BM_FetchDemandaTodasAsLinhasPostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(3);

// A key that is not in the table: the queries one locate runs.
void BM_LocateFetchSemLinhaPostgreSQL(benchmark::State& State) {
    TBanco Banco(State);
    if (!Banco.Conexao) {
        return;
    }
    auto DM = std::make_unique<TdmFetch>();
    DM->nClientDataSetOpen();
    // Read after the open, so that its queries are not charged to the searches.
    const int Antes = Banco.Consultas;
    Integer Chave = Linhas;
    for (auto _ : State) {
        // The first key is 100,001, one above the highest stored, and each search takes a new one,
        // so none can match or repeat an earlier search.
        benchmark::DoNotOptimize(DM->LocateFetch(QStringLiteral("CODIGO"), ++Chave));
    }
    // An average per search: a count that rose by 20 over 10 iterations shows as 2.
    State.counters["consultas_por_busca"] =
        static_cast<double>(Banco.Consultas - Antes) / static_cast<double>(State.iterations());
}
BENCHMARK(BM_LocateFetchSemLinhaPostgreSQL)->Unit(benchmark::kMicrosecond);

void BM_MontarFetchRegistros(benchmark::State& State) {
    TBanco Banco(State);
    if (!Banco.Conexao) {
        return;
    }
    auto DM = std::make_unique<TdmFetch>();
    DM->nClientDataSetOpen();
    for (auto _ : State) {
        // The method is callable here because TdmFetch republishes it with a using declaration.
        // The arguments combine a condition that includes a comparison with null, an order and the
        // paging values 20 and 40.
        benchmark::DoNotOptimize(DM->MontarFetchRegistros(QStringLiteral("c.NOME = 'A' and c.VALOR = null"),
                                                          QStringLiteral("c.NOME"), QString(), QString(), QString(),
                                                          QString(), QString(), 20, 40));
    }
}
BENCHMARK(BM_MontarFetchRegistros)->Unit(benchmark::kMicrosecond);

}  // namespace
