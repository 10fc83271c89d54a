/*
 * Holds a report definition: its selections, parameter set, order, page and labels, with the links
 * to a data model and a dataset. Parameter set and order exist from construction on and are
 * replaced when a stream brings others, while the first selection is added when it is first needed
 * or after loading. PostType chooses which parts are copied and streamed. Lookups raise an error
 * or return an empty result depending on ShowError, which internal callers silence for a moment
 * with TnpqQuietLookup. The SQL helpers at the end work on the current selection, FQueryIndex, and
 * append their lines to FSQL.
 */
#include "query/npqClass/npqPowerQuery.h"

#include <algorithm>
#include <utility>

#include "platform/classes/Filer.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/FormatSettings.h"
#include "query/npqClass/npqJoins.h"
#include "viewer/npqUtil.h"
#include "viewer/npqWords.h"

namespace {

// Registration runs while the program starts, before a definition is streamed, so the reader can
// create these classes by name. The variable exists just to trigger it.
[[maybe_unused]] const bool ClassesRegistered =
    (RegisterClasses({TnpqPowerQuery::StaticClass(), TnpqPowerParam::StaticClass(), TnpqParamItem::StaticClass()}),
     true);

}  // namespace

TARNEX_IMPLEMENT_CLASS(TnpqPowerQuery) {
    P.Component("DataModel", &TnpqPowerQuery::DataModel, &TnpqPowerQuery::SetDataModel);
    P.Component("DataQuery", &TnpqPowerQuery::DataQuery, &TnpqPowerQuery::SetDataQuery);
    // A property equal to its declared default is not written, so this default and the one of
    // ShowErrorEmptyQuery must agree with the values a new object starts with.
    P.Boolean("DisplayParams", &TnpqPowerQuery::DisplayParams, &TnpqPowerQuery::SetDisplayParams).Default(true);
    P.Object("Page", &TnpqPowerQuery::Page, &TnpqPowerQuery::SetPage).Stored(&TnpqPowerQuery::IsPageStored);
    P.Event("OnBeforeParams", &TnpqPowerQuery::OnBeforeParams);
    P.Event("OnAfterParams", &TnpqPowerQuery::OnAfterParams);
    P.Event("OnBeforeQuery", &TnpqPowerQuery::OnBeforeQuery);
    P.Event("OnAfterQuery", &TnpqPowerQuery::OnAfterQuery);
    P.Event("OnPegarTipoPadrao", &TnpqPowerQuery::OnPegarTipoPadrao);
    P.Event("OnListaValueParamsSeparador", &TnpqPowerQuery::OnListaValueParamsSeparador);
    P.String("DllName", &TnpqPowerQuery::DllName, &TnpqPowerQuery::SetDllName);
    P.String("DllNameSource", &TnpqPowerQuery::DllNameSource, &TnpqPowerQuery::SetDllNameSource);
    P.Boolean("ShowErrorEmptyQuery", &TnpqPowerQuery::ShowErrorEmptyQuery, &TnpqPowerQuery::SetShowErrorEmptyQuery)
        .Default(true);
}

TnpqPowerQuery::TnpqPowerQuery(TComponent* AOwner)
    : TComponent(AOwner),
      FPage(std::make_unique<TnpqPage>()),
      FLabels(std::make_unique<TnpqLabels>()),
      FSQL(std::make_unique<TStringList>()) {
    // No selection is created here; FQueries stays empty until GetQueryCount, AddQuery,
    // AttachQuery or Loaded puts one in.
    PostTypeAll();
    NewParams();
    NewOrderBy();
    ResetLocale();
}

// Selections, order and parameter set are held by plain pointers and must be released by hand;
// page, labels and SQL text are smart pointers and go by themselves.
TnpqPowerQuery::~TnpqPowerQuery() {
    npqNames::FreeAll(FQueries);
    npqNames::FreeSlot(this, FOrderBy);
    npqNames::FreeSlot(this, FParams);
}

// Called at construction and again when the set in use is freed elsewhere. FileNew, Assign and
// GetChildren use FParams without a null test and count on this.
void TnpqPowerQuery::NewParams() {
    npqNames::HoldSlot(this, FParams, new TnpqPowerParam());
    FParams->SetParent(this);
}

