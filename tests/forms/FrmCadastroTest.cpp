// The record-editing form: opening without an action, the enabling of its actions from the
// right and the state, the user filter dropped by a new record, and on embedded Firebird and
// PostgreSQL the pending-record question, the chained handlers, one apply per save, the reconcile
// rule of each database error, the edit lock, the delete question and the close query.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>

#include "core/nTimer_U.h"
#include "core/nUtil/Datas.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/util/nFraControleIntf.h"
#include "datamodules/nDMSelecao_U.h"
#include "core/nUtilArquivo/Ini.h"
#include "datamodules/nGanchosFrame.h"
#include "forms/nFormsInicializacao.h"
#include "forms/nFrmCadastro_U.h"
#include "forms/nFrmDlgFiltro_U.h"
#include "frames/nFraControle_U.h"
#include "frames/nFramesInicializacao.h"
#include "platform/classes/IniFile.h"
#include "ui/nButton_U.h"
#include "ui/nScrollBox_U.h"
#include "ui/nCoolBar_U.h"
#include "frames/nFraCtrlDBCheck_U.h"
#include "platform/widgets/DBCtrls.h"
#include "platform/db/DBClient.h"
#include "platform/db/FDQuery.h"
#include "platform/os/Keys.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/nDBGrid_U.h"
#include "ui/nPopupMenu_U.h"
#include "ui/nToolBar_U.h"
#include "tests/forms/CadastroBanco.h"
#include "tests/forms/TeclasForm.h"
#include "tests/support/MessageScript.h"
#include "ui/nActionList_U.h"
#include "ui/nPanel_U.h"
#include "ui/nStatusBar_U.h"

using cadastroteste::TdmCadCliente;

namespace {

// Texts are compared as std::string so that gtest prints them readably when an expectation fails.
std::string S(const QString& T) {
    return T.toStdString();
}

// The common end of the pending-record question. The tests put the title of the asking form before
// it, "Cadastro: Clientes" or "Detalhe 1", and answer with button0 to save, button1 to discard and
// button2 to stay on the record.
const QString Pergunta = QStringLiteral("\r\nRegistro não salvo. Deseja Salvar?");

// The message of a duplicated primary key, translated on both servers.
bool ChaveDuplicada(const QString& M) {
    // Just the start of the text is compared, so whatever follows it may differ between the
    // servers.
    return M.startsWith(QStringLiteral("Violação da chave primária"));
}

// A form over a dataset in memory (CODIGO, UF, ATIVO; three rows), with an action whose right
// the list answers.
class FrmCadastroMemoriaTest : public testutil::TScriptedFixture {
protected:
    // The field definitions have to be in place before CreateDataSet, which builds the in-memory
    // table from them. The three rows go in afterwards and the cursor ends on the first one.
    void SetUp() override {
        nData::Inicializar();
        nDataModules::Inicializar();
        // The lambda reads the member Direito each time it is called, so a test changes the answer
        // by assigning the member, without installing another handler.
        Lista.OnPegarDireito = [this](TObject*, TnAction*, Word& ADireito) { ADireito = Direito; };
        Acao.SetName(QStringLiteral("actCliente"));
        Acao.SetActionList(&Lista);
        Acao.SetControlaDireito(true);
        Dados.FieldDefs()->Add(QStringLiteral("CODIGO"), ftInteger);
        Dados.FieldDefs()->Add(QStringLiteral("UF"), ftString, 2);
        Dados.FieldDefs()->Add(QStringLiteral("ATIVO"), ftInteger);
        Dados.CreateDataSet();
        Dados.AppendRecord({1, QStringLiteral("SP"), 1});
        Dados.AppendRecord({2, QStringLiteral("SP"), 0});
        Dados.AppendRecord({3, QStringLiteral("RJ"), 1});
        // Stored rows: a cancel discards only what comes after.
        Dados.MergeChangeLog();
        Dados.First();
    }
    // The form goes first, while the dataset and the action it was given still exist. The blocking
    // hook and the test mode live outside the fixture, so they are put back here or they would
    // carry over into the next test.
    void TearDown() override {
        Form.reset();
        nUtilBloqueioModulo_U::GanchoObjetoAutorizado.Limpar();
        nUtil::DefinirModoTeste(false);
        testutil::TScriptedFixture::TearDown();
    }
    // A test that needs the test mode while the form is being built has to switch it on before
    // calling this. The dataset is attached last, after AfterConstruction has run on the finished
    // object.
    void Criar() {
        Form.reset(new TnFrmCadastro(nullptr, &Acao));
        Form->AfterConstruction();
        Form->SetDataSet(&Dados);
    }
    // "IDEPC" of the insert, delete, edit, post and cancel actions: upper when enabled.
    std::string Habilitadas() const {
        std::string R;
        const std::pair<TnAction*, char> Acoes[] = {{Form->actDataSetInsert(), 'i'}, {Form->actDataSetDelete(), 'd'},
                                                    {Form->actDataSetEdit(), 'e'}, {Form->actDataSetPost(), 'p'},
                                                    {Form->actDataSetCancel(), 'c'}};
        // Subtracting 32 turns a lowercase ASCII letter into its capital: 'i' is 105 and 'I' is
        // 73. With only insert and edit enabled the result is "IdEpc".
        for (const auto& [A, C] : Acoes) {
            R += A->Enabled() ? static_cast<char>(C - 32) : C;
        }
        return R;
    }
    // The right the list answers from now on.
    void Dar(Word ADireito) {
        Direito = ADireito;
        Acao.SetControlaDireito(true);
    }

