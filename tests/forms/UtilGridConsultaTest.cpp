// The ellipsis of a link column in a managed grid, over the CLIENTE table of an embedded Firebird
// database read by its table module: the order rows (CODIGOEMPRESA;CODCLI keys into CLIENTE) are
// a client dataset of the test. The consultation is the module's own form, made once; the filter
// holds every key position but the last; OK writes the chosen keys (read-only ones skipped), an
// annotation column appends; the form goes back to its defaults after OK and Cancel.
#include <gtest/gtest.h>

#include <QStringList>
#include <memory>

#include "core/nOperacoesClasse.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/datasets/nDMSQLDataSet_U.h"
#include "data/nDataInicializacao.h"
#include "datamodules/nDataModulesInicializacao.h"
#include "forms/nFormsInicializacao.h"
#include "forms/nFrmConsulta_U.h"
#include "forms/nUtilGrid.h"
#include "frames/nFramesInicializacao.h"
#include "platform/db/DataSource.h"
#include "platform/db/MemTable.h"
#include "platform/widgets/Forms.h"
#include "tests/data/ModuloConexaoTeste.h"
#include "tests/support/MessageScript.h"
#include "tests/support/TestUtil.h"
#include "tests/ui/CamposTeste.h"
#include "ui/nDBGrid_U.h"