void TnpqPowerQuery::NewOrderBy() {
    npqNames::HoldSlot(this, FOrderBy, new TnpqPowerOrderBy());
    FOrderBy->SetParent(this);
}

// Takes date order and separators from the running program's settings. Values read from a stream
// replace them until Loaded calls this again.
void TnpqPowerQuery::ResetLocale() {
    const TFormatSettings& Settings = rtl::FormatSettings();
    FDateOrder = static_cast<Byte>(npqUtil::GetDateOrder());
    FDateSeparator = Settings.DateSeparator;
    FDecimalSeparator = Settings.DecimalSeparator;
}

void TnpqPowerQuery::PostTypeAll() {
    PostType = TnpqPostTypes{npqpstPage, npqpstQuery, npqpstParam, npqpstOrderBy, npqpstReport, npqpstFilter};
}

void TnpqPowerQuery::RaiseAttach(const QString& Cause) {
    npqNames::RaiseAttach(Cause);
}

// ---- Selections ---------------------------------------------------------------------------------

Integer TnpqPowerQuery::GetQueryCount() {
    // Counting may change the definition: an empty one first receives the selection "Step_1", so
    // index 0 is there for callers who ask for it.
    if (FQueries.empty()) {
        AddQuery(QStringLiteral("Step_1"));
    }
    return static_cast<Integer>(FQueries.size());
}

// An index out of range raises an error while ShowError is on and gives false while it is off. A
// negative index is settled without calling GetQueryCount, which could add a selection.
bool TnpqPowerQuery::IsQueryIndex(Integer iIndex) {
    if (iIndex >= 0 && iIndex < GetQueryCount()) {
        return true;
    }
    if (ShowError) {
        throw EnpqError(QStringLiteral("Erro: Índice de seleção [%1] não existe").arg(iIndex));
    }
    return false;
}

TnpqQuery* TnpqPowerQuery::GetQueries(Integer Index) {
    // Null comes back only with ShowError off; callers that silence the lookup must test for it.
    return IsQueryIndex(Index) ? FQueries[static_cast<std::size_t>(Index)] : nullptr;
}

void TnpqPowerQuery::SetQueries(Integer Index, TnpqQuery* Value) {
    if (!IsQueryIndex(Index) || FQueries[static_cast<std::size_t>(Index)] == Value) {
        return;
    }
    // The callback detaches a selection from the definition it belongs to, so that it does not
    // stay in two lists.
    npqNames::ReplaceAt(FQueries, static_cast<std::size_t>(Index), Value, this,
                        [](TnpqQuery* Item) { Item->PowerQuery()->DetachQuery(Item); });
}

Integer TnpqPowerQuery::AddQuery(const QString& sQueryName) {
    // The name is cut before the comparison, so two long names that become equal by the cut count
    // as duplicates. Selections marked deleted are compared too and keep their names taken.
    const QString Name = npqNames::Cut(sQueryName);
    for (const TnpqQuery* Q : FQueries) {
        if (Q != nullptr && npqNames::Same(Q->QueryName(), Name)) {
            throw Exception(QStringLiteral("Erro: Já existe a seleção [%1].").arg(Name));
        }
    }
    auto Query = std::make_unique<TnpqQuery>();
    Query->SetParent(this);
    Query->SetQueryName(Name);
    try {
        FQueries.push_back(Query.get());
    } catch (const std::exception&) {
        // The selection is still held by the smart pointer here. It loses its parent first and is
        // then freed on return, and the caller gets -1 in place of an index.
        Query->SetParent(nullptr);
        npqUtil::ShowMessageDlg(QStringLiteral("Erro: Não foi possível adicionar a seleção [%1] ").arg(Name), mtError,
                                TMsgDlgButtons{mbOK});
        return -1;
    }
    // From here on the list holds the selection, so the smart pointer must let go of it.
    Query.release();
    return static_cast<Integer>(FQueries.size()) - 1;
}

