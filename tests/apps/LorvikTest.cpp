// Lorvik, the report viewer: its main form run in-process with command lines, the settings and
// escape-sequence files beside the program, the .nhz association, and the main block on the demo
// report.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QProcess>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "TarnexPaths.h"
#include "apps/demo/RelatorioDemo.h"
#include "apps/lorvik/Lorvik.h"
#include "apps/lorvik/frmPreview.h"
#include "core/nUtil/Inicializacao.h"
#include "core/nUtil/Produto.h"
#include "core/nUtil/Utilitarios.h"
#include "core/nUtilArquivo/Ini.h"
#include "core/nUtilCripto.h"
#include "platform/classes/IniFile.h"
#include "platform/classes/Registry.h"
#include "platform/os/Process.h"
#include "platform/os/UserInteraction.h"
#include "platform/printing/Printers.h"
#include "platform/rtl/CodePage.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Buttons.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/Geometry.h"
#include "platform/widgets/StdCtrls.h"
#include "tests/apps/LorvikApoio.h"
#include "tests/support/TestUtil.h"
#include "ui/nEdit_U.h"
#include "ui/nMessageDlg_U.h"
#include "viewer/nrwFrame.h"
#include "viewer/nrwPageStore.h"
#include "viewer/nrwPreview.h"
#include "viewer/nrwRecords.h"
#include "viewer/nrwScapes.h"
#include "viewer/nrwView.h"

namespace {

// Tests the viewer at three depths: the main form created directly under a scripted interaction,
// LorvikMain called in-process, and the built program started as a child process without a
// display. In the fixture, Iniciar sets the command line and creates the form and Fechar frees it,
// so one test can play several program starts in a row on the same settings, registry and data
// folder. A dialog must be queued on Script before the action that raises it, and TearDown
// verifies the script after the form is gone. The tests outside the fixture look at exit codes,
// output and the stored password.
std::string S(const QString& Text) {
    return Text.toStdString();
}

const QString Titulo = QStringLiteral("Visualizador de Relatórios");
// The index in the box and the number stored under ZOOM are the same, so this step appears as "15"
// in the settings file.
constexpr Integer Indice100 = 15;  // nrwZoom100 in the zoom box

// Reads the key's default value, which the registry addresses by an empty name. A missing key
// gives a marker text, so a failed comparison tells an absent key from an empty value.
QString Ler(HKEY Raiz, const QString& Chave) {
    TRegistry Reg(KEY_READ);
    Reg.SetRootKey(Raiz);
    if (!Reg.OpenKeyReadOnly(Chave))
        return QStringLiteral("<sem chave>");
    return Reg.ReadString(QString());
}

bool Existe(HKEY Raiz, const QString& Chave) {
    TRegistry Reg(KEY_READ);
    Reg.SetRootKey(Raiz);
    return Reg.KeyExists(Chave);
}

void Apagar(HKEY Raiz, const QString& Chave) {
    // Not opened with KEY_READ as in the two readers above, since deleting changes the registry.
    TRegistry Reg;
    Reg.SetRootKey(Raiz);
    Reg.DeleteKey(Chave);
}

// The next modal window is an error message whose text holds Trecho; it is answered with OK.
void EsperarErro(TScriptedInteraction& Script, const QString& Trecho) {
    // Trecho is copied into the handler, which runs later, when the window opens.
    Script.ExpectModal().Do([Trecho](TModalWindow& W) {
        // Another kind of modal window fails here under its own name instead of being read as a
        // message form.
        auto* Form = dynamic_cast<TnMessageForm*>(&W);
        ASSERT_NE(Form, nullptr) << S(W.ModalName());
        EXPECT_TRUE(Form->GetMessage().contains(Trecho)) << S(Form->GetMessage());
        W.SetModalResult(mrOk);
    });
}

// Fixture for the form without the main block around it. SetUp removes the settings, the escape
// sequences and the association keys, so a test begins like a first start; inside a test they
// persist from one Iniciar to the next.
class Lorvik : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Demo = lorvikteste::GravarDemo(QStringLiteral("Relatório Demo.nhz")); }

    void SetUp() override {
        rtl::Screen().SetPixelsPerInch(96);
        // From here on dialogs go to Script, so nothing waits for a person.
        Guarda = std::make_unique<rtl::TInteractionGuard>(Script);
        ASSERT_TRUE(FDados.isValid());
        // The version information the build writes beside Lorvik, beside this program.
        const QString Sidecar = nUtil::ArquivoPrograma() + QStringLiteral(".versioninfo");
        // The copy below fails on an existing target, hence the removal.
        QFile::remove(Sidecar);
        ASSERT_TRUE(QFile::copy(QStringLiteral(LORVIK_VERSIONINFO), Sidecar));
        nUtil::ReiniciarProduto();
        // Both files lie beside the test program and outlive a test; a leftover would decide the
        // next test's zoom or escape sets.
        QFile::remove(TfrmPreview::SettingsFileName());
        QFile::remove(TfrmPreview::ScapesFileName());
        Apagar(HKEY_CLASSES_ROOT, QStringLiteral("Lorvik"));
        Apagar(HKEY_CLASSES_ROOT, QStringLiteral(".nhz"));
        rtl::ResetPrinters();
        rtl::SetPrinterSource([] { return QList<TPrinterInfo>{}; });
        // Gives the form a current printer, so that "/p" gets as far as the setup dialog instead
        // of the message about a missing printer.
        rtl::AddFilePrinter(QStringLiteral("PDF"), testutil::TempPath(QStringLiteral("lorvik.pdf")),
                            pkGraphic, 72);
        rtl::Printer().SetPrinterIndex(0);
    }
    void TearDown() override {
        // The form goes before the guard: freeing it stores the zoom, and an error from that has
        // to reach Script.
        Form.reset();
        rtl::ResetParams();
        rtl::ResetPrinters();
        Guarda.reset();
        rtl::Screen().SetPixelsPerInch(0);
        // Verified last, so that messages raised while the form was being freed count as well.
        EXPECT_EQ(S(Script.Verify()), "");
    }

    // The main form created with this command line (FormCreate runs).
    TfrmPreview& Iniciar(const QStringList& Argumentos) {
        // The old form is freed before the new one is made, so its settings are written before
        // they are read again. The parameters are set before the creation, because the form opens
        // its file while it is being created.
        Form.reset();
        rtl::SetParams(Argumentos);
        Form.reset(rtl::CreateForm<TfrmPreview>(nullptr));
        // The reference holds until the next Iniciar or Fechar.
        return *Form;
    }
    // The form freed (FormDestroy runs).
    void Fechar() { Form.reset(); }

    // Needs a live form, so it is called between Iniciar and Fechar.
    TComboBox& Zoom() const { return *Form->nrwPreviewToolbar1->cmbZoom; }

    QString Dados(const QString& Nome) const { return FDados.path() + u'/' + Nome; }

    static inline QString Demo;
    // Declared before the guard built on it: if SetUp stops half way, destruction in reverse order
    // still takes the guard down first.
    TScriptedInteraction Script;
    std::unique_ptr<rtl::TInteractionGuard> Guarda;
    QTemporaryDir FDados{testutil::TempPath(QStringLiteral("xdgdata-XXXXXX"))};
    testutil::TScopedEnv FEnv{"XDG_DATA_HOME", FDados.path()};
    std::unique_ptr<TfrmPreview> Form;
};

