#pragma once
// Selections of a definition: a TnpqQuery is a schema whose tables (TnpqQueryTable) stand for
// tables of the definition's data model, with its output columns (TnpqQueryValue), its sort
// orders, the names of the selections united with it, its own SQL text and its dataset.
//
//   TnpqQuery* Q = Definition.Queries(0);
//   Q->AddTable("CLIENTES", "Cli");                  // binds to the model table of alias CLIENTES
//   Q->AddValue("Cli", "NOME", "");                   // column "Nome" with the field's settings
//   Q->AddValue("", "A+B", "TOTAL");                  // free expression "Total"
//
// Removal is soft: a removed table takes its columns with it (they stay counted and keep their
// Position, but are no longer found, listed, copied or streamed).
#include <QString>
#include <memory>
#include <vector>

#include "platform/classes/Component.h"
#include "platform/classes/StringList.h"
#include "platform/db/DB.h"
#include "platform/rtl/Types.h"
#include "query/npqClass/npqNames.h"
#include "query/npqClass/npqOrderBy.h"
#include "query/npqClass/npqSchema.h"
#include "query/npqClass/npqTables.h"
#include "viewer/npqUtil.h"

class TDataSet;
class TnpqModel;
class TnpqPowerFilter;
class TnpqPowerQuery;
class TnpqQuery;
class TStrings;

TARNEX_ENUM(TnpqQueryType, npqSelect, npqInsert, npqUpdate, npqDelete, npqCreate, npqTabulate, npqScript)
TARNEX_ENUM(TnpqSelectType, npqsSelect, npqsSelectDistinct, npqsSubQuery, npqsSubQueryDistinct)
using TnpqSelectTypes = TSet<TnpqSelectType>;

// One output column of a selection.
class TnpqQueryValue : public TComponent {
    TARNEX_CLASS(TnpqQueryValue, TComponent)
public:
    // The owner is not kept: the selection frees its columns.
    explicit TnpqQueryValue(TComponent* AOwner = nullptr);
    // A column still in a selection's list leaves it.
    ~TnpqQueryValue() override;

    TnpqQuery* Parent() const { return FParent; }
    void SetParent(TnpqQuery* Value) { FParent = Value; }

    const QString& ValueAlias() const { return FValueAlias; }
    // Blank: EnpqError "Erro: Cabeçalho não pode ser em branco", the old alias kept. Cut to 128.
    void SetValueAlias(const QString& Value);
    const QString& TableAlias() const { return FTableAlias; }
    void SetTableAlias(const QString& Value) { FTableAlias = npqNames::Cut(Value); }
    const QString& Expression() const { return FExpression; }
    void SetExpression(const QString& Value) { FExpression = Value; }
    TnpqShow Show() const { return FShow; }
    void SetShow(TnpqShow Value) { FShow = Value; }
    TnpqSort Sort() const { return FSort; }
    void SetSort(TnpqSort Value) { FSort = Value; }
    const QString& Mask() const { return FMask; }
    void SetMask(const QString& Value) { FMask = Value; }
    TFieldType DataType() const { return FDataType; }
    void SetDataType(TFieldType Value) { FDataType = Value; }
    Word Width() const { return FWidth; }
    void SetWidth(Word Value) { FWidth = Value; }
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value) { FAlignment = Value; }
    Integer Position() const { return FPosition; }
    void SetPosition(Integer Value) { FPosition = Value; }
    // The caption, or the alias while it is empty (so a saved column always has one).
    QString GetCaption() const { return FCaption.isEmpty() ? FValueAlias : FCaption; }
    void SetCaption(const QString& Value) { FCaption = Value; }
    const QString& CtrlNames() const { return FCtrlNames; }
    void SetCtrlNames(const QString& Value) { FCtrlNames = Value; }
    const QString& CtrlValues() const { return FCtrlValues; }
    void SetCtrlValues(const QString& Value) { FCtrlValues = Value; }
    // Shown in the output: Show below npqHide.
    bool IsShown() const { return FShow < npqHide; }

    // The SQL alias of the column's table (the selection's alias lookup, with its error).
    QString TableAliasEx() const;

    Integer TableIndex = -1;
    Integer FieldIndex = -1;
    bool IsDeleted = false;
    bool ShowError = true;

    // Read from a stream inside a selection, the column joins it.
    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* Value) override;

private:
    TnpqQuery* FParent = nullptr;
    QString FCtrlNames;
    QString FCtrlValues;
    QString FValueAlias;
    QString FTableAlias;
    QString FCaption;
    QString FExpression;
    TnpqShow FShow = npqShow;
    TnpqSort FSort = npqSortNone;
    QString FMask;
    TAlignment FAlignment = taLeftJustify;
    TFieldType FDataType = ftString;
    Word FWidth = 25;
    Integer FPosition = 0;
};

