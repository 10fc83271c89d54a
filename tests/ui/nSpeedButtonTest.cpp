// TnSpeedButton: glyphs composed from an image list, hover and default glyphs, and the click
// that cannot run twice at once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QStringList>
#include <QToolButton>
#include <memory>
#include <stdexcept>

#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/ImgList.h"
#include "platform/widgets/StdCtrls.h"
#include "tests/support/TestUtil.h"
#include "ui/nSpeedButton_U.h"

namespace {

// Images 0..4 of an 8 x 8 list, each filled with one colour.
const QRgb Cores[] = {qRgb(200, 0, 0), qRgb(0, 200, 0), qRgb(0, 0, 200), qRgb(120, 120, 120),
                      qRgb(200, 200, 0)};

// Builds a form with a five-image list and a flat button that has no list attached yet. A test
// attaches the list, sets the disabled, default and hover indexes, drives the button with
// MouseEnter, MouseLeave or Click, and reads the result through Partes, which turns the shown
// glyph back into image numbers. The list and the button are created with the form as owner, so
// the raw pointers here do not own them.
class nSpeedButton : public ::testing::Test {
protected:
    void SetUp() override {
        Form = std::make_unique<TForm>(nullptr);
        Imagens = new TImageList(Form.get());
        Imagens->SetWidth(8);
        Imagens->SetHeight(8);
        // The images are added in the order of Cores, so an image's index in the list equals its
        // colour's position in the array. Partes depends on that when it reports a number.
        for (const QRgb Cor : Cores) {
            QImage Quadro(8, 8, QImage::Format_RGB32);
            Quadro.fill(Cor);
            TBitmap B;
            B.AssignImage(Quadro);
            Imagens->Add(&B, nullptr);
        }
        Botao = new TnSpeedButton(Form.get());
        Botao->SetParent(Form.get());
    }

    // The colours of the three parts of the shown glyph, or "" when it has none.
    QString Partes() const {
        // A null QString compares equal to "" in Qt, so the expectations can write "" for a button
        // without a glyph.
        if (Botao->Glyph()->Empty()) {
            return QString();
        }
        const QImage G = Botao->Glyph()->ToImage();
        QStringList L;
        // Takes one sample per 8-pixel part, at offset 3 so that it falls inside the part: a
        // 24-pixel glyph is read at x = 3, 11 and 19.
        for (int X = 0; X < G.width(); X += 8) {
            for (int I = 0; I < 5; ++I) {
                // The mask drops the alpha byte, so the match does not depend on the glyph's image
                // format. A part with none of the five colours adds nothing, and the string then
                // comes out shorter than three numbers.
                if ((G.pixel(X + 3, 3) & 0xFFFFFF) == (Cores[I] & 0xFFFFFF)) {
                    L << QString::number(I);
                }
            }
        }
        return L.join(',');
    }

