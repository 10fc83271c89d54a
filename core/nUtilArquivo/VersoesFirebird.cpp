/*
 * Reads the versions of client and message files, finds the versioned copy nearest to a wanted
 * version, and puts one file in the place of another. A replacement first checks where the target
 * lies, backs it up under its own version and copies the source over it; only when that copy fails
 * is the target renamed aside and the copy tried again. The copy and rename helpers report
 * failures as errno values instead of raising, so the replacement can pick its next step from the
 * code. A file's version sidecar is carried along when the file is copied or moved.
 */
#include "core/nUtilArquivo/VersoesFirebird.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "core/U_Funcoes.h"
#include "core/nUtil/Datas.h"
#include "core/nUtilArquivo/Arquivos.h"
#include "core/nUtilMini/Textos.h"
#include "platform/classes/IniFile.h"
#include "platform/classes/StringList.h"
#include "platform/os/Process.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"

namespace {

// A larger sidecar counts as having no version and is not parsed at all.
constexpr qint64 TamanhoMaximoVersionInfo = 64 * 1024;
const QString ExtensaoVersionInfo = QStringLiteral(".versioninfo");

// Gives -1 for a bare name, so the "+ 1" in the two callers below yields an empty folder and the
// whole name.
qsizetype UltimoDelimitador(const QString& Arquivo) {
    return std::max(Arquivo.lastIndexOf(u'/'), Arquivo.lastIndexOf(u'\\'));
}

// The folder part with its delimiter ("" for a bare name), the name part, and the extension of
// the name part from its last "." on ("" without one).
QString PastaDe(const QString& Arquivo) {
    return Arquivo.left(UltimoDelimitador(Arquivo) + 1);
}
QString NomeDe(const QString& Arquivo) {
    return Arquivo.mid(UltimoDelimitador(Arquivo) + 1);
}
QString ExtensaoDe(const QString& Arquivo) {
    const QString Nome = NomeDe(Arquivo);
    const qsizetype Ponto = Nome.lastIndexOf(u'.');
    return Ponto < 0 ? QString() : Nome.mid(Ponto);
}
// "fbclient.dll" with "_2.5.9.dll" becomes "fbclient_2.5.9.dll"; a name without extension just
// gets the text appended, since nothing is cut off.
QString TrocarExtensao(const QString& Arquivo, const QString& Extensao) {
    return Arquivo.left(Arquivo.size() - ExtensaoDe(Arquivo).size()) + Extensao;
}

// ---- Version readers -----------------------------------------------------------------------

struct TVersaoMsg {
    // The fifth byte after decoding, not the raw byte, so a code may exceed 255, as 8364 does.
    char16_t Caracter;
    const char* Versao;
    bool Curta;  // also in the short table
};
constexpr TVersaoMsg VersoesMsg[] = {
    {172, "1.5", true},   {208, "2.0", true},    {339, "2.1.0", true}, {212, "2.1.2", true},
    {200, "2.1.3", true}, {244, "2.5.0", true},  {60, "2.5.1", true},  {4, "2.5.2", true},
    {176, "2.5.5", true}, {192, "3.0.0", false}, {12, "3.0.2", false}, {8364, "3.0.4", false},
};

// Byte 192 shows the effect of SoCurta: the full table gives "3.0.0", while the short one skips
// that row and falls through to the unknown case.
QString VersaoMsg(const QString& Arquivo, bool SoCurta) {
    QFile Arq(Arquivo);
    if (!Arq.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray Inicio = Arq.read(8);
    // Eight bytes are asked for, but five are enough, because only index 4 is used.
    if (Inicio.size() < 5)
        return QString();
    const auto Byte = static_cast<unsigned char>(Inicio[4]);
    char16_t Caracter = rtl::codepage::ToChar(Byte);
    // The five bytes Windows-1252 leaves undefined keep their own value, as Windows decodes them.
    if (Caracter == u'?' && Byte != '?')
        Caracter = Byte;
    for (const TVersaoMsg& V : VersoesMsg) {
        if (V.Caracter == Caracter && (V.Curta || !SoCurta))
            return QString::fromLatin1(V.Versao);
    }
    // Unknown codes are padded to two digits, so 10 gives "0A"; a code above 255 simply takes more
    // digits.
    if (nUtil::EhModoTeste())
        return QStringLiteral("%1").arg(unsigned(Caracter), 2, 16, QLatin1Char('0')).toUpper();
    return QString();
}

// ---- Replacing a file ----------------------------------------------------------------------

const QString Rotina = QStringLiteral("RenomearArqVerAproximada");

QByteArray Caminho(const QString& Arquivo) {
    return QFile::encodeName(Arquivo);
}

// Copies De over Para through a temporary file beside Para renamed over it, so that a program
// still using the old file keeps its copy; 0 or the errno of the failure.
int CopiarSobre(const QString& De, const QString& Para) {
    const QByteArray Origem = Caminho(De);
    const QByteArray Destino = Caminho(Para);
    // The system calls stop at a zero byte, so a name containing one would address another,
    // shorter path.
    if (Origem.contains('\0') || Destino.contains('\0'))
        return EINVAL;
    const int Entrada = ::open(Origem.constData(), O_RDONLY | O_CLOEXEC);
    if (Entrada < 0)
        return errno;
    // The check is made on the open descriptor, so the file examined is the one read. A folder
    // also opens for reading, hence the separate EISDIR.
    struct stat Info {};
    const int ErroInfo = ::fstat(Entrada, &Info) != 0 ? errno
                         : S_ISREG(Info.st_mode)      ? 0
                         : S_ISDIR(Info.st_mode)      ? EISDIR
                                                      : EINVAL;
    if (ErroInfo != 0) {
        ::close(Entrada);
        return ErroInfo;
    }
    // The temporary must lie in the target's folder because rename works only within one file
    // system. For "/p/a.dll" it is "/p/.a.dll." plus six characters, which mkostemp writes into
    // this buffer in place.
    QByteArray Temporario = Caminho(PastaDe(Para) + u'.' + NomeDe(Para)) + ".XXXXXX";
    const int Saida = ::mkostemp(Temporario.data(), O_CLOEXEC);
    if (Saida < 0) {
        // Saved before close, which may change errno.
        const int Erro = errno;
        ::close(Entrada);
        return Erro;
    }
    int Erro = 0;
    char Bloco[64 * 1024];
    for (;;) {
        const ssize_t Lidos = ::read(Entrada, Bloco, sizeof Bloco);
        if (Lidos < 0 && errno == EINTR)
            continue;
        if (Lidos <= 0) {
            Erro = Lidos < 0 ? errno : 0;
            break;
        }
        // write may take less than it was given, so the loop goes on from Feito until the block is
        // out. An EINTR leaves both Feito and Erro alone and so repeats the same piece.
        for (ssize_t Feito = 0; Feito < Lidos && Erro == 0;) {
            const ssize_t Escritos = ::write(Saida, Bloco + Feito, size_t(Lidos - Feito));
            if (Escritos < 0 && errno != EINTR)
                Erro = errno;
            else if (Escritos > 0)
                Feito += Escritos;
        }
        if (Erro != 0)
            break;
    }
    // mkostemp creates the file readable by its owner only; without this step other users would
    // lose access to the replaced file.
    if (Erro == 0 && ::fchmod(Saida, Info.st_mode & 07777) != 0)
        Erro = errno;
    // The contents must reach the disk before the rename, or a crash could leave the final name on
    // an incomplete file.
    if (Erro == 0 && ::fsync(Saida) != 0)
        Erro = errno;
    // close can report a delayed write error, which must stop the rename; an earlier error is
    // kept, being the cause.
    if (::close(Saida) != 0 && Erro == 0)
        Erro = errno;
    ::close(Entrada);
    if (Erro == 0 && ::rename(Temporario.constData(), Destino.constData()) != 0)
        Erro = errno;
    // Until the rename succeeds the destination is untouched, so dropping the temporary undoes
    // everything.
    if (Erro != 0)
        ::unlink(Temporario.constData());
    return Erro;
}

// The version sidecar follows its file: copied along, or removed when the source has none.
void CopiarVersionInfo(const QString& De, const QString& Para) {
    if (QFileInfo(De + ExtensaoVersionInfo).isFile())
        CopiarSobre(De + ExtensaoVersionInfo, Para + ExtensaoVersionInfo);
    else
        ::unlink(Caminho(Para + ExtensaoVersionInfo).constData());
}

// The sidecar is touched only once the file itself is in place, so a failed copy leaves the target
// with the version it had. Erro and the result speak for the main file alone.
bool CopiarComVersao(const QString& De, const QString& Para, int& Erro) {
    Erro = CopiarSobre(De, Para);
    if (Erro == 0)
        CopiarVersionInfo(De, Para);
    return Erro == 0;
}

// Renames without replacing an existing file (EEXIST then); 0 or the errno of the failure.
int RenomearSemSubstituir(const QString& De, const QString& Para) {
    const QByteArray Origem = Caminho(De);
    const QByteArray Destino = Caminho(Para);
    // The kernel checks and renames in one step, so a file created meanwhile is not lost.
    if (::renameat2(AT_FDCWD, Origem.constData(), AT_FDCWD, Destino.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // These two codes mean that the flag or the call is not supported; other errors are final.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the flag: check first.
    struct stat Info {};
    // lstat does not follow links, so a link pointing nowhere also counts as an existing name.
    if (::lstat(Destino.constData(), &Info) == 0)
        return EEXIST;
    return ::rename(Origem.constData(), Destino.constData()) == 0 ? 0 : errno;
}

// The result is ignored: a name that could not be removed shows up again as EEXIST in the rename
// that follows.
void Apagar(const QString& Arquivo) {
    ::unlink(Caminho(Arquivo).constData());
}

// The slash is added before comparing so that "/usr" holds "/usr/lib" but not "/usrlocal".
bool DentroDe(const QString& Caminho, const QString& Pasta) {
    return Caminho == Pasta || Caminho.startsWith(Pasta.endsWith(u'/') ? Pasta : Pasta + u'/');
}

// Only files of the program's own tree are replaced, never those of the system's folders.
bool AlvoPermitido(const QString& Alvo) {
    // Links and ".." are resolved first, so a folder linked into the program's tree is judged by
    // its real place. A folder that does not exist gives an empty path and is refused below.
    const QString Pasta = QDir(QFileInfo(Alvo).absolutePath()).canonicalPath();
    const QString Programa = QDir(rtl::ProgramFolder()).canonicalPath();
    if (Pasta.isEmpty() || Programa.isEmpty() || !DentroDe(Pasta, Programa))
        return false;
    static const char* const Sistema[] = {"/usr",    "/lib", "/lib32", "/lib64",
                                          "/libx32", "/bin", "/sbin",  "/etc"};
    // Still needed after the tree check, because the program itself may be installed under one of
    // these folders, for example in /usr/lib.
    for (const char* S : Sistema) {
        if (DentroDe(Pasta, QString::fromLatin1(S)))
            return false;
    }
    return true;
}

// An empty text is refused, which also rejects versions such as "2..5", whose middle part is
// empty.
bool SoNumeros(const QString& Texto) {
    return !Texto.isEmpty() &&
           std::all_of(Texto.begin(), Texto.end(), [](QChar C) { return C >= u'0' && C <= u'9'; });
}

// Compares two runs of digits as numbers, whatever their length.
int CompararNumeros(QStringView A, QStringView B) {
    // Keeps the last digit, so "000" becomes "0" and not an empty run. After this the longer run
    // is the larger number ("010" against "9" compares 10 with 9), and runs of equal length order
    // correctly as text.
    const auto SemZeros = [](QStringView N) {
        qsizetype I = 0;
        while (I + 1 < N.size() && N[I] == u'0')
            ++I;
        return N.sliced(I);
    };
    A = SemZeros(A);
    B = SemZeros(B);
    if (A.size() != B.size())
        return A.size() < B.size() ? -1 : 1;
    return A.compare(B);
}

// Orders dotted versions part by part as numbers ("2.5.10" after "2.5.9"); with equal leading
// parts the one with more parts is the newer.
int CompararVersoes(const QStringList& A, const QStringList& B) {
    for (qsizetype I = 0; I < std::min(A.size(), B.size()); ++I) {
        if (const int R = CompararNumeros(A[I], B[I]))
            return R;
    }
    return A.size() == B.size() ? 0 : A.size() < B.size() ? -1 : 1;
}

}  // namespace

namespace nUtilArquivoMini {

QString PegarVersaoArquivo(const QString& Arquivo) {
    const QString Sidecar = Arquivo + ExtensaoVersionInfo;
    const QFileInfo Info(Sidecar);
    if (Arquivo.isEmpty() || !Info.isFile() || Info.size() > TamanhoMaximoVersionInfo)
        return QString();
    QString Valor;
    try {
        const TMemIniFile Ini(Sidecar);
        Valor = Ini.ReadString(QStringLiteral("FixedFileInfo"), QStringLiteral("FileVersion"), QString())
                    .trimmed();
    } catch (const Exception&) {
        // An unreadable sidecar is treated like a missing one, so callers only have to test for an
        // empty version.
        return QString();
    }
    const QStringList Partes = Valor.split(u'.');
    if (Partes.size() != 4)
        return QString();
    QStringList Numeros;
    for (const QString& P : Partes) {
        bool Ok = false;
        const uint N = P.toUInt(&Ok);
        // The digit test refuses signs and spaces that a number conversion may tolerate; the limit
        // is that of a 16-bit field.
        if (!SoNumeros(P) || !Ok || N > 0xFFFF)
            return QString();
        Numeros << QString::number(N);
    }
    return Numeros.join(u'.');
}

QString PegarVersaoFirebirdMsg(const QString& Arquivo) {
    return VersaoMsg(Arquivo, true);
}

}  // namespace nUtilArquivoMini

namespace nUtilArquivo {

QString PegarVersaoFirebirdMsg(const QString& Arquivo) {
    return VersaoMsg(Arquivo, false);
}

QString PegarArquivoVersaoAproximada(const QString& Versao, const QString& Arquivo) {
    const QString Texto = Versao.trimmed();
    if (Texto.isEmpty() || Arquivo.isEmpty())
        return QString();
    const QStringList Partes = Texto.split(u'.');
    if (!std::all_of(Partes.begin(), Partes.end(), SoNumeros))
        return QString();
    const QString Pasta = PastaDe(Arquivo);
    const QString Extensao = ExtensaoDe(Arquivo);
    const QString Base = TrocarExtensao(NomeDe(Arquivo), QString());
    QString Aproximado;
    // Longest prefix first: "2.5.9.27139" tries that name, then 2.5.9, 2.5 and 2.
    for (qsizetype N = std::min<qsizetype>(4, Partes.size()); N >= 1; --N) {
        const QString Prefixo = Partes.mid(0, N).join(u'.');
        const QString Candidato = Pasta + Base + u'_' + Prefixo + Extensao;
        if (QFileInfo(Candidato).isFile())
            return Candidato;
        // An approximate copy found under a longer prefix is kept, but the loop goes on, because
        // an exact name of a shorter prefix still beats it. Asked for 2.5 with copies 2.5.10 and 2
        // present, the result is copy 2.
        if (!Aproximado.isEmpty())
            continue;
        // The mask is matched against bare names in the file's own folder; of the copies whose
        // version goes on from the prefix ("2.5" finds 2.5.9, not 2.50), the newest is taken.
        TStringList Achados;
        U_Funcoes::FindFileInDir(Pasta, Base + u'_' + Prefixo + u'*' + Extensao, QString(), &Achados, nullptr,
                                 false);
        QStringList MaisNova;
        for (Integer I = 0; I < Achados.Count(); ++I) {
            const QString Nome = NomeDe(Achados[I]);
            const qsizetype Inicio = Base.size() + 1;
            // Cuts the base, the underscore and the extension: "fbclient_2.5.9.dll" has 18
            // characters, less 9 and 4 leaves "2.5.9".
            const QString Versao = Nome.mid(Inicio, Nome.size() - Inicio - Extensao.size());
            const QStringList Numeros = Versao.split(u'.');
            // The digit test also drops the "-1", "-2" copies that RenomearArqVerAproximada sets
            // aside, as "27139-1" is no number.
            if (!Versao.startsWith(Prefixo + u'.') || !std::all_of(Numeros.begin(), Numeros.end(), SoNumeros))
                continue;
            const int Ordem = Aproximado.isEmpty() ? 1 : CompararVersoes(Numeros, MaisNova);
            // Versions equal as numbers, like 2.5.9 and 2.5.09, go to the greater name, so the
            // choice does not depend on the order of the listing.
            if (Ordem > 0 || (Ordem == 0 && Pasta + Nome > Aproximado)) {
                Aproximado = Pasta + Nome;
                MaisNova = Numeros;
            }
        }
    }
    return Aproximado;
}

bool RenomearArqVerAproximada(const QString& Alvo, const QString& Origem) {
    if (Alvo.isEmpty() || Origem.isEmpty())
        return false;
    if (!QFileInfo(Origem).isFile())
        throw Exception(Rotina + QStringLiteral(": Arquivo não existe: ") + Origem);
    // Must come before the first write, since the backup is created in the same folder.
    if (!AlvoPermitido(Alvo))
        return false;

    const QString Extensao = ExtensaoDe(Alvo);
    // Read while the old target is still in place; afterwards the name would give the new file's
    // version.
    const QString Versao = Extensao.compare(QStringLiteral(".msg"), Qt::CaseInsensitive) == 0
                               ? nUtilArquivoMini::PegarVersaoFirebirdMsg(Alvo)
                               : nUtilArquivoMini::PegarVersaoArquivo(Alvo);
    const QString Copia = TrocarExtensao(Alvo, u'_' + Versao + Extensao);
    int Erro = 0;
    // The copy never overwrites the source itself (a source named like the target's version).
    const QString OrigemReal = QFileInfo(Origem).canonicalFilePath();
    if (QFileInfo(Copia).canonicalFilePath() != OrigemReal)
        CopiarComVersao(Alvo, Copia, Erro);
    if (CopiarComVersao(Origem, Alvo, Erro))
        return true;

    // The target cannot be replaced where it is: move it aside under the copy's name (or the
    // next free "-n" name) and try again.
    Apagar(Copia);
    QString Nome = Copia;
    int Contador = 0;
    // At most 30 pauses of 100 ms, about three seconds, for a passing obstacle to clear.
    constexpr int Tentativas = 31;
    for (int Tentativa = 1; Tentativa <= Tentativas; ++Tentativa) {
        const int Falha = RenomearSemSubstituir(Alvo, Nome);
        if (Falha == 0) {
            // The old sidecar leaves with the old file, otherwise it would go on describing
            // whatever takes the target's name.
            if (QFileInfo(Alvo + ExtensaoVersionInfo).isFile())
                ::rename(Caminho(Alvo + ExtensaoVersionInfo).constData(),
                         Caminho(Nome + ExtensaoVersionInfo).constData());
            break;
        }
        // Missing permission or a read-only disk will not pass by waiting, so the loop ends at
        // once.
        if (Falha == EACCES || Falha == EPERM || Falha == EROFS)
            break;
        if (Falha == EEXIST || Falha == ENOTEMPTY) {
            // Built from Copia each time, not from the last Nome, so the suffixes "-1" and "-2"
            // replace one another instead of piling up.
            Nome = TrocarExtensao(Copia, u'-' + QString::number(++Contador) + ExtensaoDe(Copia));
            Apagar(Nome);
            continue;
        }
        if (Tentativa < Tentativas)
            rtl::Sleep(100);
    }

    // Tried even when the target could not be moved, since the obstacle may be gone by now; the
    // error of this attempt is the one shown to the user.
    if (CopiarComVersao(Origem, Alvo, Erro))
        return true;
    if (NomeDe(Alvo).compare(QStringLiteral("firebird.msg"), Qt::CaseInsensitive) != 0)
        nUtilMini::MostrarMensagem(
            Rotina + QStringLiteral(": ") + nUtilArquivoMini::DescreverErroWindows(Erro) +
            QStringLiteral("\r\n\r\n") + QStringLiteral("Impossível copiar o arquivo ") + Origem +
            QStringLiteral(" para ") + Alvo + QStringLiteral(".\r\n") +
            QStringLiteral(
                "Solicite ao administrador copiar manualmente o arquivo ou liberar permissão total na "
                "pasta para o sistema funcionar corretamente."));
    return false;
}

}  // namespace nUtilArquivo
