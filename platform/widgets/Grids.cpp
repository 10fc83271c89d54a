/*
 * Shows a string grid through a Qt table view while keeping texts, objects, sizes and the
 * selection in the grid object itself. The model reads counts and texts straight from the grid,
 * and the delegate sends each cell back to the grid's painting, which draws a default look and
 * then fires the draw event. Cells are stored sparsely, keyed row first, and column or row string
 * lists are thin windows onto the same store. The current cell and anchor live both here and in
 * the view's selection model: changes made here are pushed to the view, changes made in the view
 * come back through a signal, and the counter FMoving breaks the loop. Changes of counts, fixed
 * lines or options go through ResizeCells, which restores every invariant before showing the
 * selection again.
 */
#include "platform/widgets/Grids.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <algorithm>

#include "platform/widgets/Application.h"
#include "platform/widgets/Canvas.h"

namespace {
[[noreturn]] void IndexOutOfRange() {
    throw EInvalidGridOperation(QStringLiteral("Índice da grade fora dos limites"));
}
}  // namespace

// Holds no data, so it must be told when the grid changes: Reset for a new shape, CellChanged for
// one text. Fixed rows and columns are ordinary cells of this model, since the view's own headers
// are hidden.
class TGridModel : public QAbstractTableModel {
public:
    explicit TGridModel(TStringGrid* Grid) : FGrid(Grid) {}
    int rowCount(const QModelIndex& Parent = {}) const override {
        // A table has no child items, so a valid parent has no rows; without this the cells would
        // look like tree nodes with children.
        return Parent.isValid() ? 0 : FGrid->FRowCount;
    }
    int columnCount(const QModelIndex& Parent = {}) const override {
        return Parent.isValid() ? 0 : FGrid->FColCount;
    }
    QVariant data(const QModelIndex& Index, int Role) const override {
        if (Role == Qt::DisplayRole || Role == Qt::EditRole) {
            return FGrid->Cells(Index.column(), Index.row());
        }
        // Other roles such as fonts and colours stay empty because TStringGrid::Paint decides the
        // look.
        return {};
    }
    // Runs when an editor in the view commits its text. The text is stored before OnSetEditText
    // fires, so a handler already reads the new value from Cells; SetCells called from code does
    // not fire the event.
    bool setData(const QModelIndex& Index, const QVariant& Value, int Role) override {
        if (Role != Qt::EditRole) {
            return false;
        }
        FGrid->SetCells(Index.column(), Index.row(), Value.toString());
        if (FGrid->OnSetEditText) {
            rtl::GuardEvent(FGrid, [&] { FGrid->OnSetEditText(FGrid, Index.column(), Index.row(), Value.toString()); });
        }
        return true;
    }
    Qt::ItemFlags flags(const QModelIndex& Index) const override {
        if (Index.column() < FGrid->FFixedCols || Index.row() < FGrid->FFixedRows) {
            // Fixed cells stay enabled but can be neither selected nor edited in the view,
            // whatever the options say.
            return Qt::ItemIsEnabled;
        }
        Qt::ItemFlags Flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (FGrid->FOptions.Contains(goEditing)) {
            Flags |= Qt::ItemIsEditable;
        }
        return Flags;
    }
    // The counts are read live from the grid, so ResizeCells stores the new ones first. A reset
    // clears the view's current index and selection, which is why ShowCurrent has to follow.
    void Reset() {
        beginResetModel();
        endResetModel();
    }
    // The grid names the column first but Qt's index takes the row first. The cell must lie inside
    // the current counts, which SetCells checks before calling.
    void CellChanged(Integer ACol, Integer ARow) {
        const QModelIndex I = index(ARow, ACol);
        emit dataChanged(I, I);
    }

private:
    TStringGrid* FGrid;
};

