// The shadow box: its bounds around the followed control, following moves, parent changes and
// visibility, either side freed first, and the picture it paints.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <memory>

#include "platform/widgets/Forms.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/nShadowBox_U.h"

namespace {

// A shown form with a panel and a followed control at (100, 50), 80 x 25.
class ShadowBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 400, 300);
        Panel = new TPanel(Form.get());
        Panel->SetParent(Form.get());
        Panel->SetBounds(200, 150, 150, 100);
        Followed = new TPanel(Form.get());
        Followed->SetParent(Form.get());
        Followed->SetBounds(100, 50, 80, 25);
        Form->Show();
        QApplication::processEvents();
    }
    TnShadowBox* NewBox(const TnBorderHeight& Borders) {
        auto* Box = new TnShadowBox(Form.get());
        Box->SetBorderHeight(Borders)->SetBorderWeight(180)->SetControl(Followed);
        return Box;
    }
    std::unique_ptr<TForm> Form;
    TPanel* Panel = nullptr;
    TPanel* Followed = nullptr;
};

int SiblingIndex(const QWidget* W) {
    return static_cast<int>(W->parentWidget()->children().indexOf(const_cast<QWidget*>(W)));
}

}  // namespace

TEST_F(ShadowBoxTest, BoundsReachTheBordersBeyondTheControl) {
    struct Case {
        TnBorderHeight Borders;  // right, top, left, bottom
        TRect Expected;          // left, top, width, height
    };
    const Case Cases[] = {
        {{5, 5, 5, 5}, {95, 45, 90, 35}},
        {{5, 5, 0, 5}, {100, 45, 85, 35}},  // no left border: the right one counts once
        {{5, 0, 5, 5}, {95, 50, 90, 30}},   // no top border: the bottom one counts once
        {{8, 8, 8, 8}, {92, 42, 96, 41}},
        {{0, 0, 0, 0}, {100, 50, 80, 25}},
    };
    for (const Case& C : Cases) {
        auto* Box = NewBox(C.Borders);
        const TRect Got(Box->Left(), Box->Top(), Box->Width(), Box->Height());
        EXPECT_EQ(Got, C.Expected) << C.Borders.Right << "," << C.Borders.Top << "," << C.Borders.Left << ","
                                   << C.Borders.Bottom;
        delete Box;
    }
}

TEST_F(ShadowBoxTest, NewBoxHasThePlatformDefaultsAndSettersOnlyStore) {
    IShadowBox* Intf = TnShadowBox::New(Form.get());
    auto* Box = dynamic_cast<TnShadowBox*>(Intf);
    ASSERT_NE(Box, nullptr);
    EXPECT_EQ(Box->Owner(), Form.get());
    EXPECT_EQ(Box->BorderHeight(), (TnBorderHeight{8, 8, 8, 8}));
    EXPECT_EQ(Box->BorderType(), btDegrade);
    EXPECT_EQ(Box->BorderWeight(), 150);
    EXPECT_EQ(Box->Control(), nullptr);

    Intf->SetControl(Followed);
    const TRect Before = Box->BoundsRect();
    // Chained setters store and return the same interface, without moving the box.
    EXPECT_EQ(Intf->SetBorderHeight({1, 2, 3, 4})->SetBorderType(btSolida)->SetBorderWeight(90), Intf);
    EXPECT_EQ(Box->BoundsRect(), Before);
    EXPECT_EQ(Box->BorderType(), btSolida);
    Intf->SetBorderType(btNone);  // not a shape: ignored
    EXPECT_EQ(Box->BorderType(), btSolida);
    Intf->SetControl(Box);  // itself: ignored
    EXPECT_EQ(Box->Control(), Followed);
    // The next move takes the new borders.
    Followed->SetLeft(110);
    EXPECT_EQ(Box->BoundsRect(), rtl::Bounds(107, 48, 80 + 1 * 2, 25 + 4 * 2));
    delete Box;
}

