// TListBox as a drop target and its automatic drag mode, and TToolButton as a drop target,
// driven with the mouse.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <memory>

#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/Drag.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/StdCtrls.h"

namespace {

// During a drag Qt hands the moves and the release to the widget pressed.
void Mouse(QEvent::Type Type, QWidget* Receiver, const QPoint& Global) {
    // Qt keeps the button that caused an event apart from the buttons held down: a press is
    // left/left, a move none/left and a release left/none. A move without the held button would
    // look like hovering and not like a drag.
    const Qt::MouseButton Button = Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons Buttons = Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    // The local position may lie outside Receiver, as when the list is dragged to a tool button.
    // sendEvent delivers at once, so the tests can check the effect right after the call.
    QMouseEvent E(Type, Receiver->mapFromGlobal(QPointF(Global)), QPointF(Global), Button, Buttons, Qt::NoModifier);
    QApplication::sendEvent(Receiver, &E);
}

// Shows a form with a list of three rows, A, B and C. The tests press on Vista and keep sending
// the moves and the release there, even when the position is over another control, because that is
// how Qt delivers a drag; only the global position tells where the pointer is.
class ListBoxDragTest : public ::testing::Test {
protected:
    void SetUp() override {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 300, 300);
        Lista = new TListBox(Form.get());
        Lista->SetParent(Form.get());
        Lista->SetBounds(10, 10, 150, 150);
        Lista->SetItemHeight(13);
        for (const char* S : {"A", "B", "C"}) {
            Lista->Items()->Add(S);
        }
        Form->Show();
        // The layout has to be settled before Linha turns row centres into screen positions.
        QApplication::processEvents();
        // In a Qt item view the mouse events go to the viewport, not to the list widget around it.
        Vista = Lista->ListWidget()->viewport();
    }
    // The centre of a row, on the screen.
    QPoint Linha(int I) const { return Vista->mapToGlobal(Lista->ListWidget()->visualItemRect(Lista->ListWidget()->item(I)).center()); }

    std::unique_ptr<TForm> Form;
    TListBox* Lista = nullptr;
    QWidget* Vista = nullptr;
};

// With rows 13 pixels high, y = 2 falls in row 0, 20 in row 1 (13 to 25) and 30 in row 2 (26 to
// 38). y = 100 is below them all: -1 when Existente asks for an existing entry, otherwise 3, the
// number of entries. An x of -5 is outside the list and finds nothing.
TEST_F(ListBoxDragTest, RowsAreTheSetHeightAndItemAtPosFindsThemOrNone) {
    EXPECT_EQ(Lista->ItemHeight(), 13);
    EXPECT_EQ(Lista->ListWidget()->visualItemRect(Lista->ListWidget()->item(1)).top(), 13);
    struct TCaso {
        TPoint P;
        bool Existente;
        Integer Item;
    };
    for (const TCaso& C : {TCaso{{5, 2}, true, 0}, TCaso{{5, 20}, true, 1}, TCaso{{5, 30}, true, 2},
                           TCaso{{5, 100}, true, -1}, TCaso{{5, 100}, false, 3}, TCaso{{-5, 2}, true, -1}}) {
        EXPECT_EQ(Lista->ItemAtPos(C.P, C.Existente), C.Item) << C.P.Y << " " << C.Existente;
    }
}

