/*
 * Reads and drives a page in the embedded browser through static helpers that keep no state of
 * their own. Lookups by id, tag and index go through getElementById and getElementsByTagName,
 * which turn a null document into an empty result, so the helpers built on them test just the
 * element. Both input setters share one loop that writes, reads back and retries. WBExecScript
 * works by name instead: it finds a method or property in Qt's meta-object data, converts the
 * arguments, invokes, and turns an error recorded in the document into an exception.
 */
#include "ui/nUtilWEB.h"

#include <QMetaMethod>
#include <QMetaObject>
#include <QMetaProperty>
#include <QObject>
#include <array>

#include "platform/os/Process.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"
#include "ui/nWebBrowser_U.h"

namespace {
// Milliseconds slept before each retry in EscreverComTentativas, not before the first attempt.
constexpr Cardinal EsperaTentativa = 100;

// The kinds a call by name takes: numbers, Booleans, currency, dates, variants and texts.
bool TipoSuportado(const QVariant& Valor) {
    // Characters are accepted by meta type up front, because the switch below lists no character
    // kind.
    if (Valor.metaType() == QMetaType::fromType<QChar>()) {
        return true;
    }
    // An array is refused whole, even when its elements are of kinds the switch would accept.
    if (rtl::VarIsArray(Valor)) {
        return false;
    }
    switch (rtl::VarType(Valor)) {
        case rtl::varEmpty:
        case rtl::varNull:
        case rtl::varSmallint:
        case rtl::varInteger:
        case rtl::varSingle:
        case rtl::varDouble:
        case rtl::varCurrency:
        case rtl::varDate:
        case rtl::varOleStr:
        case rtl::varBoolean:
        case rtl::varShortInt:
        case rtl::varByte:
        case rtl::varWord:
        case rtl::varLongWord:
        case rtl::varInt64:
        case rtl::varUInt64:
        case rtl::varString:
        case rtl::varUString:
            return true;
        default:
            return false;
    }
}

// The document whose calls record a failure for TargetObj.
THTMLDocument* DocumentoDe(QObject* Alvo) {
    // A node answers with its owner document and a window with the one it shows. For other objects
    // the result is nullptr, and WBExecScript then skips the check for recorded errors.
    if (auto* D = qobject_cast<THTMLDocument*>(Alvo)) {
        return D;
    }
    if (auto* N = qobject_cast<THTMLDOMNode*>(Alvo)) {
        return N->ownerDocument();
    }
    if (auto* W = qobject_cast<THTMLWindow*>(Alvo)) {
        return qobject_cast<THTMLDocument*>(W->document());
    }
    return nullptr;
}

// Alvo must not be null, since its class name goes into the message. The noreturn mark matters to
// WBExecScript, which goes on to use its search results without an else branch after each call to
// this.
[[noreturn]] void FalhaChamada(const QString& Descricao, const QObject* Alvo) {
    throw Exception(QStringLiteral("Method call unsuccessful. %1 (%2).")
                        .arg(Descricao, QString::fromLatin1(Alvo->metaObject()->className())));
}
}  // namespace

