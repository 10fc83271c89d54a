#pragma once
// A stand-in program file whose version information names the module of that ordinal
// ("Modulo" + three digits) and, when given, the product, put in place of the running program's
// (nUtil::DefinirArquivoPrograma; an empty name puts the real one back).
#include <QFile>
#include <QString>

#include "core/nUtil/Produto.h"

namespace testutil {

inline void DefinirModuloPrograma(const QString& Pasta, int Ordinal, const QString& Produto = QString()) {
    const QString Programa = Pasta + QStringLiteral("/prog_%1").arg(Ordinal);
    QFile F(Programa + QStringLiteral(".versioninfo"));
    if (F.open(QIODevice::WriteOnly)) {
        QString Texto =
            QStringLiteral("[041604E4]\r\nModulo=Modulo%1\r\n").arg(Ordinal, 3, 10, QLatin1Char('0'));
        if (!Produto.isEmpty()) {
            Texto += QStringLiteral("ProductName=") + Produto + QStringLiteral("\r\n");
        }
        F.write(Texto.toUtf8());
        F.close();
    }
    nUtil::DefinirArquivoPrograma(Programa);
}

}  // namespace testutil
