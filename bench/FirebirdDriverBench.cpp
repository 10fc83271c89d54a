// Firebird driver on the embedded engine: forward-only fetch of 100,000 rows x 10 columns
// (INTEGER, BIGINT, NUMERIC(15,2), VARCHAR(40), TIMESTAMP) through the driver in rowsets of 50,
// against libfbclient's own fetch of the same query (support/RawFetch.h: the columns read from the
// output message, strings as QString); and a prepared insert of 10,000 such rows in one
// transaction. Rows/s for each. The database is WIN1252, the connections UTF8, as the suite runs
// them. The engine keeps its locks and temporary files in the run's private folder unless
// FIREBIRD_LOCK and FIREBIRD_TMP say otherwise.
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
    auto Db = Connect(benchdb::FirebirdParams(benchdb::FirebirdFetchFile()));
    driverbench::ForwardFetch(State, *Db, QStringLiteral("select * from t"), 50, FetchRows);
}
BENCHMARK(BM_DriverFetch)->Unit(benchmark::kMillisecond);

void BM_RawFetch(benchmark::State& State) {
    rawfetch::Firebird(State, benchdb::FirebirdFetchFile(), "select * from t", FetchRows);
}
BENCHMARK(BM_RawFetch)->Unit(benchmark::kMillisecond);

void BM_DriverPreparedInsert(benchmark::State& State) {
    auto Db = benchdb::FirebirdDatabase(benchdb::FirebirdPath("insert.fdb"));
    driverbench::PreparedInsert(State, *Db, QStringLiteral("insert into t values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                                QStringLiteral("delete from t"), InsertRows, dtBCD);
}
BENCHMARK(BM_DriverPreparedInsert)->Unit(benchmark::kMillisecond);

}  // namespace
