#pragma once
// A small reader of PDF files for incremental updates: the object syntax (tokens, strings,
// dictionaries, arrays, references) and the classic cross-reference tables with their trailers.
// Values are kept with their source text, so what is not changed is written back as it was.
#include <QByteArray>
#include <map>
#include <utility>
#include <vector>

#include "platform/rtl/Exceptions.h"

namespace assinador {

// A PDF the signer cannot read or update; the message is the detail shown after the marker.
TARNEX_DECLARE_EXCEPTION(ESignatureException, Exception)

struct TPdfChave;

struct TPdfObjeto {
    enum class TTipo { Nulo, Booleano, Numero, Texto, Nome, Vetor, Dicionario, Referencia };

    TTipo Tipo = TTipo::Nulo;
    QByteArray Bruto;  // source text of a scalar (strings with their escapes, names with '/')
    QByteArray Valor;  // names without '/' (#xx decoded); decoded string bytes; number tokens
    int Numero = 0;    // references
    int Geracao = 0;
    std::vector<TPdfObjeto> Itens;                          // arrays
    std::vector<TPdfChave> Chaves;                          // dictionaries, in source order

    bool E(TTipo T) const { return Tipo == T; }
    bool ENome(const char* Nome) const { return Tipo == TTipo::Nome && Valor == Nome; }
    // The value of a dictionary key, null when absent.
    const TPdfObjeto* Item(const QByteArray& Chave) const;
    TPdfObjeto* Item(const QByteArray& Chave);
    // Replaces the key's value, or appends the key.
    void Definir(const QByteArray& Chave, TPdfObjeto Valor);
    // PDF text: containers rebuilt from their items, scalars as in the source.
    QByteArray Serializar() const;

    static TPdfObjeto Referencia(int Numero, int Geracao);
    static TPdfObjeto Literal(TTipo Tipo, const QByteArray& Texto);  // a scalar from its PDF text
    static TPdfObjeto NovoVetor();
    static TPdfObjeto NovoDicionario();
};

// A dictionary entry; a pair of an incomplete type would not compile with every library.
struct TPdfChave {
    QByteArray first;
    TPdfObjeto second;
};

// Parses one value at Pos (leading blanks and comments skipped), leaving Pos after it.
TPdfObjeto LerValorPdf(const QByteArray& Dados, qsizetype& Pos);

struct TEntradaXref {
    qint64 Deslocamento = 0;
    int Geracao = 0;
    bool EmUso = false;
};

// The cross-reference of a PDF file with classic tables: the newest trailer, the last table's
// offset and every object's entry (newest section first). Throws ESignatureException.
class TPdfDocumento {
public:
    explicit TPdfDocumento(const QByteArray& Dados);

    const TPdfObjeto& Trailer() const { return FTrailer; }
    qint64 UltimoXref() const { return FUltimoXref; }
    // The first object number past every one in use or listed (and past the trailer's /Size).
    int ProximoNumero() const;
    // The generation of an object in use; throws when the object is not in the table.
    int Geracao(int Numero) const;
    // The indirect object Numero (its dictionary, array...); throws when it cannot be read.
    TPdfObjeto LerObjeto(int Numero) const;
    // The value itself, or the object it refers to (null for a free or missing object).
    TPdfObjeto Resolver(const TPdfObjeto& Valor) const;

private:
    qint64 LerSecao(qint64 Deslocamento, TPdfObjeto& Trailer);

    const QByteArray& FDados;
    TPdfObjeto FTrailer;
    qint64 FUltimoXref = 0;
    std::map<int, TEntradaXref> FEntradas;
};

}  // namespace assinador
