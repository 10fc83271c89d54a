// The "FB" backend on the embedded engine (files in TARNEX_TEST_FB_DIR) and on the server of
// scripts/test-env (TARNEX_TEST_FB_SERVER, TARNEX_TEST_FB_SERVER_DIR, TARNEX_TEST_FB_USER and
// TARNEX_TEST_FB_PASSWORD). Without them the tests fail.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/classes/TypeInfo.h"
#include "platform/db/drivers/Driver.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FmtBcd.h"
#include "platform/rtl/Variant.h"
#include "tests/db/DriverTestUtil.h"
#include "tests/support/TestUtil.h"

using namespace dbdriver;
using namespace drivertest;

namespace {

// Six characters chosen for encoding checks: ç and ã take one byte in Windows-1252 and two in
// UTF-8, and € lies outside Latin-1 but has a place in Windows-1252. A mix-up between Latin-1 and
// Windows-1252 therefore shows up as a wrong €.
const QString Acao = QStringLiteral("Ação €");

template <class T>
QString TypeNameOf(T Value) {
    return rtl::GetEnumName(EnumInfoOf(Value), Value);
}

using testutil::RequireEnv;

// A database file name of its own for the running test.
QString FileName(const QString& Suffix) {
    // GoogleTest returns a null pointer here when no test is running, so FileName may be called
    // from a fixture or a test body, but not while static objects are being initialised.
    const auto* Info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps parallel runs apart, suite and test name keep tests apart, and Suffix
    // keeps the databases of one test apart. For example, process 4711 in RefusesWrongParams with
    // suffix "_bad" gives "4711_FirebirdDriverTest_RefusesWrongParams_bad.fdb".
    return QStringLiteral("%1_%2_%3%4.fdb").arg(getpid()).arg(Info->test_suite_name(), Info->name(), Suffix);
}

// The variable has the form "host/port", so "localhost/3051" gives "localhost" here and "3051" in
// ServerPort.
QString ServerHost() {
    return RequireEnv("TARNEX_TEST_FB_SERVER").section(u'/', 0, 0);
}

// Without a slash in the variable, section returns an empty string, so the Port parameter is then
// empty.
QString ServerPort() {
    return RequireEnv("TARNEX_TEST_FB_SERVER").section(u'/', 1, 1);
}

// A port on loopback where nothing listens.
int ClosedPort() {
    const int Socket = ::socket(AF_INET, SOCK_STREAM, 0);
    // Value initialisation leaves sin_port at zero, which asks the kernel to pick a free port in
    // bind.
    sockaddr_in Address{};
    Address.sin_family = AF_INET;
    Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // getsockname reads this as the buffer size and writes back the real length, so it can't be a
    // constant.
    socklen_t Length = sizeof Address;
    int Port = 0;
    // bind alone doesn't tell which port was chosen; getsockname reads it back into the same
    // Address. If either call fails, Port stays 0.
    if (::bind(Socket, reinterpret_cast<sockaddr*>(&Address), sizeof Address) == 0 &&
        ::getsockname(Socket, reinterpret_cast<sockaddr*>(&Address), &Length) == 0) {
        // The port is in network byte order in the structure and has to be swapped before it is
        // used as a number.
        Port = ntohs(Address.sin_port);
    }
    ::close(Socket);
    // The socket was bound but not put into the listening state, and it is closed by now, so a
    // connection to this port is refused instead of waiting for an answer.
    return Port;
}

// Gives each test an embedded database of its own with the tables pai and filho, reached through
// Db. Further databases come from Create and CreateOnServer, which record their paths in Files so
// that TearDown deletes them; a test that creates a database in another way must add its path
// itself.
class FirebirdDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        Dir = RequireEnv("TARNEX_TEST_FB_DIR");
        // A fatal failure in SetUp keeps the test body from running. Going on with an empty Dir
        // would place the database files in the root folder.
        ASSERT_FALSE(Dir.isEmpty());
        // The suite's databases are WIN1252; the connections are UTF8 unless a test says otherwise.
        Db = Create(QString(), QStringLiteral("WIN1252"));
        // The constraint names matter: the test of constraint violations expects PK_PAI and
        // UQ_PAI_NOME in the error texts and items. The null transaction makes the driver run the
        // statement in a transaction of its own and commit it, so other connections see the table
        // at once.
        Db->ExecuteDirect(QStringLiteral("create table pai (id integer not null constraint pk_pai primary key, "
                                         "nome varchar(40) constraint uq_pai_nome unique)"),
                          nullptr);
        // This has to come after pai, because the foreign key refers to it. FK_FILHO_PAI is also
        // expected by name in the constraint test.
        Db->ExecuteDirect(QStringLiteral("create table filho (id integer not null primary key, "
                                         "pai integer constraint fk_filho_pai references pai(id))"),
                          nullptr);
    }
    // The connection is closed first so that the embedded engine lets go of the file before it is
    // deleted. A test may have moved Db away already; reset on an empty pointer does nothing.
    // QFile::remove returns false for a file that isn't there, and that result is ignored, so
    // paths recorded before a failed creation do no harm.
    void TearDown() override {
        Db.reset();
        for (const QString& File : Files) {
            QFile::remove(File);
        }
    }

    // The embedded database of the test (Suffix names another one).
    QString Path(const QString& Suffix = QString()) const { return Dir + u'/' + FileName(Suffix); }

    // Works on its own copy of Params and fills in only what the caller left out, except DriverID,
    // which is always set to FB. A caller can thus point Database at a server path or pass a
    // single odd parameter and still get a complete set.
    std::unique_ptr<TDriverConnection> Open(const QString& Suffix = QString(), TDriverParams Params = {}) {
        Params.SetValue(QStringLiteral("DriverID"), QStringLiteral("FB"));
        // A parameter that is present but empty has to count as given here. Otherwise the case
        // with an empty Database in RefusesWrongParams would silently open the default file
        // instead of being refused.
        if (!Params.Has(QStringLiteral("Database"))) {
            Params.SetValue(QStringLiteral("Database"), Path(Suffix));
        }
        if (!Params.Has(QStringLiteral("User_Name"))) {
            Params.SetValue(QStringLiteral("User_Name"), QStringLiteral("SYSDBA"));
        }
        return Connect(Params);
    }

    // Creates the embedded database Suffix with the default character set DbCharSet and opens
    // it with the connection's ConnectionCharSet (empty: the default).
    std::unique_ptr<TDriverConnection> Create(const QString& Suffix, const QString& DbCharSet,
                                              const QString& ConnectionCharSet = QString()) {
        // Recorded before anything is created, so the file is deleted even if one of the two
        // connections below throws.
        Files << Path(Suffix);
        // Process ids come round again, so a file of the same name may be left from an earlier run
        // that ended abruptly.
        QFile::remove(Path(Suffix));
        // With CreateDatabase, CharacterSet becomes the default set of the new database. The
        // returned connection is a temporary that is destroyed at the end of this statement, so
        // the database is closed again before it is reopened below.
        Open(Suffix, {{QStringLiteral("CreateDatabase"), QStringLiteral("True")},
                      {QStringLiteral("CharacterSet"), DbCharSet}});
        // On a plain connection the same parameter names the set of the connection instead. This
        // is why creating and opening are two steps: a WIN1252 database can then be used through a
        // UTF8 connection.
        return Open(Suffix, {{QStringLiteral("CharacterSet"), ConnectionCharSet}});
    }

    // Params of a database file FileName in the server's folder.
    TDriverParams ServerParams(const QString& File) {
        // Host and port go in as separate parameters, and Database is the path as the server sees
        // it. TearDown deletes the same path from this process, so the server's folder has to be
        // reachable under the same name on both sides.
        return {{QStringLiteral("DriverID"), QStringLiteral("FB")},
                {QStringLiteral("Server"), ServerHost()},
                {QStringLiteral("Port"), ServerPort()},
                {QStringLiteral("Database"), RequireEnv("TARNEX_TEST_FB_SERVER_DIR") + u'/' + File},
                {QStringLiteral("User_Name"), RequireEnv("TARNEX_TEST_FB_USER")},
                {QStringLiteral("Password"), RequireEnv("TARNEX_TEST_FB_PASSWORD")}};
    }

    // A new database on the server.
    std::unique_ptr<TDriverConnection> CreateOnServer(const QString& Suffix) {
        TDriverParams Params = ServerParams(FileName(Suffix));
        Files << RequireEnv("TARNEX_TEST_FB_SERVER_DIR") + u'/' + FileName(Suffix);
        Params.SetValue(QStringLiteral("CreateDatabase"), QStringLiteral("True"));
        // Unlike Create, this hands back the creating connection itself and sets no CharacterSet,
        // so the driver's default applies.
        return Connect(Params);
    }

    // The text is read as UTF-8, so accented literals in this source arrive intact. Without a
    // Transaction the statement runs and commits on its own; with one, its effect depends on how
    // the caller ends it. The result is the number of rows changed, and 0 for DDL and for a plain
    // select.
    Int64 Exec(TDriverConnection& Connection, const char* SQL, TDriverTransaction* Transaction = nullptr) {
        return Connection.ExecuteDirect(QString::fromUtf8(SQL), Transaction);
    }

    QString Dir;
    // Full paths of the databases to delete, both from Dir and from the server's folder.
    QStringList Files;
    // The main connection: UTF8 on the client side over a WIN1252 database, so the tests convert
    // character sets all the time. It must be closed before its file is deleted.
    std::unique_ptr<TDriverConnection> Db;
};

// --- Connecting -----------------------------------------------------------------------------------

