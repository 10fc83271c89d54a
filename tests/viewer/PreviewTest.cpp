// The preview over real .nhz files (written with a page store and packed with the container):
// opening, closing and saving, paging and zoom, names, the separator-caption list and the
// refusals while printing or while the container's loop runs.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMetaObject>
#include <QRegularExpression>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/classes/Stream.h"
#include "platform/os/UserInteraction.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/StdCtrls.h"
#include "tests/support/PageStoreWriter.h"
#include "tests/support/TestUtil.h"
#include "ui/npqCtrls.h"
#include "viewer/npqUtil.h"
#include "viewer/nrwComp.h"
#include "viewer/nrwListLocate.h"
#include "viewer/nrwPageStore.h"
#include "viewer/nrwPreview.h"
#include "viewer/nrwRecords.h"

namespace {

// Converts to UTF-8, so accented Portuguese text can be streamed into a failure message.
std::string S(const QString& Text) {
    return Text.toStdString();
}

using testutil::MessageOf;

// One page of a test report: a label and, when given, a separator caption item.
struct TPaginaTeste {
    // Caption and Atributos go together: Atributos is written only when Caption holds a value, so
    // attributes on a page without a caption are dropped.
    QString Rotulo;
    std::optional<QString> Caption;
    QString Atributos;
};

// Labels count from 1 ("Página 1" is at index 0) and no page has a caption. With N = 0 the loop
// does not run and the result is a report without pages.
std::vector<TPaginaTeste> Simples(int N) {
    std::vector<TPaginaTeste> P;
    for (int K = 1; K <= N; ++K) {
        P.push_back({QStringLiteral("Página %1").arg(K), std::nullopt, {}});
    }
    return P;
}

// Writes an A4 report of these pages with a store of its own and packs it into Arquivo.
void GravarRelatorio(const QString& Arquivo, const std::vector<TPaginaTeste>& Paginas,
                     const QString& Senha = QString(), float Largura = 8.27f, float Altura = 11.69f) {
    // This store belongs to the helper, not to the preview under test, so writing a file leaves
    // the preview's state and its collected errors alone. Errors are gathered in the local Erros
    // and checked at the end. The assertions below are fatal ones, which gtest allows only in a
    // function returning void. They leave this helper, not the calling test.
    TnrwPageStore St;
    QStringList Erros;
    St.OnErro = [&Erros](const std::exception& E) { Erros << MessageOf(E); };
    testutil::TPageStoreWriter W(St);
    W.Begin();
    for (const TPaginaTeste& Pg : Paginas) {
        W.StartPage();
        W.Label(Pg.Rotulo, 40, 40, 300, 60);
        // An empty optional writes no caption item. That differs from an item with an empty text,
        // and the separator list test relies on pages with no item.
        if (Pg.Caption)
            W.Caption(*Pg.Caption, Pg.Atributos);
        W.EndPage();
    }
    testutil::TReportHeader Cabecalho;
    Cabecalho.PaperWidth = Largura;
    Cabecalho.PaperHeight = Altura;
    Cabecalho.Layout = nrwtiGrafico;
    W.Finish(Cabecalho, false);
    ASSERT_TRUE(W.Ok());
    const TnrwFilePtr F = St.pTempFile();
    // Packing comes before EndTemp because the container works from the store's temporary parts,
    // located by their folder and the three characters at index 5 of the page file's name. The
    // password is packed in upper case: "Segredo" is stored as "SEGREDO", which is why a test can
    // open the file with "sEgReDo".
    nrwComp::PackReport(Arquivo, F->FilePath, F->PageFileName.mid(5, 3), Senha.toUpper(), 0, 2, true);
    ASSERT_TRUE(St.EndTemp());
    ASSERT_TRUE(Erros.isEmpty()) << S(Erros.join("|"));
}

bool TodaBranca(const QImage& I) {
    for (int Y = 0; Y < I.height(); ++Y) {
        for (int X = 0; X < I.width(); ++X) {
            // The mask drops the alpha byte, so only red, green and blue have to be at their
            // maximum. An image without pixels counts as white.
            if ((I.pixel(X, Y) & 0xFFFFFFu) != 0xFFFFFFu) {
                return false;
            }
        }
    }
    return true;
}

// Runs Fn the next time the message loop runs (inside UpdateStatus, for instance).
void NaProximaMensagem(std::function<void()> Fn) {
    // The queued connection delays Fn until events are processed, even when called from the same
    // thread, and runs it once. Whatever Fn captures by reference must still be alive then.
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(Fn), Qt::QueuedConnection);
}

