// The visual form base: its tool bar and actions, run-time tool buttons, enabling by name, the
// internal-use actions, close shortcuts, window and field help, the status-bar hint and Alt+Up.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>

#include "core/nUtil.h"
#include "core/nUtilConfig.h"
#include "core/nUtilHelp.h"
#include "data/connection/nDMConexao_U.h"
#include "forms/nFrmVisual_U.h"
#include "platform/os/Process.h"
#include "platform/widgets/ActnList.h"
#include "platform/widgets/Application.h"
#include "platform/db/DBClient.h"
#include "platform/db/DataSource.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/DBGrids.h"
#include "platform/widgets/StdCtrls.h"
#include "tests/forms/TeclasForm.h"
#include "tests/support/MessageScript.h"
#include "tests/support/TestUtil.h"
#include "ui/ILinkCadastro_U.h"
#include "ui/nActionList_U.h"
#include "ui/nCoolBar_U.h"
#include "ui/nPanel_U.h"
#include "ui/nPopupMenu_U.h"
#include "platform/widgets/Menus.h"
#include "ui/nStatusBar_U.h"
#include "ui/nToolBar_U.h"

// A panel with a help keyword, as the field frames publish it.
class TPainelAjuda : public TPanel {
    TARNEX_CLASS(TPainelAjuda, TPanel)
public:
    explicit TPainelAjuda(TComponent* AOwner = nullptr) : TPanel(AOwner) {}
    const QString& HelpKeyword() const { return FHelpKeyword; }
    void SetHelpKeyword(const QString& Value) { FHelpKeyword = Value; }

private:
    QString FHelpKeyword;
};
TARNEX_IMPLEMENT_CLASS(TPainelAjuda) {
    // Publishes the keyword under its property name with getter and setter, so it can be reached
    // without knowing this class.
    P.String("HelpKeyword", &TPainelAjuda::HelpKeyword, &TPainelAjuda::SetHelpKeyword);
}

// A grid with a help keyword.
class TGradeAjuda : public TDBGrid {
    TARNEX_CLASS(TGradeAjuda, TDBGrid)
public:
    explicit TGradeAjuda(TComponent* AOwner = nullptr) : TDBGrid(AOwner) {}
    // A fixed keyword; the grid test expects the selected column's field name to be added to it.
    QString HelpKeyword() const { return QStringLiteral("cad.clientes"); }
};
TARNEX_IMPLEMENT_CLASS(TGradeAjuda) {
    // Registered with a getter alone, so the property can be read by name but not set.
    P.String("HelpKeyword", &TGradeAjuda::HelpKeyword);
}

// A link frame stand-in: counts the record forms it was asked to open.
class TPainelLink : public TPanel, public ILinkCadastro {
public:
    // Being both a panel and an ILinkCadastro lets it act as a parent of other controls and be
    // recognised as a link while the form climbs from the focused control.
    explicit TPainelLink(TComponent* AOwner = nullptr) : TPanel(AOwner) {}
    void AbrirCadastroLocalizarRegistro() override { ++Aberturas; }
    int Aberturas = 0;
};

namespace {

std::string S(const QString& Texto) {
    return Texto.toStdString();
}

using testforms::Flush;
using testforms::Pressionar;

class FrmVisualTest : public testforms::TFormAjudaFixture<TnFrmVisual> {
protected:
    // Installs the URL opener before the base fixture sets up the form, so help requests are
    // recorded in Abertos and no browser is started.
    void SetUp() override {
        nUtilHelp::DefinirAbridorUrl([this](const QUrl& Url) {
            // Keeps only the file name, since the folder differs between runs. Returning true
            // reports the page as opened.
            Abertos << QFileInfo(Url.toLocalFile()).fileName();
            return true;
        });
        testforms::TFormAjudaFixture<TnFrmVisual>::SetUp();
    }
    // Lists the button names from left to right, separators included, so one comparison covers
    // both which buttons exist and their order.
    QStringList Botoes(TToolBar* Barra) const {
        QStringList L;
        for (Integer I = 0; I < Barra->ButtonCount(); ++I) {
            L << Barra->Buttons(I)->Name();
        }
        return L;
    }

