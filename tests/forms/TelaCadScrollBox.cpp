/*
 * Supplies the single out-of-class implementation that the TARNEX_CLASS declaration of
 * TdmCadClienteBusca needs.
 */
#include "tests/forms/TelaCadScrollBox.h"

namespace cadastroteste {
TARNEX_IMPLEMENT_CLASS(TdmCadClienteBusca) {}
}  // namespace cadastroteste
