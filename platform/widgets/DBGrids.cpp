/*
 * Presents the records of a data set as an editable table on top of a Qt table view. Painting runs
 * from the view through the delegate and header back to the grid, which draws with its own canvas
 * and event handlers. Data set events come in through the data link and become layouts, repaints
 * or cursor moves, while keys, clicks and the wheel move the record. Typed text waits in the
 * in-place editor, flagged by the link's Modified mark, until UpdateData copies it to the field.
 * It must be copied before the record or column changes, because hiding the editor does not save
 * it.
 */
#include "platform/widgets/DBGrids.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QWheelEvent>
#include <algorithm>

#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Fields.h"
#include "platform/os/Keys.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/DBCtrls.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Spin.h"

// --- Model, delegate and header ------------------------------------------------------------------------

// Rows of the record model, one column per grid column.
class TDBGridModel : public QAbstractTableModel {
public:
    // Resets, insertions, removals and layout changes in the record model all end in a full reset
    // here, so no row numbers have to be kept in step between the two models.
    TDBGridModel(TDBGrid* Grid, TDataSetTableModel* Rows) : FGrid(Grid), FRows(Rows) {
        QObject::connect(Rows, &QAbstractItemModel::modelReset, this, [this] { Reset(); });
        QObject::connect(Rows, &QAbstractItemModel::rowsInserted, this, [this] { Reset(); });
        QObject::connect(Rows, &QAbstractItemModel::rowsRemoved, this, [this] { Reset(); });
        QObject::connect(Rows, &QAbstractItemModel::layoutChanged, this, [this] { Reset(); });
        // Columns of the record model are fields and do not line up with grid columns, so a change
        // is widened to the full width of the touched rows. Without columns there is no last cell
        // to name and nothing is emitted.
        QObject::connect(Rows, &QAbstractItemModel::dataChanged, this,
                         [this](const QModelIndex& A, const QModelIndex& B) {
                             if (columnCount() > 0) {
                                 emit dataChanged(index(A.row(), 0), index(B.row(), columnCount() - 1));
                             }
                         });
    }
    // A grid without columns reports no rows either, which also keeps SyncView from selecting a
    // cell that does not exist.
    int rowCount(const QModelIndex& Parent = {}) const override {
        return Parent.isValid() || FGrid->FColumns->Count() == 0 ? 0 : FRows->rowCount();
    }
    int columnCount(const QModelIndex& Parent = {}) const override {
        return Parent.isValid() ? 0 : FGrid->FColumns->Count();
    }
    // Answers for the display text alone, because colours, fonts and alignment are applied by the
    // grid when it paints. The grid column leads to its field and the field to a column of the
    // record model; a column without a field, or a field the record model does not hold, gives an
    // empty cell.
    QVariant data(const QModelIndex& Index, int Role) const override {
        if (Role != Qt::DisplayRole || !Index.isValid()) {
            return {};
        }
        TField* F = FGrid->FColumns->Items(Index.column())->Field();
        const int C = F == nullptr ? -1 : FRows->FieldColumn(F);
        return C < 0 ? QVariant() : FRows->data(FRows->index(Index.row(), C), Qt::DisplayRole);
    }
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override {
        if (Orientation == Qt::Horizontal && Role == Qt::DisplayRole && Section < FGrid->FColumns->Count()) {
            return FGrid->FColumns->Items(Section)->Title()->Caption();
        }
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex&) const override { return Qt::ItemIsEnabled | Qt::ItemIsSelectable; }
    // Nothing happens between begin and end because the counts are read live from the grid's
    // columns and the record model. A reset makes the view forget its current index, so SyncView
    // has to put the cursor back on the current record.
    void Reset() {
        beginResetModel();
        endResetModel();
        FGrid->SyncView();
    }

private:
    TDBGrid* FGrid;
    TDataSetTableModel* FRows;
};

// Hands the painting of each data cell to the grid, so that the grid's draw events decide how it
// looks.
class TDBGridDelegate : public QStyledItemDelegate {
public:
    TDBGridDelegate(TDBGrid* Grid, QObject* Parent) : QStyledItemDelegate(Parent), FGrid(Grid) {}
    // Model positions become grid positions: row 0 of the grid is the title row and the indicator
    // shifts the columns. With an indicator offset of 1, model row 0, column 2 is painted as grid
    // row 1, column 3.
    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
        const QRect& R = Option.rect;
        rtl::GuardPaint(
            FGrid, const_cast<TDBGridDelegate*>(this),
            [&] {
                // The right and bottom edges are computed from width and height because
                // QRect::right() is one pixel short of the exclusive edge used here: left 10 and
                // width 50 give 59 from Qt, but 60 for TRect.
                FGrid->PaintCell(Painter, Index.column() + FGrid->IndicatorOffset(), Index.row() + 1,
                                 TRect(R.left(), R.top(), R.left() + R.width(), R.top() + R.height()),
                                 Option.state.testFlag(QStyle::State_HasFocus));
            },
            false);
    }

private:
    TDBGrid* FGrid;
};

// The titles: each section is painted as grid cell (column, 0).
class TDBGridHeader : public QHeaderView {
public:
    // Created without a parent; setHorizontalHeader in Init hands ownership to the view.
    TDBGridHeader(TDBGrid* Grid) : QHeaderView(Qt::Horizontal), FGrid(Grid) {}

protected:
    void paintSection(QPainter* Painter, const QRect& R, int Section) const override {
        rtl::GuardPaint(
            FGrid, const_cast<TDBGridHeader*>(this),
            [&] {
                FGrid->PaintCell(Painter, Section + FGrid->IndicatorOffset(), 0,
                                 TRect(R.left(), R.top(), R.left() + R.width(), R.top() + R.height()), false);
            },
            false);
    }

private:
    TDBGrid* FGrid;
};

// --- TColumnTitle, TColumn, TDBGridColumns ---------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TColumnTitle) {
    P.String("Caption", &TColumnTitle::Caption, &TColumnTitle::SetCaption);
    P.Integer("Color", &TColumnTitle::Color, &TColumnTitle::SetColor).Default(clBtnFace).TypeName("TColor");
    P.Enum("Alignment", &TColumnTitle::Alignment, &TColumnTitle::SetAlignment).Default(taLeftJustify);
}

// Runs inside the column's own initialiser list, so the column is unfinished here and its address
// may be stored but not used.
TColumnTitle::TColumnTitle(TColumn* Column) : FColumn(Column), FFont(std::make_unique<TFont>()) {}

TColumnTitle::~TColumnTitle() = default;

// Falls back from the title's own text to the field's display label, and to the bare field name
// when no field is available. Setting an empty caption therefore brings the automatic one back.
QString TColumnTitle::Caption() const {
    if (!FCaption.isEmpty()) {
        return FCaption;
    }
    TField* F = FColumn->Field();
    return F != nullptr ? F->DisplayLabel() : FColumn->FieldName();
}

void TColumnTitle::SetCaption(const QString& Value) {
    FCaption = Value;
    FColumn->ColumnChanged(false);
}

void TColumnTitle::SetColor(TColor Value) {
    FColor = Value;
    FColumn->ColumnChanged(false);
}

void TColumnTitle::SetAlignment(TAlignment Value) {
    FAlignment = Value;
    FColumn->ColumnChanged(false);
}

// Copies the raw caption rather than Caption(), so an automatic title stays automatic in the copy.
// No repaint is requested here; TColumn::Assign notifies the grid once after everything is copied.
void TColumnTitle::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TColumnTitle*>(Source);
    if (S == nullptr) {
        TPersistent::Assign(Source);
        return;
    }
    FCaption = S->FCaption;
    FColor = S->FColor;
    FAlignment = S->FAlignment;
    FFont->Assign(S->FFont.get());
}