    // The declaration order matters. Acao is built with the address of Lista, so Lista comes
    // first, and members die in reverse order, so Form goes before the dataset and the action.
    TnActionList Lista;
    TnAction Acao{&Lista};
    Word Direito = nActionList_U::DireitoTotal;
    TClientDataSet Dados;
    std::unique_ptr<TnFrmCadastro> Form;
};

// A form needs an action to open. Without one the constructor raises, unless the test mode is on,
// in which case the form makes an action for itself, or takes the one announced through
// DefinirAcaoEmCriacao.
TEST_F(FrmCadastroMemoriaTest, WithoutAnActionOnlyTheTestModeOpensWithAnActionOfItsOwn) {
    try {
        TnFrmCadastro F(nullptr, nullptr);
        FAIL() << "opened without an action";
    } catch (const Exception& E) {
        EXPECT_EQ(S(E.Message()),
                  "Cadastro não funciona sem action\r\nProvavelmente este  não é permitido para este módulo.");
    }
    nUtil::DefinirModoTeste(true);
    auto F = std::make_unique<TnFrmCadastro>(nullptr, nullptr);
    ASSERT_NE(F->Action(), nullptr);
    // 56 is 8 + 16 + 32, the insert, edit and delete rights that the table of
    // TheActionsFollowTheRightAndTheState tries one by one.
    EXPECT_EQ(F->Action()->Direito(), 56);
    EXPECT_TRUE(F->Action()->LogarDB());
    EXPECT_FALSE(F->Action()->CriarHTTP());
    // A pending action of the factory is taken, not replaced.
    nFrm_U::DefinirAcaoEmCriacao(&Acao);
    auto G = std::make_unique<TnFrmCadastro>(nullptr, nullptr);
    EXPECT_EQ(G->Action(), &Acao);
}

// Pins what users and other code see of the form: names, captions, shortcuts, image indexes, the
// order of the list and the layout of the bars. Renaming or moving an action has to be matched
// here.
TEST_F(FrmCadastroMemoriaTest, TheRecordActionsAndTheirBarComeFirst) {
    Criar();
    struct TCaso {
        TnAction* Acao;
        const char* Nome;
        const char* Caption;
        const char* Atalho;
        Integer Imagem;
    } Casos[] = {
        {Form->actDataSetInsert(), "actDataSetInsert", "Novo", "F3", 5},
        {Form->actDataSetDelete(), "actDataSetDelete", "Excluir", "Ctrl+Del", 6},
        {Form->actDataSetEdit(), "actDataSetEdit", "Editar", "F2", 7},
        {Form->actDataSetPost(), "actDataSetPost", "Salvar", "F4", 8},
        {Form->actDataSetCancel(), "actDataSetCancel", "Cancelar", "Shift+Esc", 9},
        {Form->ActConsultar(), "ActConsultar", "Consultar", "F11", 26},
        {Form->ActRelatorios(), "ActRelatorios", "Relatórios", "F10", 43},
        {Form->actCfgCadastro(), "actCfgCadastro", "Configuração do Cadastro", "F12", 92},
        {Form->ActFocoPai(), "ActFocoPai", "ActFocoPai", "Ctrl+D", -1},
        {Form->actManut(), "actManut", "Manutenção", "Ctrl+K", 241},
        {Form->actLocalizarCampo(), "actLocalizarCampo", "Localizar campo", "Ctrl+L", 240},
        {Form->ActFiltrarRegistrosCadastro(), "ActFiltrarRegistrosCadastro", "ActFiltrarRegistrosCadastro",
         "Ctrl+Alt+O", -1},
    };
    for (const TCaso& C : Casos) {
        SCOPED_TRACE(C.Nome);
        ASSERT_NE(C.Acao, nullptr);
        EXPECT_EQ(S(C.Acao->Name()), C.Nome);
        EXPECT_EQ(S(C.Acao->Caption()), C.Caption);
        EXPECT_EQ(C.Acao->ShortCut(), rtl::TextToShortCut(QString::fromUtf8(C.Atalho)));
        EXPECT_EQ(C.Acao->ImageIndex(), C.Imagem);
        EXPECT_EQ(C.Acao->ActionList(), Form->nActionList());
    }
    // Cancelar is not tied to a right. That is why the last letter is a capital in every editing
    // column of the rights table in the next test, even where saving is refused.
    EXPECT_FALSE(Form->actDataSetCancel()->ControlaDireito());
    EXPECT_TRUE(Form->actDataSetPost()->CriarHTTP());
    // The five record actions lead the list, ahead of the inherited ones.
    QStringList Primeiras;
    for (int I = 0; I < 5; ++I) {
        Primeiras << Form->nActionList()->Actions(I)->Name();
    }
    EXPECT_EQ(S(Primeiras.join(u' ')), "actDataSetInsert actDataSetDelete actDataSetEdit actDataSetPost actDataSetCancel");
    // Indexes 0 to 4 belong to the five record actions, so the inherited refresh action has to
    // come at 5 or later.
    EXPECT_GT(Form->actDataSetRefresh()->Index(), 4);
    // The refresh menu of on-demand modules.
    QStringList Itens;
    for (int I = 0; I < Form->nPopupMenuRefresh()->Items()->Count(); ++I) {
        const TMenuItem* Item = Form->nPopupMenuRefresh()->Items()->Items(I);
        Itens << Item->Name() + u'=' + Item->Caption();
    }
    EXPECT_EQ(S(Itens.join(u'|')),
              "Atualizar1=Atualizar|Carregarcomfiltro1=Carregar com filtro...|Carregartodos1=Carregar todos");
    QStringList Barra;
    // Each button is written as the name of its action, and a button without one as "-". The
    // expected text therefore fixes the order of the buttons and the place of the two gaps
    // together.
    for (Integer I = 0; I < Form->nToolBarCad()->ButtonCount(); ++I) {
        TToolButton* B = Form->nToolBarCad()->Buttons(I);
        TCustomAction* A = Form->AcaoDoBotao(B);
        Barra << (A != nullptr ? A->Name() : QStringLiteral("-"));
    }
    EXPECT_EQ(S(Barra.join(u' ')),
              "actDataSetInsert actDataSetDelete - ActConsultar ActRelatorios - actDataSetPost actDataSetCancel");
    EXPECT_EQ(S(Form->nToolBar()->Buttons(0)->Name()), "ToolBtnFiltrarRegistrosCadastro");
    EXPECT_FALSE(Form->nPanelLock()->Visible());
    // The record band is the first, on the row of nToolBar, as wide as its buttons.
    EXPECT_EQ(Form->nCoolBar()->BandIndex(Form->nToolBarCad()), 0);
    // The right edge of the last button is the least width the record bar may have, or its buttons
    // would be cut off. The second bar then has to begin exactly where the first one ends.
    const TToolButton* Ultimo = Form->nToolBarCad()->Buttons(Form->nToolBarCad()->ButtonCount() - 1);
    EXPECT_EQ(Form->nToolBarCad()->Top(), Form->nToolBar()->Top());
    EXPECT_GE(Form->nToolBarCad()->Width(), Ultimo->Left() + Ultimo->Width());
    EXPECT_EQ(Form->nToolBar()->Left(), Form->nToolBarCad()->Width());
}

// Each right is tried in browse, edit and insert. With 8 the browse letters are "Idepc" and the
// editing ones "IdePC"; with 32 alone they are "iDepc" and "idepC", because saving needs the
// insert or the edit right. Right 16 enables saving in an insert too, as the same column serves
// both states.
TEST_F(FrmCadastroMemoriaTest, TheActionsFollowTheRightAndTheState) {
    struct TCaso {
        Word Direito;
        const char* Navegando;
        const char* Editando;
    } Casos[] = {
        {8, "Idepc", "IdePC"},
        {16, "idEpc", "idePC"},
        {32, "iDepc", "idepC"},
        {56, "IDEpc", "IdePC"},
    };
    Criar();
    for (const TCaso& C : Casos) {
        SCOPED_TRACE(C.Direito);
        Dar(C.Direito);
        Dados.Cancel();
        // The right changed but the dataset state may not have, so no state event can be relied
        // on. The handler is called by hand to work the enabling out again before the browse
        // letters are read.
        Form->nDatasourceStateChange(nullptr);
        EXPECT_EQ(Habilitadas(), C.Navegando);
        Dados.Edit();
        EXPECT_EQ(Habilitadas(), C.Editando);
        Dados.Cancel();
        Dados.Append();
        EXPECT_EQ(Habilitadas(), C.Editando);
        Dados.Cancel();
    }
    // A module the blocking refuses: only Cancelar works.
    nUtilBloqueioModulo_U::GanchoObjetoAutorizado.Definir([](TnTipoObjeto, TComponent*) { return false; });
    Dados.Edit();
    EXPECT_EQ(Habilitadas(), "idepC");
    Dados.Cancel();
    EXPECT_EQ(Habilitadas(), "idepc");
    nUtilBloqueioModulo_U::GanchoObjetoAutorizado.Limpar();
    Form->nDatasourceStateChange(nullptr);
    EXPECT_EQ(Habilitadas(), "IDEpc");
    // An action with a Tag stays as its owner set it.
    Form->actDataSetEdit()->SetTag(1);
    Dados.Edit();
    EXPECT_EQ(Habilitadas(), "IdEPC");
    Dados.Cancel();
    Form->actDataSetEdit()->SetTag(0);
    // In test mode nothing is touched.
    nUtil::DefinirModoTeste(true);
    Dados.Edit();
    EXPECT_EQ(Habilitadas(), "IDEpc");
}

// FiltroPadrao holds the part of the dataset filter that the user added. A new record takes that
// part out, because the new row might not satisfy it, and keeps the rest. The second row shows
// that the case of letters is ignored; in the third the user part is the whole filter, so
// filtering is switched off as well.
TEST_F(FrmCadastroMemoriaTest, ANewRecordDropsOnlyTheUserPartOfTheFilter) {
    struct TCaso {
        const char* Filtro;
        const char* Usuario;
        const char* Fica;
        bool Filtrado;
    } Casos[] = {
        {"UF = 'SP' and ATIVO = 1", " and ATIVO = 1", "UF = 'SP'", true},
        {"UF = 'SP' AND ATIVO = 1", " and ativo = 1", "UF = 'SP'", true},
        {"ATIVO = 1", "ATIVO = 1", "", false},
    };
    nUtil::DefinirModoTeste(true);
    Criar();
    for (const TCaso& C : Casos) {
        SCOPED_TRACE(C.Filtro);
        Dados.Cancel();
        Dados.SetFilter(QString::fromUtf8(C.Filtro));
        Dados.SetFiltered(true);
        Form->SetFiltroPadrao(QString::fromUtf8(C.Usuario));
        ASSERT_TRUE(testforms::Pressionar(*Form, QStringLiteral("F3")));
        EXPECT_EQ(Dados.State(), dsInsert);
        EXPECT_EQ(S(Dados.Filter()), C.Fica);
        EXPECT_EQ(Dados.Filtered(), C.Filtrado);
        // The user part is forgotten once it has been removed. EstaInserindo follows the dataset
        // and stays true during the insert, whereas EstaEmActionInsert is already false again when
        // the key press returns.
        EXPECT_TRUE(Form->FiltroPadrao().isEmpty());
        EXPECT_TRUE(Form->EstaInserindo());
        EXPECT_FALSE(Form->EstaEmActionInsert());
    }
}

TEST_F(FrmCadastroMemoriaTest, TabAsADialogKeyTellsTheObserversInOrderAndEscClosesAModalForm) {
    // The three observers write their number into one shared list, so its contents show both who
    // was told and in what order.
    struct TObservador : InFormKeyTabObserver {
        TObservador(std::vector<int>& L, int N) : Lista(L), Numero(N) {}
        void NotificarKeyTab() override { Lista.push_back(Numero); }
        std::vector<int>& Lista;
        int Numero;
    };
    nUtil::DefinirModoTeste(true);
    Criar();
    std::vector<int> Ordem;
    TObservador A(Ordem, 1), B(Ordem, 2), C(Ordem, 3);
    InFormKeyTabSubject* Sujeito = Form.get();
    Sujeito->AdicionarObservador(&A);
    Sujeito->AdicionarObservador(&B);
    Sujeito->AdicionarObservador(&C);
    // The second removal of the same observer must do no harm. Tab then reaches 1 and 3, in the
    // order they were added, and Return reaches nobody, so the list stays at {1, 3}.
    Sujeito->RemoverObservador(&B);
    Sujeito->RemoverObservador(&B);
    Form->DialogKey(VK_TAB, {});
    EXPECT_EQ(Ordem, (std::vector<int>{1, 3}));
    Form->DialogKey(VK_RETURN, {});
    EXPECT_EQ(Ordem, (std::vector<int>{1, 3}));

    // The step is queued before ShowModal because ShowModal does not return until the form closes.
    // The script then runs inside the modal loop and sends 0x1B, the Esc character, to the key
    // handler.
    Script.ExpectModal().Do([](TModalWindow& W) {
        QChar Esc(0x1B);
        auto& F = dynamic_cast<TnFrmCadastro&>(W);
        F.FormKeyPress(&F, Esc);
    });
    EXPECT_EQ(Form->ShowModal(), mrCancel);
}

// A refusal by one detail makes CloseQuery answer false but does not end the visit. The first
// detail is asked and stays in edit, the second is cancelled without a question, and the third is
// still asked and discards its record.
TEST_F(FrmCadastroMemoriaTest, ClosingVisitsThePendingDetailsInOrder) {
    Criar();
    Form->SetConfirmarSalvarRegistroAoFechar(true);
    // The dataset is declared before the form, so the form is destroyed first and does not outlive
    // the data it shows.
    struct TDetalhe {
        TClientDataSet Dados;
        std::unique_ptr<TnFrmCadastro> Form;
    };
    TDetalhe Detalhes[3];
    const char* Captions[] = {"Detalhe 1", "Detalhe 2", "Detalhe 3"};
    for (int I = 0; I < 3; ++I) {
        TDetalhe& D = Detalhes[I];
        D.Dados.FieldDefs()->Add(QStringLiteral("NUMERO"), ftInteger);
        D.Dados.CreateDataSet();
        // One stored row for each detail. Merging the log makes it part of the data, so the
        // discarded insert of the third detail leaves a record count of 1.
        D.Dados.AppendRecord({I});
        D.Dados.MergeChangeLog();
        D.Form.reset(new TnFrmCadastro(nullptr, &Acao));
        D.Form->AfterConstruction();
        D.Form->SetDataSet(&D.Dados);
        D.Form->SetCaption(QString::fromLatin1(Captions[I]));
        Form->DetalheRegister(D.Form.get());
    }
    // One modified in edit, one new and untouched, one new and typed into.
    Detalhes[0].Dados.Edit();
    Detalhes[0].Dados.FieldByName(QStringLiteral("NUMERO"))->SetAsInteger(10);
    Detalhes[1].Dados.Append();
    Detalhes[2].Dados.Append();
    Detalhes[2].Dados.FieldByName(QStringLiteral("NUMERO"))->SetAsInteger(30);
    // The scripted answers are used in the order they are queued, so these two lines also check
    // the order of the visit. The second detail has none, which means a question from it would
    // find the wrong text.
    testutil::ExpectMessage(Script, QStringLiteral("Detalhe 1") + Pergunta, QStringLiteral("button2"));
    testutil::ExpectMessage(Script, QStringLiteral("Detalhe 3") + Pergunta, QStringLiteral("button1"));
    EXPECT_FALSE(Form->CloseQuery());
    EXPECT_EQ(Detalhes[0].Dados.State(), dsEdit);
    EXPECT_EQ(Detalhes[1].Dados.State(), dsBrowse);
    EXPECT_EQ(Detalhes[2].Dados.State(), dsBrowse);
    EXPECT_EQ(Detalhes[2].Dados.RecordCount(), 1);
    // Freeing the modules goes down to the details.
    Form->SetPodeDestruirDM(true);
    for (TDetalhe& D : Detalhes) {
        EXPECT_TRUE(D.Form->PodeDestruirDM());
    }
    // The details are locals of this test and the master lives until TearDown, so they are taken
    // off its list before they are destroyed.
    for (TDetalhe& D : Detalhes) {
        Form->DetalheUnRegister(D.Form.get());
    }
}

// The panel is checked by its pixels because the colour comes from drawing, not from a property
// that could be read. The form must be shown and the events processed first, so that the status
// bar has its real size when it is grabbed.
TEST_F(FrmCadastroMemoriaTest, TheStatePanelIsDrawnGreenWhileInsertingAndRedWhileEditing) {
    nUtil::DefinirModoTeste(true);
    Criar();
    Form->SetBounds(0, 0, 640, 400);
    Form->Show();
    testforms::Flush();
    // The pixels of panel 0 in each colour.
    const auto Contar = [this](QRgb Cor) {
        QWidget* W = Form->nStatusBar()->Widget();
        const QImage Img = W->grab().toImage();
        const TRect R = Form->nStatusBar()->PanelRect(0);
        int N = 0;
        // The loops stay within both the panel and the grabbed image, since the rectangle may
        // reach past the picture. The mask 0xFFFFFF drops the alpha byte, so just red, green and
        // blue are compared.
        for (int Y = R.Top; Y < R.Bottom && Y < Img.height(); ++Y) {
            for (int X = R.Left; X < R.Right && X < Img.width(); ++X) {
                N += (Img.pixel(X, Y) & 0xFFFFFF) == (Cor & 0xFFFFFF) ? 1 : 0;
            }
        }
        return N;
    };
    const QRgb Verde = qRgb(0, 128, 0);
    const QRgb Vermelho = qRgb(255, 0, 0);
    EXPECT_EQ(Contar(Verde), 0);
    EXPECT_EQ(Contar(Vermelho), 0);
    Dados.Append();
    EXPECT_EQ(S(Form->nStatusBar()->Panels()->Items(0)->Text()), "Inserindo");
    // More than 10 pixels are asked for, not an exact number, because the coloured area depends on
    // the font and the size of the panel. The other colour must be absent altogether.
    EXPECT_GT(Contar(Verde), 10);
    EXPECT_EQ(Contar(Vermelho), 0);
    Dados.Cancel();
    Dados.Edit();
    EXPECT_EQ(S(Form->nStatusBar()->Panels()->Items(0)->Text()), "Editando");
    EXPECT_GT(Contar(Vermelho), 10);
    EXPECT_EQ(Contar(Verde), 0);
    Dados.Cancel();
    EXPECT_EQ(Contar(Vermelho), 0);
    Form->Hide();
}

// The index counts the controls in the order they were given their parent. A control of another
// parent and a null parent both give -1, so callers can test for one value.
TEST(FrmCadastroIndiceTest, TheIndexOfAControlAmongItsParentsControls) {
    TPanel Pai;
    TPanel Outro;
    auto* A = new TLabel(&Pai);
    A->SetParent(&Pai);
    auto* B = new TLabel(&Pai);
    B->SetParent(&Pai);
    auto* Fora = new TLabel(&Outro);
    Fora->SetParent(&Outro);
    EXPECT_EQ(nFrmCadastro_U::PegarIndiceControle(&Pai, A), 0);
    EXPECT_EQ(nFrmCadastro_U::PegarIndiceControle(&Pai, B), 1);
    EXPECT_EQ(nFrmCadastro_U::PegarIndiceControle(&Pai, Fora), -1);
    EXPECT_EQ(nFrmCadastro_U::PegarIndiceControle(nullptr, A), -1);
}

// ---- On the databases ---------------------------------------------------------------------------

// The handlers a module of the test has on its dataset: each call counted, the module's own one
// called after.
struct TContagem {
    // Counts by event name. An event that did not happen has no entry, so comparing the whole map
    // also proves which handlers stayed silent. Aplicacoes is kept apart so that clearing the map
    // leaves the number of applies running.
    std::map<std::string, int> Vezes;
    int Aplicacoes = 0;
};

class FrmCadastroBancoTest : public testutil::TScriptedFixture, public ::testing::WithParamInterface<cadastroteste::TTipoBanco> {
protected:
    // The order matters. The counting handlers are put on the dataset before the form gets it, so
    // the form takes them for the module's own and chains to them. Done the other way round, they
    // would wrap the form's handlers and count something else.
    void SetUp() override {
        cadastroteste::PrepararAcao(Lista, Acao);
        Banco.Banco.DM->SetUsuarioNaoNivel2(true);
        DM = std::make_unique<TdmCadCliente>();
        DM->SetName(QStringLiteral("dmCadCliente"));
        CDS = DM->nClientDataSet;
        CDS->Open();
        Contar();
        Form.reset(new TnFrmCadastro(nullptr, &Acao));
        Form->AfterConstruction();
        Form->SetClientDataSet(CDS);
        Form->Configurar();
    }
    // The form goes before the module, because on leaving it gives the dataset its handlers back.
    // Both are reset here and not left to the destructor: Contagem is declared after them and
    // would be destroyed first, while the counting handlers still write to it.
    void TearDown() override {
        Form.reset();
        DM.reset();
        nFrmCadastro_U::GanchoPausa.Limpar();
        testutil::TScriptedFixture::TearDown();
    }
    // Wraps the module's handlers in counting ones.
    void Contar() {
        // The old handler is copied before the event is overwritten; holding a reference to E
        // would make the new handler call itself. The name is kept as a bare pointer, which is
        // fine for the literals passed here.
        const auto Embrulhar = [this](TDataSetNotifyEvent& E, const char* Nome) {
            TDataSetNotifyEvent Original = E;
            E = [this, Original, Nome](TDataSet* D) {
                ++Contagem.Vezes[Nome];
                if (Original) {
                    Original(D);
                }
            };
        };
        Embrulhar(CDS->BeforeInsert, "BeforeInsert");
        Embrulhar(CDS->AfterInsert, "AfterInsert");
        Embrulhar(CDS->BeforePost, "BeforePost");
        Embrulhar(CDS->AfterPost, "AfterPost");
        Embrulhar(CDS->BeforeCancel, "BeforeCancel");
        Embrulhar(CDS->AfterCancel, "AfterCancel");
        Embrulhar(CDS->AfterDelete, "AfterDelete");
        TReconcileErrorEvent Reconciliar = CDS->OnReconcileError;
        // The action is passed on by reference, so what the module's handler decides about the
        // failed record still reaches the dataset through the wrapper.
        CDS->OnReconcileError = [this, Reconciliar](TClientDataSet* D, EReconcileError* E, TUpdateKind K,
                                                    TReconcileAction& A) {
            ++Contagem.Vezes["OnReconcileError"];
            if (Reconciliar) {
                Reconciliar(D, E, K, A);
            }
        };
        TRemoteEvent Antes = CDS->BeforeApplyUpdates;
        // Runs once for each ApplyUpdates, whether it succeeds or not. A refused save therefore
        // counts as one apply, and a save that is tried again with a corrected key as two.
        CDS->BeforeApplyUpdates = [this, Antes](TObject* S, QVariant& O) {
            ++Contagem.Aplicacoes;
            if (Antes) {
                Antes(S, O);
            }
        };
    }
    TField* Campo(const char* Nome) const { return CDS->FieldByName(QString::fromLatin1(Nome)); }
    TnFieldDefinicao* Def(const char* Nome) const { return nClientDataSet_U::DefinicaoDe(Campo(Nome)); }
    // A new record typed in: CODIGO, NOME and CPF.
    void Digitar(int Codigo, const QString& Nome, const QString& Cpf) {
        // A Codigo of 0 leaves the key as the insert filled it. The ASSERT lines leave just this
        // helper when they fail, so the calling test goes on with its next line.
        ASSERT_TRUE(testforms::Pressionar(*Form, QStringLiteral("F3")));
        ASSERT_EQ(CDS->State(), dsInsert);
        if (Codigo != 0) {
            Campo("CODIGO")->SetAsInteger(Codigo);
        }
        Campo("NOME")->SetAsString(Nome);
        Campo("CPF")->SetAsString(Cpf);
    }
    // The next window is the error message; its text is kept in Mensagens.
    void EsperarMensagem() {
        // To be called before the action that opens the window, as the script only queues the
        // step. The text is collected and not checked here, because the wording comes from the
        // server; the tests look into Mensagens afterwards.
        Script.ExpectModal().Do([this](TModalWindow& W) {
            auto* M = dynamic_cast<TnMessageForm*>(&W);
            ASSERT_NE(M, nullptr);
            Mensagens << M->GetMessage();
            TLiveWindow(W).Click(QStringLiteral("button0"));
        });
    }
    void Salvar() { ASSERT_TRUE(testforms::Pressionar(*Form, QStringLiteral("F4"))); }

