// The grid record form on embedded Firebird and PostgreSQL: PEDIDO (keys CODEMP, NUMERO) edited in
// the grid, its CODCLI column linked to CLIENTE by CODEMP;CODCLI -> CODEMP;CODIGO. Keys are typed
// into the grid's editor of a form shown offscreen; the questions and the modal forms are scripted.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <memory>

#include "core/nOperacoesClasse.h"
#include "core/nTimer_U.h"
#include "core/nUtil/Datas.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/datasets/nDMSQLDataSet_U.h"
#include "data/datasets/nDataSetHelper_U.h"
#include "data/errors/nExcecoes.h"
#include "data/nDataInicializacao.h"
#include "data/util/nUtilDB_Fields.h"
#include "datamodules/nDataModulesInicializacao.h"
#include "forms/nFormsInicializacao.h"
#include "forms/nFrmCadGrid_U.h"
#include "forms/nFrmCadScrollBox_U.h"
#include "forms/nFrmConGrid_U.h"
#include "forms/nUtilForm.h"
#include "frames/nFramesInicializacao.h"
#include "platform/db/Fields.h"
#include "tests/data/ModuloConexaoTeste.h"
#include "tests/forms/TeclasForm.h"
#include "tests/support/MessageScript.h"
#include "ui/nActionList_U.h"
#include "ui/nDBGrid_U.h"

