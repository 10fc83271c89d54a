// The rights editor hosted in a visual form, offscreen: the tree of a small catalogue, the frame
// of the selected node, folders' common values and images, clicks on a frame, F6 to siblings,
// the list of the same right in every module with F7, the quiz export; then, on embedded
// Firebird and PostgreSQL, a group's rows read into the tree and written back.
#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "core/nUtil/Modos.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/datasets/nDMSQLDataSet_U.h"
#include "data/nDataInicializacao.h"
#include "forms/nFormsInicializacao.h"
#include "forms/nFrmVisual_U.h"
#include "frames/nFramesInicializacao.h"
#include "platform/db/FDConnection.h"
#include "platform/widgets/ActnList.h"
#include "platform/widgets/DesktopInteraction.h"
#include "tests/data/ModuloConexaoTeste.h"
#include "tests/support/MessageScript.h"
#include "tests/support/TestUtil.h"
#include "tests/users/ModulosTeste.h"
#include "ui/nActionList_U.h"
#include "ui/nListView_U.h"
#include "ui/nRadioButton_U.h"
#include "ui/nRadioGroup_U.h"
#include "ui/nTreeView_U.h"
#include "users/nDMDireitoUsuario_U.h"
#include "users/nDadosDireito_U.h"
#include "users/nFraDireitoUsuario_U.h"
#include "users/nGerenteDadosTreeView_U.h"

namespace {

// A frame class that cannot be created.
class TFraQuebrado : public TnFraDireitoUsuario {
    TARNEX_CLASS(TFraQuebrado, TnFraDireitoUsuario)
public:
    // The exception leaves after the base part is built, so C++ destroys that part again and no
    // object comes back. The fixture registers the class as type 7 to check that the editor goes
    // on without that frame, leaving its slot in Ctrls null.
    explicit TFraQuebrado(TComponent* AOwner = nullptr) : TnFraDireitoUsuario(AOwner) {
        throw Exception(QStringLiteral("sem recursos"));
    }
};

}  // namespace

TARNEX_IMPLEMENT_CLASS(TFraQuebrado) {}

