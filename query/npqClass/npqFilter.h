#pragma once
// Filters: the filtered columns (TnpqFilterValue) of a selection, a data model or a stand-alone
// user, each with its conditions (TnpqFilterItem); the parameters the conditions name; ".nfl"
// files; and the WHERE, HAVING or per-table text built from them.
//
//   TnpqPowerFilter* F = Query->Filter();
//   Integer Index = -1;
//   F->AddValue(0, "CLI", "UF", Index)->AddFilter(1, npqFilterEqual, "SP|RJ|", false, true);
//   F->BuildFilter(npqFilterWhere, true, "");     // "   WHERE (((s0_CLI.UF IN('SP', 'RJ'))))"
//
// A condition text is a list of "|"-ended pieces: literals, BLANK, TODAY, SPACE, "[alias]"
// (a parameter's value), "[:name]" (a bind marker), "{table.field}" lookup prefixes, "s:" sub-
// selects and "f:" column references. Conditions at one position are joined with AND, the
// positions with OR. Removal is soft (IsDeleted) and removed slots are reused by AddValue and
// AddFilter. A failed lookup raises EnpqError while ShowError is on.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "core/nTipos.h"
#include "platform/classes/Component.h"
#include "platform/classes/Events.h"
#include "platform/classes/StringList.h"
#include "platform/db/DB.h"
#include "platform/rtl/Types.h"
#include "query/npqClass/npqNames.h"
#include "viewer/npqUtil.h"

class TStream;
class TnpqField;
class TnpqFilterValue;
class TnpqModel;
class TnpqPowerFilter;
class TnpqPowerParam;
class TnpqPowerQuery;
class TnpqQuery;
class TnpqQueryValue;
class TnpqSchema;
class TnpqTable;

TARNEX_ENUM(TnpqFilterMethod, npqFilterFrom, npqFilterWhere, npqFilterHaving)
TARNEX_ENUM(TnpqFilterSourceType, xfstPowerQuery, xfstReportTable, xfstReportQuery, xfstEntity, xfstView,
            xfstCadaster, xfstConsult)
TARNEX_ENUM(TnpqFilterDataType, xfdtQuery, xfdtModel)

// 1..20.
using TnpqFilterPosition = Byte;
inline constexpr Integer npqFilterPositionMax = 20;

// One condition of a filtered column.
class TnpqFilterItem : public TComponent {
    TARNEX_CLASS(TnpqFilterItem, TComponent)
public:
    // The owner is not kept: the column frees its conditions.
    explicit TnpqFilterItem(TComponent* AOwner = nullptr);
    // A condition still in a column's list leaves it.
    ~TnpqFilterItem() override;

    TnpqFilterValue* Parent() const { return FParent; }
    void SetParent(TnpqFilterValue* Value) { FParent = Value; }

    TnpqFilterPosition Position() const { return FPosition; }
    void SetPosition(TnpqFilterPosition Value) { FPosition = Value; }
    TnpqFilterOper Operator() const { return FOperator; }
    void SetOperator(TnpqFilterOper Value) { FOperator = Value; }
    // The text always ends in "|" ("" becomes "|").
    const QString& Filter() const { return FFilter; }
    void SetFilter(const QString& Value);
    // False: the condition goes with its table's join when the join build asks for it.
    bool InWhere() const { return FInWhere; }
    void SetInWhere(bool Value) { FInWhere = Value; }
    // A condition over a key of several columns ("{field}value" pieces).
    bool IsCompost() const { return FIsCompost; }
    void SetIsCompost(bool Value) { FIsCompost = Value; }

    bool IsDeleted = false;
    // Used by the SQL build under way.
    bool IsBuild = false;

    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* Value) override;

private:
    TnpqFilterValue* FParent = nullptr;
    TnpqFilterPosition FPosition = 1;
    TnpqFilterOper FOperator = npqFilterEqual;
    QString FFilter;
    bool FInWhere = true;
    bool FIsCompost = false;
};

// One filtered column. In a selection's filter VFieldAlias is the alias of a column of the
// selection, whose settings the column reads; in a model's filter it is a field alias of table
// VTableAlias (or "table.field"), or the column has an expression of its own.
class TnpqFilterValue : public TComponent {
    TARNEX_CLASS(TnpqFilterValue, TComponent)
public:
    explicit TnpqFilterValue(TComponent* AOwner = nullptr);
    ~TnpqFilterValue() override;

    TnpqPowerFilter* Parent() const { return FParent; }
    void SetParent(TnpqPowerFilter* Value) { FParent = Value; }
    TnpqPowerFilter* Filter() const { return FParent; }

