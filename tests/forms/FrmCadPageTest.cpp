// The paged record form, its focus navigator and the embedded detail forms: offscreen, on
// embedded Firebird, driven by keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <memory>

#include "forms/nCadPageNavigator_U.h"
#include "forms/nFrmCadPage_U.h"
#include "forms/nUtilForm.h"
#include "data/datasets/nDM_U.h"
#include "ui/nPanel_U.h"
#include "ui/nStatusBar_U.h"
#include "ui/nToolBar_U.h"
#include "frames/nFraGrupo_U.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Menus.h"
#include "tests/forms/TelaCadScrollBox.h"
#include "ui/nDBGrid_U.h"
#include "ui/nLabel_U.h"
#include "ui/nPageControl_U.h"
#include "ui/nSplitter_U.h"

namespace {

using cadastroteste::TTipoBanco;

// Must match the form's message character for character, \r\n included, because ExpectMessage is
// given this text to find the dialog.
const QString JaExiste = QStringLiteral("Registro com esta chave já cadastrada por outro usuário.\r\nO deseja fazer?");

// ---- Accelerators -------------------------------------------------------------------------------

TEST(DefinirAtalhoTest, InsertsTheMarkBeforeTheFirstFreeCharacter) {
    // All 36 digits and letters marked as used, for the case in which no accelerator is left to
    // give.
    QStringList Todos;
    for (const QChar C : QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ")) {
        Todos << QString(C);
    }
    struct Caso {
        QStringList Usados;
        QString Caption;
        QString Esperado;
    };
    // In the first case D and E are used, so the mark falls on the t: "De&talhes". When every
    // letter of the caption is used, a digit is appended in brackets, 0 first and 1 if 0 is taken.
    // With every character used the caption comes back unchanged, and an empty caption yields just
    // "(&0)".
    const Caso Casos[] = {
        {{QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("A")}, QStringLiteral("Detalhes"),
         QStringLiteral("De&talhes")},
        // A used "A" also blocks "a"; blanks are never chosen.
        {{QStringLiteral("A")}, QStringLiteral("a b"), QStringLiteral("a &b")},
        {{QStringLiteral("A"), QStringLiteral("D")}, QStringLiteral("AD"), QStringLiteral("AD(&0)")},
        {{QStringLiteral("A"), QStringLiteral("D"), QStringLiteral("0")}, QStringLiteral("AD"),
         QStringLiteral("AD(&1)")},
        {Todos, QStringLiteral("AD"), QStringLiteral("AD")},
        {{}, QStringLiteral("  x"), QStringLiteral("  &x")},
        {{}, QString(), QStringLiteral("(&0)")},
    };
    for (const Caso& C : Casos) {
        // Compared as std::string so that a failure prints readable text; the caption added to the
        // message tells which case failed.
        EXPECT_EQ(nUtilForm::DefinirAtalho(C.Usados, C.Caption).toStdString(), C.Esperado.toStdString())
            << C.Caption.toStdString();
    }
}

// CriarTabSheet gathers the used accelerators from two places: the top items of the main form's
// menu and the sheets already in the page control.
TEST(CriarTabSheetTest, AvoidsTheMainMenuAndTheOtherPages) {
    TForm Principal;
    auto* Menu = new TMainMenu(&Principal);
    auto* Arquivo = new TMenuItem(Menu);
    Arquivo->SetCaption(QStringLiteral("&Arquivo"));
    Menu->Items()->Add(Arquivo);
    // The menu is found through the application's main form, so Principal has to be set before the
    // sheet is created.
    rtl::Application().SetMainForm(&Principal);
    TnPageControl Paginas;
    for (const QString& C : {QStringLiteral("&Dados"), QStringLiteral("&Endereço")}) {
        auto* S = new TTabSheet(&Paginas);
        S->SetCaption(C);
        S->SetPageControl(&Paginas);
    }
    // The two pages take D and E, so "Detalhes" gets its mark on the t, its third letter.
    TTabSheet* Nova = nUtilForm::CriarTabSheet(&Paginas, QStringLiteral("Detalhes"));
    // Principal is a local, so the application must not keep pointing at it. Clearing it here also
    // takes the menu's A out of play for the last check, where "Arquivo" may then have its A.
    rtl::Application().SetMainForm(nullptr);
    EXPECT_EQ(Nova->Caption().toStdString(), "De&talhes");
    EXPECT_EQ(Nova->PageControl(), &Paginas);
    // The page control owns the new sheet and so frees it; callers must not delete what
    // CriarTabSheet returns.
    EXPECT_EQ(Nova->Owner(), &Paginas);
    EXPECT_FALSE(Nova->TabStop());
    // Without a main form only the pages count.
    EXPECT_EQ(nUtilForm::CriarTabSheet(&Paginas, QStringLiteral("Arquivo"))->Caption().toStdString(), "&Arquivo");
}

// ---- The paged form -----------------------------------------------------------------------------

class TFrmCadPageTeste : public TnFrmCadPage {
public:
    using TnFrmCadPage::TnFrmCadPage;
};

// Shared base of the paged form's tests. Form, inherited, owns the form under test, and Pagina is
// a second pointer to the same object with its paged type. Whoever resets Form must set Pagina to
// null as well.
class FrmCadPageTest : public cadastroteste::TTelaCadScrollBox {
protected:
    FrmCadPageTest() : TTelaCadScrollBox(TTipoBanco::FirebirdEmbutido) {}
    void TearDown() override {
        // The form is freed through Form, so this pointer only has to be dropped before it
        // dangles.
        Pagina = nullptr;
        cadastroteste::TTelaCadScrollBox::TearDown();
    }
    // The paged form over CLIENTE (CODIGO NOME CPF UF ATIVO FOTO), pages given per field
    // ("" none), not configured.
    void AbrirPaginado(const QStringList& APaginas) {
        // The new module replaces the old one here, before Form is replaced further down. A test
        // that opens twice therefore has to reset Form itself first, or the old form would outlive
        // its data module.
        DM.reset(new cadastroteste::TdmCadClienteBusca());
        DM->SetName(QStringLiteral("dmCadCliente"));
        CDS = DM->nClientDataSet;
        CDS->SetTipoForm(ntfCadPage);
        CDS->Open();
        CDS->FieldByName(QStringLiteral("FOTO"))->SetVisible(false);
        const char* Campos[] = {"CODIGO", "NOME", "CPF", "UF", "ATIVO", "FOTO"};
        // Stops at the shorter of the list and the six fields. Fields past the end of the list
        // keep the page their definition already has, so a list of five leaves FOTO alone.
        for (int I = 0; I < APaginas.size() && I < 6; ++I) {
            Def(Campos[I])->SetNomePage(APaginas[I]);
        }
        // Held through both pointers: Form takes ownership, Pagina gives access to the paged
        // members. AfterConstruction is called by hand once the constructor has returned, and the
        // data set is attached only after that.
        Pagina = new TFrmCadPageTeste(nullptr, &Acao);
        Form.reset(Pagina);
        Form->AfterConstruction();
        Form->SetClientDataSet(CDS);
    }
    TTabSheet* Folha(Integer I) const { return Pagina->PageControl()->Pages(I); }
    // Joins the sheet captions with "|", accelerator marks included, so that one comparison checks
    // number, order and text of the pages. Without a page control the result is an empty string.
    std::string Captions() const {
        QStringList R;
        for (Integer I = 0; Pagina->PageControl() != nullptr && I < Pagina->PageControl()->PageCount(); ++I) {
            R << Folha(I)->Caption();
        }
        return R.join(u'|').toStdString();
    }
    // The field's frame anywhere in the form.
    TnFraControle* FrameP(const char* Campo) const {
        // Asks the data module for the control bound to the field, so it works whichever page the
        // frame is on. The result is null when there is no such control or it is not a
        // TnFraControle.
        return dynamic_cast<TnFraControle*>(DM->EdFindFieldControl(CDS->FieldByName(QString::fromLatin1(Campo))));
    }
    // A failed ASSERT in here leaves only this helper, not the calling test, so the checks that
    // follow in the test still run.
    void FocarP(const char* Campo) {
        TnFraControle* F = FrameP(Campo);
        ASSERT_NE(F, nullptr) << Campo;
        F->Control()->SetFocus();
        // The focus is checked only after the window has been made active again, since Qt reports
        // no focus widget for an application without an active window.
        Reativar();
        ASSERT_EQ(QApplication::focusWidget(), F->Control()->Widget()) << Campo;
        // With everything selected, keys typed next replace the old content instead of adding to
        // it.
        F->SelecionarTudo();
    }
    // Dereferences FrameP unchecked, so it may be asked only for fields that have a frame.
    bool FocoEmP(const char* Campo) const { return Foco() == FrameP(Campo)->Control()->Widget(); }