    std::unique_ptr<TForm> Form;
    TImageList* Imagens = nullptr;
    TnSpeedButton* Botao = nullptr;
};

// An index of -1 stands for "no image"; with the three indexes unset the glyph must be empty.
TEST_F(nSpeedButton, DefaultsAreFlatWithoutImages) {
    EXPECT_TRUE(Botao->Flat());
    EXPECT_EQ(Botao->ImageIndexDefault(), -1);
    EXPECT_EQ(Botao->ImageIndexHover(), -1);
    EXPECT_EQ(Botao->ImageIndexDisabled(), -1);
    EXPECT_TRUE(Botao->Glyph()->Empty());
}

// A glyph is built only with the list and both the state index and the disabled index set.
TEST_F(nSpeedButton, GlyphsNeedListStateAndDisabledIndex) {
    // One button set-up and the glyph expected before and after the mouse enters.
    struct Caso {
        const char* Nome;
        bool ComLista;
        Integer Default, Hover, Disabled;
        QString Mostrado;  // the glyph's parts after setting, "" for none
        QString AoEntrar;  // after the mouse entered
    };
    // The outer parts come from the state's image and the middle one from the disabled image:
    // indexes 0, 1 and 2 give "0,2,0" at rest and "1,2,1" under the mouse. With hover at -1
    // entering leaves the default glyph up; with default at -1 nothing shows until the mouse
    // enters.
    const Caso Casos[] = {
        {"no disabled image never builds", true, 3, 4, -1, "", ""},
        {"no list never builds", false, 0, 1, 2, "", ""},
        {"default and hover", true, 0, 1, 2, "0,2,0", "1,2,1"},
        {"default only: hover keeps the default", true, 0, -1, 2, "0,2,0", "0,2,0"},
        {"hover only", true, -1, 1, 2, "", "1,2,1"},
    };
    for (const Caso& C : Casos) {
        SCOPED_TRACE(C.Nome);
        // A new button for each case, so a glyph built by an earlier case cannot be mistaken for
        // this one's.
        auto* B = new TnSpeedButton(Form.get());
        B->SetParent(Form.get());
        // Partes reads through Botao, so it has to point at the button of this case.
        Botao = B;
        if (C.ComLista) {
            B->SetImages(Imagens);
        }
        // The disabled index goes in before the state indexes, so the list and the disabled image
        // are already known when a state index arrives.
        B->SetImageIndexDisabled(C.Disabled);
        B->SetImageIndexDefault(C.Default);
        B->SetImageIndexHover(C.Hover);
        EXPECT_EQ(Partes(), C.Mostrado);
        B->MouseEnter();
        EXPECT_EQ(Partes(), C.AoEntrar);
        // A case that shows a glyph in at least one state must report three glyphs; one that shows
        // none must not have composed either bitmap.
        if (!C.Mostrado.isEmpty() || !C.AoEntrar.isEmpty()) {
            EXPECT_EQ(B->NumGlyphs(), 3);
        } else {
            EXPECT_EQ(B->ImageDefault(), nullptr);
            EXPECT_EQ(B->ImageHover(), nullptr);
        }
        delete B;
    }
}

TEST_F(nSpeedButton, ComposedGlyphIsThreeImagesSideBySide) {
    Botao->SetImages(Imagens);
    Botao->SetImageIndexDisabled(3);
    Botao->SetImageIndexDefault(1);
    ASSERT_NE(Botao->ImageDefault(), nullptr);
    // Three 8-pixel images side by side make 24 x 8.
    EXPECT_EQ(Botao->ImageDefault()->Width(), 24);
    EXPECT_EQ(Botao->ImageDefault()->Height(), 8);
    EXPECT_EQ(Partes(), "1,3,1");

    // A new disabled image rebuilds both glyphs.
    Botao->SetImageIndexHover(4);
    // The hover glyph is rebuilt although it is not on show: it appears as "4,2,4" only after the
    // mouse enters.
    Botao->SetImageIndexDisabled(2);
    EXPECT_EQ(Partes(), "1,2,1");
    Botao->MouseEnter();
    EXPECT_EQ(Partes(), "4,2,4");
    Botao->MouseLeave();
    EXPECT_EQ(Partes(), "1,2,1");

    // A new default index replaces the default glyph at once.
    Botao->SetImageIndexDefault(0);
    EXPECT_EQ(Partes(), "0,2,0");
}

TEST_F(nSpeedButton, UserMouseHandlersRunFirstAndDisabledButtonKeepsItsGlyph) {
    Botao->SetImages(Imagens);
    Botao->SetImageIndexDisabled(3);
    Botao->SetImageIndexDefault(0);
    Botao->SetImageIndexHover(1);
    QStringList Ordem;
    // Reading Partes inside the handlers records the glyph as it stands before the button changes
    // it, so "enter" sees the default glyph and "leave" the hover one. If the button switched
    // first, the two would come out the other way round.
    Botao->OnMouseEnter = [&](TObject*) { Ordem << "enter:" + Partes(); };
    Botao->OnMouseLeave = [&](TObject*) { Ordem << "leave:" + Partes(); };
    Botao->MouseEnter();
    Botao->MouseLeave();
    EXPECT_EQ(Ordem.join(' '), "enter:0,3,0 leave:1,3,1");
    EXPECT_EQ(Partes(), "0,3,0");

    // On a disabled button the user's enter handler still runs, but the hover glyph is not put up
    // afterwards.
    Botao->SetEnabled(false);
    Ordem.clear();
    Botao->MouseEnter();
    EXPECT_EQ(Ordem.join(' '), "enter:0,3,0");
    EXPECT_EQ(Partes(), "0,3,0");
}

TEST_F(nSpeedButton, ClickCannotRunTwiceWhileItsHandlerRuns) {
    Form->Show();
    Botao->SetImages(Imagens);
    Botao->SetImageIndexDisabled(3);
    Botao->SetImageIndexDefault(0);
    Botao->SetImageIndexHover(1);
    // Puts the hover glyph up first. The "0,3,0" read inside the handler then shows that Click
    // itself goes back to the default glyph before it calls the handler.
    Botao->MouseEnter();
    int Vezes = 0;
    // Starts as true, so the false expected below can come only from the handler having seen a
    // disabled button.
    bool HabilitadoDentro = true;
    QString GlifoDentro;
    Botao->OnClick = [&](TObject*) {
        ++Vezes;
        HabilitadoDentro = Botao->Enabled();
        GlifoDentro = Partes();
        // The user clicks again, and code clicks again, while the handler runs.
        QWidget* W = Botao->Widget();
        const QPointF P(4, 4);
        QMouseEvent Press(QEvent::MouseButtonPress, P, W->mapToGlobal(P), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        // For a release, Qt's set of pressed buttons is the one after the event, hence NoButton
        // here and LeftButton in the press.
        QMouseEvent Release(QEvent::MouseButtonRelease, P, W->mapToGlobal(P), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(W, &Press);
        QApplication::sendEvent(W, &Release);
        // Calls Click from within its own handler. Without the lock this would enter the handler
        // again, and again from there, so the count of 1 also shows that the recursion is cut.
        Botao->Click();
    };
    Botao->Click();
    EXPECT_EQ(Vezes, 1);
    EXPECT_FALSE(HabilitadoDentro);
    EXPECT_EQ(GlifoDentro, "0,3,0");
    // The lock is released when the handler returns, on the component and on its Qt widget alike.
    EXPECT_TRUE(Botao->Enabled());
    EXPECT_TRUE(Botao->Widget()->isEnabled());

    // Once the handler is over the button clicks again, also through the widget.
    Botao->OnClick = [&](TObject*) { ++Vezes; };
    // This click starts at the Qt button and not at Click(), so it also covers the way from the
    // widget's signal to OnClick.
    Botao->ToolButton()->click();
    EXPECT_EQ(Vezes, 2);
}

TEST_F(nSpeedButton, HandlerThatRaisesLeavesTheButtonEnabled) {
    Botao->OnClick = [](TObject*) { throw std::runtime_error("falhou"); };
    // The exception reaches the caller of Click, and the button is enabled again all the same: the
    // disabled state has to be undone on the throwing way out too.
    EXPECT_THROW(Botao->Click(), std::runtime_error);
    EXPECT_TRUE(Botao->Enabled());
    int Vezes = 0;
    Botao->OnClick = [&](TObject*) { ++Vezes; };
    Botao->Click();
    EXPECT_EQ(Vezes, 1);
}

TEST_F(nSpeedButton, GroupClickStillPutsTheButtonDown) {
    auto* Outro = new TnSpeedButton(Form.get());
    Outro->SetParent(Form.get());
    Botao->SetGroupIndex(1);
    Outro->SetGroupIndex(1);
    // One button of the group is down beforehand, so the click on the other has to do two things:
    // go down itself and release this one.
    Botao->SetDown(true);
    Outro->Click();
    EXPECT_TRUE(Outro->Down());
    EXPECT_FALSE(Botao->Down());
}

TEST_F(nSpeedButton, FreedImageListIsForgotten) {
    Botao->SetImages(Imagens);
    // The list dies before the button that refers to it, so the button must drop its pointer by
    // itself; Images() returning null is the proof.
    delete Imagens;
    Imagens = nullptr;
    EXPECT_EQ(Botao->Images(), nullptr);
    // These indexes would be enough to build a glyph if the list were still there. Setting them
    // after the delete shows that the setters do not reach for the freed list.
    Botao->SetImageIndexDisabled(3);
    Botao->SetImageIndexDefault(0);
    EXPECT_TRUE(Botao->Glyph()->Empty());
}

}  // namespace