TEST_F(FirebirdDriverTest, ConnectsToAnEmbeddedFileAndThroughTheServer) {
    // The embedded engine has no remote protocol.
    const QString Protocol = QStringLiteral(
        "select mon$remote_protocol from mon$attachments where mon$attachment_id = current_connection");
    // A null protocol is the proof that the engine runs inside this process; a connection through
    // the server reports one, as checked further down.
    EXPECT_FALSE(Select(*Db, Protocol)[0][0].isValid());
    EXPECT_EQ(Db->DriverID(), QStringLiteral("FB"));
    EXPECT_TRUE(Db->ServerVersion().contains(QLatin1String("Firebird 3."))) << Db->ServerVersion().toStdString();
    EXPECT_TRUE(Db->Ping());
    EXPECT_TRUE(Db->Capabilities().MultipleTransactions);

    // Parameter names in any case; the server reached as "host/port:path".
    TDriverParams Params = ServerParams(FileName(QStringLiteral("_srv")));
    // CreateOnServer isn't used here because the parameters are altered first, so the path has to
    // be recorded by hand.
    Files << RequireEnv("TARNEX_TEST_FB_SERVER_DIR") + u'/' + FileName(QStringLiteral("_srv"));
    Params.SetValue(QStringLiteral("CREATEDATABASE"), QStringLiteral("true"));
    // ServerParams has already set "DriverID" to "FB". The new spelling has to address the same
    // entry, and the lower-case value has to find the same driver.
    Params.SetValue(QStringLiteral("driverid"), QStringLiteral("fb"));
    auto Remote = Connect(Params);
    ASSERT_TRUE(Remote->Connected());
    // Firebird reports TCPv4 or TCPv6 depending on how the host name resolves, so only the common
    // beginning is compared.
    EXPECT_TRUE(Select(*Remote, Protocol)[0][0].toString().startsWith(QLatin1String("TCP")));
    EXPECT_TRUE(Remote->ServerVersion().contains(QLatin1String("Firebird 3.")));
    Remote->Disconnect();
    EXPECT_FALSE(Remote->Connected());
    // On a closed connection Ping answers false instead of raising, while NewStatement raises
    // NotConnected.
    EXPECT_FALSE(Remote->Ping());
    EXPECT_EQ(ErrorOf([&] { Remote->NewStatement(); }).FDCode(), code::NotConnected);
}

TEST_F(FirebirdDriverTest, RefusesWrongParams) {
    const struct {
        const char* Name;
        const char* Value;
        const char* Expected;
    } Bad[] = {
        {"CharacterSet", "KOI8R", "[Tarnex][FB]-102. CharacterSet não suportado pelo driver Firebird: KOI8R"},
        {"Database", "", "[Tarnex][FB]-102. O parâmetro Database não foi informado ou é inválido"},
        {"Port", "3050", "[Tarnex][FB]-102. O parâmetro Port exige o parâmetro Server"},
        {"CreateDatabase", "talvez", "[Tarnex][FB]-102. Valor inválido para o parâmetro CreateDatabase: talvez"},
    };
    for (const auto& Case : Bad) {
        // Each case starts from usable parameters and spoils one. The file named here doesn't
        // exist, so a driver that tried to attach before checking its parameters would fail with
        // EngineError instead of BadParam.
        TDriverParams Params{{QStringLiteral("Database"), Path(QStringLiteral("_bad"))}};
        Params.SetValue(QString::fromUtf8(Case.Name), QString::fromUtf8(Case.Value));
        const EDriverError E = ErrorOf([&] { Open(QString(), Params); });
        EXPECT_EQ(E.FDCode(), code::BadParam) << Case.Name;
        EXPECT_EQ(E.Message(), QString::fromUtf8(Case.Expected)) << Case.Name;
    }
    const EDriverError Library = ErrorOf(
        [&] { Open(QString(), {{QStringLiteral("VendorLib"), QStringLiteral("/nenhum/libfbclient.so.2")}}); });
    EXPECT_EQ(Library.FDCode(), code::BadParam);
    // The rest of the message after the colon is the system loader's own text, which differs
    // between systems, so only the beginning is compared.
    EXPECT_TRUE(Library.Message().startsWith(QStringLiteral(
        "[Tarnex][FB]-102. Não foi possível carregar a biblioteca cliente do Firebird /nenhum/libfbclient.so.2: ")))
        << Library.Message().toStdString();
    // The system's client named explicitly is the same library.
    EXPECT_TRUE(Open(QString(), {{QStringLiteral("VendorLib"), QStringLiteral("libfbclient.so.2")}})->Connected());
}

TEST_F(FirebirdDriverTest, ConnectFailuresAreOneClearErrorWithoutThePassword) {
    // A text that occurs nowhere else, so finding it in a message or an error item can only mean
    // that the password leaked into it.
    const QString Secret = QStringLiteral("segredo-que-nao-aparece");
    // An empty Message means that only the code and the kind are checked for that case. The closed
    // port is picked while this table is being built, shortly before it is used.
    const struct {
        const char* What;
        TDriverParams Params;
        TFDCommandExceptionKind Kind;
        QString Message;
    } Cases[] = {
        {"missing file",
         {{QStringLiteral("Database"), Path(QStringLiteral("_nada"))}},
         ekOther,
         QStringLiteral("I/O error during \"open\" operation for file \"%1\"\r\n"
                        "Error while trying to open file\r\nNo such file or directory")
             .arg(Path(QStringLiteral("_nada")))},
        {"wrong password",
         {{QStringLiteral("Server"), ServerHost()},
          {QStringLiteral("Port"), ServerPort()},
          {QStringLiteral("Database"), RequireEnv("TARNEX_TEST_FB_SERVER_DIR") + QStringLiteral("/nada.fdb")}},
         ekUserPwdInvalid,
         QStringLiteral("Your user name and password are not defined. Ask your database administrator to set up "
                        "a Firebird login.")},
        {"closed port",
         {{QStringLiteral("Server"), QStringLiteral("127.0.0.1")},
          {QStringLiteral("Port"), QString::number(ClosedPort())},
          {QStringLiteral("Database"), QStringLiteral("/tmp/nada.fdb")}},
         ekServerGone,
         QStringLiteral("Unable to complete network request to host \"127.0.0.1\".\r\n"
                        "Failed to establish a connection.")},
        {"unknown host",
         {{QStringLiteral("Server"), QStringLiteral("servidor-inexistente.invalid")},
          {QStringLiteral("Database"), QStringLiteral("/tmp/nada.fdb")}},
         ekServerGone,
         QString()},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        // The table is const, so the password goes into a copy. Open then adds SYSDBA as the user,
        // because no case names one.
        TDriverParams Params = Case.Params;
        Params.SetValue(QStringLiteral("Password"), Secret);
        const EDriverError E = ErrorOf([&] { Open(QString(), Params); });
        EXPECT_EQ(E.FDCode(), code::EngineError);
        EXPECT_EQ(E.Kind(), Case.Kind);
        if (!Case.Message.isEmpty()) {
            EXPECT_EQ(E.Message(), Case.Message);
        }
        EXPECT_FALSE(E.Message().contains(Secret));
        // The items are searched as well as the joined message, since a caller can show or log
        // them separately.
        for (const TDriverErrorItem& Item : E.Errors()) {
            EXPECT_FALSE(Item.Message.contains(Secret) || Item.ObjName.contains(Secret));
        }
    }
    // The missing file once more, this time without a password, to look at the first item: it
    // carries the native error code and names the file in ObjName.
    const EDriverError Missing = ErrorOf([&] { Open(QStringLiteral("_nada")); });
    ASSERT_FALSE(Missing.Errors().empty());
    EXPECT_EQ(Missing.Errors()[0].ErrorCode, 335544344);
    EXPECT_EQ(Missing.Errors()[0].ObjName, Path(QStringLiteral("_nada")));
    // A failed connection must not leave an empty database behind; only CreateDatabase may create
    // the file.
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("_nada"))));
}

// --- Direct execution -----------------------------------------------------------------------------

TEST_F(FirebirdDriverTest, ExecuteDirectRunsTheTextAsWrittenAndCountsRows) {
    EXPECT_EQ(Exec(*Db, "create table t (a integer, b integer)"), 0);
    EXPECT_EQ(Exec(*Db, "create table log (a integer)"), 0);
    // PSQL keeps its own ':' and ';'; the text reaches the server untouched.
    EXPECT_EQ(Exec(*Db, "create trigger t_au for t after update as begin "
                        "insert into log (a) values (:NEW.A); end"),
              0);
    // The block is one statement for the driver, yet the three inserts made inside it are counted:
    // i runs from 1 to 3. The ":i" has to reach the server as written and must not be taken for a
    // parameter of the driver.
    EXPECT_EQ(Exec(*Db, "execute block as declare i integer = 1; begin "
                        "while (i <= 3) do begin insert into t (a, b) values (:i, 0); i = i + 1; end end"),
              3);
    // Three rows change and the trigger adds three rows to log, with a = 1, 2 and 3. The result is
    // 3 and not 6, so rows written by triggers aren't counted.
    EXPECT_EQ(Exec(*Db, "update t set b = a * 2"), 3);
    // The closing ";" is accepted here, and a statement that matches no row returns 0 without
    // firing the row trigger.
    EXPECT_EQ(Exec(*Db, "update t set b = 0 where a > 10;"), 0);
    EXPECT_EQ(Exec(*Db, "delete from log where a = 2"), 1);
    EXPECT_EQ(Exec(*Db, "select * from t"), 0);
    EXPECT_EQ(Exec(*Db, "drop trigger t_au"), 0);
    // log held 1, 2 and 3, and the delete took out 2, so the sum is 1 + 3 = 4 over 2 rows. This
    // also shows that the trigger body arrived with its ":NEW.A" unchanged.
    EXPECT_EQ(Select(*Db, QStringLiteral("select sum(a), count(*) from log"))[0],
              (TRecordValues{qint64(4), qint64(2)}));

    const EDriverError Missing = ErrorOf([&] { Exec(*Db, "update nada set a = 1"); });
    EXPECT_EQ(Missing.Kind(), ekObjNotExists);
    // The message is made of the texts of all items joined with CR LF, in the server's order;
    // Errors() below gives the same items one by one.
    EXPECT_EQ(Missing.Message(), QStringLiteral("Dynamic SQL Error\r\nSQL error code = -204\r\nTable unknown\r\n"
                                                "NADA\r\nAt line 1, column 8"));
    // The object name is set on the first item, although that item's own text says just "Dynamic
    // SQL Error", and also on the item that names the table. Callers can therefore read it from
    // the first item without searching.
    EXPECT_EQ(Missing.Errors()[0].ObjName, QStringLiteral("NADA"));
    EXPECT_EQ(Missing.Errors()[2].ObjName, QStringLiteral("NADA"));
    EXPECT_EQ(Missing.Errors()[0].SQLState, QStringLiteral("42S02"));
    EXPECT_EQ(ErrorOf([&] { Exec(*Db, "  -- só um comentário\n /* e outro */"); }).FDCode(), code::StatementState);
    // A NUL is refused before the server sees the text: "delete from log" alone must never run.
    const QString WithNul = QStringLiteral("delete from log") + QChar(u'\0') + QStringLiteral(" where a = 1");
    EXPECT_EQ(ErrorOf([&] { Db->ExecuteDirect(WithNul, nullptr); }).Message(),
              QStringLiteral("[Tarnex][FB]-105. O texto do comando contém o caractere NUL"));
    // Prepare applies the same check as direct execution, so neither path lets a text through that
    // the server would read only up to the NUL.
    EXPECT_EQ(ErrorOf([&] { Db->NewStatement()->Prepare(WithNul, nullptr); }).FDCode(), code::StatementState);
    // Still two rows: neither of the two refused texts deleted anything.
    EXPECT_EQ(Select(*Db, QStringLiteral("select count(*) from log"))[0][0], QVariant(qint64(2)));
    // Transactions are started and ended through TDriverTransaction, whose state a command written
    // as SQL would bypass. Savepoint statements aren't refused this way; the savepoint test runs
    // them as SQL.
    for (const char* Control : {"commit", "rollback", "set transaction read only"}) {
        EXPECT_EQ(ErrorOf([&] { Exec(*Db, Control); }).FDCode(), code::TransactionState) << Control;
    }
}