// A form at 96 pixels per inch with a preview; prompts go through a script, store errors are
// collected.
class PreviewFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The resolution is fixed before the form and the preview are built, because the pixel
        // sizes expected in the tests are computed for 96 pixels per inch.
        rtl::Screen().SetPixelsPerInch(96);
        Guarda = std::make_unique<rtl::TInteractionGuard>(Script);
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 1000, 800);
        Preview = Novo();
    }
    void TearDown() override {
        // Calls still queued are delivered while the form and preview exist. The form then goes
        // before the interaction guard, so prompts during its destruction still reach the script.
        // Erros is read last and therefore includes errors reported while the preview closes its
        // store.
        QCoreApplication::processEvents();
        Form.reset();
        Guarda.reset();
        rtl::Screen().SetPixelsPerInch(0);
        EXPECT_TRUE(Erros.isEmpty()) << S(Erros.join("|"));
        EXPECT_EQ(Script.Verify(), QString());
    }

    // The form is passed as owner and no test deletes the result. Every preview made here shares
    // Erros, Aberturas and Trocas, so opening a report in a second preview also raises the
    // counters.
    TnrwPreview* Novo() {
        auto* P = new TnrwPreview(Form.get());
        P->SetParent(Form.get());
        P->SetBounds(0, 0, 900, 700);
        P->Store().OnErro = [this](const std::exception& E) { Erros << MessageOf(E); };
        P->OnOpenReport = [this](TObject*) { ++Aberturas; };
        P->OnPageChange = [this](TObject*) { ++Trocas; };
        return P;
    }

    // Gives the same path for the same name, so a test can write a file and name it again later
    // without keeping the path.
    QString Arquivo(const QString& Nome) const { return testutil::TempPath(Nome); }

    // A report file of these pages, opened in the preview.
    QString Abrir(const std::vector<TPaginaTeste>& Paginas, const QString& Nome = "relatorio.nhz") {
        const QString A = Arquivo(Nome);
        GravarRelatorio(A, Paginas);
        // A non-fatal check is needed because this method returns a value. On failure the test
        // goes on with whatever the preview shows.
        EXPECT_TRUE(Preview->OpenReport(A, ""));
        return A;
    }

    // Full names of the three data parts of a preview's store.
    static QStringList Partes(const TnrwPreview& P) {
        // Without an open store the list is empty, so callers assert a size of 3 before indexing.
        // The order is pages, items, binary data; index 0 is the part whose size gives the number
        // of page records.
        const TnrwFilePtr F = P.Store().pTempFile();
        if (F == nullptr) {
            return {};
        }
        return {F->Path(F->PageFileName), F->Path(F->ItemFileName), F->Path(F->BinaryFileName)};
    }

    // The bitmap painted over, so that a clear shows.
    void Pintar() {
        // Fills the whole bitmap with red. A bitmap found white afterwards must have been cleared
        // by the preview, not simply left untouched since its creation.
        TBitmap* B = Preview->PreviewBitmap();
        TCanvas* C = B->Canvas();
        C->Brush()->SetStyle(bsSolid);
        C->Brush()->SetColor(clRed);
        C->FillRect(TRect(0, 0, B->Width(), B->Height()));
        C->ReleaseHandle();
    }

    TScriptedInteraction Script;
    std::unique_ptr<rtl::TInteractionGuard> Guarda;
    std::unique_ptr<TForm> Form;
    TnrwPreview* Preview = nullptr;
    // Handlers set in Novo write here. Members are destroyed in reverse order, so this list would
    // go before Form; TearDown resets Form explicitly to keep the handlers from outliving it.
    QStringList Erros;
    int Aberturas = 0;
    int Trocas = 0;
};

// ---- Opening and closing --------------------------------------------------------------------

TEST_F(PreviewFixture, PreviewOpenShowsPageOneOfTheReport) {
    // The name has a second dot, so the path must come back whole from FileName and not cut at the
    // first one.
    const QString A = Abrir(Simples(3), "Balancete.Mensal.nhz");
    EXPECT_EQ(Preview->PageCount(), 3);
    EXPECT_EQ(Preview->PageNumber(), 1);
    EXPECT_EQ(Aberturas, 1);
    // Opening moves from page 0 to page 1, which counts as a single page change.
    EXPECT_EQ(Trocas, 1);
    EXPECT_EQ(Preview->FileName(), A);
    EXPECT_FALSE(Preview->InArchive());
    EXPECT_EQ(Preview->StatusMode(), nrwStatusNone);
    // Page size from record 0 (A4), the bitmap and the painter at the frame's geometry.
    EXPECT_FLOAT_EQ(static_cast<float>(Preview->PageWidth()), 8.27f);
    EXPECT_FLOAT_EQ(static_cast<float>(Preview->PageHeight()), 11.69f);
    // The pixel size is inches times 96, rounded, plus 2. Width: 8.27 x 96 = 793.92, so 794 + 2 =
    // 796. Height: 11.69 x 96 = 1122.24, so 1122 + 2 = 1124.
    EXPECT_EQ(Preview->PixelWidth(), 796);
    EXPECT_EQ(Preview->PixelHeight(), 1124);
    EXPECT_EQ(Preview->PreviewBitmap()->Width(), 796);
    EXPECT_EQ(Preview->PreviewBitmap()->Height(), 1124);
    const TnrwPageGeometry& G = Preview->Painter().Geometry;
    EXPECT_EQ(G.PixelWidth, 796);
    EXPECT_EQ(G.ZoomHeight, 1124);
    EXPECT_EQ(G.PageNumber, 1);
    EXPECT_TRUE(Preview->FPodeExportar);
}

