#include "data/connection/nDMConexao_U.h"

namespace nDMConexao_U {

TTipoCon TipoCon() {
    return nTipos::TipoConAtual();
}

TVerCon VerCon() {
    return FireBirdODS10_1v1_5;
}

bool ManterConexao() {
    return true;
}

}  // namespace nDMConexao_U
