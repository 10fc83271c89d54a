// The ODBC backend: connection strings and error kinds of each dialect as text, and the backend
// itself against the DSNs of scripts/test-env: "tarnex_pg" (psqlODBC, each test in a schema of its
// own) and "tarnex_sqlite" (each test on a database file of its own in the run's TMPDIR).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QFile>
#include <QMap>

#include "platform/db/drivers/Driver.h"
#include "platform/db/drivers/OdbcDriver.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FmtBcd.h"
#include "tests/db/DriverTestUtil.h"
#include "tests/support/TestUtil.h"

using namespace dbdriver;
using namespace drivertest;

namespace {

// Names the element type of the list, so the nested braces in the case tables below turn into
// string pairs without spelling it out in a row. An empty list is allowed and stands for a
// connection with no parameters set.
TDriverParams ParamsOf(std::initializer_list<QPair<QString, QString>> Items) { return TDriverParams(Items); }

// --- Connection strings ---------------------------------------------------------------------------

TEST(OdbcConnectionStringTest, WritesEachDialectsStringWithHostileValuesBraced) {
    // The expected texts fix the attribute order and the defaults: MSSQL without a Port gets 1433,
    // without a Database gets no DATABASE at all, and ends with TDS_Version and ClientCharset.
    // Braced values double their closing brace, so p;w}x becomes {p;w}}x}. Oracle joins Server and
    // Database into db.local:1521/orcl, while a Database alone goes into DBQ as it is.
    // ODBCAdvanced comes last, unbraced and without its outer semicolons.
    const struct {
        const char* DriverID;
        TDriverParams Params;
        const char* Expected;
    } Cases[] = {
        {"MSSQL",
         ParamsOf({{"Server", "srv"}, {"Port", "1433"}, {"Database", "base"}, {"User_Name", "u"}, {"Password", "p;w}x"}}),
         "DRIVER={FreeTDS};SERVER=srv;PORT=1433;DATABASE=base;UID=u;PWD={p;w}}x};TDS_Version=7.4;ClientCharset=UTF-8"},
        {"MSSQL",
         ParamsOf({{"Server", "srv\\inst"}, {"User_Name", "a;DSN=x"}, {"Password", "{a}=b"}, {"TDS_Version", "7.3"},
                   {"ClientCharset", "ISO-8859-1"}}),
         "DRIVER={FreeTDS};SERVER=srv\\inst;PORT=1433;UID={a;DSN=x};PWD={{a}}=b};TDS_Version=7.3;ClientCharset=ISO-8859-1"},
        {"ODBC", ParamsOf({{"DataSource", "tarnex_pg"}}), "DSN=tarnex_pg"},
        {"ODBC", ParamsOf({{"DataSource", "Minha Base-1.0"}, {"User_Name", " sp"}, {"Password", "a\r\nb"}}),
         "DSN=Minha Base-1.0;UID={ sp};PWD={a\r\nb}"},
        {"ODBC",
         ParamsOf({{"ODBCDriver", "PostgreSQL Unicode"}, {"ODBCAdvanced", ";Servername=h;Port=5;"},
                   {"User_Name", "ação"}, {"Password", "x(y)"}}),
         "DRIVER={PostgreSQL Unicode};UID=ação;PWD={x(y)};Servername=h;Port=5"},
        {"ODBC", ParamsOf({{"ODBCDriver", "Drv}X"}}), "DRIVER={Drv}}X}"},
        {"Ora", ParamsOf({{"ODBCDriver", "Oracle 21 ODBC driver"}, {"Database", "PROD"}, {"User_Name", "scott"}, {"Password", "t;ger"}}),
         "DRIVER={Oracle 21 ODBC driver};DBQ=PROD;UID=scott;PWD={t;ger}"},
        {"Ora", ParamsOf({{"ODBCDriver", "OraDrv"}, {"Server", "db.local"}, {"Database", "orcl"}}),
         "DRIVER={OraDrv};DBQ=db.local:1521/orcl"},
    };
    for (const auto& Case : Cases) {
        // The expected text is read as UTF-8 because some rows hold accented letters; the driver
        // names are plain ASCII, for which Latin-1 gives the same result.
        EXPECT_EQ(odbc::ConnectionString(QString::fromLatin1(Case.DriverID), Case.Params), QString::fromUtf8(Case.Expected));
    }
}

// A data source name is refused rather than braced: x;DRIVER={y} written into the string as it
// stands would add a second attribute. The messages repeat the refused value unchanged, which is
// why the one for " base" has two blanks after the colon. Port 70000 fails because a TCP port ends
// at 65535.
TEST(OdbcConnectionStringTest, RefusesMissingAndUnsafeParameters) {
    const struct {
        const char* DriverID;
        TDriverParams Params;
        const char* Message;
    } Cases[] = {
        {"Ora", ParamsOf({{"Database", "PROD"}}), "[Tarnex][Ora]-102. Driver ODBC do Oracle não configurado"},
        {"ODBC", ParamsOf({{"DataSource", "x;DRIVER={y}"}}),
         "[Tarnex][ODBC]-102. Nome de fonte de dados ODBC inválido: x;DRIVER={y}"},
        {"ODBC", ParamsOf({{"DataSource", "a=b"}}), "[Tarnex][ODBC]-102. Nome de fonte de dados ODBC inválido: a=b"},
        {"ODBC", ParamsOf({{"DataSource", " base"}}), "[Tarnex][ODBC]-102. Nome de fonte de dados ODBC inválido:  base"},
        {"ODBC", ParamsOf({}),
         "[Tarnex][ODBC]-102. Informe a fonte de dados (DataSource) ou o driver ODBC (ODBCDriver)"},
        {"MSSQL", ParamsOf({{"Database", "base"}}), "[Tarnex][MSSQL]-102. Parâmetro Server não informado"},
        {"MSSQL", ParamsOf({{"Server", "s"}, {"Port", "70000"}}),
         "[Tarnex][MSSQL]-102. Valor inválido para o parâmetro Port: 70000"},
    };
    for (const auto& Case : Cases) {
        // ConnectionString has to raise before it returns a text; its result is dropped here
        // because the error is the whole subject. Both the wording and the code are compared,
        // since the number 102 in the text and code::BadParam are separate things to keep in step.
        const EDriverError E = ErrorOf([&] { odbc::ConnectionString(QString::fromLatin1(Case.DriverID), Case.Params); });
        EXPECT_EQ(E.Message(), QString::fromUtf8(Case.Message));
        EXPECT_EQ(E.FDCode(), code::BadParam);
    }
    // This case is built by hand because the table's values start as C strings, which end at their
    // first NUL: the character and the ;DSN=y after it would be lost before reaching the code
    // under test. The expected message names the parameter but leaves out its value, a password.
    TDriverParams Nul{{QStringLiteral("DataSource"), QStringLiteral("x")}};
    Nul.SetValue(QStringLiteral("Password"), QStringLiteral("a") + QChar(u'\0') + QStringLiteral(";DSN=y"));
    EXPECT_EQ(ErrorOf([&] { odbc::ConnectionString(QStringLiteral("ODBC"), Nul); }).Message(),
              QStringLiteral("[Tarnex][ODBC]-102. O parâmetro Password contém o caractere NUL"));
}

// Letters, accented ones included, digits, dots and underscores stay bare. A semicolon, equals
// sign, brace, tab, outer blank or other punctuation brings braces, and an empty value becomes {}.
// Inside the braces a closing brace is doubled and an opening one is not: a}b gives {a}}b}, while
// {a gives {{a}.
TEST(OdbcConnectionStringTest, BracesOnlyWhatCouldEndOrAddAnAttribute) {
    const std::pair<const char*, const char*> Cases[] = {
        {"plain.name_1", "plain.name_1"}, {"", "{}"},          {"a;b", "{a;b}"},   {"a}b", "{a}}b}"},
        {"{a", "{{a}"},                   {"a=b", "{a=b}"},    {"a\tb", "{a\tb}"}, {"x ", "{x }"},
        {"ção", "ção"},                   {"p@ss!", "{p@ss!}"}};
    for (const auto& [In, Out] : Cases) {
        EXPECT_EQ(odbc::AttributeValue(QString::fromUtf8(In)), QString::fromUtf8(Out)) << In;
    }
}

// --- Error kinds and transaction statements of each dialect -----------------------------------------

TEST(OdbcErrorKindTest, ClassifiesEachDialectsRecords) {
    // The rows show which field decides for which dialect. SQL Server reports both 2627 and 547
    // under state 23000, so the native number must tell a duplicate key from a foreign key;
    // Oracle's 1 and 2291 are alike in this. For plain ODBC the state decides: native number 1
    // comes with both 23505 and 23503, and 2627 with 23000 stays ekOther.
    const struct {
        const char* DriverID;
        Integer Native;
        const char* State;
        const char* Message;
        TFDCommandExceptionKind Kind;
    } Cases[] = {
        {"MSSQL", 2627, "23000", "[FreeTDS][SQL Server]Violation of PRIMARY KEY constraint 'PK_T'.", ekUKViolated},
        {"MSSQL", 2601, "23000", "[FreeTDS][SQL Server]Cannot insert duplicate key row in object 'dbo.t'", ekUKViolated},
        {"MSSQL", 547, "23000", "[FreeTDS][SQL Server]The INSERT statement conflicted with the FOREIGN KEY constraint",
         ekFKViolated},
        {"MSSQL", 1205, "40001", "[FreeTDS][SQL Server]Transaction (Process ID 52) was deadlocked", ekRecordLocked},
        {"MSSQL", 1222, "HY000", "[FreeTDS][SQL Server]Lock request time out period exceeded.", ekRecordLocked},
        {"MSSQL", 208, "42S02", "[FreeTDS][SQL Server]Invalid object name 'x'.", ekObjNotExists},
        {"MSSQL", 18456, "28000", "[FreeTDS][SQL Server]Login failed for user 'sa'.", ekUserPwdInvalid},
        {"MSSQL", 0, "08S01", "[FreeTDS][SQL Server]Unable to connect: Adaptive Server is unavailable", ekServerGone},
        {"MSSQL", 8134, "22012", "[FreeTDS][SQL Server]Divide by zero error encountered.", ekOther},
        {"Ora", 1, "23000", "[Oracle][ODBC][Ora]ORA-00001: unique constraint (SCOTT.PK_T) violated", ekUKViolated},
        {"Ora", 2291, "23000", "[Oracle][ODBC][Ora]ORA-02291: integrity constraint (SCOTT.FK) violated - parent key not found",
         ekFKViolated},
        {"Ora", 2292, "23000", "[Oracle][ODBC][Ora]ORA-02292: integrity constraint (SCOTT.FK) violated - child record found",
         ekFKViolated},
        {"Ora", 54, "HY000", "[Oracle][ODBC][Ora]ORA-00054: resource busy and acquire with NOWAIT specified", ekRecordLocked},
        {"Ora", 942, "42S02", "[Oracle][ODBC][Ora]ORA-00942: table or view does not exist", ekObjNotExists},
        {"Ora", 1017, "28000", "[Oracle][ODBC][Ora]ORA-01017: invalid username/password; logon denied", ekUserPwdInvalid},
        {"Ora", 1476, "22012", "[Oracle][ODBC][Ora]ORA-01476: divisor is equal to zero", ekOther},
        {"ODBC", 1, "23505", "ERROR: duplicate key value violates unique constraint \"pk\"", ekUKViolated},
        {"ODBC", 1, "23503", "ERROR: insert or update on table \"f\" violates foreign key constraint", ekFKViolated},
        {"ODBC", 0, "08001", "[unixODBC]Could not connect to the server", ekServerGone},
        {"ODBC", 35, "57P01", "FATAL: terminating connection due to administrator command", ekServerGone},
        {"ODBC", 2627, "23000", "Violation of PRIMARY KEY (native numbers are SQL Server's only)", ekOther},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Message);
        // A 01000 warning stands before the real error, as a driver may return several records for
        // one call. A classifier that looked at the first record alone would find no error there
        // and fail the rows that expect a specific kind.
        const std::vector<TDriverErrorItem> Items{
            {.ErrorCode = 0, .SQLState = QStringLiteral("01000"), .Message = QStringLiteral("[driver] a warning first"), .ObjName = {}},
            {.ErrorCode = Case.Native, .SQLState = QString::fromLatin1(Case.State), .Message = QString::fromUtf8(Case.Message), .ObjName = {}}};
        EXPECT_EQ(odbc::ErrorKind(QString::fromLatin1(Case.DriverID), Items), Case.Kind);
    }
}