TEST_F(PreviewFixture, PreviewOpenOfASecondReportEndsTheFirstStore) {
    Abrir(Simples(3), "um.nhz");
    const QStringList Primeiras = Partes(*Preview);
    ASSERT_EQ(Primeiras.size(), 3);
    // Leaves page 1 on purpose, so that finding page 1 after the second opening proves the
    // position was reset.
    Preview->PageLast();
    Abrir(Simples(5), "dois.nhz");
    // Only the new store's parts are left (the first one's free suffix is taken again).
    const QString Pasta = Preview->Store().pTempFile()->FilePath;
    // Three files, not six: the first report's parts must be gone from the folder as soon as the
    // second one is open.
    EXPECT_EQ(QDir(Pasta).entryList({"~nhz*"}, QDir::Files).size(), 3)
        << S(QDir(Pasta).entryList({"~nhz*"}, QDir::Files).join(" "));
    // Page records are 33 bytes long and record 0 holds the report's global data, so five pages
    // take 6 records, or 198 bytes.
    EXPECT_EQ(QFileInfo(Partes(*Preview)[0]).size(), 6 * 33);
    EXPECT_EQ(Preview->PageCount(), 5);
    EXPECT_EQ(Preview->PageNumber(), 1);
    EXPECT_EQ(Aberturas, 2);

    // The names are taken before closing, since the store gives no file object afterwards.
    const QStringList Segundas = Partes(*Preview);
    EXPECT_TRUE(Preview->CloseReport());
    EXPECT_EQ(Preview->PageCount(), 0);
    EXPECT_EQ(Preview->PageNumber(), 0);
    EXPECT_EQ(Preview->Store().pTempFile(), nullptr);
    for (const QString& P : Segundas) {
        EXPECT_FALSE(QFile::exists(P)) << S(P);
    }
}

TEST_F(PreviewFixture, PreviewOpenOfAReportWithoutPagesShowsNoPage) {
    Abrir({});
    EXPECT_EQ(Aberturas, 1);
    EXPECT_EQ(Preview->PageCount(), 0);
    EXPECT_EQ(Preview->PageNumber(), 0);
    // The page number stays 0, so no page change is reported although the report itself opened and
    // counted in Aberturas.
    EXPECT_EQ(Trocas, 0);
    // Nothing to read: no page is asked of the store (its errors would be collected).
    Preview->SetZoom(nrwZoom075);
    Preview->PaintPage();
    // PageFirst succeeds even with no page to go to, while PageNext fails. The number stays 0 in
    // both cases.
    EXPECT_TRUE(Preview->PageFirst());
    EXPECT_FALSE(Preview->PageNext());
    EXPECT_EQ(Preview->PageNumber(), 0);
    QString Atributos;
    EXPECT_EQ(Preview->ListaSeparadoresCaption(Atributos, ";", false), QString());
}

// Paper sides a sane writer cannot give keep the page size shown (no giant bitmap).
TEST_F(PreviewFixture, PreviewOpenKeepsThePageSizeForImpossiblePaper) {
    struct TCaso {
        const char* Nome;
        float Largura, Altura;
        Integer PixelWidth;  // the height is 11 inches in every case (1058)
    };
    // Each side is judged by itself. With an infinite or negative width the earlier 8.5 stays: 8.5
    // x 96 + 2 = 818. With a bad height the width of 8 is still taken, 8 x 96 + 2 = 770, and the
    // earlier 11 stays: 11 x 96 + 2 = 1058.
    const TCaso Casos[] = {
        {"infinito", std::numeric_limits<float>::infinity(), 11.0f, 818},
        {"nan", 8.0f, std::numeric_limits<float>::quiet_NaN(), 770},
        {"negativo", -3.0f, 11.0f, 818},
        {"enorme", 8.0f, 1.0e30f, 770},
    };
    for (const TCaso& C : Casos) {
        SCOPED_TRACE(C.Nome);
        const QString A = Arquivo(QString::fromLatin1(C.Nome) + ".nhz");
        GravarRelatorio(A, Simples(2), QString(), C.Largura, C.Altura);
        // The size is set again for each case, because a case that accepts the width of 8 leaves
        // it in the preview and would change what the next one keeps.
        Preview->SetPageWidth(8.5);
        Preview->SetPageHeight(11.0);
        ASSERT_TRUE(Preview->OpenReport(A, ""));
        EXPECT_EQ(Preview->PageCount(), 2);
        EXPECT_EQ(Preview->PixelWidth(), C.PixelWidth);
        EXPECT_EQ(Preview->PixelHeight(), 1058);
        EXPECT_EQ(Preview->PreviewBitmap()->Width(), Preview->ZoomWidth());
        EXPECT_EQ(Preview->PreviewBitmap()->Height(), Preview->ZoomHeight());
    }
}

