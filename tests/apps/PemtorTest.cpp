// Pemtor, the report launcher: its decisions (the rights gate, the report file the command line
// names, the report-loading switch), the start-up's early ways out, and the program as a user
// meets it on the demo installation scripts/demo-report writes: the login form, the report
// window, F9, the toolbar's save, the refusal of a user without the launcher's right. The main
// block runs in-process on the offscreen platform with the desktop interaction service.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>
#include <vector>

#include "TarnexPaths.h"
#include "apps/pemtor/Pemtor.h"
#include "core/nUtil/Produto.h"
#include "data/connection/nDMConexao_U.h"
#include "designer/frmnrwReportDialog.h"
#include "launcher/nFrmLoginPrelvo_U.h"
#include "launcher/nFrmLoginTarnex_U.h"
#include "launcher/nPemtorInicio.h"
#include "platform/os/Process.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Buttons.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/StdCtrls.h"
#include "queryeditor/npqFrmParams.h"
#include "queryeditor/npqQueryEditor.h"
#include "query/npqClass/npqModel.h"
#include "report/nrwClass.h"
#include "runners/nDMDBXDataModel_U.h"
#include "tests/apps/LorvikApoio.h"
#include "tests/support/TestUtil.h"
#include "tests/support/Usuario.h"
#include "ui/nMessageDlg_U.h"
#include "viewer/nrwPageStore.h"
#include "viewer/nrwPreview.h"
#include "viewer/nrwView.h"

namespace {

// gtest prints a std::string as readable text, which it does not do for a QString, so comparisons
// go through this.
std::string S(const QString& Text) {
    return Text.toStdString();
}

// Joining with '|' lets one assertion check a list's content and order: ID and CLIENTE become
// "ID|CLIENTE". An empty list and a list holding one empty string both give "", so the two cannot
// be told apart here.
std::string S(const QStringList& Lista) {
    return Lista.join(u'|').toStdString();
}

// ---- Decisions ----------------------------------------------------------------------------------

TEST(PemtorDecisoes, TheGateLetsAdministratorsAndHoldersOf56Only) {
    // One row of the truth table: the three inputs of PodeUsar and the answer expected.
    struct TCaso {
        bool LoginOk, Administrador;
        Word Direito;
        bool Passa;
    };
    // Together the rows ask for LoginOk && (Administrador || Direito == 56). 55 is the near miss
    // beside 56, and the rights 0 and 1 pass with the administrator flag alone.
    const TCaso Casos[] = {
        {true, false, 56, true},   {true, false, 1, false},  // 1: a right without an entry
        {true, false, 55, false},  {true, false, 0, false},  {true, true, 1, true},
        {true, true, 0, true},     {false, true, 56, false},  // a user not loaded: even an administrator
        {false, false, 56, false},
    };
    for (const TCaso& C : Casos) {
        // The streamed values identify the failing row: {true, false, 56} is printed as "1056".
        EXPECT_EQ(nPemtorInicio::PodeUsar(C.LoginOk, C.Administrador, C.Direito), C.Passa)
            << C.LoginOk << C.Administrador << C.Direito;
    }
    EXPECT_EQ(S(nPemtorInicio::Direito), "dirPemtor");
}

TEST(PemtorDecisoes, TheReportIsTheFirstArgumentNamingAnExistingFile) {
    const QString Pasta = testutil::TempPath(QStringLiteral("argumentos"));
    QDir().mkpath(Pasta);
    const QString R = Pasta + QStringLiteral("/r.nrw");
    const QString Sx = Pasta + QStringLiteral("/s.nrw");
    const QString Link = Pasta + QStringLiteral("/ligacao.nrw");
    testutil::WriteAll(R, "x");
    testutil::WriteAll(Sx, "x");
    // QFile::link does not replace an existing name, so a link left by an earlier run would make
    // the assertion below fail.
    QFile::remove(Link);
    ASSERT_TRUE(QFile::link(R, Link));
    struct TCaso {
        QStringList Argumentos;
        QString Relatorio;
    };
    // In the first row "/Auto" is no file and missing.nrw does not exist, so R is the first match
    // and Sx behind it is ignored. The second row swaps the two files to show that position
    // decides, not the name. Without a match the answer is an empty string, and a link comes back
    // under its own path, not its target's.
    const TCaso Casos[] = {
        {{QStringLiteral("/Auto"), Pasta + QStringLiteral("/missing.nrw"), R, Sx}, R},
        {{Sx, R}, Sx},
        {{QStringLiteral("/Auto"), QStringLiteral("/Con:Base")}, QString()},
        {{}, QString()},
        {{Pasta}, QString()},  // a folder is no report
        {{Link}, Link},        // links followed
    };
    for (const TCaso& C : Casos)
        EXPECT_EQ(S(nPemtorInicio::EscolherRelatorio(C.Argumentos)), S(C.Relatorio)) << S(C.Argumentos);
}

TEST(PemtorDecisoes, ReportLoadingIsOnUnlessTheSwitchSaysNo) {
    struct TCaso {
        QStringList Argumentos;
        bool Carregar;
    };
    // The rows fix how the switch is read: '/', '-' and '\' all introduce it, case does not
    // matter, and "Não" counts with or without its accent. "/CarRelX:Não" shows that the name must
    // match whole, not just by its beginning. Without the switch, loading stays on.
    const TCaso Casos[] = {
        {{}, true},
        {{QStringLiteral("/CarRel:Sim")}, true},
        {{QStringLiteral("/CarRel:Não")}, false},
        {{QStringLiteral("-carrel:nao")}, false},
        {{QStringLiteral("/Auto"), QStringLiteral("\\CARREL:NÃO")}, false},
        {{QStringLiteral("/CarRelX:Não")}, true},
    };
    for (const TCaso& C : Casos)
        EXPECT_EQ(nPemtorInicio::CarregarRelatorios(C.Argumentos), C.Carregar) << S(C.Argumentos);
}

// ---- Early ways out -----------------------------------------------------------------------------

struct TFimPrograma {
    Integer Codigo;
};

// Fixture for runs that end before any form is needed. A test replaces single steps in Passos,
// calls Executar and compares Registro, the names of the steps in the order they ran.
class PemtorInicio : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(rtl::InteractionInstalled());
        // A real halt would end the whole test process. Throwing instead unwinds through Executar,
        // so its shutdown steps still run and are logged before the test catches the exit code.
        rtl::SetHaltHandler([](Integer Codigo) { throw TFimPrograma{Codigo}; });
        Passos.Registro = [this](const QString& P) { Registro << P; };
    }
    void TearDown() override {
        // The halt handler and the parameters belong to the whole process; left in place, they
        // would reach the tests that run later.
        rtl::ResetHalt();
        rtl::ResetParams();
        // A form or data module still registered here was not freed by the shutdown, and it would
        // spoil the counts of later tests too.
        EXPECT_EQ(rtl::Screen().FormCount(), 0);
        EXPECT_EQ(rtl::Screen().DataModuleCount(), 0);
    }

    nPemtorInicio::TPassos Passos;
    QStringList Registro;
};

