// The HTML writer over a report of listing pages with 60 labels each (a title block, 13 rows
// of code, name, date and value, totals), exported into memory: both passes, the store read
// twice. "pages" counts exported pages per second.
#include <benchmark/benchmark.h>

#include <QString>
#include <memory>

#include "bench/support/BenchApplication.h"
#include "platform/classes/Stream.h"
#include "tests/support/ExportSupport.h"
#include "viewer/nrwExport.h"

namespace {

// WriteReport lays the labels out on a character grid and finishes the stored report once, before
// timing starts. BM_ExportHtml then makes a new writer over that same store for each iteration and
// adds up the size of what it produced. The empty file name sends the output to a memory stream,
// which belongs to the timed work along with the writer's creation.
constexpr int Pages = 40;
constexpr int LabelsPerPage = 60;
constexpr SmallInt GridX = 8;
constexpr SmallInt GridY = 16;

bool WriteReport(testutil::TExportPreview& P) {
    auto& W = P.Begin();
    for (int N = 1; N <= Pages; ++N) {
        int Labels = 0;
        // Turns grid cells into coordinates: row 5, column 9, 30 columns wide gives left 72, top
        // 80, right 312, bottom 96. It also counts the labels for the check at the end of the
        // page.
        const auto Label = [&](const QString& Text, int Row, int Column, int Columns, Byte Alignment) {
            W.Label(Text, static_cast<SmallInt>(Column * GridX), static_cast<SmallInt>(Row * GridY),
                    static_cast<SmallInt>((Column + Columns) * GridX), static_cast<SmallInt>((Row + 1) * GridY),
                    Alignment);
            ++Labels;
        };
        W.StartPage(GridX, GridY);
        W.Font(QStringLiteral("Arial"), 14, 1);
        Label(QStringLiteral("RELAÇÃO DE CLIENTES POR FILIAL"), 0, 1, 60, 1);
        W.Font(QStringLiteral("Arial"), 10, 0);
        Label(QStringLiteral("Página %1").arg(N), 0, 62, 16, 2);
        Label(QStringLiteral("Emitido em 21/12/2026 às 14:30"), 1, 1, 40, 0);
        // The ampersand and angle brackets have to be escaped in HTML.
        Label(QStringLiteral("Valores em reais & centavos <corrigidos>"), 2, 1, 70, 0);
        Label(QStringLiteral("______________________________"), 3, 1, 76, 0);
        for (int R = 0; R < 13; ++R) {
            const int Row = 5 + R * 2;
            // Unique over the report, as a page adds less than 1,000: page 1 has 1000 to 1012,
            // page 40 ends at 40012.
            const int Code = N * 1000 + R;
            Label(QStringLiteral("%1").arg(Code, 6, 10, QLatin1Char('0')), Row, 1, 7, 0);
            Label(QStringLiteral("Cliente  número %1 Ltda.").arg(Code), Row, 9, 30, 0);
            Label(QStringLiteral("%1/12/2026").arg(1 + R, 2, 10, QLatin1Char('0')), Row, 41, 10, 1);
            // For code 1003 (R = 3) the text is "37111,21": 1003 * 37 = 37111 and 3 * 7 = 21.
            Label(QStringLiteral("%1,%2").arg(Code * 37 % 100000).arg(R * 7 % 100, 2, 10, QLatin1Char('0')), Row,
                  53, 14, 2);
        }
        W.Font(QStringLiteral("Arial"), 10, 1, 0x0000C0);
        Label(QStringLiteral("Subtotal da página"), 40, 41, 10, 0);
        Label(QStringLiteral("Continua na próxima página"), 42, 1, 30, 0);
        Label(QStringLiteral("TOTAL"), 44, 41, 10, 1);
        W.EndPage();
        // 5 heading labels, 13 rows of 4 and 3 closing labels make 60. Changing the layout without
        // the constant makes the benchmark skip with an error.
        if (Labels != LabelsPerPage)
            return false;
    }
    return P.Finish();
}

void BM_ExportHtml(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    testutil::TExportPreview P;
    if (!WriteReport(P)) {
        State.SkipWithError("the page store could not be written");
        return;
    }
    Int64 Bytes = 0;
    for (auto _ : State) {
        auto W = P.Writer(nrwexHtml, QString());
        if (!W->PrintReportTo()) {
            State.SkipWithError("the export failed");
            return;
        }
        // The cast gives null for another kind of stream, which then counts as zero bytes.
        auto* M = dynamic_cast<TMemoryStream*>(W->Destino());
        Bytes += M != nullptr ? M->Size() : 0;
        benchmark::DoNotOptimize(M);
    }
    State.SetBytesProcessed(Bytes);
    State.counters["pages"] =
        benchmark::Counter(static_cast<double>(State.iterations()) * Pages, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ExportHtml)->Unit(benchmark::kMillisecond);

}  // namespace
