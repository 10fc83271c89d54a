/*
 * Connects the program's generic driver interfaces to a Firebird server through the client
 * library, which is loaded at run time. Connect builds one shared session holding the attachment;
 * the connection, its transactions and its statements keep that session alive, and the latter two
 * register in it so that closing it can end them. Guard turns the library's exceptions into the
 * driver's error; one that means the server is gone also closes the session and is raised again by
 * later calls. A statement is prepared, executed, then fetched from a buffer that is read one row
 * ahead.
 */
#include "platform/db/drivers/FirebirdDriver.h"

#include <dlfcn.h>
#include <firebird/Interface.h>

#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "platform/db/FDEscapes.h"
#include "platform/db/drivers/DriverValues.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FmtBcd.h"
#include "platform/rtl/Variant.h"

namespace dbdriver {

namespace {

namespace fb = Firebird;

const QString DriverName = QStringLiteral("FB");
// Sent with the SQL texts, and given to a database that Connect creates. In dialect 3 double
// quotes delimit names and can keep their case, which is why GetFieldNames tries a name as written
// before it tries capitals.
constexpr unsigned Dialect = SQL_DIALECT_V6;

// Statement types of isc_info_sql_stmt_type.
constexpr unsigned StmtSelect = isc_info_sql_stmt_select;
constexpr unsigned StmtSelectForUpdate = isc_info_sql_stmt_select_for_upd;
constexpr unsigned StmtDDL = isc_info_sql_stmt_ddl;
constexpr unsigned StmtStartTransaction = isc_info_sql_stmt_start_trans;
constexpr unsigned StmtCommit = isc_info_sql_stmt_commit;
constexpr unsigned StmtRollback = isc_info_sql_stmt_rollback;

// Character set ids.
constexpr unsigned CsNone = 0;
constexpr unsigned CsOctets = 1;
constexpr unsigned CsUnicodeFss = 3;
constexpr unsigned CsUtf8 = 4;
constexpr unsigned CsLatin1 = 21;
constexpr unsigned CsWin1252 = 53;

// The most bytes EncodeParam lets through for a VARCHAR. The length travels in an unsigned 16-bit
// prefix, so this limit also keeps the casts to uint16_t in Execute and CatalogQuery from
// wrapping.
constexpr unsigned MaxVarcharBytes = 32765;
// Bytes handed to or asked from a blob in one call; it is the largest count that fits in 16 bits.
constexpr unsigned SegmentSize = 65535;
// Sixteen below 2^31, so a blob's size stays within a signed 32-bit count. ReadBlob holds both the
// announced size and the bytes really received to it.
constexpr qsizetype MaxBlobBytes = 0x7FFFFFF0;
// Limits a formatted message and also how far strnlen looks for the end of a string argument in a
// status vector.
constexpr unsigned MaxErrorText = 65536;
constexpr std::size_t MaxNameBytes = 1024;

// Raises an error of the driver itself, as opposed to one the server reported. The noreturn mark
// matters to callers such as the Fail lambda of EncodeParam, which has a return type but no return
// statement.
[[noreturn]] void LayerError(Integer Code, const QString& Text) {
    throw EDriverError::Layer(DriverName, Code, Text);
}

using values::TypeName;
using values::TCursorState;
using values::TRowWriter;

// --- Client library -----------------------------------------------------------------------------

using TGetMaster = fb::IMaster* (*)();
using TSqlState = void (*)(char*, const ISC_STATUS*);

// A loaded libfbclient; never unloaded.
struct TClient {
    fb::IMaster* Master = nullptr;
    fb::IUtil* Util = nullptr;
    fb::IProvider* Provider = nullptr;
    // Null when the library does not export the function; EngineError tests it before calling
    // SqlStateOf, which does not test it again.
    TSqlState SqlState = nullptr;
};

// Returns the entry points of a client library, loading it on first use and keeping them by
// trimmed name; a blank name means the default library. The lock is held for the whole load, so
// two threads that ask for the same name at once cannot both load it. A failed load is not
// remembered, and the next call tries again.
const TClient& LoadClient(const QString& VendorLib) {
    static std::mutex Lock;
    static std::map<QString, TClient> Loaded;
    const QString Name = VendorLib.trimmed().isEmpty() ? QStringLiteral("libfbclient.so.2") : VendorLib.trimmed();
    const std::lock_guard Guard(Lock);
    const auto Found = Loaded.find(Name);
    if (Found != Loaded.end()) {
        return Found->second;
    }
    // RTLD_NOW makes a library with unresolved symbols fail here, where the reason can be
    // reported, and not at some later call. RTLD_LOCAL keeps its symbols out of the lookup of
    // other libraries.
    void* Handle = dlopen(QFile::encodeName(Name).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!Handle) {
        const char* Why = dlerror();
        LayerError(code::BadParam, QStringLiteral("Não foi possível carregar a biblioteca cliente do Firebird %1: %2")
                                       .arg(Name, QString::fromLocal8Bit(Why ? Why : "")));
    }
    // The master interface came with Firebird 3. An older client, or a library that is something
    // else, lacks this symbol; the handle is then closed again and the error names the library.
    const auto GetMaster = reinterpret_cast<TGetMaster>(dlsym(Handle, "fb_get_master_interface"));
    fb::IMaster* Master = GetMaster ? GetMaster() : nullptr;
    if (!Master) {
        dlclose(Handle);
        LayerError(code::BadParam,
                   QStringLiteral("A biblioteca %1 não é um cliente do Firebird 3 ou posterior").arg(Name));
    }
    TClient Client;
    Client.Master = Master;
    Client.Util = Master->getUtilInterface();
    Client.Provider = Master->getDispatcher();
    Client.SqlState = reinterpret_cast<TSqlState>(dlsym(Handle, "fb_sqlstate"));
    // The client's worker threads (a session the server ended leaves one behind) must stop before
    // its own exit handlers unload its plug-ins: shut it down first. Registered after the library
    // was loaded, so it runs before the library's handlers.
    static std::vector<std::pair<fb::IMaster*, fb::IProvider*>> PorDesligar;
    // One exit handler serves all loaded clients, so it is registered for the first one and reads
    // the list when it runs. The list was constructed before the registration, and the language
    // runs exit work in reverse order, so the handler still finds the list alive.
    if (PorDesligar.empty()) {
        std::atexit([] {
            for (const auto& [M, P] : PorDesligar) {
                fb::CheckStatusWrapper St(M->getStatus());
                P->shutdown(&St, 0, fb_shutrsn_app_stopped);
                St.dispose();
            }
        });
    }
    PorDesligar.emplace_back(Master, Client.Provider);
    // Nodes of a std::map do not move when others are added, so the reference returned here, and
    // the Client pointer a session keeps, stay valid while later libraries are loaded.
    return Loaded.emplace(Name, Client).first->second;
}

// A status for one call of the driver; the client library's calls throw FbException through it.
class TStatus final : public fb::ThrowStatusWrapper {
public:
    // The status comes from the library's master interface and belongs to this object, which
    // disposes it. Copying is deleted because two holders would dispose the same status. Guards
    // that store a reference to it, such as TOwnTransaction, must be declared after it.
    explicit TStatus(const TClient& Client) : ThrowStatusWrapper(Client.Master->getStatus()) {}
    ~TStatus() { dispose(); }
    TStatus(const TStatus&) = delete;
    TStatus& operator=(const TStatus&) = delete;
};

// --- Texts --------------------------------------------------------------------------------------

// How the bytes of a character set read.
enum class TText { Utf8, Latin1, Win1252, Binary };

// Chooses how to read text from the low byte of the id, so higher bits do not change the result:
// 0x0104 and 4 both give Utf8. Sets that are not listed read as Win1252 too.
TText TextOf(unsigned CharSet) {
    switch (CharSet & 0xFF) {
        case CsOctets:
            return TText::Binary;
        case CsUnicodeFss:
        case CsUtf8:
            return TText::Utf8;
        case CsLatin1:
            return TText::Latin1;
        default:
            return TText::Win1252;  // NONE, ASCII, WIN1252
    }
}

// The most bytes one character can take, used to turn a field's byte length into characters. A
// VARCHAR(10) in UTF8 is described with 40 bytes, and 40 / 4 gives back 10.
int BytesPerChar(unsigned CharSet) {
    switch (CharSet & 0xFF) {
        case CsUtf8:
            return 4;
        case CsUnicodeFss:
            return 3;
        default:
            return 1;
    }
}

// Gives the name shown in error texts; a set without a name here appears as its number.
QString CharSetName(unsigned CharSet) {
    switch (CharSet & 0xFF) {
        case CsNone:
            return QStringLiteral("NONE");
        case CsOctets:
            return QStringLiteral("OCTETS");
        case CsUnicodeFss:
            return QStringLiteral("UNICODE_FSS");
        case CsUtf8:
            return QStringLiteral("UTF8");
        case CsLatin1:
            return QStringLiteral("ISO8859_1");
        case CsWin1252:
            return QStringLiteral("WIN1252");
        default:
            return QString::number(CharSet & 0xFF);
    }
}

// Binary shares the default branch with Win1252 and is read through the code page. fromRawData
// wraps the bytes without copying them, so Data must stay alive until the decoding returns.
QString Decode(const char* Data, qsizetype Size, TText Text) {
    switch (Text) {
        case TText::Utf8:
            return QString::fromUtf8(Data, Size);
        case TText::Latin1:
            return QString::fromLatin1(Data, Size);
        default:
            return rtl::codepage::Decode(QByteArray::fromRawData(Data, Size));
    }
}

// False when the set cannot hold a character of S.
bool Encode(const QString& S, TText Text, QByteArray& Bytes) {
    // The test for characters comes before the conversion, because Qt's toLatin1 would replace
    // what it cannot hold and the text would change without an error. When the result is false,
    // Bytes is left as it was. UTF-8 has no such test and reports true.
    switch (Text) {
        case TText::Utf8:
            Bytes = S.toUtf8();
            return true;
        case TText::Latin1:
            if (std::any_of(S.cbegin(), S.cend(), [](QChar C) { return C.unicode() > 0xFF; })) {
                return false;
            }
            Bytes = S.toLatin1();
            return true;
        default:
            if (!std::all_of(S.cbegin(), S.cend(), [](QChar C) { return rtl::codepage::InPage(C.unicode()); })) {
                return false;
            }
            Bytes = rtl::codepage::Encode(S);
            return true;
    }
}

// --- Errors -------------------------------------------------------------------------------------

TFDCommandExceptionKind KindOfCode(ISC_STATUS Code) {
    switch (Code) {
        case isc_unique_key_violation:
        case isc_no_dup:
            return ekUKViolated;
        case isc_foreign_key:
            return ekFKViolated;
        case isc_lock_conflict:
        case isc_update_conflict:
        case isc_deadlock:
        case isc_lock_timeout:
            return ekRecordLocked;
        case isc_dsql_relation_err:
        case isc_dsql_procedure_err:
        case isc_dsql_field_err:
        case isc_dsql_view_not_found:
        case isc_dsql_table_not_found:
        case isc_invalid_savepoint:
            return ekObjNotExists;
        case isc_login:
            return ekUserPwdInvalid;
        case isc_network_error:
        case isc_net_lookup_err:
        case isc_net_init_error:
        case isc_net_connect_err:
        case isc_net_connect_listen_err:
        case isc_net_event_connect_err:
        case isc_net_event_listen_err:
        case isc_net_read_err:
        case isc_net_write_err:
        case isc_net_server_shutdown:
        case isc_net_event_connect_timeout:
        case isc_conn_lost:
        case isc_lost_db_connection:
        case isc_shutdown:
        case isc_att_shutdown:
            return ekServerGone;
        // ekOther also serves as "not recognised": EngineError goes on to the next status line
        // while it still has this kind.
        default:
            return ekOther;
    }
}

// One line of a status vector: its entries (ending in isc_arg_end), its code and its strings.
struct TStatusLine {
    // A copy of the entries, but the strings are still pointers into the status they came from, so
    // a line must not be used after that status is gone.
    std::vector<ISC_STATUS> Vector;
    ISC_STATUS Code = 0;  // the isc_arg_gds code; 0 for an operating-system line
    std::vector<const char*> Strings;
    QString SQLState;
};

// Tells the argument kinds that open a new message from those that add to the current one.
// SplitStatus relies on this to decide where one line ends and the next begins.
bool StartsLine(ISC_STATUS Arg) {
    switch (Arg) {
        case isc_arg_gds:
        case isc_arg_interpreted:
        case isc_arg_vms:
        case isc_arg_unix:
        case isc_arg_domain:
        case isc_arg_dos:
        case isc_arg_mpexl:
        case isc_arg_mpexl_ipc:
        case isc_arg_next_mach:
        case isc_arg_netware:
        case isc_arg_win32:
        case isc_arg_warning:
            return true;
        default:
            return false;
    }
}

// Cuts a status vector into its messages. For example {gds, A, string, p, gds, B, end} gives two
// lines, the first with the vector {gds, A, string, p, end} and the string p, the second with
// {gds, B, end}. A null or empty vector gives no lines, and the entry limit stops a vector that
// has no end mark.
std::vector<TStatusLine> SplitStatus(const ISC_STATUS* V) {
    std::vector<TStatusLine> Lines;
    constexpr int MaxEntries = 4096;
    for (int Entry = 0; V && *V != isc_arg_end && Entry < MaxEntries; ++Entry) {
        const ISC_STATUS Arg = V[0];
        if (StartsLine(Arg)) {
            Lines.emplace_back();
            // Warnings, interpreted texts and system codes start a line too, but their number is
            // not a gds code. Zero keeps KindOfCode and the switch in EngineError from mistaking
            // it for one.
            Lines.back().Code = Arg == isc_arg_gds ? V[1] : 0;
        } else if (Lines.empty()) {
            break;  // malformed: arguments without a message
        }
        TStatusLine& Line = Lines.back();
        // This kind takes three entries (kind, length, pointer) where the others take two. A wrong
        // step here would make the loop read a pointer as the next argument kind.
        if (Arg == isc_arg_cstring) {
            Line.Vector.insert(Line.Vector.end(), V, V + 3);
            V += 3;
            continue;
        }
        if (StartsLine(Arg) || Arg == isc_arg_number) {
            Line.Vector.insert(Line.Vector.end(), V, V + 2);
        } else if (Arg == isc_arg_string) {
            Line.Vector.insert(Line.Vector.end(), V, V + 2);
            Line.Strings.push_back(reinterpret_cast<const char*>(V[1]));
        } else if (Arg == isc_arg_sql_state) {
            // The SQLSTATE is kept beside the line and left out of its Vector. An SQLSTATE has
            // five characters, so no more than five are read even when the end mark is missing.
            const char* State = reinterpret_cast<const char*>(V[1]);
            Line.SQLState = State ? QString::fromLatin1(State, qsizetype(strnlen(State, 5))) : QString();
        } else {
            break;  // an argument kind this client does not know
        }
        V += 2;
    }
    // Each line needs its own end mark, since EngineError gives the vectors one by one to
    // setErrors.
    for (TStatusLine& Line : Lines) {
        Line.Vector.push_back(isc_arg_end);
    }
    return Lines;
}

// Gives a null QString when the line has fewer strings or a null pointer, so callers can ask for
// an argument without first checking how many came.
QString StringArg(const TStatusLine& Line, std::size_t Index, TText Text) {
    if (Index >= Line.Strings.size() || !Line.Strings[Index]) {
        return QString();
    }
    const char* S = Line.Strings[Index];
    return Decode(S, qsizetype(strnlen(S, MaxErrorText)), Text);
}

QString SqlStateOf(const TClient& Client, const ISC_STATUS* Vector) {
    // Five characters and the closing zero.
    char State[6] = {};
    Client.SqlState(State, Vector);
    return QString::fromLatin1(State, qsizetype(strnlen(State, 5)));
}

// The server's error as the driver's: one item per status line.
EDriverError EngineError(const TClient& Client, const fb::IStatus* Status, TText Text) {
    // The lines borrow strings from Status, so they are used within this function while Status is
    // alive. Each line is formatted on its own to give one item per message, and the kind and the
    // object name of the whole error are then picked from those items.
    std::vector<TStatusLine> Lines = SplitStatus(Status->getErrors());

    std::vector<char> Buffer(MaxErrorText + 1);
    // The text of Status, cut at the buffer's end.
    const auto Format = [&](fb::IStatus* Lines) {
        const unsigned Written = Client.Util->formatStatus(Buffer.data(), unsigned(Buffer.size()), Lines);
        return Decode(Buffer.data(), qsizetype(std::min<std::size_t>(Written, strnlen(Buffer.data(), MaxErrorText))),
                      Text);
    };
    // Reused for each line: init empties it, then setErrors loads that line's vector. It is
    // released by the dispose before the return.
    fb::IStatus* Scratch = Client.Master->getStatus();
    std::vector<TDriverErrorItem> Items;
    TFDCommandExceptionKind Kind = ekOther;
    for (std::size_t I = 0; I < Lines.size(); ++I) {
        TStatusLine& Line = Lines[I];
        Scratch->init();
        Scratch->setErrors(Line.Vector.data());
        TDriverErrorItem Item;
        Item.ErrorCode = Integer(Line.Code);
        Item.Message = Format(Scratch);
        // The first line has the SQLSTATE of the whole status (what the server reports for the
        // statement); the others their own, when it is a specific one.
        Item.SQLState = Line.SQLState;
        if (Item.SQLState.isEmpty() && Client.SqlState) {
            Item.SQLState = SqlStateOf(Client, I == 0 ? Status->getErrors() : Line.Vector.data());
            // HY000 is the general error state and says nothing about a single later line, so it
            // is dropped there. On the first line it is kept.
            if (I > 0 && Item.SQLState == QLatin1String("HY000")) {
                Item.SQLState.clear();
            }
        }
        switch (Line.Code) {
            case isc_unique_key_violation:
            case isc_no_dup:
            case isc_foreign_key:
            case isc_invalid_savepoint:
            case isc_dsql_table_not_found:
            case isc_dsql_view_not_found:
                Item.ObjName = StringArg(Line, 0, Text);
                break;
            case isc_io_error:
                // An I/O error carries the operation first and the file second, so the file name
                // is the string at index 1.
                Item.ObjName = StringArg(Line, 1, Text);
                break;
            case isc_dsql_relation_err:
            case isc_dsql_procedure_err:
            case isc_dsql_field_err:
                // The name follows on a line of its own.
                if (I + 1 < Lines.size() && Lines[I + 1].Code == isc_random) {
                    Item.ObjName = StringArg(Lines[I + 1], 0, Text);
                }
                break;
            default:
                break;
        }
        // The first line with a known code decides the kind. A status that begins with a general
        // code and continues with isc_foreign_key therefore ends as ekFKViolated, and lines after
        // that no longer change it.
        if (Kind == ekOther) {
            Kind = KindOfCode(Line.Code);
        }
        Items.push_back(std::move(Item));
    }
    if (Items.empty()) {
        // A status without any readable line still gives one item, with code 0 and the text of the
        // whole status, so the error never has an empty list. The cast is needed because
        // formatStatus takes a pointer that is not const.
        Items.push_back({0, QString(), Format(const_cast<fb::IStatus*>(Status)), QString()});
    }
    // The first item names the object too, as the one item of the other backends does.
    if (Items.front().ObjName.isEmpty()) {
        const auto Named = std::find_if(Items.begin(), Items.end(),
                                        [](const TDriverErrorItem& Item) { return !Item.ObjName.isEmpty(); });
        if (Named != Items.end()) {
            Items.front().ObjName = Named->ObjName;
        }
    }
    Scratch->dispose();
    return EDriverError(DriverName, Kind, std::move(Items));
}

// --- Session ------------------------------------------------------------------------------------

class TFbTransaction;
class TFbStatement;

// What a connection and the objects it made share; it outlives the connection object, so they
// can tell that the session is gone.
struct TSession {
    const TClient* Client = nullptr;
    // Null when there is no open session; this is what Connected and OpenAtt test. A failed
    // Connect leaves it null as well.
    fb::IAttachment* Att = nullptr;
    TText Text = TText::Utf8;  // the connection's character set
    QString CharSet;
    // Plain pointers that own nothing. Each object adds itself in its constructor and removes
    // itself in its destructor, and it holds the session by shared pointer, so the lists outlive
    // the objects they name.
    std::vector<TFbTransaction*> Transactions;
    std::vector<TFbStatement*> Statements;
    // The error that lost the server: every later call raises it, until Disconnect.
    std::optional<EDriverError> Lost;
};
using TSessionPtr = std::shared_ptr<TSession>;

// Ends the session's transactions and statements and releases its attachment.
void CloseSession(TSession& Session);

// The client library's error as the driver's. When it says the server is gone, the session is
// closed and keeps the error.
EDriverError SessionError(TSession& Session, const fb::FbException& E) {
    EDriverError Error = EngineError(*Session.Client, E.getStatus(), Session.Text);
    // The test of Att keeps the session from being closed twice, and leaves a failed Connect
    // alone, where nothing is attached yet. The Detach methods called by CloseSession swallow the
    // library's exceptions, so they do not come back into this function. Error was built before
    // the close, while the status it reads was at hand.
    if (Error.Kind() == ekServerGone && Session.Att) {
        CloseSession(Session);
        Session.Lost = Error;
    }
    return Error;
}

// Runs Body, turning the client library's errors into the driver's.
template <class F>
auto Guard(TSession& Session, F&& Body) -> decltype(Body()) {
    // Objects local to Body are destroyed before the catch block runs. A TOwnTransaction or
    // TStatementHandle inside it is therefore given up while the attachment still exists, before
    // SessionError may close the session. Errors that are already the driver's pass through
    // unchanged.
    try {
        return Body();
    } catch (const fb::FbException& E) {
        throw SessionError(Session, E);
    }
}

// The entry check of calls that need the server. After a lost server it raises a copy of the
// stored error, so callers see the real cause; after a plain Disconnect, or when nothing was lost,
// it raises NotConnected.
fb::IAttachment* OpenAtt(const TSession& Session) {
    if (!Session.Att) {
        if (Session.Lost) {
            throw *Session.Lost;
        }
        LayerError(code::NotConnected, QStringLiteral("A conexão não está aberta"));
    }
    return Session.Att;
}

// The SQL text in the connection's character set.
QByteArray SQLBytes(const TSession& Session, const QString& SQL) {
    QByteArray Bytes;
    // A character the connection's set cannot hold is refused here, because replacing it could
    // change a name or a literal inside the statement without notice.
    if (!Encode(SQL, Session.Text, Bytes)) {
        LayerError(code::StatementState,
                   QStringLiteral("O texto do comando tem caracteres fora do conjunto de caracteres da conexão (%1)")
                       .arg(Session.CharSet));
    }
    return Bytes;
}

// Whether SQL holds anything but blanks and comments, and whether a second statement follows a
// ';'. Bodies of PSQL (EXECUTE BLOCK, CREATE PROCEDURE ...) hold ';' of their own: the server
// judges those texts.
struct TSQLShape {
    bool Empty = true;
    bool Several = false;
};

// Scans the text once, skipping comments and stepping over quoted parts whole, so a ';' inside
// them does not count. "select 1;" is one statement, "select 1; select 2" is several, and "--
// note" is empty. Text in the scan that follows a ';' ends the loop, as nothing beyond it can
// change the answer.
TSQLShape ShapeOf(const QString& SQL) {
    TSQLShape Shape;
    QStringList Words;
    bool Terminated = false;
    bool AfterTerminator = false;
    const qsizetype N = SQL.size();
    // Gives 0 past the end, so the tests that look one or two characters ahead need no check of
    // their own.
    auto At = [&](qsizetype I) { return I < N ? SQL[I].unicode() : char16_t(0); };
    for (qsizetype I = 0; I < N;) {
        const char16_t C = At(I);
        if (C == u' ' || C == u'\t' || C == u'\r' || C == u'\n' || C == u'\f') {
            ++I;
        } else if (C == u'-' && At(I + 1) == u'-') {
            while (I < N && At(I) != u'\n') {
                ++I;
            }
        } else if (C == u'/' && At(I + 1) == u'*') {
            const qsizetype End = SQL.indexOf(QLatin1String("*/"), I + 2);
            // A comment without its end takes the rest of the text.
            I = End < 0 ? N : End + 2;
        } else if (C == u';') {
            // A ';' alone does not make the text several statements: blanks, comments and further
            // ';' may follow it. It takes something else after it to set AfterTerminator.
            Terminated = true;
            ++I;
        } else {
            if (Terminated) {
                AfterTerminator = true;
                break;
            }
            Shape.Empty = false;
            // This test comes before the one for words. The word branch consumes a word whole, so
            // the q here is one that begins a token; the last letter of a longer word cannot be
            // taken for the start of such a literal.
            if ((C == u'q' || C == u'Q') && At(I + 1) == u'\'' && I + 2 < N) {
                // q'<x>...<x>' with brackets in pairs
                const char16_t Open = At(I + 2);
                const char16_t Close = Open == u'(' ? u')' : Open == u'[' ? u']' : Open == u'{' ? u'}' : Open == u'<' ? u'>' : Open;
                // For q'{it's}' the scan starts after the '{' and stops at the pair }', so the
                // single quote inside the text does not end it. Without an end the position is
                // held at N.
                I += 3;
                while (I < N && !(At(I) == Close && At(I + 1) == u'\'')) {
                    ++I;
                }
                I = std::min(I + 2, N);
            } else if (C == u'\'' || C == u'"') {
                ++I;
                while (I < N) {
                    // A doubled quote stands for one quote inside the text, so 'it''s' is passed
                    // over as one literal: the inner step skips the first quote of the pair and
                    // the outer step the second.
                    if (At(I) == C) {
                        if (At(I + 1) != C) {
                            break;
                        }
                        ++I;
                    }
                    ++I;
                }
                ++I;
            } else if (QChar(C).isLetterOrNumber() || C == u'_' || C == u'$') {
                const qsizetype Start = I;
                while (I < N && (QChar(At(I)).isLetterOrNumber() || At(I) == u'_' || At(I) == u'$')) {
                    ++I;
                }
                // Four words are enough to find the kind of object in the longest opening tested
                // for, CREATE OR ALTER PROCEDURE. They are put in capitals so the comparisons
                // below work for any case.
                if (Words.size() < 4) {
                    Words << SQL.mid(Start, I - Start).toUpper();
                }
            } else {
                ++I;
            }
        }
    }
    // A ';' inside a PSQL body looks the same to the scan as one between statements. The opening
    // words tell them apart: with EXECUTE BLOCK, or CREATE, ALTER or RECREATE followed by one of
    // the four kinds, the text is not reported as several.
    if (AfterTerminator) {
        const auto Word = [&](qsizetype I) { return I < Words.size() ? Words[I] : QString(); };
        bool Psql = Word(0) == QLatin1String("EXECUTE") && Word(1) == QLatin1String("BLOCK");
        if (Word(0) == QLatin1String("CREATE") || Word(0) == QLatin1String("ALTER") ||
            Word(0) == QLatin1String("RECREATE")) {
            for (qsizetype W = 1; W < Words.size(); ++W) {
                for (const char* Kind : {"PROCEDURE", "TRIGGER", "FUNCTION", "PACKAGE"}) {
                    Psql = Psql || Words[W] == QLatin1String(Kind);
                }
            }
        }
        Shape.Several = !Psql;
    }
    return Shape;
}

// The text checked for preparing or running: not empty, in the connection's set.
QByteArray CheckedSQL(const TSession& Session, const QString& SQL, bool AllowSeveral) {
    // The text goes with its length, but a NUL must never be where the statement is judged to end.
    CheckStatementText(DriverName, SQL);
    const TSQLShape Shape = ShapeOf(SQL);
    if (Shape.Empty) {
        LayerError(code::StatementState, QStringLiteral("O texto do comando está vazio"));
    }
    // Prepare passes false and refuses such a text here, while ExecuteDirect passes true and
    // leaves it to the server.
    if (Shape.Several && !AllowSeveral) {
        LayerError(code::StatementState, QStringLiteral("O texto tem mais de um comando"));
    }
    return SQLBytes(Session, SQL);
}

// The handle in TFbTransaction and the transaction on the server must change together. A COMMIT
// run as plain SQL would end the one and leave Active reporting the other, so these types are
// refused after the prepare has shown what the text is.
void RefuseTransactionControl(unsigned Type) {
    if (Type == StmtStartTransaction || Type == StmtCommit || Type == StmtRollback) {
        LayerError(code::TransactionState,
                   QStringLiteral("Início e fim de transação devem passar pelo objeto de transação do driver"));
    }
}

// Builds the parameter block for startTransaction; the version byte has to come first. The
// defaults of the options apply to ExecuteDirect, while catalog reads set ReadOnly.
std::vector<unsigned char> TPB(const TTransactionOptions& Options) {
    std::vector<unsigned char> Tpb = {isc_tpb_version3,
                                      static_cast<unsigned char>(Options.ReadOnly ? isc_tpb_read : isc_tpb_write)};
    // Read committed gets the record-version mode, in which a reader takes the last committed
    // version of a row and does not stop at one another transaction is changing. The other
    // isolation levels all become a snapshot.
    if (Options.Isolation == xiReadCommitted) {
        Tpb.push_back(isc_tpb_read_committed);
        Tpb.push_back(isc_tpb_rec_version);
    } else {
        Tpb.push_back(isc_tpb_concurrency);
    }
    Tpb.push_back(Options.Wait ? isc_tpb_wait : isc_tpb_nowait);
    return Tpb;
}

// A transaction of the driver's own, for one call: rolled back unless committed.
class TOwnTransaction {
public:
    // Uses Session.Att without a test, so the caller must have gone through OpenAtt first. If the
    // start throws, there is no handle and the destructor does not run.
    TOwnTransaction(const TSession& Session, fb::ThrowStatusWrapper& St, const TTransactionOptions& Options)
        : FStatus(St) {
        const std::vector<unsigned char> Tpb = TPB(Options);
        FHandle = Session.Att->startTransaction(&St, unsigned(Tpb.size()), Tpb.data());
    }
    // Runs while an exception may be on its way, so it must not let another one out. A successful
    // rollback also gives up the handle; after a failed one the reference is still held and has to
    // be released here.
    ~TOwnTransaction() {
        if (FHandle) {
            try {
                FHandle->rollback(&FStatus);
            } catch (const fb::FbException&) {
                FHandle->release();
            }
        }
    }
    TOwnTransaction(const TOwnTransaction&) = delete;
    TOwnTransaction& operator=(const TOwnTransaction&) = delete;

