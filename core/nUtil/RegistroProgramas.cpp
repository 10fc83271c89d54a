/*
 * Builds and publishes the table that maps upper-cased program file names to products and modules.
 * CriarRegistroProgramas fills a private object with the built-in rows, adds those of the deployed
 * text file, and only then puts it in RegistroAtual. From there it is shared as const, so readers
 * search it without a lock; RegistroLock protects just the pointer. Each row of the file is
 * validated before it is added, and the first bad one stops the load with an exception.
 */
#include "core/nUtil/RegistroProgramas.h"

#include <QByteArray>
#include <QFileInfo>
#include <QStringList>
#include <mutex>

#include "platform/classes/Stream.h"
#include "platform/os/Process.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/StrUtils.h"

namespace {

constexpr Int64 TamanhoMaximoTabela = 1024 * 1024;

// The rows of this system's two programs: the viewer serves the base product alone; the
// launcher is registered for three products and two modules. The product and module names
// other than "Tarnex" follow the suite's tables in core/nTipos.cpp.
const char* const LinhasPadrao[] = {
    "LORVIK|Tarnex|",
    "PEMTOR|Tarnex;Produto01;Produto02|Modulo000;Modulo001",
};

std::mutex RegistroLock;
std::shared_ptr<const TnRegistroProgramas> RegistroAtual;

// Product and module identifiers are enumeration member names without their prefix.
bool EhIdentificador(const QString& S) {
    if (S.isEmpty())
        return false;
    for (const QChar C : S) {
        const char16_t U = C.unicode();
        const bool Valido =
            (U >= u'A' && U <= u'Z') || (U >= u'a' && U <= u'z') || (U >= u'0' && U <= u'9') || U == u'_';
        if (!Valido)
            return false;
    }
    return true;
}

// Empty when the list is valid, otherwise what is wrong with it.
QString ValidarLista(const QString& Lista, const QString& Oque, bool PodeSerVazia) {
    if (Lista.isEmpty())
        return PodeSerVazia ? QString() : QStringLiteral("lista de %1 vazia").arg(Oque);
    // Split keeps empty items, so "A;;B" and a trailing ";" are rejected, and so is a blank after
    // a separator, as in "A; B".
    for (const QString& Item : Lista.split(u';')) {
        if (!EhIdentificador(Item))
            return QStringLiteral("%1 inválido \"%2\" em \"%3\"").arg(Oque, Item, Lista);
    }
    return QString();
}

QString Problema(const QString& Arquivo, int Linha, const QString& Texto) {
    return QStringLiteral("Registro de programas \"%1\", linha %2: %3.").arg(Arquivo).arg(Linha).arg(Texto);
}

}  // namespace

void TnRegistroProgramas::Adicionar(const QString& NomeArquivo, const QString& Produto,
                                    const QString& Modulos) {
    const QString Chave = rtl::UpperCase(NomeArquivo);
    // emplace would silently keep the first entry, so a duplicate is looked for beforehand.
    if (FEntradas.count(Chave) != 0)
        throw EnRegistroProgramas(
            QStringLiteral("Registro de programas: \"%1\" registrado duas vezes.").arg(Chave));
    FEntradas.emplace(Chave, std::make_unique<TnArquivoInfo>(Produto, Modulos));
}