namespace {

using testforms::Pressionar;

// The {s} marker before each table name is filled in by the database helper, which the rest of the
// fixture also calls through Banco->Texto. The tests rely on these exact rows. CLIENTE holds five,
// a count one test checks. Code 1 exists in both companies 1 and 2, so a search that ignored
// CODEMP could hit 'Outra empresa'. Codes 50 and 77 must stay absent, and PEDIDO must keep 10 and
// 11 as its only orders.
QStringList Tabelas() {
    return {
        QStringLiteral("create table {s}CLIENTE (CODEMP integer not null, CODIGO integer not null, NOME varchar(30), "
                       "primary key (CODEMP, CODIGO))"),
        QStringLiteral("insert into {s}CLIENTE values (1, 1, 'Ana')"),
        QStringLiteral("insert into {s}CLIENTE values (1, 2, 'Bia')"),
        QStringLiteral("insert into {s}CLIENTE values (1, 3, 'Caio')"),
        QStringLiteral("insert into {s}CLIENTE values (1, 123, 'Cento')"),
        QStringLiteral("insert into {s}CLIENTE values (2, 1, 'Outra empresa')"),
        QStringLiteral("create table {s}PEDIDO (CODEMP integer not null, NUMERO integer not null, CODCLI integer, "
                       "OBS varchar(200), DURACAO integer, primary key (CODEMP, NUMERO))"),
        QStringLiteral("insert into {s}PEDIDO values (1, 10, 1, 'primeiro', null)"),
        QStringLiteral("insert into {s}PEDIDO values (1, 11, 2, 'segundo', null)"),
    };
}

// Carries the SQL text into the modules. Their constructors take only an owner, and the linked
// ones are created by name from inside the form, so the text cannot be passed as an argument.
// SetUp must fill it before any module is constructed.
struct TConfig {
    QString SQLPedido, SQLCliente;
};
TConfig Config;

// The edited module. Its index order CODEMP;NUMERO is also its primary key, so First() lands on
// order 10 and the next record is 11, which the navigation tests count on.
class TdmCadPedG : public TnDMClientDataSet {
    TARNEX_CLASS(TdmCadPedG, TnDMClientDataSet)
public:
    explicit TdmCadPedG(TComponent* AOwner = nullptr) : TnDMClientDataSet(AOwner) {
        nSQLDataSet->SetCommandText(Config.SQLPedido);
        nClientDataSet->Caption = QStringLiteral("Pedidos");
        nClientDataSet->SetTipoForm(ntfCadGrid);
        nClientDataSet->SetIndexFieldNames(QStringLiteral("CODEMP;NUMERO"));
        SetNaoGravarIni(true);
    }
    static TnTipoObjeto PegarTipoObjeto() { return ntoCadastro; }
    QString ChavePrimaria() const override { return QStringLiteral("CODEMP;NUMERO"); }
};
TARNEX_IMPLEMENT_CLASS(TdmCadPedG) {}
TARNEX_CLASS_OPERATIONS(TdmCadPedG)

// The browse module of the link.
class TdmConsCliG : public TnDMClientDataSet {
    TARNEX_CLASS(TdmConsCliG, TnDMClientDataSet)
public:
    explicit TdmConsCliG(TComponent* AOwner = nullptr) : TnDMClientDataSet(AOwner) {
        nSQLDataSet->SetCommandText(Config.SQLCliente);
        nClientDataSet->Caption = QStringLiteral("Consulta de clientes");
        nClientDataSet->SetTipoForm(ntfConGrid);
        SetNaoGravarIni(true);
    }
    // This module is reported as a browse type and its form as ntfConGrid, while TdmCadCliG reads
    // the same SELECT as a record type with a scroll box form. The link uses the first to find a
    // code and the second to register a missing one.
    static TnTipoObjeto PegarTipoObjeto() { return ntoConsulta; }
    QString ChavePrimaria() const override { return QStringLiteral("CODEMP;CODIGO"); }
};
TARNEX_IMPLEMENT_CLASS(TdmConsCliG) {}
TARNEX_CLASS_OPERATIONS(TdmConsCliG)

// The record module of the link (its registration form).
class TdmCadCliG : public TnDMClientDataSet {
    TARNEX_CLASS(TdmCadCliG, TnDMClientDataSet)
public:
    explicit TdmCadCliG(TComponent* AOwner = nullptr) : TnDMClientDataSet(AOwner) {
        nSQLDataSet->SetCommandText(Config.SQLCliente);
        nClientDataSet->Caption = QStringLiteral("Clientes");
        nClientDataSet->SetTipoForm(ntfCadScrollBox);
        nClientDataSet->AutoInsert = false;
        SetNaoGravarIni(true);
    }
    static TnTipoObjeto PegarTipoObjeto() { return ntoCadastro; }
    QString ChavePrimaria() const override { return QStringLiteral("CODEMP;CODIGO"); }
};
TARNEX_IMPLEMENT_CLASS(TdmCadCliG) {}
TARNEX_CLASS_OPERATIONS(TdmCadCliG)

// A module without client dataset.
class TdmSemCdsG : public TnDM {
    TARNEX_CLASS(TdmSemCdsG, TnDM)
public:
    // Derives from TnDM directly, so it has no nClientDataSet to offer. Naming it as a link's
    // dataset is what drives the column exit into its EnField error.
    explicit TdmSemCdsG(TComponent* AOwner = nullptr) : TnDM(AOwner) {}
    static TnTipoObjeto PegarTipoObjeto() { return ntoConsulta; }
};
TARNEX_IMPLEMENT_CLASS(TdmSemCdsG) {}
TARNEX_CLASS_OPERATIONS(TdmSemCdsG)

const char* const MsgIndisponivel =
    "O cadastro informado não existe, verifique.\r\nO cadastro deste link não encontra-se disponível!\r\n"
    "Utilize o módulo correspondente ao cadastro ou verifique os direitos de usuário.";

// Each test runs once per database: the parameter is false for embedded Firebird and true for
// PostgreSQL. SetUp prepares the database and the classes but no form. A test calls Abrir first,
// since the helpers below it use Form and CDS without checking them.
class FrmCadGridTest : public testutil::TScriptedFixture, public ::testing::WithParamInterface<bool> {
protected:
    // Runs once for the whole suite and is not undone here, so whatever these calls set up is
    // shared by all tests. State belonging to a single test goes in SetUp and TearDown.
    static void SetUpTestSuite() {
        nData::Inicializar();
        nDataModules::Inicializar();
        nForms::Inicializar();
        nFrames::Inicializar();
    }
    void SetUp() override {
        // The registration form is made without an action (no main form): its own, full right.
        nUtil::DefinirModoTeste(true);
        // Links refer to modules by text, such as "dmConsCliG" for TdmConsCliG, so the classes
        // have to be registered before a form resolves a link. TearDown unregisters the same list.
        for (TClass C : Classes()) {
            nUtilForm::RegistrarClasse(C);
        }
        // The database is built first, because the steps after it need its connection and its
        // Texto.
        Banco = std::make_unique<moduloteste::TBancoModulo>(GetParam(), Tabelas());
        Banco->DM->nSQLConnection->Open();
        Banco->DM->SetUsuarioNaoNivel2(true);
        SQL = std::make_unique<TnDMSQLDataSet>();
        // The global only borrows the object that SQL owns. TearDown sets it back to nullptr after
        // freeing SQL, so that no later test finds a dangling pointer.
        nDMSQLDataSet_U::nDMSQLDataSet = SQL.get();
        Config.SQLPedido = Banco->Texto(QStringLiteral("select * from {s}PEDIDO"));
        Config.SQLCliente = Banco->Texto(QStringLiteral("select * from {s}CLIENTE"));
        // Grants full right to whatever action asks, so no test depends on stored user rights.
        Lista.OnPegarDireito = [](TObject*, TnAction*, Word& ADireito) { ADireito = nActionList_U::DireitoTotal; };
        Acao.SetName(QStringLiteral("actdmCadPedG"));
        Acao.SetActionList(&Lista);
        Acao.SetControlaDireito(true);
    }
    void TearDown() override {
        // The form goes before Pedidos because it works on the client dataset that module owns.
        // The linked modules follow, and only then SQL and the database beneath them.
        Form.reset();
        Pedidos.reset();
        // These modules are created on demand while a form runs its link, so the fixture holds no
        // pointer to them. They are looked up by name, and a test that never used the link simply
        // finds none. dmSemCdsG is not in the list: the test that uses it deletes it.
        for (const char* Nome : {"dmConsCliG", "dmCadCliG"}) {
            if (auto* M = dynamic_cast<TnDM*>(nUtilForm::AcharDM(QLatin1String(Nome)))) {
                nUtilForm::LiberarDM(M);
            }
        }
        SQL.reset();
        nDMSQLDataSet_U::nDMSQLDataSet = nullptr;
        Banco.reset();
        for (TClass C : Classes()) {
            nUtilForm::DesregistrarClasse(C);
        }
        nUtil::DefinirModoTeste(false);
        testutil::TScriptedFixture::TearDown();
    }
    // The single list for both registering and unregistering. A new module class added here is
    // covered on both sides.
    static std::vector<TClass> Classes() {
        return {TdmCadPedG::StaticClass(), TdmConsCliG::StaticClass(), TdmCadCliG::StaticClass(),
                TdmSemCdsG::StaticClass()};
    }

