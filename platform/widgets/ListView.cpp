/*
 * Presents rows and columns of a list as a QTreeWidget, keeping the widget in step with the list's
 * own objects. A row pairs a TListItem with a QTreeWidgetItem that carries a pointer back to it,
 * and FItems keeps the same order as the tree's top-level rows. Column setters report through the
 * collection to TListColumns::Update, which has the view apply the header and widths and then
 * share free width among the AutoSize columns. Selection travels the other way: Qt signals a
 * change, and SelectionChanged compares it with FLastSelection to raise OnSelectItem. The FGuard
 * counter is above zero while the code itself alters the tree, so that the signal handlers do not
 * take those changes for the user's.
 */
#include "platform/widgets/ListView.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <algorithm>
#include <utility>

#include "platform/widgets/Application.h"
#include "platform/widgets/ImgList.h"

namespace {
// Data role on column 0 of a tree row that holds the pointer to its TListItem; written by the
// TListItem constructor and read by ItemOf.
constexpr int ItemRole = Qt::UserRole + 1;

[[noreturn]] void ListIndexError(Integer Index) {
    throw EListError(QStringLiteral("Índice da lista fora dos limites (%1)").arg(Index));
}
}  // namespace

// --- TListColumn --------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TListColumn) {
    // The defaults given here equal the members' initial values in the header, so change the two
    // together.
    P.Enum("Alignment", &TListColumn::Alignment, &TListColumn::SetAlignment).Default(taLeftJustify);
    P.Boolean("AutoSize", &TListColumn::AutoSize, &TListColumn::SetAutoSize).Default(false);
    P.String("Caption", &TListColumn::Caption, &TListColumn::SetCaption);
    P.Integer("ImageIndex", &TListColumn::ImageIndex, &TListColumn::SetImageIndex).Default(-1);
    P.Integer("MaxWidth", &TListColumn::MaxWidth, &TListColumn::SetMaxWidth).Default(0);
    P.Integer("MinWidth", &TListColumn::MinWidth, &TListColumn::SetMinWidth).Default(0);
    P.Integer("Width", &TListColumn::Width, &TListColumn::SetWidth).Default(50);
}

TListColumn::TListColumn(TCollection* Collection) : TCollectionItem(Collection) {
    // The collection heard of the item before it was complete; now it can look at it.
    if (auto* Columns = dynamic_cast<TListColumns*>(Collection)) {
        // Undoes the increment made in TListColumns::Notify. It must come before ColumnsChanged,
        // which returns at once while a column is pending.
        --Columns->Owner()->FColumnPending;
        Columns->Owner()->ColumnsChanged();
    }
}

TListView* TListColumn::ListView() const {
    auto* Columns = dynamic_cast<TListColumns*>(Collection());
    return Columns != nullptr ? Columns->Owner() : nullptr;
}

QString TListColumn::DisplayName() const {
    return FCaption.isEmpty() ? inherited::DisplayName() : FCaption;
}

void TListColumn::SetCaption(const QString& Value) {
    if (Value != FCaption) {
        FCaption = Value;
        Changed(false);
    }
}

// Negative values pass through unchanged because they ask for sizing to the texts. The minimum is
// applied last and so wins a conflict: with MaxWidth 40 and MinWidth 60, a value of 100 becomes 40
// and then 60.
Integer TListColumn::Limited(Integer Value) const {
    if (Value < 0) {
        return Value;
    }
    if (FMaxWidth > 0 && Value > FMaxWidth) {
        Value = FMaxWidth;
    }
    return std::max(Value, FMinWidth);
}

void TListColumn::SetWidth(Integer Value) {
    Value = Limited(Value);
    if (Value < 0) {
        // Sized to the texts by the view; the width is what it gives.
        if (TListView* View = ListView()) {
            // The negative value is stored as a request that ApplyWidth replaces with the measured
            // width. If the tree does not show this column yet, ApplyWidth returns early and the
            // request stays in FWidth until ColumnsChanged applies the column again.
            FWidth = Value;
            View->ApplyWidth(this);
            return;
        }
        // Outside a list view there are no texts to measure, so the column takes the default
        // width.
        Value = 50;
    }
    if (Value != FWidth) {
        FWidth = Value;
        Changed(false);
    }
}

