#include "forms/nFormsInicializacao.h"

#include <mutex>

#include "core/nUtilArquivo/Suporte.h"
#include "core/nUtilModulo.h"
#include "core/nUtilVersao.h"
#include "data/connection/nDMConexao_U.h"
#include "forms/nUtilForm.h"
#include "platform/classes/Component.h"

namespace nForms {

void Inicializar() {
    static std::once_flag Feito;
    std::call_once(Feito, [] {
        nUtilArquivo::GanchoLerVersaoPrograma.Definir(&nUtilVersao::LerVersaoPrograma);
        nUtilArquivo::GanchoPegarInfoComponente.Definir(
            [](TComponent* AComponente) { return nUtilForm::PegarInfoComponente(AComponente); });
        nUtilArquivo::GanchoPegarInfoCriados.Definir(
            [] { return nUtilForm::PegarInfoCriados(QString(), QString(), QString(), QString()); });
        nDMConexao_U::GanchoNomeModuloAtual.Definir(
            [] { return nUtilModulo::PegarNomeModulo(nUtilModulo::PegarModuloAtual()); });
    });
}

}  // namespace nForms
