#pragma once
// TDBGrid: the data-bound grid over a QTableView. Rows are the records of the data source's
// dataset (read through TDataSetTableModel, so painting never moves the current record); columns
// are a TDBGridColumns collection, persistent (made by code or a stream) or built from the
// dataset's visible fields at each layout change. Grid column 0 is the indicator (the view's
// vertical header) with dgIndicator; TabStops and ColWidths count it, Columns do not.
//
// The in-place editor (TInplaceEditList) is a line edit over the current cell with a drop-down
// list (the column's pick list, or the data list of a lookup field); its text is written to the
// field when the cell is left or Enter pressed. Keys: Tab / Shift+Tab move among the columns
// whose tab stop is set (wrapping to the next or previous record), arrows and Page keys move,
// F2 / Enter open the editor, a typed character opens it with that character, Esc cancels.
#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/classes/Component.h"
#include "platform/classes/ControlTypes.h"
#include "platform/classes/StringList.h"
#include "platform/db/DataSource.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/Graphics.h"
#include "platform/widgets/Grids.h"

class QListWidget;
class QPainter;
class QTableView;
class TCanvas;
class TDBGrid;
class TDBGridModel;
class TDBGridDelegate;
class TDBGridHeader;
class TDataSetTableModel;
class TField;
class TFont;

TARNEX_ENUM(TDBGridOption, dgEditing, dgAlwaysShowEditor, dgTitles, dgIndicator, dgColumnResize, dgColLines,
            dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete, dgCancelOnExit)
using TDBGridOptions = TSet<TDBGridOption>;
TARNEX_ENUM(TGridDrawingStyle, gdsClassic, gdsThemed, gdsGradient)
TARNEX_ENUM(TDBGridColumnsState, csDefault, csCustomized)

using TDrawColumnCellEvent = TEvent<void(TObject* Sender, const TRect& Rect, Integer DataCol, class TColumn* Column,
                                         TGridDrawState State)>;
using TDrawDataCellEvent = TEvent<void(TObject* Sender, const TRect& Rect, TField* Field, TGridDrawState State)>;
using TDBGridClickEvent = TEvent<void(class TColumn* Column)>;

// A column's title: caption (the field's display label until set), colour and font.
class TColumnTitle : public TPersistent {
    TARNEX_CLASS(TColumnTitle, TPersistent)
public:
    explicit TColumnTitle(class TColumn* Column);
    ~TColumnTitle() override;
    QString Caption() const;
    void SetCaption(const QString& Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    TFont* Font() const { return FFont.get(); }
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    void Assign(TPersistent* Source) override;
    TPersistent* GetOwner() const override;

private:
    class TColumn* FColumn;
    QString FCaption;
    TColor FColor = clBtnFace;
    std::unique_ptr<TFont> FFont;
    TAlignment FAlignment = taLeftJustify;
};

class TColumn : public TCollectionItem {
    TARNEX_CLASS(TColumn, TCollectionItem)
public:
    explicit TColumn(TCollection* Collection);
    ~TColumn() override;

