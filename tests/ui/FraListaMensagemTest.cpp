// TnFraListaMensagem: its layout and popup, columns and messages with their timing-log lines, the
// list as text and on the clipboard, the splitter that follows the frame, focus in unattended
// runs, the popup items that act on the file a line names, and saving the list to a file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QStringList>
#include <QTreeWidget>
#include <QUrl>
#include <memory>
#include <optional>
#include <vector>

#include "core/nUtilArquivo.h"
#include "core/nUtilHelp.h"
#include "core/nUtilLogar.h"
#include "core/nUtilMini/Modos.h"
#include "platform/classes/StringList.h"
#include "platform/os/Process.h"
#include "platform/os/UserInteraction.h"
#include "platform/rtl/CodePage.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/ImgList.h"
#include "platform/widgets/ListView.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/StdCtrls.h"
#include "tests/support/TestUtil.h"
#include "tests/ui/ListaMensagemSupport.h"
#include "ui/nDMImage_U.h"
#include "ui/nFraListaMensagem_U.h"
#include "ui/nListView_U.h"
#include "ui/nPopupMenu_U.h"
#include "ui/nUtilListaMensagem.h"

namespace {

using nUtilMini::TModoExecucao;

// One message for Preencher: the text of the first column and the values for the columns after it.
struct TLinha {
    QString Caption;
    TnStringArray SubItens;
};

using testutil::LinhasTempo;
using testutil::TDMImagemTeste;
using testutil::TRoteiroArquivos;

class FraListaMensagemTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed density keeps pixel expectations, such as the frame's height of 113, independent
        // of the machine's screen.
        rtl::Screen().SetPixelsPerInch(96);
        FGuarda.emplace(Roteiro);
        // Records the path instead of opening anything and reports success. The handler captures
        // this test object, so TearDown has to replace it before the object is gone.
        nUtilHelp::DefinirAbridorUrl([this](const QUrl& Url) {
            Abertos << Url.toLocalFile();
            return true;
        });
        Form = std::make_unique<TForm>();
        Form->SetBounds(0, 0, 600, 400);
        Fra = new TnFraListaMensagem(Form.get());
        Fra->SetParent(Form.get());
    }
    // The form goes first, while the scripted interaction is still installed for whatever its
    // controls do as they are freed. Verify then fails any test of this fixture that left an
    // expected dialog unanswered.
    void TearDown() override {
        Form.reset();
        FGuarda.reset();
        EXPECT_EQ(Roteiro.Verify(), QString());
        nUtilHelp::DefinirAbridorUrl({});
        testutil::ReiniciarUtilitarios();
    }

    // Starts from an empty list, so the index of a line in the argument is also its index in the
    // list view, as long as its caption has no line break.
    void Preencher(const std::vector<TLinha>& Linhas) {
        Fra->LimparListaMensagem();
        for (const TLinha& L : Linhas) {
            Fra->Mensagem(ntMsgInformacao, L.Caption, L.SubItens);
        }
    }
    // Index -1 clears the selection.
    void Selecionar(int Indice) { Fra->nListView->SetItemIndex(Indice); }

    // The popup shown the way a right click on the list shows it; the visibility of Abrir, Abrir
    // pasta and Copiar Arquivo while it is open.
    QString ItensArquivoNoClique() {
        QWidget* Viewport = Fra->nListView->TreeWidget()->viewport();
        QContextMenuEvent Evento(QContextMenuEvent::Mouse, QPoint(5, 5), Viewport->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(Viewport, &Evento);
        // Read before the menu is hidden again. The items' own Visible flags are kept apart from
        // the menu's state, so they can be read afterwards.
        const bool Aberto = Fra->nPopupMenu->QtMenu()->isVisible();
        Fra->nPopupMenu->QtMenu()->hide();
        // A text that no expected value matches, so a popup that fails to open shows up as such
        // and not as three hidden items.
        if (!Aberto) {
            return QStringLiteral("(menu not shown)");
        }
        QString S;
        for (const TMenuItem* Item : {Fra->Abrir1, Fra->Abrirpasta1, Fra->CopiarArquivo}) {
            S += Item->Visible() ? u'1' : u'0';
        }
        return S;
    }

    TRoteiroArquivos Roteiro;
    QStringList Abertos;
    std::unique_ptr<TForm> Form;
    TnFraListaMensagem* Fra = nullptr;

private:
    // Optional, so that it can start in SetUp and end in TearDown before the script is verified.
    std::optional<rtl::TInteractionGuard> FGuarda;
};