class TGridDelegate : public QStyledItemDelegate {
public:
    TGridDelegate(TStringGrid* Grid, QObject* Parent) : QStyledItemDelegate(Parent), FGrid(Grid) {}
    void paint(QPainter* Painter, const QStyleOptionViewItem& Option,
               const QModelIndex& Index) const override {
        const QRect& R = Option.rect;
        rtl::GuardPaint(
            FGrid, const_cast<TGridDelegate*>(this),
            [&] {
                // TRect's right and bottom lie one past the last pixel, while QRect::right() is
                // the last pixel itself. A cell at left 10 and 64 wide gives Right 74, where
                // R.right() would give 73 and leave a strip unpainted.
                FGrid->Paint(Painter, Index.column(), Index.row(),
                             TRect(R.left(), R.top(), R.left() + R.width(), R.top() + R.height()),
                             Option.state.testFlag(QStyle::State_HasFocus));
            },
            false);
    }

private:
    TStringGrid* FGrid;
};

// One column or row of the grid as TStrings.
class TGridLineStrings : public TStrings {
public:
    TGridLineStrings(TStringGrid* Grid, bool IsCol, Integer Index)
        : FGrid(Grid), FIsCol(IsCol), FIndex(Index) {}
    // Read live from the grid, so a column has as many strings as the grid has rows, and a row as
    // many as it has columns.
    Integer Count() const override { return FIsCol ? FGrid->RowCount() : FGrid->ColCount(); }
    void Put(Integer Index, const QString& S) override {
        // FIndex is the fixed coordinate and Index runs along the line: Put(3, S) writes cell (2,
        // 3) for column 2 but cell (3, 2) for row 2.
        FIsCol ? FGrid->SetCells(FIndex, Index, S) : FGrid->SetCells(Index, FIndex, S);
    }
    void PutObject(Integer Index, TObject* AObject) override {
        FIsCol ? FGrid->SetObjects(FIndex, Index, AObject) : FGrid->SetObjects(Index, FIndex, AObject);
    }
    // As on the platform: the first empty cell takes S (an empty S as a space); -1 when full.
    Integer Add(const QString& S) override {
        // The scan starts at 0, so empty fixed cells are filled too.
        for (Integer I = 0; I < Count(); ++I) {
            if (Get(I).isEmpty()) {
                // The space marks the cell as taken; with an empty text the next Add would find
                // the same cell again.
                Put(I, S.isEmpty() ? QStringLiteral(" ") : S);
                return I;
            }
        }
        return -1;
    }
    Integer AddObject(const QString& S, TObject* AObject) override {
        const Integer Index = Add(S);
        // When the line is full nothing was written, so the object is not stored either and the
        // caller gets -1.
        if (Index >= 0) {
            PutObject(Index, AObject);
        }
        return Index;
    }
    // The length of a line is the grid's row or column count, so one line alone cannot grow or
    // shrink; inserting and deleting raise instead.
    void Insert(Integer, const QString&) override { Refuse(); }
    void InsertObject(Integer, const QString&, TObject*) override { Refuse(); }
    void Delete(Integer) override { Refuse(); }
    // Empties the cells but keeps the count. A cell with an object keeps its entry after Put and
    // loses it in PutObject, once both text and object are gone.
    void Clear() override {
        for (Integer I = 0; I < Count(); ++I) {
            Put(I, QString());
            PutObject(I, nullptr);
        }
    }

protected:
    QString Get(Integer Index) const override {
        return FIsCol ? FGrid->Cells(FIndex, Index) : FGrid->Cells(Index, FIndex);
    }
    TObject* GetObject(Integer Index) const override {
        return FIsCol ? FGrid->Objects(FIndex, Index) : FGrid->Objects(Index, FIndex);
    }

private:
    [[noreturn]] static void Refuse() {
        throw EInvalidGridOperation(QStringLiteral("Não é possível inserir ou excluir linhas da grade"));
    }
    TStringGrid* FGrid;
    bool FIsCol;
    Integer FIndex;
};

