// The report form on the demo sales definition and the VENDAS fixture in embedded Firebird: the
// tabs and runs, the parameter write-back with notices, the preview's title, the zoom memory,
// printing, export and mail with their write-offs, the report-form interface, batch runs over
// parameter files, the collaboration-portal check, chart settings files, and editing and
// duplication through the launcher.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <memory>
#include <utility>
#include <vector>

#include "TarnexPaths.h"
#include "core/nEnviarEmail.h"
#include "core/nUtilArquivo/Ini.h"
#include "core/nUtilAviso.h"
#include "core/nUtilModulo.h"
#include "core/nUtilObjectText.h"
#include "core/nZuviRelatorios_U.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/nDataInicializacao.h"
#include "forms/nUtilForm.h"
#include "frames/nFraControle_U.h"
#include "frames/nFramesInicializacao.h"
#include "platform/classes/IniFile.h"
#include "platform/classes/Stream.h"
#include "platform/classes/StringList.h"
#include "platform/db/FDQuery.h"
#include "platform/os/Process.h"
#include "platform/printing/Printers.h"
#include "platform/rtl/Exceptions.h"
#include "platform/widgets/ActnList.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/StdCtrls.h"
#include "query/npqClass/npqParams.h"
#include "queryeditor/npqEnvioPortal.h"
#include "queryeditor/npqFile2.h"
#include "queryeditor/npq_DBX.h"
#include "report/nrwClass.h"
#include "runners/nDMReport_U.h"
#include "runners/nFrmCfgGrafico_U.h"
#include "runners/nFrmReportBase_U.h"
#include "runners/nFrmReport_U.h"
#include "runners/nRunnersInicializacao.h"
#include "tests/data/ModuloConexaoTeste.h"
#include "tests/forms/TeclasForm.h"
#include "tests/queryeditor/KeyDictionary.h"
#include "tests/queryeditor/NovoPapira.h"
#include "tests/queryeditor/PortalRobo.h"
#include "tests/report/VendasScript.h"
#include "tests/runners/Marcadores.h"
#include "tests/runners/SeparadorLoja.h"
#include "tests/support/MessageScript.h"
#include "tests/support/ProgramaTeste.h"
#include "tests/support/TestUtil.h"
#include "tests/support/TresBancos.h"
#include "ui/nActionList_U.h"
#include "ui/nCheckBox_U.h"
#include "ui/nFraListaMensagemTree_U.h"
#include "ui/nFraListaMensagem_U.h"
#include "ui/nListView_U.h"
#include "ui/nScrollBox_U.h"
#include "ui/nToolBar_U.h"
#include "ui/nTreeView_U.h"
#include "ui/nPageControl_U.h"
#include "viewer/nrwDBChart.h"
#include "viewer/nrwPreview.h"
#include "viewer/nrwPrnDlg.h"
#include "viewer/nrwView.h"

namespace {

// Gives the text as UTF-8, so accented QStrings compare byte for byte with the narrow literals in
// the expectations, and gtest prints readable text when a comparison fails.
std::string S(const QString& Texto) {
    return Texto.toStdString();
}

// The path is joined at compile time from adjacent literals, so TARNEX_TEST_FIXTURES_DIR has to be
// a string-literal macro. The demo definition is read where it lies in the source tree; tests that
// need a changed one write their own copy.
QString Demo() {
    return QStringLiteral(TARNEX_TEST_FIXTURES_DIR "/../../apps/demo/Vendas.nrw");
}

// The notice service: no notices of its own; the answer given to the ones shown.
class TAvisoTeste : public TnUtilAviso {
public:
    // Returning an empty list here means that a notice shown during a test comes from the list the
    // test put in TdmRelatorioTeste::Avisos.
    TnAvisos PegarAvisos(Int64, QChar, Integer, Integer, TDateTime, TDateTime) override { return {}; }
    // Mostrados grows by one entry per call, so its size counts how often the user was asked.
    // Botoes is overwritten and holds the labels of the last question. Only the first notice's
    // message is kept.
    Integer ShowAvisos(const TnAvisos& AAvisos, const QStringList& ABotoes, Integer) override {
        Mostrados << AAvisos.value(0).Mensagem;
        Botoes = ABotoes;
        return Resposta;
    }
    // Index into the button list passed to ShowAvisos, not a yes/no flag: with "Continuar|Parar",
    // 0 lets the run go on and 1 stops it.
    Integer Resposta = 0;
    QStringList Mostrados;
    QStringList Botoes;
};

// The report routine with the run seen from inside: the engine into the form's preview, the
// idle-connection counter during the run, and the write-off steps asked for.
class TdmRelatorioTeste : public TnDMReport {
    TARNEX_CLASS(TdmRelatorioTeste, TnDMReport)
public:
    using TnDMReport::TnDMReport;
    // Counts the run and samples the connection counter before any of the early exits, so a run
    // that fails or finds no data still leaves its entry in Execucoes and Controle. The tests rely
    // on this to count attempts, not successes.
    void Executar() override {
        ++Execucoes;
        // The sample has to be taken here, inside the run, because the form puts the counter back
        // afterwards. The value -1 marks a run without a connection module.
        Controle.push_back(nDMConexao_U::nDMConexao != nullptr ? nDMConexao_U::nDMConexao->ContadorControleConexao
                                                               : -1);
        // Thrown after the bookkeeping above, which is how the idle-connection test gets two
        // samples from one good and one failing run.
        if (!Falha.isEmpty()) {
            throw Exception(Falha);
        }
        // Closing the preview report leaves no pages behind, which the batch reports as a file
        // without data. It returns before the engine runs.
        if (Vazio) {
            nrwReport->Preview()->CloseReport();
            return;
        }
        // ASSERT_TRUE returns from this method alone, which is why the method must be void; the
        // calling test carries on with the failure recorded.
        ASSERT_TRUE(nrwReport->Execute(QString()));
        // Raised after the engine has produced its pages, so the caller meets a cancelled run and
        // not an empty one.
        if (Cancelar) {
            nrwReport->Preview()->Cancelar = true;
        }
    }
    // The moment is the character '2'. A question for another moment gets an empty list, so
    // notices set by a test show up at the run and nowhere else.
    TnAvisos PegarAviso(QChar AQuando) override { return AQuando == u'2' ? Avisos : TnAvisos(); }
    // Plays the loading of a parameter file without reading it: words in the path choose the
    // outcome. "ruim" throws, "vazio" makes the next run end without data, "cancela" makes it end
    // cancelled, and other names run normally.
    QString AbrirParam(const QString& AArquivo) override {
        if (AArquivo.contains(QStringLiteral("ruim"))) {
            throw Exception(QStringLiteral("Arquivo ilegível: ") + AArquivo);
        }
        // Comes after the throw above, so an unreadable file is missing from Abertos while an
        // empty or cancelled one is listed.
        Abertos << QFileInfo(AArquivo).fileName();
        // Both flags are assigned for each file, not merely switched on. Otherwise "março x.npr"
        // after "vazio fevereiro.npr" would still count as empty.
        Vazio = AArquivo.contains(QStringLiteral("vazio"));
        Cancelar = AArquivo.contains(QStringLiteral("cancela"));
        return AArquivo;
    }
    // Records which step was asked for and carries nothing out. Tests compare the sequence, for
    // instance tbaExecutar followed by tbaImpressao for a print that had to run first.
    void BaixarOcorrenciaTamsa(TnTamsaBaixasAutomaticaAcao AAcao, const QString&) override { Baixas.push_back(AAcao); }

