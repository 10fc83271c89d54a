// Tree builders: an action list turned into a main menu and a tree view, its levels found by
// text, ordered by menu index or text, the events, the error of a failing node and wrong objects.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <memory>
#include <string>

#include "forms/nUtilArvore.h"
#include "platform/rtl/Exceptions.h"
#include "platform/widgets/ActnList.h"
#include "platform/widgets/Forms.h"
#include "tests/support/MessageScript.h"
#include "tests/support/TestUtil.h"
#include "ui/nActionList_U.h"
#include "ui/nFraProgresso_U.h"
#include "ui/nGauge_U.h"
#include "ui/nLabel_U.h"
#include "ui/nMainMenu_U.h"
#include "ui/nTreeView_U.h"

namespace {

// Checks what the builders produce by comparing whole texts. Each test adds actions through the
// fixture and runs a manager made of a list reader and a tree adapter. It then prints the
// resulting items as indented lines, so a wrong caption, depth, position or order index shows in
// one comparison. Where sort keys are equal, the expected texts rely on the order in which the
// actions were added. The form owns the shared components, and building adds to whatever the
// target already holds.
std::string S(const QString& Texto) {
    return Texto.toStdString();
}

// One line per item, two blanks per level: caption, "/" and the order index, and the image
// index in brackets when it is set.
void Descrever(TMenuItem* Pai, int Nivel, QStringList& Linhas) {
    for (int I = 0; I < Pai->Count(); ++I) {
        TMenuItem* Item = Pai->Items(I);
        // Only TnMenuItem carries an order index. A plain TMenuItem fails the cast and prints "?",
        // as "&Arquivo/?" does in the design-time test.
        auto* nItem = dynamic_cast<TnMenuItem*>(Item);
        QString Linha = QString(Nivel * 2, u' ') + Item->Caption() + u'/' +
                        (nItem != nullptr ? QString::number(nItem->OrdemIndex()) : QStringLiteral("?"));
        // An image index of 0 is still printed; only a negative one counts as unset. An item
        // "Novo" at level 2 with order 0 and image 264 becomes four blanks and "Novo/0[264]".
        if (Item->ImageIndex() >= 0) {
            Linha += u'[' + QString::number(Item->ImageIndex()) + u']';
        }
        Linhas << Linha;
        // Going down right after the item's own line lists children before the next sibling, in
        // the order in which the menu shows them.
        Descrever(Item, Nivel + 1, Linhas);
    }
}

std::string Menu(TMainMenu* M) {
    QStringList Linhas;
    // Items() is the invisible root, so its children are level 0 and the root gets no line. An
    // empty menu gives an empty string.
    Descrever(M->Items(), 0, Linhas);
    return S(Linhas.join(u'\n'));
}

void Descrever(TTreeNode* Primeiro, int Nivel, QStringList& Linhas) {
    // A null first node ends the walk at once, which covers both an empty tree and the children of
    // a leaf. Image indexes are not printed here, so a tree's text equals the menu's text without
    // its brackets.
    for (TTreeNode* No = Primeiro; No != nullptr; No = No->getNextSibling()) {
        auto* nNo = dynamic_cast<TnTreeNode*>(No);
        Linhas << QString(Nivel * 2, u' ') + No->Text() + u'/' +
                      (nNo != nullptr ? QString::number(nNo->OrdemIndex()) : QStringLiteral("?"));
        Descrever(No->getFirstChild(), Nivel + 1, Linhas);
    }
}

std::string Arvore(TTreeView* T) {
    QStringList Linhas;
    Descrever(T->Items()->GetFirstNode(), 0, Linhas);
    return S(Linhas.join(u'\n'));
}

class ArvoreTest : public testutil::TScriptedFixture {
protected:
    void SetUp() override {
        // The form owns the components created below. Lista, MainMenu and TreeView are plain
        // pointers that are valid only while it lives.
        Form = std::make_unique<TForm>();
        Lista = new TnActionList(Form.get());
        MainMenu = new TnMainMenu(Form.get());
        TreeView = new TnTreeView(Form.get());
        TreeView->SetParent(Form.get());
    }
    void TearDown() override {
        // The form and its components go first, while the base fixture is still set up. The raw
        // pointers dangle from here on, so nothing may use them after this line.
        Form.reset();
        testutil::TScriptedFixture::TearDown();
    }

