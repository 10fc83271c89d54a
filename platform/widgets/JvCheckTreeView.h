#pragma once
// TJvCheckTreeView: a tree view whose nodes carry check boxes. A click on a node's box (or Space
// on the selected node) toggles it through ToggleNode; a click elsewhere on a row is Click.
// With CheckBoxOptions()->CascadeLevels() not 0, a node set checked or unchecked (by the user or
// by code) passes its state down that many levels (-1: all of them).
#include "platform/widgets/ComCtrls.h"

class QModelIndex;
class QTreeWidgetItem;

class TJvTreeViewCheckBoxOptions : public TPersistent {
    TARNEX_CLASS(TJvTreeViewCheckBoxOptions, TPersistent)
public:
    Integer CascadeLevels() const { return FCascadeLevels; }
    void SetCascadeLevels(Integer Value) { FCascadeLevels = Value; }

private:
    Integer FCascadeLevels = 0;
};

class TJvCheckTreeView : public TTreeView {
    TARNEX_CLASS(TJvCheckTreeView, TTreeView)
public:
    explicit TJvCheckTreeView(TComponent* AOwner = nullptr);
    ~TJvCheckTreeView() override;

    TJvTreeViewCheckBoxOptions* CheckBoxOptions() const { return FCheckBoxOptions.get(); }
    bool Checked(const TTreeNode* Node) const;
    // Cascades as the options say; fires nothing.
    void SetChecked(TTreeNode* Node, bool Value);
    // Off: the nodes show no box, none reads checked and the user toggles nothing.
    bool CheckBoxes() const { return FCheckBoxes; }
    void SetCheckBoxes(bool Value);
    // The height of every row; 0 (the default): the style's.
    Integer ItemHeight() const;
    void SetItemHeight(Integer Value);

protected:
    // The user toggled Node's box: flips it (cascading); true when it changed.
    virtual bool ToggleNode(TTreeNode* Node);
    bool WidgetEvent(QObject* Watched, QEvent* Event) override;

private:
    void Cascade(TTreeNode* Node, bool Value, Integer Levels);
    void ShowBoxes(const QModelIndex& Parent, int First, int Last);
    // Box and height of an item as the tree wants them.
    void PrepareItem(QTreeWidgetItem* Item) const;
    std::unique_ptr<TJvTreeViewCheckBoxOptions> FCheckBoxOptions;
    int FSetting = 0;
    bool FCheckBoxes = true;
    Integer FItemHeight = 0;
};
