// PostgreSQL driver, on the server of scripts/test-env (TARNEX_TEST_PG; start it and load its
// variables first): forward-only fetch of 100,000 rows x 10 columns (integer, bigint,
// NUMERIC(15,2), VARCHAR(40), TIMESTAMP) through the driver's server-side cursor, in rowsets of
// 50 and of 1,000, against libpq running the same DECLARE and FETCH and reading each value's text;
// and a prepared insert of 10,000 such rows in one transaction. Rows/s for each. The tables live
// in a schema of the run's own, dropped at its end.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <QString>

#include "bench/support/DriverBench.h"
#include "platform/db/drivers/Driver.h"

namespace {

using namespace dbdriver;

constexpr int FetchRows = 100000;
constexpr int InsertRows = 10000;

const char* const Columns =
    "(i1 integer, i2 bigint, n1 numeric(15,2), n2 numeric(15,2), v1 varchar(40), v2 varchar(40), "
    "d1 timestamp, d2 timestamp, i3 integer, n3 numeric(15,2))";

// The run's schema with the fetch table filled, or an empty name when there is no server.
struct TBenchSchema {
    QString Name;
    QByteArray Conninfo = qgetenv("TARNEX_TEST_PG");

    TBenchSchema() {
        if (Conninfo.isEmpty()) {
            return;
        }
        PGconn* Conn = PQconnectdb(Conninfo.constData());
        if (PQstatus(Conn) == CONNECTION_OK) {
            Name = QStringLiteral("bench_%1").arg(getpid());
            const QByteArray SQL =
                QStringLiteral("CREATE SCHEMA %1; SET search_path TO %1; CREATE TABLE leitura %2; "
                               "CREATE TABLE escrita %2; INSERT INTO leitura SELECT g, g * 1000003::bigint, g + 0.25, "
                               "g + 0.25, 'Cliente número ' || g, 'Rua das Acácias, ' || g % 977, "
                               "timestamp '2023-03-15' + g * interval '1 minute', "
                               "timestamp '2023-03-15' + g * interval '1 minute', g % 13, g + 0.25 "
                               "FROM generate_series(0, %3) g")
                    .arg(Name, QString::fromLatin1(Columns))
                    .arg(FetchRows - 1)
                    .toUtf8();
            PGresult* R = PQexec(Conn, SQL.constData());
            if (PQresultStatus(R) != PGRES_COMMAND_OK) {
                Name.clear();
            }
            PQclear(R);
        }
        PQfinish(Conn);
    }
    ~TBenchSchema() {
        if (Name.isEmpty()) {
            return;
        }
        PGconn* Conn = PQconnectdb(Conninfo.constData());
        PQclear(PQexec(Conn, ("DROP SCHEMA " + Name.toUtf8() + " CASCADE").constData()));
        PQfinish(Conn);
    }
};

const TBenchSchema& Schema() {
    static const TBenchSchema S;
    return S;
}

// The driver's parameters from the libpq connection string.
TDriverParams Params() {
    TDriverParams P{{QStringLiteral("DriverID"), QStringLiteral("PG")}};
    PQconninfoOption* Options = PQconninfoParse(Schema().Conninfo.constData(), nullptr);
    const std::pair<const char*, const char*> Names[] = {
        {"host", "Server"}, {"port", "Port"}, {"dbname", "Database"}, {"user", "User_Name"}, {"password", "Password"}};
    for (PQconninfoOption* O = Options; O && O->keyword; ++O) {
        for (const auto& [Keyword, Name] : Names) {
            if (O->val && std::strcmp(O->keyword, Keyword) == 0) {
                P.SetValue(QString::fromLatin1(Name), QString::fromUtf8(O->val));
            }
        }
    }
    PQconninfoFree(Options);
    return P;
}

bool Ready(benchmark::State& State) {
    if (Schema().Name.isEmpty()) {
        State.SkipWithError("sem servidor PostgreSQL: inicie scripts/test-env e carregue TARNEX_TEST_PG");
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
    driverbench::ForwardFetch(State, *Db, QStringLiteral("SELECT * FROM leitura"), static_cast<Integer>(State.range(0)),
                              FetchRows);
}
BENCHMARK(BM_DriverFetch)->Arg(50)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_RawFetch(benchmark::State& State) {
    if (!Ready(State)) {
        return;
    }
    const QByteArray Fetch = "FETCH FORWARD " + QByteArray::number(State.range(0)) + " FROM c";
    PGconn* Conn = PQconnectdb(Schema().Conninfo.constData());
    PQclear(PQexec(Conn, ("SET search_path TO " + Schema().Name.toUtf8()).constData()));
    for (auto _ : State) {
        PQclear(PQexec(Conn, "BEGIN READ ONLY"));
        PQclear(PQexec(Conn, "DECLARE c NO SCROLL CURSOR FOR SELECT * FROM leitura"));
        Int64 Count = 0;
        for (;;) {
            PGresult* R = PQexec(Conn, Fetch.constData());
            const int Rows = PQntuples(R);
            for (int Row = 0; Row < Rows; ++Row) {
                for (int Column = 0; Column < 10; ++Column) {
                    benchmark::DoNotOptimize(PQgetvalue(R, Row, Column));
                    benchmark::DoNotOptimize(PQgetlength(R, Row, Column));
                }
            }
            PQclear(R);
            Count += Rows;
            if (Rows < State.range(0)) {
                break;
            }
        }
        PQclear(PQexec(Conn, "CLOSE c"));
        PQclear(PQexec(Conn, "COMMIT"));
        if (Count != FetchRows) {
            State.SkipWithError("rows missing");
        }
    }
    PQfinish(Conn);
    State.SetItemsProcessed(State.iterations() * FetchRows);
}
BENCHMARK(BM_RawFetch)->Arg(50)->Arg(1000)->Unit(benchmark::kMillisecond);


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
