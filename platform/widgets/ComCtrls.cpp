/*
 * Builds a tree view with its nodes, and a tool bar with its buttons, on Qt widgets. A tree node
 * is paired with a QTreeWidgetItem: the item holds the node's pointer and the node keeps FItem,
 * while parents, order and expansion are read from Qt's items. The selection is held in FSelected,
 * and FGuard above zero makes the handlers of Qt's signals ignore changes the code makes itself.
 * The tool bar lays its buttons out from left to right, sorted by Left, and repeats this when a
 * button or a setting changes.
 */
#include "platform/widgets/ComCtrls.h"

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QKeySequence>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <algorithm>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/widgets/Application.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/ImgList.h"

namespace {
// A role above Qt::UserRole, so the node's pointer does not collide with the item's text and icon
// roles.
constexpr int NodeRole = Qt::UserRole + 1;

// Records the item itself and then its descendants, parents first. MoveTo calls this before taking
// the item out, because Qt drops the expansion of items that leave the view.
void SaveExpanded(QTreeWidgetItem* Item, std::vector<std::pair<QTreeWidgetItem*, bool>>& States) {
    States.emplace_back(Item, Item->isExpanded());
    for (int I = 0; I < Item->childCount(); ++I) {
        SaveExpanded(Item->child(I), States);
    }
}
}  // namespace

// Paints the nodes through the tree's OnAdvancedCustomDrawItem, when assigned, and places their
// text as the default drawing does.
class TTreeItemDelegate : public QStyledItemDelegate {
public:
    // The tree widget is the QObject parent and so deletes the delegate; setItemDelegate takes no
    // ownership.
    explicit TTreeItemDelegate(TTreeView* View) : QStyledItemDelegate(View->FTree), FView(View) {}

    // The x where the default drawing starts the node's text, in viewport coordinates.
    int TextLeft(const QModelIndex& Index, const QRect& ItemRect) const {
        // Outside a paint event there is no ready-made option, so one is filled in here the way
        // the view would do it. The style then answers with the same text rectangle it uses when
        // drawing.
        QTreeWidget* Tree = FView->FTree;
        QStyleOptionViewItem Opt;
        Opt.initFrom(Tree);
        Opt.widget = Tree;
        Opt.font = Tree->font();
        Opt.fontMetrics = QFontMetrics(Opt.font);
        Opt.rect = ItemRect;
        const QStyle* Style = Tree->style();
        const int Small = Style->pixelMetric(QStyle::PM_SmallIconSize, nullptr, Tree);
        // Without an icon size set on the tree, the style's small icon size applies, and the text
        // position depends on it.
        Opt.decorationSize = Tree->iconSize().isValid() ? Tree->iconSize() : QSize(Small, Small);
        Opt.decorationPosition = QStyleOptionViewItem::Left;
        Opt.decorationAlignment = Qt::AlignCenter;
        Opt.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        initStyleOption(&Opt, Index);
        const QRect Text = Style->subElementRect(QStyle::SE_ItemViewItemText, &Opt, Tree);
        // The style insets the text inside its rectangle by the focus frame margin plus one pixel,
        // so the same amount is added here.
        return Text.left() + Style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, Tree) + 1;
    }

    void paint(QPainter* Painter, const QStyleOptionViewItem& Option,
               const QModelIndex& Index) const override {
        auto* Node = static_cast<TTreeNode*>(Index.data(NodeRole).value<void*>());
        // FPainting means the shared canvas is already aimed at a painter. A paint that arrives
        // from inside a handler is drawn the default way instead of retargeting that canvas.
        if (Node == nullptr || !FView->OnAdvancedCustomDrawItem || FView->FPainting) {
            QStyledItemDelegate::paint(Painter, Option, Index);
            return;
        }
        rtl::GuardPaint(
            FView, const_cast<TTreeItemDelegate*>(this), [&] { PaintItem(Painter, Option, Index, Node); },
            false);
    }

private:
    // Runs the handler at cdPrePaint, copies what it changed on the canvas into the style option,
    // lets the style draw, then runs the handler at cdPostPaint. When the handler clears
    // DefaultDraw, both the default drawing and the cdPostPaint call are skipped.
    void PaintItem(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index,
                   TTreeNode* Node) const {
        QStyleOptionViewItem Opt = Option;
        initStyleOption(&Opt, Index);
        const bool Selected = Opt.state.testFlag(QStyle::State_Selected);
        const bool Enabled = Opt.state.testFlag(QStyle::State_Enabled);
        TCustomDrawState State;
        if (Selected) {
            State.Include(cdsSelected);
        }
        if (Opt.state.testFlag(QStyle::State_HasFocus)) {
            State.Include(cdsFocused);
        }
        if (!Enabled) {
            State.Include(cdsDisabled);
        }
        // Colours are read from, and later written to, this one palette group, so that the changes
        // land where the style looks for this row's state.
        const QPalette::ColorGroup Group = !Enabled                                   ? QPalette::Disabled
                                           : Opt.state.testFlag(QStyle::State_Active) ? QPalette::Active
                                                                                      : QPalette::Inactive;
        // As the platform: the tree's font colour and colour, the selection's colours on a
        // selected row.
        const TColor FontColor = Selected
                                     ? rtl::QColorToColor(Opt.palette.color(Group, QPalette::HighlightedText))
                                     : FView->Font()->Color();
        const TColor BrushColor =
            Selected ? rtl::QColorToColor(Opt.palette.color(Group, QPalette::Highlight)) : FView->Color();

        TCanvas* Canvas = FView->FCanvas.get();
        // Undoes the set-up on each way out, an exception from the handler included: it restores
        // the painter, points the canvas back at the scrap image and clears FPainting. It expects
        // exactly one outstanding save(), which is why the restore() calls below are followed by a
        // save().
        struct TPaintGuard {
            TTreeView* View;
            QPainter* Painter;
            ~TPaintGuard() {
                Painter->restore();
                View->FCanvas->SetDevice(View->FScrap.get());
                View->FPainting = false;
            }
        };
        Painter->save();
        FView->FPainting = true;
        const TPaintGuard Guard{FView, Painter};
        Canvas->SetPainter(Painter);
        // The canvas is shared by all nodes, so font and brush are set afresh; otherwise what a
        // handler chose for one node would carry over to the next.
        Canvas->Font()->Assign(FView->Font());
        Canvas->Font()->SetColor(FontColor);
        Canvas->Brush()->SetStyle(bsSolid);
        Canvas->Brush()->SetColor(BrushColor);
        bool PaintImages = true;
        bool DefaultDraw = true;
        FView->OnAdvancedCustomDrawItem(FView, Node, State, cdPrePaint, PaintImages, DefaultDraw);
        if (!DefaultDraw) {
            return;
        }
        // The default drawing, in what the handler left in the canvas.
        const TFont* Font = Canvas->Font();
        // The font is replaced as a whole only when its name or height differ from the tree's. The
        // four style flags are copied in either case, so a handler that just sets bold keeps the
        // rest of the option's font.
        if (Font->Name() != FView->Font()->Name() || Font->Height() != FView->Font()->Height()) {
            Opt.font = Font->ToQFont();
        }
        Opt.font.setBold(Font->Style().Contains(fsBold));
        Opt.font.setItalic(Font->Style().Contains(fsItalic));
        Opt.font.setUnderline(Font->Style().Contains(fsUnderline));
        Opt.font.setStrikeOut(Font->Style().Contains(fsStrikeOut));
        Opt.fontMetrics = QFontMetrics(Opt.font);
        // Compared with the colour set before the handler ran: an untouched colour leaves the
        // style's palette alone. Both text roles are set, so that the new colour shows on selected
        // and unselected rows alike.
        if (Font->Color() != FontColor && Font->Color() != clDefault) {
            const QColor Color = rtl::ColorToQColor(Font->Color());
            Opt.palette.setColor(Group, QPalette::Text, Color);
            Opt.palette.setColor(Group, QPalette::HighlightedText, Color);
        }
        const TBrush* Brush = Canvas->Brush();
        // A changed colour fills the row and replaces the highlight, so it also shows on a
        // selected row. With bsClear no fill is set and the highlight becomes transparent.
        if ((Brush->Color() != BrushColor && Brush->Color() != clDefault) || Brush->Style() != bsSolid) {
            const QColor Color = rtl::ColorToQColor(Brush->Color());
            if (Brush->Style() != bsClear) {
                Opt.backgroundBrush = Color;
            }
            Opt.palette.setColor(Group, QPalette::Highlight,
                                 Brush->Style() != bsClear ? Color : QColor(Qt::transparent));
        }
        if (!PaintImages) {
            // The icon's room stays: the text does not move.
            Opt.icon = QIcon();
        }
        // Drops the pen, clipping or transform the handler may have left on the painter before the
        // style draws, then saves again for TPaintGuard.
        Painter->restore();
        Painter->save();
        const QWidget* Widget = Opt.widget;
        const QStyle* Style = Widget != nullptr ? Widget->style() : QApplication::style();
        Style->drawControl(QStyle::CE_ItemViewItem, &Opt, Painter, Widget);
        Painter->restore();
        Painter->save();
        // The restore rolled the painter back, so the canvas is attached again before the handler
        // draws over the finished row.
        Canvas->SetPainter(Painter);
        FView->OnAdvancedCustomDrawItem(FView, Node, State, cdPostPaint, PaintImages, DefaultDraw);
    }