    TFrmCadPageTeste* Pagina = nullptr;
};

TEST_F(FrmCadPageTest, FieldsLandOnNumberedPagesInOrderOfFirstAppearance) {
    // In field order: CODIGO has no page, NOME opens "Dados Gerais", CPF opens "Endereço", UF
    // returns to the first page and ATIVO to the second. That makes two sheets, although four
    // fields name a page.
    AbrirPaginado({"", "Dados Gerais", "Endereço", "Dados Gerais", "Endereço"});
    Def("UF")->SetCaptionSeparador(QStringLiteral("Documentos"));
    Mostrar();
    // With numbering on, a caption carries two marks: its own letter and its number in brackets.
    EXPECT_EQ(Captions(), "&Dados Gerais (&1)|&Endereço (&2)");
    // Component names keep only what is valid in an identifier: the blank is dropped from "Dados
    // Gerais" and the ç from "Endereço". The scroll box takes the sheet's name with "SB" in front.
    EXPECT_EQ(Folha(0)->Name().toStdString(), "DadosGerais");
    EXPECT_EQ(Folha(1)->Name().toStdString(), "Endereo");
    TnScrollBox* Dados = Pagina->GetScrollBoxName(QStringLiteral("Dados Gerais"));
    ASSERT_NE(Dados, nullptr);
    EXPECT_EQ(Dados->Name().toStdString(), "SBDadosGerais");
    EXPECT_EQ(Pagina->GetScrollBoxName(QStringLiteral("Endereço"))->Name().toStdString(), "SBEndereo");
    EXPECT_EQ(Pagina->GetScrollBoxName(QStringLiteral("Outra")), nullptr);
    // CODIGO without page directly in the form's box; the others on their pages, in field order.
    EXPECT_EQ(FrameP("CODIGO")->Parent(), Form->nScrollBox);
    EXPECT_EQ(FrameP("NOME")->Parent(), Dados);
    EXPECT_EQ(FrameP("UF")->Parent(), Dados);
    EXPECT_EQ(FrameP("CPF")->Parent(), Pagina->GetScrollBoxName(QStringLiteral("Endereço")));
    // The two tops can be compared because both frames have the same parent, as checked above.
    EXPECT_LT(FrameP("NOME")->Top(), FrameP("UF")->Top());
    EXPECT_TRUE(Pagina->TeveCamposSemPage());
    // The separator above UF's frame, on UF's page.
    TnFraGrupoSeparador* Sep = nullptr;
    // The separator has no name to look it up by, so it is searched by type among the direct
    // children of the page's scroll box.
    for (int I = 0; I < Dados->ControlCount(); ++I) {
        if (auto* S = dynamic_cast<TnFraGrupoSeparador*>(Dados->Controls(I))) {
            Sep = S;
        }
    }
    ASSERT_NE(Sep, nullptr);
    EXPECT_EQ(Sep->TituloGrupo().toStdString(), "Documentos");
    EXPECT_GT(Sep->Top(), FrameP("NOME")->Top());
    EXPECT_LT(Sep->Top(), FrameP("UF")->Top());
    EXPECT_EQ(Form->Caption().toStdString(), "Cadastro Paginado: Clientes");
    // Alt + the tab's letter reaches the page.
    FocarP("CODIGO");
    Tecla(Qt::Key_E, Qt::AltModifier);
    EXPECT_EQ(Pagina->PageControl()->ActivePageIndex(), 1);
    // The navigator: the form itself, then its pages.
    ASSERT_EQ(Pagina->Navigator()->Count(), 3);
    EXPECT_EQ(Pagina->Navigator()->Controls(0), Form.get());
    EXPECT_EQ(Pagina->Navigator()->Controls(2), Folha(1));
}

// Each case opens a fresh form with its own page list and compares the captions, plus how many
// frames stayed outside the pages.
TEST_F(FrmCadPageTest, NamesAreNormalisedAndNamesWithoutLettersAreNoPage) {
    struct Caso {
        QStringList Paginas;
        bool Numerar;
        const char* Esperado;
        Integer SemPagina;  // frames directly in nScrollBox
    };
    const QString Longo = QString(200, u'x');
    // The fourth case becomes Dados, ***, Dados, "", "" after padding, so NOME, UF and ATIVO stay
    // in the form's own box: 3. In the third case only CODIGO does, and the first real page still
    // gets number 1, because a rejected name uses up no number.
    const Caso Casos[] = {
        {{"A", "B", "A"}, false, "&A|&B", 0},
        // Alike after normalisation: one sheet with the first caption, no duplicate name.
        {{"Dados 1", "Dados-1", "Dados 1"}, true, "&Dados 1 (&1)", 0},
        // "***" is no page, whichever comes first.
        {{"***", "Dados", "Dados"}, true, "&Dados (&1)", 1},
        {{"Dados", "***", "Dados", ""}, true, "&Dados (&1)", 3},
        {{Longo, "Dados"}, true, nullptr, 0},
    };
    for (const Caso& C : Casos) {
        SCOPED_TRACE(C.Paginas.join(u',').left(40).toStdString());
        QStringList P = C.Paginas;
        // Pads to the five visible fields by repeating the last entry, so {"A", "B", "A"} becomes
        // A, B, A, A, A.
        while (P.size() < 5) {
            P << P.last();
        }
        AbrirPaginado(P);
        // Has to come before Configurar, which builds the pages and their captions.
        Pagina->SetNumerarPages(C.Numerar);
        Form->Configurar();
        if (C.Esperado != nullptr) {
            EXPECT_EQ(Captions(), C.Esperado);
        } else {
            // The long name is checked by component name instead of caption: 200 characters must
            // arrive uncut, also behind the "SB" of the scroll box. ASSERT, because Folha(0) needs
            // a sheet to exist.
            ASSERT_EQ(Pagina->PageControl()->PageCount(), 2);
            EXPECT_EQ(Folha(0)->Name(), Longo);
            EXPECT_EQ(Pagina->GetScrollBoxName(Longo)->Name(), QStringLiteral("SB") + Longo);
        }
        Integer Diretos = 0;
        // The list can hold null entries, so its size would not do; only real frames are counted.
        for (TControl* F : nGanchosFrame::FramesDe(Form->nScrollBox)) {
            Diretos += F != nullptr ? 1 : 0;
        }
        EXPECT_EQ(Diretos, C.SemPagina);
        for (Integer I = 0; I < Pagina->PageControl()->PageCount(); ++I) {
            EXPECT_FALSE(Folha(I)->Name().isEmpty());
        }
        // The form must go before the next AbrirPaginado, which replaces the data module first.
        Form.reset();
        Pagina = nullptr;
    }
}

// NOME is alone on the first page, CPF alone on the second, and UF and ATIVO share the third. NOME
// is thus the lowest field of its page, and Tab there asks the navigator for the next one.
TEST_F(FrmCadPageTest, TabFromTheLowestFieldOfAPageGoesToTheNextPage) {
    AbrirPaginado({"", "Um", "Dois", "Tres", "Tres"});
    Mostrar();
    ASSERT_EQ(Pagina->PageControl()->PageCount(), 3);
    FocarP("NOME");
    Tecla(Qt::Key_Tab);
    EXPECT_TRUE(FocoEmP("CPF"));
    EXPECT_EQ(Pagina->PageControl()->ActivePage(), Folha(1));

    // A page without a focusable control is passed over.
    FrameP("CPF")->SetEnabled(false);
    // The previous step left another page active; NOME can take the focus only when its own sheet
    // is showing.
    Pagina->PageControl()->SetActivePage(Folha(0));
    FocarP("NOME");
    Tecla(Qt::Key_Tab);
    EXPECT_TRUE(FocoEmP("UF"));
    EXPECT_EQ(Pagina->PageControl()->ActivePage(), Folha(2));

    // No page further on takes the focus: the walk ends.
    FrameP("UF")->SetEnabled(false);
    FrameP("ATIVO")->SetEnabled(false);
    Pagina->PageControl()->SetActivePage(Folha(0));
    FocarP("NOME");
    Tecla(Qt::Key_Tab);
    // States only that the focus has left NOME, not where it lands, once the second and third
    // pages have nothing left to focus.
    EXPECT_FALSE(FocoEmP("NOME"));
}

// Hiding a tab and skipping it are separate things: VisiblePage hides the tab, while
// SetIgnorarPaginasInvisiveis decides whether the navigator passes over it.
TEST_F(FrmCadPageTest, HiddenTabsAreSkippedOnlyWhenAsked) {
    AbrirPaginado({"", "Um", "Dois", "Tres", "Tres"});
    Mostrar();
    // A numbered page is not matched by its bare name, only with its number mark.
    Pagina->VisiblePage(QStringLiteral("Dois"), false);
    EXPECT_TRUE(Folha(1)->TabVisible());
    Pagina->VisiblePage(QStringLiteral("Dois (&2)"), false);
    EXPECT_FALSE(Folha(1)->TabVisible());
    // With Dois hidden and hidden pages ignored, Tab from NOME goes from sheet 0 straight to sheet
    // 2, where UF comes first.
    Pagina->Navigator()->SetIgnorarPaginasInvisiveis(true);
    FocarP("NOME");
    Tecla(Qt::Key_Tab);
    EXPECT_TRUE(FocoEmP("UF"));
    EXPECT_EQ(Pagina->PageControl()->ActivePage(), Folha(2));

    // Same hidden tab, other setting: the navigator now enters sheet 1 and activates it, although
    // its tab is still not visible.
    Pagina->Navigator()->SetIgnorarPaginasInvisiveis(false);
    Pagina->PageControl()->SetActivePage(Folha(0));
    FocarP("NOME");
    Tecla(Qt::Key_Tab);
    EXPECT_EQ(Pagina->PageControl()->ActivePage(), Folha(1));
    EXPECT_TRUE(FocoEmP("CPF"));
}

// ATIVO is the lowest field of the last page and so the last of the module: leaving it with Tab
// posts the record when SalvarDadosAutomatico is set.
TEST_F(FrmCadPageTest, TheLastFieldOfTheModuleRunsTheLastControlRule) {
    AbrirPaginado({"", "Um", "Um", "Dois", "Dois"});
    CDS->SalvarDadosAutomatico = true;
    Mostrar();
    FocarP("NOME");
    Digitar(QStringLiteral("Ana Maria"));
    FocarP("ATIVO");
    // Makes sure there is an edit pending; otherwise the dsBrowse expected after Tab would prove
    // nothing.
    ASSERT_EQ(CDS->State(), dsEdit);
    Tecla(Qt::Key_Tab);
    // Saved on the database; the lowest field of the last page goes nowhere further.
    EXPECT_EQ(CDS->State(), dsBrowse);
    // Read back from the database table, not from the data set, to show that the change was
    // applied and not merely posted in memory.
    EXPECT_EQ(Banco.Valor(QStringLiteral("NOME"), 1).toStdString(), "Ana Maria");
    // The lowest field of the last registered page goes nowhere further.
    Pagina->PageControl()->SetActivePage(Folha(1));
    FocarP("ATIVO");
    // Called directly, without a key, to check the navigator's own answer at the end of its list:
    // same page, same focus.
    Pagina->Navigator()->OnAfterExitUltimoControle(FrameP("ATIVO"));
    EXPECT_EQ(Pagina->PageControl()->ActivePage(), Folha(1));
    EXPECT_TRUE(FocoEmP("ATIVO"));
}

TEST_F(FrmCadPageTest, CtrlRightWalksNestedPagesFirstAndWraps) {
    AbrirPaginado({"", "Um", "Um", "Dois", "Dois"});
    Mostrar();
    // Creates a page control inside the first sheet on the first call and returns that same one on
    // the second, so it can be called repeatedly without stacking controls.
    TnPageControl* Interno = Pagina->CheckPageControl(Folha(0));
    EXPECT_EQ(Pagina->CheckPageControl(Folha(0)), Interno);
    nUtilForm::CriarTabSheet(Interno, QStringLiteral("X"));
    nUtilForm::CriarTabSheet(Interno, QStringLiteral("Y"));
    // Creating sheets may change the active page, so both levels are put on a known start, 0.0,
    // before keys are sent.
    Interno->SetActivePageIndex(0);
    Pagina->PageControl()->SetActivePage(Folha(0));
    FocarP("CODIGO");
    // Outer index, dot, inner index: "0.1" is the first outer page with the second inner page.
    const auto Estado = [&] {
        return std::to_string(Pagina->PageControl()->ActivePageIndex()) + "." +
               std::to_string(Interno->ActivePageIndex());
    };
    std::vector<std::string> Visto;
    for (int I = 0; I < 3; ++I) {
        Tecla(Qt::Key_Right, Qt::ControlModifier);
        Visto.push_back(Estado());
    }
    for (int I = 0; I < 3; ++I) {
        Tecla(Qt::Key_Left, Qt::ControlModifier);
        Visto.push_back(Estado());
    }
    // To the right, 0.0 steps inside first to 0.1, then out to 1.1, then wraps to 0.1. To the left
    // it goes to 0.0, wraps to 1.0 and returns to 0.0. The inner control keeps its index while the
    // outer one moves, so coming back does not restart it.
    EXPECT_EQ(Visto, (std::vector<std::string>{"0.1", "1.1", "0.1", "0.0", "1.0", "0.0"}));
}

// No page control is created when no field names a page, so PageControl() is null here and every
// page action has to cope with that.
TEST_F(FrmCadPageTest, WithoutPagesThePageActionsDoNothing) {
    AbrirPaginado({"", "", "", "", ""});
    Mostrar();
    EXPECT_EQ(Pagina->PageControl(), nullptr);
    EXPECT_FALSE(Pagina->SelecionarPagina(Pagina->PageControl(), true, true));
    Pagina->actNextPageForm->Execute();
    Pagina->VisiblePage(QStringLiteral("x"), false);
    EXPECT_TRUE(Pagina->TeveCamposSemPage());
    // The fields without a page still count as one entry, the empty name, so the list is not
    // empty.
    EXPECT_EQ(Pagina->OrderPages(), QStringList{QString()});
}

// ---- Detail forms ---------------------------------------------------------------------------------

// PEDIDO by client: the detail of CLIENTE.
class TdmPedidoDet : public cadastroteste::TdmCadPedido {
    TARNEX_CLASS(TdmPedidoDet, cadastroteste::TdmCadPedido)
public:
    explicit TdmPedidoDet(TComponent* AOwner = nullptr) : TdmCadPedido(AOwner) {
        // CLIENTE leads the index because the rows are picked by client; the callers name only the
        // master's field, CODIGO. NUMERO orders the rows within one client.
        nClientDataSet->SetIndexFieldNames(QStringLiteral("CLIENTE;NUMERO"));
    }
};

// Its form captioned without ":".
class TdmPedidoSemDoisPontos : public TdmPedidoDet {
    TARNEX_CLASS(TdmPedidoSemDoisPontos, TdmPedidoDet)
public:
    explicit TdmPedidoSemDoisPontos(TComponent* AOwner = nullptr) : TdmPedidoDet(AOwner) {}
    // Lets the base build the form and changes only its caption, so the sheet's caption can be
    // tested for a text without a colon.
    TComponent* CriarForm() override {
        TComponent* F = TdmPedidoDet::CriarForm();
        static_cast<TCustomForm*>(F)->SetCaption(QStringLiteral("Pedidos"));
        return F;
    }
};

// The main-menu form with its action list, an action's right fixed.
class TAcaoFixa : public TnAction {
public:
    explicit TAcaoFixa(TComponent* AOwner) : TnAction(AOwner) {}
    // Makes DefinirDireito callable from a test, so that the right can be set without any user or
    // rights data.
    void Fixar(Word Valor) { DefinirDireito(Valor); }
};
// Stands in as the application's main form. The list is owned by the form, so the Lista pointer is
// good for as long as the form lives.
class TFrmMenuTeste : public TnFrm, public InFrmMenu {
public:
    TFrmMenuTeste() : TnFrm(nullptr) {
        SetName(QStringLiteral("frmMenuPaginado"));
        Lista = new TnActionList(this);
        Lista->SetName(QStringLiteral("nActionList"));
    }
    TnActionList* Lista;
};

class FrmCadPageDetalheTest : public FrmCadPageTest {
protected:
    void SetUp() override {
        FrmCadPageTest::SetUp();
        // Together with the orders already in the base data this gives two rows for the first
        // client, none for the second and one for the third.
        Banco.Executar(QStringLiteral("insert into {s}PEDIDO values (11, 1)"));
        Banco.Executar(QStringLiteral("insert into {s}PEDIDO values (12, 3)"));
        // Detail modules are created from a class name in a string, so the class has to be
        // registered before a test asks for it.
        nUtilForm::RegistrarClasse(TdmPedidoDet::StaticClass());
        // Taken before a test opens anything, so TearDown can tell the modules created during the
        // test from those that were there before.
        ModulosAntes = TnDM::ModulosVivos();
    }
    // The order matters: first the form, then the application's pointer to the menu form, then the
    // menu form itself. After that come the detail modules, and the class is deregistered once
    // they are gone.
    void TearDown() override {
        Form.reset();
        Pagina = nullptr;
        rtl::Application().SetMainForm(nullptr);
        Menu.reset();
        for (TnDM* D : TnDM::ModulosVivos()) {
            // DM is younger than the snapshot too, but it is owned by the fixture; deleting it
            // here would free it twice.
            if (D != DM.get() && std::find(ModulosAntes.begin(), ModulosAntes.end(), D) == ModulosAntes.end()) {
                delete D;
            }
        }
        nUtilForm::DesregistrarClasse(TdmPedidoDet::StaticClass());
        FrmCadPageTest::TearDown();
    }
    // A main form whose action "actTdmPedidoDet" has that right.
    void ComDireito(Word ADireito) {
        Menu = std::make_unique<TFrmMenuTeste>();
        auto* A = new TAcaoFixa(Menu.get());
        A->SetName(QStringLiteral("actTdmPedidoDet"));
        A->SetCaption(QStringLiteral("Pedidos"));
        A->SetActionList(Menu->Lista);
        A->Fixar(ADireito);
        rtl::Application().SetMainForm(Menu.get());
    }
    std::vector<TnDM*> ModulosAntes;
    std::unique_ptr<TFrmMenuTeste> Menu;
};

TEST_F(FrmCadPageDetalheTest, ADetailDocksAtTheBottomFollowsTheMasterAndTakesItsSuffix) {
    AbrirPaginado({"", "", "", "", ""});
    // The module's class is TdmCadClienteBusca, so the "2" left over after the class's own name is
    // the suffix handed on: the detail becomes dmPedidoDet2.
    DM->SetName(QStringLiteral("dmCadClienteBusca2"));
    Mostrar();
    TnDMClientDataSet* Det = nullptr;
    TCustomForm* F =
        nUtilForm::CriarFormDetalhe(QStringLiteral("TdmPedidoDet"), QStringLiteral("CODIGO"), Form.get(), Det,
                                    QString(), nullptr, false);
    ASSERT_NE(Det, nullptr);
    EXPECT_EQ(Det->Name().toStdString(), "dmPedidoDet2");
    EXPECT_EQ(F->Parent(), Form.get());
    EXPECT_EQ(F->Align(), alBottom);
    EXPECT_EQ(F->BorderStyle(), bsNone);
    EXPECT_EQ(F->Height(), Form->Height() / 2);
    TnSplitter* Barra = nullptr;
    for (int I = 0; I < Form->ControlCount(); ++I) {
        if (auto* S = dynamic_cast<TnSplitter*>(Form->Controls(I))) {
            Barra = S;
        }
    }
    ASSERT_NE(Barra, nullptr);
    // The splitter must be linked to the detail form, or dragging it would not resize that form.
    EXPECT_EQ(Barra->LinkedControl(), F);
    auto* V = dynamic_cast<TnFrmVisual*>(F);
    ASSERT_NE(V, nullptr);
    EXPECT_FALSE(V->ActClose()->Enabled());
    EXPECT_FALSE(V->ActClose()->Visible());
    auto* Sep = dynamic_cast<TControl*>(V->nToolBar()->FindComponent(QStringLiteral("ToolSepClose")));
    ASSERT_NE(Sep, nullptr);
    EXPECT_FALSE(Sep->Visible());
    EXPECT_FALSE(V->nStatusBar()->Visible());
    EXPECT_EQ(Form->DetalheCount(), 1);
    EXPECT_EQ(F->Color(), Form->Color());
    // Its hints in the master's status bar.
    V->SetActiveHint(QStringLiteral("dica do detalhe"));
    TStatusBar* Barra2 = Form->nStatusBar();
    // The hint may arrive as simple text or in the last panel, depending on how the bar is set up;
    // either is accepted. N is checked first because a bar may have no panels.
    const int N = Barra2->Panels()->Count();
    EXPECT_TRUE(Barra2->SimpleText() == QStringLiteral("dica do detalhe") ||
                (N > 0 && Barra2->Panels()->Items(N - 1)->Text() == QStringLiteral("dica do detalhe")));

    // Only the master's rows, as the master moves.
    std::vector<int> Linhas;
    // Moving the master is all the loop does; the detail's row count has to follow without any
    // call on the detail.
    for (CDS->First(); !CDS->Eof(); CDS->Next()) {
        Linhas.push_back(Det->nClientDataSet->RecordCount());
    }
    EXPECT_EQ(Linhas, (std::vector<int>{2, 0, 1}));

    // In a page control: a sheet named after the class, captioned after the caption's ":";
    // on demand.
    TnPageControl Paginas(Form.get());
    Paginas.SetParent(Form.get());
    // A master module named after its class alone gives no suffix.
    DM->SetName(QStringLiteral("dmCadClienteBusca"));
    TnDMClientDataSet* Outro = nullptr;
    // Same class and key field as the first detail, now with a page control and the last argument
    // true. The form then fills a new sheet instead of docking at the bottom, and its module loads
    // on demand.
    TCustomForm* G = nUtilForm::CriarFormDetalhe(QStringLiteral("TdmPedidoDet"), QStringLiteral("CODIGO"),
                                                 Form.get(), Outro, QString(), &Paginas, true);
    ASSERT_EQ(Paginas.PageCount(), 1);
    EXPECT_EQ(Paginas.Pages(0)->Name().toStdString(), "tabdmPedidoDet");
    EXPECT_EQ(Paginas.Pages(0)->Caption().toStdString(), "&Pedidos");
    EXPECT_EQ(G->Parent(), Paginas.Pages(0));
    EXPECT_EQ(G->Align(), alClient);
    EXPECT_EQ(Outro->Name().toStdString(), "dmPedidoDet");
    EXPECT_NE(Outro, Det);
    // A form caption without ":" names its sheet whole.
    nUtilForm::RegistrarClasse(TdmPedidoSemDoisPontos::StaticClass());
    TnDMClientDataSet* Terceiro = nullptr;
    nUtilForm::CriarFormDetalhe(QStringLiteral("TdmPedidoSemDoisPontos"), QStringLiteral("CODIGO"), Form.get(),
                                Terceiro, QString(), &Paginas, false);
    // Deregistered right after use and ahead of the next ASSERT, since TearDown takes out only
    // TdmPedidoDet.
    nUtilForm::DesregistrarClasse(TdmPedidoSemDoisPontos::StaticClass());
    ASSERT_EQ(Paginas.PageCount(), 2);
    // The first sheet, "&Pedidos", already uses P, so the mark moves on to the e.
    EXPECT_EQ(Paginas.Pages(1)->Caption().toStdString(), "P&edidos");
    EXPECT_EQ(Outro->PerfCadNaoTrazNada(), nmfDemanda);
    EXPECT_EQ(Outro->PerfCadNaoTrazNadaManual(), nmfDemanda);
}

// Every field names a page here, so the first sheet is the form's whole top part and receives the
// tool bar.
TEST_F(FrmCadPageDetalheTest, DetailPagesFollowTheUsersRight) {
    AbrirPaginado({"Um", "Um", "Dois", "Dois", "Dois", "Dois"});
    Mostrar();
    const Integer Registrados = Pagina->Navigator()->Count();
    // No action: the form is shown.
    TTabSheet* S = Pagina->CriarDetalheEmPage(QStringLiteral("TdmPedidoDet"), QStringLiteral("CODIGO"),
                                              QStringLiteral("Pedidos"), nullptr);
    ASSERT_NE(Pagina->GetDetalhe(QStringLiteral("Pedidos")), nullptr);
    EXPECT_EQ(Pagina->GetDetalhe(QStringLiteral("Pedidos"))->Parent(), S);
    // Detail sheets carry no number, unlike the field pages, which is why VisiblePage finds this
    // one below by its bare title.
    EXPECT_EQ(S->Caption().toStdString(), "&Pedidos");
    EXPECT_EQ(Pagina->Navigator()->Count(), Registrados + 1);
    EXPECT_EQ(Pagina->Navigator()->Controls(Registrados), S);
    // Two field pages, none without page: the tool bar moves into the first page.
    EXPECT_EQ(Form->nPanelTop()->Parent(), Folha(0));
    // Hidden and shown by its title, the accelerator mark ignored.
    Pagina->VisiblePage(QStringLiteral("Pedidos"), false);
    EXPECT_FALSE(S->TabVisible());
    Pagina->VisiblePage(QStringLiteral("Pedidos"), true);
    EXPECT_TRUE(S->TabVisible());
    // The same title again raises; an unknown class raises its own error; the form goes on.
    const Integer Paginas = Pagina->PageControl()->PageCount();
    EXPECT_THROW(Pagina->CriarDetalheEmPage(QStringLiteral("TdmPedidoDet"), QStringLiteral("CODIGO"),
                                            QStringLiteral("Pedidos"), nullptr),
                 Exception);
    EXPECT_THROW(Pagina->CriarDetalheEmPage(QStringLiteral("TdmNaoRegistrado"), QStringLiteral("CODIGO"),
                                            QStringLiteral("Outros"), nullptr),
                 EnClassNotFound);
    // Both failing calls must leave no sheet behind, neither the one for the repeated title nor
    // the one for the class that is not registered.
    EXPECT_EQ(Pagina->PageControl()->PageCount(), Paginas);
    Pagina->actNextPageForm->Execute();
    EXPECT_EQ(Pagina->PageControl()->ActivePageIndex(), 1);
}

// With right 2 the sheet is still created but holds a label instead of the form; with right 3 it
// holds the form and no label.
TEST_F(FrmCadPageDetalheTest, WithoutTheRightOnlyTheNoticeShows) {
    for (const Word Direito : {Word(2), Word(3)}) {
        SCOPED_TRACE(Direito);
        ComDireito(Direito);
        AbrirPaginado({"", "Um", "Um", "Dois", "Dois"});
        Mostrar();
        TTabSheet* S = Pagina->CriarDetalheEmPage(QStringLiteral("TdmPedidoDet"), QStringLiteral("CODIGO"),
                                                  QStringLiteral("Pedidos"), nullptr);
        // Found through FindComponent, so the sheet owns the label and frees it. The cast of a
        // missing component gives null, which the second round relies on.
        auto* Aviso = dynamic_cast<TnLabel*>(S->FindComponent(QStringLiteral("lblSemDireito")));
        if (Direito == 2) {
            EXPECT_EQ(Pagina->GetDetalhe(QStringLiteral("Pedidos")), nullptr);
            ASSERT_NE(Aviso, nullptr);
            EXPECT_EQ(Aviso->Parent(), S);
            TnAction* A = nUtilForm::MainAction(QStringLiteral("actTdmPedidoDet"));
            EXPECT_EQ(Aviso->Caption().toStdString(),
                      (QStringLiteral("Você não possui direito da ação:\r\n\r\n") + nUtilForm::PegarInfoAcao(A) +
                       QStringLiteral("\r\n\r\nContate o administrador do sistema."))
                          .toStdString());
            EXPECT_EQ(Aviso->Font()->Name().toStdString(), "Tahoma");
            EXPECT_EQ(Aviso->Font()->Size(), 10);
            EXPECT_TRUE(Aviso->Font()->Style().Contains(fsBold));
            EXPECT_EQ(Aviso->Font()->Color(), static_cast<TColor>(0xD0855B));
            // Fields without page: the tool bar stays.
            EXPECT_NE(Form->nPanelTop()->Parent(), Folha(0));
        } else {
            EXPECT_NE(Pagina->GetDetalhe(QStringLiteral("Pedidos")), nullptr);
            EXPECT_EQ(Aviso, nullptr);
        }
        // The same order as in TearDown, because the next round sets up its own menu form and
        // opens its own form.
        Form.reset();
        Pagina = nullptr;
        rtl::Application().SetMainForm(nullptr);
        Menu.reset();
    }
}

// ---- Key fields on pages ------------------------------------------------------------------------

class FrmCadPageChaveTest : public FrmCadPageTest {
protected:
    // Opens the paged form on a table of its own whose key has two fields, both on page "Chave",
    // with the description on page "Dados".
    void AbrirItem() {
        Banco.Executar(QStringLiteral("create table {s}ITEMP (CODEMP integer not null, CODIGO integer not null, "
                                      "DESCRICAO varchar(30), constraint PK_ITEMP primary key (CODEMP, CODIGO))"));
        Banco.Executar(QStringLiteral("insert into {s}ITEMP values (1, 1, 'Parafuso')"));
        Banco.Executar(QStringLiteral("insert into {s}ITEMP values (2, 5, 'Arruela')"));
        // Must be set before the module is created, because its constructor reads SQLItem for the
        // command text.
        TdmItemPagina::SQLItem = Banco.Banco.Texto(QStringLiteral("select * from {s}ITEMP order by CODEMP, CODIGO"));
        DM.reset(new TdmItemPagina());
        DM->SetName(QStringLiteral("dmItemPagina"));
        CDS = DM->nClientDataSet;
        CDS->SetTipoForm(ntfCadPage);
        CDS->Open();
        Def("CODEMP")->SetNomePage(QStringLiteral("Chave"));
        Def("CODIGO")->SetNomePage(QStringLiteral("Chave"));
        Def("DESCRICAO")->SetNomePage(QStringLiteral("Dados"));
        Pagina = new TFrmCadPageTeste(nullptr, &Acao);
        Form.reset(Pagina);
        Form->AfterConstruction();
        Form->SetClientDataSet(CDS);
        Mostrar();
    }
    class TdmItemPagina : public TnDMClientDataSet {
    public:
        explicit TdmItemPagina(TComponent* AOwner = nullptr) : TnDMClientDataSet(AOwner) {
            nSQLDataSet->SetCommandText(SQLItem);
            nClientDataSet->Caption = QStringLiteral("Itens");
            nClientDataSet->SetIndexFieldNames(QStringLiteral("CODEMP;CODIGO"));
        }
        // Names both key fields in order, which makes CODEMP the first key and CODIGO the last.
        QString ChavePrimaria() const override { return QStringLiteral("CODEMP;CODIGO"); }
        static inline QString SQLItem;
    };
};

TEST_F(FrmCadPageChaveTest, AnExistingKeyWhileInsertingIsReportedBeforeTheLastKey) {
    AbrirItem();
    ASSERT_EQ(FrameP("CODEMP")->Parent(), Pagina->GetScrollBoxName(QStringLiteral("Chave")));
    // Inserting without the form's insert flag: the first key already asks.
    CDS->Append();
    ASSERT_FALSE(Form->EstaInserindo());
    FocarP("CODEMP");
    // The answer has to be scripted before the key is sent, since the dialog opens while Tab is
    // being handled.
    testutil::ExpectMessage(Script, JaExiste, QStringLiteral("button1"));
    Digitar(QStringLiteral("2"));
    Tecla(Qt::Key_Tab);
    EXPECT_EQ(CDS->State(), dsBrowse);
    // CODIGO was never typed: the 2 in CODEMP is enough to find row (2, 5), and after the answer
    // the insert is given up and that row is current.
    EXPECT_EQ(Valor("DESCRICAO").toStdString(), "Arruela");

    // With the flag a key that is not the last is a plain exit.
    Form->actDataSetInsert()->Execute();
    ASSERT_TRUE(Form->EstaInserindo());
    FocarP("CODEMP");
    // CODEMP 1 exists as well, in row (1, 1), yet no message comes: with the flag set the check
    // waits for the last key field, and Tab simply moves on.
    Digitar(QStringLiteral("1"));
    Tecla(Qt::Key_Tab);
    EXPECT_EQ(CDS->State(), dsInsert);
    EXPECT_TRUE(FocoEmP("CODIGO"));
}

// Only NOME has no page, so it is the one field in the form's own box, and leaving it fires that
// box's exit handler.
TEST_F(FrmCadPageTest, TheFormsOwnBoxExitSavesAndGoesBackToTheFirstPage) {
    AbrirPaginado({"Um", "", "Um", "Dois", "Dois", "Dois"});
    Mostrar();
    // Bound again, as a descendant would.
    Form->nScrollBox->OnExitControle = [this](TObject* S, TObject* C) { Pagina->nScrollBoxExitControle(S, C); };
    Pagina->SetSalvarRegistroAoSair(true);
    // Starts on the second page so that the return to the first can be seen.
    Pagina->PageControl()->SetActivePage(Folha(1));
    CDS->Append();
    CDS->FieldByName(QStringLiteral("CODIGO"))->SetAsInteger(9);
    FocarP("NOME");
    Digitar(QStringLiteral("Nova"));
    Tecla(Qt::Key_Tab);
    // Saved (the record form then starts the next new record).
    EXPECT_EQ(Banco.Valor(QStringLiteral("NOME"), 9).toStdString(), "Nova");
    // Three clients from the base data plus the new one: the record that the form starts next is
    // not in the table yet.
    EXPECT_EQ(Banco.Contar(QStringLiteral("{s}CLIENTE")), 4);
    EXPECT_EQ(Pagina->PageControl()->ActivePageIndex(), 0);
    EXPECT_TRUE(FocoEmP("CODIGO"));
}

// The detail's sheet is registered after the field pages, so Tab from ATIVO, the lowest field of
// the last of them, reaches it.
TEST_F(FrmCadPageDetalheTest, TheLastFieldOfTheModuleGoesToTheGridOfAGridDetail) {
    AbrirPaginado({"", "Um", "Um", "Dois", "Dois"});
    Mostrar();
    Pagina->CriarDetalheEmPage(QStringLiteral("TdmPedidoDet"), QStringLiteral("CODIGO"), QStringLiteral("Pedidos"),
                               nullptr);
    TCustomForm* Det = Pagina->GetDetalhe(QStringLiteral("Pedidos"));
    ASSERT_NE(Det, nullptr);
    // The grid record form's grid, as the navigator looks for it.
    auto* Grade = new TnDBGrid(Det);
    // The navigator finds the grid by this name, so it must be exactly "nDBGrid".
    Grade->SetName(QStringLiteral("nDBGrid"));
    Grade->SetParent(Det);
    Grade->SetAlign(alClient);
    FocarP("ATIVO");
    Tecla(Qt::Key_Tab);
    EXPECT_TRUE(Grade->Focused());
    EXPECT_EQ(Pagina->PageControl()->ActivePage(), Det->Parent());
}

// A process form gets a sheet like a detail does, but takes no master key field and is left out of
// the navigator's list, so the count stays as it was. Titles must be unique here too.
TEST_F(FrmCadPageDetalheTest, AProcessPageIsNotRegisteredWithTheNavigator) {
    AbrirPaginado({"", "Um", "Um", "Dois", "Dois"});
    Mostrar();
    const Integer Registrados = Pagina->Navigator()->Count();
    TTabSheet* S = Pagina->CriarProcessoEmPage(QStringLiteral("TdmPedidoDet"), QStringLiteral("Processo"), nullptr);
    ASSERT_NE(Pagina->GetDetalhe(QStringLiteral("Processo")), nullptr);
    EXPECT_EQ(Pagina->GetDetalhe(QStringLiteral("Processo"))->Parent(), S);
    EXPECT_EQ(Pagina->Navigator()->Count(), Registrados);
    EXPECT_EQ(S->Caption().toStdString(), "&Processo");
    EXPECT_THROW(Pagina->CriarProcessoEmPage(QStringLiteral("TdmPedidoDet"), QStringLiteral("Processo"), nullptr),
                 Exception);
}

TEST(CadPageNavigatorTest, OutlivesAFreedForm) {
    TnCadPageNavigator Nav;
    auto* Form = new TnFrmVisual(nullptr);
    auto* Folha = new TTabSheet(Form);
    // The form is registered as itself and the sheet as belonging to it. The form also owns the
    // sheet, so one delete destroys both.
    Nav.AddControlCad(Form, Form);
    Nav.AddControlCad(Folha, Form);
    ASSERT_EQ(Nav.Count(), 2);
    delete Form;
    // Both entries must be gone by the time the delete returns, or the navigator would hold
    // pointers to freed controls.
    EXPECT_EQ(Nav.Count(), 0);
    // With an empty list and null arguments both handlers must simply return; the test passes if
    // neither call crashes.
    Nav.nScrollBoxExitControle(nullptr, nullptr);
    Nav.OnAfterExitUltimoControle(nullptr);
}

}  // namespace

// Stands outside the unnamed namespace, whose classes can still be named here because they belong
// to the same translation unit.
TARNEX_IMPLEMENT_CLASS(TdmPedidoDet) {}
TARNEX_IMPLEMENT_CLASS(TdmPedidoSemDoisPontos) {}
