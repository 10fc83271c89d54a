/*
 * Runs the SQLite driver against real database files through the neutral connection, statement and
 * transaction interfaces, and checks results, errors and state after each step. The fixture keeps
 * one connection open on a file named after the running test; asking for the same file name again
 * gives a second connection to the same data, which is how the locking and visibility tests work.
 * Statements go through Prepare, Execute on a started transaction, then Fetch, while ExecuteDirect
 * with a null transaction stands on its own. Failures are caught by ErrorOf and compared by driver
 * code, kind and text, and the checks usually go on to show what the failure left behind.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <functional>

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

// Builds the path from the suite and test names, so two calls with the same suffix inside one test
// name the same database, and another suffix gives a separate one. It works only while a test
// runs, because current_test_info() is null outside of one.
QString TestFile(const char* Suffix = "") {
    const auto* Info = ::testing::UnitTest::GetInstance()->current_test_info();
    return testutil::TempPath(
        QStringLiteral("%1_%2%3.sdb").arg(Info->test_suite_name(), Info->name(), Suffix));
}

// Takes Params by value, so the caller's list stays as it was. DriverID and Database are set last,
// which means the Path argument decides the file even when Params already holds a Database entry.
std::unique_ptr<TDriverConnection> Open(const QString& Path, TDriverParams Params = {}) {
    Params.SetValue(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
    Params.SetValue(QStringLiteral("Database"), Path);
    return Connect(Params);
}

// Gives each test a parent table pai and a child filho that refers to it. The primary key on id
// and the UNIQUE on nome are two separate constraints, and the constraint test relies on telling
// them apart.
class SQLiteDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        Db = Open(TestFile());
        Db->ExecuteDirect(
            QStringLiteral("CREATE TABLE pai (id INTEGER PRIMARY KEY, nome VARCHAR(40) UNIQUE)"), nullptr);
        Db->ExecuteDirect(
            QStringLiteral("CREATE TABLE filho (id INTEGER PRIMARY KEY, pai INTEGER REFERENCES pai(id))"),
            nullptr);
    }
    // Locals of a test body are destroyed before this member, so statements and transactions
    // normally go before their connection. The lifetime test turns that order round by moving Db
    // out, after which this pointer is null.
    std::unique_ptr<TDriverConnection> Db;
};

// --- Connecting -----------------------------------------------------------------------------------

TEST_F(SQLiteDriverTest, ConnectsByParamsWithAnyLetterCase) {
    // Calls Connect directly because Open would add DriverID and Database in their usual spelling
    // and hide what is tested. DriverID() must still answer with the driver's own spelling, not
    // the one passed in.
    auto Other = Connect(
        {{QStringLiteral("driverid"), QStringLiteral("SQLITE")}, {QStringLiteral("DATABASE"), TestFile()}});
    EXPECT_TRUE(Other->Connected());
    EXPECT_EQ(Other->DriverID(), QStringLiteral("SQLite"));
    EXPECT_TRUE(Other->ServerVersion().startsWith(QLatin1String("3.")));
    EXPECT_TRUE(Other->Ping());
    EXPECT_FALSE(Other->Capabilities().MultipleTransactions);
    // The pai table was created by the fixture's connection, so finding its fields proves that
    // DATABASE was understood and led to the same file.
    EXPECT_EQ(Other->GetFieldNames(QString(), QStringLiteral("pai")), QStringList({"id", "nome"}));
    Other->Disconnect();
    EXPECT_FALSE(Other->Connected());
    // After Disconnect a ping answers false; it does not raise.
    EXPECT_FALSE(Other->Ping());
}

TEST_F(SQLiteDriverTest, RefusesWrongParamsAndMissingOrForeignFiles) {
    // Each row spoils one parameter and gives the complete message expected, including the
    // offending value where the message quotes it.
    const struct {
        const char* Name;
        const char* Value;
        const char* Expected;
    } Bad[] = {
        {"OpenMode", "Bogus", "[Tarnex][SQLite]-102. Valor inválido para o parâmetro OpenMode: Bogus"},
        {"CharacterSet", "WIN1252",
         "[Tarnex][SQLite]-102. CharacterSet não suportado pelo SQLite (os textos são UTF-8): WIN1252"},
        {"BusyTimeout", "abc", "[Tarnex][SQLite]-102. Valor inválido para o parâmetro BusyTimeout: abc"},
        {"Database", "", "[Tarnex][SQLite]-102. O parâmetro Database não foi informado ou é inválido"},
    };
    for (const auto& Case : Bad) {
        // Database starts out valid so that the parameter under test is the only wrong one. The
        // last row overwrites it with an empty text.
        TDriverParams Params{{QStringLiteral("Database"), TestFile("_bad")}};
        Params.SetValue(QString::fromUtf8(Case.Name), QString::fromUtf8(Case.Value));
        // The path is read back from Params because Open sets Database from its first argument;
        // passing TestFile("_bad") here would repair the empty Database case and nothing would be
        // raised.
        const EDriverError E = ErrorOf([&] { Open(Params.Value(QStringLiteral("Database")), Params); });
        EXPECT_EQ(E.FDCode(), code::BadParam) << Case.Name;
        EXPECT_EQ(E.Message(), QString::fromUtf8(Case.Expected)) << Case.Name;
    }

    // A missing file is an error only when it may not be created; no password in the text.
    const QString Missing = TestFile("_missing");
    const EDriverError NotThere = ErrorOf([&] {
        Open(Missing, {{QStringLiteral("OpenMode"), QStringLiteral("ReadWrite")},
                       {QStringLiteral("Password"), QStringLiteral("segredo")}});
    });
    EXPECT_EQ(NotThere.FDCode(), code::EngineError);
    EXPECT_EQ(NotThere.Kind(), ekOther);
    EXPECT_EQ(NotThere.Message(), QStringLiteral("unable to open database file"));
    ASSERT_EQ(NotThere.Errors().size(), 1u);
    // The message is SQLite's bare text and names no file, so the path has to travel in ObjName,
    // made absolute.
    EXPECT_EQ(NotThere.Errors()[0].ObjName, QFileInfo(Missing).absoluteFilePath());
    // A refused open must not leave an empty file behind, or the next attempt with ReadWrite would
    // find one and succeed.
    EXPECT_FALSE(QFile::exists(Missing));

    const QString Text = TestFile("_text");
    // Twenty repeats make well over 1,000 bytes, more than the 100-byte header of a SQLite
    // database, so the content is what gets refused and not a short file. SQLite looks at the
    // header on first access, so the error can come from Open only if connecting already reads the
    // file.
    testutil::WriteAll(
        Text, QByteArray("isto não é um banco de dados, só texto comprido o bastante.\n").repeated(20));
    EXPECT_EQ(ErrorOf([&] { Open(Text); }).Message(), QStringLiteral("file is not a database"));
}

// --- Direct execution -----------------------------------------------------------------------------

TEST_F(SQLiteDriverTest, ExecuteDirectCountsRowsOfItsLastStatementAndNoneForDDL) {
    // DDL must report 0 even right after an insert. The CREATE TRIGGER below follows an insert of
    // 2 rows, and SQLite's own change counter keeps that 2 through DDL, so the counter cannot be
    // passed on as it is.
    EXPECT_EQ(Db->ExecuteDirect(QStringLiteral("CREATE TABLE t (a INTEGER, b INTEGER)"), nullptr), 0);
    // The text inserts 1 row and then 2. The result is 2, the count of the last statement, and not
    // the total of 3.
    EXPECT_EQ(
        Db->ExecuteDirect(QStringLiteral("INSERT INTO t VALUES (1, 0); INSERT INTO t VALUES (2, 0), (3, 0);"),
                          nullptr),
        2);
    // A trigger body holds ';' and NEW.a: the text reaches SQLite as written.
    EXPECT_EQ(Db->ExecuteDirect(QStringLiteral("CREATE TRIGGER t_upd AFTER UPDATE ON t BEGIN "
                                               "INSERT INTO pai (nome) VALUES ('t' || NEW.a); END"),
                                nullptr),
              0);
    // The trigger adds a row to pai for each of the 3 updated rows, yet the result is 3 and not 6:
    // rows written by triggers are not counted.
    EXPECT_EQ(Db->ExecuteDirect(QStringLiteral("UPDATE t SET b = a * 2"), nullptr), 3);
    EXPECT_EQ(Db->ExecuteDirect(QStringLiteral("UPDATE t SET b = 0 WHERE a > 10"), nullptr), 0);
    EXPECT_EQ(Db->ExecuteDirect(QStringLiteral("DROP TRIGGER t_upd"), nullptr), 0);
    // One trigger run for each updated row leaves 3 rows in pai. The same count is used again at
    // the end of the test to show that no DELETE ran.
    EXPECT_EQ(Select(*Db, QStringLiteral("SELECT count(*) FROM pai"))[0][0], QVariant(qint64(3)));

    const EDriverError Missing =
        ErrorOf([&] { Db->ExecuteDirect(QStringLiteral("UPDATE nada SET a = 1"), nullptr); });
    EXPECT_EQ(Missing.Kind(), ekObjNotExists);
    EXPECT_EQ(Missing.Message(), QStringLiteral("no such table: nada"));
    EXPECT_EQ(Missing.Errors()[0].ObjName, QStringLiteral("nada"));
    // A text with only a comment compiles to no statement at all, which is reported as a wrong
    // state and not as success with 0 rows.
    EXPECT_EQ(ErrorOf([&] { Db->ExecuteDirect(QStringLiteral("  -- só um comentário"), nullptr); }).FDCode(),
              code::StatementState);
    // SQLite would end the text at a NUL: "DELETE FROM pai" alone must never run.
    const QString WithNul = QStringLiteral("DELETE FROM pai") + QChar(u'\0') + QStringLiteral(" WHERE id = 1");
    EXPECT_EQ(ErrorOf([&] { Db->ExecuteDirect(WithNul, nullptr); }).Message(),
              QStringLiteral("[Tarnex][SQLite]-105. O texto do comando contém o caractere NUL"));
    // Prepare is a second way for a text to reach SQLite, so it has to refuse the NUL as well.
    EXPECT_EQ(ErrorOf([&] { Db->NewStatement()->Prepare(WithNul, nullptr); }).FDCode(), code::StatementState);
    EXPECT_EQ(Select(*Db, QStringLiteral("SELECT count(*) FROM pai"))[0][0], QVariant(qint64(3)));
}

TEST_F(SQLiteDriverTest, EscapesExpandBeforePrepareAndDirectExecution) {
    ExpectEscapesRun(*Db);
}

TEST_F(SQLiteDriverTest, LimitEscapeGivesItsWindowOfRows) {
    CreateNums(*Db);
    ExpectLimitWindows(*Db, CommonLimitRuns);
}

// --- Describe -------------------------------------------------------------------------------------

TEST_F(SQLiteDriverTest, PrepareDescribesColumnsAndParameters) {
    // One column for each way of declaring a type. SQLite accepts any words as a type, even
    // GUIDISH, so the driver has to derive the column type from the declared text.
    Db->ExecuteDirect(
        QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, n NUMERIC(15,2) NOT NULL, g DECIMAL(30,4), "
                       "d DATE, ts TIMESTAMP, dh DATETIME, h TIME, m TEXT, v VARCHAR(40), c CHAR(3), b BLOB, "
                       "f DOUBLE, si SMALLINT, bi BIGINT, ok BOOLEAN, mo MONEY, nn NUMERIC, x GUIDISH, "
                       "u UNSIGNED BIG INT, vc CHARACTER VARYING(12))"),
        nullptr);
    // Mixes an unnamed and a named parameter in one text; they are listed, and later given their
    // values, in order of appearance.
    auto Statement = Db->NewStatement();
    Statement->Prepare(QStringLiteral("SELECT t.*, id + 1 AS calc FROM t WHERE id = ? AND v = :nome"),
                       nullptr);

    // Precision decides between the exact types: NUMERIC(15,2) becomes dtBCD, DECIMAL(30,4)
    // becomes dtFmtBCD, and NUMERIC with no precision falls to dtDouble. INTEGER is taken as 32
    // bits although SQLite stores up to 64, while BIGINT and UNSIGNED BIG INT give dtInt64. A
    // declared type that is not recognised stays dtUnknown until there is data.
    const TColumnExpect Expected[] = {
        {"id", dtInt32, 0, 0, 0, true, false, true},
        {"n", dtBCD, 0, 15, 2, false, false, false},
        {"g", dtFmtBCD, 0, 30, 4, true, false, false},
        {"d", dtDate, 0, 0, 0, true, false, false},
        {"ts", dtDateTimeStamp, 0, 0, 0, true, false, false},
        {"dh", dtDateTime, 0, 0, 0, true, false, false},
        {"h", dtTime, 0, 0, 0, true, false, false},
        {"m", dtWideMemo, 0, 0, 0, true, false, false},
        {"v", dtWideString, 40, 0, 0, true, false, false},
        {"c", dtWideString, 3, 0, 0, true, true, false},
        {"b", dtBlob, 0, 0, 0, true, false, false},
        {"f", dtDouble, 0, 0, 0, true, false, false},
        {"si", dtInt16, 0, 0, 0, true, false, false},
        {"bi", dtInt64, 0, 0, 0, true, false, false},
        {"ok", dtBoolean, 0, 0, 0, true, false, false},
        {"mo", dtCurrency, 0, 0, 0, true, false, false},
        {"nn", dtDouble, 0, 0, 0, true, false, false},
        {"x", dtUnknown, 0, 0, 0, true, false, false},
        {"u", dtInt64, 0, 0, 0, true, false, false},
        {"vc", dtWideString, 12, 0, 0, true, false, false},
    };
    const std::vector<TColumnDesc>& Columns = Statement->Columns();
    // The extra one is calc. The size is asserted because back() and the fixed index 17 further
    // down would otherwise read outside the vector.
    ASSERT_EQ(Columns.size(), std::size(Expected) + 1);
    ExpectColumns(Columns, Expected);
    // An expression has no table of origin and no declared type, so after Prepare it is read-only
    // and its type is still open.
    const TColumnDesc& Calc = Columns.back();
    EXPECT_EQ(Calc.Name, QStringLiteral("calc"));
    EXPECT_TRUE(Calc.ReadOnly);
    EXPECT_TRUE(Calc.OriginTable.isEmpty());
    EXPECT_EQ(Calc.DataType, dtUnknown);

    // The question mark gives an empty name and :nome comes without its colon. SQLite does not
    // type parameters, hence dtUnknown.
    ASSERT_EQ(Statement->Params().size(), 2u);
    EXPECT_TRUE(Statement->Params()[0].Name.isEmpty());
    EXPECT_EQ(Statement->Params()[1].Name, QStringLiteral("nome"));
    EXPECT_EQ(Statement->Params()[1].DataType, dtUnknown);

    // Columns typed by their data get their type at Execute.
    Db->ExecuteDirect(QStringLiteral("INSERT INTO t (id, n, v, x) VALUES (1, 2.5, 'a', 'texto')"), nullptr);
    auto Transaction = Db->NewTransaction();
    Transaction->Start({});
    Statement->Execute(*Transaction, {{dtInt32, 1}, {dtWideString, QStringLiteral("a")}});
    EXPECT_TRUE(Statement->CursorOpen());
    // The row has id 1, so calc is 1 + 1 = 2, an integer, and the open type becomes dtInt64.
    EXPECT_EQ(Statement->Columns().back().DataType, dtInt64);
    // Index 17 is x, declared GUIDISH. Its stored value 'texto' is text, so the column becomes
    // dtWideMemo.
    EXPECT_EQ(Statement->Columns()[17].DataType, dtWideMemo);
    std::vector<TRecordValues> Rows = FetchAll(*Statement);
    ASSERT_EQ(Rows.size(), 1u);
    // The stored real 2.5 comes back as an exact number at the column's declared scale of 2.
    // StrToBcd is given a comma as the decimal separator throughout these tests.
    EXPECT_EQ(Rows[0][1].value<TBcd>(), rtl::StrToBcd(QStringLiteral("2,50")));
    EXPECT_EQ(Rows[0][17], QVariant(QStringLiteral("texto")));
    EXPECT_EQ(Rows[0].back(), QVariant(qint64(2)));
    // Without a row to tell, such a column reads as text.
    Statement->Execute(*Transaction, {{dtInt32, 2}, {dtWideString, QStringLiteral("a")}});
    EXPECT_FALSE(Statement->CursorOpen());
    // The dtInt64 found by the run before must not stick: the type is worked out anew at each
    // Execute.
    EXPECT_EQ(Statement->Columns().back().DataType, dtWideMemo);
    Statement->Prepare(QStringLiteral("SELECT id + 0.5 FROM t"), nullptr);
    Statement->Execute(*Transaction, {});
    // With id 1 the sum is 1.5, so this time the data gives dtDouble. The same statement object is
    // prepared again inside a running transaction.
    EXPECT_EQ(Statement->Columns()[0].DataType, dtDouble);
    EXPECT_EQ(FetchAll(*Statement)[0][0], QVariant(1.5));
}

// Covers columns with no declared type, whose type is chosen during Execute by reading rows ahead.
// The type has to hold all the values read, so a later row can widen what the first row suggested.
TEST_F(SQLiteDriverTest, ColumnsTypedByTheirDataTakeATypeThatHoldsEveryValue) {
    // This is 2 to the power 53, plus 1: the first positive integer that a double cannot
    // represent.
    const TBcd Big = rtl::StrToBcd(QStringLiteral("9007199254740993"));
    // Traces of the widening: 1 then 1.5 moves from dtInt64 to dtDouble, and the 1 is delivered as
    // 1.0. Once an 'x' turns up the column is text, and the 1 read before it becomes "1". With a
    // blob the 1 becomes the byte text "1". NULL does not influence the type, and a column of
    // NULLs alone is read as text. The large integer beside 0.25 needs an exact type, and both
    // values then carry two decimals.
    const struct {
        const char* Rows;  // the values of v, in order
        TFDDataType Type;
        std::vector<QVariant> Values;
    } Cases[] = {
        {"SELECT 2 UNION ALL SELECT 3", dtInt64, {qint64(2), qint64(3)}},
        {"SELECT 1 UNION ALL SELECT 1.5", dtDouble, {1.0, 1.5}},
        {"SELECT NULL UNION ALL SELECT 2", dtInt64, {QVariant(), qint64(2)}},
        {"SELECT NULL UNION ALL SELECT NULL", dtWideMemo, {QVariant(), QVariant()}},
        {"SELECT 1 UNION ALL SELECT 'x' UNION ALL SELECT 2.5", dtWideMemo, {QStringLiteral("1"), QStringLiteral("x"), QStringLiteral("2.5")}},
        {"SELECT 1 UNION ALL SELECT x'00ff'", dtBlob, {QByteArray("1"), QByteArray("\x00\xff", 2)}},
        // An integer a double would round keeps its digits.
        {"SELECT 9007199254740993 UNION ALL SELECT 0.25", dtFmtBCD,
         {QVariant::fromValue(rtl::BcdRound(Big, 2)), QVariant::fromValue(rtl::StrToBcd(QStringLiteral("0,25")))}},
        // A first text settles the column: later numbers read as their text.
        {"SELECT 'x' UNION ALL SELECT 7", dtWideMemo, {QStringLiteral("x"), QStringLiteral("7")}},
    };
    Db->ExecuteDirect(QStringLiteral("INSERT INTO pai VALUES (1, 'um'), (2, 'dois'), (3, 'três')"), nullptr);
    auto Transaction = Db->NewTransaction();
    Transaction->Start({});
    auto Statement = Db->NewStatement();
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Rows);
        // The first SELECT returns no rows because of WHERE 0. It is there to name the column v
        // and to leave it without a declared type, so the rows of the case are the only data the
        // driver has to go by.
        Statement->Prepare(QStringLiteral("SELECT v FROM (SELECT NULL AS v WHERE 0 UNION ALL %1)").arg(QString::fromUtf8(Case.Rows)),
                           nullptr);
        Statement->Execute(*Transaction, {});
        // Checked before fetching: the type is settled when Execute returns, so a caller can
        // prepare its buffers from it.
        EXPECT_EQ(Statement->Columns()[0].DataType, Case.Type);
        const std::vector<TRecordValues> Rows = FetchAll(*Statement);
        ASSERT_EQ(Rows.size(), Case.Values.size());
        for (std::size_t I = 0; I < Rows.size(); ++I) {
            ExpectSame(Rows[I][0], Case.Values[I]);
        }
    }

    // Rows read ahead are still a cursor: fetched in rowsets, lost with their transaction.
    Statement->Prepare(QStringLiteral("SELECT CASE id WHEN 2 THEN 2.5 ELSE id END FROM pai ORDER BY id"), nullptr);
    Statement->Execute(*Transaction, {});
    EXPECT_EQ(Statement->Columns()[0].DataType, dtDouble);
    std::vector<TRecordValues> Rows;
    // Two of the three rows are taken, so one is still waiting when the transaction ends.
    EXPECT_EQ(Statement->Fetch(Rows, 2), 2);
    ExpectSame(Rows[1][0], 2.5);
    Transaction->Commit();
    EXPECT_FALSE(Statement->CursorOpen());
    // The third row had been read ahead, but it may not be served after the commit; the caller
    // gets the same CursorLost as with an ordinary cursor.
    EXPECT_EQ(ErrorOf([&] { Statement->Fetch(Rows, 1); }).FDCode(), code::CursorLost);

    // A caller that fetches all has every row read ahead; others the first 10,000, after which the
    // column keeps the type they gave it and the cursor goes on from the statement.
    Transaction->Start({});
    Statement->Prepare(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 10005) "
                                      "SELECT CASE x WHEN 10003 THEN 0.5 ELSE x END FROM c"),
                       nullptr);
    // With FetchAll the 0.5 in row 10003 is seen before the type is fixed, so the whole column is
    // dtDouble and the last row reads as 10005.0.
    Statement->Execute(*Transaction, {}, {.FetchAll = true});
    EXPECT_EQ(Statement->Columns()[0].DataType, dtDouble);
    Rows = FetchAll(*Statement);
    ASSERT_EQ(Rows.size(), 10005u);
    ExpectSame(Rows[10002][0], 0.5);
    ExpectSame(Rows[10004][0], 10005.0);
    // Without FetchAll only rows 1 to 10,000 are looked at. They are all integers, so the column
    // is fixed as dtInt64 before the 0.5 is reached.
    Statement->Execute(*Transaction, {});
    EXPECT_EQ(Statement->Columns()[0].DataType, dtInt64);
    Rows.clear();
    // Crosses the border between the two sources: index 9999 is the last row read ahead, and index
    // 10001 comes from the statement itself. No row may be lost or repeated there.
    EXPECT_EQ(Statement->Fetch(Rows, 10002), 10002);
    ExpectSame(Rows[9999][0], qint64(10000));
    ExpectSame(Rows[10001][0], qint64(10002));
    // The next row is number 10003, whose 0.5 does not fit dtInt64. It raises, since neither
    // rounding it nor changing the type in mid-cursor would be correct for the caller.
    EXPECT_EQ(ErrorOf([&] { Statement->Fetch(Rows, 1); }).FDCode(), code::ColumnValue);
    Transaction->Commit();

    // A failure met reading ahead comes from Execute.
    Transaction->Start({});
    // The smallest 64-bit integer has no positive counterpart, so abs() overflows on it. It is
    // written as a subtraction because SQLite would read the literal 9223372036854775808 as a
    // real. The first two rows are good, so the failure is met only in the third, while reading
    // ahead.
    Statement->Prepare(QStringLiteral("SELECT CASE id WHEN 3 THEN abs(-9223372036854775807 - 1) ELSE id END FROM pai ORDER BY id"),
                       nullptr);
    EXPECT_EQ(ErrorOf([&] { Statement->Execute(*Transaction, {}); }).Message(), QStringLiteral("integer overflow"));
    EXPECT_FALSE(Statement->CursorOpen());
}

TEST_F(SQLiteDriverTest, PrepareRefusesEmptyTextsSeveralStatementsAndBadSQL) {
    auto Statement = Db->NewStatement();
    EXPECT_EQ(ErrorOf([&] { Statement->Prepare(QStringLiteral("   "), nullptr); }).FDCode(),
              code::StatementState);
    EXPECT_EQ(ErrorOf([&] { Statement->Prepare(QStringLiteral("SELECT 1; SELECT 2"), nullptr); }).FDCode(),
              code::StatementState);
    // What follows the semicolon is only a comment, so this counts as a single statement and not
    // as several.
    EXPECT_NO_THROW(Statement->Prepare(QStringLiteral("SELECT 1; -- fim"), nullptr));
    const EDriverError Syntax = ErrorOf([&] { Statement->Prepare(QStringLiteral("SELEC 1"), nullptr); });
    EXPECT_EQ(Syntax.FDCode(), code::EngineError);
    EXPECT_EQ(Syntax.Message(), QStringLiteral("near \"SELEC\": syntax error"));
    // The previous Prepare had succeeded, but a failed one does not fall back to the earlier text:
    // the statement ends up unprepared.
    EXPECT_FALSE(Statement->Prepared());
    auto Transaction = Db->NewTransaction();
    // The transaction is active, so the refusal that follows can only be due to the unprepared
    // statement.
    Transaction->Start({});
    EXPECT_EQ(ErrorOf([&] { Statement->Execute(*Transaction, {}); }).FDCode(), code::StatementState);
}

// --- Values ---------------------------------------------------------------------------------------

TEST_F(SQLiteDriverTest, ValuesRoundTripInTheirNeutralForm) {
    const QVariant Bcd2 = QVariant::fromValue(rtl::StrToBcd(QStringLiteral("1234,50")));
    // SQLite keeps numbers as 64-bit integers or reals: 15 significant digits stay exact.
    const QVariant Big = QVariant::fromValue(rtl::StrToBcd(QStringLiteral("-12345678901,2345")));
    const TSampleValues Sample;
    const QVariant &Stamp = Sample.Stamp, &Old = Sample.Old, &Day = Sample.Day, &Late = Sample.Late;
    const QByteArray& AllBytes = Sample.AllBytes;
    const QString& WithNul = Sample.WithNul;
    // Each row gives the declared column type, the parameter written and the value expected back.
    // With dtUnknown the value's own type is used, and the column decides how it is read: 7 in
    // NUMERIC(15,2) returns as 7,00. The dtAnsiString bytes are taken as Windows-1252, as the euro
    // sign shows. Empty texts and blobs must return empty and not null, while Null() and an
    // invalid QVariant both store NULL.
    const TRoundTrip Cases[] = {
        {"INTEGER", {dtInt32, 42}, 42},
        {"INTEGER", {dtUnknown, QVariant(qint64(-5))}, -5},
        {"BIGINT", {dtInt64, qint64(1) << 40}, qint64(1) << 40},
        {"SMALLINT", {dtInt16, -7}, -7},
        {"BOOLEAN", {dtBoolean, true}, true},
        {"BOOLEAN", {dtUnknown, false}, false},
        {"DOUBLE", {dtDouble, 1.25}, 1.25},
        {"MONEY",
         {dtCurrency, rtl::VarFromCurrency(Currency(12.3456))},
         rtl::VarFromCurrency(Currency(12.3456))},
        {"NUMERIC(15,2)", {dtBCD, Bcd2}, Bcd2},
        {"NUMERIC(15,2)", {dtUnknown, 7}, QVariant::fromValue(rtl::StrToBcd(QStringLiteral("7,00")))},
        {"DECIMAL(30,4)", {dtFmtBCD, Big}, Big},
        {"DATE", {dtDate, Day}, Day},
        {"TIMESTAMP", {dtDateTimeStamp, Stamp}, Stamp},
        {"TIMESTAMP", {dtUnknown, Old}, Old},
        {"DATETIME", {dtDateTime, Stamp}, Stamp},
        {"TIME", {dtTime, Late}, Late},
        {"VARCHAR(40)", {dtWideString, QStringLiteral("Ação €")}, QStringLiteral("Ação €")},
        {"VARCHAR(40)", {dtAnsiString, QByteArray("A\xE7\xE3o \x80")}, QStringLiteral("Ação €")},
        {"TEXT", {dtWideMemo, WithNul}, WithNul},
        {"TEXT", {dtUnknown, QStringLiteral("")}, QStringLiteral("")},
        {"BLOB", {dtBlob, AllBytes}, AllBytes},
        {"BLOB", {dtBlob, QByteArray()}, QByteArray("")},
        {"INTEGER", {dtInt32, rtl::Null()}, QVariant()},
        {"VARCHAR(40)", {dtWideString, QVariant()}, QVariant()},
    };
    ExpectRoundTrips(*Db, Cases);
}

// SQLite stores nearly any value in any column whatever type was declared, so a mismatch can show
// up only when the value is read.
TEST_F(SQLiteDriverTest, StoredValuesThatDoNotFitTheirColumnTypeRaise) {
    // Some values have the right kind but not the right range: 1099511627776 is 2 to the power 40,
    // too large for the 32 bits of INTEGER, and 40000 is above the 32767 of SMALLINT. The 1.5
    // would lose its fraction, and 30 February does not exist.
    const struct {
        const char* Declared;
        const char* Stored;
    } Bad[] = {
        {"INTEGER", "'abc'"}, {"INTEGER", "1099511627776"}, {"SMALLINT", "40000"},
        {"INTEGER", "1.5"},   {"DATE", "'31/12/2024'"},     {"TIMESTAMP", "'2024-02-30 10:00'"},
        {"DOUBLE", "X'00'"},  {"BOOLEAN", "'talvez'"},      {"NUMERIC(10,2)", "'dez'"},
    };
    int Table = 0;
    for (const auto& Case : Bad) {
        SCOPED_TRACE(std::string(Case.Declared) + " " + Case.Stored);
        // Each case needs its own declared type, so each one gets a table of its own: r1, r2 and
        // so on.
        const QString Name = QStringLiteral("r%1").arg(++Table);
        Db->ExecuteDirect(QStringLiteral("CREATE TABLE %1 (x %2); INSERT INTO %1 VALUES (%3)")
                              .arg(Name, QString::fromUtf8(Case.Declared), QString::fromUtf8(Case.Stored)),
                          nullptr);
        auto Transaction = Db->NewTransaction();
        Transaction->Start({});
        auto Statement = Db->NewStatement();
        Statement->Prepare(QStringLiteral("SELECT x FROM %1").arg(Name), nullptr);
        // Execute succeeds although the value is bad: a column with a declared type is not checked
        // against its data until the row is fetched.
        Statement->Execute(*Transaction, {});
        std::vector<TRecordValues> Rows;
        const EDriverError E = ErrorOf([&] { Statement->Fetch(Rows, 10); });
        EXPECT_EQ(E.FDCode(), code::ColumnValue);
        EXPECT_TRUE(E.Message().contains(QLatin1String("Coluna x: o valor"))) << E.Message().toStdString();
        // A value that cannot be read also ends the cursor, so the caller cannot skip the row and
        // carry on.
        EXPECT_FALSE(Statement->CursorOpen());
    }

    // Stored values that convert exactly are read: whole reals in integer columns, Julian day
    // numbers in date columns, Booleans as text, bytes that are not UTF-8 as U+FFFD.
    Db->ExecuteDirect(
        QStringLiteral(
            "CREATE TABLE ok (i INTEGER, t TEXT, d DATE, b BOOLEAN); "
            "INSERT INTO ok VALUES (CAST(3.0 AS REAL), CAST(X'41FF42' AS TEXT), 2460370.5, 'True')"),
        nullptr);
    const std::vector<TRecordValues> Rows = Select(*Db, QStringLiteral("SELECT i, t, d, b FROM ok"));
    EXPECT_EQ(Rows[0][0], QVariant(3));
    EXPECT_EQ(Rows[0][1], QVariant(QStringLiteral("A\uFFFDB")));
    // Julian days begin at noon, so a fraction of .5 means midnight: 2460370.5 is the start of
    // 2024-03-01. The tolerance allows for floating-point rounding in the conversion.
    EXPECT_NEAR(Rows[0][2].value<TDateTime>().Value, rtl::EncodeDate(2024, 3, 1).Value, 1e-9);
    EXPECT_EQ(Rows[0][3], QVariant(true));
}

TEST_F(SQLiteDriverTest, ParameterValuesAreCountedAndConverted) {
    auto Transaction = Db->NewTransaction();
    Transaction->Start({});
    auto Statement = Db->NewStatement();
    Statement->Prepare(QStringLiteral("INSERT INTO pai (id, nome) VALUES (?, ?)"), nullptr);
    // One value for two markers. SQLite itself would treat an unbound marker as NULL, so the
    // driver has to compare the counts.
    const EDriverError Count = ErrorOf([&] { Statement->Execute(*Transaction, {{dtInt32, 1}}); });
    EXPECT_EQ(Count.FDCode(), code::ParamValue);
    EXPECT_EQ(Count.Message(),
              QStringLiteral("[Tarnex][SQLite]-106. O comando tem 2 parâmetros e recebeu 1 valores"));
    const EDriverError Convert = ErrorOf([&] {
        Statement->Execute(*Transaction,
                           {{dtInt32, QStringLiteral("dez")}, {dtWideString, QStringLiteral("a")}});
    });
    EXPECT_EQ(Convert.FDCode(), code::ParamValue);
    EXPECT_TRUE(Convert.Message().startsWith(
        QStringLiteral("[Tarnex][SQLite]-106. Parâmetro 1: o valor não pode ser convertido para dtInt32")))
        << Convert.Message().toStdString();
    // Text under the platform's Variant rules: "12" is a number.
    EXPECT_EQ(Statement->Execute(*Transaction, {{dtInt32, QStringLiteral("12")}, {dtWideString, 34}}), 1);
    Transaction->Commit();
    const std::vector<TRecordValues> Rows = Select(*Db, QStringLiteral("SELECT id, nome FROM pai"));
    EXPECT_EQ(Rows[0][0], QVariant(12));
    EXPECT_EQ(Rows[0][1], QVariant(QStringLiteral("34")));
}

// --- Cursors and blobs ----------------------------------------------------------------------------

TEST_F(SQLiteDriverTest, TimestampTextsReadInEveryWrittenFormRowAfterRow) {
    Db->ExecuteDirect(QStringLiteral("CREATE TABLE s (k INTEGER, d TIMESTAMP); INSERT INTO s VALUES "
                                     "(1, '2024-02-29 10:00:00.123'), (2, '2024-02-29 23:59:59'), "
                                     "(3, '2024-02-29T08:30:00.5'), (4, ' 2024-03-01 00:00:00Z '), (5, '2024-03-01'), "
                                     "(6, '1899-12-29 12:00:00'), (7, '2024-02-30 10:00:00')"),
                      nullptr);
    const double Leap = rtl::EncodeDate(2024, 2, 29).Value;
    const double March = rtl::EncodeDate(2024, 3, 1).Value;
    // Six values for seven rows: the seventh holds 30 February and has to raise. The -1.5 follows
    // the TDateTime rule for days before 1899-12-30, where the whole part counts days and the
    // fraction is added as time regardless of sign: -1 is 1899-12-29 and .5 is noon. Plain
    // addition would give -0.5, which is noon on another day.
    const double Expected[] = {Leap + rtl::EncodeTime(10, 0, 0, 123).Value, Leap + rtl::EncodeTime(23, 59, 59, 0).Value,
                               Leap + rtl::EncodeTime(8, 30, 0, 500).Value, March, March, -1.5};
    auto Transaction = Db->NewTransaction();
    Transaction->Start({});
    auto Statement = Db->NewStatement();
    Statement->Prepare(QStringLiteral("SELECT d FROM s ORDER BY k"), nullptr);
    Statement->Execute(*Transaction, {});
    // One row written over and over: the day read last must not stand for another one.
    std::vector<TRecordValues> Rows;
    for (const double Value : Expected) {
        ASSERT_EQ(Statement->FetchInto(Rows, 0, 1), 1);
        ExpectSame(Rows[0][0], QVariant::fromValue(TDateTime(Value)));
    }
    EXPECT_EQ(ErrorOf([&] { Statement->FetchInto(Rows, 0, 1); }).FDCode(), code::ColumnValue);
    // The failed fetch removes the row it was writing over, so the value of the sixth row cannot
    // be taken for the seventh.
    EXPECT_TRUE(Rows.empty());
}

TEST_F(SQLiteDriverTest, TextsReadOverTheLastRowDecodeAsQStringFromUtf8) {
    // Well-formed and ill-formed UTF-8, longer and shorter than the text before.
    const QByteArray Texts[] = {"A\xC3\xA7\xC3\xA3o \xE2\x82\xAC",
                                "",
                                "uma linha bem mais longa do que as outras",
                                "A\xFF" "B",
                                "\xC0\x80",
                                "\xED\xA0\x80",
                                "\xF4\x90\x80\x80",
                                "\xE2\x82",
                                "\xF0\x9F\x98\x80",
                                "\xEF\xBB\xBF" "bom",
                                "a\xEF\xBB\xBF",
                                "\xEF\xBF\xBF",
                                QByteArray("x\0y", 3),
                                // Around the eight-byte steps of ASCII.
                                "0123456789abcdef",
                                "abcdefg\xC3\xA7h",
                                "abcdefgh\xC3\xA7ijklmnopq\xE2\x82\xAC",
                                "0123456789abcdef\xFF",
                                "01234567\xE2\x82",
                                "abc"};
    Db->ExecuteDirect(QStringLiteral("CREATE TABLE u (k INTEGER, t TEXT)"), nullptr);
    for (int K = 0; K < int(std::size(Texts)); ++K) {
        // The bytes go in as a hex literal cast to TEXT. Ill-formed UTF-8 could not survive being
        // part of the command, which is a QString, and the cast stores the bytes unchecked.
        Db->ExecuteDirect(QStringLiteral("INSERT INTO u VALUES (%1, CAST(X'%2' AS TEXT))")
                              .arg(K)
                              .arg(QString::fromLatin1(Texts[K].toHex())),
                          nullptr);
    }
    auto Transaction = Db->NewTransaction();
    Transaction->Start({});
    auto Statement = Db->NewStatement();
    Statement->Prepare(QStringLiteral("SELECT t FROM u ORDER BY k"), nullptr);
    Statement->Execute(*Transaction, {});
    std::vector<TRecordValues> Rows;
    // Copying a QVariant shares the string's data, and the next fetch writes over the row. Held
    // keeps the previous value so that the loop can see whether that write reached the copy as
    // well.
    QVariant Held;
    QString HeldText;
    for (const QByteArray& Text : Texts) {
        SCOPED_TRACE(Text.toHex().toStdString());
        ASSERT_EQ(Statement->FetchInto(Rows, 0, 1), 1);
        ExpectSame(Rows[0][0], QString::fromUtf8(Text));
        // A copy taken of the last value keeps it.
        EXPECT_EQ(Held.toString(), HeldText);
        // Taken after the check above, so each pass compares the value of the pass before. On the
        // first pass both are still empty.
        Held = Rows[0][0];
        HeldText = QString::fromUtf8(Text);
    }
    // The cursor is already closed once the last row has been delivered; no extra fetch returning
    // 0 is needed to find the end.
    EXPECT_FALSE(Statement->CursorOpen());
}

TEST_F(SQLiteDriverTest, FetchIntoWritesOverRowsAndDeliversExactNumbersAsAsked) {
    ExpectFetchIntoReusesRowsAndDeliversAskedTypes(*Db);
}

TEST_F(SQLiteDriverTest, CursorsFetchRowsetsAndSurviveOtherStatements) {
    // The recursive query fills n with the numbers 1 to 2500, as the rowset helper expects.
    Db->ExecuteDirect(
        QStringLiteral("CREATE TABLE n (i INTEGER); "
                       "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 2500) "
                       "INSERT INTO n SELECT i FROM s"),
        nullptr);
    auto Transaction = Db->NewTransaction();
    Transaction->Start({});
    auto Cursor = Db->NewStatement();
    Cursor->Prepare(QStringLiteral("SELECT i FROM n ORDER BY i"), nullptr);
    // A query reports 0 affected rows, so the return value does not tell whether there is data;
    // CursorOpen does.
    EXPECT_EQ(Cursor->Execute(*Transaction, {}), 0);
    EXPECT_TRUE(Cursor->CursorOpen());
    auto Other = Db->NewStatement();
    Other->Prepare(QStringLiteral("INSERT INTO pai (nome) VALUES (?)"), nullptr);

    // The helper calls back between rowsets, and each call inserts into pai in the same
    // transaction while the cursor is still open. Reading must go on undisturbed by that.
    ExpectRowsetsOf2500(*Cursor, [&](int Lot) {
        Other->Execute(*Transaction, {{dtWideString, QStringLiteral("lote %1").arg(Lot)}});
    });

    // A cursor with no rows is over at once; one closed cannot be fetched.
    std::vector<TRecordValues> Rows;
    Cursor->Prepare(QStringLiteral("SELECT i FROM n WHERE i < 0"), nullptr);
    Cursor->Execute(*Transaction, {});
    EXPECT_FALSE(Cursor->CursorOpen());
    // Reaching the end and being closed are different states: after the end a fetch calmly returns
    // 0, but after CloseCursor it raises StatementState.
    EXPECT_EQ(Cursor->Fetch(Rows, 10), 0);
    Cursor->CloseCursor();
    EXPECT_EQ(ErrorOf([&] { Cursor->Fetch(Rows, 10); }).FDCode(), code::StatementState);
    Transaction->Commit();
    // One insert for each callback, so the helper made three of them.
    EXPECT_EQ(Select(*Db, QStringLiteral("SELECT count(*) FROM pai"))[0][0], QVariant(qint64(3)));
}

TEST_F(SQLiteDriverTest, BlobsOfZeroOneAndTenMegabytesRoundTrip) {
    ExpectBlobRoundTrips(*Db, QStringLiteral("BLOB"), QStringLiteral("TEXT"));
}

// --- Errors ---------------------------------------------------------------------------------------

TEST_F(SQLiteDriverTest, ConstraintViolationsCarryTheirKindCodeAndServerText) {
    Db->ExecuteDirect(QStringLiteral("INSERT INTO pai VALUES (1, 'um')"), nullptr);
    // The numbers are SQLite's extended result codes. All three have 19, the general constraint
    // code, in their low byte (1555 = 6 * 256 + 19), and the rest tells primary key, unique and
    // foreign key apart. SQLite does not say which foreign key failed, so the object name is empty
    // there.
    const struct {
        const char* SQL;
        TFDCommandExceptionKind Kind;
        Integer Native;
        const char* Message;
        const char* Object;
    } Cases[] = {
        {"INSERT INTO pai VALUES (1, 'outro')", ekUKViolated, 1555, "UNIQUE constraint failed: pai.id",
         "pai.id"},
        {"INSERT INTO pai VALUES (2, 'um')", ekUKViolated, 2067, "UNIQUE constraint failed: pai.nome",
         "pai.nome"},
        {"INSERT INTO filho VALUES (1, 99)", ekFKViolated, 787, "FOREIGN KEY constraint failed", ""},
        {"DELETE FROM pai", ekOther, 0, nullptr, nullptr},  // allowed: no child yet
    };
    auto Transaction = Db->NewTransaction();
    Transaction->Start({});
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.SQL);
        // A null Message marks a statement that must succeed. It runs after three violations in
        // the same transaction, which shows that the transaction is still usable, and it deletes
        // the single row of pai.
        if (!Case.Message) {
            EXPECT_EQ(Db->ExecuteDirect(QString::fromUtf8(Case.SQL), Transaction.get()), 1);
            continue;
        }
        const EDriverError E =
            ErrorOf([&] { Db->ExecuteDirect(QString::fromUtf8(Case.SQL), Transaction.get()); });
        EXPECT_EQ(E.FDCode(), code::EngineError);
        EXPECT_EQ(E.Kind(), Case.Kind);
        EXPECT_EQ(E.Message(), QString::fromUtf8(Case.Message));
        ASSERT_EQ(E.Errors().size(), 1u);
        EXPECT_EQ(E.Errors()[0].ErrorCode, Case.Native);
        EXPECT_EQ(E.Errors()[0].ObjName, QString::fromUtf8(Case.Object));
        // A violation undoes its statement only.
        EXPECT_TRUE(Transaction->Active());
    }
    Transaction->Rollback();
    // The row is back because the rollback undid the DELETE of the last case.
    EXPECT_EQ(Select(*Db, QStringLiteral("SELECT nome FROM pai"))[0][0], QVariant(QStringLiteral("um")));

    // ForeignKeys=False leaves them unchecked.
    auto Loose = Open(TestFile(), {{QStringLiteral("ForeignKeys"), QStringLiteral("False")}});
    // The fixture's connection refuses this very row. SQLite keeps foreign key checking as a
    // setting of each connection, so switching it off here does not affect Db.
    EXPECT_EQ(Loose->ExecuteDirect(QStringLiteral("INSERT INTO filho VALUES (1, 99)"), nullptr), 1);
}

TEST_F(SQLiteDriverTest, ALockHeldByAnotherConnectionRaisesAtOnceWithoutWait) {
    // The timeout is a full minute on purpose: if Wait = false did not override it, the test would
    // hang for that long instead of failing at once.
    auto Other = Open(TestFile(), {{QStringLiteral("BusyTimeout"), QStringLiteral("60000")}});
    auto Holder = Db->NewTransaction();
    Holder->Start({});
    // The insert makes Holder the writer of the file, and SQLite allows only one at a time.
    Db->ExecuteDirect(QStringLiteral("INSERT INTO pai VALUES (1, 'um')"), Holder.get());

    auto Writer = Other->NewTransaction();
    Writer->Start({.Wait = false});
    const EDriverError E =
        ErrorOf([&] { Other->ExecuteDirect(QStringLiteral("UPDATE pai SET nome = 'dois'"), Writer.get()); });
    EXPECT_EQ(E.Kind(), ekRecordLocked);
    EXPECT_EQ(E.Message(), QStringLiteral("database is locked"));
    Writer->Rollback();
    Holder->Commit();
    // The same update succeeds once the holder has committed, and finds the row that the holder
    // inserted.
    EXPECT_EQ(Other->ExecuteDirect(QStringLiteral("UPDATE pai SET nome = 'dois'"), nullptr), 1);
}

// --- Transactions ---------------------------------------------------------------------------------

TEST_F(SQLiteDriverTest, ReadOnlyTransactionsRefuseWritesAndLeaveNoTrace) {
    auto Transaction = Db->NewTransaction();
    Transaction->Start({.Isolation = xiSnapshot, .ReadOnly = true});
    EXPECT_TRUE(Transaction->Options().ReadOnly);
    const EDriverError E = ErrorOf(
        [&] { Db->ExecuteDirect(QStringLiteral("INSERT INTO pai VALUES (1, 'um')"), Transaction.get()); });
    EXPECT_EQ(E.Message(), QStringLiteral("attempt to write a readonly database"));
    Transaction->Commit();
    // The same transaction object starts again without ReadOnly and must be able to write. The
    // insert with no transaction further down checks the connection itself, so the restriction may
    // not outlive the transaction that asked for it.
    Transaction->Start({.Isolation = xiRepeatableRead});
    EXPECT_EQ(Db->ExecuteDirect(QStringLiteral("INSERT INTO pai VALUES (1, 'um')"), Transaction.get()), 1);
    Transaction->Commit();
    EXPECT_EQ(Db->ExecuteDirect(QStringLiteral("INSERT INTO pai VALUES (2, 'dois')"), nullptr), 1);
}

TEST_F(SQLiteDriverTest, CommitKeepsRollbackDiscardsAndSavepointsUndoPartOfTheWork) {
    // A second connection to the same file sees committed data only, which makes it the judge of
    // what Db has really kept.
    auto Reader = Open(TestFile());
    auto Transaction = Db->NewTransaction();
    Transaction->Start({});
    Db->ExecuteDirect(QStringLiteral("INSERT INTO pai VALUES (1, 'um')"), Transaction.get());
    Transaction->Savepoint(QStringLiteral("sp1"));
    Db->ExecuteDirect(QStringLiteral("INSERT INTO pai VALUES (2, 'dois')"), Transaction.get());
    Transaction->Savepoint(QStringLiteral("sp2"));
    Db->ExecuteDirect(QStringLiteral("INSERT INTO pai VALUES (3, 'três')"), Transaction.get());
    // Undoes rows 2 and 3 and keeps row 1. The savepoint sp2 was set after sp1, so it disappears
    // with this rollback, while sp1 itself remains and can still be released.
    Transaction->RollbackToSavepoint(QStringLiteral("sp1"));
    Transaction->ReleaseSavepoint(QStringLiteral("sp1"));
    EXPECT_EQ(ErrorOf([&] { Transaction->RollbackToSavepoint(QStringLiteral("sp2")); }).Kind(),
              ekObjNotExists);
    // A savepoint name becomes part of the SQL, so one that is not a plain name is refused as a
    // wrong parameter. The reads of pai that follow would fail if the second half had been run.
    EXPECT_EQ(ErrorOf([&] { Transaction->Savepoint(QStringLiteral("x; DROP TABLE pai")); }).FDCode(),
              code::ParamValue);
    // Row 1 is written but not yet committed, so the other connection finds an empty table.
    EXPECT_TRUE(Select(*Reader, QStringLiteral("SELECT id FROM pai")).empty());
    Transaction->Commit();
    const std::vector<TRecordValues> Rows = Select(*Reader, QStringLiteral("SELECT id FROM pai"));
    ASSERT_EQ(Rows.size(), 1u);
    EXPECT_EQ(Rows[0][0], QVariant(1));

    Transaction->Start({});
    Db->ExecuteDirect(QStringLiteral("DELETE FROM pai"), Transaction.get());
    Transaction->Rollback();
    EXPECT_EQ(Select(*Reader, QStringLiteral("SELECT count(*) FROM pai"))[0][0], QVariant(qint64(1)));
    // A transaction dropped while active is rolled back.
    {
        auto Dropped = Db->NewTransaction();
        Dropped->Start({});
        Db->ExecuteDirect(QStringLiteral("DELETE FROM pai"), Dropped.get());
    }
    EXPECT_EQ(Select(*Reader, QStringLiteral("SELECT count(*) FROM pai"))[0][0], QVariant(qint64(1)));
}

TEST_F(SQLiteDriverTest, TransactionStateIsCheckedAndSQLCannotBypassIt) {
    auto Other = Open(TestFile("_other"));
    ExpectTransactionStateChecked(*Db, *Other);
    auto First = Db->NewTransaction();
    auto Second = Db->NewTransaction();
    First->Start({});

    // COMMIT written as SQL ends the driver's transaction; BEGIN written as SQL is undone.
    Db->ExecuteDirect(QStringLiteral("INSERT INTO pai VALUES (1, 'um')"), First.get());
    // The COMMIT does take effect in SQLite, so row 1 is kept. The driver then finds its
    // transaction gone, raises, and marks First as inactive so that it does not try to end it a
    // second time.
    EXPECT_EQ(ErrorOf([&] { Db->ExecuteDirect(QStringLiteral("COMMIT"), First.get()); }).FDCode(),
              code::TransactionState);
    EXPECT_FALSE(First->Active());
    // Row 2 is inserted inside a transaction that the driver did not start. Leaving that open
    // would hold a lock with nobody to end it, so it is rolled back; the count of 1 below confirms
    // it.
    EXPECT_EQ(ErrorOf([&] {
                  Db->ExecuteDirect(QStringLiteral("BEGIN; INSERT INTO pai VALUES (2, 'dois')"), nullptr);
              }).FDCode(),
              code::TransactionState);
    // Outside a transaction, SAVEPOINT opens one in SQLite just as BEGIN does, so it is refused in
    // the same way.
    EXPECT_EQ(ErrorOf([&] { Db->ExecuteDirect(QStringLiteral("SAVEPOINT solto"), nullptr); }).FDCode(),
              code::TransactionState);
    Second->Start({});
    // Inside a transaction a savepoint that is also released leaves the nesting as it was, so it
    // is accepted.
    Db->ExecuteDirect(QStringLiteral("SAVEPOINT dentro; RELEASE dentro"), Second.get());
    Second->Commit();
    EXPECT_EQ(Select(*Db, QStringLiteral("SELECT count(*) FROM pai"))[0][0], QVariant(qint64(1)));

    // An error after which SQLite has rolled the whole transaction back ends it here too.
    Db->ExecuteDirect(QStringLiteral("CREATE TRIGGER recusa BEFORE INSERT ON filho BEGIN "
                                     "SELECT RAISE(ROLLBACK, 'recusado'); END"),
                      nullptr);
    Second->Start({});
    Db->ExecuteDirect(QStringLiteral("INSERT INTO pai VALUES (5, 'cinco')"), Second.get());
    // RAISE(ROLLBACK) undoes the whole transaction, including the insert of 'cinco' that had
    // succeeded, and not just the failing statement. This is why the count stays at 1.
    EXPECT_EQ(ErrorOf([&] {
                  Db->ExecuteDirect(QStringLiteral("INSERT INTO filho VALUES (1, 5)"), Second.get());
              }).Message(),
              QStringLiteral("recusado"));
    EXPECT_FALSE(Second->Active());
    EXPECT_EQ(Select(*Db, QStringLiteral("SELECT count(*) FROM pai"))[0][0], QVariant(qint64(1)));
}

TEST_F(SQLiteDriverTest, EndingATransactionLosesItsCursors) {
    Db->ExecuteDirect(QStringLiteral("INSERT INTO pai VALUES (1, 'um'), (2, 'dois'), (3, 'três')"), nullptr);
    auto Transaction = Db->NewTransaction();
    auto Cursor = Db->NewStatement();
    Cursor->Prepare(QStringLiteral("SELECT id FROM pai ORDER BY id"), nullptr);
    // The same prepared cursor goes through a commit and then a rollback, because both have to end
    // it in the same way.
    for (const bool Commit : {true, false}) {
        Transaction->Start({});
        Cursor->Execute(*Transaction, {});
        std::vector<TRecordValues> Rows;
        // Takes one of the three rows, so the cursor is still open when the transaction ends. Read
        // to its end it would already be closed, and the test would show nothing.
        EXPECT_EQ(Cursor->Fetch(Rows, 1), 1);
        Commit ? Transaction->Commit() : Transaction->Rollback();
        EXPECT_FALSE(Cursor->CursorOpen());
        // The code is CursorLost and not the StatementState of a cursor closed by its user, so the
        // caller can tell that the transaction took it away.
        EXPECT_EQ(ErrorOf([&] { Cursor->Fetch(Rows, 1); }).FDCode(), code::CursorLost);
    }
    // The statement stays prepared for the next transaction.
    EXPECT_EQ(Select(*Db, QStringLiteral("SELECT id FROM pai ORDER BY id")).size(), 3u);
    Transaction->Start({});
    Cursor->Execute(*Transaction, {});
    EXPECT_EQ(FetchAll(*Cursor).size(), 3u);
}

// --- Metadata -------------------------------------------------------------------------------------

TEST_F(SQLiteDriverTest, TableAndFieldNamesBySchemaScopeKindAndPattern) {
    // The quote in it's and the space in "a b" check that names are quoted properly when the
    // driver asks for metadata. The temporary table lives in SQLite's separate temp schema, not in
    // main.
    Db->ExecuteDirect(QStringLiteral("CREATE VIEW v_pai AS SELECT nome FROM pai; "
                                     "CREATE TABLE \"it's\" (\"a b\" INTEGER, c TEXT); "
                                     "CREATE TEMP TABLE rascunho (x)"),
                      nullptr);
    const QStringList Tables = {"filho", "it's", "pai"};
    // An empty Schema or Pattern sets no limit. FullName puts the schema before the temporary
    // table only, while names from main stay bare. The pattern p% matches from the start of the
    // name, so v_pai is left out, and an unknown schema gives an empty list instead of an error.
    const struct {
        const char* Schema;
        const char* Pattern;
        TFDPhysObjectScopes Scopes;
        TFDPhysTableKinds Kinds;
        bool FullName;
        QStringList Expected;
    } Cases[] = {
        {"", "", {osMy}, {tkTable}, false, Tables},
        {"", "", {osMy}, {tkTable, tkView}, false, {"filho", "it's", "pai", "v_pai"}},
        {"", "", {osMy}, {tkView}, false, {"v_pai"}},
        {"", "p%", {osMy}, {tkTable, tkView}, false, {"pai"}},
        {"", "", {osMy}, {tkTable, tkTempTable}, true, {"filho", "it's", "pai", "temp.rascunho"}},
        {"temp", "", {osMy}, {tkTempTable}, false, {"rascunho"}},
        {"main", "sqlite%", {osSystem}, {tkTable}, false, {"sqlite_schema"}},
        {"outro", "", {osMy}, {tkTable}, false, {}},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(Db->GetTableNames(QString::fromUtf8(Case.Schema), QString::fromUtf8(Case.Pattern),
                                    Case.Scopes, Case.Kinds, Case.FullName),
                  Case.Expected)
            << Case.Schema << " " << Case.Pattern;
    }
    EXPECT_EQ(Db->GetFieldNames(QString(), QStringLiteral("it's")), QStringList({"a b", "c"}));
    EXPECT_EQ(Db->GetFieldNames(QStringLiteral("main"), QStringLiteral("v_pai")), QStringList({"nome"}));
    // With no schema given, a table in temp is found as well.
    EXPECT_EQ(Db->GetFieldNames(QString(), QStringLiteral("rascunho")), QStringList({"x"}));
    // A table that does not exist has no fields; asking for them is not an error.
    EXPECT_TRUE(Db->GetFieldNames(QString(), QStringLiteral("nada")).isEmpty());
}

// --- Lifetime and threads -------------------------------------------------------------------------

TEST_F(SQLiteDriverTest, AConnectionGoneBeforeItsObjectsLeavesThemSafe) {
    Db->ExecuteDirect(QStringLiteral("INSERT INTO pai VALUES (1, 'um'), (2, 'dois')"), nullptr);
    {
        // A statement freed with its cursor open holds no lock afterwards.
        auto Reading = Db->NewTransaction();
        Reading->Start({});
        auto Dropped = Db->NewStatement();
        Dropped->Prepare(QStringLiteral("SELECT id FROM pai"), nullptr);
        Dropped->Execute(*Reading, {});
        ASSERT_TRUE(Dropped->CursorOpen());
        // Freed before the commit and with rows still unread, so the statement's own clean-up has
        // to end the read.
        Dropped.reset();
        Reading->Commit();
        // With a timeout of 0 any lock still held would make the update fail at once instead of
        // being waited out.
        auto Writer = Open(TestFile(), {{QStringLiteral("BusyTimeout"), QStringLiteral("0")}});
        // Setting nome to itself changes no data but still needs the write lock, and SQLite counts
        // both rows as updated.
        EXPECT_EQ(Writer->ExecuteDirect(QStringLiteral("UPDATE pai SET nome = nome"), nullptr), 2);
    }
    // Hands over ownership, so Db is null from here on and this has to be the last step. The
    // lambda opens the same file again through a new connection.
    ExpectObjectsSafeAfterTheConnectionGoes(std::move(Db), [&] { return Open(TestFile()); });
}

TEST_F(SQLiteDriverTest, AConnectionServesTwoThreadsInTurn) {
    ExpectTwoThreadsInTurn(*Db);
}

}  // namespace
