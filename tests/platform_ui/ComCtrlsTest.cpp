// TTreeView: building nodes, display order, moving nodes, selection and expansion through their
// events, by code and by the user.
#include <gtest/gtest.h>

#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/widgets/Bitmap.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/ImgList.h"

namespace {
// Every node in display order as "text/level", children in brackets of the shape.
std::string Shape(const TTreeView& Tree) {
    std::string S;
    // GetNext goes to a node's first child, then its next sibling, then on past its parent, and
    // gives null after the last node, so one loop covers the whole tree.
    for (TTreeNode* Node = Tree.Items()->GetFirstNode(); Node != nullptr; Node = Node->GetNext()) {
        S += (S.empty() ? "" : " ") + Node->Text().toStdString() + "/" + std::to_string(Node->Level());
    }
    return S;
}

// A [ A1 A2 [ A21 ] ] B C
struct TSampleTree {
    TSampleTree() {
        // The calls are out of display order on purpose of the shape: Add with a node appends at
        // that node's own level, so B becomes A's sibling, and AddChildFirst puts A1 ahead of the
        // A2 that is already there.
        A = Tree.Items()->Add(nullptr, "A");
        B = Tree.Items()->Add(A, "B");
        A2 = Tree.Items()->AddChild(A, "A2");
        A1 = Tree.Items()->AddChildFirst(A, "A1");
        A21 = Tree.Items()->AddChildObject(A2, "A21", &Tree);
        // Insert without a node to insert before appends at the top level, which puts C after B.
        C = Tree.Items()->Insert(nullptr, "C");
    }
    TTreeView Tree;
    TTreeNode *A, *B, *C, *A1, *A2, *A21;
};

// The sample tree is a plain struct mixed into the fixture, so tests name its nodes directly and
// can also build further trees as locals.
class ComCtrlsTreeTest : public ::testing::Test, public TSampleTree {};
}  // namespace

TEST_F(ComCtrlsTreeTest, NodesKnowTheirPlaceInDisplayOrder) {
    EXPECT_EQ(Shape(Tree), "A/0 A1/1 A2/1 A21/2 B/0 C/0");
    EXPECT_EQ(Tree.Items()->Count(), 6);
    // Item counts through the whole tree in display order: A is 0, A1 is 1, A2 is 2, A21 is 3.
    // With six nodes the last valid index is 5.
    EXPECT_EQ(Tree.Items()->Item(3), A21);
    EXPECT_THROW(Tree.Items()->Item(6), ETreeViewError);
    // A node's Count takes in its direct children and leaves out A21, which is a grandchild; Index
    // is likewise the place among siblings.
    EXPECT_EQ(A->Count(), 2);
    EXPECT_EQ(A->Item(1), A2);
    EXPECT_EQ(A2->Index(), 1);
    EXPECT_EQ(B->Index(), 1);
    EXPECT_EQ(A21->Parent(), A2);
    EXPECT_EQ(A->Parent(), nullptr);
    EXPECT_EQ(A21->Data(), &Tree);
    EXPECT_EQ(A->getFirstChild(), A1);
    EXPECT_EQ(A1->getNextSibling(), A2);
    EXPECT_EQ(A2->getNextSibling(), nullptr);
    EXPECT_EQ(B->getPrevSibling(), A);
    // GetPrev is display order backwards: from B it goes to the deepest last node under A, and
    // from a first child to its parent.
    EXPECT_EQ(B->GetPrev(), A21);
    EXPECT_EQ(A1->GetPrev(), A);
    EXPECT_TRUE(A->HasChildren());
    EXPECT_FALSE(B->HasChildren());
    // HasChildren can be set by hand on a node that has no child nodes.
    B->SetHasChildren(true);
    EXPECT_TRUE(B->HasChildren());
    EXPECT_TRUE(A21->HasAsParent(A));
    EXPECT_FALSE(A->HasAsParent(A21));
    EXPECT_EQ(A1->ImageIndex(), -1);
    // AddFirst takes the given node as a sibling, so Z goes to the front of A's level and the top
    // level holds Z, A, B and C.
    Tree.Items()->AddFirst(A, "Z");
    EXPECT_EQ(Tree.Items()->GetFirstNode()->Text().toStdString(), "Z");
    EXPECT_EQ(Tree.TreeWidget()->topLevelItemCount(), 4);
}

