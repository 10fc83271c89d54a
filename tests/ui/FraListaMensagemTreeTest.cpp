// TnFraListaMensagemTree: layout and popup, messages under their parents with their timing-log
// paths, the 3000-node and 1000-node limits with the overflow file and its notices, clearing and
// duplicates, the tree as text, the overflow file's name, Expanded and the title panel, the
// splitter and focus, the popup items that act on the file a line names, saving, and the links
// (drawing, hand cursor, presses) including linked texts shorter than the link words.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QStringList>
#include <QTreeWidget>
#include <QUrl>
#include <memory>
#include <optional>
#include <vector>

#include "core/nUtil/Modos.h"
#include "core/nUtilArquivo.h"
#include "core/nUtilHelp.h"
#include "core/nUtilLogar.h"
#include "core/nUtilMini/Modos.h"
#include "platform/classes/StringList.h"
#include "platform/os/Clock.h"
#include "platform/os/Process.h"
#include "platform/os/UserInteraction.h"
#include "platform/rtl/CodePage.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/ImgList.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/StdCtrls.h"
#include "tests/support/TestUtil.h"
#include "tests/ui/ListaMensagemSupport.h"
#include "ui/nDMImage_U.h"
#include "ui/nFraListaMensagemTree_U.h"
#include "ui/nPanel_U.h"
#include "ui/nPopupMenu_U.h"
#include "ui/nTreeView_U.h"

namespace {

using nUtilMini::TModoExecucao;

// Text before the file path in a notice node. The tests append the overflow file's full path and
// compare the whole node text, so the trailing space is part of the expected value.
const QString AvisoItens = QStringLiteral("Limite de itens excedido, mais informações no arquivo ");
const QString AvisoTela =
    QStringLiteral("Limite de mensagens do log em tela excedido, para ver o log completo acesse o arquivo ");

using testutil::LinhasTempo;
using testutil::TDMImagemTeste;
using testutil::TRoteiroArquivos;

// The texts of a node's children, joined by ",".
QString Filhos(const TTreeNode* No) {
    // Direct children only, in sibling order; a childless node gives an empty text. A text that
    // holds a comma would read like two nodes, so the tests keep commas out of the texts they
    // compare this way.
    QStringList Textos;
    for (Integer I = 0; I < No->Count(); ++I) {
        Textos << No->Item(I)->Text();
    }
    return Textos.join(u',');
}

// Fixture that replaces what the frame would take from outside: the clock reads Agora, dialogs and
// clipboard go through Roteiro, and opened files and sites land in Abertos. Each test gets a fresh
// 600 by 400 form that owns one frame.
class FraListaMensagemTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed density keeps the pixel sizes the tests expect, such as the 19-pixel title and
        // the 116-pixel frame, independent of the machine's screen.
        rtl::Screen().SetPixelsPerInch(96);
        FGuarda.emplace(Roteiro);
        Agora = QDateTime(QDate(2024, 5, 1), QTime(10, 20, 30));
        // The lambda reads Agora on each call, so a test moves time just by assigning to it. It
        // captures this, which is why TearDown must take the clock away again.
        rtl::SetClock([this] { return Agora; });
        // The utility unit's start-up makes the temporary folder in the programs. The overflow
        // files of earlier tests (same clock, same owner) go.
        QDir Temp(nUtil::PegarDirTemp());
        ASSERT_TRUE(Temp.mkpath(QStringLiteral(".")));
        // File names carry the owner's name and the time to the second, and tests start with frmX
        // at 10:20:30. A leftover file would have the very name the next test expects and could
        // disturb the contents it compares. The pattern also covers frames without an owner, whose
        // names begin at the underscore.
        for (const QString& Nome : Temp.entryList({QStringLiteral("*_TreeView*.log")}, QDir::Files)) {
            ASSERT_TRUE(Temp.remove(Nome)) << Nome.toStdString();
        }
        // Records a local file as a plain path and anything else as its address text, so the tests
        // compare strings and nothing is really opened. True tells the caller that the opening
        // worked.
        nUtilHelp::DefinirAbridorUrl([this](const QUrl& Url) {
            Abertos << (Url.isLocalFile() ? Url.toLocalFile() : Url.toString());
            return true;
        });
        Form = std::make_unique<TForm>();
        // The owner's name becomes part of the overflow file's name, so the tests that spell out
        // that name depend on "frmX".
        Form->SetName(QStringLiteral("frmX"));
        Form->SetBounds(0, 0, 600, 400);
        // The form owns the frame and deletes it; Fra is a plain pointer that must not be used
        // after Form is reset.
        Fra = new TnFraListaMensagemTree(Form.get());
        Fra->SetParent(Form.get());
    }
    void TearDown() override {
        // The order matters. The form and its frame go first, while the clock, the guard and the
        // opener still stand, so nothing their destruction does can reach the real ones. The
        // script is checked once the guard is gone, and an empty text from Verify means it has
        // nothing to report. The clock and the opener come off last because their lambdas point to
        // this fixture, which is about to be destroyed.
        Form.reset();
        FGuarda.reset();
        EXPECT_EQ(Roteiro.Verify(), QString());
        rtl::SetClock(nullptr);
        nUtilHelp::DefinirAbridorUrl({});
        testutil::ReiniciarUtilitarios();
    }

    TTreeNodes* Itens() const { return Fra->nTreeView->Items(); }

    // Top-level lines "n0", "n1", ... until the tree holds ATotal nodes.
    void EncherAte(Integer ATotal) {
        // Starts from the present count, so it can top up a tree that already has nodes. The texts
        // match those of Linhas only if the earlier nodes were also "n0", "n1" and so on: after
        // 2999 nodes the next text is "n2999".
        for (Integer I = Itens()->Count(); I < ATotal; ++I) {
            Fra->Mensagem(QStringLiteral("n%1").arg(I));
        }
        ASSERT_EQ(Itens()->Count(), ATotal);
    }
    // "n0\r\n" ... for the first ATotal lines, as EncherAte gives them.
    static QByteArray Linhas(Integer ATotal) {
        // Linhas(2) gives "n0\r\nn1\r\n", 8 bytes. Past ten lines the length per line grows with
        // the digits, so Resto takes the size from the built bytes and does not compute it.
        QByteArray Bytes;
        for (Integer I = 0; I < ATotal; ++I) {
            Bytes += "n" + QByteArray::number(I) + "\r\n";
        }
        return Bytes;
    }
    // The file's text after its first ATotal lines, which must be those of EncherAte.
    static QString Resto(const QString& Arquivo, Integer ATotal) {
        const QByteArray Bytes = testutil::ReadAll(Arquivo);
        const QByteArray Inicio = Linhas(ATotal);
        // A helper that returns a value cannot use the ASSERT macros, so a wrong beginning comes
        // back as a readable text. The caller's comparison then fails and prints it.
        if (!Bytes.startsWith(Inicio)) {
            return QStringLiteral("(does not start with the %1 node lines)").arg(ATotal);
        }
        return QString::fromUtf8(Bytes.mid(Inicio.size()));
    }
    TTreeNode* UltimoTopo() const {
        // Walks the top-level siblings to the end; children are not visited, so the result can
        // differ from the tree's last node. An empty tree gives null.
        TTreeNode* No = Itens()->GetFirstNode();
        while (No != nullptr && No->getNextSibling() != nullptr) {
            No = No->getNextSibling();
        }
        return No;
    }

    static void LigarLogTempo() {
        // The logs are created before the timing log is fetched and switched on. Call this before
        // the first message whose line is to be looked up, since LinhasTempo reads what was
        // logged.
        nUtilLogar::IniciarUnidade();
        nUtilLogar::CriarLogs();
        nUtilLogar::LogTempo()->SetEh(true);
    }

    // ---- Mouse on the tree's viewport ----
    QWidget* Viewport() const { return Fra->nTreeView->TreeWidget()->viewport(); }
    void Enviar(QEvent::Type Tipo, QPoint Ponto, Qt::MouseButton Botao) {
        // Qt's button state describes the moment after the event: a press or double click has the
        // button down, while a release or a plain move has none. The event goes to the viewport
        // because that is the widget of a scroll area that receives the mouse, and sendEvent
        // returns after it is handled, so callers can check at once.
        const bool Abaixa = Tipo == QEvent::MouseButtonPress || Tipo == QEvent::MouseButtonDblClick;
        const Qt::MouseButtons Botoes = Abaixa ? Qt::MouseButtons(Botao) : Qt::NoButton;
        QMouseEvent Evento(Tipo, Ponto, Viewport()->mapToGlobal(Ponto), Botao, Botoes, Qt::NoModifier);
        QApplication::sendEvent(Viewport(), &Evento);
    }
    void Mover(Integer X, Integer Y) { Enviar(QEvent::MouseMove, QPoint(X, Y), Qt::NoButton); }
    void Pressionar(Integer X, Integer Y, Qt::MouseButton Botao = Qt::LeftButton) {
        Enviar(QEvent::MouseButtonPress, QPoint(X, Y), Botao);
        Enviar(QEvent::MouseButtonRelease, QPoint(X, Y), Botao);
    }
    // Where a node's link words lie: from the width of its text less the last 11 characters to
    // the width of the whole text, from the left of its text; Y in the middle of its row.
    struct TZona {
        // Texto, Inicio and Fim are columns in viewport pixels, Y is the row to aim at, and Topo
        // and Base bound the row, with Base itself excluded when pixels are counted.
        Integer Texto, Inicio, Fim, Y, Topo, Base;
    };
    TZona Zona(const TTreeNode* No) const {
        // The rectangle covers the text without indentation and image. It depends on the current
        // layout, so call this after Mostrar, and again whenever the node's text changes.
        const TRect R = No->DisplayRect(true);
        const TCanvas* Canvas = Fra->nTreeView->Canvas();
        const QString T = No->Text();
        // "Cliente sem endereço clique aqui." has 33 characters, so Inicio lies after the first
        // 22, just past the "c" of "clique". A text of two characters would give 2 - 11 = -9; the
        // limit at 0 makes the whole text the zone, with Inicio equal to Texto.
        return {R.Left,
                R.Left + Canvas->TextWidth(T.left(std::max<qsizetype>(0, T.size() - 11))),
                R.Left + Canvas->TextWidth(T),
                (R.Top + R.Bottom) / 2,
                R.Top,
                R.Bottom};
    }
    void Mostrar() {
        // The events must run after Show so that layout and painting are done before a test asks
        // for node rectangles, sends the mouse or takes a picture.
        Form->Show();
        QApplication::processEvents();
    }
    // Pixels of the colour in the viewport's picture between columns X1 and X2 (excluded) of the
    // node's row.
    int Pixels(const QImage& Imagem, const TZona& Z, Integer X1, Integer X2, QRgb Cor) const {
        int N = 0;
        for (Integer Y = Z.Topo; Y < Z.Base; ++Y) {
            // Columns are cut to the picture, so callers may pass X1 below zero or X2 past the
            // right edge. Rows are not cut: the node must be fully in view. The colour must match
            // exactly, so softened glyph edges do not count and the tests ask for a minimum, not
            // for an exact number.
            for (Integer X = std::max(0, X1); X < std::min<Integer>(X2, Imagem.width()); ++X) {
                N += Imagem.pixel(X, Y) == Cor ? 1 : 0;
            }
        }
        return N;
    }
    // In this format pixel() reports full opacity, which is what qRgb builds, so the exact
    // comparison in Pixels works whatever format the grab had.
    QImage Foto() const { return Viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    TRoteiroArquivos Roteiro;
    QStringList Abertos;
    // The current time as the frame sees it; changing it changes the name of the next overflow
    // file.
    QDateTime Agora;
    std::unique_ptr<TForm> Form;
    TnFraListaMensagemTree* Fra = nullptr;

private:
    // Optional so that it can be installed in SetUp and removed in TearDown before the script is
    // checked. Declared after Roteiro, it is also destroyed before the script it works with if
    // TearDown does not get that far.
    std::optional<rtl::TInteractionGuard> FGuarda;
};