    // PEDIDO's module with CODCLI's link (and NOME, its description, a lookup of the browse
    // module), the form configured and shown in the active window.
    void Abrir(const QString& ACadastro = QStringLiteral("dmCadCliG"),
               const QString& ADataSetNome = QStringLiteral("dmConsCliG"), bool ADemanda = false) {
        // On demand, the module of the connection and the record module are both set to
        // nmfDemanda, and the dataset then opens with no rows. Otherwise the first is
        // nmfDesconhecido and the second nmfNormal, and both orders are loaded.
        Banco->DM->PerfCadNaoTrazNada = ADemanda ? nmfDemanda : nmfDesconhecido;
        Pedidos = std::make_unique<TdmCadPedG>();
        Pedidos->SetName(QStringLiteral("dmCadPedG"));
        Pedidos->SetPerfCadNaoTrazNadaManual(ADemanda ? nmfDemanda : nmfNormal);
        CDS = Pedidos->nClientDataSet;
        // Persistent fields: the description lookup is added before the dataset opens.
        for (const char* Nome : {"CODEMP", "NUMERO", "CODCLI", "DURACAO"}) {
            // The module is passed as the owner, so these fields are not deleted by the test. They
            // have to exist before Def is called below, which finds its definition through
            // FieldByName.
            auto* F = new TnIntegerField(Pedidos.get());
            F->SetFieldName(QLatin1String(Nome));
            F->SetDataSet(CDS);
        }
        auto* Obs = new TnStringField(Pedidos.get());
        Obs->SetFieldName(QStringLiteral("OBS"));
        Obs->SetSize(200);
        Obs->SetDataSet(CDS);
        TnFieldDefinicao* D = Def("CODCLI");
        D->SetTipoControle(ntcLink);
        // The two key lists pair up by position: CODEMP with CODEMP, CODCLI with CODIGO. Order 10
        // has CODEMP 1 and CODCLI 1, so it links to client (1, 1), 'Ana'.
        D->SetLinkKeyFields(QStringLiteral("CODEMP;CODCLI"));
        D->SetLinkLookupKeyFields(QStringLiteral("CODEMP;CODIGO"));
        D->SetLinkLookupDataSetNome(ADataSetNome);
        D->SetLinkLookupCadastro(ACadastro);
        Def("DURACAO")->SetTipoData(ntdMinutoPara2Horas);
        // NOME is looked up in the browse module, so it is added only when the link names that
        // module. With dmSemCdsG the grid has no NOME column.
        if (ADataSetNome == QLatin1String("dmConsCliG")) {
            nUtilDB::AddFieldLookup(CDS, QStringLiteral("CODEMP;CODCLI"), ADataSetNome,
                                    QStringLiteral("CODEMP;CODIGO"), QStringLiteral("NOME"));
        }
        CDS->Open();
        CDS->First();
        // AfterConstruction is called by hand because new alone does not run it. The dataset is
        // assigned before Configurar, which builds the columns from it, and the form is shown only
        // once configured.
        Form.reset(new TnFrmCadGrid(nullptr, &Acao));
        Form->AfterConstruction();
        Form->SetClientDataSet(CDS);
        Form->Configurar();
        Form->SetBounds(0, 0, 900, 480);
        Form->Show();
        QApplication::setActiveWindow(Form->Widget());
        testforms::Flush();
        Grade()->SetFocus();
        Reativar();
    }
    TnDBGrid* Grade() const { return Form->nDBGrid; }
    // Gives the definition attached to the field of the open dataset. Changes made through it
    // after Abrir, as some tests do, act on a form that is already configured.
    TnFieldDefinicao* Def(const char* Campo) const {
        return nClientDataSet_U::DefinicaoDe(CDS->FieldByName(QLatin1String(Campo)));
    }
    // Compares names without regard to case and returns -1 for a column that is not there. Callers
    // that pass the result straight to Items need a column they know exists.
    Integer IndiceColuna(const char* Campo) const {
        for (Integer I = 0; I < Grade()->Columns()->Count(); ++I) {
            if (Grade()->Columns()->Items(I)->FieldName().compare(QLatin1String(Campo), Qt::CaseInsensitive) == 0) {
                return I;
            }
        }
        return -1;
    }
    // Opens the cell editor as well as selecting the column, so the next keys go into the cell. A
    // failed ASSERT here leaves only this helper; the calling test goes on with the failure
    // recorded.
    void IrPara(const char* Campo) {
        const Integer I = IndiceColuna(Campo);
        ASSERT_GE(I, 0) << Campo;
        Grade()->SetSelectedIndex(I);
        Grade()->SetEditorMode(true);
        Reativar();
    }
    QLineEdit* Editor() const { return Grade()->InplaceEditor() != nullptr ? Grade()->InplaceEditor()->Widget() : nullptr; }
    // Picks the widget at the moment of each key press, since a key can open or close the editor:
    // the line edit while editing, the grid itself otherwise.
    QWidget* Alvo() const {
        return Grade()->EditorMode() ? static_cast<QWidget*>(Editor()) : Grade()->Widget();
    }
    // Handles pending events, then makes the grid form the active window again if another window
    // took over, as a linked or modal form can. Without it the following keys and focus checks
    // would depend on window activation.
    void Reativar() const {
        testforms::Flush();
        if (QApplication::activeWindow() != Form->Widget()) {
            QApplication::setActiveWindow(Form->Widget());
            testforms::Flush();
        }
    }
    // The editor's text replaced by Texto, typed.
    void Digitar(const QString& Texto) {
        if (!Grade()->EditorMode()) {
            Grade()->SetEditorMode(true);
        }
        ASSERT_NE(Editor(), nullptr);
        Editor()->selectAll();
        QTest::keyClicks(Alvo(), Texto);
        Reativar();
    }
    void Tecla(Qt::Key K, Qt::KeyboardModifiers M = Qt::NoModifier) {
        QTest::keyClick(Alvo(), K, M);
        Reativar();
    }
    // Reads the current record of the dataset, not the text in the cell, so a value still being
    // typed does not show here until the grid hands it over.
    QString Valor(const char* Campo) const { return CDS->FieldByName(QLatin1String(Campo))->AsString(); }
    // The editor of CODCLI holding Texto, the record in edit: what the column's exit reads.
    void CodigoDigitado(const QString& Texto) {
        IrPara("CODCLI");
        Digitar(Texto);
        ASSERT_TRUE(CDS->State() == dsEdit || CDS->State() == dsInsert);
    }
    // The message of the error the column exit raises.
    std::string ErroDaSaida() {
        try {
            Form->nDBGridColExit(Grade());
        } catch (const Exception& E) {
            return E.Message().toStdString();
        }
        return "(nenhum)";
    }
    // Counts over a connection of its own, so it sees what really reached the database and not
    // what the form's datasets still hold. The text passed is a table name with its where clause,
    // and only a count of exactly 1 gives "sim".
    QString Cliente(Integer Emp, Integer Codigo) const {
        TFDConnection C;
        Banco->Configurar(C);
        return bancoteste::Contar(C, Banco->Texto(QStringLiteral("{s}CLIENTE where CODEMP = %1 and CODIGO = %2")
                                                      .arg(Emp)
                                                      .arg(Codigo))) == 1
                   ? QStringLiteral("sim")
                   : QStringLiteral("não");
    }

