/*
 * Runs the connection side of data access: it opens and closes driver sessions, starts and ends
 * transactions, executes direct SQL and keeps named connection definitions with their pools of
 * idle sessions. A connection opens on first need, taking its session from the manager's pool or
 * from the driver, and lends it to its transactions and datasets. Transactions are either explicit
 * or automatic; an automatic one ends when its last statement or cursor is done. Closing goes the
 * other way round: datasets first, then transactions, then the session, because each depends on
 * the next.
 */
#include "platform/db/FDConnection.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/classes/StringList.h"
#include "platform/db/FDQuery.h"
#include "platform/db/FilterExpr.h"
#include "platform/db/Params.h"

using namespace dbdriver;

namespace {

const QString DriverIDName = QStringLiteral("DriverID");

// Definition names are compared through this key, so " Sales " and "SALES" both become "SALES" and
// name the same definition.
QString DefKey(const QString& Name) {
    return Name.trimmed().toUpper();
}

// "Name=Value; ..." of connection parameters, secrets masked.
QString ParamsText(const TStrings& Params) {
    QStringList Items;
    for (Integer I = 0; I < Params.Count(); ++I) {
        const QString Name = Params.Names(I);
        // A line without a name has no key to test for secrecy, so it is left out of the text
        // instead of being printed.
        if (Name.isEmpty()) {
            continue;
        }
        Items.append(Name + QLatin1Char('=') +
                     (fdtrace::IsSecretName(Name) ? QStringLiteral("****") : Params.ValueFromIndex(I)));
    }
    return Items.join(QStringLiteral("; "));
}

// A statement the server runs only outside a transaction block (PostgreSQL's VACUUM, CREATE
// DATABASE...: SQLSTATE 25001; SQLite's VACUUM).
bool RefusesTransaction(const EFDException& E) {
    // Only an engine error carries server diagnostics; an error raised by the component layer
    // can't mean that the server refused the transaction.
    const auto* Engine = dynamic_cast<const EFDDBEngineException*>(&E);
    if (Engine == nullptr) {
        return false;
    }
    for (Integer I = 0; I < Engine->ErrorCount(); ++I) {
        if (Engine->Errors(I).SQLState == QLatin1String("25001")) {
            return true;
        }
    }
    // SQLite reports no SQLSTATE of this kind, so its refusal is recognised by the message text.
    return Engine->Message().contains(QLatin1String("from within a transaction"));
}

// Replaces the line of the same name (case ignored), keeping empty values, or adds it.
void PutParam(TStrings& Into, const QString& Line) {
    // A separator at position 0 ("=x") or none at all ("Port") gives no name to look up, and the
    // line is ignored. "Port=" passes and overwrites an earlier value with an empty one.
    const qsizetype At = Line.indexOf(Into.NameValueSeparator());
    if (At <= 0) {
        return;
    }
    const Integer Index = Into.IndexOfName(Line.left(At));
    if (Index >= 0) {
        Into.Put(Index, Line);
    } else {
        Into.Add(Line);
    }
}

}  // namespace

// --- Errors -----------------------------------------------------------------------------------------

EFDException EFDException::Layer(const QString& DriverID, Integer Code, const QString& Text) {
    // The text is composed by EDriverError::Layer, so errors raised here read the same as those
    // coming from the driver layer.
    return EFDException(Code, EDriverError::Layer(DriverID, Code, Text).Message());
}

const TFDDBError& EFDDBEngineException::Errors(Integer Index) const {
    if (Index < 0 || Index >= ErrorCount()) {
        rtl::ListIndexError(Index);
    }
    return FErrors[static_cast<size_t>(Index)];
}

// Translates a driver-layer error into the exception the components raise. An engine error keeps
// its kind and its list of server errors, which RefusesTransaction relies on to read the SQLSTATE;
// others keep just code and message.
void RaiseFDException(const EDriverError& E) {
    if (E.FDCode() == fdcode::EngineError) {
        throw EFDDBEngineException(E.Kind(), E.Errors(), E.Message());
    }
    throw EFDException(E.FDCode(), E.Message());
}

namespace fdtrace {
// Looks for the words anywhere in the name, so "user_password" and "ApiToken" both count as
// secret. It decides the masking of connection parameters and of statement parameters in the
// trace; a new kind of secret has to be added to Words to be masked in both.
bool IsSecretName(const QString& Name) {
    static const char* const Words[] = {"PASSWORD", "SENHA", "PWD", "SECRET", "TOKEN"};
    const QString Upper = Name.toUpper();
    return std::any_of(std::begin(Words), std::end(Words),
                       [&](const char* Word) { return Upper.contains(QLatin1String(Word)); });
}
}  // namespace fdtrace

// --- Options ----------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TFDFetchOptions) {
    P.Enum("Mode", &TFDFetchOptions::Mode, &TFDFetchOptions::SetMode).Stored(&TFDFetchOptions::IsModeStored);
    P.Integer("RowsetSize", &TFDFetchOptions::RowsetSize, &TFDFetchOptions::SetRowsetSize)
        .Stored(&TFDFetchOptions::IsRowsetSizeStored);
    P.Boolean("Unidirectional", &TFDFetchOptions::Unidirectional, &TFDFetchOptions::SetUnidirectional)
        .Stored(&TFDFetchOptions::IsUnidirectionalStored);
}

// Each setter also records in FSet that its option was given explicitly, even when the value is
// the one already held. Writing the field directly would skip that mark.
void TFDFetchOptions::SetMode(TFDFetchMode Value) {
    FMode = Value;
    FSet |= static_cast<int>(Bit::Mode);
}

