// The scroll-box dialog with frames of a parameter list: the frame factory's parameter frames
// (dictionary, missing names, lookups, alignment), the required check, the hint label and the
// accepting keys, offscreen with a scripted interaction.
#include <gtest/gtest.h>

#include <QString>
#include <memory>

#include "core/nUtil/Ganchos.h"
#include "data/datasets/nClientDataSet_U/Campos.h"
#include "data/nDataInicializacao.h"
#include "data/util/nUtilDicionario.h"
#include "datamodules/nGanchosFrame.h"
#include "forms/nFormsInicializacao.h"
#include "forms/nFrmDlgScrollBox_U.h"
#include "frames/nFraControle_U.h"
#include "frames/nFramesInicializacao.h"
#include "frames/nUtilFrame.h"
#include "platform/db/MemTable.h"
#include "platform/db/Params.h"
#include "platform/os/Keys.h"
#include "platform/os/UserInteraction.h"
#include "platform/widgets/DesktopInteraction.h"
#include "tests/support/MessageScript.h"
#include "tests/support/TestUtil.h"
#include "ui/nButton_U.h"
#include "ui/nLabel_U.h"
#include "ui/nScrollBox_U.h"

namespace {

std::string S(const QString& Texto) {
    return Texto.toStdString();
}

// Each test gets a new dialog and three parameters whose names match the fields registered once
// for the whole suite. The base class supplies Script, which answers the windows and messages a
// test opens.
class FrmDlgScrollBoxTest : public testutil::TScriptedFixture {
protected:
    static void SetUpTestSuite() {
        nData::Inicializar();
        nForms::Inicializar();
        nFrames::Inicializar();
        // The static initialiser builds and registers the table a single time, even if the suite
        // is set up again. Nothing here deletes the table, so its fields stay valid for the
        // dictionary throughout the run.
        static TkbmMemTable* Modelos = [] {
            auto* M = new TkbmMemTable();
            // Adds one field to M with its label and hint. The cast result is used unchecked, so F
            // must be of a class that implements ICampoDefinido, as the Tn fields passed here do.
            const auto Campo = [M](TField* F, const char* Nome, const char* Rotulo, const char* Dica) {
                F->SetFieldName(QString::fromLatin1(Nome));
                F->SetDisplayLabel(QString::fromUtf8(Rotulo));
                F->SetDataSet(M);
                dynamic_cast<ICampoDefinido*>(F)->Definicao()->SetHint(QString::fromUtf8(Dica));
            };
            Campo(new TnIntegerField(M), "DlgCodigo", "Código", "Código do cliente");
            Campo(new TnStringField(M), "DlgNomeLongo", "Nome completo do cliente", "");
            auto* Busca = new TnStringField(M);
            // Marked as a lookup before it is registered: this is the parameter that must get no
            // frame although the dictionary knows it.
            Busca->SetFieldKind(fkLookup);
            Campo(Busca, "DlgBusca", "Busca", "");
            // Registered last, once M holds its three fields.
            nUtilDicionario::FieldsClassInfo()->RegistrarFields(M);
            return M;
        }();
        (void)Modelos;
    }

    void SetUp() override {
        Dlg.reset(rtl::CreateForm<TnFrmDlgScrollBox>(nullptr));
        // The scripts below expect the modal window under this text, and the error for a missing
        // dictionary entry quotes it as the owner.
        Dlg->SetName(QStringLiteral("dlgTeste"));
        Params.CreateParam(ftInteger, QStringLiteral("DlgCodigo"), ptInput)->SetValue(42);
        Params.CreateParam(ftString, QStringLiteral("DlgNomeLongo"), ptInput)->SetValue(QStringLiteral("Ana"));
        Params.CreateParam(ftString, QStringLiteral("DlgBusca"), ptInput)->SetValue(QStringLiteral("x"));
    }

    TnFraControle* Quadro(int I) {
        return dynamic_cast<TnFraControle*>(nGanchosFrame::FramesDe(Dlg->nScrollBox).value(I));
    }

