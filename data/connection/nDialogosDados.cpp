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

void MostrarOk(const QString& Texto, TMsgDlgType Tipo) {
    if (nUtil::PerguntarProc.Atribuido()) {
        nUtil::PerguntarProc(Texto, Tipo, {QStringLiteral("Ok")}, 0, -1, -1);
        return;
    }
    rtl::MessageDlg(Texto, Tipo, TMsgDlgButtons{mbOK});
}

void MostrarOkSemTransacao(const QString& Texto, TMsgDlgType Tipo) {
    if (nUtil::PerguntarSemTransacaoProc.Atribuido()) {
        nUtil::PerguntarSemTransacaoProc(Texto, Tipo, {QStringLiteral("Ok")}, 0);
        return;
    }
    rtl::MessageDlg(Texto, Tipo, TMsgDlgButtons{mbOK});
}

void MostrarExcecao(const std::exception& E) {
    QString Msg = rtl::ExceptionMessage(E);
    if (!Msg.isEmpty() && Msg.back() > u'.') {
        Msg += u'.';
    }
    MostrarOk(Msg, mtError);
}

}  // namespace nDialogosDados
