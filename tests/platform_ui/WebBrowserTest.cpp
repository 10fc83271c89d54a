// TWebBrowser and its document: the HTML tree, the script binding and its limits, navigation
// events, the disk cache, and pages that are not well formed.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <memory>
#include <vector>

#include "platform/widgets/WebBrowser.h"
#include "tests/support/TestUtil.h"

namespace {

std::unique_ptr<THTMLDocument> Pagina(const QByteArray& Html) {
    return THTMLDocument::Parse(Html, QUrl(QStringLiteral("http://exemplo.test/p.htm")));
}

const QByteArray Formulario =
    "<html><head><title> Vendas </title></head><body>"
    "<div id=\"menu\"><a href=\"rel.htm\">Relatórios</a> <a href=\"cad.htm\">Cadastros</a></div>"
    "<input id=\"x\" value=\"um\"><input id=\"y\" type=\"checkbox\" value=\"dois\">"
    "<div id=\"x\">segundo x</div><p id=\"t\">  texto   com\n espaços <script>var oculto=1;</script>"
    "<b>negrito</b></p></body></html>";

TEST(WebDocument, ElementsByIdTagAndText) {
    auto Doc = Pagina(Formulario);
    THTMLElement* X = Doc->ElementById(QStringLiteral("x"));
    ASSERT_NE(X, nullptr);
    EXPECT_EQ(X->tagName(), QStringLiteral("INPUT"));  // the first of two with that id
    EXPECT_EQ(Doc->ElementById(QStringLiteral("X")), nullptr);
    EXPECT_EQ(Doc->ElementById(QString()), nullptr);
    EXPECT_EQ(Doc->ElementById(QStringLiteral("x")), X);  // one object per node
    // A leading U+FEFF is text, not a byte-order mark to drop.
    auto Bom = Pagina("<p id=\"\xef\xbb\xbfi\">\xef\xbb\xbft</p>");
    THTMLElement* P = Bom->ElementsByTagName(QStringLiteral("p"))[0];
    EXPECT_EQ(P->id(), QStringLiteral("\ufeffi"));
    EXPECT_EQ(Bom->ElementById(P->id()), P);
    EXPECT_EQ(P->innerHTML(), QStringLiteral("\ufefft"));
    // An id with bytes that are not UTF-8 is found by the text it reads as.
    auto Ruim = THTMLDocument::Parse("<p id=\"\xbfi\">x</p>", QUrl(), "UTF-8");
    THTMLElement* R = Ruim->ElementsByTagName(QStringLiteral("p"))[0];
    EXPECT_EQ(Ruim->ElementById(R->id()), R);

    const THTMLElementCollection Inputs = Doc->ElementsByTagName(QStringLiteral("input"));
    ASSERT_EQ(Inputs.size(), 2);
    auto* Y = qobject_cast<THTMLInputElement*>(Inputs[1]);
    ASSERT_NE(Y, nullptr);
    EXPECT_EQ(Y->value(), QStringLiteral("dois"));
    EXPECT_EQ(Y->type(), QStringLiteral("checkbox"));
    EXPECT_EQ(qobject_cast<THTMLInputElement*>(Doc->ElementsByTagName(QStringLiteral("DIV"))[0]), nullptr);
    EXPECT_EQ(Doc->ElementsByTagName(QStringLiteral("html")).size(), 1);

    EXPECT_EQ(Doc->ElementById(QStringLiteral("t"))->innerText(), QStringLiteral("texto com espaços negrito"));
    EXPECT_EQ(Doc->title(), QStringLiteral("Vendas"));
    EXPECT_EQ(Doc->ElementById(QStringLiteral("menu"))->ElementsByTagName(QStringLiteral("A")).size(), 2);
    EXPECT_TRUE(QString::fromUtf8(Doc->Source()).contains(QStringLiteral("Relatórios")));
    EXPECT_EQ(Doc->Body()->tagName(), QStringLiteral("BODY"));
}

TEST(WebDocument, IdIndexFollowsChanges) {
    auto Doc = Pagina("<body><p id=\"a\">1</p></body>");
    THTMLElement* A = Doc->ElementById(QStringLiteral("a"));
    A->setId(QStringLiteral("b"));
    EXPECT_EQ(Doc->ElementById(QStringLiteral("a")), nullptr);
    EXPECT_EQ(Doc->ElementById(QStringLiteral("b")), A);
    // A created element is found only once it is in the page.
    auto* Novo = qobject_cast<THTMLElement*>(Doc->createElement(QStringLiteral("span")));
    Novo->setId(QStringLiteral("n"));
    EXPECT_EQ(Doc->ElementById(QStringLiteral("n")), nullptr);
    Doc->Body()->appendChild(Novo);
    EXPECT_EQ(Doc->ElementById(QStringLiteral("n")), Novo);
    Doc->Body()->removeChild(Novo);
    EXPECT_EQ(Doc->ElementById(QStringLiteral("n")), nullptr);
    EXPECT_EQ(Novo->id(), QStringLiteral("n"));  // still usable after leaving the tree
}

TEST(WebDocument, TreeChangesThatWouldBreakItFail) {
    auto Doc = Pagina("<body><div id=\"a\"><div id=\"b\"></div></div></body>");
    THTMLElement* A = Doc->ElementById(QStringLiteral("a"));
    THTMLElement* B = Doc->ElementById(QStringLiteral("b"));
    EXPECT_EQ(B->appendChild(A), nullptr);  // an ancestor into its descendant
    EXPECT_FALSE(Doc->TakeCallError().isEmpty());
    EXPECT_EQ(A->appendChild(A), nullptr);
    EXPECT_FALSE(Doc->TakeCallError().isEmpty());
    auto Outro = Pagina("<body></body>");
    EXPECT_EQ(Outro->Body()->appendChild(A), nullptr);  // a node of another page
    EXPECT_FALSE(Outro->TakeCallError().isEmpty());
    EXPECT_EQ(Doc->createElement(QStringLiteral("a b")), nullptr);
    EXPECT_FALSE(Doc->TakeCallError().isEmpty());
    EXPECT_EQ(B->parentNode(), A);
    // Two text nodes side by side stay two objects (no merge frees one).
    QObject* T1 = Doc->createTextNode(QStringLiteral("x"));
    QObject* T2 = Doc->createTextNode(QStringLiteral("y"));
    B->appendChild(T1);
    B->appendChild(T2);
    qobject_cast<THTMLDOMTextNode*>(T1)->setData(QStringLiteral("1"));
    EXPECT_EQ(B->innerText(), QStringLiteral("1y"));
}

// Pages as they come from outside: read as well as they go, never a crash.
TEST(WebDocument, BadPagesAreRead) {
    QByteArray Grande = "<html><body>";
    while (Grande.size() < 10 * 1024 * 1024) {
        Grande += "<div class=\"l\"><span>linha de texto</span><input value=\"v\"></div>\n";
    }
    Grande += "<p id=\"fim\">fim</p>";
    QByteArray Aninhado;
    for (int I = 0; I < 10000; ++I) {
        Aninhado += "<div>";
    }
    Aninhado += "<b id=\"fundo\">fundo</b>";
    QByteArray Nul("<body><p id=\"fim\">a\0b</p>", 26);
    struct TCaso {
        const char* Nome;
        QByteArray Html;
        const char* Id;  // an element that must be found, or nullptr
    };
    const std::vector<TCaso> Casos = {
        {"10 MB", Grande, "fim"},
        {"unclosed tags", "<html><body><div><p id=\"fim\"><b><i>texto<table><tr><td>", "fim"},
        {"NUL bytes", Nul, nullptr},
        {"invalid UTF-8", "<body><p id=\"fim\">\xff\xfe\xc3(\xe2\x82</p>", "fim"},
        {"10000 nested", Aninhado, "fundo"},
        {"empty", "", nullptr},
        {"only a NUL", QByteArray(1, '\0'), nullptr},
        {"no body", "<html><head><title>t</title></head></html>", nullptr},
        {"doctype with a system file", "<!DOCTYPE html SYSTEM \"file:///etc/passwd\"><p id=\"fim\">&x;</p>", "fim"},
    };
    for (const TCaso& C : Casos) {
        SCOPED_TRACE(C.Nome);
        auto Doc = Pagina(C.Html);
        ASSERT_NE(Doc->Body(), nullptr);
        if (C.Id != nullptr) {
            THTMLElement* E = Doc->ElementById(QString::fromLatin1(C.Id));
            ASSERT_NE(E, nullptr);
            (void)E->innerText();
            (void)E->outerHTML();
        }
        (void)Doc->Body()->innerText();
        (void)Doc->ElementsByTagName(QStringLiteral("*"));
        EXPECT_FALSE(Doc->Source().isEmpty());
    }
    // Shown as well.
    TWebBrowser Nav;
    Nav.TextBrowser()->show();
    Nav.LoadHTML(QString::fromLatin1(Aninhado));
    QCoreApplication::processEvents();
    EXPECT_TRUE(Nav.TextBrowser()->toPlainText().contains(QStringLiteral("fundo")));
}

TEST(WebDocument, CharsetOfTheCallerOrOfThePage) {
    // Neither: UTF-8 when the bytes are, else Windows-1252.
    auto Cp = THTMLDocument::Parse("<body><p id=\"p\">a\xe7\xe3o \x80 \x9d</p><p id=\"q\">fim</p></body>");
    EXPECT_TRUE(Cp->ElementById(QStringLiteral("p"))->innerText().startsWith(QStringLiteral("ação €")));
    EXPECT_NE(Cp->ElementById(QStringLiteral("q")), nullptr);  // a byte Windows-1252 lacks does not end the page
    auto Utf8 = THTMLDocument::Parse("<html><head><title>\xc3\x8dndice</title></head><body><p id=\"p\">a\xc3\xa7\xc3\xa3o</p></body></html>");
    EXPECT_EQ(Utf8->title(), QStringLiteral("Índice"));
    EXPECT_EQ(Utf8->ElementById(QStringLiteral("p"))->innerText(), QStringLiteral("ação"));
    auto Latin = THTMLDocument::Parse("<body><p id=\"p\">a\xe7\xe3o</p></body>", QUrl(), "ISO-8859-1");
    EXPECT_EQ(Latin->ElementById(QStringLiteral("p"))->innerText(), QStringLiteral("ação"));
    auto Meta = THTMLDocument::Parse(
        "<html><head><meta charset=\"iso-8859-1\"></head><body><p id=\"p\">a\xe7\xe3o</p></body></html>");
    EXPECT_EQ(Meta->ElementById(QStringLiteral("p"))->innerText(), QStringLiteral("ação"));
    // The caller's charset wins over the page's meta tag.
    auto Dado = THTMLDocument::Parse(
        "<html><head><meta charset=\"iso-8859-1\"></head><body><p id=\"p\">a\xc3\xa7\xc3\xa3o</p></body></html>",
        QUrl(), "UTF-8");
    EXPECT_EQ(Dado->ElementById(QStringLiteral("p"))->innerText(), QStringLiteral("ação"));
}

class WebScripts : public ::testing::Test {
protected:
    void SetUp() override { Doc = Pagina(Formulario); }
    void TearDown() override { THTMLDocument::SetScriptTimeLimit(5000); }
    QVariant Rodar(const QString& Codigo) { return Doc->Window()->ExecScript(Codigo); }
    std::unique_ptr<THTMLDocument> Doc;
};

TEST_F(WebScripts, DocumentBinding) {
    EXPECT_EQ(Rodar(QStringLiteral("document.getElementById('x').value")).toString(), QStringLiteral("um"));
    EXPECT_EQ(Rodar(QStringLiteral("document.getElementsByTagName('a').length")).toInt(), 2);
    EXPECT_EQ(Rodar(QStringLiteral("document.getElementsByTagName('a')[1].innerText")).toString(),
              QStringLiteral("Cadastros"));
    EXPECT_EQ(Rodar(QStringLiteral("document.getElementById('nada')")).isNull(), true);
    Rodar(QStringLiteral("var s = document.createElement('span'); s.setAttribute('id', 'novo');"
                         "s.appendChild(document.createTextNode('olá')); document.body.appendChild(s);"
                         "document.getElementById('x').value = 'três';"));
    ASSERT_NE(Doc->ElementById(QStringLiteral("novo")), nullptr);
    EXPECT_EQ(Doc->ElementById(QStringLiteral("novo"))->innerText(), QStringLiteral("olá"));
    EXPECT_EQ(Doc->ElementById(QStringLiteral("novo"))->parentNode(), Doc->Body());
    EXPECT_EQ(qobject_cast<THTMLInputElement*>(Doc->ElementById(QStringLiteral("x")))->value(), QStringLiteral("três"));
    EXPECT_TRUE(Rodar(QStringLiteral("document.getElementById('x') === document.getElementById('x')")).toBool());
    EXPECT_EQ(Rodar(QStringLiteral("window.document.title")).toString(), QStringLiteral("Vendas"));
}

TEST_F(WebScripts, NoFileNetworkOrProcessAccess) {
    for (const char* Nome : {"XMLHttpRequest", "fetch", "require", "Qt", "print", "console", "importScripts",
                             "WebSocket", "process", "load"}) {
        SCOPED_TRACE(Nome);
        EXPECT_EQ(Rodar(QStringLiteral("typeof %1").arg(QLatin1String(Nome))).toString(), QStringLiteral("undefined"));
    }
    EXPECT_THROW(Rodar(QStringLiteral("import('file:///etc/passwd')")), EWebScriptError);
    // Scripts cannot free the page's objects.
    EXPECT_THROW(Rodar(QStringLiteral("document.body.destroy()")), EWebScriptError);
    Rodar(QStringLiteral("document.deleteLater(); document.body.deleteLater(); window.deleteLater()"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_NE(Doc->Body(), nullptr);
    EXPECT_EQ(Rodar(QStringLiteral("document.body.tagName")).toString(), QStringLiteral("BODY"));
}

TEST_F(WebScripts, ErrorsAndTheTimeLimit) {
    EXPECT_THROW(Rodar(QStringLiteral("var = ;")), EWebScriptError);
    EXPECT_THROW(Rodar(QStringLiteral("throw 1")), EWebScriptError);
    EXPECT_THROW(Rodar(QStringLiteral("naoExiste()")), EWebScriptError);
    EXPECT_THROW(Rodar(QStringLiteral("document.body.appendChild(document.body)")), EWebScriptError);
    EXPECT_THROW(Doc->Window()->ExecScript(QStringLiteral("1"), QStringLiteral("VBScript")), EWebScriptError);
    THTMLDocument::SetScriptTimeLimit(200);
    try {
        Rodar(QStringLiteral("for (;;) {}"));
        FAIL() << "an endless script returned";
    } catch (const EWebScriptError& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Tempo limite do script esgotado"));
    }
    // The engine works again afterwards.
    EXPECT_EQ(Rodar(QStringLiteral("1 + 1")).toInt(), 2);
}

TEST(WebBrowser, PageScriptsAreNotRun) {
    TWebBrowser Nav;
    Nav.LoadHTML(QStringLiteral("<body onload=\"document.body.setAttribute('x','1')\"><p id=\"p\">a</p>"
                                "<script>document.getElementById('p').setAttribute('class', 'rodou');</script></body>"));
    EXPECT_EQ(Nav.Document()->ElementById(QStringLiteral("p"))->className(), QString());
    EXPECT_FALSE(Nav.Document()->Body()->HasAttribute(QStringLiteral("x")));
}

class WebNavegacao : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Pasta.isValid());
        WebCache::SetFolder(Pasta.filePath(QStringLiteral("cache")));
        Nav.OnBeforeNavigate2 = [this](TObject*, const QString& Url, bool& Cancel) {
            Eventos << QStringLiteral("antes ") + Url;
            Cancel = Url.contains(QStringLiteral("proibido"));
        };
        Nav.OnNavigateComplete2 = [this](TObject*, const QString& Url) { Eventos << QStringLiteral("navegou ") + Url; };
        Nav.OnDocumentComplete = [this](TObject*, const QString& Url) { Eventos << QStringLiteral("completo ") + Url; };
        Nav.OnNavigateError = [this](TObject*, const QString& Url, const QString&) { Eventos << QStringLiteral("erro ") + Url; };
    }
    void TearDown() override { WebCache::SetFolder(QString()); }
    QString Gravar(const QString& Nome, const QByteArray& Html) {
        QFile F(Pasta.filePath(Nome));
        EXPECT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(Html);
        return F.fileName();
    }
    QTemporaryDir Pasta;
    TWebBrowser Nav;
    QStringList Eventos;
};

