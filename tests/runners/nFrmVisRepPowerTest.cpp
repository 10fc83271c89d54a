// The routine form with a parameter box: leaving the last parameter runs the routine, the
// parameter-file actions and "Abrir e Executar" over several files, and the box's Ctrl+arrow
// scrolling.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <memory>
#include <vector>

#include "platform/os/Keys.h"
#include "platform/rtl/Exceptions.h"
#include "platform/widgets/ActnList.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/StdCtrls.h"
#include "runners/nFrmVisRepPower_U.h"
#include "runners/nRunnersInicializacao.h"
#include "tests/forms/TeclasForm.h"
#include "tests/support/MessageScript.h"
#include "ui/nActionList_U.h"
#include "ui/nPageControl_U.h"
#include "ui/nScrollBox_U.h"
#include "ui/nToolBar_U.h"

namespace {

// Stands in for the data module behind the form. Executar only notes which parameter file was
// loaded at that moment, so Execucoes gives both the number of runs and the file each one ran
// with.
class TdmParamTeste : public TnDMPower {
    TARNEX_CLASS(TdmParamTeste, TnDMPower)
public:
    using TnDMPower::TnDMPower;
    void Executar() override { Execucoes.push_back(Carregado); }
    QString AbrirParam(const QString& _AFileName) override {
        // The throw comes before the base call and before Carregado changes, so a rejected file
        // leaves the previous name in place and adds nothing to Execucoes by itself.
        if (_AFileName.contains("ruim")) {
            throw Exception("não abriu " + _AFileName);
        }
        const QString Nome = TnDMPower::AbrirParam(_AFileName);
        // Holds the name the base returned, not the argument, and is set only once the base call
        // has come back without an exception.
        Carregado = Nome;
        return Nome;
    }
    QString Carregado;
    std::vector<QString> Execucoes;
};
TARNEX_IMPLEMENT_CLASS(TdmParamTeste) {}

class FrmVisRepPower : public testutil::TScriptedFixture {
protected:
    void SetUp() override {
        nRunners::Inicializar();
        Form = std::make_unique<TnFrmVisRepPower>();
        // The form works through this pointer to the fixture's own member, so DM has to outlive
        // the form.
        Form->SetDMPower(&DM);
        Form->SetBounds(0, 0, 400, 300);
    }
    void TearDown() override {
        // The form goes first, while DM is still alive; from here on the pointers in Edits must
        // not be used.
        Form.reset();
        testutil::TScriptedFixture::TearDown();
    }
    // Stacks N edits in the parameter box with 6 pixels between them: three of the default height
    // have their tops at 10, 40 and 70. The order in Edits is the order on screen, so the last
    // index is the last parameter.
    void Parametros(int N, int Altura = 24) {
        for (int I = 0; I < N; ++I) {
            auto* E = new TEdit(Form.get());
            E->SetName(QStringLiteral("E%1").arg(I));
            E->SetParent(Form->nScrollBoxParam());
            E->SetBounds(10, 10 + (Altura + 6) * I, 100, Altura);
            Edits.push_back(E);
        }
        Form->Show();
        // Qt gives keyboard focus only inside an active window. Without this and the flush after
        // it, QApplication::focusWidget() could be null and the key clicks in the tests would have
        // no target.
        QApplication::setActiveWindow(Form->Widget());
        testforms::Flush();
    }
    bool Pressionar(const QString& Atalho) { return testforms::Pressionar(*Form, Atalho); }

