/*
 * Builds a dialog with OK and Cancel buttons along the bottom and answers F1 with its help topic.
 * The button panel is made first, as the separator is placed from its position and the buttons are
 * its children. The buttons act through their modal results, while F1 arrives through key preview,
 * which shows the form a key before the focused control.
 */
#include "ui/nFrmDlg_U.h"

#include "core/nUtilHelp.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/nButton_U.h"
#include "ui/nPanel_U.h"

TARNEX_IMPLEMENT_CLASS(TnFrmDlg) {
    P.Method("FormKeyDown", &TnFrmDlg::FormKeyDown);
}

TnFrmDlg::TnFrmDlg(TComponent* AOwner, TnAction* _AAction) : TnFrm(AOwner, _AAction) {
    NomearUnico(QStringLiteral("nFrmDlg"));
    SetCaption(QStringLiteral("nFrmDlg"));
    SetBorderStyle(bsDialog);
    SetKeyPreview(true);
    SetPosition(poScreenCenter);
    OnKeyDown = MakeEvent(this, &TnFrmDlg::FormKeyDown);

    pButtons = new TPanel(this);
    pButtons->SetName(QStringLiteral("pButtons"));
    pButtons->SetParent(this);
    pButtons->SetBevelOuter(bvNone);
    pButtons->SetAlign(alBottom);
    pButtons->SetHeight(31);

    nPanel1 = new TnPanel(this);
    nPanel1->SetName(QStringLiteral("nPanel1"));
    // Both panels align to the bottom, so the starting top, 2 above pButtons, is what puts the
    // separator over the buttons and not under them.
    nPanel1->SetBounds(0, pButtons->Top() - 2, ClientWidth(), 2);
    nPanel1->SetParent(this);
    nPanel1->SetBevelOuter(bvLowered);
    nPanel1->SetAlign(alBottom);

    const auto Botao = [this](const char* ANome, const char* ACaption, Integer ALeft,
                              TModalResult AResultado) {
        auto* B = new TnButton(this);
        B->SetName(QString::fromLatin1(ANome));
        B->SetParent(pButtons);
        B->SetCaption(QString::fromUtf8(ACaption));
        B->SetBounds(ALeft, 4, 75, 25);
        B->SetAnchors(TAnchors{akRight, akBottom});
        B->SetModalResult(AResultado);
        return B;
    };
    // OK ends at 530 + 75 = 605, so 6 pixels part it from Cancelar at 611.
    nBtnOk = Botao("nBtnOk", "OK", 530, mrOk);
    nBtnOk->SetDefault(true);
    nBtnOk->SetTabOrder(0);
    nBtnCancel = Botao("nBtnCancel", "Cancelar", 611, mrCancel);
    nBtnCancel->SetCancel(true);
    nBtnCancel->SetTabOrder(1);
}

void TnFrmDlg::NomearUnico(const QString& ABase) {
    QString Nome = ABase;
    for (int I = 1; Owner() != nullptr; ++I) {
        TComponent* Achado = Owner()->FindComponent(Nome);
        // The dialog's own name counts as free, so naming again with the same base keeps it.
        if (Achado == nullptr || Achado == this) {
            break;
        }
        Nome = ABase + QStringLiteral("_%1").arg(I);
    }
    SetName(Nome);
}

void TnFrmDlg::FormKeyDown(TObject*, Word& Key, TShiftState) {
    if (Key == VK_F1) {
        rtl::Application().SafeCall([this] { nUtilHelp::AbrirAjudaComponente(this); });
    }
}