// ---- The form ------------------------------------------------------------------------------

TEST_F(Lorvik, LorvikFormIsLaidOutAsDesignedAndOpensEmptyWithoutArguments) {
    TfrmPreview& F = Iniciar({});
    EXPECT_EQ(S(F.Caption()), S(Titulo));
    EXPECT_EQ(F.Width(), 832);
    EXPECT_EQ(F.Height(), 564);
    EXPECT_EQ(F.Position(), poScreenCenter);
    EXPECT_TRUE(F.KeyPreview());
    EXPECT_TRUE(F.Visible());
    EXPECT_EQ(F.nrwPreview->Align(), alClient);
    EXPECT_EQ(F.nrwPreview->Zoom(), nrwZoom100);
    EXPECT_EQ(F.nrwPreview->PageCount(), 0);
    EXPECT_EQ(F.nrwPreviewToolbar1->Align(), alTop);
    EXPECT_EQ(F.nrwPreviewToolbar1->Height(), 34);
    EXPECT_EQ(F.nrwPreviewToolbar1->Top(), 0);
    // The preview fills what the toolbar leaves: the bar starts at 0 and is 34 high, so the
    // preview starts at 34.
    EXPECT_EQ(F.nrwPreview->Top(), 34);
    EXPECT_EQ(F.nrwPreviewToolbar1->Preview(), F.nrwPreview);
    EXPECT_EQ(Zoom().ItemIndex(), Indice100);
}

TEST_F(Lorvik, LorvikFormCaptionNamesTheOpenFileAsTheFileSystemSpellsIt) {
    TfrmPreview& F = Iniciar({Demo});
    EXPECT_EQ(S(F.Caption()), S(Titulo + ": " + QFileInfo(Demo).absoluteFilePath()));
    EXPECT_TRUE(F.Caption().endsWith(QStringLiteral("/Relatório Demo.nhz")));
    EXPECT_EQ(F.nrwPreview->PageCount(), 5);
    EXPECT_EQ(F.nrwPreview->PageNumber(), 1);

    // A relative name and a later opening: the full name again.
    const QString Copia = QStringLiteral("Outro.nhz");
    // Moves to the report's folder so that the bare name resolves, while the caption still has to
    // show the absolute path.
    QDir::setCurrent(QFileInfo(Demo).absolutePath());
    QFile::remove(Copia);
    ASSERT_TRUE(QFile::copy(Demo, Copia));
    ASSERT_TRUE(F.nrwPreview->OpenReport(Copia, QString()));
    EXPECT_EQ(S(F.Caption()), S(Titulo + ": " + QFileInfo(Copia).absoluteFilePath()));

    // Closed: the title alone.
    ASSERT_TRUE(F.nrwPreview->CloseReport());
    EXPECT_EQ(S(F.Caption()), S(Titulo));
}

TEST_F(Lorvik, LorvikFormKeysOfTheWindowReachThePreview) {
    TfrmPreview& F = Iniciar({Demo});
    ASSERT_EQ(F.nrwPreview->PageNumber(), 1);
    // The key goes to the form's window, not to the preview, so the page turns only if the form
    // passes it on: from 1 to 2 here, and back to 1 below.
    TLiveWindow(F).PressKey(VK_NEXT);
    EXPECT_EQ(F.nrwPreview->PageNumber(), 2);
    TLiveWindow(F).PressKey(VK_PRIOR);
    EXPECT_EQ(F.nrwPreview->PageNumber(), 1);
}

TEST_F(Lorvik, LorvikFormBadCommandLineFilesShowTheErrorAndLeaveTheWindowEmpty) {
    // A folder with a report's extension: the path exists and the name looks right, so it is the
    // opening itself that has to fail.
    const QString Pasta = testutil::TempPath(QStringLiteral("pasta.nhz"));
    QDir().mkpath(Pasta);
    const struct {
        const char* Nome;
        QStringList Argumentos;
        QString Trecho;
    } Casos[] = {
        // "/p" alone is the file to open.
        {"slash p alone", {QStringLiteral("/p")}, QStringLiteral("/p")},
        {"missing file", {testutil::TempPath(QStringLiteral("nada.nhz"))}, QStringLiteral("nada.nhz")},
        {"folder", {Pasta}, QStringLiteral("pasta.nhz")},
    };
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Nome);
        // Queued before Iniciar, because the file is opened during the creation of the form and
        // the error comes up there.
        EsperarErro(Script, C.Trecho);
        TfrmPreview& F = Iniciar(C.Argumentos);
        // Zero shows that the message did appear; an unused expectation would otherwise be met by
        // the next case.
        EXPECT_EQ(Script.Remaining(), 0);
        EXPECT_EQ(S(F.Caption()), S(Titulo));
        EXPECT_EQ(F.nrwPreview->PageCount(), 0);
        EXPECT_TRUE(F.Visible());
        Fechar();
    }
}

TEST_F(Lorvik, LorvikFormSecondArgumentSlashPOpensThePrintDialog) {
    // The whole second argument has to match, ignoring case: "p" lacks the slash, and "/px" begins
    // rightly but goes on too long.
    const struct {
        const char* Segundo;
        bool Imprime;
    } Casos[] = {{"/P", true}, {"/p", true}, {"p", false}, {"/px", false}, {"/i", false}};
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Segundo);
        // Nothing is queued for the other rows, so a print dialog there would be unexpected.
        if (C.Imprime)
            Script.ExpectModal(QStringLiteral("nrwPrinterSetup")).Cancel();
        TfrmPreview& F = Iniciar({Demo, QString::fromUtf8(C.Segundo)});
        EXPECT_EQ(Script.Remaining(), 0);
        // Cancelling the print dialog leaves the report open.
        EXPECT_EQ(F.nrwPreview->PageCount(), 5);
        Fechar();
    }
}

