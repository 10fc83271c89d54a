#include "frames/nFramesInicializacao.h"

#include <mutex>

#include "datamodules/nGanchosFrame.h"
#include "frames/nFraControle_U.h"
#include "frames/nUtilFrame.h"
#include "ui/nLabel_U.h"

namespace nFrames {

namespace {
TnFraControle* Fra(TControl* AFrame) {
    return dynamic_cast<TnFraControle*>(AFrame);
}
}  // namespace

void Inicializar() {
    static std::once_flag Feito;
    std::call_once(Feito, [] {
        nGanchosFrame::GanchoCriarControlsFraParams.Definir(&nUtilFrame::CriarControlsFraParams);
        nGanchosFrame::GanchoAcharControleCampo.Definir(
            [](TWinControl* AParent, const QString& AFieldName, TControl* AFrom) -> TControl* {
                return AParent != nullptr ? nUtilFrame::AcharControleCampo(AParent, AFieldName, AFrom) : nullptr;
            });
        nGanchosFrame::GanchoSetarTextoFrame.Definir([](TControl* AFrame, const QString& ATexto) {
            if (TnFraControle* F = Fra(AFrame)) {
                F->SetText(ATexto);
            }
        });
        nGanchosFrame::GanchoSetarObrigatorioFrame.Definir([](TControl* AFrame, bool AObrigatorio) {
            TnFraControle* F = Fra(AFrame);
            if (F == nullptr) {
                return;
            }
            if (F->nLabel != nullptr) {
                TFontStyles Estilo = F->nLabel->Font()->Style();
                F->nLabel->Font()->SetStyle(AObrigatorio ? Estilo.Include(fsBold) : Estilo.Exclude(fsBold));
            }
            if (F->Field() != nullptr) {
                F->Field()->SetRequired(AObrigatorio);
            }
        });
        nGanchosFrame::GanchoFocarFrame.Definir([](TControl* AFrame) {
            if (TnFraControle* F = Fra(AFrame)) {
                F->CheckSetFocus();
            }
        });
        nGanchosFrame::GanchoAlinharControlsFra.Definir(&nUtilFrame::AlinharControlsFra);
        nGanchosFrame::GanchoCriarControlsFraFieldsDlg.Definir(&nUtilFrame::CriarControlsFraFieldsDlg);
        nGanchosFrame::GanchoReconfigurarControlsFra.Definir(&nUtilFrame::ReconfigurarControlsFra);
        nGanchosFrame::GanchoValidarControlsFraObrigatorios.Definir(&nUtilFrame::ValidarControlsFraObrigatorios);
        nGanchosFrame::GanchoHintFrame.Definir([](TControl* AFrame) {
            TnFraControle* F = Fra(AFrame);
            return F != nullptr && F->Control() != nullptr ? F->Control()->Hint() : QString();
        });
    });
}

}  // namespace nFrames