TEST_F(ListBoxDragTest, AnAutomaticListDragsItselfOncePastTheDragDistanceAndDropsOnItself) {
    Lista->SetDragMode(dmAutomatic);
    QStringList Log;
    // Keeps where the press came, so that the drop handler can name the row the drag started from:
    // the 1 in "drop 1 -> 0".
    TPoint Premido;
    Lista->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, Integer X, Integer Y) { Premido = TPoint(X, Y); };
    Lista->OnDragOver = [&](TObject*, TObject* Source, Integer, Integer, TDragState State, bool& Accept) {
        Accept = Source == Lista;
        // Only the entry is logged, since the handler is also called for moves within the list.
        if (State == dsDragEnter) {
            Log << "enter";
        }
    };
    Lista->OnDragDrop = [&](TObject*, TObject*, Integer X, Integer Y) {
        Log << QStringLiteral("drop %1 -> %2")
                   .arg(Lista->ItemAtPos(Premido, true))
                   .arg(Lista->ItemAtPos(TPoint(X, Y), true));
    };

    // A press without moving, or moving less than the distance, is no drag; the press selects.
    Mouse(QEvent::MouseButtonPress, Vista, Linha(1));
    Mouse(QEvent::MouseMove, Vista, Linha(1) + QPoint(1, 0));
    EXPECT_FALSE(rtl::Dragging());
    Mouse(QEvent::MouseButtonRelease, Vista, Linha(1));
    EXPECT_EQ(Lista->ItemIndex(), 1);

    // B dragged onto A.
    Mouse(QEvent::MouseButtonPress, Vista, Linha(1));
    Mouse(QEvent::MouseMove, Vista, Linha(0));
    EXPECT_TRUE(rtl::Dragging());
    // Same place again with the drag under way: the log must still hold a single "enter".
    Mouse(QEvent::MouseMove, Vista, Linha(0));
    Mouse(QEvent::MouseButtonRelease, Vista, Linha(0));
    EXPECT_FALSE(rtl::Dragging());
    EXPECT_EQ(Log.join(" | ").toStdString(), "enter | drop 1 -> 0");

    // Below the last row the drop finds no entry.
    Log.clear();
    // 120 is below the rows, which end at 39, but inside the list, which is 150 high. So the list
    // itself takes the drop while ItemAtPos gives -1.
    const QPoint Vazio = Vista->mapToGlobal(QPoint(5, 120));
    Mouse(QEvent::MouseButtonPress, Vista, Linha(2));
    Mouse(QEvent::MouseMove, Vista, Vazio);
    Mouse(QEvent::MouseButtonRelease, Vista, Vazio);
    EXPECT_EQ(Log.join(" | ").toStdString(), "enter | drop 2 -> -1");
}

// Row 0 to row 2 is 26 pixels, enough to start a drag in the second half of the test, so in the
// first half it is the manual mode and not the distance that prevents one.
TEST_F(ListBoxDragTest, AManualListStartsNoDragAndOneWithoutOnDragOverTakesNone) {
    Mouse(QEvent::MouseButtonPress, Vista, Linha(0));
    Mouse(QEvent::MouseMove, Vista, Linha(2));
    EXPECT_FALSE(rtl::Dragging()) << "dmManual";
    Mouse(QEvent::MouseButtonRelease, Vista, Linha(2));

    bool Soltou = false;
    Lista->SetDragMode(dmAutomatic);
    // OnDragOver stays unset: the drag begins and ends as usual, but nobody accepts it, so this
    // handler must not run.
    Lista->OnDragDrop = [&](TObject*, TObject*, Integer, Integer) { Soltou = true; };
    Mouse(QEvent::MouseButtonPress, Vista, Linha(0));
    Mouse(QEvent::MouseMove, Vista, Linha(2));
    EXPECT_TRUE(rtl::Dragging());
    Mouse(QEvent::MouseButtonRelease, Vista, Linha(2));
    EXPECT_FALSE(rtl::Dragging());
    EXPECT_FALSE(Soltou);
}

