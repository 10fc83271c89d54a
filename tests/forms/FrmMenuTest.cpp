// The main-menu form: its components, the menu bar of the first activation, rights, closing and
// logoff, the window entries and the help topic.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QStringList>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "TarnexPaths.h"
#include "core/nOperacoesClasse.h"
#include "core/nUtilDll.h"
#include "core/nUtil/MemoriaCheck.h"
#include "core/nUtil/Produto.h"
#include "data/connection/nDMConexao_U.h"
#include "core/nUtilModulo.h"
#include "data/datasets/nDMDataSet_U.h"
#include "data/datasets/nDM_U.h"
#include "data/nDataInicializacao.h"
#include "forms/nFormsInicializacao.h"
#include "forms/nFrmCadastro_U.h"
#include "forms/nFrmFullScreenGrid_U.h"
#include "forms/nFrmMenu_U.h"
#include "platform/classes/Registry.h"
#include "platform/classes/StringList.h"
#include "platform/rtl/Exceptions.h"
#include "platform/db/DataSource.h"
#include "forms/nUtilForm.h"
#include "platform/os/Process.h"
#include "platform/widgets/ActnList.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Mdi.h"
#include "platform/widgets/Menus.h"
#include "tests/forms/SelecaoRecusada.h"
#include "tests/support/MessageScript.h"
#include "tests/support/TestUtil.h"
#include "ui/nActionList_U.h"
#include "ui/nBalloonControle_U.h"
#include "ui/nDBGrid_U.h"
#include "ui/nEdit_U.h"
#include "ui/nMainMenu_U.h"
#include "ui/nWebBrowser_U.h"

namespace {

// Exercises the main-menu form, largely by calling its handlers and services directly instead of
// driving a visible window. The fixture writes a version file for a program of module 3 in a
// temporary folder, runs the initialisers, and only then creates the form and makes it the
// application's main form. Dialogs are answered by a script that is filled before the call that
// shows them. Many tests change process-wide state, such as hooks, parameters, registered classes
// and the exit block, and this is put back either by the test itself or in TearDown.
std::string S(const QString& Texto) {
    return Texto.toStdString();
}

// The captions of the items under Pai, "|"-joined.
QString Itens(TMenuItem* Pai) {
    // Covers the direct children only; a submenu appears as its own caption, so nested entries
    // need a further call on that item.
    QStringList Partes;
    for (int I = 0; I < Pai->Count(); ++I) {
        Partes << Pai->Items(I)->Caption();
    }
    return Partes.join(u'|');
}

// A rights module with settable answers. Rights are looked up by the action's hash, and an action
// without an entry gets 1, the value at which the menu form goes on to ask the routine class.
class TUsuario : public InDMDireitoUsuario {
public:
    bool Admin = false;
    std::map<Int64, Word> Direitos;
    bool Administrador() const override { return Admin; }
    Word PegarDireito(const QString&) override { return 1; }
    Word PegarDireitoChave(Int64 AChave) override {
        // Uses find because operator[] would insert a 0 for an unknown key and return that instead
        // of 1.
        auto It = Direitos.find(AChave);
        return It != Direitos.end() ? It->second : 1;
    }
};

// A routine class that grants right 3 on its own.
class TdmRotinaDireito : public TnDM {
    TARNEX_CLASS(TdmRotinaDireito, TnDM)
public:
    using TnDM::TnDM;
    // Static, because the menu form is given just the class through SetActionPowerInfoClass and no
    // instance of it.
    static Word PegarDireitoAdicional() { return 3; }
};
TARNEX_IMPLEMENT_CLASS(TdmRotinaDireito) {}
TARNEX_CLASS_OPERATIONS(TdmRotinaDireito)

// The module's main object the first activation makes.
class TfrmPrincipalTeste : public TnFrm {
    TARNEX_CLASS(TfrmPrincipalTeste, TnFrm)
public:
    using TnFrm::TnFrm;
};
TARNEX_IMPLEMENT_CLASS(TfrmPrincipalTeste) {}

// Keeps one menu form per test as the application's main form. The pointer is raw because a test
// may delete the form and create another; TearDown deletes whichever one it then points to.
class FrmMenuTest : public testutil::TScriptedFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(FRaiz.isValid());
        // A program of module 3 in a folder of its own (the action list writes its ini there).
        testutil::WriteAll(FRaiz.path() + QStringLiteral("/Programa.versioninfo"),
                           "[041604E4]\r\nProductName=TarnexMenuTeste\r\nModulo=" +
                               EnumInfoOf(TnPerModulo{}).NameOf(3).toUtf8() + "\r\n");
        // The program path is set again after the product reset, so that it is in force when the
        // initialisers run and the form is created.
        nUtil::DefinirArquivoPrograma(FRaiz.path() + QStringLiteral("/Programa"));
        nUtil::ReiniciarProduto();
        nUtil::DefinirArquivoPrograma(FRaiz.path() + QStringLiteral("/Programa"));
        nData::Inicializar();
        nForms::Inicializar();
        rtl::RegisterClass(TfrmPrincipalTeste::StaticClass());
        Menu = rtl::CreateForm<TnFrmMenu>(nullptr);
        // Code that asks nUtilForm::MainForm() for the shared browser or balloon finds this form
        // only once it is set here.
        rtl::Application().SetMainForm(Menu);
        // Records the program and its arguments, joined by a space, instead of starting a process;
        // the logoff test reads the list.
        nFrmMenu_U::IniciarPrograma = [this](const QString& P, const QString& A) { Iniciados << P + u' ' + A; };
    }
    void TearDown() override {
        // The application lets go of the form before it is deleted further down.
        rtl::Application().SetMainForm(nullptr);
        // The rights module is a local of the test that set it and no longer exists at this point.
        nUtilForm::DefinirDMDireitoUsuario(nullptr);
        nFrmMenu_U::RegistrarClassePrincipal(TnPerModulo(3), nullptr);
        // Releases the exit block until leaving is allowed, so a test that stopped between
        // blocking and releasing does not affect the next one.
        while (!TnControleSair::PodeSair()) {
            TnControleSair::PermitirSairSim();
        }
        rtl::ResetParams();
        delete Menu;
        // The ini names come from the ProductName written in SetUp.
        QFile::remove(rtl::ProgramFolder() + QStringLiteral("/TarnexMenuTeste.ini"));
        QFile::remove(rtl::ProgramFolder() + QStringLiteral("/TarnexMenuTeste.Conexao.ini"));
        nUtil::ReiniciarProduto();
        testutil::TScriptedFixture::TearDown();
    }
    // Calls the activation handler directly, so the first activation can run without the window
    // being shown.
    void Ativar() { Menu->OnActivate(Menu); }

    QTemporaryDir FRaiz;
    TnFrmMenu* Menu = nullptr;
    QStringList Iniciados;
};

