/*
 * Reads an interval text such as "1;3..5;9.." into typed terms, merges the terms that overlap, and
 * either writes them as an SQL or dataset filter condition or tests a value against them.
 * FilterInterval and ValorNaInclusao share the first two steps, InterpretarInclusao then
 * NormalizarInclusao; after that TEscritor builds the text in the one case and Contem compares in
 * the other. A key of several fields travels as an array with one element per type, and the order
 * of fields, types and elements must agree. CompareVariant is the single ordering behind the
 * reading, the merging and the membership test. Number and date texts follow the process-wide
 * format settings, so the same text can read differently when those change.
 */
#include "datamodules/nUtilInclusao.h"

#include <QStringView>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/nUtil/Datas.h"
#include "core/nUtil/LiteraisSQL.h"
#include "core/nUtil/Numeros.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Variant.h"

namespace nUtilInclusao {

namespace {

[[noreturn]] void ErroFormato(const QString& ATexto) {
    throw Exception(QStringLiteral("Formato de caracter de inclusão inválido: \"") + ATexto + u'"');
}

// An open term has one bound and stores it in both Val1 and Val2, so a comparison on either value
// sees the bound itself, not the unlimited side. Code that compares terms must ask this first.
bool EhAberto(TnpqPairExType T) {
    return T == xpetLesser || T == xpetGreater;
}

// ASCII digits alone count. QChar::isDigit would also accept digits of other scripts, which the
// subtraction of '0' in LerNumero would turn into wrong values.
bool EhDigito(QChar C) {
    return C >= u'0' && C <= u'9';
}

// --- Reading one value -----------------------------------------------------------------------------

TDateTime LerData(const QString& S) {
    return rtl::StrToDate(S);
}

// Gives a qint64 for a whole number and a double for one with a fraction. With a decimal comma
// "3,00" becomes the integer 3 and "2,50" the double 2.5, so equal whole numbers end up with the
// same type and compare directly in CompareVariant.
QVariant LerNumeroTexto(const QString& S) {
    // A plain integer converts directly; the general path gives the same value for it.
    Int64 Inteiro;
    // A minus sign passes in first place and with something after it: "-5" takes the direct path,
    // a lone "-" does not.
    bool SoDigitos = !S.isEmpty();
    for (qsizetype I = 0; I < S.size() && SoDigitos; ++I) {
        SoDigitos = EhDigito(S.at(I)) || (I == 0 && S.at(I) == u'-' && S.size() > 1);
    }
    // TryStrToInt64 refuses digits beyond 64 bits; such a text goes on to the general path below.
    if (SoDigitos && rtl::TryStrToInt64(S, Inteiro)) {
        return QVariant::fromValue<qint64>(Inteiro);
    }
    const double X = nUtil::StrParaFloat(S);
    double Inteira;
    if (std::modf(X, &Inteira) != 0.0) {
        return X;
    }
    // The integer from the digits before the decimal separator, so that no precision is lost.
    const QString Limpo = nUtil::LimparNumero(S);
    // A double holds whole numbers exactly up to 2^53, so a long code followed by ",0" would
    // change its last digits if it were taken from X. Cutting the text at the separator keeps them
    // all.
    const qsizetype P = Limpo.indexOf(rtl::FormatSettings().DecimalSeparator);
    return QVariant::fromValue<qint64>(rtl::StrToInt64(P < 0 ? Limpo : Limpo.left(P)));
}

// The shortened date types are completed to a full date before parsing: "03/2024" under
// tiDate01_MM_AAAA becomes "01/03/2024", and "24/12" under tiDateDD_MM_2000 becomes "24/12/2000".
// Text and unknown types leave the switch and come back unchanged.
QVariant ConverterPorTipo(const QString& S, TnpqTypeInclusionExV ATipo) {
    switch (ATipo) {
        case tiNumeric:
            return LerNumeroTexto(S);
        case tiDate:
            return rtl::VarFromDateTime(LerData(S));
        case tiTime:
            return rtl::VarFromDateTime(rtl::StrToTime(S));
        case tiDateTime:
            return rtl::VarFromDateTime(rtl::StrToDateTime(S));
        case tiDate01_MM_AAAA:
        case tiDateAAAAMM:
            return rtl::VarFromDateTime(LerData(QStringLiteral("01/") + S));
        case tiDateDD_MM_ATUAL:
            return rtl::VarFromDateTime(LerData(S + u'/' + AnoAtual()));
        // 2000 is a leap year, so "29/02" is a valid day for this type. With the current year it
        // depends on the year in which the text is read.
        case tiDateDD_MM_2000:
            return rtl::VarFromDateTime(LerData(S + QStringLiteral("/2000")));
        case tiUnknown:
        case tiString:
            break;
    }
    return S;
}

// --- The term reader ---------------------------------------------------------------------------------

// Reads terms one at a time from Texto; errors quote Mensagem (the text as the caller sees it).
class TLeitor {
public:
    // The reader keeps a view and a reference, not copies, so both strings must outlive it and
    // stay unmodified while terms are read.
    TLeitor(QStringView ATexto, const QString& AMensagem) : Texto(ATexto), Mensagem(AMensagem) {}