TEST_F(PemtorInicio, WithoutTheClientDatasetEngineNothingRuns) {
    // With this check failing, Executar returns 0 normally and the halt handler is not used. The
    // log ends at this step, without even the shutdown entries, while the application title has
    // already been set.
    Passos.ChecarMidas = [] { return false; };
    EXPECT_EQ(nPemtorInicio::Executar(Passos), 0);
    EXPECT_EQ(S(Registro), "Inicio|ChecarMidas");
    EXPECT_EQ(S(rtl::Application().Title()), "Tarnex - Gerador de Relatórios");
}

TEST_F(PemtorInicio, ALoginThatDoesNotConnectEndsTheProgramWithoutTheRightsModule) {
    bool Avisado = false;
    // This login returns without opening the connection, which is the condition that makes the
    // connection module end the program.
    Passos.Login = [](TnDMConexao&) {};
    Passos.Avisar = [&](const QString&) { Avisado = true; };
    try {
        nPemtorInicio::Executar(Passos);
        // Reached when Executar returns instead of halting. ADD_FAILURE does not leave the test,
        // so the log below is still compared and shows how far the run got.
        ADD_FAILURE() << "the program did not end";
    } catch (const TFimPrograma& Fim) {
        EXPECT_EQ(Fim.Codigo, 0);
    }
    EXPECT_FALSE(Avisado);
    // Ended in the connection module's constructor; the shutdown still frees what was made.
    EXPECT_EQ(S(Registro), "Inicio|ChecarMidas|nDMImage|Splash|Login|Run|DestruirUtilitarios|"
                           "Liberar TnDMImagePemtor|FecharPacotes");
    // The constructor did not finish, so the log has neither "nDMConexao" nor "Liberar
    // TnDMConexao". The global pointer must be null as well, or later code would reach a module
    // that was never completed.
    EXPECT_EQ(nDMConexao_U::nDMConexao, nullptr);
}

