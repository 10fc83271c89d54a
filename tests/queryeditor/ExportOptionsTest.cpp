// The export options dialog: its texts, the panel of each format, the password check on OK and
// its help. Headless, driven by the script.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "core/nUtilHelp.h"
#include "platform/os/Keys.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/StdCtrls.h"
#include "queryeditor/npqFile3.h"
#include "tests/query/SchemaFixture.h"
#include "tests/queryeditor/HelpRecorder.h"
#include "tests/support/MessageScript.h"

namespace {

// Creates the options form anew for each test, without an export dialog around it. Tests either
// read its controls directly or queue actions in Script and then call ShowModal.
class ExportOptions : public testutil::TScriptedFixture {
protected:
    std::unique_ptr<TfrmnpqOptions> Form{rtl::CreateForm<TfrmnpqOptions>(nullptr)};
};

TEST_F(ExportOptions, TextsAndDefaults) {
    TfrmnpqOptions& D = *Form;
    EXPECT_EQ(S(D.Caption()), "Opções");
    EXPECT_EQ(D.BorderStyle(), bsDialog);
    EXPECT_EQ(D.Position(), poScreenCenter);
    EXPECT_TRUE(D.KeyPreview());
    EXPECT_EQ(S(D.chkNames->Caption()), "Incluir Nome do Campo");
    EXPECT_EQ(S(D.labPassword->Caption()), "Senha");
    EXPECT_EQ(S(D.labConfirm->Caption()), "Co&nfirmar Senha");
    EXPECT_EQ(S(D.Label1->Caption()),
              "As senhas não diferenciam letras maúsculas de minúsculas, neste caso. As "
              "senhas não podem ser recuperadas se perdidas.");
    EXPECT_TRUE(D.Label1->WordWrap());
    EXPECT_EQ(S(D.CheckBoxPodeExportar->Caption()), "&Permitir geração para outros formatos no Lorvik");
    EXPECT_TRUE(D.CheckBoxPodeExportar->Checked());
    EXPECT_EQ(D.txtPassword->PasswordChar(), u'*');
    EXPECT_EQ(D.txtConfirm->PasswordChar(), u'*');
    EXPECT_EQ(S(D.cmdOK->Caption() + u'|' + D.cmdCancel->Caption() + u'|' + D.cmdHelp->Caption()),
              "&OK|&Cancelar|&Ajuda");
    EXPECT_TRUE(D.cmdOK->Default());
    EXPECT_TRUE(D.cmdCancel->Cancel());
    EXPECT_EQ(D.cmdCancel->ModalResult(), mrCancel);
    // The password panel is hidden until a format asks for it, at the names panel's place.
    EXPECT_FALSE(D.panPassword->Visible());
    // The two panels share one rectangle, so they must not be visible together; SetFormat decides
    // which of them shows, if either.
    EXPECT_EQ(D.panPassword->BoundsRect(), D.panNames->BoundsRect());
}

TEST_F(ExportOptions, ThePanelOfEachFormat) {
    // The type npqExportN asks for a password, the comma, tab and text types for the field names,
    // and the Excel and PDF types for neither.
    const struct {
        TnpqExportType Format;
        bool Names, Password;
    } Cases[] = {
        {npqExportN, false, true},    {npqExportComma, true, false},  {npqExportTab, true, false},
        {npqExportText, true, false}, {npqExportExcel, false, false}, {npqexPDF, false, false},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(static_cast<int>(C.Format));
        // The form is reused from case to case, so SetFormat must also hide what the previous
        // format showed: going from npqExportN to npqExportComma swaps the panels.
        Form->SetFormat(C.Format);
        EXPECT_EQ(Form->panNames->Visible(), C.Names);
        EXPECT_EQ(Form->panPassword->Visible(), C.Password);
    }
}

// Runs the form modally once per pair of passwords. An accepted pair closes on the first OK; a
// refused one gets the error, is typed again and closes on the second.
TEST_F(ExportOptions, OkComparesThePasswordsIgnoringCase) {
    // Two empty passwords count as equal. The unequal pair is tried in both orders, so a
    // comparison that tested just for less or greater would let one of them through.
    const struct {
        const char* Password;
        const char* Confirm;
        bool Accepted;
    } Cases[] = {
        {"Abc", "aBC", true}, {"abc", "abd", false}, {"abd", "abc", false},
        {"", "", true},       {"abc", "", false},
    };
    // The comparison applies while the password panel is in use, so a format that shows it must be
    // set before the loop.
    Form->SetFormat(npqExportN);
    for (const auto& C : Cases) {
        SCOPED_TRACE(std::string(C.Password) + "/" + C.Confirm);
        // Both texts are set before the form is shown, so the check also covers values that were
        // not typed by the user.
        Form->txtPassword->SetText(C.Password);
        Form->txtConfirm->SetText(C.Confirm);
        Script.ExpectModal(QStringLiteral("frmnpqOptions")).Do([&](TModalWindow& W) {
            TLiveWindow Live(W);
            if (!C.Accepted) {
                // Queued before the click, because the error box opens inside it and has to be
                // answered before the click returns.
                testutil::ExpectMessage(Script, QStringLiteral("Erro: Senha e Confirmação são diferentes."),
                                        QStringLiteral("button0"));
                Live.Click(QStringLiteral("cmdOK"));
                // Still open, both edits emptied, the focus in the password.
                EXPECT_TRUE(Form->Visible());
                // Joining the two texts lets a single comparison prove that both edits are empty.
                EXPECT_EQ(S(Form->txtPassword->Text() + Form->txtConfirm->Text()), "");
                EXPECT_TRUE(Form->txtPassword->Focused());
                // The new pair again differs in case alone, so the second OK must accept it.
                Live.Type(QStringLiteral("txtPassword"), QStringLiteral("Xy"));
                Live.Type(QStringLiteral("txtConfirm"), QStringLiteral("xY"));
            }
            // Reached in both kinds of case: the first OK for an accepted pair, the second one for
            // a refused pair. Without it the form would stay open and ShowModal would not return.
            Live.Click(QStringLiteral("cmdOK"));
        });
        EXPECT_EQ(Form->ShowModal(), mrOk);
        // Case is ignored for the comparison but kept in the result: "Abc" confirmed by "aBC"
        // stays "Abc", not a folded form. After a refusal the retyped "Xy" counts.
        EXPECT_EQ(S(Form->txtPassword->Text()), C.Accepted ? C.Password : "Xy");
    }
    // Without the password panel OK closes whatever the edits hold.
    Form->SetFormat(npqExportComma);
    // Two different texts that would be refused under npqExportN; here the names panel is showing
    // and OK must not compare them.
    Form->txtPassword->SetText("a");
    Form->txtConfirm->SetText("b");
    Script.ExpectModal(QStringLiteral("frmnpqOptions")).Do([](TModalWindow& W) {
        TLiveWindow(W).Click("cmdOK");
    });
    EXPECT_EQ(Form->ShowModal(), mrOk);
    // Cancel answers Cancel.
    Script.ExpectModal(QStringLiteral("frmnpqOptions")).Do([](TModalWindow& W) {
        TLiveWindow(W).Click("cmdCancel");
    });
    EXPECT_EQ(Form->ShowModal(), mrCancel);
}

TEST_F(ExportOptions, HelpFromTheButtonAndF1) {
    testutil::THelpRecorder Help;
    QTemporaryDir HelpDir;
    // Shared by the whole program, so it is read before the change and restored once the form has
    // closed.
    const QString Previous = nUtilHelp::ArquivoAjuda();
    nUtilHelp::DefinirArquivoAjuda(HelpDir.path());
    Script.ExpectModal(QStringLiteral("frmnpqOptions")).Do([](TModalWindow& W) {
        TLiveWindow Live(W);
        Live.Click(QStringLiteral("cmdHelp"));
        Live.PressKey(VK_F1);
        // Help leaves the form open, so Cancel is needed to end the modal run.
        Live.Click(QStringLiteral("cmdCancel"));
    });
    EXPECT_EQ(Form->ShowModal(), mrCancel);
    nUtilHelp::DefinirArquivoAjuda(Previous);
    // The size is checked first: with an empty list the loop below would check nothing and the
    // test would pass. Both pages belong to the export dialog, whose help this form shares.
    ASSERT_EQ(Help.Opened.size(), 2);
    for (const QString& Page : Help.Opened)
        EXPECT_TRUE(Page.startsWith("Pemtor_frmnpqExport.html")) << S(Page);
}

}  // namespace