TEST_F(ComCtrlsTreeTest, MoveToPlacesTheNodeWithItsChildren) {
    struct Case {
        const char* What;
        std::function<void(TSampleTree&)> Move;
        const char* Shape;
    };
    // naAdd and naAddFirst place the node last or first among the target's siblings, naAddChild
    // and naAddChildFirst last or first among its children, and naInsert right before the target.
    // The later sibling case guards the index: with A taken out, C drops from 2 to 1, and
    // inserting at the old 2 would give B C A instead of B A C.
    const Case Cases[] = {
        {"naAdd", [](TSampleTree& T) { T.A2->MoveTo(T.B, naAdd); }, "A/0 A1/1 B/0 C/0 A2/0 A21/1"},
        {"naAddFirst", [](TSampleTree& T) { T.C->MoveTo(T.A1, naAddFirst); }, "A/0 C/1 A1/1 A2/1 A21/2 B/0"},
        {"naAddChild", [](TSampleTree& T) { T.A->MoveTo(T.C, naAddChild); }, "B/0 C/0 A/1 A1/2 A2/2 A21/3"},
        {"naAddChildFirst", [](TSampleTree& T) { T.B->MoveTo(T.A2, naAddChildFirst); },
         "A/0 A1/1 A2/1 B/2 A21/2 C/0"},
        {"naInsert", [](TSampleTree& T) { T.C->MoveTo(T.A2, naInsert); }, "A/0 A1/1 C/1 A2/1 A21/2 B/0"},
        {"naInsert later sibling", [](TSampleTree& T) { T.A->MoveTo(T.C, naInsert); },
         "B/0 A/0 A1/1 A2/1 A21/2 C/0"},
        {"to the top", [](TSampleTree& T) { T.A21->MoveTo(nullptr, naAddFirst); },
         "A21/0 A/0 A1/1 A2/1 B/0 C/0"},
    };
    for (const Case& C : Cases) {
        // A move rearranges the tree, so each case starts from a new one and works on that one's
        // nodes through T.
        TSampleTree T;
        C.Move(T);
        EXPECT_EQ(Shape(T.Tree), C.Shape) << C.What;
        EXPECT_EQ(T.Tree.Items()->Count(), 6) << C.What;
    }
    // A node cannot go under its own descendant or next to itself; the first would cut the subtree
    // off from the tree as a loop.
    EXPECT_THROW(A->MoveTo(A21, naAddChild), ETreeViewError);
    EXPECT_THROW(A->MoveTo(A, naAdd), ETreeViewError);
}

TEST_F(ComCtrlsTreeTest, MovingKeepsExpansionAndSelection) {
    A->Expand(true);
    Tree.SetSelected(A21);
    // Taking an item out of a QTreeWidget loses its expanded state and can move the current item,
    // so MoveTo has to put both back, for the nodes below A as well.
    A->MoveTo(C, naAddChild);
    EXPECT_TRUE(A->Expanded());
    EXPECT_TRUE(A2->Expanded());
    EXPECT_EQ(Tree.Selected(), A21);
    EXPECT_EQ(Tree.TreeWidget()->currentItem()->text(0).toStdString(), "A21");
}