// Before anything else: a display no X server answers on is named in one line on stderr and the
// exit code is not zero, so Qt never gets to abort on it.
TEST(PemtorTela, AnUnreachableDisplayIsNamedInOneLineAndFails) {
    for (const lorvikteste::TTelaInalcancavel& Caso : lorvikteste::TelasInalcancaveis) {
        // All the cases share the assertions below; the trace adds the display and platform of the
        // failing one to the message.
        SCOPED_TRACE(std::string(Caso.Tela) + " " + Caso.Plataforma);
        // An empty answer means the display can be reached, so the refusal cannot be provoked.
        // GTEST_SKIP returns from the test, so the cases after this one are not tried either.
        if (rtl::UnreachableDisplay(QString(), QString::fromLatin1(Caso.Tela), QString()).isEmpty())
            GTEST_SKIP() << "an X server answers on " << Caso.Tela;
        // The program runs as a process of its own, because the exit code and the two output
        // streams are what is being tested.
        const testutil::TExecucao R = lorvikteste::RodarProgramaSemTela(
            QStringLiteral(PEMTOR_PROGRAMA), {QStringLiteral("/Auto")}, lorvikteste::AmbienteDaTela(Caso));
        // Standard output must be empty and standard error must equal the one line exactly, so an
        // extra message from Qt would also fail the test.
        EXPECT_EQ(R.Codigo, 2);
        EXPECT_EQ(S(R.Saida), "");
        EXPECT_EQ(R.Erros, QStringLiteral("Pemtor: a tela %1 não responde.\n").arg(QString::fromLatin1(Caso.Tela)))
            << S(R.Erros);
    }
}

// ---- On the demo installation -------------------------------------------------------------------

// The demo installation and its database, written once for the suite.
class PemtorDemo : public ::testing::Test {
protected:
    // Runs once, before the first fixture object exists, which is why the two paths it fills are
    // static. Instalacao is set only after the script succeeded, so an empty value tells SetUp
    // that there is no installation.
    static void SetUpTestSuite() {
        Saida = testutil::TempPath(QStringLiteral("pemtor-demo/Demonstracao.nhz"));
        const testutil::TExecucao Script = lorvikteste::RodarScriptDemo(Saida);
        ASSERT_EQ(Script.Codigo, 0) << S(Script.Erros);
        // The installation lies beside the output file: ".../pemtor-demo/Demonstracao.nhz" gives
        // ".../pemtor-demo/pemtor".
        Instalacao = QFileInfo(Saida).absolutePath() + QStringLiteral("/pemtor");
    }

    void SetUp() override {
        ASSERT_FALSE(Instalacao.isEmpty());
        ASSERT_FALSE(rtl::InteractionInstalled());
        const QString Sidecar = nUtil::ArquivoPrograma() + QStringLiteral(".versioninfo");
        QFile::remove(Sidecar);
        // The installed program's product comes from the program registry; the test program's
        // from its version information.
        testutil::WriteAll(Sidecar, "[041604E4]\r\nProductName=Tarnex\r\nModulo=Modulo000;Modulo001\r\n");
        // Must follow the writing of the version information, so that the product is worked out
        // again from the new text.
        nUtil::ReiniciarProduto();
        // A fixed density keeps the layout of the forms independent of the machine's screen;
        // TearDown sets it back to 0.
        rtl::Screen().SetPixelsPerInch(96);
        // The model is read once per process: every run here reads it again.
        nDMDBXDataModel_U::ReiniciarCarregado();
        // Kept before the folder is changed. The working folder belongs to the process, and
        // TearDown puts it back for the tests that follow.
        FDirAnterior = QDir::currentPath();
        // Started from the installation's parent folder: the connection then makes the program
        // folder the working folder, so a relative report name must be taken before.
        QDir::setCurrent(QFileInfo(Instalacao).absolutePath());
        Passos.Registro = [this](const QString& P) { Registro << P; };
    }
    void TearDown() override {
        QDir::setCurrent(FDirAnterior);
        rtl::ResetParams();
        rtl::Screen().SetPixelsPerInch(0);
        EXPECT_FALSE(rtl::InteractionInstalled());
        EXPECT_EQ(rtl::Screen().DataModuleCount(), 0);
        EXPECT_EQ(rtl::Screen().FormCount(), 0);
    }