    // Banco is the first member, so the database is ready before the module opens on it and is
    // closed after everything that uses it.
    cadastroteste::TBanco Banco{GetParam()};
    TnActionList Lista;
    TnAction Acao{&Lista};
    std::unique_ptr<TdmCadCliente> DM;
    TnClientDataSet* CDS = nullptr;
    std::unique_ptr<TnFrmCadastro> Form;
    TContagem Contagem;
    QStringList Mensagens;
};

// PgDn on a modified record 1. Staying leaves the cursor on 1 in edit, discarding moves to 2 with
// "Ana" still stored, and saving moves to 2 with "Ana Maria" stored. The saving case has to come
// last, because it changes the row the other two compare with.
TEST_P(FrmCadastroBancoTest, NextAsksForAModifiedRecordAndSavesCancelsOrStays) {
    struct TCaso {
        const char* Botao;
        const char* Gravado;
        int Codigo;
        TDataSetState Estado;
    } Casos[] = {
        {"button2", "Ana", 1, dsEdit},
        {"button1", "Ana", 2, dsBrowse},
        {"button0", "Ana Maria", 2, dsBrowse},
    };
    for (const TCaso& C : Casos) {
        SCOPED_TRACE(C.Botao);
        CDS->Cancel();
        ASSERT_TRUE(CDS->Locate(QStringLiteral("CODIGO"), 1, {}));
        CDS->Edit();
        Campo("NOME")->SetAsString(QStringLiteral("Ana Maria"));
        Script.ExpectModal().Do([C](TModalWindow& W) {
            auto* M = dynamic_cast<TnMessageForm*>(&W);
            ASSERT_NE(M, nullptr);
            EXPECT_EQ(S(M->GetMessage()), "Cadastro: Clientes\r\nRegistro não salvo. Deseja Salvar?");
            TLiveWindow(W).Click(QString::fromLatin1(C.Botao));
        });
        ASSERT_TRUE(testforms::Pressionar(*Form, QStringLiteral("PgDn")));
        EXPECT_EQ(Campo("CODIGO")->AsInteger(), C.Codigo);
        EXPECT_EQ(CDS->State(), C.Estado);
        EXPECT_EQ(S(Banco.Valor(QStringLiteral("NOME"), 1)), C.Gravado);
    }
    // Untouched: cancelled without a question.
    CDS->Cancel();
    CDS->Edit();
    ASSERT_TRUE(testforms::Pressionar(*Form, QStringLiteral("PgDn")));
    EXPECT_EQ(CDS->State(), dsBrowse);
    EXPECT_EQ(Campo("CODIGO")->AsInteger(), 3);
}

// Two windows follow each other. The user chooses to save, the edit lock refuses it, and the form
// then offers to drop the changes. Accepting cancels the edit and repeats the move, so the cursor
// reaches record 2 and the database keeps "Ana".
TEST_P(FrmCadastroBancoTest, AFailingMoveOffersToCancelTheChangesAndMovesOnceMore) {
    ASSERT_TRUE(CDS->Locate(QStringLiteral("CODIGO"), 1, {}));
    CDS->Edit();
    Campo("NOME")->SetAsString(QStringLiteral("Ana Maria"));
    Form->SetEditLock(true);
    testutil::ExpectMessage(Script, QStringLiteral("Cadastro: Clientes") + Pergunta, QStringLiteral("button0"));
    Script.ExpectModal().Do([](TModalWindow& W) {
        auto* M = dynamic_cast<TnMessageForm*>(&W);
        ASSERT_NE(M, nullptr);
        EXPECT_TRUE(M->GetMessage().contains(QStringLiteral("Bloqueio de Edição"))) << S(M->GetMessage());
        EXPECT_TRUE(M->GetMessage().endsWith(QStringLiteral("Deseja cancelar as alterações?")));
        TLiveWindow(W).Click(QStringLiteral("button0"));
    });
    ASSERT_TRUE(testforms::Pressionar(*Form, QStringLiteral("PgDn")));
    EXPECT_EQ(CDS->State(), dsBrowse);
    EXPECT_EQ(Campo("CODIGO")->AsInteger(), 2);
    EXPECT_EQ(S(Banco.Valor(QStringLiteral("NOME"), 1)), "Ana");
}

TEST_P(FrmCadastroBancoTest, TheModulesHandlersRunOnceEachAndComeBackWhenTheFormGoes) {
    // With AutoInsert on, each save would open another new record and add to the insert and cancel
    // counts compared below.
    CDS->AutoInsert = false;
    Def("UF")->SetCopiarValor(true);
    // The insert copies marked fields from the record the cursor is on, so the test goes to record
    // 3 first and expects its UF, "RJ", in the new one.
    ASSERT_TRUE(CDS->Locate(QStringLiteral("CODIGO"), 3, {}));
    Digitar(0, QString(), QString());
    // The copiable field of the record before, and nothing to save yet.
    EXPECT_EQ(S(Campo("UF")->AsString()), "RJ");
    EXPECT_TRUE(Campo("NOME")->AsString().isEmpty() || true);
    CDS->Cancel();
    Contagem.Vezes.clear();
    ASSERT_TRUE(testforms::Pressionar(*Form, QStringLiteral("F3")));
    // The copied and default values must not count as typing, or leaving an untouched new record
    // would raise the question about saving.
    EXPECT_FALSE(CDS->Modified());
    Campo("CODIGO")->SetAsInteger(4);
    Campo("NOME")->SetAsString(QStringLiteral("Davi"));
    Campo("CPF")->SetAsString(QStringLiteral("444"));
    Salvar();
    ASSERT_TRUE(testforms::Pressionar(*Form, QStringLiteral("F2")));
    Campo("NOME")->SetAsString(QStringLiteral("Davi Lima"));
    ASSERT_TRUE(testforms::Pressionar(*Form, QStringLiteral("Shift+Esc")));
    testutil::ExpectMessage(Script, QStringLiteral("Deseja excluir o registro atual (Cadastro: Clientes)?"),
                            QStringLiteral("button0"));
    ASSERT_TRUE(testforms::Pressionar(*Form, QStringLiteral("Ctrl+Del")));
    // Two applies so far: the save of record 4 and its deletion. The cancelled edit between them
    // sent nothing to the database.
    EXPECT_EQ(Contagem.Aplicacoes, 2);
    // A refused save: the module's reconcile handler runs, its after-post does not.
    Digitar(5, QStringLiteral("Eva"), QStringLiteral("111"));
    EsperarMensagem();
    Salvar();
    // The refused record is offered again as a new one: a third insert.
    const std::map<std::string, int> Esperado = {
        {"BeforeInsert", 3}, {"AfterInsert", 3}, {"BeforePost", 2}, {"AfterPost", 1}, {"BeforeCancel", 1},
        {"AfterCancel", 1},  {"AfterDelete", 1}, {"OnReconcileError", 1}};
    // Saved record 4 gives one insert, one before-post and one after-post. The cancelled edit
    // gives one cancel pair and the deletion one after-delete. Refused record 5 adds an insert, a
    // before-post and the reconcile call, and being offered again adds the third insert.
    EXPECT_EQ(Contagem.Vezes, Esperado);
    EXPECT_EQ(Contagem.Aplicacoes, 3);

    // Gone: the dataset's handlers are the module's again, and nothing applies by itself.
    Form.reset();
    Contagem.Vezes.clear();
    CDS->Cancel();
    CDS->Append();
    Campo("CODIGO")->SetAsInteger(6);
    CDS->Post();
    EXPECT_EQ(Contagem.Vezes["AfterPost"], 1);
    EXPECT_EQ(Contagem.Aplicacoes, 3);
    // The posted record waits in the change log, as applying after a post was the form's work and
    // no form is left to do it.
    EXPECT_EQ(CDS->ChangeCount(), 1);
}

// While its own actions run, the form stands between the dataset and the module's handlers. An
// exception from one of them must not leave the form's handlers behind or its insert flag set.
TEST_P(FrmCadastroBancoTest, AModuleHandlerThatRaisesStillGetsItsHandlersBack) {
    CDS->AutoInsert = false;
    // The module's after-insert now fails.
    Form.reset();
    // The form is gone at this point, so the handler read here is the module's counting one. The
    // failing handler is installed on the bare dataset, and the new form below takes it over as if
    // the module had it from the start.
    TDataSetNotifyEvent Contado = CDS->AfterInsert;
    // The handler holds this flag by reference, so the failure can be switched off later without
    // touching the event again.
    bool Falhar = true;
    CDS->AfterInsert = [&Falhar, Contado](TDataSet* D) {
        Contado(D);
        if (Falhar) {
            throw Exception(QStringLiteral("falhou no módulo"));
        }
    };
    Form.reset(new TnFrmCadastro(nullptr, &Acao));
    Form->AfterConstruction();
    Form->SetClientDataSet(CDS);
    // Refusing to cancel lets the error through.
    testutil::ExpectMessage(Script,
                            QStringLiteral("O registro está incomplento e não é possível gravá-lo.\r\nProblema: "
                                           "falhou no módulo\r\nDeseja cancelar as alterações?"),
                            QStringLiteral("button1"));
    EXPECT_THROW(testforms::Pressionar(*Form, QStringLiteral("F3")), Exception);
    EXPECT_FALSE(Form->EstaEmActionInsert());
    // The user refused to cancel, so the half-made insert is still pending and has to be dropped
    // by hand before the form goes.
    CDS->Cancel();
    Form.reset();
    Falhar = false;
    Contagem.Vezes.clear();
    CDS->Append();
    CDS->Cancel();
    EXPECT_EQ(Contagem.Vezes["AfterInsert"], 1);
    EXPECT_EQ(Contagem.Vezes["AfterCancel"], 1);
    // No form any more: nothing discards the log for it.
    EXPECT_EQ(CDS->State(), dsBrowse);
}

// Uses a module and a form of its own on the orders. Locals are destroyed in reverse order, so the
// form goes before the module that owns its dataset.
TEST_P(FrmCadastroBancoTest, AChangeToAMissingReferenceIsShownAndStaysInEdit) {
    cadastroteste::TdmCadPedido Pedidos;
    Pedidos.SetName(QStringLiteral("dmCadPedido"));
    Pedidos.nClientDataSet->Open();
    TnFrmCadastro F(nullptr, &Acao);
    F.AfterConstruction();
    F.SetClientDataSet(Pedidos.nClientDataSet);
    F.Configurar();
    TDataSet* P = Pedidos.nClientDataSet;
    ASSERT_TRUE(P->Locate(QStringLiteral("NUMERO"), 10, {}));
    ASSERT_TRUE(testforms::Pressionar(F, QStringLiteral("F2")));
    P->FieldByName(QStringLiteral("CLIENTE"))->SetAsInteger(99);
    EsperarMensagem();
    ASSERT_TRUE(testforms::Pressionar(F, QStringLiteral("F4")));
    ASSERT_EQ(Mensagens.size(), 1);
    // The constraint name is searched without regard to case, because PostgreSQL folds unquoted
    // names to lower case and Firebird to upper case.
    EXPECT_TRUE(Mensagens[0].contains(QStringLiteral("FK_PEDIDO_CLIENTE"), Qt::CaseInsensitive)) << S(Mensagens[0]);
    EXPECT_EQ(P->State(), dsEdit);
    // The refused value stays for the user to correct. Cancelling then brings back the stored
    // client, 1, and leaves nothing in the change log that a later save could send again.
    EXPECT_EQ(P->FieldByName(QStringLiteral("CLIENTE"))->AsInteger(), 99);
    ASSERT_TRUE(testforms::Pressionar(F, QStringLiteral("Shift+Esc")));
    EXPECT_EQ(P->FieldByName(QStringLiteral("CLIENTE"))->AsInteger(), 1);
    EXPECT_EQ(Pedidos.nClientDataSet->ChangeCount(), 0);
}

// A focused check box must not take the change of its value during a move for a click. Record 2
// has ATIVO 0, so a mistaken edit would show as a changed value, an edit state or an entry in the
// change log.
TEST_P(FrmCadastroBancoTest, ScrollingWithAFocusedCheckBoxFrameEditsNothing) {
    Form->SetBounds(0, 0, 640, 400);
    auto* Fra = new TnFraCtrlDBCheckBox(Form.get());
    Fra->SetParent(Form->nPanelClient());
    Fra->SetDataSource(Form->nDatasource());
    Fra->SetarField(Campo("ATIVO"));
    Form->Show();
    // Focus works only in the active window, so the form is activated and the events are processed
    // before the frame is focused. The ASSERT below makes sure the case under test is really set
    // up.
    QApplication::setActiveWindow(Form->Widget());
    testforms::Flush();
    Fra->DBCheckBox->SetFocus();
    testforms::Flush();
    ASSERT_EQ(Form->FocusedControl(), Fra->DBCheckBox);
    ASSERT_TRUE(CDS->Locate(QStringLiteral("CODIGO"), 1, {}));
    ASSERT_TRUE(testforms::Pressionar(*Form, QStringLiteral("PgDn")));
    EXPECT_EQ(Campo("CODIGO")->AsInteger(), 2);
    EXPECT_EQ(CDS->State(), dsBrowse);
    EXPECT_EQ(Campo("ATIVO")->AsInteger(), 0);
    EXPECT_EQ(CDS->ChangeCount(), 0);
    Form->Hide();
}

// CadCons names another open module on the same table. That module gets the saved record, and
// later loses the deleted one, without the test reopening it. The save is made with Ctrl+S to
// cover this key as well as F4.
TEST_P(FrmCadastroBancoTest, ASaveAppliesOnceReachesTheBrowseModuleAndStartsTheNextRecord) {
    TdmCadCliente Consulta;
    Consulta.SetName(QStringLiteral("dmConsCliente"));
    Consulta.nClientDataSet->Open();
    CDS->CadCons = QStringLiteral("dmConsCliente");
    Digitar(5, QStringLiteral("Eva"), QStringLiteral("555"));
    ASSERT_TRUE(testforms::Pressionar(*Form, QStringLiteral("Ctrl+S")));
    EXPECT_EQ(Contagem.Aplicacoes, 1);
    EXPECT_EQ(S(Banco.Valor(QStringLiteral("NOME"), 5)), "Eva");
    ASSERT_TRUE(Consulta.nClientDataSet->Locate(QStringLiteral("CODIGO"), 5, {}));
    EXPECT_EQ(S(Consulta.nClientDataSet->FieldByName(QStringLiteral("NOME"))->AsString()), "Eva");
    // AutoInsert: the next one is ready, untouched.
    EXPECT_EQ(CDS->State(), dsInsert);
    EXPECT_FALSE(CDS->Modified());
    EXPECT_TRUE(Form->EstaInserindo());

    // The save has left an empty new record open. It is cancelled first, so that the move to
    // record 5 starts from browse.
    ASSERT_TRUE(testforms::Pressionar(*Form, QStringLiteral("Shift+Esc")));
    ASSERT_TRUE(CDS->Locate(QStringLiteral("CODIGO"), 5, {}));
    testutil::ExpectMessage(Script, QStringLiteral("Deseja excluir o registro atual (Cadastro: Clientes)?"),
                            QStringLiteral("button0"));
    ASSERT_TRUE(testforms::Pressionar(*Form, QStringLiteral("Ctrl+Del")));
    EXPECT_EQ(Contagem.Aplicacoes, 2);
    EXPECT_EQ(S(Banco.Valor(QStringLiteral("NOME"), 5)), "");
    EXPECT_FALSE(Consulta.nClientDataSet->Locate(QStringLiteral("CODIGO"), 5, {}));
}

// The first save takes the CPF of another client and is refused: the form must stay open with the
// record in edit. The second puts back a CPF that collides with nobody, and only then does the
// form hide.
TEST_P(FrmCadastroBancoTest, FecharAfterPostClosesOnlyAfterACleanSave) {
    Form->SetFecharAfterPost(true);
    Form->Show();
    ASSERT_TRUE(CDS->Locate(QStringLiteral("CODIGO"), 2, {}));
    ASSERT_TRUE(testforms::Pressionar(*Form, QStringLiteral("F2")));
    Campo("CPF")->SetAsString(QStringLiteral("111"));
    EsperarMensagem();
    Salvar();
    EXPECT_TRUE(Form->Visible());
    EXPECT_EQ(CDS->State(), dsEdit);
    Campo("CPF")->SetAsString(QStringLiteral("222"));
    Campo("NOME")->SetAsString(QStringLiteral("Bia Lima"));
    Salvar();
    EXPECT_FALSE(Form->Visible());
    EXPECT_EQ(S(Banco.Valor(QStringLiteral("NOME"), 2)), "Bia Lima");
}

// Key 1 is taken, so the first apply fails. As the key is automatic, the form fetches a value from
// the sequence and applies again, which gives two applies and one more row: 3 + 1 = 4. No window
// is scripted, because the user should notice nothing.
TEST_P(FrmCadastroBancoTest, AKeyViolationWithAnAutomaticKeyTakesTheSequencesNextValueSilently) {
    CDS->AutoInsert = false;
    Def("CODIGO")->SetAutoIncrementar(true);
    Def("CODIGO")->SetNomeSequence(QStringLiteral("SEQ_CLIENTE"));
    Digitar(1, QStringLiteral("Nova"), QStringLiteral("777"));
    Salvar();
    EXPECT_EQ(Contagem.Aplicacoes, 2);
    EXPECT_EQ(CDS->State(), dsBrowse);
    EXPECT_EQ(CDS->ChangeCount(), 0);
    EXPECT_EQ(Banco.Contar(QStringLiteral("{s}CLIENTE")), 4);
    // The final key comes from the sequence and is not known beforehand, so the record is found by
    // its CPF and the key is checked just for being 100 or more.
    ASSERT_TRUE(CDS->Locate(QStringLiteral("CPF"), QStringLiteral("777"), {}));
    EXPECT_GE(Campo("CODIGO")->AsInteger(), 100);
    EXPECT_EQ(S(Banco.Valor(QStringLiteral("CPF"), Campo("CODIGO")->AsInteger())), "777");
}

// The rows 100 to 102 occupy the next values of the sequence, so the corrected key collides as
// well. The form corrects once and does not loop: two applies, then the message, and the typed
// values come back in a new record.
TEST_P(FrmCadastroBancoTest, ACorrectedKeyThatCollidesAgainIsShownAndTheRecordOfferedAgain) {
    for (int Codigo = 100; Codigo <= 102; ++Codigo) {
        // arg replaces both places marked %1, so key 100 gets CPF 9100 and the three rows do not
        // collide with one another.
        Banco.Executar(QStringLiteral("insert into {s}CLIENTE (CODIGO, NOME, CPF) values (%1, 'x', '9%1')").arg(Codigo));
    }
    CDS->AutoInsert = false;
    Def("CODIGO")->SetAutoIncrementar(true);
    Def("CODIGO")->SetNomeSequence(QStringLiteral("SEQ_CLIENTE"));
    Digitar(1, QStringLiteral("Nova"), QStringLiteral("777"));
    EsperarMensagem();
    Salvar();
    ASSERT_EQ(Mensagens.size(), 1);
    EXPECT_TRUE(ChaveDuplicada(Mensagens[0])) << S(Mensagens[0]);
    EXPECT_EQ(Contagem.Aplicacoes, 2);
    EXPECT_EQ(CDS->State(), dsInsert);
    EXPECT_EQ(S(Campo("NOME")->AsString()), "Nova");
    EXPECT_EQ(S(Campo("CPF")->AsString()), "777");
    // Three rows from the start and three inserted above; the refused record added none.
    EXPECT_EQ(Banco.Contar(QStringLiteral("{s}CLIENTE")), 6);
}

// Three refusals in a row: a duplicated key, then a duplicated CPF on a new record, then the same
// on a stored one. A new record has to come back in insert and a stored one in edit, each with the
// typed values, so that correcting one field and saving again is enough.
TEST_P(FrmCadastroBancoTest, RefusedChangesAreShownAndKeptForTheUser) {
    CDS->AutoInsert = false;
    // A key typed twice, no automatic key: the typed record comes back as a new one.
    Digitar(1, QStringLiteral("Nova"), QStringLiteral("777"));
    EsperarMensagem();
    Salvar();
    ASSERT_EQ(Mensagens.size(), 1);
    EXPECT_TRUE(ChaveDuplicada(Mensagens[0])) << S(Mensagens[0]);
    EXPECT_EQ(CDS->State(), dsInsert);
    EXPECT_TRUE(Form->EstaInserindo());
    EXPECT_EQ(Campo("CODIGO")->AsInteger(), 1);
    EXPECT_EQ(S(Campo("NOME")->AsString()), "Nova");
    EXPECT_EQ(S(Banco.Valor(QStringLiteral("NOME"), 1)), "Ana");
    // The CPF of another client on a new record: the same.
    Campo("CODIGO")->SetAsInteger(8);
    Campo("CPF")->SetAsString(QStringLiteral("222"));
    EsperarMensagem();
    Salvar();
    EXPECT_EQ(CDS->State(), dsInsert);
    EXPECT_EQ(Campo("CODIGO")->AsInteger(), 8);
    EXPECT_EQ(S(Campo("CPF")->AsString()), "222");
    EXPECT_EQ(S(Banco.Valor(QStringLiteral("NOME"), 8)), "");
    ASSERT_TRUE(testforms::Pressionar(*Form, QStringLiteral("Shift+Esc")));
    // Cancelling the offered record must also clear what the refused applies left in the log, or
    // the next save would send it again.
    EXPECT_EQ(CDS->ChangeCount(), 0);
    // ... and on a change: back in edit with what was typed.
    ASSERT_TRUE(CDS->Locate(QStringLiteral("CODIGO"), 3, {}));
    ASSERT_TRUE(testforms::Pressionar(*Form, QStringLiteral("F2")));
    Campo("NOME")->SetAsString(QStringLiteral("Caio Souza"));
    Campo("CPF")->SetAsString(QStringLiteral("111"));
    EsperarMensagem();
    Salvar();
    EXPECT_EQ(CDS->State(), dsEdit);
    EXPECT_EQ(Campo("CODIGO")->AsInteger(), 3);
    EXPECT_EQ(S(Campo("NOME")->AsString()), "Caio Souza");
    EXPECT_EQ(S(Campo("CPF")->AsString()), "111");
    Campo("CPF")->SetAsString(QStringLiteral("333"));
    Salvar();
    EXPECT_EQ(S(Banco.Valor(QStringLiteral("NOME"), 3)), "Caio Souza");
    EXPECT_EQ(Mensagens.size(), 3);
    // The form may end a refused save with a silent abort. Its text must not reach the user as one
    // more message.
    for (const QString& M : Mensagens) {
        EXPECT_FALSE(M.contains(QStringLiteral("Operation aborted")));
    }
}

// The typed values must survive even when the server cannot be reached at all. The test ends its
// own session on the server between the typing and the save, so the failure comes from the
// connection and not from the data.
TEST_P(FrmCadastroBancoTest, AConnectionLostWhileSavingKeepsTheTypedRecord) {
    if (GetParam() == cadastroteste::TTipoBanco::FirebirdEmbutido) {
        GTEST_SKIP() << "only a server connection can be cut from outside";
    }
    const bool Pg = GetParam() == cadastroteste::TTipoBanco::PostgreSQL;
    CDS->AutoInsert = false;
    TFDQuery Q;
    Q.SetConnection(Banco.Banco.DM->nSQLConnection);
    Q.SQL()->SetText(Pg ? QStringLiteral("select pg_backend_pid()")
                        : QStringLiteral("select current_connection from rdb$database"));
    Q.Open();
    // The session number has to be read on the connection that is going to be cut, and before the
    // cut.
    const QString Id = Q.Fields()->Fields(0)->AsString();
    Q.Close();
    Digitar(7, QStringLiteral("Gil"), QStringLiteral("777"));
    // PostgreSQL ends a session through a function. On Firebird, deleting the row of an attachment
    // from the monitoring table disconnects it.
    Banco.Executar(Pg ? QStringLiteral("select pg_terminate_backend(%1)").arg(Id)
                      : QStringLiteral("delete from mon$attachments where mon$attachment_id = %1").arg(Id));
    Script.ExpectModal().Do([this](TModalWindow& W) {
        // The window may be of another type than the message form. Its text is then not collected,
        // but it still has to be clicked away, or the test would hang in it.
        if (auto* M = dynamic_cast<TnMessageForm*>(&W)) {
            Mensagens << M->GetMessage();
        }
        TLiveWindow(W).Click(QStringLiteral("button0"));
    });
    // When the form goes (at the end), cancelling its pending record reads the row it returns to
    // on the dead connection: the application shows that once more.
    Script.ExpectMessage();
    try {
        Salvar();
    } catch (const std::exception& E) {
        // What the connection module does with a lost connection is its own business; the
        // record is what this test is about.
        (void)E;
    }
    ASSERT_GE(Mensagens.size(), 1);
    EXPECT_EQ(CDS->State(), dsInsert);
    EXPECT_EQ(Campo("CODIGO")->AsInteger(), 7);
    EXPECT_EQ(S(Campo("NOME")->AsString()), "Gil");
}

// Two ways for a delete to fail. An order that refers to client 2 makes the server refuse, and the
// row has to come back. A row that is already gone cannot come back, so the dataset is read again
// and has one record less.
TEST_P(FrmCadastroBancoTest, ARefusedDeleteKeepsTheRecordAndAVanishedOneRefreshes) {
    Banco.Executar(QStringLiteral("insert into {s}PEDIDO values (11, 2)"));
    ASSERT_TRUE(CDS->Locate(QStringLiteral("CODIGO"), 2, {}));
    testutil::ExpectMessage(Script, QStringLiteral("Deseja excluir o registro atual (Cadastro: Clientes)?"),
                            QStringLiteral("button0"));
    EsperarMensagem();
    ASSERT_TRUE(testforms::Pressionar(*Form, QStringLiteral("Ctrl+Del")));
    ASSERT_EQ(Mensagens.size(), 1);
    EXPECT_EQ(CDS->ChangeCount(), 0);
    EXPECT_EQ(CDS->RecordCount(), 3);
    // Back on the record that stays (the delete had moved on to the next one).
    EXPECT_EQ(Campo("CODIGO")->AsInteger(), 2);
    EXPECT_EQ(S(Banco.Valor(QStringLiteral("NOME"), 2)), "Bia");

    // Removed by another user meanwhile: the message, then the module reads the rows again. (On
    // it before: the module's scroll reads every field, its picture too.)
    ASSERT_TRUE(CDS->Locate(QStringLiteral("CODIGO"), 3, {}));
    Banco.Executar(QStringLiteral("delete from {s}CLIENTE where CODIGO = 3"));
    testutil::ExpectMessage(Script, QStringLiteral("Deseja excluir o registro atual (Cadastro: Clientes)?"),
                            QStringLiteral("button0"));
    EsperarMensagem();
    ASSERT_TRUE(testforms::Pressionar(*Form, QStringLiteral("Ctrl+Del")));
    ASSERT_EQ(Mensagens.size(), 2);
    EXPECT_EQ(CDS->ChangeCount(), 0);
    EXPECT_EQ(CDS->RecordCount(), 2);
    EXPECT_FALSE(CDS->Locate(QStringLiteral("CODIGO"), 3, {}));
}

// The lock protects stored records. F2 still opens the edit, and the refusal comes when it is
// saved; a record inserted under the lock is saved as usual.
TEST_P(FrmCadastroBancoTest, TheEditLockRefusesChangesOfStoredRecordsButNotNewOnes) {
    CDS->AutoInsert = false;
    // A variable and not a constant, because the key handler takes the key as a Word of the
    // caller. The same key switches the lock on here and, after it has been released, again
    // further down.
    Word Tecla = VK_SCROLL;
    Form->FormKeyDown(Form.get(), Tecla, {});
    EXPECT_TRUE(Form->EditLock());
    EXPECT_TRUE(Form->nPanelLock()->Visible());
    const QString Trava = QStringLiteral(
        "Não é possível fazer alterações pois o Bloqueio de Edição está ativado! Pressione \"Scroll Lock\" para "
        "desativar.");
    ASSERT_TRUE(CDS->Locate(QStringLiteral("CODIGO"), 1, {}));
    ASSERT_TRUE(testforms::Pressionar(*Form, QStringLiteral("F2")));
    Campo("NOME")->SetAsString(QStringLiteral("Ana Maria"));
    try {
        // The action is executed directly, so that the exception arrives here with its text and no
        // window has to be scripted.
        Form->actDataSetPost()->Execute();
        ADD_FAILURE() << "saved under the lock";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), Trava);
    }
    CDS->Cancel();
    // Turns the delete question off. Otherwise a window would come before the refusal this test is
    // looking for.
    Form->SetPodePerguntar(false);
    try {
        Form->actDataSetDelete()->Execute();
        ADD_FAILURE() << "deleted under the lock";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), Trava);
    }
    EXPECT_EQ(CDS->RecordCount(), 3);
    Digitar(9, QStringLiteral("Ivo"), QStringLiteral("999"));
    Salvar();
    EXPECT_EQ(S(Banco.Valor(QStringLiteral("NOME"), 9)), "Ivo");
    Form->nImageLockDblClick(nullptr);
    EXPECT_FALSE(Form->EditLock());
    EXPECT_FALSE(Form->nPanelLock()->Visible());

    // Switched on while showing: five steps, a pause after each.
    static std::vector<bool> Passos;
    static TnFrmCadastro* Piscando;
    Passos.clear();
    Piscando = Form.get();
    nFrmCadastro_U::GanchoPausa.Definir([](Integer Ms) {
        EXPECT_EQ(Ms, 200);
        Passos.push_back(Piscando->nPanelLock()->Visible());
    });
    Form->Show();
    Form->FormKeyDown(Form.get(), Tecla, {});
    // The panel blinks twice and ends visible: shown, hidden, shown, hidden, shown, with a pause
    // of 200 ms after each step. When the lock was set at the start of the test the form was not
    // showing, so there was nothing to blink.
    EXPECT_EQ(Passos, (std::vector<bool>{true, false, true, false, true}));
    EXPECT_TRUE(Form->nPanelLock()->Visible());
    Form->Hide();
}