// Rows before a bad one have already been added when the exception leaves, so the object should
// then be discarded, as CriarRegistroProgramas does.
void TnRegistroProgramas::CarregarArquivo(const QString& Arquivo) {
    if (!QFileInfo(Arquivo).isFile())
        return;
    QByteArray Bytes;
    {
        TFileStream Stream(Arquivo, fmOpenRead | fmShareDenyWrite);
        const Int64 Tamanho = Stream.Size();
        if (Tamanho > TamanhoMaximoTabela) {
            throw EnRegistroProgramas(
                QStringLiteral("Registro de programas \"%1\": o arquivo tem %2 bytes, mais que "
                               "o máximo de %3.")
                    .arg(Arquivo)
                    .arg(Tamanho)
                    .arg(TamanhoMaximoTabela));
        }
        Bytes.resize(static_cast<qsizetype>(Tamanho));
        // The second resize cuts the buffer to the bytes really read, so a short read leaves no
        // filler to be parsed.
        Bytes.resize(static_cast<qsizetype>(Stream.Read(Bytes.data(), Tamanho)));
    }
    // A UTF-8 byte order mark would otherwise become part of the first line, spoiling its name or
    // hiding its "#".
    if (Bytes.startsWith("\xEF\xBB\xBF"))
        Bytes.remove(0, 3);
    const QStringList Linhas = rtl::codepage::Decode(Bytes).split(u'\n');
    // Holds only rows of this file, which tells a repeated line from a clash with an entry added
    // earlier.
    std::unordered_map<QString, int> LinhaDe;
    for (int I = 0; I < Linhas.size(); ++I) {
        // Blank and comment lines count too, so the number matches what a text editor shows.
        const int Numero = I + 1;
        QString Linha = Linhas[I];
        if (Linha.endsWith(u'\r'))
            Linha.chop(1);
        Linha = rtl::Trim(Linha);
        if (Linha.isEmpty() || Linha.startsWith(u'#'))
            continue;
        // Both bars are required even without modules: "X|A|" gives three fields, the last empty,
        // while "X|A" gives two and is refused.
        const QStringList Campos = Linha.split(u'|');
        if (Campos.size() != 3)
            throw EnRegistroProgramas(
                Problema(Arquivo, Numero, QStringLiteral("esperado ARQUIVO|PRODUTOS|MODULOS")));
        const QString Nome = rtl::Trim(Campos[0]);
        const QString Produtos = rtl::Trim(Campos[1]);
        const QString Modulos = rtl::Trim(Campos[2]);
        if (Nome.isEmpty())
            throw EnRegistroProgramas(Problema(Arquivo, Numero, QStringLiteral("nome de arquivo vazio")));
        // Product lookups use the bare file name, so a row with a folder could not match.
        if (Nome.contains(u'/') || Nome.contains(u'\\') || Nome.contains(u';'))
            throw EnRegistroProgramas(Problema(
                Arquivo, Numero, QStringLiteral("nome de arquivo inválido \"%1\" (sem pasta)").arg(Nome)));
        QString Erro = ValidarLista(Produtos, QStringLiteral("produto"), false);
        if (Erro.isEmpty())
            Erro = ValidarLista(Modulos, QStringLiteral("módulo"), true);
        if (!Erro.isEmpty())
            throw EnRegistroProgramas(Problema(Arquivo, Numero, Erro));
        const QString Chave = rtl::UpperCase(Nome);
        if (FEntradas.count(Chave) != 0) {
            const auto Anterior = LinhaDe.find(Chave);
            const QString Onde = Anterior == LinhaDe.end()
                                     ? QStringLiteral("já registrado pelo programa")
                                     : QStringLiteral("já registrado na linha %1").arg(Anterior->second);
            throw EnRegistroProgramas(
                Problema(Arquivo, Numero, QStringLiteral("\"%1\" %2").arg(Chave, Onde)));
        }
        FEntradas.emplace(Chave, std::make_unique<TnArquivoInfo>(Produtos, Modulos));
        LinhaDe.emplace(Chave, Numero);
    }
}

std::optional<TnArquivoInfo> TnRegistroProgramas::Procurar(const QString& NomeArquivo) const {
    const auto It = FEntradas.find(rtl::UpperCase(NomeArquivo));
    if (It == FEntradas.end())
        return std::nullopt;
    // Returns a copy, so the result may outlive the registry.
    return *It->second;
}

namespace nUtil {

QString NomeArquivoRegistroProgramas() {
    return QStringLiteral("RegistroProgramas.txt");
}

void CriarRegistroProgramas() {
    auto Registro = std::make_shared<TnRegistroProgramas>();
    for (const char* Linha : LinhasPadrao) {
        const QStringList Campos = QString::fromLatin1(Linha).split(u'|');
        Registro->Adicionar(Campos[0], Campos[1], Campos[2]);
    }
    // Loaded after the built-in rows: a file row with a built-in name is an error, not an
    // override.
    Registro->CarregarArquivo(rtl::IncludeTrailingPathDelimiter(rtl::ProgramFolder()) +
                              NomeArquivoRegistroProgramas());
    // An exception above skips this step, leaving whatever pointer was published before.
    std::lock_guard Guard(RegistroLock);
    RegistroAtual = std::move(Registro);
}

void LiberarRegistroProgramas() {
    // Declared before the guard so that it is destroyed after the unlock: if this was the last
    // reference, the registry is freed outside the lock.
    std::shared_ptr<const TnRegistroProgramas> Antigo;
    std::lock_guard Guard(RegistroLock);
    Antigo.swap(RegistroAtual);
}

std::shared_ptr<const TnRegistroProgramas> RegistroProgramas() {
    std::lock_guard Guard(RegistroLock);
    return RegistroAtual;
}

}  // namespace nUtil
