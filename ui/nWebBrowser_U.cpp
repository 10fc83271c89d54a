/*
 * Fetches the page behind an address for the browser control, whose constructor installs
 * BuscarPagina as its page fetcher. The scheme, compared in lower case, picks the way: mk goes to
 * PaginaDeAjuda and its local files, http and https go through TnHTTP, and the rest end in an
 * exception.
 */
#include "ui/nWebBrowser_U.h"

#include <QDir>
#include <QFile>

#include "core/nUtilHTTP.h"
#include "core/nUtilHelp.h"

namespace nWebBrowser_U {
namespace {
constexpr qint64 MaxPaginaAjuda = 64LL * 1024 * 1024;

TWebPage PaginaDeAjuda(const QUrl& Url) {
    const QString Endereco = Url.toString(QUrl::PrettyDecoded);
    // The last separator counts: "mk:@MSITStore:ajuda.chm::rel.vendas.htm" gives the topic
    // "rel.vendas.htm". An address without one gives an empty topic, refused below.
    const qsizetype Separador = Endereco.lastIndexOf(QStringLiteral("::"));
    const QString Topico = Separador >= 0 ? Endereco.mid(Separador + 2) : QString();
    if (Topico.isEmpty() || Topico.contains(u'/') || Topico.contains(u'\\')) {
        throw Exception(QStringLiteral("Tópico de ajuda inválido: \"%1\"").arg(Topico));
    }
    const QString Pasta = nUtilHelp::ArquivoAjuda();
    if (Pasta.isEmpty() || !QDir(Pasta).exists()) {
        throw Exception(QStringLiteral("Arquivo de ajuda não encontrado!"));
    }
    const QString Caminho = QDir(Pasta).filePath(nUtilHelp::PaginaAjuda(Topico));
    QFile Arquivo(Caminho);
    // The size is checked before reading, so a file above the limit is not loaded; it is reported
    // like one that cannot be opened.
    if (!Arquivo.open(QIODevice::ReadOnly) || Arquivo.size() > MaxPaginaAjuda) {
        throw Exception(QStringLiteral("Página de ajuda não encontrada: \"%1\"").arg(Caminho));
    }
    TWebPage Pagina;
    Pagina.Content = Arquivo.readAll();
    Pagina.Url = QUrl::fromLocalFile(Caminho);
    return Pagina;
}
}  // namespace

TWebPage BuscarPagina(const QUrl& Url) {
    const QString Esquema = Url.scheme().toLower();
    if (Esquema == u"mk") {
        return PaginaDeAjuda(Url);
    }
    if (Esquema != u"http" && Esquema != u"https") {
        throw Exception(QStringLiteral("Não há como abrir endereços \"%1:\"").arg(Url.scheme()));
    }
    TnHTTP Http(QStringLiteral("text/html, */*"), true);
    TWebPage Pagina;
    // The client decodes the body by its header; the page is handed on in UTF-8.
    Pagina.Content = Http.GetHttpOrHttps(Url.toString(QUrl::FullyEncoded), false, nullptr,
                                         QStringLiteral("text/html"))
                         .toUtf8();
    // Has to match the toUtf8 above, whatever charset the server sent.
    Pagina.Charset = "UTF-8";
    return Pagina;
}
}  // namespace nWebBrowser_U

TARNEX_IMPLEMENT_CLASS(TnWebBrowser) {}

TnWebBrowser::TnWebBrowser(TComponent* AOwner) : TWebBrowser(AOwner) {
    SetPageFetcher(&nWebBrowser_U::BuscarPagina);
}
