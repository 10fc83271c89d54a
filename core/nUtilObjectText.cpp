/*
 * Converts components to and from text by way of the platform's binary and text stream routines.
 * The reading functions wrap their source in a stream and end in LerComponente, which picks the
 * reader by the detected format. The writing functions end in GravarComponenteStream, which writes
 * binary first and converts that to text. ComponenteParaTexto and GravarComponenteArquivo first
 * supply a fresh instance as ancestor when the caller gives none.
 */
#include "core/nUtilObjectText.h"

#include <memory>

#include "platform/classes/Component.h"
#include "platform/classes/ObjectText.h"
#include "platform/classes/Stream.h"
#include "platform/rtl/CodePage.h"

namespace nUtilObjectText {

namespace {
const QByteArray Utf8Mark("\xEF\xBB\xBF");

// A fresh instance of Component's class (no owner), or none when the class cannot make one.
std::unique_ptr<TComponent> FreshInstance(const TComponent* Component) {
    // The run-time class, so a descendant is compared with its own defaults and not with those of
    // a base class.
    const TClass Class = Component->ClassType();
    if (Class->IsAbstract()) {
        return nullptr;
    }
    std::unique_ptr<TObject> Object(Class->CreateInstance(nullptr));
    if (dynamic_cast<TComponent*>(Object.get()) == nullptr) {
        return nullptr;
    }
    // Released only after the cast check, so an object that is no component is still freed by
    // Object.
    return std::unique_ptr<TComponent>(static_cast<TComponent*>(Object.release()));
}

QByteArray TextBytes(TComponent* Component, TComponent* Ancestor) {
    // Declared outside the branch because Ancestor points into it until the text is written.
    std::unique_ptr<TComponent> Fresh;
    if (Ancestor == nullptr) {
        Fresh = FreshInstance(Component);
        Ancestor = Fresh.get();
    }
    TBytesStream Stream;
    GravarComponenteStream(Component, Stream, Ancestor);
    return Stream.Bytes();
}
}  // namespace

TComponent* LerComponente(TStream& AStream, TComponent* ARoot, const TReadOptions& AOpcoes) {
    switch (rtl::TestStreamFormat(AStream)) {
        case rtl::sofBinary:
            return rtl::ReadComponent(AStream, ARoot, AOpcoes);
        case rtl::sofText:
        case rtl::sofUTF8Text:
            return rtl::ReadComponentText(AStream, ARoot, AOpcoes);
        case rtl::sofUnknown:
            break;
    }
    throw EReadError(QStringLiteral("Formato de fluxo inválido"));
}

TComponent* LerComponenteTexto(const QString& ATexto, TComponent* ARoot, const TReadOptions& AOpcoes) {
    bool Ascii = true;
    for (const QChar C : ATexto) {
        if (C.unicode() >= 0x80) {
            Ascii = false;
            break;
        }
    }
    // "Ação" becomes EF BB BF 41 C3 A7 C3 A3 6F; for pure ASCII, Latin-1 gives the same bytes as
    // UTF-8, and no mark is added.
    TBytesStream Stream(Ascii ? ATexto.toLatin1() : Utf8Mark + ATexto.toUtf8());
    return LerComponente(Stream, ARoot, AOpcoes);
}

TComponent* LerComponenteArquivo(const QString& ANomeArquivo, const TReadOptions& AOpcoes) {
    TFileStream Stream(ANomeArquivo, fmOpenRead | fmShareDenyWrite);
    return LerComponente(Stream, nullptr, AOpcoes);
}

void GravarComponenteStream(TComponent* AComponente, TStream& AStream, TComponent* AAncestral) {
    const Int64 Start = AStream.Position();
    TMemoryStream Binary;
    rtl::WriteComponent(Binary, AComponente, AAncestral);
    // Writing left the position at the end; the converter has to read from the start.
    Binary.SetPosition(0);
    rtl::ObjectBinaryToText(Binary, AStream);
    AStream.SetPosition(Start);
}

QString ComponenteParaTexto(TComponent* AComponente, TComponent* AAncestral) {
    const QByteArray Bytes = TextBytes(AComponente, AAncestral);
    // Undoes the encoding of LerComponenteTexto: the three mark bytes are skipped and the rest
    // decoded as UTF-8.
    if (Bytes.startsWith(Utf8Mark)) {
        return QString::fromUtf8(Bytes.constData() + Utf8Mark.size(), Bytes.size() - Utf8Mark.size());
    }
    return QString::fromLatin1(Bytes);
}

void GravarComponenteArquivo(TComponent* AComponente, const QString& ANomeArquivo, TComponent* AAncestral) {
    // Must outlive the GravarComponenteStream call below, which reads it through AAncestral.
    std::unique_ptr<TComponent> Fresh;
    if (AAncestral == nullptr) {
        Fresh = FreshInstance(AComponente);
        AAncestral = Fresh.get();
    }
    // The text is made in memory first, so a component that cannot be written leaves an old file
    // untouched.
    TMemoryStream Text;
    GravarComponenteStream(AComponente, Text, AAncestral);
    TFileStream Stream(ANomeArquivo, fmCreate);
    Stream.CopyFrom(Text, 0);
}

QString LerArquivoComoTexto(const QString& ANomeArquivo) {
    TFileStream File(ANomeArquivo, fmOpenRead | fmShareDenyWrite);
    TBytesStream Text;
    if (rtl::TestStreamFormat(File) == rtl::sofBinary) {
        rtl::ObjectBinaryToText(File, Text);
    } else {
        Text.CopyFrom(File, 0);
    }
    return rtl::codepage::Decode(Text.Bytes());
}

QString PegarNomeClasse(const QString& ATexto) {
    const qsizetype Blank = ATexto.indexOf(u' ');
    if (Blank < 0) {
        return QString();
    }
    const QString First = ATexto.left(Blank);
    if (First.compare(QStringLiteral("object"), Qt::CaseInsensitive) != 0 &&
        First.compare(QStringLiteral("inherited"), Qt::CaseInsensitive) != 0) {
        return QString();
    }
    const qsizetype Break = ATexto.indexOf(QStringLiteral("\r\n"));
    if (Break < 0) {
        return QString();
    }
    // "object Form1: TForm1" before the CR LF has Blank 6 and Break 20, so Rest is the 13
    // characters "Form1: TForm1". Break cannot lie before Blank, as the first word has already
    // matched a keyword.
    const QString Rest = ATexto.mid(Blank + 1, Break - Blank - 1);
    const qsizetype Colon = Rest.indexOf(u':');
    // Skips the colon and the blank after it: Colon is 5 in "Form1: TForm1", and the text from 7
    // is "TForm1". An unnamed object has no colon, and Rest is the class itself.
    return Colon >= 0 ? Rest.mid(Colon + 2) : Rest;
}

}  // namespace nUtilObjectText