TPersistent* TColumnTitle::GetOwner() const {
    return FColumn;
}

TARNEX_IMPLEMENT_CLASS(TColumn) {
    P.String("FieldName", &TColumn::FieldName, &TColumn::SetFieldName);
    P.Boolean("ReadOnly", &TColumn::ReadOnly, &TColumn::SetReadOnly).Default(false);
    P.Boolean("Visible", &TColumn::Visible, &TColumn::SetVisible).Default(true);
    P.Integer("Color", &TColumn::Color, &TColumn::SetColor).Default(clWindow).TypeName("TColor");
    P.Strings("PickList", &TColumn::PickList, &TColumn::SetPickList);
    P.Integer("DropDownRows", &TColumn::DropDownRows, &TColumn::SetDropDownRows).Default(7);
    P.Enum("ButtonStyle", &TColumn::ButtonStyle, &TColumn::SetButtonStyle).Default(cbsAuto);
    P.Object("Title", &TColumn::Title);
}

// The base constructor has already put the item into its collection when the body runs, which is
// why the loop below must step around this column.
TColumn::TColumn(TCollection* Collection)
    : TCollectionItem(Collection),
      FFont(std::make_unique<TFont>()),
      FPickList(std::make_unique<TStringList>()),
      FTitle(std::make_unique<TColumnTitle>(this)) {
    if (TDBGrid* G = Grid()) {
        FFont->Assign(G->Font());
        FTitle->Font()->Assign(G->Font());
    }
    // FBuilding is raised during the deletions because they can reach Update. A layout started
    // there would still see csDefault and rebuild the collection, destroying the column under
    // construction. The state therefore changes only after the old columns are gone.
    if (auto* Cols = dynamic_cast<TDBGridColumns*>(Collection); Cols != nullptr && !Cols->FBuilding &&
                                                                 Cols->FState == csDefault) {
        // The first column added by code replaces the automatic ones.
        Cols->FBuilding = true;
        for (int I = Cols->Count() - 1; I >= 0; --I) {
            if (Cols->Items(I) != this) {
                Cols->Delete(I);
            }
        }
        Cols->FBuilding = false;
        Cols->FState = csCustomized;
    }
    if (auto* Cols = dynamic_cast<TDBGridColumns*>(Collection); Cols != nullptr) {
        // Clears the mark set by Notify even if no Update came to consume it; a mark left behind
        // would swallow the next genuine change.
        Cols->FAdding = false;
        // Only the rows and titles follow now: the layout (a virtual of the grid, which may take
        // the column for a descendant's class not made yet) comes with the column's settings.
        if (!Cols->FBuilding && Cols->UpdateCount() == 0) {
            Cols->FGrid->FModel->Reset();
        }
    }
}

TColumn::~TColumn() = default;

void TColumn::SetFieldName(const QString& Value) {
    FFieldName = Value;
    ColumnChanged(true);
}

// Looks the field up by name on each call instead of keeping a pointer, so closing or reopening
// the data set cannot leave a stale one. Callers must expect null for an empty name, a closed data
// set or an unknown field.
TField* TColumn::Field() const {
    TDBGrid* G = Grid();
    if (G == nullptr || FFieldName.isEmpty()) {
        return nullptr;
    }
    TDataSet* D = G->DataLink()->DataSet();
    return D == nullptr || !D->Active() ? nullptr : D->FindField(FFieldName);
}

TDBGrid* TColumn::Grid() const {
    auto* Cols = dynamic_cast<TDBGridColumns*>(Collection());
    return Cols == nullptr ? nullptr : Cols->Grid();
}

// A negative FWidth means automatic: the width then follows the field and the title. Without a
// field to measure, 64 pixels are used.
Integer TColumn::Width() const {
    if (FWidth >= 0) {
        return FWidth;
    }
    TField* F = Field();
    TDBGrid* G = Grid();
    if (F == nullptr || G == nullptr) {
        return 64;
    }
    const QFontMetrics M(G->Font()->ToQFont());
    const QString Title = FTitle->Caption();
    // The wider of the data and the title wins, plus 4 pixels. A display width of 10 with digits 7
    // pixels wide gives 70; against a title of 40 pixels the result is 74.
    return std::max<Integer>(F->DisplayWidth() * M.horizontalAdvance(QLatin1Char('0')),
                             M.horizontalAdvance(Title)) + 4;
}

void TColumn::SetWidth(Integer Value) {
    FWidth = Value;
    ColumnChanged(true);
}

void TColumn::SetReadOnly(bool Value) {
    FReadOnly = Value;
    ColumnChanged(false);
}

void TColumn::SetVisible(bool Value) {
    FVisible = Value;
    ColumnChanged(true);
}

void TColumn::SetColor(TColor Value) {
    FColor = Value;
    ColumnChanged(false);
}

// Follows the field's alignment until one is set on the column; from then on the column's own
// value is used whatever the field says.
TAlignment TColumn::Alignment() const {
    if (FAlignment) {
        return *FAlignment;
    }
    TField* F = Field();
    return F == nullptr ? taLeftJustify : F->Alignment();
}

void TColumn::SetAlignment(TAlignment Value) {
    FAlignment = Value;
    ColumnChanged(false);
}

QString TColumn::DisplayName() const {
    return FTitle->Caption().isEmpty() ? TCollectionItem::DisplayName() : FTitle->Caption();
}

// Writes the members directly so that one layout at the end replaces one per property. Raw values
// are copied, so an automatic width (-1) or an unset alignment stays automatic in the copy.
void TColumn::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TColumn*>(Source);
    if (S == nullptr) {
        TCollectionItem::Assign(Source);
        return;
    }
    FFieldName = S->FFieldName;
    FWidth = S->FWidth;
    FReadOnly = S->FReadOnly;
    FVisible = S->FVisible;
    FColor = S->FColor;
    FFont->Assign(S->FFont.get());
    FAlignment = S->FAlignment;
    FPickList->Assign(S->FPickList.get());
    FDropDownRows = S->FDropDownRows;
    FButtonStyle = S->FButtonStyle;
    FTitle->Assign(S->FTitle.get());
    ColumnChanged(true);
}

void TColumn::ColumnChanged(bool Layout) {
    TDBGrid* G = Grid();
    if (G == nullptr) {
        return;
    }
    // A full layout recomputes widths, hidden columns and tab stops, while a repaint is enough for
    // colours and texts. In the csDefault state the layout rebuilds the collection and with it
    // destroys this very column, so nothing may touch the object after the call, and pointers to
    // automatic columns must be fetched again.
    if (Layout) {
        G->LayoutChanged();
    } else {
        G->Invalidate();
    }
}

TARNEX_IMPLEMENT_CLASS(TDBGridColumns) {}

TDBGridColumns::TDBGridColumns(TDBGrid* Grid, TClass ColumnClass) : TCollection(ColumnClass), FGrid(Grid) {}

// The new state must be stored before the layout, since InternalLayout rebuilds the columns from
// the fields only when it reads csDefault. Going to csCustomized keeps the present columns as they
// are and needs no layout.
void TDBGridColumns::SetState(TDBGridColumnsState Value) {
    if (Value == FState) {
        return;
    }
    if (Value == csDefault) {
        FState = csDefault;
        FGrid->LayoutChanged();
        return;
    }
    FState = csCustomized;
}