    fb::ITransaction* Handle() const { return FHandle; }
    void Commit() {
        // FHandle is cleared after the commit has succeeded. If the commit throws, the handle is
        // still set and the destructor rolls the transaction back.
        FHandle->commit(&FStatus);
        FHandle = nullptr;
    }

private:
    fb::ThrowStatusWrapper& FStatus;
    fb::ITransaction* FHandle = nullptr;
};

// A prepared statement of the client library, freed with its holder.
class TStatementHandle {
public:
    // Keeps a reference to the status, which must outlive it. Within a call it is declared after
    // the transaction, so that leaving the scope frees the statement first.
    explicit TStatementHandle(fb::ThrowStatusWrapper& St) : FStatus(St) {}
    ~TStatementHandle() { Reset(); }
    TStatementHandle(const TStatementHandle&) = delete;
    TStatementHandle& operator=(const TStatementHandle&) = delete;

    fb::IStatement* operator->() const { return FHandle; }
    void Set(fb::IStatement* Handle) {
        Reset();
        FHandle = Handle;
    }
    // Hands the statement to the caller, who must free it from then on; the destructor then finds
    // null and does nothing.
    fb::IStatement* Release() { return std::exchange(FHandle, nullptr); }
    void Reset() {
        if (FHandle) {
            try {
                // A successful free gives up the reference as well. When it throws, release drops
                // the reference that remains, and the exception goes no further because Reset also
                // runs from the destructor.
                FHandle->free(&FStatus);
            } catch (const fb::FbException&) {
                FHandle->release();
            }
            FHandle = nullptr;
        }
    }

private:
    fb::ThrowStatusWrapper& FStatus;
    fb::IStatement* FHandle = nullptr;
};

// A reference to message metadata, released with its holder.
class TMetaRef {
public:
    TMetaRef() = default;
    // Takes over a reference the caller already holds and does not add one. A null pointer is
    // accepted and stands for no metadata.
    explicit TMetaRef(fb::IMessageMetadata* Meta) : FMeta(Meta) {}
    ~TMetaRef() { Reset(); }
    TMetaRef(TMetaRef&& Other) noexcept : FMeta(std::exchange(Other.FMeta, nullptr)) {}
    TMetaRef& operator=(TMetaRef&& Other) noexcept {
        if (this != &Other) {
            Reset();
            FMeta = std::exchange(Other.FMeta, nullptr);
        }
        return *this;
    }
    fb::IMessageMetadata* Get() const { return FMeta; }
    void Reset() {
        if (FMeta) {
            FMeta->release();
            FMeta = nullptr;
        }
    }

private:
    fb::IMessageMetadata* FMeta = nullptr;
};

// --- Messages -----------------------------------------------------------------------------------

// One field of a message as the metadata lays it out.
struct TField {
    // The SQL type without its lowest bit, which FieldsOf removes; compare it with the plain SQL_
    // constants.
    unsigned Type = 0;
    int SubType = 0;
    int Scale = 0;
    // In bytes, and for SQL_VARYING without the two bytes of the length prefix that DataSize adds.
    unsigned Length = 0;
    unsigned CharSet = 0;
    unsigned Offset = 0;
    unsigned NullOffset = 0;
    bool Nullable = true;
    TText Text = TText::Win1252;
};

// Bytes a field's data takes in a message (0: not a type this driver reads).
unsigned DataSize(const TField& F) {
    // FieldsOf uses the result to check that a field lies inside its message, and Execute to limit
    // what it copies. A VARCHAR described with 40 bytes takes 42. With 0 for an unknown type
    // FieldsOf can still describe the column, and the error comes when a value is read or written.
    switch (F.Type) {
        case SQL_TEXT:
            return F.Length;
        case SQL_VARYING:
            return F.Length + 2;
        case SQL_SHORT:
            return 2;
        case SQL_LONG:
        case SQL_FLOAT:
        case SQL_TYPE_DATE:
        case SQL_TYPE_TIME:
            return 4;
        case SQL_INT64:
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
        case SQL_TIMESTAMP:
        case SQL_BLOB:
            return 8;
        case SQL_BOOLEAN:
            return 1;
        default:
            return 0;
    }
}

// Copies the layout out of the metadata so that later code can reach values by offset without
// asking the library again. MessageLength is set in all cases, to 0 when there is no metadata. A
// list obtained before the metadata was rebuilt is out of date and must be read again.
std::vector<TField> FieldsOf(fb::ThrowStatusWrapper& St, fb::IMessageMetadata* Meta, unsigned& MessageLength) {
    std::vector<TField> Fields;
    MessageLength = 0;
    if (!Meta) {
        return Fields;
    }
    const unsigned Count = Meta->getCount(&St);
    MessageLength = Meta->getMessageLength(&St);
    Fields.resize(Count);
    for (unsigned I = 0; I < Count; ++I) {
        TField& F = Fields[I];
        // The lowest bit of the type is the flag for a nullable field; removing it lets one case
        // label match both forms.
        F.Type = Meta->getType(&St, I) & ~1u;
        F.SubType = Meta->getSubType(&St, I);
        F.Scale = Meta->getScale(&St, I);
        F.Length = Meta->getLength(&St, I);
        F.CharSet = Meta->getCharSet(&St, I);
        F.Offset = Meta->getOffset(&St, I);
        F.NullOffset = Meta->getNullOffset(&St, I);
        F.Nullable = Meta->isNullable(&St, I);
        F.Text = TextOf(F.CharSet);
        // The layout must fit the message it describes.
        const std::uint64_t End = std::uint64_t(F.Offset) + DataSize(F);
        // Later code copies at these offsets without further checks, so a field or null flag that
        // would reach past the buffer is refused here. The sums are made in 64 bits, because in 32
        // bits a large offset could wrap round and pass.
        if (End > MessageLength || std::uint64_t(F.NullOffset) + sizeof(short) > MessageLength) {
            LayerError(code::StatementState, QStringLiteral("Descrição de mensagem inválida do cliente Firebird"));
        }
    }
    return Fields;
}

struct TTypeDesc {
    TFDDataType Type = dtUnknown;
    Integer Size = 0;
    Integer Precision = 0;
    Integer Scale = 0;
    bool FixedLen = false;
};

// The data type of a field as the server describes it; Precision is the catalog's, 0 when
// unknown.
TTypeDesc TypeOf(const TField& F, Integer Precision) {
    TTypeDesc T;
    switch (F.Type) {
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64:
            // Exact numerics are stored as integers. A negative scale shows decimals, and sub
            // types 1 (NUMERIC) and 2 (DECIMAL) mark those without any, so a NUMERIC(9,0) is told
            // from an INTEGER. A scale of -2 becomes 2 decimal places.
            if (F.Scale < 0 || F.SubType == 1 || F.SubType == 2) {
                T.Type = dtBCD;
                // Without the catalog's precision the storage decides: 4, 9 and 18 are the digits
                // each integer size holds in full. Parameters get these values, as Describe passes
                // 0 for them.
                T.Precision = Precision > 0 ? Precision : F.Type == SQL_SHORT ? 4 : F.Type == SQL_LONG ? 9 : 18;
                T.Scale = -F.Scale;
            } else {
                T.Type = F.Type == SQL_SHORT ? dtInt16 : F.Type == SQL_LONG ? dtInt32 : dtInt64;
            }
            break;
        case SQL_FLOAT:
            T.Type = dtSingle;
            break;
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            T.Type = dtDouble;
            break;
        case SQL_BOOLEAN:
            T.Type = dtBoolean;
            break;
        case SQL_TYPE_DATE:
            T.Type = dtDate;
            break;
        case SQL_TYPE_TIME:
            T.Type = dtTime;
            break;
        case SQL_TIMESTAMP:
            T.Type = dtDateTimeStamp;
            break;
        case SQL_TEXT:
        case SQL_VARYING:
            T.FixedLen = F.Type == SQL_TEXT;
            if (F.Text == TText::Binary) {
                T.Type = dtByteString;
                T.Size = Integer(F.Length);
            } else {
                T.Type = F.Text == TText::Utf8 ? dtWideString : dtAnsiString;
                // The server gives bytes but Size counts characters: 40 bytes in UTF8 are 10
                // characters. Binary fields, handled above, keep their size in bytes.
                T.Size = Integer(F.Length) / BytesPerChar(F.CharSet);
            }
            break;
        case SQL_BLOB:
            T.Type = F.SubType == 1 ? (F.Text == TText::Utf8 ? dtWideMemo : dtMemo) : dtBlob;
            break;
        default:
            break;  // arrays and types of later servers: dtUnknown
    }
    return T;
}

// --- Dates --------------------------------------------------------------------------------------

constexpr double IscDateOfZero = 15018;  // 1899-12-30 as days since 1858-11-17
// 24 * 60 * 60 * 10000, the ticks the server counts from midnight.
constexpr double TicksPerDay = 864000000.0;  // 1/10000 s

// In a TDateTime the fraction is the time of day counted away from zero, also before day 0. Date
// 15019 with 216000000 ticks gives 1.25, and date 15017 with the same time gives -1.25, which is
// 6:00 of the day before day zero. Adding the fraction there would give another day and time.
TDateTime FromIsc(ISC_DATE Date, ISC_TIME Time) {
    const double Days = double(Date) - IscDateOfZero;
    const double Fraction = double(Time) / TicksPerDay;
    return TDateTime(Days >= 0 ? Days + Fraction : Days - Fraction);
}

// False outside the dates the server keeps.
bool ToIsc(TDateTime Value, ISC_DATE& Date, ISC_TIME& Time) {
    // The reverse of FromIsc: -1.25 has the day -1 and the fraction 0.25, so it becomes date 15017
    // and 216000000 ticks. The test for finite values comes first, as converting a NaN or an
    // infinity to an integer has no defined result. On false, Date and Time are not touched.
    const double V = Value.Value;
    if (!std::isfinite(V) || V < rtl::MinDateTime || V >= rtl::MaxDateTime + 1) {
        return false;
    }
    double Days = std::trunc(V);
    auto Ticks = static_cast<long long>(std::llround(std::fabs(V - Days) * TicksPerDay));
    // Rounding to whole ticks can reach a full day, as with a time a hair before midnight.
    // 864000000 is not a valid time of day, so it becomes 0 on the following day.
    if (Ticks >= static_cast<long long>(TicksPerDay)) {
        Ticks -= static_cast<long long>(TicksPerDay);
        Days += 1;
    }
    Date = ISC_DATE(Days + IscDateOfZero);
    Time = ISC_TIME(Ticks);
    return true;
}

// --- Transactions -------------------------------------------------------------------------------

class TFbTransaction final : public TDriverTransaction {
public:
    // Registering lets CloseSession reach this object. The address is what gets stored, so the
    // object has to stay where it was built until its destructor removes it.
    explicit TFbTransaction(TSessionPtr Session) : FSession(std::move(Session)) {
        FSession->Transactions.push_back(this);
    }
    ~TFbTransaction() override {
        // Open work is rolled back before the object leaves the list, so destroying an active
        // transaction without a commit discards its changes.
        Detach();
        std::erase(FSession->Transactions, this);
    }

