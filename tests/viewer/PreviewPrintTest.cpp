// Printing from the preview on file printers: a graphic one writing PDF files and text ones
// writing raw jobs; copies and order, cancelling, the dialog's mode checks, the per-program
// ini and a job that fails half-way.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/nUtilArquivo/Ini.h"
#include "platform/classes/IniFile.h"
#include "platform/classes/Registry.h"
#include "platform/os/UserInteraction.h"
#include "platform/printing/Printers.h"
#include "platform/rtl/Exceptions.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Cursors.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/StdCtrls.h"
#include "tests/support/MessageScript.h"
#include "tests/support/PageStoreWriter.h"
#include "tests/support/TestUtil.h"
#include "ui/nMessageDlg_U.h"
#include "ui/npqCtrls.h"
#include "viewer/nrwPageStore.h"
#include "viewer/nrwPreview.h"
#include "viewer/nrwPrnDlg.h"
#include "viewer/nrwRecords.h"

// The preview's test hooks of a print job.
struct TnrwPrintProbe {
    // Stores Fn in place of any earlier page hook. The tests rely on this replacement when a
    // single test needs more than the fixture's plain recording.
    static void OnPage(TnrwPreview& P, std::function<void(Integer Copy, Integer Page)> Fn) {
        P.FOnPrintPage = std::move(Fn);
    }
    // The callback gets the job by reference, so users copy what they need, such as the page
    // offsets and the aborted flag, while it runs.
    static void OnRawJobDone(TnrwPreview& P, std::function<void(const TRawPrinterJob& Job)> Fn) {
        P.FOnRawJobDone = std::move(Fn);
    }
    static bool Busy(const TnrwPreview& P) { return P.Busy(); }
};

namespace {

std::string S(const QString& Text) {
    return Text.toStdString();
}

using testutil::MessageOf;

// Serves both as the preview's report name and as the ini section where the chosen printer is
// remembered, so TearDown can erase that section by the same name.
const QString Relatorio = QStringLiteral("BalanceteTeste");

// The "Folha n" labels of a text, in order, as "n n n".
QString Folhas(const QString& Text) {
    // Static, so the pattern is compiled once for the many calls. The text "Folha 2 ... Folha 3"
    // yields "2 3", and a text without labels yields an empty string.
    static const QRegularExpression Re(QStringLiteral("Folha (\\d+)"));
    QStringList N;
    for (auto It = Re.globalMatch(Text); It.hasNext();) {
        N << It.next().captured(1);
    }
    return N.join(' ');
}

// Runs a tool to its end and returns its standard output; the exit code and error output are not
// looked at. A program that cannot be started also takes the timeout branch, since waitForFinished
// returns false for it too.
QString Run(const QString& Program, const QStringList& Args) {
    QProcess P;
    P.start(Program, Args);
    if (!P.waitForFinished(30000)) {
        return QStringLiteral("(timeout)");
    }
    return QString::fromUtf8(P.readAllStandardOutput());
}

// Reads the count from what pdfinfo reports. Without a "Pages:" line, as with an absent file or a
// timeout, the result is -1, which no expected count can equal.
Integer PdfPages(const QString& File) {
    static const QRegularExpression Re(QStringLiteral("Pages:\\s+(\\d+)"));
    const auto M = Re.match(Run(QStringLiteral("pdfinfo"), {File}));
    return M.hasMatch() ? M.captured(1).toInt() : -1;
}

// The labels of each page of a PDF file, one entry per page.
QStringList PdfPageTexts(const QString& File) {
    // The final "-" sends the text to standard output, where pdftotext puts a form feed after each
    // page, so splitting on it gives one entry per page.
    QStringList Paginas =
        Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), File, QStringLiteral("-")})
            .split(QLatin1Char('\f'));
    // The form feed after the last page leaves an empty tail: two pages split into three parts. It
    // is dropped so that the number of entries equals the number of pages.
    if (!Paginas.isEmpty() && Paginas.last().trimmed().isEmpty()) {
        Paginas.removeLast();
    }
    for (QString& P : Paginas) {
        P = Folhas(P);
    }
    return Paginas;
}

// What the last OnAfterPrint call reported. Vezes counts the calls, so a test can tell one call
// from none or from two; tests that print repeatedly reset the whole struct first.
struct TAposImpressao {
    int Vezes = 0;
    QString Nome, Porta;
    bool Texto = false;
    Integer Quant = 0, Inicial = 0, Final = 0;
};