    const QString& FieldName() const { return FFieldName; }
    void SetFieldName(const QString& Value);
    // The field of FieldName in the grid's dataset (nullptr while closed or unknown).
    TField* Field() const;
    TDBGrid* Grid() const;
    // The field's display width in characters, in pixels, until set.
    Integer Width() const;
    void SetWidth(Integer Value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    // Visible (the grid shows every visible column).
    bool Showing() const { return FVisible; }
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    TFont* Font() const { return FFont.get(); }
    // The field's until set.
    TAlignment Alignment() const;
    void SetAlignment(TAlignment Value);
    TStrings* PickList() const { return FPickList.get(); }
    void SetPickList(TStrings* Value) { FPickList->Assign(Value); }
    Integer DropDownRows() const { return FDropDownRows; }
    void SetDropDownRows(Integer Value) { FDropDownRows = Value; }
    TColumnButtonStyle ButtonStyle() const { return FButtonStyle; }
    void SetButtonStyle(TColumnButtonStyle Value) { FButtonStyle = Value; }
    TColumnTitle* Title() const { return FTitle.get(); }
    // The field's display label while Title's caption is not set.
    QString DisplayName() const override;
    void Assign(TPersistent* Source) override;

protected:
    // Repaints the grid (layout changes for width and visibility).
    void ColumnChanged(bool Layout);

private:
    friend class TColumnTitle;
    friend class TDBGrid;
    friend class TDBGridColumns;
    QString FFieldName;
    Integer FWidth = -1;
    bool FReadOnly = false;
    bool FVisible = true;
    TColor FColor = clWindow;
    std::unique_ptr<TFont> FFont;
    std::optional<TAlignment> FAlignment;
    std::unique_ptr<TStringList> FPickList;
    Integer FDropDownRows = 7;
    TColumnButtonStyle FButtonStyle = cbsAuto;
    std::unique_ptr<TColumnTitle> FTitle;
};

class TDBGridColumns : public TCollection {
    TARNEX_CLASS(TDBGridColumns, TCollection)
public:
    TDBGridColumns(TDBGrid* Grid, TClass ColumnClass);
    TColumn* Items(int Index) const { return static_cast<TColumn*>(TCollection::Items(Index)); }
    TColumn* Add() { return static_cast<TColumn*>(TCollection::Add()); }
    TDBGrid* Grid() const { return FGrid; }
    // csCustomized once a column was added by code or a stream; csDefault: the grid builds them.
    TDBGridColumnsState State() const { return FState; }
    void SetState(TDBGridColumnsState Value);
    // Rebuilds the default columns from the dataset's visible fields.
    void RebuildColumns();
    TPersistent* GetOwner() const override;

protected:
    void Update(TCollectionItem* Item) override;
    void Notify(TCollectionItem* Item, TCollectionNotification Action) override;

private:
    friend class TDBGrid;
    friend class TColumn;
    TDBGrid* FGrid;
    TDBGridColumnsState FState = csDefault;
    bool FBuilding = false;
    bool FAdding = false;  // an item is being constructed
};

// The grid's link to its data source.
class TGridDataLink : public TDataLink {
    TARNEX_CLASS(TGridDataLink, TDataLink)
public:
    explicit TGridDataLink(TDBGrid* Grid) : FGrid(Grid) {}
    // Moves the current record by Distance; the distance moved.
    Integer MoveBy(Integer Distance);
    // The editor's text was changed and is still to be written.
    bool Modified() const { return FModified; }
    void Modified(bool Value) { FModified = Value; }

protected:
    void ActiveChanged() override;
    void DataSetChanged() override;
    void DataSetScrolled(Integer Distance) override;
    void EditingChanged() override;
    void LayoutChanged() override;
    void RecordChanged(TField* Field) override;
    void UpdateData() override;

private:
    TDBGrid* FGrid;
    bool FModified = false;
};

// A drop-down list of texts with a key each: the pick list, or the lookup data list.
class TPopupListbox {
public:
    TPopupListbox();
    ~TPopupListbox();
    QListWidget* Widget() const { return FList; }
    void Clear();
    void Add(const QString& Text, const QVariant& Key = QVariant());
    int Count() const;
    int ItemIndex() const;
    void SetItemIndex(int Value);
    QString Text(int Index) const;
    QVariant Key(int Index) const;
    // The item whose key equals Value; -1 when none.
    int IndexOfKey(const QVariant& Value) const;

private:
    QListWidget* FList;
    std::vector<QVariant> FKeys;
};

// The data list of a lookup column: the rows of ListSource's dataset, shown by ListField, keyed
// by KeyField (read without moving the dataset's record).
class TDBLookupListBox : public TPopupListbox {
public:
    void Fill(TDataSet* ListSource, const QString& KeyField, const QString& ListField);
    QVariant KeyValue() const;
    void SetKeyValue(const QVariant& Value);
};

// The grid's editor. UpdateContents takes the selected field's text and the column's settings;
// the virtuals are the hooks a grid's own editor class overrides.
class TInplaceEditList : public TObject {
    TARNEX_CLASS(TInplaceEditList, TObject)
public:
    explicit TInplaceEditList(TDBGrid* Grid);
    ~TInplaceEditList() override;

