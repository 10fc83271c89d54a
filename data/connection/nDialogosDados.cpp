/*
 * Shows the data layer's boxes by a fixed choice: a filled hook takes the call and ends it, and
 * without one the text goes to a fallback box. Perguntar also translates both ways, from captions
 * to standard buttons and from the dialog's result back to a position in the caller's list.
 * MostrarExcecao has no route of its own and ends in MostrarOk.
 */
#include "data/connection/nDialogosDados.h"

#include <algorithm>
#include <vector>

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

Integer Perguntar(const QString& Texto, TMsgDlgType Tipo, const QStringList& Botoes) {
    if (nUtil::PerguntarProc.Atribuido()) {
        return nUtil::PerguntarProc(Texto, Tipo, Botoes, 0, -1, -1);
    }
    struct TPadrao {
        const char16_t* Legenda;
        TMsgDlgBtn Botao;
        TModalResult Resultado;
    };
    static constexpr TPadrao Padroes[] = {
        {u"Sim", mbYes, mrYes}, {u"Não", mbNo, mrNo}, {u"Ok", mbOK, mrOk}, {u"Cancelar", mbCancel, mrCancel}};
    TMsgDlgButtons Conjunto;
    std::vector<TModalResult> Resultados;
    for (const QString& Legenda : Botoes) {
        const auto* P = std::find_if(std::begin(Padroes), std::end(Padroes), [&](const TPadrao& X) {
            return Legenda.compare(QStringView(X.Legenda), Qt::CaseInsensitive) == 0;
        });
        // Checked while the set is still being built, so an unknown caption throws before a box
        // appears.
        if (P == std::end(Padroes)) {
            throw EInvalidOperation(QStringLiteral("Botão sem equivalente padrão: ") + Legenda);
        }
        Conjunto.Include(P->Botao);
        // Kept in the order of Botoes, because the button set has no order: for {"Não", "Sim"}
        // this holds mrNo, mrYes, so a click on Sim gives 1.
        Resultados.push_back(P->Resultado);
    }
    const TModalResult R = rtl::MessageDlg(Texto, Tipo, Conjunto);
    const auto I = std::find(Resultados.begin(), Resultados.end(), R);
    return I == Resultados.end() ? -1 : static_cast<Integer>(I - Resultados.begin());
}

void MostrarExcecao(const std::exception& E) {
    QString Msg = rtl::ExceptionMessage(E);
    // Compares character codes: "Falha" and "Erro 5" get the full stop, as letters and digits come
    // after it, while "Falha!" and "Falha." stay as they are. The empty test comes first because
    // back() needs a character.
    if (!Msg.isEmpty() && Msg.back() > u'.') {
        Msg += u'.';
    }
    MostrarOk(Msg, mtError);
}

}  // namespace nDialogosDados