// Sending the current width through SetWidth again applies the new limit: a width of 50 with a new
// minimum of 80 becomes 80 and is reported, while a width already within the limits changes
// nothing.
void TListColumn::SetMinWidth(Integer Value) {
    FMinWidth = std::max(0, Value);
    SetWidth(FWidth);
}

void TListColumn::SetMaxWidth(Integer Value) {
    FMaxWidth = std::max(0, Value);
    SetWidth(FWidth);
}

void TListColumn::SetAutoSize(bool Value) {
    if (Value != FAutoSize) {
        FAutoSize = Value;
        Changed(false);
    }
}

void TListColumn::SetAlignment(TAlignment Value) {
    if (Value != FAlignment) {
        FAlignment = Value;
        Changed(false);
    }
}

void TListColumn::SetImageIndex(Integer Value) {
    if (Value != FImageIndex) {
        FImageIndex = Value;
        Changed(false);
    }
}

// --- TListColumns -------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TListColumns) {}

TListColumns::TListColumns(TListView* AOwner)
    : TOwnedCollection(AOwner, TListColumn::StaticClass()), FListView(AOwner) {}

// A null Item stands for a change to the collection as a whole, so the column count and headers
// are rebuilt. For a single column, applying it is enough, but the free width is shared again
// because its width may have changed what is left for the others.
void TListColumns::Update(TCollectionItem* Item) {
    if (Item == nullptr) {
        FListView->ColumnsChanged();
        return;
    }
    FListView->ApplyColumn(Item->Index());
    FListView->DoAutoSize();
}

void TListColumns::Notify(TCollectionItem* Item, TCollectionNotification Action) {
    inherited::Notify(Item, Action);
    // A column being constructed is not yet a TListColumn (its constructor reports it when
    // complete); one moved here from another collection is.
    if (Action == cnAdded && dynamic_cast<TListColumn*>(Item) == nullptr) {
        // While the counter is above zero ColumnsChanged does nothing, so the half-built item is
        // not reached through Items(), whose static_cast would treat it as a finished TListColumn.
        ++FListView->FColumnPending;
    }
}

// --- TListItem ----------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TListItem) {}

TListItem::TListItem(TListItems* AOwner, QTreeWidgetItem* AItem)
    : FOwner(AOwner), FItem(AItem), FSubItems(std::make_unique<TStringList>()) {
    FItem->setData(0, ItemRole, QVariant::fromValue(static_cast<void*>(this)));
    FSubItems->SetOnChange(MakeEvent(this, &TListItem::SubItemsChanged));
}

// The order matters: the sub-item event is unhooked first, then Forget drops the pointers the list
// and the last selection hold, and then the tree row goes. FGuard keeps the selection change
// caused by removing a selected row from reaching OnSelectItem. TListItems::Clear sets FItem to
// null beforehand, since the tree has already deleted the rows.
TListItem::~TListItem() {
    FSubItems->SetOnChange(TNotifyEvent());
    FOwner->Forget(this);
    // A widget Qt deleted took its items with it.
    if (FItem != nullptr && FOwner->Owner()->Widget() != nullptr) {
        TListView* View = FOwner->Owner();
        ++View->FGuard;
        delete FItem;
        --View->FGuard;
    }
}

TListView* TListItem::ListView() const {
    return FOwner->Owner();
}

QString TListItem::Caption() const {
    return FItem->text(0);
}

void TListItem::SetCaption(const QString& Value) {
    FItem->setText(0, Value);
}

