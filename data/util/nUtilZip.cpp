/*
 * Packs the rest of one stream as a zip entry and extracts such an entry again. Both directions
 * pass the password and the entry name through the same two resolvers, so equal arguments lead to
 * the same key and name while the installation's setting stays the same. The default password is
 * read again at each use and not kept.
 */
#include "data/util/nUtilZip.h"

#include <QFile>

#include "platform/classes/Stream.h"
#include "platform/classes/Zip.h"
#include "platform/os/Process.h"
#include "platform/rtl/CodePage.h"

namespace nUtilZip {

namespace {

const QString EntradaPadrao = QStringLiteral("trelmo");
constexpr qsizetype TamanhoSenhaPadrao = 2;

// An empty text passes, so the callers deal with emptiness or length themselves.
bool NaPagina(const QString& Texto) {
    for (const QChar C : Texto) {
        if (!rtl::codepage::InPage(C.unicode())) {
            return false;
        }
    }
    return true;
}

QByteArray SenhaPadrao() {
    QString Senha = qEnvironmentVariable("TARNEX_SENHA_ZIP");
    QString Origem = QStringLiteral("TARNEX_SENHA_ZIP");
    if (Senha.isEmpty()) {
        // Origem follows the source tried last, so the message about an invalid value names the
        // place to correct. A file that does not open leaves Senha empty and leads to the "not
        // configured" error.
        Origem = rtl::IncludeTrailingPathDelimiter(rtl::ProgramFolder()) + QStringLiteral("senha.zip");
        QFile F(Origem);
        if (F.open(QIODevice::ReadOnly)) {
            // The content is not trimmed: two characters followed by CR LF decode to four and are
            // refused by the length check.
            Senha = rtl::codepage::Decode(F.read(64));
        }
    }
    if (Senha.isEmpty()) {
        throw EZipError(QStringLiteral("Senha padrão de compactação não configurada."));
    }
    if (Senha.size() != TamanhoSenhaPadrao || !NaPagina(Senha)) {
        throw EZipError(QStringLiteral("Senha padrão de compactação inválida em %1: são necessários %2 caracteres "
                                       "da página Windows-1252.")
                            .arg(Origem)
                            .arg(TamanhoSenhaPadrao));
    }
    return rtl::codepage::Encode(Senha);
}

QString NomeEfetivo(const QString& NomeEntrada) {
    return NomeEntrada.isEmpty() ? EntradaPadrao : NomeEntrada;
}

QByteArray SenhaEfetiva(const QString& Senha) {
    if (Senha == QLatin1String("~")) {
        return QByteArray();
    }
    if (Senha.isEmpty()) {
        return SenhaPadrao();
    }
    if (!NaPagina(Senha)) {
        throw EZipError(QStringLiteral("Senha de compactação com caractere fora da página Windows-1252."));
    }
    return rtl::codepage::Encode(Senha);
}

}  // namespace

void CompactarStream(TStream& Origem, TStream& Destino, const QString& Senha, const QString& NomeEntrada) {
    // Resolved first, so a missing or invalid password throws before Origem is read.
    const QByteArray Chave = SenhaEfetiva(Senha);
    // Takes what remains from the current position: size 100 at position 30 gives 70 bytes. A
    // position past the end would give a negative size, hence the floor of 0.
    QByteArray Dados(qsizetype(std::max<Int64>(0, Origem.Size() - Origem.Position())), Qt::Uninitialized);
    Origem.ReadBuffer(Dados.data(), Dados.size());
    TZipWriter Zip;
    Zip.Add(NomeEfetivo(NomeEntrada), Dados, Chave);
    Zip.SaveToStream(Destino);
}

void DescompactarStream(TStream& Origem, TStream& Destino, const QString& Senha, const QString& NomeEntrada) {
    const Int64 Inicio = Origem.Position();
    // Declared before the reader, so it is destroyed after it and puts Origem back on return and
    // on exception alike.
    struct TRestaurar {
        TStream& S;
        Int64 Posicao;
        ~TRestaurar() { S.SetPosition(Posicao); }
    } Restaurar{Origem, Inicio};

    TZipReader Zip(Origem);
    const QByteArray Chave = SenhaEfetiva(Senha);
    const QString Nome = NomeEfetivo(NomeEntrada);
    int Indice = Zip.IndexOf(Nome);
    if (Indice < 0) {
        Indice = Zip.IndexOf(Nome + QLatin1Char('/'));
    }
    if (Indice < 0) {
        throw EZipError(QStringLiteral("Entrada \"%1\" não encontrada no arquivo zip.").arg(Nome));
    }
    Zip.ExtractTo(Indice, Destino, Chave);
}

}  // namespace nUtilZip