    std::unique_ptr<moduloteste::TBancoModulo> Banco;
    std::unique_ptr<TnDMSQLDataSet> SQL;
    // Must stay declared before Acao, which takes its address: members are built in this order and
    // destroyed in reverse, so the list outlives the action.
    TnActionList Lista;
    TnAction Acao{&Lista};
    std::unique_ptr<TdmCadPedG> Pedidos;
    // Borrowed from Pedidos. It dangles once Pedidos is reset, until the next Abrir assigns it
    // again.
    TnClientDataSet* CDS = nullptr;
    std::unique_ptr<TnFrmCadGrid> Form;
};

TEST_P(FrmCadGridTest, ConfigurationBindsColumnsHelpFocusAndTheValueLists) {
    Abrir();
    EXPECT_GE(IndiceColuna("CODCLI"), 0);
    EXPECT_GE(IndiceColuna("NOME"), 0);
    ASSERT_NE(Form->GerenteGrid(), nullptr);
    EXPECT_EQ(Form->GerenteGrid()->Grid(), Grade());
    EXPECT_EQ(Form->GerenteGrid()->Count(), Grade()->Columns()->Count());
    EXPECT_EQ(Grade()->HelpKeyword(), "dmCadPedG");
    // The link column got its button from its definition.
    EXPECT_EQ(Grade()->Columns()->Items(IndiceColuna("CODCLI"))->ButtonStyle(), cbsEllipsis);

    // Starting from OBS makes the next step meaningful: focusing the first control has to bring
    // the selection back to column 0.
    ASSERT_NO_THROW(Grade()->SetSelectedIndex(IndiceColuna("OBS")));
    ASSERT_NO_THROW(Form->FocarPrimeiroControle());
    EXPECT_EQ(Grade()->SelectedIndex(), 0);
    EXPECT_EQ(Form->ActiveField(), Grade()->SelectedField());
    ASSERT_NO_THROW(IrPara("OBS"));
    EXPECT_EQ(Form->ActiveField(), CDS->FieldByName(QStringLiteral("OBS")));

    TnStringArray Campos, Valores;
    ASSERT_NO_THROW(Form->PegarCampos(Campos));
    ASSERT_FALSE(Campos.isEmpty());
    // Both lists begin with a marker entry, "C" for the fields and "V" for the values. The markers
    // keep positions equal, so the index of a name in Campos is also the index of its value in
    // Valores.
    EXPECT_EQ(Campos.first(), "C");
    EXPECT_TRUE(Campos.contains(QStringLiteral("CODCLI")));
    ASSERT_NO_THROW(Form->PegarValores(Valores, Campos));
    ASSERT_EQ(Valores.size(), Campos.size());
    EXPECT_EQ(Valores.first(), "V");
    EXPECT_EQ(Valores[Campos.indexOf(QStringLiteral("OBS"))], "primeiro");
    Valores[Campos.indexOf(QStringLiteral("OBS"))] = QStringLiteral("trocado");
    ASSERT_NO_THROW(CDS->Edit());
    // The description column is in the lists; restoring skips it (its key fields decide).
    ASSERT_NO_THROW(Form->SetarValores(Valores, Campos));
    // CODCLI was restored unchanged as 1, so the description is still that of client 1, while OBS
    // takes the changed text.
    EXPECT_EQ(Valor("NOME"), "Ana");
    EXPECT_EQ(Valor("OBS"), "trocado");
    CDS->Cancel();
}

TEST_P(FrmCadGridTest, AnExistingCodeStaysAndItsDescriptionShows) {
    Abrir();
    CodigoDigitado(QStringLiteral("3"));
    Tecla(Qt::Key_Tab);
    EXPECT_EQ(Valor("CODCLI"), "3");
    EXPECT_EQ(Valor("NOME"), "Caio");
    ASSERT_NE(Form->ConsultaDaColuna(IndiceColuna("CODCLI")), nullptr);
    auto* L = dynamic_cast<TClientDataSet*>(Form->ConsultaDaColuna(IndiceColuna("CODCLI"))->GetClientDataSet());
    ASSERT_NE(L, nullptr);
    // The look-up order was put back.
    EXPECT_NE(L->IndexFieldNames(), "CODEMP;CODIGO");

    // A filter left on the browse form's rows is cleared before the code is searched.
    L->SetFilter(QStringLiteral("CODIGO = 1"));
    L->SetFiltered(true);
    CodigoDigitado(QStringLiteral("2"));
    Tecla(Qt::Key_Tab);
    EXPECT_EQ(Valor("NOME"), "Bia");
    EXPECT_FALSE(L->Filtered());

    // A client another user registered meanwhile: found after the refresh, without a question.
    TFDConnection Outro;
    // The row is written over a second connection after the browse rows were loaded, so the first
    // local search cannot hold code 50. No message is scripted either, so the test expects no
    // question.
    Banco->Configurar(Outro);
    Outro.ExecSQL(Banco->Texto(QStringLiteral("insert into {s}CLIENTE values (1, 50, 'Novo')")));
    CodigoDigitado(QStringLiteral("50"));
    Tecla(Qt::Key_Tab);
    EXPECT_EQ(Valor("CODCLI"), "50");
    EXPECT_EQ(Valor("NOME"), "Novo");

    // An integer key keeps the digits: "0012-3" is 123 (the exit reads the editor; the grid
    // itself would refuse the text as an integer when it moves).
    CodigoDigitado(QStringLiteral("0012-3"));
    Form->nDBGridColExit(Grade());
    EXPECT_EQ(Valor("CODCLI"), "123");
    EXPECT_EQ(Valor("NOME"), "Cento");
}

// In the scripted questions button1 answers "Não" and button0 answers "Sim". The handler is called
// directly here so that the EAbort can be caught by the test.
TEST_P(FrmCadGridTest, AnUnknownCodeAsksAndNoAbortsTheExitSilently) {
    Abrir();
    CodigoDigitado(QStringLiteral("77"));
    testutil::ExpectMessage(Script, QStringLiteral("Campo: CODCLI\r\nRegistro não encontrado. Deseja cadastrar?"),
                            QStringLiteral("button1"));
    EXPECT_THROW(Form->nDBGridColExit(Grade()), EAbort);
    EXPECT_EQ(Grade()->SelectedIndex(), IndiceColuna("CODCLI"));
    EXPECT_EQ(Cliente(1, 77), "não");
    // The re-entry flag went with the abort: the next exit asks again.
    testutil::ExpectMessage(Script, QStringLiteral("Campo: CODCLI\r\nRegistro não encontrado. Deseja cadastrar?"),
                            QStringLiteral("button1"));
    EXPECT_THROW(Form->nDBGridColExit(Grade()), EAbort);
}

TEST_P(FrmCadGridTest, YesRegistersTheCodeInTheLinkedFormAndCopiesTheKeyBack) {
    Abrir();
    CodigoDigitado(QStringLiteral("77"));
    testutil::ExpectMessage(Script, QStringLiteral("Campo: CODCLI\r\nRegistro não encontrado. Deseja cadastrar?"),
                            QStringLiteral("button0"));
    // Filled inside the modal step and checked after it, because the registration form opens and
    // closes entirely within the Tab key press further down.
    QString Visto;
    Script.ExpectModal().Do([&](TModalWindow& W) {
        auto* F = dynamic_cast<TnFrmCadastro*>(&W);
        ASSERT_NE(F, nullptr);
        TDataSet* D = F->ClientDataSet();
        Visto = QStringLiteral("%1 %2/%3").arg(D->State() == dsInsert ? "inserindo" : "outro",
                                               D->FieldByName(QStringLiteral("CODEMP"))->AsString(),
                                               D->FieldByName(QStringLiteral("CODIGO"))->AsString());
        D->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("Registrado"));
        // An exit of the column while its exit runs is ignored (no second question).
        Form->nDBGridColExit(Form->nDBGrid);
        // The record is posted before mrOk closes the form. The typed code then has to be in the
        // database, which Cliente checks over another connection, and the key is copied back to
        // the order.
        F->actDataSetPost()->Execute();
        F->SetModalResult(mrOk);
    });
    Tecla(Qt::Key_Tab);
    // The new client starts with the full link key: CODEMP 1 comes from the order and 77 from the
    // cell.
    EXPECT_EQ(Visto, "inserindo 1/77");
    EXPECT_EQ(Cliente(1, 77), "sim");
    EXPECT_EQ(Valor("CODCLI"), "77");
    EXPECT_EQ(Valor("NOME"), "Registrado");
    // The registration form went; the grid form is the active one.
    EXPECT_EQ(Form->CadastroDaColuna(IndiceColuna("CODCLI")), nullptr);
    EXPECT_EQ(nUtilForm::AcharForm(QStringLiteral("frmdmCadCliG")), nullptr);
    EXPECT_EQ(QApplication::activeWindow(), Form->Widget());
    // Saves the order with the new client too, so the test ends without an edit or a pending
    // change. The 0 is the number of errors tolerated.
    CDS->Post();
    CDS->ApplyUpdates(0);
}