    // Runs the whole program in this process and returns its exit code. The user's steps must have
    // been queued with Quando before this call.
    int Rodar(const QStringList& Argumentos) {
        // argc and argv point into this object, so it has to live until PemtorMain has returned.
        testutil::TArgv Argv(Argumentos);
        // The user must be waiting beforehand: PemtorMain does not return until the program ends,
        // and its windows need someone to answer them meanwhile.
        Usuario.Iniciar();
        const int Codigo = PemtorMain(Argv.argc(), Argv.argv(), Passos);
        // The exit code alone could be right although an expected window did not appear, so the
        // script must also report no failures and have reached its end.
        EXPECT_EQ(S(Usuario.Falhas()), "");
        EXPECT_TRUE(Usuario.Terminou());
        return Codigo;
    }

    // The login form: the demo connection, the module "Vendas", the user and "demo", "Conectar".
    void Logar(const QString& Nome, const QString& Palavra = QStringLiteral("demo")) {
        // This only queues the step; it runs later, inside Rodar. The name and password are
        // captured by value because Logar has returned by then.
        Usuario.Quando("o login", testutil::Formulario<TnFrmLoginPrelvo>(), [Nome, Palavra](QWidget& J) {
            auto& F = testutil::FormDe<TnFrmLoginPrelvo>(J);
            auto* Conexoes = qobject_cast<QComboBox*>(F.nCBoxConexao->Widget());
            auto* Modulos = qobject_cast<QComboBox*>(F.nCBoxSelecModulo->Widget());
            // A failed ASSERT leaves this step only, not the test, so the rest of the form is then
            // not filled in and the button is not clicked.
            ASSERT_NE(Conexoes, nullptr);
            ASSERT_NE(Modulos, nullptr);
            // findText gives -1 for a missing entry, and setting that index would clear the
            // selection, hence the check for 0 or more.
            const int Demo = Conexoes->findText(QStringLiteral("Demonstracao"));
            ASSERT_GE(Demo, 0);
            Conexoes->setCurrentIndex(Demo);
            ASSERT_EQ(S(Modulos->itemText(0)), "Todos");
            const int Vendas = Modulos->findText(QStringLiteral("Vendas"));
            ASSERT_GE(Vendas, 0);
            Modulos->setCurrentIndex(Vendas);
            // This local hides the fixture's member of the same name; the lambda does not capture
            // the fixture, so the member is out of reach here anyway.
            auto* Usuario = qobject_cast<QLineEdit*>(F.nEdUsuario->Widget());
            auto* Senha = qobject_cast<QLineEdit*>(F.nEdSenha->Widget());
            ASSERT_NE(Usuario, nullptr);
            ASSERT_NE(Senha, nullptr);
            // Typing adds to the text already in the field, so any value filled in beforehand has
            // to go first.
            Usuario->clear();
            testutil::Digitar(Usuario, Nome);
            Senha->clear();
            testutil::Digitar(Senha, Palavra);
            QTest::mouseClick(F.nBtnConectar->Widget(), Qt::LeftButton);
        });
    }

    static inline QString Saida;
    static inline QString Instalacao;
    QString FDirAnterior;
    // These members are initialised when the fixture is built, after SetUpTestSuite filled the
    // static paths and before SetUp, so the variables are in place when the program starts.
    testutil::TScopedEnv FHome{"TARNEX_HOME", Instalacao};
    testutil::TScopedEnv FInteracao{"TARNEX_INTERACAO", QStringLiteral("desktop")};
    // Firebird takes its lock and temporary folders from these two variables. Pointing them into
    // the demo folder keeps the run away from the machine's shared ones.
    testutil::TScopedEnv FLock{"FIREBIRD_LOCK", QFileInfo(Saida).absolutePath() + QStringLiteral("/firebird/lock")};
    testutil::TScopedEnv FTmp{"FIREBIRD_TMP", QFileInfo(Saida).absolutePath() + QStringLiteral("/firebird/tmp")};
    testutil::TUsuario Usuario;
    nPemtorInicio::TPassos Passos;
    QStringList Registro;
};

// The texts of the labels of a page of the store.
QStringList TextosDaPagina(TnrwPageStore& Store, Integer Pagina) {
    QStringList Textos;
    TnrwPageRecord Registro;
    // An unreadable page gives an empty list, which then fails the caller's checks on the texts.
    if (!Store.ReadPageData(Pagina, Registro))
        return Textos;
    // The page record says how many items follow, and ReadItem takes the next one without being
    // given an index. Items of other kinds must therefore be read too, or the loop would not get
    // past them.
    for (Integer I = 0; I < Registro.NumberOfObjects(); ++I) {
        TnrwItemRecord Item;
        if (!Store.ReadItem(Item))
            break;
        if (Item.ItemType() == nrwItemLabel)
            Textos << Store.ReadString(Item.LabelStart(), Item.LabelLength());
    }
    return Textos;
}

