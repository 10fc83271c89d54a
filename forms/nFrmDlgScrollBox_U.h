#pragma once
// TnFrmDlgScrollBox: the dialog of a column of field frames in a scroll box above the OK/Cancel
// buttons (the selection dialog, parameter questions). It checks the required frames, shows the
// hint of the frame being entered and accepts with Ctrl+Enter or F9; OK is not the default
// button, so Enter moves between the frames. ShowModal first asks nUtil::RespostaDialogoModal,
// which may answer without the dialog being shown (unattended runs). Registered for creation by name
// ("TnFrmDlgScrollBox") by nForms::Inicializar; the frames come through nGanchosFrame.
//
//   auto* Dlg = rtl::CreateForm<TnFrmDlgScrollBox>(Owner);
//   nGanchosFrame::CriarControlsFraParams(Params, Dlg, Dlg->nScrollBox, ntcdNao, false);
//   Dlg->OnCloseQuery = MakeEvent(Dlg, &TnFrmDlgScrollBox::DoCloseQuery);
//   if (Dlg->ShowModal() == mrOk) ...
#include "ui/nFrmDlg_U.h"

class TnLabel;
class TnScrollBox;

class TnFrmDlgScrollBox : public TnFrmDlg {
    TARNEX_CLASS(TnFrmDlgScrollBox, TnFrmDlg)
public:
    explicit TnFrmDlgScrollBox(TComponent* AOwner = nullptr, TnAction* _AAction = nullptr);

    // Every field frame of the scroll box aligned to the label width.
    void AlinharControls(Integer AMaxWidth);
    // True when every required frame has a text; the first one without gets the focus and the
    // message "Valor do campo <caption> não pode ser Nulo!".
    virtual bool CheckValores();
    // A close query an owner may assign: closing with OK, CanClose is CheckValores.
    void DoCloseQuery(TObject* Sender, bool& CanClose);
    // nUtil::RespostaDialogoModal's answer when it clears its show flag; else shown modally.
    TModalResult ShowModal() override;
    // F1 as the base dialog; Ctrl+Enter and F9 (no modifier) click nBtnOk.
    void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift) override;
    // The hint label shows the entered frame's input hint.
    void nScrollBoxEnterControle(TObject* Sender, TObject* AControle);

    // Fills the client area above the button panel.
    TnScrollBox* nScrollBox = nullptr;
    // Inside pButtons, left of the buttons: grey, word-wrapped.
    TnLabel* nlbHint = nullptr;
};