TEST_P(FrmCadGridTest, UnavailableRegistrationFormsRaiseWithoutAsking) {
    // One case: the registration module named in the link, the error expected, and the name the
    // link must hold afterwards. "~" marks a form as unavailable, so "dmNaoExisteG" ends as "~"
    // after its failed creation, while an empty name stays empty and gives the shorter message.
    struct TCaso {
        const char* Cadastro;
        const char* Esperado;
        const char* Depois;
    };
    const TCaso Casos[] = {
        {"~", MsgIndisponivel, "~"},
        // Its creation fails once: marked for the run.
        {"dmNaoExisteG", MsgIndisponivel, "~"},
        {"", "Registro não encontrado.", ""},
    };
    // Abrir builds a new form and module each round, so the end of the loop frees them in the same
    // order as TearDown, form first.
    for (const TCaso& C : Casos) {
        SCOPED_TRACE(C.Cadastro);
        Abrir(QLatin1String(C.Cadastro));
        CodigoDigitado(QStringLiteral("77"));
        TClientDataSet* L = nullptr;
        EXPECT_EQ(ErroDaSaida(), C.Esperado);
        EXPECT_EQ(Def("CODCLI")->LinkLookupCadastro(), C.Depois);
        L = dynamic_cast<TClientDataSet*>(Form->ConsultaDaColuna(IndiceColuna("CODCLI"))->GetClientDataSet());
        ASSERT_NE(L, nullptr);
        EXPECT_NE(L->IndexFieldNames(), "CODEMP;CODIGO");
        // Again: the flag and the order came back, the same error.
        EXPECT_EQ(ErroDaSaida(), C.Esperado);
        CDS->Cancel();
        Form.reset();
        Pedidos.reset();
    }
}

