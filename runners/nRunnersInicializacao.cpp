/*
 * Registers the library's form classes and report data module by name, sets the write-off hook,
 * then installs the report-run hook, all behind one static flag.
 */
#include "runners/nRunnersInicializacao.h"

#include "data/datasets/nDM_U.h"
#include "forms/nUtilForm.h"
#include "runners/ControleBaixasAutomaticas_U.h"
#include "runners/nDMPower_U.h"
#include "runners/nDMReport_U.h"
#include "runners/nFrmPowerParam_U.h"
#include "runners/nFrmReport_U.h"
#include "runners/npqUtilRelatorio.h"

namespace nRunners {

void Inicializar() {
    static bool Feito = false;
    if (Feito) {
        return;
    }
    // Set before the registrations run, so a nested call made during them returns at once.
    Feito = true;
    nUtilForm::RegistrarClasse(TnFrmVisPower::StaticClass());
    nUtilForm::RegistrarClasse(TnFrmPowerParam::StaticClass());
    nUtilForm::RegistrarClasse(TnFrmReport::StaticClass());
    nDMReport_U::Registrar();
    nDM_U::GanchoControleBaixasAutomaticas.Definir(
        &ControleBaixasAutomaticas_U::PegarControleBaixasAutomaticas);
    npqUtil::Inicializar();
}

}  // namespace nRunners
