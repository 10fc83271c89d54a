/*
 * Runs SQLite through its C API behind the driver interface: it opens databases, prepares and
 * executes statements, converts values both ways and lists tables and columns. A connection, its
 * transactions and its statements share one TSession, which holds the handle, the active
 * transaction and the list of statements. A statement goes through Prepare, Execute and FetchInto;
 * columns are described at Prepare, and those without a known declared type get one at Execute
 * from their values. The end of a transaction loses the cursors opened in it. Engine errors become
 * EDriverError before another call can replace SQLite's message.
 */
#include "platform/db/drivers/SQLiteDriver.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/db/FDEscapes.h"
#include "platform/db/drivers/DriverValues.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FmtBcd.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Variant.h"

namespace dbdriver {

namespace {

const QString DriverName = QStringLiteral("SQLite");

class TSQLiteStatement;
class TSQLiteTransaction;

// What a connection and the objects it made share; it outlives the connection object, so they
// can tell that the session is gone.
struct TSession {
    // Null once Disconnect has run; OpenDb turns that into the NotConnected error.
    sqlite3* Db = nullptr;
    // Milliseconds. Start may set the engine's timeout to 0 for one transaction, and Ended
    // restores it from here.
    int BusyTimeout = 10000;
    // Not owned. Start sets it and Ended clears it; the transaction's destructor goes through
    // Ended while it is active, so the pointer does not outlast the object.
    TSQLiteTransaction* Active = nullptr;
    // Not owned: a statement adds itself in its constructor and erases itself in its destructor.
    std::vector<TSQLiteStatement*> Statements;
};
using TSessionPtr = std::shared_ptr<TSession>;

[[noreturn]] void LayerError(Integer Code, const QString& Text) {
    throw EDriverError::Layer(DriverName, Code, Text);
}

// SQLite answers null for a name or type it does not have, such as the declared type of an
// expression; that becomes a null QString, which DeclaredType reads as no type.
QString Utf8(const char* Text) {
    return Text ? QString::fromUtf8(Text) : QString();
}

TFDCommandExceptionKind KindOf(int Code, const QString& Message) {
    // The constraint kinds differ only in the extended part of the code, so they are compared
    // whole before the switch below cuts the code to its low byte. A NOT NULL or CHECK failure
    // matches neither switch and ends as ekOther.
    switch (Code) {
        case SQLITE_CONSTRAINT_UNIQUE:
        case SQLITE_CONSTRAINT_PRIMARYKEY:
            return ekUKViolated;
        case SQLITE_CONSTRAINT_FOREIGNKEY:
            return ekFKViolated;
        default:
            break;
    }
    // The low byte is the primary code: SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xFF gives 5,
    // SQLITE_BUSY.
    switch (Code & 0xFF) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return ekRecordLocked;
        case SQLITE_ERROR:
            // "no such table: t", "no such column: c", "no such savepoint: s" ...
            return Message.startsWith(QLatin1String("no such ")) ? ekObjNotExists : ekOther;
        default:
            return ekOther;
    }
}

// "UNIQUE constraint failed: t.b" names t.b; "no such table: t" names t.
QString ObjectNameOf(int Code, const QString& Message) {
    if ((Code & 0xFF) == SQLITE_CONSTRAINT || Message.startsWith(QLatin1String("no such "))) {
        // What follows the first ": " is taken whole, so a key of two columns gives "t.a, t.b".
        // "FOREIGN KEY constraint failed" has no such mark and gives an empty name.
        const qsizetype At = Message.indexOf(QLatin1String(": "));
        if (At >= 0) {
            return Message.mid(At + 2);
        }
    }
    return QString();
}

// The error of the last call on Db (or of Code alone without a session). Built before anything
// else runs on Db, which would replace the message.
EDriverError EngineError(sqlite3* Db, int Code, const QString& ObjName = QString()) {
    TDriverErrorItem Item;
    Item.ErrorCode = Code;
    // Connect may pass a null Db when SQLite could not allocate a handle; then the code's standard
    // text is used.
    Item.Message = Db ? Utf8(sqlite3_errmsg(Db)) : Utf8(sqlite3_errstr(Code));
    // A name given by the caller wins over one read from the message; Connect gives the path of
    // the database this way.
    Item.ObjName = ObjName.isEmpty() ? ObjectNameOf(Code, Item.Message) : ObjName;
    const TFDCommandExceptionKind Kind = KindOf(Code, Item.Message);
    return EDriverError(DriverName, Kind, {std::move(Item)});
}

// Throws instead of returning null, so callers use the result without a check of their own; some
// call it for that check alone.
sqlite3* OpenDb(const TSession& Session) {
    if (!Session.Db) {
        LayerError(code::NotConnected, QStringLiteral("A conexão não está aberta"));
    }
    return Session.Db;
}

// Statements the driver runs itself (no values pasted in).
void Run(sqlite3* Db, const char* SQL) {
    const int Rc = sqlite3_exec(Db, SQL, nullptr, nullptr, nullptr);
    if (Rc != SQLITE_OK) {
        throw EngineError(Db, Rc);
    }
}

// The UTF-8 of an SQL text, its escapes expanded, refused with a NUL (SQLite would end the text
// there) or beyond SQLite's statement length.
QByteArray SQLText(sqlite3* Db, const QString& SQL) {
    CheckStatementText(DriverName, SQL);
    QByteArray Text = ExpandEscapes(SQL, DriverName).Text.toUtf8();
    // The -1 asks for the limit without changing it. The limit is an int, so a text that passes
    // also fits the int lengths that the prepare calls take.
    if (Text.size() > sqlite3_limit(Db, SQLITE_LIMIT_SQL_LENGTH, -1)) {
        LayerError(code::StatementState, QStringLiteral("O texto do comando é longo demais"));
    }
    return Text;
}

// Indexed by a column's Scale and by a digit count in ReadBcd. It must reach the largest scale
// DeclaredType and SavedType can give, which rtl::MaxFMTBcdDigits bounds; raising that constant
// means extending this table.
constexpr double Pow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11, 1e12,
                            1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22, 1e23, 1e24, 1e25,
                            1e26, 1e27, 1e28, 1e29, 1e30, 1e31, 1e32, 1e33, 1e34, 1e35, 1e36, 1e37, 1e38};

using values::DotSettings;
using values::IsoText;
using values::TypeName;
using values::TCursorState;
using values::TRowWriter;

// --- Dates as ISO 8601 text ---------------------------------------------------------------------

// ISO 8601 text as SQLite's date functions write it, read from its UTF-8 bytes.
// The day of the last date read (Key: yyyymmdd), so that dates of one day encode it once.
struct TDayCache {
    // No date has this key: four digits of year and two each of month and day give at most
    // 99999999.
    unsigned Key = ~0u;
    TDateTime Day = 0;
};

// Reads one value and is then thrown away. Read tries the fixed layout first; when ReadFull fails
// it has not moved FPos, so the general path starts again from the same character.
class TIsoReader : public values::TIsoScanner {
public:
    TIsoReader(const char* Text, int Size, TDayCache& Days) : TIsoScanner(Text, Text + Size), FDays(Days) {
        while (FPos < FEnd && *FPos == ' ') {
            ++FPos;
        }
        // Spaces at the end go here because Read refuses whatever is left after the value.
        while (FEnd > FPos && FEnd[-1] == ' ') {
            --FEnd;
        }
    }

