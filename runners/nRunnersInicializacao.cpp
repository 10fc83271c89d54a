#include "runners/nRunnersInicializacao.h"

#include "data/datasets/nDM_U.h"
#include "forms/nUtilForm.h"
#include "runners/ControleBaixasAutomaticas_U.h"
#include "runners/nDMPower_U.h"
#include "runners/nDMReport_U.h"
#include "runners/nFrmPowerParam_U.h"

namespace nRunners {

void Inicializar() {
    static bool Feito = false;
    if (Feito) {
        return;
    }
    Feito = true;
    nUtilForm::RegistrarClasse(TnFrmVisPower::StaticClass());
    nUtilForm::RegistrarClasse(TnFrmPowerParam::StaticClass());
    nDMReport_U::Registrar();
    nDM_U::GanchoControleBaixasAutomaticas.Definir(
        &ControleBaixasAutomaticas_U::PegarControleBaixasAutomaticas);
}

}  // namespace nRunners
