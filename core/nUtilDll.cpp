/*
 * Finds plug-in libraries by bare name in a settable list of folders, loads them through QLibrary
 * and hands out numeric handles; separately, reads exported function names straight from the bytes
 * of an ELF file. Loading first turns the name into a real path in LocalizarDllEm, and that path
 * is the key under which handles to the same file share one QLibrary. The folder list and the load
 * tables have a mutex each, and the path lookup ends before the load lock is taken. Listing goes
 * through LerExportacoes, which finds the symbol table by the section headers or, failing that, by
 * the program headers.
 */
#include "core/nUtilDll.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/classes/StringList.h"
#include "platform/os/Process.h"

namespace nUtilDll {

namespace {

// Guards PastasDefinidas alone. An empty list there means that nothing was set, and PastasPlugins
// then answers with the program folder.
std::mutex PastasLock;
QStringList PastasDefinidas;

// One QLibrary per file with the count of handles that hold it: the library is unloaded when the
// last handle is freed.
struct TBiblioteca {
    std::unique_ptr<QLibrary> Biblioteca;
    int Handles = 0;
};
// Guards the two maps and the counter below, which must change together: each value in Handles is
// a key of Bibliotecas, and the count in that entry equals the number of handles that map to it.
std::mutex CarregadasLock;
std::map<QString, TBiblioteca> Bibliotecas;
std::map<THandleDll, QString> Handles;
// Incremented before use, so the first handle is 1 and 0 stays free to mean none. A freed value is
// not handed out again, so a stale handle is simply not found.
THandleDll UltimoHandle = 0;

// A name without folders, that is neither "." nor "..", without control characters.
bool EhNomeSimples(const QString& Nome) {
    // "." and ".." contain no separator and would pass the character test below, yet they name
    // folders, so they are refused here together with the empty name.
    if (Nome.isEmpty() || Nome == u"." || Nome == u"..")
        return false;
    return std::none_of(Nome.begin(), Nome.end(), [](QChar C) {
        return C == u'/' || C == u'\\' || C.unicode() < 0x20 || C == u'\x7f';
    });
}

// The file names a stored library name stands for, in the order they are tried.
QStringList NomesCandidatos(const QString& Nome) {
    // "foo.so" is tried only under that name. For other names the ".dll" ending goes, in any
    // letter case, and both forms are built: "libfoo.dll" gives "liblibfoo.so", then "libfoo.so".
    if (Nome.endsWith(QStringLiteral(".so"), Qt::CaseInsensitive))
        return {Nome};
    QString Tronco = Nome;
    if (Tronco.endsWith(QStringLiteral(".dll"), Qt::CaseInsensitive))
        Tronco.chop(4);
    // A name that is just ".dll" leaves no stem; without this test it would be looked for as
    // "lib.so" and ".so".
    if (Tronco.isEmpty())
        return {};
    return {QStringLiteral("lib") + Tronco + QStringLiteral(".so"), Tronco + QStringLiteral(".so")};
}

// The real path of the first candidate that is a file in Pasta (already canonical) and whose real
// path lies directly in Pasta; empty when none.
QString ProcurarEm(const QString& Pasta, const QStringList& Nomes) {
    for (const QString& Nome : Nomes) {
        const QFileInfo Info(Pasta + u'/' + Nome);
        if (!Info.isFile())
            continue;
        // Links are resolved before the folder is compared. With Pasta "/p", a link "/p/foo.so" to
        // "/p/foo.so.1" gives the latter path, while a link to "/q/foo.so" is passed over and the
        // next name is tried. Returning the real path also makes different links to one file share
        // a single entry in Bibliotecas.
        const QString Real = Info.canonicalFilePath();
        if (!Real.isEmpty() && QFileInfo(Real).absolutePath() == Pasta)
            return Real;
    }
    return QString();
}

// ---- ELF64 dynamic symbol table ----------------------------------------------------------------

constexpr quint64 CabecalhoElf = 64;
// Sizes of the 64-bit records, used as minimums: a file may declare larger entries. The readers
// step by the declared size and refuse a smaller one, so the fixed field positions they use stay
// inside each record.
constexpr quint64 TamanhoSecao = 64;
constexpr quint64 TamanhoSegmento = 56;
constexpr quint64 TamanhoSimbolo = 24;
constexpr quint64 TamanhoDinamico = 16;
// No single table read is larger than this, whatever the file claims.
constexpr quint64 LeituraMaxima = quint64(64) * 1024 * 1024;

constexpr quint32 SHT_STRTAB = 3;
constexpr quint32 SHT_DYNSYM = 11;
constexpr quint32 PT_LOAD = 1;
constexpr quint32 PT_DYNAMIC = 2;
constexpr quint64 DT_NULL = 0;
constexpr quint64 DT_HASH = 4;
constexpr quint64 DT_STRTAB = 5;
constexpr quint64 DT_SYMTAB = 6;
constexpr quint64 DT_STRSZ = 10;
constexpr quint64 DT_SYMENT = 11;
constexpr quint64 DT_GNU_HASH = 0x6ffffef5;

// Reads parts of an untrusted file: every region is checked against the file's size.
class TArquivoElf {
public:
    explicit TArquivoElf(const QString& Arquivo) : FArquivo(Arquivo) {}