// Fixture with a preview on a form, two file printers and recorders for what a job does. The hooks
// write into the members below, and the tests compare those with the files left on disk.
class PreviewPrint : public ::testing::Test {
protected:
    // The interaction guard and the printers are in place before the form and preview are built,
    // so these come up against the scripted environment with "PDF" as the current printer.
    void SetUp() override {
        rtl::Screen().SetPixelsPerInch(96);
        Guarda = std::make_unique<rtl::TInteractionGuard>(Script);
        rtl::ResetPrinters();
        // An empty source keeps the printers of the machine out of the list, so that just the file
        // printers added below exist.
        rtl::SetPrinterSource([] { return QList<TPrinterInfo>{}; });
        Pdf = testutil::TempPath("saida.pdf");
        Prn = testutil::TempPath("saida.prn");
        // Several tests take the presence or absence of the output file as their result, so a file
        // from an earlier run must go first.
        QFile::remove(Pdf);
        QFile::remove(Prn);
        rtl::AddFilePrinter("PDF", Pdf, pkGraphic, 72);
        rtl::AddFilePrinter("Texto", Prn, pkText);
        Escolher("PDF");
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 1000, 800);
        // The form owns the preview, so the plain pointer is valid until TearDown resets Form and
        // must not be deleted here.
        Preview = new TnrwPreview(Form.get());
        Preview->SetParent(Form.get());
        Preview->SetBounds(0, 0, 900, 700);
        Preview->SetReportName(Relatorio);
        // Errors reported through the store or the painter are collected, and TearDown requires
        // the list to be empty. The exceptions of the failing-job test must therefore reach the
        // caller without passing through here.
        Preview->Store().OnErro = [this](const std::exception& E) { Erros << MessageOf(E); };
        Preview->Painter().OnErro = [this](const std::exception& E) { Erros << MessageOf(E); };
        Preview->OnAfterPrint = [this](TnrwPreview*, const QString& Nome, const QString& Porta, bool Texto,
                                       Integer Quant, Integer Inicial, Integer Final) {
            // The right side is built before the assignment, so the old Vezes is still there to be
            // incremented while the other fields are replaced.
            Apos = {Apos.Vezes + 1, Nome, Porta, Texto, Quant, Inicial, Final};
        };
        TnrwPrintProbe::OnPage(*Preview, [this](Integer Copia, Integer Pagina) {
            // Records "copy.page", so "2.3" is page 3 of the second copy. The list grows across
            // jobs until a test clears it.
            Compostas << QStringLiteral("%1.%2").arg(Copia).arg(Pagina);
        });
        TnrwPrintProbe::OnRawJobDone(*Preview, [this](const TRawPrinterJob& Job) {
            Paginas = Job.Pages();
            Abortado = Job.Aborted();
        });
    }
    // The form goes first, while the guard is still active, so its destruction happens under the
    // scripted interaction. The stored settings are cleared after that, when the preview can no
    // longer write to them.
    void TearDown() override {
        Form.reset();
        Guarda.reset();
        rtl::ResetPrinters();
        rtl::Screen().SetPixelsPerInch(0);
        TRegistry Reg;
        Reg.SetRootKey(HKEY_CURRENT_USER);
        // Options confirmed in a dialog outlive the preview, so the registry key and the ini
        // section are removed to let the next test start without them.
        Reg.DeleteKey(QStringLiteral("\\SOFTWARE\\Trelmo"));
        const auto Ini = nUtilArquivo::AbrirIniPrograma();
        Ini->EraseSection(Relatorio);
        nUtilArquivo::GravarIni(*Ini);
        EXPECT_TRUE(Erros.isEmpty()) << S(Erros.join("|"));
        EXPECT_EQ(S(Script.Verify()), "");
    }

    static void Escolher(const QString& Impressora) {
        // The printer must have been added before: indexOf gives -1 for an unknown name.
        rtl::Printer().SetPrinterIndex(rtl::Printer().Printers().indexOf(Impressora));
    }

    // A report of N pages, each with a font and the label "Folha n", laid out for Modo.
    void Abrir(Integer N, TnrwTipoImpressao Modo = nrwtiIndepende) {
        // Writes the pages straight into the preview's store, so no report engine is needed. The
        // label numbers are 1 to N, which lets the printed output show exactly which pages came
        // out and in what order.
        testutil::TPageStoreWriter W(Preview->Store());
        W.Begin();
        for (Integer K = 1; K <= N; ++K) {
            W.StartPage();
            W.Font(QStringLiteral("Arial"), 12);
            W.Label(QStringLiteral("Folha %1").arg(K), 40, 32, 400, 52);
            W.EndPage();
        }
        testutil::TReportHeader Cabecalho;
        Cabecalho.Layout = Modo;
        W.Finish(Cabecalho);
        // An ASSERT here returns from this helper alone; the test that called it goes on with its
        // next line.
        ASSERT_TRUE(W.Ok());
        Preview->CollectReportFonts();
        ASSERT_EQ(Preview->PageCount(), N);
    }

    // Text mode with the set "Epson (1/8\")" (start ESC '0', end ESC '2'), as a dialog leaves it.
    void ModoTexto() {
        // The list must be filled before the index is set, because FScapesIndex is a position in
        // it. Position 0 stands for no set, as the dialog tests show with "Nenhum".
        Preview->ScapesList().InitDefault();
        Preview->fPrintIsChar = true;
        Preview->FScapesIndex = 2;
        Escolher("Texto");
    }

    // The preview as it is between jobs.
    void EsperarNormal(Integer Pagina) {
        EXPECT_TRUE(Preview->Painter().IsScreenCanvas());
        EXPECT_EQ(Preview->StatusMode(), nrwStatusNone);
        EXPECT_EQ(rtl::Screen().Cursor(), crDefault);
        EXPECT_FALSE(TnrwPrintProbe::Busy(*Preview));
        EXPECT_FALSE(rtl::Printer().Printing());
        EXPECT_EQ(Preview->PageNumber(), Pagina);
        EXPECT_EQ(Preview->Painter().Geometry.PageNumber, Pagina);
        EXPECT_EQ(Preview->PrintDialog().Copies(), 1);
    }

    // The "Folha n" of each raw page, one entry per page.
    QStringList PaginasRaw(const QByteArray& Bytes) const {
        QStringList R;
        for (const TRawPrinterJob::TPage& P : Paginas) {
            // Start and End are byte offsets into the whole file with End exclusive, hence the
            // length End - Start. Paginas comes from the last raw job, so Bytes must be read from
            // that same job.
            R << Folhas(QString::fromLatin1(Bytes.mid(P.Start, P.End - P.Start)));
        }
        return R;
    }

    // Declared before Guarda, which refers to it: members are destroyed in reverse order, so the
    // script outlives the guard.
    TScriptedInteraction Script;
    std::unique_ptr<rtl::TInteractionGuard> Guarda;
    std::unique_ptr<TForm> Form;
    TnrwPreview* Preview = nullptr;
    QString Pdf, Prn;
    QStringList Erros;
    QStringList Compostas;
    TAposImpressao Apos;
    QList<TRawPrinterJob::TPage> Paginas;
    bool Abortado = false;
};