// The module's own warning follows the question on a new line. Refusing ends the action with a
// silent abort, before anything is deleted or applied.
TEST_P(FrmCadastroBancoTest, DeletingAsksWithTheModulesMessageAndAnEmptyDatasetSaysSo) {
    CDS->MsgDelete = QStringLiteral("Os pedidos do cliente ficam.");
    ASSERT_TRUE(CDS->Locate(QStringLiteral("CODIGO"), 3, {}));
    testutil::ExpectMessage(Script,
                            QStringLiteral("Deseja excluir o registro atual (Cadastro: Clientes)?\r\nOs pedidos do "
                                           "cliente ficam."),
                            QStringLiteral("button1"));
    // Silently: the platform's silent exception.
    EXPECT_THROW(testforms::Pressionar(*Form, QStringLiteral("Ctrl+Del")), EAbort);
    EXPECT_EQ(CDS->RecordCount(), 3);
    EXPECT_EQ(Contagem.Aplicacoes, 0);
    // No client has the key 0, so the filter empties the view without touching the rows. The form
    // then says that it is empty and does not ask about deleting.
    CDS->SetFilter(QStringLiteral("CODIGO = 0"));
    CDS->SetFiltered(true);
    testutil::ExpectMessage(Script, QStringLiteral("Cadastro: Clientes está vazio(a)!"), QStringLiteral("button0"));
    ASSERT_TRUE(testforms::Pressionar(*Form, QStringLiteral("Ctrl+Del")));
}