TEST_F(FrmMenuTest, CreationHidesTheDeveloperItemsAndOffersTheSharedBrowser) {
    // The shared browser is hidden and also parked outside the form's visible area.
    EXPECT_EQ(Menu->Nav()->Left(), -100);
    EXPECT_EQ(Menu->Nav()->Top(), -100);
    EXPECT_FALSE(Menu->Nav()->Visible());
    for (const char* Nome : {"Arrumarbasededados1", "miGerarConversao", "miConverternovaiCliente",
                             "ReportMemoryLeaksOnShutdownAction", "VNCSuporteremoto1", "AlterarMemoryLeaks"}) {
        EXPECT_FALSE(Menu->Item(QString::fromLatin1(Nome))->Visible()) << Nome;
    }
    EXPECT_TRUE(Menu->Item(QStringLiteral("AjudaIndex"))->Visible());
    EXPECT_EQ(nActionList_U::ListaAcoesPrincipal(), Menu->nActionList());
    // The visual forms reach the browser and balloon through the main form.
    auto* Principal = dynamic_cast<InFrmMenu*>(nUtilForm::MainForm());
    ASSERT_NE(Principal, nullptr);
    EXPECT_EQ(Principal->Nav(), Menu->Nav());
    EXPECT_EQ(Principal->BalloonHint(), Menu->BalloonHint());
    // The window actions start disabled; the menu is not shown before the first activation.
    EXPECT_FALSE(Menu->Acao(QStringLiteral("WindowClose"))->Enabled());
    // The menu component exists but is not attached to the form; the first activation does that.
    EXPECT_EQ(Menu->Menu(), nullptr);
}

TEST_F(FrmMenuTest, FirstActivationBuildsTheBarOnceWithWindowsAndHelpLast) {
    // Registered before the activation, because the first activation creates the object of the
    // class registered for the program's module, here 3.
    nFrmMenu_U::RegistrarClassePrincipal(TnPerModulo(3), TfrmPrincipalTeste::StaticClass());
    Ativar();
    ASSERT_NE(Menu->ObjetoPrincipal(), nullptr);
    EXPECT_STREQ(Menu->ObjetoPrincipal()->ClassName(), "TfrmPrincipalTeste");
    EXPECT_EQ(Menu->Menu(), Menu->nMainMenu());
    TMenuItem* Raiz = Menu->nMainMenu()->Items();
    const QString Barra = Itens(Raiz);
    // Just the tail is compared: Janelas and Ajuda must stay last, whatever categories come before
    // them.
    EXPECT_TRUE(Barra.endsWith(QStringLiteral("|&Janelas|&Ajuda"))) << S(Barra);
    // The design-time actions in their categories, by menu index; a separator before logoff.
    TMenuItem* Cadastros = Raiz->Find(QStringLiteral("Cadastros"));
    ASSERT_NE(Cadastros, nullptr);
    EXPECT_EQ(S(Itens(Cadastros)), "-|Fazer logoff|Sair");
    TMenuItem* Banco = Raiz->Find(QStringLiteral("Utilitários"));
    ASSERT_NE(Banco, nullptr);
    // The database entries sit one level deeper, inside the single submenu of this category.
    ASSERT_EQ(Banco->Count(), 1);
    EXPECT_EQ(S(Itens(Banco->Items(0))), "-|Verificar conexão com banco de dados|Informações de Conexão");
    // Index 2 follows the separator at 0 and the logoff entry at 1.
    EXPECT_EQ(Cadastros->Items(2)->Action(), Menu->Acao(QStringLiteral("actSair")));

    // Later activations rebuild nothing.
    const int Itens0 = Raiz->Count();
    // An equal item count and the same object pointer together show that neither the bar nor the
    // main object was made twice.
    TComponent* Principal = Menu->ObjetoPrincipal();
    Menu->OnActivate(Menu);
    EXPECT_EQ(Raiz->Count(), Itens0);
    EXPECT_EQ(Menu->ObjetoPrincipal(), Principal);
    delete Principal;
}

TEST_F(FrmMenuTest, AJobRunShowsNoMenu) {
    // Has to be set before the activation, which reads the switch; TearDown resets the parameters.
    rtl::SetParams({QStringLiteral("prog"), QStringLiteral("/Jobs:true")});
    Ativar();
    EXPECT_EQ(Menu->Menu(), nullptr);
    // The bar is built all the same; a job run merely leaves it unattached to the form.
    EXPECT_TRUE(S(Itens(Menu->nMainMenu()->Items())).ends_with("|&Janelas|&Ajuda"));
}

