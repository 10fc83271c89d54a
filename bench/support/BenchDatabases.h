#pragma once
// The databases the driver and component benchmarks read and write, one per backend, each holding
// the 10-column table (i1 integer, i2 bigint, n1/n2 NUMERIC(15,2), v1/v2 VARCHAR(40), d1/d2
// TIMESTAMP, i3 integer, n3 NUMERIC(15,2)) filled once per program run with FetchRows rows:
// an SQLite file and an embedded Firebird file in the run's private folder, and a schema of the
// run's own on the PostgreSQL server of scripts/test-env (TARNEX_TEST_PG), dropped at its end.
#include <libpq-fe.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <cstring>
#include <memory>

#include "bench/support/DriverBench.h"
#include "tests/support/PgConninfo.h"
#include "platform/db/drivers/Driver.h"

namespace benchdb {

inline constexpr int FetchRows = 100000;

inline QString TempFolder() {
    return qEnvironmentVariable("TMPDIR", QDir::tempPath());
}

// --- SQLite ------------------------------------------------------------------------------------

inline const char* const SQLiteTable =
    "CREATE TABLE IF NOT EXISTS t (i1 INTEGER, i2 BIGINT, n1 NUMERIC(15,2), n2 NUMERIC(15,2), "
    "v1 VARCHAR(40), v2 VARCHAR(40), d1 TIMESTAMP, d2 TIMESTAMP, i3 INTEGER, n3 NUMERIC(15,2))";

inline QString SQLitePath(const char* Name) {
    return QDir(TempFolder()).filePath(QString::fromLatin1(Name));
}

inline dbdriver::TDriverParams SQLiteParams(const QString& Path) {
    return {{QStringLiteral("DriverID"), QStringLiteral("SQLite")}, {QStringLiteral("Database"), Path}};
}

// A connection to the file at Path (created when missing) with the table.
inline std::unique_ptr<dbdriver::TDriverConnection> SQLiteDatabase(const QString& Path) {
    auto Db = dbdriver::Connect(SQLiteParams(Path));
    Db->ExecuteDirect(QString::fromLatin1(SQLiteTable), nullptr);
    return Db;
}

// The file with the table filled.
inline const QString& SQLiteFetchFile() {
    static const QString Path = [] {
        const QString P = SQLitePath("fetch.sdb");
        driverbench::FillTable(*SQLiteDatabase(P), QStringLiteral("INSERT INTO t VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                               FetchRows, dtBCD);
        return P;
    }();
    return Path;
}

// --- Firebird (embedded) -----------------------------------------------------------------------

// A file of the run's folder; the engine's locks and temporary files go there too unless
// FIREBIRD_LOCK and FIREBIRD_TMP say otherwise.
inline QString FirebirdPath(const char* Name) {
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

// The driver's parameters for the file: SYSDBA, UTF8 (a new database is WIN1252, as the suite's).
inline dbdriver::TDriverParams FirebirdParams(const QString& Path, bool Create = false) {
    return {{QStringLiteral("DriverID"), QStringLiteral("FB")},
            {QStringLiteral("Database"), Path},
            {QStringLiteral("User_Name"), QStringLiteral("SYSDBA")},
            {QStringLiteral("CharacterSet"), Create ? QStringLiteral("WIN1252") : QStringLiteral("UTF8")},
            {QStringLiteral("CreateDatabase"), Create ? QStringLiteral("True") : QStringLiteral("False")}};
}

// The parameters of FirebirdParams(Path) that open it, set on a platform connection (a
// TFDConnection or one of its descendants; platform/classes/StringList.h included by the caller).
template <class TConexao>
inline void ConfigurarFirebird(TConexao& Db, const QString& Path) {
    const dbdriver::TDriverParams P = FirebirdParams(Path);
    for (const char* Name : {"DriverID", "Database", "User_Name", "CharacterSet"}) {
        Db.Params()->SetValue(QString::fromLatin1(Name), P.Value(QString::fromLatin1(Name)));
    }
}

// A new database at Path with the table, and a connection to it.
inline std::unique_ptr<dbdriver::TDriverConnection> FirebirdDatabase(const QString& Path) {
    QFile::remove(Path);
    dbdriver::Connect(FirebirdParams(Path, true))
        ->ExecuteDirect(
            QStringLiteral("create table t (i1 integer, i2 bigint, n1 numeric(15,2), n2 numeric(15,2), "
                           "v1 varchar(40), v2 varchar(40), d1 timestamp, d2 timestamp, i3 integer, "
                           "n3 numeric(15,2))"),
            nullptr);
    return dbdriver::Connect(FirebirdParams(Path));
}

// The file with the table filled.
inline const QString& FirebirdFetchFile() {
    static const QString Path = [] {
        const QString P = FirebirdPath("fetch.fdb");
        FirebirdDatabase(P)->ExecuteDirect(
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

// --- PostgreSQL --------------------------------------------------------------------------------

// The SQL that creates the schema Name with the tables leitura (FetchRows rows) and escrita
// (empty), leaving it the search path.
inline QString PgSchemaSQL(const QString& Name) {
    return QStringLiteral("CREATE SCHEMA %1; SET search_path TO %1; CREATE TABLE leitura %2; "
                          "CREATE TABLE escrita %2; INSERT INTO leitura SELECT g, g * 1000003::bigint, g + 0.25, "
                          "g + 0.25, 'Cliente número ' || g, 'Rua das Acácias, ' || g % 977, "
                          "timestamp '2023-03-15' + g * interval '1 minute', "
                          "timestamp '2023-03-15' + g * interval '1 minute', g % 13, g + 0.25 "
                          "FROM generate_series(0, %3) g")
        .arg(Name,
             QStringLiteral("(i1 integer, i2 bigint, n1 numeric(15,2), n2 numeric(15,2), v1 varchar(40), "
                            "v2 varchar(40), d1 timestamp, d2 timestamp, i3 integer, n3 numeric(15,2))"))
        .arg(FetchRows - 1);
}

// The run's schema with the tables leitura (filled) and escrita (empty), or an empty name when
// there is no server.
struct TPgSchema {
    QString Name;
    // The local server through its Unix socket when the test environment offers it, else by TCP.
    QByteArray Conninfo = qEnvironmentVariableIsEmpty("TARNEX_TEST_PG_LOCAL") ? qgetenv("TARNEX_TEST_PG")
                                                                               : qgetenv("TARNEX_TEST_PG_LOCAL");

    TPgSchema() {
        if (Conninfo.isEmpty()) {
            return;
        }
        PGconn* Conn = PQconnectdb(Conninfo.constData());
        if (PQstatus(Conn) == CONNECTION_OK) {
            Name = QStringLiteral("bench_%1").arg(getpid());
            const QByteArray SQL = PgSchemaSQL(Name).toUtf8();
            PGresult* R = PQexec(Conn, SQL.constData());
            if (PQresultStatus(R) != PGRES_COMMAND_OK) {
                Name.clear();
            }
            PQclear(R);
        }
        PQfinish(Conn);
    }
    ~TPgSchema() {
        if (Name.isEmpty()) {
            return;
        }
        PGconn* Conn = PQconnectdb(Conninfo.constData());
        PQclear(PQexec(Conn, ("DROP SCHEMA " + Name.toUtf8() + " CASCADE").constData()));
        PQfinish(Conn);
    }
    TPgSchema(const TPgSchema&) = delete;
    TPgSchema& operator=(const TPgSchema&) = delete;

    QByteArray SearchPath() const { return "SET search_path TO " + Name.toUtf8(); }
};

inline const TPgSchema& PgSchema() {
    static const TPgSchema S;
    return S;
}

// The driver's parameters from the libpq connection string.
inline dbdriver::TDriverParams PgParams() {
    return testutil::PgParamsFromConninfo(PgSchema().Conninfo)
        .value_or(dbdriver::TDriverParams{{QStringLiteral("DriverID"), QStringLiteral("PG")}});
}

// False, with the benchmark marked in error, when there is no server.
inline bool PgReady(benchmark::State& State) {
    if (PgSchema().Name.isEmpty()) {
        State.SkipWithError("sem servidor PostgreSQL: inicie scripts/test-env e carregue TARNEX_TEST_PG");
        return false;
    }
    return true;
}

}  // namespace benchdb
