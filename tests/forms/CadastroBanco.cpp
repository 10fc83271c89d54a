/*
 * Implements the class support that both table modules declare in the header.
 */
#include "tests/forms/CadastroBanco.h"

namespace cadastroteste {
TARNEX_IMPLEMENT_CLASS(TdmCadCliente) {}
TARNEX_IMPLEMENT_CLASS(TdmCadPedido) {}
}  // namespace cadastroteste
