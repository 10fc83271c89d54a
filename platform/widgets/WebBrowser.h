#pragma once
// The platform's web browser. A page is parsed by libxml2's HTML reader (never touching the
// network: no external entities, no DTDs) into a tree that is the page's document object; the
// control shows it in a QTextBrowser that loads no resources of its own.
//
//   auto* Nav = new TWebBrowser(Form);
//   Nav->SetPageFetcher(Fetcher);            // http(s) and other schemes; file: and about:blank are read here
//   Nav->Navigate("file:///opt/ajuda/rel_vendas.html");
//   THTMLElement* E = Nav->Document()->ElementById("ajuda3");
//
// The document's objects are QObjects whose invokable methods and properties are its automation
// interface (called by name, see nUtilWEB) and its script binding: scripts run in QJSEngine with
// "document" and "window" only (no file, network or process access), each stopped after the
// script time limit. Page scripts (<script> elements, on* attributes, "javascript:" links) are
// never run; only the program's own scripts do, through THTMLWindow.
//
// Element objects belong to their document and live as long as it does: nodes taken out of the
// tree are kept until the document goes. Not thread-safe: one document, one thread.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <functional>
#include <memory>
#include <unordered_set>

#include "platform/classes/Events.h"
#include "platform/rtl/Exceptions.h"
#include "platform/widgets/Controls.h"

class QJSEngine;
class QTextBrowser;
struct _xmlDoc;
struct _xmlNode;

class THTMLDocument;
class THTMLElement;
class THTMLWindow;
class TWebBrowser;

// A program script failed: its syntax, an uncaught error or the time limit.
TARNEX_DECLARE_EXCEPTION(EWebScriptError, Exception)

// Base of the page's objects: what scripts and callers by name reach of QObject is only its
// properties (QObject's deleteLater is hidden; destroy() is refused for objects the C++ side owns).
class THTMLObject : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Does nothing: the document owns its objects. Code that means it calls QObject's.
    Q_INVOKABLE void deleteLater() {}
};

// A node of a page: an element or a text.
class THTMLDOMNode : public THTMLObject {
    Q_OBJECT
    Q_PROPERTY(QString nodeName READ nodeName)
    Q_PROPERTY(int nodeType READ nodeType)
    Q_PROPERTY(QObject* parentNode READ parentNode)
public:
    THTMLDocument* ownerDocument() const { return FDocument; }
    _xmlNode* Node() const { return FNode; }
    // Upper-case tag names, "#text" for texts.
    QString nodeName() const;
    // 1 element, 3 text.
    int nodeType() const;
    QObject* parentNode() const;
    // Moves Child (an element or text of this document) to the end of this node's children and
    // returns it; a node that would hold itself fails.
    Q_INVOKABLE QObject* appendChild(QObject* Child);
    Q_INVOKABLE QObject* removeChild(QObject* Child);

protected:
    THTMLDOMNode(THTMLDocument* Document, _xmlNode* Node);
    THTMLDocument* FDocument;
    _xmlNode* FNode;
    friend class THTMLDocument;
};

class THTMLDOMTextNode : public THTMLDOMNode {
    Q_OBJECT
    Q_PROPERTY(QString data READ data WRITE setData)
public:
    QString data() const;
    void setData(const QString& Value);

private:
    using THTMLDOMNode::THTMLDOMNode;
    friend class THTMLDocument;
};

using THTMLElementCollection = QList<THTMLElement*>;

class THTMLElement : public THTMLDOMNode {
    Q_OBJECT
    Q_PROPERTY(QString tagName READ tagName)
    Q_PROPERTY(QString id READ id WRITE setId)
    Q_PROPERTY(QString className READ className WRITE setClassName)
    Q_PROPERTY(QString innerText READ innerText WRITE setInnerText)
    Q_PROPERTY(QString innerHTML READ innerHTML)
    Q_PROPERTY(QString outerHTML READ outerHTML)
public:
    QString tagName() const { return nodeName(); }
    QString id() const { return Attribute(QStringLiteral("id")); }
    void setId(const QString& Value) { setAttribute(QStringLiteral("id"), Value); }
    QString className() const { return Attribute(QStringLiteral("class")); }
    void setClassName(const QString& Value) { setAttribute(QStringLiteral("class"), Value); }
    // The text of the descendants as shown: scripts and styles left out, runs of blanks made one
    // blank, no blank at either end.
    QString innerText() const;
    // Replaces the children by one text.
    void setInnerText(const QString& Value);
    QString innerHTML() const;
    QString outerHTML() const;