void TnpqPowerQuery::DeleteQuery(Integer Index) {
    // The first selection cannot be removed, which leaves the definition with at least one.
    if (Index == 0) {
        throw Exception(QStringLiteral("Não é possível excluir a seleção [0] %1").arg(Queries(0)->Name()));
    }
    if (!IsQueryIndex(Index)) {
        return;
    }
    TnpqQuery* Query = FQueries[static_cast<std::size_t>(Index)];
    // The selection leaves the list before it is freed, so FQueries holds no dead pointer and
    // DetachQuery can correct the current index.
    DetachQuery(Query);
    Query->SetParent(nullptr);
    delete Query;
}

Integer TnpqPowerQuery::IndexOfQuery(const TnpqQuery* AQuery) const {
    const auto It = std::find(FQueries.begin(), FQueries.end(), AQuery);
    return It == FQueries.end() ? -1 : static_cast<Integer>(It - FQueries.begin());
}

Integer TnpqPowerQuery::GetQueryIndex(const QString& AQueryName) {
    return GetQueryAliasIndex(AQueryName, false);
}

// With AIsDeleted true, selections marked deleted are found as well; with false they are passed
// over. An unknown name raises an error or gives -1, depending on ShowError. Unlike GetQueryCount,
// the search adds no selection.
Integer TnpqPowerQuery::GetQueryAliasIndex(const QString& AAlias, bool AIsDeleted) {
    for (std::size_t I = 0; I < FQueries.size(); ++I) {
        const TnpqQuery* Q = FQueries[I];
        if (Q != nullptr && (AIsDeleted || !Q->IsDeleted) && npqNames::Same(Q->QueryName(), AAlias)) {
            return static_cast<Integer>(I);
        }
    }
    if (ShowError) {
        throw EnpqError(QStringLiteral("Erro: Seleção [%1] não existe").arg(AAlias));
    }
    return -1;
}

// Turns a name such as "Step_2.Total" into the position of the selection and of its column. A name
// without a selection part refers to selection 0. If the selection is not found quietly, both
// results are -1.
void TnpqPowerQuery::GetQueryValueIndex(const QString& AAlias, Integer& ATab, Integer& AFld) {
    QString Tab;
    QString Fld;
    npqUtil::SplitTableField(AAlias, Tab, Fld);
    ATab = Tab.isEmpty() ? 0 : GetQueryIndex(Tab);
    AFld = -1;
    TnpqQuery* Query = nullptr;
    {
        // The inner block ends the quiet period before ShowError is read again below; otherwise
        // that test would see the silenced switch.
        TnpqQuietLookup Quiet(ShowError);
        Query = ATab >= 0 ? GetQueries(ATab) : nullptr;
    }
    if (Query == nullptr) {
        return;
    }
    // The definition's switch holds for the column lookup as well.
    if (ShowError) {
        AFld = Query->GetValueAliasIndex(Fld);
    } else {
        TnpqQuietLookup Quiet(Query->ShowError);
        AFld = Query->GetValueAliasIndex(Fld);
    }
}

void TnpqPowerQuery::ListQueries(TStrings* AList, TnpqSelectTypes ASelectType) {
    AList->Clear();
    for (const TnpqQuery* Q : FQueries) {
        // An empty set of types means no restriction. Selections marked deleted are listed too.
        if (Q != nullptr && (ASelectType.Empty() || ASelectType.Contains(Q->SelectType()))) {
            AList->Add(Q->QueryName());
        }
    }
}

void TnpqPowerQuery::CopyOrderByToQuery(Integer AQueryIndex) {
    if (TnpqQuery* Query = Queries(AQueryIndex)) {
        Query->OrderBy()->Assign(FOrderBy);
    }
}

