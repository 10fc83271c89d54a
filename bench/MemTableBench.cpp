// Memory table: appending 100,000 rows of 20 fields (Integer, String(30), Float, Date, Currency),
// scanning them reading every field through hoisted fields, and Locate on a sorted key at
// 10k, 100k and 1M rows (logarithmic: the time per search grows with log n), against the scan
// Locate does without an index; GotoBookmark in random order.
#include <benchmark/benchmark.h>

#include <QString>
#include <QVariant>
#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "platform/db/Fields.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

namespace {

// Measures the in-memory table through appending, scanning, key search and bookmark jumps. Wide
// tables are filled and read through field pointers looked up once per table, with the kind stored
// beside each pointer to choose the typed accessor. Searches and bookmarks use a narrower table
// whose keys arrive shuffled. Fixed seeds drive the shuffles and picks, and building a table is
// kept out of the measured time.
constexpr int Rows = 100000;
constexpr int FieldsPerKind = 4;  // 5 kinds x 4 = 20 fields

// The values index the Prefix array in Hoist, so both must keep the same order; otherwise a field
// would be paired with the wrong kind and accessor.
enum TKind { kInteger, kString, kFloat, kDate, kCurrency };
constexpr TKind Kinds[] = {kInteger, kString, kFloat, kDate, kCurrency};

std::unique_ptr<TkbmMemTable> NewWideTable() {
    auto Table = std::make_unique<TkbmMemTable>();
    for (int k = 0; k < FieldsPerKind; ++k) {
        Table->FieldDefs()->Add(QStringLiteral("I%1").arg(k), ftInteger);
        Table->FieldDefs()->Add(QStringLiteral("S%1").arg(k), ftString, 30);
        Table->FieldDefs()->Add(QStringLiteral("F%1").arg(k), ftFloat);
        Table->FieldDefs()->Add(QStringLiteral("D%1").arg(k), ftDate);
        Table->FieldDefs()->Add(QStringLiteral("C%1").arg(k), ftCurrency);
    }
    Table->CreateTable();
    Table->Open();
    return Table;
}

// Two parallel vectors: Kind[i] describes Fields[i]. The pointers belong to the table and are
// valid only while it lives.
struct THoisted {
    std::vector<TField*> Fields;
    std::vector<TKind> Kind;
};

// Orders the fields as I0, S0, F0, D0, C0, I1 and so on, so entry i is kind i % 5 of group i / 5.
// Looking names up here spares a search by name for every value.
THoisted Hoist(TDataSet& Table) {
    THoisted H;
    for (int k = 0; k < FieldsPerKind; ++k) {
        for (const TKind Kind : Kinds) {
            static const char* const Prefix[] = {"I", "S", "F", "D", "C"};
            H.Fields.push_back(Table.FieldByName(QString::fromLatin1(Prefix[Kind]) + QString::number(k)));
            H.Kind.push_back(Kind);
        }
    }
    return H;
}

// A small pool of texts: what is measured is the table, not building strings.
const std::vector<QString>& Texts() {
    static const std::vector<QString> Pool = [] {
        std::vector<QString> P;
        for (int i = 0; i < 997; ++i)
            P.push_back(QStringLiteral("Lançamento %1 conta corrente").arg(i));
        return P;
    }();
    return Pool;
}

// Derives every value from the row and the field's place, so the contents are the same each time.
// Row 1000 puts 1000 in I0, text 1001 % 997 = 4 in S0 and 1000 x 0.25 + 2 = 252 in F0. The caller
// must have the table in an appending or editing state.
void FillRow(const THoisted& H, int Row) {
    const TDateTime Base = rtl::EncodeDate(2024, 1, 1);
    for (size_t i = 0; i < H.Fields.size(); ++i) {
        TField* F = H.Fields[i];
        switch (H.Kind[i]) {
            case kInteger:
                F->SetAsInteger(Row + static_cast<int>(i));
                break;
            case kString:
                F->SetAsString(Texts()[static_cast<size_t>(Row + static_cast<int>(i)) % Texts().size()]);
                break;
            case kFloat:
                F->SetAsFloat(Row * 0.25 + static_cast<double>(i));
                break;
            case kDate:
                // Dates repeat after 3,650 days, counted from 1 January 2024.
                F->SetAsDateTime(TDateTime(Base.Value + Row % 3650));
                break;
            case kCurrency:
                // The LL suffix makes the product 64 bits wide; in 32 bits it would overflow from
                // row 173,956 on.
                F->SetAsCurrency(Currency::FromRaw(Row * 12345LL));
                break;
        }
    }
}

void AppendRows(TkbmMemTable& Table, int Count) {
    const THoisted H = Hoist(Table);
    // Controls stay disabled for the whole fill and are enabled again once, keeping the two calls
    // balanced.
    Table.DisableControls();
    for (int r = 0; r < Count; ++r) {
        Table.Append();
        FillRow(H, r);
        Table.Post();
    }
    Table.EnableControls();
}

void BM_Append100kRows20Fields(benchmark::State& State) {
    for (auto _ : State) {
        State.PauseTiming();
        auto Table = NewWideTable();
        State.ResumeTiming();
        AppendRows(*Table, Rows);
        benchmark::DoNotOptimize(Table->RecordCount());
        // Freeing the 100,000 rows is left out of the timing, as is creating the empty table
        // above.
        State.PauseTiming();
        Table.reset();
        State.ResumeTiming();
    }
    State.counters["rows/s"] =
        benchmark::Counter(static_cast<double>(State.iterations()) * Rows, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Append100kRows20Fields)->Unit(benchmark::kMillisecond);

// Filled on first use and kept until the program ends. The scan calls it before its loop, so the
// fill is not timed, and callers should leave the rows unchanged.
TkbmMemTable& WideTable() {
    static const std::unique_ptr<TkbmMemTable> Table = [] {
        auto T = NewWideTable();
        AppendRows(*T, Rows);
        return T;
    }();
    return *Table;
}

void BM_Scan100kRows20Fields(benchmark::State& State) {
    TkbmMemTable& Table = WideTable();
    const THoisted H = Hoist(Table);
    for (auto _ : State) {
        // The totals give every read a visible use; together with DoNotOptimize they keep the
        // compiler from dropping the reads.
        Int64 Ints = 0;
        qsizetype Chars = 0;
        double Sum = 0;
        Table.First();
        while (!Table.Eof()) {
            for (size_t i = 0; i < H.Fields.size(); ++i) {
                const TField* F = H.Fields[i];
                switch (H.Kind[i]) {
                    case kInteger:
                        Ints += F->AsInteger();
                        break;
                    case kString:
                        Chars += F->AsString().size();
                        break;
                    case kFloat:
                        Sum += F->AsFloat();
                        break;
                    case kDate:
                        Sum += F->AsDateTime().Value;
                        break;
                    case kCurrency:
                        Ints += F->AsCurrency().Raw();
                        break;
                }
            }
            Table.Next();
        }
        benchmark::DoNotOptimize(Ints);
        benchmark::DoNotOptimize(Chars);
        benchmark::DoNotOptimize(Sum);
    }
    State.counters["rows/s"] =
        benchmark::Counter(static_cast<double>(State.iterations()) * Rows, benchmark::Counter::kIsRate);
    // Counts single values: 100,000 rows x 20 fields make 2,000,000 reads per iteration.
    State.counters["field reads/s"] = benchmark::Counter(
        static_cast<double>(State.iterations()) * Rows * static_cast<double>(H.Fields.size()),
        benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Scan100kRows20Fields)->Unit(benchmark::kMillisecond);

// CODIGO (shuffled), NOME; the key order is the current index when Sorted.
std::unique_ptr<TkbmMemTable> KeyTable(int Count, bool Sorted) {
    auto Table = std::make_unique<TkbmMemTable>();
    Table->FieldDefs()->Add(QStringLiteral("CODIGO"), ftInteger);
    Table->FieldDefs()->Add(QStringLiteral("NOME"), ftString, 30);
    Table->CreateTable();
    Table->Open();
    std::vector<int> Keys(static_cast<size_t>(Count));
    for (int i = 0; i < Count; ++i)
        Keys[static_cast<size_t>(i)] = i * 2;
    // Keys are the even numbers from 0 to 2 x (Count - 1), each once. Shuffling them makes the
    // append order differ from the key order.
    std::shuffle(Keys.begin(), Keys.end(), std::mt19937(42));
    TField* Codigo = Table->FieldByName(QStringLiteral("CODIGO"));
    TField* Nome = Table->FieldByName(QStringLiteral("NOME"));
    Table->DisableControls();
    for (const int Key : Keys) {
        Table->Append();
        Codigo->SetAsInteger(Key);
        Nome->SetAsString(Texts()[static_cast<size_t>(Key) % Texts().size()]);
        Table->Post();
    }
    Table->EnableControls();
    // The index is requested after the last Post, so the rows go in the same way for both variants
    // and only the searches differ.
    if (Sorted)
        Table->SetIndexFieldNames(QStringLiteral("CODIGO"));
    return Table;
}

// Shared by both variants, so they search for the same keys at equal Count. Each wanted key is
// twice a number below Count and therefore exists; a single miss makes Found fall short of the
// iterations and reports an error.
void LocateLoop(benchmark::State& State, bool Sorted) {
    const int Count = static_cast<int>(State.range(0));
    auto Table = KeyTable(Count, Sorted);
    std::mt19937 Random(7);
    std::uniform_int_distribution<int> Pick(0, Count - 1);
    std::vector<QVariant> Wanted;
    for (int i = 0; i < 4096; ++i)
        Wanted.emplace_back(Pick(Random) * 2);
    const QString Key = QStringLiteral("CODIGO");
    size_t Next = 0;
    Int64 Found = 0;
    for (auto _ : State) {
        // The mask wraps the position round the 4,096 prepared keys: 4,096 & 4,095 is 0. It works
        // because the number of keys is a power of two, so both numbers must change together.
        Found += Table->Locate(Key, Wanted[Next++ & 4095]) ? 1 : 0;
    }
    if (Found != State.iterations())
        State.SkipWithError("a key was not found");
    // Supplies the row count against which the registered complexity, logarithmic or linear, is
    // fitted.
    State.SetComplexityN(Count);
    State.counters["locates/s"] =
        benchmark::Counter(static_cast<double>(State.iterations()), benchmark::Counter::kIsRate);
}

void BM_LocateSortedKey(benchmark::State& State) {
    LocateLoop(State, true);
}
BENCHMARK(BM_LocateSortedKey)->Arg(10000)->Arg(100000)->Arg(1000000)->Complexity(benchmark::oLogN);

void BM_LocateWithoutIndex(benchmark::State& State) {
    LocateLoop(State, false);
}
BENCHMARK(BM_LocateWithoutIndex)
    ->Arg(10000)
    ->Arg(100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

// Bookmarks taken in index order, visited in random order: each visit is constant time.
void BM_GotoBookmark100k(benchmark::State& State) {
    auto Table = KeyTable(Rows, true);
    std::vector<TBookmark> Marks;
    for (Table->First(); !Table->Eof(); Table->Next())
        Marks.push_back(Table->GetBookmark());
    std::shuffle(Marks.begin(), Marks.end(), std::mt19937(3));
    size_t Next = 0;
    for (auto _ : State) {
        Table->GotoBookmark(Marks[Next]);
        // Starts over after the last mark. A mask would not do here, since 100,000 is not a power
        // of two.
        Next = Next + 1 == Marks.size() ? 0 : Next + 1;
    }
    State.counters["gotos/s"] =
        benchmark::Counter(static_cast<double>(State.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GotoBookmark100k);

}  // namespace
