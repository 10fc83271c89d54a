/*
 * Selecting the whole text first lets the inserted text replace what the editor held.
 */
#include "tests/designer/CodeFrameText.h"

#include "designer/nFraCompilador_U.h"
#include "platform/widgets/SynEdit.h"

namespace codeframetest {

void EscreverNoEditor(TnFraCompilador& Fra, const QString& Texto) {
    Fra.SynEdit->SelectAll();
    Fra.SynEdit->SetSelText(Texto);
}

}  // namespace codeframetest
