// UtilHtml over pages of the framework's browser: finders, retried input writes, links by text,
// the hidden value node, calls by name, the cache over a loopback HTTP server and help pages.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <vector>

#include "core/nUtilHelp.h"
#include "platform/os/Process.h"
#include "tests/core/HttpServidorTeste.h"
#include "tests/support/TestUtil.h"
#include "ui/nUtilWEB.h"
#include "ui/nWebBrowser_U.h"

namespace {

// The links are chosen for the exact-text search: the first only contains "Relatórios", and the
// second and third both equal it. The inputs have indexes 0 (nome) and 1 (cidade); the div and the
// select have ids but are not inputs. Changing the order or the texts changes the results expected
// below.
const QString Pagina = QStringLiteral(
    "<html><head><title>Vendas</title></head><body>"
    "<div id=\"menu\"><a href=\"todos.htm\">Relatórios de vendas</a><a href=\"rel.htm\">Relatórios</a>"
    "<a href=\"outro.htm\">Relatórios</a></div>"
    "<input id=\"nome\" value=\"Ana\"><input id=\"cidade\" value=\"Recife\">"
    "<div id=\"ajuda3\">ajuda</div><select id=\"s\"><option>1</option></select>"
    "</body></html>");

// Gives each test a freshly loaded page and replaces sleeping with a list of the requested waits,
// so retries are checked by their lengths without spending the time.
class UtilWEB : public ::testing::Test {
protected:
    void SetUp() override {
        Nav.LoadHTML(Pagina);
        // Taken after LoadHTML, so that it is the document of the loaded page.
        Doc = Nav.Document();
        // The handler captures this fixture, so TearDown has to remove it before the fixture is
        // destroyed.
        rtl::SetSleepHandler([this](Cardinal Ms) { Esperas.push_back(Ms); });
    }
    void TearDown() override {
        rtl::ResetSleep();
        // The limit is static and one test lowers it, so it is put back for whichever test runs
        // next.
        THTMLDocument::SetScriptTimeLimit(5000);
    }
    TnWebBrowser Nav;
    THTMLDocument* Doc = nullptr;
    std::vector<Cardinal> Esperas;
};

TEST_F(UtilWEB, TagNames) {
    // Spelling is compared exactly: option and class come out in lower case, the others in
    // capitals.
    const std::vector<std::pair<TTag, const char*>> Casos = {
        {tgAref, "A"},       {tgInput, "INPUT"},       {tgSelect, "SELECT"}, {tgSpan, "SPAN"},
        {tgFieldSet, "FIELDSET"}, {tgOption, "option"}, {tgClass, "class"}};
    for (const auto& [Tag, Nome] : Casos) {
        EXPECT_EQ(UtilHtml::TagtoName(Tag), QString::fromLatin1(Nome));
    }
    // Lower-case names find the elements all the same.
    EXPECT_EQ(UtilHtml::getElement(tgOption, 0, Doc)->innerText(), QStringLiteral("1"));
}

TEST_F(UtilWEB, Finders) {
    THTMLElement* Nome = UtilHtml::getElementById(QStringLiteral("nome"), Doc);
    ASSERT_NE(Nome, nullptr);
    EXPECT_EQ(UtilHtml::getElementsByTagName(QStringLiteral("A"), Doc).size(), 3);
    // Indexes start at 0 in page order, so 1 is cidade. Both 2, one past the end, and -1 give null
    // instead of failing.
    EXPECT_EQ(UtilHtml::getElement(tgInput, 1, Doc), UtilHtml::getElementById(QStringLiteral("cidade"), Doc));
    EXPECT_EQ(UtilHtml::getElement(tgInput, 2, Doc), nullptr);
    EXPECT_EQ(UtilHtml::getElement(tgInput, -1, Doc), nullptr);
    // The ids are tried until one exists: x and y are missing, so the third decides the result.
    // With no match the result is null.
    EXPECT_EQ(UtilHtml::FindElementByIdList({QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("ajuda3")}, Doc),
              UtilHtml::getElementById(QStringLiteral("ajuda3"), Doc));
    EXPECT_EQ(UtilHtml::FindElementByIdList({QStringLiteral("x"), QStringLiteral("y")}, Doc), nullptr);
    EXPECT_EQ(UtilHtml::getValueElementById(QStringLiteral("nome"), Doc), QStringLiteral("Ana"));
    // The element is found but is a div without a value, which gives an empty string just as a
    // missing one would.
    EXPECT_EQ(UtilHtml::getValueElementById(QStringLiteral("ajuda3"), Doc), QString());
    EXPECT_EQ(UtilHtml::getInputField(QStringLiteral("nome"), Doc), Nome);
    // Finding the id is not enough: the div and the select both exist, yet only an input element
    // is accepted.
    EXPECT_EQ(UtilHtml::getInputField(QStringLiteral("ajuda3"), Doc), nullptr);
    EXPECT_EQ(UtilHtml::getInputField(QStringLiteral("s"), Doc), nullptr);
    EXPECT_EQ(UtilHtml::getValueInput(1, Doc), QStringLiteral("Recife"));
    EXPECT_EQ(UtilHtml::GetValueInputField(QStringLiteral("cidade"), Doc), QStringLiteral("Recife"));
    EXPECT_EQ(UtilHtml::GetValueInputField(QStringLiteral("ajuda3"), Doc), QString());
    // Without a document every finder is empty.
    EXPECT_EQ(UtilHtml::getElementById(QStringLiteral("nome"), nullptr), nullptr);
    EXPECT_TRUE(UtilHtml::getElementsByTagName(QStringLiteral("A"), nullptr).isEmpty());
    EXPECT_EQ(UtilHtml::getValueInput(0, nullptr), QString());
}

TEST_F(UtilWEB, InputWritesRetryAndWait) {
    // A retry count of 0 still makes the first attempt, and a write that takes at once asks for no
    // wait.
    EXPECT_TRUE(UtilHtml::setValueInput(0, Doc, QStringLiteral("abc"), 0));
    EXPECT_TRUE(Esperas.empty());
    EXPECT_EQ(UtilHtml::getValueInput(0, Doc), QStringLiteral("abc"));
    // There is no input with index 5, so the count of 2 is used up: two waits of 100 ms, then
    // False.
    EXPECT_FALSE(UtilHtml::setValueInput(5, Doc, QStringLiteral("abc"), 2));
    EXPECT_EQ(Esperas, (std::vector<Cardinal>{100, 100}));

    Esperas.clear();
    EXPECT_TRUE(UtilHtml::SetValueInputField(QStringLiteral("cidade"), Doc, QStringLiteral("Olinda"), 0));
    EXPECT_TRUE(Esperas.empty());
    EXPECT_EQ(UtilHtml::getValueElementById(QStringLiteral("cidade"), Doc), QStringLiteral("Olinda"));
    // The id exists but belongs to a div, so the call retries and fails just as for a missing
    // input.
    EXPECT_FALSE(UtilHtml::SetValueInputField(QStringLiteral("ajuda3"), Doc, QStringLiteral("x"), 2));
    EXPECT_EQ(Esperas, (std::vector<Cardinal>{100, 100}));
    // Writing the value it already has takes at once.
    Esperas.clear();
    // Three retries are allowed, but none is used because the field already holds the text.
    EXPECT_TRUE(UtilHtml::SetValueInputField(QStringLiteral("cidade"), Doc, QStringLiteral("Olinda"), 3));
    EXPECT_TRUE(Esperas.empty());
}

TEST_F(UtilWEB, ClickLinkByExactText) {
    QStringList Enderecos;
    // Cancelling keeps the page and Doc in place, so the later clicks still work on the same
    // document; the address is only noted.
    Nav.OnBeforeNavigate2 = [&](TObject*, const QString& Url, bool& Cancel) {
        Enderecos << Url;
        Cancel = true;
    };
    UtilHtml::ClickLink(QStringLiteral("menu"), QStringLiteral("Relatórios"), Doc);
    // The first link is passed over because its text is longer, and the second is clicked; the
    // third has the same text but is not followed. The page was loaded from a string, so the
    // relative address resolves against "about:".
    EXPECT_EQ(Enderecos, QStringList({QStringLiteral("about:rel.htm")}));
    // A missing container and a text that differs only in case both click nothing, so the count
    // stays at 1.
    UtilHtml::ClickLink(QStringLiteral("nada"), QStringLiteral("Relatórios"), Doc);
    UtilHtml::ClickLink(QStringLiteral("menu"), QStringLiteral("relatórios"), Doc);
    EXPECT_EQ(Enderecos.size(), 1);
}

TEST_F(UtilWEB, HiddenValueNode) {
    // The value is pasted into the script as an expression, not as text, so the caller supplies
    // the quotes: 'abc' with its quotes ends up inside createTextNode.
    EXPECT_EQ(UtilHtml::GetJsCriarNodeHTMLComID(QStringLiteral("n1"), QStringLiteral("'abc'")),
              QStringLiteral("var nodeTemporario = document.createElement(\"span\"); "
                             "nodeTemporario.setAttribute(\"style\", \"display:none\"); "
                             "nodeTemporario.setAttribute(\"id\", \"n1\"); "
                             "nodeTemporario.appendChild(document.createTextNode('abc')); "
                             "document.body.appendChild(nodeTemporario); "));
    UtilHtml::CriarNodeHTMLComID(QStringLiteral("n1"), QStringLiteral("'abc'"), Doc);
    // "*" gives the descendants at every depth in page order, so the last one is the node just
    // appended. The parent check then shows it sits directly under the body and not inside another
    // element.
    const THTMLElementCollection Filhos = Doc->Body()->ElementsByTagName(QStringLiteral("*"));
    // Stops the test here if the list is empty, since last() requires at least one item.
    ASSERT_FALSE(Filhos.isEmpty());
    THTMLElement* Ultimo = Filhos.last();
    EXPECT_EQ(Ultimo->parentNode(), Doc->Body());
    EXPECT_EQ(Ultimo->id(), QStringLiteral("n1"));
    EXPECT_EQ(Ultimo->Attribute(QStringLiteral("style")), QStringLiteral("display:none"));
    EXPECT_EQ(Ultimo->innerText(), QStringLiteral("abc"));
    // The attributes appear in the order the script set them, style before id.
    EXPECT_TRUE(UtilHtml::GetWebBrowserHTML(&Nav).contains(
        QStringLiteral("<span style=\"display:none\" id=\"n1\">abc</span></body>")));
}

TEST_F(UtilWEB, ScriptErrorsAreSwallowed) {
    // A low limit lets the endless loop in the list below be cut off quickly.
    THTMLDocument::SetScriptTimeLimit(100);
    // Four ways to fail: a thrown error, a syntax error, a loop that only the time limit ends, and
    // a wrong argument to a page method.
    for (const char* Codigo : {"throw new Error('x')", "var = ;", "for (;;) {}", "document.body.appendChild(1)"}) {
        SCOPED_TRACE(Codigo);
        EXPECT_NO_THROW(UtilHtml::ChamaJavaScript(QString::fromLatin1(Codigo), Doc));
    }
    EXPECT_NO_THROW(UtilHtml::ChamaJavaScript(QStringLiteral("1"), nullptr));
    // A working script after the failures shows that the document still runs code and that its
    // effects reach the page.
    UtilHtml::ChamaJavaScript(QStringLiteral("document.getElementById('nome').value = 'Bia'"), Doc);
    EXPECT_EQ(UtilHtml::getValueInput(0, Doc), QStringLiteral("Bia"));
}

TEST_F(UtilWEB, CallsByName) {
    // An element comes back as a QObject pointer inside the variant, and it is the same object the
    // finder returns.
    const QVariant E = UtilHtml::WBExecScript(Doc, QStringLiteral("getElementById"), {QStringLiteral("nome")});
    EXPECT_EQ(qvariant_cast<QObject*>(E), UtilHtml::getElementById(QStringLiteral("nome"), Doc));
    // A property is read by calling its name with no parameters.
    EXPECT_EQ(UtilHtml::WBExecScript(Doc, QStringLiteral("title"), {}).toString(), QStringLiteral("Vendas"));
    EXPECT_EQ(UtilHtml::WBExecScript(Doc->Window(), QStringLiteral("execScript"), {QStringLiteral("6 * 7")}).toInt(), 42);
    // A method without a result gives False.
    const QVariant Nada = UtilHtml::WBExecScript(qvariant_cast<QObject*>(E), QStringLiteral("setAttribute"),
                                                 {QStringLiteral("title"), 12});
    EXPECT_EQ(Nada, QVariant(false));
    EXPECT_EQ(UtilHtml::getElementById(QStringLiteral("nome"), Doc)->Attribute(QStringLiteral("title")), QStringLiteral("12"));

    struct TCaso {
        const char* Nome;
        QObject* Alvo;
        QString Metodo;
        QVariantList Valores;
        QString Mensagem;
    };
    // Only lends its address to the pointer case; the value is not used.
    int Local = 0;
    // Parameter indexes in the messages start at 0: the pointer case passes a valid string first,
    // so the bad one is 1. "objectName" is a real QObject property, yet it is refused like an
    // unknown name. When the call itself fails, the message ends with the class of the target.
    const std::vector<TCaso> Casos = {
        {"unknown name", Doc, QStringLiteral("naoExiste"), {}, QStringLiteral("This object does not support this method")},
        {"QObject's own", Doc, QStringLiteral("objectName"), {}, QStringLiteral("This object does not support this method")},
        {"no object", nullptr, QStringLiteral("title"), {}, QStringLiteral("This object does not support this method")},
        {"pointer", Doc, QStringLiteral("getElementById"),
         {QStringLiteral("x"), QVariant::fromValue<void*>(&Local)},
         QStringLiteral("Unsupported type for Parameter with Index 1")},
        {"object", Doc, QStringLiteral("getElementById"), {QVariant::fromValue<QObject*>(Doc)},
         QStringLiteral("Unsupported type for Parameter with Index 0")},
        {"failing method", Doc, QStringLiteral("createElement"), {QStringLiteral("a b")},
         QStringLiteral("Method call unsuccessful. Invalid tag name: a b (THTMLDocument).")},
        {"failing script", Doc->Window(), QStringLiteral("execScript"), {QStringLiteral("throw new Error('ruim')")},
         QStringLiteral("Method call unsuccessful. Error: ruim (linha 1) (THTMLWindow).")},
        {"parameter count", Doc, QStringLiteral("getElementById"), {},
         QStringLiteral("Method call unsuccessful. Invalid number of parameters. (THTMLDocument).")},
    };
    for (const TCaso& C : Casos) {
        SCOPED_TRACE(C.Nome);
        try {
            UtilHtml::WBExecScript(C.Alvo, C.Metodo, C.Valores);
            // Without this, a call that throws nothing would pass unnoticed. The failure is
            // recorded and the loop goes on to the next case.
            ADD_FAILURE() << "no exception";
        } catch (const Exception& Ex) {
            EXPECT_EQ(Ex.Message(), C.Mensagem);
        }
    }
}

TEST_F(UtilWEB, PageSource) {
    // A browser that has loaded no page must give empty strings from both functions.
    TnWebBrowser Vazio;
    EXPECT_EQ(UtilHtml::GetWebBrowserHTML(&Vazio), QString());
    EXPECT_EQ(UtilHtml::GetHTMLPagina(&Vazio), QString());
    EXPECT_TRUE(UtilHtml::GetWebBrowserHTML(&Nav).startsWith(QStringLiteral("<html><head><title>Vendas</title>")));
    // This is the content inside the html element, so it starts at head and ends at the closing
    // body tag, while the function above includes the html tags.
    const QString Interno = UtilHtml::GetHTMLPagina(&Nav);
    EXPECT_TRUE(Interno.startsWith(QStringLiteral("<head><title>Vendas</title></head><body>")));
    EXPECT_TRUE(Interno.endsWith(QStringLiteral("</body>")));
}

// Gives each test its own cache folder and a local server that answers any path with the same
// page, so neither a real cache nor the network affects the counts.
class UtilWEBRede : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed assertion here makes the test body be skipped, so no test runs without its
        // folder.
        ASSERT_TRUE(Pasta.isValid());
        WebCache::SetFolder(Pasta.filePath(QStringLiteral("cache")));
        httpteste::TResposta R;
        R.Cabecalhos = {{"Content-Type", "text/html; charset=utf-8"}};
        R.Corpo = "<html><body><p id=\"p\">página</p></body></html>";
        Servidor.ResponderSempre(R);
    }
    void TearDown() override {
        // The cache has to let go of the folder here, because Pasta deletes it when the fixture is
        // destroyed, right after TearDown.
        WebCache::SetFolder(QString());
        nUtilHelp::ReiniciarAjuda();
    }
    // Sorted, so that comparisons don't depend on the order in which the cache lists its entries.
    QStringList Enderecos() const {
        QStringList R;
        for (const TWebCacheEntry& E : WebCache::Entries()) {
            R << E.SourceUrl;
        }
        R.sort();
        return R;
    }
    QTemporaryDir Pasta;
    httpteste::TServidor Servidor;
};

