#pragma once
// The query definition: its ordered selections (TnpqQuery, index 0 the main one), parameter set,
// sort orders, page and label layout, and the data model and dataset it works on (referenced,
// not owned). The report class derives from it and gives the print, export and file operations
// their meaning; here they answer False.
//
//   TnpqPowerQuery Def;
//   Def.SetDataModel(&Model);
//   Def.QueryCount();                         // 1: "Step_1" is made on first demand
//   Integer Q = Def.AddQuery("Pedidos");
//   Def.Queries(Q)->AddTable("PEDIDOS", "Ped");
//
// A failed lookup raises EnpqError while ShowError is on and answers -1, nullptr or False while
// it is off.
#include <QChar>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "core/nTipos.h"
#include "platform/classes/Component.h"
#include "platform/classes/Events.h"
#include "platform/classes/StringList.h"
#include "platform/rtl/Types.h"
#include "platform/widgets/Geometry.h"
#include "query/npqClass/npqModel.h"
#include "query/npqClass/npqOrderBy.h"
#include "query/npqClass/npqPage.h"
#include "query/npqClass/npqParams.h"
#include "query/npqClass/npqQuery.h"
#include "viewer/npqTypes.h"

class TDataSet;
class TField;
class TnpqPowerFilter;
class TnpqEventosRelatorio;
struct TnrwEventosClasse;
namespace rtl {
class TSharedLibrary;
}

// Definition texts above this size, or with more selections, are refused.
inline constexpr Int64 npqDefinitionMaxBytes = 8 * 1024 * 1024;
inline constexpr Integer npqDefinitionMaxQueries = 4096;

namespace npqUtil {
// The save filter of definition texts: drops the lines of the links (DataModel, DataQuery), of
// font character sets and of the Preview and DisplayParams flags, and gives the whole-number
// page and label measures before the first selection a ".0".
void FilterDefinitionText(TStrings& Lines);
// The property a definition text line sets ("Page.MarginTop" of "  Page.MarginTop = 0.5"), empty
// for a line that sets none; ValueStart, when given, gets where the value begins.
QString DefinitionPropertyPath(const QString& Line, qsizetype* ValueStart = nullptr);
// Whether a lower-case column expression is an aggregate: the first "sum", "count", "min",
// "max" or "avg" is a whole word and the first "select" is not.
bool IsAggregateExpression(const QString& LowerCaseExpression);
}  // namespace npqUtil

using TOnPegarTipoPadrao = TEvent<TnTipoPreenchimento(TObject* Sender)>;
using TOnListaValueParamsSeparador = TEvent<void(TObject* _APowerQuery, bool& _AGerarFiltro)>;

class TnpqPowerQuery : public TComponent {
    TARNEX_CLASS(TnpqPowerQuery, TComponent)
public:
    explicit TnpqPowerQuery(TComponent* AOwner = nullptr);
    ~TnpqPowerQuery() override;

    // ---- Selections ----
    // Selections, removed ones included; "Step_1" is added first when there is none.
    Integer QueryCount() { return GetQueryCount(); }
    Integer GetQueryCount();
    // The selection at Index after IsQueryIndex; nullptr (read) or nothing (write) otherwise.
    TnpqQuery* Queries(Integer Index) { return GetQueries(Index); }
    TnpqQuery* GetQueries(Integer Index);
    // Puts Value (now owned by the definition) at Index; the selection there before is freed.
    void SetQueries(Integer Index, TnpqQuery* Value);
    // 0 <= iIndex < count (an empty list first gets "Step_1"); otherwise "Erro: Índice de
    // seleção [%d] não existe" with ShowError, else False.
    bool IsQueryIndex(Integer iIndex);
    // A new selection of that name (cut to 128); "Erro: Já existe a seleção [%s]." when any
    // selection, removed ones included, has it.
    virtual Integer AddQuery(const QString& sQueryName);
    // Index 0 cannot go ("Não é possível excluir a seleção [0] <name>"); deleting the current
    // selection makes the one before it current.
    virtual void DeleteQuery(Integer Index);
    // The live selection of that name; -1, or "Erro: Seleção [%s] não existe" with ShowError.
    Integer GetQueryIndex(const QString& AQueryName);
    // The same, removed selections counted too with AIsDeleted.
    Integer GetQueryAliasIndex(const QString& AAlias, bool AIsDeleted);
    // "Selection.Column" (or a bare column of selection 0) into selection and column indexes.
    void GetQueryValueIndex(const QString& AAlias, Integer& ATab, Integer& AFld);
    // Names of the selections whose SelectType is in ASelectType (all for the empty set).
    void ListQueries(TStrings* AList, TnpqSelectTypes ASelectType);
    Integer QueryIndex() const { return FQueryIndex; }
    Integer GetCurrentQueryIndex() const { return FQueryIndex; }
    // Not checked.
    void SetQueryIndex(Integer Value) { FQueryIndex = Value; }
    // Selection AQueryIndex takes a copy of the definition's sort orders.
    void CopyOrderByToQuery(Integer AQueryIndex);

