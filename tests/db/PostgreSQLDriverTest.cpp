// The "PG" backend against the PostgreSQL server of scripts/test-env (TARNEX_TEST_PG); each test
// works in a schema of its own, dropped at its end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/db/drivers/Driver.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FmtBcd.h"
#include "platform/rtl/Variant.h"
#include "tests/db/DriverTestUtil.h"
#include "tests/support/TestUtil.h"

using namespace dbdriver;
using namespace drivertest;

namespace {

// Fixture for the PostgreSQL tests. Admin keeps the server's default search path and looks after
// the schema, while Db works inside it. They are separate sessions, so a test may break, move or
// lose Db and TearDown can still drop the schema through Admin.
class PostgreSQLDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int Counter = 0;
        // The process id keeps parallel test processes apart, and the counter does the same for
        // tests within one process, for example t_4711_1 and then t_4711_2. The name is written
        // unquoted into the SQL, so it must stay a plain lower-case identifier.
        Schema = QStringLiteral("t_%1_%2").arg(getpid()).arg(++Counter);
        Admin = Connect(PGServerParams());
        Admin->ExecuteDirect(QStringLiteral("CREATE SCHEMA %1").arg(Schema), nullptr);
        // The schema has to exist by now. The search path names no other schema, so the
        // unqualified CREATE TABLE below would have nowhere to put its tables.
        Db = Open();
        Db->ExecuteDirect(QStringLiteral("CREATE TABLE pai (id integer CONSTRAINT pk_pai PRIMARY KEY, "
                                         "nome varchar(40) CONSTRAINT uq_pai_nome UNIQUE); "
                                         "CREATE TABLE filho (id integer PRIMARY KEY, "
                                         "pai integer CONSTRAINT fk_filho_pai REFERENCES pai(id))"),
                          nullptr);
    }
    void TearDown() override {
        // Db goes first because a session still holding locks on the schema's tables would make
        // DROP SCHEMA wait. After a test that moved Db away this is a reset of an empty pointer,
        // which does nothing.
        Db.reset();
        // GoogleTest runs TearDown even when SetUp failed, so Admin may be empty if the first
        // connection was refused. In that case no schema was created and there is nothing to drop.
        if (Admin) {
            Admin->ExecuteDirect(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(Schema), nullptr);
        }
    }

    // A connection working in the test's schema.
    std::unique_ptr<TDriverConnection> Open(TDriverParams Params = PGServerParams()) {
        auto Connection = Connect(Params);
        // The path belongs to the session, so each new connection needs it set again. It is sent
        // outside any transaction of the test, because a rollback would also undo a SET made
        // inside it.
        Connection->ExecuteDirect(QStringLiteral("SET search_path TO %1").arg(Schema), nullptr);
        return Connection;
    }

    QString Schema;
    std::unique_ptr<TDriverConnection> Admin;
    std::unique_ptr<TDriverConnection> Db;
};

// --- Connecting -----------------------------------------------------------------------------------

TEST_F(PostgreSQLDriverTest, ConnectsByParamsAndRefusesWrongOnesWithOneClearError) {
    EXPECT_EQ(FindDriver(QStringLiteral("pg")).DriverID(), QStringLiteral("PG"));
    EXPECT_TRUE(Db->Connected());
    EXPECT_TRUE(Db->ServerVersion().startsWith(QLatin1String("15"))) << Db->ServerVersion().toStdString();
    EXPECT_TRUE(Db->Ping());
    EXPECT_FALSE(Db->Capabilities().MultipleTransactions);
    EXPECT_TRUE(Db->Capabilities().Savepoints);

    const QString Password = PGServerParams().Value(QStringLiteral("Password"));
    // Each entry spoils one parameter of an otherwise good set. BadParam entries expect the
    // driver's own prefixed text and no SQLSTATE, while EngineError entries expect the text of the
    // server or client library with its state. "dbname=postgres" must be taken as a literal
    // database name and not be expanded as a connection string, hence 3D000.
    const struct {
        const char* Name;
        const char* Value;
        Integer Code;
        TFDCommandExceptionKind Kind;
        const char* State;
        const char* Message;  // the whole text, or its start when it ends with "..."
    } Bad[] = {
        {"CharacterSet", "LATIN9", code::BadParam, ekOther, "",
         "[Tarnex][PG]-102. CharacterSet não suportado pelo PostgreSQL (use UTF8 ou WIN1252): LATIN9"},
        {"Port", "70000", code::BadParam, ekOther, "", "[Tarnex][PG]-102. Valor inválido para o parâmetro Port: 70000"},
        {"Password", "errada", code::EngineError, ekUserPwdInvalid, "28P01",
         "password authentication failed for user \"tarnex\""},
        {"User_Name", "ninguem", code::EngineError, ekUserPwdInvalid, "28P01",
         "password authentication failed for user \"ninguem\""},
        {"Database", "dbname=postgres", code::EngineError, ekOther, "3D000",
         "database \"dbname=postgres\" does not exist"},
        {"Server", "nao-existe.invalid", code::EngineError, ekServerGone, "08001",
         "could not translate host name \"nao-existe.invalid\" to address..."},
        {"Port", "1", code::EngineError, ekServerGone, "08001",
         "connection to server at \"127.0.0.1\", port 1 failed: Connection refused\r\nIs the server running..."},
    };
    for (const auto& Case : Bad) {
        SCOPED_TRACE(std::string(Case.Name) + "=" + Case.Value);
        // A fresh copy for each case keeps the bad value of one round out of the next.
        TDriverParams Params = PGServerParams();
        Params.SetValue(QString::fromLatin1(Case.Name), QString::fromUtf8(Case.Value));
        const EDriverError E = ErrorOf([&] { Connect(Params); });
        EXPECT_EQ(E.FDCode(), Case.Code);
        EXPECT_EQ(E.Kind(), Case.Kind);
        QString Expected = QString::fromUtf8(Case.Message);
        // The three dots are cut off and the rest is compared as a prefix. What follows in the
        // real message comes from the system's name resolver or the client library's hint, and may
        // differ between machines.
        if (Expected.endsWith(QLatin1String("..."))) {
            Expected.chop(3);
            EXPECT_TRUE(E.Message().startsWith(Expected)) << E.Message().toStdString();
        } else {
            EXPECT_EQ(E.Message(), Expected);
        }
        if (Case.Code == code::EngineError) {
            // ASSERT stops the test here on a wrong size, so the index below cannot run past the
            // end of the list.
            ASSERT_EQ(E.Errors().size(), 1u);
            EXPECT_EQ(E.Errors()[0].SQLState, QString::fromLatin1(Case.State));
        }
        // Password is the right one, read before the loop. The check therefore covers the cases
        // that spoil another parameter while the real password is in use.
        EXPECT_FALSE(E.Message().contains(Password));
    }
}

// --- Statement texts ------------------------------------------------------------------------------