// Reports that do not open: each shows one message, and the viewer goes on with no report.
TEST_F(Lorvik, LorvikReportThatFailsToOpenShowsItsMessageOnceAndLeavesTheViewerUsable) {
    const QByteArray Bom = testutil::ReadAll(Demo);
    // Keeps the altered range well inside the file: at 2001 bytes it would run from 1000 to 1063.
    ASSERT_GT(Bom.size(), 2000);
    QByteArray Danificado = Bom;
    // XOR with a non-zero value changes each of the 64 bytes it touches and keeps the length, so
    // this file differs from the truncated one in its kind of damage.
    for (qsizetype I = Bom.size() / 2; I < Bom.size() / 2 + 64; ++I)
        Danificado[I] = static_cast<char>(Danificado[I] ^ 0x5A);
    const QString Truncado = Dados("truncado.nhz");
    const QString Estragado = Dados("danificado.nhz");
    const QString Texto = Dados("texto.nhz");
    const QString Vazio = Dados("vazio.nhz");
    const QString ComSenha = Dados("senha.nhz");
    testutil::WriteAll(Truncado, Bom.left(Bom.size() / 2));
    testutil::WriteAll(Estragado, Danificado);
    testutil::WriteAll(Texto, QByteArray("Isto não é um relatório.\n").repeated(20));
    testutil::WriteAll(Vazio, "");

    TfrmPreview& F = Iniciar({Demo});
    // The viewer exports the open demo report under a password, so the file has the same five
    // pages to show once the right password is given.
    ASSERT_TRUE(F.nrwPreview->ExportReport(ComSenha, QStringLiteral("segredo"), true));
    // One form serves the whole test, since the point is that it recovers after each failure; the
    // widget stays valid as long.
    QWidget* Abrir = F.nrwPreviewToolbar1->cmdOpen->Widget();
    // The open button clicked, the file dialog answered with Arquivo, then what Depois expects.
    const auto AbrirPeloBotao = [&](const QString& Arquivo, const std::function<void()>& Depois = {}) {
        // Expectations are queued in the order the dialogs appear: the file dialog, then what
        // Depois adds. The click comes last because it sets them off.
        Script.ExpectOpenFile(QStringLiteral("Abrir Relatório")).Answer(Arquivo);
        if (Depois)
            Depois();
        QTest::mouseClick(Abrir, Qt::LeftButton);
    };
    const auto Senha = [this](const QString& Valor) {
        // Valor is copied, since the handler runs after this lambda has returned.
        Script.ExpectModal(QStringLiteral("frmInputBox")).Do([Valor](TModalWindow& W) {
            TLiveWindow Janela(W);
            Janela.Type(QStringLiteral("edtValor"), Valor);
            Janela.Close(mrOk);
        });
    };
    const struct {
        const char* Nome;
        QString Arquivo;
        QString Trecho;
        bool PedeSenha;
    } Casos[] = {
        {"truncated", Truncado, QStringLiteral("CRC ruim"), false},
        {"damaged", Estragado, QStringLiteral("Decodificação Ruim da tabela"), false},
        {"not a report", Texto, QStringLiteral("Não é um arquivo de Pemtor!"), false},
        {"empty", Vazio, QStringLiteral("Fim inesperado de cabeçalho"), false},
        {"wrong password", ComSenha, QStringLiteral("Senha inválida"), true},
    };
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Nome);
        AbrirPeloBotao(C.Arquivo, [&] {
            // The password box comes before the error, so it is queued before it.
            if (C.PedeSenha)
                Senha(QStringLiteral("errada"));
            EsperarErro(Script, C.Trecho);
        });
        EXPECT_EQ(Script.Remaining(), 0);
        // A demo report was open when the bad file was chosen, from Iniciar or from the round
        // before, so zero pages shows that the failed opening also closed that report.
        EXPECT_EQ(F.nrwPreview->PageCount(), 0);
        EXPECT_EQ(S(F.Caption()), S(Titulo));
        EXPECT_EQ(S(F.nrwPreviewToolbar1->labPage->Caption()), "Pronto");
        // Still usable: the next report opens.
        AbrirPeloBotao(Demo);
        EXPECT_EQ(F.nrwPreview->PageCount(), 5);
        EXPECT_EQ(S(F.Caption()), S(Titulo + ": " + QFileInfo(Demo).absoluteFilePath()));
    }
    // With the right password it opens.
    AbrirPeloBotao(ComSenha, [&] { Senha(QStringLiteral("segredo")); });
    // The same file that was refused with the wrong password in the last row above.
    EXPECT_EQ(F.nrwPreview->PageCount(), 5);
}

// No two controls of the strip overlap, every one lies on it and the two long captions fit.
TEST_F(Lorvik, LorvikToolbarShowsEveryControlApartAtTheDefaultAndWiderWindows) {
    TfrmPreview& F = Iniciar({Demo});
    TnrwPreviewToolbar& Barra = *F.nrwPreviewToolbar1;
    EXPECT_EQ(Barra.Width(), 832);
    // Width the text needs in the widget's own font, to be compared with the width the layout gave
    // the control.
    const auto Largura = [](const TControl* C) {
        return QFontMetrics(C->Widget()->font()).horizontalAdvance(C->Widget()->property("text").toString());
    };
    for (const Integer Janela : {832, 1024, 1600}) {
        SCOPED_TRACE(Janela);
        F.SetClientWidth(Janela);
        // The bar must have followed the window, or the positions below would be judged against
        // the wrong width.
        ASSERT_EQ(Barra.Width(), Janela);
        std::vector<const TControl*> Visiveis;
        for (int I = 0; I < Barra.ControlCount(); ++I) {
            const TControl* C = Barra.Controls(I);
            if (C->Visible() && C->Width() < Janela) {  // the two full-width rules are no control
                Visiveis.push_back(C);
                EXPECT_GE(C->Left(), 0) << S(C->Name());
                EXPECT_LE(C->Left() + C->Width(), Janela) << S(C->Name());
            }
        }
        // Fixes the number of visible controls, so one that vanished or was added is noticed
        // before the pairs are compared.
        ASSERT_EQ(Visiveis.size(), 17u);
        for (std::size_t A = 0; A < Visiveis.size(); ++A) {
            // Starting after A takes each pair once: 17 controls make 136 pairs.
            for (std::size_t B = A + 1; B < Visiveis.size(); ++B) {
                TRect Comum;
                EXPECT_FALSE(rtl::IntersectRect(Comum, Visiveis[A]->BoundsRect(), Visiveis[B]->BoundsRect()))
                    << S(Visiveis[A]->Name()) << " x " << S(Visiveis[B]->Name());
            }
        }
        // The size hint is used here because a check box needs room for its box besides the text;
        // for the label below the text width is enough.
        EXPECT_LE(Barra.checkboxInfoAdicionais->Widget()->sizeHint().width(),
                  Barra.checkboxInfoAdicionais->Width());
        EXPECT_LE(Largura(Barra.labLocate), Barra.labLocate->Width());
        EXPECT_GE(Barra.edtLocate->Width(), 60);
    }
}

