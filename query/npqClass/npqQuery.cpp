/*
 * Carries one selection of a report definition from design to use: it binds tables to the data
 * model, builds and orders output columns, proposes joins, supplies the dataset and reads or
 * writes it all as component streams. Query tables hold no fields; they find their model table
 * through the selection's definition and forward each question to it. Columns take their settings
 * from those fields when added. Removed columns stay in the list with a flag, so lookups and
 * listings go through helpers that skip them. Lookups by column alias use an index that must be
 * invalidated whenever the list or an alias changes. The filter and the sort orders are owned
 * slots, refilled when their object is freed elsewhere.
 */
#include "query/npqClass/npqQuery.h"

#include <QHash>
#include <algorithm>
#include <memory>
#include <utility>

#include "core/nTypInfo.h"
#include "core/nUtil/Textos.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/StrUtils.h"
#include "platform/widgets/StdCtrls.h"
#include "query/npqClass/npqFilter.h"
#include "query/npqClass/npqModel.h"
#include "query/npqClass/npqPowerQuery.h"
#include "ui/nInputDlg_U.h"
#include "ui/nListBox_U.h"
#include "ui/nMessageDlg_U.h"

using npqNames::RaiseAttach;
using npqNames::WrongParent;

namespace {

// The comma expression makes RegisterClasses run during static initialisation; the constant exists
// to give that call a place to happen.
[[maybe_unused]] const bool ClassesRegistered =
    (RegisterClasses({TnpqQuery::StaticClass(), TnpqQueryTable::StaticClass(), TnpqQueryValue::StaticClass()}),
     true);

// Choice lists may be typed one item per line or separated by semicolons; both become one form, so
// "A\r\nB" gives "A;B". A lone "\n" is left as it is.
QString SemicolonLines(const QString& Text) {
    QString Result = Text;
    Result.replace(QStringLiteral("\r\n"), QStringLiteral(";"));
    return Result;
}

// Stored value -> display text, in the order first met; a value twice raises as a map does.
struct TChoiceMap {
    // Entries keeps the order for writing the list back, while Keys maps each stored value to its
    // place in Entries. Both are filled together in Add and must stay in step.
    std::vector<std::pair<QString, QString>> Entries;
    QHash<QString, qsizetype> Keys;

    void Add(const QString& Key, const QString& Text) {
        // The test comes before either container is touched, so a refused key leaves the map
        // unchanged.
        if (Keys.contains(Key)) {
            throw EListError(QStringLiteral("Duplicatas não permitidas"));
        }
        Keys.insert(Key, static_cast<qsizetype>(Entries.size()));
        Entries.emplace_back(Key, Text);
    }
    // Item i of Values is the key of item i of Names (the empty key when Values is shorter).
    static TChoiceMap From(const QString& Names, const QString& Values) {
        // Names decides the length: with Names "Yes;No" and Values "1" the pairs are ("1", "Yes")
        // and ("", "No"). Surplus values are ignored, and two names without a value collide on the
        // empty key, which raises.
        const TnStringArray N = nUtil::StrToStrArray(SemicolonLines(Names), QStringLiteral(";"));
        const TnStringArray V = nUtil::StrToStrArray(SemicolonLines(Values), QStringLiteral(";"));
        TChoiceMap Map;
        for (qsizetype I = 0; I < N.size(); ++I) {
            Map.Add(I < V.size() ? V[I] : QString(), N[I]);
        }
        return Map;
    }
};

}  // namespace

// ---- Columns ------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnpqQueryValue) {
    // These are the properties a stream carries for a column. IsDeleted is not among them, which
    // fits GetChildren leaving removed columns out altogether.
    P.String("ValueAlias", &TnpqQueryValue::ValueAlias, &TnpqQueryValue::SetValueAlias);
    P.String("TableAlias", &TnpqQueryValue::TableAlias, &TnpqQueryValue::SetTableAlias);
    P.String("Expression", &TnpqQueryValue::Expression, &TnpqQueryValue::SetExpression);
    P.Enum("Show", &TnpqQueryValue::Show, &TnpqQueryValue::SetShow).Default(npqShow);
    P.Enum("Sort", &TnpqQueryValue::Sort, &TnpqQueryValue::SetSort).Default(npqSortNone);
    P.String("Mask", &TnpqQueryValue::Mask, &TnpqQueryValue::SetMask);
    P.Enum("DataType", &TnpqQueryValue::DataType, &TnpqQueryValue::SetDataType);
    P.Integer("Width", &TnpqQueryValue::Width, &TnpqQueryValue::SetWidth);
    P.Enum("Alignment", &TnpqQueryValue::Alignment, &TnpqQueryValue::SetAlignment).Default(taLeftJustify);
    P.Integer("Position", &TnpqQueryValue::Position, &TnpqQueryValue::SetPosition);
    P.String("Caption", &TnpqQueryValue::GetCaption, &TnpqQueryValue::SetCaption);
    P.String("CtrlNames", &TnpqQueryValue::CtrlNames, &TnpqQueryValue::SetCtrlNames);
    P.String("CtrlValues", &TnpqQueryValue::CtrlValues, &TnpqQueryValue::SetCtrlValues);
}