private:
    TTreeView* FView;
};

// --- TTreeNode ----------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TTreeNode) {}

TTreeNode::TTreeNode(TTreeNodes* AOwner) : FOwner(AOwner) {}

// Links the two sides: the item gets the node's pointer, which NodeOf reads back through the same
// role. Most methods use FItem without a check, so a node has to be attached before they are
// called.
void TTreeNode::Attach(QTreeWidgetItem* AItem) {
    FItem = AItem;
    FItem->setData(0, NodeRole, QVariant::fromValue(static_cast<void*>(this)));
}

// Child nodes go before the item. Deleting a QTreeWidgetItem also deletes its child items, which
// would leave their nodes with dangling FItem pointers. A null FItem means that the node was not
// attached, or that the items went with the widget.
TTreeNode::~TTreeNode() {
    if (FItem != nullptr) {
        DeleteChildren();
        delete FItem;
    }
    // A node that was not entered in FNodes, such as one InternalAdd turned down, must not lower
    // the node count.
    if (FOwner->FNodes.count(this) != 0) {
        FOwner->Forget(this);
    }
}

TTreeView* TTreeNode::TreeView() const {
    return FOwner->Owner();
}

QString TTreeNode::Text() const {
    return FItem->text(0);
}

void TTreeNode::SetText(const QString& Value) {
    FItem->setText(0, Value);
}

void TTreeNode::SetImageIndex(Integer Value) {
    FImageIndex = Value;
    UpdateImage();
}

// Without a list, or with an index outside it, the icon is emptied but FImageIndex is kept, so a
// list assigned later can still show it.
void TTreeNode::UpdateImage() {
    const TImageList* Images = FOwner->Owner()->Images();
    FItem->setIcon(0, Images != nullptr && FImageIndex >= 0 && FImageIndex < Images->Count()
                          ? Images->Icon(FImageIndex)
                          : QIcon());
}

// A top-level item has no parent item, and NodeOf turns that null into a null node.
TTreeNode* TTreeNode::Parent() const {
    return FOwner->NodeOf(FItem->parent());
}

Integer TTreeNode::Count() const {
    return FItem->childCount();
}

TTreeNode* TTreeNode::Item(Integer Index) const {
    if (Index < 0 || Index >= Count()) {
        throw ETreeViewError(QStringLiteral("Índice do nó fora dos limites (%1)").arg(Index));
    }
    return FOwner->NodeOf(FItem->child(Index));
}

Integer TTreeNode::Index() const {
    if (QTreeWidgetItem* P = FItem->parent()) {
        return P->indexOfChild(FItem);
    }
    return FOwner->Owner()->TreeWidget()->indexOfTopLevelItem(FItem);
}

// Counts the ancestors: 0 for a top-level node, 1 for its children.
Integer TTreeNode::Level() const {
    Integer Result = 0;
    for (const QTreeWidgetItem* P = FItem->parent(); P != nullptr; P = P->parent()) {
        ++Result;
    }
    return Result;
}

// A childless node also counts when SetHasChildren(true) forced its indicator. ExpandNode then
// lets it through, and OnExpanding can add the children on demand.
bool TTreeNode::HasChildren() const {
    return Count() > 0 || FItem->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator;
}