namespace {

using modulosteste::TTabelaModulos;

// One row of the catalogue, which the fixtures turn into an action. Tag is the type of the right
// and indexes the registry: 0 three-state, 1 data entry, 2 company filter, 7 the broken frame.
// Categoria is a path split at the backslash: the module title first, then folders whose leading
// order number sorts them and is not shown.
struct TAcaoTeste {
    const char* Nome;
    const char* Categoria;
    const char* Caption;
    int Tag;
    // False keeps the action out of the tree altogether, as with "Livre".
    bool Controla = true;
    // False keeps the right in the tree but out of the quiz export, as with "Inclusao" of module
    // 2.
    bool Menu = true;
};

// Modules 2 and 3 of a small catalogue.
const TAcaoTeste Catalogo[] = {
    {"mod002Z_actCli", "Título 2\\01 Cadastros", "Clientes", 1},
    {"mod002Z_actFor", "Título 2\\01 Cadastros", "Fornecedores", 1},
    {"mod002Z_actCliRel", "Título 2\\01 Cadastros", "Lista de clientes", 0},
    {"mod002Z_dirInclusao", "Título 2\\Dados", "Inclusao", 2, true, false},
    {"mod002Z_actRel", "Título 2\\02 Relatórios\\01 Mensais", "Balancete", 0},
    {"mod002Z_actInterno", "Título 2\\usointerno", "Interno", 0},
    {"mod002Z_actLivre", "Título 2\\01 Cadastros", "Livre", 0, false},
    {"mod002Z_actQuebrado", "Título 2\\03 Outros", "Quebrado", 7},
    {"mod003Z_actCli", "Título 3\\01 Cadastros", "Clientes", 1},
    {"mod003Z_dirInclusao", "Título 3\\01 Cadastros", "Inclusao", 2},
};

// Hosts the editor without a database. SetUp only fills the action list; each test calls Criar
// itself, before it uses the tree, the frames or the helpers that look up nodes.
class nGerenteDadosTreeViewTest : public testutil::TScriptedFixture {
protected:
    static void SetUpTestSuite() {
        nData::Inicializar();
        nForms::Inicializar();
        nFrames::Inicializar();
    }
    void SetUp() override {
        // The registry is global, so it is rebuilt from nothing before the extra type is added.
        nDadosDireito_U::LimparTiposDireito();
        nDadosDireito_U::RegistrarTiposDireito();
        // The standard types take 0 to 6, so 7 is the first free number. Its values are plain
        // words; only its frame fails.
        nDadosDireito_U::SetDireitoUsuarioClass(7, TFraQuebrado::StaticClass(), &TnDadosDirWord::ClasseDados);
        Lista.OnGerarHash = TOnGerarHash(&TnDMDireitoUsuario::nActionListGerarHash);
        for (const TAcaoTeste& C : Catalogo) {
            // The list is passed as owner, so the actions are not deleted here.
            auto* A = new TnAction(&Lista);
            A->SetActionList(&Lista);
            A->SetName(QString::fromUtf8(C.Nome));
            A->SetCategory(QString::fromUtf8(C.Categoria));
            A->SetCaption(QString::fromUtf8(C.Caption));
            A->SetTag(C.Tag);
            A->SetControlaDireito(C.Controla);
            A->SetCriarMenu(C.Menu);
        }
    }
    // The controls are released while the form that hosts them still exists, and skipped when a
    // test never called Criar. The registry is then rebuilt without type 7, so that later suites
    // find the seven standard types again.
    void TearDown() override {
        if (Form) {
            G.LimparControles();
        }
        Form.reset();
        nDadosDireito_U::LimparTiposDireito();
        nDadosDireito_U::RegistrarTiposDireito();
        testutil::TScriptedFixture::TearDown();
    }
    void Criar(bool ComLista = true) {
        Form.reset(rtl::CreateForm<TnFrmVisual>(nullptr));
        Form->SetBounds(0, 0, 800, 600);
        Form->Show();
        // The action list, the list view switch and the handler are all in place before
        // CriarControles, which builds the tree from the actions and the list view only if asked
        // to.
        G.SetnActionList(&Lista);
        G.UsarListView = ComLista;
        G.OnChangeDados = [this](TObject*) { ++Mudancas; };
        G.CriarControles(Form.get(), Form.get());
    }
    // The node of a path of texts joined by "\".
    TTreeNode* No(const QString& Caminho) const {
        // Walks every node and compares its full path of shown texts, so folder names are given
        // without their order numbers. A path that is not found gives null: tests of absence use
        // that, while the helpers below dereference the result, so a mistyped path crashes instead
        // of failing a check.
        for (Integer I = 0; I < G.nTreeView->Items()->Count(); ++I) {
            TTreeNode* N = G.nTreeView->Items()->Item(I);
            if (nGerenteDadosTreeView_U::CaminhoNo(N, QStringLiteral("\\")) == Caminho) {
                return N;
            }
        }
        return nullptr;
    }
    // The pointer is borrowed: the value belongs to the node's data and must not be deleted or
    // kept past the tree.
    TnDadosDireito* Valor(const QString& Caminho) const { return TnGerenteDadosTreeView::Dados(No(Caminho))->Direito.get(); }
    // DireitoNo has two uses. Given a value, as here, it assigns it to the node, or to each right
    // below a folder, and refreshes the images; given null, it only returns the value the rights
    // share, or null when they differ.
    void Atribuir(const QString& Caminho, Word V) {
        TnDadosDirWord W;
        W.Direito = V;
        Integer T = -2;
        G.DireitoNo(No(Caminho), T, &W);
    }
    void Selecionar(const QString& Caminho) { G.nTreeView->SetSelected(No(Caminho)); }
    Integer Imagem(const QString& Caminho) const { return No(Caminho)->ImageIndex(); }
    // Ctrls is indexed by type number, so the result lists the types whose frame is showing. Slots
    // without a frame, such as that of type 7, are null and are skipped.
    std::vector<int> Visiveis() const {
        std::vector<int> R;
        for (std::size_t I = 0; I < G.Ctrls.size(); ++I) {
            if (G.Ctrls[I] != nullptr && G.Ctrls[I]->Visible()) {
                R.push_back(static_cast<int>(I));
            }
        }
        return R;
    }
    // Slot 1 holds the data-entry frame because type 1 is registered with that class; the cast is
    // unchecked, so it depends on that registration and on Criar having run.
    TnFraDirUsuCadastro* Cadastro() const { return static_cast<TnFraDirUsuCadastro*>(G.Ctrls[1]); }
    void Clicar(TControl* C) { QTest::mouseClick(C->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 8)); }
    void Tecla(Qt::Key K) { QTest::keyClick(G.nTreeView->Widget(), K); }

    // Members are destroyed in reverse order: the form first, then the editor, and last the action
    // list the editor was given.
    TnActionList Lista;
    TTabelaModulos Modulos{0, 191};
    TnGerenteDadosTreeView G;
    std::unique_ptr<TnFrmVisual> Form;
    int Mudancas = 0;
};

