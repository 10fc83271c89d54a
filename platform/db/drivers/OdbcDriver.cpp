/*
 * Runs SQL through ODBC for three driver names, generic ODBC, SQL Server and Oracle, which share
 * the code and differ by dialect. Connect builds the connection string, opens the link with
 * autocommit off and returns a connection. That connection, its transactions and its statements
 * share one session, which holds the handles, the driver's abilities and the active transaction,
 * one at a time. A statement must be prepared before it is executed, and its rows pass through an
 * internal buffer before the caller fetches them. Ending a transaction loses its open cursors, and
 * closing the session frees the statement handles before the connection's own.
 */
#include "platform/db/drivers/OdbcDriver.h"

#include <sql.h>
#include <sqlext.h>

#include <QRegularExpression>
#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/db/FDEscapes.h"
#include "platform/db/drivers/DriverValues.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FmtBcd.h"
#include "platform/rtl/Variant.h"

// W and FromW cast between QString's UTF-16 storage and SQLWCHAR without converting. With a wider
// SQLWCHAR the texts passed to ODBC would be misread, so such a build stops here.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "unixODBC with 2-byte SQLWCHAR");

namespace dbdriver {

namespace odbc {

namespace {

enum class TDialect { Odbc, MSSQL, Oracle };

// Any name but MSSQL and Ora, in whatever case, falls to the generic dialect. The free functions
// of the odbc namespace find the dialect again from the name on each call, so the names given to
// the driver objects at the end must match these two literals.
TDialect DialectOf(const QString& DriverID) {
    if (DriverID.compare(QLatin1String("MSSQL"), Qt::CaseInsensitive) == 0) {
        return TDialect::MSSQL;
    }
    if (DriverID.compare(QLatin1String("Ora"), Qt::CaseInsensitive) == 0) {
        return TDialect::Oracle;
    }
    return TDialect::Odbc;
}

[[noreturn]] void BadParam(const QString& DriverID, const QString& Text) {
    throw EDriverError::Layer(DriverID, code::BadParam, Text);
}

// The value of parameter Name, refused when it holds NUL.
QString Checked(const QString& DriverID, const TDriverParams& Params, const QString& Name) {
    const QString Value = Params.Value(Name);
    if (Value.contains(QChar(u'\0'))) {
        BadParam(DriverID, QStringLiteral("O parâmetro %1 contém o caractere NUL").arg(Name));
    }
    return Value;
}

// A DSN name: letters, digits, blanks inside, '_', '-' and '.'.
bool PlainName(const QString& Name) {
    // ConnectionString writes the name after DSN= without braces, so characters that have a
    // meaning there, such as ';' or '=', must be refused here instead of quoted.
    if (Name.isEmpty() || Name.front().isSpace() || Name.back().isSpace()) {
        return false;
    }
    return std::all_of(Name.begin(), Name.end(), [](QChar C) {
        return C.isLetterOrNumber() || C == u' ' || C == u'_' || C == u'-' || C == u'.';
    });
}

// Gives the port, or Default when the parameter is absent. The upper bound is tested here because
// IntValue is given just the default and the lower value 1; 70000, for instance, raises BadParam.
Integer PortOf(const QString& DriverID, const TDriverParams& Params, Integer Default) {
    const Integer Port = Params.IntValue(QStringLiteral("Port"), Default, 1);
    if (Port > 65535) {
        BadParam(DriverID, QStringLiteral("Valor inválido para o parâmetro Port: %1").arg(Port));
    }
    return Port;
}

// ";NAME=value" for a non-empty parameter.
QString Attribute(const QString& Name, const QString& Value) {
    // The leading ';' belongs to the attribute, so pieces can be joined in a row and an empty
    // value leaves no trace, not even a separator.
    return Value.isEmpty() ? QString() : QLatin1Char(';') + Name + QLatin1Char('=') + AttributeValue(Value);
}

// Prepares the free-form attributes for the end of the connection string. The text itself is
// passed on as written; its outer semicolons are dropped and one is put in front, so ";;A=1;B=2;"
// becomes ";A=1;B=2" and an empty parameter adds nothing.
QString Advanced(const QString& DriverID, const TDriverParams& Params) {
    QString Text = Checked(DriverID, Params, QStringLiteral("ODBCAdvanced")).trimmed();
    while (Text.startsWith(u';')) {
        Text.remove(0, 1);
    }
    while (Text.endsWith(u';')) {
        Text.chop(1);
    }
    return Text.isEmpty() ? QString() : QLatin1Char(';') + Text;
}

}  // namespace

// Returns the value as it is when nothing in it could be taken for syntax, otherwise in braces
// with each closing brace doubled. For example, abc stays abc, while p}w;1 becomes {p}}w;1}.
// Blanks at either end also force braces, since they could be trimmed away. An empty value gives
// {}.
QString AttributeValue(const QString& Value) {
    bool Plain = !Value.isEmpty() && !Value.front().isSpace() && !Value.back().isSpace();
    for (qsizetype I = 0; Plain && I < Value.size(); ++I) {
        const char16_t C = Value[I].unicode();
        // Characters beyond ASCII are replaced by 'a' for the search, which is not in the list, so
        // accented letters count as plain. The test for 0x20 comes first because strchr given a
        // zero would find the end of the list and report a match.
        Plain = C >= 0x20 && C != 0x7F && !std::strchr(";{}[](),=?*!@", C < 0x80 ? char(C) : 'a');
    }
    if (Plain) {
        return Value;
    }
    QString Escaped = Value;
    Escaped.replace(QLatin1String("}"), QLatin1String("}}"));
    return QLatin1Char('{') + Escaped + QLatin1Char('}');
}

// Builds the text for SQLDriverConnect. SQL Server needs a server, Oracle needs a configured ODBC
// driver, and the generic dialect needs a data source or a driver name. Parameters are checked
// before any handle exists, so a refusal here leaves nothing to free.
QString ConnectionString(const QString& DriverID, const TDriverParams& Params) {
    const TDialect Dialect = DialectOf(DriverID);
    const QString User = Checked(DriverID, Params, QStringLiteral("User_Name"));
    const QString Password = Checked(DriverID, Params, QStringLiteral("Password"));
    const QString Credentials = Attribute(QStringLiteral("UID"), User) + Attribute(QStringLiteral("PWD"), Password);
    QString Driver = Checked(DriverID, Params, QStringLiteral("ODBCDriver")).trimmed();
    switch (Dialect) {
        case TDialect::MSSQL: {
            const QString Server = Checked(DriverID, Params, QStringLiteral("Server")).trimmed();
            if (Server.isEmpty()) {
                BadParam(DriverID, QStringLiteral("Parâmetro Server não informado"));
            }
            if (Driver.isEmpty()) {
                Driver = QStringLiteral("FreeTDS");
            }
            const QString Tds = Checked(DriverID, Params, QStringLiteral("TDS_Version")).trimmed();
            const QString Charset = Checked(DriverID, Params, QStringLiteral("ClientCharset")).trimmed();
            // The driver name is put in braces without asking AttributeValue, since names with
            // blanks are common. Attributes from ODBCAdvanced come last, after the defaults for
            // port, TDS_Version and ClientCharset have been written.
            return QStringLiteral("DRIVER={") + QString(Driver).replace(u'}', QLatin1String("}}")) +
                   QLatin1Char('}') + QStringLiteral(";SERVER=") + AttributeValue(Server) +
                   QStringLiteral(";PORT=") + QString::number(PortOf(DriverID, Params, 1433)) +
                   Attribute(QStringLiteral("DATABASE"), Checked(DriverID, Params, QStringLiteral("Database"))) +
                   Credentials + Attribute(QStringLiteral("TDS_Version"), Tds.isEmpty() ? QStringLiteral("7.4") : Tds) +
                   Attribute(QStringLiteral("ClientCharset"), Charset.isEmpty() ? QStringLiteral("UTF-8") : Charset) +
                   Advanced(DriverID, Params);
        }
        case TDialect::Oracle: {
            if (Driver.isEmpty()) {
                BadParam(DriverID, QStringLiteral("Driver ODBC do Oracle não configurado"));
            }
            const QString Server = Checked(DriverID, Params, QStringLiteral("Server")).trimmed();
            const QString Database = Checked(DriverID, Params, QStringLiteral("Database")).trimmed();
            // With a server, the address is written as server:port/database, so host db1 and
            // database SALES give db1:1521/SALES. Without one, Database is passed alone and the
            // Oracle client has to resolve it; Port is then not read at all.
            const QString Dbq = Server.isEmpty() ? Database
                                                 : Server + QLatin1Char(':') +
                                                       QString::number(PortOf(DriverID, Params, 1521)) +
                                                       QLatin1Char('/') + Database;
            return QStringLiteral("DRIVER={") + QString(Driver).replace(u'}', QLatin1String("}}")) +
                   QLatin1Char('}') + Attribute(QStringLiteral("DBQ"), Dbq) + Credentials + Advanced(DriverID, Params);
        }
        case TDialect::Odbc:
            break;
    }
    // A data source takes precedence over a driver name when both are given. It is not trimmed
    // like the other names, so PlainName refuses one with blanks at its ends.
    const QString Dsn = Checked(DriverID, Params, QStringLiteral("DataSource"));
    QString Text;
    if (!Dsn.isEmpty()) {
        if (!PlainName(Dsn)) {
            BadParam(DriverID, QStringLiteral("Nome de fonte de dados ODBC inválido: ") + Dsn);
        }
        Text = QStringLiteral("DSN=") + Dsn;
    } else if (!Driver.isEmpty()) {
        Text = QStringLiteral("DRIVER={") + Driver.replace(u'}', QLatin1String("}}")) + QLatin1Char('}');
    } else {
        BadParam(DriverID, QStringLiteral("Informe a fonte de dados (DataSource) ou o driver ODBC (ODBCDriver)"));
    }
    // Both parts are empty or start with their own ';', so they can be joined without adding a
    // separator.
    return Text + Credentials + Advanced(DriverID, Params);
}

// Classifies a failure by the first record that says something known. For each record the native
// code of the dialect is tried first, then its SQLSTATE, and only then the next record. A specific
// record placed after a recognised general one therefore has no influence, and a list with nothing
// known gives ekOther.
TFDCommandExceptionKind ErrorKind(const QString& DriverID, const std::vector<TDriverErrorItem>& Items) {
    static const QRegularExpression OraCode(QStringLiteral("ORA-(\\d{5})"));
    const TDialect Dialect = DialectOf(DriverID);
    for (const TDriverErrorItem& Item : Items) {
        // SQL Server's own error numbers are more precise than the SQLSTATE that comes with them.
        // A number not listed here leaves the switch and goes on to the SQLSTATE tests below.
        if (Dialect == TDialect::MSSQL) {
            switch (Item.ErrorCode) {
                case 2627:
                case 2601:
                    return ekUKViolated;
                case 547:
                    return ekFKViolated;
                case 1205:
                case 1222:
                    return ekRecordLocked;
                case 208:
                    return ekObjNotExists;
                case 18456:
                    return ekUserPwdInvalid;
                default:
                    break;
            }
        } else if (Dialect == TDialect::Oracle) {
            // For Oracle the number is taken from the message text, not from the native code.
            // "ORA-00001: ..." captures 00001, which toInt reads as 1; a message without such a
            // code gives -1, which matches no case.
            const QRegularExpressionMatch Match = OraCode.match(Item.Message);
            switch (Match.hasMatch() ? Match.captured(1).toInt() : -1) {
                case 1:
                    return ekUKViolated;
                case 2291:
                case 2292:
                    return ekFKViolated;
                case 54:
                case 60:
                    return ekRecordLocked;
                case 942:
                    return ekObjNotExists;
                case 1017:
                    return ekUserPwdInvalid;
                case 3113:
                case 3114:
                case 3135:
                case 12541:
                    return ekServerGone;
                default:
                    break;
            }
        }
        const QString& S = Item.SQLState;
        if (S == u"23505") {
            return ekUKViolated;
        }
        if (S == u"23503") {
            return ekFKViolated;
        }
        // Serialization failures and deadlocks are reported as a locked record, like a lock that
        // could not be had, so callers see one kind for conflicts with other transactions.
        if (S == u"40001" || S == u"40P01" || S == u"55P03") {
            return ekRecordLocked;
        }
        if (S == u"42S02" || S == u"42P01") {
            return ekObjNotExists;
        }
        if (S == u"28000" || S == u"28P01") {
            return ekUserPwdInvalid;
        }
        // The whole class 08, connection exceptions, counts as a lost server, whatever the last
        // three characters are. Ping relies on this kind to tell a dead link from an ordinary
        // error.
        if (S.startsWith(QLatin1String("08")) || S == u"57P01" || S == u"57P02" || S == u"57P03") {
            return ekServerGone;
        }
    }
    return ekOther;
}

namespace {

// The first three words of SQL (upper case), past blanks and comments.
QStringList LeadingWords(const QString& SQL) {
    QStringList Words;
    qsizetype I = 0;
    const qsizetype N = SQL.size();
    while (I < N && Words.size() < 3) {
        const QChar C = SQL[I];
        if (C.isSpace()) {
            ++I;
        } else if (C == u'-' && I + 1 < N && SQL[I + 1] == u'-') {
            // Stops on the line break itself, which the next pass takes as a blank. A comment on
            // the last line simply runs to the end of the text.
            while (I < N && SQL[I] != u'\n') {
                ++I;
            }
        } else if (C == u'/' && I + 1 < N && SQL[I + 1] == u'*') {
            const qsizetype End = SQL.indexOf(QLatin1String("*/"), I + 2);
            // A block comment that is never closed swallows the rest of the text, so no further
            // words are found.
            I = End < 0 ? N : End + 2;
        } else if (C.isLetter() || C == u'_') {
            const qsizetype Start = I;
            while (I < N && (SQL[I].isLetterOrNumber() || SQL[I] == u'_')) {
                ++I;
            }
            Words.append(SQL.mid(Start, I - Start).toUpper());
        } else {
            // Leaves the loop at the first digit, quote, parenthesis or semicolon outside a word.
            // "COMMIT;" therefore gives the single word COMMIT, and a text that opens with '('
            // gives none.
            break;
        }
    }
    return Words;
}

}  // namespace

// Tells whether a text would start or end a transaction behind the driver's back, which would
// leave TSession::Active out of step with the server. Prepare and ExecuteDirect refuse such texts
// through CheckText. RunDirect does not ask, so the savepoint and isolation commands issued by the
// driver itself go through.
bool IsTransactionControl(const QString& DriverID, const QString& SQL) {
    const TDialect Dialect = DialectOf(DriverID);
    const QStringList Words = LeadingWords(SQL);
    const QString First = Words.value(0), Second = Words.value(1);
    const bool TranWord = Second == u"TRAN" || Second == u"TRANSACTION" || Second == u"WORK";
    if (First == u"COMMIT") {
        return true;
    }
    if (First == u"ROLLBACK") {
        // Going back to a savepoint keeps the transaction alive, so it is allowed as plain SQL.
        if (Second == u"TO") {
            return false;
        }
        // SQL Server: ROLLBACK TRANSACTION name goes back to a savepoint.
        return !(Dialect == TDialect::MSSQL && TranWord && Words.size() > 2);
    }
    if (First == u"BEGIN") {
        switch (Dialect) {
            case TDialect::Oracle:
                return false;  // a PL/SQL block
            case TDialect::MSSQL:
                // A bare BEGIN opens a statement block in Transact-SQL, as does BEGIN TRY, so just
                // the forms that name a transaction count.
                return TranWord || Second == u"DISTRIBUTED";
            case TDialect::Odbc:
                return true;  // BEGIN [WORK | TRANSACTION | ISOLATION LEVEL ...]
        }
    }
    if (First == u"START" && Second == u"TRANSACTION") {
        return true;
    }
    // END closes a transaction in some servers reached through the generic dialect, but it must
    // stand alone or be followed by one of the transaction words. SQL Server and Oracle are left
    // out, since END closes a block there.
    return Dialect == TDialect::Odbc && (First == u"ABORT" || (First == u"END" && (Second.isEmpty() || TranWord)));
}

// Gives the commands SetIsolation runs before a SQL Server transaction; for the other dialects the
// list is empty and connection attributes are used instead. Both settings last for the session, so
// both are sent at each start, or the values of the previous transaction would stay in force.
QStringList TransactionStatements(const QString& DriverID, const TTransactionOptions& Options) {
    if (DialectOf(DriverID) != TDialect::MSSQL) {
        return {};
    }
    // Any level other than read committed and repeatable read becomes SNAPSHOT here, whereas
    // SetIsolation maps the same levels to serializable for the other dialects.
    const char* Level = Options.Isolation == xiReadCommitted    ? "READ COMMITTED"
                        : Options.Isolation == xiRepeatableRead ? "REPEATABLE READ"
                                                                : "SNAPSHOT";
    // A lock timeout of -1 waits without limit and 0 fails at once when a lock is taken. That
    // second case comes back as a native error that ErrorKind turns into ekRecordLocked.
    return {QStringLiteral("SET TRANSACTION ISOLATION LEVEL ") + QLatin1String(Level),
            Options.Wait ? QStringLiteral("SET LOCK_TIMEOUT -1") : QStringLiteral("SET LOCK_TIMEOUT 0")};
}

}  // namespace odbc

namespace {

using odbc::TDialect;
using values::TCursorState;
using values::TRowWriter;

class TOdbcStatement;
class TOdbcTransaction;

// The pointer leads into Text's own buffer, so Text must outlive the ODBC call and stay unchanged
// during it. Calls that take a non-const pointer cast the const away for input arguments.
const SQLWCHAR* W(const QString& Text) { return reinterpret_cast<const SQLWCHAR*>(Text.utf16()); }

QString FromW(const SQLWCHAR* Text, qsizetype Size) {
    // A size of zero or less gives an empty string that is not null, so an empty value from the
    // server remains distinct from a missing one.
    return Size <= 0 ? QStringLiteral("") : QString(reinterpret_cast<const QChar*>(Text), Size);
}

// Length of a text the driver wrote into a buffer of Capacity units: up to its NUL, never past
// the buffer, whatever length the driver reported.
qsizetype WrittenLength(const SQLWCHAR* Text, qsizetype Capacity) {
    const SQLWCHAR* End = std::find(Text, Text + Capacity, SQLWCHAR(0));
    return End - Text;
}

// The largest buffer SQLGetDiagRecW accepts (its length is an SQLSMALLINT).
constexpr SQLSMALLINT MaxDiagChars = std::numeric_limits<SQLSMALLINT>::max();

// Every diagnostic record of Handle.
std::vector<TDriverErrorItem> DiagRecords(SQLSMALLINT Type, SQLHANDLE Handle) {
    std::vector<TDriverErrorItem> Items;
    std::vector<SQLWCHAR> Text(1024);
    // Records are numbered from 1 and the loop normally ends when the driver has no more. The
    // upper limit stops a driver that would go on returning records without end.
    for (SQLSMALLINT Rec = 1; Rec < 512; ++Rec) {
        SQLWCHAR State[6] = {};
        SQLINTEGER Native = 0;
        SQLSMALLINT Length = 0;
        // Lengths are measured by looking for the NUL, so the buffer is cleared first; otherwise
        // the tail of the previous message could be read as part of this one.
        std::fill(Text.begin(), Text.end(), SQLWCHAR(0));
        SQLRETURN R = SQLGetDiagRecW(Type, Handle, Rec, State, &Native, Text.data(), SQLSMALLINT(Text.size()), &Length);
        // The text counts as cut when the reported length does not fit or when the buffer is full
        // up to its last unit, which also catches a driver that reports a wrong length. With 1024
        // units, 1023 written characters are enough to read the record again. The buffer then
        // keeps its large size, so later records are read once.
        const bool Filled = Length < 0 || Length >= SQLSMALLINT(Text.size()) ||
                            WrittenLength(Text.data(), qsizetype(Text.size())) >= qsizetype(Text.size()) - 1;
        if (SQL_SUCCEEDED(R) && Filled && Text.size() < std::size_t(MaxDiagChars)) {
            // Cut short: read again into the largest buffer the call takes.
            Text.assign(std::size_t(MaxDiagChars), SQLWCHAR(0));
            R = SQLGetDiagRecW(Type, Handle, Rec, State, &Native, Text.data(), MaxDiagChars, &Length);
        }
        // Covers the normal end, SQL_NO_DATA, as well as a failing call; what was gathered so far
        // is returned in both cases.
        if (!SQL_SUCCEEDED(R)) {
            break;
        }
        TDriverErrorItem Item;
        Item.ErrorCode = Native;
        Item.SQLState = FromW(State, WrittenLength(State, 5));
        Item.Message = FromW(Text.data(), WrittenLength(Text.data(), qsizetype(Text.size())));
        Items.push_back(std::move(Item));
    }
    return Items;
}

// --- The session ----------------------------------------------------------------------------------

struct TSession {
    // State shared by the connection and by the transactions and statements made from it, held
    // through shared pointers, so it lives as long as the last of them. After Close these objects
    // still exist, but CheckOpen makes their calls fail in an orderly way.
    QString DriverID;
    TDialect Dialect = TDialect::Odbc;
    SQLHENV Env = SQL_NULL_HENV;
    SQLHDBC Dbc = SQL_NULL_HDBC;
    bool Open = false;
    // Kept so that Error can blank it out of messages in which a driver repeats the connection
    // string.
    QString Password;
    QString Version;
    // Bit mask of the isolation levels the driver supports, as reported at connection;
    // SetIsolation picks from it.
    SQLUINTEGER IsolationOptions = 0;
    bool DescribeParam = false;
    // SQLGetData may read bound columns of any row of a row-set (SQL_GD_BLOCK, SQL_GD_BOUND).
    bool BlockGetData = false;
    bool PreparedSurviveEnd = true;  // SQL_CURSOR_COMMIT/ROLLBACK_BEHAVIOR are not SQL_CB_DELETE
    // The driver's escape for '_' and '%' in catalog patterns; empty when the driver reports none,
    // and GetFieldNames then escapes nothing.
    QString PatternEscape;
    // The isolation level and access mode last given to the driver, remembered so that
    // SetIsolation calls the driver just when they change. The level is 0 while unknown, which
    // makes the first start set it.
    SQLUINTEGER IsolationSet = 0;
    SQLUINTEGER AccessModeSet = SQL_MODE_READ_WRITE;
    // The transaction in progress, not owned. This pointer is the sole record of activity: a
    // transaction is active exactly when it is the one stored here.
    TOdbcTransaction* Active = nullptr;
    // The live statements, not owned. They enter in their constructor and leave in their
    // destructor, so the list can be walked when a transaction ends or the session closes.
    std::vector<TOdbcStatement*> Statements;
    // Counts transaction ends: statements prepared before one are prepared again where the driver
    // drops prepared statements at commit or rollback.
    quint64 Ends = 0;

