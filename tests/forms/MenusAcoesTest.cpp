// The main menu built from an action list, the report pop-ups and the exit control.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/nUtil/Modos.h"
#include "core/nUtilConfig.h"
#include "data/connection/nDMConexao_U.h"
#include "data/nDataInicializacao.h"
#include "forms/nFormsInicializacao.h"
#include "forms/nUtilForm.h"
#include "platform/os/Process.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Menus.h"
#include "tests/support/MessageScript.h"
#include "tests/support/TestUtil.h"
#include "ui/nActionList_U.h"
#include "ui/nFrm_U.h"
#include "ui/nMainMenu_U.h"

namespace {

// Turns the text into a UTF-8 std::string, so expectations can compare with plain literals and
// print readable text when they fail.
std::string S(const QString& Texto) {
    return Texto.toStdString();
}

// Gives the tests a public way to DefinirDireito, so an action gets its right from the test
// itself.
class TAcao : public TnAction {
public:
    explicit TAcao(TComponent* AOwner = nullptr) : TnAction(AOwner) {}
    void Fixar(Word Valor) { DefinirDireito(Valor); }
};

// A main form with a list of its own, apart from the fixture's Lista. Once it is the application's
// main form, CarregarActionListPrincipal is expected to pick this list.
class TFrmMenuTeste : public TnFrm, public InFrmMenu {
public:
    TFrmMenuTeste() : TnFrm(nullptr) {
        Lista = new TnActionList(this);
        Lista->SetName(QStringLiteral("nActionListDireitos"));
    }
    TnActionList* Lista;
};

// Captions of the items under Pai, "|"-joined; a sub-menu as caption + "[...]".
QString Arvore(TMenuItem* Pai) {
    QStringList Partes;
    for (int I = 0; I < Pai->Count(); ++I) {
        TMenuItem* Item = Pai->Items(I);
        // The recursion ends at items without children. A separator prints as its caption, "-", so
        // a menu Cad with B, a line and D reads "Cad[B|-|D]".
        Partes << (Item->Count() > 0 ? Item->Caption() + u'[' + Arvore(Item) + u']' : Item->Caption());
    }
    return Partes.join(u'|');
}

// Lista is the list under test and Dono owns the actions that Acao creates. Menu is filled only by
// a test that needs a main form.
class MenusAcoesTest : public testutil::TScriptedFixture {
protected:
    void SetUp() override {
        // SetUp repeats both calls for each test of the process, so running them again has to be
        // harmless.
        nData::Inicializar();
        nForms::Inicializar();
        Lista = std::make_unique<TnActionList>(nullptr);
        Dono = std::make_unique<TComponent>(nullptr);
    }
    void TearDown() override {
        // The application holds a plain pointer to the form, so it has to let go before Menu is
        // destroyed.
        rtl::Application().SetMainForm(nullptr);
        Menu.reset();
        // Lista takes the actions it owns with it, such as the copies made for a pop-up. The
        // actions owned by Dono go after the lists they were attached to.
        Lista.reset();
        Dono.reset();
        testutil::TScriptedFixture::TearDown();
    }
    // The returned action belongs to Dono and lives until TearDown, so callers must not delete it.
    // Without AList it joins the fixture's Lista.
    TAcao* Acao(const QString& ANome, const QString& ACaption, const QString& ACategoria, Word ADireito,
                TnActionList* AList = nullptr) {
        auto* A = new TAcao(Dono.get());
        A->SetName(ANome);
        A->SetCaption(ACaption);
        A->SetCategory(ACategoria);
        A->SetActionList(AList != nullptr ? AList : Lista.get());
        A->Fixar(ADireito);
        return A;
    }
    // The setting is the mere existence of an empty file in the program folder. The configuration
    // is restarted after each change so that the new state of the file is taken up.
    static void CriarMenuTodos(bool Ligado) {
        const QString Marca = QDir(rtl::ProgramFolder()).filePath(QStringLiteral("CriarMenu.Todos"));
        if (Ligado) {
            testutil::WriteAll(Marca, "");
        } else {
            QFile::remove(Marca);
        }
        nUtilConfig::ReiniciarConfig();
    }