void TFDFetchOptions::SetRowsetSize(Integer Value) {
    // A rowset holds at least one row: 0 or -5 becomes 1.
    FRowsetSize = Value < 1 ? 1 : Value;
    FSet |= static_cast<int>(Bit::RowsetSize);
}

void TFDFetchOptions::SetUnidirectional(bool Value) {
    FUnidirectional = Value;
    FSet |= static_cast<int>(Bit::Unidirectional);
}

void TFDFetchOptions::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TFDFetchOptions*>(Source)) {
        // Fields are copied directly together with FSet. Going through the setters would mark all
        // three options as explicitly set, even those the source never had set.
        FMode = S->FMode;
        FRowsetSize = S->FRowsetSize;
        FUnidirectional = S->FUnidirectional;
        FSet = S->FSet;
        return;
    }
    TPersistent::Assign(Source);
}

TARNEX_IMPLEMENT_CLASS(TFDMapRule) {
    P.Enum("SourceDataType", &TFDMapRule::SourceDataType).Default(dtUnknown);
    P.Enum("TargetDataType", &TFDMapRule::TargetDataType).Default(dtUnknown);
    P.String("NameMask", &TFDMapRule::NameMask);
    // -1 switches a bound off, while 0 is a real bound; the four limits therefore default to -1
    // and not to 0.
    P.Integer("PrecMin", &TFDMapRule::PrecMin).Default(-1);
    P.Integer("PrecMax", &TFDMapRule::PrecMax).Default(-1);
    P.Integer("ScaleMin", &TFDMapRule::ScaleMin).Default(-1);
    P.Integer("ScaleMax", &TFDMapRule::ScaleMax).Default(-1);
}

// A rule applies when the type is equal, precision and scale lie within the inclusive bounds and
// the name fits the mask. With PrecMin 10 and PrecMax 18, precisions 10 and 18 match and 19 does
// not. An empty mask accepts any name.
bool TFDMapRule::Matches(const QString& Name, TFDDataType Type, Integer Precision, Integer Scale) const {
    if (Type != SourceDataType) {
        return false;
    }
    if ((PrecMin >= 0 && Precision < PrecMin) || (PrecMax >= 0 && Precision > PrecMax) ||
        (ScaleMin >= 0 && Scale < ScaleMin) || (ScaleMax >= 0 && Scale > ScaleMax)) {
        return false;
    }
    return NameMask.isEmpty() || TLikePattern(NameMask, true).Match(Name);
}

void TFDMapRule::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TFDMapRule*>(Source)) {
        SourceDataType = S->SourceDataType;
        TargetDataType = S->TargetDataType;
        NameMask = S->NameMask;
        PrecMin = S->PrecMin;
        PrecMax = S->PrecMax;
        ScaleMin = S->ScaleMin;
        ScaleMax = S->ScaleMax;
        return;
    }
    TCollectionItem::Assign(Source);
}

TARNEX_IMPLEMENT_CLASS(TFDMapRules) {}

// The first matching rule in collection order wins, so a narrow rule must stand before a broader
// one for the same source type. Without a match the type is returned unchanged.
TFDDataType TFDMapRules::Map(const QString& Name, TFDDataType Type, Integer Precision, Integer Scale) const {
    for (int I = 0; I < Count(); ++I) {
        const TFDMapRule* Rule = Items(I);
        if (Rule->Matches(Name, Type, Precision, Scale)) {
            return Rule->TargetDataType;
        }
    }
    return Type;
}

TARNEX_IMPLEMENT_CLASS(TFDFormatOptions) {
    P.Collection("MapRules", &TFDFormatOptions::MapRules);
    P.Set("SortOptions", &TFDFormatOptions::SortOptions);
    P.Boolean("StrsEmpty2Null", &TFDFormatOptions::StrsEmpty2Null).Default(false);
}

TFDFormatOptions::TFDFormatOptions() : FMapRules(std::make_unique<TFDMapRules>(this)) {}

TFDFormatOptions::~TFDFormatOptions() = default;

void TFDFormatOptions::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TFDFormatOptions*>(Source)) {
        // The rules are copied into this object's own collection; the two option sets never share
        // one.
        FMapRules->Assign(S->FMapRules.get());
        StrsEmpty2Null = S->StrsEmpty2Null;
        SortOptions = S->SortOptions;
        return;
    }
    TPersistent::Assign(Source);
}

TARNEX_IMPLEMENT_CLASS(TFDTxOptions) {
    P.Enum("Isolation", &TFDTxOptions::Isolation).Default(xiReadCommitted);
    P.Boolean("ReadOnly", &TFDTxOptions::ReadOnly).Default(false);
    P.Boolean("Wait", &TFDTxOptions::Wait).Default(false);
}

void TFDTxOptions::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TFDTxOptions*>(Source)) {
        Isolation = S->Isolation;
        ReadOnly = S->ReadOnly;
        Wait = S->Wait;
        return;
    }
    TPersistent::Assign(Source);
}

// --- Transaction ------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TFDTransaction) {
    P.Component("Connection", &TFDTransaction::Connection, &TFDTransaction::SetConnection);
    P.Object("Options", &TFDTransaction::Options);
}

TFDTransaction::TFDTransaction(TComponent* AOwner)
    : TComponent(AOwner), FOptions(std::make_unique<TFDTxOptions>()) {}

// Datasets are detached while this object is still whole, then a running transaction is rolled
// back, and only then does the connection forget it. The loop runs over a copy because a dataset
// may take itself off FCursors while detaching.
TFDTransaction::~TFDTransaction() {
    Destroying();
    const std::vector<TFDDataSet*> Cursors = FCursors;
    for (TFDDataSet* DataSet : Cursors) {
        DataSet->Detach(false);
    }
    FCursors.clear();
    ReleaseDriver();
    if (FConnection != nullptr) {
        FConnection->RemoveTransaction(this);
    }
}