// Takes over a selection that a stream or another definition brings. The limit is tested before
// anything moves, so a refused selection stays with its former definition.
void TnpqPowerQuery::AttachQuery(TnpqQuery* AQuery) {
    npqNames::AttachStreamed(AQuery, [&] {
        if (static_cast<Integer>(FQueries.size()) >= npqDefinitionMaxQueries) {
            throw EnpqError(QStringLiteral("Erro: A definição tem mais de %1 seleções").arg(npqDefinitionMaxQueries));
        }
        if (TnpqPowerQuery* Other = AQuery->PowerQuery(); Other != nullptr && Other != this) {
            Other->DetachQuery(AQuery);
        }
        AQuery->SetParent(this);
        // Attaching a selection that is already in the list must not enter it twice, as FreeAll
        // would then meet the same pointer two times.
        if (std::find(FQueries.begin(), FQueries.end(), AQuery) == FQueries.end()) {
            FQueries.push_back(AQuery);
        }
    });
}

void TnpqPowerQuery::AttachParams(TnpqPowerParam* AParams) {
    npqNames::AttachStreamed(AParams, [&] {
        // The set already in the slot needs no replacing, and putting it in again could release
        // the very object being attached.
        if (AParams == FParams) {
            return;
        }
        AParams->SetParent(this);
        npqNames::HoldSlot(this, FParams, AParams);
    });
}

void TnpqPowerQuery::AttachOrderBy(TnpqPowerOrderBy* AOrderBy) {
    npqNames::AttachStreamed(AOrderBy, [&] {
        if (AOrderBy == FOrderBy) {
            return;
        }
        AOrderBy->SetParent(this);
        npqNames::HoldSlot(this, FOrderBy, AOrderBy);
    });
}

void TnpqPowerQuery::AttachParamItem(TnpqParamItem* AItem) {
    // A single parameter belongs inside a parameter set, so placing one directly under the
    // definition is refused.
    npqNames::RaiseAttach(npqNames::WrongParent(AItem, this));
}

// Removes the selection from the list without freeing it, so the caller decides what becomes of
// it. A selection not in the list is ignored.
void TnpqPowerQuery::DetachQuery(TnpqQuery* AQuery) {
    const Integer Index = IndexOfQuery(AQuery);
    if (Index < 0) {
        return;
    }
    FQueries.erase(FQueries.begin() + Index);
    // The current selection stays current; when it is the one that goes, the one before it is.
    if (Index < FQueryIndex || (Index == FQueryIndex && FQueryIndex > 0)) {
        --FQueryIndex;
    }
}

// ---- Links --------------------------------------------------------------------------------------

void TnpqPowerQuery::SetDataModel(TnpqModel* Value) {
    SetReference(FDataModel, Value);
}

void TnpqPowerQuery::SetDataQuery(TDataSet* Value) {
    // A dataset that carries no SQL is refused with a message and the former link stays. Null
    // passes the test and clears the link.
    if (Value != nullptr && npqUtil::GetDataSetSQL(Value) == nullptr) {
        npqUtil::ShowMessageDlg(QStringLiteral("Erro: %1 não é um componente de Seleção válido").arg(Value->Name()),
                                mtError, TMsgDlgButtons{mbOK});
        return;
    }
    SetReference(FDataQuery, Value);
}

// In cursor mode the filter belongs to the data model, otherwise to the current selection. Null is
// a normal answer when neither is there, so the lookup is silenced and raises no error.
TnpqPowerFilter* TnpqPowerQuery::GetFilter() {
    if (FUseTable == nrwCursor) {
        return FDataModel != nullptr ? FDataModel->Filter() : nullptr;
    }
    TnpqQuery* Query = nullptr;
    {
        TnpqQuietLookup Quiet(ShowError);
        Query = GetQueries(FQueryIndex);
    }
    return Query != nullptr ? Query->Filter() : nullptr;
}

// Chooses its target as GetFilter does, and drops the value without an error when there is no
// model or selection to take it.
void TnpqPowerQuery::SetFilter(TnpqPowerFilter* Value) {
    if (FUseTable == nrwCursor) {
        if (FDataModel != nullptr) {
            FDataModel->SetFilter(Value);
        }
        return;
    }
    TnpqQuery* Query = nullptr;
    {
        TnpqQuietLookup Quiet(ShowError);
        Query = GetQueries(FQueryIndex);
    }
    if (Query != nullptr) {
        Query->SetFilter(Value);
    }
}

void TnpqPowerQuery::SetUseTable(TnrwType Value) {
    FUseTable = Value;
}

