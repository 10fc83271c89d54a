// Favourites of the visual forms on the test environment's embedded Firebird and PostgreSQL: the
// store's reads and writes of SYSFAVORITO and the form's "Favoritos" menu.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QString>
#include <QStringList>
#include <memory>

#include "core/nTipos.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/datasets/nClientDataSet_U/ClientDataSet.h"
#include "data/nDataInicializacao.h"
#include "datamodules/nDataModulesInicializacao.h"
#include "forms/nFormsInicializacao.h"
#include "forms/nFrmConsulta_U.h"
#include "forms/nFrmVisual_U.h"
#include "forms/nUtilForm.h"
#include "frames/nFramesInicializacao.h"
#include "platform/db/FDConnection.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/DBGrids.h"
#include "platform/widgets/Drag.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Menus.h"
#include "tests/data/ModuloConexaoTeste.h"
#include "tests/support/MessageScript.h"
#include "ui/nActionList_U.h"
#include "ui/nDBGrid_U.h"
#include "ui/nPopupMenu_U.h"
#include "ui/nToolBar_U.h"
#include "platform/os/Keys.h"
#include "users/nUsersInicializacao.h"
#include "users/nFrmFavoritos_U.h"
#include "users/nUtilFavoritos.h"

namespace {

// Plays the program's main form. The favourites store finds the linkable actions through it, so it
// must be set as the application's main form before the store is first used.
class TFrmMenuFavoritos : public TnFrm, public InFrmMenu {
public:
    TFrmMenuFavoritos() : TnFrm(nullptr) {
        Lista = new TnActionList(this);
        // No test hands this list to the store; it is reached from the main form, and placeholders
        // for unknown links are later added to it.
        Lista->SetName(QStringLiteral("nActionListDireitos"));
    }
    TnActionList* Lista;
};

// Not an administrator, so the value of "dirLinks" really decides. Links is read at each question,
// which lets a test change the right while a form is open.
class TDireitos : public InDMDireitoUsuario {
public:
    bool Administrador() const override { return false; }
    Word PegarDireito(const QString& ANome) override { return ANome == QLatin1String("dirLinks") ? Links : 1; }
    Word Links = 56;
};

class nUtilFavoritosTest : public testutil::TScriptedFixture, public ::testing::WithParamInterface<bool> {
protected:
    static void SetUpTestSuite() {
        nData::Inicializar();
        nDataModules::Inicializar();
        nForms::Inicializar();
        nFrames::Inicializar();
        nUsers::Inicializar();
    }
    void SetUp() override {
        Banco.AbrirNoEsquema();
        Menu = std::make_unique<TFrmMenuFavoritos>();
        // Makes actObj01 to actObj14 with unpadded captions. Numbers start at 1 but Acoes at 0, so
        // Acoes[2] is "Objeto 3". Fourteen leave room beyond the twelve function keys.
        for (int I = 1; I <= 14; ++I) {
            auto* A = new TnAction(Menu.get());
            A->SetName(QStringLiteral("actObj%1").arg(I, 2, 10, QLatin1Char('0')));
            A->SetCaption(QStringLiteral("Objeto %1").arg(I));
            // The leading number does not reach the descriptions, which read "Cadastros\Objeto 1".
            A->SetCategory(QStringLiteral("100 Cadastros"));
            A->SetCriarMenu(true);
            A->SetControlaDireito(false);
            A->SetActionList(Menu->Lista);
            A->OnExecute = [this, I](TObject*) { Executadas << I; };
            Acoes.push_back(A);
        }
        rtl::Application().SetMainForm(Menu.get());
        nUtilForm::DefinirDMDireitoUsuario(&Direitos);
        // Counts opened queries only. The deletes and inserts of a save leave Leituras alone, and
        // so does Linhas, which uses another connection.
        Banco.DM->nSQLConnection->SetTrace([this](const TFDTraceInfo& Info) {
            if (Info.Kind == TFDTraceKind::Open && Info.Text.contains(QStringLiteral("SYSFAVORITO"), Qt::CaseInsensitive)) {
                ++Leituras;
            }
        });
        // Left out of the menu's list on purpose: it identifies the form whose links are stored
        // and is not itself an object to link.
        AcaoForm = new TnAction(Menu.get());
        AcaoForm->SetName(QStringLiteral("actFormCliente"));
    }
    // Order matters here. The forms go first, then the store, whose results are pointers to the
    // menu's actions, and only then the menu that owns those actions.
    void TearDown() override {
        Banco.DM->nSQLConnection->SetTrace(nullptr);
        Forms.clear();
        // The store is a singleton that loads the menu's actions. Deleting it makes the next test
        // load those of its own menu.
        delete nUtilFavoritos::PegarUtilFavorito();
        nUtilForm::DefinirDMDireitoUsuario(nullptr);
        rtl::Application().SetMainForm(nullptr);
        Menu.reset();
        testutil::TScriptedFixture::TearDown();
    }
    template <class T = TnFrmVisual>
    T* NovoForm(TnAction* AAcao) {
        auto* F = new T(nullptr, AAcao);
        // C++ has no automatic call after construction, so it is made by hand once the object is
        // complete. The fixture keeps the form until TearDown.
        F->AfterConstruction();
        Forms.emplace_back(F);
        return F;
    }
    // The form is searched by component name, and the result is null if there is no such component
    // or it has another type.
    static TnGerenteFavorito* Gerente(TnFrmVisual* F) {
        return dynamic_cast<TnGerenteFavorito*>(F->FindComponent(QStringLiteral("nGerenteFavorito")));
    }
    // The menu's items after the three fixed ones, with their shortcuts.
    static QStringList Itens(TnFrmVisual* F) {
        QStringList R;
        TMenuItem* M = F->nPopupMenuFavoritos()->Items();
        // An entry with a visible action reads "caption|shortcut", one with a hidden action
        // "caption|tag:number", and one without an action just its caption, as "<links vazio>"
        // does.
        for (int I = 3; I < M->Count(); ++I) {
            QString S = M->Items(I)->Caption();
            if (auto* A = dynamic_cast<TCustomAction*>(M->Items(I)->Action())) {
                S += u'|' + (A->Visible() ? rtl::ShortCutToText(A->ShortCut()) : QStringLiteral("tag:%1").arg(A->Tag()));
            }
            R << S;
        }
        return R;
    }
    // SEQ and linked hash of the stored rows of a form, seen from a connection of its own.
    QList<QList<qint64>> Linhas(Int64 AForm) {
        QList<QList<qint64>> R;
        // Being a separate connection, it sees committed rows only, so a save that was left open
        // would not show up here.
        TFDConnection C;
        Banco.Configurar(C);
        TFDQuery Q;
        Q.SetConnection(&C);
        Q.SQL()->SetText(Banco.Texto(
            QStringLiteral("select SEQ, CODIGOOBJETOFAVORITO from {s}SYSFAVORITO where CODIGOOBJETO = %1 order by SEQ").arg(AForm)));
        for (Q.Open(); !Q.Eof(); Q.Next()) {
            R << QList<qint64>{Q.Fields()->Fields(0)->AsLargeInt(), Q.Fields()->Fields(1)->AsLargeInt()};
        }
        return R;
    }