TFDConnection& TFDTransaction::CheckConnection() const {
    if (FConnection == nullptr) {
        throw EFDException::Layer(QString(), fdcode::ConnectionNotDefined,
                                  QStringLiteral("Conexão não definida para a transação %1").arg(Name()));
    }
    return *FConnection;
}

// Moves the transaction to another connection, or to none. Setting the same connection again must
// return early, since AddTransaction appends without looking for duplicates.
void TFDTransaction::SetConnection(TFDConnection* Value) {
    if (Value == FConnection) {
        return;
    }
    // The running transaction lives in the old connection's session and can't be carried over, so
    // it has to be ended before the change.
    if (Active()) {
        throw EFDException::Layer(FConnection->ActualDriverID(), fdcode::TransactionInUse,
                                  QStringLiteral("A conexão de uma transação ativa não pode mudar"));
    }
    if (FConnection != nullptr) {
        FConnection->RemoveTransaction(this);
    }
    // The driver object was created by the old session; Acquire or StartTransaction makes a new
    // one from the new session when needed.
    FDriver.reset();
    FAutomatic = false;
    SetReference(FConnection, Value);
    if (Value != nullptr) {
        Value->AddTransaction(this);
    }
}

bool TFDTransaction::Active() const {
    return FDriver != nullptr && FDriver->Active();
}

// Gives a statement a running transaction, opening the connection if necessary. One that is
// already active is joined as it is, explicit or automatic; otherwise one is started and marked
// automatic. The caller must later report through StatementDone, or register a cursor and remove
// it, or the automatic transaction stays open.
dbdriver::TDriverTransaction& TFDTransaction::Acquire() {
    TFDConnection& Connection = CheckConnection();
    TDriverConnection& Driver = Connection.DriverConnection();
    if (FDriver == nullptr) {
        FDriver = FDCall([&] { return Driver.NewTransaction(); });
    }
    if (!FDriver->Active()) {
        FDCall([&] { FDriver->Start(FOptions->DriverOptions()); });
        // Set only after Start succeeded, and only when this call did the starting, so an explicit
        // transaction is never ended behind the user's back.
        FAutomatic = true;
        if (Connection.Tracing()) {
            Connection.Trace({TFDTraceKind::StartTransaction, QString(), QString(), -1, true});
        }
    }
    return *FDriver;
}

void TFDTransaction::StartTransaction() {
    TFDConnection& Connection = CheckConnection();
    // Transactions don't nest here. An automatic one held by an open cursor blocks the start as
    // well, and the message tells the two cases apart.
    if (Active()) {
        throw EFDException::Layer(
            Connection.ActualDriverID(), fdcode::TransactionInUse,
            FAutomatic ? QStringLiteral("Não é possível iniciar a transação: uma transação automática está em uso "
                                        "por um cursor aberto (feche-o ou leia todos os seus registros antes)")
                       : QStringLiteral("A transação já está ativa"));
    }
    TDriverConnection& Driver = Connection.DriverConnection();
    if (FDriver == nullptr) {
        FDriver = FDCall([&] { return Driver.NewTransaction(); });
    }
    FDCall([&] { FDriver->Start(FOptions->DriverOptions()); });
    // An explicit transaction lasts until Commit or Rollback; with the flag off, StatementDone and
    // RemoveCursor leave it alone.
    FAutomatic = false;
    if (Connection.Tracing()) {
        Connection.Trace({TFDTraceKind::StartTransaction, QString(), QString(), -1, false});
    }
}

void TFDTransaction::Commit() {
    End(true);
}

void TFDTransaction::Rollback() {
    End(false);
}

// Shared path of Commit and Rollback, for explicit and automatic transactions alike. Datasets with
// open cursors are told before the driver ends the transaction, while they can still use it.
// Without an active transaction it does nothing except clear the automatic flag, so a superfluous
// Commit raises no error.
void TFDTransaction::End(bool CommitIt) {
    if (!Active()) {
        FAutomatic = false;
        return;
    }
    {
        // While this is set, RemoveCursor doesn't end the transaction. Otherwise the last dataset
        // to leave during the loop would commit an automatic transaction, even when a rollback was
        // asked for.
        FEnding = true;
        struct TReset {
            bool& Flag;
            // The destructor resets the flag also when a dataset raises an exception from
            // TransactionEnding.
            ~TReset() { Flag = false; }
        } Reset{FEnding};
        const std::vector<TFDDataSet*> Cursors = FCursors;
        for (TFDDataSet* DataSet : Cursors) {
            // Handling one dataset may remove others from the list; the copy still holds their
            // pointers, so each is looked up again before it is used.
            if (std::find(FCursors.begin(), FCursors.end(), DataSet) != FCursors.end()) {
                DataSet->TransactionEnding();
            }
        }
    }
    // Remembered for the trace, because the flag is cleared before the trace entry is built.
    const bool WasAutomatic = FAutomatic;
    FDCall([&] { CommitIt ? FDriver->Commit() : FDriver->Rollback(); });
    FAutomatic = false;
    FCursors.clear();
    if (FConnection != nullptr && FConnection->Tracing()) {
        FConnection->Trace(
            {CommitIt ? TFDTraceKind::Commit : TFDTraceKind::Rollback, QString(), QString(), -1, WasAutomatic});
    }
}