    void Start(const TTransactionOptions& Options) override;
    void Commit() override;
    void Rollback() override;
    bool Active() const override { return FHandle != nullptr; }
    const TTransactionOptions& Options() const override { return FOptions; }
    void Savepoint(const QString& Name) override { RunNamed("SAVEPOINT ", Name); }
    void RollbackToSavepoint(const QString& Name) override { RunNamed("ROLLBACK TO SAVEPOINT ", Name); }
    void ReleaseSavepoint(const QString& Name) override { RunNamed("RELEASE SAVEPOINT ", Name); }

    const TSession* Session() const { return FSession.get(); }
    fb::ITransaction* Handle() const { return FHandle; }
    // Rolls back what is still open, for the end of the object or of the session.
    void Detach();

private:
    void CheckActive() const;
    void LoseCursors();
    void RunNamed(const char* Verb, const QString& Name);

    TSessionPtr FSession;
    // Set from a successful Start until a commit or rollback, and null otherwise; Active is read
    // from it.
    fb::ITransaction* FHandle = nullptr;
    TTransactionOptions FOptions;
};

// Turns the caller's interface into this driver's own transaction, with the session given so that
// the two can be matched.
TFbTransaction& TransactionOf(const TSession& Session, TDriverTransaction& Transaction) {
    return values::OwnTransaction<TFbTransaction>(DriverName, Session, Transaction);
}

// --- Statements ---------------------------------------------------------------------------------

// A parameter value in the form its message field takes: the field's bytes, or the text or
// bytes of a VARCHAR or a blob.
struct TInValue {
    bool Null = true;
    QByteArray Data;
};

// Holds one prepared statement and at most one open cursor. While the state is Open, FOutBuf
// contains a row that has not been delivered yet; Execute brings in the first one and FetchInto
// loads the next after each it hands out. Ending the cursor is done in EndCursor alone, so state,
// handle and transaction change together.
class TFbStatement final : public TDriverStatement {
public:
    explicit TFbStatement(TSessionPtr Session) : FSession(std::move(Session)) {
        FSession->Statements.push_back(this);
    }
    ~TFbStatement() override {
        Detach();
        std::erase(FSession->Statements, this);
    }

