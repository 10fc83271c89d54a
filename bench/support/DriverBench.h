#pragma once
// What the database drivers' benchmarks share: the rows they write and the prepared insert.
#include <benchmark/benchmark.h>

#include <QString>
#include <vector>

#include "platform/db/drivers/Driver.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FmtBcd.h"

namespace driverbench {

// Row I of the 10-column table (integer, bigint, three NUMERIC(15,2) as Bcd, two VARCHAR(40),
// two TIMESTAMP).
inline std::vector<dbdriver::TParamValue> RowValues(int I, TFDDataType Bcd) {
    using namespace dbdriver;
    const QVariant Stamp = QVariant::fromValue(TDateTime(45000.0 + I / 1440.0));
    const QVariant Amount = QVariant::fromValue(rtl::StrToBcd(QString::number(I) + QStringLiteral(",25")));
    return {{dtInt32, I},
            {dtInt64, qint64(I) * 1000003},
            {Bcd, Amount},
            {Bcd, Amount},
            {dtWideString, QStringLiteral("Cliente número %1").arg(I)},
            {dtWideString, QStringLiteral("Rua das Acácias, %1").arg(I % 977)},
            {dtDateTimeStamp, Stamp},
            {dtDateTimeStamp, Stamp},
            {dtInt32, I % 13},
            {Bcd, Amount}};
}

// Runs SQL through Db forward-only, Rowset rows a fetch, in a read-only transaction an
// iteration; an iteration that reads other than Rows rows is an error.
inline void ForwardOnlyFetch(benchmark::State& State, dbdriver::TDriverConnection& Db, const QString& SQL, int Rows,
                             Integer Rowset = 50) {
    auto Statement = Db.NewStatement();
    Statement->Prepare(SQL, nullptr);
    auto Tr = Db.NewTransaction();
    std::vector<TRecordValues> Fetched;
    for (auto _ : State) {
        Tr->Start({.ReadOnly = true});
        Statement->Execute(*Tr, {}, {.RowsetSize = Rowset});
        Int64 Count = 0;
        while (Statement->CursorOpen()) {
            Fetched.clear();
            Count += Statement->Fetch(Fetched, Rowset);
            benchmark::DoNotOptimize(Fetched.data());
        }
        Tr->Commit();
        if (Count != Rows) {
            State.SkipWithError("rows missing");
        }
    }
    State.SetItemsProcessed(State.iterations() * Rows);
}

// Inserts Rows such rows through Insert (prepared, 10 markers) in one transaction an iteration;
// Clear empties the table between iterations, out of the timing.
inline void PreparedInsert(benchmark::State& State, dbdriver::TDriverConnection& Db, const QString& Insert,
                           const QString& Clear, int Rows, TFDDataType Bcd) {
    std::vector<std::vector<dbdriver::TParamValue>> Values;
    for (int I = 0; I < Rows; ++I) {
        Values.push_back(RowValues(I, Bcd));
    }
    auto Statement = Db.NewStatement();
    Statement->Prepare(Insert, nullptr);
    auto Tr = Db.NewTransaction();
    for (auto _ : State) {
        Tr->Start({});
        for (const auto& Row : Values) {
            Statement->Execute(*Tr, Row);
        }
        Tr->Commit();
        State.PauseTiming();
        Db.ExecuteDirect(Clear, nullptr);
        State.ResumeTiming();
    }
    State.SetItemsProcessed(State.iterations() * Rows);
}

}  // namespace driverbench
