// TnStringGridDisplayer: the search words marked where found (an item's own "$" untouched), the
// rows of active categories and items with the limit's "more" row, the height and the place
// under the edit, and the edit's and the grid's keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QTest>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/Keys.h"
#include "platform/rtl/Exceptions.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/nEdit_U.h"
#include "ui/nStringGridDisplayer_U.h"

namespace {

// Checks a list of suggestions shown in a string grid under an edit. The test items and categories
// implement the interfaces the list reads, and running an item raises a counter kept in its
// category. The fixture nests the edit in a panel, a scroll box and the main form, so expected
// positions are sums of known offsets. Display fills and places the grid, whose rows the tests
// then read; keys arrive through KeyDown for the edit and as Qt key events for the focused grid.
struct TItemTeste : IItemSugestao, IAtivavel, IExecutavel {
    TItemTeste(QString ATexto, bool AAtivo, int* AExecucoes) : FTexto(std::move(ATexto)), FAtivo(AAtivo), Execucoes(AExecucoes) {}
    QString Texto() const override { return FTexto; }
    bool Ativo() const override { return FAtivo; }
    void Executar() override { ++*Execucoes; }
    QString FTexto;
    bool FAtivo;
    // Points at the counter of the category that holds the item and is not owned here.
    int* Execucoes;
};

// A category that owns its items and counts their runs. It must stay at one address once it has
// items, since each item keeps a pointer to Execucoes; the tests hold it by shared_ptr.
struct TCategoriaTeste : ICategoriaSugestao, IAtivavel {
    explicit TCategoriaTeste(QString ACaption, bool AAtivo = true) : FCaption(std::move(ACaption)), FAtivo(AAtivo) {}
    QString Caption() const override { return FCaption; }
    Integer Count() const override { return static_cast<Integer>(Itens.size()); }
    // Index must lie in 0..Count()-1, as it is not checked; the category goes on owning the item
    // returned.
    IItemSugestao* Item(Integer Index) const override { return Itens[Index].get(); }
    bool Ativo() const override { return FAtivo; }
    // Returns the category itself, so that calls can be chained.
    TCategoriaTeste& Com(const QString& Texto, bool Ativo = true) {
        Itens.push_back(std::make_unique<TItemTeste>(Texto, Ativo, &Execucoes));
        return *this;
    }
    QString FCaption;
    bool FAtivo;
    int Execucoes = 0;
    std::vector<std::unique_ptr<TItemTeste>> Itens;
};

// Active items but no IAtivavel of its own: never shown.
struct TCategoriaSemAtivavel : ICategoriaSugestao {
    QString Caption() const override { return "Sem"; }
    Integer Count() const override { return 0; }
    IItemSugestao* Item(Integer) const override { return nullptr; }
};

// Fixture with the nested controls and a list limited to ten items for each category.
class StringGridDisplayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Principal = std::make_unique<TForm>();
        Principal->SetBounds(0, 0, 800, 600);
        // The list takes the room it has from the application's main form, so the test form has to
        // stand in for it.
        rtl::Application().SetMainForm(Principal.get());
        Caixa = new TScrollBox(Principal.get());
        Caixa->SetParent(Principal.get());
        // These offsets add up: seen from the scroll box, the edit is at 30 + 50 = 80 from the
        // left and 40 + 10 = 50 from the top.
        Caixa->SetBounds(10, 20, 780, 560);
        Painel = new TPanel(Principal.get());
        Painel->SetParent(Caixa);
        Painel->SetBounds(30, 40, 500, 100);
        Edit = new TnEdit(Principal.get());
        Edit->SetParent(Painel);
        Edit->SetBounds(50, 10, 150, 21);
    }
    void TearDown() override {
        // The list goes first, while the edit and the grid's parent still exist. The application
        // then lets go of the main form before the fixture destroys it.
        Lista.reset();
        rtl::Application().SetMainForm(nullptr);
    }
    // Names the items after the caption with a number from 1: "Um" with 3 items gives Um1, Um2 and
    // Um3.
    std::shared_ptr<TCategoriaTeste> Categoria(const QString& Caption, int Itens, bool Ativo = true) {
        auto C = std::make_shared<TCategoriaTeste>(Caption, Ativo);
        for (int I = 0; I < Itens; ++I) {
            C->Com(Caption + QString::number(I + 1));
        }
        return C;
    }
    // Reads the grid's first column from top to bottom, category rows included.
    QStringList Linhas() {
        QStringList L;
        for (Integer I = 0; I < Lista->StringGrid()->RowCount(); ++I) {
            L << Lista->StringGrid()->Cells(0, I);
        }
        return L;
    }
    std::unique_ptr<TForm> Principal;
    TScrollBox* Caixa = nullptr;
    TPanel* Painel = nullptr;
    TnEdit* Edit = nullptr;
    std::unique_ptr<TnStringGridDisplayer> Lista = std::make_unique<TnStringGridDisplayer>(10);
};

