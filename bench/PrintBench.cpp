// Printing from the preview without the dialog: a report of listing pages (66 lines, 60 labels
// each) printed whole as a raw text job into a file printer and as a graphic job into a PDF
// file. Pages per second over whole jobs, for two report lengths (memory should not grow with
// the page count: the resident size after the runs is reported).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdio>
#include <exception>
#include <memory>

#include "bench/support/BenchApplication.h"
#include "platform/printing/Printers.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Forms.h"
#include "tests/support/PageStoreWriter.h"
#include "viewer/nrwPageStore.h"
#include "viewer/nrwPreview.h"
#include "viewer/nrwRecords.h"
#include "viewer/nrwScapes.h"

namespace {

// The size of one grid cell. StartPage and the label positions both use it, so the page's grid and
// its labels agree.
constexpr Double GridX = 8;
constexpr Double GridY = 16;

// Takes the second number of statm, the resident pages, times the page size: 25,600 pages of 4,096
// bytes are 100 MB. Returns 0 if the file can't be opened or parsed.
double ResidentMb() {
    long Pages = 0, Resident = 0;
    if (std::FILE* F = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(F, "%ld %ld", &Pages, &Resident) != 2) {
            Resident = 0;
        }
        std::fclose(F);
    }
    return static_cast<double>(Resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Holds the report, the two file printers and the folder they print into. Dir is declared first
// and so removed last, after the form and the printers are gone.
struct TBenchReport {
    QTemporaryDir Dir;
    std::unique_ptr<TForm> Form;
    TnrwPreview* Preview = nullptr;
    QString Pdf, Prn;
    bool Ok = false;

    explicit TBenchReport(int Pages) {
        rtl::Screen().SetPixelsPerInch(96);
        // The printer list is global, so it is emptied and its source replaced by one that finds
        // nothing. Only the two file printers added below remain, whatever the machine has
        // installed.
        rtl::ResetPrinters();
        rtl::SetPrinterSource([] { return QList<TPrinterInfo>{}; });
        Pdf = QDir(Dir.path()).filePath("saida.pdf");
        Prn = QDir(Dir.path()).filePath("saida.prn");
        rtl::AddFilePrinter("PDF", Pdf, pkGraphic, 150);
        rtl::AddFilePrinter("Texto", Prn, pkText);
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 1000, 800);
        Preview = new TnrwPreview(Form.get());
        Preview->SetParent(Form.get());
        Preview->SetBounds(0, 0, 900, 700);
        // Both handlers are in place before Write, so a failure while the pages are written
        // reaches stderr.
        Preview->Store().OnErro = [](const std::exception& E) {
            std::fprintf(stderr, "store: %s\n", E.what());
        };
        Preview->Painter().OnErro = [](const std::exception& E) {
            std::fprintf(stderr, "painter: %s\n", E.what());
        };
        Ok = Write(Pages);
        // Run later picks an entry by index, so the list is filled here.
        Preview->ScapesList().InitDefault();
    }
    // Frees the form, and the preview with it, while the printers are still registered. The
    // printers are then reset so that none keeps pointing into the folder about to be removed.
    ~TBenchReport() {
        Form.reset();
        rtl::ResetPrinters();
    }

    // One listing page: a bold heading, then 14 records of four columns on a 66-line grid.
    static void ListingPage(testutil::TPageStoreWriter& W, int N) {
        // Turns grid cells into page coordinates. A label at row 4, column 9, 30 columns wide runs
        // from 72 to 312 across and from 64 to 80 down.
        const auto Label = [&W](const QString& Text, int Row, int Column, int Columns, Byte Alignment) {
            W.Label(Text, static_cast<SmallInt>(Column * GridX), static_cast<SmallInt>(Row * GridY),
                    static_cast<SmallInt>((Column + Columns) * GridX),
                    static_cast<SmallInt>((Row + 1) * GridY), Alignment);
        };
        W.StartPage(GridX, GridY);
        W.Font(QStringLiteral("Courier New"), 10, 1);
        Label(QStringLiteral("RELAÇÃO DE CLIENTES POR FILIAL"), 0, 1, 60, 1);
        Label(QStringLiteral("Página %1").arg(N), 0, 62, 16, 2);
        Label(QStringLiteral("Emitido em 21/12/2026 às 14:30"), 1, 1, 40, 0);
        W.Font(QStringLiteral("Courier New"), 10, 0);
        // The records stand on rows 4, 8 and so on to 56, clear of the heading above and of the
        // last line on row 63. With 3 labels in the heading and 1 at the foot, 14 × 4 brings the
        // page to 60.
        for (int R = 0; R < 14; ++R) {
            const int Row = 4 + R * 4;
            // Differs for each record of the report and keeps to six digits up to page 999: page
            // 3, record 5 gives 3005, printed as "003005".
            const int Code = N * 1000 + R;
            Label(QStringLiteral("%1").arg(Code, 6, 10, QLatin1Char('0')), Row, 1, 7, 0);
            Label(QStringLiteral("Cliente número %1 Ltda.").arg(Code), Row, 9, 30, 0);
            Label(QStringLiteral("%1/12/2026").arg(1 + R, 2, 10, QLatin1Char('0')), Row, 41, 10, 1);
            // Makes a varied amount out of the code: for 3005, 3005 × 37 = 111185 leaves 11185,
            // and record 5 gives 35 after the comma, so "11185,35".
            Label(QStringLiteral("%1,%2").arg(Code * 37 % 100000).arg(R * 7 % 100, 2, 10, QLatin1Char('0')),
                  Row, 53, 14, 2);
        }
        Label(QStringLiteral("Continua na próxima página"), 63, 1, 30, 0);
        W.EndPage();
    }

    bool Write(int Pages) {
        testutil::TPageStoreWriter W(Preview->Store());
        W.Begin();
        for (int N = 1; N <= Pages; ++N)
            ListingPage(W, N);
        W.Finish();
        // Comes after Finish, when all the pages and their fonts are in the store.
        Preview->CollectReportFonts();
        return W.Ok() && Preview->PageCount() == Pages;
    }
};

// Both jobs share this body. Text selects the printer, the character mode and the output file that
// is measured, and these three have to match.
void Run(benchmark::State& State, bool Text) {
    tarnexbench::EnsureApplication();
    const int Pages = static_cast<int>(State.range(0));
    TBenchReport B(Pages);
    if (!B.Ok) {
        State.SkipWithError("the report could not be written");
        return;
    }
    // Looks the printer up by the name given in TBenchReport, so the names have to be the same in
    // both places. It follows the construction of B, which resets the printer list.
    rtl::Printer().SetPrinterIndex(rtl::Printer().Printers().indexOf(Text ? "Texto" : "PDF"));
    // As a dialog on a text printer with the "Epson" set leaves the preview.
    B.Preview->fPrintIsChar = Text;
    B.Preview->FScapesIndex = Text ? 1 : 0;
    Int64 Printed = 0;
    // An exception from a job is reported as this benchmark's error, and the remaining benchmarks
    // still run.
    try {
        for (auto _ : State) {
            if (!B.Preview->PrintReport(false, 0, 0)) {
                State.SkipWithError("the job did not run");
                return;
            }
            // Sums the pages of all jobs. As a rate it is divided by the elapsed time: 10 jobs of
            // 200 pages in 4 s show 500 pages per second.
            Printed += Pages;
        }
    } catch (const std::exception& E) {
        State.SkipWithError(E.what());
        return;
    }
    const QString Out = Text ? B.Prn : B.Pdf;
    State.counters["pages"] = benchmark::Counter(static_cast<double>(Printed), benchmark::Counter::kIsRate);
    // Divides by the pages of one job and not by Printed, taking the file to hold a single job. It
    // is read while B still exists, because the folder goes with it.
    State.counters["file_kb_per_page"] = static_cast<double>(QFile(Out).size()) / 1024.0 / Pages;
    State.counters["rss_mb"] = ResidentMb();
}

void BM_PrintRawJob(benchmark::State& State) {
    Run(State, true);
}
void BM_PrintPdfJob(benchmark::State& State) {
    Run(State, false);
}
// The tenfold step from 20 to 200 pages is what makes growth of rss_mb with the length of the
// report visible.
BENCHMARK(BM_PrintRawJob)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintPdfJob)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
