// TTreeView on screen: the classes its nodes are made of, where nodes show (DisplayRect,
// GetNodeAt), its Canvas and per-node custom drawing, checked on the painted pixels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QTreeWidget>
#include <memory>
#include <string>

#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/ImgList.h"

namespace {
class TTaggedNode : public TTreeNode {
public:
    using TTreeNode::TTreeNode;
    int Tag = 7;
};

class TTaggedNodes : public TTreeNodes {
public:
    using TTreeNodes::TTreeNodes;
};

// A tree that makes its nodes and its node collection itself.
class TTaggedTree : public TTreeView {
public:
    TTaggedTree()
        : TTreeView(nullptr, [](TTreeView* View) { return std::make_unique<TTaggedNodes>(View); }) {}
    bool Foreign = false;

protected:
    TTreeNode* CreateNode() override { return new TTaggedNode(Foreign ? &FOther : Items()); }

private:
    TTreeNodes FOther{this};
};

bool IsDark(QRgb Pixel) {
    return qGray(Pixel) < 128;
}

// The columns of the dark pixels in rows [Top, Bottom) of Image, within [Left, Right):
// first and last, or (-1, -1).
std::pair<int, int> DarkColumns(const QImage& Image, int Left, int Right, int Top, int Bottom) {
    std::pair<int, int> Result{-1, -1};
    for (int X = std::max(0, Left); X < std::min(Right, Image.width()); ++X) {
        for (int Y = std::max(0, Top); Y < std::min(Bottom, Image.height()); ++Y) {
            if (IsDark(Image.pixel(X, Y))) {
                if (Result.first < 0) {
                    Result.first = X;
                }
                Result.second = X;
                break;
            }
        }
    }
    return Result;
}

// A shown tree, 200 x 120: Alpha [Child1 Child2] Beta Gamma.
class TreeViewDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        Form = std::make_unique<TForm>();
        Form->SetBounds(0, 0, 260, 180);
        Tree = new TTreeView(Form.get());
        Tree->SetParent(Form.get());
        Tree->SetBounds(10, 10, 200, 120);
        Alpha = Tree->Items()->Add(nullptr, "Alpha");
        Child1 = Tree->Items()->AddChild(Alpha, "Child1");
        Child2 = Tree->Items()->AddChild(Alpha, "Child2");
        Beta = Tree->Items()->Add(nullptr, "Beta");
        Gamma = Tree->Items()->Add(nullptr, "Gamma");
        Form->Show();
    }
    QWidget* Viewport() const { return Tree->TreeWidget()->viewport(); }
    QImage Grab() const { return Viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    std::unique_ptr<TForm> Form;
    TTreeView* Tree = nullptr;
    TTreeNode *Alpha, *Child1, *Child2, *Beta, *Gamma;
};
}  // namespace

TEST(TreeViewNodes, NodesComeOfTheClassTheViewAsksFor) {
    TTreeView Plain;
    EXPECT_EQ(typeid(*Plain.Items()->Add(nullptr, "a")), typeid(TTreeNode));
    Plain.OnCreateNodeClass = [](TObject*, TTreeNodeClass& NodeClass) {
        NodeClass = [](TTreeNodes* Owner) { return new TTaggedNode(Owner); };
    };
    auto* Tagged = dynamic_cast<TTaggedNode*>(Plain.Items()->AddChild(Plain.Items()->GetFirstNode(), "b"));
    ASSERT_NE(Tagged, nullptr) << "OnCreateNodeClass is obeyed";
    EXPECT_EQ(Tagged->Text(), "b");
    EXPECT_EQ(Tagged->Parent(), Plain.Items()->GetFirstNode());

    TTaggedTree Own;
    EXPECT_NE(dynamic_cast<TTaggedNodes*>(Own.Items()), nullptr);
    TTreeNode* Node = Own.Items()->Add(nullptr, "c");
    ASSERT_NE(dynamic_cast<TTaggedNode*>(Node), nullptr) << "the override of CreateNode";
    EXPECT_EQ(Node->Owner(), Own.Items());
    Own.Foreign = true;
    EXPECT_THROW(Own.Items()->Add(nullptr, "d"), ETreeViewError) << "a node of another collection";
    EXPECT_EQ(Own.Items()->Count(), 1);
    EXPECT_EQ(Own.TreeWidget()->topLevelItemCount(), 1);
}