// ---- Order, copies and the state while a job runs --------------------------------------------

TEST_F(PreviewPrint, PreviewPrintGraphicCopiesRepeatTheRangePageByPage) {
    Abrir(5);
    Preview->PrintDialog().SetCopies(3);
    QStringList Status;
    Preview->Painter().FOnIniciarPagina = [&](TObject*) {
        // Inside the job: the preview refuses what would move or repaint its page.
        Status << Preview->MsgLabel()->Caption() + " " + QString::number(Preview->Gauge()->Progress());
        // These checks run at the start of each of the nine pages, so they hold for later copies
        // as well as for the first page.
        EXPECT_TRUE(TnrwPrintProbe::Busy(*Preview));
        EXPECT_FALSE(Preview->PageNext());
        EXPECT_FALSE(Preview->PageLast());
        Preview->SetZoom(nrwZoom050);
        EXPECT_EQ(Preview->Zoom(), nrwZoom100);
        // A second job asked for during the first is refused with false; it is not queued, as the
        // nine pages counted afterwards confirm.
        EXPECT_FALSE(Preview->PrintReport(false, 0, 0));
        // A repaint asked from outside paints nothing (it would start this page again).
        Preview->PaintPage();
        Preview->ClearCanvas();
        EXPECT_TRUE(Preview->Painter().IsPrinterCanvas());
        EXPECT_EQ(rtl::Screen().Cursor(), crHourGlass);
    };
    ASSERT_TRUE(Preview->PrintReport(false, 2, 4));
    // The hook holds a reference to the local Status and expects a running job, so it is removed
    // before the page change at the end of the test.
    Preview->Painter().FOnIniciarPagina = nullptr;

    EXPECT_EQ(PdfPages(Pdf), 9);
    // Copies are collated: the range 2 to 4 is printed whole before it starts again, not as
    // 2,2,2,3,3,3.
    EXPECT_EQ(S(PdfPageTexts(Pdf).join(',')), "2,3,4,2,3,4,2,3,4");
    EXPECT_EQ(S(Compostas.join(' ')), "1.2 1.3 1.4 2.2 2.3 2.4 3.2 3.3 3.4");
    ASSERT_EQ(Status.size(), 9);
    // The gauge follows the page number within the whole report, not the range or the copies: page
    // 2 of 5 is 40, and page 4 of 5 is 80.
    EXPECT_EQ(S(Status[0]), "Imprimindo Página 2... 40");
    EXPECT_EQ(S(Status[2]), "Imprimindo Página 4... 80");
    EXPECT_EQ(S(Preview->MsgLabel()->Caption()), "Finalizado documento...");
    EXPECT_EQ(Preview->Gauge()->Progress(), 100);
    EXPECT_EQ(Apos.Vezes, 1);
    EXPECT_EQ(S(Apos.Nome), "PDF");
    EXPECT_EQ(S(Apos.Porta), "FILE:");
    EXPECT_FALSE(Apos.Texto);
    // The copies and range are reported as one job, so three copies give a single OnAfterPrint
    // call with Quant 3.
    EXPECT_EQ(Apos.Quant, 3);
    EXPECT_EQ(Apos.Inicial, 2);
    EXPECT_EQ(Apos.Final, 4);
    EsperarNormal(1);
    EXPECT_TRUE(Preview->PageNext());
}