// A table of a selection: the data-model table whose alias is this table's TableName answers
// every field question. Unbound until first asked; a failed binding is tried again next time.
class TnpqQueryTable : public TnpqTable {
    TARNEX_CLASS(TnpqQueryTable, TnpqTable)
public:
    explicit TnpqQueryTable(TComponent* AOwner = nullptr) : TnpqTable(AOwner) {}

    // Binds the table (when not yet) and answers whether it is bound.
    bool SetupTable() const;
    // Index of the data-model table, -1 while unbound.
    Integer ModelTableIndex() const { return FTableIndex; }
    // Forgets the binding, so the next use binds again (after the model's tables were replaced).
    void UnbindTable() const {
        FTableIndex = -1;
        FDataModel = nullptr;
    }
    TnpqTable* ModelTable() const;

    Integer GetFieldCount() const override;
    TnpqField* GetFields(Integer Index) const override;
    void SetFields(Integer Index, TnpqField* Value) override;
    QString GetDatabaseName() const override;
    void SetDatabaseName(const QString& Value) override;
    bool IsFieldIndex(Integer Index) const override;
    bool GetIsPersistent() const override;
    bool GetIsView() const override;
    TnpqField* Field(const QString& sFieldAlias) const override;
    TnpqField* FieldByName(const QString& sFieldName) const override;
    TnpqField* FieldByAlias(const QString& sFieldAlias) const override;
    Integer GetFieldNameIndex(const QString& sFieldName) const override;
    Integer GetFieldAliasIndex(const QString& sFieldAlias) const override;
    // A query table has no fields of its own: these do nothing (CreateField answers -1).
    void LoadField(TComponent* cField) override;
    Integer CreateField(const QString& sFieldName, const QString& sFieldAlias, TFieldType ftDataType,
                        Integer iDataSize) override;
    void ClearFields() override;
    // "s" + the selection's index in its definition + "_" + TableAlias, cut to 128.
    QString TableAliasEx() const override;

    // Read from a stream inside a selection, the table joins it.
    void SetParentComponent(TComponent* Value) override;
    void DetachField(TnpqField* Field) override;

private:
    mutable Integer FTableIndex = -1;
    mutable TnpqModel* FDataModel = nullptr;
};

// One selection of a definition.
class TnpqQuery : public TnpqSchema {
    TARNEX_CLASS(TnpqQuery, TnpqSchema)
public:
    // The owner is not kept: the definition frees its selections.
    explicit TnpqQuery(TComponent* AOwner = nullptr);
    ~TnpqQuery() override;

    // The definition holding this selection (nullptr when it stands alone).
    TnpqPowerQuery* PowerQuery() const;
    // The definition's data model, else nullptr.
    TnpqModel* DataModel() const;

    const QString& QueryName() const { return FQueryName; }
    // Cut to 128 characters.
    void SetQueryName(const QString& Value) { FQueryName = npqNames::Cut(Value); }
    TnpqQueryType QueryType() const { return FQueryType; }
    void SetQueryType(TnpqQueryType Value) { FQueryType = Value; }
    TnpqSelectType SelectType() const { return FSelectType; }
    void SetSelectType(TnpqSelectType Value) { FSelectType = Value; }
    TStrings* Unions() const { return FUnions.get(); }
    void SetUnions(TStrings* Value) { FUnions->Assign(*Value); }
    TStrings* SQL() const { return FSQL.get(); }
    void SetSQL(TStrings* Value) { FSQL->Assign(*Value); }
    TnpqPowerOrderBy* OrderBy() const { return FOrderBy; }
    // The selection's filter (owned; freed elsewhere, an empty one takes its place).
    TnpqPowerFilter* Filter() const { return FFilter; }
    // Value becomes the selection's filter; the one it replaces is freed.
    void SetFilter(TnpqPowerFilter* Value);

    bool IsDeleted = false;