void TListItem::SubItemsChanged(TObject*) {
    const TListColumns* Columns = ListView()->Columns();
    const int Count = FSubItems->Count();
    for (int I = 0; I < Count; ++I) {
        FItem->setText(I + 1, FSubItems->Strings(I));
        if (I + 1 < Columns->Count()) {
            FItem->setTextAlignment(I + 1, rtl::QtAlignment(Columns->Items(I + 1)->Alignment()));
        }
    }
    // Blanks the cells left over when the list of sub-items shrinks: going from three texts to
    // one, Count is 1 and columns 2 and 3 are emptied.
    for (int I = Count + 1; I < FItem->columnCount(); ++I) {
        FItem->setText(I, QString());
    }
}

void TListItem::SetImageIndex(Integer Value) {
    FImageIndex = Value;
    UpdateImage();
}

void TListItem::SetStateIndex(Integer Value) {
    FStateIndex = Value;
    UpdateImage();
}

// An index outside its image list counts as no picture. With ImageIndex 5 in a list of 3 pictures
// and a valid StateIndex, the state picture shows; with neither valid, the empty icon removes the
// old one.
void TListItem::UpdateImage() {
    const auto Has = [](const TImageList* Images, Integer Index) {
        return Images != nullptr && Index >= 0 && Index < Images->Count();
    };
    const TImageList* Small = ListView()->SmallImages();
    const TImageList* State = ListView()->StateImages();
    FItem->setIcon(0, Has(Small, FImageIndex)   ? Small->Icon(FImageIndex)
                      : Has(State, FStateIndex) ? State->Icon(FStateIndex)
                                                : QIcon());
}

bool TListItem::Selected() const {
    return FItem->isSelected();
}