    // The check on CODIGOOBJETOFAVORITO gives the tests a hash, 13, that makes the database refuse
    // an insert in the middle of a save.
    moduloteste::TBancoModulo Banco{GetParam(), {QStringLiteral("create table {s}SYSFAVORITO (CODIGOOBJETO bigint, SEQ "
                                                                 "integer, CODIGOOBJETOFAVORITO bigint check (CODIGOOBJETOFAVORITO <> 13))")}};
    std::unique_ptr<TFrmMenuFavoritos> Menu;
    // Plain pointers: the actions were created with Menu as owner and must not be used after it is
    // reset.
    std::vector<TnAction*> Acoes;
    TnAction* AcaoForm = nullptr;
    TDireitos Direitos;
    std::vector<std::unique_ptr<TnFrmVisual>> Forms;
    QList<int> Executadas;
    int Leituras = 0;
};

}  // namespace

// Runs each test once per engine, with false for Firebird and true for PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Bancos, nUtilFavoritosTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& I) { return I.param ? "PostgreSQL" : "Firebird"; });

// Links get Shift+Alt+F1 to F12 in order; the thirteenth keeps what it copied; the menu starts
// with "<links vazio>", which the first link removes; a link runs the main action of its name.
TEST_P(nUtilFavoritosTest, AddedLinksAreStoredInOrderWithTheirShortcuts) {
    TnFrmVisual* F = NovoForm(AcaoForm);
    TnGerenteFavorito* G = Gerente(F);
    ASSERT_NE(G, nullptr);
    // The hash of the form's action is the key under which its links are stored, so two forms
    // opened from one action share their favourites.
    EXPECT_EQ(G->Hash(), AcaoForm->GerarHash());
    EXPECT_EQ(Itens(F), QStringList{"<links vazio>"});
    // Set before the link is made, because the link takes the shortcut its action has at that
    // moment. Only the thirteenth shows it, as the first twelve get the function keys.
    Acoes[12]->SetShortCut(rtl::TextToShortCut(QStringLiteral("Ctrl+K")));
    for (int I = 0; I < 13; ++I) {
        G->Adicionar(Acoes[std::size_t(I)]);
    }
    G->Adicionar(Acoes[0]);  // already a link: stored again, no second entry
    QStringList Esperado;
    for (int I = 1; I <= 12; ++I) {
        Esperado << QStringLiteral("Objeto %1|Shift+Alt+F%1").arg(I);
    }
    Esperado << QStringLiteral("Objeto 13|Ctrl+K");
    EXPECT_EQ(Itens(F), Esperado);
    const auto Linhas13 = Linhas(G->Hash());
    // Thirteen links plus the repeated first one make 14 rows, although the menu shows 13 entries.
    ASSERT_EQ(Linhas13.size(), 14);
    EXPECT_EQ(Linhas13[0], (QList<qint64>{1, Acoes[0]->GerarHash()}));
    EXPECT_EQ(Linhas13[12], (QList<qint64>{13, Acoes[12]->GerarHash()}));

    // Another form of the same action reads them back in order.
    TnFrmVisual* Outro = NovoForm(AcaoForm);
    // Reading the 14 rows back still gives 13 entries, so the repeated hash is dropped on loading
    // as well.
    EXPECT_EQ(Itens(Outro), Esperado);
    // Two fixed actions precede the links in this list, so index 4 is the third link.
    auto* Copia = dynamic_cast<TnAction*>(Outro->nActionListFavoritos()->Actions(4));
    ASSERT_NE(Copia, nullptr);
    EXPECT_EQ(Copia->Name(), QStringLiteral("actObj03"));
    EXPECT_FALSE(Copia->ControlaDireito());
    Copia->Execute();
    // The copy in the form's list runs the main action of the same name, which recorded its
    // number, 3.
    EXPECT_EQ(Executadas, QList<int>{3});
}

