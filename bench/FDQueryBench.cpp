// Database components on SQLite: a forward-only TFDQuery reading 100,000 rows x 10 columns
// (INTEGER, BIGINT, NUMERIC(15,2), VARCHAR(40), TIMESTAMP) in rowsets of 50, every field's value
// read, against the driver's own fetch of the same rows in the same run. Rows/s for each.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QString>

#include "bench/support/DriverBench.h"
#include "platform/classes/StringList.h"
#include "platform/db/FDConnection.h"
#include "platform/db/FDQuery.h"
#include "platform/db/Fields.h"
#include "platform/db/drivers/Driver.h"

namespace {

using namespace dbdriver;

constexpr int FetchRows = 100000;

// The table, filled once per program run.
const QString& FetchDatabase() {
    static const QString Path = [] {
        const QString P = QDir(qEnvironmentVariable("TMPDIR", QDir::tempPath())).filePath(QStringLiteral("fdfetch.sdb"));
        auto Db = Connect({{QStringLiteral("DriverID"), QStringLiteral("SQLite")}, {QStringLiteral("Database"), P}});
        Db->ExecuteDirect(QStringLiteral("CREATE TABLE t (i1 INTEGER, i2 BIGINT, n1 NUMERIC(15,2), n2 NUMERIC(15,2), "
                                         "v1 VARCHAR(40), v2 VARCHAR(40), d1 TIMESTAMP, d2 TIMESTAMP, i3 INTEGER, "
                                         "n3 NUMERIC(15,2))"),
                          nullptr);
        driverbench::FillTable(*Db, QStringLiteral("INSERT INTO t VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"), FetchRows,
                               dtBCD);
        return P;
    }();
    return Path;
}

void BM_QueryForwardOnlyFetch(benchmark::State& State) {
    TFDConnection Db;
    Db.Params()->SetText(QStringLiteral("DriverID=SQLite\nDatabase=") + FetchDatabase());
    TFDQuery Query;
    Query.SetConnection(&Db);
    Query.FetchOptions()->SetUnidirectional(true);
    Query.FetchOptions()->SetRowsetSize(50);
    Query.SQL()->SetText(QStringLiteral("SELECT * FROM t"));
    Query.Prepare();
    for (auto _ : State) {
        Query.Open();
        std::vector<TField*> Fields;
        for (Integer I = 0; I < Query.FieldCount(); ++I) {
            Fields.push_back(Query.Fields()->Fields(I));
        }
        Int64 Count = 0;
        for (; !Query.Eof(); Query.Next()) {
            for (TField* Field : Fields) {
                benchmark::DoNotOptimize(Field->Value());
            }
            ++Count;
        }
        Query.Close();
        if (Count != FetchRows) {
            State.SkipWithError("rows missing");
        }
    }
    State.SetItemsProcessed(State.iterations() * FetchRows);
}
BENCHMARK(BM_QueryForwardOnlyFetch)->Unit(benchmark::kMillisecond);

void BM_DriverFetch(benchmark::State& State) {
    auto Db = Connect({{QStringLiteral("DriverID"), QStringLiteral("SQLite")},
                       {QStringLiteral("Database"), FetchDatabase()}});
    driverbench::ForwardFetch(State, *Db, QStringLiteral("SELECT * FROM t"), 50, FetchRows);
}
BENCHMARK(BM_DriverFetch)->Unit(benchmark::kMillisecond);

}  // namespace