    // ---- Columns ----
    // Columns, removed ones included.
    Integer ValueCount() const { return static_cast<Integer>(FValues.size()); }
    Integer GetValueCount() const { return ValueCount(); }
    // Plain list access, no index check.
    TnpqQueryValue* Values(Integer Index) const { return FValues[static_cast<std::size_t>(Index)]; }
    TnpqQueryValue* GetValues(Integer Index) const { return Values(Index); }
    void SetValues(Integer Index, TnpqQueryValue* Value);
    // Frees every column, then empties the sort orders.
    void ClearValues();
    // Adds a column: a field of a table of the selection (its settings from the data model) or,
    // with no table alias, a free expression. The alias is made unique. -1 when refused.
    virtual Integer AddValue(const QString& sTableAlias, const QString& sExpression, const QString& sValueAlias);
    // First live column of that alias; -1, or "Erro: Apelido de Coluna [%s] não existe" with
    // ShowError.
    Integer GetValueAliasIndex(const QString& sValueAlias) const;
    // The alias capitalised, then with "_1", "_2"... until no live column has it.
    QString GetUniqueValueAlias(const QString& sValueAlias);
    // The data-model table index of the column's table (-1 for a free expression or an unbound
    // table; the alias error with ShowError for an alias that names no table).
    Integer GetTableModelValueIndex(const TnpqQueryValue* cValue) const;
    // By Position 0..ValueCount-1, the first live column at each. Entries carry the column.
    void ListValues(TStrings* List, bool _AClear, bool _AQuery) const;
    void ListValuesShow(TStrings* List) const;
    void ListValuesOnlyNoneSort(TStrings* List) const;
    // A plain select (not a sub-query).
    bool IsSelect() const { return FSelectType == npqsSelect || FSelectType == npqsSelectDistinct; }

    // ---- Tables ----
    Integer AddTable(const QString& sTableName, const QString& sAliasName);
    // "Erro: Apelido de tabela [%s] já existe" for a live alias; a blank alias is derived.
    Integer CreateTable(const QString& sDatabaseName, const QString& sTableName,
                        const QString& sTableAlias) override;
    // The columns of the table are removed with it.
    bool RemoveTable(const QString& sTableAlias) override;
    // The live columns of the table follow a changed alias.
    bool RenameTable(Integer iTableIndex, const QString& sTableRename) override;
    // Joins a table just added to the others as the data model joins them (AutoJoin); with
    // several model joins between two tables the user picks one.
    void AutoJoinTables(const QString& sTableName, const QString& sTableAlias);

    // The dataset that runs the selection: the definition's for the first selection; for the
    // others the component of the selection's name beside it, or a copy of it made once.
    TDataSet* DataQuery();
    TDataSet* GetDataQuery() { return DataQuery(); }

    // ---- Choice lists against the data model ----
    // Shows a message for each column with fewer choices than its model field.
    void VerificarQuantidadeItensCombobox(TnpqModel* DataModel);
    // Gives those columns the field's missing choices (column's first, then the field's, in
    // their orders). A stored value twice in one list raises and leaves that column as it was.
    void CorrigirQuantidadeItensCombobox(TnpqModel* DataModel);
    // "Tabela <alias> ou campo <expression> não encontrado, ..." as a message.
    void FieldMissing(const QString& sTableAlias, const QString& sExpression);

    // Tables and joins, then copies of the live columns (positions made consecutive) and the
    // sort orders.
    void Assign(TPersistent* Source) override;

    // ---- Streams ----
    // A column or sort order read from a stream joins this selection ("Erro: <cause>").
    void LoadValue(TComponent* cValue);
    void LoadOrderBy(TComponent* cOrderBy);
    void LoadFilter(TComponent* cFilter);
    void DetachValue(TnpqQueryValue* Value);
    // A column's alias changed: the alias index is rebuilt on the next lookup.
    void ValueAliasesChanged() { FValueIndex.Invalidate(); }
    // Tables and joins, live columns, the filter when it has a live column and the definition
    // carries filters, then the sort orders when it carries them.
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override { return Parent(); }
    // Read inside a definition, the selection joins it.
    void SetParentComponent(TComponent* Value) override;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    // The first live column at each position 0..ValueCount-1.
    std::vector<const TnpqQueryValue*> ByPosition() const;
    // Choice-list walk shared by the check and the repair: the model field of each column
    // concerned, with the column's item count below the field's.
    void NewFilter();
    template <class F>
    void ForEachShortChoiceList(TnpqModel* DataModel, F&& Visit);

    std::unique_ptr<TStringList> FUnions;
    std::unique_ptr<TStringList> FSQL;
    TDataSet* FDataQuery = nullptr;
    std::vector<TnpqQueryValue*> FValues;
    QString FQueryName;
    TnpqQueryType FQueryType = npqSelect;
    TnpqSelectType FSelectType = npqsSelect;
    TnpqPowerOrderBy* FOrderBy = nullptr;
    TnpqPowerFilter* FFilter = nullptr;
    // The columns by alias.
    npqNames::TNameIndex FValueIndex;
};
