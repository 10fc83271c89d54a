#pragma once
// TJvCheckTreeView: a tree view whose nodes carry check boxes. A click on a node's box (or Space
// on the selected node) toggles it through ToggleNode; a click elsewhere on a row is Click.
// With CheckBoxOptions()->CascadeLevels() not 0, a node set checked or unchecked (by the user or
// by code) passes its state down that many levels (-1: all of them).
#include "platform/widgets/ComCtrls.h"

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

protected:
    // The user toggled Node's box: flips it (cascading); true when it changed.
    virtual bool ToggleNode(TTreeNode* Node);
    bool WidgetEvent(QObject* Watched, QEvent* Event) override;

private:
    void Cascade(TTreeNode* Node, bool Value, Integer Levels);
    void ShowBoxes();
    std::unique_ptr<TJvTreeViewCheckBoxOptions> FCheckBoxOptions;
    int FSetting = 0;
};
