#pragma once
// TfrmnpqValueEditor: the "Editor de Coluna" tool window of the query builder panel, which owns
// it and drives it through ValueEditorStatus. It edits one column of the panel's values grid:
// the column's properties on "&Coluna" (grdValue, one row per property, with list, spin and
// button editors over the value cell) and its SQL expression on "&Expressão" (a memo filled
// from the tables' fields, a function catalogue and operators). It reads the grid's cells into
// its own rows (LoadValue) and writes them back (SaveValue); the panel turns the grid into the
// query when it saves. The only model property it sets is the current query's SelectType.
//
// The filter page ("Filtro", grdFilter) edits one of the column's 20 filters: its command, the
// compound and WHERE/join flags and its values, read from and written to the column's filter
// cell text (npqFilterText). A value may name a sub-query ("s:Q2", with "All" or "Any" in front
// once saved) or another column ("f:Q1.TOTAL"); the list choices pick fields, sub-queries,
// columns and tables.
#include <QString>

#include "platform/widgets/Forms.h"

class TCheckBox;
class TComboBox;
class TListBox;
class TMemo;
class TMenuItem;
class TPageControl;
class TPanel;
class TPopupMenu;
class TSpeedButton;
class TTabSet;
class TTabSheet;
class TnStringGrid;
class TnpqQueryEditor;
class TnpqSpinEdit;
class TnpqTableTree;
class TfrmnpqValueEditor;

namespace npqFrmValueEditor {
// The unions button's routine (the configuration of the current query's Unions); the unions
// dialog's unit fills it. The button does nothing while it is empty.
using TUnionsRoutine = void (*)(TfrmnpqValueEditor& Editor);
extern TUnionsRoutine UnionsRoutine;

// The function catalogue of the expression page, in order (68 rows, a separator among them).
const QStringList& FunctionRows();
}  // namespace npqFrmValueEditor

class TfrmnpqValueEditor : public TForm {
    TARNEX_CLASS(TfrmnpqValueEditor, TForm)
public:
    // Rows of the values page. Query layout: 16 rows in this order; cursor layout: ColumnHeader,
    // Alias, Table, Field and Type only.
    enum TValueRow {
        vrSelection,
        vrSelectType,
        vrColumnHeader,
        vrAlias,
        vrTable,
        vrField,
        vrType,
        vrDisplayHeader,
        vrCaption,
        vrItemNames,
        vrItemValues,
        vrShow,
        vrSort,
        vrMask,
        vrWidth,
        vrAlign,
    };

    explicit TfrmnpqValueEditor(TComponent* AOwner = nullptr);
    ~TfrmnpqValueEditor() override;

    TPanel* panNames = nullptr;
    TComboBox* cmbNames = nullptr;
    TPageControl* tabMain = nullptr;
    TTabSheet* tsValue = nullptr;
    TTabSheet* tsFilter = nullptr;
    TTabSheet* tsExpression = nullptr;
    // Values page.
    TnStringGrid* grdValue = nullptr;
    TComboBox* cmbDistinct = nullptr;
    TComboBox* cmbTypes = nullptr;
    TComboBox* cmbSort = nullptr;
    TComboBox* cmbShow = nullptr;
    TComboBox* cmbAlign = nullptr;
    TnpqSpinEdit* spnWidth = nullptr;
    TSpeedButton* cmdUnions = nullptr;
    // Filter page.
    TnStringGrid* grdFilter = nullptr;
    TComboBox* cmbFilter = nullptr;
    TComboBox* cmbCommand = nullptr;
    TComboBox* cmbWhere = nullptr;
    TCheckBox* chbCompost = nullptr;
    // Expression page.
    TMemo* memExpression = nullptr;
    TTabSet* tabExpression = nullptr;
    TListBox* lstFunctions = nullptr;
    TListBox* lstOperators = nullptr;
    TnpqTableTree* outTables = nullptr;
    // Popup menu of the window, the page control and the grids.
    TPopupMenu* popMenu = nullptr;
    TMenuItem* mnuStayOnTop = nullptr;
    TMenuItem* mnuHide = nullptr;
    TMenuItem* mnuClearValues = nullptr;
    TMenuItem* mnuRestoreValues = nullptr;
    TMenuItem* mnuAddField = nullptr;
    TMenuItem* mnuAddSubSelect = nullptr;
    TMenuItem* mnuAllAny = nullptr;
    TMenuItem* mnuAllAnyDefault = nullptr;
    TMenuItem* mnuAllAnyAll = nullptr;
    TMenuItem* mnuAllAnyAny = nullptr;
    TMenuItem* mnuHelp = nullptr;