TEST_F(TreeViewDrawTest, DisplayRectGivesTheRowAndTheText) {
    const QFontMetrics Metrics(Tree->TreeWidget()->font());
    const TRect Row = Beta->DisplayRect(false);
    EXPECT_EQ(Row.Left, 0);
    EXPECT_EQ(Row.Right, Viewport()->width());
    EXPECT_GT(Row.Height(), 0);
    EXPECT_EQ(Row.Top, Alpha->DisplayRect(false).Bottom) << "rows follow each other";
    const TRect Text = Beta->DisplayRect(true);
    EXPECT_EQ(Text.Top, Row.Top);
    EXPECT_EQ(Text.Bottom, Row.Bottom);
    EXPECT_EQ(Text.Width(), Metrics.horizontalAdvance("Beta"));
    EXPECT_GT(Text.Left, 0) << "after the room of the expand button";

    // Inside a collapsed parent nothing shows; expanded, a child's text is one indent further.
    EXPECT_EQ(Child1->DisplayRect(false), TRect());
    EXPECT_EQ(Child1->DisplayRect(true), TRect());
    Alpha->Expand(false);
    EXPECT_EQ(Child1->DisplayRect(true).Left, Alpha->DisplayRect(true).Left + Tree->Indent());
    EXPECT_EQ(Child2->DisplayRect(false).Top, Child1->DisplayRect(false).Bottom);
    EXPECT_EQ(Beta->DisplayRect(false).Top, Child2->DisplayRect(false).Bottom);

    // The text is painted where DisplayRect says (a leaf has no expand button to its left).
    const TRect GammaText = Gamma->DisplayRect(true);
    const QImage Image = Grab();
    const auto [First, Last] = DarkColumns(Image, 0, Image.width(), GammaText.Top, GammaText.Bottom);
    ASSERT_GE(First, 0);
    EXPECT_GE(First, GammaText.Left - 1);
    EXPECT_LE(First, GammaText.Left + 2);
    EXPECT_LE(Last, GammaText.Right + 1);
    EXPECT_GE(Last, GammaText.Right - 3);

    // Rows scrolled out of view do not show.
    for (int I = 0; I < 30; ++I) {
        Tree->Items()->Add(nullptr, "Row " + QString::number(I));
    }
    TTreeNode* Last30 = Tree->Items()->Item(Tree->Items()->Count() - 1);
    EXPECT_EQ(Last30->DisplayRect(false), TRect());
    Tree->TreeWidget()->scrollToBottom();
    EXPECT_FALSE(Last30->DisplayRect(false).IsEmpty());
    EXPECT_EQ(Alpha->DisplayRect(false), TRect());
}

TEST_F(TreeViewDrawTest, ImagesMoveTheTextRight) {
    const Integer Without = Beta->DisplayRect(true).Left;
    TImageList Images;
    TBitmap Strip;
    Strip.SetSize(32, 16);
    Images.AddMasked(&Strip, clNone);
    Tree->SetImages(&Images);
    Beta->SetImageIndex(0);
    EXPECT_GE(Beta->DisplayRect(true).Left, Without + 16);
    EXPECT_EQ(Gamma->DisplayRect(true).Left, Without) << "a node without image";
    Tree->SetImages(nullptr);
}

TEST_F(TreeViewDrawTest, GetNodeAtFindsTheRowUnderThePoint) {
    Alpha->Expand(false);
    const TRect Text = Child2->DisplayRect(true);
    const Integer Mid = (Text.Top + Text.Bottom) / 2;
    const Integer Below = Gamma->DisplayRect(false).Bottom + 3;
    struct Case {
        const char* Name;
        Integer X, Y;
        TTreeNode* Expected;
    };
    const Case Cases[] = {
        {"on the text", (Text.Left + Text.Right) / 2, Mid, Child2},
        {"right of the text", Viewport()->width() - 2, Mid, Child2},
        {"in the indent", 1, Mid, Child2},
        {"first pixel row", 5, 0, Alpha},
        {"below the rows", 5, Below, nullptr},
        {"left of the client area", -1, Mid, nullptr},
        {"right of the client area", Viewport()->width(), Mid, nullptr},
        {"under the client area", 5, Viewport()->height() + 5, nullptr},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(Tree->GetNodeAt(C.X, C.Y), C.Expected) << C.Name;
    }
    Alpha->Collapse(false);
    EXPECT_EQ(Tree->GetNodeAt(5, Alpha->DisplayRect(false).Bottom + 1), Beta) << "Beta moved up";
}

