/*
 * Holds a filter as a tree: the filter owns columns, each column owns its conditions, and one
 * parameter set belongs to the whole. The parent decides how a column is resolved: under a query
 * its alias names a query column, otherwise a field of the data model. Build turns the bracketed
 * names in the conditions into parameters, lets the user fill them in and then has the filter text
 * built. Removal is mostly a mark, so slots are reused, and a name index, a sorted flag and a
 * low-water mark must be reset whenever columns change. Saving and loading go through component
 * text, and loading copies from a temporary filter.
 */
#include "query/npqClass/npqFilter.h"

#include <algorithm>

#include "platform/classes/Filer.h"
#include "platform/classes/ObjectText.h"
#include "platform/classes/Stream.h"
#include "query/npqClass/npqFiles.h"
#include "query/npqClass/npqModel.h"
#include "query/npqClass/npqNames.h"
#include "query/npqClass/npqParams.h"
#include "query/npqClass/npqPowerQuery.h"
#include "query/npqClass/npqQuery.h"

using npqNames::RaiseAttach;
using npqNames::WrongParent;

namespace {

// Registers the classes during static initialisation, before a stream can ask for them by name.
// The comma expression exists to give the constant a value.
[[maybe_unused]] const bool ClassesRegistered =
    (RegisterClasses({TnpqFilterItem::StaticClass(), TnpqFilterValue::StaticClass(), TnpqPowerFilter::StaticClass()}),
     true);

// Choice lists of fields and columns hold one entry a line.
const QString LineBreak = QStringLiteral("\r\n");

// Operators whose parameter is not one plain value of the column. CompileParams leaves the mask
// and the choice list empty for them, since the user must be able to type patterns, lists or SQL.
bool FreeText(TnpqFilterOper Oper) {
    return Oper == npqFilterLike || Oper == npqFilterNotLike || Oper == npqFilterInclusion ||
           Oper == npqFilterExists || Oper == npqFilterNotExists;
}

// The table of that alias in Schema with its own error reporting off; nullptr when missing.
TnpqTable* QuietTable(TnpqSchema* Schema, const QString& Alias) {
    if (Schema == nullptr) {
        return nullptr;
    }
    TnpqQuietLookup Quiet(Schema->ShowError);
    const Integer I = Schema->GetTableAliasIndex(Alias);
    return I >= 0 ? Schema->Tables(I) : nullptr;
}

// The live field of that alias, else nullptr; any failure of the lookup counts as missing.
TnpqField* QuietField(TnpqTable* Table, const QString& Alias) {
    if (Table == nullptr) {
        return nullptr;
    }
    try {
        const Integer I = Table->GetFieldAliasIndex(Alias);
        if (I < 0) {
            return nullptr;
        }
        TnpqQuietLookup Quiet(Table->ShowError);
        return Table->Fields(I);
    } catch (const Exception&) {
        return nullptr;
    }
}

// The live column of that alias in Query (quiet), else nullptr.
TnpqQueryValue* QuietColumn(TnpqQuery* Query, const QString& Alias) {
    if (Query == nullptr) {
        return nullptr;
    }
    TnpqQuietLookup Quiet(Query->ShowError);
    const Integer I = Query->GetValueAliasIndex(Alias);
    return I >= 0 ? Query->Values(I) : nullptr;
}

}  // namespace

// The list of classes LoadFromStream lets a stream create. Columns and conditions must match
// exactly, while filters, parameter sets and parameters may also be derived classes.
bool npqFilters::StreamClass(TClass Class) {
    return Class->InheritsFrom(TnpqPowerFilter::StaticClass()) || Class == TnpqFilterValue::StaticClass() ||
           Class == TnpqFilterItem::StaticClass() || Class->InheritsFrom(TnpqPowerParam::StaticClass()) ||
           Class->InheritsFrom(TnpqParamItem::StaticClass());
}

// ---- Conditions ---------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnpqFilterItem) {
    // A property equal to its default is left out of the stream and so is not set on reading.
    // These defaults therefore have to agree with the values a new condition starts with.
    P.Integer("Position", &TnpqFilterItem::Position, &TnpqFilterItem::SetPosition).Default(1);
    P.Enum("Operator", &TnpqFilterItem::Operator, &TnpqFilterItem::SetOperator).Default(npqFilterEqual);
    P.String("Filter", &TnpqFilterItem::Filter, &TnpqFilterItem::SetFilter);
    P.Boolean("IsCompost", &TnpqFilterItem::IsCompost, &TnpqFilterItem::SetIsCompost).Default(false);
    P.Boolean("InWhere", &TnpqFilterItem::InWhere, &TnpqFilterItem::SetInWhere).Default(true);
}

// The owner is ignored because the column's FFilters list already owns the condition; a component
// owner as well would free it twice. Columns do the same with their filter's list.
TnpqFilterItem::TnpqFilterItem(TComponent* /*AOwner*/) : TComponent(nullptr) {}

TnpqFilterItem::~TnpqFilterItem() {
    // Takes itself out of the column's list, so deleting a condition directly leaves no dangling
    // pointer there.
    if (FParent != nullptr) {
        FParent->DetachItem(this);
    }
}

void TnpqFilterItem::SetFilter(const QString& Value) {
    // Closes the text with a bar because SplitFilterText drops whatever follows the last one.
    // "[A]" is kept as "[A]|", "[A]|" stays unchanged and an empty text becomes "|".
    FFilter = Value.endsWith(u'|') ? Value : Value + u'|';
}

TComponent* TnpqFilterItem::GetParentComponent() const {
    return FParent;
}

void TnpqFilterItem::SetParentComponent(TComponent* Value) {
    auto* Column = dynamic_cast<TnpqFilterValue*>(Value);
    // A condition can hang only on a column. Column is used right after this test, so RaiseAttach
    // has to leave by exception.
    if (Column == nullptr) {
        RaiseAttach(WrongParent(this, Value));
    }
    Column->LoadItem(this);
}

// ---- Filtered columns ---------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnpqFilterValue) {
    P.String("Caption", &TnpqFilterValue::Caption, &TnpqFilterValue::SetCaption)
        .Stored(&TnpqFilterValue::IsOwnStored);
    P.Enum("DataType", &TnpqFilterValue::DataType, &TnpqFilterValue::SetDataType)
        .Stored(&TnpqFilterValue::IsOwnStored);
    P.String("Expression", &TnpqFilterValue::Expression, &TnpqFilterValue::SetExpression)
        .Stored(&TnpqFilterValue::IsOwnStored);
    P.String("VTableAlias", &TnpqFilterValue::VTableAlias, &TnpqFilterValue::SetVTableAlias)
        .Stored(&TnpqFilterValue::IsVTableAliasStored);
    P.String("VFieldAlias", &TnpqFilterValue::VFieldAlias, &TnpqFilterValue::SetVFieldAlias)
        .Stored(&TnpqFilterValue::IsVFieldAliasStored);
    P.String("Header", &TnpqFilterValue::Header, &TnpqFilterValue::SetHeader).Stored(&TnpqFilterValue::IsHeaderStored);
    // Written even when it is 0, because the order of the columns depends on it.
    P.Integer("Position", &TnpqFilterValue::Position, &TnpqFilterValue::SetPosition).Stored(true);
}

TnpqFilterValue::TnpqFilterValue(TComponent* /*AOwner*/) : TComponent(nullptr) {}