    TDBGrid* Grid() const { return FGrid; }
    QLineEdit* Widget() const { return FEdit; }
    QString Text() const;
    void SetText(const QString& Value);
    // 0: no limit.
    Integer MaxLength() const { return FMaxLength; }
    void SetMaxLength(Integer Value);
    TEditCharCase CharCase() const { return FCharCase; }
    void SetCharCase(TEditCharCase Value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);
    QString Hint() const;
    void SetHint(const QString& Value);
    // Also the drop-down list's.
    TFont* Font() const { return FFont.get(); }
    TEditStyle EditStyle() const { return FEditStyle; }
    bool Visible() const;
    // Fires when the user changes the text.
    TNotifyEvent OnChange;

    TPopupListbox* PickList() const { return FPickList.get(); }
    // The list dropped down: the pick list unless a grid's editor sets another.
    TPopupListbox* ActiveList() const { return FActiveList; }
    void SetActiveList(TPopupListbox* Value) { FActiveList = Value; }
    Integer DropDownRows() const { return FDropDownRows; }
    void SetDropDownRows(Integer Value) { FDropDownRows = Value; }
    bool ListVisible() const { return FListVisible; }

    // Fills the text and settings from the grid's selected column.
    virtual void UpdateContents();
    // Opens the active list under the editor.
    virtual void DropDown();
    // Closes it; Accept writes the chosen item.
    virtual void CloseUp(bool Accept);
    // Keys reaching the editor; Key 0 consumes them.
    virtual void KeyDown(Word& Key, TShiftState Shift);
    // The ellipsis button (the grid's OnEditButtonClick).
    void EditButtonClick();

protected:
    // The edit text, marking the field modified (what the user typed or chose).
    void SetUserText(const QString& Value);

private:
    friend class TDBGrid;
    void Show(const TRect& Cell);
    void Hide();
    void UserEdited(const QString& Value);

    TDBGrid* FGrid;
    QPointer<QLineEdit> FEdit;
    std::unique_ptr<TFont> FFont;
    Integer FMaxLength = 0;
    TEditCharCase FCharCase = ecNormal;
    TAlignment FAlignment = taLeftJustify;
    bool FReadOnly = false;
    TEditStyle FEditStyle = esSimple;
    std::unique_ptr<TPopupListbox> FPickList;
    TPopupListbox* FActiveList = nullptr;
    Integer FDropDownRows = 7;
    bool FListVisible = false;
    int FSetting = 0;
};

// The grid's multi-selected records, as bookmarks in the order they were selected.
class TBookmarkList {
public:
    explicit TBookmarkList(TDBGrid* Grid) : FGrid(Grid) {}
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    const QList<TBookmark>& Items() const { return FItems; }
    bool CurrentRowSelected() const;
    // Selects or deselects the current record (nothing without one).
    void SetCurrentRowSelected(bool Value);
    // The record at visible position Index (RecNo - 1) is selected.
    bool RowSelected(Integer Index) const;
    void Clear();

private:
    TDBGrid* FGrid;
    QList<TBookmark> FItems;
};

class TDBGrid : public TWinControl {
    TARNEX_CLASS(TDBGrid, TWinControl)
public:
    explicit TDBGrid(TComponent* AOwner = nullptr);
    ~TDBGrid() override;