TEST_F(UtilWEBRede, PagesOverHttpAndTheCache) {
    // The three addresses are already in sorted order ('A' comes before 'o', and 'o' before 't'),
    // so lists written as A, B, C match what Enderecos returns.
    const QString A = Servidor.Url(QStringLiteral("/Ajuda/a.htm"));
    const QString B = Servidor.Url(QStringLiteral("/outra/b.htm"));
    const QString C = Servidor.Url(QStringLiteral("/tudo/c.htm"));
    struct TCaso {
        const char* Filtro;
        QStringList Ficam;
    };
    // A filter matches part of the address whatever the case: "ajuda" removes /Ajuda/a.htm and
    // leaves B and C. Exactly "tudo" in lower case empties the cache, though as a plain filter it
    // would match only C; "Tudo" is a plain filter and removes just C.
    const std::vector<TCaso> Casos = {
        {"ajuda", {B, C}}, {"AJUDA/A.HTM", {B, C}}, {"tudo", {}}, {"Tudo", {A, B}}, {"nada", {A, B, C}}};
    for (const TCaso& Caso : Casos) {
        SCOPED_TRACE(Caso.Filtro);
        TnWebBrowser Nav;
        QStringList Erros;
        // Errors are collected so that a failed load stops the test below with its message, before
        // the document is used.
        Nav.OnNavigateError = [&](TObject*, const QString&, const QString& Erro) { Erros << Erro; };
        for (const QString& Url : {A, B, C}) {
            Nav.Navigate(Url);
        }
        ASSERT_TRUE(Erros.isEmpty()) << Erros.join(u'\n').toStdString();
        EXPECT_EQ(Nav.Document()->ElementById(QStringLiteral("p"))->innerText(), QStringLiteral("página"));
        EXPECT_EQ(Enderecos(), QStringList({A, B, C}));
        UtilHtml::LimparCacheIE(QString::fromUtf8(Caso.Filtro));
        EXPECT_EQ(Enderecos(), Caso.Ficam);
        // Empties the cache so that the next case fetches its three pages again; the total of 15
        // requests (5 cases * 3 pages) depends on it.
        UtilHtml::LimparCacheIE(QStringLiteral("tudo"));
    }
    EXPECT_EQ(Servidor.Pedidos().size(), 15);
}