TnpqFilterValue::~TnpqFilterValue() {
    // The conditions go while the column is still whole, since each destructor calls back into
    // DetachItem. After that the column leaves its filter's list.
    ClearFilters();
    if (FParent != nullptr) {
        FParent->DetachValue(this);
    }
}

bool TnpqFilterValue::IsFilterIndex(Integer iIndex) const {
    if (iIndex >= 0 && iIndex < FilterCount()) {
        return true;
    }
    // A column without a filter has no ShowError to consult and always raises for a bad index.
    // With a filter whose ShowError is off, the answer is False and GetFilters gives nullptr.
    if (FParent == nullptr || FParent->ShowError) {
        throw EnpqError(QStringLiteral("Erro: Índice de filtro [%1] não existe").arg(iIndex));
    }
    return false;
}

TnpqFilterItem* TnpqFilterValue::GetFilters(Integer Index) const {
    return IsFilterIndex(Index) ? FFilters[static_cast<std::size_t>(Index)] : nullptr;
}

void TnpqFilterValue::SetFilters(Integer Index, TnpqFilterItem* Value) {
    if (!IsFilterIndex(Index) || FFilters[static_cast<std::size_t>(Index)] == Value) {
        return;
    }
    // The callback lets ReplaceAt take a condition out of its parent's list; a condition in two
    // lists would have two owners.
    npqNames::ReplaceAt(FFilters, static_cast<std::size_t>(Index), Value, this,
                        [](TnpqFilterItem* Item) { Item->Parent()->DetachItem(Item); });
}

// Reuses the first removed condition before growing the list, so the indexes of the others do not
// move. With live, removed, live the answer is 1; with three live ones a fourth is appended and
// the answer is 3.
Integer TnpqFilterValue::AddFilter(Integer iPosition, TnpqFilterOper eOperator, const QString& sFilter,
                                   bool lIsCompost, bool _AInWhere) {
    Integer Index = -1;
    for (std::size_t I = 0; I < FFilters.size(); ++I) {
        if (FFilters[I] != nullptr && FFilters[I]->IsDeleted) {
            Index = static_cast<Integer>(I);
            break;
        }
    }
    TnpqFilterItem* Item = nullptr;
    if (Index >= 0) {
        Item = FFilters[static_cast<std::size_t>(Index)];
    } else {
        Item = new TnpqFilterItem();
        FFilters.push_back(Item);
        Index = FilterCount() - 1;
    }
    // Every property is written, because a reused condition still carries its old values.
    // IsDeleted is cleared last, once they are all in place.
    Item->SetParent(this);
    Item->SetPosition(static_cast<TnpqFilterPosition>(iPosition));
    Item->SetOperator(eOperator);
    Item->SetFilter(sFilter);
    Item->SetInWhere(_AInWhere);
    Item->SetIsCompost(lIsCompost);
    Item->IsBuild = false;
    Item->IsDeleted = false;
    return Index;
}

// Only marks the conditions, leaving the objects for AddFilter to reuse and pointers to them
// valid. ClearFilters is the one that frees them.
void TnpqFilterValue::DeleteFilters() {
    for (TnpqFilterItem* Item : FFilters) {
        if (Item != nullptr) {
            Item->IsDeleted = true;
        }
    }
}

void TnpqFilterValue::ClearFilters() {
    npqNames::FreeAll(FFilters);
}

void TnpqFilterValue::SetVFieldAlias(const QString& Value) {
    if (npqUtil::IsBlank(Value)) {
        throw EnpqError(QStringLiteral("Erro: Apelido de campo não pode ser em branco."));
    }
    FVFieldAlias = npqNames::Cut(Value);
    // The alias is part of the name index's key, so the filter has to forget its index. A column
    // not yet attached has nothing to reset.
    if (FParent != nullptr) {
        FParent->ValuesChanged();
    }
}

void TnpqFilterValue::SetVTableAlias(const QString& Value) {
    FVTableAlias = npqNames::Cut(Value);
    if (FParent != nullptr) {
        FParent->ValuesChanged();
    }
}

void TnpqFilterValue::SetPosition(Word Value) {
    // The column keeps its place in the list until the next SortValues; ValuesChanged merely
    // records that the order can no longer be relied on.
    FPosition = Value;
    if (FParent != nullptr) {
        FParent->ValuesChanged();
    }
}

QString TnpqFilterValue::Header() const {
    // Without a header of its own the column answers its table and field aliases joined. In a
    // model filter this text is what lookups split and compare, so a new header changes the name
    // the column is found by.
    return FHeader.isEmpty() ? npqUtil::JoinTableField(FVTableAlias, FVFieldAlias) : FHeader;
}

void TnpqFilterValue::SetHeader(const QString& Value) {
    FHeader = npqNames::Cut(Value);
    if (FParent != nullptr) {
        FParent->ValuesChanged();
    }
}

// Searches by the field alias alone; the table alias plays no part. Under a model there is no
// query and the answer is nullptr, as it is for an unknown alias.
TnpqQueryValue* TnpqFilterValue::QueryColumn() const {
    return FParent != nullptr ? QuietColumn(FParent->Query(), FVFieldAlias) : nullptr;
}

// Resolves the table alias in the data model and then the field in it, both quietly, so a missing
// model, table or field all give nullptr.
TnpqField* TnpqFilterValue::ModelField() const {
    if (FParent == nullptr) {
        return nullptr;
    }
    return QuietField(QuietTable(FParent->DataModel(), FVTableAlias), FieldAlias());
}

// Tests the stored text, because Expression() falls back to the field alias and would make a plain
// column look like an expression.
bool TnpqFilterValue::IsExpression() const {
    return FParent != nullptr && FParent->DataType() == xfdtModel && !FExpression.isEmpty();
}

bool TnpqFilterValue::IsCaption() const {
    return FParent != nullptr && FParent->DataType() == xfdtModel && !FCaption.isEmpty();
}

// Under a query the caption is the query column's and the stored one is ignored. In both modes the
// field alias stands in when there is nothing better.
QString TnpqFilterValue::Caption() const {
    if (FParent != nullptr && FParent->DataType() == xfdtQuery) {
        const TnpqQueryValue* Column = QueryColumn();
        return Column != nullptr ? Column->GetCaption() : FVFieldAlias;
    }
    return FCaption.isEmpty() ? FVFieldAlias : FCaption;
}

TFieldType TnpqFilterValue::DataType() const {
    if (FParent != nullptr && FParent->DataType() == xfdtQuery) {
        const TnpqQueryValue* Column = QueryColumn();
        return Column != nullptr ? Column->DataType() : ftString;
    }
    // The stored type counts only for a column with its own expression, which no model field can
    // describe. For a plain column the model field decides, and ftString is the answer when it
    // cannot be found.
    if (!FExpression.isEmpty()) {
        return FDataType;
    }
    const TnpqField* Field = ModelField();
    return Field != nullptr ? Field->DataType() : ftString;
}

QString TnpqFilterValue::Expression() const {
    if (FParent != nullptr && FParent->DataType() == xfdtQuery) {
        const TnpqQueryValue* Column = QueryColumn();
        return Column != nullptr ? Column->Expression() : QString();
    }
    // A plain model column is its own expression: its field alias.
    return FExpression.isEmpty() ? FVFieldAlias : FExpression;
}

TnpqShow TnpqFilterValue::Show() const {
    if (FParent != nullptr && FParent->DataType() == xfdtQuery) {
        const TnpqQueryValue* Column = QueryColumn();
        return Column != nullptr ? Column->Show() : npqShow;
    }
    return npqShow;
}