TEST_F(TreeViewDrawTest, CustomDrawChangesTheDefaultDrawingAndDrawsOnTop) {
    Tree->SetSelected(Alpha);
    std::string Calls;
    TColor AlphaBrush = clNone;
    TColor BetaBrush = clNone;
    TColor BetaFont = clNone;
    bool AlphaSelected = false;
    bool BetaSelected = true;
    Tree->OnAdvancedCustomDrawItem = [&](TObject* Sender, TTreeNode* Node, TCustomDrawState State,
                                         TCustomDrawStage Stage, bool&, bool& DefaultDraw) {
        EXPECT_EQ(Sender, Tree);
        Calls += Node->Text().toStdString() + (Stage == cdPrePaint ? ":pre " : ":post ");
        TCanvas* Canvas = Tree->Canvas();
        if (Stage == cdPrePaint) {
            if (Node == Alpha) {
                AlphaSelected = State.Contains(cdsSelected);
                AlphaBrush = Canvas->Brush()->Color();
            } else if (Node == Beta) {
                BetaSelected = State.Contains(cdsSelected);
                BetaBrush = Canvas->Brush()->Color();
                BetaFont = Canvas->Font()->Color();
                Canvas->Brush()->SetColor(clYellow);
                Canvas->Font()->SetColor(clRed);
            } else if (Node == Gamma) {
                DefaultDraw = false;
            }
        } else if (Node == Beta) {
            EXPECT_EQ(Canvas->Brush()->Color(), clYellow) << "the canvas keeps what cdPrePaint left";
            const TRect R = Node->DisplayRect(true);
            Canvas->Brush()->SetColor(clBlue);
            Canvas->FillRect(TRect(R.Right + 4, R.Top + 2, R.Right + 10, R.Top + 8));
        }
    };
    const QImage Image = Grab();
    EXPECT_EQ(Calls, "Alpha:pre Alpha:post Beta:pre Beta:post Gamma:pre ")
        << "each shown node; no cdPostPaint without the default drawing";

    // The presets: the row's colours.
    EXPECT_TRUE(AlphaSelected);
    EXPECT_FALSE(BetaSelected);
    EXPECT_EQ(BetaBrush, Tree->Color());
    EXPECT_EQ(BetaFont, Tree->Font()->Color());
    EXPECT_NE(AlphaBrush, Tree->Color());

    const auto ColorAt = [&](const TTreeNode* Node, int X) {
        const TRect R = Node->DisplayRect(false);
        return Image.pixelColor(X, (R.Top + R.Bottom) / 2);
    };
    const int FarRight = Image.width() - 4;
    EXPECT_EQ(ColorAt(Alpha, FarRight), rtl::ColorToQColor(AlphaBrush)) << "the selection";
    EXPECT_EQ(ColorAt(Beta, FarRight), QColor(Qt::yellow)) << "the brush left at cdPrePaint";
    const TRect BetaText = Beta->DisplayRect(true);
    EXPECT_EQ(Image.pixelColor(BetaText.Right + 7, BetaText.Top + 5), QColor(Qt::blue))
        << "drawn at cdPostPaint";
    bool Red = false;
    for (int X = BetaText.Left; X < BetaText.Right; ++X) {
        for (int Y = BetaText.Top; Y < BetaText.Bottom; ++Y) {
            const QColor C = Image.pixelColor(X, Y);
            Red = Red || (C.red() > 150 && C.green() < 100 && C.blue() < 100);
        }
    }
    EXPECT_TRUE(Red) << "the text in the font colour left at cdPrePaint";
    const TRect GammaRow = Gamma->DisplayRect(false);
    EXPECT_EQ(DarkColumns(Image, 0, Image.width(), GammaRow.Top, GammaRow.Bottom).first, -1)
        << "DefaultDraw false leaves the row to the handler";
    EXPECT_EQ(ColorAt(Gamma, FarRight), rtl::ColorToQColor(Tree->Color()));
}