// Selecting in single-selection mode goes through the current item, so the focus moves too. With
// MultiSelect, or when deselecting, this row's flag alone is set and the focus stays where it was.
void TListItem::SetSelected(bool Value) {
    QTreeWidget* Tree = ListView()->TreeWidget();
    if (Value && !ListView()->MultiSelect()) {
        Tree->setCurrentItem(FItem, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    } else {
        FItem->setSelected(Value);
    }
}

bool TListItem::Focused() const {
    return ListView()->TreeWidget()->currentItem() == FItem;
}

// NoUpdate moves the focus without touching the selection. Passing false has an effect only when
// this row holds the focus, so it cannot take it from another row.
void TListItem::SetFocused(bool Value) {
    QTreeWidget* Tree = ListView()->TreeWidget();
    if (Value) {
        Tree->setCurrentItem(FItem, 0, QItemSelectionModel::NoUpdate);
    } else if (Focused()) {
        Tree->setCurrentItem(nullptr, 0, QItemSelectionModel::NoUpdate);
    }
}

// Found by a linear search of the list, so calling it for each row of a long list grows costly.
Integer TListItem::Index() const {
    return FOwner->IndexOf(this);
}

void TListItem::MakeVisible(bool PartialOK) {
    ListView()->TreeWidget()->scrollToItem(
        FItem, PartialOK ? QAbstractItemView::EnsureVisible : QAbstractItemView::PositionAtBottom);
}

// The destructor takes the row out of the list and the tree; the pointer must not be used after
// this call.
void TListItem::Delete() {
    delete this;
}

// --- TListItems ---------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TListItems) {}

TListItems::TListItems(TListView* AOwner) : FOwner(AOwner) {}

// When the view is being destroyed it has already emptied the list, so Clear returns at its first
// test and does not touch view members that are gone by then.
TListItems::~TListItems() {
    Clear();
}

TListItem* TListItems::Item(Integer Index) const {
    if (Index < 0 || Index >= Count()) {
        ListIndexError(Index);
    }
    return FItems[static_cast<std::size_t>(Index)];
}

TListItem* TListItems::Add() {
    return Insert(Count());
}

// Index may equal Count, which appends. The row goes into FItems and the tree at the same
// position, because Index and the tree order must agree.
TListItem* TListItems::Insert(Integer Index) {
    if (Index < 0 || Index > Count()) {
        ListIndexError(Index);
    }
    auto* QtItem = new QTreeWidgetItem;
    auto* Item = new TListItem(this, QtItem);
    FItems.insert(FItems.begin() + Index, Item);
    FOwner->TreeWidget()->insertTopLevelItem(Index, QtItem);
    Item->UpdateImage();
    return Item;
}

// Item checks the range and throws; the destructor then removes the row from FItems through
// Forget.
void TListItems::Delete(Integer Index) {
    delete Item(Index);
}

// Empties the list without raising OnSelectItem, as FGuard is up throughout.
void TListItems::Clear() {
    if (FItems.empty()) {
        return;
    }
    ++FOwner->FGuard;
    // Moving the rows out first lets the loop below run over a vector that Forget cannot alter,
    // and spares a search of the list for each row deleted.
    const std::vector<TListItem*> Items = std::move(FItems);
    FItems.clear();
    FOwner->FLastSelection.clear();
    if (QTreeWidget* Tree = FOwner->TreeWidget(); Tree != nullptr && FOwner->Widget() != nullptr) {
        Tree->clear();
    }
    for (TListItem* Item : Items) {
        // Tree->clear() has already deleted the Qt rows, or they went with the widget; null stops
        // the destructor from deleting them a second time.
        Item->FItem = nullptr;
        delete Item;
    }
    --FOwner->FGuard;
}

Integer TListItems::IndexOf(const TListItem* Value) const {
    const auto It = std::find(FItems.begin(), FItems.end(), Value);
    return It == FItems.end() ? -1 : static_cast<Integer>(It - FItems.begin());
}

void TListItems::BeginUpdate() {
    if (FUpdateCount++ == 0 && FOwner->Widget() != nullptr) {
        FOwner->TreeWidget()->setUpdatesEnabled(false);
    }
}

// Painting resumes when the count returns to 0, so after two BeginUpdate calls the first EndUpdate
// changes nothing on screen. A surplus EndUpdate is ignored and the count does not go negative.
void TListItems::EndUpdate() {
    if (FUpdateCount > 0 && --FUpdateCount == 0 && FOwner->Widget() != nullptr) {
        FOwner->TreeWidget()->setUpdatesEnabled(true);
    }
}

// Returns null for a null row, as when the tree has no current item.
TListItem* TListItems::ItemOf(const QTreeWidgetItem* Item) const {
    return Item == nullptr ? nullptr : static_cast<TListItem*>(Item->data(0, ItemRole).value<void*>());
}

void TListItems::Forget(TListItem* Item) {
    const auto It = std::find(FItems.begin(), FItems.end(), Item);
    if (It != FItems.end()) {
        FItems.erase(It);
    }
    // FLastSelection holds plain pointers too; without this, the next SelectionChanged would
    // report a deleted row as deselected.
    auto& Last = FOwner->FLastSelection;
    Last.erase(std::remove(Last.begin(), Last.end(), Item), Last.end());
}

// --- TListView ----------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TListView) {
    P.Collection("Columns", &TListView::Columns);
    P.Boolean("GridLines", &TListView::GridLines, &TListView::SetGridLines).Default(false);
    P.Boolean("HideSelection", &TListView::HideSelection, &TListView::SetHideSelection).Default(true);
    P.Boolean("MultiSelect", &TListView::MultiSelect, &TListView::SetMultiSelect).Default(false);
    P.Boolean("ReadOnly", &TListView::ReadOnly, &TListView::SetReadOnly).Default(false);
    P.Boolean("RowSelect", &TListView::RowSelect, &TListView::SetRowSelect).Default(false);
    P.Boolean("ShowColumnHeaders", &TListView::ShowColumnHeaders, &TListView::SetShowColumnHeaders)
        .Default(true);
    P.Component("SmallImages", &TListView::SmallImages, &TListView::SetSmallImages);
    P.Component("StateImages", &TListView::StateImages, &TListView::SetStateImages);
    P.Enum("ViewStyle", &TListView::ViewStyle, &TListView::SetViewStyle).Default(vsIcon);
    P.Event("OnSelectItem", &TListView::OnSelectItem);
}

