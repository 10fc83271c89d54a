#pragma once
// Scripted answers to the message dialog (nDialogs::nMessageDlg) in tests.
//
//   TScriptedInteraction Script;
//   testutil::ExpectMessage(Script, "Continuar assim mesmo?", "button0");   // the first button
#include <gtest/gtest.h>

#include <QString>
#include <memory>

#include "platform/os/UserInteraction.h"
#include "platform/widgets/DesktopInteraction.h"
#include "ui/nMessageDlg_U.h"

namespace testutil {

// The next modal window is the message form showing Texto; Botao (a button's name) is clicked.
inline void ExpectMessage(TScriptedInteraction& Script, const QString& Texto, const QString& Botao) {
    Script.ExpectModal().Do([Texto, Botao](TModalWindow& W) {
        auto* Form = dynamic_cast<TnMessageForm*>(&W);
        ASSERT_NE(Form, nullptr);
        EXPECT_EQ(Form->GetMessage().toStdString(), Texto.toStdString());
        TLiveWindow(W).Click(Botao);
    });
}

// A fixture whose dialogs are answered by Script; at the end every expected answer must have been
// used and nothing unexpected shown.
class TScriptedFixture : public ::testing::Test {
protected:
    TScriptedInteraction Script;
    std::unique_ptr<rtl::TInteractionGuard> Guarda = std::make_unique<rtl::TInteractionGuard>(Script);

    void TearDown() override {
        Guarda.reset();
        EXPECT_EQ(Script.Verify().toStdString(), "");
    }
};

}  // namespace testutil
