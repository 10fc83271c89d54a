// The report-run hook: a data module's report action opens the report form of the main action
// through npqUtil::ExecuteReportAction, fills its parameter frames from the value pairs and runs
// the real report on the VENDAS fixture in embedded Firebird, or leaves it to the user.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <memory>

#include "TarnexPaths.h"
#include "core/nTipos.h"
#include "data/datasets/nDM_U.h"
#include "data/nDataInicializacao.h"
#include "forms/nFormsInicializacao.h"
#include "forms/nUtilForm.h"
#include "frames/nFraControle_U.h"
#include "platform/rtl/Exceptions.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/StdCtrls.h"
#include "query/npqClass/npqFilter.h"
#include "query/npqClass/npqParams.h"
#include "report/nrwClass.h"
#include "runners/nDMReport_U.h"
#include "runners/nFrmReport_U.h"
#include "runners/nRunnersInicializacao.h"
#include "runners/npqUtilRelatorio.h"
#include "tests/data/ModuloConexaoTeste.h"
#include "tests/forms/TeclasForm.h"
#include "tests/report/VendasScript.h"
#include "tests/runners/ModeloRelatorio.h"
#include "tests/runners/TextoPaginas.h"
#include "tests/support/MessageScript.h"
#include "ui/nActionList_U.h"
#include "ui/nFrm_U.h"
#include "ui/nPageControl_U.h"
#include "viewer/nrwPreview.h"

namespace {

// Gives gtest plain text to print, so a mismatch in an accented caption or a frame's value can be
// read in the failure message.
std::string S(const QString& Texto) {
    return Texto.toStdString();
}

// The program's main form with the report action in its rights list.
class TfrmMenuVendas : public TnFrm, public InFrmMenu {
public:
    // Builds the one action that the tests open. The list and the action both have the form as
    // owner, so they go with it. SetActionList is what ties the action to the list, since
    // ownership alone does not put it there.
    TfrmMenuVendas() : TnFrm(nullptr) {
        auto* Lista = new TnActionList(this);
        Lista->SetName(QStringLiteral("nActionListDireitos"));
        Acao = new TnActionPower(this);
        Acao->SetName(QStringLiteral("actRelVendas"));
        Acao->SetCaption(QStringLiteral("Listagem"));
        Acao->SetCategory(QStringLiteral("100 Relatórios\\010 Comercial"));
        Acao->SetNomeArquivo(QStringLiteral(TARNEX_TEST_FIXTURES_DIR "/report/Listagem.nrw"));
        // Type 0 matches the GetActionPowerInfoClass(0) in Preparar, which has to give a class
        // derived from TnDMReport.
        Acao->SetTipo(0);
        Acao->SetActionList(Lista);
    }
    TnActionPower* Acao;
};

// A module whose report action asks for the sales report with its own values.
class TdmModuloVendas : public TnDM {
public:
    TdmModuloVendas() : TnDM(nullptr) {}
    // Keeps each name it is asked for. The name arrives without the action's prefix, so
    // actRelVendas is recorded as RelVendas.
    TnStringArray PegarParamRelatorios(const QString& ARelatorio) override {
        Pedidos << ARelatorio;
        return Valores;
    }
    TnStringArray PegarParamRelatoriosLimpar(const QString&) override { return Limpar; }
    bool PegarEhShowModal() override { return Modal; }
    bool PegarOcultarParametros() override { return Ocultar; }