    // Adds one action to the list. Categoria is a path with "\" between levels, and a number at
    // the start of a level gives that level's order index: "010 Cadastros" is the level
    // "Cadastros" with index 10. MenuIndex orders the action's own item.
    TnAction* Acao(const QString& Caption, const QString& Categoria, Integer MenuIndex = 0) {
        auto* A = new TnAction(Form.get());
        // The counter gives act1, act2 and so on, because two components of one owner may not
        // share a name.
        A->SetName(QStringLiteral("act%1").arg(++Contador));
        A->SetCaption(Caption);
        A->SetCategory(Categoria);
        A->SetMenuIndex(MenuIndex);
        // The action joins the list with its caption, category and index already set. The order of
        // the Acao calls thus becomes the list order that equal keys fall back on.
        A->SetActionList(Lista);
        return A;
    }
    // Takes over the adapter and joins it to a new list reader. The manager owns both, but not the
    // action list or the target, which stay with the form.
    std::unique_ptr<TnGerenteArvore> Gerente(std::unique_ptr<TnArvore> Adaptador, TObject* Destino,
                                             TnTipoAddOrdenado Tipo) {
        auto G = std::make_unique<TnGerenteArvore>(std::make_unique<TnListaActionList>(), std::move(Adaptador));
        G->SetObjLista(Lista);
        G->SetObjArvore(Destino);
        // The order is a property of the adapter, which was moved into the manager, so it is
        // reached through the manager.
        G->Arvore()->SetTipoAddOrdenado(Tipo);
        return G;
    }
    // The manager is a temporary that dies at the end of the statement; the generated items
    // outlive it. The menu is not cleared first, so a test that calls this twice must clear it in
    // between.
    std::string GerarMenu(TnTipoAddOrdenado Tipo = ntasOrdemIndex) {
        Gerente(std::make_unique<TnArvoreMainMenu>(), MainMenu, Tipo)->Gerar();
        return Menu(MainMenu);
    }
    std::string GerarArvore(TnTipoAddOrdenado Tipo = ntasOrdemIndex) {
        Gerente(std::make_unique<TnArvoreTreeView>(), TreeView, Tipo)->Gerar();
        return Arvore(TreeView);
    }