TEST_F(FrmMenuTest, RightsComeFromTheRightsModuleAndTheRoutineClass) {
    // Two actions are compared: a plain one, whose right comes from the rights module alone, and
    // one of kind 2, for which a routine class is registered as well.
    auto* Comum = new TnAction(Menu);
    Comum->SetName(QStringLiteral("actComum"));
    Comum->SetActionList(Menu->nActionList());
    auto* Rotina = new TnActionPower(Menu);
    Rotina->SetName(QStringLiteral("actRotina"));
    Rotina->SetTipo(2);
    Rotina->SetActionList(Menu->nActionList());
    nUtilForm::SetActionPowerInfoClass(2, TdmRotinaDireito::StaticClass());

    TUsuario Usuario;
    // The handler answers through its reference argument. Starting from 0, which is none of the
    // expected values, shows that it really wrote an answer.
    const auto Direito = [&](TnAction* A) {
        Word D = 0;
        Menu->nActionListPegarDireito(Menu->nActionList(), A, D);
        return D;
    };
    EXPECT_EQ(Direito(Comum), 56) << "no rights module";
    nUtilForm::DefinirDMDireitoUsuario(&Usuario);
    Usuario.Admin = true;
    // The map is still empty, so a lookup would have given 1; the 56 shows that an administrator's
    // answer does not come from it.
    EXPECT_EQ(Direito(Comum), 56) << "administrator";
    Usuario.Admin = false;
    // Stored under the hash the action computes for itself, the same key the handler must ask
    // with.
    Usuario.Direitos[Comum->GerarHash()] = 7;
    EXPECT_EQ(Direito(Comum), 7);
    EXPECT_EQ(Direito(Rotina), 3) << "the routine class's right wins over the user's 1";
    Usuario.Direitos[Rotina->GerarHash()] = 9;
    // An entry other than 1 is final: the user's 9 stands although the class would give 3.
    EXPECT_EQ(Direito(Rotina), 9);
    Rotina->SetTipo(255);
    // With the entry gone the user's answer is 1 again, and it stays 1 because no class raises it.
    Usuario.Direitos.erase(Rotina->GerarHash());
    EXPECT_EQ(Direito(Rotina), 1) << "kind 255 asks no class";
    // The registration is global and would otherwise reach later tests.
    nUtilForm::SetActionPowerInfoClass(2, nullptr);
}

TEST_F(FrmMenuTest, AnActionWithoutTheRightWarns) {
    // The expectation comes before the call, because the message is modal and is answered while
    // the call is still running.
    testutil::ExpectMessage(Script,
                            QStringLiteral("Você não possui direito da ação.\r\n\r\n\r\n\r\nContate o administrador do "
                                           "sistema."),
                            QStringLiteral("button0"));
    auto* A = new TnAction(Menu);
    A->SetName(QStringLiteral("actSemDireito"));
    Menu->nActionListExecuteSemDireito(Menu->nActionList(), A);
}

TEST_F(FrmMenuTest, ClosingAsksUnlessTheExitIsBlocked) {
    // Each row gives the state of the exit block, the button pressed and whether the form may
    // close. button0 is the first button, "Sim", and button1 is "Não".
    struct TCaso {
        const char* Nome;
        bool Bloqueado;
        const char* Botao;  // nullptr: no question
        bool Fecha;
    };
    const TCaso Casos[] = {
        {"Sim", false, "button0", true},
        {"Não", false, "button1", false},
        {"blocked exit: no question", true, nullptr, false},
    };
    for (const TCaso& C : Casos) {
        if (C.Bloqueado) {
            TnControleSair::PermitirSairNao();
        }
        if (C.Botao != nullptr) {
            testutil::ExpectMessage(Script, QStringLiteral("Deseja realmente sair?"), QString::fromLatin1(C.Botao));
        }
        // Starts as true, so the rows that refuse prove that the handler changed it.
        bool Pode = true;
        Menu->FormCloseQuery(Menu, Pode);
        EXPECT_EQ(Pode, C.Fecha) << C.Nome;
        // Released in the same pass, so that the block does not carry over to a following row.
        if (C.Bloqueado) {
            TnControleSair::PermitirSairSim();
        }
    }
}

TEST_F(FrmMenuTest, LogoffAsksOnceAndStartsTheProgramAgain) {
    // Shown first, because visibility is what tells a refused logoff from an accepted one below.
    Menu->Show();
    // "Não" keeps the close question in force.
    testutil::ExpectMessage(Script, QStringLiteral("Tem certeza de que deseja fazer logoff?"), QStringLiteral("button1"));
    Menu->actFazerLogoffExecute(Menu);
    EXPECT_TRUE(Menu->Visible());
    EXPECT_TRUE(Iniciados.isEmpty());
    // After a refused logoff the form must still ask before closing; had the logoff left its mark,
    // this expected question would not come.
    testutil::ExpectMessage(Script, QStringLiteral("Deseja realmente sair?"), QStringLiteral("button1"));
    bool Pode = true;
    Menu->OnCloseQuery(Menu, Pode);
    EXPECT_FALSE(Pode);

    // "Sim" closes without the second question.
    testutil::ExpectMessage(Script, QStringLiteral("Tem certeza de que deseja fazer logoff?"), QStringLiteral("button0"));
    // Just the logoff question is scripted here, so the close that follows has to pass without
    // asking again.
    Menu->actFazerLogoffExecute(Menu);
    EXPECT_FALSE(Menu->Visible());
    ASSERT_EQ(Iniciados.size(), 1);
    // The space before /logoff is the one the recording hook puts between program and arguments.
    EXPECT_TRUE(Iniciados[0].endsWith(QStringLiteral(" /logoff"))) << S(Iniciados[0]);
}

TEST_F(FrmMenuTest, CloseAllFollowsClose) {
    TnAction* Fechar = Menu->Acao(QStringLiteral("WindowClose"));
    TnAction* Todas = Menu->Acao(QStringLiteral("WindowCloseAll"));
    for (bool Habilitado : {true, false}) {
        Fechar->SetEnabled(Habilitado);
        // Opening the Window menu copies the state of WindowClose to WindowCloseAll. Both states
        // are tried, since the action starts disabled and one value alone might match by chance.
        Menu->Window()->Click();
        EXPECT_EQ(Todas->Enabled(), Habilitado);
    }
}

