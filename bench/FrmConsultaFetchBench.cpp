// The browse form fetching on demand: 100,000 rows of one statement fetched through the form
// (its row count, the status label and the message processing every 20 rows) against the same
// fetch of the table module without the form, taken in turn in each iteration so that both see
// the same load. On embedded Firebird, the Firebird server and PostgreSQL of scripts/test-env
// (TARNEX_TEST_FB_SERVER, TARNEX_TEST_PG; a backend without its variables is skipped). Counters:
// modulo_ms and form_ms per fetch (wall clock) and acrescimo_pct, what the form adds (aim: 15).
// A search typed again unchanged costs no statement (consultas_filtro_igual; consultas_busca_nova
// for the first one).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QString>
#include <chrono>
#include <memory>

#include "bench/support/BenchApplication.h"
#include "bench/support/BenchDatabases.h"
#include "bench/support/BenchModulo.h"
#include "core/nOperacoesClasse.h"
#include "core/nTimer_U.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/util/nFraControleIntf.h"
#include "datamodules/nDataModulesInicializacao.h"
#include "forms/nFormsInicializacao.h"
#include "forms/nFrmConsulta_U.h"
#include "frames/nFraControle_U.h"
#include "frames/nFramesInicializacao.h"
#include "platform/db/FDConnection.h"
#include "tests/support/PgConninfo.h"
#include "ui/nMaskEdit_U.h"

namespace {

// Fills a table on one backend, then in each iteration fetches all of it twice, through the table
// module alone and through the browse form, adding up the two times apart. TBanco holds the
// connection and the life of the table; when its server is not configured it leaves the connection
// null and Comparar returns at once. Row count and status text are checked in each pass, so an
// incomplete fetch ends as an error and not as a good time. Afterwards the form's search is run
// twice by hand to count the statements it opens.
constexpr int Linhas = benchdb::FetchRows;

QString Tabela() {
    // The process id keeps simultaneous runs on one server apart; process 4242 uses
    // CONS_FETCH_4242.
    static const QString Nome = QStringLiteral("CONS_FETCH_%1").arg(getpid());
    return Nome;
}

class TdmConsultaFetch : public TnDMClientDataSet {
    TARNEX_CLASS(TdmConsultaFetch, TnDMClientDataSet)
public:
    TdmConsultaFetch() : TnDMClientDataSet(nullptr) {
        // The alias t_t is relied on outside this class: the filter in Comparar is written against
        // t_t.CODIGO.
        nClientDataSet->SetCommandText(
            QStringLiteral("select t_t.CODIGO, t_t.NOME, t_t.VALOR from %1 t_t").arg(Tabela()));
        nClientDataSet->Caption = QStringLiteral("Clientes");
        nClientDataSet->SetTipoForm(ntfConPersonalizado);
        // Comparar casts the form it gets from CriarForm to this class and gives up when the cast
        // fails.
        nClientDataSet->ClassForm = TnFrmConsulta::StaticClass();
        SetPerfCadNaoTrazNadaManual(nmfDemanda);
    }
    static TnTipoObjeto PegarTipoObjeto() { return ntoConsulta; }
    QString ChavePrimaria() const override { return QStringLiteral("CODIGO"); }
};
TARNEX_IMPLEMENT_CLASS(TdmConsultaFetch) {}
TARNEX_CLASS_OPERATIONS(TdmConsultaFetch)

const QString Criar =
    QStringLiteral("create table %1 (CODIGO integer not null primary key, NOME varchar(30), VALOR numeric(15,2))");

// The connection module on one backend with the table filled; none when its server is not given.
struct TBanco {
    enum class TTipo { FirebirdEmbutido, FirebirdServidor, PostgreSQL };

