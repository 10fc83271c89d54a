/*
 * Extends the check tree so that a toggle also reaches upwards, to the node's direct parent.
 * ToggleNode lets the base class act, fires OnCheckChange and then adjusts the parent with the
 * base cascade switched off. CheckAll works from the list that Nos builds, and WidgetEvent adds
 * its scroll step after the base has handled the wheel.
 */
#include "ui/nCheckTreeView_U.h"

#include <QScrollBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QWheelEvent>

TARNEX_IMPLEMENT_CLASS(TnCheckTreeView) {}

void TnCheckTreeView::CheckAll() {
    for (TTreeNode* No : Nos()) {
        SetChecked(No, true);
    }
}

std::vector<TTreeNode*> TnCheckTreeView::Nos() const {
    std::vector<TTreeNode*> R;
    R.reserve(static_cast<size_t>(Items()->Count()));
    // Past the last item the iterator yields nullptr, which ends the walk.
    for (QTreeWidgetItemIterator It(TreeWidget()); *It != nullptr; ++It) {
        R.push_back(NodeOfItem(*It));
    }
    return R;
}

void TnCheckTreeView::Click() {}

bool TnCheckTreeView::ToggleNode(TTreeNode* Node) {
    const bool Resultado = TJvCheckTreeView::ToggleNode(Node);
    OnCheckChange(this);
    TJvTreeViewCheckBoxOptions* Opcoes = CheckBoxOptions();
    TTreeNode* Pai = Node == nullptr ? nullptr : Node->Parent();
    if (Opcoes->CascadeLevels() == 0 || Pai == nullptr) {
        return Resultado;
    }
    // The parent is set alone, its other children keep their state.
    struct TRestaurar {
        TJvTreeViewCheckBoxOptions* Opcoes;
        Integer Valor;
        // Runs on every exit, also by exception, so the cascade level is not left at 0.
        ~TRestaurar() { Opcoes->SetCascadeLevels(Valor); }
    } Restaurar{Opcoes, Opcoes->CascadeLevels()};
    Opcoes->SetCascadeLevels(0);
    if (Checked(Node) && !Checked(Pai)) {
        bool Todos = true;
        for (TTreeNode* F = Pai->getFirstChild(); F != nullptr && Todos; F = F->getNextSibling()) {
            Todos = Checked(F);
        }
        if (Todos) {
            SetChecked(Pai, true);
        }
    } else if (Checked(Pai)) {
        SetChecked(Pai, false);
    }
    return Resultado;
}

bool TnCheckTreeView::WidgetEvent(QObject* Watched, QEvent* Event) {
    const bool Resultado = TJvCheckTreeView::WidgetEvent(Watched, Event);
    if (Event->type() == QEvent::Wheel) {
        QScrollBar* Barra = TreeWidget()->verticalScrollBar();
        const int Delta = static_cast<QWheelEvent*>(Event)->angleDelta().y();
        // A negative delta scrolls down; setValue keeps the result within the bar's range.
        Barra->setValue(Barra->value() + (Delta < 0 ? Barra->singleStep() : -Barra->singleStep()));
    }
    return Resultado;
}