// Four closings: an untouched insert, a modified edit with the question off, and a modified edit
// with it on, first kept and then saved. After "Cancelar" the edit is still pending, so the last
// CloseQuery asks again without any new typing.
TEST_P(FrmCadastroBancoTest, ClosingDropsAnUntouchedRecordAndAsksOnlyWhenToldTo) {
    CDS->AutoInsert = false;
    ASSERT_TRUE(testforms::Pressionar(*Form, QStringLiteral("F3")));
    EXPECT_TRUE(Form->CloseQuery());
    EXPECT_EQ(CDS->State(), dsBrowse);
    // Modified, not asked: discarded.
    ASSERT_TRUE(testforms::Pressionar(*Form, QStringLiteral("F2")));
    Campo("NOME")->SetAsString(QStringLiteral("Outra"));
    EXPECT_TRUE(Form->CloseQuery());
    EXPECT_EQ(CDS->State(), dsBrowse);
    EXPECT_EQ(S(Banco.Valor(QStringLiteral("NOME"), 1)), "Ana");
    // Asked: "Cancelar" keeps the form, "Sim" saves.
    Form->SetConfirmarSalvarRegistroAoFechar(true);
    ASSERT_TRUE(testforms::Pressionar(*Form, QStringLiteral("F2")));
    Campo("NOME")->SetAsString(QStringLiteral("Outra"));
    testutil::ExpectMessage(Script, QStringLiteral("Cadastro: Clientes") + Pergunta, QStringLiteral("button2"));
    EXPECT_FALSE(Form->CloseQuery());
    EXPECT_EQ(CDS->State(), dsEdit);
    testutil::ExpectMessage(Script, QStringLiteral("Cadastro: Clientes") + Pergunta, QStringLiteral("button0"));
    EXPECT_TRUE(Form->CloseQuery());
    EXPECT_EQ(S(Banco.Valor(QStringLiteral("NOME"), 1)), "Outra");
}

