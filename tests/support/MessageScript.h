#pragma once
// Scripted answers to the message dialog (nDialogs::nMessageDlg) in tests.
//
//   TScriptedInteraction Script;
//   testutil::ExpectMessage(Script, "Continuar assim mesmo?", "button0");   // the first button
#include <gtest/gtest.h>

#include <QString>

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

}  // namespace testutil
