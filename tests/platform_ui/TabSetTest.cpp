// The tab set: tabs follow their list, TabIndex by code or by a click asks OnChange, a refused
// change leaves the tab, and emptying the list leaves no tab selected. Offscreen.
#include <gtest/gtest.h>

#include <QTabBar>
#include <vector>

#include "platform/widgets/Forms.h"
#include "platform/widgets/TabSet.h"

namespace {

struct TTabHost {
    TForm Form{nullptr};
    TTabSet* Tabs = nullptr;
    std::vector<Integer> Asked;
    bool Allow = true;
    TTabHost() {
        Tabs = new TTabSet(&Form);
        Tabs->SetParent(&Form);
        Tabs->OnChange = [this](TObject* Sender, Integer NewTab, bool& AllowChange) {
            EXPECT_EQ(Sender, Tabs);
            Asked.push_back(NewTab);
            AllowChange = Allow;
        };
        Form.Show();
    }
};

TEST(TabSet, TabsFollowTheListAndTheIndexAsksFirst) {
    TTabHost H;
    EXPECT_EQ(H.Tabs->Width(), 185);
    EXPECT_EQ(H.Tabs->Height(), 21);
    EXPECT_EQ(H.Tabs->TabIndex(), -1);
    H.Tabs->Tabs()->Add("Step_1");
    H.Tabs->Tabs()->Add("Step_2");
    H.Tabs->Tabs()->Add("Step_3");
    ASSERT_EQ(H.Tabs->TabBar()->count(), 3);
    EXPECT_EQ(H.Tabs->TabBar()->tabText(1), QStringLiteral("Step_2"));
    EXPECT_TRUE(H.Asked.empty());

    H.Tabs->SetTabIndex(1);
    EXPECT_EQ(H.Tabs->TabIndex(), 1);
    EXPECT_EQ(H.Tabs->TabBar()->currentIndex(), 1);
    EXPECT_EQ(H.Asked, (std::vector<Integer>{1}));
    // The same tab again, or one out of range, asks nothing.
    for (Integer Value : {1, 3, -2}) {
        H.Tabs->SetTabIndex(Value);
    }
    EXPECT_EQ(H.Asked.size(), 1u);
    EXPECT_EQ(H.Tabs->TabIndex(), 1);

    H.Allow = false;
    H.Tabs->SetTabIndex(2);
    EXPECT_EQ(H.Tabs->TabIndex(), 1);
    EXPECT_EQ(H.Tabs->TabBar()->currentIndex(), 1);

    // A click on the bar goes the same way.
    H.Tabs->TabBar()->setCurrentIndex(0);
    EXPECT_EQ(H.Tabs->TabIndex(), 1);
    EXPECT_EQ(H.Tabs->TabBar()->currentIndex(), 1);
    H.Allow = true;
    H.Tabs->TabBar()->setCurrentIndex(0);
    EXPECT_EQ(H.Tabs->TabIndex(), 0);
    EXPECT_EQ(H.Asked.back(), 0);
}

TEST(TabSet, RebuildingTheListKeepsAValidIndexAndAsksNothing) {
    TTabHost H;
    H.Tabs->Tabs()->Add("A");
    H.Tabs->Tabs()->Add("B");
    H.Tabs->SetTabIndex(1);
    H.Asked.clear();
    H.Tabs->Tabs()->Delete(1);
    EXPECT_EQ(H.Tabs->TabIndex(), 0);
    H.Tabs->Tabs()->Clear();
    EXPECT_EQ(H.Tabs->TabIndex(), -1);
    EXPECT_EQ(H.Tabs->TabBar()->count(), 0);
    H.Tabs->Tabs()->Add("C");
    EXPECT_EQ(H.Tabs->TabIndex(), -1);
    EXPECT_TRUE(H.Asked.empty());
}

}  // namespace
