/*
 * Shapes text by pure string work: what a call needs arrives in its arguments, and the only data
 * kept between calls is the constant word lists. PreencherTexto carries the fixed-width logic and
 * its two wrappers just choose a side. QuebrarLinhas and CapitalizarTexto walk the source once and
 * build a new string, while the accent and identifier routines replace characters one for one, so
 * positions and length stay the same. Those last two take their letter mapping from
 * nUtilMini::detail::LetraSemAcento, where a zero answer means there is no plain letter.
 * RemoverMascara reads the mask first and then deletes from a copy of the text.
 */
#include "core/nUtil/Formatacao.h"

#include <QStringView>
#include <algorithm>
#include <cstddef>

#include "platform/rtl/StrUtils.h"

namespace nUtil {
namespace {

bool EhLetraAscii(char16_t C) {
    return (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z');
}

bool EhDigito(char16_t C) {
    return C >= u'0' && C <= u'9';
}

// The array size N is deduced from the argument, so a list can grow without a count to maintain.
// The search is linear and stops at the first match.
template <std::size_t N>
bool NaLista(const QString& Palavra, const QString (&Lista)[N]) {
    for (const QString& Item : Lista) {
        if (rtl::SameText(Palavra, Item)) {
            return true;
        }
    }
    return false;
}

// The match ignores case, but callers output the token itself and not the list entry: "ESOCIAL" is
// recognised and stays "ESOCIAL".
bool EhPalavraEspecial(const QString& Palavra) {
    static const QString Lista[] = {QStringLiteral("eSocial"), QStringLiteral("DeSTDA")};
    return NaLista(Palavra, Lista);
}

// Kept apart from EhSempreMinuscula because a match here is not enough: CapitalizarTexto also
// requires a blank before the word.
bool EhArtigo(const QString& Palavra) {
    static const QString Lista[] = {QStringLiteral("a"), QStringLiteral("as"), QStringLiteral("é"),
                                    QStringLiteral("o"), QStringLiteral("os")};
    return NaLista(Palavra, Lista);
}

bool EhSempreMinuscula(const QString& Palavra) {
    static const QString Lista[] = {
        QStringLiteral("com"), QStringLiteral("por"), QStringLiteral("da"),   QStringLiteral("das"),
        QStringLiteral("de"),  QStringLiteral("do"),  QStringLiteral("dos"),  QStringLiteral("para"),
        QStringLiteral("até"), QStringLiteral("em"),  QStringLiteral("no"),   QStringLiteral("na"),
        QStringLiteral("nos"), QStringLiteral("nas"), QStringLiteral("sem"),  QStringLiteral("à"),
        QStringLiteral("ao"),  QStringLiteral("ou"),  QStringLiteral("cada"), QStringLiteral("sobre"),
    };
    return NaLista(Palavra, Lista);
}

// True for text without lower-case letters, which includes the empty string, blanks, digits and
// punctuation, not just acronyms.
bool EhTodaMaiuscula(const QString& Palavra) {
    return rtl::AnsiUpperCase(Palavra) == Palavra;
}

// left(1) and mid(1) both give an empty string for empty input, so an empty word passes through
// unchanged.
QString Capitalizada(const QString& Palavra) {
    return rtl::AnsiUpperCase(Palavra.left(1)) + rtl::AnsiLowerCase(Palavra.mid(1));
}

// Edit-mask characters of the platform.
constexpr char16_t MascaraLiteral = u'\\';
constexpr char16_t MascaraSeparadorCampo = u';';
// The same "0" is an input position before the first separator and a flag after it, so it may only
// be compared with this constant right behind that separator.
constexpr char16_t MascaraNaoSalvar = u'0';
constexpr char16_t MascaraBrancoPadrao = u'_';

bool EhDiretivaMascara(char16_t C) {
    return C == u'!' || C == u'>' || C == u'<';
}

// Whatever is not listed here, nor a directive or the escape, is treated by RemoverMascara as a
// literal and costs the text one character. A missing input character would therefore delete real
// data.
bool EhEntradaMascara(char16_t C) {
    switch (C) {
        case u'L':
        case u'l':
        case u'A':
        case u'a':
        case u'C':
        case u'c':
        case u'0':
        case u'9':
        case u'#':
            return true;
        default:
            return false;
    }
}

}  // namespace

// --- Filling ----------------------------------------------------------------------------------------

QString PreencherTexto(const QString& Preenchimento, const QString& Texto, Integer Tamanho,
                       Integer Alinhamento) {
    // The negative test comes first because the later cuts and QString(Falta, ...) rely on a
    // length of zero or more. Zero is valid and gives an empty result.
    if (Tamanho < 0) {
        return Texto;
    }
    const qsizetype Comprimento = Texto.size();
    if (Comprimento > Tamanho) {
        switch (Alinhamento) {
            case 1:
                return Texto.right(Tamanho);
            case 2:
                // With 7 characters and Tamanho 4 the cut starts at index (7 - 4) / 2 = 1, so one
                // character is lost at the start and two at the end.
                return Texto.mid((Comprimento - Tamanho) / 2, Tamanho);
            default:
                return Texto.left(Tamanho);
        }
    }
    const QChar Caracter = Preenchimento.isEmpty() ? QChar(u' ') : Preenchimento.at(0);
    const qsizetype Falta = Tamanho - Comprimento;
    switch (Alinhamento) {
        case 1:
            return QString(Falta, Caracter) + Texto;
        case 2:
            // The two halves add up to Falta for odd values too: 3 missing characters become (3 +
            // 1) / 2 = 2 at the start and 3 / 2 = 1 at the end.
            return QString((Falta + 1) / 2, Caracter) + Texto + QString(Falta / 2, Caracter);
        default:
            return Texto + QString(Falta, Caracter);
    }
}

QString PreencherDireita(const QString& Texto, Integer Tamanho, const QString& Preenchimento) {
    return PreencherTexto(Preenchimento, Texto, Tamanho, 0);
}

QString PreencherEsquerda(const QString& Texto, Integer Tamanho, const QString& Preenchimento) {
    return PreencherTexto(Preenchimento, Texto, Tamanho, 1);
}

// --- Wrapping and splitting -------------------------------------------------------------------------

QString QuebrarLinhas(const QString& Texto, const QString& Quebra, const QString& CaracteresQuebra,
                      Integer Coluna) {
    if (Coluna <= 0 || Texto.isEmpty()) {
        return Texto;
    }
    // The text after an inserted break is never changed before the walk reaches it, so the result
    // is built line by line from the original instead of inserting into it.
    const QStringView Original(Texto);
    const qsizetype N = Original.size();
    QString Resultado;
    // This is only a capacity estimate to limit reallocation; the string still grows if more
    // breaks are inserted.
    Resultado.reserve(N + (N / Coluna + 1) * Quebra.size());
    qsizetype Linha = 0;
    while (Linha < N) {
        qsizetype Contados = 0;
        qsizetype UltimaQuebra = -1;
        qsizetype I = Linha;
        // Both conditions must be met to stop early: a break position is known and the count has
        // passed Coluna. For "aaaa bbbb cccc" and Coluna 6, the blank at index 4 is remembered,
        // the walk stops at I = 7 with 7 counted, and the cut falls back to index 4.
        while (I < N && (UltimaQuebra < 0 || Contados <= Coluna)) {
            const QChar C = Original.at(I);
            if (CaracteresQuebra.contains(C)) {
                UltimaQuebra = I;
            }
            // This test comes after the break-character test so that its reset wins when Quebra
            // itself contains break characters. Linha is left alone, so the existing break is
            // copied along with the text around it, and a break position seen before it can no
            // longer be used for a cut.
            if (!Quebra.isEmpty() && C == Quebra.at(0) && Original.sliced(I).startsWith(Quebra)) {
                UltimaQuebra = -1;
                Contados = 0;
                I += Quebra.size() - 1;
            }
            ++Contados;
            ++I;
        }
        // The text ended before a cut was due, so the rest is copied whole. It can be longer than
        // Coluna: "aaaa bb" with Coluna 6 stays one line of 7 characters.
        if (I >= N) {
            Resultado += Original.sliced(Linha);
            break;
        }
        // The inner loop can only stop before the end of the text with UltimaQuebra at 0 or more,
        // so the index is valid here. Corte leaves out a blank but includes a comma or hyphen, and
        // the next line starts behind the break character in both cases.
        const qsizetype Corte = Original.at(UltimaQuebra) == u' ' ? UltimaQuebra : UltimaQuebra + 1;
        Resultado += Original.sliced(Linha, Corte - Linha);
        Resultado += Quebra;
        Linha = UltimaQuebra + 1;
    }
    return Resultado;
}

QString QuebrarLinhasCRLF(const QString& Texto, Integer Coluna) {
    return QuebrarLinhas(Texto, QStringLiteral("\r\n"), QStringLiteral("\t ,-"), Coluna);
}

TnStringArray QuebrarTextoColchetes(const QString& Texto) {
    TnStringArray Pecas;
    QString Atual;
    bool EmColchetes = false;
    // Closes the current item and ignores an empty one, which is why repeated blanks, or a blank
    // after "]", add nothing.
    const auto Fechar = [&] {
        if (!Atual.isEmpty()) {
            Pecas.append(Atual);
            Atual.clear();
        }
    };
    for (const QChar C : Texto) {
        // Inside a group only "]" has a meaning, so groups do not nest: "[a [b] c]" gives "[a [b]"
        // and "c]".
        if (EmColchetes) {
            Atual.append(C);
            if (C == u']') {
                Fechar();
                EmColchetes = false;
            }
        } else if (C == u' ') {
            Fechar();
        } else if (C == u'[') {
            Fechar();
            Atual.append(C);
            EmColchetes = true;
        } else {
            Atual.append(C);
        }
    }
    Fechar();
    return Pecas;
}

// --- Case and characters ----------------------------------------------------------------------------

QString CapitalizarTexto(const QString& Texto) {
    if (Texto.isEmpty()) {
        return Texto;
    }
    // Words (possibly empty) alternate with single separator characters; the appended blank closes
    // the last word and is dropped again.
    const QString Fonte = Texto + u' ';
    TnStringArray Tokens;
    QString Palavra;
    for (qsizetype I = 0; I < Fonte.size(); ++I) {
        const QChar C = Fonte.at(I);
        // The index test protects the look at the previous character. A blank before "&" makes it
        // a separator, so "P&D" is one word but "P & D" is not.
        const bool DaPalavra = C != u' ' && (C.isLetter() || (C == u'&' && I > 0 && Fonte.at(I - 1) != u' '));
        if (DaPalavra) {
            Palavra.append(C);
        } else {
            Tokens.append(Palavra);
            Tokens.append(QString(C));
            Palavra.clear();
        }
    }
    // Drops the token of the appended blank. What remains starts and ends with a word, with words
    // at even indexes and separators at odd ones.
    Tokens.removeLast();

    QString Resultado;
    Resultado.reserve(Texto.size());
    for (qsizetype I = 0; I < Tokens.size(); ++I) {
        const QString& Token = Tokens.at(I);
        // Index 0 is always a word, but an empty one when the text starts with a separator. In "
        // de vendas" the word "de" is therefore at index 2 and stays lower case, while "de vendas"
        // gives "De Vendas".
        if (I == 0) {
            Resultado += (EhTodaMaiuscula(Token) || EhPalavraEspecial(Token)) ? Token : Capitalizada(Token);
        } else if (EhPalavraEspecial(Token)) {
            // The order of these branches decides the result. The lower-case lists come before the
            // all-capitals test, so "RELATÓRIO DE VENDAS" gives "RELATÓRIO de VENDAS"; the other
            // way round "DE" would be kept as an acronym. Separators pass through the same chain
            // and are kept by the one-character test.
            Resultado += Token;
        } else if (EhArtigo(Token) && Tokens.at(I - 1) == u" ") {
            Resultado += rtl::AnsiLowerCase(Token);
        } else if (EhSempreMinuscula(Token)) {
            Resultado += rtl::AnsiLowerCase(Token);
        } else if (Token.size() == 1 || EhTodaMaiuscula(Token)) {
            Resultado += Token;
        } else {
            Resultado += Capitalizada(Token);
        }
    }
    return Resultado;
}

QString RemoverAcentos(const QString& Texto) {
    QString Resultado = Texto;
    for (QChar& Caracter : Resultado) {
        const char16_t C = Caracter.unicode();
        switch (C) {
            case u'`':
            case 0xB4:  // ´
                Caracter = u' ';
                break;
            // These are listed so that they never reach the mapping in the default branch.
            case 0xD1:  // Ñ
            case 0xF1:  // ñ
            case 0xDD:  // Ý
            case 0xFD:  // ý
            case 0xFF:  // ÿ
                break;
            default:
                if (const char16_t Plana = nUtilMini::detail::LetraSemAcento(C)) {
                    Caracter = Plana;
                }
        }
    }
    return Resultado;
}

QString RemoverMascara(const QString& Texto, const QString& EditMask) {
    // The count covers the whole EditMask, including what follows the separators.
    if (Texto.isEmpty() || EditMask.isEmpty() || EditMask.count(u'9') >= Texto.size()) {
        return Texto;
    }
    // The fields: mask characters up to the first unescaped ";", the save flag, the blank character.
    qsizetype FimMascara = 0;
    while (FimMascara < EditMask.size() && EditMask.at(FimMascara) != MascaraSeparadorCampo) {
        // An escape and its character are stepped over together, so an escaped ";" does not end
        // the mask. A lone "\" at the end moves the index one past the size, which the std::min
        // below corrects.
        FimMascara += EditMask.at(FimMascara) == MascaraLiteral ? 2 : 1;
    }
    FimMascara = std::min(FimMascara, EditMask.size());
    QChar Branco = MascaraBrancoPadrao;
    if (FimMascara < EditMask.size()) {
        if (FimMascara + 1 < EditMask.size() && EditMask.at(FimMascara + 1) == MascaraNaoSalvar) {
            return Texto;
        }
        const qsizetype Segundo = EditMask.indexOf(MascaraSeparadorCampo, FimMascara + 1);
        // Without a second separator, or with nothing behind it, the default blank character stays
        // in force.
        if (Segundo >= 0 && Segundo + 1 < EditMask.size()) {
            Branco = EditMask.at(Segundo + 1);
        }
    }

    // Literals are removed by position, without comparing them, so Texto must still hold them.
    // With "000.000.000-00" and "123.456.789-01", three inputs move Posicao to 3, the "." there is
    // deleted, and Posicao stays at 3, where "4" now stands. Once the text is shorter than the
    // mask, remove has no effect.
    QString Resultado = Texto;
    qsizetype Posicao = 0;
    for (qsizetype J = 0; J < FimMascara; ++J) {
        const char16_t C = EditMask.at(J).unicode();
        if (EhEntradaMascara(C)) {
            ++Posicao;
        } else if (C == MascaraLiteral) {
            ++J;  // the escaped character is a literal
            // An escape with nothing behind it deletes nothing.
            if (J < FimMascara) {
                Resultado.remove(Posicao, 1);
            }
        } else if (!EhDiretivaMascara(C)) {
            Resultado.remove(Posicao, 1);
        }
    }

    bool Reverso = false;
    // Only the run of directives at the start is examined: ">!00" trims from the start, "00!" does
    // not.
    for (qsizetype J = 0; J < FimMascara && EhDiretivaMascara(EditMask.at(J).unicode()); ++J) {
        Reverso = Reverso || EditMask.at(J) == u'!';
    }
    if (Reverso) {
        qsizetype Inicio = 0;
        while (Inicio < Resultado.size() && Resultado.at(Inicio) == Branco) {
            ++Inicio;
        }
        Resultado.remove(0, Inicio);
    } else {
        qsizetype Fim = Resultado.size();
        while (Fim > 0 && Resultado.at(Fim - 1) == Branco) {
            --Fim;
        }
        Resultado.truncate(Fim);
    }
    // This follows the trimming, so only inner gaps are left to turn into blanks: with "_" as the
    // blank character, "1_2__" is cut to "1_2" and then becomes "1 2".
    if (Branco != u' ') {
        Resultado.replace(Branco, u' ');
    }
    return Resultado;
}

// --- Identifiers ------------------------------------------------------------------------------------

void AjustarParaIdentificador(QString& Texto) {
    for (qsizetype I = 0; I < Texto.size(); ++I) {
        const char16_t C = Texto.at(I).unicode();
        // A digit at index 0 fails this test and goes on to the mapping below, where a zero answer
        // turns it into "_".
        if (EhLetraAscii(C) || C == u'_' || (EhDigito(C) && I > 0)) {
            continue;
        }
        const char16_t Plana = nUtilMini::detail::LetraSemAcento(C);
        Texto[I] = Plana != 0 ? QChar(Plana) : QChar(u'_');
    }
}

QString TextoParaIdentificador(const QString& Texto) {
    QString Resultado = Texto;
    AjustarParaIdentificador(Resultado);
    return Resultado;
}

}  // namespace nUtil
