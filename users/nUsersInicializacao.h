#pragma once
// Start-up of the users library: the registry of right types, the rights module's class (by
// name), the module-blocking hooks of the selection and the form factory, and the usage-time
// settings dialog of the data modules and the visual forms' favourites manager. Later calls do
// nothing.
namespace nUsers {
void Inicializar();
}