// The counts come before the fixed counts on purpose: applied in this order, ColCount 10 followed
// by FixedCols 6 works, while FixedCols 6 against the default 5 columns would raise in
// SetFixedCols.
TARNEX_IMPLEMENT_CLASS(TStringGrid) {
    P.Integer("ColCount", &TStringGrid::ColCount, &TStringGrid::SetColCount).Default(5);
    P.Integer("DefaultColWidth", &TStringGrid::DefaultColWidth, &TStringGrid::SetDefaultColWidth).Default(64);
    P.Integer("DefaultRowHeight", &TStringGrid::DefaultRowHeight, &TStringGrid::SetDefaultRowHeight)
        .Default(24);
    P.Boolean("DefaultDrawing", &TStringGrid::DefaultDrawing, &TStringGrid::SetDefaultDrawing).Default(true);
    P.Integer("FixedColor", &TStringGrid::FixedColor, &TStringGrid::SetFixedColor)
        .Default(clBtnFace)
        .TypeName("TColor");
    P.Integer("FixedCols", &TStringGrid::FixedCols, &TStringGrid::SetFixedCols).Default(1);
    P.Integer("RowCount", &TStringGrid::RowCount, &TStringGrid::SetRowCount).Default(5);
    P.Integer("FixedRows", &TStringGrid::FixedRows, &TStringGrid::SetFixedRows).Default(1);
    P.Set("Options", &TStringGrid::Options, &TStringGrid::SetOptions)
        .Default(TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect});
    P.Event("OnDrawCell", &TStringGrid::OnDrawCell);
    P.Event("OnSelectCell", &TStringGrid::OnSelectCell);
}

TStringGrid::TStringGrid(TComponent* AOwner) : TWinControl(AOwner), FCanvas(std::make_unique<TCanvas>()) {
    FView = new QTableView;
    FModel = std::make_unique<TGridModel>(this);
    FView->horizontalHeader()->hide();
    FView->verticalHeader()->hide();
    // Lets columns and rows become as narrow as the sizes asked for; otherwise Qt would hold them
    // at the style's minimum.
    FView->horizontalHeader()->setMinimumSectionSize(0);
    FView->verticalHeader()->setMinimumSectionSize(0);
    // The delegate is a child of the view and is deleted with it, whereas the model belongs to the
    // grid through FModel.
    FView->setItemDelegate(new TGridDelegate(this, FView));
    FView->setModel(FModel.get());
    // The selection model exists only after setModel, so the connection has to come after it.
    // Setting another model would create another selection model without this connection.
    QObject::connect(FView->selectionModel(), &QItemSelectionModel::currentChanged, FView,
                     rtl::EventSlot(this, [this](const QModelIndex& Current) {
                         if (Current.isValid()) {
                             ViewCurrentChanged(Current.column(), Current.row());
                         }
                     }));
    SetWidget(FView);
    SetMouseWidget(FView->viewport());
    SetTabStop(true);
    SetColor(clWindow);
    // Brings the size lists, the model and the view in line with the initial counts. It needs
    // FView and FModel, and ShowCurrent inside it does nothing until SetWidget has been called.
    ResizeCells(FColCount, FRowCount);
    ApplyOptions();
    SetBounds(0, 0, 320, 120);
}

TStringGrid::~TStringGrid() {
    DetachWidget();
    // Never lowered again: current-cell changes that the view reports during teardown are ignored
    // and do not reach OnSelectCell.
    ++FMoving;
    // The model goes before the view (with the control's widget).
    if (Widget() != nullptr) {
        FView->setModel(nullptr);
    }
}

// Looks up without creating an entry, so reading an empty cell leaves the store as it was.
const TStringGrid::TCell* TStringGrid::FindCell(Integer ACol, Integer ARow) const {
    const auto It = FCells.find({ARow, ACol});
    return It == FCells.end() ? nullptr : &It->second;
}

// Creates the entry when it is absent, so a caller that leaves both text and object empty must
// erase it again. Only negative indexes raise: a cell beyond the counts is stored but not shown,
// and the next ResizeCells drops it if it is still outside.
TStringGrid::TCell& TStringGrid::CellAt(Integer ACol, Integer ARow) {
    if (ACol < 0 || ARow < 0) {
        IndexOutOfRange();
    }
    return FCells[{ARow, ACol}];
}

QString TStringGrid::Cells(Integer ACol, Integer ARow) const {
    if (ACol < 0 || ARow < 0) {
        IndexOutOfRange();
    }
    const TCell* Cell = FindCell(ACol, ARow);
    return Cell != nullptr ? Cell->Text : QString();
}