TEST_F(PreviewPrint, PreviewPrintTextCopiesAreRawPagesBetweenOneStartAndOneEnd) {
    Abrir(5);
    ModoTexto();
    Preview->PrintDialog().SetCopies(3);
    ASSERT_TRUE(Preview->PrintReport(false, 2, 4));

    const QByteArray Bytes = testutil::ReadAll(Prn);
    EXPECT_EQ(Paginas.size(), 9);
    EXPECT_FALSE(Abortado);
    EXPECT_EQ(S(PaginasRaw(Bytes).join(',')), "2,3,4,2,3,4,2,3,4");
    // The bytes are control codes, so a failure prints the first eight in hex.
    EXPECT_TRUE(Bytes.startsWith("\x1B\x30")) << Bytes.left(8).toHex().toStdString();
    EXPECT_TRUE(Bytes.endsWith("\x1B\x32")) << Bytes.right(8).toHex().toStdString();
    // One start and one end sequence for nine pages: the set is sent once around the whole job,
    // not for each page or copy.
    EXPECT_EQ(Bytes.count("\x1B\x30"), 1);
    EXPECT_EQ(Bytes.count("\x1B\x32"), 1);
    // The end sequence belongs to the last page; no form feed anywhere.
    EXPECT_EQ(Paginas.last().End, Bytes.size());
    EXPECT_FALSE(Bytes.contains('\f'));
    EXPECT_EQ(Apos.Vezes, 1);
    EXPECT_EQ(S(Apos.Nome), "Texto");
    EXPECT_TRUE(Apos.Texto);
    EXPECT_EQ(Apos.Quant, 3);
    EsperarNormal(1);
}

TEST_F(PreviewPrint, PreviewPrintWithoutDialogRangeRules) {
    Abrir(5);
    // Page 3 is shown so that the later checks can tell a restored page from one that was simply
    // reset to the first.
    Preview->SetPageNumber(3);
    // 0 and 0: every page once, in graphic mode in a fresh preview.
    ASSERT_TRUE(Preview->PrintReport(false, 0, 0));
    EXPECT_EQ(S(PdfPageTexts(Pdf).join(',')), "1,2,3,4,5");
    // The zeros are replaced before the event fires, so the receiver sees the real range, 1 to 5.
    EXPECT_EQ(Apos.Inicial, 1);
    EXPECT_EQ(Apos.Final, 5);
    EXPECT_EQ(Apos.Quant, 1);
    EsperarNormal(3);

    // A last page beyond the report is the last page.
    Compostas.clear();
    ASSERT_TRUE(Preview->PrintReport(false, 4, 99));
    EXPECT_EQ(S(Compostas.join(' ')), "1.4 1.5");

    // 5 to 3: a job is opened and closed with no page composed.
    for (const bool Texto : {false, true}) {
        Compostas.clear();
        Apos = {};
        // The earlier jobs of this test left a PDF, so it is removed to make the later existence
        // check speak of this job.
        QFile::remove(Pdf);
        if (Texto) {
            ModoTexto();
        }
        ASSERT_TRUE(Preview->PrintReport(false, 5, 3)) << Texto;
        EXPECT_TRUE(Compostas.isEmpty()) << Texto;
        EXPECT_EQ(Apos.Vezes, 1) << Texto;
        // An inverted range is neither swapped nor corrected; the event reports 5 and 3 just as
        // they were asked for.
        EXPECT_EQ(Apos.Inicial, 5) << Texto;
        EXPECT_EQ(Apos.Final, 3) << Texto;
        EXPECT_EQ(S(Preview->MsgLabel()->Caption()), "Finalizado documento...");
        if (Texto) {
            // Even without pages the set's start and end are written, four bytes in total: ESC '0'
            // ESC '2'.
            EXPECT_EQ(testutil::ReadAll(Prn), QByteArray("\x1B\x30\x1B\x32"));
        } else {
            EXPECT_TRUE(QFile::exists(Pdf));
        }
        EsperarNormal(3);
    }
}