TEST_F(PostgreSQLDriverTest, MarkersBecomeNumberedParametersOnlyOutsideLiteralsCommentsAndBodies) {
    // Values has one entry per marker that counts. In the first text 41 gives 42, while the marks
    // in the literal, the quoted identifier and the line comment stay as they are. A $tag$ body
    // ends at its own tag, not at $$. Backslash and doubled quotes do not close their literals.
    // Block comments nest, so the fourth text has two markers. The dollar in a$b opens no body.
    // The last text allows a closing semicolon and comment.
    const struct {
        const char* SQL;
        std::vector<TParamValue> Values;
        std::vector<QVariant> Row;
    } Cases[] = {
        {"SELECT ?::int + 1, '?', \"a?\" FROM (SELECT 'x' AS \"a?\") s -- ?\n", {{dtInt32, 41}}, {42, "?", "x"}},
        {"SELECT $$?$$, $tag$ ? $$ ? $tag$, ?::text", {{dtWideString, "p"}}, {"?", " ? $$ ? ", "p"}},
        {"SELECT E'it\\'s ?', 'a''?', ?::int", {{dtInt32, 1}}, {"it's ?", "a'?", 1}},
        {"/* outer /* inner ? */ still ? */ SELECT ?::int, ?::int", {{dtInt32, 1}, {dtInt32, 2}}, {1, 2}},
        {"SELECT a$b FROM (SELECT 5 AS a$b) s WHERE ? = 1", {{dtInt32, 1}}, {5}},
        {"SELECT 1::numeric(3,1) WHERE ?::int IS NULL;  -- fim", {{dtInt32, QVariant()}},
         {QVariant::fromValue(rtl::StrToBcd(QStringLiteral("1,0")))}},
    };
    auto Transaction = Db->NewTransaction();
    Transaction->Start({});
    auto Statement = Db->NewStatement();
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.SQL);
        // The same statement object takes the texts one after the other, so each Prepare must
        // replace the columns and parameters of the text before it.
        Statement->Prepare(QString::fromUtf8(Case.SQL), Transaction.get());
        ASSERT_EQ(Statement->Params().size(), Case.Values.size());
        // Markers are known by position, so the parameter has no name. The index is valid because
        // each case has at least one value and the ASSERT above compared the sizes.
        EXPECT_TRUE(Statement->Params()[0].Name.isEmpty());
        Statement->Execute(*Transaction, Case.Values);
        const std::vector<TRecordValues> Rows = FetchAll(*Statement);
        ASSERT_EQ(Rows.size(), 1u);
        ASSERT_EQ(Rows[0].size(), Case.Row.size());
        for (std::size_t I = 0; I < Case.Row.size(); ++I) {
            ExpectSame(Rows[0][I], Case.Row[I]);
        }
    }
    // The transaction ends before the failing texts below, which are prepared without one. A
    // syntax error inside an open transaction would put that transaction in the failed state on
    // the server.
    Transaction->Commit();

    // Texts a prepared statement refuses before the server sees them.
    const QString WithNul = QStringLiteral("DELETE FROM pai") + QChar(u'\0') + QStringLiteral(" WHERE id = 1");
    for (const QString& SQL : {QStringLiteral("  -- nada\n /* só comentário */ "), QStringLiteral("SELECT 1; SELECT 2"),
                               WithNul}) {
        EXPECT_EQ(ErrorOf([&] { Statement->Prepare(SQL, nullptr); }).FDCode(), code::StatementState)
            << SQL.toStdString();
        // Earlier rounds left this statement prepared. A refused Prepare must not leave the old
        // text in place, or a later Execute would run the wrong command.
        EXPECT_FALSE(Statement->Prepared());
    }
    // Unlike the texts above, this one gets as far as the server, so the error brings the server's
    // wording and SQLSTATE 42601 instead of the driver's StatementState.
    const EDriverError Syntax = ErrorOf([&] { Statement->Prepare(QStringLiteral("SELEC 1"), nullptr); });
    EXPECT_EQ(Syntax.Message(), QStringLiteral("syntax error at or near \"SELEC\""));
    EXPECT_EQ(Syntax.Errors()[0].SQLState, QStringLiteral("42601"));
}

TEST_F(PostgreSQLDriverTest, ExecuteDirectSendsTheTextAsWrittenAndCountsItsLastStatement) {
    // The cases build on each other, so their order matters. Two INSERTs add 1 and 2 rows and the
    // count is 2, that of the last statement. The UPDATE then touches 3 rows and the DO block adds
    // a fourth without reporting a count. CREATE TABLE AS reports 4 rows, a plain SELECT reports
    // 0, and the DELETE takes rows 2 and 4, whose text starts with ':NEW'.
    const struct {
        const char* SQL;
        Int64 Rows;
    } Cases[] = {
        {"CREATE TABLE t (a integer, b text)", 0},
        {"INSERT INTO t VALUES (1, 'um'); INSERT INTO t VALUES (2, ':NEW'), (3, '?')", 2},
        {"UPDATE t SET b = b || '!'", 3},
        {"UPDATE t SET b = 'x' WHERE a > 10", 0},
        // A body with ':NEW', '?' and ';' reaches the server untouched.
        {"do $$ begin insert into t values (4, ':NEW.a ?'); perform 1; end $$", 0},
        {"SELECT * FROM t", 0},
        {"CREATE TABLE t2 AS SELECT * FROM t", 4},
        {"DELETE FROM t WHERE b LIKE ':NEW%'", 2},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(Db->ExecuteDirect(QString::fromUtf8(Case.SQL), nullptr), Case.Rows) << Case.SQL;
    }
    const std::vector<TRecordValues> Rows = Select(*Db, QStringLiteral("SELECT a, b FROM t ORDER BY a"));
    // Rows 1 and 3 remain. Row 3 was inserted as '?' and had '!' appended by the UPDATE, which
    // gives "?!".
    ASSERT_EQ(Rows.size(), 2u);
    EXPECT_EQ(Rows[1][1], QVariant(QStringLiteral("?!")));
    // Row 4 came in after the UPDATE, so it has no '!' at its end. It is read from t2 because the
    // DELETE removed it from t.
    EXPECT_EQ(Select(*Db, QStringLiteral("SELECT b FROM t2 WHERE a = 4"))[0][0], QVariant(QStringLiteral(":NEW.a ?")));

    const EDriverError Missing = ErrorOf([&] { Db->ExecuteDirect(QStringLiteral("UPDATE nada SET a = 1"), nullptr); });
    EXPECT_EQ(Missing.Kind(), ekObjNotExists);
    EXPECT_EQ(Missing.Message(), QStringLiteral("relation \"nada\" does not exist"));
    EXPECT_EQ(Missing.Errors()[0].SQLState, QStringLiteral("42P01"));
    // The object name arrives apart from the message, so callers need not cut it out of the quoted
    // text.
    EXPECT_EQ(Missing.Errors()[0].ObjName, QStringLiteral("nada"));
    EXPECT_EQ(ErrorOf([&] { Db->ExecuteDirect(QStringLiteral("  -- só um comentário"), nullptr); }).FDCode(),
              code::StatementState);
    // A NUL would cut the text short: "DELETE FROM t" alone must never run.
    const QString WithNul = QStringLiteral("DELETE FROM t") + QChar(u'\0') + QStringLiteral(" WHERE a = 1");
    EXPECT_EQ(ErrorOf([&] { Db->ExecuteDirect(WithNul, nullptr); }).FDCode(), code::StatementState);
    // Both rows are still there, which proves the refused text did not reach the server as a bare
    // DELETE. PostgreSQL's count(*) is a bigint, hence qint64.
    EXPECT_EQ(Select(*Db, QStringLiteral("SELECT count(*) FROM t"))[0][0], QVariant(qint64(2)));
}

TEST_F(PostgreSQLDriverTest, EscapesExpandBeforePrepareAndDirectExecution) {
    ExpectEscapesRun(*Db);
    // Dollar bodies keep their braces.
    EXPECT_EQ(Select(*Db, QStringLiteral("SELECT $b${UCASE(x)}$b$, {UCASE('x')}"))[0],
              TRecordValues({QStringLiteral("{UCASE(x)}"), QStringLiteral("X")}));
}

TEST_F(PostgreSQLDriverTest, LimitEscapeGivesItsWindowOfRows) {
    // The windows below read from the table nums, so it has to be filled first.
    CreateNums(*Db);
    ExpectLimitWindows(*Db, CommonLimitRuns);
    // LIMIT(40,20) skips 40 rows and gives 20, so the window starts at n = 41. With FOR UPDATE at
    // the end, and a semicolon after it in the second text, the row limit must still form valid
    // SQL and give the same window.
    const TLimitRun Locking[] = {{"select{LIMIT(40,20)} n from nums order by n for update", 41, 20},
                                 {"select{LIMIT(40,20)} n from nums order by n for update;", 41, 20}};
    ExpectLimitWindows(*Db, Locking);
}

// --- Describe and values --------------------------------------------------------------------------

