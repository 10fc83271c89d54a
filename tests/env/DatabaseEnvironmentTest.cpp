// The servers and drivers that scripts/test-env provides answer a parameterised query with
// non-ASCII text. A missing variable or server fails the test: CI always provides them.
#include <gtest/gtest.h>

#include <firebird/Interface.h>
#include <libpq-fe.h>
#include <sql.h>
#include <sqlext.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* const kAcao = "A\xc3\xa7\xc3\xa3o";  // "Ação" in UTF-8: 4 characters, 6 bytes

std::string RequireEnv(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) {
        ADD_FAILURE() << name << " is not set: run the tests through scripts/test, or start "
                      << "scripts/test-env and load its variables with eval \"$(scripts/test-env env)\"";
        return {};
    }
    return value;
}

std::string UniqueName(const char* stem) {
    return std::string(stem) + "-" + std::to_string(getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".fdb";
}

// ---------------------------------------------------------------- PostgreSQL through libpq

TEST(PostgreSQLEnvironment, ParameterisedQueryKeepsNonAsciiText) {
    const std::string conninfo = RequireEnv("TARNEX_TEST_PG");
    ASSERT_FALSE(conninfo.empty());
    std::unique_ptr<PGconn, decltype(&PQfinish)> conn(PQconnectdb(conninfo.c_str()), &PQfinish);
    ASSERT_EQ(PQstatus(conn.get()), CONNECTION_OK) << PQerrorMessage(conn.get());
    ASSERT_EQ(PQsetClientEncoding(conn.get(), "UTF8"), 0);

    auto exec = [&](const char* sql, std::vector<const char*> params) {
        std::unique_ptr<PGresult, decltype(&PQclear)> res(
            PQexecParams(conn.get(), sql, int(params.size()), nullptr, params.data(), nullptr, nullptr, 0),
            &PQclear);
        return res;
    };
    auto created = exec("CREATE TEMP TABLE t_env (id integer, nome varchar(40))", {});
    ASSERT_EQ(PQresultStatus(created.get()), PGRES_COMMAND_OK) << PQerrorMessage(conn.get());
    auto inserted = exec("INSERT INTO t_env VALUES ($1, $2)", {"7", kAcao});
    ASSERT_EQ(PQresultStatus(inserted.get()), PGRES_COMMAND_OK) << PQerrorMessage(conn.get());

    auto selected = exec("SELECT id, nome, char_length(nome), octet_length(nome) FROM t_env WHERE nome = $1",
                         {kAcao});
    ASSERT_EQ(PQresultStatus(selected.get()), PGRES_TUPLES_OK) << PQerrorMessage(conn.get());
    ASSERT_EQ(PQntuples(selected.get()), 1);
    EXPECT_STREQ(PQgetvalue(selected.get(), 0, 0), "7");
    EXPECT_STREQ(PQgetvalue(selected.get(), 0, 1), kAcao);
    EXPECT_STREQ(PQgetvalue(selected.get(), 0, 2), "4");
    EXPECT_STREQ(PQgetvalue(selected.get(), 0, 3), "6");

    auto version = exec("SELECT current_setting('server_version_num')::int / 10000", {});
    ASSERT_EQ(PQresultStatus(version.get()), PGRES_TUPLES_OK);
    EXPECT_STREQ(PQgetvalue(version.get(), 0, 0), "15");
}

// ---------------------------------------------------------------- Firebird through libfbclient

using Firebird::IAttachment;
using Firebird::IMaster;
using Firebird::IMessageMetadata;
using Firebird::ITransaction;
using Firebird::ThrowStatusWrapper;

std::string StatusText(IMaster* master, const Firebird::FbException& e) {
    char buffer[1024];
    master->getUtilInterface()->formatStatus(buffer, sizeof buffer, e.getStatus());
    return buffer;
}

// One message buffer laid out by the metadata the server described.
class FbMessage {
public:
    FbMessage(ThrowStatusWrapper* status, IMessageMetadata* meta) : FStatus(status), FMeta(meta) {
        FBuffer.assign(meta->getMessageLength(status), 0);
    }
    unsigned char* Data() { return FBuffer.data(); }

    void SetInt(unsigned i, int value) {
        ASSERT_EQ(FMeta->getType(FStatus, i) & ~1u, unsigned(SQL_LONG));
        std::memcpy(FBuffer.data() + FMeta->getOffset(FStatus, i), &value, sizeof value);
        SetNotNull(i);
    }
    void SetVarchar(unsigned i, const std::string& value) {
        ASSERT_EQ(FMeta->getType(FStatus, i) & ~1u, unsigned(SQL_VARYING));
        ASSERT_LE(value.size(), FMeta->getLength(FStatus, i));
        const unsigned short length = static_cast<unsigned short>(value.size());
        unsigned char* at = FBuffer.data() + FMeta->getOffset(FStatus, i);
        std::memcpy(at, &length, sizeof length);
        std::memcpy(at + sizeof length, value.data(), value.size());
        SetNotNull(i);
    }
    bool IsNull(unsigned i) const {
        short flag;
        std::memcpy(&flag, FBuffer.data() + FMeta->getNullOffset(FStatus, i), sizeof flag);
        return flag != 0;
    }
    // Text of a VARCHAR, CHAR or integer column, for comparison.
    std::string Text(unsigned i) const {
        const unsigned char* at = FBuffer.data() + FMeta->getOffset(FStatus, i);
        switch (FMeta->getType(FStatus, i) & ~1u) {
            case SQL_VARYING: {
                unsigned short length;
                std::memcpy(&length, at, sizeof length);
                return std::string(reinterpret_cast<const char*>(at + sizeof length), length);
            }
            case SQL_TEXT: {
                std::string text(reinterpret_cast<const char*>(at), FMeta->getLength(FStatus, i));
                return text.erase(text.find_last_not_of(' ') + 1);
            }
            case SQL_LONG: {
                int value;
                std::memcpy(&value, at, sizeof value);
                return std::to_string(value);
            }
            case SQL_INT64: {
                long long value;
                std::memcpy(&value, at, sizeof value);
                return std::to_string(value);
            }
            default:
                return "<type " + std::to_string(FMeta->getType(FStatus, i)) + ">";
        }
    }

private:
    void SetNotNull(unsigned i) {
        const short flag = 0;
        std::memcpy(FBuffer.data() + FMeta->getNullOffset(FStatus, i), &flag, sizeof flag);
    }
    ThrowStatusWrapper* FStatus;
    IMessageMetadata* FMeta;
    std::vector<unsigned char> FBuffer;
};

struct FirebirdResult {
    std::string id, nome, characters, octets, protocol;
    bool protocolNull = false;
};

// Creates a UTF8 database, writes and reads "Ação" through parameters, and drops the database.
FirebirdResult RoundTrip(const std::string& database, const std::string& user, const std::string& password) {
    IMaster* master = Firebird::fb_get_master_interface();
    ThrowStatusWrapper status(master->getStatus());
    FirebirdResult result;
    IAttachment* attachment = nullptr;
    ITransaction* transaction = nullptr;
    try {
        Firebird::IXpbBuilder* dpb =
            master->getUtilInterface()->getXpbBuilder(&status, Firebird::IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&status, isc_dpb_user_name, user.c_str());
        if (!password.empty()) {
            dpb->insertString(&status, isc_dpb_password, password.c_str());
        }
        dpb->insertString(&status, isc_dpb_lc_ctype, "UTF8");
        dpb->insertString(&status, isc_dpb_set_db_charset, "UTF8");
        attachment = master->getDispatcher()->createDatabase(&status, database.c_str(),
                                                             dpb->getBufferLength(&status),
                                                             dpb->getBuffer(&status));
        dpb->dispose();

        transaction = attachment->startTransaction(&status, 0, nullptr);
        attachment->execute(&status, transaction, 0, "CREATE TABLE T_ENV (ID INTEGER, NOME VARCHAR(40))",
                            SQL_DIALECT_V6, nullptr, nullptr, nullptr, nullptr);
        transaction->commitRetaining(&status);

        Firebird::IStatement* insert = attachment->prepare(
            &status, transaction, 0, "INSERT INTO T_ENV (ID, NOME) VALUES (?, ?)", SQL_DIALECT_V6, 0);
        IMessageMetadata* insertMeta = insert->getInputMetadata(&status);
        FbMessage insertIn(&status, insertMeta);
        insertIn.SetInt(0, 7);
        insertIn.SetVarchar(1, kAcao);
        insert->execute(&status, transaction, insertMeta, insertIn.Data(), nullptr, nullptr);
        insertMeta->release();
        insert->free(&status);
        transaction->commitRetaining(&status);

        Firebird::IStatement* select = attachment->prepare(
            &status, transaction, 0,
            "SELECT T.ID, T.NOME, CHAR_LENGTH(T.NOME), OCTET_LENGTH(T.NOME), A.MON$REMOTE_PROTOCOL "
            "FROM T_ENV T CROSS JOIN MON$ATTACHMENTS A "
            "WHERE T.NOME = ? AND A.MON$ATTACHMENT_ID = CURRENT_CONNECTION",
            SQL_DIALECT_V6, Firebird::IStatement::PREPARE_PREFETCH_METADATA);
        IMessageMetadata* selectInMeta = select->getInputMetadata(&status);
        IMessageMetadata* selectOutMeta = select->getOutputMetadata(&status);
        FbMessage selectIn(&status, selectInMeta);
        selectIn.SetVarchar(0, kAcao);
        FbMessage row(&status, selectOutMeta);
        Firebird::IResultSet* cursor =
            select->openCursor(&status, transaction, selectInMeta, selectIn.Data(), selectOutMeta, 0);
        if (cursor->fetchNext(&status, row.Data()) == Firebird::IStatus::RESULT_OK) {
            result.id = row.Text(0);
            result.nome = row.Text(1);
            result.characters = row.Text(2);
            result.octets = row.Text(3);
            result.protocolNull = row.IsNull(4);
            result.protocol = result.protocolNull ? std::string() : row.Text(4);
        }
        cursor->close(&status);
        selectInMeta->release();
        selectOutMeta->release();
        select->free(&status);

        transaction->commit(&status);
        transaction = nullptr;
        attachment->dropDatabase(&status);
        attachment = nullptr;
    } catch (const Firebird::FbException& e) {
        ADD_FAILURE() << database << ": " << StatusText(master, e);
        if (transaction) {
            transaction->release();
        }
        if (attachment) {
            attachment->release();
        }
    }
    return result;
}

TEST(FirebirdEnvironment, EmbeddedDatabaseFileByPath) {
    const std::string folder = RequireEnv("TARNEX_TEST_FB_DIR");
    ASSERT_FALSE(folder.empty());
    const FirebirdResult r = RoundTrip(folder + "/" + UniqueName("env"), "SYSDBA", "");
    EXPECT_EQ(r.id, "7");
    EXPECT_EQ(r.nome, kAcao);
    EXPECT_EQ(r.characters, "4");
    EXPECT_EQ(r.octets, "6");
    EXPECT_TRUE(r.protocolNull) << "expected the embedded engine, got protocol " << r.protocol;
}

TEST(FirebirdEnvironment, ServerOnLoopback) {
    const std::string server = RequireEnv("TARNEX_TEST_FB_SERVER");
    const std::string folder = RequireEnv("TARNEX_TEST_FB_SERVER_DIR");
    const std::string user = RequireEnv("TARNEX_TEST_FB_USER");
    const std::string password = RequireEnv("TARNEX_TEST_FB_PASSWORD");
    ASSERT_FALSE(server.empty() || folder.empty() || user.empty() || password.empty());
    const FirebirdResult r = RoundTrip(server + ":" + folder + "/" + UniqueName("env"), user, password);
    EXPECT_EQ(r.id, "7");
    EXPECT_EQ(r.nome, kAcao);
    EXPECT_EQ(r.characters, "4");
    EXPECT_EQ(r.octets, "6");
    EXPECT_FALSE(r.protocolNull);
    EXPECT_EQ(r.protocol.substr(0, 3), "TCP") << "expected the remote protocol";
}

TEST(FirebirdEnvironment, ServerRefusesAWrongPassword) {
    const std::string server = RequireEnv("TARNEX_TEST_FB_SERVER");
    const std::string folder = RequireEnv("TARNEX_TEST_FB_SERVER_DIR");
    ASSERT_FALSE(server.empty() || folder.empty());
    IMaster* master = Firebird::fb_get_master_interface();
    ThrowStatusWrapper status(master->getStatus());
    Firebird::IXpbBuilder* dpb =
        master->getUtilInterface()->getXpbBuilder(&status, Firebird::IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&status, isc_dpb_user_name, "SYSDBA");
    dpb->insertString(&status, isc_dpb_password, "masterkey");
    const std::string database = server + ":" + folder + "/" + UniqueName("refused");
    EXPECT_THROW(master->getDispatcher()->createDatabase(&status, database.c_str(), dpb->getBufferLength(&status),
                                                         dpb->getBuffer(&status)),
                 Firebird::FbException);
    dpb->dispose();
}

// ---------------------------------------------------------------- ODBC through unixODBC

class OdbcConnection {
public:
    explicit OdbcConnection(const std::string& dsn) {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &FEnv);
        SQLSetEnvAttr(FEnv, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, FEnv, &FDbc);
        const std::string conn = "DSN=" + dsn + ";";
        SQLCHAR out[1024];
        SQLSMALLINT outLength = 0;
        FConnected = SQL_SUCCEEDED(SQLDriverConnect(FDbc, nullptr, (SQLCHAR*)conn.c_str(), SQL_NTS, out,
                                                    sizeof out, &outLength, SQL_DRIVER_NOPROMPT));
    }
    ~OdbcConnection() {
        if (FConnected) {
            SQLDisconnect(FDbc);
        }
        SQLFreeHandle(SQL_HANDLE_DBC, FDbc);
        SQLFreeHandle(SQL_HANDLE_ENV, FEnv);
    }
    bool Connected() const { return FConnected; }
    SQLHDBC Handle() const { return FDbc; }

    static std::string Diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
        std::string text;
        SQLCHAR state[6], message[512];
        SQLINTEGER native;
        SQLSMALLINT length;
        for (SQLSMALLINT i = 1;
             SQL_SUCCEEDED(SQLGetDiagRec(type, handle, i, state, &native, message, sizeof message, &length)); ++i) {
            text += std::string((char*)state) + ": " + (char*)message + "\n";
        }
        return text;
    }