// A file that is not a report, or a damaged one: the container's message, no pages, a white
// page, no part files left (neither the old report's nor the new store's).
TEST_F(PreviewFixture, PreviewOpenOfABadFileShowsTheMessageAndLeavesItEmpty) {
    const QString Bom = Arquivo("bom.nhz");
    GravarRelatorio(Bom, Simples(4));
    const QByteArray Bytes = testutil::ReadAll(Bom);
    QByteArray Danificado = Bytes;
    // Flips bits of one byte just after the header. The header stays intact, so the failure has to
    // come from the packed contents.
    Danificado[nrwComp::HeaderSize + 5] = static_cast<char>(Danificado[nrwComp::HeaderSize + 5] ^ 0x5A);
    struct TCaso {
        const char* Nome;
        QByteArray Conteudo;
        QString Mensagem;  // empty: any message of the container
    };
    const std::vector<TCaso> Casos = {
        {"texto.nhz", QByteArray("NHZ") + QByteArray(60, '\0'),
         QStringLiteral("Não é um arquivo de Pemtor!")},
        {"curto.nhz", Bytes.left(40), QStringLiteral("Fim inesperado de cabeçalho de arquivo!")},
        {"danificado.nhz", Danificado, QString()},
    };
    for (const TCaso& C : Casos) {
        SCOPED_TRACE(C.Nome);
        // A good report is opened in every round, so each bad file has pages, part files and a
        // bitmap to replace. The folder and the part names are saved now because the store no
        // longer has them after the failure.
        ASSERT_TRUE(Preview->OpenReport(Bom, ""));
        const QStringList Anteriores = Partes(*Preview);
        const QString Pasta = Preview->Store().pTempFile()->FilePath;
        Pintar();
        // The good report has just raised the counter; from here it must stay 0, as a failed
        // opening fires no OnOpenReport.
        Aberturas = 0;
        const QString A = Arquivo(C.Nome);
        testutil::WriteAll(A, C.Conteudo);
        // The answer has to be scripted before OpenReport, which shows the message and waits for
        // it within the call. Remaining() being 0 afterwards proves that the message did appear.
        Script.ExpectModal(C.Mensagem).Do([](TModalWindow& W) { TLiveWindow(W).Click("button0"); });
        EXPECT_FALSE(Preview->OpenReport(A, ""));
        EXPECT_EQ(Script.Remaining(), 0);
        EXPECT_EQ(Preview->PageCount(), 0);
        EXPECT_EQ(Preview->PageNumber(), 0);
        EXPECT_EQ(Aberturas, 0);
        EXPECT_EQ(Preview->StatusMode(), nrwStatusNone);
        EXPECT_EQ(Preview->Store().pTempFile(), nullptr);
        EXPECT_TRUE(TodaBranca(Preview->PreviewBitmap()->ToImage()));
        for (const QString& P : Anteriores) {
            EXPECT_FALSE(QFile::exists(P)) << S(P);
        }
        // The folder is searched by pattern because the failed store's part names were never known
        // to the test.
        EXPECT_TRUE(QDir(Pasta).entryList({"~nhz*"}, QDir::Files).isEmpty());
    }
}

TEST_F(PreviewFixture, PreviewOpenCancelledReturnsFalseSilently) {
    // The file dialog: its filter and title; a file chosen there opens.
    const QString A = Arquivo("escolhido.nhz");
    GravarRelatorio(A, Simples(2));
    // Both expectations are queued at once and used in order: the first OpenReport with an empty
    // name is cancelled, the second receives the file.
    Script.ExpectOpenFile("Abrir Relatório").Cancel();
    Script.ExpectOpenFile("Abrir Relatório").AnswerFiles({A});
    EXPECT_FALSE(Preview->OpenReport("", ""));
    EXPECT_EQ(Preview->FileName(), QString());
    EXPECT_TRUE(Preview->OpenReport("", ""));
    EXPECT_EQ(Preview->FileName(), A);
    EXPECT_EQ(Preview->PageCount(), 2);
    // Only the two file dialogs have been shown so far. The password box below comes later and is
    // not in this copy.
    const std::vector<TPromptRecord> R = Script.Records();
    ASSERT_EQ(R.size(), 2u);
    EXPECT_EQ(R[0].Caption, "Abrir Relatório");
    EXPECT_TRUE(R[0].Details.contains("*.nhz")) << S(R[0].Details);
    EXPECT_TRUE(R[0].Details.contains("*.*")) << S(R[0].Details);

    // The password box cancelled: False, no message, nothing left; the password given in any
    // case opens it.
    const QString Protegido = Arquivo("protegido.nhz");
    GravarRelatorio(Protegido, Simples(3), "Segredo");
    Script.ExpectModal("Senha").Cancel();
    Aberturas = 0;
    // The report chosen above was still open. Cancelling the password box does not bring it back:
    // the preview ends with no pages and no store.
    EXPECT_FALSE(Preview->OpenReport(Protegido, ""));
    EXPECT_EQ(Preview->PageCount(), 0);
    EXPECT_EQ(Preview->Store().pTempFile(), nullptr);
    EXPECT_EQ(Aberturas, 0);
    EXPECT_TRUE(Preview->OpenReport(Protegido, "sEgReDo"));
    EXPECT_EQ(Preview->PageCount(), 3);
}

// ---- Pages, zoom, printing ----------------------------------------------------------------------