    // Stream attach points of the children ("Erro: <cause>" when one fails).
    void AttachQuery(TnpqQuery* AQuery);
    void AttachParams(TnpqPowerParam* AParams);
    void AttachOrderBy(TnpqPowerOrderBy* AOrderBy);
    // A single parameter read as a direct child; a plain definition holds none and refuses it.
    virtual void AttachParamItem(TnpqParamItem* AItem);
    // Takes a selection out of the list without freeing it; QueryIndex follows as in DeleteQuery.
    void DetachQuery(TnpqQuery* AQuery);
    // Position of the selection in the list, -1 when it is not there.
    Integer IndexOfQuery(const TnpqQuery* AQuery) const;

    // ---- Links ----
    TnpqModel* DataModel() const { return FDataModel; }
    void SetDataModel(TnpqModel* Value);
    TDataSet* DataQuery() const { return FDataQuery; }
    // Only a dataset with a published "SQL" list (or nil); else the error dialog "Erro: <name>
    // não é um componente de Seleção válido" and the old value stays.
    void SetDataQuery(TDataSet* Value);
    // The filter in use: the data model's with UseTable nrwCursor, else the current
    // selection's. Writing puts the given one in that place (the one replaced is not freed).
    TnpqPowerFilter* filter() { return GetFilter(); }
    virtual TnpqPowerFilter* GetFilter();
    virtual void SetFilter(TnpqPowerFilter* Value);
    TnrwType UseTable() const { return FUseTable; }
    virtual void SetUseTable(TnrwType Value);

    // ---- Settings ----
    TnpqPage* Page() const { return FPage.get(); }
    void SetPage(TnpqPage* Value) { FPage->Assign(Value); }
    TnpqLabels* Labels() const { return FLabels.get(); }
    void SetLabels(TnpqLabels* Value) { FLabels->Assign(Value); }
    TnpqPowerParam* Params() const { return FParams; }
    TnpqPowerParam* GetParams() const { return FParams; }
    TnpqPowerOrderBy* OrderBy() const { return FOrderBy; }
    TStrings* SQL() const { return FSQL.get(); }
    const QString& DllName() const { return FDllName; }
    void SetDllName(const QString& Value) { FDllName = Value; }
    const QString& DllNameSource() const { return FDllNameSource; }
    void SetDllNameSource(const QString& Value) { FDllNameSource = Value; }
    bool DisplayParams() const { return FDisplayParams; }
    void SetDisplayParams(bool Value) { FDisplayParams = Value; }
    bool ShowErrorEmptyQuery() const { return FShowErrorEmptyQuery; }
    void SetShowErrorEmptyQuery(bool Value) { FShowErrorEmptyQuery = Value; }
    bool PodeLimparParams() const { return FPodeLimparParams; }
    void SetPodeLimparParams(bool Value) { FPodeLimparParams = Value; }
    Integer PageNo() const { return FPageNo; }
    Integer GetPageNo() const { return FPageNo; }
    void SetPageNo(Integer Value) { FPageNo = Value; }
    // The locale values kept with a definition: 0 month first, 1 day first, 2 year first.
    Byte DateOrder() const { return FDateOrder; }
    QChar DateSeparator() const { return FDateSeparator; }
    QChar DecimalSeparator() const { return FDecimalSeparator; }
    // Puts every part into PostType.
    void PostTypeAll();

