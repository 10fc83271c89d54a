// The product login form: the list order, the connections file and its enciphered password, and
// the login of a connection module on embedded Firebird: typed in the form, unasked with "/Auto",
// left with "Sair", failing on an unreachable database, and the rights module's login-only use.
#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <QStringList>
#include <memory>

#include "core/nTipos.h"
#include "core/nUtilCripto.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "launcher/nFrmConfigConexaoPrelvo_U.h"
#include "launcher/nFrmLoginPrelvo_U.h"
#include "launcher/nFrmLoginTarnex_U.h"
#include "platform/db/FDConnection.h"
#include "platform/rtl/CodePage.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/StdCtrls.h"
#include "tests/data/BancosTeste.h"
#include "tests/launcher/LauncherTeste.h"

namespace {

using launcherteste::Escrever;
using launcherteste::Pasta;

// The ordering works on plain text without a form, so this test does without the fixture and its
// database.
TEST(nFrmLoginTarnexOrdem, ListOrderIgnoresCaseAndAccents) {
    struct Caso {
        QString Entrada;
        QString Esperado;
    };
    // Entries may be separated by "\n" or "\r\n"; the result uses "\r\n" and has no break at the
    // end. Escrita comes before Ética because, accents aside, "s" precedes "t". In the third row
    // all entries are equal by that rule, and the code points of the first letter decide: e, then
    // É, then é.
    const Caso Casos[] = {
        {"Fiscal\r\nContabil", "Contabil\r\nFiscal"},
        {"fiscal\nÉtica\nEscrita\nContábil\n", "Contábil\r\nEscrita\r\nÉtica\r\nfiscal"},
        // equal but for case or accents: a fixed order, by the text itself
        {"ética\r\nÉtica\r\netica", "etica\r\nÉtica\r\nética"},
        {"", ""},
    };
    for (const Caso& C : Casos) {
        EXPECT_EQ(TnFrmLoginTarnex::OrdenarLista(C.Entrada), C.Esperado) << C.Entrada.toStdString();
    }
}

// Each test gets its own embedded database and connection module. Conexoes writes the files the
// login form reads, Logar runs the whole login, and the outcome is then read from DM and from the
// settings file.
class nFrmLoginTarnexTest : public launcherteste::TFixture {
protected:
    void SetUp() override {
        launcherteste::TFixture::SetUp();
        // The process id and a counter make the name unique, for example login_1234_1.fdb and
        // login_1234_2.fdb, so that neither tests in one run nor parallel runs share a database.
        static int Sequencia = 0;
        Banco = testutil::RequireEnv("TARNEX_TEST_FB_DIR") +
                QStringLiteral("/login_%1_%2.fdb").arg(getpid()).arg(++Sequencia);
        bancoteste::CriarFirebirdEmbutido(Banco, {QStringLiteral("create table T (A integer)")});
        DM = std::make_unique<TnDMConexao>();
        DM->ModoTeste = true;
        DM->TransacoesVerificadas = true;
        DM->VersaoBibliotecaCliente = QStringLiteral("-");
        DM->CharsetVerificado = true;
        // The unit's global pointer is set to the same module the tests use, so code that goes
        // through the global sees it too. DM keeps the ownership.
        nDMConexao_U::nDMConexao = DM.get();
    }
    void TearDown() override {
        // The module goes first because its connection may still hold the database open. The
        // connection definition is kept by the shared manager under a fixed name and would
        // otherwise carry this test's database into the next one. The base fixture is torn down
        // last, the reverse of SetUp.
        DM.reset();
        FDManager().DeleteConnectionDef(QStringLiteral("tarnex"));
        QFile::remove(Banco);
        nTipos::ResetTipoConAtual();
        launcherteste::TFixture::TearDown();
    }
    // Two connections: "Demonstração" on the test database, "Quebrada" on a missing file.
    void Conexoes() {
        // The password is enciphered before it is written, because the form deciphers what it
        // reads. Passing all three values to one arg call replaces the markers in a single pass,
        // so a percent sign inside a path is not taken for another marker. Quebrada is written
        // first, out of order, to give the sorting something to do.
        Escrever(QStringLiteral("Tarnex.Conexao.ini"),
                 QStringLiteral("[Quebrada]\r\nDriveName=FIREBIRD\r\nBaseDados=%1/nao_existe.fdb\r\n"
                                "UsuarioBancoDados=SYSDBA\r\n"
                                "[Demonstração]\r\nDriveName=FIREBIRD\r\nBaseDados=%2\r\n"
                                "UsuarioBancoDados=SYSDBA\r\nSenhaUsuarioBancoDados=%3\r\n")
                     .arg(testutil::RequireEnv("TARNEX_TEST_FB_DIR"), Banco,
                          nFrmLoginTarnex_U::CifrarSenha(QStringLiteral("masterkey"))));
        Escrever(QStringLiteral("Tarnex.Pacotes.ini"),
                 QStringLiteral("[Pacotes]\r\nFiscal=f.pkg\r\nContabil=c.pkg\r\n"));
    }
    // Only the form's class is passed on. The form is created and gone again by the time this
    // returns, which is why the tests look for the results in DM.
    void Logar() { nFrmLoginTarnex_U::Logar(*DM, TnFrmLoginClass::Of<TnFrmLoginPrelvo>()); }

