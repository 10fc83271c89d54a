#pragma once
// TnFrmTermo: the terms of use and privacy, shown once per user at login. The "Aceitar" panel
// closes it with mrOk; any other close refuses.
//
//   std::unique_ptr<TnFrmTermo> F(new TnFrmTermo);
//   if (F->ShowModal() == mrOk) ...              // the login records USUARIO.ACEITETERMO = 1
#include <QString>

#include "ui/nFrmDlg_U.h"

class TWebBrowser;
class TnPanel;

class TnFrmTermo : public TnFrmDlg {
    TARNEX_CLASS(TnFrmTermo, TnFrmDlg)
public:
    explicit TnFrmTermo(TComponent* AOwner = nullptr);

    // Shows MemoHtml in WebBrowser1.
    void FormCreate(TObject* Sender) override;
    void Panel1Click(TObject* Sender);

    // The terms' page, at 8,8, 657 x 361.
    TWebBrowser* WebBrowser1 = nullptr;
    // The terms' HTML text.
    QString MemoHtml;
    // The accept button: "Aceitar", 131 x 37, right in pButtons.
    TnPanel* Panel1 = nullptr;
};

namespace nFrmTermo_U {
// Our terms text (Portuguese HTML, naming Lei 13.709/2018).
QString TextoTermo();
// Shows the dialog modally (no owner); true when accepted.
bool PerguntarTermo();
}  // namespace nFrmTermo_U