// --- Describe -------------------------------------------------------------------------------------

TEST_F(FirebirdDriverTest, EscapesExpandBeforePrepareAndDirectExecution) {
    ExpectEscapesRun(*Db);
}

TEST_F(FirebirdDriverTest, LimitEscapeGivesItsWindowOfRows) {
    CreateNums(*Db);
    ExpectLimitWindows(*Db, CommonLimitRuns);
    // LIMIT(40,20) skips 40 rows and gives 20, so the window begins at n = 41 and ends at 60. The
    // "for update" at the end has to remain valid after the expansion, with and without a closing
    // ";".
    const TLimitRun Locking[] = {{"select{LIMIT(40,20)} n from nums order by n for update", 41, 20},
                                 {"select{LIMIT(40,20)} n from nums order by n for update;", 41, 20}};
    ExpectLimitWindows(*Db, Locking);
}

TEST_F(FirebirdDriverTest, PrepareDescribesColumnsAndParameters) {
    // One column for each kind of type whose description differs, including two with character set
    // NONE, one of raw bytes and one computed. The order of the columns here is the order of the
    // expected rows below.
    Exec(*Db,
         "create table t (a integer not null constraint pk_t primary key, n numeric(15,2), d timestamp, "
         "m blob sub_type text, si smallint not null, bi bigint, dc decimal(18,4), nb numeric(4,1), "
         "db double precision, f float, dt date, h time, ok boolean, c char(3), v varchar(40), "
         "x varchar(10) character set none, o char(4) character set octets, bl blob, "
         "mn blob sub_type text character set none, dn decimal(9,0), calc computed by (a * 2))");
    auto Statement = Db->NewStatement();
    // The expression and the joined system table add a column without an origin and a column from
    // another table. The transaction is null, so describing a statement doesn't need one from the
    // caller.
    Statement->Prepare(QStringLiteral("select t.*, a + 1 as mais, r.rdb$relation_name from t "
                                      "join rdb$relations r on r.rdb$relation_id = t.a "
                                      "where a = ? and n = ? and v = ? and d = ? and m = ?"),
                       nullptr);

    // After the type come size, precision and scale. Of the flags, the first is true for columns
    // that may be null, the second for fixed-length ones, the third for the primary key and the
    // last for computed values. Sizes count characters, so V is 40 although a UTF8 connection
    // needs up to four bytes for each. CALC and MAIS are dtInt64 because Firebird widens integer
    // arithmetic to BIGINT. MAIS can't be null because A can't, and it has no origin table.
    const TColumnExpect Expected[] = {
        {"A", dtInt32, 0, 0, 0, false, false, true, false, "T"},
        {"N", dtBCD, 0, 15, 2, true, false, false, false, "T"},
        {"D", dtDateTimeStamp, 0, 0, 0, true, false, false, false, "T"},
        {"M", dtWideMemo, 0, 0, 0, true, false, false, false, "T"},
        {"SI", dtInt16, 0, 0, 0, false, false, false, false, "T"},
        {"BI", dtInt64, 0, 0, 0, true, false, false, false, "T"},
        {"DC", dtBCD, 0, 18, 4, true, false, false, false, "T"},
        {"NB", dtBCD, 0, 4, 1, true, false, false, false, "T"},
        {"DB", dtDouble, 0, 0, 0, true, false, false, false, "T"},
        {"F", dtSingle, 0, 0, 0, true, false, false, false, "T"},
        {"DT", dtDate, 0, 0, 0, true, false, false, false, "T"},
        {"H", dtTime, 0, 0, 0, true, false, false, false, "T"},
        {"OK", dtBoolean, 0, 0, 0, true, false, false, false, "T"},
        {"C", dtWideString, 3, 0, 0, true, true, false, false, "T"},
        {"V", dtWideString, 40, 0, 0, true, false, false, false, "T"},
        {"X", dtAnsiString, 10, 0, 0, true, false, false, false, "T"},
        {"O", dtByteString, 4, 0, 0, true, true, false, false, "T"},
        {"BL", dtBlob, 0, 0, 0, true, false, false, false, "T"},
        {"MN", dtMemo, 0, 0, 0, true, false, false, false, "T"},
        {"DN", dtBCD, 0, 9, 0, true, false, false, false, "T"},
        {"CALC", dtInt64, 0, 0, 0, true, false, false, true, "T"},
        {"MAIS", dtInt64, 0, 0, 0, false, false, false, true, ""},
        {"RDB$RELATION_NAME", dtWideString, 31, 0, 0, true, true, false, false, "RDB$RELATIONS"},
    };
    // The count is checked with ASSERT because the comparison after it goes by position.
    ASSERT_EQ(Statement->Columns().size(), std::size(Expected));
    ExpectColumns(Statement->Columns(), Expected);

    // The parameter compared with N reports precision 18, while the column itself reports 15. A
    // numeric(15,2) is stored as a 64-bit integer, which holds 18 full digits, and the parameter
    // shows that width instead of the declared one.
    const struct {
        TFDDataType Type;
        Integer Size, Precision, Scale;
    } ExpectedParams[] = {
        {dtInt32, 0, 0, 0}, {dtBCD, 0, 18, 2}, {dtWideString, 40, 0, 0}, {dtDateTimeStamp, 0, 0, 0},
        {dtWideMemo, 0, 0, 0}};
    ASSERT_EQ(Statement->Params().size(), std::size(ExpectedParams));
    for (std::size_t I = 0; I < std::size(ExpectedParams); ++I) {
        SCOPED_TRACE(I);
        const TParamDesc& P = Statement->Params()[I];
        EXPECT_TRUE(P.Name.isEmpty());
        EXPECT_EQ(P.DataType, ExpectedParams[I].Type);
        EXPECT_EQ(P.Size, ExpectedParams[I].Size);
        EXPECT_EQ(P.Precision, ExpectedParams[I].Precision);
        EXPECT_EQ(P.Scale, ExpectedParams[I].Scale);
    }

    // The statement stays prepared for new values.
    Exec(*Db, "insert into t (a, n, v, si) values (6, 1.5, 'seis', 1)");
    // Started after the insert above was committed, so the row is visible whatever the isolation.
    auto Transaction = Db->NewTransaction();
    Transaction->Start({});
    Statement->Prepare(QStringLiteral("select a, n, d, m from t where a = ? or v = ?"), Transaction.get());
    // The table holds a single row with a = 6 and v = 'seis'. The pair 6/"x" finds it through a,
    // 0/"nada" finds nothing and 0/"seis" finds it through v. Each result differs from the one
    // before, so a leftover parameter value or cursor would be noticed.
    for (const auto& [Key, Text, Count] :
         {std::tuple{6, QStringLiteral("x"), 1u}, std::tuple{0, QStringLiteral("nada"), 0u},
          std::tuple{0, QStringLiteral("seis"), 1u}}) {
        Statement->Execute(*Transaction, {{dtInt32, Key}, {dtWideString, Text}});
        EXPECT_EQ(FetchAll(*Statement).size(), Count) << Key;
    }
    EXPECT_EQ(Statement->Columns()[1].Precision, 15);
}

TEST_F(FirebirdDriverTest, PrepareRefusesEmptyTextsSeveralStatementsAndBadSQL) {
    // The same statement goes through all the cases: a failed Prepare has to leave it unprepared
    // but still usable for the next text.
    auto Statement = Db->NewStatement();
    // The codes show who refuses: the driver itself turns away empty texts, several statements and
    // transaction commands, while the misspelt select goes to the server and comes back as
    // EngineError.
    const struct {
        const char* SQL;
        Integer Code;
    } Cases[] = {
        {"   ", code::StatementState},
        {"-- nada", code::StatementState},
        {"select 1 from rdb$database; select 2 from rdb$database", code::StatementState},
        {"commit", code::TransactionState},
        {"selec 1", code::EngineError},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(ErrorOf([&] { Statement->Prepare(QString::fromUtf8(Case.SQL), nullptr); }).FDCode(), Case.Code)
            << Case.SQL;
        EXPECT_FALSE(Statement->Prepared());
    }
    // A terminator, comments and quoted ';' are one statement; PSQL bodies hold their own.
    for (const char* One :
         {"select 1 from rdb$database; -- fim", "select ';' from rdb$database /* ; */",
          "select q'{a;b}' from rdb$database", "execute block returns (i integer) as begin i = 1; suspend; end"}) {
        EXPECT_NO_THROW(Statement->Prepare(QString::fromUtf8(One), nullptr)) << One;
    }
    // The transaction is active so that the error below can come only from the missing Prepare; an
    // inactive one would raise TransactionState instead.
    auto Transaction = Db->NewTransaction();
    Transaction->Start({});
    Statement->Unprepare();
    EXPECT_EQ(ErrorOf([&] { Statement->Execute(*Transaction, {}); }).FDCode(), code::StatementState);
}