    // ---- Conditions ----
    // Removed ones included.
    Integer FilterCount() const { return static_cast<Integer>(FFilters.size()); }
    // 0 <= iIndex < FilterCount; otherwise "Erro: Índice de filtro [%d] não existe" while the
    // filter's ShowError is on, else False.
    bool IsFilterIndex(Integer iIndex) const;
    TnpqFilterItem* Filters(Integer Index) const { return GetFilters(Index); }
    TnpqFilterItem* GetFilters(Integer Index) const;
    // Puts Value (now owned by the column) at Index; the condition there before is freed.
    void SetFilters(Integer Index, TnpqFilterItem* Value);
    // The first removed condition is reused, else one is appended; answers its index.
    Integer AddFilter(Integer iPosition, TnpqFilterOper eOperator, const QString& sFilter, bool lIsCompost,
                      bool _AInWhere);
    void DeleteFilters();
    void ClearFilters();

    // ---- Stored settings ----
    const QString& VFieldAlias() const { return FVFieldAlias; }
    // Blank: EnpqError "Erro: Apelido de campo não pode ser em branco.". Cut to 128.
    void SetVFieldAlias(const QString& Value);
    const QString& VTableAlias() const { return FVTableAlias; }
    void SetVTableAlias(const QString& Value);
    // The stored header, else "table.field".
    QString Header() const;
    void SetHeader(const QString& Value);
    Word Position() const { return FPosition; }
    // The filter's column order and alias index follow a change of these.
    void SetPosition(Word Value);
    // A link the filter itself never sets.
    TnpqQueryValue* QueryValue() const { return FQueryValue; }
    void SetQueryValue(TnpqQueryValue* Value) { FQueryValue = Value; }

    // ---- Settings as read (the selection's column, the model field or the own values) ----
    QString Caption() const;
    void SetCaption(const QString& Value) { FCaption = Value; }
    TFieldType DataType() const;
    void SetDataType(TFieldType Value) { FDataType = Value; }
    QString Expression() const;
    void SetExpression(const QString& Value) { FExpression = Value; }
    // The own settings, as stored (for copies).
    const QString& OwnExpression() const { return FExpression; }
    TFieldType OwnDataType() const { return FDataType; }
    TnpqShow Show() const;
    QString TableAlias() const;
    QString TableAliasEx() const;
    QString FieldAlias() const;
    QString TableName() const;
    QString FieldName() const;
    TnTipoControle CtrlType() const;
    QString CtrlNames() const;
    QString CtrlValues() const;
    QString Mask() const;
    // A model filter's column with an own expression / caption.
    bool IsExpression() const;
    bool IsCaption() const;
    // Caption, DataType and Expression are written only for IsExpression.
    bool IsOwnStored() const { return IsExpression(); }
    bool IsVTableAliasStored() const { return !FVTableAlias.isEmpty(); }
    bool IsVFieldAliasStored() const { return !FVFieldAlias.isEmpty(); }
    bool IsHeaderStored() const { return !FHeader.isEmpty(); }

    // The live column of the owning selection named VFieldAlias (quiet lookup), else nullptr.
    TnpqQueryValue* QueryColumn() const;
    // The data-model field of VTableAlias / FieldAlias, else nullptr.
    TnpqField* ModelField() const;

    bool IsDeleted = false;
    // Work value of the SQL build.
    Integer Cheking = 0;

    // ---- Streams ----
    void LoadItem(TComponent* cItem);
    void DetachItem(TnpqFilterItem* Item);
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* Value) override;

private:
    friend class TnpqPowerFilter;
    friend class TnpqFilterSql;
    TnpqPowerFilter* FParent = nullptr;
    std::vector<TnpqFilterItem*> FFilters;
    QString FVFieldAlias;
    QString FVTableAlias;
    Word FPosition = 0;
    TnpqQueryValue* FQueryValue = nullptr;
    TFieldType FDataType = ftString;
    QString FCaption;
    QString FExpression;
    QString FHeader;
};

// The filter of a selection, of a data model, or of any other user.
class TnpqPowerFilter : public TComponent {
    TARNEX_CLASS(TnpqPowerFilter, TComponent)
public:
    // A selection or data model as AOwner gives no component owner (Parent holds the link).
    explicit TnpqPowerFilter(TComponent* AOwner = nullptr);
    ~TnpqPowerFilter() override;

