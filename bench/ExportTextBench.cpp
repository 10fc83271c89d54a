// The text and CSV writers over a listing report of 50 pages with 60 labels each (columns of
// codes, names, dates and values, a wrapped note, a justified paragraph), exported into memory.
// Counter "pages/s": pages written per second.
#include <benchmark/benchmark.h>

#include <QString>
#include <cstdio>
#include <memory>

#include "bench/support/BenchApplication.h"
#include "tests/support/ExportSupport.h"

namespace {

// Report builds the stored pages on first use and keeps them for both benchmarks, so text and CSV
// are measured on identical input. Export asks for it before its loop, which leaves the building
// out of the timing. Each iteration then creates a writer of the requested type with an empty file
// name and runs it to the end.
constexpr int Pages = 50;
constexpr int LabelsPerPage = 60;
constexpr Double GridX = 8;
constexpr Double GridY = 16;

// A preview holding the report, made once.
testutil::TExportPreview& Report() {
    // The preview is allocated once and never deleted, so the reference returned stays valid until
    // the process ends.
    static testutil::TExportPreview* P = [] {
        tarnexbench::EnsureApplication();
        auto* R = new testutil::TExportPreview;
        auto& W = R->Begin();
        for (int N = 1; N <= Pages; ++N) {
            int Labels = 0;
            // Rows is the height in grid rows, which lets the notes below span three lines. Row 5,
            // column 10, 30 columns and one row give left 80, top 80, right 320, bottom 96.
            const auto Label = [&](const QString& Text, int Row, int Column, int Columns, int Rows,
                                   Byte Alignment) {
                W.Label(Text, SmallInt(Column * GridX), SmallInt(Row * GridY),
                        SmallInt((Column + Columns) * GridX), SmallInt((Row + Rows) * GridY), Alignment);
                ++Labels;
            };
            W.StartPage(GridX, GridY);
            W.Font(QStringLiteral("Courier New"), 10, 1);
            Label(QStringLiteral("RELAÇÃO DE CLIENTES POR FILIAL"), 0, 1, 60, 1, 1);
            Label(QStringLiteral("Página %1").arg(N), 0, 62, 16, 1, 2);
            Label(QStringLiteral("Emitido em 21/12/2026 às 14:30"), 1, 1, 40, 1, 0);
            Label(QStringLiteral("Código"), 3, 1, 8, 1, 0);
            Label(QStringLiteral("Nome"), 3, 10, 30, 1, 0);
            Label(QStringLiteral("Saldo"), 3, 60, 14, 1, 2);
            W.Font(QStringLiteral("Courier New"), 10);
            int Row = 5;
            // Leaves room for the two notes. The 6 heading labels plus 13 rows of 4 reach exactly
            // 58, and the notes make 60. A seventh heading label would end the loop at 59 and the
            // page at 61, with nothing here to catch it.
            while (Labels < LabelsPerPage - 2) {
                Label(QStringLiteral("%1").arg(N * 100 + Row, 6, 10, QLatin1Char('0')), Row, 1, 8, 1, 0);
                // The embedded quotes, like the decimal comma in the balance, are characters that
                // CSV output has to treat specially.
                Label(QStringLiteral("Cliente de \"teste\" número %1").arg(Row), Row, 10, 30, 1, 0);
                Label(QStringLiteral("%1/12/2026").arg(Row % 28 + 1, 2, 10, QLatin1Char('0')), Row, 42, 10, 1,
                      1);
                Label(QStringLiteral("%1.234,56").arg(Row), Row, 60, 14, 1, 2);
                ++Row;
            }
            // Row is 18 once the loop ends, so this note covers rows 19 to 21 and the next one 23
            // to 25.
            Label(QStringLiteral("Observação: os saldos consideram os lançamentos conciliados até a data de "
                                 "emissão, sem os títulos em aberto."),
                  Row + 1, 1, 40, 3, 0);
            Label(QStringLiteral("Este relatório foi gerado automaticamente.\r\nConfira os valores antes de "
                                 "enviar ao cliente."),
                  Row + 5, 1, 40, 3, 7);
            W.EndPage();
        }
        if (!R->Finish()) {
            std::fprintf(stderr, "report not written\n");
        }
        return R;
    }();
    return *P;
}

void Export(benchmark::State& State, TnrwExportType Type) {
    testutil::TExportPreview& P = Report();
    for (auto _ : State) {
        // The preview outlives the writers, so entries left in this list would carry over into the
        // next iteration and the other benchmark.
        P.Preview().ArquivosGerados.clear();
        std::unique_ptr<TnrwExportBase> W = P.Writer(Type, QString());
        if (!W->PrintReportTo()) {
            State.SkipWithError("export failed");
            break;
        }
        benchmark::DoNotOptimize(W->Destino());
    }
    State.counters["pages/s"] =
        benchmark::Counter(double(State.iterations()) * Pages, benchmark::Counter::kIsRate);
}

void BM_ExportText(benchmark::State& State) {
    Export(State, nrwexTxt);
}
void BM_ExportCSV(benchmark::State& State) {
    Export(State, nrwexCSV);
}

BENCHMARK(BM_ExportText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportCSV)->Unit(benchmark::kMillisecond);

}  // namespace