TEST_F(ComCtrlsTreeTest, SelectionPassesOnChangingAndOnChange) {
    std::vector<std::string> Log;
    Tree.OnChanging = [&](TObject*, TTreeNode* Node, bool& Allow) {
        Log.push_back("changing " + Node->Text().toStdString());
        // Refuses C and nothing else, whether the selection comes from code or from the widget.
        Allow = Node != C;
    };
    Tree.OnChange = [&](TObject*, TTreeNode* Node) {
        // The handler allows for a null node, logged as "-", so that an emptied selection would
        // not be dereferenced.
        Log.push_back("change " + (Node != nullptr ? Node->Text().toStdString() : std::string("-")));
    };
    Tree.SetSelected(A1);
    B->SetSelected(true);
    C->SetSelected(true);  // refused
    EXPECT_EQ(Tree.Selected(), B);
    Tree.TreeWidget()->setCurrentItem(Tree.TreeWidget()->topLevelItem(0));  // the user picks A
    EXPECT_EQ(Tree.Selected(), A);
    EXPECT_TRUE(A->Selected());
    // Qt has already made C current when OnChanging is asked, so a refusal means setting the
    // current item back to A. That step back adds nothing to the log.
    Tree.TreeWidget()->setCurrentItem(Tree.TreeWidget()->topLevelItem(2));  // C: refused
    EXPECT_EQ(Tree.Selected(), A);
    EXPECT_EQ(Tree.TreeWidget()->currentItem()->text(0).toStdString(), "A");
    EXPECT_EQ(Log, (std::vector<std::string>{"changing A1", "change A1", "changing B", "change B",
                                             "changing C", "changing A", "change A", "changing C"}));
    Log.clear();
    // A goes with its three descendants, leaving 2 of 6 nodes. OnChange fires without OnChanging
    // before it, and the expected text is read from the tree because the choice of the next node
    // is Qt's.
    A->Delete();  // the selected node goes: Qt's next current item is selected
    EXPECT_EQ(Tree.Items()->Count(), 2);
    ASSERT_NE(Tree.Selected(), nullptr);
    EXPECT_EQ(Log, (std::vector<std::string>{"change " + Tree.Selected()->Text().toStdString()}));
    Tree.Items()->Clear();
    EXPECT_EQ(Tree.Selected(), nullptr);
    EXPECT_EQ(Tree.Items()->Count(), 0);
    EXPECT_EQ(Tree.Items()->GetFirstNode(), nullptr);
}

// P [ p0 [ g0 ] p1 p2 [ g2 ] p3 p4 ] Q: the children of P dropped by a mask ("10100": p0, p2).
struct TDropTree {
    TDropTree() {
        P = Tree.Items()->AddChild(nullptr, "P");
        for (int I = 0; I < 5; ++I) {
            Kids.push_back(Tree.Items()->AddChild(P, QString("p%1").arg(I)));
        }
        Tree.Items()->AddChild(Kids[0], "g0");
        Tree.Items()->AddChild(Kids[2], "g2");
        Q = Tree.Items()->AddChild(nullptr, "Q");
    }
    // The predicate holds this, so it must not outlive the tree; Drop is copied into it.
    std::function<bool(TTreeNode*)> Mask(const std::string& Drop) {
        return [this, Drop](TTreeNode* Child) {
            // The place is looked up in Kids and not in the tree, so a mask digit keeps meaning
            // the same child while siblings disappear. A node that is no child of P would give
            // index 5, and at() would throw on a five digit mask.
            const auto It = std::find(Kids.begin(), Kids.end(), Child);
            return Drop.at(static_cast<std::size_t>(It - Kids.begin())) == '1';
        };
    }
    TTreeView Tree;
    TTreeNode *P, *Q;
    // The pointers stay here after their nodes are deleted; from then on they may be compared but
    // not followed.
    std::vector<TTreeNode*> Kids;
};

TEST(ComCtrlsTreeDeleteChildrenIf, DropsTheChosenChildrenWithTheirSubtrees) {
    struct Case {
        const char* Drop;
        const char* Shape;
    };
    const Case Cases[] = {
        {"00000", "P/0 p0/1 g0/2 p1/1 p2/1 g2/2 p3/1 p4/1 Q/0"},
        {"10100", "P/0 p1/1 p3/1 p4/1 Q/0"},
        {"01011", "P/0 p0/1 g0/2 p2/1 g2/2 Q/0"},
        {"11111", "P/0 Q/0"},
    };
    for (const Case& C : Cases) {
        TDropTree T;
        std::vector<std::string> Asked;
        const auto Mask = T.Mask(C.Drop);
        // The wrapper records who is asked: the direct children, once each and in order. g0 and g2
        // go or stay with their parents without being asked about.
        T.P->DeleteChildrenIf([&](TTreeNode* Child) {
            Asked.push_back(Child->Text().toStdString());
            return Mask(Child);
        });
        EXPECT_EQ(Shape(T.Tree), C.Shape) << C.Drop;
        EXPECT_EQ(Asked, (std::vector<std::string>{"p0", "p1", "p2", "p3", "p4"})) << C.Drop;
        // Count is held against a walk of the tree. For "10100" both give 5: nine nodes less p0,
        // g0, p2 and g2.
        int Nodes = 0;
        for (TTreeNode* N = T.Tree.Items()->GetFirstNode(); N != nullptr; N = N->GetNext()) {
            ++Nodes;
        }
        EXPECT_EQ(T.Tree.Items()->Count(), Nodes) << C.Drop;
        for (std::size_t I = 0; I < 5; ++I) {
            // Dropped children are skipped because their pointers no longer lead to a node.
            if (C.Drop[I] == '0') {
                EXPECT_EQ(T.Kids[I]->Parent(), T.P) << "kept nodes are the same objects";
            }
        }
    }
}