TEST_F(nGerenteDadosTreeViewTest, TreeHoldsTheControlledRightsUnderModuleTitlesAndShowsTheirFrames) {
    Criar();
    ASSERT_EQ(G.nTreeView->Items()->GetFirstNode()->Text(), QStringLiteral("Título 2"));
    EXPECT_EQ(G.nTreeView->Items()->GetFirstNode()->getNextSibling()->Text(), QStringLiteral("Título 3"));
    // Folders by their order numbers, shown without them.
    TTreeNode* Modulo2 = No(QStringLiteral("Título 2"));
    QStringList Pastas;
    for (TTreeNode* C = Modulo2->getFirstChild(); C != nullptr; C = C->getNextSibling()) {
        Pastas << C->Text();
    }
    // "Dados" has no order number and comes ahead of the numbered folders 01, 02 and 03.
    EXPECT_EQ(Pastas, (QStringList{QStringLiteral("Dados"), QStringLiteral("Cadastros"), QStringLiteral("Relatórios"),
                                   QStringLiteral("Outros")}));
    // The order number is dropped at each level of the path, not just at the first.
    EXPECT_NE(No(QStringLiteral("Título 2\\Relatórios\\Mensais\\Balancete")), nullptr);
    // Two different reasons to be left out: the category "usointerno" hides the first action, and
    // Controla = false the second.
    EXPECT_EQ(No(QStringLiteral("Título 2\\usointerno\\Interno")), nullptr);
    EXPECT_EQ(No(QStringLiteral("Título 2\\Cadastros\\Livre")), nullptr);
    // A leaf's value: its type's class, not specified, keyed past the module prefix.
    const TnDadosDireito* Cli = Valor(QStringLiteral("Título 2\\Cadastros\\Clientes"));
    EXPECT_EQ(Cli->Tipo, 1);
    EXPECT_TRUE(Cli->EhNaoEspecificado());
    EXPECT_EQ(Cli->KeyHash, nDadosDireito_U::GerarHash(QStringLiteral("actCli")));
    EXPECT_STREQ(Valor(QStringLiteral("Título 2\\Dados\\Inclusao"))->ClassName(), "TnDadosDirString");

    // Every registered type but the broken one has its frame, hidden, on the panel.
    EXPECT_EQ(G.Ctrls[7], nullptr);
    EXPECT_TRUE(Visiveis().empty());
    Selecionar(QStringLiteral("Título 2\\Cadastros\\Clientes"));
    EXPECT_EQ(Visiveis(), std::vector<int>{1});
    EXPECT_EQ(G.CtrlVisible(), 1);
    Selecionar(QStringLiteral("Título 2\\Dados\\Inclusao"));
    EXPECT_EQ(Visiveis(), std::vector<int>{2});
    // Selecting a right whose frame could not be created still hides the frame of the node
    // selected before.
    Selecionar(QStringLiteral("Título 2\\Outros\\Quebrado"));
    EXPECT_TRUE(Visiveis().empty());
    // Moving the selection fills frames with values, and none of that may count as a change by the
    // user.
    EXPECT_EQ(Mudancas, 0);

    // The visual form's tool buttons and shortcuts.
    TnActionList* Acoes = Form->nActionList();
    ASSERT_NE(Acoes, nullptr);
    // The last of that caption and hint: the form has a "Propriedades" of its own.
    const auto PorCaption = [Acoes](const QString& Caption, const QString& Dica) -> TCustomAction* {
        // The loop runs to the end without stopping at a match, so that the action added last
        // wins.
        TCustomAction* R = nullptr;
        for (int I = 0; I < Acoes->ActionCount(); ++I) {
            auto* A = dynamic_cast<TCustomAction*>(Acoes->Actions(I));
            if (A != nullptr && A->Caption() == Caption && A->Hint() == Dica) {
                R = A;
            }
        }
        return R;
    };
    const struct {
        const char* Caption;
        const char* Dica;
        const char* Atalho;
        int Imagem;
    } Botoes[] = {{"Copiar valor", "Copiar valor para nós irmãos quando forem semelhantes", "F6", 144},
                  {"Copiar valor da lista", "Copiar valor da lista abaixo que são de outros módulos", "F7", 228},
                  {"Propriedades", "Informações adicionais", "Ctrl+F10", 31}};
    for (const auto& B : Botoes) {
        TCustomAction* A = PorCaption(QString::fromUtf8(B.Caption), QString::fromUtf8(B.Dica));
        ASSERT_NE(A, nullptr) << B.Caption;
        EXPECT_EQ(A->ShortCut(), rtl::TextToShortCut(QString::fromLatin1(B.Atalho))) << B.Caption;
        EXPECT_EQ(A->ImageIndex(), B.Imagem) << B.Caption;
    }
    // The export is offered in internal-use mode only.
    EXPECT_EQ(PorCaption(QStringLiteral("Exportar Nós"), QStringLiteral("Informações adicionais")), nullptr);
}

TEST_F(nGerenteDadosTreeViewTest, FoldersShowTheCommonValueAndTextRightsNeverMixThem) {
    Criar();
    Atribuir(QStringLiteral("Título 2\\Cadastros\\Clientes"), 56);
    Atribuir(QStringLiteral("Título 2\\Cadastros\\Fornecedores"), 56);
    // This right is three-state while its two siblings are data entry; the same number still
    // counts as a common value, so the folder gets the image of 56.
    Atribuir(QStringLiteral("Título 2\\Cadastros\\Lista de clientes"), 56);
    EXPECT_EQ(Imagem(QStringLiteral("Título 2\\Cadastros")), 135);
    Atribuir(QStringLiteral("Título 2\\Cadastros\\Fornecedores"), 2);
    EXPECT_EQ(Imagem(QStringLiteral("Título 2\\Cadastros\\Fornecedores")), 134);
    // One sibling now has 2 against 56 in the others, so there is no common value and the folder
    // has no image.
    EXPECT_EQ(Imagem(QStringLiteral("Título 2\\Cadastros")), -1);
    Integer Tipo = 0;
    // With null as the value, the call asks and assigns nothing; null comes back because the
    // rights differ.
    EXPECT_EQ(G.DireitoNo(No(QStringLiteral("Título 2\\Cadastros")), Tipo, nullptr), nullptr);

    // A text right beside a data-entry right: the folder keeps the common value.
    Atribuir(QStringLiteral("Título 3\\Cadastros\\Clientes"), 56);
    // The text is written straight into the value, past DireitoNo, so the node images are not
    // refreshed. That is why the folder's image is worked out with ImagemPasta below and not read
    // from the node.
    auto* Texto = static_cast<TnDadosDirString*>(Valor(QStringLiteral("Título 3\\Cadastros\\Inclusao")));
    Texto->Direito = QStringLiteral("CODIGOEMPRESA=1");
    const TnDadosDireito* Comum = G.DireitoNo(No(QStringLiteral("Título 3\\Cadastros")), Tipo, nullptr);
    ASSERT_NE(Comum, nullptr);
    EXPECT_EQ(Comum->AsInteger(), 56);
    EXPECT_EQ(G.ImagemPasta(No(QStringLiteral("Título 3\\Cadastros"))), 135);

    // Assigning to a folder reaches every right below it.
    Atribuir(QStringLiteral("Título 2\\Cadastros"), 4);
    for (const char* Folha : {"Clientes", "Fornecedores", "Lista de clientes"}) {
        EXPECT_EQ(Valor(QStringLiteral("Título 2\\Cadastros\\") + QString::fromUtf8(Folha))->AsInteger(), 4) << Folha;
    }
    // The leaves get new images along with the value, here the one of 4.
    EXPECT_EQ(Imagem(QStringLiteral("Título 2\\Cadastros\\Clientes")), 136);
}