TEST(OdbcTransactionStatementsTest, TellsTransactionControlByDialect) {
    // The same first word means different things by dialect. BEGIN opens a transaction in plain
    // ODBC, a block in Oracle, and in SQL Server either one, depending on whether TRAN or TRY
    // follows. ROLLBACK TRANSACTION s1 names a savepoint and so leaves the transaction open.
    // ENDERECO_UPDATE() shows that END must match as a whole word, and the commented BEGIN that
    // leading blanks and both comment styles are skipped.
    const struct {
        const char* DriverID;
        const char* SQL;
        bool Control;
    } Cases[] = {
        {"ODBC", "commit", true},
        {"ODBC", "  /* a */ -- b\n BEGIN READ ONLY", true},
        {"ODBC", "ROLLBACK TO SAVEPOINT s", false},
        {"ODBC", "ROLLBACK;", true},
        {"ODBC", "END", true},
        {"ODBC", "ENDERECO_UPDATE()", false},
        {"ODBC", "SELECT 'COMMIT'", false},
        {"MSSQL", "BEGIN TRAN", true},
        {"MSSQL", "BEGIN TRY SELECT 1 END TRY BEGIN CATCH END CATCH", false},
        {"MSSQL", "ROLLBACK TRANSACTION s1", false},
        {"MSSQL", "ROLLBACK TRAN", true},
        {"MSSQL", "COMMIT TRANSACTION", true},
        {"Ora", "BEGIN proc(1); END;", false},
        {"Ora", "ROLLBACK", true},
        {"Ora", "COMMIT WORK", true},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(odbc::IsTransactionControl(QString::fromLatin1(Case.DriverID), QString::fromLatin1(Case.SQL)), Case.Control)
            << Case.DriverID << ": " << Case.SQL;
    }
}

