/*
 * Holds the current image module in one global pointer; registering swaps it and returns the old
 * one.
 */
#include "ui/nDMImage_U.h"

namespace nDMImage_U {
namespace {
TnDMImage* GModulo = nullptr;
}

TnDMImage* nDMImage() {
    return GModulo;
}

TnDMImage* DefinirDMImage(TnDMImage* AModulo) {
    TnDMImage* const Anterior = GModulo;
    GModulo = AModulo;
    return Anterior;
}
}  // namespace nDMImage_U