TEST_F(nGerenteDadosTreeViewTest, ClicksOnTheFrameChangeTheSelectedNodeOrWholeFolder) {
    Criar();
    Selecionar(QStringLiteral("Título 2\\Cadastros\\Clientes"));
    // The path under test runs from the click through the frame's change notice to the selected
    // node's value, its image and its folder's image.
    Clicar(Cadastro()->rbtnCadTotal);
    EXPECT_EQ(Mudancas, 1);
    EXPECT_EQ(Valor(QStringLiteral("Título 2\\Cadastros\\Clientes"))->AsInteger(), 56);
    EXPECT_EQ(Imagem(QStringLiteral("Título 2\\Cadastros\\Clientes")), 135);
    // The siblings still differ.
    EXPECT_EQ(Imagem(QStringLiteral("Título 2\\Cadastros")), -1);

    // A mixed folder shows its first right's frame with nothing selected.
    Selecionar(QStringLiteral("Título 2\\Cadastros"));
    EXPECT_EQ(G.CtrlVisible(), 1);
    EXPECT_FALSE(Cadastro()->rbtnCadTotal->Checked());
    EXPECT_TRUE(Cadastro()->DireitoEhNil());
    // The click writes 2 to all three rights below the folder but notifies once, so the count goes
    // from 1 to 2.
    Clicar(Cadastro()->rbtnCadNenhum);
    EXPECT_EQ(Mudancas, 2);
    for (const char* Folha : {"Clientes", "Fornecedores", "Lista de clientes"}) {
        EXPECT_EQ(Valor(QStringLiteral("Título 2\\Cadastros\\") + QString::fromUtf8(Folha))->AsInteger(), 2) << Folha;
    }
    EXPECT_EQ(Imagem(QStringLiteral("Título 2\\Cadastros")), 134);
}

TEST_F(nGerenteDadosTreeViewTest, F6CopiesToSiblingsOfTheSameTypeWhoseTextDiffers) {
    Criar();
    // Assigning through DireitoNo does not notify, so the single change counted below comes from
    // F6 alone. 24 is 8 + 16, and its image is 140.
    Atribuir(QStringLiteral("Título 2\\Cadastros\\Clientes"), 24);
    Atribuir(QStringLiteral("Título 2\\Cadastros\\Fornecedores"), 56);
    Selecionar(QStringLiteral("Título 2\\Cadastros\\Clientes"));
    G.nTreeView->SetFocus();
    Tecla(Qt::Key_F6);
    EXPECT_EQ(Valor(QStringLiteral("Título 2\\Cadastros\\Fornecedores"))->AsInteger(), 24);
    EXPECT_EQ(Imagem(QStringLiteral("Título 2\\Cadastros\\Fornecedores")), 140);
    // A sibling of another type keeps its value.
    EXPECT_TRUE(Valor(QStringLiteral("Título 2\\Cadastros\\Lista de clientes"))->EhNaoEspecificado());
    EXPECT_EQ(Mudancas, 1);
    // Nothing differs any more: nothing changes, nobody is told.
    Tecla(Qt::Key_F6);
    EXPECT_EQ(Mudancas, 1);
}