TEST_P(FrmCadGridTest, CodesThatAreNoNumberFindNothingAndBuildNoSQL) {
    // With no registration module named, a code that is not found raises the short error at once
    // instead of asking.
    Abrir(QString());
    // The texts are a piece of SQL with a quote and brackets, a thousand nines that overflow an
    // integer, and plain letters. Each must end as an ordinary "not found", with no database
    // error.
    for (const QString& Codigo : {QStringLiteral("O'B) or (1=1"), QString(1000, u'9'), QStringLiteral("abc")}) {
        SCOPED_TRACE(Codigo.left(20).toStdString());
        // The editor refuses typed letters in an integer column; a text put in whole (a paste)
        // reaches the exit as it stands.
        CodigoDigitado(QStringLiteral("1"));
        Editor()->setText(Codigo);
        EXPECT_EQ(ErroDaSaida(), "Registro não encontrado.");
        CDS->Cancel();
    }
    EXPECT_EQ(Cliente(1, 1), "sim");
}

TEST_P(FrmCadGridTest, ALinkedModuleWithoutClientDataSetRaises) {
    Abrir(QStringLiteral("dmCadCliG"), QStringLiteral("dmSemCdsG"));
    // Code 1 is a real client, so the error can come only from the linked module and not from the
    // code.
    CodigoDigitado(QStringLiteral("1"));
    try {
        Form->nDBGridColExit(Grade());
        ADD_FAILURE() << "no error";
    } catch (const EnField& E) {
        EXPECT_EQ(E.Message(), "falta a clientdataset");
        EXPECT_EQ(E.Field(), CDS->FieldByName(QStringLiteral("CODCLI")));
    }
    CDS->Cancel();
    // TearDown does not free this module, so it is deleted here. Left alive, it would outlast the
    // unregistering of its class.
    if (auto* M = dynamic_cast<TnDM*>(nUtilForm::AcharDM(QStringLiteral("dmSemCdsG")))) {
        delete M;
    }
}

TEST_P(FrmCadGridTest, TheCellButtonFiltersByTheOtherKeysAndCopiesTheChosenKeys) {
    Abrir();
    IrPara("CODCLI");
    QString Filtro;
    // The event receives the column and the filter by reference. The test only records both and
    // leaves the filter as built.
    Form->DepoisCriarFiltro = [&](TnColumn* Coluna, QString& F) {
        Filtro = Coluna->FieldName() + QStringLiteral(": ") + F;
    };
    Script.ExpectModal().Do([&](TModalWindow& W) {
        auto* F = dynamic_cast<TnFrmConGrid*>(&W);
        ASSERT_NE(F, nullptr);
        TnClientDataSet* C = F->GetClientDataSet();
        // Runs the pending timer handler at once instead of waiting for it, so that the form is
        // ready before Locate searches its rows.
        if (F->nTimer()->Enabled()) {
            F->nTimerTimer(F->nTimer());
        }
        ASSERT_TRUE(C->Locate(QStringLiteral("CODIGO"), 3, {}));
        EXPECT_TRUE(Pressionar(*F, QStringLiteral("Ctrl+Enter")));
    });
    Grade()->InplaceEditor()->EditButtonClick();
    Reativar();
    // Only the other key, CODEMP, goes into the filter. CODCLI is left out, otherwise the list
    // would offer just the client already chosen.
    EXPECT_EQ(Filtro.toUpper(), "CODCLI: (CODEMP = 1)");
    EXPECT_EQ(CDS->State(), dsEdit);
    EXPECT_EQ(Valor("CODCLI"), "3");
    EXPECT_EQ(Valor("CODEMP"), "1");
    // The browse form is back in its default state, the grid form active.
    TnFrmConsulta* B = Form->ConsultaDaColuna(IndiceColuna("CODCLI"));
    ASSERT_NE(B, nullptr);
    // Five rows are all of CLIENTE, company 2 included, so the CODEMP filter of the button is
    // gone.
    EXPECT_EQ(B->GetClientDataSet()->RecordCount(), 5);
    EXPECT_EQ(QApplication::activeWindow(), Form->Widget());
    CDS->Cancel();

    // An annotation link appends each chosen value.
    Def("OBS")->SetTipoControle(ntcLinkAnnotation);
    Def("OBS")->SetLinkKeyFields(QStringLiteral("CODEMP;OBS"));
    Def("OBS")->SetLinkLookupKeyFields(QStringLiteral("CODEMP;NOME"));
    Def("OBS")->SetLinkLookupDataSetNome(QStringLiteral("dmConsCliG"));
    // The earlier handler refers to the local Filtro, while the form lives on until TearDown. An
    // empty event drops that handler.
    Form->DepoisCriarFiltro = TnDepoisCriarFiltroEvent();
    IrPara("OBS");
    for (int Codigo : {1, 2}) {
        Script.ExpectModal().Do([Codigo](TModalWindow& W) {
            auto* F = dynamic_cast<TnFrmConGrid*>(&W);
            ASSERT_NE(F, nullptr);
            if (F->nTimer()->Enabled()) {
                F->nTimerTimer(F->nTimer());
            }
            ASSERT_TRUE(F->GetClientDataSet()->Locate(QStringLiteral("CODIGO"), Codigo, {}));
            EXPECT_TRUE(Pressionar(*F, QStringLiteral("Ctrl+Enter")));
        });
        Form->nDBGridEditButtonClick(Grade());
    }
    // Each choice is added to the end without a separator: "primeiro", then "Ana", then "Bia".
    EXPECT_EQ(Valor("OBS"), "primeiroAnaBia");
    CDS->Cancel();
}