// Ends an automatic transaction without notifying datasets: RemoveCursor and StatementDone come
// here only when no cursor is left and the transaction is active.
void TFDTransaction::EndAutomatic(bool CommitIt) {
    FAutomatic = false;
    FDCall([&] { CommitIt ? FDriver->Commit() : FDriver->Rollback(); });
    if (FConnection != nullptr && FConnection->Tracing()) {
        FConnection->Trace({CommitIt ? TFDTraceKind::Commit : TFDTraceKind::Rollback, QString(), QString(), -1, true});
    }
}

// A dataset is listed once however often it registers, so a single RemoveCursor is enough to
// release it.
void TFDTransaction::AddCursor(TFDDataSet* DataSet) {
    if (std::find(FCursors.begin(), FCursors.end(), DataSet) == FCursors.end()) {
        FCursors.push_back(DataSet);
    }
}

void TFDTransaction::RemoveCursor(TFDDataSet* DataSet) {
    const auto It = std::find(FCursors.begin(), FCursors.end(), DataSet);
    if (It == FCursors.end()) {
        return;
    }
    FCursors.erase(It);
    // The last cursor to leave commits an automatic transaction. With cursors A and B open,
    // removing A leaves one entry and nothing happens; removing B empties the list and commits.
    if (!FEnding && FAutomatic && FCursors.empty()) {
        if (Active()) {
            EndAutomatic(true);
        } else {
            FAutomatic = false;
        }
    }
}

// To be called after a statement that used Acquire. An explicit transaction is left to its owner,
// and one still read by a cursor is left to RemoveCursor. Otherwise the automatic transaction ends
// now: rollback if the statement failed, commit if it succeeded.
void TFDTransaction::StatementDone(bool Failed) {
    if (!FAutomatic || !FCursors.empty()) {
        return;
    }
    if (Active()) {
        EndAutomatic(!Failed);
    } else {
        FAutomatic = false;
    }
}

// Rolls back whatever is running and drops the driver object. It has to run while the session
// still exists, which is why DoDisconnect calls it before giving the session up.
void TFDTransaction::ReleaseDriver() {
    if (FDriver != nullptr && FDriver->Active()) {
        try {
            FDriver->Rollback();
        } catch (const EDriverError&) {
            // The session is closing: the server drops the transaction anyway.
        }
    }
    FDriver.reset();
    FAutomatic = false;
}

void TFDTransaction::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FConnection) {
        FConnection = nullptr;
        FDriver.reset();
        FAutomatic = false;
        FCursors.clear();
    }
}

// --- Connection -------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TFDConnection) {
    P.String("ConnectionDefName", &TFDConnection::ConnectionDefName, &TFDConnection::SetConnectionDefName);
    P.String("ConnectionName", &TFDConnection::ConnectionName, &TFDConnection::SetConnectionName);
    // Not stored separately because the value lives in the DriverID line of Params, which is
    // streamed with that list.
    P.String("DriverName", &TFDConnection::DriverName, &TFDConnection::SetDriverName).Stored(false);
    P.Object("FetchOptions", &TFDConnection::FetchOptions);
    P.Object("FormatOptions", &TFDConnection::FormatOptions);
    P.Object("TxOptions", &TFDConnection::TxOptions);
    P.Boolean("LoginPrompt", &TFDConnection::LoginPrompt).Default(true);
    P.Strings("Params", &TFDConnection::Params, &TFDConnection::SetParams);
    P.Component("Transaction", &TFDConnection::Transaction, &TFDConnection::SetTransaction);
    P.Component("UpdateTransaction", &TFDConnection::UpdateTransaction, &TFDConnection::SetUpdateTransaction);
    P.Boolean("Connected", &TFDConnection::Connected, &TFDConnection::SetConnected).Default(false);
    P.Event("AfterConnect", &TFDConnection::AfterConnect);
    P.Event("AfterDisconnect", &TFDConnection::AfterDisconnect);
    P.Event("BeforeConnect", &TFDConnection::BeforeConnect);
    P.Event("BeforeDisconnect", &TFDConnection::BeforeDisconnect);
    P.Event("OnLogin", &TFDConnection::OnLogin);
}

TFDConnection::TFDConnection(TComponent* AOwner)
    : TComponent(AOwner),
      FParams(std::make_unique<TStringList>()),
      FFetchOptions(std::make_unique<TFDFetchOptions>()),
      FFormatOptions(std::make_unique<TFDFormatOptions>()),
      FOwnTransaction(std::make_unique<TFDTransaction>()) {
    // Goes through SetConnection so that the built-in transaction is listed in FTransactions and
    // released on disconnect like the others.
    FOwnTransaction->SetConnection(this);
}

TFDConnection::~TFDConnection() {
    // Marks the component as being destroyed before SetConnected, which then leaves out the
    // disconnect events: their handlers would otherwise run against an object that is going away.
    Destroying();
    try {
        SetConnected(false);
    } catch (const Exception&) {
        // Going away: whatever the datasets raised while closing, the session ends below.
    }
    // A copy, because a dataset may unregister itself while being detached.
    const std::vector<TFDDataSet*> Clients = FClients;
    for (TFDDataSet* DataSet : Clients) {
        DataSet->Detach(true);
    }
    FClients.clear();
    const std::vector<TFDTransaction*> Transactions = FTransactions;
    for (TFDTransaction* Transaction : Transactions) {
        Transaction->ReleaseDriver();
        // Cuts the way back to this connection. A transaction that outlives it, or the built-in
        // one freed below, would otherwise call RemoveTransaction on it from its own destructor.
        Transaction->FConnection = nullptr;
        Transaction->FCursors.clear();
    }
    FTransactions.clear();
    FOwnTransaction.reset();
    // Still set only when closing above was interrupted by an exception; the session is then ended
    // here.
    if (FDriver != nullptr) {
        DoDisconnect();
    }
}

