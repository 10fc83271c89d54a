#pragma once
// TfrmnpqField: the "Editar Campos" dialog of a data-model table, opened by the joins canvas with
// the table's index and its window's field list. One grid row per live field (columns 1-9 shown,
// 10-12 hidden: field index, type ordinal, alignment ordinal); closing a changed dialog validates,
// then asks whether to save.
//
//   Form->TableIndex = 0; Form->TableList = Window->lstTable;
//   Form->LoadFields(); Form->ShowModal();
#include "platform/widgets/Drag.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Grids.h"

class TComboBox;
class TListBox;
class TPanel;
class TSpeedButton;
class TnpqJoinsEditor;
class TnpqModel;
class TnpqTable;

// The field grid: takes any drag; a drop moves the row being dragged onto the row under it.
class TnpqFieldGrid : public TStringGrid, public IDragTarget {
    TARNEX_CLASS(TnpqFieldGrid, TStringGrid)
public:
    explicit TnpqFieldGrid(TComponent* AOwner = nullptr) : TStringGrid(AOwner) {}
    void DragOver(TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept) override;
    void DragDrop(TObject* Source, Integer X, Integer Y) override;
    TDragDropEvent OnDragDrop;
};

class TfrmnpqField : public TForm {
    TARNEX_CLASS(TfrmnpqField, TForm)
public:
    // Grid columns.
    enum : Integer {
        colAlias = 1, colName, colCaption, colType, colSize, colAlign, colMask, colNames, colValues,
        colIndex, colTypeIndex, colAlignIndex, colCount
    };
    explicit TfrmnpqField(TComponent* AOwner = nullptr);
    ~TfrmnpqField() override;

    Integer DragRow = -1;
    bool IsChanged = false;
    Integer TableIndex = -1;
    TListBox* TableList = nullptr;

    TPanel* panToolbar = nullptr;
    TSpeedButton* cmdAddField = nullptr;
    TSpeedButton* cmdRemoveField = nullptr;
    TSpeedButton* cmdRenameTable = nullptr;
    TSpeedButton* cmdHelp = nullptr;
    TnpqFieldGrid* grdFields = nullptr;
    TComboBox* cmbType = nullptr;
    TComboBox* cmbAlign = nullptr;

    // Fills the grid from the table and clears IsChanged.
    void LoadFields();
    // The first problem shown (error box) and false; a blank size becomes "25".
    bool ValidateFields();
    // Writes the grid into the table; false (after its message) when a field could not be
    // created or renamed.
    bool SaveFields();

    // The type name of a data type ordinal; the ordinal as text past the list.
    static QString TypeName(Integer Ordinal);

    void cmdAddFieldClick(TObject* Sender);
    void cmdRemoveFieldClick(TObject* Sender);
    void cmdRenameTableClick(TObject* Sender);
    void cmdHelpClick(TObject* Sender);
    void cmbTypeChange(TObject* Sender);
    void cmbAlignChange(TObject* Sender);
    void grdFieldsSelectCell(TObject* Sender, Integer ACol, Integer ARow, bool& CanSelect);
    void grdFieldsKeyUp(TObject* Sender, Word& Key, TShiftState Shift);
    void grdFieldsSetEditText(TObject* Sender, Integer ACol, Integer ARow, const QString& Value);
    void grdFieldsMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    void grdFieldsMouseMove(TObject* Sender, TShiftState Shift, Integer X, Integer Y);
    void grdFieldsDragDrop(TObject* Sender, TObject* Source, Integer X, Integer Y);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);

    // The grid row under a point of the grid's viewport; -1 off the rows.
    Integer RowAt(Integer Y) const;

private:
    TnpqJoinsEditor* Joins() const;
    TnpqModel* Model() const;
    TnpqTable* Table() const;
    void HideLists();
    void ShowList(TComboBox* List, Integer ACol, Integer ARow);
    void ShowError(const QString& Message);
    // Every cell of the row empty.
    bool IsEmptyRow(Integer Row) const;

    TPoint FPressPos;
    bool FPressed = false;
};
