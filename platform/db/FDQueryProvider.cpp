// TFDQuery's provider support (ProviderSupport.h).
#include "platform/classes/SQLTokenizer.h"
#include "platform/classes/StringList.h"
#include "platform/db/FDQuery.h"

namespace {

// SQL with each "?" marker outside quotes and comments written as ":Pn" (n from 1), so the
// query binds the values of a positional list by name.
QString NamePositionalMarkers(const QString& SQL, Integer& Count) {
    // Copies the text character by character and lifts quoted text and comments over whole, so a
    // "?" inside them is kept. "A = ? and B = '?' and C = ?" becomes "A = :P1 and B = '?' and C =
    // :P2", with Count 2.
    QString Out;
    Out.reserve(SQL.size() + 16);
    Count = 0;
    const qsizetype N = SQL.size();
    for (qsizetype I = 0; I < N; ++I) {
        const QChar C = SQL[I];
        if (C == QLatin1Char('\'') || C == QLatin1Char('"')) {
            // A doubled quote needs no case of its own: 'it''s' is read as two literals side by
            // side. Without a closing quote the rest of the text is copied as it stands.
            const qsizetype End = SQL.indexOf(C, I + 1);
            const qsizetype Stop = End < 0 ? N : End + 1;
            Out += SQL.mid(I, Stop - I);
            I = Stop - 1;
        } else if (C == QLatin1Char('-') && I + 1 < N && SQL[I + 1] == QLatin1Char('-')) {
            const qsizetype End = SQL.indexOf(QLatin1Char('\n'), I);
            const qsizetype Stop = End < 0 ? N : End;
            Out += SQL.mid(I, Stop - I);
            I = Stop - 1;
        } else if (C == QLatin1Char('/') && I + 1 < N && SQL[I + 1] == QLatin1Char('*')) {
            const qsizetype End = SQL.indexOf(QLatin1String("*/"), I + 2);
            const qsizetype Stop = End < 0 ? N : End + 2;
            Out += SQL.mid(I, Stop - I);
            I = Stop - 1;
        } else if (C == QLatin1Char('?')) {
            Out += QStringLiteral(":P%1").arg(++Count);
        } else {
            Out += C;
        }
    }
    return Out;
}

}  // namespace

QString TFDQuery::PSGetTableName() {
    return rtl::GetTableNameFromSQL(FSQL->Text());
}

QString TFDQuery::PSGetKeyFields() {
    return QString();
}

QString TFDQuery::PSGetDefaultOrder() {
    return QString();
}

TParams* TFDQuery::PSGetParams() {
    return Params();
}

void TFDQuery::PSSetParams(const TParams* Source) {
    // A missing or empty list changes nothing, and an open cursor stays open.
    if (Source == nullptr || Source->Count() == 0)
        return;
    if (Active())
        Close();
    Params()->AssignValues(Source);
}

void TFDQuery::PSSetCommandText(const QString& CommandText) {
    // An empty text keeps the current SQL; another one goes through FSQL, so the query closes and
    // Params is rebuilt.
    if (!CommandText.isEmpty())
        FSQL->SetText(CommandText);
}

QString TFDQuery::PSGetCommandText() {
    return FSQL->Text().trimmed();
}

void TFDQuery::PSExecute() {
    ExecSQL();
}