    // The next term into T (its kind and values); false at the end of the text with no term.
    bool LerTermo(TnpqVariantPairEx& T, TnpqTypeInclusionExV ATipo) {
        // The state says which part of a term has been read. "3..5" goes from Inicio to
        // DepoisPrimeiro at 3, to DepoisPontos at the dots and to DepoisSegundo at 5. It starts
        // afresh on each call, while Pos carries on from the end of the previous term.
        enum { Inicio, DepoisPrimeiro, DepoisPontos, DepoisSegundo } Estado = Inicio;
        T.Typ = xpetEqual;
        const qsizetype N = Texto.size();
        while (Pos < N) {
            const QChar C = Texto[Pos];
            // Two dots before any value open a term without a lower end, as in "..9". After a
            // first value they make a range; anywhere else, as in "3..5..7", the text is refused.
            if (C == u'.' && Pos + 1 < N && Texto[Pos + 1] == u'.') {
                if (Estado == Inicio) {
                    T.Typ = xpetLesser;
                } else if (Estado != DepoisPrimeiro) {
                    ErroFormato(Mensagem);
                }
                Pos += 2;
                Estado = DepoisPontos;
                continue;
            }
            // A semicolon closes a term that has a value, so ";1" and "1;;2" are refused. One at
            // the very end is accepted: "1;" yields the term 1, and the next call finds no text
            // left and returns false.
            if (C == u';') {
                if (Estado == DepoisPrimeiro || Estado == DepoisSegundo) {
                    ++Pos;
                    return true;
                }
                // "3..;" has a lower bound and no upper one, which makes it a term open above.
                // Val2 still holds the 3 set with the first value, as open terms require.
                if (Estado == DepoisPontos && T.Typ != xpetLesser) {
                    T.Typ = xpetGreater;
                    ++Pos;
                    return true;
                }
                ErroFormato(Mensagem);
            }
            // Line breaks, parentheses and braces between values are skipped, so a text may be
            // wrapped or grouped. Inside a text value they are ordinary characters, because
            // LerTexto reads past them.
            if (C == u'\r' || C == u'\n' || C == u'(' || C == u')' || C == u'{' || C == u'}') {
                ++Pos;
                continue;
            }
            if (Estado == Inicio) {
                T.Val1 = LerValor(ATipo);
                T.Val2 = T.Val1;
                T.Typ = xpetEqual;
                Estado = DepoisPrimeiro;
            } else if (Estado == DepoisPontos) {
                T.Val2 = LerValor(ATipo);
                // For "..9" the bound is the second value read; copying it to Val1 keeps the rule
                // that an open term has the same bound in both values.
                if (T.Typ == xpetLesser) {
                    T.Val1 = T.Val2;
                } else if (CompareVariant(T.Val1, T.Val2) != 0) {
                    // Equal ends leave the kind at xpetEqual, so "5..5" is treated as the single
                    // value 5 and can join the IN list. Ends in the wrong order also become
                    // xpetBetween here and are refused later by InterpretarInclusao.
                    T.Typ = xpetBetween;
                }
                Estado = DepoisSegundo;
            } else {
                // A second value directly after a first one has no separator between them, as in
                // "1 2" for numbers or "'A'B" for text.
                ErroFormato(Mensagem);
            }
        }
        // The text may end right after the dots: "7.." is open above. A term that began with the
        // dots and never got a value falls through to the return below and counts as no term.
        if (Estado == DepoisPontos && T.Typ != xpetLesser) {
            T.Typ = xpetGreater;
            return true;
        }
        return Estado == DepoisPrimeiro || Estado == DepoisSegundo;
    }

private:
    // A single dot does not separate, so the text value "A.B" stays whole while "A..B" is a range.
    bool SeparadorEm(qsizetype P) const {
        return P < Texto.size() &&
               (Texto[P] == u';' || (Texto[P] == u'.' && P + 1 < Texto.size() && Texto[P + 1] == u'.'));
    }

    QVariant LerValor(TnpqTypeInclusionExV ATipo) {
        return ATipo == tiNumeric ? LerNumero() : ConverterPorTipo(LerTexto(), ATipo);
    }

    // Reads a number straight from the view and leaves Pos on the first character that does not
    // belong to it. Blanks are skipped in front of the number but not behind it, so "1 ;2" is
    // refused by LerTermo.
    QVariant LerNumero() {
        const qsizetype N = Texto.size();
        while (Pos < N && (Texto[Pos] == u'\r' || Texto[Pos] == u'\n' || Texto[Pos] == u' ')) {
            ++Pos;
        }
        const QChar Decimal = rtl::FormatSettings().DecimalSeparator;
        const qsizetype Inicio = Pos;
        if (Pos < N && Texto[Pos] == u'-') {
            ++Pos;
        }
        // Digits alone (the usual case) convert without a text of their own.
        quint64 Inteiro = 0;
        bool Cabe = true;
        const qsizetype PrimeiroDigito = Pos;
        while (Pos < N && EhDigito(Texto[Pos])) {
            const unsigned Digito = Texto[Pos++].unicode() - u'0';
            // Tests before multiplying whether the next digit still fits in a signed 64-bit
            // integer. With 922337203685477580 read so far, a 7 gives exactly the maximum and
            // passes; an 8 clears Cabe. Inteiro may then wrap, which is defined for unsigned
            // numbers, and its value is no longer used.
            Cabe = Cabe && Inteiro <= (quint64(INT64_MAX) - Digito) / 10;
            Inteiro = Inteiro * 10 + Digito;
        }
        // At least one digit is needed and no decimal separator may follow; otherwise the number
        // is put together as text and converted by LerNumeroTexto.
        if (Cabe && Pos > PrimeiroDigito && (Pos >= N || Texto[Pos] != Decimal)) {
            const qint64 Valor = qint64(Inteiro);
            return QVariant::fromValue<qint64>(PrimeiroDigito > Inicio ? -Valor : Valor);
        }
        QString S = Texto.sliced(Inicio, Pos - Inicio).toString();
        if (Pos < N && Texto[Pos] == Decimal) {
            ++Pos;
            // Adds the zero missing before the separator: with a decimal comma "-,5" is passed on
            // as "-0,5" and, a few lines down, ",5" as "0,5".
            if (S == u"-") {
                S += u'0';
            }
            if (Pos < N && EhDigito(Texto[Pos])) {
                if (S.isEmpty()) {
                    S += u'0';
                }
                S += Decimal;
                while (Pos < N && EhDigito(Texto[Pos])) {
                    S += Texto[Pos++];
                }
            } else {
                S += Decimal;
            }
        }
        // With no digit at all the value is 0 and Pos may not have moved. For a text like "abc"
        // LerTermo then meets the same letter right after a value and raises the format error,
        // which also keeps its loop from running without end.
        return LerNumeroTexto(S.isEmpty() ? QStringLiteral("0") : S);
    }

    // Counts the leading apostrophes to tell a quoted text from a plain one. An odd run opens a
    // quoted text and its pairs are literal apostrophes: "'A;B'" gives A;B and "'''A'" gives 'A.
    // Within quotes the separators lose their meaning; outside them the value ends at ";" or "..".
    QString LerTexto() {
        const qsizetype N = Texto.size();
        qsizetype Aspas = 0;
        while (Pos < N && Texto[Pos] == u'\'') {
            ++Aspas;
            ++Pos;
        }
        QString Valor;
        bool Citado = false;
        if (Aspas > 0 && Aspas % 2 == 0) {
            // An even run closes a quoted text of doubled quotes when a separator or the end follows.
            if (Pos >= N || SeparadorEm(Pos)) {
                // The run is a complete quoted text: two apostrophes give the empty text, four
                // give one apostrophe. The outer pair is taken off before the rest is halved.
                return QString((Aspas - 2) / 2, u'\'');
            }
            // With more text behind it an even run opens no quotes; each pair stands for one
            // apostrophe of a plain text, so "''A" reads as 'A.
            Valor = QString(Aspas / 2, u'\'');
        } else if (Aspas % 2 == 1) {
            Valor = QString((Aspas - 1) / 2, u'\'');
            Citado = true;
        }
        while (Pos < N) {
            const QChar C = Texto[Pos];
            if (C == u'\'') {
                // This test must come before the one for a closing apostrophe, or a doubled one
                // would end the value halfway.
                if (Pos + 1 < N && Texto[Pos + 1] == u'\'') {
                    Valor += u'\'';
                    Pos += 2;
                    continue;
                }
                if (!Citado) {
                    ErroFormato(Mensagem);
                }
                ++Pos;
                break;
            }
            if (!Citado && SeparadorEm(Pos)) {
                break;
            }
            Valor += C;
            ++Pos;
        }
        return Valor;
    }

