#pragma once
// The framework's web browser: the platform's browser with the suite's page fetcher.
//
//   auto* Nav = new TnWebBrowser(Form);
//   Nav->Navigate("mk:@MSITStore:" + nUtilHelp::ArquivoAjuda() + "::rel.vendas.htm");
//
// http: and https: pages come through the suite's HTTP client (its proxy, certificates and host
// names verified). Help pages, "mk:@MSITStore:<help file>::<topic>", are read from the help
// folder (nUtilHelp::ArquivoAjuda) as the page nUtilHelp::PaginaAjuda names for the topic; the
// help file named in the address is not used, so no address reads outside that folder.
#include <QUrl>

#include "platform/widgets/WebBrowser.h"

namespace nWebBrowser_U {
// The page at Url: http(s) through TnHTTP, "mk:" help topics from the help folder. Raises
// Exception for other schemes, a missing help folder or page, and what the client raises.
TWebPage BuscarPagina(const QUrl& Url);
}  // namespace nWebBrowser_U

class TnWebBrowser : public TWebBrowser {
    TARNEX_CLASS(TnWebBrowser, TWebBrowser)
public:
    explicit TnWebBrowser(TComponent* AOwner = nullptr);
};
