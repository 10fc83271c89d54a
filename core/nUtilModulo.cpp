/*
 * Maps module value names to TnPerModulo ordinals and back, and applies that mapping to the
 * "Modulo" version value of the running program or of a file. Lookups go through Tabela(), which
 * hands out the current table and builds the one made from the enum's names on first need;
 * DefinirTabelaModulos replaces it by storing one atomic pointer. Value names are found by a hash
 * probe that folds ASCII case, while ordinals index the table's arrays directly. PegarModuloAtual
 * narrows a list of names to the program's range, whereas PegarModulosArquivo returns the set as
 * declared.
 */
#include "core/nUtilModulo.h"

#include <QStringView>
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "core/nUtil/Produto.h"
#include "core/nUtilMini/Textos.h"

namespace nUtilModulo {

namespace {

// Characters in front of the code part of a value name; a name of three characters or fewer leaves
// an empty code.
constexpr int TamanhoPrefixo = 3;
constexpr int TamanhoNomeCurto = 10;

// Accented letters pass through unchanged. Hash and IgualMinuscula both fold with this, so names
// that compare equal also hash equal; changing one side alone would make lookups miss.
char16_t MinusculaAscii(char16_t C) {
    return C >= u'A' && C <= u'Z' ? char16_t(C + (u'a' - u'A')) : C;
}

// A few characters, ASCII case folded, and the length: cheap, and enough to spread the table's
// names; collisions only lengthen a probe.
std::uint32_t Hash(QStringView Nome) {
    const qsizetype N = Nome.size();
    std::uint32_t H = static_cast<std::uint32_t>(N) * 2654435761u;
    // Short names repeat or miss positions: length 4 reads 0, 2, 1, 2, 3, and length 1 gives 0, 0,
    // -2, -1, 0, of which the two negative ones are skipped.
    const qsizetype Posicoes[] = {0, N / 2, N - 3, N - 2, N - 1};
    for (const qsizetype P : Posicoes) {
        if (P >= 0 && P < N) {
            H = (H ^ MinusculaAscii(Nome[P].unicode())) * 16777619u;
        }
    }
    // The slot number takes just the low 9 bits, so higher bits are mixed into them here.
    return H ^ (H >> 15);
}

// Nome (any case) against a name already folded to ASCII lower case.
bool IgualMinuscula(QStringView Minuscula, QStringView Nome) {
    if (Minuscula.size() != Nome.size()) {
        return false;
    }
    const QChar* A = Minuscula.data();
    const QChar* B = Nome.data();
    for (qsizetype I = 0; I < Nome.size(); ++I) {
        if (A[I].unicode() != MinusculaAscii(B[I].unicode())) {
            return false;
        }
    }
    return true;
}

QString MinusculasAscii(const QString& Nome) {
    QString R = Nome;
    for (QChar& C : R) {
        C = QChar(MinusculaAscii(C.unicode()));
    }
    return R;
}

// The module table with an open-addressing index of its value names.
class TTabelaModulos {
public:
    // The position in Nomes is the ordinal. Entries from TnPerModuloCount on are ignored; missing
    // ones become empty names, which stay out of the index.
    TTabelaModulos(const QStringList& Nomes, const QStringList& Exibicao) {
        for (int I = 0; I < TnPerModuloCount; ++I) {
            FNomes[I] = I < Nomes.size() ? Nomes[I] : QString();
            FMinusculas[I] = MinusculasAscii(FNomes[I]);
            if (Exibicao.isEmpty()) {
                FExibicao[I] = FNomes[I].mid(TamanhoPrefixo);
            } else {
                FExibicao[I] = I < Exibicao.size() ? Exibicao[I] : QString();
            }
            if (FNomes[I].size() > FMaiorNome) {
                FMaiorNome = FNomes[I].size();
            }
        }
        // -1 marks a free slot; a zero would read as ordinal 0. The slots, the folded names and
        // FMaiorNome must be complete before the next loop, because it already calls Procurar on
        // the partly filled index.
        FSlots.fill(-1);
        for (int I = 0; I < TnPerModuloCount; ++I) {
            if (FNomes[I].isEmpty() || Procurar(FNomes[I]) >= 0) {
                continue;  // the first of two equal names wins
            }
            std::uint32_t S = Hash(FNomes[I]) & Mascara;
            // Linear probing: a taken slot passes the name on to the next one, wrapping from 511
            // to 0. Procurar must walk the same path.
            while (FSlots[S] >= 0) {
                S = (S + 1) & Mascara;
            }
            FSlots[S] = static_cast<std::int16_t>(I);
        }
    }