TEST_F(WebNavegacao, FilePagesAndEvents) {
    const QString Url = QUrl::fromLocalFile(Gravar(QStringLiteral("a.htm"), Formulario)).toString();
    Nav.Navigate(Url);
    EXPECT_EQ(Eventos, QStringList({QStringLiteral("antes ") + Url, QStringLiteral("navegou ") + Url,
                                     QStringLiteral("completo ") + Url}));
    ASSERT_NE(Nav.Document(), nullptr);
    EXPECT_EQ(Nav.LocationURL(), Url);
    EXPECT_NE(Nav.Document()->ElementById(QStringLiteral("menu")), nullptr);
    EXPECT_EQ(Nav.Document()->Browser(), &Nav);

    Eventos.clear();
    Nav.Navigate(Url + QStringLiteral("?proibido"));
    EXPECT_EQ(Eventos.size(), 1);
    EXPECT_EQ(Nav.LocationURL(), Url);

    Eventos.clear();
    Nav.Navigate(QUrl::fromLocalFile(Pasta.filePath(QStringLiteral("nao-ha.htm"))).toString());
    EXPECT_EQ(Eventos.size(), 4);
    EXPECT_TRUE(Eventos[1].startsWith(QStringLiteral("erro ")));
    EXPECT_EQ(Nav.Document()->title(), QStringLiteral("Página indisponível"));

    Eventos.clear();
    Nav.Navigate(QStringLiteral("http://127.0.0.1:1/x.htm"));  // no fetcher: no network
    EXPECT_TRUE(Eventos[1].startsWith(QStringLiteral("erro ")));
}

