// The preview's search over a long report: a text found on no page of a 5,000-page report of 100
// labels per page (names, dates, values, a heading and a total, with a font item every tenth
// label), searched page by page as F3 does (pages searched per second); and one page with a hit
// in every label, each hit measured.
#include <benchmark/benchmark.h>

#include <QString>
#include <memory>

#include "bench/support/BenchApplication.h"
#include "tests/support/ExportSupport.h"
#include "viewer/nrwListLocate.h"
#include "viewer/nrwPreview.h"

namespace {

constexpr int Pages = 5000;
constexpr int LabelsPerPage = 100;

bool WriteReport(testutil::TExportPreview& P, int PageCount) {
    auto& W = P.Begin();
    for (int Page = 0; Page < PageCount; ++Page) {
        W.StartPage(8, 16);
        int Labels = 0;
        for (int Row = 0; Labels < LabelsPerPage; ++Row) {
            if (Labels % 10 == 0) {
                W.Font(Row % 20 == 0 ? QStringLiteral("Liberation Sans") : QString(), 9,
                       Row % 3 == 0 ? 1 : 0);
            }
            const auto Top = static_cast<SmallInt>(40 + Row * 16);
            const auto Bottom = static_cast<SmallInt>(Top + 16);
            W.Label(QStringLiteral("Cliente número %1 da relação de páginas").arg(Row), 8, Top, 300, Bottom);
            W.Label(QStringLiteral("%1/03/2026").arg(Row % 28 + 1, 2, 10, QLatin1Char('0')), 320, Top, 420,
                    Bottom, 1);
            W.Label(QStringLiteral("%1,%2").arg(1000 + Row * 37).arg(Row % 100, 2, 10, QLatin1Char('0')), 440,
                    Top, 560, Bottom, 2);
            W.Label(QStringLiteral("Situação: ação concluída em ordem"), 580, Top, 790, Bottom, 7);
            Labels += 4;
        }
        W.EndPage();
    }
    return P.Finish(testutil::LetterHeader(nrwtiGrafico));
}

struct TSearchReport {
    testutil::TExportPreview P;
    bool Ok = false;
    explicit TSearchReport(int PageCount) { Ok = WriteReport(P, PageCount); }
};

TSearchReport& LongReport() {
    static TSearchReport* R = [] {
        tarnexbench::EnsureApplication();
        return new TSearchReport(Pages);
    }();
    return *R;
}

// Every page searched for a text no label holds (the F3 walk's work without painting).
void BM_SearchNotFound(benchmark::State& State) {
    TSearchReport& R = LongReport();
    if (!R.Ok) {
        State.SkipWithError("the report could not be written");
        return;
    }
    TnrwPreview& Preview = R.P.Preview();
    const QString Text = QStringLiteral("inexistência");
    Int64 Searched = 0;
    for (auto _ : State) {
        bool Any = false;
        for (Integer Page = 1; Page <= Preview.PageCount(); ++Page) {
            Any = Preview.Locate(Page, Text) || Any;
        }
        benchmark::DoNotOptimize(Any);
        Searched += Preview.PageCount();
    }
    State.counters["pages/s"] = benchmark::Counter(double(Searched), benchmark::Counter::kIsRate);
    State.SetLabel(std::to_string(Preview.PageCount()) + " pages of " + std::to_string(LabelsPerPage) +
                   " labels");
}
BENCHMARK(BM_SearchNotFound)->Unit(benchmark::kMillisecond)->UseRealTime();

// One page on which a quarter of the labels hold the text (each hit measured, justified ones
// included).
void BM_SearchHitsOnAPage(benchmark::State& State) {
    TSearchReport& R = LongReport();
    if (!R.Ok) {
        State.SkipWithError("the report could not be written");
        return;
    }
    TnrwPreview& Preview = R.P.Preview();
    const QString Text = QStringLiteral("acao");
    Integer Hits = 0;
    for (auto _ : State) {
        benchmark::DoNotOptimize(Preview.Locate(7, Text));
        Hits = Preview.Hits().RecordCount();
    }
    State.counters["pages/s"] = benchmark::Counter(double(State.iterations()), benchmark::Counter::kIsRate);
    State.SetLabel(std::to_string(Hits) + " hits");
}
BENCHMARK(BM_SearchHitsOnAPage)->Unit(benchmark::kMicrosecond);

}  // namespace
