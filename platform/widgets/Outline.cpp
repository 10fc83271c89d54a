/*
 * Keeps an outline as two trees of the same shape: nodes owned from a hidden root, and the items
 * of a QTreeWidget that show them. Callers use 1-based positions in depth-first order, which a
 * cached flat list of nodes translates; adding, deleting and clearing drop that cache and the next
 * lookup rebuilds it. A node holds a plain pointer to its tree item, and the item holds the node's
 * address in a data role, so tree signals find their way back to a node and its position. The
 * lines object is a 0-based view over the same operations.
 */
#include "platform/widgets/Outline.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <algorithm>

#include "platform/widgets/Application.h"

namespace {
// The data role under which a tree item carries the address of its node; NodeOf reads it back.
constexpr int NodeRole = Qt::UserRole + 1;

[[noreturn]] void IndexError(Integer Index) {
    throw EOutlineError(QStringLiteral("Índice de item do contorno inválido (%1)").arg(Index));
}

// Leading tabs off, counted.
QString StripTabs(const QString& S, int* Tabs = nullptr) {
    int N = 0;
    while (N < S.size() && S.at(N) == u'\t') {
        ++N;
    }
    if (Tabs != nullptr) {
        *Tabs = N;
    }
    return S.mid(N);
}
}  // namespace

// Lines of an outline: one per item, read and written through the outline.
class TOutlineStrings : public TStrings {
public:
    explicit TOutlineStrings(TOutline* Outline) : FOutline(Outline) {}
    Integer Count() const override { return FOutline->ItemCount(); }
    // Leading tabs of the new line are dropped, so replacing a line changes the item's text and
    // leaves its level alone.
    void Put(Integer Index, const QString& S) override { Item(Index)->SetText(StripTabs(S)); }
    void Insert(Integer Index, const QString& S) override {
        if (Index < 0 || Index > Count()) {
            IndexError(Index);
        }
        // Before an existing line the tabs are ignored, since the new item takes the level of the
        // one it pushes down. Only a line added at the end gets its level from its tabs.
        if (Index < Count()) {
            FOutline->Insert(Index + 1, StripTabs(S));
            return;
        }
        int Tabs = 0;
        const QString Text = StripTabs(S, &Tabs);
        if (Count() == 0) {
            FOutline->Add(0, Text);
            return;
        }
        // The parent is the nearest item above of a lower level.
        const Integer Level = Tabs + 1;
        // Climbs from the last item until one is shallower than the wanted level. With a last item
        // at level 3 and a line with one tab (level 2), it passes levels 3 and 2 and stops at
        // level 1, whose child the line becomes. With five tabs after a level 1 item it stops at
        // once, so the new item gets level 2.
        TOutlineNode* Parent = FOutline->Items(Count());
        while (Parent != nullptr && Parent->Level() >= Level) {
            Parent = Parent->Parent();
        }
        FOutline->AddChild(Parent != nullptr ? Parent->Index() : 0, Text);
    }
    void Delete(Integer Index) override { FOutline->Delete(Item(Index)->Index()); }
    void Clear() override { FOutline->Clear(); }

protected:
    QString Get(Integer Index) const override {
        const TOutlineNode* Node = Item(Index);
        return QString(Node->Level() - 1, u'\t') + Node->Text();
    }

private:
    // Turns a 0-based line into the outline's 1-based item; the range is checked here so that the
    // error is the string list's own and not the outline's.
    TOutlineNode* Item(Integer Index) const {
        if (Index < 0 || Index >= Count()) {
            TStrings::IndexError(Index);
        }
        return FOutline->Items(Index + 1);
    }
    TOutline* FOutline;
};

// --- TOutlineNode -------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TOutlineNode) {}

TOutlineNode::TOutlineNode(TOutline* Outline, TOutlineNode* Parent, QTreeWidgetItem* Item)
    : FOutline(Outline), FParent(Parent), FItem(Item) {
    // The root stands on the tree's invisible root item and gets no address, so NodeOf never
    // yields it from a signal.
    if (Parent != nullptr) {
        FItem->setData(0, NodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(this)));
    }
}

TOutlineNode::~TOutlineNode() = default;

void TOutlineNode::SetText(const QString& Value) {
    FText = Value;
    FItem->setText(0, Value);
}

// Counts the steps up to the root, which has no parent: the root gives 0, a top-level item 1.
Integer TOutlineNode::Level() const {
    Integer Result = 0;
    for (const TOutlineNode* N = FParent; N != nullptr; N = N->FParent) {
        ++Result;
    }
    return Result;
}

// A linear search of the flat list, so the cost grows with the outline. It gives 0 for a node that
// is not in the list, which is the case of the root.
Integer TOutlineNode::Index() const {
    const auto& Flat = FOutline->Flat();
    const auto It = std::find(Flat.begin(), Flat.end(), this);
    return It == Flat.end() ? 0 : static_cast<Integer>(It - Flat.begin()) + 1;
}