// An unknown hash is an invisible placeholder that keeps its place and counts for the shortcuts.
TEST_P(nUtilFavoritosTest, LinksOfOtherModulesArePlaceholdersKeepingTheirPlace) {
    const Int64 Form = AcaoForm->GerarHash();
    TnUtilFavorito* U = nUtilFavoritos::PegarUtilFavorito();
    // This form of Salvar stores a single row with the sequence number given, so the unknown hash
    // can be put between two known ones.
    U->Salvar(Form, Acoes[0]->GerarHash(), 1);
    U->Salvar(Form, 987654321, 2);
    U->Salvar(Form, Acoes[1]->GerarHash(), 3);
    TnFrmVisual* F = NovoForm(AcaoForm);
    // The hidden link keeps its would-be shortcut, Shift+Alt+F2, as a number in Tag. The next link
    // therefore gets F3 and not F2.
    EXPECT_EQ(Itens(F), (QStringList{"Objeto 1|Shift+Alt+F1", "Este link é de outro modulo: 987654321|tag:" +
                                                                   QString::number(rtl::TextToShortCut(QStringLiteral("Shift+Alt+F2"))),
                                     "Objeto 2|Shift+Alt+F3"}));
    // Loading the form registered the placeholder in the store, so the unknown hash can now be
    // looked up like a real one.
    TnAction* Marca = U->ProcurarHash(987654321);
    EXPECT_EQ(Marca->Name(), QStringLiteral("act987654321"));
    EXPECT_FALSE(Marca->Visible());
    EXPECT_EQ(Marca->ActionList(), Menu->Lista);
    // The placeholder has no category, so its description starts with the separator instead of
    // "Cadastros".
    EXPECT_TRUE(U->Descricoes().IndexOf(QStringLiteral("Cadastros\\Este link é de outro modulo: 987654321")) < 0);
    EXPECT_GE(U->Descricoes().IndexOf(QStringLiteral("\\Este link é de outro modulo: 987654321")), 0);
    EXPECT_GE(U->Descricoes().IndexOf(QStringLiteral("Cadastros\\Objeto 1")), 0);
}