// False does not hide existing children: HasChildren still answers true while Count is above zero.
void TTreeNode::SetHasChildren(bool Value) {
    FItem->setChildIndicatorPolicy(Value ? QTreeWidgetItem::ShowIndicator
                                         : QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

bool TTreeNode::Expanded() const {
    return FItem->isExpanded();
}

// Goes through the tree so that OnExpanding or OnCollapsing can refuse and the matching event
// follows.
void TTreeNode::SetExpanded(bool Value) {
    FOwner->Owner()->ExpandNode(this, Value);
}

void TTreeNode::Expand(bool Recurse) {
    SetExpanded(true);
    if (Recurse) {
        // Count is read again on each pass, so children added by OnExpanding are visited too. The
        // descent goes on even when this node's own expansion was refused.
        for (Integer I = 0; I < Count(); ++I) {
            Item(I)->Expand(true);
        }
    }
}

// Closes this node first and then, with Recurse, its descendants, with the events raised for each
// node that was open.
void TTreeNode::Collapse(bool Recurse) {
    SetExpanded(false);
    if (Recurse) {
        for (Integer I = 0; I < Count(); ++I) {
            Item(I)->Collapse(true);
        }
    }
}

bool TTreeNode::Selected() const {
    return FOwner->Owner()->Selected() == this;
}

void TTreeNode::SetSelected(bool Value) {
    TTreeView* Tree = FOwner->Owner();
    if (Value) {
        Tree->SetSelected(this);
    } else if (Selected()) {
        Tree->SetSelected(nullptr);
    }
}

// Qt's child() gives null for an index out of range, so a node without children yields null here.
TTreeNode* TTreeNode::getFirstChild() const {
    return FOwner->NodeOf(FItem->child(0));
}

TTreeNode* TTreeNode::GetLastChild() const {
    // With no children the index is -1, which child() also answers with null.
    return FOwner->NodeOf(FItem->child(FItem->childCount() - 1));
}

// One past the last sibling is out of range, so Qt returns null and the last sibling has no next
// one. Index searches the siblings, which makes this slow on very wide levels.
TTreeNode* TTreeNode::getNextSibling() const {
    const Integer I = Index() + 1;
    if (QTreeWidgetItem* P = FItem->parent()) {
        return FOwner->NodeOf(P->child(I));
    }
    return FOwner->NodeOf(FOwner->Owner()->TreeWidget()->topLevelItem(I));
}

TTreeNode* TTreeNode::getPrevSibling() const {
    const Integer I = Index() - 1;
    if (I < 0) {
        return nullptr;
    }
    if (QTreeWidgetItem* P = FItem->parent()) {
        return FOwner->NodeOf(P->child(I));
    }
    return FOwner->NodeOf(FOwner->Owner()->TreeWidget()->topLevelItem(I));
}

// Next node in depth-first order, whether or not it is visible: the first child, or else the next
// sibling of the nearest node on the way up that has one. With A(B, C(D)) and E, D has no child or
// sibling and C has no sibling, so the climb reaches A and returns E.
TTreeNode* TTreeNode::GetNext() const {
    if (TTreeNode* Child = getFirstChild()) {
        return Child;
    }
    for (const TTreeNode* Node = this; Node != nullptr; Node = Node->Parent()) {
        if (TTreeNode* Sibling = Node->getNextSibling()) {
            return Sibling;
        }
    }
    return nullptr;
}

// The reverse of GetNext: the deepest last descendant of the previous sibling, or the parent when
// there is none. With A(B, C(D)) and E, going back from E passes A and C and returns D. The first
// node returns null.
TTreeNode* TTreeNode::GetPrev() const {
    TTreeNode* Node = getPrevSibling();
    if (Node == nullptr) {
        return Parent();
    }
    while (Node->Count() > 0) {
        Node = Node->GetLastChild();
    }
    return Node;
}

// True for an ancestor at any depth, but not for the node itself. MoveTo relies on this to refuse
// a destination inside the moved subtree.
bool TTreeNode::HasAsParent(const TTreeNode* Node) const {
    for (const TTreeNode* P = Parent(); P != nullptr; P = P->Parent()) {
        if (P == Node) {
            return true;
        }
    }
    return false;
}

// Gives an empty rectangle when the widget is gone, when the node is hidden under a collapsed
// parent, or when it is scrolled out of sight.
TRect TTreeNode::DisplayRect(bool TextOnly) const {
    const TTreeView* Tree = FOwner->Owner();
    if (Tree->Widget() == nullptr) {
        return TRect();
    }
    QTreeWidget* Widget = Tree->FTree;
    const QRect Item = Widget->visualItemRect(FItem);
    const QRect Client = Widget->viewport()->rect();
    if (!Item.isValid() || !Item.intersects(Client)) {
        return TRect();
    }
    if (!TextOnly) {
        // QRect::bottom() is the last row inside, while TRect's bottom lies just past it: top 20
        // and height 16 give bottom() 35 and a result of 36.
        return TRect(0, Item.top(), Client.width(), Item.bottom() + 1);
    }
    // TextLeft belongs to this unit's delegate; with another delegate on the widget, the item's
    // left edge is used instead.
    const auto* Delegate = dynamic_cast<const TTreeItemDelegate*>(Widget->itemDelegate());
    const int Left =
        Delegate != nullptr ? Delegate->TextLeft(Widget->indexFromItem(FItem), Item) : Item.left();
    const int Width = QFontMetrics(Widget->font()).horizontalAdvance(Text());
    return TRect(Left, Item.top(), Left + Width, Item.bottom() + 1);
}

// The check comes before any change, since inserting a node under itself or its own descendant
// would cut the subtree off from the tree. The item is then taken out, inserted at its new place
// and given its expansion back.
void TTreeNode::MoveTo(TTreeNode* Destination, TNodeAttachMode Mode) {
    if (Destination == this || (Destination != nullptr && Destination->HasAsParent(this))) {
        throw ETreeViewError(QStringLiteral("Não é possível mover um nó para dentro de si mesmo"));
    }
    TTreeView* Tree = FOwner->Owner();
    QTreeWidget* Widget = Tree->TreeWidget();
    std::vector<std::pair<QTreeWidgetItem*, bool>> States;
    SaveExpanded(FItem, States);
    // Taking out the current item makes Qt choose another, and restoring expansion emits signals.
    // The guard keeps both from reaching the tree's events, and ShowSelected puts Qt's current
    // item back on FSelected at the end.
    ++Tree->FGuard;
    if (QTreeWidgetItem* P = FItem->parent()) {
        P->takeChild(P->indexOfChild(FItem));
    } else {
        Widget->takeTopLevelItem(Widget->indexOfTopLevelItem(FItem));
    }
    TTreeNode* NewParent = nullptr;
    int NewIndex = -1;
    switch (Mode) {
        case naAdd:
            NewParent = Destination != nullptr ? Destination->Parent() : nullptr;
            break;
        case naAddFirst:
            NewParent = Destination != nullptr ? Destination->Parent() : nullptr;
            NewIndex = 0;
            break;
        case naAddChild:
            NewParent = Destination;
            break;
        case naAddChildFirst:
            NewParent = Destination;
            NewIndex = 0;
            break;
        // The index is read after the item was taken out, so it needs no correction. Moving A
        // before C in A, B, C finds C at 1 by then, and inserting there gives B, A, C. Without a
        // destination the node goes to the end of the top level.
        case naInsert:
            if (Destination != nullptr) {
                NewParent = Destination->Parent();
                NewIndex = Destination->Index();
            }
            break;
    }
    if (NewParent != nullptr) {
        NewParent->FItem->insertChild(NewIndex < 0 ? NewParent->Count() : NewIndex, FItem);
    } else {
        Widget->insertTopLevelItem(NewIndex < 0 ? Widget->topLevelItemCount() : NewIndex, FItem);
    }
    for (const auto& [Item, Expanded] : States) {
        Item->setExpanded(Expanded);
    }
    --Tree->FGuard;
    Tree->ShowSelected();
}

void TTreeNode::Delete() {
    FOwner->Delete(this);
}

void TTreeNode::DeleteChildren() {
    // The loop ends because deleting a node also deletes its item, which shortens the child list
    // by one on each pass.
    while (FItem->childCount() > 0) {
        delete FOwner->NodeOf(FItem->child(0));
    }
}

// Asks Drop once for each direct child before changing anything, then takes all children out and
// puts the kept ones back in a single insertion. Drop must not add or remove children itself,
// since the answers are stored by position and Total is fixed.
void TTreeNode::DeleteChildrenIf(const std::function<bool(TTreeNode* Child)>& Drop) {
    const int Total = FItem->childCount();
    std::vector<bool> Gone(static_cast<std::size_t>(Total));
    int Dropped = 0;
    for (int I = 0; I < Total; ++I) {
        Gone[static_cast<std::size_t>(I)] = Drop(FOwner->NodeOf(FItem->child(I)));
        Dropped += Gone[static_cast<std::size_t>(I)] ? 1 : 0;
    }
    // Nothing to drop: the view, the selection and the expansion stay untouched.
    if (Dropped == 0) {
        return;
    }
    TTreeView* Tree = FOwner->Owner();
    QTreeWidget* Widget = Tree->TreeWidget();
    const QAbstractItemModel* Model = Widget->model();

    // The child that holds the selection (the selected node or one of its parents).
    TTreeNode* const Selected = Tree->FSelected;
    int Holder = -1;
    // Climbs from the selected node to the child of this node that contains it. Holder stays -1
    // when the selection lies elsewhere or is this node itself.
    for (const TTreeNode* Node = Selected; Node != nullptr; Node = Node->Parent()) {
        if (Node->FItem->parent() == FItem) {
            Holder = FItem->indexOfChild(Node->FItem);
            break;
        }
    }
    TTreeNode* NewSelected = Selected;
    // The selection would go with its child, so it moves to the next kept sibling, then to the
    // nearest kept one before it, then to this node. With children 0 to 4 and the selection under
    // 2, dropping 2 and 3 selects 4; dropping 4 as well selects 1.
    if (Holder >= 0 && Gone[static_cast<std::size_t>(Holder)]) {
        NewSelected = this;
        for (int I = Holder + 1; I < Total && NewSelected == this; ++I) {
            if (!Gone[static_cast<std::size_t>(I)]) {
                NewSelected = FOwner->NodeOf(FItem->child(I));
            }
        }
        for (int I = Holder - 1; I >= 0 && NewSelected == this; --I) {
            if (!Gone[static_cast<std::size_t>(I)]) {
                NewSelected = FOwner->NodeOf(FItem->child(I));
            }
        }
    }

    // Qt forgets the expansion of items that leave the view: the kept subtrees' is read before
    // and set again after, through the model's indexes (an item's own index would search its
    // siblings for its row).
    std::unordered_set<const QTreeWidgetItem*> Expanded;
    // Taking all children out can collapse this node too, so its own state is kept for the end.
    const bool SelfExpanded = FItem->isExpanded();
    // Visits the given rows and their descendants depth first with a stack of its own, so deep
    // trees use no recursion. Rows are pushed in reverse to come out in order, and a parent is
    // visited before its children.
    const auto Walk = [Widget, Model](const QModelIndex& Parent, const std::vector<int>& Rows,
                                      const std::function<void(const QModelIndex&)>& Visit) {
        std::vector<QModelIndex> Pending;
        for (auto Row = Rows.rbegin(); Row != Rows.rend(); ++Row) {
            Pending.push_back(Model->index(*Row, 0, Parent));
        }
        while (!Pending.empty()) {
            const QModelIndex Index = Pending.back();
            Pending.pop_back();
            const int Count = Model->rowCount(Index);
            // An item with neither children nor a forced indicator has no expansion worth keeping,
            // so long runs of leaves cost little.
            if (Count == 0 && Widget->itemFromIndex(Index)->childIndicatorPolicy() !=
                                  QTreeWidgetItem::ShowIndicator) {
                continue;
            }
            Visit(Index);
            for (int I = Count - 1; I >= 0; --I) {
                Pending.push_back(Model->index(I, 0, Index));
            }
        }
    };
    // Rows of the kept children before and after the removal: dropping row 1 of 0 to 3 gives
    // Before 0, 2, 3 and After 0, 1, 2.
    std::vector<int> Before;
    std::vector<int> After;
    for (int I = 0; I < Total; ++I) {
        if (!Gone[static_cast<std::size_t>(I)]) {
            Before.push_back(I);
            After.push_back(static_cast<int>(After.size()));
        }
    }
    // Collects item pointers rather than indexes: the kept items are the same objects after the
    // insertion, while their rows change.
    Walk(Widget->indexFromItem(FItem), Before, [&](const QModelIndex& Index) {
        if (Widget->isExpanded(Index)) {
            Expanded.insert(Widget->itemFromIndex(Index));
        }
    });

    ++Tree->FGuard;
    if (Holder >= 0) {
        // Qt would otherwise move a current item out of the taken rows one row at a time.
        Widget->setCurrentItem(nullptr);
    }
    const QList<QTreeWidgetItem*> Items = FItem->takeChildren();
    QList<QTreeWidgetItem*> Kept;
    Kept.reserve(Total - Dropped);
    for (int I = 0; I < Total; ++I) {
        QTreeWidgetItem* Item = Items.at(I);
        if (Gone[static_cast<std::size_t>(I)]) {
            // The item is already detached, so this destroys the node, its descendants and their
            // items without touching the view's rows. Forget clears FSelected if the selected node
            // is among them.
            delete FOwner->NodeOf(Item);
        } else {
            Kept.append(Item);
        }
    }
    FItem->insertChildren(0, Kept);
    // Runs under the guard, so reopening the kept branches asks no OnExpanding and raises no
    // OnExpanded.
    Walk(Widget->indexFromItem(FItem), After, [&](const QModelIndex& Index) {
        if (Expanded.count(Widget->itemFromIndex(Index)) != 0) {
            Widget->setExpanded(Index, true);
        }
    });
    if (FItem->isExpanded() != SelfExpanded) {
        FItem->setExpanded(SelfExpanded);
    }
    --Tree->FGuard;
    if (Holder >= 0) {
        // Set again even when unchanged, because Forget may have cleared it and Qt's current item
        // was reset above.
        Tree->FSelected = NewSelected;
        Tree->ShowSelected();
        // Selected may point to a destroyed node by now, so it is compared but must not be
        // dereferenced. OnChange follows only when the selection really moved, and OnChanging is
        // not asked, as the old node can no longer be kept.
        if (NewSelected != Selected) {
            Tree->Change(NewSelected);
        }
    }
}

// --- TTreeNodes ---------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TTreeNodes) {}

TTreeNodes::TTreeNodes(TTreeView* AOwner) : FOwner(AOwner) {}

TTreeNodes::~TTreeNodes() = default;

// A null item gives a null node, so callers can pass on Qt's answers for missing parents, children
// and neighbours unchecked.
TTreeNode* TTreeNodes::NodeOf(const QTreeWidgetItem* Item) const {
    return Item != nullptr ? static_cast<TTreeNode*>(Item->data(0, NodeRole).value<void*>()) : nullptr;
}

// Index counts all nodes of the tree in depth-first order, not just the top level: in A(B, C) and
// D, index 2 is C. The walk costs time in proportion to Index, so loops over the whole tree do
// better with GetNext.
TTreeNode* TTreeNodes::Item(Integer Index) const {
    if (Index < 0 || Index >= FCount) {
        throw ETreeViewError(QStringLiteral("Índice do nó fora dos limites (%1)").arg(Index));
    }
    QTreeWidget* Tree = FOwner->TreeWidget();
    if (Index == FCount - 1) {
        // The last node (a log adding at the end asks for it often): down the last children.
        QTreeWidgetItem* Item = Tree->topLevelItem(Tree->topLevelItemCount() - 1);
        // The last node in depth-first order is the end of the chain of last children.
        while (Item->childCount() > 0) {
            Item = Item->child(Item->childCount() - 1);
        }
        return NodeOf(Item);
    }
    // Depth first, keeping each level's position (a node's Index() would search its siblings).
    struct TLevel {
        QTreeWidgetItem* Parent;  // nullptr: the top level
        int Next;
    };
    std::vector<TLevel> Levels{{nullptr, 0}};
    Integer Seen = 0;
    while (!Levels.empty()) {
        TLevel& Level = Levels.back();
        const int Count = Level.Parent != nullptr ? Level.Parent->childCount() : Tree->topLevelItemCount();
        if (Level.Next >= Count) {
            Levels.pop_back();
            continue;
        }
        QTreeWidgetItem* Item =
            Level.Parent != nullptr ? Level.Parent->child(Level.Next) : Tree->topLevelItem(Level.Next);
        // Advanced before the push below, which may move the vector's storage and leave the Level
        // reference dangling. The finished level thus resumes at the next sibling.
        ++Level.Next;
        if (Seen++ == Index) {
            return NodeOf(Item);
        }
        if (Item->childCount() > 0) {
            Levels.push_back({Item, 0});
        }
    }
    return nullptr;
}

TTreeNode* TTreeNodes::GetFirstNode() const {
    return NodeOf(FOwner->TreeWidget()->topLevelItem(0));
}

// The common path of all the add methods: a null Parent means the top level and a negative Index
// means the end. It links node and item and registers them before the item enters the view, so
// NodeOf already works for code that Qt calls during the insertion.
TTreeNode* TTreeNodes::InternalAdd(TTreeNode* Parent, int Index, const QString& S, void* Ptr) {
    auto* Item = new QTreeWidgetItem(QStringList{S});
    // The items are made editable here; whether the user can start editing is decided by the
    // triggers SetReadOnly sets.
    Item->setFlags(Item->flags() | Qt::ItemIsEditable);
    TTreeNode* Node = FOwner->CreateNode();
    // CreateNode may run outside code, so its result is checked: the node must belong to this list
    // and have no item yet. The item was not attached, so it is deleted separately.
    if (Node == nullptr || Node->FOwner != this || Node->FItem != nullptr) {
        delete Item;
        delete Node;
        throw ETreeViewError(QStringLiteral("Nó inválido criado para a árvore"));
    }
    Node->Attach(Item);
    Node->FData = Ptr;
    FNodes.insert(Node);
    ++FCount;
    // Signals that Qt emits during the insertion must not be taken for a selection by the user.
    ++FOwner->FGuard;
    if (Parent != nullptr) {
        Parent->FItem->insertChild(Index < 0 ? Parent->Count() : Index, Item);
    } else {
        QTreeWidget* Tree = FOwner->TreeWidget();
        Tree->insertTopLevelItem(Index < 0 ? Tree->topLevelItemCount() : Index, Item);
    }
    --FOwner->FGuard;
    return Node;
}

// The sibling only decides the level: the new node goes to the end of its parent's children, or of
// the top level when it is null.
TTreeNode* TTreeNodes::AddObject(TTreeNode* Sibling, const QString& S, void* Ptr) {
    return InternalAdd(Sibling != nullptr ? Sibling->Parent() : nullptr, -1, S, Ptr);
}

TTreeNode* TTreeNodes::AddObjectFirst(TTreeNode* Sibling, const QString& S, void* Ptr) {
    return InternalAdd(Sibling != nullptr ? Sibling->Parent() : nullptr, 0, S, Ptr);
}

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* Parent, const QString& S, void* Ptr) {
    return InternalAdd(Parent, -1, S, Ptr);
}

TTreeNode* TTreeNodes::AddChildObjectFirst(TTreeNode* Parent, const QString& S, void* Ptr) {
    return InternalAdd(Parent, 0, S, Ptr);
}

// The new node takes the sibling's index and pushes it one place down; without a sibling it goes
// to the end of the top level.
TTreeNode* TTreeNodes::InsertObject(TTreeNode* Sibling, const QString& S, void* Ptr) {
    if (Sibling == nullptr) {
        return InternalAdd(nullptr, -1, S, Ptr);
    }
    return InternalAdd(Sibling->Parent(), Sibling->Index(), S, Ptr);
}

// The guard covers the destruction, when Qt may move the current item more than once; the result
// is then read a single time, and OnChange is raised if it differs from FSelected. Node and its
// descendants are gone on return, so callers must drop their pointers.
void TTreeNodes::Delete(TTreeNode* Node) {
    if (Node == nullptr) {
        return;
    }
    ++FOwner->FGuard;
    delete Node;
    --FOwner->FGuard;
    // Qt moved the current item on; the tree follows it, as the platform selects another node.
    TTreeNode* Current = NodeOf(FOwner->TreeWidget()->currentItem());
    if (Current != FOwner->FSelected) {
        FOwner->FSelected = Current;
        FOwner->Change(Current);
    }
}

void TTreeNodes::Clear() {
    QTreeWidget* Tree = FOwner->TreeWidget();
    // Noted beforehand because Forget clears FSelected as the nodes go. The handler then gets one
    // OnChange with null, after the tree is empty.
    const bool HadSelection = FOwner->FSelected != nullptr;
    ++FOwner->FGuard;
    while (Tree->topLevelItemCount() > 0) {
        delete NodeOf(Tree->topLevelItem(0));
    }
    --FOwner->FGuard;
    if (HadSelection) {
        FOwner->Change(nullptr);
    }
}

void TTreeNodes::BeginUpdate() {
    // Calls nest: the outermost pair alone switches painting off and on.
    if (FUpdateCount++ == 0) {
        FOwner->TreeWidget()->setUpdatesEnabled(false);
    }
}

void TTreeNodes::EndUpdate() {
    // An EndUpdate without its BeginUpdate is ignored and does not drive the count below zero.
    if (FUpdateCount > 0 && --FUpdateCount == 0) {
        FOwner->TreeWidget()->setUpdatesEnabled(true);
    }
}

// Called from the node's destructor, so the pointer serves for comparison and lookup and the node
// is not used. Clearing FSelected here keeps it from dangling whichever way the node is deleted.
void TTreeNodes::Forget(TTreeNode* Node) {
    FNodes.erase(Node);
    --FCount;
    if (FOwner->FSelected == Node) {
        FOwner->FSelected = nullptr;
    }
}

// --- TTreeView ----------------------------------------------------------------------------------------

TTreeNode* TTreeView::CreateNode() {
    // The handler may choose a node class for the tree; otherwise a plain TTreeNode is made. The
    // node comes without an item, which InternalAdd attaches.
    TTreeNodeClass NodeClass;
    if (OnCreateNodeClass) {
        OnCreateNodeClass(this, NodeClass);
    }
    return NodeClass ? NodeClass(FItems.get()) : new TTreeNode(FItems.get());
}

// The defaults match the state the constructor leaves, such as the indent of 19, so a change on
// one side needs the same change on the other.
TARNEX_IMPLEMENT_CLASS(TTreeView) {
    P.Boolean("AutoExpand", &TTreeView::AutoExpand, &TTreeView::SetAutoExpand).Default(false);
    P.Boolean("HideSelection", &TTreeView::HideSelection, &TTreeView::SetHideSelection).Default(true);
    P.Component("Images", &TTreeView::Images, &TTreeView::SetImages);
    P.Integer("Indent", &TTreeView::Indent, &TTreeView::SetIndent).Default(19);
    P.Boolean("MultiSelect", &TTreeView::MultiSelect, &TTreeView::SetMultiSelect).Default(false);
    P.Boolean("ReadOnly", &TTreeView::ReadOnly, &TTreeView::SetReadOnly).Default(false);
    P.Boolean("RowSelect", &TTreeView::RowSelect, &TTreeView::SetRowSelect).Default(false);
    P.Boolean("ShowButtons", &TTreeView::ShowButtons, &TTreeView::SetShowButtons).Default(true);
    P.Boolean("ShowLines", &TTreeView::ShowLines, &TTreeView::SetShowLines).Default(true);
    P.Boolean("ShowRoot", &TTreeView::ShowRoot, &TTreeView::SetShowRoot).Default(true);
    P.Event("OnChange", &TTreeView::OnChange);
    P.Event("OnChanging", &TTreeView::OnChanging);
    P.Event("OnCollapsed", &TTreeView::OnCollapsed);
    P.Event("OnCollapsing", &TTreeView::OnCollapsing);
    P.Event("OnExpanded", &TTreeView::OnExpanded);
    P.Event("OnExpanding", &TTreeView::OnExpanding);
}

TTreeView::TTreeView(TComponent* AOwner)
    : TTreeView(AOwner, [](TTreeView* View) { return std::make_unique<TTreeNodes>(View); }) {}

// CreateNodes lets a derived tree supply its own node list. It runs before FTree is created, so it
// may keep the view's pointer but must not use the widget.
TTreeView::TTreeView(TComponent* AOwner,
                     const std::function<std::unique_ptr<TTreeNodes>(TTreeView*)>& CreateNodes)
    : TWinControl(AOwner), FItems(CreateNodes(this)) {
    FTree = new QTreeWidget;
    FTree->setHeaderHidden(true);
    FTree->setColumnCount(1);
    FTree->setIndentation(19);
    QObject::connect(FTree, &QTreeWidget::currentItemChanged, FTree,
                     rtl::EventSlot(this, [this](QTreeWidgetItem* Current) { ViewCurrentChanged(Current); }));
    // A click makes the item current first and selects it after.
    QObject::connect(FTree, &QTreeWidget::itemSelectionChanged, FTree,
                     rtl::EventSlot(this, [this] { ViewCurrentChanged(FTree->currentItem()); }));
    // Both signals arrive after Qt changed the item, so ViewExpanded may have to turn the change
    // back.
    QObject::connect(FTree, &QTreeWidget::itemExpanded, FTree,
                     rtl::EventSlot(this, [this](QTreeWidgetItem* Item) { ViewExpanded(Item, true); }));
    QObject::connect(FTree, &QTreeWidget::itemCollapsed, FTree,
                     rtl::EventSlot(this, [this](QTreeWidgetItem* Item) { ViewExpanded(Item, false); }));
    FTree->setItemDelegate(new TTreeItemDelegate(this));
    // Outside a paint the canvas rests on this one-pixel image, so it has a device even when no
    // painter is at hand.
    FScrap = std::make_unique<QImage>(1, 1, QImage::Format_ARGB32_Premultiplied);
    FCanvas = std::make_unique<TCanvas>(FScrap.get());
    SetWidget(FTree);
    SetMouseWidget(FTree->viewport());
    // Not redundant: it replaces Qt's edit triggers, which include the double click, with the two
    // chosen in SetReadOnly.
    SetReadOnly(false);
    SetTabStop(true);
    SetColor(clWindow);
    SetBounds(0, 0, 121, 97);
}

TTreeView::~TTreeView() {
    DetachWidget();
    // Stays raised for the rest of the destruction, so Qt's signals about vanishing items no
    // longer reach the handlers.
    ++FGuard;
    // No OnChange from a tree being destroyed.
    FSelected = nullptr;
    // While the widget lives, its items do too, so nodes and items are taken down together.
    if (Widget() != nullptr) {
        FItems->Clear();
        return;
    }
    // Qt deleted the items with the widget: the nodes go without touching them.
    const std::unordered_set<TTreeNode*> Nodes = FItems->FNodes;
    // Walks a copy, because each node's destructor erases it from FNodes. A null FItem tells that
    // destructor to leave the items alone.
    for (TTreeNode* Node : Nodes) {
        Node->FItem = nullptr;
        delete Node;
    }
}

void TTreeView::SetSelected(TTreeNode* Value) {
    Select(Value);
}

// Both code and the user's clicks end here. OnChanging is asked first, FSelected is set before
// OnExpanding, OnExpanded and OnChange run, so their handlers already see the new node, and
// OnChange comes last.
void TTreeView::Select(TTreeNode* Node) {
    // No events for the same node, but Qt's current item may have moved away and is put back.
    if (Node == FSelected) {
        ShowSelected();
        return;
    }
    if (!CanChange(Node)) {
        // On a click Qt has already moved to the refused item, so the view is returned to the node
        // still selected.
        ShowSelected();
        return;
    }
    FSelected = Node;
    ShowSelected();
    if (FAutoExpand && Node != nullptr) {
        Node->Expand(false);
    }
    Change(Node);
}

// Copies FSelected to the view, under the guard so that ViewCurrentChanged does not take it for a
// new choice. A null selection clears the current item.
void TTreeView::ShowSelected() {
    ++FGuard;
    FTree->setCurrentItem(FSelected != nullptr ? FSelected->FItem : nullptr);
    --FGuard;
}

void TTreeView::ViewCurrentChanged(QTreeWidgetItem* Item) {
    // Qt also makes an item current, unselected, when the view takes the focus: as on the
    // platform, that selects nothing.
    if (FGuard == 0 && (Item == nullptr || Item->isSelected())) {
        TTreeNode* Node = FItems->NodeOf(Item);
        if (Node != FSelected) {
            Select(Node);
        }
    }
}

void TTreeView::ViewExpanded(QTreeWidgetItem* Item, bool Value) {
    if (FGuard > 0) {
        return;
    }
    TTreeNode* Node = FItems->NodeOf(Item);
    // Qt has already opened or closed the item, so a refusal is carried out by setting the
    // opposite state. The guard keeps that from asking the handlers again.
    if (Value ? !CanExpand(Node) : !CanCollapse(Node)) {
        ++FGuard;
        Item->setExpanded(!Value);
        --FGuard;
        return;
    }
    (Value ? OnExpanded : OnCollapsed)(this, Node);
}

// The way in for code, which asks before the item changes, unlike ViewExpanded. It returns true
// only when the state was changed here; a node already in that state, a childless one without an
// indicator, or a refusal gives false.
bool TTreeView::ExpandNode(TTreeNode* Node, bool Value) {
    if (Value == Node->Expanded() || (Value && !Node->HasChildren())) {
        return false;
    }
    if (Value ? !CanExpand(Node) : !CanCollapse(Node)) {
        return false;
    }
    // Without the guard, Qt's signal would lead to ViewExpanded and the events would come twice.
    ++FGuard;
    Node->FItem->setExpanded(Value);
    --FGuard;
    (Value ? OnExpanded : OnCollapsed)(this, Node);
    return true;
}

bool TTreeView::CanChange(TTreeNode* Node) {
    // Starts true, so the change goes ahead unless a handler refuses it. CanExpand and CanCollapse
    // work the same way.
    bool Allow = true;
    OnChanging(this, Node, Allow);
    return Allow;
}

void TTreeView::Change(TTreeNode* Node) {
    OnChange(this, Node);
}

bool TTreeView::CanExpand(TTreeNode* Node) {
    bool Allow = true;
    OnExpanding(this, Node, Allow);
    return Allow;
}

bool TTreeView::CanCollapse(TTreeNode* Node) {
    bool Allow = true;
    OnCollapsing(this, Node, Allow);
    return Allow;
}

Integer TTreeView::Indent() const {
    return FTree->indentation();
}

void TTreeView::SetIndent(Integer Value) {
    FTree->setIndentation(Value);
}

void TTreeView::SetMultiSelect(bool Value) {
    FMultiSelect = Value;
    FTree->setSelectionMode(Value ? QAbstractItemView::ExtendedSelection
                                  : QAbstractItemView::SingleSelection);
}

void TTreeView::SetReadOnly(bool Value) {
    FReadOnly = Value;
    FTree->setEditTriggers(Value ? QAbstractItemView::NoEditTriggers
                                 : QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
}

// Top-level nodes get their buttons when both FShowButtons and FShowRoot are set, so the two
// setters combine their value with the other's flag.
void TTreeView::SetShowButtons(bool Value) {
    FShowButtons = Value;
    FTree->setItemsExpandable(true);
    FTree->setRootIsDecorated(Value && FShowRoot);
}

void TTreeView::SetShowRoot(bool Value) {
    FShowRoot = Value;
    FTree->setRootIsDecorated(Value && FShowButtons);
}

void TTreeView::SetImages(TImageList* Value) {
    // The items hold icons rather than a link to the list, so they are filled again after a change
    // of list.
    SetReference(FImages, Value);
    UpdateImages();
}

void TTreeView::SetStateImages(TImageList* Value) {
    SetReference(FStateImages, Value);
}

TTreeNode* TTreeView::GetNodeAt(Integer X, Integer Y) const {
    // X and Y are viewport coordinates; a point outside the visible area matches no node, even if
    // a row continues there.
    if (Widget() == nullptr || !FTree->viewport()->rect().contains(X, Y)) {
        return nullptr;
    }
    QTreeWidgetItem* Item = FTree->itemAt(X, Y);
    if (Item == nullptr) {
        // Right of the column: the row still counts.
        Item = FTree->itemAt(FTree->columnViewportPosition(0), Y);
    }
    return FItems->NodeOf(Item);
}

TCanvas* TTreeView::Canvas() const {
    // Outside a paint the font is brought back to the tree's, so that text measured through the
    // canvas fits the nodes. During a paint that would wipe out the font the handler has just
    // chosen.
    if (!FPainting) {
        FCanvas->Font()->Assign(Font());
    }
    return FCanvas.get();
}

void TTreeView::UpdateImages() {
    // Once the widget is gone the items are gone too, and setting an icon would touch freed
    // memory.
    if (Widget() == nullptr) {
        return;
    }
    for (TTreeNode* Node = FItems->GetFirstNode(); Node != nullptr; Node = Node->GetNext()) {
        Node->UpdateImage();
    }
}

void TTreeView::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    // The list is being destroyed: the pointer is cleared first, because UpdateImages reads it
    // again to empty the icons.
    if (Operation == opRemove && AComponent == FImages) {
        FImages = nullptr;
        UpdateImages();
    }
    if (Operation == opRemove && AComponent == FStateImages) {
        FStateImages = nullptr;
    }
}

void TTreeView::FullExpand() {
    // GetNext is called after the node was expanded, so children added by OnExpanding are visited
    // as well.
    for (TTreeNode* Node = FItems->GetFirstNode(); Node != nullptr; Node = Node->GetNext()) {
        Node->Expand(false);
    }
}

void TTreeView::FullCollapse() {
    // GetNext follows the structure and not what is visible, so branches inside an already closed
    // node are closed too.
    for (TTreeNode* Node = FItems->GetFirstNode(); Node != nullptr; Node = Node->GetNext()) {
        Node->Collapse(false);
    }
}

// --- TToolButton --------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TToolButton) {
    P.Boolean("AllowAllUp", &TToolButton::AllowAllUp, &TToolButton::SetAllowAllUp).Default(false);
    P.String("Caption", &TToolButton::Caption, &TToolButton::SetCaption);
    P.Boolean("Down", &TToolButton::Down, &TToolButton::SetDown).Default(false);
    P.Boolean("Grouped", &TToolButton::Grouped, &TToolButton::SetGrouped).Default(false);
    P.Integer("ImageIndex", &TToolButton::ImageIndex, &TToolButton::SetImageIndex).Default(-1);
    P.Enum("Style", &TToolButton::Style, &TToolButton::SetStyle).Default(tbsButton);
    P.Event("OnClick", &TToolButton::OnClick);
}