TEST_F(ListBoxDragTest, AManualListDragsFromItsPressHandlerAtOnceOrPastTheDistance) {
    // Captured by reference, so the one press handler serves both ways: false waits for the
    // pointer to pass the distance, true has the drag running as soon as the press is handled.
    bool Immediate = false;
    Lista->OnMouseDown = [&](TObject*, TMouseButton Button, TShiftState, Integer, Integer) {
        if (Button == mbLeft) {
            Lista->BeginDrag(Immediate);
        }
    };
    Mouse(QEvent::MouseButtonPress, Vista, Linha(1));
    EXPECT_FALSE(rtl::Dragging());
    Mouse(QEvent::MouseMove, Vista, Linha(1) + QPoint(1, 0));
    EXPECT_FALSE(rtl::Dragging());
    // One pixel past the distance, which is asked from Qt because it is an application setting.
    Mouse(QEvent::MouseMove, Vista, Linha(1) + QPoint(QApplication::startDragDistance() + 1, 0));
    EXPECT_TRUE(rtl::Dragging());
    Mouse(QEvent::MouseButtonRelease, Vista, Linha(1));
    EXPECT_FALSE(rtl::Dragging());

    // Released before the distance: the next move of a later hover starts nothing.
    Mouse(QEvent::MouseButtonPress, Vista, Linha(1));
    Mouse(QEvent::MouseButtonRelease, Vista, Linha(1));
    Mouse(QEvent::MouseMove, Vista, Linha(2));
    EXPECT_FALSE(rtl::Dragging());

    Immediate = true;
    Mouse(QEvent::MouseButtonPress, Vista, Linha(0));
    EXPECT_TRUE(rtl::Dragging());
    Mouse(QEvent::MouseButtonRelease, Vista, Linha(0));
    EXPECT_FALSE(rtl::Dragging());
}

TEST_F(ListBoxDragTest, AToolButtonTakesWhatItsDragOverAcceptsAndOneWithoutItTakesNothing) {
    auto* Barra = new TToolBar(Form.get());
    Barra->SetParent(Form.get());
    Barra->SetAlign(alBottom);
    auto* Botao = new TToolButton(Form.get());
    Botao->SetParent(Barra);
    Form->SetBounds(0, 0, 300, 300);
    // Lets the new toolbar be laid out, so that the button is in its final place when its centre
    // is taken below.
    QApplication::processEvents();
    Lista->SetDragMode(dmAutomatic);
    QWidget* W = Botao->Widget();
    ASSERT_NE(W, nullptr);
    const QPoint NoBotao = W->mapToGlobal(W->rect().center());
    // Drags row B to the button. All four events go to the list's viewport; the position alone
    // brings the button into play.
    const auto Arrastar = [&] {
        Mouse(QEvent::MouseButtonPress, Vista, Linha(1));
        Mouse(QEvent::MouseMove, Vista, NoBotao);
        Mouse(QEvent::MouseMove, Vista, NoBotao);
        Mouse(QEvent::MouseButtonRelease, Vista, NoBotao);
    };
    QStringList Log;
    Botao->OnDragDrop = [&](TObject* Sender, TObject* Source, Integer X, Integer Y) {
        // The comparisons print as 1 or 0, so "drop 1 1" means that the sender was the button and
        // the source the list.
        Log << QStringLiteral("drop %1 %2").arg(Sender == Botao).arg(Source == Lista);
        // The position arrives in the button's own coordinates, not in those of the list or the
        // screen.
        EXPECT_TRUE(W->rect().contains(X, Y)) << X << " " << Y;
    };
    // Without OnDragOver: no drop.
    Arrastar();
    EXPECT_FALSE(rtl::Dragging());
    EXPECT_TRUE(Log.isEmpty());
    // Refused, then accepted.
    bool Aceitar = false;
    // The handler is asked before anything is dropped, so a refusal still logs "enter" but no
    // drop; with Aceitar set to true the same drag logs both.
    Botao->OnDragOver = [&](TObject*, TObject* Source, Integer, Integer, TDragState State, bool& Accept) {
        if (State == dsDragEnter) {
            Log << QStringLiteral("enter");
        }
        Accept = Aceitar && Source == Lista;
    };
    Arrastar();
    EXPECT_EQ(Log.join(" | ").toStdString(), "enter");
    Log.clear();
    Aceitar = true;
    Arrastar();
    EXPECT_EQ(Log.join(" | ").toStdString(), "enter | drop 1 1");
    // A disabled button takes nothing.
    Log.clear();
    // The handler is still set and would accept, so only the disabled state can stop the drop. The
    // handler is not even asked, as the missing "enter" shows.
    Botao->SetEnabled(false);
    Arrastar();
    EXPECT_TRUE(Log.isEmpty());
}

}  // namespace
