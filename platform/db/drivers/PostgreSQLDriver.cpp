/*
 * Talks to PostgreSQL through libpq: a connect yields a connection object, which makes the
 * transaction and statement objects, and these share one session through a shared pointer. The
 * session holds the libpq handle, the text codec, the active transaction, the registered
 * statements and the catalog caches. A statement goes from Prepare (text rewritten, prepared and
 * described) to Execute within a started transaction, then to FetchInto, which reads either a
 * buffered result or a server cursor in batches. When a transaction ends or the server goes away,
 * the session or transaction walks the registered statements and marks their open cursors lost.
 * Values travel as text both ways, except bytea parameters, so the output settings sent at connect
 * must match what the value readers parse.
 */
#include "platform/db/drivers/PostgreSQLDriver.h"

#include <libpq-fe.h>
#include <poll.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <map>
#include <optional>
#include <unordered_map>

#include "platform/db/FDEscapes.h"
#include "platform/db/drivers/DriverValues.h"
#include "platform/db/drivers/SQLLexer.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FmtBcd.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Variant.h"

namespace dbdriver {

namespace {

const QString DriverName = QStringLiteral("PG");

class TPGStatement;
class TPGTransaction;

// For errors the driver finds by itself, such as a bad parameter or a wrong state. What the server
// reports goes through ResultError instead, which keeps the SQLSTATE.
[[noreturn]] void LayerError(Integer Code, const QString& Text) {
    throw EDriverError::Layer(DriverName, Code, Text);
}

// Ties each PGresult to PQclear, so a result is freed on the exception paths too. Pointers
// returned by PQgetvalue and PQcmdStatus point into the result and die with it.
struct TResultDeleter {
    void operator()(PGresult* R) const { PQclear(R); }
};
using TResult = std::unique_ptr<PGresult, TResultDeleter>;

// --- Built-in type OIDs (pg_type.h) -------------------------------------------------------------

constexpr Oid BoolOid = 16, ByteaOid = 17, CharOid = 18, NameOid = 19, Int8Oid = 20, Int2Oid = 21,
              Int4Oid = 23, TextOid = 25, OidOid = 26, XmlOid = 142, Float4Oid = 700, Float8Oid = 701,
              MoneyOid = 790, BpcharOid = 1042, VarcharOid = 1043, DateOid = 1082, TimeOid = 1083,
              TimestampOid = 1114, TimestampTzOid = 1184, TimeTzOid = 1266, NumericOid = 1700,
              UuidOid = 2950;
// OIDs below this one are the server's own objects.
constexpr Oid FirstNormalObjectId = 16384;

// PostgreSQL's name length (NAMEDATALEN): `name` columns read as strings of that many bytes.
constexpr Integer NameSize = 64;

// --- Texts in the client encoding ---------------------------------------------------------------

struct TCodec {
    // True for UTF8 and false for WIN1252. Connect sets it together with the client_encoding it
    // asks for; if the two differed, each text would be decoded with the wrong table.
    bool Utf8 = true;

    // Gives an empty but non-null string for no text, while the one-argument form gives a null
    // string for a null pointer. The single-byte branch wraps the caller's bytes without copying,
    // so they must stay alive until the decoding returns.
    QString Decode(const char* Text, qsizetype Size) const {
        if (!Text || Size <= 0) {
            return QStringLiteral("");
        }
        return Utf8 ? QString::fromUtf8(Text, Size)
                    : rtl::codepage::Decode(QByteArray::fromRawData(Text, static_cast<int>(Size)));
    }
    QString Decode(const char* Text) const { return Text ? Decode(Text, qsizetype(std::strlen(Text))) : QString(); }
    QByteArray Encode(const QString& Text) const { return Utf8 ? Text.toUtf8() : rtl::codepage::Encode(Text); }
};

// --- The session ----------------------------------------------------------------------------------

// A column of a table as the catalog tells it.
struct TColumnOrigin {
    QString Name;
    bool NotNull = false;
    bool InKey = false;
    bool Generated = false;
};
// Filled by DescribeOrigins and keyed in the session by table OID. Columns are keyed by attribute
// number, which is what PQftablecol returns; that number survives a rename and is not the column's
// position in a result.
struct TTableInfo {
    QString Name;  // schema-qualified when the schema is not on the search path
    std::unordered_map<int, TColumnOrigin> Columns;
};
// A type outside the built-in table: a domain's base type and modifier.
struct TTypeInfo {
    Oid Base = 0;
    int TypMod = -1;
};

// What a connection and the objects it made share; it outlives the connection object, so they
// can tell that the session is gone.
struct TSession {
    // Null once Disconnect has run. A connection lost to a server failure keeps the pointer with a
    // bad status until then, which is how OpenConn tells a closed session from a broken one.
    PGconn* Conn = nullptr;
    TCodec Codec;
    // The text of the failure once the server has gone away.
    QString LostMessage;
    // Not owned. Start sets it after the server accepted BEGIN, and Ended clears it; since
    // PostgreSQL has one transaction per connection, one pointer is enough.
    TPGTransaction* Active = nullptr;
    // Not owned: each statement adds itself when constructed and removes itself when destroyed.
    // Walking this list is how the end of a transaction reaches the cursors it has killed.
    std::vector<TPGStatement*> Statements;
    quint64 NextName = 0;
    // Orders savepoints and cursor openings, so rolling back to a savepoint knows its cursors.
    quint64 Sequence = 0;
    std::unordered_map<Oid, TTableInfo> Tables;
    std::unordered_map<Oid, TTypeInfo> Types;
    // Prepared statements whose DEALLOCATE could not run (a failed transaction).
    std::vector<QByteArray> PendingDeallocate;