    [[noreturn]] void Layer(Integer Code, const QString& Text) const {
        throw EDriverError::Layer(DriverID, Code, Text);
    }
    void CheckOpen() const {
        if (!Open) {
            Layer(code::NotConnected, QStringLiteral("A conexão não está aberta"));
        }
    }
    // The error of a failed call on Handle; What names the call when the driver says nothing.
    EDriverError Error(SQLSMALLINT Type, SQLHANDLE Handle, SQLRETURN R, const char* What) const {
        // ODBC discards a handle's diagnostics when another call is made on it. This must
        // therefore run right after the failed call, before any rollback or release of the handle.
        std::vector<TDriverErrorItem> Items = DiagRecords(Type, Handle);
        if (Items.empty()) {
            TDriverErrorItem Item;
            Item.ErrorCode = R;
            Item.Message = QStringLiteral("%1 falhou (retorno %2) sem diagnóstico do driver")
                               .arg(QLatin1String(What))
                               .arg(R);
            Items.push_back(std::move(Item));
        }
        // The test for an empty password matters: replacing an empty text in a QString would
        // insert the asterisks between all its characters.
        if (!Password.isEmpty()) {
            for (TDriverErrorItem& Item : Items) {
                Item.Message.replace(Password, QLatin1String("***"));
            }
        }
        const TFDCommandExceptionKind Kind = odbc::ErrorKind(DriverID, Items);
        return EDriverError(DriverID, Kind, std::move(Items));
    }
    // Raises the driver's error for a failed call. SQL_NO_DATA passes as well as success, so
    // callers for whom the end of data matters must compare the code themselves.
    void Check(SQLSMALLINT Type, SQLHANDLE Handle, SQLRETURN R, const char* What) const {
        if (!SQL_SUCCEEDED(R) && R != SQL_NO_DATA) {
            throw Error(Type, Handle, R, What);
        }
    }
    // Ends the transaction the driver may have opened for work outside a driver transaction.
    void EndImplicit() {
        // With autocommit off, even a SELECT or a catalog call can open a transaction, which would
        // hold locks until something ends it. The rollback's result is ignored, as no work of the
        // caller depends on it. While a driver transaction is active this does nothing, so its
        // work is not touched.
        if (Open && !Active) {
            SQLEndTran(SQL_HANDLE_DBC, Dbc, SQL_ROLLBACK);
            ++Ends;
        }
    }
    void Close();
};
using TSessionPtr = std::shared_ptr<TSession>;

// A statement handle freed with its owner.
class TStmt {
public:
    explicit TStmt(TSession& Session) : FSession(Session) {
        // Diagnostics of a failed allocation belong to the connection handle, because there is no
        // statement handle yet. Throwing from the constructor means the destructor does not run,
        // so nothing is freed twice.
        const SQLRETURN R = SQLAllocHandle(SQL_HANDLE_STMT, Session.Dbc, &FHandle);
        if (!SQL_SUCCEEDED(R)) {
            FHandle = SQL_NULL_HSTMT;
            throw Session.Error(SQL_HANDLE_DBC, Session.Dbc, R, "SQLAllocHandle");
        }
    }
    ~TStmt() { SQLFreeHandle(SQL_HANDLE_STMT, FHandle); }
    TStmt(const TStmt&) = delete;
    TStmt& operator=(const TStmt&) = delete;
    SQLHSTMT get() const { return FHandle; }
    void Check(SQLRETURN R, const char* What) const { FSession.Check(SQL_HANDLE_STMT, FHandle, R, What); }

private:
    // A plain reference, so the session must outlive the handle. In TOdbcStatement the shared
    // session pointer is declared before the handle and is thus destroyed after it.
    TSession& FSession;
    SQLHSTMT FHandle = SQL_NULL_HSTMT;
};

void CheckNotControl(const TSession& Session, const QString& SQL) {
    if (odbc::IsTransactionControl(Session.DriverID, SQL)) {
        Session.Layer(code::TransactionState,
                      QStringLiteral("Início e fim de transação devem passar pelo objeto de transação do driver"));
    }
}

// Common entry check for texts from the caller, run after escapes are expanded so that it judges
// what the server will really receive. NUL characters, blank texts and transaction control are
// refused before any ODBC call.
void CheckText(const TSession& Session, const QString& SQL) {
    if (SQL.contains(QChar(u'\0'))) {
        Session.Layer(code::StatementState, QStringLiteral("O texto do comando contém o caractere NUL"));
    }
    if (SQL.trimmed().isEmpty()) {
        Session.Layer(code::StatementState, QStringLiteral("O texto do comando está vazio"));
    }
    CheckNotControl(Session, SQL);
}

// --- Transactions ---------------------------------------------------------------------------------

class TOdbcTransaction final : public TDriverTransaction {
public:
    explicit TOdbcTransaction(TSessionPtr Session) : FSession(std::move(Session)) {}
    ~TOdbcTransaction() override {
        // A transaction dropped without Commit or Rollback is rolled back. Failure of the rollback
        // call is not raised, since an exception may not leave a destructor.
        if (Active()) {
            End(SQL_ROLLBACK, false);
        }
    }