// Reads are cached per form until a write for that form; a failing write rolls back, raises and
// leaves the cache.
TEST_P(nUtilFavoritosTest, WritesDropTheFormsCacheAndFailuresRollBack) {
    TnUtilFavorito* U = nUtilFavoritos::PegarUtilFavorito();
    const Int64 Form = AcaoForm->GerarHash();
    EXPECT_TRUE(U->Pegar(Form).empty());
    // An empty result is cached too: the second call does not query again.
    EXPECT_TRUE(U->Pegar(Form).empty());
    EXPECT_EQ(Leituras, 1);
    U->Salvar(Form, Acoes[4]->GerarHash(), 1);
    ASSERT_EQ(U->Pegar(Form).size(), 1u);
    // The save dropped the cached empty list, which caused the second read. The next Pegar is
    // served from the cache.
    EXPECT_EQ(Leituras, 2);
    EXPECT_EQ(U->Pegar(Form)[0], Acoes[4]);
    // This overload replaces all rows of the form and numbers them from 1 in the order given, so
    // the row of Acoes[4] disappears.
    U->Salvar(Form, {Acoes[2]->GerarHash(), Acoes[1]->GerarHash()});
    EXPECT_EQ(Linhas(Form), (QList<QList<qint64>>{{1, Acoes[2]->GerarHash()}, {2, Acoes[1]->GerarHash()}}));
    EXPECT_EQ(U->Pegar(Form), (std::vector<TnAction*>{Acoes[2], Acoes[1]}));
    EXPECT_EQ(Leituras, 3);
    EXPECT_FALSE(Banco.DM->nSQLConnection->InTransaction());

    // The table refuses hash 13: the rows deleted before it come back.
    EXPECT_ANY_THROW(U->Salvar(Form, {Acoes[5]->GerarHash(), 13}));
    // The failed save must not leave its transaction open, or later work on this connection would
    // join it.
    EXPECT_FALSE(Banco.DM->nSQLConnection->InTransaction());
    EXPECT_EQ(Linhas(Form), (QList<QList<qint64>>{{1, Acoes[2]->GerarHash()}, {2, Acoes[1]->GerarHash()}}));
    // The cached list still matches the table after the rollback, so the menu goes on showing what
    // is stored.
    EXPECT_EQ(U->Pegar(Form), (std::vector<TnAction*>{Acoes[2], Acoes[1]}));
}