private:
    SQLHENV FEnv = SQL_NULL_HENV;
    SQLHDBC FDbc = SQL_NULL_HDBC;
    bool FConnected = false;
};

// Writes "Ação" as UTF-16 through a bound parameter and reads it back the same way.
void OdbcRoundTrip(const std::string& dsn, const char* createSql) {
    OdbcConnection conn(dsn);
    ASSERT_TRUE(conn.Connected()) << dsn << ": " << OdbcConnection::Diagnostics(SQL_HANDLE_DBC, conn.Handle());
    SQLHSTMT stmt;
    ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, conn.Handle(), &stmt)));
    auto check = [&](SQLRETURN rc, const char* what) {
        ASSERT_TRUE(SQL_SUCCEEDED(rc)) << dsn << " " << what << ": "
                                       << OdbcConnection::Diagnostics(SQL_HANDLE_STMT, stmt);
    };
    check(SQLExecDirect(stmt, (SQLCHAR*)createSql, SQL_NTS), "create");

    SQLWCHAR text[] = {u'A', u'\u00e7', u'\u00e3', u'o', 0};
    SQLLEN textLength = 4 * sizeof(SQLWCHAR);
    SQLINTEGER id = 7;
    SQLLEN idLength = 0;
    check(SQLPrepare(stmt, (SQLCHAR*)"INSERT INTO t_env (id, nome) VALUES (?, ?)", SQL_NTS), "prepare insert");
    check(SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &id, 0, &idLength), "bind id");
    check(SQLBindParameter(stmt, 2, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 40, 0, text, sizeof text,
                           &textLength),
          "bind nome");
    check(SQLExecute(stmt), "insert");
    SQLFreeStmt(stmt, SQL_RESET_PARAMS);
    SQLFreeStmt(stmt, SQL_CLOSE);

    check(SQLPrepare(stmt, (SQLCHAR*)"SELECT id, nome FROM t_env WHERE nome = ?", SQL_NTS), "prepare select");
    check(SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 40, 0, text, sizeof text,
                           &textLength),
          "bind filter");
    check(SQLExecute(stmt), "select");
    check(SQLFetch(stmt), "fetch");
    SQLINTEGER gotId = 0;
    SQLWCHAR got[64] = {};
    SQLLEN gotLength = 0;
    check(SQLGetData(stmt, 1, SQL_C_SLONG, &gotId, 0, nullptr), "get id");
    check(SQLGetData(stmt, 2, SQL_C_WCHAR, got, sizeof got, &gotLength), "get nome");
    EXPECT_EQ(gotId, 7);
    EXPECT_EQ(gotLength, SQLLEN(4 * sizeof(SQLWCHAR)));
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(got)), u"A\u00e7\u00e3o");
    EXPECT_EQ(SQLFetch(stmt), SQL_NO_DATA);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
}

TEST(OdbcEnvironment, PostgreSQLThroughPsqlOdbc) {
    RequireEnv("ODBCSYSINI");
    RequireEnv("ODBCINI");
    const std::string dsn = RequireEnv("TARNEX_TEST_ODBC_PG");
    ASSERT_FALSE(dsn.empty());
    OdbcRoundTrip(dsn, "CREATE TEMP TABLE t_env (id integer, nome varchar(40))");
}

TEST(OdbcEnvironment, SQLiteThroughSQLiteOdbc) {
    RequireEnv("ODBCSYSINI");
    RequireEnv("ODBCINI");
    const std::string dsn = RequireEnv("TARNEX_TEST_ODBC_SQLITE");
    ASSERT_FALSE(dsn.empty());
    OdbcRoundTrip(dsn, "CREATE TEMP TABLE t_env (id integer, nome varchar(40))");
}

}  // namespace