TStrings* TFDConnection::Params() const {
    return FParams.get();
}

// Copies the lines into the list already held, so the pointer returned by Params stays valid. A
// connected session keeps its settings: the list is read again at the next DoConnect.
void TFDConnection::SetParams(TStrings* Value) {
    FParams->Assign(*Value);
}

QString TFDConnection::DriverName() const {
    return FParams->Values(DriverIDName);
}

void TFDConnection::SetDriverName(const QString& Value) {
    FParams->SetValue(DriverIDName, Value);
}

void TFDConnection::SetConnectionDefName(const QString& Value) {
    FConnectionDefName = Value.trimmed();
}

// These are the options of the transaction in use, so assigning another Transaction changes which
// options are seen and edited here.
TFDTxOptions* TFDConnection::TxOptions() const {
    return DefaultTransaction()->Options();
}

// Never null during normal use: without an assigned transaction the built-in one serves.
TFDTransaction* TFDConnection::DefaultTransaction() const {
    return FTransaction != nullptr ? FTransaction : FOwnTransaction.get();
}

bool TFDConnection::Connected() const {
    return FDriver != nullptr;
}

QString TFDConnection::ActualDriverID() const {
    return FDriver != nullptr ? FDriver->DriverID() : QString();
}

void TFDConnection::SetConnected(bool Value) {
    // During streaming the value is only remembered. Parameters and linked components may not have
    // been read yet, so Loaded makes the connection.
    if (ComponentState().Contains(csReading)) {
        FStreamedConnected = Value;
        return;
    }
    if (Value == Connected()) {
        return;
    }
    if (Value) {
        BeforeConnect(this);
        DoConnect();
        AfterConnect(this);
        return;
    }
    const bool Events = !ComponentState().Contains(csDestroying);
    if (Events) {
        BeforeDisconnect(this);
    }
    // Cursors and prepared statements belong to the session, so datasets are closed first. If one
    // raises an exception while closing, the connection stays open.
    ReleaseClients(rmDisconnect);
    DoDisconnect();
    if (Events) {
        AfterDisconnect(this);
    }
}

void TFDConnection::Loaded() {
    TComponent::Loaded();
    if (FStreamedConnected) {
        // Cleared before connecting, so a failed attempt isn't repeated by a later Loaded.
        FStreamedConnected = false;
        SetConnected(true);
    }
}

// Builds the effective parameters in three layers, each overriding the one before: the named
// definition, the connection's own Params, then what OnLogin changes. With "Server=a" in the
// definition and "Server=b" in Params the result is "Server=b".
void TFDConnection::DoConnect() {
    TStringList Effective;
    bool Pooled = false;
    {
        if (!FConnectionDefName.isEmpty()) {
            Effective.AddStrings(FDManager().ConnectionDefParams(FConnectionDefName));
            // Read before the own Params are merged, so pooling is decided by the definition
            // alone; a Pooled line in Params doesn't turn it on or off.
            Pooled = TDriverParams::FromStrings(Effective).BoolValue(QStringLiteral("Pooled"), false);
        }
        for (Integer I = 0; I < FParams->Count(); ++I) {
            PutParam(Effective, FParams->Strings(I));
        }
    }
    if (LoginPrompt && OnLogin) {
        // The handler edits the temporary list, so a password entered at login reaches the driver
        // but is not written into Params.
        OnLogin(this, &Effective);
    }
    const TDriverParams Params = TDriverParams::FromStrings(Effective);
    if (Pooled) {
        FDriver = FDCall([&] { return FDManager().AcquirePooled(FConnectionDefName, Params); });
        // The pool's name is kept apart because ConnectionDefName may be changed while connected,
        // and the session must go back to the pool it was taken for.
        FPoolName = FConnectionDefName;
    } else {
        FDriver = FDCall([&] { return dbdriver::Connect(Params); });
    }
    if (Tracing()) {
        Trace({TFDTraceKind::Connect, ParamsText(Effective), QString(), -1, false});
    }
}

void TFDConnection::DoDisconnect() {
    // Done first, while the session exists, and also so that work left open is rolled back before
    // a session returns to the pool.
    for (TFDTransaction* Transaction : FTransactions) {
        Transaction->ReleaseDriver();
    }
    // Moving the session out first makes Connected false at once, even if the driver raises an
    // exception while disconnecting.
    std::unique_ptr<TDriverConnection> Driver = std::move(FDriver);
    if (!FPoolName.isEmpty()) {
        FDManager().ReleasePooled(FPoolName, std::move(Driver));
        FPoolName.clear();
    } else if (Driver != nullptr) {
        Driver->Disconnect();
    }
    if (Tracing()) {
        Trace({TFDTraceKind::Disconnect, QString(), QString(), -1, false});
    }
}

// On a closed connection this tries to open it and answers False instead of raising when that
// fails. On an open one it only asks the driver and doesn't reconnect.
bool TFDConnection::Ping() {
    if (FDriver == nullptr) {
        try {
            Open();
        } catch (const Exception&) {
            return false;
        }
        return FDriver != nullptr;
    }
    return FDriver->Ping();
}

// Opens the connection on demand, which is why statements and transactions can be used without
// connecting first. Opening errors reach the caller.
TDriverConnection& TFDConnection::DriverConnection() {
    if (FDriver == nullptr) {
        Open();
    }
    return *FDriver;
}

void TFDConnection::Trace(const TFDTraceInfo& Info) const {
    if (FTrace) {
        FTrace(Info);
    }
}

