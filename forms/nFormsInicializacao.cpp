#include "forms/nFormsInicializacao.h"

#include <mutex>

#include "core/nUtilArquivo/Arquivos.h"
#include "core/nUtilArquivo/Suporte.h"
#include "core/nUtil/MemoriaCheck.h"
#include "core/nUtilModulo.h"
#include "core/nUtilVersao.h"
#include "data/connection/nDMConexao_U.h"
#include "datamodules/nDMSelecao_U.h"
#include "datamodules/nSelecao_U.h"
#include "forms/nFrmCadGrid_U.h"
#include "forms/nFrmCadPage_U.h"
#include "forms/nFrmCadScrollBox_U.h"
#include "forms/nFrmConGrid_U.h"
#include "forms/nFrmConsulta_U.h"
#include "forms/nFrmDlgScrollBox_U.h"
#include "forms/nUtilAction.h"
#include "forms/nUtilForm.h"
#include "platform/classes/Component.h"
#include "ui/nFrm_U.h"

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
        nUtilForm::GanchoParametrosSelecao.Definir([](TnDM* ADMSelecao) -> TParams* {
            auto* Sel = dynamic_cast<TnDMSelecao*>(ADMSelecao);
            return Sel != nullptr ? Sel->nSelecao->Params() : nullptr;
        });
        nUtilArquivo::PegarCaptionArquivoProc.Definir(
            [](const QString& AArquivo) { return nUtilAction::PegarCaptionArquivo(AArquivo); });
        // The activity event of an exception names the active framework form's data module,
        // else the active form; objects without an owner chain take that form's caption.
        nDMConexao_U::GanchoRemetenteExcecao.Definir([]() -> TObject* {
            TCustomForm* Ativo = nUtilForm::FormAtivoTela();
            if (auto* F = dynamic_cast<TnFrm*>(Ativo); F != nullptr && F->DM() != nullptr) {
                return F->DM();
            }
            return Ativo;
        });
        nUtil::GanchoLegendaFormularioAtivo.Definir([] {
            TCustomForm* Ativo = nUtilForm::FormAtivoTela();
            return Ativo != nullptr ? Ativo->Caption() : QString();
        });
        // The selection module makes its dialog by this name.
        RegisterClass(TnFrmDlgScrollBox::StaticClass());
        nUtilForm::RegistrarClasse(TnFrmDlgScrollBox::StaticClass());
        RegisterClass(TnFrmConsulta::StaticClass());
        nUtilForm::RegistrarClasse(TnFrmConsulta::StaticClass());
        // Table modules of kind ntfConGrid make this one.
        RegisterClass(TnFrmConGrid::StaticClass());
        nUtilForm::RegistrarClasse(TnFrmConGrid::StaticClass());
        // And those of kind ntfCadScrollBox this one.
        RegisterClass(TnFrmCadScrollBox::StaticClass());
        nUtilForm::RegistrarClasse(TnFrmCadScrollBox::StaticClass());
        // Those of kind ntfCadPage the paged one.
        RegisterClass(TnFrmCadPage::StaticClass());
        nUtilForm::RegistrarClasse(TnFrmCadPage::StaticClass());
        // And those of kind ntfCadGrid this one.
        RegisterClass(TnFrmCadGrid::StaticClass());
        nUtilForm::RegistrarClasse(TnFrmCadGrid::StaticClass());
        nUtilForm::InstalarGanchosFabrica();
    });
}

}  // namespace nForms
