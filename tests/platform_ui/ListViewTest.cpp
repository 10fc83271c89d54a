// TListView in report style: columns and their width limits, automatic-width columns sharing the
// client width, items with sub-items and images, selection and its events.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "platform/widgets/Bitmap.h"
#include "platform/widgets/ImgList.h"
#include "platform/widgets/ListView.h"
#include "tests/support/TestUtil.h"

namespace {
// Checks that a TListView and the QTreeWidget beneath it stay in step: columns, items, images and
// selection are changed through the list view, and the outcome is read both from its own
// properties and from TreeWidget(). The helpers build a view in report style, add columns, and
// turn all widths into one string that can be compared. Each test creates its own owner component,
// so no view is shared between tests. The tests of automatic widths measure the frame first,
// because the columns share the client width and not the outer width of the control.
TListView* ReportView(TComponent* Owner) {
    auto* View = new TListView(Owner);
    View->SetViewStyle(vsReport);
    return View;
}

// The width is set before AutoSize, so an automatic column starts from it and then takes its
// share: one added at 50 beside a fixed 60 in a client width of 200 ends at 140.
TListColumn* AddColumn(TListView& View, const QString& Caption, Integer Width, bool AutoSize = false) {
    TListColumn* Column = View.Columns()->Add();
    Column->SetCaption(Caption);
    Column->SetWidth(Width);
    Column->SetAutoSize(AutoSize);
    return Column;
}

// Joins the stored widths with blanks and adds the header's own figure where it differs, so one
// comparison catches both a wrong width and a header out of step. A column stored as 60 but drawn
// at 55 would read "60(shown 55)".
std::string Widths(const TListView& View) {
    std::string S;
    for (int I = 0; I < View.Columns()->Count(); ++I) {
        const int Shown = View.TreeWidget()->header()->sectionSize(I);
        S += (S.empty() ? "" : " ") + std::to_string(View.Columns()->Items(I)->Width());
        if (Shown != View.Columns()->Items(I)->Width()) {
            S += "(shown " + std::to_string(Shown) + ")";
        }
    }
    return S;
}
}  // namespace

TEST(ListViewTest, ItemsShowCaptionAndSubItemsInTheColumns) {
    TComponent Owner;
    TListView* View = ReportView(&Owner);
    AddColumn(*View, "Mensagem", 120);
    AddColumn(*View, "A", 40);
    AddColumn(*View, "B", 40);
    QTreeWidget* Tree = View->TreeWidget();
    ASSERT_EQ(Tree->columnCount(), 3);
    EXPECT_EQ(Tree->headerItem()->text(1), "A");
    EXPECT_FALSE(Tree->isHeaderHidden());

    TListItem* First = View->Items()->Add();
    First->SetCaption("um");
    // The caption fills column 0 and the sub-items follow from column 1, so "x" lands under A and
    // "y" under B.
    First->SubItems()->Add("x");
    First->SubItems()->Add("y");
    TListItem* Third = View->Items()->Add();
    Third->SetCaption("tres");
    // Goes in between the two others, which moves "tres" from index 1 to 2; the index is checked
    // through the item pointer taken before the insertion.
    TListItem* Second = View->Items()->Insert(1);
    Second->SetCaption("dois");
    EXPECT_EQ(View->Items()->Count(), 3);
    EXPECT_EQ(Tree->topLevelItem(1)->text(0), "dois");
    EXPECT_EQ(Tree->topLevelItem(0)->text(2), "y");
    EXPECT_EQ(Third->Index(), 2);
    EXPECT_EQ(View->Items()->IndexOf(Second), 1);

    // Sub-items close up after a removal: "y" moves from column 2 to column 1.
    First->SubItems()->Delete(0);
    EXPECT_EQ(Tree->topLevelItem(0)->text(1), "y");
    EXPECT_EQ(Tree->topLevelItem(0)->text(2), "") << "a removed sub-item leaves its column empty";

    Second->Delete();
    EXPECT_EQ(View->Items()->Count(), 2);
    EXPECT_EQ(Tree->topLevelItemCount(), 2);
    EXPECT_EQ(View->Items()->Item(1), Third);
    // Two items are left, so 2 is one past the last item, and 3 is one past the place where a new
    // item could be appended.
    EXPECT_THROW(View->Items()->Item(2), EListError);
    EXPECT_THROW(View->Items()->Insert(3), EListError);

    View->Items()->Clear();
    EXPECT_EQ(View->Items()->Count(), 0);
    EXPECT_EQ(Tree->topLevelItemCount(), 0);
}