// Without "dirLinks" = 56 adding raises before anything changes; the menu still works. A form
// without action, or a query form, has no favourites.
TEST_P(nUtilFavoritosTest, WithoutTheRightNothingIsAddedAndSomeFormsHaveNoFavourites) {
    nUtilFavoritos::PegarUtilFavorito()->Salvar(AcaoForm->GerarHash(), Acoes[0]->GerarHash(), 1);
    // Changed after the row was stored, so the form opens with one link but without the right to
    // add more.
    Direitos.Links = 8;
    TnFrmVisual* F = NovoForm(AcaoForm);
    TnGerenteFavorito* G = Gerente(F);
    try {
        G->AdicionarExecute(nullptr);
        ADD_FAILURE() << "no error";
    } catch (const EnDireitoUsuario& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Você não tem direito de alterar/incluir os links."));
    }
    // Null arguments are enough because the right is checked before the drag source is looked at.
    EXPECT_THROW(G->LinksDragDrop(nullptr, nullptr, 0, 0), EnDireitoUsuario);
    EXPECT_EQ(Linhas(G->Hash()).size(), 1);
    EXPECT_EQ(Itens(F), QStringList{"Objeto 1|Shift+Alt+F1"});
    // Index 2 is the first link, after the two fixed actions. Running a link does not need the
    // right.
    F->nActionListFavoritos()->Actions(2)->Execute();
    EXPECT_EQ(Executadas, QList<int>{1});

    // The first form has no action to give a key; the second has one but is a query form. In both
    // the manager exists and has no form attached.
    for (TnFrmVisual* Sem : {NovoForm(nullptr), static_cast<TnFrmVisual*>(NovoForm<TnFrmConsulta>(AcaoForm))}) {
        EXPECT_EQ(Gerente(Sem)->Form(), nullptr);
        EXPECT_FALSE(Sem->ActLinks()->Enabled());
        EXPECT_FALSE(Sem->ActLinksExecutar()->Enabled());
        EXPECT_FALSE(dynamic_cast<TCustomAction*>(Sem->FindComponent(QStringLiteral("ActAdicionar")))->Enabled());
        for (Integer I = 0; I < Sem->nToolBar()->ButtonCount(); ++I) {
            if (Sem->nToolBar()->Buttons(I)->Name() == QLatin1String("ToolBtnLinks")) {
                EXPECT_FALSE(Sem->nToolBar()->Buttons(I)->Visible());
            }
        }
    }
}

// A dragged menu node is accepted only with the right and when its action is not linked yet; the
// chosen object of the list is added.
TEST_P(nUtilFavoritosTest, DraggedNodesAndChosenObjectsBecomeLinks) {
    TnFrmVisual* F = NovoForm(AcaoForm);
    TnGerenteFavorito* G = Gerente(F);
    TTreeView Arvore(nullptr);
    TTreeNode* No = Arvore.Items()->Add(nullptr, QStringLiteral("Objeto 6"));
    No->SetData(static_cast<TObject*>(Acoes[5]));
    // The handlers receive only the tree, so the node being dragged is taken to be the selected
    // one.
    No->SetSelected(true);
    bool Aceita = false;
    G->LinksDragOver(nullptr, &Arvore, 0, 0, dsDragMove, Aceita);
    EXPECT_TRUE(Aceita);
    G->LinksDragDrop(nullptr, &Arvore, 0, 0);
    EXPECT_EQ(Itens(F), QStringList{"Objeto 6|Shift+Alt+F1"});
    // Aceita is still true from the first call, so the handler has to set it to false itself.
    G->LinksDragOver(nullptr, &Arvore, 0, 0, dsDragMove, Aceita);
    EXPECT_FALSE(Aceita);  // already linked

    // Scripted in advance, because Execute below does not return until the modal window is closed.
    Script.ExpectModal().Do([](TModalWindow& W) {
        TLiveWindow Janela(W);
        // The sorted descriptions: "Cadastros\Objeto 1", "Cadastros\Objeto 10", ...
        Janela.PressKey(VK_DOWN);
        Janela.Close(mrOk);
    });
    F->ActLinks()->Execute();
    ASSERT_EQ(Itens(F).size(), 2);
    EXPECT_EQ(Linhas(G->Hash()).size(), 2);
}

