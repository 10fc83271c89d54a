/*
 * Turns a help topic, or one derived from a component, into a page path inside the configured
 * folder and hands it as a file URL to an opener. The folder and the opener are process-wide state
 * behind one mutex. The folder must be set before a topic is opened, or AbrirAjuda throws.
 */
#include "core/nUtilHelp.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <mutex>

#include "platform/classes/Component.h"
#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"

namespace nUtilHelp {

namespace {

std::mutex EstadoLock;
QString ArquivoAjudaDefinido;
TAbridorUrl AbridorDefinido;

bool AbrirComDesktop(const QUrl& Url) {
    return QProcess::startDetached(QStringLiteral("xdg-open"), {Url.toString(QUrl::FullyEncoded)});
}

}  // namespace

QString PaginaAjuda(const QString& Topico) {
    QString Pagina = Topico;
    const qsizetype Ponto = Topico.lastIndexOf(u'.');
    // A dot followed by a slash belongs to a folder name, not an extension: "v1.2/intro" loses
    // nothing here and ends as "v1_2/intro.html".
    if (Ponto >= 0 && Topico.indexOf(u'/', Ponto) < 0 && Topico.indexOf(u'\\', Ponto) < 0)
        Pagina.remove(Topico.mid(Ponto));
    Pagina.replace(u'.', u'_');
    return Pagina + QStringLiteral(".html");
}

QString ArquivoAjuda() {
    std::lock_guard Guard(EstadoLock);
    return ArquivoAjudaDefinido;
}

void DefinirArquivoAjuda(const QString& Arquivo) {
    std::lock_guard Guard(EstadoLock);
    ArquivoAjudaDefinido = Arquivo;
}

TAbridorUrl DefinirAbridorUrl(TAbridorUrl Abridor) {
    std::lock_guard Guard(EstadoLock);
    // After the swap the by-value parameter holds the previous opener, which is what gets
    // returned.
    std::swap(AbridorDefinido, Abridor);
    return Abridor;
}

bool AbrirUrl(const QUrl& Url) {
    TAbridorUrl Abridor;
    {
        std::lock_guard Guard(EstadoLock);
        // Copied so the call runs outside the non-recursive mutex; an opener may then call
        // DefinirAbridorUrl without deadlocking.
        Abridor = AbridorDefinido;
    }
    return Abridor ? Abridor(Url) : AbrirComDesktop(Url);
}

void ReiniciarAjuda() {
    std::lock_guard Guard(EstadoLock);
    ArquivoAjudaDefinido.clear();
    AbridorDefinido = nullptr;
}

}  // namespace nUtilHelp

namespace nUtilArquivoMini {

void AbrirAjuda(const QString& Topico) {
    const QString Arquivo = nUtilHelp::ArquivoAjuda();
    if (Arquivo.isEmpty() || !QFileInfo::exists(Arquivo))
        throw Exception(QStringLiteral("Arquivo de ajuda não encontrado!"));
    nUtilHelp::AbrirUrl(QUrl::fromLocalFile(QDir(Arquivo).absoluteFilePath(nUtilHelp::PaginaAjuda(Topico))));
}

void AbrirAjudaComponente(const TComponent* Componente) {
    if (Componente == nullptr)
        return;
    QString Topico;
    if (rtl::IsPublishedProp(Componente, QStringLiteral("HelpKeyword")))
        Topico = rtl::VarToStr(rtl::GetPropValue(Componente, QStringLiteral("HelpKeyword")));
    if (Topico.isEmpty())
        Topico = Componente->Name();
    if (Topico.isEmpty())
        return;
    // PaginaAjuda strips the last extension, so a component named "Form1" passes as "Form1.htm"
    // and opens "Form1.html".
    if (!Topico.contains(QStringLiteral(".htm")))
        Topico += QStringLiteral(".htm");
    AbrirAjuda(Topico);
}

}  // namespace nUtilArquivoMini