    TdmParamTeste DM;
    std::unique_ptr<TnFrmVisRepPower> Form;
    std::vector<TEdit*> Edits;
};

TEST_F(FrmVisRepPower, LeavingAParameterRunsOnlyOutOfTheLast) {
    struct Caso {
        const char* Nome;
        // De is the index in Edits of the parameter being left; with three edits, 2 is the last
        // one.
        int De;
        Qt::KeyboardModifiers Mods;
        bool NaoExecutarAutomatico;
        bool Executa;
    };
    const Caso Casos[] = {
        {"Tab out of the last", 2, Qt::NoModifier, false, true},
        {"Tab between parameters", 0, Qt::NoModifier, false, false},
        {"Shift+Tab never", 0, Qt::ShiftModifier, false, false},
        {"NaoExecutarAutomatico blocks", 2, Qt::NoModifier, true, false},
    };
    Parametros(3);
    for (const Caso& C : Casos) {
        SCOPED_TRACE(C.Nome);
        // All cases share one form and one DM, so the flag is set and the run list emptied each
        // time; otherwise the run from the first case would be counted in the second.
        DM.SetNaoExecutarAutomatico(C.NaoExecutarAutomatico);
        DM.Execucoes.clear();
        Edits[C.De]->SetFocus();
        testforms::Flush();
        // Stops here if focus did not arrive, since the key would then go to another widget and
        // the run count would say nothing about this case.
        ASSERT_EQ(QApplication::focusWidget(), Edits[C.De]->Widget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, C.Mods);
        testforms::Flush();
        // Calls the exit handler directly, after the real Tab has been delivered. The count below
        // covers both steps, so key and handler together may produce one run at most.
        Form->nScrollBoxExitControle(Form->nScrollBoxParam(), Edits[C.De]);
        EXPECT_EQ(DM.Execucoes.size(), C.Executa ? 1u : 0u);
        // The condition groups as (Executa or a modifier) ? 1 : VK_TAB. A plain Tab that ran
        // nothing leaves VK_TAB, as in the second and fourth cases; a run, or Shift+Tab, leaves 1.
        EXPECT_EQ(Form->UltimoKey(), C.Executa || C.Mods != Qt::NoModifier ? 1 : VK_TAB);
    }
}

TEST_F(FrmVisRepPower, CtrlDownScrollsTheBoxOneStep) {
    // Twenty edits of height 40 end at 10 + 46 * 19 + 40 = 924, far below the 300-pixel form, so
    // the box has room to scroll a full step.
    Parametros(20, 40);
    Edits[0]->SetFocus();
    testforms::Flush();
    TScrollBoxBar* Barra = Form->nScrollBoxParam()->VertScrollBar();
    EXPECT_EQ(Barra->Increment(), 20);
    // The position is compared with this starting value rather than with 0, so the test does not
    // depend on where focusing the first edit left the box.
    const Integer Antes = Barra->Position();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::ControlModifier);
    testforms::Flush();
    EXPECT_EQ(Barra->Position(), Antes + 20);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up, Qt::ControlModifier);
    testforms::Flush();
    EXPECT_EQ(Barra->Position(), Antes);
}

TEST_F(FrmVisRepPower, TheWheelScrollsTheBoxOneStepUnlessAComboListIsOpen) {
    Parametros(20, 40);
    TnScrollBox* Caixa = Form->nScrollBoxParam();
    TScrollBoxBar* Barra = Caixa->VertScrollBar();
    Edits[0]->SetFocus();
    testforms::Flush();
    const Integer Antes = Barra->Position();
    // A true result means the box handled the wheel. One notch of 120 moves it by the same 20 as
    // Ctrl+arrow, with the sign giving the direction.
    EXPECT_TRUE(Caixa->DoMouseWheel({}, -120, TPoint{}));
    EXPECT_EQ(Barra->Position(), Antes + 20) << "towards the user: down";
    EXPECT_TRUE(Caixa->DoMouseWheel({}, 120, TPoint{}));
    EXPECT_EQ(Barra->Position(), Antes);

    auto* Combo = new TComboBox(Form.get());
    Combo->SetParent(Caixa);
    Combo->SetBounds(150, 10, 100, 24);
    Combo->Items()->Add("um");
    Combo->SetFocus();
    testforms::Flush();
    Combo->SetDroppedDown(true);
    testforms::Flush();
    // Confirms the list really opened, so a failure to open it is not mistaken for a wheel fault.
    ASSERT_TRUE(Combo->DroppedDown());
    EXPECT_FALSE(Caixa->DoMouseWheel({}, -120, TPoint{})) << "the open list takes the wheel";
    // Closes the list before TearDown destroys the form that contains the combo.
    Combo->SetDroppedDown(false);
}

