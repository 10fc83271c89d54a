// Composing fixed-pitch text pages: 66-line pages of 60 labels placed into lines with
// npqUtil::PlaceAlignedText, as the text printer and the text export do. Items are lines.
#include <benchmark/benchmark.h>

#include <QString>
#include <QStringList>
#include <vector>

#include "viewer/npqUtil.h"

namespace {

struct Label {
    int Row;
    Integer Column;
    Integer Width;
    Byte Alignment;
    QString Text;
};

constexpr int LinesPerPage = 66;
constexpr int LabelsPerPage = 60;

// A page like a listing: a header, columns of values (some rows with several labels), totals.
std::vector<Label> MakePage() {
    const Byte Alignments[] = {0, 2, 1, 7};
    const QString Texts[] = {QStringLiteral("Cliente"),   QStringLiteral("1.234,56"),
                             QStringLiteral("TOTAL"),     QStringLiteral("Valor do documento emitido"),
                             QStringLiteral("Ação nº 5"), QStringLiteral("31/12/2026")};
    std::vector<Label> Labels;
    for (int I = 0; I < LabelsPerPage; ++I) {
        Label L;
        L.Row = (I * 7) % LinesPerPage;
        L.Column = 1 + (I % 4) * 20;
        L.Width = 8 + (I % 3) * 6;
        L.Alignment = Alignments[I % 4];
        L.Text = Texts[I % 6];
        Labels.push_back(L);
    }
    return Labels;
}

void BM_ComposeTextPage(benchmark::State& State) {
    const std::vector<Label> Labels = MakePage();
    Integer Chars = 0;
    for (auto _ : State) {
        QStringList Lines(LinesPerPage);
        for (const Label& L : Labels) {
            Lines[L.Row] = npqUtil::PlaceAlignedText(Lines.at(L.Row), L.Text, L.Column, L.Width, L.Alignment);
        }
        Chars += static_cast<Integer>(Lines.at(0).size());
        benchmark::DoNotOptimize(Lines);
    }
    benchmark::DoNotOptimize(Chars);
    State.SetItemsProcessed(State.iterations() * LinesPerPage);
    State.counters["pages"] =
        benchmark::Counter(static_cast<double>(State.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ComposeTextPage);

// Accent removal of a page's texts (printers without accented characters).
void BM_RemoveAccentsPage(benchmark::State& State) {
    const std::vector<Label> Labels = MakePage();
    for (auto _ : State) {
        for (const Label& L : Labels) {
            QString Text = L.Text;
            npqUtil::RemoveAccents(Text);
            benchmark::DoNotOptimize(Text);
        }
    }
    State.SetItemsProcessed(State.iterations() * LabelsPerPage);
}
BENCHMARK(BM_RemoveAccentsPage);

}  // namespace
