#include "data/nDataInicializacao.h"

#include <mutex>

#include "data/datasets/nClientDataSet_U.h"
#include "data/errors/nUtilException.h"

namespace nData {

void Inicializar() {
    static std::once_flag Feito;
    std::call_once(Feito, [] {
        nClientDataSet_U::RegistrarClassesCampos();
        RegisterClasses({TnClientDataSet::StaticClass(), TnClientDataSetMem::StaticClass()});
        nUtilException::InstalarGanchos();
    });
}

}  // namespace nData