    // "yyyy-mm-dd", "yyyy-mm-dd hh:nn[:ss[.fff]]" (or 'T' between them), "hh:nn[:ss[.fff]]"; a
    // trailing 'Z' is allowed; the fraction is cut to milliseconds.
    bool Read(TDateTime& Value) {
        // The part that the text lacks stays 0: a date alone is midnight, and a time alone falls
        // on day 0.
        TDateTime Date = 0;
        TDateTime Time = 0;
        if (ReadFull(Date, Time)) {
            // The usual form, read at its fixed places.
        } else if (FEnd - FPos >= 3 && FPos[2] == ':') {
            if (!ReadTime(Time)) {
                return false;
            }
        } else {
            Word Y = 0, Mo = 0, D = 0;
            if (!Digits(4, Y) || !Skip('-') || !Digits(2, Mo) || !Skip('-') || !Digits(2, D) ||
                !EncodeDay(Y, Mo, D, Date)) {
                return false;
            }
            // A separator must be followed by a time, so "2024-05-01T" is refused. A date followed
            // only by spaces passes, since the constructor has cut them.
            if ((Skip(' ') || Skip('T')) && !ReadTime(Time)) {
                return false;
            }
        }
        // The result is dropped because the 'Z' is optional; it is not converted to local time.
        Skip('Z');
        if (!AtEnd()) {
            return false;
        }
        Value = Join(Date, Time);
        return true;
    }

private:
    // "yyyy-mm-dd hh:nn:ss" or "yyyy-mm-dd hh:nn:ss.zzz" (or 'T' between them) and nothing else.
    bool ReadFull(TDateTime& Date, TDateTime& Time) {
        const std::ptrdiff_t Size = FEnd - FPos;
        const char* P = FPos;
        // The size is tested first: it is what makes the fixed positions readable, up to P[18] for
        // 19 characters and P[22] for 23.
        if ((Size != 19 && Size != 23) || P[4] != '-' || P[7] != '-' || (P[10] != ' ' && P[10] != 'T') ||
            P[13] != ':' || P[16] != ':' || (Size == 23 && P[19] != '.')) {
            return false;
        }
        const auto Number = [P](int At, int Count, Word& Value) {
            unsigned N = 0;
            for (int I = At; I < At + Count; ++I) {
                // Unsigned on purpose: a character below '0' wraps to a huge number, so the one
                // comparison with 9 refuses both sides. '/' is 47, and 47 - 48 becomes 4294967295.
                const unsigned Digit = static_cast<unsigned char>(P[I]) - unsigned('0');
                if (Digit > 9) {
                    return false;
                }
                N = N * 10 + Digit;
            }
            Value = static_cast<Word>(N);
            return true;
        };
        Word Y = 0, Mo = 0, D = 0, H = 0, Mi = 0, Sec = 0, Ms = 0;
        if (!Number(0, 4, Y) || !Number(5, 2, Mo) || !Number(8, 2, D) || !Number(11, 2, H) ||
            !Number(14, 2, Mi) || !Number(17, 2, Sec) || (Size == 23 && !Number(20, 3, Ms))) {
            return false;
        }
        if (!EncodeDay(Y, Mo, D, Date) || !rtl::TryEncodeTime(H, Mi, Sec, Ms, Time)) {
            return false;
        }
        // The text is used up, so Read finds nothing left over after the value.
        FPos = FEnd;
        return true;
    }
    // Encodes a date or reuses the last one. 2024-05-01 has the key 20240501; the next row of that
    // day takes the stored value without encoding. Only a date that did encode is stored, so a
    // match needs no second validation. The callers read at most two digits of month and day, so
    // two dates do not share a key.
    bool EncodeDay(Word Y, Word Mo, Word D, TDateTime& Date) {
        const unsigned Key = unsigned(Y) * 10000 + unsigned(Mo) * 100 + D;
        if (Key == FDays.Key) {
            Date = FDays.Day;
            return true;
        }
        if (!rtl::TryEncodeDate(Y, Mo, D, Date)) {
            return false;
        }
        FDays = {Key, Date};
        return true;
    }
    // Hours and minutes are required, seconds optional, and a fraction is read only after seconds:
    // "10:30" and "10:30:15.25" are read, while "10:30.5" leaves ".5" over and Read refuses it.
    bool ReadTime(TDateTime& Time) {
        Word H = 0, Mi = 0, Sec = 0, Ms = 0;
        if (!Digits(2, H) || !Skip(':') || !Digits(2, Mi)) {
            return false;
        }
        if (Skip(':')) {
            if (!Digits(2, Sec)) {
                return false;
            }
            if (Skip('.') && !Fraction(Ms)) {
                return false;
            }
        }
        return rtl::TryEncodeTime(H, Mi, Sec, Ms, Time);
    }

    // Belongs to the statement, not to the reader, so the cached day lasts from one row to the
    // next.
    TDayCache& FDays;
};

// --- Declared types -----------------------------------------------------------------------------

struct TDeclaredType {
    TFDDataType Type = dtUnknown;  // dtUnknown: taken from the data
    Integer Size = 0;
    Integer Precision = 0;
    Integer Scale = 0;
    bool FixedLen = false;
};

// The comparison is exact: the names listed must be in upper case with single spaces, the form
// DeclaredType brings a declaration to.
bool OneOf(const QString& Name, std::initializer_list<const char*> Names) {
    return std::any_of(Names.begin(), Names.end(), [&](const char* N) { return Name == QLatin1String(N); });
}

// Splits a declaration into a name and its arguments, then tests exact names before parts of
// names: " varchar( 20 ) " gives VARCHAR with 20, a dtWideString of size 20. Text after the
// closing parenthesis is ignored. The part tests keep SQLite's order, INT first, so "INT UNSIGNED"
// and even "FLOATING POINT" become dtInt64.
TDeclaredType DeclaredType(const QString& Declared) {
    TDeclaredType T;
    const QString Upper = Declared.trimmed().toUpper();
    const qsizetype Open = Upper.indexOf(u'(');
    const QString Name = (Open < 0 ? Upper : Upper.left(Open)).simplified();
    std::vector<Integer> Args;
    if (Open >= 0) {
        const qsizetype Close = Upper.indexOf(u')', Open);
        // Without a closing parenthesis the rest of the text is taken as arguments.
        for (const QString& Arg : Upper.mid(Open + 1, Close < 0 ? -1 : Close - Open - 1).split(u',')) {
            bool Ok = false;
            const Integer V = Arg.trimmed().toInt(&Ok);
            // An argument that is no number keeps its place as -1, so the count stays right and
            // the range tests below refuse it. VARCHAR(MAX) thus has no length and becomes
            // dtWideMemo.
            Args.push_back(Ok ? V : -1);
        }
    }
    // A length needs exactly one positive argument; with two, or with 0, the column counts as
    // unlimited.
    const Integer Length = Args.size() == 1 && Args[0] > 0 ? Args[0] : 0;

    if (Name.isEmpty()) {
        return T;
    }
    if (OneOf(Name, {"BOOLEAN", "BOOL", "BIT", "LOGICAL"})) {
        T.Type = dtBoolean;
    } else if (OneOf(Name, {"TINYINT", "SHORTINT"})) {
        T.Type = dtSByte;
    } else if (OneOf(Name, {"SMALLINT", "INT2"})) {
        T.Type = dtInt16;
    } else if (OneOf(Name, {"INT", "INTEGER", "MEDIUMINT", "INT4"})) {
        T.Type = dtInt32;
    } else if (OneOf(Name, {"BIGINT", "INT8", "INT64", "UNSIGNED BIG INT"})) {
        T.Type = dtInt64;
    } else if (OneOf(Name, {"REAL", "FLOAT", "DOUBLE", "DOUBLE PRECISION"})) {
        T.Type = dtDouble;
    } else if (OneOf(Name, {"MONEY", "SMALLMONEY", "CURRENCY"})) {
        T.Type = dtCurrency;
    } else if (OneOf(Name, {"NUMERIC", "DECIMAL", "DEC"})) {
        const Integer P = Args.empty() ? 0 : Args[0];
        const Integer S = Args.size() > 1 ? Args[1] : 0;
        // DECIMAL(18,4) becomes dtBCD and DECIMAL(19,4) dtFmtBCD, while DECIMAL(10) has scale 0. A
        // bare NUMERIC has P = 0, and DECIMAL(4,6) has more decimals than digits; both become
        // dtDouble. The limits also keep Scale inside the Pow10 table.
        if (P >= 1 && P <= rtl::MaxFMTBcdDigits && S >= 0 && S <= P && Args.size() <= 2) {
            T.Type = P <= 18 ? dtBCD : dtFmtBCD;
            T.Precision = P;
            T.Scale = S;
        } else {
            T.Type = dtDouble;  // no exact declaration: SQLite keeps integers and reals
        }
    } else if (Name == QLatin1String("DATE")) {
        T.Type = dtDate;
    } else if (Name == QLatin1String("TIME")) {
        T.Type = dtTime;
    } else if (Name == QLatin1String("DATETIME")) {
        T.Type = dtDateTime;
    } else if (Name == QLatin1String("TIMESTAMP")) {
        T.Type = dtDateTimeStamp;
    } else if (OneOf(Name, {"CHAR", "CHARACTER", "NCHAR", "NATIVE CHARACTER"})) {
        T.Type = Length > 0 ? dtWideString : dtWideMemo;
        T.Size = Length;
        T.FixedLen = Length > 0;
    } else if (OneOf(Name, {"VARCHAR", "NVARCHAR", "VARCHAR2", "NVARCHAR2", "CHARACTER VARYING",
                            "VARYING CHARACTER"})) {
        T.Type = Length > 0 ? dtWideString : dtWideMemo;
        T.Size = Length;
    } else if (OneOf(Name, {"TEXT", "CLOB", "MEMO", "NTEXT", "LONGTEXT", "MEDIUMTEXT"})) {
        T.Type = dtWideMemo;
    } else if (OneOf(Name, {"BINARY", "VARBINARY"})) {
        T.Type = Length > 0 ? dtByteString : dtBlob;
        T.Size = Length;
        T.FixedLen = Length > 0 && Name == QLatin1String("BINARY");
    } else if (OneOf(Name, {"BLOB", "IMAGE", "LONGBLOB", "BYTEA"})) {
        T.Type = dtBlob;
    } else if (Name.contains(QLatin1String("INT"))) {
        // Other names by SQLite's own affinity rules.
        T.Type = dtInt64;
    } else if (Name.contains(QLatin1String("CHAR")) || Name.contains(QLatin1String("CLOB")) ||
               Name.contains(QLatin1String("TEXT"))) {
        T.Type = Length > 0 ? dtWideString : dtWideMemo;
        T.Size = Length;
    } else if (Name.contains(QLatin1String("BLOB"))) {
        T.Type = dtBlob;
    } else if (Name.contains(QLatin1String("REAL")) || Name.contains(QLatin1String("FLOA")) ||
               Name.contains(QLatin1String("DOUB"))) {
        T.Type = dtDouble;
    }
    // A name that no test knows leaves dtUnknown here, so its column is typed from its values just
    // like an expression.
    return T;
}

// --- Transactions and statements ----------------------------------------------------------------

class TSQLiteTransaction final : public TDriverTransaction {
public:
    explicit TSQLiteTransaction(TSessionPtr Session) : FSession(std::move(Session)) {}
    ~TSQLiteTransaction() override;