// Replaces all columns with one for each visible field, in field order. A closed or missing data
// set leaves the collection empty.
void TDBGridColumns::RebuildColumns() {
    // A width given to an automatic column stays with its field while the field is shown.
    QHash<QString, Integer> Larguras;
    // Only explicit widths are remembered, under the upper-case name so that letter case does not
    // matter. A width of 120 on "Name" is kept as NAME with 120; fields not found later get -1,
    // which is automatic.
    for (Integer I = 0; I < Count(); ++I) {
        if (const TColumn* C = Items(I); C->FWidth >= 0) {
            Larguras.insert(C->FFieldName.toUpper(), C->FWidth);
        }
    }
    // Keeps the column constructor from taking these additions for columns added by code, which
    // would delete the others and switch the state to csCustomized. It also silences Update.
    FBuilding = true;
    BeginUpdate();
    Clear();
    if (TDataSet* D = FGrid->DataLink()->DataSet(); D != nullptr && D->Active()) {
        for (Integer I = 0; I < D->FieldCount(); ++I) {
            TField* F = D->Fields()->Fields(I);
            if (F->Visible()) {
                // The members are filled directly because the setters would each ask the grid for
                // a layout while the list is half built.
                TColumn* C = Add();
                C->FFieldName = F->FieldName();
                C->FWidth = Larguras.value(F->FieldName().toUpper(), -1);
            }
        }
    }
    // Must come before FBuilding is lowered, because the Update it can trigger would otherwise ask
    // for another layout.
    EndUpdate();
    FBuilding = false;
}

TPersistent* TDBGridColumns::GetOwner() const {
    return FGrid;
}

// An added item is still inside its base constructor at this point, so its font, pick list and
// title do not exist yet. FAdding makes the Update that follows pass without a layout that would
// read them.
void TDBGridColumns::Notify(TCollectionItem* Item, TCollectionNotification Action) {
    TCollection::Notify(Item, Action);
    if (Action == cnAdded) {
        FAdding = true;
    }
}

void TDBGridColumns::Update(TCollectionItem*) {
    // A column being constructed asks for the layout itself once it is whole.
    if (FAdding) {
        FAdding = false;
        return;
    }
    if (!FBuilding) {
        FGrid->LayoutChanged();
    }
}

// --- TGridDataLink ------------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TGridDataLink) {}

// Returns the number of records actually moved, or 0 when the link is inactive. TabMove relies on
// that 0 to recognise the first or last record.
Integer TGridDataLink::MoveBy(Integer Distance) {
    TDataSet* D = DataSet();
    return Active() && D != nullptr ? D->MoveBy(Distance) : 0;
}

void TGridDataLink::ActiveChanged() {
    FGrid->LinkActive(Active());
}

void TGridDataLink::DataSetChanged() {
    FGrid->DataChanged();
}

void TGridDataLink::DataSetScrolled(Integer) {
    FGrid->Scrolled();
}

void TGridDataLink::EditingChanged() {
    FGrid->EditingChanged();
}

void TGridDataLink::LayoutChanged() {
    FGrid->LayoutChanged();
}

// While typed text is waiting, changes to the record cause neither a refill of the editor nor a
// repaint through this path.
void TGridDataLink::RecordChanged(TField*) {
    if (!FModified) {
        FGrid->DataChanged();
    }
}

void TGridDataLink::UpdateData() {
    FGrid->UpdateData();
}

// --- Lists ---------------------------------------------------------------------------------------------------

TPopupListbox::TPopupListbox() : FList(new QListWidget) {
    FList->setWindowFlags(Qt::Popup);
    FList->hide();
}

TPopupListbox::~TPopupListbox() {
    delete FList;
}

void TPopupListbox::Clear() {
    FList->clear();
    FKeys.clear();
}

void TPopupListbox::Add(const QString& Text, const QVariant& Key) {
    FList->addItem(Text);
    FKeys.push_back(Key);
}

int TPopupListbox::Count() const {
    return FList->count();
}

int TPopupListbox::ItemIndex() const {
    return FList->currentRow();
}

// Any index outside the list clears the selection, so ItemIndex then reports -1.
void TPopupListbox::SetItemIndex(int Value) {
    FList->setCurrentRow(Value >= 0 && Value < Count() ? Value : -1);
}

QString TPopupListbox::Text(int Index) const {
    return Index >= 0 && Index < Count() ? FList->item(Index)->text() : QString();
}

QVariant TPopupListbox::Key(int Index) const {
    return Index >= 0 && Index < Count() ? FKeys[static_cast<std::size_t>(Index)] : QVariant();
}

// Returns the first match when keys repeat. A null value never matches, not even a row whose key
// is null, and gives -1.
int TPopupListbox::IndexOfKey(const QVariant& Value) const {
    for (int I = 0; I < Count(); ++I) {
        if (!Value.isNull() && FKeys[static_cast<std::size_t>(I)] == Value) {
            return I;
        }
    }
    return -1;
}

// Replaces the former entries, which also drops the selection; set KeyValue after filling, not
// before.
void TDBLookupListBox::Fill(TDataSet* ListSource, const QString& KeyField, const QString& ListField) {
    Clear();
    rtl::ForEachLookupRow(ListSource, KeyField, ListField,
                          [this](const QString& Text, const QVariant& Key) { Add(Text, Key); });
}

QVariant TDBLookupListBox::KeyValue() const {
    return Key(ItemIndex());
}

// A null or unknown key leaves no row selected, and KeyValue then returns an empty variant.
void TDBLookupListBox::SetKeyValue(const QVariant& Value) {
    SetItemIndex(IndexOfKey(Value));
}

// --- TInplaceEditList -----------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TInplaceEditList) {}

// The line edit is a child of the view's viewport, so the cell rectangles that PlaceEditor gets
// from visualRect can be used as its geometry without conversion.
TInplaceEditList::TInplaceEditList(TDBGrid* Grid)
    : FGrid(Grid),
      FEdit(new QLineEdit(Grid->TableView()->viewport())),
      FFont(std::make_unique<TFont>()),
      FPickList(std::make_unique<TPopupListbox>()) {
    FActiveList = FPickList.get();
    FEdit->setFrame(false);
    FEdit->hide();
    // textEdited is emitted for the user's typing but not for setText, so filling the editor from
    // a field does not count as an edit.
    QObject::connect(FEdit, &QLineEdit::textEdited, FEdit,
                     rtl::EventSlot(Grid, [this](const QString& Value) { UserEdited(Value); }));
    QObject::connect(FPickList->Widget(), &QListWidget::itemClicked, FEdit,
                     rtl::EventSlot(Grid, [this] { CloseUp(true); }));
}

TInplaceEditList::~TInplaceEditList() {
    delete FEdit.data();
}

QString TInplaceEditList::Text() const {
    return FEdit->text();
}

// FSetting is raised around the change so that UserEdited ignores whatever the assignment sets
// off. It is a counter, so nested calls do not lower the guard too early.
void TInplaceEditList::SetText(const QString& Value) {
    ++FSetting;
    FEdit->setText(Value);
    --FSetting;
}

// Zero stands for no limit and is passed to Qt as 32767, the line edit's usual maximum; negative
// values are treated as zero.
void TInplaceEditList::SetMaxLength(Integer Value) {
    FMaxLength = std::max<Integer>(0, Value);
    FEdit->setMaxLength(FMaxLength == 0 ? 32767 : FMaxLength);
}

void TInplaceEditList::SetCharCase(TEditCharCase Value) {
    FCharCase = Value;
}

void TInplaceEditList::SetAlignment(TAlignment Value) {
    FAlignment = Value;
    FEdit->setAlignment(Value == taRightJustify ? Qt::AlignRight | Qt::AlignVCenter
                        : Value == taCenter     ? Qt::AlignHCenter | Qt::AlignVCenter
                                                : Qt::AlignLeft | Qt::AlignVCenter);
}

void TInplaceEditList::SetReadOnly(bool Value) {
    FReadOnly = Value;
    FEdit->setReadOnly(Value);
}