    TDataSource* DataSource() const { return FDataLink->DataSource(); }
    void SetDataSource(TDataSource* Value);
    TGridDataLink* DataLink() const { return FDataLink.get(); }
    TDBGridColumns* Columns() const { return FColumns.get(); }
    void SetColumns(TDBGridColumns* Value) { FColumns->Assign(Value); }
    TDBGridOptions Options() const { return FOptions; }
    void SetOptions(TDBGridOptions Value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    TColor FixedColor() const { return FFixedColor; }
    void SetFixedColor(TColor Value);
    TGridDrawingStyle DrawingStyle() const { return FDrawingStyle; }
    void SetDrawingStyle(TGridDrawingStyle Value) { FDrawingStyle = Value; }
    Integer DefaultRowHeight() const { return FDefaultRowHeight; }
    void SetDefaultRowHeight(Integer Value);

    // Grid columns (indicator included).
    Integer ColCount() const;
    // 1 with dgIndicator, else 0.
    Integer IndicatorOffset() const { return FOptions.Contains(dgIndicator) ? 1 : 0; }
    bool TabStops(Integer Index) const;
    void SetTabStops(Integer Index, bool Value);
    Integer ColWidths(Integer Index) const;
    void SetColWidths(Integer Index, Integer Value);
    // The current record's row among the visible rows (1-based below the title row).
    Integer Row() const;
    // Rows that fit in the client area below the titles.
    Integer VisibleRowCount() const;

    // Index of the selected column in Columns (-1 without columns).
    Integer SelectedIndex() const { return FSelectedIndex; }
    void SetSelectedIndex(Integer Value);
    TColumn* SelectedColumn() const;
    TField* SelectedField() const;

    TInplaceEditList* InplaceEditor() const { return FEditor.get(); }
    bool EditorMode() const;
    void SetEditorMode(bool Value);

    // Layout blocks: the columns are rebuilt when the last one ends.
    void BeginLayout();
    void EndLayout();
    Integer LayoutLock() const { return FLayoutLock; }
    void BeginUpdate() { ++FUpdateLock; }
    void EndUpdate();
    Integer UpdateLock() const { return FUpdateLock; }
    // Rebuilds columns and their attributes unless a layout or update block is open.
    virtual void LayoutChanged();

    // The data cell as the grid paints it (fill, then the field's display text), for handlers.
    void DefaultDrawColumnCell(const TRect& Rect, Integer DataCol, TColumn* Column, TGridDrawState State);
    // The same over the background Color (the column's font).
    void DefaultDrawColumnCell(const TRect& Rect, Integer DataCol, TColumn* Column, TColor Color);
    // The text of Field's cell with the canvas's font and brush as a draw handler left them.
    void DefaultDrawDataCell(const TRect& Rect, TField* Field, TGridDrawState State);
    // The canvas of the cell being painted.
    TCanvas* Canvas() const { return FCanvas.get(); }
    QTableView* TableView() const { return FView; }
    // Repaints the cells and titles.
    void Invalidate();

    // Row multi-selection: the selected records are kept in SelectedRows (switching it off clears
    // them); the grid itself selects nothing, its owner's keys do.
    bool MultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool Value);
    TBookmarkList* SelectedRows() const { return FSelectedRows.get(); }
    // The record number of the row being painted (0 outside painting), for draw handlers.
    Integer PaintRecNo() const { return FPainting > 0 ? FPaintRow + 1 : 0; }
    // A title was clicked: OnTitleClick with its column.
    virtual void TitleClick(TColumn* Column);

    TDrawColumnCellEvent OnDrawColumnCell;
    TDrawDataCellEvent OnDrawDataCell;
    TDBGridClickEvent OnTitleClick;
    TNotifyEvent OnColEnter;
    TNotifyEvent OnColExit;
    TNotifyEvent OnEditButtonClick;