    // ---- Links ----
    TComponent* Parent() const { return FParent; }
    void SetParent(TComponent* Value) { FParent = Value; }
    // The Parent when it is a selection.
    TnpqQuery* Query() const;
    // xfdtQuery for a selection's filter, else xfdtModel.
    TnpqFilterDataType DataType() const;
    // The Parent when it is a data model; else the data model of the Parent selection's
    // definition; else the one given or built.
    TnpqModel* DataModel() const;
    void SetDataModel(TnpqModel* Value);
    TnpqSchema* Schema() const { return FSchema; }
    // A report's or a definition's schema sets the source type; any other raises "Estranho de
    // Schema: <class>". The previous schema is freed when the filter builds its own model.
    void SetSchema(TnpqSchema* Value);
    TnpqFilterSourceType SourceType() const { return FSourceType; }
    // For one of the BuildModel kinds, creates the owned data model of DataModelClass (ReadOnly).
    void SetSourceType(TnpqFilterSourceType Value);
    // A class derived from TnpqModel (nullptr: TnpqModel).
    TClass DataModelClass() const { return FDataModelClass; }
    void SetDataModelClass(TClass Value) { FDataModelClass = Value; }
    // xfstEntity, xfstView, xfstCadaster or xfstConsult.
    bool BuildModel() const;
    // The definition's setting for a selection's filter, else the own one.
    bool DisplayParams() const;
    void SetDisplayParams(bool Value);
    bool IsDisplayParamsStored() const;

    // Indentation of the SQL text (5 at creation; Build uses 0).
    Integer Tab() const { return FTab; }
    void SetTab(Integer Value) { FTab = Value; }
    // Lines of the text built last.
    TStrings* DataFilter() const { return FDataFilter.get(); }
    TnpqPowerParam* Params() const { return FParams; }

    TNotifyEvent OnBeforeParams;
    TNotifyEvent OnAfterParams;
    bool ShowError = true;

    // ---- Tables (the data model's, the selection's, or the own model's) ----
    Integer TableCount() const;
    TnpqTable* Tables(Integer Index) const;
    // -1 when missing (with the table owner's own error reporting).
    Integer GetTableAliasIndex(const QString& sTableAlias) const;

    // ---- Columns ----
    // Removed ones included.
    Integer ValueCount() const { return static_cast<Integer>(FValues.size()); }
    // 0 <= iIndex < ValueCount; otherwise "Erro: Índice de Coluna [%d] não existe" with
    // ShowError, else False.
    bool IsValueIndex(Integer iIndex) const;
    TnpqFilterValue* Values(Integer Index) const { return GetValues(Index); }
    TnpqFilterValue* GetValues(Integer Index) const;
    // Puts Value (now owned by the filter) at Index; the column there before is freed.
    void SetValues(Integer Index, TnpqFilterValue* Value);
    // A column of the selection (or model field) given; nullptr, silently, when it does not
    // exist (unless _AExpr is given). Reuses the first removed column (its conditions marked)
    // and answers its index in _AIndex; the list is then sorted by Position.
    TnpqFilterValue* AddValue(Integer iPosition, const QString& _ATableAlias, const QString& _AFieldAlias,
                              Integer& _AIndex, const QString& _AExpr = QString(), TFieldType _ADataType = ftString);
    // The column (added when missing) and a condition on it.
    bool AddValueAndFilter(Integer iPosition, const QString& _ATableAlias, const QString& _AFieldAlias,
                           Integer iPosFilter, TnpqFilterOper eOperator, const QString& sFilter, bool lIsCompost,
                           bool _AInWhere);
    void DeleteValues();
    void ClearValues();
    // A live column exists.
    bool HasFilter() const;
    // -1, or "Erro: Apelido de Coluna [%s.%s] não existe" with ShowError.
    Integer GetValueAliasIndex(const QString& sTableAlias, const QString& sFieldAlias) const;
    Integer GetValueAliasIndex(const QString& sTabFldAlias) const;
    TnpqFilterValue* Value(const QString& sTableAlias, const QString& sFieldAlias) const;
    TnpqFilterValue* ValuesByAlias(const QString& _ATableAlias, const QString& _AFieldAlias) const;
    // For each position 0 .. ValueCount - 1 the first live column there (Header, column).
    void ListValues(TStrings* List) const;
    // A model filter's columns whose table or field the model lacks get IsDeleted =
    // _ACanDelete (with the model's error when not _ACanDelete). True.
    bool ValidateValues(bool _ACanDelete);
    // "Name", "Name_1", ... free among the live headers.
    QString GetUniqueHeader(const QString& sHeader) const;