// During a drag Qt hands the moves and the release to the widget that started it.
void Rato(QEvent::Type Tipo, QWidget* Receptor, const QPoint& Global) {
    // Follows Qt's convention: a move names no button but reports the left one as held, while a
    // release names the left button and reports none held.
    const Qt::MouseButton Botao = Tipo == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons Botoes = Tipo == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    // The event goes to the tree, yet the point lies over the other form, so the local position
    // may fall outside the receiver.
    QMouseEvent E(Tipo, Receptor->mapFromGlobal(QPointF(Global)), QPointF(Global), Botao, Botoes, Qt::NoModifier);
    QApplication::sendEvent(Receptor, &E);
}

TEST_P(nUtilFavoritosTest, AMenuNodeDroppedOnTheFavouritesButtonBecomesALink) {
    TnFrmVisual* F = NovoForm(AcaoForm);
    // The two forms sit side by side, this one from 0 to 600 and the other from 620, so nothing
    // covers the button at the drop point.
    F->SetBounds(0, 0, 600, 300);
    F->Show();
    TToolButton* Links = nullptr;
    for (Integer I = 0; I < F->nToolBar()->ButtonCount(); ++I) {
        if (F->nToolBar()->Buttons(I)->Name() == QLatin1String("ToolBtnLinks")) {
            Links = F->nToolBar()->Buttons(I);
        }
    }
    ASSERT_NE(Links, nullptr);
    ASSERT_TRUE(Links->Visible());
    TForm Outro(nullptr);
    Outro.SetBounds(620, 0, 200, 200);
    auto* Arvore = new TTreeView(&Outro);
    Arvore->SetParent(&Outro);
    Arvore->SetAlign(alClient);
    TTreeNode* No = Arvore->Items()->Add(nullptr, QStringLiteral("Objeto 6"));
    No->SetData(static_cast<TObject*>(Acoes[5]));
    No->SetSelected(true);
    Outro.Show();
    // Lets Qt finish showing and laying out both windows, since the button's screen position is
    // read next.
    QApplication::processEvents();
    QWidget* Botao = Links->Widget();
    const QPoint NoBotao = Botao->mapToGlobal(Botao->rect().center());
    // One full drag: start on the tree, move over the button, release there. A failed ASSERT
    // leaves only this lambda, not the test.
    const auto Soltar = [&] {
        rtl::BeginDrag(Arvore);
        ASSERT_TRUE(rtl::Dragging());
        Rato(QEvent::MouseMove, Arvore->Widget(), NoBotao);
        Rato(QEvent::MouseButtonRelease, Arvore->Widget(), NoBotao);
        EXPECT_FALSE(rtl::Dragging());
    };
    // Without the right the button takes nothing (and nothing is raised).
    Direitos.Links = 1;
    Soltar();
    EXPECT_EQ(Itens(F), QStringList{"<links vazio>"});
    // The form stays open and the same gesture now works, so the right is asked anew for each
    // drag.
    Direitos.Links = 56;
    Soltar();
    EXPECT_EQ(Itens(F), QStringList{"Objeto 6|Shift+Alt+F1"});
    EXPECT_EQ(Linhas(Gerente(F)->Hash()).size(), 1);
    // Already a link: refused.
    Soltar();
    EXPECT_EQ(Linhas(Gerente(F)->Hash()).size(), 1);
    // A form let go of keeps no drag handlers on its button.
    Gerente(F)->SetForm(nullptr);
    EXPECT_FALSE(Links->OnDragOver.Assigned());
    EXPECT_FALSE(Links->OnDragDrop.Assigned());
    F->Hide();
}