namespace {

using camposui::Campo;

TnFieldDefinicao* Def(TField* F) {
    return nClientDataSet_U::DefinicaoDe(F);
}

// The key has two parts, but no code repeats between companies, so a Locate on CODIGO alone finds
// one row. Client 7 is the one row of company 2: a filter on company 1 leaves it out.
QStringList Tabelas() {
    return {QStringLiteral("create table CLIENTE (CODIGOEMPRESA integer not null, CODIGO integer not null, "
                           "NOME varchar(30), primary key (CODIGOEMPRESA, CODIGO))"),
            QStringLiteral("insert into CLIENTE values (1, 1, 'Ana')"),
            QStringLiteral("insert into CLIENTE values (1, 2, 'Bruno')"),
            QStringLiteral("insert into CLIENTE values (1, 3, 'Carla')"),
            QStringLiteral("insert into CLIENTE values (2, 7, 'Dora')")};
}

// Table module over CLIENTE, used twice by the tests: as the lookup source of the order rows and
// as the owner of the consultation that a click opens.
class TdmClienteGrade : public TnDMClientDataSet {
    TARNEX_CLASS(TdmClienteGrade, TnDMClientDataSet)
public:
    explicit TdmClienteGrade(TComponent* AOwner = nullptr) : TnDMClientDataSet(AOwner) {
        nSQLDataSet->SetCommandText(QStringLiteral("select * from CLIENTE"));
        nClientDataSet->Caption = QStringLiteral("Clientes");
        nClientDataSet->SetTipoForm(ntfConPersonalizado);
        // Escolher casts the modal window to TnFrmConsulta, so this class has to stay that form or
        // one derived from it.
        nClientDataSet->ClassForm = TnFrmConsulta::StaticClass();
        // A packet size of -1 fetches the whole table at once, so lookups and Locate see all five
        // statements' worth of clients without fetching more.
        nClientDataSet->SetPacketRecords(-1);
    }
    static TnTipoObjeto PegarTipoObjeto() { return ntoConsulta; }
    QString ChavePrimaria() const override { return QStringLiteral("CODIGOEMPRESA;CODIGO"); }
};
TARNEX_IMPLEMENT_CLASS(TdmClienteGrade) {}
TARNEX_CLASS_OPERATIONS(TdmClienteGrade)

class UtilGridConsultaTest : public testutil::TScriptedFixture {
protected:
    static void SetUpTestSuite() {
        nData::Inicializar();
        nDataModules::Inicializar();
        nForms::Inicializar();
        nFrames::Inicializar();
    }
    // Builds from provider to user: open connection, shared SQL module, table module, order rows,
    // then form, grid and manager. TearDown goes the other way round.
    void SetUp() override {
        rtl::RegisterClasses({TdmClienteGrade::StaticClass()});
        Banco = std::make_unique<moduloteste::TBancoModulo>(false, Tabelas());
        Banco->DM->nSQLConnection->Open();
        SQL = std::make_unique<TnDMSQLDataSet>();
        // The global holds a plain pointer while SQL keeps the ownership, which is why TearDown
        // sets it back to null for the next test.
        nDMSQLDataSet_U::nDMSQLDataSet = SQL.get();
        DM = std::make_unique<TdmClienteGrade>();
        DM->SetName(QStringLiteral("dmClienteGrade"));
        DM->nClientDataSetOpen();

        Empresa = Campo<TnIntegerField>(&Pedido, "CODIGOEMPRESA");
        CodCli = Campo<TnIntegerField>(&Pedido, "CODCLI");
        Obs = Campo<TnStringField>(&Pedido, "OBS", 60);
        NomeCli = Campo<TnStringField>(&Pedido, "NOMECLI", 30);
        NomeCli->SetFieldKind(fkLookup);
        NomeCli->SetLookupDataSet(DM->nClientDataSet);
        // The two key lists pair up by position: CODIGOEMPRESA with CODIGOEMPRESA, CODCLI with
        // CODIGO. The order row (1, 1) therefore shows "Ana".
        NomeCli->SetKeyFields(QStringLiteral("CODIGOEMPRESA;CODCLI"));
        NomeCli->SetLookupKeyFields(QStringLiteral("CODIGOEMPRESA;CODIGO"));
        NomeCli->SetLookupResultField(QStringLiteral("NOME"));
        Def(CodCli)->SetTipoControle(ntcLink);
        // Ties the link column to its lookup field. The click takes from there the dataset to
        // consult and the key fields to filter by and write to.
        Def(CodCli)->SetFieldLookup(NomeCli);
        // OBS: an annotation looking up client names.
        auto* NomeObs = Campo<TnStringField>(&Pedido, "NOMEOBS", 30);
        NomeObs->SetFieldKind(fkLookup);
        NomeObs->SetLookupDataSet(DM->nClientDataSet);
        NomeObs->SetKeyFields(QStringLiteral("OBS"));
        // Key and result are both NOME here, so the value chosen for OBS is the client's name
        // itself and not a code.
        NomeObs->SetLookupKeyFields(QStringLiteral("NOME"));
        NomeObs->SetLookupResultField(QStringLiteral("NOME"));
        Def(Obs)->SetTipoControle(ntcLinkAnnotation);
        Def(Obs)->SetFieldLookup(NomeObs);
        Pedido.CreateDataSet();
        // The text ends in a space on purpose: the chosen name is joined on directly, giving
        // "Visto por Bruno".
        Pedido.AppendRecord({1, 1, QStringLiteral("Visto por ")});
        Pedido.First();
        Fonte.SetDataSet(&Pedido);

        Form = std::make_unique<TForm>();
        Form->SetName(QStringLiteral("frmPedido"));
        Form->SetBounds(0, 0, 800, 300);
        Grade = new TnDBGrid(Form.get());
        Grade->SetParent(Form.get());
        Grade->SetBounds(0, 0, 780, 280);
        Grade->SetDataSource(&Fonte);
        Gerente = std::make_unique<TnGerenteDBGrid>(Grade);
        nUtilGrid::ConfigurarGrid(Grade, Gerente.get());
        Selecionar("CODCLI");
    }
    // The manager goes before the form, because the form owns the grid it works on. The
    // consultation is freed here by the test, before the module it shows; deleting a null pointer
    // does nothing when no consultation was opened.
    void TearDown() override {
        Gerente.reset();
        Form.reset();
        Pedido.Close();
        delete Consulta;
        DM.reset();
        SQL.reset();
        nDMSQLDataSet_U::nDMSQLDataSet = nullptr;
        Banco.reset();
        testutil::TScriptedFixture::TearDown();
    }
    // A name without a column leaves the selection as it was, and with duplicates the last match
    // wins. The selection matters because the click acts on the selected column.
    void Selecionar(const char* Campo) {
        for (int I = 0; I < Grade->Columns()->Count(); ++I) {
            if (Grade->Columns()->Items(I)->FieldName() == QLatin1String(Campo)) {
                Grade->SetSelectedIndex(I);
            }
        }
    }
    // The next consultation shown: its filter noted, the client of code Codigo chosen.
    void Escolher(int Codigo, TModalResult Resposta = mrOk) {
        // Must be called before Clicar, since it only queues the answer. The body runs while the
        // form is shown, the one moment when the filter can be read: it is empty again once the
        // form has closed.
        Script.ExpectModal().Do([this, Codigo](TModalWindow& W) {
            auto* C = dynamic_cast<TnFrmConsulta*>(&W);
            ASSERT_NE(C, nullptr);
            Consulta = C;
            FiltroVisto = DM->nClientDataSet->Filter();
            ASSERT_TRUE(DM->nClientDataSet->Locate(QStringLiteral("CODIGO"), Codigo));
        }).Answer(Resposta);
    }
    // Calls the handler that ConfigurarGrid put on the grid, so no mouse or visible window is
    // needed.
    void Clicar() { Grade->OnEditButtonClick(Grade); }
    // Expects Pedido closed. The new row has just the two keys, so OBS is null, and CODCLI is
    // selected again for the next click.
    void Reabrir() {
        Pedido.CreateDataSet();
        Pedido.AppendRecord({1, 1});
        Selecionar("CODCLI");
    }