TEST_F(PostgreSQLDriverTest, PrepareDescribesColumnsWithTypesOriginsAndParameters) {
    // One column for each type the describe has to map. They include a domain, which must be
    // described as its base type, and a generated column, which the server does not let anyone
    // write.
    Db->ExecuteDirect(
        QStringLiteral("CREATE DOMAIN codigo AS varchar(10); "
                       "CREATE TABLE t (id integer PRIMARY KEY, si smallint, bi bigint, n numeric(15,2) NOT NULL, "
                       "g numeric(30,4), nn numeric, r real, f double precision, ok boolean, d date, h time, "
                       "ts timestamp, tz timestamptz, v varchar(40), c char(3), m text, b bytea, nm name, "
                       "u uuid, mo money, cd codigo, j json, dobro integer GENERATED ALWAYS AS (id * 2) STORED)"),
        nullptr);
    auto Statement = Db->NewStatement();
    Statement->Prepare(QStringLiteral("SELECT t.*, id + 1 AS calc FROM t WHERE id = ? AND v = ? AND n > ?"), nullptr);
    // After the type come size, precision and scale, then four flags: nullable, fixed length, key
    // column, read only. numeric(15,2) gives 15 and 2, while plain numeric has no declared limits
    // and gives 0 and 0. A uuid takes 38 characters, 36 of text and 2 braces. The domain codigo
    // shows as its varchar(10).
    const TColumnExpect Expected[] = {
        {"id", dtInt32, 0, 0, 0, false, false, true, false},
        {"si", dtInt16, 0, 0, 0, true, false, false, false},
        {"bi", dtInt64, 0, 0, 0, true, false, false, false},
        {"n", dtFmtBCD, 0, 15, 2, false, false, false, false},
        {"g", dtFmtBCD, 0, 30, 4, true, false, false, false},
        {"nn", dtFmtBCD, 0, 0, 0, true, false, false, false},
        {"r", dtSingle, 0, 0, 0, true, false, false, false},
        {"f", dtDouble, 0, 0, 0, true, false, false, false},
        {"ok", dtBoolean, 0, 0, 0, true, false, false, false},
        {"d", dtDate, 0, 0, 0, true, false, false, false},
        {"h", dtTime, 0, 0, 0, true, false, false, false},
        {"ts", dtDateTimeStamp, 0, 0, 0, true, false, false, false},
        {"tz", dtDateTimeStamp, 0, 0, 0, true, false, false, false},
        {"v", dtWideString, 40, 0, 0, true, false, false, false},
        {"c", dtWideString, 3, 0, 0, true, true, false, false},
        {"m", dtWideMemo, 0, 0, 0, true, false, false, false},
        {"b", dtBlob, 0, 0, 0, true, false, false, false},
        {"nm", dtAnsiString, 64, 0, 0, true, false, false, false},
        {"u", dtGUID, 38, 0, 0, true, false, false, false},
        {"mo", dtCurrency, 0, 0, 0, true, false, false, false},
        {"cd", dtWideString, 10, 0, 0, true, false, false, false},
        {"j", dtWideMemo, 0, 0, 0, true, false, false, false},
        {"dobro", dtInt32, 0, 0, 0, true, false, false, true},
    };
    const std::vector<TColumnDesc>& Columns = Statement->Columns();
    // The extra column is calc, which has no entry in the table and is checked on its own below.
    // It comes from an expression, so it has no origin table and cannot be written.
    ASSERT_EQ(Columns.size(), std::size(Expected) + 1);
    ExpectColumns(Columns, Expected);
    EXPECT_EQ(Columns.back().Name, QStringLiteral("calc"));
    EXPECT_TRUE(Columns.back().ReadOnly);
    EXPECT_TRUE(Columns.back().OriginTable.isEmpty());
    EXPECT_EQ(Columns.back().DataType, dtInt32);

    // The server infers these types from what the markers are compared with: an integer column, a
    // varchar one and a numeric one. varchar is compared through the operators of text, which is
    // why the second comes back as a memo.
    ASSERT_EQ(Statement->Params().size(), 3u);
    EXPECT_EQ(Statement->Params()[0].DataType, dtInt32);
    EXPECT_EQ(Statement->Params()[1].DataType, dtWideMemo);  // the server types it as text
    EXPECT_EQ(Statement->Params()[2].DataType, dtFmtBCD);

    // A table outside the search path is named with its schema; catalog columns are names.
    Statement->Prepare(QStringLiteral("SELECT relname FROM pg_catalog.pg_class LIMIT 1"), nullptr);
    // pg_catalog is searched implicitly even though the path names just the test's schema, so
    // pg_class counts as inside the path and its name comes without a schema.
    EXPECT_EQ(Statement->Columns()[0].DataType, dtAnsiString);
    EXPECT_EQ(Statement->Columns()[0].OriginTable, QStringLiteral("pg_class"));
    Admin->ExecuteDirect(QStringLiteral("CREATE TABLE %1.fora (x integer)").arg(Schema), nullptr);
    // Connect is used here and not Open, so this session keeps the default search path. The test's
    // schema lies outside it and the origin has to be qualified.
    auto Elsewhere = Connect(PGServerParams());
    auto Other = Elsewhere->NewStatement();
    Other->Prepare(QStringLiteral("SELECT x FROM %1.fora").arg(Schema), nullptr);
    EXPECT_EQ(Other->Columns()[0].OriginTable, Schema + QStringLiteral(".fora"));

    // A column changed by DDL of the session is described anew.
    Db->ExecuteDirect(QStringLiteral("ALTER TABLE t ALTER COLUMN si SET NOT NULL"), nullptr);
    Statement->Prepare(QStringLiteral("SELECT si FROM t"), nullptr);
    // The first describe in this test reported si as nullable. Column facts kept from that time
    // would give the old answer here.
    EXPECT_FALSE(Statement->Columns()[0].Nullable);
}

TEST_F(PostgreSQLDriverTest, ValuesRoundTripInTheirNeutralForm) {
    const QVariant Bcd2 = QVariant::fromValue(rtl::StrToBcd(QStringLiteral("1234,50")));
    // numeric keeps every digit: 30 significant digits come back exactly.
    const QVariant Big = QVariant::fromValue(rtl::StrToBcd(QStringLiteral("-12345678901234567890123456,7890")));
    const TSampleValues Sample;
    // These are references into Sample, which must live until the cases have been built from them.
    const QVariant &Stamp = Sample.Stamp, &Old = Sample.Old, &Day = Sample.Day, &Late = Sample.Late;
    const QByteArray& AllBytes = Sample.AllBytes;
    // Each case gives the column type, the parameter sent and the value read back. The oid
    // 4000000000 is above 2147483647, so it needs a 64-bit integer. 7 stored in numeric(15,2)
    // returns as 7,00, and 'a' in char(3) is padded to three characters. The ANSI bytes are read
    // as Windows-1252, where 0x80 is the euro sign. A null QByteArray sent as a blob is stored as
    // empty bytes, while rtl::Null and an invalid QVariant become SQL NULL.
    const TRoundTrip Cases[] = {
        {"integer", {dtInt32, 42}, 42},
        {"integer", {dtUnknown, QVariant(qint64(-5))}, -5},
        {"bigint", {dtInt64, qint64(1) << 40}, qint64(1) << 40},
        {"smallint", {dtInt16, -7}, -7},
        {"oid", {dtUInt32, qint64(4000000000)}, qint64(4000000000)},
        {"boolean", {dtBoolean, true}, true},
        {"boolean", {dtUnknown, false}, false},
        {"double precision", {dtDouble, 0.1}, 0.1},
        {"real", {dtSingle, 1.25}, 1.25},
        {"money", {dtCurrency, rtl::VarFromCurrency(Currency(-1234.56))}, rtl::VarFromCurrency(Currency(-1234.56))},
        {"numeric(15,2)", {dtBCD, Bcd2}, Bcd2},
        {"numeric(15,2)", {dtUnknown, 7}, QVariant::fromValue(rtl::StrToBcd(QStringLiteral("7,00")))},
        {"numeric(30,4)", {dtFmtBCD, Big}, Big},
        {"numeric", {dtFmtBCD, Big}, Big},
        {"date", {dtDate, Day}, Day},
        {"timestamp", {dtDateTimeStamp, Stamp}, Stamp},
        {"timestamp", {dtUnknown, Old}, Old},
        {"time", {dtTime, Late}, Late},
        {"varchar(40)", {dtWideString, QStringLiteral("Ação €")}, QStringLiteral("Ação €")},
        {"varchar(40)", {dtAnsiString, QByteArray("A\xE7\xE3o \x80")}, QStringLiteral("Ação €")},
        {"text", {dtWideMemo, QStringLiteral("")}, QStringLiteral("")},
        {"char(3)", {dtWideString, QStringLiteral("a")}, QStringLiteral("a  ")},
        {"bytea", {dtBlob, AllBytes}, AllBytes},
        {"bytea", {dtBlob, QByteArray()}, QByteArray("")},
        {"uuid", {dtGUID, QStringLiteral("{a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11}")},
         QStringLiteral("{A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11}")},
        {"integer", {dtInt32, rtl::Null()}, QVariant()},
        {"varchar(40)", {dtWideString, QVariant()}, QVariant()},
    };
    ExpectRoundTrips(*Db, Cases);
}

