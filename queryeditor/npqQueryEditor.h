#pragma once
// The query editor's start-up: it gives the query model its windows (synchronisation window,
// about box, page setup, the record listing printer, the text writer) through the model's hook
// table. Programs
// call it once before running definitions.
//
// TnpqQueryEditor: the query builder panel every definition editor embeds. It shows the tables of
// the current selection on a joins canvas, its output columns in a values grid (one column per
// value, a fixed map of rows), one tab per selection and a script page. The grid is the working
// copy of the selection's values: LoadQuery fills it (and the canvas and the tabs) from the bound
// definition.
//
//   auto* Editor = new TnpqQueryEditor(Form);
//   Editor->SetParent(Form);
//   Editor->SetPowerQuery(&Definition);       // binds and loads
//   Editor->grdValues->Cells(1, Editor->IndexUseTable(2));   // first column's field
#include <QString>
#include <utility>
#include <vector>

#include "platform/classes/Events.h"
#include "platform/classes/TypeInfo.h"
#include "platform/widgets/Drag.h"
#include "platform/widgets/Grids.h"
#include "platform/widgets/StdCtrls.h"
#include "query/npqClass/npqPowerQuery.h"
#include "query/npqClass/npqQuery.h"
#include "queryeditor/npqJoinsEditor.h"

class TComboBox;
class TLabel;
class TMemo;
class TMenuItem;
class TNotebook;
class TPopupMenu;
class TTabSet;
class TnpqHorzSplit;
class TnpqTableTree;
class TnpqVertSplit;
class TfrmnpqValueEditor;
class TnpqFilterValue;

namespace npqQueryEditor {
void InstallQueryEditorDialogs();
// Every alias qualifier sOld (a whole name, ignoring case, followed by ".") in sText becomes
// sNew: "A.X + a.Y" -> "B.X + B.Y", while "AREA.X" and "SUM(VALOR)" stay.
QString RenameQualifier(const QString& sText, const QString& sOld, const QString& sNew);
}  // namespace npqQueryEditor

// Row ids of the values grid (grid rows through IndexUseTable).
namespace npqGridRow {
inline constexpr Integer Alias = 0;
inline constexpr Integer Table = 1;
inline constexpr Integer Field = 2;
inline constexpr Integer Show = 3;
inline constexpr Integer Sort = 4;
inline constexpr Integer FilterShow = 5;  // 5..24: positions 1..20
inline constexpr Integer Index = 25;
inline constexpr Integer Caption = 26;
inline constexpr Integer ShowOrd = 27;
inline constexpr Integer SortOrd = 28;
inline constexpr Integer AlignOrd = 29;
inline constexpr Integer Type = 30;
inline constexpr Integer Mask = 31;
inline constexpr Integer Width = 32;  // "É Expressão" in cursor mode
inline constexpr Integer Pos = 33;
inline constexpr Integer CtrlNames = 34;
inline constexpr Integer CtrlValues = 35;
inline constexpr Integer FilterCell = 36;  // 36..55: positions 1..20
inline constexpr Integer Last = 55;
}  // namespace npqGridRow

// The values grid: a string grid that takes drops (OnDragOver decides; none without it) and
// answers the cell under a point of its client area.
class TnpqValuesGrid : public TStringGrid, public IDragTarget {
    TARNEX_CLASS(TnpqValuesGrid, TStringGrid)
public:
    explicit TnpqValuesGrid(TComponent* AOwner = nullptr) : TStringGrid(AOwner) {}
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;
    // False, ACol and ARow -1, when (X, Y) lies on no cell.
    bool MouseToCell(Integer X, Integer Y, Integer& ACol, Integer& ARow) const;
    void DragOver(TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept) override;
    void DragDrop(TObject* Source, Integer X, Integer Y) override;
};

class TnpqQueryEditor : public TCustomPanel {
    TARNEX_CLASS(TnpqQueryEditor, TCustomPanel)
public:
    explicit TnpqQueryEditor(TComponent* AOwner = nullptr);
    ~TnpqQueryEditor() override;

    TPanel* panQuery = nullptr;
    TNotebook* nbkQuery = nullptr;
    TnpqJoinsEditor* npqJoins = nullptr;
    TnpqHorzSplit* npqHorzSplit = nullptr;
    TnpqValuesGrid* grdValues = nullptr;
    TPopupMenu* popMenu = nullptr;
    TMenuItem* popInsert = nullptr;
    TMenuItem* popDelete = nullptr;
    TMenuItem* popEdit = nullptr;
    TMenuItem* popLine1 = nullptr;
    TMenuItem* popHelp = nullptr;
    TPanel* panScript = nullptr;
    TLabel* labScript = nullptr;
    TMemo* memScript = nullptr;
    TTabSet* tabSteps = nullptr;
    TPanel* panTables = nullptr;
    TPanel* panDatabase = nullptr;
    TLabel* labDatabase = nullptr;
    TComboBox* cmbDatabase = nullptr;
    TnpqTableTree* outTables = nullptr;
    TnpqVertSplit* npqVertSplit = nullptr;

