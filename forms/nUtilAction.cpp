#include "forms/nUtilAction.h"

#include "forms/nUtilArvore.h"

namespace nUtilAction {

QString FormatarCaminhoCategoria(const QString& APath) {
    return nUtilArvore::RemoverOrdemCaminho(APath, QStringLiteral(" \\ "));
}

}  // namespace nUtilAction