TEST_F(WebNavegacao, LinksOfThePage) {
    const QString Url = QUrl::fromLocalFile(Gravar(QStringLiteral("a.htm"), Formulario)).toString();
    Gravar(QStringLiteral("rel.htm"), "<body><p id=\"rel\">r</p></body>");
    Nav.Navigate(Url);
    Eventos.clear();
    THTMLDocument* Antes = Nav.Document();
    Nav.Document()->ElementById(QStringLiteral("menu"))->ElementsByTagName(QStringLiteral("a"))[0]->click();
    const QString Destino = QUrl::fromLocalFile(Pasta.filePath(QStringLiteral("rel.htm"))).toString();
    ASSERT_EQ(Eventos, QStringList({QStringLiteral("antes ") + Destino}));  // the page on the next turn
    EXPECT_EQ(Nav.Document(), Antes);
    ASSERT_TRUE(testutil::Aguardar([&] {
        QCoreApplication::processEvents();
        return Nav.LocationURL() == Destino;
    }, 5000));
    EXPECT_NE(Nav.Document()->ElementById(QStringLiteral("rel")), nullptr);

    // A "javascript:" link does nothing.
    Nav.LoadHTML(QStringLiteral("<a id=\"j\" href=\"javascript:alert(1)\">j</a>"));
    Eventos.clear();
    Nav.Document()->ElementById(QStringLiteral("j"))->click();
    EXPECT_TRUE(Eventos.isEmpty());
}