void TStringGrid::SetCells(Integer ACol, Integer ARow, const QString& Value) {
    TCell& Cell = CellAt(ACol, ARow);
    Cell.Text = Value;
    // Keeps the store sparse. Cell refers into the map and must not be used after the erase.
    if (Value.isEmpty() && Cell.Object == nullptr) {
        FCells.erase({ARow, ACol});
    }
    if (ACol < FColCount && ARow < FRowCount) {
        FModel->CellChanged(ACol, ARow);
    }
}

TObject* TStringGrid::Objects(Integer ACol, Integer ARow) const {
    if (ACol < 0 || ARow < 0) {
        IndexOutOfRange();
    }
    const TCell* Cell = FindCell(ACol, ARow);
    return Cell != nullptr ? Cell->Object : nullptr;
}

// Does not notify the model, since objects are not part of what the view shows. Nothing here
// deletes the object, so replacing or clearing it only forgets the pointer.
void TStringGrid::SetObjects(Integer ACol, Integer ARow, TObject* Value) {
    TCell& Cell = CellAt(ACol, ARow);
    Cell.Object = Value;
    if (Value == nullptr && Cell.Text.isEmpty()) {
        FCells.erase({ARow, ACol});
    }
}

// The list is created on first use and kept in FLines, so repeated calls return the same pointer.
// The grid owns it; it stays valid until the grid goes or ResizeCells removes that column.
TStrings* TStringGrid::Cols(Integer Index) {
    if (Index < 0 || Index >= FColCount) {
        IndexOutOfRange();
    }
    auto& Line = FLines[{true, Index}];
    if (!Line) {
        Line = std::make_unique<TGridLineStrings>(this, true, Index);
    }
    return Line.get();
}

TStrings* TStringGrid::Rows(Integer Index) {
    if (Index < 0 || Index >= FRowCount) {
        IndexOutOfRange();
    }
    // The flag in the key separates the two kinds of line, so column 2 and row 2 have different
    // entries.
    auto& Line = FLines[{false, Index}];
    if (!Line) {
        Line = std::make_unique<TGridLineStrings>(this, false, Index);
    }
    return Line.get();
}

// At least one column always remains, and fixed columns are silently reduced to leave one that is
// not fixed: going from 5 columns to 2 with 3 fixed leaves 1 fixed.
void TStringGrid::SetColCount(Integer Value) {
    Value = std::max<Integer>(1, Value);
    if (FFixedCols >= Value) {
        FFixedCols = Value - 1;
    }
    ResizeCells(Value, FRowCount);
}

void TStringGrid::SetRowCount(Integer Value) {
    Value = std::max<Integer>(1, Value);
    if (FFixedRows >= Value) {
        FFixedRows = Value - 1;
    }
    ResizeCells(FColCount, Value);
}

// Unlike SetColCount this raises instead of adjusting: with 5 columns, 0 to 4 are accepted and 5
// is refused. ResizeCells is called with unchanged counts to move the current cell and anchor out
// of the fixed area.
void TStringGrid::SetFixedCols(Integer Value) {
    if (Value < 0) {
        IndexOutOfRange();
    }
    if (Value >= FColCount) {
        throw EInvalidGridOperation(QStringLiteral("Número de colunas fixas muito grande"));
    }
    FFixedCols = Value;
    ResizeCells(FColCount, FRowCount);
}

void TStringGrid::SetFixedRows(Integer Value) {
    if (Value < 0) {
        IndexOutOfRange();
    }
    if (Value >= FRowCount) {
        throw EInvalidGridOperation(QStringLiteral("Número de linhas fixas muito grande"));
    }
    FFixedRows = Value;
    ResizeCells(FColCount, FRowCount);
}