TEST_F(PreviewFixture, PreviewPagesOutsideTheReportChangeNothing) {
    Abrir(Simples(6));
    Preview->SetPageNumber(3);
    ASSERT_EQ(Preview->PageNumber(), 3);
    // Both sides of the valid range 1 to 6 are tried, with 0 and 7 directly next to it. A refused
    // value is neither clamped nor reported as a page change.
    for (const Integer Valor : {0, -1, 7, 1000}) {
        Trocas = 0;
        Preview->SetPageNumber(Valor);
        EXPECT_EQ(Preview->PageNumber(), 3) << Valor;
        EXPECT_EQ(Trocas, 0) << Valor;
    }
    // The ends.
    EXPECT_TRUE(Preview->PageFirst());
    EXPECT_EQ(Preview->PageNumber(), 1);
    EXPECT_FALSE(Preview->PagePrior());
    EXPECT_TRUE(Preview->PageFirst());  // on page 1 too
    EXPECT_TRUE(Preview->PageLast());
    EXPECT_EQ(Preview->PageNumber(), 6);
    EXPECT_FALSE(Preview->PageNext());
    EXPECT_EQ(Preview->PageNumber(), 6);
    // Paging forgets the hits and marks the change for the search.
    Preview->IsPageChange = false;
    // Puts one record into the hit list, so that a count of 0 after paging shows that it was
    // emptied.
    Preview->Hits().Append();
    EXPECT_TRUE(Preview->PagePrior());
    EXPECT_EQ(Preview->PageNumber(), 5);
    EXPECT_TRUE(Preview->IsPageChange);
    EXPECT_EQ(Preview->Hits().RecordCount(), 0);
    EXPECT_EQ(Preview->Painter().Geometry.PageNumber, 5);

    // While loading from a form resource any value is stored.
    Preview->SetLoading(true);
    Preview->SetPageNumber(42);
    EXPECT_EQ(Preview->PageNumber(), 42);
    Preview->SetLoading(false);
}

TEST_F(PreviewFixture, PreviewZoomResizesTheBitmapAndTheBand) {
    Abrir(Simples(2));
    int Zooms = 0;
    Preview->OnZoomChange = [&Zooms](TObject*) { ++Zooms; };
    Preview->SetFaixaTop(0);
    Preview->SetZoom(nrwZoom050);
    EXPECT_EQ(Zooms, 1);
    EXPECT_EQ(Preview->ZoomPercent(), 50);
    // The band's height follows the zoom from 16 pixels at 100 percent: 16 x 50 / 100 = 8 here and
    // 16 x 200 / 100 = 32 below.
    EXPECT_EQ(Preview->FaixaHeight(), 8);
    EXPECT_EQ(Preview->PreviewBitmap()->Width(), Preview->ZoomWidth());
    EXPECT_EQ(Preview->PreviewBitmap()->Height(), Preview->ZoomHeight());
    EXPECT_EQ(Preview->ZoomWidth(), 398);  // 796 / 2
    EXPECT_EQ(Preview->Painter().Geometry.ZoomPercent, 50);
    EXPECT_EQ(Preview->Painter().Geometry.ZoomWidth, 398);
    Preview->SetZoom(nrwZoom200);
    EXPECT_EQ(Preview->FaixaHeight(), 32);
    // The bitmap is sized from the full page, 796 x 2 = 1592, and not from the 398 of the previous
    // zoom, so no rounding adds up.
    EXPECT_EQ(Preview->PreviewBitmap()->Width(), 1592);
    EXPECT_EQ(Preview->PageNumber(), 1);
}

TEST_F(PreviewFixture, PreviewRefusesEverythingWhilePrinting) {
    const QString A = Abrir(Simples(6));
    Preview->SetPageNumber(3);
    // The flag is set by hand, with no print job running; it alone must make the preview refuse
    // paging, zoom, opening and closing.
    Preview->IsPrinting = true;
    Trocas = 0;
    Aberturas = 0;
    Preview->SetPageNumber(4);
    EXPECT_FALSE(Preview->PageNext());
    EXPECT_FALSE(Preview->PagePrior());
    EXPECT_FALSE(Preview->PageFirst());
    EXPECT_FALSE(Preview->PageLast());
    Preview->SetZoom(nrwZoom050);
    EXPECT_FALSE(Preview->OpenReport(A, ""));
    // No file dialog is scripted for this call, so the refusal has to come before the dialog would
    // be shown.
    EXPECT_FALSE(Preview->OpenReport("", ""));  // no dialog either
    EXPECT_FALSE(Preview->CloseReport());
    EXPECT_EQ(Preview->PageNumber(), 3);
    EXPECT_EQ(Preview->PageCount(), 6);
    EXPECT_EQ(Preview->Zoom(), nrwZoom100);
    EXPECT_EQ(Trocas, 0);
    EXPECT_EQ(Aberturas, 0);
    // Cancel while printing stops the running loop at its next check.
    EXPECT_TRUE(Preview->Cancel());
    // While printing, the request goes to Cancelar alone. fCancel stays false, so a later
    // generation is not stopped by it.
    EXPECT_TRUE(Preview->Cancelar);
    EXPECT_FALSE(Preview->fCancel);
    Preview->SetStatusMode(nrwStatusPreview);
    // True tells the running loop to stop. The request is used up by that answer, so the very next
    // call returns false.
    EXPECT_TRUE(Preview->UpdateStatus("", 0, 0, 0));
    EXPECT_FALSE(Preview->UpdateStatus("", 0, 0, 0));
    Preview->SetStatusMode(nrwStatusNone);
    Preview->IsPrinting = false;
    // Otherwise it asks the next generation to stop.
    Preview->Cancelar = false;
    EXPECT_TRUE(Preview->Cancel());
    EXPECT_TRUE(Preview->fCancel);
    EXPECT_TRUE(Preview->Cancelar);
    // With the status mode back at none, the pending request is not reported: UpdateStatus answers
    // false although Cancelar is set.
    EXPECT_FALSE(Preview->UpdateStatus("", 0, 0, 0));
    EXPECT_TRUE(Preview->PageNext());
    EXPECT_EQ(Preview->PageNumber(), 4);
}