    std::unique_ptr<TnFrmDlgScrollBox> Dlg;
    TParams Params;
};

TEST_F(FrmDlgScrollBoxTest, ParameterFramesComeFromTheDictionaryInOrderAligned) {
    nUtilFrame::CriarControlsFraParams(&Params, Dlg.get(), Dlg->nScrollBox, ntcdNao, false);
    // The lookup field gets no frame.
    ASSERT_EQ(nGanchosFrame::FramesDe(Dlg->nScrollBox).size(), 2);
    EXPECT_EQ(S(Quadro(0)->Field()->FieldName()), "DlgCodigo");
    EXPECT_EQ(S(Quadro(0)->Text()), "42");
    EXPECT_EQ(S(Quadro(1)->Text()), "Ana");
    EXPECT_LT(Quadro(0)->Top(), Quadro(1)->Top());
    // One label column: both inputs start where the longer caption ends.
    EXPECT_EQ(Quadro(0)->Control()->Left(), Quadro(1)->Control()->Left());
    EXPECT_GT(Quadro(0)->Control()->Left(), Quadro(0)->nLabel->Width());
    EXPECT_TRUE(Quadro(0)->Name().isEmpty());
}

TEST_F(FrmDlgScrollBoxTest, AParameterWithoutDictionaryRaisesUnlessSkipped) {
    Params.CreateParam(ftString, QStringLiteral("SemDicionario"), ptInput);
    // The expected text has two layers: the inner message names the parameter, and the lines
    // before it add the owner and the parent of the call that failed.
    EXPECT_EQ(S(testutil::RaisedMessage([this] {
                  nUtilFrame::CriarControlsFraParams(&Params, Dlg.get(), Dlg->nScrollBox, ntcdNao, false);
              })),
              "CriarControlsFraFields\r\nOwner: dlgTeste\r\nParent: nScrollBox\r\n\r\n"
              "CriarControlsFraFields: Dicionário não encontrado para o parâmetro: \"SemDicionario\".");
    // The failed call may already have placed frames for the parameters ahead of the missing one.
    // They are removed so that the count below covers the second call alone.
    for (TControl* F : nGanchosFrame::FramesDe(Dlg->nScrollBox)) {
        delete F;
    }
    // With the last argument true the unknown parameter is passed over: four parameters, less that
    // one and the lookup, leave two frames.
    nUtilFrame::CriarControlsFraParams(&Params, Dlg.get(), Dlg->nScrollBox, ntcdNao, true);
    EXPECT_EQ(nGanchosFrame::FramesDe(Dlg->nScrollBox).size(), 2);
}

TEST_F(FrmDlgScrollBoxTest, CheckValoresStopsAtTheFirstEmptyRequiredFrame) {
    nUtilFrame::CriarControlsFraParams(&Params, Dlg.get(), Dlg->nScrollBox, ntcdNao, false);
    Dlg->OnCloseQuery = MakeEvent(Dlg.get(), &TnFrmDlgScrollBox::DoCloseQuery);
    // This body runs only inside ShowModal, so the message expectation added after it is in place
    // by the time nBtnOk is clicked.
    Script.ExpectModal(QStringLiteral("dlgTeste")).Do([this](TModalWindow&) {
        // Both frames are required and empty, so only their order decides which one is reported.
        // The single message must name Código and the focus must land on the first frame.
        for (int I = 0; I < 2; ++I) {
            Quadro(I)->Field()->SetRequired(true);
            Quadro(I)->SetText(QString());
        }
        Dlg->nBtnOk->Click();
        EXPECT_EQ(Dlg->ModalResult(), mrNone);
        EXPECT_EQ(Dlg->FocusedControl(), Quadro(0)->Control());
        Quadro(0)->SetText(QStringLiteral("1"));
        Quadro(1)->SetText(QStringLiteral("Bia"));
        // With both values filled in, the same check passes and shows no message.
        EXPECT_TRUE(Dlg->CheckValores());
    }).Answer(mrOk);
    testutil::ExpectMessage(Script, QStringLiteral("Valor do campo Código não pode ser Nulo!"), QStringLiteral("button0"));
    EXPECT_EQ(Dlg->ShowModal(), mrOk);
}

TEST_F(FrmDlgScrollBoxTest, CtrlEnterAndF9AcceptWhileEnterAloneDoesNot) {
    nUtilFrame::CriarControlsFraParams(&Params, Dlg.get(), Dlg->nScrollBox, ntcdNao, false);
    // nBtnOk must not be the default button, otherwise plain Enter would accept the dialog.
    EXPECT_FALSE(Dlg->nBtnOk->Default());
    struct Caso {
        Word Tecla;
        TShiftState Estado;
    };
    // Each pass first presses plain Enter and expects the dialog to stay open, then presses the
    // accepting key. The same dialog is shown twice, so the first acceptance must not affect the
    // second.
    for (const Caso& C : {Caso{VK_RETURN, TShiftState{ssCtrl}}, Caso{VK_F9, TShiftState{}}}) {
        Script.ExpectModal(QStringLiteral("dlgTeste")).Do([this, C](TModalWindow& W) {
            // The focus goes to a frame's input first, so the keys are tested as typed there and
            // not on a button.
            Quadro(0)->CheckSetFocus();
            TLiveWindow(W).PressKey(VK_RETURN);
            EXPECT_EQ(Dlg->ModalResult(), mrNone);
            TLiveWindow(W).PressKey(C.Tecla, C.Estado);
        });
        EXPECT_EQ(Dlg->ShowModal(), mrOk);
    }
}

TEST_F(FrmDlgScrollBoxTest, TheModalHookAnswersWithoutShowingWhenItClearsItsFlag) {
    nUtilFrame::CriarControlsFraParams(&Params, Dlg.get(), Dlg->nScrollBox, ntcdNao, false);
    TCustomForm* Visto = nullptr;
    // The hook receives the form and a flag that starts out asking for the dialog to be shown.
    // Clearing the flag makes the returned value the result of ShowModal.
    nUtil::RespostaDialogoModal.Definir([&Visto](TCustomForm* Form, bool& Mostrar) -> Integer {
        Visto = Form;
        Mostrar = false;
        return mrYes;
    });
    // Through the base class too: the selection module holds the dialog as a TnFrmDlg.
    TnFrmDlg* Base = Dlg.get();
    // No modal window is scripted at this point, so the answer has to come from the hook alone.
    EXPECT_EQ(Base->ShowModal(), mrYes);
    EXPECT_EQ(Visto, Dlg.get());
    // Leaving the flag set shows the dialog as usual.
    nUtil::RespostaDialogoModal.Definir([](TCustomForm*, bool&) -> Integer { return mrYes; });
    // The hook still returns mrYes, but the result must be the mrCancel given in the window: the
    // hook's value counts only when the flag is cleared.
    Script.ExpectModal(QStringLiteral("dlgTeste")).Answer(mrCancel);
    EXPECT_EQ(Dlg->ShowModal(), mrCancel);
    // The hook does not belong to the fixture and would otherwise still answer for dialogs in
    // later tests.
    nUtil::RespostaDialogoModal.Limpar();
}

TEST_F(FrmDlgScrollBoxTest, TheHintLabelShowsTheEnteredFramesHint) {
    nUtilFrame::CriarControlsFraParams(&Params, Dlg.get(), Dlg->nScrollBox, ntcdNao, false);
    EXPECT_EQ(Dlg->nlbHint->Parent(), Dlg->pButtons);
    // The handler is called directly, so the test needs neither a visible window nor a real change
    // of focus.
    Dlg->nScrollBoxEnterControle(Dlg->nScrollBox, Quadro(0));
    EXPECT_EQ(S(Dlg->nlbHint->Caption()), "Código do cliente");
    // Without a hint of its own the input shows its caption.
    Dlg->nScrollBoxEnterControle(Dlg->nScrollBox, Quadro(1));
    // Four characters are enough to tell the caption "Nome completo do cliente" from the hint
    // shown just before.
    EXPECT_EQ(S(Dlg->nlbHint->Caption()).substr(0, 4), "Nome");
    // A button is not a parameter frame, so entering it must clear the previous hint.
    Dlg->nScrollBoxEnterControle(Dlg->nScrollBox, Dlg->nBtnOk);
    EXPECT_EQ(S(Dlg->nlbHint->Caption()), "");
}

}  // namespace