TEST(ListViewTest, ColumnWidthStaysWithinItsLimits) {
    struct Case {
        Integer Min, Max, Set, Expected;
    };
    const Case Cases[] = {
        {0, 0, 70, 70},    // no limits
        {30, 0, 10, 30},   // raised to the minimum
        {0, 60, 90, 60},   // lowered to the maximum
        {30, 60, 45, 45},  // within
        {50, 40, 10, 50},  // a maximum below the minimum: the minimum wins
    };
    for (const Case& C : Cases) {
        TComponent Owner;
        TListView* View = ReportView(&Owner);
        TListColumn* Column = AddColumn(*View, "C", 50);
        // The limits are in place before SetWidth, so that call has to apply them: with a minimum
        // of 30 and no maximum, asking for 10 gives 30.
        Column->SetMinWidth(C.Min);
        Column->SetMaxWidth(C.Max);
        Column->SetWidth(C.Set);
        EXPECT_EQ(Column->Width(), C.Expected) << C.Min << ".." << C.Max << " set " << C.Set;
        EXPECT_EQ(View->TreeWidget()->header()->sectionSize(0), C.Expected) << C.Min << ".." << C.Max;
    }

    TComponent Owner;
    TListView* View = ReportView(&Owner);
    TListColumn* Column = AddColumn(*View, "C", 200);
    Column->SetMaxWidth(80);
    EXPECT_EQ(Column->Width(), 80) << "a new limit applies to the width at once";

    TListItem* Item = View->Items()->Add();
    Item->SetCaption("um texto bem mais largo que a coluna estreita");
    // The maximum of 80 has to go first; it would hold the measured width at 80, and the text
    // could not be seen to widen the column.
    Column->SetMaxWidth(0);
    Column->SetWidth(-1);
    EXPECT_GT(Column->Width(), 80) << "-1 sizes the column to its texts";
    EXPECT_EQ(View->TreeWidget()->header()->sectionSize(0), Column->Width());
}

// The two automatic columns split what the fixed one leaves. 101 is 50 each with 1 over, which
// goes to A: 51 and 50. If B insists on 80, A gets 101 - 80 = 21; if A stops at 30, B gets 71.
// With both limits, 10 and 80, the remaining 11 pixels stay unused.
TEST(ListViewTest, AutoSizeColumnsShareTheFreeClientWidth) {
    struct Case {
        const char* What;
        Integer Free;          // client width left by the fixed column
        Integer MinB, MaxA;    // limits of the two automatic columns (0: none)
        const char* Expected;  // fixed, A, B
    };
    const Case Cases[] = {
        {"the first takes the remainder", 101, 0, 0, "60 51 50"},
        {"even share", 100, 0, 0, "60 50 50"},
        {"a minimum refuses its share, the other takes the rest", 101, 80, 0, "60 21 80"},
        {"a maximum refuses its share, the other takes the rest", 101, 0, 30, "60 30 71"},
        {"both refuse", 101, 80, 10, "60 10 80"},
    };
    for (const Case& C : Cases) {
        TComponent Owner;
        TListView* View = ReportView(&Owner);
        AddColumn(*View, "Fixa", 60);
        TListColumn* A = AddColumn(*View, "A", 50, true);
        TListColumn* B = AddColumn(*View, "B", 50, true);
        A->SetMaxWidth(C.MaxA);
        B->SetMinWidth(C.MinB);
        // The part of the outer width that the client area does not get. Adding it back gives
        // exactly the client width wanted, whatever border the style draws; the assertion below
        // confirms this before the columns are compared.
        const Integer Frame = View->Width() - View->ClientWidth();
        View->SetWidth(Frame + 60 + C.Free);
        ASSERT_EQ(View->ClientWidth(), 60 + C.Free) << C.What;
        EXPECT_EQ(Widths(*View), C.Expected) << C.What;
    }
}

// The automatic column is worked out again after each change. Of 200 it gets 200 - 60 = 140, then
// 100 when the fixed one grows to 100, all 200 when that one is deleted, and 170 when a new one of
// 30 is added behind it.
TEST(ListViewTest, AutoSizeFollowsColumnChanges) {
    TComponent Owner;
    TListView* View = ReportView(&Owner);
    const Integer Frame = View->Width() - View->ClientWidth();
    View->SetWidth(Frame + 200);
    TListColumn* Fixed = AddColumn(*View, "Fixa", 60);
    AddColumn(*View, "Auto", 50, true);
    EXPECT_EQ(Widths(*View), "60 140");
    Fixed->SetWidth(100);
    EXPECT_EQ(Widths(*View), "100 100") << "a fixed column's new width is taken from the automatic one";
    View->Columns()->Delete(0);
    EXPECT_EQ(Widths(*View), "200");
    Fixed = AddColumn(*View, "Nova", 30);
    EXPECT_EQ(Widths(*View), "170 30");
}

