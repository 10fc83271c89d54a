#pragma once
// Start-up of the runners library: the routine form's base class registered by name
// ("TnFrmVisPower", the class TnDMPower::CriarForm makes by default) and the data modules' hook
// to the write-off controls (TnDM::ControleBaixasAutomaticas), and TnDMReport for report actions
// (routine kind 0), and the report-run hook (npqUtil::Inicializar). Later calls do nothing.
namespace nRunners {
void Inicializar();
}
