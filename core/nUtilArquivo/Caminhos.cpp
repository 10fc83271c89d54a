/*
 * Builds, compares and cleans paths, looks for a file mentioned in a message, and runs the file
 * and folder dialogs. The path functions work on strings alone, except that the user-folder one
 * creates its folder and the search in a message looks at the disk. That search cuts candidate
 * names out of the text and hands each to one shared check, which accepts an exact name or a file
 * starting with it. The dialog functions fill a request, pass it to the interaction service and
 * change the caller's variable according to the answer. No state is kept between calls.
 */
#include "core/nUtilArquivo/Caminhos.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "core/U_Funcoes.h"
#include "core/nUtil/Produto.h"
#include "core/nUtilConfig.h"
#include "core/nUtilMini/Formatacao.h"
#include "platform/classes/StringList.h"
#include "platform/os/Process.h"
#include "platform/os/UserInteraction.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"

namespace nUtilArquivoMini {

QString PegarDirTempWindows() {
    QString Pasta = qEnvironmentVariable("TEMP");
    if (Pasta.isEmpty())
        Pasta = qEnvironmentVariable("TMPDIR");
    if (Pasta.isEmpty())
        Pasta = rtl::ProgramFolder();
    return rtl::IncludeTrailingPathDelimiter(Pasta);
}

}  // namespace nUtilArquivoMini

