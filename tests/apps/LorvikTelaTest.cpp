// Lorvik as a user meets it: the main block run with the desktop interaction service its start-up
// installs (asked for on the offscreen platform), its dialogs and messages found among the
// top-level windows and answered with keys and clicks. Printing reaches a queue of the test
// environment's CUPS server.
#include <gtest/gtest.h>

#include <QAction>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "TarnexPaths.h"
#include "apps/demo/RelatorioDemo.h"
#include "apps/lorvik/Lorvik.h"
#include "apps/lorvik/frmPreview.h"
#include "core/nUtil/Produto.h"
#include "platform/os/Process.h"
#include "platform/printing/Printers.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Buttons.h"
#include "platform/widgets/StdCtrls.h"
#include "tests/apps/LorvikApoio.h"
#include "tests/support/TestUtil.h"
#include "tests/support/Usuario.h"
#include "ui/nMessageDlg_U.h"
#include "viewer/nrwPreview.h"
#include "viewer/nrwPrnDlg.h"
#include "viewer/nrwView.h"

namespace {

// Drives LorvikMain in-process with a scripted user. Each test queues steps on Usuario with
// Quando, giving a description, a window finder and an action; Rodar then starts the watcher and
// enters the main block, which returns once the last step has closed the window. What the steps
// see crosses to the test through captured locals, so those are compared after Rodar. The fixture
// supplies the demo report, a data folder of the test's own and an empty printer list, and it
// checks before and after a run that no interaction service is installed.
std::string S(const QString& Text) {
    return Text.toStdString();
}

// The caption expected with no report open; an open report adds ": " and its absolute path.
const QString Titulo = QStringLiteral("Visualizador de Relatórios");

// The main window once its report is open (Paginas pages, nothing running).
testutil::TBuscaJanela Principal(Integer Paginas) {
    // The page count alone would not do: it is already 5 before an export or a print begins. The
    // archive, button and modal conditions hold the next step back until that work and its dialogs
    // are over, so a click does not land on a covered window.
    return testutil::Formulario<TfrmPreview>([Paginas](TfrmPreview& F) {
        return F.nrwPreview->PageCount() == Paginas && !F.nrwPreview->InArchive() &&
               F.nrwPreviewToolbar1->cmdOpen->Enabled() && QApplication::activeModalWidget() == nullptr;
    });
}

TfrmPreview& Form(QWidget& Janela) {
    return testutil::FormDe<TfrmPreview>(Janela);
}

void Clicar(QWidget* Widget) {
    // The assertion returns from this helper alone: a missing widget records a failure and skips
    // the click, while the calling step goes on.
    ASSERT_NE(Widget, nullptr);
    QTest::mouseClick(Widget, Qt::LeftButton);
}

// The title bar's close button.
void Fechar(QWidget& Janela) {
    Janela.close();
}

// Types a full file name into a file dialog and presses Enter.
void Escolher(QWidget& Janela, const QString& Arquivo) {
    // This is the object name of the edit in Qt's own file dialog; a native dialog would have no
    // such child.
    auto* Nome = Janela.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(Nome, nullptr);
    Nome->setFocus();
    // Select-all first, so that the typed path replaces a name the dialog already holds instead of
    // joining it.
    QTest::keyClick(Nome, Qt::Key_A, Qt::ControlModifier);
    testutil::Digitar(Nome, Arquivo);
    QTest::keyClick(Nome, Qt::Key_Return);
}

// The file dialog's button of that role; nullptr when none.
QPushButton* Botao(QWidget& Dialogo, QDialogButtonBox::ButtonRole Papel) {
    if (auto* Caixa = Dialogo.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))) {
        for (QAbstractButton* B : Caixa->buttons()) {
            // Compared by role, not by caption, because the captions change with the installed
            // translation.
            if (Caixa->buttonRole(B) == Papel)
                return qobject_cast<QPushButton*>(B);
        }
    }
    return nullptr;
}

// The message form's text, then its first button clicked.
testutil::TUsuario::TAcao Responder(QString& Texto) {
    // Texto is held by reference and filled while LorvikMain runs, so the caller's string must
    // live until Rodar returns. The text is read before the click, since the click answers the
    // form.
    return [&Texto](QWidget& Janela) {
        Texto = testutil::FormDe<TnMessageForm>(Janela).GetMessage();
        Clicar(testutil::ControleDe(Janela, QStringLiteral("button0")));
    };
}

