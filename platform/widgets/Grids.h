#pragma once
// TStringGrid: a grid of strings (and objects) whose first FixedCols columns and FixedRows rows
// are fixed title cells, over a QTableView with a model and a delegate of its own.
#include <QString>
#include <map>
#include <memory>
#include <vector>

#include "platform/classes/StringList.h"
#include "platform/widgets/Controls.h"

class TCanvas;
class QTableView;
class TGridModel;
class TGridDelegate;
class TGridLineStrings;

TARNEX_DECLARE_EXCEPTION(EInvalidGridOperation, Exception)

TARNEX_ENUM(TGridOption, goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect,
            goDrawFocusSelected, goRowSizing, goColSizing, goRowMoving, goColMoving, goEditing, goTabs,
            goRowSelect, goAlwaysShowEditor, goThumbTracking)
using TGridOptions = TSet<TGridOption>;
TARNEX_ENUM(TGridDrawStateItem, gdSelected, gdFocused, gdFixed)
using TGridDrawState = TSet<TGridDrawStateItem>;

// Columns Left..Right and rows Top..Bottom, inclusive, as the platform's grids count them.
struct TGridRect {
    Integer Left = 0;
    Integer Top = 0;
    Integer Right = 0;
    Integer Bottom = 0;
    friend bool operator==(const TGridRect&, const TGridRect&) = default;
};

using TSelectCellEvent = TEvent<void(TObject* Sender, Integer ACol, Integer ARow, bool& CanSelect)>;
using TSetEditEvent = TEvent<void(TObject* Sender, Integer ACol, Integer ARow, const QString& Value)>;
// Rect is the cell in the grid's viewport; Canvas() paints there while the handler runs.
using TDrawCellEvent =
    TEvent<void(TObject* Sender, Integer ACol, Integer ARow, const TRect& Rect, TGridDrawState State)>;

// Cells are kept sparsely: a cell outside the counts reads empty and may be written (negative
// indexes raise EInvalidGridOperation "Índice da grade fora dos limites"); shrinking ColCount or
// RowCount drops the cells outside. FixedCols and FixedRows stay below the counts.
// Col and Row move through OnSelectCell, by the user or by code (a refused move leaves them);
// without goRangeSelect Selection is the current cell (the row with goRowSelect). Cols(i) and
// Rows(i) are live TStrings views of one column or row: Put, Objects and Clear write the
// cells; Add fills the first empty cell; Insert and Delete raise EInvalidGridOperation.
// With DefaultDrawing each cell is filled and its text drawn at (Left + 2, Top + 2) before
// OnDrawCell; without it OnDrawCell alone paints the cells. A cell's Rect is ColWidths by
// RowHeights, the grid line (with goVertLine or goHorzLine) outside it, as on the platform.
class TStringGrid : public TWinControl {
    TARNEX_CLASS(TStringGrid, TWinControl)
public:
    explicit TStringGrid(TComponent* AOwner = nullptr);
    ~TStringGrid() override;

    Integer ColCount() const { return FColCount; }
    // At least 1 and above FixedCols (the fixed columns shrink when needed).
    void SetColCount(Integer Value);
    Integer RowCount() const { return FRowCount; }
    void SetRowCount(Integer Value);
    Integer FixedCols() const { return FFixedCols; }
    // EInvalidGridOperation "Número de colunas fixas muito grande" when not below ColCount.
    void SetFixedCols(Integer Value);
    Integer FixedRows() const { return FFixedRows; }
    void SetFixedRows(Integer Value);

    QString Cells(Integer ACol, Integer ARow) const;
    void SetCells(Integer ACol, Integer ARow, const QString& Value);
    TObject* Objects(Integer ACol, Integer ARow) const;
    void SetObjects(Integer ACol, Integer ARow, TObject* Value);
    TStrings* Cols(Integer Index);
    TStrings* Rows(Integer Index);

    Integer DefaultColWidth() const { return FDefaultColWidth; }
    // Sets every column's width.
    void SetDefaultColWidth(Integer Value);
    Integer DefaultRowHeight() const { return FDefaultRowHeight; }
    void SetDefaultRowHeight(Integer Value);
    Integer ColWidths(Integer Index) const;
    void SetColWidths(Integer Index, Integer Value);
    Integer RowHeights(Integer Index) const;
    void SetRowHeights(Integer Index, Integer Value);

    Integer Col() const { return FCurrent.X; }
    void SetCol(Integer Value) { MoveCurrent(Value, FCurrent.Y, true); }
    Integer Row() const { return FCurrent.Y; }
    void SetRow(Integer Value) { MoveCurrent(FCurrent.X, Value, true); }
    TGridRect Selection() const;
    // Anchor at Left/Top, current cell at Right/Bottom, as on the platform.
    void SetSelection(const TGridRect& Value);

    TGridOptions Options() const { return FOptions; }
    void SetOptions(TGridOptions Value);
    bool DefaultDrawing() const { return FDefaultDrawing; }
    void SetDefaultDrawing(bool Value);
    TColor FixedColor() const { return FFixedColor; }
    void SetFixedColor(TColor Value);
    // The canvas of the cell being painted (OnDrawCell).
    TCanvas* Canvas() const { return FCanvas.get(); }
    // Repaints the cells.
    void Invalidate();
    QTableView* TableView() const { return FView; }

    TSelectCellEvent OnSelectCell;
    TDrawCellEvent OnDrawCell;
    // A text the user typed into a cell (goEditing), after the cell took it; not for code.
    TSetEditEvent OnSetEditText;

protected:
    virtual bool SelectCell(Integer ACol, Integer ARow);
    virtual void DrawCell(Integer ACol, Integer ARow, const TRect& Rect, TGridDrawState State);

private:
    friend class TGridModel;
    friend class TGridDelegate;
    friend class TGridLineStrings;
    struct TCell {
        QString Text;
        TObject* Object = nullptr;
    };
    const TCell* FindCell(Integer ACol, Integer ARow) const;
    TCell& CellAt(Integer ACol, Integer ARow);
    void ResizeCells(Integer AColCount, Integer ARowCount);
    void MoveCurrent(Integer ACol, Integer ARow, bool MoveAnchor);
    void ViewCurrentChanged(Integer ACol, Integer ARow);
    void ShowCurrent();
    void ApplyOptions();
    Integer SectionSize(Integer Value) const;
    void Paint(QPainter* Painter, Integer ACol, Integer ARow, const TRect& Rect, bool Focused);

    QTableView* FView;
    std::unique_ptr<TGridModel> FModel;
    std::unique_ptr<TCanvas> FCanvas;
    std::map<std::pair<Integer, Integer>, TCell> FCells;  // by (row, col); empty cells absent
    std::vector<Integer> FColWidths;
    std::vector<Integer> FRowHeights;
    std::map<std::pair<bool, Integer>, std::unique_ptr<TGridLineStrings>> FLines;
    Integer FColCount = 5;
    Integer FRowCount = 5;
    Integer FFixedCols = 1;
    Integer FFixedRows = 1;
    Integer FDefaultColWidth = 64;
    Integer FDefaultRowHeight = 24;
    TPoint FCurrent{1, 1};
    TPoint FAnchor{1, 1};
    TGridOptions FOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect};
    bool FDefaultDrawing = true;
    TColor FFixedColor = clBtnFace;
    int FMoving = 0;
};
