// The process form: registered under its name, caption and frames from the parameter set, its
// page and tool buttons, the keys on the parameters (Tab, Enter, Ctrl+D) and the key-tab
// observers, the reports action, the help key of a parameter, the self-test, the notice actions,
// the stored height of the parameter box and the process (and its library) freed with the form;
// and the process module on its screen: hidden selection parameters, defaults and notice values
// on Refresh, the box sized to its frames.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <memory>
#include <vector>

#include "TarnexPaths.h"
#include "core/nUtilArquivo/Ini.h"
#include "core/nUtilAviso.h"
#include "core/nUtilDll.h"
#include "data/connection/nDMConexao_U.h"
#include "data/nDataInicializacao.h"
#include "forms/nUtilForm.h"
#include "frames/nFraControle_U.h"
#include "platform/classes/IniFile.h"
#include "platform/os/Process.h"
#include "platform/widgets/ActnList.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/CheckLst.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/ListView.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/StdCtrls.h"
#include "query/npqClass/npqParams.h"
#include "runners/nDMPowerParam_U.h"
#include "runners/nFrmPowerParam_U.h"
#include "runners/nRunnersInicializacao.h"
#include "tests/runners/Marcadores.h"
#include "tests/forms/MenuRelatorios.h"
#include "tests/forms/TeclasForm.h"
#include "tests/support/MessageScript.h"
#include "ui/nActionList_U.h"
#include "ui/nFraListaMensagemTree_U.h"
#include "ui/nFraListaMensagem_U.h"
#include "ui/nPageControl_U.h"
#include "ui/nScrollBox_U.h"
#include "ui/nToolBar_U.h"