// --- Layout -------------------------------------------------------------------------------------

TEST_F(FraListaMensagemTreeTest, LayoutTitlePanelTreeAndPopupItemsInOrder) {
    EXPECT_EQ(Fra->Name(), QStringLiteral("nFraListaMensagemTree"));
    EXPECT_EQ(Fra->Align(), alBottom);
    EXPECT_EQ(Fra->Height(), 116);
    EXPECT_EQ(Fra->Width(), 600) << "bottom-aligned: the form's width";
    // Without owner or parent nothing stretches the frame, so its own width of 451 shows, whereas
    // the one on the form was widened to 600. The tree then gets what the title leaves: 116 - 19 =
    // 97 pixels of height.
    TnFraListaMensagemTree Solto;
    EXPECT_EQ(Solto.Width(), 451);
    EXPECT_EQ(Solto.nTreeView->Width(), 451) << "the tree fills the frame under the title";
    EXPECT_EQ(Solto.nTreeView->Top(), 19);
    EXPECT_EQ(Solto.nTreeView->Height(), 116 - 19);

    EXPECT_EQ(Fra->pTop->Parent(), Fra);
    EXPECT_EQ(Fra->pTop->Height(), 19);
    EXPECT_EQ(Fra->pTop->Align(), alTop);
    EXPECT_EQ(Fra->pTop->Caption(), QStringLiteral(" Mensagem"));
    EXPECT_EQ(Fra->pTop->Alignment(), taLeftJustify);
    EXPECT_EQ(Fra->pTop->TabOrder(), 0);

    TnTreeView* Arvore = Fra->nTreeView;
    EXPECT_EQ(Fra->FindComponent(QStringLiteral("nTreeView")), Arvore);
    EXPECT_EQ(Arvore->Parent(), Fra);
    EXPECT_EQ(Arvore->Align(), alClient);
    EXPECT_EQ(Arvore->TabOrder(), 1);
    EXPECT_FALSE(Arvore->TabStop());
    EXPECT_EQ(Arvore->Images(), nullptr) << "no image module registered";

    QStringList Itens;
    // Each item is written as name=caption, so one comparison checks names, captions and order
    // together. The captions "-" are the separators.
    for (int I = 0; I < Fra->nPopupMenu->Items()->Count(); ++I) {
        const TMenuItem* Item = Fra->nPopupMenu->Items()->Items(I);
        Itens << Item->Name() + '=' + Item->Caption();
    }
    EXPECT_EQ(
        Itens.join(u','),
        "Ocultar1=Ocultar,N2=-,Copiar1=Copiar,CopiarTodos1=Copiar Todos,CopiarArquivo=Copiar Arquivo,N3=-,"
        "ExpandirTodos1=Expandir Todos,EncolherTodos1=Encolher Todos,N1=-,"
        "GravaremArquivo1=Gravar em Arquivo...,N4=-,Abrir1=Abrir,Abrirpasta1=Abrir pasta");
    EXPECT_TRUE(Fra->ArquivoLog().isEmpty());
    // The form already owns a component with the plain name, so the second frame gets a numbered
    // one. It belongs to the form and goes with it.
    EXPECT_EQ((new TnFraListaMensagemTree(Form.get()))->Name(), QStringLiteral("nFraListaMensagemTree_1"));
}