namespace nUtilArquivo {

namespace {

// A file or folder of that name exists; a name holding a character 0 names nothing.
bool Existe(const QString& Nome) {
    // A symbolic link whose target is missing counts as absent here.
    return !Nome.isEmpty() && !Nome.contains(QChar(0)) && QFileInfo::exists(Nome);
}

// The candidate when it exists, else the newest file of its folder whose name starts with its
// name part (not searched when that part holds a ";").
QString Checar(const QString& Candidato) {
    if (Candidato.isEmpty() || Candidato.contains(QChar(0)))
        return QString();
    if (Existe(Candidato))
        return Candidato;
    // With "/tmp/rel" the folder is "/tmp/" and the mask "rel*"; without a "/" the folder is empty
    // and the whole candidate is the name. A candidate ending in "/" gives the mask "*", but gets
    // here only when that folder does not exist.
    const qsizetype Barra = Candidato.lastIndexOf(u'/');
    const QString Pasta = Candidato.left(Barra + 1);
    const QString Nome = Candidato.mid(Barra + 1);
    // A ";" would split the name into several masks, one of which might take any file.
    if (Nome.contains(u';'))
        return QString();
    return U_Funcoes::FindFileInDirPrimeiro(Pasta, Nome + u'*', QString());
}

// Without a blank, lastIndexOf gives -1 and the whole text is returned.
QString UltimaPalavra(const QString& S) {
    return S.mid(S.lastIndexOf(u' ') + 1);
}

}  // namespace

QString PegarDirUsuario() {
    if (!nUtilConfig::nConfig().EhTSPlus())
        return rtl::IncludeTrailingPathDelimiter(rtl::ProgramFolder());
    QString Documentos = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (Documentos.isEmpty())
        Documentos = QDir::homePath() + QStringLiteral("/Documents");
    // absolutePath drops the last component, so "/home/u/Documents" gives "/home/u" and the new
    // folder lies beside Documents, not inside it.
    const QString Pasta =
        rtl::IncludeTrailingPathDelimiter(QFileInfo(Documentos).absolutePath()) + QStringLiteral("Tarnex/");
    QDir().mkpath(Pasta);
    return Pasta;
}

QString PegarCaminhoRelativo(const QString& Base, const QString& Path) {
    QString Pasta = Base;
    Pasta.replace(u'\\', u'/');
    // The trailing "/" makes the match end at a folder boundary: base "/prog" must not match
    // "/program/a.txt".
    Pasta = rtl::IncludeTrailingPathDelimiter(Pasta);
    QString Caminho = Path;
    Caminho.replace(u'\\', u'/');
    if (!Pasta.isEmpty() && rtl::AnsiUpperCase(Caminho).startsWith(rtl::AnsiUpperCase(Pasta)))
        return Caminho.mid(Pasta.size());
    // The original is returned, not the converted copy, so a path outside the base keeps its "\"
    // characters.
    return Path;
}

QString NomeArquivoCompleto(const QString& Base, const QString& _AFileName) {
    if (_AFileName.isEmpty())
        throw Exception(QStringLiteral("NomeArquivoCompleto: O parametro '_AFileName' não pode nulo."));
    // This test comes before the "\" conversion so that drive and network names go back exactly as
    // given.
    if ((_AFileName.size() >= 2 && _AFileName[1] == u':') || _AFileName.startsWith(QStringLiteral("\\\\")))
        return _AFileName;
    QString Nome = _AFileName;
    Nome.replace(u'\\', u'/');
    // Tested after the conversion, so "\dir\a.txt" also counts as absolute and comes back as
    // "/dir/a.txt".
    if (Nome.startsWith(u'/'))
        return Nome;
    QString Pasta = Base.isEmpty() ? QDir::currentPath() : Base;
    Pasta.replace(u'\\', u'/');
    return rtl::IncludeTrailingPathDelimiter(Pasta) + Nome;
}

QString NomeArquivoValido(const QString& Texto) {
    QString S = Texto;
    // These replacements are one for one, so "a: b/c" becomes "a__b_c". They run before
    // LimparTexto, so that separators leave a visible "_" in the name.
    S.replace(u':', u'_');
    S.replace(u' ', u'_');
    S.replace(QChar(0xBA), u'o');
    S.replace(QChar(0xAA), u'a');
    S.replace(u'/', u'_');
    S.replace(u'|', u'_');
    nUtilMini::LimparTexto(S, true, false, false);
    return S;
}

QString TrocarNulosPorEspaco(const QString& Texto) {
    QString S = Texto;
    S.replace(QChar(0), u' ');
    return S;
}

// Tries candidates in a fixed order and returns the first one Checar accepts: the whole text, a
// drive name around the last ":", a POSIX name, then a network name. Changing the order can change
// which file is found when a message fits several forms.
QString PegarArquivoDoTexto(const QString& Texto) {
    QString Result = Checar(Texto);
    if (!Result.isEmpty())
        return Result;
    // P counts from 1 and is 0 without a ":". In "Erro em C:/x/a.txt" it is 10, so Cabeca is "Erro
    // em C" and Cauda "/x/a.txt"; the last word "C" has one letter, and "C:/x/a.txt" is tried.
    const Integer P = rtl::LastDelimiter(QStringLiteral(":"), Texto);
    const QString Cabeca = rtl::Copy(Texto, 1, P - 1);
    const QString Cauda = rtl::Copy(Texto, P + 1, Texto.size());
    if (P > 0) {
        const QString Palavra = UltimaPalavra(Cabeca);
        if (Palavra.size() == 1) {
            Result = Checar(Palavra + u':' + Cauda);
            if (!Result.isEmpty())
                return Result;
        }
        // Covers a drive letter glued to an earlier ":": in "Erro:C:/x" the last word is "Erro:C",
        // too long for a drive, but the part after its ":" is "C".
        const QString Parte = Cabeca.mid(Cabeca.lastIndexOf(u':') + 1);
        if (Parte.size() == 1) {
            Result = Checar(Parte + u':' + Cauda);
            if (!Result.isEmpty())
                return Result;
        }
    }
    for (qsizetype I = 0; I < Texto.size(); ++I) {
        if (Texto[I] == u'/' && (I == 0 || Texto[I - 1] == u' ')) {
            const QString Resto = Texto.mid(I);
            // The longest reading goes first because names may hold blanks. For "Falha em
            // /tmp/a.txt ao ler" it tries "/tmp/a.txt ao ler", then "/tmp/a.txt".
            Result = Checar(Resto);
            if (Result.isEmpty() && Resto.contains(u' '))
                Result = Checar(Resto.left(Resto.indexOf(u' ')));
            if (!Result.isEmpty())
                return Result;
            // Only the first word starting with "/" is tried; later ones are ignored.
            break;
        }
    }
    const qsizetype Rede = Texto.indexOf(QStringLiteral("\\\\"));
    if (Rede >= 0)
        return Checar(QStringLiteral("\\\\") + Texto.mid(Rede + 2));
    return QString();
}

QString PegarArquivoLogConvBase() {
    return rtl::IncludeTrailingPathDelimiter(rtl::ProgramFolder()) + QStringLiteral("LogConvBase") +
           nUtil::PegarNomeProduto() + QStringLiteral(".txt");
}

bool SelecionarArquivo(QString& Arquivo, const QString& Filtro, const QString& ExtensaoPadrao,
                       const QString& Titulo, const QString& PastaInicial, bool Salvar) {
    TFileRequest Pedido;
    Pedido.Save = Salvar;
    Pedido.Title = Titulo;
    Pedido.Filter = Filtro;
    Pedido.DefaultExt = ExtensaoPadrao;
    Pedido.InitialDir = PastaInicial;
    // The caller's current value is the name proposed in the dialog, so Arquivo is both input and
    // output.
    Pedido.FileName = Arquivo;
    Pedido.OverwritePrompt = Salvar;
    const auto Escolha = rtl::Interaction().SelectFiles(Pedido);
    if (!Escolha || Escolha->Files.isEmpty())
        return false;
    Arquivo = Escolha->FileName();
    return true;
}

bool SelecionarArquivos(TStrings& Arquivos, const QString& Filtro, const QString& ExtensaoPadrao,
                        const QString& Titulo, const QString& PastaInicial, bool /*Salvar*/) {
    TFileRequest Pedido;
    Pedido.Title = Titulo;
    Pedido.Filter = Filtro;
    Pedido.DefaultExt = ExtensaoPadrao;
    Pedido.InitialDir = PastaInicial;
    Pedido.MultiSelect = true;
    const auto Escolha = rtl::Interaction().SelectFiles(Pedido);
    // Cleared only once the dialog has returned, but before the answer is checked, so a cancelled
    // selection still loses the old list.
    Arquivos.Clear();
    if (!Escolha || Escolha->Files.isEmpty())
        return false;
    Arquivos.AddStrings(Escolha->Files);
    return true;
}

bool SelecionarDiretorio(const QString& Caption, const QString& Raiz, QString& Pasta) {
    TFolderRequest Pedido;
    Pedido.Caption = Caption;
    // Raiz is just a fallback starting point; it does not limit which folder may be chosen.
    Pedido.InitialDir = Pasta.isEmpty() ? Raiz : Pasta;
    const auto Escolha = rtl::Interaction().SelectFolder(Pedido);
    if (!Escolha)
        return false;
    Pasta = *Escolha;
    return true;
}

}  // namespace nUtilArquivo