// The selection ends where deleting the same children one by one, first to last, leaves it.
TEST(ComCtrlsTreeDeleteChildrenIf, SelectionEndsWhereDeletingOneByOneLeavesIt) {
    struct Case {
        const char* Selected;
        const char* Drop;
        const char* Ends;
    };
    const Case Cases[] = {
        {"p1", "10100", "p1"},  // kept: stays
        {"p0", "10100", "p1"},  // the first kept after it
        {"p2", "10111", "p1"},  // none kept after: the last kept before
        {"p3", "11111", "P"},   // none kept: the parent
        {"g2", "10100", "p3"},  // inside a dropped child: as that child
        {"Q", "11111", "Q"},    // elsewhere: untouched
    };
    for (const Case& C : Cases) {
        // Two equal trees take the same selection; one drops the children in bulk, the other one
        // at a time, and both must end on the same node.
        TDropTree Bulk;
        TDropTree Single;
        for (TDropTree* T : {&Bulk, &Single}) {
            for (TTreeNode* N = T->Tree.Items()->GetFirstNode(); N != nullptr; N = N->GetNext()) {
                if (N->Text() == C.Selected) {
                    T->Tree.SetSelected(N);
                }
            }
        }
        std::vector<std::string> Changes;
        // Set after the selection is made, so that the list holds just what DeleteChildrenIf
        // causes.
        Bulk.Tree.OnChange = [&](TObject*, TTreeNode* Node) { Changes.push_back(Node->Text().toStdString()); };
        Bulk.P->DeleteChildrenIf(Bulk.Mask(C.Drop));
        // First to last matters, as the selection moves on with each deletion. For p2 with "10111"
        // it goes to p3, then p4, and when p4 goes too, back to p1.
        for (std::size_t I = 0; I < 5; ++I) {
            if (C.Drop[I] == '1') {
                Single.Kids[I]->Delete();
            }
        }
        ASSERT_NE(Bulk.Tree.Selected(), nullptr) << C.Selected << " " << C.Drop;
        EXPECT_EQ(Bulk.Tree.Selected()->Text().toStdString(), C.Ends) << C.Selected << " " << C.Drop;
        EXPECT_EQ(Bulk.Tree.Selected()->Text(), Single.Tree.Selected()->Text()) << C.Selected << " " << C.Drop;
        EXPECT_EQ(Bulk.Tree.TreeWidget()->currentItem()->text(0).toStdString(), C.Ends);
        // The bulk call reports the final node once and none of the stops between; when the
        // selection ends where it began, nothing is reported.
        EXPECT_EQ(Changes, std::string(C.Selected) == C.Ends ? std::vector<std::string>{}
                                                             : std::vector<std::string>{C.Ends})
            << "one OnChange, with the node it ends on";
    }
}

TEST(ComCtrlsTreeDeleteChildrenIf, KeptSubtreesKeepTheirExpansion) {
    TDropTree T;
    // Both kept children get something below them, since a node without children could not show
    // whether its expansion survived.
    TTreeNode* G1 = T.Tree.Items()->AddChild(T.Kids[1], "g1");
    T.Tree.Items()->AddChild(G1, "h1");
    T.Tree.Items()->AddChild(T.Kids[3], "g3");
    T.P->Expand(false);
    T.Kids[1]->Expand(true);  // p1 and g1
    T.Kids[3]->Expand(false);
    T.Kids[3]->Collapse(false);
    // Sets g1's own state apart from p1's: expanded, yet out of sight once p1 is collapsed.
    // Restoring by what is visible would lose it.
    G1->Collapse(false);
    G1->Expand(false);
    T.Kids[1]->Collapse(false);  // g1 stays expanded inside a collapsed p1
    std::vector<std::string> Events;
    // Hooked up after the expanding and collapsing above, so an entry can come only from
    // DeleteChildrenIf.
    T.Tree.OnExpanded = [&](TObject*, TTreeNode* Node) { Events.push_back(Node->Text().toStdString()); };
    T.Tree.OnCollapsed = [&](TObject*, TTreeNode* Node) { Events.push_back(Node->Text().toStdString()); };
    T.P->DeleteChildrenIf(T.Mask("10101"));
    EXPECT_EQ(Shape(T.Tree), "P/0 p1/1 g1/2 h1/3 p3/1 g3/2 Q/0");
    EXPECT_TRUE(T.P->Expanded());
    EXPECT_FALSE(T.Kids[1]->Expanded());
    EXPECT_TRUE(G1->Expanded());
    EXPECT_FALSE(T.Kids[3]->Expanded());
    EXPECT_TRUE(Events.empty()) << "restoring the expansion is no user's expanding";
}

