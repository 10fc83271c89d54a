/*
 * Fills core's database hooks on the first start-up call and counts the rest. One lock covers the
 * count and the hook changes, so a concurrent caller returns only once the hooks are filled.
 */
#include "data/util/nUtilDB/Inicializacao.h"

#include <mutex>

#include "core/nUtil/Ganchos.h"
#include "data/util/nUtilDB/Catalogo.h"
#include "data/util/nUtilDB/Exportar.h"

namespace nUtilDB {
namespace {

std::mutex ContagemLock;
int Contagem = 0;

}  // namespace

void InicializarUnidade() {
    std::lock_guard Guard(ContagemLock);
    if (Contagem++ == 0) {
        nUtil::GanchoExportarDataSetTexto.Definir(&ExportarDataSetTexto);
        nUtil::GanchoExportarDataSetDelimitado.Definir(&ExportarDataSetDelimitado);
        nUtil::GanchoPegarCampoChavePrimaria.Definir(&PegarCampoChavePrimaria);
    }
}

void FinalizarUnidade() {
    std::lock_guard Guard(ContagemLock);
    // The first test keeps an unmatched call from taking the count below zero.
    if (Contagem > 0 && --Contagem == 0) {
        nUtil::GanchoPegarCampoChavePrimaria.Limpar();
    }
}

int ContagemInicializacao() {
    std::lock_guard Guard(ContagemLock);
    return Contagem;
}

}  // namespace nUtilDB