TToolButton::TToolButton(TComponent* AOwner) : TControl(AOwner) {
    FButton = new QToolButton;
    FButton->setFocusPolicy(Qt::NoFocus);
    // setChecked works only on a checkable button. Qt therefore toggles the mark by itself on each
    // click, for all styles, and Click ends by setting it back to FDown.
    FButton->setCheckable(true);
    QObject::connect(FButton, &QToolButton::clicked, FButton, rtl::EventSlot(this, [this] { Click(); }));
    SetWidget(FButton);
    SetBounds(0, 0, 23, 22);
}

TToolButton::~TToolButton() {
    DetachWidget();
}

// Without a handler the drop is refused; with one, Accept starts true and the handler may clear
// it.
void TToolButton::DragOver(TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept) {
    Accept = OnDragOver.Assigned();
    if (Accept) {
        OnDragOver(this, Source, X, Y, State, Accept);
    }
}

void TToolButton::DragDrop(TObject* Source, Integer X, Integer Y) {
    if (OnDragDrop.Assigned()) {
        OnDragDrop(this, Source, X, Y);
    }
}

TToolBar* TToolButton::ToolBar() const {
    // Null when the button sits in some other container, so callers test the result.
    return dynamic_cast<TToolBar*>(Parent());
}

// Position among the bar's buttons from left to right, not the order of creation; -1 outside a
// tool bar.
Integer TToolButton::Index() const {
    const TToolBar* Bar = ToolBar();
    if (Bar == nullptr) {
        return -1;
    }
    const std::vector<TToolButton*> List = Bar->Ordered();
    return static_cast<Integer>(std::find(List.begin(), List.end(), this) - List.begin());
}