TnpqQueryValue::TnpqQueryValue(TComponent* /*AOwner*/) : TComponent(nullptr) {}

TnpqQueryValue::~TnpqQueryValue() {
    // Without this the selection's list would keep a pointer to a destroyed column. DetachValue
    // also drops the alias index.
    if (FParent != nullptr) {
        FParent->DetachValue(this);
    }
}

void TnpqQueryValue::SetValueAlias(const QString& Value) {
    if (npqUtil::IsBlank(Value)) {
        throw EnpqError(QStringLiteral("Erro: Cabeçalho não pode ser em branco"));
    }
    FValueAlias = npqNames::Cut(Value);
    // The selection finds columns through an index keyed by alias, so a rename must invalidate it.
    // A column without a parent is in no index yet; AddValue relies on that by setting the alias
    // before the parent.
    if (FParent != nullptr) {
        FParent->ValueAliasesChanged();
    }
}

// Resolves the alias through the selection each time, so the answer follows the selection's
// current tables and its place in the definition. A column outside a selection gives an empty
// string.
QString TnpqQueryValue::TableAliasEx() const {
    if (FParent == nullptr) {
        return QString();
    }
    const TnpqTable* Table = FParent->TableByAlias(FTableAlias);
    return Table != nullptr ? Table->TableAliasEx() : QString();
}

TComponent* TnpqQueryValue::GetParentComponent() const {
    return FParent;
}

void TnpqQueryValue::SetParentComponent(TComponent* Value) {
    auto* Query = dynamic_cast<TnpqQuery*>(Value);
    if (Query == nullptr) {
        // RaiseAttach has to leave by exception, because the line after this block uses Query
        // without another test.
        RaiseAttach(WrongParent(this, Value));
    }
    Query->LoadValue(this);
}

// ---- Query tables -------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnpqQueryTable) {}

// The binding is an index into the model's table list, remembered with the model it belongs to.
// While both still match, no lookup is done; if the selection has moved to another model, or has
// none, the old binding is dropped first. An index is not checked against later changes in the
// same model, which is what UnbindTable is for.
bool TnpqQueryTable::SetupTable() const {
    const auto* Query = dynamic_cast<const TnpqQuery*>(Parent());
    TnpqModel* Model = Query != nullptr ? Query->DataModel() : nullptr;
    // A binding holds for the model it was made in.
    if (FTableIndex != -1 && Model == FDataModel) {
        return true;
    }
    FTableIndex = -1;
    FDataModel = nullptr;
    if (Model == nullptr || Model->TableCount() == 0) {
        return false;
    }
    FDataModel = Model;
    // A table name the model lacks must come back as -1 here, not as an exception, so the model's
    // errors are silenced for this lookup.
    TnpqQuietLookup Quiet(Model->ShowError);
    // The query table's TableName is matched against the aliases of the model, not against its
    // table names.
    FTableIndex = Model->GetTableAliasIndex(TableName());
    return FTableIndex != -1;
}

// Central access for the forwarding methods below: each call checks the binding again and gives
// nullptr when there is none. The pointer belongs to the model, so callers must not free it.
TnpqTable* TnpqQueryTable::ModelTable() const {
    if (!SetupTable()) {
        return nullptr;
    }
    TnpqQuietLookup Quiet(FDataModel->ShowError);
    return FDataModel->Tables(FTableIndex);
}

Integer TnpqQueryTable::GetFieldCount() const {
    const TnpqTable* T = ModelTable();
    // An unbound table answers -1, which a caller can tell from a bound table with 0 fields. A
    // loop from 0 up to the count runs zero times in both cases.
    return T != nullptr ? T->GetFieldCount() : -1;
}

TnpqField* TnpqQueryTable::GetFields(Integer Index) const {
    // IsFieldIndex is true only for a bound table, so ModelTable needs no null test here.
    return IsFieldIndex(Index) ? ModelTable()->GetFields(Index) : nullptr;
}

// Writes through to the model's table, so other selections bound to that table see the change as
// well. Unbound tables and bad indices are ignored.
void TnpqQueryTable::SetFields(Integer Index, TnpqField* Value) {
    if (IsFieldIndex(Index)) {
        ModelTable()->SetFields(Index, Value);
    }
}

QString TnpqQueryTable::GetDatabaseName() const {
    const TnpqTable* T = ModelTable();
    return T != nullptr ? T->GetDatabaseName() : QString();
}

void TnpqQueryTable::SetDatabaseName(const QString& Value) {
    if (TnpqTable* T = ModelTable()) {
        // This changes the model table itself, not a setting of this selection.
        T->SetDatabaseName(Value);
    }
}

bool TnpqQueryTable::IsFieldIndex(Integer Index) const {
    const TnpqTable* T = ModelTable();
    return T != nullptr && T->IsFieldIndex(Index);
}

bool TnpqQueryTable::GetIsPersistent() const {
    const TnpqTable* T = ModelTable();
    return T != nullptr && T->GetIsPersistent();
}

bool TnpqQueryTable::GetIsView() const {
    const TnpqTable* T = ModelTable();
    return T != nullptr && T->GetIsView();
}