    // One counter serves all prefixes, so a session may produce tx_s1, tx_d2, tx_c3. A number is
    // not used again within the session, so a DEALLOCATE still pending for an old name cannot hit
    // a newer statement.
    QByteArray NewName(const char* Prefix) { return QByteArray(Prefix) + QByteArray::number(++NextName); }
    // Drops both caches at once, since DDL, or its undoing by a rollback, may change tables and
    // domains alike. The next Prepare reloads what it needs; statements already described keep
    // their descriptions.
    void ForgetCatalog() {
        Tables.clear();
        Types.clear();
    }
    // In this state the server refuses everything but a rollback until the transaction, or the
    // part after a savepoint, is undone. CLOSE and DEALLOCATE are postponed because of it.
    bool InFailedTransaction() const { return Conn && PQtransactionStatus(Conn) == PQTRANS_INERROR; }
    void Lose(const QString& Message);
};
using TSessionPtr = std::shared_ptr<TSession>;

// libpq's message lines (tabs and trailing blanks dropped), joined by CR LF.
QString ClientLines(const QString& Text) {
    QStringList Lines;
    for (const QString& Line : Text.split(u'\n')) {
        const QString Trimmed = Line.trimmed();
        if (!Trimmed.isEmpty()) {
            Lines << Trimmed;
        }
    }
    return Lines.join(QStringLiteral("\r\n"));
}

EDriverError ServerGoneError(const QString& Message) {
    return EDriverError(DriverName, ekServerGone,
                        {{0, QStringLiteral("08006"),
                          Message.isEmpty() ? QStringLiteral("server closed the connection unexpectedly") : Message,
                          QString()}});
}

// The gate in front of work on the server. A null handle raises NotConnected; a handle gone bad
// records the loss first, so the active transaction and the open cursors are told, and then raises
// a server-gone error. Later calls repeat the first recorded message rather than whatever libpq
// says by then.
PGconn* OpenConn(TSession& Session) {
    if (!Session.Conn) {
        LayerError(code::NotConnected, QStringLiteral("A conexão não está aberta"));
    }
    if (PQstatus(Session.Conn) != CONNECTION_OK) {
        if (Session.LostMessage.isEmpty()) {
            Session.Lose(ClientLines(Session.Codec.Decode(PQerrorMessage(Session.Conn))));
        }
        throw ServerGoneError(Session.LostMessage);
    }
    return Session.Conn;
}

// --- Errors ---------------------------------------------------------------------------------------

TFDCommandExceptionKind KindOf(const QString& State) {
    static const std::map<QString, TFDCommandExceptionKind> Kinds = {
        {QStringLiteral("23505"), ekUKViolated},     {QStringLiteral("23503"), ekFKViolated},
        {QStringLiteral("40001"), ekRecordLocked},   {QStringLiteral("40P01"), ekRecordLocked},
        {QStringLiteral("55P03"), ekRecordLocked},   {QStringLiteral("42P01"), ekObjNotExists},
        {QStringLiteral("42883"), ekObjNotExists},   {QStringLiteral("42703"), ekObjNotExists},
        {QStringLiteral("42704"), ekObjNotExists},   {QStringLiteral("3F000"), ekObjNotExists},
        {QStringLiteral("3B001"), ekObjNotExists},   {QStringLiteral("28P01"), ekUserPwdInvalid},
        {QStringLiteral("28000"), ekUserPwdInvalid}, {QStringLiteral("57P01"), ekServerGone},
        {QStringLiteral("57P02"), ekServerGone},     {QStringLiteral("57P03"), ekServerGone},
    };
    if (State.startsWith(QLatin1String("08"))) {
        return ekServerGone;
    }
    const auto It = Kinds.find(State);
    return It == Kinds.end() ? ekOther : It->second;
}

// The first "quoted" name of a message ('relation "nada" does not exist' names nada).
QString QuotedName(const QString& Message) {
    const qsizetype Open = Message.indexOf(u'"');
    const qsizetype Close = Open < 0 ? -1 : Message.indexOf(u'"', Open + 1);
    return Close > Open ? Message.mid(Open + 1, Close - Open - 1) : QString();
}

// An object name is taken from the message text only for missing objects, because the server sends
// no table or constraint field for those. A detail becomes a second item of its own, without state
// or object name, so the first item is still the primary message.
EDriverError ServerError(const QString& State, const QString& Primary, const QString& Detail, QString ObjName) {
    const TFDCommandExceptionKind Kind = KindOf(State);
    if (ObjName.isEmpty() && Kind == ekObjNotExists) {
        ObjName = QuotedName(Primary);
    }
    std::vector<TDriverErrorItem> Items{{0, State, Primary, ObjName}};
    if (!Detail.isEmpty()) {
        Items.push_back({0, QString(), Detail, QString()});
    }
    return EDriverError(DriverName, Kind, std::move(Items));
}

// The error of a failed result (or of the connection when there is no result). A connection
// found broken ends the session's transaction.
EDriverError ResultError(TSession& Session, const PGresult* R) {
    const TCodec& C = Session.Codec;
    // A broken connection takes precedence over the result's own state. If the server sent a last
    // message before dropping the line, that text is preferred to libpq's general one.
    if (Session.Conn && PQstatus(Session.Conn) != CONNECTION_OK) {
        const char* Primary = R ? PQresultErrorField(R, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
        QString Message = Primary ? C.Decode(Primary) : ClientLines(C.Decode(PQerrorMessage(Session.Conn)));
        Session.Lose(Message);
        return ServerGoneError(Session.LostMessage);
    }
    if (!R) {
        return ServerError(QString(), ClientLines(C.Decode(PQerrorMessage(Session.Conn))), QString(), QString());
    }
    auto Field = [&](int Code) { return C.Decode(PQresultErrorField(R, Code)); };
    QString Primary = Field(PG_DIAG_MESSAGE_PRIMARY);
    if (Primary.isEmpty()) {
        Primary = ClientLines(C.Decode(PQresultErrorMessage(R)));
    }
    // A constraint name is more precise than the table it belongs to, so the table is used only
    // when no constraint was reported.
    QString ObjName = Field(PG_DIAG_CONSTRAINT_NAME);
    if (ObjName.isEmpty()) {
        ObjName = Field(PG_DIAG_TABLE_NAME);
    }
    const QString State = Field(PG_DIAG_SQLSTATE);
    if (KindOf(State) == ekServerGone) {
        // The server is closing the session (an administrator's command, a shutdown).
        Session.Lose(Primary);
    }
    return ServerError(State, Primary, Field(PG_DIAG_MESSAGE_DETAIL), ObjName);
}

bool ResultOk(const PGresult* R) {
    if (!R) {
        return false;
    }
    const ExecStatusType S = PQresultStatus(R);
    return S == PGRES_COMMAND_OK || S == PGRES_TUPLES_OK;
}

// A statement of the driver's own, with values bound as parameters ($1 ...), never pasted.
TResult Exec(TSession& Session, const QByteArray& SQL, const QList<QByteArray>& Args = {}) {
    PGconn* Conn = OpenConn(Session);
    std::vector<const char*> Values;
    for (const QByteArray& Arg : Args) {
        Values.push_back(Arg.constData());
    }
    TResult R(Args.isEmpty() ? PQexec(Conn, SQL.constData())
                             : PQexecParams(Conn, SQL.constData(), static_cast<int>(Values.size()), nullptr,
                                            Values.data(), nullptr, nullptr, 0));
    if (!ResultOk(R.get())) {
        throw ResultError(Session, R.get());
    }
    return R;
}

// --- SQL text -------------------------------------------------------------------------------------

using lexer::IsIdentChar;
using lexer::IsIdentStart;

// A statement text read the way PostgreSQL's lexer splits it.
struct TScannedSQL {
    QString Text;        // '?' markers as $n, cut at a terminating ';'
    int Markers = 0;
    bool Empty = true;   // blanks and comments only
    bool Several = false;
    QString FirstWord;   // upper case
    bool ModifiesData = false;  // INSERT, UPDATE, DELETE or MERGE written as a word
};

// Walks the text once, copying as it goes and skipping whole comments, quoted texts and dollar
// bodies, so that a '?' or ';' inside them has no meaning. For example "SELECT ?, '?' WHERE a =
// ?;" becomes "SELECT $1, '?' WHERE a = $2" with Markers at 2. A '?' anywhere else becomes a
// parameter, an operator spelled with it included.
TScannedSQL ScanSQL(const QString& SQL) {
    TScannedSQL S;
    const qsizetype N = SQL.size();
    const QChar* P = SQL.constData();
    QString& Out = S.Text;
    Out.reserve(N + 8);
    bool Terminated = false;
    qsizetype I = 0;
    // A run copied as written; a token after a terminating ';' is a second statement.
    auto Token = [&] {
        if (Terminated) {
            S.Several = true;
        }
        S.Empty = false;
    };
    auto Copy = [&](qsizetype From, qsizetype To) {
        if (!Terminated) {
            Out.append(P + From, To - From);
        }
    };
    while (I < N) {
        const QChar C = P[I];
        const QChar Next = I + 1 < N ? P[I + 1] : QChar();
        if (C.isSpace()) {
            Copy(I, I + 1);
            ++I;
            continue;
        }
        if (C == u'-' && Next == u'-') {
            qsizetype End = SQL.indexOf(u'\n', I + 2);
            End = End < 0 ? N : End;
            Copy(I, End);
            I = End;
            continue;
        }
        if (C == u'/' && Next == u'*') {
            const qsizetype J = lexer::NestedCommentEnd(SQL, I);
            Copy(I, J);
            I = J;
            continue;
        }
        Token();
        if (C == u';') {
            Terminated = true;
            ++I;
            continue;
        }
        if (C == u'\'' || C == u'"') {
            // E'...' strings take backslash escapes; '' and "" are the quote itself.
            const qsizetype J = lexer::QuotedEnd(SQL, I, C == u'\'' && lexer::OpensEscapeString(SQL, I));
            Copy(I, J);
            I = J;
            continue;
        }
        if (C == u'$') {
            // $tag$ ... $tag$ (or $$ ... $$): a body copied whole. "$1" is a parameter.
            const qsizetype End = lexer::DollarBodyEnd(SQL, I);
            // With no body found the '$' falls through to the plain copy at the end of the loop,
            // which leaves "$1" as written.
            if (End > I) {
                Copy(I, End);
                I = End;
                continue;
            }
        }
        if (C == u'?') {
            if (!Terminated) {
                Out += u'$';
                Out += QString::number(++S.Markers);
            }
            ++I;
            continue;
        }
        // The look at the previous character keeps letters inside a number from passing for a
        // word: in "1e5" the "e" follows an identifier character and is copied alone. The first
        // real word decides FirstWord, so an opening parenthesis before SELECT does not matter.
        if (IsIdentStart(C) && (I == 0 || !IsIdentChar(P[I - 1]))) {
            qsizetype J = I + 1;
            while (J < N && IsIdentChar(P[J])) {
                ++J;
            }
            const QString Word = SQL.mid(I, J - I).toUpper();
            if (S.FirstWord.isEmpty()) {
                S.FirstWord = Word;
            }
            if (Word == QLatin1String("INSERT") || Word == QLatin1String("UPDATE") ||
                Word == QLatin1String("DELETE") || Word == QLatin1String("MERGE")) {
                S.ModifiesData = true;
            }
            Copy(I, J);
            I = J;
            continue;
        }
        Copy(I, I + 1);
        ++I;
    }
    return S;
}

// Whether a statement may run through DECLARE CURSOR: a query ("(SELECT" included) that writes
// nothing.
bool CursorCapable(const TScannedSQL& S) {
    return S.FirstWord == QLatin1String("SELECT") || S.FirstWord == QLatin1String("VALUES") ||
           S.FirstWord == QLatin1String("TABLE") || (S.FirstWord == QLatin1String("WITH") && !S.ModifiesData);
}

// --- Types ----------------------------------------------------------------------------------------

struct TTypeDesc {
    TFDDataType Type = dtWideMemo;
    Integer Size = 0;
    Integer Precision = 0;
    Integer Scale = 0;
    bool FixedLen = false;
};

// A built-in type and its modifier; false for a type the table does not know.
bool BuiltinType(Oid Type, int TypMod, TTypeDesc& D) {
    D = TTypeDesc();
    switch (Type) {
        case BoolOid:
            D.Type = dtBoolean;
            return true;
        case ByteaOid:
            D.Type = dtBlob;
            return true;
        case CharOid:
            D.Type = dtAnsiString;
            D.Size = 1;
            D.FixedLen = true;
            return true;
        case NameOid:
            D.Type = dtAnsiString;
            D.Size = NameSize;
            return true;
        case Int2Oid:
            D.Type = dtInt16;
            return true;
        case Int4Oid:
            D.Type = dtInt32;
            return true;
        case Int8Oid:
            D.Type = dtInt64;
            return true;
        case OidOid:
            D.Type = dtUInt32;
            return true;
        case Float4Oid:
            D.Type = dtSingle;
            return true;
        case Float8Oid:
            D.Type = dtDouble;
            return true;
        case MoneyOid:
            D.Type = dtCurrency;
            return true;
        case NumericOid:
            D.Type = dtFmtBCD;
            if (TypMod >= 4) {
                // ((precision << 16) | scale) + 4; the scale is an 11-bit signed number.
                const int P = ((TypMod - 4) >> 16) & 0xFFFF;
                // Sign-extends the 11-bit scale. For numeric(10,2) the modifier is 655366: less 4
                // it gives 10 in the high half and 2 in the low bits, and (2 ^ 1024) - 1024 is 2
                // again. For numeric(3,-2) the low bits are 2046, which turns into -2.
                const int S = (((TypMod - 4) & 0x7FF) ^ 1024) - 1024;
                D.Scale = std::max(S, 0);
                // A negative scale adds digits before the point: numeric(3,-2) holds up to 99900,
                // so the precision becomes 5 with scale 0. A scale above the precision, as in
                // numeric(2,5), needs at least 5 digits, hence the larger of the two.
                D.Precision = S < 0 ? P - S : std::max(P, S);
            }
            return true;
        case DateOid:
            D.Type = dtDate;
            return true;
        case TimeOid:
        case TimeTzOid:
            D.Type = dtTime;
            return true;
        case TimestampOid:
        case TimestampTzOid:
            D.Type = dtDateTimeStamp;
            return true;
        case BpcharOid:
        case VarcharOid:
            // The modifier of char and varchar is the length plus 4, so varchar(20) arrives as 24
            // and gives a size of 20. Without a declared length it is -1, and the column is
            // described as a memo.
            if (TypMod > 4) {
                D.Type = dtWideString;
                D.Size = TypMod - 4;
                D.FixedLen = Type == BpcharOid;
            } else {
                D.Type = dtWideMemo;
            }
            return true;
        case TextOid:
            D.Type = dtWideMemo;
            return true;
        case XmlOid:
            D.Type = dtXML;
            return true;
        case UuidOid:
            D.Type = dtGUID;
            // The 36 characters of a UUID plus the two braces that ReadValue puts around it.
            D.Size = 38;
            return true;
        default:
            return Type < FirstNormalObjectId;  // other built-in types read as text
    }
}

// Loads the catalog rows of the types not yet known (domains of domains included).
void LoadTypes(TSession& Session, std::vector<Oid> Types) {
    for (int Round = 0; Round < 8 && !Types.empty(); ++Round) {
        QByteArray List = "{";
        for (const Oid T : Types) {
            List += QByteArray::number(T) + ',';
        }
        // Turns the last comma into the closing brace, so two types give "{16385,16390}". The list
        // must not be empty, or the opening brace would be overwritten; the loop condition sees to
        // that.
        List.back() = '}';
        const TResult R = Exec(Session, "SELECT oid, typtype, typbasetype, typtypmod FROM pg_type WHERE oid = ANY ($1::oid[])",
                               {List});
        std::vector<Oid> Next;
        for (const Oid T : Types) {
            // Entered before the rows are read, so that a type the catalog does not return still
            // has an entry and is not asked for again at each Prepare.
            Session.Types[T] = TTypeInfo{};  // unknown to the catalog: text
        }
        for (int Row = 0; Row < PQntuples(R.get()); ++Row) {
            const Oid T = static_cast<Oid>(std::strtoul(PQgetvalue(R.get(), Row, 0), nullptr, 10));
            TTypeInfo& Info = Session.Types[T];
            if (*PQgetvalue(R.get(), Row, 1) == 'd') {
                Info.Base = static_cast<Oid>(std::strtoul(PQgetvalue(R.get(), Row, 2), nullptr, 10));
                Info.TypMod = std::atoi(PQgetvalue(R.get(), Row, 3));
                TTypeDesc D;
                if (!BuiltinType(Info.Base, -1, D) && !Session.Types.contains(Info.Base)) {
                    Next.push_back(Info.Base);
                }
            }
        }
        Types = std::move(Next);
    }
}

// The type of a column or parameter; a domain takes its base type (and its modifier when the
// column has none).
TTypeDesc TypeOf(const TSession& Session, Oid Type, int TypMod) {
    TTypeDesc D;
    for (int Depth = 0; Depth < 16; ++Depth) {
        if (BuiltinType(Type, TypMod, D)) {
            return D;
        }
        const auto It = Session.Types.find(Type);
        if (It == Session.Types.end() || It->second.Base == 0) {
            break;
        }
        if (TypMod < 0) {
            TypMod = It->second.TypMod;
        }
        Type = It->second.Base;
    }
    return TTypeDesc();
}

// --- Values ---------------------------------------------------------------------------------------

using values::DotSettings;
using values::ParseDecimal;
using values::TypeName;
using values::TCursorState;
using values::TRowWriter;

template <typename T>
bool ParseInteger(const char* Text, int Size, T& Value) {
    const auto [End, Error] = std::from_chars(Text, Text + Size, Value);
    return Error == std::errc() && End == Text + Size;
}

// ISO dates and times as DateStyle ISO writes them: "2024-02-29", "13:45:10.123456",
// "2024-02-29 13:45:10.123456", with a zone offset ("+00", "-03:30") ignored; fractions cut to
// milliseconds. Years BC, "infinity" and 24:00:00 cannot be a TDateTime.
class TIsoReader : public values::TIsoScanner {
public:
    // Reads straight from the result's buffer without a copy. The readers stop after what they
    // understand, so callers must also test AtEnd; that is what rejects a trailing " BC".
    TIsoReader(const char* Text, int Size) : TIsoScanner(Text, Text + Size) {}

    bool ReadDate(TDateTime& Value) {
        Word Y = 0, Mo = 0, D = 0;
        return Digits(4, Y) && Skip('-') && Digits(2, Mo) && Skip('-') && Digits(2, D) &&
               rtl::TryEncodeDate(Y, Mo, D, Value);
    }
    bool ReadTime(TDateTime& Value) {
        Word H = 0, Mi = 0, S = 0, Ms = 0;
        if (!Digits(2, H) || !Skip(':') || !Digits(2, Mi) || !Skip(':') || !Digits(2, S)) {
            return false;
        }
        // A point must be followed by a readable fraction; without a point Ms stays 0.
        if (Skip('.') && !Fraction(Ms)) {
            return false;
        }
        if (FPos < FEnd && (*FPos == '+' || *FPos == '-')) {
            // The zone offset of timetz and timestamptz: the wall time is the session's.
            ++FPos;
            while (FPos < FEnd && ((*FPos >= '0' && *FPos <= '9') || *FPos == ':')) {
                ++FPos;
            }
        }
        return rtl::TryEncodeTime(H, Mi, S, Ms, Value);
    }
    bool ReadDateTime(TDateTime& Value) {
        TDateTime Date, Time;
        if (!ReadDate(Date) || !Skip(' ') || !ReadTime(Time)) {
            return false;
        }
        Value = Join(Date, Time);
        return true;
    }
};

int HexDigit(char C) {
    if (C >= '0' && C <= '9') {
        return C - '0';
    }
    if (C >= 'a' && C <= 'f') {
        return C - 'a' + 10;
    }
    if (C >= 'A' && C <= 'F') {
        return C - 'A' + 10;
    }
    return -1;
}

// bytea's hex output: "\x" then two digits a byte.
bool DecodeBytea(const char* Text, int Size, QByteArray& Bytes) {
    if (Size < 2 || Text[0] != '\\' || Text[1] != 'x' || (Size - 2) % 2 != 0) {
        return false;
    }
    Bytes.resize((Size - 2) / 2);
    char* Out = Bytes.data();
    for (int I = 2; I < Size; I += 2) {
        const int Hi = HexDigit(Text[I]);
        const int Lo = HexDigit(Text[I + 1]);
        if (Hi < 0 || Lo < 0) {
            return false;
        }
        *Out++ = static_cast<char>((Hi << 4) | Lo);
    }
    return true;
}

// A TBcd with all its decimals ("1.50" keeps its scale of 2).
QByteArray BcdText(const TBcd& B) {
    // Negates in unsigned arithmetic, where the most negative value still has a magnitude;
    // negating it as a signed number would overflow.
    unsigned __int128 Mag = B.Value < 0 ? -static_cast<unsigned __int128>(B.Value) : static_cast<unsigned __int128>(B.Value);
    char Digits[48];
    int Count = 0;
    do {
        Digits[Count++] = static_cast<char>('0' + static_cast<int>(Mag % 10));
        Mag /= 10;
    } while (Mag != 0);
    // Pads until there is one digit in front of the point. Digits are stored lowest first: value 5
    // with scale 2 becomes 5, 0, 0 and is written backwards as "0.05".
    while (Count <= B.Scale) {
        Digits[Count++] = '0';
    }
    QByteArray Text;
    Text.reserve(Count + 2);
    if (B.Value < 0) {
        Text += '-';
    }
    for (int I = Count - 1; I >= 0; --I) {
        Text += Digits[I];
        if (I == B.Scale && I > 0) {
            Text += '.';
        }
    }
    return Text;
}

// NaN and the infinities are spelled the way PostgreSQL reads them. For other values to_chars
// without a format gives the shortest text that reads back as the same double, with a point
// whatever the locale.
QByteArray DoubleText(double D) {
    if (std::isnan(D)) {
        return "NaN";
    }
    if (std::isinf(D)) {
        return D > 0 ? "Infinity" : "-Infinity";
    }
    char Buffer[32];
    const auto [End, Error] = std::to_chars(Buffer, Buffer + sizeof Buffer, D);
    return QByteArray(Buffer, static_cast<int>(End - Buffer));
}

// Raw counts ten-thousandths, so -1.5 is -15000 and prints as "-1.5000". The sign is written apart
// because -0.5 has a whole part of 0, which could not carry it. The magnitude is taken in unsigned
// arithmetic for the sake of the lowest value.
QByteArray CurrencyText(const Currency& C) {
    const Int64 Raw = C.Raw();
    const unsigned long long Mag =
        Raw < 0 ? 0ULL - static_cast<unsigned long long>(Raw) : static_cast<unsigned long long>(Raw);
    char Buffer[32];
    std::snprintf(Buffer, sizeof Buffer, "%s%llu.%04llu", Raw < 0 ? "-" : "", Mag / 10000, Mag % 10000);
    return QByteArray(Buffer);
}

// --- Transactions ---------------------------------------------------------------------------------

class TPGTransaction final : public TDriverTransaction {
public:
    explicit TPGTransaction(TSessionPtr Session) : FSession(std::move(Session)) {}
    ~TPGTransaction() override;

    void Start(const TTransactionOptions& Options) override;
    void Commit() override;
    void Rollback() override;
    // Active means that this object's transaction is the session's, not that the server would
    // accept a command: it stays true while the transaction is in the failed state.
    bool Active() const override { return FSession->Active == this; }
    const TTransactionOptions& Options() const override { return FOptions; }
    void Savepoint(const QString& Name) override;
    void RollbackToSavepoint(const QString& Name) override;
    void ReleaseSavepoint(const QString& Name) override;

    const TSession* Session() const { return FSession.get(); }
    // The transaction is over, however it ended: its cursors are lost.
    void Ended();

private:
    void CheckActive() const;
    void LoseCursors(quint64 After = 0);
    // The savepoints taken through this object, innermost last: (lower-case name, sequence).
    qsizetype FindSavepoint(const QString& Name) const;

    TSessionPtr FSession;
    TTransactionOptions FOptions;
    // The sequence comes from the same counter as the cursors' numbers, which makes the two
    // comparable. The list mirrors the server's stack, so each savepoint call changes it only
    // after the server has accepted the command.
    std::vector<std::pair<QString, quint64>> FSavepoints;
};

TPGTransaction& TransactionOf(const TSession& Session, TDriverTransaction& Transaction) {
    return values::OwnTransaction<TPGTransaction>(DriverName, Session, Transaction);
}

// Command tags that begin or end a transaction. A "ROLLBACK" tag is also ROLLBACK TO SAVEPOINT's:
// the transaction status tells those apart.
bool IsTransactionControl(const char* Tag) {
    for (const char* Control : {"BEGIN", "START TRANSACTION", "COMMIT", "PREPARE TRANSACTION", "COMMIT PREPARED",
                                "ROLLBACK PREPARED"}) {
        if (std::strcmp(Tag, Control) == 0) {
            return true;
        }
    }
    return false;
}

// Tags after which the catalog cache may be stale.
bool ChangesCatalog(const char* Tag) {
    for (const char* Prefix : {"CREATE", "ALTER", "DROP", "ROLLBACK", "DO", "CALL", "IMPORT"}) {
        if (std::strncmp(Tag, Prefix, std::strlen(Prefix)) == 0) {
            return true;
        }
    }
    return false;
}

// After SQL of the caller ran: it may have begun or ended a transaction behind the driver.
// Raises TransactionState then, with the server's transaction rolled back and the driver's ended.
void CheckTransactionControl(TSession& Session, bool SawControl) {
    if (!Session.Conn || PQstatus(Session.Conn) != CONNECTION_OK) {
        return;
    }
    const PGTransactionStatusType Status = PQtransactionStatus(Session.Conn);
    const bool InServer = Status == PQTRANS_INTRANS || Status == PQTRANS_INERROR;
    if (!SawControl && InServer == (Session.Active != nullptr)) {
        return;
    }
    if (InServer) {
        PQclear(PQexec(Session.Conn, "ROLLBACK"));
    }
    if (Session.Active) {
        Session.Active->Ended();
    }
    LayerError(code::TransactionState,
               QStringLiteral("Início e fim de transação devem passar pelo objeto de transação do driver"));
}

// Statements deallocated while their transaction had failed.
void FlushDeallocations(TSession& Session) {
    if (Session.PendingDeallocate.empty() || !Session.Conn || PQstatus(Session.Conn) != CONNECTION_OK ||
        PQtransactionStatus(Session.Conn) != PQTRANS_IDLE) {
        return;
    }
    QByteArray SQL;
    for (const QByteArray& Name : Session.PendingDeallocate) {
        SQL += "DEALLOCATE " + Name + ";";
    }
    Session.PendingDeallocate.clear();
    PQclear(PQexec(Session.Conn, SQL.constData()));
}

// --- Statements -----------------------------------------------------------------------------------

class TPGStatement final : public TDriverStatement {
public:
    explicit TPGStatement(TSessionPtr Session) : FSession(std::move(Session)) {
        FSession->Statements.push_back(this);
    }
    ~TPGStatement() override {
        Unprepare();
        std::erase(FSession->Statements, this);
    }

    void Prepare(const QString& SQL, TDriverTransaction* Transaction) override;
    void Unprepare() override;
    bool Prepared() const override { return !FName.isEmpty(); }
    Int64 Execute(TDriverTransaction& Transaction, const std::vector<TParamValue>& Values,
                  const TExecuteOptions& Options) override;
    bool CursorOpen() const override { return FState == TCursorState::Open; }
    Integer FetchInto(std::vector<TRecordValues>& Rows, std::size_t From, Integer MaxRows) override;
    void CloseCursor() override;

    // Null unless the cursor is open, which lets LoseCursors pass over statements whose cursor was
    // closed, exhausted or already lost.
    const TPGTransaction* CursorTransaction() const { return FState == TCursorState::Open ? FTransaction : nullptr; }
    quint64 CursorSequence() const { return FCursorSequence; }
    void LoseCursor();
    // The session closed: nothing is left on the server.
    void Detach();

private:
    void Describe(const PGresult* R);
    void DescribeOrigins(const PGresult* R);
    // The text of a value for parameter Index (Binary: bytea's raw bytes).
    QByteArray ParamText(Integer Index, const TParamValue& Param, bool& IsNull, bool& Binary) const;
    void FetchMore(Integer Count);
    void CloseServerCursor();
    void Deallocate(const QByteArray& Name);
    // The value at Row, Column of the buffer into Slot, in place where Slot holds its type.
    void ReadValue(QVariant& Slot, int Row, int Column) const;
    [[noreturn]] void BadValue(int Column, const char* Text, int Size) const;

    TSessionPtr FSession;
    QByteArray FName;         // the prepared statement
    QByteArray FDeclareName;  // the prepared DECLARE of its cursor, made on first use
    QByteArray FCursorName;
    QByteArray FText;         // the rewritten text, encoded
    bool FCursorCapable = false;
    std::vector<Oid> FParamTypes;
    TCursorState FState = TCursorState::Closed;
    const TPGTransaction* FTransaction = nullptr;
    quint64 FCursorSequence = 0;
    // While true, an exhausted buffer does not mean the end of the result, as FetchMore can bring
    // more. When false, the buffer holds all the rows that remain.
    bool FServerCursor = false;     // DECLAREd and not closed
    bool FCursorMayLinger = false;  // a CLOSE skipped in a failed transaction
    // Used only for an address comparison in Execute, never dereferenced, as the transaction
    // object may be gone by then.
    const TPGTransaction* FLingerTransaction = nullptr;
    Integer FRowset = 50;
    TResult FBuffer;
    int FRow = 0;
};

// --- Transaction bodies ---------------------------------------------------------------------------

TPGTransaction::~TPGTransaction() {
    if (Active()) {
        LoseCursors();
        if (FSession->Conn && PQstatus(FSession->Conn) == CONNECTION_OK) {
            PQclear(PQexec(FSession->Conn, "ROLLBACK"));
        }
        Ended();
    }
}

// After is a sequence number: cursors opened at or before it are kept. The default 0 loses all of
// this transaction's cursors, since numbers start at 1.
void TPGTransaction::LoseCursors(quint64 After) {
    for (TPGStatement* Statement : FSession->Statements) {
        if (Statement->CursorTransaction() == this && Statement->CursorSequence() > After) {
            Statement->LoseCursor();
        }
    }
}

void TPGTransaction::CheckActive() const {
    if (!Active()) {
        values::InactiveTransaction(DriverName);
    }
    OpenConn(*FSession);
}

// Active is cleared first, so the session no longer points at this object while the rest is done.
// Pending deallocations come last, because they can run only once the server has left the
// transaction. Calling it again does no harm: the lists are then empty.
void TPGTransaction::Ended() {
    if (FSession->Active == this) {
        FSession->Active = nullptr;
    }
    LoseCursors();
    FSavepoints.clear();
    FlushDeallocations(*FSession);
}

void TPGTransaction::Start(const TTransactionOptions& Options) {
    PGconn* Conn = OpenConn(*FSession);
    if (Active()) {
        LayerError(code::TransactionState, QStringLiteral("A transação já está ativa"));
    }
    if (FSession->Active) {
        LayerError(code::TransactionState,
                   QStringLiteral("Já há uma transação ativa nesta conexão (o PostgreSQL tem uma por conexão)"));
    }
    FOptions = Options;
    // Isolation levels other than read committed are mapped to REPEATABLE READ, PostgreSQL's
    // snapshot isolation.
    QByteArray SQL = Options.Isolation == xiReadCommitted ? "BEGIN ISOLATION LEVEL READ COMMITTED"
                                                          : "BEGIN ISOLATION LEVEL REPEATABLE READ";
    SQL += Options.ReadOnly ? " READ ONLY" : " READ WRITE";
    if (!Options.Wait) {
        // PostgreSQL takes 0 as no limit, so the shortest wait, 1 millisecond, stands for no wait;
        // a lock not obtained then fails with 55P03. SET LOCAL ends with the transaction, so the
        // next one on this connection waits as usual.
        SQL += "; SET LOCAL lock_timeout = 1";
    }
    const TResult R(PQexec(Conn, SQL.constData()));
    if (!ResultOk(R.get())) {
        EDriverError E = ResultError(*FSession, R.get());
        // BEGIN may have worked and the SET after it failed, which leaves a transaction open on
        // the server that no object owns. It is rolled back before the error leaves, or the next
        // Start would run inside it. Conn's status is tested again because ResultError may have
        // found the connection broken.
        if (FSession->Conn && PQstatus(Conn) == CONNECTION_OK && PQtransactionStatus(Conn) != PQTRANS_IDLE) {
            PQclear(PQexec(Conn, "ROLLBACK"));
        }
        throw E;
    }
    FSession->Active = this;
    FSavepoints.clear();
}

void TPGTransaction::Commit() {
    CheckActive();
    PGconn* Conn = FSession->Conn;
    // Cursors are given up before the command is sent, so they are lost even when the commit
    // fails.
    LoseCursors();
    if (FSession->InFailedTransaction()) {
        // PostgreSQL would answer COMMIT with a silent rollback.
        PQclear(PQexec(Conn, "ROLLBACK"));
        Ended();
        LayerError(code::TransactionState,
                   QStringLiteral("A transação foi desfeita por um erro anterior; nada foi gravado"));
    }
    const TResult R(PQexec(Conn, "COMMIT"));
    if (!ResultOk(R.get())) {
        // A COMMIT that fails (a deferred constraint) has ended the transaction on the server.
        EDriverError E = ResultError(*FSession, R.get());
        // If the connection broke, ResultError has already ended the transaction through Lose. If
        // the server still reports an open transaction, this object stays active and the caller
        // can roll it back.
        if (FSession->Conn && PQstatus(Conn) == CONNECTION_OK && PQtransactionStatus(Conn) == PQTRANS_IDLE) {
            Ended();
        }
        throw E;
    }
    Ended();
}

void TPGTransaction::Rollback() {
    CheckActive();
    LoseCursors();
    const TResult R(PQexec(FSession->Conn, "ROLLBACK"));
    // Descriptions read inside the transaction may tell of tables or columns whose creation has
    // just been undone.
    FSession->ForgetCatalog();
    if (!ResultOk(R.get())) {
        EDriverError E = ResultError(*FSession, R.get());
        Ended();
        throw E;
    }
    Ended();
}

// Searches from the innermost outwards, because PostgreSQL lets a name be used again and then
// means the latest. Names are compared in lower case, as the server folds names written without
// quotes.
qsizetype TPGTransaction::FindSavepoint(const QString& Name) const {
    const QString Lower = Name.toLower();
    for (qsizetype I = static_cast<qsizetype>(FSavepoints.size()) - 1; I >= 0; --I) {
        if (FSavepoints[I].first == Lower) {
            return I;
        }
    }
    return -1;
}

void TPGTransaction::Savepoint(const QString& Name) {
    CheckActive();
    // The name is pasted into the SQL without quotes, as a savepoint name cannot be a bound
    // parameter; this check therefore has to come before the command.
    CheckSavepointName(DriverName, Name);
    Exec(*FSession, "SAVEPOINT " + Name.toLatin1());
    FSavepoints.emplace_back(Name.toLower(), ++FSession->Sequence);
}

void TPGTransaction::RollbackToSavepoint(const QString& Name) {
    CheckActive();
    CheckSavepointName(DriverName, Name);
    Exec(*FSession, "ROLLBACK TO SAVEPOINT " + Name.toLatin1());
    FSession->ForgetCatalog();
    const qsizetype At = FindSavepoint(Name);
    if (At >= 0) {
        // The server has closed the cursors opened since the savepoint, which stays.
        LoseCursors(FSavepoints[At].second);
        FSavepoints.resize(At + 1);
    }
}

void TPGTransaction::ReleaseSavepoint(const QString& Name) {
    CheckActive();
    CheckSavepointName(DriverName, Name);
    Exec(*FSession, "RELEASE SAVEPOINT " + Name.toLatin1());
    const qsizetype At = FindSavepoint(Name);
    if (At >= 0) {
        // A release removes the savepoint along with the later ones, one entry more than a
        // rollback to it removes. Cursors are left alone, because releasing undoes nothing.
        FSavepoints.resize(At);
    }
}

// The first message is kept, since later ones tend to describe only the consequences. It can be
// called more than once: the transaction is then no longer active and the cursors are no longer
// open.
void TSession::Lose(const QString& Message) {
    if (LostMessage.isEmpty()) {
        LostMessage = Message;
    }
    if (Active) {
        Active->Ended();
    }
    for (TPGStatement* Statement : Statements) {
        Statement->LoseCursor();
    }
}

// --- Statement bodies -----------------------------------------------------------------------------

void TPGStatement::Detach() {
    FName.clear();
    FDeclareName.clear();
    FText.clear();
    FState = TCursorState::Closed;
    FTransaction = nullptr;
    FServerCursor = false;
    FCursorMayLinger = false;
    FBuffer.reset();
    FColumns.clear();
    FParams.clear();
    FParamTypes.clear();
}

// In a failed transaction the name is queued in the session rather than the statement, so it is
// still released if the statement object is destroyed first. On a dead connection there is nothing
// to release, as prepared statements end with their session.
void TPGStatement::Deallocate(const QByteArray& Name) {
    TSession& S = *FSession;
    if (Name.isEmpty() || !S.Conn || PQstatus(S.Conn) != CONNECTION_OK) {
        return;
    }
    if (S.InFailedTransaction()) {
        S.PendingDeallocate.push_back(Name);
        return;
    }
    PQclear(PQexec(S.Conn, ("DEALLOCATE " + Name).constData()));
}

// The cursor goes first, while its name and transaction are still known. A cursor whose CLOSE had
// to be skipped cannot clash later: with FDeclareName cleared, the next DECLARE gets a new cursor
// name.
void TPGStatement::Unprepare() {
    CloseCursor();
    Deallocate(FName);
    Deallocate(FDeclareName);
    Detach();
}

void TPGStatement::Prepare(const QString& SQL, TDriverTransaction* /*Transaction*/) {
    PGconn* Conn = OpenConn(*FSession);
    Unprepare();
    FFetchTypes.clear();
    CheckStatementText(DriverName, SQL);
    // Escapes are expanded before the scan, so markers and separators are counted in the text the
    // server will get.
    const TScannedSQL Scanned = ScanSQL(ExpandEscapes(SQL, DriverName).Text);
    if (Scanned.Empty) {
        LayerError(code::StatementState, QStringLiteral("O texto do comando está vazio"));
    }
    if (Scanned.Several) {
        LayerError(code::StatementState, QStringLiteral("O texto tem mais de um comando; a execução direta o aceita"));
    }
    const QByteArray Text = FSession->Codec.Encode(Scanned.Text);
    const QByteArray Name = FSession->NewName("tx_s");
    // No parameter types are given, so the server infers them from the context. Describe reads
    // them back, and ParamText then formats each value accordingly.
    TResult R(PQprepare(Conn, Name.constData(), Text.constData(), 0, nullptr));
    if (!ResultOk(R.get())) {
        throw ResultError(*FSession, R.get());
    }
    // Set before the description is asked for: from here on the statement exists on the server,
    // and the Unprepare in the handler needs the name to release it.
    FName = Name;
    FText = Text;
    try {
        R.reset(PQdescribePrepared(Conn, Name.constData()));
        if (!ResultOk(R.get())) {
            throw ResultError(*FSession, R.get());
        }
        Describe(R.get());
    } catch (...) {
        Unprepare();
        throw;
    }
    // The test for columns also excludes "SELECT ... INTO", which begins like a query but returns
    // no rows and cannot be declared as a cursor.
    FCursorCapable = !FColumns.empty() && CursorCapable(Scanned);
}

// First gathers the types that are neither built in nor cached, each once, so that LoadTypes can
// ask for them together; after that TypeOf works from memory. Parameters are described without a
// modifier, since PostgreSQL does not report one for them.
void TPGStatement::Describe(const PGresult* R) {
    TSession& S = *FSession;
    const int Fields = std::max(PQnfields(R), 0);
    const int Params = std::max(PQnparams(R), 0);
    std::vector<Oid> Unknown;
    auto Note = [&](Oid Type) {
        TTypeDesc D;
        if (!BuiltinType(Type, -1, D) && !S.Types.contains(Type) &&
            std::find(Unknown.begin(), Unknown.end(), Type) == Unknown.end()) {
            Unknown.push_back(Type);
        }
    };
    for (int I = 0; I < Fields; ++I) {
        Note(PQftype(R, I));
    }
    for (int I = 0; I < Params; ++I) {
        Note(PQparamtype(R, I));
    }
    LoadTypes(S, Unknown);

    FColumns.assign(Fields, TColumnDesc());
    for (int I = 0; I < Fields; ++I) {
        TColumnDesc& C = FColumns[I];
        C.Name = S.Codec.Decode(PQfname(R, I));
        const TTypeDesc D = TypeOf(S, PQftype(R, I), PQfmod(R, I));
        C.DataType = D.Type;
        C.Size = D.Size;
        C.Precision = D.Precision;
        C.Scale = D.Scale;
        C.FixedLen = D.FixedLen;
        C.ReadOnly = true;  // until an origin column says otherwise
    }
    FParams.assign(Params, TParamDesc());
    FParamTypes.assign(Params, 0);
    for (int I = 0; I < Params; ++I) {
        FParamTypes[I] = PQparamtype(R, I);
        const TTypeDesc D = TypeOf(S, FParamTypes[I], -1);
        FParams[I].DataType = D.Type;
        FParams[I].Size = D.Size;
    }
    DescribeOrigins(R);
}

// Origin table and column, nullability and key membership from the catalog, cached by table.
void TPGStatement::DescribeOrigins(const PGresult* R) {
    TSession& S = *FSession;
    std::vector<Oid> Missing;
    for (int I = 0; I < static_cast<int>(FColumns.size()); ++I) {
        const Oid Table = PQftable(R, I);
        if (Table != InvalidOid && !S.Tables.contains(Table) &&
            std::find(Missing.begin(), Missing.end(), Table) == Missing.end()) {
            Missing.push_back(Table);
        }
    }
    if (!Missing.empty()) {
        QByteArray List = "{";
        for (const Oid T : Missing) {
            List += QByteArray::number(T) + ',';
        }
        List.back() = '}';
        const TResult Rows =
            Exec(S,
                 "SELECT c.oid, CASE WHEN pg_table_is_visible(c.oid) THEN c.relname "
                 "ELSE n.nspname || '.' || c.relname END, a.attnum, a.attname, a.attnotnull, a.attgenerated <> '', "
                 "EXISTS (SELECT 1 FROM pg_index i WHERE i.indrelid = c.oid AND i.indisprimary "
                 "AND a.attnum = ANY (i.indkey)) "
                 "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                 "JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped "
                 "WHERE c.oid = ANY ($1::oid[])",
                 {List});
        for (const Oid T : Missing) {
            // An empty entry is made for each requested table first, so one the catalog does not
            // return is remembered too and the lookup below finds no columns.
            S.Tables[T] = TTableInfo{};
        }
        const PGresult* P = Rows.get();
        for (int Row = 0; Row < PQntuples(P); ++Row) {
            TTableInfo& Info = S.Tables[static_cast<Oid>(std::strtoul(PQgetvalue(P, Row, 0), nullptr, 10))];
            Info.Name = S.Codec.Decode(PQgetvalue(P, Row, 1), PQgetlength(P, Row, 1));
            TColumnOrigin& Column = Info.Columns[std::atoi(PQgetvalue(P, Row, 2))];
            Column.Name = S.Codec.Decode(PQgetvalue(P, Row, 3), PQgetlength(P, Row, 3));
            Column.NotNull = *PQgetvalue(P, Row, 4) == 't';
            Column.Generated = *PQgetvalue(P, Row, 5) == 't';
            Column.InKey = *PQgetvalue(P, Row, 6) == 't';
        }
    }
    for (int I = 0; I < static_cast<int>(FColumns.size()); ++I) {
        const Oid Table = PQftable(R, I);
        if (Table == InvalidOid) {
            continue;
        }
        const TTableInfo& Info = S.Tables[Table];
        const auto It = Info.Columns.find(PQftablecol(R, I));
        if (It == Info.Columns.end()) {
            continue;
        }
        TColumnDesc& C = FColumns[I];
        C.OriginTable = Info.Name;
        C.OriginColumn = It->second.Name;
        C.Nullable = !It->second.NotNull;
        C.InKey = It->second.InKey;
        C.ReadOnly = It->second.Generated;
    }
}

// Binary follows the server's parameter type and not the caller's, because Execute must state the
// format the server will read. Numbers, dates and booleans return directly; character texts go on
// to the NUL check at the end, since text parameters are C strings and would be cut there.
QByteArray TPGStatement::ParamText(Integer Index, const TParamValue& Param, bool& IsNull, bool& Binary) const {
    const QVariant& V = Param.Value;
    IsNull = rtl::VarIsNull(V) || rtl::VarIsEmpty(V);
    Binary = FParamTypes[Index] == ByteaOid;
    if (IsNull) {
        return QByteArray();
    }
    const int At = Index + 1;
    const TFDDataType Type = Param.DataType == dtUnknown ? values::DataTypeOf(DriverName, At, V) : Param.DataType;
    QByteArray Text;
    try {
        if (Binary) {
            // bytea in binary: the bytes themselves (a text as Windows-1252 bytes).
            return V.metaType() == QMetaType::fromType<QByteArray>() ? V.toByteArray()
                                                                     : rtl::codepage::Encode(rtl::VarToStr(V));
        }
        switch (Type) {
            case dtBoolean:
                return rtl::VarToBool(V) ? "t" : "f";
            case dtSByte:
            case dtInt16:
            case dtInt32:
            case dtInt64:
            case dtByte:
            case dtUInt16:
            case dtUInt32:
                return QByteArray::number(rtl::VarToInt64(V));
            case dtUInt64:
                // A quint64 is taken as it is, because values above the signed 64-bit maximum do
                // not fit the conversion through Int64.
                return QByteArray::number(V.metaType() == QMetaType::fromType<quint64>() ? V.toULongLong()
                                                                                         : quint64(rtl::VarToInt64(V)));
            case dtSingle:
            case dtDouble:
            case dtExtended:
                return DoubleText(rtl::VarToDouble(V));
            case dtCurrency:
                return CurrencyText(rtl::VarToCurrency(V));
            case dtBCD:
            case dtFmtBCD:
                return BcdText(rtl::VarAsType(V, rtl::varFMTBcd).value<TBcd>());
            case dtDate:
            case dtTime:
            case dtDateTime:
            case dtDateTimeStamp:
                return values::IsoText(rtl::VarToDateTime(V), Type).toLatin1();
            case dtGUID: {
                QString Guid = rtl::VarToStr(V).trimmed();
                // Braces are removed only as a pair. ReadValue adds them, so a value read from one
                // row can be passed back as a parameter unchanged.
                if (Guid.startsWith(u'{') && Guid.endsWith(u'}')) {
                    Guid = Guid.mid(1, Guid.size() - 2);
                }
                Text = Guid.toLatin1();
                break;
            }
            case dtByteString:
            case dtBlob:
            case dtHBlob:
                // Bytes for a parameter the server types as text: taken as the client encoding's.
                Text = V.metaType() == QMetaType::fromType<QByteArray>()
                           ? FSession->Codec.Encode(rtl::codepage::Decode(V.toByteArray()))
                           : FSession->Codec.Encode(rtl::VarToStr(V));
                break;
            case dtUnknown:
            case dtAnsiString:
            case dtWideString:
            case dtMemo:
            case dtWideMemo:
            case dtXML:
            case dtHMemo:
            case dtWideHMemo:
                Text = FSession->Codec.Encode(rtl::VarToStr(V));
                break;
        }
    } catch (const EDriverError&) {
        throw;
    } catch (const Exception& E) {
        values::ConversionError(DriverName, At, Type, E.Message());
    }
    if (Text.contains('\0')) {
        LayerError(code::ParamValue,
                   QStringLiteral("Parâmetro %1: o PostgreSQL não aceita o caractere NUL em textos").arg(At));
    }
    return Text;
}

// Converts the values, chooses between a server cursor and a plain run, and checks that the SQL
// did not touch the transaction. Statements without columns return the affected row count; queries
// return 0 and leave the first batch in the buffer for FetchInto. The previous cursor is closed
// first, so running a statement again discards rows not yet read.
Int64 TPGStatement::Execute(TDriverTransaction& Transaction, const std::vector<TParamValue>& Values,
                            const TExecuteOptions& Options) {
    PGconn* Conn = OpenConn(*FSession);
    values::CheckPrepared(DriverName, !FName.isEmpty());
    const TPGTransaction& Tr = TransactionOf(*FSession, Transaction);
    CloseCursor();
    FFetchTypes.clear();
    values::CheckValueCount(DriverName, FParams.size(), Values.size());
    const int Count = static_cast<int>(Values.size());
    std::vector<QByteArray> Texts(Count);
    std::vector<const char*> Pointers(Count);
    std::vector<int> Lengths(Count);
    std::vector<int> Formats(Count);
    for (int I = 0; I < Count; ++I) {
        bool IsNull = false;
        bool Binary = false;
        Texts[I] = ParamText(I, Values[I], IsNull, Binary);
        // A null pointer is how libpq is told of SQL NULL, so an empty text must keep a real
        // pointer. The pointers refer to Texts, which must not change until the statement has run.
        Pointers[I] = IsNull ? nullptr : Texts[I].constData();
        Lengths[I] = static_cast<int>(Texts[I].size());
        Formats[I] = Binary ? 1 : 0;
    }
    for (int I = 0; I < Count; ++I) {
        if (Texts[I].size() >= INT_MAX) {
            LayerError(code::ParamValue, QStringLiteral("Parâmetro %1: o valor é longo demais").arg(I + 1));
        }
    }

    const bool UseCursor = FCursorCapable && !Options.FetchAll;
    // A CLOSE skipped in a failed transaction leaves the cursor in place when a rollback to an
    // earlier savepoint keeps it. Declaring the same name again would then fail, so pg_cursors is
    // asked and the cursor closed if it is there. In another transaction the old cursor cannot
    // exist.
    if (UseCursor && FCursorMayLinger) {
        // A cursor whose CLOSE was skipped may still exist in this transaction.
        if (FLingerTransaction == &Tr &&
            PQntuples(Exec(*FSession, "SELECT 1 FROM pg_cursors WHERE name = $1", {FCursorName}).get()) > 0) {
            Exec(*FSession, "CLOSE " + FCursorName);
        }
        FCursorMayLinger = false;
    }
    if (UseCursor && FDeclareName.isEmpty()) {
        const QByteArray Name = FSession->NewName("tx_d");
        const QByteArray Cursor = FSession->NewName("tx_c");
        // The cursor statement is prepared apart from FName and kept, so later runs save a parse.
        // It gets the parameter types found at Prepare, which keeps both statements on the same
        // types and lets the converted values serve either one.
        const QByteArray Declare = "DECLARE " + Cursor + " NO SCROLL CURSOR FOR " + FText;
        const TResult R(PQprepare(Conn, Name.constData(), Declare.constData(), static_cast<int>(FParamTypes.size()),
                                  FParamTypes.data()));
        if (!ResultOk(R.get())) {
            throw ResultError(*FSession, R.get());
        }
        FDeclareName = Name;
        FCursorName = Cursor;
    }
    TResult R(PQexecPrepared(Conn, (UseCursor ? FDeclareName : FName).constData(), Count, Pointers.data(),
                             Lengths.data(), Formats.data(), 0));
    if (!ResultOk(R.get())) {
        throw ResultError(*FSession, R.get());
    }
    const char* Tag = PQcmdStatus(R.get());
    if (ChangesCatalog(Tag)) {
        FSession->ForgetCatalog();
    }
    // Must come before the cursor state is set: if the statement ended the transaction, this
    // raises and no cursor is left marked open.
    CheckTransactionControl(*FSession, IsTransactionControl(Tag));

    if (FColumns.empty()) {
        const ExecStatusType Status = PQresultStatus(R.get());
        const char* Tuples = PQcmdTuples(R.get());
        // The count is reported for writing commands, and for SELECT only when it returned no
        // tuples, as in "SELECT ... INTO", where the tag still tells how many rows were stored.
        // Other tags give 0.
        const bool Counts = std::strncmp(Tag, "INSERT", 6) == 0 || std::strncmp(Tag, "UPDATE", 6) == 0 ||
                            std::strncmp(Tag, "DELETE", 6) == 0 || std::strncmp(Tag, "MERGE", 5) == 0 ||
                            (Status == PGRES_COMMAND_OK && std::strncmp(Tag, "SELECT", 6) == 0);
        return Counts && *Tuples ? std::strtoll(Tuples, nullptr, 10) : 0;
    }
    FTransaction = &Tr;
    FCursorSequence = ++FSession->Sequence;
    // At least 1, because FETCH FORWARD 0 brings no new row and FetchMore would not take it for
    // the end of the result.
    FRowset = std::max<Integer>(Options.RowsetSize, 1);
    FState = TCursorState::Open;
    if (UseCursor) {
        FServerCursor = true;
        try {
            FetchMore(FRowset);
        } catch (...) {
            FServerCursor = false;
            FState = TCursorState::Closed;
            FTransaction = nullptr;
            throw;
        }
    } else {
        FBuffer = std::move(R);
        FRow = 0;
    }
    // An empty result is marked Ended here already, so a caller can tell it from one with rows
    // without fetching. With a server cursor, FetchMore has closed it by now if it returned fewer
    // rows than asked.
    if (FRow >= PQntuples(FBuffer.get()) && !FServerCursor) {
        FState = TCursorState::Ended;
        FTransaction = nullptr;
        FBuffer.reset();
    }
    return 0;
}

// Fewer rows than asked prove that the cursor is exhausted, so it is closed at once. Exactly Count
// rows prove nothing: 100 rows in batches of 50 take a third fetch that returns none. The old
// buffer is replaced only after a successful fetch.
void TPGStatement::FetchMore(Integer Count) {
    TResult R(PQexec(OpenConn(*FSession),
                     ("FETCH FORWARD " + QByteArray::number(Count) + " FROM " + FCursorName).constData()));
    if (PQresultStatus(R.get()) != PGRES_TUPLES_OK) {
        throw ResultError(*FSession, R.get());
    }
    FBuffer = std::move(R);
    FRow = 0;
    if (PQntuples(FBuffer.get()) < Count) {
        CloseServerCursor();
    }
}

void TPGStatement::CloseServerCursor() {
    if (!FServerCursor) {
        return;
    }
    // Cleared before the early returns, so the cursor counts as closed on the client whatever the
    // server's state, and CLOSE is not sent twice.
    FServerCursor = false;
    TSession& S = *FSession;
    if (!S.Conn || PQstatus(S.Conn) != CONNECTION_OK) {
        return;
    }
    if (S.InFailedTransaction()) {
        // Only a rollback runs now; one to a savepoint may leave the cursor in place.
        FCursorMayLinger = true;
        FLingerTransaction = FTransaction;
        return;
    }
    PQclear(PQexec(S.Conn, ("CLOSE " + FCursorName).constData()));
}

// Appends up to MaxRows rows, at least one if there is one, and returns how many were written. It
// moves between buffer and server until enough rows are there. A failure while fetching or
// converting closes the cursor, so the rest of the result cannot be read after an error.
Integer TPGStatement::FetchInto(std::vector<TRecordValues>& Rows, std::size_t From, Integer MaxRows) {
    TRowWriter Writer(Rows, From, FColumns.size());
    OpenConn(*FSession);
    values::CheckFetch(DriverName, FState);
    const int Columns = static_cast<int>(FColumns.size());
    const Integer Wanted = std::max<Integer>(MaxRows, 1);
    try {
        while (FState == TCursorState::Open && Writer.Count() < Wanted) {
            if (FRow >= PQntuples(FBuffer.get())) {
                if (!FServerCursor) {
                    break;
                }
                // Asks for what is still missing when that exceeds the batch size: with 120 rows
                // wanted, batches of 50 and 50 delivered, the next fetch asks for 70 and saves a
                // round trip.
                FetchMore(std::max(FRowset, Wanted - Writer.Count()));
                continue;
            }
            TRecordValues& Row = Writer.Next();
            for (int I = 0; I < Columns; ++I) {
                if (!PQgetisnull(FBuffer.get(), FRow, I)) {
                    ReadValue(Row[I], FRow, I);
                } else {
                    Row[I].clear();
                }
            }
            Writer.Done();
            ++FRow;
        }
        // Whether rows remain is known before the caller asks again.
        if (FState == TCursorState::Open && FRow >= PQntuples(FBuffer.get()) && FServerCursor) {
            FetchMore(FRowset);
        }
    } catch (...) {
        CloseCursor();
        throw;
    }
    if (FState == TCursorState::Open && FRow >= PQntuples(FBuffer.get()) && !FServerCursor) {
        FState = TCursorState::Ended;
        FTransaction = nullptr;
        FBuffer.reset();
    }
    return Writer.Count();
}

// Ends in Closed from any state, Lost and Ended included, and keeps the prepared statement for
// another Execute.
void TPGStatement::CloseCursor() {
    if (FState == TCursorState::Open) {
        CloseServerCursor();
    }
    FServerCursor = false;
    FBuffer.reset();
    FState = TCursorState::Closed;
    FTransaction = nullptr;
}

// Differs from CloseCursor in sending nothing and in leaving the state Lost for an open cursor, so
// a later fetch can tell a cursor taken away from one the caller closed. The prepared names stay,
// because prepared statements outlive a transaction.
void TPGStatement::LoseCursor() {
    if (FState == TCursorState::Open) {
        FState = TCursorState::Lost;
    }
    // The transaction's end has closed the server's cursor.
    FServerCursor = false;
    FCursorMayLinger = false;
    FBuffer.reset();
    FTransaction = nullptr;
}

void TPGStatement::BadValue(int Column, const char* Text, int Size) const {
    values::ValueError(DriverName, FColumns[Column], FSession->Codec.Decode(Text, Size));
}

// Each case returns once its text has been understood; one that breaks out of the switch reaches
// BadValue at the end, so an unreadable value raises an error instead of becoming null or zero.
// The caller handles NULL beforehand, as PQgetvalue gives an empty text for it.
void TPGStatement::ReadValue(QVariant& Slot, int Row, int Column) const {
    const PGresult* R = FBuffer.get();
    const char* Text = PQgetvalue(R, Row, Column);
    const int Size = std::max(PQgetlength(R, Row, Column), 0);
    const TColumnDesc& C = FColumns[Column];
    switch (C.DataType) {
        case dtBoolean:
            if (Size == 1 && (*Text == 't' || *Text == 'f')) {
                Slot.setValue(*Text == 't');
                return;
            }
            break;
        case dtInt16:
        case dtInt32: {
            int V = 0;
            // Both types are parsed as int and stored as int; for int16 the range is checked here
            // because the parse would accept more.
            if (ParseInteger(Text, Size, V) && (C.DataType == dtInt32 || (V >= -32768 && V <= 32767))) {
                Slot.setValue(V);
                return;
            }
            break;
        }
        case dtInt64:
        // An OID column is unsigned with 32 bits, so it is read into 64 bits, where 4294967295
        // does not turn negative.
        case dtUInt32: {
            qint64 V = 0;
            if (ParseInteger(Text, Size, V)) {
                Slot.setValue(V);
                return;
            }
            break;
        }
        case dtSingle:
        case dtDouble: {
            double V = 0;
            const auto [End, Error] = std::from_chars(Text, Text + Size, V);
            if (Error == std::errc() && End == Text + Size) {
                Slot.setValue(V);
                return;
            }
            break;
        }
        case dtCurrency: {
            // lc_monetary C: "-$1,234.56".
            QByteArray Plain;
            for (int I = 0; I < Size; ++I) {
                // Removing '$' and ',' turns "-$1,234.56" into "-1234.56". This relies on the
                // lc_monetary=C sent by Connect; another locale could swap the roles of comma and
                // point.
                if (Text[I] != '$' && Text[I] != ',') {
                    Plain += Text[I];
                }
            }
            TBcd B;
            if (ParseDecimal(Plain.constData(), static_cast<int>(Plain.size()), B)) {
                try {
                    Slot.setValue(rtl::BcdToCurr(B));
                    return;
                } catch (const Exception&) {
                }
            }
            break;
        }
        case dtFmtBCD: {
            TBcd B;
            if (ParseDecimal(Text, Size, B)) {
                // Precision is 0 for a numeric declared without one, whose values keep the scale
                // they arrive with. Otherwise the value is brought to the column's scale, so the
                // rows of a column agree with its description.
                if (C.Precision > 0 && B.Scale != C.Scale) {
                    B = rtl::BcdRound(B, C.Scale);
                }
                values::PutExact(Slot, B, FetchType(Column));
                return;
            }
            break;
        }
        case dtDate: {
            TIsoReader Reader(Text, Size);
            TDateTime V;
            if (Reader.ReadDate(V) && Reader.AtEnd()) {
                Slot.setValue(V);
                return;
            }
            break;
        }
        case dtTime: {
            TIsoReader Reader(Text, Size);
            TDateTime V;
            if (Reader.ReadTime(V) && Reader.AtEnd()) {
                Slot.setValue(V);
                return;
            }
            break;
        }
        case dtDateTimeStamp: {
            TIsoReader Reader(Text, Size);
            TDateTime V;
            if (Reader.ReadDateTime(V) && Reader.AtEnd()) {
                Slot.setValue(V);
                return;
            }
            break;
        }
        case dtBlob: {
            QByteArray Bytes;
            if (DecodeBytea(Text, Size, Bytes)) {
                // A zero-length bytea arrives as "\x" and may leave a null array, so it is
                // replaced by an empty one that is not null; that keeps it apart from SQL NULL.
                Slot.setValue(Bytes.isNull() ? QByteArray("") : Bytes);
                return;
            }
            break;
        }
        case dtGUID:
            Slot.setValue(QString(u'{' + QString::fromLatin1(Text, Size).toUpper() + u'}'));
            return;
        default:
            Slot.setValue(FSession->Codec.Decode(Text, Size));
            return;
    }
    BadValue(Column, Text, Size);
}

// --- Connection -----------------------------------------------------------------------------------

// Rows of a metadata query, every column as text.
std::vector<QStringList> Query(TSession& Session, const QByteArray& SQL, const QList<QByteArray>& Args) {
    const TResult R = Exec(Session, SQL, Args);
    std::vector<QStringList> Rows;
    const int Columns = PQnfields(R.get());
    for (int Row = 0; Row < PQntuples(R.get()); ++Row) {
        QStringList Values;
        for (int C = 0; C < Columns; ++C) {
            Values << Session.Codec.Decode(PQgetvalue(R.get(), Row, C), PQgetlength(R.get(), Row, C));
        }
        Rows.push_back(Values);
    }
    return Rows;
}

class TPGConnection final : public TDriverConnection {
public:
    explicit TPGConnection(TSessionPtr Session) : FSession(std::move(Session)) {}
    ~TPGConnection() override { Disconnect(); }

    QString DriverID() const override { return DriverName; }
    bool Connected() const override { return FSession->Conn && PQstatus(FSession->Conn) == CONNECTION_OK; }
    void Disconnect() override;
    QString ServerVersion() const override {
        return FSession->Conn ? FSession->Codec.Decode(PQparameterStatus(FSession->Conn, "server_version")) : QString();
    }
    bool Ping() override;
    TDriverCapabilities Capabilities() const override { return {.MultipleTransactions = false, .Savepoints = true}; }

    // Asks for an open connection now, so a lost one is reported here. The object only shares the
    // session; nothing is sent until Start.
    std::unique_ptr<TDriverTransaction> NewTransaction() override {
        OpenConn(*FSession);
        return std::make_unique<TPGTransaction>(FSession);
    }
    std::unique_ptr<TDriverStatement> NewStatement() override {
        OpenConn(*FSession);
        return std::make_unique<TPGStatement>(FSession);
    }
    Int64 ExecuteDirect(const QString& SQL, TDriverTransaction* Transaction) override;
    QStringList GetTableNames(const QString& Schema, const QString& Pattern, TFDPhysObjectScopes Scopes,
                              TFDPhysTableKinds Kinds, bool FullName) override;
    QStringList GetFieldNames(const QString& Schema, const QString& Table) override;

private:
    TSessionPtr FSession;
};

// Statements are detached and the handle is cleared before the transaction is told, so that Ended
// finds no connection and sends no deallocations. Objects that outlive this one still hold the
// session, see a null handle and raise NotConnected. A second call returns at once.
void TPGConnection::Disconnect() {
    if (!FSession->Conn) {
        return;
    }
    for (TPGStatement* Statement : FSession->Statements) {
        Statement->Detach();
    }
    PGconn* Conn = FSession->Conn;
    FSession->Conn = nullptr;
    // The server rolls back what is still open.
    if (FSession->Active) {
        FSession->Active->Ended();
    }
    FSession->PendingDeallocate.clear();
    PQfinish(Conn);
}

// A dead link shows only when something is sent, so the stored status alone is not enough. When
// the trip fails, Lose tells the transaction and the cursors.
bool TPGConnection::Ping() {
    if (!FSession->Conn || PQstatus(FSession->Conn) != CONNECTION_OK) {
        return false;
    }
    // An empty query answers in any transaction state.
    PQclear(PQexec(FSession->Conn, ""));
    if (PQstatus(FSession->Conn) != CONNECTION_OK) {
        FSession->Lose(ClientLines(FSession->Codec.Decode(PQerrorMessage(FSession->Conn))));
        return false;
    }
    return true;
}

// Accepts several commands in one text, which Prepare refuses, and returns the count of the last
// one: an UPDATE followed by a CREATE TABLE gives 0. With no transaction given, none may be
// active, since the commands would silently join it.
Int64 TPGConnection::ExecuteDirect(const QString& SQL, TDriverTransaction* Transaction) {
    PGconn* Conn = OpenConn(*FSession);
    if (Transaction) {
        TransactionOf(*FSession, *Transaction);
    } else if (FSession->Active) {
        values::TransactionNotGiven(DriverName);
    }
    CheckStatementText(DriverName, SQL);
    const QByteArray Text = FSession->Codec.Encode(ExpandEscapes(SQL, DriverName).Text);
    if (!PQsendQuery(Conn, Text.constData())) {
        throw ResultError(*FSession, nullptr);
    }
    // Rows one at a time, each dropped: a SELECT here holds no result set in memory.
    PQsetSingleRowMode(Conn);
    std::optional<EDriverError> Error;
    bool SawControl = false;
    bool Empty = true;
    Int64 Rows = 0;
    // PQgetResult must be called until it returns null, even after an error, or libpq refuses the
    // next command. Each command ends with a result that carries its tag; the single rows before
    // it are skipped. The first error is kept.
    while (PGresult* Raw = PQgetResult(Conn)) {
        const TResult R(Raw);
        const ExecStatusType Status = PQresultStatus(Raw);
        if (Status == PGRES_SINGLE_TUPLE) {
            continue;
        }
        if (Status == PGRES_EMPTY_QUERY) {
            continue;
        }
        Empty = false;
        if (Status == PGRES_COMMAND_OK || Status == PGRES_TUPLES_OK) {
            const char* Tag = PQcmdStatus(Raw);
            SawControl = SawControl || IsTransactionControl(Tag);
            if (ChangesCatalog(Tag)) {
                FSession->ForgetCatalog();
            }
            const char* Tuples = PQcmdTuples(Raw);
            const bool Counts = std::strncmp(Tag, "INSERT", 6) == 0 || std::strncmp(Tag, "UPDATE", 6) == 0 ||
                                std::strncmp(Tag, "DELETE", 6) == 0 || std::strncmp(Tag, "MERGE", 5) == 0 ||
                                (Status == PGRES_COMMAND_OK && std::strncmp(Tag, "SELECT", 6) == 0);
            Rows = Counts && *Tuples ? std::strtoll(Tuples, nullptr, 10) : 0;
        } else if (!Error) {
            Error = ResultError(*FSession, Raw);
        }
    }
    if (PQstatus(Conn) != CONNECTION_OK) {
        FSession->Lose(Error ? Error->Errors().front().Message
                             : ClientLines(FSession->Codec.Decode(PQerrorMessage(Conn))));
        throw ServerGoneError(FSession->LostMessage);
    }
    if (Error) {
        // The failed text may also have begun or ended a transaction, as "BEGIN; SELECT 1/0" does.
        // The check puts both sides back in order, but its own error is dropped in favour of the
        // server's, which says what went wrong.
        try {
            CheckTransactionControl(*FSession, SawControl);
        } catch (const EDriverError&) {
        }
        throw *Error;
    }
    CheckTransactionControl(*FSession, SawControl);
    if (Empty) {
        LayerError(code::StatementState, QStringLiteral("O texto do comando está vazio"));
    }
    return Rows;
}

// The filter by schema and pattern runs on the server, the one by scope and kind here. An empty
// pattern becomes "%", and an empty schema means any. Temporary tables of other sessions are left
// out. FullName adds the schema only when the search path would not find the table by its name
// alone.
QStringList TPGConnection::GetTableNames(const QString& Schema, const QString& Pattern, TFDPhysObjectScopes Scopes,
                                         TFDPhysTableKinds Kinds, bool FullName) {
    const TCodec& C = FSession->Codec;
    const std::vector<QStringList> Rows =
        Query(*FSession,
              "SELECT n.nspname, c.relname, c.relkind, c.relpersistence, pg_table_is_visible(c.oid), "
              "c.relowner = (SELECT oid FROM pg_roles WHERE rolname = current_user), "
              "n.nspname IN ('pg_catalog', 'information_schema') "
              "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
              "WHERE c.relkind IN ('r', 'p', 'f', 'v', 'm') AND c.relname LIKE $1 "
              "AND ($2 = '' OR n.nspname = $2 OR ($2 = 'pg_temp' AND n.oid = pg_my_temp_schema())) "
              "AND (n.nspname NOT LIKE 'pg\\_temp\\_%' OR n.oid = pg_my_temp_schema()) "
              "AND n.nspname NOT LIKE 'pg\\_toast%' "
              "ORDER BY n.nspname, c.relname",
              {C.Encode(Pattern.isEmpty() ? QStringLiteral("%") : Pattern), C.Encode(Schema)});
    QStringList Names;
    for (const QStringList& Row : Rows) {
        const QString& RowSchema = Row[0];
        const QString& Name = Row[1];
        const bool View = Row[2] == QLatin1String("v") || Row[2] == QLatin1String("m");
        const bool Temp = Row[3] == QLatin1String("t");
        // The order of the tests matters: a temporary view counts as a view, and materialized
        // views do too. Partitioned and foreign tables fall under tkTable.
        const TFDPhysTableKind Kind = View ? tkView : Temp ? tkTempTable : tkTable;
        const TFDPhysObjectScope Scope = Row[6] == QLatin1String("t")   ? osSystem
                                         : Row[5] == QLatin1String("t") || Temp ? osMy
                                                                                : osOther;
        if (!Scopes.Contains(Scope) || !Kinds.Contains(Kind)) {
            continue;
        }
        Names << (FullName && Row[4] != QLatin1String("t") ? RowSchema + u'.' + Name : Name);
    }
    return Names;
}

// The ordering puts a table visible on the search path first, as true sorts after false and the
// order is descending. Columns come in attribute order, without system columns and dropped ones.
// An unknown table gives an empty list, not an error.
QStringList TPGConnection::GetFieldNames(const QString& Schema, const QString& Table) {
    const TCodec& C = FSession->Codec;
    // Without a schema: the table the search path finds, else the first schema's.
    const std::vector<QStringList> Rows =
        Query(*FSession,
              "SELECT a.attname FROM pg_attribute a WHERE a.attrelid = ("
              "SELECT c.oid FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
              "WHERE c.relname = $1 AND c.relkind IN ('r', 'p', 'f', 'v', 'm') AND ($2 = '' OR n.nspname = $2) "
              "ORDER BY pg_table_is_visible(c.oid) DESC, n.nspname LIMIT 1) "
              "AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum",
              {C.Encode(Table), C.Encode(Schema)});
    QStringList Names;
    for (const QStringList& Row : Rows) {
        Names << Row[0];
    }
    return Names;
}

// --- Driver ---------------------------------------------------------------------------------------

void IgnoreNotice(void*, const char*) {}

// The failure of a connect: the server's error (with its SQLSTATE, which the verbose form of the
// message carries) or libpq's own text.
EDriverError ConnectError(PGconn* Conn, const QString& Password) {
    const QString Raw = Conn ? QString::fromUtf8(PQerrorMessage(Conn)) : QStringLiteral("out of memory");
    static const QRegularExpression ServerLine(QStringLiteral("^([A-Z]+):  ([0-9A-Z]{5}): (.*)$"));
    static const QRegularExpression DetailLine(QStringLiteral("^[A-Z]+:  (.*)$"));
    QString State, Primary, Detail;
    QStringList Client;
    for (QString Line : Raw.split(u'\n')) {
        Line = Line.trimmed();
        if (Line.isEmpty()) {
            continue;
        }
        // "connection to server at ... failed: FATAL:  28P01: ...": the server's part alone.
        const qsizetype Failed = Line.indexOf(QLatin1String(" failed: "));
        const QString Own = Line.startsWith(QLatin1String("connection to server")) && Failed >= 0
                                ? Line.mid(Failed + 9)
                                : Line;
        const QRegularExpressionMatch Server = ServerLine.match(Own);
        if (Server.hasMatch()) {
            // A later server line replaces an earlier one, together with its detail, so after
            // several attempts the last refusal is the one reported.
            State = Server.captured(2);
            Primary = Server.captured(3);
            Detail.clear();
            continue;
        }
        if (!Primary.isEmpty()) {
            if (Line.startsWith(QLatin1String("DETAIL:")) && Detail.isEmpty()) {
                Detail = DetailLine.match(Line).captured(1);
            }
            continue;  // HINT, LOCATION
        }
        Client << Line;
    }
    // Keeps the password out of messages that may end up in a log or on screen. An empty password
    // is skipped, because replacing an empty text would insert the mask between all characters.
    auto Mask = [&](QString Text) {
        return Password.isEmpty() ? Text : Text.replace(Password, QStringLiteral("****"));
    };
    if (!Primary.isEmpty()) {
        return ServerError(State, Mask(Primary), Mask(Detail), QString());
    }
    return EDriverError(DriverName, ekServerGone,
                        {{0, QStringLiteral("08001"), Mask(Client.join(QStringLiteral("\r\n"))), QString()}});
}

class TPGDriver final : public TDriver {
public:
    QString DriverID() const override { return DriverName; }
    std::unique_ptr<TDriverConnection> Connect(const TDriverParams& Params) const override;
};

}  // namespace

// Stands between the two unnamed namespaces so that other units can call it. Connect sends the
// same text as application_name, so a session in pg_stat_activity can be traced to the process
// that holds it.
QString PGStationMark() {
    return QStringLiteral("Tarnex %1").arg(::getpid());
}

namespace {

// Validates the parameters, connects without blocking and hands the open handle to a new session.
// The codec and the client_encoding are chosen together from CharacterSet, with UTF-8 when it is
// empty.
std::unique_ptr<TDriverConnection> TPGDriver::Connect(const TDriverParams& Params) const {
    const QString CharacterSet = Params.Value(QStringLiteral("CharacterSet")).trimmed();
    TCodec Codec;
    QByteArray Encoding = "UTF8";
    if (CharacterSet.compare(QLatin1String("WIN1252"), Qt::CaseInsensitive) == 0) {
        Codec.Utf8 = false;
        Encoding = "WIN1252";
    } else if (!CharacterSet.isEmpty() && CharacterSet.compare(QLatin1String("UTF8"), Qt::CaseInsensitive) != 0 &&
               CharacterSet.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) != 0) {
        LayerError(code::BadParam,
                   QStringLiteral("CharacterSet não suportado pelo PostgreSQL (use UTF8 ou WIN1252): ") + CharacterSet);
    }
    const Integer Port = Params.IntValue(QStringLiteral("Port"), 0, 1);
    if (Port > 65535) {
        LayerError(code::BadParam, QStringLiteral("Valor inválido para o parâmetro Port: %1").arg(Port));
    }
    const Integer Timeout = Params.IntValue(QStringLiteral("LoginTimeout"), 0);
    const QString Password = Params.Value(QStringLiteral("Password"));