    // Alternates name and value, as in pCliente, Casa. Limpar holds names only.
    TnStringArray Valores;
    TnStringArray Limpar;
    bool Modal = false;
    bool Ocultar = false;
    QStringList Pedidos;
};

class ReportAction : public testutil::TScriptedFixture {
protected:
    // The main form is set before the principal action list is loaded: the load takes no argument,
    // so Menu has to be reachable through the application object by then.
    void SetUp() override {
        nForms::Inicializar();
        runnerstest::IniciarRelatoriosDeModulo();
        rtl::Application().SetMainForm(&Menu);
        nUtilForm::CarregarActionListPrincipal();
    }
    // The form goes first, while the menu, the database and the report model it was built on still
    // exist. The main form pointer is then cleared because Menu is a member and dies with the
    // fixture, while the application object lives on.
    void TearDown() override {
        Fechar();
        rtl::Application().SetMainForm(nullptr);
        nTipos::ResetTipoConAtual();
        testutil::TScriptedFixture::TearDown();
    }

    // The routine the action's form will reuse, with the parameters pCliente (a filter on
    // CLIENTE) and Loja (a lower bound of VALOR).
    TnDMReport* Preparar(bool AClienteRequerido = false) {
        TnDM* DM = nDM_U::CriarDMClasse(nUtilForm::GetActionPowerInfoClass(0), Menu.Acao, QString());
        auto* Relatorio = dynamic_cast<TnDMReport*>(DM);
        EXPECT_NE(Relatorio, nullptr);
        // RelVendas plus REP is the name under which the opened form finds this routine. Under
        // another name the two filters added below would not be part of the run.
        DM->SetName(QStringLiteral("RelVendasREP"));
        TnrwReport* R = Relatorio->nrwReport;
        Integer Indice = -1;
        // A name in brackets inside the filter text turns into a report parameter: "[pCliente]|"
        // yields pCliente once the parameters are compiled.
        R->Queries(0)
            ->Filter()
            ->AddValue(0, QStringLiteral("VENDAS"), QStringLiteral("CLIENTE"), Indice)
            ->AddFilter(1, npqFilterEqual, QStringLiteral("[pCliente]|"), false, true);
        // This name has no p in front while the other has one, which lets the name test go both
        // ways: Cliente has to reach pCliente, and pLoja has to reach Loja.
        R->Queries(0)
            ->Filter()
            ->AddValue(1, QStringLiteral("VENDAS"), QStringLiteral("VALOR"), Indice)
            ->AddFilter(1, npqFilterGE, QStringLiteral("[Loja]|"), false, true);
        // The parameters come out of the bracketed names, so the compile has to follow both
        // AddFilter calls and precede each lookup, including the one that marks pCliente as
        // required.
        R->CompileParamsMake(false);
        EXPECT_TRUE(R->Params()->ParamExists(QStringLiteral("pCliente")));
        EXPECT_TRUE(R->Params()->ParamExists(QStringLiteral("Loja")));
        R->Params()->Param(QStringLiteral("pCliente"))->SetRequerid(AClienteRequerido);
        return Relatorio;
    }

    // Opens the action non-modally and maximised. The result is stored in Form before the cast, so
    // TearDown frees a form of another class too; in that case the caller gets null and has to
    // assert on it.
    TnFrmReport* Abrir(bool ARunNow, bool AHide, const QStringList& AValores,
                       const QStringList& ALimpar = {}) {
        TCustomForm* F =
            npqUtil::ExecuteReportAction(QStringLiteral("RelVendas"), false, ARunNow, AHide, AValores, true,
                                         ALimpar, true, false, false, false, false, QString());
        Form = F;
        return dynamic_cast<TnFrmReport*>(F);
    }

    // Reads what the user would see in a parameter's frame. Form must hold an open TnFrmReport, as
    // the cast is used without a test. A parameter with no frame gives "<sem frame>", which keeps
    // it apart from a frame that is merely empty.
    QString Frame(const QString& AAlias) {
        auto* R = dynamic_cast<TnFrmReport*>(Form)->GetnrwReport();
        TnFraCtrlND* F = R->Params()->EdFindFieldControl(AAlias);
        return F != nullptr ? F->Text() : QStringLiteral("<sem frame>");
    }

    QString Paginas(TnFrmReport* F) { return runnerstest::TextoPaginas(*F, QStringLiteral("acao.pdf")); }