    QStringList Abertos;
};

TEST_F(FrmVisualTest, ToolBarButtonsAndActionsAsTheFormDefinesThem) {
    EXPECT_EQ(S(Botoes(Form->nToolBar()).join(u',')),
              "ToolBtnAjuda,ToolBtnPropriedades,ToolBtnInfCampo,ToolSepPropriedades,ToolBtnCfgControleTempo,"
              "ToolSepCfgControleTempo,ToolBtnClose,ToolSepClose,ToolBtnLinks,ToolButtonAbrirLocalizar");
    // The indexes follow the list above, counted from 0: 0 is the help button, 8 the links button
    // and 9 the one that opens the record. A button inserted earlier shifts them.
    EXPECT_EQ(Form->AcaoDoBotao(Form->nToolBar()->Buttons(0)), Form->ActAjuda());
    EXPECT_EQ(Form->AcaoDoBotao(Form->nToolBar()->Buttons(9)), Form->ActAbrirCadastroLocaliza());
    EXPECT_EQ(Form->nToolBar()->Buttons(8)->Style(), tbsDropDown);
    EXPECT_EQ(Form->nToolBar()->Parent(), Form->nCoolBar());
    EXPECT_EQ(Form->nPanelTop()->Height(), 26);

    struct Linha {
        const char* Nome;
        const char* Caption;
        const char* Hint;
        const char* Atalho;
        Integer Imagem;
    };
    const Linha Tabela[] = {
        {"ActAjudaControl", "ActAjudaControl", "", "F1", 44},
        {"ActAjuda", "Ajuda", "Ajuda da janela", "Ctrl+F1", 36},
        {"ActPropriedades", "Propriedades", "Informações adicionais", "Alt+Enter", 164},
        {"ActClose", "Close", "Fechar a janela", "Ctrl+F4", 38},
        {"ActCfgControleTempo", "Configurar Controle Tempo", "Configurar Controle Tempo", "Ctrl+T", 163},
        {"ActInformacaoCampo", "Informações Campo", "Exibe informações adicionais sobre o campo", "Shift+Alt+I", 95},
        {"ActLinks", "Favoritos", "Favoritos", "Shift+Ctrl+Alt+I", 234},
        {"ActLinksExecutar", "Links Executar", "", "Ctrl+Alt+I", -1},
        {"ActAbrirCadastroLocaliza", "", "Abrir o cadastro ao qual o registro se refere", "Alt+Up", 326},
    };
    // The exact count matches the nine rows of the table, so an added action has to be given a row
    // here as well.
    ASSERT_EQ(Form->nActionList()->ActionCount(), 9);
    for (const Linha& L : Tabela) {
        auto* A = dynamic_cast<TCustomAction*>(Form->nActionList()->FindAction(QString::fromUtf8(L.Nome)));
        ASSERT_NE(A, nullptr) << L.Nome;
        EXPECT_EQ(S(A->Caption()), L.Caption) << L.Nome;
        EXPECT_EQ(S(A->Hint()), L.Hint) << L.Nome;
        EXPECT_EQ(A->ShortCut(), rtl::TextToShortCut(QString::fromUtf8(L.Atalho))) << L.Nome;
        EXPECT_EQ(A->ImageIndex(), L.Imagem) << L.Nome;
        // Not every action in the list is a TnAction, so the logging check applies only to those
        // that are; ActAbrirCadastroLocaliza is one that is not, as checked after the loop.
        if (auto* N = dynamic_cast<TnAction*>(A)) {
            EXPECT_FALSE(N->LogarDB()) << L.Nome;
        }
    }
    EXPECT_EQ(dynamic_cast<TnAction*>(Form->ActAbrirCadastroLocaliza()), nullptr);
    EXPECT_TRUE(Form->ActAjuda()->CriarHTTP());
    EXPECT_TRUE(Form->ActLinks()->CriarHTTP());
    // No usage-time manager: its settings stay off; with the connection module's, they are on.
    EXPECT_FALSE(Form->ActCfgControleTempo()->Enabled());
    {
        // A stub with empty methods is enough, because only the presence of a manager matters for
        // the enabling.
        struct TGerente : InGerenteTempo {
            void SetTodos(bool) override {}
            void SetAtividadeFixa(SmallInt) override {}
            void Reiniciar(bool) override {}
        } Gerente;
        auto Conexao = std::make_unique<TnDMConexao>();
        nDMConexao_U::nDMConexao = Conexao.get();
        Conexao->GerenteTempo = &Gerente;
        // A second form is created after the connection is in place, because the fixture's form
        // was created without a manager and stays as it was.
        std::unique_ptr<TnFrmVisual> ComGerente(rtl::CreateForm<TnFrmVisual>(nullptr));
        EXPECT_TRUE(ComGerente->ActCfgControleTempo()->Enabled());
        // The global pointer is cleared before the block ends and frees the connection, so that it
        // does not dangle for later tests.
        nDMConexao_U::nDMConexao = nullptr;
    }

    // Every right asked of the list is the full one.
    auto* Outra = new TnAction(Form.get());
    Outra->SetName(QStringLiteral("actQualquer"));
    Outra->SetActionList(Form->nActionList());
    EXPECT_EQ(Outra->Direito(), 56);

    EXPECT_EQ(Form->nActionListFavoritos()->ActionCount(), 2);
    EXPECT_EQ(Form->nPopupMenuFavoritos()->Items()->Count(), 3);
    // Without the suite's pictures the buttons show their captions, wide enough to read.
    EXPECT_TRUE(Form->nToolBar()->ShowCaptions());
    EXPECT_GT(Form->nToolBar()->Buttons(1)->Width(), 23);
}

TEST_F(FrmVisualTest, CriarToolButtonPlacesTheButtonAndMakesTheActionWorkHere) {
    // A second tool bar on the cool bar: index 7 uses it, the last one.
    auto* Segunda = new TnToolBar(Form.get());
    Segunda->SetName(QStringLiteral("nToolBar2"));
    Segunda->SetParent(Form->nCoolBar());
    int Execucoes = 0;
    // The button index 7 is past the last tool bar and falls on the last one. The first true asks
    // for a separator, which the calls further down leave out when they pass nothing there.
    TToolButton* B = Form->CriarToolButton(QStringLiteral("Calcular Rescisão"), QStringLiteral("Calcula"), 12,
                                           TNotifyEvent([&](TObject*) { ++Execucoes; }),
                                           rtl::TextToShortCut(QStringLiteral("F9")), 7, -1, true, true, false);
    ASSERT_EQ(B->ToolBar(), Segunda);
    auto* A = dynamic_cast<TnAction*>(Form->AcaoDoBotao(B));
    ASSERT_NE(A, nullptr);
    // The action's name is built from the caption: "act" in front, the blank turned into an
    // underscore and the accent dropped, so "Calcular Rescisão" gives "actCalcular_Rescisao".
    EXPECT_EQ(S(A->Name()), "actCalcular_Rescisao");
    EXPECT_EQ(A->ActionList(), Form->nActionList());
    EXPECT_EQ(A->Direito(), 56);
    EXPECT_EQ(S(A->DadoAdicional()), "custom");
    EXPECT_TRUE(A->LogarDB());
    EXPECT_FALSE(A->CriarHTTP());
    // The button takes the action's name with "Btn" in front, and its separator adds "_Sep" and
    // stands before it.
    EXPECT_EQ(S(Botoes(Segunda).join(u',')), "BtnactCalcular_Rescisao_Sep,BtnactCalcular_Rescisao");
    EXPECT_EQ(Segunda->Buttons(0)->Width(), 8);
    EXPECT_EQ(Segunda->Buttons(0)->Style(), tbsSeparator);
    // The action also gets a replica in the form's own list, named with "Replicada" at the end. It
    // points back to the original and carries the same shortcut.
    auto* Rep = dynamic_cast<TnActionReplicada*>(Form->nActionList()->FindAction("actCalcular_RescisaoReplicada"));
    ASSERT_NE(Rep, nullptr);
    EXPECT_EQ(Rep->OriginalAction(), A);
    EXPECT_EQ(Rep->ShortCut(), A->ShortCut());
    // One click must run the handler once, although both the action and its replica exist.
    B->Click();
    EXPECT_EQ(Execucoes, 1);

    // MenuIndex -1: after the last button; 0: before button 0, its separator first.
    TToolBar* Barra = Form->nToolBar();
    TToolButton* Fim = Form->CriarToolButton(QStringLiteral("Fim"), QString(), -1, TNotifyEvent(), scNone, 0, -1);
    EXPECT_EQ(Fim->ToolBar(), Barra);
    EXPECT_EQ(Barra->Buttons(Barra->ButtonCount() - 1), Fim);
    TToolButton* Inicio =
        Form->CriarToolButton(QStringLiteral("Inicio"), QString(), -1, TNotifyEvent(), scNone, -3, 0, true);
    // A tool bar index of -3 falls on the first bar, just as 7 fell on the last: out-of-range
    // values go to the nearest end.
    EXPECT_EQ(Inicio->ToolBar(), Barra);
    // Inserting at 0 puts the separator at position 0 and the button at 1, and pushes the help
    // button to 2.
    EXPECT_EQ(S(Botoes(Barra).mid(0, 3).join(u',')), "BtnactInicio_Sep,BtnactInicio,ToolBtnAjuda");
    // After the previous insert the bar starts with a separator, Inicio, ToolBtnAjuda and
    // ToolBtnPropriedades. Index 3 is therefore ToolBtnPropriedades; the new button takes its
    // place and moves it to 4.
    TToolButton* Meio = Form->CriarToolButton(QStringLiteral("Meio"), QString(), -1, TNotifyEvent(), scNone, 0, 3);
    EXPECT_EQ(Barra->Buttons(3), Meio);
    EXPECT_EQ(S(Barra->Buttons(4)->Name()), "ToolBtnPropriedades");

    // The name the payroll screens look for.
    auto* Rescisao = new TnAction(Form.get());
    Rescisao->SetName(QStringLiteral("nActCalcularRescisao"));
    // This overload takes an existing action, so the position comes from the action's own menu
    // index and not from an argument.
    Rescisao->SetMenuIndex(-1);
    // This action name gets the fixed button name "botaoF9" instead of the usual "Btn" prefix, so
    // renaming the action would change the button's name too.
    EXPECT_EQ(S(Form->CriarToolButton(Rescisao, 0)->Name()), "botaoF9");
    EXPECT_EQ(S(Rescisao->DadoAdicional()), "custom");
}

TEST_F(FrmVisualTest, EnablingAndShowingActionsByName) {
    // For a name that matches no action the result is simply the value passed in, as the pair of
    // calls with false and true shows.
    EXPECT_FALSE(Form->EdEnabledAction(QStringLiteral("Xyz"), false));
    EXPECT_TRUE(Form->EdEnabledAction(QStringLiteral("Xyz"), true));

    auto* Primeiro = new TAction(Form.get());
    Primeiro->SetName(QStringLiteral("actDataSetFirst"));
    Primeiro->SetActionList(Form->nActionList());
    // The name is given without its "act" prefix. The result is the state before the call: the new
    // action was enabled, so disabling it returns true, and enabling it again below returns false.
    EXPECT_TRUE(Form->EdEnabledAction(QStringLiteral("DataSetFirst"), false));
    EXPECT_FALSE(Primeiro->Enabled());
    EXPECT_FALSE(Form->EdEnabledAction(Primeiro, true));
    EXPECT_TRUE(Primeiro->Enabled());

    // Hiding: the action disabled and hidden, and the buttons whose names hold the text.
    EXPECT_TRUE(Form->EdVisibleAction(QStringLiteral("close"), false));
    EXPECT_FALSE(Form->ActClose()->Visible());
    EXPECT_FALSE(Form->ActClose()->Enabled());
    TToolBar* Barra = Form->nToolBar();
    for (Integer I = 0; I < Barra->ButtonCount(); ++I) {
        // Both ToolBtnClose and ToolSepClose hold the text, so the separator disappears with its
        // button and no gap is left; the other buttons must stay visible.
        const bool TemClose = Barra->Buttons(I)->Name().contains(QStringLiteral("Close"));
        EXPECT_EQ(Barra->Buttons(I)->Visible(), !TemClose) << S(Barra->Buttons(I)->Name());
    }
    EXPECT_FALSE(Form->EdVisibleAction(QStringLiteral("Xyz"), false));
}

TEST_F(FrmVisualTest, ConfigurarInInternalUseAddsTheScenarioAndLogActionsOnce) {
    struct TReinicio {
        // Undoes in a destructor what the test changes outside the form: the marker file, the two
        // cached settings and the two hooks. It runs even when a fatal check leaves the test
        // early.
        ~TReinicio() {
            QFile::remove(QDir(rtl::ProgramFolder()).filePath("uso.interno"));
            nUtil::ReiniciarModos();
            nUtilConfig::ReiniciarConfig();
            nUtil::GanchoPegarCenario.Limpar();
            nUtil::GanchoMostrarLog.Limpar();
        }
    } Reinicio;
    // Static so that the hook's lambda further down can write to it without a capture.
    static TCustomForm* LogDe = nullptr;
    // Stands in for the code that describes the scenario; the text carries the form's name, so the
    // clipboard check shows which form was passed.
    nUtil::GanchoPegarCenario.Definir([](QString& R, TCustomForm* F) { R = QStringLiteral("cenário de ") + F->Name(); });

    Form->Configurar();  // not internal use
    EXPECT_EQ(Form->nActionList()->FindAction(QStringLiteral("actCopiar_cenario")), nullptr);

    // The file is empty: its presence in the program folder is what switches internal use on.
    testutil::WriteAll(QDir(rtl::ProgramFolder()).filePath("uso.interno"), "");
    // Both resets come after the file is written, so the mode is worked out again with the file in
    // place.
    nUtil::ReiniciarModos();
    nUtilConfig::ReiniciarConfig();
    // Fatal, because without internal use none of the actions looked for below would be added.
    ASSERT_TRUE(nUtil::EhUsoInterno());
    Form->Configurar();
    Form->Configurar();
    // Taken after two calls. If Configurar added the scenario action again each time, the third
    // call below would raise the count by more than the two expected for the log action.
    const int Contagem = Form->nActionList()->ActionCount();
    auto* Copiar = dynamic_cast<TnAction*>(Form->nActionList()->FindAction(QStringLiteral("actCopiar_cenario")));
    ASSERT_NE(Copiar, nullptr);
    EXPECT_EQ(S(Copiar->Caption()), "Copiar cenário");
    EXPECT_EQ(Copiar->ShortCut(), rtl::TextToShortCut(QStringLiteral("Alt+Shift+Ctrl+C")));
    EXPECT_EQ(Copiar->ImageIndex(), 53);
    EXPECT_TRUE(Copiar->LogarDB());
    EXPECT_TRUE(Copiar->CriarHTTP());
    // No log hook is defined yet, so there is nothing for the action to call and it is not
    // created, even in internal use.
    EXPECT_EQ(Form->nActionList()->FindAction(QStringLiteral("actMostrar_log")), nullptr);
    Copiar->Execute();
    EXPECT_EQ(S(rtl::Clipboard().AsText()), "cenário de frmClientes");

    nUtil::GanchoMostrarLog.Definir([](TCustomForm* F) { LogDe = F; });
    // Now that the hook exists, another Configurar adds the log action to the form that was
    // already configured.
    Form->Configurar();
    EXPECT_EQ(Form->nActionList()->ActionCount(), Contagem + 2);  // the log action and its replica
    auto* Log = dynamic_cast<TnAction*>(Form->nActionList()->FindAction(QStringLiteral("actMostrar_log")));
    ASSERT_NE(Log, nullptr);
    EXPECT_EQ(Log->ShortCut(), rtl::TextToShortCut(QStringLiteral("Alt+Shift+Ctrl+L")));
    Log->Execute();
    EXPECT_EQ(LogDe, Form.get());
}

TEST_F(FrmVisualTest, CloseShortcutsOnShow) {
    Form->Show();
    Flush();
    // The action is defined with Ctrl+F4; showing the form changes its main shortcut to Alt+F4 and
    // leaves Esc as a further way to close, which the next line presses.
    EXPECT_EQ(Form->ActClose()->ShortCut(), rtl::TextToShortCut(QStringLiteral("Alt+F4")));
    EXPECT_TRUE(Pressionar(*Form, QStringLiteral("Esc")));
    EXPECT_FALSE(Form->Visible());

    // The main form keeps Esc for itself.
    rtl::Application().SetMainForm(Form.get());
    Form->Show();
    Flush();
    // Esc works through the secondary shortcuts, so for the main form that list is left empty and
    // the key is neither handled nor closes anything.
    EXPECT_TRUE(Form->ActCloseAtalhosSecundarios().empty());
    EXPECT_FALSE(Pressionar(*Form, QStringLiteral("Esc")));
    EXPECT_TRUE(Form->Visible());
    // Clears the application's pointer before the fixture frees the form.
    rtl::Application().SetMainForm(nullptr);
}

TEST_F(FrmVisualTest, WindowHelpOpensTheFormTopic) {
    struct Caso {
        const char* Keyword;
        const char* Pagina;
    };
    // Without a keyword the page is the form's name. With one, dots become underscores and an
    // ".htm" at the end is dropped before ".html" is added, so "cad.clientes.htm" gives
    // "cad_clientes.html".
    for (const Caso& C : {Caso{"", "frmClientes.html"}, Caso{"cad.clientes", "cad_clientes.html"},
                          Caso{"cad.clientes.htm", "cad_clientes.html"}}) {
        Abertos.clear();
        Form->SetHelpKeyword(QString::fromUtf8(C.Keyword));
        Form->ActAjuda()->Execute();
        EXPECT_EQ(S(Abertos.join(u',')), C.Pagina) << C.Keyword;
    }
}

TEST_F(FrmVisualTest, FieldHelpFollowsOwnersThenParentsElseIndex) {
    // Frame "fraCodigo" (keyword "codigo") owned by a page with keyword "cad", its edit inside.
    auto* Pagina = new TPainelAjuda(Form.get());
    Pagina->SetParent(Form.get());
    Pagina->SetAlign(alClient);
    auto* Frame = new TPainelAjuda(Pagina);
    Frame->SetParent(Pagina);
    // The edit is owned and parented by the frame, and the frame by the page, so the owner chain
    // and the parent chain pass through the same controls and the keywords alone decide the topic.
    auto* Edit = new TEdit(Frame);
    Edit->SetParent(Frame);
    // The topic is worked out from the focused control, so the edit needs the focus before the
    // first check.
    Focar(Edit);

    // With no keyword on the way up the topic is empty, and the help action then falls back to the
    // index page.
    EXPECT_EQ(S(Form->TopicoAjudaControle()), "");
    Form->ActAjudaControl()->Execute();
    EXPECT_EQ(S(Abertos.join(u',')), "index.html");

    Pagina->SetHelpKeyword(QStringLiteral("cad"));  // the parent chain
    EXPECT_EQ(S(Form->TopicoAjudaControle()), "cad");
    Frame->SetHelpKeyword(QStringLiteral("codigo"));  // the owner, prefixed by its windowed owner
    EXPECT_EQ(S(Form->TopicoAjudaControle()), "cad.codigo");
    // Without the page's keyword there is no prefix left, and the frame's keyword stands alone.
    Pagina->SetHelpKeyword(QString());
    EXPECT_EQ(S(Form->TopicoAjudaControle()), "codigo");
    Abertos.clear();
    Pagina->SetHelpKeyword(QStringLiteral("cad"));
    Form->ActAjudaControl()->Execute();
    // The topic "cad.codigo" becomes a page name the same way as the window's keyword: the dot
    // turns into an underscore.
    EXPECT_EQ(S(Abertos.join(u',')), "cad_codigo.html");
}

TEST_F(FrmVisualTest, FieldHelpOnAGridColumnNamesItsField) {
    TClientDataSet Dados(nullptr);
    Dados.FieldDefs()->Add(QStringLiteral("CODIGO"), ftInteger);
    Dados.FieldDefs()->Add(QStringLiteral("NOME"), ftString, 20);
    Dados.CreateDataSet();
    Dados.AppendRecord({1, QStringLiteral("a")});
    TDataSource Fonte(nullptr);
    Fonte.SetDataSet(&Dados);
    auto* Grade = new TGradeAjuda(Form.get());
    Grade->SetParent(Form.get());
    Grade->SetDataSource(&Fonte);
    Focar(Grade);
    // Column 1 is NOME, since columns count from 0 and CODIGO comes first. The field name is added
    // to the grid's keyword, giving "cad_clientes_NOME.html".
    Grade->SetSelectedIndex(1);
    Form->ActAjudaControl()->Execute();
    EXPECT_EQ(S(Abertos.join(u',')), "cad_clientes_NOME.html");
    // The grid belongs to the form and outlives the local data source and dataset, so it is
    // disconnected while they still exist.
    Grade->SetDataSource(nullptr);
}

TEST_F(FrmVisualTest, HelpUrlOfTheFocusedFrame) {
    auto* Edit = new TEdit(Form.get());
    Edit->SetParent(Form.get());
    Focar(Edit);
    // The expected address starts with the help scheme and the test's own help folder; the page
    // follows the double colon.
    const QString Base = QStringLiteral("mk:@MSITStore:") + Pasta->path() + QStringLiteral("::");
    // Not in a field frame: this form's name without its first three characters.
    EXPECT_EQ(S(Form->GetUrlHelpFile()), S(Base + "Clientes.htm"));
}

TEST_F(FrmVisualTest, ActiveHintWritesTheLastPanelOrTheSimpleText) {
    QStringList Avisados;
    // Collects each hint as the event reports it, so the last comparison also shows that one call
    // gives one notice, whichever way the bar displays it.
    Form->AfterSetHintEvent = TOnAfterSetHintEvent([&](const QString& H) { Avisados << H; });
    Form->SetActiveHint(QStringLiteral("sem painéis"));
    // The status bar has no panels at this point, so setting a hint switches it to its simple
    // text.
    EXPECT_TRUE(Form->nStatusBar()->SimplePanel());
    EXPECT_EQ(S(Form->nStatusBar()->SimpleText()), "sem painéis");
    EXPECT_EQ(S(Form->ActiveHint()), "sem painéis");

    Form->nStatusBar()->Panels()->Add();
    // With two panels the hint belongs in the second, the last one, and the bar must leave the
    // simple mode set by the first hint.
    TStatusPanel* Ultimo = Form->nStatusBar()->Panels()->Add();
    Form->SetActiveHint(QStringLiteral("no painel"));
    EXPECT_FALSE(Form->nStatusBar()->SimplePanel());
    EXPECT_EQ(S(Ultimo->Text()), "no painel");
    EXPECT_EQ(S(Form->ActiveHint()), "no painel");
    EXPECT_EQ(S(Avisados.join(u'|')), "sem painéis|no painel");

    // A master shows its detail's hints.
    std::unique_ptr<TnFrmVisual> Detalhe(rtl::CreateForm<TnFrmVisual>(nullptr));
    // Links the detail's event to the master's handler; a hint set on the detail then reaches the
    // master's status bar without any call on the master.
    Detalhe->AfterSetHintEvent = MakeEvent(Form.get(), &TnFrmVisual::OnAfterSetHintEvent);
    Detalhe->SetActiveHint(QStringLiteral("do detalhe"));
    EXPECT_EQ(S(Form->ActiveHint()), "do detalhe");
}

TEST_F(FrmVisualTest, AltUpOpensTheRecordOfTheNearestLinkParent) {
    auto* Link = new TPainelLink(Form.get());
    Link->SetParent(Form.get());
    auto* Interno = new TPanel(Form.get());
    // The panel and the edit are owned by the form but parented under the link, so the link can be
    // found only by following parents, not owners.
    Interno->SetParent(Link);
    auto* Edit = new TEdit(Form.get());
    Edit->SetParent(Interno);
    auto* Fora = new TEdit(Form.get());
    Fora->SetParent(Form.get());
    Fora->SetTop(200);
    Focar(Edit);
    EXPECT_TRUE(Pressionar(*Form, QStringLiteral("Alt+Up")));
    // The search starts at the edit, passes over the plain panel and stops at the link, which is
    // asked once.
    EXPECT_EQ(Link->Aberturas, 1);
    Focar(Fora);
    // This edit sits directly on the form with no link above it, so the action finds nothing to
    // open and the count stays at 1.
    Form->ActAbrirCadastroLocaliza()->Execute();
    EXPECT_EQ(Link->Aberturas, 1);
}

TEST_F(FrmVisualTest, FavouritesMenuDropsUnderItsButton) {
    Form->Show();
    Flush();
    TToolButton* Botao = nullptr;
    // Looks the button up by name, so the test does not depend on its position in the bar.
    for (Integer I = 0; I < Form->nToolBar()->ButtonCount(); ++I) {
        if (Form->nToolBar()->Buttons(I)->Name() == QLatin1String("ToolBtnLinks")) {
            Botao = Form->nToolBar()->Buttons(I);
        }
    }
    ASSERT_NE(Botao, nullptr);
    EXPECT_TRUE(Pressionar(*Form, QStringLiteral("Ctrl+Alt+I")));
    Flush();
    QMenu* Menu = Form->nPopupMenuFavoritos()->QtMenu();
    // Fatal, because the position of a menu that is not showing would say nothing.
    ASSERT_TRUE(Menu->isVisible());
    // The point is the button's lower left corner: x 0 and y equal to its height, turned into
    // screen coordinates.
    const QPoint Esperado = Botao->Widget()->mapToGlobal(QPoint(0, Botao->Widget()->height()));
    EXPECT_EQ(Menu->pos(), Esperado);
    EXPECT_EQ(Form->nPopupMenuFavoritos()->PopupComponent(), Botao);
    // Closes the popup so that it is not still open when the fixture frees the form that owns it.
    Menu->hide();
}

TEST_F(FrmVisualTest, SelfTestHooksDoNothingHere) {
    TnStringArray Campos;
    // The base form adds no fields of its own, so the array stays as empty as it was passed in.
    Form->PegarCampos(Campos);
    EXPECT_TRUE(Campos.empty());
    EXPECT_EQ(S(Form->SelfTest({}, {})), "_");
    EXPECT_EQ(S(Form->PegarChaveAjuda()), "");
}

}  // namespace