TEST_F(FraListaMensagemTreeTest, TreeTakesTheImageModulesListAsImagesAndStateImages) {
    TDMImagemTeste Modulo;
    // The registered module is global to the program. The previous one is put back before Modulo
    // leaves scope, or the registration would point to a destroyed object. The inner block
    // likewise ends the frame while the module still exists.
    TnDMImage* Anterior = nDMImage_U::DefinirDMImage(&Modulo);
    {
        TnFraListaMensagemTree ComImagens;
        EXPECT_EQ(ComImagens.nTreeView->Images(), Modulo.ImageList());
        EXPECT_EQ(ComImagens.nTreeView->StateImages(), Modulo.ImageList());
    }
    nDMImage_U::DefinirDMImage(Anterior);
}

// --- Messages -----------------------------------------------------------------------------------

TEST_F(FraListaMensagemTreeTest, MultiLineMessageAddsEachLineUnderTheParentAndReturnsTheLast) {
    LigarLogTempo();
    TTreeNode* A = Fra->Mensagem(QStringLiteral("A"));
    TTreeNode* B = Fra->Mensagem(QStringLiteral("B"), A);
    // Split at CR LF into three nodes. They follow "B" under A, so the returned node for "três" is
    // child number 3, counting from 0.
    TTreeNode* Ultimo = Fra->Mensagem(QStringLiteral("um\r\ndois\r\ntrês"), A);
    TTreeNode* Neto = Fra->Mensagem(QStringLiteral("neto"), B);
    // A lone LF does not split: the text stays one node and counts as one child in the list below.
    Fra->Mensagem(QStringLiteral("só LF\nfica junto"), A);

    EXPECT_EQ(Filhos(A), QStringLiteral("B,um,dois,três,só LF\nfica junto"));
    ASSERT_EQ(A->Count(), 5);
    EXPECT_EQ(Ultimo, A->Item(3));
    EXPECT_EQ(Filhos(B), QStringLiteral("neto"));
    // A, B, the three split lines, "neto" and the line with the LF make 7.
    EXPECT_EQ(Itens()->Count(), 7);
    for (const TTreeNode* No : {A, B, Ultimo, Neto}) {
        EXPECT_EQ(No->ImageIndex(), 95) << No->Text().toStdString();
        EXPECT_EQ(No->SelectedIndex(), 95) << No->Text().toStdString();
        EXPECT_NE(dynamic_cast<const TnTreeNode*>(No), nullptr) << "nodes can take links";
    }

    // The timing log gets the parent's path, "." before each ancestor's text, then the line.
    Fra->Mensagem(QStringLiteral("topo"));
    // Procura finds the line in the timing log and Fim is how it must end. The space that starts
    // Fim shows that nothing else stands before the path. For "neto" under B under A the path is
    // ".A" plus ".B", then the text, giving ".A.Bneto"; a top-level line has no path at all.
    struct TCaso {
        const char* Procura;
        const char* Fim;
    };
    const TCaso Casos[] = {
        {".AB", " .AB"},
        {".Adois", " .Adois"},
        {".A.Bneto", " .A.Bneto"},
        {"topo", " topo"},
    };
    for (const TCaso& C : Casos) {
        const QStringList Achadas = LinhasTempo(QString::fromUtf8(C.Procura));
        ASSERT_EQ(Achadas.size(), 1) << C.Procura;
        EXPECT_TRUE(Achadas[0].endsWith(QString::fromUtf8(C.Fim))) << Achadas[0].toStdString();
    }
}

TEST_F(FraListaMensagemTreeTest, ImageAndKindOverloadsSetImageAndSelectedImage) {
    struct TCaso {
        const char* Nome;
        TTreeNode* No;
        Integer Imagem;
    };
    TTreeNode* Pai = Fra->Mensagem(QStringLiteral("pai"));
    // The messages are sent while the table is being built, and a braced list is evaluated from
    // left to right, so the nodes are added in the order of the rows. The table holds the returned
    // nodes for the checks below.
    const TCaso Casos[] = {
        {"image", Fra->Mensagem(42, QStringLiteral("imagem"), Pai), 42},
        {"warning image below 1000", Fra->Mensagem(89, QStringLiteral("aviso 89")), 89},
        {"error", Fra->Mensagem(ntMsgErro, QStringLiteral("erro"), Pai), 9},
        {"warning", Fra->Mensagem(ntMsgAviso, QStringLiteral("aviso")), 89},
        {"robot", Fra->Mensagem(ntMsgRobo, QStringLiteral("robô")), 350},
        {"two lines: the last one", Fra->Mensagem(ntMsgSQL, QStringLiteral("select\r\nfrom")), 96},
    };
    for (const TCaso& C : Casos) {
        ASSERT_NE(C.No, nullptr) << C.Nome;
        EXPECT_EQ(C.No->ImageIndex(), C.Imagem) << C.Nome;
        EXPECT_EQ(C.No->SelectedIndex(), C.Imagem) << C.Nome;
    }
    EXPECT_EQ(Filhos(Pai), QStringLiteral("imagem,erro"));
    // "pai", five single lines and the two lines of the last message: 1 + 5 + 2.
    EXPECT_EQ(Itens()->Count(), 8);
    // Row 5 returned the node of "from", so its previous sibling is the "select" of the same
    // message.
    const TTreeNode* Primeira = Casos[5].No->getPrevSibling();
    EXPECT_EQ(Primeira->Text(), QStringLiteral("select"));
    EXPECT_EQ(Primeira->ImageIndex(), 95)
        << "the first line of a two-line kind message keeps the information image";
    EXPECT_TRUE(Fra->ArquivoLog().isEmpty());
}

// --- Limits -------------------------------------------------------------------------------------

