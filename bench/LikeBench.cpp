// Wildcard matching: Like and LikeLista over 10,000 action-like names (matches per second, for a
// prefix mask and a mask with stars on both sides), and a mask of many stars against a long text
// that a backtracking matcher could not finish (time per call).
#include <benchmark/benchmark.h>

#include <QString>
#include <QVector>

#include "core/nUtil.h"

namespace {

constexpr int Names = 10000;

// "REL0001", "CADCLI0102", "actMOVEST03"... mixed prefixes, case and lengths.
const QVector<QString>& ActionNames() {
    static const QVector<QString> List = [] {
        const char* const Prefixes[] = {"REL", "CAD", "MOV", "act", "FIN", "Est", "xCAD", "ImpREL"};
        const char* const Middles[] = {"", "CLI", "A", "PROD", "CADA", "Fornecedor"};
        QVector<QString> Result;
        Result.reserve(Names);
        for (int I = 0; I < Names; ++I) {
            Result.append(QString::fromLatin1(Prefixes[I % 8]) + QString::fromLatin1(Middles[(I / 8) % 6]) +
                          QString::number(I % 100).rightJustified(2, u'0') + QString::number(I / 100));
        }
        return Result;
    }();
    return List;
}

void RunLike(benchmark::State& State, const QString& Mask, bool CaseSensitive) {
    const QVector<QString>& List = ActionNames();
    int Matches = 0;
    for (auto _ : State) {
        Matches = 0;
        for (const QString& Name : List) {
            Matches += nUtil::Like(Name, Mask, CaseSensitive) ? 1 : 0;
        }
        benchmark::DoNotOptimize(Matches);
    }
    State.SetItemsProcessed(State.iterations() * List.size());
    State.counters["matched"] = Matches;
}

void BM_LikePrefix(benchmark::State& State) {
    RunLike(State, QStringLiteral("REL*"), State.range(0) != 0);
}
BENCHMARK(BM_LikePrefix)->ArgName("case_sensitive")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_LikeInner(benchmark::State& State) {
    RunLike(State, QStringLiteral("*CAD?01*"), State.range(0) != 0);
}
BENCHMARK(BM_LikeInner)->ArgName("case_sensitive")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_LikeLista(benchmark::State& State) {
    const QVector<QString>& List = ActionNames();
    const QString Masks = QStringLiteral("CAD*; REL*; *CAD?01*");
    int Matches = 0;
    for (auto _ : State) {
        Matches = 0;
        for (const QString& Name : List) {
            Matches += nUtil::LikeLista(Name, Masks, u';') ? 1 : 0;
        }
        benchmark::DoNotOptimize(Matches);
    }
    State.SetItemsProcessed(State.iterations() * List.size());
    State.counters["matched"] = Matches;
}
BENCHMARK(BM_LikeLista)->Unit(benchmark::kMicrosecond);

// Five stars that a backtracking matcher retries at every position: 5,000 "a" never end in "b".
void BM_LikeManyStars(benchmark::State& State) {
    const QString Text(5000, u'a');
    const QString Mask = QStringLiteral("*a*a*a*a*a*b");
    bool Matched = true;
    for (auto _ : State) {
        Matched = nUtil::Like(Text, Mask);
        benchmark::DoNotOptimize(Matched);
    }
    State.counters["matched"] = Matched;
}
BENCHMARK(BM_LikeManyStars)->Unit(benchmark::kMicrosecond);

}  // namespace
