#pragma once
// Class operations that read and drive the pages of the embedded web browser: the page source,
// scripts in the page, elements by id or tag, input values (with retries), links by their text,
// a hidden element that carries a value, a call by name on a page object, and clearing the
// browser's cache.
//
//   THTMLElement* E = UtilHtml::FindElementByIdList({"x", "ajuda3"}, Nav->Document());
//   UtilHtml::setValueInput(0, Nav->Document(), "abc", 2);   // up to 3 attempts, 100 ms apart
//
// A document is the page's THTMLDocument (nullptr: none); elements come back as the page's
// objects, nullptr when not found.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include "platform/rtl/Types.h"
#include "platform/widgets/WebBrowser.h"

class QObject;
class TnWebBrowser;

enum TTag { tgAref, tgInput, tgSelect, tgSpan, tgFieldSet, tgOption, tgClass };

class UtilHtml {
public:
    UtilHtml() = delete;

    // Calls the method (or reads the property) MethodName of TargetObj with ParamValues: integers,
    // Booleans, floats, 64-bit integers, currency, variants and texts. Raises "This object does
    // not support this method", "Unsupported type for Parameter with Index %d" (from 0) for any
    // other kind (pointers, objects) and "Method call unsuccessful. %s (%s)." with the failure's
    // description and the object's class when the call fails. The method's result (False when
    // it returns nothing).
    static QVariant WBExecScript(QObject* TargetObj, const QString& MethodName, const QVariantList& ParamValues);
    // The page source; "" without a document.
    static QString GetWebBrowserHTML(const TnWebBrowser* WebBrowser);
    // The inner HTML of the document element; "" without a document.
    static QString GetHTMLPagina(const TWebBrowser* AWebBrowser);
    // Deletes the cache entries whose address, in lower case, holds AUrl in lower case; "tudo"
    // (exactly) deletes every entry.
    static void LimparCacheIE(const QString& AUrl);
    // Runs the script in the document's window; its errors are ignored.
    static void ChamaJavaScript(const QString& ACodigo, THTMLDocument* ADocument);

    // The element at position AIndex among those of ATag's name.
    static THTMLElement* getElement(TTag ATag, Integer AIndex, THTMLDocument* ADocument);
    static THTMLElement* getElementById(const QString& AName, THTMLDocument* ADocument);
    static THTMLElementCollection getElementsByTagName(const QString& ANameTag, THTMLDocument* ADocument);
    // The element of the first id, in order, that the page has.
    static THTMLElement* FindElementByIdList(const QStringList& ANameList, THTMLDocument* ADocument);
    // The value of the input element with that id; "" for other elements and none.
    static QString getValueElementById(const QString& AName, THTMLDocument* ADocument);
    // The element with that id when it is an INPUT.
    static THTMLInputElement* getInputField(const QString& AInputName, THTMLDocument* ADocument);
    static QString TagtoName(TTag ATag);

    // Sets the value of the input at AIndex and reads it back, up to ATentativas + 1 attempts
    // with 100 ms (rtl::Sleep) before each but the first; true when the value took.
    static bool setValueInput(Integer AIndex, THTMLDocument* ADocument, const QString& AValor, Integer ATentativas);
    // The same for the input field with that id.
    static bool SetValueInputField(const QString& AInputName, THTMLDocument* ADocument, const QString& AValor,
                                   Integer ATentativas);
    static QString getValueInput(Integer AIndex, THTMLDocument* ADocument);
    static QString GetValueInputField(const QString& AInputName, THTMLDocument* ADocument);

    // Clicks the first link under the element ADiv whose inner text is ALabel; nothing when the
    // page has no element ADiv.
    static void ClickLink(const QString& ADiv, const QString& ALabel, THTMLDocument* ADocument);
    // The script that adds, at the end of the body, a hidden span with the id AID whose text is
    // the script expression AValor (pass a quoted string for a text).
    static QString GetJsCriarNodeHTMLComID(const QString& AID, const QString& AValor);
    static void CriarNodeHTMLComID(const QString& AID, const QString& AValor, THTMLDocument* ADocument);
};
