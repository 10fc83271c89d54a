// ODBC driver through the DSN "tarnex_pg" of scripts/test-env (psqlODBC; start it and load its
// variables first): forward-only fetch of 100,000 rows x 10 columns (integer, bigint,
// NUMERIC(15,2), VARCHAR(40), TIMESTAMP) through the driver, against a loop of SQLFetch and
// SQLGetData reading every value in its own C type over the same DSN, on a statement prepared
// once and run in manual commit as the driver does (Arg 1), or run by SQLExecDirect in autocommit
// (Arg 0: psqlODBC's simple protocol, without a prepared statement); and a prepared insert of
// 10,000 such rows in one transaction. Rows/s for each. The tables live in a schema of the run's
// own, dropped at its end.
#include <benchmark/benchmark.h>
#include <sql.h>
#include <sqlext.h>
#include <unistd.h>

#include <QString>

#include "bench/support/BenchDatabases.h"
#include "bench/support/DriverBench.h"
#include "platform/db/drivers/Driver.h"

namespace {

using namespace dbdriver;

using benchdb::FetchRows;
constexpr int InsertRows = 10000;

TDriverParams Params() {
    return {{QStringLiteral("DriverID"), QStringLiteral("ODBC")},
            {QStringLiteral("DataSource"), QString::fromLocal8Bit(qgetenv("TARNEX_TEST_ODBC_PG"))}};
}

// The run's schema with the fetch table filled, or an empty name when there is no DSN.
struct TBenchSchema {
    QString Name;

    TBenchSchema() {
        if (qgetenv("TARNEX_TEST_ODBC_PG").isEmpty()) {
            return;
        }
        try {
            auto Db = Connect(Params());
            const QString Schema = QStringLiteral("bench_odbc_%1").arg(getpid());
            Db->ExecuteDirect(benchdb::PgSchemaSQL(Schema), nullptr);
            Name = Schema;
        } catch (const EDriverError&) {
            Name.clear();
        }
    }
    ~TBenchSchema() {
        if (!Name.isEmpty()) {
            Connect(Params())->ExecuteDirect(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(Name), nullptr);
        }
    }
};

const TBenchSchema& Schema() {
    static const TBenchSchema S;
    return S;
}

bool Ready(benchmark::State& State) {
    if (Schema().Name.isEmpty()) {
        State.SkipWithError("sem a fonte ODBC tarnex_pg: inicie scripts/test-env e carregue suas variáveis");
        return false;
    }
    return true;
}

std::unique_ptr<TDriverConnection> Open() {
    auto Db = Connect(Params());
    Db->ExecuteDirect(QStringLiteral("SET search_path TO ") + Schema().Name, nullptr);
    return Db;
}

void BM_DriverFetch(benchmark::State& State) {
    if (!Ready(State)) {
        return;
    }
    auto Db = Open();
    driverbench::ForwardFetch(State, *Db, QStringLiteral("SELECT * FROM leitura"), 50, FetchRows);
}
BENCHMARK(BM_DriverFetch)->Unit(benchmark::kMillisecond);

void BM_RawFetch(benchmark::State& State) {
    if (!Ready(State)) {
        return;
    }
    SQLHENV Env = SQL_NULL_HENV;
    SQLHDBC Dbc = SQL_NULL_HDBC;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &Env);
    SQLSetEnvAttr(Env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, Env, &Dbc);
    const QString Dsn = QStringLiteral("DSN=") + QString::fromLocal8Bit(qgetenv("TARNEX_TEST_ODBC_PG"));
    SQLDriverConnectW(Dbc, nullptr, const_cast<SQLWCHAR*>(reinterpret_cast<const SQLWCHAR*>(Dsn.utf16())),
                      SQLSMALLINT(Dsn.size()), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    const bool Prepared = State.range(0) == 1;
    const QString SQL = QStringLiteral("SELECT * FROM %1.leitura").arg(Schema().Name);
    auto* Text = const_cast<SQLWCHAR*>(reinterpret_cast<const SQLWCHAR*>(SQL.utf16()));
    SQLHSTMT Stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, Dbc, &Stmt);
    if (Prepared) {
        SQLSetConnectAttrW(Dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
        SQLPrepareW(Stmt, Text, SQLINTEGER(SQL.size()));
    }
    // The C type each column is read in, as a program over ODBC reads them.
    const SQLSMALLINT Types[10] = {SQL_C_SLONG, SQL_C_SBIGINT, SQL_C_CHAR, SQL_C_CHAR, SQL_C_WCHAR,
                                   SQL_C_WCHAR, SQL_C_TYPE_TIMESTAMP, SQL_C_TYPE_TIMESTAMP, SQL_C_SLONG, SQL_C_CHAR};
    alignas(8) char Buffer[512];
    for (auto _ : State) {
        if (Prepared) {
            SQLExecute(Stmt);
        } else {
            SQLExecDirectW(Stmt, Text, SQLINTEGER(SQL.size()));
        }
        Int64 Count = 0;
        while (SQL_SUCCEEDED(SQLFetch(Stmt))) {
            for (SQLUSMALLINT Column = 0; Column < 10; ++Column) {
                SQLLEN Indicator = 0;
                SQLGetData(Stmt, Column + 1, Types[Column], Buffer, sizeof(Buffer), &Indicator);
                benchmark::DoNotOptimize(Buffer);
                benchmark::DoNotOptimize(Indicator);
            }
            ++Count;
        }
        SQLFreeStmt(Stmt, SQL_CLOSE);
        if (Prepared) {
            SQLEndTran(SQL_HANDLE_DBC, Dbc, SQL_COMMIT);
        }
        if (Count != FetchRows) {
            State.SkipWithError("rows missing");
        }
    }
    SQLFreeHandle(SQL_HANDLE_STMT, Stmt);
    SQLDisconnect(Dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, Dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, Env);
    State.SetItemsProcessed(State.iterations() * FetchRows);
}
BENCHMARK(BM_RawFetch)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_DriverPreparedInsert(benchmark::State& State) {
    if (!Ready(State)) {
        return;
    }
    auto Db = Open();
    driverbench::PreparedInsert(State, *Db, QStringLiteral("INSERT INTO escrita VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                                QStringLiteral("TRUNCATE escrita"), InsertRows, dtFmtBCD);
}
BENCHMARK(BM_DriverPreparedInsert)->Unit(benchmark::kMillisecond);

}  // namespace
