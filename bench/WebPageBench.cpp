// The web browser's page reader on a 1 MB page of a help index (a table of about 6,000 rows, each
// with an id, a link and an input): parsing the page, and getElementById of ids spread over it
// (first, middle and last row), as the balloon help and the audit-group frame look elements up;
// and parsing a 1 MB help topic that is mostly prose.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/widgets/WebBrowser.h"

namespace {

QByteArray PaginaDeUmMega() {
    QByteArray Html = "<html><head><title>Índice da ajuda</title></head><body><table>";
    for (int I = 0; Html.size() < 1024 * 1024; ++I) {
        Html += "<tr id=\"linha" + QByteArray::number(I) + "\"><td class=\"c\"><a href=\"topico" +
                QByteArray::number(I) + ".htm\">Tópico de ajuda número " + QByteArray::number(I) +
                "</a></td><td><input id=\"campo" + QByteArray::number(I) + "\" value=\"v\"></td></tr>\n";
    }
    return Html + "</table></body></html>";
}

// A help topic of the same size that is mostly prose: paragraphs of about 600 characters.
QByteArray TextoDeUmMega() {
    QByteArray Html = "<html><head><title>Ajuda</title></head><body><h1>Relatório de vendas</h1>";
    for (int I = 0; Html.size() < 1024 * 1024; ++I) {
        Html += "<p id=\"par" + QByteArray::number(I) + "\">";
        for (int J = 0; J < 6; ++J) {
            Html += "O relatório lista as vendas do período escolhido, agrupadas por cliente e por "
                    "produto, com os totais de cada grupo. ";
        }
        Html += "<b>Atenção:</b> os valores seguem a moeda da empresa.</p>\n";
    }
    return Html + "</body></html>";
}

const QByteArray& Pagina() {
    static const QByteArray P = PaginaDeUmMega();
    return P;
}

// The parse alone: freeing the document is left out of the time.
void BM_ParsePage(benchmark::State& State) {
    for (auto _ : State) {
        auto Doc = THTMLDocument::Parse(Pagina());
        benchmark::DoNotOptimize(Doc.get());
        State.PauseTiming();
        Doc.reset();
        State.ResumeTiming();
    }
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations()) * Pagina().size());
}
BENCHMARK(BM_ParsePage)->Unit(benchmark::kMillisecond);

void BM_ParseTextPage(benchmark::State& State) {
    static const QByteArray Texto = TextoDeUmMega();
    for (auto _ : State) {
        auto Doc = THTMLDocument::Parse(Texto);
        benchmark::DoNotOptimize(Doc.get());
        State.PauseTiming();
        Doc.reset();
        State.ResumeTiming();
    }
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations()) * Texto.size());
}
BENCHMARK(BM_ParseTextPage)->Unit(benchmark::kMillisecond);

// A page read and dropped, as a navigation does.
void BM_ParseAndFreePage(benchmark::State& State) {
    for (auto _ : State) {
        auto Doc = THTMLDocument::Parse(Pagina());
        benchmark::DoNotOptimize(Doc.get());
    }
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations()) * Pagina().size());
}
BENCHMARK(BM_ParseAndFreePage)->Unit(benchmark::kMillisecond);

void BM_GetElementById(benchmark::State& State) {
    auto Doc = THTMLDocument::Parse(Pagina());
    const int Linhas = static_cast<int>(Doc->ElementsByTagName(QStringLiteral("tr")).size());
    const QStringList Ids = {QStringLiteral("linha0"), QStringLiteral("campo%1").arg(Linhas / 2),
                             QStringLiteral("linha%1").arg(Linhas - 1), QStringLiteral("nao-ha")};
    qsizetype I = 0;
    for (auto _ : State) {
        benchmark::DoNotOptimize(Doc->ElementById(Ids[I]));
        I = (I + 1) % Ids.size();
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_GetElementById);

// The first lookup after a change of the tree rebuilds the id index: the worst case of a page a
// script keeps changing.
void BM_GetElementByIdAfterChange(benchmark::State& State) {
    auto Doc = THTMLDocument::Parse(Pagina());
    THTMLElement* Body = Doc->Body();
    QObject* Texto = Doc->createTextNode(QStringLiteral("x"));
    for (auto _ : State) {
        Body->appendChild(Texto);
        benchmark::DoNotOptimize(Doc->ElementById(QStringLiteral("linha10")));
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_GetElementByIdAfterChange)->Unit(benchmark::kMillisecond);

}  // namespace