// ---- Settings and escape-sequence files ---------------------------------------------------

TEST_F(Lorvik, LorvikSettingsFileIsNamedAfterTheRunningProgramsProduct) {
    // The product comes from the program registry first, then from the version information.
    const QString Pasta = rtl::IncludeTrailingPathDelimiter(rtl::ProgramFolder());
    const nUtil::TnUnidadeUtil Unidade;
    nUtil::DefinirArquivoPrograma(QStringLiteral(LORVIK_PROGRAMA));
    // The sidecar beside the test says "Lorvik", so "Tarnex" here can only have come from the
    // program registry, and the file name follows it.
    EXPECT_EQ(S(nUtil::PegarVersionInfo(QStringLiteral("ProductName"))), "Tarnex");
    EXPECT_EQ(S(TfrmPreview::SettingsFileName()), S(Pasta + "Tarnex.ParamRelatorio.ini"));
    // A program the registry does not hold, with Lorvik's version information beside it.
    nUtil::ReiniciarProduto();
    EXPECT_EQ(S(nUtil::PegarVersionInfo(QStringLiteral("ProductName"))), "Lorvik");
    EXPECT_EQ(S(TfrmPreview::SettingsFileName()), S(Pasta + "Lorvik.ParamRelatorio.ini"));
    // Unlike the settings file, this name does not carry the product.
    EXPECT_EQ(S(TfrmPreview::ScapesFileName()), S(Pasta + "ESC-Sequencia.ini"));
}

TEST_F(Lorvik, LorvikZoomIsWrittenOnEveryCloseAndRestoredAtTheNextStart) {
    // Written even when nothing changed.
    Iniciar({});
    Fechar();
    // The default "<nada>" would show up here if the key had not been written, which tells a
    // missing key from a stored one.
    EXPECT_EQ(S(TMemIniFile(TfrmPreview::SettingsFileName()).ReadString("Preview", "ZOOM", "<nada>")), "15");

    // A pointer, because each Iniciar gives a new form; after Fechar it must be assigned again
    // before use.
    TfrmPreview* F = &Iniciar({Demo});
    Zoom().SetItemIndex(5);
    // The event is raised by hand, as a user's choice would raise it, so the test does not depend
    // on SetItemIndex doing so.
    Zoom().OnChange(&Zoom());
    ASSERT_EQ(F->nrwPreview->Zoom(), nrwZoom050);
    Fechar();
    // The index is stored, not the percentage: item 5 is the 50% step and is written as "5".
    EXPECT_EQ(S(TMemIniFile(TfrmPreview::SettingsFileName()).ReadString("Preview", "ZOOM", "<nada>")), "5");

    F = &Iniciar({Demo});
    EXPECT_EQ(Zoom().ItemIndex(), 5);
    EXPECT_EQ(F->nrwPreview->Zoom(), nrwZoom050);
    EXPECT_EQ(F->nrwPreview->PageCount(), 5);
    Fechar();

    // The last step and the first.
    for (const Integer Indice : {35, 0}) {
        SCOPED_TRACE(Indice);
        // Written straight to the file, so that reading is tested apart from what the form itself
        // would store.
        testutil::WriteAll(TfrmPreview::SettingsFileName(),
                           "[Preview]\r\nZOOM=" + QByteArray::number(Indice) + "\r\n");
        F = &Iniciar({});
        EXPECT_EQ(Zoom().ItemIndex(), Indice);
        EXPECT_EQ(Integer(F->nrwPreview->Zoom()), Indice);
        Fechar();
    }
}

TEST_F(Lorvik, LorvikStoredZoomThatIsNoStepLeavesTheFormsHundredPercent) {
    // "-1" and "36" lie just outside the steps 0 to 35, and "99999999999" is beyond a 32-bit
    // integer. "1.5" and "0x10x" begin like numbers: a reader that stopped at the first bad
    // character would take them for 1 and 16, both valid steps.
    const char* Valores[] = {"abc", "", "-1", "36", "99999999999", "1.5", "0x10x"};
    for (const char* Valor : Valores) {
        SCOPED_TRACE(Valor);
        testutil::WriteAll(TfrmPreview::SettingsFileName(),
                           QByteArray("[Preview]\r\nZOOM=") + Valor + "\r\n");
        TfrmPreview& F = Iniciar({});
        EXPECT_EQ(Zoom().ItemIndex(), Indice100);
        EXPECT_EQ(F.nrwPreview->Zoom(), nrwZoom100);
        Fechar();
    }
    // Another section or key, or no file: the same.
    for (const QByteArray& Conteudo :
         {QByteArray("[Outra]\r\nZOOM=3\r\n"), QByteArray("[Preview]\r\nZ=3\r\n")}) {
        // The 3 in both texts would be a valid step, so it is the wrong section or key name alone
        // that keeps it out.
        testutil::WriteAll(TfrmPreview::SettingsFileName(), Conteudo);
        Iniciar({});
        EXPECT_EQ(Zoom().ItemIndex(), Indice100) << S(QString::fromLatin1(Conteudo));
        Fechar();
    }
}

