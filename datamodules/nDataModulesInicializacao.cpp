#include "datamodules/nDataModulesInicializacao.h"

#include <mutex>

#include "data/util/nUtilDB/Inclusao.h"
#include "datamodules/nUtilInclusao.h"

namespace nDataModules {

void Inicializar() {
    static std::once_flag Feito;
    std::call_once(Feito, [] {
        nUtilDB::GanchoFieldTypeToTypeInclusion.Definir(&nUtilInclusao::FieldTypeToTypeInclusion);
        nUtilDB::GanchoFilterInterval.Definir(&nUtilInclusao::FilterInterval);
    });
}

}  // namespace nDataModules