    void Start(const TTransactionOptions& Options) override;
    void Commit() override { Finish("COMMIT"); }
    void Rollback() override { Finish("ROLLBACK"); }
    // Whether a transaction is active is kept in the session and not in the object, so two objects
    // of one connection cannot both be active.
    bool Active() const override { return FSession->Active == this; }
    const TTransactionOptions& Options() const override { return FOptions; }
    void Savepoint(const QString& Name) override { RunNamed("SAVEPOINT ", Name); }
    void RollbackToSavepoint(const QString& Name) override { RunNamed("ROLLBACK TO ", Name); }
    void ReleaseSavepoint(const QString& Name) override { RunNamed("RELEASE ", Name); }

    const TSession* Session() const { return FSession.get(); }
    // The transaction is over, however it ended: its cursors are lost and, while the session is
    // open, the connection's settings come back.
    void Ended();

private:
    void Finish(const char* SQL);
    void RunNamed(const char* Verb, const QString& Name);
    void CheckActive() const;
    void LoseCursors();

    TSessionPtr FSession;
    // Kept after Start because Ended needs ReadOnly to know whether to switch query_only off.
    TTransactionOptions FOptions;
};

// After an error: SQLite may have rolled the transaction back by itself.
void SyncAfterError(TSession& Session) {
    // Autocommit is back on when the engine holds no transaction. SQLite may roll back by itself
    // on errors such as a full disk; without this step the session would go on believing in a
    // transaction that is gone.
    if (Session.Active && Session.Db && sqlite3_get_autocommit(Session.Db)) {
        Session.Active->Ended();
    }
}

// After a statement ran: SQL written by the caller may have begun or ended a transaction.
void CheckTransactionControl(TSession& Session) {
    // Compares the engine's view with the session's. They differ only when the SQL just run
    // contained a BEGIN, COMMIT, ROLLBACK or the like. The handle must be open.
    const bool InTransaction = !sqlite3_get_autocommit(Session.Db);
    if (InTransaction == (Session.Active != nullptr)) {
        return;
    }
    if (InTransaction) {
        // A transaction the caller's SQL began has no object to end it, so it is rolled back at
        // once.
        sqlite3_exec(Session.Db, "ROLLBACK", nullptr, nullptr, nullptr);
    } else {
        // Here the engine has already ended the transaction. Its outcome stands: after a COMMIT in
        // the caller's SQL the work is stored although the error below is raised.
        Session.Active->Ended();
    }
    LayerError(code::TransactionState,
               QStringLiteral("Início e fim de transação devem passar pelo objeto de transação do driver"));
}

// The order matters: the error is built first, because the reset and whatever SyncAfterError runs
// can replace SQLite's message. The reset comes before the sync so that the failed statement is no
// longer running when the transaction's settings are restored. A caller with an open cursor sets
// FState before calling.
[[noreturn]] void Fail(TSession& Session, int Code, sqlite3_stmt* Stmt = nullptr) {
    EDriverError E = EngineError(Session.Db, Code);
    if (Stmt) {
        sqlite3_reset(Stmt);
    }
    SyncAfterError(Session);
    throw E;
}

TSQLiteTransaction& TransactionOf(const TSession& Session, TDriverTransaction& Transaction) {
    return values::OwnTransaction<TSQLiteTransaction>(DriverName, Session, Transaction);
}

class TSQLiteStatement final : public TDriverStatement {
public:
    explicit TSQLiteStatement(TSessionPtr Session) : FSession(std::move(Session)) {
        FSession->Statements.push_back(this);
    }
    ~TSQLiteStatement() override {
        // After Disconnect, FStmt is null and finalizing it does nothing. While the session is
        // open this releases the statement before it leaves the list.
        DropSaved();
        sqlite3_finalize(FStmt);
        std::erase(FSession->Statements, this);
    }

    void Prepare(const QString& SQL, TDriverTransaction* Transaction) override;
    void Unprepare() override;
    bool Prepared() const override { return FStmt != nullptr; }
    Int64 Execute(TDriverTransaction& Transaction, const std::vector<TParamValue>& Values,
                  const TExecuteOptions& Options) override;
    bool CursorOpen() const override { return FState == TCursorState::Open; }
    Integer FetchInto(std::vector<TRecordValues>& Rows, std::size_t From, Integer MaxRows) override;
    void CloseCursor() override;

    // The transaction of the open cursor, if any.
    const TSQLiteTransaction* CursorTransaction() const {
        // Null for a cursor that has ended, was closed or is already lost, so LoseCursors passes
        // over it.
        return FState == TCursorState::Open ? FTransaction : nullptr;
    }
    void LoseCursor();
    // The session closes: the statement is finalized.
    void Detach();

private:
    void Describe();
    // Rows: how many rows it may read ahead (0: all).
    void TypeFromData(std::size_t Rows);
    // Reads up to Rows rows of the cursor (0: all) from the current one on into FSaved; the
    // statement is then on the next row, or reset at the end.
    void SaveRows(std::size_t Rows);
    void DropSaved();
    // The column's type over its values in FSaved: the first number or null leaves it open.
    TFDDataType SavedType(int Column, Integer& Precision, Integer& Scale) const;
    void Bind(Integer Index, const TParamValue& Param);
    // The column's value V of the current row (its storage class Storage) into Slot, in place
    // where Slot holds its type.
    void ReadValue(QVariant& Slot, int Column, sqlite3_value* V, int Storage) const;
    Int64 ReadInteger(int Column, sqlite3_value* V, int Storage) const;
    double ReadDouble(int Column, sqlite3_value* V, int Storage) const;
    TBcd ReadBcd(int Column, sqlite3_value* V, int Storage) const;
    TDateTime ReadDate(int Column, sqlite3_value* V, int Storage) const;
    QString ReadText(sqlite3_value* V) const;
    [[noreturn]] void BadValue(int Column, sqlite3_value* V) const;

    TSessionPtr FSession;
    // Null while nothing is prepared; Prepare sets it only after the whole text has been accepted.
    sqlite3_stmt* FStmt = nullptr;
    TCursorState FState = TCursorState::Closed;
    // Set while a cursor is open and cleared with it. It is compared by address and not followed.
    const TSQLiteTransaction* FTransaction = nullptr;
    // One flag a column, set where the declaration gave no type; such a column is typed anew at
    // each Execute.
    std::vector<bool> FFromData;
    // The rows read ahead at Execute (row by row, a copy of each value), the next one to fetch,
    // and whether the statement has rows after them.
    std::vector<sqlite3_value*> FSaved;
    // Counts rows, not values: the row starts at FSavedAt times the number of columns in FSaved.
    std::size_t FSavedAt = 0;
    bool FRowsAfterSaved = false;
    // Mutable because the const reading methods update it while they read dates.
    mutable TDayCache FDays;
};

TSQLiteTransaction::~TSQLiteTransaction() {
    // An active transaction implies an open handle, since Disconnect ends the active one. The
    // result of the rollback is ignored: a destructor has nobody to report it to, and Ended must
    // run either way.
    if (Active()) {
        LoseCursors();
        sqlite3_exec(FSession->Db, "ROLLBACK", nullptr, nullptr, nullptr);
        Ended();
    }
}

void TSQLiteTransaction::LoseCursors() {
    for (TSQLiteStatement* Statement : FSession->Statements) {
        // Only this transaction's cursors go. LoseCursor does not change the session's list, so
        // walking it here holds.
        if (Statement->CursorTransaction() == this) {
            Statement->LoseCursor();
        }
    }
}

void TSQLiteTransaction::CheckActive() const {
    if (!Active()) {
        values::InactiveTransaction(DriverName);
    }
}