TFDDataSet* TFDConnection::DataSets(Integer Index) const {
    if (Index < 0 || Index >= DataSetCount()) {
        rtl::ListIndexError(Index);
    }
    return FClients[static_cast<size_t>(Index)];
}

void TFDConnection::RegisterClient(TFDDataSet* DataSet) {
    if (std::find(FClients.begin(), FClients.end(), DataSet) == FClients.end()) {
        FClients.push_back(DataSet);
    }
}

void TFDConnection::UnRegisterClient(TFDDataSet* DataSet) {
    FClients.erase(std::remove(FClients.begin(), FClients.end(), DataSet), FClients.end());
}

void TFDConnection::ReleaseClients(TFDReleaseClientMode Mode) {
    const std::vector<TFDDataSet*> Clients = FClients;
    for (TFDDataSet* DataSet : Clients) {
        // Closing one dataset can unregister others. Those are skipped, since the copied pointer
        // may no longer be valid.
        if (std::find(FClients.begin(), FClients.end(), DataSet) == FClients.end()) {
            continue;
        }
        switch (Mode) {
            case rmDisconnect:
                DataSet->Close();
                // A prepared statement belongs to the session and can't survive the disconnect;
                // rmClose keeps it, because the session stays.
                DataSet->ReleaseStatement();
                break;
            case rmClose:
                DataSet->Close();
                break;
            case rmFetchAll:
                if (DataSet->Active()) {
                    DataSet->FetchAll();
                }
                break;
        }
    }
}

void TFDConnection::AddTransaction(TFDTransaction* Transaction) {
    FTransactions.push_back(Transaction);
}

void TFDConnection::RemoveTransaction(TFDTransaction* Transaction) {
    FTransactions.erase(std::remove(FTransactions.begin(), FTransactions.end(), Transaction), FTransactions.end());
}

void TFDConnection::SetTransaction(TFDTransaction* Value) {
    // A transaction without a connection is accepted and adopted below; one that belongs to
    // another connection is refused before anything changes. With null the built-in transaction
    // takes over again.
    if (Value != nullptr && Value->Connection() != nullptr && Value->Connection() != this) {
        throw EFDException::Layer(ActualDriverID(), fdcode::ConnectionNotDefined,
                                  QStringLiteral("A transação %1 pertence a outra conexão").arg(Value->Name()));
    }
    SetReference(FTransaction, Value);
    if (Value != nullptr) {
        Value->SetConnection(this);
    }
}

void TFDConnection::SetUpdateTransaction(TFDTransaction* Value) {
    if (Value != nullptr && Value->Connection() != nullptr && Value->Connection() != this) {
        throw EFDException::Layer(ActualDriverID(), fdcode::ConnectionNotDefined,
                                  QStringLiteral("A transação %1 pertence a outra conexão").arg(Value->Name()));
    }
    SetReference(FUpdateTransaction, Value);
    if (Value != nullptr) {
        Value->SetConnection(this);
    }
}

void TFDConnection::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove) {
        if (AComponent == FTransaction) {
            FTransaction = nullptr;
        }
        if (AComponent == FUpdateTransaction) {
            FUpdateTransaction = nullptr;
        }
    }
}

// Runs SQL text without parameters and returns the driver's row count. In a running transaction
// the statement simply joins it; otherwise it gets an automatic one that is committed on success
// and rolled back on failure.
Int64 TFDConnection::ExecSQL(const QString& SQL) {
    TDriverConnection& Driver = DriverConnection();
    TFDTransaction& Transaction = *DefaultTransaction();
    Int64 Rows = 0;
    try {
        if (Transaction.Active()) {
            Rows = FDCall([&] { return Driver.ExecuteDirect(SQL, Transaction.FDriver.get()); });
        } else {
            // An automatic transaction, so that its options (read-only, wait) hold as for a query.
            TDriverTransaction& Running = Transaction.Acquire();
            try {
                Rows = FDCall([&] { return Driver.ExecuteDirect(SQL, &Running); });
            } catch (const EFDException& E) {
                // The automatic transaction is ended before the second attempt, because such a
                // statement must run with no transaction block open.
                Transaction.StatementDone(true);
                // The second attempt runs without the transaction's options, so a read-only
                // transaction must not fall through to it. Other errors are passed on too.
                if (Transaction.Options()->ReadOnly || !RefusesTransaction(E)) {
                    throw;
                }
                // VACUUM, CREATE DATABASE...: the server's own autocommit; nothing ran above.
                Rows = FDCall([&] { return Driver.ExecuteDirect(SQL, nullptr); });
            } catch (const Exception&) {
                Transaction.StatementDone(true);
                throw;
            }
            // Stands outside the inner try, so a failing commit isn't mistaken for a failing
            // statement and doesn't end the transaction twice; the outer handler still traces it.
            Transaction.StatementDone(false);
        }
    } catch (const EFDException& E) {
        if (Tracing()) {
            Trace({TFDTraceKind::Error, SQL, E.Message(), -1, false});
        }
        throw;
    }
    if (Tracing()) {
        Trace({TFDTraceKind::Execute, SQL, QString(), Rows, false});
    }
    return Rows;
}