// The common path for every change of shape. The counts passed must be at least 1, which the
// callers ensure. Shrinking discards texts and objects outside the new counts for good; growing
// again brings back empty cells.
void TStringGrid::ResizeCells(Integer AColCount, Integer ARowCount) {
    for (auto It = FCells.begin(); It != FCells.end();) {
        It = It->first.first >= ARowCount || It->first.second >= AColCount ? FCells.erase(It) : std::next(It);
    }
    for (auto It = FLines.begin(); It != FLines.end();) {
        // The flag in the key tells which count limits the line: true is a column, false a row.
        It = It->first.second >= (It->first.first ? AColCount : ARowCount) ? FLines.erase(It) : std::next(It);
    }
    FColCount = AColCount;
    FRowCount = ARowCount;
    // Lines that remain keep their own size; only added ones take the default.
    FColWidths.resize(AColCount, FDefaultColWidth);
    FRowHeights.resize(ARowCount, FDefaultRowHeight);
    const auto Clamp = [this](TPoint& P) {
        // With 5 columns and 1 fixed, X is held within 1 to 4. The inner min keeps the lower bound
        // from passing the upper one, which std::clamp does not allow.
        P.X = std::clamp(P.X, std::min(FFixedCols, FColCount - 1), FColCount - 1);
        P.Y = std::clamp(P.Y, std::min(FFixedRows, FRowCount - 1), FRowCount - 1);
    };
    Clamp(FCurrent);
    Clamp(FAnchor);
    // Keeps current-cell changes caused by the reset from being taken for moves by the user.
    ++FMoving;
    FModel->Reset();
    for (Integer I = 0; I < FColCount; ++I) {
        // Done after the reset, when the header has sections for the new count; a size for a
        // section that does not exist would be lost.
        FView->setColumnWidth(I, SectionSize(FColWidths[I]));
    }
    for (Integer I = 0; I < FRowCount; ++I) {
        FView->setRowHeight(I, SectionSize(FRowHeights[I]));
    }
    --FMoving;
    ShowCurrent();
}

void TStringGrid::SetDefaultColWidth(Integer Value) {
    FDefaultColWidth = Value;
    // Overwrites sizes set one by one through SetColWidths, not just those of columns added later.
    std::fill(FColWidths.begin(), FColWidths.end(), Value);
    for (Integer I = 0; I < FColCount; ++I) {
        FView->setColumnWidth(I, SectionSize(Value));
    }
}

void TStringGrid::SetDefaultRowHeight(Integer Value) {
    FDefaultRowHeight = Value;
    std::fill(FRowHeights.begin(), FRowHeights.end(), Value);
    for (Integer I = 0; I < FRowCount; ++I) {
        FView->setRowHeight(I, SectionSize(Value));
    }
}

Integer TStringGrid::ColWidths(Integer Index) const {
    if (Index < 0 || Index >= FColCount) {
        IndexOutOfRange();
    }
    return FColWidths[Index];
}

void TStringGrid::SetColWidths(Integer Index, Integer Value) {
    if (Index < 0 || Index >= FColCount) {
        IndexOutOfRange();
    }
    // The value is kept as given and ColWidths returns it so; only the view gets the adjusted
    // size.
    FColWidths[Index] = Value;
    FView->setColumnWidth(Index, SectionSize(Value));
}

Integer TStringGrid::RowHeights(Integer Index) const {
    if (Index < 0 || Index >= FRowCount) {
        IndexOutOfRange();
    }
    return FRowHeights[Index];
}

void TStringGrid::SetRowHeights(Integer Index, Integer Value) {
    if (Index < 0 || Index >= FRowCount) {
        IndexOutOfRange();
    }
    FRowHeights[Index] = Value;
    FView->setRowHeight(Index, SectionSize(Value));
}

// All four edges are inclusive, and anchor and current may be any two opposite corners: anchor (3,
// 1) and current (1, 2) give columns 1 to 3, rows 1 to 2. Without goRangeSelect the anchor is
// ignored, and goRowSelect then widens the result to all columns that are not fixed.
TGridRect TStringGrid::Selection() const {
    TGridRect R{std::min(FAnchor.X, FCurrent.X), std::min(FAnchor.Y, FCurrent.Y),
                std::max(FAnchor.X, FCurrent.X), std::max(FAnchor.Y, FCurrent.Y)};
    if (!FOptions.Contains(goRangeSelect)) {
        R = {FCurrent.X, FCurrent.Y, FCurrent.X, FCurrent.Y};
    }
    if (FOptions.Contains(goRowSelect)) {
        R.Left = FFixedCols;
        R.Right = FColCount - 1;
    }
    return R;
}