TnpqField* TnpqQueryTable::Field(const QString& sFieldAlias) const {
    const Integer I = GetFieldAliasIndex(sFieldAlias);
    // An index of 0 or more can only come from a bound table, which makes the unchecked ModelTable
    // call valid. FieldByName relies on the same rule.
    return I >= 0 ? ModelTable()->GetFields(I) : nullptr;
}

TnpqField* TnpqQueryTable::FieldByName(const QString& sFieldName) const {
    const Integer I = GetFieldNameIndex(sFieldName);
    return I >= 0 ? ModelTable()->GetFields(I) : nullptr;
}

TnpqField* TnpqQueryTable::FieldByAlias(const QString& sFieldAlias) const {
    const TnpqTable* T = ModelTable();
    return T != nullptr ? T->Field(sFieldAlias) : nullptr;
}

Integer TnpqQueryTable::GetFieldNameIndex(const QString& sFieldName) const {
    const TnpqTable* T = ModelTable();
    return T != nullptr ? T->GetFieldNameIndex(sFieldName) : -1;
}

Integer TnpqQueryTable::GetFieldAliasIndex(const QString& sFieldAlias) const {
    const TnpqTable* T = ModelTable();
    return T != nullptr ? T->GetFieldAliasIndex(sFieldAlias) : -1;
}

void TnpqQueryTable::LoadField(TComponent* /*cField*/) {}

Integer TnpqQueryTable::CreateField(const QString& /*sFieldName*/, const QString& /*sFieldAlias*/,
                                    TFieldType /*ftDataType*/, Integer /*iDataSize*/) {
    // Answers like a refused creation, since fields belong to the model table.
    return -1;
}

void TnpqQueryTable::ClearFields() {}

void TnpqQueryTable::DetachField(TnpqField* /*Field*/) {}

QString TnpqQueryTable::TableAliasEx() const {
    const auto* Query = dynamic_cast<const TnpqQuery*>(Parent());
    const TnpqPowerQuery* Definition = Query != nullptr ? Query->PowerQuery() : nullptr;
    if (Definition == nullptr) {
        return TableAlias();
    }
    // The selection's index keeps equal aliases apart between selections: "Cli" in the second
    // selection becomes "s1_Cli". The index is read on each call, so the result changes when the
    // selection moves within the definition.
    return npqNames::Cut(QStringLiteral("s%1_").arg(Definition->IndexOfQuery(Query)) + TableAlias());
}

void TnpqQueryTable::SetParentComponent(TComponent* Value) {
    auto* Query = dynamic_cast<TnpqQuery*>(Value);
    if (Query == nullptr) {
        RaiseAttach(WrongParent(this, Value));
    }
    Query->LoadTable(this);
}

// ---- Selections ---------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnpqQuery) {
    // The filter and the sort orders are not properties in this list; GetChildren streams them as
    // child components.
    P.String("QueryName", &TnpqQuery::QueryName, &TnpqQuery::SetQueryName);
    P.Enum("QueryType", &TnpqQuery::QueryType, &TnpqQuery::SetQueryType);
    P.Enum("SelectType", &TnpqQuery::SelectType, &TnpqQuery::SetSelectType).Default(npqsSelect);
    P.Strings("Unions", &TnpqQuery::Unions, &TnpqQuery::SetUnions);
}

TnpqQuery::TnpqQuery(TComponent* /*AOwner*/)
    : TnpqSchema(nullptr),
      FUnions(std::make_unique<TStringList>()),
      FSQL(std::make_unique<TStringList>()) {
    // The sort orders and the filter exist from construction on, so Assign and GetChildren can use
    // both slots without a null test.
    npqNames::HoldSlot(this, FOrderBy, new TnpqPowerOrderBy());
    FOrderBy->SetParent(this);
    NewFilter();
}

TnpqQuery::~TnpqQuery() {
    // Must run before the slots are freed, because ClearValues still calls into FOrderBy.
    ClearValues();
    npqNames::FreeSlot(this, FOrderBy);
    npqNames::FreeSlot(this, FFilter);
    // Only the reference is given up. The dataset belongs to the component that owns it, so it is
    // not freed here.
    SetReference(FDataQuery, static_cast<TDataSet*>(nullptr));
    if (auto* Definition = PowerQuery()) {
        Definition->DetachQuery(this);
    }
}

TnpqPowerQuery* TnpqQuery::PowerQuery() const {
    return dynamic_cast<TnpqPowerQuery*>(Parent());
}

TnpqModel* TnpqQuery::DataModel() const {
    const TnpqPowerQuery* Definition = PowerQuery();
    return Definition != nullptr ? Definition->DataModel() : nullptr;
}

// An index out of range, or the column already at that place, is ignored without an error. The
// lambda tells ReplaceAt how to take a column out of the selection that holds it.
void TnpqQuery::SetValues(Integer Index, TnpqQueryValue* Value) {
    if (Index < 0 || Index >= ValueCount() || FValues[Index] == Value) {
        return;
    }
    npqNames::ReplaceAt(FValues, static_cast<std::size_t>(Index), Value, this,
                        [](TnpqQueryValue* Item) { Item->Parent()->DetachValue(Item); });
    ValueAliasesChanged();
}

void TnpqQuery::ClearValues() {
    npqNames::FreeAll(FValues);
    // The index refers to places in FValues, so it is invalid once the columns are gone.
    ValueAliasesChanged();
    if (FFilter != nullptr) {
        FFilter->ClearValues();
    }
    FOrderBy->Clear();
}