    // Declaration order matters here: members are destroyed in reverse, so Menu goes before the
    // database and the report model goes last.
    runnerstest::TModeloRelatorio Modelo;
    moduloteste::TBancoModulo Banco{false, vendasteste::Statements(QStringLiteral("vendas-firebird.sql"))};
    TfrmMenuVendas Menu;
    // Owned by the fixture from the moment Abrir or the recording hook stores it. Fechar is the
    // place that frees it.
    TCustomForm* Form = nullptr;

    // Works with nothing open, since deleting null does nothing. Resetting the pointer lets a test
    // close the form itself and TearDown call this again.
    void Fechar() {
        delete Form;
        Form = nullptr;
    }

    // Compares addresses and never looks inside F, so it can be asked about a form that has
    // already been freed.
    bool NaTela(const TCustomForm* F) const {
        for (int I = 0; I < rtl::Screen().FormCount(); ++I) {
            if (rtl::Screen().Forms(I) == F) {
                return true;
            }
        }
        return false;
    }
};

// In a process of its own: the hook is empty until the runners' start-up, which installs it
// once.
TEST(ReportActionStartUp, TheHookIsInstalledByTheStartUpOnlyOnce) {
    // In this style the child process starts the test binary afresh, so no earlier test can have
    // installed the hook before the first check looks at it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Each check adds its own bit to the exit status: 1 for a hook present too early, 2 for a form
    // returned by the empty hook, 4 for another function installed, 8 for a replaced hook. A
    // status of 5 would mean the first and the third. target gives null unless the stored callable
    // is exactly a TProc pointer. _Exit leaves without running destructors of static objects.
    EXPECT_EXIT(
        {
            nForms::Inicializar();
            nData::Inicializar();
            int Falhas = 0;
            Falhas += nUtilForm::ExecutarRelatorioProc ? 1 : 0;
            Falhas += nUtilForm::ExecutarRelatorioHook(QStringLiteral("RelVendas"), false, false, false, {},
                                                       true, {}, QString()) != nullptr
                          ? 2
                          : 0;
            nRunners::Inicializar();
            using TProc = TCustomForm* (*)(const QString&, bool, bool, bool, const QStringList&, bool,
                                           const QStringList&, bool, bool, bool, bool, bool, const QString&);
            const TProc* Instalada = nUtilForm::ExecutarRelatorioProc.target<TProc>();
            Falhas += Instalada == nullptr || *Instalada != &npqUtil::ExecuteReportAction ? 4 : 0;
            // A later start-up leaves what is there.
            bool Outra = false;
            nUtilForm::ExecutarRelatorioProc = [&](auto&&...) -> TCustomForm* {
                // Set only if this lambda is still the hook after the second start-up. Had
                // Inicializar put its own function back, Outra would stay false and add 8.
                Outra = true;
                return nullptr;
            };
            npqUtil::Inicializar();
            nUtilForm::ExecutarRelatorioHook(QStringLiteral("RelVendas"), false, false, false, {}, true, {},
                                             QString());
            Falhas += Outra ? 0 : 8;
            std::_Exit(Falhas);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(ReportAction, TheModulesReportActionOpensTheFormWithTheFiveFlagsAndRunsIt) {
    Preparar();
    struct TChamada {
        QString Nome;
        bool Modal, Executar, Ocultar, Maximizado, Mdi;
        std::vector<bool> Opcoes;
        QStringList Valores, Limpar;
        QString Sufixo;
    };
    std::vector<TChamada> Chamadas;
    // The real hook is kept and called from inside the recorder, so the test sees both the
    // arguments and the form they produce.
    const nUtilForm::TExecutarRelatorioProc Instalada = nUtilForm::ExecutarRelatorioProc;
    ASSERT_TRUE(Instalada);
    nUtilForm::ExecutarRelatorioProc = [&](const QString& N, bool M, bool E, bool O, const QStringList& V,
                                           bool Max, const QStringList& L, bool Mdi, bool F1, bool F2,
                                           bool F3, bool F4, const QString& Suf) {
        // The braces follow the field order of TChamada, not the parameter order: Max and Mdi move
        // ahead of the two lists. The call is recorded before the real hook runs, so it is kept
        // even if that raises.
        Chamadas.push_back({N, M, E, O, Max, Mdi, {F1, F2, F3, F4}, V, L, Suf});
        Form = Instalada(N, M, E, O, V, Max, L, Mdi, F1, F2, F3, F4, Suf);
        return Form;
    };
    // Puts the hook back however the test ends, also when an ASSERT returns early. The recorder
    // captures locals by reference and the hook is process-wide, so leaving it installed would let
    // a later test call into a dead stack frame.
    struct TRestaurar {
        nUtilForm::TExecutarRelatorioProc P;
        ~TRestaurar() { nUtilForm::ExecutarRelatorioProc = P; }
    } Restaurar{Instalada};

    TdmModuloVendas Modulo;
    Modulo.Valores = {QStringLiteral("pCliente"), QStringLiteral("Casa")};
    Modulo.Limpar = {QStringLiteral("Loja")};
    // Declared after its owner, so it is destroyed first and Modulo has no action left to free.
    TnAction Acao(&Modulo);
    Acao.SetName(QStringLiteral("actRelVendas"));
    // One call covers the whole path: the module is asked for its values under RelVendas, then for
    // the names to clear and the two flags, and the answers go to the hook.
    Modulo.DoExecuteReport(&Acao);

    ASSERT_EQ(Chamadas.size(), 1u);
    const TChamada& C = Chamadas[0];
    EXPECT_EQ(S(C.Nome), "RelVendas");
    EXPECT_EQ(Modulo.Pedidos, QStringList{QStringLiteral("RelVendas")});
    EXPECT_FALSE(C.Modal);
    EXPECT_TRUE(C.Executar) << "values were given";
    EXPECT_FALSE(C.Ocultar);
    EXPECT_TRUE(C.Maximizado);
    EXPECT_TRUE(C.Mdi);
    EXPECT_EQ(C.Opcoes, (std::vector<bool>{false, false, false, false}));
    EXPECT_EQ(C.Valores, Modulo.Valores);
    EXPECT_EQ(C.Limpar, Modulo.Limpar);
    EXPECT_EQ(S(C.Sufixo), "");

    auto* F = dynamic_cast<TnFrmReport*>(Form);
    ASSERT_NE(F, nullptr);
    EXPECT_EQ(S(F->Caption()), "Relatórios \\ Comercial \\ Listagem");
    EXPECT_EQ(S(Frame(QStringLiteral("pCliente"))), "Casa");
    EXPECT_TRUE(F->TabSheetParam()->TabVisible());
    EXPECT_FALSE(F->GetNaoSalvarParamsIni());
    ASSERT_GT(F->nrwPreview()->PageCount(), 0) << "run at once";
    // The page text shows that the value reached the query and not just the frame. Both checks are
    // needed, as a blank report would also lack Delta.
    const QString T = Paginas(F);
    EXPECT_TRUE(T.contains(QStringLiteral("Casa")));
    EXPECT_FALSE(T.contains(QStringLiteral("Delta")));

    // Without values the module's action only opens the form.
    Fechar();
    // A form takes its routine with it when it is freed, so each opening needs a newly prepared
    // one.
    Preparar();
    Modulo.Valores.clear();
    Modulo.DoExecuteReport(&Acao);
    ASSERT_EQ(Chamadas.size(), 2u);
    // Whether the report runs at once depends on the values: one pair gave true above, an empty
    // list gives false.
    EXPECT_FALSE(Chamadas[1].Executar);
    ASSERT_NE(Form, nullptr);
    EXPECT_EQ(dynamic_cast<TnFrmReport*>(Form)->nrwPreview()->PageCount(), 0);
}

TEST_F(ReportAction, HiddenParametersAndARequiredOneLeftEmpty) {
    struct TCaso {
        const char* Nome;
        bool Requerido;
        bool Ocultar;
        QStringList Valores;
        bool Executa;
        bool AbaVisivel;
    };
    // The middle case asks to run and to hide, yet {"Loja", "1"} leaves the required pCliente
    // empty. The form then does neither: no pages, and the tab stays visible so that the user can
    // fill it in.
    const TCaso Casos[] = {
        {"hidden, all given", false, true, {"pCliente", "Delta"}, true, false},
        {"required left empty", true, true, {"Loja", "1"}, false, true},
        {"required given", true, false, {"pCliente", "Delta"}, true, true},
    };
    for (const TCaso& Caso : Casos) {
        SCOPED_TRACE(Caso.Nome);
        Preparar(Caso.Requerido);
        TnFrmReport* F = Abrir(true, Caso.Ocultar, Caso.Valores);
        ASSERT_NE(F, nullptr);
        EXPECT_EQ(F->TabSheetParam()->TabVisible(), Caso.AbaVisivel);
        // Follows the flag that was asked for, not the state of the tab: in the middle case it is
        // true although the tab is visible.
        EXPECT_EQ(F->GetNaoSalvarParamsIni(), Caso.Ocultar);
        if (Caso.Executa) {
            ASSERT_GT(F->nrwPreview()->PageCount(), 0);
            const QString T = Paginas(F);
            EXPECT_TRUE(T.contains(QStringLiteral("Delta")));
            EXPECT_FALSE(T.contains(QStringLiteral("Casa"))) << "the given value filters the run";
        } else {
            EXPECT_EQ(F->nrwPreview()->PageCount(), 0);
        }
        // Frees the name RelVendasREP for the routine the next round prepares.
        Fechar();
    }
}

TEST_F(ReportAction, ValuesFindTheirFramesByNameWithOrWithoutThePrefix) {
    Preparar();
    // Seven strings make three pairs and a lone name. The third pair is an instruction, not a
    // value: its text lists, between semicolons, the parameters by which to split the run.
    TnFrmReport* F = Abrir(
        false, false,
        {"Cliente", "Delta", "pLoja", "3", "PSEPARARARQUIVOSPUBLICACAO", "pCliente;Nenhum;Loja", "pCliente"});
    ASSERT_NE(F, nullptr);
    TnpqPowerParam* P = F->GetParams();
    // "Cliente" fills pCliente's frame and is set under its own name (a new filter parameter).
    EXPECT_EQ(S(Frame(QStringLiteral("pCliente"))), "Delta");
    ASSERT_TRUE(P->ParamExists(QStringLiteral("Cliente")));
    EXPECT_EQ(S(P->Values(QStringLiteral("Cliente"))), "Delta");
    // "pLoja" falls back to Loja's frame (a number frame), and is set as that frame shows it.
    EXPECT_TRUE(Frame(QStringLiteral("Loja")).startsWith(QStringLiteral("3,")))
        << S(Frame(QStringLiteral("Loja")));
    EXPECT_EQ(S(P->Values(QStringLiteral("pLoja"))), S(Frame(QStringLiteral("Loja"))));
    // Both named parameters split the run, the unknown one is skipped, no value is set.
    EXPECT_EQ(P->Param(QStringLiteral("pCliente"))->TipoSeparar(), npqtsNormal);
    EXPECT_EQ(P->Param(QStringLiteral("Loja"))->TipoSeparar(), npqtsNormal);
    // Cliente became a new parameter when no such name existed; this reserved name and the unknown
    // Nenhum must not.
    EXPECT_FALSE(P->ParamExists(QStringLiteral("PSEPARARARQUIVOSPUBLICACAO")));
    EXPECT_FALSE(P->ParamExists(QStringLiteral("Nenhum")));
    // The last, unpaired name changed nothing.
    EXPECT_EQ(S(Frame(QStringLiteral("pCliente"))), "Delta");
    EXPECT_EQ(F->nrwPreview()->PageCount(), 0) << "not asked to run";

    // The action again reaches the open form: names to clear empty their frames before the
    // values go in.
    P->EdFindFieldControl(QStringLiteral("Loja"))->SetText(QStringLiteral("9"));
    // Before this call Loja shows 9 and pCliente shows Delta. No new routine is prepared, because
    // the open form is found and filled again. Nenhum has no frame to clear and is passed over.
    TnFrmReport* Mesmo = Abrir(false, false, {"pCliente", "Casa"}, {"Loja", "Nenhum"});
    ASSERT_EQ(Mesmo, F);
    EXPECT_EQ(S(Frame(QStringLiteral("Loja"))), "");
    EXPECT_EQ(S(Frame(QStringLiteral("pCliente"))), "Casa");
}

TEST_F(ReportAction, ModalRunsFirstShowsMaximisedAndFreesTheForm) {
    Preparar();
    TCustomForm* Visto = nullptr;
    // Starts at -1 so that a modal step that never ran can be told from a report with no pages.
    Integer PaginasVistas = -1;
    // The answer is scripted beforehand because the modal call does not return until the window is
    // closed. Whatever is needed afterwards is copied out here, as the form is gone by then.
    Script.ExpectModal().Do([&](TModalWindow& W) {
        auto* F = dynamic_cast<TnFrmReport*>(&W);
        ASSERT_NE(F, nullptr);
        Visto = F;
        PaginasVistas = F->nrwPreview()->PageCount();
        EXPECT_EQ(F->WindowState(), wsMaximized);
        EXPECT_FALSE(F->TabSheetParam()->TabVisible());
        // Ends the modal loop; without a result the call below would keep waiting.
        W.SetModalResult(mrCancel);
    });
    // Returns null because the form no longer exists when the modal run is over, so a caller has
    // nothing to keep or free.
    EXPECT_EQ(
        npqUtil::ExecuteReportAction(QStringLiteral("RelVendas"), true, true, true, {"pCliente", "Casa"},
                                     true, {}, true, false, false, false, false, QString()),
        nullptr);
    EXPECT_GT(PaginasVistas, 0) << "run before it is shown";
    ASSERT_NE(Visto, nullptr);
    EXPECT_FALSE(NaTela(Visto)) << "freed after the modal run";
    EXPECT_EQ(nUtilForm::AcharDM(QStringLiteral("RelVendasREP")), nullptr) << "its routine with it";
}

TEST_F(ReportAction, AFormThatIsNoParameterisedReportFormIsFreedAndRefused) {
    // The action's routine is a plain one, whose form is the routine form without parameters.
    TnDM* DM = nDM_U::CriarDMClasse(TnDMPower::StaticClass(), Menu.Acao, QString());
    DM->SetName(QStringLiteral("RelVendasREP"));
    // Counted after the routine is made and before the call, so that a form left behind is the
    // only thing that can raise the number.
    const int Antes = rtl::Screen().FormCount();
    try {
        npqUtil::ExecuteReportAction(QStringLiteral("RelVendas"), false, true, false, {"pCliente", "Casa"},
                                     true, {}, true, false, false, false, false, QString());
        // Reached only when nothing was raised. An exception of another class passes the handler
        // and fails the test through gtest.
        ADD_FAILURE() << "no error";
    } catch (const EInvalidCast&) {
    }
    EXPECT_EQ(rtl::Screen().FormCount(), Antes) << "the form was freed";
    // Deleting null does nothing, so this holds whether the routine went with the form or is still
    // registered under its name.
    delete nUtilForm::AcharDM(QStringLiteral("RelVendasREP"));
}

}  // namespace