    // Values-grid column being edited, the grid row of its filter being edited (never above the
    // row of the first filter) and its value index (-1: a column without a value yet).
    Integer fGrid = 0;
    Integer fFilter = 0;
    Integer fValue = -1;
    // Filter value rows in use on the filter page.
    Integer fEditValues = 0;
    // Set once the window told the panel that it closes.
    bool IsClosing = false;
    // A column is being loaded: nothing marks the window changed.
    bool IsLoading = false;
    // The user changed something since the last load or save.
    bool IsChanged = false;

    // The panel that owns the window, else nullptr.
    TnpqQueryEditor* QueryEditor() const;
    // The layout chosen at creation: the bound definition's data mode was nrwCursor.
    bool CursorLayout() const { return fCursor; }
    // The values-page row of a property; -1 when the layout has none.
    Integer ValueRow(TValueRow Row) const;
    // The value cell of a values-page row.
    QString RowText(TValueRow Row) const;
    void SetRowText(TValueRow Row, const QString& Text);

    // Column iGrid of the values grid into the pages (its filter at grid row iFilter, its value
    // index iValue, -1 for none); the stored ordinals become their list captions.
    void LoadValue(Integer iGrid, Integer iFilter, Integer iValue);
    // The pages back into column iGrid; False (the message shown) when something must be
    // corrected. A list row keeps its stored ordinal unless one of the list's items was chosen.
    bool SaveValue(Integer iGrid, Integer iFilter, Integer iValue);

    // ---- Expression page ----
    // The tables tree: the current query's persistent tables by alias, their persistent fields
    // by position; cursor mode: the column's table and its fields from the data model.
    void LoadTables();
    // The function catalogue again (on every activation).
    void RefreshUseTable();
    void LoadFunctions();
    // Text at the memo's caret: it replaces a selection as it is; otherwise it gets a blank on
    // each side (a trailing one only at the start of a memo with text). The memo is modified.
    void InsertExpressionText(const QString& Text);
    // A modified memo into the values page: query mode blanks the table row and writes the
    // field row; cursor mode writes the field row when the table row names a table.
    void ApplyExpression();
    // Whether the memo changed since the column was loaded.
    bool ExpressionModified() const;
    void SetExpressionModified(bool Value);

    // ---- Filter page ----
    // Rows of grdFilter: five header rows, then the value rows.
    enum TFilterRow { frHeader, frNumber, frCommand, frCompost, frWhere, frFirstValue };
    static constexpr Integer FilterRowCount = 25;
    // The commands' captions, by operator ordinal.
    static const QStringList& CommandCaptions();
    // Value rows of a command: 2 for the betweens, 1 for the ordering comparisons, else 20.
    static Integer CommandValueCount(Integer Command);
    static bool AllowsBlank(Integer Command);
    static bool AllowsSubQuery(Integer Command);
    static bool AllowsQuantifier(Integer Command);
    // The command the command row shows (0 when it names none).
    Integer Command() const;
    bool Compound() const;
    // The tab from a filter cell text.
    void LoadFilterText(const QString& Text);
    // "All", "Any" or empty: the end of a value row's caption; rows outside the value rows raise
    // "Fila não pode usar em All/Any!".
    QString GetQuantifier(Integer ARow) const;
    void SetQuantifier(Integer ARow, const QString& Word);