TEST_F(PreviewPrint, PreviewPrintRefusesWithoutAReport) {
    EXPECT_FALSE(Preview->PrintReport(false, 0, 0));
    // The dialog variant is refused as well, and no modal window is scripted here because the
    // refusal comes before any dialog.
    EXPECT_FALSE(Preview->PrintReport(true, 0, 0));
    EXPECT_EQ(Apos.Vezes, 0);
    EXPECT_FALSE(QFile::exists(Pdf));
}

// ---- Cancelling ------------------------------------------------------------------------------

TEST_F(PreviewPrint, PreviewPrintCancelDuringTheSecondCopyStopsAtOnce) {
    Abrir(5);
    // The graphic pass comes first because ModoTexto switches text mode on and nothing in the loop
    // switches it off.
    for (const bool Texto : {false, true}) {
        SCOPED_TRACE(Texto ? "texto" : "grafico");
        Compostas.clear();
        Apos = {};
        Abortado = false;
        // The cancel button pressed while page 3 of copy 2 is printed.
        TnrwPrintProbe::OnPage(*Preview, [this](Integer Copia, Integer Pagina) {
            Compostas << QStringLiteral("%1.%2").arg(Copia).arg(Pagina);
            if (Copia == 2 && Pagina == 3) {
                // Cancelling from inside the page hook makes the moment exact: 2.3 is already
                // recorded, so it must be the last entry, with neither 2.4 nor copy 3 after it.
                Preview->Cancel();
            }
        });
        TnrwPrintProbe::OnRawJobDone(*Preview,
                                     [this](const TRawPrinterJob& Job) { Abortado = Job.Aborted(); });
        if (Texto) {
            ModoTexto();
        } else {
            Escolher("PDF");
        }
        Preview->PrintDialog().SetCopies(3);
        // A cancelled job still returns true; false is what a refused print or a cancelled dialog
        // gives.
        ASSERT_TRUE(Preview->PrintReport(false, 2, 4));
        EXPECT_EQ(S(Compostas.join(' ')), "1.2 1.3 1.4 2.2 2.3");
        EXPECT_EQ(S(Preview->MsgLabel()->Caption()), "Cancelando Documento...");
        EXPECT_EQ(Preview->Gauge()->Progress(), 0);
        if (Texto) {
            EXPECT_TRUE(Abortado);
            // The raw file ends up with no bytes although five pages had been reached, while the
            // graphic job below leaves no file.
            EXPECT_EQ(testutil::ReadAll(Prn).size(), 0);
        } else {
            EXPECT_FALSE(QFile::exists(Pdf));
        }
        EXPECT_EQ(Apos.Vezes, 1);
        // OnAfterPrint fires for a cancelled job too and gives the three copies requested, not the
        // number finished.
        EXPECT_EQ(Apos.Quant, 3);
        EsperarNormal(1);
    }
}

// ---- Errors half-way -------------------------------------------------------------------------

