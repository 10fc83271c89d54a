// The text-mode page renderer: stored pages of 66 lines with 60 labels (a listing: columns of
// names, dates and values, a wrapped note, a justified paragraph) rendered to bytes in memory,
// the pitch and bold sequences of one job sent once. Reads the page store as printing does.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <exception>
#include <memory>

#include "bench/support/BenchApplication.h"
#include "platform/widgets/Graphics.h"
#include "tests/support/PageStoreWriter.h"
#include "viewer/nrwFonts.h"
#include "viewer/nrwPageStore.h"
#include "viewer/nrwRecords.h"
#include "viewer/nrwScapes.h"
#include "viewer/nrwTextRender.h"

namespace {

constexpr int LinesPerPage = 66;
constexpr int LabelsPerPage = 60;
constexpr int Pages = 20;
constexpr Double GridX = 8;
constexpr Double GridY = 16;

struct TBenchStore {
    TnrwPageStore Store;
    TnrwFontsMan Fonts;
    TnrwScapesList Sets;
    bool Ok = false;

    TBenchStore() {
        Store.OnErro = [](const std::exception& E) { std::fprintf(stderr, "store: %s\n", E.what()); };
        Sets.InitDefault();
        Ok = Write();
    }
    ~TBenchStore() { Store.EndTemp(); }

    bool Write() {
        testutil::TPageStoreWriter W(Store);
        W.Begin();
        for (int N = 1; N <= Pages; ++N) {
            Integer Labels = 0;
            // A label of Columns x Rows cells at (Column, Row).
            const auto Label = [&](const QString& Text, int Row, int Column, int Columns, int Rows,
                                   Byte Alignment) {
                W.Label(Text, static_cast<SmallInt>(Column * GridX), static_cast<SmallInt>(Row * GridY),
                        static_cast<SmallInt>((Column + Columns) * GridX),
                        static_cast<SmallInt>((Row + Rows) * GridY), Alignment);
                ++Labels;
            };
            W.StartPage(GridX, GridY);
            W.Font(QStringLiteral("Normal (10cpp)"), 10, 1);
            // Header: title centred, page number right.
            Label(QStringLiteral("RELAÇÃO DE CLIENTES POR FILIAL"), 0, 1, 60, 1, 1);
            Label(QStringLiteral("Página %1").arg(N), 0, 62, 16, 1, 2);
            Label(QStringLiteral("Emitido em 21/12/2026 às 14:30"), 1, 1, 40, 1, 0);
            W.Font(QStringLiteral("Compactado (17cpp)"), 10, 0);
            // A justified note over three rows and a wrapped address over two.
            Label(QStringLiteral("Valores em reais, corrigidos até a data de emissão deste relatório, "
                                 "conforme a tabela de índices vigente no período."),
                  2, 1, 70, 3, 7);
            Label(QStringLiteral("Rua das Acácias, 1234 - São José dos Campos"), 5, 1, 24, 2, 0);
            // Rows of the listing: code, name, date, value (52 labels over 13 rows).
            for (int R = 0; R < 13; ++R) {
                const int Row = 8 + R * 4;
                const int Code = N * 1000 + R;
                Label(QStringLiteral("%1").arg(Code, 6, 10, QLatin1Char('0')), Row, 1, 7, 1, 0);
                Label(QStringLiteral("Cliente número %1 Ltda.").arg(Code), Row, 9, 30, 1, 0);
                Label(QStringLiteral("%1/12/2026").arg(1 + R, 2, 10, QLatin1Char('0')), Row, 41, 10, 1, 1);
                Label(
                    QStringLiteral("%1,%2").arg(Code * 37 % 100000).arg(R * 7 % 100, 2, 10, QLatin1Char('0')),
                    Row, 53, 14, 1, 2);
            }
            Label(QStringLiteral("Subtotal da página"), 60, 41, 10, 2, 0);
            Label(QStringLiteral("Continua na próxima página"), 63, 1, 30, 1, 0);
            Label(QStringLiteral("TOTAL"), LinesPerPage - 1, 41, 10, 1, 1);
            W.EndPage();
            if (Labels != LabelsPerPage)
                return false;
        }
        W.Finish();
        return W.Ok();
    }
};

void BM_RenderTextPage(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    TBenchStore B;
    if (!B.Ok) {
        State.SkipWithError("the page store could not be written");
        return;
    }
    TnrwTextRender R(B.Store, B.Fonts, *B.Sets.ScapesItem(0));
    R.fPixelHeight = LinesPerPage * GridY;
    R.fExcluiAcentos = State.range(0) != 0;
    R.BeginJob();
    Integer Page = 0;
    Int64 Bytes = 0;
    for (auto _ : State) {
        const QByteArray Out = R.RenderPage(1 + Page);
        Page = (Page + 1) % Pages;
        Bytes += Out.size();
        benchmark::DoNotOptimize(Out.constData());
    }
    if (R.AStr.size() != LinesPerPage) {
        State.SkipWithError("the page does not have 66 lines");
    }
    State.SetBytesProcessed(Bytes);
    State.counters["pages"] =
        benchmark::Counter(static_cast<double>(State.iterations()), benchmark::Counter::kIsRate);
}
// 0: accents kept; 1: accents removed.
BENCHMARK(BM_RenderTextPage)->Arg(0)->Arg(1);

}  // namespace