    int Execucoes = 0;
    // One sample of the idle-connection counter per call of Executar, in run order.
    std::vector<Integer> Controle;
    std::vector<TnTamsaBaixasAutomaticaAcao> Baixas;
    QStringList Abertos;
    TnAvisos Avisos;
    // While this is not empty, each run throws an Exception with this text.
    QString Falha;
    bool Vazio = false;
    bool Cancelar = false;
};
TARNEX_IMPLEMENT_CLASS(TdmRelatorioTeste) {}

class FrmReport : public testutil::TScriptedFixture {
protected:
    // Builds the surroundings that Abrir expects: start-ups, module, a Firebird database loaded
    // with the sales script, a connection, the data model, a file printer and the menu action. The
    // form is left to Abrir, so a test can still change Acao or ComoFabrica first.
    void SetUp() override {
        nRunners::Inicializar();
        nData::Inicializar();
        Modulo.Definir(2);
        TnpqPowerQuery::InstallSelectBuilder();
        nTipos::SetTipoConAtual(TTipoCon::FireBird);
        // A fixed resolution keeps sizes and positions independent of the screen the tests run on.
        // TearDown sets it back to 0.
        rtl::Screen().SetPixelsPerInch(96);
        Banco = std::make_unique<tresbancos::TBancoTeste>(tresbancos::TBanco::Firebird, QStringLiteral("frmreport"));
        Banco->Executar(vendasteste::Statements(QStringLiteral("vendas-firebird.sql")));
        // Owned by the member form Dono, which explains the raw pointer and why no delete follows.
        Base = new TnSQLConnection(&Dono);
        // The same name is given as the connection of VENDAS in the data model below, so the two
        // must be changed together.
        Base->SetName(QStringLiteral("BASE"));
        Banco->Configurar(*Base);
        Banco->Abrir(*Base);
        DataSet.SetName(QStringLiteral("Main"));
        DataSet.SetConnection(Base);
        TnpqTable* T = Model.Tables(
            Model.CreateTable(QStringLiteral("BASE"), QStringLiteral("VENDAS"), QStringLiteral("VENDAS")));
        T->CreateField(QStringLiteral("ID"), QStringLiteral("ID"), ftInteger, 0);
        T->CreateField(QStringLiteral("CLIENTE"), QStringLiteral("CLIENTE"), ftString, 40);
        T->CreateField(QStringLiteral("DATA"), QStringLiteral("DATA"), ftDate, 0);
        T->CreateField(QStringLiteral("VALOR"), QStringLiteral("VALOR"), ftFloat, 0);
        nUtilAviso::DefinirUtilAviso(&Aviso);
        rtl::ResetPrinters();
        // The printer source returns an empty list, so the machine's own printers stay out of the
        // tests and printing goes to the file printer added below.
        rtl::SetPrinterSource([] { return QList<TPrinterInfo>{}; });
        Impressao = testutil::TempPath(QStringLiteral("impressao.pdf"));
        // Several tests take the existence of this file as proof that something was printed. A
        // file left by an earlier test would make that proof worthless.
        QFile::remove(Impressao);
        rtl::AddFilePrinter(QStringLiteral("PDF"), Impressao, pkGraphic, 72);
        // The index is looked up by name, so the selection does not depend on the position the
        // printer got in the list.
        rtl::Printer().SetPrinterIndex(rtl::Printer().Printers().indexOf(QStringLiteral("PDF")));
        Acao = std::make_unique<TnActionPower>();
        Acao->SetName(QStringLiteral("actVendas"));
        Acao->SetCaption(QStringLiteral("Mês"));
        Acao->SetCategory(QStringLiteral("100 Relatórios\\010 Vendas"));
        Acao->SetNomeArquivo(Demo());
        Acao->SetTipo(0);
    }
    // Undoes SetUp from the top down. The form goes first because it still uses the notice
    // service, the data set and the connection, and the data set closes before the connection it
    // reads through. Aviso is a member of the fixture, so the global service pointer has to be
    // cleared before the fixture is gone.
    void TearDown() override {
        Form.reset();
        nUtilAviso::DefinirUtilAviso(nullptr);
        nEnviarEmail::ReiniciarEmail();
        rtl::ResetPrinters();
        DataSet.Close();
        Base->Close();
        nTipos::ResetTipoConAtual();
        rtl::Screen().SetPixelsPerInch(0);
        testutil::TScriptedFixture::TearDown();
    }

    // The form of a routine on Definicao, configured and shown; the routine belongs to the form.
    void Abrir(const QString& Definicao = Demo(), const std::function<void(TnrwReport&)>& Preparar = {}) {
        // A raw pointer, because the form takes the routine over in SetDMPower. After Form.reset()
        // DM points at freed memory until the next Abrir, so tests read their counters before
        // releasing the form. Each Abrir starts with fresh counters.
        DM = new TdmRelatorioTeste();
        TnrwReport* R = DM->nrwReport;
        R->SetDataModel(&Model);
        ASSERT_TRUE(R->LoadFromFile(Definicao));
        R->SetDataQuery(&DataSet);
        R->ReportName = Acao->Name();
        R->CompileParamsMake(false);
        // Runs after the report's own parameters have been compiled and before the form exists.
        // Parameters added here therefore join the compiled set and are in place when Configurar
        // runs.
        if (Preparar) {
            Preparar(*R);
        }
        Form = std::make_unique<TnFrmReport>(nullptr, Acao.get());
        if (ComoFabrica) {
            // The creation run as the routine's factory runs it.
            Form->AfterConstruction();
        }
        Form->SetBounds(0, 0, 900, 600);
        Form->SetDMPower(DM);
        Form->Configurar();
        Form->Show();
        // Shortcuts and focus need an active window. Without this the key presses in the tests
        // could end up outside the form.
        QApplication::setActiveWindow(Form->Widget());
        testforms::Flush();
    }
    bool Pressionar(const QString& Atalho) { return testforms::Pressionar(*Form, Atalho); }
    bool NaVisualizacao() const { return Form->nPageControl()->ActivePage() == Form->TabSheetVisual(); }
    // Queues the answer to the print dialog, so it has to be called before the key or click that
    // prints. One call answers one dialog; a second print needs a second call.
    void ConfirmarImpressao() {
        Script.ExpectModal(QStringLiteral("nrwPrinterSetup")).Do([](TModalWindow& W) { TLiveWindow(W).Click("OK"); });
    }
    // A required text parameter "pCliente" in the report's parameter set.
    static void ParametroRequerido(TnrwReport& R) {
        TnpqParamDef Def;
        Def.Alias = QStringLiteral("pCliente");
        Def.Caption = QStringLiteral("Cliente");
        Def.Required = true;
        R.Params()->AddParam(Def);
    }