TEST_F(FrmVisRepPower, TheBoxSitsOnTheParameterPageAndTheFileActionsHaveButtons) {
    Parametros(1);
    EXPECT_EQ(Form->nScrollBoxParam()->Parent(), Form->TabSheetParam());
    EXPECT_EQ(Form->TabSheetParam()->Caption(), "&Parâmetros ( &1 )");
    EXPECT_TRUE(Form->TabSheetParam()->TabVisible());
    EXPECT_FALSE(Form->nPageControl()->TabStop());
    EXPECT_EQ(Form->nScrollBox(), Form->nScrollBoxParam());
    TToolButton* Abrir = Form->BotaoDe("ActionAbrir");
    ASSERT_NE(Abrir, nullptr);
    // The answer is queued before the click because the dialog is asked for while Click is still
    // running.
    Script.ExpectOpenFile().Answer("/tmp/botao.npr");
    Abrir->Click();
    EXPECT_EQ(Form->NomeArquivoParam(), "/tmp/botao.npr");
    for (const char* Acao : {"ActionSalvar", "ActionSalvarComo", "ActionAbrirExecutar"}) {
        EXPECT_NE(Form->BotaoDe(Acao), nullptr) << Acao;
    }
    EXPECT_EQ(Form->BotaoDe("ActionSalvarNoAviso"), nullptr) << "the notice actions have no button";
    EXPECT_NE(Form->nToolBar()->FindComponent("ToolSepAbrirSalvar"), nullptr);
}

// The steps build on each other: the name goes from aberto.npr to novo.npr, and the cancelled
// dialog must leave it at novo.npr.
TEST_F(FrmVisRepPower, SaveAsksANameOnlyTheFirstTime) {
    Parametros(1);
    Script.ExpectOpenFile().Answer("/tmp/aberto.npr");
    ASSERT_TRUE(Pressionar("Ctrl+O"));
    EXPECT_EQ(Form->NomeArquivoParam(), "/tmp/aberto.npr");
    EXPECT_EQ(DM.Carregado, "/tmp/aberto.npr");
    ASSERT_TRUE(Pressionar("Ctrl+S"));
    EXPECT_EQ(Form->NomeArquivoParam(), "/tmp/aberto.npr") << "no dialog once there is a name";
    Script.ExpectSaveFile().Answer("/tmp/novo.npr");
    Form->ActionSalvarComo()->Execute();
    EXPECT_EQ(Form->NomeArquivoParam(), "/tmp/novo.npr");
    Script.ExpectSaveFile().Cancel();
    Form->ActionSalvarComo()->Execute();
    EXPECT_EQ(Form->NomeArquivoParam(), "/tmp/novo.npr") << "a cancelled save-as keeps the name";
    EXPECT_EQ(Form->ActionSalvarComo()->Caption(), "Salvar Como parâmetros");
}

// Of the three files, um.npr loads and runs, ruim.npr throws inside AbrirParam and is not run, and
// tres.npr still loads and runs before the exception reaches the caller.
TEST_F(FrmVisRepPower, OpenAndRunSkipsTheFileThatFailsAndReportsItAtTheEnd) {
    Parametros(1);
    Script.ExpectOpenFile().AnswerFiles({"/tmp/um.npr", "/tmp/ruim.npr", "/tmp/tres.npr"});
    try {
        Form->ActionAbrirExecutar()->Execute();
        // FAIL returns from the test, so the checks after the catch are reached only when the
        // exception was thrown.
        FAIL() << "no error";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "não abriu /tmp/ruim.npr");
    }
    EXPECT_EQ(DM.Execucoes, (std::vector<QString>{"/tmp/um.npr", "/tmp/tres.npr"}));
    EXPECT_EQ(Form->ActionAbrirExecutar()->ShortCut(), rtl::TextToShortCut("Ctrl+F9"));

    // Cancelling the dialog yields no files: nothing runs and no exception is raised. The list is
    // emptied first because it still holds the two earlier runs.
    Script.ExpectOpenFile().Cancel();
    DM.Execucoes.clear();
    EXPECT_NO_THROW(Form->ActionAbrirExecutar()->Execute());
    EXPECT_TRUE(DM.Execucoes.empty());
}

}  // namespace
