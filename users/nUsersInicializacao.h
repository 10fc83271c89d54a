#pragma once
// Start-up of the users library: the registry of right types and the module-blocking hooks of the
// selection and the form factory. Later calls do nothing.
namespace nUsers {
void Inicializar();
}