// Runs SQL with named parameters, taking one value per distinct name in order of first appearance.
// For markers A, B, a the distinct names are A and B, so two values are expected, and the driver
// receives the first, the second and the first again.
Int64 TFDConnection::ExecSQL(const QString& SQL, const QVariantList& Params) {
    const rtl::TSQLParamMarkers Markers = rtl::ParseSQLMarkers(SQL, true);
    QStringList Distinct;
    for (const QString& Name : Markers.Names) {
        if (!Distinct.contains(Name, Qt::CaseInsensitive)) {
            Distinct.append(Name);
        }
    }
    TDriverConnection& Driver = DriverConnection();
    // Checked before a transaction is acquired, so a wrong number of values leaves nothing to
    // undo.
    if (Distinct.size() != Params.size()) {
        throw EFDException::Layer(Driver.DriverID(), code::ParamValue,
                                  QStringLiteral("%1 valores para %2 parâmetros").arg(Params.size()).arg(Distinct.size()));
    }
    std::vector<TParamValue> Values;
    QStringList Texts;
    for (const QString& Name : Markers.Names) {
        qsizetype At = 0;
        // Always ends, because Distinct was built from these same names with the same
        // case-insensitive comparison.
        while (Distinct[At].compare(Name, Qt::CaseInsensitive) != 0) {
            ++At;
        }
        QVariant Value = Params[At];
        // Only a value whose type is string can turn into null here; an empty value of another
        // type is passed on as it is.
        if (FFormatOptions->StrsEmpty2Null && Value.typeId() == QMetaType::QString && Value.toString().isEmpty()) {
            Value = QVariant();
        }
        Values.push_back({dtUnknown, Value});
    }
    if (Tracing()) {
        for (qsizetype I = 0; I < Distinct.size(); ++I) {
            Texts.append(Distinct[I] + QLatin1Char('=') +
                         (fdtrace::IsSecretName(Distinct[I]) ? QStringLiteral("****") : rtl::VarToStr(Params[I])));
        }
    }
    // Created before the transaction is acquired: if it fails, no automatic transaction is left
    // running.
    std::unique_ptr<TDriverStatement> Statement = FDCall([&] { return Driver.NewStatement(); });
    TFDTransaction& Transaction = *DefaultTransaction();
    TDriverTransaction& Running = Transaction.Acquire();
    Int64 Rows = 0;
    try {
        FDCall([&] {
            Statement->Prepare(Markers.SQL, &Running);
            Rows = Statement->Execute(Running, Values);
            // Closed before StatementDone, so no result is still open when the automatic
            // transaction is committed.
            Statement->CloseCursor();
        });
    } catch (const Exception& E) {
        // Rolls back only an automatic transaction that no cursor holds; in an explicit one the
        // caller decides what to do with the earlier work.
        Transaction.StatementDone(true);
        if (Tracing()) {
            Trace({TFDTraceKind::Error, SQL, E.Message(), -1, false});
        }
        throw;
    }
    Transaction.StatementDone(false);
    if (Tracing()) {
        Trace({TFDTraceKind::Execute, SQL, Texts.join(QStringLiteral(", ")), Rows, false});
    }
    return Rows;
}

void TFDConnection::GetTableNames(const QString& CatalogName, const QString& SchemaName, const QString& Pattern,
                                  TStrings* List, TFDPhysObjectScopes Scopes, TFDPhysTableKinds Kinds,
                                  bool FullName) {
    TDriverConnection& Driver = DriverConnection();
    if (!CatalogName.isEmpty()) {
        throw EFDException::Layer(Driver.DriverID(), fdcode::NotSupported,
                                  QStringLiteral("O driver %1 não tem catálogos: %2").arg(Driver.DriverID(), CatalogName));
    }
    // Names are fetched before the list is touched, so a driver error leaves its old contents in
    // place.
    const QStringList Names =
        FDCall([&] { return Driver.GetTableNames(SchemaName, Pattern, Scopes, Kinds, FullName); });
    List->BeginUpdate();
    List->Clear();
    List->AddStrings(Names);
    List->EndUpdate();
}

void TFDConnection::GetFieldNames(const QString& CatalogName, const QString& SchemaName, const QString& TableName,
                                  const QString& Pattern, TStrings* List) {
    TDriverConnection& Driver = DriverConnection();
    if (!CatalogName.isEmpty()) {
        throw EFDException::Layer(Driver.DriverID(), fdcode::NotSupported,
                                  QStringLiteral("O driver %1 não tem catálogos: %2").arg(Driver.DriverID(), CatalogName));
    }
    const QStringList Names = FDCall([&] { return Driver.GetFieldNames(SchemaName, TableName); });
    // Unlike GetTableNames, where the driver applies the pattern, the filter is applied here to
    // the complete list of columns. An empty pattern lets every name through.
    const TLikePattern Mask(Pattern, true);
    List->BeginUpdate();
    List->Clear();
    for (const QString& Name : Names) {
        if (Pattern.isEmpty() || Mask.Match(Name)) {
            List->Add(Name);
        }
    }
    List->EndUpdate();
}

// --- Manager ----------------------------------------------------------------------------------------

struct TFDManager::TImpl {
    // One definition: the name as it was given, for display, its parameter lines, and the sessions
    // waiting for reuse. Sessions in use are not listed; they belong to their connections.
    struct TDef {
        QString Name;
        QStringList Lines;
        std::vector<std::unique_ptr<TDriverConnection>> Idle;
    };
    // Guards Defs and the idle lists inside it. It isn't recursive, so code holding it must not
    // call another method that locks; pinging and connecting are done without it, as they can take
    // long.
    mutable std::mutex Lock;
    std::map<QString, TDef> Defs;
};

TFDManager::TFDManager() : FImpl(std::make_unique<TImpl>()) {}

TFDManager::~TFDManager() = default;