// Finds the report window, optionally only once a condition on it holds. The condition is copied
// into the finder because the finder is used after this function has returned.
testutil::TBuscaJanela JanelaRelatorio(std::function<bool(TfrmnrwReportDialog&)> Aceita = {}) {
    return testutil::Formulario<TfrmnrwReportDialog>([Aceita](TfrmnrwReportDialog& F) {
        // Calling an empty std::function throws, so a missing condition is tested first and counts
        // as accepting any report window.
        return !Aceita || Aceita(F);
    });
}

TEST_F(PemtorDemo, AnaRunsTheDemoReportIntoThePreviewAndSavesIt) {
    const QString Nhz = testutil::TempPath(QStringLiteral("pemtor-vendas.nhz"));
    // A later step takes the file's existence as the sign of a finished save, so a copy from an
    // earlier run must not be there.
    QFile::remove(Nhz);
    QString Legenda, ArquivoCopia;
    Integer Paginas = 0;
    QStringList Ultima;
    Logar(QStringLiteral("ana"));
    // The steps follow the order in which the windows come up. What they read goes into the locals
    // above, because the windows are gone when Rodar returns and the values are checked.
    Usuario
        .Quando("a janela do relatório", JanelaRelatorio(),
                [&](QWidget& J) {
                    auto& F = testutil::FormDe<TfrmnrwReportDialog>(J);
                    Legenda = F.Caption();
                    ArquivoCopia = F.npqQueryEditor->FileName;
                    // The caption and file name are read before this key, which starts the report
                    // and brings up the parameter form the next step waits for.
                    QTest::keyClick(&J, Qt::Key_F9);
                })
        .Quando("a tela de parâmetros", testutil::Formulario<TfrmnpqParams>(),
                [](QWidget& J) {
                    QTest::mouseClick(testutil::FormDe<TfrmnpqParams>(J).cmdOk->Widget(), Qt::LeftButton);
                })
        .Quando("a visualização cheia",
                JanelaRelatorio([](TfrmnrwReportDialog& F) {
                    // The same window is matched again, so the condition does the waiting: all 12
                    // pages must be there and the archive work done before the last page is read.
                    return F.nrwPreview->PageCount() == 12 && !F.nrwPreview->InArchive();
                }),
                [&](QWidget& J) {
                    auto& F = testutil::FormDe<TfrmnrwReportDialog>(J);
                    Paginas = F.nrwPreview->PageCount();
                    // Pages count from 1, so 12 is the last of the twelve.
                    Ultima = TextosDaPagina(F.nrwPreview->Store(), 12);
                    QTest::mouseClick(F.nrwPreviewToolbar->cmdExport->Widget(), Qt::LeftButton);
                })
        .Quando("o menu de formatos", testutil::Janela<QMenu>(),
                [](QWidget& J) {
                    auto& Menu = static_cast<QMenu&>(J);
                    const QList<QAction*> Itens = Menu.actions();
                    // The format's enum value serves as its position in the menu, so the menu
                    // needs more entries than that value, in the order of the enum.
                    ASSERT_GT(Itens.size(), int(nrwexNHZ));
                    // Clicking the middle of the entry's rectangle goes through the menu's own
                    // mouse handling, as a user's click would.
                    QTest::mouseClick(&Menu, Qt::LeftButton, {}, Menu.actionGeometry(Itens[nrwexNHZ]).center());
                })
        .Quando("o diálogo de salvar", testutil::Janela<QFileDialog>(),
                [&](QWidget& J) {
                    // This is the object name of the name field in Qt's own file dialog; a native
                    // dialog would have no such child.
                    auto* Nome = J.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                    ASSERT_NE(Nome, nullptr);
                    Nome->setFocus();
                    // Selects the suggested name so that the typed path replaces it instead of
                    // being added to it.
                    QTest::keyClick(Nome, Qt::Key_A, Qt::ControlModifier);
                    testutil::Digitar(Nome, Nhz);
                    QTest::keyClick(Nome, Qt::Key_Return);
                })
        .Quando("o relatório salvo", JanelaRelatorio([&](TfrmnrwReportDialog& F) {
                    // The file can exist while it is still being written, so the archive work must
                    // be over too before the window is closed and the program ends.
                    return QFileInfo::exists(Nhz) && !F.nrwPreview->InArchive();
                }),
                [](QWidget& J) { J.close(); });

    // The report is named relative to the installation's parent, the working folder set in SetUp,
    // so it stands for Relatorio/Vendas.nrw inside the installation.
    EXPECT_EQ(Rodar({QStringLiteral("pemtor/Relatorio/Vendas.nrw")}), 0);
    EXPECT_EQ(S(Legenda), "Tarnex - Gerador de Relatórios: " + S(Instalacao) + "/Relatorio/Vendas.nrw");
    // The relative name from the folder the program started in.
    EXPECT_EQ(S(ArquivoCopia), S(Instalacao + QStringLiteral("/Relatorio/Vendas.nrw")));
    EXPECT_EQ(Paginas, 12);
    EXPECT_TRUE(Ultima.contains(QStringLiteral("Página 12 de 12"))) << S(Ultima);
    EXPECT_TRUE(std::any_of(Ultima.begin(), Ultima.end(),
                            [](const QString& T) { return T.startsWith(QStringLiteral("Vendas por cliente")); }))
        << S(Ultima);

    // The start-up's order, the report file first, then the shutdown: modules in creation order,
    // packages last.
    EXPECT_EQ(S(Registro),
              "Inicio|ChecarMidas|nDMImage|Splash|Login|nDMConexao|nDMSQLDataSet|nDMDireitoUsuario|Modulos|"
              "AbrirPacotes|nDMDBXDataModel|nDMReport|RepVarDllName|SetDirBaseFontes|SetDirBaseDLL|CheckModel|"
              "TnrwReportDialog|Splash 1x1|Execute(" + S(Instalacao) + "/Relatorio/Vendas.nrw)|Run|DestruirUtilitarios|"
              "Liberar TnDMImagePemtor|Liberar TnDMConexao|Liberar TnDMSQLDataSet|Liberar TnDMDireitoUsuario|"
              "Liberar TnDMDBXDataModel|Liberar TnDMReport|FecharPacotes");

    // The saved report opens in the viewer with the same pages.
    TnrwPreview Visualizador;
    // A separate preview reads the file back, so the comparison below tests what was saved and not
    // what the report window held in memory. The assertion is fatal because the checks after it
    // need an open report.
    ASSERT_TRUE(Visualizador.OpenReport(Nhz, QString()));
    EXPECT_EQ(Visualizador.PageCount(), 12);
    EXPECT_EQ(S(TextosDaPagina(Visualizador.Store(), 12)), S(Ultima));
    Visualizador.CloseReport();
}