TEST(ListViewTest, SelectingAnItemLeavesOnlyItSelectedAndTellsOnSelectItem) {
    TComponent Owner;
    TListView* View = ReportView(&Owner);
    AddColumn(*View, "C", 100);
    std::vector<TListItem*> Items;
    for (int I = 0; I < 3; ++I) {
        Items.push_back(View->Items()->Add());
    }
    std::vector<std::string> Events;
    // Writes each event as the item's index with "+" for selected or "-" for deselected, so the
    // order of events can be compared as well.
    View->OnSelectItem = [&](TObject*, TListItem* Item, bool Selected) {
        Events.push_back(std::to_string(Item->Index()) + (Selected ? "+" : "-"));
    };
    EXPECT_EQ(View->Selected(), nullptr);
    EXPECT_EQ(View->ItemIndex(), -1);

    Items[0]->SetSelected(true);
    // Without MultiSelect the earlier choice has to go first: "0-" comes before "2+".
    Items[2]->SetSelected(true);
    EXPECT_FALSE(Items[0]->Selected());
    EXPECT_TRUE(Items[2]->Selected());
    EXPECT_TRUE(Items[2]->Focused());
    EXPECT_EQ(View->Selected(), Items[2]);
    EXPECT_EQ(View->ItemIndex(), 2);
    EXPECT_EQ(View->SelCount(), 1);
    EXPECT_EQ(Events, (std::vector<std::string>{"0+", "0-", "2+"}));

    Events.clear();
    // Selecting by index tells the same events as selecting the item, and so does clearing with a
    // null item: "2-", "1+", then "1-".
    View->SetItemIndex(1);
    EXPECT_EQ(View->Selected(), Items[1]);
    View->SetSelected(nullptr);
    EXPECT_EQ(View->SelCount(), 0);
    EXPECT_EQ(Events, (std::vector<std::string>{"2-", "1+", "1-"}));

    // Nothing is selected at this point, so a count of 2 can only come from the two items selected
    // next.
    View->SetMultiSelect(true);
    Items[0]->SetSelected(true);
    Items[1]->SetSelected(true);
    EXPECT_EQ(View->SelCount(), 2) << "MultiSelect keeps the others";
    // The remaining items move up by one, but Items[1] still names the same item, now at index 0.
    Items[0]->Delete();
    EXPECT_EQ(View->Selected(), Items[1]) << "deleting a selected item leaves the rest";
    View->Items()->Clear();
    EXPECT_EQ(View->Selected(), nullptr);
}

TEST(ListViewTest, ImageIndexPicksTheSmallImage) {
    TComponent Owner;
    TListView* View = ReportView(&Owner);
    AddColumn(*View, "C", 100);
    auto* Images = new TImageList(&Owner);
    TBitmap Strip;
    // Cut into 16 by 16 pieces, the strip gives the indexes 0 and 1: the first item's 1 has an
    // image, the second item's 9 has none.
    Strip.SetSize(32, 16);  // two images
    Images->AddMasked(&Strip, clNone);
    TListItem* Shown = View->Items()->Add();
    // Set while the view has no image list; the index waits, and the icon appears once
    // SetSmallImages supplies one.
    Shown->SetImageIndex(1);
    TListItem* Outside = View->Items()->Add();
    Outside->SetImageIndex(9);
    EXPECT_TRUE(View->TreeWidget()->topLevelItem(0)->icon(0).isNull()) << "no image list yet";
    View->SetSmallImages(Images);
    EXPECT_FALSE(View->TreeWidget()->topLevelItem(0)->icon(0).isNull());
    EXPECT_TRUE(View->TreeWidget()->topLevelItem(1)->icon(0).isNull()) << "index out of the list";
    EXPECT_EQ(Outside->ImageIndex(), 9) << "the index is kept";
    // The view still refers to the list here. It has to drop the reference and the icons by
    // itself, or SmallImages would return a pointer to a deleted object.
    delete Images;
    EXPECT_EQ(View->SmallImages(), nullptr);
    EXPECT_TRUE(View->TreeWidget()->topLevelItem(0)->icon(0).isNull());
}

TEST(ListViewTest, UpdatesShowOnceTheLastEndUpdateCame) {
    TComponent Owner;
    TListView* View = ReportView(&Owner);
    // The calls are counted: after two BeginUpdate, the first EndUpdate leaves the tree frozen and
    // only the second turns its updates on again.
    View->Items()->BeginUpdate();
    View->Items()->BeginUpdate();
    View->Items()->Add()->SetCaption("a");
    View->Items()->EndUpdate();
    EXPECT_FALSE(View->TreeWidget()->updatesEnabled());
    View->Items()->EndUpdate();
    EXPECT_TRUE(View->TreeWidget()->updatesEnabled());
    EXPECT_EQ(View->Items()->Count(), 1);
}

TEST(ListViewTest, OtherViewStylesShowOneColumnWithoutHeader) {
    TComponent Owner;
    // Built without the ReportView helper so that the view keeps the style it starts with, vsIcon.
    auto* View = new TListView(&Owner);
    AddColumn(*View, "A", 40);
    AddColumn(*View, "B", 40);
    EXPECT_EQ(View->ViewStyle(), vsIcon);
    EXPECT_TRUE(View->TreeWidget()->isHeaderHidden());
    EXPECT_EQ(View->TreeWidget()->columnCount(), 1);
    // Both columns were added under the icon style and only left out of the tree, so changing the
    // style brings them back without adding them again.
    View->SetViewStyle(vsReport);
    EXPECT_FALSE(View->TreeWidget()->isHeaderHidden());
    EXPECT_EQ(View->TreeWidget()->columnCount(), 2);
    View->SetShowColumnHeaders(false);
    EXPECT_TRUE(View->TreeWidget()->isHeaderHidden());
}