TEST_F(PreviewPrint, PreviewPrintErrorsReachTheCallerWithThePreviewRestored) {
    // On Linux every write to /dev/full fails for lack of space, which gives a dependable write
    // error without filling a disk.
    rtl::AddFilePrinter("Cheia", "/dev/full", pkText);
    // The folder does not exist, so the PDF file cannot be created and the failure comes when the
    // job starts.
    rtl::AddFilePrinter("Sem pasta", testutil::TempPath("nao/existe/saida.pdf"), pkGraphic, 72);
    const struct {
        const char* Nome;
        const char* Impressora;
        bool Texto;
        bool PintorFalha;
        const char* Mensagem;
    } Cases[] = {
        {"raw write on a full device", "Cheia", true, false, "Erro de sistema"},
        {"PDF file that cannot be made", "Sem pasta", false, false, "Não foi possível iniciar a impressão"},
        {"painter failing on the second page", "PDF", false, true, "falha do pintor"},
    };
    Abrir(4);
    Preview->SetPageNumber(2);
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Nome);
        Escolher(C.Impressora);
        Preview->fPrintIsChar = C.Texto;
        Preview->FScapesIndex = 0;
        // Two copies are set so that the later check for 1 proves the count is reset on the error
        // path too.
        Preview->PrintDialog().SetCopies(2);
        Compostas.clear();
        Apos = {};
        Preview->Painter().FOnIniciarPagina = nullptr;
        if (C.PintorFalha) {
            Preview->Painter().FOnIniciarPagina = [this](TObject*) {
                // Compostas was emptied for this case, so a size of 1 means the page hook has
                // reported exactly one page of this job when the painter throws.
                if (Compostas.size() == 1) {
                    throw Exception(QStringLiteral("falha do pintor"));
                }
            };
        }
        try {
            Preview->PrintReport(false, 0, 0);
            ADD_FAILURE() << "no error";
        } catch (const Exception& E) {
            // The table holds only a part of each message, as UTF-8 bytes, so it is converted
            // before the search to keep the accents intact.
            EXPECT_TRUE(E.Message().contains(QString::fromUtf8(C.Mensagem))) << S(E.Message());
        }
        // Unlike a cancelled job, a failed one does not raise OnAfterPrint.
        EXPECT_EQ(Apos.Vezes, 0);
        EsperarNormal(2);
        if (C.PintorFalha) {
            EXPECT_FALSE(QFile::exists(Pdf));  // aborted: nothing of the job is left
        }
    }
    // The preview prints again afterwards.
    Preview->Painter().FOnIniciarPagina = nullptr;
    Escolher("PDF");
    Preview->fPrintIsChar = false;
    ASSERT_TRUE(Preview->PrintReport(false, 0, 0));
    // Four pages, not eight: the two copies set for the failed job did not carry over.
    EXPECT_EQ(PdfPages(Pdf), 4);
    EXPECT_TRUE(Preview->PageNext());
}

// ---- The dialog ------------------------------------------------------------------------------

class PreviewPrintDialog : public PreviewPrint {
protected:
    // The print dialog confirmed with set Conjunto ("Nenhum", "Epson"...; empty: as loaded).
    void Confirmar(const QString& Conjunto = QString(), std::function<void(TnrwPrinterSetup&)> Mais = {}) {
        // This only queues the answer; the dialog opens later, inside PrintReport. Conjunto and
        // Mais are captured by value because the arguments are gone by then. The set is chosen
        // before Mais runs, so Mais sees the dialog with that choice made.
        Script.ExpectModal("nrwPrinterSetup").Do([this, Conjunto, Mais](TModalWindow& W) {
            TnrwPrinterSetup& Dlg = Preview->PrintDialog();
            if (!Conjunto.isEmpty()) {
                Dlg.cboxScapes->SetItemIndex(Dlg.cboxScapes->Items()->IndexOf(Conjunto));
            }
            if (Mais) {
                Mais(Dlg);
            }
            TLiveWindow(W).Click("OK");
        });
    }
    // A message form with Texto, answered with the button.
    void Mensagem(const QString& Texto, const QString& Botao) {
        testutil::ExpectMessage(Script, Texto, Botao);
    }
    // The opening shared by both printer warnings. The hint naming the printer kind follows it,
    // and then the text of OuAltere.
    static QString Inicio() {
        return QStringLiteral(
            "É necessário selecionar uma impresora compatível com o tipo de relatório.\r\n\r\n");
    }
    static QString OuAltere() {
        return QStringLiteral(
            "\r\n\r\nOu altere nos parâmetros do relatório, o parâmetro \"Modo Impressão\" (Texto ou "
            "Gráfico) "
            "corretamente.");
    }
};