    // Members are destroyed in reverse order of declaration. Form therefore goes before Acao,
    // Model and DataSet, and Dono takes its connection along before Banco goes. Keep this order
    // when adding members.
    runnerstest::TModuloPrograma Modulo;
    std::unique_ptr<tresbancos::TBancoTeste> Banco;
    TForm Dono{nullptr};
    TnSQLConnection* Base = nullptr;
    TFDQuery DataSet;
    TnpqDBXDataModel Model;
    TAvisoTeste Aviso;
    QString Impressao;
    std::unique_ptr<TnActionPower> Acao;
    // Belongs to Form and is valid from Abrir until Form is released.
    TdmRelatorioTeste* DM = nullptr;
    std::unique_ptr<TnFrmReport> Form;
    // Set before Abrir to have AfterConstruction run on the form. The tool bar test needs this to
    // see the buttons in their final order.
    bool ComoFabrica = false;
};

// ---- Tabs, caption and runs ----------------------------------------------------------------------

TEST_F(FrmReport, TheTabsRunTheReportOnEnteringThePreviewAndF9RunsAgain) {
    // The form has to be known by its class name, which is how code holding nothing but the name
    // finds it.
    EXPECT_NE(nUtilForm::AcharClasse(QStringLiteral("TnFrmReport")), nullptr);
    Abrir();
    EXPECT_EQ(S(Form->TabSheetParam()->Caption()), "&Parâmetros ( &1 )");
    EXPECT_EQ(S(Form->TabSheetVisual()->Caption()), "Visualização ( &2 )");
    EXPECT_EQ(S(Form->Caption()), "Relatórios \\ Vendas \\ Mês");
    EXPECT_FALSE(NaVisualizacao());
    // Opening and showing the form must not run the report by itself.
    EXPECT_EQ(DM->Execucoes, 0);

    // Alt+2 takes the preview tab, which runs the report once.
    EXPECT_TRUE(Form->nPageControl()->DialogChar(u'2'));
    testforms::Flush();
    EXPECT_TRUE(NaVisualizacao());
    EXPECT_EQ(DM->Execucoes, 1);
    EXPECT_GT(Form->nrwPreview()->PageCount(), 1);
    // F9 on the preview runs again; each run through the action writes off "executar".
    ASSERT_TRUE(Pressionar(QStringLiteral("F9")));
    EXPECT_EQ(DM->Execucoes, 2);
    // Two runs but one write-off: the first run came from entering the tab, not through the
    // action, and writes nothing off.
    ASSERT_EQ(DM->Baixas.size(), 1u);
    EXPECT_EQ(DM->Baixas[0], tbaExecutar);

    // Back on the parameter tab, F9 moves to the preview and runs once.
    Form->SetarFocoPrimeiro();
    EXPECT_FALSE(NaVisualizacao());
    ASSERT_TRUE(Pressionar(QStringLiteral("F9")));
    EXPECT_TRUE(NaVisualizacao());
    // The total goes from 2 to 3, not to 4. Entering the preview already runs the report, so the
    // action must not run it again after switching tabs.
    EXPECT_EQ(DM->Execucoes, 3);
}

// Reads the counter from inside two runs, one good and one throwing, and compares it with the
// value before. A counter left raised by the failing run would show in the last comparison.
TEST_F(FrmReport, TheIdleConnectionControlIsSuspendedDuringTheRunAlsoWhenItFails) {
    TnDMConexao Conexao;
    nDMConexao_U::nDMConexao = &Conexao;
    const Integer Antes = Conexao.ContadorControleConexao;
    Abrir();
    ASSERT_TRUE(Pressionar(QStringLiteral("F9")));
    DM->Falha = QStringLiteral("falhou no meio");
    // The action is executed directly, so the exception can be caught here in the test.
    EXPECT_THROW(Form->ActionExecutarPower()->Execute(), Exception);
    ASSERT_EQ(DM->Controle.size(), 2u);
    // The rise by one is expected where the connection may be dropped and its idle control is on.
    // The return to the starting value is checked below in either case.
    if (Conexao.PodeDesconectar() && !Conexao.SemControleConexao) {
        EXPECT_EQ(DM->Controle[0], Antes + 1);
        EXPECT_EQ(DM->Controle[1], Antes + 1);
    }
    EXPECT_EQ(Conexao.ContadorControleConexao, Antes);
    // Conexao is a local of this test and dies before TearDown, so the form is released and the
    // global pointer cleared while the object still exists.
    Form.reset();
    nDMConexao_U::nDMConexao = nullptr;
}

// ---- Parameters and notices ----------------------------------------------------------------------

TEST_F(FrmReport, ABlankRequiredParameterKeepsTheParameterTab) {
    Abrir(Demo(), &FrmReport::ParametroRequerido);
    // The message names the parameter by its caption "Cliente", not by its alias "pCliente".
    const QString Erro = QStringLiteral("Parâmetro 'Cliente' requerido.");
    // The expected message is queued before the key press, because the message is shown and
    // answered while the key is being handled.
    testutil::ExpectMessage(Script, Erro, QStringLiteral("button0"));
    ASSERT_TRUE(Pressionar(QStringLiteral("F9")));
    EXPECT_FALSE(NaVisualizacao());
    EXPECT_EQ(DM->Execucoes, 0);
    // Ctrl+P from there prints nothing: there was no run.
    testutil::ExpectMessage(Script, Erro, QStringLiteral("button0"));
    ASSERT_TRUE(Pressionar(QStringLiteral("Ctrl+P")));
    EXPECT_FALSE(QFile::exists(Impressao));
    // Nothing ran, so nothing was written off.
    EXPECT_TRUE(DM->Baixas.empty());
}

TEST_F(FrmReport, TheRunMomentsNoticesDecideWhetherThePreviewIsEntered) {
    Abrir();
    TnAviso A;
    A.Mensagem = QStringLiteral("Confira o período antes de emitir.");
    // Has to match the moment that TdmRelatorioTeste::PegarAviso answers for; the list is then
    // handed out when the run is about to start.
    A.Quando = u'2';
    DM->Avisos = {A};
    Aviso.Resposta = 1;  // "Parar"
    ASSERT_TRUE(Pressionar(QStringLiteral("F9")));
    EXPECT_FALSE(NaVisualizacao());
    EXPECT_EQ(DM->Execucoes, 0);
    EXPECT_EQ(S(Aviso.Botoes.join('|')), "Continuar|Parar");
    Aviso.Resposta = 0;  // "Continuar"
    ASSERT_TRUE(Pressionar(QStringLiteral("F9")));
    EXPECT_TRUE(NaVisualizacao());
    EXPECT_EQ(DM->Execucoes, 1);
    // One showing for the stopped attempt and one for the confirmed one.
    EXPECT_EQ(Aviso.Mostrados.size(), 2);
    // Runs on the preview tab ask nothing.
    ASSERT_TRUE(Pressionar(QStringLiteral("F9")));
    EXPECT_EQ(Aviso.Mostrados.size(), 2);
}

// ---- Title, zoom, closing ------------------------------------------------------------------------

TEST_F(FrmReport, ThePreviewTitleFollowsTheCaptionReplacements) {
    const struct {
        const char* Caption;
        const char* Titulo;
    } Casos[] = {
        {"010 Vendas: Mês \\ Região", "010_Vendas__Mes.Regiao"},
        {"Relatórios \\ Vendas \\ Mês", "Relatorios.Vendas.Mes"},
        {"Nº 1ª via\\cópia", "No_1a_via.copia"},
        {"", ""},
    };
    for (const auto& C : Casos) {
        EXPECT_EQ(S(TnFrmReport::TituloDoCaption(QString::fromUtf8(C.Caption))), C.Titulo) << C.Caption;
    }
    // The same conversion seen through the form, whose caption here is that of the second case.
    Abrir();
    EXPECT_EQ(S(Form->nrwPreview()->Titulo()), "Relatorios.Vendas.Mes");
    EXPECT_EQ(S(Form->nrwPreview()->ReportName()), "actVendas");
    EXPECT_EQ(S(Form->PegarTitulo()), "Relatorios.Vendas.Mes");
}

TEST_F(FrmReport, TheZoomIsReadFromAndWrittenToTheProgramsIni) {
    // Stored index and the index expected in the zoom box. 99 and -5 lie outside the list and fall
    // back to 15, while 3 is valid and is kept.
    const struct {
        Integer Gravado;
        Integer Esperado;
    } Casos[] = {{99, 15}, {-5, 15}, {3, 3}};
    for (const auto& C : Casos) {
        {
            // The inner block releases this ini object before the form opens, so the form reads
            // what GravarIni has written.
            const auto Ini = nUtilArquivo::AbrirIniPrograma();
            Ini->WriteInteger(QStringLiteral("Preview"), QStringLiteral("ZOOM"), C.Gravado);
            nUtilArquivo::GravarIni(*Ini);
        }
        Abrir();
        EXPECT_EQ(Form->nrwPreviewToolbar()->cmbZoom->ItemIndex(), C.Esperado) << C.Gravado;
        // 7 differs from the indexes the box starts with (15 and 3), so finding it in the ini
        // proves that the change was stored.
        Form->nrwPreviewToolbar()->cmbZoom->SetItemIndex(7);
        // Releasing the form is what writes the zoom back. The default of -1 in the next check
        // would reveal a missing key.
        Form.reset();
        EXPECT_EQ(nUtilArquivo::AbrirIniPrograma()->ReadInteger(QStringLiteral("Preview"), QStringLiteral("ZOOM"), -1), 7);
    }
}

TEST_F(FrmReport, TheFormRefusesToCloseWhilePrinting) {
    Abrir();
    bool Pode = true;
    // The flag is set by hand and the close query called directly, so the rule is tested without a
    // real print job. It is lowered again for the second half, where closing must be allowed.
    Form->nrwPreview()->IsPrinting = true;
    Form->FormCloseQuery(Form.get(), Pode);
    EXPECT_FALSE(Pode);
    Form->nrwPreview()->IsPrinting = false;
    Form->FormCloseQuery(Form.get(), Pode);
    EXPECT_TRUE(Pode);
}

// ---- Output actions ------------------------------------------------------------------------------

TEST_F(FrmReport, CtrlPOnTheParameterTabRunsThenPrintsAndWritesOff) {
    Abrir();
    ConfirmarImpressao();
    ASSERT_TRUE(Pressionar(QStringLiteral("Ctrl+P")));
    EXPECT_TRUE(NaVisualizacao());
    EXPECT_EQ(DM->Execucoes, 1);
    EXPECT_TRUE(QFile::exists(Impressao));
    // The order matters: the run is written off first, then the printing it made possible.
    ASSERT_EQ(DM->Baixas.size(), 2u);
    EXPECT_EQ(DM->Baixas[0], tbaExecutar);
    EXPECT_EQ(DM->Baixas[1], tbaImpressao);
    // On the preview tab printing runs nothing first.
    ConfirmarImpressao();
    ASSERT_TRUE(Pressionar(QStringLiteral("Ctrl+P")));
    EXPECT_EQ(DM->Execucoes, 1);
}

TEST_F(FrmReport, CtrlEAndCtrlMOpenTheExportDialogAndWriteOffOnlyWhenConfirmed) {
    Abrir();
    for (TnrwTipoEnvio K : {nrwteArquivo, nrwteEmail}) {
        Script.ExpectModal(QStringLiteral("frmnpqExport")).Do([&](TModalWindow& W) {
            auto* F = dynamic_cast<TfrmnpqExport*>(&W);
            ASSERT_NE(F, nullptr);
            EXPECT_EQ(F->TipoEnvio, K);
            // The dialog holds the preview as an interface pointer, so the form's preview is cast
            // to that interface for both sides to have the same type.
            EXPECT_EQ(F->Preview, static_cast<IReportPreview*>(Form->nrwPreview()));
            EXPECT_EQ(F->PowerParam, Form->PowerParamSeq());
            TLiveWindow(W).Click(QStringLiteral("cmdCancel"));
        });
        ASSERT_TRUE(Pressionar(K == nrwteArquivo ? QStringLiteral("Ctrl+E") : QStringLiteral("Ctrl+M")));
    }
    // Ctrl+E starts on the parameter tab and runs the report; by the time of Ctrl+M the preview is
    // already showing, so two dialogs cost one run.
    EXPECT_EQ(DM->Execucoes, 1);
    ASSERT_EQ(DM->Baixas.size(), 1u);  // only the run's
}

TEST_F(FrmReport, ThePreviewsFormatMenuSavesAndWritesOffOnlyWhenSaved) {
    Abrir();
    ASSERT_TRUE(Pressionar(QStringLiteral("F9")));
    EXPECT_EQ(DM->Execucoes, 1);
    TMenuItem* Formatos = Form->nrwPreviewToolbar()->PopupMenuExport->Items();
    TMenuItem* Pdf = nullptr;
    for (Integer I = 0; I < Formatos->Count(); ++I) {
        // The entry is found by the format stored in its Tag, so neither its caption nor its
        // position in the menu matters here.
        if (Formatos->Items(I)->Tag() == nrwexPDF) {
            Pdf = Formatos->Items(I);
        }
    }
    ASSERT_NE(Pdf, nullptr);
    Script.ExpectSaveFile(QStringLiteral("Exportar em Arquivo")).Cancel();
    Pdf->Click();
    EXPECT_EQ(DM->Baixas.size(), 1u);  // only the run's
    const QString Arquivo = testutil::TempPath(QStringLiteral("exportado.pdf"));
    // Removed first, so that the file found after the click was written by this export.
    QFile::remove(Arquivo);
    Script.ExpectSaveFile(QStringLiteral("Exportar em Arquivo")).Answer(Arquivo);
    Pdf->Click();
    EXPECT_TRUE(QFile::exists(Arquivo));
    // The run's write-off plus one for the saved file; the cancelled attempt added none.
    ASSERT_EQ(DM->Baixas.size(), 2u);
    EXPECT_EQ(DM->Baixas[1], tbaExportarParaArquivo);
}

TEST_F(FrmReport, TheExportDialogWritesThePdfWhereChosen) {
    QTemporaryDir Pasta;
    Abrir();
    Script.ExpectModal(QStringLiteral("frmnpqExport")).Do([&](TModalWindow& W) {
        auto* F = dynamic_cast<TfrmnpqExport*>(&W);
        ASSERT_NE(F, nullptr);
        F->SetTipoArquivo(nrwexPDF, true);
        EXPECT_EQ(F->FileType, npqexPDF);
        // The name is given without an extension. The dialog completes it from the chosen type, so
        // "vendas" is found as "vendas.pdf" below.
        F->txtFileName->SetText(QDir(Pasta.path()).filePath(QStringLiteral("vendas")));
        TLiveWindow(W).Click(QStringLiteral("cmdOK"));
    });
    ASSERT_TRUE(Pressionar(QStringLiteral("Ctrl+E")));
    EXPECT_TRUE(QFile::exists(QDir(Pasta.path()).filePath(QStringLiteral("vendas.pdf"))));
    ASSERT_EQ(DM->Baixas.size(), 2u);
    EXPECT_EQ(DM->Baixas[1], tbaExportarParaArquivo);
}

// ---- The portals and the robot -------------------------------------------------------------------

// What the portal's sending manager saw.
struct TGanchos {
    // Static, so the hook lambdas can reach the values without capturing anything. They outlive a
    // single test: DefinirGerenteEnvio empties Envios, and each test using the manager sets
    // Resposta itself.
    static inline std::vector<TnrwTipoEnvio> Envios;
    static inline bool Resposta = false;
    static inline QString Documentos;
    static inline IReportPreview* Preview = nullptr;
};

// Installs a sending manager that notes the kind and the preview it was given and returns
// Resposta. The hook is global, so a test that calls this has to clear GerenteEnvio before it
// ends.
void DefinirGerenteEnvio() {
    TGanchos::Envios.clear();
    npqEnvioPortal::GerenteEnvio.Definir([](TnrwTipoEnvio T, TnpqPowerQuery*, IReportPreview* P, TnpqPowerParam*) {
        TGanchos::Envios.push_back(T);
        TGanchos::Preview = P;
        return TGanchos::Resposta;
    });
}

TEST_F(FrmReport, TheNewPortalFlowPublishesThroughTheSendingManagerThenHandsOverToTheRobot) {
    const testutil::TNovoPapira Novo(true);
    DefinirGerenteEnvio();
    npqEnvioPortal::RoboAtivo.Definir([] { return true; });
    nFrmReportBase_U::GanchoEnviarRelatorioRobo.Definir([](const QString& Documentos) {
        TGanchos::Documentos = Documentos;
        // Three messages for the tree: a root, an error placed under it, and a link with no parent
        // set. IndiceMensagemPai is an index into this same vector, so 0 puts "Empresa 2 recusada"
        // under "Lote enviado".
        std::vector<TnMsgRob> R(3);
        R[0].Mensagem = QStringLiteral("Lote enviado");
        R[1].TipoMensagem = ntMsgErro;
        R[1].Mensagem = QStringLiteral("Empresa 2 recusada");
        R[1].IndiceMensagemPai = 0;
        R[2].Mensagem = QStringLiteral("Protocolo");
        R[2].EhLink = true;
        R[2].Link = QStringLiteral("https://portal.exemplo/p/1");
        return R;
    });
    Abrir(Demo(), [](TnrwReport& R) {
        TnpqParamDef Def;
        Def.Alias = QStringLiteral("pZuviReportPapira");
        // The blanks around the JSON are deliberate: the robot must receive the text trimmed, as
        // the later comparison with Documentos shows.
        Def.Value = QStringLiteral(" [{\"Arquivo\":\"a.pdf\"}] ");
        Def.ParType = npqptUser;
        R.Params()->AddParam(Def);
    });
    EXPECT_TRUE(Form->ActionPapira()->Visible());
    // Export and mail still open the dialog.
    for (TnrwTipoEnvio K : {nrwteArquivo, nrwteEmail}) {
        Script.ExpectModal(QStringLiteral("frmnpqExport")).Do([K](TModalWindow& W) {
            auto* F = dynamic_cast<TfrmnpqExport*>(&W);
            ASSERT_NE(F, nullptr);
            EXPECT_EQ(F->TipoEnvio, K);
            TLiveWindow(W).Click(QStringLiteral("cmdCancel"));
        });
        ASSERT_TRUE(Pressionar(K == nrwteArquivo ? QStringLiteral("Ctrl+E") : QStringLiteral("Ctrl+M")));
    }
    // With the manager answering false the flow stops there: the robot is not called and nothing
    // is written off. The second press, answered with true, goes all the way.
    TGanchos::Resposta = false;
    ASSERT_TRUE(Pressionar(QStringLiteral("Ctrl+I")));
    EXPECT_TRUE(TGanchos::Documentos.isEmpty());
    TGanchos::Resposta = true;
    ASSERT_TRUE(Pressionar(QStringLiteral("Ctrl+I")));
    EXPECT_EQ(TGanchos::Preview, static_cast<IReportPreview*>(Form->nrwPreview()));
    const std::vector<TnrwTipoEnvio> Envios{nrwtePapira, nrwtePapira};
    // Both presses reached the manager. Export and mail, opened before, did not go through it.
    EXPECT_TRUE(TGanchos::Envios == Envios);
    const std::vector<TnTamsaBaixasAutomaticaAcao> Baixas{tbaExecutar, tbaPublicarNoPapira};
    // tbaExecutar comes from the run that Ctrl+E needed, and the single publishing entry from the
    // accepted press. The refused one left no trace.
    EXPECT_TRUE(DM->Baixas == Baixas);
    EXPECT_EQ(S(TGanchos::Documentos), "[{\"Arquivo\":\"a.pdf\"}]");
    TTreeNodes* Nos = Form->MensagemTree()->nTreeView->Items();
    // The nodes are numbered in tree order, so the child at index 1 stands between the two roots.
    ASSERT_EQ(Nos->Count(), 3);
    EXPECT_EQ(S(Nos->Item(1)->Text()), "Empresa 2 recusada");
    EXPECT_EQ(Nos->Item(1)->Parent(), Nos->Item(0));
    EXPECT_EQ(Nos->Item(2)->Parent(), nullptr);
    auto* Link = dynamic_cast<TnTreeNode*>(Nos->Item(2));
    ASSERT_NE(Link, nullptr);
    ASSERT_NE(dynamic_cast<TnTreeLinkExterno*>(Link->TreeLink()), nullptr);
    EXPECT_EQ(S(Link->TreeLink()->LinkSite()), "https://portal.exemplo/p/1");
    // The robot's answer is shown in the tree, and the plain message list stays hidden.
    EXPECT_TRUE(Form->MensagemTree()->Visible());
    EXPECT_FALSE(Form->Mensagem()->Visible());

    // A robot that fails is reported under the portal's heading.
    nFrmReportBase_U::GanchoEnviarRelatorioRobo.Definir(
        [](const QString&) -> std::vector<TnMsgRob> { throw Exception(QStringLiteral("sem rede")); });
    // Caught by hand and not with EXPECT_THROW, because the text matters: the heading comes first
    // and the robot's own message follows on the next line.
    try {
        Form->ActionPapira()->Execute();
        ADD_FAILURE() << "sem erro";
    } catch (const Exception& E) {
        EXPECT_EQ(S(E.Message()), "Erro no envio ao Papira\r\nsem rede");
    }
    // The hooks are global. Left in place, they would redirect the portal actions of the tests
    // that follow.
    npqEnvioPortal::GerenteEnvio.Limpar();
    npqEnvioPortal::RoboAtivo.Limpar();
    nFrmReportBase_U::GanchoEnviarRelatorioRobo.Limpar();
}

TEST_F(FrmReport, ThePortalActionWithTheRobotActiveFillsTheHiddenParameter) {
    QTemporaryDir Pasta;
    testutil::DefinirModuloPrograma(Pasta.path(), 2, QStringLiteral("Tarnex"));
    nFrames::Inicializar();
    testutil::RegistrarChavesDicionario();
    moduloteste::TBancoModulo Configuracao(false, testutil::TabelasRobo);
    Configuracao.AbrirNoEsquema();
    const testutil::TPortalRobo Portal;
    const QString& Atributo = testutil::AtributoDarf;
    Abrir(Demo(), [&](TnrwReport& R) { R.SetAtributosConfigRep(Atributo); });
    ASSERT_TRUE(Form->ActionPapira()->Visible());
    Script.ExpectModal(QStringLiteral("frmnpqExport")).Do([this](TModalWindow& W) {
        auto* F = dynamic_cast<TfrmnpqExport*>(&W);
        ASSERT_NE(F, nullptr);
        EXPECT_TRUE(F->EnviarPapiraViaZuvi());
        EXPECT_FALSE(F->cmbType->Enabled());
        // The subject is fixed and whole, also without a "DICTEXTO" dictionary entry.
        TnFraControle* Assunto = TfrmnpqExport::Campo(F->TabSheetPapira, QStringLiteral("Assunto"));
        // The dots of the title become blanks, so with this fixture's action the subject reads
        // "Relatorios Vendas Mes - Federais".
        const QString Esperado = Form->nrwPreview()->GetTitulo().replace(u'.', u' ') + QStringLiteral(" - Federais");
        EXPECT_EQ(S(Assunto->Text()), S(Esperado));
        EXPECT_FALSE(Assunto->Enabled());
        testutil::PreencherPaginaPortal(*F);
        TLiveWindow(W).Click(QStringLiteral("cmdOK"));
    });
    ASSERT_TRUE(Pressionar(QStringLiteral("Ctrl+I")));
    // With the robot active, confirming the dialog uploads nothing. The document is described in a
    // parameter for the robot to pick up.
    EXPECT_EQ(testutil::TPortalRobo::Uploads, 0);
    // This test did not add the parameter to the report, so finding it shows that the form or its
    // dialog created it. It is hidden, to keep it off the parameter tab.
    TnpqParamItem* P = Form->PowerParamSeq()->Param(QStringLiteral("pZuviReportPapira"));
    ASSERT_NE(P, nullptr);
    EXPECT_FALSE(P->Visible());
    const QList<TnZuviRelatorios> L = nZuviRelatorios_U::LerRelatorios(P->AsString());
    ASSERT_EQ(L.size(), 1) << S(P->AsString());
    EXPECT_TRUE(L[0].Arquivo.endsWith(QStringLiteral(".pdf"))) << S(L[0].Arquivo);
    // The engine adds the report's internal name to the author's attributes.
    EXPECT_EQ(S(L[0].Atributo), S(Form->nrwPreview()->GetAtributos()));
    // The last character is cut from the author's text before comparing, since the engine's
    // addition goes in ahead of that closing character and the full text is no longer a prefix.
    EXPECT_TRUE(L[0].Atributo.startsWith(Atributo.chopped(1))) << S(L[0].Atributo);
    // Joined into one string so that a single comparison covers four fields and a failure shows
    // them all.
    EXPECT_EQ(S(L[0].CategoriaPapira + u'|' + L[0].CodigoEmpresa + u'|' + L[0].CodigoEstab + u'|' +
                L[0].InscrFederal),
              "Guias|1|1|12345678000195");
    EXPECT_TRUE(L[0].TemConfiguracao);
    ASSERT_EQ(DM->Baixas.size(), 2u);
    EXPECT_EQ(DM->Baixas[1], tbaPublicarNoPapira);
    // Released here and not in TearDown, because Portal, Configuracao and Pasta are locals that
    // are gone by then.
    Form.reset();
    nUtil::ReiniciarProduto();
}

// ---- The report-form interface -------------------------------------------------------------------

TEST_F(FrmReport, TheReportFormInterfaceExportsToStreams) {
    Abrir();
    // The calls go through the interface pointer, as another part of the program holding just the
    // interface would make them.
    IFormularioRelatorio* I = Form.get();
    EXPECT_EQ(S(I->PegarExtensao()), "nhz");
    EXPECT_EQ(S(I->PegarNomeGerador()), "Pemtor");
    EXPECT_TRUE(I->TemPreview());
    // Before a run there are no pages and the "#OK" mark is missing. After the run the same call
    // reports the page count followed by "#OK".
    EXPECT_EQ(S(Form->SelfTest(QString(), QString())), "PageCount:0");
    ASSERT_TRUE(Pressionar(QStringLiteral("F9")));
    const Integer Paginas = I->PegarQuantidadePaginas();
    ASSERT_GT(Paginas, 0);
    EXPECT_EQ(S(Form->SelfTest(QString(), QString())), S(QStringLiteral("PageCount:%1#OK").arg(Paginas)));
    // Without messages the answer is an empty string, not an empty JSON list.
    EXPECT_EQ(S(I->PegarMensagensJson()), "");
    // The report's message list is the form's: what it holds comes out as JSON.
    DM->nrwReport->MsgConfigurar({QStringLiteral("Mensagem")});
    DM->nrwReport->MsgMensagem(QStringLiteral("Cliente sem vendas no período"));
    EXPECT_TRUE(I->PegarMensagensJson().contains(QStringLiteral("Cliente sem vendas no período")))
        << S(I->PegarMensagensJson());

    TMemoryStream Nhz;
    ASSERT_TRUE(I->ExportarNhz(Nhz));
    const QString Arquivo = testutil::TempPath(QStringLiteral("interface.nhz"));
    {
        // The block closes the file before the second preview opens it, so the content is
        // completely on disk.
        TFileStream F(Arquivo, fmCreate);
        // The export leaves the stream positioned after what it wrote, so it is rewound before
        // copying. A count of 0 asks for the whole stream.
        Nhz.SetPosition(0);
        F.CopyFrom(Nhz, 0);
    }
    TForm Visor(nullptr);
    // A second, independent preview reads the saved file back. An equal page count shows that the
    // export carried the whole report.
    auto* Outro = new TnrwPreview(&Visor);
    Outro->SetParent(&Visor);
    ASSERT_TRUE(Outro->OpenReport(Arquivo, QString()));
    EXPECT_EQ(Outro->PageCount(), Paginas);

    TMemoryStream Pdf;
    // Ten bytes of other text already sit in the stream. The export has to replace them, or the
    // file would begin with "lixo antes" and fail the "%PDF-" check.
    Pdf.Write("lixo antes", 10);
    I->ExportarPdf(Pdf);
    const QString ArquivoPdf = testutil::TempPath(QStringLiteral("interface.pdf"));
    {
        TFileStream F(ArquivoPdf, fmCreate);
        Pdf.SetPosition(0);
        F.CopyFrom(Pdf, 0);
    }
    EXPECT_TRUE(testutil::ReadAll(ArquivoPdf).startsWith("%PDF-"));
    // The "-" sends the extracted text to standard output, where RunTool collects it.
    const QString Texto = testutil::RunTool(QStringLiteral("pdftotext"), {ArquivoPdf, QStringLiteral("-")});
    EXPECT_TRUE(Texto.contains(QStringLiteral("Total geral"))) << S(Texto.left(300));
}

// ---- Batch runs ----------------------------------------------------------------------------------

class FrmReportLote : public FrmReport {
protected:
    void SetUp() override {
        FrmReport::SetUp();
        Pasta = std::make_unique<QTemporaryDir>();
        // The names matter, not the content: words in them steer TdmRelatorioTeste::AbrirParam.
        // Some contain blanks and "ç", to test what becomes of them in the output names.
        for (const char* Nome : {"janeiro.npr", "vazio fevereiro.npr", "março x.npr", "ruim.npr", "cancela.npr"}) {
            testutil::WriteAll(Pasta->filePath(QString::fromUtf8(Nome)), "[Params]\r\n");
        }
    }
    QString Npr(const char* Nome) const { return Pasta->filePath(QString::fromUtf8(Nome)); }
    TMenuItem* Item(const char* Nome) const {
        return dynamic_cast<TMenuItem*>(Form->FindComponent(QString::fromLatin1(Nome)));
    }
    // The batch of that item over the files; the error it raised ("" for none).
    QString Lote(const char* ItemNome, const QStringList& Arquivos, const std::function<void()>& Depois = {}) {
        // The file choice is queued first and Depois adds the dialogs that follow it, so the
        // script stands in the order in which the batch opens them.
        Script.ExpectOpenFile().AnswerFiles(Arquivos);
        if (Depois) {
            Depois();
        }
        try {
            Item(ItemNome)->Click();
        } catch (const Exception& E) {
            return E.Message();
        }
        return QString();
    }
    std::unique_ptr<QTemporaryDir> Pasta;
};

TEST_F(FrmReportLote, ExportSavesANhzPerFileAndReportsTheEmptyOnesAtTheEnd) {
    Abrir();
    ASSERT_TRUE(Pressionar(QStringLiteral("Ctrl+F9")));  // the popup only
    // The shortcut opens the menu of batch commands and starts none of them.
    EXPECT_EQ(DM->Execucoes, 0);
    QTemporaryDir Destino;
    const QString Erro = Lote("Exportar1",
                              {Npr("janeiro.npr"), Npr("vazio fevereiro.npr"), Npr("ruim.npr"), Npr("março x.npr")},
                              [&] { Script.ExpectFolder(QStringLiteral("Selecione a pasta destino:")).Answer(Destino.path()); });
    // A bad file does not stop the batch. The errors are gathered in file order, separated by line
    // breaks, and raised once at the end: the empty second file first, then the unreadable third,
    // while the fourth was still exported.
    EXPECT_EQ(S(Erro), S(QStringLiteral("Não existe dados para o arquivo \"") + Npr("vazio fevereiro.npr") +
                         QStringLiteral("\".\r\nArquivo ilegível: ") + Npr("ruim.npr")));
    EXPECT_EQ(S(DM->Abertos.join('|')), "janeiro.npr|vazio fevereiro.npr|março x.npr");
    EXPECT_EQ(S(QDir(Destino.path()).entryList(QDir::Files, QDir::Name).join('|')), "janeiro.nhz|março x.nhz");
}

TEST_F(FrmReportLote, ACancelledFolderChoiceEndsSilently) {
    Abrir();
    EXPECT_EQ(S(Lote("Exportar1", {Npr("janeiro.npr"), Npr("março x.npr")}, [this] { Script.ExpectFolder().Cancel(); })),
              "");
    // The first file is run before the folder is asked for, so cancelling there leaves one run and
    // the second file untouched.
    EXPECT_EQ(DM->Execucoes, 1);
    // A cancelled file choice runs nothing.
    Script.ExpectOpenFile().Cancel();
    Item("Exportar1")->Click();
    EXPECT_EQ(DM->Execucoes, 1);
}

TEST_F(FrmReportLote, PrintShowsThePrintDialogForTheFirstFileOnly) {
    Abrir();
    // One print confirmation is queued for two files. A dialog for the second file would find no
    // answer in the script.
    EXPECT_EQ(S(Lote("Imprimir1", {Npr("janeiro.npr"), Npr("março x.npr")}, [this] { ConfirmarImpressao(); })), "");
    EXPECT_EQ(DM->Execucoes, 2);
    EXPECT_TRUE(QFile::exists(Impressao));
}

TEST_F(FrmReportLote, MailWritesEachNhzUnderANameWithoutBlanks) {
    const QString Registro = testutil::TempPath(QStringLiteral("lote-email.txt"));
    QFile::remove(Registro);
    // Tells the helper program, through the environment it inherits, where to write the arguments
    // it was started with. The variable is taken away again after the batch.
    qputenv("TARNEX_MAIL_REGISTRO", Registro.toUtf8());
    nEnviarEmail::DefinirProgramaEmail(QStringLiteral(TARNEX_TEST_HELPERS_DIR "/tarnex_mail_registrar"));
    Abrir();
    EXPECT_EQ(S(Lote("Enviaremail1", {Npr("janeiro.npr"), Npr("março x.npr")})), "");
    qunsetenv("TARNEX_MAIL_REGISTRO");
    const QString Temp = Form->nrwPreview()->GetTempPath(QString(), nrwTempRequired);
    EXPECT_TRUE(QFile::exists(QDir(Temp).filePath(QStringLiteral("janeiro.nhz"))));
    // The attachment name loses its accent and its blank: "março x.npr" is sent as "marco_x.nhz".
    EXPECT_TRUE(QFile::exists(QDir(Temp).filePath(QStringLiteral("marco_x.nhz")))) << S(Temp);
    // The last mail carries the last file, under the form's caption, with the viewer's note.
    const QStringList Args = QString::fromUtf8(testutil::ReadAll(Registro)).split(u'\n');
    // The record is read as one argument per line, a value standing on the line after its switch.
    EXPECT_TRUE(Args.value(Args.indexOf(QStringLiteral("--attach")) + 1).endsWith(QStringLiteral("/marco_x.nhz")));
    const qsizetype Assunto = Args.indexOf(QStringLiteral("--subject"));
    ASSERT_GE(Assunto, 0);
    EXPECT_EQ(S(Args.value(Assunto + 1)), "Relatórios \\ Vendas \\ Mês");
    const QString Corpo = Args.value(Args.indexOf(QStringLiteral("--body")) + 1);
    EXPECT_TRUE(Corpo.contains(QStringLiteral("Utilize o Lorvik para visualizar e/ou imprimir.")));
    EXPECT_TRUE(Corpo.endsWith(QStringLiteral("/download/lorvik.html"))) << S(Corpo);
}

TEST_F(FrmReportLote, ACancelledRunStopsTheBatch) {
    Abrir();
    QTemporaryDir Destino;
    const QString Erro = Lote("Exportar1", {Npr("janeiro.npr"), Npr("cancela.npr"), Npr("março x.npr")},
                              [&] { Script.ExpectFolder().Answer(Destino.path()); });
    EXPECT_EQ(S(Erro), S(QStringLiteral("Cancelado no arquivo \"") + Npr("cancela.npr") + QStringLiteral("\".")));
    // The third file was not even opened. The file exported before the cancellation stays in the
    // folder, and the cancelled one is not saved.
    EXPECT_EQ(S(DM->Abertos.join('|')), "janeiro.npr|cancela.npr");
    EXPECT_EQ(S(QDir(Destino.path()).entryList(QDir::Files).join('|')), "janeiro.nhz");
}

// ---- Collaboration portal ------------------------------------------------------------------------

TEST_F(FrmReport, TheCollaborationPortalIsForThePayrollModuleAndNeedsTheContractSeparator) {
    Abrir();
    EXPECT_FALSE(Form->ActionNexalo()->Visible());
    EXPECT_FALSE(Form->ActionPapira()->Visible());
    // Hidden, their shortcuts do nothing.
    Pressionar(QStringLiteral("Ctrl+Q"));
    Pressionar(QStringLiteral("Ctrl+I"));
    try {
        // The handler is called directly, since the action is hidden here and its shortcut has no
        // effect. This shows that the check for the separator is made by the handler itself.
        Form->ActionNexalo()->OnExecute(Form->ActionNexalo());
        ADD_FAILURE() << "sem erro";
    } catch (const Exception& E) {
        EXPECT_EQ(S(E.Message()),
                  "Para publicar documentos no Nexalo é necessário marcar o checkbox \"Contrato do Empregado\".");
    }
    // The refusal comes before the report is run.
    EXPECT_EQ(DM->Execucoes, 0);
}

TEST_F(FrmReport, ATickedContractSeparatorTakesTheReportToTheCollaborationPortal) {
    const testutil::TNovoPapira Novo(true);
    DefinirGerenteEnvio();
    TGanchos::Resposta = true;
    const std::vector<TnrwTipoEnvio>& Envios = TGanchos::Envios;
    runnerstest::RegistrarLojas();
    Abrir(Demo(), [](TnrwReport& R) {
        // Switches separators on for the parameter set; the parameter below then gets the check
        // box that the test ticks and unticks.
        R.Params()->SetSeparadoresUsar(true);
        TnpqParamDef Def;
        Def.Alias = QStringLiteral("pContrato");
        Def.Caption = QStringLiteral("Contrato");
        // A range of three keys, matching the ones the module "dmLoj" offers for the split.
        Def.Value = QStringLiteral("1..3");
        Def.ParType = npqptUser;
        Def.CtrlType = ntcLink;
        Def.Consult = QStringLiteral("dmLoj");
        Def.ConsultFields = QStringLiteral("LOJA");
        Def.Dicionario = QStringLiteral("CODIGOFUNCCONTR");
        Def.TipoSeparar = npqtsNormal;
        R.Params()->AddParam(Def);
    });
    TnCheckBox* Separar = DM->nrwReport->Params()->Param(QStringLiteral("pContrato"))->SeparadorCheck();
    ASSERT_NE(Separar, nullptr);
    Separar->SetChecked(false);
    // Unticked, the handler throws before the sending manager is called, hence the empty Envios in
    // the next check.
    EXPECT_THROW(Form->ActionNexalo()->OnExecute(Form->ActionNexalo()), Exception);
    EXPECT_TRUE(Envios.empty());
    Separar->SetChecked(true);
    Form->ActionNexalo()->OnExecute(Form->ActionNexalo());
    ASSERT_EQ(Envios.size(), 1u);
    EXPECT_EQ(Envios[0], nrwteNexalo);
    ASSERT_FALSE(DM->Baixas.empty());
    EXPECT_EQ(DM->Baixas.back(), tbaPublicarNoNexalo);
    npqEnvioPortal::GerenteEnvio.Limpar();
    // The form goes before LiberarLojas frees the modules that the lookups of its parameters made.
    Form.reset();
    runnerstest::LiberarLojas();
}

TEST_F(FrmReport, InThePayrollModuleTheCollaborationPortalShows) {
    QStringList Nomes;
    // Fills one name for each possible module: "nmoDoz" at index 7, and "nmoM0", "nmoM1" and so on
    // elsewhere. The program's version file below names "nmoDoz", which resolves to index 7
    // through this table.
    for (int I = 0; I < TnPerModuloCount; ++I) {
        Nomes << (I == 7 ? QStringLiteral("nmoDoz") : QStringLiteral("nmoM%1").arg(I));
    }
    nUtilModulo::DefinirTabelaModulos(Nomes);
    const QString Programa = testutil::TempPath(QStringLiteral("prog_folha"));
    testutil::WriteAll(Programa + QStringLiteral(".versioninfo"), "[041604E4]\r\nModulo=nmoDoz\r\n");
    nUtil::DefinirArquivoPrograma(Programa);
    Abrir();
    EXPECT_TRUE(Form->ActionNexalo()->Visible());
    Form.reset();
    // The table is global, so it is emptied again for the tests that follow.
    nUtilModulo::DefinirTabelaModulos({});
}

// ---- Charts --------------------------------------------------------------------------------------

class FrmReportGrafico : public FrmReport {
protected:
    // The demo definition with one bar chart "GraficoVendas" titled "Vendas por cliente".
    QString ComGrafico() {
        QString Texto = QString::fromUtf8(testutil::ReadAll(Demo()));
        // The last "end" closes the report object itself. Inserting the text just before it makes
        // the chart a child of the report without depending on what else the definition holds.
        const qsizetype Fim = Texto.lastIndexOf(QStringLiteral("end"));
        Texto.insert(Fim, QStringLiteral("  object TnpqGrafico\r\n    Name = 'GraficoVendas'\r\n"
                                         "    Top = 400\r\n    Left = 20\r\n    Height = 200\r\n    Width = 300\r\n"
                                         "    object TnrwDBChart\r\n      Title = 'Vendas por cliente'\r\n"
                                         "      object Series1: TBarSeries\r\n      end\r\n    end\r\n  end\r\n"));
        const QString Arquivo = testutil::TempPath(QStringLiteral("VendasGrafico.nrw"));
        testutil::WriteAll(Arquivo, Texto.toUtf8());
        return Arquivo;
    }
    // Looks the object up anew on each call, because DM and its report are replaced whenever a
    // test opens the form again.
    TnpqGrafico* Grafico() const {
        return dynamic_cast<TnpqGrafico*>(DM->nrwReport->GetObjects(DM->nrwReport->GetObjectNameIndex("GraficoVendas")));
    }
    TMenuItem* Sub(const char* Caption) const {
        // The first entry belongs to the first chart, and its children are the commands for it. A
        // caption that is not found gives nullptr.
        TMenuItem* Menu = Form->nPopupMenuCfgGrafico()->Items()->Items(0);
        for (Integer I = 0; I < Menu->Count(); ++I) {
            if (Menu->Items(I)->Caption() == QString::fromUtf8(Caption)) {
                return Menu->Items(I);
            }
        }
        return nullptr;
    }
};

TEST_F(FrmReportGrafico, AReportWithoutChartsHasNeitherTheButtonNorItsSeparator) {
    Abrir();
    EXPECT_EQ(Form->Botao(QStringLiteral("ToolButtonCfgGrafico")), nullptr);
    EXPECT_EQ(Form->Botao(QStringLiteral("ToolSepEnviarEmail")), nullptr);
    // A button that must exist, looked up in the same way. Without it, the two nullptr results
    // above could also come from a lookup that finds nothing at all.
    EXPECT_NE(Form->Botao(QStringLiteral("ToolButtonEditar")), nullptr);
}

TEST_F(FrmReportGrafico, ConfiguringWritesTheSettingsFileAndTheDefaultComesBack) {
    const QString Definicao = ComGrafico();
    Abrir(Definicao);
    ASSERT_NE(Form->Botao(QStringLiteral("ToolButtonCfgGrafico")), nullptr);
    ASSERT_NE(Form->Botao(QStringLiteral("ToolSepEnviarEmail")), nullptr);
    ASSERT_EQ(Form->nPopupMenuCfgGrafico()->Items()->Count(), 1);
    EXPECT_EQ(S(Form->nPopupMenuCfgGrafico()->Items()->Items(0)->Caption()), "GraficoVendas");
    ASSERT_NE(Sub("Configurar"), nullptr);
    ASSERT_NE(Sub("Retornar ao padrão"), nullptr);
    // The file name ends with the report's name and the chart's name, so each chart of each report
    // has its own settings. Its beginning follows the connection's ini file.
    const QString Cfg = Form->ArquivoGrafico(Grafico());
    EXPECT_TRUE(Cfg.endsWith(QStringLiteral(".actVendas.GraficoVendas.cfg"))) << S(Cfg);
    EXPECT_TRUE(Cfg.startsWith(nUtilArquivo::PegarDirIni() + nUtilArquivo::PegarNomeBaseIniConexao()));

    Script.ExpectModal(QStringLiteral("Configurar gráfico")).Do([](TModalWindow& W) {
        auto& F = dynamic_cast<TnFrmCfgGrafico&>(W);
        EXPECT_EQ(S(F.edtTitulo->Text()), "Vendas por cliente");
        F.edtTitulo->SetText(QStringLiteral("Meu gráfico"));
        F.cmbTipo->SetItemIndex(5);  // pie
        // Entered as RRGGBB, so this is red. The series stores it with the bytes the other way
        // round, which is why the check after reopening expects 0x0000FF.
        F.edtCor->SetText(QStringLiteral("FF0000"));
        TLiveWindow(W).Click(QStringLiteral("btnOk"));
    });
    ASSERT_TRUE(Pressionar(QStringLiteral("F9")));  // on the preview a new setting runs again
    Sub("Configurar")->Click();
    // One run from F9 and one from confirming the settings while the preview was showing.
    EXPECT_EQ(DM->Execucoes, 2);
    ASSERT_TRUE(QFile::exists(Cfg));
    const QString Texto = nUtilObjectText::LerArquivoComoTexto(Cfg);
    EXPECT_TRUE(Texto.contains(QStringLiteral("TnrwDBChart")) && Texto.contains(QStringLiteral("TPieSeries")))
        << S(Texto);
    EXPECT_EQ(S(Grafico()->Chart()->Title), "Meu gráfico");

    // The next opening applies the file.
    Form.reset();
    Abrir(Definicao);
    EXPECT_EQ(S(Grafico()->Chart()->Title), "Meu gráfico");
    ASSERT_EQ(Grafico()->Chart()->SeriesCount(), 1);
    EXPECT_STREQ(Grafico()->Chart()->Series(0)->ClassName(), "TPieSeries");
    EXPECT_EQ(Grafico()->Chart()->Series(0)->SeriesColor, 0x0000FF);
    Sub("Retornar ao padrão")->Click();
    // The count starts at 0 again because the form was reopened with a new routine.
    EXPECT_EQ(DM->Execucoes, 0) << "not run on the parameter tab";
    EXPECT_EQ(S(Grafico()->Chart()->Title), "Vendas por cliente");
    // The series is a bar again, as in the definition, and not the pie from the settings file,
    // which is deleted as well.
    EXPECT_STREQ(Grafico()->Chart()->Series(0)->ClassName(), "TBarSeries");
    EXPECT_FALSE(QFile::exists(Cfg));
}

TEST_F(FrmReportGrafico, ASettingsFileThatIsNoChartIsIgnored) {
    const QString Definicao = ComGrafico();
    Abrir(Definicao);
    // The path is taken while a form is open, since both the method and the chart belong to it;
    // the form is then closed so that the next opening reads the file.
    const QString Cfg = Form->ArquivoGrafico(Grafico());
    Form.reset();
    // Two kinds of bad content: text that is no component at all, and a well-formed component of
    // another class than the chart. Both must leave the definition's title in place.
    for (const QByteArray& Conteudo : {QByteArray("isto não é um componente"),
                                       QByteArray("object TBarSeries\r\n  Title = 'x'\r\nend\r\n")}) {
        testutil::WriteAll(Cfg, Conteudo);
        Abrir(Definicao);
        EXPECT_EQ(S(Grafico()->Chart()->Title), "Vendas por cliente") << Conteudo.constData();
        Form.reset();
    }
}

// ---- Editing and duplication through the launcher ------------------------------------------------

class FrmReportEditar : public FrmReport {
protected:
    void SetUp() override {
        FrmReport::SetUp();
        Home = rtl::IncludeTrailingPathDelimiter(rtl::ProgramFolder());
        Registro = Home + QStringLiteral("pemtor.args");
        QFile::remove(Registro);
        const QString Pemtor = Home + QStringLiteral("Pemtor");
        // The fake launcher writes its arguments one per line to a temporary file and then renames
        // it. The rename makes the record appear in one step, so Argumentos cannot read it half
        // written.
        testutil::WriteAll(Pemtor, QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1.tmp'\nmv '%1.tmp' '%1'\n")
                                       .arg(Registro)
                                       .toUtf8());
        // The file was written as plain data and needs the execute permission before it can be
        // started.
        QFile::setPermissions(Pemtor, QFile::permissions(Pemtor) | QFileDevice::ExeOwner);
        Sistema = Home + QStringLiteral("Relatorio/");
        Usuario = Home + QStringLiteral("Usuario/Relatorio/");
        QDir().mkpath(Sistema + QStringLiteral("Modulo004"));
        QDir().mkpath(Usuario + QStringLiteral("Modulo004"));
        Original = Sistema + QStringLiteral("Modulo004/010 Teste Vendas.nrw");
        // QFile::copy does not overwrite, so a copy left from before is removed first.
        QFile::remove(Original);
        QFile::copy(Demo(), Original);
        // The system report is made read-only, and a plain copy would inherit that. The
        // duplication test checks that the user's copy is writable all the same.
        QFile::setPermissions(Original, QFileDevice::ReadOwner);
        Acao->SetNomeArquivo(Original);
        Acao->SetCategory(QStringLiteral("Relatórios\\"));
    }
    void TearDown() override {
        // These folders lie in the program folder and are shared by the tests of this class. A
        // copy left behind would count as a taken name and change the number given to the next
        // one.
        QDir(Home + QStringLiteral("Relatorio")).removeRecursively();
        QDir(Home + QStringLiteral("Usuario")).removeRecursively();
        FrmReport::TearDown();
    }
    // The launcher's arguments once it ran.
    QStringList Argumentos() {
        // The launcher is a separate process, so its record may appear some time after the key
        // press.
        EXPECT_TRUE(testutil::Aguardar([this] { return QFile::exists(Registro); }));
        QStringList L = QString::fromUtf8(testutil::ReadAll(Registro)).split(u'\n');
        // The output ends with a line break, which split turns into one empty item at the end; it
        // is not an argument.
        if (!L.isEmpty() && L.last().isEmpty()) {
            L.removeLast();
        }
        // Removed after reading, so that a later call waits for a new start and does not read the
        // old record.
        QFile::remove(Registro);
        return L;
    }
    const QString Pergunta = QStringLiteral(
        "Só é possível editar relatório de usuário.\r\nVocê pode duplicar este relatório de sistema para poder "
        "editar.\r\nConfirma duplicação?");
    QString Home, Registro, Sistema, Usuario, Original;
};

TEST_F(FrmReportEditar, F2OnAUserReportStartsTheLauncherWithTheArgumentList) {
    TnDMConexao Conexao;
    Conexao.SetUsuario(QStringLiteral("ana"));
    nDMConexao_U::nDMConexao = &Conexao;
    const QString Meu = Usuario + QStringLiteral("Modulo004/020 Meu Relatorio.nrw");
    QFile::copy(Demo(), Meu);
    Acao->SetNomeArquivo(Meu);
    Abrir();
    ASSERT_TRUE(Pressionar(QStringLiteral("F2")));
    const QStringList Args = Argumentos();
    ASSERT_GE(Args.size(), 2);
    EXPECT_EQ(S(Args[0]), S(Meu));
    // The report's path comes first; what follows is exactly the list the connection builds for a
    // command line.
    EXPECT_EQ(S(Args.mid(1).join('|')), S(Conexao.MontarParametrosLinhaComando().join('|')));
    EXPECT_TRUE(Args.contains(QStringLiteral("/Auto")));
    EXPECT_TRUE(Args.contains(QStringLiteral("/Usu:ana")));
    Form.reset();
    nDMConexao_U::nDMConexao = nullptr;
}

TEST_F(FrmReportEditar, F2OnASystemReportAsksToDuplicate) {
    Abrir();
    testutil::ExpectMessage(Script, Pergunta, QStringLiteral("button1"));  // "Não"
    ASSERT_TRUE(Pressionar(QStringLiteral("F2")));
    // Answering no leaves the user folder empty, and the launcher is not started.
    EXPECT_TRUE(QDir(Usuario + QStringLiteral("Modulo004")).isEmpty());
    EXPECT_FALSE(QFile::exists(Registro));

    testutil::ExpectMessage(Script, Pergunta, QStringLiteral("button0"));  // "Sim"
    ASSERT_TRUE(Pressionar(QStringLiteral("F2")));
    // The number is added to each word after the leading code: "010 Teste Vendas" becomes "010
    // Teste2 Vendas2". The copy goes to the same module folder on the user's side.
    const QString Copia = Usuario + QStringLiteral("Modulo004/010 Teste2 Vendas2.nrw");
    EXPECT_TRUE(QFile::exists(Copia));
    EXPECT_EQ(S(Argumentos().value(0)), S(Copia));
}

TEST_F(FrmReportEditar, DuplicatingSkipsNamesTakenInTheUserFolder) {
    // Takes the first name the duplication would choose, so it has to go on to 3. The content
    // "ocupado" shows at the end that this file was not overwritten.
    testutil::WriteAll(Usuario + QStringLiteral("Modulo004/010 Teste2 Vendas2.nrw"), "ocupado");
    Abrir();
    ASSERT_TRUE(Form->actDuplicar()->Execute());
    const QString Copia = Usuario + QStringLiteral("Modulo004/010 Teste3 Vendas3.nrw");
    ASSERT_TRUE(QFile::exists(Copia));
    EXPECT_EQ(testutil::ReadAll(Copia), testutil::ReadAll(Demo()));
    EXPECT_TRUE(QFileInfo(Copia).isWritable());
    EXPECT_EQ(S(Argumentos().value(0)), S(Copia));
    EXPECT_EQ(testutil::ReadAll(Usuario + QStringLiteral("Modulo004/010 Teste2 Vendas2.nrw")), "ocupado");
}

TEST_F(FrmReportEditar, AReportOutsideBothFoldersOrACategoryLeavingThemIsRefused) {
    const QString Fora = testutil::TempPath(QStringLiteral("010 Fora Daqui.nrw"));
    QFile::copy(Demo(), Fora);
    // In the first case the file lies in neither report folder. In the second the file is fine,
    // but the category climbs out with "..\" steps. Both must fail with the same message, before
    // anything is copied.
    const struct {
        QString Arquivo;
        QString Categoria;
    } Casos[] = {{Fora, QStringLiteral("Relatórios\\")},
                 {Original, QStringLiteral("Relatórios\\..\\..\\..\\")}};
    for (const auto& C : Casos) {
        Acao->SetNomeArquivo(C.Arquivo);
        Acao->SetCategory(C.Categoria);
        Abrir();
        try {
            Form->DuplicarArquivo();
            ADD_FAILURE() << S(C.Categoria);
        } catch (const Exception& E) {
            EXPECT_EQ(S(E.Message()), "Não foi possivel identificar onde esta o relatório.");
        }
        Form.reset();
    }
    EXPECT_TRUE(QDir(Usuario + QStringLiteral("Modulo004")).isEmpty());
}

}  // namespace