QString TInplaceEditList::Hint() const {
    return FEdit->toolTip();
}

void TInplaceEditList::SetHint(const QString& Value) {
    FEdit->setToolTip(Value);
}

// Asks whether the editor itself was hidden, not whether it is on screen, so the answer does not
// depend on the grid or its window being shown.
bool TInplaceEditList::Visible() const {
    return !FEdit->isHidden();
}

// Reloads the editor from the selected column and field, overwriting whatever was typed. Callers
// that may hold pending text have to check the Modified mark first, as DataChanged does.
void TInplaceEditList::UpdateContents() {
    TColumn* C = FGrid->SelectedColumn();
    TField* F = FGrid->SelectedField();
    // The limit has to be set before the text. With a limit of 5 left over from another column, a
    // text of 12 characters would be cut to 5.
    SetMaxLength(FGrid->GetEditLimit());
    FEditStyle = esSimple;
    // The ellipsis style wins over a pick list. The automatic style becomes a pick list when the
    // column has entries or its field is a lookup; every other combination stays a plain edit.
    if (C != nullptr) {
        if (C->ButtonStyle() == cbsEllipsis) {
            FEditStyle = esEllipsis;
        } else if (C->ButtonStyle() == cbsAuto && (C->PickList()->Count() > 0 || (F != nullptr && F->Lookup()))) {
            FEditStyle = esPickList;
        }
    }
    SetText(F == nullptr ? QString() : F->Text());
    FActiveList = FPickList.get();
}

void TInplaceEditList::DropDown() {
    if (FListVisible || FActiveList == nullptr) {
        return;
    }
    QListWidget* L = FActiveList->Widget();
    L->setFont(FFont->ToQFont());
    const QPoint At = FEdit->mapToGlobal(QPoint(0, FEdit->height()));
    // Shows as many rows as there are entries, up to FDropDownRows and at least one. With a limit
    // of 7, 3 entries give 3 rows, 20 give 7 and an empty list gives 1.
    const int Rows = std::max<int>(1, std::min<int>(FDropDownRows, std::max(1, FActiveList->Count())));
    L->setGeometry(At.x(), At.y(), std::max(FEdit->width(), 80), Rows * (L->sizeHintForRow(0) + 1) + 4);
    L->show();
    FListVisible = true;
}

// The list is hidden and FListVisible cleared before the text is taken over, because SetUserText
// can run the OnChange handler, which must find the list closed. Without a selected row, or when
// read-only, accepting changes nothing.
void TInplaceEditList::CloseUp(bool Accept) {
    if (!FListVisible) {
        return;
    }
    FActiveList->Widget()->hide();
    FListVisible = false;
    if (Accept && FActiveList->ItemIndex() >= 0 && !FReadOnly) {
        SetUserText(FActiveList->Text(FActiveList->ItemIndex()));
    }
}

// Setting Key to 0 tells TDBGrid::KeyDown that the key is used up. While the list is open, Enter
// and Escape therefore close just the list and leave the editor and the record alone.
void TInplaceEditList::KeyDown(Word& Key, TShiftState Shift) {
    if (FListVisible) {
        const int I = FActiveList->ItemIndex();
        switch (Key) {
            case VK_DOWN:
                // With nothing selected the index is -1, so Down goes to row 0. In an empty list
                // the minimum is -1 and the selection stays clear.
                FActiveList->SetItemIndex(std::min(I + 1, FActiveList->Count() - 1));
                Key = 0;
                return;
            case VK_UP:
                FActiveList->SetItemIndex(std::max(I - 1, 0));
                Key = 0;
                return;
            case VK_RETURN:
            case VK_ESCAPE:
                CloseUp(Key == VK_RETURN);
                Key = 0;
                return;
            default:
                break;
        }
    }
    // Needs Alt alone, without Shift or Ctrl. The key is consumed even for a plain edit, since the
    // grid would otherwise take Down as a move to the next record.
    if (Key == VK_DOWN && Shift == TShiftState{ssAlt}) {
        if (FEditStyle == esEllipsis) {
            EditButtonClick();
        } else if (FEditStyle == esPickList) {
            DropDown();
        }
        Key = 0;
    }
}

void TInplaceEditList::EditButtonClick() {
    if (FGrid->OnEditButtonClick) {
        FGrid->OnEditButtonClick(FGrid);
    }
}

// Acts as if the user had typed the value. UserEdited has to be called by hand because setText
// emits no textEdited, and it must come after SetText has lowered FSetting again.
void TInplaceEditList::SetUserText(const QString& Value) {
    SetText(Value);
    UserEdited(Value);
}

void TInplaceEditList::UserEdited(const QString& Value) {
    if (FSetting > 0) {
        return;
    }
    if (FCharCase != ecNormal) {
        const QString Cased = FCharCase == ecUpperCase ? Value.toUpper() : Value.toLower();
        if (Cased != Value) {
            // setText moves the cursor to the end, so the position is saved and restored. Typing b
            // between A and C gives "AbC" with the cursor at 2; the text becomes "ABC" and the
            // cursor returns to 2.
            const int Pos = FEdit->cursorPosition();
            SetText(Cased);
            FEdit->setCursorPosition(Pos);
        }
    }
    // Marked first: entering edit mode repaints the record, which would refill the editor.
    FGrid->FDataLink->Modified(true);
    // When the data set refuses edit mode the mark is withdrawn, so UpdateData will not write the
    // text, and OnChange is not called.
    if (!FGrid->FDataLink->Edit()) {
        FGrid->FDataLink->Modified(false);
        return;
    }
    if (OnChange) {
        OnChange(FGrid);
    }
}

void TInplaceEditList::Show(const TRect& Cell) {
    FEdit->setGeometry(Cell.Left, Cell.Top, Cell.Width(), Cell.Height());
    FEdit->setFont(FFont->ToQFont());
    FEdit->show();
    FEdit->setFocus();
}

// Discards an open list's choice and does not save the text; callers that want to keep it run
// UpdateData first.
void TInplaceEditList::Hide() {
    CloseUp(false);
    FEdit->hide();
}

// --- TDBGrid -------------------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TDBGrid) {
    P.Component("DataSource", &TDBGrid::DataSource, &TDBGrid::SetDataSource);
    P.Collection("Columns", &TDBGrid::Columns, &TDBGrid::SetColumns);
    P.Set("Options", &TDBGrid::Options, &TDBGrid::SetOptions)
        .Default(TDBGridOptions{dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs,
                                dgConfirmDelete, dgCancelOnExit});
    P.Boolean("ReadOnly", &TDBGrid::ReadOnly, &TDBGrid::SetReadOnly).Default(false);
    P.Integer("FixedColor", &TDBGrid::FixedColor, &TDBGrid::SetFixedColor).Default(clBtnFace).TypeName("TColor");
    P.Event("OnDrawColumnCell", &TDBGrid::OnDrawColumnCell);
    P.Event("OnDrawDataCell", &TDBGrid::OnDrawDataCell);
    P.Event("OnColEnter", &TDBGrid::OnColEnter);
    P.Event("OnColExit", &TDBGrid::OnColExit);
    P.Event("OnEditButtonClick", &TDBGrid::OnEditButtonClick);
}

TDBGrid::TDBGrid(TComponent* AOwner)
    : TDBGrid(AOwner, [](TDBGrid* Grid) { return std::make_unique<TDBGridColumns>(Grid, TColumn::StaticClass()); }) {}

