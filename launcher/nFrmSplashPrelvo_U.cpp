/*
 * Supplies the application name and the item texts that the inherited FormCreate asks for; each
 * list entry becomes one label, in the order given here.
 */
#include "launcher/nFrmSplashPrelvo_U.h"

TARNEX_IMPLEMENT_CLASS(TnFrmSplashPrelvo) {}

QStringList TnFrmSplashPrelvo::GetListaSplashItens() {
    return {QStringLiteral("Contabilidade"),       QStringLiteral("Escrita Fiscal"),
            QStringLiteral("Folha de Pagamento"),  QStringLiteral("Patrimônio"),
            QStringLiteral("Honorários"),          QStringLiteral("Protocolos"),
            QStringLiteral("Gestão de Documentos")};
}

QString TnFrmSplashPrelvo::GetAppName() {
    return QStringLiteral("GERADOR DE RELATÓRIOS");
}