// --- Layout -------------------------------------------------------------------------------------

TEST_F(FraListaMensagemTest, LayoutAndPopupItemsInOrder) {
    EXPECT_EQ(Fra->Name(), QStringLiteral("nFraListaMensagem"));
    EXPECT_EQ(Fra->Width(), 600);  // bottom-aligned: the form's width, its own height
    EXPECT_EQ(Fra->Height(), 113);
    EXPECT_EQ(Fra->Align(), alBottom);
    EXPECT_EQ(Fra->Top(), Form->ClientHeight() - 113);
    // Without an owner or a parent nothing aligns the frame, so it keeps its design width of 451
    // instead of the form's 600.
    TnFraListaMensagem Solto;
    EXPECT_EQ(Solto.Width(), 451);

    TnListView* Lista = Fra->nListView;
    EXPECT_EQ(Fra->FindComponent(QStringLiteral("nListView")), Lista);
    EXPECT_EQ(Lista->Parent(), Fra);
    EXPECT_EQ(Lista->Align(), alClient);
    EXPECT_EQ(Lista->ViewStyle(), vsReport);
    EXPECT_EQ(Lista->Columns()->Count(), 0);
    EXPECT_FALSE(Lista->TabStop());
    EXPECT_FALSE(Lista->MostrarTutiloMensagem() || Lista->MostrarNumeroMensagem() ||
                 Lista->MostrarDataHoraMensagem());
    EXPECT_EQ(Lista->SmallImages(), nullptr) << "no image module registered";

    QStringList Itens;
    // Each entry is "Name=Caption", so one comparison covers names, captions and order. The
    // separators, with the caption "-", are part of it.
    for (int I = 0; I < Fra->nPopupMenu->Items()->Count(); ++I) {
        const TMenuItem* Item = Fra->nPopupMenu->Items()->Items(I);
        Itens << Item->Name() + '=' + Item->Caption();
    }
    EXPECT_EQ(Itens.join(u','),
              "Ocultar1=Ocultar,N2=-,Copiar1=Copiar,CopiarTodos1=Copiar Todos,CopiarArquivo=Copiar Arquivo,"
              "N1=-,GravaremArquivo1=Gravar em Arquivo...,N3=-,Abrir1=Abrir,Abrirpasta1=Abrir pasta");
    EXPECT_EQ(Fra->nPopupMenu->Name(), QStringLiteral("nPopupMenu"));

    // A second frame in the same owner gets a name of its own.
    auto* Outro = new TnFraListaMensagem(Form.get());
    // Component names must be unique within an owner, so the default name gets a suffix instead of
    // clashing with the first frame's.
    EXPECT_EQ(Outro->Name(), QStringLiteral("nFraListaMensagem_1"));
}

TEST_F(FraListaMensagemTest, ListTakesTheImageModulesListWhenThereIsOne) {
    TDMImagemTeste Modulo;
    // The previous module is kept and put back at the end, because the registration is global and
    // later tests expect none. The frame's inner scope frees it while the module it takes images
    // from is still registered.
    TnDMImage* Anterior = nDMImage_U::DefinirDMImage(&Modulo);
    {
        TnFraListaMensagem ComImagens;
        EXPECT_EQ(ComImagens.nListView->SmallImages(), Modulo.ImageList());
    }
    nDMImage_U::DefinirDMImage(Anterior);
}

// --- Columns and messages -----------------------------------------------------------------------

