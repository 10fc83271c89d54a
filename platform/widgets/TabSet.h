#pragma once
// TTabSet: a row of tabs without pages (the texts of Tabs). TabIndex is the selected tab (-1
// with none). A change of tab by the user or by code first asks OnChange (Sender, NewTab,
// AllowChange starting true); a refused change leaves the tab as it was. 185 x 21.
//
//   auto* Steps = new TTabSet(Form);
//   Steps->SetParent(Form);
//   Steps->Tabs()->Add("Step_1");
//   Steps->SetTabIndex(0);
#include <QString>
#include <memory>

#include "platform/classes/Events.h"
#include "platform/classes/StringList.h"
#include "platform/widgets/Controls.h"

class QTabBar;

using TTabChangeEvent = TEvent<void(TObject* Sender, Integer NewTab, bool& AllowChange)>;

class TTabSet : public TWinControl {
    TARNEX_CLASS(TTabSet, TWinControl)
public:
    explicit TTabSet(TComponent* AOwner = nullptr);
    ~TTabSet() override;

    // Every change shows at once; emptying it leaves no tab selected.
    TStrings* Tabs() const { return FTabs.get(); }
    Integer TabIndex() const { return FTabIndex; }
    // A value out of range (below -1 or past the last tab) changes nothing.
    void SetTabIndex(Integer Value);
    QTabBar* TabBar() const { return FBar; }

    TTabChangeEvent OnChange;

private:
    void TabsChanged(TObject*);
    void ShowTabIndex();
    QTabBar* FBar;
    std::unique_ptr<TStringList> FTabs;
    Integer FTabIndex = -1;
    bool FSyncing = false;
};