    bool Abrir() {
        if (!FArquivo.open(QIODevice::ReadOnly))
            return false;
        const qint64 Tamanho = FArquivo.size();
        if (Tamanho < qint64(CabecalhoElf))
            return false;
        // Set before the first Ler, which checks regions against it; while it is still 0, the
        // header read would give nothing.
        FTamanho = quint64(Tamanho);
        FCabecalho = Ler(0, CabecalhoElf).value_or(QByteArray());
        // The literal is split because "E" is a hexadecimal digit and would otherwise be taken as
        // part of the \x7f escape.
        if (FCabecalho.size() != qsizetype(CabecalhoElf) || !FCabecalho.startsWith("\x7f"
                                                                                   "ELF"))
            return false;
        // 64-bit, either byte order, current version.
        if (FCabecalho[4] != 2 || (FCabecalho[5] != 1 && FCabecalho[5] != 2) || FCabecalho[6] != 1)
            return false;
        // U depends on this for the byte order, so multi-byte fields can be read only after Abrir
        // has returned true.
        FMsb = FCabecalho[5] == 2;
        return true;
    }

    quint64 Tamanho() const { return FTamanho; }
    const QByteArray& Cabecalho() const { return FCabecalho; }

    // Exactly Count bytes at Offset, or nothing when they do not all lie in the file.
    std::optional<QByteArray> Ler(quint64 Offset, quint64 Count) {
        // The order matters with unsigned values: Offset is compared with the size before the
        // subtraction, which would otherwise wrap round. Comparing Count with what remains also
        // avoids the sum Offset + Count, which could overflow.
        if (Count > LeituraMaxima || Offset > FTamanho || Count > FTamanho - Offset)
            return std::nullopt;
        if (Count == 0)
            return QByteArray();
        if (!FArquivo.seek(qint64(Offset)))
            return std::nullopt;
        QByteArray Dados = FArquivo.read(qint64(Count));
        if (quint64(Dados.size()) != Count)
            return std::nullopt;
        return Dados;
    }
    // The part of [Offset, Offset + Count) that lies in the file (and within the read limit).
    QByteArray LerAteOFim(quint64 Offset, quint64 Count) {
        if (Offset >= FTamanho)
            return QByteArray();
        // The count is cut down before Ler sees it, so what still gives an empty result here is a
        // failed read, not a region that is too long.
        return Ler(Offset, std::min({Count, FTamanho - Offset, LeituraMaxima})).value_or(QByteArray());
    }

