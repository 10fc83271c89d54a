/*
 * Reads PDF objects from raw bytes, finds them through classic cross-reference tables and turns
 * them back into text. The TPdfDocumento constructor follows the sections from the last startxref
 * back through /Prev, filling the entry table and one merged trailer. Resolver and LerObjeto then
 * parse single objects on request with TLeitor, a cursor over the bytes, and nothing parsed is
 * cached. Simple values keep their source text, so Serializar gives them back unchanged. Encrypted
 * files and cross-reference streams are refused with an exception.
 */
#include "apps/assinador/PdfObjeto.h"

#include <QString>
#include <set>

namespace assinador {

namespace {

// LerValor calls itself for each level, so this also bounds the use of the stack.
constexpr int ProfundidadeMaxima = 64;  // nesting of arrays and dictionaries
constexpr int SecoesMaximas = 1000;     // cross-reference sections followed through /Prev
// Applied to references, table subsections and new numbers, so an accepted object number fits an
// int.
constexpr qint64 NumeroObjetoMaximo = 8388607;

[[noreturn]] void Falhar(const QString& Detalhe) {
    throw ESignatureException(Detalhe);
}

// PDF counts the null byte as white space, along with the usual characters.
bool EBranco(char C) {
    return C == ' ' || C == '\n' || C == '\r' || C == '\t' || C == '\f' || C == '\0';
}

bool EDelimitador(char C) {
    return C == '(' || C == ')' || C == '<' || C == '>' || C == '[' || C == ']' || C == '{' || C == '}' ||
           C == '/' || C == '%';
}

// Words and names are runs of these characters; they end at white space, a delimiter or the end of
// the data.
bool ERegular(char C) {
    return !EBranco(C) && !EDelimitador(C);
}

int ValorHex(char C) {
    if (C >= '0' && C <= '9') {
        return C - '0';
    }
    if (C >= 'a' && C <= 'f') {
        return C - 'a' + 10;
    }
    if (C >= 'A' && C <= 'F') {
        return C - 'A' + 10;
    }
    return -1;
}

// A cursor over bytes it does not own: the array given to the constructor must outlive it. P can
// stand at the end of the data, so code here checks Fim or the size before reading D[P].
class TLeitor {
public:
    TLeitor(const QByteArray& Dados, qsizetype Pos) : D(Dados), P(Pos) {}

    qsizetype Pos() const { return P; }

    void PularBrancos() {
        while (P < D.size()) {
            if (EBranco(D[P])) {
                ++P;
            } else if (D[P] == '%') {
                // A comment runs to the end of its line; the line end itself is then skipped as
                // white space by the outer loop.
                while (P < D.size() && D[P] != '\n' && D[P] != '\r') {
                    ++P;
                }
            } else {
                break;
            }
        }
    }

    bool Fim() const { return P >= D.size(); }

    // The keyword or number token at P, without moving.
    QByteArray EspiarPalavra() const {
        // The result is empty at a delimiter or at the end, and callers treat that as a word that
        // does not match.
        qsizetype Q = P;
        while (Q < D.size() && ERegular(D[Q])) {
            ++Q;
        }
        return D.mid(P, Q - P);
    }

    QByteArray LerPalavra() {
        const QByteArray Palavra = EspiarPalavra();
        P += Palavra.size();
        return Palavra;
    }

    // A non-negative integer token; false (P unchanged) when there is none.
    bool LerInteiro(qint64& Valor) {
        PularBrancos();
        const QByteArray Palavra = EspiarPalavra();
        // At most twelve digits, which fit a qint64 with room to spare, so the conversion and the
        // sums and products made with the result cannot overflow.
        if (Palavra.isEmpty() || Palavra.size() > 12) {
            return false;
        }
        for (const char C : Palavra) {
            if (C < '0' || C > '9') {
                return false;
            }
        }
        Valor = Palavra.toLongLong();
        P += Palavra.size();
        return true;
    }

