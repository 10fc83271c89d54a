#pragma once
// A module table of seven-character identifiers "mod<nnn>Z" titled "Título <n>", and a module
// range, for the life of the object.
#include <QStringList>

#include "core/nTipos.h"
#include "core/nUtilModulo.h"

namespace modulosteste {

class TTabelaModulos {
public:
    TTabelaModulos(Byte Low, Byte High) : FLow(nUtilModulo::FnPerModuloLow), FHigh(nUtilModulo::FnPerModuloHigh) {
        QStringList Nomes, Titulos;
        for (int M = 0; M < TnPerModuloCount; ++M) {
            Nomes << Identificador(M);
            Titulos << QStringLiteral("Título %1").arg(M);
        }
        nUtilModulo::DefinirTabelaModulos(Nomes, Titulos);
        nUtilModulo::FnPerModuloLow = Low;
        nUtilModulo::FnPerModuloHigh = High;
    }
    ~TTabelaModulos() {
        nUtilModulo::FnPerModuloLow = FLow;
        nUtilModulo::FnPerModuloHigh = FHigh;
        nUtilModulo::DefinirTabelaModulos({});
    }
    TTabelaModulos(const TTabelaModulos&) = delete;
    TTabelaModulos& operator=(const TTabelaModulos&) = delete;

    static QString Identificador(int M) { return QStringLiteral("mod%1Z").arg(M, 3, 10, QChar(u'0')); }

private:
    Byte FLow;
    Byte FHigh;
};

}  // namespace modulosteste
