// SQLite driver: forward-only fetch of 100,000 rows x 10 columns (INTEGER, BIGINT, NUMERIC(15,2),
// VARCHAR(40), TIMESTAMP, twice each) through the driver in rowsets of 50, against libsqlite3's own
// loop (support/RawFetch.h: numbers as numbers, text as QString); and a prepared insert of 10,000
// such rows in one transaction. Rows/s for each.
#include <benchmark/benchmark.h>

#include <QString>

#include "bench/support/BenchDatabases.h"
#include "bench/support/DriverBench.h"
#include "bench/support/RawFetch.h"
#include "platform/db/drivers/Driver.h"

namespace {

using namespace dbdriver;
using benchdb::FetchRows;

constexpr int InsertRows = 10000;

void BM_DriverFetch(benchmark::State& State) {
    auto Db = Connect(benchdb::SQLiteParams(benchdb::SQLiteFetchFile()));
    driverbench::ForwardFetch(State, *Db, QStringLiteral("SELECT * FROM t"), 50, FetchRows);
}
BENCHMARK(BM_DriverFetch)->Unit(benchmark::kMillisecond);

void BM_RawFetch(benchmark::State& State) {
    rawfetch::SQLite(State, benchdb::SQLiteFetchFile(), "SELECT * FROM t", FetchRows);
}
BENCHMARK(BM_RawFetch)->Unit(benchmark::kMillisecond);

void BM_DriverPreparedInsert(benchmark::State& State) {
    auto Db = benchdb::SQLiteDatabase(benchdb::SQLitePath("insert.sdb"));
    driverbench::PreparedInsert(State, *Db, QStringLiteral("INSERT INTO t VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                                QStringLiteral("DELETE FROM t"), InsertRows, dtBCD);
}
BENCHMARK(BM_DriverPreparedInsert)->Unit(benchmark::kMillisecond);

}  // namespace