TEST_F(PemtorDemo, TheInstalledModelListsEveryFieldOfTheSalesTable) {
    // The table windows of the report window list a table's fields in Position order.
    TnpqModel Modelo;
    ASSERT_TRUE(Modelo.LoadFromFile(Instalacao + QStringLiteral("/DataModelTarnex.ndm")));
    TStringList Campos;
    Modelo.ListFields(QStringLiteral("VENDAS"), &Campos, false);
    QStringList Lista;
    // Copied into a QStringList so that the joined text compares names, number and order at once.
    for (Integer I = 0; I < Campos.Count(); ++I)
        Lista << Campos.Strings(I);
    EXPECT_EQ(S(Lista), "ID|CLIENTE|DATA|VALOR");
}

TEST_F(PemtorDemo, JoaoWithoutTheLaunchersRightGetsTheWarningAndNoPackages) {
    QString Aviso, Legenda;
    QStringList Botoes;
    Logar(QStringLiteral("joao"));
    Usuario.Quando("o aviso", testutil::Formulario<TnMessageForm>(), [&](QWidget& J) {
        auto& F = testutil::FormDe<TnMessageForm>(J);
        Aviso = F.GetMessage();
        if (TControl* Ok = rtl::FindControl(testutil::ControleDe(J, QStringLiteral("button0"))))
            Legenda = Ok->Caption();
        for (QWidget* W : J.findChildren<QWidget*>()) {
            // A control may be found through more than one widget, so it counts only at its own.
            // The pattern accepts "button0" or "button12" but not "button" alone, which makes the
            // final "button0" prove a single button.
            if (TControl* C = rtl::FindControl(W); C != nullptr && C->Widget() == W && QRegularExpression(QStringLiteral("^button\\d+$")).match(C->Name()).hasMatch())
                Botoes << C->Name();
        }
        QTest::mouseClick(testutil::ControleDe(J, QStringLiteral("button0")), Qt::LeftButton);
    });
    // Being refused is a normal end, so the exit code is 0 and the warning text is what tells it
    // from a successful run.
    EXPECT_EQ(Rodar({QStringLiteral("pemtor/Relatorio/Vendas.nrw")}), 0);
    EXPECT_EQ(S(Aviso), S(nPemtorInicio::AvisoSemDireito));
    EXPECT_EQ(S(Botoes), "button0");
    // The message dialog writes its OK button its own way.
    EXPECT_EQ(S(Legenda.remove(u'&').toLower()), "ok");
    // The rights check comes before the packages and the data model, so neither may show in the
    // log. The rights module itself was created and must be freed, and the shutdown must still run
    // to its last step.
    EXPECT_FALSE(Registro.contains(QStringLiteral("AbrirPacotes")));
    EXPECT_FALSE(Registro.contains(QStringLiteral("nDMDBXDataModel")));
    EXPECT_EQ(Registro.last(), QStringLiteral("FecharPacotes"));
    EXPECT_TRUE(Registro.contains(QStringLiteral("Liberar TnDMDireitoUsuario")));
}