void TnpqQuery::NewFilter() {
    // Passing no filter makes PutFilter supply a new empty one.
    npqFilters::PutFilter(this, FFilter, nullptr);
}

void TnpqQuery::SetFilter(TnpqPowerFilter* Value) {
    npqFilters::PutFilter(this, FFilter, Value);
}

// A column comes from a table field or is a free expression, chosen by whether the table alias is
// blank. All refusals happen before the column is created, so a -1 or an exception leaves the list
// unchanged.
Integer TnpqQuery::AddValue(const QString& sTableAlias, const QString& sExpression, const QString& sValueAlias) {
    QString Alias = sValueAlias;
    const TnpqField* Source = nullptr;
    if (npqUtil::IsBlank(sTableAlias)) {
        // A field column can borrow its field's alias, but a free expression has nothing to derive
        // one from.
        if (npqUtil::IsBlank(sValueAlias)) {
            throw EnpqError(QStringLiteral("Erro: O Apelido da Coluna não pode ser em branco"));
        }
    } else {
        // This lookup stands outside the try block, so an error it raises leaves AddValue; errors
        // from the field lookup below are turned into a missing field.
        const Integer T = GetTableAliasIndex(sTableAlias);
        if (T >= 0) {
            try {
                const TnpqTable* Table = GetTables(T);
                const Integer F = Table->GetFieldAliasIndex(sExpression);
                Source = F >= 0 ? Table->GetFields(F) : nullptr;
            } catch (const Exception&) {
                Source = nullptr;
            }
        }
        if (Source == nullptr) {
            FieldMissing(sTableAlias, sExpression);
            return -1;
        }
        // A field that exists but is not persistent is refused without a message, unlike a missing
        // one.
        if (!Source->GetIsPersistent()) {
            return -1;
        }
        if (npqUtil::IsBlank(Alias)) {
            Alias = npqNames::Cut(sExpression);
        }
    }
    // Applies to given and derived aliases alike: "NOME" becomes "Nome", or "Nome_1" when a live
    // column already has that alias.
    Alias = GetUniqueValueAlias(Alias);

    auto Value = std::make_unique<TnpqQueryValue>();
    Value->SetValueAlias(Alias);
    Value->SetTableAlias(sTableAlias);
    Value->SetExpression(sExpression);
    Value->SetShow(npqShow);
    Value->SetSort(npqSortNone);
    // The count is taken before the column is added, so the new one goes last: with three columns
    // in the list it gets position 3.
    Value->SetPosition(ValueCount());
    if (Source != nullptr) {
        Value->SetDataType(Source->DataType());
        Value->SetWidth(Source->DataSize());
        Value->SetMask(Source->Mask());
        Value->SetAlignment(Source->Alignment());
        Value->SetCaption(Source->GetCaption());
        Value->SetCtrlNames(Source->CtrlNames());
        Value->SetCtrlValues(Source->CtrlValues());
    } else {
        // A free expression has no field to copy from, so it starts as left-aligned text of width
        // 25 with no mask.
        Value->SetDataType(ftString);
        Value->SetWidth(25);
        Value->SetMask(QString());
        Value->SetAlignment(taLeftJustify);
    }
    Value->SetParent(this);
    FValues.push_back(Value.release());
    const Integer Index = ValueCount() - 1;
    // A valid index is extended in place, which spares a rebuild for each added column. An invalid
    // one is left alone, since the next lookup rebuilds it from the list, new column included.
    if (FValueIndex.Valid()) {
        FValueIndex.Append(FValues.back()->ValueAlias(), Index);
    }
    return Index;
}

Integer TnpqQuery::GetValueAliasIndex(const QString& sValueAlias) const {
    // Removed columns are passed over by the second test, so their alias is free for a new column.
    // Being live is not part of the key, so setting IsDeleted does not call for a new index.
    const Integer Index = FValueIndex.FirstLive(
        FValues, sValueAlias, [](const TnpqQueryValue* V) { return V->ValueAlias(); },
        [](const TnpqQueryValue* V) { return !V->IsDeleted; });
    if (Index < 0 && ShowError) {
        throw EnpqError(QStringLiteral("Erro: Apelido de Coluna [%1] não existe").arg(sValueAlias));
    }
    return Index;
}

// Tries the capitalised name first, then numbered forms: if "Total" and "Total_1" are taken,
// "TOTAL" gives "Total_2".
QString TnpqQuery::GetUniqueValueAlias(const QString& sValueAlias) {
    const QString Name = npqClass::CapitalizeName(sValueAlias);
    // The loop ends on a failed lookup, which would raise while ShowError is on.
    TnpqQuietLookup Quiet(ShowError);
    QString Candidate = npqNames::Cut(Name);
    for (Integer N = 1; GetValueAliasIndex(Candidate) >= 0; ++N) {
        Candidate = npqNames::Cut(Name + u'_' + QString::number(N));
    }
    return Candidate;
}