    // Reads one value of any type, chosen by its first character, and leaves P just after it.
    // Outside callers start at depth 0, and each array or dictionary passes one more to its
    // contents.
    TPdfObjeto LerValor(int Profundidade) {
        if (Profundidade > ProfundidadeMaxima) {
            Falhar(QStringLiteral("objetos aninhados demais em %1").arg(P));
        }
        PularBrancos();
        if (Fim()) {
            Falhar(QStringLiteral("fim inesperado do arquivo ao ler um objeto"));
        }
        const qsizetype Inicio = P;
        TPdfObjeto O;
        const char C = D[P];
        // This has to be tested before the single '<', which opens a hexadecimal string.
        if (C == '<' && P + 1 < D.size() && D[P + 1] == '<') {
            O.Tipo = TPdfObjeto::TTipo::Dicionario;
            P += 2;
            for (;;) {
                PularBrancos();
                if (Fim()) {
                    Falhar(QStringLiteral("dicionário sem fim em %1").arg(Inicio));
                }
                if (D[P] == '>' && P + 1 < D.size() && D[P + 1] == '>') {
                    P += 2;
                    break;
                }
                if (D[P] != '/') {
                    Falhar(QStringLiteral("chave de dicionário esperada em %1").arg(P));
                }
                const TPdfObjeto Chave = LerNome();
                TPdfObjeto Valor = LerValor(Profundidade + 1);
                // Definir replaces an existing key, so the last value of a repeated one wins: <<
                // /A 1 /A 2 >> holds a single A, with 2.
                O.Definir(Chave.Valor, std::move(Valor));
            }
        } else if (C == '<') {
            O.Tipo = TPdfObjeto::TTipo::Texto;
            ++P;
            QByteArray Digitos;
            while (!Fim() && D[P] != '>') {
                if (ValorHex(D[P]) >= 0) {
                    Digitos += D[P];
                } else if (!EBranco(D[P])) {
                    Falhar(QStringLiteral("texto hexadecimal inválido em %1").arg(P));
                }
                ++P;
            }
            if (Fim()) {
                Falhar(QStringLiteral("texto hexadecimal sem fim em %1").arg(Inicio));
            }
            ++P;
            // PDF reads a missing last digit as 0, so <ABC> gives the bytes AB and C0.
            if (Digitos.size() % 2 != 0) {
                Digitos += '0';
            }
            O.Valor = QByteArray::fromHex(Digitos);
        } else if (C == '(') {
            O.Tipo = TPdfObjeto::TTipo::Texto;
            O.Valor = LerTextoLiteral();
        } else if (C == '[') {
            O.Tipo = TPdfObjeto::TTipo::Vetor;
            ++P;
            for (;;) {
                PularBrancos();
                if (Fim()) {
                    Falhar(QStringLiteral("vetor sem fim em %1").arg(Inicio));
                }
                if (D[P] == ']') {
                    ++P;
                    break;
                }
                O.Itens.push_back(LerValor(Profundidade + 1));
            }
        } else if (C == '/') {
            O = LerNome();
        } else if ((C >= '0' && C <= '9') || C == '+' || C == '-' || C == '.') {
            O = LerNumeroOuReferencia();
        } else {
            // At a stray delimiter such as ')' the word is empty and ends in the error below. The
            // loops over arrays and dictionaries therefore cannot stay at one place forever.
            const QByteArray Palavra = LerPalavra();
            if (Palavra == "true" || Palavra == "false") {
                O.Tipo = TPdfObjeto::TTipo::Booleano;
            } else if (Palavra == "null") {
                O.Tipo = TPdfObjeto::TTipo::Nulo;
            } else {
                Falhar(QStringLiteral("símbolo inesperado \"%1\" em %2")
                           .arg(QString::fromLatin1(Palavra.left(20)))
                           .arg(Inicio));
            }
            O.Valor = Palavra;
        }
        if (O.Tipo != TPdfObjeto::TTipo::Dicionario && O.Tipo != TPdfObjeto::TTipo::Vetor) {
            // The exact source text, escapes and number format included, for Serializar. Arrays
            // and dictionaries have none because they are rebuilt from their parts and may be
            // changed.
            O.Bruto = D.mid(Inicio, P - Inicio);
        }
        return O;
    }

private:
    TPdfObjeto LerNome() {
        TPdfObjeto O;
        O.Tipo = TPdfObjeto::TTipo::Nome;
        ++P;  // the '/'
        while (!Fim() && ERegular(D[P])) {
            // #xx stands for one byte, so /A#20B is the name "A B". A '#' without two hex digits
            // after it is kept as a plain character.
            if (D[P] == '#' && P + 2 < D.size() && ValorHex(D[P + 1]) >= 0 && ValorHex(D[P + 2]) >= 0) {
                O.Valor += static_cast<char>(ValorHex(D[P + 1]) * 16 + ValorHex(D[P + 2]));
                P += 3;
            } else {
                O.Valor += D[P++];
            }
        }
        return O;
    }