    // The ordinal of the value name, or -1.
    int Procurar(QStringView Nome) const {
        // A name longer than the longest in the table cannot match, so it is turned away before
        // hashing.
        if (Nome.isEmpty() || Nome.size() > FMaiorNome) {
            return -1;
        }
        // Names are never removed from the index, so the first free slot proves absence. The loop
        // has no other end for an unknown name: at least one of the 512 slots must stay free.
        for (std::uint32_t S = Hash(Nome) & Mascara;; S = (S + 1) & Mascara) {
            const int I = FSlots[S];
            if (I < 0) {
                return -1;
            }
            // Names are mostly written as in the table: compare as they are first.
            if (FNomes[I].size() == Nome.size() &&
                (std::memcmp(FNomes[I].constData(), Nome.data(), sizeof(QChar) * Nome.size()) == 0 ||
                 IgualMinuscula(FMinusculas[I], Nome))) {
                return I;
            }
        }
    }

    const QString& Nome(int I) const { return FNomes[I]; }
    const QString& Exibicao(int I) const { return FExibicao[I]; }

private:
    // Slot count minus one. The count must be a power of two for the mask to act as a remainder:
    // 700 & 511 is 188, as is 700 % 512.
    static constexpr std::uint32_t Mascara = 511;
    std::array<QString, TnPerModuloCount> FNomes;
    std::array<QString, TnPerModuloCount> FMinusculas;
    std::array<QString, TnPerModuloCount> FExibicao;
    std::array<std::int16_t, Mascara + 1> FSlots{};
    qsizetype FMaiorNome = 0;
};

// The order matters: a name's place in this list becomes its ordinal in the table.
QStringList NomesDoEnum() {
    QStringList Nomes;
    for (const QString& Nome : EnumInfoOf(TnPerModulo{}).Names()) {
        Nomes << Nome;
    }
    return Nomes;
}

// Tables put in place stay alive to the end: a caller may still hold one.
std::atomic<const TTabelaModulos*> TabelaAtual{nullptr};
std::mutex TabelasLock;
std::vector<std::unique_ptr<const TTabelaModulos>>& Tabelas() {
    static std::vector<std::unique_ptr<const TTabelaModulos>> Lista;
    return Lista;
}

// Takes ownership and returns the bare address, which stays valid when the vector grows, since
// growth moves the pointers and not the tables.
const TTabelaModulos* Guardar(std::unique_ptr<const TTabelaModulos> Tabela) {
    std::lock_guard Guard(TabelasLock);
    Tabelas().push_back(std::move(Tabela));
    return Tabelas().back().get();
}

const TTabelaModulos& Tabela() {
    const TTabelaModulos* T = TabelaAtual.load(std::memory_order_acquire);
    if (T == nullptr) {
        static const TTabelaModulos* const Padrao =
            Guardar(std::make_unique<const TTabelaModulos>(NomesDoEnum(), QStringList()));
        // Installs the default only while the pointer is still null, so a table put in place
        // meanwhile is kept. The reload then picks up whichever won. After a reset to null the
        // same Padrao is installed again, not rebuilt.
        const TTabelaModulos* Esperado = nullptr;
        TabelaAtual.compare_exchange_strong(Esperado, Padrao, std::memory_order_acq_rel);
        T = TabelaAtual.load(std::memory_order_acquire);
    }
    return *T;
}

// Guards the array accesses: ModuloNenhum (255) and other ordinals past the table are refused.
bool NaTabela(TnPerModulo Modulo) {
    const int I = static_cast<int>(Modulo);
    return I >= 0 && I < TnPerModuloCount;
}

QString Linhas(const QString& Primeira) {
    return Primeira + QStringLiteral("\r\nO módulo do programa é desconhecido.") +
           QStringLiteral("\r\nInforme no VersionInfo a chave \"Modulo\" com o nome do módulo.");
}

// The first module of the set within the program's range, ascending.
TnPerModulo PrimeiroNaFaixa(const TnPerModulos& Modulos) {
    // Clamped to the table, and counted in int because a Byte counter could not pass 255. A low
    // bound above the high one gives ModuloNenhum.
    const int Alto = std::min<int>(FnPerModuloHigh, TnPerModuloCount - 1);
    for (int I = FnPerModuloLow; I <= Alto; ++I) {
        if (Modulos.Contains(TnPerModulo(I))) {
            return TnPerModulo(I);
        }
    }
    return ModuloNenhum;
}

}  // namespace

TnPerModulos TextoParaModulos(const QString& Texto) {
    TnPerModulos Resultado;
    const TTabelaModulos& T = Tabela();
    const QChar* Dados = Texto.constData();
    const qsizetype Tamanho = Texto.size();
    qsizetype Inicio = 0;
    // Runs one step past the last character so that the end closes the last part. In "a; b" the
    // parts are 0..1 and 2..4, the second trimmed to 3..4.
    for (qsizetype I = 0; I <= Tamanho; ++I) {
        if (I < Tamanho && Dados[I] != u';') {
            continue;
        }
        // The part Inicio..I without the blanks around it.
        qsizetype A = Inicio;
        qsizetype B = I;
        while (A < B && Dados[A].isSpace()) {
            ++A;
        }
        while (B > A && Dados[B - 1].isSpace()) {
            --B;
        }
        // An empty part, as in "a;;b", gives -1 here and adds nothing.
        const int Indice = T.Procurar(QStringView(Dados + A, B - A));
        if (Indice >= 0) {
            Resultado.Include(TnPerModulo(Indice));
        }
        Inicio = I + 1;
    }
    return Resultado;
}

bool TemModuloNaFaixa(const TnPerModulos& Modulos) {
    return PrimeiroNaFaixa(Modulos) != ModuloNenhum;
}

TnPerModulo PegarModuloAtual() {
    const QString Valor = nUtil::PegarVersionInfo(QStringLiteral("Modulo"));
    if (Valor.isEmpty()) {
        nUtilMini::MostrarMensagem(Linhas(QStringLiteral("function PegarModuloAtual: TnPerModulo;")));
        return ModuloNenhum;
    }
    if (!Valor.contains(u';')) {
        // A single name is taken whatever the program's range: with 10..20 set, a name of ordinal
        // 5 is still returned. Procurar does not trim, hence the trimming here.
        const int I = Tabela().Procurar(QStringView(Valor).trimmed());
        return I >= 0 ? TnPerModulo(I) : ModuloNenhum;
    }
    // With a ";" present the range does apply, and the lowest ordinal wins, not the name written
    // first.
    return PrimeiroNaFaixa(TextoParaModulos(Valor));
}

TnPerModulos PegarModulosArquivo(const QString& Arquivo) {
    const QString Valor = nUtil::PegarVersionInfoArquivo(Arquivo, QStringLiteral("Modulo"));
    if (Valor.isEmpty()) {
        nUtilMini::MostrarMensagem(Linhas(QStringLiteral("function PegarModuloAtual(_AFileName = '") + Arquivo +
                                          QStringLiteral("': String): TnPerModulo;")));
        return TnPerModulos();
    }
    return TextoParaModulos(Valor);
}

QString PegarCodigoModulo(TnPerModulo Modulo) {
    return NaTabela(Modulo) ? Tabela().Nome(static_cast<int>(Modulo)).mid(TamanhoPrefixo) : QString();
}

QString PegarIdentificadorModulo(TnPerModulo Modulo) {
    return NaTabela(Modulo) ? Tabela().Nome(static_cast<int>(Modulo)) : QString();
}

TnPerModulo PegarModuloIdentificador(QStringView Nome) {
    const int I = Tabela().Procurar(Nome);
    return I >= 0 ? TnPerModulo(I) : ModuloNenhum;
}

QString PegarNomeModulo(TnPerModulo Modulo) {
    // Cuts after the prefix is gone: "abcDefghijklmnop" gives "Defghijklm".
    return PegarCodigoModulo(Modulo).left(TamanhoNomeCurto);
}

QString PegarExibicaoModulo(TnPerModulo Modulo) {
    return NaTabela(Modulo) ? Tabela().Exibicao(static_cast<int>(Modulo)) : QString();
}

TnPerModulo PegarIndiceModulo(const QString& Nome) {
    // Missing display names are stored empty, so without this test an empty Nome could match one
    // of them.
    if (Nome.isEmpty()) {
        return ModuloNenhum;
    }
    const TTabelaModulos& T = Tabela();
    for (int I = 0; I < TnPerModuloCount; ++I) {
        // Qt's comparison folds accented letters too, unlike the ASCII folding of value names.
        // Display names have no index, so they are scanned in order and the first of equal ones
        // wins.
        if (T.Exibicao(I).compare(Nome, Qt::CaseInsensitive) == 0) {
            return TnPerModulo(I);
        }
    }
    return ModuloNenhum;
}

void DefinirTabelaModulos(const QStringList& Nomes, const QStringList& Exibicao) {
    if (Nomes.isEmpty()) {
        // The next Tabela() call finds null and puts the enum's table back.
        TabelaAtual.store(nullptr, std::memory_order_release);
        return;
    }
    // The release store pairs with the acquire load in Tabela(), so a reader that sees the pointer
    // also sees the finished table.
    TabelaAtual.store(Guardar(std::make_unique<const TTabelaModulos>(Nomes, Exibicao)), std::memory_order_release);
}

}  // namespace nUtilModulo