TEST_F(nGerenteDadosTreeViewTest, ListShowsTheRightInEveryModuleAndF7CopiesAcrossModules) {
    Criar();
    // The value goes to the module that is not selected, so the list has to show a state of its
    // own for each of its items.
    Atribuir(QStringLiteral("Título 3\\Cadastros\\Clientes"), 8);
    Selecionar(QStringLiteral("Título 2\\Cadastros\\Clientes"));
    TListItems* Itens = G.nListView->Items();
    // Both modules have an action named actCli after their prefix. The two rights share one key,
    // and the list gathers the rights of that key, the selected one first.
    ASSERT_EQ(Itens->Count(), 2);
    EXPECT_EQ(Itens->Item(0)->Caption(), QStringLiteral("Clientes"));
    EXPECT_EQ(Itens->Item(0)->SubItems()->Strings(0), QStringLiteral("Título 2\\Cadastros"));
    EXPECT_EQ(Itens->Item(1)->SubItems()->Strings(0), QStringLiteral("Título 3\\Cadastros"));
    EXPECT_EQ(Itens->Item(1)->ImageIndex(), 137);
    EXPECT_EQ(G.nListView->Columns()->Items(0)->Caption(), QStringLiteral("Legenda"));
    EXPECT_EQ(G.nListView->Columns()->Items(1)->Caption(), QStringLiteral("Categoria"));

    // The ring is built once; from the other module it lists the same two, its own first.
    void* Ring = TnGerenteDadosTreeView::Dados(No(QStringLiteral("Título 2\\Cadastros\\Clientes")))->Proximo;
    // Proximo links a node to the next one of the same key. With two modules, module 2's node
    // points to module 3's, and following the links leads back to the start.
    EXPECT_EQ(Ring, No(QStringLiteral("Título 3\\Cadastros\\Clientes")));
    Selecionar(QStringLiteral("Título 3\\Cadastros\\Clientes"));
    ASSERT_EQ(Itens->Count(), 2);
    EXPECT_EQ(Itens->Item(0)->Data(), No(QStringLiteral("Título 3\\Cadastros\\Clientes")));
    EXPECT_EQ(Itens->Item(1)->Data(), No(QStringLiteral("Título 2\\Cadastros\\Clientes")));

    // F7: the selected item's value to the others.
    G.nListView->SetSelected(Itens->Item(0));
    EXPECT_EQ(G.nTreeView->Selected(), No(QStringLiteral("Título 3\\Cadastros\\Clientes")));
    G.nListView->SetFocus();
    QTest::keyClick(G.nListView->Widget(), Qt::Key_F7);
    // The 8 of module 3 has replaced the unspecified value of module 2, with one notification for
    // the whole copy.
    EXPECT_EQ(Valor(QStringLiteral("Título 2\\Cadastros\\Clientes"))->AsInteger(), 8);
    EXPECT_EQ(Mudancas, 1);
    // Picking the other item selects its node without rebuilding the list.
    G.nListView->SetSelected(Itens->Item(1));
    EXPECT_EQ(G.nTreeView->Selected(), No(QStringLiteral("Título 2\\Cadastros\\Clientes")));
    EXPECT_EQ(Itens->Item(0)->Data(), No(QStringLiteral("Título 3\\Cadastros\\Clientes")));
}

// The export's expected text of one module with its questions.
QByteArray Quiz(const QString& Titulo, const QList<QPair<QString, QString>>& Questoes) {
    // The text is compared byte for byte with the exported file, so the tabs, the CRLF line ends
    // and the blank lines are part of what is expected. The module title becomes the category
    // below $course$/.
    QByteArray R = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<quiz>\r\n\t<question type=\"category\">\r\n\t\t<category>"
                   "\r\n\t\t\t<text>$course$/" +
                   Titulo.toUtf8() + "</text>\r\n\t\t</category>\r\n\t</question>\r\n\r\n";
    // Each pair holds the path shown to the reader and the action's name without its module
    // prefix. The path appears twice, as the question's name and again in its text, and is
    // followed by the internal name. The five answers are fixed, graded 0 to 100 in steps of 25.
    for (const auto& Q : Questoes) {
        R += "\t<question type=\"multichoice\">\r\n\t\t<name>\r\n\t\t\t<text>\r\n\t\t\t\t<![CDATA[" + Q.first.toUtf8() +
             "]]></text>\r\n\t\t</name>\r\n\t\t<questiontext format=\"moodle_auto_format\">\r\n\t\t\t<text>\r\n\t\t\t\t<![CDATA[" +
             Q.first.toUtf8() + "\r\n\r\n Nome Interno: " + Q.second.toUtf8() +
             "]]></text>\r\n\t\t</questiontext>\r\n\t\t<image/>\r\n\t\t<generalfeedback>\r\n\t\t\t<text/>\r\n\t\t"
             "</generalfeedback>\r\n\t\t<defaultgrade>1</defaultgrade>\r\n\t\t<penalty>0.1</penalty>\r\n\t\t<hidden>0"
             "</hidden>\r\n\t\t<shuffleanswers>0</shuffleanswers>\r\n\t\t<single>true</single>\r\n\t\t<shuffleanswers>"
             "false</shuffleanswers>\r\n\t\t<correctfeedback>\r\n\t\t\t<text/>\r\n\t\t</correctfeedback>\r\n\t\t"
             "<partiallycorrectfeedback>\r\n\t\t\t<text/>\r\n\t\t</partiallycorrectfeedback>\r\n\t\t<incorrectfeedback>"
             "\r\n\t\t\t<text/>\r\n\t\t</incorrectfeedback>\r\n\t\t<answernumbering>123</answernumbering>\r\n\t\t"
             "<answer fraction=\"0\">\r\n\t\t\t<text>Não sei</text><feedback><text/></feedback>\r\n\t\t</answer>\r\n\t\t"
             "<answer fraction=\"25\">\r\n\t\t\t<text>Sei pouco</text><feedback><text/></feedback>\r\n\t\t</answer>"
             "\r\n\t\t<answer fraction=\"50\">\r\n\t\t\t<text>Conheço</text><feedback><text/></feedback>\r\n\t\t"
             "</answer>\r\n\t\t<answer fraction=\"75\">\r\n\t\t\t<text>Sou bom</text><feedback><text/></feedback>"
             "\r\n\t\t</answer>\r\n\t\t<answer fraction=\"100\">\r\n\t\t\t<text>Sou 100%</text><feedback><text/>"
             "</feedback>\r\n\t\t</answer>\r\n\t</question>\r\n\r\n";
    }
    return R + "</quiz>\r\n\r\n";
}