// The columns come from a factory because a virtual call made in this constructor would not reach
// a descendant. The factory runs before Init, when there is no view or model yet, so it should
// only create the collection and not ask for a layout.
TDBGrid::TDBGrid(TComponent* AOwner, TColumnsFactory MakeColumns)
    : TWinControl(AOwner),
      FDataLink(std::make_unique<TGridDataLink>(this)),
      FColumns(MakeColumns(this)),
      FRows(std::make_unique<TDataSetTableModel>()),
      FCanvas(std::make_unique<TCanvas>()) {
    Init();
}

// Creates the widgets in the order they depend on each other: the layout started by SetOptions
// near the end uses the view, the header and the model, so all three must exist by then.
void TDBGrid::Init() {
    FView = new QTableView;
    FModel = std::make_unique<TDBGridModel>(this, FRows.get());
    FHeader = new TDBGridHeader(this);
    FView->setHorizontalHeader(FHeader);
    // A minimum of 0 lets narrow column widths take effect exactly, without being raised to the
    // style's minimum.
    FHeader->setMinimumSectionSize(0);
    FHeader->setSectionsClickable(true);
    QObject::connect(FHeader, &QHeaderView::sectionClicked, FView, rtl::EventSlot(this, [this](int Section) {
                         if (Section >= 0 && Section < FColumns->Count()) {
                             TitleClick(FColumns->Items(Section));
                         }
                     }));
    FSelectedRows = std::make_unique<TBookmarkList>(this);
    FView->verticalHeader()->setMinimumSectionSize(0);
    FView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    FView->verticalHeader()->setDefaultSectionSize(FDefaultRowHeight);
    FView->setSelectionMode(QAbstractItemView::SingleSelection);
    // Qt's own editing and Tab navigation are switched off because the grid supplies its own
    // editor and handles Tab in KeyDown.
    FView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FView->setTabKeyNavigation(false);
    // The view does not own its delegate, so the delegate is given the view as parent to be
    // deleted with it.
    FView->setItemDelegate(new TDBGridDelegate(this, FView));
    FView->setModel(FModel.get());
    FRows->OnCurrentRowChanged = [this](int) { SyncView(); };
    QObject::connect(FView, &QAbstractItemView::pressed, FView,
                     rtl::EventSlot(this, [this](const QModelIndex& Index) { MoveToCell(Index); }));
    SetWidget(FView);
    SetMouseWidget(FView->viewport());
    SetTabStop(true);
    SetColor(clWindow);
    SetOptions(FOptions);
    SetBounds(0, 0, 320, 120);
}

TDBGrid::~TDBGrid() {
    DetachWidget();
    // Never lowered again: disconnecting the sources below can reset the models, and SyncView must
    // not touch the view during destruction.
    ++FSyncing;
    FEditor.reset();
    FDataLink->SetDataSource(nullptr);
    if (Widget() != nullptr) {
        // The model belongs to the grid and the view only points to it, so the view has to let go
        // before the members are destroyed.
        FView->setModel(nullptr);
    }
    FRows->SetDataSource(nullptr);
}

// The link and the record model must share one source. The closing LinkActive lays the grid out
// once both have it, since a layout set off by the link alone could still find the old rows.
void TDBGrid::SetDataSource(TDataSource* Value) {
    if (Value == DataSource()) {
        return;
    }
    FDataLink->SetDataSourceOf(this, Value);
    FRows->SetDataSource(Value);
    LinkActive(FDataLink->Active());
}

void TDBGrid::Notification(TComponent* AComponent, TOperation Operation) {
    TWinControl::Notification(AComponent, Operation);
    // Drops the reference to a data source that is being removed, so that no pointer to it stays
    // behind.
    if (Operation == opRemove && AComponent == DataSource()) {
        SetDataSource(nullptr);
    }
}

void TDBGrid::SetOptions(TDBGridOptions Value) {
    FOptions = Value;
    FView->verticalHeader()->setVisible(Value.Contains(dgIndicator));
    FView->verticalHeader()->setFixedWidth(11);
    FHeader->setVisible(Value.Contains(dgTitles));
    // The view has a single switch for its grid, so either of the two line options turns on lines
    // in both directions.
    FView->setShowGrid(Value.Contains(dgColLines) || Value.Contains(dgRowLines));
    LayoutChanged();
}

void TDBGrid::SetFixedColor(TColor Value) {
    FFixedColor = Value;
    Invalidate();
}

void TDBGrid::SetDefaultRowHeight(Integer Value) {
    FDefaultRowHeight = Value;
    FView->verticalHeader()->setDefaultSectionSize(Value);
}

Integer TDBGrid::ColCount() const {
    return FColumns->Count() + IndicatorOffset();
}

// Indexes count the indicator as a column, as ColWidths does; subtract IndicatorOffset to get a
// data column. An index outside the list is not a tab stop.
bool TDBGrid::TabStops(Integer Index) const {
    return Index >= 0 && Index < static_cast<Integer>(FTabStops.size()) && FTabStops[static_cast<std::size_t>(Index)];
}

void TDBGrid::SetTabStops(Integer Index, bool Value) {
    if (Index < 0) {
        return;
    }
    if (Index >= static_cast<Integer>(FTabStops.size())) {
        // Entries created by growing the list start as true: with 2 entries, setting index 4 makes
        // 5, and entries 2 and 3 are tab stops.
        FTabStops.resize(static_cast<std::size_t>(Index) + 1, true);
    }
    FTabStops[static_cast<std::size_t>(Index)] = Value;
}

Integer TDBGrid::ColWidths(Integer Index) const {
    return Index >= 0 && Index < static_cast<Integer>(FColWidths.size()) ? FColWidths[static_cast<std::size_t>(Index)]
                                                                           : 64;
}

// Changes the width on screen but not the TColumn, so the next layout replaces it with the
// column's own Width. Indexes below the indicator offset size the vertical header, and the rest
// map to view columns.
void TDBGrid::SetColWidths(Integer Index, Integer Value) {
    if (Index < 0) {
        return;
    }
    if (Index >= static_cast<Integer>(FColWidths.size())) {
        FColWidths.resize(static_cast<std::size_t>(Index) + 1, 64);
    }
    FColWidths[static_cast<std::size_t>(Index)] = Value;
    if (Index < IndicatorOffset()) {
        FView->verticalHeader()->setFixedWidth(Value);
    } else if (Index - IndicatorOffset() < FModel->columnCount()) {
        FView->setColumnWidth(Index - IndicatorOffset(), Value);
    }
}

// Counts the title row as row 0, so the first record is row 1, and a current row of -1 gives 0.
Integer TDBGrid::Row() const {
    return FRows->CurrentRow() + 1;
}

// Counts whole rows only: a viewport 100 pixels high with rows of 17 gives 5. The divisor is kept
// at 1 or more in case the row height is zero or negative.
Integer TDBGrid::VisibleRowCount() const {
    return std::max<Integer>(0, FView->viewport()->height() / std::max<Integer>(1, FDefaultRowHeight));
}

void TDBGrid::SetSelectedIndex(Integer Value) {
    if (Value < 0 || Value >= FColumns->Count() || Value == FSelectedIndex) {
        return;
    }
    MoveCol(Value);
}

TColumn* TDBGrid::SelectedColumn() const {
    return FSelectedIndex >= 0 && FSelectedIndex < FColumns->Count() ? FColumns->Items(FSelectedIndex) : nullptr;
}

TField* TDBGrid::SelectedField() const {
    TColumn* C = SelectedColumn();
    return C == nullptr ? nullptr : C->Field();
}

bool TDBGrid::EditorMode() const {
    return FEditor != nullptr && FEditor->Visible();
}

