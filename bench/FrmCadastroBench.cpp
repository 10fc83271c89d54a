// The record-editing form: a new record typed and saved through the form's save action on an
// embedded Firebird file (the post, the form's and the module's handlers and one ApplyUpdates per
// record), and the enabling of the record actions on a state change.
#include <benchmark/benchmark.h>

#include <QString>
#include <memory>

#include "bench/support/BenchApplication.h"
#include "bench/support/BenchDatabases.h"
#include "bench/support/BenchModulo.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "datamodules/nDataModulesInicializacao.h"
#include "forms/nFrmCadastro_U.h"
#include "platform/db/DBClient.h"
#include "platform/db/Fields.h"
#include "ui/nActionList_U.h"

namespace {

// The module behind the form: it selects the whole CLIENTE table and names CODIGO as its key.
class TdmBenchCliente : public TnDMClientDataSet {
    TARNEX_CLASS(TdmBenchCliente, TnDMClientDataSet)
public:
    TdmBenchCliente() : TnDMClientDataSet(nullptr) {
        nSQLDataSet->SetCommandText(QStringLiteral("select * from CLIENTE order by CODIGO"));
        nClientDataSet->Caption = QStringLiteral("Clientes");
        nClientDataSet->AutoInsert = false;
    }
    QString ChavePrimaria() const override { return QStringLiteral("CODIGO"); }
};
TARNEX_IMPLEMENT_CLASS(TdmBenchCliente) {}

// Each round appends one row, fills its three fields and runs the form's post action, all within
// the timing. The outcome is judged once, after the loop.
void BM_SalvarRegistroFirebird(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    const QString Caminho = benchdb::FirebirdPath("cadastro.fdb");
    // The table is created through a handle that is not kept; the connection module made next
    // opens the same file with its own parameters.
    benchdb::FirebirdDatabase(Caminho)->ExecuteDirect(
        QStringLiteral("create table CLIENTE (CODIGO integer not null primary key, NOME varchar(30), "
                       "CPF varchar(14))"),
        nullptr);
    int Consultas = 0;
    // Conexao is not used again by name, but it owns the connection module and must live until the
    // form and DM are gone.
    const auto Conexao = benchdb::NovoModuloPrograma(benchdb::FirebirdParams(Caminho), Consultas);
    nDataModules::Inicializar();
    TnActionList Lista;
    TnAction Acao(&Lista);
    Acao.SetName(QStringLiteral("actCliente"));
    Acao.SetActionList(&Lista);
    Acao.SetControlaDireito(false);
    auto DM = std::make_unique<TdmBenchCliente>();
    DM->nClientDataSet->Open();
    auto Form = std::make_unique<TnFrmCadastro>(nullptr, &Acao);
    Form->AfterConstruction();
    Form->SetClientDataSet(DM->nClientDataSet);
    Form->Configurar();
    TnClientDataSet* CDS = DM->nClientDataSet;
    TField* Codigo = CDS->FieldByName(QStringLiteral("CODIGO"));
    TField* Nome = CDS->FieldByName(QStringLiteral("NOME"));
    TField* Cpf = CDS->FieldByName(QStringLiteral("CPF"));
    // Serves as key and as expected row count. It rises before each use, so the keys run 1, 2, 3
    // and never break the primary key.
    Integer N = 0;
    for (auto _ : State) {
        CDS->Append();
        ++N;
        Codigo->SetAsInteger(N);
        Nome->SetAsString(QStringLiteral("Cliente %1").arg(N));
        // The LL suffix is needed because the base exceeds 32 bits. Record 1 gets 10000000001,
        // eleven digits, which fits the varchar(14).
        Cpf->SetAsString(QString::number(10000000000LL + N));
        Form->actDataSetPost()->Execute();
    }
    // An empty change log shows that no record is still waiting to be applied. The row count
    // equals N because the table started empty.
    if (CDS->ChangeCount() != 0 || CDS->RecordCount() != N) {
        State.SkipWithError(QStringLiteral("a record was not saved: %1 pending, %2 of %3 rows")
                                .arg(CDS->ChangeCount())
                                .arg(CDS->RecordCount())
                                .arg(N)
                                .toStdString()
                                .c_str());
    }
    State.SetItemsProcessed(State.iterations());
    // The form goes first, since it is bound to the module's data set.
    Form.reset();
    DM.reset();
}
BENCHMARK(BM_SalvarRegistroFirebird)->Unit(benchmark::kMicrosecond);

// Calls the state-change handler directly, on a one-row data set in memory, so no database work
// enters the figure.
void BM_HabilitarAcoesNaMudancaDeEstado(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    benchdb::IniciarDadosSemLogs();
    nDataModules::Inicializar();
    TnActionList Lista;
    TnAction Acao(&Lista);
    Acao.SetName(QStringLiteral("actCliente"));
    Acao.SetActionList(&Lista);
    Acao.SetControlaDireito(false);
    TClientDataSet Dados;
    Dados.FieldDefs()->Add(QStringLiteral("CODIGO"), ftInteger);
    Dados.CreateDataSet();
    Dados.AppendRecord({1});
    // Declared after Dados and Acao, so it is destroyed before both.
    TnFrmCadastro Form(nullptr, &Acao);
    Form.AfterConstruction();
    Form.SetDataSet(&Dados);
    // The timed call is the one that sees the new state.
    Form.nDatasource()->OnStateChange = TNotifyEvent();
    // Tells which way the next round goes: the first one enters edit, the second cancels back to
    // browse, and so on.
    bool Editando = false;
    for (auto _ : State) {
        // Browse and edit in turn, so that the actions change each time.
        State.PauseTiming();
        if (Editando) {
            Dados.Cancel();
        } else {
            Dados.Edit();
        }
        Editando = !Editando;
        State.ResumeTiming();
        Form.nDatasourceStateChange(nullptr);
    }
    // After an odd number of rounds the row is still being edited; in browse state Cancel changes
    // nothing.
    Dados.Cancel();
}
BENCHMARK(BM_HabilitarAcoesNaMudancaDeEstado);

}  // namespace
