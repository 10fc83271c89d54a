// The dataset provider on SQLite and embedded Firebird, tables of 100,000 rows x 10 columns:
// every row fetched into a client dataset through the provider, against a forward-only TFDQuery
// scan of the same rows in the same run; 10,000 changed rows applied (all fields in the WHERE);
// the first packet of 50 rows of a 1,000,000-row query. Rows/s where it counts rows.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QString>

#include "bench/support/DriverBench.h"
#include "platform/classes/StringList.h"
#include "platform/db/DBClient.h"
#include "platform/db/FDConnection.h"
#include "platform/db/FDQuery.h"
#include "platform/db/Fields.h"
#include "platform/db/Provider.h"
#include "platform/db/drivers/Driver.h"

namespace {

using namespace dbdriver;

constexpr int TableRows = 100000;
constexpr int ApplyRows = 10000;

QString TempFile(const QString& Name) {
    return QDir(qEnvironmentVariable("TMPDIR", QDir::tempPath())).filePath(Name);
}

const char* const Columns =
    "(i1 integer not null primary key, i2 bigint, n1 numeric(15,2), n2 numeric(15,2), "
    "v1 varchar(40), v2 varchar(40), d1 timestamp, d2 timestamp, i3 integer, n3 numeric(15,2))";

// The connection parameters of a filled database of kind 0 (SQLite) or 1 (Firebird), made once.
QString DatabaseParams(int Kind) {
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
        for (const char* Variable : {"FIREBIRD_LOCK", "FIREBIRD_TMP"}) {
            if (!qEnvironmentVariableIsSet(Variable)) {
                const QString Path = TempFile(QString::fromLatin1(Variable).toLower());
                QDir().mkpath(Path);
                qputenv(Variable, QFile::encodeName(Path));
            }
        }
        const QString Path = TempFile(QStringLiteral("provider.fdb"));
        QFile::remove(Path);
        auto Db = Connect({{QStringLiteral("DriverID"), QStringLiteral("FB")},
                           {QStringLiteral("Database"), Path},
                           {QStringLiteral("User_Name"), QStringLiteral("SYSDBA")},
                           {QStringLiteral("CharacterSet"), QStringLiteral("UTF8")},
                           {QStringLiteral("CreateDatabase"), QStringLiteral("True")}});
        Db->ExecuteDirect(QStringLiteral("create table t ") + QString::fromLatin1(Columns), nullptr);
        Db.reset();
        Db = Connect({{QStringLiteral("DriverID"), QStringLiteral("FB")},
                      {QStringLiteral("Database"), Path},
                      {QStringLiteral("User_Name"), QStringLiteral("SYSDBA")},
                      {QStringLiteral("CharacterSet"), QStringLiteral("UTF8")}});
        driverbench::FillTable(*Db, QStringLiteral("insert into t values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                               TableRows, dtBCD);
        return QStringLiteral("DriverID=FB\nUser_Name=SYSDBA\nCharacterSet=UTF8\nDatabase=") + Path;
    }();
    return Kind == 0 ? SQLite : Firebird;
}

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
    TFDConnection Db;
    Db.Params()->SetText(DatabaseParams(static_cast<int>(State.range(0))));
    TFDQuery Query;
    Query.SetConnection(&Db);
    Query.FetchOptions()->SetUnidirectional(true);
    Query.SQL()->SetText(QStringLiteral("select * from t"));
    for (auto _ : State) {
        Query.Open();
        Int64 Count = 0;
        for (; !Query.Eof(); Query.Next()) {
            for (Integer I = 0; I < Query.FieldCount(); ++I)
                benchmark::DoNotOptimize(Query.Fields()->Fields(I)->Value());
            ++Count;
        }
        Query.Close();
        benchmark::DoNotOptimize(Count);
    }
    State.SetItemsProcessed(State.iterations() * TableRows);
}
BENCHMARK(BM_QueryForwardOnlyScan)->Arg(0)->Arg(1)->ArgName("fb")->Unit(benchmark::kMillisecond);

void BM_ProviderFetchAll(benchmark::State& State) {
    TChain Chain(static_cast<int>(State.range(0)), QStringLiteral("select * from t"));
    for (auto _ : State) {
        Chain.Client.Open();
        benchmark::DoNotOptimize(Chain.Client.RecordCount());
        Chain.Client.Close();
    }
    State.SetItemsProcessed(State.iterations() * TableRows);
}
BENCHMARK(BM_ProviderFetchAll)->Arg(0)->Arg(1)->ArgName("fb")->Unit(benchmark::kMillisecond);

void BM_ProviderFirstPacketOfAMillion(benchmark::State& State) {
    TChain Chain(static_cast<int>(State.range(0)),
                 QStringLiteral("select a.* from t a cross join (select i1 from t where i1 < 10) b"));
    Chain.Client.SetPacketRecords(50);
    for (auto _ : State) {
        Chain.Client.Open();
        benchmark::DoNotOptimize(Chain.Client.RecordCount());
        State.PauseTiming();
        Chain.Client.Close();
        Chain.Query.Close();
        State.ResumeTiming();
    }
}
BENCHMARK(BM_ProviderFirstPacketOfAMillion)->Arg(0)->Arg(1)->ArgName("fb")->Unit(benchmark::kMillisecond);

void BM_ApplyUpdatesWhereAll(benchmark::State& State) {
    TChain Chain(static_cast<int>(State.range(0)),
                 QStringLiteral("select * from t where i1 < %1 order by i1").arg(ApplyRows));
    Chain.Client.Open();
    int Round = 0;
    for (auto _ : State) {
        State.PauseTiming();
        ++Round;
        TField* V1 = Chain.Client.FieldByName(QStringLiteral("v1"));
        for (Chain.Client.First(); !Chain.Client.Eof(); Chain.Client.Next()) {
            Chain.Client.Edit();
            V1->SetAsString(QStringLiteral("rodada %1").arg(Round));
            Chain.Client.Post();
        }
        State.ResumeTiming();
        if (Chain.Client.ApplyUpdates(0) != 0)
            State.SkipWithError("ApplyUpdates reported errors");
    }
    State.SetItemsProcessed(State.iterations() * ApplyRows);
}
BENCHMARK(BM_ApplyUpdatesWhereAll)->Arg(0)->Arg(1)->ArgName("fb")->Unit(benchmark::kMillisecond);

}  // namespace
