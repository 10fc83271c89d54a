// String lists: loading 10 MB of Windows-1252 text (from memory and from a file), saving it
// back, and sorted IndexOf over growing lists (logarithmic: the time per search grows with log n).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include "platform/classes/Stream.h"
#include "platform/classes/StringList.h"
#include "platform/rtl/CodePage.h"

namespace {

// About 10 MB of ledger-like lines with accented letters, CR LF breaks.
const QByteArray& TenMegabytes() {
    static const QByteArray Bytes = [] {
        QString Text;
        Text.reserve(10 * 1024 * 1024 + 200);
        for (int i = 0; Text.size() < 10 * 1024 * 1024; ++i)
            Text += QStringLiteral("%1;Lançamento de ação nº %2;R$ 1.234,56;Conta corrente\r\n")
                        .arg(i)
                        .arg(i * 7);
        return rtl::codepage::Encode(Text);
    }();
    return Bytes;
}

void BM_LoadFromStream10MB(benchmark::State& State) {
    TBytesStream Stream(TenMegabytes());
    TStringList List;
    for (auto _ : State) {
        Stream.SetPosition(0);
        List.LoadFromStream(Stream);
        benchmark::DoNotOptimize(List.Count());
    }
    State.SetBytesProcessed(State.iterations() * TenMegabytes().size());
    State.counters["lines"] = List.Count();
}
BENCHMARK(BM_LoadFromStream10MB)->Unit(benchmark::kMillisecond);

void BM_LoadFromFile10MB(benchmark::State& State) {
    QTemporaryDir Folder;
    const QString Path = Folder.filePath("lista.txt");
    {
        TBytesStream Source(TenMegabytes());
        Source.SaveToFile(Path);
    }
    TStringList List;
    for (auto _ : State) {
        List.LoadFromFile(Path);
        benchmark::DoNotOptimize(List.Count());
    }
    State.SetBytesProcessed(State.iterations() * TenMegabytes().size());
}
BENCHMARK(BM_LoadFromFile10MB)->Unit(benchmark::kMillisecond);

void BM_SaveToStream10MB(benchmark::State& State) {
    TBytesStream Source(TenMegabytes());
    TStringList List;
    List.LoadFromStream(Source);
    for (auto _ : State) {
        TMemoryStream Out;
        List.SaveToStream(Out);
        benchmark::DoNotOptimize(Out.Memory());
    }
    State.SetBytesProcessed(State.iterations() * TenMegabytes().size());
}
BENCHMARK(BM_SaveToStream10MB)->Unit(benchmark::kMillisecond);

void BM_SortedIndexOf(benchmark::State& State) {
    const int N = static_cast<int>(State.range(0));
    TStringList List;
    List.BeginUpdate();
    for (int i = 0; i < N; ++i)
        List.Add(QStringLiteral("Cliente %1 São Paulo").arg(static_cast<unsigned>(i) * 2654435761u));
    List.EndUpdate();
    List.SetSorted(true);
    QStringList Keys;
    for (int i = 0; i < 1024; ++i)
        Keys.append(List[(i * 7919) % N].toUpper());  // found ignoring case
    int k = 0;
    for (auto _ : State) {
        benchmark::DoNotOptimize(List.IndexOf(Keys[k]));
        k = (k + 1) & 1023;
    }
    State.SetItemsProcessed(State.iterations());
    State.SetComplexityN(N);
}
BENCHMARK(BM_SortedIndexOf)->RangeMultiplier(10)->Range(100, 100000)->Complexity(benchmark::oLogN);

}  // namespace
