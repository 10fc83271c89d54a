// TnSplitter: glued above its linked control after each resize, moved from code either way, 3
// high once turned from left to top. TnPageControl: pages 4 pixels closer to each edge without
// borders, a left release as its click (and no further), leaving as its mouse-leave.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>
#include <memory>

#include "platform/widgets/Forms.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/nPageControl_U.h"
#include "ui/nSplitter_U.h"

namespace {

// Checks a splitter and a page control by their geometry and by the handlers they run. The
// splitter tests put aligned panels on a 400 x 300 form, show it so that the alignment runs, then
// move or resize the splitter and read the positions back. The page control tests compare the
// sheet's area with and without borders, and send mouse events to the widgets to count handler
// calls. Each fixture holds a form that is the owner of the controls a test creates.
class SplitterTest : public ::testing::Test {
protected:
    void SetUp() override {
        Form = std::make_unique<TForm>();
        Form->SetBounds(0, 0, 400, 300);
        // Set after the outer bounds, so the inside measures exactly 400 x 300 whatever a frame
        // takes. The expected positions are worked out from that size.
        Form->SetClientWidth(400);
        Form->SetClientHeight(300);
    }
    // Tamanho is the width for a left panel and the height for the others; for alClient the
    // alignment sets the size, so 0 will do.
    TPanel* Painel(TAlign Align, Integer Tamanho) {
        auto* P = new TPanel(Form.get());
        P->SetParent(Form.get());
        P->SetAlign(Align);
        (Align == alLeft ? static_cast<void>(P->SetWidth(Tamanho)) : P->SetHeight(Tamanho));
        return P;
    }
    std::unique_ptr<TForm> Form;
};

TEST_F(SplitterTest, ALinkedSplitterSitsJustAboveItsControlAfterEveryResize) {
    auto* Detalhe = Painel(alBottom, 100);
    auto* Barra = new TnSplitter(Form.get());
    Barra->SetParent(Form.get());
    // Placed by hand: an aligned splitter is put back in line by the alignment.
    Barra->SetAlign(alNone);
    Barra->SetBounds(0, 50, 400, 3);
    Barra->SetLinkedControl(Detalhe);
    Form->Show();
    QApplication::processEvents();
    // The panel is 100 high at the bottom of a client height of 300, so its top is 200. The linked
    // splitter's top must then be 199, one pixel less, whatever its own height.
    ASSERT_EQ(Detalhe->Top(), 200);
    for (const Integer Largura : {380, 300, 420}) {
        // Moves the splitter away before each resize, so 199 can only come from the resize
        // handler. The widths differ from one round to the next, because an unchanged width would
        // be no resize.
        Barra->SetTop(20);
        Barra->SetWidth(Largura);
        EXPECT_EQ(Barra->Top(), 199) << Largura;
    }
    // Once the control is gone the handler leaves the splitter alone.
    delete Detalhe;
    Barra->SetTop(20);
    Barra->SetWidth(200);
    EXPECT_EQ(Barra->Top(), 20);
    EXPECT_EQ(Barra->LinkedControl(), nullptr);
}

TEST_F(SplitterTest, IncMovesTheSplitEitherWayAndTurningItToTopMakesItThreeHigh) {
    auto* Esquerda = Painel(alLeft, 100);
    auto* Barra = new TnSplitter(Form.get());
    Barra->SetParent(Form.get());
    Barra->SetAlign(alLeft);
    // Puts the splitter at the right edge of the 100-wide panel, so the panel is the neighbour it
    // resizes.
    Barra->SetLeft(100);
    Painel(alClient, 0);
    Form->Show();
    QApplication::processEvents();
    ASSERT_EQ(Barra->ResizedControl(), Esquerda);
    // Inc works in pixels on the resized control: 30 takes it from 100 to 130, and -30 takes it
    // back.
    Barra->Inc(30);
    EXPECT_EQ(Esquerda->Width(), 130);
    Barra->Inc(-30);
    EXPECT_EQ(Esquerda->Width(), 100);

    Barra->SetAlign(alTop);
    // repaint() paints at once instead of queuing a paint event, so the height below is read after
    // a paint.
    Barra->Widget()->repaint();
    EXPECT_EQ(Barra->Height(), 3);
}

// Fixture for the page control tests, where one or two controls, each with a single sheet, share a
// form.
class PageControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        Form = std::make_unique<TForm>();
        Form->SetBounds(0, 0, 400, 300);
    }
    // Left lets two controls stand side by side: 0 to 180 and 200 to 380 both fit in the form's
    // 400.
    TnPageControl* Paginas(Integer Left) {
        auto* PC = new TnPageControl(Form.get());
        PC->SetParent(Form.get());
        PC->SetBounds(Left, 0, 180, 200);
        auto* Folha = new TTabSheet(Form.get());
        Folha->SetPageControl(PC);
        Folha->SetCaption("Um");
        return PC;
    }
    // Gives the sheet's rectangle in its page control's own coordinates, so controls at different
    // places on the form can be compared directly.
    static QRect Area(TnPageControl* PC) {
        QWidget* Folha = PC->Pages(0)->Widget();
        return QRect(Folha->mapTo(PC->Widget(), QPoint(0, 0)), Folha->size());
    }
    std::unique_ptr<TForm> Form;
};