// Two menu actions of one hash: the second is reported and loading goes on.
TEST_P(nUtilFavoritosTest, DuplicateHashesAreReportedOnceEachWhileLoading) {
    // Gives actions 4 and 10 the hash of action 3. It must happen before PegarUtilFavorito below,
    // which loads the menu's actions.
    Acoes[3]->SetHash(Acoes[2]->GerarHash());
    Acoes[9]->SetHash(Acoes[2]->GerarHash());
    // The messages are expected in the order of the menu's list, so "Objeto 4" is reported before
    // "Objeto 10".
    for (const char* Objeto : {"Objeto 4", "Objeto 10"}) {
        testutil::ExpectMessage(Script,
                                QStringLiteral("TnUtilFavorito.CarregarActions\r\nCadastros\\%1\r\nEListError Duplicates not allowed")
                                    .arg(QLatin1String(Objeto)),
                                QStringLiteral("button0"));
    }
    TnUtilFavorito* U = nUtilFavoritos::PegarUtilFavorito();
    // Fourteen actions less the two refused ones.
    EXPECT_EQ(U->Descricoes().Count(), 12);
    // The first action with a hash keeps it.
    EXPECT_EQ(U->ProcurarHash(Acoes[2]->GerarHash()), Acoes[2]);
    // The last action comes after both refused ones, so finding it shows that loading went on to
    // the end.
    EXPECT_EQ(U->ProcurarHash(Acoes[13]->GerarHash()), Acoes[13]);
}