    std::vector<QByteArray> Keys, Values;
    auto Add = [&](const char* Key, const QString& Name) {
        const QString Value = Params.Value(Name);
        // libpq takes C strings, so a NUL would cut the value and connect with something other
        // than what was configured. Empty values are not sent, which leaves libpq's own defaults
        // in force.
        if (Value.contains(QChar(u'\0'))) {
            LayerError(code::BadParam, QStringLiteral("O parâmetro %1 contém o caractere NUL").arg(Name));
        }
        if (!Value.isEmpty()) {
            Keys.emplace_back(Key);
            Values.push_back(Value.toUtf8());
        }
    };
    Add("host", QStringLiteral("Server"));
    Add("dbname", QStringLiteral("Database"));
    Add("user", QStringLiteral("User_Name"));
    Add("password", QStringLiteral("Password"));
    if (Port > 0) {
        Keys.emplace_back("port");
        Values.push_back(QByteArray::number(Port));
    }
    Keys.emplace_back("client_encoding");
    Values.push_back(Encoding);
    Keys.emplace_back("options");
    // These settings are what the readers depend on: ISO dates for TIsoReader, plain dollar
    // amounts for the money case, hex for DecodeBytea, and enough float digits to restore the
    // exact value. Changing one means changing its reader in ReadValue.
    Values.emplace_back("-c DateStyle=ISO,MDY -c IntervalStyle=postgres -c extra_float_digits=3 "
                        "-c lc_monetary=C -c bytea_output=hex");
    Keys.emplace_back("application_name");
    Values.push_back(PGStationMark().toUtf8());
    std::vector<const char*> KeyPointers, ValuePointers;
    for (std::size_t I = 0; I < Keys.size(); ++I) {
        KeyPointers.push_back(Keys[I].constData());
        ValuePointers.push_back(Values[I].constData());
    }
    // libpq finds the end of both lists by a null entry. The pointers refer to the byte arrays in
    // Keys and Values, so they are taken after those lists are complete.
    KeyPointers.push_back(nullptr);
    ValuePointers.push_back(nullptr);