    void Prepare(const QString& SQL, TDriverTransaction* Transaction) override;
    void Unprepare() override { Detach(); }
    bool Prepared() const override { return FStmt != nullptr; }
    Int64 Execute(TDriverTransaction& Transaction, const std::vector<TParamValue>& Values,
                  const TExecuteOptions& Options) override;
    bool CursorOpen() const override { return FState == TCursorState::Open; }
    Integer FetchInto(std::vector<TRecordValues>& Rows, std::size_t From, Integer MaxRows) override;
    void CloseCursor() override { EndCursor(TCursorState::Closed); }

    const TFbTransaction* CursorTransaction() const {
        return FState == TCursorState::Open ? FTransaction : nullptr;
    }
    // Called when the transaction ends under an open cursor. The separate state lets a later fetch
    // tell this from a cursor the caller closed.
    void LoseCursor() { EndCursor(TCursorState::Lost); }
    // Frees the statement (Unprepare, the end of the object or of the session).
    void Detach();

private:
    void Describe(TStatus& St, fb::ITransaction* Tr);
    void ReadCatalog(TStatus& St, fb::ITransaction* Tr, std::vector<Integer>& Precisions);
    void EndCursor(TCursorState State);
    void Advance(TStatus& St);
    TInValue EncodeParam(std::size_t Index, const TParamValue& Param) const;
    // The column's value of the output buffer into Slot, in place where Slot holds its type.
    void ReadValue(QVariant& Slot, TStatus& St, std::size_t Column);
    QByteArray ReadBlob(TStatus& St, const ISC_QUAD& Id, std::size_t Column);
    [[noreturn]] void BadValue(std::size_t Column, const QString& Why) const;