// ---- Saving ---------------------------------------------------------------------------------

TEST_F(PreviewFixture, PreviewExportWritesTheStoreAndShowsPageOneAgain) {
    std::vector<TPaginaTeste> Paginas = Simples(6);
    // Index 2 is page 3. The caption puts an item of another kind, with its own strings, into the
    // parts compared below.
    Paginas[2].Caption = QStringLiteral("Filial 3");
    Abrir(Paginas);
    // Starts away from page 1, so the return to page 1 after saving is visible.
    Preview->SetPageNumber(5);
    const QString Copia = Arquivo("copia.nhz");
    Trocas = 0;
    EXPECT_TRUE(Preview->ExportReport(Copia, "", false));
    EXPECT_EQ(Preview->PageNumber(), 1);
    EXPECT_GE(Trocas, 1);
    EXPECT_FALSE(Preview->InArchive());
    EXPECT_EQ(Preview->StatusMode(), nrwStatusNone);
    EXPECT_EQ(Preview->PageCount(), 6);

    // The stream form writes the same bytes.
    TMemoryStream M;
    // Saves a second time from the same preview, which also shows that the store was usable again
    // after the first save. Equal bytes mean the output does not depend on the target or on the
    // page shown before.
    EXPECT_TRUE(Preview->ExportReport(M, "", false));
    const QByteArray DoArquivo = testutil::ReadAll(Copia);
    EXPECT_EQ(QByteArray(static_cast<const char*>(M.Memory()), static_cast<qsizetype>(M.Size())), DoArquivo);

    // Reopened in another preview: the same parts, and the may-export flag kept.
    TnrwPreview* Outra = Novo();
    ASSERT_TRUE(Outra->OpenReport(Copia, ""));
    // The third argument of ExportReport travels in the file: false here, true for the file with a
    // password further down.
    EXPECT_FALSE(Outra->FPodeExportar);
    const QStringList De = Partes(*Preview);
    const QStringList Para = Partes(*Outra);
    ASSERT_EQ(De.size(), 3);
    ASSERT_EQ(Para.size(), 3);
    for (int K = 0; K < 3; ++K) {
        EXPECT_EQ(testutil::ReadAll(De[K]), testutil::ReadAll(Para[K])) << "part " << K + 1;
    }

    // A password given in lower case opens in upper case.
    const QString Protegida = Arquivo("protegida.nhz");
    EXPECT_TRUE(Preview->ExportReport(Protegida, "chave", true));
    EXPECT_TRUE(Outra->OpenReport(Protegida, "CHAVE"));
    EXPECT_TRUE(Outra->FPodeExportar);
}

TEST_F(PreviewFixture, PreviewExportWithoutAReportRaisesAClearError) {
    // A try block instead of EXPECT_THROW, because the text of the message is checked as well as
    // the type.
    try {
        Preview->ExportReport(Arquivo("nada.nhz"), "", true);
        ADD_FAILURE() << "no exception";
    } catch (const EnrwPageStore& E) {
        EXPECT_EQ(E.Message(), "Nenhum relatório aberto para gravar.");
    }
    TMemoryStream M;
    EXPECT_THROW(Preview->ExportReport(M, "", true), EnrwPageStore);
    // Neither a file nor a single byte in the stream: the check for an open report comes before
    // any output is created.
    EXPECT_FALSE(QFile::exists(Arquivo("nada.nhz")));
    EXPECT_EQ(M.Size(), 0);

    // A failed save (a folder that takes no file) reopens the store all the same.
    Abrir(Simples(3));
    Preview->SetPageNumber(2);
    // The folder does not exist, so the target cannot be created. The preview still goes back to
    // page 1 as after a successful save, and PageNext below has to read from the store, which
    // proves it open.
    EXPECT_ANY_THROW(Preview->ExportReport(Arquivo("nao/existe/x.nhz"), "", true));
    EXPECT_EQ(Preview->PageNumber(), 1);
    EXPECT_FALSE(Preview->InArchive());
    EXPECT_TRUE(Preview->PageNext());
}