void TToolButton::SetDown(bool Value) {
    if (Value == FDown) {
        return;
    }
    FDown = Value;
    // Grouped check buttons next to this one go up.
    if (Value && FGrouped && FStyle == tbsCheck && ToolBar() != nullptr) {
        const std::vector<TToolButton*> List = ToolBar()->Ordered();
        const auto Here = std::find(List.begin(), List.end(), this);
        const auto InGroup = [](const TToolButton* B) { return B->FGrouped && B->FStyle == tbsCheck; };
        // The group is the unbroken run of grouped check buttons on both sides, ended by a button
        // of another kind. With two such buttons, a separator and two more, pressing the second
        // releases the first and leaves the last pair alone. FDown is set directly, since the
        // neighbours need no group handling of their own.
        for (auto It = Here; It != List.begin() && InGroup(*(It - 1)); --It) {
            (*(It - 1))->FDown = false;
            (*(It - 1))->UpdateLook();
        }
        for (auto It = Here + 1; It != List.end() && InGroup(*It); ++It) {
            (*It)->FDown = false;
            (*It)->UpdateLook();
        }
    }
    UpdateLook();
}

void TToolButton::SetImageIndex(Integer Value) {
    FImageIndex = Value;
    UpdateLook();
}

void TToolButton::SetStyle(TToolButtonStyle Value) {
    const bool WasSeparator = FStyle == tbsSeparator || FStyle == tbsDivider;
    // Set before the width, because Arrange keeps a button's own width only when its style is
    // already a separator or divider.
    FStyle = Value;
    const bool Separator = Value == tbsSeparator || Value == tbsDivider;
    // The narrow width is given on becoming a separator; changing between separator and divider
    // keeps a width set since.
    if (Separator && !WasSeparator) {
        SetWidth(8);
    }
    FButton->setPopupMode(Value == tbsDropDown ? QToolButton::MenuButtonPopup : QToolButton::DelayedPopup);
    UpdateLook();
    if (ToolBar() != nullptr) {
        ToolBar()->UpdateButtons();
    }
}