// Sets the selection without asking SelectCell, so OnSelectCell does not fire. The current cell
// becomes the bottom right corner: without goRangeSelect, columns 1 to 3 and rows 1 to 2 reduce to
// cell (3, 2).
void TStringGrid::SetSelection(const TGridRect& Value) {
    if (Value.Left < 0 || Value.Top < 0 || Value.Right >= FColCount || Value.Bottom >= FRowCount) {
        IndexOutOfRange();
    }
    FAnchor = {Value.Left, Value.Top};
    FCurrent = {Value.Right, Value.Bottom};
    ShowCurrent();
}

void TStringGrid::MoveCurrent(Integer ACol, Integer ARow, bool MoveAnchor) {
    if (ACol < 0 || ARow < 0 || ACol >= FColCount || ARow >= FRowCount) {
        IndexOutOfRange();
    }
    // A refusal leaves current cell, anchor and view as they were.
    if (!SelectCell(ACol, ARow)) {
        return;
    }
    FCurrent = {ACol, ARow};
    // Keeping the anchor extends the range, which makes sense only with goRangeSelect; otherwise
    // the anchor follows.
    if (MoveAnchor || !FOptions.Contains(goRangeSelect)) {
        FAnchor = FCurrent;
    }
    ShowCurrent();
}

// Takes over a move made in the view. Moves made by the grid itself are filtered by FMoving, so
// OnSelectCell is not asked twice for one change.
void TStringGrid::ViewCurrentChanged(Integer ACol, Integer ARow) {
    if (FMoving > 0 || (ACol == FCurrent.X && ARow == FCurrent.Y)) {
        return;
    }
    if (!SelectCell(ACol, ARow)) {
        // The view has already moved, so a refusal has to put it back on FCurrent.
        ShowCurrent();
        return;
    }
    FCurrent = {ACol, ARow};
    // The view extends a range from its own anchor (Shift); otherwise the anchor follows.
    FAnchor = FCurrent;
    if (FOptions.Contains(goRangeSelect)) {
        const QItemSelection Ranges = FView->selectionModel()->selection();
        if (Ranges.size() == 1) {
            const QItemSelectionRange& Range = Ranges.first();
            // The anchor is the corner opposite the current cell: for columns 2 to 4 with the
            // current cell in 2 it is 4, and Selection() yields 2 to 4 again. With no range or
            // several, the anchor stays on the current cell.
            FAnchor.X = Range.left() == ACol ? Range.right() : Range.left();
            FAnchor.Y = Range.top() == ARow ? Range.bottom() : Range.top();
        }
    }
    Invalidate();
}

// Pushes FCurrent and the selection to the view. FMoving is raised meanwhile, so
// ViewCurrentChanged ignores the signal this causes.
void TStringGrid::ShowCurrent() {
    if (Widget() == nullptr || FView->selectionModel() == nullptr) {
        return;
    }
    ++FMoving;
    const TGridRect R = Selection();
    QItemSelectionModel* Model = FView->selectionModel();
    // NoUpdate moves the current index alone; the next call then replaces the selected range as a
    // whole, because the range may be larger than the current cell.
    Model->setCurrentIndex(FModel->index(FCurrent.Y, FCurrent.X), QItemSelectionModel::NoUpdate);
    Model->select(QItemSelection(FModel->index(R.Top, R.Left), FModel->index(R.Bottom, R.Right)),
                  QItemSelectionModel::ClearAndSelect);
    --FMoving;
    Invalidate();
}

void TStringGrid::SetOptions(TGridOptions Value) {
    FOptions = Value;
    ApplyOptions();
    // Section sizes depend on the line options and the selection on the range and row options, so
    // both are worked out again even though the counts stay the same.
    ResizeCells(FColCount, FRowCount);
}

Integer TStringGrid::SectionSize(Integer Value) const {
    // Qt's sections hold the grid line; the platform's sizes leave it out.
    const bool Lines = FOptions.Contains(goVertLine) || FOptions.Contains(goHorzLine);
    // A width of 64 becomes 65 with lines and stays 64 without; negative sizes count as 0.
    return std::max<Integer>(0, Value) + (Lines ? 1 : 0);
}