    QByteArray LerTextoLiteral() {
        const qsizetype Inicio = P;
        ++P;  // the '('
        QByteArray Texto;
        // Balanced parentheses need no escape inside a string: (a(b)c) is a(b)c, and the ')' that
        // brings the level to 0 ends it.
        int Nivel = 1;
        while (!Fim()) {
            const char C = D[P++];
            if (C == '\\') {
                if (Fim()) {
                    break;
                }
                const char E = D[P++];
                switch (E) {
                    case 'n':
                        Texto += '\n';
                        break;
                    case 'r':
                        Texto += '\r';
                        break;
                    case 't':
                        Texto += '\t';
                        break;
                    case 'b':
                        Texto += '\b';
                        break;
                    case 'f':
                        Texto += '\f';
                        break;
                    // A backslash at the end of a line joins it to the next and adds nothing to
                    // the text; CR LF counts as one line end.
                    case '\r':
                        if (!Fim() && D[P] == '\n') {
                            ++P;
                        }
                        break;
                    case '\n':
                        break;
                    default:
                        if (E >= '0' && E <= '7') {
                            int Octal = E - '0';
                            // Up to two more digits after the first, so \101 is 65, the letter A,
                            // and a fourth digit is ordinary text. The mask keeps the low byte of
                            // values past 255: \777 is 511 and gives 255.
                            for (int I = 0; I < 2 && !Fim() && D[P] >= '0' && D[P] <= '7'; ++I) {
                                Octal = Octal * 8 + (D[P++] - '0');
                            }
                            Texto += static_cast<char>(Octal & 0xFF);
                        } else {
                            Texto += E;  // \( \) \\ and unknown escapes: the character itself
                        }
                }
            } else if (C == '(') {
                ++Nivel;
                Texto += C;
            } else if (C == ')') {
                if (--Nivel == 0) {
                    return Texto;
                }
                Texto += C;
            } else {
                Texto += C;
            }
        }
        Falhar(QStringLiteral("texto sem fim em %1").arg(Inicio));
    }

    TPdfObjeto LerNumeroOuReferencia() {
        TPdfObjeto O;
        O.Tipo = TPdfObjeto::TTipo::Numero;
        const qsizetype Inicio = P;
        if (D[P] == '+' || D[P] == '-') {
            ++P;
        }
        bool Ponto = false;
        bool Digitos = false;
        // Takes a single point at most; a second one stops the loop and is refused below as a
        // regular character, as in 1.2.3.
        while (!Fim() && ((D[P] >= '0' && D[P] <= '9') || (D[P] == '.' && !Ponto))) {
            Ponto = Ponto || D[P] == '.';
            Digitos = Digitos || D[P] != '.';
            ++P;
        }
        // Refuses a sign or point without digits, and a number that runs into other characters,
        // such as 12abc.
        if (!Digitos || (!Fim() && ERegular(D[P]))) {
            Falhar(QStringLiteral("número inválido em %1").arg(Inicio));
        }
        O.Valor = D.mid(Inicio, P - Inicio);
        // "N G R": two non-negative integers and the keyword.
        if (!Ponto && D[Inicio] >= '0' && D[Inicio] <= '9') {
            // The place to return to when the following tokens do not make a reference. In [1 2 3]
            // the 2 is read as a possible generation, the next word is 3 and not R, and the cursor
            // goes back to just after the 1.
            const qsizetype Depois = P;
            qint64 Geracao = 0;
            if (LerInteiro(Geracao)) {
                PularBrancos();
                // The whole word must be R, so a longer word that begins with it does not match.
                // The size limit keeps the conversion of the number in range.
                if (EspiarPalavra() == "R" && O.Valor.size() <= 10) {
                    ++P;
                    const qint64 Numero = O.Valor.toLongLong();
                    if (Numero > NumeroObjetoMaximo || Geracao > 65535) {
                        Falhar(QStringLiteral("referência inválida em %1").arg(Inicio));
                    }
                    O.Tipo = TPdfObjeto::TTipo::Referencia;
                    O.Numero = static_cast<int>(Numero);
                    O.Geracao = static_cast<int>(Geracao);
                    return O;
                }
            }
            P = Depois;
        }
        return O;
    }

