// TnDMConexao's session: who logged in, the selection module, the document-portal token and the
// command line that starts another program of the suite for the same session.
#include <QString>
#include <QStringList>
#include <algorithm>

#include "core/nUtil/LiteraisSQL.h"
#include "core/nUtil/Modos.h"
#include "core/nUtilCripto.h"
#include "core/nUtilLogar.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nDMSQLDataSet_U.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"

namespace {

// Refuses a name that would change the switches: a double quote or a control character.
void ChecarNome(const QString& Nome, const char* Qual) {
    // MontarLinhaComando puts each name between double quotes, so a quote inside a name would end
    // the value early and the rest would be read as further switches.
    const bool Invalido = std::any_of(Nome.begin(), Nome.end(), [](QChar C) {
        return C == u'"' || C.unicode() < 0x20 || C.unicode() == 0x7f;
    });
    if (Invalido) {
        throw Exception(QStringLiteral("Não é possível montar a linha de comando: o nome ") +
                        QString::fromUtf8(Qual) + QStringLiteral(" contém aspas ou caracteres de controle."));
    }
}

}  // namespace

// Uses the shared SQL module when it exists; otherwise a temporary one, bound to this connection,
// lives just for this read.
QVariant TnDMConexao::LerValorCampo(const QString& ATabela, const QString& ACampo, const QString& AFiltro) {
    if (nDMSQLDataSet_U::nDMSQLDataSet != nullptr) {
        return nDMSQLDataSet_U::nDMSQLDataSet->PegarValorCampo(ATabela, ACampo, AFiltro);
    }
    TnDMSQLDataSet Leitura;
    Leitura.nSQLDataSet->SetSQLConnection(nSQLConnection);
    return Leitura.PegarValorCampo(ATabela, ACampo, AFiltro);
}

void TnDMConexao::SetUsuario(const QString& Value) {
    FUsuario = Value;
    if (nUtil::EhLogar()) {
        nUtil::Logar(this, QStringLiteral("inicio ") + Value);
    }
}

// A null Value clears the selection without running the hooks. When the selected module is
// destroyed, Notification sets FDMSelecao back to null.
void TnDMConexao::SetDMSelecao(TnDM* Value) {
    SetReference(FDMSelecao, Value);
    if (Value != nullptr) {
        nDMConexao_U::GanchoVincularSelecao(Value, nSQLConnection);
        nDMConexao_U::GanchoSetarDMSelecaoFixa();
    }
}

// Outside cloud mode the token is the PapiraAuth member. In cloud mode it is read from the current
// user's row and decrypted; a null or empty field gives an empty string.
QString TnDMConexao::PegarPapiraAuth() {
    if (!nUtil::EhCloud()) {
        return PapiraAuth;
    }
    const QVariant Valor =
        LerValorCampo(QStringLiteral("USUARIO"), QStringLiteral("PAPIRAAUTH"),
                      QStringLiteral("CODIGOUSUARIO = ") + nUtil::ValorParaSQL(FCodigoUsuario));
    const QString Cifrado = rtl::VarToStr(Valor);
    if (Cifrado.isEmpty()) {
        return QString();
    }
    // The encrypted field arrives as text, so it goes back to bytes in the code page before
    // decryption, and the decrypted bytes become text the same way.
    return rtl::codepage::Decode(nUtilCripto::DescriptografarComChave(rtl::codepage::Encode(Cifrado),
                                                                      nUtilCripto::ChaveCampo(), true, true));
}

// The names must stay at positions 1 to 3, because MontarLinhaComando quotes exactly those
// entries. The values here are unquoted, one switch per list entry.
QStringList TnDMConexao::MontarParametrosLinhaComando() {
    const QString Modulo = nDMConexao_U::GanchoNomeModuloAtual();
    ChecarNome(NomeConexao, "da conexão");
    ChecarNome(Modulo, "do módulo");
    ChecarNome(FUsuario, "do usuário");
    QStringList Parametros{QStringLiteral("/Auto"), QStringLiteral("/Con:") + NomeConexao,
                           QStringLiteral("/Mod:") + Modulo, QStringLiteral("/Usu:") + FUsuario};
    if (nUtil::EhUsoInterno()) {
        Parametros << (CarregarRelatorios ? QStringLiteral("/CarRel:Sim") : QStringLiteral("/CarRel:Não"));
    }
    return Parametros;
}

QString TnDMConexao::MontarLinhaComando() {
    QStringList Parametros = MontarParametrosLinhaComando();
    // The names in double quotes, right after their switch.
    for (qsizetype I = 1; I <= 3; ++I) {
        // The first colon ends the switch, so a name may contain colons itself: /Con:a:b becomes
        // /Con:"a:b".
        const qsizetype DoisPontos = Parametros[I].indexOf(u':');
        Parametros[I] = Parametros[I].left(DoisPontos + 1) + u'"' + Parametros[I].mid(DoisPontos + 1) + u'"';
    }
    return Parametros.join(u' ');
}