    TnpqPostTypes PostType;
    bool ShowError = true;
    bool UserSQL = false;
    bool IsReport = false;
    // The event object of a report library's table (ClassDll); nullptr here: only reports have
    // one. Raises what making the library's instance raises.
    virtual std::unique_ptr<TnpqEventosRelatorio> CriarEventos(const TnrwEventosClasse* Classe,
                                                               rtl::TSharedLibrary& Biblioteca);
    QString ReportName;
    // The text lines of the last save.
    TStringList FileItems;
    // Set when a memo or blob field is met.
    bool fHasMemoField = false;
    // Direct record printing metrics.
    TPoint PagePoint;
    TPoint PagePixels;
    TRect MarginPixels;
    Integer PixelsPerInch = 0;
    Integer FooterStart = 0;
    Integer LineHeight = 0;
    Integer TextWidth = 0;
    Integer GutterWidth = 0;

    TNotifyEvent OnBeforeParams;
    TNotifyEvent OnAfterParams;
    TNotifyEvent OnBeforeQuery;
    TNotifyEvent OnAfterQuery;
    TNotifyEvent OnNewDialog;
    TNotifyEvent OnOpenDialog;
    TnpqSaveDialogEvent OnSaveDialog;
    TOnPegarTipoPadrao OnPegarTipoPadrao;
    TOnListaValueParamsSeparador OnListaValueParamsSeparador;

    // ---- SQL helpers shared with the filters ----
    // The current selection's table of that alias becomes its SQL alias (TableAliasEx) and the
    // field alias that table's field name, both quoted as the data model says; False (nothing
    // changed) when the table or the field is missing.
    bool ResolveFieldNames(QString& ATableAlias, QString& AFieldAlias);
    // The quoted SQL alias of the current selection's table; empty when there is none.
    QString QuotedTableAlias(const QString& ATableAlias);
    // The join conditions of the current selection in WHERE form (opening "   WHERE (" with
    // bStart, else "      OR ("), one line each, into SQL; answers how many were written.
    Integer BuildWhereJoins(bool bStart);

    // ---- Operations the report class gives meaning to (False here) ----
    virtual bool PrintReport(bool bShowDialog, Integer iFirstPage, Integer iLastPage);
    virtual bool ExportReport(const QString& sFileName, const QString& sPassword, bool _APodeExportar);
    virtual bool FileOpen(const QString& sFileName);
    virtual bool FileSave();
    virtual bool HasMemo();
    // Page and label defaults, parameters and sort orders cleared, one emptied selection left,
    // QueryIndex 0. True.
    virtual bool FileNew();
    // Both texts empty, then what OnPegarTipoPadrao answers.
    TnTipoPreenchimento PegarTipoPadrao();

    // UseTable, ReportName, DllName, DllNameSource; then page, parameters, sort orders and
    // selections as PostType says.
    void Assign(TPersistent* Source) override;

    // ---- Checks before a run ----
    // DataModel, its DatabaseType, DataQuery and its database name, in that order; the first
    // missing one shows its error dialog and answers False.
    bool ValidateComponents();
    // The shape of every live selection: columns, grouping, tables and joins. The first fault
    // shows its error dialog and answers False. The current selection is kept.
    bool ValidateQueries();
    // Table names (ValidateTables) and column fields (ValidateFields) the data model lacks are
    // mapped in the synchronisation window, selection by selection; Cancel answers False with
    // nothing renamed in that selection. EnpqError without a data model or without the window.
    bool ValidateTables();
    bool ValidateFields();

    // ---- Parameters ----
    // CompileParamsMake, OnBeforeParams, the parameter screen (with DisplayParams; EnpqError
    // while none is installed), OnAfterParams, CompileParamsSave, DoParamsEstaNaListaDoSeparador.
    // False when the screen was cancelled (or the separator handler says so). The sort-order
    // parameters always take part.
    virtual bool CompileParams(bool AIgnoreOrderBy);
    // Every parameter but the user's is removed (softly), then the filters' parameters are
    // gathered from the last selection to the first (the data model's filter alone in cursor
    // mode), with each plain selection's sort-order parameter unless AIgnoreOrderBy. A parameter
    // already in the set takes the new settings and keeps its value when the new one is " ".
    // A sort order's Selected becomes its parameter's integer value (-1 when not one).
    virtual void CompileParamsMake(bool AIgnoreOrderBy);
    // The filters and sort orders take back copies of their entries (npqptFilter,
    // npqptOrderBy); a sort order's Selected becomes the value (0 when not an integer).
    virtual void CompileParamsSave(bool AIgnoreOrderBy);
    // With separators built in the set (TnpqPowerParam::MontarSeparadores), OnListaValueParamsSeparador
    // with the definition and the flag, which the handler may change.
    void DoParamsEstaNaListaDoSeparador(bool& AGerarFiltro);

