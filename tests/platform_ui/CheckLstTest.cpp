// TCheckListBox: check states by code and by the user's clicks, objects, sorting, enabled items.
#include <gtest/gtest.h>

#include <QListWidget>
#include <string>

#include "platform/widgets/CheckLst.h"

namespace {
// What the item view does when the user clicks a check box: moves Qt's state on.
void UserToggle(TCheckListBox& List, int Index) {
    // The change is made on the Qt item itself, so the list box hears of it from the widget and
    // not through SetState. PartiallyChecked is never asked for here, so a grayed state has to
    // come from the list box.
    QListWidgetItem* Item = List.ListWidget()->item(Index);
    Item->setCheckState(Item->checkState() == Qt::Unchecked ? Qt::Checked : Qt::Unchecked);
}
}  // namespace

TEST(CheckLstClicks, UserClicksCycleThePlatformsStatesAndFireOnClickCheck) {
    struct Case {
        bool AllowGrayed;
        // A digit is the numeric value of State. With grayed allowed they run 1, 2, 0, 1, a cycle
        // of three, so the fourth click is back where the first one ended.
        const char* States;  // after each of four clicks
    };
    for (const Case& C : {Case{false, "1010"}, Case{true, "1201"}}) {
        TCheckListBox List;
        List.SetAllowGrayed(C.AllowGrayed);
        List.Items()->Add("Caixa");
        int Checks = 0;
        List.OnClickCheck = [&](TObject*) { ++Checks; };
        std::string States;
        for (int I = 0; I < 4; ++I) {
            UserToggle(List, 0);
            States += char('0' + List.State(0));
            // What Qt shows is compared too, since the list box must overrule UserToggle when the
            // cycle reaches grayed.
            const Qt::CheckState Shown = List.ListWidget()->item(0)->checkState();
            EXPECT_EQ(Shown, List.State(0) == cbGrayed ? Qt::PartiallyChecked
                             : List.Checked(0)         ? Qt::Checked
                                                       : Qt::Unchecked);
        }
        EXPECT_EQ(States, C.States) << "AllowGrayed " << C.AllowGrayed;
        // One event for a click, even where the list box has to write another state back to the
        // item.
        EXPECT_EQ(Checks, 4);
    }
}

TEST(CheckLstCode, StatesSetByCodeShowAndFireNothing) {
    TCheckListBox List;
    TObject Data;
    List.Items()->AddObject("A", &Data);
    List.Items()->Add("B");
    int Events = 0;
    List.OnClickCheck = [&](TObject*) { ++Events; };
    List.OnClick = [&](TObject*) { ++Events; };
    List.SetChecked(1, true);
    List.SetState(0, cbGrayed);
    List.SetItemIndex(1);
    EXPECT_EQ(Events, 0);
    EXPECT_TRUE(List.Checked(1));
    EXPECT_FALSE(List.Checked(0));
    EXPECT_EQ(List.State(0), cbGrayed);
    EXPECT_EQ(List.ListWidget()->item(0)->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(List.Items()->Objects(0), &Data);
    EXPECT_EQ(List.ItemIndex(), 1);
    // Qt reports a new text with the same itemChanged signal as a new check state, so the two have
    // to be told apart.
    List.Items()->Put(1, "Bê");  // a text change is not a click
    EXPECT_EQ(Events, 0);
    EXPECT_TRUE(List.Checked(1));
    List.SetItemEnabled(0, false);
    EXPECT_FALSE(List.ItemEnabled(0));
    EXPECT_TRUE(List.ItemEnabled(1));
    EXPECT_THROW(List.Checked(2), EListError);
    EXPECT_THROW(List.SetState(-1, cbChecked), EListError);
    EXPECT_THROW(List.Items()->Delete(2), EListError);
    // B moves from index 1 to 0 and takes its check along.
    List.Items()->Delete(0);
    EXPECT_TRUE(List.Checked(0));
}

TEST(CheckLstSorted, AddPlacesIgnoringCaseAndSortingKeepsStates) {
    TCheckListBox List;
    for (const char* S : {"pera", "Banana", "abacaxi"}) {
        List.Items()->Add(S);
    }
    List.SetChecked(0, true);  // pera
    List.SetSorted(true);
    EXPECT_EQ(List.Items()->CommaText().toStdString(), "abacaxi,Banana,pera");
    EXPECT_TRUE(List.Checked(2));
    // Add returns the sorted place: Caju goes in at 2, between Banana and pera. ABACAXI ties with
    // abacaxi, is still accepted, and lands after it at 1.
    EXPECT_EQ(List.Items()->Add("Caju"), 2);
    EXPECT_EQ(List.Items()->Add("zimbro"), 4);
    EXPECT_EQ(List.Items()->Add("ABACAXI"), 1);
    EXPECT_EQ(List.Items()->CommaText().toStdString(), "abacaxi,ABACAXI,Banana,Caju,pera,zimbro");
    // Caju pushed pera from 2 to 3 and ABACAXI pushed it to 4; its check went with it.
    EXPECT_TRUE(List.Checked(4));
    EXPECT_FALSE(List.Checked(1));
}

// The frame's border must not push a column past the view: all items shown in the columns asked,
// with no scroll bar taking a row's height; one column never scrolls sideways.
TEST(CheckLstLayout, ColumnsFitInsideTheFrameWithoutAScrollBar) {
    struct Case {
        int Columns;
        int Items;
        Qt::ScrollBarPolicy Expected;
    };
    for (const Case& C : {Case{0, 4, Qt::ScrollBarAlwaysOff}, Case{4, 8, Qt::ScrollBarAlwaysOff},
                          Case{4, 9, Qt::ScrollBarAsNeeded}}) {
        TCheckListBox List;
        for (int I = 0; I < C.Items; ++I) {
            List.Items()->Add(QStringLiteral("Item %1").arg(I));
        }
        List.SetItemHeight(13);
        List.SetColumns(C.Columns);
        // Room for two rows of 13 plus 4 for the border. Eight items fill the 4 by 2 cells, so a
        // ninth is what calls for scrolling.
        List.SetBounds(0, 0, 4 * 80, 2 * 13 + 4);
        QListWidget* W = List.ListWidget();
        EXPECT_EQ(W->horizontalScrollBarPolicy(), C.Expected) << C.Columns << " " << C.Items;
        // Columns 0 counts as one cell; multiplying by 0 would let the width check pass whatever
        // the grid is.
        const int Cells = C.Columns > 0 ? C.Columns : 1;
        EXPECT_LE(W->gridSize().width() * Cells, List.Width() - 2 * W->frameWidth());
    }
}