void TToolButton::Click() {
    if (FStyle == tbsSeparator || FStyle == tbsDivider) {
        UpdateLook();
        return;
    }
    // A lone check button toggles. In a group a pressed button stays down when clicked again,
    // unless FAllowAllUp is set, so one of the group remains chosen.
    if (FStyle == tbsCheck) {
        if (!FDown) {
            SetDown(true);
        } else if (!FGrouped || FAllowAllUp) {
            SetDown(false);
        }
    }
    // Needed even when SetDown ran or Down did not change: it takes back the toggle Qt made on the
    // click. It comes before the inherited Click, so code run there finds Down and the look in
    // agreement.
    UpdateLook();
    inherited::Click();
}

bool TToolButton::DialogChar(QChar Char) {
    const TToolBar* Bar = ToolBar();
    // The accelerator works only while the caption that shows it is visible, so a bar without
    // captions or a disabled button lets the key pass on.
    if (rtl::IsAccel(Char, Caption()) && Bar != nullptr && Bar->ShowCaptions() && Enabled() && Showing()) {
        Click();
        return true;
    }
    return false;
}

void TToolButton::SetWidgetText(const QString& Value) {
    // setText makes a shortcut out of the letter after "&", so clearing the shortcut has to come
    // after it.
    FButton->setText(Value);
    FButton->setShortcut(QKeySequence());  // the accelerator goes through DialogChar, not Qt
    UpdateLook();
}