TEST_F(Lorvik, LorvikSettingsFileThatCannotBeReadLeavesHundredPercentAndItsWriteIsShown) {
    // A folder in place of the settings file.
    QDir().mkpath(TfrmPreview::SettingsFileName());
    TfrmPreview& F = Iniciar({Demo});
    EXPECT_EQ(Zoom().ItemIndex(), Indice100);
    EXPECT_EQ(F.nrwPreview->Zoom(), nrwZoom100);
    EXPECT_EQ(F.nrwPreview->PageCount(), 5);
    // Failing to read the settings is silent; nothing has been shown up to this point.
    EXPECT_TRUE(Script.Records().empty()) << S(Script.Transcript().join('\n'));
    // Storing the zoom fails: shown once, captioned with the application's title.
    Script.ExpectMessage(QStringLiteral("Não foi possível")).OfType(mtError).AnswerDefault();
    // Freeing the form stores the zoom, so the message had to be queued before this call.
    Fechar();
    EXPECT_EQ(Script.Records().size(), 1u);
    // The folder has to go here: SetUp clears this path with QFile::remove, which does not delete
    // a folder, and it would stand in the way of later tests.
    QDir(TfrmPreview::SettingsFileName()).removeRecursively();
}

TEST_F(Lorvik, LorvikEscapeSetsAreSavedAndLoadedBesideTheProgram) {
    TfrmPreview& F = Iniciar({});
    TnrwScapesList Padrao;
    Padrao.InitDefault();
    F.nrwPreview->DoSaveScapes(&Padrao);
    ASSERT_TRUE(QFileInfo::exists(TfrmPreview::ScapesFileName()));
    // Created after the save, because a TMemIniFile loads the file when it is constructed.
    TMemIniFile Ini(TfrmPreview::ScapesFileName());
    EXPECT_EQ(Ini.ReadInteger("scapes", "Count", 0), 4);

    // A new list without InitDefault, so the four sets found below come from the file.
    TnrwScapesList Lida;
    F.nrwPreview->DoLoadScapes(&Lida);
    ASSERT_EQ(Lida.Count(), 4);
    // Index 3 is the last of the four, so the list was read to its end.
    EXPECT_EQ(S(Lida.ScapesItem(3)->Name()), S(Padrao.ScapesItem(3)->Name()));
}

// ---- The association -------------------------------------------------------------------------

TEST_F(Lorvik, LorvikAssociationIsWrittenWhenMissingOrNamingAnotherProgram) {
    // The path is quoted, as is "%1" in the commands below, so names with blanks stay single
    // arguments. The print command adds "/p" after the file, which makes it the second argument
    // the form looks for.
    const QString Programa = u'"' + rtl::ParamStr(0) + u'"';
    const QString Desktop = Dados("applications/Lorvik.desktop");
    // The full state expected after a start, in the registry and in the data folder; it is run
    // after first, unchanged and repaired starts alike.
    const auto Associado = [&] {
        EXPECT_EQ(S(Ler(HKEY_CLASSES_ROOT, "Lorvik")), "Lorvik");
        EXPECT_EQ(S(Ler(HKEY_CLASSES_ROOT, "Lorvik\\shell\\open\\command")), S(Programa + " \"%1\""));
        EXPECT_EQ(S(Ler(HKEY_CLASSES_ROOT, "Lorvik\\shell\\print\\command")), S(Programa + " \"%1\" /p"));
        EXPECT_EQ(S(Ler(HKEY_CLASSES_ROOT, ".nhz")), "Lorvik");
        EXPECT_FALSE(Existe(HKEY_CLASSES_ROOT, "Lorvik\\DefaultIcon"));
        const QString Entrada = QString::fromUtf8(testutil::ReadAll(Desktop));
        EXPECT_TRUE(Entrada.contains("\nMimeType=application/x-lorvik;\n")) << S(Entrada);
        EXPECT_TRUE(Entrada.contains("[Desktop Action Imprimir]")) << S(Entrada);
        EXPECT_FALSE(Entrada.contains("Icon="));
        const QString Mime = QString::fromUtf8(testutil::ReadAll(Dados("mime/packages/Lorvik.xml")));
        EXPECT_TRUE(Mime.contains("<glob pattern=\"*.nhz\"/>")) << S(Mime);
    };
    // Put on the desktop file before a start. A rewrite brings the current time, so a difference
    // shows a write without waiting for the clock to move on.
    const QDateTime Antigo(QDate(2001, 2, 3), QTime(4, 5, 6));
    const auto Envelhecer = [&] {
        QFile F(Desktop);
        // The file has to be open for its time to be set, and ReadWrite opens it without
        // truncating the contents.
        ASSERT_TRUE(F.open(QIODevice::ReadWrite));
        ASSERT_TRUE(F.setFileTime(Antigo, QFileDevice::FileModificationTime));
    };
    const auto Reescrito = [&] { return QFileInfo(Desktop).lastModified() != Antigo; };

    {
        SCOPED_TRACE("first start");
        Iniciar({});
        Associado();
        Fechar();
    }
    {
        SCOPED_TRACE("unchanged: nothing written");
        Envelhecer();
        Iniciar({});
        // Still the old date: an association that already matches is left alone.
        EXPECT_FALSE(Reescrito());
        Associado();
        Fechar();
    }
    const struct {
        const char* Nome;
        std::function<void()> Mudar;
    } Casos[] = {
        {"another program's path",
         [] {
             TRegistry Reg;
             Reg.SetRootKey(HKEY_CLASSES_ROOT);
             // Opened without creating it, so the case fails at once if the earlier starts did not
             // leave the key.
             ASSERT_TRUE(Reg.OpenKey(QStringLiteral("Lorvik\\shell\\open\\command"), false));
             // Only the open command is changed; the print command still names this program. One
             // stale command is enough for a rewrite.
             Reg.WriteString(QString(), QStringLiteral("\"/opt/velho/Lorvik\" \"%1\""));
         }},
        {"keys gone",
         [] {
             Apagar(HKEY_CLASSES_ROOT, "Lorvik");
             Apagar(HKEY_CLASSES_ROOT, ".nhz");
         }},
        {"MIME type gone", [this] { QFile::remove(Dados("mime/packages/Lorvik.xml")); }},
    };
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Nome);
        // Aged before the change, since the date of the desktop entry is the evidence. When only
        // the MIME file is removed, the entry must be rewritten too.
        Envelhecer();
        C.Mudar();
        Iniciar({});
        EXPECT_TRUE(Reescrito());
        Associado();
        Fechar();
    }
}