TEST_F(PemtorDemo, AWrongPasswordIsAskedAgainOnTheProductsLoginForm) {
    Logar(QStringLiteral("ana"), QStringLiteral("errada"));
    bool Campos = false;
    // Stands in for the editing of the report: the script has no step for a report window, so one
    // that opened would wait without an answer.
    Passos.Editar = [&](TnrwReportDialog&, const QString&) { return true; };
    // The first login form derives from this one, so a search by type would accept it as well; the
    // cast leaves it out and the step waits for the second form.
    Usuario.Quando("o segundo login", testutil::Formulario<TnFrmLoginTarnex>([](TnFrmLoginTarnex& F) {
                       return dynamic_cast<TnFrmLoginPrelvo*>(&F) == nullptr;
                   }),
                   [&](QWidget& J) {
                       auto& F = testutil::FormDe<TnFrmLoginTarnex>(J);
                       auto* Senha = qobject_cast<QLineEdit*>(F.nEdSenha->Widget());
                       ASSERT_NE(Senha, nullptr);
                       // Read before the click, while the form is still up. Only the password is
                       // typed again; the user field is left as the form shows it.
                       Campos = F.nEdUsuario->Visible() && F.nEdSenha->Visible();
                       Senha->clear();
                       testutil::Digitar(Senha, QStringLiteral("demo"));
                       QTest::mouseClick(F.nBtnConectar->Widget(), Qt::LeftButton);
                   });
    EXPECT_EQ(Rodar({QStringLiteral("pemtor/Relatorio/Vendas.nrw")}), 0);
    EXPECT_TRUE(Campos) << "the second login shows the product form's user and password";
}

TEST_F(PemtorDemo, WithoutReportLoadingTheModelReadsNoFile) {
    // The switch reaches the model's seam through the connection module while it lives.
    bool Permitido = true;
    Logar(QStringLiteral("ana"));
    Passos.Editar = [&](TnrwReportDialog&, const QString&) { return true; };
    // This replaces the recorder set in SetUp, so it has to add the step to Registro itself.
    Passos.Registro = [&](const QString& P) {
        Registro << P;
        // The value is taken while the program runs, because it is back to true afterwards, as the
        // last check shows. Permitido starts as true, so the test also fails if this step is not
        // reached.
        if (P == u"nDMDBXDataModel")
            Permitido = npqClass::ReportLoadingAllowed();
    };
    // CheckModel refuses a model it could not read: the main block ends with that error.
    QString Erro;
    Usuario.Quando("o erro do modelo", testutil::Formulario<TnMessageForm>(), [&](QWidget& J) {
        Erro = testutil::FormDe<TnMessageForm>(J).GetMessage();
        QTest::mouseClick(testutil::ControleDe(J, QStringLiteral("button0")), Qt::LeftButton);
    });
    // A model that cannot be loaded is an error and ends with 1, unlike the refusal of a user,
    // which ends with 0.
    EXPECT_EQ(Rodar({QStringLiteral("/CarRel:Não"), QStringLiteral("pemtor/Relatorio/Vendas.nrw")}), 1);
    EXPECT_FALSE(Permitido);
    EXPECT_TRUE(Erro.startsWith(QStringLiteral("Não foi possível carregar o modelo de dados"))) << S(Erro);
    // The seam answers for no module once the program ended.
    EXPECT_TRUE(npqClass::ReportLoadingAllowed());
}

