#include "forms/nUtilAction.h"

#include "forms/nMegaMenuReader.h"
#include "forms/nUtilArvore.h"
#include "platform/widgets/ActnList.h"

namespace nUtilAction {

QString FormatarCaminhoCategoria(const QString& APath) {
    return nUtilArvore::RemoverOrdemCaminho(APath, QStringLiteral(" \\ "));
}

void ConfigurarActionsMegaMenu(TActionList* AActionList) {
    if (AActionList == nullptr) {
        return;
    }
    const std::unique_ptr<TnMegaMenuReader> Leitor = nMegaMenuReader::CriarMegaMenuReader();
    for (int I = 0; I < AActionList->ActionCount(); ++I) {
        Leitor->DoConfigAction(AActionList->Actions(I));
    }
}

}  // namespace nUtilAction