TEST(OdbcTransactionStatementsTest, SQLServerSetsIsolationAndLockTimeoutTheOthersUseAttributes) {
    // Without Wait the lock timeout is 0, so a locked row fails at once; with Wait it is -1, which
    // SQL Server takes as waiting without limit. ReadOnly adds no statement of its own to the
    // list.
    EXPECT_EQ(odbc::TransactionStatements(QStringLiteral("MSSQL"), {.Isolation = xiSnapshot, .ReadOnly = true}),
              QStringList({QStringLiteral("SET TRANSACTION ISOLATION LEVEL SNAPSHOT"), QStringLiteral("SET LOCK_TIMEOUT 0")}));
    EXPECT_EQ(odbc::TransactionStatements(QStringLiteral("MSSQL"), {.Isolation = xiReadCommitted, .Wait = true}),
              QStringList({QStringLiteral("SET TRANSACTION ISOLATION LEVEL READ COMMITTED"),
                           QStringLiteral("SET LOCK_TIMEOUT -1")}));
    // value(0) gives an empty string when the list is empty, so a missing statement shows up as a
    // failed comparison instead of an access past the end.
    EXPECT_EQ(odbc::TransactionStatements(QStringLiteral("MSSQL"), {.Isolation = xiRepeatableRead}).value(0),
              QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ"));
    // An empty list is the expected answer here, not an error: these dialects have no statement to
    // send before a transaction, even when an isolation level is asked for.
    EXPECT_TRUE(odbc::TransactionStatements(QStringLiteral("Ora"), {.Isolation = xiSnapshot}).isEmpty());
    EXPECT_TRUE(odbc::TransactionStatements(QStringLiteral("ODBC"), {.Isolation = xiSnapshot}).isEmpty());
}

// --- Through the driver manager ---------------------------------------------------------------------

// The test environment's ODBC configuration; a test fails when it is missing.
bool HaveOdbcEnvironment() {
    // ADD_FAILURE records the failure but does not end the test, so callers wrap this function in
    // ASSERT_TRUE to stop there. A missing environment thus counts as a failed run and not as a
    // skipped one.
    if (qgetenv("ODBCSYSINI").isEmpty() || qgetenv("TARNEX_TEST_ODBC_PG").isEmpty()) {
        ADD_FAILURE() << "ODBCSYSINI/TARNEX_TEST_ODBC_PG are not set: start scripts/test-env and load its "
                         "variables with eval \"$(scripts/test-env env)\"";
        return false;
    }
    return true;
}

// A loopback port nobody listens on.
int ClosedPort() {
    // The zeroed address asks for port 0, so bind makes the kernel pick a free port. getsockname
    // then reads back which one it was, in network byte order, hence the ntohs. The socket is
    // closed without listen having been called, so a connection to that port finds no listener.
    const int Fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in A{};
    A.sin_family = AF_INET;
    A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t Size = sizeof A;
    bind(Fd, reinterpret_cast<sockaddr*>(&A), sizeof A);
    getsockname(Fd, reinterpret_cast<sockaddr*>(&A), &Size);
    close(Fd);
    return ntohs(A.sin_port);
}

TEST(OdbcMSSQLTest, ClosedPortFailsThroughFreeTDSAsServerGone) {
    ASSERT_TRUE(HaveOdbcEnvironment());
    // The lookup is given in lower case and must still find the driver registered as MSSQL.
    EXPECT_EQ(FindDriver(QStringLiteral("mssql")).DriverID(), QStringLiteral("MSSQL"));
    // The login goes to a port without a listener, so the test needs no SQL Server, just FreeTDS
    // and the driver manager. LoginTimeout keeps the wait short should the connection hang instead
    // of being refused.
    const EDriverError E = ErrorOf([] {
        Connect({{QStringLiteral("DriverID"), QStringLiteral("MSSQL")},
                 {QStringLiteral("Server"), QStringLiteral("127.0.0.1")},
                 {QStringLiteral("Port"), QString::number(ClosedPort())},
                 {QStringLiteral("User_Name"), QStringLiteral("sa")},
                 {QStringLiteral("Password"), QStringLiteral("Segredo;1")},
                 {QStringLiteral("LoginTimeout"), QStringLiteral("5")}});
    });
    EXPECT_EQ(E.FDCode(), code::EngineError);
    EXPECT_EQ(E.Kind(), ekServerGone);
    ASSERT_FALSE(E.Errors().empty());
    const QString State = E.Errors()[0].SQLState;
    // Both states mean a failed or broken connection to the server, and either is accepted, so the
    // check does not hang on which of the two FreeTDS picks.
    EXPECT_TRUE(State == u"08001" || State == u"08S01") << State.toStdString();
    EXPECT_TRUE(E.Message().contains(QLatin1String("[FreeTDS]"))) << E.Message().toStdString();
    // The password holds a semicolon, so a connection string carries it in braces. Searching for
    // the part before the semicolon finds it in the message whether it was quoted whole, braced or
    // cut at the separator.
    EXPECT_FALSE(E.Message().contains(QLatin1String("Segredo")));
}

// One of the test environment's DSNs.
class OdbcDriverTest : public ::testing::TestWithParam<const char*> {
protected:
    // The parameter is a C string, so its content is compared; == would compare two addresses.
    // Whatever is not "pg" is treated as SQLite by the rest of the fixture.
    bool Pg() const { return std::strcmp(GetParam(), "pg") == 0; }

    void SetUp() override {
        ASSERT_TRUE(HaveOdbcEnvironment());
        // The counter is shared by the tests of both fixtures in this process, since OdbcPgTest
        // inherits SetUp. With the process id it gives schema names such as o_4711_3, so runs at
        // the same time on one PostgreSQL server do not collide.
        static int Counter = 0;
        ++Counter;
        if (Pg()) {
            Schema = QStringLiteral("o_%1_%2").arg(getpid()).arg(Counter);
        } else {
            File = testutil::TempPath(QStringLiteral("odbc_%1.sqlite").arg(Counter));
            // A file left under this name by an earlier run would already hold the table pai, and
            // the CREATE TABLE below would fail.
            QFile::remove(File);
        }
        // Db is still null during this first Open, so Open leaves the search path alone. SetUp
        // creates the schema and sets the path itself; connections opened later by the tests find
        // Db set and get the path from Open.
        Db = Open();
        if (Pg()) {
            Db->ExecuteDirect(QStringLiteral("CREATE SCHEMA %1").arg(Schema), nullptr);
            Db->ExecuteDirect(QStringLiteral("SET search_path TO %1").arg(Schema), nullptr);
        }
        // This runs after the search path is set, so on PostgreSQL the table lands in the test's
        // own schema. The constraint is named because the duplicate key test looks for pk_pai in
        // the server's message.
        Db->ExecuteDirect(QStringLiteral("CREATE TABLE pai (id integer CONSTRAINT pk_pai PRIMARY KEY, nome varchar(40))"),
                          nullptr);
    }
    void TearDown() override {
        // GoogleTest calls TearDown even when an assertion stopped SetUp, and then Db may be null.
        // CASCADE also removes the tables and views a test created. The drop needs a live session,
        // so a test that loses its connection must put a new one into Db.
        if (Db && Pg()) {
            Db->ExecuteDirect(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(Schema), nullptr);
        }
        Db.reset();
    }

    TDriverParams DsnParams() const {
        TDriverParams Params{{QStringLiteral("DriverID"), QStringLiteral("ODBC")},
                             {QStringLiteral("DataSource"), QString::fromLocal8Bit(qgetenv(Pg() ? "TARNEX_TEST_ODBC_PG" : "TARNEX_TEST_ODBC_SQLITE"))}};
        // SQLite has no schemas to keep tests apart, so the Database attribute added to the data
        // source points the connection at this test's own file. A second connection with the same
        // parameters opens the same file and sees the same rows.
        if (!Pg()) {
            Params.SetValue(QStringLiteral("ODBCAdvanced"), QStringLiteral("Database=") + File);
        }
        return Params;
    }
    std::unique_ptr<TDriverConnection> Open() {
        auto Connection = Connect(DsnParams());
        // A new PostgreSQL session starts with the server's default search path, where pai would
        // not be found. The test on Db also skips this during SetUp; it asks whether the object
        // exists, not whether it is connected, so a replacement for a lost session still gets its
        // path.
        if (Pg() && Db) {
            Connection->ExecuteDirect(QStringLiteral("SET search_path TO %1").arg(Schema), nullptr);
        }
        return Connection;
    }
    // Both ends are included: Insert(1, 100) writes 100 rows, the last one named "nome 100". The
    // statement is prepared once and run per row inside one transaction, so other sessions see the
    // rows together at the commit. Calling it twice with overlapping ranges breaks the primary
    // key.
    void Insert(int From, int To) {
        auto Tr = Db->NewTransaction();
        Tr->Start({});
        auto Statement = Db->NewStatement();
        Statement->Prepare(QStringLiteral("INSERT INTO pai (id, nome) VALUES (?, ?)"), Tr.get());
        for (int I = From; I <= To; ++I) {
            Statement->Execute(*Tr, {{dtInt32, I}, {dtWideString, QStringLiteral("nome %1").arg(I)}});
        }
        Tr->Commit();
    }
    // Where is appended as it stands and must bring its own WHERE keyword. The query runs on Db,
    // so a change made there but not yet committed may be counted too; tests that need the
    // committed state ask a second connection.
    qint64 Count(const QString& Where = QString()) {
        const auto Rows = Select(*Db, QStringLiteral("SELECT count(*) FROM pai ") + Where);
        return Rows.at(0).at(0).toLongLong();
    }

    QString Schema;
    QString File;
    std::unique_ptr<TDriverConnection> Db;
};

TEST_P(OdbcDriverTest, ConnectsByDataSourceAndByDriverWithAdvancedAttributes) {
    EXPECT_TRUE(Db->Connected());
    EXPECT_TRUE(Db->Ping());
    EXPECT_EQ(Db->DriverID(), QStringLiteral("ODBC"));
    EXPECT_TRUE(Db->ServerVersion().startsWith(Pg() ? QLatin1String("PostgreSQL") : QLatin1String("SQLite")))
        << Db->ServerVersion().toStdString();

    // The same database through the driver's name and its own attributes.
    TDriverParams Params{{QStringLiteral("DriverID"), QStringLiteral("ODBC")}};
    if (Pg()) {
        QMap<QString, QString> Conninfo;
        // TARNEX_TEST_PG is read as plain key=value pairs split at blanks. Each pair is divided at
        // its first equals sign, so a password that contains one keeps the rest of its text.
        for (const QString& Pair : QString::fromLocal8Bit(qgetenv("TARNEX_TEST_PG")).split(u' ', Qt::SkipEmptyParts)) {
            Conninfo.insert(Pair.section(u'=', 0, 0), Pair.section(u'=', 1));
        }
        const QString Host = Conninfo.value(QStringLiteral("host")), Port = Conninfo.value(QStringLiteral("port"));
        const QString User = Conninfo.value(QStringLiteral("user")), Password = Conninfo.value(QStringLiteral("password"));
        Params.SetValue(QStringLiteral("ODBCDriver"), QStringLiteral("PostgreSQL Unicode"));
        Params.SetValue(QStringLiteral("ODBCAdvanced"),
                        QStringLiteral("Servername=%1;Port=%2;Database=tarnex").arg(Host, Port));
        Params.SetValue(QStringLiteral("User_Name"), User);
        Params.SetValue(QStringLiteral("Password"), Password);
    } else {
        Params.SetValue(QStringLiteral("ODBCDriver"), QStringLiteral("SQLite3"));
        Params.SetValue(QStringLiteral("ODBCAdvanced"), QStringLiteral("Database=") + File);
    }
    auto ByDriver = Connect(Params);
    // This connection is made with Connect and not with Open, so its search path was not set and
    // the table needs its schema in front. A count of 0, not an error, proves it reached the
    // database where SetUp created pai.
    const QString Table = Pg() ? Schema + QStringLiteral(".pai") : QStringLiteral("pai");
    EXPECT_EQ(Select(*ByDriver, QStringLiteral("SELECT count(*) FROM ") + Table).at(0).at(0).toLongLong(), 0);

    TDriverParams Unknown{{QStringLiteral("DriverID"), QStringLiteral("ODBC")},
                          {QStringLiteral("DataSource"), QStringLiteral("nao_existe")}};
    // The driver manager itself answers an unknown data source, with state IM002, before a driver
    // is loaded. That is why the message starts with [unixODBC] and not with a database driver's
    // name.
    const EDriverError E = ErrorOf([&] { Connect(Unknown); });
    EXPECT_EQ(E.FDCode(), code::EngineError);
    ASSERT_FALSE(E.Errors().empty());
    EXPECT_EQ(E.Errors()[0].SQLState, QStringLiteral("IM002"));
    EXPECT_TRUE(E.Message().startsWith(QLatin1String("[unixODBC]"))) << E.Message().toStdString();
}

TEST_P(OdbcDriverTest, CommitsAndRollsBackInManualCommit) {
    Insert(1, 2);
    // This second session stays open throughout the test. What it reads shows what was really
    // committed, which Db, seeing its own pending work, could not prove.
    auto Other = Open();
    auto Tr = Db->NewTransaction();
    Tr->Start({.Isolation = xiRepeatableRead});
    auto Statement = Db->NewStatement();
    Statement->Prepare(QStringLiteral("DELETE FROM pai WHERE id = ?"), Tr.get());
    EXPECT_EQ(Statement->Execute(*Tr, {{dtInt32, 1}}), 1);
    Tr->Rollback();
    // The delete reported one row but was rolled back, so both rows are there again. The prepared
    // Statement and the Tr object are then used again without being rebuilt.
    EXPECT_EQ(Count(), 2);

    // Row 2 is deleted before the savepoint and row 1 after it. Rolling back to the savepoint
    // restores row 1 alone, and the commit keeps the first delete, so one row with id 1 remains
    // for both sessions.
    Tr->Start({.Isolation = xiSnapshot});
    EXPECT_EQ(Statement->Execute(*Tr, {{dtInt32, 2}}), 1);
    Tr->Savepoint(QStringLiteral("antes"));
    EXPECT_EQ(Statement->Execute(*Tr, {{dtInt32, 1}}), 1);
    Tr->RollbackToSavepoint(QStringLiteral("antes"));
    Tr->Commit();
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(Select(*Other, QStringLiteral("SELECT id FROM pai")).at(0).at(0), QVariant(1));

    // Work outside a transaction is committed at once.
    EXPECT_EQ(Db->ExecuteDirect(QStringLiteral("UPDATE pai SET nome = 'x'"), nullptr), 1);
    EXPECT_EQ(Select(*Other, QStringLiteral("SELECT nome FROM pai")).at(0).at(0), QVariant(QStringLiteral("x")));

    ExpectTransactionStateChecked(*Db, *Other);
    // Sent as text, these would begin or end a transaction without the transaction object knowing,
    // so they must be refused with TransactionState. The list mixes letter case, leading blanks
    // and comments, and adds the PostgreSQL forms abort and START TRANSACTION.
    for (const char* Control : {"COMMIT", "  begin", "BEGIN ISOLATION LEVEL SERIALIZABLE", "-- x\n/* y */ ROLLBACK",
                                "END TRANSACTION", "abort", "START TRANSACTION READ ONLY"}) {
        EXPECT_EQ(ErrorOf([&] { Db->ExecuteDirect(QString::fromLatin1(Control), nullptr); }).FDCode(), code::TransactionState)
            << Control;
    }
    // Not transaction control: a savepoint's rollback, a name that starts like a keyword.
    Tr->Start({});
    Tr->Savepoint(QStringLiteral("s1"));
    // Rolling back to a savepoint leaves the transaction open, so it may go through as text. It
    // changes no rows by its own account, hence 0.
    EXPECT_EQ(Db->ExecuteDirect(QStringLiteral("ROLLBACK TO SAVEPOINT s1"), Tr.get()), 0);
    Tr->Rollback();
    EXPECT_EQ(Select(*Db, QStringLiteral("SELECT count(*) AS commit_count FROM pai")).size(), 1u);
}

TEST_P(OdbcDriverTest, DescribesColumnsAndTypesParameters) {
    Db->ExecuteDirect(Pg() ? QStringLiteral("CREATE TABLE t (i integer NOT NULL, g bigint, s smallint, v varchar(10), "
                                            "n numeric(10,2), d date, ts timestamp, f double precision, m text, b bytea)")
                           : QStringLiteral("CREATE TABLE t (i integer NOT NULL, g bigint, s smallint, v varchar(10), "
                                            "n numeric(10,2), d date, ts timestamp, f double precision, m text, b blob)"),
                      nullptr);
    auto Statement = Db->NewStatement();
    // The statement is prepared without a transaction and is not executed: the columns and the
    // parameter must be known from Prepare alone.
    Statement->Prepare(QStringLiteral("SELECT i, g, s, v, n, d, ts, f, m, b FROM t WHERE i = ?"), nullptr);
    const std::vector<TColumnDesc>& C = Statement->Columns();
    ASSERT_EQ(C.size(), 10u);
    // The fields follow the type: text carries its length in Size, while numeric(10,2) on
    // PostgreSQL has Size 0 with Precision 10 and Scale 2. The two arrays share one struct type,
    // which lets a single loop pick the row for the current driver.
    const struct {
        TFDDataType Type;
        Integer Size, Precision, Scale;
    } OnPg[] = {{dtInt32, 0, 0, 0},       {dtInt64, 0, 0, 0}, {dtInt16, 0, 0, 0},         {dtWideString, 10, 0, 0},
              {dtBCD, 0, 10, 2},        {dtDate, 0, 0, 0},  {dtDateTimeStamp, 0, 0, 0}, {dtDouble, 0, 0, 0},
              {dtWideMemo, 0, 0, 0},    {dtBlob, 0, 0, 0}},
      // SQLite's driver: numeric as double, small and big integers by their declared names, blobs
      // as 255-byte binaries (read whole all the same).
      Lite[] = {{dtInt32, 0, 0, 0},       {dtInt64, 0, 0, 0}, {dtInt16, 0, 0, 0},         {dtWideString, 10, 0, 0},
                {dtDouble, 0, 0, 0},      {dtDate, 0, 0, 0},  {dtDateTimeStamp, 0, 0, 0}, {dtDouble, 0, 0, 0},
                {dtWideMemo, 0, 0, 0},    {dtByteString, 255, 0, 0}};
    for (std::size_t I = 0; I < C.size(); ++I) {
        SCOPED_TRACE(C[I].Name.toStdString());
        const auto& E = Pg() ? OnPg[I] : Lite[I];
        EXPECT_EQ(C[I].DataType, E.Type);
        EXPECT_EQ(C[I].Size, E.Size);
        EXPECT_EQ(C[I].Precision, E.Precision);
        EXPECT_EQ(C[I].Scale, E.Scale);
    }
    EXPECT_EQ(C[0].Name, QStringLiteral("i"));
    if (Pg()) {
        EXPECT_FALSE(C[0].Nullable);
        EXPECT_TRUE(C[1].Nullable);
    }
    ASSERT_EQ(Statement->Params().size(), 1u);
    // psqlODBC types the marker by its column; SQLite's driver calls every one a long text.
    EXPECT_EQ(Statement->Params()[0].DataType, Pg() ? dtInt32 : dtWideMemo) << int(Statement->Params()[0].DataType);
}

TEST_P(OdbcDriverTest, TypedParametersRoundTrip) {
    // The values sit where a careless conversion shows. 9007199254740993 is 2^53 + 1, the first
    // whole number a double cannot hold, so a detour through double would return ...992. The texts
    // include characters outside Latin-1, the date is a leap day, the time has milliseconds, and
    // the invalid QVariant must come back as null.
    std::vector<TRoundTrip> Cases = {
        {"integer", {dtInt32, -2147483647}, QVariant(-2147483647)},
        {"bigint", {dtInt64, qint64(9007199254740993)}, QVariant(qint64(9007199254740993))},
        {"double precision", {dtDouble, 0.1}, QVariant(0.1)},
        {"varchar(40)", {dtWideString, QStringLiteral("ação – ünï €")}, QVariant(QStringLiteral("ação – ünï €"))},
        {"varchar(40)", {dtUnknown, QStringLiteral("sem tipo")}, QVariant(QStringLiteral("sem tipo"))},
        {"integer", {dtInt32, QVariant()}, QVariant()},
        {"date", {dtDate, QVariant::fromValue(rtl::EncodeDate(2024, 2, 29))}, QVariant::fromValue(rtl::EncodeDate(2024, 2, 29))},
        {"timestamp", {dtDateTimeStamp, QVariant::fromValue(rtl::EncodeDateTime(2024, 1, 31, 23, 59, 58, 123))},
         QVariant::fromValue(rtl::EncodeDateTime(2024, 1, 31, 23, 59, 58, 123))},
    };
    if (Pg()) {
        // Types SQLite's driver reads otherwise (numeric as double, blob as text).
        Cases.push_back({"numeric(12,2)", {dtFmtBCD, QVariant::fromValue(rtl::StrToBcd(QStringLiteral("-1234567890,25")))},
                         QVariant::fromValue(rtl::StrToBcd(QStringLiteral("-1234567890,25")))});
        // The length is given explicitly because the first byte is NUL; as a C string this would
        // be an empty value.
        Cases.push_back({"bytea", {dtBlob, QByteArray("\x00\x01\xFF", 3)}, QVariant(QByteArray("\x00\x01\xFF", 3))});
        Cases.push_back({"smallint", {dtInt16, 7}, QVariant(7)});
    }
    ExpectRoundTrips(*Db, Cases);
    auto Statement = Db->NewStatement();
    Statement->Prepare(QStringLiteral("SELECT id FROM pai WHERE id = ?"), nullptr);
    auto Tr = Db->NewTransaction();
    Tr->Start({});
    // The counts are compared before the values are used: the text has one marker and the list is
    // empty. The statement must stay usable after this, as the next line runs it again.
    EXPECT_EQ(ErrorOf([&] { Statement->Execute(*Tr, {}); }).Message(),
              QStringLiteral("[Tarnex][ODBC]-106. O comando tem 1 parâmetros e recebeu 0 valores"));
    // 1 << 40 does not fit 32 bits and its low 32 bits are 0, so a plain cast would quietly search
    // for id 0. The value must be refused instead.
    EXPECT_EQ(ErrorOf([&] { Statement->Execute(*Tr, {{dtInt32, qint64(1) << 40}}); }).FDCode(), code::ParamValue);
    Tr->Rollback();
}

TEST_P(OdbcDriverTest, FetchesForwardInRowsetsWithAWindow) {
    Insert(1, 100);
    for (const char* SQL : {"SELECT id FROM pai ORDER BY id", "SELECT id, nome FROM pai ORDER BY id"}) {
        SCOPED_TRACE(SQL);
        auto Tr = Db->NewTransaction();
        Tr->Start({.ReadOnly = true});
        auto Statement = Db->NewStatement();
        Statement->Prepare(QString::fromLatin1(SQL), Tr.get());
        // The sizes are chosen not to divide each other or the total: 100 rows make six rowsets of
        // 16 and one of 4, and are taken 7 at a time. So a single Fetch has to cross a rowset
        // border, and both the last rowset and the last Fetch are partial.
        EXPECT_EQ(Statement->Execute(*Tr, {}, {.RowsetSize = 16}), 0);
        std::vector<TRecordValues> Rows;
        // Fetch adds to Rows instead of replacing it, which is why the 100 rows can be checked
        // together afterwards. The cursor closes itself when the rows run out, and that is what
        // ends this loop; a further Fetch returns 0 and is no error.
        while (Statement->CursorOpen()) {
            EXPECT_LE(Statement->Fetch(Rows, 7), 7);
        }
        EXPECT_EQ(Statement->Fetch(Rows, 7), 0);
        ASSERT_EQ(Rows.size(), 100u);
        for (int I = 0; I < 100; ++I) {
            EXPECT_EQ(Rows[std::size_t(I)][0], QVariant(I + 1));
        }
        if (Rows[0].size() > 1) {
            EXPECT_EQ(Rows[99][1], QVariant(QStringLiteral("nome 100")));
        }

        // Rows 41 to 60, the cursor skipping and stopping by itself.
        Statement->Execute(*Tr, {}, {.RowsetSize = 16, .Skip = 40, .MaxRows = 20});
        Rows = FetchAll(*Statement);
        ASSERT_EQ(Rows.size(), 20u);
        EXPECT_EQ(Rows.front()[0], QVariant(41));
        EXPECT_EQ(Rows.back()[0], QVariant(60));
        EXPECT_FALSE(Statement->CursorOpen());
        // Here MaxRows 0 means a window without rows, so the cursor is closed as soon as Execute
        // returns. This differs from the {LIMIT} escape, where a count of 0 means no limit.
        Statement->Execute(*Tr, {}, {.Skip = 95, .MaxRows = 0});
        EXPECT_FALSE(Statement->CursorOpen());

        // Commit ends the cursor.
        Statement->Execute(*Tr, {}, {.RowsetSize = 10});
        // One row is read so that the cursor is still open, with rows left, when the commit comes.
        // The next Fetch must then raise CursorLost and not pass for a normal end of the rows.
        Statement->Fetch(Rows, 1);
        Tr->Commit();
        EXPECT_EQ(ErrorOf([&] { Statement->Fetch(Rows, 1); }).FDCode(), code::CursorLost);
    }
}

TEST_P(OdbcDriverTest, ReadsAMegabyteMemoInChunks) {
    Db->ExecuteDirect(Pg() ? QStringLiteral("CREATE TABLE arq (id integer, texto text, dados bytea)")
                           : QStringLiteral("CREATE TABLE arq (id integer, texto text, dados blob)"),
                      nullptr);
    QString Text;
    Text.reserve(1 << 20);
    // The line number makes the lines differ, so a lost, repeated or swapped chunk changes the
    // text. The accented letters take two bytes in UTF-8, so a chunk border may fall inside a
    // character.
    for (int I = 0; Text.size() < (1 << 20); ++I) {
        Text += QStringLiteral("linha %1 ação\n").arg(I);
    }
    QByteArray Bytes(1 << 20, Qt::Uninitialized);
    for (int I = 0; I < Bytes.size(); ++I) {
        Bytes[I] = char((I * 7 + I / 251) & 0xFF);
    }
    auto Tr = Db->NewTransaction();
    Tr->Start({});
    // This local statement hides the fixture's Insert method for the rest of the test.
    auto Insert = Db->NewStatement();
    Insert->Prepare(QStringLiteral("INSERT INTO arq VALUES (?, ?, ?)"), Tr.get());
    EXPECT_EQ(Insert->Execute(*Tr, {{dtInt32, 1}, {dtWideMemo, Text}, {dtBlob, Bytes}}), 1);
    // An empty text and a null are different values: the QString() must come back as an empty
    // string and the invalid QVariant as null, as the last two checks demand.
    EXPECT_EQ(Insert->Execute(*Tr, {{dtInt32, 2}, {dtWideMemo, QString()}, {dtBlob, QVariant()}}), 1);
    Tr->Commit();
    const auto Rows = Select(*Db, QStringLiteral("SELECT texto, dados FROM arq ORDER BY id"));
    ASSERT_EQ(Rows.size(), 2u);
    EXPECT_EQ(Rows[0][0].toString().size(), Text.size());
    // Compared inside EXPECT_TRUE so that a failure does not print two texts of a million
    // characters; the size check above already tells whether something was cut.
    EXPECT_TRUE(Rows[0][0].toString() == Text);
    EXPECT_TRUE(Rows[0][1].toByteArray() == Bytes);
    EXPECT_EQ(Rows[1][0], QVariant(QStringLiteral("")));
    EXPECT_FALSE(Rows[1][1].isValid());
}

TEST_P(OdbcDriverTest, ReturnsRowsAffected) {
    Insert(1, 5);
    auto Tr = Db->NewTransaction();
    Tr->Start({});
    auto Update = Db->NewStatement();
    Update->Prepare(QStringLiteral("UPDATE pai SET nome = ? WHERE id > ?"), Tr.get());
    // Rows 3, 4 and 5 match, so 3 is returned. The next run matches nothing and returns 0, which
    // is a normal result and not an error. The direct DELETE in the same transaction removes rows
    // 1 and 2, leaving the three renamed rows for the final count.
    EXPECT_EQ(Update->Execute(*Tr, {{dtWideString, QStringLiteral("n")}, {dtInt32, 2}}), 3);
    EXPECT_EQ(Update->Execute(*Tr, {{dtWideString, QStringLiteral("n")}, {dtInt32, 99}}), 0);
    EXPECT_EQ(Db->ExecuteDirect(QStringLiteral("DELETE FROM pai WHERE id <= 2"), Tr.get()), 2);
    Tr->Commit();
    EXPECT_EQ(Count(QStringLiteral("WHERE nome = 'n'")), 3);
}

TEST_P(OdbcDriverTest, ListsTablesAndFields) {
    // The name shares its beginning with pai and contains an underscore, which ODBC catalogue
    // patterns treat as a wildcard for one character. A loose match would mix the fields of the
    // two tables in the checks below.
    Db->ExecuteDirect(QStringLiteral("CREATE TABLE pai_x (a integer, b_c varchar(3))"), nullptr);
    Db->ExecuteDirect(QStringLiteral("CREATE VIEW vpai AS SELECT id FROM pai"), nullptr);
    const QString Scope = Pg() ? Schema : QString();
    // SQLite is asked with an empty schema. The list is sorted before comparing because its order
    // is not part of what is tested, and the view vpai must be absent, since tkTable alone was
    // requested.
    QStringList Tables = Db->GetTableNames(Scope, QString(), {osMy}, {tkTable}, false);
    Tables.sort();
    EXPECT_EQ(Tables, QStringList({QStringLiteral("pai"), QStringLiteral("pai_x")}));
    EXPECT_EQ(Db->GetTableNames(Scope, QStringLiteral("v%"), {osMy}, {tkTable, tkView}, false),
              QStringList({QStringLiteral("vpai")}));
    EXPECT_EQ(Db->GetFieldNames(Scope, QStringLiteral("pai_x")), QStringList({QStringLiteral("a"), QStringLiteral("b_c")}));
    EXPECT_EQ(Db->GetFieldNames(Scope, QStringLiteral("pai")), QStringList({QStringLiteral("id"), QStringLiteral("nome")}));
    // An unknown table gives an empty list, not an error.
    EXPECT_TRUE(Db->GetFieldNames(Scope, QStringLiteral("nada")).isEmpty());
}

TEST_P(OdbcDriverTest, ObjectsOutliveTheirConnectionAndPassBetweenThreads) {
    // This call also supplies the rows: nothing else in the test writes to pai, yet the count at
    // the end expects 100.
    ExpectTwoThreadsInTurn(*Db);
    auto Tr = Db->NewTransaction();
    Tr->Start({});
    auto Statement = Db->NewStatement();
    Statement->Prepare(QStringLiteral("SELECT id FROM pai ORDER BY id"), Tr.get());
    Statement->Execute(*Tr, {}, {.RowsetSize = 10});
    // The connection is closed while a transaction is active and a cursor open. Both objects must
    // notice it: the transaction is no longer active, and Fetch, Prepare and Start raise
    // NotConnected instead of using handles that are gone.
    Db->Disconnect();
    EXPECT_FALSE(Db->Connected());
    EXPECT_FALSE(Tr->Active());
    std::vector<TRecordValues> Rows;
    EXPECT_EQ(ErrorOf([&] { Statement->Fetch(Rows, 1); }).FDCode(), code::NotConnected);
    EXPECT_EQ(ErrorOf([&] { Statement->Prepare(QStringLiteral("SELECT 1"), nullptr); }).FDCode(), code::NotConnected);
    EXPECT_EQ(ErrorOf([&] { Tr->Start({}); }).FDCode(), code::NotConnected);
    // Fresh is opened while Db still exists, so that Open sets its search path. Db is then
    // destroyed before the statement and the transaction made from it, and that order is the
    // point: their destructors must work without the connection object. Fresh finally takes its
    // place for Count and TearDown.
    auto Fresh = Open();
    Db.reset();
    Statement.reset();
    Tr.reset();
    Db = std::move(Fresh);
    EXPECT_EQ(Count(), 100);
}

// Through ODBC the driver itself reads the {fn ...} escapes; ours are checked before they reach it.
TEST_P(OdbcDriverTest, BadEscapeIsRefusedBeforeTheDriverSeesIt) {
    const QString Shown = QStringLiteral("[Tarnex][ODBC]-109. Escape inválido: {XYZ(1)}");
    auto Statement = Db->NewStatement();
    // Prepare and ExecuteDirect are separate ways in for a text, so both are checked. The message
    // quotes the escape as it was written.
    EXPECT_EQ(ErrorOf([&] { Statement->Prepare(QStringLiteral("SELECT {XYZ(1)} FROM pai"), nullptr); }).Message(), Shown);
    EXPECT_EQ(ErrorOf([&] { Db->ExecuteDirect(QStringLiteral("DELETE FROM pai WHERE {XYZ(1)} = 1"), nullptr); }).Message(),
              Shown);
}

TEST_P(OdbcDriverTest, LimitEscapeIsTheCursorsWindowOfRows) {
    // In the runs, LIMIT takes the rows to skip and the rows to read; the two numbers after each
    // text are the first value and the row count expected. With values 1 to 100, LIMIT(95,20)
    // finds just 96 to 100, so 5 rows. A count of 0 reads to the end: LIMIT(98,0) gives 99 and
    // 100. Letter case and blanks inside the escape do not matter.
    CreateNums(*Db);
    // Through ODBC the window belongs to the statement's own rows: no {LIMIT} inside a sub-query;
    // SQLite's driver takes no text after a closing ";".
    static constexpr TLimitRun Runs[] = {
        {"select{LIMIT(40,20)} n from nums order by n", 41, 20},
        {"SELECT {limit( 40 , 20 )} n\nFROM nums\nORDER BY n", 41, 20},
        {"select{LIMIT(0,3)} n from nums order by n", 1, 3},
        {"select{LIMIT(95,20)} n from nums order by n", 96, 5},
        {"select{LIMIT(98,0)} n from nums order by n", 99, 2},
        {"select{LIMIT(0,0)} n from nums order by n", 1, 100},
    };
    ExpectLimitWindows(*Db, Runs);
    // The caller's window applies inside the text's own.
    auto Tr = Db->NewTransaction();
    Tr->Start({});
    auto Statement = Db->NewStatement();
    Statement->Prepare(QStringLiteral("select{LIMIT(40,20)} n from nums order by n"), Tr.get());
    // The text's window holds 41 to 60. Skipping 5 of those starts at 46, and 10 rows end at 55.
    // Adding the skip to the whole table instead would give 6 to 15.
    Statement->Execute(*Tr, {}, {.Skip = 5, .MaxRows = 10});
    const std::vector<TRecordValues> Rows = FetchAll(*Statement);
    Tr->Commit();
    ASSERT_EQ(Rows.size(), 10u);
    EXPECT_EQ(Rows.front()[0].toInt(), 46);
    EXPECT_EQ(Rows.back()[0].toInt(), 55);
}

// These strings are what Pg() compares, so the tests of the fixture run once for each data source.
INSTANTIATE_TEST_SUITE_P(Dsn, OdbcDriverTest, ::testing::Values("pg", "sqlite"));

// --- psqlODBC's own ways ------------------------------------------------------------------------------

class OdbcPgTest : public OdbcDriverTest {};

TEST_P(OdbcPgTest, ReadsWholeATextLongerThanItsDescribedSizeInARowset) {
    Insert(1, 3);
    // psqlODBC describes an unbounded varchar as 255 characters, whatever it holds.
    auto Tr = Db->NewTransaction();
    Tr->Start({});
    auto Statement = Db->NewStatement();
    // The texts are 510, 520 and 530 characters long, about twice the described size, and twice
    // that again in UTF-8 bytes. The short third column shows that fetching the rest of a long
    // value does not disturb the column after it.
    Statement->Prepare(QStringLiteral("SELECT id, repeat('ã', 500 + 10 * id)::varchar, 'b'::varchar FROM pai ORDER BY id"),
                       Tr.get());
    // The test rests on this description: if the driver announced the real length, the values
    // would fit and the checks below would prove nothing. So a different type or size stops the
    // test here.
    ASSERT_EQ(Statement->Columns()[1].DataType, dtWideString);
    ASSERT_EQ(Statement->Columns()[1].Size, 255);
    // A rowset of 10 is wider than the result, so the three rows arrive together, and the overlong
    // value of each row has to be completed within that one rowset.
    Statement->Execute(*Tr, {}, {.RowsetSize = 10});
    const std::vector<TRecordValues> Rows = FetchAll(*Statement);
    Tr->Commit();
    ASSERT_EQ(Rows.size(), 3u);
    for (int I = 0; I < 3; ++I) {
        EXPECT_EQ(Rows[std::size_t(I)][0], QVariant(I + 1));
        EXPECT_EQ(Rows[std::size_t(I)][1], QVariant(QString(500 + 10 * (I + 1), u'ã')));
        EXPECT_EQ(Rows[std::size_t(I)][2], QVariant(QStringLiteral("b")));
    }
}

// The escapes' ODBC forms are psqlODBC's to read.
TEST_P(OdbcPgTest, EscapesReachTheDriverInTheirOdbcForms) {
    Db->ExecuteDirect(QStringLiteral("CREATE TABLE esc (id integer, d date, v varchar(20))"), nullptr);
    // The date escape is used here through ExecuteDirect and again in the SELECT below, so both
    // paths must deliver it in a form the driver reads.
    Db->ExecuteDirect(QStringLiteral("INSERT INTO esc VALUES (1, {d '2024-01-31'}, 'Ação-12.3')"), nullptr);
    Insert(1, 1);
    const std::vector<TRecordValues> Rows =
        Select(*Db, QStringLiteral("SELECT {UCASE('abc')}, {fn LENGTH(v)}, {LEFT(v, 3)}, {EXTRACT(YEAR , d)}, pai.nome\n"
                                   "FROM {oj esc\n  LEFT OUTER JOIN pai ON pai.id = esc.id}\n"
                                   "WHERE d = {d '2024-01-31'}"));
    ASSERT_EQ(Rows.size(), 1u);
    // LENGTH counts characters, not bytes: Ação-12.3 has 9, though UTF-8 needs 11 bytes, and LEFT
    // keeps Açã whole. The last value comes through the outer join, from the pai row with the same
    // id 1.
    const QStringList Expected = {QStringLiteral("ABC"), QStringLiteral("9"), QStringLiteral("Açã"),
                                  QStringLiteral("2024"), QStringLiteral("nome 1")};
    ASSERT_EQ(Rows[0].size(), std::size_t(Expected.size()));
    for (qsizetype I = 0; I < Expected.size(); ++I) {
        // The values are compared as text because the columns have different types; the test is
        // about what the escapes yield, not about how the driver types it.
        EXPECT_EQ(Rows[0][std::size_t(I)].toString(), Expected[I]) << "column " << I;
    }
}

TEST_P(OdbcPgTest, DuplicateKeyKeepsEveryRecordAsTheDriverGivesIt) {
    Insert(1, 1);
    auto Tr = Db->NewTransaction();
    Tr->Start({});
    auto Statement = Db->NewStatement();
    Statement->Prepare(QStringLiteral("INSERT INTO pai (id) VALUES (?)"), Tr.get());
    const EDriverError E = ErrorOf([&] { Statement->Execute(*Tr, {{dtInt32, 1}}); });
    // PostgreSQL refuses further commands in a transaction after an error until it is rolled back.
    // The error object was returned by value and is examined afterwards.
    Tr->Rollback();
    EXPECT_EQ(E.FDCode(), code::EngineError);
    EXPECT_EQ(E.Kind(), ekUKViolated);
    ASSERT_FALSE(E.Errors().empty());
    EXPECT_EQ(E.Errors()[0].SQLState, QStringLiteral("23505"));
    EXPECT_TRUE(E.Errors()[0].Message.startsWith(QLatin1String("ERROR: duplicate key value violates unique constraint \"pk_pai\"")))
        << E.Errors()[0].Message.toStdString();
    QStringList Texts;
    for (const TDriverErrorItem& Item : E.Errors()) {
        Texts << Item.Message;
    }
    // The message is put together from the records in their order, joined by CR LF, with nothing
    // added or dropped. The records are joined here rather than written out, so the check holds
    // however many the driver returns.
    EXPECT_EQ(E.Message(), Texts.join(QStringLiteral("\r\n")));
}

TEST_P(OdbcPgTest, LongDiagnosticsAndInformationalAnswers) {
    // A notice makes the driver answer SQL_SUCCESS_WITH_INFO: still a success.
    EXPECT_EQ(Db->ExecuteDirect(QStringLiteral("DO $$ BEGIN RAISE NOTICE 'aviso'; END $$"), nullptr), 0);
    // A message past 64 KB: psqlODBC keeps its first 4 KB, read whole past the first buffer.
    const EDriverError E = ErrorOf(
        [&] { Db->ExecuteDirect(QStringLiteral("DO $$ BEGIN RAISE EXCEPTION '%', repeat('x', 70000); END $$"), nullptr); });
    ASSERT_FALSE(E.Errors().empty());
    const QString& Message = E.Errors()[0].Message;
    EXPECT_TRUE(Message.startsWith(QLatin1String("ERROR: xxxx"))) << Message.left(60).toStdString();
    // The lower limit is well above what a short first buffer would hold; the upper one leaves
    // room for a driver that passes on the 70000 characters in full.
    EXPECT_GE(Message.size(), 4000);
    EXPECT_LE(Message.size(), 70100);
    // Position 7 is just after "ERROR: ". The rest must be x to the last character, so a NUL or
    // stray text left where two pieces were joined would be noticed.
    EXPECT_EQ(Message.mid(7).count(u'x'), Message.size() - 7);
    EXPECT_EQ(E.Errors()[0].SQLState, QStringLiteral("P0001"));
    // The failed command ran outside a transaction, so the session must be usable again at once,
    // without a rollback.
    EXPECT_EQ(Select(*Db, QStringLiteral("SELECT 1")).size(), 1u);
}

TEST_P(OdbcPgTest, ALostSessionIsServerGoneAndNoLongerConnected) {
    auto Tr = Db->NewTransaction();
    Tr->Start({});
    // The session ends itself, so the connection breaks while its own command is running. The
    // error must be classified as ekServerGone, and the driver has to mark the connection closed
    // without being asked; Ping then answers false and does not raise.
    const EDriverError E =
        ErrorOf([&] { Db->ExecuteDirect(QStringLiteral("SELECT pg_terminate_backend(pg_backend_pid())"), Tr.get()); });
    EXPECT_EQ(E.Kind(), ekServerGone) << E.Message().toStdString();
    EXPECT_FALSE(Db->Connected());
    EXPECT_FALSE(Db->Ping());
    // Db still points to the dead connection while Open runs, so the search path is set on the new
    // one. The schema was committed in SetUp and outlives the lost session, so TearDown needs this
    // connection to drop it.
    Db = Open();  // for TearDown, in the same schema
}

// Inheriting the fixture does not bring along the tests written for OdbcDriverTest; those below
// the derived class need their own instantiation. It has the one value "pg", so Pg() is true
// throughout them.
INSTANTIATE_TEST_SUITE_P(Dsn, OdbcPgTest, ::testing::Values("pg"));

}  // namespace
