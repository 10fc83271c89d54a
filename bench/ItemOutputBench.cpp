// Item output into the page store: one-line labels through SaveLabel, lines wrapped in graphic
// mode, and a three-page rich text printed page by page.
#include <benchmark/benchmark.h>

#include <QTextDocument>
#include <memory>

#include "bench/support/BenchApplication.h"
#include "platform/classes/StringList.h"
#include "platform/richtext/RichTextDocument.h"
#include "report/nrwClass.h"
#include "viewer/nrwPageStore.h"
#include "viewer/nrwPreview.h"

namespace {

// Times three output steps of a report. TSaida prepares a preview whose store has page 1 open and
// a report attached to it; the label and rich text benchmarks add their object, call
// CompileStrings and then write that same object to the store again and again. The wrapping
// benchmark needs no store and works with a bare report and label.
constexpr int LabelCount = 10000;

// A report writing into page 1 of a fresh store.
struct TSaida {
    TnrwPreview Preview;
    TnrwReport Report;
    TSaida() {
        // Emptied before the store is first used, so no handler is called through it when the
        // store begins.
        Preview.Store().OnAbrir = nullptr;
        Report.SetPreview(&Preview);
        Preview.Store().BeginTemp(QString(), nrwTempOptional);
        TnrwPageRecord P;
        P.SetPageType(nrwPagePage);
        P.SetPageNumber(1);
        Preview.Store().BeginPage(P);
    }
    ~TSaida() {
        // The report lets go of the preview before the temporary store is ended, the reverse of
        // the constructor's order.
        Report.SetPreview(nullptr);
        Preview.Store().EndTemp();
    }
};

void BM_SaveLabel(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    auto Saida = std::make_unique<TSaida>();
    const Integer I = Saida->Report.AddLabel(QStringLiteral("L"), QStringLiteral("Total do cliente 12345"), true, 48,
                                             100, 20, 200);
    auto* Label = static_cast<TnpqLabel*>(Saida->Report.GetObjects(I));
    Saida->Report.CompileStrings(true);
    for (auto _ : State) {
        for (int K = 0; K < LabelCount; ++K) {
            Saida->Report.SaveLabel(Label);
        }
        benchmark::DoNotOptimize(Saida->Report.fItemCount);
    }
    // One iteration alone saves LabelCount labels, so a lower count means that records were not
    // stored and the time says nothing.
    if (Saida->Report.fItemCount < LabelCount) {
        State.SkipWithError("the store refused the records");
    }
    State.SetItemsProcessed(State.iterations() * LabelCount);
}
BENCHMARK(BM_SaveLabel)->Unit(benchmark::kMillisecond);

void BM_WrapGraphic(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    TnrwReport Report;
    TnpqLabel Label;
    Label.SetWidth(300);
    QStringList Words;
    for (int K = 0; K < 400; ++K) {
        Words << QStringLiteral("palavra%1").arg(K % 97);
    }
    const QString Paragraph = Words.join(u' ');
    TStringList Lines;
    Integer Produced = 0;
    for (auto _ : State) {
        // WrapText puts its result in the same list, so the ten paragraphs are filled in again
        // before each call.
        Lines.Clear();
        for (int K = 0; K < 10; ++K) {
            Lines.Add(Paragraph);
        }
        Report.WrapText(&Lines, &Label, false, true);
        // Counts the wrapped lines, so the reported rate is per line produced, not per paragraph.
        Produced += Lines.Count();
    }
    State.SetItemsProcessed(Produced);
}
BENCHMARK(BM_WrapGraphic)->Unit(benchmark::kMillisecond);

void BM_RichTextPages(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    TRichTextDocument Doc(400, 300);
    QStringList P;
    for (int K = 1; K <= 40; ++K) {
        P << QStringLiteral("Parágrafo %1 com algum texto para ocupar a linha").arg(K);
    }
    Doc.Document().setPlainText(P.join(u'\n'));
    TStringList Source;
    Source.SetText(QString::fromLatin1(Doc.SaveToRtf()));
    auto Saida = std::make_unique<TSaida>();
    const Integer I = Saida->Report.AddRichText(QStringLiteral("RT"), &Source, true, 0, 0, 50, 400);
    auto* Rich = static_cast<TnpqRichText*>(Saida->Report.GetObjects(I));
    Saida->Report.CompileStrings(true);
    Saida->Report.FooterStart = 300;
    Integer Pages = 0;
    for (auto _ : State) {
        // Each PrintObject call outputs one page's share of the text, and PageStart is -1 once
        // nothing is left. A text of three pages therefore adds 3 to Pages in each iteration.
        do {
            Saida->Report.PrintObject(Rich);
            ++Pages;
        } while (Rich->PageStart != -1);
    }
    State.SetItemsProcessed(Pages);
}
BENCHMARK(BM_RichTextPages)->Unit(benchmark::kMillisecond);

}  // namespace
