#pragma once
// What the database drivers' benchmarks share: the rows they write, the prepared insert and the
// forward-only fetch.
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

// Inserts rows 0..Rows-1 through Insert (prepared, 10 markers) in one transaction.
inline void FillTable(dbdriver::TDriverConnection& Db, const QString& Insert, int Rows, TFDDataType Bcd) {
    auto Tr = Db.NewTransaction();
    Tr->Start({});
    auto Statement = Db.NewStatement();
    Statement->Prepare(Insert, nullptr);
    for (int I = 0; I < Rows; ++I) {
        Statement->Execute(*Tr, RowValues(I, Bcd));
    }
    Tr->Commit();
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

// Reads every row of SQL (prepared once) through a read-only transaction an iteration, Rowset
// rows a round trip and a Fetch; an error when the count is not Expected.
inline void ForwardFetch(benchmark::State& State, dbdriver::TDriverConnection& Db, const QString& SQL, Integer Rowset,
                         Int64 Expected) {
    auto Statement = Db.NewStatement();
    Statement->Prepare(SQL, nullptr);
    auto Tr = Db.NewTransaction();
    std::vector<TRecordValues> Rows;
    for (auto _ : State) {
        Tr->Start({.ReadOnly = true});
        Statement->Execute(*Tr, {}, {.RowsetSize = Rowset});
        Int64 Count = 0;
        while (Statement->CursorOpen()) {
            Rows.clear();
            Count += Statement->Fetch(Rows, Rowset);
            benchmark::DoNotOptimize(Rows.data());
        }
        Tr->Commit();
        if (Count != Expected) {
            State.SkipWithError("rows missing");
        }
    }
    State.SetItemsProcessed(State.iterations() * Expected);
}

}  // namespace driverbench