TEST_F(FraListaMensagemTreeTest, PastThreeThousandNodesLinesGoToTheLogFileWithTwoNotices) {
    // One below the limit, so that the next line shows the boundary from the inside: it finds 2999
    // nodes, becomes node 3000 and starts no file.
    EncherAte(2999);
    TTreeNode* Ultima = Fra->Mensagem(QStringLiteral("n2999"));
    ASSERT_EQ(Itens()->Count(), 3000) << "with 2999 nodes a line still becomes a node";
    EXPECT_EQ(Ultima->Text(), QStringLiteral("n2999"));
    EXPECT_TRUE(Fra->ArquivoLog().isEmpty());

    TTreeNode* Retorno = Fra->Mensagem(QStringLiteral("excedente"));
    const QString Arquivo = nUtil::PegarDirTemp() + QStringLiteral("frmX_TreeView24_05_01_10_20_30.log");
    EXPECT_EQ(Fra->ArquivoLog(), Arquivo);
    // The new file first takes the 3000 lines already in the tree, then the line that no longer
    // fitted, so it holds the complete log.
    EXPECT_EQ(Resto(Arquivo, 3000), "excedente\r\n");
    ASSERT_EQ(Itens()->Count(), 3002);
    // Items are counted from 0, so the two notices are 3000 and 3001. The call returns the later
    // one, as the excess line itself has no node.
    TTreeNode* Primeiro = Itens()->Item(3000);
    EXPECT_EQ(Primeiro->Text(), AvisoItens + Arquivo);
    EXPECT_EQ(Retorno, Itens()->Item(3001));
    EXPECT_EQ(Retorno->Text(), AvisoTela + Arquivo);

    // Later lines, under any parent and of any kind, are appended once; no node is added.
    TTreeNode* Pai = Itens()->GetFirstNode();
    // The text still splits at CR LF, but into lines of the file. The parent has no effect here,
    // as the check on its child count confirms, and the caller gets the tree's last node, not
    // null.
    EXPECT_EQ(Fra->Mensagem(QStringLiteral("a\r\nb"), Pai), Retorno);
    EXPECT_EQ(Fra->Mensagem(ntMsgErro, QStringLiteral("erro")), Retorno);
    EXPECT_EQ(Fra->Mensagem(ntMsgAviso, QStringLiteral("aviso")), Retorno);
    EXPECT_EQ(Fra->Mensagem(42, QStringLiteral("imagem\r\ncom duas")), Retorno);
    EXPECT_EQ(Itens()->Count(), 3002);
    EXPECT_EQ(Pai->Count(), 0);
    EXPECT_EQ(Resto(Arquivo, 3000), "excedente\r\na\r\nb\r\nerro\r\naviso\r\nimagem\r\ncom duas\r\n");
}

TEST_F(FraListaMensagemTreeTest, FromOneThousandNodesWarningsGoToTheFileOnlyAndErrorsToBoth) {
    EncherAte(999);
    // The frame finds 999 nodes here, so the warning still becomes the 1000th; the next one meets
    // the limit.
    Fra->Mensagem(ntMsgAviso, QStringLiteral("aviso 999"));
    ASSERT_EQ(Itens()->Count(), 1000) << "below 1000 a warning is a node";

    TTreeNode* Retorno = Fra->Mensagem(ntMsgAviso, QStringLiteral("aviso 1"));
    const QString Arquivo = Fra->ArquivoLog();
    ASSERT_FALSE(Arquivo.isEmpty());
    ASSERT_EQ(Itens()->Count(), 1001) << "the notice of the new file, not the warning";
    EXPECT_EQ(Retorno->Text(), AvisoItens + Arquivo);
    EXPECT_EQ(Retorno, UltimoTopo());

    // Image 89 given as a number is handled like the warning kind: to the file, no node. The
    // parent passed is not used, and the returned node is still the notice.
    EXPECT_EQ(Fra->Mensagem(89, QStringLiteral("aviso 2"), Itens()->GetFirstNode()), Retorno);
    TTreeNode* Erro = Fra->Mensagem(ntMsgErro, QStringLiteral("erro"));
    EXPECT_EQ(Erro->Text(), QStringLiteral("erro"));
    EXPECT_EQ(Erro->ImageIndex(), 9);
    // A warning returns the tree's last node, wherever it lies.
    TTreeNode* Filho = Fra->Mensagem(ntMsgInformacao, QStringLiteral("filho"), Erro);
    EXPECT_EQ(Fra->Mensagem(ntMsgAviso, QStringLiteral("aviso 3")), Filho);
    // This node goes under the first top-level node, so it is the newest but not the last in tree
    // order; the next warning therefore still returns "filho".
    Fra->Mensagem(QStringLiteral("simples"), Itens()->GetFirstNode());
    EXPECT_EQ(Fra->Mensagem(ntMsgAviso, QStringLiteral("aviso 4")), Filho);
    // 1000 nodes, the notice, "erro", "filho" and "simples". None of the warnings after the limit
    // added a node of its own.
    EXPECT_EQ(Itens()->Count(), 1004);

    // Only 999 lines are the plain "n" lines of EncherAte; the 1000th node was "aviso 999", so it
    // opens the remainder. "simples" is missing although it became a node.
    EXPECT_EQ(Resto(Arquivo, 999),
              "aviso 999\r\naviso 1\r\naviso 2\r\nerro\r\nfilho\r\naviso 3\r\naviso 4\r\n")
        << "a plain message is not appended by itself";
}

TEST_F(FraListaMensagemTreeTest, AfterClearingTheNextOverflowStartsANewFileWithTheFirstNoticeOnly) {
    EncherAte(3000);
    Fra->Mensagem(QStringLiteral("primeiro excesso"));
    const QString Primeiro = Fra->ArquivoLog();
    ASSERT_EQ(Itens()->Count(), 3002);

    // Clearing also forgets the file's path, so the next overflow starts a file of its own and
    // does not go on with the first.
    Fra->LimparListaMensagem();
    EXPECT_EQ(Itens()->Count(), 0);
    EXPECT_TRUE(Fra->ArquivoLog().isEmpty());
    EXPECT_EQ(Fra->GerarTxtConteudo(), QString());

    // 10:20:30 plus 61 seconds is 10:21:31. Without the step the second file would get the name of
    // the first, and the two could not be told apart.
    Agora = Agora.addSecs(61);
    EncherAte(3000);
    TTreeNode* Retorno = Fra->Mensagem(QStringLiteral("segundo excesso"));
    const QString Segundo = Fra->ArquivoLog();
    EXPECT_EQ(Segundo, nUtil::PegarDirTemp() + QStringLiteral("frmX_TreeView24_05_01_10_21_31.log"));
    ASSERT_EQ(Itens()->Count(), 3001) << "the on-screen notice is given once in the frame's life";
    EXPECT_EQ(Retorno->Text(), AvisoItens + Segundo);
    EXPECT_EQ(Resto(Segundo, 3000), "segundo excesso\r\n");
    EXPECT_EQ(Resto(Primeiro, 3000), "primeiro excesso\r\n") << "the old file stays";
}

// Warnings past the limit return the last node, which lets this test watch how it is found. It has
// to come from the tree itself each time: nodes are added and deleted behind the frame's back, and
// a remembered pointer would lead to a deleted node.
TEST_F(FraListaMensagemTreeTest, LastNodeFollowsNodesAddedAndRemovedOutsideTheFrame) {
    EncherAte(1000);
    TTreeNode* Pai = Itens()->GetFirstNode();
    // Nodes the tree gets from elsewhere (a JSON load, say) count as well.
    TTreeNode* Externo = Itens()->AddChild(Pai, QStringLiteral("externo"));
    TTreeNode* Fim = Itens()->AddChild(nullptr, QStringLiteral("fim"));
    TTreeNode* Neto = Itens()->AddChild(Fim, QStringLiteral("neto"));
    Fra->Mensagem(ntMsgAviso, QStringLiteral("cria o arquivo"));
    TTreeNode* Aviso = UltimoTopo();
    EXPECT_EQ(Fra->Mensagem(ntMsgAviso, QStringLiteral("x")), Aviso);
    Aviso->Delete();
    // With the notice gone the last top-level node is "fim", but its child comes after it in tree
    // order, so the child is returned until it is deleted too.
    EXPECT_EQ(Fra->Mensagem(ntMsgAviso, QStringLiteral("y")), Neto);
    Neto->Delete();
    EXPECT_EQ(Fra->Mensagem(ntMsgAviso, QStringLiteral("z")), Fim);
    Externo->Delete();
    Fim->Delete();
    EXPECT_EQ(Fra->Mensagem(ntMsgAviso, QStringLiteral("w"))->Text(), QStringLiteral("n999"));
}