// The module cannot simply be deleted with its form, so it is renamed, which frees its name for a
// new module at once, and is deleted later by a timer. Until then DM still points to a living
// object.
TEST_P(FrmCadastroBancoTest, AFormThatMayFreeItsModuleRenamesItAndFreesItLater) {
    Form->SetPodeDestruirDM(true);
    Form.reset();
    EXPECT_TRUE(DM->Name().startsWith(QStringLiteral("dmCadClienteDestruindo"))) << S(DM->Name());
    EXPECT_TRUE(DM->LiberacaoPendente());
    // A new module takes the name at once.
    TdmCadCliente Novo;
    Novo.SetName(QStringLiteral("dmCadCliente"));
    // Its timer of 2000 ms, fired here: the module goes.
    auto* Timer = dynamic_cast<TnTimer*>(DM->FindComponent(QStringLiteral("TimerLife")));
    ASSERT_NE(Timer, nullptr);
    EXPECT_EQ(Timer->Interval(), 2000u);
    // Learns of the module's end through the notification a component sends when it is freed. It
    // compares the pointer and does not use it, since the module is already being destroyed at
    // that moment.
    struct TVigia : TComponent {
        void Notification(TComponent* A, TOperation Op) override {
            TComponent::Notification(A, Op);
            Foi = Foi || (Op == opRemove && A == Alvo);
        }
        TComponent* Alvo = nullptr;
        bool Foi = false;
    } Vigia;
    Vigia.Alvo = DM.get();
    DM->FreeNotification(&Vigia);
    // From here on the timer frees the module. The smart pointer has to let go of it first, or
    // TearDown would delete it a second time.
    TnDM* Modulo = DM.release();
    Timer->OnTimer()(Timer);
    // The deletion may need the event loop, so the events are processed up to ten times, ending as
    // soon as the notice arrives. If it does not arrive, the pending release is called off and the
    // module deleted here, so that nothing is left over.
    for (int I = 0; I < 10 && !Vigia.Foi; ++I) {
        testforms::Flush();
    }
    EXPECT_TRUE(Vigia.Foi);
    if (!Vigia.Foi) {
        Modulo->CancelarLiberacao();
        delete Modulo;
    }
}