TEST_F(ComCtrlsTreeTest, ExpansionPassesOnExpandingAndOnCollapsing) {
    std::vector<std::string> Log;
    // The handlers read this by reference, so flipping it later changes their answer.
    bool Allow = false;
    Tree.OnExpanding = [&](TObject*, TTreeNode* Node, bool& AllowExpansion) {
        Log.push_back("expanding " + Node->Text().toStdString());
        AllowExpansion = Allow;
    };
    Tree.OnCollapsing = [&](TObject*, TTreeNode* Node, bool& AllowCollapse) {
        Log.push_back("collapsing " + Node->Text().toStdString());
        AllowCollapse = Allow;
    };
    Tree.OnExpanded = [&](TObject*, TTreeNode* Node) {
        Log.push_back("expanded " + Node->Text().toStdString());
    };
    A->SetExpanded(true);
    EXPECT_FALSE(A->Expanded());
    QTreeWidgetItem* Item = Tree.TreeWidget()->topLevelItem(0);
    // The refusal has to collapse the Qt item again. If it stayed expanded, the next
    // setExpanded(true) would change nothing and OnExpanding would not be asked.
    Item->setExpanded(true);  // the user's click
    EXPECT_FALSE(A->Expanded());
    Allow = true;
    Item->setExpanded(true);
    EXPECT_TRUE(A->Expanded());
    Allow = false;
    A->SetExpanded(false);
    EXPECT_TRUE(A->Expanded());
    B->SetExpanded(true);  // no children: nothing asked
    EXPECT_FALSE(B->Expanded());
    // Two refusals log "expanding" alone, the allowed one is followed by "expanded", and the
    // refused collapse leaves A open.
    EXPECT_EQ(Log, (std::vector<std::string>{"expanding A", "expanding A", "expanding A", "expanded A",
                                             "collapsing A"}));
}

TEST(ComCtrlsTree, AutoExpandAndReadOnly) {
    TTreeView Tree;
    TTreeNode* Root = Tree.Items()->AddChild(nullptr, "Raiz");
    Tree.Items()->AddChild(Root, "Folha");
    Tree.SetAutoExpand(true);
    Tree.SetSelected(Root);
    EXPECT_TRUE(Root->Expanded());
    EXPECT_NE(Tree.TreeWidget()->editTriggers(), QAbstractItemView::NoEditTriggers);
    Tree.SetReadOnly(true);
    EXPECT_EQ(Tree.TreeWidget()->editTriggers(), QAbstractItemView::NoEditTriggers);
    // Nodes added between BeginUpdate and EndUpdate are counted as usual: 2 + 100 = 102. Raiz is
    // 0, Folha 1 and "0" is 2, so index 101 is "99".
    Tree.Items()->BeginUpdate();
    for (int I = 0; I < 100; ++I) {
        Tree.Items()->AddChild(Root, QString::number(I));
    }
    Tree.Items()->EndUpdate();
    EXPECT_EQ(Tree.Items()->Count(), 102);
    EXPECT_EQ(Tree.Items()->Item(101)->Text().toStdString(), "99");
}