    QStringView Texto;
    const QString& Mensagem;
    qsizetype Pos = 0;
};

// The tuple of a key from the text of one bound: "(1;'A')" has come as "1;$$A$$".
QVariant LerTupla(QString S, const TnpqDnyATypeInclusionExV& ATipos, const QString& AMensagem) {
    if (S.startsWith(u'(')) {
        S.remove(0, 1);
    }
    if (S.endsWith(u')')) {
        S.chop(1);
    }
    S.replace(QStringLiteral("$$"), QStringLiteral("'"));
    // The array starts at full length with empty elements, so a tuple that names fewer values than
    // there are types still has the shape CompareVariant demands. TEscritor later puts no
    // condition on the fields left empty.
    QVariantList Elementos(ATipos.size());
    TLeitor Leitor(S, AMensagem);
    TnpqVariantPairEx T;
    // Each element is read with the type of its own field, and Val1 alone is kept. Elements beyond
    // the last type are not read.
    for (qsizetype I = 0; I < ATipos.size(); ++I) {
        if (!Leitor.LerTermo(T, ATipos[I])) {
            break;
        }
        Elementos[I] = rtl::VarIsStr(T.Val1) && rtl::VarToStr(T.Val1) == u"''" ? QVariant(QString()) : T.Val1;
    }
    return Elementos;
}

// --- Relations between terms ---------------------------------------------------------------------------

enum TRelacao { relAntes, relSobrepoeInicio, relContem, relDepois, relDentro, relSobrepoeFim, relIgual };

Integer Cmp(const QVariant& A, const QVariant& B) {
    return CompareVariant(A, B);
}

// The relation of A to B, with open ends reaching without limit.
TRelacao Relacao(const TnpqVariantPairEx& A, const TnpqVariantPairEx& B) {
    const QVariant& LoA = A.Val1;
    const QVariant& HiA = A.Val2;
    const QVariant& LoB = B.Val1;
    const QVariant& HiB = B.Val2;
    TRelacao R;
    // The first pass compares both terms as closed ranges from Val1 to Val2, an open term counting
    // as the single point of its bound. For A = 1..5 and B = 3..8 the start is lower, 5 reaches 3
    // but not 8, and the result is relSobrepoeInicio.
    const Integer C = Cmp(LoA, LoB);
    if (C < 0) {
        R = Cmp(HiA, LoB) < 0 ? relAntes : Cmp(HiA, HiB) < 0 ? relSobrepoeInicio : relContem;
    } else if (C > 0) {
        R = Cmp(LoA, HiB) > 0 ? relDepois : Cmp(HiA, HiB) <= 0 ? relDentro : relSobrepoeFim;
    } else {
        const Integer H = Cmp(HiA, HiB);
        R = H < 0 ? relDentro : H > 0 ? relContem : relIgual;
    }
    const bool AbertoA = EhAberto(A.Typ);
    const bool AbertoB = EhAberto(B.Typ);
    if (!AbertoA && !AbertoB) {
        return R;
    }
    // Corrects the first result for the unlimited side of open terms. The order of the tests
    // inside each case matters, since a shared bound is handled before the general overlap.
    switch (R) {
        case relContem:
            if (AbertoA) {
                if (B.Typ == xpetLesser)
                    return relSobrepoeInicio;
                if (B.Typ == xpetGreater)
                    return relSobrepoeFim;
            } else if (B.Typ == xpetLesser) {
                // A closed range ending on the bound of B lies wholly in it: 1..5 is inside "..5".
                // With 1..9 against "..5" the next test applies instead, and A reaches beyond the
                // end of B.
                if (Cmp(HiA, LoB) == 0)
                    return relDentro;
                if (Cmp(LoA, LoB) <= 0)
                    return relSobrepoeFim;
            } else {
                if (Cmp(LoA, LoB) == 0)
                    return relDentro;
                if (Cmp(HiA, LoB) >= 0)
                    return relSobrepoeInicio;
            }
            return R;
        case relDentro:
            if (AbertoB) {
                if (A.Typ == xpetLesser)
                    return relSobrepoeInicio;
                if (A.Typ == xpetGreater)
                    return relSobrepoeFim;
            } else if (A.Typ == xpetLesser) {
                // The mirror of the case above with A open: "..9" contains 1..9 because they end
                // together, while "..5" overlaps just the start of 1..9.
                if (Cmp(HiB, LoA) == 0)
                    return relContem;
                if (Cmp(LoB, LoA) <= 0)
                    return relSobrepoeInicio;
            } else {
                if (Cmp(LoB, LoA) == 0)
                    return relContem;
                if (Cmp(HiB, LoA) >= 0)
                    return relSobrepoeFim;
            }
            return R;
        // The bounds alone say A lies before B, but an open side can reach across the gap. "3.."
        // against the value 7 contains it, and "3.." against "..7" overlaps its end; "..3" against
        // 7 stays relAntes.
        case relAntes:
            if (A.Typ == xpetGreater && B.Typ == xpetLesser)
                return relSobrepoeFim;
            if (A.Typ == xpetGreater)
                return relContem;
            if (B.Typ == xpetLesser)
                return relDentro;
            return R;
        case relDepois:
            if (A.Typ == xpetLesser && B.Typ == xpetGreater)
                return relSobrepoeInicio;
            if (A.Typ == xpetLesser)
                return relContem;
            if (B.Typ == xpetGreater)
                return relDentro;
            return R;
        // Equal bounds do not mean equal terms: "5.." contains the single value 5, and "5.."
        // against "..5" share that one point.
        case relIgual:
            if (A.Typ == B.Typ)
                return relIgual;
            if (AbertoA) {
                if (B.Typ == xpetLesser)
                    return relSobrepoeFim;
                if (B.Typ == xpetGreater)
                    return relSobrepoeInicio;
                return relContem;
            }
            return relDentro;
        case relSobrepoeInicio:
        case relSobrepoeFim:
            break;
    }
    return R;
}

// Order of the terms before merging: by upper end, then by lower end from the highest, open ends
// taken as unlimited. A term goes in front of every earlier term of the same ends.
bool AntesNaOrdem(const TnpqVariantPairEx& T, const TnpqVariantPairEx& E) {
    // A term open above has no upper end to compare, so it sorts behind all the others, and two
    // such terms are ordered by their lower ends alone.
    const bool InfinitoT = T.Typ == xpetGreater;
    const bool InfinitoE = E.Typ == xpetGreater;
    if (InfinitoT != InfinitoE) {
        return InfinitoE;
    }
    if (!InfinitoT) {
        const Integer H = Cmp(T.Val2, E.Val2);
        if (H != 0) {
            return H < 0;
        }
    }
    const bool SemPisoT = T.Typ == xpetLesser;
    const bool SemPisoE = E.Typ == xpetLesser;
    if (SemPisoT != SemPisoE) {
        return SemPisoE;
    }
    // The highest lower end goes first, which leaves the widest term last among those of the same
    // upper end: 4..9, 1..9, "..9". NormalizarInclusao works from the end, so the widest meets the
    // narrower ones and absorbs them. The strict comparison keeps this a valid order for the sort.
    return !SemPisoT && Cmp(T.Val1, E.Val1) > 0;
}

// A copy of A cut to its first N elements when it is an array.
QVariant Cortar(const QVariant& A, Integer N) {
    if (!rtl::VarIsArray(A)) {
        return A;
    }
    QVariantList L = A.toList();
    // Cuts but does not lengthen; a shorter list keeps its size instead of gaining empty elements.
    if (L.size() > N) {
        L.resize(N);
    }
    return L;
}

// Both ends belong to a term. For open terms Val1 can be tested in either direction because it
// repeats the bound.
bool Contem(const TnpqVariantPairEx& T, const QVariant& V) {
    switch (T.Typ) {
        case xpetEqual:
            return Cmp(V, T.Val1) == 0;
        case xpetBetween:
            return Cmp(V, T.Val1) >= 0 && Cmp(V, T.Val2) <= 0;
        case xpetLesser:
            return Cmp(V, T.Val1) <= 0;
        case xpetGreater:
            return Cmp(V, T.Val1) >= 0;
    }
    return false;
}

// --- Conditions ---------------------------------------------------------------------------------------

TFieldType TipoCampo(TnpqTypeInclusionExV ATipo) {
    switch (ATipo) {
        case tiUnknown:
            return ftUnknown;
        case tiNumeric:
            return ftFloat;
        case tiString:
            return ftString;
        case tiTime:
            return ftTime;
        case tiDateTime:
            return ftDateTime;
        // The shortened date types have become full dates by the time a literal is written, so
        // they share the field type of a plain date.
        case tiDate:
        case tiDate01_MM_AAAA:
        case tiDateDD_MM_ATUAL:
        case tiDateDD_MM_2000:
        case tiDateAAAAMM:
            break;
    }
    return ftDate;
}

// Writes the condition of FilterInterval once its arguments are checked.
class TEscritor {
public:
    // The writer serves one call of Escrever: it refers to the caller's lists without copying
    // them, and the text it gathers is not reset between calls.
    TEscritor(const QStringList& AFields, const TnpqDnyATypeInclusionExV& ATipos, Integer AQuant, bool AFiltro,
              Integer AIdentacao)
        : Fields(AFields), Tipos(ATipos), Quant(AQuant), Filtro(AFiltro), Identacao(AIdentacao),
          SeparadorOu(QStringLiteral("\r\n") + QString(std::max<Integer>(AIdentacao, 0), u' ') +
                      QStringLiteral(" OR ")) {}