namespace {

// The process module most tests here open a form for. It builds its parameters from a static list
// while it is constructed, so a test has to fill Definicoes before it calls Criar; changing the
// list later has no effect on a module already made. Runs and notice edits are only counted, per
// module.
class TdmProcessoForm : public TnDMPowerParam {
    TARNEX_CLASS(TdmProcessoForm, TnDMPowerParam)
public:
    explicit TdmProcessoForm(TComponent* AOwner = nullptr, TComponent* AAction = nullptr)
        : TnDMPowerParam(AOwner, AAction) {
        // The order of the list decides the frame names: the first definition is reached as "P0",
        // the second as "P1" and so on, which is what Entrada relies on.
        for (const TnpqParamDef& Def : Definicoes) {
            npqPowerParam->AddParam(Def);
        }
        npqPowerParam->SetCaption("Folha de Pagamento");
        ++Vivos;
    }
    ~TdmProcessoForm() override { --Vivos; }
    QStringList PegarRelatorios() override { return Relatorios; }
    // The inherited run comes first, so a run that throws is not counted.
    void Executar() override {
        TnDMPowerParam::Executar();
        ++Execucoes;
    }
    // Replaces the inherited action with a count, so the Ctrl+Alt+O test can tell it was reached
    // without a further screen.
    void AbrirCadastroAviso() override { ++CadastrosAviso; }
    // An edit parameter with that alias.
    static TnpqParamDef Def(const QString& AAlias, TnTipoControle ATipo = ntcEdit, const QString& ANomesValores = {}) {
        // The caption repeats the alias. ANomesValores takes "name=value" pairs split by
        // semicolons, as in "Nome=0;Codigo=1", and stays empty for plain edits.
        TnpqParamDef D;
        D.Alias = AAlias;
        D.Caption = AAlias;
        D.CtrlType = ATipo;
        D.CtrlNameValues = ANomesValores;
        return D;
    }
    // Shared by all modules and alive between tests, so SetUp assigns it afresh and a test may
    // then append to it.
    static inline std::vector<TnpqParamDef> Definicoes;
    // Modules alive at this moment. SetUp does not reset it, so the checks for 1 and 0 hold only
    // as long as each test frees the forms it made.
    static inline int Vivos = 0;
    static inline QStringList Relatorios;
    int Execucoes = 0;
    int CadastrosAviso = 0;
};
TARNEX_IMPLEMENT_CLASS(TdmProcessoForm) {}

// Its selection fixes the company and the establishment.
class TdmProcessoSelecao : public TdmProcessoForm {
    TARNEX_CLASS(TdmProcessoSelecao, TdmProcessoForm)
public:
    using TdmProcessoForm::TdmProcessoForm;
    // The names carry no leading "p", yet they match the parameters pCodigoEmpresa and
    // pCodigoEstab. SemParametro matches none of the test's parameters and must simply be passed
    // over.
    static QString PegarVerificaSelecao() { return QStringLiteral("CodigoEmpresa;CodigoEstab;SemParametro"); }
};
TARNEX_IMPLEMENT_CLASS(TdmProcessoSelecao) {}
TARNEX_CLASS_OPERATIONS(TdmProcessoSelecao)

// Reports through a list and a tree.
class TdmProcessoMensagens : public TdmProcessoForm {
    TARNEX_CLASS(TdmProcessoMensagens, TdmProcessoForm)
public:
    explicit TdmProcessoMensagens(TComponent* AOwner = nullptr, TComponent* AAction = nullptr)
        : TdmProcessoForm(AOwner, AAction) {
        // Both views are asked for in the constructor, thus before CriarForm runs, and the form is
        // then expected to own them.
        SetMsgExibir(true);
        SetMsgTreeExibir(true);
    }
};
TARNEX_IMPLEMENT_CLASS(TdmProcessoMensagens) {}

using runnerstest::TAvisosTela;

// Counts the Tabs it hears about.
class TObservadorTab : public InFormKeyTabObserver {
public:
    void NotificarKeyTab() override { ++Vezes; }
    int Vezes = 0;
};

// Shared setup for the form tests. Each test holds its form in a local unique_ptr, so form and
// process are gone before TearDown and before the action and the program module of the fixture are
// destroyed.
class FrmPowerParam : public testutil::TScriptedFixture {
protected:
    void SetUp() override {
        nRunners::Inicializar();
        nData::Inicializar();
        // The static lists keep what the previous test left in them. The default afterwards is no
        // reports and two edits, pEmpresa as P0 and pCompetencia as P1.
        TdmProcessoForm::Relatorios.clear();
        TdmProcessoForm::Definicoes = {TdmProcessoForm::Def("pEmpresa"), TdmProcessoForm::Def("pCompetencia")};
        // Not the module of ordinal 2: no process-sequence control after the runs.
        Modulo.Definir(1);
        Acao.SetName("actFolhaTela");
        Acao.SetCaption("Folha");
    }
    void TearDown() override {
        // The notice tests register an object from their own stack, which no longer exists here.
        // Clearing the registration keeps the next test from reaching it.
        nUtilAviso::DefinirUtilAviso(nullptr);
        testutil::TScriptedFixture::TearDown();
    }
    runnerstest::TModuloPrograma Modulo;
    TnAction Acao{nullptr};
    // A process on the heap (with the test's action): its form takes it along.
    template <class TDM = TdmProcessoForm>
    TnFrmPowerParam* Criar(const QString& ANome) {
        // Created without an owner and not deleted here: the form returned by CriarForm frees it.
        // Should the cast fail, the test is marked as failed and null is returned, because ASSERT
        // macros cannot be used in a function that returns a value; callers therefore assert the
        // result again.
        auto* DM = new TDM(nullptr, &Acao);
        DM->SetName(ANome);
        auto* Form = dynamic_cast<TnFrmPowerParam*>(DM->CriarForm());
        EXPECT_NE(Form, nullptr);
        return Form;
    }
    // The unchecked cast holds because every class the tests hand to Criar is TdmProcessoForm or
    // derives from it.
    static TdmProcessoForm* Processo(TnFrmPowerParam* F) { return static_cast<TdmProcessoForm*>(F->DMPower()); }
    // The input control of the frame "P<n>".
    static TWinControl* Entrada(TnFrmPowerParam* F, int N) {
        // N is the position of the parameter counted from zero, so 2 asks for "P2", the third one.
        // A missing frame fails the test with its number and yields null.
        auto* Frame = dynamic_cast<TnFraControle*>(F->FindComponent(QStringLiteral("P%1").arg(N)));
        EXPECT_NE(Frame, nullptr) << N;
        return Frame != nullptr ? Frame->Control() : nullptr;
    }
    static void Mostrar(TnFrmPowerParam* F) {
        F->SetBounds(0, 0, 500, 400);
        F->Show();
        // Qt reports a focus widget only within the active window, so the window is activated here
        // before Focar or a key press can work.
        QApplication::setActiveWindow(F->Widget());
        testforms::Flush();
    }
    // Needs a form already shown through Mostrar. The assertion ends only this helper, not the
    // calling test, but it still marks the test as failed when the focus did not arrive.
    static void Focar(TWinControl* C) {
        C->SetFocus();
        testforms::Flush();
        ASSERT_EQ(QApplication::focusWidget(), C->Widget());
    }
};

// The form class must be found by name, and the form must take caption and frames from the module.
// The inner block ends the form's life, so the count of live modules afterwards shows that the
// process went with it.
TEST_F(FrmPowerParam, ConfiguredFromTheParameterSetAndFreedWithItsProcess) {
    EXPECT_EQ(nUtilForm::AcharClasse("TnFrmPowerParam"), TnFrmPowerParam::StaticClass());
    {
        std::unique_ptr<TnFrmPowerParam> Form(Criar("dmFolhaForm"));
        ASSERT_NE(Form, nullptr);
        EXPECT_EQ(TdmProcessoForm::Vivos, 1);
        EXPECT_EQ(Form->Caption(), "Folha de Pagamento");
        EXPECT_NE(Form->FindComponent("P0"), nullptr);
        EXPECT_NE(Form->FindComponent("P1"), nullptr);
        // SetUp emptied Relatorios, and an empty list leaves the action disabled, although its
        // shortcut is set all the same.
        EXPECT_FALSE(Form->ActRelatorios()->Enabled()) << "no reports";
        EXPECT_EQ(Form->ActRelatorios()->ShortCut(), rtl::TextToShortCut("F10"));
    }
    EXPECT_EQ(TdmProcessoForm::Vivos, 0);
}

// Follows the stored height both ways: 10 in the ini is raised to 30 on showing, and a height of
// 120 set later is written back when the form is asked whether it may close.
TEST_F(FrmPowerParam, StoredBoxHeightIsAtLeastThirtyAndWrittenBackWhenTopAligned) {
    std::unique_ptr<TnFrmPowerParam> Form(Criar("dmAltura"));
    ASSERT_NE(Form, nullptr);
    {
        // The value has to be on disk before Show, as the form reads it then. The section carries
        // the form's name, so each form keeps its own height.
        auto Ini = nUtilArquivo::AbrirIniPrograma();
        Ini->WriteInteger(Form->Name(), "nScrollBoxParamHeight", 10);
        ASSERT_TRUE(nUtilArquivo::GravarIni(*Ini));
    }
    Form->SetBounds(0, 0, 400, 400);
    Form->nScrollBoxParam()->SetAlign(alTop);
    Form->Show();
    testforms::Flush();
    EXPECT_EQ(Form->nScrollBoxParam()->Height(), 30);
    Form->nScrollBoxParam()->SetHeight(120);
    // Starts as false so that the true checked below can only come from FormCloseQuery, which is
    // called directly instead of closing the window.
    bool Pode = false;
    Form->FormCloseQuery(Form.get(), Pode);
    EXPECT_TRUE(Pode);
    // Opened anew to read what was really stored. The default of 0 cannot be mistaken for the
    // expected 120.
    auto Ini = nUtilArquivo::AbrirIniPrograma();
    EXPECT_EQ(Ini->ReadInteger(Form->Name(), "nScrollBoxParamHeight", 0), 120);
    // The ini outlives the test, so the section is erased and saved again, leaving no height for a
    // later run to pick up.
    Ini->EraseSection(Form->Name());
    nUtilArquivo::GravarIni(*Ini);
}

TEST_F(FrmPowerParam, IgnoringTheIniSizesTheBoxToItsLastFrame) {
    std::unique_ptr<TnFrmPowerParam> Form(Criar("dmIgnorar"));
    ASSERT_NE(Form, nullptr);
    // Set before Show, since the height is decided while the form is being shown.
    Form->SetIgnorarHeghtIni(true);
    Form->SetBounds(0, 0, 400, 400);
    Form->nScrollBoxParam()->SetAlign(alTop);
    Form->Show();
    testforms::Flush();
    TnScrollBox* Caixa = Form->nScrollBoxParam();
    ASSERT_GT(Caixa->ControlCount(), 0);
    TControl* Ultimo = Caixa->Controls(Caixa->ControlCount() - 1);
    // The box ends 5 below the bottom edge of its last frame: with that frame at top 40 and 30
    // high, the box would be 75 high.
    EXPECT_EQ(Caixa->Height(), Ultimo->Top() + Ultimo->Height() + 5);
}

// With its tab hidden, the parameter page still has to be the active one, and the page control
// must not take a Tab stop of its own between the parameters.
TEST_F(FrmPowerParam, TheParameterPageHidesItsTabAndTheButtonsSitAtTheirPlaces) {
    std::unique_ptr<TnFrmPowerParam> Form(Criar("dmPaginas"));
    ASSERT_NE(Form, nullptr);
    EXPECT_EQ(Form->nScrollBoxParam()->Parent(), Form->TabSheetParam());
    EXPECT_EQ(Form->TabSheetParam()->PageControl(), Form->nPageControl());
    EXPECT_EQ(Form->TabSheetParam()->Caption(), "&Parâmetros ( &1 )");
    EXPECT_FALSE(Form->TabSheetParam()->TabVisible());
    EXPECT_FALSE(Form->nPageControl()->TabStop());
    EXPECT_EQ(Form->nPageControl()->ActivePageIndex(), 0);
    // The bar lays its buttons out by their Left: the reports, their separator, then the run.
    EXPECT_EQ(Form->ToolSepRelatorio()->Index(), Form->ToolBtnRelatorio()->Index() + 1);
    EXPECT_LT(Form->ToolSepRelatorio()->Index(), Form->ToolBtnExecutar()->Index());
    EXPECT_EQ(Form->ToolSepRelatorio()->Style(), tbsSeparator);
    EXPECT_EQ(Form->AcaoDoBotao(Form->ToolBtnRelatorio()), Form->ActRelatorios());
    EXPECT_EQ(Form->AcaoDoBotao(Form->ToolBtnExecutar()), Form->ActionExecutarPower());
    // Buttons are looked up by the name of their action, then traced back to it, so a button wired
    // to another action fails here.
    for (TnAction* A : {Form->ActionAbrir(), Form->ActionSalvar(), Form->ActionSalvarComo(), Form->ActionAbrirExecutar()}) {
        TToolButton* B = Form->BotaoDe(A->Name());
        ASSERT_NE(B, nullptr) << A->Name().toStdString();
        EXPECT_EQ(Form->AcaoDoBotao(B), A);
    }
    EXPECT_EQ(static_cast<TWinControl*>(Form->nToolBar()), Form->ToolBtnRelatorio()->Parent()) << "the buttons are on the form's tool bar";
}

TEST_F(FrmPowerParam, LeavingTheLastParameterWithTabRunsTheProcess) {
    // With a third parameter there is one in the middle, which separates "between the last two"
    // from "out of the last".
    TdmProcessoForm::Definicoes.push_back(TdmProcessoForm::Def("pSetor"));
    std::unique_ptr<TnFrmPowerParam> Form(Criar("dmTeclas"));
    ASSERT_NE(Form, nullptr);
    Mostrar(Form.get());
    TdmProcessoForm* DM = Processo(Form.get());
    // One key press: the parameter it starts from, the modifiers held, the module's switch against
    // automatic runs and the number of runs expected.
    struct TCaso {
        const char* Nome;
        int De;
        Qt::KeyboardModifiers Mods;
        bool NaoExecutarAutomatico;
        int Execucoes;
    };
    // Only a plain Tab from index 2, the last of three, gives one run. The same key with the
    // switch set gives none, and so does Shift+Tab from either end.
    const TCaso Casos[] = {
        {"Tab between parameters", 0, Qt::NoModifier, false, 0},
        {"Tab between the last two", 1, Qt::NoModifier, false, 0},
        {"Tab out of the last", 2, Qt::NoModifier, false, 1},
        {"Shift+Tab out of the first", 0, Qt::ShiftModifier, false, 0},
        {"Shift+Tab between parameters", 2, Qt::ShiftModifier, false, 0},
        {"NaoExecutarAutomatico", 2, Qt::NoModifier, true, 0},
    };
    for (const TCaso& C : Casos) {
        SCOPED_TRACE(C.Nome);
        // All cases share one form, so the switch and the counter are set again each time;
        // otherwise the run of the third case would still be counted in the fourth.
        DM->SetNaoExecutarAutomatico(C.NaoExecutarAutomatico);
        DM->Execucoes = 0;
        Focar(Entrada(Form.get(), C.De));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, C.Mods);
        testforms::Flush();
        EXPECT_EQ(DM->Execucoes, C.Execucoes);
        // Checked in each case, the one with a run included: the key must move the focus whether
        // or not it starts the process.
        EXPECT_NE(QApplication::focusWidget(), Entrada(Form.get(), C.De)->Widget()) << "the focus moved on";
    }
}