QVariant UtilHtml::WBExecScript(QObject* TargetObj, const QString& MethodName, const QVariantList& ParamValues) {
    QVariant Resultado(false);
    const QByteArray Nome = MethodName.toUtf8();
    QList<QMetaMethod> Metodos;
    Integer Propriedade = -1;
    if (TargetObj != nullptr) {
        const QMetaObject* Meta = TargetObj->metaObject();
        // QObject's own slots (deleteLater) are not the page's methods.
        for (int I = QObject::staticMetaObject.methodCount(); I < Meta->methodCount(); ++I) {
            // Overloads share a name, so every match is kept and the choice by parameter count
            // comes later. Private and protected methods and signals are left out.
            const QMetaMethod M = Meta->method(I);
            if (M.access() == QMetaMethod::Public &&
                (M.methodType() == QMetaMethod::Method || M.methodType() == QMetaMethod::Slot) && M.name() == Nome) {
                Metodos.append(M);
            }
        }
        // The index covers inherited properties too. Those of QObject itself, such as objectName,
        // come first in the numbering and are dropped here, as its methods were above; a result of
        // -1 stays -1.
        Propriedade = Meta->indexOfProperty(Nome.constData());
        if (Propriedade < QObject::staticMetaObject.propertyCount()) {
            Propriedade = -1;
        }
    }
    // A null TargetObj also ends here, because nothing was collected for it. Everything below can
    // therefore dereference TargetObj.
    if (Metodos.isEmpty() && Propriedade < 0) {
        throw Exception(QStringLiteral("This object does not support this method"));
    }
    // All arguments are checked before anything runs, so an unsupported one at index 2 stops the
    // call without side effects on the page.
    for (qsizetype I = 0; I < ParamValues.size(); ++I) {
        if (!TipoSuportado(ParamValues[I])) {
            throw Exception(QStringLiteral("Unsupported type for Parameter with Index %1").arg(I));
        }
    }
    // Taking the error now and dropping it keeps a failure left by an earlier call from being
    // reported as this one's after the invoke.
    THTMLDocument* Documento = DocumentoDe(TargetObj);
    if (Documento != nullptr) {
        Documento->TakeCallError();
    }

    // The property is read when no method has the name, or when no arguments came and each method
    // of that name needs some. With arguments, a name that is just a property fails as a wrong
    // parameter count.
    if (Metodos.isEmpty() || (ParamValues.isEmpty() && std::none_of(Metodos.begin(), Metodos.end(), [](const QMetaMethod& M) {
                                  return M.parameterCount() == 0;
                              }))) {
        if (!ParamValues.isEmpty() || Propriedade < 0) {
            FalhaChamada(QStringLiteral("Invalid number of parameters."), TargetObj);
        }
        return TargetObj->metaObject()->property(Propriedade).read(TargetObj);
    }
    // Only the number of parameters selects the overload. Among several with the same count the
    // first in meta-object order is taken, base classes before derived ones, and a type that does
    // not fit then fails below rather than trying the next.
    const auto Escolhido = std::find_if(Metodos.begin(), Metodos.end(), [&](const QMetaMethod& M) {
        return M.parameterCount() == ParamValues.size();
    });
    // Ten is the number of argument slots passed to invoke below.
    if (Escolhido == Metodos.end() || ParamValues.size() > 10) {
        FalhaChamada(QStringLiteral("Invalid number of parameters."), TargetObj);
    }
    const QMetaMethod& Metodo = *Escolhido;

    // Conversion happens in place, so it works on a copy of the caller's list. The generic
    // arguments hold pointers into this copy, which must stay alive and unchanged in size until
    // invoke returns.
    QVariantList Argumentos = ParamValues;
    std::array<QGenericArgument, 10> Genericos{};
    for (qsizetype I = 0; I < Argumentos.size(); ++I) {
        const QMetaType Tipo = Metodo.parameterMetaType(static_cast<int>(I));
        // A parameter declared as QVariant gets the variant itself, not its content, and needs no
        // conversion.
        if (Tipo == QMetaType::fromType<QVariant>()) {
            Genericos[I] = QGenericArgument("QVariant", &Argumentos[I]);
            continue;
        }
        // The text "12" becomes 12 for an int parameter, while "abc" cannot be converted and ends
        // the call before the method runs.
        if (Argumentos[I].metaType() != Tipo && !Argumentos[I].convert(Tipo)) {
            FalhaChamada(QStringLiteral("Type mismatch."), TargetObj);
        }
        Genericos[I] = QGenericArgument(Tipo.name(), Argumentos[I].constData());
    }
    QVariant Retorno;
    QGenericReturnArgument GenericoRetorno;
    const QMetaType TipoRetorno = Metodo.returnMetaType();
    const bool TemRetorno = TipoRetorno.isValid() && TipoRetorno.id() != QMetaType::Void;
    if (TemRetorno) {
        // A method returning QVariant writes straight into Retorno, which avoids a variant nested
        // in another. For other types Retorno first gets a default value of that type, whose
        // storage invoke fills.
        if (TipoRetorno == QMetaType::fromType<QVariant>()) {
            GenericoRetorno = QGenericReturnArgument("QVariant", &Retorno);
        } else {
            Retorno = QVariant(TipoRetorno);
            GenericoRetorno = QGenericReturnArgument(TipoRetorno.name(), Retorno.data());
        }
    }
    // The direct connection runs the method in this thread before invoke returns, so the result
    // and any recorded error are ready at once. Slots beyond the given arguments stay empty and
    // are ignored.
    const bool Ok = Metodo.invoke(TargetObj, Qt::DirectConnection, GenericoRetorno, Genericos[0], Genericos[1],
                                  Genericos[2], Genericos[3], Genericos[4], Genericos[5], Genericos[6],
                                  Genericos[7], Genericos[8], Genericos[9]);
    if (!Ok) {
        FalhaChamada(QStringLiteral("Invalid call."), TargetObj);
    }
    // A successful invoke only means that the method was called. What went wrong inside it is
    // recorded in the document and becomes the exception here.
    if (Documento != nullptr) {
        if (const QString Erro = Documento->TakeCallError(); !Erro.isEmpty()) {
            FalhaChamada(Erro, TargetObj);
        }
    }
    if (TemRetorno) {
        Resultado = Retorno;
    }
    return Resultado;
}

