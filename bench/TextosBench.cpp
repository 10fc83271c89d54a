// Separated lists: StrToStrArray over 1 MB of text cut into 100,000 pieces (linear: the text
// is walked once, never copied per piece), and ConcatenarComSeparador building the same list.
#include <benchmark/benchmark.h>

#include <QString>

#include "core/nUtil.h"

namespace {

// Times cutting a long separated text into pieces and joining the pieces again. OneMegabyte builds
// the text on first use and keeps it, so the benchmarks share one copy and building it stays
// outside their timed loops. The long-separator run derives its own text from that copy, and the
// joining run gets its input by splitting it first.
constexpr int Pieces = 100000;
constexpr qsizetype Characters = 1024 * 1024;

// 1 MB of ";"-separated module-code-like pieces of 9 and 10 characters.
const QString& OneMegabyte() {
    static const QString Text = [] {
        QString S;
        S.reserve(Characters);
        for (int I = 0; I < Pieces; ++I) {
            // Differences of rounded-down multiples spread the remainder: piece 0 gets 10 - 0 - 1
            // = 9 characters, piece 2 gets 31 - 20 - 1 = 10. The 1 taken off is the separator's
            // place; the last piece has no separator, so the text ends at 1,048,575 characters.
            const qsizetype Length = (I + 1) * Characters / Pieces - I * Characters / Pieces - 1;
            const QString Number = QString::number(I);
            S += QString(Length - Number.size(), u'M') + Number;
            if (I + 1 < Pieces) {
                S += u';';
            }
        }
        return S;
    }();
    return Text;
}

void BM_StrToStrArray1MB(benchmark::State& State) {
    const QString& Text = OneMegabyte();
    qsizetype Count = 0;
    for (auto _ : State) {
        const TnStringArray Parts = nUtil::StrToStrArray(Text, QStringLiteral(";"));
        Count = Parts.size();
        benchmark::DoNotOptimize(Parts.constData());
    }
    State.SetBytesProcessed(State.iterations() * Text.size());
    State.counters["pieces"] = static_cast<double>(Count);
}
BENCHMARK(BM_StrToStrArray1MB)->Unit(benchmark::kMillisecond);

// The same text with the composite-key separator.
void BM_StrToStrArrayLongSeparator1MB(benchmark::State& State) {
    // Replaces on a copy, because the shared text must keep its ";". Each of the 99,999 separators
    // grows from 1 to 15 characters, which gives 2,448,561 in all.
    static const QString Text = QString(OneMegabyte()).replace(u';', QStringLiteral("{__Separador__}"));
    for (auto _ : State) {
        const TnStringArray Parts = nUtil::StrToStrArray(Text, QStringLiteral("{__Separador__}"));
        benchmark::DoNotOptimize(Parts.constData());
    }
    State.SetBytesProcessed(State.iterations() * Text.size());
}
BENCHMARK(BM_StrToStrArrayLongSeparator1MB)->Unit(benchmark::kMillisecond);

void BM_ConcatenarComSeparador100k(benchmark::State& State) {
    const TnStringArray Parts = nUtil::StrToStrArray(OneMegabyte(), QStringLiteral(";"));
    for (auto _ : State) {
        // Starts empty and without a reserve, so growing the string is part of the measured time.
        QString S;
        for (const QString& Part : Parts) {
            nUtil::ConcatenarComSeparador(S, Part, QStringLiteral(";"));
        }
        benchmark::DoNotOptimize(S.constData());
    }
    State.SetBytesProcessed(State.iterations() * OneMegabyte().size());
}
BENCHMARK(BM_ConcatenarComSeparador100k)->Unit(benchmark::kMillisecond);

}  // namespace