TEST_F(PreviewPrintDialog, PreviewPrintDialogTextReportOnAGraphicPrinterWarns) {
    Abrir(3, nrwtiTexto);
    const QString Aviso = Inicio() + "Selecione uma impressora TEXTO (Matricial)" + OuAltere() +
                          "\r\n\r\nNeste caso não será perdido informação. Continuar assim mesmo?";
    // The expectations are queued in the order in which one PrintReport call meets them: dialog,
    // warning refused, dialog again, warning accepted.
    Confirmar("Nenhum", [](TnrwPrinterSetup& Dlg) {
        EXPECT_EQ(S(Dlg.LabelTipoImpressora->Caption()), "Selecione uma impressora TEXTO (Matricial)");
        EXPECT_EQ(Dlg.MaxPage(), 3);
    });
    Mensagem(Aviso, "button1");  // "Não": the dialog again
    Confirmar();
    Mensagem(Aviso, "button0");  // "Sim": graphic printing
    ASSERT_TRUE(Preview->PrintReport(true, 0, 0));
    // The report was laid out for text, yet accepting the warning prints it in graphic mode on the
    // PDF printer.
    EXPECT_FALSE(Preview->fPrintIsChar);
    EXPECT_EQ(S(PdfPageTexts(Pdf).join(',')), "1,2,3");
    EXPECT_EQ(S(Apos.Nome), "PDF");
}

TEST_F(PreviewPrintDialog, PreviewPrintDialogGraphicReportWithASetIsRefused) {
    Abrir(3, nrwtiGrafico);
    // The preview's options go into the dialog, and the confirmed ones come back.
    Preview->fExcluiAcentos = true;
    // Distinct values are put in the preview so that finding them in the dialog shows they were
    // carried over rather than left at defaults.
    Preview->Painter().FReduzWidth = 7;
    Preview->Painter().FReduzHeightTipo = nrwrAmbos;
    Confirmar("Epson", [](TnrwPrinterSetup& Dlg) {
        EXPECT_EQ(S(Dlg.LabelTipoImpressora->Caption()),
                  "Selecione uma impressora GRÁFICA (Laser ou Jato de Tinta)");
        EXPECT_TRUE(Dlg.ExcluiAcentos());
        EXPECT_FALSE(Dlg.ConvertToOEM());
        EXPECT_EQ(Dlg.ReduzirLargura(), 7);
        EXPECT_EQ(Dlg.ReduzirAlturaTipo(), nrwrAmbos);
    });
    // Here the message has a single answer and no offer to continue: a graphic report with a text
    // set leads back to the dialog.
    Mensagem(Inicio() + "Selecione uma impressora GRÁFICA (Laser ou Jato de Tinta)" + OuAltere(), "button0");
    Confirmar("Nenhum", [](TnrwPrinterSetup& Dlg) {
        // The page range option is selected along with its limits. With 2 to 3 and two copies the
        // output is 2,3,2,3.
        Dlg.Paginas->SetChecked(true);
        Dlg.SetFromPage(2);
        Dlg.SetToPage(3);
        Dlg.SetCopies(2);
        Dlg.edtAltura->SetText("12");
        Dlg.cbIgnoreFontStyles->SetChecked(true);
        Dlg.cbExcluiAcentos->SetChecked(false);
    });
    ASSERT_TRUE(Preview->PrintReport(true, 0, 0));
    EXPECT_FALSE(Preview->fPrintIsChar);
    EXPECT_EQ(Preview->FScapesIndex, 0);
    EXPECT_EQ(S(PdfPageTexts(Pdf).join(',')), "2,3,2,3");
    EXPECT_EQ(Apos.Quant, 2);
    EXPECT_EQ(Apos.Inicial, 2);
    EXPECT_EQ(Preview->PrintDialog().Copies(), 1);
    EXPECT_TRUE(Preview->fIgnoreStyles);
    EXPECT_FALSE(Preview->fExcluiAcentos);
    EXPECT_EQ(Preview->Painter().FReduzHeight, 12);
    // The width was not touched in the dialog, so 7 must survive both the refused round and the
    // confirmed one.
    EXPECT_EQ(Preview->Painter().FReduzWidth, 7);

    // The confirmed options were kept for the printer: the next dialog loads them over the
    // preview's.
    Preview->fIgnoreStyles = false;
    // Changed away from the confirmed values, so the dialog can show true and 12 only if it took
    // them from what was stored.
    Preview->Painter().FReduzHeight = 0;
    Confirmar(QString(), [](TnrwPrinterSetup& Dlg) {
        EXPECT_TRUE(Dlg.IgnoreFontStyles());
        EXPECT_EQ(Dlg.ReduzirAltura(), 12);
        // The page range is not among the options kept: after the job of pages 2 to 3 the dialog
        // is back to all pages.
        EXPECT_EQ(Dlg.PrintRange(), prAllPages);
    });
    ASSERT_TRUE(Preview->PrintReport(true, 0, 0));
    EXPECT_EQ(S(PdfPageTexts(Pdf).join(',')), "1,2,3");
}

