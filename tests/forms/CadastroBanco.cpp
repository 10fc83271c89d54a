#include "tests/forms/CadastroBanco.h"

namespace cadastroteste {
TARNEX_IMPLEMENT_CLASS(TdmCadCliente) {}
}  // namespace cadastroteste