// Registers a definition under a new name. The DriverID argument wins: a line of that name in
// Params is skipped, so the stored lines hold one driver only.
void TFDManager::AddConnectionDef(const QString& Name, const QString& DriverID, const TStrings* Params) {
    if (Name.trimmed().isEmpty()) {
        throw EFDException::Layer(QString(), fdcode::ConnectionDef,
                                  QStringLiteral("Nome de definição de conexão vazio"));
    }
    QStringList Lines{DriverIDName + QLatin1Char('=') + DriverID};
    if (Params != nullptr) {
        for (Integer I = 0; I < Params->Count(); ++I) {
            if (Params->Names(I).compare(DriverIDName, Qt::CaseInsensitive) != 0) {
                Lines.append(Params->Strings(I));
            }
        }
    }
    std::lock_guard Guard(FImpl->Lock);
    // Inserts only when the key is new. For a duplicate the existing definition and its idle
    // sessions stay untouched and the call raises an error.
    auto [It, Added] = FImpl->Defs.try_emplace(DefKey(Name));
    if (!Added) {
        throw EFDException::Layer(QString(), fdcode::ConnectionDef,
                                  QStringLiteral("Definição de conexão já existe: ") + Name);
    }
    It->second.Name = Name.trimmed();
    It->second.Lines = Lines;
}

bool TFDManager::IsConnectionDef(const QString& Name) const {
    std::lock_guard Guard(FImpl->Lock);
    return FImpl->Defs.count(DefKey(Name)) > 0;
}

QStringList TFDManager::ConnectionDefParams(const QString& Name) const {
    std::lock_guard Guard(FImpl->Lock);
    const auto It = FImpl->Defs.find(DefKey(Name));
    if (It == FImpl->Defs.end()) {
        throw EFDException::Layer(QString(), fdcode::ConnectionDef,
                                  QStringLiteral("Definição de conexão não encontrada: ") + Name);
    }
    return It->second.Lines;
}

// Names come in the order of their upper-case keys but are spelled as they were registered.
QStringList TFDManager::ConnectionDefNames() const {
    std::lock_guard Guard(FImpl->Lock);
    QStringList Names;
    for (const auto& Item : FImpl->Defs) {
        Names.append(Item.second.Name);
    }
    return Names;
}

void TFDManager::DeleteConnectionDef(const QString& Name) {
    // Declared outside the locked block, so the sessions are closed after the lock is released and
    // don't hold up other threads. Sessions still in use are let go later, when ReleasePooled no
    // longer finds the definition. An unknown name is ignored.
    std::vector<std::unique_ptr<TDriverConnection>> Dropped;
    {
        std::lock_guard Guard(FImpl->Lock);
        const auto It = FImpl->Defs.find(DefKey(Name));
        if (It == FImpl->Defs.end()) {
            return;
        }
        Dropped = std::move(It->second.Idle);
        FImpl->Defs.erase(It);
    }
}

Integer TFDManager::PoolIdleCount(const QString& Name) const {
    std::lock_guard Guard(FImpl->Lock);
    const auto It = FImpl->Defs.find(DefKey(Name));
    return It == FImpl->Defs.end() ? 0 : static_cast<Integer>(It->second.Idle.size());
}

// Empties the pools but keeps the definitions, so connections can still be opened afterwards and
// their sessions are pooled again.
void TFDManager::Close() {
    // Must be declared before Guard: locals are destroyed in reverse order, so the lock is
    // released first and the sessions are closed after it.
    std::vector<std::unique_ptr<TDriverConnection>> Dropped;
    std::lock_guard Guard(FImpl->Lock);
    for (auto& Item : FImpl->Defs) {
        for (auto& Connection : Item.second.Idle) {
            Dropped.push_back(std::move(Connection));
        }
        Item.second.Idle.clear();
    }
}

// Takes the most recently returned idle session that still answers a ping, or opens a new one when
// none is left. Each failed candidate has already been removed and is destroyed at the end of its
// pass, so the loop ends when the list is empty.
std::unique_ptr<TDriverConnection> TFDManager::AcquirePooled(const QString& Name, const TDriverParams& Params) {
    for (;;) {
        std::unique_ptr<TDriverConnection> Candidate;
        {
            std::lock_guard Guard(FImpl->Lock);
            const auto It = FImpl->Defs.find(DefKey(Name));
            if (It == FImpl->Defs.end() || It->second.Idle.empty()) {
                break;
            }
            Candidate = std::move(It->second.Idle.back());
            It->second.Idle.pop_back();
        }
        // Runs outside the lock. The candidate is already off the list, so no other thread can get
        // the same session meanwhile.
        if (Candidate->Ping()) {
            return Candidate;
        }
    }
    return dbdriver::Connect(Params);
}

// Takes ownership of the session. It is kept only if it is still connected, its definition still
// exists and the pool has room; otherwise it ends with the parameter.
void TFDManager::ReleasePooled(const QString& Name, std::unique_ptr<TDriverConnection> Connection) {
    if (Connection == nullptr || !Connection->Connected()) {
        return;
    }
    std::lock_guard Guard(FImpl->Lock);
    const auto It = FImpl->Defs.find(DefKey(Name));
    if (It == FImpl->Defs.end()) {
        return;
    }
    TStringList Lines;
    Lines.AddStrings(It->second.Lines);
    Integer Max = 50;
    try {
        Max = TDriverParams::FromStrings(Lines).IntValue(QStringLiteral("POOL_MaximumItems"), 50, 1);
    } catch (const EDriverError&) {
        // A wrong limit keeps the default.
    }
    // The limit applies to idle sessions, not to those in use. With a limit of 2 and two sessions
    // waiting, a third one returned is closed instead of kept.
    if (static_cast<Integer>(It->second.Idle.size()) < Max) {
        It->second.Idle.push_back(std::move(Connection));
    }
}

TFDManager& FDManager() {
    // Created on first use, and the language guarantees this happens once even when several
    // threads arrive together.
    static TFDManager Manager;
    return Manager;
}
