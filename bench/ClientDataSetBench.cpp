// Client dataset at 100,000 rows of 10 fields (Integer, String(30), Float, Date, Currency, twice):
// appending with the change log on, building an index on a text and on an integer field,
// MergeChangeLog of 100,000 changes, CancelUpdates of 10,000 changes, 10,000 indexed Locates,
// and saving and loading the rows as XML and binary packets (bytes per second). Datasets are
// made and freed outside the timed part.
#include <benchmark/benchmark.h>

#include <QString>
#include <QVariant>
#include <memory>
#include <random>
#include <vector>

#include "platform/classes/Stream.h"
#include "platform/db/DBClient.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

namespace {

constexpr int Rows = 100000;

std::unique_ptr<TClientDataSet> NewDataSet() {
    auto D = std::make_unique<TClientDataSet>();
    for (int k = 0; k < 2; ++k) {
        D->FieldDefs()->Add(QStringLiteral("I%1").arg(k), ftInteger);
        D->FieldDefs()->Add(QStringLiteral("S%1").arg(k), ftString, 30);
        D->FieldDefs()->Add(QStringLiteral("F%1").arg(k), ftFloat);
        D->FieldDefs()->Add(QStringLiteral("D%1").arg(k), ftDate);
        D->FieldDefs()->Add(QStringLiteral("C%1").arg(k), ftCurrency);
    }
    D->CreateDataSet();
    return D;
}

// Appends N rows through hoisted fields (random keys, texts from a small pool).
void Fill(TClientDataSet& D, int N) {
    std::mt19937 Rng(7);
    static const std::vector<QString> Texts = [] {
        std::vector<QString> Pool;
        for (int i = 0; i < 1000; ++i)
            Pool.push_back(QStringLiteral("Cliente %1 da Silva").arg(i * 7919 % 1000));
        return Pool;
    }();
    std::vector<TField*> F;
    for (TField* Field : *D.Fields())
        F.push_back(Field);
    D.DisableControls();
    for (int i = 0; i < N; ++i) {
        D.Append();
        for (int k = 0; k < 2; ++k) {
            F[k * 5 + 0]->SetAsInteger(static_cast<int>(Rng() % 1000000));
            F[k * 5 + 1]->SetAsString(Texts[Rng() % Texts.size()]);
            F[k * 5 + 2]->SetAsFloat(i * 0.5);
            F[k * 5 + 3]->SetAsDateTime(TDateTime(45000 + i % 3000));
            F[k * 5 + 4]->SetAsCurrency(Currency(i));
        }
        D.Post();
    }
    D.EnableControls();
}

void BM_AppendLogged(benchmark::State& State) {
    for (auto _ : State) {
        State.PauseTiming();
        auto D = NewDataSet();
        State.ResumeTiming();
        Fill(*D, Rows);
        benchmark::DoNotOptimize(D->ChangeCount());
        State.PauseTiming();
        D.reset();
        State.ResumeTiming();
    }
    State.SetItemsProcessed(State.iterations() * Rows);
}
BENCHMARK(BM_AppendLogged)->Unit(benchmark::kMillisecond);

void BM_BuildIndex(benchmark::State& State) {
    auto D = NewDataSet();
    Fill(*D, Rows);
    D->MergeChangeLog();
    const QString Field = State.range(0) == 0 ? QStringLiteral("S0") : QStringLiteral("I0");
    int n = 0;
    for (auto _ : State) {
        const QString Name = QStringLiteral("X%1").arg(n++);
        D->AddIndex(Name, Field);
        State.PauseTiming();
        D->DeleteIndex(Name);
        D->IndexDefs()->Update();
        State.ResumeTiming();
    }
    State.SetLabel(Field == QLatin1String("S0") ? "text" : "integer");
}
BENCHMARK(BM_BuildIndex)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Edits every other row, deletes some and inserts some: Changes pending changes in all.
void MakeChanges(TClientDataSet& D, int Changes) {
    D.DisableControls();
    D.First();
    TField* F = D.FieldByName(QStringLiteral("F0"));
    for (int i = 0; i < Changes && !D.Eof(); ++i) {
        D.Edit();
        F->SetAsFloat(-1.0 * i);
        D.Post();
        D.Next();
    }
    D.EnableControls();
}

void BM_MergeChangeLog(benchmark::State& State) {
    for (auto _ : State) {
        State.PauseTiming();
        auto D = NewDataSet();
        D->SetLogChanges(false);
        Fill(*D, Rows);
        D->SetLogChanges(true);
        MakeChanges(*D, Rows);
        State.ResumeTiming();
        D->MergeChangeLog();
        State.PauseTiming();
        D.reset();
        State.ResumeTiming();
    }
}
BENCHMARK(BM_MergeChangeLog)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CancelUpdates(benchmark::State& State) {
    for (auto _ : State) {
        State.PauseTiming();
        auto D = NewDataSet();
        D->SetLogChanges(false);
        Fill(*D, Rows);
        D->SetLogChanges(true);
        MakeChanges(*D, 10000);
        State.ResumeTiming();
        D->CancelUpdates();
        State.PauseTiming();
        D.reset();
        State.ResumeTiming();
    }
}
BENCHMARK(BM_CancelUpdates)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_IndexedLocate(benchmark::State& State) {
    auto D = NewDataSet();
    Fill(*D, Rows);
    D->AddIndex(QStringLiteral("PorI"), QStringLiteral("I0"));
    D->SetIndexName(QStringLiteral("PorI"));
    std::vector<int> Keys;
    D->First();
    for (int i = 0; i < 10000; ++i) {
        Keys.push_back(D->FieldByName(QStringLiteral("I0"))->AsInteger());
        D->MoveBy(7);
    }
    for (auto _ : State) {
        for (int K : Keys)
            benchmark::DoNotOptimize(D->Locate(QStringLiteral("I0"), K));
    }
    State.SetItemsProcessed(State.iterations() * 10000);
}
BENCHMARK(BM_IndexedLocate)->Unit(benchmark::kMillisecond);

void BM_Save(benchmark::State& State) {
    auto D = NewDataSet();
    Fill(*D, Rows);
    const auto Format = static_cast<TDataPacketFormat>(State.range(0));
    Int64 Bytes = 0;
    for (auto _ : State) {
        TMemoryStream S;
        D->SaveToStream(S, Format);
        Bytes += S.Size();
    }
    State.SetBytesProcessed(Bytes);
    State.SetLabel(Format == dfBinary ? "binary" : "xml");
}
BENCHMARK(BM_Save)->Arg(dfBinary)->Arg(dfXMLUTF8)->Unit(benchmark::kMillisecond);

void BM_Load(benchmark::State& State) {
    auto D = NewDataSet();
    Fill(*D, Rows);
    const auto Format = static_cast<TDataPacketFormat>(State.range(0));
    TMemoryStream S;
    D->SaveToStream(S, Format);
    Int64 Bytes = 0;
    for (auto _ : State) {
        S.SetPosition(0);
        TClientDataSet Copy;
        Copy.LoadFromStream(S);
        Bytes += S.Size();
    }
    State.SetBytesProcessed(Bytes);
    State.SetLabel(Format == dfBinary ? "binary" : "xml");
}
BENCHMARK(BM_Load)->Arg(dfBinary)->Arg(dfXMLUTF8)->Unit(benchmark::kMillisecond);

}  // namespace