// A single parameter is first and last at once, so Enter on it runs the process. With two, Enter
// on the first must not, and Ctrl+D brings the focus back from the second.
TEST_F(FrmPowerParam, EnterOnTheOnlyParameterRunsAndCtrlDFocusesTheFirst) {
    {
        TdmProcessoForm::Definicoes = {TdmProcessoForm::Def("pEmpresa")};
        std::unique_ptr<TnFrmPowerParam> Form(Criar("dmUnico"));
        ASSERT_NE(Form, nullptr);
        Mostrar(Form.get());
        Focar(Entrada(Form.get(), 0));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        testforms::Flush();
        EXPECT_EQ(Processo(Form.get())->Execucoes, 1);
    }
    // The list was cut to pEmpresa above, so this makes two parameters again. It must happen
    // before Criar, which copies the definitions into the module.
    TdmProcessoForm::Definicoes.push_back(TdmProcessoForm::Def("pCompetencia"));
    std::unique_ptr<TnFrmPowerParam> Form(Criar("dmFocoPai"));
    ASSERT_NE(Form, nullptr);
    Mostrar(Form.get());
    auto* Primeiro = dynamic_cast<TEdit*>(Entrada(Form.get(), 0));
    ASSERT_NE(Primeiro, nullptr);
    // Three characters, so a selection length of 3 later means the whole text is selected.
    Primeiro->SetText("123");
    Focar(Primeiro);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    testforms::Flush();
    EXPECT_EQ(Processo(Form.get())->Execucoes, 0) << "Enter between two parameters";
    Focar(Entrada(Form.get(), 1));
    EXPECT_EQ(Form->ActFocoPai()->ShortCut(), rtl::TextToShortCut("Ctrl+D"));
    ASSERT_TRUE(testforms::Pressionar(*Form, "Ctrl+D"));
    testforms::Flush();
    EXPECT_EQ(QApplication::focusWidget(), Primeiro->Widget());
    EXPECT_EQ(Primeiro->SelLength(), 3) << "its text selected";

    // Not the active form: nothing.
    Focar(Entrada(Form.get(), 1));
    // A second window takes the activation. SetarFocoPrimeiro on the form left behind must then
    // leave the focus in this window's field rather than pull it back.
    TForm Outro(nullptr);
    auto* Campo = new TEdit(&Outro);
    Campo->SetParent(&Outro);
    Outro.Show();
    QApplication::setActiveWindow(Outro.Widget());
    testforms::Flush();
    Focar(Campo);
    Form->SetarFocoPrimeiro();
    testforms::Flush();
    EXPECT_EQ(QApplication::focusWidget(), Campo->Widget());
}

