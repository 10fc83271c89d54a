/*
 * Moves rows between a source dataset and client datasets in both directions. For reading,
 * GetRecords gives the source its command text and parameters, opens it if needed and copies rows
 * into a new store, staying on the next row so that a later call can go on from there. For
 * writing, ApplyUpdates walks the change rows of a delta inside one transaction and hands them to
 * a resolver, which either runs SQL statements or edits the source dataset itself. Both directions
 * share the cached source field list and the IProviderSupport answers. FSourceOpened tells whether
 * GetRecords opened the source, and CloseSource leaves alone a source it did not open.
 */
#include "platform/db/Provider.h"

#include <QRegularExpression>
#include <QStringList>

#include "platform/db/DBClient.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/db/IndexKeys.h"
#include "platform/db/Params.h"
#include "platform/db/ProviderSupport.h"

namespace {

// The data fields of a dataset, the order of a packet's slots.
std::vector<TField*> DataFields(const TDataSet& DataSet) {
    // Fields of other kinds are left out, so an index into this list is a packet slot and not an
    // index into Fields().
    std::vector<TField*> Result;
    for (TField* F : *DataSet.Fields())
        if (F->FieldKind() == fkData)
            Result.push_back(F);
    return Result;
}

// Field numbers (from 1) of the named fields in Defs, space-separated; empty when one is missing.
QString FieldNumbers(const std::vector<cds::TFieldInfo>& Defs, const QStringList& Names) {
    QStringList Numbers;
    for (const QString& Name : Names) {
        Integer Found = 0;
        for (size_t I = 0; I < Defs.size() && Found == 0; ++I)
            if (rtl::AnsiSameText(Defs[I].Name, Name))
                Found = static_cast<Integer>(I) + 1;
        // One unknown name discards the whole list, because part of a key or of an order would
        // mean something else. With Defs ID, NAME, CITY, the names CITY and ID give "3 1".
        if (Found == 0)
            return QString();
        Numbers << QString::number(Found);
    }
    return Numbers.join(QLatin1Char(' '));
}

}  // namespace

TARNEX_IMPLEMENT_CLASS(TDataSetProvider) {
    P.Component("DataSet", &TDataSetProvider::DataSet, &TDataSetProvider::SetDataSet);
    P.Set("Options", &TDataSetProvider::Options, &TDataSetProvider::SetOptions).Default(TProviderOptions{});
    P.Enum("UpdateMode", &TDataSetProvider::UpdateMode, &TDataSetProvider::SetUpdateMode).Default(upWhereAll);
    P.Boolean("ResolveToDataSet", &TDataSetProvider::ResolveToDataSet, &TDataSetProvider::SetResolveToDataSet)
        .Default(false);
    P.Event("BeforeGetRecords", &TDataSetProvider::BeforeGetRecords);
    P.Event("AfterGetRecords", &TDataSetProvider::AfterGetRecords);
    P.Event("BeforeExecute", &TDataSetProvider::BeforeExecute);
    P.Event("AfterExecute", &TDataSetProvider::AfterExecute);
}

TDataSetProvider::TDataSetProvider(TComponent* AOwner) : TComponent(AOwner) {}

TDataSetProvider::~TDataSetProvider() {
    // Going through the setter closes a source that GetRecords opened before the reference is
    // dropped.
    SetDataSet(nullptr);
}

// While the source is active the list is rebuilt on each call; while it is closed the cached list
// answers, so the field flags and origins stay available between requests. Support() comes first
// because it raises the error for a missing DataSet.
const std::vector<TSourceField>& TDataSetProvider::SourceFields() {
    Support();
    if (FDataSet->Active() || FSourceFields.empty()) {
        if (!FDataSet->Active() && FDataSet->FieldCount() == 0) {
            // Never described: the fields of the open source.
            FDataSet->Open();
            // The source is active now, so the nested call takes the filling branch and the
            // recursion goes one level deep. The source is then closed again, since it was opened
            // just to be described.
            SourceFields();
            FDataSet->Close();
            return FSourceFields;
        }
        FSourceFields.clear();
        for (TField* F : DataFields(*FDataSet)) {
            // What follows the last dot is kept: "CUSTOMER.NAME" gives "NAME". An empty Origin
            // stays empty, and ColumnOf then falls back on the field name.
            QString Origin = F->Origin();
            if (const qsizetype Dot = Origin.lastIndexOf(QLatin1Char('.')); Dot >= 0)
                Origin = Origin.mid(Dot + 1);
            FSourceFields.push_back({F->FieldName(), F->ProviderFlags(), Origin, F->IsBlob()});
        }
    }
    return FSourceFields;
}

void TDataSetProvider::SetDataSet(TDataSet* Value) {
    if (Value == FDataSet)
        return;
    // Must run before the reference changes, because it closes the dataset FDataSet still points
    // to. The cached fields describe that dataset too and go with it.
    CloseSource();
    FSourceFields.clear();
    SetReference(FDataSet, Value);
}

void TDataSetProvider::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FDataSet) {
        // The leaving dataset is not closed or otherwise used here; the pointer and the state that
        // depends on it are just reset.
        FDataSet = nullptr;
        FSourceFields.clear();
        FSourceOpened = false;
    }
}