    std::unique_ptr<TnActionList> Lista;
    std::unique_ptr<TComponent> Dono;
    std::unique_ptr<TFrmMenuTeste> Menu;
};

TEST_F(MenusAcoesTest, TheMainMenuShowsTheActionsWithARightMarkedAndSeparated) {
    // Right 2 keeps A out of the menu, while 1 and 56 let the other actions in.
    Acao(QStringLiteral("actA"), QStringLiteral("A"), QStringLiteral("Cad"), 2);
    TAcao* B = Acao(QStringLiteral("actB"), QStringLiteral("B"), QStringLiteral("Cad"), 1);
    TAcao* C = Acao(QStringLiteral("actC"), QStringLiteral("C"), QStringLiteral("Cad"), 56);
    // C no longer depends on a right, and this shows in its image: 264, against 143 for B with
    // right 1.
    C->SetControlaDireito(false);
    TAcao* D = Acao(QStringLiteral("actD"), QStringLiteral("D"), QStringLiteral("Cad"), 56);
    D->SetMenuSeparador(true);
    // MenuIndex orders the items and is no absolute position: D with 5 and F with 9 follow B and
    // C, which set none, and land at positions 3 and 4.
    D->SetMenuIndex(5);
    D->SetImageIndex(7);
    TAcao* E = Acao(QStringLiteral("actE"), QStringLiteral("E"), QStringLiteral("Cad"), 56);
    // E has the same right as D and F, so only this switch can explain its absence from the tree.
    E->SetCriarMenu(false);
    TAcao* F = Acao(QStringLiteral("actF"), QStringLiteral("F"), QStringLiteral("Cad"), 56);
    F->SetMenuIndex(9);

    TnMainMenu Principal(nullptr);
    nUtilForm::GerarMenuAcoes(Lista.get(), &Principal);
    // A is dropped for its right and E for its switch. The line before D comes from its
    // MenuSeparador.
    EXPECT_EQ(S(Arvore(Principal.Items())), "Cad[B|C|-|D|F]");
    TMenuItem* Cad = Principal.Items()->Items(0);
    EXPECT_EQ(Cad->Items(0)->Action(), B);
    EXPECT_EQ(B->ImageIndex(), 143);
    EXPECT_EQ(C->ImageIndex(), 264);
    // An image set beforehand is kept; B and C, which had none set, were given theirs while the
    // menu was built.
    EXPECT_EQ(D->ImageIndex(), 7);
    EXPECT_EQ(Cad->Items(3)->Action(), D);
    EXPECT_TRUE(Cad->Items(2)->IsLine());
}

TEST_F(MenusAcoesTest, CriarMenuTodosGivesEveryActionWithARightAnItemNamedByIt) {
    Acao(QStringLiteral("actA"), QStringLiteral("A"), QStringLiteral("Cad"), 2);
    TAcao* B = Acao(QStringLiteral("actB"), QStringLiteral("B"), QString(), 1);
    // B has neither a category nor a wish for an item, yet the marker file must still bring it
    // into the menu.
    B->SetCriarMenu(false);
    Acao(QStringLiteral("actC"), QStringLiteral("C"), QStringLiteral("Cad"), 56);
    CriarMenuTodos(true);
    TnMainMenu Principal(nullptr);
    nUtilForm::GerarMenuAcoes(Lista.get(), &Principal);
    // Switched off right after the menu is built, because the file lies in the program folder and
    // would change the menus of later tests.
    CriarMenuTodos(false);
    // A stays out even now, as its right is 2. The action's name follows the caption in brackets,
    // as in "C (actC)".
    EXPECT_EQ(S(Arvore(Principal.Items())), "Sem Categoria[B (actB)]|Cad[C (actC)]");
    // The substitute category is written back to the action, not just shown in the menu.
    EXPECT_EQ(S(B->Category()), "Sem Categoria");
}

TEST_F(MenusAcoesTest, WithoutLoadedReportsEachNameGetsAPlaceholderItem) {
    TPopupMenu Popup(nullptr);
    // No names means nothing to add and False. The exact tree checked below also proves that this
    // call left no item behind.
    EXPECT_FALSE(nUtilForm::AdicionarRelatoriosPopup(&Popup, {}, Lista.get(), {}));
    EXPECT_TRUE(nUtilForm::AdicionarRelatoriosPopup(&Popup, {QStringLiteral("R"), QStringLiteral("S")}, Lista.get(), {}));
    EXPECT_EQ(S(Arvore(Popup.Items())), "R {relatórios não abertos}|S {relatórios não abertos}");
}

TEST_F(MenusAcoesTest, LoadedReportsAreCopiedFromTheMainList) {
    Menu = std::make_unique<TFrmMenuTeste>();
    rtl::Application().SetMainForm(Menu.get());
    // The pop-up asks for "R1" and the action is called "actR1": the report's name is the action's
    // name without "act".
    TAcao* Modelo = Acao(QStringLiteral("actR1"), QStringLiteral("Relatório 1"), QStringLiteral("Rel"), 56, Menu->Lista);
    Modelo->SetMenuIndex(3);
    // Must follow SetMainForm, since the list is looked for in the main form.
    nUtilForm::CarregarActionListPrincipal();
    ASSERT_EQ(nUtilForm::ActionListPrincipal(), Menu->Lista);

    TnDMConexao Conexao(nullptr);
    Conexao.CarregarRelatorios = true;
    nDMConexao_U::nDMConexao = &Conexao;
    struct TRestaurar {
        // Restaurar is declared after Conexao and so destroyed before it. The global pointer is
        // cleared while the module still exists, even when an ASSERT leaves the test early.
        ~TRestaurar() { nDMConexao_U::nDMConexao = nullptr; }
    } Restaurar;

    int Executou = 0;
    struct TAlvo : TObject {
        // A local struct cannot reach the test's local variables, so the counter comes in through
        // a pointer.
        int* Contador = nullptr;
        void Executar(TObject*) { ++*Contador; }
    } Alvo;
    Alvo.Contador = &Executou;
    // Scripted before the call, because the message for the unknown report opens while the pop-up
    // is being filled.
    testutil::ExpectMessage(Script, QStringLiteral("Relatório \"Nada\" não encontrado!"), QStringLiteral("button0"));
    TPopupMenu Popup(nullptr);
    EXPECT_TRUE(nUtilForm::AdicionarRelatoriosPopup(&Popup, {QStringLiteral("R1"), QStringLiteral("Nada")}, Lista.get(),
                                                    MakeEvent(&Alvo, &TAlvo::Executar)));
    // Only R1 gets an item. The missing report is announced and skipped, and the result is still
    // True.
    ASSERT_EQ(Popup.Items()->Count(), 1);
    auto* Copia = dynamic_cast<TnAction*>(Popup.Items()->Items(0)->Action());
    ASSERT_NE(Copia, nullptr);
    EXPECT_NE(Copia, Modelo);
    // Modelo belongs to Dono and the copy to Lista, so both can carry the name "actR1", and the
    // copy is freed with Lista.
    EXPECT_EQ(Copia->Owner(), Lista.get());
    EXPECT_EQ(Copia->ActionList(), Lista.get());
    EXPECT_EQ(S(Copia->Name()), "actR1");
    EXPECT_EQ(S(Copia->Caption()), "Relatório 1");
    EXPECT_EQ(Copia->MenuIndex(), 3);
    EXPECT_FALSE(Copia->ControlaDireito());
    EXPECT_EQ(S(Popup.Items()->Items(0)->Caption()), "Relatório 1");
    // Calls the event directly, which proves that the handler passed to AdicionarRelatoriosPopup
    // sits on the copy.
    Copia->OnExecute(Copia);
    EXPECT_EQ(Executou, 1);
}

TEST_F(MenusAcoesTest, RepeatedPopupCaptionsButTheLastGetTheirCategory) {
    struct TCaso {
        std::vector<std::pair<const char*, const char*>> Itens;  // caption, category
        const char* Esperado;
    };
    // "A" and "&A" count as equal, and so do "A" and "a". The prefix is the last part of the
    // category without its leading number: "010 Cadastros\020 Pessoas" gives "Pessoas A". The last
    // of the equal captions stays as it is.
    const std::vector<TCaso> Casos = {
        {{{"A", "010 Cadastros\\020 Pessoas"}, {"B", "Outros"}, {"&A", "Outros"}}, "Pessoas A|B|&A"},
        {{{"A", "X\\Um"}, {"a", "X\\Dois"}, {"A", "X\\Tres"}}, "Um A|Dois a|A"},
        {{{"A", "X"}, {"B", "Y"}}, "A|B"},
    };
    for (const TCaso& C : Casos) {
        TPopupMenu Popup(nullptr);
        TComponent Acoes(nullptr);
        for (const auto& [Caption, Categoria] : C.Itens) {
            auto* A = new TAcao(&Acoes);
            A->SetCaption(QString::fromUtf8(Caption));
            A->SetCategory(QString::fromUtf8(Categoria));
            auto* Item = new TMenuItem(&Popup);
            // The item gets no caption of its own; it shows the one of its action.
            Item->SetAction(A);
            Popup.Items()->Add(Item);
        }
        nUtilForm::DiferenciarItensPopup(&Popup);
        EXPECT_EQ(S(Arvore(Popup.Items())), C.Esperado);
        // A second pass leaves marked items alone.
        nUtilForm::DiferenciarItensPopup(&Popup);
        EXPECT_EQ(S(Arvore(Popup.Items())), C.Esperado);
    }
}

TEST_F(MenusAcoesTest, TheExitControlCountsBlocksFromAnyThreadAndWarnsBelowZero) {
    // The counter is static and shared by the whole process, so the figures below hold only if it
    // starts at 0.
    ASSERT_TRUE(TnControleSair::PodeSair());
    TnControleSair::PermitirSairNao();
    TnControleSair::PermitirSairNao();
    // Two openings less one closing leave 1, so leaving is still blocked.
    TnControleSair::PermitirSairSim();
    EXPECT_FALSE(TnControleSair::PodeSair());
    TnControleSair::PermitirSairSim();
    EXPECT_TRUE(TnControleSair::PodeSair());

    // Runners of outside programs open and close blocks off the main thread.
    constexpr int Threads = 8, Vezes = 2000;
    // Makes 8 * 2000 = 16000 calls of Passo and joins the threads before returning, so the checks
    // that follow see the final count.
    auto Rodar = [&](void (*Passo)()) {
        std::vector<std::thread> T;
        for (int I = 0; I < Threads; ++I) {
            T.emplace_back([Passo] {
                for (int J = 0; J < Vezes; ++J) {
                    Passo();
                }
            });
        }
        for (auto& X : T) {
            X.join();
        }
    };
    Rodar(&TnControleSair::PermitirSairNao);
    EXPECT_FALSE(TnControleSair::PodeSair());
    // Closes exactly as often as the first run opened. A lost update in either run would leave the
    // count off 0 or bring up a warning that the script does not expect.
    Rodar(&TnControleSair::PermitirSairSim);
    EXPECT_TRUE(TnControleSair::PodeSair());

    // One more closing than openings: the warning, and the counter stays at 0.
    const QString Aviso = QStringLiteral(
        "Problema com o Controle de Saída do Sistema, isso não afetará o uso do sistema você pode ter problemas "
        "apenas para fecha-lo. Favor enviar por email para o suporte\r\nTnControleSair.FControles < 0");
    testutil::ExpectMessage(Script, Aviso, QStringLiteral("button0"));
    TnControleSair::PermitirSairSim();
    EXPECT_TRUE(TnControleSair::PodeSair());
    // Shows that the count was put back to 0: from -1 this opening would only reach 0, and
    // PodeSair would still be True.
    TnControleSair::PermitirSairNao();
    EXPECT_FALSE(TnControleSair::PodeSair());
    TnControleSair::PermitirSairSim();
    EXPECT_TRUE(TnControleSair::PodeSair());

    // Closed once too often off the main thread: the warning waits for the main loop.
    std::thread([] { TnControleSair::PermitirSairSim(); }).join();
    EXPECT_TRUE(TnControleSair::PodeSair());
    // Scripted only after the thread has ended, since the message may not appear before
    // processEvents runs on the main thread.
    testutil::ExpectMessage(Script, Aviso, QStringLiteral("button0"));
    QCoreApplication::processEvents();
}

}  // namespace