TEST_F(PreviewPrintDialog, PreviewPrintDialogWithoutPrintersRaises) {
    Abrir(2);
    rtl::ResetPrinters();
    // The empty source is set again after the reset, as in SetUp, so no printer of the machine can
    // take the place of the removed ones.
    rtl::SetPrinterSource([] { return QList<TPrinterInfo>{}; });
    try {
        Preview->PrintReport(true, 0, 0);
        ADD_FAILURE() << "printed without printers";
    } catch (const Exception& E) {
        EXPECT_EQ(S(E.Message()),
                  "Nenhuma impressora encontrada. Para seguir com a impressão instale uma impressora.");
    }
    EXPECT_EQ(Apos.Vezes, 0);
    EsperarNormal(1);
}

TEST_F(PreviewPrintDialog, PreviewPrintDialogRemembersThePrinterPerReport) {
    Abrir(2);
    // The owner loads the sets each time; an empty list gets the built-in sets, saved once.
    int Cargas = 0, Gravacoes = 0;
    Preview->OnLoadScapes = [&](TObject*) { ++Cargas; };
    Preview->OnSaveScapes = [&](TObject*) { ++Gravacoes; };
    // A cancelled dialog prints and stores nothing.
    Script.ExpectModal("nrwPrinterSetup").Cancel();
    EXPECT_FALSE(Preview->PrintReport(true, 0, 0));
    EXPECT_EQ(Apos.Vezes, 0);
    // The ini is opened anew for each check, so the value read is what was actually stored by
    // then.
    EXPECT_TRUE(nUtilArquivo::AbrirIniPrograma()->ReadString(Relatorio, "Impressora", "").isEmpty());

    // The text printer chosen in the dialog: no stored defaults, so no set, and text mode.
    Confirmar(QString(), [](TnrwPrinterSetup& Dlg) {
        Dlg.ComboBoxImpressora->SetItemIndex(Dlg.ComboBoxImpressora->Items()->IndexOf("Texto"));
        // The change handler is called directly after the index is set, so the dialog takes in the
        // new printer before its set is checked.
        Dlg.ComboBoxImpressoraChange(Dlg.ComboBoxImpressora);
        EXPECT_EQ(S(Dlg.cboxScapes->Text()), "Nenhum");
    });
    ASSERT_TRUE(Preview->PrintReport(true, 0, 0));
    // No set was chosen, so text mode here comes from the kind of the printer and not from a set.
    EXPECT_TRUE(Preview->fPrintIsChar);
    EXPECT_EQ(S(Apos.Nome), "Texto");
    EXPECT_EQ(S(Folhas(QString::fromLatin1(testutil::ReadAll(Prn)))), "1 2");
    EXPECT_EQ(S(nUtilArquivo::AbrirIniPrograma()->ReadString(Relatorio, "Impressora", "")), "Texto");

    // Without the dialog the last dialog's mode stays.
    QFile::remove(Prn);
    // The old raw file was removed, so the single "2" can come only from this job, still in text
    // mode on the printer chosen before.
    ASSERT_TRUE(Preview->PrintReport(false, 2, 2));
    EXPECT_EQ(S(Folhas(QString::fromLatin1(testutil::ReadAll(Prn)))), "2");

    // Another printer current: the next dialog starts on the remembered one.
    Escolher("PDF");
    Script.ExpectModal("nrwPrinterSetup").Do([this](TModalWindow& W) {
        EXPECT_EQ(S(Preview->PrintDialog().ComboBoxImpressora->Text()), "Texto");
        // Opening the dialog already makes the remembered printer the current one, before anything
        // is confirmed.
        EXPECT_EQ(S(rtl::Printer().DeviceName()), "Texto");
        TLiveWindow(W).Click("Cancelar");
    });
    EXPECT_FALSE(Preview->PrintReport(true, 0, 0));
    // The three dialogs, two of them cancelled, loaded the sets once each; the print without a
    // dialog did not. The built-in sets were saved at the first one, even though it was cancelled,
    // and the list was no longer empty after that.
    EXPECT_EQ(Cargas, 3);
    EXPECT_EQ(Gravacoes, 1);
    EXPECT_EQ(Preview->ScapesList().Count(), 4);
}

}  // namespace