TEST_F(FrmMenuTest, HelpTopicClimbsTheOwnerChain) {
    // Owner chain: a form "frmCli" > an inner form > an edit without keyword.
    auto* Form = new TnFrm(nullptr);
    Form->SetHelpKeyword(QStringLiteral("frmCli"));
    auto* Interno = new TnFrm(Form);
    // The edit has no keyword of its own, so its topic must come from its owners.
    auto* Editor = new TnEdit(Interno);
    Editor->SetParent(Interno);
    EXPECT_EQ(S(TnFrmMenu::TopicoAjuda(Editor)), "frmCli.htm") << "the first keyword up the chain, none above it";
    Interno->SetHelpKeyword(QStringLiteral("painel"));
    // The inner form's keyword is now the first one found, and the outer form's is put before it
    // with a dot: frmCli + painel gives frmCli.painel.htm.
    EXPECT_EQ(S(TnFrmMenu::TopicoAjuda(Editor)), "frmCli.painel.htm") << "the owner's keyword in front";
    // With a keyword of its own the search ends at the control, so the outer form's frmCli is not
    // put in front.
    EXPECT_EQ(S(TnFrmMenu::TopicoAjuda(Interno)), "painel.htm") << "a control's own keyword is the topic";
    Form->SetHelpKeyword(QStringLiteral("cli.htm"));
    EXPECT_EQ(S(TnFrmMenu::TopicoAjuda(Form)), "cli.htm") << "a written .htm is not doubled";
    Form->SetHelpKeyword(QString());
    Interno->SetHelpKeyword(QString());
    // With no keyword left anywhere on the chain the topic falls back to the index, as it does for
    // a null control.
    EXPECT_EQ(S(TnFrmMenu::TopicoAjuda(Editor)), "index.htm");
    EXPECT_EQ(S(TnFrmMenu::TopicoAjuda(nullptr)), "index.htm");
    // Also frees the inner form and the edit, which it owns directly and through the inner form.
    delete Form;
}

TEST_F(FrmMenuTest, FirebirdVersionNotices) {
    // The hook is global, so the original is kept and put back after each use.
    const auto Padrao = nFrmMenu_U::DescreverVersao;
    const QString Antiga = QStringLiteral("WI-V2.1.7 Firebird 2.1");
    const QString Quebra = QStringLiteral("\r\n\r\n");
    nFrmMenu_U::DescreverVersao = [](const QString&) { return QStringLiteral("11.2"); };
    QStringList Avisos = nFrmMenu_U::AvisosVersaoFirebird(Antiga);
    ASSERT_EQ(Avisos.size(), 2);
    EXPECT_EQ(S(Avisos[0]), S(QStringLiteral("Versão Banco: ") + Antiga + Quebra + QStringLiteral("ODS esperada: 11.2") +
                              Quebra +
                              QStringLiteral("É NECESSÁRIO FAZER BACKUP/RESTORE DA BASE, FAVOR AVISAR O ADMINISTRADOR.")));
    EXPECT_TRUE(Avisos[1].startsWith(QStringLiteral("Versão Banco: ") + Antiga + Quebra +
                                     QStringLiteral("Esperada: 2.5.0.0") + Quebra + QStringLiteral("Solicitamos")))
        << S(Avisos[1]);
    nFrmMenu_U::DescreverVersao = Padrao;
    // A current server whose ODS agrees: nothing; 2.5.0 itself is not below the floor.
    struct TCaso {
        const char* Versao;
        int Avisos;
    };
    // With the ODS check silent, only the version floor counts: 2.5.9 and 3.0.10 pass, 2.0.7 gives
    // one notice, and a text without a version, or an empty one, gives none.
    const TCaso Casos[] = {
        {"LI-V3.0.10.33601 Firebird 3.0", 0},
        {"LI-V2.5.9.27139 Firebird 2.5", 0},
        {"WI-V2.0.7 Firebird 2.0", 1},
        {"FIREBIRD", 0},
        {"", 0},
    };
    for (const TCaso& C : Casos) {
        // An empty answer means the ODS agrees, which leaves the version check as the sole source
        // of notices.
        nFrmMenu_U::DescreverVersao = [](const QString&) { return QString(); };
        EXPECT_EQ(nFrmMenu_U::AvisosVersaoFirebird(QString::fromLatin1(C.Versao)).size(), C.Avisos) << C.Versao;
    }
    nFrmMenu_U::DescreverVersao = Padrao;
}

TEST_F(FrmMenuTest, TheExceptionHooksNameTheActiveForm) {
    auto* Form = new TnFrm(nullptr);
    Form->SetCaption(QStringLiteral("Clientes"));
    Form->Show();
    // Made active through Qt directly, since the hooks depend on the active form and the test
    // should not wait for a window system to choose one.
    QApplication::setActiveWindow(Form->Widget());
    ASSERT_EQ(nUtilForm::FormAtivoTela(), Form);
    EXPECT_EQ(nDMConexao_U::GanchoRemetenteExcecao(), Form) << "a form without data module names itself";
    EXPECT_EQ(S(nUtil::GanchoLegendaFormularioAtivo()), "Clientes");
    delete Form;
}

