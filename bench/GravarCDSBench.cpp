// GravarCDS of 50,000 records x 8 fields into an empty table, inside the module's transaction,
// on embedded Firebird and on the test environment's PostgreSQL: insert only (no key) and with
// the existence test on the key. Rows per second; "textos" counts the rate texts of the progress.
#include <benchmark/benchmark.h>

#include <QString>
#include <memory>

#include "bench/support/BenchDatabases.h"
#include "bench/support/BenchModulo.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/util/nUtilDB/GravarCDS.h"
#include "platform/db/Fields.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"

namespace {

// Times GravarCDS copying one shared in-memory dataset into table G of either database. Each
// runner hands its own module, created on first use and kept for later runs, to Gravar, which
// publishes it through the global nDMConexao pointer while it measures. The table is emptied
// before each timed call, and the returned row count must equal Registros.
constexpr int Registros = 50000;

// Only the partial-progress overload that takes a text counts; the other callbacks do nothing, so
// the progress adds almost no cost of its own to the timing.
class TProgressoContado : public InFraProgresso {
public:
    Integer Textos = 0;
    void IniciarTempoPostingData() override {}
    void SetarEventoIdHTTP(TObject*) override {}
    void IncProgressoTotal(Integer) override {}
    void IncProgressoTotal(const QString&, Integer) override {}
    void IncProgressoParcial(Integer) override {}
    void IncProgressoParcial(const QString&, Integer) override { ++Textos; }
    void ConfigurarProgressoParcial(TDataSet*, const QString&) override {}
    void SetProgressoParcial(Integer) override {}
    void SetTextoParcial(const QString&) override {}
};

// Built once by the static initialiser and shared by every run; Gravar asks for it before its
// loop, so the filling is not timed.
TnClientDataSet& Origem() {
    static std::unique_ptr<TnClientDataSet> D = [] {
        auto C = std::make_unique<TnClientDataSet>();
        C->FieldDefs()->Add(QStringLiteral("CODIGO"), ftInteger);
        C->FieldDefs()->Add(QStringLiteral("I2"), ftLargeint);
        C->FieldDefs()->Add(QStringLiteral("N1"), ftFloat);
        C->FieldDefs()->Add(QStringLiteral("V1"), ftString, 40);
        C->FieldDefs()->Add(QStringLiteral("V2"), ftString, 40);
        C->FieldDefs()->Add(QStringLiteral("D1"), ftDateTime);
        C->FieldDefs()->Add(QStringLiteral("I3"), ftInteger);
        C->FieldDefs()->Add(QStringLiteral("V3"), ftString, 20);
        C->CreateDataSet();
        const TDateTime Base = rtl::EncodeDate(2023, 3, 15);
        for (int I = 0; I < Registros; ++I) {
            // The cast comes before the product: from I = 2148 on, I * 1000003 no longer fits a
            // 32-bit int. The timestamps step by one minute, I / 1440 of a day, so row 1440 falls
            // on 16 March 2023 at midnight.
            C->AppendRecord({I, qint64(I) * 1000003, I + 0.25, QStringLiteral("Cliente número %1").arg(I),
                             QStringLiteral("Rua das Acácias, %1").arg(I % 977), rtl::VarFromDateTime(Base + I / 1440.0),
                             I % 13, QStringLiteral("x%1").arg(I % 101)});
        }
        return C;
    }();
    return *D;
}

const QString Colunas = QStringLiteral(
    "(CODIGO integer not null primary key, I2 bigint, N1 double precision, V1 varchar(40), V2 varchar(40), "
    "D1 timestamp, I3 integer, V3 varchar(20))");

void Gravar(benchmark::State& State, TnDMConexao& DM, const QString& Tabela, bool Teste) {
    nDMConexao_U::nDMConexao = &DM;
    TnClientDataSet& D = Origem();
    Integer Textos = 0;
    for (auto _ : State) {
        State.PauseTiming();
        // The delete is committed in its own transaction with the clock stopped. Rows of the
        // previous run would otherwise remain, and inserting the same CODIGO again would break the
        // primary key.
        DM.StartTransaction(1);
        DM.nSQLConnection->ExecuteDirect(QStringLiteral("delete from ") + Tabela);
        DM.Commit(1);
        State.ResumeTiming();
        TProgressoContado Prog;
        // Teste goes together with the key name: CODIGO when the existence test is wanted, an
        // empty key when it is not.
        const Integer N = nUtilDB::GravarCDS(Tabela, &D, false, Teste ? QStringLiteral("CODIGO") : QString(), true,
                                             false, true, Teste, &Prog);
        if (N != Registros) {
            State.SkipWithError("linhas gravadas diferentes das do conjunto");
        }
        Textos += Prog.Textos;
    }
    nDMConexao_U::nDMConexao = nullptr;
    State.SetItemsProcessed(State.iterations() * Registros);
    State.counters["textos"] = Textos;
}

TnDMConexao& Firebird() {
    static std::unique_ptr<TnDMConexao> DM = [] {
        const QString Arquivo = benchdb::FirebirdPath("gravarcds.fdb");
        // This connection only creates the table and is released before the module opens the same
        // file.
        auto Criar = dbdriver::Connect(benchdb::FirebirdParams(Arquivo, true));
        Criar->ExecuteDirect(QStringLiteral("create table G ") + Colunas, nullptr);
        Criar.reset();
        auto M = benchdb::NovoModuloConexao(benchdb::FirebirdParams(Arquivo));
        M->nSQLConnection->Open();
        return M;
    }();
    return *DM;
}

TnDMConexao& PostgreSQL() {
    static std::unique_ptr<TnDMConexao> DM = [] {
        auto M = benchdb::NovoModuloConexao(benchdb::PgParams());
        M->nSQLConnection->Open();
        M->nSQLConnection->ExecuteDirect(QStringLiteral("create table %1.G ").arg(benchdb::PgSchema().Name) + Colunas);
        return M;
    }();
    return *DM;
}

void BM_GravarCDS_Firebird(benchmark::State& State) {
    Gravar(State, Firebird(), QStringLiteral("G"), State.range(0) != 0);
}
BENCHMARK(BM_GravarCDS_Firebird)->Arg(0)->Arg(1)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_GravarCDS_PostgreSQL(benchmark::State& State) {
    // Checked before PostgreSQL() is called, since that call already connects and creates the
    // table.
    if (!benchdb::PgReady(State)) {
        return;
    }
    Gravar(State, PostgreSQL(), benchdb::PgSchema().Name + QStringLiteral(".G"), State.range(0) != 0);
}
// Arg 0 runs without the existence test and Arg 1 with it. Wall-clock time is used because work
// done by the server does not show in this process's CPU time.
BENCHMARK(BM_GravarCDS_PostgreSQL)->Arg(0)->Arg(1)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