// While the container's loop runs (the store closed), requests that come through the message
// loop are refused and read nothing.
TEST_F(PreviewFixture, PreviewRefusesRequestsFromInsideTheContainerLoop) {
    const QString Outro = Arquivo("outro.nhz");
    GravarRelatorio(Outro, Simples(2));
    Abrir(Simples(6));
    Preview->SetPageNumber(3);

    // The starting values are the opposite of what is expected, or impossible. If an attempt did
    // not run or was not refused, the checks below would notice it.
    struct TVisto {
        bool Rodou = false;
        bool EmArquivo = false;
        Integer Pagina = -1;
        TnrwZoom Zoom = nrwZoom025;
        bool Abriu = true, Fechou = true, Seguiu = true, Gravou = true;
        QString Lista = "?";
    };
    // Only records results; the checks come after the outer call has returned. It is called from a
    // queued message while that call is still on the stack.
    const auto Tentar = [this, &Outro](TVisto& V) {
        V.Rodou = true;
        V.EmArquivo = Preview->InArchive();
        Preview->SetPageNumber(2);
        // PageFirst is tried only if PageNext was refused, so a final false means that both were
        // refused.
        V.Seguiu = Preview->PageNext() || Preview->PageFirst();
        Preview->SetZoom(nrwZoom050);
        Preview->PaintPage();
        V.Abriu = Preview->OpenReport(Outro, "");
        V.Fechou = Preview->CloseReport();
        V.Gravou = Preview->ExportReport(Arquivo("dentro.nhz"), "", true);
        QString Atributos;
        V.Lista = Preview->ListaSeparadoresCaption(Atributos, ";", false);
        V.Pagina = Preview->PageNumber();
        V.Zoom = Preview->Zoom();
    };

    // The process-wide handler in place before is the one in place after, and unused meanwhile.
    int Externo = 0;
    // SetProgressHandler returns the handler it replaces. The counting one stands for a handler
    // some other code had installed, and the preview must put it back after using its own.
    const nrwComp::TProgressHandler Anterior =
        nrwComp::SetProgressHandler([&Externo](Integer&) { ++Externo; });

    // Saving.
    TVisto Gravando;
    // Queued before the save starts, so it runs when the container's loop first lets messages
    // through. Capturing by reference is fine because the variables outlive the save.
    NaProximaMensagem([&] { Tentar(Gravando); });
    EXPECT_TRUE(Preview->ExportReport(Arquivo("copia.nhz"), "", true));
    ASSERT_TRUE(Gravando.Rodou);
    EXPECT_TRUE(Gravando.EmArquivo);
    // Page 3 is still shown during the save, and the inner request for page 2 changed nothing. The
    // return to page 1 happens only once the save is over.
    EXPECT_EQ(Gravando.Pagina, 3);
    EXPECT_EQ(Gravando.Zoom, nrwZoom100);
    EXPECT_FALSE(Gravando.Seguiu);
    EXPECT_FALSE(Gravando.Abriu);
    EXPECT_FALSE(Gravando.Fechou);
    EXPECT_FALSE(Gravando.Gravou);
    EXPECT_EQ(Gravando.Lista, QString());
    EXPECT_EQ(Preview->PageNumber(), 1);
    EXPECT_EQ(Preview->PageCount(), 6);
    EXPECT_FALSE(QFile::exists(Arquivo("dentro.nhz")));

    // Opening.
    TVisto Abrindo;
    NaProximaMensagem([&] { Tentar(Abrindo); });
    Aberturas = 0;
    EXPECT_TRUE(Preview->OpenReport(Arquivo("copia.nhz"), ""));
    ASSERT_TRUE(Abrindo.Rodou);
    EXPECT_TRUE(Abrindo.EmArquivo);
    // During an opening the old report is already gone and the new one not yet shown, so the page
    // number is 0.
    EXPECT_EQ(Abrindo.Pagina, 0);
    EXPECT_EQ(Abrindo.Zoom, nrwZoom100);
    EXPECT_FALSE(Abrindo.Abriu);
    EXPECT_FALSE(Abrindo.Fechou);
    // One opening is counted, that of the outer call; the refused inner one does not fire the
    // event.
    EXPECT_EQ(Aberturas, 1);
    EXPECT_EQ(Preview->PageCount(), 6);
    EXPECT_EQ(Preview->PageNumber(), 1);
    EXPECT_EQ(Preview->Zoom(), nrwZoom100);

    EXPECT_EQ(Externo, 0);
    // Putting Anterior back returns the handler that was in place. Calling it must raise Externo
    // from 0 to 1, which identifies it as the counting handler installed above. It takes its
    // argument by reference, so a variable is needed.
    const nrwComp::TProgressHandler Depois = nrwComp::SetProgressHandler(Anterior);
    ASSERT_TRUE(Depois);
    Integer Percent = 50;
    Depois(Percent);
    EXPECT_EQ(Externo, 1);
}

// ---- Names and the interface ----------------------------------------------------------------