    void Start(const TTransactionOptions& Options) override;
    void Commit() override {
        CheckActive();
        End(SQL_COMMIT, true);
    }
    void Rollback() override {
        CheckActive();
        End(SQL_ROLLBACK, true);
    }
    // There is no flag of its own: End and Dropped make the transaction inactive by clearing the
    // session's pointer, and a second transaction object on the same session reads as inactive.
    bool Active() const override { return FSession->Active == this; }
    const TTransactionOptions& Options() const override { return FOptions; }
    void Savepoint(const QString& Name) override { RunSavepoint(Name, 0); }
    void RollbackToSavepoint(const QString& Name) override { RunSavepoint(Name, 1); }
    void ReleaseSavepoint(const QString& Name) override { RunSavepoint(Name, 2); }

    const TSession* Session() const { return FSession.get(); }
    // The connection closed with the transaction active.
    void Dropped() {
        // Called by TSession::Close after it has rolled back, so just the pointer is cleared and
        // no further ODBC call is made.
        if (FSession->Active == this) {
            FSession->Active = nullptr;
        }
    }

private:
    void CheckActive() const {
        FSession->CheckOpen();
        if (!Active()) {
            values::InactiveTransaction(FSession->DriverID);
        }
    }
    void End(SQLSMALLINT How, bool Raise);
    void SetIsolation(const TTransactionOptions& Options);
    // 0 savepoint, 1 rollback to it, 2 release.
    void RunSavepoint(const QString& Name, int What);

    TSessionPtr FSession;
    TTransactionOptions FOptions;
};

TOdbcTransaction& TransactionOf(const TSession& Session, TDriverTransaction& Transaction) {
    // Gives access to the driver's own transaction type from the interface. Prepare and
    // ExecuteDirect drop the result and make the call for its check alone.
    return values::OwnTransaction<TOdbcTransaction>(Session.DriverID, Session, Transaction);
}

// Runs SQL on a statement of its own, rows dropped; the rows affected by its last result.
Int64 RunDirect(TSession& Session, const QString& SQL) {
    // The handle is local, so leaving the function, normally or by an exception, closes the cursor
    // and discards rows still unread.
    TStmt Stmt(Session);
    SQLRETURN R = SQLExecDirectW(Stmt.get(), const_cast<SQLWCHAR*>(W(SQL)), SQLINTEGER(SQL.size()));
    Stmt.Check(R, "SQLExecDirect");
    Int64 Rows = 0;
    // Every result of a batch has to be visited, because an error in a later command is not
    // reported until SQLMoreResults reaches it. A first return of SQL_NO_DATA, as from an UPDATE
    // that touches no row, skips the loop and gives 0.
    while (R != SQL_NO_DATA) {
        SQLSMALLINT Columns = 0;
        SQLNumResultCols(Stmt.get(), &Columns);
        SQLLEN Count = -1;
        // Row sets and unknown counts (-1) do not change the result. A batch that updates 3 rows,
        // selects something and then updates 2 rows returns 2, not 5.
        if (Columns == 0 && SQL_SUCCEEDED(SQLRowCount(Stmt.get(), &Count)) && Count >= 0) {
            Rows = Count;
        }
        R = SQLMoreResults(Stmt.get());
        Stmt.Check(R, "SQLMoreResults");
    }
    return Rows;
}

// --- Statements -----------------------------------------------------------------------------------

// Ended: the rows are over (Fetch gives 0); Closed: no executed cursor.
// How a column is read: bound in row-sets, or by SQLGetData.
struct TColumnRead {
    SQLSMALLINT CType = SQL_C_WCHAR;
    SQLLEN Element = 0;  // bytes of one bound value; 0: read by SQLGetData in chunks
};

class TOdbcStatement final : public TDriverStatement {
public:
    explicit TOdbcStatement(TSessionPtr Session) : FSession(std::move(Session)) {
        FSession->Statements.push_back(this);
    }
    ~TOdbcStatement() override {
        // Frees the statement handle while the session is surely still there, then leaves the
        // session's list, so that neither End nor Close can reach a destroyed object.
        Detach();
        std::erase(FSession->Statements, this);
    }

    void Prepare(const QString& SQL, TDriverTransaction* Transaction) override;
    void Unprepare() override;
    bool Prepared() const override { return FPrepared; }
    Int64 Execute(TDriverTransaction& Transaction, const std::vector<TParamValue>& Values,
                  const TExecuteOptions& Options) override;
    bool CursorOpen() const override { return FState == TCursorState::Open; }
    Integer FetchInto(std::vector<TRecordValues>& Rows, std::size_t From, Integer MaxRows) override;
    void CloseCursor() override;

    // Lets the end of a transaction find the cursors that belong to it; a cursor already at its
    // end or closed gives null and is left alone.
    const TOdbcTransaction* CursorTransaction() const { return FState == TCursorState::Open ? FTransaction : nullptr; }
    void LoseCursor();
    // The session closes: the handle goes.
    void Detach();

private:
    void PrepareHandle();
    void Describe();
    void BindParams(const std::vector<TParamValue>& Values);
    void SetUpFetch(const TExecuteOptions& Options);
    // Reads the next row-set into FBuffer; false at the end.
    bool FillBuffer();
    QVariant ReadFixed(Integer Column, const void* Data, SQLLEN Indicator) const;
    QVariant GetData(Integer Column);
    QVariant GetLong(Integer Column, bool Binary);
    [[noreturn]] void BadValue(Integer Column, const QString& Reason) const;
    void CloseHandleCursor();

    TSessionPtr FSession;
    std::unique_ptr<TStmt> FStmt;
    // The expanded text, kept because Execute may have to prepare it again after a transaction has
    // ended.
    QString FText;
    bool FPrepared = false;
    // The value of the session's Ends counter when the handle was prepared; a difference tells
    // that a commit or rollback came in between.
    quint64 FPreparedAt = 0;
    TCursorState FState = TCursorState::Closed;
    const TOdbcTransaction* FTransaction = nullptr;

    // Parameter storage, alive while SQLExecute runs.
    std::vector<QByteArray> FParamData;
    std::vector<SQLLEN> FParamLengths;