TEST_F(PostgreSQLDriverTest, ValuesTheirTypeCannotHoldAreRefusedEitherWay) {
    // Stored values a neutral form cannot hold raise ColumnValue and close the cursor.
    for (const char* SQL : {"SELECT 'NaN'::numeric", "SELECT 'infinity'::date", "SELECT '0044-03-15 BC'::date",
                            "SELECT '24:00:00'::time", "SELECT (10::numeric ^ 40)::numeric"}) {
        // NaN and infinity are no ordinary number or date, the BC date lies before year 1,
        // 24:00:00 is one step past the last time of a day, and 10 ^ 40 has 41 digits before the
        // comma.
        SCOPED_TRACE(SQL);
        auto Transaction = Db->NewTransaction();
        Transaction->Start({});
        auto Statement = Db->NewStatement();
        Statement->Prepare(QString::fromUtf8(SQL), nullptr);
        std::vector<TRecordValues> Rows;
        // Execute and Fetch share the lambda because the test accepts the refusal from either.
        // Prepare stays outside it, since these texts are valid and must be described without
        // error.
        const EDriverError E = ErrorOf([&] {
            Statement->Execute(*Transaction, {});
            Statement->Fetch(Rows, 10);
        });
        EXPECT_EQ(E.FDCode(), code::ColumnValue);
        EXPECT_FALSE(Statement->CursorOpen());
        // The refusal closed the cursor but did not end the transaction, so it is ended here
        // before the next round starts one on the same connection.
        Transaction->Rollback();
    }

    auto Transaction = Db->NewTransaction();
    Transaction->Start({});
    auto Statement = Db->NewStatement();
    Statement->Prepare(QStringLiteral("INSERT INTO pai (id, nome) VALUES (?, ?)"), nullptr);
    // One value for two markers is refused by the driver itself, as the prefixed message with code
    // 106 shows.
    const EDriverError Count = ErrorOf([&] { Statement->Execute(*Transaction, {{dtInt32, 1}}); });
    EXPECT_EQ(Count.Message(), QStringLiteral("[Tarnex][PG]-106. O comando tem 2 parâmetros e recebeu 1 valores"));
    // "dez" is a word and not digits, so it cannot become an integer. The message counts
    // parameters from 1.
    const EDriverError Convert =
        ErrorOf([&] { Statement->Execute(*Transaction, {{dtInt32, QStringLiteral("dez")}, {dtWideString, "a"}}); });
    EXPECT_TRUE(Convert.Message().startsWith(
        QStringLiteral("[Tarnex][PG]-106. Parâmetro 1: o valor não pode ser convertido para dtInt32")))
        << Convert.Message().toStdString();
    // PostgreSQL cannot store NUL in a text: refused, never cut short.
    const QString WithNul = QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b");
    // QString can hold a NUL in the middle, so the value is refused as a whole rather than stored
    // as "a".
    const EDriverError Nul = ErrorOf([&] { Statement->Execute(*Transaction, {{dtInt32, 1}, {dtWideString, WithNul}}); });
    EXPECT_EQ(Nul.Message(), QStringLiteral("[Tarnex][PG]-106. Parâmetro 2: o PostgreSQL não aceita o caractere NUL em textos"));
    // Refusals of the layer leave the transaction usable.
    EXPECT_EQ(Statement->Execute(*Transaction, {{dtInt32, QStringLiteral("12")}, {dtWideString, 34}}), 1);
    Transaction->Commit();
    // The one row comes from the last Execute, where the text "12" became an integer and the
    // number 34 became a text. The refused attempts before it left nothing behind.
    const std::vector<TRecordValues> Rows = Select(*Db, QStringLiteral("SELECT id, nome FROM pai"));
    ASSERT_EQ(Rows.size(), 1u);
    EXPECT_EQ(Rows[0][0], QVariant(12));
    EXPECT_EQ(Rows[0][1], QVariant(QStringLiteral("34")));
}

TEST_F(PostgreSQLDriverTest, TextsRoundTripInEitherCharacterSetAndBadBytesNeverFail) {
    TDriverParams Ansi = PGServerParams();
    // This connection talks to the server in WIN1252 while Db keeps its own character set, so the
    // same stored row is read through both.
    Ansi.SetValue(QStringLiteral("CharacterSet"), QStringLiteral("WIN1252"));
    auto Win = Open(Ansi);
    const QString Text = QStringLiteral("Ação € – ok");
    auto Transaction = Win->NewTransaction();
    Transaction->Start({});
    auto Insert = Win->NewStatement();
    Insert->Prepare(QStringLiteral("INSERT INTO pai VALUES (?, ?)"), nullptr);
    Insert->Execute(*Transaction, {{dtInt32, 1}, {dtWideString, Text}});
    // Db is another session and can see the row once it is committed, so the commit has to come
    // before the reads below.
    Transaction->Commit();
    EXPECT_EQ(Select(*Win, QStringLiteral("SELECT nome FROM pai"))[0][0], QVariant(Text));
    EXPECT_EQ(Select(*Db, QStringLiteral("SELECT nome FROM pai"))[0][0], QVariant(Text));
    // The text has 11 characters. In UTF-8 two of them take 2 bytes and two take 3, so 7 + 4 + 6 =
    // 17. The figure proves the server converted the WIN1252 input, whose form has 11 bytes.
    EXPECT_EQ(Select(*Db, QStringLiteral("SELECT octet_length(nome) FROM pai"))[0][0], QVariant(17));
    // A character WIN1252 has no byte for raises the server's error, not a wrong text.
    Db->ExecuteDirect(QStringLiteral("INSERT INTO pai VALUES (2, 'Ωmega')"), nullptr);
    // The row went in through Db. The failure comes when the server converts the omega for the
    // WIN1252 client, with 22P05, its state for an untranslatable character.
    const EDriverError Unmapped = ErrorOf([&] { Select(*Win, QStringLiteral("SELECT nome FROM pai WHERE id = 2")); });
    EXPECT_EQ(Unmapped.Errors()[0].SQLState, QStringLiteral("22P05"));

    // A SQL_ASCII database read without conversion hands back its bytes as stored: invalid
    // UTF-8, in values and in server texts, reads as U+FFFD.
    const QString Database = QStringLiteral("tx_ascii_%1").arg(getpid());
    // A database belongs to the whole server and not to the test's schema, so its name carries the
    // process id and the test drops it itself. template0 is required because the server refuses an
    // encoding or locale that differs from the template's when copying another template. CREATE
    // DATABASE cannot run inside a transaction block, hence a single statement without a
    // transaction.
    Admin->ExecuteDirect(
        QStringLiteral("CREATE DATABASE %1 ENCODING 'SQL_ASCII' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0")
            .arg(Database),
        nullptr);
    {
        // The enclosing block ends this connection before the DROP DATABASE below, which the
        // server refuses while a session is still connected to that database.
        TDriverParams Params = PGServerParams();
        Params.SetValue(QStringLiteral("Database"), Database);
        auto Ascii = Connect(Params);
        Ascii->ExecuteDirect(QStringLiteral("SET client_encoding TO 'SQL_ASCII'"), nullptr);
        // Octal 377 is byte 0xFF, which cannot occur in UTF-8. Octal 303 is 0xC3, the first half
        // of a two-byte character, here cut off by the end of the text. Each reads as one
        // replacement character and the valid letters around it survive.
        EXPECT_EQ(Select(*Ascii, QStringLiteral("SELECT E'A\\377B', E'\\303'"))[0],
                  (TRecordValues{QStringLiteral("A\uFFFDB"), QStringLiteral("\uFFFD")}));
        const EDriverError Raised = ErrorOf(
            [&] { Ascii->ExecuteDirect(QStringLiteral("do $$ begin raise exception E'x\\377'; end $$"), nullptr); });
        EXPECT_EQ(Raised.Message(), QStringLiteral("x\uFFFD"));
    }
    Admin->ExecuteDirect(QStringLiteral("DROP DATABASE %1").arg(Database), nullptr);
}

TEST_F(PostgreSQLDriverTest, BlobsOfZeroOneAndTenMegabytesRoundTrip) {
    ExpectBlobRoundTrips(*Db, QStringLiteral("bytea"), QStringLiteral("text"));
}

// --- Errors ---------------------------------------------------------------------------------------