TEST_F(Lorvik, LorvikAssociationThatCannotBeWrittenChangesNothingAndShowsNothing) {
    // A folder below a plain file cannot be created.
    testutil::WriteAll(Dados("arquivo"), "x");
    const QString Bloqueado = Dados("arquivo/sub");
    {
        SCOPED_TRACE("registry");
        // Limited to this block, so the next one has a working registry again.
        testutil::TScopedEnv Registro("TARNEX_REGISTRY_DIR", Bloqueado);
        TfrmPreview& F = Iniciar({Demo});
        EXPECT_EQ(F.nrwPreview->PageCount(), 5);
        EXPECT_TRUE(F.Visible());
        Fechar();
        // The blocked folder did not come into being, so nothing was written under it.
        EXPECT_FALSE(QFileInfo::exists(Bloqueado));
        // The registry goes first: no desktop files either.
        EXPECT_FALSE(QFileInfo::exists(Dados("applications/Lorvik.desktop")));
        EXPECT_FALSE(QFileInfo::exists(Dados("mime/packages/Lorvik.xml")));
    }
    {
        SCOPED_TRACE("data folder");
        // Replaces the fixture's data folder for this block: now the registry can be written and
        // the desktop files cannot.
        testutil::TScopedEnv Pasta("XDG_DATA_HOME", Bloqueado);
        TfrmPreview& F = Iniciar({Demo});
        EXPECT_EQ(F.nrwPreview->PageCount(), 5);
        Fechar();
        EXPECT_FALSE(QFileInfo::exists(Bloqueado));
    }
    // Neither failure may show a dialog, since the user asked for a report and not for an
    // association.
    EXPECT_TRUE(Script.Records().empty()) << S(Script.Transcript().join('\n'));
}

// ---- The demo report ------------------------------------------------------------------------

TEST_F(Lorvik, LorvikDemoReportHoldsEveryKindOfItemAndPaintsWithoutErrors) {
    TfrmPreview& F = Iniciar({Demo});
    TnrwPreview& P = *F.nrwPreview;
    ASSERT_EQ(P.PageCount(), 5);
    QStringList Erros;
    // Both hooks feed one list, so an error while reading or painting a page is caught at the end
    // even when the page count and the pixels look right.
    P.Store().OnErro = [&Erros](const std::exception& E) { Erros << testutil::MessageOf(E); };
    P.Painter().OnErro = [&Erros](const std::exception& E) { Erros << testutil::MessageOf(E); };

    std::set<int> Tipos;
    std::set<int> Alinhamentos;
    for (Integer Pagina = 1; Pagina <= P.PageCount(); ++Pagina) {
        TnrwPageRecord Registro;
        // ReadItem takes no index: after this call the items come one after another, so the inner
        // loop has to follow the page's own count.
        ASSERT_TRUE(P.Store().ReadPageData(Pagina, Registro)) << Pagina;
        for (Integer N = 0; N < Registro.NumberOfObjects(); ++N) {
            TnrwItemRecord Item;
            ASSERT_TRUE(P.Store().ReadItem(Item)) << Pagina << " " << N;
            Tipos.insert(Item.ItemTypeByte());
            // Alignments are gathered from labels alone; the other kinds would mix foreign values
            // into the set compared below.
            if (Item.ItemType() == nrwItemLabel)
                Alinhamentos.insert(Item.Alignment());
        }
    }
    const std::set<int> TodosTipos = {nrwItemLabel,   nrwItemFont,     nrwItemShape,
                                      nrwItemImage,   nrwItemBarcode,  nrwItemGrafico,
                                      nrwItemCaption, nrwItemRichText, nrwItemTextRichText};
    // Compared as whole sets, so an extra kind fails the test just as a missing one does.
    EXPECT_EQ(Tipos, TodosTipos);
    EXPECT_EQ(Alinhamentos, (std::set<int>{0, 1, 2, 7}));

    // Every page paints; the rich text's page shows ink inside the text's rectangle.
    for (Integer Pagina = 1; Pagina <= P.PageCount(); ++Pagina) {
        P.SetPageNumber(Pagina);
        // Painted explicitly, since no event loop is running here to do it.
        P.PaintPage();
        if (Pagina == 4) {
            const QImage I = P.PreviewBitmap()->ToImage();
            int Tinta = 0;
            // The rectangle is 725 by 74 pixels, 53650 in all, and more than 200 of them must be
            // darker than middle grey. The tests against the image's own size keep a smaller
            // bitmap from being read outside its bounds.
            for (int Y = 132; Y < 206 && Y < I.height(); ++Y)
                for (int X = 45; X < 770 && X < I.width(); ++X)
                    Tinta += qGray(I.pixel(X, Y)) < 128;
            EXPECT_GT(Tinta, 200);
        }
    }
    EXPECT_TRUE(Erros.isEmpty()) << S(Erros.join('\n'));
}

// ---- The main block ------------------------------------------------------------------------

TEST_F(Lorvik, TheDemoScriptsReportRunOnFirebirdOpensInLorvik) {
    // The main job's script: the demo definition run on the database it fills, saved as .nhz.
    const QString Saida = testutil::TempPath(QStringLiteral("demo-script/Demonstracao.nhz"));
    // This local hides the fixture's Script: below it means the finished process and its output,
    // not the scripted dialogs.
    const testutil::TExecucao Script = lorvikteste::RodarScriptDemo(Saida);
    // The helper takes over the exit code only after a normal end within its time limit, so a hang
    // or a crash does not get the script's own code.
    ASSERT_EQ(Script.Codigo, 0) << S(Script.Erros);
    EXPECT_EQ(S(Script.Saida.trimmed()), S(Saida));
    EXPECT_TRUE(QFile::exists(QFileInfo(Saida).absolutePath() + QStringLiteral("/Itens.nhz")));

    TfrmPreview& F = Iniciar({Saida});
    // Six customers of about 67 sales each, every one from a new page: two pages each.
    EXPECT_EQ(F.nrwPreview->PageCount(), 12);
    TnrwPageStore& Store = F.nrwPreview->Store();
    TnrwPageRecord Pagina;
    // The last page is the one to read, because it carries both the final page number and the
    // grand total.
    ASSERT_TRUE(Store.ReadPageData(12, Pagina));
    QStringList Textos;
    for (Integer I = 0; I < Pagina.NumberOfObjects(); ++I) {
        TnrwItemRecord Item;
        ASSERT_TRUE(Store.ReadItem(Item));
        if (Item.ItemType() == nrwItemLabel) {
            // The item holds only where its text starts and how long it is; the characters are
            // fetched from the store.
            Textos << Store.ReadString(Item.LabelStart(), Item.LabelLength());
        }
    }
    EXPECT_TRUE(Textos.contains(QStringLiteral("Página 12 de 12"))) << S(Textos.join(u'|'));
    // Only the prefix is compared, so the test does not depend on the amount.
    EXPECT_TRUE(std::any_of(Textos.begin(), Textos.end(),
                            [](const QString& T) { return T.startsWith(QStringLiteral("Total geral: ")); }));
}