    const QByteArray& D;
    qsizetype P;
};

// A name's PDF text: '/' and the bytes, irregular ones as #xx.
QByteArray NomePdf(const QByteArray& Nome) {
    QByteArray Texto("/");
    for (const char C : Nome) {
        // As a plain char, bytes from 0x80 up could be negative and the range test and hex
        // conversion would go wrong.
        const unsigned char U = static_cast<unsigned char>(C);
        if (U < 0x21 || U > 0x7E || C == '#' || !ERegular(C)) {
            Texto += '#';
            // Two digits even below 0x10, since the reader expects exactly two: a tab is #09. The
            // name "A B" is written as /A#20B, which LerNome turns back into the same bytes.
            Texto += QByteArray::number(U, 16).rightJustified(2, '0');
        } else {
            Texto += C;
        }
    }
    return Texto;
}

}  // namespace

// A linear search, null when the key is absent or the object has no keys at all, so it can be
// asked of other types too. The pointer leads into this object and must not be kept across changes
// to its keys.
const TPdfObjeto* TPdfObjeto::Item(const QByteArray& Chave) const {
    for (const auto& [Nome, Valor] : Chaves) {
        if (Nome == Chave) {
            return &Valor;
        }
    }
    return nullptr;
}

TPdfObjeto* TPdfObjeto::Item(const QByteArray& Chave) {
    for (auto& [Nome, Valor] : Chaves) {
        if (Nome == Chave) {
            return &Valor;
        }
    }
    return nullptr;
}

// An existing key keeps its place and gets the new value; a new one goes to the end. The order of
// the keys is thus preserved when a changed object is written.
void TPdfObjeto::Definir(const QByteArray& Chave, TPdfObjeto Valor) {
    if (TPdfObjeto* Atual = Item(Chave)) {
        *Atual = std::move(Valor);
    } else {
        Chaves.push_back(TPdfChave{Chave, std::move(Valor)});
    }
}

QByteArray TPdfObjeto::Serializar() const {
    switch (Tipo) {
        case TTipo::Dicionario: {
            QByteArray Texto("<<");
            // Names are stored decoded, so they have to be encoded again here; the values follow
            // recursively.
            for (const auto& [Nome, Valor] : Chaves) {
                Texto += ' ' + NomePdf(Nome) + ' ' + Valor.Serializar();
            }
            return Texto + " >>";
        }
        case TTipo::Vetor: {
            QByteArray Texto("[");
            for (std::size_t I = 0; I < Itens.size(); ++I) {
                if (I > 0) {
                    Texto += ' ';
                }
                Texto += Itens[I].Serializar();
            }
            return Texto + ']';
        }
        case TTipo::Referencia:
            // Built from the fields and not from the source text, so references made by
            // Referencia, which have no text, are written too.
            return QByteArray::number(Numero) + ' ' + QByteArray::number(Geracao) + " R";
        default:
            // An object without source text, such as a default one, is written as null.
            return Bruto.isEmpty() ? QByteArray("null") : Bruto;
    }
}

TPdfObjeto TPdfObjeto::Referencia(int Numero, int Geracao) {
    TPdfObjeto O;
    O.Tipo = TTipo::Referencia;
    O.Numero = Numero;
    O.Geracao = Geracao;
    return O;
}

// Makes a simple value from text already in PDF syntax. The text is neither checked nor decoded; a
// name just loses its '/' in Valor.
TPdfObjeto TPdfObjeto::Literal(TTipo Tipo, const QByteArray& Texto) {
    TPdfObjeto O;
    O.Tipo = Tipo;
    O.Bruto = Texto;
    O.Valor = Tipo == TTipo::Nome ? Texto.mid(1) : Texto;
    return O;
}

TPdfObjeto TPdfObjeto::NovoVetor() {
    TPdfObjeto O;
    O.Tipo = TTipo::Vetor;
    return O;
}

TPdfObjeto TPdfObjeto::NovoDicionario() {
    TPdfObjeto O;
    O.Tipo = TTipo::Dicionario;
    return O;
}

// Reads the value at Pos and moves Pos past it. When the reading throws, Pos keeps its old value.
TPdfObjeto LerValorPdf(const QByteArray& Dados, qsizetype& Pos) {
    TLeitor Leitor(Dados, Pos);
    TPdfObjeto O = Leitor.LerValor(0);
    Pos = Leitor.Pos();
    return O;
}

TPdfDocumento::TPdfDocumento(const QByteArray& Dados) : FDados(Dados) {
    if (!Dados.startsWith("%PDF-")) {
        Falhar(QStringLiteral("o arquivo não é um documento PDF"));
    }
    // Updates are appended to the file, so the last mark belongs to the newest one. The 9 added
    // below is the length of the word itself.
    const qsizetype Marca = Dados.lastIndexOf("startxref");
    if (Marca < 0) {
        Falhar(QStringLiteral("startxref não encontrado"));
    }
    TLeitor Leitor(Dados, Marca + 9);
    qint64 Deslocamento = 0;
    if (!Leitor.LerInteiro(Deslocamento) || Deslocamento <= 0 || Deslocamento >= Dados.size()) {
        Falhar(QStringLiteral("deslocamento de startxref inválido"));
    }
    // Kept for UltimoXref, which the signer writes as the /Prev of its own update.
    FUltimoXref = Deslocamento;
    std::set<qint64> Vistas;
    for (int Secao = 0; Deslocamento > 0; ++Secao) {
        if (Secao >= SecoesMaximas) {
            Falhar(QStringLiteral("seções de referências cruzadas demais"));
        }
        // An offset seen before means that the /Prev chain returns to a section already read and
        // would never end.
        if (!Vistas.insert(Deslocamento).second) {
            Falhar(QStringLiteral("as seções de referências cruzadas formam um ciclo (/Prev %1)")
                       .arg(Deslocamento));
        }
        TPdfObjeto Trailer;
        const qint64 Anterior = LerSecao(Deslocamento, Trailer);
        if (Secao == 0) {
            FTrailer = std::move(Trailer);
        } else {
            // Entries an update's trailer left out are taken from the older ones.
            for (const char* Chave : {"Root", "Info", "ID", "Encrypt"}) {
                // Sections are read from newest to oldest, so a value already present is the newer
                // one and is kept.
                if (FTrailer.Item(Chave) == nullptr && Trailer.Item(Chave) != nullptr) {
                    FTrailer.Definir(Chave, *Trailer.Item(Chave));
                }
            }
        }
        // 0 means that the section had no /Prev, and it ends the loop.
        Deslocamento = Anterior;
    }
    // Callers rely on this check: they use /Root without testing it again.
    const TPdfObjeto* Root = FTrailer.Item("Root");
    if (Root == nullptr || !Root->E(TPdfObjeto::TTipo::Referencia)) {
        Falhar(QStringLiteral("o trailer não tem /Root"));
    }
    // This comes after the merge, so an /Encrypt found just in an older trailer is refused too.
    if (FTrailer.Item("Encrypt") != nullptr) {
        Falhar(QStringLiteral("documentos criptografados não são suportados"));
    }
}

// Reads the table at Deslocamento into FEntradas and its dictionary into Trailer. Returns the
// offset of the older section, or 0 when there is none.
qint64 TPdfDocumento::LerSecao(qint64 Deslocamento, TPdfObjeto& Trailer) {
    if (Deslocamento < 0 || Deslocamento >= FDados.size()) {
        Falhar(QStringLiteral("seção de referências cruzadas fora do arquivo (%1)").arg(Deslocamento));
    }
    TLeitor Leitor(FDados, Deslocamento);
    Leitor.PularBrancos();
    const QByteArray Palavra = Leitor.EspiarPalavra();
    if (Palavra != "xref") {
        qint64 Numero = 0;
        qint64 Geracao = 0;
        // An object header here, as in "12 0 obj", means that the file uses a cross-reference
        // stream, which gets its own message.
        if (Leitor.LerInteiro(Numero) && Leitor.LerInteiro(Geracao)) {
            Leitor.PularBrancos();
            if (Leitor.EspiarPalavra() == "obj") {
                Falhar(QStringLiteral("referências cruzadas em fluxo (xref stream) não são suportadas"));
            }
        }
        Falhar(QStringLiteral("tabela de referências cruzadas não encontrada em %1").arg(Deslocamento));
    }
    Leitor.LerPalavra();
    for (;;) {
        Leitor.PularBrancos();
        if (Leitor.EspiarPalavra() == "trailer") {
            Leitor.LerPalavra();
            break;
        }
        // Each subsection starts with the number of its first object and the count of entries: "12
        // 2" describes objects 12 and 13.
        qint64 Primeiro = 0;
        qint64 Quantos = 0;
        if (!Leitor.LerInteiro(Primeiro) || !Leitor.LerInteiro(Quantos)) {
            Falhar(QStringLiteral("subseção de referências cruzadas inválida em %1").arg(Leitor.Pos()));
        }
        // Each entry takes at least 18 bytes: a count past the file's end is not believed.
        if (Primeiro + Quantos > NumeroObjetoMaximo + 1 || Quantos * 18 > FDados.size() - Leitor.Pos()) {
            Falhar(QStringLiteral("subseção de referências cruzadas grande demais (%1 %2)")
                       .arg(Primeiro)
                       .arg(Quantos));
        }
        for (qint64 I = 0; I < Quantos; ++I) {
            qint64 Posicao = 0;
            qint64 Geracao = 0;
            if (!Leitor.LerInteiro(Posicao) || !Leitor.LerInteiro(Geracao) || Geracao > 65535) {
                Falhar(QStringLiteral("entrada de referências cruzadas inválida em %1").arg(Leitor.Pos()));
            }
            Leitor.PularBrancos();
            // n marks an object in use and f a free one. Free entries are stored as well, so that
            // an object deleted by an update does not come back from an older section.
            const QByteArray Tipo = Leitor.LerPalavra();
            if (Tipo != "n" && Tipo != "f") {
                Falhar(QStringLiteral("entrada de referências cruzadas inválida em %1").arg(Leitor.Pos()));
            }
            // The newest section comes first: an entry already seen wins.
            FEntradas.try_emplace(static_cast<int>(Primeiro + I),
                                  TEntradaXref{Posicao, static_cast<int>(Geracao), Tipo == "n"});
        }
    }
    qsizetype Pos = Leitor.Pos();
    Trailer = LerValorPdf(FDados, Pos);
    if (!Trailer.E(TPdfObjeto::TTipo::Dicionario)) {
        Falhar(QStringLiteral("trailer inválido em %1").arg(Deslocamento));
    }
    // Such a file lists part of its objects in a stream, and reading the table alone would make
    // them look missing.
    if (Trailer.Item("XRefStm") != nullptr) {
        Falhar(QStringLiteral("referências cruzadas em fluxo (/XRefStm) não são suportadas"));
    }
    const TPdfObjeto* Prev = Trailer.Item("Prev");
    if (Prev == nullptr) {
        return 0;
    }
    bool Ok = false;
    // Falling back to 0 would look like the end of the chain, so a /Prev that is not a positive
    // integer is an error instead.
    const qint64 Anterior = Prev->Valor.toLongLong(&Ok);
    if (!Prev->E(TPdfObjeto::TTipo::Numero) || !Ok || Anterior <= 0) {
        Falhar(QStringLiteral("/Prev inválido em %1").arg(Deslocamento));
    }
    return Anterior;
}

// The first number free for new objects, from both /Size and the table, since either may be behind
// the other: with /Size 12 and a highest entry of 14 the result is 15.
int TPdfDocumento::ProximoNumero() const {
    qint64 Proximo = 1;
    if (const TPdfObjeto* Size = FTrailer.Item("Size")) {
        Proximo = qMax<qint64>(Proximo, Size->Valor.toLongLong());
    }
    if (!FEntradas.empty()) {
        Proximo = qMax<qint64>(Proximo, FEntradas.rbegin()->first + 1);
    }
    // Leaves room for the two consecutive numbers that the signer takes.
    if (Proximo + 2 > NumeroObjetoMaximo) {
        Falhar(QStringLiteral("números de objeto esgotados"));
    }
    return static_cast<int>(Proximo);
}

int TPdfDocumento::Geracao(int Numero) const {
    const auto It = FEntradas.find(Numero);
    // A free entry counts as absent here, and both throw.
    if (It == FEntradas.end() || !It->second.EmUso) {
        Falhar(QStringLiteral("o objeto %1 não está na tabela de referências cruzadas").arg(Numero));
    }
    return It->second.Geracao;
}

// Parses the object again at each call. Unlike Resolver it throws for a number that is not in use,
// so it suits objects that must exist.
TPdfObjeto TPdfDocumento::LerObjeto(int Numero) const {
    const auto It = FEntradas.find(Numero);
    if (It == FEntradas.end() || !It->second.EmUso) {
        Falhar(QStringLiteral("o objeto %1 não está na tabela de referências cruzadas").arg(Numero));
    }
    const TEntradaXref& Entrada = It->second;
    if (Entrada.Deslocamento <= 0 || Entrada.Deslocamento >= FDados.size()) {
        Falhar(QStringLiteral("o objeto %1 está fora do arquivo").arg(Numero));
    }
    TLeitor Leitor(FDados, Entrada.Deslocamento);
    qint64 N = 0;
    qint64 G = 0;
    const bool Cabecalho = Leitor.LerInteiro(N) && Leitor.LerInteiro(G);
    Leitor.PularBrancos();
    // The table's offset is believed only if the header found there has the expected number,
    // generation and the word obj; otherwise some other bytes would be taken for this object.
    if (!Cabecalho || N != Numero || G != Entrada.Geracao || Leitor.LerPalavra() != "obj") {
        Falhar(QStringLiteral("o objeto %1 %2 não está no deslocamento indicado (%3)")
                   .arg(Numero)
                   .arg(Entrada.Geracao)
                   .arg(Entrada.Deslocamento));
    }
    // Reading stops after the first value, so for a stream object this gives its dictionary and
    // not the data.
    qsizetype Pos = Leitor.Pos();
    return LerValorPdf(FDados, Pos);
}

// Follows one reference; a direct value comes back as it is. A reference to an absent or free
// object, or with another generation, gives null as PDF prescribes, while an entry in use whose
// object cannot be read still throws.
TPdfObjeto TPdfDocumento::Resolver(const TPdfObjeto& Valor) const {
    if (!Valor.E(TPdfObjeto::TTipo::Referencia)) {
        return Valor;
    }
    const auto It = FEntradas.find(Valor.Numero);
    if (It == FEntradas.end() || !It->second.EmUso || It->second.Geracao != Valor.Geracao) {
        return TPdfObjeto{};
    }
    return LerObjeto(Valor.Numero);
}

}  // namespace assinador