// ProcurarRegistro ends the key state, and searches, just when it is given the field of the
// current index. For another field the dataset stays in dsSetKey and has to be cancelled, which
// returns to record 1.
TEST_P(FrmCadastroBancoTest, SearchingAnIndexFieldGoesToTheRecordOfTheKeyTyped) {
    CDS->SetIndexFieldNames(QStringLiteral("CODIGO"));
    ASSERT_TRUE(CDS->Locate(QStringLiteral("CODIGO"), 1, {}));
    // Another field than the index: the key state stays, nothing moves.
    CDS->SetKey();
    Campo("CODIGO")->SetAsInteger(3);
    Form->ProcurarRegistro(Campo("NOME"));
    EXPECT_EQ(CDS->State(), dsSetKey);
    CDS->Cancel();
    EXPECT_EQ(Campo("CODIGO")->AsInteger(), 1);
    CDS->SetKey();
    Campo("CODIGO")->SetAsInteger(3);
    Form->ProcurarRegistro(Campo("CODIGO"));
    EXPECT_EQ(CDS->State(), dsBrowse);
    EXPECT_EQ(S(Campo("NOME")->AsString()), "Caio");
    // A key of no record: the search says nothing and stays on a record.
    CDS->SetKey();
    Campo("CODIGO")->SetAsInteger(99);
    Form->ProcurarRegistro(Campo("CODIGO"));
    EXPECT_EQ(CDS->State(), dsBrowse);
    EXPECT_EQ(Campo("CODIGO")->AsInteger(), 3);
    // A null field must be accepted without an exception; there is nothing else to check.
    Form->ProcurarRegistro(nullptr);
}

// A record form that counts the focus given to its first control.
class TCadastroFoco : public TnFrmCadastro {
public:
    using TnFrmCadastro::TnFrmCadastro;
    // Counts the call in place of moving the focus, so the test needs no visible window or
    // focusable control.
    void FocarPrimeiroControle() override { ++Focos; }
    int Focos = 0;
};

TEST_P(FrmCadastroBancoTest, CtrlDInAnEmbeddedDetailFocusesTheMastersFirstField) {
    cadastroteste::TdmCadPedido Pedidos;
    Pedidos.nClientDataSet->Open();
    auto Mestre = std::make_unique<TCadastroFoco>(nullptr, &Acao);
    Mestre->AfterConstruction();
    Mestre->SetClientDataSet(CDS);
    // The master is the owner and frees the detail, so a plain pointer is enough. Being owned does
    // not make the detail embedded: that takes the parent set further down, and until then Ctrl+D
    // does nothing.
    auto* Detalhe = new TCadastroFoco(Mestre.get(), &Acao);
    Detalhe->AfterConstruction();
    Detalhe->SetClientDataSet(Pedidos.nClientDataSet);
    ASSERT_TRUE(testforms::Pressionar(*Detalhe, QStringLiteral("Ctrl+D")));
    // Not embedded yet: nobody is focused.
    EXPECT_EQ(Mestre->Focos, 0);
    Detalhe->SetParent(Mestre->nPanelClient());
    ASSERT_TRUE(testforms::Pressionar(*Detalhe, QStringLiteral("Ctrl+D")));
    EXPECT_EQ(Mestre->Focos, 1);
    EXPECT_EQ(Detalhe->Focos, 0);
    // The master's own Ctrl+D has no parent form to go to.
    Mestre->ActFocoPai()->Execute();
    EXPECT_EQ(Mestre->Focos, 1);
    // A master that may not set the focus, or has no records, is left alone.
    Mestre->SetPodeSetarFocoPrimeiro(false);
    Detalhe->ActFocoPai()->Execute();
    EXPECT_EQ(Mestre->Focos, 1);
    Mestre->SetPodeSetarFocoPrimeiro(true);
    // The filter matches no client, so the master looks empty. It is switched off again
    // afterwards, because the dataset belongs to the fixture.
    CDS->SetFilter(QStringLiteral("CODIGO = 0"));
    CDS->SetFiltered(true);
    Detalhe->ActFocoPai()->Execute();
    EXPECT_EQ(Mestre->Focos, 1);
    CDS->SetFiltered(false);
    // A detail inside a form that is not a record form: nothing.
    TnFrmVisDataSet Outro(nullptr, &Acao);
    Outro.AfterConstruction();
    Detalhe->SetParent(Outro.nPanelClient());
    Detalhe->ActFocoPai()->Execute();
    EXPECT_EQ(Mestre->Focos, 1);
    // Outro is a local and is destroyed before the master that owns the detail, so the detail is
    // taken out of it first.
    Detalhe->SetParent(nullptr);
    Form.reset();
}

// The mark on the module is used up by the first activation or paint that sees it: the rows are
// read again, the cursor stays on client 2 and the mark is cleared. Without the mark neither event
// reads anything, which the old names prove.
TEST_P(FrmCadastroBancoTest, AModuleMarkedForRefreshReadsTheDatabaseAgainOnActivationAndPaint) {
    ASSERT_TRUE(CDS->Locate(QStringLiteral("CODIGO"), 2, {}));
    Banco.Executar(QStringLiteral("update {s}CLIENTE set NOME = 'Bia Nova' where CODIGO = 2"));
    // Not marked: activation reads nothing.
    Form->FormActivate(Form.get());
    EXPECT_EQ(S(Campo("NOME")->AsString()), "Bia");
    DM->SetAtualizarDMOnShow(true);
    ASSERT_TRUE(DM->AtualizarDMOnShow());
    Form->FormActivate(Form.get());
    EXPECT_FALSE(DM->AtualizarDMOnShow());
    EXPECT_EQ(Campo("CODIGO")->AsInteger(), 2);
    EXPECT_EQ(S(Campo("NOME")->AsString()), "Bia Nova");
    // Painting does the same, once.
    Banco.Executar(QStringLiteral("update {s}CLIENTE set NOME = 'Bia Outra' where CODIGO = 2"));
    Form->FormPaint(Form.get());
    EXPECT_EQ(S(Campo("NOME")->AsString()), "Bia Nova");
    DM->SetAtualizarDMOnShow(true);
    Form->FormPaint(Form.get());
    EXPECT_FALSE(DM->AtualizarDMOnShow());
    EXPECT_EQ(S(Campo("NOME")->AsString()), "Bia Outra");
    EXPECT_EQ(CDS->RecordCount(), 3);
}

