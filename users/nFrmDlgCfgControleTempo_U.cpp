/*
 * Lets the user choose how usage time is separated, by company or globally, and with which fixed
 * activity, for one data module or for all windows. Executar loads the controls from the manager
 * or the module, runs the dialog and, on OK, writes the choice to the side it applies to.
 * InstalarGancho puts the dialog behind the data module's hook.
 */
#include "users/nFrmDlgCfgControleTempo_U.h"

#include "data/datasets/nDM_U.h"
#include "frames/nFraControle_U.h"
#include "frames/nUtilFrame.h"
#include "platform/classes/StringList.h"
#include "platform/widgets/ExtCtrls.h"
#include "ui/nCheckBox_U.h"
#include "users/nGerenteTempo_U.h"

TARNEX_IMPLEMENT_CLASS(TnFrmDlgCfgControleTempo) {}

TnFrmDlgCfgControleTempo::TnFrmDlgCfgControleTempo(TComponent* AOwner) : TnFrmDlg(AOwner) {
    NomearUnico(QStringLiteral("nFrmDlgCfgControleTempo"));
    SetCaption(QStringLiteral("Configuração do Controle de Tempo"));
    SetClientWidth(330);
    SetClientHeight(200);
    nRadioGroup = new TRadioGroup(this);
    nRadioGroup->SetName(QStringLiteral("nRadioGroup"));
    nRadioGroup->SetParent(this);
    nRadioGroup->SetCaption(QStringLiteral("Separar por:"));
    nRadioGroup->SetBounds(8, 8, 314, 64);
    nRadioGroup->Items()->Add(QStringLiteral("Empresa selecionada"));
    nRadioGroup->Items()->Add(QStringLiteral("Global"));
    Integer LW = -1;
    Integer Topo = nRadioGroup->Top() + nRadioGroup->Height() + 12;
    FFraFixa = nUtilFrame::CriarFraCtrlND(QStringLiteral("Atividade fixa"), ntcEdit, ftInteger, -1, this, this, LW,
                                          Topo, alNone, QString(), QStringLiteral("CODIGOATIVIDADE"), QString(), 0, -1);
    FFraFixa->SetName(QStringLiteral("FFraFixa"));
    FFraFixa->SetLeft(8);
    nCheckBox = new TnCheckBox(this);
    nCheckBox->SetName(QStringLiteral("nCheckBox"));
    nCheckBox->SetParent(this);
    nCheckBox->SetCaption(QStringLiteral("Para todas as janelas?"));
    nCheckBox->SetBounds(8, Topo + 8, 250, 17);
    nCheckBoxTela = new TnCheckBox(this);
    nCheckBoxTela->SetName(QStringLiteral("nCheckBoxTela"));
    nCheckBoxTela->SetParent(this);
    nCheckBoxTela->SetCaption(QStringLiteral("Mostrar cronômetro do tempo de uso"));
    nCheckBoxTela->SetBounds(8, Topo + 30, 250, 17);
}

bool TnFrmDlgCfgControleTempo::Executar(TnDM* ADM, TnGerenteTempo* AGerente) {
    if (AGerente == nullptr) {
        return false;
    }
    // Without a module only the setting for all windows exists, so the box is checked and then
    // locked. The unchecked branches below rely on that when they use ADM without testing it.
    nCheckBox->SetChecked(AGerente->Todos() || ADM == nullptr);
    nCheckBox->SetEnabled(ADM != nullptr);
    const auto MostrarFixa = [this](SmallInt A) {
        // Zero stands for no fixed activity and is shown as an empty field.
        if (A == 0) {
            FFraFixa->SetAsString(QString());
        } else {
            FFraFixa->SetAsInteger(A);
        }
    };
    if (nCheckBox->Checked()) {
        nRadioGroup->SetItemIndex(AGerente->Global() ? 1 : 0);
        MostrarFixa(AGerente->AtividadeFixa());
    } else {
        nRadioGroup->SetItemIndex(ADM->ControleTempoEhGlobal(AGerente->CampoVerificar()) ? 1 : 0);
        MostrarFixa(ADM->AtividadeFixa());
    }
    if (ShowModal() != mrOk) {
        return false;
    }
    AGerente->Reiniciar(false);
    AGerente->SetTodos(nCheckBox->Checked());
    if (ADM != nullptr) {
        // The inversion is switched off before ControleTempoEhGlobal is asked again below, so that
        // the comparison does not start from an earlier choice.
        ADM->SetControleTempoInvertido(false);
    }
    const bool Global = nRadioGroup->ItemIndex() == 1;
    const auto Fixa = SmallInt(FFraFixa->AsInteger());
    // The fixed activity is kept on one side only; either branch sets the other side to 0.
    if (nCheckBox->Checked()) {
        AGerente->SetGlobal(Global);
        if (ADM != nullptr) {
            ADM->SetAtividadeFixa(0);
        }
        AGerente->SetAtividadeFixa(Fixa);
    } else {
        // The module stores a deviation: if it answers global and the user chose the company, true
        // != false sets the inversion; if both agree it stays off.
        ADM->SetControleTempoInvertido(ADM->ControleTempoEhGlobal(AGerente->CampoVerificar()) != Global);
        ADM->SetAtividadeFixa(Fixa);
        AGerente->SetAtividadeFixa(0);
    }
    return true;
}

namespace nFrmDlgCfgControleTempo_U {

void InstalarGancho() {
    nDM_U::GanchoShowCfgControleTempo.Definir([](TnDM* AModulo, InGerenteTempo* AGerente) {
        TnFrmDlgCfgControleTempo Dlg;
        // A manager of another class makes the cast yield null, and Executar then returns false
        // without showing anything.
        return Dlg.Executar(AModulo, dynamic_cast<TnGerenteTempo*>(AGerente));
    });
}

}  // namespace nFrmDlgCfgControleTempo_U