void TStringGrid::ApplyOptions() {
    // Qt has a single switch for both directions, so either option shows both kinds of line.
    // SectionSize uses the same condition and must be changed together with this one.
    FView->setShowGrid(FOptions.Contains(goVertLine) || FOptions.Contains(goHorzLine));
    FView->setSelectionBehavior(FOptions.Contains(goRowSelect) ? QAbstractItemView::SelectRows
                                                               : QAbstractItemView::SelectItems);
    FView->setSelectionMode(FOptions.Contains(goRangeSelect) ? QAbstractItemView::ContiguousSelection
                                                             : QAbstractItemView::SingleSelection);
    FView->setEditTriggers(FOptions.Contains(goEditing)
                               ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                     QAbstractItemView::AnyKeyPressed
                               : QAbstractItemView::NoEditTriggers);
    FView->setTabKeyNavigation(FOptions.Contains(goTabs));
    const auto Mode = [](bool Sizing) { return Sizing ? QHeaderView::Interactive : QHeaderView::Fixed; };
    FView->horizontalHeader()->setSectionResizeMode(Mode(FOptions.Contains(goColSizing)));
    FView->verticalHeader()->setSectionResizeMode(Mode(FOptions.Contains(goRowSizing)));
}

void TStringGrid::SetDefaultDrawing(bool Value) {
    FDefaultDrawing = Value;
    Invalidate();
}

void TStringGrid::SetFixedColor(TColor Value) {
    FFixedColor = Value;
    Invalidate();
}

void TStringGrid::Invalidate() {
    if (Widget() != nullptr) {
        FView->viewport()->update();
    }
}

// Selection is allowed unless an OnSelectCell handler sets CanSelect to false.
bool TStringGrid::SelectCell(Integer ACol, Integer ARow) {
    bool CanSelect = true;
    OnSelectCell(this, ACol, ARow, CanSelect);
    return CanSelect;
}

void TStringGrid::DrawCell(Integer ACol, Integer ARow, const TRect& Rect, TGridDrawState State) {
    OnDrawCell(this, ACol, ARow, Rect, State);
}

// Paints one cell on the shared FCanvas, which is tied to Qt's painter only for the duration of
// this call. The state is worked out first, then the default look is drawn if wanted, and
// OnDrawCell comes last so that it can paint over it.
void TStringGrid::Paint(QPainter* Painter, Integer ACol, Integer ARow, const TRect& Rect, bool Focused) {
    TGridDrawState State;
    const bool Fixed = ACol < FFixedCols || ARow < FFixedRows;
    const TGridRect Sel = Selection();
    // A fixed cell is never marked selected, even if the selection set from code covers it.
    if (Fixed) {
        State.Include(gdFixed);
    } else if (ACol >= Sel.Left && ACol <= Sel.Right && ARow >= Sel.Top && ARow <= Sel.Bottom) {
        State.Include(gdSelected);
    }
    if (Focused || (ACol == FCurrent.X && ARow == FCurrent.Y && FView->hasFocus())) {
        State.Include(gdFocused);
    }
    Painter->save();
    FCanvas->SetPainter(Painter);
    // Also when OnDrawCell raises.
    struct TRestore {
        TCanvas* Canvas;
        QPainter* Painter;
        ~TRestore() {
            Canvas->SetPainter(nullptr);
            Painter->restore();
        }
    } Restore{FCanvas.get(), Painter};
    // Assigned anew for each cell, since the highlight colour or a handler's changes from the
    // previous cell would otherwise carry over.
    FCanvas->Font()->Assign(Font());
    if (FDefaultDrawing) {
        // The focused cell keeps the normal colours, so it stands out within a highlighted range.
        const bool Highlight = State.Contains(gdSelected) && !State.Contains(gdFocused);
        FCanvas->Brush()->SetColor(Fixed ? FFixedColor : Highlight ? clHighlight : Color());
        if (Highlight) {
            FCanvas->Font()->SetColor(clHighlightText);
        }
        FCanvas->FillRect(Rect);
        FCanvas->TextRect(Rect, Rect.Left + 2, Rect.Top + 2, Cells(ACol, ARow));
    }
    DrawCell(ACol, ARow, Rect, State);
}

namespace {
// The classes of this unit that component streams may name.
[[maybe_unused]] const bool GridsClassesRegistered =
    (rtl::RegisterClasses({TStringGrid::StaticClass()}), true);
}  // namespace