TEST_F(FrmMenuTest, ActionServicesReturnThePreviousStateAndDisablingClosesTheModulesForm) {
    // Both values are tried, so that an answer equal to the argument cannot be mistaken for a
    // fixed result.
    EXPECT_TRUE(Menu->EdEnabledAction(QStringLiteral("Inexistente"), true)) << "no action: the given state";
    EXPECT_FALSE(Menu->EdEnabledAction(QStringLiteral("Inexistente"), false));
    auto* Acao = new TnAction(Menu);
    // The services are called with the name without its "act" prefix: TdmClientes finds
    // actTdmClientes.
    Acao->SetName(QStringLiteral("actTdmClientes"));
    Acao->SetActionList(Menu->nActionList());
    // The result is the state before the call, so hiding returns true and the next call, which
    // shows the action again, returns false.
    EXPECT_TRUE(Menu->EdVisibleAction(QStringLiteral("TdmClientes"), false));
    EXPECT_FALSE(Acao->Visible());
    EXPECT_FALSE(Menu->EdVisibleAction(QStringLiteral("TdmClientes"), true));

    // A table module opened by the action, its form showing.
    auto DM = std::make_unique<TnDMDataSet>(nullptr);
    // The module is listed on the screen object as an open one would be. FAction and FForm then
    // give the link from the action to the form that disabling must close.
    rtl::Screen().AddDataModule(DM.get());
    auto Form = std::make_unique<TnFrm>(nullptr);
    DM->FAction = Acao;
    DM->FForm = Form.get();
    Form->Show();
    EXPECT_TRUE(Menu->EdEnabledAction(QStringLiteral("TdmClientes"), true));
    EXPECT_TRUE(Form->Visible()) << "enabling closes nothing";
    // Written in lower case on purpose: the action is found regardless of case.
    EXPECT_TRUE(Menu->EdEnabledAction(QStringLiteral("tdmclientes"), false));
    EXPECT_FALSE(Acao->Enabled());
    EXPECT_FALSE(Form->Visible()) << "disabling closes the module's form";
    // Taken off the list before the module is destroyed at the end of the test, so that no
    // dangling entry stays behind.
    rtl::Screen().RemoveDataModule(DM.get());
}

TEST_F(FrmMenuTest, MenuServicesIgnoreAmpersandsAndCaseAndNeedTheProcessMenu) {
    // The menu services look items up by caption in the bar, which is filled by the activation.
    Ativar();
    EXPECT_TRUE(Menu->EdEnabledMenu(QStringLiteral("SAIR"), false));
    EXPECT_FALSE(Menu->Acao(QStringLiteral("actSair")) == nullptr);
    // The call before disabled the item, so false is returned here, and the item is enabled again.
    EXPECT_FALSE(Menu->EdEnabledMenu(QStringLiteral("s&air"), true)) << "the previous state";
    // The third argument names the menu to search in, again with its ampersand ignored.
    EXPECT_TRUE(Menu->EdVisibleMenu(QStringLiteral("fec&har todas"), false, QStringLiteral("&Janelas")));
    EXPECT_FALSE(Menu->Item(QStringLiteral("FecharTodas1"))->Visible());
    EXPECT_TRUE(Menu->EdEnabledMenu(QStringLiteral("Nada disso"), true)) << "none: the given state";
    EXPECT_FALSE(Menu->EdVisibleMenu(QStringLiteral("Nada disso"), false));

    auto* Rotina = new TnAction(Menu);
    Rotina->SetName(QStringLiteral("actRotinaExtra"));
    Rotina->SetCaption(QStringLiteral("Rotina Extra"));
    Rotina->SetActionList(Menu->nActionList());
    EXPECT_EQ(Menu->CriarMenuItem(QString(), Rotina), nullptr) << "no \"Processos\" menu";
    EXPECT_FALSE(Menu->DeleteMenuItem(QString(), QStringLiteral("actRotinaExtra")));

    auto* Processos = new TnMenuItem(Menu->nMainMenu());
    Processos->SetCaption(QStringLiteral("&Processos"));
    // Added by hand, because extra routines are placed under a menu with this caption and the bar
    // built here has none.
    Menu->nMainMenu()->Items()->Insert(0, Processos);
    TnMenuItem* Item = Menu->CriarMenuItem(QString(), Rotina);
    ASSERT_NE(Item, nullptr);
    // The ampersand in "&Processos" does not keep the menu from being found.
    EXPECT_EQ(Item->Parent(), Processos);
    EXPECT_EQ(Item->Action(), Rotina);
    EXPECT_TRUE(Item->Enabled());
    EXPECT_FALSE(Menu->DeleteMenuItem(QString(), QStringLiteral("actOutra"))) << "no such action";
    // Removes the item and its action as well, as the two checks below show, so Rotina must not be
    // used after this.
    EXPECT_TRUE(Menu->DeleteMenuItem(QString(), QStringLiteral("actRotinaExtra")));
    EXPECT_EQ(Processos->Count(), 0);
    EXPECT_EQ(Menu->nActionList()->FindAction(QStringLiteral("actRotinaExtra")), nullptr);
}

TEST_F(FrmMenuTest, PresetAnswersAreTakenOneByOne) {
    // The answers form a queue separated by semicolons: the calls return 1, then 2, then 0 once it
    // is empty.
    Menu->SetDialogMsgResult(QStringLiteral("1;2"));
    for (Integer Esperado : {1, 2, 0}) {
        bool Mostrar = true;
        EXPECT_EQ(Menu->MostrarMessage(nullptr, Mostrar), Esperado);
        // Switched off even for the 0 of the empty queue, so the message is suppressed in that
        // case too.
        EXPECT_FALSE(Mostrar);
    }
    Menu->SetDialogMsgResult(QStringLiteral("a;3"));
    bool Mostrar = true;
    // The text is converted when an answer is taken, not when the list is set, so the bad first
    // entry raises here.
    EXPECT_THROW(Menu->MostrarMessage(nullptr, Mostrar), EConvertError);
}