    // Connected step by step, so that the server's refusal comes with its SQLSTATE.
    PGconn* Conn = PQconnectStartParams(KeyPointers.data(), ValuePointers.data(), 0);
    if (Conn && PQstatus(Conn) != CONNECTION_BAD) {
        PQsetErrorVerbosity(Conn, PQERRORS_VERBOSE);
        QElapsedTimer Clock;
        Clock.start();
        // libpq asks that the first wait be for writing, as if the poll function had returned
        // this. After that its answer decides whether to wait for reading or writing.
        PostgresPollingStatusType Poll = PGRES_POLLING_WRITING;
        while (Poll != PGRES_POLLING_OK && Poll != PGRES_POLLING_FAILED) {
            // The socket is asked for in each round, because libpq may open another one while
            // trying several addresses or retrying.
            pollfd Fd{PQsocket(Conn), static_cast<short>(Poll == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
            int Wait = -1;
            if (Timeout > 0) {
                // The limit covers the whole connect, not each step: with 5 seconds allowed and
                // 1200 ms gone, the next wait is at most 3800 ms. A timeout of 0 leaves -1, which
                // waits without limit.
                Wait = static_cast<int>(std::max<qint64>(Timeout * 1000LL - Clock.elapsed(), 0));
            }
            const int Ready = Fd.fd < 0 ? 1 : ::poll(&Fd, 1, Wait);
            if (Ready == 0) {
                PQfinish(Conn);
                throw EDriverError(DriverName, ekServerGone,
                                   {{0, QStringLiteral("08001"),
                                     QStringLiteral("Tempo esgotado ao conectar ao servidor (%1 s)").arg(Timeout),
                                     QString()}});
            }
            // A signal interrupted the wait. The loop starts again with the time left worked out
            // anew, so signals do not extend the limit.
            if (Ready < 0 && errno == EINTR) {
                continue;
            }
            Poll = PQconnectPoll(Conn);
        }
    }
    if (!Conn || PQstatus(Conn) != CONNECTION_OK) {
        EDriverError E = ConnectError(Conn, Password);
        // The error is built before this because its text belongs to the connection. PQfinish is
        // needed for a failed connection as well, and accepts null.
        PQfinish(Conn);
        throw E;
    }
    // The verbose form was needed only to get the SQLSTATE out of a failed connect. From now on
    // the code comes from the result's fields, and messages are wanted without it.
    PQsetErrorVerbosity(Conn, PQERRORS_DEFAULT);
    PQsetNoticeProcessor(Conn, IgnoreNotice, nullptr);
    auto Session = std::make_shared<TSession>();
    Session->Conn = Conn;
    Session->Codec = Codec;
    return std::make_unique<TPGConnection>(std::move(Session));
}

}  // namespace

const TDriver& PostgreSQLDriver() {
    // Built on first use and shared for the life of the program; it has no state of its own, so
    // connections made from it are independent of each other.
    static const TPGDriver Driver;
    return Driver;
}

}  // namespace dbdriver