TListView::TListView(TComponent* AOwner)
    : TWinControl(AOwner),
      FColumns(std::make_unique<TListColumns>(this)),
      FItems(std::make_unique<TListItems>(this)) {
    FTree = new QTreeWidget;
    FTree->setRootIsDecorated(false);
    FTree->setUniformRowHeights(true);
    // The tree keeps one column even when no TListColumn exists, so that captions have a place to
    // show.
    FTree->setColumnCount(1);
    FTree->setSelectionMode(QAbstractItemView::SingleSelection);
    FTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    QHeaderView* Header = FTree->header();
    // With stretching off and no minimum section size, a section can take exactly the width its
    // column holds, down to 0.
    Header->setStretchLastSection(false);
    Header->setMinimumSectionSize(0);
    Header->setSectionsMovable(false);
    QObject::connect(FTree, &QTreeWidget::itemSelectionChanged, FTree,
                     rtl::EventSlot(this, [this] { SelectionChanged(); }));
    // Takes over a width the user drags. Resizes made by ApplyWidth are skipped through FGuard,
    // and the Index test covers the tree's one section when there are no columns. With MaxWidth
    // 100, dragging to 130 stores 100 and ApplyWidth moves the section back. FWidth is written
    // directly, so the AutoSize columns are not shared out again here.
    QObject::connect(Header, &QHeaderView::sectionResized, FTree, [this](int Index, int, int NewSize) {
        if (FGuard == 0 && Index < FColumns->Count()) {
            TListColumn* Column = FColumns->Items(Index);
            Column->FWidth = Column->Limited(NewSize);
            if (Column->FWidth != NewSize) {
                ApplyWidth(Column);
            }
        }
    });
    SetWidget(FTree);
    // Qt delivers a scroll area's mouse events to its viewport, not to the outer widget.
    SetMouseWidget(FTree->viewport());
    SetTabStop(true);
    SetColor(clWindow);
    UpdateHeader();
    SetBounds(0, 0, 250, 150);
}

// Rows and columns are cleared here, while the view's members still exist, because their
// destructors and notifications call back into the view. FGuard is raised for good, so the column
// notifications end at the first test of ColumnsChanged.
TListView::~TListView() {
    DetachWidget();
    ++FGuard;
    FItems->Clear();
    FColumns->Clear();
}

void TListView::SetViewStyle(TViewStyle Value) {
    FViewStyle = Value;
    ColumnsChanged();
}

void TListView::SetShowColumnHeaders(bool Value) {
    FShowColumnHeaders = Value;
    UpdateHeader();
}

void TListView::SetMultiSelect(bool Value) {
    FMultiSelect = Value;
    FTree->setSelectionMode(Value ? QAbstractItemView::ExtendedSelection
                                  : QAbstractItemView::SingleSelection);
}

void TListView::SetSmallImages(TImageList* Value) {
    SetReference(FSmallImages, Value);
    UpdateImages();
}

void TListView::SetStateImages(TImageList* Value) {
    SetReference(FStateImages, Value);
    UpdateImages();
}

// One icon size serves the tree: that of SmallImages when set, otherwise that of StateImages. Rows
// then choose their icons again.
void TListView::UpdateImages() {
    if (Widget() == nullptr) {
        return;
    }
    if (const TImageList* Images = FSmallImages != nullptr ? FSmallImages : FStateImages) {
        FTree->setIconSize(QSize(Images->Width(), Images->Height()));
    }
    for (TListItem* Item : FItems->FItems) {
        Item->UpdateImage();
    }
}

// The pointer is set to null before UpdateImages runs, since that method reads sizes and icons
// through it.
void TListView::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FSmallImages) {
        FSmallImages = nullptr;
        UpdateImages();
    }
    if (Operation == opRemove && AComponent == FStateImages) {
        FStateImages = nullptr;
        UpdateImages();
    }
}

// Searches in list order, so with several rows selected the topmost is returned, not the one
// chosen first. Without a widget the Qt rows no longer exist and must not be read.
TListItem* TListView::Selected() const {
    if (Widget() == nullptr) {
        return nullptr;
    }
    for (TListItem* Item : FItems->FItems) {
        if (Item->FItem->isSelected()) {
            return Item;
        }
    }
    return nullptr;
}

