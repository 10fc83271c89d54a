// TnScrollBox: focusing the first focusable child, handing the focus on when no child takes it
// (backwards with Shift), by code and by Tab, and the enter/exit events of its controls.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <memory>
#include <string>

#include "platform/widgets/Forms.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/nScrollBox_U.h"

namespace {

// Places a scroll box between two edits on a shown form, moves the focus into it by code or by
// key, and checks by name where the focus ends up. The box asks a replaceable reader whether Shift
// is down; here that reader returns a field of the fixture, so a test picks the direction by
// setting the field before it moves the focus. The last test needs no form, as it calls the enter
// and exit notifications itself.
class nScrollBoxFoco : public ::testing::Test {
protected:
    void SetUp() override {
        Form = std::make_unique<TForm>();
        Form->SetName("frmTeste");
        Form->SetBounds(0, 0, 300, 300);
        Antes = NovoEdit(Form.get(), "edtAntes", 0);
        Caixa = new TnScrollBox(Form.get());
        Caixa->SetName("sbCampos");
        Caixa->SetParent(Form.get());
        Caixa->SetBounds(0, 30, 300, 200);
        Caixa->SetTabStop(true);
        // Made after the box, which puts the tab order at edtAntes, sbCampos, edtDepois; the tests
        // count on it for the next and the previous control.
        Depois = NovoEdit(Form.get(), "edtDepois", 240);
        nScrollBox_U::DefinirLeitorShift([this] { return Shift; });
        Form->Show();
        // Comes after Show because a control that is not visible cannot take the focus.
        Antes->SetFocus();
    }
    void TearDown() override {
        // The reader captured this fixture, so it has to be gone before the fixture is.
        nScrollBox_U::DefinirLeitorShift(nullptr);
        Form.reset();
    }
    // The form owns the edit whatever its parent is, so Form.reset() frees the ones inside the box
    // as well.
    TEdit* NovoEdit(TWinControl* Pai, const char* Nome, Integer Top) {
        auto* E = new TEdit(Form.get());
        E->SetName(Nome);
        E->SetParent(Pai);
        E->SetBounds(0, Top, 100, 21);
        return E;
    }
    TLabel* NovoLabel(const char* Nome) {
        auto* L = new TLabel(Form.get());
        L->SetName(Nome);
        L->SetParent(Caixa);
        return L;
    }
    std::string Focado() const {
        TWinControl* C = Form->FocusedControl();
        return C == nullptr ? "<none>" : C->Name().toStdString();
    }
    std::unique_ptr<TForm> Form;
    TEdit* Antes = nullptr;
    TnScrollBox* Caixa = nullptr;
    TEdit* Depois = nullptr;
    bool Shift = false;
};

TEST_F(nScrollBoxFoco, SetarFocoPrimeiroControlSkipsLabelsAndControlsThatCannotFocus) {
    NovoLabel("lblUm");
    NovoLabel("lblDois");
    auto* Desligado = NovoEdit(Caixa, "edtDesligado", 20);
    Desligado->SetEnabled(false);
    auto* Oculto = NovoEdit(Caixa, "edtOculto", 40);
    Oculto->SetVisible(false);
    NovoEdit(Caixa, "edtPrimeiro", 60);
    NovoEdit(Caixa, "edtSegundo", 80);
    Caixa->SetarFocoPrimeiroControl();
    EXPECT_EQ(Focado(), "edtPrimeiro");
}

TEST_F(nScrollBoxFoco, SetarFocoPrimeiroControlWithoutFocusableChildrenDoesNothing) {
    NovoLabel("lblUm");
    NovoEdit(Caixa, "edtDesligado", 20)->SetEnabled(false);
    Caixa->SetarFocoPrimeiroControl();
    EXPECT_EQ(Focado(), "edtAntes");
}

TEST_F(nScrollBoxFoco, FocusedWithoutFocusableChildrenItHandsTheFocusOn) {
    NovoLabel("lblUm");
    struct TCaso {
        bool Shift;
        const char* Esperado;
    };
    for (const TCaso C : {TCaso{false, "edtDepois"}, TCaso{true, "edtAntes"}}) {
        Shift = C.Shift;
        // Both cases start from edtDepois, which shows that Shift decides the direction and not
        // the side the focus came from.
        Depois->SetFocus();
        Caixa->SetFocus();
        EXPECT_EQ(Focado(), C.Esperado) << "shift " << C.Shift;
    }
}

// Forwards the next control in tab order is the first tab stop inside the box.
TEST_F(nScrollBoxFoco, FocusedWithAFocusableChildItGoesInForwardsAndOutBackwards) {
    NovoLabel("lblUm");
    // The way in follows the tab order, so the edit needs a tab stop to be found.
    NovoEdit(Caixa, "edtDentro", 20)->SetTabStop(true);
    Caixa->SetFocus();
    EXPECT_EQ(Focado(), "edtDentro");
    // With Shift down the box passes over its focusable child; otherwise Shift+Tab from that child
    // would come back to it for ever.
    Shift = true;
    Caixa->SetFocus();
    EXPECT_EQ(Focado(), "edtAntes");
}

// A scroll box whose OnEnter already moved the focus elsewhere keeps out of it.
TEST_F(nScrollBoxFoco, AChildFocusedByOnEnterKeepsTheFocus) {
    auto* Dentro = NovoEdit(Caixa, "edtDentro", 20);
    // The handler runs while the box is taking the focus. If the box then handed the focus on as
    // usual, it would take it away from the control the handler chose.
    Caixa->OnEnter = [&](TObject*) { Dentro->SetFocus(); };
    Caixa->SetFocus();
    EXPECT_EQ(Focado(), "edtDentro");
}

TEST_F(nScrollBoxFoco, TabIntoAnEmptyBoxGoesOnToTheNextControl) {
    Antes->SetTabStop(true);
    Depois->SetTabStop(true);
    QKeyEvent Tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, "\t");
    QApplication::sendEvent(Antes->Widget(), &Tab);
    EXPECT_EQ(Focado(), "edtDepois");
    Shift = true;
    // The modifier in the event and the Shift field are separate: the key makes the focus move
    // backwards to the box, and the field tells the box to go on in the same direction.
    QKeyEvent Volta(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier);
    QApplication::sendEvent(Depois->Widget(), &Volta);
    EXPECT_EQ(Focado(), "edtAntes");
}

TEST_F(nScrollBoxFoco, SetFocusOfAHiddenBoxRaisesAsThePlatform) {
    Caixa->SetVisible(false);
    EXPECT_THROW(Caixa->SetFocus(), EInvalidControlOperation);
    EXPECT_EQ(Focado(), "edtAntes");
}

TEST(nScrollBoxControles, EnterAndExitOfAControlReachTheEventsWithTheBox) {
    TnScrollBox Caixa;
    TEdit Edit;
    Caixa.DoEnterControle(&Edit);  // unassigned: nothing
    QString Eventos;
    // The box is the sender and the control comes second, so one handler can serve all the
    // controls of a box.
    Caixa.OnEnterControle = [&](TObject* Sender, TObject* Controle) {
        EXPECT_EQ(Sender, &Caixa);
        EXPECT_EQ(Controle, &Edit);
        Eventos += "enter;";
    };
    Caixa.OnExitControle = [&](TObject* Sender, TObject* Controle) {
        EXPECT_EQ(Sender, &Caixa);
        EXPECT_EQ(Controle, &Edit);
        Eventos += "exit;";
    };
    Caixa.DoEnterControle(&Edit);
    Caixa.DoExitControle(&Edit);
    EXPECT_EQ(Eventos.toStdString(), "enter;exit;");
}

}  // namespace