    QString Banco;
    std::unique_ptr<TnDMConexao> DM;
};

TEST_F(nFrmLoginTarnexTest, ConnectionsListedAndTheSectionReadIntoTheProperties) {
    Conexoes();
    Escrever(QStringLiteral("Tarnex.ini"),
             QStringLiteral("[Login]\r\nConexao=demonstração\r\nUsuario=ana\r\n"));
    std::unique_ptr<TnFrmLoginTarnex> F(rtl::CreateForm<TnFrmLoginTarnex>(nullptr));
    EXPECT_EQ(F->nCBoxConexao->Items()->Text(), QStringLiteral("Demonstração\r\nQuebrada\r\n"));
    // The saved name is in lower case; the box finds it regardless and shows it as the connections
    // file spells it.
    EXPECT_EQ(F->nCBoxConexao->Text(), QStringLiteral("Demonstração"));
    EXPECT_EQ(F->nEdUsuario->Text(), QStringLiteral("ana"));
    ASSERT_TRUE(F->AplicarConexao(QStringLiteral("Demonstração")));
    EXPECT_EQ(F->NomeConexao(), QStringLiteral("Demonstração"));
    EXPECT_EQ(F->DriveName(), QStringLiteral("FIREBIRD"));
    EXPECT_EQ(F->BaseDados(), Banco);
    EXPECT_EQ(F->UsuarioBancoDados(), QStringLiteral("SYSDBA"));
    EXPECT_EQ(F->SenhaUsuarioBancoDados(), QStringLiteral("masterkey"));

    // An unknown name raises no exception. The call returns false and leaves the reason in
    // LoginError.
    EXPECT_FALSE(F->AplicarConexao(QStringLiteral("Outra")));
    EXPECT_EQ(F->LoginError(), QStringLiteral("A conexão \"Outra\" não está configurada."));
}

TEST_F(nFrmLoginTarnexTest, SwitchesChooseConnectionAndUser) {
    Conexoes();
    Escrever(QStringLiteral("Tarnex.ini"), QStringLiteral("[Login]\r\nConexao=Quebrada\r\nUsuario=ana\r\n"));
    // Both switches contradict the saved values and must win. The upper-case name also checks that
    // ignoring case works for letters beyond ASCII, such as Ç and Ã.
    rtl::SetParams({"/Con:DEMONSTRAÇÃO", "/Usu:joao"});
    std::unique_ptr<TnFrmLoginTarnex> F(rtl::CreateForm<TnFrmLoginTarnex>(nullptr));
    EXPECT_EQ(F->nCBoxConexao->Text(), QStringLiteral("Demonstração"));
    EXPECT_EQ(F->nEdUsuario->Text(), QStringLiteral("joao"));
    EXPECT_FALSE(F->ChecarAutoConectar());  // no "/Auto"
}

TEST_F(nFrmLoginTarnexTest, TypedLoginConnectsAndKeepsTheChoices) {
    Conexoes();
    // The script is queued before Logar, which blocks while the form is open. The cast to a
    // reference throws if another kind of form turns up, so the steps cannot run against the wrong
    // window.
    Script.ExpectModal().Do([](TModalWindow& W) {
        auto& F = dynamic_cast<TnFrmLoginPrelvo&>(W);
        // Connection and module are selected before the click, because the click connects at once.
        // The result becomes mrOk only if that succeeded.
        F.nCBoxConexao->SetItemIndex(F.nCBoxConexao->Items()->IndexOf(QStringLiteral("Demonstração")));
        F.nCBoxSelecModulo->SetItemIndex(F.nCBoxSelecModulo->Items()->IndexOf(QStringLiteral("Fiscal")));
        TLiveWindow Janela(W);
        Janela.Type(QStringLiteral("nEdUsuario"), QStringLiteral("ana"));
        Janela.Type(QStringLiteral("nEdSenha"), QStringLiteral("demo"));
        Janela.Click(QStringLiteral("nBtnConectar"));
        EXPECT_EQ(Janela.ModalResult(), mrOk);
    });
    Logar();
    ASSERT_TRUE(DM->nSQLConnection->Connected());
    EXPECT_EQ(DM->NomeConexao, QStringLiteral("Demonstração"));
    EXPECT_EQ(DM->Usuario(), QStringLiteral("ana"));
    EXPECT_EQ(DM->Senha(), QStringLiteral("demo"));
    EXPECT_EQ(DM->PacotesRegistrados(), QStringList{"f.dll"});
    // The three choices are kept for the next start, while the typed password is not among the
    // saved keys.
    EXPECT_EQ(Secao("Tarnex.ini", "Login"),
              (QStringList{"Conexao=Demonstração", "Usuario=ana", "Modulo=Fiscal"}));
}

TEST_F(nFrmLoginTarnexTest, AutomaticLoginConnectsWithoutAsking) {
    Conexoes();
    // No window is scripted, so a form or message appearing here would fail the test.
    rtl::SetParams({"/Auto", "/Con:Demonstração", "/Usu:ana"});
    Logar();
    ASSERT_TRUE(DM->nSQLConnection->Connected());
    EXPECT_EQ(DM->Usuario(), QStringLiteral("ana"));
    // "Todos": the packages of every module.
    EXPECT_EQ(DM->PacotesRegistrados(), (QStringList{"c.dll", "f.dll"}));
    EXPECT_EQ(Secao("Tarnex.ini", "Login"),
              (QStringList{"Conexao=Demonstração", "Usuario=ana", "Modulo=Todos"}));
}

TEST_F(nFrmLoginTarnexTest, AutomaticLoginToAnUnknownConnectionShowsTheForm) {
    Conexoes();
    rtl::SetParams({"/Auto", "/Con:Outra"});
    // The automatic login cannot go on without a configured connection, so it falls back to
    // asking. Cancelling the form then ends the login unconnected.
    Script.ExpectModal().Cancel();
    Logar();
    EXPECT_FALSE(DM->nSQLConnection->Connected());
}

TEST_F(nFrmLoginTarnexTest, LeavingTheLoginConnectsNothingButTheModuleIsStillFilled) {
    Conexoes();
    Script.ExpectModal().Do([](TModalWindow& W) { TLiveWindow(W).Click(QStringLiteral("nBtnSair")); });
    Logar();
    EXPECT_FALSE(DM->nSQLConnection->Connected());
    // The folder arrives through the form's destruction, which happens however the form was left.
    // Saving belongs to a successful login, so no settings file may appear.
    EXPECT_EQ(DM->DirBaseDll, Pasta() + "Relatorio/DLL");
    EXPECT_FALSE(QFile::exists(Pasta() + "Tarnex.ini"));
}

TEST_F(nFrmLoginTarnexTest, UnreachableDatabaseGivesTheModulesMessageAndEnds) {
    Conexoes();
    rtl::SetParams({"/Auto", "/Con:Quebrada", "/Usu:ana"});
    // Just one message is scripted and no form, so after a failed automatic connect the login has
    // to end without asking. The record count below confirms it.
    Script.ExpectMessage();  // the connection module's message about the failed connect
    Logar();
    EXPECT_FALSE(DM->nSQLConnection->Connected());
    // The form went all the same and handed its values on.
    EXPECT_EQ(DM->DirBaseFontes(), Pasta() + "Relatorio/DLL");
    EXPECT_EQ(DM->PacotesRegistrados(), (QStringList{"c.dll", "f.dll"}));
    ASSERT_EQ(Script.Records().size(), 1u);
    EXPECT_TRUE(Script.Records()[0].Text.contains(QStringLiteral("nao_existe.fdb")))
        << Script.Records()[0].Text.toStdString();
}

TEST_F(nFrmLoginTarnexTest, TypedLoginRetriesAfterAFailedConnect) {
    Conexoes();
    // One scripted window covers all three attempts, because the form must stay open after each
    // failure.
    Script.ExpectModal().Do([](TModalWindow& W) {
        auto& F = dynamic_cast<TnFrmLoginPrelvo&>(W);
        TLiveWindow Janela(W);
        // No connection chosen: the form says so and stays.
        F.nCBoxConexao->SetItemIndex(-1);
        // This first attempt is reported on the form's own label and not in a message box.
        Janela.Click(QStringLiteral("nBtnConectar"));
        EXPECT_EQ(F.LoginError(), QStringLiteral("Escolha uma conexão."));
        EXPECT_EQ(F.nLbMensagem->Caption(), QStringLiteral("Escolha uma conexão."));
        F.nCBoxConexao->SetItemIndex(F.nCBoxConexao->Items()->IndexOf(QStringLiteral("Quebrada")));
        Janela.Click(QStringLiteral("nBtnConectar"));
        // mrNone is what keeps a modal form open. Any other result here would have closed it
        // before the third attempt.
        EXPECT_EQ(Janela.ModalResult(), mrNone);
        EXPECT_TRUE(F.LoginError().contains(QStringLiteral("nao_existe.fdb")));
        F.nCBoxConexao->SetItemIndex(F.nCBoxConexao->Items()->IndexOf(QStringLiteral("Demonstração")));
        Janela.Click(QStringLiteral("nBtnConectar"));
        EXPECT_EQ(Janela.ModalResult(), mrOk);
    });
    // This is for the second attempt alone, the one that really tries to reach a database and
    // fails. It has to be queued before Logar as well.
    Script.ExpectMessage();
    Logar();
    EXPECT_TRUE(DM->nSQLConnection->Connected());
}

TEST_F(nFrmLoginTarnexTest, SettingsButtonOpensTheLaunchersSettingsAndRefreshesTheList) {
    Escrever(QStringLiteral("Tarnex.Pacotes.ini"), QStringLiteral("[Pacotes]\r\nFiscal=f.pkg\r\n"));
    std::unique_ptr<TnFrmLoginPrelvo> F(rtl::CreateForm<TnFrmLoginPrelvo>(nullptr));
    // Without a connections file the list starts empty, so the entry found after the dialog can
    // only have come from it.
    EXPECT_EQ(F->nCBoxConexao->Items()->Count(), 0);
    Script.ExpectModal(QStringLiteral("Tarnex - Gerador de Relatórios - Configurações"))
        .Answer(mrCancel)
        .Do([this](TModalWindow& W) {
            // The cast also checks that the button opens the launcher's settings form and not just
            // the product's.
            auto& Config = dynamic_cast<TnFrmConfigConexaoPrelvo&>(W);
            Config.nCBoxConexao->SetText(QStringLiteral("Nova"));
            Config.nEdBaseDados->SetText(Banco);
            TLiveWindow(W).Click(QStringLiteral("nBtnGravar"));
        });
    F->nBtnConfigurar->Click();
    EXPECT_EQ(F->nCBoxConexao->Items()->Text(), QStringLiteral("Nova\r\n"));
    // The refreshed list selects the new connection by itself, although nothing was selected
    // before.
    EXPECT_EQ(F->nCBoxConexao->ItemIndex(), 0);
    EXPECT_TRUE(F->AplicarConexao(QStringLiteral("Nova")));
    EXPECT_EQ(F->BaseDados(), Banco);
}

TEST_F(nFrmLoginTarnexTest, LoginOnlyModeAsTheRightsModuleUsesIt) {
    // The owner is an ordinary component, so there is no connection module to fill. It is declared
    // before the form and so is destroyed after it.
    TComponent Dono;
    // The form is created through its class reference and handled through the base type
    // TnFrmLogin, so the test uses no more than that type offers outside the callback.
    std::unique_ptr<TnFrmLogin> F(TnFrmLoginClass::Of<TnFrmLoginPrelvo>().Create(&Dono));
    F->SetUsuarioSistema(QStringLiteral("ana"));
    F->setSomenteLogin(true);
    // User and error text are set before the form is shown and must appear in its edit and label,
    // as when a user is asked again after a refused password.
    F->SetLoginError(QStringLiteral("Usuário ou Senha inválida!!"));
    Script.ExpectModal().Do([](TModalWindow& W) {
        auto& Form = dynamic_cast<TnFrmLoginPrelvo&>(W);
        EXPECT_EQ(Form.nEdUsuario->Text(), QStringLiteral("ana"));
        EXPECT_EQ(Form.nLbMensagem->Caption(), QStringLiteral("Usuário ou Senha inválida!!"));
        TLiveWindow Janela(W);
        Janela.Type(QStringLiteral("nEdSenha"), QStringLiteral("nova"));
        // No connection is configured or chosen here, and still the click must be accepted: in
        // this mode the form only collects user and password for the caller to check.
        Janela.Click(QStringLiteral("nBtnConectar"));
    });
    F->ShowModal();
    // The values are read after the form has closed, so it has to stay alive until then.
    EXPECT_TRUE(F->LoginOk());
    EXPECT_EQ(F->UsuarioSistema(), QStringLiteral("ana"));
    EXPECT_EQ(F->SenhaUsuarioSistema(), QStringLiteral("nova"));
}

}  // namespace