// --- Values ---------------------------------------------------------------------------------------

TEST_F(FirebirdDriverTest, ValuesRoundTripInTheirNeutralForm) {
    // StrToBcd is given a decimal comma here, and the zero at the end keeps the two decimals that
    // numeric(15,2) delivers.
    const QVariant Bcd2 = QVariant::fromValue(rtl::StrToBcd(QStringLiteral("1234,50")));
    // Fourteen digits before the comma and four after it fill the 18 digits of decimal(18,4)
    // completely, more than a double can hold exactly.
    const QVariant Big = QVariant::fromValue(rtl::StrToBcd(QStringLiteral("-12345678901234,5678")));
    const TSampleValues Sample;
    // These are references into Sample, so Sample has to outlive the table of cases.
    const QVariant &Stamp = Sample.Stamp, &Old = Sample.Old, &Day = Sample.Day, &Late = Sample.Late;
    const QByteArray& AllBytes = Sample.AllBytes;
    const QString& WithNul = Sample.WithNul;
    // Each row gives the column type, the parameter and the value expected back. Halves round away
    // from zero: -12.25 becomes -12,3 in numeric(4,1), and 2.675 becomes 2,68 although the nearest
    // double lies slightly below it. A timestamp sent to a date column loses its time, and one
    // sent to a time column keeps only 13:45:10.123. CHAR columns come back filled up: "ab" gets
    // three blanks in char(5), and three bytes get a zero byte in the octets column of four.
    const TRoundTrip Cases[] = {
        {"integer", {dtInt32, 42}, 42},
        {"integer", {dtUnknown, QVariant(qint64(-5))}, -5},
        {"integer", {dtInt32, QStringLiteral("12")}, 12},
        {"bigint", {dtInt64, qint64(1) << 40}, qint64(1) << 40},
        {"smallint", {dtInt16, -7}, -7},
        {"boolean", {dtBoolean, true}, true},
        {"boolean", {dtUnknown, false}, false},
        {"double precision", {dtDouble, 1.25}, 1.25},
        {"float", {dtSingle, 0.5}, 0.5},
        {"numeric(15,2)", {dtBCD, Bcd2}, Bcd2},
        {"numeric(15,2)", {dtUnknown, 7}, QVariant::fromValue(rtl::StrToBcd(QStringLiteral("7,00")))},
        {"numeric(15,2)", {dtDouble, 2.675}, QVariant::fromValue(rtl::StrToBcd(QStringLiteral("2,68")))},
        {"numeric(4,1)", {dtCurrency, rtl::VarFromCurrency(Currency(-12.25))},
         QVariant::fromValue(rtl::StrToBcd(QStringLiteral("-12,3")))},
        {"decimal(18,4)", {dtFmtBCD, Big}, Big},
        {"date", {dtDate, Day}, Day},
        {"date", {dtDateTime, Stamp}, Day},
        {"timestamp", {dtDateTimeStamp, Stamp}, Stamp},
        {"timestamp", {dtUnknown, Old}, Old},
        // A date-typed value keeps its time in a TIMESTAMP.
        {"timestamp", {dtDate, Stamp}, Stamp},
        {"time", {dtTime, Late}, Late},
        {"time", {dtDateTime, Stamp}, rtl::VarFromDateTime(rtl::EncodeTime(13, 45, 10, 123))},
        {"varchar(40)", {dtWideString, Acao}, Acao},
        {"varchar(40)", {dtAnsiString, QByteArray("A\xE7\xE3o \x80")}, Acao},
        {"varchar(40)", {dtWideString, WithNul}, WithNul},
        {"varchar(10)", {dtWideString, QStringLiteral("")}, QStringLiteral("")},
        {"char(5)", {dtWideString, QStringLiteral("ab")}, QStringLiteral("ab   ")},
        {"char(3)", {dtWideString, QStringLiteral("Açã")}, QStringLiteral("Açã")},
        {"varchar(10) character set none", {dtAnsiString, Acao}, Acao},
        {"char(4) character set octets", {dtByteString, QByteArray("\x00\xFF\x01", 3)},
         QVariant(QByteArray("\x00\xFF\x01\x00", 4))},
        {"blob sub_type text", {dtWideMemo, WithNul + Acao}, WithNul + Acao},
        {"blob sub_type text", {dtWideMemo, QStringLiteral("")}, QStringLiteral("")},
        {"blob", {dtBlob, AllBytes}, AllBytes},
        {"blob", {dtBlob, QByteArray()}, QByteArray("")},
        {"integer", {dtInt32, rtl::Null()}, QVariant()},
        {"varchar(40)", {dtWideString, QVariant()}, QVariant()},
        {"blob", {dtBlob, rtl::Null()}, QVariant()},
    };
    // The cases also keep empty and null apart. An empty text or blob comes back empty, even from
    // a null QByteArray, while rtl::Null and an invalid QVariant both store NULL and come back as
    // an invalid QVariant.
    ExpectRoundTrips(*Db, Cases);
}

TEST_F(FirebirdDriverTest, ParameterValuesAreCountedConvertedAndChecked) {
    Exec(*Db, "create table t (s smallint, v varchar(5), d date)");
    auto Transaction = Db->NewTransaction();
    Transaction->Start({});
    auto Statement = Db->NewStatement();
    Statement->Prepare(QStringLiteral("insert into t (s, v, d) values (?, ?, ?)"), Transaction.get());
    const QVariant Day = rtl::VarFromDateTime(rtl::EncodeDate(2024, 1, 2));
    // The messages are beginnings only, since the conversion and date cases go on with details.
    // 40000 exceeds the smallint limit of 32767, and 1e9 days is some 2.7 million years, far past
    // any date Firebird can store. Positions in the messages count from 1.
    const struct {
        const char* What;
        std::vector<TParamValue> Values;
        const char* Message;
    } Refused[] = {
        {"count", {{dtInt16, 1}}, "[Tarnex][FB]-106. O comando tem 3 parâmetros e recebeu 1 valores"},
        {"conversion",
         {{dtInt16, QStringLiteral("dez")}, {dtWideString, QStringLiteral("a")}, {dtDate, Day}},
         "[Tarnex][FB]-106. Parâmetro 1: o valor não pode ser convertido para dtInt16: "},
        {"range",
         {{dtInt16, 40000}, {dtWideString, QStringLiteral("a")}, {dtDate, Day}},
         "[Tarnex][FB]-106. Parâmetro 1: o valor 40000 está fora da faixa de dtInt16"},
        {"date",
         {{dtInt16, 1}, {dtWideString, QStringLiteral("a")}, {dtDate, rtl::VarFromDateTime(TDateTime(1e9))}},
         "[Tarnex][FB]-106. Parâmetro 3: o valor "},
    };
    // ParamValue shows that the driver refuses these values itself. The statement stays prepared
    // and is used again right after the loop.
    for (const auto& Case : Refused) {
        const EDriverError E = ErrorOf([&] { Statement->Execute(*Transaction, Case.Values); });
        EXPECT_EQ(E.FDCode(), code::ParamValue) << Case.What;
        EXPECT_TRUE(E.Message().startsWith(QString::fromUtf8(Case.Message)))
            << Case.What << ": " << E.Message().toStdString();
    }
    // Longer texts go to the server, which cuts trailing blanks and refuses the rest.
    EXPECT_EQ(Statement->Execute(*Transaction, {{dtInt16, 1}, {dtWideString, QStringLiteral("abc      ")}, {dtDate, Day}}),
              1);
    // Eight characters without blanks can't be cut to varchar(5), so the server refuses them. The
    // text before had only blanks beyond its fifth character and was stored.
    const EDriverError Long = ErrorOf([&] {
        Statement->Execute(*Transaction, {{dtInt16, 1}, {dtWideString, QStringLiteral("abcdefgh")}, {dtDate, Day}});
    });
    EXPECT_EQ(Long.FDCode(), code::EngineError);
    EXPECT_TRUE(Long.Message().startsWith(
        QStringLiteral("arithmetic exception, numeric overflow, or string truncation\r\nstring right truncation")))
        << Long.Message().toStdString();
    EXPECT_EQ(Long.Errors()[0].SQLState, QStringLiteral("22001"));
    // The failed insert is undone on its own; the transaction goes on and still holds the row
    // stored before it.
    EXPECT_TRUE(Transaction->Active());
    // The next part reads through a second connection, which sees the row only once it is
    // committed.
    Transaction->Commit();

    // "? is null" takes any value; a text the connection's set cannot hold is refused here.
    auto Latin = Open(QString(), {{QStringLiteral("CharacterSet"), QStringLiteral("WIN1252")}});
    auto Query = Latin->NewStatement();
    auto Reading = Latin->NewTransaction();
    Reading->Start({});
    Query->Prepare(QStringLiteral("select count(*) from t where ? is null or v = ?"), Reading.get());
    // The null makes "? is null" true, so the row counts although v isn't "x".
    Query->Execute(*Reading, {{dtInt32, rtl::Null()}, {dtWideString, QStringLiteral("x")}});
    EXPECT_EQ(FetchAll(*Query)[0][0], QVariant(qint64(1)));
    // With 5 the first condition is false, so v has to match. The stored text is "abc" with two
    // blanks, and the server ignores blanks at the end when it compares.
    Query->Execute(*Reading, {{dtInt32, 5}, {dtWideString, QStringLiteral("abc")}});
    EXPECT_EQ(FetchAll(*Query)[0][0], QVariant(qint64(1)));
    // The snowman has no place in Windows-1252. It is refused with the parameter's position
    // instead of being stored as a substitute character; the same character inside the SQL text
    // gives StatementState.
    const EDriverError Snowman =
        ErrorOf([&] { Query->Execute(*Reading, {{dtInt32, 5}, {dtWideString, QStringLiteral("☃")}}); });
    EXPECT_EQ(Snowman.Message(),
              QStringLiteral("[Tarnex][FB]-106. Parâmetro 2: o texto tem caracteres fora do conjunto de "
                             "caracteres WIN1252"));
    EXPECT_EQ(ErrorOf([&] { Latin->ExecuteDirect(QStringLiteral("delete from t where v = '☃'"), nullptr); }).FDCode(),
              code::StatementState);
}