// Fixture for whole runs of the program. The declaration order of the members matters: FDados
// comes before FXdg, which takes its path, and destruction in reverse order drops the environment
// guards before the folder is removed.
class LorvikTela : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Demo = lorvikteste::GravarDemo(QStringLiteral("Demonstração.nhz")); }

    void SetUp() override {
        ASSERT_TRUE(FDados.isValid());
        // A service left installed here would hide whether the start-up installs its own.
        ASSERT_FALSE(rtl::InteractionInstalled());
        const QString Sidecar = nUtil::ArquivoPrograma() + QStringLiteral(".versioninfo");
        // QFile::copy does not overwrite, so a sidecar from an earlier test has to go first.
        QFile::remove(Sidecar);
        ASSERT_TRUE(QFile::copy(QStringLiteral(LORVIK_VERSIONINFO), Sidecar));
        nUtil::ReiniciarProduto();
        rtl::Screen().SetPixelsPerInch(96);
        rtl::ResetPrinters();
        // An empty source means no printer, which the test of the missing-printer message depends
        // on; the CUPS test resets the printers again to see its queue.
        rtl::SetPrinterSource([] { return QList<TPrinterInfo>{}; });
    }
    void TearDown() override {
        rtl::ResetPrinters();
        rtl::ResetParams();
        rtl::Screen().SetPixelsPerInch(0);
        EXPECT_FALSE(rtl::InteractionInstalled());
    }

    // LorvikMain on this command line, with the user's steps watching; its exit code.
    int Rodar(const QStringList& Argumentos) {
        testutil::TArgv Argv(Argumentos);
        // Started before LorvikMain, because that call holds the thread until the window closes
        // and the steps run inside its loop.
        Usuario.Iniciar();
        const int Codigo = LorvikMain(Argv.argc(), Argv.argv());
        EXPECT_EQ(S(Usuario.Falhas()), "");
        // Checked besides the failure text: a script that did not get to its end is an error too.
        EXPECT_TRUE(Usuario.Terminou());
        return Codigo;
    }

    QString Dados(const QString& Nome) const { return FDados.path() + u'/' + Nome; }

    static inline QString Demo;
    QTemporaryDir FDados{testutil::TempPath(QStringLiteral("tela-XXXXXX"))};
    testutil::TScopedEnv FXdg{"XDG_DATA_HOME", FDados.path()};
    testutil::TScopedEnv FInteracao{"TARNEX_INTERACAO", QStringLiteral("desktop")};
    testutil::TUsuario Usuario;
};

TEST_F(LorvikTela, OpenButtonShowsTheFileDialogAndOpensTheChosenReport) {
    QString Filtros, TituloDialogo, Legenda;
    Usuario
        .Quando("a janela vazia", Principal(0),
                [](QWidget& J) { Clicar(Form(J).nrwPreviewToolbar1->cmdOpen->Widget()); })
        .Quando("o diálogo de abrir", testutil::Janela<QFileDialog>(),
                [&](QWidget& J) {
                    // The finder matched a QFileDialog, so the static cast holds.
                    auto& D = static_cast<QFileDialog&>(J);
                    TituloDialogo = D.windowTitle();
                    Filtros = D.nameFilters().join(u'|');
                    Escolher(J, Demo);
                })
        .Quando("o relatório aberto", Principal(5), [&](QWidget& J) {
            Legenda = Form(J).Caption();
            Fechar(J);
        });
    // With no argument the window starts empty, which is what lets Principal(0) fire first.
    EXPECT_EQ(Rodar({}), 0);
    EXPECT_EQ(S(TituloDialogo), "Abrir Relatório");
    EXPECT_EQ(S(Filtros), "Pemtor (*.nhz) (*.nhz)|All Files (*.*) (*)");  // shown without the second pair
    EXPECT_EQ(S(Legenda), S(Titulo + ": " + QFileInfo(Demo).absoluteFilePath()));
}