    QString Escrever(const TnpqDynAVariantPairEx& ATermos) {
        const bool Composta = Tipos.size() > 1;
        for (const TnpqVariantPairEx& T : ATermos) {
            if (Composta) {
                TermoComposto(T);
            } else {
                TermoSimples(T);
            }
        }
        // Single values are gathered in one list and written after the ranges, whatever their
        // place in the text: "1;3..5;7" on field F gives F BETWEEN 3 AND 5, then OR F IN (1, 7).
        // Terms of several fields do not feed this list.
        if (!ListaIn.isEmpty()) {
            Adicionar(Fields[0] + QStringLiteral(" IN (") + ListaIn + u')');
        }
        return Resultado;
    }

private:
    QString Literal(const QVariant& V, qsizetype I) const {
        // An element the tuple did not name puts no condition on its field.
        if (rtl::VarIsEmpty(V)) {
            return QString();
        }
        return Filtro ? nUtil::ValorParaFiltroPorTipo(V, TipoCampo(Tipos[I]))
                      : nUtil::ValorParaSQLPorTipo(V, TipoCampo(Tipos[I]));
    }
    // An index beyond the tuple counts like an unnamed element and gives an empty literal.
    QString Elemento(const QVariant& Tupla, qsizetype I) const {
        const QVariantList L = Tupla.toList();
        return Literal(I < L.size() ? L[I] : QVariant(), I);
    }
    void Adicionar(const QString& Peca) {
        if (!Resultado.isEmpty()) {
            Resultado += SeparadorOu;
        }
        Resultado += Peca;
    }

    // A term whose literal comes out empty is dropped, since a comparison without a right side
    // would break the statement.
    void TermoSimples(const TnpqVariantPairEx& T) {
        const QString& F = Fields[0];
        switch (T.Typ) {
            case xpetEqual: {
                const QString L = Literal(T.Val1, 0);
                if (!L.isEmpty()) {
                    if (!ListaIn.isEmpty()) {
                        ListaIn += QStringLiteral(", ");
                    }
                    ListaIn += L;
                }
                break;
            }
            case xpetGreater: {
                const QString L = Literal(T.Val1, 0);
                if (!L.isEmpty()) {
                    Adicionar(F + QStringLiteral(" >= ") + L);
                }
                break;
            }
            case xpetLesser: {
                const QString L = Literal(T.Val2, 0);
                if (!L.isEmpty()) {
                    Adicionar(F + QStringLiteral(" <= ") + L);
                }
                break;
            }
            case xpetBetween: {
                const QString Baixo = Literal(T.Val1, 0);
                const QString Alto = Literal(T.Val2, 0);
                // A range on one field needs both literals; with one missing the whole term is
                // left out. For several fields TermoComposto keeps the side that exists.
                if (Baixo.isEmpty() || Alto.isEmpty()) {
                    break;
                }
                // A dataset filter gets the range as two comparisons, where SQL gets BETWEEN.
                if (Filtro) {
                    Adicionar(u'(' + F + QStringLiteral(" >= ") + Baixo + QStringLiteral(" AND ") + F +
                              QStringLiteral(" <= ") + Alto + u')');
                } else {
                    Adicionar(F + QStringLiteral(" BETWEEN ") + Baixo + QStringLiteral(" AND ") + Alto);
                }
                break;
            }
        }
    }

