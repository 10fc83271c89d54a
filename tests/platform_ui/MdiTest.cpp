// The MDI client: children in sub-windows, their order, the active one, and children leaving.
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <functional>
#include <memory>
#include <string>

#include "platform/widgets/Forms.h"
#include "platform/widgets/Mdi.h"

namespace {
class MdiTest : public ::testing::Test {
protected:
    MdiTest() {
        Main.SetBounds(0, 0, 600, 400);
        for (const char* Name : {"frmUm", "frmDois", "frmTres"}) {
            auto* Child = new TForm(&Main);
            Child->SetName(Name);
            Child->SetCaption(Name);
            rtl::AttachMDIChild(&Main, Child);
        }
        Client = rtl::FindMDIClient(&Main);
    }
    std::string Order() const {
        std::string S;
        for (Integer I = 0; I < Client->MDIChildCount(); ++I) {
            S += (S.empty() ? "" : " ") + Client->MDIChildren(I)->Name().toStdString();
        }
        return S;
    }
    TForm Main;
    TMdiClient* Client = nullptr;
};
}  // namespace

TEST_F(MdiTest, ChildrenLiveInSubWindowsFrontFirst) {
    ASSERT_NE(Client, nullptr);
    EXPECT_EQ(Client->Align(), alClient);
    EXPECT_EQ(Client->Width(), 600);
    EXPECT_EQ(Client->MdiArea()->subWindowList().size(), 3);
    EXPECT_EQ(Client->MDIChildCount(), 3);
    EXPECT_EQ(Order(), "frmTres frmDois frmUm");
    EXPECT_EQ(Client->ActiveMDIChild()->Name().toStdString(), "frmTres");
    EXPECT_EQ(Client->MdiArea()->subWindowList().first()->windowTitle().toStdString(), "frmUm");
    EXPECT_THROW(Client->MDIChildren(3), EListError);
    rtl::AttachMDIChild(&Main, Client->MDIChildren(0));  // again: no change
    EXPECT_EQ(Client->MDIChildCount(), 3);
}

TEST_F(MdiTest, ActivationMovesTheChildToTheFront) {
    struct Step {
        const char* What;
        std::function<void(TMdiClient*)> Do;
        const char* Active;
    };
    const Step Steps[] = {
        {"set active", [](TMdiClient* C) { C->SetActiveMDIChild(C->MDIChildren(2)); }, "frmUm"},
        {"next", [](TMdiClient* C) { C->Next(); }, "frmDois"},
        {"previous", [](TMdiClient* C) { C->Previous(); }, "frmUm"},
        {"cascade keeps it", [](TMdiClient* C) { C->Cascade(); }, "frmUm"},
        {"tile keeps it", [](TMdiClient* C) { C->Tile(); }, "frmUm"},
    };
    for (const Step& S : Steps) {
        S.Do(Client);
        ASSERT_NE(Client->ActiveMDIChild(), nullptr) << S.What;
        EXPECT_EQ(Client->ActiveMDIChild()->Name().toStdString(), S.Active) << S.What;
        EXPECT_EQ(Client->MDIChildren(0)->Name().toStdString(), S.Active) << S.What;
    }
}

TEST_F(MdiTest, ChildrenLeaveWhenFreedOrRemoved) {
    TCustomForm* Dois = Client->MDIChildren(1);
    delete Dois;
    EXPECT_EQ(Order(), "frmTres frmUm");
    EXPECT_EQ(Client->MdiArea()->subWindowList().size(), 2);
    TCustomForm* Um = Client->MDIChildren(1);
    Client->RemoveChild(Um);
    EXPECT_EQ(Order(), "frmTres");
    EXPECT_EQ(Client->MdiArea()->subWindowList().size(), 1);
    ASSERT_NE(Um->Widget(), nullptr);
    EXPECT_TRUE(Um->Widget()->isWindow());
}