namespace {

// The answers of a dataset that reads no database.
class TDataSetSupport : public IProviderSupport {
public:
    explicit TDataSetSupport(TDataSet& DataSet) : FDataSet(DataSet) {}
    TDataSet& DataSet() const { return FDataSet; }
    // The empty answers steer the callers: without a table name StatementFor refuses to build SQL,
    // and without key fields MakeStore falls back on the pfInKey flags.
    QString PSGetTableName() override { return QString(); }
    QString PSGetKeyFields() override { return QString(); }
    QString PSGetDefaultOrder() override { return QString(); }
    TParams* PSGetParams() override { return nullptr; }
    void PSSetParams(const TParams*) override {}
    void PSSetCommandText(const QString&) override { NotSQL(); }
    QString PSGetCommandText() override { return QString(); }
    void PSExecute() override { NotSQL(); }
    Integer PSExecuteStatement(const QString&, const TParams*, std::unique_ptr<TDataSet>*) override {
        // Needs no return statement, since NotSQL is declared [[noreturn]] and leaves by an
        // exception.
        NotSQL();
    }
    void PSStartTransaction() override {}
    // Ending with False takes back nothing that a resolver has already posted to such a dataset.
    void PSEndTransaction(bool) override {}
    bool PSInTransaction() override { return false; }
    bool PSIsSQLBased() override { return false; }
    QString PSGetDriverID() override { return QString(); }
    EUpdateError PSGetUpdateException(const std::exception& E, std::exception_ptr Original) override {
        // A platform Exception gives its own message; for other exceptions what() is read as
        // UTF-8. The original exception travels along in the EUpdateError.
        const auto* Ex = dynamic_cast<const Exception*>(&E);
        return EUpdateError(Ex != nullptr ? Ex->Message() : QString::fromUtf8(E.what()), 0,
                            std::move(Original));
    }

private:
    [[noreturn]] void NotSQL() const { rtl::DatabaseErrorFmt(rtl::provmsg::SNotSQLBased, {FDataSet.Name()}); }
    TDataSet& FDataSet;
};

}  // namespace

IProviderSupport& TDataSetProvider::Support() const {
    if (FDataSet == nullptr)
        rtl::DatabaseError(rtl::provmsg::SNoDataSet, this);
    // A dataset that implements the interface answers for itself, and the default object is
    // neither made nor consulted.
    if (auto* PS = dynamic_cast<IProviderSupport*>(FDataSet))
        return *PS;
    // The default is built on first use from a const method, hence the const_cast. It holds a
    // reference to one dataset, so it is replaced once FDataSet is another one. The static_cast
    // below relies on FDefaultSupport holding nothing but a TDataSetSupport.
    auto& Default = const_cast<std::unique_ptr<IProviderSupport>&>(FDefaultSupport);
    if (!Default || &static_cast<TDataSetSupport&>(*Default).DataSet() != FDataSet)
        Default = std::make_unique<TDataSetSupport>(*FDataSet);
    return *Default;
}

void TDataSetProvider::CloseSource() {
    // A source that was already open when GetRecords came to it stays open. The flag is cleared in
    // either case.
    if (FSourceOpened && FDataSet != nullptr && FDataSet->Active())
        FDataSet->Close();
    FSourceOpened = false;
}

void TDataSetProvider::SetUp(IProviderSupport& PS, const QString& CommandText, const TParams* Params) {
    // Text equal to the current command counts as no change, so a caller may send it back without
    // poAllowCommandText. A different text needs that option; the cached fields are dropped
    // because they describe the old statement.
    if (!CommandText.isEmpty() && CommandText != PS.PSGetCommandText()) {
        if (!FOptions.Contains(poAllowCommandText))
            rtl::DatabaseError(rtl::provmsg::SCommandTextNotAllowed, this);
        CloseSource();
        FSourceFields.clear();
        PS.PSSetCommandText(CommandText);
    }
    if (Params != nullptr && Params->Count() > 0) {
        // The source has to be reopened for new parameter values to take effect, so one opened by
        // GetRecords is closed here and its next Open starts from the first row.
        CloseSource();
        PS.PSSetParams(Params);
    }
}

void TDataSetProvider::ReturnParams(IProviderSupport& PS, TParams* Params) const {
    const TParams* Source = PS.PSGetParams();
    if (Params == nullptr || Source == nullptr)
        return;
    // Parameters are matched by name, not by position. Pure inputs keep what the caller passed,
    // and a result the source does not know is left as it was.
    for (Integer I = 0; I < Params->Count(); ++I) {
        TParam* Target = Params->Items(I);
        if (Target->ParamType() != ptOutput && Target->ParamType() != ptInputOutput &&
            Target->ParamType() != ptResult)
            continue;
        if (const TParam* From = Source->FindParam(Target->Name())) {
            // The type goes first: SetValue derives a type from the value while DataType is still
            // ftUnknown, which would lose the source's own type.
            Target->SetDataType(From->DataType());
            Target->SetValue(From->Value());
        }
    }
}

