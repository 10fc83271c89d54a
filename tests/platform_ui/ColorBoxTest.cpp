// The colour box: its lists by style, the selection kept across a new style, custom colours.
#include <gtest/gtest.h>

#include <QComboBox>

#include "platform/widgets/ColorBox.h"
#include "platform/widgets/Forms.h"

TEST(ColorBox, ListsTheStylesColoursAndKeepsOrAddsTheSelectedOne) {
    TForm Form(nullptr);
    auto* Caixa = new TColorBox(&Form);
    Caixa->SetParent(&Form);
    Caixa->SetColorStyle({cbStandardColors, cbPrettyNames});
    ASSERT_EQ(Caixa->ColorCount(), 16);
    EXPECT_EQ(Caixa->ColorNames(0).toStdString(), "Black");
    EXPECT_EQ(Caixa->Selected(), clBlack) << "the first colour at first";
    Caixa->SetSelected(clRed);
    EXPECT_EQ(Caixa->ColorNames(Caixa->ItemIndex()).toStdString(), "Red");

    // A new style lists again and keeps the colour chosen.
    Caixa->SetNoneColorColor(clWhite);
    Caixa->SetColorStyle({cbIncludeNone, cbStandardColors, cbExtendedColors});
    EXPECT_EQ(Caixa->ColorCount(), 21);
    EXPECT_EQ(Caixa->ColorNames(0).toStdString(), "clNone");
    EXPECT_EQ(Caixa->ColorNames(20).toStdString(), "clMedGray");
    EXPECT_EQ(Caixa->Selected(), clRed);

    // A colour the list lacks becomes a custom item.
    Caixa->SetSelected(static_cast<TColor>(0x123456));
    EXPECT_EQ(Caixa->ColorCount(), 22);
    EXPECT_EQ(Caixa->ColorNames(21).toStdString(), "$00123456");
    EXPECT_EQ(Caixa->Selected(), static_cast<TColor>(0x123456));
    EXPECT_EQ(Caixa->ComboBox()->count(), 22);
    EXPECT_EQ(Caixa->Colors(99), clNone);
}