    std::unique_ptr<moduloteste::TBancoModulo> Banco;
    std::unique_ptr<TnDMSQLDataSet> SQL;
    std::unique_ptr<TdmClienteGrade> DM;
    TnClientDataSet Pedido;
    TDataSource Fonte;
    TField* Empresa = nullptr;
    TField* CodCli = nullptr;
    TField* Obs = nullptr;
    TField* NomeCli = nullptr;
    std::unique_ptr<TForm> Form;
    TnDBGrid* Grade = nullptr;
    std::unique_ptr<TnGerenteDBGrid> Gerente;
    // Noted by Escolher when the form appears and deleted in TearDown.
    TnFrmConsulta* Consulta = nullptr;
    QString FiltroVisto;
};

// From the row (1, 1) the filter takes CODIGOEMPRESA = 1 and leaves out CODCLI, the last key, as
// that is the one being chosen. Choosing 3 puts the record in edit without posting it, and the
// lookup follows to "Carla".
TEST_F(UtilGridConsultaTest, OkWritesTheChosenKeysThroughTheModulesConsultation) {
    EXPECT_EQ(Grade->SelectedColumn()->ButtonStyle(), cbsEllipsis);
    Escolher(3);
    Clicar();
    EXPECT_EQ(FiltroVisto, QStringLiteral("(CODIGOEMPRESA = 1)"));
    EXPECT_EQ(Pedido.State(), dsEdit);
    EXPECT_EQ(CodCli->AsInteger(), 3);
    EXPECT_EQ(NomeCli->AsString(), QStringLiteral("Carla"));
    // Back to its defaults after OK.
    EXPECT_EQ(DM->nClientDataSet->Filter(), QString());
    ASSERT_NE(Consulta, nullptr);
    EXPECT_EQ(Gerente->GetConsulta(Grade->SelectedColumn()), Consulta);

    // Made once; DepoisCriarFiltro may change the filter; Cancel changes nothing.
    Pedido.Post();
    // The handler receives the finished filter by reference and extends it. Client 2 still passes
    // CODIGO > 1, so Escolher can locate it.
    Gerente->DepoisCriarFiltro = [](TnColumn*, QString& F) { F += QStringLiteral(" and (CODIGO > 1)"); };
    TnFrmConsulta* Primeira = Consulta;
    Escolher(2, mrCancel);
    Clicar();
    EXPECT_EQ(Consulta, Primeira);
    EXPECT_EQ(FiltroVisto, QStringLiteral("(CODIGOEMPRESA = 1) and (CODIGO > 1)"));
    // The Post above left the record browsing. Cancel has to keep it so: editing starts with OK,
    // not with the click.
    EXPECT_EQ(Pedido.State(), dsBrowse);
    EXPECT_EQ(CodCli->AsInteger(), 3);
    EXPECT_EQ(DM->nClientDataSet->Filter(), QString());
}

// With CODIGOEMPRESA null, the single position that could give a condition is gone and the filter
// is empty. That brings client 7 of company 2 within reach, and just its code is written.
TEST_F(UtilGridConsultaTest, ReadOnlyKeysStayAndANullKeyGivesNoCondition) {
    Pedido.Edit();
    Empresa->Clear();
    Pedido.Post();
    // Set after the clearing is posted, so the test's own write does not meet a read-only field.
    Empresa->SetReadOnly(true);
    Escolher(7);
    Clicar();
    EXPECT_EQ(FiltroVisto, QString());
    EXPECT_TRUE(Empresa->IsNull());
    EXPECT_EQ(CodCli->AsInteger(), 7);
}

TEST_F(UtilGridConsultaTest, AnAnnotationColumnAppendsTheChosenText) {
    Selecionar("OBS");
    Escolher(2);
    Clicar();
    EXPECT_EQ(Obs->AsString(), QStringLiteral("Visto por Bruno"));
}

// A handler on the definition takes the click over: it receives the column, not the grid, and the
// record stays in browse. No consultation is scripted in this test.
TEST_F(UtilGridConsultaTest, TheDefinitionsHandlerRunsInsteadAndOtherLookupsRaise) {
    TObject* Recebido = nullptr;
    Def(CodCli)->OnButtonClick = [&](TObject* Sender) { Recebido = Sender; };
    Clicar();
    EXPECT_EQ(Recebido, Grade->SelectedColumn());
    EXPECT_EQ(Pedido.State(), dsBrowse);
    Def(CodCli)->OnButtonClick = {};

    // A lookup over a dataset that is not a client dataset.
    TkbmMemTable Outra;
    // The table has the same fields as CLIENTE, so the class of the dataset is what makes the
    // click fail, not a missing field.
    Outra.FieldDefs()->Add(QStringLiteral("CODIGOEMPRESA"), ftInteger);
    Outra.FieldDefs()->Add(QStringLiteral("CODIGO"), ftInteger);
    Outra.FieldDefs()->Add(QStringLiteral("NOME"), ftString, 30);
    Outra.Open();
    Pedido.Close();
    NomeCli->SetLookupDataSet(&Outra);
    Reabrir();
    // The message starts with the field name of the clicked column, not with that of its lookup
    // field.
    EXPECT_EQ(testutil::RaisedClassAndMessage([&] { Clicar(); }), QStringLiteral("Exception: CODCLI falta a clientdataset"));
}

}  // namespace