    // Null when the element has no such attribute.
    Q_INVOKABLE QVariant getAttribute(const QString& Name) const;
    Q_INVOKABLE void setAttribute(const QString& Name, const QString& Value);
    Q_INVOKABLE void removeAttribute(const QString& Name);
    Q_INVOKABLE QVariantList getElementsByTagName(const QString& Name) const;
    // A link ("A" with an address other than "javascript:") asks its browser to go there, the
    // before-navigate event at once, the page on the next turn of the event loop. Other
    // elements do nothing.
    Q_INVOKABLE void click();

    QString Attribute(const QString& Name) const;
    bool HasAttribute(const QString& Name) const;
    // The descendants with that tag name (any case; "*" every element), in document order.
    THTMLElementCollection ElementsByTagName(const QString& Name) const;

protected:
    using THTMLDOMNode::THTMLDOMNode;
    friend class THTMLDocument;
};

// An INPUT element.
class THTMLInputElement : public THTMLElement {
    Q_OBJECT
    Q_PROPERTY(QString value READ value WRITE setValue)
    Q_PROPERTY(QString name READ name)
    Q_PROPERTY(QString type READ type)
public:
    // The value attribute (setting it is what the page shows and saves).
    QString value() const { return Attribute(QStringLiteral("value")); }
    void setValue(const QString& Value) { setAttribute(QStringLiteral("value"), Value); }
    QString name() const { return Attribute(QStringLiteral("name")); }
    // Lower case; "text" when absent.
    QString type() const;

private:
    using THTMLElement::THTMLElement;
    friend class THTMLDocument;
};

// The page's window: runs the program's scripts.
class THTMLWindow : public THTMLObject {
    Q_OBJECT
    Q_PROPERTY(QObject* document READ document)
public:
    QObject* document() const;
    // For callers by name: a failing script is the call's failure.
    Q_INVOKABLE QVariant execScript(const QString& Code, const QString& Language = QStringLiteral("JavaScript"));
    // Runs Code ("JavaScript" or "JScript", any case); raises EWebScriptError with the script's
    // error, or "Tempo limite do script esgotado" after the time limit.
    QVariant ExecScript(const QString& Code, const QString& Language = QStringLiteral("JavaScript"));

private:
    explicit THTMLWindow(THTMLDocument* Document);
    THTMLDocument* FDocument;
    friend class THTMLDocument;
};

class THTMLDocument : public THTMLObject {
    Q_OBJECT
    Q_PROPERTY(QObject* body READ body)
    Q_PROPERTY(QObject* documentElement READ documentElement)
    Q_PROPERTY(QString title READ title)
    Q_PROPERTY(QString URL READ URL)
    Q_PROPERTY(QObject* parentWindow READ parentWindow)
public:
    // Html in Charset when libxml2 knows that name, else in the encoding of its byte-order mark
    // or meta tag, else UTF-8; invalid bytes, NUL bytes and unclosed tags are read as well as they
    // go. Never fails: an empty page is "<html><head></head><body></body></html>".
    static std::unique_ptr<THTMLDocument> Parse(const QByteArray& Html, const QUrl& Url = QUrl(),
                                                const QByteArray& Charset = QByteArray());
    ~THTMLDocument() override;

    QObject* body() const { return Body(); }
    QObject* documentElement() const { return DocumentElement(); }
    QString title() const;
    QString URL() const { return FUrl.toString(); }
    QObject* parentWindow() const { return FWindow; }

    Q_INVOKABLE QObject* getElementById(const QString& Id) { return ElementById(Id); }
    Q_INVOKABLE QVariantList getElementsByTagName(const QString& Name);
    Q_INVOKABLE QObject* createElement(const QString& TagName);
    Q_INVOKABLE QObject* createTextNode(const QString& Data);

    // The first element in document order with that id (case-sensitive); nullptr when none.
    THTMLElement* ElementById(const QString& Id);
    THTMLElementCollection ElementsByTagName(const QString& Name);
    THTMLElement* Body() const;
    THTMLElement* DocumentElement() const;
    THTMLWindow* Window() const { return FWindow; }
    const QUrl& Url() const { return FUrl; }
    // The page source as it is now, in UTF-8.
    QByteArray Source() const;

    // The object of a node of this document (made on first use).
    THTMLDOMNode* Wrap(_xmlNode* Node);
    _xmlDoc* Doc() const { return FDoc; }