// Hides the root from callers. Loops that climb with Parent() therefore end at the top-level item,
// while Level and the outline's own edits use FParent to reach the root.
TOutlineNode* TOutlineNode::Parent() const {
    return FParent != nullptr && FParent->FParent != nullptr ? FParent : nullptr;
}

TOutlineNode* TOutlineNode::Children(Integer I) const {
    if (I < 0 || I >= ChildCount()) {
        IndexError(I);
    }
    return FChildren[static_cast<std::size_t>(I)].get();
}

bool TOutlineNode::IsVisible() const {
    for (const TOutlineNode* N = Parent(); N != nullptr; N = N->Parent()) {
        if (!N->Expanded()) {
            return false;
        }
    }
    return true;
}

bool TOutlineNode::Expanded() const {
    return FItem->isExpanded();
}

void TOutlineNode::SetExpanded(bool Value) {
    // The tree's expanded and collapsed signals tell the outline's events.
    FItem->setExpanded(Value);
}

void TOutlineNode::FullExpand() {
    SetExpanded(true);
    for (const auto& Child : FChildren) {
        Child->FullExpand();
    }
}

// Goes bottom up, so the items below are collapsed before their parent; FullExpand goes the other
// way.
void TOutlineNode::FullCollapse() {
    for (const auto& Child : FChildren) {
        Child->FullCollapse();
    }
    SetExpanded(false);
}

// Puts each parent's text in front while climbing: for CODIGO under CLIENTE and the default
// separator the result is CLIENTE\CODIGO. The root is not reached, so no separator leads the path.
QString TOutlineNode::FullPath() const {
    QString Result = FText;
    for (const TOutlineNode* N = Parent(); N != nullptr; N = N->Parent()) {
        Result = N->FText + FOutline->ItemSeparator() + Result;
    }
    return Result;
}

// --- TOutline -----------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TOutline) {
    P.Strings("Lines", &TOutline::Lines);
    P.Event("OnExpand", &TOutline::OnExpand);
    P.Event("OnCollapse", &TOutline::OnCollapse);
}

TOutline::TOutline(TComponent* AOwner)
    : TWinControl(AOwner), FLines(std::make_unique<TOutlineStrings>(this)) {
    FTree = new QTreeWidget;
    FTree->setHeaderHidden(true);
    FTree->setColumnCount(1);
    FTree->setUniformRowHeights(true);
    // The root node has to exist before any lookup or insertion, as Flat, Add and Clear all start
    // from it.
    FRoot.reset(new TOutlineNode(this, nullptr, FTree->invisibleRootItem()));
    QObject::connect(
        FTree, &QTreeWidget::itemExpanded, FTree,
        rtl::EventSlot(this, [this](QTreeWidgetItem* Item) { ItemExpandedChanged(Item, true); }));
    QObject::connect(
        FTree, &QTreeWidget::itemCollapsed, FTree,
        rtl::EventSlot(this, [this](QTreeWidgetItem* Item) { ItemExpandedChanged(Item, false); }));
    SetWidget(FTree);
    SetMouseWidget(FTree->viewport());
    SetTabStop(true);
    SetColor(clWindow);
    SetBounds(0, 0, 121, 97);
}

TOutline::~TOutline() {
    DetachWidget();
    // The items go with the tree widget; the nodes only point at them.
    FRoot->FChildren.clear();
}

// Rebuilds the depth-first list only when a change has dropped it. The reference is to the shared
// cache, so it must not be held across an addition or a deletion.
const std::vector<TOutlineNode*>& TOutline::Flat() const {
    if (!FFlatValid) {
        FFlat.clear();
        // The lambda receives itself as Self because it has no name by which it could call itself.
        // Each node goes in before its children, which makes the position count items under
        // collapsed parents too.
        auto Walk = [this](const TOutlineNode* Parent, auto& Self) -> void {
            for (const auto& Child : Parent->FChildren) {
                FFlat.push_back(Child.get());
                Self(Child.get(), Self);
            }
        };
        Walk(FRoot.get(), Walk);
        FFlatValid = true;
    }
    return FFlat;
}

Integer TOutline::ItemCount() const {
    return static_cast<Integer>(Flat().size());
}

TOutlineNode* TOutline::Items(Integer Index) const {
    if (Index < 1 || Index > ItemCount()) {
        IndexError(Index);
    }
    return Flat()[static_cast<std::size_t>(Index - 1)];
}

TOutlineNode* TOutline::Node(Integer Index) const {
    return Index == 0 ? FRoot.get() : Items(Index);
}

