// A data model of 2,000 tables, 40,000 fields and 3,000 joins: loading its text and binary
// files (bytes per second) and copying it with Assign.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/classes/Stream.h"
#include "query/npqClass.h"

namespace {

// Builds the same model on each call, with no random values, so the text, binary and copy
// benchmarks all work on equal content.
std::unique_ptr<TnpqModel> BigModel() {
    auto Model = std::make_unique<TnpqModel>();
    Model->SetName(QStringLiteral("DataModel"));
    Model->SetDatabaseType(npqDBX);
    for (int T = 0; T < 2000; ++T) {
        const QString Name = QStringLiteral("TABELA_%1").arg(T);
        TnpqTable* Table = Model->Tables(Model->CreateTable(QStringLiteral("BASE"), Name, QString()));
        // Lays the tables out in rows of 40: table 85 is in column 5 of row 2, at left 600 and top
        // 340.
        Table->SetLeft(T % 40 * 120);
        Table->SetTop(T / 40 * 170);
        for (int F = 0; F < 20; ++F) {
            // Every third field, starting with the first, is an integer of size 0; the others are
            // strings of size 40.
            TnpqField* Field = Table->Fields(Table->CreateField(QStringLiteral("CAMPO_%1").arg(F),
                                                                QStringLiteral("Campo%1").arg(F),
                                                                F % 3 == 0 ? ftInteger : ftString, F % 3 == 0 ? 0 : 40));
            Field->SetPosition(static_cast<Word>(F));
            Field->SetCaption(QStringLiteral("Descrição do campo %1").arg(F));
        }
    }
    for (int J = 0; J < 3000; ++J) {
        // The aliases are read back from the tables because CreateTable was given an empty one. J
        // = 2500 joins table 500 to table 1501. No table is joined to itself, since J * 7 + 1 - J
        // is odd and 2,000 is even. From J = 2000 on, the pairs of J = 0 to 999 come again, so
        // those tables have two joins.
        TnpqJoin* Join = Model->Joins(Model->AddJoin(Model->Tables(J % 2000)->TableAlias(), npqJoinLeft,
                                                     Model->Tables((J * 7 + 1) % 2000)->TableAlias(), 0, QString()));
        Join->AddField(QStringLiteral("Campo0"), npqJoinEqual, QStringLiteral("Campo1"));
    }
    return Model;
}

// The model lives only during this call; the caller keeps just the bytes.
QByteArray Saved(bool Text) {
    const std::unique_ptr<TnpqModel> Model = BigModel();
    TBytesStream Out;
    if (Text) {
        Model->SaveToStreamText(Out);
    } else {
        Model->SaveToStream(Out);
    }
    return Out.Bytes();
}

// Both formats go through the same LoadFromStream call, which is not told which one it gets. Each
// round uses a new model and a new stream, so reading starts at the first byte, and creating and
// freeing the model is part of the time.
void Load(benchmark::State& State, bool Text) {
    const QByteArray Data = Saved(Text);
    for (auto _ : State) {
        TnpqModel Model;
        TBytesStream In(Data);
        // The table count is checked too, so a load that reports success but brings in only some
        // of the tables also stops the run.
        if (!Model.LoadFromStream(In) || Model.TableCount() != 2000) {
            State.SkipWithError("the model did not load");
            return;
        }
    }
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations()) * Data.size());
}

void BM_LoadText(benchmark::State& State) {
    Load(State, true);
}
BENCHMARK(BM_LoadText)->Unit(benchmark::kMillisecond);

void BM_LoadBinary(benchmark::State& State) {
    Load(State, false);
}
BENCHMARK(BM_LoadBinary)->Unit(benchmark::kMillisecond);

void BM_Assign(benchmark::State& State) {
    const std::unique_ptr<TnpqModel> Source = BigModel();
    // Reused in every round: the first Assign fills an empty model, the later ones replace a full
    // one.
    TnpqModel Copy;
    for (auto _ : State) {
        Copy.Assign(Source.get());
        benchmark::DoNotOptimize(Copy.TableCount());
    }
}
BENCHMARK(BM_Assign)->Unit(benchmark::kMillisecond);

}  // namespace
