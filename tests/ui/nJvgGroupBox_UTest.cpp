// TnJvgGroupBox: collapsing to the caption line hides the children with the option, the events
// once per change, clicks on the caption only with fgoCanCollapse, the colours and the bold border.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QWidget>
#include <memory>

#include "platform/widgets/Forms.h"
#include "platform/widgets/Graphics.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/nJvgGroupBox_U.h"

namespace {

// Form owns both the box and the panel, so the bare pointers need no deletion and are valid only
// while Form exists. The panel's parent is the box, which is why collapsing can hide it.
class JvgGroupBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        Form = std::make_unique<TForm>();
        Form->SetBounds(0, 0, 300, 200);
        Box = new TnJvgGroupBox(Form.get());
        Box->SetParent(Form.get());
        Box->SetBounds(0, 0, 200, 120);
        Filho = new TPanel(Form.get());
        Filho->SetParent(Box);
        Filho->SetBounds(10, 30, 50, 20);
        Box->OnCollapsed = [this](TObject*) { ++Recolhidos; };
        Box->OnExpanded = [this](TObject*) { ++Expandidos; };
    }
    // Sends a left press and release to the box at height Y in its own coordinates. As in Qt's
    // real events, the release reports no button still held.
    void Clique(Integer Y) {
        const QPoint Ponto(20, Y);
        for (const QEvent::Type Tipo : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent Evento(Tipo, Ponto, Box->Widget()->mapToGlobal(Ponto), Qt::LeftButton,
                               Tipo == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(Box->Widget(), &Evento);
        }
    }
    std::unique_ptr<TForm> Form;
    TnJvgGroupBox* Box = nullptr;
    TPanel* Filho = nullptr;
    int Recolhidos = 0;
    int Expandidos = 0;
};

TEST_F(JvgGroupBoxTest, CollapsesToItsCaptionHidingChildrenAndSignalsOncePerChange) {
    Box->SetCollapsed(true);
    // The repeated call changes nothing, so the counter below must stay at 1.
    Box->SetCollapsed(true);
    EXPECT_EQ(Box->Height(), 18);
    EXPECT_FALSE(Filho->Visible());
    EXPECT_EQ(Recolhidos, 1);
    Box->SetCollapsed(false);
    Box->SetCollapsed(false);
    // The full height given in SetUp must come back, so collapsing has to remember it before
    // shrinking the box to 18.
    EXPECT_EQ(Box->Height(), 120);
    EXPECT_TRUE(Filho->Visible());
    EXPECT_EQ(Expandidos, 1);

    // Without the option the children stay shown.
    Box->SetOptions({fgoCanCollapse});
    Box->SetCollapsed(true);
    // SetOptions replaces the whole set, so the hiding that applied by default in the first half
    // is now off, while the height still shrinks.
    EXPECT_TRUE(Filho->Visible());
    EXPECT_EQ(Box->Height(), 18);
    Box->SetCollapsed(false);
}

TEST_F(JvgGroupBoxTest, ACaptionClickTogglesOnlyWhenItCanCollapse) {
    Form->Show();
    // Height 5 lies within the 18-pixel caption; 60, used further down, is inside the 120-pixel
    // box but below it.
    Clique(5);
    EXPECT_TRUE(Box->Collapsed());
    Clique(5);
    EXPECT_FALSE(Box->Collapsed());
    Clique(60);
    EXPECT_FALSE(Box->Collapsed()) << "below the caption";
    Box->SetOptions({});
    Clique(5);
    EXPECT_FALSE(Box->Collapsed());
    // One collapse and one expansion; the click below the caption and the one without the option
    // must add no event.
    EXPECT_EQ(Recolhidos + Expandidos, 2);
}

TEST_F(JvgGroupBoxTest, PaintsTheClientCaptionAndBoldBorderInTheirColours) {
    // Keeps the panel out of the picture that is sampled below.
    Filho->SetVisible(false);
    Box->Colors().Client = clWhite;
    Box->Colors().Caption = clYellow;
    Box->Colors().Delineate = clRed;
    Box->Border().Bold = true;
    Box->Border().Width = 1;
    Box->SetOptions({fgoCanCollapse, fgoFilledCaption});
    Box->SetCaptionAlignment(fcaWidth);
    Form->Show();
    QApplication::processEvents();
    QImage Imagem = Box->Widget()->grab().toImage();
    EXPECT_EQ(Imagem.pixel(100, 60), QColor(Qt::white).rgb());
    // Near the right end of the caption strip, at height 2, to sample its fill.
    EXPECT_EQ(Imagem.pixel(190, 2), QColor(Qt::yellow).rgb());
    // Columns 0 and 199 are the outermost of the 200-pixel box, where a border one pixel wide must
    // lie.
    EXPECT_EQ(Imagem.pixel(0, 60), QColor(Qt::red).rgb());
    EXPECT_EQ(Imagem.pixel(199, 60), QColor(Qt::red).rgb());
    // Unfilled caption: the client colour; border width 0: no border.
    Box->SetOptions({fgoCanCollapse});
    Box->Border().Width = 0;
    // The image is a snapshot, so the new options and border width show only in a second grab.
    Imagem = Box->Widget()->grab().toImage();
    EXPECT_EQ(Imagem.pixel(190, 2), QColor(Qt::white).rgb());
    EXPECT_EQ(Imagem.pixel(0, 60), QColor(Qt::white).rgb());
}

}  // namespace