TEST_F(PageControlTest, WithoutBordersThePagesComeFourPixelsCloserToEveryEdge) {
    auto* Com = Paginas(0);
    auto* Sem = Paginas(200);
    EXPECT_TRUE(Com->Bordas());
    Sem->SetBordas(false);
    Form->Show();
    QApplication::processEvents();
    // The first round checks the initial layout and the second the one after both controls grow
    // from 200 to 240.
    for (int Vez = 0; Vez < 2; ++Vez) {
        const QRect A = Area(Com);
        const QRect B = Area(Sem);
        // Left and top move out by 4 while right and bottom move in the opposite direction, so the
        // sheet gains 8 pixels in width and in height.
        EXPECT_EQ(B.left(), A.left() - 4) << Vez;
        EXPECT_EQ(B.top(), A.top() - 4) << Vez;
        EXPECT_EQ(B.right(), A.right() + 4) << Vez;
        EXPECT_EQ(B.bottom(), A.bottom() + 4) << Vez;
        // Still so after a resize.
        Com->SetHeight(240);
        Sem->SetHeight(240);
        QApplication::processEvents();
    }
    Sem->SetBordas(true);
    EXPECT_EQ(Area(Sem).size(), Area(Com).size());
}

TEST_F(PageControlTest, ALeftReleaseIsItsClickAndGoesNoFurtherAndLeavingRunsMouseLeave) {
    auto* PC = Paginas(0);
    int Cliques = 0;
    int Soltos = 0;
    int Saidas = 0;
    PC->OnClick = [&](TObject*) { ++Cliques; };
    PC->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, Integer, Integer) { ++Soltos; };
    PC->OnMouseLeave = [&](TObject*) { ++Saidas; };
    Form->Show();
    QApplication::processEvents();
    // Sends a whole press and release straight to one widget, so the test chooses which widget
    // receives them.
    const auto Soltar = [](QWidget* W, Qt::MouseButton Botao) {
        const QPointF Ponto(5, 5);
        QMouseEvent Press(QEvent::MouseButtonPress, Ponto, W->mapToGlobal(Ponto), Botao, Botao, Qt::NoModifier);
        QApplication::sendEvent(W, &Press);
        QMouseEvent Release(QEvent::MouseButtonRelease, Ponto, W->mapToGlobal(Ponto), Botao, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(W, &Release);
    };
    // A left release counts whether it lands on the tab bar or on the control itself, hence two
    // clicks. OnMouseUp stays at 0 because the release stops there.
    Soltar(PC->TabWidget()->tabBar(), Qt::LeftButton);
    Soltar(PC->Widget(), Qt::LeftButton);
    EXPECT_EQ(Cliques, 2);
    EXPECT_EQ(Soltos, 0);
    // A right release is no click and goes on to OnMouseUp.
    Soltar(PC->Widget(), Qt::RightButton);
    EXPECT_EQ(Cliques, 2);
    EXPECT_EQ(Soltos, 1);
    QEvent Saida(QEvent::Leave);
    QApplication::sendEvent(PC->Widget(), &Saida);
    EXPECT_EQ(Saidas, 1);
}

}  // namespace