void TnpqPowerQuery::Notification(TComponent* AComponent, TOperation Operation) {
    if (Operation == opRemove) {
        if (AComponent == FDataModel) {
            FDataModel = nullptr;
        }
        if (AComponent == FDataQuery) {
            FDataQuery = nullptr;
        }
    }
    // Both answers are stored now because the pointers are cleared before the inherited call,
    // after which the comparison would no longer recognise the freed object.
    const bool ParamsGone = Operation == opRemove && AComponent == FParams;
    const bool OrderByGone = Operation == opRemove && AComponent == FOrderBy;
    if (ParamsGone) {
        FParams = nullptr;
    }
    if (OrderByGone) {
        FOrderBy = nullptr;
    }
    inherited::Notification(AComponent, Operation);
    // A set or order freed elsewhere (a child that failed to read) leaves an empty one.
    if (ParamsGone) {
        // The replacement waits until the inherited handling of the removal is finished, so the
        // new set is not created in the middle of it.
        NewParams();
    }
    if (OrderByGone) {
        NewOrderBy();
    }
}

// ---- Operations of the report class -------------------------------------------------------------

bool TnpqPowerQuery::PrintReport(bool /*bShowDialog*/, Integer /*iFirstPage*/, Integer /*iLastPage*/) {
    return false;
}

bool TnpqPowerQuery::ExportReport(const QString& /*sFileName*/, const QString& /*sPassword*/,
                                  bool /*_APodeExportar*/) {
    return false;
}

bool TnpqPowerQuery::FileOpen(const QString& /*sFileName*/) {
    return false;
}

bool TnpqPowerQuery::FileSave() {
    return false;
}

bool TnpqPowerQuery::HasMemo() {
    return false;
}

bool TnpqPowerQuery::FileNew() {
    FPage->SetDefaults();
    FLabels->SetDefaults();
    FParams->Clear();
    FOrderBy->Clear();
    // The loop runs backwards so that erasing an entry does not shift those still to be visited.
    // Selection 0 is emptied but kept, and the others are freed.
    for (Integer I = static_cast<Integer>(FQueries.size()) - 1; I >= 0; --I) {
        TnpqQuery* Query = FQueries[static_cast<std::size_t>(I)];
        Query->ClearTables();
        Query->ClearJoins();
        Query->ClearValues();
        if (I > 0) {
            FQueries.erase(FQueries.begin() + I);
            Query->SetParent(nullptr);
            delete Query;
        }
    }
    FQueryIndex = 0;
    return true;
}

// Without a handler the result is a default-constructed value.
TnTipoPreenchimento TnpqPowerQuery::PegarTipoPadrao() {
    TnTipoPreenchimento Result;
    if (OnPegarTipoPadrao) {
        Result = OnPegarTipoPadrao(this);
    }
    return Result;
}

// ---- Copy and streams ---------------------------------------------------------------------------

void TnpqPowerQuery::Assign(TPersistent* Source) {
    auto* From = dynamic_cast<TnpqPowerQuery*>(Source);
    if (From == nullptr) {
        inherited::Assign(Source);
        return;
    }
    // Copying onto itself must stop here, because the selection part below deletes entries that it
    // would then try to read.
    if (From == this) {
        return;
    }
    FUseTable = From->FUseTable;
    ReportName = From->ReportName;
    FDllName = From->FDllName;
    FDllNameSource = From->FDllNameSource;
    // The PostType of the receiving definition decides what is copied, not that of the source.
    // Labels and the links to model and dataset stay the receiver's own.
    if (PostType.Contains(npqpstPage)) {
        FPage->Assign(From->FPage.get());
    }
    if (PostType.Contains(npqpstParam)) {
        FParams->Assign(From->FParams);
    }
    if (PostType.Contains(npqpstOrderBy)) {
        FOrderBy->Assign(From->FOrderBy);
    }
    if (PostType.Contains(npqpstQuery)) {
        // Only selection 0 survives, and the copy then fills the list by position. For a source
        // with three selections, positions 1 and 2 are added under the names "2" and "3" before
        // their contents are assigned.
        for (Integer I = static_cast<Integer>(FQueries.size()) - 1; I >= 1; --I) {
            TnpqQuery* Query = FQueries[static_cast<std::size_t>(I)];
            FQueries.erase(FQueries.begin() + I);
            Query->SetParent(nullptr);
            delete Query;
        }
        for (std::size_t I = 0; I < From->FQueries.size(); ++I) {
            if (I >= FQueries.size()) {
                AddQuery(QString::number(I + 1));
            }
            FQueries[I]->Assign(From->FQueries[I]);
        }
    }
}

