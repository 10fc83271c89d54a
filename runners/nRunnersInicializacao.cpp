#include "runners/nRunnersInicializacao.h"

#include "forms/nUtilForm.h"
#include "runners/nDMPower_U.h"

namespace nRunners {

void Inicializar() {
    static bool Feito = false;
    if (Feito) {
        return;
    }
    Feito = true;
    nUtilForm::RegistrarClasse(TnFrmVisPower::StaticClass());
}

}  // namespace nRunners
