// SQLite driver: forward-only fetch of 100,000 rows x 10 columns (INTEGER, BIGINT, NUMERIC(15,2),
// VARCHAR(40), TIMESTAMP, twice each) through the driver in rowsets of 50, against libsqlite3's own
// loop reading the same columns in their stored form; and a prepared insert of 10,000 such rows in
// one transaction. Rows/s for each.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QString>

#include "bench/support/DriverBench.h"
#include "platform/db/drivers/Driver.h"

namespace {

using namespace dbdriver;

constexpr int FetchRows = 100000;
constexpr int InsertRows = 10000;

QString DatabasePath(const char* Name) {
    return QDir(qEnvironmentVariable("TMPDIR", QDir::tempPath())).filePath(QString::fromLatin1(Name));
}

std::unique_ptr<TDriverConnection> Open(const QString& Path) {
    return Connect(
        {{QStringLiteral("DriverID"), QStringLiteral("SQLite")}, {QStringLiteral("Database"), Path}});
}

const char* const CreateTable =
    "CREATE TABLE IF NOT EXISTS t (i1 INTEGER, i2 BIGINT, n1 NUMERIC(15,2), n2 NUMERIC(15,2), "
    "v1 VARCHAR(40), v2 VARCHAR(40), d1 TIMESTAMP, d2 TIMESTAMP, i3 INTEGER, n3 NUMERIC(15,2))";


// The fetch table, filled once per program run.
const QString& FetchDatabase() {
    static const QString Path = [] {
        const QString P = DatabasePath("fetch.sdb");
        auto Db = Open(P);
        Db->ExecuteDirect(QString::fromLatin1(CreateTable), nullptr);
        driverbench::FillTable(*Db, QStringLiteral("INSERT INTO t VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"), FetchRows,
                               dtBCD);
        return P;
    }();
    return Path;
}

void BM_DriverFetch(benchmark::State& State) {
    auto Db = Open(FetchDatabase());
    driverbench::ForwardFetch(State, *Db, QStringLiteral("SELECT * FROM t"), 50, FetchRows);
}
BENCHMARK(BM_DriverFetch)->Unit(benchmark::kMillisecond);

void BM_RawFetch(benchmark::State& State) {
    sqlite3* Db = nullptr;
    sqlite3_open_v2(QFile::encodeName(FetchDatabase()).constData(), &Db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* Stmt = nullptr;
    sqlite3_prepare_v2(Db, "SELECT * FROM t", -1, &Stmt, nullptr);
    for (auto _ : State) {
        Int64 Count = 0;
        while (sqlite3_step(Stmt) == SQLITE_ROW) {
            for (const int Column : {0, 1, 8}) {
                benchmark::DoNotOptimize(sqlite3_column_int64(Stmt, Column));
            }
            for (const int Column : {2, 3, 9}) {
                benchmark::DoNotOptimize(sqlite3_column_double(Stmt, Column));
            }
            for (const int Column : {4, 5, 6, 7}) {
                benchmark::DoNotOptimize(sqlite3_column_text(Stmt, Column));
                benchmark::DoNotOptimize(sqlite3_column_bytes(Stmt, Column));
            }
            ++Count;
        }
        sqlite3_reset(Stmt);
        if (Count != FetchRows) {
            State.SkipWithError("rows missing");
        }
    }
    sqlite3_finalize(Stmt);
    sqlite3_close(Db);
    State.SetItemsProcessed(State.iterations() * FetchRows);
}
BENCHMARK(BM_RawFetch)->Unit(benchmark::kMillisecond);

void BM_DriverPreparedInsert(benchmark::State& State) {
    auto Db = Open(DatabasePath("insert.sdb"));
    Db->ExecuteDirect(QString::fromLatin1(CreateTable), nullptr);
    driverbench::PreparedInsert(State, *Db, QStringLiteral("INSERT INTO t VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                                QStringLiteral("DELETE FROM t"), InsertRows, dtBCD);
}
BENCHMARK(BM_DriverPreparedInsert)->Unit(benchmark::kMillisecond);

}  // namespace
