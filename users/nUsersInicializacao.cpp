/*
 * Runs the start-up steps of the users units once per process. The flag is set before the first
 * step, so a nested call returns at once, and the notice service already exists when this ends.
 */
#include "users/nUsersInicializacao.h"

#include "forms/nUtilForm.h"
#include "users/nDMDireitoUsuario_U.h"
#include "users/nDadosDireito_U.h"
#include "users/nFrmDlgCfgControleTempo_U.h"
#include "users/nMemIniFile.h"
#include "users/nUtilAviso.h"
#include "users/nUtilFavoritos.h"
#include "users/nUtilBloqueioModulo_U.h"

namespace nUsers {

void Inicializar() {
    static bool Feito = false;
    if (Feito) {
        return;
    }
    Feito = true;
    nDadosDireito_U::RegistrarTiposDireito();
    nUtilBloqueioModulo_U::InstalarGanchos();
    nUtilForm::RegistrarClasse(TnDMDireitoUsuario::StaticClass());
    nMemIniFile::InstalarGanchos();
    nUtilAviso::PegarServicoAviso();
    nFrmDlgCfgControleTempo_U::InstalarGancho();
    nUtilFavoritos::InstalarGancho();
}

}  // namespace nUsers