namespace {
struct TSampleBar {
    // Novo Abrir | Negrito Italico (grouped check buttons)
    TSampleBar() {
        for (const char* Caption : {"Novo", "Abrir", "-", "Negrito", "Itálico"}) {
            auto* Button = new TToolButton(&Bar);
            Button->SetParent(&Bar);
            if (QString(Caption) == "-") {
                Button->SetStyle(tbsSeparator);
            } else {
                Button->SetCaption(Caption);
            }
            // Kept in the order of creation, which stops matching the bar's own order once a
            // button is moved.
            Buttons.push_back(Button);
        }
        for (int I : {3, 4}) {
            Buttons[I]->SetStyle(tbsCheck);
            Buttons[I]->SetGrouped(true);
        }
    }
    std::string Lefts() const {
        std::string S;
        // Goes by the bar's order. The separator has no caption, so it shows as a bare "@46".
        for (Integer I = 0; I < Bar.ButtonCount(); ++I) {
            S += (S.empty() ? "" : " ") + Bar.Buttons(I)->Caption().toStdString() + "@" +
                 std::to_string(Bar.Buttons(I)->Left());
        }
        return S;
    }
    TToolBar Bar;
    std::vector<TToolButton*> Buttons;
};
}  // namespace

TEST(ComCtrlsToolBar, ButtonsSitInOrderOfLeft) {
    TSampleBar S;
    EXPECT_EQ(S.Bar.Align(), alTop);
    // Buttons are 23 wide and the separator 8: 0, 23, 46, then 46 + 8 = 54, then 77.
    EXPECT_EQ(S.Lefts(), "Novo@0 Abrir@23 @46 Negrito@54 Itálico@77");
    EXPECT_EQ(S.Buttons[2]->Width(), 8);
    EXPECT_EQ(S.Buttons[0]->Height(), 22);
    // 10 lies between Novo's 0 and Abrir's 23, so the button becomes second; its Left then settles
    // at 23, not at the 10 given.
    S.Buttons[4]->SetLeft(10);  // before Abrir
    EXPECT_EQ(S.Lefts(), "Novo@0 Itálico@23 Abrir@46 @69 Negrito@77");
    EXPECT_EQ(S.Buttons[1]->Index(), 2);
    // The separator keeps its 8 while the others take 30, so Negrito sits at 90 + 8 = 98.
    S.Bar.SetButtonWidth(30);
    EXPECT_EQ(S.Lefts(), "Novo@0 Itálico@30 Abrir@60 @90 Negrito@98");
    // Deleting a button takes it off the bar and closes the gap. Four remain, so index 4 is out of
    // range.
    delete S.Buttons[0];
    EXPECT_EQ(S.Lefts(), "Itálico@0 Abrir@30 @60 Negrito@68");
    EXPECT_THROW(S.Bar.Buttons(4), EListError);
}

// Showing captions, each button is at least as wide as its caption; a short one keeps ButtonWidth.
TEST(ComCtrlsToolBar, ShownCaptionsWidenTheirButtons) {
    TSampleBar S;
    S.Buttons[1]->SetCaption(QStringLiteral("Abrir o arquivo"));
    S.Bar.SetShowCaptions(true);
    QToolButton* Widget = qobject_cast<QToolButton*>(S.Buttons[1]->Widget());
    ASSERT_NE(Widget, nullptr);
    // The text width depends on the font in use, so this is a lower bound and not a fixed number.
    EXPECT_GE(S.Buttons[1]->Width(), Widget->fontMetrics().horizontalAdvance(QStringLiteral("Abrir o arquivo")));
    EXPECT_EQ(S.Buttons[2]->Width(), 8) << "a separator keeps its width";
    // The buttons after a widened one move along: Negrito starts at Abrir's right edge plus the
    // separator's 8.
    EXPECT_EQ(S.Buttons[3]->Left(), S.Buttons[1]->Left() + S.Buttons[1]->Width() + 8);
    S.Bar.SetShowCaptions(false);
    EXPECT_EQ(S.Buttons[1]->Width(), 23);
}