TEST_F(TreeViewDrawTest, FontStyleAndPaintImagesLeftAtPrePaintApply) {
    TImageList Images;
    TBitmap Strip;
    Strip.SetSize(16, 16);
    Strip.Canvas()->Brush()->SetColor(clBlack);
    Strip.Canvas()->FillRect(TRect(0, 0, 16, 16));
    Images.AddMasked(&Strip, clNone);
    Tree->SetImages(&Images);
    Beta->SetImageIndex(0);
    const auto Ink = [&](const TRect& R) {
        const QImage Image = Grab();
        int Count = 0;
        for (int X = R.Left; X < R.Right; ++X) {
            for (int Y = R.Top; Y < R.Bottom; ++Y) {
                Count += IsDark(Image.pixel(X, Y)) ? 1 : 0;
            }
        }
        return Count;
    };
    const TRect Text = Beta->DisplayRect(true);
    const TRect Icon(Text.Left - 20, Text.Top, Text.Left - 2, Text.Bottom);
    const int Regular = Ink(Text);
    const int IconInk = Ink(Icon);
    EXPECT_GT(IconInk, 100) << "the black icon";
    Tree->OnAdvancedCustomDrawItem = [&](TObject*, TTreeNode* Node, TCustomDrawState, TCustomDrawStage Stage,
                                         bool& PaintImages, bool&) {
        if (Stage == cdPrePaint && Node == Beta) {
            Tree->Canvas()->Font()->SetStyle(TFontStyles{fsBold});
            PaintImages = false;
        }
    };
    EXPECT_GT(Ink(Text), Regular) << "bold text";
    EXPECT_LT(Ink(Icon), IconInk / 4) << "no icon";
    Tree->OnAdvancedCustomDrawItem = nullptr;
    Tree->SetImages(nullptr);
}

TEST_F(TreeViewDrawTest, TakingTheFocusSelectsNothingAClickSelects) {
    std::string Changes;
    Tree->OnChange = [&](TObject*, TTreeNode* Node) {
        Changes += (Node ? Node->Text() : "nil").toStdString() + " ";
    };
    QFocusEvent Focus(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(Tree->TreeWidget(), &Focus);
    EXPECT_EQ(Tree->Selected(), nullptr);
    const TRect R = Beta->DisplayRect(true);
    const QPoint At((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
    QMouseEvent Press(QEvent::MouseButtonPress, At, Viewport()->mapToGlobal(At), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Viewport(), &Press);
    QMouseEvent Release(QEvent::MouseButtonRelease, At, Viewport()->mapToGlobal(At), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(Viewport(), &Release);
    EXPECT_EQ(Tree->Selected(), Beta);
    EXPECT_EQ(Changes, "Beta ");
}

TEST_F(TreeViewDrawTest, CanvasOutsidePaintingMeasuresInTheTreesFont) {
    TCanvas* Canvas = Tree->Canvas();
    ASSERT_NE(Canvas, nullptr);
    EXPECT_EQ(Canvas->TextWidth("clique aqui"),
              QFontMetrics(Tree->TreeWidget()->font()).horizontalAdvance("clique aqui"));
    const Integer Before = Canvas->TextWidth("clique aqui");
    Tree->Font()->SetSize(Tree->Font()->Size() * 2);
    EXPECT_GT(Tree->Canvas()->TextWidth("clique aqui"), Before);
    EXPECT_NO_THROW(Tree->Canvas()->FillRect(TRect(0, 0, 5, 5))) << "draws nowhere";
    EXPECT_NO_THROW(Tree->Canvas()->TextOut(0, 0, "x"));
}

TEST(TreeViewNodes, ItemFollowsDisplayOrderToTheLastNode) {
    TTreeView Tree;
    TTreeNodes* Items = Tree.Items();
    TTreeNode* A = Items->Add(nullptr, "A");
    TTreeNode* A1 = Items->AddChild(A, "A1");
    Items->AddChild(A1, "A11");
    Items->AddChild(A, "A2");
    TTreeNode* B = Items->Add(nullptr, "B");
    TTreeNode* B1 = Items->AddChild(B, "B1");
    TTreeNode* B11 = Items->AddChild(B1, "B11");
    Items->AddChild(B11, "B111");
    const auto Check = [&](const char* Name, const char* Last) {
        Integer I = 0;
        for (TTreeNode* Node = Items->GetFirstNode(); Node != nullptr; Node = Node->GetNext(), ++I) {
            ASSERT_LT(I, Items->Count()) << Name;
            EXPECT_EQ(Items->Item(I), Node) << Name << " at " << I;
        }
        EXPECT_EQ(I, Items->Count()) << Name;
        EXPECT_EQ(Items->Item(Items->Count() - 1)->Text(), Last) << Name;
    };
    Check("built", "B111");
    B->MoveTo(A1, naAddChildFirst);
    Check("B moved into A1", "A2");
    A->Collapse(true);
    Check("collapsed nodes count too", "A2");
    Items->Delete(Items->Item(Items->Count() - 1));
    Check("after deleting the last", "A11");
}

TEST(TreeViewNodes, StateImagesAreForgottenWhenFreed) {
    TTreeView Tree;
    auto* Images = new TImageList;
    Tree.SetStateImages(Images);
    EXPECT_EQ(Tree.StateImages(), Images);
    delete Images;
    EXPECT_EQ(Tree.StateImages(), nullptr);
}