TEST_F(nGerenteDadosTreeViewTest, ExportWritesOneQuizPerModuleDownToTheLevelAsked) {
    QTemporaryDir Temp;
    // The export writes to the application's temporary directory, so that is pointed at a
    // directory of this test alone; the path is given with its closing slash.
    nUtil::DefinirDirTemp(Temp.path() + u'/');
    // The export walks the tree only, so the list view is left out.
    Criar(false);
    // Queues the answer to the level prompt. It has to be called before ExportarNos, which does
    // not return while its modal window is open. The text is captured by value because the script
    // runs after this lambda has returned, and the box is cleared so that typing does not add to
    // what it already holds.
    const auto Responder = [this](const QString& Texto) {
        Script.ExpectModal().Do([Texto](TModalWindow& W) {
            TLiveWindow L(W);
            qobject_cast<QLineEdit*>(L.FindControl(QStringLiteral("edtValor")))->clear();
            L.Type(QStringLiteral("edtValor"), Texto);
            L.Click(QStringLiteral("btnOK"));
        });
    };
    Responder(QStringLiteral("x"));
    // A level that is not a number raises a message and leaves no file behind.
    EXPECT_FALSE(testutil::RaisedMessage([this] { G.ExportarNos(); }).isEmpty());
    EXPECT_TRUE(QDir(Temp.path()).entryList(QDir::Files).isEmpty());

    // Levels count from the module title at 0: the folder "Cadastros" is 1, "Clientes" is 2 and
    // "Balancete", inside a second folder, is 3.
    Responder(QStringLiteral("2"));
    G.ExportarNos();
    const QString T2 = Temp.path() + QStringLiteral("/Título 2.xml");
    // Level 3 (Balancete) and rights without menu (Inclusao) are left out.
    EXPECT_EQ(testutil::ReadAll(T2),
              Quiz(QStringLiteral("Título 2"), {{QStringLiteral("Título 2 -> Cadastros -> Clientes"), QStringLiteral("actCli")},
                                               {QStringLiteral("Título 2 -> Cadastros -> Fornecedores"), QStringLiteral("actFor")},
                                               {QStringLiteral("Título 2 -> Cadastros -> Lista de clientes"),
                                                QStringLiteral("actCliRel")},
                                               {QStringLiteral("Título 2 -> Outros -> Quebrado"), QStringLiteral("actQuebrado")}}));
    // Module 3's "Inclusao" is exported although module 2's is not, because its catalogue row
    // leaves Menu at its default of true.
    EXPECT_EQ(testutil::ReadAll(Temp.path() + QStringLiteral("/Título 3.xml")),
              Quiz(QStringLiteral("Título 3"), {{QStringLiteral("Título 3 -> Cadastros -> Clientes"), QStringLiteral("actCli")},
                                               {QStringLiteral("Título 3 -> Cadastros -> Inclusao"),
                                                QStringLiteral("dirInclusao")}}));
    // Runs an external program, so xmllint has to be on the path; when it cannot be started,
    // execute returns a negative code and this check fails as well.
    EXPECT_EQ(QProcess::execute(QStringLiteral("xmllint"), {QStringLiteral("--noout"), T2}), 0);
    // The setting outlives the test while the directory is deleted with Temp, so it must not keep
    // pointing there.
    nUtil::DefinirDirTemp(QString());
}

// ---- The group's rows ---------------------------------------------------------------------------

QStringList Esquema(bool Pg) {
    // The {s} is a placeholder for the test schema's prefix. DIREITO may be null, which is how a
    // module without specified rights is stored, and the primary key allows one row per group and
    // module, which the failed apply below depends on.
    return {QStringLiteral("create table {s}GRUPOUSUARIODIREITO (CODIGOGRUPOUSUARIO smallint not null, "
                           "CODIGOMODULO smallint not null, DIREITO ") +
            (Pg ? QStringLiteral("bytea") : QStringLiteral("blob")) +
            QStringLiteral(", primary key (CODIGOGRUPOUSUARIO, CODIGOMODULO))")};
}