QString TnpqFilterValue::TableAlias() const {
    if (FVTableAlias.isEmpty() && FParent != nullptr && FParent->DataType() == xfdtQuery) {
        TnpqQuery* Query = FParent->Query();
        // This lookup follows the query's own ShowError, so an unknown alias may raise here, while
        // TableAliasEx looks it up quietly.
        const Integer I = Query->GetValueAliasIndex(FVFieldAlias);
        return I >= 0 ? Query->Values(I)->TableAlias() : QString();
    }
    return FVTableAlias;
}

QString TnpqFilterValue::TableAliasEx() const {
    if (FVTableAlias.isEmpty() && FParent != nullptr && FParent->DataType() == xfdtQuery) {
        const TnpqQueryValue* Column = QueryColumn();
        return Column != nullptr ? Column->TableAliasEx() : QString();
    }
    return FVTableAlias;
}

QString TnpqFilterValue::FieldAlias() const {
    // In a model filter the field alias may itself carry a table part before a dot; just the field
    // part can be matched against the table's fields.
    if (FParent != nullptr && FParent->DataType() == xfdtModel && FVFieldAlias.contains(u'.')) {
        return npqUtil::GetFieldPart(FVFieldAlias);
    }
    return FVFieldAlias;
}

// Where the table alias is filled, or outside a query, the alias itself is the answer. For a query
// column without one, the column's table alias is resolved among the query's tables to the table's
// name, empty if either step fails.
QString TnpqFilterValue::TableName() const {
    if (!FVTableAlias.isEmpty() || FParent == nullptr || FParent->DataType() == xfdtModel) {
        return FVTableAlias;
    }
    const TnpqQueryValue* Column = QueryColumn();
    if (Column == nullptr || Column->TableAlias().isEmpty()) {
        return QString();
    }
    const TnpqTable* Table = QuietTable(FParent->Query(), Column->TableAlias());
    return Table != nullptr ? Table->TableName() : QString();
}

QString TnpqFilterValue::FieldName() const {
    if (FParent != nullptr && FParent->DataType() == xfdtQuery) {
        const TnpqQueryValue* Column = QueryColumn();
        return Column != nullptr ? Column->Expression() : QString();
    }
    const TnpqField* Field = ModelField();
    return Field != nullptr ? Field->FieldName() : QString();
}

TnTipoControle TnpqFilterValue::CtrlType() const {
    if (FParent == nullptr) {
        return ntcEdit;
    }
    // The table and field names are looked up as aliases in the data model, which leads from a
    // query column back to the field that knows its control. Computed columns and others not found
    // get a plain edit.
    const TnpqField* Field = QuietField(QuietTable(FParent->DataModel(), TableName()), FieldName());
    return Field != nullptr ? Field->CtrlType() : ntcEdit;
}

QString TnpqFilterValue::CtrlNames() const {
    if (FParent != nullptr && FParent->DataType() == xfdtQuery) {
        // The query column's list comes first; when the column is missing, the search goes on in
        // the model instead of giving up. CtrlValues follows the same path, so that names and
        // values come from the same source.
        if (const TnpqQueryValue* Column = QueryColumn()) {
            return Column->CtrlNames();
        }
    }
    const TnpqField* Field = ModelField();
    return Field != nullptr ? Field->CtrlNames() : QString();
}

QString TnpqFilterValue::CtrlValues() const {
    if (FParent != nullptr && FParent->DataType() == xfdtQuery) {
        if (const TnpqQueryValue* Column = QueryColumn()) {
            return Column->CtrlValues();
        }
    }
    const TnpqField* Field = ModelField();
    return Field != nullptr ? Field->CtrlValues() : QString();
}

QString TnpqFilterValue::Mask() const {
    if (FParent != nullptr && FParent->DataType() == xfdtQuery) {
        const TnpqQueryValue* Column = QueryColumn();
        return Column != nullptr ? Column->Mask() : QString();
    }
    if (FParent == nullptr) {
        return QString();
    }
    const TnpqField* Field = QuietField(QuietTable(FParent->DataModel(), TableAlias()), FVFieldAlias);
    return Field != nullptr ? Field->Mask() : QString();
}

void TnpqFilterValue::LoadItem(TComponent* cItem) {
    npqNames::AttachStreamed(cItem, [&] {
        auto* Item = dynamic_cast<TnpqFilterItem*>(cItem);
        if (Item == nullptr) {
            throw EInvalidCast(WrongParent(cItem, this));
        }
        // Leaves its former column first, so that two lists never own the same condition. The
        // search below keeps a condition that is already here from being listed twice.
        if (Item->Parent() != nullptr && Item->Parent() != this) {
            Item->Parent()->DetachItem(Item);
        }
        Item->SetParent(this);
        if (std::find(FFilters.begin(), FFilters.end(), Item) == FFilters.end()) {
            FFilters.push_back(Item);
        }
    });
}

void TnpqFilterValue::DetachItem(TnpqFilterItem* Item) {
    npqNames::Detach(FFilters, Item);
}

void TnpqFilterValue::GetChildren(const TGetChildProc& Proc, TComponent* /*Root*/) {
    for (TnpqFilterItem* Item : FFilters) {
        // Removed conditions are not written, so saving and loading again drops them for good.
        if (Item != nullptr && !Item->IsDeleted) {
            Proc(Item);
        }
    }
}

TComponent* TnpqFilterValue::GetParentComponent() const {
    return FParent;
}

void TnpqFilterValue::SetParentComponent(TComponent* Value) {
    auto* Owner = dynamic_cast<TnpqPowerFilter*>(Value);
    if (Owner == nullptr) {
        RaiseAttach(WrongParent(this, Value));
    }
    Owner->LoadValue(this);
}

// ---- Filters ------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnpqPowerFilter) {
    P.Boolean("DisplayParams", &TnpqPowerFilter::DisplayParams, &TnpqPowerFilter::SetDisplayParams)
        .Stored(&TnpqPowerFilter::IsDisplayParamsStored);
}

namespace {
// These two parents hold their filter in a slot of their own. The constructor therefore does not
// make them component owners, and DisplayParams is not stored under them.
bool IsModelOrQuery(const TComponent* C) {
    return dynamic_cast<const TnpqQuery*>(C) != nullptr || dynamic_cast<const TnpqModel*>(C) != nullptr;
}
}  // namespace

TnpqPowerFilter::TnpqPowerFilter(TComponent* AOwner)
    : TComponent(IsModelOrQuery(AOwner) ? nullptr : AOwner), FDataFilter(std::make_unique<TStringList>()) {
    NewParams();
}

TnpqPowerFilter::~TnpqPowerFilter() {
    // The columns are freed first, while DetachValue still works on a whole filter. The schema is
    // deleted only for the source types of BuildModel.
    ClearValues();
    npqNames::FreeSlot(this, FParams);
    if (BuildModel()) {
        delete FSchema;
        FSchema = nullptr;
    }
    if (FDataModel != nullptr) {
        // The link is removed before the delete so the dying model does not call back into
        // Notification. A model the caller supplied is released but not deleted.
        RemoveFreeNotification(FDataModel);
        if (FOwnsDataModel) {
            delete FDataModel;
        }
        FDataModel = nullptr;
    }
}

void TnpqPowerFilter::NewParams() {
    npqNames::HoldSlot(this, FParams, new TnpqPowerParam());
    FParams->SetParent(this);
}