TEST_F(PostgreSQLDriverTest, ServerErrorsCarryKindStateObjectAndDetail) {
    // The rows with key 1 and name 'um' are there so that the duplicate cases below have something
    // to collide with.
    Db->ExecuteDirect(QStringLiteral("CREATE TABLE t (a integer CONSTRAINT pk_t PRIMARY KEY); "
                                     "CREATE TABLE c (t integer CONSTRAINT fk_c_t REFERENCES t(a)); "
                                     "INSERT INTO t VALUES (1); INSERT INTO pai VALUES (1, 'um')"),
                      nullptr);
    // Message is the server's main text followed, where there is one, by its detail after a line
    // break. Object names the constraint for key violations, the column for an unknown column and
    // the table for a NOT NULL violation. It is empty when the error concerns none of these, as in
    // a division by zero.
    const struct {
        const char* SQL;
        TFDCommandExceptionKind Kind;
        const char* State;
        const char* Message;
        const char* Object;
    } Cases[] = {
        {"INSERT INTO t VALUES (1)", ekUKViolated, "23505",
         "duplicate key value violates unique constraint \"pk_t\"\r\nKey (a)=(1) already exists.", "pk_t"},
        {"INSERT INTO pai VALUES (2, 'um')", ekUKViolated, "23505",
         "duplicate key value violates unique constraint \"uq_pai_nome\"\r\nKey (nome)=(um) already exists.",
         "uq_pai_nome"},
        {"INSERT INTO c VALUES (99)", ekFKViolated, "23503",
         "insert or update on table \"c\" violates foreign key constraint \"fk_c_t\"\r\n"
         "Key (t)=(99) is not present in table \"t\".",
         "fk_c_t"},
        {"SELECT nada()", ekObjNotExists, "42883", "function nada() does not exist", ""},
        {"SELECT semcoluna FROM t", ekObjNotExists, "42703", "column \"semcoluna\" does not exist", "semcoluna"},
        {"INSERT INTO t VALUES (NULL)", ekOther, "23502",
         "null value in column \"a\" of relation \"t\" violates not-null constraint\r\nFailing row contains (null).",
         "t"},
        {"SELECT 1/0", ekOther, "22012", "division by zero", ""},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.SQL);
        // No transaction is passed, so a failing statement leaves nothing in the failed state and
        // the cases do not disturb each other.
        const EDriverError E = ErrorOf([&] { Db->ExecuteDirect(QString::fromUtf8(Case.SQL), nullptr); });
        EXPECT_EQ(E.FDCode(), code::EngineError);
        EXPECT_EQ(E.Kind(), Case.Kind);
        EXPECT_EQ(E.Message(), QString::fromUtf8(Case.Message));
        ASSERT_FALSE(E.Errors().empty());
        EXPECT_EQ(E.Errors()[0].SQLState, QString::fromLatin1(Case.State));
        EXPECT_EQ(E.Errors()[0].ObjName, QString::fromUtf8(Case.Object));
        // PostgreSQL identifies its errors by SQLSTATE and has no numeric code, so this field
        // stays 0.
        EXPECT_EQ(E.Errors()[0].ErrorCode, 0);
    }
    // Long server texts arrive whole.
    const EDriverError Long = ErrorOf([&] {
        Db->ExecuteDirect(
            QStringLiteral("do $$ begin raise exception '%', repeat('é', 65536) using detail = repeat('d', 70000); end $$"),
            nullptr);
    });
    // The character takes 2 bytes in UTF-8, so 65536 of them make 131072 bytes on the wire. In the
    // Errors list the main text and the detail are separate entries, while Message() joins them in
    // the cases above.
    EXPECT_EQ(Long.Errors()[0].Message, QString(65536, u'é'));
    EXPECT_EQ(Long.Errors()[0].SQLState, QStringLiteral("P0001"));
    ASSERT_EQ(Long.Errors().size(), 2u);
    EXPECT_EQ(Long.Errors()[1].Message.size(), 70000);
}

TEST_F(PostgreSQLDriverTest, AnErrorFailsTheTransactionUntilRollbackAndCommitSavesNothing) {
    auto Transaction = Db->NewTransaction();
    Transaction->Start({});
    Db->ExecuteDirect(QStringLiteral("INSERT INTO pai VALUES (1, 'um')"), Transaction.get());
    EXPECT_EQ(ErrorOf([&] { Db->ExecuteDirect(QStringLiteral("INSERT INTO pai VALUES (1, 'de novo')"), Transaction.get()); })
                  .Kind(),
              ekUKViolated);
    // The server has marked the transaction as failed, but it remains open until a rollback or
    // commit ends it, and the object has to reflect that.
    EXPECT_TRUE(Transaction->Active());
    const EDriverError Aborted =
        ErrorOf([&] { Db->ExecuteDirect(QStringLiteral("INSERT INTO pai VALUES (2, 'dois')"), Transaction.get()); });
    // 25P02 is the server's answer to a command sent in a failed transaction. Key 2 is free, so
    // the INSERT has no fault of its own.
    EXPECT_EQ(Aborted.Errors()[0].SQLState, QStringLiteral("25P02"));
    // The server answers COMMIT on a failed transaction with a rollback and no error. The driver
    // has to raise one itself, or the caller would believe the rows were saved.
    const EDriverError Commit = ErrorOf([&] { Transaction->Commit(); });
    EXPECT_EQ(Commit.Message(),
              QStringLiteral("[Tarnex][PG]-104. A transação foi desfeita por um erro anterior; nada foi gravado"));
    // The commit raised, yet the transaction is over. The same object can be started again below
    // without a rollback. The count shows that the first row, inserted before the error, is gone
    // too.
    EXPECT_FALSE(Transaction->Active());
    EXPECT_EQ(Select(*Db, QStringLiteral("SELECT count(*) FROM pai"))[0][0], QVariant(qint64(0)));

    // Rolling back to a savepoint taken before the error saves the rest.
    Transaction->Start({});
    Db->ExecuteDirect(QStringLiteral("INSERT INTO pai VALUES (1, 'um')"), Transaction.get());
    Transaction->Savepoint(QStringLiteral("antes"));
    // The returned error is dropped on purpose, because the call just has to put the transaction
    // in the failed state after the savepoint.
    ErrorOf([&] { Db->ExecuteDirect(QStringLiteral("INSERT INTO pai VALUES (1, 'de novo')"), Transaction.get()); });
    Transaction->RollbackToSavepoint(QStringLiteral("antes"));
    Db->ExecuteDirect(QStringLiteral("INSERT INTO pai VALUES (2, 'dois')"), Transaction.get());
    Transaction->Commit();
    EXPECT_EQ(Select(*Db, QStringLiteral("SELECT count(*) FROM pai"))[0][0], QVariant(qint64(2)));
}

// --- Transactions ---------------------------------------------------------------------------------

TEST_F(PostgreSQLDriverTest, ReadOnlyAndIsolationReachTheServer) {
    auto Reader = Db->NewTransaction();
    // Options left out keep their defaults, which the first case shows to be read committed and
    // writable. Snapshot and repeatable read reach the server as the same level, since
    // PostgreSQL's repeatable read works on a snapshot.
    const struct {
        TTransactionOptions Options;
        const char* Isolation;
        const char* ReadOnly;
    } Cases[] = {
        {{}, "read committed", "off"},
        {{.Isolation = xiRepeatableRead}, "repeatable read", "off"},
        {{.Isolation = xiSnapshot, .ReadOnly = true}, "repeatable read", "on"},
        {{.ReadOnly = true}, "read committed", "on"},
    };
    // Prepared once and outside a transaction, then executed in a new one for each case, so the
    // statement must not be tied to the transaction it first ran in.
    auto Show = Db->NewStatement();
    Show->Prepare(QStringLiteral("SELECT current_setting('transaction_isolation'), "
                                 "current_setting('transaction_read_only')"),
                  nullptr);
    for (const auto& Case : Cases) {
        Reader->Start(Case.Options);
        Show->Execute(*Reader, {});
        const std::vector<TRecordValues> Rows = FetchAll(*Show);
        EXPECT_EQ(Rows[0][0], QVariant(QString::fromLatin1(Case.Isolation)));
        EXPECT_EQ(Rows[0][1], QVariant(QString::fromLatin1(Case.ReadOnly)));
        Reader->Commit();
    }

    Reader->Start({.ReadOnly = true});
    const EDriverError E =
        ErrorOf([&] { Db->ExecuteDirect(QStringLiteral("INSERT INTO pai VALUES (1, 'um')"), Reader.get()); });
    EXPECT_EQ(E.Message(), QStringLiteral("cannot execute INSERT in a read-only transaction"));
    EXPECT_EQ(E.Errors()[0].SQLState, QStringLiteral("25006"));
    // The refused INSERT left the transaction failed, so it is rolled back. A commit would raise.
    Reader->Rollback();

    // Read committed sees another connection's commit at once; a snapshot does not.
    auto Writer = Open();
    for (const TFDTxIsolation Isolation : {xiReadCommitted, xiSnapshot}) {
        // The first round leaves one row behind, and without this the second round would not begin
        // with a count of 0.
        Db->ExecuteDirect(QStringLiteral("DELETE FROM pai"), nullptr);
        Reader->Start({.Isolation = Isolation, .ReadOnly = true});
        auto Count = Db->NewStatement();
        Count->Prepare(QStringLiteral("SELECT count(*) FROM pai"), nullptr);
        // This first count matters for the snapshot round. PostgreSQL takes the snapshot at the
        // first query and not at BEGIN, so without it the row written below would already be
        // visible.
        Count->Execute(*Reader, {});
        EXPECT_EQ(FetchAll(*Count)[0][0], QVariant(qint64(0)));
        Writer->ExecuteDirect(QStringLiteral("INSERT INTO pai VALUES (1, 'um')"), nullptr);
        Count->Execute(*Reader, {});
        // Read committed counts 0 and then 1, the snapshot counts 0 both times. The INSERT through
        // Writer had no transaction and was committed at once.
        EXPECT_EQ(FetchAll(*Count)[0][0], QVariant(qint64(Isolation == xiReadCommitted ? 1 : 0)));
        Reader->Commit();
    }
}