// Each test runs once per database: false is Firebird and true is PostgreSQL, as Esquema reads the
// parameter. Unlike the fixture above, the tree editor here is the one inside the data module,
// which reads and writes the rows of one group.
class nEditorDireitosBancoTest : public ::testing::TestWithParam<bool> {
protected:
    static void SetUpTestSuite() {
        nData::Inicializar();
        nForms::Inicializar();
        nFrames::Inicializar();
    }
    void SetUp() override {
        nDadosDireito_U::LimparTiposDireito();
        nDadosDireito_U::RegistrarTiposDireito();
        // The schema must be open before the data modules that work on it are created.
        Banco.AbrirNoEsquema();
        SQL = std::make_unique<TnDMSQLDataSet>();
        // The global pointer is set before the rights data module is built, so that it finds this
        // fixture's dataset module.
        nDMSQLDataSet_U::nDMSQLDataSet = SQL.get();
        D = std::make_unique<TnDMDireitoUsuario>(nullptr, false, false);
        for (const TAcaoTeste& C : Catalogo) {
            // Only the standard types are registered here, so the row with the broken frame's type
            // has no entry to refer to.
            if (C.Tag == 7) {
                continue;
            }
            auto* A = new TnAction(D->nActionList);
            A->SetActionList(D->nActionList);
            A->SetName(QString::fromUtf8(C.Nome));
            A->SetCategory(QString::fromUtf8(C.Categoria));
            A->SetTag(C.Tag);
            A->SetCaption(QString::fromUtf8(C.Caption));
            A->SetControlaDireito(C.Controla);
        }
        Form.reset(rtl::CreateForm<TnFrmVisual>(nullptr));
        Form->Show();
        // The group whose rows AbrirNodes reads and GravarNodes writes; Gravado queries the same
        // number.
        D->CodigoGrupoUsuario = 3;
    }
    // Taken down from the outside in: controls before the form that hosts them, the rights module
    // before the dataset module it uses, and the global pointer cleared before its object is
    // freed, so that it never dangles.
    void TearDown() override {
        D->LimparControles();
        Form.reset();
        D.reset();
        nDMSQLDataSet_U::nDMSQLDataSet = nullptr;
        SQL.reset();
    }
    // Inserts a row directly, without the editor, to stand for data already stored or written by
    // another station. An empty list gives a null column.
    void Linha(int Grupo, int Modulo, const TnListaDadosDireito& L) {
        Banco.DM->nSQLConnection->ExecSQL(QStringLiteral("insert into GRUPOUSUARIODIREITO values (:G, :M, :D)"),
                                          {Grupo, Modulo, nDadosDireito_U::ValorColunaDireitos(L)});
    }
    // The key is computed from the name without its module prefix, which is how stored rights are
    // matched to the nodes of the tree.
    static std::unique_ptr<TnDadosDireito> Word_(const char* Nome, Word V, Byte Tipo = 1) {
        auto W = std::make_unique<TnDadosDirWord>();
        W->Tipo = Tipo;
        W->KeyHash = nDadosDireito_U::GerarHash(QString::fromLatin1(Nome));
        W->Direito = V;
        return W;
    }
    // The stored rights of a module, read from a connection of its own; "null" for a null column.
    QString Gravado(int Modulo) const {
        // A second connection sees only committed data, so a value found here was really stored
        // and is not just pending in the editor's own transaction. The result tells three cases
        // apart: "-" for no row, "null" for a row with a null column, and otherwise one
        // type:key:value group per right, joined by blanks.
        TFDConnection C;
        Banco.Configurar(C);
        TFDQuery Q;
        Q.SetConnection(&C);
        Q.SQL()->SetText(Banco.Texto(QStringLiteral("select DIREITO from {s}GRUPOUSUARIODIREITO where "
                                                    "CODIGOGRUPOUSUARIO = 3 and CODIGOMODULO = %1"))
                             .arg(Modulo));
        Q.Open();
        if (Q.Eof()) {
            return QStringLiteral("-");
        }
        if (Q.Fields()->Fields(0)->IsNull()) {
            return QStringLiteral("null");
        }
        QStringList R;
        for (const auto& V : nDadosDireito_U::LerBlobDireitos(Q.Fields()->Fields(0)->AsBytes())) {
            R << QStringLiteral("%1:%2:%3").arg(V->Tipo).arg(V->KeyHash).arg(V->AsString());
        }
        return R.join(u' ');
    }
    // The same search as in the fixture above, but on the tree owned by the data module, which
    // exists only after CriarControles. Here too a path that is not found gives null.
    TTreeNode* No(const QString& Caminho) const {
        TTreeView* T = D->nGerenteDadosTreeView()->nTreeView;
        for (Integer I = 0; I < T->Items()->Count(); ++I) {
            if (nGerenteDadosTreeView_U::CaminhoNo(T->Items()->Item(I), QStringLiteral("\\")) == Caminho) {
                return T->Items()->Item(I);
            }
        }
        return nullptr;
    }
    TnDadosDireito* Valor(const QString& Caminho) const { return TnGerenteDadosTreeView::Dados(No(Caminho))->Direito.get(); }

    // Members are built in the order declared, so both environment variables are set before Banco
    // is constructed and the data modules are created.
    testutil::TScopedEnv SenhaZip{"TARNEX_SENHA_ZIP", QStringLiteral("k9")};
    testutil::TScopedEnv SemCentral{"TARNEX_SERVIDOR_CENTRAL", QString()};
    TTabelaModulos Modulos{0, 191};
    // GetParam can be used in this initialiser because the test framework sets the parameter
    // before it constructs the fixture.
    moduloteste::TBancoModulo Banco{GetParam(), Esquema(GetParam())};
    std::unique_ptr<TnDMSQLDataSet> SQL;
    std::unique_ptr<TnDMDireitoUsuario> D;
    std::unique_ptr<TnFrmVisual> Form;
};