    // A call by name or from a script failed: the error of the running script, and the
    // description TakeCallError hands to the caller by name.
    void Fail(const QString& Description);
    QString TakeCallError();

    // The browser showing the page (nullptr for a document of its own).
    TWebBrowser* Browser() const { return FBrowser; }
    // The tree changed (after the change).
    std::function<void()> OnChange;

    // Every script stops after this many milliseconds (default 5000).
    static Integer ScriptTimeLimit();
    static void SetScriptTimeLimit(Integer Milliseconds);

    // For the node operations: the tree changed; Ids: where ids are may have changed.
    void Changed(bool Ids = true);
    void Detached(_xmlNode* Node);
    void Attached(_xmlNode* Node) { FLoose.erase(Node); }
    _xmlNode* FindById(const QByteArray& Id);

private:
    THTMLDocument(_xmlDoc* Doc, const QUrl& Url);
    QVariant RunScript(const QString& Code);

    _xmlDoc* FDoc;
    QUrl FUrl;
    THTMLWindow* FWindow;
    TWebBrowser* FBrowser = nullptr;
    std::unique_ptr<QJSEngine> FEngine;
    QHash<QByteArray, _xmlNode*> FIds;
    bool FIdsValid = false;
    std::unordered_set<_xmlNode*> FLoose;  // roots out of the tree, freed with the document
    QString FCallError;
    Integer FScriptDepth = 0;
    friend class THTMLWindow;
    friend class TWebBrowser;
};

// A page a fetcher brought.
struct TWebPage {
    QByteArray Content;
    QByteArray Charset;  // empty: from the page, else UTF-8
    QUrl Url;            // where it came from after redirects; empty: the address asked
};

// The browser's disk cache: one file per address fetched over HTTP or HTTPS, holding the
// address (without password) and the page. Process-wide; the folder is created private (0700).
struct TWebCacheEntry {
    QString SourceUrl;
    QString FileName;
};
namespace WebCache {
// Default: the user's cache folder + "/tarnex/web".
QString Folder();
void SetFolder(const QString& Folder);
void Store(const QUrl& Url, const QByteArray& Content);
QList<TWebCacheEntry> Entries();
bool Delete(const TWebCacheEntry& Entry);
}  // namespace WebCache

class TWebBrowser : public TWinControl {
    TARNEX_CLASS(TWebBrowser, TWinControl)
public:
    // Raises what a page fetch raises (its message is the navigation error).
    using TPageFetcher = std::function<TWebPage(const QUrl& Url)>;

    explicit TWebBrowser(TComponent* AOwner = nullptr);
    ~TWebBrowser() override;

    // Goes to Url: OnBeforeNavigate2 (which may cancel), the page (file: and about:blank read
    // here, other schemes through the fetcher, HTTP and HTTPS pages stored in the cache), then
    // OnNavigateComplete2 and OnDocumentComplete. A page that cannot be read becomes an error
    // page and OnNavigateError tells why. Synchronous.
    void Navigate(const QString& Url);
    // The page's own navigation (links): file: and other local schemes are refused from a page
    // that came over the network. The page is read on the next turn of the event loop.
    void NavigateFromPage(const QUrl& Url);
    // Shows Html as a page of its own at about:blank (no events).
    void LoadHTML(const QString& Html);
    // nullptr before the first page.
    THTMLDocument* Document() const { return FDocument.get(); }
    QString LocationURL() const;
    bool Busy() const { return FBusy; }

    void SetPageFetcher(TPageFetcher Fetcher) { FFetcher = std::move(Fetcher); }
    QTextBrowser* TextBrowser() const;

    TEvent<void(TObject* Sender, const QString& URL, bool& Cancel)> OnBeforeNavigate2;
    TEvent<void(TObject* Sender, const QString& URL)> OnNavigateComplete2;
    TEvent<void(TObject* Sender, const QString& URL)> OnDocumentComplete;
    TEvent<void(TObject* Sender, const QString& URL, const QString& Error)> OnNavigateError;

protected:
    // The page at Url; raises when it cannot be read.
    virtual TWebPage Fetch(const QUrl& Url);

private:
    class TView;
    void SetDocument(std::unique_ptr<THTMLDocument> Document);
    void Load(const QUrl& Url);
    void ScheduleRender();
    void Render();

    TView* FView;
    std::unique_ptr<THTMLDocument> FDocument;
    TPageFetcher FFetcher;
    bool FBusy = false;
    bool FRenderPending = false;
    bool FDirty = false;
    friend class TView;
};