// Does nothing when the cell may not be edited, without reporting it, so callers such as KeyPress
// test EditorMode() afterwards. The editor is created on first use and then reused for other
// cells. Switching off does not save pending text.
void TDBGrid::SetEditorMode(bool Value) {
    if (Value) {
        if (!CanEditShow()) {
            return;
        }
        if (FEditor == nullptr) {
            FEditor = CreateEditor();
            WatchWidget(FEditor->Widget());
        }
        FEditor->UpdateContents();
        PlaceEditor();
    } else {
        HideEditor();
    }
}

std::unique_ptr<TInplaceEditList> TDBGrid::CreateEditor() {
    return std::make_unique<TInplaceEditList>(this);
}

void TDBGrid::PlaceEditor() {
    const int R = FRows->CurrentRow();
    if (FEditor == nullptr || R < 0 || FSelectedIndex < 0) {
        return;
    }
    const QRect Cell = FView->visualRect(FModel->index(R, FSelectedIndex));
    FEditor->Show(TRect(Cell.left(), Cell.top(), Cell.left() + Cell.width(), Cell.top() + Cell.height()));
}

void TDBGrid::HideEditor() {
    if (FEditor != nullptr && FEditor->Visible()) {
        // Focus is checked before hiding because a hidden widget loses it. The view receives focus
        // only if the editor had it, so hiding never takes focus from another control.
        const bool HadFocus = FEditor->Widget()->hasFocus();
        FEditor->Hide();
        if (HadFocus) {
            FView->setFocus();
        }
    }
}

void TDBGrid::BeginLayout() {
    ++FLayoutLock;
}

// Only the outermost EndLayout lays out: two Begins raise the lock to 2, the first End lowers it
// to 1, and the second runs the layout. The lock stays at 1 meanwhile, so nested LayoutChanged
// calls return at once, and the destructor of TUnlock releases it even if the layout throws. An
// End without a Begin is ignored.
void TDBGrid::EndLayout() {
    if (FLayoutLock <= 0) {
        return;
    }
    if (FLayoutLock == 1) {
        struct TUnlock {
            Integer& Lock;
            ~TUnlock() { --Lock; }
        } Unlock{FLayoutLock};
        InternalLayout();
        return;
    }
    --FLayoutLock;
}

void TDBGrid::EndUpdate() {
    if (FUpdateLock > 0 && --FUpdateLock == 0) {
        LayoutChanged();
    }
}

// A request made under either lock is dropped, not queued. That works because the outermost
// EndLayout and the last EndUpdate ask for a layout in any case.
void TDBGrid::LayoutChanged() {
    if (FLayoutLock == 0 && FUpdateLock == 0) {
        BeginLayout();
        EndLayout();
    }
}

// The order matters. The editor goes first because its column may vanish, the columns are rebuilt
// before the model reports their number, and widths and hidden flags are set only after the reset
// has given the view its sections.
void TDBGrid::InternalLayout() {
    HideEditor();
    if (FColumns->State() == csDefault) {
        FColumns->RebuildColumns();
    }
    FModel->Reset();
    const auto Count = static_cast<std::size_t>(ColCount());
    FTabStops.assign(Count, false);
    FColWidths.assign(Count, 64);
    SetColumnAttributes();
    for (Integer I = 0; I < FColumns->Count(); ++I) {
        FView->setColumnHidden(I, !FColumns->Items(I)->Showing());
    }
    // FSelectedIndex must be a valid data column, or -1 when there are none. If column 4 was
    // selected and only 3 columns remain, the selection returns to 0.
    if (FColumns->Count() == 0) {
        FSelectedIndex = -1;
    } else if (FSelectedIndex < 0 || FSelectedIndex >= FColumns->Count()) {
        FSelectedIndex = 0;
    }
    SyncView();
}

void TDBGrid::SetColumnAttributes() {
    for (Integer I = 0; I < FColumns->Count(); ++I) {
        TColumn* C = FColumns->Items(I);
        // A column takes part in Tab moves only if it is showing, writable and bound to a field of
        // an open data set.
        SetTabStops(I + IndicatorOffset(), C->Showing() && !C->ReadOnly() && FDataLink->Active() && C->Field() != nullptr);
        SetColWidths(I + IndicatorOffset(), C->Width());
    }
    if (FOptions.Contains(dgIndicator)) {
        SetColWidths(0, 11);
    }
}

// Opening and closing are treated alike: in the csDefault state the layout creates the columns
// from the open data set or removes them once it is closed.
void TDBGrid::LinkActive(bool) {
    LayoutChanged();
}

void TDBGrid::DataChanged() {
    // Text the user has typed but not yet stored is left alone; an untouched editor is refilled
    // from the field.
    if (EditorMode() && !FDataLink->Modified()) {
        FEditor->UpdateContents();
    }
    Invalidate();
}

// The editor belonged to the former record, so it is hidden without saving. Code that moves the
// record must have called UpdateData before.
void TDBGrid::Scrolled() {
    HideEditor();
    SyncView();
}

void TDBGrid::EditingChanged() {
    // Once the record has left edit mode, leftover text must not be written to it later, so the
    // mark is cleared.
    if (!FDataLink->Editing()) {
        FDataLink->Modified(false);
    }
    Invalidate();
}

// Moves the view's cursor to the current record and selected column, never the reverse; clicks go
// through MoveToCell instead. FSyncing stops calls that come back while the view is being changed.
void TDBGrid::SyncView() {
    if (FSyncing > 0 || FView == nullptr) {
        return;
    }
    ++FSyncing;
    const int R = FRows->CurrentRow();
    if (R >= 0 && FSelectedIndex >= 0 && R < FModel->rowCount()) {
        const QModelIndex I = FModel->index(R, FSelectedIndex);
        FView->selectionModel()->setCurrentIndex(I, QItemSelectionModel::ClearAndSelect);
        FView->scrollTo(I);
    }
    --FSyncing;
}

// Pending text is stored while FSelectedIndex still names the old column, because UpdateData
// writes to the selected field. For the same reason OnColExit sees the old column and OnColEnter
// the new one.
void TDBGrid::MoveCol(Integer DataCol) {
    if (DataCol == FSelectedIndex || DataCol < 0 || DataCol >= FColumns->Count()) {
        return;
    }
    if (EditorMode()) {
        UpdateData();
        HideEditor();
    }
    ColExit();
    FSelectedIndex = DataCol;
    SyncView();
    ColEnter();
}

void TDBGrid::MoveToCell(const QModelIndex& Index) {
    if (!Index.isValid()) {
        return;
    }
    // Text is written to the old record before the row changes. If the record model refuses the
    // move, the view's cursor is put back on the actual record and the model's error is raised,
    // leaving the column unchanged.
    if (Index.row() != FRows->CurrentRow()) {
        if (EditorMode()) {
            UpdateData();
        }
        HideEditor();
        if (!FRows->SetCurrentRow(Index.row())) {
            SyncView();
            throw Exception(FRows->LastError());
        }
    }
    MoveCol(Index.column());
    // MoveCol returns early when the column is the same, so the view still has to be brought in
    // line after a row change.
    SyncView();
}

void TDBGrid::ColEnter() {
    if (OnColEnter) {
        OnColEnter(this);
    }
}

void TDBGrid::ColExit() {
    if (OnColExit) {
        OnColExit(this);
    }
}

// A lookup field with key fields may open the editor even though it cannot be modified itself.
// UpdateData does not write text into such a field.
bool TDBGrid::CanEditModify() const {
    TField* F = SelectedField();
    TColumn* C = SelectedColumn();
    return FDataLink->Active() && !FReadOnly && !FDataLink->ReadOnly() && C != nullptr && !C->ReadOnly() &&
           F != nullptr && (F->CanModify() || (F->Lookup() && !F->KeyFields().isEmpty()));
}

bool TDBGrid::CanEditShow() const {
    return FOptions.Contains(dgEditing) && CanEditModify();
}

