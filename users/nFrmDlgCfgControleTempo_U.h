#pragma once
// TnFrmDlgCfgControleTempo: "Configuração do Controle de Tempo", how the usage-time manager
// separates the time of one data module's windows (or of all windows): by the selected company
// or globally, and with which fixed activity.
//
//   TnFrmDlgCfgControleTempo Dlg;
//   if (Dlg.Executar(DM, Gerente)) ...   // DM may be nullptr: the setting of all windows
#include "ui/nFrmDlg_U.h"

class TRadioGroup;
class TnCheckBox;
class TnDM;
class TnFraControle;
class TnGerenteTempo;

class TnFrmDlgCfgControleTempo : public TnFrmDlg {
    TARNEX_CLASS(TnFrmDlgCfgControleTempo, TnFrmDlg)
public:
    explicit TnFrmDlgCfgControleTempo(TComponent* AOwner = nullptr);

    // Shows the settings of ADM (or of all windows) with AGerente and, on OK, restarts the
    // manager without recording and writes them to both. False without a manager or when not OK.
    bool Executar(TnDM* ADM, TnGerenteTempo* AGerente);

    // "Separar por:": "Empresa selecionada" (0), "Global" (1).
    TRadioGroup* nRadioGroup = nullptr;
    // "Para todas as janelas?"
    TnCheckBox* nCheckBox = nullptr;
    // "Mostrar cronômetro do tempo de uso"
    TnCheckBox* nCheckBoxTela = nullptr;
    // "Atividade fixa", the dictionary field "CODIGOATIVIDADE", 12 pixels below the radio group.
    TnFraControle* FFraFixa = nullptr;
};

namespace nFrmDlgCfgControleTempo_U {
// Fills nDM_U::GanchoShowCfgControleTempo with the dialog.
void InstalarGancho();
}  // namespace nFrmDlgCfgControleTempo_U
