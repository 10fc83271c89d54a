// The scroll box with its own ranges and background paint, the control canvas, the child form
// and the owner-drawn list box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <memory>

#include "platform/widgets/CanvasBox.h"
#include "platform/widgets/ChildForm.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/OwnerDrawList.h"
#include "platform/widgets/StdCtrls.h"

namespace {

void Mouse(QEvent::Type Type, QWidget* Receiver, const QPoint& Local) {
    const Qt::MouseButton Button = Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons Buttons = Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent E(Type, QPointF(Local), Receiver->mapToGlobal(QPointF(Local)), Button, Buttons, Qt::NoModifier);
    QApplication::sendEvent(Receiver, &E);
}

class TRedBox : public TCanvasScrollBox {
public:
    using TCanvasScrollBox::TCanvasScrollBox;
    int Painted = 0;

protected:
    void PaintWindow(TCanvas* Canvas) override {
        ++Painted;
        Canvas->Brush()->SetColor(clRed);
        Canvas->FillRect(ClientRect());
    }
};

struct THost {
    TForm Form{nullptr};
    TRedBox* Box = nullptr;
    TEdit* Edit = nullptr;
    THost() {
        Form.SetBounds(0, 0, 500, 400);
        Box = new TRedBox(&Form);
        Box->SetParent(&Form);
        Box->SetBounds(0, 0, 300, 200);
        Edit = new TEdit(&Form);
        Edit->SetParent(Box);
        Edit->SetBounds(20, 30, 80, 21);
        Form.Show();
        QApplication::processEvents();
    }
};

TEST(CanvasScrollBox, PositionsStayInTheRangeAndMoveTheChildren) {
    THost H;
    EXPECT_FALSE(H.Box->HorzScrollBar()->IsScrollBarVisible());
    EXPECT_EQ(H.Box->ClientRect().Width(), 300);
    H.Box->HorzScrollBar()->SetRange(1000);
    H.Box->VertScrollBar()->SetRange(150);  // fits, until the horizontal bar takes its room
    EXPECT_TRUE(H.Box->HorzScrollBar()->IsScrollBarVisible());
    EXPECT_FALSE(H.Box->VertScrollBar()->IsScrollBarVisible());
    EXPECT_EQ(H.Box->ClientRect().Height(), 200 - 16);
    struct TCase {
        Integer Asked, Position, EditLeft;
    };
    for (const TCase& C : {TCase{50, 50, -30}, TCase{-5, 0, 20}, TCase{5000, 700, -680}, TCase{700, 700, -680}}) {
        H.Box->HorzScrollBar()->SetPosition(C.Asked);
        EXPECT_EQ(H.Box->HorzScrollBar()->Position(), C.Position) << C.Asked;
        EXPECT_EQ(H.Edit->Left(), C.EditLeft) << C.Asked;
    }
    // A smaller range pulls the position back, and the children with it.
    H.Box->HorzScrollBar()->SetRange(400);
    EXPECT_EQ(H.Box->HorzScrollBar()->Position(), 100);
    EXPECT_EQ(H.Edit->Left(), -80);
    EXPECT_EQ(H.Box->ClientToScreen(TPoint(3, 4)).X - H.Box->ClientToScreen(TPoint(0, 0)).X, 3);
}

TEST(CanvasScrollBox, TheBackgroundIsTheDescendantsAndAFocusedChildScrollsIntoView) {
    THost H;
    const QImage Image = H.Box->PaintImage();
    EXPECT_EQ(Image.pixel(150, 100), qRgb(255, 0, 0));
    EXPECT_GE(H.Box->Painted, 1);

    H.Box->HorzScrollBar()->SetRange(1000);
    H.Box->VertScrollBar()->SetRange(1000);
    H.Edit->SetBounds(600, 500, 80, 21);
    auto* Outside = new TEdit(&H.Form);
    Outside->SetParent(&H.Form);
    Outside->SetBounds(310, 10, 80, 21);
    QApplication::setActiveWindow(H.Form.Widget());
    Outside->SetFocus();
    H.Edit->SetFocus();
    ASSERT_TRUE(H.Edit->Widget()->hasFocus());
    QApplication::processEvents();
    EXPECT_EQ(H.Box->HorzScrollBar()->Position(), 680 - H.Box->ClientRect().Width());
    EXPECT_EQ(H.Box->VertScrollBar()->Position(), 521 - H.Box->ClientRect().Height());
    EXPECT_GE(H.Edit->Left(), 0);
}

TEST(ControlCanvas, ThePaintDeviceIsLentAndTheTargetComesBack) {
    TControlCanvas Canvas;
    EXPECT_FALSE(Canvas.CanDraw());
    QImage Own(10, 10, QImage::Format_RGB32);
    Own.fill(Qt::white);
    Canvas.SetDevice(&Own);
    QImage Lent(10, 10, QImage::Format_RGB32);
    Lent.fill(Qt::white);
    {
        QPainter Painter(&Lent);
        Canvas.BeginPaint(&Painter);
        Canvas.Brush()->SetColor(clBlue);
        Canvas.FillRect(TRect(0, 0, 5, 5));
        Canvas.EndPaint();
    }
    EXPECT_EQ(Lent.pixel(1, 1), qRgb(0, 0, 255));
    EXPECT_EQ(Canvas.Device(), &Own);
    Canvas.FillRect(TRect(0, 0, 5, 5));
    Canvas.ReleaseHandle();
    EXPECT_EQ(Own.pixel(1, 1), qRgb(0, 0, 255));
}

TEST(ChildForm, CaptionBarBorderMovesSizesAndCloses) {
    TForm Form(nullptr);
    Form.SetBounds(0, 0, 500, 400);
    auto* Win = new TChildForm(&Form);
    Win->SetParent(&Form);
    Win->SetBounds(10, 20, 115, 165);
    Win->SetCaption("CLIENTE");
    auto* Inside = new TEdit(Win);
    Inside->SetParent(Win);
    Inside->SetAlign(alClient);
    Form.Show();
    QApplication::processEvents();
    EXPECT_EQ(Win->Height() - Win->ClientHeight(), TChildForm::CaptionHeight + 2 * TChildForm::BorderWidth);
    EXPECT_EQ(Inside->Width(), Win->ClientWidth());
    EXPECT_EQ(Inside->Height(), Win->ClientHeight());
    int Moves = 0;
    int Sizes = 0;
    Win->OnMove = [&](TObject*) { ++Moves; };
    Win->OnResize = [&](TObject*) { ++Sizes; };

    // Dragging the caption bar moves, the bottom right border sizes.
    QWidget* W = Win->Widget();
    Mouse(QEvent::MouseButtonPress, W, QPoint(30, 8));
    Mouse(QEvent::MouseMove, W, QPoint(50, 18));
    Mouse(QEvent::MouseButtonRelease, W, QPoint(50, 18));
    EXPECT_EQ(Win->Left(), 30);
    EXPECT_EQ(Win->Top(), 30);
    EXPECT_EQ(Moves, 1);
    EXPECT_EQ(Sizes, 0);
    Mouse(QEvent::MouseButtonPress, W, QPoint(Win->Width() - 1, Win->Height() - 1));
    Mouse(QEvent::MouseMove, W, QPoint(Win->Width() + 19, Win->Height() + 9));
    Mouse(QEvent::MouseButtonRelease, W, QPoint(Win->Width() + 19, Win->Height() + 9));
    EXPECT_EQ(Win->Width(), 135);
    EXPECT_EQ(Win->Height(), 175);
    EXPECT_EQ(Sizes, 1);
    EXPECT_EQ(Moves, 1);

    // The close query decides; caFree frees once the event is over.
    bool Allow = false;
    Win->OnCloseQuery = [&](TObject*, bool& CanClose) { CanClose = Allow; };
    Win->OnClose = [](TObject*, TCloseAction& Action) { Action = caFree; };
    Win->Close();
    QApplication::processEvents();
    ASSERT_EQ(Form.ControlCount(), 1);
    Allow = true;
    Win->Close();
    EXPECT_EQ(Form.ControlCount(), 1);
    QApplication::processEvents();
    EXPECT_EQ(Form.ControlCount(), 0);
}

class TRows : public TOwnerDrawListBox {
public:
    using TOwnerDrawListBox::TOwnerDrawListBox;
    QStringList Drawn;

protected:
    void DrawItem(Integer Index, const TRect& Rect, TOwnerDrawState State) override {
        Drawn << QStringLiteral("%1:%2:%3").arg(Index).arg(Rect.Top).arg(State.Contains(odSelected) ? 1 : 0);
        TOwnerDrawListBox::DrawItem(Index, Rect, State);
    }
};

TEST(OwnerDrawListBox, FixedRowsTopIndexAndItsNotice) {
    TForm Form(nullptr);
    Form.SetBounds(0, 0, 300, 300);
    auto* List = new TRows(&Form);
    List->SetParent(&Form);
    List->SetBounds(0, 0, 120, 100);
    for (int I = 0; I < 20; ++I) {
        List->Items()->Add(QStringLiteral("R%1").arg(I));
    }
    Form.Show();
    QApplication::processEvents();
    EXPECT_EQ(List->ItemHeight(), 16);
    EXPECT_EQ(List->ItemAtPos(TPoint(5, 17), true), 1);
    int Notices = 0;
    List->OnTopIndexChange = [&](TObject*) { ++Notices; };
    EXPECT_EQ(List->TopIndex(), 0);
    List->SetTopIndex(4);
    EXPECT_EQ(List->TopIndex(), 4);
    EXPECT_EQ(Notices, 1);
    EXPECT_EQ(List->ItemAtPos(TPoint(5, 1), true), 4);
    List->SetTopIndex(4);
    EXPECT_EQ(Notices, 1);
    // Scrolling by the bar reports too; past the end stops at the last row that can be on top.
    List->ListWidget()->verticalScrollBar()->setValue(2);
    EXPECT_EQ(List->TopIndex(), 2);
    EXPECT_EQ(Notices, 2);
    List->SetTopIndex(99);
    EXPECT_LE(List->TopIndex(), 19);
    EXPECT_GT(List->TopIndex(), 10);

    List->SetTopIndex(0);
    List->SetItemIndex(1);
    List->Drawn.clear();
    List->ListWidget()->viewport()->grab();
    EXPECT_TRUE(List->Drawn.contains(QStringLiteral("0:0:0"))) << List->Drawn.join(' ').toStdString();
    EXPECT_TRUE(List->Drawn.contains(QStringLiteral("1:16:1"))) << List->Drawn.join(' ').toStdString();
}

}  // namespace