    // ---- The query editor's forms ----
    // These open the query editor's page setup, record printer, text writer and export dialog
    // through npqEditor::Hooks(); with the hook empty, and always for the parameter and
    // sort-order forms, they raise EnpqError "Erro: <what> precisa do editor de consultas"
    // (PrintRecords after its own checks). ExportRecords is the writer's answer
    // (npqFile1::ExportRecordsToText), ShowExportDialog the dialog's in query mode (the report
    // opens it in report mode on its preview).
    bool ShowSetup(bool AOnlyPage, const TNotifyEvent& AOnTamanhoPadrao);
    // The parameter form (its hook is the exception above): CompileParamsMake, the form on the
    // set, and on OK CompileParamsSave; True only on OK.
    bool CompileParamsConfig(bool AIgnoreOrderBy);
    bool OrderByConfig(TnpqPowerQuery* APowerQuery);
    // False when ValidateComponents fails or DataQuery is closed or empty; otherwise the listing
    // printer's answer (the range changes nothing).
    bool PrintRecords(Integer iStart, Integer iFinish);
    bool ExportRecords(const QString& sFileName, TnpqExportType eFileType, bool bFieldNames, bool bShowResult);
    virtual bool ShowExportDialog();

    // ---- Record cursor of the printing loop ----
    // UseTable decides: nrwCursor asks the data model (EnpqError without one), nrwQuery reads
    // the selections' datasets (moves and record count on DataQuery), nrwOnlyDLL answers 0,
    // "", ftString, True and does not move. TabField reads a selection's dataset in every mode.
    Integer TabCount();
    Integer TabFieldCount(Integer i);
    TField* TabField(Integer i, Integer f);
    QString TabAsString(Integer i, Integer f);
    Integer TabAsInteger(Integer i, Integer f);
    // The field must be a large-integer field (EnpqError otherwise).
    Int64 TabAsInt64(Integer i, Integer f);
    double TabAsFloat(Integer i, Integer f);
    TDateTime TabAsDateTime(Integer i, Integer f);
    TFieldType TabDataType(Integer i, Integer f);
    // "Selection.FIELD" (a bare name: selection 0) into selection and field indexes, -1 where
    // not found (the selection's error with ShowError). A memo or blob field sets fHasMemoField.
    void TabFieldIndex(const QString& AName, SmallInt& ATab, SmallInt& AFld);
    bool TabEof();
    bool TabBof();
    void TabFirst();
    void TabLast();
    void TabNext();
    void TabPrior();
    Integer TabRecordCount();
    bool TabIsSelect(Integer i);

    // ---- Files ----
    // FileItems := the definition's filtered component text; errors: information dialog, False.
    // VerificaLimparValorParametros first.
    virtual bool SaveFileItems();
    // In internal use with PodeLimparParams: the dialog "Limpeza Parâmetros" lists the visible
    // parameters (all but combo boxes checked); OK empties the values of the checked ones.
    // Nothing without a visible parameter or outside internal use.
    virtual void VerificaLimparValorParametros();
    // ".npq" (".nrw" for a report) is added to a name without "."; a blank name answers False.
    bool SaveToFile(const QString& sFileName);
    // Replace the definition by the text's (nothing changes unless all of it reads); errors:
    // the error dialog, False. The choice-list check runs after each.
    virtual bool LoadFromFile(const QString& sFileName);
    virtual bool LoadFromString(const QString& AString);
    virtual bool LoadFromStream(TStream& AStream);
    void VerificarQuantidadeItensComboboxReport();
    void CorrigirQuantidadeItensComboboxReport();