TEST_P(FrmCadGridTest, FreedLinkedFormsAreForgottenAndMadeAgain) {
    Abrir();
    CodigoDigitado(QStringLiteral("2"));
    Tecla(Qt::Key_Tab);
    const Integer I = IndiceColuna("CODCLI");
    TnFrmConsulta* B = Form->ConsultaDaColuna(I);
    ASSERT_NE(B, nullptr);
    // Deletes the browse form behind the grid form's back. The column must then report nullptr
    // rather than the old address, and the next exit must create the form again.
    delete B;
    EXPECT_EQ(Form->ConsultaDaColuna(I), nullptr);
    CodigoDigitado(QStringLiteral("1"));
    Tecla(Qt::Key_Tab);
    EXPECT_EQ(Valor("NOME"), "Ana");
    EXPECT_NE(Form->ConsultaDaColuna(I), nullptr);
    CDS->Cancel();
}

TEST_P(FrmCadGridTest, KeyColumnsPositionOnTheTypedKeyOrOfferANewRecord) {
    Abrir();
    // Inserting, leaving CODEMP does nothing.
    Form->actDataSetInsert()->Execute();
    ASSERT_EQ(CDS->State(), dsInsert);
    // The new record is not modified yet (the column entered again after the insert).
    EXPECT_FALSE(CDS->Modified());
    IrPara("CODEMP");
    Digitar(QStringLiteral("1"));
    int Saidas = 0;
    // Counts the exits the form reports. Leaving CODEMP while inserting must add none, as the key
    // is still incomplete; finding order 11 from NUMERO adds one.
    Form->OnExitColuna = [&](TField*) { ++Saidas; };
    Tecla(Qt::Key_Tab);
    EXPECT_EQ(CDS->State(), dsInsert);
    EXPECT_EQ(Saidas, 0);
    // Leaving NUMERO with an existing key goes there.
    ASSERT_EQ(Grade()->SelectedField()->FieldName(), "NUMERO");
    Digitar(QStringLiteral("11"));
    Tecla(Qt::Key_Tab);
    // Key (1, 11) exists, so the unfinished insert is given up and the form shows the stored
    // record in browse state.
    EXPECT_EQ(CDS->State(), dsBrowse);
    EXPECT_EQ(Valor("NUMERO"), "11");
    EXPECT_EQ(Valor("OBS"), "segundo");
    EXPECT_EQ(Saidas, 1);

    // Unknown while editing: the question; "Não" keeps the record in edit with the typed key.
    IrPara("NUMERO");
    Digitar(QStringLiteral("99"));
    testutil::ExpectMessage(Script, QStringLiteral("Não existe registro com esta chave.\r\nDeseja incluir um novo registro?"),
                            QStringLiteral("button1"));
    Tecla(Qt::Key_Tab);
    EXPECT_EQ(CDS->State(), dsEdit);
    EXPECT_EQ(Valor("NUMERO"), "99");
    // OBS is still "segundo": this is order 11 in edit with 99 typed over its number, not another
    // record. The Cancel below brings 11 back.
    EXPECT_EQ(Valor("OBS"), "segundo");
    CDS->Cancel();

    // "Sim": a new record with the typed key.
    IrPara("NUMERO");
    Digitar(QStringLiteral("98"));
    testutil::ExpectMessage(Script, QStringLiteral("Não existe registro com esta chave.\r\nDeseja incluir um novo registro?"),
                            QStringLiteral("button0"));
    Tecla(Qt::Key_Tab);
    EXPECT_EQ(CDS->State(), dsInsert);
    EXPECT_EQ(Valor("CODEMP"), "1");
    EXPECT_EQ(Valor("NUMERO"), "98");
    // An empty OBS shows that the answer "Sim" started a blank record with only the key filled,
    // not a copy of order 11.
    EXPECT_EQ(Valor("OBS"), "");

    // Inserting, an unknown key is taken without a question, the typed values kept.
    IrPara("NUMERO");
    Digitar(QStringLiteral("97"));
    Tecla(Qt::Key_Tab);
    EXPECT_EQ(CDS->State(), dsInsert);
    EXPECT_EQ(Valor("NUMERO"), "97");
    CDS->Cancel();
}

TEST_P(FrmCadGridTest, OnDemandAKeyNotLoadedIsFetched) {
    Abrir(QStringLiteral("dmCadCliG"), QStringLiteral("dmConsCliG"), true);
    ASSERT_EQ(Form->PegarPerfCadNaoTrazNada(), nmfDemanda);
    ASSERT_EQ(CDS->RecordCount(), 0);
    Form->actDataSetInsert()->Execute();
    IrPara("CODEMP");
    Digitar(QStringLiteral("1"));
    Tecla(Qt::Key_Tab);
    EXPECT_EQ(CDS->State(), dsInsert);
    // No IrPara is needed: the Tab that left CODEMP has already moved to NUMERO.
    Digitar(QStringLiteral("11"));
    Tecla(Qt::Key_Tab);
    EXPECT_EQ(CDS->State(), dsBrowse);
    EXPECT_EQ(Valor("NUMERO"), "11");
    EXPECT_EQ(Valor("OBS"), "segundo");
    // Only that record came.
    EXPECT_EQ(CDS->RecordCount(), 1);
}