TEST_F(FraListaMensagemTest, ConfigurarReplacesTheColumnsAndLogsEachName) {
    // The timing log has to be running and switched on before the calls whose lines the test looks
    // for.
    nUtilLogar::IniciarUnidade();
    nUtilLogar::CriarLogs();
    nUtilLogar::LogTempo()->SetEh(true);

    // Gives the second call something to replace: with columns merely added there would be 4
    // instead of 3.
    Fra->Configurar({"Antiga"});
    Fra->Configurar({"Mensagem", "Arquivo", "Linha"});
    TListColumns* Colunas = Fra->nListView->Columns();
    ASSERT_EQ(Colunas->Count(), 3);
    QStringList Captions;
    for (int I = 0; I < Colunas->Count(); ++I) {
        Captions << Colunas->Items(I)->Caption();
        EXPECT_TRUE(Colunas->Items(I)->AutoSize()) << I;
    }
    EXPECT_EQ(Captions, QStringList({"Mensagem", "Arquivo", "Linha"}));
    int Soma = 0;
    for (int I = 0; I < Colunas->Count(); ++I) {
        Soma += Colunas->Items(I)->Width();
    }
    EXPECT_EQ(Soma, Fra->nListView->ClientRect().Width()) << "automatic widths share the client width";

    const QStringList Linhas = LinhasTempo(QStringLiteral("Coluna: "));
    // One line for the replaced column and three for the new ones. Replacing the columns does not
    // take back what was logged.
    ASSERT_EQ(Linhas.size(), 4) << Linhas.join(u'\n').toStdString();
    EXPECT_TRUE(Linhas[0].endsWith(QStringLiteral("Coluna: Antiga"))) << Linhas[0].toStdString();
    EXPECT_TRUE(Linhas[3].endsWith(QStringLiteral("Coluna: Linha"))) << Linhas[3].toStdString();

    Fra->Configurar({});
    EXPECT_EQ(Colunas->Count(), 0);
}

TEST_F(FraListaMensagemTest, EachMensagemOverloadLogsAndAddsWithItsImage) {
    nUtilLogar::IniciarUnidade();
    nUtilLogar::CriarLogs();
    nUtilLogar::LogTempo()->SetEh(true);
    Fra->Configurar({"Mensagem", "A", "B"});

    Fra->Mensagem(QStringLiteral("simples"));
    Fra->Mensagem(42, QStringLiteral("com imagem"));
    Fra->Mensagem(ntMsgAviso, QStringLiteral("aviso"));
    // The line break splits this message into two items. Both get the image of the error type, but
    // the sub-items "x" and "y" stay with the first.
    Fra->Mensagem(ntMsgErro, QStringLiteral("erro\r\nsegunda linha"), {"x", "y"});

    TListItems* Itens = Fra->nListView->Items();
    struct Esperado {
        const char* Caption;
        Integer Imagem;
        const char* SubItens;
    };
    const Esperado Casos[] = {
        {"simples", 0, ""}, {"com imagem", 42, ""},   {"aviso", 89, ""},
        {"erro", 9, "x|y"}, {"segunda linha", 9, ""},
    };
    // Four calls make five items, because of the split message.
    ASSERT_EQ(Itens->Count(), 5);
    for (int I = 0; I < 5; ++I) {
        const TListItem* Item = Itens->Item(I);
        EXPECT_EQ(Item->Caption(), QString::fromUtf8(Casos[I].Caption)) << I;
        EXPECT_EQ(Item->ImageIndex(), Casos[I].Imagem) << Casos[I].Caption;
        // Text ends every sub-item with a line break, so "x" and "y" give "x|y|" and one character
        // is cut. With no sub-items there is nothing to cut.
        EXPECT_EQ(Item->SubItems()->Text().replace("\r\n", "|").chopped(Item->SubItems()->Count() ? 1 : 0),
                  QString::fromUtf8(Casos[I].SubItens))
            << Casos[I].Caption;
    }
    for (const char* Texto : {"simples", "com imagem", "aviso", "segunda linha"}) {
        EXPECT_EQ(LinhasTempo(QString::fromUtf8(Texto)).size(), 1) << Texto;
    }

    Fra->LimparListaMensagem();
    EXPECT_EQ(Itens->Count(), 0);
}

// --- The list as text ---------------------------------------------------------------------------

TEST_F(FraListaMensagemTest, GerarTxtConteudoPadsEveryColumnWhenAnyItemHasSubItems) {
    struct Caso {
        const char* Nome;
        std::vector<TLinha> Linhas;
        QString Texto;
    };
    // Each column is as wide as its longest value and is followed by " | ". In the first case the
    // captions take 3 characters and the next column 3, from "333", so "1" is padded to "1  ". A
    // line stops after its own last sub-item: "bbb" has no third column. When no item has
    // sub-items, captions are written bare, without padding or separator.
    const Caso Casos[] = {
        {"sub-items", {{"a", {"1", "22"}}, {"bbb", {"333"}}}, "a   | 1   | 22 | \r\nbbb | 333 | \r\n"},
        {"bare captions", {{"x", {}}, {"yy", {}}}, "x\r\nyy\r\n"},
        {"empty list", {}, ""},
        {"caption padded even without sub-items",
         {{"longo", {}}, {"b", {"1"}}},
         "longo | \r\nb     | 1 | \r\n"},
        {"widths in characters", {{"ação", {"é"}}, {"a", {"çç"}}}, "ação | é  | \r\na    | çç | \r\n"},
        {"empty sub-item keeps its column",
         {{"a", {"", "z"}}, {"b", {"qq"}}},
         "a |    | z | \r\nb | qq | \r\n"},
    };
    for (const Caso& C : Casos) {
        // Preencher clears the list first, so no width from the previous case carries over. Widths
        // count characters, not bytes: "ação" takes 4 places although it is 6 bytes in UTF-8.
        Preencher(C.Linhas);
        EXPECT_EQ(Fra->GerarTxtConteudo(), C.Texto) << C.Nome;
    }
}

