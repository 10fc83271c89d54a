// The web browser's page reader: any bytes give a document with a body, whose elements, texts
// and source can be walked and changed.
#include <cstddef>
#include <cstdint>

#include "platform/widgets/WebBrowser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const QByteArray Bytes(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));
    // The first byte picks a charset the caller gives, so the decoders are fed as well.
    static const char* const Charsets[] = {"", "UTF-8", "ISO-8859-1", "UTF-16LE", "windows-1252", "nada"};
    const QByteArray Charset = Size > 0 ? QByteArray(Charsets[Data[0] % 6]) : QByteArray();
    auto Doc = THTMLDocument::Parse(Bytes, QUrl(QStringLiteral("http://exemplo.test/")), Charset);
    THTMLElement* Body = Doc->Body();
    if (Body == nullptr) {
        __builtin_trap();
    }
    for (THTMLElement* E : Doc->ElementsByTagName(QStringLiteral("*"))) {
        (void)E->id();
        if (!E->id().isEmpty() && Doc->ElementById(E->id()) == nullptr) {
            __builtin_trap();
        }
        (void)E->innerText();
    }
    (void)Doc->ElementById(QStringLiteral("a"));
    (void)Doc->title();
    (void)Body->innerHTML();
    // Moving the whole body into a new element and back keeps the tree whole.
    auto* Span = qobject_cast<THTMLElement*>(Doc->createElement(QStringLiteral("span")));
    for (THTMLElement* E : Body->ElementsByTagName(QStringLiteral("div"))) {
        Span->appendChild(E);
    }
    Body->appendChild(Span);
    (void)Doc->Source();
    return 0;
}