void TnpqPowerFilter::Notification(TComponent* AComponent, TOperation Operation) {
    // A set that is being destroyed is forgotten at once and replaced after the inherited call.
    // CompileParams, Assign and GetChildren use FParams without a test, so it must not stay null.
    const bool ParamsGone = Operation == opRemove && AComponent == FParams;
    if (ParamsGone) {
        FParams = nullptr;
    }
    if (Operation == opRemove && AComponent == FDataModel) {
        // The model is being destroyed elsewhere, so the ownership mark goes with the pointer;
        // otherwise the destructor could delete it again.
        FDataModel = nullptr;
        FOwnsDataModel = false;
    }
    inherited::Notification(AComponent, Operation);
    if (ParamsGone) {
        NewParams();
    }
}

TnpqQuery* TnpqPowerFilter::Query() const {
    return dynamic_cast<TnpqQuery*>(FParent);
}

TnpqFilterDataType TnpqPowerFilter::DataType() const {
    // A filter without a parent counts as a model filter.
    return Query() != nullptr ? xfdtQuery : xfdtModel;
}

// The parent comes first: a model parent is the answer itself, and a query attached to a
// definition answers the definition's model. FDataModel serves a filter without such a parent.
TnpqModel* TnpqPowerFilter::DataModel() const {
    if (auto* Model = dynamic_cast<TnpqModel*>(FParent)) {
        return Model;
    }
    if (const TnpqQuery* Q = Query()) {
        if (const TnpqPowerQuery* Definition = Q->PowerQuery()) {
            return Definition->DataModel();
        }
    }
    return FDataModel;
}

void TnpqPowerFilter::SetDataModel(TnpqModel* Value) {
    if (Value == FDataModel) {
        return;
    }
    if (FDataModel != nullptr) {
        // Unlinked before the delete, so that Notification does not run for a model this method is
        // already replacing.
        RemoveFreeNotification(FDataModel);
        if (FOwnsDataModel) {
            delete FDataModel;
        }
    }
    FDataModel = Value;
    // A model handed in belongs to the caller. SetSourceType, which creates its own, has to set
    // the flag again after this call.
    FOwnsDataModel = false;
    if (Value != nullptr) {
        FreeNotification(Value);
    }
}

bool TnpqPowerFilter::BuildModel() const {
    return FSourceType == xfstEntity || FSourceType == xfstView || FSourceType == xfstCadaster ||
           FSourceType == xfstConsult;
}

void TnpqPowerFilter::SetSourceType(TnpqFilterSourceType Value) {
    FSourceType = Value;
    if (BuildModel()) {
        if (FDataModel == nullptr) {
            // Creates the model from FDataModelClass if one was given, or else a plain TnpqModel.
            // A model already present is kept, whoever owns it.
            TClass Class = FDataModelClass != nullptr ? FDataModelClass : TnpqModel::StaticClass();
            if (!Class->InheritsFrom(TnpqModel::StaticClass())) {
                throw EnpqError(QStringLiteral("Erro: %1 não é uma classe de modelo de dados").arg(Class->ClassName()));
            }
            auto* Model = static_cast<TnpqModel*>(Class->CreateInstance(nullptr));
            SetDataModel(Model);
            FOwnsDataModel = true;
        }
        // The model is locked for these source types and unlocked again when another type is
        // chosen.
        FDataModel->ReadOnly = true;
    } else if (FDataModel != nullptr) {
        FDataModel->ReadOnly = false;
    }
}

void TnpqPowerFilter::SetSchema(TnpqSchema* Value) {
    if (Value != nullptr) {
        // The source type follows from the definition above the schema, so a schema without one is
        // refused. A report gives xfstReportTable or xfstReportQuery depending on its table use,
        // and any other definition gives xfstPowerQuery. A null schema leaves the type alone.
        auto* Definition = dynamic_cast<TnpqPowerQuery*>(Value->Parent());
        if (Definition == nullptr) {
            throw EnpqError(QStringLiteral("Estranho de Schema: %1").arg(Value->ClassName()));
        }
        if (Definition->IsReport) {
            FSourceType = Definition->UseTable() == nrwCursor ? xfstReportTable : xfstReportQuery;
        } else {
            FSourceType = xfstPowerQuery;
        }
    }
    const bool Owned = BuildModel();
    if (Owned && FSchema != Value) {
        delete FSchema;
    }
    FSchema = Value;
}

bool TnpqPowerFilter::DisplayParams() const {
    // Under a query with a definition the setting lives in the definition, so all filters of its
    // queries share it. The setter writes to the same place.
    if (const TnpqQuery* Q = Query()) {
        if (const TnpqPowerQuery* Definition = Q->PowerQuery()) {
            return Definition->DisplayParams();
        }
    }
    return FDisplayParams;
}

void TnpqPowerFilter::SetDisplayParams(bool Value) {
    if (const TnpqQuery* Q = Query()) {
        if (TnpqPowerQuery* Definition = Q->PowerQuery()) {
            Definition->SetDisplayParams(Value);
            return;
        }
    }
    FDisplayParams = Value;
}

bool TnpqPowerFilter::IsDisplayParamsStored() const {
    // Under a query the value may belong to the definition, so storing it with the filter would
    // keep a second copy.
    return !IsModelOrQuery(FParent);
}

// ---- Tables -------------------------------------------------------------------------------------

namespace {
TnpqSchema* TableOwner(const TnpqPowerFilter& F) {
    if (auto* Model = dynamic_cast<TnpqModel*>(F.Parent())) {
        return Model;
    }
    // The query is tested before DataModel(), which would answer the definition's whole model
    // where only the query's own tables are wanted.
    if (TnpqQuery* Q = F.Query()) {
        return Q;
    }
    return F.DataModel();
}
}  // namespace

Integer TnpqPowerFilter::TableCount() const {
    const TnpqSchema* Owner = TableOwner(*this);
    return Owner != nullptr ? Owner->TableCount() : 0;
}

TnpqTable* TnpqPowerFilter::Tables(Integer Index) const {
    const TnpqSchema* Owner = TableOwner(*this);
    return Owner != nullptr ? Owner->Tables(Index) : nullptr;
}

Integer TnpqPowerFilter::GetTableAliasIndex(const QString& sTableAlias) const {
    const TnpqSchema* Owner = TableOwner(*this);
    return Owner != nullptr ? Owner->GetTableAliasIndex(sTableAlias) : -1;
}

// ---- Columns ------------------------------------------------------------------------------------

bool TnpqPowerFilter::IsValueIndex(Integer iIndex) const {
    if (iIndex >= 0 && iIndex < ValueCount()) {
        return true;
    }
    if (ShowError) {
        throw EnpqError(QStringLiteral("Erro: Índice de Coluna [%1] não existe").arg(iIndex));
    }
    return false;
}

TnpqFilterValue* TnpqPowerFilter::GetValues(Integer Index) const {
    return IsValueIndex(Index) ? FValues[static_cast<std::size_t>(Index)] : nullptr;
}

void TnpqPowerFilter::SetValues(Integer Index, TnpqFilterValue* Value) {
    if (!IsValueIndex(Index) || FValues[static_cast<std::size_t>(Index)] == Value) {
        return;
    }
    npqNames::ReplaceAt(FValues, static_cast<std::size_t>(Index), Value, this,
                        [](TnpqFilterValue* Item) { Item->Parent()->DetachValue(Item); });
    // The replaced slot may hold another name, position or deletion mark, so nothing cached about
    // the list still holds.
    ValuesChanged();
}