TEST_F(FraListaMensagemTest, CopyMenuItemsFillTheClipboard) {
    Preencher({{"a", {"1", "22"}}, {"sozinho", {}}, {"bbb", {"333"}}});
    struct Caso {
        int Selecionado;
        QString Area;
    };
    const Caso Casos[] = {
        {0, "a\t1\t22\t"},
        {1, "sozinho\t"},  // caption and one tab
        {-1, "antes"},     // nothing selected: the clipboard keeps its text
    };
    for (const Caso& C : Casos) {
        // Put back before each case; without it the case with nothing selected would find the text
        // of the case before and prove nothing.
        rtl::Clipboard().SetAsText(QStringLiteral("antes"));
        Selecionar(C.Selecionado);
        // One line is copied with a tab after every value, the last one included, and without the
        // padding used for the whole list.
        Fra->Copiar1->Click();
        EXPECT_EQ(Roteiro.ClipboardText(), C.Area) << C.Selecionado;
    }
    // Works without a selection, since the last case above left none. The text has the padded
    // form: "sozinho" makes the first column 7 wide.
    Fra->CopiarTodos1->Click();
    EXPECT_EQ(Roteiro.ClipboardText(), "a       | 1   | 22 | \r\nsozinho | \r\nbbb     | 333 | \r\n");
}

// --- Visibility and the splitter ----------------------------------------------------------------

TEST_F(FraListaMensagemTest, MessageShowsAHiddenFrameWithItsSplitterJustAbove) {
    auto* Rodape = new TPanel(Form.get());  // a bar below the frame, as forms have
    Rodape->SetParent(Form.get());
    Rodape->SetBounds(0, 390, 600, 20);
    Rodape->SetAlign(alBottom);
    auto* Conteudo = new TPanel(Form.get());
    Conteudo->SetParent(Form.get());
    Conteudo->SetAlign(alClient);
    auto* Divisor = new TSplitter(Form.get());
    Divisor->SetParent(Form.get());
    Divisor->SetAlign(alNone);
    Divisor->SetBounds(0, 396, 600, 3);  // at first below where the frame goes
    // The splitter is handed over unaligned and out of place; from here the frame controls its
    // visibility, alignment and position.
    Fra->SetSplitter(Divisor);
    Fra->Ocultar1->Click();
    ASSERT_FALSE(Fra->Visible());
    EXPECT_FALSE(Divisor->Visible());

    Form->Show();
    // Taken after the form is shown, because showing it may move the focus.
    TWinControl* Focado = Form->FocusedControl();
    Fra->Mensagem(ntMsgErro, QStringLiteral("falhou"));
    EXPECT_TRUE(Fra->Visible());
    EXPECT_TRUE(Divisor->Visible());
    // Controls aligned to the bottom stack by their position, so the splitter has to be placed
    // above the frame when it becomes aligned, or it could end up between the frame and the bar.
    EXPECT_EQ(Divisor->Align(), alBottom);
    EXPECT_EQ(Fra->Top() + Fra->Height(), Rodape->Top()) << "frame above the bar";
    EXPECT_EQ(Divisor->Top() + Divisor->Height(), Fra->Top()) << "splitter just above the frame";
    // The client panel fills what is left, so its lower edge shows that there is no gap or overlap
    // with the splitter.
    EXPECT_EQ(Conteudo->Top() + Conteudo->Height(), Divisor->Top());
    EXPECT_EQ(Form->FocusedControl(), Focado) << "a message does not take the focus";

    // Shown again after hiding, the splitter lands above the frame once more.
    Fra->Ocultar1->Click();
    EXPECT_FALSE(Divisor->Visible());
    // With the frame and the splitter hidden the content reaches down to the bar; neither of them
    // keeps its space.
    EXPECT_EQ(Conteudo->Top() + Conteudo->Height(), Rodape->Top());
    // Shown directly and not through a message: the splitter follows the frame's visibility
    // whichever way it changes.
    Fra->SetVisible(true);
    EXPECT_EQ(Divisor->Top() + Divisor->Height(), Fra->Top());
    EXPECT_EQ(Fra->Top() + Fra->Height(), Rodape->Top());

    // A freed splitter is forgotten.
    delete Divisor;
    // The frame must drop its pointer when the splitter is destroyed, since the hide and show that
    // follow would otherwise use a freed object.
    EXPECT_EQ(Fra->Splitter(), nullptr);
    Fra->Ocultar1->Click();
    Fra->Mensagem(QStringLiteral("de novo"));
    EXPECT_TRUE(Fra->Visible());
}