namespace {

// ---- Tool bar, keys and wheel ----------------------------------------------------------------------

TEST_F(FrmReport, TheRunButtonLeadsTheReportsButtonsAndTheParameterFileButtonsComeLast) {
    ComoFabrica = true;
    Abrir();
    QStringList Nomes;
    for (Integer I = 0; I < Form->nToolBar()->ButtonCount(); ++I) {
        Nomes << Form->nToolBar()->Buttons(I)->Name();
    }
    const qsizetype Executar = Nomes.indexOf(QStringLiteral("ToolBtnExecutar"));
    // Greater than 0 and not merely found, because the next check reads the button just before it.
    ASSERT_GT(Executar, 0) << S(Nomes.join(u','));
    EXPECT_EQ(Nomes.value(Executar - 1), "ToolButtonAbrirLocalizar") << "after the visual form's buttons";
    EXPECT_EQ(Nomes.value(Executar + 1), "ToolSepImprimir") << S(Nomes.join(u','));
    const QStringList Arquivos{"ToolBtnAbrir",       "ToolBtnSalvar",           "ToolBtnSalvarComo",
                               "ToolBtnAbrirExecutar", "ToolSepAbrirSalvar",    "ToolButtonSalvarNoAviso",
                               "ToolButtonAbrirParamsAviso"};
    ASSERT_GE(Nomes.size(), Arquivos.size());
    // Takes as many names from the end of the bar as the list has and compares order and content
    // at once. The check after it looks at the button right before that group.
    EXPECT_EQ(S(Nomes.mid(Nomes.size() - Arquivos.size()).join(u',')), S(Arquivos.join(u',')));
    EXPECT_EQ(Nomes.value(Nomes.size() - Arquivos.size() - 1), "ToolButtonDuplicar") << "after the report form's own";
    // The bar shows them in that order.
    for (Integer I = 1; I < Form->nToolBar()->ButtonCount(); ++I) {
        EXPECT_LT(Form->nToolBar()->Buttons(I - 1)->Left(), Form->nToolBar()->Buttons(I)->Left());
    }
}

TEST_F(FrmReport, EnterOnThePageControlOfTheParameterTabFocusesTheFirstParameter) {
    Abrir();
    TWinControl* Primeiro = nullptr;
    // Stops at the first control that can take the focus, skipping labels and disabled ones, so
    // the test does not depend on the demo's parameter names.
    for (Integer I = 0; I < Form->nScrollBoxParam()->ControlCount() && Primeiro == nullptr; ++I) {
        auto* C = dynamic_cast<TWinControl*>(Form->nScrollBoxParam()->Controls(I));
        if (C != nullptr && C->CanFocus()) {
            Primeiro = C;
        }
    }
    ASSERT_NE(Primeiro, nullptr) << "the demo has parameters";
    Form->nPageControl()->SetFocus();
    testforms::Flush();
    ASSERT_EQ(Form->ActiveControl(), static_cast<TWinControl*>(Form->nPageControl()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    testforms::Flush();
    ASSERT_NE(Form->ActiveControl(), nullptr);
    // The focus may sit on an inner part of a composite parameter control, so the test asks
    // whether the control contains the focused one.
    EXPECT_TRUE(Primeiro->ContainsControl(Form->ActiveControl())) << S(Form->ActiveControl()->Name());
    EXPECT_FALSE(NaVisualizacao());
    EXPECT_EQ(DM->Execucoes, 0) << "Enter only moves the focus";

    // On the preview tab the page control keeps it.
    ASSERT_TRUE(Pressionar(QStringLiteral("F9")));
    ASSERT_TRUE(NaVisualizacao());
    Form->nPageControl()->SetFocus();
    testforms::Flush();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    testforms::Flush();
    EXPECT_EQ(Form->ActiveControl(), static_cast<TWinControl*>(Form->nPageControl()));
}

TEST_F(FrmReport, TheFormsWheelGoesToThePreviewOnItsTabUnlessTheMessageListHasTheFocus) {
    Abrir();
    QStringList Rodas;
    // Notes each move that reaches the preview and marks it as handled, which keeps the preview
    // from scrolling in this part. It refers to a local list, so it is removed again further down.
    Form->nrwPreview()->OnMouseWheel = [&Rodas](TObject*, TShiftState, Integer Delta, TPoint, bool& Handled) {
        Rodas << QString::number(Delta);
        Handled = true;
    };
    // A move no control took reaches the form's window.
    const auto Roda = [this](int Delta) {
        QWheelEvent E(QPointF(5, 5), Form->Widget()->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, Delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // Starts as not accepted, so the returned value tells whether the form took the move.
        E.setAccepted(false);
        QApplication::sendEvent(Form->Widget(), &E);
        return E.isAccepted();
    };
    EXPECT_FALSE(Roda(-120)) << "the parameter tab leaves it";
    EXPECT_TRUE(Rodas.isEmpty());

    ASSERT_TRUE(Pressionar(QStringLiteral("F9")));
    ASSERT_TRUE(NaVisualizacao());
    Form->nPageControl()->SetFocus();
    testforms::Flush();
    EXPECT_TRUE(Roda(-120));
    EXPECT_EQ(Rodas, QStringList{"-120"});

    Form->Mensagem()->SetVisible(true);
    Form->Mensagem()->nListView->SetFocus();
    testforms::Flush();
    ASSERT_EQ(Form->ActiveControl(), static_cast<TWinControl*>(Form->Mensagem()->nListView));
    // The preview is still showing, yet the form leaves the move alone because the focus is in the
    // message list. The unchanged size of Rodas confirms it.
    EXPECT_FALSE(Roda(120)) << "the message list scrolls itself";
    EXPECT_EQ(Rodas.size(), 1);

    // Without a handler of its own the preview scrolls: every third move counts.
    Form->nPageControl()->SetFocus();
    testforms::Flush();
    Form->nrwPreview()->OnMouseWheel = {};
    TnrwPreview* P = Form->nrwPreview();
    // Page and scroll position together, because scrolling may change either of them.
    const auto Lugar = [P] { return std::pair{P->PageNumber(), P->VertBar()->Position()}; };
    const auto Antes = Lugar();
    for (int I = 0; I < 3; ++I) {
        // Each single move must be accepted, also those that do not yet scroll. The position is
        // compared after the third.
        EXPECT_TRUE(Roda(-120));
    }
    EXPECT_NE(Lugar(), Antes);
}

}  // namespace