QString UtilHtml::GetWebBrowserHTML(const TnWebBrowser* WebBrowser) {
    if (WebBrowser == nullptr || WebBrowser->Document() == nullptr) {
        return QString();
    }
    return QString::fromUtf8(WebBrowser->Document()->Source());
}

QString UtilHtml::GetHTMLPagina(const TWebBrowser* AWebBrowser) {
    if (AWebBrowser == nullptr || AWebBrowser->Document() == nullptr) {
        return QString();
    }
    // This serialises the element tree rather than returning the source text as GetWebBrowserHTML
    // does, and the root's own tag is not part of it.
    THTMLElement* Raiz = AWebBrowser->Document()->DocumentElement();
    return Raiz != nullptr ? Raiz->innerHTML() : QString();
}

void UtilHtml::LimparCacheIE(const QString& AUrl) {
    const QString Procurado = AUrl.toLower();
    // The keyword is compared before lowering the case, so "TUDO" is just a piece of an address to
    // look for. An empty AUrl matches every entry, since every text contains the empty one.
    const bool Tudo = AUrl == u"tudo";
    for (const TWebCacheEntry& Entrada : WebCache::Entries()) {
        if (Tudo || Entrada.SourceUrl.toLower().contains(Procurado)) {
            WebCache::Delete(Entrada);
        }
    }
}

void UtilHtml::ChamaJavaScript(const QString& ACodigo, THTMLDocument* ADocument) {
    // Callers cannot tell the outcomes apart: no document, no window and a script that raised an
    // Exception all return quietly.
    if (ADocument == nullptr || ADocument->Window() == nullptr) {
        return;
    }
    try {
        ADocument->Window()->ExecScript(ACodigo, QStringLiteral("JavaScript"));
    } catch (const Exception&) {
        // The page's script errors are not the caller's.
    }
}

THTMLElement* UtilHtml::getElement(TTag ATag, Integer AIndex, THTMLDocument* ADocument) {
    const THTMLElementCollection Colecao = getElementsByTagName(TagtoName(ATag), ADocument);
    // With three matching elements the valid indexes are 0 to 2; a negative index or 3 gives
    // nullptr, as does a null document through its empty collection.
    return AIndex >= 0 && AIndex < Colecao.size() ? Colecao[AIndex] : nullptr;
}

THTMLElement* UtilHtml::getElementById(const QString& AName, THTMLDocument* ADocument) {
    return ADocument != nullptr ? ADocument->ElementById(AName) : nullptr;
}

THTMLElementCollection UtilHtml::getElementsByTagName(const QString& ANameTag, THTMLDocument* ADocument) {
    return ADocument != nullptr ? ADocument->ElementsByTagName(ANameTag) : THTMLElementCollection();
}

THTMLElement* UtilHtml::FindElementByIdList(const QStringList& ANameList, THTMLDocument* ADocument) {
    for (const QString& Id : ANameList) {
        if (THTMLElement* E = getElementById(Id, ADocument)) {
            return E;
        }
    }
    return nullptr;
}

QString UtilHtml::getValueElementById(const QString& AName, THTMLDocument* ADocument) {
    auto* Input = qobject_cast<THTMLInputElement*>(getElementById(AName, ADocument));
    return Input != nullptr ? Input->value() : QString();
}

THTMLInputElement* UtilHtml::getInputField(const QString& AInputName, THTMLDocument* ADocument) {
    THTMLElement* E = getElementById(AInputName, ADocument);
    // The tag name is compared in upper case in addition to the cast, whereas getValueElementById
    // relies on the cast alone.
    return E != nullptr && E->tagName() == u"INPUT" ? qobject_cast<THTMLInputElement*>(E) : nullptr;
}

QString UtilHtml::TagtoName(TTag ATag) {
    // Without a default label the compiler can warn when a value added to TTag has no case. A
    // value outside the enumeration falls through to the empty string.
    switch (ATag) {
        case tgAref:
            return QStringLiteral("A");
        case tgInput:
            return QStringLiteral("INPUT");
        case tgSelect:
            return QStringLiteral("SELECT");
        case tgSpan:
            return QStringLiteral("SPAN");
        case tgFieldSet:
            return QStringLiteral("FIELDSET");
        case tgOption:
            return QStringLiteral("option");
        case tgClass:
            return QStringLiteral("class");
    }
    return QString();
}

