#include "core/nUtilVersao.h"

#include <QStringList>
#include <algorithm>

namespace nUtilVersao {

namespace {
Integer LimitarPartes(Integer Partes) {
    return std::clamp<Integer>(Partes, 1, 4);
}
}  // namespace

Cardinal ConverterVersao(const QString& Versao, Integer Partes) {
    const QStringList Lista = Versao.trimmed().split(u'.');
    const Integer N = std::min<Integer>(LimitarPartes(Partes), static_cast<Integer>(Lista.size()));
    Cardinal Resultado = 0;
    for (Integer I = 0; I < N; ++I) {
        bool Ok = false;
        const qlonglong Parte = Lista.at(I).trimmed().toLongLong(&Ok);
        const Cardinal Byte = !Ok || Parte < 0 ? 0 : static_cast<Cardinal>(std::min<qlonglong>(Parte, 255));
        Resultado |= Byte << (8 * (3 - I));
    }
    return Resultado;
}

QString FormatarVersao(Cardinal Numero, Integer Partes) {
    QStringList Lista;
    for (Integer I = 0; I < LimitarPartes(Partes); ++I) {
        Lista << QString::number((Numero >> (8 * (3 - I))) & 0xFF);
    }
    return Lista.join(u'.');
}

}  // namespace nUtilVersao
