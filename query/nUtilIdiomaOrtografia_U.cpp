/*
 * Loads the term pairs of one language into a dictionary keyed by upper-cased source term, and
 * translates texts against it. Loading also builds a bit filter and the word count of the longest
 * term; the three describe the same set of pairs and are replaced together. Translation looks up
 * an upper-cased copy of the text and cuts its output from the original at the same positions,
 * trying the whole text first and then word groups from left to right. Until SetCodigoIdioma has
 * loaded a language, texts come back unchanged.
 */
#include "query/nUtilIdiomaOrtografia_U.h"

#include <QVarLengthArray>
#include <algorithm>

#include "core/nUtil/Utilitarios.h"
#include "core/nUtilLogar.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nFDQuery_U.h"
#include "platform/db/Fields.h"
#include "platform/db/Params.h"
#include "platform/rtl/StrUtils.h"

namespace {

TnUtilIdiomaOrtografia* GIdiomaOrtografia = nullptr;

// Upper case character by character, so that positions in the text stay those of the original.
QString Maiusculas(QStringView S) {
    QString R(S.size(), Qt::Uninitialized);
    QChar* D = R.data();
    for (qsizetype I = 0; I < S.size(); ++I) {
        const char16_t C = S[I].unicode();
        // QChar::toUpper maps one code unit to one, unlike QString::toUpper, which can lengthen a
        // text ("ß" becomes "SS") and would shift the positions TentarTraduzirTexto shares between
        // both strings.
        D[I] = C < 0x80 ? QChar(C >= u'a' && C <= u'z' ? char16_t(C - 32) : C) : S[I].toUpper();
    }
    return R;
}

// Characters outside this list, such as ";" or quotes, stay part of the word and so of the lookup
// key.
bool EhPontuacao(QChar C) {
    switch (C.unicode()) {
        case u':': case u',': case u'.': case u'!': case u'?': case u'(': case u')': case u'[':
        case u']': case u'=': case u'+': case u'-': case u'\\': case u'/': case u'|':
            return true;
        default:
            return false;
    }
}

// The translation with a capital first letter when the untranslated text starts with a character
// that is its own upper case (or is empty).
void AcrescentarCapitalizado(QString& Saida, const QString& Traducao, QStringView Original) {
    // The empty test also guards Traducao[0], as a null translation is stored as "". The capital
    // is only ever added: "valor" with the translation "Amount" still gives "Amount".
    if (!Traducao.isEmpty() && (Original.isEmpty() || Original[0] == Original[0].toUpper())) {
        Saida += Traducao[0].toUpper();
        Saida += QStringView(Traducao).mid(1);
    } else {
        Saida += Traducao;
    }
}

}  // namespace

TARNEX_IMPLEMENT_CLASS(TnUtilIdiomaOrtografia) {}

TnUtilIdiomaOrtografia::~TnUtilIdiomaOrtografia() {
    nUtil::RemoverUtilitario(this);
    // Clearing the pointer lets the next nIdiomaOrtografia call create a new instance instead of
    // returning a destroyed one.
    if (GIdiomaOrtografia == this) {
        GIdiomaOrtografia = nullptr;
    }
}

void TnUtilIdiomaOrtografia::SetCodigoIdioma(Integer Value) {
    if (Value != FCodigoIdioma) {
        CarregarTermos(Value);
    }
    // Assigned only after loading, so an exception leaves the old code beside the old pairs.
    FCodigoIdioma = Value;
}

void TnUtilIdiomaOrtografia::Refresh() {
    if (FCodigoIdioma != 0) {
        CarregarTermos(FCodigoIdioma);
    }
}

void TnUtilIdiomaOrtografia::CarregarTermos(Integer ACodigo) {
    // Everything is gathered in locals and moved to the members at the end; an exception while
    // reading leaves the loaded pairs intact.
    TDicionario Termos;
    TFiltro Filtro{};
    Integer Maior = 0;
    if (ACodigo != 0) {
        if (nDMConexao_U::nDMConexao == nullptr) {
            throw Exception(QStringLiteral("TnUtilIdiomaOrtografia: não há conexão com o banco de dados."));
        }
        TnFDQuery Q;
        Q.SetSQLConnection(nDMConexao_U::nDMConexao->nSQLConnection);
        Q.SetCommandText(QStringLiteral("select * from IDIOMAORTOGRAFIA  where CODIGOIDIOMA = :pCodigoIdioma "));
        Q.ParamByName(QStringLiteral("pCodigoIdioma"))->SetAsInteger(ACodigo);
        Q.Open();
        TField* Original = Q.FieldByName(QStringLiteral("TERMOORIGINAL"));
        TField* Traduzido = Q.FieldByName(QStringLiteral("TERMOTRADUZIDO"));
        for (; !Q.Eof(); Q.Next()) {
            const QString Termo = Original->AsString();
            // Keeping blank terms out also means the empty key, which a group made only of
            // punctuation yields, never matches.
            if (Original->IsNull() || rtl::Trim(Termo).isEmpty()) {
                continue;
            }
            QString Chave = Maiusculas(Termo);
            if (Termos.find(QStringView(Chave)) != Termos.end()) {
                if (nUtil::EhLogar()) {
                    nUtil::Logar(this, QStringLiteral("TnUtilIdiomaOrtografia: termo repetido ignorado: ") + Termo);
                }
                continue;
            }
            Maior = std::max<Integer>(Maior, Integer(Chave.count(u' ')) + 1);
            // Must stay the same computation as in Procurar, and come before Chave is moved away.
            // The filter has 65536 bits: a remainder of 130 sets bit 2 of word 2.
            const size_t H = THashTexto()(Chave) % (Filtro.size() * 64);
            Filtro[H / 64] |= std::uint64_t(1) << (H % 64);
            Termos.emplace(std::move(Chave), Traduzido->AsString());
        }
    }
    FDicTermos = std::move(Termos);
    FFiltro = Filtro;
    FMaiorTermoRegistrado = Maior;
}