TEST_P(FrmCadGridTest, EnterInTheLastColumnLooksUpThenSavesAndShiftEnterGoesBack) {
    Abrir();
    // CODCLI the last tab stop.
    for (const char* Campo : {"OBS", "DURACAO", "NOME"}) {
        if (IndiceColuna(Campo) >= 0) {
            Grade()->Columns()->Items(IndiceColuna(Campo))->SetTabStop(false);
        }
    }
    const Integer Ultima = IndiceColuna("CODCLI");
    IrPara("CODCLI");
    Digitar(QStringLiteral("3"));
    Tecla(Qt::Key_Return);
    // Saved, and on to the next record (AutoInsert).
    EXPECT_EQ(CDS->State(), dsBrowse);
    EXPECT_EQ(Valor("NUMERO"), "11");
    {
        // A fresh connection shows that Enter wrote order 10 to the database. The form has moved
        // on to 11 by now, so its current record could not prove it.
        TFDConnection C;
        Banco->Configurar(C);
        EXPECT_EQ(bancoteste::Contar(C, Banco->Texto(QStringLiteral("{s}PEDIDO where NUMERO = 10 and CODCLI = 3"))), 1);
    }
    IrPara("CODCLI");
    Tecla(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_LT(Grade()->SelectedIndex(), Ultima);
}

TEST_P(FrmCadGridTest, PageKeysAndTheTimeKeyFilter) {
    Abrir();
    // The grid has the focus: the navigation actions lend it their keys.
    EXPECT_EQ(Form->actDataSetNext()->ShortCut(), 0);
    Grade()->SetFocus();
    // The enter and exit handlers are called directly, so the shortcuts change without moving the
    // real focus. Next has shortcut 0 while the grid counts as focused and gets its key back on
    // exit.
    Form->nDBGridExit(Grade());
    EXPECT_NE(Form->actDataSetNext()->ShortCut(), 0);
    Form->nDBGridEnter(Grade());
    EXPECT_EQ(Form->actDataSetNext()->ShortCut(), 0);
    // PgDn pages the grid; without the focus PgUp is the prior-record action's again.
    CDS->First();
    Grade()->SetEditorMode(false);
    // Sent to the grid widget itself, as the cell editor was closed just above. With two orders,
    // one page down from 10 ends on 11.
    QTest::keyClick(Grade()->Widget(), Qt::Key_PageDown);
    Reativar();
    EXPECT_EQ(Valor("NUMERO"), "11");
    Form->nDBGridExit(Grade());
    EXPECT_TRUE(Pressionar(*Form, QStringLiteral("PgUp")));
    EXPECT_EQ(Valor("NUMERO"), "10");
    Form->nDBGridEnter(Grade());

    IrPara("DURACAO");
    Digitar(QStringLiteral("1234"));
    // The colon is put in while typing: the four digits 1234 show as 12:34, following the time
    // type Abrir gave to DURACAO.
    EXPECT_EQ(Editor()->text(), "12:34");
    CDS->Cancel();
}

TEST_P(FrmCadGridTest, ColumnActionsTagsAndShortcuts) {
    Abrir();
    TnGerenteDBGrid* G = Form->GerenteGrid();
    // The settings of an earlier form (the manager's ini) do not count here.
    G->SetAutoSize(false);
    G->SetLookupVisible(true);
    // Checked is compared only after Update, which copies the manager's state to the action.
    // Execute alone changes the manager.
    Form->actColunaTamAuto->Update();
    EXPECT_FALSE(Form->actColunaTamAuto->Checked());
    Form->actColunaTamAuto->Execute();
    Form->actColunaTamAuto->Update();
    EXPECT_TRUE(G->AutoSize());
    EXPECT_TRUE(Form->actColunaTamAuto->Checked());
    Form->actColunaTamFixo->Execute();
    EXPECT_FALSE(G->AutoSize());
    Form->actColunaTamFixo->Execute();  // initial widths back
    EXPECT_FALSE(G->AutoSize());

    Form->actLookupVisible->Update();
    // The check mark is the inverse of the manager's flag: visible lookup columns leave the action
    // unchecked, hidden ones check it.
    EXPECT_FALSE(Form->actLookupVisible->Checked());
    Form->actLookupVisible->Execute();
    Form->actLookupVisible->Update();
    EXPECT_FALSE(G->LookupVisible());
    EXPECT_TRUE(Form->actLookupVisible->Checked());
    EXPECT_FALSE(Grade()->Columns()->Items(IndiceColuna("NOME"))->Visible());
    Form->actLookupVisible->Execute();
    EXPECT_TRUE(Grade()->Columns()->Items(IndiceColuna("NOME"))->Visible());

    // A non-zero Tag: insert and delete run nothing.
    Form->actDataSetInsert()->SetTag(1);
    Form->actDataSetInsert()->Execute();
    EXPECT_EQ(CDS->State(), dsBrowse);
    Form->actDataSetDelete()->SetTag(1);
    const Integer Antes = CDS->RecordCount();
    Form->actDataSetDelete()->Execute();
    // The key still counts as handled although nothing is deleted, so the unchanged record count
    // is the real check here.
    EXPECT_TRUE(Pressionar(*Form, QStringLiteral("Ctrl+Shift+Del")));
    EXPECT_EQ(CDS->RecordCount(), Antes);
    // With Tag 0, Ctrl+Shift+Del deletes.
    Form->actDataSetDelete()->SetTag(0);
    EXPECT_TRUE(Pressionar(*Form, QStringLiteral("Ctrl+Shift+Del")));
    EXPECT_EQ(CDS->RecordCount(), Antes - 1);

    // Ctrl+L and Ctrl+W are each held twice: Ctrl+L also by the record form's field locator,
    // Ctrl+W also by its secondary close. The form's own actions are dispatched before the
    // secondary shortcuts, and the locator gives its key up in the grid form: the grid actions
    // run, and the form stays open.
    const bool AutoAntes = G->AutoSize();
    // The earlier steps leave both settings in some state, so each is noted first and the test
    // expects its opposite after one key press.
    const bool LookupAntes = G->LookupVisible();
    EXPECT_TRUE(Pressionar(*Form, QStringLiteral("Ctrl+L")));
    EXPECT_EQ(G->LookupVisible(), !LookupAntes);
    EXPECT_TRUE(Pressionar(*Form, QStringLiteral("Ctrl+W")));
    EXPECT_EQ(G->AutoSize(), !AutoAntes);
    EXPECT_TRUE(Form->Visible());
}

// Runs every test above on both databases and ends each test name with the database, so a failure
// shows at once which one it concerns.
INSTANTIATE_TEST_SUITE_P(Bancos, FrmCadGridTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& I) {
                             return std::string(I.param ? "PostgreSQL" : "FirebirdEmbutido");
                         });

}  // namespace