TEST(ComCtrlsToolBar, CheckButtonsToggleAndGroupedOnesExcludeEachOther) {
    TSampleBar S;
    TToolButton* Negrito = S.Buttons[3];
    TToolButton* Italico = S.Buttons[4];
    int Clicks = 0;
    Negrito->OnClick = [&](TObject*) { ++Clicks; };
    struct Step {
        const char* What;
        std::function<void()> Do;
        bool Negrito, Italico;
    };
    // The steps run on one bar, each from the state the last one left, so their order is part of
    // the test.
    const Step Steps[] = {
        {"click Negrito", [&] { Negrito->ToolButton()->click(); }, true, false},
        {"click Italico", [&] { Italico->Click(); }, false, true},
        {"again stays down", [&] { Italico->Click(); }, false, true},
        {"AllowAllUp",
         [&] {
             // Without AllowAllUp, clicking the button that is down leaves it down; with it, the
             // same click releases it and the whole group is up.
             Italico->SetAllowAllUp(true);
             Italico->Click();
         },
         false, false},
        {"Down by code", [&] { Negrito->SetDown(true); }, true, false},
        {"not grouped",
         [&] {
             // Outside the group Italico toggles on its own, and Negrito stays down beside it.
             Italico->SetGrouped(false);
             Italico->Click();
         },
         true, true},
        {"ungrouped toggles up", [&] { Italico->Click(); }, true, false},
    };
    for (const Step& St : Steps) {
        St.Do();
        EXPECT_EQ(Negrito->Down(), St.Negrito) << St.What;
        EXPECT_EQ(Italico->Down(), St.Italico) << St.What;
        EXPECT_EQ(Negrito->ToolButton()->isChecked(), St.Negrito) << St.What;
    }
    // Only the first step clicks Negrito. Being released by Italico and SetDown by code change its
    // state without an OnClick.
    EXPECT_EQ(Clicks, 1);
    int Plain = 0;
    S.Buttons[0]->OnClick = [&](TObject*) { ++Plain; };
    S.Buttons[0]->ToolButton()->click();
    EXPECT_EQ(Plain, 1);
    EXPECT_FALSE(S.Buttons[0]->Down());
    EXPECT_FALSE(S.Buttons[0]->ToolButton()->isChecked());
    // A click on the bar leaves the keyboard focus where it was.
    EXPECT_EQ(S.Buttons[0]->Widget()->focusPolicy(), Qt::NoFocus);
}

TEST(ComCtrlsToolBar, ImagesAndCaptionsShowOnTheButtons) {
    TSampleBar S;
    // On the heap because the test deletes it while the bar still refers to it.
    auto* Images = new TImageList;
    TBitmap Strip;
    // The strip is cut into two images of 16 by 16, which makes 1 the last valid index.
    Strip.SetSize(32, 16);
    Images->AddMasked(&Strip, clNone);
    // The indexes are set before there are images, so the icons have to be worked out when
    // SetImages is called.
    S.Buttons[0]->SetImageIndex(1);
    S.Buttons[1]->SetImageIndex(5);  // none such: no icon
    S.Bar.SetImages(Images);
    EXPECT_FALSE(S.Buttons[0]->ToolButton()->icon().isNull());
    EXPECT_TRUE(S.Buttons[1]->ToolButton()->icon().isNull());
    EXPECT_EQ(S.Buttons[0]->ToolButton()->toolButtonStyle(), Qt::ToolButtonIconOnly);
    S.Bar.SetShowCaptions(true);
    EXPECT_EQ(S.Buttons[0]->ToolButton()->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    // The bar must notice the list's end: its pointer becomes null and the icons taken from the
    // list go away.
    delete Images;
    EXPECT_EQ(S.Bar.Images(), nullptr);
    EXPECT_TRUE(S.Buttons[0]->ToolButton()->icon().isNull());
}

TEST(ComCtrlsTree, ImageIndexPicksTheIconFromImages) {
    TTreeView Tree;
    TTreeNode* Node = Tree.Items()->Add(nullptr, "Pasta");
    TTreeNode* Other = Tree.Items()->Add(nullptr, "Arquivo");
    Node->SetImageIndex(1);
    // An index beyond the list is accepted and shows no icon, even once the images arrive.
    Other->SetImageIndex(7);  // none such
    auto* Images = new TImageList;
    TBitmap Strip;
    Strip.SetSize(32, 16);
    Images->AddMasked(&Strip, clNone);
    Tree.SetImages(Images);
    EXPECT_FALSE(Tree.TreeWidget()->topLevelItem(0)->icon(0).isNull());
    EXPECT_TRUE(Tree.TreeWidget()->topLevelItem(1)->icon(0).isNull());
    // The tree too lets go of a deleted list and clears the icon it had drawn from it.
    delete Images;
    EXPECT_EQ(Tree.Images(), nullptr);
    EXPECT_TRUE(Tree.TreeWidget()->topLevelItem(0)->icon(0).isNull());
}