// Decides what a saved definition contains. Selections marked deleted are left out, and in
// nrwOnlyDLL mode so are all the others. A parameter set without parameters is not written;
// reading then keeps the empty one from the constructor.
void TnpqPowerQuery::GetChildren(const TGetChildProc& Proc, TComponent* /*Root*/) {
    if (PostType.Contains(npqpstQuery) && FUseTable != nrwOnlyDLL) {
        for (TnpqQuery* Q : FQueries) {
            if (Q != nullptr && !Q->IsDeleted) {
                Proc(Q);
            }
        }
    }
    if (PostType.Contains(npqpstParam) && FParams->HasParams()) {
        Proc(FParams);
    }
}

void TnpqPowerQuery::Loaded() {
    inherited::Loaded();
    // A definition saved without selections still gets one, under the same name that GetQueryCount
    // uses.
    if (FQueries.empty()) {
        AddQuery(QStringLiteral("Step_1"));
    }
    // Date order and separators read from the stream apply while loading; afterwards the program's
    // own settings hold again.
    ResetLocale();
}

// Streams the three locale values outside the published properties. Reading fills the fields, but
// writing stores the program's present setting and happens only when the field differs from it, so
// a definition whose fields match the current locale writes none of them.
void TnpqPowerQuery::DefineProperties(TFiler* Filer) {
    inherited::DefineProperties(Filer);
    const TFormatSettings& Settings = rtl::FormatSettings();
    const Integer LocaleOrder = npqUtil::GetDateOrder();
    Filer->DefineProperty(
        QStringLiteral("DateOrder"),
        [this](TReader& Reader) { FDateOrder = static_cast<Byte>(Reader.ReadInteger()); },
        [LocaleOrder](TWriter& Writer) { Writer.WriteInteger(LocaleOrder); }, FDateOrder != LocaleOrder);
    const QChar DateSeparator = Settings.DateSeparator;
    Filer->DefineProperty(
        QStringLiteral("DateSeparator"), [this](TReader& Reader) { FDateSeparator = Reader.ReadChar(); },
        [DateSeparator](TWriter& Writer) { Writer.WriteWideChar(DateSeparator); }, FDateSeparator != DateSeparator);
    const QChar DecimalSeparator = Settings.DecimalSeparator;
    Filer->DefineProperty(
        QStringLiteral("DecimalSeparator"), [this](TReader& Reader) { FDecimalSeparator = Reader.ReadChar(); },
        [DecimalSeparator](TWriter& Writer) { Writer.WriteWideChar(DecimalSeparator); },
        FDecimalSeparator != DecimalSeparator);
}

// ---- SQL helpers shared with the filters ----------------------------------------------------------

namespace {

QString QuoteForModel(const TnpqModel* Model, const QString& Name) {
    // Names are quoted only when a model is linked and has VerifyNames on; otherwise they pass
    // through as they are.
    return Model != nullptr && Model->VerifyNames ? npqWords::QuoteKeyword(Name, Model->NameQuote) : Name;
}

}  // namespace

