#include "platform/widgets/JvCheckTreeView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QFontMetrics>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <vector>

#include "platform/widgets/Application.h"

TARNEX_IMPLEMENT_CLASS(TJvTreeViewCheckBoxOptions) {
    P.Integer("CascadeLevels", &TJvTreeViewCheckBoxOptions::CascadeLevels,
              &TJvTreeViewCheckBoxOptions::SetCascadeLevels)
        .Default(0);
}

TARNEX_IMPLEMENT_CLASS(TJvCheckTreeView) {
    P.Object("CheckBoxOptions", &TJvCheckTreeView::CheckBoxOptions);
}

TJvCheckTreeView::TJvCheckTreeView(TComponent* AOwner)
    : TTreeView(AOwner), FCheckBoxOptions(std::make_unique<TJvTreeViewCheckBoxOptions>()) {
    // New items get an unchecked box as they come.
    QObject::connect(TreeWidget()->model(), &QAbstractItemModel::rowsInserted, TreeWidget(),
                     [this](const QModelIndex& Parent, int First, int Last) { ShowBoxes(Parent, First, Last); });
}

TJvCheckTreeView::~TJvCheckTreeView() = default;

// Only the rows inserted (with what they hold): the tree is not walked again for each node.
void TJvCheckTreeView::ShowBoxes(const QModelIndex& Parent, int First, int Last) {
    ++FSetting;
    QTreeWidget* Tree = TreeWidget();
    QTreeWidgetItem* Pai = Parent.isValid() ? Tree->itemFromIndex(Parent) : nullptr;
    std::vector<QTreeWidgetItem*> Pendentes;
    for (int I = First; I <= Last; ++I) {
        QTreeWidgetItem* It = Pai != nullptr ? Pai->child(I) : Tree->topLevelItem(I);
        if (It != nullptr) {
            Pendentes.push_back(It);
        }
    }
    while (!Pendentes.empty()) {
        QTreeWidgetItem* It = Pendentes.back();
        Pendentes.pop_back();
        PrepareItem(It);
        for (int C = 0; C < It->childCount(); ++C) {
            Pendentes.push_back(It->child(C));
        }
    }
    --FSetting;
}

void TJvCheckTreeView::PrepareItem(QTreeWidgetItem* Item) const {
    if (!FCheckBoxes) {
        Item->setData(0, Qt::CheckStateRole, QVariant());
    } else if (!Item->data(0, Qt::CheckStateRole).isValid()) {
        Item->setCheckState(0, Qt::Unchecked);
    }
    Item->setSizeHint(0, FItemHeight > 0 ? QSize(-1, FItemHeight) : QSize());
}

void TJvCheckTreeView::SetCheckBoxes(bool Value) {
    if (Value == FCheckBoxes) {
        return;
    }
    FCheckBoxes = Value;
    ++FSetting;
    for (QTreeWidgetItemIterator It(TreeWidget()); *It != nullptr; ++It) {
        PrepareItem(*It);
    }
    --FSetting;
}

Integer TJvCheckTreeView::ItemHeight() const {
    if (FItemHeight > 0) {
        return FItemHeight;
    }
    QTreeWidgetItem* Primeiro = TreeWidget()->topLevelItem(0);
    const int Altura = Primeiro != nullptr ? TreeWidget()->visualItemRect(Primeiro).height() : 0;
    return Altura > 0 ? Altura : QFontMetrics(TreeWidget()->font()).height();
}

void TJvCheckTreeView::SetItemHeight(Integer Value) {
    FItemHeight = std::max<Integer>(0, Value);
    TreeWidget()->setUniformRowHeights(FItemHeight > 0);
    for (QTreeWidgetItemIterator It(TreeWidget()); *It != nullptr; ++It) {
        PrepareItem(*It);
    }
}

bool TJvCheckTreeView::Checked(const TTreeNode* Node) const {
    return FCheckBoxes && Node != nullptr && NodeItem(Node)->checkState(0) == Qt::Checked;
}

void TJvCheckTreeView::SetChecked(TTreeNode* Node, bool Value) {
    if (Node == nullptr || !FCheckBoxes) {
        return;
    }
    ++FSetting;
    NodeItem(Node)->setCheckState(0, Value ? Qt::Checked : Qt::Unchecked);
    --FSetting;
    if (FCheckBoxOptions->CascadeLevels() != 0) {
        Cascade(Node, Value, FCheckBoxOptions->CascadeLevels());
    }
}

void TJvCheckTreeView::Cascade(TTreeNode* Node, bool Value, Integer Levels) {
    if (Levels == 0) {
        return;
    }
    ++FSetting;
    for (TTreeNode* C = Node->getFirstChild(); C != nullptr; C = C->getNextSibling()) {
        NodeItem(C)->setCheckState(0, Value ? Qt::Checked : Qt::Unchecked);
        Cascade(C, Value, Levels < 0 ? Levels : Levels - 1);
    }
    --FSetting;
}

bool TJvCheckTreeView::ToggleNode(TTreeNode* Node) {
    if (Node == nullptr || !FCheckBoxes) {
        return false;
    }
    SetChecked(Node, !Checked(Node));
    return true;
}

bool TJvCheckTreeView::WidgetEvent(QObject* Watched, QEvent* Event) {
    QTreeWidget* Tree = TreeWidget();
    if (Event->type() == QEvent::MouseButtonPress && Watched == Tree->viewport()) {
        auto* M = static_cast<QMouseEvent*>(Event);
        if (M->button() == Qt::LeftButton) {
            const QPoint P = M->position().toPoint();
            QTreeWidgetItem* It = Tree->itemAt(P);
            if (It != nullptr) {
                QStyleOptionViewItem Opt;
                Opt.initFrom(Tree);
                Opt.rect = Tree->visualItemRect(It);
                Opt.features = QStyleOptionViewItem::HasCheckIndicator;
                const QRect Box = Tree->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &Opt, Tree);
                TTreeNode* Node = NodeOfItem(It);
                rtl::GuardEvent(this, [&] {
                    if (Box.contains(P)) {
                        ToggleNode(Node);
                    } else {
                        Click();
                    }
                });
                TTreeView::WidgetEvent(Watched, Event);
                return true;
            }
        }
    }
    if (Event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Space &&
        Selected() != nullptr) {
        rtl::GuardEvent(this, [&] { ToggleNode(Selected()); });
        return true;
    }
    return TTreeView::WidgetEvent(Watched, Event);
}