const QString* TnUtilIdiomaOrtografia::Procurar(QStringView AChave) const {
    const size_t H = THashTexto()(AChave) % (FFiltro.size() * 64);
    // A clear bit proves the term absent; a set bit may come from another term with the same
    // remainder, so the dictionary decides. The pointer returned is into FDicTermos and lasts
    // until the next load.
    if ((FFiltro[H / 64] & (std::uint64_t(1) << (H % 64))) == 0) {
        return nullptr;
    }
    const auto It = FDicTermos.find(AChave);
    return It != FDicTermos.end() ? &It->second : nullptr;
}

QString TnUtilIdiomaOrtografia::TentarTraduzirTexto(const QString& ATexto) const {
    if (FCodigoIdioma == 0) {
        return ATexto;
    }
    const QString Superior = Maiusculas(ATexto);
    if (const QString* T = Procurar(Superior)) {
        QString R;
        AcrescentarCapitalizado(R, *T, ATexto);
        return R;
    }

    // Words between single blanks, as positions in the text; a blank at the end gives no word.
    struct TPalavra {
        qsizetype Inicio, Fim;
    };
    QVarLengthArray<TPalavra, 32> Palavras;
    qsizetype Inicio = 0;
    // Runs one past the end to close the last word. Adjacent blanks yield empty words, which keeps
    // the blanks between words in the output.
    for (qsizetype I = 0; I <= ATexto.size(); ++I) {
        if (I == ATexto.size() || ATexto[I] == u' ') {
            Palavras.append({Inicio, I});
            Inicio = I + 1;
        }
    }
    if (ATexto.endsWith(u' ')) {
        Palavras.removeLast();
    }

    const QStringView Texto(ATexto);
    const QStringView Chaves(Superior);
    QString R;
    R.reserve(ATexto.size() + 16);
    const qsizetype N = Palavras.size();
    for (qsizetype I = 0; I < N;) {
        if (I > 0) {
            R += u' ';
        }
        qsizetype Usadas = 0;
        // With no terms loaded the limit is 0 and each word is copied as it is.
        for (qsizetype Quantas = std::min<qsizetype>(N - I, FMaiorTermoRegistrado); Quantas >= 1; --Quantas) {
            const qsizetype De = Palavras[I].Inicio;
            const qsizetype Ate = Palavras[I + Quantas - 1].Fim;
            qsizetype P = De;
            qsizetype Q = Ate;
            // A single character is not stripped, so a term such as "-" can still be found. In
            // "Valor total:" the two-word group spans 0 to 12, Q drops to 11, the key is "VALOR
            // TOTAL" and the colon is put back after the translation.
            if (Ate - De > 1) {
                while (P < Q && EhPontuacao(Texto[P])) {
                    ++P;
                }
                while (Q > P && EhPontuacao(Texto[Q - 1])) {
                    --Q;
                }
            }
            if (const QString* T = Procurar(Chaves.sliced(P, Q - P))) {
                R += Texto.sliced(De, P - De);
                // The capital is judged from the first character after the stripped punctuation;
                // judged from "(" in "(valor", it would always be added.
                AcrescentarCapitalizado(R, *T, Texto.sliced(P, Q - P));
                R += Texto.sliced(Q, Ate - Q);
                Usadas = Quantas;
                break;
            }
        }
        if (Usadas == 0) {
            R += Texto.sliced(Palavras[I].Inicio, Palavras[I].Fim - Palavras[I].Inicio);
            Usadas = 1;
        }
        I += Usadas;
    }
    return R;
}

namespace nUtilIdiomaOrtografia_U {
TnUtilIdiomaOrtografia* nIdiomaOrtografia() {
    return GIdiomaOrtografia != nullptr ? GIdiomaOrtografia : nUtil::CriarUtilitario(GIdiomaOrtografia);
}
}  // namespace nUtilIdiomaOrtografia_U