Integer TnpqQuery::GetTableModelValueIndex(const TnpqQueryValue* cValue) const {
    if (cValue == nullptr || cValue->TableAlias().isEmpty()) {
        return -1;
    }
    const Integer T = GetTableAliasIndex(cValue->TableAlias());
    if (T < 0) {
        return -1;
    }
    const auto* Table = dynamic_cast<const TnpqQueryTable*>(GetTables(T));
    // ModelTableIndex does not bind by itself, so SetupTable has to be called first.
    return Table != nullptr && Table->SetupTable() ? Table->ModelTableIndex() : -1;
}

// Places columns in slots by Position. Three columns at positions 0, 0 and 2 give the first,
// nullptr and the third: the later column at a taken position is left out, as is one whose
// position lies outside the list. Callers must therefore expect empty slots.
std::vector<const TnpqQueryValue*> TnpqQuery::ByPosition() const {
    std::vector<const TnpqQueryValue*> Result(FValues.size(), nullptr);
    for (const TnpqQueryValue* V : FValues) {
        if (V == nullptr || V->IsDeleted || V->Position() < 0 || V->Position() >= ValueCount() ||
            Result[static_cast<std::size_t>(V->Position())] != nullptr) {
            continue;
        }
        Result[static_cast<std::size_t>(V->Position())] = V;
    }
    return Result;
}

void TnpqQuery::ListValues(TStrings* List, bool _AClear, bool _AQuery) const {
    if (_AClear) {
        List->Clear();
    }
    // When appending to a list that already has entries, a sub-query adds nothing; with _AClear it
    // is listed like any other selection.
    if (!IsSelect() && !_AClear) {
        return;
    }
    for (const TnpqQueryValue* V : ByPosition()) {
        if (V != nullptr) {
            // The entry holds the column itself, not a copy, so it must not be used after the
            // column has been freed. With _AQuery the text is qualified, as in "Query1.Nome".
            List->AddObject(_AQuery ? FQueryName + u'.' + V->ValueAlias() : V->ValueAlias(),
                            const_cast<TnpqQueryValue*>(V));
        }
    }
}

// Lists plain aliases without attached columns and, unlike ListValues, does so for sub-queries
// too.
void TnpqQuery::ListValuesShow(TStrings* List) const {
    List->Clear();
    for (const TnpqQueryValue* V : ByPosition()) {
        if (V != nullptr && V->IsShown()) {
            List->Add(V->ValueAlias());
        }
    }
}

// Offers the shown columns that have no sort direction yet.
void TnpqQuery::ListValuesOnlyNoneSort(TStrings* List) const {
    List->Clear();
    for (const TnpqQueryValue* V : ByPosition()) {
        if (V != nullptr && V->IsShown() && V->Sort() == npqSortNone) {
            List->Add(V->ValueAlias());
        }
    }
}

// ---- Tables -------------------------------------------------------------------------------------

Integer TnpqQuery::AddTable(const QString& sTableName, const QString& sAliasName) {
    return CreateTable(QString(), sTableName, sAliasName);
}

// The database name is ignored, since a query table reports the one of its model table.
Integer TnpqQuery::CreateTable(const QString& /*sDatabaseName*/, const QString& sTableName,
                               const QString& sTableAlias) {
    QString Alias = sTableAlias;
    if (!Alias.isEmpty()) {
        // Checked before the table is created and outside the try block, so an error raised here
        // is passed on as it is, without the wrapping done below.
        CheckAliasFree(Alias);
    } else {
        Alias = npqClass::UniqueTableAlias(*this, sTableName);
    }
    auto Table = std::make_unique<TnpqQueryTable>();
    try {
        Table->SetTableAlias(Alias);
        Table->SetTableName(sTableName);
        // From release() on, the schema is responsible for the table.
        return TnpqSchema::AddTable(Table.release());
    } catch (const Exception& E) {
        if (ShowError) {
            throw EnpqError(QStringLiteral("Erro: %1").arg(E.Message()));
        }
        return -1;
    }
}

bool TnpqQuery::RemoveTable(const QString& sTableAlias) {
    if (!TnpqSchema::RemoveTable(sTableAlias)) {
        return false;
    }
    // Columns are flagged, not erased, so the indices of the others and ValueCount stay the same.
    // Their positions turn into gaps that ByPosition leaves empty.
    for (TnpqQueryValue* V : FValues) {
        if (V != nullptr && npqNames::Same(V->TableAlias(), sTableAlias)) {
            V->IsDeleted = true;
        }
    }
    return true;
}

// Columns refer to their table by alias text, so they must be changed along with it. The old alias
// is copied first because the base method changes the same table object.
bool TnpqQuery::RenameTable(Integer iTableIndex, const QString& sTableRename) {
    const TnpqTable* Table = GetTables(iTableIndex);
    if (Table == nullptr) {
        return false;
    }
    const QString Old = Table->TableAlias();
    const bool Result = TnpqSchema::RenameTable(iTableIndex, sTableRename);
    // Read back from the table, so the columns get the alias as it was stored, which may differ
    // from the text passed in.
    const QString New = Table->TableAlias();
    if (Result && New != Old) {
        for (TnpqQueryValue* V : FValues) {
            if (V != nullptr && !V->IsDeleted && npqNames::Same(V->TableAlias(), Old)) {
                V->SetTableAlias(New);
            }
        }
    }
    return Result;
}