void TSQLiteTransaction::Start(const TTransactionOptions& Options) {
    sqlite3* Db = OpenDb(*FSession);
    if (Active()) {
        LayerError(code::TransactionState, QStringLiteral("A transação já está ativa"));
    }
    if (FSession->Active) {
        LayerError(code::TransactionState,
                   QStringLiteral("Já há uma transação ativa nesta conexão (o SQLite tem uma por conexão)"));
    }
    FOptions = Options;
    // With Wait off a locked database fails at once instead of after BusyTimeout. The setting
    // belongs to the connection and lasts until Ended puts the usual value back.
    sqlite3_busy_timeout(Db, Options.Wait ? FSession->BusyTimeout : 0);
    try {
        // A plain BEGIN is deferred: SQLite takes its locks at the first read or write, so a busy
        // database usually shows in a later statement and not here.
        Run(Db, "BEGIN");
        FSession->Active = this;
        if (Options.ReadOnly) {
            Run(Db, "PRAGMA query_only = 1");
        }
    } catch (...) {
        if (!sqlite3_get_autocommit(Db)) {
            sqlite3_exec(Db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        // Called even if Active was not set yet, for the busy timeout changed above.
        Ended();
        throw;
    }
}

// The common end for Finish, a failed Start, the destructor, Disconnect, and the two checks that
// find the engine's transaction gone. It runs no COMMIT or ROLLBACK itself; the engine's side is
// settled by the caller. Disconnect calls it with a null handle, and the settings are then left
// alone.
void TSQLiteTransaction::Ended() {
    if (FSession->Active == this) {
        FSession->Active = nullptr;
    }
    LoseCursors();
    if (FSession->Db) {
        sqlite3_busy_timeout(FSession->Db, FSession->BusyTimeout);
        // Left on, query_only would make the writes of the next transaction fail.
        if (FOptions.ReadOnly) {
            sqlite3_exec(FSession->Db, "PRAGMA query_only = 0", nullptr, nullptr, nullptr);
        }
    }
}

void TSQLiteTransaction::Finish(const char* SQL) {
    CheckActive();
    sqlite3* Db = FSession->Db;
    // The cursors are reset before the command runs, so a COMMIT that fails leaves the transaction
    // open but its cursors are lost all the same.
    LoseCursors();
    const int Rc = sqlite3_exec(Db, SQL, nullptr, nullptr, nullptr);
    if (Rc != SQLITE_OK) {
        // A COMMIT that failed (a deferred foreign key, a busy database) leaves the
        // transaction open for another try or a rollback.
        EDriverError E = EngineError(Db, Rc);
        // Ends the transaction object too if the engine rolled back on its own; otherwise it stays
        // active and Commit or Rollback can be called again.
        SyncAfterError(*FSession);
        throw E;
    }
    Ended();
}

void TSQLiteTransaction::RunNamed(const char* Verb, const QString& Name) {
    CheckActive();
    // The name is pasted into the command without quotes, so this check has to come before the
    // text is built.
    CheckSavepointName(DriverName, Name);
    const QByteArray SQL = QByteArray(Verb) + Name.toLatin1();
    const int Rc = sqlite3_exec(FSession->Db, SQL.constData(), nullptr, nullptr, nullptr);
    if (Rc != SQLITE_OK) {
        Fail(*FSession, Rc);
    }
}

// Leaves the statement as if nothing had been prepared, but still in the session's list.
// Disconnect relies on it to finalize each statement before the handle closes; a later Prepare
// then stops at OpenDb.
void TSQLiteStatement::Detach() {
    DropSaved();
    sqlite3_finalize(FStmt);
    FStmt = nullptr;
    FState = TCursorState::Closed;
    FTransaction = nullptr;
    FColumns.clear();
    FParams.clear();
}

void TSQLiteStatement::Unprepare() {
    Detach();
}

// The old statement is dropped before the new text is looked at, so a Prepare that fails leaves
// nothing prepared. The transaction is not needed: SQLite compiles a statement without one.
void TSQLiteStatement::Prepare(const QString& SQL, TDriverTransaction* /*Transaction*/) {
    sqlite3* Db = OpenDb(*FSession);
    Unprepare();
    FFetchTypes.clear();
    const QByteArray Text = SQLText(Db, SQL);
    const char* End = Text.constData() + Text.size();
    const char* Tail = nullptr;
    sqlite3_stmt* Stmt = nullptr;
    // Compiles the first command only and leaves Tail just after it. The persistent flag tells
    // SQLite that the statement will be kept and run again.
    int Rc = sqlite3_prepare_v3(Db, Text.constData(), static_cast<int>(Text.size()),
                                SQLITE_PREPARE_PERSISTENT, &Stmt, &Tail);
    if (Rc != SQLITE_OK) {
        throw EngineError(Db, Rc);
    }
    // SQLite reports success with no statement for a text of blanks and comments.
    if (!Stmt) {
        LayerError(code::StatementState, QStringLiteral("O texto do comando está vazio"));
    }
    // Anything but blanks and comments after the first statement is a second one.
    sqlite3_stmt* Next = nullptr;
    // "SELECT 1; -- end" yields no statement and passes. A rest that does not compile counts as a
    // second command too: in "CREATE TABLE t(a); INSERT INTO t VALUES(1)" the INSERT fails here
    // because t does not exist yet.
    Rc = sqlite3_prepare_v3(Db, Tail, static_cast<int>(End - Tail), 0, &Next, nullptr);
    if (Rc != SQLITE_OK || Next) {
        sqlite3_finalize(Next);
        sqlite3_finalize(Stmt);
        LayerError(code::StatementState,
                   QStringLiteral("O texto tem mais de um comando; a execução direta o aceita"));
    }
    FStmt = Stmt;
    Describe();
}

// Fills FColumns, FFromData and FParams from the compiled statement, without running it. Execute
// later completes the columns flagged in FFromData.
void TSQLiteStatement::Describe() {
    sqlite3* Db = FSession->Db;
    const int Count = sqlite3_column_count(FStmt);
    FColumns.assign(Count, TColumnDesc());
    FFromData.assign(Count, false);
    for (int I = 0; I < Count; ++I) {
        TColumnDesc& C = FColumns[I];
        C.Name = Utf8(sqlite3_column_name(FStmt, I));
        const TDeclaredType T = DeclaredType(Utf8(sqlite3_column_decltype(FStmt, I)));
        C.DataType = T.Type;
        C.Size = T.Size;
        C.Precision = T.Precision;
        C.Scale = T.Scale;
        C.FixedLen = T.FixedLen;
        FFromData[I] = T.Type == dtUnknown;
        // These calls need an SQLite built with SQLITE_ENABLE_COLUMN_METADATA. They see through
        // aliases: in SELECT a AS x FROM t the column's name is x and its origin t.a. An
        // expression has no origin and gives nulls.
        const char* Schema = sqlite3_column_database_name(FStmt, I);
        const char* Table = sqlite3_column_table_name(FStmt, I);
        const char* Column = sqlite3_column_origin_name(FStmt, I);
        if (Table && Column) {
            C.OriginTable = Utf8(Table);
            C.OriginColumn = Utf8(Column);
            int NotNull = 0;
            int PrimaryKey = 0;
            // If the lookup fails, as it does for a column of a view, Nullable and InKey keep
            // their defaults and Prepare goes on.
            if (sqlite3_table_column_metadata(Db, Schema, Table, Column, nullptr, nullptr, &NotNull,
                                              &PrimaryKey, nullptr) == SQLITE_OK) {
                C.Nullable = NotNull == 0;
                C.InKey = PrimaryKey != 0;
            }
        } else {
            C.ReadOnly = true;
        }
    }
    // The count is the highest parameter number, so a text with only "?3" has three entries, two
    // of them unnamed. A name used twice, as :A and :A, is one parameter.
    const int ParamCount = sqlite3_bind_parameter_count(FStmt);
    FParams.assign(std::max(ParamCount, 0), TParamDesc());
    for (int I = 0; I < ParamCount; ++I) {
        // ":A", "@A", "$A", "?3": the name without its marker; none for a bare '?'.
        const char* Name = sqlite3_bind_parameter_name(FStmt, I + 1);
        if (Name && *Name) {
            FParams[I].Name = Utf8(Name + 1);
        }
    }
}

// Columns without a declared type take a type that holds all their values. SQLite types values,
// not expressions: a first row of text or bytes settles it; a number or a null leaves it open, and
// then the rows are read ahead (Rows of them at most) and every value read counts (SavedType).
void TSQLiteStatement::TypeFromData(std::size_t Rows) {
    const int Count = static_cast<int>(FColumns.size());
    bool Open = false;
    for (int I = 0; I < Count; ++I) {
        if (!FFromData[I]) {
            continue;
        }
        // Without a row, every such column counts as null and ends as dtWideMemo.
        const int Storage = FState == TCursorState::Open ? sqlite3_column_type(FStmt, I) : SQLITE_NULL;
        FColumns[I].DataType = Storage == SQLITE_BLOB ? dtBlob : dtWideMemo;
        // One undecided column is enough to read ahead for the whole row, because the statement
        // cannot step back to give the other columns again.
        Open = Open || (FState == TCursorState::Open && Storage != SQLITE_TEXT && Storage != SQLITE_BLOB);
    }
    if (!Open) {
        return;
    }
    SaveRows(Rows);
    for (int I = 0; I < Count; ++I) {
        // The first saved row is the one looked at above; SaveRows keeps at least that row, since
        // the cursor is open here. Columns that it settled as text or bytes keep their type.
        const int Storage = sqlite3_value_type(FSaved[I]);
        if (FFromData[I] && Storage != SQLITE_TEXT && Storage != SQLITE_BLOB) {
            TColumnDesc& C = FColumns[I];
            C.DataType = SavedType(I, C.Precision, C.Scale);
        }
    }
}

// Numbers only: dtInt64 when all are integers; with reals dtDouble, or dtFmtBCD of 38 digits
// when an integer is beyond the 53 bits a double holds exactly. The first text or bytes after
// the numbers: dtWideMemo or dtBlob, which hold them all. Nulls only: dtWideMemo.
TFDDataType TSQLiteStatement::SavedType(int Column, Integer& Precision, Integer& Scale) const {
    // 2 to the 53rd, 9007199254740992: beyond it a double skips some integers.
    constexpr sqlite3_int64 Exact = sqlite3_int64(1) << 53;
    const std::size_t Count = FColumns.size();
    bool Any = false;
    bool Reals = false;
    bool Wide = false;
    // FSaved lies row by row, so a column is read in steps of Count: column 1 of 3 is at 1, 4, 7
    // and so on.
    for (std::size_t At = static_cast<std::size_t>(Column); At < FSaved.size(); At += Count) {
        sqlite3_value* V = FSaved[At];
        switch (sqlite3_value_type(V)) {
            case SQLITE_INTEGER: {
                const sqlite3_int64 L = sqlite3_value_int64(V);
                Wide = Wide || L > Exact || L < -Exact;
                break;
            }
            case SQLITE_FLOAT:
                Reals = true;
                break;
            case SQLITE_TEXT:
                return dtWideMemo;
            case SQLITE_BLOB:
                return dtBlob;
            default:
                // Goes on with the next row without setting Any, so a null has no say in the type.
                continue;
        }
        Any = true;
    }
    if (!Any) {
        return dtWideMemo;
    }
    if (!Reals) {
        return dtInt64;
    }
    // Values 1, null and 2.5 give dtDouble; 9007199254740993 and 0.5 go on to dtFmtBCD, since a
    // double would turn the integer into 9007199254740992.
    if (!Wide) {
        return dtDouble;
    }
    // 19 digits hold any 64-bit integer; the reals keep up to 19 decimals of their 15 digits (one
    // beyond what a TBcd holds then raises 107 when it is read).
    int Decimals = 0;
    for (std::size_t At = static_cast<std::size_t>(Column); At < FSaved.size(); At += Count) {
        if (sqlite3_value_type(FSaved[At]) == SQLITE_FLOAT) {
            // A real that cannot become a TBcd throws here; it is skipped, so it adds no decimals
            // and does not stop the others from counting.
            try {
                Decimals = std::max<int>(Decimals, rtl::DoubleToBcd(sqlite3_value_double(FSaved[At])).Scale);
            } catch (const Exception&) {
            }
        }
    }
    Precision = rtl::MaxFMTBcdDigits;
    // Nineteen of the digits are kept for the integer part, which leaves at most 19 decimals; with
    // fewer in the data, Scale is the largest number found.
    Scale = std::min(Decimals, rtl::MaxFMTBcdDigits - 19);
    return dtFmtBCD;
}

// Expects the statement on a row, as the step in Execute leaves it, and copies that row before it
// steps.
void TSQLiteStatement::SaveRows(std::size_t Rows) {
    const int Count = static_cast<int>(FColumns.size());
    int Rc = SQLITE_ROW;
    for (std::size_t Saved = 0; Rc == SQLITE_ROW && (Rows == 0 || Saved < Rows); ++Saved) {
        for (int I = 0; I < Count; ++I) {
            // The value that SQLite hands out is overwritten by the next step, so a copy is made.
            // FSaved owns it until DropSaved frees it.
            sqlite3_value* Copy = sqlite3_value_dup(sqlite3_column_value(FStmt, I));
            if (!Copy) {
                DropSaved();
                throw std::bad_alloc();
            }
            FSaved.push_back(Copy);
        }
        Rc = sqlite3_step(FStmt);
    }
    if (Rc != SQLITE_DONE && Rc != SQLITE_ROW) {
        DropSaved();
        // The state changes before Fail because Fail may end the transaction, and that would
        // otherwise mark this cursor as lost.
        FState = TCursorState::Closed;
        FTransaction = nullptr;
        Fail(*FSession, Rc, FStmt);
    }
    // With three rows and Rows = 2, two are saved and the statement waits on the third, so this is
    // true. With Rows = 3 the last step finds the end and it is false.
    FRowsAfterSaved = Rc == SQLITE_ROW;
    if (!FRowsAfterSaved) {
        // Resetting ends the statement's read in the engine. FState stays Open, because the saved
        // rows are still to be fetched.
        sqlite3_reset(FStmt);
    }
}

// Does nothing when no rows are saved, so the closing paths can call it without a test.
void TSQLiteStatement::DropSaved() {
    for (sqlite3_value* V : FSaved) {
        sqlite3_value_free(V);
    }
    FSaved.clear();
    FSavedAt = 0;
}

// Past the saved rows, expressions read in the type they took (a real in an integer column
// raises 107); a caller that fetches all has them all read ahead.
constexpr std::size_t ReadAheadRows = 10000;

void TSQLiteStatement::Bind(Integer Index, const TParamValue& Param) {
    const QVariant& V = Param.Value;
    // SQLite numbers parameters from 1, the value list from 0.
    const int At = Index + 1;
    int Rc = SQLITE_OK;
    // A null is bound as NULL whatever the parameter's type, before any conversion is tried.
    if (rtl::VarIsNull(V) || rtl::VarIsEmpty(V)) {
        Rc = sqlite3_bind_null(FStmt, At);
    } else {
        // Without a given type the value's own type decides how it is bound.
        const TFDDataType Type =
            Param.DataType == dtUnknown ? values::DataTypeOf(DriverName, At, V) : Param.DataType;
        try {
            switch (Type) {
                case dtBoolean:
                    Rc = sqlite3_bind_int(FStmt, At, rtl::VarToBool(V) ? 1 : 0);
                    break;
                case dtSByte:
                case dtInt16:
                case dtInt32:
                case dtInt64:
                case dtByte:
                case dtUInt16:
                case dtUInt32:
                case dtUInt64:
                    Rc = sqlite3_bind_int64(FStmt, At, rtl::VarToInt64(V));
                    break;
                case dtSingle:
                case dtDouble:
                case dtExtended:
                    Rc = sqlite3_bind_double(FStmt, At, rtl::VarToDouble(V));
                    break;
                case dtCurrency: {
                    const Currency C = rtl::VarToCurrency(V);
                    // A whole amount goes in as an integer, which is exact at any size: 12.0000 is
                    // stored as 12, while 12.5 becomes a real.
                    Rc = C.Raw() % Currency::Scale == 0
                             ? sqlite3_bind_int64(FStmt, At, C.Raw() / Currency::Scale)
                             : sqlite3_bind_double(FStmt, At, C.ToDouble());
                    break;
                }
                case dtBCD:
                case dtFmtBCD: {
                    // Whole numbers as integers, up to 15 digits as reals, longer ones as exact text.
                    const TBcd B = rtl::VarAsType(V, rtl::varFMTBcd).value<TBcd>();
                    // 18 digits fit any sign of a 64-bit integer, and a double keeps 15 decimal
                    // digits. So 12.50 goes in as a real, while 123456789012345.67, with 17
                    // digits, goes in as text.
                    const int Digits = rtl::BcdPrecision(B);
                    if (rtl::BcdScale(B) == 0 && Digits <= 18) {
                        Rc = sqlite3_bind_int64(FStmt, At, rtl::BcdToInt64(B));
                    } else if (Digits <= 15) {
                        Rc = sqlite3_bind_double(FStmt, At, rtl::BcdToDouble(B));
                    } else {
                        const QByteArray Text = rtl::BcdToStr(B, DotSettings()).toUtf8();
                        // SQLITE_TRANSIENT makes SQLite copy the bytes; Text is gone at the end of
                        // this block, before the statement runs.
                        Rc = sqlite3_bind_text64(FStmt, At, Text.constData(),
                                                 static_cast<sqlite3_uint64>(Text.size()), SQLITE_TRANSIENT,
                                                 SQLITE_UTF8);
                    }
                    break;
                }
                case dtDate:
                case dtTime:
                case dtDateTime:
                case dtDateTimeStamp: {
                    const QByteArray Text = IsoText(rtl::VarToDateTime(V), Type).toUtf8();
                    Rc = sqlite3_bind_text64(FStmt, At, Text.constData(),
                                             static_cast<sqlite3_uint64>(Text.size()), SQLITE_TRANSIENT,
                                             SQLITE_UTF8);
                    break;
                }
                case dtByteString:
                case dtBlob:
                case dtHBlob: {
                    // Bytes go in as they are; any other value is turned to text first and encoded
                    // in the code page.
                    const QByteArray Bytes = V.metaType() == QMetaType::fromType<QByteArray>()
                                                 ? V.toByteArray()
                                                 : rtl::codepage::Encode(rtl::VarToStr(V));
                    // Binding a blob from a null pointer would store NULL, so empty bytes are
                    // bound as a blob of length 0.
                    Rc = Bytes.isEmpty() ? sqlite3_bind_zeroblob(FStmt, At, 0)
                                         : sqlite3_bind_blob64(FStmt, At, Bytes.constData(),
                                                               static_cast<sqlite3_uint64>(Bytes.size()),
                                                               SQLITE_TRANSIENT);
                    break;
                }
                case dtUnknown:
                case dtAnsiString:
                case dtWideString:
                case dtMemo:
                case dtWideMemo:
                case dtXML:
                case dtHMemo:
                case dtWideHMemo:
                case dtGUID: {
                    const QByteArray Text = rtl::VarToStr(V).toUtf8();
                    Rc = sqlite3_bind_text64(FStmt, At, Text.constData(),
                                             static_cast<sqlite3_uint64>(Text.size()), SQLITE_TRANSIENT,
                                             SQLITE_UTF8);
                    break;
                }
            }
        } catch (const EDriverError&) {
            // Driver errors go through unchanged; the handler below would wrap them in a second,
            // conversion error.
            throw;
        } catch (const Exception& E) {
            values::ConversionError(DriverName, At, Type, E.Message());
        }
    }
    if (Rc != SQLITE_OK) {
        // No statement is passed to Fail: it has not stepped since the reset, so there is nothing
        // to reset.
        Fail(*FSession, Rc);
    }
}

// Binds the values and makes the first step. A statement without columns runs to its end and
// returns its row count; one with columns opens a cursor and returns 0, and so does an INSERT with
// RETURNING.
Int64 TSQLiteStatement::Execute(TDriverTransaction& Transaction, const std::vector<TParamValue>& Values,
                                const TExecuteOptions& Options) {
    sqlite3* Db = OpenDb(*FSession);
    values::CheckPrepared(DriverName, FStmt != nullptr);
    const TSQLiteTransaction& Tr = TransactionOf(*FSession, Transaction);
    CloseCursor();
    FFetchTypes.clear();
    values::CheckValueCount(DriverName, FParams.size(), Values.size());
    // SQLite refuses to bind on a statement that has stepped and was not reset.
    sqlite3_reset(FStmt);
    sqlite3_clear_bindings(FStmt);
    for (std::size_t I = 0; I < Values.size(); ++I) {
        Bind(static_cast<Integer>(I), Values[I]);
    }
    // Compared again after the run: a CREATE TABLE after an UPDATE of 3 rows still finds
    // sqlite3_changes64 at 3, but the total has not moved, so 0 is returned.
    const sqlite3_int64 Before = sqlite3_total_changes64(Db);
    int Rc = sqlite3_step(FStmt);
    if (FColumns.empty()) {
        while (Rc == SQLITE_ROW) {
            Rc = sqlite3_step(FStmt);
        }
        if (Rc != SQLITE_DONE) {
            Fail(*FSession, Rc, FStmt);
        }
        // sqlite3_changes keeps the count of the last INSERT, UPDATE or DELETE: DDL changes none.
        const Int64 Rows = sqlite3_total_changes64(Db) != Before ? sqlite3_changes64(Db) : 0;
        // The reset comes first, because CheckTransactionControl may have to roll back and the
        // statement should not be running then.
        sqlite3_reset(FStmt);
        CheckTransactionControl(*FSession);
        return Rows;
    }
    if (Rc == SQLITE_ROW) {
        // The statement is already on its first row; FetchInto therefore reads before it steps.
        FState = TCursorState::Open;
        FTransaction = &Tr;
    } else if (Rc == SQLITE_DONE) {
        sqlite3_reset(FStmt);
        // Ended and not Closed: an empty result is still a result that was fetched to its end.
        FState = TCursorState::Ended;
    } else {
        Fail(*FSession, Rc, FStmt);
    }
    // Fetching all reads the whole result when a column is undecided. Otherwise the limit is 10000
    // rows or the rowset if larger: a RowsetSize of 50 gives 10000, one of 20000 gives 20000.
    TypeFromData(Options.FetchAll ? 0 : std::max<std::size_t>(ReadAheadRows, std::max(Options.RowsetSize, 1)));
    return 0;
}

// Takes rows from FSaved first and then straight from the statement, so a caller sees one
// sequence. The state turns to Ended together with the last row, not at the following call.
Integer TSQLiteStatement::FetchInto(std::vector<TRecordValues>& Rows, std::size_t From, Integer MaxRows) {
    TRowWriter Writer(Rows, From, FColumns.size());
    OpenDb(*FSession);
    values::CheckFetch(DriverName, FState);
    const int Count = static_cast<int>(FColumns.size());
    // A MaxRows of 0 or less still fetches one row.
    while (FState == TCursorState::Open && Writer.Count() < std::max(MaxRows, 1)) {
        TRecordValues& Row = Writer.Next();
        // Worked out anew for each row: FSavedAt moves on, and once the saved rows are dropped
        // this is null and the statement is read.
        sqlite3_value* const* Saved = FSaved.empty() ? nullptr : FSaved.data() + FSavedAt * Count;
        try {
            for (int I = 0; I < Count; ++I) {
                // One call to the statement (or the saved row) a value; its readers need none.
                sqlite3_value* V = Saved ? Saved[I] : sqlite3_column_value(FStmt, I);
                const int Storage = sqlite3_value_type(V);
                if (Storage != SQLITE_NULL) {
                    ReadValue(Row[I], I, V, Storage);
                } else {
                    Row[I].clear();
                }
            }
        } catch (...) {
            // A value that cannot be read ends the whole cursor, which also resets the statement
            // and frees the saved rows.
            CloseCursor();
            throw;
        }
        Writer.Done();
        if (Saved) {
            // After the last saved row the statement is on the next one, if any.
            if (++FSavedAt * Count >= FSaved.size()) {
                DropSaved();
                // No reset is needed here: SaveRows already did it when it found the end.
                if (!FRowsAfterSaved) {
                    FState = TCursorState::Ended;
                    FTransaction = nullptr;
                }
            }
            continue;
        }
        // Steps ahead right after the row is read, so an error in reaching the next row is raised
        // by this call.
        const int Rc = sqlite3_step(FStmt);
        if (Rc == SQLITE_DONE) {
            sqlite3_reset(FStmt);
            FState = TCursorState::Ended;
            FTransaction = nullptr;
        } else if (Rc != SQLITE_ROW) {
            // Set before Fail for the same reason as in SaveRows: ending the transaction must not
            // find this cursor open.
            FState = TCursorState::Closed;
            FTransaction = nullptr;
            Fail(*FSession, Rc, FStmt);
        }
    }
    return Writer.Count();
}

void TSQLiteStatement::CloseCursor() {
    // In the other states the statement has already been reset.
    if (FStmt && FState == TCursorState::Open) {
        sqlite3_reset(FStmt);
    }
    DropSaved();
    FState = TCursorState::Closed;
    FTransaction = nullptr;
}

void TSQLiteStatement::LoseCursor() {
    DropSaved();
    sqlite3_reset(FStmt);
    // Kept apart from Closed, so that a later fetch can tell a cursor taken away by the end of its
    // transaction from one that was closed.
    FState = TCursorState::Lost;
    FTransaction = nullptr;
}

void TSQLiteStatement::BadValue(int Column, sqlite3_value* V) const {
    values::ValueError(DriverName, FColumns[Column], ReadText(V));
}

QString TSQLiteStatement::ReadText(sqlite3_value* V) const {
    // The text is asked for before the size: the first call may convert the value to UTF-8, and
    // the size must be that of the converted text.
    const unsigned char* Text = sqlite3_value_text(V);
    const int Size = sqlite3_value_bytes(V);
    if (!Text || Size <= 0) {
        // An empty literal and not QString(), which would be a null string.
        return QStringLiteral("");
    }
    return QString::fromUtf8(reinterpret_cast<const char*>(Text), Size);
}

Int64 TSQLiteStatement::ReadInteger(int Column, sqlite3_value* V, int Storage) const {
    if (Storage == SQLITE_INTEGER) {
        return sqlite3_value_int64(V);
    }
    double D = 0;
    if (Storage == SQLITE_FLOAT) {
        D = sqlite3_value_double(V);
    } else if (Storage == SQLITE_TEXT) {
        const QString Text = ReadText(V).trimmed();
        bool Ok = false;
        // Tried as an integer first so that no digits are lost: "9007199254740993" read as a
        // double would end in 2. "12.0" fails here, is read as a double and gives 12; "12.5" is
        // refused below.
        const qlonglong L = Text.toLongLong(&Ok);
        if (Ok) {
            return L;
        }
        D = Text.toDouble(&Ok);
        if (!Ok) {
            BadValue(Column, V);
        }
    } else {
        BadValue(Column, V);
    }
    // Only whole reals inside the Int64 range.
    if (!(D >= -9223372036854775808.0 && D < 9223372036854775808.0) || D != std::trunc(D)) {
        // The test is written as "not inside", so a NaN is refused as well. The upper bound is
        // exclusive because 2 to the 63rd is a double but one too many for Int64.
        BadValue(Column, V);
    }
    return static_cast<Int64>(D);
}

double TSQLiteStatement::ReadDouble(int Column, sqlite3_value* V, int Storage) const {
    switch (Storage) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            return sqlite3_value_double(V);
        case SQLITE_TEXT: {
            bool Ok = false;
            const double D = ReadText(V).trimmed().toDouble(&Ok);
            if (Ok) {
                return D;
            }
            break;
        }
        // Bytes have no number to read and are refused below.
        default:
            break;
    }
    BadValue(Column, V);
}

// Returns the number with the scale it was stored or found with, which may differ from the
// column's; ReadValue rounds it where the column is exact.
TBcd TSQLiteStatement::ReadBcd(int Column, sqlite3_value* V, int Storage) const {
    switch (Storage) {
        case SQLITE_INTEGER:
            return rtl::IntegerToBcd(sqlite3_value_int64(V));
        case SQLITE_FLOAT: {
            // A real that holds a number of Scale decimals (what this layer writes) is that
            // number exactly; any other goes through the 15-digit decimal form.
            const double D = sqlite3_value_double(V);
            const double Scaled = D * Pow10[FColumns[Column].Scale];
            const double Whole = std::rint(Scaled);
            // With Scale 2 a stored 12.34 scales to about 1234, and the tiny error of the product
            // is within 1e-6. A 0.125 scales to 12.5, is 0.5 away from a whole number and takes
            // the other way. Below 2 to the 53rd the whole number is exact; an infinity fails the
            // first test.
            if (std::fabs(Whole) < 9007199254740992.0 && std::fabs(Scaled - Whole) < 1e-6) {
                TBcd B;
                B.Value = static_cast<Int64>(Whole);
                B.Scale = static_cast<Byte>(FColumns[Column].Scale);
                const double Magnitude = std::fabs(Whole);
                int Digits = 1;
                while (Digits < 16 && Magnitude >= Pow10[Digits]) {
                    ++Digits;
                }
                // The precision is at least the scale: 0.05 with Scale 2 is the value 5, one
                // digit, but needs a precision of 2.
                B.Precision = static_cast<Byte>(std::max<int>(Digits, B.Scale));
                return B;
            }
            return rtl::DoubleToBcd(D);
        }
        case SQLITE_TEXT: {
            TBcd B;
            // Reads with '.' as the decimal sign, the form Bind writes long numbers in.
            if (rtl::TryStrToBcd(ReadText(V), B, DotSettings())) {
                return B;
            }
            break;
        }
        default:
            break;
    }
    BadValue(Column, V);
}

TDateTime TSQLiteStatement::ReadDate(int Column, sqlite3_value* V, int Storage) const {
    TDateTime Value = 0;
    if (Storage == SQLITE_TEXT) {
        const char* Text = reinterpret_cast<const char*>(sqlite3_value_text(V));
        // Text goes through the ISO reader with this statement's day cache; whatever it does not
        // read whole is a bad value.
        if (!Text || !TIsoReader(Text, sqlite3_value_bytes(V), FDays).Read(Value)) {
            BadValue(Column, V);
        }
    } else if (Storage == SQLITE_INTEGER || Storage == SQLITE_FLOAT) {
        // A Julian day number, SQLite's numeric form of a date.
        Value = sqlite3_value_double(V) - 2415018.5;
        // 2415018.5 is the Julian day of 1899-12-30, day 0 of TDateTime: 2451544.5, the start of
        // 2000-01-01, gives 36526. The test refuses a NaN too.
        if (!(Value >= rtl::MinDateTime && Value <= rtl::MaxDateTime)) {
            BadValue(Column, V);
        }
    } else {
        BadValue(Column, V);
    }
    return Value;
}

// The column's type decides what comes out and the storage class how it is read, since SQLite may
// keep any kind of value in a column. Nulls do not get here; FetchInto clears the slot for them.
void TSQLiteStatement::ReadValue(QVariant& Slot, int Column, sqlite3_value* V, int Storage) const {
    const TColumnDesc& C = FColumns[Column];
    try {
        switch (C.DataType) {
            case dtBoolean:
                if (Storage == SQLITE_TEXT) {
                    const QString Text = ReadText(V).trimmed();
                    // Text must be one of these words, in any case: "2" is refused as text, while
                    // a stored number 2 is true.
                    for (const char* Word : {"true", "t", "1", "y", "yes"}) {
                        if (Text.compare(QLatin1String(Word), Qt::CaseInsensitive) == 0) {
                            Slot.setValue(true);
                            return;
                        }
                    }
                    for (const char* Word : {"false", "f", "0", "n", "no"}) {
                        if (Text.compare(QLatin1String(Word), Qt::CaseInsensitive) == 0) {
                            Slot.setValue(false);
                            return;
                        }
                    }
                    BadValue(Column, V);
                }
                Slot.setValue(ReadDouble(Column, V, Storage) != 0);
                return;
            case dtSByte:
            case dtInt16:
            case dtInt32: {
                const Int64 Whole = ReadInteger(Column, V, Storage);
                // The lower bound is one further from zero: for dtSByte the range is -128 to 127.
                const Int64 Limit = C.DataType == dtSByte   ? 0x7F
                                    : C.DataType == dtInt16 ? 0x7FFF
                                                            : 0x7FFFFFFF;
                if (Whole < -Limit - 1 || Whole > Limit) {
                    BadValue(Column, V);
                }
                Slot.setValue(static_cast<int>(Whole));
                return;
            }
            case dtInt64:
                Slot.setValue(static_cast<qint64>(ReadInteger(Column, V, Storage)));
                return;
            case dtDouble:
                Slot.setValue(ReadDouble(Column, V, Storage));
                return;
            case dtCurrency:
                // These columns have Scale 0, so ReadBcd takes whole reals directly and those with
                // a fraction through DoubleToBcd.
                Slot.setValue(rtl::BcdToCurr(ReadBcd(Column, V, Storage)));
                return;
            case dtBCD:
            case dtFmtBCD: {
                // Only reals, and only when the caller fetches the column as currency; up to 4
                // decimals fit a Currency, and Up has an entry for each of those scales.
                if (Storage == SQLITE_FLOAT && C.Scale <= 4 && FetchType(Column) == dtCurrency) {
                    // What ReadBcd and values::PutExact give a real of Scale decimals, without the TBcd.
                    static constexpr Int64 Up[] = {10000, 1000, 100, 10, 1};
                    const double Scaled = sqlite3_value_double(V) * Pow10[C.Scale];
                    const double Whole = std::rint(Scaled);
                    // With Scale 2, 12.34 gives 1234 and times 100 the raw 123400. The bound keeps
                    // the product in range: 9e14 times 10000, the largest factor, is 9e18, below
                    // the Int64 limit of about 9.22e18.
                    if (std::fabs(Whole) < 9e14 && std::fabs(Scaled - Whole) < 1e-6) {
                        Slot.setValue(Currency::FromRaw(static_cast<Int64>(Whole) * Up[C.Scale]));
                        return;
                    }
                }
                const TBcd B = ReadBcd(Column, V, Storage);
                // Integers arrive with scale 0 and text with whatever it was written with; both
                // are brought to the column's scale, so 5 in a DECIMAL(10,2) comes out with two
                // decimals.
                values::PutExact(Slot, B.Scale == C.Scale ? B : rtl::BcdRound(B, C.Scale), FetchType(Column));
                return;
            }
            case dtDate:
                // A DATE column may hold a full timestamp in SQLite; the time part is dropped
                // here, as the date part is for TIME.
                Slot.setValue(rtl::DateOf(ReadDate(Column, V, Storage)));
                return;
            case dtTime:
                Slot.setValue(rtl::TimeOf(ReadDate(Column, V, Storage)));
                return;
            case dtDateTime:
            case dtDateTimeStamp:
                Slot.setValue(ReadDate(Column, V, Storage));
                return;
            case dtByteString:
            case dtBlob: {
                const void* Data = sqlite3_value_blob(V);
                const int Size = sqlite3_value_bytes(V);
                // SQLite gives a null pointer for a blob of length 0. QByteArray("") is empty but
                // not null, so the value stays different from NULL.
                Slot.setValue(Data && Size > 0 ? QByteArray(static_cast<const char*>(Data), Size) : QByteArray(""));
                return;
            }
            default: {
                // Numbers in a text column come out as SQLite writes them, since the call converts
                // the value.
                const char* Text = reinterpret_cast<const char*>(sqlite3_value_text(V));
                values::PutUtf8(Slot, Text ? Text : "", Text ? sqlite3_value_bytes(V) : 0);
                return;
            }
        }
    } catch (const EDriverError&) {
        // This keeps the errors BadValue raised as they are; other exceptions, from the rtl
        // conversions, become a bad value below.
        throw;
    } catch (const Exception&) {
        BadValue(Column, V);
    }
}

// --- Connection and driver ----------------------------------------------------------------------

// Rows of a metadata query, every column as text; Args bound in order.
std::vector<QStringList> Query(TSession& Session, const char* SQL, const QStringList& Args) {
    sqlite3* Db = OpenDb(Session);
    sqlite3_stmt* Stmt = nullptr;
    int Rc = sqlite3_prepare_v2(Db, SQL, -1, &Stmt, nullptr);
    if (Rc != SQLITE_OK) {
        throw EngineError(Db, Rc);
    }
    for (qsizetype I = 0; I < Args.size() && Rc == SQLITE_OK; ++I) {
        const QByteArray Arg = Args[I].toUtf8();
        // The copy is needed because Arg ends with each turn of the loop, before the first step.
        Rc = sqlite3_bind_text64(Stmt, static_cast<int>(I + 1), Arg.constData(),
                                 static_cast<sqlite3_uint64>(Arg.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    if (Rc != SQLITE_OK) {
        // The error is taken before the finalize, which could replace the message.
        EDriverError E = EngineError(Db, Rc);
        sqlite3_finalize(Stmt);
        throw E;
    }
    std::vector<QStringList> Rows;
    const int Columns = sqlite3_column_count(Stmt);
    while ((Rc = sqlite3_step(Stmt)) == SQLITE_ROW) {
        QStringList Row;
        for (int C = 0; C < Columns; ++C) {
            Row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(Stmt, C)),
                                     sqlite3_column_bytes(Stmt, C));
        }
        Rows.push_back(Row);
    }
    if (Rc != SQLITE_DONE) {
        EDriverError E = EngineError(Db, Rc);
        sqlite3_finalize(Stmt);
        throw E;
    }
    sqlite3_finalize(Stmt);
    return Rows;
}

class TSQLiteConnection final : public TDriverConnection {
public:
    explicit TSQLiteConnection(TSessionPtr Session) : FSession(std::move(Session)) {}
    ~TSQLiteConnection() override { Disconnect(); }

    QString DriverID() const override { return DriverName; }
    bool Connected() const override { return FSession->Db != nullptr; }
    void Disconnect() override;
    // The version of the library linked in, so it is known without an open database.
    QString ServerVersion() const override { return Utf8(sqlite3_libversion()); }
    // There is no server to ask: an open handle is the whole test, and the file is not touched.
    bool Ping() override { return Connected(); }
    TDriverCapabilities Capabilities() const override {
        return {.MultipleTransactions = false, .Savepoints = true};
    }

    std::unique_ptr<TDriverTransaction> NewTransaction() override {
        OpenDb(*FSession);
        return std::make_unique<TSQLiteTransaction>(FSession);
    }
    std::unique_ptr<TDriverStatement> NewStatement() override {
        OpenDb(*FSession);
        return std::make_unique<TSQLiteStatement>(FSession);
    }
    Int64 ExecuteDirect(const QString& SQL, TDriverTransaction* Transaction) override;
    QStringList GetTableNames(const QString& Schema, const QString& Pattern, TFDPhysObjectScopes Scopes,
                              TFDPhysTableKinds Kinds, bool FullName) override;
    QStringList GetFieldNames(const QString& Schema, const QString& Table) override;

private:
    TSessionPtr FSession;
};

// The order matters. The statements are finalized while the handle is valid; then Db is cleared,
// so that Ended leaves the settings alone and objects that live on find the session closed; the
// close itself comes last. A second call does nothing.
void TSQLiteConnection::Disconnect() {
    if (!FSession->Db) {
        return;
    }
    for (TSQLiteStatement* Statement : FSession->Statements) {
        Statement->Detach();
    }
    sqlite3* Db = FSession->Db;
    FSession->Db = nullptr;
    // Closing rolls back what is still open.
    if (FSession->Active) {
        FSession->Active->Ended();
    }
    sqlite3_close_v2(Db);
}

// Runs the commands of a text one after the other and returns the row count of the last one. What
// ran before a failing command is not undone here; that is left to the transaction.
Int64 TSQLiteConnection::ExecuteDirect(const QString& SQL, TDriverTransaction* Transaction) {
    sqlite3* Db = OpenDb(*FSession);
    // Without a transaction given, the commands run in SQLite's autocommit mode. That is refused
    // while one is active, since they would silently become part of it.
    if (Transaction) {
        TransactionOf(*FSession, *Transaction);
    } else if (FSession->Active) {
        values::TransactionNotGiven(DriverName);
    }
    const QByteArray Text = SQLText(Db, SQL);
    const char* Next = Text.constData();
    const char* End = Next + Text.size();
    bool Any = false;
    Int64 Rows = 0;
    while (Next < End) {
        sqlite3_stmt* Stmt = nullptr;
        // Each command is compiled after the one before it has run, so a text may create a table
        // and then fill it. Next moves to the start of the following command.
        int Rc = sqlite3_prepare_v3(Db, Next, static_cast<int>(End - Next), 0, &Stmt, &Next);
        if (Rc != SQLITE_OK) {
            Fail(*FSession, Rc);
        }
        if (!Stmt) {
            break;  // blanks and comments only
        }
        Any = true;
        const sqlite3_int64 Before = sqlite3_total_changes64(Db);
        // Result rows are stepped through and thrown away.
        do {
            Rc = sqlite3_step(Stmt);
        } while (Rc == SQLITE_ROW);
        if (Rc != SQLITE_DONE) {
            EDriverError E = EngineError(Db, Rc);
            sqlite3_finalize(Stmt);
            SyncAfterError(*FSession);
            throw E;
        }
        // Overwritten by each command: an INSERT followed by a CREATE TABLE returns 0.
        Rows = sqlite3_total_changes64(Db) != Before ? sqlite3_changes64(Db) : 0;
        sqlite3_finalize(Stmt);
        // Checked after each command and not at the end: "BEGIN; INSERT ...; COMMIT" without a
        // transaction object is rolled back and refused right after its BEGIN.
        CheckTransactionControl(*FSession);
    }
    if (!Any) {
        LayerError(code::StatementState, QStringLiteral("O texto do comando está vazio"));
    }
    return Rows;
}

QStringList TSQLiteConnection::GetTableNames(const QString& Schema, const QString& Pattern,
                                             TFDPhysObjectScopes Scopes, TFDPhysTableKinds Kinds,
                                             bool FullName) {
    // The pattern goes to LIKE, so % and _ are wildcards and ASCII letters match in either case;
    // an empty pattern lists all names.
    const std::vector<QStringList> Rows =
        Query(*FSession,
              "SELECT schema, name, type FROM pragma_table_list WHERE name LIKE ?1 ORDER BY schema, name",
              {Pattern.isEmpty() ? QStringLiteral("%") : Pattern});
    QStringList Names;
    for (const QStringList& Row : Rows) {
        const QString& RowSchema = Row[0];
        const QString& Name = Row[1];
        const QString& Type = Row[2];
        const bool Temp = RowSchema == QLatin1String("temp");
        // Without a schema the attached databases are included, and temporary objects only when
        // tkTempTable is asked for. With one, only that schema's rows pass.
        if (Schema.isEmpty() ? Temp && !Kinds.Contains(tkTempTable)
                             : RowSchema.compare(Schema, Qt::CaseInsensitive) != 0) {
            continue;
        }
        const bool System =
            Name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive) || Type == QLatin1String("shadow");
        // The view test comes first, so a temporary view is a tkView. Virtual tables count as
        // tkTable.
        const TFDPhysTableKind Kind = Type == QLatin1String("view") ? tkView : Temp ? tkTempTable : tkTable;
        if (!Scopes.Contains(System ? osSystem : osMy) || !Kinds.Contains(Kind)) {
            continue;
        }
        // Names in main are left bare even with FullName: "t", but "temp.t".
        Names << (FullName && RowSchema != QLatin1String("main") ? RowSchema + u'.' + Name : Name);
    }
    return Names;
}

QStringList TSQLiteConnection::GetFieldNames(const QString& Schema, const QString& Table) {
    const std::vector<QStringList> Rows =
        Schema.isEmpty()
            ? Query(*FSession, "SELECT name FROM pragma_table_info(?1) ORDER BY cid", {Table})
            : Query(*FSession, "SELECT name FROM pragma_table_info(?1, ?2) ORDER BY cid", {Table, Schema});
    QStringList Names;
    for (const QStringList& Row : Rows) {
        Names << Row[0];
    }
    return Names;
}

class TSQLiteDriver final : public TDriver {
public:
    QString DriverID() const override { return DriverName; }
    std::unique_ptr<TDriverConnection> Connect(const TDriverParams& Params) const override;
};

// Checks all the text parameters before it touches the file, so a wrong one does not leave a new,
// empty database behind.
std::unique_ptr<TDriverConnection> TSQLiteDriver::Connect(const TDriverParams& Params) const {
    const QString Database = Params.Value(QStringLiteral("Database"));
    if (Database.trimmed().isEmpty() || Database.contains(QChar(u'\0'))) {
        LayerError(code::BadParam, QStringLiteral("O parâmetro Database não foi informado ou é inválido"));
    }
    const QString Mode = Params.Value(QStringLiteral("OpenMode")).trimmed();
    int Flags = 0;
    // The default creates the database when the file does not exist; ReadWrite and ReadOnly fail
    // in that case.
    if (Mode.isEmpty() || Mode.compare(QLatin1String("CreateUTF8"), Qt::CaseInsensitive) == 0) {
        Flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    } else if (Mode.compare(QLatin1String("ReadWrite"), Qt::CaseInsensitive) == 0) {
        Flags = SQLITE_OPEN_READWRITE;
    } else if (Mode.compare(QLatin1String("ReadOnly"), Qt::CaseInsensitive) == 0) {
        Flags = SQLITE_OPEN_READONLY;
    } else {
        LayerError(code::BadParam, QStringLiteral("Valor inválido para o parâmetro OpenMode: ") + Mode);
    }
    const QString CharacterSet = Params.Value(QStringLiteral("CharacterSet")).trimmed();
    if (!CharacterSet.isEmpty() && CharacterSet.compare(QLatin1String("UTF8"), Qt::CaseInsensitive) != 0 &&
        CharacterSet.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) != 0) {
        LayerError(
            code::BadParam,
            QStringLiteral("CharacterSet não suportado pelo SQLite (os textos são UTF-8): ") + CharacterSet);
    }
    const Integer BusyTimeout = Params.IntValue(QStringLiteral("BusyTimeout"), 10000);
    const bool ForeignKeys = Params.BoolValue(QStringLiteral("ForeignKeys"), true);
    // An absolute path is never read as a "file:" URI.
    const QString Path =
        Database == QLatin1String(":memory:") ? Database : QFileInfo(Database).absoluteFilePath();

    sqlite3* Db = nullptr;
    // With NOMUTEX SQLite does not lock the connection itself, so two threads must not use it at
    // the same time. EXRESCODE gives detailed codes from the open onwards.
    int Rc = sqlite3_open_v2(QFile::encodeName(Path).constData(), &Db,
                             Flags | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE, nullptr);
    if (Rc == SQLITE_OK) {
        // KindOf needs the extended codes to tell a unique violation from a foreign key one.
        sqlite3_extended_result_codes(Db, 1);
        sqlite3_busy_timeout(Db, BusyTimeout);
        // Reading the schema tells a file that is not a database at once.
        Rc = sqlite3_exec(Db,
                          ForeignKeys ? "PRAGMA foreign_keys = ON; SELECT count(*) FROM sqlite_schema"
                                      : "PRAGMA foreign_keys = OFF; SELECT count(*) FROM sqlite_schema",
                          nullptr, nullptr, nullptr);
    }
    if (Rc != SQLITE_OK) {
        // SQLite usually hands out a handle even when the open fails. It holds the message, so the
        // error is built first, and it must still be closed; closing null does nothing.
        EDriverError E = EngineError(Db, Rc, Path);
        sqlite3_close_v2(Db);
        throw E;
    }
    auto Session = std::make_shared<TSession>();
    Session->Db = Db;
    Session->BusyTimeout = BusyTimeout;
    return std::make_unique<TSQLiteConnection>(std::move(Session));
}

}  // namespace

const TDriver& SQLiteDriver() {
    // Built at the first call and shared by all callers; it has no fields, and what belongs to a
    // connection lives in its TSession.
    static const TSQLiteDriver Driver;
    return Driver;
}

}  // namespace dbdriver