TEST_F(ShadowBoxTest, FollowsMovesParentAndVisibilityStackedUnderTheControl) {
    auto* Box = NewBox({5, 5, 5, 5});
    ASSERT_NE(Box->Widget(), nullptr);
    EXPECT_EQ(Box->Parent(), Form.get());
    EXPECT_TRUE(Box->Widget()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(SiblingIndex(Box->Widget()) + 1, SiblingIndex(Followed->Widget()));

    Followed->SetBounds(20, 30, 60, 20);
    EXPECT_EQ(Box->BoundsRect(), rtl::Bounds(15, 25, 70, 30));
    EXPECT_EQ(Box->Widget()->geometry(), QRect(15, 25, 70, 30));

    Followed->SetParent(Panel);
    EXPECT_EQ(Box->Parent(), Panel);
    EXPECT_EQ(Box->Widget()->parentWidget(), Panel->Widget());
    EXPECT_EQ(SiblingIndex(Box->Widget()) + 1, SiblingIndex(Followed->Widget()));
    Followed->SetLeft(40);
    EXPECT_EQ(Box->Left(), 35);

    Followed->Hide();
    EXPECT_FALSE(Box->Visible());
    EXPECT_FALSE(Box->Widget()->isVisible());
    Followed->Show();
    EXPECT_TRUE(Box->Visible());
    EXPECT_TRUE(Box->Widget()->isVisible());

    // Following another control lets the first one go.
    auto* Other = new TPanel(Form.get());
    Other->SetParent(Form.get());
    Other->SetBounds(10, 200, 50, 20);
    Box->SetControl(Other);
    EXPECT_EQ(Box->Parent(), Form.get());
    EXPECT_EQ(Box->BoundsRect(), rtl::Bounds(5, 195, 60, 30));
    Followed->SetLeft(0);
    Followed->Hide();
    EXPECT_EQ(Box->BoundsRect(), rtl::Bounds(5, 195, 60, 30));
    EXPECT_TRUE(Box->Visible());
    delete Box;
}

TEST_F(ShadowBoxTest, EitherSideMayGoFirst) {
    {
        // The control goes: the box forgets it and stays usable.
        auto* Box = NewBox({5, 5, 5, 5});
        delete Followed;
        Followed = nullptr;
        EXPECT_EQ(Box->Control(), nullptr);
        Box->SetBorderWeight(10);
        delete Box;
    }
    {
        // The box goes (taken from behind its interface): the control moves and hides freely.
        auto* Control = new TPanel(Form.get());
        Control->SetParent(Form.get());
        IShadowBox* Intf = TnShadowBox::New(Form.get());
        Intf->SetControl(Control);
        delete dynamic_cast<TnShadowBox*>(Intf);
        Control->SetBounds(1, 2, 3, 4);
        Control->SetParent(Panel);
        Control->Hide();
        delete Control;
    }
    {
        // Owner and control's parent freed together, in whatever order they come.
        auto Other = std::make_unique<TForm>(nullptr);
        auto* Control = new TPanel(Other.get());
        Control->SetParent(Other.get());
        auto* Box = new TnShadowBox(Other.get());
        Box->SetControl(Control);
        Other.reset();
    }
}

TEST_F(ShadowBoxTest, PaintsABlurredGreyPremultipliedByItsAlpha) {
    auto* Box = NewBox({5, 5, 5, 5});
    struct Case {
        TBorderTypeSB Type;
        Integer Weight;
        int CentreGrey;  // expected grey at the centre (alpha 255 there)
    };
    const Case Cases[] = {
        {btDegrade, 180, 180}, {btSolida, 180, 180}, {btDegrade, 256 + 100, 100},  // low 8 bits only
    };
    for (const Case& C : Cases) {
        Box->SetBorderType(C.Type)->SetBorderWeight(C.Weight);
        const QImage Image = Box->ShadowImage();
        ASSERT_EQ(Image.size(), QSize(90, 35));
        const QRgb Centre = Image.pixel(45, 17);
        EXPECT_EQ(qAlpha(Centre), 255) << C.Type;
        EXPECT_EQ(qRed(Centre), C.CentreGrey) << C.Type;
        const int Weight = C.Weight & 0xFF;
        for (int Y = 0; Y < Image.height(); ++Y) {
            for (int X = 0; X < Image.width(); ++X) {
                const QRgb P = Image.pixel(X, Y);
                ASSERT_EQ(qRed(P), Weight * qAlpha(P) / 255) << X << "," << Y << " type " << C.Type;
                ASSERT_EQ(qGreen(P), qRed(P));
                ASSERT_EQ(qBlue(P), qRed(P));
            }
        }
        if (C.Type == btDegrade) {
            // Outside the rounded shape the shadow fades out.
            EXPECT_LE(qAlpha(Image.pixel(0, 0)), 2);
            EXPECT_LT(qAlpha(Image.pixel(3, 17)), qAlpha(Image.pixel(6, 17)));
        } else {
            EXPECT_EQ(qAlpha(Image.pixel(0, 0)), 255);
        }
    }
    // On the screen the shadow darkens the parent beside the control.
    Box->SetBorderType(btDegrade)->SetBorderWeight(0);
    QApplication::processEvents();
    const QImage Shot = Form->Widget()->grab().toImage();
    const QColor Background = Shot.pixelColor(300, 20);
    const QColor Beside = Shot.pixelColor(97, 62);
    EXPECT_LT(Beside.red(), Background.red());
    delete Box;
}

TEST(ShadowBoxHidden, MovesMadeBeforeTheFormShowsReachTheBoxWhenItShows) {
    TForm Form;
    Form.SetBounds(0, 0, 300, 200);
    auto* Followed = new TPanel(&Form);
    Followed->SetParent(&Form);
    auto* Box = new TnShadowBox(&Form);
    Box->SetBorderHeight({5, 5, 5, 5});
    Box->SetControl(Followed);
    Followed->SetBounds(100, 50, 80, 25);
    Followed->Hide();
    EXPECT_FALSE(Box->Visible());
    Followed->Show();
    Form.Show();
    QApplication::processEvents();
    EXPECT_TRUE(Box->Visible());
    EXPECT_EQ(Box->BoundsRect(), rtl::Bounds(95, 45, 90, 35));
}