TEST(StringGridDisplayerMarcas, SearchWordsAreMarkedWhereFoundAndTheTextDrawsAsItStands) {
    using TTrechos = std::vector<std::pair<QString, bool>>;
    struct TCaso {
        QString Texto;
        QString Busca;
        QString Palavra;
        Integer Termos;
        TTrechos Trechos;
    };
    // In the first case the words are found regardless of case and of their order, with the "i"
    // between them left plain. In "Ana Ana" both words first occur at the start, so they share one
    // mark and the second Ana stays plain. The term count is the number of words searched for,
    // found or not: "xyz" counts 1 and a blank search 0.
    const std::vector<TCaso> Casos{
        {"Mariana Silva", "ana mar", "$Mar$i$ana$ Silva", 2, {{"Mar", true}, {"i", false}, {"ana", true}, {" Silva", false}}},
        {"R$ 1.200,00", "1.200", "R$ $1.200$,00", 1, {{"R$ ", false}, {"1.200", true}, {",00", false}}},
        {"Ana Ana", "ana an", "$Ana$ Ana", 2, {{"Ana", true}, {" Ana", false}}},
        {"Silva", "xyz", "Silva", 1, {{"Silva", false}}},
        {"Silva", "", "Silva", 0, {{"Silva", false}}},
        {"Silva", "   ", "Silva", 0, {{"Silva", false}}},
    };
    for (const TCaso& C : Casos) {
        const TnRecTermos Rec = TnStringGridDisplayer::MarcarTermos(C.Texto, C.Busca);
        EXPECT_EQ(Rec.Palavra, C.Palavra) << C.Texto.toStdString() << " / " << C.Busca.toStdString();
        EXPECT_EQ(Rec.NumeroTermos, C.Termos) << C.Texto.toStdString();
        // Trechos gives the same split as pairs of text and found flag. With no marker in the
        // text, the "$" of "R$ 1.200,00" cannot be taken for one.
        EXPECT_EQ(TnStringGridDisplayer::Trechos(C.Texto, C.Busca), C.Trechos) << C.Texto.toStdString();
    }
}

TEST_F(StringGridDisplayerTest, ActiveCategoriesAndItemsUpToTheLimitWithTheMoreRow) {
    auto Clientes = Categoria("Cliente", 12);
    auto Inativa = Categoria("Inativa", 2, false);
    auto Produtos = std::make_shared<TCategoriaTeste>("Produto");
    Produtos->Com("Caneta").Com("Lápis", false).Com("Borracha");
    // The inactive category and the one without IAtivavel must add no row, not even their caption.
    Lista->Display(Edit, {Clientes, Inativa, std::make_shared<TCategoriaSemAtivavel>(), Produtos}, "  cli ");
    // The search text is kept trimmed and in capitals.
    EXPECT_EQ(Lista->TextoParcial(), "CLI");
    const QStringList L = Linhas();
    // Cliente's caption, its first 10 of 12 items and the "..." row, then Produto's caption and
    // its 2 active items: 15 rows.
    ASSERT_EQ(L.size(), 1 + 10 + 1 + 1 + 2);
    EXPECT_EQ(L[0], "Cliente");
    // Item rows end in three spaces and caption rows do not.
    EXPECT_EQ(L[1], "Cliente1   ");
    EXPECT_EQ(L[10], "Cliente10   ");
    EXPECT_EQ(L[11], "...   ");
    EXPECT_EQ(L[12], "Produto");
    EXPECT_EQ(L.mid(13), QStringList({"Caneta   ", "Borracha   "}));
    EXPECT_TRUE(Lista->Visible());
    EXPECT_TRUE(Lista->StringGrid()->Visible());
    // Row 0 is a caption, so the selection starts on the first item.
    EXPECT_EQ(Lista->StringGrid()->Row(), 1);
    // Two caption rows of 20, thirteen rows of 16 (10 items, the "..." row and 2 items) and 20
    // more: 40 + 208 + 20 = 268.
    EXPECT_EQ(Lista->StringGrid()->Height(), 20 * 2 + 16 * 13 + 20);

    // No limit: every active item.
    Lista->SetMaximoItensPorCategoria(0);
    Lista->Display(Edit, {Clientes}, "x");
    // One caption and 12 items; without a limit there is no "..." row.
    EXPECT_EQ(Linhas().size(), 13);
}

