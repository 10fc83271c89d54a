#pragma once
// Start-up of the runners library: the routine form's base class registered by name
// ("TnFrmVisPower", the class TnDMPower::CriarForm makes by default). Later calls do nothing.
namespace nRunners {
void Inicializar();
}
