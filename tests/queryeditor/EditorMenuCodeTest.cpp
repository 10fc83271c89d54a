// The editor menu's Edit commands in Code mode on a code editor (apart from the server fixture: the
// code editor's header and the data headers do not share a translation unit).
#include <gtest/gtest.h>

#include "platform/os/Keys.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/SynEdit.h"
#include "queryeditor/npqMenu.h"
#include "tests/support/MessageScript.h"

namespace {

std::string S(const QString& Text) {
    return Text.toStdString();
}

class EditorMenuCode : public testutil::TScriptedFixture {
protected:
    void SetUp() override {
        Window = new TForm(&Root);
        Window->SetBounds(0, 0, 800, 600);
        Menu = new TnpqMenu(Window);
        Menu->SetToolbarMode(npqToolbarQuery);
        Window->Show();
    }
    void TearDown() override {
        Root.DestroyComponents();
        testutil::TScriptedFixture::TearDown();
    }
    TComponent Root;
    TForm* Window = nullptr;
    TnpqMenu* Menu = nullptr;
};

TEST_F(EditorMenuCode, CodeModeEditsTheCodeEditor) {
    auto* Code = new TSynEdit(Window);
    Code->SetParent(Window);
    Code->SetText(QStringLiteral("select NOME from CLIENTES"));
    Menu->CodeEditor = Code;
    // Query mode: the clipboard items are disabled, their shortcuts find nothing.
    EXPECT_EQ(Menu->Items()->FindShortCut(rtl::ShortCut('X', TShiftState{ssCtrl})), nullptr);
    Menu->SetToolbarMode(npqToolbarCode);
    Code->SetSelection(0, 6);
    Menu->mnuEditCopy->Click();
    EXPECT_EQ(S(Script.ClipboardText()), "select");
    Menu->mnuEditCut->Click();
    EXPECT_EQ(S(Code->Text()), " NOME from CLIENTES");
    Code->SetSelection(0, 0);
    Menu->mnuEditPaste->Click();
    EXPECT_EQ(S(Code->Text()), "select NOME from CLIENTES");
    // Delete without a selection: the character after the caret.
    Code->SetSelection(0, 0);
    Menu->mnuEditDelete->Click();
    EXPECT_EQ(S(Code->Text()), "elect NOME from CLIENTES");
    Code->SetSelection(0, 6);
    Menu->mnuEditDelete->Click();
    EXPECT_EQ(S(Code->Text()), "NOME from CLIENTES");
    Menu->mnuEditSelect->Click();
    EXPECT_EQ(S(Code->SelText()), "NOME from CLIENTES");
    // Preview: nothing.
    Menu->SetToolbarMode(npqToolbarPreview);
    EXPECT_EQ(Menu->Items()->FindShortCut(rtl::ShortCut('V', TShiftState{ssCtrl})), nullptr);
}

}  // namespace