    bool WantsKey(Word Key) const override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(QChar& Key) override;

protected:
    // For grids with their own column collection (made with the grid, before anything else).
    using TColumnsFactory = std::unique_ptr<TDBGridColumns> (*)(TDBGrid* Grid);
    TDBGrid(TComponent* AOwner, TColumnsFactory MakeColumns);
    virtual std::unique_ptr<TInplaceEditList> CreateEditor();
    // Sets each grid column's tab stop and width from its column, the indicator's width.
    virtual void SetColumnAttributes();
    // Paints cell (ACol, ARow) of the grid (row 0: the titles, column 0 the indicator with it).
    virtual void DrawCell(Integer ACol, Integer ARow, const TRect& Rect, TGridDrawState State);
    // The title of Column in the fixed colour.
    virtual void DrawTitleCell(TColumn* Column, const TRect& Rect);
    virtual void DrawColumnCell(const TRect& Rect, Integer DataCol, TColumn* Column, TGridDrawState State);
    // Around a change of the selected column.
    virtual void ColEnter();
    virtual void ColExit();
    // Wheel steps: one record each by default; true when handled.
    virtual bool DoMouseWheelDown(TShiftState Shift, const TPoint& MousePos);
    virtual bool DoMouseWheelUp(TShiftState Shift, const TPoint& MousePos);
    // The editor's length limit for the selected field: a text field's Size, else 0.
    virtual Integer GetEditLimit() const;
    // The dataset may be edited through the grid and the column.
    bool CanEditModify() const;
    bool CanEditShow() const;
    // Writes the editor's pending text to the field.
    void UpdateData();
    bool WidgetEvent(QObject* Watched, QEvent* Event) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class TGridDataLink;
    friend class TDBGridModel;
    friend class TDBGridDelegate;
    friend class TDBGridHeader;
    friend class TInplaceEditList;
    friend class TDBGridColumns;
    friend class TColumn;
    void Init();
    void InternalLayout();
    void LinkActive(bool Value);
    void DataChanged();
    void Scrolled();
    void EditingChanged();
    void SyncView();
    void MoveCol(Integer DataCol);
    void MoveToCell(const QModelIndex& Index);
    void DrawDataCell(const TRect& Rect, Integer DataCol, TColumn* Column, TColor Color, bool Highlight);
    // The display text of the painted row's cell in DataCol, aligned as Column, with the canvas as it is.
    void DrawCellText(const TRect& Rect, Integer DataCol, TColumn* Column);
    void PaintCell(QPainter* Painter, Integer ACol, Integer ARow, const TRect& Rect, bool Focused);
    void PlaceEditor();
    void HideEditor();
    // Tab / Shift+Tab: the next (previous) column with a tab stop, on the next (previous) record
    // past the last (first).
    void TabMove(bool Forward);

    std::unique_ptr<TGridDataLink> FDataLink;
    std::unique_ptr<TDBGridColumns> FColumns;
    std::unique_ptr<TDataSetTableModel> FRows;
    std::unique_ptr<TDBGridModel> FModel;
    std::unique_ptr<TCanvas> FCanvas;
    std::unique_ptr<TInplaceEditList> FEditor;
    QTableView* FView = nullptr;
    TDBGridHeader* FHeader = nullptr;
    std::vector<bool> FTabStops;
    std::vector<Integer> FColWidths;
    TDBGridOptions FOptions{dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines,
                            dgRowLines, dgTabs, dgConfirmDelete, dgCancelOnExit};
    bool FReadOnly = false;
    TColor FFixedColor = clBtnFace;
    TGridDrawingStyle FDrawingStyle = gdsThemed;
    Integer FDefaultRowHeight = 18;
    Integer FSelectedIndex = -1;
    Integer FLayoutLock = 0;
    Integer FUpdateLock = 0;
    int FSyncing = 0;
    int FPaintRow = -1;
    int FPainting = 0;
    bool FMultiSelect = false;
    std::unique_ptr<TBookmarkList> FSelectedRows;
    bool FCtrlHeld = false;  // the last key went down with Ctrl  // no repaint is asked for while a cell paints  // the record row of the cell being painted
};
