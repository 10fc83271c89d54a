#pragma once
// Term translation of printed report texts: the pairs of one language of table IDIOMAORTOGRAFIA
// (CODIGOIDIOMA, TERMOORIGINAL, TERMOTRADUZIDO) translate a whole text when it is a registered
// term, otherwise its groups of words, the longest registered group first, keeping the
// punctuation around a group and the capital of the untranslated text.
//
//   nUtilIdiomaOrtografia_U::nIdiomaOrtografia()->SetCodigoIdioma(2);          // loads language 2
//   nUtilIdiomaOrtografia_U::nIdiomaOrtografia()->TentarTraduzirTexto("Valor total:");
//   // "Total amount:" with the pair VALOR TOTAL -> Total amount
//
// The pairs are read through the connection module's connection (nDMConexao_U::nDMConexao); a
// database error, or no connection module, raises and leaves the language and its pairs as they
// were. Main thread only.
#include <QHash>
#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <unordered_map>

#include "platform/classes/Object.h"
#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Types.h"

class TnUtilIdiomaOrtografia : public TObject {
    TARNEX_CLASS(TnUtilIdiomaOrtografia, TObject)
public:
    TnUtilIdiomaOrtografia() = default;
    // Frees the pairs and leaves the utility registry.
    ~TnUtilIdiomaOrtografia() override;

    // The language; 0 is none. A new code other than 0 loads its pairs; 0 forgets them; the same
    // code again changes nothing.
    Integer CodigoIdioma() const { return FCodigoIdioma; }
    void SetCodigoIdioma(Integer Value);
    // Reads the pairs of the current language again; nothing for language 0.
    void Refresh();
    // The translation of ATexto, or ATexto itself (always with language 0). After a translation by
    // word groups a blank at the end of the text is dropped.
    QString TentarTraduzirTexto(const QString& ATexto) const;

    // The number of pairs loaded and the most words of a registered term.
    qsizetype QuantidadeTermos() const { return qsizetype(FDicTermos.size()); }
    Integer MaiorTermoRegistrado() const { return FMaiorTermoRegistrado; }

private:
    struct THashTexto {
        using is_transparent = void;
        size_t operator()(QStringView S) const noexcept { return qHash(S); }
    };
    struct TIgualTexto {
        using is_transparent = void;
        bool operator()(QStringView A, QStringView B) const noexcept { return A == B; }
    };
    using TDicionario = std::unordered_map<QString, QString, THashTexto, TIgualTexto>;

    // The pairs of ACodigo: a source term that is null or blank is skipped, a null translation is
    // "", and of two terms equal in upper case the first wins (the other is logged).
    void CarregarTermos(Integer ACodigo);
    // The translation of an upper-cased term; nullptr when it is not registered.
    const QString* Procurar(QStringView AChave) const;

    Integer FCodigoIdioma = 0;
    TDicionario FDicTermos;
    Integer FMaiorTermoRegistrado = 0;
    // One bit per hash of the registered terms (low bits): most word groups are no term and are
    // turned away here, without a look into the dictionary.
    using TFiltro = std::array<std::uint64_t, 1024>;
    TFiltro FFiltro{};
};

namespace nUtilIdiomaOrtografia_U {
// The process-wide instance, created on first use and registered with the utility registry.
TnUtilIdiomaOrtografia* nIdiomaOrtografia();
}  // namespace nUtilIdiomaOrtografia_U