TEST_F(FrmMenuTest, TheStatusBlockIsKeptOnce) {
    Menu->SetCaption(QStringLiteral("Tarnex"));
    // Two ticks in a row: the second must replace the block in braces instead of adding another
    // after it.
    Menu->DoTimerMem(nullptr);
    Menu->DoTimerMem(nullptr);
    EXPECT_EQ(S(Menu->Caption()), "Tarnex {nDMConexao = nil}");

    // With a connection module: its state, then the build lines (read once).
    testutil::WriteAll(FRaiz.path() + QStringLiteral("/Build.data"), "a\r\nb\r\n");
    // An unconnected module is enough: the text then reports the disconnected state and a missing
    // timer.
    TnDMConexao Conexao;
    nDMConexao_U::nDMConexao = &Conexao;
    const QString Texto = Menu->TextoStatus();
    // Only the start and the end are compared, since the amount of memory between them changes
    // from run to run.
    EXPECT_TRUE(Texto.startsWith(QStringLiteral("RAM: "))) << S(Texto);
    EXPECT_TRUE(Texto.endsWith(QStringLiteral(" MB Desconectado KConnCCC: 0 TimerCC = nil~ a b"))) << S(Texto);
    testutil::WriteAll(FRaiz.path() + QStringLiteral("/Build.data"), "c\r\n");
    // The file now holds "c", yet the text still ends in "a b": the build lines are kept after the
    // first reading.
    EXPECT_TRUE(Menu->TextoStatus().endsWith(QStringLiteral("~ a b")));
    // Conexao is a local, so the global must not keep pointing to it.
    nDMConexao_U::nDMConexao = nullptr;
}

TEST_F(FrmMenuTest, CtrlF12ShowsTheFocusedGridFullScreen) {
    auto Form = std::make_unique<TnFrm>(nullptr);
    auto* Grade = new TnDBGrid(Form.get());
    Grade->SetParent(Form.get());
    auto* Editor = new TnEdit(Form.get());
    Editor->SetParent(Form.get());
    TDataSource Fonte;
    Grade->SetDataSource(&Fonte);
    Form->Show();
    QApplication::setActiveWindow(Form->Widget());
    // Focus is on the edit, so the action finds no grid. No modal window is scripted for this
    // call.
    Editor->SetFocus();
    Menu->Acao(QStringLiteral("actFullScreen"))->Execute();  // another control: nothing shown

    Grade->SetFocus();
    // The action works on the focused control, so the focus is confirmed before a modal window is
    // expected.
    ASSERT_EQ(QApplication::focusWidget(), Grade->Widget());
    Script.ExpectModal().Do([&Fonte](TModalWindow& W) {
        auto* Tela = dynamic_cast<TnFrmFullScreenGrid*>(&W);
        ASSERT_NE(Tela, nullptr);
        EXPECT_EQ(Tela->DataSource(), &Fonte);
        // Ends the modal show; without it the Execute call below would not return.
        TLiveWindow(W).PressKey(VK_ESCAPE);
    });
    Menu->Acao(QStringLiteral("actFullScreen"))->Execute();
}

TEST_F(FrmMenuTest, OpenedFormsBecomeChildrenAndCloseAllClosesThemLastFirst) {
    Menu->Show();
    QStringList Fechados;
    std::vector<std::unique_ptr<TnFrm>> Filhos;
    for (const char* Nome : {"frmA", "frmB"}) {
        auto F = std::make_unique<TnFrm>(nullptr);
        F->SetName(QString::fromLatin1(Nome));
        // Logs the name at the moment of closing, so the list gives the order. The raw pointer
        // stays valid while Filhos owns the form.
        F->OnClose = [&Fechados, P = F.get()](TObject*, TCloseAction&) { Fechados << P->Name(); };
        Menu->ColocarComoFilho(F.get());
        Filhos.push_back(std::move(F));
    }
    TMdiClient* Cliente = rtl::FindMDIClient(Menu);
    ASSERT_NE(Cliente, nullptr);
    ASSERT_EQ(Cliente->MDIChildCount(), 2);
    EXPECT_EQ(Filhos[0]->WindowState(), wsMaximized) << "the sole child at the time";
    // The second form joined when another child was already there, so it is not maximised.
    EXPECT_EQ(Filhos[1]->WindowState(), wsNormal);
    Menu->ColocarComoFilho(Filhos[1].get());
    EXPECT_EQ(Cliente->MDIChildCount(), 2) << "a showing child is not attached again";

    // The window actions start disabled, so this one is enabled before it is executed.
    Menu->Acao(QStringLiteral("WindowCloseAll"))->SetEnabled(true);
    Menu->Acao(QStringLiteral("WindowCloseAll"))->Execute();
    // frmB is at index 0 and frmA at index 1, so closing from the last index down gives frmA
    // before frmB.
    ASSERT_EQ(Fechados.size(), 2);
    // MDIChildren(0) is the one in front (the last opened): the last index goes first.
    EXPECT_EQ(S(Fechados.join(u',')), "frmA,frmB");
    Filhos.clear();
}


// ---- Packages, the conversion close, the first activation's library and registry value ----

// A file of the program folder (the plug-in loader's folder).
QString NoPrograma(const QString& ANome) {
    return rtl::ProgramFolder() + u'/' + ANome;
}

