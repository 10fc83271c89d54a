/*
 * Keeps a replaceable check function in an atomic pointer, loaded once per call so test and call
 * agree.
 */
#include "data/util/nUtilDB/Midas.h"

#include <atomic>

namespace nUtilDB {

namespace {
std::atomic<TChecarMidas> Seam{nullptr};
}  // namespace

bool ChecarMidas() {
    const TChecarMidas F = Seam.load();
    return F != nullptr ? F() : true;
}

void DefinirChecarMidas(TChecarMidas Funcao) {
    Seam.store(Funcao);
}

}  // namespace nUtilDB