TEST_F(Lorvik, LorvikMainRunsOnTheDemoReportAndEndsWhenTheWindowCloses) {
    QString Legenda, Separadores, Atributos;
    Integer Paginas = -1;
    UInt64 Memoria = 0;
    QStringList Substitutas;
    bool Visivel = false;
    bool Forcado = false;
    // Looks at the main form once the loop runs, then closes it like the window's close button.
    QTimer Olhar;
    // LorvikMain blocks, so this timer is how the test gets to look at the form from inside its
    // loop.
    Olhar.setInterval(10);
    int Voltas = 0;
    QObject::connect(&Olhar, &QTimer::timeout, [&] {
        auto* F = dynamic_cast<TfrmPreview*>(rtl::Application().MainForm());
        // The form can exist before its report is ready; InArchive keeps the look waiting until
        // the opening is over.
        if (F == nullptr || F->nrwPreview->InArchive()) {
            // At 10 ms a turn, 1000 turns are about ten seconds. The exit code 1 then fails the
            // comparison with 0 below.
            if (++Voltas > 1000)
                QCoreApplication::exit(1);  // never came: leave the loop
            return;
        }
        // Stopped before the form is closed, so that no later tick meets a form on its way out.
        Olhar.stop();
        Legenda = F->Caption();
        Paginas = F->nrwPreview->PageCount();
        Visivel = F->Visible();
        Separadores = F->nrwPreview->ListaSeparadoresCaption(Atributos, QStringLiteral("|"), false);
        // The start-up's: the memory lines' figure and the Windows faces' substitutes.
        Memoria = nUtil::PegarMemoriaAlocada();
        Substitutas = QFont::substitutes(QStringLiteral("Arial"));
        F->Close();
        // A loop that goes on after the window closed is a fault: ended by force.
        QTimer::singleShot(5000, [&Forcado] {
            // Records the forced end separately, because LorvikMain could still return 0 after it.
            Forcado = true;
            rtl::Application().Terminate();
        });
    });
    Olhar.start();

    // The byte arrays own the characters Argv points to, so they have to outlive the call.
    // encodeName gives the file system's encoding, which the accented report name needs. The array
    // ends in a null pointer that the count of 2 leaves out.
    QByteArray Programa = QFile::encodeName(rtl::ParamStr(0));
    QByteArray Arquivo = QFile::encodeName(Demo);
    char* Argv[] = {Programa.data(), Arquivo.data(), nullptr};
    EXPECT_EQ(LorvikMain(2, Argv), 0);
    EXPECT_FALSE(Forcado);

    // The application's title has the product in front, unlike the window's caption, which starts
    // with the plain title.
    EXPECT_EQ(S(rtl::Application().Title()), "Tarnex - Visualizador de Relatórios");
    EXPECT_EQ(S(Legenda), S(Titulo + ": " + QFileInfo(Demo).absoluteFilePath()));
    EXPECT_EQ(Paginas, 5);
    // The bound is 1048576; a figure left at zero fails here.
    EXPECT_GT(Memoria, UInt64(1) << 20);
    EXPECT_TRUE(Substitutas.contains(QStringLiteral("Liberation Sans"), Qt::CaseInsensitive))
        << S(Substitutas.join(u','));
    EXPECT_TRUE(Visivel);
    EXPECT_EQ(S(Separadores), S(lorvikdemo::SeparadoresDemo().join(';')));
    // The loop ended with the window and the form went with it (its zoom written).
    EXPECT_EQ(rtl::Application().MainForm(), nullptr);
    // No form may stay registered, or the next test would start with one already on the screen.
    EXPECT_EQ(rtl::Screen().FormCount(), 0);
    TMemIniFile Ini(TfrmPreview::SettingsFileName());
    EXPECT_EQ(S(Ini.ReadString("Preview", "ZOOM", "<nada>")), "15");
    // The test's own command line is back.
    EXPECT_EQ(rtl::ParamCount(), QCoreApplication::arguments().size() - 1);
}

// ---- The program on the command line ------------------------------------------------------

using lorvikteste::RodarSemTela;
using testutil::TExecucao;

TEST(LorvikLinhaDeComando, HelpPrintsTheUsageAndExitsZero) {
    for (const char* Pedido : {"--help", "-h"}) {
        SCOPED_TRACE(Pedido);
        const TExecucao R = RodarSemTela({QString::fromLatin1(Pedido)});
        EXPECT_EQ(R.Codigo, 0);
        EXPECT_EQ(S(R.Saida), S(LorvikUso()));
        EXPECT_EQ(S(R.Erros), "");
    }
    // The comparison above would still hold if the usage text lost an option, so the parts it must
    // mention are checked one by one.
    for (const char* Trecho : {"arquivo.nhz", "/p", "--senha-certificados", "-h, --help"})
        EXPECT_TRUE(LorvikUso().contains(QString::fromLatin1(Trecho))) << Trecho;
}

TEST(LorvikLinhaDeComando, WithoutADisplayAndNothingToPrintItSaysSoInOneLineAndFails) {
    for (const QStringList& Argumentos :
         {QStringList{}, QStringList{QStringLiteral("x.nhz")}, QStringList{QStringLiteral("/p")}}) {
        // The last of the three rows is no print request: "/p" as the first argument is taken for
        // a file name, so the run would need a window.
        SCOPED_TRACE(S(Argumentos.join(u' ')));
        const TExecucao R = RodarSemTela(Argumentos);
        // Code 2 stands for a missing display; a print run that fails without one gives 1 in the
        // test further down.
        EXPECT_EQ(R.Codigo, 2);
        EXPECT_EQ(S(R.Saida), "");
        // One newline means one line, with no further output from Qt after it.
        EXPECT_EQ(R.Erros.count(u'\n'), 1) << S(R.Erros);
        EXPECT_TRUE(R.Erros.startsWith(QStringLiteral("Lorvik: não há tela"))) << S(R.Erros);
    }
}