// --- Character sets -------------------------------------------------------------------------------

TEST_F(FirebirdDriverTest, TextsKeepTheirCharactersInWin1252AndUtf8Databases) {
    // Each pairing of database and connection set must give the same text back. An empty
    // Connection stands for the driver's default.
    const struct {
        const char* Database;
        const char* Connection;
        int StoredBytes;  // of "Ação €" in the database's set
    } Cases[] = {
        {"WIN1252", "", 6}, {"WIN1252", "WIN1252", 6}, {"UTF8", "", 10}, {"UTF8", "WIN1252", 10}};
    int Index = 0;
    for (const auto& Case : Cases) {
        SCOPED_TRACE(std::string(Case.Database) + " / " + Case.Connection);
        const QString Suffix = QStringLiteral("_cs%1").arg(++Index);
        auto Conn = Create(Suffix, QString::fromUtf8(Case.Database), QString::fromUtf8(Case.Connection));
        Conn->ExecuteDirect(QStringLiteral("create table t (v varchar(20), m blob sub_type text, "
                                           "n varchar(20) character set none, \"Preço\" integer)"),
                            nullptr);
        // Names too come in the connection's set.
        auto Described = Conn->NewStatement();
        // The alias and the column are different texts, both with accents, so Name and
        // OriginColumn can't be mistaken for each other.
        Described->Prepare(QStringLiteral("select \"Preço\" as \"Preço €\" from t"), nullptr);
        EXPECT_EQ(Described->Columns()[0].Name, QStringLiteral("Preço €"));
        EXPECT_EQ(Described->Columns()[0].OriginColumn, QStringLiteral("Preço"));
        EXPECT_EQ(Conn->GetFieldNames(QString(), QStringLiteral("t")).last(), QStringLiteral("Preço"));
        auto Transaction = Conn->NewTransaction();
        Transaction->Start({});
        auto Insert = Conn->NewStatement();
        Insert->Prepare(QStringLiteral("insert into t (v, m) values (?, ?)"), Transaction.get());
        Insert->Execute(*Transaction, {{dtWideString, Acao}, {dtWideMemo, Acao}});
        // QString::arg replaces both "%1", so v and m get the same literal. This row sends the
        // text inside the SQL statement, while the row before sent it as parameters: two separate
        // conversions that have to agree.
        Conn->ExecuteDirect(QStringLiteral("insert into t (v, m) values ('%1', '%1')").arg(Acao), Transaction.get());
        // Bytes of a NONE column are Windows-1252 whatever the connection's set.
        Conn->ExecuteDirect(QStringLiteral("insert into t (n) values (x'41E7E36F2080')"), Transaction.get());
        Transaction->Commit();
        // The two rows with text have no n, so "nulls first" puts them at 0 and 1 and the row with
        // raw bytes at 2.
        const std::vector<TRecordValues> Rows = Select(
            *Conn, QStringLiteral("select v, m, octet_length(v), octet_length(m), n from t order by n nulls first"));
        ASSERT_EQ(Rows.size(), 3u);
        for (int Row = 0; Row < 2; ++Row) {
            EXPECT_EQ(Rows[Row][0], QVariant(Acao));
            EXPECT_EQ(Rows[Row][1], QVariant(Acao));
            // octet_length counts the bytes as stored: 6 in WIN1252, and 1 + 2 + 2 + 1 + 1 + 3 =
            // 10 in UTF8. This proves that the text was converted on its way in; reading back the
            // same characters alone could hide two errors that cancel out.
            EXPECT_EQ(Rows[Row][2], QVariant(qint64(Case.StoredBytes)));
            EXPECT_EQ(Rows[Row][3], QVariant(qint64(Case.StoredBytes)));
        }
        EXPECT_EQ(Rows[2][4], QVariant(Acao));
    }
}

// --- Cursors and blobs ----------------------------------------------------------------------------

TEST_F(FirebirdDriverTest, FetchIntoWritesOverRowsAndDeliversExactNumbersAsAsked) {
    ExpectFetchIntoReusesRowsAndDeliversAskedTypes(*Db);
}

TEST_F(FirebirdDriverTest, CursorsFetchRowsetsAndSeveralStayOpenAtOnce) {
    // Yields the numbers from 1 to %1 straight from the server, without a table.
    const QString Series = QStringLiteral(
        "execute block returns (i integer) as begin i = 0; while (i < %1) do begin i = i + 1; suspend; end end");
    auto Transaction = Db->NewTransaction();
    Transaction->Start({});
    auto Cursor = Db->NewStatement();
    Cursor->Prepare(Series.arg(2500), nullptr);
    // A statement that gives rows returns 0 from Execute; its rows come through Fetch while
    // CursorOpen is true.
    EXPECT_EQ(Cursor->Execute(*Transaction, {}), 0);
    EXPECT_TRUE(Cursor->CursorOpen());
    // Inserts in the same transaction between two fetches, which must not disturb the open
    // cursors.
    auto Other = Db->NewStatement();
    Other->Prepare(QStringLiteral("insert into pai (id, nome) values (?, ?)"), nullptr);
    auto Second = Db->NewStatement();
    Second->Prepare(Series.arg(3), nullptr);
    Second->Execute(*Transaction, {});

    // The callback runs between rowsets. Each run inserts a row under its own Lot and takes one
    // row from Second, so three statements work in turn on one transaction. The count of 3 at the
    // end shows that it ran three times.
    ExpectRowsetsOf2500(*Cursor, [&](int Lot) {
        Other->Execute(*Transaction, {{dtInt32, Lot}, {dtWideString, QStringLiteral("lote %1").arg(Lot)}});
        std::vector<TRecordValues> One;
        if (Second->CursorOpen()) {
            EXPECT_EQ(Second->Fetch(One, 1), 1);
        }
    });
    // Second has three rows and they were fetched one at a time. It is closed already, so fetching
    // the last row has to detect the end without a further call that returns nothing.
    EXPECT_FALSE(Second->CursorOpen());

    // No rows: over at once. Closed: nothing to fetch.
    std::vector<TRecordValues> Rows;
    Cursor->Prepare(QStringLiteral("select id from pai where id < 0"), nullptr);
    Cursor->Execute(*Transaction, {});
    // Execute itself finds out that there are no rows, so a loop on CursorOpen doesn't run at all.
    EXPECT_FALSE(Cursor->CursorOpen());
    // A cursor that has come to its end gives 0 rows, whereas one closed by CloseCursor raises an
    // error.
    EXPECT_EQ(Cursor->Fetch(Rows, 10), 0);
    Cursor->CloseCursor();
    EXPECT_EQ(ErrorOf([&] { Cursor->Fetch(Rows, 10); }).FDCode(), code::StatementState);
    Transaction->Commit();
    EXPECT_EQ(Select(*Db, QStringLiteral("select count(*) from pai"))[0][0], QVariant(qint64(3)));
}

TEST_F(FirebirdDriverTest, ProceduresAndReturningGiveTheirOutputsAsOneRow) {
    Exec(*Db, "create procedure dobro (x integer) returns (y integer, texto varchar(20)) as "
              "begin y = x * 2; texto = 'dobro de ' || x; end");
    auto Transaction = Db->NewTransaction();
    Transaction->Start({});
    auto Statement = Db->NewStatement();
    Statement->Prepare(QStringLiteral("execute procedure dobro ?"), Transaction.get());
    ASSERT_EQ(Statement->Columns().size(), 2u);
    EXPECT_EQ(Statement->Columns()[0].Name, QStringLiteral("Y"));
    // The result is the count of changed rows, which is 0 for this procedure. Y and TEXTO don't
    // come from Execute; they wait as one row behind an open cursor, read like the rows of a
    // select.
    EXPECT_EQ(Statement->Execute(*Transaction, {{dtInt32, 21}}), 0);
    EXPECT_TRUE(Statement->CursorOpen());
    std::vector<TRecordValues> Rows = FetchAll(*Statement);
    ASSERT_EQ(Rows.size(), 1u);
    EXPECT_EQ(Rows[0], (TRecordValues{42, QStringLiteral("dobro de 21")}));
    EXPECT_FALSE(Statement->CursorOpen());

    // An insert with RETURNING delivers its values in the same way as the procedure, through
    // FetchAll.
    Statement->Prepare(QStringLiteral("insert into pai (id, nome) values (?, 'um') returning id, nome"),
                       Transaction.get());
    Statement->Execute(*Transaction, {{dtInt32, 1}});
    EXPECT_EQ(FetchAll(*Statement), (std::vector<TRecordValues>{{1, QStringLiteral("um")}}));
    Transaction->Commit();
}

