#include "datamodules/nDataModulesInicializacao.h"

#include <mutex>

#include "core/nUtil/Ganchos.h"
#include "data/datasets/nClientDataSet_U/FieldDefinicao.h"
#include "data/util/nUtilDB/Exportar.h"
#include "data/util/nUtilDB/Inclusao.h"
#include "datamodules/nUtilInclusao.h"
#include "ui/nDBGrid_U.h"

namespace nDataModules {

void Inicializar() {
    static std::once_flag Feito;
    std::call_once(Feito, [] {
        nUtilDB::GanchoFieldTypeToTypeInclusion.Definir(&nUtilInclusao::FieldTypeToTypeInclusion);
        nUtilDB::GanchoFilterInterval.Definir(&nUtilInclusao::FilterInterval);
        nUtil::GanchoExportarDataSetTexto.Definir(&nUtilDB::ExportarDataSetTexto);
        nUtil::GanchoExportarDataSetDelimitado.Definir(&nUtilDB::ExportarDataSetDelimitado);
        nClientDataSet_U::DefinirGanchoColuna([](const TnFieldDefinicao* Definicao) {
            return nDBGrid_U::ColunaDoCampo(Definicao->Control(), Definicao->Field());
        });
    });
}

}  // namespace nDataModules