// Qt's own texts come in Brazilian Portuguese: the start-up installs Qt's translation.
TEST_F(LorvikTela, TheFileDialogsAndTheEditsMenuSpeakPortuguese) {
    QString Nome, Tipo;
    QStringList Botoes, Menu;
    const auto Textos = [](QWidget& J, const char* Rotulo) {
        const auto* L = J.findChild<QLabel*>(QLatin1String(Rotulo));
        // A missing label gives a readable mismatch in the later comparison instead of a null
        // dereference.
        return L != nullptr ? L->text() : QStringLiteral("<sem rótulo>");
    };
    Usuario
        .Quando("a janela vazia", Principal(0),
                [](QWidget& J) { Clicar(Form(J).nrwPreviewToolbar1->cmdOpen->Widget()); })
        .Quando("o diálogo de abrir", testutil::Janela<QFileDialog>(),
                [&](QWidget& J) {
                    Nome = Textos(J, "fileNameLabel");
                    Tipo = Textos(J, "fileTypeLabel");
                    if (auto* Caixa = J.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))) {
                        for (QAbstractButton* B : Caixa->buttons())
                            Botoes << B->text();
                    }
                    if (auto* Edicao = J.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
                        // The caller owns the menu that Qt creates here. It is not shown; its
                        // texts are read and the pointer frees it.
                        const std::unique_ptr<QMenu> Contexto(Edicao->createStandardContextMenu());
                        for (QAction* A : Contexto->actions()) {
                            if (!A->isSeparator())
                                Menu << A->text().section(u'\t', 0, 0);
                        }
                    }
                    // Cancelling leaves no report open, and Principal(0) matches again once the
                    // modal dialog is gone.
                    Clicar(Botao(J, QDialogButtonBox::RejectRole));
                })
        .Quando("a janela vazia de novo", Principal(0), Fechar);
    EXPECT_EQ(Rodar({}), 0);
    EXPECT_EQ(S(Nome), "&Nome do arquivo:");
    EXPECT_EQ(S(Tipo), "Arquivos do tipo:");
    EXPECT_TRUE(Botoes.contains(QStringLiteral("&Abrir"))) << S(Botoes.join(u'|'));
    EXPECT_TRUE(Botoes.contains(QStringLiteral("Cancelar"))) << S(Botoes.join(u'|'));
    EXPECT_TRUE(Menu.contains(QStringLiteral("&Copiar"))) << S(Menu.join(u'|'));
    EXPECT_TRUE(Menu.contains(QStringLiteral("Selecionar tudo"))) << S(Menu.join(u'|'));

}

TEST_F(LorvikTela, ExportToPdfShowsTheSaveDialogAndWritesTheFile) {
    const QString Saida = Dados("exportado.pdf");
    QString TituloDialogo, Salvar;
    // Starts as the opposite of the expected mode, so a step that did not run fails the
    // comparison.
    QFileDialog::AcceptMode Modo = QFileDialog::AcceptOpen;
    Usuario
        .Quando("o relatório aberto", Principal(5),
                [](QWidget& J) { Clicar(Form(J).nrwPreviewToolbar1->cmdExport->Widget()); })
        .Quando("o menu de formatos", testutil::Janela<QMenu>(),
                [](QWidget& J) {
                    auto& Menu = static_cast<QMenu&>(J);
                    for (QAction* A : Menu.actions()) {
                        if (A->text() == u"PDF") {
                            // Clicked at the centre of the item's rectangle, as a user would,
                            // rather than by triggering the action. The return keeps the failure
                            // below for a menu without a PDF item.
                            QTest::mouseClick(&Menu, Qt::LeftButton, {}, Menu.actionGeometry(A).center());
                            return;
                        }
                    }
                    ADD_FAILURE() << "no PDF item";
                    // An open popup could keep the run waiting, so it is closed even after the
                    // failure.
                    Menu.close();
                })
        .Quando("o diálogo de salvar", testutil::Janela<QFileDialog>(),
                [&](QWidget& J) {
                    TituloDialogo = J.windowTitle();
                    Modo = static_cast<QFileDialog&>(J).acceptMode();
                    if (const QPushButton* Aceitar = Botao(J, QDialogButtonBox::AcceptRole))
                        Salvar = Aceitar->text();
                    Escolher(J, Saida);
                })
        .Quando("a exportação terminada", Principal(5), [&](QWidget& J) {
            // The step fires when the preview has left its archive work and no dialog is up, so
            // the file has to be there by now.
            EXPECT_TRUE(QFileInfo::exists(Saida));
            Fechar(J);
        });
    EXPECT_EQ(Rodar({Demo}), 0);
    EXPECT_EQ(S(TituloDialogo), "Exportar em Arquivo");
    EXPECT_EQ(Modo, QFileDialog::AcceptSave);
    EXPECT_EQ(S(Salvar), "&Salvar") << "Qt's own texts in Portuguese";
    EXPECT_TRUE(testutil::ReadAll(Saida).startsWith("%PDF-")) << S(Saida);
}