// Adds a number until no live column answers to the name. If the capitalised name is taken, it is
// tried with _1, then with _2 and so on. Removed columns do not count, so their names can be used
// again.
QString TnpqPowerFilter::GetUniqueHeader(const QString& sHeader) const {
    const QString Base = npqClass::CapitalizeName(sHeader);
    // Taken: a live column compares equal, as GetValueAliasIndex compares.
    auto Taken = [&](const QString& Candidate) {
        QString Table;
        QString Field;
        npqUtil::SplitTableField(Candidate, Table, Field);
        return LiveIndexOf(Table, Field) >= 0;
    };
    QString Candidate = npqNames::Cut(Base);
    for (Integer N = 1; Taken(Candidate); ++N) {
        Candidate = npqNames::Cut(Base + u'_' + QString::number(N));
    }
    return Candidate;
}

TnpqFilterValue* TnpqPowerFilter::AddValue(Integer iPosition, const QString& _ATableAlias,
                                           const QString& _AFieldAlias, Integer& _AIndex, const QString& _AExpr,
                                           TFieldType _ADataType) {
    // The index is -1 whenever nullptr is returned. A column without an expression must exist in
    // the query or model; one with an expression is accepted without that check.
    _AIndex = -1;
    if (_AExpr.isEmpty()) {
        bool Exists = false;
        if (TnpqQuery* Q = Query()) {
            Exists = QuietColumn(Q, _AFieldAlias) != nullptr;
        } else {
            Exists = QuietField(QuietTable(DataModel(), _ATableAlias), _AFieldAlias) != nullptr;
        }
        if (!Exists) {
            return nullptr;
        }
    }
    if (npqUtil::IsBlank(_AFieldAlias)) {
        throw EnpqError(QStringLiteral("Erro: Apelido de campo não pode ser em branco."));
    }
    // The first removed column is reused; the slots below FLiveBelow are known live.
    TnpqFilterValue* Column = nullptr;
    std::size_t Scan = std::min(FLiveBelow, FValues.size());
    for (; Scan < FValues.size(); ++Scan) {
        if (FValues[Scan] != nullptr && FValues[Scan]->IsDeleted) {
            Column = FValues[Scan];
            _AIndex = static_cast<Integer>(Scan);
            break;
        }
    }
    // Remembers how far the list is known to be live. With five live columns it becomes 5, so the
    // next call need not scan those five again.
    FLiveBelow = Scan;
    // Chosen before the column is touched, so a removed column about to be reused does not block
    // its own name.
    const QString Header = GetUniqueHeader(npqUtil::JoinTableField(_ATableAlias, _AFieldAlias));
    const bool Fresh = Column == nullptr;
    // Read before the setters, because those of a reused column clear the flag.
    const bool WasSorted = FSorted;
    if (Fresh) {
        Column = new TnpqFilterValue();
    }
    Column->SetHeader(Header);
    Column->SetVTableAlias(_ATableAlias);
    Column->SetVFieldAlias(_AFieldAlias);
    Column->SetExpression(_AExpr);
    Column->SetDataType(_ADataType);
    Column->SetPosition(static_cast<Word>(iPosition));
    // The parent comes after the setters on purpose. A fresh column has none until here, so its
    // setters leave the name index, FSorted and FLiveBelow intact for the quick insert below. A
    // reused column already has its parent; its setters reset all three and the full sort follows.
    Column->SetParent(this);
    Column->DeleteFilters();
    Column->IsDeleted = false;
    // The binary search needs a list already in order, hence the flag. With positions 1, 2, 2, 4
    // and a new 2, the search stops at the 4 and the column gets index 3.
    if (Fresh && WasSorted) {
        // Where the sort would put it: after every column of its position or a lower one.
        const auto At = std::upper_bound(
            FValues.begin(), FValues.end(), Column->Position(),
            [](Word Position, const TnpqFilterValue* V) { return Position < V->Position(); });
        const bool AtEnd = At == FValues.end();
        _AIndex = static_cast<Integer>(At - FValues.begin());
        FValues.insert(At, Column);
        // At the end no other column moves, so one entry is added to the index. An insert further
        // up shifts the later columns and makes their recorded places wrong.
        if (AtEnd && FValueIndex.Valid()) {
            FValueIndex.Append(IndexName(Column), _AIndex);
        } else {
            FValueIndex.Invalidate();
        }
        FLiveBelow = std::min(FLiveBelow, static_cast<std::size_t>(_AIndex));
        return Column;
    }
    if (Fresh) {
        FValues.push_back(Column);
    }
    // Taken for a reused column, whose position may have changed, and for a list that had lost its
    // order.
    SortValues();
    // The index answered is the column's place after the sort (the place before it named
    // another column once the list moved).
    _AIndex = static_cast<Integer>(std::find(FValues.begin(), FValues.end(), Column) - FValues.begin());
    return Column;
}

void TnpqPowerFilter::SortValues() {
    // The stable sort keeps columns of equal position in the order they were added, which agrees
    // with the quick insert in AddValue.
    std::stable_sort(FValues.begin(), FValues.end(), [](const TnpqFilterValue* A, const TnpqFilterValue* B) {
        return A->Position() < B->Position();
    });
    ValuesChanged();
    // Set after ValuesChanged, which clears it.
    FSorted = true;
}

// Has to run after a change to a name, a position or the list itself. It drops the name index, the
// sorted flag and the mark below which columns are known live; the next lookup, sort or insert
// works them out again.
void TnpqPowerFilter::ValuesChanged() {
    FValueIndex.Invalidate();
    FSorted = false;
    FLiveBelow = 0;
}

// Builds the index key from the names a lookup compares: the header split in two for a model
// filter, the two aliases for a query filter. It must stay in step with the comparison in
// LiveIndexOf.
QString TnpqPowerFilter::IndexName(const TnpqFilterValue* V) const {
    QString Table = V->VTableAlias();
    QString Field = V->VFieldAlias();
    if (DataType() == xfdtModel) {
        npqUtil::SplitTableField(V->Header(), Table, Field);
    }
    return Table + u'\x01' + Field;
}

Integer TnpqPowerFilter::LiveIndexOf(const QString& sTableAlias, const QString& sFieldAlias) const {
    const bool Model = DataType() == xfdtModel;
    // The keys depend on the kind of parent, so an index built before the filter moved between a
    // model and a query is of no use afterwards.
    if (Model != FIndexOfModel) {
        FValueIndex.Invalidate();
        FIndexOfModel = Model;
    }
    // The joined key could match across the mark; each candidate is compared in parts.
    const auto Matches = [&](const TnpqFilterValue* V) {
        if (V->IsDeleted) {
            return false;
        }
        QString Table = V->VTableAlias();
        QString Field = V->VFieldAlias();
        if (Model) {
            npqUtil::SplitTableField(V->Header(), Table, Field);
        }
        return npqNames::Same(Table, sTableAlias) && npqNames::Same(Field, sFieldAlias);
    };
    return FValueIndex.FirstLive(FValues, sTableAlias + u'\x01' + sFieldAlias,
                                 [this](const TnpqFilterValue* V) { return IndexName(V); }, Matches);
}