// Goes through the live tables other than the new one and adds at most one join per pair. It does
// nothing without a data model or with AutoJoin off.
void TnpqQuery::AutoJoinTables(const QString& sTableName, const QString& sTableAlias) {
    TnpqModel* Model = DataModel();
    if (Model == nullptr || !Model->AutoJoin) {
        return;
    }
    // Taken once, as the loop adds joins and no tables.
    const Integer Count = TableCount();
    for (Integer I = 0; I < Count; ++I) {
        const TnpqTable* Table = GetTables(I);
        if (Table == nullptr || Table->IsDeleted || Table->TableAlias() == sTableAlias) {
            continue;
        }
        {
            // A pair that is already joined is skipped. The inner block ends the silence before
            // AddJoin is called, so errors there show as usual.
            TnpqQuietLookup Quiet(ShowError);
            if (GetJoinIndex(Table->TableAlias(), sTableAlias) >= 0) {
                continue;
            }
        }
        std::vector<Integer> Candidates;
        {
            TnpqQuietLookup Quiet(Model->ShowError);
            // Model joins are found by table name, not by the selection's aliases, because a query
            // table's name is an alias in the model. Two uses of one table therefore find the same
            // joins.
            Model->GetJoinIndex(sTableName, Table->TableName(), Candidates);
        }
        if (Candidates.empty()) {
            continue;
        }
        // A single candidate is taken without asking. With several, the rows are added in the
        // order of Candidates, so the chosen row is also the index into it.
        Integer Chosen = 0;
        if (Candidates.size() > 1) {
            std::unique_ptr<TnListBoxForm> Form(nDialogs::CriarListBoxForm(
                QStringLiteral("Digite as entidades: [%1] e [%2]").arg(Table->TableAlias(), sTableAlias),
                static_cast<Integer>(Candidates.size())));
            for (const Integer C : Candidates) {
                const TnpqJoin* J = Model->Joins(C);
                QStringList Left;
                QStringList Right;
                for (Integer F = 0; F < J->FieldCount(); ++F) {
                    Left << J->Fields(F)->LeftFieldAlias();
                    Right << J->Fields(F)->RightFieldAlias();
                }
                Form->nListBox()->Items()->Add(Left.join(u';') + QStringLiteral(" -> ") + Right.join(u';'));
            }
            // Starting at -1 makes closing the dialog without a choice count as a refusal; that
            // pair then stays unjoined and the loop goes on.
            Chosen = -1;
            if (!Form->Executar(Chosen) || Chosen < 0 || Chosen >= static_cast<Integer>(Candidates.size())) {
                continue;
            }
        }
        const TnpqJoin* J = Model->Joins(Candidates[static_cast<std::size_t>(Chosen)]);
        // The new join keeps the model's direction, because its field pairs are copied below
        // without swapping sides. If the model has CLIENTES on the left and PEDIDOS is being
        // added, the existing CLIENTES table goes left; otherwise the new table does.
        const Integer New = npqNames::Same(J->LeftTableAlias(), Table->TableName())
                                ? AddJoin(Table->TableAlias(), J->JoinType(), sTableAlias, 0, QString())
                                : AddJoin(sTableAlias, J->JoinType(), Table->TableAlias(), 0, QString());
        TnpqJoin* Join = Joins(New);
        for (Integer F = 0; F < J->FieldCount(); ++F) {
            const TnpqJoinField* Pair = J->Fields(F);
            if (Pair != nullptr && !Pair->IsDeleted) {
                Join->AddField(Pair->LeftFieldAlias(), Pair->JoinOper(), Pair->RightFieldAlias());
            }
        }
    }
}

// ---- Dataset ------------------------------------------------------------------------------------

TDataSet* TnpqQuery::DataQuery() {
    TnpqPowerQuery* Definition = PowerQuery();
    if (Definition == nullptr) {
        return FDataQuery;
    }
    // The first selection runs on the definition's own dataset, whatever it is now.
    if (Definition->IndexOfQuery(this) == 0) {
        return Definition->DataQuery();
    }
    if (FDataQuery != nullptr) {
        return FDataQuery;
    }
    TDataSet* Main = Definition->DataQuery();
    TComponent* Owner = Main != nullptr ? Main->Owner() : nullptr;
    if (Owner == nullptr) {
        return nullptr;
    }
    // A dataset already present under the selection's name is used as it stands, with no
    // properties copied into it.
    TComponent* Existing = Owner->FindComponent(FQueryName);
    auto* Found = dynamic_cast<TDataSet*>(Existing);
    if (Found == nullptr) {
        if (Existing != nullptr) {
            return nullptr;  // the name belongs to something that is no dataset
        }
        // Creates the same class as the main dataset, under the same owner. Until release() the
        // unique_ptr frees the object if it is no dataset or a later step raises.
        std::unique_ptr<TObject> Made(Main->ClassType()->CreateInstance(Owner));
        Found = dynamic_cast<TDataSet*>(Made.get());
        if (Found == nullptr) {
            return nullptr;
        }
        // Name and Active are kept out of the copy: two components of one owner cannot share a
        // name, and the copy should not open at once. The name is set separately afterwards.
        nTypInfo::AssignObjectProps(Main, Found, QStringLiteral("Name;Active"), true);
        Found->SetName(FQueryName);
        Made.release();
    }
    // Held as a reference so that Notification can clear it when the dataset is freed by its
    // owner.
    SetReference(FDataQuery, Found);
    return FDataQuery;
}