// --- Clearing and duplicates --------------------------------------------------------------------

TEST_F(FraListaMensagemTreeTest, LimparMensagemDuplicadaKeepsTheLastNodeOfEachText) {
    // Restam lists what is left, in the original order. Case is ignored, for accented letters as
    // well, and the survivor keeps its own spelling. In a, b, a, b, a the last "b" is at position
    // 3 and the last "a" at 4, so "b,a" remains and not "a,b".
    struct TCaso {
        QStringList Textos;
        const char* Restam;
    };
    const TCaso Casos[] = {
        {{"a", "B", "A", "b"}, "A,b"},
        {{"x", "y", "z"}, "x,y,z"},
        {{"a", "a", "a"}, "a"},
        {{"Ação", "AÇÃO", "ação", "c"}, "ação,c"},
        {{"a", "b", "a", "b", "a"}, "b,a"},
        {{"só"}, "só"},
    };
    for (const TCaso& C : Casos) {
        Fra->LimparListaMensagem();
        TTreeNode* Pai = Fra->Mensagem(QStringLiteral("pai"));
        TTreeNode* Outro = Fra->Mensagem(QStringLiteral("outro"));
        for (const QString& T : C.Textos) {
            Fra->Mensagem(T, Pai);
            // The same texts go under a second parent, to show that duplicates are looked for
            // among the children of the given node and not across the tree.
            Fra->Mensagem(T, Outro);
        }
        Fra->LimparMensagemDuplicada(Pai);
        EXPECT_EQ(Filhos(Pai), QString::fromUtf8(C.Restam)) << C.Textos.join(u',').toStdString();
        EXPECT_EQ(Filhos(Outro), C.Textos.join(u',')) << "other parents stay as they are";
    }

    // A removed duplicate takes its children along; nil and childless nodes are left alone.
    Fra->LimparListaMensagem();
    TTreeNode* Pai = Fra->Mensagem(QStringLiteral("pai"));
    TTreeNode* Velho = Fra->Mensagem(QStringLiteral("dup"), Pai);
    Fra->Mensagem(QStringLiteral("filho do velho"), Velho);
    Fra->Mensagem(QStringLiteral("DUP"), Pai);
    Fra->LimparMensagemDuplicada(Pai);
    // "filho do velho" is gone with its parent, and the later "DUP" was kept in its place.
    EXPECT_EQ(Fra->GerarTxtConteudo(), QStringLiteral("pai\r\nDUP\r\n"));
    Fra->LimparMensagemDuplicada(nullptr);
    Fra->LimparMensagemDuplicada(Pai->Item(0));
    EXPECT_EQ(Itens()->Count(), 2);
}

TEST_F(FraListaMensagemTreeTest, GerarTxtConteudoListsParentsBeforeChildren) {
    TTreeNode* P = Fra->Mensagem(QStringLiteral("P"));
    TTreeNode* C1 = Fra->Mensagem(QStringLiteral("c1"), P);
    Fra->Mensagem(QStringLiteral("Q"));
    // Added after "Q" but placed under "c1". The expected text below therefore tells tree order
    // from the order of arrival: "g" and "c2" both come before "Q".
    Fra->Mensagem(QStringLiteral("g"), C1);
    Fra->Mensagem(QStringLiteral("c2"), P);
    EXPECT_EQ(Fra->GerarTxtConteudo(), QStringLiteral("P\r\nc1\r\ng\r\nc2\r\nQ\r\n"));

    Fra->CopiarTodos1->Click();
    EXPECT_EQ(Roteiro.ClipboardText(), Fra->GerarTxtConteudo());
    // A known text goes on the clipboard first, so that a copy without selection would be noticed
    // if it overwrote it, even with an empty text.
    rtl::Clipboard().SetAsText(QStringLiteral("antes"));
    Fra->Copiar1->Click();
    EXPECT_EQ(Roteiro.ClipboardText(), QStringLiteral("antes")) << "nothing selected";
    Fra->nTreeView->SetSelected(C1);
    Fra->Copiar1->Click();
    EXPECT_EQ(Roteiro.ClipboardText(), QStringLiteral("c1"));
}

TEST_F(FraListaMensagemTreeTest, LogFileNameIsTheTemporaryFolderOwnerAndTime) {
    EXPECT_EQ(Fra->LogFileName(),
              nUtil::PegarDirTemp() + QStringLiteral("frmX_TreeView24_05_01_10_20_30.log"));
    // Single-digit hours, minutes and seconds show the padding to two digits: 8:05:07 gives
    // "08_05_07", and the year 2031 gives "31".
    Agora = QDateTime(QDate(2031, 12, 9), QTime(8, 5, 7));
    EXPECT_EQ(Fra->LogFileName(),
              nUtil::PegarDirTemp() + QStringLiteral("frmX_TreeView31_12_09_08_05_07.log"));
    TnFraListaMensagemTree SemDono;
    EXPECT_EQ(SemDono.LogFileName(),
              nUtil::PegarDirTemp() + QStringLiteral("_TreeView31_12_09_08_05_07.log"));
}

// --- Expanding and the title panel --------------------------------------------------------------

TEST_F(FraListaMensagemTreeTest, ExpandedAndTheTitleClick) {
    EXPECT_TRUE(Fra->Expanded()) << "an empty tree";
    TTreeNode* A = Fra->Mensagem(QStringLiteral("A"));
    TTreeNode* B = Fra->Mensagem(QStringLiteral("B"), A);
    Fra->Mensagem(QStringLiteral("folha"), B);
    Fra->Mensagem(QStringLiteral("solto"));
    // Collapses B as well, so the title click below has to open both levels and not just the top
    // one.
    A->Collapse(true);
    EXPECT_FALSE(Fra->Expanded()) << "the only parent is collapsed";

    // The click decides by Expanded(): a tree that is not expanded opens at all levels, and an
    // expanded one closes at all levels. That is why two clicks in a row do opposite things.
    Fra->pTop->Click();
    EXPECT_TRUE(A->Expanded());
    EXPECT_TRUE(B->Expanded());
    EXPECT_TRUE(Fra->Expanded());
    Fra->pTop->Click();
    EXPECT_FALSE(A->Expanded());
    EXPECT_FALSE(B->Expanded());

    // Opens B while A stays closed. Expanded() must still be false, or the next title click would
    // collapse the tree when the user sees it closed.
    B->Expand(false);
    EXPECT_FALSE(Fra->Expanded()) << "an expanded child under a collapsed parent";
    Fra->ExpandirTodos1->Click();
    EXPECT_TRUE(Fra->Expanded());
    Fra->EncolherTodos1->Click();
    EXPECT_FALSE(A->Expanded() || B->Expanded());
}