TEST_F(PostgreSQLDriverTest, LockConflictsRaiseAtOnceWithoutWaitAndWaitOtherwise) {
    Db->ExecuteDirect(QStringLiteral("INSERT INTO pai VALUES (1, 'um')"), nullptr);
    // Row locks conflict between sessions, so the second writer needs a connection of its own.
    auto Other = Open();
    auto Holder = Db->NewTransaction();
    Holder->Start({});
    // The uncommitted UPDATE holds the lock on the row until Holder ends, which is what both
    // attempts below run into.
    Db->ExecuteDirect(QStringLiteral("UPDATE pai SET nome = 'dono'"), Holder.get());

    auto Writer = Other->NewTransaction();
    Writer->Start({.Wait = false});
    const EDriverError Locked =
        ErrorOf([&] { Other->ExecuteDirect(QStringLiteral("UPDATE pai SET nome = 'outro'"), Writer.get()); });
    EXPECT_EQ(Locked.Kind(), ekRecordLocked);
    EXPECT_EQ(Locked.Errors()[0].SQLState, QStringLiteral("55P03"));
    EXPECT_EQ(Locked.Message(), QStringLiteral("canceling statement due to lock timeout"));
    // The cancelled statement left Writer failed. It has to be rolled back before it can start
    // again with other options.
    Writer->Rollback();

    // Waiting, the update goes through once the holder commits.
    Writer->Start({.Wait = true});
    // Written by the waiting thread and read by this one, hence atomic. Between the start of the
    // thread and its join, this thread must not touch Other or Writer.
    std::atomic<bool> Done = false;
    std::thread Waiter([&] {
        Other->ExecuteDirect(QStringLiteral("UPDATE pai SET nome = nome || '+outro'"), Writer.get());
        Done = true;
    });
    // The pause gives the UPDATE time to reach the server and block there. Had it not waited for
    // the lock, Done would be true by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(Done);
    Holder->Commit();
    // Holder must have committed before the join, or the thread would wait for a lock this one
    // still holds. Writer is committed after the join, once its UPDATE has finished.
    Waiter.join();
    Writer->Commit();
    // In read committed the waiting UPDATE works on the row as Holder left it. It therefore
    // appends to 'dono' and not to the 'um' that was there when it started.
    EXPECT_EQ(Select(*Db, QStringLiteral("SELECT nome FROM pai"))[0][0], QVariant(QStringLiteral("dono+outro")));

    // A snapshot updating a row changed since it began fails to serialize.
    auto Snapshot = Db->NewTransaction();
    Snapshot->Start({.Isolation = xiSnapshot});
    auto Read = Db->NewStatement();
    Read->Prepare(QStringLiteral("SELECT nome FROM pai"), nullptr);
    // This read fixes the snapshot before the other session changes the row. Without it the
    // snapshot would be taken at the UPDATE below, and there would be no conflict.
    Read->Execute(*Snapshot, {});
    FetchAll(*Read);
    Other->ExecuteDirect(QStringLiteral("UPDATE pai SET nome = 'mudou'"), nullptr);
    const EDriverError Serial =
        ErrorOf([&] { Db->ExecuteDirect(QStringLiteral("UPDATE pai SET nome = 'eu'"), Snapshot.get()); });
    // A serialization failure is reported with the same kind as a lock conflict. Callers that must
    // tell them apart have the SQLSTATE, 40001 here against 55P03 above.
    EXPECT_EQ(Serial.Kind(), ekRecordLocked);
    EXPECT_EQ(Serial.Errors()[0].SQLState, QStringLiteral("40001"));
    EXPECT_EQ(Serial.Message(), QStringLiteral("could not serialize access due to concurrent update"));
    Snapshot->Rollback();
}

TEST_F(PostgreSQLDriverTest, SavepointsUndoPartOfTheWorkAndTheCursorsOpenedSince) {
    // Three rows with a rowset of 1 keep the cursors below open after Execute, since rows are
    // still waiting to be read.
    Db->ExecuteDirect(QStringLiteral("INSERT INTO filho VALUES (1, NULL), (2, NULL), (3, NULL)"), nullptr);
    auto Reader = Open();
    auto Transaction = Db->NewTransaction();
    Transaction->Start({});
    auto Before = Db->NewStatement();
    Before->Prepare(QStringLiteral("SELECT id FROM filho ORDER BY id"), nullptr);
    Before->Execute(*Transaction, {}, {.RowsetSize = 1});
    Db->ExecuteDirect(QStringLiteral("INSERT INTO pai VALUES (1, 'um')"), Transaction.get());
    Transaction->Savepoint(QStringLiteral("sp1"));
    auto Since = Db->NewStatement();
    Since->Prepare(QStringLiteral("SELECT id FROM filho ORDER BY id"), nullptr);
    Since->Execute(*Transaction, {}, {.RowsetSize = 1});
    Db->ExecuteDirect(QStringLiteral("INSERT INTO pai VALUES (2, 'dois')"), Transaction.get());
    Transaction->Savepoint(QStringLiteral("sp2"));
    Db->ExecuteDirect(QStringLiteral("INSERT INTO pai VALUES (3, 'três')"), Transaction.get());
    // This undoes rows 2 and 3 of pai, the cursor Since and the savepoint sp2, which was set after
    // sp1. Row 1 and the cursor Before remain.
    Transaction->RollbackToSavepoint(QStringLiteral("sp1"));

    // The server closed the cursor opened after sp1; the one opened before goes on.
    std::vector<TRecordValues> Rows;
    EXPECT_EQ(ErrorOf([&] { Since->Fetch(Rows, 1); }).FDCode(), code::CursorLost);
    EXPECT_EQ(FetchAll(*Before).size(), 3u);
    // Rolling back to a savepoint does not remove it, so sp1 can still be released.
    Transaction->ReleaseSavepoint(QStringLiteral("sp1"));
    // A savepoint name cannot be sent as a parameter and becomes part of the SQL, so the driver
    // checks it as an identifier. The text with a semicolon is refused with ParamValue.
    EXPECT_EQ(ErrorOf([&] { Transaction->Savepoint(QStringLiteral("x; DROP TABLE pai")); }).FDCode(),
              code::ParamValue);
    // Reader sees no rows because row 1 is not committed yet. That the query runs at all shows the
    // table still exists.
    EXPECT_TRUE(Select(*Reader, QStringLiteral("SELECT id FROM pai")).empty());
    // The rollback to sp1 removed sp2. The server's error also fails the transaction, which is why
    // a rollback follows.
    const EDriverError Gone = ErrorOf([&] { Transaction->RollbackToSavepoint(QStringLiteral("sp2")); });
    EXPECT_EQ(Gone.Kind(), ekObjNotExists);
    EXPECT_EQ(Gone.Message(), QStringLiteral("savepoint \"sp2\" does not exist"));
    Transaction->Rollback();

    Transaction->Start({});
    Db->ExecuteDirect(QStringLiteral("INSERT INTO pai VALUES (1, 'um')"), Transaction.get());
    Transaction->Savepoint(QStringLiteral("Sp"));
    Db->ExecuteDirect(QStringLiteral("INSERT INTO pai VALUES (2, 'dois')"), Transaction.get());
    // Set as "Sp" and released as "sp": the two spellings name the same savepoint. Releasing it
    // keeps the work done since, so the commit saves both rows.
    Transaction->ReleaseSavepoint(QStringLiteral("sp"));
    Transaction->Commit();
    EXPECT_EQ(Select(*Reader, QStringLiteral("SELECT count(*) FROM pai"))[0][0], QVariant(qint64(2)));

    // A cursor closed while its transaction had failed, which a savepoint then restored, opens again.
    Transaction->Start({});
    Before->Execute(*Transaction, {}, {.RowsetSize = 1});
    Transaction->Savepoint(QStringLiteral("sp"));
    ErrorOf([&] { Db->ExecuteDirect(QStringLiteral("SELECT 1/0"), Transaction.get()); });
    // A failed transaction refuses further commands, a CLOSE among them. The server's cursor was
    // opened before sp, so it outlives the rollback to it, and the next Execute must still manage
    // to open the statement again.
    Before->CloseCursor();
    Transaction->RollbackToSavepoint(QStringLiteral("sp"));
    Before->Execute(*Transaction, {}, {.RowsetSize = 1});
    EXPECT_EQ(FetchAll(*Before).size(), 3u);
    Transaction->Commit();
    // A transaction dropped while active is rolled back.
    {
        // The inner block destroys the transaction without a commit or rollback. The count below
        // is still 2, so its DELETE was undone.
        auto Dropped = Db->NewTransaction();
        Dropped->Start({});
        Db->ExecuteDirect(QStringLiteral("DELETE FROM pai"), Dropped.get());
    }
    EXPECT_EQ(Select(*Reader, QStringLiteral("SELECT count(*) FROM pai"))[0][0], QVariant(qint64(2)));
}