bool TnpqPowerFilter::AddValueAndFilter(Integer iPosition, const QString& _ATableAlias, const QString& _AFieldAlias,
                                        Integer iPosFilter, TnpqFilterOper eOperator, const QString& sFilter,
                                        bool lIsCompost, bool _AInWhere) {
    // A column not there yet is added, so the lookup is quiet.
    TnpqFilterValue* Column = nullptr;
    {
        TnpqQuietLookup Quiet(ShowError);
        Column = ValuesByAlias(_ATableAlias, _AFieldAlias);
    }
    if (Column == nullptr) {
        Integer Index = -1;
        Column = AddValue(iPosition, _ATableAlias, _AFieldAlias, Index, QString(), ftString);
        if (Column == nullptr) {
            return false;
        }
    }
    // A column already present keeps its position; iPosition matters only when the column is added
    // here. The answer is False just when the column could be neither found nor added.
    return Column->AddFilter(iPosFilter, eOperator, sFilter, lIsCompost, _AInWhere) != -1;
}

void TnpqPowerFilter::DeleteValues() {
    for (TnpqFilterValue* V : FValues) {
        if (V != nullptr) {
            V->IsDeleted = true;
        }
    }
    // Code that marks a column as removed must lower this too, or AddValue would skip the slot and
    // never reuse it.
    FLiveBelow = 0;
}

void TnpqPowerFilter::ClearValues() {
    npqNames::FreeAll(FValues);
    ValuesChanged();
    // An empty list is in order, so the first column added afterwards can take the quick insert.
    FSorted = true;
}

bool TnpqPowerFilter::HasFilter() const {
    // Counts live columns, with or without conditions.
    return std::any_of(FValues.begin(), FValues.end(),
                       [](const TnpqFilterValue* V) { return V != nullptr && !V->IsDeleted; });
}

Integer TnpqPowerFilter::GetValueAliasIndex(const QString& sTableAlias, const QString& sFieldAlias) const {
    const Integer Index = LiveIndexOf(sTableAlias, sFieldAlias);
    if (Index >= 0) {
        return Index;
    }
    if (ShowError) {
        throw EnpqError(QStringLiteral("Erro: Apelido de Coluna [%1.%2] não existe").arg(sTableAlias, sFieldAlias));
    }
    return -1;
}

Integer TnpqPowerFilter::GetValueAliasIndex(const QString& sTabFldAlias) const {
    QString Table;
    QString Field;
    npqUtil::SplitTableField(sTabFldAlias, Table, Field);
    return GetValueAliasIndex(Table, Field);
}

TnpqFilterValue* TnpqPowerFilter::Value(const QString& sTableAlias, const QString& sFieldAlias) const {
    const Integer I = GetValueAliasIndex(sTableAlias, sFieldAlias);
    return I >= 0 ? FValues[static_cast<std::size_t>(I)] : nullptr;
}

TnpqFilterValue* TnpqPowerFilter::ValuesByAlias(const QString& _ATableAlias, const QString& _AFieldAlias) const {
    return Value(_ATableAlias, _AFieldAlias);
}

void TnpqPowerFilter::ListValues(TStrings* List) const {
    List->Clear();
    // Each position from 0 to the count less one gives at most one entry, the first live column
    // holding it. Columns at 0, 1 and 1 give two entries. The list gets pointers to the columns,
    // which stay the filter's.
    for (Integer P = 0; P < ValueCount(); ++P) {
        for (TnpqFilterValue* V : FValues) {
            if (V != nullptr && !V->IsDeleted && V->Position() == P) {
                List->AddObject(V->Header(), V);
                break;
            }
        }
    }
}

bool TnpqPowerFilter::ValidateValues(bool _ACanDelete) {
    if (DataType() == xfdtQuery) {
        return true;
    }
    TnpqModel* Model = DataModel();
    if (Model == nullptr) {
        return true;
    }
    // When nothing may be removed, errors are on and a missing table stops the check by raising.
    // Otherwise the lookups are quiet and the column is marked as removed.
    Model->ShowError = !_ACanDelete;
    try {
        for (TnpqFilterValue* V : FValues) {
            if (V == nullptr) {
                continue;
            }
            const Integer T = Model->GetTableAliasIndex(V->VTableAlias());
            // A column with its own expression needs just its table, since the expression need not
            // be a field.
            if (T < 0 || (V->OwnExpression().isEmpty() && Model->Tables(T)->GetFieldAliasIndex(V->FieldAlias()) < 0)) {
                V->IsDeleted = _ACanDelete;
                FLiveBelow = 0;
            }
        }
    } catch (...) {
        // Switched on again before the exception goes on; the model is shared and must not stay
        // quiet.
        Model->ShowError = true;
        throw;
    }
    Model->ShowError = true;
    return true;
}

// ---- Parameters ---------------------------------------------------------------------------------

void TnpqPowerFilter::GetFieldRefMask(const QString& _ARef, QString& _ACaption, QString& _AMask) const {
    // Emptied first, so a reference that leads nowhere gives an empty caption and mask instead of
    // the caller's old ones.
    _ACaption.clear();
    _AMask.clear();
    QString Table;
    QString Field;
    npqUtil::SplitTableField(_ARef, Table, Field);
    if (TnpqQuery* Q = Query()) {
        TnpqPowerQuery* Definition = Q->PowerQuery();
        TnpqQuery* Named = Q;
        if (Definition != nullptr) {
            TnpqQuietLookup Quiet(Definition->ShowError);
            // Under a definition the part before the dot names one of its selections, and no part
            // means the current one. Without a definition that part is ignored and the filter's
            // own query is searched.
            const Integer I = Table.isEmpty() ? Definition->QueryIndex() : Definition->GetQueryIndex(Table);
            Named = I >= 0 ? Definition->Queries(I) : nullptr;
        }
        if (const TnpqQueryValue* Column = QuietColumn(Named, Field)) {
            _ACaption = Column->GetCaption();
            _AMask = Column->Mask();
        }
        return;
    }
    if (const TnpqField* F = QuietField(QuietTable(DataModel(), Table), Field)) {
        _ACaption = F->GetCaption();
        _AMask = F->Mask();
    }
}

void TnpqPowerFilter::GetFieldRefControl(const QString& _ARef, TnTipoControle& _ACtrlType,
                                         QString& _ACtrlNameValues) const {
    _ACtrlType = ntcEdit;
    _ACtrlNameValues.clear();
    QString Table;
    QString Field;
    npqUtil::SplitTableField(_ARef, Table, Field);
    if (TnpqQuery* Q = Query()) {
        TnpqPowerQuery* Definition = Q->PowerQuery();
        TnpqQuery* Named = Q;
        if (Definition != nullptr) {
            TnpqQuietLookup Quiet(Definition->ShowError);
            const Integer I = Table.isEmpty() ? Definition->QueryIndex() : Definition->GetQueryIndex(Table);
            Named = I >= 0 ? Definition->Queries(I) : nullptr;
        }
        const TnpqQueryValue* Column = QuietColumn(Named, Field);
        if (Column == nullptr) {
            return;
        }
        // The control type comes from the model field behind the column, while the choice list
        // comes from the query column. If the model field is missing, both results keep their
        // defaults.
        if (const TnpqField* F = QuietField(QuietTable(DataModel(), Column->TableAlias()), Column->Expression())) {
            _ACtrlType = F->CtrlType();
            _ACtrlNameValues = npqUtil::SplitTwoTextsToList(Column->CtrlNames(), Column->CtrlValues(), LineBreak);
        }
        return;
    }
    if (const TnpqField* F = QuietField(QuietTable(DataModel(), Table), Field)) {
        _ACtrlType = F->CtrlType();
        _ACtrlNameValues = npqUtil::SplitTwoTextsToList(F->CtrlNames(), F->CtrlValues(), LineBreak);
    }
}