    // Fixed-size fields; Pos + size must lie in Dados (the callers read whole records first).
    quint64 U(const QByteArray& Dados, qsizetype Pos, int Bytes) const {
        // A field outside the data reads as 0 instead of touching memory beyond the array.
        if (Pos < 0 || Pos + Bytes > Dados.size())
            return 0;
        quint64 Valor = 0;
        for (int I = 0; I < Bytes; ++I) {
            // Bytes are taken from the most significant down, whichever way the file stores them.
            // For the little-endian pair 34 12, I = 0 takes the second byte and I = 1 the first:
            // 0x12, then 0x1234.
            const quint64 B = static_cast<unsigned char>(Dados[Pos + (FMsb ? I : Bytes - 1 - I)]);
            Valor = (Valor << 8) | B;
        }
        return Valor;
    }
    quint64 U16(const QByteArray& D, qsizetype P) const { return U(D, P, 2); }
    quint64 U32(const QByteArray& D, qsizetype P) const { return U(D, P, 4); }
    quint64 U64(const QByteArray& D, qsizetype P) const { return U(D, P, 8); }

private:
    QFile FArquivo;
    quint64 FTamanho = 0;
    QByteArray FCabecalho;
    bool FMsb = false;
};

// Where the symbols and their names lie in the file.
struct TTabelaSimbolos {
    quint64 SimbolosOffset = 0;
    quint64 Quantidade = 0;
    quint64 TamanhoEntrada = TamanhoSimbolo;
    quint64 NomesOffset = 0;
    quint64 NomesTamanho = 0;
};

// Through the section headers: .dynsym and the string table it links to.
std::optional<TTabelaSimbolos> TabelaPorSecoes(TArquivoElf& Elf) {
    const QByteArray& H = Elf.Cabecalho();
    const quint64 Offset = Elf.U64(H, 0x28);
    const quint64 TamanhoEntrada = Elf.U16(H, 0x3A);
    // The count field has 16 bits; a file with more sections than it can hold stores 0 here and
    // the real count elsewhere, as read below.
    quint64 Quantidade = Elf.U16(H, 0x3C);
    if (Offset == 0 || TamanhoEntrada < TamanhoSecao || Offset >= Elf.Tamanho())
        return std::nullopt;
    if (Quantidade == 0) {
        // Many sections: the count is in the size field of section 0.
        const auto Primeira = Elf.Ler(Offset, TamanhoSecao);
        if (!Primeira)
            return std::nullopt;
        Quantidade = Elf.U64(*Primeira, 32);
    }
    // Only the headers that lie in the file.
    Quantidade = std::min(Quantidade, (Elf.Tamanho() - Offset) / TamanhoEntrada);
    const QByteArray Secoes = Elf.LerAteOFim(Offset, Quantidade * TamanhoEntrada);
    // LerAteOFim may return less than was asked, because of the read limit or a failed read, so
    // the count follows the bytes actually held. If none came, the loop does not run and the
    // result is empty.
    Quantidade = std::min(Quantidade, quint64(Secoes.size()) / TamanhoEntrada);
    auto Secao = [&](quint64 Indice) { return qsizetype(Indice * TamanhoEntrada); };
    for (quint64 I = 0; I < Quantidade; ++I) {
        if (Elf.U32(Secoes, Secao(I) + 4) != SHT_DYNSYM)
            continue;
        TTabelaSimbolos T;
        T.SimbolosOffset = Elf.U64(Secoes, Secao(I) + 24);
        const quint64 Tamanho = Elf.U64(Secoes, Secao(I) + 32);
        const quint64 Ligada = Elf.U32(Secoes, Secao(I) + 40);
        const quint64 Entrada = Elf.U64(Secoes, Secao(I) + 56);
        // An entry size of 0 means unspecified and takes the standard 24 bytes. Any other value
        // below 24 is refused, which also keeps the division further down from dividing by zero.
        T.TamanhoEntrada = Entrada == 0 ? TamanhoSimbolo : Entrada;
        // Ligada is checked against the count before its header is read. Returning nothing here
        // does not end the listing: LerExportacoes then tries the program headers.
        if (T.TamanhoEntrada < TamanhoSimbolo || Ligada >= Quantidade ||
            Elf.U32(Secoes, Secao(Ligada) + 4) != SHT_STRTAB)
            return std::nullopt;
        T.Quantidade = Tamanho / T.TamanhoEntrada;
        T.NomesOffset = Elf.U64(Secoes, Secao(Ligada) + 24);
        T.NomesTamanho = Elf.U64(Secoes, Secao(Ligada) + 32);
        return T;
    }
    return std::nullopt;
}

struct TSegmento {
    quint64 Endereco;
    quint64 Offset;
    quint64 Tamanho;
};

// The file offset of the virtual address Endereco and the bytes of its loaded segment's file image
// from there on, when at least Bytes of them lie there.
struct TPosicao {
    quint64 Offset;
    quint64 Resto;
};
// Worked example: for a segment at address 0x2000, offset 0x1000, size 0x500, the address 0x2100
// is 0x100 in, giving offset 0x1100 with 0x400 bytes left. Asking for 0x401 bytes there fails for
// this segment and the search goes on to the next one.
std::optional<TPosicao> Traduzir(const std::vector<TSegmento>& Segmentos, quint64 Endereco,
                                 quint64 Bytes = 1) {
    for (const TSegmento& S : Segmentos) {
        if (Endereco < S.Endereco || Endereco - S.Endereco >= S.Tamanho)
            continue;
        const quint64 Desvio = Endereco - S.Endereco;
        // The second condition keeps S.Offset + Desvio from wrapping round; whether the offset
        // lies in the file is left to the reading methods.
        if (Bytes <= S.Tamanho - Desvio && S.Offset <= ~quint64(0) - Desvio)
            return TPosicao{S.Offset + Desvio, S.Tamanho - Desvio};
    }
    return std::nullopt;
}

// The number of symbols a GNU hash table covers: one past the highest index its chains reach.
std::optional<quint64> ContarPorGnuHash(TArquivoElf& Elf, const std::vector<TSegmento>& Segmentos,
                                        quint64 Endereco) {
    const auto PosCab = Traduzir(Segmentos, Endereco, 16);
    const auto Cab = PosCab ? Elf.Ler(PosCab->Offset, 16) : std::nullopt;
    if (!Cab)
        return std::nullopt;
    const quint64 Baldes = Elf.U32(*Cab, 0);
    const quint64 Inicio = Elf.U32(*Cab, 4);
    const quint64 Mascaras = Elf.U32(*Cab, 8);
    // The limits keep the products below small, so they cannot overflow, and reject a bucket table
    // larger than one read may be.
    if (Baldes == 0 || Baldes > LeituraMaxima / 4 || Mascaras > LeituraMaxima / 8)
        return std::nullopt;
    // The buckets come after the 16-byte header and the filter words of 8 bytes each; the filter
    // itself is not needed for counting.
    const quint64 EnderecoBaldes = Endereco + 16 + Mascaras * 8;
    const auto PosBaldes = Traduzir(Segmentos, EnderecoBaldes, Baldes * 4);
    const auto Tabela = PosBaldes ? Elf.Ler(PosBaldes->Offset, Baldes * 4) : std::nullopt;
    if (!Tabela)
        return std::nullopt;
    quint64 Maior = 0;
    for (quint64 I = 0; I < Baldes; ++I)
        Maior = std::max(Maior, Elf.U32(*Tabela, qsizetype(I * 4)));
    // Empty buckets hold 0, so a maximum below Inicio means that no symbol is hashed, and only the
    // Inicio symbols that precede the hashed ones are counted.
    if (Maior < Inicio)
        return Inicio;
    // Follow the chain of the highest bucket to its end (the entry with the low bit set); a
    // chain that runs off the file counts the symbols before that point.
    const auto PosCadeia = Traduzir(Segmentos, EnderecoBaldes + Baldes * 4 + (Maior - Inicio) * 4, 4);
    if (!PosCadeia)
        return Maior;
    const QByteArray Cadeia = Elf.LerAteOFim(PosCadeia->Offset, PosCadeia->Resto);
    for (qsizetype P = 0; P + 4 <= Cadeia.size(); P += 4) {
        // Chain entries stand one per symbol, starting with symbol Inicio. With Inicio 5 and Maior
        // 9 the reading starts 16 bytes into the chains; if the second entry read has the low bit
        // set, P is 4 and the count is 9 + 1 + 1 = 11.
        if (Elf.U32(Cadeia, P) & 1)
            return Maior + quint64(P / 4) + 1;
    }
    return Maior + quint64(Cadeia.size() / 4);
}

// Through the program headers, for files without section headers: the dynamic segment's
// symbol table, string table and hash table.
std::optional<TTabelaSimbolos> TabelaPorSegmentos(TArquivoElf& Elf) {
    const QByteArray& H = Elf.Cabecalho();
    const quint64 Offset = Elf.U64(H, 0x20);
    const quint64 TamanhoEntrada = Elf.U16(H, 0x36);
    quint64 Quantidade = Elf.U16(H, 0x38);
    if (Offset == 0 || TamanhoEntrada < TamanhoSegmento || Offset >= Elf.Tamanho())
        return std::nullopt;
    Quantidade = std::min(Quantidade, (Elf.Tamanho() - Offset) / TamanhoEntrada);
    const auto Cabecalhos = Elf.Ler(Offset, Quantidade * TamanhoEntrada);
    if (!Cabecalhos)
        return std::nullopt;
    std::vector<TSegmento> Carregados;
    std::optional<TSegmento> Dinamico;
    for (quint64 I = 0; I < Quantidade; ++I) {
        const qsizetype P = qsizetype(I * TamanhoEntrada);
        const quint64 Tipo = Elf.U32(*Cabecalhos, P);
        // The file stores the offset (at 8) before the virtual address (at 16), while TSegmento
        // takes the address first. The size at 32 is that of the file image, so addresses in the
        // zero-filled memory after it do not translate.
        const TSegmento S{Elf.U64(*Cabecalhos, P + 16), Elf.U64(*Cabecalhos, P + 8),
                          Elf.U64(*Cabecalhos, P + 32)};
        if (Tipo == PT_LOAD)
            Carregados.push_back(S);
        else if (Tipo == PT_DYNAMIC && !Dinamico)
            Dinamico = S;
    }
    if (!Dinamico)
        return std::nullopt;
    // The dynamic segment is read by its own file offset, but the table positions in its entries
    // are virtual addresses. They are therefore only collected in this loop and translated
    // afterwards through the loaded segments.
    const QByteArray Entradas = Elf.LerAteOFim(Dinamico->Offset, Dinamico->Tamanho);
    std::optional<quint64> Simbolos, Nomes, TamanhoNomes, Hash, GnuHash;
    quint64 Entrada = TamanhoSimbolo;
    for (qsizetype P = 0; P + qsizetype(TamanhoDinamico) <= Entradas.size(); P += TamanhoDinamico) {
        const quint64 Tag = Elf.U64(Entradas, P);
        const quint64 Valor = Elf.U64(Entradas, P + 8);
        if (Tag == DT_NULL)
            break;
        switch (Tag) {
            case DT_SYMTAB:
                Simbolos = Valor;
                break;
            case DT_STRTAB:
                Nomes = Valor;
                break;
            case DT_STRSZ:
                TamanhoNomes = Valor;
                break;
            case DT_SYMENT:
                Entrada = Valor;
                break;
            case DT_HASH:
                Hash = Valor;
                break;
            case DT_GNU_HASH:
                GnuHash = Valor;
                break;
            default:
                break;
        }
    }
    // All three are required, and they may stand in any order in the segment, so the test waits
    // until the loop has ended.
    if (!Simbolos || !Nomes || !TamanhoNomes || Entrada < TamanhoSimbolo)
        return std::nullopt;
    TTabelaSimbolos T;
    T.TamanhoEntrada = Entrada;
    const auto OffSimbolos = Traduzir(Carregados, *Simbolos);
    const auto OffNomes = Traduzir(Carregados, *Nomes);
    if (!OffSimbolos || !OffNomes)
        return std::nullopt;
    T.SimbolosOffset = OffSimbolos->Offset;
    T.NomesOffset = OffNomes->Offset;
    T.NomesTamanho = *TamanhoNomes;
    // The dynamic segment gives no symbol count of its own, so it comes from a hash table. The
    // SysV table is preferred because it states the number outright; the GNU one has to be walked.
    if (Hash) {
        // The chain count of the SysV hash table is the number of symbols.
        const auto Pos = Traduzir(Carregados, *Hash, 8);
        const auto Cab = Pos ? Elf.Ler(Pos->Offset, 8) : std::nullopt;
        if (!Cab)
            return std::nullopt;
        T.Quantidade = Elf.U32(*Cab, 4);
    } else if (GnuHash) {
        const auto Contagem = ContarPorGnuHash(Elf, Carregados, *GnuHash);
        if (!Contagem)
            return std::nullopt;
        T.Quantidade = *Contagem;
    } else {
        return std::nullopt;
    }
    return T;
}

constexpr unsigned STB_GLOBAL = 1;
constexpr unsigned STB_WEAK = 2;
constexpr unsigned STT_FUNC = 2;
constexpr unsigned STT_GNU_IFUNC = 10;
constexpr unsigned STV_DEFAULT = 0;
constexpr unsigned STV_PROTECTED = 3;

std::vector<QByteArray> LerExportacoes(const QString& Arquivo) {
    std::vector<QByteArray> Result;
    TArquivoElf Elf(Arquivo);
    if (!Elf.Abrir())
        return Result;
    auto Tabela = TabelaPorSecoes(Elf);
    if (!Tabela)
        Tabela = TabelaPorSegmentos(Elf);
    // Refusing an offset at or past the end also keeps the subtraction below from wrapping round.
    // Both finders ensure entries of at least 24 bytes, so the division is defined and the fields
    // read in the loop lie inside the entry.
    if (!Tabela || Tabela->SimbolosOffset >= Elf.Tamanho())
        return Result;
    const QByteArray Nomes = Elf.LerAteOFim(Tabela->NomesOffset, Tabela->NomesTamanho);
    // Only the entries that lie whole in the file.
    const quint64 Cabem =
        std::min((Elf.Tamanho() - Tabela->SimbolosOffset), LeituraMaxima) / Tabela->TamanhoEntrada;
    // The smaller of the declared and the possible count wins: if the table declares 1000 entries
    // of 24 bytes but only 2400 bytes follow its offset, 100 are read.
    const quint64 Quantidade = std::min(Tabela->Quantidade, Cabem);
    const auto Simbolos = Elf.Ler(Tabela->SimbolosOffset, Quantidade * Tabela->TamanhoEntrada);
    if (!Simbolos)
        return Result;
    for (quint64 I = 0; I < Quantidade; ++I) {
        const qsizetype P = qsizetype(I * Tabela->TamanhoEntrada);
        const quint64 Nome = Elf.U32(*Simbolos, P);
        // Binding and type share this byte: 0x12 splits into binding 1 (global) and type 2
        // (function). Visibility is in the low two bits of the next byte.
        const unsigned Info = static_cast<unsigned char>((*Simbolos)[P + 4]);
        const unsigned Visibilidade = static_cast<unsigned char>((*Simbolos)[P + 5]) & 3;
        const quint64 SecaoDoSimbolo = Elf.U16(*Simbolos, P + 6);
        const unsigned Ligacao = Info >> 4;
        const unsigned Tipo = Info & 0xf;
        // Section 0 marks an undefined symbol, one the library imports, so it is left out even
        // when it is a global function.
        if (SecaoDoSimbolo == 0 || (Tipo != STT_FUNC && Tipo != STT_GNU_IFUNC) ||
            (Ligacao != STB_GLOBAL && Ligacao != STB_WEAK) ||
            (Visibilidade != STV_DEFAULT && Visibilidade != STV_PROTECTED))
            continue;
        if (Nome >= quint64(Nomes.size()))
            break;  // names beyond the file: the ones read so far
        const qsizetype Fim = Nomes.indexOf('\0', qsizetype(Nome));
        // Without a terminator in the part that was read, the name is cut short, so it is not
        // listed and the reading stops there.
        if (Fim < 0)
            break;
        if (Fim > qsizetype(Nome))
            Result.push_back(Nomes.mid(qsizetype(Nome), Fim - qsizetype(Nome)));
    }
    // std::unique drops only neighbours that are equal, so the sort must come first. Repeats do
    // occur, for instance when a library defines one name under several symbol versions.
    std::sort(Result.begin(), Result.end());
    Result.erase(std::unique(Result.begin(), Result.end()), Result.end());
    return Result;
}

}  // namespace

QStringList PastasPlugins() {
    {
        // The list is copied while the lock is held, so a caller can walk its copy while another
        // thread sets new folders.
        std::lock_guard Guard(PastasLock);
        if (!PastasDefinidas.isEmpty())
            return PastasDefinidas;
    }
    return {rtl::ProgramFolder()};
}

void DefinirPastasPlugins(const QStringList& Pastas) {
    std::lock_guard Guard(PastasLock);
    PastasDefinidas = Pastas;
}

void RestaurarPastasPlugins() {
    DefinirPastasPlugins({});
}

QString LocalizarDll(const QString& Dll) {
    return LocalizarDllEm(Dll, PastasPlugins());
}

QString LocalizarDllEm(const QString& Dll, const QStringList& Pastas) {
    if (!EhNomeSimples(Dll))
        return QString();
    const QStringList Nomes = NomesCandidatos(Dll);
    // The folder order outranks the name order: both "libfoo.so" and "foo.so" are tried in the
    // first folder before the second one is looked at.
    for (const QString& Pasta : Pastas) {
        if (Pasta.isEmpty() || !QDir::isAbsolutePath(Pasta))
            continue;
        // ProcurarEm compares paths as text, so the folder must be in canonical form. The result
        // is empty for a folder that does not exist, which is then skipped.
        const QString Real = QDir(Pasta).canonicalPath();
        if (Real.isEmpty())
            continue;
        const QString Arquivo = ProcurarEm(Real, Nomes);
        if (!Arquivo.isEmpty())
            return Arquivo;
    }
    return QString();
}

THandleDll CarregarDll(const QString& Dll, QString* Erro) {
    return CarregarDllEm(Dll, PastasPlugins(), Erro);
}

THandleDll CarregarDllEm(const QString& Dll, const QStringList& Pastas, QString* Erro) {
    if (Erro != nullptr)
        Erro->clear();
    const QString Arquivo = LocalizarDllEm(Dll, Pastas);
    if (Arquivo.isEmpty()) {
        if (Erro != nullptr)
            *Erro = QStringLiteral("Arquivo não encontrado: ") + Dll;
        return 0;
    }
    std::lock_guard Guard(CarregadasLock);
    // Creates the entry, with a count of 0, when the file is not loaded yet. For a file already
    // loaded, the block below is skipped and only the count goes up.
    TBiblioteca& B = Bibliotecas[Arquivo];
    if (B.Handles == 0) {
        B.Biblioteca = std::make_unique<QLibrary>(Arquivo);
        // Every symbol bound now: a library the program cannot serve fails here, not when called.
        B.Biblioteca->setLoadHints(QLibrary::ResolveAllSymbolsHint);
        if (!B.Biblioteca->load()) {
            // The message has to be taken before the erase, which destroys the QLibrary and leaves
            // B dangling. Erasing also keeps DllCarregada, which only looks for an entry, from
            // reporting a library that failed to load.
            if (Erro != nullptr)
                *Erro = B.Biblioteca->errorString();
            Bibliotecas.erase(Arquivo);
            return 0;
        }
    }
    ++B.Handles;
    const THandleDll Handle = ++UltimoHandle;
    Handles.emplace(Handle, Arquivo);
    return Handle;
}

// The address returned stays usable only while the library is loaded, so the caller must keep its
// handle for as long as it may call the function.
void* ProcurarFuncaoDll(THandleDll Handle, const char* Nome) {
    std::lock_guard Guard(CarregadasLock);
    const auto It = Handles.find(Handle);
    if (It == Handles.end())
        return nullptr;
    const auto B = Bibliotecas.find(It->second);
    if (B == Bibliotecas.end())
        return nullptr;
    return reinterpret_cast<void*>(B->second.Biblioteca->resolve(Nome));
}

bool DllCarregada(const QString& Dll) {
    // Resolved through the current plug-in folders, so a library loaded by CarregarDllEm from some
    // other folder does not count here.
    const QString Arquivo = LocalizarDll(Dll);
    if (Arquivo.isEmpty())
        return false;
    std::lock_guard Guard(CarregadasLock);
    return Bibliotecas.count(Arquivo) != 0;
}

TClass CarregarClasseDll(const QString& Dll, THandleDll& Handle) {
    Handle = CarregarDll(Dll);
    if (Handle == 0)
        return nullptr;
    using TGetClass = TClass (*)();
    const auto GetClassDll = reinterpret_cast<TGetClass>(ProcurarFuncaoDll(Handle, "GetClass"));
    if (GetClassDll == nullptr)
        return nullptr;
    // An exception from the plug-in ends here and gives the same result as a missing export.
    // Handle is already set by then, so in both cases the caller still has a library to free.
    try {
        return GetClassDll();
    } catch (...) {
        return nullptr;
    }
}

void LiberarDll(THandleDll& Handle) {
    std::unique_ptr<QLibrary> Descarregar;
    {
        std::lock_guard Guard(CarregadasLock);
        const auto It = Handles.find(Handle);
        if (It == Handles.end())
            return;
        // Looked up before the handle is erased, because It->second is the key and goes away with
        // It.
        const auto B = Bibliotecas.find(It->second);
        Handles.erase(It);
        if (B != Bibliotecas.end() && --B->second.Handles == 0) {
            Descarregar = std::move(B->second.Biblioteca);
            Bibliotecas.erase(B);
        }
    }
    // Done after the lock is released: unloading can run the library's own finalizers, and one
    // that called back into these functions would wait for a mutex its own thread holds. The
    // explicit call is needed because destroying a QLibrary does not unload the file.
    if (Descarregar)
        Descarregar->unload();
    Handle = 0;
}

void ListarExportacoesDll(const QString& Dll, TStrings& Lista) {
    Lista.Clear();
    QString Arquivo;
    if (EhNomeSimples(Dll)) {
        Arquivo = LocalizarDll(Dll);
    } else if (!Dll.isEmpty()) {
        const QFileInfo Info(Dll);
        // With a folder in the name, the file is tried first exactly as written and then under the
        // mapped names: "/x/foo.dll", "/x/libfoo.so", "/x/foo.so". The plug-in folders play no
        // part here.
        QStringList Nomes{Info.fileName()};
        Nomes += NomesCandidatos(Info.fileName());
        for (const QString& Nome : Nomes) {
            const QFileInfo Candidato(Info.dir(), Nome);
            if (!Nome.isEmpty() && Candidato.isFile()) {
                Arquivo = Candidato.absoluteFilePath();
                break;
            }
        }
    }
    if (Arquivo.isEmpty())
        return;
    std::vector<QByteArray> Nomes;
    try {
        // The tables read can be large, up to LeituraMaxima each; if memory runs out, the list
        // stays empty, as it was already cleared at the start.
        Nomes = LerExportacoes(Arquivo);
    } catch (const std::bad_alloc&) {
        return;
    }
    Lista.BeginUpdate();
    for (const QByteArray& Nome : Nomes)
        Lista.Add(QString::fromLatin1(Nome));
    Lista.EndUpdate();
}

}  // namespace nUtilDll