TEST_F(UtilWEBRede, HelpPagesComeFromTheHelpFolder) {
    QDir(Pasta.path()).mkdir(QStringLiteral("ajuda"));
    const QString PastaAjuda = Pasta.filePath(QStringLiteral("ajuda"));
    // The file name differs from the topic asked for below: "rel.vendas.htm" is looked up as
    // "rel_vendas.html", with the inner dot turned into an underscore and the extension
    // lengthened.
    QFile F(PastaAjuda + QStringLiteral("/rel_vendas.html"));
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write("<body><p id=\"ajuda1\">Ajuda das vendas</p></body>");
    // Closed before navigating, so that the whole page is on disk when the browser reads it.
    F.close();

    TnWebBrowser Nav;
    QStringList Erros;
    Nav.OnNavigateError = [&](TObject*, const QString&, const QString& Erro) { Erros << Erro; };
    Nav.Navigate(QStringLiteral("mk:@MSITStore:") + PastaAjuda + QStringLiteral("::rel.vendas.htm"));
    // The folder and the page already exist and the address names them, yet the load fails because
    // no help folder has been set.
    EXPECT_EQ(Erros, QStringList({QStringLiteral("Arquivo de ajuda não encontrado!")}));

    // The only change before the same address is tried again, so it alone accounts for the page
    // being found.
    nUtilHelp::DefinirArquivoAjuda(PastaAjuda);
    Erros.clear();
    Nav.Navigate(QStringLiteral("mk:@MSITStore:") + PastaAjuda + QStringLiteral("::rel.vendas.htm"));
    ASSERT_TRUE(Erros.isEmpty());
    // The browser reports the file that was actually opened, not the help address it was given.
    EXPECT_EQ(Nav.LocationURL(), QUrl::fromLocalFile(PastaAjuda + QStringLiteral("/rel_vendas.html")).toString());
    EXPECT_EQ(UtilHtml::getElementById(QStringLiteral("ajuda1"), Nav.Document())->innerText(),
              QStringLiteral("Ajuda das vendas"));
    // The folder named in the address is not read, and a topic cannot leave the help folder.
    Nav.Navigate(QStringLiteral("mk:@MSITStore:/etc::rel.vendas.htm"));
    EXPECT_NE(UtilHtml::getElementById(QStringLiteral("ajuda1"), Nav.Document()), nullptr);
    Nav.Navigate(QStringLiteral("mk:@MSITStore:x::../ajuda/rel.vendas.htm"));
    // The topic climbs out and back to a page that exists, so the error comes from the path and
    // not from a missing file. The list was emptied after the first failure, so this one error
    // also shows that the /etc address loaded without any.
    EXPECT_EQ(Erros.size(), 1);
    EXPECT_TRUE(WebCache::Entries().isEmpty());  // help pages are not cached
}

}  // namespace
