/*
 * Searches folders by name masks, orders Variants, packs file times into DOS stamps and moves form
 * positions to and from ini files. Both searches take a folder's entries from LerPasta, already
 * complete and sorted, and filter the files with ArquivoPassa; DataArquivoDos supplies the stamps
 * they store or compare. The two position functions share the default ini path and the table of
 * names, so what one writes the other finds. No state is kept between calls, but a search with
 * counters can run the application's event handlers midway.
 */
#include "core/U_Funcoes.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <ctime>
#include <vector>

#include "core/nUtil/Like.h"
#include "core/nUtil/Produto.h"
#include "platform/classes/Component.h"
#include "platform/classes/IniFile.h"
#include "platform/classes/StringList.h"
#include "platform/classes/TypeInfo.h"
#include "platform/os/Process.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Variant.h"

namespace U_Funcoes {

namespace {

// Tamanho (bytes) and Modificado (seconds since the epoch) stay 0 for folders and for files that
// were listed without reading their data.
struct TEntrada {
    QString Nome;
    bool Pasta = false;
    Int64 Tamanho = 0;
    Int64 Modificado = 0;
};

// The entries of Pasta ("" is the current folder) in name order, "." and ".." left out. A
// symbolic link counts as what it points to, except that a link to a folder is dropped; a
// broken link is an empty file. A folder that cannot be read has no entries.
std::vector<TEntrada> LerPasta(const QString& Pasta, bool PrecisaDados) {
    std::vector<TEntrada> Entradas;
    const QByteArray Caminho = QFile::encodeName(Pasta.isEmpty() ? QStringLiteral(".") : Pasta);
    // opendir would stop at an embedded zero and open a different, shorter path.
    if (Caminho.contains('\0'))
        return Entradas;
    DIR* Dir = ::opendir(Caminho.constData());
    if (Dir == nullptr)
        return Entradas;
    // Names are looked up relative to the open folder. The descriptor belongs to Dir and ends with
    // closedir, so it must not be closed separately.
    const int Fd = ::dirfd(Dir);
    while (const dirent* E = ::readdir(Dir)) {
        const char* N = E->d_name;
        if (N[0] == '.' && (N[1] == '\0' || (N[1] == '.' && N[2] == '\0')))
            continue;
        TEntrada Entrada;
        unsigned char Tipo = E->d_type;
        struct stat St {};
        bool TemSt = false;
        // The type from readdir is enough for a real folder, and for a plain file when no data is
        // wanted. Links and unknown types need a stat in either case.
        if (Tipo == DT_UNKNOWN || Tipo == DT_LNK || (PrecisaDados && Tipo != DT_DIR)) {
            // Looks at the link itself first, so that a broken link still succeeds here; an entry
            // that vanished since readdir is skipped.
            if (::fstatat(Fd, N, &St, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            TemSt = true;
            if (S_ISLNK(St.st_mode)) {
                struct stat Alvo {};
                if (::fstatat(Fd, N, &Alvo, 0) == 0) {
                    // Following such a link could lead back to a parent folder and make the
                    // recursive search go round without end.
                    if (S_ISDIR(Alvo.st_mode))
                        continue;
                    St = Alvo;
                } else {
                    // The size read so far is that of the link itself, so it is cleared; the time
                    // kept is the link's own.
                    St.st_size = 0;
                }
            }
            Tipo = S_ISDIR(St.st_mode) ? DT_DIR : DT_REG;
        }
        Entrada.Nome = QFile::decodeName(N);
        Entrada.Pasta = Tipo == DT_DIR;
        if (TemSt && !Entrada.Pasta) {
            Entrada.Tamanho = St.st_size;
            Entrada.Modificado = St.st_mtim.tv_sec;
        }
        Entradas.push_back(std::move(Entrada));
    }
    ::closedir(Dir);
    // Names equal but for case, such as "A.txt" and "a.txt", are separated by the exact
    // comparison, which keeps the order independent of how the disk lists them.
    std::sort(Entradas.begin(), Entradas.end(), [](const TEntrada& A, const TEntrada& B) {
        const int C = A.Nome.compare(B.Nome, Qt::CaseInsensitive);
        return C != 0 ? C < 0 : A.Nome < B.Nome;
    });
    return Entradas;
}

// An empty Incluir accepts every name, and an exclude mask wins over an include mask.
bool ArquivoPassa(const QString& Nome, const QString& Incluir, const QString& Excluir) {
    if (!Incluir.isEmpty() && !nUtil::LikeLista(Nome, Incluir))
        return false;
    return Excluir.isEmpty() || !nUtil::LikeLista(Nome, Excluir);
}

void Contar(Integer* Contador) {
    if (Contador == nullptr)
        return;
    ++*Contador;
    // The total lives in the caller's counter, so the twenty run across folders, and across calls
    // if it is not reset. Events are served only on the application's own thread; their handlers
    // run inside the search and must leave its lists and counters alive.
    if (*Contador % 20 == 0) {
        QCoreApplication* App = QCoreApplication::instance();
        if (App != nullptr && QThread::currentThread() == App->thread())
            QCoreApplication::processEvents();
    }
}

// The result is a number in pointer form: it must not be dereferenced or freed, only cast back.
TObject* NoSlot(Int64 Valor) {
    return reinterpret_cast<TObject*>(static_cast<std::intptr_t>(Valor));
}

void Procurar(const QString& Pasta, const QString& Incluir, const QString& Excluir,
              const QString& ExcluirPastas, TStrings* Arquivos, TStrings* Pastas, bool Recursivo,
              Integer* ContadorPastas, Integer* ContadorArquivos, bool PorData) {
    const QString Base = rtl::IncludeTrailingPathDelimiter(Pasta);
    // LerPasta closes the folder before returning, so deep recursion does not pile up open
    // descriptors. File data is read only when there is a list to store it in.
    for (const TEntrada& E : LerPasta(Base, Arquivos != nullptr)) {
        if (E.Pasta) {
            // Only the folder's own name is tested, as "/old/" for a folder named old, without its
            // parent path. An excluded folder is neither listed, counted nor searched.
            if (!ExcluirPastas.isEmpty() && nUtil::LikeLista(u'/' + E.Nome + u'/', ExcluirPastas))
                continue;
            if (Pastas != nullptr)
                Pastas->Add(Base + E.Nome);
            Contar(ContadorPastas);
            if (Recursivo)
                Procurar(Base + E.Nome, Incluir, Excluir, ExcluirPastas, Arquivos, Pastas, Recursivo,
                         ContadorPastas, ContadorArquivos, PorData);
        } else {
            if (!ArquivoPassa(E.Nome, Incluir, Excluir))
                continue;
            if (Arquivos != nullptr)
                Arquivos->AddObject(Base + E.Nome,
                                    NoSlot(PorData ? DataArquivoDos(E.Modificado) : E.Tamanho));
            // Counts matching files even when there is no list to receive them.
            Contar(ContadorArquivos);
        }
    }
}

QString ArquivoIniPadrao() {
    const QString Programa = nUtil::ArquivoPrograma();
    const QFileInfo Info(Programa);
    const QString Sufixo = Info.suffix();
    // Only the last extension is replaced, the extra 1 removing its dot: "/opt/prog.bin" becomes
    // "/opt/prog.ini", and "/opt/prog" simply gains ".ini".
    return (Sufixo.isEmpty() ? Programa : Programa.left(Programa.size() - Sufixo.size() - 1)) +
           QStringLiteral(".ini");
}

// Each name serves both as the form's property and as the ini key, so renaming one here loses
// positions already saved.
const char* const Posicoes[] = {"Top", "Left", "Height", "Width"};

}  // namespace

bool LikeLista(const QString& Texto, const QString& Mascaras) {
    return nUtil::LikeLista(Texto, Mascaras);
}

void FindFileInDir(const QString& Pasta, const QString& Incluir, const QString& Excluir, TStrings* Arquivos,
                   TStrings* Pastas, bool Recursivo, Integer* ContadorPastas, Integer* ContadorArquivos,
                   bool PorData) {
    if (Arquivos == nullptr && Pastas == nullptr)
        return;
    // Only the copy used for folders has its backslashes turned; file names are tested against
    // Excluir as given.
    QString ExcluirPastas = Excluir;
    ExcluirPastas.replace(u'\\', u'/');
    Procurar(Pasta, Incluir, Excluir, ExcluirPastas, Arquivos, Pastas, Recursivo, ContadorPastas,
             ContadorArquivos, PorData);
}

QString FindFileInDirPrimeiro(const QString& Pasta, const QString& Incluir, const QString& Excluir) {
    const QString Base = rtl::IncludeTrailingPathDelimiter(Pasta);
    QString Result;
    Integer Maior = 0;
    bool Achou = false;
    for (const TEntrada& E : LerPasta(Base, true)) {
        if (E.Pasta || !ArquivoPassa(E.Nome, Incluir, Excluir))
            continue;
        const Integer Data = DataArquivoDos(E.Modificado);
        // Stamps from 2044 on set the top bit and are negative as Integer, so they are compared
        // unsigned. The strict ">" keeps the first of equal stamps, and Achou lets a file with
        // stamp 0 be chosen.
        if (!Achou || static_cast<Cardinal>(Data) > static_cast<Cardinal>(Maior)) {
            Achou = true;
            Maior = Data;
            Result = Base + E.Nome;
        }
    }
    return Result;
}

Integer CompareVariant(const QVariant& V1, const QVariant& V2) {
    const bool Array1 = rtl::VarIsArray(V1);
    const bool Array2 = rtl::VarIsArray(V2);
    if (Array1 && Array2) {
        const Integer Dims = rtl::VarArrayDimCount(V1);
        if (Dims != rtl::VarArrayDimCount(V2))
            throw Exception(QStringLiteral("Não é possível com quantia diferente de dimensões."));
        const Integer Baixo = rtl::VarArrayLowBound(V1, Dims);
        if (Baixo != rtl::VarArrayLowBound(V2, Dims))
            throw Exception(QStringLiteral("Não é baixo possível com quantia diferente de."));
        const Integer Alto = rtl::VarArrayHighBound(V1, Dims);
        if (Alto != rtl::VarArrayHighBound(V2, Dims))
            throw Exception(QStringLiteral("Não é possível com quantia diferente de alto."));
        for (Integer I = Baixo; I <= Alto; ++I) {
            // Elements that are themselves arrays go through the same rules; the first pair that
            // differs decides the result.
            const Integer R = CompareVariant(rtl::VarArrayGet(V1, {I}), rtl::VarArrayGet(V2, {I}));
            if (R != 0)
                return R;
        }
        return 0;
    }
    if (Array1 || Array2)
        throw Exception(
            QStringLiteral("É necessário implementar esta parte do [CompareVariant] como só um vai ordem."));
    const bool Vazio1 = rtl::VarIsEmpty(V1);
    const bool Vazio2 = rtl::VarIsEmpty(V2);
    if (!Vazio1 && !Vazio2) {
        switch (rtl::VarCompare(V1, V2)) {
            case vrLessThan:
                return -1;
            case vrGreaterThan:
                return 1;
            // Any outcome other than less or greater counts as equal.
            default:
                return 0;
        }
    }
    if (Vazio1 && !Vazio2)
        return -1;
    if (!Vazio1 && Vazio2)
        return 1;
    return 0;
}

Integer DataArquivoDos(Int64 SegundosEpoch) {
    const std::time_t T = static_cast<std::time_t>(SegundosEpoch);
    std::tm Tm{};
    // tm_year counts from 1900, so 80 to 207 means 1980 to 2107, the 128 years that fit the
    // stamp's seven year bits.
    if (::localtime_r(&T, &Tm) == nullptr || Tm.tm_year < 80 || Tm.tm_year > 207)
        return 0;
    // For 2024-03-15 10:30:20 the date half is 44 * 512 + 3 * 32 + 15 = 22639 and the time half 10
    // * 2048 + 30 * 32 + 10 = 21450. Seconds are halved, so times within the same two-second step
    // give equal stamps. With the date in the upper half, a later time gives a larger unsigned
    // number.
    const Cardinal Data = (static_cast<Cardinal>(Tm.tm_year - 80) << 9) |
                          (static_cast<Cardinal>(Tm.tm_mon + 1) << 5) | static_cast<Cardinal>(Tm.tm_mday);
    const Cardinal Hora = (static_cast<Cardinal>(Tm.tm_hour) << 11) |
                          (static_cast<Cardinal>(Tm.tm_min) << 5) | static_cast<Cardinal>(Tm.tm_sec / 2);
    return static_cast<Integer>((Data << 16) | Hora);
}

void LerPosicaoForm(TComponent* Form, const QString& Arquivo) {
    TMemIniFile Ini(Arquivo.isEmpty() ? ArquivoIniPadrao() : Arquivo);
    const QString Secao = Form->Name();
    if (!Ini.SectionExists(Secao))
        return;
    for (const char* Nome : Posicoes) {
        const QString Chave = QString::fromLatin1(Nome);
        const Integer Atual = rtl::VarToInt(rtl::GetPropValue(Form, Chave, false));
        // A key missing from the section puts the current value back, so a partial section changes
        // only what it holds.
        rtl::SetPropValue(Form, Chave, QVariant(Ini.ReadInteger(Secao, Chave, Atual)));
    }
}

void GravarPosicaoForm(TComponent* Form, const QString& Arquivo) {
    TMemIniFile Ini(Arquivo.isEmpty() ? ArquivoIniPadrao() : Arquivo);
    const QString Secao = Form->Name();
    for (const char* Nome : Posicoes) {
        const QString Chave = QString::fromLatin1(Nome);
        Ini.WriteInteger(Secao, Chave, rtl::VarToInt(rtl::GetPropValue(Form, Chave, false)));
    }
    // The values written above stay in memory until this call.
    Ini.UpdateFile();
}

}  // namespace U_Funcoes