// Clears pointers to components that are going away. The two flags must be worked out before the
// slots are set to null, since the comparison is impossible afterwards, and the replacements are
// made after the base class has handled the removal.
void TnpqQuery::Notification(TComponent* AComponent, TOperation Operation) {
    if (Operation == opRemove && AComponent == FDataQuery) {
        FDataQuery = nullptr;
    }
    const bool OrderByGone = Operation == opRemove && AComponent == FOrderBy;
    if (OrderByGone) {
        FOrderBy = nullptr;
    }
    const bool FilterGone = Operation == opRemove && AComponent == FFilter;
    if (FilterGone) {
        FFilter = nullptr;
    }
    inherited::Notification(AComponent, Operation);
    if (OrderByGone) {
        npqNames::HoldSlot(this, FOrderBy, new TnpqPowerOrderBy());
        FOrderBy->SetParent(this);
    }
    if (FilterGone) {
        NewFilter();
    }
}

// ---- Choice lists -------------------------------------------------------------------------------

template <class F>
void TnpqQuery::ForEachShortChoiceList(TnpqModel* DataModel, F&& Visit) {
    if (DataModel == nullptr) {
        return;
    }
    // Walks a copy of the list, so a visitor that adds or detaches columns does not upset the
    // loop.
    for (TnpqQueryValue* V : std::vector<TnpqQueryValue*>(FValues)) {
        if (V == nullptr || V->CtrlNames().trimmed().isEmpty() || V->TableAlias().trimmed().isEmpty()) {
            continue;
        }
        const auto* Table = dynamic_cast<const TnpqQueryTable*>(TableByAlias(V->TableAlias()));
        if (Table == nullptr || !Table->SetupTable() || Table->ModelTable() == nullptr) {
            continue;
        }
        const TnpqTable* ModelTable = Table->ModelTable();
        const TnpqField* Field = nullptr;
        {
            // A column may name a field the model no longer has; with errors silenced it is
            // skipped and the walk continues.
            TnpqQuietLookup Quiet(const_cast<TnpqTable*>(ModelTable)->ShowError);
            Field = ModelTable->Field(V->Expression());
        }
        if (Field == nullptr) {
            continue;
        }
        const QString Names = SemicolonLines(V->CtrlNames()).trimmed();
        if (Names.isEmpty() || Field->CtrlNames().trimmed().isEmpty()) {
            continue;
        }
        const qsizetype FieldItems = nUtil::StrToStrArray(Field->CtrlNames(), QStringLiteral(";")).size();
        const qsizetype ValueItems = nUtil::StrToStrArray(Names, QStringLiteral(";")).size();
        // Only the number of items counts. A column with 2 choices against 3 in the field is
        // visited; one with 3 is not, even if the texts differ.
        if (ValueItems < FieldItems) {
            Visit(V, Field);
        }
    }
}

void TnpqQuery::VerificarQuantidadeItensCombobox(TnpqModel* DataModel) {
    ForEachShortChoiceList(DataModel, [](const TnpqQueryValue* V, const TnpqField*) {
        nDialogs::nShowMessage(
            QStringLiteral("Quantidade de itens do combobox difere do DataModel, revisar o relatório.  Tabela: ") +
            rtl::QuotedStr(V->TableAlias()) + QStringLiteral(" Campo: ") + rtl::QuotedStr(V->Expression()));
    });
}

// Merges by stored value, and the column's own text wins. A column "Open;Closed" with "1;2" and a
// field "Opened;Closed;Blocked" with "1;2;3" give "Open;Closed;Blocked" with "1;2;3".
void TnpqQuery::CorrigirQuantidadeItensCombobox(TnpqModel* DataModel) {
    ForEachShortChoiceList(DataModel, [](TnpqQueryValue* V, const TnpqField* Field) {
        // Both maps are built before the column is written. A duplicate raises here and ends the
        // whole walk: columns already handled keep their new lists, later ones are not reached.
        TChoiceMap Merged = TChoiceMap::From(V->CtrlNames(), V->CtrlValues());
        const TChoiceMap Model = TChoiceMap::From(Field->CtrlNames(), Field->CtrlValues());
        for (const auto& [Key, Text] : Model.Entries) {
            if (!Merged.Keys.contains(Key)) {
                Merged.Add(Key, Text);
            }
        }
        QStringList Names;
        QStringList Values;
        for (const auto& [Key, Text] : Merged.Entries) {
            Names << Text;
            Values << Key;
        }
        V->SetCtrlNames(Names.join(u';'));
        V->SetCtrlValues(Values.join(u';'));
    });
}

void TnpqQuery::FieldMissing(const QString& sTableAlias, const QString& sExpression) {
    nDialogs::nShowMessage(QStringLiteral("Tabela ") + sTableAlias + QStringLiteral(" ou campo ") + sExpression +
                           QStringLiteral(" não encontrado, o mesmo será ignorado, revise o relatório"));
}

// ---- Copy ---------------------------------------------------------------------------------------

