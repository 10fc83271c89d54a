#include "core/nUtilAviso.h"

namespace {
TnUtilAviso* GUtilAviso = nullptr;
}  // namespace

TnValoresAviso TnUtilAviso::PegarValoresDM(TObject*) {
    return TnValoresAviso();
}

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

}  // namespace nUtilAviso