TEST_F(FrmMenuTest, AbrirPacoteLoadsBareNamesFromTheProgramFolderOnly) {
    const QString Biblioteca = QStringLiteral(TARNEX_TEST_HELPERS_DIR "/libdll_classe.so");
    ASSERT_TRUE(QFile::copy(Biblioteca, NoPrograma(QStringLiteral("pacx.so"))));
    TStringList* Lista = nDMConexao_U::ListaPacotes();
    // The package list is global and may already hold entries, so the checks count from its
    // present length.
    const int Antes = Lista->Count();

    Menu->AbrirPacote(QStringLiteral("pacx.so"));
    ASSERT_EQ(Lista->Count(), Antes + 1);
    EXPECT_EQ(S(Lista->Strings(Antes)), "pacx.so");
    // Handles are kept by the same index as the names in the list.
    EXPECT_NE(nDMConexao_U::HandlePacote(Antes), 0u);
    Menu->AbrirPacote(QStringLiteral("pacx.so"));
    EXPECT_EQ(Lista->Count(), Antes + 1) << "listed once";

    // A missing file, and a name with a folder (even one holding the library), change nothing.
    QTemporaryDir Outra;
    // The library really exists in this folder, so a refusal below is due to the folder in the
    // name and not to a missing file.
    ASSERT_TRUE(QFile::copy(Biblioteca, Outra.path() + QStringLiteral("/pacy.so")));
    for (const QString& Nome : {QStringLiteral("falta.so"), Outra.path() + QStringLiteral("/pacy.so"),
                                QStringLiteral("../pacx.so"), QString()}) {
        Menu->AbrirPacote(Nome);
        EXPECT_EQ(Lista->Count(), Antes + 1) << S(Nome);
    }

    // A library that does not load: its error and the path shown, listed without handle.
    testutil::WriteAll(NoPrograma(QStringLiteral("ruim.so")), "nada disso é uma biblioteca");
    // The message quotes the resolved path, so the expected text is built from the canonical one
    // in case the folder is reached through a link.
    const QString Caminho = QFileInfo(NoPrograma(QStringLiteral("ruim.so"))).canonicalFilePath();
    Script.ExpectModal().Do([Caminho](TModalWindow& W) {
        auto* Form = dynamic_cast<TnMessageForm*>(&W);
        ASSERT_NE(Form, nullptr);
        const QString Texto = Form->GetMessage();
        EXPECT_TRUE(Texto.contains(QStringLiteral("\r\nTentando abrir ") + Caminho)) << S(Texto);
        EXPECT_GT(Texto.indexOf(QStringLiteral("\r\nTentando")), 0) << "the loader's error first";
        TLiveWindow(W).Click(QStringLiteral("button0"));
    });
    Menu->AbrirPacote(QStringLiteral("ruim.so"));
    ASSERT_EQ(Lista->Count(), Antes + 2);
    // The failed library still takes a place in the list; its handle of 0 marks it as not loaded.
    EXPECT_EQ(nDMConexao_U::HandlePacote(Antes + 1), 0u);

    // A run-time package that does not load raises.
    testutil::WriteAll(NoPrograma(QStringLiteral("pacote.so")), "nada");
    // The .bpl name is looked for as the .so file written above. Its failure raises instead of
    // showing a message, and the list does not grow.
    EXPECT_THROW(Menu->AbrirPacote(QStringLiteral("pacote.bpl")), Exception);
    EXPECT_EQ(Lista->Count(), Antes + 2);
}

TEST_F(FrmMenuTest, AnUnattendedConversionWithXClosesAtOnce) {
    struct TCaso {
        const char* Nome;
        QStringList Params;
        bool Fecha;
    };
    // Both switches are needed, in either order, with / or - and in either case. The value must be
    // conv as a whole, so convx does not count.
    const TCaso Casos[] = {
        {"conversion with /x", {QStringLiteral("/Converter:conv"), QStringLiteral("/x")}, true},
        {"conversion with -X", {QStringLiteral("-X"), QStringLiteral("-converter:CONV")}, true},
        {"conversion without x", {QStringLiteral("/Converter:conv")}, false},
        {"x without conversion", {QStringLiteral("/x")}, false},
        {"another value", {QStringLiteral("/Converter:convx"), QStringLiteral("/x")}, false},
    };
    for (const TCaso& C : Casos) {
        rtl::SetParams(C.Params);
        // A blocked exit asks nothing and keeps the form, unless the conversion closes it.
        TnControleSair::PermitirSairNao();
        // Starts as false, so a true result can only come from the handler.
        bool Pode = false;
        Menu->FormCloseQuery(Menu, Pode);
        EXPECT_EQ(Pode, C.Fecha) << C.Nome;
        // Lifts the block before the next row applies it again.
        TnControleSair::PermitirSairSim();
    }
    // On show, too.
    rtl::SetParams({QStringLiteral("/Converter:conv"), QStringLiteral("/x")});
    Menu->Show();
    // Pending events are processed first, so that a close queued during the show has taken effect
    // before the check.
    rtl::Application().ProcessMessages();
    EXPECT_FALSE(Menu->Visible());
}

TEST_F(FrmMenuTest, FirstActivationLoadsTheReportLibraryAndWritesTheBrowserValueOnce) {
    ASSERT_TRUE(QFile::copy(QStringLiteral(TARNEX_TEST_HELPERS_DIR "/libdll_classe.so"),
                            NoPrograma(QStringLiteral("libZorvadex.so"))));
    const QString Chave =
        QStringLiteral("Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION");
    Ativar();
    // Asked for by its .dll name although the file is libZorvadex.so; the loader maps the one to
    // the other.
    EXPECT_TRUE(nUtilDll::DllCarregada(QStringLiteral("Zorvadex.dll")));
    {
        // The block closes the registry object, and with it the key, before the function under
        // test opens the same key.
        TRegistry R;
        R.SetRootKey(HKEY_CURRENT_USER);
        ASSERT_TRUE(R.OpenKey(Chave, false));
        // The value is named after the program file set in SetUp.
        EXPECT_EQ(R.ReadInteger(QStringLiteral("Programa")), 11000);
        // A different number is written, so that a second writing of 11000 would be noticed.
        R.WriteInteger(QStringLiteral("Programa"), 7);
    }
    EXPECT_FALSE(nFrmMenu_U::GravarEmulacaoNavegador()) << "a value there is kept";
    {
        TRegistry R;
        R.SetRootKey(HKEY_CURRENT_USER);
        ASSERT_TRUE(R.OpenKey(Chave, false));
        EXPECT_EQ(R.ReadInteger(QStringLiteral("Programa")), 7);
        // Removed so that later tests find no value from this one.
        R.DeleteValue(QStringLiteral("Programa"));
    }
    // Menu is given a new form below, which TearDown then deletes.
    delete Menu;
    EXPECT_FALSE(nUtilDll::DllCarregada(QStringLiteral("Zorvadex.dll"))) << "unloaded with the form";

    // A program of module 18 does not load it.
    const Byte Baixo = nUtilModulo::FnPerModuloLow;
    // The module number is global; it is changed just for this activation and restored before the
    // checks.
    nUtilModulo::FnPerModuloLow = 18;
    Menu = rtl::CreateForm<TnFrmMenu>(nullptr);
    rtl::Application().SetMainForm(Menu);
    Ativar();
    nUtilModulo::FnPerModuloLow = Baixo;
    EXPECT_FALSE(nUtilDll::DllCarregada(QStringLiteral("Zorvadex.dll")));
    QFile::remove(NoPrograma(QStringLiteral("libZorvadex.so")));
}