    // ---- Parameters ----
    // Rebuilds Params from the live conditions' "[alias]" pieces. True.
    bool CompileParams();
    // CompileParams, the parameter screen with DisplayParams (False when cancelled), then the
    // WHERE text with Tab 0.
    bool Build();
    // The parameter screen Build shows: False when the user cancels. The set's DisplayParams
    // from the start; unset, Build with DisplayParams raises.
    static std::function<bool(TnpqPowerParam*)> ParamScreen;
    // Caption and mask, control type and "name=value" choices of a "table.field" reference.
    void GetFieldRefMask(const QString& _ARef, QString& _ACaption, QString& _AMask) const;
    void GetFieldRefControl(const QString& _ARef, TnTipoControle& _ACtrlType, QString& _ACtrlNameValues) const;

    // ---- SQL text ----
    // The WHERE/HAVING block (appended to the definition's SQL for a selection's filter) or,
    // per table, each table's TableFilter. False when a column does not resolve or a condition
    // cannot be written (EnpqError for bad values reaches the caller).
    bool BuildFilter(TnpqFilterMethod eMethod, bool _AInWhere, const QString& _ATA);
    // Join conditions written in WHERE style by the definition; the number written.
    virtual Integer BuildJoins89(bool bStart);
    // The select text of another selection of the definition, for a sub-select (lines after the
    // first indented 8); empty for a model filter, a selection that does not exist or one the
    // builder cannot build. A selection that names itself, directly or through others, raises.
    QString BuildSelect(const QString& _AQueryName);
    // Writes the select of the named selection into the definition's SQL (the SQL generation
    // sets it). Unset, a sub-select raises.
    static inline std::function<bool(TnpqPowerQuery* Definition, const QString& QueryName)> SelectBuilder;
    // The pieces of a condition text: between "|"s, empty ones dropped.
    static void SplitFilterText(const QString& _AText, QStringList& _APieces);

    // Clears the values, then copies the live columns, conditions and parameters of Source.
    void Assign(TPersistent* Source) override;

    // ---- Files and streams ----
    // ".nfl" for a name without "."; blank names answer False.
    bool SaveToFile(const QString& sFileName);
    bool SaveToStream(TStream& _AStream);
    bool SaveToString(QString& _AString);
    // A missing file: "Erro: O arquivo %s não existe" in the error dialog. A text that is not a
    // filter shows its error and leaves the filter as it was.
    bool LoadFromFile(const QString& sFileName);
    bool LoadFromStream(TStream& _AStream);
    bool LoadFromString(const QString& _AString);

    void LoadValue(TComponent* cValue);
    void LoadParams(TComponent* cParams);
    void DetachValue(TnpqFilterValue* Value);
    // A column's names or position changed (its setters call it), or columns were removed by
    // setting IsDeleted from outside: the alias index and the reuse scan start again.
    void ValuesChanged();
    // Live columns, then Params when it holds a live parameter.
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
    // Read inside a selection or a data model, the filter becomes theirs; inside anything else
    // it stays with its reader's owner.
    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override { return FParent; }
    void SetParentComponent(TComponent* Value) override;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class TnpqFilterSql;
    void NewParams();
    void SortValues();
    QString IndexName(const TnpqFilterValue* V) const;
    // The first live column of that table and field alias, else -1 (no message).
    Integer LiveIndexOf(const QString& sTableAlias, const QString& sFieldAlias) const;

    TClass FDataModelClass = nullptr;
    Integer FTab = 5;
    bool FDisplayParams = false;
    TComponent* FParent = nullptr;
    std::unique_ptr<TStringList> FDataFilter;
    TnpqPowerParam* FParams = nullptr;
    std::vector<TnpqFilterValue*> FValues;
    // Columns by "table\x01field" as GetValueAliasIndex compares them (for the data type it was
    // built for); FValues in position order since the last sort; the slots below FLiveBelow seen
    // live by AddValue's search for a removed one.
    mutable npqNames::TNameIndex FValueIndex;
    mutable bool FIndexOfModel = false;
    bool FSorted = true;
    std::size_t FLiveBelow = 0;
    TnpqSchema* FSchema = nullptr;
    TnpqFilterSourceType FSourceType = xfstPowerQuery;
    TnpqModel* FDataModel = nullptr;
    bool FOwnsDataModel = false;
};

namespace npqFilters {

// Value becomes the filter held in Holder's Slot (Holder a selection or a data model, which
// hears when it is freed elsewhere); nullptr puts a new empty filter there. The filter there
// before is freed.
void PutFilter(TComponent* Holder, TnpqPowerFilter*& Slot, TnpqPowerFilter* Value);
// A filter read from a stream inside Holder goes into its Slot ("Erro: <cause>" when it cannot).
void LoadFilter(TComponent* Holder, TnpqPowerFilter*& Slot, TComponent* cFilter);
// The classes a filter stream may create: the filter, its columns and conditions, their
// parameter set and parameters.
bool StreamClass(TClass Class);

}  // namespace npqFilters