    // A backend that is not configured returns early with the state marked as skipped and Conexao
    // null. The object still counts as constructed, so the destructor runs and must cope with
    // that.
    TBanco(TTipo ATipo, benchmark::State& State) {
        tarnexbench::EnsureApplication();
        dbdriver::TDriverParams P;
        switch (ATipo) {
            case TTipo::FirebirdEmbutido:
                FArquivo = benchdb::FirebirdPath("consulta_fetch.fdb");
                Preencher(FArquivo);
                P = benchdb::FirebirdParams(FArquivo);
                break;
            case TTipo::FirebirdServidor: {
                const QString Servidor = qEnvironmentVariable("TARNEX_TEST_FB_SERVER");
                const QString Pasta = qEnvironmentVariable("TARNEX_TEST_FB_SERVER_DIR");
                // Both are needed: the file is created by its path from this process and then
                // opened by the server under the same path, so the folder must be reachable by
                // both.
                if (Servidor.isEmpty() || Pasta.isEmpty()) {
                    State.SkipWithError("TARNEX_TEST_FB_SERVER names no server");
                    return;
                }
                // Made here in the server's folder, in the one character set the server has.
                FArquivo = Pasta + QStringLiteral("/consulta_fetch_%1.fdb").arg(getpid());
                Preencher(FArquivo);
                // Database takes the form server:path, for example
                // localhost:/dados/consulta_fetch_4242.fdb.
                P = {{QStringLiteral("DriverID"), QStringLiteral("FB")},
                     {QStringLiteral("Database"), Servidor + u':' + FArquivo},
                     {QStringLiteral("User_Name"), qEnvironmentVariable("TARNEX_TEST_FB_USER")},
                     {QStringLiteral("Password"), qEnvironmentVariable("TARNEX_TEST_FB_PASSWORD")},
                     {QStringLiteral("CharacterSet"), QStringLiteral("UTF8")}};
                break;
            }
            case TTipo::PostgreSQL: {
                const auto Pg = testutil::PgParamsFromConninfo(qEnvironmentVariable("TARNEX_TEST_PG").toUtf8());
                if (!Pg) {
                    State.SkipWithError("TARNEX_TEST_PG names no server");
                    return;
                }
                P = *Pg;
                // Decides that the table is created below and dropped in the destructor; on
                // Firebird it disappears with its file.
                FPostgreSQL = true;
                break;
            }
        }
        Conexao = benchdb::NovoModuloPrograma(P, Consultas);
        Conexao->PerfCadNaoTrazNada = nmfDemanda;
        Conexao->PerfCadNaoTrazNadaCon = nmfDemanda;
        if (FPostgreSQL) {
            Conexao->nSQLConnection->ExecSQL(Criar.arg(Tabela()));
            // The values follow the column order of Criar. Codes run from 1 to Linhas, and row 5
            // gets 5 / 4.0 = 1.25.
            Conexao->nSQLConnection->ExecSQL(
                QStringLiteral("insert into %1 select g, 'Cliente número ' || g, g / 4.0 from generate_series(1, %2) g")
                    .arg(Tabela())
                    .arg(Linhas));
        }
        nDataModules::Inicializar();
        nForms::Inicializar();
        nFrames::Inicializar();
    }
    ~TBanco() {
        if (Conexao) {
            if (FPostgreSQL) {
                // Has to come before Close, while the connection can still run a statement.
                Conexao->nSQLConnection->ExecSQL(QStringLiteral("drop table %1").arg(Tabela()));
            }
            Conexao->nSQLConnection->Close();
            // The global pointer is cleared first, so nothing can reach the module through it
            // during or after its destruction.
            nDMConexao_U::nDMConexao = nullptr;
            Conexao.reset();
        }
        // Deleted only after the connection is closed. The name is empty on PostgreSQL and when
        // the server was skipped.
        if (!FArquivo.isEmpty()) {
            QFile::remove(FArquivo);
        }
    }
    int Consultas = 0;
    std::unique_ptr<TnDMConexao> Conexao;

private:
    static void Preencher(const QString& AArquivo) {
        // A file left by an interrupted run would stop the database from being created again under
        // this name.
        QFile::remove(AArquivo);
        auto Db = dbdriver::Connect({{QStringLiteral("DriverID"), QStringLiteral("FB")},
                                     {QStringLiteral("Database"), AArquivo},
                                     {QStringLiteral("User_Name"), QStringLiteral("SYSDBA")},
                                     {QStringLiteral("CharacterSet"), QStringLiteral("UTF8")},
                                     {QStringLiteral("CreateDatabase"), QStringLiteral("True")}});
        Db->ExecuteDirect(Criar.arg(Tabela()), nullptr);
        // One block loops inside the engine instead of sending a statement per row. Here %1 is the
        // row count and %2 the table, the reverse of the PostgreSQL insert.
        Db->ExecuteDirect(QStringLiteral("execute block as declare i integer = 1; begin while (i <= %1) do begin "
                                         "insert into %2 values (:i, 'Cliente número ' || :i, :i / 4.0); "
                                         "i = i + 1; end end")
                              .arg(Linhas)
                              .arg(Tabela()),
                          nullptr);
    }
    QString FArquivo;
    bool FPostgreSQL = false;
};

double Milissegundos(std::chrono::steady_clock::duration D) {
    return std::chrono::duration<double, std::milli>(D).count();
}

void Comparar(benchmark::State& State, TBanco::TTipo ATipo) {
    TBanco Banco(ATipo, State);
    if (!Banco.Conexao) {
        return;
    }
    rtl::RegisterClasses({TdmConsultaFetch::StaticClass()});
    auto DM = std::make_unique<TdmConsultaFetch>();
    DM->SetName(QStringLiteral("dmConsultaFetch"));
    DM->SetNaoGravarIni(true);
    DM->nClientDataSetOpen();
    std::unique_ptr<TnFrmConsulta> Form(dynamic_cast<TnFrmConsulta*>(DM->CriarForm()));
    if (!Form) {
        State.SkipWithError("the module made no browse form");
        return;
    }
    // One hour in milliseconds, so the timer does not fire during the measurement; its handler is
    // called by hand further down.
    Form->nTimer()->SetInterval(3600000);
    Form->Show();
    // Handles the events pending from Show now, so that they do not fall into the first timed
    // fetch.
    QApplication::processEvents();
    // A quantity that is not a number: no row limit, as the module's own fetch.
    auto* Quant = dynamic_cast<InFraComboBox*>(Form->nFraCtrlNDComboBoxQuant());
    Quant->SetItens({QStringLiteral("Todos")});
    Quant->SetItemIndex(0);
    TnClientDataSet* CDS = DM->nClientDataSet;
    TnMontarJoin J;
    // True for all rows, as the codes start at 1, so both fetches must bring Linhas rows.
    J.Filtro = QStringLiteral("t_t.CODIGO > 0");
    // Taken from the form so that the module's own fetch is asked for the form's order.
    const QString Ordem = Form->PegarOrderBy();
    std::chrono::steady_clock::duration Modulo{}, ComForm{};
    bool Certo = true;
    for (auto _ : State) {
        // Emptied before the clock starts, here and ahead of the form's fetch, so that clearing
        // the rows is charged to neither side.
        CDS->EmptyDataSet();
        auto T0 = std::chrono::steady_clock::now();
        DM->FetchRegistros(J.Filtro, Ordem, QString(), QString(), QString(), QString(), QString(), -1, -1);
        Modulo += std::chrono::steady_clock::now() - T0;
        // Once false it stays false, so one bad pass spoils the whole run.
        Certo = Certo && CDS->RecordCount() == Linhas;
        CDS->EmptyDataSet();
        T0 = std::chrono::steady_clock::now();
        Form->FetchRegistros(J);
        const auto Passou = std::chrono::steady_clock::now() - T0;
        ComForm += Passou;
        // The library wants seconds here and uses them because the benchmarks are registered with
        // UseManualTime; the module's fetch therefore stays out of the reported time.
        State.SetIterationTime(std::chrono::duration<double>(Passou).count());
        Certo = Certo && CDS->RecordCount() == Linhas && Form->PegarStatus() == QString::number(Linhas);
    }
    if (!Certo) {
        State.SkipWithError(QStringLiteral("not every row came: %1 rows, status %2")
                                .arg(CDS->RecordCount())
                                .arg(Form->PegarStatus())
                                .toStdString()
                                .c_str());
    }
    const double N = static_cast<double>(State.iterations());
    State.counters["modulo_ms"] = Milissegundos(Modulo) / N;
    State.counters["form_ms"] = Milissegundos(ComForm) / N;
    // Worked out on the totals: 5000 ms for the module and 5600 ms with the form give 100 * (1.12
    // - 1) = 12.
    State.counters["acrescimo_pct"] = 100.0 * (Milissegundos(ComForm) / Milissegundos(Modulo) - 1.0);
    State.SetItemsProcessed(State.iterations() * Linhas);

    // The same search once more: "Filtro igual" and no statement.
    auto* Fra = dynamic_cast<TnFraCtrlNDEdit*>(Form->FramesParametros().value(0));
    if (Fra != nullptr) {
        int Aberturas = 0;
        // Counts each opening of the SQL dataset. It holds a reference to the local Aberturas, so
        // it has to be taken off before this block ends.
        DM->nSQLDataSet->BeforeOpen = [&Aberturas](TDataSet*) { ++Aberturas; };
        Fra->nMaskEdit->SetText(QStringLiteral("5"));
        // Does by hand what typing and waiting would do: the change handler, then one tick of the
        // timer.
        Fra->ControlOnChange()(Fra->nMaskEdit);
        Form->nTimerTimer(Form->nTimer());
        State.counters["consultas_busca_nova"] = Aberturas;
        // Back to zero with the text left as it is, so the second round counts only what an
        // unchanged search opens.
        Aberturas = 0;
        Fra->ControlOnChange()(Fra->nMaskEdit);
        Form->nTimerTimer(Form->nTimer());
        State.counters["consultas_filtro_igual"] = Aberturas;
        DM->nSQLDataSet->BeforeOpen = TDataSetNotifyEvent();
    }
    // The form goes before the module it browses, and both before Banco closes the connection at
    // the end of the function.
    Form.reset();
    DM.reset();
}

void BM_FetchFormFirebirdEmbutido(benchmark::State& State) {
    Comparar(State, TBanco::TTipo::FirebirdEmbutido);
}
BENCHMARK(BM_FetchFormFirebirdEmbutido)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_FetchFormFirebirdServidor(benchmark::State& State) {
    Comparar(State, TBanco::TTipo::FirebirdServidor);
}
BENCHMARK(BM_FetchFormFirebirdServidor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_FetchFormPostgreSQL(benchmark::State& State) {
    Comparar(State, TBanco::TTipo::PostgreSQL);
}
BENCHMARK(BM_FetchFormPostgreSQL)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