std::shared_ptr<cds::TStore> TDataSetProvider::MakeStore(IProviderSupport& PS, bool MetaData) {
    auto Store = std::make_shared<cds::TStore>();
    // Called for its effect: GetRecords has opened the source by now, so the cached field list is
    // refreshed while the fields can be read.
    SourceFields();
    for (TField* F : DataFields(*FDataSet)) {
        cds::TFieldInfo Info;
        Info.Name = F->FieldName();
        Info.DataType = F->DataType();
        Info.Size = F->Size();
        // Precision and attributes are taken from the field definition; a field without one keeps
        // the defaults of TFieldInfo.
        const Integer Def = FDataSet->FieldDefs()->IndexOf(F->FieldName());
        if (Def >= 0) {
            const TFieldDef* D = FDataSet->FieldDefs()->Items(Def);
            Info.Precision = D->Precision();
            Info.Attributes = D->Attributes();
        }
        // Required may be set on the field object alone, so it is added to whatever the definition
        // says.
        if (F->Required())
            Info.Attributes.Include(faRequired);
        Store->Defs.push_back(std::move(Info));
    }
    // The rows GetRecords adds must have this many values in the order of Defs. That holds because
    // both are built from DataFields.
    Store->SlotCount = static_cast<Integer>(Store->Defs.size());
    if (!MetaData)
        return Store;
    QStringList Order;
    // The column names alone are passed on, as field numbers. With fields ID, NAME, CITY, a
    // default order on NAME is sent as "2". An order naming a column that is not in the packet is
    // not sent at all.
    for (const dbkeys::TIndexColumn& C : dbkeys::ParseIndexColumns(PS.PSGetDefaultOrder()))
        Order << C.Name;
    if (const QString Numbers = FieldNumbers(Store->Defs, Order); !Numbers.isEmpty())
        Store->Params.emplace_back(QStringLiteral("DEFAULT_ORDER"), Numbers);
    QStringList Key;
    const QString KeyFields = PS.PSGetKeyFields();
    // A key named by the source wins over the field flags. Blanks around the names are removed, so
    // "ORDER_ID; LINE" names ORDER_ID and LINE.
    if (!KeyFields.isEmpty()) {
        for (const QString& Name : KeyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            Key << rtl::Trim(Name);
    } else {
        for (TField* F : DataFields(*FDataSet))
            if (F->ProviderFlags().Contains(pfInKey))
                Key << F->FieldName();
    }
    if (const QString Numbers = FieldNumbers(Store->Defs, Key); !Numbers.isEmpty())
        Store->Params.emplace_back(QStringLiteral("PRIMARY_KEY"), Numbers);
    return Store;
}

// A negative Count fetches all remaining rows, 0 just the description, and a positive Count at
// most that many. A source of 5 rows read with Count 2 gives packets of 2, 2 and 1 rows, the last
// with EndOfData. Once the end is reached, a source opened here is closed, so a further call would
// open it again and start over; callers stop at EndOfData.
TProviderPacket TDataSetProvider::GetRecords(Integer Count, Integer& RecsOut, TGetRecordOptions Options,
                                             const QString& CommandText, TParams* Params,
                                             QVariant& OwnerData) {
    RecsOut = 0;
    // Runs before Support() looks at FDataSet, so a handler can still assign the dataset.
    if (BeforeGetRecords)
        BeforeGetRecords(this, OwnerData);
    IProviderSupport& PS = Support();
    // A source opened by an earlier request is closed and so opened afresh below. One that was
    // opened elsewhere must stay open and is moved back to its first row instead.
    if (Options.Contains(grReset)) {
        CloseSource();
        if (FDataSet->Active() && !FDataSet->Bof())
            FDataSet->First();
    }
    SetUp(PS, CommandText, Params);
    if (!FDataSet->Active()) {
        FDataSet->Open();
        // Set after Open has succeeded, so a failed Open does not leave the provider claiming the
        // source.
        FSourceOpened = true;
    }
    TProviderPacket Packet;
    Packet.Store = MakeStore(PS, Options.Contains(grMetaData));
    const std::vector<TField*> Fields = DataFields(*FDataSet);
    const bool SkipBlobs = FOptions.Contains(poFetchBlobsOnDemand);
    cds::TStore& Store = *Packet.Store;
    while ((Count < 0 || RecsOut < Count) && !FDataSet->Eof()) {
        TRecordValues Values;
        Values.reserve(Fields.size());
        for (const TField* F : Fields) {
            // A marker of its own type, and not a null, stands for a blob left behind. A null
            // would read as a blob that is really empty, and could be written back as such.
            if (SkipBlobs && F->IsBlob())
                Values.push_back(QVariant::fromValue(TBlobNotFetched{}));
            else
                Values.push_back(FDataSet->GetFieldValue(F));
        }
        Store.NewRow(std::move(Values), nullptr);
        ++RecsOut;
        // Leaves the cursor on the first row not yet sent, which is where the next request
        // continues.
        FDataSet->Next();
    }
    // Nothing was asked for: the rows stay for the next request, from the first one.
    Packet.EndOfData = Count != 0 && FDataSet->Eof();
    if (Packet.EndOfData || Count == 0)
        CloseSource();
    ReturnParams(PS, Params);
    if (AfterGetRecords)
        AfterGetRecords(this, OwnerData);
    return Packet;
}

TProviderPacket TDataSetProvider::GetRecords(Integer Count, Integer& RecsOut, TGetRecordOptions Options,
                                             const QString& CommandText, TParams* Params) {
    // What the event handlers put into OwnerData is dropped by this overload.
    QVariant OwnerData;
    return GetRecords(Count, RecsOut, Options, CommandText, Params, OwnerData);
}

TProviderPacket TDataSetProvider::GetMetaData() {
    Integer RecsOut = 0;
    // With Count 0 no row is read, and the reset makes the description come from a freshly opened
    // source, unless that source was opened elsewhere.
    return GetRecords(0, RecsOut, TGetRecordOptions{grMetaData, grReset});
}

void TDataSetProvider::Execute(const QString& CommandText, TParams* Params, QVariant& OwnerData) {
    if (BeforeExecute)
        BeforeExecute(this, OwnerData);
    IProviderSupport& PS = Support();
    SetUp(PS, CommandText, Params);
    // Closes rows left open by an earlier GetRecords before the command runs. SetUp alone does so
    // just when the text or the parameters are set.
    CloseSource();
    PS.PSExecute();
    // Output values exist once the command has run, and they are copied before AfterExecute so
    // that its handler can read them. If the command fails, neither step happens.
    ReturnParams(PS, Params);
    if (AfterExecute)
        AfterExecute(this, OwnerData);
}

// --- Applying changes -------------------------------------------------------------------------------

namespace {

bool SameValue(const QVariant& A, const QVariant& B) {
    // Nulls are settled before the comparison: two nulls are the same, while a null and an empty
    // text differ and so count as a change.
    if (A.isNull() || B.isNull())
        return A.isNull() == B.isNull();
    return A == B;
}

const TSourceField* FindSource(const std::vector<TSourceField>& Fields, const QString& Name) {
    for (const TSourceField& F : Fields)
        if (rtl::AnsiSameText(F.Name, Name))
            return &F;
    return nullptr;
}

// A name as the statement writes it: plain identifiers as they are (in the letter case the
// database folds them to), others quoted for the database kind.
QString QuoteName(const QString& Name, const QString& Driver) {
    // With FB, CUSTOMER stays as it is and Customer becomes "Customer", because unquoted it would
    // be folded to upper case; with PG it is the lower-case name that stays plain. A closing
    // delimiter inside a name is doubled: for MSSQL, A]B becomes [A]]B].
    static const QRegularExpression Plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    bool IsPlain = Plain.match(Name).hasMatch();
    if (IsPlain && Driver == u"FB")
        IsPlain = Name == Name.toUpper();
    else if (IsPlain && Driver == u"PG")
        IsPlain = Name == Name.toLower();
    if (IsPlain)
        return Name;
    if (Driver == u"MSSQL")
        return QLatin1Char('[') + QString(Name).replace(QLatin1Char(']'), QLatin1String("]]")) +
               QLatin1Char(']');
    return QLatin1Char('"') + QString(Name).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

// A table name as the source's statement wrote it: kept unless it is not an identifier.
QString TableName(const QString& Name, const QString& Driver) {
    static const QRegularExpression Written(
        QStringLiteral(R"(^([A-Za-z_][A-Za-z0-9_$]*|".*"|\[.*\])(\.([A-Za-z_][A-Za-z0-9_$]*|".*"))?$)"));
    // Unlike QuoteName this does not look at letter case: Customer or dbo.Orders stays unquoted,
    // so the database folds it as it did in the source's own statement. A name such as Order
    // Details fits no accepted form and is quoted as a whole.
    return Written.match(Name).hasMatch() ? Name : QuoteName(Name, Driver);
}

QString ColumnOf(const TSourceField& F, const QString& Driver) {
    // The origin names the real column where the query gave the field an alias.
    return QuoteName(F.Origin.isEmpty() ? F.Name : F.Origin, Driver);
}

void AddValue(TParams& Values, const TField* Field, const QVariant& Value) {
    // The statements use plain '?' marks, so a value is tied to its mark by position and the names
    // P1, P2... merely number them. Callers must add values in the same order as they write the
    // marks. The field's type is given explicitly because a null value could not supply one.
    TParam* P = Values.CreateParam(Field->DataType(), QStringLiteral("P%1").arg(Values.Count() + 1), ptInput);
    P->SetValue(Value);
}

// Savepoint statements of a database kind (begin, undo, release; release may be empty).
struct TSavepoint {
    QString Set, Undo, Release;
};

TSavepoint SavepointFor(const QString& Driver) {
    // SQL Server has no statement to release a savepoint, so Release stays empty and ApplyRecord
    // skips that step.
    if (Driver == u"MSSQL")
        return {QStringLiteral("save transaction PROV_REC"), QStringLiteral("rollback transaction PROV_REC"),
                QString()};
    return {QStringLiteral("savepoint PROV_REC"), QStringLiteral("rollback to savepoint PROV_REC"),
            QStringLiteral("release savepoint PROV_REC")};
}

}  // namespace

// Returns the statement and fills Values in the order of its marks; an empty text means there is
// nothing to write. If NAME changes from Ann to Eve on the row with key ID 7, upWhereKeyOnly gives
// "update CUSTOMER set NAME = ? where ID = ?" with Eve and 7. When both columns carry pfInWhere,
// upWhereAll also adds "NAME = ?" with Ann, so the row is not found if someone else has changed
// the name.
QString TSQLResolver::StatementFor(TClientDataSet& Delta, TUpdateKind Kind, TUpdateMode Mode,
                                   TParams& Values) {
    IProviderSupport& PS = FProvider.Support();
    const QString Driver = PS.PSGetDriverID();
    const QString Table = PS.PSGetTableName();
    if (Table.isEmpty())
        throw EUpdateError(rtl::provmsg::SNoTableName);
    const QString TableText = TableName(Table, Driver);
    const std::vector<TSourceField>& Source = FProvider.SourceFields();
    struct TItem {
        TField* Field;
        const TSourceField* Source;
        QVariant Old, New;
        bool Changed;
    };
    std::vector<TItem> Items;
    for (TField* F : *Delta.Fields()) {
        if (F->FieldKind() != fkData)
            continue;
        const TSourceField* S = FindSource(Source, F->FieldName());
        if (S == nullptr)
            rtl::DatabaseErrorFmt(rtl::dbmsg::SFieldNotFound, {F->FieldName()}, &FProvider);
        // Never fetched, so never changed: the database keeps its value.
        if (F->IsBlob() && !Delta.BlobFetched(F))
            continue;
        // An inserted row has no old values. Changed can become true for a modification alone, so
        // a delete in a mode other than upWhereAll or upWhereKeyOnly compares just the key fields.
        TItem Item{F, S, Kind == ukInsert ? QVariant() : F->OldValue(), F->CurValue(), false};
        Item.Changed = Kind == ukModify && !SameValue(Item.Old, Item.New);
        Items.push_back(std::move(Item));
    }
    QStringList Names;
    if (Kind == ukInsert) {
        QStringList Marks;
        for (const TItem& I : Items) {
            // Fields without pfInUpdate are left out, so the database fills those columns itself.
            // A null in an included field is sent as an explicit null.
            if (!I.Source->Flags.Contains(pfInUpdate))
                continue;
            Names << ColumnOf(*I.Source, Driver);
            Marks << QStringLiteral("?");
            AddValue(Values, I.Field, I.New);
        }
        if (Names.isEmpty())
            return QString();
        return QStringLiteral("insert into %1 (%2) values (%3)")
            .arg(TableText, Names.join(QLatin1String(", ")), Marks.join(QLatin1String(", ")));
    }
    QString Text;
    if (Kind == ukModify) {
        for (const TItem& I : Items) {
            if (!I.Changed || !I.Source->Flags.Contains(pfInUpdate))
                continue;
            Names << ColumnOf(*I.Source, Driver) + QStringLiteral(" = ?");
            AddValue(Values, I.Field, I.New);
        }
        // The changes touched nothing but fields outside pfInUpdate. ApplyRecord returns without a
        // statement, and the record counts as applied.
        if (Names.isEmpty())
            return QString();
        Text = QStringLiteral("update %1 set %2").arg(TableText, Names.join(QLatin1String(", ")));
    } else {
        Text = QStringLiteral("delete from %1").arg(TableText);
    }
    QStringList Where;
    for (const TItem& I : Items) {
        // Blobs take no part in the comparison, whether the source or the delta declares the field
        // as one.
        if (I.Source->Blob || I.Field->IsBlob())
            continue;
        const TProviderFlags Flags = I.Source->Flags;
        // The first two modes go by the flags alone. The remaining one takes the key plus the
        // changed fields, so two users editing different columns of a row do not collide.
        const bool In = Mode == upWhereAll       ? Flags.Contains(pfInWhere)
                        : Mode == upWhereKeyOnly ? Flags.Contains(pfInKey)
                                                 : Flags.Contains(pfInKey) || I.Changed;
        if (!In)
            continue;
        // In SQL a comparison with null is never true, so "= ?" with a null value would not find
        // the row. No value is added here because there is no mark.
        if (I.Old.isNull()) {
            Where << ColumnOf(*I.Source, Driver) + QStringLiteral(" is null");
        } else {
            Where << ColumnOf(*I.Source, Driver) + QStringLiteral(" = ?");
            AddValue(Values, I.Field, I.Old);
        }
    }
    // Without a condition the statement would change or delete every row of the table.
    if (Where.isEmpty())
        throw EUpdateError(rtl::provmsg::SNoKeyFields);
    return Text + QStringLiteral(" where ") + Where.join(QLatin1String(" and "));
}

void TSQLResolver::ApplyRecord(TClientDataSet& Delta, TUpdateKind Kind, TUpdateMode Mode) {
    IProviderSupport& PS = FProvider.Support();
    TParams Values;
    const QString SQL = StatementFor(Delta, Kind, Mode, Values);
    if (SQL.isEmpty())
        return;
    const TSavepoint SP = SavepointFor(PS.PSGetDriverID());
    // The savepoint confines a failure to this record: what earlier records wrote stays, and the
    // transaction remains usable for the next one. PostgreSQL, for one, refuses further statements
    // after an error until it is rolled back to a savepoint.
    PS.PSExecuteStatement(SP.Set, nullptr);
    Integer Rows = 0;
    try {
        Rows = PS.PSExecuteStatement(SQL, &Values);
    } catch (const std::exception& E) {
        // The error is translated before the undo statement runs, so the source is asked about
        // this failure while nothing else has been executed on the connection.
        const EUpdateError Error = PS.PSGetUpdateException(E, std::current_exception());
        PS.PSExecuteStatement(SP.Undo, nullptr);
        throw Error;
    }
    // The condition was meant to single out one row. No match means the row was changed or deleted
    // in the meantime; several mean that the fields compared do not identify it.
    if (Kind != ukInsert && Rows != 1) {
        // Another row than the one edited would change: undone before the error is told.
        PS.PSExecuteStatement(SP.Undo, nullptr);
        throw EUpdateError(Rows == 0 ? rtl::provmsg::SRecordChanged : rtl::provmsg::STooManyRecords);
    }
    if (!SP.Release.isEmpty())
        PS.PSExecuteStatement(SP.Release, nullptr);
}

// Values follows the order of the delta's data fields, and so does the result. An empty result
// means that no row was found or that there is no key to search by. ApplyUpdates passes the old
// values to show the row as it now stands, RefreshChangedRecord the new ones to read back what was
// stored.
TRecordValues TDataSetProvider::ReadRowByKey(TClientDataSet& Delta, const TRecordValues& Values) {
    IProviderSupport& PS = Support();
    if (!PS.PSIsSQLBased()) {
        QStringList Names;
        QVariantList Keys;
        const std::vector<TField*> Fields = DataFields(Delta);
        for (size_t I = 0; I < Fields.size() && I < Values.size(); ++I)
            if (const TSourceField* S = FindSource(SourceFields(), Fields[I]->FieldName());
                S && S->Flags.Contains(pfInKey)) {
                Names << S->Name;
                Keys << Values[I];
            }
        if (Names.isEmpty() || !FDataSet->Active())
            return {};
        // Asks for all the delta's fields in one call, for example "ID;NAME;CITY". A single key
        // value is passed bare, several as a list.
        const QVariant Found = FDataSet->Lookup(Names.join(QLatin1Char(';')),
                                                Keys.size() == 1 ? Keys.front() : QVariant(Keys), [&] {
                                                    QStringList All;
                                                    for (TField* F : Fields)
                                                        All << F->FieldName();
                                                    return All.join(QLatin1Char(';'));
                                                }());
        if (Found.isNull() || !Found.isValid())
            return {};
        // For a single result field Lookup answers with the value itself and not with a list.
        if (Fields.size() == 1)
            return {Found};
        const QVariantList List = Found.toList();
        return TRecordValues(List.begin(), List.end());
    }
    const QString Driver = PS.PSGetDriverID();
    const QString Table = PS.PSGetTableName();
    TParams Keys;
    QStringList Where;
    const std::vector<TField*> Fields = DataFields(Delta);
    for (size_t I = 0; I < Fields.size() && I < Values.size(); ++I) {
        const TSourceField* S = FindSource(SourceFields(), Fields[I]->FieldName());
        if (S == nullptr || !S->Flags.Contains(pfInKey))
            continue;
        Where << ColumnOf(*S, Driver) + QStringLiteral(" = ?");
        AddValue(Keys, Fields[I], Values[I]);
    }
    if (Table.isEmpty() || Where.isEmpty())
        return {};
    std::unique_ptr<TDataSet> Rows;
    PS.PSExecuteStatement(QStringLiteral("select * from %1 where %2")
                              .arg(TableName(Table, Driver), Where.join(QLatin1String(" and "))),
                          &Keys, &Rows);
    if (!Rows || Rows->IsEmpty())
        return {};
    Rows->First();
    TRecordValues Result(Fields.size());
    // Columns are matched by name because "select *" follows the table's order and may hold more
    // columns than the delta. A field not found among them keeps an invalid QVariant.
    for (size_t I = 0; I < Fields.size(); ++I)
        if (TField* F = Rows->FindField(Fields[I]->FieldName()))
            Result[I] = Rows->GetFieldValue(F);
    return Result;
}

// Returns a copy of Values with the blob slots filled in. The key fields in Values say which row
// to read, so at least one field must carry pfInKey.
TRecordValues TDataSetProvider::FetchBlobs(TClientDataSet& Client, const TRecordValues& Values) {
    IProviderSupport& PS = Support();
    const QString Driver = PS.PSGetDriverID();
    TParams Keys;
    QStringList Where, Columns, KeyNames;
    QVariantList KeyValues;
    std::vector<std::pair<size_t, const TSourceField*>> Blobs;
    for (TField* F : DataFields(Client)) {
        // Values is indexed by the position in the client's FieldDefs, which need not be the
        // position among its data fields.
        const Integer Slot = Client.FieldDefs()->IndexOf(F->FieldName());
        const TSourceField* S = FindSource(SourceFields(), F->FieldName());
        if (S == nullptr || Slot < 0 || static_cast<size_t>(Slot) >= Values.size())
            continue;
        if (S->Flags.Contains(pfInKey)) {
            Where << ColumnOf(*S, Driver) + QStringLiteral(" = ?");
            AddValue(Keys, F, Values[static_cast<size_t>(Slot)]);
            KeyNames << S->Name;
            KeyValues << Values[static_cast<size_t>(Slot)];
        } else if (S->Blob) {
            Columns << ColumnOf(*S, Driver);
            Blobs.emplace_back(static_cast<size_t>(Slot), S);
        }
    }
    if (Where.isEmpty())
        rtl::DatabaseError(rtl::provmsg::SNoKeyFields, this);
    if (PS.PSIsSQLBased() && PS.PSGetTableName().isEmpty())
        rtl::DatabaseError(rtl::provmsg::SNoTableName, this);
    TRecordValues Result = Values;
    if (Blobs.empty())
        return Result;
    if (!PS.PSIsSQLBased()) {
        // Lookup leaves the source on the row the next packet starts from.
        QStringList Names;
        for (const auto& Blob : Blobs)
            Names << Blob.second->Name;
        // With a key field too the answer is a list, a null blob told from a missing row.
        Names << KeyNames.front();
        const QVariant Found =
            FDataSet->Active() ? FDataSet->Lookup(KeyNames.join(QLatin1Char(';')),
                                                  KeyValues.size() == 1 ? KeyValues.front() : QVariant(KeyValues),
                                                  Names.join(QLatin1Char(';')))
                               : QVariant();
        // With blobs PHOTO and NOTE and key ID, "PHOTO;NOTE;ID" must bring back three values, of
        // which the first two are used. A missing row or a closed source gives an empty list and
        // is reported as a changed record.
        const QVariantList List = Found.toList();
        if (List.size() != static_cast<qsizetype>(Names.size()))
            rtl::DatabaseError(rtl::provmsg::SRecordChanged, this);
        for (size_t I = 0; I < Blobs.size() && I < static_cast<size_t>(List.size()); ++I)
            Result[Blobs[I].first] = List[static_cast<qsizetype>(I)];
        return Result;
    }
    std::unique_ptr<TDataSet> Rows;
    PS.PSExecuteStatement(QStringLiteral("select %1 from %2 where %3")
                              .arg(Columns.join(QLatin1String(", ")), TableName(PS.PSGetTableName(), Driver),
                                   Where.join(QLatin1String(" and "))),
                          &Keys, &Rows);
    if (!Rows || Rows->IsEmpty())
        rtl::DatabaseError(rtl::provmsg::SRecordChanged, this);
    Rows->First();
    // Matched by position: the select list was written in the order of Blobs.
    const std::vector<TField*> Read = DataFields(*Rows);
    for (size_t I = 0; I < Blobs.size() && I < Read.size(); ++I)
        Result[Blobs[I].first] = Rows->GetFieldValue(Read[I]);
    return Result;
}

// Returns the number of failed records and adds to Results one entry per change handled. An entry
// may say Applied although the transaction was rolled back, so callers must look at Committed as
// well. An exception that is not a record's EUpdateError rolls everything back and reaches the
// caller.
Integer TDataSetProvider::ApplyUpdates(TClientDataSet& Delta, Integer MaxErrors,
                                       std::vector<TResolvedChange>& Results, bool& Committed,
                                       QVariant& OwnerData) {
    Results.clear();
    Committed = false;
    if (BeforeApplyUpdates)
        BeforeApplyUpdates(this, OwnerData);
    IProviderSupport& PS = Support();
    const std::vector<TSourceField>& Source = SourceFields();
    // Checked before the transaction starts, so a delta with an unknown field fails without
    // anything having been written.
    for (TField* F : DataFields(Delta))
        if (FindSource(Source, F->FieldName()) == nullptr)
            rtl::DatabaseErrorFmt(rtl::dbmsg::SFieldNotFound, {F->FieldName()}, this);
    TCustomResolver& Writer = Resolver();
    Integer Errors = 0;
    bool Stop = false;
    PS.PSStartTransaction();
    try {
        const Integer Count = Delta.RecordCount();
        for (Integer RecNo = 1; RecNo <= Count && !Stop; ++RecNo) {
            Delta.SetRecNo(RecNo);
            const TUpdateStatus Status = Delta.UpdateStatus();
            if (Status == usUnmodified)
                continue;
            TResolvedChange Change;
            Change.Kind = Status == usModified ? ukModify : Status == usInserted ? ukInsert : ukDelete;
            bool Applied = false;
            // A handler that sets Applied has written the record itself: the resolver is passed
            // over and AfterUpdateRecord is not called.
            if (BeforeUpdateRecord)
                BeforeUpdateRecord(this, FDataSet, &Delta, Change.Kind, Applied);
            // Handlers get the delta and may move its cursor, so the record is selected again
            // after each event before its values are read.
            Delta.SetRecNo(RecNo);
            TUpdateMode Mode = FUpdateMode;
            // Runs at most twice per record. The first failure may be answered with rrApply or
            // rrMerge to try again; after the second, these answers no longer help and the record
            // counts as an error.
            for (bool Retried = false;; Retried = true) {
                if (Applied) {
                    Change.Applied = true;
                    if (FOptions.Contains(poPropogateChanges) && Change.Kind != ukDelete)
                        RefreshChangedRecord(Delta, Change);
                    break;
                }
                std::shared_ptr<EUpdateError> Failure;
                try {
                    Writer.ApplyRecord(Delta, Change.Kind, Mode);
                } catch (const EUpdateError& E) {
                    // Copied so that the event and the retry run outside the catch block, and so
                    // that the error can live on in Results.
                    Failure = std::make_shared<EUpdateError>(E);
                }
                if (!Failure) {
                    Change.Applied = true;
                    if (AfterUpdateRecord)
                        AfterUpdateRecord(this, FDataSet, &Delta, Change.Kind);
                    Delta.SetRecNo(RecNo);
                    if (FOptions.Contains(poPropogateChanges) && Change.Kind != ukDelete)
                        RefreshChangedRecord(Delta, Change);
                    break;
                }
                TResolverResponse Response = rrSkip;
                if (OnUpdateError)
                    OnUpdateError(this, &Delta, Failure.get(), Change.Kind, Response);
                Delta.SetRecNo(RecNo);
                // The record counts as applied without having been written: no error is added, and
                // neither AfterUpdateRecord nor the refresh follows.
                if (Response == rrIgnore) {
                    Change.Applied = true;
                    break;
                }
                if (!Retried && (Response == rrApply || Response == rrMerge)) {
                    // Merging searches by key alone, so the update goes through even if others
                    // have changed the remaining columns. Plain rrApply repeats the attempt in the
                    // provider's normal mode.
                    Mode = Response == rrMerge ? upWhereKeyOnly : FUpdateMode;
                    continue;
                }
                Change.Error = std::move(Failure);
                // A failed insert has no earlier row to look up. For the other kinds the current
                // row is read by the old key, so the client can show what is in the database now.
                if (Change.Kind != ukInsert) {
                    std::vector<QVariant> Key;
                    for (TField* F : DataFields(Delta))
                        Key.push_back(F->IsBlob() && !Delta.BlobFetched(F) ? QVariant() : F->OldValue());
                    Change.Current = ReadRowByKey(Delta, Key);
                }
                ++Errors;
                // A negative MaxErrors sets no limit. With 0 the first error stops the loop; with
                // 2 two errors are tolerated and the third stops it.
                Stop = Response == rrAbort || (MaxErrors >= 0 && Errors > MaxErrors);
                break;
            }
            Results.push_back(std::move(Change));
        }
    } catch (...) {
        try {
            PS.PSEndTransaction(false);
        } catch (const std::exception&) {
            // The first error is the one to tell (a lost connection fails the rollback too).
        }
        throw;
    }
    // rrAbort prevents the commit even within the limit: with MaxErrors 5 and one error answered
    // by rrAbort, Errors alone would still allow it.
    const bool Aborted = !Results.empty() && Results.back().Error && Stop;
    Committed = !Aborted && (MaxErrors < 0 || Errors <= MaxErrors);
    PS.PSEndTransaction(Committed);
    if (AfterApplyUpdates)
        AfterApplyUpdates(this, OwnerData);
    return Errors;
}

std::unique_ptr<TCustomResolver> TDataSetProvider::CreateResolver() {
    if (FResolveToDataSet)
        return std::make_unique<TDataSetResolver>(*this);
    return std::make_unique<TSQLResolver>(*this);
}

TCustomResolver& TDataSetProvider::Resolver() {
    // The resolver is kept between calls and replaced when ResolveToDataSet has changed since it
    // was made.
    if (!FResolver || FResolverToDataSet != FResolveToDataSet) {
        FResolver = CreateResolver();
        FResolverToDataSet = FResolveToDataSet;
    }
    return *FResolver;
}

// Collects the values the client should hold after a successful write. Just the fields flagged for
// refresh on this kind of change are replaced by what the database stored, such as trigger
// results; without such a field nothing is read.
void TDataSetProvider::RefreshChangedRecord(TClientDataSet& Delta, TResolvedChange& Change) {
    const std::vector<TField*> Fields = DataFields(Delta);
    TRecordValues Values;
    for (TField* F : Fields)
        Values.push_back(F->IsBlob() && !Delta.BlobFetched(F) ? QVariant::fromValue(TBlobNotFetched{})
                                                              : F->CurValue());
    const TProviderFlag Flag = Change.Kind == ukInsert ? pfRefreshOnInsert : pfRefreshOnUpdate;
    bool Refresh = false;
    for (TField* F : Fields)
        if (const TSourceField* S = FindSource(SourceFields(), F->FieldName()); S && S->Flags.Contains(Flag))
            Refresh = true;
    if (Refresh) {
        // Searches by the new values, since the edit may have changed the key itself.
        const TRecordValues Current = ReadRowByKey(Delta, Values);
        // Raised outside the per-record error handling of ApplyUpdates, so it ends the whole run
        // with a rollback.
        if (Current.empty())
            rtl::DatabaseError(rtl::provmsg::SRecordChanged, this);
        for (size_t I = 0; I < Fields.size(); ++I)
            if (const TSourceField* S = FindSource(SourceFields(), Fields[I]->FieldName());
                S && S->Flags.Contains(Flag))
                Values[I] = Current[I];
    }
    Change.Propagated = std::move(Values);
}

void TDataSetResolver::ApplyRecord(TClientDataSet& Delta, TUpdateKind Kind, TUpdateMode Mode) {
    TDataSet& Source = *FProvider.DataSet();
    IProviderSupport& PS = FProvider.Support();
    const std::vector<TSourceField>& Fields = FProvider.SourceFields();
    if (!Source.Active())
        Source.Open();
    const std::vector<TField*> DeltaFields = DataFields(Delta);
    try {
        if (Kind != ukInsert) {
            QStringList Names;
            QVariantList Keys;
            // The first pass collects the key fields. Only if there are none does the second take
            // the pfInWhere fields, and under upWhereKeyOnly it finds nothing either, which gives
            // the error below.
            for (const bool KeyOnly : {true, false}) {
                for (TField* F : DeltaFields) {
                    const TSourceField* S = FindSource(Fields, F->FieldName());
                    if (S == nullptr || S->Blob || F->IsBlob())
                        continue;
                    const bool In = KeyOnly ? S->Flags.Contains(pfInKey)
                                            : S->Flags.Contains(pfInWhere) && Mode != upWhereKeyOnly;
                    if (In) {
                        Names << S->Name;
                        Keys << F->OldValue();
                    }
                }
                if (!Names.isEmpty())
                    break;
            }
            if (Names.isEmpty())
                throw EUpdateError(rtl::provmsg::SNoKeyFields);
            // The old values are used because the source still holds the row as it was before the
            // edit.
            if (!Source.Locate(Names.join(QLatin1Char(';')),
                               Keys.size() == 1 ? Keys.front() : QVariant(Keys)))
                throw EUpdateError(rtl::provmsg::SRecordChanged);
            if (Kind == ukDelete) {
                Source.Delete();
                return;
            }
            Source.Edit();
        } else {
            Source.Append();
        }
        for (TField* F : DeltaFields) {
            const TSourceField* S = FindSource(Fields, F->FieldName());
            if (S == nullptr || !S->Flags.Contains(pfInUpdate) || (F->IsBlob() && !Delta.BlobFetched(F)))
                continue;
            const QVariant Value = F->CurValue();
            // Unchanged fields are not assigned, so the source keeps its own values there. An
            // insert assigns every field that passed the test above, nulls included.
            if (Kind == ukModify && SameValue(F->OldValue(), Value))
                continue;
            Source.FieldByName(S->Name)->SetValue(Value);
        }
        Source.Post();
    } catch (const EUpdateError&) {
        throw;
    } catch (const std::exception& E) {
        // A failed assignment or Post leaves the source in edit or insert mode; cancelling drops
        // the half-written row before the next record is applied.
        if (Source.State() == dsEdit || Source.State() == dsInsert)
            Source.Cancel();
        // Turned into an EUpdateError, which ApplyUpdates counts against this one record. Another
        // exception type would end the whole run.
        throw PS.PSGetUpdateException(E, std::current_exception());
    }
}