// The organiser: Page Up moves the current record up, Ctrl+Del deletes it, Esc closes; the rows
// are stored with SEQ 1, 2, ... and the menu shows them at once.
TEST_P(nUtilFavoritosTest, TheOrganiserReordersAndDeletesAndTheMenuFollows) {
    TnFrmVisual* F = NovoForm(AcaoForm);
    TnGerenteFavorito* G = Gerente(F);
    for (int I = 0; I < 3; ++I) {
        G->Adicionar(Acoes[std::size_t(I)]);
    }
    auto* Organizar = dynamic_cast<TCustomAction*>(F->FindComponent(QStringLiteral("ActOrganizar")));
    // The window is driven from inside the modal loop that Organizar->Execute() starts, so its
    // script has to be queued before that call.
    Script.ExpectModal().Do([this](TModalWindow& W) {
        auto* O = dynamic_cast<TnFrmFavoritos*>(&W);
        ASSERT_NE(O, nullptr);
        EXPECT_EQ(O->Caption(), QStringLiteral("Manutenção dos favoritos"));
        EXPECT_TRUE(O->actAdicionar->Visible());
        TnClientDataSet* D = O->nClientDataSet;
        EXPECT_FALSE(D->FieldByName(QStringLiteral("ACTION"))->Visible());
        EXPECT_EQ(D->FieldByName(QStringLiteral("DESCR"))->DisplayLabel(), QStringLiteral("Descrição"));
        EXPECT_EQ(D->RecordCount(), 3);
        // Starts on "Objeto 3". Two Page Up presses carry it over 2 and then 1, giving the order
        // 3, 1, 2.
        D->Last();
        TLiveWindow Janela(W);
        Janela.PressKey(VK_PRIOR);
        Janela.PressKey(VK_PRIOR);
        // Goes back to the first record, so the checks below prove where the row now stands and
        // not just where the cursor was.
        D->First();
        EXPECT_EQ(D->FieldByName(QStringLiteral("DESCR"))->AsString(), QStringLiteral("Cadastros\\Objeto 3"));
        // The hidden ACTION field carries the link's hash as text, and it must move together with
        // the description.
        EXPECT_EQ(D->FieldByName(QStringLiteral("ACTION"))->AsString(), QString::number(Acoes[2]->GerarHash()));
        Janela.PressKey(VK_ESCAPE);
    });
    Organizar->Execute();
    EXPECT_EQ(Linhas(G->Hash()), (QList<QList<qint64>>{{1, Acoes[2]->GerarHash()}, {2, Acoes[0]->GerarHash()},
                                                       {3, Acoes[1]->GerarHash()}}));
    // Shortcuts belong to positions, not to links: "Objeto 3" takes over F1 and the other two
    // shift down.
    EXPECT_EQ(Itens(F), (QStringList{"Objeto 3|Shift+Alt+F1", "Objeto 1|Shift+Alt+F2", "Objeto 2|Shift+Alt+F3"}));

    Script.ExpectModal().Do([](TModalWindow& W) {
        TLiveWindow Janela(W);
        // Nothing is selected first, so the record deleted is the one the window opens on, "Objeto
        // 3" at the top.
        Janela.PressKey(VK_DELETE, TShiftState{ssCtrl});
        Janela.PressKey(VK_ESCAPE);
    });
    Organizar->Execute();
    EXPECT_EQ(Itens(F), (QStringList{"Objeto 1|Shift+Alt+F1", "Objeto 2|Shift+Alt+F2"}));
    EXPECT_EQ(Linhas(G->Hash()).size(), 2);

    // The tool bar's buttons, tied to the actions; the last column fills the grid less 20.
    Script.ExpectModal().Do([](TModalWindow& W) {
        auto* O = dynamic_cast<TnFrmFavoritos*>(&W);
        ASSERT_NE(O, nullptr);
        QStringList Botoes;
        // The order found here, Adicionar, Excluir, Acima, Abaixo, Fechar, gives the indexes 0 to
        // 4 used for the clicks below.
        for (Integer I = 0; I < O->nToolBar->ButtonCount(); ++I) {
            TToolButton* B = O->nToolBar->Buttons(I);
            Botoes << B->Caption() + u'/' + B->Hint() + u'/' + (B->Visible() ? u'v' : u'-');
        }
        EXPECT_EQ(Botoes.join(u'|').toStdString(),
                  "Adicionar//v|Excluir/Excluir favorito/v|Acima/Mover favorito para cima/v|"
                  "Abaixo/Mover favorito para baixo/v|Fechar/Fechar/v");
        TnDBGrid* G = O->nDBGrid;
        ASSERT_GT(G->Columns()->Count(), 0);
        EXPECT_EQ(G->Columns()->Items(G->Columns()->Count() - 1)->Width(), G->Width() - 20);
        // The buttons run their actions: down, then delete the first row.
        TnClientDataSet* D = O->nClientDataSet;
        // The rows are "Objeto 1" and "Objeto 2". Moving the first one down puts 2 on top, and
        // deleting the top row then leaves only 1.
        D->First();
        O->nToolBar->Buttons(3)->Click();
        D->First();
        EXPECT_EQ(D->FieldByName(QStringLiteral("DESCR"))->AsString(), QStringLiteral("Cadastros\\Objeto 2"));
        O->nToolBar->Buttons(1)->Click();
        EXPECT_EQ(D->RecordCount(), 1);
        O->nToolBar->Buttons(4)->Click();
    });
    Organizar->Execute();
    EXPECT_EQ(Itens(F), (QStringList{"Objeto 1|Shift+Alt+F1"}));

    // Rows come only through "Adicionar".
    TnFrmFavoritos Solto;
    // Appending directly to the dataset ends in the silent abort, even in an organiser opened
    // without a favourites manager.
    EXPECT_THROW(Solto.nClientDataSet->Append(), EAbort);
    Direitos.Links = 1;
    // No modal window is scripted here, so the right has to be refused before the organiser is
    // shown.
    EXPECT_THROW(Organizar->Execute(), EnDireitoUsuario);
}