TEST_F(StringGridDisplayerTest, NothingToSuggestKeepsItHiddenAndAMissingParentRaises) {
    // Three ways to have nothing to show: a category without items, no category, and an inactive
    // category that does have items.
    Lista->Display(Edit, {Categoria("Vazia", 0)}, "a");
    EXPECT_FALSE(Lista->Visible());
    EXPECT_FALSE(Lista->StringGrid()->Visible());
    Lista->Display(Edit, {}, "");
    EXPECT_FALSE(Lista->Visible());
    Lista->Display(Edit, {Categoria("Inativa", 3, false)}, "a");
    EXPECT_FALSE(Lista->Visible());
    try {
        Lista->Display(nullptr, {Categoria("Um", 1)}, "a");
        // Reached only if Display returns normally, which fails the test.
        FAIL() << "no parent";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "TnStringGridDisplayer: Objeto pai não pode ser nullo!");
    }
    // A large category without limit.
    Lista->SetMaximoItensPorCategoria(0);
    Lista->Display(Edit, {Categoria("Muitos", 10000)}, "muitos 9999");
    // One caption and 10000 items. The search text does not filter the rows, it only decides which
    // words are marked.
    EXPECT_EQ(Lista->StringGrid()->RowCount(), 10001);
}

TEST_F(StringGridDisplayerTest, PlacedUnderTheEditInTheScrollBoxMovedLeftAtTheEdgeAndCutToTheForm) {
    Lista->Display(Edit, {Categoria("Um", 3)}, "um");
    TStringGrid* Grid = Lista->StringGrid();
    // The grid's parent is the scroll box and not the edit's panel, which is just 100 high.
    EXPECT_EQ(Grid->Parent(), Caixa);
    EXPECT_EQ(Grid->Left(), 30 + 50);
    // The edit's top within the scroll box, 40 + 10, plus its height of 21: the grid starts at 71,
    // right below it.
    EXPECT_EQ(Grid->Top(), 40 + 10 + 21);
    EXPECT_EQ(Grid->Width(), 400);

    // Past the main form's right edge: its right side lines up with the edit's.
    Edit->SetLeft(420);
    Lista->Display(Edit, {Categoria("Um", 3)}, "um");
    EXPECT_EQ(Grid->Left(), 30 + 420 + 150 - 400);

    // Taller than the form leaves: cut to the form's height - top - 100.
    Edit->SetLeft(50);
    Lista->SetMaximoItensPorCategoria(0);
    // By the sum used above, 60 items would need 20 + 960 + 20 = 1000. The form leaves 600 - 71 -
    // 100 = 429.
    Lista->Display(Edit, {Categoria("Muitos", 60)}, "m");
    EXPECT_EQ(Grid->Height(), 600 - Grid->Top() - 100);
}