TEST_P(nEditorDireitosBancoTest, AbrirNodesShowsTheGroupsRowsAndGravarNodesStoresThemSorted) {
    TnListaDadosDireito L;
    L.push_back(Word_("actCli", 56));
    auto Texto = std::make_unique<TnDadosDirString>();
    Texto->Tipo = 2;
    Texto->KeyHash = nDadosDireito_U::GerarHash(QStringLiteral("dirInclusao"));
    Texto->Direito = QStringLiteral("CODIGOEMPRESA=1");
    L.push_back(std::move(Texto));
    // The list is kept in ascending key order. The order of the hashes cannot be told from the
    // names, so the values are sorted and not simply added in sequence.
    std::sort(L.begin(), L.end(), [](auto& A, auto& B) { return A->KeyHash < B->KeyHash; });
    Linha(3, 2, L);
    // Another group's row is not read.
    TnListaDadosDireito Outro;
    Outro.push_back(Word_("actFor", 56));
    // If the group were ignored, "Fornecedores" would show 56 here; the check of image 143 below
    // rules that out.
    Linha(4, 2, Outro);

    // The catalogue was built beforehand, so the editor only builds its controls.
    D->CriarControles(Form.get(), Form.get());
    D->AbrirNodes();
    EXPECT_EQ(Valor(QStringLiteral("Título 2\\Cadastros\\Clientes"))->AsInteger(), 56);
    EXPECT_EQ(No(QStringLiteral("Título 2\\Cadastros\\Clientes"))->ImageIndex(), 135);
    EXPECT_EQ(Valor(QStringLiteral("Título 2\\Dados\\Inclusao"))->AsString(), QStringLiteral("CODIGOEMPRESA=1"));
    EXPECT_EQ(No(QStringLiteral("Título 2\\Dados\\Inclusao"))->ImageIndex(), 39);
    // Rights without an entry are not specified, in their frame's image.
    EXPECT_EQ(No(QStringLiteral("Título 2\\Cadastros\\Fornecedores"))->ImageIndex(), 143);
    EXPECT_EQ(No(QStringLiteral("Título 3\\Cadastros\\Inclusao"))->ImageIndex(), 89);
    // "Clientes" has 56 and its siblings nothing specified, so the folder is mixed. "Dados" holds
    // a single right and takes its image.
    EXPECT_EQ(No(QStringLiteral("Título 2\\Cadastros"))->ImageIndex(), -1);
    EXPECT_EQ(No(QStringLiteral("Título 2\\Dados"))->ImageIndex(), 39);

    // The values are changed in the nodes themselves, without the frames, since GravarNodes
    // collects what the nodes hold.
    static_cast<TnDadosDirWord*>(Valor(QStringLiteral("Título 2\\Cadastros\\Fornecedores")))->Direito = 4;
    Valor(QStringLiteral("Título 2\\Dados\\Inclusao"))->SetNaoEspecificado();
    D->GravarNodes();
    // The filter just set to not specified is missing from the expected list: such rights are left
    // out of the stored column.
    TnListaDadosDireito Esperada;
    Esperada.push_back(Word_("actCli", 56));
    Esperada.push_back(Word_("actFor", 4));
    std::sort(Esperada.begin(), Esperada.end(), [](auto& A, auto& B) { return A->KeyHash < B->KeyHash; });
    QStringList Texto2;
    for (const auto& V : Esperada) {
        Texto2 << QStringLiteral("%1:%2:%3").arg(V->Tipo).arg(V->KeyHash).arg(V->AsString());
    }
    // The comparison covers the order too, so the rights must have been written sorted by key and
    // not in the order of the tree.
    EXPECT_EQ(Gravado(2), Texto2.join(u' '));
    // A module without specified rights gets its row, with a null column.
    EXPECT_EQ(Gravado(3), QStringLiteral("null"));
    // The three rows are group 3 with module 2, updated; group 3 with module 3, newly added; and
    // group 4 with module 2, untouched.
    EXPECT_EQ(Banco.Contar(QStringLiteral("{s}GRUPOUSUARIODIREITO")), 3);

    // Read back, the tree holds what was written.
    Valor(QStringLiteral("Título 2\\Cadastros\\Clientes"))->SetNaoEspecificado();
    D->AbrirNodes();
    EXPECT_EQ(Valor(QStringLiteral("Título 2\\Cadastros\\Clientes"))->AsInteger(), 56);
    EXPECT_EQ(Valor(QStringLiteral("Título 2\\Cadastros\\Fornecedores"))->AsInteger(), 4);
}

TEST_P(nEditorDireitosBancoTest, AFailedApplyRaisesTheReconcileMessage) {
    D->CriarControles(Form.get(), Form.get());
    // At this point the group has no row for module 3, so the editor will later try to insert one.
    D->AbrirNodes();
    // Behind the editor's back another station stores module 3 of the group.
    Linha(3, 3, {});
    // The change gives module 3 something to store, and its insert then meets the primary key of
    // the row written meanwhile.
    static_cast<TnDadosDirWord*>(Valor(QStringLiteral("Título 3\\Cadastros\\Clientes")))->Direito = 8;
    const QString Erro = testutil::RaisedMessage([this] { D->GravarNodes(); });
    EXPECT_TRUE(Erro.startsWith(QStringLiteral("Erro ao postar registros em DMGrupoUsuarioDireito\r\n")))
        << Erro.toStdString();
    // The other station's row is still there with its null column, so the failed apply has not
    // overwritten it.
    EXPECT_EQ(Gravado(3), QStringLiteral("null"));
}

// Bool() supplies false and then true, so each TEST_P above runs on both databases, and NomeBanco
// gives each run its name.
INSTANTIATE_TEST_SUITE_P(Bancos, nEditorDireitosBancoTest, ::testing::Bool(), moduloteste::NomeBanco);

}  // namespace
