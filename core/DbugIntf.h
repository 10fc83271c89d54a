#pragma once
// The debug-viewer channel: short texts for an outside viewer program, which listens on the
// local socket "TfmDebug" in the user's runtime folder ($XDG_RUNTIME_DIR, private to the user).
// Each message goes as its length (32 bits, little-endian) followed by the bytes of
// MontarMensagem. Without a listening viewer nothing happens.
//
//   DbugIntf::EnviarDebug(QStringLiteral("Buscando: ") + Filtro);
#include <QByteArray>
#include <QString>

#include "platform/os/UserInteraction.h"

class TObject;

namespace DbugIntf {

// The viewer's command for a clear (a text of the single character 3).
inline constexpr char16_t ComandoLimpar = 3;

// Sends ATexto of the kind ATipo to the viewer, waiting at most a short while for it.
void EnviarDebugTipo(const QString& ATexto, TMsgDlgType ATipo);
// EnviarDebugTipo with mtInformation.
void EnviarDebug(const QString& ATexto);
// DescreverObjeto of AObject followed by ATexto, information kind or ATipo.
void EnviarDebugObjeto(const TObject* AObject, const QString& ATexto);
void EnviarDebugObjetoTipo(const TObject* AObject, const QString& ATexto, TMsgDlgType ATipo);

// The object's text (its class name), its class name, " $", its address as 16 upper-case hex
// digits and "."; "nil." for none. Never raises.
QString DescreverObjeto(const TObject* AObject);

// The message bytes: the command (3 for the clear command, else 4: UTF-16 text), ATipo + 1, the
// text as UTF-16 little-endian code units, and a zero byte.
QByteArray MontarMensagem(const QString& ATexto, TMsgDlgType ATipo);
// The viewer's socket: $XDG_RUNTIME_DIR + "/TfmDebug"; empty when that folder is not set, not
// ours, or open to others.
QString CaminhoVisualizador();

}  // namespace DbugIntf
