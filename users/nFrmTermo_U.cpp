/*
 * Presents the terms of use as an HTML page and reports whether the user accepted them. The
 * constructor lays out the browser and a panel that serves as the accept button, and puts the text
 * into MemoHtml; FormCreate hands that text to the browser. PerguntarTermo shows the form and
 * turns its modal result into a yes or no.
 */
#include "users/nFrmTermo_U.h"

#include <memory>

#include "platform/widgets/Cursors.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Graphics.h"
#include "platform/widgets/StdCtrls.h"
#include "platform/widgets/WebBrowser.h"
#include "ui/nButton_U.h"
#include "ui/nPanel_U.h"

TARNEX_IMPLEMENT_CLASS(TnFrmTermo) {}

TnFrmTermo::TnFrmTermo(TComponent* AOwner) : TnFrmDlg(AOwner) {
    SetCaption(QStringLiteral("   Termos de Uso e Privacidade"));
    SetClientWidth(673);
    SetClientHeight(432);
    SetColor(clWindow);
    WebBrowser1 = new TWebBrowser(this);
    WebBrowser1->SetName(QStringLiteral("WebBrowser1"));
    WebBrowser1->SetParent(this);
    WebBrowser1->SetBounds(8, 8, 657, 361);
    // The base dialog's own buttons are hidden so that accepting goes through Panel1.
    nBtnOk->SetVisible(false);
    nBtnCancel->SetVisible(false);
    Panel1 = new TnPanel(this);
    Panel1->SetName(QStringLiteral("Panel1"));
    Panel1->SetParent(pButtons);
    Panel1->SetCaption(QStringLiteral("Aceitar"));
    // Right in the bar, 5 pixels from its edges.
    pButtons->SetHeight(47);
    // In a bar 673 wide the left edge is 673 - 131 - 5 = 537, and the bar's height of 47 is 5 + 37
    // + 5. The anchors keep the right margin when the width changes.
    Panel1->SetBounds(pButtons->Width() - 131 - 5, 5, 131, 37);
    Panel1->SetAnchors(TAnchors{akTop, akRight});
    Panel1->SetCursor(crHandPoint);
    Panel1->SetColor(TColor(1921513));
    Panel1->Font()->SetName(QStringLiteral("Tahoma"));
    Panel1->Font()->SetStyle(TFontStyles{fsBold});
    Panel1->Font()->SetHeight(-11);
    Panel1->Font()->SetColor(clHighlightText);
    Panel1->OnClick = MakeEvent(this, &TnFrmTermo::Panel1Click);
    // Must be set before FormCreate runs, since the page is loaded there.
    MemoHtml = nFrmTermo_U::TextoTermo();
}

void TnFrmTermo::FormCreate(TObject* Sender) {
    TnFrmDlg::FormCreate(Sender);
    WebBrowser1->LoadHTML(MemoHtml);
}

void TnFrmTermo::Panel1Click(TObject*) {
    // Setting a modal result ends ShowModal, which returns this value to PerguntarTermo.
    SetModalResult(mrOk);
}

namespace nFrmTermo_U {

QString TextoTermo() {
    // The closing sentence names the "Aceitar" button, so it has to change together with the
    // caption of Panel1.
    return QStringLiteral(
        "<html><body style=\"font-family: Tahoma; font-size: 10pt\">"
        "<h2>Termos de Uso e Privacidade</h2>"
        "<p>Ao usar este sistema você concorda em utilizá-lo somente para as atividades do seu "
        "escritório e em manter sigilo sobre o seu usuário e a sua senha.</p>"
        "<h3>Dados pessoais</h3>"
        "<p>Os dados pessoais cadastrados no sistema (de clientes, empregados, sócios e usuários) "
        "são tratados conforme a Lei Geral de Proteção de Dados Pessoais, Lei nº 13.709/2018, "
        "apenas para as finalidades contábeis, fiscais e trabalhistas a que se destinam, pelo "
        "tempo exigido pela legislação.</p>"
        "<p>O escritório é o controlador desses dados; cabe a ele atender às solicitações dos "
        "titulares e definir quem pode acessá-los, pelos direitos de usuário do sistema.</p>"
        "<h3>Registros de uso</h3>"
        "<p>O sistema registra os acessos e as operações realizadas, para segurança e suporte. "
        "Senhas nunca são registradas.</p>"
        "<p>Clique em <b>Aceitar</b> para prosseguir.</p>"
        "</body></html>");
}

bool PerguntarTermo() {
    // The form has no owner, so this pointer alone destroys it, also when ShowModal raises.
    std::unique_ptr<TnFrmTermo> F(rtl::CreateForm<TnFrmTermo>(nullptr));
    return F->ShowModal() == mrOk;
}

}  // namespace nFrmTermo_U
