#pragma once
// The message boxes of the data layer. They go through the hooks the message dialogs fill
// (nUtil::PerguntarProc for boxes of any kind, nUtilMini::MostrarMensagem for information), and
// through the user-interaction service while those are empty, so the data layer needs no
// widgets and scripted tests meet the boxes as prompts.
#include <QString>

#include "platform/os/UserInteraction.h"

namespace nDialogosDados {
// A box with an OK button: information through nUtilMini::MostrarMensagem unless the question
// hook is filled; other kinds through the question hook, else rtl::MessageDlg.
void MostrarMensagem(const QString& Texto, TMsgDlgType Tipo = mtInformation);
}  // namespace nDialogosDados