TEST_F(FraListaMensagemTreeTest, TitleBevelFollowsTheLeftButton) {
    struct TCaso {
        TMouseButton Botao;
        bool Pressiona;
        TBevelCut Bevel;
    };
    // Each row starts from the bevel the row before left, so the order is part of the test.
    // Releasing the right button while the left is held keeps the panel lowered, and pressing the
    // right or middle button leaves it raised.
    const TCaso Casos[] = {
        {mbLeft, true, bvLowered}, {mbRight, false, bvLowered}, {mbLeft, false, bvRaised},
        {mbRight, true, bvRaised}, {mbMiddle, true, bvRaised},
    };
    EXPECT_EQ(Fra->pTop->BevelOuter(), bvRaised);
    for (const TCaso& C : Casos) {
        if (C.Pressiona) {
            Fra->pTop->MouseDown(C.Botao, TShiftState{}, 3, 3);
        } else {
            Fra->pTop->MouseUp(C.Botao, TShiftState{}, 3, 3);
        }
        EXPECT_EQ(Fra->pTop->BevelOuter(), C.Bevel) << int(C.Botao) << ' ' << C.Pressiona;
    }
}

// --- Visibility, splitter and focus -------------------------------------------------------------

TEST_F(FraListaMensagemTreeTest, MessageShowsAHiddenFrameWithItsSplitterJustAbove) {
    auto* Conteudo = new TPanel(Form.get());
    // Fills whatever the frame and the splitter leave free, so its lower edge shows whether the
    // splitter took its place in the layout.
    Conteudo->SetParent(Form.get());
    Conteudo->SetAlign(alClient);
    auto* Divisor = new TSplitter(Form.get());
    Divisor->SetParent(Form.get());
    // Without alignment and at the top of the form, the splitter is in the wrong place on purpose;
    // the first message has to align it and move it to the frame's edge.
    Divisor->SetAlign(alNone);
    Divisor->SetBounds(0, 0, 600, 3);  // anywhere at first
    Fra->SetSplitter(Divisor);
    Fra->Ocultar1->Click();
    ASSERT_FALSE(Fra->Visible());
    EXPECT_FALSE(Divisor->Visible());
    Mostrar();

    // In the second round the splitter is already bottom-aligned and was merely hidden. It must
    // again come to lie above the frame and not below it, which depends on the order in which the
    // two are aligned.
    for (int Vez = 0; Vez < 2; ++Vez) {
        Fra->Mensagem(ntMsgErro, QStringLiteral("falhou"));
        EXPECT_TRUE(Fra->Visible()) << Vez;
        EXPECT_TRUE(Divisor->Visible()) << Vez;
        EXPECT_EQ(Divisor->Align(), alBottom) << Vez;
        EXPECT_EQ(Divisor->Top() + Divisor->Height(), Fra->Top()) << Vez;
        EXPECT_EQ(Conteudo->Top() + Conteudo->Height(), Divisor->Top()) << Vez;
        Fra->Ocultar1->Click();
        EXPECT_FALSE(Divisor->Visible()) << Vez;
    }
    // Past the limits too, the frame shows itself.
    EncherAte(3000);
    // Filling the tree showed the frame again, so it is hidden once more before the message that
    // goes to the file is sent.
    Fra->Ocultar1->Click();
    Fra->Mensagem(ntMsgAviso, QStringLiteral("aviso"));
    EXPECT_TRUE(Fra->Visible());

    // The frame must drop its pointer when the splitter is destroyed, as the next hide and show
    // would otherwise use a deleted control.
    delete Divisor;
    EXPECT_EQ(Fra->Splitter(), nullptr);
    Fra->Ocultar1->Click();
    Fra->Mensagem(QStringLiteral("de novo"));
    EXPECT_TRUE(Fra->Visible());
}

TEST_F(FraListaMensagemTreeTest, SetFocusIsIgnoredInUnattendedRuns) {
    struct TCaso {
        const char* Nome;
        std::vector<TModoExecucao> Modos;
        QStringList Args;
    };
    const TCaso Casos[] = {
        {"job", {}, {"/Jobs:true"}},
        {"cloud", {TModoExecucao::CloudSemTela}, {}},
        {"server", {TModoExecucao::ServidorComTela}, {}},
    };
    // Focusing an invisible control raises an error, so a call that raises nothing proves that the
    // inherited SetFocus was not reached. The last check turns this round for the desktop.
    Fra->SetVisible(false);  // cannot take the focus
    for (const TCaso& C : Casos) {
        // Modes are global and add up, so each case starts from none. The parameters need no such
        // reset, because SetParams replaces them, with an empty list too.
        nUtilMini::ReiniciarModos();
        for (const TModoExecucao Modo : C.Modos) {
            nUtilMini::DefinirModoExecucao(Modo, true);
        }
        rtl::SetParams(C.Args);
        EXPECT_NO_THROW(Fra->SetFocus()) << C.Nome;
    }
    nUtilMini::ReiniciarModos();
    rtl::ResetParams();
    EXPECT_THROW(Fra->SetFocus(), EInvalidControlOperation) << "on the desktop the inherited focus runs";
}

// --- The file a line names ----------------------------------------------------------------------