// Under AddressSanitizer freed memory stays resident in its quarantine: run this one with
// ASAN_OPTIONS=quarantine_size_mb=0.
TEST_F(FirebirdDriverTest, AForwardOnlyScanOfTwoMillionRowsKeepsMemoryFlat) {
    auto Transaction = Db->NewTransaction();
    Transaction->Start({.ReadOnly = true});
    auto Cursor = Db->NewStatement();
    Cursor->Prepare(QStringLiteral("execute block returns (i integer, texto varchar(40)) as begin i = 0; "
                                   "while (i < 2000000) do begin i = i + 1; texto = 'linha ' || i; suspend; end end"),
                    nullptr);
    // The rowset size equals the number asked of each Fetch below.
    Cursor->Execute(*Transaction, {}, {.RowsetSize = 500});
    auto Other = Db->NewStatement();
    Other->Prepare(QStringLiteral("select count(*) from rdb$relations"), nullptr);
    std::vector<TRecordValues> Rows;
    Int64 Count = 0;
    Int64 Sum = 0;
    qint64 Before = 0;
    qint64 Peak = 0;
    while (Cursor->CursorOpen()) {
        // Keeps the test's own container at one rowset, so the growth measured here belongs to the
        // driver and the client library.
        Rows.clear();
        Count += Cursor->Fetch(Rows, 500);
        for (const TRecordValues& Row : Rows) {
            Sum += Row[0].toLongLong();
        }
        // The baseline is taken after 20 fetches of 500 rows, when the buffers have reached their
        // working size. The equality holds because full rowsets bring Count exactly to 10000, and
        // later to 1000000.
        if (Count == 10000) {
            Before = ResidentBytes();
        }
        if (Count == 1000000) {
            // Another statement meanwhile leaves the cursor valid.
            Other->Execute(*Transaction, {});
            EXPECT_GT(FetchAll(*Other)[0][0].toLongLong(), 0);
        }
        // Sampled after each fetch, so a temporary rise in the middle of the scan counts too, not
        // just the size at the end.
        Peak = std::max(Peak, ResidentBytes());
    }
    Transaction->Commit();
    EXPECT_EQ(Count, 2000000);
    // The sum from 1 to n is n(n + 1) / 2, here 2000001000000. That doesn't fit in 32 bits, so the
    // first factor is widened before the multiplication. Together with the count it shows that no
    // row was lost or repeated.
    EXPECT_EQ(Sum, Int64(2000000) * 2000001 / 2);
    // The limit is 50 MB over the baseline; keeping all two million rows would go far beyond it.
    EXPECT_LT(Peak - Before, qint64(50) << 20) << "grew by " << ((Peak - Before) >> 20) << " MB";
}

TEST_F(FirebirdDriverTest, BlobsOfZeroOneAndTenMegabytesRoundTripEmbeddedAndThroughTheServer) {
    {
        SCOPED_TRACE("embedded");
        ExpectBlobRoundTrips(*Db, QStringLiteral("blob"), QStringLiteral("blob sub_type text"));
    }
    SCOPED_TRACE("server");
    // The connection is a temporary that lives until the end of this statement, long enough for
    // the whole check, and it is closed before TearDown deletes its file.
    ExpectBlobRoundTrips(*CreateOnServer(QStringLiteral("_blob")), QStringLiteral("blob"), QStringLiteral("blob sub_type text"));
}

// --- Errors ---------------------------------------------------------------------------------------

TEST_F(FirebirdDriverTest, ConstraintViolationsCarryTheirKindItemsAndServerText) {
    // An index on upper(nome) gives a unique violation that belongs to an index and not to a
    // constraint. 'UM' passes UQ_PAI_NOME, since 'um' is a different text there, and fails only
    // here.
    Exec(*Db, "create unique index ix_pai_nome2 on pai computed by (upper(nome))");
    Exec(*Db, "insert into pai values (1, 'um')");
    // Native is the code of the first item and Object is its ObjName: the constraint, the index,
    // or the unknown column or procedure. The syntax error names no object, so its Object is
    // empty. A duplicate in the expression index has a native code of its own but the same kind as
    // a broken key.
    const struct {
        const char* SQL;
        TFDCommandExceptionKind Kind;
        Integer Native;
        const char* SQLState;
        const char* Object;
        const char* Message;
    } Cases[] = {
        {"insert into pai values (1, 'outro')", ekUKViolated, 335544665, "23000", "PK_PAI",
         "violation of PRIMARY or UNIQUE KEY constraint \"PK_PAI\" on table \"PAI\"\r\n"
         "Problematic key value is (\"ID\" = 1)"},
        {"insert into pai values (2, 'um')", ekUKViolated, 335544665, "23000", "UQ_PAI_NOME",
         "violation of PRIMARY or UNIQUE KEY constraint \"UQ_PAI_NOME\" on table \"PAI\"\r\n"
         "Problematic key value is (\"NOME\" = 'um')"},
        {"insert into pai values (3, 'UM')", ekUKViolated, 335544349, "23000", "IX_PAI_NOME2",
         "attempt to store duplicate value (visible to active transactions) in unique index \"IX_PAI_NOME2\"\r\n"
         "Problematic key value is (<expression> = 'UM')"},
        {"insert into filho values (1, 99)", ekFKViolated, 335544466, "23000", "FK_FILHO_PAI",
         "violation of FOREIGN KEY constraint \"FK_FILHO_PAI\" on table \"FILHO\"\r\n"
         "Foreign key reference target does not exist\r\nProblematic key value is (\"PAI\" = 99)"},
        {"select zz from pai", ekObjNotExists, 335544569, "42S22", "ZZ",
         "Dynamic SQL Error\r\nSQL error code = -206\r\nColumn unknown\r\nZZ\r\nAt line 1, column 8"},
        {"execute procedure nada", ekObjNotExists, 335544569, "42000", "NADA",
         "Dynamic SQL Error\r\nSQL error code = -204\r\nProcedure unknown\r\nNADA"},
        {"selec 1", ekOther, 335544569, "42000", "",
         "Dynamic SQL Error\r\nSQL error code = -104\r\nToken unknown - line 1, column 1\r\nselec"},
    };
    // All cases share this transaction, so each one also shows that the failures before it did no
    // lasting harm.
    auto Transaction = Db->NewTransaction();
    Transaction->Start({});
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.SQL);
        const EDriverError E = ErrorOf([&] { Exec(*Db, Case.SQL, Transaction.get()); });
        EXPECT_EQ(E.FDCode(), code::EngineError);
        EXPECT_EQ(E.Kind(), Case.Kind);
        EXPECT_EQ(E.Message(), QString::fromUtf8(Case.Message));
        // A fatal check, because the lines after it read the first item.
        ASSERT_FALSE(E.Errors().empty());
        EXPECT_EQ(E.Errors()[0].ErrorCode, Case.Native);
        EXPECT_EQ(E.Errors()[0].SQLState, QString::fromUtf8(Case.SQLState));
        EXPECT_EQ(E.Errors()[0].ObjName, QString::fromUtf8(Case.Object));
        // A failed statement leaves the transaction running.
        EXPECT_TRUE(Transaction->Active());
    }
    EXPECT_EQ(ErrorOf([&] { Exec(*Db, "select zz from pai", Transaction.get()); }).Errors()[2].ObjName,
              QStringLiteral("ZZ"));
    Transaction->Rollback();
    // Only the row committed before the loop is left; the failed statements added nothing.
    EXPECT_EQ(Select(*Db, QStringLiteral("select nome from pai"))[0][0], QVariant(QStringLiteral("um")));
}

TEST_F(FirebirdDriverTest, ServerTextsOfAnyLengthNulOrForeignBytesAreReadSafely) {
    Exec(*Db, "create exception erro_livre 'erro'");
    // Text is put into the block as an expression, not as a quoted value, so callers bring their
    // own quotes and can also pass a concatenation. The server answers with four items, of which
    // the third is the raised text.
    const auto Raised = [&](const QString& Text) {
        const EDriverError E = ErrorOf([&] {
            Db->ExecuteDirect(QStringLiteral("execute block as begin exception erro_livre %1; end").arg(Text), nullptr);
        });
        EXPECT_EQ(E.Errors().size(), 4u);
        EXPECT_EQ(E.Errors().front().Message, QStringLiteral("exception 1"));
        // The check on the size doesn't stop the lambda, so the index is guarded here.
        return E.Errors().size() > 2 ? E.Errors()[2].Message : QString();
    };
    // The server cuts an exception's text to about 1 KB, here in the middle of a character: the
    // piece left reads as U+FFFD.
    const QString Long = Raised(QStringLiteral("'%1'").arg(QString(16000, u'x')));
    EXPECT_GE(Long.size(), 1000);
    EXPECT_EQ(Long, QString(Long.size(), u'x'));
    const QString Cut = Raised(QStringLiteral("'%1'").arg(QString(16000, u'ç')));
    // In UTF-8 "ç" takes two bytes, so about 1 KB holds only some 500 of them.
    EXPECT_GE(Cut.size(), 500);
    // All but the last character must be intact: only the character that was cut in half may be
    // replaced.
    EXPECT_EQ(Cut.chopped(1), QString(Cut.size() - 1, u'ç'));
    EXPECT_EQ(Cut.back(), QChar(0xFFFD));
    // The NUL ends the text, so what follows it is dropped.
    EXPECT_EQ(Raised(QStringLiteral("'a' || ascii_char(0) || 'b'")), QStringLiteral("a"));

    // Bytes of a NONE column: the server refuses them in an UTF8 message; a NONE connection gets
    // them as they are, read as Windows-1252.
    Exec(*Db, "create table b (y varchar(4) character set none unique, longa varchar(32765) character set none)");
    // The first row is accepted. The same bytes again break the unique constraint, and the server
    // then tries to quote them in its message, which is what the next two checks are about.
    Exec(*Db, "insert into b (y) values (x'FF41')");
    const EDriverError Utf8 = ErrorOf([&] { Exec(*Db, "insert into b (y) values (x'FF41')"); });
    EXPECT_EQ(Utf8.Errors().back().Message, QStringLiteral("Malformed string"));
    auto None = Open(QString(), {{QStringLiteral("CharacterSet"), QStringLiteral("NONE")}});
    const EDriverError Raw = ErrorOf([&] { Exec(*None, "insert into b (y) values (x'FF41')"); });
    // The byte FF reads as ÿ and 41 as A in Windows-1252.
    EXPECT_EQ(Raw.Errors().back().Message, QStringLiteral("Problematic key value is (\"Y\" = 'ÿA')"));

    // A column text of the longest VARCHAR, NUL bytes and all, reads whole.
    QByteArray Bytes(32765, Qt::Uninitialized);
    // Runs through all 256 byte values again and again, so a NUL stands at the start and after
    // every 256 bytes. Code that stops at a NUL would return a much shorter text.
    for (int I = 0; I < Bytes.size(); ++I) {
        Bytes[I] = static_cast<char>(I % 256);
    }
    auto Transaction = Db->NewTransaction();
    Transaction->Start({});
    auto Insert = Db->NewStatement();
    Insert->Prepare(QStringLiteral("insert into b (longa) values (?)"), Transaction.get());
    Insert->Execute(*Transaction, {{dtAnsiString, Bytes}});
    Transaction->Commit();
    const QVariant Read = Select(*Db, QStringLiteral("select longa from b where longa is not null"))[0][0];
    // Windows-1252 has one byte for each character, so the number of characters equals the number
    // of bytes.
    EXPECT_EQ(Read.toString().size(), 32765);
    // Compared as a condition so that a mismatch doesn't print two texts of 32765 characters.
    EXPECT_TRUE(Read.toString() == rtl::codepage::Decode(Bytes));
}