    // One entry per column, filled by SetUpFetch. FBound tells whether all columns are bound and
    // rows arrive in sets, or whether rows come singly with each column read by SQLGetData.
    std::vector<TColumnRead> FReads;
    bool FBound = false;
    SQLULEN FRowsetSize = 1;
    // The driver writes the number of rows of each SQLFetch here through a pointer it keeps, as it
    // does with the column data, indicators and row states. These must stay in place until they
    // are unbound or replaced.
    SQLULEN FFetched = 0;
    std::vector<QByteArray> FColumnData;
    std::vector<std::vector<SQLLEN>> FIndicators;
    std::vector<SQLUSMALLINT> FRowStatus;
    // Reused by GetLong from one value to the next and grown when needed. It is made of SQLWCHAR
    // so that it is aligned for text even when it receives binary data.
    std::vector<SQLWCHAR> FChunk;
    std::vector<TRecordValues> FBuffer;
    // Next row of FBuffer to hand out; rows before it have been moved to the caller.
    std::size_t FPos = 0;
    // Rows still to be discarded and rows still to be delivered; -1 in FRemaining means no cap, 0
    // means the window is used up.
    Int64 FSkip = 0;
    Int64 FRemaining = -1;
    // The row window of the text's {LIMIT(skip, rows)} (rows 0: no cap).
    Int64 FLimitSkip = 0;
    Int64 FLimitRows = 0;
};

// The order matters: the open transaction is rolled back first, since ODBC refuses to disconnect
// while one is pending, then the statement handles go, then the connection and last the
// environment. A second call finds Open false and returns, so Disconnect can be repeated.
void TSession::Close() {
    if (!Open) {
        return;
    }
    if (Active) {
        SQLEndTran(SQL_HANDLE_DBC, Dbc, SQL_ROLLBACK);
        Active->Dropped();
    }
    // Detach does not touch the list, so walking it here is valid; the statements leave it later,
    // when they are destroyed.
    for (TOdbcStatement* Statement : Statements) {
        Statement->Detach();
    }
    SQLDisconnect(Dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, Dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, Env);
    Dbc = SQL_NULL_HDBC;
    Env = SQL_NULL_HENV;
    Open = false;
}

void TOdbcTransaction::SetIsolation(const TTransactionOptions& Options) {
    TSession& S = *FSession;
    if (S.Dialect == TDialect::MSSQL) {
        // SQL Server's levels and lock timeout are set by commands, since SNAPSHOT and the timeout
        // are not among the standard ODBC attribute values. ReadOnly is not used in this branch.
        for (const QString& SQL : odbc::TransactionStatements(S.DriverID, Options)) {
            RunDirect(S, SQL);
        }
        return;
    }
    const SQLUINTEGER Wanted = Options.Isolation == xiReadCommitted    ? SQL_TXN_READ_COMMITTED
                               : Options.Isolation == xiRepeatableRead ? SQL_TXN_REPEATABLE_READ
                                                                       : SQL_TXN_SERIALIZABLE;
    SQLUINTEGER Level = 0;
    // The standard levels are single bits in rising strictness, so shifting left tries the next
    // stricter one. If repeatable read is wanted and the driver offers read committed and
    // serializable, the loop passes over the missing bit and takes serializable. A weaker level is
    // never chosen; when nothing fits, Level stays 0 and the current setting is kept.
    for (SQLUINTEGER L = Wanted; L <= SQL_TXN_SERIALIZABLE && !Level; L <<= 1) {
        if (S.IsolationOptions & L) {
            Level = L;
        }
    }
    if (Level && Level != S.IsolationSet) {
        S.Check(SQL_HANDLE_DBC, S.Dbc,
                SQLSetConnectAttrW(S.Dbc, SQL_ATTR_TXN_ISOLATION, reinterpret_cast<SQLPOINTER>(SQLULEN(Level)), 0),
                "SQLSetConnectAttr(SQL_ATTR_TXN_ISOLATION)");
        S.IsolationSet = Level;
    }
    const SQLUINTEGER Mode = Options.ReadOnly ? SQL_MODE_READ_ONLY : SQL_MODE_READ_WRITE;
    if (Mode != S.AccessModeSet) {
        // A hint: a driver that cannot take it keeps read-write.
        SQLSetConnectAttrW(S.Dbc, SQL_ATTR_ACCESS_MODE, reinterpret_cast<SQLPOINTER>(SQLULEN(Mode)), 0);
        // Recorded even when the driver refused, so the same request is not sent again until the
        // mode changes.
        S.AccessModeSet = Mode;
    }
}

// Sends no command to begin: with autocommit off, the driver opens the transaction at the first
// statement. Starting means clearing leftovers, setting the isolation and claiming the session.
void TOdbcTransaction::Start(const TTransactionOptions& Options) {
    FSession->CheckOpen();
    if (Active()) {
        FSession->Layer(code::TransactionState, QStringLiteral("A transação já está ativa"));
    }
    if (FSession->Active) {
        FSession->Layer(code::TransactionState, QStringLiteral("Já há uma transação ativa nesta conexão"));
    }
    // Nothing of an earlier statement may hold a transaction of the driver open.
    FSession->EndImplicit();
    // Must follow EndImplicit, because ODBC does not allow the isolation level to change inside an
    // open transaction. It also comes before the session is claimed, so an error here leaves the
    // object inactive.
    SetIsolation(Options);
    FOptions = Options;
    FSession->Active = this;
}

// Ends the transaction whatever the server answers: after this call the object is inactive even if
// the commit failed. Commit and Rollback pass Raise to hear of the failure, while the destructor
// does not.
void TOdbcTransaction::End(SQLSMALLINT How, bool Raise) {
    TSession& S = *FSession;
    // Open cursors are closed before the handle is asked to commit or roll back, so the driver
    // does not decide by itself what becomes of them. Their later fetches find the state Lost.
    for (TOdbcStatement* Statement : S.Statements) {
        if (Statement->CursorTransaction() == this) {
            Statement->LoseCursor();
        }
    }
    S.Active = nullptr;
    // Counted before the call and regardless of its success, so statements are prepared again
    // rather than trusted to have survived.
    ++S.Ends;
    if (!S.Open) {
        return;
    }
    const SQLRETURN R = SQLEndTran(SQL_HANDLE_DBC, S.Dbc, How);
    if (!SQL_SUCCEEDED(R)) {
        // The error is built before the rollback below, which would overwrite the diagnostics of
        // the failed call.
        EDriverError E = S.Error(SQL_HANDLE_DBC, S.Dbc, R, "SQLEndTran");
        // A failed commit leaves no transaction of ours: what is left is rolled back.
        SQLEndTran(SQL_HANDLE_DBC, S.Dbc, SQL_ROLLBACK);
        if (Raise) {
            throw E;
        }
    }
}

void TOdbcTransaction::RunSavepoint(const QString& Name, int What) {
    CheckActive();
    // The name is appended to the command as it stands, with no quotes, so it has to be checked
    // before the text is built.
    CheckSavepointName(FSession->DriverID, Name);
    QString SQL;
    switch (FSession->Dialect) {
        case TDialect::MSSQL:
            // SQL Server and Oracle have no command to release a savepoint. The text stays empty
            // for that case and nothing is sent, so the savepoint lasts until the transaction
            // ends.
            SQL = What == 0 ? QStringLiteral("SAVE TRANSACTION ") : What == 1 ? QStringLiteral("ROLLBACK TRANSACTION ") : QString();
            break;
        case TDialect::Oracle:
            SQL = What == 0 ? QStringLiteral("SAVEPOINT ") : What == 1 ? QStringLiteral("ROLLBACK TO SAVEPOINT ") : QString();
            break;
        case TDialect::Odbc:
            SQL = What == 0   ? QStringLiteral("SAVEPOINT ")
                  : What == 1 ? QStringLiteral("ROLLBACK TO SAVEPOINT ")
                              : QStringLiteral("RELEASE SAVEPOINT ");
            break;
    }
    if (!SQL.isEmpty()) {
        RunDirect(*FSession, SQL + Name);
    }
}

// --- Statement bodies -----------------------------------------------------------------------------

void TOdbcStatement::Detach() {
    // Just an open cursor becomes Lost; Closed and Ended keep their meaning. FPrepared is cleared
    // too, so the object needs a new Prepare and cannot run on a handle that no longer exists.
    FState = FState == TCursorState::Open ? TCursorState::Lost : FState;
    FBuffer.clear();
    FStmt.reset();
    FPrepared = false;
}

// Returns the object to its initial state, columns and parameters included. Prepare calls it
// first, so a failed Prepare leaves no remains of the previous command.
void TOdbcStatement::Unprepare() {
    CloseCursor();
    FState = TCursorState::Closed;
    FStmt.reset();
    FPrepared = false;
    FColumns.clear();
    FParams.clear();
}

void TOdbcStatement::PrepareHandle() {
    // Builds a new handle, which frees the old one with its bindings. The descriptions in FColumns
    // and FParams are not touched, so Execute can call this again for the same text.
    FStmt = std::make_unique<TStmt>(*FSession);
    FStmt->Check(SQLPrepareW(FStmt->get(), const_cast<SQLWCHAR*>(W(FText)), SQLINTEGER(FText.size())), "SQLPrepare");
    FPreparedAt = FSession->Ends;
}

// Expands the escapes, checks the text, prepares it and reads its description. The row window
// found in the text is kept for SetUpFetch, because the driver applies it while fetching instead
// of the server.
void TOdbcStatement::Prepare(const QString& SQL, TDriverTransaction* Transaction) {
    FSession->CheckOpen();
    Unprepare();
    const TExpandedSQL Expanded = ExpandEscapes(SQL, FSession->DriverID);
    CheckText(*FSession, Expanded.Text);
    if (Transaction) {
        TransactionOf(*FSession, *Transaction);
    }
    FText = Expanded.Text;
    FLimitSkip = Expanded.Skip;
    FLimitRows = Expanded.Rows;
    try {
        PrepareHandle();
        Describe();
    } catch (...) {
        // FPrepared is still false at this point, so clearing the partial description is enough to
        // make the object look unprepared.
        FStmt.reset();
        FColumns.clear();
        FParams.clear();
        FSession->EndImplicit();
        throw;
    }
    FPrepared = true;
    // Preparing may itself have opened a transaction. When no driver transaction is active, this
    // rollback also advances Ends, so with a driver that drops prepared statements the first
    // Execute prepares the text once more.
    FSession->EndImplicit();
}

// The data type and sizes of an ODBC SQL type.
void TypeOf(SQLSMALLINT Type, SQLULEN Size, SQLSMALLINT Digits, bool Unsigned, TFDDataType& DataType,
            Integer& OutSize, Integer& Precision, Integer& Scale, bool& FixedLen) {
    // A size too large for Integer becomes 0 and is then treated like an unknown one, which leads
    // texts and binaries to the memo and blob types.
    const Integer N = Size > SQLULEN(std::numeric_limits<Integer>::max()) ? 0 : Integer(Size);
    OutSize = Precision = Scale = 0;
    FixedLen = false;
    // Beyond this a text or binary column is read as a memo or blob (SQL Server's (max) is 0).
    constexpr Integer MaxBounded = 32000;
    switch (Type) {
        case SQL_BIT:
            DataType = dtBoolean;
            break;
        case SQL_TINYINT:
            DataType = Unsigned ? dtByte : dtSByte;
            break;
        case SQL_SMALLINT:
            DataType = Unsigned ? dtUInt16 : dtInt16;
            break;
        case SQL_INTEGER:
            DataType = Unsigned ? dtUInt32 : dtInt32;
            break;
        case SQL_BIGINT:
            DataType = Unsigned ? dtUInt64 : dtInt64;
            break;
        case SQL_REAL:
            DataType = dtSingle;
            break;
        case SQL_FLOAT:
        case SQL_DOUBLE:
            DataType = dtDouble;
            break;
        case SQL_NUMERIC:
        case SQL_DECIMAL:
            // Up to 18 digits the column is dtBCD, beyond that dtFmtBCD; NUMERIC(10,2) gives dtBCD
            // with precision 10 and scale 2. The scale is held between 0 and the precision, so a
            // negative one reported by the driver becomes 0.
            if (N >= 1 && N <= rtl::MaxFMTBcdDigits) {
                DataType = N <= 18 ? dtBCD : dtFmtBCD;
                Precision = N;
                Scale = std::clamp<Integer>(Digits, 0, N);
            } else {
                // Without a usable precision the widest decimal type is taken, with precision and
                // scale left at 0.
                DataType = dtFmtBCD;
            }
            break;
        case SQL_TYPE_DATE:
        case SQL_DATE:
            DataType = dtDate;
            break;
        case SQL_TYPE_TIME:
        case SQL_TIME:
        case -154:  // SQL Server's time
            DataType = dtTime;
            break;
        case SQL_TYPE_TIMESTAMP:
        case SQL_TIMESTAMP:
            DataType = dtDateTimeStamp;
            break;
        case SQL_CHAR:
        case SQL_WCHAR:
        case SQL_VARCHAR:
        case SQL_WVARCHAR:
            // A VARCHAR(50) becomes dtWideString of size 50, while one of 40000 becomes dtWideMemo
            // with size 0. The size decides later whether the column may be bound in row-sets.
            if (N >= 1 && N <= MaxBounded) {
                DataType = dtWideString;
                OutSize = N;
                FixedLen = Type == SQL_CHAR || Type == SQL_WCHAR;
            } else {
                DataType = dtWideMemo;
            }
            break;
        case SQL_BINARY:
        case SQL_VARBINARY:
            if (N >= 1 && N <= MaxBounded) {
                DataType = dtByteString;
                OutSize = N;
                FixedLen = Type == SQL_BINARY;
            } else {
                DataType = dtBlob;
            }
            break;
        case SQL_LONGVARBINARY:
            DataType = dtBlob;
            break;
        case SQL_GUID:
            DataType = dtGUID;
            // The 36 characters of a GUID plus the two braces that ReadFixed puts around it.
            OutSize = 38;
            break;
        case -152:  // SQL Server's xml
            DataType = dtXML;
            break;
        default:  // SQL_LONGVARCHAR, SQL_WLONGVARCHAR and every type read as its text
            DataType = dtWideMemo;
            break;
    }
}

bool IsIntegerType(SQLSMALLINT Type) {
    return Type == SQL_TINYINT || Type == SQL_SMALLINT || Type == SQL_INTEGER || Type == SQL_BIGINT;
}

// Reads a text attribute of a column; the buffer size is given in bytes and leaves room for the
// NUL. Drivers need not support these attributes, so a failure gives a null text and no error.
QString ColumnText(SQLHSTMT Stmt, SQLUSMALLINT Column, SQLUSMALLINT Field) {
    SQLWCHAR Text[512] = {};
    SQLSMALLINT Length = 0;
    if (!SQL_SUCCEEDED(SQLColAttributeW(Stmt, Column, Field, Text, sizeof(Text) - sizeof(SQLWCHAR), &Length, nullptr))) {
        return QString();
    }
    return FromW(Text, WrittenLength(Text, 511));
}

void TOdbcStatement::Describe() {
    const SQLHSTMT Stmt = FStmt->get();
    SQLSMALLINT Count = 0;
    FStmt->Check(SQLNumResultCols(Stmt, &Count), "SQLNumResultCols");
    // ODBC numbers columns from 1, while FColumns starts at 0. The count is held at zero or more
    // before it is converted to unsigned, where a negative one would turn into a huge number.
    for (SQLUSMALLINT C = 1; C <= SQLUSMALLINT(std::max<SQLSMALLINT>(Count, 0)); ++C) {
        SQLWCHAR Name[512] = {};
        SQLSMALLINT NameLength = 0, Type = 0, Digits = 0, Nullable = SQL_NULLABLE_UNKNOWN;
        SQLULEN Size = 0;
        FStmt->Check(SQLDescribeColW(Stmt, C, Name, 511, &NameLength, &Type, &Size, &Digits, &Nullable),
                     "SQLDescribeCol");
        SQLLEN Unsigned = SQL_FALSE;
        if (IsIntegerType(Type)) {
            // The result is not checked: if the driver cannot tell, Unsigned keeps SQL_FALSE and
            // the column is taken as signed.
            SQLColAttributeW(Stmt, C, SQL_DESC_UNSIGNED, nullptr, 0, nullptr, &Unsigned);
        }
        TColumnDesc D;
        D.Name = FromW(Name, WrittenLength(Name, 511));
        TypeOf(Type, Size, Digits, Unsigned == SQL_TRUE, D.DataType, D.Size, D.Precision, D.Scale, D.FixedLen);
        // Unknown nullability counts as nullable; the column is marked otherwise just when the
        // driver is certain.
        D.Nullable = Nullable != SQL_NO_NULLS;
        D.OriginTable = ColumnText(Stmt, C, SQL_DESC_BASE_TABLE_NAME);
        D.OriginColumn = D.OriginTable.isEmpty() ? QString() : ColumnText(Stmt, C, SQL_DESC_BASE_COLUMN_NAME);
        // A column whose origin the driver does not name, such as an expression, cannot be written
        // back, so it is read-only.
        D.ReadOnly = D.OriginColumn.isEmpty();
        FColumns.push_back(std::move(D));
    }
    SQLSMALLINT Params = 0;
    FStmt->Check(SQLNumParams(Stmt, &Params), "SQLNumParams");
    for (SQLUSMALLINT P = 1; P <= SQLUSMALLINT(std::max<SQLSMALLINT>(Params, 0)); ++P) {
        TParamDesc D;
        SQLSMALLINT Type = 0, Digits = 0, Nullable = 0;
        SQLULEN Size = 0;
        // Not every driver can describe parameters. In that case the description keeps its
        // defaults, yet it is still added, because Execute compares the number of values with
        // FParams and BindParams looks up its entries.
        if (FSession->DescribeParam && SQL_SUCCEEDED(SQLDescribeParam(Stmt, P, &Type, &Size, &Digits, &Nullable))) {
            bool Fixed = false;
            TypeOf(Type, Size, Digits, false, D.DataType, D.Size, D.Precision, D.Scale, Fixed);
        }
        FParams.push_back(std::move(D));
    }
}

// SQL type and C type for a parameter of data type T.
struct TParamBinding {
    SQLSMALLINT CType;
    SQLSMALLINT SqlType;
};

// Chooses how a value travels. Small integers widen to 32 bits and dtUInt32 to 64, since its upper
// half does not fit a signed 32-bit number. Decimals go as text so that no digit is lost through a
// double, and types not listed go as UTF-16 text.
TParamBinding BindingOf(TFDDataType T) {
    switch (T) {
        case dtBoolean:
            return {SQL_C_BIT, SQL_BIT};
        case dtSByte:
        case dtInt16:
        case dtInt32:
        case dtByte:
        case dtUInt16:
            return {SQL_C_SLONG, SQL_INTEGER};
        case dtInt64:
        case dtUInt32:
            return {SQL_C_SBIGINT, SQL_BIGINT};
        case dtUInt64:
            return {SQL_C_UBIGINT, SQL_BIGINT};
        case dtSingle:
        case dtDouble:
        case dtExtended:
            return {SQL_C_DOUBLE, SQL_DOUBLE};
        case dtCurrency:
        case dtBCD:
        case dtFmtBCD:
            return {SQL_C_CHAR, SQL_NUMERIC};
        case dtDate:
            return {SQL_C_TYPE_DATE, SQL_TYPE_DATE};
        case dtTime:
            return {SQL_C_TYPE_TIME, SQL_TYPE_TIME};
        case dtDateTime:
        case dtDateTimeStamp:
            return {SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP};
        case dtByteString:
        case dtBlob:
        case dtHBlob:
            return {SQL_C_BINARY, SQL_VARBINARY};
        case dtGUID:
            return {SQL_C_WCHAR, SQL_GUID};
        default:
            return {SQL_C_WCHAR, SQL_WVARCHAR};
    }
}

template <typename T>
QByteArray Bytes(const T& Value) {
    // Copies the raw memory of Value, so T must be a plain number or structure without pointers.
    return QByteArray(reinterpret_cast<const char*>(&Value), sizeof(T));
}

// Converts the values and binds them by address. The driver reads data and lengths when SQLExecute
// runs, so FParamData and FParamLengths must not change between the two calls. FParams is indexed
// by value position, which Execute has made valid by comparing the counts.
void TOdbcStatement::BindParams(const std::vector<TParamValue>& Values) {
    const SQLHSTMT Stmt = FStmt->get();
    FStmt->Check(SQLFreeStmt(Stmt, SQL_RESET_PARAMS), "SQLFreeStmt");
    // Both vectors get their final size before the first binding, because growing them later would
    // move the elements whose addresses the driver already holds.
    FParamData.assign(Values.size(), QByteArray());
    FParamLengths.assign(Values.size(), 0);
    for (std::size_t I = 0; I < Values.size(); ++I) {
        const QVariant& V = Values[I].Value;
        const Integer At = Integer(I + 1);
        const bool IsNull = !V.isValid() || rtl::VarIsNull(V) || rtl::VarIsEmpty(V);
        TFDDataType T = Values[I].DataType;
        // A type given by the caller has priority. Without one, a value decides by its own type,
        // and a null takes the type the server described, or text if that is unknown too.
        if (T == dtUnknown) {
            T = IsNull ? (FParams[I].DataType == dtUnknown ? dtWideString : FParams[I].DataType)
                       : values::DataTypeOf(FSession->DriverID, At, V);
        }
        TParamBinding B = BindingOf(T);
        SQLULEN ColumnSize = 0;
        SQLSMALLINT Digits = 0;
        QByteArray& Data = FParamData[I];
        SQLLEN& Length = FParamLengths[I];
        try {
            if (IsNull) {
                Length = SQL_NULL_DATA;
                // The null still needs a column size, and 1 is used because a driver may refuse 0
                // as an invalid precision.
                ColumnSize = 1;
            } else {
                switch (B.CType) {
                    case SQL_C_BIT:
                        Data = Bytes<unsigned char>(rtl::VarToBool(V) ? 1 : 0);
                        break;
                    case SQL_C_SLONG: {
                        const Int64 N = rtl::VarToInt64(V);
                        // The value is read as 64 bits first so that one too large is noticed:
                        // 3000000000 in a dtInt32 parameter raises a conversion error instead of
                        // wrapping to a negative number.
                        if (N < std::numeric_limits<SQLINTEGER>::min() || N > std::numeric_limits<SQLINTEGER>::max()) {
                            values::ConversionError(FSession->DriverID, At, T, QStringLiteral("fora da faixa"));
                        }
                        Data = Bytes<SQLINTEGER>(SQLINTEGER(N));
                        break;
                    }
                    case SQL_C_SBIGINT:
                        Data = Bytes<SQLBIGINT>(rtl::VarToInt64(V));
                        break;
                    case SQL_C_UBIGINT:
                        // A quint64 is taken directly, since its upper half, from 2^63 on, does
                        // not fit the signed conversion used for the other value types.
                        Data = Bytes<SQLUBIGINT>(V.metaType() == QMetaType::fromType<quint64>() ? V.toULongLong()
                                                                                               : SQLUBIGINT(rtl::VarToInt64(V)));
                        break;
                    case SQL_C_DOUBLE:
                        Data = Bytes<double>(rtl::VarToDouble(V));
                        break;
                    case SQL_C_CHAR: {
                        const TBcd Bcd = T == dtCurrency ? rtl::CurrToBcd(rtl::VarToCurrency(V))
                                                         : rtl::VarAsType(V, rtl::varFMTBcd).value<TBcd>();
                        // Written with a dot as decimal separator whatever the user's locale, as
                        // ODBC expects in numeric text. Precision and scale come from the value
                        // itself, not from the parameter's description.
                        Data = rtl::BcdToStr(Bcd, values::DotSettings()).toLatin1();
                        ColumnSize = SQLULEN(std::max(rtl::BcdPrecision(Bcd), 1));
                        Digits = SQLSMALLINT(rtl::BcdScale(Bcd));
                        // A precision below the scale is not valid in SQL. If the value reports
                        // precision 1 and scale 3, as 0.005 may, the size sent is 3.
                        ColumnSize = std::max<SQLULEN>(ColumnSize, SQLULEN(Digits));
                        break;
                    }
                    case SQL_C_TYPE_DATE:
                    case SQL_C_TYPE_TIME:
                    case SQL_C_TYPE_TIMESTAMP: {
                        // One decoding serves the three structures. The sizes are the lengths of
                        // the written forms: 10 for yyyy-mm-dd, 8 for hh:mm:ss and 23 for a
                        // timestamp with three decimals. SQL_TIME_STRUCT has no fraction, so
                        // milliseconds of a pure time are not sent.
                        Word Y = 0, Mo = 0, D = 0, H = 0, Mi = 0, S = 0, Ms = 0;
                        rtl::DecodeDateTime(rtl::VarToDateTime(V), Y, Mo, D, H, Mi, S, Ms);
                        if (B.CType == SQL_C_TYPE_DATE) {
                            Data = Bytes(SQL_DATE_STRUCT{SQLSMALLINT(Y), Mo, D});
                            ColumnSize = 10;
                        } else if (B.CType == SQL_C_TYPE_TIME) {
                            Data = Bytes(SQL_TIME_STRUCT{H, Mi, S});
                            ColumnSize = 8;
                        } else {
                            // ODBC counts the fraction in nanoseconds, so 250 milliseconds become
                            // 250000000.
                            Data = Bytes(SQL_TIMESTAMP_STRUCT{SQLSMALLINT(Y), Mo, D, H, Mi, S, SQLUINTEGER(Ms) * 1000000u});
                            ColumnSize = 23;
                            Digits = 3;
                        }
                        break;
                    }
                    case SQL_C_BINARY:
                        // A byte array goes unchanged; any other value is written as text and sent
                        // in UTF-8.
                        Data = V.metaType() == QMetaType::fromType<QByteArray>() ? V.toByteArray()
                                                                                 : rtl::VarToStr(V).toUtf8();
                        ColumnSize = SQLULEN(std::max<qsizetype>(Data.size(), 1));
                        // SQL Server's varbinary with a declared length ends at 8000 bytes, so
                        // longer data is announced as the long type.
                        if (FSession->Dialect == TDialect::MSSQL && Data.size() > 8000) {
                            B.SqlType = SQL_LONGVARBINARY;
                        }
                        break;
                    default: {
                        QString Text = rtl::VarToStr(V);
                        if (T == dtGUID) {
                            Text = Text.trimmed();
                            // The braces are removed because the SQL form of a GUID has none;
                            // ReadFixed adds them again on the way back.
                            if (Text.startsWith(u'{') && Text.endsWith(u'}')) {
                                Text = Text.mid(1, Text.size() - 2);
                            }
                        }
                        // The data is copied and its length counted in bytes, while the column
                        // size below counts UTF-16 units: "abc" has 6 bytes and size 3.
                        Data = QByteArray(reinterpret_cast<const char*>(Text.utf16()),
                                          Text.size() * qsizetype(sizeof(SQLWCHAR)));
                        ColumnSize = SQLULEN(std::max<qsizetype>(Text.size(), 1));
                        // Texts beyond 4000 units, the limit of a bounded nvarchar in SQL Server,
                        // are sent as the long type; this is applied to all three dialects.
                        if (T != dtGUID && Text.size() > 4000) {
                            B.SqlType = SQL_WLONGVARCHAR;
                        }
                        break;
                    }
                }
                // Taken before an empty value is padded below, so an empty text or binary is still
                // sent with length 0 and does not turn into eight zero bytes.
                Length = SQLLEN(Data.size());
            }
        } catch (const EDriverError&) {
            // Errors that already carry the driver's form pass unchanged; the handler below gives
            // the others the position and type of the parameter.
            throw;
        } catch (const Exception& E) {
            values::ConversionError(FSession->DriverID, At, T, E.Message());
        }
        if (Data.isEmpty()) {
            Data = QByteArray(8, '\0');  // a valid address for an empty value
        }
        FStmt->Check(SQLBindParameter(Stmt, SQLUSMALLINT(At), SQL_PARAM_INPUT, B.CType, B.SqlType, ColumnSize, Digits,
                                      Data.data(), SQLLEN(Data.size()), &Length),
                     "SQLBindParameter");
    }
}

// Runs the prepared text inside the given transaction. Commands without columns return the
// affected rows and leave no cursor; queries return 0 and leave a cursor open, or already ended
// when there is no row. Values are checked and bound anew on each call.
Int64 TOdbcStatement::Execute(TDriverTransaction& Transaction, const std::vector<TParamValue>& Values,
                              const TExecuteOptions& Options) {
    FSession->CheckOpen();
    values::CheckPrepared(FSession->DriverID, FPrepared);
    const TOdbcTransaction& Tr = TransactionOf(*FSession, Transaction);
    CloseCursor();
    values::CheckValueCount(FSession->DriverID, FParams.size(), Values.size());
    // Where the driver drops prepared statements at commit or rollback, a change of Ends means the
    // handle is no longer usable. This has to come before BindParams, since the new handle has no
    // bindings.
    if (!FSession->PreparedSurviveEnd && FPreparedAt != FSession->Ends) {
        PrepareHandle();
    }
    BindParams(Values);
    const SQLHSTMT Stmt = FStmt->get();
    const SQLRETURN R = SQLExecute(Stmt);
    FStmt->Check(R, "SQLExecute");
    SQLSMALLINT Columns = 0;
    // SQL_NO_DATA means a searched UPDATE or DELETE that touched no row, so there are no columns
    // and no count to ask for.
    if (R != SQL_NO_DATA) {
        FStmt->Check(SQLNumResultCols(Stmt, &Columns), "SQLNumResultCols");
    }
    if (Columns <= 0) {
        SQLLEN Count = 0;
        if (R != SQL_NO_DATA && !SQL_SUCCEEDED(SQLRowCount(Stmt, &Count))) {
            Count = 0;
        }
        // Closes the result but keeps the statement prepared for the next Execute. A count the
        // driver does not know, -1, is returned as 0.
        SQLFreeStmt(Stmt, SQL_CLOSE);
        return std::max<Int64>(Count, 0);
    }
    FTransaction = &Tr;
    FState = TCursorState::Open;
    try {
        SetUpFetch(Options);
        // The first rows are read at once, so errors that appear at the first fetch surface in
        // Execute. CloseCursor sets the state to Closed, so Ended must be assigned after it; a
        // following fetch then gives 0 rows.
        if (!FillBuffer()) {
            CloseCursor();
            FState = TCursorState::Ended;
        }
    } catch (...) {
        CloseCursor();
        throw;
    }
    return 0;
}

// Bytes of a value bound in a row-set, by C type; 0 for what SQLGetData reads in chunks.
// Texts and binaries of at most this many characters or bytes may be bound in row-sets.
constexpr Integer MaxBoundText = 1024;

// How a column is read. Bounded texts and binaries are bound only where the driver lets
// SQLGetData read a bound column of a row-set again (a value longer than described).
TColumnRead ReadOf(const TColumnDesc& C, bool BindTexts) {
    // Large or unlimited texts would need too much room for each row of a set, so they get Element
    // 0. When that happens to one column, SetUpFetch gives up binding for the whole result.
    const bool Bounded = BindTexts && C.Size >= 1 && C.Size <= MaxBoundText;
    switch (C.DataType) {
        case dtBoolean:
            return {SQL_C_BIT, 1};
        case dtSByte:
        case dtInt16:
        case dtInt32:
        case dtInt64:
        case dtByte:
        case dtUInt16:
        case dtUInt32:
            // All integers except dtUInt64 arrive as signed 64-bit numbers, which hold the full
            // range of each; ReadFixed narrows them afterwards.
            return {SQL_C_SBIGINT, sizeof(SQLBIGINT)};
        case dtUInt64:
            return {SQL_C_UBIGINT, sizeof(SQLUBIGINT)};
        case dtSingle:
        case dtDouble:
        case dtExtended:
            return {SQL_C_DOUBLE, sizeof(double)};
        case dtBCD:
        case dtFmtBCD:
            return {SQL_C_CHAR, 128};  // beyond that no TBcd holds it
        case dtDate:
        case dtTime:
        case dtDateTime:
        case dtDateTimeStamp:
            // Dates and times share the timestamp structure, so ReadFixed has one layout to read
            // and uses just the fields that the column type needs.
            return {SQL_C_TYPE_TIMESTAMP, sizeof(SQL_TIMESTAMP_STRUCT)};
        case dtGUID:
            return {SQL_C_WCHAR, 48 * sizeof(SQLWCHAR)};
        case dtByteString:
            return {SQL_C_BINARY, Bounded ? SQLLEN(C.Size) : 0};
        case dtWideString:
            // A character may take two UTF-16 units; one more for the NUL.
            return {SQL_C_WCHAR, Bounded ? SQLLEN(2 * C.Size + 1) * SQLLEN(sizeof(SQLWCHAR)) : 0};
        case dtBlob:
        case dtHBlob:
            return {SQL_C_BINARY, 0};
        default:
            return {SQL_C_WCHAR, 0};
    }
}

// Prepares the handle for reading after each execution: chooses between row-sets and single rows,
// computes the row window and gives the driver its buffers. The old bindings must be removed
// before the buffers they point to are released.
void TOdbcStatement::SetUpFetch(const TExecuteOptions& Options) {
    const SQLHSTMT Stmt = FStmt->get();
    FReads.clear();
    FBound = true;
    for (const TColumnDesc& C : FColumns) {
        FReads.push_back(ReadOf(C, FSession->BlockGetData));
        FBound = FBound && FReads.back().Element > 0;
    }
    if (!FBound) {
        // Row by row: texts and binaries by SQLGetData, whole.
        for (std::size_t C = 0; C < FColumns.size(); ++C) {
            // Mixing is avoided: one column without a fixed size sends all of them to SQLGetData.
            // Texts then get Element 0 and go through GetLong, while numbers and dates keep their
            // size for GetData.
            FReads[C] = ReadOf(FColumns[C], false);
        }
    }
    // The caller's window applies inside the text's own.
    const Int64 OptionSkip = std::max<Int64>(Options.Skip, 0);
    // Example: a text with LIMIT(10, 20) and options with Skip 5 and MaxRows 50 discard 10 + 5 =
    // 15 rows. Of the text's 20 rows, 20 - 5 = 15 are left, which is below 50, so FRemaining is
    // 15. A skip larger than the text's window leaves 0 rows.
    FSkip = FLimitSkip + OptionSkip;
    FRemaining = FLimitRows > 0 ? std::max<Int64>(FLimitRows - OptionSkip, 0) : -1;
    if (Options.MaxRows >= 0) {
        FRemaining = FRemaining < 0 ? Options.MaxRows : std::min(FRemaining, Options.MaxRows);
    }
    FBuffer.clear();
    FPos = 0;
    SQLFreeStmt(Stmt, SQL_UNBIND);
    // The requested size is held between 1 and 1000, which bounds the memory; a result that is not
    // bound is always read one row at a time.
    FRowsetSize = FBound ? SQLULEN(std::clamp<Integer>(Options.RowsetSize, 1, 1000)) : 1;
    FStmt->Check(SQLSetStmtAttrW(Stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(FRowsetSize), 0),
                 "SQLSetStmtAttr(SQL_ATTR_ROW_ARRAY_SIZE)");
    FColumnData.clear();
    FIndicators.clear();
    FRowStatus.assign(FRowsetSize, SQL_ROW_NOROW);
    // Null pointers for single rows also cancel addresses left by an earlier execution with
    // row-sets, to which the driver would otherwise go on writing.
    FStmt->Check(SQLSetStmtAttrW(Stmt, SQL_ATTR_ROW_STATUS_PTR, FBound ? FRowStatus.data() : nullptr, 0),
                 "SQLSetStmtAttr");
    FStmt->Check(SQLSetStmtAttrW(Stmt, SQL_ATTR_ROWS_FETCHED_PTR, FBound ? &FFetched : nullptr, 0), "SQLSetStmtAttr");
    if (!FBound) {
        return;
    }
    FStmt->Check(SQLSetStmtAttrW(Stmt, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0),
                 "SQLSetStmtAttr");
    FColumnData.resize(FReads.size());
    FIndicators.resize(FReads.size());
    for (std::size_t C = 0; C < FReads.size(); ++C) {
        // One block per column with the rows one after another. A text of size 50 takes (2 * 50 +
        // 1) * 2 = 202 bytes, so 100 rows need 20200.
        FColumnData[C] = QByteArray(qsizetype(FReads[C].Element * SQLLEN(FRowsetSize)), '\0');
        FIndicators[C].assign(FRowsetSize, 0);
        FStmt->Check(SQLBindCol(Stmt, SQLUSMALLINT(C + 1), FReads[C].CType, FColumnData[C].data(), FReads[C].Element,
                                FIndicators[C].data()),
                     "SQLBindCol");
    }
}

// Refills FBuffer with converted rows and applies the window. True means at least one row is
// ready; false means the result or the window is finished, and the caller is left to close the
// cursor.
bool TOdbcStatement::FillBuffer() {
    FBuffer.clear();
    FPos = 0;
    const SQLHSTMT Stmt = FStmt->get();
    // A whole row-set may be skipped, so one fetch is not always enough. With 250 rows to skip and
    // sets of 100, the first two fetches give nothing and the third gives 50.
    while (FBuffer.empty()) {
        // Checked before fetching, so a window already used up costs no further call to the
        // driver.
        if (FRemaining == 0) {
            return false;
        }
        FFetched = 0;
        const SQLRETURN R = SQLFetch(Stmt);
        if (R == SQL_NO_DATA) {
            return false;
        }
        FStmt->Check(R, "SQLFetch");
        const SQLULEN Fetched = FBound ? std::min(FFetched, FRowsetSize) : 1;
        for (SQLULEN Row = 0; Row < Fetched; ++Row) {
            if (FBound && (FRowStatus[Row] == SQL_ROW_NOROW || FRowStatus[Row] == SQL_ROW_ERROR)) {
                if (FRowStatus[Row] == SQL_ROW_ERROR) {
                    // SQLFetch can succeed as a whole while one row of the set failed, so the
                    // state of each row has to be looked at. The rows converted before it in this
                    // set are dropped, as the callers close the cursor on an exception.
                    throw FSession->Error(SQL_HANDLE_STMT, Stmt, SQL_ERROR, "SQLFetch");
                }
                continue;
            }
            if (FSkip > 0) {
                --FSkip;
                continue;
            }
            if (FRemaining == 0) {
                break;
            }
            TRecordValues Values(FColumns.size());
            bool Positioned = false;
            for (std::size_t C = 0; C < FColumns.size(); ++C) {
                if (!FBound) {
                    // Columns are read from left to right, the order many drivers require of
                    // SQLGetData.
                    Values[C] = GetData(Integer(C));
                    continue;
                }
                const TColumnRead& Read = FReads[C];
                const SQLLEN Indicator = FIndicators[C][Row];
                const char* Data = FColumnData[C].constData() + Read.Element * SQLLEN(Row);
                const SQLSMALLINT Type = Read.CType;
                const bool Text = FColumns[C].DataType == dtWideString || FColumns[C].DataType == dtByteString;
                // The driver always ends a text with a NUL, so one unit of the space cannot hold
                // data: 202 bytes leave room for 200, that is 100 units. Binary values use the
                // whole space.
                const SQLLEN Room = Read.Element - (Type == SQL_C_WCHAR ? SQLLEN(sizeof(SQLWCHAR)) : 0);
                // The indicator gives the full length in bytes, even when just a part was stored.
                // Bound texts occur only where BlockGetData is true, so the second reading below
                // is allowed by the driver.
                if (Text && Indicator != SQL_NULL_DATA && (Indicator == SQL_NO_TOTAL || Indicator < 0 || Indicator > Room)) {
                    // Longer than described: read again whole from the row.
                    if (!Positioned) {
                        // SQLGetData works on the current row of the set, which SQLSetPos selects
                        // counting from 1. Once per row is enough, however many of its columns are
                        // too long.
                        FStmt->Check(SQLSetPos(Stmt, SQLSETPOSIROW(Row + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE), "SQLSetPos");
                        Positioned = true;
                    }
                    Values[C] = GetLong(Integer(C), Type == SQL_C_BINARY);
                } else if (Text) {
                    Values[C] = Indicator == SQL_NULL_DATA ? QVariant()
                                : Type == SQL_C_BINARY
                                    ? QVariant(QByteArray(Data, qsizetype(Indicator)))
                                    : QVariant(FromW(reinterpret_cast<const SQLWCHAR*>(Data), Indicator / 2));
                } else {
                    Values[C] = ReadFixed(Integer(C), Data, Indicator);
                }
            }
            FBuffer.push_back(std::move(Values));
            // Skipped rows do not reach this point, so the cap counts delivered rows alone;
            // without a cap the -1 stays unchanged.
            if (FRemaining > 0) {
                --FRemaining;
            }
        }
    }
    return true;
}

void TOdbcStatement::BadValue(Integer Column, const QString& Reason) const {
    FSession->Layer(code::ColumnValue,
                    QStringLiteral("Coluna %1 (%2): %3").arg(Column + 1).arg(FColumns[std::size_t(Column)].Name, Reason));
}

// Converts one value of fixed size, either from a row-set or from GetData's buffer. A null gives
// an invalid QVariant. Texts and binaries of bounded size do not come here; decimals and GUIDs,
// which travel as characters, do.
QVariant TOdbcStatement::ReadFixed(Integer Column, const void* Data, SQLLEN Indicator) const {
    if (Indicator == SQL_NULL_DATA) {
        return QVariant();
    }
    const TColumnDesc& C = FColumns[std::size_t(Column)];
    const TColumnRead& Read = FReads[std::size_t(Column)];
    if (Read.CType == SQL_C_CHAR || Read.CType == SQL_C_WCHAR) {
        const SQLLEN Unit = Read.CType == SQL_C_CHAR ? 1 : SQLLEN(sizeof(SQLWCHAR));
        // Stops a value that was cut to fit, whose remaining digits would still look like a valid
        // but different number.
        if (Indicator < 0 || Indicator > Read.Element - Unit) {
            BadValue(Column, QStringLiteral("o valor é maior que o previsto para a coluna"));
        }
        if (C.DataType == dtGUID) {
            const QString Text = FromW(static_cast<const SQLWCHAR*>(Data), Indicator / Unit).trimmed().toUpper();
            // Brings GUIDs to one form, upper case and in braces, whichever way the driver writes
            // them.
            return Text.startsWith(u'{') ? Text : QLatin1Char('{') + Text + QLatin1Char('}');
        }
        TBcd Bcd;
        if (!values::ParseDecimal(static_cast<const char*>(Data), int(Indicator), Bcd)) {
            BadValue(Column, QStringLiteral("número inválido: ") +
                                 QString::fromLatin1(static_cast<const char*>(Data), Indicator));
        }
        return QVariant::fromValue(Bcd);
    }
    switch (C.DataType) {
        case dtBoolean:
            return QVariant(*static_cast<const unsigned char*>(Data) != 0);
        case dtSByte:
        case dtInt16:
        case dtInt32:
        case dtByte:
        case dtUInt16: {
            SQLBIGINT N = 0;
            // Copied instead of read through a cast pointer, because a position in the byte buffer
            // need not be aligned for the type.
            std::memcpy(&N, Data, sizeof N);
            // The column type promises an int, so a number outside its range, which a wrong
            // description could bring, is reported instead of truncated.
            if (N < std::numeric_limits<int>::min() || N > std::numeric_limits<int>::max()) {
                BadValue(Column, QStringLiteral("inteiro fora da faixa: %1").arg(N));
            }
            return QVariant(int(N));
        }
        case dtInt64:
        case dtUInt32: {
            SQLBIGINT N = 0;
            std::memcpy(&N, Data, sizeof N);
            // dtUInt32 is delivered as a signed 64-bit number, since int could not hold its upper
            // half.
            return QVariant(qint64(N));
        }
        case dtUInt64: {
            SQLUBIGINT N = 0;
            std::memcpy(&N, Data, sizeof N);
            return QVariant(quint64(N));
        }
        case dtSingle:
        case dtDouble:
        case dtExtended: {
            double D = 0;
            std::memcpy(&D, Data, sizeof D);
            return QVariant(D);
        }
        default: {
            SQL_TIMESTAMP_STRUCT T{};
            std::memcpy(&T, Data, sizeof T);
            TDateTime Value;
            // Nanoseconds are cut to milliseconds, not rounded: 123999999 gives 123. The cap keeps
            // an out-of-range fraction at 999.
            const Word Ms = Word(std::min<SQLUINTEGER>(T.fraction / 1000000u, 999));
            bool Ok = true;
            if (C.DataType == dtTime) {
                Ok = rtl::TryEncodeTime(T.hour, T.minute, T.second, Ms, Value);
            } else if (C.DataType == dtDate) {
                Ok = T.year > 0 && rtl::TryEncodeDate(Word(T.year), T.month, T.day, Value);
            } else {
                // The year is signed in the structure and Word is not, so zero and negative years
                // must be refused before the conversion. For dtTime the date fields are not looked
                // at.
                Ok = T.year > 0 && rtl::TryEncodeDateTime(Word(T.year), T.month, T.day, T.hour, T.minute, T.second, Ms, Value);
            }
            if (!Ok) {
                BadValue(Column, QStringLiteral("data ou hora inválida"));
            }
            return QVariant::fromValue(Value);
        }
    }
}

// Reads one column of the current row when the result is not bound. Element 0 sends it to GetLong;
// other types fit the local buffer, of which the largest need is 128 bytes for decimals, and are
// converted by ReadFixed as if they had been bound.
QVariant TOdbcStatement::GetData(Integer Column) {
    const TColumnRead& Read = FReads[std::size_t(Column)];
    if (Read.Element == 0) {
        return GetLong(Column, Read.CType == SQL_C_BINARY);
    }
    alignas(8) char Buffer[256] = {};
    static_assert(sizeof(Buffer) >= 128 && sizeof(Buffer) >= 48 * sizeof(SQLWCHAR));
    SQLLEN Indicator = 0;
    FStmt->Check(SQLGetData(FStmt->get(), SQLUSMALLINT(Column + 1), Read.CType, Buffer, Read.Element, &Indicator),
                 "SQLGetData");
    return ReadFixed(Column, Buffer, Indicator);
}

// A text or binary value read piece by piece: each piece fills the buffer but for the last, whose
// length the driver gives; SQL_NO_TOTAL and lengths past the buffer mean a full piece.
QVariant TOdbcStatement::GetLong(Integer Column, bool Binary) {
    const SQLHSTMT Stmt = FStmt->get();
    const SQLSMALLINT CType = Binary ? SQL_C_BINARY : SQL_C_WCHAR;
    const SQLLEN Terminator = Binary ? 0 : SQLLEN(sizeof(SQLWCHAR));
    constexpr SQLLEN FirstPiece = 1024;
    constexpr SQLLEN MaxPiece = SQLLEN(16) << 20;
    if (FChunk.size() < std::size_t(FirstPiece) / sizeof(SQLWCHAR)) {
        FChunk.resize(std::size_t(FirstPiece) / sizeof(SQLWCHAR));
    }
    QByteArray Bytes;
    QString Text;
    SQLLEN Piece = FirstPiece;
    for (int Empty = 0; Empty < 4;) {
        if (FChunk.size() * sizeof(SQLWCHAR) < std::size_t(Piece)) {
            FChunk.resize(std::size_t(Piece) / sizeof(SQLWCHAR));
        }
        SQLLEN Indicator = 0;
        const SQLRETURN R = SQLGetData(Stmt, SQLUSMALLINT(Column + 1), CType, FChunk.data(), Piece, &Indicator);
        // The value ended exactly with the previous piece; what has been gathered is complete.
        if (R == SQL_NO_DATA) {
            break;
        }
        FStmt->Check(R, "SQLGetData");
        if (Indicator == SQL_NULL_DATA) {
            return QVariant();
        }
        const SQLLEN Room = Piece - Terminator;
        // The indicator tells what was left before this call, so a value larger than the room
        // means that the piece is full and more follows.
        const bool Full = Indicator == SQL_NO_TOTAL || Indicator > Room;
        const SQLLEN Got = Full ? Room : std::max<SQLLEN>(Indicator, 0);
        if (Binary) {
            Bytes.append(reinterpret_cast<const char*>(FChunk.data()), qsizetype(Got));
        } else {
            Text.append(reinterpret_cast<const QChar*>(FChunk.data()), qsizetype(Got / 2));
        }
        if (!Full) {
            break;
        }
        Empty = Got > 0 ? 0 : Empty + 1;
        if (Indicator != SQL_NO_TOTAL) {
            // The driver told what is left: ask for it whole (within reason) next time.
            Piece = std::clamp<SQLLEN>(Indicator - Got + Terminator, FirstPiece, MaxPiece);
        } else {
            Piece = std::min<SQLLEN>(Piece * 2, MaxPiece);
        }
        // An odd size would cut a UTF-16 unit in two, and the buffer is sized in whole units.
        Piece -= Piece % 2;
    }
    if (Binary) {
        return QVariant(Bytes);
    }
    // An empty text is returned as such; the null QVariant is kept for SQL NULL, which has already
    // returned above.
    return Text.isNull() ? QVariant(QStringLiteral("")) : QVariant(Text);
}

// Moves up to MaxRows rows from the buffer to the caller and refills it as it runs dry. The number
// returned may be lower than asked just at the end of the result, and a call after the end gives
// 0. Any error closes the cursor, so fetching cannot resume after a gap.
Integer TOdbcStatement::FetchInto(std::vector<TRecordValues>& Rows, std::size_t From, Integer MaxRows) {
    TRowWriter Writer(Rows, From, FColumns.size());
    FSession->CheckOpen();
    values::CheckFetch(FSession->DriverID, FState);
    if (FState == TCursorState::Ended) {
        return 0;
    }
    try {
        while (Writer.Count() < MaxRows && FState == TCursorState::Open) {
            while (FPos < FBuffer.size() && Writer.Count() < MaxRows) {
                Writer.Put(std::move(FBuffer[FPos++]));
            }
            // The refill happens as soon as the last buffered row is handed out, even if the
            // caller already has enough. The end is thus noticed early and the cursor is released
            // without waiting for another call.
            if (FPos == FBuffer.size() && !FillBuffer()) {
                CloseCursor();
                FState = TCursorState::Ended;
            }
        }
    } catch (...) {
        CloseCursor();
        throw;
    }
    return Writer.Count();
}

void TOdbcStatement::CloseHandleCursor() {
    // The handle may be gone after Detach. SQL_CLOSE discards the rows but keeps the text
    // prepared.
    if (FStmt) {
        SQLFreeStmt(FStmt->get(), SQL_CLOSE);
    }
    FBuffer.clear();
    FPos = 0;
}

// Can be called in any state: an open cursor is closed in the driver, while Lost and Ended are
// simply reset to Closed. Execute relies on this to start from a known state.
void TOdbcStatement::CloseCursor() {
    if (FState == TCursorState::Open) {
        CloseHandleCursor();
    }
    FState = TCursorState::Closed;
    FTransaction = nullptr;
}

void TOdbcStatement::LoseCursor() {
    CloseHandleCursor();
    // Unlike Closed, Lost remembers that the cursor was taken away by the end of its transaction;
    // CheckFetch receives this state at the next fetch.
    FState = TCursorState::Lost;
    FTransaction = nullptr;
}

// --- The connection -------------------------------------------------------------------------------

// A text column of the current row of a catalog result.
QString CatalogText(SQLHSTMT Stmt, SQLUSMALLINT Column) {
    SQLWCHAR Text[1024] = {};
    SQLLEN Indicator = 0;
    // A failed read and a NULL both give a null text, so a server without schemas yields an empty
    // owner and not an error. Names longer than the buffer are cut.
    if (!SQL_SUCCEEDED(SQLGetData(Stmt, Column, SQL_C_WCHAR, Text, sizeof(Text), &Indicator)) ||
        Indicator == SQL_NULL_DATA) {
        return QString();
    }
    return FromW(Text, WrittenLength(Text, 1023));
}

class TOdbcConnection final : public TDriverConnection {
public:
    explicit TOdbcConnection(TSessionPtr Session) : FSession(std::move(Session)) {}
    // Closes the link even if transactions or statements still hold the session; they remain as
    // objects, but their handles are gone.
    ~TOdbcConnection() override { Disconnect(); }

    QString DriverID() const override { return FSession->DriverID; }
    bool Connected() const override;
    void Disconnect() override { FSession->Close(); }
    QString ServerVersion() const override { return FSession->Version; }
    bool Ping() override;
    TDriverCapabilities Capabilities() const override { return {.MultipleTransactions = false, .Savepoints = true}; }
    std::unique_ptr<TDriverTransaction> NewTransaction() override {
        return std::make_unique<TOdbcTransaction>(FSession);
    }
    std::unique_ptr<TDriverStatement> NewStatement() override { return std::make_unique<TOdbcStatement>(FSession); }
    Int64 ExecuteDirect(const QString& SQL, TDriverTransaction* Transaction) override;
    QStringList GetTableNames(const QString& Schema, const QString& Pattern, TFDPhysObjectScopes Scopes,
                              TFDPhysTableKinds Kinds, bool FullName) override;
    QStringList GetFieldNames(const QString& Schema, const QString& Table) override;

private:
    TSessionPtr FSession;
};

bool TOdbcConnection::Connected() const {
    SQLUINTEGER Dead = SQL_CD_FALSE;
    // The driver is asked whether the link is known to be dead. If it does not support the
    // attribute, the session's own flag decides.
    return FSession->Open &&
           !(SQL_SUCCEEDED(SQLGetConnectAttrW(FSession->Dbc, SQL_ATTR_CONNECTION_DEAD, &Dead, 0, nullptr)) &&
             Dead == SQL_CD_TRUE);
}

bool TOdbcConnection::Ping() {
    TSession& S = *FSession;
    if (!Connected()) {
        return false;
    }
    try {
        // Oracle is given a table to select from, as older servers do not accept a SELECT without
        // FROM. The statement runs inside the active transaction if there is one, and EndImplicit
        // then leaves that transaction open.
        RunDirect(S, S.Dialect == TDialect::Oracle ? QStringLiteral("SELECT 1 FROM DUAL") : QStringLiteral("SELECT 1"));
    } catch (const EDriverError& E) {
        // The server answered, even if with an error, unless the link is what failed.
        S.EndImplicit();
        return E.Kind() != ekServerGone;
    }
    S.EndImplicit();
    return true;
}

Int64 TOdbcConnection::ExecuteDirect(const QString& Text, TDriverTransaction* Transaction) {
    TSession& S = *FSession;
    S.CheckOpen();
    // A row window means nothing to a direct execution, which returns no rows.
    const QString SQL = ExpandEscapes(Text, S.DriverID).Text;
    CheckText(S, SQL);
    // With a transaction, the command joins it and its end is left to the caller. Without one, the
    // command forms its own transaction, committed below.
    if (Transaction) {
        TransactionOf(S, *Transaction);
        return RunDirect(S, SQL);
    }
    // The connection has a single transaction, so the commit below would also commit the work of
    // the active one; the call is refused instead.
    if (S.Active) {
        S.Layer(code::TransactionState, QStringLiteral("Já há uma transação ativa nesta conexão"));
    }
    Int64 Rows = 0;
    try {
        Rows = RunDirect(S, SQL);
    } catch (...) {
        S.EndImplicit();
        throw;
    }
    // Advanced here because this commit does not pass through End, and prepared statements may be
    // dropped by it all the same.
    ++S.Ends;
    const SQLRETURN R = SQLEndTran(SQL_HANDLE_DBC, S.Dbc, SQL_COMMIT);
    if (!SQL_SUCCEEDED(R)) {
        // The failure is captured first, then the remaining work is rolled back, as in
        // TOdbcTransaction::End.
        EDriverError E = S.Error(SQL_HANDLE_DBC, S.Dbc, R, "SQLEndTran");
        S.EndImplicit();
        throw E;
    }
    return Rows;
}

// Translates scopes and kinds into the quoted type list of SQLTables, for instance 'TABLE','VIEW'.
// The type list cannot separate the user's own objects from those of others, so osMy and osOther
// have the same effect. Combinations that name no type return an empty list without asking the
// server.
QStringList TOdbcConnection::GetTableNames(const QString& Schema, const QString& Pattern, TFDPhysObjectScopes Scopes,
                                           TFDPhysTableKinds Kinds, bool FullName) {
    TSession& S = *FSession;
    S.CheckOpen();
    QStringList Types;
    if (Kinds.Contains(tkTable) && (Scopes.Contains(osMy) || Scopes.Contains(osOther))) {
        Types << QStringLiteral("'TABLE'");
    }
    if (Kinds.Contains(tkView) && (Scopes.Contains(osMy) || Scopes.Contains(osOther))) {
        Types << QStringLiteral("'VIEW'");
    }
    if (Kinds.Contains(tkSynonym)) {
        Types << QStringLiteral("'SYNONYM'");
    }
    if (Kinds.Contains(tkTempTable) || Kinds.Contains(tkLocalTable)) {
        Types << QStringLiteral("'GLOBAL TEMPORARY'") << QStringLiteral("'LOCAL TEMPORARY'");
    }
    if (Scopes.Contains(osSystem)) {
        Types << QStringLiteral("'SYSTEM TABLE'");
        if (Kinds.Contains(tkView)) {
            Types << QStringLiteral("'SYSTEM VIEW'");
        }
    }
    QStringList Names;
    if (Types.isEmpty()) {
        return Names;
    }
    const QString TypeList = Types.join(u',');
    const QString Like = Pattern.isEmpty() ? QStringLiteral("%") : Pattern;
    try {
        TStmt Stmt(S);
        // Null for the catalog, and for an empty schema, leaves the search unrestricted there. The
        // lengths are counted in characters.
        Stmt.Check(SQLTablesW(Stmt.get(), nullptr, 0, Schema.isEmpty() ? nullptr : const_cast<SQLWCHAR*>(W(Schema)),
                              Schema.isEmpty() ? 0 : SQLSMALLINT(Schema.size()), const_cast<SQLWCHAR*>(W(Like)),
                              SQLSMALLINT(Like.size()), const_cast<SQLWCHAR*>(W(TypeList)), SQLSMALLINT(TypeList.size())),
                   "SQLTables");
        for (SQLRETURN R = SQLFetch(Stmt.get()); R != SQL_NO_DATA; R = SQLFetch(Stmt.get())) {
            Stmt.Check(R, "SQLFetch");
            const QString Owner = CatalogText(Stmt.get(), 2);
            const QString Name = CatalogText(Stmt.get(), 3);
            // The owner is put in front just when it differs from the schema asked for: with
            // FullName and no schema, Orders of dbo is listed as dbo.Orders, while a search in dbo
            // gives Orders.
            Names << (FullName && !Owner.isEmpty() && Owner.compare(Schema, Qt::CaseInsensitive) != 0
                          ? Owner + QLatin1Char('.') + Name
                          : Name);
        }
    } catch (...) {
        S.EndImplicit();
        throw;
    }
    // The statement handle was freed at the end of the try block, so no open catalog cursor is
    // left when the implicit transaction is rolled back.
    S.EndImplicit();
    return Names;
}

QStringList TOdbcConnection::GetFieldNames(const QString& Schema, const QString& Table) {
    TSession& S = *FSession;
    S.CheckOpen();
    QString Escaped = Table;
    if (!S.PatternEscape.isEmpty()) {
        // SQLColumns takes the table name as a pattern, where '_' stands for any character. The
        // escape itself is doubled first, or the ones added afterwards would be doubled too. With
        // '\' as escape, ORDER_ITEMS becomes ORDER\_ITEMS.
        Escaped.replace(S.PatternEscape, S.PatternEscape + S.PatternEscape);
        Escaped.replace(QLatin1String("_"), S.PatternEscape + QLatin1Char('_'));
        Escaped.replace(QLatin1String("%"), S.PatternEscape + QLatin1Char('%'));
    }
    const QString All = QStringLiteral("%");
    QStringList Names;
    try {
        TStmt Stmt(S);
        Stmt.Check(SQLColumnsW(Stmt.get(), nullptr, 0, Schema.isEmpty() ? nullptr : const_cast<SQLWCHAR*>(W(Schema)),
                               Schema.isEmpty() ? 0 : SQLSMALLINT(Schema.size()), const_cast<SQLWCHAR*>(W(Escaped)),
                               SQLSMALLINT(Escaped.size()), const_cast<SQLWCHAR*>(W(All)), 1),
                   "SQLColumns");
        QString FirstOwner;
        bool First = true;
        for (SQLRETURN R = SQLFetch(Stmt.get()); R != SQL_NO_DATA; R = SQLFetch(Stmt.get())) {
            Stmt.Check(R, "SQLFetch");
            const QString Owner = CatalogText(Stmt.get(), 2);
            // The name is compared again, because without an escape the pattern ORDER_ITEMS would
            // also match ORDERXITEMS. Case is ignored, as servers differ in how they store names.
            if (CatalogText(Stmt.get(), 3).compare(Table, Qt::CaseInsensitive) != 0) {
                continue;
            }
            if (First) {
                FirstOwner = Owner;
                First = false;
            }
            // Without a schema: the table of the first schema that has one of that name.
            if (Owner == FirstOwner) {
                Names << CatalogText(Stmt.get(), 4);
            }
        }
    } catch (...) {
        S.EndImplicit();
        throw;
    }
    S.EndImplicit();
    return Names;
}

QString InfoText(SQLHDBC Dbc, SQLUSMALLINT Info) {
    SQLWCHAR Text[256] = {};
    SQLSMALLINT Length = 0;
    // A failure gives a null text. For the escape this means no escaping, for the server's name
    // and number a shorter version text.
    if (!SQL_SUCCEEDED(SQLGetInfoW(Dbc, Info, Text, sizeof(Text) - sizeof(SQLWCHAR), &Length))) {
        return QString();
    }
    return FromW(Text, WrittenLength(Text, 255));
}

class TOdbcDriver final : public TDriver {
public:
    explicit TOdbcDriver(QString DriverID, TDialect Dialect) : FDriverID(std::move(DriverID)), FDialect(Dialect) {}
    QString DriverID() const override { return FDriverID; }
    std::unique_ptr<TDriverConnection> Connect(const TDriverParams& Params) const override;

private:
    QString FDriverID;
    TDialect FDialect;
};

// Opens a session and learns what the driver can do. Up to the successful connection, failures
// free the handles by hand; after that the connection object owns the clean-up.
std::unique_ptr<TDriverConnection> TOdbcDriver::Connect(const TDriverParams& Params) const {
    const QString Text = odbc::ConnectionString(FDriverID, Params);
    const Integer LoginTimeout = Params.IntValue(QStringLiteral("LoginTimeout"), 0);
    auto S = std::make_shared<TSession>();
    S->DriverID = FDriverID;
    S->Dialect = FDialect;
    S->Password = Params.Value(QStringLiteral("Password"));
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &S->Env))) {
        S->Layer(code::BadParam, QStringLiteral("Não foi possível iniciar o gerenciador ODBC"));
    }
    // Must be set before a connection handle is allocated, as ODBC requires the environment to
    // declare its behaviour first.
    SQLSetEnvAttr(S->Env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, S->Env, &S->Dbc))) {
        SQLFreeHandle(SQL_HANDLE_ENV, S->Env);
        S->Layer(code::BadParam, QStringLiteral("Não foi possível iniciar o gerenciador ODBC"));
    }
    if (LoginTimeout > 0) {
        // Takes effect only if set before connecting. With 0 or no parameter the driver's own
        // default applies.
        SQLSetConnectAttrW(S->Dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(LoginTimeout)), 0);
    }
    SQLRETURN R = SQLDriverConnectW(S->Dbc, nullptr, const_cast<SQLWCHAR*>(W(Text)), SQLSMALLINT(Text.size()), nullptr,
                                    0, nullptr, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(R)) {
        // The message has to be read while the connection handle still exists, hence before the
        // two releases.
        EDriverError E = S->Error(SQL_HANDLE_DBC, S->Dbc, R, "SQLDriverConnect");
        SQLFreeHandle(SQL_HANDLE_DBC, S->Dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, S->Env);
        throw E;
    }
    S->Open = true;
    // Created as soon as the link is open, so that an exception in the calls below destroys it,
    // and its destructor disconnects.
    auto Connection = std::make_unique<TOdbcConnection>(S);
    // The whole transaction handling depends on this: work stays pending until SQLEndTran, be it
    // from End, EndImplicit or ExecuteDirect.
    R = SQLSetConnectAttrW(S->Dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
    S->Check(SQL_HANDLE_DBC, S->Dbc, R, "SQLSetConnectAttr(SQL_ATTR_AUTOCOMMIT)");
    SQLGetInfoW(S->Dbc, SQL_TXN_ISOLATION_OPTION, &S->IsolationOptions, sizeof(S->IsolationOptions), nullptr);
    SQLUINTEGER Current = 0;
    if (SQL_SUCCEEDED(SQLGetConnectAttrW(S->Dbc, SQL_ATTR_TXN_ISOLATION, &Current, 0, nullptr))) {
        // Starting from the driver's current level spares the call in SetIsolation when the first
        // transaction wants the same one.
        S->IsolationSet = Current;
    }
    // The initial values apply when the driver does not answer; statements are then taken to
    // survive the end of a transaction. Dropping them on either commit or rollback is enough to
    // prepare again after both.
    SQLUSMALLINT Commit = SQL_CB_PRESERVE, Rollback = SQL_CB_PRESERVE;
    SQLGetInfoW(S->Dbc, SQL_CURSOR_COMMIT_BEHAVIOR, &Commit, sizeof(Commit), nullptr);
    SQLGetInfoW(S->Dbc, SQL_CURSOR_ROLLBACK_BEHAVIOR, &Rollback, sizeof(Rollback), nullptr);
    S->PreparedSurviveEnd = Commit != SQL_CB_DELETE && Rollback != SQL_CB_DELETE;
    SQLUSMALLINT Has = SQL_FALSE;
    S->DescribeParam = SQL_SUCCEEDED(SQLGetFunctions(S->Dbc, SQL_API_SQLDESCRIBEPARAM, &Has)) && Has == SQL_TRUE;
    SQLUINTEGER GetDataExtensions = 0;
    SQLGetInfoW(S->Dbc, SQL_GETDATA_EXTENSIONS, &GetDataExtensions, sizeof(GetDataExtensions), nullptr);
    // All four abilities are needed to read a bound column again from any row of a set and in any
    // order. If one is missing, texts are not bound and results that contain them are read row by
    // row.
    S->BlockGetData = (GetDataExtensions & SQL_GD_BLOCK) && (GetDataExtensions & SQL_GD_BOUND) &&
                      (GetDataExtensions & SQL_GD_ANY_ORDER) && (GetDataExtensions & SQL_GD_ANY_COLUMN);
    S->PatternEscape = InfoText(S->Dbc, SQL_SEARCH_PATTERN_ESCAPE);
    S->Version = (InfoText(S->Dbc, SQL_DBMS_NAME) + QLatin1Char(' ') + InfoText(S->Dbc, SQL_DBMS_VER)).trimmed();
    return Connection;
}

}  // namespace

// The driver object is created on the first call and lives until the program ends, so the
// reference may be kept. It holds just a name and a dialect; the state of a connection is in its
// session.
const TDriver& OdbcDriver() {
    static const TOdbcDriver Driver(QStringLiteral("ODBC"), TDialect::Odbc);
    return Driver;
}

const TDriver& MSSQLDriver() {
    static const TOdbcDriver Driver(QStringLiteral("MSSQL"), TDialect::MSSQL);
    return Driver;
}

const TDriver& OracleDriver() {
    static const TOdbcDriver Driver(QStringLiteral("Ora"), TDialect::Oracle);
    return Driver;
}

}  // namespace dbdriver
