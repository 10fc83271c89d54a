// TOutline: items numbered depth first from 1 with index 0 as the root, levels, the tree widget
// that shows them, Lines with tab indentation, deleting with children, selection and expansion.
#include <gtest/gtest.h>

#include <QTreeWidget>
#include <algorithm>
#include <string>
#include <vector>

#include "platform/widgets/Outline.h"

namespace {

// "text/level" per item, in index order.
std::string Dump(const TOutline& Outline) {
    std::string Result;
    for (Integer I = 1; I <= Outline.ItemCount(); ++I) {
        const TOutlineNode* Node = Outline.Items(I);
        if (!Result.empty()) {
            Result += " ";
        }
        Result += Node->Text().toStdString() + "/" + std::to_string(Node->Level());
        EXPECT_EQ(Node->Index(), I) << Node->Text().toStdString();
    }
    return Result;
}

}  // namespace

TEST(Outline, AddAddChildAndInsertNumberItemsDepthFirst) {
    TOutline Outline;
    EXPECT_EQ(Outline.Add(0, "CLIENTE"), 1);
    EXPECT_EQ(Outline.Add(0, "PEDIDO"), 2);
    // A child of the first item comes before PEDIDO, which moves on to 3.
    EXPECT_EQ(Outline.AddChild(1, "CODIGO"), 2);
    EXPECT_EQ(Outline.Add(2, "NOME"), 3);  // a sibling of CODIGO, after it
    EXPECT_EQ(Outline.AddChild(0, "ITEM"), 5);
    EXPECT_EQ(Outline.Insert(4, "PRODUTO"), 4);  // before PEDIDO, at its level
    EXPECT_EQ(Outline.Insert(3, "CIDADE"), 3);   // before NOME, at level 2
    EXPECT_EQ(Dump(Outline), "CLIENTE/1 CODIGO/2 CIDADE/2 NOME/2 PRODUTO/1 PEDIDO/1 ITEM/1");
    EXPECT_EQ(Outline.Items(3)->Parent(), Outline.Items(1));
    EXPECT_EQ(Outline.Items(1)->Parent(), nullptr);
    EXPECT_EQ(Outline.Items(4)->FullPath().toStdString(), "CLIENTE\\NOME");
    EXPECT_EQ(Outline.GetTextItem("PEDIDO"), 6);
    EXPECT_EQ(Outline.GetTextItem("pedido"), 0);

    // The tree widget shows the same structure.
    QTreeWidget* Tree = Outline.TreeWidget();
    ASSERT_EQ(Tree->topLevelItemCount(), 4);
    EXPECT_EQ(Tree->topLevelItem(0)->childCount(), 3);
    EXPECT_EQ(Tree->topLevelItem(0)->child(1)->text(0).toStdString(), "CIDADE");
    EXPECT_EQ(Tree->topLevelItem(3)->text(0).toStdString(), "ITEM");
}

TEST(Outline, DeleteTakesTheChildrenAndRenumbers) {
    TOutline Outline;
    Outline.Add(0, "A");
    Outline.AddChild(1, "A1");
    Outline.AddChild(2, "A11");
    Outline.Add(0, "B");
    Outline.Delete(1);
    EXPECT_EQ(Dump(Outline), "B/1");
    EXPECT_EQ(Outline.TreeWidget()->topLevelItemCount(), 1);
    Outline.Clear();
    EXPECT_EQ(Outline.ItemCount(), 0);
    EXPECT_EQ(Outline.TreeWidget()->topLevelItemCount(), 0);
}

TEST(Outline, BadIndexesRaise) {
    TOutline Outline;
    Outline.Add(0, "A");
    for (const Integer Index : {-1, 0, 2}) {
        EXPECT_THROW(Outline.Items(Index), EOutlineError) << Index;
        EXPECT_THROW(Outline.Delete(Index), EOutlineError) << Index;
    }
    EXPECT_THROW(Outline.AddChild(2, "x"), EOutlineError);
    EXPECT_THROW(Outline.SetSelectedItem(5), EOutlineError);
    EXPECT_EQ(Outline.ItemCount(), 1);
}

TEST(Outline, LinesReadAndWriteLevelsAsTabs) {
    TOutline Outline;
    Outline.Lines()->SetText("A\r\n\tA1\r\n\t\tA11\r\n\t\t\t\tdeep\r\nB\r\n\tB1\r\n");
    // A line more than one level below the last item goes just one level below it.
    EXPECT_EQ(Dump(Outline), "A/1 A1/2 A11/3 deep/4 B/1 B1/2");
    EXPECT_EQ(Outline.Lines()->Text().toStdString(), "A\r\n\tA1\r\n\t\tA11\r\n\t\t\tdeep\r\nB\r\n\tB1\r\n");
    Outline.Lines()->Delete(1);          // A1 with what is below it
    Outline.Lines()->Insert(1, "\tB0");  // before B, at its level
    Outline.Lines()->Put(0, "\tZ");
    EXPECT_EQ(Dump(Outline), "Z/1 B0/1 B/1 B1/2");
}

TEST(Outline, SelectionExpandsTheParentsAndExpansionFiresEvents) {
    TOutline Outline;
    Outline.Add(0, "A");
    Outline.AddChild(1, "A1");
    Outline.AddChild(2, "A11");
    std::vector<std::string> Events;
    Outline.OnExpand = [&](TObject*, Integer Index) { Events.push_back("+" + std::to_string(Index)); };
    Outline.OnCollapse = [&](TObject*, Integer Index) { Events.push_back("-" + std::to_string(Index)); };
    EXPECT_EQ(Outline.SelectedItem(), 0);
    EXPECT_FALSE(Outline.Items(3)->IsVisible());

    Outline.SetSelectedItem(3);
    EXPECT_EQ(Outline.SelectedItem(), 3);
    EXPECT_TRUE(Outline.Items(3)->IsVisible());
    EXPECT_TRUE(Outline.Items(1)->Expanded());
    EXPECT_FALSE(Outline.Items(3)->Expanded());

    Outline.Items(1)->Collapse();
    EXPECT_FALSE(Outline.Items(3)->IsVisible());
    Outline.SetSelectedItem(0);
    EXPECT_EQ(Outline.SelectedItem(), 0);
    ASSERT_GE(Events.size(), 1u);
    EXPECT_EQ(Events.back(), "-1");
    EXPECT_NE(std::find(Events.begin(), Events.end(), "+1"), Events.end());
}