    // ---- SQL text ----
    // ValidateQueries, ValidateTables, ValidateFields and CompileParams(false), then the SQL of
    // every plain selection. False when a check or the build fails.
    bool BuildQuery();
    // The SQL of every plain selection (empty name: into each one's own SQL list) or of the one
    // selection of that name (into SQL). The current selection and the list
    // being written are restored on every exit; a statement that failed half-way stays.
    bool BuildSelectSQL(const QString& AQueryName);
    // Makes BuildSelectSQL write the filters' sub-selects (TnpqPowerFilter::SelectBuilder); done
    // at start-up.
    static void InstallSelectBuilder();
    // The written table name of the current selection's table of that alias.
    QString TableNameOfAlias(const QString& tableAlias);
    // A data-model table alias into its written name, and the table alias into the quoted SQL
    // alias; False (both unchanged) when the data model lacks the table.
    bool ResolveTableName(QString& tableAlias, QString& tableName);
    // Checks, builds (unless UserSQL) and runs every plain selection on its dataset, then
    // dresses the fields of the datasets. An open that fails shows the database's message.
    virtual bool Execute(const QString& sFileName);
    // DataQuery into the table sTableName through the data model's ExportQuery; without a data
    // model the error dialog of the missing property and False.
    bool ExportTable(const QString& sTableName, TnpqExportType eTableType, bool bShowResult);

    // ---- Streams ----
    // The live selections (with npqpstQuery, unless nrwOnlyDLL), then the parameter set (with
    // npqpstParam, when it holds parameters).
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
    // "Step_1" for an empty definition; the locale values are reset.
    void Loaded() override;
    // DateOrder, DateSeparator, DecimalSeparator: written (the locale's values) when the
    // definition's differ from the locale's.
    void DefineProperties(TFiler* Filer) override;
    // Page is written only with npqpstPage.
    bool IsPageStored() const { return PostType.Contains(npqpstPage); }

protected:
    // The classes a definition text may create: the query model's (the report class adds its own).
    virtual bool DefinitionClassAllowed(TClass Class) const;
    // Parameter merging of the parameter run, for the report's own. The item of that alias in Set
    // (soft-deleted ones too with AIsDeleted), looked up quietly.
    static TnpqParamItem* FindParamQuietly(TnpqPowerParam& Set, const QString& Alias, bool AIsDeleted);
    // Param added to Set; or the item of its alias takes its settings and is live again, keeping
    // its value when Param's is exactly one blank.
    static void MergeParam(TnpqPowerParam& Set, TnpqParamItem* Param);
    // MergeParam of every live parameter of the filter.
    static void MergeFilterParams(TnpqPowerParam& Set, TnpqPowerFilter& Filter);
    // Each live filter parameter with a live item in Set: the item becomes npqptFilter and the
    // filter's parameter takes a copy of it.
    static void SaveFilterParams(TnpqPowerParam& Set, TnpqPowerFilter& Filter);
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void ResetLocale();
    TnpqModel& CursorModel() const;
    // Check on each live selection in order, made current (the current one is kept); False at
    // the first that answers False.
    bool EachLiveQuery(const std::function<bool(TnpqQuery* Query)>& Check);
    TDataSet& CursorQuery() const;
    void NewParams();
    void NewOrderBy();
    [[noreturn]] static void RaiseAttach(const QString& Cause);

    QString FDllName;
    QString FDllNameSource;
    std::unique_ptr<TnpqPage> FPage;
    std::unique_ptr<TnpqLabels> FLabels;
    std::vector<TnpqQuery*> FQueries;
    TnpqModel* FDataModel = nullptr;
    TDataSet* FDataQuery = nullptr;
    Integer FQueryIndex = 0;
    bool FDisplayParams = true;
    Byte FDateOrder = 0;
    QChar FDateSeparator;
    QChar FDecimalSeparator;
    TnrwType FUseTable = nrwQuery;
    bool FPodeLimparParams = true;
    std::unique_ptr<TStringList> FSQL;
    // " AS " or " " before an output or table alias, by the data model's AliasAs.
    QString FAsAlias = QStringLiteral(" ");
    friend class TnpqSqlWriter;
    TnpqPowerParam* FParams = nullptr;
    TnpqPowerOrderBy* FOrderBy = nullptr;
    bool FShowErrorEmptyQuery = true;
    Integer FPageNo = 0;
};