TEST_F(PreviewFixture, PreviewNamesFallBackToTheFileName) {
    struct TCaso {
        QString Arquivo, Esperado;
    };
    // Both slash and backslash separate folders, whatever the system. Only the last extension is
    // removed: "Folha.Maio.nhz" gives "Folha.Maio". A name without an extension stays whole and an
    // empty one stays empty.
    for (const TCaso& C : std::vector<TCaso>{{"/dados/relatorios/Balancete.nhz", "Balancete"},
                                             {"C:\\Relatorios\\Folha.Maio.nhz", "Folha.Maio"},
                                             {"semextensao", "semextensao"},
                                             {"", ""}}) {
        Preview->SetFileName(C.Arquivo);
        EXPECT_EQ(Preview->Titulo(), C.Esperado) << S(C.Arquivo);
        EXPECT_EQ(Preview->ReportName(), C.Esperado) << S(C.Arquivo);
    }
    // Once a title and a report name are set they win over the file name, and each is kept apart
    // from the other.
    Preview->SetFileName("/x/Balancete.nhz");
    Preview->SetTitulo("Balancete de Maio");
    Preview->SetReportName("balancete");
    EXPECT_EQ(Preview->Titulo(), "Balancete de Maio");
    EXPECT_EQ(Preview->ReportName(), "balancete");

    IReportPreview& I = *Preview;
    EXPECT_EQ(I.GetTitulo(), "Balancete de Maio");
    // The interface returns an empty file name even though SetFileName was called above; it does
    // not pass on the preview's FileName.
    EXPECT_EQ(I.GetFileName(), QString());
    EXPECT_EQ(I.GetForm(), Form.get());
    for (const TnrwExportType T :
         {nrwexRtf, nrwexHtml, nrwexTxt, nrwexCSV, nrwexJpeg, nrwexPDF, nrwexNHZ, nrwexRtfPuro}) {
        EXPECT_TRUE(I.SupportsExportType(T)) << static_cast<int>(T);
    }
    // PDF through the interface: nothing without a report, a PDF of every page with one.
    const QString Pdf = Arquivo("x.pdf");
    EXPECT_FALSE(I.PrintReportTo(nrwexPDF, Pdf, false, false, false, false));
    EXPECT_FALSE(QFile::exists(Pdf));
    Abrir(Simples(2));
    EXPECT_TRUE(I.PrintReportTo(nrwexPDF, Pdf, false, false, false, false));
    EXPECT_EQ(I.GetArquivosGerados(), Pdf);
    QFile F(Pdf);
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    const QByteArray Conteudo = F.readAll();
    EXPECT_TRUE(Conteudo.startsWith("%PDF-"));
    // One page object per report page (libharu writes no object streams).
    const QRegularExpression Pagina(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    // Latin-1 maps each byte to one character, so binary data in the PDF cannot disturb the
    // search. The lookahead in the pattern refuses a following letter, which keeps the "/Pages"
    // tree node out of the count.
    EXPECT_EQ(QString::fromLatin1(Conteudo).count(Pagina), 2);
}

// ---- Separator captions -------------------------------------------------------------------------

TEST_F(PreviewFixture, PreviewListaSeparadoresCaptionTakesEachRunOnce) {
    // A, A, B, (none), B, C, then C up to page 12.
    const std::vector<std::optional<QString>> Captions = {"A", "A", "B", std::nullopt, "B", "C"};
    std::vector<TPaginaTeste> Paginas = Simples(12);
    for (int K = 0; K < 12; ++K) {
        Paginas[K].Caption = K < 6 ? Captions[K] : std::optional<QString>("C");
        if (Paginas[K].Caption) {
            // Each attribute carries its page number, so the result shows which page of a run
            // supplied it: p1 and not p2 for the run of A.
            Paginas[K].Atributos = QStringLiteral("p%1").arg(K + 1);
        }
    }
    Abrir(Paginas);
    // An inner page is shown, so that both the walk through the report and the return to this page
    // can be checked.
    Preview->SetPageNumber(7);

    // What the status strip shows each time the loop lets messages run.
    QStringList Mensagens;
    QList<Integer> Progressos;
    bool Ouvindo = true;
    // Queues itself again after each run, so it listens once every time messages are let through.
    // It is a std::function because it has to refer to itself by name.
    std::function<void()> Ouvir = [&] {
        if (!Ouvindo) {
            return;
        }
        Mensagens << Preview->MsgLabel()->Caption();
        Progressos << Preview->Gauge()->Progress();
        NaProximaMensagem(Ouvir);
    };
    NaProximaMensagem(Ouvir);
    Trocas = 0;
    QString Atributos = "lixo";
    // Page 4 has no caption, which gives an empty entry and ends the run of B, so page 5 lists B
    // again. Pages 6 to 12 are one run of C. The entries are joined with ";" although "|" is
    // passed.
    const QString Lista = Preview->ListaSeparadoresCaption(Atributos, "|", true);
    // One call is still queued and refers to local variables. With the flag off, processEvents
    // lets it return at once without queuing another, before those variables go out of scope.
    Ouvindo = false;
    QCoreApplication::processEvents();

    EXPECT_EQ(Lista, "A;B;;B;C");
    EXPECT_EQ(Atributos, "p1{__Separador__}p3{__Separador__}{__Separador__}p5{__Separador__}p6");
    // Messages ran just once in 12 pages, at page 10. The gauge then shows 10 x 100 / 12 = 83.3,
    // cut to 83.
    ASSERT_EQ(Mensagens.size(), 1) << S(Mensagens.join("|"));
    EXPECT_EQ(Mensagens[0], "Processando Página 10...");
    EXPECT_EQ(Progressos[0], 83);
    EXPECT_EQ(Preview->PageNumber(), 7);
    // Reading all 12 pages reports no page changes on the way; the single one counted belongs to
    // the whole call.
    EXPECT_EQ(Trocas, 1);
    EXPECT_EQ(Preview->StatusMode(), nrwStatusNone);
    EXPECT_EQ(Preview->Painter().Geometry.PageNumber, 7);

    // Without a report: empty.
    ASSERT_TRUE(Preview->CloseReport());
    // The output string is filled with rubbish first, to show that it is emptied even when there
    // is nothing to list.
    Atributos = "lixo";
    EXPECT_EQ(Preview->ListaSeparadoresCaption(Atributos, ";", false), QString());
    EXPECT_EQ(Atributos, QString());
}

}  // namespace