// Only the string types have a limit; 0 means none and is understood that way by SetMaxLength.
Integer TDBGrid::GetEditLimit() const {
    TField* F = SelectedField();
    return F != nullptr && (F->DataType() == ftString || F->DataType() == ftWideString || F->DataType() == ftFixedChar)
               ? F->Size()
               : 0;
}

void TDBGrid::UpdateData() {
    if (FEditor == nullptr || !FDataLink->Modified()) {
        return;
    }
    TField* F = SelectedField();
    // The mark is cleared before the field is set, because setting it can come back here through
    // the data link, and a second pass must find nothing left to write.
    FDataLink->Modified(false);
    if (F != nullptr && F->CanModify()) {
        F->SetEditText(FEditor->Text());
    }
}

void TDBGrid::TabMove(bool Forward) {
    const Integer N = FColumns->Count();
    if (N == 0) {
        return;
    }
    Integer Col = FSelectedIndex;
    // At most one step per column, so the search ends even when no column is a tab stop.
    for (Integer Step = 0; Step < N; ++Step) {
        Col += Forward ? 1 : -1;
        if (Col >= N || Col < 0) {
            if (EditorMode()) {
                UpdateData();
            }
            HideEditor();
            // Past the last column the search goes on in the next record, and backwards in the
            // previous one. With 3 columns and column 2 selected, Tab steps to 3, moves one record
            // on and resumes at column 0. If the record cannot move, the selected column stays.
            const Integer Moved = FDataLink->MoveBy(Forward ? 1 : -1);
            if (Moved == 0) {
                return;
            }
            Col = Forward ? 0 : N - 1;
        }
        if (TabStops(Col + IndicatorOffset())) {
            MoveCol(Col);
            return;
        }
    }
}

bool TDBGrid::WantsKey(Word Key) const {
    switch (Key) {
        case VK_TAB:
            return FOptions.Contains(dgTabs);
        case VK_RETURN:
            return true;
        // Escape is claimed only while editing, so that at other times it remains available
        // outside the grid.
        case VK_ESCAPE:
            return EditorMode();
        default:
            return TWinControl::WantsKey(Key);
    }
}

void TDBGrid::KeyDown(Word& Key, TShiftState Shift) {
    // Remembered for KeyPress, which receives the character without the shift state.
    FCtrlHeld = Shift.Contains(ssCtrl);
    // The inherited handler has the first say and the open editor the second; the grid acts only
    // on a key that neither has set to 0.
    TWinControl::KeyDown(Key, Shift);
    if (Key == 0) {
        return;
    }
    if (EditorMode()) {
        FEditor->KeyDown(Key, Shift);
        if (Key == 0) {
            return;
        }
    }
    const bool Ctrl = Shift.Contains(ssCtrl);
    switch (Key) {
        case VK_TAB:
            if (!Ctrl && FOptions.Contains(dgTabs)) {
                TabMove(!Shift.Contains(ssShift));
                Key = 0;
            }
            break;
        case VK_RETURN:
            if (EditorMode()) {
                UpdateData();
                HideEditor();
            } else {
                SetEditorMode(true);
            }
            Key = 0;
            break;
        case VK_F2:
            SetEditorMode(true);
            Key = 0;
            break;
        case VK_ESCAPE:
            if (EditorMode()) {
                // The mark is removed before anything else so that the typed text cannot be stored
                // on the way out; the record's other changes are then cancelled too.
                FDataLink->Modified(false);
                HideEditor();
                if (TDataSet* D = FDataLink->DataSet(); D != nullptr && (D->State() == dsEdit || D->State() == dsInsert)) {
                    D->Cancel();
                }
                Key = 0;
            }
            break;
        case VK_UP:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT: {
            if (EditorMode()) {
                UpdateData();
            }
            // A page is the number of fully visible rows, at least 1. With 5 visible rows, Page Up
            // moves by -5 and Page Down by 5.
            const Integer Page = std::max<Integer>(1, VisibleRowCount());
            const Integer D = Key == VK_UP ? -1 : Key == VK_DOWN ? 1 : Key == VK_PRIOR ? -Page : Page;
            FDataLink->MoveBy(D);
            Key = 0;
            break;
        }
        case VK_LEFT:
        case VK_RIGHT:
            // In the editor these keys belong to the text cursor, so the key is left unconsumed
            // there.
            if (!EditorMode()) {
                MoveCol(FSelectedIndex + (Key == VK_LEFT ? -1 : 1));
                Key = 0;
            }
            break;
        default:
            break;
    }
}

void TDBGrid::KeyPress(QChar& Key) {
    TWinControl::KeyPress(Key);
    // A character the column's field refuses is not typed (an empty set takes every key).
    if (!Key.isNull() && Key.unicode() >= 0x20 && Key.unicode() != 0x7F && !FCtrlHeld) {
        // Control characters such as Backspace (0x08) and 0x7F, as well as Ctrl combinations, do
        // not get here, so text in a restricted field can still be corrected.
        TField* Campo = SelectedField();
        if (Campo != nullptr && Campo->ValidChars().any() && !Campo->IsValidChar(Key)) {
            rtl::MessageBeep();
            Key = QChar();
            return;
        }
    }
    // A letter with Ctrl is a command (Ctrl+E), not typing.
    if (Key.isNull() || EditorMode() || !Key.isPrint() || FCtrlHeld) {
        return;
    }
    SetEditorMode(true);
    // SetEditorMode may have refused, hence the second test. The typed character replaces the
    // cell's whole text, and the key is cleared so that it is not entered twice.
    if (EditorMode() && !FEditor->ReadOnly()) {
        FEditor->SetUserText(QString(Key));
        Key = QChar();
    }
}

// The wheel moves the current record by one per event instead of scrolling the view.
bool TDBGrid::DoMouseWheelDown(TShiftState, const TPoint&) {
    FDataLink->MoveBy(1);
    return true;
}

bool TDBGrid::DoMouseWheelUp(TShiftState, const TPoint&) {
    FDataLink->MoveBy(-1);
    return true;
}

bool TDBGrid::WidgetEvent(QObject* Watched, QEvent* Event) {
    if (Event->type() == QEvent::Wheel) {
        auto* W = static_cast<QWheelEvent*>(Event);
        const QPoint P = W->position().toPoint();
        const TShiftState Shift = rtl::ShiftStateFromQt(W->modifiers(), W->buttons());
        bool Handled = false;
        rtl::GuardEvent(this, [&] {
            Handled = W->angleDelta().y() < 0 ? DoMouseWheelDown(Shift, TPoint{P.x(), P.y()})
                                              : DoMouseWheelUp(Shift, TPoint{P.x(), P.y()});
        });
        // A handled wheel event stops here; passed on, it could scroll the view in addition to
        // moving the record.
        if (Handled) {
            return true;
        }
    }
    return TWinControl::WidgetEvent(Watched, Event);
}

void TDBGrid::SetMultiSelect(bool Value) {
    if (Value == FMultiSelect) {
        return;
    }
    FMultiSelect = Value;
    // Leaving multiple selection forgets the selected rows; entering it selects nothing by itself.
    if (!Value) {
        FSelectedRows->Clear();
    }
}

void TDBGrid::TitleClick(TColumn* Column) {
    if (OnTitleClick) {
        OnTitleClick(Column);
    }
}

// --- TBookmarkList --------------------------------------------------------------------------------

bool TBookmarkList::CurrentRowSelected() const {
    TDataSet* D = FGrid->DataLink()->DataSet();
    if (D == nullptr || !D->Active()) {
        return false;
    }
    const TBookmark B = D->GetBookmark();
    return !B.isEmpty() && FItems.contains(B);
}

