// The dataset provider on SQLite, embedded Firebird and, when TARNEX_TEST_PG names one, a
// PostgreSQL server (scripts/test-env), tables of 100,000 rows x 10 columns:
// every row fetched into a client dataset through the provider, against a forward-only TFDQuery
// scan of the same rows in the same run; 10,000 changed rows applied (all fields in the WHERE);
// the first packet of 50 rows of a 1,000,000-row query. Rows/s where it counts rows.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include "bench/support/DriverBench.h"
#include "platform/classes/StringList.h"
#include "platform/db/DBClient.h"
#include "platform/db/FDConnection.h"
#include "platform/db/FDQuery.h"
#include "platform/db/Fields.h"
#include "platform/db/Provider.h"
#include "platform/db/drivers/Driver.h"
#include "tests/support/PgConninfo.h"

namespace {

using namespace dbdriver;

// Measures how fast rows move from three database engines into a client dataset and back. A
// benchmark's argument picks the engine; it first asks Missing whether that engine can run, then
// takes connection parameters from DatabaseParams and a table name from TableOf. The databases are
// built once, on first use, and shared by the later benchmarks of the process. TChain links
// connection, query, provider and client for the provider benchmarks, while the plain scan uses a
// bare query on the same table as the yardstick.
constexpr int TableRows = 100000;
constexpr int ApplyRows = 10000;

QString TempFile(const QString& Name) {
    return QDir(qEnvironmentVariable("TMPDIR", QDir::tempPath())).filePath(Name);
}

// One column list serves all three engines. The inserts name no columns and rely on this order, so
// a change here has to be matched in the PostgreSQL select list and in the ten placeholders of the
// other fills.
const char* const Columns =
    "(i1 integer not null primary key, i2 bigint, n1 numeric(15,2), n2 numeric(15,2), "
    "v1 varchar(40), v2 varchar(40), d1 timestamp, d2 timestamp, i3 integer, n3 numeric(15,2))";

// The PostgreSQL table, filled once per run and dropped at its end; empty without a server.
struct TPGTable {
    // Stays empty when there is no usable server. Missing and the destructor both test it, so it
    // also records whether there is a table to drop.
    QString Params;
    // The process id in the name keeps simultaneous runs on one server from colliding over the
    // table.
    QString Name = QStringLiteral("provider_%1").arg(getpid());
    TPGTable() {
        const QString Conninfo = qEnvironmentVariable("TARNEX_TEST_PG");
        if (Conninfo.isEmpty())
            return;
        // A connection string that can't be parsed ends the same way as an absent one: Params
        // stays empty and nothing is created.
        const auto Parsed = testutil::PgParamsFromConninfo(Conninfo.toUtf8());
        if (!Parsed)
            return;
        QStringList Lines;
        for (const char* Key : {"DriverID", "Server", "Port", "Database", "User_Name", "Password"})
            Lines << QString::fromLatin1(Key) + QLatin1Char('=') + Parsed->Value(QString::fromLatin1(Key));
        Params = Lines.join(QLatin1Char('\n'));
        TFDConnection Db;
        Db.Params()->SetText(Params);
        Db.ExecSQL(QStringLiteral("create table %1 %2").arg(Name, QString::fromLatin1(Columns)));
        // The series 0 to 99999 gives exactly TableRows rows with unique keys. The bigint factor
        // makes the product 64-bit, which it needs: 99999 * 1000003 is 99999299997, beyond a
        // 32-bit integer. Timestamps advance a minute per row, so g = 1440 falls on 2023-03-16.
        // The space after each modulo sign matters too, as QString::arg would take %13 for a place
        // marker.
        Db.ExecSQL(QStringLiteral("insert into %1 select g, g * 1000003::bigint, g + 0.25, g + 0.25, "
                                  "'Cliente número ' || g, 'Rua das Acácias, ' || g % 977, "
                                  "timestamp '2023-03-15' + g * interval '1 minute', "
                                  "timestamp '2023-03-15' + g * interval '1 minute', g % 13, g + 0.25 "
                                  "from generate_series(0, %2) g")
                       .arg(Name)
                       .arg(TableRows - 1));
    }
    // Runs at process exit, because the only instance is a function-local static. The
    // constructor's connection was local to it, so the drop opens its own.
    ~TPGTable() {
        if (Params.isEmpty())
            return;
        TFDConnection Db;
        Db.Params()->SetText(Params);
        Db.ExecSQL(QStringLiteral("drop table %1").arg(Name));
    }
};

TPGTable& PGTable() {
    // Built on the first call. The callers come here only for kind 2, so runs limited to SQLite
    // and Firebird never contact the server.
    static TPGTable Table;
    return Table;
}

// The table's name in the database of kind Kind (0 SQLite, 1 Firebird, 2 PostgreSQL).
QString TableOf(int Kind) {
    return Kind == 2 ? PGTable().Name : QStringLiteral("t");
}

// Skips the run of a kind whose database is not there.
bool Missing(benchmark::State& State) {
    // The kind is tested first so that the other kinds don't trigger creation of the PostgreSQL
    // table.
    if (State.range(0) == 2 && PGTable().Params.isEmpty()) {
        // SkipWithError only marks the run and doesn't leave the function, hence the true result
        // on which each caller returns.
        State.SkipWithError("TARNEX_TEST_PG is not set");
        return true;
    }
    return false;
}

// The connection parameters of a filled database of kind 0 (SQLite) or 1 (Firebird), made once.
QString DatabaseParams(int Kind) {
    // Both statics are initialised on the first call whatever Kind is, so that call fills the
    // SQLite and the Firebird database alike. The benchmarks call this before their loops, which
    // keeps the cost out of the timings.
    static const QString SQLite = [] {
        const QString Path = TempFile(QStringLiteral("provider.sdb"));
        auto Db = Connect(
            {{QStringLiteral("DriverID"), QStringLiteral("SQLite")}, {QStringLiteral("Database"), Path}});
        Db->ExecuteDirect(QStringLiteral("create table t ") + QString::fromLatin1(Columns), nullptr);
        driverbench::FillTable(*Db, QStringLiteral("insert into t values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                               TableRows, dtBCD);
        return QStringLiteral("DriverID=SQLite\nDatabase=") + Path;
    }();
    static const QString Firebird = [] {
        // The embedded engine takes its lock and temporary directories from the environment, so
        // they are set before the first Firebird connection. Values already present are kept;
        // otherwise a directory such as firebird_lock is made under the temporary path.
        for (const char* Variable : {"FIREBIRD_LOCK", "FIREBIRD_TMP"}) {
            if (!qEnvironmentVariableIsSet(Variable)) {
                const QString Path = TempFile(QString::fromLatin1(Variable).toLower());
                QDir().mkpath(Path);
                qputenv(Variable, QFile::encodeName(Path));
            }
        }
        const QString Path = TempFile(QStringLiteral("provider.fdb"));
        // A database file left by an earlier run is removed first, since the next connection
        // creates it anew.
        QFile::remove(Path);
        auto Db = Connect({{QStringLiteral("DriverID"), QStringLiteral("FB")},
                           {QStringLiteral("Database"), Path},
                           {QStringLiteral("User_Name"), QStringLiteral("SYSDBA")},
                           {QStringLiteral("CharacterSet"), QStringLiteral("UTF8")},
                           {QStringLiteral("CreateDatabase"), QStringLiteral("True")}});
        Db->ExecuteDirect(QStringLiteral("create table t ") + QString::fromLatin1(Columns), nullptr);
        // The creating connection is released before the fill opens a second one without
        // CreateDatabase, which would otherwise ask for the file to be created again.
        Db.reset();
        Db = Connect({{QStringLiteral("DriverID"), QStringLiteral("FB")},
                      {QStringLiteral("Database"), Path},
                      {QStringLiteral("User_Name"), QStringLiteral("SYSDBA")},
                      {QStringLiteral("CharacterSet"), QStringLiteral("UTF8")}});
        driverbench::FillTable(*Db, QStringLiteral("insert into t values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                               TableRows, dtBCD);
        // CreateDatabase is left out here as well, so the benchmarks open the filled file.
        return QStringLiteral("DriverID=FB\nUser_Name=SYSDBA\nCharacterSet=UTF8\nDatabase=") + Path;
    }();
    return Kind == 0 ? SQLite : Kind == 1 ? Firebird : PGTable().Params;
}

// Members are destroyed in reverse order: client, provider, query, then connection. Each object
// therefore goes before the one it was pointed at; keep the declaration order when adding to the
// chain.
struct TChain {
    explicit TChain(int Kind, const QString& SQL) {
        Db.Params()->SetText(DatabaseParams(Kind));
        Query.SetConnection(&Db);
        Query.SQL()->SetText(SQL);
        Provider.SetDataSet(&Query);
        Client.SetProvider(&Provider);
    }
    TFDConnection Db;
    TFDQuery Query;
    TDataSetProvider Provider;
    TClientDataSet Client;
};

void BM_QueryForwardOnlyScan(benchmark::State& State) {
    if (Missing(State))
        return;
    const int Kind = static_cast<int>(State.range(0));
    TFDConnection Db;
    Db.Params()->SetText(DatabaseParams(Kind));
    TFDQuery Query;
    Query.SetConnection(&Db);
    // The scan moves forward only, so earlier rows needn't be kept for going back, which makes it
    // the low-cost reference for the provider.
    Query.FetchOptions()->SetUnidirectional(true);
    Query.SQL()->SetText(QStringLiteral("select * from %1").arg(TableOf(Kind)));
    for (auto _ : State) {
        Query.Open();
        Int64 Count = 0;
        for (; !Query.Eof(); Query.Next()) {
            // Every field value is read and handed to DoNotOptimize; otherwise the scan would skip
            // work that the provider has to do for each row.
            for (Integer I = 0; I < Query.FieldCount(); ++I)
                benchmark::DoNotOptimize(Query.Fields()->Fields(I)->Value());
            ++Count;
        }
        Query.Close();
        benchmark::DoNotOptimize(Count);
    }
    State.SetItemsProcessed(State.iterations() * TableRows);
}
BENCHMARK(BM_QueryForwardOnlyScan)->Arg(0)->Arg(1)->Arg(2)->ArgName("kind")->Unit(benchmark::kMillisecond);

void BM_ProviderFetchAll(benchmark::State& State) {
    if (Missing(State))
        return;
    const int Kind = static_cast<int>(State.range(0));
    TChain Chain(Kind, QStringLiteral("select * from %1").arg(TableOf(Kind)));
    for (auto _ : State) {
        // No packet size is set on this client, unlike in the first-packet benchmark, so opening
        // it brings in the whole table.
        Chain.Client.Open();
        benchmark::DoNotOptimize(Chain.Client.RecordCount());
        Chain.Client.Close();
    }
    State.SetItemsProcessed(State.iterations() * TableRows);
}
BENCHMARK(BM_ProviderFetchAll)->Arg(0)->Arg(1)->Arg(2)->ArgName("kind")->Unit(benchmark::kMillisecond);

void BM_ProviderFirstPacketOfAMillion(benchmark::State& State) {
    if (Missing(State))
        return;
    const int Kind = static_cast<int>(State.range(0));
    // PostgreSQL plans the join of the other kinds to read the whole table before its first row.
    TChain Chain(
        Kind,
        (Kind == 2 ? QStringLiteral("select a.* from %1 a cross join generate_series(1, 10) b")
                   : QStringLiteral("select a.* from %1 a cross join (select i1 from %1 where i1 < 10) b"))
            .arg(TableOf(Kind)));
    Chain.Client.SetPacketRecords(50);
    for (auto _ : State) {
        Chain.Client.Open();
        benchmark::DoNotOptimize(Chain.Client.RecordCount());
        // Closing is kept off the clock. The query is closed as well as the client because only 50
        // of its rows were wanted, and the next round must execute it again from the start.
        State.PauseTiming();
        Chain.Client.Close();
        Chain.Query.Close();
        State.ResumeTiming();
    }
}
BENCHMARK(BM_ProviderFirstPacketOfAMillion)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("kind")
    ->Unit(benchmark::kMillisecond);

void BM_ApplyUpdatesWhereAll(benchmark::State& State) {
    if (Missing(State))
        return;
    const int Kind = static_cast<int>(State.range(0));
    TChain Chain(
        Kind, QStringLiteral("select * from %1 where i1 < %2 order by i1").arg(TableOf(Kind)).arg(ApplyRows));
    // The client stays open for all rounds, so the initial fetch is not timed and each round edits
    // the same rows.
    Chain.Client.Open();
    int Round = 0;
    for (auto _ : State) {
        State.PauseTiming();
        // The round number goes into the text, \"rodada 1\" and then \"rodada 2\", so every post
        // is a real change. With a fixed text, rounds after the first would have nothing new to
        // write.
        ++Round;
        TField* V1 = Chain.Client.FieldByName(QStringLiteral("v1"));
        for (Chain.Client.First(); !Chain.Client.Eof(); Chain.Client.Next()) {
            Chain.Client.Edit();
            V1->SetAsString(QStringLiteral("rodada %1").arg(Round));
            Chain.Client.Post();
        }
        State.ResumeTiming();
        // Zero is the number of errors tolerated, and the result is the number met, so anything
        // but 0 fails the run.
        if (Chain.Client.ApplyUpdates(0) != 0)
            State.SkipWithError("ApplyUpdates reported errors");
    }
    State.SetItemsProcessed(State.iterations() * ApplyRows);
}
BENCHMARK(BM_ApplyUpdatesWhereAll)->Arg(0)->Arg(1)->Arg(2)->ArgName("kind")->Unit(benchmark::kMillisecond);

}  // namespace
