#pragma once
// TnFrmPowerParam: the form of a parameterised process. Configurar builds the parameter frames
// ("P0", "P1" ...) in the parameter box and the pop-up of the process's reports (F10); the box
// opens at the height stored under "nScrollBoxParamHeight" (at least 30) and closing stores it
// again when the box is top-aligned. Destroying the form frees its process and unloads the
// library its DllHandle names.
#include <QString>

#include "runners/nFrmVisRepPower_U.h"

class TnDMPowerParam;
class TPopupMenu;

class TnFrmPowerParam : public TnFrmVisRepPower {
    TARNEX_CLASS(TnFrmPowerParam, TnFrmVisRepPower)
public:
    explicit TnFrmPowerParam(TComponent* AOwner = nullptr, TnAction* _AAction = nullptr);
    ~TnFrmPowerParam() override;

    TnDMPowerParam* DMPowerParam() const;
    static TnTipoObjeto PegarTipoObjeto() { return ntoProcesso; }
    bool IgnorarHeghtIni() const { return FIgnorarHeghtIni; }
    void SetIgnorarHeghtIni(bool Value) { FIgnorarHeghtIni = Value; }
    TPopupMenu* nPopupMenuRelatorio() const { return FPopupMenuRelatorio; }
    TnAction* ActRelatorios() const { return FActRelatorios; }
    TToolButton* ToolBtnRelatorio() const { return FToolBtnRelatorio; }
    TToolButton* ToolSepRelatorio() const { return FToolSepRelatorio; }

    // The parameter set's caption, its frames in the box, LimparParamsINI, the first page, the
    // reports' pop-up; the report button and its separator at 116 and 139.
    void Configurar() override;
    // The focused field frame "P<n>": the alias of parameter n (1 when the name is no number),
    // with "." + the selected item's text for combo, check-list and check-tree frames; empty
    // without a focused frame.
    QString PegarChaveAjuda() override;
    // The inherited answer + "#OK".
    QString SelfTest(const TnStringArray& AValores, const TnStringArray& ACampos) override;
    void FormShow(TObject* Sender) override;
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    // One report: it runs; two or more: the pop-up opens; none: nothing.
    void ActRelatoriosExecute(TObject* Sender);

private:
    TPopupMenu* FPopupMenuRelatorio = nullptr;
    TnAction* FActRelatorios = nullptr;
    TToolButton* FToolBtnRelatorio = nullptr;
    TToolButton* FToolSepRelatorio = nullptr;
    bool FIgnorarHeghtIni = false;
};
