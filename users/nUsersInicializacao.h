#pragma once
// Start-up of the users library: the registry of right types, the rights module's class (by
// name) and the module-blocking hooks of the selection and the form factory. Later calls do
// nothing.
namespace nUsers {
void Inicializar();
}