void TnpqQuery::Assign(TPersistent* Source) {
    auto* From = dynamic_cast<TnpqQuery*>(Source);
    // Copying onto itself must stop here, because ClearValues would free the very columns to be
    // copied.
    if (From == nullptr || From == this) {
        return;
    }
    // The tables have to come first, since AddValue looks each column's table up in this
    // selection. Field columns also need a definition with a data model here; without one they are
    // reported as missing and left out.
    TnpqSchema::Assign(Source);
    ClearValues();
    FUnions->Assign(*From->FUnions);
    FQueryName = From->FQueryName;
    FQueryType = From->FQueryType;
    FSelectType = From->FSelectType;

    // (copy, the source's position), in the source's list order.
    std::vector<std::pair<TnpqQueryValue*, Integer>> Copies;
    Copies.reserve(From->FValues.size());
    for (const TnpqQueryValue* V : From->FValues) {
        if (V == nullptr || V->IsDeleted) {
            continue;
        }
        const Integer I = AddValue(V->TableAlias(), V->Expression(), V->ValueAlias());
        if (I < 0) {
            continue;
        }
        TnpqQueryValue* C = FValues[static_cast<std::size_t>(I)];
        // AddValue has filled in the model field's settings; these lines put back the ones set on
        // the source column.
        C->SetShow(V->Show());
        C->SetSort(V->Sort());
        C->SetMask(V->Mask());
        C->SetAlignment(V->Alignment());
        C->SetDataType(V->DataType());
        C->SetWidth(V->Width());
        C->SetCaption(V->GetCaption());
        C->SetCtrlNames(V->CtrlNames());
        C->SetCtrlValues(V->CtrlValues());
        Copies.emplace_back(C, V->Position());
    }
    // Closes the gaps left by removed or refused columns: source positions 4, 1, 4 become 1, 0, 2.
    // The stable sort keeps columns of equal position in list order.
    std::stable_sort(Copies.begin(), Copies.end(),
                     [](const auto& A, const auto& B) { return A.second < B.second; });
    for (std::size_t I = 0; I < Copies.size(); ++I) {
        Copies[I].first->SetPosition(static_cast<Integer>(I));
    }
    FFilter->Assign(From->FFilter);
    FOrderBy->Assign(From->FOrderBy);
}

// ---- Streams ------------------------------------------------------------------------------------

void TnpqQuery::LoadValue(TComponent* cValue) {
    npqNames::AttachStreamed(cValue, [&] {
        auto* Value = dynamic_cast<TnpqQueryValue*>(cValue);
        if (Value == nullptr) {
            throw EInvalidCast(WrongParent(cValue, this));
        }
        // A column must be in one list only, as each selection frees the columns in its own.
        if (Value->Parent() != nullptr && Value->Parent() != this) {
            Value->Parent()->DetachValue(Value);
        }
        Value->SetParent(this);
        // Loading the same column twice keeps a single entry, which also prevents a double free.
        if (std::find(FValues.begin(), FValues.end(), Value) == FValues.end()) {
            FValues.push_back(Value);
        }
        ValueAliasesChanged();
    });
}

void TnpqQuery::LoadOrderBy(TComponent* cOrderBy) {
    npqNames::AttachStreamed(cOrderBy, [&] {
        auto* OrderBy = dynamic_cast<TnpqPowerOrderBy*>(cOrderBy);
        if (OrderBy == nullptr) {
            throw EInvalidCast(WrongParent(cOrderBy, this));
        }
        // Attaching the object already held must change nothing, so it ends before the slot is
        // touched.
        if (OrderBy == FOrderBy) {
            return;
        }
        OrderBy->SetParent(this);
        npqNames::HoldSlot(this, FOrderBy, OrderBy);
    });
}

void TnpqQuery::LoadFilter(TComponent* cFilter) {
    npqFilters::LoadFilter(this, FFilter, cFilter);
}

// Removes the column from the list without freeing it; the caller or the column's own destructor
// deals with the object. The index is dropped because places in the list may have changed.
void TnpqQuery::DetachValue(TnpqQueryValue* Value) {
    npqNames::Detach(FValues, Value);
    ValueAliasesChanged();
}

void TnpqQuery::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
    TnpqSchema::GetChildren(Proc, Root);
    for (TnpqQueryValue* V : FValues) {
        if (V != nullptr && !V->IsDeleted) {
            Proc(V);
        }
    }
    // PostType of the definition decides whether the filter and the sort orders are written. A
    // selection standing alone writes neither, even if they have content.
    const TnpqPowerQuery* Definition = PowerQuery();
    if (Definition != nullptr && Definition->PostType.Contains(npqpstFilter) && FFilter->HasFilter()) {
        Proc(FFilter);
    }
    if (Definition != nullptr && Definition->PostType.Contains(npqpstOrderBy)) {
        Proc(FOrderBy);
    }
}

void TnpqQuery::SetParentComponent(TComponent* Value) {
    auto* Definition = dynamic_cast<TnpqPowerQuery*>(Value);
    if (Definition == nullptr) {
        RaiseAttach(WrongParent(this, Value));
    }
    // The definition does the joining, so its list and this selection's parent are set in one
    // place.
    Definition->AttachQuery(this);
}
