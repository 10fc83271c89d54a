/*
 * Loads a page, parses it with libxml2 into a tree, exposes that tree to scripts as QObject
 * wrappers and displays it by writing it back to HTML for a QTextBrowser. Navigate and
 * NavigateFromPage lead to Load, which obtains the bytes, has THTMLDocument::Parse build the
 * document and passes it to SetDocument. Wrappers are created on demand by Wrap and found again
 * through the node's _private pointer, while nodes outside the tree are tracked in FLoose. Tree
 * edits report through Changed, which drops the id index when needed and schedules a render.
 * Script failures travel as EWebScriptError to C++ callers and as script exceptions to running
 * scripts.
 */
#include "platform/widgets/WebBrowser.h"

#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJSEngine>
#include <QJSValue>
#include <QMetaObject>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTextBrowser>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/rtl/CodePage.h"
#include "platform/widgets/Application.h"

namespace {

// Load compares this with the file's size before reading it, so an oversized local page costs no
// memory; a file of exactly this size is still accepted.
constexpr qint64 MaxLocalPage = 64LL * 1024 * 1024;
// Milliseconds, shared by all documents. RunScript reads it when an outermost script starts, so a
// change affects the next run and not the current one.
std::atomic<Integer> GScriptTimeLimit{5000};

const xmlChar* X(const char* S) {
    return reinterpret_cast<const xmlChar*>(S);
}

// UTF-8 to text keeping a leading U+FEFF (QString::fromUtf8 drops it as a byte-order mark).
QString Utf8(QByteArrayView Bytes) {
    QStringDecoder Decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return Decoder.decode(Bytes);
}

QString FromX(const xmlChar* S) {
    return S == nullptr ? QString() : Utf8(QByteArrayView(reinterpret_cast<const char*>(S)));
}

// An owned libxml2 string.
QString TakeX(xmlChar* S) {
    // The text is copied before the release. S must come from libxml2's allocator, as the results
    // of xmlGetProp and xmlNodeGetContent do.
    QString R = FromX(S);
    xmlFree(S);
    return R;
}

bool IsElement(const xmlNode* N) {
    return N != nullptr && N->type == XML_ELEMENT_NODE;
}

bool IsText(const xmlNode* N) {
    return N != nullptr && (N->type == XML_TEXT_NODE || N->type == XML_CDATA_SECTION_NODE);
}

// Case is ignored, and a node that is not an element never matches, whatever its name field holds.
bool NameIs(const xmlNode* N, const char* Name) {
    return IsElement(N) && N->name != nullptr && xmlStrcasecmp(N->name, X(Name)) == 0;
}

// The node after N in document order inside Root, without entering N when Descend is false.
xmlNode* NextInside(xmlNode* N, const xmlNode* Root, bool Descend = true) {
    // Only elements and documents are entered: the children of an entity reference point to the
    // entity's declaration, which would lead the walk out of the page.
    if (Descend && N->children != nullptr &&
        (IsElement(N) || N->type == XML_HTML_DOCUMENT_NODE || N->type == XML_DOCUMENT_NODE)) {
        return N->children;
    }
    // With nothing below, climb until an ancestor has a next sibling. Reaching Root ends the walk,
    // so it never strays into Root's own siblings: in a div holding one p with one text, the text
    // climbs to p, then to the div, and the result is null.
    while (N != nullptr && N != Root) {
        if (N->next != nullptr) {
            return N->next;
        }
        N = N->parent;
    }
    return nullptr;
}

// Tag and attribute names a page may take from a script.
bool ValidName(const QString& Name, bool Attribute) {
    if (Name.isEmpty()) {
        return false;
    }
    for (qsizetype I = 0; I < Name.size(); ++I) {
        const QChar C = Name[I];
        const bool Letter = (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z');
        const bool Digit = C >= u'0' && C <= u'9';
        // The first character is stricter than the rest: "h1" passes and "1h" does not, "data-x"
        // passes for both kinds, "xml:lang" only for attributes. Names are written to the markup
        // unescaped, so a space or ">" in one would change the structure when the page is read
        // back for display.
        if (I == 0 ? !(Letter || (Attribute && (C == u'_' || C == u':')))
                   : !(Letter || Digit || C == u'-' || (Attribute && (C == u'_' || C == u':' || C == u'.')))) {
            return false;
        }
    }
    return true;
}

// What Escrever writes into a memory output buffer (UTF-8).
template <class F>
QByteArray Serializar(F Escrever) {
    // With no encoder given, the buffer keeps the bytes as libxml2 holds them, which is UTF-8.
    xmlOutputBuffer* Out = xmlAllocOutputBuffer(nullptr);
    if (Out == nullptr) {
        return QByteArray();
    }
    Escrever(Out);
    xmlOutputBufferFlush(Out);
    // Closing the buffer frees its content, so the copy has to be made first.
    QByteArray R(reinterpret_cast<const char*>(xmlOutputBufferGetContent(Out)),
                 static_cast<qsizetype>(xmlOutputBufferGetSize(Out)));
    xmlOutputBufferClose(Out);
    return R;
}

// With Siblings the output is First and what follows it, as innerHTML needs; without it only First
// and its subtree, as outerHTML needs. A null First gives an empty result. Format 0 adds no line
// breaks of its own, which would otherwise become text when parsed again.
QByteArray Dump(xmlDoc* Doc, xmlNode* First, bool Siblings) {
    return Serializar([&](xmlOutputBuffer* Out) {
        for (xmlNode* N = First; N != nullptr; N = Siblings ? N->next : nullptr) {
            htmlNodeDumpFormatOutput(Out, Doc, N, "UTF-8", 0);
        }
    });
}

QVariantList ComoLista(const THTMLElementCollection& Elementos) {
    QVariantList R;
    R.reserve(Elementos.size());
    for (THTMLElement* E : Elementos) {
        R.append(QVariant::fromValue<QObject*>(E));
    }
    return R;
}

// Child must already be unlinked, since its old neighbours are not updated here. Adjacent text
// nodes stay separate, so a wrapper's FNode remains valid.
void LinkLast(xmlNode* Parent, xmlNode* Child) {
    Child->parent = Parent;
    Child->next = nullptr;
    Child->prev = Parent->last;
    if (Parent->last != nullptr) {
        Parent->last->next = Child;
    } else {
        Parent->children = Child;
    }
    Parent->last = Child;
}

// Looks at direct children only and returns the first match. A null Parent gives null, which lets
// title() chain two lookups without testing for a missing head.
xmlNode* FindChild(xmlNode* Parent, const char* Name) {
    for (xmlNode* N = Parent != nullptr ? Parent->children : nullptr; N != nullptr; N = N->next) {
        if (NameIs(N, Name)) {
            return N;
        }
    }
    return nullptr;
}

void Silenciar(void*, const char*, ...) {}

// A byte-order mark, or "charset" where a meta tag may declare it (the first 1024 bytes).
bool DeclaraCodificacao(const QByteArray& Html) {
    if (Html.startsWith("\xEF\xBB\xBF") || Html.startsWith("\xFF\xFE") || Html.startsWith("\xFE\xFF")) {
        return true;
    }
    return Html.left(1024).toLower().contains("charset");
}

// Strict check by decoding each sequence; an empty array is valid. Parse uses it to tell UTF-8
// from a single-byte page, and FindById to decide whether an id needs normalising.
bool Utf8Valido(const QByteArray& Bytes) {
    const auto* P = reinterpret_cast<const unsigned char*>(Bytes.constData());
    const auto* Fim = P + Bytes.size();
    while (P < Fim) {
        const unsigned char C = *P;
        if (C < 0x80) {
            ++P;
            continue;
        }
        int Seguintes;
        unsigned Min;
        unsigned Valor;
        // The lead byte gives the number of continuation bytes, the smallest value that length may
        // encode and the first bits of the value. C3 A9 starts with 3 and ends as 0xE9.
        if ((C & 0xE0) == 0xC0) {
            Seguintes = 1, Min = 0x80, Valor = C & 0x1F;
        } else if ((C & 0xF0) == 0xE0) {
            Seguintes = 2, Min = 0x800, Valor = C & 0x0F;
        } else if ((C & 0xF8) == 0xF0) {
            Seguintes = 3, Min = 0x10000, Valor = C & 0x07;
        } else {
            return false;
        }
        // The remaining count includes the lead byte, so it must exceed Seguintes. A lone C3 at
        // the end leaves 1 with 1 still needed and is rejected before anything past the end is
        // read.
        if (Fim - P <= Seguintes) {
            return false;
        }
        for (int I = 1; I <= Seguintes; ++I) {
            if ((P[I] & 0xC0) != 0x80) {
                return false;
            }
            Valor = (Valor << 6) | (P[I] & 0x3F);
        }
        // Rejects overlong forms (C0 80 decodes to 0, below 0x80), values beyond Unicode (F4 90 80
        // 80 is 0x110000) and surrogates (ED A0 80 is 0xD800).
        if (Valor < Min || Valor > 0x10FFFF || (Valor >= 0xD800 && Valor <= 0xDFFF)) {
            return false;
        }
        P += Seguintes + 1;
    }
    return true;
}

// htmlReadMemory without libxml2's own table of ids (the document keeps its own index).
xmlDoc* Ler(const QByteArray& Html, const char* Encoding, int Options) {
    // libxml2 takes the length as an int, so larger input is cut at INT_MAX instead of wrapping to
    // a negative size.
    const int Size = static_cast<int>(std::min<qsizetype>(Html.size(), INT_MAX));
    htmlParserCtxt* Ctxt = htmlCreateMemoryParserCtxt(Html.constData(), Size);
    if (Ctxt == nullptr) {
        return nullptr;
    }
    htmlCtxtUseOptions(Ctxt, Options);
    Ctxt->loadsubset |= XML_SKIP_IDS;
    if (Encoding != nullptr) {
        if (xmlCharEncodingHandler* H = xmlFindCharEncodingHandler(Encoding); H != nullptr) {
            xmlSwitchToEncoding(Ctxt, H);
            // The input owns its encoding name and frees it, so an earlier name is released and
            // the new one is a heap copy, not the caller's pointer.
            if (Ctxt->input->encoding != nullptr) {
                xmlFree(const_cast<xmlChar*>(Ctxt->input->encoding));
            }
            Ctxt->input->encoding = xmlStrdup(X(Encoding));
        }
    }
    htmlParseDocument(Ctxt);
    // Freeing the context does not free the tree, which passes to the caller; it has to be taken
    // out of the context while that still exists.
    xmlDoc* Doc = Ctxt->myDoc;
    Ctxt->myDoc = nullptr;
    htmlFreeParserCtxt(Ctxt);
    return Doc;
}

// Serves about: addresses and replaces input from which no root element could be read. It has a
// head and a body, so the lookups for them work on it.
const QByteArray& BlankPage() {
    static const QByteArray Page("<html><head></head><body></body></html>");
    return Page;
}

}  // namespace

// ---- Nodes -------------------------------------------------------------------------------------

THTMLDOMNode::THTMLDOMNode(THTMLDocument* Document, _xmlNode* Node)
    : THTMLObject(Document), FDocument(Document), FNode(Node) {
    // Wrap reads this pointer back, which keeps one wrapper per node: the same node always reaches
    // a script as the same object.
    Node->_private = this;
    // The script engine's garbage collector must not delete the wrapper, because the node keeps
    // pointing to it after the script has dropped its last reference.
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
}

QString THTMLDOMNode::nodeName() const {
    return IsElement(FNode) ? FromX(FNode->name).toUpper() : QStringLiteral("#text");
}

// The DOM's own codes: 1 for an element, 3 for text.
int THTMLDOMNode::nodeType() const {
    return IsElement(FNode) ? 1 : 3;
}

// The root element's parent is the document object, not a node wrapper; a node taken out of the
// tree has none and gives null.
QObject* THTMLDOMNode::parentNode() const {
    xmlNode* P = FNode->parent;
    if (P == nullptr) {
        return nullptr;
    }
    if (P->type == XML_HTML_DOCUMENT_NODE || P->type == XML_DOCUMENT_NODE) {
        return FDocument;
    }
    return FDocument->Wrap(P);
}

// Moves the child if it already has a parent. Nodes of another document are refused, since each
// document frees its own nodes, and so is adding to a text node.
QObject* THTMLDOMNode::appendChild(QObject* Child) {
    auto* C = qobject_cast<THTMLDOMNode*>(Child);
    if (C == nullptr || C->FDocument != FDocument || !IsElement(FNode)) {
        FDocument->Fail(QStringLiteral("The operation would yield an incorrect node tree"));
        return nullptr;
    }
    // Appending a node to itself or to one of its descendants would close a loop, and NextInside
    // would then never finish.
    for (xmlNode* A = FNode; A != nullptr; A = A->parent) {
        if (A == C->FNode) {
            FDocument->Fail(QStringLiteral("The operation would yield an incorrect node tree"));
            return nullptr;
        }
    }
    // Our own link: xmlAddChild merges and frees text nodes, which objects may hold.
    if (C->FNode->parent != nullptr) {
        xmlUnlinkNode(C->FNode);
    }
    FDocument->Attached(C->FNode);
    LinkLast(FNode, C->FNode);
    FDocument->Changed();
    return Child;
}

QObject* THTMLDOMNode::removeChild(QObject* Child) {
    auto* C = qobject_cast<THTMLDOMNode*>(Child);
    if (C == nullptr || C->FNode->parent != FNode) {
        FDocument->Fail(QStringLiteral("The node to be removed is not a child of this node"));
        return nullptr;
    }
    // The node is unlinked but not freed: the caller gets it back and may append it elsewhere, so
    // the document keeps it among its loose nodes.
    xmlUnlinkNode(C->FNode);
    FDocument->Detached(C->FNode);
    FDocument->Changed();
    return Child;
}

QString THTMLDOMTextNode::data() const {
    return TakeX(xmlNodeGetContent(FNode));
}

void THTMLDOMTextNode::setData(const QString& Value) {
    // On a text node libxml2 stores the string as it is, so "&" and "<" need no escaping here;
    // they are escaped when the tree is written out.
    xmlNodeSetContent(FNode, X(Value.toUtf8().constData()));
    // Text carries no id, so the index stays valid and only a render is requested.
    FDocument->Changed(false);
}

QString THTMLElement::innerText() const {
    QString Texto;
    xmlNode* N = FNode->children;
    while (N != nullptr) {
        // The content of script and style is not visible text. Only their subtree is passed over;
        // the walk goes on with what follows them.
        const bool Skip = NameIs(N, "script") || NameIs(N, "style");
        if (IsText(N)) {
            Texto += FromX(N->content);
        } else if (NameIs(N, "br")) {
            // Keeps words on both sides of a break apart: "a<br>b" reads as "a b". Doubled spaces
            // are collapsed by simplified() at the end.
            Texto += u' ';
        }
        N = NextInside(N, FNode, !Skip);
    }
    return Texto.simplified();
}

void THTMLElement::setInnerText(const QString& Value) {
    // Old children become loose nodes instead of being freed, because scripts or C++ callers may
    // still hold their wrappers.
    while (FNode->children != nullptr) {
        xmlNode* C = FNode->children;
        xmlUnlinkNode(C);
        FDocument->Detached(C);
    }
    // The value becomes one literal text node, so "<b>" given here shows as those characters and
    // creates no element.
    xmlNode* T = xmlNewDocText(FNode->doc, X(Value.toUtf8().constData()));
    if (T != nullptr) {
        LinkLast(FNode, T);
    }
    FDocument->Changed();
}

QString THTMLElement::innerHTML() const {
    return Utf8(Dump(FNode->doc, FNode->children, true));
}

QString THTMLElement::outerHTML() const {
    return Utf8(Dump(FNode->doc, FNode, false));
}

// A missing attribute reaches the script as null and a present but empty one as an empty string.
// Attribute() alone returns empty text for both.
QVariant THTMLElement::getAttribute(const QString& Name) const {
    return HasAttribute(Name) ? QVariant(Attribute(Name)) : QVariant::fromValue(nullptr);
}

// The HTML parser stores attribute names in lower case and xmlGetProp compares exactly, so the
// name is lowered before the lookup.
QString THTMLElement::Attribute(const QString& Name) const {
    return TakeX(xmlGetProp(FNode, X(Name.toLower().toUtf8().constData())));
}

bool THTMLElement::HasAttribute(const QString& Name) const {
    return xmlHasProp(FNode, X(Name.toLower().toUtf8().constData())) != nullptr;
}

void THTMLElement::setAttribute(const QString& Name, const QString& Value) {
    if (!ValidName(Name, true)) {
        FDocument->Fail(QStringLiteral("Invalid attribute name: ") + Name);
        return;
    }
    const QByteArray Nome = Name.toLower().toUtf8();
    xmlSetProp(FNode, X(Nome.constData()), X(Value.toUtf8().constData()));
    // Only an id change invalidates the index. The comparison uses the lowered name, so setting
    // "ID" counts too.
    FDocument->Changed(Nome == "id");
}

void THTMLElement::removeAttribute(const QString& Name) {
    const QByteArray Nome = Name.toLower().toUtf8();
    // Removing an attribute that is not there changes nothing and therefore causes no render.
    if (xmlAttr* A = xmlHasProp(FNode, X(Nome.constData())); A != nullptr) {
        xmlRemoveProp(A);
        FDocument->Changed(Nome == "id");
    }
}

// Collects descendants in document order, leaving out this element itself. The result is a
// snapshot: later edits to the tree do not alter it. "*" matches every element but no text.
THTMLElementCollection THTMLElement::ElementsByTagName(const QString& Name) const {
    THTMLElementCollection R;
    const QByteArray Wanted = Name.toLower().toUtf8();
    const bool All = Wanted == "*";
    for (xmlNode* N = FNode->children; N != nullptr; N = NextInside(N, FNode)) {
        if (IsElement(N) && (All || xmlStrcasecmp(N->name, X(Wanted.constData())) == 0)) {
            R.append(static_cast<THTMLElement*>(FDocument->Wrap(N)));
        }
    }
    return R;
}

QVariantList THTMLElement::getElementsByTagName(const QString& Name) const {
    return ComoLista(ElementsByTagName(Name));
}

// Follows a link as a user's click would: href is resolved against the page's address, so "c.html"
// on a page at /a/b.html leads to /a/c.html. Other elements do nothing, nor does a document that
// SetDocument has replaced, as its browser pointer is null.
void THTMLElement::click() {
    if (!NameIs(FNode, "a") || FDocument->Browser() == nullptr) {
        return;
    }
    const QString Href = Attribute(QStringLiteral("href")).trimmed();
    if (Href.isEmpty() || Href.startsWith(QStringLiteral("javascript:"), Qt::CaseInsensitive)) {
        return;
    }
    FDocument->Browser()->NavigateFromPage(FDocument->Url().resolved(QUrl(Href)));
}

QString THTMLInputElement::type() const {
    const QString T = Attribute(QStringLiteral("type")).toLower();
    return T.isEmpty() ? QStringLiteral("text") : T;
}

// ---- Window and scripts ------------------------------------------------------------------------

THTMLWindow::THTMLWindow(THTMLDocument* Document) : THTMLObject(Document), FDocument(Document) {
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
}

QObject* THTMLWindow::document() const {
    return FDocument;
}

// The entry for scripts. The C++ exception from ExecScript is caught here and raised again through
// Fail as a script exception, since it must not unwind through the engine's frames. C++ callers
// use ExecScript and get the exception itself.
QVariant THTMLWindow::execScript(const QString& Code, const QString& Language) {
    try {
        return ExecScript(Code, Language);
    } catch (const Exception& E) {
        FDocument->Fail(E.Message());
        return QVariant();
    }
}

QVariant THTMLWindow::ExecScript(const QString& Code, const QString& Language) {
    if (Language.compare(QStringLiteral("JavaScript"), Qt::CaseInsensitive) != 0 &&
        Language.compare(QStringLiteral("JScript"), Qt::CaseInsensitive) != 0) {
        throw EWebScriptError(QStringLiteral("Linguagem de script não suportada: ") + Language);
    }
    return FDocument->RunScript(Code);
}

Integer THTMLDocument::ScriptTimeLimit() {
    return GScriptTimeLimit.load();
}

void THTMLDocument::SetScriptTimeLimit(Integer Milliseconds) {
    // There is no unlimited setting: zero and negative values become 1 millisecond.
    GScriptTimeLimit.store(Milliseconds > 0 ? Milliseconds : 1);
}

// The engine is created on first use and lives as long as the document, so globals set by one
// script are visible to the next. Throws EWebScriptError on a timeout or an uncaught exception.
QVariant THTMLDocument::RunScript(const QString& Code) {
    if (!FEngine) {
        FEngine = std::make_unique<QJSEngine>();
        QJSValue Global = FEngine->globalObject();
        Global.setProperty(QStringLiteral("document"), FEngine->newQObject(this));
        Global.setProperty(QStringLiteral("window"), FEngine->newQObject(FWindow));
    }
    QJSValue Resultado;
    QStringList Pilha;
    bool TempoEsgotado = false;
    // Fail reads this depth to know whether there is a running script to throw into, so it must be
    // raised before evaluate and lowered after it.
    ++FScriptDepth;
    if (FScriptDepth > 1) {
        // A script's own call: the outer script's watch covers it.
        Resultado = FEngine->evaluate(Code, QString(), 1, &Pilha);
        --FScriptDepth;
    } else {
        std::mutex Lock;
        std::condition_variable Fim;
        bool Terminado = false;
        QJSEngine* Engine = FEngine.get();
        const auto Limite = std::chrono::milliseconds(ScriptTimeLimit());
        // The watcher captures these locals by reference and is joined before they leave scope. It
        // sleeps until the script ends or the limit passes, and only then interrupts the engine.
        std::thread Vigia([&] {
            std::unique_lock<std::mutex> L(Lock);
            // The predicate covers a script that finishes before the wait begins, as well as
            // spurious wake-ups; a bare wait would miss the former and sit out the whole limit.
            if (!Fim.wait_for(L, Limite, [&] { return Terminado; })) {
                Engine->setInterrupted(true);
            }
        });
        Resultado = FEngine->evaluate(Code, QString(), 1, &Pilha);
        {
            std::lock_guard<std::mutex> L(Lock);
            Terminado = true;
        }
        Fim.notify_one();
        // After the join no late interrupt can arrive. Reading and clearing the flag earlier could
        // leave it set, and the next script would be stopped at once.
        Vigia.join();
        --FScriptDepth;
        TempoEsgotado = FEngine->isInterrupted();
        FEngine->setInterrupted(false);
    }
    if (TempoEsgotado) {
        throw EWebScriptError(QStringLiteral("Tempo limite do script esgotado"));
    }
    // A script may throw something that is not an Error: after throw "x" the result is a plain
    // string, and only the filled stack shows that it was thrown.
    if (Resultado.isError() || !Pilha.isEmpty()) {
        QString Msg = Resultado.toString();
        if (Resultado.isError()) {
            Msg += QStringLiteral(" (linha %1)").arg(Resultado.property(QStringLiteral("lineNumber")).toInt());
        }
        throw EWebScriptError(Msg);
    }
    return Resultado.toVariant();
}

// ---- Document ----------------------------------------------------------------------------------

THTMLDocument::THTMLDocument(_xmlDoc* Doc, const QUrl& Url)
    : FDoc(Doc), FUrl(Url), FWindow(new THTMLWindow(this)) {
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
}

THTMLDocument::~THTMLDocument() {
    // The engine goes first, as its objects refer to this document, its window and the node
    // wrappers.
    FEngine.reset();
    for (xmlNode* N : FLoose) {
        // Only the top of a loose tree is freed here; a node with a parent is freed along with the
        // tree it belongs to.
        if (N->parent == nullptr) {
            xmlFreeNode(N);
        }
    }
    xmlFreeDoc(FDoc);
}

std::unique_ptr<THTMLDocument> THTMLDocument::Parse(const QByteArray& Html, const QUrl& Url,
                                                    const QByteArray& Charset) {
    static std::once_flag Init;
    std::call_once(Init, [] { xmlInitParser(); });
    // HUGE: without it the reader drops what lies deeper than 256 elements (our walks and libxml2's
    // own dump and free are not recursive).
    int Options = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET |
                  HTML_PARSE_COMPACT | HTML_PARSE_NODEFDTD | XML_PARSE_HUGE;
    const char* Encoding = nullptr;
    if (!Charset.isEmpty()) {
        if (xmlCharEncodingHandler* H = xmlFindCharEncodingHandler(Charset.constData()); H != nullptr) {
            // This lookup only tests whether the name is known; Ler finds its own handler. An
            // unknown charset is treated as if none had been given.
            xmlCharEncCloseFunc(H);
            Encoding = Charset.constData();
        }
    }
    QByteArray Convertida;
    if (Encoding == nullptr && !DeclaraCodificacao(Html)) {
        // Left to itself libxml2 reads an undeclared page as Latin-1; the platform's Windows-1252
        // decoder takes every byte (iconv's stops the page at the five it lacks).
        if (!Utf8Valido(Html)) {
            // Bytes that are not valid UTF-8 are taken as the single-byte code page: "caf"
            // followed by E9 becomes "caf" followed by C3 A9. After this branch the input is UTF-8
            // either way.
            Convertida = rtl::codepage::Decode(Html).toUtf8();
        }
        Encoding = "UTF-8";
    }
    if (Encoding != nullptr) {
        // The caller's charset wins over the page's meta tag.
        Options |= HTML_PARSE_IGNORE_ENC;
    }
    // libxml2 reports encoding failures on its generic channel even with NOERROR.
    const xmlGenericErrorFunc ErroAnterior = xmlGenericError;
    void* const ContextoAnterior = xmlGenericErrorContext;
    xmlSetGenericErrorFunc(nullptr, &Silenciar);
    // Convertida stays null unless a conversion took place, so it also tells which buffer to read.
    xmlDoc* Doc = Html.isEmpty() ? nullptr : Ler(Convertida.isNull() ? Html : Convertida, Encoding, Options);
    if (Doc == nullptr || xmlDocGetRootElement(Doc) == nullptr) {
        if (Doc != nullptr) {
            xmlFreeDoc(Doc);
        }
        Doc = Ler(BlankPage(), "UTF-8", Options);
    }
    // Restored only after both possible reads, so neither prints and other users of libxml2 get
    // their handler back.
    xmlSetGenericErrorFunc(ContextoAnterior, ErroAnterior);
    xmlNode* Root = xmlDocGetRootElement(Doc);
    // Some pages have no body, a frameset for instance. Adding an empty one lets Body() find an
    // element right after parsing.
    if (FindChild(Root, "body") == nullptr) {
        xmlNewChild(Root, nullptr, X("body"), nullptr);
    }
    return std::unique_ptr<THTMLDocument>(new THTMLDocument(Doc, Url));
}

// Returns the existing wrapper or creates one of the class that fits the node. Kinds without a
// wrapper, such as comments, give null, as does a null node. The casts to THTMLElement elsewhere
// rely on elements getting that class or one derived from it.
THTMLDOMNode* THTMLDocument::Wrap(_xmlNode* Node) {
    if (Node == nullptr) {
        return nullptr;
    }
    if (Node->_private != nullptr) {
        return static_cast<THTMLDOMNode*>(Node->_private);
    }
    if (IsElement(Node)) {
        if (NameIs(Node, "input")) {
            return new THTMLInputElement(this, Node);
        }
        return new THTMLElement(this, Node);
    }
    if (IsText(Node)) {
        return new THTMLDOMTextNode(this, Node);
    }
    return nullptr;
}

void THTMLDocument::Changed(bool Ids) {
    if (Ids) {
        FIdsValid = false;
    }
    if (OnChange) {
        OnChange();
    }
}

void THTMLDocument::Detached(_xmlNode* Node) {
    // The destructor frees what is recorded here; an unlinked node is no longer reached by
    // xmlFreeDoc and would leak.
    FLoose.insert(Node);
}

// The index is rebuilt in one walk on the first lookup after an id or structure change, so a run
// of edits costs nothing until someone asks. Nodes outside the tree are not reached and so not
// found.
_xmlNode* THTMLDocument::FindById(const QByteArray& Id) {
    if (!FIdsValid) {
        FIds.clear();
        // libxml2 gives xmlDoc and xmlNode the same leading fields, so the document can serve as
        // the walk's starting point and as its end.
        xmlNode* Inicio = reinterpret_cast<xmlNode*>(FDoc);
        for (xmlNode* N = Inicio->children; N != nullptr; N = NextInside(N, Inicio)) {
            if (!IsElement(N)) {
                continue;
            }
            for (xmlAttr* A = N->properties; A != nullptr; A = A->next) {
                if (xmlStrcmp(A->name, X("id")) != 0) {
                    continue;
                }
                QByteArray Valor;
                // The usual case, a value held in a single text node, is read in place; a value
                // that is empty or split over several nodes is assembled by libxml2.
                if (A->children != nullptr && A->children->next == nullptr && IsText(A->children)) {
                    Valor = QByteArray(reinterpret_cast<const char*>(A->children->content));
                } else {
                    xmlChar* V = xmlNodeListGetString(FDoc, A->children, 1);
                    Valor = QByteArray(reinterpret_cast<const char*>(V));
                    xmlFree(V);
                }
                if (!Utf8Valido(Valor)) {
                    // The lookup comes as text: the key as that text reads.
                    Valor = Utf8(Valor).toUtf8();
                }
                // With duplicate ids the first element in document order wins.
                if (!FIds.contains(Valor)) {
                    FIds.insert(Valor, N);
                }
                break;
            }
        }
        FIdsValid = true;
    }
    return FIds.value(Id, nullptr);
}

THTMLElement* THTMLDocument::ElementById(const QString& Id) {
    if (Id.isEmpty()) {
        return nullptr;
    }
    return static_cast<THTMLElement*>(Wrap(FindById(Id.toUtf8())));
}

THTMLElementCollection THTMLDocument::ElementsByTagName(const QString& Name) {
    THTMLElement* Root = DocumentElement();
    THTMLElementCollection R;
    if (Root == nullptr) {
        return R;
    }
    const QByteArray Wanted = Name.toLower().toUtf8();
    // The element's own search leaves out its starting node, so the root is tested here; otherwise
    // asking for "html" would find nothing.
    if (Wanted == "*" || xmlStrcasecmp(Root->Node()->name, X(Wanted.constData())) == 0) {
        R.append(Root);
    }
    R.append(Root->ElementsByTagName(Name));
    return R;
}

QVariantList THTMLDocument::getElementsByTagName(const QString& Name) {
    return ComoLista(ElementsByTagName(Name));
}

QObject* THTMLDocument::createElement(const QString& TagName) {
    if (!ValidName(TagName, false)) {
        Fail(QStringLiteral("Invalid tag name: ") + TagName);
        return nullptr;
    }
    xmlNode* N = xmlNewDocNode(FDoc, nullptr, X(TagName.toLower().toUtf8().constData()), nullptr);
    if (N == nullptr) {
        Fail(QStringLiteral("Out of memory"));
        return nullptr;
    }
    // Until it is appended, the new node belongs to no tree, and this entry is what gets it freed
    // with the document.
    FLoose.insert(N);
    return Wrap(N);
}

QObject* THTMLDocument::createTextNode(const QString& Data) {
    xmlNode* N = xmlNewDocText(FDoc, X(Data.toUtf8().constData()));
    if (N == nullptr) {
        Fail(QStringLiteral("Out of memory"));
        return nullptr;
    }
    FLoose.insert(N);
    return Wrap(N);
}

THTMLElement* THTMLDocument::DocumentElement() const {
    // Wrap may have to create the wrapper, hence the cast; the tree itself is not changed.
    return static_cast<THTMLElement*>(const_cast<THTMLDocument*>(this)->Wrap(xmlDocGetRootElement(FDoc)));
}

THTMLElement* THTMLDocument::Body() const {
    xmlNode* B = FindChild(xmlDocGetRootElement(FDoc), "body");
    return static_cast<THTMLElement*>(const_cast<THTMLDocument*>(this)->Wrap(B));
}

QString THTMLDocument::title() const {
    xmlNode* Head = FindChild(xmlDocGetRootElement(FDoc), "head");
    xmlNode* T = FindChild(Head, "title");
    return T != nullptr ? static_cast<THTMLElement*>(const_cast<THTMLDocument*>(this)->Wrap(T))->innerText()
                        : QString();
}

QByteArray THTMLDocument::Source() const {
    return Serializar([this](xmlOutputBuffer* Out) { htmlDocContentDumpFormatOutput(Out, FDoc, "UTF-8", 0); });
}

void THTMLDocument::Fail(const QString& Description) {
    // The stored text is never empty, so an empty result from TakeCallError means that no call
    // failed.
    FCallError = Description.isEmpty() ? QStringLiteral("Unspecified error") : Description;
    if (FScriptDepth > 0 && FEngine) {
        // Inside a script the error also becomes an exception the script can catch. Outside one,
        // the C++ caller has to ask TakeCallError.
        FEngine->throwError(FCallError);
    }
}

QString THTMLDocument::TakeCallError() {
    // Reading also clears, so a failure is reported once and does not cling to a later call.
    return std::exchange(FCallError, QString());
}

// ---- Cache -------------------------------------------------------------------------------------

namespace {
std::mutex GCacheLock;
QString GCacheFolder;
// First line of each cache file. Entries skips files that do not start with it.
const QByteArray CacheMagic("TNXWEB1");
}  // namespace

namespace WebCache {
QString Folder() {
    std::lock_guard<std::mutex> L(GCacheLock);
    if (GCacheFolder.isEmpty()) {
        return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
               QStringLiteral("/tarnex/web");
    }
    return GCacheFolder;
}

void SetFolder(const QString& Folder) {
    std::lock_guard<std::mutex> L(GCacheLock);
    // An empty folder brings back the default location.
    GCacheFolder = Folder;
}

// Writes the marker line, the address line and then the raw content. Failures are silent, because
// a page must still open when it cannot be cached.
void Store(const QUrl& Url, const QByteArray& Content) {
    const QString Pasta = Folder();
    if (!QDir().mkpath(Pasta)) {
        return;
    }
    QFile::setPermissions(Pasta, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The password is left out of both the stored address and the hash, so it does not reach the
    // disk this way.
    const QByteArray Endereco = Url.toString(QUrl::RemovePassword).toUtf8();
    // The hash gives a fixed name of 64 hexadecimal digits whatever the address contains, and the
    // same address overwrites its earlier copy.
    const QString Nome = QString::fromLatin1(QCryptographicHash::hash(Endereco, QCryptographicHash::Sha256).toHex());
    // QSaveFile puts the file in place only at commit, so Entries does not see a half-written one.
    QSaveFile Arquivo(Pasta + u'/' + Nome + QStringLiteral(".cache"));
    if (!Arquivo.open(QIODevice::WriteOnly)) {
        return;
    }
    Arquivo.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    Arquivo.write(CacheMagic + '\n' + Endereco + '\n');
    Arquivo.write(Content);
    Arquivo.commit();
}

QList<TWebCacheEntry> Entries() {
    QList<TWebCacheEntry> R;
    const QFileInfoList Arquivos =
        QDir(Folder()).entryInfoList({QStringLiteral("*.cache")}, QDir::Files, QDir::Name);
    for (const QFileInfo& Info : Arquivos) {
        QFile F(Info.absoluteFilePath());
        if (!F.open(QIODevice::ReadOnly)) {
            continue;
        }
        if (F.readLine(64).trimmed() != CacheMagic) {
            continue;
        }
        // Only the two header lines are read, not the content. The order is that of the file
        // names, which are hashes, so it says nothing about addresses or age.
        R.append({QString::fromUtf8(F.readLine(64 * 1024).trimmed()), Info.absoluteFilePath()});
    }
    return R;
}

bool Delete(const TWebCacheEntry& Entry) {
    return QFile::remove(Entry.FileName);
}
}  // namespace WebCache

// ---- Browser -----------------------------------------------------------------------------------

// Shows the page; loads nothing itself and hands link clicks to the browser.
class TWebBrowser::TView : public QTextBrowser {
public:
    explicit TView(TWebBrowser* Browser) : FBrowser(Browser) {
        // QTextBrowser would otherwise open the link itself; anchorClicked is still emitted, and
        // navigation stays with TWebBrowser.
        setOpenLinks(false);
        setOpenExternalLinks(false);
    }
    // Images and style sheets named by the page come through here; the empty answer means
    // displaying a page fetches nothing further.
    QVariant loadResource(int, const QUrl&) override { return QVariant(); }

protected:
    void showEvent(QShowEvent* Event) override {
        QTextBrowser::showEvent(Event);
        // ScheduleRender draws nothing while the view is hidden, so changes made in that time are
        // caught up on when it appears.
        if (FBrowser->FDirty) {
            FBrowser->Render();
        }
    }

private:
    TWebBrowser* FBrowser;
};

TARNEX_IMPLEMENT_CLASS(TWebBrowser) {}

TWebBrowser::TWebBrowser(TComponent* AOwner) : TWinControl(AOwner) {
    FView = new TView(this);
    QObject::connect(FView, &QTextBrowser::anchorClicked, FView, rtl::EventSlot(this, [this](const QUrl& Url) {
                         const QUrl Base = FDocument ? FDocument->Url() : QUrl();
                         NavigateFromPage(Base.resolved(Url));
                     }));
    SetWidget(FView);
    SetMouseWidget(FView->viewport());
    SetTabStop(true);
    SetBounds(0, 0, 300, 150);
}

TWebBrowser::~TWebBrowser() {
    DetachWidget();
    FDocument.reset();
}

QTextBrowser* TWebBrowser::TextBrowser() const {
    return FView;
}

QString TWebBrowser::LocationURL() const {
    return FDocument ? FDocument->URL() : QString();
}

void TWebBrowser::Navigate(const QString& Url) {
    QUrl Endereco(Url);
    // An absolute path such as /tmp/a.html has no scheme and is turned into a file address;
    // anything else goes on as typed.
    if (Endereco.scheme().isEmpty() && QDir::isAbsolutePath(Url)) {
        Endereco = QUrl::fromLocalFile(Url);
    }
    bool Cancel = false;
    OnBeforeNavigate2(this, Url, Cancel);
    if (!Cancel) {
        Load(Endereco);
    }
}

void TWebBrowser::NavigateFromPage(const QUrl& Url) {
    const QString Origem = FDocument ? FDocument->Url().scheme().toLower() : QString();
    const QString Destino = Url.scheme().toLower();
    const bool Rede = Origem == u"http" || Origem == u"https";
    // A page from the network may lead only to http or https addresses, not to local files. Pages
    // from file: or about: are not restricted here, nor is Navigate, which the application calls
    // itself.
    if (Rede && Destino != u"http" && Destino != u"https") {
        OnNavigateError(this, Url.toString(), QStringLiteral("Endereço recusado a partir de uma página da rede"));
        return;
    }
    bool Cancel = false;
    OnBeforeNavigate2(this, Url.toString(), Cancel);
    if (Cancel) {
        return;
    }
    // The call may come from a script of the very document that Load replaces, so loading waits
    // for the event loop. With FView as context the call is dropped if the view is gone by then.
    QMetaObject::invokeMethod(
        FView, [this, Url] { rtl::GuardEvent(this, [&] { Load(Url); }); }, Qt::QueuedConnection);
}

void TWebBrowser::LoadHTML(const QString& Html) {
    // The text is encoded here, so UTF-8 is stated explicitly and overrides a charset named in the
    // markup. No navigation events are raised on this path.
    SetDocument(THTMLDocument::Parse(Html.toUtf8(), QUrl(QStringLiteral("about:blank")), "UTF-8"));
}

TWebPage TWebBrowser::Fetch(const QUrl& Url) {
    if (!FFetcher) {
        // Load catches this and shows it as an error page.
        throw Exception(QStringLiteral("Não há como abrir endereços \"%1:\"").arg(Url.scheme()));
    }
    return FFetcher(Url);
}

void TWebBrowser::Load(const QUrl& Url) {
    if (FBusy) {
        // A page is still coming (its fetch turns the event loop): this one after it.
        QMetaObject::invokeMethod(
            FView, [this, Url] { rtl::GuardEvent(this, [&] { Load(Url); }); }, Qt::QueuedConnection);
        return;
    }
    FBusy = true;
    TWebPage Pagina;
    QString Erro;
    const QString Esquema = Url.scheme().toLower();
    try {
        if (Esquema == u"about") {
            Pagina.Content = BlankPage();
        } else if (Esquema == u"file") {
            QFile F(Url.toLocalFile());
            if (!F.open(QIODevice::ReadOnly)) {
                throw Exception(QStringLiteral("Não foi possível abrir \"%1\": %2").arg(Url.toLocalFile(), F.errorString()));
            }
            if (F.size() > MaxLocalPage) {
                throw Exception(QStringLiteral("Página grande demais: \"%1\"").arg(Url.toLocalFile()));
            }
            Pagina.Content = F.readAll();
        } else {
            Pagina = Fetch(Url);
            if (Esquema == u"http" || Esquema == u"https") {
                // Stored under the address the fetch ended at, if it reported one, so a redirected
                // page is filed under its final address. Local and about: pages are not cached.
                WebCache::Store(Pagina.Url.isEmpty() ? Url : Pagina.Url, Pagina.Content);
            }
        }
    } catch (const Exception& E) {
        // Failures are kept as text so that the code below can still show a page and raise the
        // events.
        Erro = E.Message();
    } catch (const std::exception& E) {
        Erro = QString::fromLocal8Bit(E.what());
    }
    const QUrl Final = Pagina.Url.isEmpty() ? Url : Pagina.Url;
    if (Erro.isEmpty()) {
        SetDocument(THTMLDocument::Parse(Pagina.Content, Final, Pagina.Charset));
    } else {
        const QString Texto = QStringLiteral("<html><head><title>Página indisponível</title></head><body>"
                                             "<h1>Página indisponível</h1><p>%1</p></body></html>")
                                  .arg(Erro.toHtmlEscaped());
        SetDocument(THTMLDocument::Parse(Texto.toUtf8(), Url, "UTF-8"));
    }
    // Cleared before the events, so a handler that navigates again loads at once instead of being
    // queued behind this page.
    FBusy = false;
    const QString Endereco = Final.toString();
    if (!Erro.isEmpty()) {
        OnNavigateError(this, Endereco, Erro);
    }
    // Raised after a failure too, following OnNavigateError, because the error page is then the
    // loaded document.
    OnNavigateComplete2(this, Endereco);
    OnDocumentComplete(this, Endereco);
}

void TWebBrowser::SetDocument(std::unique_ptr<THTMLDocument> Document) {
    if (FDocument) {
        // Callers may still hold the old page's objects until this turn of the event loop ends.
        FDocument->OnChange = nullptr;
        FDocument->FBrowser = nullptr;
        static_cast<QObject*>(FDocument.release())->deleteLater();
    }
    // Document must not be null; it is used at once below.
    FDocument = std::move(Document);
    FDocument->FBrowser = this;
    FDocument->OnChange = [this] { ScheduleRender(); };
    ScheduleRender();
}

void TWebBrowser::ScheduleRender() {
    FDirty = true;
    // Many changes in one turn of the event loop share one queued render: a script making 100
    // edits draws the page once. While hidden, only the dirty mark is kept for showEvent.
    if (FRenderPending || !FView->isVisible()) {
        return;
    }
    FRenderPending = true;
    QMetaObject::invokeMethod(
        FView,
        [this] {
            FRenderPending = false;
            // Checked again because showEvent may have rendered in the meantime, or the view may
            // have been hidden since.
            if (FDirty && FView->isVisible()) {
                Render();
            }
        },
        Qt::QueuedConnection);
}

void TWebBrowser::Render() {
    // Cleared before drawing, so a change arriving during setHtml marks the page dirty again.
    FDirty = false;
    // The view gets a complete text copy of the page, not the tree, so each render rebuilds the
    // whole display.
    FView->setHtml(FDocument ? QString::fromUtf8(FDocument->Source()) : QString());
}