TEST_F(WebNavegacao, FetcherCacheAndLocalAddressesFromNetworkPages) {
    QList<QUrl> Pedidos;
    Nav.SetPageFetcher([&](const QUrl& Url) {
        Pedidos << Url;
        TWebPage P;
        P.Content = "<body><a id=\"l\" href=\"file:///etc/passwd\">local</a><a id=\"r\" href=\"b.htm\">rede</a></body>";
        return P;
    });
    Nav.Navigate(QStringLiteral("http://usuario:segredo@exemplo.test/Ajuda/a.htm"));
    ASSERT_EQ(Pedidos.size(), 1);
    const QList<TWebCacheEntry> Entradas = WebCache::Entries();
    ASSERT_EQ(Entradas.size(), 1);
    EXPECT_EQ(Entradas[0].SourceUrl, QStringLiteral("http://usuario@exemplo.test/Ajuda/a.htm"));
    EXPECT_EQ(QFileInfo(Entradas[0].FileName).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());
    Eventos.clear();
    Nav.Document()->ElementById(QStringLiteral("l"))->click();
    ASSERT_EQ(Eventos.size(), 1);
    EXPECT_TRUE(Eventos[0].startsWith(QStringLiteral("erro file:")));
    Eventos.clear();
    Nav.Document()->ElementById(QStringLiteral("r"))->click();
    EXPECT_EQ(Eventos, QStringList({QStringLiteral("antes http://usuario:segredo@exemplo.test/Ajuda/b.htm")}));
    EXPECT_TRUE(WebCache::Delete(Entradas[0]));
    EXPECT_TRUE(WebCache::Entries().isEmpty());
}

TEST_F(WebNavegacao, ShownPageLoadsNoResources) {
    Gravar(QStringLiteral("segredo.txt"), "segredo");
    Nav.TextBrowser()->show();
    Nav.LoadHTML(QStringLiteral("<body><p>ver</p><img src=\"%1\"></body>")
                     .arg(QUrl::fromLocalFile(Pasta.filePath(QStringLiteral("segredo.txt"))).toString()));
    QCoreApplication::processEvents();
    EXPECT_TRUE(Nav.TextBrowser()->toPlainText().contains(QStringLiteral("ver")));
    EXPECT_TRUE(Nav.TextBrowser()->loadResource(QTextDocument::ImageResource, QUrl::fromLocalFile(Pasta.filePath(QStringLiteral("segredo.txt")))).isNull());
}

}  // namespace