TOutlineNode* TOutline::NodeOf(const QTreeWidgetItem* Item) const {
    return Item == nullptr ? nullptr
                           : reinterpret_cast<TOutlineNode*>(Item->data(0, NodeRole).value<quintptr>());
}

// Inserts at the same position in the tree item and in the node list; the two must stay in step.
// Invalidate comes before Index, which would otherwise search the old list and not find the new
// node. With CLIENTE 1, CODIGO 2 and PEDIDO 3, a second child of CLIENTE returns 3 and PEDIDO
// becomes 4.
Integer TOutline::AddTo(TOutlineNode* Parent, std::size_t Position, const QString& Text) {
    auto* Item = new QTreeWidgetItem;
    Parent->FItem->insertChild(static_cast<int>(Position), Item);
    std::unique_ptr<TOutlineNode> Node(new TOutlineNode(this, Parent, Item));
    TOutlineNode* Result = Node.get();
    Parent->FChildren.insert(Parent->FChildren.begin() + static_cast<std::ptrdiff_t>(Position),
                             std::move(Node));
    Result->SetText(Text);
    Invalidate();
    return Result->Index();
}

Integer TOutline::Add(Integer Index, const QString& Text) {
    TOutlineNode* Sibling = Node(Index);
    // Index 0 gives the root itself, which has no FParent to add under, so it is taken as the
    // parent directly.
    TOutlineNode* Parent = Index == 0 ? FRoot.get() : Sibling->FParent;
    return AddTo(Parent, Parent->FChildren.size(), Text);
}

Integer TOutline::AddChild(Integer Index, const QString& Text) {
    TOutlineNode* Parent = Node(Index);
    return AddTo(Parent, Parent->FChildren.size(), Text);
}

Integer TOutline::Insert(Integer Index, const QString& Text) {
    if (Index == 0) {
        return Add(0, Text);
    }
    TOutlineNode* Before = Items(Index);
    TOutlineNode* Parent = Before->FParent;
    const auto It = std::find_if(Parent->FChildren.begin(), Parent->FChildren.end(),
                                 [Before](const auto& C) { return C.get() == Before; });
    return AddTo(Parent, static_cast<std::size_t>(It - Parent->FChildren.begin()), Text);
}

void TOutline::Delete(Integer Index) {
    TOutlineNode* Gone = Items(Index);
    TOutlineNode* Parent = Gone->FParent;
    QTreeWidgetItem* Item = Gone->FItem;
    const auto It = std::find_if(Parent->FChildren.begin(), Parent->FChildren.end(),
                                 [Gone](const auto& C) { return C.get() == Gone; });
    // Keep holds the node until the function ends, after the tree item is deleted, so the item
    // never carries the address of a freed node while the tree is removing it.
    std::unique_ptr<TOutlineNode> Keep = std::move(*It);
    Parent->FChildren.erase(It);
    Invalidate();
    delete Item;  // with its child items
}

void TOutline::Clear() {
    // Only the root's children go. The root node stays usable because clearing the tree keeps its
    // invisible root item.
    FRoot->FChildren.clear();
    Invalidate();
    FTree->clear();
}

Integer TOutline::GetTextItem(const QString& Value) const {
    const auto& All = Flat();
    for (std::size_t I = 0; I < All.size(); ++I) {
        if (All[I]->Text() == Value) {
            return static_cast<Integer>(I) + 1;
        }
    }
    return 0;
}

Integer TOutline::SelectedItem() const {
    const TOutlineNode* Node = NodeOf(FTree->currentItem());
    return Node != nullptr ? Node->Index() : 0;
}

void TOutline::SetSelectedItem(Integer Value) {
    if (Value == 0) {
        FTree->setCurrentItem(nullptr);
        return;
    }
    TOutlineNode* Node = Items(Value);
    // Expanding a collapsed parent goes through the tree's signal and so raises OnExpand for it,
    // just as a user's click would.
    for (TOutlineNode* P = Node->Parent(); P != nullptr; P = P->Parent()) {
        P->Expand();
    }
    FTree->setCurrentItem(Node->FItem);
}

void TOutline::FullExpand() {
    for (const auto& Child : FRoot->FChildren) {
        Child->FullExpand();
    }
}

void TOutline::FullCollapse() {
    for (const auto& Child : FRoot->FChildren) {
        Child->FullCollapse();
    }
}

void TOutline::ItemExpandedChanged(QTreeWidgetItem* Item, bool Expanded) {
    const TOutlineNode* Node = NodeOf(Item);
    if (Node == nullptr) {
        return;
    }
    if (Expanded) {
        OnExpand(this, Node->Index());
    } else {
        OnCollapse(this, Node->Index());
    }
}

namespace {
// The classes of this unit that component streams may name.
[[maybe_unused]] const bool OutlineClassesRegistered =
    (rtl::RegisterClasses({TOutline::StaticClass()}), true);
}  // namespace
