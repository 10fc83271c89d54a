// PostgreSQL driver, on the server of scripts/test-env (TARNEX_TEST_PG; start it and load its
// variables first): forward-only fetch of 100,000 rows x 10 columns (integer, bigint,
// NUMERIC(15,2), VARCHAR(40), TIMESTAMP) through the driver's server-side cursor, in rowsets of
// 50 and of 1,000, against libpq running the same DECLARE and FETCH (support/RawFetch.h: numbers
// parsed from their text, strings and timestamps as QString); and a prepared insert of 10,000 such
// rows in one transaction. Rows/s for each. The tables live in a schema of the run's own, dropped
// at its end.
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

std::unique_ptr<TDriverConnection> Open() {
    auto Db = Connect(benchdb::PgParams());
    Db->ExecuteDirect(QString::fromUtf8(benchdb::PgSchema().SearchPath()), nullptr);
    return Db;
}

void BM_DriverFetch(benchmark::State& State) {
    if (!benchdb::PgReady(State)) {
        return;
    }
    auto Db = Open();
    driverbench::ForwardFetch(State, *Db, QStringLiteral("SELECT * FROM leitura"), static_cast<Integer>(State.range(0)),
                              FetchRows);
}
BENCHMARK(BM_DriverFetch)->Arg(50)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_RawFetch(benchmark::State& State) {
    if (!benchdb::PgReady(State)) {
        return;
    }
    rawfetch::PostgreSQL(State, benchdb::PgSchema().Conninfo.constData(), benchdb::PgSchema().SearchPath(),
                         "SELECT * FROM leitura", static_cast<int>(State.range(0)), FetchRows);
}
BENCHMARK(BM_RawFetch)->Arg(50)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_DriverPreparedInsert(benchmark::State& State) {
    if (!benchdb::PgReady(State)) {
        return;
    }
    auto Db = Open();
    driverbench::PreparedInsert(State, *Db, QStringLiteral("INSERT INTO escrita VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                                QStringLiteral("TRUNCATE escrita"), InsertRows, dtFmtBCD);
}
BENCHMARK(BM_DriverPreparedInsert)->Unit(benchmark::kMillisecond);

}  // namespace
