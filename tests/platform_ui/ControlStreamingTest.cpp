// Controls in component streams: the cool bar's bands.
#include <gtest/gtest.h>

#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/CoolBar.h"
#include "platform/widgets/StdCtrls.h"

namespace {

TEST(CoolBar, BandsFollowTheChildrenAndAutoSizeFitsThem) {
    TCoolBar Bar;
    Bar.SetBounds(0, 0, 300, 75);
    Bar.SetAutoSize(true);
    auto* Tools = new TToolBar(&Bar);
    Tools->SetParent(&Bar);
    auto* Panel = new TPanel(&Bar);
    Panel->SetParent(&Bar);
    EXPECT_EQ(Tools->BoundsRect(), TRect(0, 0, 300, 29));
    EXPECT_EQ(Panel->BoundsRect(), TRect(0, 29, 300, 70));
    EXPECT_EQ(Bar.Height(), 70);
    Bar.SetWidth(400);
    EXPECT_EQ(Panel->Width(), 400) << "bands are as wide as the bar";
    delete Tools;
    EXPECT_EQ(Panel->BoundsRect(), TRect(0, 0, 400, 41));
    EXPECT_EQ(Bar.Height(), 41);

    Bar.SetVertical(true);
    Panel->SetWidth(96);
    EXPECT_EQ(Panel->BoundsRect(), TRect(0, 0, 96, 41));
    EXPECT_EQ(Bar.Width(), 96);
}

}  // namespace