    // ---- List choices: True and the text when confirmed with an item ----
    bool SelectField(QString& Text);
    bool SelectSubQuery(QString& Text);
    bool SelectColumn(QString& Text);
    bool SelectTable(QString& Text);
    // A list choice is showing: deactivation saves nothing.
    bool Choosing() const { return fChoosing; }

    // ---- Handlers ----
    void cmbFilterClick(TObject* Sender);
    void cmbCommandClick(TObject* Sender);
    void chbCompostClick(TObject* Sender);
    void cmbWhereClick(TObject* Sender);
    void grdFilterSelectCell(TObject* Sender, Integer ACol, Integer ARow, bool& CanSelect);
    void grdFilterMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    void mnuClearClick(TObject* Sender);
    void mnuRestoreClick(TObject* Sender);
    void popMenuPopup(TObject* Sender);
    void mnuChangeClick(TObject* Sender);
    void mnuAddSubQueryClick(TObject* Sender);
    void mnuAddFieldClick(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormActivate(TObject* Sender);
    void FormDeactivate(TObject* Sender);
    void FormResize(TObject* Sender);
    void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void cmbNamesClick(TObject* Sender);
    void grdValueSelectCell(TObject* Sender, Integer ACol, Integer ARow, bool& CanSelect);
    void tabMainChange(TObject* Sender);
    void tabExpressionClick(TObject* Sender);
    void outTablesDblClick(TObject* Sender);
    void lstFunctionsDblClick(TObject* Sender);
    void lstOperatorsDblClick(TObject* Sender);
    void cmdUnionsClick(TObject* Sender);
    void mnuStayOnTopClick(TObject* Sender);
    void mnuHideClick(TObject* Sender);
    // The data model's query help: 1020 on the values page, 9 on the filter page, 1019 on the
    // expression page (also F1).
    void mnuHelpClick(TObject* Sender);
    // Marks the window changed (not while loading).
    void SetChanged();
    // Hides the values page's cell editors.
    void HideEditors();
    // Hides the filter page's cell editors.
    void HideFilterEditors();
    // The popup items that depend on the page.
    void UpdateMenu();
    bool StayOnTop() const { return fStayOnTop; }

protected:
    // The filter page's parts of a load and a save: the filter number n (1..20) into grdFilter,
    // the check of its values before anything is written (the message shown), and its write into
    // column iGrid.
    virtual void LoadFilter(Integer n);
    virtual bool CheckFilter();
    virtual void SaveFilter(Integer iGrid, Integer n);

private:
    void BuildValuePage();
    void BuildFilterPage();
    // A command applied; FromList: chosen by the user (value cells below the new rows only are
    // cleared), else all value cells are.
    void ApplyCommand(Integer NewCommand, bool FromList);
    // Row captions of the value rows 0 .. Count - 1 ("Valor n", or the compound field with the
    // between markers).
    void WriteValueCaptions(Integer Count, bool KeepFields);
    void SetFilterRow(Integer ARow, const QString& Caption, const QString& Value);
    // A compound field row added for a chosen field; False when none fits.
    bool AddCompoundField(const QString& Field);
    // The list choice dialog over Items; True and the item when confirmed.
    bool ChooseFromList(const QString& Caption, const QStringList& Items, QString& Text);
    void BuildExpressionPage();
    void BuildMenu();
    void WriteValueRows();
    TComboBox* ListOf(Integer ARow) const;
    void ListChange(TObject* Sender);
    void SpinChange(TObject* Sender);
    void ShowExpressionList(Integer Tab);
    // The memo's text with CR LF between its lines.
    QString MemoText() const;
    // The filter number of grid row iFilter (1 for the first filter row).
    Integer FilterNumber(Integer iFilter) const;
    bool fCursor = false;
    bool fStayOnTop = true;
    bool fPlacing = false;
    bool fSaving = false;
    bool fChoosing = false;
    // Set while the filter page's editors are placed or loaded from code.
    bool fFilterPlacing = false;
    // Set while the compound box's click switches compound mode on.
    bool fCompoundToggled = false;
};
