#pragma once
// The message boxes of the data layer. They go through the hooks the message dialogs fill
// (nUtil::PerguntarProc and nUtil::PerguntarSemTransacaoProc for boxes of any kind,
// nUtilMini::MostrarMensagem for information), and through the user-interaction service while
// those are empty, so the data layer needs no widgets and scripted tests meet the boxes as prompts.
//
//   nDialogosDados::MostrarOk(QStringLiteral("Data inválida, proceda a correção."), mtError);
#include <QString>
#include <QStringList>
#include <exception>

#include "platform/os/UserInteraction.h"

namespace nDialogosDados {
// A box with an OK button: information through nUtilMini::MostrarMensagem unless the question
// hook is filled; other kinds through the question hook, else rtl::MessageDlg.
void MostrarMensagem(const QString& Texto, TMsgDlgType Tipo = mtInformation);
// The framework's dialog with the one button "Ok" (nDialogs::nMessageDlg) through the question
// hook, else rtl::MessageDlg with OK.
void MostrarOk(const QString& Texto, TMsgDlgType Tipo);
// The same without the active-transaction check (nDialogs::nMessageDlgIgnorarTransacao) through
// nUtil::PerguntarSemTransacaoProc, else rtl::MessageDlg with OK.
void MostrarOkSemTransacao(const QString& Texto, TMsgDlgType Tipo);
// The framework's dialog with the buttons captioned Botoes (nDialogs::nMessageDlg, no default or
// cancel button) through the question hook; the index of the button chosen, -1 when closed
// otherwise. While the hook is empty rtl::MessageDlg shows the standard buttons of the captions
// "Sim", "Não", "Ok" and "Cancelar" (EInvalidOperation for any other caption).
Integer Perguntar(const QString& Texto, TMsgDlgType Tipo, const QStringList& Botoes);
// The exception's message as an error with "Ok" (nDialogs::nShowException): a "." is added when
// its last character comes after ".".
void MostrarExcecao(const std::exception& E);
}  // namespace nDialogosDados