namespace {
// The retrying write of both setters: Escrever sets the value when the input is there, Ler reads
// it back.
template <class FEscrever, class FLer>
bool EscreverComTentativas(const QString& AValor, Integer ATentativas, FEscrever Escrever, FLer Ler) {
    Integer Tentativas = 0;
    QString Lido;
    // With ATentativas 2 the test after each attempt is 2 >= 1, 2 >= 2 and 2 >= 3, giving three
    // attempts and two pauses, 200 ms at most in sleep. Zero or a negative number still makes one
    // attempt. The comparison is exact, so an input that reformats the text uses up all attempts
    // and yields false.
    do {
        if (Tentativas > 0) {
            rtl::Sleep(EsperaTentativa);
        }
        Escrever();
        ++Tentativas;
        Lido = Ler();
    } while (Lido != AValor && ATentativas >= Tentativas);
    return Lido == AValor;
}
}  // namespace

bool UtilHtml::setValueInput(Integer AIndex, THTMLDocument* ADocument, const QString& AValor, Integer ATentativas) {
    return EscreverComTentativas(
        AValor, ATentativas,
        [&] {
            // The input is looked up anew on each attempt, so one that the page creates or
            // replaces during the pauses is still found.
            if (auto* Input = qobject_cast<THTMLInputElement*>(getElement(tgInput, AIndex, ADocument))) {
                Input->setValue(AValor);
            }
        },
        [&] { return getValueInput(AIndex, ADocument); });
}

bool UtilHtml::SetValueInputField(const QString& AInputName, THTMLDocument* ADocument, const QString& AValor,
                                  Integer ATentativas) {
    return EscreverComTentativas(
        AValor, ATentativas,
        [&] {
            if (THTMLInputElement* Input = getInputField(AInputName, ADocument)) {
                // The outcome of setProperty is not examined; the read back in the loop decides
                // whether another attempt follows.
                Input->setProperty("value", AValor);
            }
        },
        [&] { return GetValueInputField(AInputName, ADocument); });
}

QString UtilHtml::getValueInput(Integer AIndex, THTMLDocument* ADocument) {
    auto* Input = qobject_cast<THTMLInputElement*>(getElement(tgInput, AIndex, ADocument));
    return Input != nullptr ? Input->value() : QString();
}

QString UtilHtml::GetValueInputField(const QString& AInputName, THTMLDocument* ADocument) {
    THTMLInputElement* Input = getInputField(AInputName, ADocument);
    // The empty argument list lets WBExecScript call a method without parameters or read the
    // property. Its exceptions are not caught here, so they also leave SetValueInputField and end
    // its retries.
    return Input != nullptr ? rtl::VarToStr(WBExecScript(Input, QStringLiteral("value"), {})) : QString();
}

void UtilHtml::ClickLink(const QString& ADiv, const QString& ALabel, THTMLDocument* ADocument) {
    THTMLElement* Div = getElementById(ADiv, ADocument);
    if (Div == nullptr) {
        return;
    }
    for (THTMLElement* Link : Div->ElementsByTagName(TagtoName(tgAref))) {
        // The text must match exactly, including case and spaces. Leaving the loop right after the
        // click also avoids walking the collection once the page's handlers may have changed it.
        if (Link->innerText() == ALabel) {
            Link->click();
            break;
        }
    }
}

QString UtilHtml::GetJsCriarNodeHTMLComID(const QString& AID, const QString& AValor) {
    // AID goes between double quotes, but AValor is inserted bare: document.title yields the title
    // when the script runs, while a literal needs its own quotes, as in "abc" with them included.
    return QStringLiteral("var nodeTemporario = document.createElement(\"span\"); "
                          "nodeTemporario.setAttribute(\"style\", \"display:none\"); "
                          "nodeTemporario.setAttribute(\"id\", \"") +
           AID + QStringLiteral("\"); ") + QStringLiteral("nodeTemporario.appendChild(document.createTextNode(") +
           AValor + QStringLiteral(")); ") + QStringLiteral("document.body.appendChild(nodeTemporario); ");
}

void UtilHtml::CriarNodeHTMLComID(const QString& AID, const QString& AValor, THTMLDocument* ADocument) {
    // Nothing removes an earlier span, so two calls with the same id leave two in the page. The
    // value must be read from the element's text, as getValueElementById returns an empty string
    // for a span.
    ChamaJavaScript(GetJsCriarNodeHTMLComID(AID, AValor), ADocument);
}
