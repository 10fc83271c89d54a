#pragma once
// TnCheckTreeView: the check tree of the check-tree frame. A click on a row does nothing (only
// the check box toggles); after each toggle OnCheckChange fires and, with cascading on, the
// parent follows its children: checked when the last of them is checked, unchecked otherwise.
// A wheel step scrolls one line more than the view's own.
#include <vector>

#include "platform/widgets/JvCheckTreeView.h"

class TnCheckTreeView : public TJvCheckTreeView {
    TARNEX_CLASS(TnCheckTreeView, TJvCheckTreeView)
public:
    explicit TnCheckTreeView(TComponent* AOwner = nullptr) : TJvCheckTreeView(AOwner) {}
    // Checks every node, in index order.
    void CheckAll();
    // Every node in index order (depth first), in one walk.
    std::vector<TTreeNode*> Nos() const;
    void Click() override;

    TNotifyEvent OnCheckChange;

protected:
    bool ToggleNode(TTreeNode* Node) override;
    bool WidgetEvent(QObject* Watched, QEvent* Event) override;
};