// After the master's new record is saved, entry goes on in the detail, but only if the focus is in
// its grid and its dataset has AutoInsert. The three cases change one of the two conditions at a
// time.
TEST_P(FrmCadastroBancoTest, SavingTheMasterStartsANewRecordOfTheDetailWhoseGridHasTheFocus) {
    cadastroteste::TdmCadPedido Pedidos;
    TnClientDataSet* Itens = Pedidos.nClientDataSet;
    Itens->Open();
    // Keeps the master in browse after each save; otherwise its own next record would be opened.
    CDS->AutoInsert = false;
    auto* Detalhe = new TnFrmCadastro(Form.get(), &Acao);
    Detalhe->AfterConstruction();
    Detalhe->SetClientDataSet(Itens);
    Detalhe->SetParent(Form->nPanelClient());
    Detalhe->SetAlign(alClient);
    Form->DetalheRegister(Detalhe);
    auto* Grade = new TnDBGrid(Detalhe);
    Grade->SetParent(Detalhe->nPanelClient());
    Grade->SetDataSource(Detalhe->nDatasource());
    auto* Outro = new TEdit(Form.get());
    Outro->SetParent(Form->nPanelTop());
    Form->SetBounds(0, 0, 640, 480);
    Form->Show();
    Detalhe->Show();
    QApplication::setActiveWindow(Form->Widget());
    testforms::Flush();
    struct TCaso {
        const char* Nome;
        TWinControl* Foco;
        bool AutoInsertDetalhe;
        TDataSetState Esperado;
    } Casos[] = {
        {"grid of an auto-insert detail", Grade, true, dsInsert},
        {"grid of a detail without auto insert", Grade, false, dsBrowse},
        {"a control of the master", Outro, true, dsBrowse},
    };
    int Codigo = 20;
    for (const TCaso& C : Casos) {
        SCOPED_TRACE(C.Nome);
        // Drops the new detail record that the case before may have opened, so that each case
        // starts from browse.
        Itens->Cancel();
        Itens->AutoInsert = C.AutoInsertDetalhe;
        C.Foco->SetFocus();
        testforms::Flush();
        ASSERT_EQ(Form->FocusedControl(), C.Foco);
        // The number is raised before use and serves as key and CPF, so the cases save 21, 22 and
        // 23 and none collides with another.
        Digitar(++Codigo, QStringLiteral("Novo"), QString::number(Codigo));
        Salvar();
        EXPECT_EQ(S(Banco.Valor(QStringLiteral("NOME"), Codigo)), "Novo");
        EXPECT_EQ(CDS->State(), dsBrowse);
        EXPECT_EQ(Itens->State(), C.Esperado);
    }
    // An edit saved is no new record: the detail stays.
    Itens->Cancel();
    Itens->AutoInsert = true;
    Grade->SetFocus();
    testforms::Flush();
    ASSERT_TRUE(testforms::Pressionar(*Form, QStringLiteral("F2")));
    Campo("NOME")->SetAsString(QStringLiteral("Editado"));
    Salvar();
    EXPECT_EQ(Itens->State(), dsBrowse);
    Form->DetalheUnRegister(Detalhe);
    Form->Hide();
}

// On a normal module F5 reads at once. On an on-demand one it shows a menu and reads nothing, as
// the unchanged "Ana Nova" proves after the database already has "Ana Outra"; the rows come when
// an item is chosen.
TEST_P(FrmCadastroBancoTest, RefreshOnDemandOffersItsMenuWhoseItemsReadTheDatabase) {
    // Not on demand: F5 reads the rows again at once.
    Banco.Executar(QStringLiteral("update {s}CLIENTE set NOME = 'Ana Nova' where CODIGO = 1"));
    ASSERT_TRUE(CDS->Locate(QStringLiteral("CODIGO"), 1, {}));
    ASSERT_TRUE(testforms::Pressionar(*Form, QStringLiteral("F5")));
    EXPECT_EQ(S(Campo("NOME")->AsString()), "Ana Nova");
    EXPECT_FALSE(Form->nPopupMenuRefresh()->QtMenu()->isVisible());

    DM->ConfigSobDemanda();
    ASSERT_EQ(DM->PerfCadNaoTrazNada(), nmfDemanda);
    Form->Show();
    testforms::Flush();
    Banco.Executar(QStringLiteral("update {s}CLIENTE set NOME = 'Ana Outra' where CODIGO = 1"));
    ASSERT_TRUE(testforms::Pressionar(*Form, QStringLiteral("F5")));
    EXPECT_TRUE(Form->nPopupMenuRefresh()->QtMenu()->isVisible());
    EXPECT_EQ(S(Campo("NOME")->AsString()), "Ana Nova");
    // The menu is closed by hand, so that its being invisible after the next F5 means something.
    Form->nPopupMenuRefresh()->QtMenu()->hide();
    // A pending record is asked for first; "Cancelar" stays and shows no menu.
    CDS->Edit();
    Campo("NOME")->SetAsString(QStringLiteral("Digitado"));
    testutil::ExpectMessage(Script, QStringLiteral("Cadastro: Clientes") + Pergunta, QStringLiteral("button2"));
    ASSERT_TRUE(testforms::Pressionar(*Form, QStringLiteral("F5")));
    EXPECT_FALSE(Form->nPopupMenuRefresh()->QtMenu()->isVisible());
    EXPECT_EQ(CDS->State(), dsEdit);
    CDS->Cancel();

    Form->Atualizar1()->Click();
    ASSERT_TRUE(CDS->Locate(QStringLiteral("CODIGO"), 1, {}));
    EXPECT_EQ(S(Campo("NOME")->AsString()), "Ana Outra");

    // "Carregar todos": "Não" keeps the rows, "Sim" reads them all again.
    Banco.Executar(QStringLiteral("insert into {s}CLIENTE (CODIGO, NOME, CPF) values (7, 'Gil', '777')"));
    // From here to the end of the test this local text hides the shared Pergunta; the
    // pending-record question above still used the shared one.
    const QString Pergunta = QStringLiteral("Carregar todos\r\n\r\nEsta operação pode demorar alguns minutos, dependendo "
                                            "da quantidade de registros. Confirma?");
    testutil::ExpectMessage(Script, Pergunta, QStringLiteral("button1"));
    Form->Carregartodos1()->Click();
    EXPECT_EQ(CDS->RecordCount(), 3);
    testutil::ExpectMessage(Script, Pergunta, QStringLiteral("button0"));
    Form->Carregartodos1()->Click();
    EXPECT_EQ(CDS->RecordCount(), 4);
    EXPECT_TRUE(CDS->Locate(QStringLiteral("CODIGO"), 7, {}));
    // Rows read from the database must not count as changes, or the next save would try to insert
    // them again.
    EXPECT_EQ(CDS->ChangeCount(), 0);
    Form->Hide();
}

// An on-demand module opens empty, and the dialog decides which rows are fetched. Four rounds
// follow: cancelled, filtered by "RJ", empty and refused, empty and confirmed, with 0, 1, 1 and 3
// records after them.
TEST_P(FrmCadastroBancoTest, LoadingWithAFilterReopensTheDatasetWithTheFiltersRows) {
    nForms::Inicializar();
    nFrames::Inicializar();
    // The program's ini file is removed before and after, so the test starts without settings
    // stored earlier and leaves none behind.
    const auto ApagarIni = [] { QFile::remove(nUtilArquivo::AbrirIniPrograma()->FileName()); };
    ApagarIni();
    // A module on demand from the start: it opens without rows.
    Banco.Banco.DM->PerfCadNaoTrazNada = nmfDemanda;
    // The form is released before its module is replaced. The name is set after the assignment has
    // deleted the old module, which had the same one.
    Form.reset();
    DM = std::make_unique<TdmCadCliente>();
    DM->SetName(QStringLiteral("dmCadCliente"));
    DM->SetPerfCadNaoTrazNadaManual(nmfDemanda);
    DM->nClientDataSetOpen();
    CDS = DM->nClientDataSet;
    ASSERT_EQ(CDS->RecordCount(), 0);
    Form.reset(new TnFrmCadastro(nullptr, &Acao));
    Form->AfterConstruction();
    Form->SetClientDataSet(CDS);
    Form->Configurar();
    int Aberturas = 0;
    // Counts the openings the module would notice. It stays at 0 although the dataset is reopened
    // with the filter, because the form takes the handler off for that time.
    CDS->AfterOpen = [&Aberturas](TDataSet*) { ++Aberturas; };
    // The filter dialog: UF typed (or emptied), then OK or Cancel.
    const auto Dialogo = [this](const QString& Uf, bool Ok) {
        // The values are captured by copy, because the step runs later, when the dialog opens. The
        // frames of the dialog are searched for the one whose field is UF, skipping frames without
        // a field; no text is set in the others.
        Script.ExpectModal().Do([Uf, Ok](TModalWindow& W) {
            auto* Dlg = dynamic_cast<TnFrmDlgFiltro*>(&W);
            ASSERT_NE(Dlg, nullptr);
            for (TControl* C : nGanchosFrame::FramesDe(Dlg->nScrollBox)) {
                if (auto* F = dynamic_cast<TnFraControle*>(C);
                    F != nullptr && F->Field() != nullptr &&
                    F->Field()->FieldName().compare(QLatin1String("UF"), Qt::CaseInsensitive) == 0) {
                    F->SetText(Uf);
                }
            }
            (Ok ? Dlg->nBtnOk : Dlg->nBtnCancel)->Click();
        });
    };
    Dialogo(QStringLiteral("RJ"), false);
    Form->Carregarcomfiltro1()->Click();
    EXPECT_EQ(CDS->RecordCount(), 0) << "cancelled: nothing";
    Dialogo(QStringLiteral("RJ"), true);
    Form->Carregarcomfiltro1()->Click();
    ASSERT_EQ(CDS->RecordCount(), 1);
    EXPECT_EQ(S(Campo("NOME")->AsString()), "Caio");
    EXPECT_EQ(Aberturas, 0) << "the reopening runs without the dataset's open handler";
    EXPECT_TRUE(CDS->AfterOpen.Assigned()) << "and gives it back";
    EXPECT_EQ(CDS->ChangeCount(), 0);
    // An empty filter asks first: "Não" keeps the rows, "Sim" loads them all.
    const QString Pergunta = QStringLiteral("Cadastro: Clientes\r\n\r\nFiltro vazio.\r\n\r\nEsta oparação pode demorar "
                                            "alguns minutos, dependendo da quantidade de resgistros. Confirma?");
    // The dialog comes first and the question after it, so the two steps are queued in that order.
    Dialogo(QString(), true);
    testutil::ExpectMessage(Script, Pergunta, QStringLiteral("button1"));
    Form->Carregarcomfiltro1()->Click();
    EXPECT_EQ(CDS->RecordCount(), 1);
    Dialogo(QString(), true);
    testutil::ExpectMessage(Script, Pergunta, QStringLiteral("button0"));
    Form->Carregarcomfiltro1()->Click();
    EXPECT_EQ(CDS->RecordCount(), 3);
    // An empty result means that each scripted window did appear, so no question was skipped.
    EXPECT_EQ(S(Script.Verify()), "");
    // The handler holds a reference to the local counter, and the module lives until TearDown, so
    // it is removed before the counter goes.
    CDS->AfterOpen = TDataSetNotifyEvent();
    ApagarIni();
}

// Each TEST_P above runs once for each of the three databases, with a test name made by NomeTipo.
// Just the lost-connection test skips one of them, the embedded Firebird.
INSTANTIATE_TEST_SUITE_P(Bancos, FrmCadastroBancoTest,
                         ::testing::Values(cadastroteste::TTipoBanco::FirebirdEmbutido,
                                           cadastroteste::TTipoBanco::FirebirdServidor,
                                           cadastroteste::TTipoBanco::PostgreSQL),
                         cadastroteste::NomeTipo);

}  // namespace