TEST_F(LorvikTela, PrintingWithoutAPrinterShowsTheMessage) {
    QString Mensagem;
    Usuario
        .Quando("o relatório aberto", Principal(5),
                [](QWidget& J) { Clicar(Form(J).nrwPreviewToolbar1->cmdPrint->Widget()); })
        .Quando("a mensagem", testutil::Formulario<TnMessageForm>(), Responder(Mensagem))
        .Quando("a janela de volta", Principal(5), Fechar);
    EXPECT_EQ(Rodar({Demo}), 0);
    EXPECT_EQ(S(Mensagem),
              "Nenhuma impressora encontrada. Para seguir com a impressão instale uma impressora.");
}

TEST_F(LorvikTela, MissingFileOnTheCommandLineShowsTheOpenErrorAndAnEmptyWindow) {
    const QString Ausente = Dados("não existe.nhz");
    QString Mensagem, Legenda, Rotulo;
    // The error comes before the empty window can match, because Principal refuses a window with a
    // modal widget over it.
    Usuario.Quando("a mensagem", testutil::Formulario<TnMessageForm>(), Responder(Mensagem))
        .Quando("a janela vazia", Principal(0), [&](QWidget& J) {
            Legenda = Form(J).Caption();
            Rotulo = Form(J).nrwPreviewToolbar1->labPage->Caption();
            Fechar(J);
        });
    // With a window to show the error in, a report that does not open still ends in exit code 0.
    EXPECT_EQ(Rodar({Ausente}), 0);
    EXPECT_TRUE(Mensagem.contains(Ausente)) << S(Mensagem);
    EXPECT_EQ(S(Legenda), S(Titulo));
    EXPECT_EQ(S(Rotulo), "Pronto");
}

// ---- Printing on the test environment's CUPS server ---------------------------------------

TEST_F(LorvikTela, PrintingToACupsQueueShowsThePrintDialogAndTheJobReachesTheQueue) {
    const lorvikteste::TFilaCups Fila;
    ASSERT_TRUE(Fila.Criada);
    const QString Relatorio = Dados("Impressão.nhz");
    lorvikteste::GravarRelatorioDeDuasFolhas(Relatorio);
    // Drops SetUp's empty source so that the list is read again with the new queue in it. indexOf
    // gives -1 for an absent name, and the assertion stops the test before that index is used.
    rtl::ResetPrinters();
    const int Indice = static_cast<int>(rtl::Printer().Printers().indexOf(Fila.Nome));
    ASSERT_GE(Indice, 0) << S(rtl::Printer().Printers().join(u','));
    // Selected before the run, because the dialog is expected to come up with the current printer.
    rtl::Printer().SetPrinterIndex(Indice);

    QString Impressora;
    Usuario
        .Quando("o relatório aberto", Principal(2),
                [](QWidget& J) { Clicar(Form(J).nrwPreviewToolbar1->cmdPrint->Widget()); })
        .Quando("o diálogo de impressão", testutil::Formulario<TnrwPrinterSetup>(),
                [&](QWidget& J) {
                    Impressora = testutil::FormDe<TnrwPrinterSetup>(J).ComboBoxImpressora->Text();
                    Clicar(testutil::ControleDe(J, QStringLiteral("OK")));
                })
        .Quando("a impressão terminada", Principal(2), Fechar);
    EXPECT_EQ(Rodar({Relatorio}), 0);
    EXPECT_EQ(S(Impressora), S(Fila.Nome));
    // The raw queue's device receives the text pages.
    EXPECT_TRUE(Fila.RecebeuAsDuasFolhas());
}

}  // namespace