// Derives the widget's whole look from the button's fields and the bar's settings, and can be
// repeated freely. The bar calls it for its buttons in Arrange, which is how a new image list or
// caption setting reaches them.
void TToolButton::UpdateLook() {
    if (Widget() == nullptr) {
        return;
    }
    const bool Separator = FStyle == tbsSeparator || FStyle == tbsDivider;
    // setChecked does not emit clicked, so this cannot lead back into Click.
    FButton->setChecked(FDown);
    FButton->setEnabled(!Separator && Enabled());
    const TToolBar* Bar = ToolBar();
    const TImageList* Images = Bar != nullptr ? Bar->Images() : nullptr;
    FButton->setIcon(!Separator && Images != nullptr && FImageIndex >= 0 && FImageIndex < Images->Count()
                         ? Images->Icon(FImageIndex)
                         : QIcon());
    // A button outside a tool bar shows its caption, as there is no bar to hide it.
    const bool Captions = Bar == nullptr || Bar->ShowCaptions();
    FButton->setToolButtonStyle(Separator           ? Qt::ToolButtonIconOnly
                                : !Captions         ? Qt::ToolButtonIconOnly
                                : Images != nullptr ? Qt::ToolButtonTextUnderIcon
                                                    : Qt::ToolButtonTextOnly);
    if (Bar != nullptr) {
        FButton->setAutoRaise(Bar->Flat());
    }
}

