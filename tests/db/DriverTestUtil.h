#pragma once
// Helpers of the driver backends' tests: errors raised, rows fetched, values compared.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <cstring>

#include <QDate>
#include <QFile>
#include <QStringList>
#include <functional>
#include <memory>
#include <span>
#include <thread>

#include "platform/db/drivers/Driver.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FmtBcd.h"
#include "platform/rtl/Variant.h"
#include "tests/support/PgConninfo.h"
#include "tests/support/TestUtil.h"

namespace drivertest {

// The test server's connection parameters, from its libpq connection string.
inline dbdriver::TDriverParams PGServerParams() {
    dbdriver::TDriverParams Params{{QStringLiteral("DriverID"), QStringLiteral("PG")}};
    const QByteArray Conninfo = qgetenv("TARNEX_TEST_PG");
    if (Conninfo.isEmpty()) {
        ADD_FAILURE() << "TARNEX_TEST_PG is not set: run the tests through scripts/test, or start "
                         "scripts/test-env and load its variables with eval \"$(scripts/test-env env)\"";
        return Params;
    }
    QString Error;
    if (auto Parsed = testutil::PgParamsFromConninfo(Conninfo, &Error)) {
        return *Parsed;
    }
    ADD_FAILURE() << "TARNEX_TEST_PG: " << Error.toStdString();
    return Params;
}

// The FD components' connection parameters (Params text) of the test server.
inline QString PGConnectionText() {
    const dbdriver::TDriverParams PG = PGServerParams();
    QStringList Lines{QStringLiteral("DriverID=PG")};
    for (const char* Name : {"Server", "Port", "Database", "User_Name", "Password"})
        Lines << QString::fromLatin1(Name) + QLatin1Char('=') + PG.Value(QString::fromLatin1(Name));
    return Lines.join(QLatin1Char('\n'));
}

// Creates the embedded Firebird database File (UTF8), replacing one of that name; the FD
// components' connection parameters (Params text) to open it.
inline QString NewFBDatabase(const QString& File) {
    QFile::remove(File);
    dbdriver::Connect({{QStringLiteral("DriverID"), QStringLiteral("FB")},
                       {QStringLiteral("Database"), File},
                       {QStringLiteral("User_Name"), QStringLiteral("SYSDBA")},
                       {QStringLiteral("CreateDatabase"), QStringLiteral("True")},
                       {QStringLiteral("CharacterSet"), QStringLiteral("UTF8")}});
    return QStringLiteral("DriverID=FB\nUser_Name=SYSDBA\nCharacterSet=UTF8\nDatabase=") + File;
}

// Resident memory of this process in bytes.
inline qint64 ResidentBytes() {
    const QByteArray Status = testutil::ReadAll(QStringLiteral("/proc/self/statm"));
    const QList<QByteArray> Fields = Status.split(' ');
    return Fields.size() > 1 ? Fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

// The message of the EDatabaseError Body raised (a failure when it raised none).
inline QString DatabaseErrorOf(const std::function<void()>& Body) {
    try {
        Body();
    } catch (const EDatabaseError& E) {
        return E.Message();
    }
    ADD_FAILURE() << "no database error";
    return QString();
}

// Runs Body and hands back the driver error it raised.
inline dbdriver::EDriverError ErrorOf(const std::function<void()>& Body) {
    try {
        Body();
    } catch (const dbdriver::EDriverError& E) {
        return E;
    }
    ADD_FAILURE() << "no driver error";
    return dbdriver::EDriverError::Layer(QString(), 0, QString());
}

inline std::vector<TRecordValues> FetchAll(dbdriver::TDriverStatement& Statement) {
    std::vector<TRecordValues> Rows;
    while (Statement.Fetch(Rows, 100) > 0) {
    }
    return Rows;
}

// Prepares, executes and fetches SQL in a read-only transaction of its own.
inline std::vector<TRecordValues> Select(dbdriver::TDriverConnection& Connection, const QString& SQL,
                                         const std::vector<dbdriver::TParamValue>& Values = {}) {
    auto Transaction = Connection.NewTransaction();
    Transaction->Start({.ReadOnly = true});
    auto Statement = Connection.NewStatement();
    Statement->Prepare(SQL, Transaction.get());
    Statement->Execute(*Transaction, Values);
    std::vector<TRecordValues> Rows = FetchAll(*Statement);
    Transaction->Commit();
    return Rows;
}

// Same neutral form and value (dates to the nanosecond of a day, TBcd by value and scale).
inline void ExpectSame(const QVariant& Actual, const QVariant& Expected) {
    ASSERT_EQ(Actual.metaType(), Expected.metaType())
        << Actual.metaType().name() << " / " << Expected.metaType().name();
    if (Expected.metaType() == QMetaType::fromType<TDateTime>()) {
        EXPECT_NEAR(Actual.value<TDateTime>().Value, Expected.value<TDateTime>().Value, 1e-9);
    } else if (Expected.metaType() == QMetaType::fromType<TBcd>()) {
        EXPECT_EQ(rtl::BcdToStr(Actual.value<TBcd>()), rtl::BcdToStr(Expected.value<TBcd>()));
        EXPECT_EQ(Actual.value<TBcd>().Scale, Expected.value<TBcd>().Scale);
    } else if (Expected.metaType() == QMetaType::fromType<Currency>()) {
        EXPECT_EQ(Actual.value<Currency>(), Expected.value<Currency>());
    } else {
        EXPECT_EQ(Actual, Expected);
    }
}

// A column as Prepare should describe it: from the same-named column of Table (empty: an
// expression, of no table).
struct TColumnExpect {
    const char* Name;
    TFDDataType Type;
    Integer Size, Precision, Scale;
    bool Nullable, FixedLen, InKey;
    bool ReadOnly = false;
    const char* Table = "t";
};

// The first columns of Columns, one by one.
inline void ExpectColumns(const std::vector<dbdriver::TColumnDesc>& Columns, std::span<const TColumnExpect> Expected) {
    ASSERT_GE(Columns.size(), Expected.size());
    for (std::size_t I = 0; I < Expected.size(); ++I) {
        const TColumnExpect& E = Expected[I];
        const dbdriver::TColumnDesc& C = Columns[I];
        SCOPED_TRACE(E.Name);
        EXPECT_EQ(C.Name, QString::fromUtf8(E.Name));
        EXPECT_EQ(C.DataType, E.Type);
        EXPECT_EQ(C.Size, E.Size);
        EXPECT_EQ(C.Precision, E.Precision);
        EXPECT_EQ(C.Scale, E.Scale);
        EXPECT_EQ(C.Nullable, E.Nullable);
        EXPECT_EQ(C.FixedLen, E.FixedLen);
        EXPECT_EQ(C.InKey, E.InKey);
        EXPECT_EQ(C.ReadOnly, E.ReadOnly);
        EXPECT_EQ(C.OriginTable, QString::fromUtf8(E.Table));
        EXPECT_EQ(C.OriginColumn, *E.Table ? QString::fromUtf8(E.Name) : QString());
    }
}

// Fetches Cursor, open on the integers 1 to 2500 in order, in rowsets of 1000, running Between(n)
// after the n-th rowset: three rowsets with every row, then nothing more to fetch.
inline void ExpectRowsetsOf2500(dbdriver::TDriverStatement& Cursor, const std::function<void(int)>& Between) {
    std::vector<TRecordValues> Rows;
    std::vector<Integer> Sizes;
    while (const Integer Got = Cursor.Fetch(Rows, 1000)) {
        Sizes.push_back(Got);
        Between(static_cast<int>(Sizes.size()));
    }
    EXPECT_EQ(Sizes, (std::vector<Integer>{1000, 1000, 500}));
    EXPECT_FALSE(Cursor.CursorOpen());
    ASSERT_EQ(Rows.size(), 2500u);
    for (int I = 0; I < 2500; ++I) {
        ASSERT_EQ(Rows[I][0], QVariant(I + 1));
    }
    EXPECT_EQ(Cursor.Fetch(Rows, 10), 0);
}

// FetchInto writes the rows from its start over whatever they held (other types, other slot
// counts), drops the rows it did not reach and leaves those before its start alone; exact numbers
// asked as dtCurrency come as Currency where one holds them, and the next Execute forgets it.
inline void ExpectFetchIntoReusesRowsAndDeliversAskedTypes(dbdriver::TDriverConnection& Db) {
    using namespace dbdriver;
    Db.ExecuteDirect(QStringLiteral("create table f (id integer, n numeric(18,2), v varchar(10))"), nullptr);
    for (const char* Row : {"1, 12.5, 'um'", "2, null, null", "3, -0.01, 'três'", "4, 123456789012.34, 'quatro'",
                            "5, 1000000000000000, 'cinco'", "6, 9100000000000.25, 'seis'"}) {
        Db.ExecuteDirect(QStringLiteral("insert into f values (%1)").arg(QString::fromUtf8(Row)), nullptr);
    }
    const auto Money = [](Int64 Raw) { return QVariant::fromValue(Currency::FromRaw(Raw)); };
    const auto Exact = [](const char* Text) { return QVariant::fromValue(rtl::StrToBcd(QString::fromUtf8(Text))); };
    auto Transaction = Db.NewTransaction();
    Transaction->Start({.ReadOnly = true});
    auto Statement = Db.NewStatement();
    Statement->Prepare(QStringLiteral("select id, n, v from f order by id"), Transaction.get());
    Statement->Execute(*Transaction, {});
    Statement->SetFetchTypes({dtUnknown, dtCurrency});
    const TRecordValues Stale = {QStringLiteral("velho"), 3.5, 99, Money(10000)};
    std::vector<TRecordValues> Rows = {{QStringLiteral("antes")}, Stale, {QVariant()}, Stale};
    const auto ExpectRows = [&](const std::vector<TRecordValues>& Expected) {
        ASSERT_EQ(Rows.size(), Expected.size());
        for (std::size_t R = 0; R < Rows.size(); ++R) {
            ASSERT_EQ(Rows[R].size(), Expected[R].size()) << "row " << R;
            for (std::size_t C = 0; C < Rows[R].size(); ++C) {
                SCOPED_TRACE(testing::Message() << "row " << R << " column " << C);
                ExpectSame(Rows[R][C], Expected[R][C]);
            }
        }
    };
    EXPECT_EQ(Statement->FetchInto(Rows, 1, 2), 2);
    ExpectRows({{QStringLiteral("antes")}, {1, Money(125000), QStringLiteral("um")}, {2, QVariant(), QVariant()}});
    // A number beyond a Currency stays a TBcd; the rows run past the old ones.
    EXPECT_EQ(Statement->FetchInto(Rows, 0, 10), 4);
    ExpectRows({{3, Money(-100), QStringLiteral("três")},
                {4, Money(1234567890123400), QStringLiteral("quatro")},
                {5, Exact("1000000000000000,00"), QStringLiteral("cinco")},
                {6, Money(91000000000002500), QStringLiteral("seis")}});
    EXPECT_FALSE(Statement->CursorOpen());
    EXPECT_EQ(Statement->FetchInto(Rows, 1, 10), 0);
    ASSERT_EQ(Rows.size(), 1u);

    Statement->Execute(*Transaction, {});
    Rows.clear();
    EXPECT_EQ(Statement->Fetch(Rows, 1), 1);
    ExpectRows({{1, Exact("12,50"), QStringLiteral("um")}});
    Statement->CloseCursor();
    Transaction->Commit();
}

// Transaction state refused with TransactionState: commit, savepoint and execute when inactive,
// a second transaction of the connection, a second start, autocommit while one is active, and a
// transaction of Other's.
inline void ExpectTransactionStateChecked(dbdriver::TDriverConnection& Db, dbdriver::TDriverConnection& Other) {
    using namespace dbdriver;
    auto First = Db.NewTransaction();
    auto Second = Db.NewTransaction();
    auto Statement = Db.NewStatement();
    Statement->Prepare(QStringLiteral("SELECT 1"), nullptr);
    const struct {
        const char* What;
        std::function<void()> Body;
    } Refused[] = {
        {"commit inactive", [&] { First->Commit(); }},
        {"savepoint inactive", [&] { First->Savepoint(QStringLiteral("a")); }},
        {"execute inactive", [&] { Statement->Execute(*First, {}); }},
        {"second start",
         [&] {
             First->Start({});
             Second->Start({});
         }},
        {"start twice", [&] { First->Start({}); }},
        {"autocommit while active", [&] { Db.ExecuteDirect(QStringLiteral("SELECT 1"), nullptr); }},
    };
    for (const auto& Case : Refused) {
        EXPECT_EQ(ErrorOf(Case.Body).FDCode(), code::TransactionState) << Case.What;
    }
    First->Rollback();
    auto Foreign = Other.NewTransaction();
    Foreign->Start({});
    EXPECT_EQ(ErrorOf([&] { Statement->Execute(*Foreign, {}); }).Message(),
              QStringLiteral("[Tarnex][%1]-104. A transação pertence a outra conexão").arg(Db.DriverID()));
    Foreign->Rollback();
}

// A value written through a prepared INSERT into a column of the declared type and read back.
struct TRoundTrip {
    const char* Declared;
    dbdriver::TParamValue In;
    QVariant Out;  // invalid: null
};

// Values of the round-trip tables: a timestamp with milliseconds, one before 1899-12-30, a day, the
// last millisecond of a day, every byte value, a text holding NUL.
struct TSampleValues {
    QVariant Stamp = rtl::VarFromDateTime(rtl::EncodeDateTime(2024, 2, 29, 13, 45, 10, 123));
    QVariant Old = rtl::VarFromDateTime(rtl::EncodeDateTime(1850, 7, 1, 6, 30, 0, 0));
    QVariant Day = rtl::VarFromDateTime(rtl::EncodeDate(2024, 2, 29));
    QVariant Late = rtl::VarFromDateTime(rtl::EncodeTime(23, 59, 59, 999));
    QByteArray AllBytes = [] {
        QByteArray Bytes;
        for (int I = 0; I < 256; ++I) {
            Bytes.append(static_cast<char>(I));
        }
        return Bytes;
    }();
    QString WithNul = QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b");
};

// Each case in a table of its own ("v1", "v2" ...).
inline void ExpectRoundTrips(dbdriver::TDriverConnection& Db, std::span<const TRoundTrip> Cases) {
    int Table = 0;
    for (const TRoundTrip& Case : Cases) {
        SCOPED_TRACE(std::string(Case.Declared) + " " + Case.Out.toString().toStdString());
        const QString Name = QStringLiteral("v%1").arg(++Table);
        Db.ExecuteDirect(QStringLiteral("CREATE TABLE %1 (x %2)").arg(Name, QString::fromUtf8(Case.Declared)),
                         nullptr);
        auto Transaction = Db.NewTransaction();
        Transaction->Start({});
        auto Insert = Db.NewStatement();
        Insert->Prepare(QStringLiteral("INSERT INTO %1 VALUES (?)").arg(Name), Transaction.get());
        EXPECT_EQ(Insert->Execute(*Transaction, {Case.In}), 1);
        Transaction->Commit();
        const std::vector<TRecordValues> Rows = Select(Db, QStringLiteral("SELECT x FROM %1").arg(Name));
        ASSERT_EQ(Rows.size(), 1u);
        if (!Case.Out.isValid()) {
            EXPECT_FALSE(Rows[0][0].isValid());
        } else {
            ExpectSame(Rows[0][0], Case.Out);
        }
    }
}

// Blobs and memos of 0, 1 and 10 MB through a table "arq" of the given column types.
inline void ExpectBlobRoundTrips(dbdriver::TDriverConnection& Db, const QString& BlobType, const QString& TextType) {
    using namespace dbdriver;
    Db.ExecuteDirect(QStringLiteral("CREATE TABLE arq (id INTEGER PRIMARY KEY, dados %1, texto %2)").arg(BlobType, TextType),
                     nullptr);
    for (const int Size : {0, 1 << 20, 10 << 20}) {
        SCOPED_TRACE(Size);
        QByteArray Bytes(Size, Qt::Uninitialized);
        for (int I = 0; I < Size; ++I) {
            Bytes[I] = static_cast<char>((I * 7 + I / 251) & 0xFF);
        }
        const QString Text = QString(Size / 4, u'ç');
        auto Transaction = Db.NewTransaction();
        Transaction->Start({});
        auto Insert = Db.NewStatement();
        Insert->Prepare(QStringLiteral("INSERT INTO arq VALUES (?, ?, ?)"), nullptr);
        Insert->Execute(*Transaction, {{dtInt32, Size}, {dtBlob, Bytes}, {dtWideMemo, Text}});
        Transaction->Commit();
        const std::vector<TRecordValues> Rows =
            Select(Db, QStringLiteral("SELECT dados, texto FROM arq WHERE id = ?"), {{dtInt32, Size}});
        ASSERT_EQ(Rows.size(), 1u);
        ASSERT_TRUE(Rows[0][0].isValid());
        EXPECT_EQ(Rows[0][0].toByteArray().size(), Size);
        EXPECT_TRUE(Rows[0][0].toByteArray() == Bytes);
        EXPECT_TRUE(Rows[0][1].toString() == Text);
    }
}

// Db freed with a transaction holding an insert into "pai (id, nome)" and a cursor open: they refuse
// with NotConnected, free safely, and the insert is gone from the database (Reopen connects again).
inline void ExpectObjectsSafeAfterTheConnectionGoes(std::unique_ptr<dbdriver::TDriverConnection> Db,
                                                    const std::function<std::unique_ptr<dbdriver::TDriverConnection>()>& Reopen) {
    using namespace dbdriver;
    const QString Count = QStringLiteral("SELECT count(*) FROM pai");
    const QVariant Before = Select(*Db, Count)[0][0];
    auto Transaction = Db->NewTransaction();
    Transaction->Start({});
    Db->ExecuteDirect(QStringLiteral("INSERT INTO pai (id, nome) VALUES (1003, 'três')"), Transaction.get());
    auto Cursor = Db->NewStatement();
    Cursor->Prepare(QStringLiteral("SELECT id FROM pai"), nullptr);
    Cursor->Execute(*Transaction, {}, {.RowsetSize = 1});
    ASSERT_TRUE(Cursor->CursorOpen());

    Db.reset();
    EXPECT_FALSE(Transaction->Active());
    EXPECT_FALSE(Cursor->Prepared());
    std::vector<TRecordValues> Rows;
    EXPECT_EQ(ErrorOf([&] { Cursor->Fetch(Rows, 1); }).FDCode(), code::NotConnected);
    EXPECT_EQ(ErrorOf([&] { Cursor->Prepare(QStringLiteral("SELECT id FROM pai"), nullptr); }).FDCode(),
              code::NotConnected);
    EXPECT_EQ(ErrorOf([&] { Transaction->Start({}); }).FDCode(), code::NotConnected);
    Cursor.reset();
    Transaction.reset();
    EXPECT_EQ(Select(*Reopen(), Count)[0][0], Before);
}

// Two threads, one after the other, insert 50 rows each into "pai (id, nome)" through one
// prepared statement of Db.
inline void ExpectTwoThreadsInTurn(dbdriver::TDriverConnection& Db) {
    using namespace dbdriver;
    auto Statement = Db.NewStatement();
    Statement->Prepare(QStringLiteral("INSERT INTO pai (id, nome) VALUES (?, ?)"), nullptr);
    for (int Round = 0; Round < 2; ++Round) {
        std::thread Worker([&, Round] {
            auto Transaction = Db.NewTransaction();
            Transaction->Start({});
            for (int I = 0; I < 50; ++I) {
                Statement->Execute(*Transaction, {{dtInt32, Round * 100 + I},
                                                  {dtWideString, QStringLiteral("t%1-%2").arg(Round).arg(I)}});
            }
            Transaction->Commit();
        });
        Worker.join();
    }
    const std::vector<TRecordValues> Rows = Select(Db, QStringLiteral("SELECT count(*), min(nome), max(nome) FROM pai"));
    EXPECT_EQ(Rows[0][0], QVariant(qint64(100)));
    EXPECT_EQ(Rows[0][1], QVariant(QStringLiteral("t0-0")));
    EXPECT_EQ(Rows[0][2], QVariant(QStringLiteral("t1-9")));
}

// A value as text for comparing across backends (exact numbers by their digits; "null").
inline QString AsText(const QVariant& Value) {
    if (!Value.isValid()) {
        return QStringLiteral("null");
    }
    if (Value.metaType() == QMetaType::fromType<TBcd>()) {
        return rtl::BcdToStr(Value.value<TBcd>());
    }
    return Value.toString();
}

// Each escape of the driver escapes' table, in tables "esc" and "esc2" written with a {d} through
// ExecuteDirect, gives the same row on every backend; a bad escape raises code 109 from Prepare
// and ExecuteDirect before anything runs.
inline void ExpectEscapesRun(dbdriver::TDriverConnection& Db) {
    using namespace dbdriver;
    Db.ExecuteDirect(
        QStringLiteral("CREATE TABLE esc (id INTEGER PRIMARY KEY, d DATE, e DATE, v VARCHAR(20), "
                       "u VARCHAR(10))"),
        nullptr);
    Db.ExecuteDirect(QStringLiteral("CREATE TABLE esc2 (id INTEGER, w VARCHAR(10))"), nullptr);
    EXPECT_EQ(
        Db.ExecuteDirect(QStringLiteral("INSERT INTO esc VALUES (1, {d '2024-01-31'}, {d '2024-03-01'}, "
                                        "'Ação-12.3', 'abc')"),
                         nullptr),
        1);
    const std::vector<TRecordValues> Rows = Select(
        Db,
        QStringLiteral("SELECT {EXTRACT(year, d)}, {EXTRACT(MONTH , d)}, {extract(day,d)}, {LENGTH(v)},\n"
                       "  {LEFT(v, 3)}, {REPLACE({REPLACE(v, '.', '')}, '-', '')}, {UCASE(u)},\n"
                       "  {fn TIMESTAMPDIFF('DAY', d, e)}, {fn TIMESTAMPDIFF('DAY', {d '2024-01-01'}, d)},\n"
                       "  {fn TIMESTAMPDIFF('DAY', d, {fn CURDATE()})}, esc2.w\n"
                       "FROM {oj esc\n  LEFT OUTER JOIN esc2 ON esc2.id = esc.id}\n"
                       "WHERE {fn LENGTH(u)} = 3 -- {comentário}"));
    ASSERT_EQ(Rows.size(), 1u);
    const QStringList Expected = {
        QStringLiteral("2024"), QStringLiteral("1"),
        QStringLiteral("31"),   QStringLiteral("9"),
        QStringLiteral("Açã"),  QStringLiteral("Ação123"),
        QStringLiteral("ABC"),  QStringLiteral("30"),
        QStringLiteral("30"),   QString::number(QDate(2024, 1, 31).daysTo(QDate::currentDate())),
        QStringLiteral("null"),
    };
    ASSERT_EQ(Rows[0].size(), static_cast<std::size_t>(Expected.size()));
    for (qsizetype I = 0; I < Expected.size(); ++I) {
        EXPECT_EQ(AsText(Rows[0][I]), Expected[I]) << "column " << I;
    }
    // Markers keep their order: from the first date to the second.
    const std::vector<TRecordValues> Days =
        Select(Db, QStringLiteral("SELECT {fn TIMESTAMPDIFF('DAY', ?, ?)} FROM esc"),
               {{dtDate, QVariant::fromValue(rtl::EncodeDate(2024, 1, 31))},
                {dtDate, QVariant::fromValue(rtl::EncodeDate(2024, 3, 1))}});
    EXPECT_EQ(AsText(Days[0][0]), QStringLiteral("30"));
    const QString Shown = QStringLiteral("[Tarnex][%1]-109. Escape inválido: {XYZ(1)}").arg(Db.DriverID());
    auto Statement = Db.NewStatement();
    EXPECT_EQ(
        ErrorOf([&] { Statement->Prepare(QStringLiteral("SELECT {XYZ(1)} FROM esc"), nullptr); }).Message(),
        Shown);
    EXPECT_EQ(ErrorOf([&] {
                  Db.ExecuteDirect(QStringLiteral("DELETE FROM esc WHERE {XYZ(1)} = 1"), nullptr);
              }).Message(),
              Shown);
    EXPECT_EQ(Select(Db, QStringLiteral("SELECT COUNT(*) FROM esc"))[0][0].toInt(), 1);
}

// A table "nums" of the numbers 1 to 100.
inline void CreateNums(dbdriver::TDriverConnection& Db) {
    using namespace dbdriver;
    Db.ExecuteDirect(QStringLiteral("CREATE TABLE nums (n INTEGER)"), nullptr);
    auto Transaction = Db.NewTransaction();
    Transaction->Start({});
    auto Insert = Db.NewStatement();
    Insert->Prepare(QStringLiteral("INSERT INTO nums VALUES (?)"), Transaction.get());
    for (int I = 1; I <= 100; ++I) {
        Insert->Execute(*Transaction, {{dtInt32, I}});
    }
    Transaction->Commit();
}

// A {LIMIT(skip, rows)} query over "nums" and the numbers it gives: First, First + 1 ...
struct TLimitRun {
    const char* SQL;
    int First, Count;
};

inline constexpr TLimitRun CommonLimitRuns[] = {
    {"select{LIMIT(40,20)} n from nums order by n", 41, 20},
    {"SELECT {limit( 40 , 20 )} n\nFROM nums\nORDER BY n; -- fim", 41, 20},
    {"select{LIMIT(0,3)} n from nums order by n", 1, 3},
    {"select{LIMIT(95,20)} n from nums order by n", 96, 5},
    {"select{LIMIT(98,0)} n from nums order by n", 99, 2},
    {"select{LIMIT(0,0)} n from nums order by n", 1, 100},
    {"select n from (select{LIMIT(40,20)} n from nums order by n) x order by n", 41, 20},
};

inline void ExpectLimitWindows(dbdriver::TDriverConnection& Db, std::span<const TLimitRun> Runs) {
    auto Transaction = Db.NewTransaction();
    for (const TLimitRun& Run : Runs) {
        SCOPED_TRACE(Run.SQL);
        // A transaction that may write: FOR UPDATE needs one.
        Transaction->Start({});
        auto Statement = Db.NewStatement();
        Statement->Prepare(QString::fromUtf8(Run.SQL), Transaction.get());
        Statement->Execute(*Transaction, {});
        const std::vector<TRecordValues> Rows = FetchAll(*Statement);
        Transaction->Commit();
        ASSERT_EQ(Rows.size(), static_cast<std::size_t>(Run.Count));
        for (int I = 0; I < Run.Count; ++I) {
            EXPECT_EQ(Rows[I][0].toInt(), Run.First + I);
        }
    }
}

}  // namespace drivertest
