// Bulk maintenance of CLIENTE (10,000 rows) on embedded Firebird: copying UF to every loaded row
// (controls disabled) and saving 10,000 changed rows in the tool's slices; the same save on the
// test environment's PostgreSQL (a schema of the run's own).
#include <benchmark/benchmark.h>

#include <QFile>
#include <QString>
#include <memory>

#include "bench/support/BenchDatabases.h"
#include "bench/support/BenchModulo.h"
#include "bench/support/RecordFormBench.h"
#include "core/nUtil/Datas.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "forms/nUtilForm.h"
#include "forms/nUtilManutDados_U.h"
#include "platform/db/Fields.h"
#include "platform/os/UserInteraction.h"
#include "platform/widgets/DesktopInteraction.h"
#include "ui/nCheckListBox_U.h"

namespace {

// Times bulk edits on a 10,000-row table through the maintenance window, with scripted answers in
// place of a user. Base and BasePG each build their table and connection module once, on first
// use, and register the dataset class that the window is then given by name. The timed part is
// just the copy or save call; loading, editing, checking and teardown run with the clock paused.
// The connection module is a program-wide pointer, so the PostgreSQL run swaps its own in and
// restores the previous one.
constexpr int Linhas = 10000;

class TdmBenchManut : public TnDMClientDataSet {
    TARNEX_CLASS(TdmBenchManut, TnDMClientDataSet)
public:
    explicit TdmBenchManut(TComponent* AOwner = nullptr) : TnDMClientDataSet(AOwner) {
        nSQLDataSet->SetCommandText(QStringLiteral("select * from CLIENTE order by CODIGO"));
        nClientDataSet->Caption = QStringLiteral("Clientes");
    }
    static TnTipoObjeto PegarTipoObjeto() { return ntoCadastro; }
    QString ChavePrimaria() const override { return QStringLiteral("CODIGO"); }
};
TARNEX_IMPLEMENT_CLASS(TdmBenchManut) {}

// The same table in the run's PostgreSQL schema.
class TdmBenchManutPG : public TdmBenchManut {
    TARNEX_CLASS(TdmBenchManutPG, TdmBenchManut)
public:
    explicit TdmBenchManutPG(TComponent* AOwner = nullptr) : TdmBenchManut(AOwner) {
        // The base constructor has already set the unqualified query; this replaces it with one
        // that names the run's schema.
        nSQLDataSet->SetCommandText(QStringLiteral("select * from %1.CLIENTE order by CODIGO").arg(benchdb::PgSchema().Name));
    }
};
TARNEX_IMPLEMENT_CLASS(TdmBenchManutPG) {}

// Starts at the parenthesis so that each caller can put its own table name in front, keeping the
// columns the same on both databases.
const QString ColunasCliente = QStringLiteral(
    "(CODIGO integer not null primary key, NOME varchar(30), CPF varchar(14), UF varchar(2), ATIVO smallint)");

// The database (made once) and the connection module of the run.
struct TBase {
    TBase() {
        tarnexbench::IniciarFormularios();
        nUtil::DefinirModoTeste(true);
        Caminho = benchdb::FirebirdPath("manut.fdb");
        // A file left by an earlier run would already hold CLIENTE, and the create table below
        // would fail.
        QFile::remove(Caminho);
        {
            // The inner block ends this creating connection before the module below is made for
            // the same file.
            auto C = dbdriver::Connect(benchdb::FirebirdParams(Caminho, true));
            C->ExecuteDirect(QStringLiteral("create table CLIENTE ") + ColunasCliente, nullptr);
        }
        Conexao = benchdb::NovoModuloPrograma(benchdb::FirebirdParams(Caminho), Consultas);
        // One transaction spans all the inserts. The arg call fills every %1, so I = 7 inserts (7,
        // 'N7', 'C7', 'MG', 1).
        Conexao->nSQLConnection->StartTransaction();
        for (int I = 1; I <= Linhas; ++I) {
            Conexao->nSQLConnection->ExecSQL(
                QStringLiteral("insert into CLIENTE values (%1, 'N%1', 'C%1', 'MG', 1)").arg(I));
        }
        Conexao->nSQLConnection->Commit();
        nUtilForm::RegistrarClasse(TdmBenchManut::StaticClass());
    }
    QString Caminho;
    int Consultas = 0;
    std::unique_ptr<TnDMConexao> Conexao;
};

TBase& Base() {
    static TBase B;
    return B;
}

// The PostgreSQL table (made once) and its connection module; the program's connection module
// while a PostgreSQL benchmark runs.
struct TBasePG {
    TBasePG() {
        // The pointer is saved and put back so that making this module leaves the Firebird one
        // current; TConexaoDaVez switches it just for a benchmark's duration.
        TnDMConexao* Firebird = nDMConexao_U::nDMConexao;
        Conexao = benchdb::NovoModuloPrograma(benchdb::PgParams(), Consultas);
        nDMConexao_U::nDMConexao = Firebird;
        Conexao->nSQLConnection->ExecuteDirect(QStringLiteral("create table %1.CLIENTE ").arg(benchdb::PgSchema().Name) +
                                               ColunasCliente);
        // The server generates the rows itself: g = 7 gives (7, 'N7', 'C7', 'MG', 1), the same row
        // as on Firebird.
        Conexao->nSQLConnection->ExecuteDirect(
            QStringLiteral("insert into %1.CLIENTE select g, 'N' || g, 'C' || g, 'MG', 1 from generate_series(1, %2) g")
                .arg(benchdb::PgSchema().Name)
                .arg(Linhas));
        nUtilForm::RegistrarClasse(TdmBenchManutPG::StaticClass());
    }
    int Consultas = 0;
    std::unique_ptr<TnDMConexao> Conexao;
};

TBasePG& BasePG() {
    static TBasePG B;
    return B;
}

// The program's connection module given back on every exit.
struct TConexaoDaVez {
    explicit TConexaoDaVez(TnDMConexao* AConexao) : FAntes(nDMConexao_U::nDMConexao) { nDMConexao_U::nDMConexao = AConexao; }
    ~TConexaoDaVez() { nDMConexao_U::nDMConexao = FAntes; }
    TnDMConexao* FAntes;
};

void BM_CopiarParaTodos10000Firebird(benchmark::State& State) {
    Base();
    TScriptedInteraction Script;
    rtl::TInteractionGuard Guarda(Script);
    bool Certo = true;
    for (auto _ : State) {
        State.PauseTiming();
        auto Manut = std::make_unique<TnUtilManutDados>(QStringLiteral("TdmBenchManut"), QString());
        TnClientDataSet* CDS = Manut->ClientDataSetManut();
        // The first row becomes the source of the copy. Its UF goes from MG to SP, so it counts as
        // one change and the other 9,999 must come from the copy.
        CDS->First();
        CDS->Edit();
        CDS->FieldByName(QStringLiteral("UF"))->SetAsString(QStringLiteral("SP"));
        CDS->Post();
        // Queued before the call that opens the dialog, because CopiarTodosExecute runs it modally
        // and the script must already hold the answer.
        Script.ExpectModal().Do([](TModalWindow& W) {
            auto* Lista = dynamic_cast<TnCheckListBox*>(
                dynamic_cast<TComponent&>(W).FindComponent(QStringLiteral("CamposDisponiveis")));
            for (Integer I = 0; Lista != nullptr && I < Lista->Items()->Count(); ++I) {
                Lista->SetChecked(I, Lista->Items()->Strings(I).toUpper() == QStringLiteral("UF"));
            }
            TLiveWindow(W).Click(QStringLiteral("nBtnOk"));
        });
        State.ResumeTiming();
        Manut->CopiarTodosExecute(nullptr);
        State.PauseTiming();
        // Checked before Manut is destroyed, since the dataset comes from it; one failed round
        // keeps Certo false to the end.
        Certo = Certo && CDS->RecordCount() == Linhas && CDS->ChangeCount() == Linhas;
        Manut.reset();
        State.ResumeTiming();
    }
    if (!Certo || Script.Remaining() != 0 || !Script.Verify().isEmpty()) {
        State.SkipWithError("the copy did not reach every row");
    }
    State.SetItemsProcessed(State.iterations() * Linhas);
}
BENCHMARK(BM_CopiarParaTodos10000Firebird)->Unit(benchmark::kMillisecond)->Iterations(3);

void Salvar10000Alterados(benchmark::State& State, const QString& AClasse) {
    TScriptedInteraction Script;
    rtl::TInteractionGuard Guarda(Script);
    bool Certo = true;
    int Rodada = 0;
    for (auto _ : State) {
        State.PauseTiming();
        ++Rodada;
        auto Manut = std::make_unique<TnUtilManutDados>(AClasse, QString());
        TnClientDataSet* CDS = Manut->ClientDataSetManut();
        TField* Nome = CDS->FieldByName(QStringLiteral("NOME"));
        for (CDS->First(); !CDS->Eof(); CDS->Next()) {
            CDS->Edit();
            // The round number makes each value differ from the one saved the round before: row 5
            // gets R1 5, then R2 5. Without it, later rounds would write the same text.
            Nome->SetAsString(QStringLiteral("R%1 %2").arg(Rodada).arg(CDS->RecNo()));
            CDS->Post();
        }
        Certo = Certo && CDS->ChangeCount() == Linhas;
        Script.ExpectModal().Do([](TModalWindow& W) { TLiveWindow(W).Click(QStringLiteral("button0")); });
        State.ResumeTiming();
        Manut->SalvarExecute(nullptr);
        State.PauseTiming();
        // A change count of zero shows that the save left no edited row pending.
        Certo = Certo && CDS->ChangeCount() == 0;
        Manut.reset();
        State.ResumeTiming();
    }
    if (!Certo || !Script.Verify().isEmpty()) {
        State.SkipWithError("the save left changes pending or asked something unexpected");
    }
    State.SetItemsProcessed(State.iterations() * Linhas);
}

void BM_Salvar10000AlteradosFirebird(benchmark::State& State) {
    Base();
    Salvar10000Alterados(State, QStringLiteral("TdmBenchManut"));
}
BENCHMARK(BM_Salvar10000AlteradosFirebird)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Salvar10000AlteradosPostgreSQL(benchmark::State& State) {
    // Base comes first even here: it starts the forms and test mode, and gives BasePG the Firebird
    // pointer to preserve. PgReady is asked before BasePG because that constructor already runs
    // SQL on the server.
    Base();
    if (!benchdb::PgReady(State)) {
        return;
    }
    TConexaoDaVez Conexao(BasePG().Conexao.get());
    Salvar10000Alterados(State, QStringLiteral("TdmBenchManutPG"));
}
BENCHMARK(BM_Salvar10000AlteradosPostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