// --- TToolBar -----------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TToolBar) {
    P.Integer("ButtonHeight", &TToolBar::ButtonHeight, &TToolBar::SetButtonHeight).Default(22);
    P.Integer("ButtonWidth", &TToolBar::ButtonWidth, &TToolBar::SetButtonWidth).Default(23);
    P.Boolean("Flat", &TToolBar::Flat, &TToolBar::SetFlat).Default(false);
    P.Component("Images", &TToolBar::Images, &TToolBar::SetImages);
    P.Boolean("ShowCaptions", &TToolBar::ShowCaptions, &TToolBar::SetShowCaptions).Default(false);
}

TToolBar::TToolBar(TComponent* AOwner) : TWinControl(AOwner) {
    SetWidget(new QWidget);
    SetBounds(0, 0, 150, 29);
    SetAlign(alTop);
}

TToolBar::~TToolBar() {
    DetachWidget();
}

// Builds the list anew on each call, so it holds no pointers to buttons that have gone. A button
// being removed is still among the controls at that moment and is left out through FRemoving.
std::vector<TToolButton*> TToolBar::Ordered() const {
    std::vector<TToolButton*> List;
    for (int I = 0; I < ControlCount(); ++I) {
        auto* Button = dynamic_cast<TToolButton*>(Controls(I));
        if (Button != nullptr && Button != FRemoving) {
            List.push_back(Button);
        }
    }
    // Stable, so buttons with the same Left keep their order among the controls instead of
    // changing places between calls.
    std::stable_sort(List.begin(), List.end(),
                     [](const TToolButton* A, const TToolButton* B) { return A->Left() < B->Left(); });
    return List;
}

TToolButton* TToolBar::Buttons(Integer Index) const {
    const std::vector<TToolButton*> List = Ordered();
    if (Index < 0 || Index >= static_cast<Integer>(List.size())) {
        throw EListError(QStringLiteral("Índice da lista fora dos limites (%1)").arg(Index));
    }
    return List[Index];
}

namespace {
// Caption widths by font and text (Qt 6 measures in device-independent pixels): a bar arranges
// all its buttons again for every button added, and shaping a text is what that costs. Main
// thread only, as the widgets are.
Integer LarguraCaption(const QWidget* W, const QString& Texto) {
    struct TLarguras {
        QFont Fonte;
        QHash<QString, Integer> Larguras;
    };
    // Lives as long as the program, so both levels are bounded: a seventeenth font empties the
    // whole cache, and a font holding 4096 texts starts over.
    static std::vector<TLarguras> PorFonte;
    const QFont& Fonte = W->font();
    auto It = std::find_if(PorFonte.begin(), PorFonte.end(), [&](const TLarguras& L) { return L.Fonte == Fonte; });
    if (It == PorFonte.end()) {
        if (PorFonte.size() >= 16) {
            PorFonte.clear();
        }
        PorFonte.push_back({Fonte, {}});
        // Found again through end(), because clear and push_back invalidate the earlier iterator.
        It = PorFonte.end() - 1;
    }
    const auto Achada = It->Larguras.constFind(Texto);
    if (Achada != It->Larguras.cend()) {
        return *Achada;
    }
    const Integer Largura = W->fontMetrics().horizontalAdvance(Texto);
    if (It->Larguras.size() >= 4096) {
        It->Larguras.clear();
    }
    It->Larguras.insert(Texto, Largura);
    return Largura;
}
}  // namespace

void TToolBar::Arrange() {
    // SetBounds below reports back through ControlBoundsChanged, which calls Arrange; the flag
    // stops that from starting over halfway.
    if (FArranging) {
        return;
    }
    FArranging = true;
    Integer X = 0;
    for (TToolButton* Button : Ordered()) {
        const bool Separator = Button->Style() == tbsSeparator || Button->Style() == tbsDivider;
        // Separators keep their own width, the other buttons take the common one: with 23, two
        // buttons, a separator of 8 and a button start at 0, 23, 46 and 54.
        Integer W = Separator ? Button->Width() : FButtonWidth;
        // Showing captions, a button is at least as wide as its caption, as on the platform.
        if (FShowCaptions && !Separator && Button->Widget() != nullptr && !Button->Caption().isEmpty()) {
            // The "&" only marks the accelerator and takes no room. A caption 40 pixels wide gets
            // 10 more as margin, so a button set to 23 becomes 50 wide.
            const QString Texto = QString(Button->Caption()).remove(u'&');
            W = std::max<Integer>(W, LarguraCaption(Button->Widget(), Texto) + 10);
        }
        Button->SetBounds(X, 0, W, FButtonHeight);
        Button->UpdateLook();
        X += W;
    }
    FArranging = false;
}

void TToolBar::UpdateButtons() {
    Arrange();
}

void TToolBar::SetButtonWidth(Integer Value) {
    // A negative width is taken as 0, so buttons cannot run backwards when X adds up.
    FButtonWidth = std::max<Integer>(0, Value);
    Arrange();
}

void TToolBar::SetButtonHeight(Integer Value) {
    FButtonHeight = std::max<Integer>(0, Value);
    Arrange();
}

void TToolBar::SetFlat(bool Value) {
    FFlat = Value;
    Arrange();
}

void TToolBar::SetShowCaptions(bool Value) {
    FShowCaptions = Value;
    Arrange();
}

void TToolBar::SetImages(TImageList* Value) {
    SetReference(FImages, Value);
    Arrange();
}

void TToolBar::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FImages) {
        // Cleared before Arrange, whose UpdateLook reads the list to set the icons.
        FImages = nullptr;
        Arrange();
    }
}

void TToolBar::ControlBoundsChanged(TControl* AControl) {
    inherited::ControlBoundsChanged(AControl);
    // A button moved by code takes its place by its new Left. With three at 0, 23 and 46, setting
    // the first to 30 makes it second, and all are laid out at 0, 23 and 46 again.
    if (dynamic_cast<TToolButton*>(AControl) != nullptr) {
        Arrange();
    }
}

void TToolBar::ControlInserted(TControl* AControl) {
    inherited::ControlInserted(AControl);
    auto* Button = dynamic_cast<TToolButton*>(AControl);
    if (Button == nullptr) {
        return;
    }
    // A button added without a place of its own goes after the others.
    if (Button->Left() == 0 && ButtonCount() > 1) {
        const std::vector<TToolButton*> List = Ordered();
        // The new button is already in the list and may itself sort last; its predecessor is then
        // the one to follow.
        const TToolButton* Last = List.back() == Button ? List[List.size() - 2] : List.back();
        // Holds back the layout while the button gets its provisional place; the Arrange at the
        // end then sorts it after the others.
        FArranging = true;
        Button->SetLeft(Last->Left() + Last->Width());
        FArranging = false;
    }
    Arrange();
}

void TToolBar::ControlRemoving(TControl* AControl) {
    inherited::ControlRemoving(AControl);
    // Lets the remaining buttons close the gap while the control is still listed. It is cleared
    // afterwards, since the control may be destroyed and its address reused.
    FRemoving = AControl;
    Arrange();
    FRemoving = nullptr;
}

namespace {
// The classes of this unit that component streams may name.
[[maybe_unused]] const bool ComCtrlsClassesRegistered =
    (rtl::RegisterClasses({TTreeView::StaticClass(), TToolBar::StaticClass(), TToolButton::StaticClass()}),
     true);
}  // namespace