    // Pairs the first Quant fields with their literals and lets FilterCompost expand the
    // comparison. The list is a local one because FilterCompost rearranges what it receives.
    QString Compost(const QVariant& Tupla, const QString& Operador) const {
        TnpqDynAFilterCompostValue Valores;
        Valores.reserve(Quant);
        for (qsizetype I = 0; I < Quant; ++I) {
            Valores.append({Fields[I], Elemento(Tupla, I)});
        }
        return FilterCompost(Valores, Operador, Identacao);
    }

    void TermoComposto(const TnpqVariantPairEx& T) {
        switch (T.Typ) {
            // Equality needs no field order, so the named elements are simply joined: the key
            // (1;'A') on fields E and C gives (E = 1 and C = 'A'). Should no element be named, the
            // term adds nothing.
            case xpetEqual: {
                QString Igualdades;
                for (qsizetype I = 0; I < Quant; ++I) {
                    const QString L = Elemento(T.Val1, I);
                    if (L.isEmpty()) {
                        continue;
                    }
                    if (!Igualdades.isEmpty()) {
                        Igualdades += QStringLiteral(" and ");
                    }
                    Igualdades += Fields[I] + QStringLiteral(" = ") + L;
                }
                if (!Igualdades.isEmpty()) {
                    Adicionar(u'(' + Igualdades + u')');
                }
                break;
            }
            case xpetGreater:
            case xpetLesser: {
                // A term open above is written from its lower bound with ">=", one open below from
                // its upper bound with "<=".
                const bool Maior = T.Typ == xpetGreater;
                const QString C = Compost(Maior ? T.Val1 : T.Val2, Maior ? QStringLiteral(">=") : QStringLiteral("<="));
                if (!C.isEmpty()) {
                    Adicionar(u'(' + C + u')');
                }
                break;
            }
            case xpetBetween: {
                const QString Baixo = Compost(T.Val1, QStringLiteral(">="));
                const QString Alto = Compost(T.Val2, QStringLiteral("<="));
                if (Baixo.isEmpty() && Alto.isEmpty()) {
                    break;
                }
                if (!Baixo.isEmpty() && !Alto.isEmpty()) {
                    Adicionar(QStringLiteral("((") + Baixo + QStringLiteral(") and (") + Alto + QStringLiteral("))"));
                } else {
                    Adicionar(u'(' + (Baixo.isEmpty() ? Alto : Baixo) + u')');
                }
                break;
            }
        }
    }

