/*
 * Opens a report form, fills its parameters and runs or shows it, as the form framework's report
 * hook. ExecuteReportAction works in a fixed order: clear, set values, notify changes, check
 * required parameters, then go modal or hand the form back. A unique_ptr holds the form
 * throughout, so an early return or an exception frees it, and only the last return gives it away.
 */
#include "runners/npqUtilRelatorio.h"

#include <memory>

#include "core/nUtil/Modos.h"
#include "forms/nUtilForm.h"
#include "frames/nFraControle_U.h"
#include "platform/rtl/Exceptions.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Mdi.h"
#include "platform/widgets/StdCtrls.h"
#include "query/npqClass/npqParams.h"
#include "runners/nDMPowerParam_U.h"
#include "runners/nFrmVisRepPower_U.h"
#include "ui/nLabel_U.h"
#include "ui/nMessageDlg_U.h"
#include "ui/nPageControl_U.h"

namespace npqUtil {

namespace {

int ContadorInicializacao = 0;

TMdiClient* ClienteMDIPrincipal() {
    TCustomForm* Principal = rtl::Application().MainForm();
    return Principal != nullptr ? rtl::FindMDIClient(Principal) : nullptr;
}

// Looks the form up among the main form's MDI children; without a main form or an MDI client the
// answer is false.
bool EhFilhoMDI(TCustomForm* AForm) {
    TMdiClient* Cliente = ClienteMDIPrincipal();
    if (Cliente == nullptr) {
        return false;
    }
    for (Integer I = 0; I < Cliente->MDIChildCount(); ++I) {
        if (Cliente->MDIChildren(I) == AForm) {
            return true;
        }
    }
    return false;
}

// The frame of the name, else of "p" + name, else of the name without its first letter.
TnFraCtrlND* FrameDoNome(TnpqPowerParam* AParams, const QString& ANome) {
    // "pCliente" is tried as "pCliente", "ppCliente" and "Cliente". A name of one letter leaves
    // the last try empty, hence the skip.
    for (const QString& Alias : {ANome, QStringLiteral("p") + ANome, ANome.mid(1)}) {
        if (Alias.isEmpty()) {
            continue;
        }
        if (TnFraCtrlND* F = TnpqPowerParam::EdFindFieldControl(AParams->ParamUnCheck(Alias))) {
            return F;
        }
    }
    return nullptr;
}

void MarcarSeparadores(TnpqPowerParam* AParams, const QString& AAliases) {
    for (const QString& Alias : AAliases.split(u';')) {
        if (TnpqParamItem* P = Alias.isEmpty() ? nullptr : AParams->ParamUnCheck(Alias)) {
            P->SetTipoSeparar(npqtsNormal);
        }
    }
}

// Every field frame of the panel tells the set its value changed; a handler's error names the
// parameter and is shown (raised again without a user interface), and the others still run.
void NotificarMudancas(TnpqPowerParam* AParams, TWinControl* APainel) {
    // Only direct children of the panel are visited; frames nested deeper are not notified.
    for (int I = 0; I < APainel->ControlCount(); ++I) {
        auto* Frame = dynamic_cast<TnFraControle*>(APainel->Controls(I));
        if (Frame == nullptr) {
            continue;
        }
        try {
            AParams->DoParamChange(Frame->Control());
        } catch (const std::exception& E) {
            const QString Rotulo = Frame->nLabel != nullptr ? Frame->nLabel->Caption() : QString();
            Exception Erro(QStringLiteral("Problema na execução \"OnParamChange\" do parâmetro ") + Rotulo +
                           QStringLiteral(".\r\n\r\n") + QString::fromUtf8(E.what()));
            // Without a user interface the first error ends the loop and leaves
            // ExecuteReportAction too, which frees the form.
            if (nUtil::EhSemInterface()) {
                throw Erro;
            }
            nDialogs::nShowException(Erro);
        }
    }
}

}  // namespace

TCustomForm* ExecuteReportAction(const QString& AName, bool AShowModal, bool ARunNow, bool AHideParams,
                                 const QStringList& AValues, bool AMaximized, const QStringList& AClear,
                                 bool AMDIChild, bool /*AFlag1*/, bool /*AFlag2*/, bool /*AFlag3*/,
                                 bool /*AFlag4*/, const QString& ASuffix) {
    TnAction* Acao = nUtilForm::MainAction(QStringLiteral("act") + AName);
    std::unique_ptr<TCustomForm> Form(nUtilForm::ShowForm(Acao, QStringLiteral("REP") + ASuffix));
    if (Form == nullptr) {
        return nullptr;
    }
    auto* Relatorio = dynamic_cast<TnFrmVisRepPower*>(Form.get());
    auto* Parametrizado = dynamic_cast<IParametrizado*>(Form.get());
    if (Relatorio == nullptr || Parametrizado == nullptr) {
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    }
    TnpqPowerParam* Params = Parametrizado->GetParams();
    if (Params == nullptr) {
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    }

    for (const QString& Nome : AClear) {
        if (TnFraCtrlND* F = TnpqPowerParam::EdFindFieldControl(Params->ParamUnCheck(Nome))) {
            F->SetText(QString());
        }
    }

    TWinControl* Painel = nullptr;
    for (qsizetype I = 0; I + 1 < AValues.size(); I += 2) {
        const QString Nome = AValues[I].left(255);
        const QString& Valor = AValues[I + 1];
        // This name is an instruction and not a parameter: its value marks other parameters and is
        // not stored.
        if (Nome == QLatin1String(SepararArquivosPublicacao)) {
            MarcarSeparadores(Params, Valor);
            continue;
        }
        if (TnFraCtrlND* F = FrameDoNome(Params, Nome)) {
            F->SetText(Valor);
            // Stores the text as the frame gives it back, so that set and screen agree if the
            // frame reformats it.
            Params->SetValues(Nome, F->Text());
            // The parent of the first frame filled becomes the panel to notify; frames with
            // another parent are left out.
            if (Painel == nullptr) {
                Painel = F->Parent();
            }
        } else {
            Params->SetValues(Nome, Valor);
        }
    }
    // Runs after the whole list is set, so a change handler sees all the given values. If no value
    // reached a frame, no change is notified here, even when fields were cleared.
    if (Painel != nullptr) {
        NotificarMudancas(Params, Painel);
    }
    // Takes the flag as the caller gave it; the check below may still turn it false, which then
    // affects only the parameter tab.
    Parametrizado->SetNaoSalvarParamsIni(AHideParams);

    bool Executar = ARunNow;
    if (Executar) {
        for (Integer I = 0; I < Params->Count(); ++I) {
            TnpqParamItem* P = Params->Params(I);
            // One missing value is enough to show the parameter page. With a user interface the
            // run is also called off; without one it goes ahead.
            if (P != nullptr && P->Requerid() && P->IsNull()) {
                AHideParams = false;
                if (!nUtil::EhSemInterface()) {
                    Executar = false;
                }
                break;
            }
        }
    }
    if (Relatorio->nPageControl() != nullptr && Relatorio->nPageControl()->PageCount() > 0) {
        Relatorio->nPageControl()->Pages(0)->SetTabVisible(!AHideParams);
    }

    TnDMPower* Rotina = Relatorio->DMPower();
    if (AShowModal) {
        // An MDI child is detached from the main form's client before it is shown as a modal
        // window.
        if (EhFilhoMDI(Form.get())) {
            ClienteMDIPrincipal()->RemoveChild(Form.get());
        }
        // The run has to come before ShowModal, which returns only when the form is closed.
        if (Executar && Rotina != nullptr) {
            Rotina->ExecutarExterno();
        }
        // In the VCL manner, ShowModal expects a form that is not yet visible. AMaximized is used
        // on this modal path only.
        Form->Hide();
        if (AMaximized) {
            Form->SetWindowState(wsMaximized);
        }
        Form->ShowModal();
        return nullptr;
    }
    if (AMDIChild) {
        TCustomForm* Principal = rtl::Application().MainForm();
        // The form is attached only to a different main form that has an MDI client; otherwise it
        // stays a separate window.
        if (Principal != nullptr && Principal != Form.get() && rtl::FindMDIClient(Principal) != nullptr) {
            rtl::AttachMDIChild(Principal, Form.get());
        }
    }
    if (Executar && Rotina != nullptr) {
        Rotina->ExecutarExterno();
    }
    // From here the caller owns the form. Releasing it after the run means that a failing run
    // still frees it.
    return Form.release();
}

void Inicializar() {
    // The old count is tested, so the hook is set on the step from 0 to 1. Once Finalizar has
    // brought the count back to 0, the next call sets the same hook again.
    if (ContadorInicializacao++ == 0) {
        nUtilForm::ExecutarRelatorioProc = &ExecuteReportAction;
    }
}

void Finalizar() {
    --ContadorInicializacao;
}

}  // namespace npqUtil