TEST_F(FraListaMensagemTest, SetFocusIsIgnoredInUnattendedRuns) {
    struct Caso {
        const char* Nome;
        std::vector<TModoExecucao> Modos;
        QStringList Args;
        bool Foca;
    };
    const Caso Casos[] = {
        {"desktop", {}, {}, true},
        {"job", {}, {"/Jobs:true"}, false},
        {"cloud", {TModoExecucao::CloudSemTela}, {}, false},
        {"cloud with screen", {TModoExecucao::CloudComTela}, {}, false},
        {"server", {TModoExecucao::ServidorComTela}, {}, false},
    };
    auto* Edicao = new TEdit(Form.get());
    Edicao->SetParent(Form.get());
    Form->Show();
    for (const Caso& C : Casos) {
        // Modes are global, so each case starts from none; a mode left by the case before would
        // make a later result meaningless.
        nUtilMini::ReiniciarModos();
        for (const TModoExecucao Modo : C.Modos) {
            nUtilMini::DefinirModoExecucao(Modo, true);
        }
        rtl::SetParams(C.Args);
        // Moves the focus away first, so that a frame still focused from an earlier case cannot
        // pass for one that just took the focus.
        Edicao->SetFocus();
        Fra->SetFocus();
        EXPECT_EQ(Form->FocusedControl() == Fra, C.Foca) << C.Nome;
    }
    // Not even a frame that cannot take the focus fails there.
    Fra->SetVisible(false);
    // The modes of the last case, "server", are still in force here, so the call returns without
    // trying to focus the hidden frame.
    EXPECT_NO_THROW(Fra->SetFocus());
    // Back to a plain desktop run, where the same call on the same hidden frame does try and
    // raises the usual error. Resetting also keeps the modes and parameters out of the following
    // tests.
    nUtilMini::ReiniciarModos();
    rtl::ResetParams();
    EXPECT_THROW(Fra->SetFocus(), EInvalidControlOperation);
}

// --- The file a line names ----------------------------------------------------------------------

TEST_F(FraListaMensagemTest, FileItemsShowOnlyForAnExistingFileOrFolder) {
    const QString Pasta = testutil::TempPath(QStringLiteral("saidas"));
    ASSERT_TRUE(QDir().mkpath(Pasta));
    const QString Arquivo = Pasta + QStringLiteral("/vendas.csv");
    testutil::WriteAll(Arquivo, "1;2\r\n");
    // A file that exists, a folder that exists, a missing file inside that existing folder, and a
    // line with no path. The third must show nothing: the folder alone is not enough.
    Preencher({{"Arquivo gerado: " + Arquivo, {}},
               {"Pasta criada: " + Pasta, {}},
               {"Arquivo gerado: " + Pasta + "/faltando.csv", {}},
               {"Sem arquivo algum", {}}});
    struct Caso {
        int Selecionado;
        const char* Itens;  // Abrir, Abrir pasta, Copiar Arquivo
    };
    const Caso Casos[] = {{0, "111"}, {1, "111"}, {2, "000"}, {3, "000"}, {-1, "000"}, {0, "111"}};
    for (const Caso& C : Casos) {
        Selecionar(C.Selecionado);
        EXPECT_EQ(ItensArquivoNoClique(), QString::fromUtf8(C.Itens)) << C.Selecionado;
    }
}