// --- Transactions ---------------------------------------------------------------------------------

TEST_F(FirebirdDriverTest, ReadOnlyTransactionsRefuseWritesWithTheServersText) {
    auto Transaction = Db->NewTransaction();
    Transaction->Start({.ReadOnly = true});
    const EDriverError E = ErrorOf([&] { Exec(*Db, "insert into pai values (1, 'um')", Transaction.get()); });
    EXPECT_EQ(E.Message(), QStringLiteral("attempted update during read-only transaction"));
    EXPECT_EQ(E.Kind(), ekOther);
    // The same object can be started again after it ends. The options belong to each Start, so the
    // insert refused above now succeeds.
    Transaction->Commit();
    Transaction->Start({});
    EXPECT_EQ(Exec(*Db, "insert into pai values (1, 'um')", Transaction.get()), 1);
    Transaction->Commit();
}

TEST_F(FirebirdDriverTest, IsolationDecidesWhatAConcurrentCommitShows) {
    // A second connection to the same file; its insert commits at once because it gets no
    // transaction.
    auto Writer = Open();
    const struct {
        TFDTxIsolation Isolation;
        qint64 SeenAfter;
    } Cases[] = {{xiReadCommitted, 1}, {xiSnapshot, 0}, {xiRepeatableRead, 0}};
    int Id = 0;
    for (const auto& Case : Cases) {
        SCOPED_TRACE(TypeNameOf(Case.Isolation).toStdString());
        // Empties the table so that each case begins with a count of 0.
        Exec(*Db, "delete from pai");
        auto Reader = Db->NewTransaction();
        Reader->Start({.Isolation = Case.Isolation, .ReadOnly = true});
        const QString Count = QStringLiteral("select count(*) from pai");
        auto Statement = Db->NewStatement();
        Statement->Prepare(Count, Reader.get());
        Statement->Execute(*Reader, {});
        // This first read comes before the insert, so the second read shows whether the running
        // transaction notices a commit made in between.
        EXPECT_EQ(FetchAll(*Statement)[0][0], QVariant(qint64(0)));
        Writer->ExecuteDirect(QStringLiteral("insert into pai values (%1, 'novo')").arg(++Id), nullptr);
        Statement->Execute(*Reader, {});
        // Read committed sees the new row; snapshot and repeatable read keep the state from before
        // the insert and still count 0. The statement is the same one, executed again without
        // another Prepare.
        EXPECT_EQ(FetchAll(*Statement)[0][0], QVariant(Case.SeenAfter));
        Reader->Commit();
    }
}

TEST_F(FirebirdDriverTest, AnUpdateOfARowAnotherConnectionHoldsFailsAtOnceWithoutWait) {
    Exec(*Db, "insert into pai values (1, 'um')");
    auto Other = Open();
    // Its uncommitted update holds the row until the rollback further down.
    auto Holder = Db->NewTransaction();
    Holder->Start({});
    Exec(*Db, "update pai set nome = 'meu' where id = 1", Holder.get());

    auto Writer = Other->NewTransaction();
    // The default options don't wait for locks, so the conflict below is reported at once instead
    // of blocking the test.
    Writer->Start({});
    const EDriverError E = ErrorOf([&] { Exec(*Other, "update pai set nome = 'seu' where id = 1", Writer.get()); });
    EXPECT_EQ(E.Kind(), ekRecordLocked);
    // Firebird 3 writes "deadlock" where 2.5 wrote "lock conflict on no wait transaction".
    ASSERT_EQ(E.Errors().size(), 3u);
    EXPECT_EQ(E.Errors()[0].Message, QStringLiteral("deadlock"));
    EXPECT_EQ(E.Errors()[1].Message, QStringLiteral("update conflicts with concurrent update"));
    // The transaction number at the end changes from run to run.
    EXPECT_TRUE(E.Errors()[2].Message.startsWith(QLatin1String("concurrent transaction number is ")));
    EXPECT_EQ(E.Errors()[0].SQLState, QStringLiteral("40001"));
    // The failed update left the transaction active, so it has to end before it can be started
    // again with other options.
    Writer->Rollback();

    // With wait, the update waits for the holder and proceeds once it rolls back.
    Writer->Start({.Wait = true});
    // Atomic because this thread reads it while the other may write it. Rows can be a plain
    // variable, since it is read only after join.
    std::atomic<bool> Done = false;
    Int64 Rows = -1;
    std::thread Waiting([&] {
        Rows = Exec(*Other, "update pai set nome = 'seu' where id = 1", Writer.get());
        Done = true;
    });
    // Gives the other thread time to reach the lock. Done must still be false then, as the update
    // can't finish while Holder is active.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(Done);
    // This has to come before join: the other thread waits for this transaction, so joining first
    // would block forever.
    Holder->Rollback();
    Waiting.join();
    EXPECT_EQ(Rows, 1);
    Writer->Commit();
    EXPECT_EQ(Select(*Db, QStringLiteral("select nome from pai"))[0][0], QVariant(QStringLiteral("seu")));
}

TEST_F(FirebirdDriverTest, CommitKeepsRollbackDiscardsAndSavepointsUndoPartOfTheWork) {
    auto Reader = Open();
    auto Transaction = Db->NewTransaction();
    Transaction->Start({});
    Exec(*Db, "insert into pai values (1, 'um')", Transaction.get());
    Transaction->Savepoint(QStringLiteral("sp1"));
    Exec(*Db, "insert into pai values (2, 'dois')", Transaction.get());
    Transaction->Savepoint(QStringLiteral("sp2"));
    Exec(*Db, "insert into pai values (3, 'tres')", Transaction.get());
    // Rows 2 and 3 were written after sp1 and are undone, and sp2, set later, goes with them. sp1
    // itself survives, so it can still be released on the next line.
    Transaction->RollbackToSavepoint(QStringLiteral("sp1"));
    Transaction->ReleaseSavepoint(QStringLiteral("sp1"));
    const EDriverError Gone = ErrorOf([&] { Transaction->RollbackToSavepoint(QStringLiteral("sp2")); });
    EXPECT_EQ(Gone.Kind(), ekObjNotExists);
    // The name appears in upper case because it was sent without quotes and the server folded it.
    EXPECT_EQ(Gone.Message(), QStringLiteral("Unable to find savepoint with name SP2 in transaction context"));
    EXPECT_EQ(Gone.Errors()[0].ObjName, QStringLiteral("SP2"));
    // The name becomes part of an SQL statement, so a text that isn't a plain name is refused
    // before it is sent.
    EXPECT_EQ(ErrorOf([&] { Transaction->Savepoint(QStringLiteral("x; drop table pai")); }).FDCode(),
              code::ParamValue);
    // Savepoints written as SQL run as statements.
    Exec(*Db, "savepoint sp3", Transaction.get());
    Exec(*Db, "insert into pai values (4, 'quatro')", Transaction.get());
    Exec(*Db, "rollback to savepoint sp3", Transaction.get());
    // The transaction is still open, so another connection sees none of its rows.
    EXPECT_TRUE(Select(*Reader, QStringLiteral("select id from pai")).empty());
    Transaction->Commit();
    // Only row 1 is left: 2 and 3 went with sp1 and 4 with sp3.
    EXPECT_EQ(Select(*Reader, QStringLiteral("select id from pai")), (std::vector<TRecordValues>{{1}}));

    Transaction->Start({});
    Exec(*Db, "delete from pai", Transaction.get());
    Transaction->Rollback();
    EXPECT_EQ(Select(*Reader, QStringLiteral("select count(*) from pai"))[0][0], QVariant(qint64(1)));
    // A transaction dropped while active is rolled back.
    {
        auto Dropped = Db->NewTransaction();
        Dropped->Start({});
        Exec(*Db, "delete from pai", Dropped.get());
    }
    EXPECT_EQ(Select(*Reader, QStringLiteral("select count(*) from pai"))[0][0], QVariant(qint64(1)));
}

