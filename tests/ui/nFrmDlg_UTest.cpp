// TnFrmDlg: its design (names, button panel, separator, buttons), buttons that follow the right
// edge, Enter and Esc through the default and cancel buttons, F1 opening the dialog's help.
#include <gtest/gtest.h>

#include <QDir>
#include <QStringList>
#include <QUrl>
#include <memory>

#include "core/nUtilHelp.h"
#include "platform/os/UserInteraction.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/nButton_U.h"
#include "ui/nEdit_U.h"
#include "ui/nFrmDlg_U.h"
#include "ui/nPanel_U.h"

namespace {

std::string Txt(const QString& S) {
    return S.toStdString();
}

// Compares rectangles as text, so a failed check prints the four edges. The values are edges, not
// sizes: Bounds(530, 4, 75, 25) reads "530,4,605,29".
std::string Txt(const TRect& R) {
    return QStringLiteral("%1,%2,%3,%4").arg(R.Left).arg(R.Top).arg(R.Right).arg(R.Bottom).toStdString();
}

TEST(nFrmDlg, DesignOfTheDialogAndItsButtonPanel) {
    TComponent Dono;
    auto* Dlg = rtl::CreateForm<TnFrmDlg>(&Dono);
    // Shares its owner with the first dialog on purpose: a name must be unique within one owner,
    // so this form gets the suffix "_1".
    auto* Outro = rtl::CreateForm<TnFrmDlg>(&Dono);
    EXPECT_EQ(Txt(Dlg->Name()), "nFrmDlg");
    EXPECT_EQ(Txt(Outro->Name()), "nFrmDlg_1");
    EXPECT_EQ(Txt(Dlg->Caption()), "nFrmDlg");
    EXPECT_EQ(Dlg->BorderStyle(), bsDialog);
    EXPECT_TRUE(Dlg->KeyPreview());
    EXPECT_EQ(Dlg->Position(), poScreenCenter);
    EXPECT_EQ(Dlg->ClientWidth(), 688);

    EXPECT_EQ(Dlg->FindComponent("pButtons"), Dlg->pButtons);
    EXPECT_EQ(Dlg->FindComponent("nPanel1"), Dlg->nPanel1);
    EXPECT_EQ(Dlg->pButtons->Align(), alBottom);
    EXPECT_EQ(Dlg->pButtons->BevelOuter(), bvNone);
    // With a client height of 453 the 31 pixel panel runs from 422 to 453. The separator checked
    // below takes the 2 pixels above it, 420 to 422.
    EXPECT_EQ(Txt(Dlg->pButtons->BoundsRect()), Txt(rtl::Rect(0, 453 - 31, 688, 453)));
    EXPECT_EQ(Dlg->nPanel1->Align(), alBottom);
    EXPECT_EQ(Dlg->nPanel1->BevelOuter(), bvLowered);
    EXPECT_EQ(Txt(Dlg->nPanel1->BoundsRect()), Txt(rtl::Rect(0, 453 - 33, 688, 453 - 31)));

    struct TCaso {
        TnButton* Botao;
        const char* Nome;
        const char* Caption;
        TRect Limites;
        bool Default, Cancel;
        TModalResult Resultado;
        Integer Ordem;
    };
    // Positions are relative to pButtons. OK spans 530 to 605 and Cancel 611 to 686, which leaves
    // 6 pixels between them and 2 up to the panel's right edge at 688.
    const TCaso Casos[] = {
        {Dlg->nBtnOk, "nBtnOk", "OK", rtl::Bounds(530, 4, 75, 25), true, false, mrOk, 0},
        {Dlg->nBtnCancel, "nBtnCancel", "Cancelar", rtl::Bounds(611, 4, 75, 25), false, true, mrCancel, 1},
    };
    for (const TCaso& C : Casos) {
        // Stops the test here, because the checks below dereference the pointer.
        ASSERT_NE(C.Botao, nullptr) << C.Nome;
        EXPECT_EQ(Dlg->FindComponent(C.Nome), C.Botao);
        EXPECT_EQ(C.Botao->Parent(), Dlg->pButtons) << C.Nome;
        EXPECT_EQ(Txt(C.Botao->Caption()), C.Caption);
        EXPECT_EQ(Txt(C.Botao->BoundsRect()), Txt(C.Limites)) << C.Nome;
        EXPECT_EQ(C.Botao->Anchors(), (TAnchors{akRight, akBottom})) << C.Nome;
        EXPECT_EQ(C.Botao->Default(), C.Default) << C.Nome;
        EXPECT_EQ(C.Botao->Cancel(), C.Cancel) << C.Nome;
        EXPECT_EQ(C.Botao->ModalResult(), C.Resultado) << C.Nome;
        EXPECT_EQ(C.Botao->TabOrder(), C.Ordem) << C.Nome;
    }
}

TEST(nFrmDlg, TheButtonsFollowTheRightAndBottomEdges) {
    std::unique_ptr<TnFrmDlg> Dlg(rtl::CreateForm<TnFrmDlg>(nullptr));
    Dlg->SetClientWidth(400);
    Dlg->SetClientHeight(200);
    EXPECT_EQ(Txt(Dlg->pButtons->BoundsRect()), Txt(rtl::Rect(0, 169, 400, 200)));
    // The distances of the design width are kept: 688 - 530 = 158 and 688 - 611 = 77, so the left
    // edges become 242 and 323. The top stays 4 because the panel keeps its height of 31.
    EXPECT_EQ(Txt(Dlg->nBtnOk->BoundsRect()), Txt(rtl::Bounds(400 - 158, 4, 75, 25)));
    EXPECT_EQ(Txt(Dlg->nBtnCancel->BoundsRect()), Txt(rtl::Bounds(400 - 77, 4, 75, 25)));
}

// A dialog with an edit that holds the focus when it opens.
struct TDialogoComEdit {
    std::unique_ptr<TnFrmDlg> Dlg;
    // Owned by Dlg, so this pointer is valid only as long as the dialog lives.
    TnEdit* Edit = nullptr;
    explicit TDialogoComEdit(const QString& Nome) : Dlg(rtl::CreateForm<TnFrmDlg>(nullptr)) {
        // The name does two jobs in the tests: ExpectModal finds the dialog by it, and the F1 test
        // expects a help topic file named after it.
        Dlg->SetName(Nome);
        Edit = new TnEdit(Dlg.get());
        Edit->SetName("edtValor");
        Edit->SetParent(Dlg.get());
        Edit->SetBounds(8, 8, 120, 21);
        Dlg->SetActiveControl(Edit);
    }
};

TEST(nFrmDlg, EnterPressesOkAndEscPressesCancelFromAnEdit) {
    struct TCaso {
        Word Tecla;
        TModalResult Resultado;
    };
    for (const TCaso C : {TCaso{VK_RETURN, mrOk}, TCaso{VK_ESCAPE, mrCancel}}) {
        TScriptedInteraction Script;
        // Declared after Script because it refers to it, and so is destroyed first. Each key gets
        // a new script, guard and dialog.
        rtl::TInteractionGuard Guard{Script};
        TDialogoComEdit D("frmValor");
        // Registers the step before the dialog opens; the body runs later, inside ShowModal.
        Script.ExpectModal("frmValor").Do([&](TModalWindow& W) {
            TLiveWindow Live(W);
            // A failure here leaves only the lambda, not the test, and the key is then not
            // pressed.
            ASSERT_EQ(D.Dlg->FocusedControl(), D.Edit);
            Live.PressKey(C.Tecla);
        });
        EXPECT_EQ(D.Dlg->ShowModal(), C.Resultado) << "key " << C.Tecla;
        EXPECT_EQ(Txt(Script.Verify()), "");
    }
}

// Replaces the outside effects of help with lists: addresses to open go to Abertos, and messages
// of exceptions that reach the application go to Erros.
class nFrmDlgAjuda : public ::testing::Test {
protected:
    void SetUp() override {
        Pasta = QDir::temp().filePath("ajuda_frmdlg");
        QDir().mkpath(Pasta);
        nUtilHelp::DefinirArquivoAjuda(Pasta);
        nUtilHelp::DefinirAbridorUrl([this](const QUrl& Url) {
            Abertos << Url.toLocalFile();
            return true;
        });
        rtl::Application().OnException = [this](TObject*, Exception& E) { Erros << E.Message(); };
    }
    // The exception handler and the URL opener both capture this fixture, so they must not stay in
    // use after it is destroyed.
    void TearDown() override {
        rtl::Application().OnException.Clear();
        nUtilHelp::ReiniciarAjuda();
        QDir(Pasta).removeRecursively();
    }
    QString Pasta;
    QStringList Abertos;
    QStringList Erros;
};

TEST_F(nFrmDlgAjuda, F1OpensTheTopicOfTheDialogAndLeavesItOpen) {
    TScriptedInteraction Script;
    rtl::TInteractionGuard Guard{Script};
    TDialogoComEdit D("frmX");
    Script.ExpectModal("frmX").Do([&](TModalWindow& W) {
        TLiveWindow Live(W);
        Live.PressKey(VK_F1);
        EXPECT_EQ(Live.ModalResult(), mrNone);
        // Joining the list also catches a second address, which would appear after a "|". SetUp
        // creates only the folder, so the topic file itself need not exist.
        EXPECT_EQ(Txt(Abertos.join("|")), Txt(QDir(Pasta).filePath("frmX.html")));
        Live.PressKey(VK_F2);  // other keys open nothing
        EXPECT_EQ(Abertos.size(), 1);
        // F1 leaves the dialog open, so the script has to close it for ShowModal to return.
        Live.Close(mrCancel);
    });
    EXPECT_EQ(D.Dlg->ShowModal(), mrCancel);
    EXPECT_EQ(Txt(Script.Verify()), "");
    EXPECT_TRUE(Erros.isEmpty());
}

TEST_F(nFrmDlgAjuda, AMissingHelpFolderGoesToTheApplicationsHandler) {
    // SetUp has already registered this path, so help stays configured but points to a folder that
    // is gone.
    QDir(Pasta).removeRecursively();
    TScriptedInteraction Script;
    rtl::TInteractionGuard Guard{Script};
    TDialogoComEdit D("frmX");
    Script.ExpectModal("frmX").Do([&](TModalWindow& W) {
        TLiveWindow Live(W);
        Live.PressKey(VK_F1);
        EXPECT_EQ(Live.ModalResult(), mrNone);
        // Enter still works after the error, which shows that the exception neither closed the
        // dialog nor escaped from ShowModal.
        Live.PressKey(VK_RETURN);
    });
    EXPECT_EQ(D.Dlg->ShowModal(), mrOk);
    EXPECT_EQ(Txt(Erros.join("|")), "Arquivo de ajuda não encontrado!");
    EXPECT_TRUE(Abertos.isEmpty());
}

}  // namespace
