// The table module's field expressions and field states over 200 fields, each shown in an edit
// frame of an offscreen form, on the PostgreSQL server of scripts/test-env (TARNEX_TEST_PG;
// skipped without one): one pass of every field's expressions while a row is edited, and every
// editable field enabled or disabled at once.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QString>
#include <QStringList>
#include <memory>

#include "bench/support/BenchApplication.h"
#include "bench/support/BenchModulo.h"
#include "core/nOperacoesClasse.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/nDataInicializacao.h"
#include "datamodules/nDataModulesInicializacao.h"
#include "forms/nFormsInicializacao.h"
#include "frames/nFraCtrlDB_U.h"
#include "frames/nFramesInicializacao.h"
#include "platform/db/DataSource.h"
#include "platform/db/FDConnection.h"
#include "platform/db/Fields.h"
#include "platform/widgets/Forms.h"
#include "tests/support/PgConninfo.h"
#include "ui/nScrollBox_U.h"

namespace {

// Measures how a table module copes with many fields, once for their expressions and once for
// their enabled state. Both benchmarks build a TFormulario, which creates the table, opens the
// module and ties each field to an edit frame and three expressions; its destructor takes all of
// it down again. Without a server the constructor returns early and leaves its pointers null, so a
// benchmark must test Conexao before it touches the module.
constexpr int Campos = 200;

QString Tabela() {
    static const QString Nome = QStringLiteral("campos_%1").arg(getpid());
    return Nome;
}

class TdmCampos : public TnDMClientDataSet {
    TARNEX_CLASS(TdmCampos, TnDMClientDataSet)
public:
    TdmCampos() : TnDMClientDataSet(nullptr) {
        nClientDataSet->SetCommandText(QStringLiteral("select * from %1").arg(Tabela()));
        nClientDataSet->SetIndexFieldNames(QStringLiteral("C0"));
    }
    static TnTipoObjeto PegarTipoObjeto() { return ntoCadastro; }
    QString ChavePrimaria() const override { return QStringLiteral("C0"); }
};
TARNEX_IMPLEMENT_CLASS(TdmCampos) {}
TARNEX_CLASS_OPERATIONS(TdmCampos)

// The server's table of 200 columns and one row, a module on it and a form with a frame per field.
struct TFormulario {
    explicit TFormulario(benchmark::State& State) {
        // Widgets need the application object, so it comes before everything else.
        tarnexbench::EnsureApplication();
        nData::Inicializar();
        nDataModules::Inicializar();
        nForms::Inicializar();
        nFrames::Inicializar();
        const auto Params = testutil::PgParamsFromConninfo(qEnvironmentVariable("TARNEX_TEST_PG").toUtf8());
        if (!Params) {
            State.SkipWithError("TARNEX_TEST_PG names no server");
            return;
        }
        Conexao = benchdb::NovoModuloPrograma(*Params, Consultas);
        Conexao->PerfCadNaoTrazNada = nmfNormal;
        QStringList Colunas, Valores;
        // Each column holds its own number: I = 7 gives "C7 integer" and the value 7. C0 is
        // therefore 0, and the expressions below build on that.
        for (int I = 0; I < Campos; ++I) {
            Colunas << QStringLiteral("C%1 integer").arg(I);
            Valores << QString::number(I);
        }
        Conexao->nSQLConnection->ExecSQL(QStringLiteral("create table %1 (%2)").arg(Tabela(), Colunas.join(u',')));
        Conexao->nSQLConnection->ExecSQL(
            QStringLiteral("insert into %1 values (%2)").arg(Tabela(), Valores.join(u',')));
        DM = std::make_unique<TdmCampos>();
        // The fields come from the open dataset, so this has to precede the loop that binds them
        // to frames.
        DM->nClientDataSetOpen();
        // The box, the data source and the frames all take the form as owner, so freeing the form
        // frees them.
        Form = std::make_unique<TForm>(nullptr);
        auto* Caixa = new TnScrollBox(Form.get());
        Caixa->SetParent(Form.get());
        auto* Fonte = new TDataSource(Form.get());
        Fonte->SetDataSet(DM->nClientDataSet);
        for (int I = 0; I < Campos; ++I) {
            TField* F = DM->nClientDataSet->Fields()->Fields(I);
            auto* Fra = new TnFraCtrlDBEdit(Form.get());
            Fra->SetParent(Caixa);
            Fra->SetDataSource(Fonte);
            Fra->SetarField(F);
            TnFieldDefinicao* Def = nClientDataSet_U::DefinicaoDe(F);
            Def->SetControl(Fra);
            TnExpressoesField* E = Def->Expressoes();
            // C0 is 0, so even fields compare it with -1 and odd ones with 1, and neighbouring
            // fields do not share one condition.
            E->SetExpressaoEnabled(QStringLiteral("MAIORQUE(C0, %1)").arg(I % 2 == 0 ? -1 : 1));
            // One arg call replaces both %1 marks: I = 7 gives IGUAL(C7, 7), whose two operands
            // are equal in the stored row.
            E->SetExpressaoRequired(QStringLiteral("IGUAL(C%1, %1)").arg(I));
            E->SetExpressaoValue(QStringLiteral("SOMAR(C0, %1)").arg(I));
        }
    }
    // The form goes first because its frames and data source point into the module's dataset. The
    // table is dropped once the module is gone but while the connection still lives, and only if
    // there was one.
    ~TFormulario() {
        Form.reset();
        DM.reset();
        if (Conexao) {
            Conexao->nSQLConnection->ExecSQL(QStringLiteral("drop table %1").arg(Tabela()));
            nDMConexao_U::nDMConexao = nullptr;
        }
    }
    int Consultas = 0;
    std::unique_ptr<TnDMConexao> Conexao;
    std::unique_ptr<TdmCampos> DM;
    std::unique_ptr<TForm> Form;
};

void BM_DoOnChangeExpression200Campos(benchmark::State& State) {
    TFormulario F(State);
    if (!F.Conexao) {
        return;
    }
    // The row is put into edit state once, outside the loop, so that only the expression pass is
    // timed.
    F.DM->nClientDataSet->Edit();
    for (auto _ : State) {
        // Null names no single changed field; the pass covers them all, hence Campos items per
        // call.
        F.DM->DoOnChangeExpression(nullptr);
    }
    // Drops the edited values, so no pending row is left when the form and the module are
    // destroyed.
    F.DM->nClientDataSet->Cancel();
    State.SetItemsProcessed(State.iterations() * Campos);
}
BENCHMARK(BM_DoOnChangeExpression200Campos)->Unit(benchmark::kMillisecond);

// Every call changes the state of the 199 fields that are not the index.
void BM_EdEnabledFields200Campos(benchmark::State& State) {
    TFormulario F(State);
    if (!F.Conexao) {
        return;
    }
    bool Valor = false;
    for (auto _ : State) {
        benchmark::DoNotOptimize(F.DM->EdEnabledFields(Valor));
        // Flipping the value, false then true and so on, gives every call states to change; a
        // repeated value would find them already set.
        Valor = !Valor;
    }
    State.SetItemsProcessed(State.iterations() * Campos);
}
BENCHMARK(BM_EdEnabledFields200Campos)->Unit(benchmark::kMicrosecond);

}  // namespace
