/*
 * Builds the paged dialog and carries the user's choices from a confirmed close into the program's
 * ini. Activation ends in Configurar and a close with OK ends in GravarDadosIni, the two hooks a
 * descendant fills. The ini section is derived from the dialog's name at that moment, so the name
 * has to be set before the dialog closes.
 */
#include "forms/nFrmDlgPageControl_U.h"

#include <memory>

#include "core/nUtilArquivo/Ini.h"
#include "platform/classes/IniFile.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/nButton_U.h"
#include "ui/nLabel_U.h"
#include "ui/nPageControl_U.h"

TARNEX_IMPLEMENT_CLASS(TnFrmDlgPageControl) {
    P.Method("FormCloseQuery", &TnFrmDlgPageControl::FormCloseQuery);
}

TnFrmDlgPageControl::TnFrmDlgPageControl(TComponent* AOwner, TnAction* _AAction) : TnFrmDlg(AOwner, _AAction) {
    NomearUnico(QStringLiteral("nFrmDlgPageControl"));
    SetCaption(QStringLiteral("nFrmDlgPageControl"));

    nLbAjuda = new TnLabel(this);
    nLbAjuda->SetName(QStringLiteral("nLbAjuda"));
    nLbAjuda->SetParent(pButtons);
    nLbAjuda->SetAutoSize(false);
    nLbAjuda->SetWordWrap(true);
    nLbAjuda->SetCaption(QStringLiteral("Ajuda"));
    // The width leaves a 6 pixel margin on both sides: with nBtnOk at 300 the label is 288 wide
    // and ends at 294.
    nLbAjuda->SetBounds(6, 4, nBtnOk->Left() - 12, 25);

    nPageControl = new TnPageControl(this);
    nPageControl->SetName(QStringLiteral("nPageControl"));
    nPageControl->SetParent(this);
    nPageControl->SetAlign(alClient);

    OnCloseQuery = MakeEvent(this, &TnFrmDlgPageControl::FormCloseQuery);
}

void TnFrmDlgPageControl::FormActivate(TObject* Sender) {
    TnFrmDlg::FormActivate(Sender);
    Configurar();
}

void TnFrmDlgPageControl::FormShow(TObject* Sender) {
    TnFrmDlg::FormShow(Sender);
    if (nPageControl->PageCount() > 0) {
        nPageControl->SetActivePageIndex(0);
    }
    if (nPageControl->OnChange) {
        nPageControl->OnChange(nPageControl);
    }
}

void TnFrmDlgPageControl::FormCloseQuery(TObject*, bool& CanClose) {
    // CanClose is read as it arrives, so a descendant that refuses the close has to clear it
    // before calling this.
    if (ModalResult() == mrOk && CanClose) {
        GravarConfigIni();
    }
}

void TnFrmDlgPageControl::Configurar() {}

QString TnFrmDlgPageControl::SecaoConfig() const {
    return nUtilArquivo::PegarSecaoIni(Name().mid(3));
}

void TnFrmDlgPageControl::GravarConfigIni() {
    std::unique_ptr<TMemIniFile> Ini = nUtilArquivo::AbrirIniPrograma();
    const QString Secao = SecaoConfig();
    // Starts true: a descendant that leaves it so loses even the keys it has just written.
    bool Apagar = true;
    GravarDadosIni(*Ini, Secao, Apagar);
    if (Apagar) {
        Ini->EraseSection(Secao);
    }
    nUtilArquivo::GravarIni(*Ini);
}

void TnFrmDlgPageControl::GravarDadosIni(TCustomIniFile&, const QString&, bool&) {}