    TSessionPtr FSession;
    fb::IStatement* FStmt = nullptr;
    unsigned FType = 0;
    TMetaRef FInMeta;
    std::vector<TField> FIn;
    // Length of the message FInMeta describes. It belongs with FInMeta and FIn: the three come
    // from the same description, and Execute sizes its buffer from them.
    unsigned FInLength = 0;
    TMetaRef FOutMeta;
    std::vector<TField> FOut;
    std::vector<unsigned char> FOutBuf;
    // Working space for blob segments, kept between reads so that a column of blobs does not
    // allocate it again for each row.
    std::vector<char> FSegment;
    fb::IResultSet* FCursor = nullptr;
    bool FSingleton = false;  // an EXECUTE PROCEDURE's one row, already in FOutBuf
    TCursorState FState = TCursorState::Closed;
    // Set while a cursor is open and null otherwise. It stays valid because Commit, Rollback and
    // Detach of the transaction first make its cursors lost, which clears it. ReadBlob needs it to
    // open blobs.
    TFbTransaction* FTransaction = nullptr;
};

// --- Transactions: bodies -----------------------------------------------------------------------

void TFbTransaction::CheckActive() const {
    // Comes first so that a lost or closed session is reported as such. CloseSession also ends the
    // transactions, and without this order the caller would be told just that the transaction is
    // inactive.
    OpenAtt(*FSession);
    if (!Active()) {
        values::InactiveTransaction(DriverName);
    }
}

// Must run before the handle ends, since result sets opened in the transaction cannot be read
// after it. LoseCursor does not change the list, so the loop may call it.
void TFbTransaction::LoseCursors() {
    for (TFbStatement* Statement : FSession->Statements) {
        if (Statement->CursorTransaction() == this) {
            Statement->LoseCursor();
        }
    }
}

void TFbTransaction::Start(const TTransactionOptions& Options) {
    fb::IAttachment* Att = OpenAtt(*FSession);
    if (Active()) {
        LayerError(code::TransactionState, QStringLiteral("A transação já está ativa"));
    }
    TStatus St(*FSession->Client);
    const std::vector<unsigned char> Tpb = TPB(Options);
    // FOptions is set after this line, so a start that fails leaves the options of the last
    // successful one.
    FHandle = Guard(*FSession, [&] { return Att->startTransaction(&St, unsigned(Tpb.size()), Tpb.data()); });
    FOptions = Options;
}

void TFbTransaction::Commit() {
    CheckActive();
    // The cursors are ended before the attempt, so they stay lost even when the commit is refused
    // and the transaction goes on.
    LoseCursors();
    TStatus St(*FSession->Client);
    // A refused commit leaves the transaction open for another try or a rollback.
    Guard(*FSession, [&] { FHandle->commit(&St); });
    FHandle = nullptr;
}

void TFbTransaction::Rollback() {
    CheckActive();
    LoseCursors();
    TStatus St(*FSession->Client);
    // The handle is taken out first, so the transaction counts as ended even when the server
    // refuses the rollback. In that case the remaining reference is released and the error is
    // still raised.
    fb::ITransaction* Handle = std::exchange(FHandle, nullptr);
    try {
        Handle->rollback(&St);
    } catch (const fb::FbException& E) {
        Handle->release();
        throw SessionError(*FSession, E);
    }
}

// Like Rollback, but it reports nothing, because it runs from the destructor and from
// CloseSession. Without a handle there is nothing to do: a cursor cannot be open in a transaction
// that has ended.
void TFbTransaction::Detach() {
    if (!FHandle) {
        return;
    }
    LoseCursors();
    fb::ITransaction* Handle = std::exchange(FHandle, nullptr);
    TStatus St(*FSession->Client);
    try {
        Handle->rollback(&St);
    } catch (const fb::FbException&) {
        Handle->release();
    }
}

// The name becomes part of the SQL text, as a savepoint's name cannot be a parameter.
// CheckSavepointName therefore has to run before the text is put together. The verbs end in a
// blank that separates them from the name.
void TFbTransaction::RunNamed(const char* Verb, const QString& Name) {
    CheckActive();
    CheckSavepointName(DriverName, Name);
    const QByteArray SQL = QByteArray(Verb) + Name.toLatin1();
    TStatus St(*FSession->Client);
    Guard(*FSession, [&] {
        FSession->Att->execute(&St, FHandle, unsigned(SQL.size()), SQL.constData(), Dialect, nullptr, nullptr,
                               nullptr, nullptr);
    });
}

// --- Statements: bodies -------------------------------------------------------------------------

void TFbStatement::EndCursor(TCursorState State) {
    // Closes the result set if there is one and moves to the given state; calling it again without
    // a cursor does no harm. A successful close gives up the reference, a failed one leaves it to
    // release. The library's errors are swallowed because this also runs during cleanup.
    if (FCursor) {
        TStatus St(*FSession->Client);
        try {
            FCursor->close(&St);
        } catch (const fb::FbException&) {
            FCursor->release();
        }
        FCursor = nullptr;
    }
    FSingleton = false;
    FState = State;
    FTransaction = nullptr;
}

void TFbStatement::Detach() {
    // The cursor goes before the statement it was opened from. Afterwards the object is as it was
    // when new, except for what Prepare clears itself, and the same steps may run a second time
    // without effect.
    EndCursor(TCursorState::Closed);
    if (FStmt) {
        TStatus St(*FSession->Client);
        try {
            FStmt->free(&St);
        } catch (const fb::FbException&) {
            FStmt->release();
        }
        FStmt = nullptr;
    }
    FInMeta.Reset();
    FOutMeta.Reset();
    FIn.clear();
    FInLength = 0;
    FOut.clear();
    FOutBuf.clear();
    FColumns.clear();
    FParams.clear();
    FType = 0;
}

// Prepares the text and reads its parameters and columns. The old statement is dropped before the
// new text is checked, so after any later failure the object is unprepared and not left with the
// earlier statement.
void TFbStatement::Prepare(const QString& SQL, TDriverTransaction* Transaction) {
    fb::IAttachment* Att = OpenAtt(*FSession);
    Unprepare();
    FFetchTypes.clear();
    const QByteArray Text = CheckedSQL(*FSession, ExpandEscapes(SQL, DriverName).Text, false);
    TFbTransaction* Tr = nullptr;
    if (Transaction) {
        auto* Candidate = dynamic_cast<TFbTransaction*>(Transaction);
        if (!Candidate || Candidate->Session() != FSession.get()) {
            LayerError(code::TransactionState, QStringLiteral("A transação pertence a outra conexão"));
        }
        // A transaction that is not active is treated like none at all, and the work is done in a
        // short one of its own. One that belongs to another connection has been refused above.
        Tr = Candidate->Active() ? Candidate : nullptr;
    }
    TStatus St(*FSession->Client);
    try {
        Guard(*FSession, [&] {
            // Declared before Stmt, so on an error the statement is freed first and the
            // transaction rolled back after it. Read-only is enough, as preparing and reading the
            // catalog change nothing.
            std::optional<TOwnTransaction> Own;
            if (!Tr) {
                Own.emplace(*FSession, St, TTransactionOptions{.ReadOnly = true});
            }
            fb::ITransaction* Handle = Tr ? Tr->Handle() : Own->Handle();
            TStatementHandle Stmt(St);
            Stmt.Set(Att->prepare(&St, Handle, unsigned(Text.size()), Text.constData(), Dialect,
                                  fb::IStatement::PREPARE_PREFETCH_METADATA));
            FType = Stmt->getType(&St);
            RefuseTransactionControl(FType);
            // Ownership moves to FStmt before Describe, which works on that member. Should
            // Describe throw, the catch below frees the statement through Detach.
            FStmt = Stmt.Release();
            Describe(St, Handle);
            if (Own) {
                Own->Commit();
            }
        });
    } catch (...) {
        // If the error closed the session, CloseSession has already detached this statement and
        // this call finds nothing left to free.
        Detach();
        throw;
    }
}

void TFbStatement::Describe(TStatus& St, fb::ITransaction* Tr) {
    // Text parameters travel as VARCHAR: no padding to write, and a longer value gets its own
    // length at Execute.
    TMetaRef In(FStmt->getInputMetadata(&St));
    unsigned Length = 0;
    std::vector<TField> InFields = FieldsOf(St, In.Get(), Length);
    // CHAR parameters are turned into VARCHAR by building new metadata. The builder keeps the
    // position of each parameter, so only the type of those fields is changed.
    if (std::any_of(InFields.begin(), InFields.end(), [](const TField& F) { return F.Type == SQL_TEXT; })) {
        fb::IMetadataBuilder* Builder = In.Get()->getBuilder(&St);
        try {
            for (unsigned I = 0; I < InFields.size(); ++I) {
                if (InFields[I].Type == SQL_TEXT) {
                    // The added 1 sets the flag for a nullable field, so a null can be passed for
                    // it.
                    Builder->setType(&St, I, SQL_VARYING + 1);
                }
            }
            In = TMetaRef(Builder->getMetadata(&St));
        } catch (...) {
            Builder->release();
            throw;
        }
        Builder->release();
        // The new type adds a length prefix and shifts what follows, so the earlier offsets no
        // longer hold and the fields are read again.
        InFields = FieldsOf(St, In.Get(), Length);
    }
    FInMeta = std::move(In);
    FIn = std::move(InFields);
    FInLength = Length;
    // The types the caller sees for the parameters come from the message after the change above,
    // so a CHAR parameter is not marked as fixed in length.
    FParams.assign(FIn.size(), TParamDesc());
    for (std::size_t I = 0; I < FIn.size(); ++I) {
        const TTypeDesc T = TypeOf(FIn[I], 0);
        FParams[I].DataType = T.Type;
        FParams[I].Size = T.Size;
        FParams[I].Precision = T.Precision;
        FParams[I].Scale = T.Scale;
    }

    FOutMeta = TMetaRef(FStmt->getOutputMetadata(&St));
    unsigned OutLength = 0;
    FOut = FieldsOf(St, FOutMeta.Get(), OutLength);
    // Sized once for a whole row; each fetch then overwrites the same buffer.
    FOutBuf.assign(OutLength, 0);
    FColumns.assign(FOut.size(), TColumnDesc());
    fb::IMessageMetadata* Meta = FOutMeta.Get();
    for (unsigned I = 0; I < FOut.size(); ++I) {
        TColumnDesc& C = FColumns[I];
        // Names come in the connection's character set.
        const auto Name = [&](const char* S) {
            return S ? Decode(S, qsizetype(strnlen(S, MaxNameBytes)), FSession->Text).trimmed() : QString();
        };
        C.Name = Name(Meta->getAlias(&St, I));
        C.OriginTable = Name(Meta->getRelation(&St, I));
        C.OriginColumn = C.OriginTable.isEmpty() ? QString() : Name(Meta->getField(&St, I));
        C.Nullable = FOut[I].Nullable;
        // A column without an origin column is an expression and cannot be written back.
        // ReadCatalog later adds computed columns to this.
        C.ReadOnly = C.OriginColumn.isEmpty();
    }
    std::vector<Integer> Precisions(FOut.size(), 0);
    // Has to come between the two loops: it looks columns up by the origin names set above, and
    // TypeOf below needs the precisions it fills in. Columns it does not find keep precision 0,
    // for which TypeOf has its own values.
    ReadCatalog(St, Tr, Precisions);
    for (std::size_t I = 0; I < FOut.size(); ++I) {
        TColumnDesc& C = FColumns[I];
        const TTypeDesc T = TypeOf(FOut[I], Precisions[I]);
        C.DataType = T.Type;
        C.Size = T.Size;
        C.Precision = T.Precision;
        C.Scale = T.Scale;
        C.FixedLen = T.FixedLen;
    }
}

// --- Catalog queries ----------------------------------------------------------------------------

// The text of a field of a catalog row: strings, integers; null as a null QString.
QString CellText(const TField& F, const unsigned char* Buffer) {
    // Any flag other than zero means null. The result is then a null QString, which toInt reads as
    // 0 in ReadCatalog and GetTableNames.
    short Null = 0;
    std::memcpy(&Null, Buffer + F.NullOffset, sizeof Null);
    if (Null) {
        return QString();
    }
    const unsigned char* P = Buffer + F.Offset;
    switch (F.Type) {
        case SQL_VARYING: {
            std::uint16_t Length = 0;
            std::memcpy(&Length, P, sizeof Length);
            // The received length is held to the length of the field, so a wrong prefix cannot
            // lead the read past it.
            return Decode(reinterpret_cast<const char*>(P + 2), std::min<unsigned>(Length, F.Length), F.Text);
        }
        case SQL_TEXT:
            return Decode(reinterpret_cast<const char*>(P), F.Length, F.Text).trimmed();
        case SQL_SHORT: {
            std::int16_t V = 0;
            std::memcpy(&V, P, sizeof V);
            return QString::number(V);
        }
        case SQL_LONG: {
            std::int32_t V = 0;
            std::memcpy(&V, P, sizeof V);
            return QString::number(V);
        }
        case SQL_INT64: {
            std::int64_t V = 0;
            std::memcpy(&V, P, sizeof V);
            return QString::number(V);
        }
        default:
            return QString();
    }
}

// Rows of a catalog query whose columns are texts or integers; Args fill its parameters, which
// are texts.
std::vector<QStringList> CatalogQuery(const TSession& Session, TStatus& St, fb::ITransaction* Tr, const char* SQL,
                                      const QStringList& Args) {
    TStatementHandle Stmt(St);
    // Length 0 tells the library that the text ends at its zero byte, which the constant queries
    // here do.
    Stmt.Set(Session.Att->prepare(&St, Tr, 0, SQL, Dialect, fb::IStatement::PREPARE_PREFETCH_METADATA));
    TMetaRef In(Stmt->getInputMetadata(&St));
    unsigned InLength = 0;
    std::vector<TField> InFields = FieldsOf(St, In.Get(), InLength);
    std::vector<QByteArray> Bytes;
    for (qsizetype I = 0; I < Args.size() && I < qsizetype(InFields.size()); ++I) {
        QByteArray B;
        if (!Encode(Args[I], InFields[I].Text, B)) {
            return {};  // a name the connection's set cannot hold names nothing
        }
        // Keeps the length within the 16-bit prefix written further down.
        Bytes.push_back(B.left(MaxVarcharBytes));
    }
    if (!InFields.empty()) {
        fb::IMetadataBuilder* Builder = In.Get()->getBuilder(&St);
        try {
            for (unsigned I = 0; I < InFields.size(); ++I) {
                Builder->setType(&St, I, SQL_VARYING + 1);
                // The server describes the parameter by the column it is compared with, so the
                // length is set to that of the argument instead, and a longer pattern is not
                // refused. An empty text still gets length 1, so that no field is declared with
                // length 0.
                Builder->setLength(&St, I, std::max<unsigned>(1, I < Bytes.size() ? unsigned(Bytes[I].size()) : 0));
            }
            In = TMetaRef(Builder->getMetadata(&St));
        } catch (...) {
            Builder->release();
            throw;
        }
        Builder->release();
        InFields = FieldsOf(St, In.Get(), InLength);
    }
    std::vector<unsigned char> InBuffer(InLength, 0);
    for (std::size_t I = 0; I < InFields.size(); ++I) {
        const TField& F = InFields[I];
        // A parameter for which no argument was given is passed as null; -1 is the value that says
        // so.
        const short Null = I < Bytes.size() ? 0 : -1;
        std::memcpy(InBuffer.data() + F.NullOffset, &Null, sizeof Null);
        if (I < Bytes.size()) {
            const auto Length = static_cast<std::uint16_t>(Bytes[I].size());
            std::memcpy(InBuffer.data() + F.Offset, &Length, sizeof Length);
            std::memcpy(InBuffer.data() + F.Offset + 2, Bytes[I].constData(), Length);
        }
    }
    TMetaRef Out(Stmt->getOutputMetadata(&St));
    unsigned OutLength = 0;
    const std::vector<TField> OutFields = FieldsOf(St, Out.Get(), OutLength);
    std::vector<unsigned char> Row(OutLength, 0);
    std::vector<QStringList> Rows;
    fb::IResultSet* Cursor = Stmt->openCursor(&St, Tr, In.Get(), InBuffer.data(), Out.Get(), 0);
    try {
        // The loop stops at any result other than a row. The buffer is reused, so each row is
        // turned into strings before the next fetch overwrites it.
        while (Cursor->fetchNext(&St, Row.data()) == fb::IStatus::RESULT_OK) {
            QStringList Values;
            for (const TField& F : OutFields) {
                Values << CellText(F, Row.data());
            }
            Rows.push_back(Values);
        }
        Cursor->close(&St);
    } catch (...) {
        // Reached when a fetch or the close itself failed; in both cases the reference is still
        // held.
        Cursor->release();
        throw;
    }
    return Rows;
}

// One row per column of a relation, in the order ReadCatalog takes them by index: 0 name, 1
// precision, 2 whether it is computed, 3 whether it belongs to the primary key. Changing the
// select list means changing those indexes as well.
const char* const ColumnsOfRelation =
    "select trim(rf.rdb$field_name), coalesce(f.rdb$field_precision, 0), "
    "iif(f.rdb$computed_blr is null, 0, 1), "
    "iif(exists(select 1 from rdb$relation_constraints rc "
    "join rdb$index_segments s on s.rdb$index_name = rc.rdb$index_name "
    "where rc.rdb$relation_name = rf.rdb$relation_name and rc.rdb$constraint_type = 'PRIMARY KEY' "
    "and s.rdb$field_name = rf.rdb$field_name), 1, 0) "
    "from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
    "where rf.rdb$relation_name = ?";

// Precision, computed columns and primary keys of the columns' origin tables.
void TFbStatement::ReadCatalog(TStatus& St, fb::ITransaction* Tr, std::vector<Integer>& Precisions) {
    QStringList Relations;
    for (const TColumnDesc& C : FColumns) {
        // One query per table, however many columns come from it: a join that selects five columns
        // from two tables makes two queries. Expressions have no origin and are left out.
        if (!C.OriginColumn.isEmpty() && !Relations.contains(C.OriginTable)) {
            Relations << C.OriginTable;
        }
    }
    for (const QString& Relation : Relations) {
        for (const QStringList& Row : CatalogQuery(*FSession, St, Tr, ColumnsOfRelation, {Relation})) {
            for (std::size_t I = 0; I < FColumns.size(); ++I) {
                TColumnDesc& C = FColumns[I];
                // The whole list is searched without stopping at the first match, because a
                // statement may select the same column more than once and each copy needs its
                // precision and flags.
                if (C.OriginTable != Relation || C.OriginColumn != Row.value(0)) {
                    continue;
                }
                Precisions[I] = Row.value(1).toInt();
                C.ReadOnly = C.ReadOnly || Row.value(2) == QLatin1String("1");
                C.InKey = Row.value(3) == QLatin1String("1");
            }
        }
    }
}

// --- Parameters ---------------------------------------------------------------------------------

template <class T>
QByteArray BytesOf(T Value) {
    // Copies the value as it lies in memory, which is the form the message buffer expects; Execute
    // later copies these bytes to the field's offset.
    return QByteArray(reinterpret_cast<const char*>(&Value), sizeof Value);
}

// Turns one value into the bytes of its field without contacting the server. Range and character
// errors are therefore raised before anything is sent, and they name the parameter by its position
// counted from 1.
TInValue TFbStatement::EncodeParam(std::size_t Index, const TParamValue& Param) const {
    const TField& F = FIn[Index];
    const QVariant& V = Param.Value;
    TInValue Out;
    if (rtl::VarIsNull(V) || rtl::VarIsEmpty(V)) {
        // Null is the default of TInValue, so a null or empty variant returns at once with no
        // data.
        return Out;
    }
    Out.Null = false;
    const Integer At = Integer(Index) + 1;
    const auto Fail = [&](const QString& Why) -> QByteArray {
        LayerError(code::ParamValue, QStringLiteral("Parâmetro %1: %2").arg(At).arg(Why));
    };
    const auto OutOfRange = [&]() -> QByteArray {
        return Fail(QStringLiteral("o valor %1 está fora da faixa de %2")
                        .arg(rtl::VarToStr(V), TypeName(FParams[Index].DataType)));
    };
    // Bytes given as bytes stay as they are; any other value is a text.
    const auto Raw = [&]() {
        // A byte array is passed on unchanged when the caller typed it as bytes or a blob, or when
        // the field itself is binary. In other cases it goes through VarToStr and the field's
        // character set like any text.
        if (V.metaType() == QMetaType::fromType<QByteArray>() &&
            (Param.DataType == dtByteString || Param.DataType == dtBlob || Param.DataType == dtHBlob ||
             F.Text == TText::Binary)) {
            return true;
        }
        return false;
    };
    const auto Text = [&]() {
        if (Raw()) {
            return V.toByteArray();
        }
        QByteArray Bytes;
        if (!Encode(rtl::VarToStr(V), F.Text, Bytes)) {
            Fail(QStringLiteral("o texto tem caracteres fora do conjunto de caracteres %1").arg(CharSetName(F.CharSet)));
        }
        return Bytes;
    };
    try {
        switch (F.Type) {
            case SQL_SHORT:
            case SQL_LONG:
            case SQL_INT64: {
                // The comparison is made in 128 bits, so -Limit - 1 cannot overflow even for the
                // 64-bit type. For a SMALLINT the accepted range is -32768 to 32767.
                const __int128 Limit = F.Type == SQL_SHORT  ? 0x7FFF
                                       : F.Type == SQL_LONG ? 0x7FFFFFFF
                                                            : std::numeric_limits<std::int64_t>::max();
                __int128 Scaled = 0;
                if (F.Scale == 0 && F.SubType == 0) {
                    Scaled = rtl::VarToInt64(V);
                } else {
                    // The value goes through decimal and not through double, so decimals stay
                    // exact. With a scale of -2, 12.34 is sent as the integer 1234, and that
                    // scaled number is what the range test below looks at.
                    const TBcd B = rtl::VarAsType(V, rtl::varFMTBcd).value<TBcd>();
                    Scaled = rtl::BcdRound(B, -F.Scale).Value;
                }
                if (Scaled < -Limit - 1 || Scaled > Limit) {
                    Out.Data = OutOfRange();
                } else if (F.Type == SQL_SHORT) {
                    Out.Data = BytesOf(static_cast<std::int16_t>(Scaled));
                } else if (F.Type == SQL_LONG) {
                    Out.Data = BytesOf(static_cast<std::int32_t>(Scaled));
                } else {
                    Out.Data = BytesOf(static_cast<std::int64_t>(Scaled));
                }
                break;
            }
            case SQL_FLOAT:
                Out.Data = BytesOf(static_cast<float>(rtl::VarToDouble(V)));
                break;
            case SQL_DOUBLE:
            case SQL_D_FLOAT:
                Out.Data = BytesOf(rtl::VarToDouble(V));
                break;
            case SQL_BOOLEAN:
                Out.Data = BytesOf(static_cast<FB_BOOLEAN>(rtl::VarToBool(V) ? FB_TRUE : FB_FALSE));
                break;
            case SQL_TYPE_DATE:
            case SQL_TYPE_TIME:
            case SQL_TIMESTAMP: {
                // The whole value as the server's type holds it: a TIMESTAMP keeps the time of
                // a value typed as a date.
                ISC_DATE Date = 0;
                ISC_TIME Time = 0;
                if (!ToIsc(rtl::VarToDateTime(V), Date, Time)) {
                    Out.Data = OutOfRange();
                } else if (F.Type == SQL_TYPE_DATE) {
                    Out.Data = BytesOf(Date);
                } else if (F.Type == SQL_TYPE_TIME) {
                    Out.Data = BytesOf(Time);
                } else {
                    Out.Data = BytesOf(ISC_TIMESTAMP{Date, Time});
                }
                break;
            }
            case SQL_VARYING:
                Out.Data = Text();
                if (Out.Data.size() > qsizetype(MaxVarcharBytes)) {
                    Fail(QStringLiteral("o texto tem %1 bytes e o máximo é %2").arg(Out.Data.size()).arg(MaxVarcharBytes));
                }
                break;
            case SQL_BLOB:
                if (F.SubType == 1) {
                    Out.Data = Text();
                } else {
                    // A blob that is not text has no character set to check against: bytes go as
                    // they are, and any other value is written as its text in the code page.
                    Out.Data = V.metaType() == QMetaType::fromType<QByteArray>() ? V.toByteArray()
                                                                                 : rtl::codepage::Encode(rtl::VarToStr(V));
                }
                break;
            case SQL_NULL:
                break;  // "? IS NULL": only the null flag counts
            default:
                Fail(QStringLiteral("o tipo %1 do Firebird não é suportado").arg(F.Type));
        }
    } catch (const EDriverError&) {
        // An error raised by the checks above already names the parameter and the reason. It is
        // let through here so that the next handler does not turn it into a conversion error.
        throw;
    } catch (const Exception& E) {
        values::ConversionError(DriverName, At, FParams[Index].DataType, E.Message());
    }
    return Out;
}

// Writes the data as a new blob and returns its id, which is what the message carries for a blob
// field. It has to be created in the same transaction that runs the statement. Empty data creates
// a blob without segments, which is not the same as null.
ISC_QUAD WriteBlob(TStatus& St, fb::IAttachment* Att, fb::ITransaction* Tr, const QByteArray& Data) {
    ISC_QUAD Id{};
    fb::IBlob* Blob = Att->createBlob(&St, Tr, &Id, 0, nullptr);
    try {
        // Data longer than one segment is split: 100000 bytes go as 65535 and then 34465.
        for (qsizetype At = 0; At < Data.size(); At += SegmentSize) {
            const auto Length = unsigned(std::min<qsizetype>(SegmentSize, Data.size() - At));
            Blob->putSegment(&St, Length, Data.constData() + At);
        }
        Blob->close(&St);
    } catch (...) {
        Blob->release();
        throw;
    }
    return Id;
}

Int64 TFbStatement::Execute(TDriverTransaction& Transaction, const std::vector<TParamValue>& Values,
                            const TExecuteOptions& /*Options*/) {
    fb::IAttachment* Att = OpenAtt(*FSession);
    values::CheckPrepared(DriverName, FStmt != nullptr);
    TFbTransaction& Tr = TransactionOf(*FSession, Transaction);
    // Done before any parameter is looked at, since the statement has one output buffer and one
    // cursor at a time. An Execute that fails later therefore still ends the previous result.
    CloseCursor();
    FFetchTypes.clear();
    values::CheckValueCount(DriverName, FIn.size(), Values.size());
    std::vector<TInValue> In(Values.size());
    // All values are encoded before the first call to the server, so a bad value in the last
    // position does not leave blobs of earlier ones behind.
    for (std::size_t I = 0; I < Values.size(); ++I) {
        In[I] = EncodeParam(I, Values[I]);
    }
    TStatus St(*FSession->Client);
    return Guard(*FSession, [&]() -> Int64 {
        // A text longer than the server described goes with its own length; the server then
        // applies its own rules (trailing blanks are cut, others raise a truncation error).
        fb::IMessageMetadata* InMeta = FInMeta.Get();
        // Holds the changed metadata until the statement has run. It serves this call alone:
        // FInMeta keeps the lengths the server described, and the next Execute starts from those.
        TMetaRef Longer;
        const std::vector<TField>* Fields = &FIn;
        std::vector<TField> LongerFields;
        unsigned InLength = FInLength;
        bool Resize = false;
        for (std::size_t I = 0; I < FIn.size(); ++I) {
            // A VARCHAR(10) in UTF8 is described with 40 bytes; a value of 45 bytes sets this and
            // gets a field of length 45. Values that fit use the prepared metadata with no extra
            // work.
            Resize = Resize || (FIn[I].Type == SQL_VARYING && In[I].Data.size() > qsizetype(FIn[I].Length));
        }
        if (Resize) {
            fb::IMetadataBuilder* Builder = InMeta->getBuilder(&St);
            try {
                for (std::size_t I = 0; I < FIn.size(); ++I) {
                    if (FIn[I].Type == SQL_VARYING && In[I].Data.size() > qsizetype(FIn[I].Length)) {
                        Builder->setLength(&St, unsigned(I), unsigned(In[I].Data.size()));
                    }
                }
                Longer = TMetaRef(Builder->getMetadata(&St));
            } catch (...) {
                Builder->release();
                throw;
            }
            Builder->release();
            InMeta = Longer.Get();
            // A longer field moves those behind it, so offsets and the total length must come from
            // the new metadata.
            LongerFields = FieldsOf(St, InMeta, InLength);
            Fields = &LongerFields;
        }
        std::vector<unsigned char> Buffer(InLength, 0);
        for (std::size_t I = 0; I < In.size(); ++I) {
            const TField& F = (*Fields)[I];
            const short Null = In[I].Null ? -1 : 0;
            std::memcpy(Buffer.data() + F.NullOffset, &Null, sizeof Null);
            // For a null the flag is enough, and the zeros the buffer was filled with stay in
            // place.
            if (In[I].Null || F.Type == SQL_NULL) {
                continue;
            }
            unsigned char* P = Buffer.data() + F.Offset;
            if (F.Type == SQL_VARYING) {
                const auto Length = static_cast<std::uint16_t>(In[I].Data.size());
                std::memcpy(P, &Length, sizeof Length);
                std::memcpy(P + 2, In[I].Data.constData(), Length);
            } else if (F.Type == SQL_BLOB) {
                const ISC_QUAD Id = WriteBlob(St, Att, Tr.Handle(), In[I].Data);
                std::memcpy(P, &Id, sizeof Id);
            } else {
                // Numbers, dates and booleans were encoded to the size of their field; taking the
                // smaller of the two sizes keeps the copy inside both buffers.
                std::memcpy(P, In[I].Data.constData(), std::min<std::size_t>(DataSize(F), In[I].Data.size()));
            }
        }
        void* InData = Buffer.empty() ? nullptr : Buffer.data();
        if (FType == StmtSelect || FType == StmtSelectForUpdate) {
            FCursor = FStmt->openCursor(&St, Tr.Handle(), InMeta, InData, FOutMeta.Get(), 0);
            // State and transaction are set before the first row is read, because Advance may
            // change them: an empty result ends the cursor at once, and setting them afterwards
            // would open it again.
            FState = TCursorState::Open;
            FTransaction = &Tr;
            Advance(St);
            return 0;
        }
        if (!FOut.empty()) {
            // EXECUTE PROCEDURE and INSERT ... RETURNING: one row.
            FStmt->execute(&St, Tr.Handle(), InMeta, InData, FOutMeta.Get(), FOutBuf.data());
            // The row is already complete in FOutBuf, so it is offered as an open cursor with a
            // single row and no result set. The caller fetches it like any other, and the count
            // returned is 0.
            FState = TCursorState::Open;
            FSingleton = true;
            FTransaction = &Tr;
            return 0;
        }
        FStmt->execute(&St, Tr.Handle(), InMeta, InData, nullptr, nullptr);
        // Changes to the schema affect no rows, so the count is not asked for. Other statements
        // return what the server counted.
        return FType == StmtDDL ? 0 : Int64(FStmt->getAffectedRecords(&St));
    });
}

// The next row into FOutBuf; the cursor ends after the last.
void TFbStatement::Advance(TStatus& St) {
    if (FSingleton) {
        // The single row has been handed out, and there is no result set to ask for another.
        FSingleton = false;
        EndCursor(TCursorState::Ended);
        return;
    }
    try {
        // At the end the result set is closed right away and the state becomes Ended, which
        // differs from a cursor the caller closed.
        if (FCursor->fetchNext(&St, FOutBuf.data()) == fb::IStatus::RESULT_NO_DATA) {
            EndCursor(TCursorState::Ended);
        }
    } catch (const fb::FbException&) {
        // After a failed fetch the result set is dropped without trying to close it. FCursor is
        // cleared first so that EndCursor does not touch it again.
        FCursor->release();
        FCursor = nullptr;
        EndCursor(TCursorState::Closed);
        throw;
    }
}

// Hands out rows starting from the one already waiting in FOutBuf. OpenAtt comes before the test
// of the state, so a lost server is reported as that and not as a cursor that is closed.
Integer TFbStatement::FetchInto(std::vector<TRecordValues>& Rows, std::size_t From, Integer MaxRows) {
    TRowWriter Writer(Rows, From, FColumns.size());
    OpenAtt(*FSession);
    values::CheckFetch(DriverName, FState);
    TStatus St(*FSession->Client);
    const std::size_t Count = FColumns.size();
    Guard(*FSession, [&] {
        // At least one row is read even when MaxRows is 0 or less. Rows still waiting stay for the
        // next call, because the buffer and the state keep their place.
        while (FState == TCursorState::Open && Writer.Count() < std::max(MaxRows, 1)) {
            TRecordValues& Row = Writer.Next();
            try {
                for (std::size_t I = 0; I < Count; ++I) {
                    short Null = 0;
                    std::memcpy(&Null, FOutBuf.data() + FOut[I].NullOffset, sizeof Null);
                    if (!Null) {
                        ReadValue(Row[I], St, I);
                    } else {
                        Row[I].clear();
                    }
                }
            } catch (...) {
                // A value that cannot be read ends the cursor, so a later call cannot continue
                // from a row that was delivered in part.
                CloseCursor();
                throw;
            }
            Writer.Done();
            // Reads ahead after each row. With the last row delivered the state is already Ended,
            // and the caller can see from CursorOpen that no empty fetch is needed.
            Advance(St);
        }
    });
    return Writer.Count();
}

void TFbStatement::BadValue(std::size_t Column, const QString& Why) const {
    LayerError(code::ColumnValue, QStringLiteral("Coluna %1: %2").arg(FColumns[Column].Name, Why));
}

// Reads the whole blob in the transaction of the open cursor. The size is asked first so that an
// oversized blob is refused early and the memory is reserved once; the data then comes segment by
// segment until the library reports no more.
QByteArray TFbStatement::ReadBlob(TStatus& St, const ISC_QUAD& Id, std::size_t Column) {
    ISC_QUAD BlobId = Id;
    fb::IBlob* Blob = FSession->Att->openBlob(&St, FTransaction->Handle(), &BlobId, 0, nullptr);
    QByteArray Data;
    try {
        const unsigned char Items[] = {isc_info_blob_total_length};
        unsigned char Info[16] = {};
        Blob->getInfo(&St, sizeof Items, Items, sizeof Info, Info);
        if (Info[0] == isc_info_blob_total_length) {
            // The answer is the item, two bytes of length with the low one first, then the number
            // in the same order. With length 4 and the bytes 10 27 00 00 the total is 0x2710, or
            // 10000. A length above 8 would not fit the 64-bit total and is cut.
            const unsigned Length = std::min<unsigned>(unsigned(Info[1]) | unsigned(Info[2]) << 8, 8);
            std::uint64_t Total = 0;
            for (unsigned I = 0; I < Length && 3 + I < sizeof Info; ++I) {
                Total |= std::uint64_t(Info[3 + I]) << (8 * I);
            }
            if (Total > std::uint64_t(MaxBlobBytes)) {
                BadValue(Column, QStringLiteral("o blob tem %1 bytes, mais do que o driver lê").arg(Total));
            }
            Data.reserve(qsizetype(Total));
        }
        FSegment.resize(SegmentSize);
        for (;;) {
            unsigned Got = 0;
            const int Result = Blob->getSegment(&St, SegmentSize, FSegment.data(), &Got);
            if (Result == fb::IStatus::RESULT_NO_DATA) {
                break;
            }
            // Checked again for each segment, because the announced size may be absent and the
            // loop trusts what arrives, not what was promised.
            if (Got > SegmentSize || Data.size() + qsizetype(Got) > MaxBlobBytes) {
                BadValue(Column, QStringLiteral("o blob é maior do que o driver lê"));
            }
            Data.append(FSegment.data(), qsizetype(Got));
        }
        Blob->close(&St);
    } catch (...) {
        Blob->release();
        throw;
    }
    // An empty blob gives an empty array that is not null, so it can be told from a column that is
    // null.
    return Data.isNull() ? QByteArray("") : Data;
}

// Converts one field of the current row; the caller has already dealt with nulls. Values are
// copied out with memcpy because a field's offset in a byte buffer does not promise the alignment
// its type needs.
void TFbStatement::ReadValue(QVariant& Slot, TStatus& St, std::size_t Column) {
    const TField& F = FOut[Column];
    const TColumnDesc& C = FColumns[Column];
    const unsigned char* P = FOutBuf.data() + F.Offset;
    // The stored integer keeps its scale beside it: 1234 with scale 2 is 12.34, with no detour
    // through a double. FetchType passes on the type in which the caller wants this column.
    const auto Exact = [&](__int128 Raw) {
        TBcd B;
        B.Value = Raw;
        B.Precision = static_cast<Byte>(C.Precision);
        B.Scale = static_cast<Byte>(C.Scale);
        values::PutExact(Slot, B, FetchType(Column));
    };
    const auto Text = [&](const char* Data, unsigned Length) {
        // Bytes are copied as they came; decoding them or cutting blanks would change data.
        if (C.DataType == dtByteString) {
            Slot.setValue(QByteArray(Data, Length));
            return;
        }
        // A CHAR(5) in UTF8 arrives with 20 bytes, so "abc" is followed by 17 blanks. The loop
        // below removes blanks until 5 characters are left and keeps the two that belong to the
        // value.
        QString S = Decode(Data, Length, F.Text);
        // CHAR(n) of several bytes a character comes padded to n times their most.
        while (C.FixedLen && S.size() > C.Size && S.endsWith(u' ')) {
            S.chop(1);
        }
        Slot.setValue(std::move(S));
    };
    switch (F.Type) {
        case SQL_SHORT: {
            std::int16_t V = 0;
            std::memcpy(&V, P, sizeof V);
            if (C.DataType == dtBCD) {
                Exact(V);
            } else {
                Slot.setValue(int(V));
            }
            return;
        }
        case SQL_LONG: {
            std::int32_t V = 0;
            std::memcpy(&V, P, sizeof V);
            if (C.DataType == dtBCD) {
                Exact(V);
            } else {
                Slot.setValue(int(V));
            }
            return;
        }
        case SQL_INT64: {
            std::int64_t V = 0;
            std::memcpy(&V, P, sizeof V);
            if (C.DataType == dtBCD) {
                Exact(V);
            } else {
                Slot.setValue(qint64(V));
            }
            return;
        }
        case SQL_FLOAT: {
            float V = 0;
            std::memcpy(&V, P, sizeof V);
            // Widened to double, so both floating types give the caller the same kind of value.
            Slot.setValue(double(V));
            return;
        }
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            double V = 0;
            std::memcpy(&V, P, sizeof V);
            Slot.setValue(V);
            return;
        }
        case SQL_BOOLEAN:
            Slot.setValue(*P != 0);
            return;
        case SQL_TYPE_DATE: {
            ISC_DATE V = 0;
            std::memcpy(&V, P, sizeof V);
            Slot.setValue(FromIsc(V, 0));
            return;
        }
        case SQL_TYPE_TIME: {
            ISC_TIME V = 0;
            std::memcpy(&V, P, sizeof V);
            // A time alone becomes a fraction of day zero: 432000000 ticks are 0.5, or noon.
            Slot.setValue(TDateTime(double(V) / TicksPerDay));
            return;
        }
        case SQL_TIMESTAMP: {
            ISC_TIMESTAMP V{};
            std::memcpy(&V, P, sizeof V);
            Slot.setValue(FromIsc(V.timestamp_date, V.timestamp_time));
            return;
        }
        case SQL_TEXT:
            Text(reinterpret_cast<const char*>(P), F.Length);
            return;
        case SQL_VARYING: {
            std::uint16_t Length = 0;
            std::memcpy(&Length, P, sizeof Length);
            // Reading on with such a length would take bytes of the fields that follow, so it is
            // reported as an error of the column.
            if (Length > F.Length) {
                BadValue(Column, QStringLiteral("o texto recebido é maior que a coluna"));
            }
            Text(reinterpret_cast<const char*>(P + 2), Length);
            return;
        }
        case SQL_BLOB: {
            ISC_QUAD Id{};
            std::memcpy(&Id, P, sizeof Id);
            const QByteArray Data = ReadBlob(St, Id, Column);
            // The type set at Describe decides: sub type 1 is decoded with the field's character
            // set, and other blobs stay bytes.
            if (C.DataType == dtBlob) {
                Slot.setValue(Data);
            } else {
                Slot.setValue(Decode(Data.constData(), Data.size(), F.Text));
            }
            return;
        }
        default:
            BadValue(Column, QStringLiteral("o tipo %1 do Firebird não é suportado").arg(F.Type));
    }
}

// --- Connection ---------------------------------------------------------------------------------

class TFbConnection final : public TDriverConnection {
public:
    explicit TFbConnection(TSessionPtr Session) : FSession(std::move(Session)) {}
    // Closes the session but does not destroy it. Transactions and statements that still exist
    // keep their own pointer to it and find it without an attachment.
    ~TFbConnection() override { Disconnect(); }

