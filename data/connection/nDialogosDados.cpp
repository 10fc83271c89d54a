#include "data/connection/nDialogosDados.h"

#include "core/nUtil/Ganchos.h"
#include "core/nUtilMini/Textos.h"

namespace nDialogosDados {

void MostrarMensagem(const QString& Texto, TMsgDlgType Tipo) {
    if (nUtil::PerguntarProc.Atribuido()) {
        nUtil::PerguntarProc(Texto, Tipo, {QStringLiteral("OK")}, 0, 0, 0);
        return;
    }
    if (Tipo == mtInformation) {
        nUtilMini::MostrarMensagem(Texto);
        return;
    }
    rtl::MessageDlg(Texto, Tipo, TMsgDlgButtons{mbOK});
}

}  // namespace nDialogosDados