// The selection is kept as bookmarks, not row numbers, so it does not depend on the current
// record. The test against Value prevents duplicates and needless repaints, and a record without a
// bookmark cannot be selected.
void TBookmarkList::SetCurrentRowSelected(bool Value) {
    TDataSet* D = FGrid->DataLink()->DataSet();
    if (D == nullptr || !D->Active()) {
        return;
    }
    const TBookmark B = D->GetBookmark();
    if (B.isEmpty() || FItems.contains(B) == Value) {
        return;
    }
    if (Value) {
        FItems.append(B);
    } else {
        FItems.removeAll(B);
    }
    FGrid->Invalidate();
}

// Each bookmark is translated to its row number on every call, so the cost grows with the number
// of selected rows. A negative Index is never selected.
bool TBookmarkList::RowSelected(Integer Index) const {
    TDataSet* D = FGrid->DataLink()->DataSet();
    if (D == nullptr || !D->Active() || Index < 0) {
        return false;
    }
    for (const TBookmark& B : FItems) {
        if (D->BookmarkIndex(B) == Index) {
            return true;
        }
    }
    return false;
}

void TBookmarkList::Clear() {
    if (!FItems.isEmpty()) {
        FItems.clear();
        FGrid->Invalidate();
    }
}

// Requests made while a cell is being painted are ignored; otherwise a draw handler that changes a
// colour or font would start one repaint after another. The view may still be null before Init.
void TDBGrid::Invalidate() {
    if (FView != nullptr && FPainting == 0) {
        FView->viewport()->update();
        FHeader->viewport()->update();
    }
}

// Every cell of the current record is marked gdSelected, and only the one in the selected column
// gdFocused. Titles and indicator cells are gdFixed and neither of the others.
void TDBGrid::PaintCell(QPainter* Painter, Integer ACol, Integer ARow, const TRect& Rect, bool Focused) {
    TGridDrawState State;
    if (ARow == 0 || ACol < IndicatorOffset()) {
        State.Include(gdFixed);
    } else if (ARow - 1 == FRows->CurrentRow()) {
        State.Include(gdSelected);
        if (Focused || (ACol - IndicatorOffset() == FSelectedIndex && FView->hasFocus())) {
            State.Include(gdFocused);
        }
    }
    Painter->save();
    FCanvas->SetPainter(Painter);
    ++FPainting;
    // Restores the canvas, the painter and the painting counter on every way out, including an
    // exception from a draw handler.
    struct TRestore {
        TCanvas* Canvas;
        QPainter* Painter;
        int& Painting;
        ~TRestore() {
            Canvas->SetPainter(nullptr);
            Painter->restore();
            --Painting;
        }
    } Restore{FCanvas.get(), Painter, FPainting};
    if (ARow == 0 || ACol < IndicatorOffset()) {
        FCanvas->Font()->Assign(Font());
    }
    // DrawCellText takes its record from here because the drawing methods are not given the row.
    // The default drawing methods therefore work only during a paint, such as from a draw event.
    FPaintRow = ARow - 1;
    DrawCell(ACol, ARow, Rect, State);
}

void TDBGrid::DrawCell(Integer ACol, Integer ARow, const TRect& Rect, TGridDrawState State) {
    const Integer DataCol = ACol - IndicatorOffset();
    if (DataCol < 0 || DataCol >= FColumns->Count()) {
        FCanvas->Brush()->SetColor(FFixedColor);
        FCanvas->FillRect(Rect);
        return;
    }
    TColumn* C = FColumns->Items(DataCol);
    if (ARow == 0) {
        DrawTitleCell(C, Rect);
        return;
    }
    DrawColumnCell(Rect, DataCol, C, State);
}

void TDBGrid::DrawTitleCell(TColumn* Column, const TRect& Rect) {
    FCanvas->Brush()->SetColor(FFixedColor);
    FCanvas->Font()->Assign(Column->Title()->Font());
    FCanvas->TextRect(Rect, Rect.Left + 2, Rect.Top + 2, Column->Title()->Caption());
}

void TDBGrid::DrawColumnCell(const TRect& Rect, Integer DataCol, TColumn* Column, TGridDrawState State) {
    // With a handler assigned, the grid only prepares font and brush and draws nothing itself; the
    // handler can call a default drawing method. If both events are set, OnDrawDataCell runs first
    // and OnDrawColumnCell can paint over it.
    if (OnDrawColumnCell || OnDrawDataCell) {
        FCanvas->Font()->Assign(Column->Font());
        FCanvas->Brush()->SetColor(State.Contains(gdSelected) ? clHighlight : Column->Color());
        if (OnDrawDataCell) {
            OnDrawDataCell(this, Rect, Column->Field(), State);
        }
        if (OnDrawColumnCell) {
            OnDrawColumnCell(this, Rect, DataCol, Column, State);
        }
        return;
    }
    DefaultDrawColumnCell(Rect, DataCol, Column, State);
}

void TDBGrid::DefaultDrawColumnCell(const TRect& Rect, Integer DataCol, TColumn* Column, TGridDrawState State) {
    // The focused cell keeps the column's colour, which makes it stand out from the highlighted
    // rest of the row.
    const bool Highlight = State.Contains(gdSelected) && !State.Contains(gdFocused);
    DrawDataCell(Rect, DataCol, Column, Highlight ? clHighlight : Column->Color(), Highlight);
}

void TDBGrid::DefaultDrawColumnCell(const TRect& Rect, Integer DataCol, TColumn* Column, TColor Color) {
    DrawDataCell(Rect, DataCol, Column, Color, false);
}

void TDBGrid::DrawDataCell(const TRect& Rect, Integer DataCol, TColumn* Column, TColor Color, bool Highlight) {
    FCanvas->Font()->Assign(Column->Font());
    FCanvas->Brush()->SetColor(Color);
    if (Highlight) {
        // This changes the canvas's copy of the font, not the column's, and the next Assign undoes
        // it.
        FCanvas->Font()->SetColor(clHighlightText);
    }
    DrawCellText(Rect, DataCol, Column);
}

// Finds the column by its field: if two columns show the same field the first one supplies the
// alignment, and a field without a column draws nothing. Font and brush are used as the caller
// left them.
void TDBGrid::DefaultDrawDataCell(const TRect& Rect, TField* Field, TGridDrawState State) {
    (void)State;
    for (Integer I = 0; I < FColumns->Count(); ++I) {
        if (TColumn* C = FColumns->Items(I); C->Field() == Field) {
            DrawCellText(Rect, I, C);
            return;
        }
    }
}

void TDBGrid::DrawCellText(const TRect& Rect, Integer DataCol, TColumn* Column) {
    // TextRect fills the cell with the brush first.
    const QString S = FModel->data(FModel->index(FPaintRow, DataCol), Qt::DisplayRole).toString();
    // For a cell from 100 to 180 and a text 30 pixels wide, left alignment starts at 102, right at
    // 180 - 3 - 30 = 147 and centred at 100 + (80 - 30) / 2 = 125.
    Integer X = Rect.Left + 2;
    if (const TAlignment A = Column->Alignment(); A != taLeftJustify) {
        const Integer W = FCanvas->TextWidth(S);
        X = A == taRightJustify ? Rect.Right - 3 - W : Rect.Left + (Rect.Width() - W) / 2;
    }
    FCanvas->TextRect(Rect, X, Rect.Top + 2, S);
}

namespace {
// Exists for its side effect: initialising it registers the grid's class, and the comma expression
// gives the constant a value whatever the call returns.
[[maybe_unused]] const bool DBGridsClassesRegistered = (rtl::RegisterClasses({TDBGrid::StaticClass()}), true);
}  // namespace