// Cuts the text at each bar and skips empty pieces. "[A]||[B]|" gives "[A]" and "[B]"; text after
// the last bar is dropped, which is why SetFilter adds one.
void TnpqPowerFilter::SplitFilterText(const QString& _AText, QStringList& _APieces) {
    _APieces.clear();
    qsizetype Start = 0;
    for (;;) {
        const qsizetype Bar = _AText.indexOf(u'|', Start);
        if (Bar < 0) {
            break;
        }
        if (Bar > Start) {
            _APieces.append(_AText.mid(Start, Bar - Start));
        }
        Start = Bar + 1;
    }
}

bool TnpqPowerFilter::CompileParams() {
    // The old parameters go first, so those no longer named in a condition do not come back. One
    // that is still found by its alias is revived further down.
    FParams->DeleteParams(TnpqParamTypeSet{});
    QStringList Pieces;
    for (TnpqFilterValue* V : FValues) {
        if (V == nullptr || V->IsDeleted) {
            continue;
        }
        for (Integer C = 0; C < V->FilterCount(); ++C) {
            TnpqFilterItem* Item = V->FFilters[static_cast<std::size_t>(C)];
            if (Item == nullptr || Item->IsDeleted) {
                continue;
            }
            TnpqParamItem* LastNew = nullptr;
            SplitFilterText(Item->Filter(), Pieces);
            for (QString Piece : Pieces) {
                QString Lookup;
                // A piece reads {lookup}[alias]=default, with lookup and default optional.
                // "{T.F}[Ini]=5" gives the lookup "T.F", the alias "Ini" and the default "5".
                if (Piece.startsWith(u'{')) {
                    const qsizetype Close = Piece.indexOf(u'}');
                    if (Close >= 0) {
                        Lookup = Piece.mid(1, Close - 1);
                        Piece = Piece.mid(Close + 1);
                    }
                }
                // A lookup alone adds one more consult field to the parameter last created in this
                // condition. "{T.F}[A]|{T.G}|" gives A the fields "T.F;G". With no such parameter
                // before it, the piece is ignored.
                if (Piece.isEmpty()) {
                    if (LastNew != nullptr) {
                        const qsizetype Dot = Lookup.indexOf(u'.');
                        LastNew->SetConsultFields(LastNew->ConsultFields() + u';' +
                                                  (Dot >= 0 ? Lookup.mid(Dot + 1) : Lookup));
                    }
                    continue;
                }
                const qsizetype Close = Piece.indexOf(u']');
                // A piece without brackets is a literal value and needs no parameter.
                if (!Piece.startsWith(u'[') || Close < 0) {
                    continue;
                }
                const QString Alias = Piece.mid(1, Close - 1);
                // A missing or blank default becomes a single space, not an empty text.
                QString Default = QStringLiteral(" ");
                const QString After = Piece.mid(Close + 1);
                const qsizetype Eq = After.indexOf(u'=');
                if (Eq >= 0) {
                    Default = After.mid(Eq + 1).trimmed();
                    if (Default.isEmpty()) {
                        Default = QStringLiteral(" ");
                    }
                }
                {
                    TnpqQuietLookup Quiet(FParams->ShowError);
                    // The same alias can stand in several conditions and must give one parameter.
                    // The existing one takes the new default and is revived, but keeps its
                    // caption, mask and control.
                    const Integer Existing = FParams->GetParamAliasIndex(Alias, true);
                    if (Existing >= 0) {
                        TnpqParamItem* P = FParams->Params(Existing);
                        P->SetValue(Default);
                        P->IsDeleted = false;
                        continue;
                    }
                }
                TnpqParamDef Def;
                Def.Alias = Alias;
                Def.Value = Default;
                Def.ParType = npqptFilter;
                const QString Own = npqUtil::JoinTableField(V->VTableAlias(), V->VFieldAlias());
                // A lookup that names the column itself adds nothing, so it is treated as absent
                // and the column describes the parameter.
                if (!Lookup.isEmpty() && !npqNames::Same(Lookup, Own)) {
                    // A lookup that names its table already is taken as it is.
                    const QString Ref =
                        Lookup.contains(u'.') ? Lookup : npqUtil::JoinTableField(V->VTableAlias(), Lookup);
                    GetFieldRefMask(Ref, Def.Caption, Def.Mask);
                    Def.ConsultFields = Lookup;
                    if (FreeText(Item->Operator())) {
                        Def.Mask.clear();
                    } else {
                        GetFieldRefControl(Ref, Def.CtrlType, Def.CtrlNameValues);
                    }
                } else {
                    Def.Caption = V->Caption();
                    Def.ConsultFields = V->Expression();
                    Def.CtrlType = V->CtrlType();
                    if (!FreeText(Item->Operator())) {
                        Def.Mask = V->Mask();
                        Def.CtrlNameValues = npqUtil::SplitTwoTextsToList(V->CtrlNames(), V->CtrlValues(), LineBreak);
                    }
                }
                Def.Visible = true;
                // Only the inclusion operator takes several values, so only it allows more than
                // one choice.
                Def.ConsultMultSelect = Item->Operator() == npqFilterInclusion;
                Def.ComboBoxStyle = csDropDownList;
                Def.ForceNew = true;
                const Integer Added = FParams->AddParam(Def);
                LastNew = FParams->Params(Added);
            }
        }
    }
    return true;
}

// Compiles the parameters, asks for their values and then builds the filter text. The order
// matters: the events and the screen need the compiled parameters, and BuildFilter needs the
// values entered.
bool TnpqPowerFilter::Build() {
    for (TnpqFilterValue* V : FValues) {
        if (V == nullptr) {
            continue;
        }
        for (TnpqFilterItem* Item : V->FFilters) {
            if (Item != nullptr) {
                Item->IsBuild = false;
            }
        }
    }
    CompileParams();
    // Runs before DisplayParams is read, so a handler can fill in the values and switch the screen
    // off.
    if (OnBeforeParams) {
        OnBeforeParams(this);
    }
    bool Ok = true;
    if (DisplayParams()) {
        // The screen is supplied from outside; without it the values asked for would be missing,
        // so the build stops here.
        if (!ParamScreen) {
            throw EnpqError(QStringLiteral("Erro: Tela de parâmetros não disponível"));
        }
        Ok = ParamScreen(FParams);
    }
    // Called after a cancelled screen as well, before the False answer.
    if (OnAfterParams) {
        OnAfterParams(this);
    }
    if (!Ok) {
        return false;
    }
    FTab = 0;
    try {
        Ok = BuildFilter(npqFilterWhere, true, QString());
    } catch (...) {
        // FTab goes back to 5 on failure too, so that the next use does not start from this
        // build's 0.
        FTab = 5;
        throw;
    }
    FTab = 5;
    return Ok;
}

// ---- Copies -------------------------------------------------------------------------------------

void TnpqPowerFilter::Assign(TPersistent* Source) {
    auto* From = dynamic_cast<TnpqPowerFilter*>(Source);
    // A source of another class is ignored. Copying onto itself has to stop here, because the next
    // step would clear the very columns to be copied.
    if (From == nullptr || From == this) {
        return;
    }
    ClearValues();
    if (IsDisplayParamsStored()) {
        FDisplayParams = From->DisplayParams();
    }
    for (const TnpqFilterValue* V : From->FValues) {
        if (V == nullptr || V->IsDeleted) {
            continue;
        }
        Integer Index = -1;
        TnpqFilterValue* Copy =
            AddValue(V->Position(), V->VTableAlias(), V->VFieldAlias(), Index, V->OwnExpression(), V->OwnDataType());
        // A column that this filter's query or model does not know is left out together with its
        // conditions.
        if (Copy == nullptr) {
            continue;
        }
        if (!V->FCaption.isEmpty()) {
            Copy->SetCaption(V->FCaption);
        }
        for (const TnpqFilterItem* Item : V->FFilters) {
            if (Item != nullptr && !Item->IsDeleted) {
                Copy->AddFilter(Item->Position(), Item->Operator(), Item->Filter(), Item->IsCompost(), Item->InWhere());
            }
        }
    }
    FParams->Assign(From->FParams);
}