TEST_F(StringGridDisplayerTest, TheEditsAndTheGridsKeysMoveRunAndGiveTheFocusBack) {
    Principal->Show();
    // Qt gives the keyboard focus only within the active window, and the focus checks below depend
    // on it.
    QApplication::setActiveWindow(Principal->Widget());
    Edit->SetFocus();
    auto Um = Categoria("Um", 3);
    Lista->Display(Edit, {Um}, "um");
    TStringGrid* Grid = Lista->StringGrid();
    // Calls the list's handler directly, as a key pressed in the edit would.
    auto Tecla = [this](Word Key) { Lista->KeyDown(Edit, Key, {}); };

    Tecla(VK_ESCAPE);
    EXPECT_FALSE(Lista->Visible());
    // Down on the hidden list shows it again, moves from row 1 to row 2 and hands the focus to the
    // grid.
    Tecla(VK_DOWN);
    EXPECT_TRUE(Lista->Visible());
    EXPECT_EQ(Grid->Row(), 2);
    EXPECT_TRUE(Grid->Focused());
    // Escape in the grid: back to the edit, and leaving the grid hides it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(Edit->Focused());
    EXPECT_FALSE(Lista->Visible());

    // Up on the first row and Down on the last give the focus back too.
    for (const auto& [Linha, Tecla2] : {std::pair{1, Qt::Key_Up}, std::pair{3, Qt::Key_Down}}) {
        Lista->Display(Edit, {Um}, "um");
        Grid->SetRow(Linha);
        Tecla(Linha == 1 ? VK_UP : VK_DOWN);  // edit: moves, list visible
        Grid->SetFocus();
        // The key below goes to whichever widget has the focus, so without this check it could
        // miss the grid.
        ASSERT_TRUE(Grid->Focused());
        QTest::keyClick(QApplication::focusWidget(), Tecla2);
        EXPECT_TRUE(Edit->Focused()) << Linha;
    }

    // Leaving the grid for another control hides it.
    Lista->Display(Edit, {Um}, "um");
    Grid->SetFocus();
    ASSERT_TRUE(Lista->Visible());
    Edit->SetFocus();
    EXPECT_FALSE(Lista->Visible());
    EXPECT_FALSE(Grid->Visible());

    // Enter runs the selected item, clears the edit and hides the list; on a category row only
    // the last two.
    Edit->SetText("um");
    Lista->Display(Edit, {Um}, "um");
    // Display has selected row 1, so Enter runs the first item.
    Tecla(VK_RETURN);
    EXPECT_EQ(Um->Execucoes, 1);
    EXPECT_EQ(Edit->Text(), QString());
    EXPECT_FALSE(Lista->Visible());
    Lista->Display(Edit, {Um}, "um");
    // Row 0 is the caption, so Enter has no item to run and the counter stays at 1.
    Grid->SetRow(0);
    Tecla(VK_RETURN);
    EXPECT_EQ(Um->Execucoes, 1);
}

}  // namespace

namespace {

// Compares pictures of a single row drawn under different searches, so it needs no knowledge of
// fonts or colours.
TEST_F(StringGridDisplayerTest, AnItemDrawsItsFoundWordsBoldAndTheRestAsWithoutSearch) {
    auto Nomes = std::make_shared<TCategoriaTeste>("Nomes");
    Nomes->Com("Mariana Silva").Com("R$ 1.200,00");
    Principal->Show();
    const auto Linha = [&](const QString& Busca, Integer Row) {
        Lista->Display(Edit, {Nomes}, Busca);
        // Row 1 selects 2 and row 2 selects 1, so the selection's colours stay out of the picture.
        Lista->StringGrid()->SetRow(2 - Row + 1);  // the other row selected
        QApplication::processEvents();
        const QImage Tudo = Lista->StringGrid()->Widget()->grab().toImage();
        // Rows start at 20 + 16 * (Row - 1). Starting one pixel lower and taking 14 of the 16
        // leaves the row's edges out: row 2 is cut from y = 37 to 50.
        return Tudo.copy(0, 20 + 16 * (Row - 1) + 1, 380, 14);
    };
    const QImage Sem = Linha("zzz", 1);
    const QImage Com = Linha("mar", 1);
    EXPECT_NE(Sem, Com) << "Mar in bold";
    // Whatever the search does not find draws as without one; a "$" of the text draws too.
    EXPECT_EQ(Linha("zzz", 2), Linha("", 2));
    // The price is found right after "R$ ", so the row must look different from the one drawn
    // without a search.
    EXPECT_NE(Linha("1.200", 2), Linha("", 2));
}

}  // namespace