// A display that does not answer is named in the one line, and the exit code is not zero: Qt
// never gets to abort on it.
TEST(LorvikLinhaDeComando, AnUnreachableDisplayIsNamedInOneLineAndFails) {
    for (const lorvikteste::TTelaInalcancavel& Caso : lorvikteste::TelasInalcancaveis) {
        SCOPED_TRACE(std::string(Caso.Tela) + " " + Caso.Plataforma);
        // An empty answer means that the display did respond, which makes the case pointless on
        // this machine. The skip leaves the whole test, not just this row.
        if (rtl::UnreachableDisplay(QString(), QString::fromLatin1(Caso.Tela), QString()).isEmpty())
            GTEST_SKIP() << "an X server answers on " << Caso.Tela;
        // The helper first removes the display variables it inherited and then inserts these, so
        // the child sees the row's display and not the real one.
        const TExecucao R = RodarSemTela({QStringLiteral("x.nhz")}, lorvikteste::AmbienteDaTela(Caso));
        EXPECT_EQ(R.Codigo, 2);
        EXPECT_EQ(R.Erros.count(u'\n'), 1) << S(R.Erros);
        EXPECT_TRUE(R.Erros.startsWith(QStringLiteral("Lorvik: a tela %1 não responde").arg(QString::fromLatin1(Caso.Tela))))
            << S(R.Erros);
    }
    EXPECT_EQ(S(rtl::UnreachableDisplay(QString(), QStringLiteral("127.0.0.1:93"), QString())), "127.0.0.1:93");
    // Not judged where Qt will not use X.
    EXPECT_EQ(S(rtl::UnreachableDisplay(QStringLiteral("offscreen"), QStringLiteral("127.0.0.1:93"), QString())), "");
    // With no display named there is none to call unreachable; that case belongs to the test above
    // with its own message.
    EXPECT_EQ(S(rtl::UnreachableDisplay(QString(), QString(), QString())), "");
}

// Without a display "/p" still prints: on the current printer, without a window, and ends.
TEST(LorvikLinhaDeComando, WithoutADisplaySlashPPrintsOnTheCurrentPrinterAndEnds) {
    const lorvikteste::TFilaCups Fila;
    ASSERT_TRUE(Fila.Criada);
    const QString Relatorio = testutil::TempPath(QStringLiteral("Sem tela.nhz"));
    lorvikteste::GravarRelatorioDeDuasFolhas(Relatorio);
    QProcessEnvironment Cups;
    // The child process finds the test server through CUPS_SERVER, filled from the variable the
    // test environment provides.
    Cups.insert(QStringLiteral("CUPS_SERVER"), qEnvironmentVariable("TARNEX_TEST_CUPS_SERVER"));
    Cups.insert(QStringLiteral("PRINTER"), Fila.Nome);  // the user's default destination
    const TExecucao R = RodarSemTela({Relatorio, QStringLiteral("/P")}, Cups);
    EXPECT_EQ(R.Codigo, 0) << S(R.Erros);
    EXPECT_TRUE(Fila.RecebeuAsDuasFolhas());

    // No printer at all: the print dialog's message, in the log, and a failure.
    QProcessEnvironment SemServidor;
    // An address where no print server is expected, so that the child finds no printer.
    SemServidor.insert(QStringLiteral("CUPS_SERVER"), QStringLiteral("127.0.0.1:1"));
    const TExecucao Nada = RodarSemTela({Relatorio, QStringLiteral("/p")}, SemServidor);
    // With no window to show the message in, the failure has to reach the caller through the exit
    // code as well as the log.
    EXPECT_EQ(Nada.Codigo, 1);
    EXPECT_TRUE(Nada.Erros.contains(QStringLiteral("Nenhuma impressora encontrada"))) << S(Nada.Erros);
    // A report that does not open: its message, and a failure.
    const TExecucao Ausente =
        RodarSemTela({testutil::TempPath(QStringLiteral("nada.nhz")), QStringLiteral("/p")});
    // The same kind of failure in a run with a window ends in 0, because there the user sees the
    // message and goes on.
    EXPECT_EQ(Ausente.Codigo, 1);
    EXPECT_TRUE(Ausente.Erros.contains(QStringLiteral("nada.nhz"))) << S(Ausente.Erros);
}

}  // namespace

// ---- The key store's password ----------------------------------------------------------------

// "--senha-certificados" stores the password encrypted with the system key (an empty one removes
// it); without a system key nothing is stored and the reason is said.
TEST(LorvikSenhaCertificados, StoresThePasswordEncryptedOrSaysWhyNot) {
    // Opens the settings anew on each call, so it sees what was really stored. A removed entry and
    // an empty one both read as an empty text.
    const auto Guardada = [] {
        return nUtilArquivo::AbrirIniBase()->ReadString(QStringLiteral("Assinatura"), QStringLiteral("Senha"),
                                                        QString());
    };
    QString Texto;
    QTextStream Saida(&Texto);
    // A key of the test's own, so the first half does not depend on how the machine is configured.
    nUtilCripto::DefinirChaveInterna("chave de teste");
    EXPECT_EQ(LorvikGravarSenhaCertificados(QStringLiteral("senha ção"), Saida), 0);
    EXPECT_EQ(S(Texto), "Senha dos certificados gravada.\n");
    const QString Valor = Guardada();
    EXPECT_FALSE(Valor.isEmpty());
    // The stored text must not show the password; the decryption below then proves that it can
    // still be recovered.
    EXPECT_FALSE(Valor.contains(QStringLiteral("senha")));
    EXPECT_EQ(S(rtl::codepage::Decode(nUtilCripto::Descriptografar(Valor.toLatin1(), true, false))),
              "senha ção");

    // The stream appends to Texto, so without this the earlier message would stand in front of the
    // next one.
    Texto.clear();
    EXPECT_EQ(LorvikGravarSenhaCertificados(QString(), Saida), 0);
    EXPECT_EQ(S(Texto), "Senha dos certificados removida.\n");
    EXPECT_EQ(S(Guardada()), "");

    // Drops the key set at the start, so that the last part runs without a system key.
    nUtilCripto::ResetarChaveInterna();
    testutil::TScopedEnv SemChave("TARNEX_CHAVE_CRIPTO", QString());
    Texto.clear();
    EXPECT_EQ(LorvikGravarSenhaCertificados(QStringLiteral("outra"), Saida), 1);
    EXPECT_TRUE(
        Texto.startsWith(QStringLiteral("Não foi possível gravar a senha dos certificados: Chave de "
                                        "criptografia do sistema não configurada")))
        << S(Texto);
    // The removal above had left the entry empty, so an empty text here shows that "outra" was not
    // stored in any form, plain or encrypted.
    EXPECT_EQ(S(Guardada()), "");
}