// ---- Files and streams --------------------------------------------------------------------------

bool TnpqPowerFilter::SaveToFile(const QString& sFileName) {
    if (npqUtil::IsBlank(sFileName)) {
        return false;
    }
    // "abc" becomes "abc.nfl"; a name that contains a dot is used as given.
    const QString Name = sFileName.contains(u'.') ? sFileName : sFileName + QStringLiteral(".nfl");
    // The text is complete in memory before the file is touched, so an error while writing the
    // components leaves an existing file as it was.
    TBytesStream Bytes;
    const bool Result = SaveToStream(Bytes);
    if (Result) {
        ReplaceFileContents(Name, Bytes.Bytes());
    }
    return Result;
}

bool TnpqPowerFilter::SaveToStream(TStream& _AStream) {
    TMemoryStream Binary;
    rtl::WriteComponent(Binary, this);
    // The writer stops at the end of the stream, and the conversion reads from the current
    // position.
    Binary.Seek(0, soBeginning);
    rtl::ObjectBinaryToText(Binary, _AStream);
    return true;
}

bool TnpqPowerFilter::SaveToString(QString& _AString) {
    TBytesStream Text;
    SaveToStream(Text);
    // Latin-1 gives one character for each byte, and LoadFromString turns them back the same way,
    // so the text returns byte for byte.
    _AString = QString::fromLatin1(Text.Bytes());
    return true;
}

bool TnpqPowerFilter::LoadFromFile(const QString& sFileName) {
    if (npqUtil::IsBlank(sFileName)) {
        return false;
    }
    const std::unique_ptr<TFileStream> File = npqFiles::OpenExisting(sFileName);
    // OpenExisting has already shown the message when there is no file to read.
    return File != nullptr && LoadFromStream(*File);
}

bool TnpqPowerFilter::LoadFromStream(TStream& _AStream) {
    // The conversion error of a text that is not component text reaches the caller.
    TBytesStream Text(npqFiles::ReadAll(_AStream));
    TBytesStream Binary;
    rtl::ObjectTextToBinary(Text, Binary);
    try {
        TReadOptions Options;
        Options.RootClass = TnpqPowerFilter::StaticClass();
        Options.AllowClass = npqFilters::StreamClass;
        TReader Reader(Binary.Bytes());
        Reader.SetOptions(Options);
        // Reads into a temporary filter, freed on leaving the block. This one changes only in
        // Assign, so a read that fails part-way leaves its columns and parameters untouched.
        const std::unique_ptr<TComponent> Read(Reader.ReadRootComponent());
        auto* ReadFilter = dynamic_cast<TnpqPowerFilter*>(Read.get());
        if (ReadFilter == nullptr) {
            throw EnpqError(QStringLiteral("Erro: O conteúdo não é um filtro"));
        }
        Assign(ReadFilter);
        return true;
    } catch (const Exception& E) {
        npqUtil::ShowMessageDlg(E.Message(), mtError, TMsgDlgButtons{mbOK});
    } catch (const std::exception& E) {
        npqUtil::ShowMessageDlg(rtl::ExceptionMessage(E), mtError, TMsgDlgButtons{mbOK});
    }
    return false;
}

bool TnpqPowerFilter::LoadFromString(const QString& _AString) {
    TBytesStream Text(_AString.toLatin1());
    return LoadFromStream(Text);
}

void TnpqPowerFilter::LoadValue(TComponent* cValue) {
    npqNames::AttachStreamed(cValue, [&] {
        auto* Column = dynamic_cast<TnpqFilterValue*>(cValue);
        if (Column == nullptr) {
            throw EInvalidCast(WrongParent(cValue, this));
        }
        if (Column->Parent() != nullptr && Column->Parent() != this) {
            Column->Parent()->DetachValue(Column);
        }
        Column->SetParent(this);
        if (std::find(FValues.begin(), FValues.end(), Column) == FValues.end()) {
            FValues.push_back(Column);
        }
        // The column was appended without regard to its position, so the list may be out of order
        // until the next sort.
        ValuesChanged();
    });
}

void TnpqPowerFilter::LoadParams(TComponent* cParams) {
    npqNames::AttachStreamed(cParams, [&] {
        auto* Set = dynamic_cast<TnpqPowerParam*>(cParams);
        if (Set == nullptr) {
            throw EInvalidCast(WrongParent(cParams, this));
        }
        // The set already held stays as it is instead of being replaced by itself.
        if (Set == FParams) {
            return;
        }
        Set->SetParent(this);
        npqNames::HoldSlot(this, FParams, Set);
    });
}

void TnpqPowerFilter::DetachValue(TnpqFilterValue* Value) {
    // Removes the column from the list without freeing it: the caller is the column's own
    // destructor or a new holder. The places after it move up, so the index is dropped next.
    npqNames::Detach(FValues, Value);
    ValuesChanged();
}

void TnpqPowerFilter::GetChildren(const TGetChildProc& Proc, TComponent* /*Root*/) {
    for (TnpqFilterValue* V : FValues) {
        if (V != nullptr && !V->IsDeleted) {
            Proc(V);
        }
    }
    // The parameter set always exists, so it is written only when it holds something. It follows
    // the columns in the stream.
    if (FParams->HasParams()) {
        Proc(FParams);
    }
}

void TnpqPowerFilter::SetParentComponent(TComponent* Value) {
    // The holder's own LoadFilter puts the filter in its slot. Parents of other classes are
    // ignored here, where conditions and columns would raise.
    if (auto* Q = dynamic_cast<TnpqQuery*>(Value)) {
        Q->LoadFilter(this);
    } else if (auto* Model = dynamic_cast<TnpqModel*>(Value)) {
        Model->LoadFilter(this);
    }
}

// ---- Holders --------------------------------------------------------------------------------------

namespace npqFilters {

void PutFilter(TComponent* Holder, TnpqPowerFilter*& Slot, TnpqPowerFilter* Value) {
    // Null asks for a new empty filter, so the holder does not end up without one. The parent is
    // set before the source type.
    if (Value == nullptr) {
        Value = new TnpqPowerFilter(Holder);
        Value->SetParent(Holder);
        Value->SetSourceType(xfstReportTable);
    } else if (Value == Slot) {
        return;
    }
    Value->SetParent(Holder);
    npqNames::HoldSlot(Holder, Slot, Value);
}

void LoadFilter(TComponent* Holder, TnpqPowerFilter*& Slot, TComponent* cFilter) {
    npqNames::AttachStreamed(cFilter, [&] {
        // The class is checked before PutFilter, so a wrong component raises while the holder
        // still has its present filter.
        auto* Filter = dynamic_cast<TnpqPowerFilter*>(cFilter);
        if (Filter == nullptr) {
            throw EInvalidCast(WrongParent(cFilter, Holder));
        }
        PutFilter(Holder, Slot, Filter);
    });
}

}  // namespace npqFilters