TEST_F(PemtorDemo, LeavingTheLoginEndsTheProgramQuietlyWithoutTheRightsModule) {
    // As built, the connection module's constructor ends the program (exit code 0) when its
    // connection did not open; here the end raises, so the test sees what ran.
    rtl::SetHaltHandler([](Integer Codigo) { throw TFimPrograma{Codigo}; });
    Usuario.Quando("o login", testutil::Formulario<TnFrmLoginPrelvo>(), [](QWidget& J) {
        QTest::mouseClick(testutil::FormDe<TnFrmLoginPrelvo>(J).nBtnSair->Widget(), Qt::LeftButton);
    });
    testutil::TArgv Argv({QStringLiteral("pemtor/Relatorio/Vendas.nrw")});
    // Executar is called directly, so the parameters are installed here. The guard is declared
    // after Argv and is therefore destroyed first, while the argument storage still exists.
    const rtl::TParamsGuard Parametros(Argv.argc(), Argv.argv());
    Usuario.Iniciar();
    // Starts at -1 so that an Executar that returns without halting fails the check for 0.
    Integer Codigo = -1;
    try {
        nPemtorInicio::Executar(Passos);
    } catch (const TFimPrograma& Fim) {
        Codigo = Fim.Codigo;
    }
    // This fixture's TearDown does not reset the halt handler, so it is done here, before the
    // checks; otherwise a later halt would throw in another test.
    rtl::ResetHalt();
    EXPECT_EQ(S(Usuario.Falhas()), "");
    EXPECT_EQ(Codigo, 0);
    EXPECT_FALSE(Registro.contains(QStringLiteral("nDMDireitoUsuario"))) << S(Registro);
    EXPECT_FALSE(Registro.contains(QStringLiteral("Aviso")));
    EXPECT_EQ(Registro.last(), QStringLiteral("FecharPacotes"));
}

TEST_F(PemtorDemo, TheBuiltProgramNeedsAScreenOrTheOffscreenPlatform) {
    // Without anybody at the offscreen platform's headless dialogs: the rights module's login
    // dialog is left, so the user is refused; the refusal is logged and the exit code is 0.
    const QString Base = QFileInfo(Saida).absolutePath();
    // The child gets a copy of this process's environment. The fixture has set TARNEX_INTERACAO to
    // "desktop" and the test run may have its own display or platform, so all four names are
    // removed first.
    QProcessEnvironment Ambiente = QProcessEnvironment::systemEnvironment();
    for (const char* Nome : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "TARNEX_INTERACAO"})
        Ambiente.remove(QString::fromLatin1(Nome));
    Ambiente.insert(QStringLiteral("TARNEX_HOME"), Instalacao);
    Ambiente.insert(QStringLiteral("FIREBIRD_LOCK"), Base + QStringLiteral("/firebird/lock"));
    Ambiente.insert(QStringLiteral("FIREBIRD_TMP"), Base + QStringLiteral("/firebird/tmp"));
    const QStringList Argumentos{QStringLiteral("/Auto"), QStringLiteral("/Con:Demonstracao"), QStringLiteral("/Usu:ana"),
                                 Instalacao + QStringLiteral("/Relatorio/Vendas.nrw")};
    // With no display and no platform named, the program must stop by itself with code 2 and a
    // message of its own.
    const testutil::TExecucao SemTela = testutil::ExecutarPrograma(QStringLiteral(PEMTOR_PROGRAMA), Argumentos, Ambiente);
    EXPECT_EQ(SemTela.Codigo, 2);
    EXPECT_TRUE(SemTela.Erros.contains(QStringLiteral("Pemtor: não há tela"))) << S(SemTela.Erros);

    // Nothing else changes between the two runs, so the different outcome comes from the platform
    // alone.
    Ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const testutil::TExecucao Oculto = testutil::ExecutarPrograma(QStringLiteral(PEMTOR_PROGRAMA), Argumentos, Ambiente);
    // The exit code is 0 here although the user was refused, so the text on standard error is what
    // proves the refusal.
    EXPECT_EQ(Oculto.Codigo, 0) << S(Oculto.Erros);
    EXPECT_TRUE(Oculto.Erros.contains(QStringLiteral("Este aplicativo só pode ser usado pelos administradores")))
        << S(Oculto.Erros);
}

}  // namespace
