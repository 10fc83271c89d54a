// Driver escape expansion: 1 MB of SQL holding 10,000 escapes (nested ones, literals and comments
// among them), per kind; and a text without escapes, which passes without a copy.
#include <benchmark/benchmark.h>

#include <QString>
#include <algorithm>

#include "platform/db/FDEscapes.h"

namespace {

constexpr qsizetype TextSize = 1 << 20;
constexpr int Escapes = 10000;

// About TextSize characters: 2,500 pieces of four escapes each (one nested), padded with plain
// SQL, literals and comments.
QString EscapedText() {
    const QString Piece = QStringLiteral(
        "select {UCASE(c.nome)}, {LEFT({REPLACE(c.doc, '.', '')}, 8)}, {EXTRACT(year, c.data)}\n"
        "  from {oj cliente c LEFT OUTER JOIN cidade d ON d.id = c.cidade} where c.obs <> '{nada}' /* {x} "
        "*/\n");
    const int Pieces = Escapes / 5;  // five escapes a piece, the nested one counted
    QString Padding;
    const qsizetype PadSize = TextSize / Pieces - Piece.size();
    while (Padding.size() < PadSize) {
        Padding += QStringLiteral("  and c.valor >= 100 and c.codigo <> 'x' -- fim\n");
    }
    Padding.truncate(std::max<qsizetype>(PadSize - 1, 0));
    Padding += u'\n';
    QString S;
    S.reserve(TextSize + Piece.size());
    for (int I = 0; I < Pieces; ++I) {
        S += Piece;
        S += Padding;
    }
    return S;
}

void BM_ExpandEscapes(benchmark::State& State, const char* Kind) {
    const QString SQL = EscapedText();
    const QString DriverID = QString::fromLatin1(Kind);
    for (auto _ : State) {
        benchmark::DoNotOptimize(dbdriver::ExpandEscapes(SQL, DriverID));
    }
    State.SetBytesProcessed(State.iterations() * SQL.size() * qsizetype(sizeof(QChar)));
    State.counters["escapes"] = Escapes;
}
BENCHMARK_CAPTURE(BM_ExpandEscapes, FB, "FB")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExpandEscapes, SQLite, "SQLite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExpandEscapes, ODBC, "ODBC")->Unit(benchmark::kMillisecond);

void BM_ExpandNoEscape(benchmark::State& State) {
    QString SQL;
    while (SQL.size() < TextSize) {
        SQL += QStringLiteral("select a, b from t where c = 'x' -- fim\n");
    }
    const QString DriverID = QStringLiteral("PG");
    for (auto _ : State) {
        benchmark::DoNotOptimize(dbdriver::ExpandEscapes(SQL, DriverID));
    }
    State.SetBytesProcessed(State.iterations() * SQL.size() * qsizetype(sizeof(QChar)));
}
BENCHMARK(BM_ExpandNoEscape)->Unit(benchmark::kMillisecond);

}  // namespace