    // ---- Binding ----
    TnpqPowerQuery* PowerQuery() const { return fPowerQuery; }
    // Stores the reference (not owned) and loads it.
    void SetPowerQuery(TnpqPowerQuery* Value);
    TnpqPowerQuery* SourceQuery() const { return fSourceQuery; }
    void SetSourceQuery(TnpqPowerQuery* Value) { fSourceQuery = Value; }
    QString FileName;
    TnpqSaveMethod SaveMethod = npqSaveFile;

    // ---- View ----
    bool ShowJoins() const;
    void SetShowJoins(bool Value);
    bool ShowTables() const;
    void SetShowTables(bool Value);
    TnpqQueryType QueryType() const { return fQueryType; }
    void SetQueryType(TnpqQueryType Value);
    // The current selection's; EnpqError without a bound definition.
    TnpqSelectType SelectType() const;
    void SetSelectType(TnpqSelectType Value);

    // ---- Change tracking ----
    // A change of the canvas latches here until False is written.
    bool IsChanged();
    // Both flags; OnSetChanged fires every time.
    void SetIsChanged(bool Value);
    TNotifyEvent OnSetChanged;
    TNotifyEvent OnUpdateCaption;

    // ---- Tool windows ----
    TnpqDialogStatus ValueEditorStatus() const { return fValueEditorStatus; }
    void SetValueEditorStatus(TnpqDialogStatus Value);
    TfrmnpqValueEditor* ValueEditor() const { return fValueEditor; }
    TnpqDialogStatus AddTableStatus() const;
    void SetAddTableStatus(TnpqDialogStatus Value);

    // ---- Values grid ----
    // The bound definition's; nrwQuery without one.
    TnrwType UseTable() const;
    Integer IndexUseTable(Integer AIndex) const;
    static Integer IndexUseTable(TnrwType Mode, Integer AIndex);
    void LoadQuery();
    // Fills the value editor's list of column aliases.
    void LoadValueEditorNames();
    // Cell operations over every row of the row map (hidden rows included).
    void GridClearCells(Integer ACol, Integer ARow);
    void GridInsertCol(Integer ACol);
    void GridDeleteCol(Integer ACol);

    // ---- Editing and saving ----
    // An empty column at the current one, selected.
    void InsertValue();
    // Asks, then deletes the current column (its model value and filter column soft-deleted).
    void DeleteValue();
    // Writes the grid into the current selection (cursor mode: the model's filter). Every cell is
    // checked first: a duplicate or blank alias, a number cell or a filter cell text that does not
    // read shows one error and answers False with nothing written. IsChanged is left alone.
    bool SaveQuery();

    // ---- Model tools ----
    // The grid written back first (a refusal, already shown, does not stop them), then the
    // definition's configuration form; a confirmed form marks the panel changed. The form's
    // answer; False without a definition. The definition's errors reach the caller.
    bool CompileParamsConfig();
    bool OrderByConfig();
    // The definition's data model edited in the data-model dialog on a copy (the grid written back
    // first; a refusal stops here with the grid as it was). Then every step soft-deletes its
    // tables the model no longer has, their joins and the values reading tables or fields it no
    // longer has (cursor mode: the model filter's columns), the model takes the copy and the grid
    // and canvas are reloaded. IsChanged: True when anything was soft-deleted, else as it was.
    void EditorDataModel();

    // ---- Definition files ----
    // A definition is new (FileName empty), stored in a file (npqSaveFile) or in the host's
    // SourceQuery (npqSaveForm); the definition's OnNewDialog, OnOpenDialog and OnSaveDialog let
    // the host take over. Every Cancel answers False with nothing changed.
    //
    // bConfirm: the changes may be saved first (FileSave(false, true)). Clears the tree, the grid
    // and, outside cursor mode, the canvas, and resets the definition to one empty selection;
    // bClear also runs OnNewDialog and empties FileName. IsChanged False; LoadQuery is not run.
    bool FileNew(bool bConfirm, bool bClear);
    // Asks to save, then opens (OnOpenDialog and SourceQuery, or a file). FileName is the
    // chosen file only after it loaded; a file that does not load leaves a new, unnamed
    // definition and answers False.
    bool FileOpen();
    // bConfirm: ask before saving changes (the close check). True when saved, or when there was
    // nothing to save or the user chose not to; False on a cancel or a failed write (IsChanged
    // then stays True).
    bool FileSave(bool bSaveAs, bool bConfirm);
    // A file was opened while SaveMethod was npqSaveForm: the next prompted save asks how.
    bool GetSaveMethod() const { return fGetSaveMethod; }

    // ---- Forwarded to the canvas ----
    bool RemoveJoin();
    bool RemoveTable();
    void ShowJoinsEditor(bool bShowMessage);
    void ShowRenameEditor();

    // ---- Table tree ----
    void LoadTables();