// Replaces a table alias and a field alias by the names to write in SQL. Both arguments change
// together at the end, so on false they still hold what the caller passed.
bool TnpqPowerQuery::ResolveFieldNames(QString& ATableAlias, QString& AFieldAlias) {
    TnpqQuery* Query = nullptr;
    {
        TnpqQuietLookup Quiet(ShowError);
        Query = GetQueries(FQueryIndex);
    }
    if (Query == nullptr) {
        return false;
    }
    const TnpqTable* Table = nullptr;
    {
        TnpqQuietLookup Quiet(Query->ShowError);
        const Integer T = Query->GetTableAliasIndex(ATableAlias);
        Table = T >= 0 ? Query->Tables(T) : nullptr;
    }
    if (Table == nullptr) {
        return false;
    }
    const TnpqField* Field = nullptr;
    // An exception from the field search is treated as not found, so the caller sees the same
    // false as for an unknown table.
    try {
        const Integer F = Table->GetFieldAliasIndex(AFieldAlias);
        Field = F >= 0 ? Table->Fields(F) : nullptr;
    } catch (const Exception&) {
        Field = nullptr;
    }
    if (Field == nullptr) {
        return false;
    }
    ATableAlias = QuoteForModel(FDataModel, Table->TableAliasEx());
    AFieldAlias = QuoteForModel(FDataModel, Field->FieldName());
    return true;
}

QString TnpqPowerQuery::QuotedTableAlias(const QString& ATableAlias) {
    if (ATableAlias.isEmpty()) {
        return QString();
    }
    TnpqQuery* Query = nullptr;
    {
        TnpqQuietLookup Quiet(ShowError);
        Query = GetQueries(FQueryIndex);
    }
    if (Query == nullptr) {
        return QString();
    }
    // The guard lasts to the end of the method, so an unknown alias gives an empty text and not an
    // error.
    TnpqQuietLookup Quiet(Query->ShowError);
    const Integer T = Query->GetTableAliasIndex(ATableAlias);
    return T >= 0 ? QuoteForModel(FDataModel, Query->Tables(T)->TableAliasEx()) : QString();
}

// Appends the join conditions of the current selection to FSQL as one parenthesised group and
// returns how many were written. At zero nothing is added, not even the word WHERE, so the caller
// needs the count to know whether the next condition starts the clause.
Integer TnpqPowerQuery::BuildWhereJoins(bool bStart) {
    TnpqQuery* Query = nullptr;
    {
        TnpqQuietLookup Quiet(ShowError);
        Query = GetQueries(FQueryIndex);
    }
    if (Query == nullptr) {
        return 0;
    }
    // The opening text is used for the first condition alone. Two pairs give one line starting
    // with WHERE ( or OR ( and a second starting with AND, which ends in the closing parenthesis;
    // the result is 2.
    QString Line = bStart ? QStringLiteral("   WHERE (") : QStringLiteral("      OR (");
    Integer Count = 0;
    for (Integer J = 0; J < Query->JoinCount(); ++J) {
        const TnpqJoin* Join = Query->Joins(J);
        if (Join == nullptr || Join->IsDeleted || Join->IsBuilder || Join->IsIgnored) {
            continue;
        }
        for (Integer P = 0; P < Join->FieldCount(); ++P) {
            const TnpqJoinField* Pair = Join->Fields(P);
            if (Pair == nullptr || Pair->IsDeleted) {
                continue;
            }
            // Local copies are needed because ResolveFieldNames overwrites its arguments, and the
            // join must keep its aliases.
            QString LeftTable = Join->LeftTableAlias();
            QString LeftField = Pair->LeftFieldAlias();
            QString RightTable = Join->RightTableAlias();
            QString RightField = Pair->RightFieldAlias();
            if (!ResolveFieldNames(LeftTable, LeftField) || !ResolveFieldNames(RightTable, RightField)) {
                // A name that cannot be resolved ends the group here. The parenthesis is closed so
                // that the lines already written stay balanced, and their number is returned.
                if (Count > 0) {
                    FSQL->Put(FSQL->Count() - 1, FSQL->Strings(FSQL->Count() - 1) + u')');
                }
                return Count;
            }
            FSQL->Add(Line + LeftTable + u'.' + LeftField + npqUtil::GetComparisonOperators(Pair->JoinOper()) +
                      RightTable + u'.' + RightField);
            Line = QStringLiteral("     AND ");
            ++Count;
        }
    }
    if (Count > 0) {
        // Which condition comes last is known only after the loop, so the parenthesis is added to
        // the final line afterwards.
        FSQL->Put(FSQL->Count() - 1, FSQL->Strings(FSQL->Count() - 1) + u')');
    }
    return Count;
}