// Observers are told of Tab in both directions until they are removed, and frames remove
// themselves when freed.
TEST_F(FrmPowerParam, FramesHearAboutTabUntilTheyLeave) {
    std::unique_ptr<TnFrmPowerParam> Form(Criar("dmObservadores"));
    ASSERT_NE(Form, nullptr);
    EXPECT_EQ(Form->ObservadoresCount(), 2) << "each frame registered itself";
    // Declared after the form and so destroyed before it, which is why it has to be taken off the
    // form's list before the test ends.
    TObservadorTab Ouvinte;
    Form->AdicionarObservador(&Ouvinte);
    Mostrar(Form.get());
    Focar(Entrada(Form.get(), 0));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    testforms::Flush();
    EXPECT_EQ(Ouvinte.Vezes, 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    testforms::Flush();
    EXPECT_EQ(Ouvinte.Vezes, 2) << "Shift+Tab is a Tab for the observers";
    Form->RemoverObservador(&Ouvinte);
    // Removing an observer that is no longer in the list must do no harm. The Tab that follows
    // leaves the count at 2.
    Form->RemoverObservador(&Ouvinte);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    testforms::Flush();
    EXPECT_EQ(Ouvinte.Vezes, 2);
    // Frees the frames while the form lives on, so the list can reach 0 only if each frame took
    // itself off it.
    Form->DMPowerParam()->ClearControlsParams();
    EXPECT_EQ(Form->ObservadoresCount(), 0) << "freed frames left the list";
}

// One report is run at once by F10; with two, the key only opens the popup and the choice runs the
// report. Report names lack the "act" prefix of the actions they lead to: "ResumoFolha" ends at
// actResumoFolha.
TEST_F(FrmPowerParam, F10RunsTheOnlyReportAndOpensThePopupForSeveral) {
    auto Menu = std::make_unique<testforms::TfrmMenuRelatorios>();
    Menu->Relatorio("actResumoFolha", "Resumo", "Folha");
    Menu->Relatorio("actResumoFiscal", "Resumo", "Fiscal");
    // The main form has to be in place before the action list is loaded on the next line, because
    // the report actions are taken from it.
    rtl::Application().SetMainForm(Menu.get());
    nUtilForm::CarregarActionListPrincipal();
    TnDMConexao Conexao(nullptr);
    Conexao.CarregarRelatorios = true;
    nDMConexao_U::nDMConexao = &Conexao;
    // Clears both global pointers even when an assertion leaves the test early. Being declared
    // after Menu and Conexao, it is destroyed before them, so neither pointer outlives its object.
    struct TRestaurar {
        ~TRestaurar() {
            nDMConexao_U::nDMConexao = nullptr;
            rtl::Application().SetMainForm(nullptr);
        }
    } Restaurar;

    // Declared ahead of both forms because their report handlers write to it by reference.
    QStringList Relatados;
    TdmProcessoForm::Relatorios = {"ResumoFolha"};
    {
        std::unique_ptr<TnFrmPowerParam> Form(Criar("dmUmRelatorio"));
        ASSERT_NE(Form, nullptr);
        Form->DMPower()->OnExecuteReport = [&](TObject* Sender) {
            Relatados << dynamic_cast<TComponent*>(Sender)->Name();
        };
        EXPECT_TRUE(Form->ActRelatorios()->Enabled());
        Mostrar(Form.get());
        ASSERT_TRUE(testforms::Pressionar(*Form, "F10"));
        EXPECT_EQ(Relatados, QStringList{"actResumoFolha"});
    }
    // The first form is already gone; the new list counts for the module created next.
    TdmProcessoForm::Relatorios = {"ResumoFolha", "ResumoFiscal"};
    std::unique_ptr<TnFrmPowerParam> Form(Criar("dmDoisRelatorios"));
    ASSERT_NE(Form, nullptr);
    Relatados.clear();
    Form->DMPower()->OnExecuteReport = [&](TObject* Sender) {
        Relatados << dynamic_cast<TComponent*>(Sender)->Name();
    };
    TMenuItem* Itens = Form->nPopupMenuRelatorio()->Items();
    ASSERT_EQ(Itens->Count(), 2);
    // Both actions are captioned "Resumo". The first item gets "Folha" in front, which is enough
    // to tell it from the second, left as it was.
    EXPECT_EQ(Itens->Items(0)->Caption(), "Folha Resumo") << "equal captions told apart";
    EXPECT_EQ(Itens->Items(1)->Caption(), "Resumo");
    int Abertos = 0;
    Form->nPopupMenuRelatorio()->OnPopup = [&](TObject*) { ++Abertos; };
    Mostrar(Form.get());
    ASSERT_TRUE(testforms::Pressionar(*Form, "F10"));
    EXPECT_EQ(Abertos, 1);
    EXPECT_TRUE(Relatados.isEmpty()) << "the user picks one";
    // Picks the second item by code, and only now does the handler receive a report.
    Itens->Items(1)->Click();
    EXPECT_EQ(Relatados, QStringList{"actResumoFiscal"});
}

TEST_F(FrmPowerParam, TheHelpKeyIsTheFocusedParametersAliasWithTheChosenItem) {
    // These become P2 and P3, behind the two edits from SetUp.
    TdmProcessoForm::Definicoes.push_back(TdmProcessoForm::Def("pTipo", ntcComboBox, "Nome=0;Codigo=1"));
    TdmProcessoForm::Definicoes.push_back(TdmProcessoForm::Def("pSituacao", ntcCheckListBox, "Ativo=A;Inativo=I"));
    std::unique_ptr<TnFrmPowerParam> Form(Criar("dmAjuda"));
    ASSERT_NE(Form, nullptr);
    Mostrar(Form.get());
    EXPECT_EQ(Form->PegarChaveAjuda(), "") << "no frame focused";
    Focar(Entrada(Form.get(), 1));
    EXPECT_EQ(Form->PegarChaveAjuda(), "pCompetencia");

    auto* Combo = dynamic_cast<TComboBox*>(Entrada(Form.get(), 2));
    ASSERT_NE(Combo, nullptr);
    Focar(Combo);
    // An index of -1 means no item, so the key is the bare alias with no dot.
    Combo->SetItemIndex(-1);
    EXPECT_EQ(Form->PegarChaveAjuda(), "pTipo") << "nothing chosen";
    Combo->SetItemIndex(1);
    // The key uses the name of the item, not its value: index 1 of "Nome=0;Codigo=1" gives
    // "pTipo.Codigo" and not "pTipo.1".
    EXPECT_EQ(Form->PegarChaveAjuda(), "pTipo.Codigo");

    auto* Marcas = dynamic_cast<TCheckListBox*>(Entrada(Form.get(), 3));
    ASSERT_NE(Marcas, nullptr);
    Focar(Marcas);
    // This makes the item current without ticking it, and the current item is what the key
    // follows.
    Marcas->SetItemIndex(0);
    EXPECT_EQ(Form->PegarChaveAjuda(), "pSituacao.Ativo");

    // A frame whose name is no "P" + number stands for the parameter 1.
    auto* Frame = dynamic_cast<TnFraControle*>(Form->FindComponent("P0"));
    Focar(Frame->Control());
    EXPECT_EQ(Form->PegarChaveAjuda(), "pEmpresa");
    // The focus stays on the same control, so the different answer comes from the name alone:
    // "xis" is no number, 1 is used instead, and the parameter at index 1 is pCompetencia.
    Frame->SetName("Pxis");
    EXPECT_EQ(Form->PegarChaveAjuda(), "pCompetencia");
}

// Values and fields pair up by position. The parameters start at the second place, so "12" reaches
// pEmpresa and "03/2024" reaches pCompetencia, and reading the fields back must give the same
// three values.
TEST_F(FrmPowerParam, TheSelfTestSetsTheValuesRunsAndAnswersOk) {
    std::unique_ptr<TnFrmPowerParam> Form(Criar("dmAutoTeste"));
    ASSERT_NE(Form, nullptr);
    TnStringArray Campos;
    Form->PegarCampos(Campos);
    ASSERT_GE(Campos.size(), 3) << Campos.join('|').toStdString();
    TnStringArray Valores{"V", "12", "03/2024"};
    EXPECT_EQ(Form->SelfTest(Valores, Campos), "_#OK");
    EXPECT_EQ(Processo(Form.get())->Execucoes, 1);
    EXPECT_EQ(Processo(Form.get())->Param("pEmpresa"), "12");
    EXPECT_EQ(Processo(Form.get())->Param("pCompetencia"), "03/2024");
    TnStringArray Lidos;
    Form->PegarValores(Lidos, Campos);
    EXPECT_EQ(Lidos, Valores);
}

TEST_F(FrmPowerParam, F5LoadsTheNoticeValuesAndCtrlAltOEditsTheNotice) {
    TAvisosTela Avisos;
    nUtilAviso::DefinirUtilAviso(&Avisos);
    std::unique_ptr<TnFrmPowerParam> Form(Criar("dmAvisoTela"));
    ASSERT_NE(Form, nullptr);
    Mostrar(Form.get());
    // The text is supplied after the form is shown, so the values can only have come in through
    // F5. Its section is named after the process class.
    Avisos.Texto = "[TdmProcessoForm]\r\npEmpresa=44\r\npCompetencia=04/2024";
    ASSERT_TRUE(testforms::Pressionar(*Form, "F5"));
    EXPECT_EQ(dynamic_cast<TnFraControle*>(Form->FindComponent("P0"))->Text(), "44");
    EXPECT_EQ(Processo(Form.get())->Param("pCompetencia"), "04/2024");
    ASSERT_TRUE(testforms::Pressionar(*Form, "Ctrl+Alt+O"));
    EXPECT_EQ(Processo(Form.get())->CadastrosAviso, 1);
}

TEST_F(FrmPowerParam, DestroyingTheFormUnloadsTheProcesssLibrary) {
    const QString Copia = QDir(rtl::ProgramFolder()).filePath("libRotina144.so");
    // QFile::copy refuses to overwrite, so a copy left by an interrupted run has to go first.
    QFile::remove(Copia);
    ASSERT_TRUE(QFile::copy(QStringLiteral(TARNEX_TEST_HELPERS_DIR "/libdll_sem_classe.so"), Copia));
    // Asked for under a .dll name although the file on disk is libRotina144.so; the loader maps
    // one to the other.
    nUtilDll::THandleDll Dll = nUtilDll::CarregarDll("Rotina144.dll");
    ASSERT_NE(Dll, nUtilDll::THandleDll{});
    ASSERT_TRUE(nUtilDll::DllCarregada("Rotina144.dll"));
    {
        std::unique_ptr<TnFrmPowerParam> Form(Criar("dmDaBiblioteca"));
        ASSERT_NE(Form, nullptr);
        // From here the module carries the handle, and destroying the form at the end of the block
        // has to free the module and unload the library.
        Form->DMPower()->SetDllHandle(Dll);
    }
    EXPECT_EQ(TdmProcessoForm::Vivos, 0);
    EXPECT_FALSE(nUtilDll::DllCarregada("Rotina144.dll"));
    QFile::remove(Copia);
}

// ---- The process module on its screen -----------------------------------------------------------

TEST_F(FrmPowerParam, TheSelectionsParametersAreHidden) {
    // pOutro stands between the two selected parameters, so hiding must go by name and not by
    // position.
    TdmProcessoForm::Definicoes = {TdmProcessoForm::Def("pCodigoEmpresa"), TdmProcessoForm::Def("pOutro"),
                                   TdmProcessoForm::Def("pCodigoEstab")};
    std::unique_ptr<TnFrmPowerParam> Form(Criar<TdmProcessoSelecao>("dmSelecao"));
    ASSERT_NE(Form, nullptr);
    Mostrar(Form.get());
    const auto Visivel = [&](int N) { return dynamic_cast<TControl*>(Form->FindComponent(QStringLiteral("P%1").arg(N)))->Visible(); };
    EXPECT_FALSE(Visivel(0)) << "pCodigoEmpresa";
    EXPECT_TRUE(Visivel(1)) << "pOutro";
    EXPECT_FALSE(Visivel(2)) << "pCodigoEstab";
    // Same three parameters, but a module class without a selection: P0 is pCodigoEmpresa again
    // and this time stays visible.
    std::unique_ptr<TnFrmPowerParam> Outro(Criar("dmSemSelecao"));
    Mostrar(Outro.get());
    EXPECT_TRUE(dynamic_cast<TControl*>(Outro->FindComponent("P0"))->Visible()) << "a module without selection";
    EXPECT_EQ(Outro->DMPowerParam()->MsgListView(), nullptr) << "no views asked for";
}

TEST_F(FrmPowerParam, TheMessageViewsAskedForAreMadeOnTheForm) {
    std::unique_ptr<TnFrmPowerParam> Form(Criar<TdmProcessoMensagens>("dmMensagens"));
    ASSERT_NE(Form, nullptr);
    TnDMPowerParam* DM = Form->DMPowerParam();
    ASSERT_NE(DM->MsgLista(), nullptr);
    ASSERT_NE(DM->MsgTreeLista(), nullptr);
    EXPECT_EQ(DM->MsgLista()->Owner(), Form.get());
    EXPECT_EQ(DM->MsgTreeLista()->Owner(), Form.get());
    // A single message has to show up as a single row in the list, so the view is connected to the
    // module and not merely created.
    DM->Msg(QStringLiteral("pronto"));
    EXPECT_EQ(DM->MsgListView()->Items()->Count(), 1);
}

TEST_F(FrmPowerParam, RefreshAppliesTheDefaultsThenTheNoticeValuesSilently) {
    runnerstest::TModeloVariaveis Modelo;
    // A parameter's default is read from the variable named after its alias plus "_Pad".
    Modelo.Variavel("pEmpresa_Pad", "7");
    Modelo.Variavel("pCompetencia_Pad", "01/2024");
    TAvisosTela Avisos;
    nUtilAviso::DefinirUtilAviso(&Avisos);
    std::unique_ptr<TnFrmPowerParam> Form(Criar("dmRefresh"));
    ASSERT_NE(Form, nullptr);
    TdmProcessoForm* DM = Processo(Form.get());
    DM->Refresh();
    EXPECT_EQ(DM->Param("pEmpresa"), "7");
    EXPECT_EQ(dynamic_cast<TnFraControle*>(Form->FindComponent("P0"))->Text(), "7");
    EXPECT_EQ(DM->Param("pCompetencia"), "01/2024");
    EXPECT_GE(Avisos.Pedidos, 1) << "the notice was asked for";

    // Only pCompetencia is in the notice. The second Refresh thus puts 05/2024 over the default
    // 01/2024, while pEmpresa keeps its default of 7.
    Avisos.Texto = "[TdmProcessoForm]\r\npCompetencia=05/2024";
    DM->Refresh();
    EXPECT_EQ(DM->Param("pEmpresa"), "7");
    EXPECT_EQ(DM->Param("pCompetencia"), "05/2024") << "the notice comes after the defaults";
    EXPECT_EQ(dynamic_cast<TnFraControle*>(Form->FindComponent("P1"))->Text(), "05/2024");
}

TEST_F(FrmPowerParam, TheBoxTakesItsFramesHeightsOr200WhenTheFormIsLower) {
    std::unique_ptr<TnFrmPowerParam> Form(Criar("dmAlturaScroll"));
    ASSERT_NE(Form, nullptr);
    TnScrollBox* Caixa = Form->nScrollBoxParam();
    // Added up before the call, which changes the box itself. The form is not shown in this test;
    // the sizing is called directly.
    Integer Soma = 0;
    for (int I = 0; I < Caixa->ControlCount(); ++I) {
        Soma += Caixa->Controls(I)->Height();
    }
    ASSERT_GT(Soma, 0);
    Form->SetBounds(0, 0, 500, 400);
    Form->DMPowerParam()->ConfigurarAlturaScroll(Form.get());
    EXPECT_EQ(Caixa->Align(), alTop);
    EXPECT_EQ(Caixa->Height(), Soma + 10);
    // The form is now exactly as high as the frames together, less than the box would need. With
    // frames of 90 in total, the box was 100 in the form of 400 and becomes a fixed 200 in the
    // form of 90.
    Form->SetBounds(0, 0, 500, Soma);
    Form->DMPowerParam()->ConfigurarAlturaScroll(Form.get());
    EXPECT_EQ(Caixa->Height(), 200);
}

}  // namespace