    // ---- Handlers ----
    void panQueryResize(TObject* Sender);
    void panDatabaseResize(TObject* Sender);
    void outTablesMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    void outTablesDragOver(TObject* Sender, TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept);
    void memScriptDragOver(TObject* Sender, TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept);
    void memScriptDragDrop(TObject* Sender, TObject* Source, Integer X, Integer Y);
    void npqJoinsDeleteTable(TObject* Sender);
    void npqJoinsRenameTable(TObject* Sender, const QString& sTableAlias, const QString& sTableRename);
    void npqJoinsDblClickField(TObject* Sender);
    void tabStepsOnChange(TObject* Sender, Integer NewTab, bool& AllowChange);
    void popEditClick(TObject* Sender);
    void popHelpClick(TObject* Sender);
    void popInsertClick(TObject* Sender);
    void popDeleteClick(TObject* Sender);
    void grdValuesDragOver(TObject* Sender, TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept);
    // Fields of a table window's list become columns; a point on column 0 or on no cell: the
    // first free column.
    void grdValuesDragDrop(TObject* Sender, TObject* Source, Integer X, Integer Y);
    // Insert, Delete, F11 (mark the current row's conditions), F12 (copy them into it).
    void grdValuesKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void grdValuesSelectCell(TObject* Sender, Integer ACol, Integer ARow, bool& CanSelect);
    void grdValuesDlbClick(TObject* Sender);
    // F11's marks: per listed column, the marked condition's index in its filter column, or -1.
    const std::vector<Integer>& FilterIndex() const { return FFilterIndex; }

    static constexpr Integer GridMapRows = npqGridRow::Last + 1;

private:
    friend class TfrmnpqValueEditor;
    // A value editor window is being freed.
    void ValueEditorClosed(const TfrmnpqValueEditor* Form);
    void RebuildSteps();
    void WriteCaptions();
    void LoadQueryColumns();
    void LoadCursorColumns();
    void WriteFilterRows(Integer ACol, TnpqFilterValue* Value, TFieldType DataType);
    void WriteQueryColumn(Integer ACol, TnpqQueryValue* V, Integer Index);
    void WriteCursorColumn(Integer ACol, TnpqFilterValue* V, Integer Index);
    // The columns as LoadQuery lists them: the model value (query mode), the filter column (or
    // nullptr) and the model index.
    struct TListedColumn {
        TnpqQueryValue* Value = nullptr;
        TnpqFilterValue* FilterValue = nullptr;
        Integer Index = -1;
    };
    std::vector<TListedColumn> ListColumns() const;
    // The selection's filter column of a value alias (quiet lookup), else nullptr.
    static TnpqFilterValue* QueryFilterColumn(TnpqPowerFilter* Filter, const QString& sAlias);
    // The filter position of the current row (1..20), else 0.
    Integer CurrentFilterPosition() const;
    void MarkFilters();
    void CopyFilters();
    // The value editor loads the cell.
    void SelectInValueEditor(Integer ACol, Integer ARow);
    // A confirmed configuration form marks the panel changed; answers Confirmed.
    bool MarkChangedWhen(bool Confirmed);
    // EditorDataModel's check against the edited copy; Dropped becomes True when anything was
    // soft-deleted.
    void DropVanishedFilterColumns(TnpqModel& Copy, bool& Dropped);
    void DropVanishedQueryParts(TnpqModel& Copy, bool& Dropped);
    // The selections' tables bind again to the data model's tables.
    void UnbindQueryTables();
    // Cursor mode: the filter sorts its columns when one is added; the Index cells follow.
    std::vector<std::pair<Integer, TnpqFilterValue*>> CursorColumns() const;
    void RenumberCursorColumns(const std::vector<std::pair<Integer, TnpqFilterValue*>>& Columns);
    QString GridCell(Integer ACol, Integer AId) const;
    void SetGridCell(Integer ACol, Integer AId, const QString& Text);
    TnpqQuery* CurrentQuery() const;
    // New counts, the texts of the map's rows below the visible ones kept.
    void ResizeGrid(Integer ACols, Integer ARows);
    // Rows the cell operations walk: the map's and the grid's.
    Integer CellRows() const;
    void UpdateCaption();
    // The definition into SourceQuery; without one an error and False.
    bool CopyIntoSource();
    // The copy into SourceQuery, then the definition's OnSaveDialog; unchanged afterwards.
    bool HostSave(bool bSaveAs);
    // The "Salvar Como" dialog, then the write; FileName changes only when the write succeeded.
    bool SaveAsFile();

    TnpqPowerQuery* fPowerQuery = nullptr;
    TnpqPowerQuery* fSourceQuery = nullptr;
    TnpqQueryType fQueryType = npqSelect;
    TnpqDialogStatus fValueEditorStatus = npqDialogClose;
    TfrmnpqValueEditor* fValueEditor = nullptr;
    bool fIsChanged = false;
    std::vector<Integer> FFilterIndex;
    bool fGetSaveMethod = false;
};