TEST_F(FraListaMensagemTreeTest, FileItemsShowOnlyForAnExistingFileOrFolderAndActOnIt) {
    const QString Pasta = testutil::TempPath(QStringLiteral("saidas"));
    ASSERT_TRUE(QDir().mkpath(Pasta));
    const QString Arquivo = Pasta + QStringLiteral("/vendas.csv");
    testutil::WriteAll(Arquivo, "1;2\r\n");
    TTreeNode* ComArquivo = Fra->Mensagem(QStringLiteral("Arquivo gerado: ") + Arquivo);
    TTreeNode* ComPasta = Fra->Mensagem(QStringLiteral("Pasta criada: ") + Pasta, ComArquivo);
    // The folder in this path exists and just the file does not, so the case shows that an
    // existing folder alone does not bring up the items.
    TTreeNode* Faltando =
        Fra->Mensagem(QStringLiteral("Arquivo gerado: ") + Pasta + QStringLiteral("/faltando.csv"));
    TTreeNode* Nenhum = Fra->Mensagem(QStringLiteral("Sem arquivo algum"));
    Mostrar();

    // The popup as a right click on the tree shows it.
    const auto ItensNoClique = [this] {
        // The event goes through the viewport as a real right click would, so the items are
        // updated by the popup's own opening. The menu is hidden again so that the next case
        // starts with it closed. If it did not open, the result begins with a text that matches no
        // expected value.
        QContextMenuEvent Evento(QContextMenuEvent::Mouse, QPoint(5, 5),
                                 Viewport()->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(Viewport(), &Evento);
        const bool Aberto = Fra->nPopupMenu->QtMenu()->isVisible();
        Fra->nPopupMenu->QtMenu()->hide();
        QString S = Aberto ? QString() : QStringLiteral("(menu not shown)");
        // The digits stand for Abrir, Abrir pasta and Copiar Arquivo, in this order.
        for (const TMenuItem* Item : {Fra->Abrir1, Fra->Abrirpasta1, Fra->CopiarArquivo}) {
            S += Item->Visible() ? u'1' : u'0';
        }
        return S;
    };
    struct TCaso {
        TTreeNode* No;
        const char* Itens;
    };
    // The first node comes again at the end, after cases that hide the items, to show that hidden
    // items come back.
    const TCaso Casos[] = {{ComArquivo, "111"}, {ComPasta, "111"}, {Faltando, "000"},
                           {Nenhum, "000"},     {nullptr, "000"},  {ComArquivo, "111"}};
    for (const TCaso& C : Casos) {
        Fra->nTreeView->SetSelected(C.No);
        EXPECT_EQ(ItensNoClique(), QString::fromUtf8(C.Itens))
            << (C.No ? C.No->Text().toStdString() : "none");
    }

    Fra->nTreeView->SetSelected(Nenhum);
    // The items are hidden for this node, but Click() still runs their handlers, so the handlers
    // themselves must do nothing when the line names no file.
    Fra->Abrir1->Click();
    Fra->Abrirpasta1->Click();
    EXPECT_TRUE(Abertos.isEmpty()) << Abertos.join(u'\n').toStdString();
    Fra->nTreeView->SetSelected(ComArquivo);
    Fra->Abrir1->Click();
    Fra->Abrirpasta1->Click();
    Fra->CopiarArquivo->Click();
    // For a file, Abrir opens the file itself and Abrir pasta the folder that holds it.
    EXPECT_EQ(Abertos, QStringList({Arquivo, Pasta}));
    EXPECT_EQ(Roteiro.ClipboardText(), Arquivo);

    // A double click on the node opens it too.
    Abertos.clear();
    const QPoint Ponto(Zona(ComArquivo).Texto + 2, Zona(ComArquivo).Y);
    // Qt delivers a double click as press, release, double click, release. The whole sequence is
    // sent so that the single entry in Abertos also shows that the first press did not open the
    // file.
    for (const QEvent::Type Tipo : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                    QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        Enviar(Tipo, Ponto, Qt::LeftButton);
    }
    EXPECT_EQ(Abertos, QStringList({Arquivo}));
}

TEST_F(FraListaMensagemTreeTest, GravarEmArquivoAsksSavesOrOnCancelSavesNothing) {
    Fra->Mensagem(QStringLiteral("linha 1"));
    Fra->Mensagem(QStringLiteral("filha"), Itens()->GetFirstNode());
    const QString Base = testutil::TempPath(QStringLiteral("arvore"));
    // The answer must be scripted before the click, since the click asks at once. The path has no
    // extension, and the saved file is looked for with ".txt" added.
    Roteiro.ExpectOpenFile(QStringLiteral("Gravar em Arquivo")).AnswerFiles({Base});
    Fra->GravaremArquivo1->Click();
    ASSERT_EQ(Roteiro.Pedidos.size(), 1u);
    EXPECT_EQ(Roteiro.Pedidos[0].Title, QStringLiteral("Gravar em Arquivo"));
    EXPECT_EQ(Roteiro.Pedidos[0].Filter, QStringLiteral("Arquivo Texto(*.txt)|*.txt|Todos|*.*"));
    EXPECT_FALSE(Roteiro.Pedidos[0].Save);
    TStringList Salvo;
    Salvo.LoadFromFile(Base + QStringLiteral(".txt"));
    EXPECT_EQ(Salvo.Text(), QStringLiteral("linha 1\r\nfilha\r\n"));

    Roteiro.ExpectOpenFile(QStringLiteral("Gravar em Arquivo")).Cancel();
    const auto Arquivos = [] {
        return QDir(qEnvironmentVariable("TMPDIR")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    };
    // Comparing the whole folder before and after catches a file saved under any name there, not
    // just the one answered earlier.
    const QStringList Antes = Arquivos();
    Fra->GravaremArquivo1->Click();
    EXPECT_EQ(Arquivos(), Antes);
    EXPECT_EQ(Roteiro.Remaining(), 0);
}

// --- Links --------------------------------------------------------------------------------------

class FraListaMensagemTreeLinkTest : public FraListaMensagemTreeTest {
protected:
    void SetUp() override {
        // The base set-up creates Fra, so it must run before the handler is assigned.
        FraListaMensagemTreeTest::SetUp();
        Fra->OnClickLink = [this](TnTreeLink* Link) { Clicados.push_back(Link); };
    }
    // The cast relies on the frame creating its nodes as TnTreeNode, which the test on multi-line
    // messages checks with a dynamic_cast. Texts must be single lines, as otherwise just the last
    // line's node comes back.
    TnTreeNode* No(const QString& Texto) { return static_cast<TnTreeNode*>(Fra->Mensagem(ntMsgErro, Texto)); }
    // Links in the order they were pressed. The pointers are for comparison; clear the list when
    // the tree is cleared, as the last test does.
    std::vector<TnTreeLink*> Clicados;
};

TEST_F(FraListaMensagemTreeLinkTest, PressInTheLinkZoneCallsOnClickLinkOrOpensTheSite) {
    TnTreeNode* Cliente = No(QStringLiteral("Cliente sem endereço"));
    TnTreeLinkDM* Link = Cliente->AddLinkDM(QStringLiteral("TnDMCliente"));
    Link->Filtrar(QStringLiteral("CODIGO"), 12);
    EXPECT_EQ(Cliente->Text(), QStringLiteral("Cliente sem endereço clique aqui."));
    TnTreeNode* Site = No(QStringLiteral("Veja a nota"));
    // The blanks around the address must be gone by the time it reaches the opener, as the
    // comparison with Abertos below shows.
    Site->AddLinkExterno(QStringLiteral(" https://exemplo.com.br/nota?id=7 "));
    TnTreeNode* Simples = No(QStringLiteral("Sem link algum, texto longo"));
    Mostrar();

    const TZona Z = Zona(Cliente);
    ASSERT_LT(Z.Texto, Z.Inicio);
    struct TCaso {
        const char* Nome;
        Integer X;
        size_t Clicados;
    };
    // The number is the running total, not the count for one press. Both ends belong to the zone,
    // so presses at Inicio, the middle and Fim take it from 0 to 3, and the two presses outside
    // leave it there.
    const TCaso Casos[] = {
        {"before the zone", Z.Inicio - 1, 0},  {"zone start", Z.Inicio, 1},
        {"middle", (Z.Inicio + Z.Fim) / 2, 2}, {"zone end", Z.Fim, 3},
        {"after the text", Z.Fim + 2, 3},      {"text start", Z.Texto + 1, 3},
    };
    for (const TCaso& C : Casos) {
        Pressionar(C.X, Z.Y);
        EXPECT_EQ(Clicados.size(), C.Clicados) << C.Nome;
    }
    Pressionar((Z.Inicio + Z.Fim) / 2, Z.Y, Qt::RightButton);
    ASSERT_EQ(Clicados.size(), 4u) << "any button";
    Fra->nPopupMenu->QtMenu()->hide();
    for (const TnTreeLink* L : Clicados) {
        EXPECT_EQ(L, Link);
    }
    EXPECT_TRUE(Abertos.isEmpty());

    const TZona ZSite = Zona(Site);
    Pressionar(ZSite.Fim - 1, ZSite.Y);
    EXPECT_EQ(Abertos, QStringList({"https://exemplo.com.br/nota?id=7"}));
    EXPECT_EQ(Clicados.size(), 4u) << "a web link goes to the opener only";

    const TZona ZSimples = Zona(Simples);
    Pressionar(ZSimples.Fim - 1, ZSimples.Y);
    EXPECT_EQ(Clicados.size(), 4u);

    // Without a handler a class link does nothing.
    Fra->OnClickLink = {};
    Pressionar(Z.Fim - 1, Z.Y);
    EXPECT_EQ(Abertos.size(), 1);
}

TEST_F(FraListaMensagemTreeLinkTest, HandCursorOnlyOverTheLinkZone) {
    TnTreeNode* Cliente = No(QStringLiteral("Cliente sem endereço"));
    Cliente->AddLinkDP(QStringLiteral("TnDPCobranca"));
    TnTreeNode* Simples = No(QStringLiteral("Sem link algum, texto longo"));
    TnTreeNode* Vazio = No(QStringLiteral("Link vazio, texto bem longo"));
    Vazio->AddLinkDM(QStringLiteral("   "));
    Mostrar();

    const TZona Z = Zona(Cliente);
    const TZona ZSimples = Zona(Simples);
    const TZona ZVazio = Zona(Vazio);
    struct TCaso {
        const char* Nome;
        Integer X, Y;
        TCursor Cursor;
    };
    // The order matters: each move starts with the cursor the previous one left, and hits
    // alternate with misses so that each change is seen. The move below the nodes has to follow a
    // hit, as it expects the hand to remain.
    const TCaso Casos[] = {
        {"zone", (Z.Inicio + Z.Fim) / 2, Z.Y, crHandPoint},
        {"before the zone", Z.Inicio - 1, Z.Y, crDefault},
        {"zone start", Z.Inicio, Z.Y, crHandPoint},
        {"past the text", Z.Fim + 1, Z.Y, crDefault},
        {"zone end", Z.Fim, Z.Y, crHandPoint},
        {"node without link", ZSimples.Fim - 2, ZSimples.Y, crDefault},
        {"zone again", Z.Fim - 1, Z.Y, crHandPoint},
        {"below every node: unchanged", 5, Viewport()->height() - 2, crHandPoint},
        {"blank class name", ZVazio.Fim - 2, ZVazio.Y, crDefault},
    };
    for (const TCaso& C : Casos) {
        Mover(C.X, C.Y);
        EXPECT_EQ(Fra->nTreeView->Cursor(), C.Cursor) << C.Nome;
    }
    QEvent Saida(QEvent::Leave);
    // Puts the hand back first, since the last case ended with the default cursor and leaving the
    // tree would otherwise show no change.
    Mover(Z.Fim - 1, Z.Y);
    QApplication::sendEvent(Viewport(), &Saida);
    EXPECT_EQ(Fra->nTreeView->Cursor(), crDefault) << "leaving the tree";

    EXPECT_EQ(Vazio->Text(), QStringLiteral("Link vazio, texto bem longo"))
        << "a blank class name leaves the text";
    Pressionar(ZVazio.Fim - 2, ZVazio.Y);
    EXPECT_TRUE(Clicados.empty());
}

TEST_F(FraListaMensagemTreeLinkTest, SecondLinkReplacesTheFirst) {
    TnTreeNode* Cliente = No(QStringLiteral("Cliente"));
    Cliente->AddLinkDM(QStringLiteral("TnDMCliente"));
    TnTreeLinkDP* Segundo = Cliente->AddLinkDP(QStringLiteral("TnDPOutro"));
    Mostrar();
    const TZona Z = Zona(Cliente);
    Pressionar(Z.Fim - 1, Z.Y);
    ASSERT_EQ(Clicados.size(), 1u);
    EXPECT_EQ(Clicados[0], Segundo);
    EXPECT_EQ(Clicados[0]->ClassLink(), QStringLiteral("TnDPOutro"));
}

TEST_F(FraListaMensagemTreeLinkTest, LinkWordsAreDrawnBlueAndTheSelectedLinkOnLightBlue) {
    TnTreeNode* Cliente = No(QStringLiteral("Cliente sem endereço"));
    Cliente->AddLinkDM(QStringLiteral("TnDMCliente"));
    // Carries the link words as ordinary text but has no link, so it shows that the drawing goes
    // by the link and not by the wording.
    TnTreeNode* Simples = No(QStringLiteral("Sem link algum, clique aqui."));
    Mostrar();
    const QRgb Azul = qRgb(0, 0, 255);
    const QRgb Claro = qRgb(205, 232, 255);
    const TZona Z = Zona(Cliente);
    const TZona ZSimples = Zona(Simples);

    Fra->nTreeView->SetSelected(Simples);  // the shown tree selects its first node
    QApplication::processEvents();
    QImage Imagem = Foto();
    EXPECT_GT(Pixels(Imagem, Z, Z.Inicio - 3, Z.Fim + 4, Azul), 10) << "blue, underlined link words";
    // The range stops short of the one counted above, so a blue pixel at the edge of the link
    // words is not charged to the plain part of the text.
    EXPECT_EQ(Pixels(Imagem, Z, Z.Texto, Z.Inicio - 4, Azul), 0) << "the rest of the text as usual";
    EXPECT_EQ(Pixels(Imagem, ZSimples, ZSimples.Texto, ZSimples.Fim + 4, Azul), 0) << "a node without link";
    // Cliente is not selected yet, so the light background must be missing; the same columns are
    // counted again after it is selected.
    EXPECT_EQ(Pixels(Imagem, Z, Z.Inicio - 3, Z.Fim, Claro), 0);

    Fra->nTreeView->SetSelected(Cliente);
    QApplication::processEvents();
    Imagem = Foto();
    EXPECT_GT(Pixels(Imagem, Z, Z.Inicio - 3, Z.Fim, Claro), 0) << "the selected link's background";
    EXPECT_GT(Pixels(Imagem, Z, Z.Inicio - 3, Z.Fim + 4, Azul), 10);
}

TEST_F(FraListaMensagemTreeLinkTest, LinkedTextShorterThanTheLinkWordsDrawsAndHitTestsSafely) {
    // Two characters, none, and ten, which is one less than the 11 that Zona takes off. All three
    // need the limit at 0.
    const char* const Textos[] = {"ab", "", "0123456789"};
    for (const char* Texto : Textos) {
        Fra->LimparListaMensagem();
        // Clearing the tree deletes the nodes of the round before, so the links collected from
        // them are dropped too, and the count below starts from zero.
        Clicados.clear();
        TnTreeNode* Curto = No(QStringLiteral("qualquer"));
        TnTreeLinkDM* Link = Curto->AddLinkDM(QStringLiteral("TnDMCliente"));
        // Replacing the text removes the link words but not the link, which is how a linked node
        // comes to have less text than the zone expects.
        Curto->SetText(QString::fromUtf8(Texto));
        Mostrar();
        EXPECT_FALSE(Foto().isNull()) << Texto;
        const TZona Z = Zona(Curto);
        EXPECT_EQ(Z.Inicio, Z.Texto) << "the whole text is the zone: " << Texto;
        for (Integer X = Z.Texto - 2; X <= Z.Fim + 2; ++X) {
            Mover(X, Z.Y);
        }
        // The sweep ended two pixels past the text, so the mouse returns to the zone's end. For
        // the empty text Inicio and Fim are the same column, and it still counts as a hit because
        // both ends belong to the zone.
        Mover(Z.Fim, Z.Y);
        EXPECT_EQ(Fra->nTreeView->Cursor(), crHandPoint) << Texto;
        Pressionar(Z.Fim, Z.Y);
        ASSERT_EQ(Clicados.size(), 1u) << Texto;
        EXPECT_EQ(Clicados[0], Link);
    }
}

}  // namespace