TEST_F(FraListaMensagemTest, OpenOpenFolderAndCopyFileActOnTheNamedFile) {
    // The space in the name checks that the path is taken whole from the line and not cut at the
    // first blank.
    const QString Arquivo = testutil::TempPath(QStringLiteral("nota fiscal.pdf"));
    testutil::WriteAll(Arquivo, "%PDF");
    Preencher({{"Sem arquivo", {}}, {"Gravado em " + Arquivo, {}}});

    Selecionar(0);
    // Click runs the item's handler without opening the popup, so the handlers themselves have to
    // cope with a line that names no file.
    Fra->Abrir1->Click();
    Fra->Abrirpasta1->Click();
    EXPECT_TRUE(Abertos.isEmpty()) << Abertos.join(u'\n').toStdString();

    Selecionar(1);
    Fra->Abrir1->Click();
    Fra->Abrirpasta1->Click();
    Fra->CopiarArquivo->Click();
    // The file first and then its folder, in the order of the clicks. Copying the file opens
    // nothing and leaves its full path on the clipboard.
    EXPECT_EQ(Abertos, QStringList({Arquivo, QFileInfo(Arquivo).absolutePath()}));
    EXPECT_EQ(Roteiro.ClipboardText(), Arquivo);

    // A double click on the line opens it too.
    Abertos.clear();
    // The row needs a laid-out, visible tree for its rectangle, from which the click position is
    // taken.
    Form->Show();
    QTreeWidget* Arvore = Fra->nListView->TreeWidget();
    const QPoint Ponto = Arvore->visualItemRect(Arvore->topLevelItem(1)).center();
    // The sequence Qt delivers for a real double click, where the second press arrives as the
    // double-click event. On a release the button is already up, so the set of held buttons is
    // empty.
    for (const QEvent::Type Tipo : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                    QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        QMouseEvent Evento(Tipo, Ponto, Arvore->viewport()->mapToGlobal(Ponto), Qt::LeftButton,
                           Tipo == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                           Qt::NoModifier);
        QApplication::sendEvent(Arvore->viewport(), &Evento);
    }
    // Exactly one entry: the single press and the releases must not open the file again.
    EXPECT_EQ(Abertos, QStringList({Arquivo}));
}

// --- Saving -------------------------------------------------------------------------------------

TEST_F(FraListaMensagemTest, GravarEmArquivoAsksAndSavesTheText) {
    Preencher({{"a", {"1", "22"}}, {"bbb", {"333"}}});
    const QString Base = testutil::TempPath(QStringLiteral("lista"));
    QFile::remove(Base + QStringLiteral(".txt"));  // no overwrite question
    // The answer has no extension, which leaves it to the saving code to add one.
    Roteiro.ExpectOpenFile(QStringLiteral("Gravar em Arquivo")).AnswerFiles({Base});
    Fra->GravaremArquivo1->Click();

    ASSERT_EQ(Roteiro.Pedidos.size(), 1u);
    const TFileRequest& Pedido = Roteiro.Pedidos[0];
    EXPECT_EQ(Pedido.Title, QStringLiteral("Gravar em Arquivo"));
    EXPECT_EQ(Pedido.Filter, QStringLiteral("Arquivo Texto(*.txt)|*.txt|Todos|*.*"));
    EXPECT_EQ(Pedido.DefaultExt, QStringLiteral("txt"));
    EXPECT_FALSE(Pedido.Save) << "an open dialog in which a new name may be typed";
    EXPECT_TRUE(Pedido.InitialDir.isEmpty());
    // Saved with the ".txt" the save routine adds to a name without extension.
    TStringList Salvo;
    Salvo.LoadFromFile(Base + QStringLiteral(".txt"));
    // Reading the file back gives the same text as the list produces, line breaks and padding
    // included.
    EXPECT_EQ(Salvo.Text(), Fra->GerarTxtConteudo());
}

TEST_F(FraListaMensagemTest, GravarEmArquivoCancelledSavesNothing) {
    Preencher({{"linha", {}}});
    Roteiro.ExpectOpenFile(QStringLiteral("Gravar em Arquivo")).Cancel();
    // Lists the names in the temporary folder, so a file written under any name there would show
    // in the comparison.
    const auto Arquivos = [] {
        return QDir(qEnvironmentVariable("TMPDIR")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    };
    const QStringList Antes = Arquivos();
    Fra->GravaremArquivo1->Click();
    EXPECT_EQ(Arquivos(), Antes);
    EXPECT_EQ(Roteiro.Remaining(), 0);
    // The cancelled dialog is the only interaction recorded: neither an overwrite question nor a
    // message comes after it.
    EXPECT_EQ(Roteiro.Records().size(), 1u) << "no question follows the cancelled dialog";
}

}  // namespace