    std::unique_ptr<TForm> Form;
    TnActionList* Lista = nullptr;
    TnMainMenu* MainMenu = nullptr;
    TnTreeView* TreeView = nullptr;
    // Increased before use, and starts at 0 for each test, as the framework builds a new fixture
    // object every time.
    int Contador = 0;
};

// In "020 -Clientes" the "-" after the number asks for a separator before the level, and both get
// index 20. "Bancos" has menu index 0 and so comes first. The tree adapter makes no node for the
// separator, and only items below the top level of the menu carry an image.
TEST_F(ArvoreTest, ASeparatorLevelIsALineInMenusAndNothingInTrees) {
    Acao(QStringLiteral("Bancos"), QStringLiteral("010 Cadastros"));
    Acao(QStringLiteral("Novo"), QStringLiteral("010 Cadastros\\020 -Clientes"));
    EXPECT_EQ(GerarMenu(),
              "Cadastros/10\n"
              "  Bancos/0[264]\n"
              "  -/20[264]\n"
              "  Clientes/20[264]\n"
              "    Novo/0[264]");
    EXPECT_EQ(GerarArvore(),
              "Cadastros/10\n"
              "  Bancos/0\n"
              "  Clientes/20\n"
              "    Novo/0");
}

TEST_F(ArvoreTest, ChildrenFollowTheChosenOrderAndEqualKeysKeepTheListOrder) {
    Acao(QStringLiteral("c"), QStringLiteral("Pai"), 30);
    Acao(QStringLiteral("a"), QStringLiteral("Pai"), 10);
    Acao(QStringLiteral("B"), QStringLiteral("Pai"), 20);
    Acao(QStringLiteral("d"), QStringLiteral("Pai"), 20);
    Acao(QStringLiteral("b"), QStringLiteral("Pai"), 5);
    struct TCaso {
        TnTipoAddOrdenado Tipo;
        const char* Ordem;
    };
    // By index the keys are 30, 10, 20, 20 and 5 in list order; "B" precedes "d" at 20 because it
    // was added first. ntasNenhum leaves the children as they were added.
    const TCaso Casos[] = {
        {ntasOrdemIndex, "b/5 a/10 B/20 d/20 c/30"},
        {ntasText, "a/10 B/20 b/5 c/30 d/20"},  // "B" and "b" are equal: list order
        {ntasNenhum, "c/30 a/10 B/20 d/20 b/5"},
    };
    for (const TCaso& C : Casos) {
        // Both targets are emptied before each case, since a build adds to what is there and the
        // items of the previous order would remain.
        MainMenu->Items()->Clear();
        TreeView->Items()->Clear();
        // Each blank in Ordem becomes a line break and an indent: "b/5 a/10" turns into two child
        // lines under "Pai/0". The captions in the table must therefore hold no blanks.
        const std::string Esperado = "Pai/0\n  " + QString::fromLatin1(C.Ordem).replace(u' ', QStringLiteral("\n  ")).toStdString();
        EXPECT_EQ(Arvore(TreeView), "");
        EXPECT_EQ(GerarArvore(C.Tipo), Esperado) << C.Ordem;
        // With the image marks taken out, the menu must match the very text expected of the tree,
        // so one table serves both adapters.
        QString SemImagem = QString::fromStdString(GerarMenu(C.Tipo));
        EXPECT_EQ(S(SemImagem.remove(QStringLiteral("[264]"))), Esperado) << C.Ordem;
    }
}

// The actions come as 30, 20 and 10, so list order cannot pass for sorted order. "Grupo" ties with
// "Vinte" at 20 and goes after it because it came later. Its separator has the same index and must
// land between the two, not before "Vinte".
TEST_F(ArvoreTest, ASeparatorStaysDirectlyBeforeItsLevelAmongEqualIndexes) {
    Acao(QStringLiteral("Trinta"), QStringLiteral("Pai"), 30);
    Acao(QStringLiteral("Vinte"), QStringLiteral("Pai"), 20);
    Acao(QStringLiteral("Dez"), QStringLiteral("Pai"), 10);
    Acao(QStringLiteral("Item"), QStringLiteral("Pai\\020 -Grupo"), 1);
    EXPECT_EQ(GerarMenu(),
              "Pai/0\n"
              "  Dez/10[264]\n"
              "  Vinte/20[264]\n"
              "  -/20[264]\n"
              "  Grupo/20[264]\n"
              "    Item/1[264]\n"
              "  Trinta/30[264]");
}

// The first category creates the node with index 10, and later spellings find that node, so the
// 020 is dropped. Only levels are looked up: an action always adds an item, which is why "Três"
// appears twice. "Topo" has no category and goes to the top level, where its index 5 puts it
// before 10 although it was added last.
TEST_F(ArvoreTest, LevelsAreFoundByTextAndItemsAreNeverMerged) {
    Acao(QStringLiteral("Um"), QStringLiteral("010 &Cadastros"));
    Acao(QStringLiteral("Dois"), QStringLiteral("cadastros\\"));           // "&", case, trailing "\"
    Acao(QStringLiteral("Três"), QStringLiteral("020 Cadastros\\Clientes"));  // the node keeps 10
    Acao(QStringLiteral("Três"), QStringLiteral("CADASTROS\\clientes"));
    Acao(QStringLiteral("Topo"), QString(), 5);
    EXPECT_EQ(GerarMenu(),
              "Topo/5\n"
              "&Cadastros/10\n"
              "  Um/0[264]\n"
              "  Dois/0[264]\n"
              "  Clientes/0[264]\n"
              "    Três/0[264]\n"
              "    Três/0[264]");
    EXPECT_EQ(GerarArvore(),
              "Topo/5\n"
              "&Cadastros/10\n"
              "  Um/0\n"
              "  Dois/0\n"
              "  Clientes/0\n"
              "    Três/0\n"
              "    Três/0");
}

// A plain TMenuItem has no order index and is sorted as 0. So -5 goes before it, and an equal 0
// goes after it. The category "arquivo" also finds it by text, despite the "&" and the capital,
// and no second level is made.
TEST_F(ArvoreTest, AMenuItemPlacedAtDesignTimeCountsAsOrderZero) {
    auto* Arquivo = new TMenuItem(Form.get());
    Arquivo->SetCaption(QStringLiteral("&Arquivo"));
    MainMenu->Items()->Add(Arquivo);
    Acao(QStringLiteral("Antes"), QString(), -5);
    Acao(QStringLiteral("Depois"), QString(), 0);
    Acao(QStringLiteral("Sair"), QStringLiteral("arquivo"), 0);  // under the design-time item
    EXPECT_EQ(GerarMenu(),
              "Antes/-5\n"
              "&Arquivo/?\n"
              "  Sair/0[264]\n"
              "Depois/0");
    // The generated items belong to their parents: freeing the menu frees them all.
    EXPECT_EQ(MainMenu->Items()->Items(0)->Owner(), MainMenu);
    // A nested item is owned by its direct parent item, while a top-level one is owned by the
    // menu.
    EXPECT_EQ(Arquivo->Items(0)->Owner(), Arquivo);
}

TEST_F(ArvoreTest, EventsRefuseItemsGiveParentsAndReceiveTheNodes) {
    Acao(QStringLiteral("Recusado"), QStringLiteral("Cadastros"));
    TnAction* Movido = Acao(QStringLiteral("Movido"), QStringLiteral("Outro\\Lugar"));
    Acao(QStringLiteral("Normal"), QStringLiteral("Cadastros"));
    auto* Destino = new TnMenuItem(MainMenu);
    Destino->SetCaption(QStringLiteral("Destino"));
    MainMenu->Items()->Add(Destino);

    QStringList Depois;
    // The manager is kept in a variable here, because the handlers are set on it before Gerar and
    // one of them compares Sender with it.
    auto G = Gerente(std::make_unique<TnArvoreMainMenu>(), MainMenu, ntasOrdemIndex);
    // Called before anything is created for an action, with no parent and with permission granted.
    // Setting Pai replaces the category path, so "Outro\Lugar" is not built for "Movido". Clearing
    // Pode leaves the action out.
    G->OnAntesCriar = [&](TObject* Sender, TObject* Origem, TObject*& Pai, bool& Pode) {
        EXPECT_EQ(Sender, G.get());
        EXPECT_EQ(Pai, nullptr);
        EXPECT_TRUE(Pode);
        const QString Caption = static_cast<TnAction*>(Origem)->Caption();
        Pode = Caption != QLatin1String("Recusado");
        if (Origem == Movido) {
            Pai = Destino;
        }
    };
    // Called once the node hangs in the menu, since its parent can already be read. It reports the
    // items of actions only: "Cadastros" is created on the way and does not appear in Depois.
    G->OnDepoisCriar = [&](TObject*, TObject* Origem, TObject* No) {
        auto* Item = dynamic_cast<TMenuItem*>(No);
        // A failed ASSERT returns from this lambda only; the build and the rest of the test go on.
        ASSERT_NE(Item, nullptr);
        Depois << static_cast<TnAction*>(Origem)->Caption() + u'=' + Item->Caption() + u'@' +
                      Item->Parent()->Caption();
    };
    G->Gerar();
    EXPECT_EQ(S(Depois.join(u',')), "Movido=Movido@Destino,Normal=Normal@Cadastros");
    EXPECT_EQ(Menu(MainMenu),
              "Destino/0\n"
              "  Movido/0[264]\n"
              "Cadastros/0\n"
              "  Normal/0[264]");  // a refused item creates not even its path
}

// A tree adapter whose nodes cannot be created, which records the progress frame meanwhile.
class TArvoreQuebrada : public TnArvoreMainMenu {
public:
    TObject* Add(TObject* ANoPai, const QString& AText, Integer AOrdemIndex) override {
        // The progress frame exists only during a build, so it has to be read from inside a call
        // the build makes. Outside one the pointer is null.
        if (TnFraProgresso* Fra = nFraProgresso_U::FraProgressoPadrao()) {
            Maximo = Fra->pgTotal->MaxValue();
            Legenda = Fra->lblTotal->Caption();
        }
        // Fails for the action's item, not for its category. By then the level "Cadastros" has
        // been added, and it stays in the menu after the error.
        if (AText == QLatin1String("Clientes")) {
            throw Exception(QStringLiteral("conflito"));
        }
        return TnArvoreMainMenu::Add(ANoPai, AText, AOrdemIndex);
    }
    // Static because the manager owns the adapter and the test keeps no pointer to it. A value
    // still at -1 would mean that no progress frame was seen during the build.
    inline static Integer Maximo = -1;
    inline static QString Legenda;
};

TEST_F(ArvoreTest, ANodeThatCannotBeCreatedStopsTheBuildWithTheActionInTheMessage) {
    Acao(QStringLiteral("Bancos"), QString());
    Acao(QStringLiteral("Clientes"), QStringLiteral("Cadastros"));
    Acao(QStringLiteral("Depois"), QString());
    auto G = Gerente(std::make_unique<TArvoreQuebrada>(), MainMenu, ntasOrdemIndex);
    EXPECT_EQ(S(testutil::RaisedMessage([&] { G->Gerar(); })),
              "Erro ao adicionar menu na árvore. Verifique na geração da action \"Clientes\" (método "
              "GerarPrincAction) se o path setado em AAction.Category conflita com a categoria  de outra "
              "action.");
    // The maximum is the number of actions in the list, 3, although the build stops at the second
    // one.
    EXPECT_EQ(TArvoreQuebrada::Maximo, 3);
    EXPECT_TRUE(TArvoreQuebrada::Legenda.startsWith(QStringLiteral("Criando árvore..."))) << S(TArvoreQuebrada::Legenda);
    // The frame must be gone after the exception too, not only after a build that ends normally.
    EXPECT_EQ(nFraProgresso_U::FraProgressoPadrao(), nullptr);
    EXPECT_EQ(Menu(MainMenu), "Bancos/0\nCadastros/0");  // the rest is left out
}

// Reading one child's text fails: the searched text is shown, and the search goes on.
class TArvoreIlegivel : public TnArvoreMainMenu {
public:
    QString GetText(TObject* ANo) override {
        auto* Item = static_cast<TMenuItem*>(ANo);
        // Only this one caption fails; other nodes are read by the base class, so a search can
        // still find them.
        if (Item->Caption() == QStringLiteral("Ilegível")) {
            throw Exception(QStringLiteral("ilegível"));
        }
        return TnArvoreMainMenu::GetText(ANo);
    }
};

TEST_F(ArvoreTest, AChildThatCannotBeReadIsReportedAndPassedOver) {
    auto* Ilegivel = new TnMenuItem(MainMenu);
    Ilegivel->SetCaption(QStringLiteral("Ilegível"));
    MainMenu->Items()->Add(Ilegivel);
    Acao(QStringLiteral("Um"), QStringLiteral("Cadastros"));
    // The top level is searched twice for "Cadastros", and each search meets the unreadable item
    // once. No third message is expected, because "Um" goes into the new level, which has no
    // unreadable child.
    Script.ExpectMessage(QStringLiteral("Cadastros")).Answer(mrOk);
    Script.ExpectMessage(QStringLiteral("Cadastros")).Answer(mrOk);  // PegarNoPai, then AddNoPai
    Gerente(std::make_unique<TArvoreIlegivel>(), MainMenu, ntasNenhum)->Gerar();
    EXPECT_EQ(Menu(MainMenu), "Ilegível/0\nCadastros/0\n  Um/0[264]");
}

TEST_F(ArvoreTest, WrongObjectsAreRefusedByName) {
    auto* Lista2 = new TActionList(Form.get());
    TnGerenteArvore Menus(std::make_unique<TnListaActionList>(), std::make_unique<TnArvoreMainMenu>());
    TnGerenteArvore Arvores(std::make_unique<TnListaActionList>(), std::make_unique<TnArvoreTreeView>());
    struct TCaso {
        // The call is stored, not made, so that its exception is raised inside RaisedMessage and
        // can be compared there.
        std::function<void()> Definir;
        const char* Mensagem;
    };
    // The message names the base class the adapter or reader accepts and the class actually given,
    // or "nil" when there is no object.
    const TCaso Casos[] = {
        {[&] { Menus.SetObjLista(MainMenu); }, "Objeto 'TActionList' esperado, mas 'TnMainMenu' encontrado."},
        {[&] { Menus.SetObjLista(nullptr); }, "Objeto 'TActionList' esperado, mas 'nil' encontrado."},
        {[&] { Menus.SetObjArvore(Lista2); }, "Objeto 'TMainMenu' esperado, mas 'TActionList' encontrado."},
        {[&] { Menus.SetObjArvore(TreeView); }, "Objeto 'TMainMenu' esperado, mas 'TnTreeView' encontrado."},
        {[&] { Arvores.SetObjArvore(MainMenu); }, "Objeto 'TTreeView' esperado, mas 'TnMainMenu' encontrado."},
    };
    for (const TCaso& C : Casos) {
        EXPECT_EQ(S(testutil::RaisedMessage(C.Definir)), C.Mensagem);
    }
    EXPECT_EQ(Menus.ObjLista(), nullptr);  // a refused object is not kept
    EXPECT_EQ(Menus.ObjArvore(), nullptr);
    // A plain TMainMenu and TActionList do.
    auto* Plano = new TMainMenu(Form.get());
    // The same manager that refused five lines of wrong objects must still accept good ones; a
    // refusal leaves it usable.
    Menus.SetObjLista(Lista2);
    Menus.SetObjArvore(Plano);
    EXPECT_EQ(Menus.Lista()->Lista(), Lista2);
    EXPECT_EQ(Menus.Arvore()->Arvore(), Plano);

    // A manager never given its tree refuses to place the items instead of failing on nil.
    Acao(QStringLiteral("Sem árvore"), QStringLiteral("Pai"));
    TnGerenteArvore SemMenu(std::make_unique<TnListaActionList>(), std::make_unique<TnArvoreMainMenu>());
    TnGerenteArvore SemView(std::make_unique<TnListaActionList>(), std::make_unique<TnArvoreTreeView>());
    // Pointers are listed because a manager owns its parts through unique_ptr and cannot be copied
    // into the list.
    for (TnGerenteArvore* G : {&SemMenu, &SemView}) {
        G->SetObjLista(Lista);
        EXPECT_TRUE(testutil::RaisedMessage([&] { G->Gerar(); })
                        .startsWith(QStringLiteral("Erro ao adicionar menu na árvore. Verifique na geração da action "
                                                   "\"Sem árvore\"")));
    }

    // Here the adapter works without a manager. For "-" it returns null and leaves the tree empty,
    // which is how separators vanish from trees.
    TnArvoreTreeView Adaptador;
    Adaptador.SetArvore(TreeView);
    EXPECT_EQ(Adaptador.Add(nullptr, QStringLiteral("-"), 10), nullptr);
    EXPECT_EQ(TreeView->Items()->Count(), 0);
}

TEST_F(ArvoreTest, DeepLongAndEmptyLevelsBuildNodes) {
    QStringList Niveis;
    for (int I = 0; I < 100; ++I) {
        // Gives "0 N0", "1 N1" up to "99 N99": each level carries its own number as order index,
        // and the texts differ at every depth.
        Niveis << QStringLiteral("%1 N%1").arg(I);
    }
    Acao(QStringLiteral("Fundo"), Niveis.join(u'\\'));
    // The path is two backslashes. It splits into three empty parts, and the trailing one is
    // dropped, which leaves two levels without text above the item.
    Acao(QStringLiteral("Vazio"), QStringLiteral("\\\\"));
    const QString Longo(1000, u'x');
    Acao(QStringLiteral("Longo"), Longo);
    GerarMenu();
    TMenuItem* Item = MainMenu->Items();
    int Profundidade = 0;
    // Follows first children until the next one is the action's item. Each step passes one level,
    // so 100 steps mean that no level was lost or merged.
    while (Item->Count() > 0 && Item->Items(0)->Caption() != QLatin1String("Fundo")) {
        Item = Item->Items(0);
        ++Profundidade;
    }
    EXPECT_EQ(Profundidade, 100);
    // Stops the test if the count is wrong, since the lines below index these items directly. All
    // three top-level items have index 0 and so keep the list order.
    ASSERT_EQ(MainMenu->Items()->Count(), 3);
    TMenuItem* Vazio = MainMenu->Items()->Items(1);  // two levels of empty text
    EXPECT_EQ(S(Vazio->Caption()), "");
    ASSERT_EQ(Vazio->Count(), 1);
    EXPECT_EQ(S(Vazio->Items(0)->Items(0)->Caption()), "Vazio");
    EXPECT_EQ(MainMenu->Items()->Items(2)->Caption(), Longo);
    // Ordering by text makes the empty and the 1000-character captions take part in the sort;
    // finding "Fundo" shows that the build got through.
    EXPECT_NE(GerarArvore(ntasText).find("Fundo"), std::string::npos);
}

}  // namespace