Integer TFDQuery::PSExecuteStatement(const QString& SQL, const TParams* Values,
                                     std::unique_ptr<TDataSet>* ResultSet) {
    // Without ResultSet the statement comes from FPSStatements and stays there for the next call
    // with the same text. With it, a new query is opened and handed to the caller, who then owns
    // it.
    Integer Markers = 0;
    const QString Text = NamePositionalMarkers(SQL, Markers);
    std::unique_ptr<TFDQuery> Owned;
    TFDQuery* Statement = nullptr;
    if (ResultSet == nullptr) {
        std::unique_ptr<TFDQuery>& Cached = FPSStatements[Text];
        // A kept statement is bound to the connection and transaction it was made with. When
        // either differs now it is dropped and built again, so a write cannot run outside the
        // current write transaction.
        if (Cached && (Cached->Connection() != Connection() || Cached->Transaction() != &WriteTransaction()))
            Cached.reset();
        if (!Cached) {
            Cached = std::make_unique<TFDQuery>();
            Cached->SetConnection(Connection());
            Cached->SetTransaction(&WriteTransaction());
            Cached->FSQL->SetText(Text);
        }
        Statement = Cached.get();
    } else {
        Owned = std::make_unique<TFDQuery>();
        Statement = Owned.get();
        Statement->SetConnection(Connection());
        Statement->SetTransaction(&WriteTransaction());
        Statement->FSQL->SetText(Text);
    }
    if (Values != nullptr) {
        for (Integer I = 0; I < Values->Count(); ++I) {
            const TParam* Source = Values->Items(I);
            // The first Markers values belong to the "?" markers by position, the later ones to
            // parameters by their own name. For "A = ? and B = :B", value 0 goes to P1 and value 1
            // is looked up by its name. A value without a matching parameter is passed over.
            TParam* Target = I < Markers ? Statement->Params()->FindParam(QStringLiteral("P%1").arg(I + 1))
                                         : Statement->Params()->FindParam(Source->Name());
            if (Target != nullptr) {
                // The type goes with the value because the driver binds by it. A kept statement
                // that is still prepared refuses a type other than the one it first ran with
                // (338).
                Target->SetDataType(Source->DataType());
                Target->SetValue(Source->Value());
            }
        }
    }
    if (ResultSet == nullptr)
        return static_cast<Integer>(Statement->ExecSQL());
    Statement->Open();
    // Reads the cursor to its end first, as the count covers only the rows already held.
    Statement->FetchAll();
    const Integer Rows = Statement->InternalRecordCount();
    *ResultSet = std::move(Owned);
    return Rows;
}

EUpdateError TFDQuery::PSGetUpdateException(const std::exception& E, std::exception_ptr Original) {
    const auto* Ex = dynamic_cast<const Exception*>(&E);
    const QString Message = Ex != nullptr ? Ex->Message() : QString::fromUtf8(E.what());
    Integer Code = 0;
    TFDCommandExceptionKind Kind = ekOther;
    if (const auto* Engine = dynamic_cast<const EFDDBEngineException*>(&E)) {
        Kind = Engine->Kind();
        // Only the first engine error gives the code. Firebird's is cut to its low 16 bits, so
        // 335544665 gives 345; SQL Server's passes unchanged, and with other drivers the code
        // stays 0.
        if (Engine->ErrorCount() > 0) {
            const QString Driver = PSGetDriverID();
            const Integer Native = Engine->Errors(0).ErrorCode;
            if (Driver == u"FB")
                Code = Native & 0xFFFF;
            else if (Driver == u"MSSQL")
                Code = Native;
        }
    }
    return EUpdateError(Message, Code, std::move(Original), Kind);
}

void TFDQuery::PSStartTransaction() {
    TFDTransaction& Tx = WriteTransaction();
    // Decided before the Commit below, which changes the state it reads. An automatic transaction
    // is committed and replaced by an explicit one; an explicit one already running is joined and
    // the flag stays False.
    FPSStarted = !Tx.Active() || Tx.Automatic();
    if (Tx.Automatic())
        Tx.Commit();
    if (FPSStarted)
        Tx.StartTransaction();
}

void TFDQuery::PSEndTransaction(bool Commit) {
    TFDTransaction& Tx = WriteTransaction();
    // A transaction that PSStartTransaction only joined is left running, for whoever started it to
    // end.
    if (!FPSStarted || !Tx.Active())
        return;
    FPSStarted = false;
    if (Commit)
        Tx.Commit();
    else
        Tx.Rollback();
}

bool TFDQuery::PSInTransaction() {
    // An automatic transaction does not count, as PSStartTransaction would replace it.
    return WriteTransaction().Active() && !WriteTransaction().Automatic();
}

QString TFDQuery::PSGetDriverID() {
    return CheckConnection().ActualDriverID();
}