// ---- actShowForm: the selection check and record forms -------------------------------------

class TfrmAbrirTeste : public TnFrm {
    TARNEX_CLASS(TfrmAbrirTeste, TnFrm)
public:
    using TnFrm::TnFrm;
};
TARNEX_IMPLEMENT_CLASS(TfrmAbrirTeste) {}

class TfrmCadMenuTeste : public TnFrmCadastro {
    TARNEX_CLASS(TfrmCadMenuTeste, TnFrmCadastro)
public:
    explicit TfrmCadMenuTeste(TComponent* AOwner = nullptr) : TnFrmCadastro(AOwner) {}
};
TARNEX_IMPLEMENT_CLASS(TfrmCadMenuTeste) {}

TEST_F(FrmMenuTest, ARefusedSelectionOpensNothing) {
    nUtilForm::RegistrarClasse(TfrmAbrirTeste::StaticClass());
    // A local guard removes the class again even when a failed ASSERT leaves the test early.
    struct TDesregistrar {
        ~TDesregistrar() { nUtilForm::DesregistrarClasse(TfrmAbrirTeste::StaticClass()); }
    } Desregistrar;
    TConexaoSelecaoRecusada Ambiente;
    TDMSelecaoRecusada* Sel = Ambiente.Selecao;
    // The parameter exists but is empty, so the check named in the action's SetVerificaSelecao has
    // to ask, and it is refused.
    Sel->CriarParam(QStringLiteral("CodigoEmpresa"), QVariant());
    Menu->Show();
    auto* Acao = new TnAction(Menu);
    Acao->SetName(QStringLiteral("actTfrmAbrirTeste"));
    Acao->SetVerificaSelecao(QStringLiteral("CodigoEmpresa"));
    Acao->SetActionList(Menu->nActionList());
    // Taken before the call, so that a form created and left hidden would show up in the count
    // too.
    const int Forms = rtl::Screen().FormCount();

    Menu->actShowForm(Acao);
    EXPECT_EQ(Sel->Perguntas, 1) << "asked once, by the menu";
    EXPECT_EQ(nUtilForm::AcharForm(QStringLiteral("frmfrmAbrirTeste")), nullptr);
    EXPECT_EQ(rtl::Screen().FormCount(), Forms);
    TMdiClient* Cliente = rtl::FindMDIClient(Menu);
    // No child has been opened, so the client area may not have been created yet; both cases are
    // accepted.
    EXPECT_TRUE(Cliente == nullptr || Cliente->MDIChildCount() == 0);

    // With the selection made the same action opens its form.
    Sel->CriarParam(QStringLiteral("CodigoEmpresa"), 7);
    Menu->actShowForm(Acao);
    // The form's name is "frm" plus the class name without its T, hence the doubled frm.
    TCustomForm* Form = nUtilForm::AcharForm(QStringLiteral("frmfrmAbrirTeste"));
    ASSERT_NE(Form, nullptr);
    EXPECT_TRUE(Form->Visible());
    // Still 1: a parameter that already has a value is accepted without another question.
    EXPECT_EQ(Sel->Perguntas, 1);
    // The form shown by the factory is the main form's only child, maximised.
    Cliente = rtl::FindMDIClient(Menu);
    ASSERT_NE(Cliente, nullptr);
    ASSERT_EQ(Cliente->MDIChildCount(), 1);
    EXPECT_EQ(Cliente->MDIChildren(0), Form);
    EXPECT_EQ(Form->WindowState(), wsMaximized);
    delete Form;
}

TEST_F(FrmMenuTest, ARecordFormOpenedFromTheMenuFreesItsModule) {
    // The class must be registered, because the action identifies it only by the name that follows
    // "act".
    nUtilForm::RegistrarClasse(TfrmCadMenuTeste::StaticClass());
    Menu->Show();
    auto* Acao = new TnAction(Menu);
    Acao->SetName(QStringLiteral("actTfrmCadMenuTeste"));
    Acao->SetActionList(Menu->nActionList());
    Menu->actShowForm(Acao);
    auto* Form = dynamic_cast<TnFrmCadastro*>(nUtilForm::AcharForm(QStringLiteral("frmfrmCadMenuTeste")));
    ASSERT_NE(Form, nullptr);
    // The menu marks the form it opens as allowed to free its data module; a form constructed
    // directly, as below, lacks that mark.
    EXPECT_TRUE(Form->PodeDestruirDM());
    // A record form made elsewhere keeps its module.
    auto Outro = std::make_unique<TnFrmCadastro>(nullptr, Acao);
    EXPECT_FALSE(Outro->PodeDestruirDM());
    // The form is deleted before its class is unregistered.
    delete Form;
    nUtilForm::DesregistrarClasse(TfrmCadMenuTeste::StaticClass());
}

}  // namespace
