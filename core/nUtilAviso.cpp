/*
 * Keeps the pointer to the registered notice service and passes requests for the selection's
 * notice key values on to their hook.
 */
#include "core/nUtilAviso.h"

namespace {
TnUtilAviso* GUtilAviso = nullptr;
}  // namespace

namespace nUtilAviso {

TnUtilAviso* PegarUtilAviso() {
    return GUtilAviso;
}

void DefinirUtilAviso(TnUtilAviso* AServico) {
    GUtilAviso = AServico;
}

TnValoresAviso PegarValoresSelecao() {
    return GanchoPegarValoresSelecao();
}

TnValoresAviso PegarValoresDM(TObject* ADM) {
    return GanchoPegarValoresDM(ADM);
}

}  // namespace nUtilAviso
