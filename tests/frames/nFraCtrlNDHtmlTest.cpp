// The unbound HTML frame: a code editor equipped like the others.
#include <gtest/gtest.h>

#include <memory>

#include "data/nDataInicializacao.h"
#include "frames/nFraCtrlNDHtml_U.h"
#include "frames/nFramesInicializacao.h"
#include "frames/nUtilFrame.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/SynEdit.h"
#include "ui/nUtilSynEdit.h"

namespace {

std::string S(const QString& Texto) {
    return Texto.toStdString();
}

class FraCtrlNDHtmlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        nData::Inicializar();
        nFrames::Inicializar();
    }
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
};

TEST_F(FraCtrlNDHtmlTest, TheUnboundHtmlFrameIsAnEquippedCodeEditor) {
    // The factory picks the frame class from the control type and gives the form as owner. The
    // cast checks that ntcHtml really leads to the HTML frame.
    auto* Fra = dynamic_cast<TnFraCtrlNDHtml*>(nUtilFrame::CriarFraControleND(ntcHtml, Form.get()));
    ASSERT_NE(Fra, nullptr);
    Fra->SetParent(Form.get());
    // The field is created before Configurar, which sets the frame up from it.
    Fra->CriarField(ftMemo)->SetDisplayLabel(QStringLiteral("Campo"));
    Fra->Configurar();
    EXPECT_NE(nUtilSynEdit::DadosConfigEditor(Fra->SynEdit), nullptr);
    EXPECT_TRUE(Fra->SynEdit->WordWrap());
    EXPECT_EQ(Fra->SynEdit->TabWidth(), 2);
    // FindKeycode gives an index, so 0 is a valid hit and only a negative result means the
    // shortcut is absent.
    EXPECT_GE(Fra->SynEdit->Keystrokes()->FindKeycode('F', TShiftState{ssCtrl}), 0) << "Ctrl+F searches";
    Fra->SetText(QStringLiteral("<b>x</b>"));
    EXPECT_EQ(S(Fra->Text()), "<b>x</b>");
    Fra->SetReadOnly(true);
    EXPECT_TRUE(Fra->SynEdit->ReadOnly());
    // The flag is changed on the editor alone. The frame must report it, which shows that it reads
    // the editor's state and keeps no copy of its own.
    Fra->SynEdit->SetReadOnly(false);
    EXPECT_FALSE(Fra->ReadOnly());
    Fra->Clear();
    EXPECT_EQ(S(Fra->Text()), "");
}

}  // namespace