TEST_F(PostgreSQLDriverTest, TransactionStateIsCheckedAndSQLCannotBypassIt) {
    auto Other = Open();
    ExpectTransactionStateChecked(*Db, *Other);
    auto First = Db->NewTransaction();
    auto Second = Db->NewTransaction();
    auto Statement = Db->NewStatement();
    First->Start({});
    // The order matters. The connection takes one transaction at a time, so Second can start
    // because the COMMIT in the first case has already ended First.
    const struct {
        const char* What;
        std::function<void()> Body;
    } Bypass[] = {
        {"COMMIT as SQL",
         [&] { Db->ExecuteDirect(QStringLiteral("INSERT INTO pai VALUES (1, 'um'); COMMIT"), First.get()); }},
        {"BEGIN as SQL",
         [&] { Db->ExecuteDirect(QStringLiteral("BEGIN; INSERT INTO pai VALUES (2, 'dois')"), nullptr); }},
        {"prepared ROLLBACK",
         [&] {
             Second->Start({});
             Statement->Prepare(QStringLiteral("ROLLBACK"), nullptr);
             Statement->Execute(*Second, {});
         }},
    };
    for (const auto& Case : Bypass) {
        // Each text changes the transaction state behind the driver's back. The driver has to
        // notice and raise, or its objects would disagree with the server.
        EXPECT_EQ(ErrorOf(Case.Body).FDCode(), code::TransactionState) << Case.What;
    }
    EXPECT_FALSE(First->Active());
    EXPECT_FALSE(Second->Active());
    // The COMMIT written as SQL saved its row; the BEGIN written as SQL was undone.
    EXPECT_EQ(Select(*Db, QStringLiteral("SELECT id FROM pai")).size(), 1u);
    // After the three refusals the connection must still work normally and count the row it
    // inserts.
    EXPECT_EQ(Db->ExecuteDirect(QStringLiteral("INSERT INTO pai VALUES (3, 'três')"), nullptr), 1);
}

// --- Cursors --------------------------------------------------------------------------------------

TEST_F(PostgreSQLDriverTest, FetchIntoWritesOverRowsAndDeliversExactNumbersAsAsked) {
    ExpectFetchIntoReusesRowsAndDeliversAskedTypes(*Db);
}

TEST_F(PostgreSQLDriverTest, CursorsFetchRowsetsAndSurviveOtherStatements) {
    Db->ExecuteDirect(QStringLiteral("CREATE TABLE n (i integer); INSERT INTO n SELECT generate_series(1, 2500)"),
                      nullptr);
    auto Transaction = Db->NewTransaction();
    Transaction->Start({});
    auto Cursor = Db->NewStatement();
    Cursor->Prepare(QStringLiteral("SELECT i FROM n WHERE i > ? ORDER BY i"), nullptr);
    // Executing a query returns 0 and not a row count, because the rows are still to be fetched.
    EXPECT_EQ(Cursor->Execute(*Transaction, {{dtInt32, 0}}, {.RowsetSize = 1000}), 0);
    EXPECT_TRUE(Cursor->CursorOpen());
    auto Other = Db->NewStatement();
    Other->Prepare(QStringLiteral("INSERT INTO pai (id, nome) VALUES (?, ?)"), nullptr);
    // 2500 rows in rowsets of 1000 make three lots of 1000, 1000 and 500. During each lot another
    // statement inserts one row on the same connection, so an open cursor must not block the
    // session.
    ExpectRowsetsOf2500(*Cursor, [&](int Lot) {
        Other->Execute(*Transaction, {{dtInt32, Lot}, {dtWideString, QStringLiteral("lote %1").arg(Lot)}});
    });

    // Exactly a rowset of rows: the cursor is over with its last row.
    Cursor->Execute(*Transaction, {{dtInt32, 2490}}, {.RowsetSize = 10});
    std::vector<TRecordValues> Rows;
    EXPECT_EQ(Cursor->Fetch(Rows, 10), 10);
    // The filter i > 2490 leaves 10 rows, exactly one rowset. The caller learns that the cursor is
    // over without needing an extra, empty fetch.
    EXPECT_FALSE(Cursor->CursorOpen());
    // No rows: over at once; FetchAll and a statement that is no query read everything at once.
    Cursor->Execute(*Transaction, {{dtInt32, 9999}});
    EXPECT_FALSE(Cursor->CursorOpen());
    // The filter i > 2000 leaves 500 rows, which are read in one go instead of in rowsets.
    Cursor->Execute(*Transaction, {{dtInt32, 2000}}, {.FetchAll = true});
    EXPECT_EQ(FetchAll(*Cursor).size(), 500u);
    auto Returning = Db->NewStatement();
    // PostgreSQL does not allow a cursor to be declared on an INSERT, so the rows from RETURNING
    // have to be read directly. Key 7 gives 7 * 10 = 70.
    Returning->Prepare(QStringLiteral("INSERT INTO filho VALUES (?, NULL) RETURNING id * 10"), nullptr);
    EXPECT_EQ(Returning->Execute(*Transaction, {{dtInt32, 7}}), 0);
    EXPECT_EQ(FetchAll(*Returning), (std::vector<TRecordValues>{{70}}));
    Cursor->CloseCursor();
    // A cursor the caller closed gives StatementState. One taken away by the end of its
    // transaction gives CursorLost, as the loop below checks.
    EXPECT_EQ(ErrorOf([&] { Cursor->Fetch(Rows, 10); }).FDCode(), code::StatementState);

    // The end of the transaction loses its cursors; the statement stays prepared.
    for (const bool Commit : {true, false}) {
        // The first round still uses the transaction opened at the top, so its commit saves the
        // rows inserted during the lots. The second round needs a new start.
        if (!Transaction->Active()) {
            Transaction->Start({});
        }
        Cursor->Execute(*Transaction, {{dtInt32, 0}}, {.RowsetSize = 5});
        Rows.clear();
        // One row is taken from a rowset of 5, so the cursor still has rows to give when the
        // transaction ends. The next Fetch must raise rather than hand them out.
        EXPECT_EQ(Cursor->Fetch(Rows, 1), 1);
        Commit ? Transaction->Commit() : Transaction->Rollback();
        EXPECT_FALSE(Cursor->CursorOpen());
        EXPECT_EQ(ErrorOf([&] { Cursor->Fetch(Rows, 1); }).FDCode(), code::CursorLost);
    }
    // One row for each of the three lots, saved by the commit in the first round. The rollback in
    // the second round does not affect them.
    EXPECT_EQ(Select(*Db, QStringLiteral("SELECT count(*) FROM pai"))[0][0], QVariant(qint64(3)));
}

TEST_F(PostgreSQLDriverTest, AForwardOnlyScanOfTwoMillionRowsKeepsOnlyARowsetInMemory) {
    auto Transaction = Db->NewTransaction();
    Transaction->Start({.ReadOnly = true});
    auto Cursor = Db->NewStatement();
    // The server generates the rows itself, so the test needs no table of two million rows.
    Cursor->Prepare(QStringLiteral("SELECT g, 'linha número ' || g, g * 0.01 FROM generate_series(1, ?) g"), nullptr);
    Cursor->Execute(*Transaction, {{dtInt32, 2000000}}, {.RowsetSize = 1000});
    // Taken after Execute, so what the connection and the opened cursor already use is not counted
    // as growth.
    const qint64 Start = ResidentBytes();
    qint64 Peak = Start;
    Int64 Count = 0;
    qint64 Sum = 0;
    std::vector<TRecordValues> Rows;
    while (Cursor->CursorOpen()) {
        // Clearing the rows on each round keeps the test's own buffer at one rowset. Otherwise it
        // would measure its own growth and not the driver's.
        Rows.clear();
        Count += Cursor->Fetch(Rows, 1000);
        for (const TRecordValues& Row : Rows) {
            Sum += Row[0].toInt();
        }
        // Count grows by 1000 each time, so it does land on multiples of 100000, and memory is
        // sampled 20 times along the scan.
        if (Count % 100000 == 0) {
            Peak = std::max(Peak, ResidentBytes());
        }
    }
    Transaction->Commit();
    EXPECT_EQ(Count, 2000000);
    // The sum of 1 to 2000000 is 2000001000000, too large for 32 bits. Together with the count it
    // would show a row that was skipped or delivered twice.
    EXPECT_EQ(Sum, qint64(2000000) * 2000001 / 2);
    // The limit is 50 MB, or 52428800 bytes, about 26 bytes per row for two million rows. Three
    // values per row would take far more if the rows were kept.
    EXPECT_LT(Peak - Start, qint64(50) << 20);
}