    QString DriverID() const override { return DriverName; }
    bool Connected() const override { return FSession->Att != nullptr; }
    void Disconnect() override;
    QString ServerVersion() const override;
    bool Ping() override;
    TDriverCapabilities Capabilities() const override {
        return {.MultipleTransactions = true, .Savepoints = true};
    }

    std::unique_ptr<TDriverTransaction> NewTransaction() override {
        // Refuses to make an object on a closed or lost session, so the error comes here and not
        // at its first use; NewStatement does the same.
        OpenAtt(*FSession);
        return std::make_unique<TFbTransaction>(FSession);
    }
    std::unique_ptr<TDriverStatement> NewStatement() override {
        OpenAtt(*FSession);
        return std::make_unique<TFbStatement>(FSession);
    }
    Int64 ExecuteDirect(const QString& SQL, TDriverTransaction* Transaction) override;
    QStringList GetTableNames(const QString& Schema, const QString& Pattern, TFDPhysObjectScopes Scopes,
                              TFDPhysTableKinds Kinds, bool FullName) override;
    QStringList GetFieldNames(const QString& Schema, const QString& Table) override;

private:
    // Rows of a catalog query in a read-only transaction of its own.
    std::vector<QStringList> Catalog(const char* SQL, const QStringList& Args);

    TSessionPtr FSession;
};

// Needs an attachment, which both callers check. The order matters: statements first, with their
// cursors, then the transactions, then the attachment they depend on. The Detach methods leave the
// objects in the lists, so the loops are not disturbed, and the objects themselves live on without
// handles.
void CloseSession(TSession& Session) {
    for (TFbStatement* Statement : Session.Statements) {
        Statement->Detach();
    }
    for (TFbTransaction* Transaction : Session.Transactions) {
        Transaction->Detach();
    }
    // Cleared before the detach, so the session counts as closed whatever the server answers.
    fb::IAttachment* Att = std::exchange(Session.Att, nullptr);
    TStatus St(*Session.Client);
    try {
        Att->detach(&St);
    } catch (const fb::FbException&) {
        Att->release();
    }
}

void TFbConnection::Disconnect() {
    // Forgets the error of a lost server, so later calls report a connection that is not open.
    // This is done even without an attachment, as a lost session no longer has one.
    FSession->Lost.reset();
    if (FSession->Att) {
        CloseSession(*FSession);
    }
}

// Gives an empty text when there is no connection or the server does not answer as expected; it
// raises no error of the library.
QString TFbConnection::ServerVersion() const {
    if (!FSession->Att) {
        return QString();
    }
    TStatus St(*FSession->Client);
    const unsigned char Items[] = {isc_info_firebird_version};
    unsigned char Info[1024] = {};
    try {
        FSession->Att->getInfo(&St, sizeof Items, Items, sizeof Info, Info);
    } catch (const fb::FbException&) {
        return QString();
    }
    // item, length (2 bytes), count, then length-prefixed texts: the server's comes first.
    if (Info[0] != isc_info_firebird_version || Info[3] == 0) {
        return QString();
    }
    // Byte 4 holds the length of the first text and the text starts at byte 5. The limit keeps the
    // read inside the buffer.
    const unsigned Length = std::min<unsigned>(Info[4], sizeof Info - 5);
    return QString::fromLatin1(reinterpret_cast<const char*>(Info + 5), Length);
}

// Answers with true or false and does not go through Guard, so a failed ping neither raises an
// error nor closes the session.
bool TFbConnection::Ping() {
    if (!FSession->Att) {
        return false;
    }
    TStatus St(*FSession->Client);
    try {
        FSession->Att->ping(&St);
        return true;
    } catch (const fb::FbException&) {
        return false;
    }
}

// Runs a text once without parameters and returns the number of rows affected. With a transaction
// from the caller the work stays open in it; without one it runs in a transaction of its own,
// which is committed at the end or rolled back if anything throws.
Int64 TFbConnection::ExecuteDirect(const QString& SQL, TDriverTransaction* Transaction) {
    fb::IAttachment* Att = OpenAtt(*FSession);
    const QByteArray Text = CheckedSQL(*FSession, ExpandEscapes(SQL, DriverName).Text, true);
    TFbTransaction* Tr = Transaction ? &TransactionOf(*FSession, *Transaction) : nullptr;
    TStatus St(*FSession->Client);
    return Guard(*FSession, [&]() -> Int64 {
        std::optional<TOwnTransaction> Own;
        if (!Tr) {
            Own.emplace(*FSession, St, TTransactionOptions{});
        }
        fb::ITransaction* Handle = Tr ? Tr->Handle() : Own->Handle();
        TStatementHandle Stmt(St);
        Stmt.Set(Att->prepare(&St, Handle, unsigned(Text.size()), Text.constData(), Dialect, 0));
        const unsigned Type = Stmt->getType(&St);
        RefuseTransactionControl(Type);
        Int64 Rows = 0;
        TMetaRef Out(Stmt->getOutputMetadata(&St));
        unsigned OutLength = 0;
        const std::vector<TField> OutFields = FieldsOf(St, Out.Get(), OutLength);
        if (Type == StmtSelect || Type == StmtSelectForUpdate) {
            // A query is opened, so that the server starts it and reports its errors, and closed
            // at once. Its rows are not read and the result is 0.
            fb::IResultSet* Cursor = Stmt->openCursor(&St, Handle, nullptr, nullptr, Out.Get(), 0);
            try {
                Cursor->close(&St);
            } catch (...) {
                Cursor->release();
                throw;
            }
        } else {
            // A statement that returns values needs a buffer for them even though they are
            // discarded here.
            std::vector<unsigned char> OutBuffer(OutLength, 0);
            Stmt->execute(&St, Handle, nullptr, nullptr, OutFields.empty() ? nullptr : Out.Get(),
                          OutFields.empty() ? nullptr : OutBuffer.data());
            Rows = Type == StmtDDL ? 0 : Int64(Stmt->getAffectedRecords(&St));
        }
        // Frees the statement before the commit, so nothing prepared in the transaction is still
        // held when it ends.
        Stmt.Reset();
        if (Own) {
            Own->Commit();
        }
        return Rows;
    });
}

// Runs a catalog query apart from the caller's transactions, so reading names neither needs one
// nor leaves one open. The rows are plain strings and remain valid after the commit.
std::vector<QStringList> TFbConnection::Catalog(const char* SQL, const QStringList& Args) {
    OpenAtt(*FSession);
    TStatus St(*FSession->Client);
    return Guard(*FSession, [&] {
        TOwnTransaction Own(*FSession, St, {.ReadOnly = true});
        std::vector<QStringList> Rows = CatalogQuery(*FSession, St, Own.Handle(), SQL, Args);
        Own.Commit();
        return Rows;
    });
}

// The pattern is applied by the server with LIKE, so '%' and '_' are wildcards, and an empty
// pattern lists everything. Scope and kind are filtered here from the flags in each row. The
// schema and the FullName flag have no effect.
QStringList TFbConnection::GetTableNames(const QString& /*Schema*/, const QString& Pattern,
                                         TFDPhysObjectScopes Scopes, TFDPhysTableKinds Kinds, bool /*FullName*/) {
    const std::vector<QStringList> Rows =
        Catalog("select trim(rdb$relation_name), iif(rdb$view_blr is null, 0, 1), coalesce(rdb$system_flag, 0), "
                "coalesce(rdb$relation_type, 0) from rdb$relations where trim(rdb$relation_name) like ? "
                "order by rdb$relation_name",
                {Pattern.isEmpty() ? QStringLiteral("%") : Pattern});
    QStringList Names;
    for (const QStringList& Row : Rows) {
        const bool System = Row.value(2) != QLatin1String("0");
        const int RelationType = Row.value(3).toInt();
        // 1 view, 4 and 5 global temporary tables; 0 persistent, 2 external, 3 virtual tables.
        const TFDPhysTableKind Kind = Row.value(1) == QLatin1String("1") || RelationType == 1 ? tkView
                                      : RelationType == 4 || RelationType == 5               ? tkTempTable
                                                                                               : tkTable;
        if (Scopes.Contains(System ? osSystem : osMy) && Kinds.Contains(Kind)) {
            Names << Row.value(0);
        }
    }
    return Names;
}

QStringList TFbConnection::GetFieldNames(const QString& /*Schema*/, const QString& Table) {
    const char* const SQL =
        "select trim(rdb$field_name) from rdb$relation_fields where rdb$relation_name = ? "
        "order by rdb$field_position";
    std::vector<QStringList> Rows = Catalog(SQL, {Table});
    // A name written without quotes is kept in capitals.
    if (Rows.empty() && Table.toUpper() != Table) {
        // For "customer" the first query looks for that exact name and the second for CUSTOMER.
        // The exact name goes first, so a quoted name in small letters is found; a name already in
        // capitals is not asked for twice. An unknown table gives an empty list.
        Rows = Catalog(SQL, {Table.toUpper()});
    }
    QStringList Names;
    for (const QStringList& Row : Rows) {
        Names << Row.value(0);
    }
    return Names;
}

// --- Driver -------------------------------------------------------------------------------------

class TFbDriver final : public TDriver {
public:
    QString DriverID() const override { return DriverName; }
    std::unique_ptr<TDriverConnection> Connect(const TDriverParams& Params) const override;
};

// A DPB, disposed with its holder.
class TDpb {
public:
    // The status is kept by reference and has to outlive the block. The pointer returned by Buffer
    // belongs to the builder, so it must be used before this object is destroyed.
    TDpb(const TClient& Client, fb::ThrowStatusWrapper& St)
        : FStatus(St), FBuilder(Client.Util->getXpbBuilder(&St, fb::IXpbBuilder::DPB, nullptr, 0)) {}
    ~TDpb() { FBuilder->dispose(); }
    TDpb(const TDpb&) = delete;
    TDpb& operator=(const TDpb&) = delete;

