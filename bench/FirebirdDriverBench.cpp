// Firebird driver on the embedded engine: forward-only fetch of 100,000 rows x 10 columns
// (INTEGER, BIGINT, NUMERIC(15,2), VARCHAR(40), TIMESTAMP) through the driver in rowsets of 50,
// against libfbclient's own fetch of the same query reading the columns in their message form;
// and a prepared insert of 10,000 such rows in one transaction. Rows/s for each. The database is
// WIN1252, the connections UTF8, as the suite runs them. The engine keeps its locks and temporary
// files in the run's private folder unless FIREBIRD_LOCK and FIREBIRD_TMP say otherwise.
#include <benchmark/benchmark.h>
#include <firebird/Interface.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <cstring>
#include <vector>

#include "bench/support/DriverBench.h"
#include "platform/db/drivers/Driver.h"

namespace {

using namespace dbdriver;

constexpr int FetchRows = 100000;
constexpr int InsertRows = 10000;

QString TempFolder() {
    return qEnvironmentVariable("TMPDIR", QDir::tempPath());
}

QString DatabasePath(const char* Name) {
    const QString Folder = TempFolder();
    for (const char* Variable : {"FIREBIRD_LOCK", "FIREBIRD_TMP"}) {
        if (!qEnvironmentVariableIsSet(Variable)) {
            const QString Path = QDir(Folder).filePath(QString::fromLatin1(Variable).toLower());
            QDir().mkpath(Path);
            qputenv(Variable, QFile::encodeName(Path));
        }
    }
    return QDir(Folder).filePath(QString::fromLatin1(Name));
}

std::unique_ptr<TDriverConnection> Open(const QString& Path, bool Create = false) {
    return Connect({{QStringLiteral("DriverID"), QStringLiteral("FB")},
                    {QStringLiteral("Database"), Path},
                    {QStringLiteral("User_Name"), QStringLiteral("SYSDBA")},
                    {QStringLiteral("CharacterSet"), Create ? QStringLiteral("WIN1252") : QStringLiteral("UTF8")},
                    {QStringLiteral("CreateDatabase"), Create ? QStringLiteral("True") : QStringLiteral("False")}});
}

// A new database with the table.
std::unique_ptr<TDriverConnection> CreateDatabase(const QString& Path) {
    QFile::remove(Path);
    Open(Path, true)->ExecuteDirect(
        QStringLiteral("create table t (i1 integer, i2 bigint, n1 numeric(15,2), n2 numeric(15,2), "
                       "v1 varchar(40), v2 varchar(40), d1 timestamp, d2 timestamp, i3 integer, n3 numeric(15,2))"),
        nullptr);
    return Open(Path);
}

const QString Insert = QStringLiteral("insert into t values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
const QString SelectAll = QStringLiteral("select * from t");

// The fetch table, filled once per program run.
const QString& FetchDatabase() {
    static const QString Path = [] {
        const QString P = DatabasePath("fetch.fdb");
        auto Db = CreateDatabase(P);
        Db->ExecuteDirect(
            QStringLiteral("execute block as declare i integer = 0; begin while (i < %1) do begin "
                           "insert into t values (:i, :i * 1000003, :i + 0.25, :i + 0.25, 'Cliente número ' || :i, "
                           "'Rua das Acácias, ' || mod(:i, 977), dateadd(:i minute to timestamp '2023-03-15 00:00'), "
                           "dateadd(:i minute to timestamp '2023-03-15 00:00'), mod(:i, 13), :i + 0.25); "
                           "i = i + 1; end end")
                .arg(FetchRows),
            nullptr);
        return P;
    }();
    return Path;
}

void BM_DriverFetch(benchmark::State& State) {
    auto Db = Open(FetchDatabase());
    driverbench::ForwardFetch(State, *Db, SelectAll, 50, FetchRows);
}
BENCHMARK(BM_DriverFetch)->Unit(benchmark::kMillisecond);

void BM_RawFetch(benchmark::State& State) {
    namespace fb = Firebird;
    const QByteArray File = QFile::encodeName(FetchDatabase());
    fb::IMaster* Master = fb::fb_get_master_interface();
    fb::ThrowStatusWrapper St(Master->getStatus());
    try {
        fb::IXpbBuilder* Dpb = Master->getUtilInterface()->getXpbBuilder(&St, fb::IXpbBuilder::DPB, nullptr, 0);
        Dpb->insertString(&St, isc_dpb_user_name, "SYSDBA");
        Dpb->insertString(&St, isc_dpb_lc_ctype, "UTF8");
        fb::IProvider* Provider = Master->getDispatcher();
        fb::IAttachment* Att =
            Provider->attachDatabase(&St, File.constData(), Dpb->getBufferLength(&St), Dpb->getBuffer(&St));
        Dpb->dispose();
        fb::ITransaction* Tr = Att->startTransaction(&St, 0, nullptr);
        fb::IStatement* Stmt = Att->prepare(&St, Tr, 0, "select * from t", SQL_DIALECT_V6, 0);
        fb::IMessageMetadata* Meta = Stmt->getOutputMetadata(&St);
        std::vector<unsigned char> Row(Meta->getMessageLength(&St));
        const unsigned Count = Meta->getCount(&St);
        std::vector<unsigned> Offsets(Count);
        std::vector<unsigned> Types(Count);
        for (unsigned I = 0; I < Count; ++I) {
            Offsets[I] = Meta->getOffset(&St, I);
            Types[I] = Meta->getType(&St, I);
        }
        for (auto _ : State) {
            fb::IResultSet* Cursor = Stmt->openCursor(&St, Tr, nullptr, nullptr, Meta, 0);
            Int64 Rows = 0;
            while (Cursor->fetchNext(&St, Row.data()) == fb::IStatus::RESULT_OK) {
                for (unsigned I = 0; I < Count; ++I) {
                    const unsigned char* P = Row.data() + Offsets[I];
                    if (Types[I] == SQL_VARYING) {
                        std::uint16_t Length = 0;
                        std::memcpy(&Length, P, sizeof Length);
                        benchmark::DoNotOptimize(P + 2);
                        benchmark::DoNotOptimize(Length);
                    } else {
                        std::int64_t Value = 0;
                        std::memcpy(&Value, P, Types[I] == SQL_LONG ? 4 : 8);
                        benchmark::DoNotOptimize(Value);
                    }
                }
                ++Rows;
            }
            Cursor->close(&St);
            if (Rows != FetchRows) {
                State.SkipWithError("rows missing");
            }
        }
        Meta->release();
        Stmt->free(&St);
        Tr->commit(&St);
        Att->detach(&St);
        Provider->release();
    } catch (const fb::FbException&) {
        State.SkipWithError("libfbclient error");
    }
    St.dispose();
    State.SetItemsProcessed(State.iterations() * FetchRows);
}
BENCHMARK(BM_RawFetch)->Unit(benchmark::kMillisecond);

void BM_DriverPreparedInsert(benchmark::State& State) {
    auto Db = CreateDatabase(DatabasePath("insert.fdb"));
    driverbench::PreparedInsert(State, *Db, Insert, QStringLiteral("delete from t"), InsertRows, dtBCD);
}
BENCHMARK(BM_DriverPreparedInsert)->Unit(benchmark::kMillisecond);

}  // namespace