void TListView::SetSelected(TListItem* Value) {
    // Clearing the selection leaves the focused row as it is.
    if (Value == nullptr) {
        FTree->clearSelection();
        return;
    }
    FTree->setCurrentItem(Value->FItem, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

Integer TListView::SelCount() const {
    return Widget() == nullptr ? 0 : static_cast<Integer>(FTree->selectedItems().size());
}

Integer TListView::ItemIndex() const {
    const TListItem* Item = Selected();
    return Item == nullptr ? -1 : Item->Index();
}

// An index out of range, such as -1, clears the selection instead of raising EListError.
void TListView::SetItemIndex(Integer Value) {
    SetSelected(Value >= 0 && Value < FItems->Count() ? FItems->Item(Value) : nullptr);
}

TListItem* TListView::ItemFocused() const {
    return Widget() == nullptr ? nullptr : FItems->ItemOf(FTree->currentItem());
}

void TListView::SetItemFocused(TListItem* Value) {
    if (Value != nullptr) {
        Value->SetFocused(true);
    } else {
        FTree->setCurrentItem(nullptr, 0, QItemSelectionModel::NoUpdate);
    }
}

// Worked out from the control's own size: at 250 wide with a frame of 1 and a vertical bar of 17
// the result is 250 - 2 - 17 = 231. isVisibleTo also gives the right answer while the form itself
// is still hidden. DoAutoSize relies on this width.
TRect TListView::ClientRect() const {
    if (Widget() == nullptr) {
        return inherited::ClientRect();
    }
    const int Frame = FTree->frameWidth();
    int W = Width() - 2 * Frame;
    int H = Height() - 2 * Frame;
    if (FTree->verticalScrollBar()->isVisibleTo(FTree)) {
        W -= FTree->verticalScrollBar()->sizeHint().width();
    }
    if (FTree->horizontalScrollBar()->isVisibleTo(FTree)) {
        H -= FTree->horizontalScrollBar()->sizeHint().height();
    }
    return TRect(0, 0, std::max(0, W), std::max(0, H));
}

void TListView::Resize() {
    inherited::Resize();
    DoAutoSize();
}

void TListView::UpdateHeader() {
    FTree->setHeaderHidden(!FShowColumnHeaders || FViewStyle != vsReport || FColumns->Count() == 0);
}

void TListView::ColumnsChanged() {
    // A column being added is complete once its constructor reports it.
    if (FGuard > 0 || FColumnPending > 0 || FColumns->UpdateCount() > 0 || Widget() == nullptr) {
        return;
    }
    // With three columns the report style shows 3 and the other styles 1; the minimum of 1 keeps
    // the captions visible when there are no columns.
    const int Shown = FViewStyle == vsReport ? std::max(1, FColumns->Count()) : 1;
    // Keeps section resizes raised by the new column count from overwriting the stored widths,
    // which ApplyColumn then puts in place.
    ++FGuard;
    FTree->setColumnCount(Shown);
    --FGuard;
    for (int I = 0; I < FColumns->Count(); ++I) {
        ApplyColumn(I);
    }
    UpdateHeader();
    DoAutoSize();
}

void TListView::ApplyColumn(int Index) {
    // Setting a header text past the view's columns would add columns.
    if (Widget() == nullptr || Index < 0 || Index >= FColumns->Count() || Index >= FTree->columnCount()) {
        return;
    }
    TListColumn* Column = FColumns->Items(Index);
    QTreeWidgetItem* Header = FTree->headerItem();
    Header->setText(Index, Column->Caption());
    Header->setTextAlignment(Index, rtl::QtAlignment(Column->Alignment()));
    const TImageList* Images = FSmallImages;
    Header->setIcon(Index,
                    Images != nullptr && Column->ImageIndex() >= 0 && Column->ImageIndex() < Images->Count()
                        ? Images->Icon(Column->ImageIndex())
                        : QIcon());
    ApplyWidth(Column);
}

// A negative FWidth is resolved here: the section is sized to its contents, measured and brought
// within the limits. Contents of 180 with MaxWidth 120 give FWidth 120, and the section is then
// set to 120. FGuard stops the resize handler from acting on either step.
void TListView::ApplyWidth(TListColumn* Column) {
    const int Index = Column->Index();
    if (Widget() == nullptr || Index < 0 || Index >= FTree->columnCount()) {
        return;
    }
    ++FGuard;
    if (Column->FWidth < 0) {
        FTree->resizeColumnToContents(Index);
        Column->FWidth = Column->Limited(FTree->header()->sectionSize(Index));
    }
    FTree->header()->resizeSection(Index, Column->FWidth);
    --FGuard;
}

// Shares the client width left by the other columns equally, the first AutoSize column taking the
// remainder: 250 among three gives 84, 83 and 83. A column whose limits refuse its share keeps its
// limited width and leaves the round, and the rest share again. With 250 for two columns, one
// limited to 80, the first pass offers 125 each, and the second gives the other column 170.
void TListView::DoAutoSize() {
    if (FAutoSizing || FGuard > 0) {
        return;
    }
    Integer Free = ClientWidth();
    std::vector<TListColumn*> Auto;
    for (int I = 0; I < FColumns->Count(); ++I) {
        TListColumn* Column = FColumns->Items(I);
        if (Column->AutoSize()) {
            Auto.push_back(Column);
        } else {
            Free -= Column->Width();
        }
    }
    if (Auto.empty()) {
        return;
    }
    FAutoSizing = true;
    // Holds back the notifications of the SetWidth calls below, so the tree is updated once at the
    // end and not for every trial width.
    FColumns->BeginUpdate();
    std::size_t Count = 0;
    do {
        Count = Auto.size();
        const Integer Share = Free / static_cast<Integer>(Count);
        const Integer Remainder = Free % static_cast<Integer>(Count);
        for (std::size_t I = 0; I < Count; ++I) {
            Auto[I]->SetWidth(I == 0 ? Share + Remainder : Share);
        }
        // Runs backwards so that erasing a column does not shift those still to be checked; index
        // 0, which was offered the remainder, is compared last.
        for (std::size_t I = Count; I-- > 0;) {
            const Integer Wanted = I == 0 ? Share + Remainder : Share;
            if (Auto[I]->Width() != Wanted) {
                Free -= Auto[I]->Width();
                Auto.erase(Auto.begin() + static_cast<std::ptrdiff_t>(I));
            }
        }
    } while (!Auto.empty() && Auto.size() != Count);
    // Must come before FAutoSizing is reset: the notification it releases runs ColumnsChanged,
    // which calls DoAutoSize again, and the flag turns that call away.
    FColumns->EndUpdate();
    FAutoSizing = false;
}

// Qt reports that the selection changed but not which rows, so the new set is compared with the
// previous one. Moving from row A to row B raises OnSelectItem for A with false, then for B with
// true.
void TListView::SelectionChanged() {
    if (FGuard > 0 || Widget() == nullptr) {
        return;
    }
    std::vector<TListItem*> Now;
    for (QTreeWidgetItem* QtItem : FTree->selectedItems()) {
        if (TListItem* Item = FItems->ItemOf(QtItem)) {
            Now.push_back(Item);
        }
    }
    // The new selection is stored before any event is raised, and also when there is no handler,
    // so a handler that changes the selection is compared with the current state.
    const std::vector<TListItem*> Before = std::exchange(FLastSelection, Now);
    if (!OnSelectItem) {
        return;
    }
    for (TListItem* Item : Before) {
        if (std::find(Now.begin(), Now.end(), Item) == Now.end()) {
            OnSelectItem(this, Item, false);
        }
    }
    for (TListItem* Item : Now) {
        if (std::find(Before.begin(), Before.end(), Item) == Before.end()) {
            OnSelectItem(this, Item, true);
        }
    }
}

namespace {
// The classes of this unit that component streams may name.
[[maybe_unused]] const bool ListViewClassesRegistered =
    (rtl::RegisterClasses({TListView::StaticClass()}), true);
}  // namespace
