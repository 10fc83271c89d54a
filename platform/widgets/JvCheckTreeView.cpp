#include "platform/widgets/JvCheckTreeView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeWidget>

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
    QObject::connect(TreeWidget()->model(), &QAbstractItemModel::rowsInserted, TreeWidget(), [this] { ShowBoxes(); });
}

TJvCheckTreeView::~TJvCheckTreeView() = default;

void TJvCheckTreeView::ShowBoxes() {
    ++FSetting;
    for (Integer I = 0; I < Items()->Count(); ++I) {
        QTreeWidgetItem* It = NodeItem(Items()->Item(I));
        if (!It->data(0, Qt::CheckStateRole).isValid()) {
            It->setCheckState(0, Qt::Unchecked);
        }
    }
    --FSetting;
}

bool TJvCheckTreeView::Checked(const TTreeNode* Node) const {
    return Node != nullptr && NodeItem(Node)->checkState(0) == Qt::Checked;
}

void TJvCheckTreeView::SetChecked(TTreeNode* Node, bool Value) {
    if (Node == nullptr) {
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
    if (Node == nullptr) {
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