    void Text(unsigned char Tag, const QString& Value) {
        // An empty value is left out of the block altogether, so the server applies its default
        // and does not receive an empty name or role.
        if (!Value.isEmpty()) {
            FBuilder->insertString(&FStatus, Tag, Value.toUtf8().constData());
        }
    }
    void Int(unsigned char Tag, int Value) { FBuilder->insertInt(&FStatus, Tag, Value); }
    void Tag(unsigned char Tag) { FBuilder->insertTag(&FStatus, Tag); }
    unsigned Length() { return FBuilder->getBufferLength(&FStatus); }
    const unsigned char* Buffer() { return FBuilder->getBuffer(&FStatus); }

private:
    fb::ThrowStatusWrapper& FStatus;
    fb::IXpbBuilder* FBuilder;
};

// Checks all parameters before loading the library, so a mistake in them is reported without
// touching it or the network. It then attaches to the database, or creates it on request, and
// gives the new session to a connection object.
std::unique_ptr<TDriverConnection> TFbDriver::Connect(const TDriverParams& Params) const {
    const QString Database = Params.Value(QStringLiteral("Database")).trimmed();
    if (Database.isEmpty() || Database.contains(QChar(u'\0'))) {
        LayerError(code::BadParam, QStringLiteral("O parâmetro Database não foi informado ou é inválido"));
    }
    const QString Server = Params.Value(QStringLiteral("Server")).trimmed();
    const Integer Port = Params.IntValue(QStringLiteral("Port"), 0, 1);
    // A port has no place in the path of a local database, so it is refused and not dropped in
    // silence.
    if (Server.isEmpty() && Port > 0) {
        LayerError(code::BadParam, QStringLiteral("O parâmetro Port exige o parâmetro Server"));
    }
    const QString Path =
        Server.isEmpty() ? Database
                         : Server + (Port > 0 ? QStringLiteral("/%1").arg(Port) : QString()) + u':' + Database;
    QString CharSet = Params.Value(QStringLiteral("CharacterSet")).trimmed().toUpper();
    // Accepts the common spelling with a hyphen and uses UTF8 when nothing is given. The name is
    // what the server receives; the branches below choose how this driver reads the bytes, and the
    // two must agree.
    if (CharSet.isEmpty() || CharSet == QLatin1String("UTF-8")) {
        CharSet = QStringLiteral("UTF8");
    }
    TText Text = TText::Utf8;
    if (CharSet == QLatin1String("WIN1252") || CharSet == QLatin1String("NONE")) {
        Text = TText::Win1252;
    } else if (CharSet == QLatin1String("ISO8859_1")) {
        Text = TText::Latin1;
    } else if (CharSet != QLatin1String("UTF8")) {
        LayerError(code::BadParam,
                   QStringLiteral("CharacterSet não suportado pelo driver Firebird: ") +
                       Params.Value(QStringLiteral("CharacterSet")).trimmed());
    }
    const bool Create = Params.BoolValue(QStringLiteral("CreateDatabase"), false);
    const TClient& Client = LoadClient(Params.Value(QStringLiteral("VendorLib")));

    // Exists before the attachment because Guard needs it to translate errors. If the attach
    // fails, Att is still null and the session is simply dropped with the exception.
    auto Session = std::make_shared<TSession>();
    Session->Client = &Client;
    Session->Text = Text;
    Session->CharSet = CharSet;
    TStatus St(Client);
    Session->Att = Guard(*Session, [&] {
        TDpb Dpb(Client, St);
        // Tells the library that the texts in the block and the file name are UTF-8, which matches
        // the toUtf8 conversions used for both.
        Dpb.Tag(isc_dpb_utf8_filename);
        Dpb.Text(isc_dpb_user_name, Params.Value(QStringLiteral("User_Name")));
        Dpb.Text(isc_dpb_password, Params.Value(QStringLiteral("Password")));
        Dpb.Text(isc_dpb_sql_role_name, Params.Value(QStringLiteral("RoleName")));
        Dpb.Text(isc_dpb_lc_ctype, CharSet);
        const QByteArray File = Path.toUtf8();
        if (Create) {
            // A new database gets the connection's character set as its default, and the dialect
            // the statements are sent with.
            Dpb.Text(isc_dpb_set_db_charset, CharSet);
            Dpb.Int(isc_dpb_sql_dialect, SQL_DIALECT_V6);
            return Client.Provider->createDatabase(&St, File.constData(), Dpb.Length(), Dpb.Buffer());
        }
        return Client.Provider->attachDatabase(&St, File.constData(), Dpb.Length(), Dpb.Buffer());
    });
    return std::make_unique<TFbConnection>(std::move(Session));
}

}  // namespace

// One driver object serves the whole program. It has no state of its own, and the language makes
// its first construction happen once even when threads arrive together.
const TDriver& FirebirdDriver() {
    static const TFbDriver Driver;
    return Driver;
}

}  // namespace dbdriver
