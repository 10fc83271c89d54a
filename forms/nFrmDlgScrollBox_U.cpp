/*
 * Stacks field frames in a scroll box above the OK/Cancel panel and ties together their hints, the
 * accepting keys and the check before closing. Entering a frame reaches nScrollBoxEnterControle,
 * which refills the hint label. The accepting keys click nBtnOk, and the close that follows runs
 * CheckValores once an owner has assigned DoCloseQuery to OnCloseQuery. The frames themselves are
 * reached through the nGanchosFrame hooks.
 */
#include "forms/nFrmDlgScrollBox_U.h"

#include "core/nUtil/Ganchos.h"
#include "datamodules/nGanchosFrame.h"
#include "platform/widgets/Graphics.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/nButton_U.h"
#include "ui/nLabel_U.h"
#include "ui/nScrollBox_U.h"

TARNEX_IMPLEMENT_CLASS(TnFrmDlgScrollBox) {
    P.Method("FormKeyDown", &TnFrmDlgScrollBox::FormKeyDown);
    P.Method("nScrollBoxEnterControle", &TnFrmDlgScrollBox::nScrollBoxEnterControle);
}

TnFrmDlgScrollBox::TnFrmDlgScrollBox(TComponent* AOwner, TnAction* _AAction) : TnFrmDlg(AOwner, _AAction) {
    nBtnOk->SetDefault(false);

    nlbHint = new TnLabel(this);
    nlbHint->SetName(QStringLiteral("nlbHint"));
    nlbHint->SetParent(pButtons);
    nlbHint->SetCaption(QString());
    nlbHint->SetBounds(6, 2, 518, 27);
    nlbHint->SetAutoSize(false);
    nlbHint->SetWordWrap(true);
    nlbHint->Font()->SetColor(clGray);
    nlbHint->SetAnchors(TAnchors{akLeft, akTop, akRight, akBottom});

    nScrollBox = new TnScrollBox(this);
    nScrollBox->SetName(QStringLiteral("nScrollBox"));
    nScrollBox->SetParent(this);
    nScrollBox->SetAlign(alClient);
    nScrollBox->OnEnterControle = MakeEvent(this, &TnFrmDlgScrollBox::nScrollBoxEnterControle);
}

void TnFrmDlgScrollBox::AlinharControls(Integer AMaxWidth) {
    nGanchosFrame::GanchoAlinharControlsFra(nScrollBox, AMaxWidth);
}

bool TnFrmDlgScrollBox::CheckValores() {
    // Stops at the first frame that fails, so the user gets one message and the focus is not moved
    // on to a later frame.
    for (TControl* Frame : nGanchosFrame::FramesDe(nScrollBox)) {
        if (!nGanchosFrame::ChecarObrigatorio(Frame)) {
            return false;
        }
    }
    return true;
}

void TnFrmDlgScrollBox::DoCloseQuery(TObject* Sender, bool& CanClose) {
    auto* Dlg = dynamic_cast<TnFrmDlgScrollBox*>(Sender);
    // Any result other than mrOk leaves CanClose as it came, so Cancel works with required frames
    // still empty.
    if (Dlg != nullptr && Dlg->ModalResult() == mrOk) {
        CanClose = Dlg->CheckValores();
    }
}

TModalResult TnFrmDlgScrollBox::ShowModal() {
    if (nUtil::RespostaDialogoModal.Atribuido()) {
        // A hook that leaves this true lets the dialog appear, and its answer is dropped.
        bool Mostrar = true;
        const Integer Resposta = nUtil::RespostaDialogoModal(this, Mostrar);
        if (!Mostrar) {
            return Resposta;
        }
    }
    return TnFrmDlg::ShowModal();
}

void TnFrmDlgScrollBox::FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift) {
    TnFrmDlg::FormKeyDown(Sender, Key, Shift);
    const bool CtrlEnter = Key == VK_RETURN && Shift == TShiftState{ssCtrl};
    const bool F9 = Key == VK_F9 && Shift.Empty();
    if (CtrlEnter || F9) {
        // A zero Key marks the stroke as handled before the click can close the dialog.
        Key = 0;
        nBtnOk->Click();
    }
}

void TnFrmDlgScrollBox::nScrollBoxEnterControle(TObject*, TObject* AControle) {
    nlbHint->SetCaption(QString());
    if (auto* Controle = dynamic_cast<TControl*>(AControle)) {
        nlbHint->SetCaption(nGanchosFrame::GanchoHintFrame(Controle));
    }
}
