// A stand-in server manager: its version reports an error, its station list is the
// comma-separated TARNEX_TESTE_ESTACOES ("!" makes it raise).
#include <QString>
#include <QStringList>
#include <stdexcept>

#include "platform/classes/StringList.h"

class TnDMConexao;

extern "C" __attribute__((visibility("default"))) QString Versao(TnDMConexao*) {
    return QStringLiteral("Erro: servidor fora do ar");
}

extern "C" __attribute__((visibility("default"))) void PegarUsuarios(TnDMConexao*, TStringList* Lista) {
    const QString Estacoes = qEnvironmentVariable("TARNEX_TESTE_ESTACOES");
    if (Estacoes == u"!") {
        throw std::runtime_error("monitoramento indisponível");
    }
    for (const QString& E : Estacoes.split(u',', Qt::SkipEmptyParts)) {
        Lista->Add(E);  // virtual: reached through the list's own class
    }
}