// --- Metadata -------------------------------------------------------------------------------------

TEST_F(PostgreSQLDriverTest, TableAndFieldNamesBySchemaScopeKindAndPattern) {
    // The table name has a quote and a column name has a space, to test how names are put into the
    // catalog queries. The server keeps a dropped column in its catalog, so c must be filtered out
    // of the field names.
    Db->ExecuteDirect(QStringLiteral("CREATE VIEW v_pai AS SELECT nome FROM pai; "
                                     "CREATE TABLE \"it's\" (\"a b\" integer, c text); "
                                     "ALTER TABLE \"it's\" DROP COLUMN c; ALTER TABLE \"it's\" ADD COLUMN d date; "
                                     "CREATE TEMP TABLE rascunho (x integer)"),
                      nullptr);
    // A second schema with its own table pai, but other columns, shows whether a lookup picks the
    // right one.
    const QString Other = Schema + QStringLiteral("_b");
    Admin->ExecuteDirect(QStringLiteral("CREATE SCHEMA %1; CREATE TABLE %1.pai (z integer); "
                                        "CREATE TABLE %1.alheia (w integer)").arg(Other),
                         nullptr);
    Admin->ExecuteDirect(QStringLiteral("GRANT USAGE ON SCHEMA %1 TO PUBLIC").arg(Other), nullptr);
    const QStringList Mine = {"filho", "it's", "pai"};
    // With FullName, tables in the session's search path keep their short name and those of Other
    // get the schema in front. pg_class shows up under the system scope and not under osMy. A
    // schema that does not exist gives an empty list and no error.
    const struct {
        QString Schema;
        const char* Pattern;
        TFDPhysObjectScopes Scopes;
        TFDPhysTableKinds Kinds;
        bool FullName;
        QStringList Expected;
    } Cases[] = {
        {Schema, "", {osMy}, {tkTable}, false, Mine},
        {Schema, "", {osMy}, {tkTable, tkView}, false, {"filho", "it's", "pai", "v_pai"}},
        {Schema, "", {osMy}, {tkView}, false, {"v_pai"}},
        {Schema, "p%", {osMy}, {tkTable, tkView}, false, {"pai"}},
        {Schema, "", {osMy}, {tkTable}, true, Mine},
        {Other, "", {osMy}, {tkTable}, true, {Other + ".alheia", Other + ".pai"}},
        {QStringLiteral("pg_temp"), "", {osMy}, {tkTempTable}, false, {"rascunho"}},
        {QStringLiteral("pg_catalog"), "pg_clas%", {osSystem}, {tkTable}, false, {"pg_class"}},
        {QStringLiteral("pg_catalog"), "pg_clas%", {osMy}, {tkTable}, false, {}},
        {QStringLiteral("outro"), "", {osMy}, {tkTable}, false, {}},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(Db->GetTableNames(Case.Schema, QString::fromUtf8(Case.Pattern), Case.Scopes, Case.Kinds, Case.FullName),
                  Case.Expected)
            << Case.Schema.toStdString() << " " << Case.Pattern;
    }
    // An empty schema lists every schema's.
    const QString Mark = QStringLiteral("marca_") + Schema;
    // With an empty schema the search covers schemas of other tests too. The table name therefore
    // contains this test's schema name, which keeps the expected list exact.
    Db->ExecuteDirect(QStringLiteral("CREATE TABLE %1 (m integer)").arg(Mark), nullptr);
    Admin->ExecuteDirect(QStringLiteral("CREATE TABLE %1.%2 (m integer)").arg(Other, Mark), nullptr);
    EXPECT_EQ(Db->GetTableNames(QString(), Mark, {osMy}, {tkTable}, true), QStringList({Mark, Other + '.' + Mark}));

    EXPECT_EQ(Db->GetFieldNames(QString(), QStringLiteral("it's")), QStringList({"a b", "d"}));
    EXPECT_EQ(Db->GetFieldNames(Schema, QStringLiteral("v_pai")), QStringList({"nome"}));
    // Without a schema the search path decides, so this finds the test's own pai and not the one
    // in Other, whose single column is z.
    EXPECT_EQ(Db->GetFieldNames(QString(), QStringLiteral("pai")), QStringList({"id", "nome"}));
    EXPECT_EQ(Db->GetFieldNames(Other, QStringLiteral("pai")), QStringList({"z"}));
    EXPECT_EQ(Db->GetFieldNames(QString(), QStringLiteral("rascunho")), QStringList({"x"}));
    EXPECT_TRUE(Db->GetFieldNames(QString(), QStringLiteral("nada")).isEmpty());
    // The text must be matched as a table name. If its quote could end the literal, the OR would
    // be true for each row and columns would come back.
    EXPECT_TRUE(Db->GetFieldNames(QString(), QStringLiteral("pai' OR '1'='1")).isEmpty());
    // TearDown drops the fixture's schema alone, so this second one is removed here.
    Admin->ExecuteDirect(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(Other), nullptr);
}

// --- Lifetime and threads -------------------------------------------------------------------------

TEST_F(PostgreSQLDriverTest, AConnectionGoneBeforeItsObjectsLeavesThemSafe) {
    Db->ExecuteDirect(QStringLiteral("INSERT INTO pai VALUES (1, 'um'), (2, 'dois')"), nullptr);
    {
        // A statement freed with its cursor open leaves the transaction usable.
        auto Reading = Db->NewTransaction();
        Reading->Start({});
        auto Dropped = Db->NewStatement();
        Dropped->Prepare(QStringLiteral("SELECT id FROM pai"), nullptr);
        // Two rows with a rowset of 1 leave the cursor open when the statement is freed.
        Dropped->Execute(*Reading, {}, {.RowsetSize = 1});
        ASSERT_TRUE(Dropped->CursorOpen());
        Dropped.reset();
        Db->ExecuteDirect(QStringLiteral("UPDATE pai SET nome = nome"), Reading.get());
        Reading->Commit();
    }
    // Db is handed over and is empty from here on, so the fixture's TearDown has no connection of
    // its own left to close.
    ExpectObjectsSafeAfterTheConnectionGoes(std::move(Db), [&] { return Open(); });
}

TEST_F(PostgreSQLDriverTest, ALostConnectionRaisesServerGoneAndEndsItsTransaction) {
    auto Transaction = Db->NewTransaction();
    Transaction->Start({});
    Db->ExecuteDirect(QStringLiteral("INSERT INTO pai VALUES (1, 'um')"), Transaction.get());
    auto Pid = Db->NewStatement();
    Pid->Prepare(QStringLiteral("SELECT pg_backend_pid()"), nullptr);
    Pid->Execute(*Transaction, {});
    // The process id is read while the session is alive, because Admin needs it to name the
    // session to end.
    const QVariant Backend = FetchAll(*Pid)[0][0];
    Admin->ExecuteDirect(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(Backend.toInt()), nullptr);

    const EDriverError Gone =
        ErrorOf([&] { Db->ExecuteDirect(QStringLiteral("INSERT INTO pai VALUES (2, 'dois')"), Transaction.get()); });
    EXPECT_EQ(Gone.Kind(), ekServerGone);
    // The server rolls back the work of a session that ends, so the object must not go on claiming
    // an active transaction.
    EXPECT_FALSE(Transaction->Active());
    EXPECT_FALSE(Db->Connected());
    EXPECT_FALSE(Db->Ping());
    // Objects made before the loss report it with the same kind when used again, so callers can
    // handle it in one place.
    EXPECT_EQ(ErrorOf([&] { Transaction->Start({}); }).Kind(), ekServerGone);
    EXPECT_EQ(ErrorOf([&] { Pid->Prepare(QStringLiteral("SELECT 1"), nullptr); }).Kind(), ekServerGone);
    // Disconnecting after the loss must not raise. The final count goes through Admin with a
    // qualified name, and 0 shows that the first INSERT, not yet committed, was undone.
    Db->Disconnect();
    EXPECT_EQ(Select(*Admin, QStringLiteral("SELECT count(*) FROM %1.pai").arg(Schema))[0][0], QVariant(qint64(0)));
}

TEST_F(PostgreSQLDriverTest, AConnectionServesTwoThreadsInTurn) {
    ExpectTwoThreadsInTurn(*Db);
}

}  // namespace
