// Database components per backend (an SQLite file, an embedded Firebird file, the PostgreSQL server
// of scripts/test-env: start it and load its variables first, else those report an error).
// BM_QueryFetch: a forward-only TFDQuery reading the 100,000 rows x 10 columns (integer, bigint,
// NUMERIC(15,2), VARCHAR(40), TIMESTAMP) in rowsets of 50, every field's Value() read (numbers,
// BCD, QString, TDateTime as the fields give them). BM_RawFetch: the client library's own loop of
// the same query in the same run (support/RawFetch.h: numbers as numbers, strings as QString,
// timestamps as the library's text or a double; PostgreSQL by DECLARE and FETCH of 50).
// BM_QueryPreparedInsert: 10,000 rows through a prepared TFDQuery (ExecSQL with its ten parameters
// set) in one transaction, the table emptied between iterations out of the timing. Rows/s for each,
// on the wall clock (the servers work outside the program).
#include <benchmark/benchmark.h>

#include <QString>
#include <vector>

#include "bench/support/BenchDatabases.h"
#include "bench/support/DataSetFetch.h"
#include "bench/support/RawFetch.h"
#include "platform/classes/StringList.h"
#include "platform/db/FDConnection.h"
#include "platform/db/FDQuery.h"
#include "platform/db/Fields.h"
#include "platform/db/Params.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FmtBcd.h"

namespace {

using namespace dbdriver;
using benchdb::FetchRows;

constexpr int InsertRows = 10000;

enum class TBackend { SQLite, Firebird, PostgreSQL };

// The connection's parameters for the backend's fetch database (Insert: its insert database).
void Configure(TFDConnection& Db, TBackend Backend, bool Insert) {
    TDriverParams P;
    switch (Backend) {
        case TBackend::SQLite:
            P = benchdb::SQLiteParams(Insert ? benchdb::SQLitePath("insert.sdb") : benchdb::SQLiteFetchFile());
            break;
        case TBackend::Firebird:
            P = benchdb::FirebirdParams(Insert ? benchdb::FirebirdPath("insert.fdb") : benchdb::FirebirdFetchFile());
            break;
        case TBackend::PostgreSQL:
            P = benchdb::PgParams();
            break;
    }
    for (const char* Name : {"DriverID", "Database", "Server", "Port", "User_Name", "Password", "CharacterSet"}) {
        const QString Key = QString::fromLatin1(Name);
        if (P.Has(Key)) {
            Db.Params()->SetValue(Key, P.Value(Key));
        }
    }
}

// The table the backend reads (Insert: writes).
QString Table(TBackend Backend, bool Insert) {
    if (Backend == TBackend::PostgreSQL) {
        return benchdb::PgSchema().Name + (Insert ? QStringLiteral(".escrita") : QStringLiteral(".leitura"));
    }
    return QStringLiteral("t");
}

bool Ready(benchmark::State& State, TBackend Backend) {
    return Backend != TBackend::PostgreSQL || benchdb::PgReady(State);
}

void BM_QueryFetch(benchmark::State& State, TBackend Backend) {
    if (!Ready(State, Backend)) {
        return;
    }
    TFDConnection Db;
    Configure(Db, Backend, false);
    TFDQuery Query;
    Query.SetConnection(&Db);
    Query.FetchOptions()->SetUnidirectional(true);
    Query.FetchOptions()->SetRowsetSize(50);
    Query.SQL()->SetText(QStringLiteral("SELECT * FROM ") + Table(Backend, false));
    Query.Prepare();
    benchdb::ReadAllRows(State, Query, FetchRows);
}
BENCHMARK_CAPTURE(BM_QueryFetch, SQLite, TBackend::SQLite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_QueryFetch, Firebird, TBackend::Firebird)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_QueryFetch, PostgreSQL, TBackend::PostgreSQL)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RawFetch(benchmark::State& State, TBackend Backend) {
    if (!Ready(State, Backend)) {
        return;
    }
    switch (Backend) {
        case TBackend::SQLite:
            rawfetch::SQLite(State, benchdb::SQLiteFetchFile(), "SELECT * FROM t", FetchRows);
            break;
        case TBackend::Firebird:
            rawfetch::Firebird(State, benchdb::FirebirdFetchFile(), "select * from t", FetchRows);
            break;
        case TBackend::PostgreSQL:
            rawfetch::PostgreSQL(State, benchdb::PgSchema().Conninfo.constData(), QByteArray(),
                                 "SELECT * FROM " + Table(Backend, false).toUtf8(), 50, FetchRows);
            break;
    }
}
BENCHMARK_CAPTURE(BM_RawFetch, SQLite, TBackend::SQLite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_RawFetch, Firebird, TBackend::Firebird)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_RawFetch, PostgreSQL, TBackend::PostgreSQL)->Unit(benchmark::kMillisecond)->UseRealTime();

// One row's parameter values, made before the timing.
struct TInsertRow {
    Integer Id;
    Int64 Big;
    TBcd Amount;
    QString Name;
    QString Street;
    TDateTime Stamp;
};

void BM_QueryPreparedInsert(benchmark::State& State, TBackend Backend) {
    if (!Ready(State, Backend)) {
        return;
    }
    switch (Backend) {
        case TBackend::SQLite:
            benchdb::SQLiteDatabase(benchdb::SQLitePath("insert.sdb"));
            break;
        case TBackend::Firebird:
            benchdb::FirebirdDatabase(benchdb::FirebirdPath("insert.fdb"));
            break;
        case TBackend::PostgreSQL:
            break;
    }
    std::vector<TInsertRow> Rows;
    for (int I = 0; I < InsertRows; ++I) {
        Rows.push_back({I, Int64(I) * 1000003, rtl::StrToBcd(QString::number(I) + QStringLiteral(",25")),
                        QStringLiteral("Cliente número %1").arg(I), QStringLiteral("Rua das Acácias, %1").arg(I % 977),
                        TDateTime(45000.0 + I / 1440.0)});
    }
    TFDConnection Db;
    Configure(Db, Backend, true);
    TFDQuery Query;
    Query.SetConnection(&Db);
    Query.SQL()->SetText(QStringLiteral("INSERT INTO ") + Table(Backend, true) +
                         QStringLiteral(" VALUES (:i1, :i2, :n1, :n2, :v1, :v2, :d1, :d2, :i3, :n3)"));
    Query.Prepare();
    TFDParams& P = *Query.Params();
    for (auto _ : State) {
        Db.StartTransaction();
        for (const TInsertRow& Row : Rows) {
            P[0]->SetAsInteger(Row.Id);
            P[1]->SetAsLargeInt(Row.Big);
            P[2]->SetAsFMTBCD(Row.Amount);
            P[3]->SetAsFMTBCD(Row.Amount);
            P[4]->SetAsWideString(Row.Name);
            P[5]->SetAsWideString(Row.Street);
            P[6]->SetAsDateTime(Row.Stamp);
            P[7]->SetAsDateTime(Row.Stamp);
            P[8]->SetAsInteger(Row.Id % 13);
            P[9]->SetAsFMTBCD(Row.Amount);
            Query.ExecSQL();
        }
        Db.Commit();
        State.PauseTiming();
        Db.ExecSQL(QStringLiteral("DELETE FROM ") + Table(Backend, true));
        State.ResumeTiming();
    }
    State.SetItemsProcessed(State.iterations() * InsertRows);
}
BENCHMARK_CAPTURE(BM_QueryPreparedInsert, SQLite, TBackend::SQLite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_QueryPreparedInsert, Firebird, TBackend::Firebird)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_QueryPreparedInsert, PostgreSQL, TBackend::PostgreSQL)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