    const QStringList& Fields;
    const TnpqDnyATypeInclusionExV& Tipos;
    const qsizetype Quant;
    const bool Filtro;
    const Integer Identacao;
    const QString SeparadorOu;
    QString Resultado;
    QString ListaIn;
};

// The positions of year, month and day in the current connection's date literal, found in the
// literal of a known date, and the literal's other characters.
struct TFormaLiteralData {
    QString Modelo;
    qsizetype Ano = -1, Mes = -1, Dia = -1;
};

TFormaLiteralData FormaLiteralData() {
    TFormaLiteralData F;
    // Year, month and day of this date share no digit sequence, so each search can find just its
    // own part. A date such as 11/11/2011 would make the positions ambiguous.
    F.Modelo = nUtil::ValorParaSQLPorTipo(rtl::VarFromDateTime(rtl::EncodeDate(2987, 11, 24)), ftDate);
    F.Ano = F.Modelo.indexOf(QLatin1String("2987"));
    F.Mes = F.Modelo.indexOf(QLatin1String("11"));
    F.Dia = F.Modelo.indexOf(QLatin1String("24"));
    return F;
}

// Day, month and year ("dd", "mm", "yyyy") of a text written in the connection's date-literal form.
bool LerLiteralData(const QString& S, QString& Dia, QString& Mes, QString& Ano) {
    const TFormaLiteralData F = FormaLiteralData();
    // A part that was not found, or a text of another length, means the form does not apply. The
    // caller then parses the text by the format settings, and the three results stay untouched.
    if (F.Ano < 0 || F.Mes < 0 || F.Dia < 0 || S.size() != F.Modelo.size()) {
        return false;
    }
    for (qsizetype I = 0; I < S.size(); ++I) {
        const bool Digito = EhDigito(F.Modelo.at(I));
        // Digits must stand where the model has digits and every other character must match
        // exactly, quotes included if the literal has them. Whether the date exists is left to the
        // conversion that follows.
        if (Digito ? !EhDigito(S.at(I)) : S.at(I) != F.Modelo.at(I)) {
            return false;
        }
    }
    Ano = S.mid(F.Ano, 4);
    Mes = S.mid(F.Mes, 2);
    Dia = S.mid(F.Dia, 2);
    return true;
}

TDateTime LerDataPorTipo(const QString& S, TnpqTypeInclusionExV ATipo) {
    QString Dia, Mes, Ano;
    // The connection's literal form is tried first for every type but tiDateAAAAMM, which has its
    // own fixed layout.
    const bool Literal = ATipo != tiDateAAAAMM && LerLiteralData(S, Dia, Mes, Ano);
    Word A, M, D;
    switch (ATipo) {
        case tiDate01_MM_AAAA:
            if (Literal)
                return LerData(QStringLiteral("01/") + Mes + u'/' + Ano);
            // Seven characters are taken as month and year, "03/2024". Any other length must be a
            // full date, whose day is then replaced by 1.
            if (S.size() == 7)
                return LerData(QStringLiteral("01/") + S);
            rtl::DecodeDate(LerData(S), A, M, D);
            return rtl::EncodeDate(A, M, 1);
        case tiDateDD_MM_ATUAL:
        case tiDateDD_MM_2000: {
            const QString AnoFixo = ATipo == tiDateDD_MM_2000 ? QStringLiteral("2000") : AnoAtual();
            if (Literal)
                return LerData(Dia + u'/' + Mes + u'/' + AnoFixo);
            // Five characters are day and month, "24/12". A longer text is read as a full date and
            // its year is replaced: "24/12/2021" under tiDateDD_MM_2000 gives 24/12/2000.
            if (S.size() == 5)
                return LerData(S + u'/' + AnoFixo);
            rtl::DecodeDate(LerData(S), A, M, D);
            return LerData(QStringLiteral("%1/%2/").arg(D, 2, 10, QChar(u'0')).arg(M, 2, 10, QChar(u'0')) + AnoFixo);
        }
        case tiDateAAAAMM:
            if (S.size() < 6) {
                throw EConvertError(rtl::QuotedStr(S) + QStringLiteral(" não é uma data válida"));
            }
            // Year first, then month: "202403" is read as "01/03/2024". Characters after the sixth
            // are not looked at.
            return LerData(QStringLiteral("01/") + S.mid(4, 2) + u'/' + S.left(4));
        default:
            return Literal ? LerData(Dia + u'/' + Mes + u'/' + Ano) : LerData(S);
    }
}

}  // namespace

// --- Reading and membership ------------------------------------------------------------------------

Integer CompareVariant(const QVariant& A, const QVariant& B) {
    // Values of one common kind compare directly, as the platform's comparison would.
    if (const int Tipo = A.userType(); Tipo == B.userType()) {
        // The shortcut needs the same stored type on both sides. A qint64 against a double, such
        // as 5 against 5.5 in one text, goes on to VarCompare below. Text compares
        // case-sensitively here.
        const auto Sinal = [](auto X, auto Y) { return X < Y ? -1 : Y < X ? 1 : 0; };
        if (Tipo == QMetaType::LongLong) {
            return Sinal(*static_cast<const qint64*>(A.constData()), *static_cast<const qint64*>(B.constData()));
        }
        if (Tipo == QMetaType::QString) {
            const int C = static_cast<const QString*>(A.constData())->compare(*static_cast<const QString*>(B.constData()));
            return C < 0 ? -1 : C > 0 ? 1 : 0;
        }
        if (Tipo == QMetaType::Double) {
            return Sinal(*static_cast<const double*>(A.constData()), *static_cast<const double*>(B.constData()));
        }
        if (Tipo == qMetaTypeId<TDateTime>()) {
            return Sinal(static_cast<const TDateTime*>(A.constData())->Value,
                         static_cast<const TDateTime*>(B.constData())->Value);
        }
    }
    const bool ArrayA = rtl::VarIsArray(A);
    const bool ArrayB = rtl::VarIsArray(B);
    if (!ArrayA && !ArrayB) {
        const TVariantRelationship R = rtl::VarCompare(A, B);
        // Less and greater have a sign; every other outcome of VarCompare returns 0, so callers
        // read it as equal.
        return R == vrLessThan ? -1 : R == vrGreaterThan ? 1 : 0;
    }
    if (ArrayA != ArrayB) {
        throw Exception(QStringLiteral("É necessário implementar esta parte do [CompareVariant] como só um vai ordem."));
    }
    // Arrays must agree in dimensions and in both bounds of each, or an exception is raised. The
    // element loops below rely on this when they index both lists with one counter.
    if (rtl::VarArrayDimCount(A) != rtl::VarArrayDimCount(B)) {
        throw Exception(QStringLiteral("Não é possível com quantia diferente de dimensões."));
    }
    const Integer Dims = rtl::VarArrayDimCount(A);
    for (Integer D = 1; D <= Dims; ++D) {
        if (rtl::VarArrayLowBound(A, D) != rtl::VarArrayLowBound(B, D)) {
            throw Exception(QStringLiteral("Não é baixo possível com quantia diferente de."));
        }
        if (rtl::VarArrayHighBound(A, D) != rtl::VarArrayHighBound(B, D)) {
            throw Exception(QStringLiteral("Não é possível com quantia diferente de alto."));
        }
    }
    if (A.userType() == QMetaType::QVariantList && B.userType() == QMetaType::QVariantList) {
        const QVariantList& LA = *static_cast<const QVariantList*>(A.constData());
        const QVariantList& LB = *static_cast<const QVariantList*>(B.constData());
        // The first element that differs decides, as in a sorted key: (1;'B') comes before
        // (2;'A'). Elements go through this same function, so nested arrays work too.
        for (qsizetype I = 0; I < LA.size(); ++I) {
            if (const Integer C = CompareVariant(LA[I], LB[I]); C != 0) {
                return C;
            }
        }
        return 0;
    }
    // Other shapes: the elements in row-major order.
    const QVariantList LA = A.value<TVarArray>().Items;
    const QVariantList LB = B.value<TVarArray>().Items;
    for (qsizetype I = 0; I < LA.size(); ++I) {
        if (const Integer C = CompareVariant(LA[I], LB[I]); C != 0) {
            return C;
        }
    }
    return 0;
}

QString AnoAtual() {
    Word A, M, D;
    rtl::DecodeDate(nUtil::DataAtual(), A, M, D);
    // Padded to four digits because the result is pasted into date texts.
    return QString::number(A).rightJustified(4, u'0');
}

// Replaces the contents of ATermos with the terms in text order, still unmerged. When an error is
// raised halfway, ATermos keeps the terms read up to that point, so a caller that catches it must
// not use the list.
void InterpretarInclusao(TnpqDynAVariantPairEx& ATermos, const QString& ATexto, const TnpqDnyATypeInclusionExV& ATipos) {
    ATermos.clear();
    if (ATipos.isEmpty()) {
        throw Exception(QStringLiteral("O tipo de dados não foi passado."));
    }
    const bool Composta = ATipos.size() > 1;
    QString Texto = ATexto;
    // Turns each tuple into one quoted text so that the reader treats it as a single value:
    // "(1;'A')..(2;'B')" becomes '1;$$A$$'..'2;$$B$$'. The apostrophes must be replaced first, or
    // they could not be told from those that stand for the parentheses. LerTupla puts them back.
    if (Composta) {
        Texto.replace(u'\'', QStringLiteral("$$"));
        Texto.replace(u'(', u'\'');
        Texto.replace(u')', u'\'');
    }
    // The reader would end on a lone ".." with no term and no error, and the caller would take
    // that for an empty selection, so it is refused here.
    if (Texto == u"..") {
        ErroFormato(Texto);
    }
    ATermos.reserve(Texto.count(u';') + 1);
    TLeitor Leitor(Texto, Texto);
    const TnpqTypeInclusionExV Tipo = Composta ? tiString : ATipos[0];
    TnpqVariantPairEx T;
    while (Leitor.LerTermo(T, Tipo)) {
        QString Baixo, Alto;
        if (Composta) {
            Baixo = rtl::VarToStr(T.Val1);
            Alto = rtl::VarToStr(T.Val2);
            T.Val1 = LerTupla(Baixo, ATipos, Texto);
            // Identical bound texts share one tuple instead of being parsed twice, which is the
            // usual case for single keys and open terms.
            T.Val2 = Alto == Baixo ? T.Val1 : LerTupla(Alto, ATipos, Texto);
        }
        // Tuples are checked here, after the split into typed elements, because the reader
        // compared them as plain text, where "10" sorts before "9".
        if (T.Typ == xpetBetween && CompareVariant(T.Val1, T.Val2) > 0) {
            if (!Composta) {
                Baixo = rtl::VarToStr(T.Val1);
                Alto = rtl::VarToStr(T.Val2);
            }
            throw Exception(QStringLiteral("Inclusão inválida entre %1 e %2 em caracter ").arg(Baixo, Alto) + u'"' +
                            Texto + u'"');
        }
        // Moving out of T is fine although it is reused: LerTermo sets the kind and both values
        // anew for every term it returns.
        ATermos.append(std::move(T));
    }
}

void NormalizarInclusao(TnpqDynAVariantPairEx& ATermos) {
    // Ordering: the same as inserting each term, in text order, in front of the first entry it lies
    // before, inside, overlapping the start of or equal to. Positions are sorted, not the terms.
    const qsizetype N = ATermos.size();
    std::vector<qsizetype> Ordem(static_cast<std::size_t>(N));
    for (qsizetype I = 0; I < N; ++I) {
        // The positions start in reverse, so the stable sort leaves the later of two equal terms
        // in front.
        Ordem[std::size_t(I)] = N - 1 - I;
    }
    std::stable_sort(Ordem.begin(), Ordem.end(),
                     [&ATermos](qsizetype T, qsizetype E) { return AntesNaOrdem(ATermos[T], ATermos[E]); });

    // Merging from the end: A is the term at the current position, B the one before it. The terms
    // before the position stay in Esquerda, A and those after it in Direita (A last).
    std::vector<qsizetype>& Esquerda = Ordem;
    std::vector<qsizetype> Direita;
    Direita.reserve(Esquerda.size());
    const auto Passar = [&] {
        Direita.push_back(Esquerda.back());
        Esquerda.pop_back();
    };
    if (!Esquerda.empty()) {
        Passar();
    }
    // Each round compares A with its left neighbour and takes one term off Esquerda, so the loop
    // ends. For 1..5, 3..8 and 10: 10 lies apart from 3..8, which becomes A, then takes the lower
    // end of 1..5, leaving 1..8 and 10. Neighbouring values that do not overlap, such as 1..3 and
    // 4..6, stay separate.
    while (!Esquerda.empty()) {
        TnpqVariantPairEx& A = ATermos[Direita.back()];
        const TnpqVariantPairEx& B = ATermos[Esquerda.back()];
        switch (Relacao(A, B)) {
            case relContem:
            case relIgual:
                break;
            case relSobrepoeFim:
                if (B.Typ != xpetLesser) {
                    A.Val1 = B.Val1;
                    if (A.Typ == xpetGreater) {
                        A.Val2 = A.Val1;  // an open term keeps its bound in both values
                    }
                } else if (A.Typ != xpetGreater) {
                    // B has no lower end, so the merged term has none either: 3..8 with "..5"
                    // becomes "..8". The upper bound is copied to Val1 to keep the rule for open
                    // terms.
                    A.Typ = xpetLesser;
                    A.Val1 = A.Val2;
                } else if (Cmp(A.Val2, B.Val1) == 0) {
                    Esquerda.pop_back();
                    Direita.pop_back();
                    // A has been removed too, so the next term must take its place; otherwise
                    // Direita.back() would be read from an empty vector.
                    if (Direita.empty() && !Esquerda.empty()) {
                        Passar();
                    }
                    continue;
                } else {
                    A.Typ = xpetBetween;
                    A.Val2 = B.Val2;
                }
                break;
            default:
                Passar();
                continue;
        }
        Esquerda.pop_back();  // B merged into A
    }
    TnpqDynAVariantPairEx Resultado;
    Resultado.reserve(qsizetype(Direita.size()));
    // Direita holds the terms from last to first, so it is walked backwards to return them in
    // ascending order. Absorbed terms are in neither vector and vanish with the old list.
    for (auto It = Direita.rbegin(); It != Direita.rend(); ++It) {
        Resultado.append(std::move(ATermos[*It]));
    }
    ATermos = std::move(Resultado);
}

bool ValorNaInclusao(const QVariant& AValor, const QString& ATexto, const TnpqDnyATypeInclusionExV& ATipos,
                     Integer AQuant) {
    TnpqDynAVariantPairEx Termos;
    InterpretarInclusao(Termos, ATexto, ATipos);
    NormalizarInclusao(Termos);
    QVariant Valor = AValor;
    // A count of zero or more compares just the leading elements of a key: with 1, the value
    // (5;'X') matches a term (5;'A'). Value and bounds are cut alike, because CompareVariant
    // refuses arrays of different length.
    if (AQuant >= 0 && rtl::VarIsArray(AValor)) {
        Valor = Cortar(AValor, AQuant);
        for (TnpqVariantPairEx& T : Termos) {
            T.Val1 = Cortar(T.Val1, AQuant);
            T.Val2 = Cortar(T.Val2, AQuant);
        }
    }
    // With no terms the answer is false: an empty text admits no value here, whereas
    // FilterInterval writes no condition for it.
    return std::any_of(Termos.cbegin(), Termos.cend(), [&](const TnpqVariantPairEx& T) { return Contem(T, Valor); });
}

// --- Conditions -------------------------------------------------------------------------------------

QString FilterInterval(const QStringList& AFields, const QString& ATexto, const TnpqDnyATypeInclusionExV& ATipos,
                       bool AComAnd, Integer AIdentacao, Integer AQuant, bool AFiltro) {
    // These checks come before the text is looked at, so wrong arguments raise even when the text
    // is empty. They also guarantee that the writer's indexes stay inside both lists.
    if (ATipos.isEmpty()) {
        throw Exception(QStringLiteral("É necessário passar um tipo."));
    }
    if (ATipos.size() != AFields.size()) {
        throw Exception(QStringLiteral("A quantia de tipos é diferente dos campos."));
    }
    if (AQuant > ATipos.size()) {
        throw Exception(QStringLiteral("FilterInterval: _AQuant maior que a quantidade de items."));
    }
    // -1 stands for all fields and any other negative count for none. The count matters for keys
    // of several fields; a single field is written regardless of it.
    const Integer Quant = AQuant == -1 ? Integer(ATipos.size()) : std::max<Integer>(AQuant, 0);
    if (ATexto.isEmpty()) {
        return QString();
    }
    TnpqDynAVariantPairEx Termos;
    InterpretarInclusao(Termos, ATexto, ATipos);
    NormalizarInclusao(Termos);
    const QString Resultado = TEscritor(AFields, ATipos, Quant, AFiltro, AIdentacao).Escrever(Termos);
    // A text that is not empty can still give no condition, for instance when every literal comes
    // out empty. Returning here avoids writing an empty pair of parentheses.
    if (Resultado.isEmpty()) {
        return Resultado;
    }
    const QString Identacao(std::max<Integer>(AIdentacao, 0), u' ');
    // The outer parentheses hold the alternatives together; without them a preceding AND would
    // bind to the first one alone. The codes "1;2" on field F give a new line with AND (F IN (1,
    // 2)).
    return QStringLiteral("\r\n") + Identacao + (AComAnd ? QStringLiteral("AND (") : QStringLiteral("   (")) +
           Resultado + u')';
}

QString FilterIntervalQuant(const QStringList& AFields, const QString& ATexto, const TnpqDnyATypeInclusionExV& ATipos,
                            bool AComAnd, Integer AIdentacao, Integer AQuant) {
    return FilterInterval(AFields, ATexto, ATipos, AComAnd, AIdentacao, AQuant, false);
}

QString FilterIntervalIdent(const QStringList& AFields, const QString& ATexto, const TnpqDnyATypeInclusionExV& ATipos,
                            bool AComAnd, Integer AIdentacao) {
    return FilterIntervalQuant(AFields, ATexto, ATipos, AComAnd, AIdentacao, -1);
}

// The shortest form: joined with AND, not indented, over all fields and with SQL literals.
QString FilterIntervalPadrao(const QStringList& AFields, const QString& ATexto, const TnpqDnyATypeInclusionExV& ATipos) {
    return FilterIntervalIdent(AFields, ATexto, ATipos, true, 0);
}

// Expands a comparison of whole keys into field comparisons, since the first field that differs
// decides. A = 1 and B = 2 with ">=" give (A > 1) or ((A = 1) and (B >= 2)). The values must
// already be literals, as they are pasted in unchanged.
QString FilterCompost(TnpqDynAFilterCompostValue& AValores, const QString& AOperador, Integer AIdentacao) {
    qsizetype M = 0;
    for (qsizetype I = 0; I < AValores.size(); ++I) {
        const QVariant& V = AValores[I].Value;
        // Null, empty and '' values drop out and the rest move up in AValores itself. The list
        // keeps its length, so the caller finds it altered, and just the first M entries are
        // meaningful afterwards. With none left the result is empty.
        if (rtl::VarIsNull(V)) {
            continue;
        }
        const QString S = rtl::VarToStr(V);
        if (S.isEmpty() || S == u"''") {
            continue;
        }
        if (M != I) {
            AValores[M] = AValores[I];
        }
        ++M;
    }
    const QString Operador = rtl::Trim(AOperador);
    const QString Ou = QStringLiteral("\r\n") + QString(std::max<Integer>(AIdentacao, 0) + 2, u' ') + QStringLiteral("or");
    QString R;
    for (qsizetype I = 0; I < M; ++I) {
        for (qsizetype J = 0; J <= I; ++J) {
            QString Comparacao = QStringLiteral("=");
            if (J == I) {
                // Before the last field the comparison must be strict, so ">=" is cut to ">";
                // equality up to there is covered by the next alternative. An operator of one
                // character is used as it is.
                Comparacao = I < M - 1 && Operador.size() > 1 ? Operador.left(1) : Operador;
            }
            const QString Separador = J > 0 ? QStringLiteral(" and") : I > 0 ? Ou : QString();
            R += Separador + u' ' + (J == 0 && I > 0 ? QStringLiteral("(") : QString()) + u'(' + AValores[J].Field +
                 u' ' + Comparacao + u' ' + rtl::VarToStr(AValores[J].Value) + u')' +
                 (J == I && I > 0 ? QStringLiteral(")") : QString());
        }
    }
    return R;
}

// --- Types and literals -------------------------------------------------------------------------------

TnpqTypeInclusionExV FieldTypeToTypeInclusion(TFieldType AFieldType) {
    // The shortened date types are not among the results; a caller that wants them has to set them
    // itself. Field types outside the list raise instead of being treated as text.
    switch (AFieldType) {
        case ftUnknown:
        case ftString:
        case ftBoolean:
        case ftFixedChar:
        case ftWideString:
        case ftVariant:
            return tiString;
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftFloat:
        case ftCurrency:
        case ftBCD:
        case ftAutoInc:
        case ftLargeint:
        case ftFMTBcd:
            return tiNumeric;
        case ftDate:
            return tiDate;
        case ftTime:
            return tiTime;
        case ftDateTime:
        case ftTimeStamp:
            return tiDateTime;
        default:
            throw Exception(QStringLiteral("Erro: Tipo de dados incompatível"));
    }
}

// The types come back in the order of ANomes, so the two lists can be passed on together as the
// fields and types of FilterInterval.
TnpqDnyATypeInclusionExV PegarTiposInclusao(const TDataSet* ADataSet, const QStringList& ANomes) {
    TnpqDnyATypeInclusionExV R;
    R.reserve(ANomes.size());
    for (const QString& Nome : ANomes) {
        R.append(FieldTypeToTypeInclusion(ADataSet->FieldByName(Nome)->DataType()));
    }
    return R;
}

// Returns the SQL literal as text, not a variant. Unlike ConverterPorTipo, it also accepts dates
// already written in the connection's literal form, through LerDataPorTipo.
QString ConverterTextoParaVariant(const QString& ATexto, TnpqTypeInclusionExV ATipo) {
    QVariant Valor;
    switch (ATipo) {
        case tiNumeric:
            Valor = LerNumeroTexto(ATexto);
            break;
        case tiUnknown:
            Valor = ATexto;
            break;
        case tiString: {
            // The quoted literal straight from the text: no variant on the way.
            if (rtl::Trim(ATexto).isEmpty()) {
                // Text of nothing but blanks becomes null. Any other text keeps its leading and
                // trailing blanks, because the trim serves this test alone.
                return QStringLiteral("null");
            }
            QString R;
            R.reserve(ATexto.size() + 2);
            R += u'\'';
            for (const QChar C : ATexto) {
                R += C;
                // An apostrophe inside the text is doubled, or it would end the literal early:
                // D'Agua becomes 'D''Agua'.
                if (C == u'\'') {
                    R += C;
                }
            }
            R += u'\'';
            return R;
        }
        case tiTime:
            Valor = rtl::VarFromDateTime(rtl::StrToTime(ATexto));
            break;
        case tiDateTime:
            Valor = rtl::VarFromDateTime(rtl::StrToDateTime(ATexto));
            break;
        case tiDate:
        case tiDate01_MM_AAAA:
        case tiDateDD_MM_ATUAL:
        case tiDateDD_MM_2000:
        case tiDateAAAAMM:
            Valor = rtl::VarFromDateTime(LerDataPorTipo(ATexto, ATipo));
            break;
    }
    return nUtil::ValorParaSQLPorTipo(Valor, TipoCampo(ATipo));
}

}  // namespace nUtilInclusao