TEST_F(FirebirdDriverTest, SeveralTransactionsRunAtOnceAndTheirStateIsChecked) {
    auto First = Db->NewTransaction();
    auto Second = Db->NewTransaction();
    First->Start({});
    Second->Start({.ReadOnly = true});
    EXPECT_TRUE(First->Active() && Second->Active());
    Exec(*Db, "insert into pai values (1, 'um')", First.get());
    EXPECT_EQ(Exec(*Db, "insert into pai values (2, 'dois')"), 1);  // its own transaction
    auto Statement = Db->NewStatement();
    Statement->Prepare(QStringLiteral("select count(*) from pai"), Second.get());
    Statement->Execute(*Second, {});
    // Sees the row that was committed on its own, although Second had started earlier, but not the
    // row that First still holds uncommitted.
    EXPECT_EQ(FetchAll(*Statement)[0][0], QVariant(qint64(1)));

    auto Idle = Db->NewTransaction();
    auto Other = Open();
    // This transaction belongs to another connection. It is active and uses the same database, yet
    // statements of Db must refuse it.
    auto Foreign = Other->NewTransaction();
    Foreign->Start({});
    const struct {
        const char* What;
        std::function<void()> Body;
    } Refused[] = {
        {"commit inactive", [&] { Idle->Commit(); }},
        {"savepoint inactive", [&] { Idle->Savepoint(QStringLiteral("a")); }},
        {"execute inactive", [&] { Statement->Execute(*Idle, {}); }},
        {"start twice", [&] { First->Start({}); }},
        {"foreign transaction", [&] { Statement->Execute(*Foreign, {}); }},
        {"foreign direct", [&] { Exec(*Db, "delete from pai", Foreign.get()); }},
    };
    for (const auto& Case : Refused) {
        // The driver reports all of these as TransactionState, so they don't show up as server
        // errors. First and Second remain usable and are committed right after.
        EXPECT_EQ(ErrorOf(Case.Body).FDCode(), code::TransactionState) << Case.What;
    }
    First->Commit();
    Second->Commit();
    EXPECT_EQ(Select(*Db, QStringLiteral("select count(*) from pai"))[0][0], QVariant(qint64(2)));
}

TEST_F(FirebirdDriverTest, EndingATransactionLosesItsCursors) {
    Exec(*Db, "insert into pai values (1, 'um')");
    Exec(*Db, "insert into pai values (2, 'dois')");
    Exec(*Db, "insert into pai values (3, 'tres')");
    auto Transaction = Db->NewTransaction();
    auto Other = Db->NewTransaction();
    auto Cursor = Db->NewStatement();
    auto Kept = Db->NewStatement();
    // Prepared without a transaction, so the statements outlive the transactions they are executed
    // in and are prepared only once for both rounds.
    Cursor->Prepare(QStringLiteral("select id from pai order by id"), nullptr);
    Kept->Prepare(QStringLiteral("select id from pai order by id"), nullptr);
    for (const bool Commit : {true, false}) {
        Transaction->Start({});
        Other->Start({});
        Cursor->Execute(*Transaction, {});
        Kept->Execute(*Other, {});
        std::vector<TRecordValues> Rows;
        // One of three rows is read, so the cursor is still open when its transaction ends.
        EXPECT_EQ(Cursor->Fetch(Rows, 1), 1);
        Commit ? Transaction->Commit() : Transaction->Rollback();
        EXPECT_FALSE(Cursor->CursorOpen());
        // CursorLost differs from the StatementState raised after CloseCursor: here the cursor was
        // taken away by the end of the transaction, not closed by its user.
        EXPECT_EQ(ErrorOf([&] { Cursor->Fetch(Rows, 1); }).FDCode(), code::CursorLost);
        // A cursor of another transaction goes on.
        EXPECT_EQ(FetchAll(*Kept).size(), 3u);
        Other->Commit();
    }
    Transaction->Start({});
    Cursor->Execute(*Transaction, {});
    // Losing a cursor doesn't undo the Prepare; a new Execute in a new transaction reads all rows
    // again.
    EXPECT_EQ(FetchAll(*Cursor).size(), 3u);
    Transaction->Commit();
}

// --- Metadata -------------------------------------------------------------------------------------

TEST_F(FirebirdDriverTest, TableAndFieldNamesByScopeKindAndPattern) {
    // The columns are in the opposite order to the table, which shows that field names come in the
    // order of the view.
    Exec(*Db, "create view v_pai as select nome, id from pai");
    Exec(*Db, "create global temporary table rascunho (x integer) on commit delete rows");
    Exec(*Db, "create table \"Misto\" (\"a b\" integer, c varchar(1))");
    // A temporary table is listed only when tkTempTable is asked for, and system tables only under
    // osSystem, even if the pattern names one exactly. RDB$RELATIONS comes before the names with
    // an underscore because "S" sorts before "_".
    const struct {
        const char* Pattern;
        TFDPhysObjectScopes Scopes;
        TFDPhysTableKinds Kinds;
        QStringList Expected;
    } Cases[] = {
        {"", {osMy}, {tkTable}, {"FILHO", "Misto", "PAI"}},
        {"", {osMy}, {tkTable, tkView}, {"FILHO", "Misto", "PAI", "V_PAI"}},
        {"", {osMy}, {tkView}, {"V_PAI"}},
        {"", {osMy}, {tkTempTable}, {"RASCUNHO"}},
        {"P%", {osMy}, {tkTable, tkView}, {"PAI"}},
        {"RDB$RELATION%", {osSystem}, {tkTable}, {"RDB$RELATIONS", "RDB$RELATION_CONSTRAINTS", "RDB$RELATION_FIELDS"}},
        {"RDB$RELATIONS", {osMy}, {tkTable}, {}},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(Db->GetTableNames(QString(), QString::fromUtf8(Case.Pattern), Case.Scopes, Case.Kinds, false),
                  Case.Expected)
            << Case.Pattern;
    }
    EXPECT_EQ(Db->GetFieldNames(QString(), QStringLiteral("PAI")), QStringList({"ID", "NOME"}));
    EXPECT_EQ(Db->GetFieldNames(QString(), QStringLiteral("v_pai")), QStringList({"NOME", "ID"}));
    // "Misto" is found as written and v_pai through its upper-case form. On the next line "misto"
    // matches neither way, since neither misto nor MISTO exists.
    EXPECT_EQ(Db->GetFieldNames(QString(), QStringLiteral("Misto")), QStringList({"a b", "C"}));
    EXPECT_TRUE(Db->GetFieldNames(QString(), QStringLiteral("misto")).isEmpty());
    EXPECT_TRUE(Db->GetFieldNames(QString(), QStringLiteral("NADA")).isEmpty());
}

// --- Lifetime and threads -------------------------------------------------------------------------

TEST_F(FirebirdDriverTest, AConnectionGoneBeforeItsObjectsLeavesThemSafe) {
    Exec(*Db, "insert into pai values (1, 'um')");
    {
        // A statement freed with its cursor open leaves its transaction usable.
        auto Reading = Db->NewTransaction();
        Reading->Start({});
        auto Dropped = Db->NewStatement();
        Dropped->Prepare(QStringLiteral("select id from pai"), nullptr);
        Dropped->Execute(*Reading, {});
        ASSERT_TRUE(Dropped->CursorOpen());
        // Freed on purpose between Execute and Commit, while rows are still waiting to be read.
        Dropped.reset();
        Reading->Commit();
    }
    // Ownership of the main connection moves into the check, which can open new ones to the same
    // file through the callback. Db must not be used after this.
    ExpectObjectsSafeAfterTheConnectionGoes(std::move(Db), [&] { return Open(); });
}

TEST_F(FirebirdDriverTest, ALostConnectionRaisesServerGoneAndEndsItsObjects) {
    // Stays connected for the whole test, because it later ends the other attachment and finally
    // looks at what was stored.
    auto Admin = CreateOnServer(QStringLiteral("_perdida"));
    Admin->ExecuteDirect(QStringLiteral("create table pai (id integer not null primary key, nome varchar(40))"),
                         nullptr);
    auto Lost = Connect(ServerParams(FileName(QStringLiteral("_perdida"))));
    auto Transaction = Lost->NewTransaction();
    Transaction->Start({});
    Lost->ExecuteDirect(QStringLiteral("insert into pai values (1, 'um')"), Transaction.get());
    auto Cursor = Lost->NewStatement();
    // The value identifies this attachment in the monitoring tables, so the administrator ends
    // just this one.
    Cursor->Prepare(QStringLiteral("select current_connection from rdb$database"), nullptr);
    Cursor->Execute(*Transaction, {});
    const QVariant Id = FetchAll(*Cursor)[0][0];
    // Executed again without fetching, so that a cursor is open when the connection is lost.
    Cursor->Execute(*Transaction, {});
    // The administrator ends the attachment.
    Admin->ExecuteDirect(QStringLiteral("delete from mon$attachments where mon$attachment_id = %1").arg(Id.toLongLong()),
                         nullptr);

    // The loss is noticed by the next call that needs the server, and that call raises the first
    // error.
    const EDriverError Gone =
        ErrorOf([&] { Lost->ExecuteDirect(QStringLiteral("insert into pai values (2, 'dois')"), Transaction.get()); });
    EXPECT_EQ(Gone.Kind(), ekServerGone) << Gone.Message().toStdString();
    EXPECT_FALSE(Lost->Connected());
    EXPECT_FALSE(Lost->Ping());
    EXPECT_FALSE(Transaction->Active());
    EXPECT_FALSE(Cursor->CursorOpen());
    std::vector<TRecordValues> Rows;
    // Transaction, cursor, statement and connection all repeat the text of the first failure, so
    // the cause can still be read from whichever object is used next.
    for (const auto& Call : std::initializer_list<std::function<void()>>{
             [&] { Transaction->Start({}); }, [&] { Cursor->Fetch(Rows, 1); },
             [&] { Cursor->Prepare(QStringLiteral("select 1 from rdb$database"), nullptr); },
             [&] { Lost->NewStatement(); }}) {
        const EDriverError Again = ErrorOf(Call);
        EXPECT_EQ(Again.Kind(), ekServerGone);
        EXPECT_EQ(Again.Message(), Gone.Message());
    }
    Lost->Disconnect();
    // Disconnect clears the lost state: from here on the connection counts as closed in the
    // ordinary way, with NotConnected instead of ServerGone.
    EXPECT_EQ(ErrorOf([&] { Lost->NewStatement(); }).FDCode(), code::NotConnected);
    // The first insert was not committed, so the server undid it when the attachment ended.
    EXPECT_TRUE(Select(*Admin, QStringLiteral("select id from pai")).empty());
}

TEST_F(FirebirdDriverTest, AConnectionServesTwoThreadsInTurn) {
    ExpectTwoThreadsInTurn(*Db);
}

}  // namespace
