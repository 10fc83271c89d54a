/*
 * Cuts, joins, searches and filters text, looks up items in arrays and string lists, and reads and
 * writes text as encoded bytes. Two scanners carry the token work: PegarTokenNaPosicao moves a
 * 1-based position forwards, and UltimaOcorrenciaAte searches backwards with 0-based indexes that
 * its callers convert. The filters share Filtrar, which differs only in the test it is given. The
 * one piece of shared state is the atomic pointer to the message routine.
 */
#include "core/nUtilMini/Textos.h"

#include <QStringView>
#include <algorithm>
#include <atomic>
#include <limits>

#include "platform/classes/StringList.h"
#include "platform/os/UserInteraction.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/StrUtils.h"

namespace nUtilMini {
namespace {
// Passed to rtl::Copy as a length, it stands for "up to the end of the text".
constexpr Integer MaxLength = std::numeric_limits<Integer>::max();

bool EhDigito(QChar C) {
    return C >= u'0' && C <= u'9';
}

bool EhLetraAscii(QChar C) {
    return (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z');
}

QChar MaiusculaAscii(QChar C) {
    // Only a to z are shifted, by 32, so accented letters keep their case and ContarCaracter tells
    // 'á' from 'Á' even when it ignores case.
    return (C >= u'a' && C <= u'z') ? QChar(C.unicode() - (u'a' - u'A')) : C;
}

template <class Aceita>
QString Filtrar(const QString& Texto, const QString& Padrao, Aceita Aceitar) {
    QString Resultado;
    Resultado.reserve(Texto.size());
    for (const QChar C : Texto) {
        if (Aceitar(C)) {
            Resultado.append(C);
        }
    }
    // Padrao also answers for an empty Texto, not only for one whose characters were all rejected.
    return Resultado.isEmpty() ? Padrao : Resultado;
}

// 0-based index of the last Sub that starts at or before Limite (0-based); -1 when none.
qsizetype UltimaOcorrenciaAte(const QString& Sub, const QString& S, qsizetype Limite) {
    // Qt takes a negative start as counted from the end and finds an empty text anywhere; both
    // cases count as "none" here.
    if (Sub.isEmpty() || S.isEmpty() || Limite < 0) {
        return -1;
    }
    // The last place where Sub still fits. It turns negative when Sub is longer than S, and must
    // then not reach lastIndexOf.
    const qsizetype Inicio = std::min(Limite, S.size() - Sub.size());
    return Inicio < 0 ? -1 : S.lastIndexOf(Sub, Inicio);
}

// The pieces of Texto, as repeated RetirarToken would cut them, with a moving position.
template <class Adicionar>
void Separar(const QString& Texto, const QString& Separador, Adicionar Adicionar_) {
    // The pieces are views into Texto and live no longer than it does, which is why the callers'
    // lambdas turn them into strings of their own.
    const QStringView Todo(Texto);
    qsizetype Posicao = 0;
    // A separator at the very end adds no empty piece, while one at the start or a doubled one
    // does: "a;b;" gives "a" and "b", ";a" gives "" and "a". An empty Texto gives no piece.
    while (Posicao < Todo.size()) {
        // An empty separator would be found at Posicao itself and the loop would never advance, so
        // the whole text becomes one piece.
        const qsizetype Achado = Separador.isEmpty() ? -1 : Todo.indexOf(Separador, Posicao);
        if (Achado < 0) {
            Adicionar_(Todo.mid(Posicao));
            return;
        }
        Adicionar_(Todo.mid(Posicao, Achado - Posicao));
        Posicao = Achado + Separador.size();
    }
}

std::atomic<TMostrarMensagemProc> MostrarMensagemAtual{nullptr};
}  // namespace

// --- Separators and tokens --------------------------------------------------------------------------

void ConcatenarComSeparador(QString& S, const QString& Texto, const QString& Separador, bool SemRepetir) {
    if (SemRepetir) {
        // Separators around both sides make only whole items match: for S = "AB;C" and Texto =
        // "B", ";B;" is not in ";AB;C;". Upper case on both sides makes the test ignore case.
        const QString Item = rtl::UpperCase(Separador + Texto + Separador);
        const QString Lista = rtl::UpperCase(Separador + S + Separador);
        if (Lista.contains(Item)) {
            return;
        }
    }
    // An empty S counts as an empty list, so no separator goes in front of the first item.
    if (!S.isEmpty()) {
        S += Separador;
    }
    S += Texto;
}

QString ConcatenarSeNaoVazio(const QString& Antes, const QString& Valor, const QString& Depois) {
    return Valor.isEmpty() ? QString() : Antes + Valor + Depois;
}

QString PegarTokenNaPosicao(const QString& S, Integer& Posicao, const QString& Separador) {
    // With "a;bc" and Posicao 1 the separator is at 2: the token is "a" and Posicao becomes 3. The
    // next call finds none, returns "bc" and leaves Posicao at 5.
    const Integer Achado = rtl::PosEx(Separador, S, Posicao);
    if (Achado > 0) {
        const QString Token = rtl::Copy(S, Posicao, Achado - Posicao);
        Posicao = Achado + static_cast<Integer>(Separador.size());
        return Token;
    }
    const QString Token = rtl::Copy(S, Posicao, MaxLength);
    // One past the end marks the text as used up; a caller's loop can stop once Posicao exceeds
    // the length.
    Posicao = static_cast<Integer>(S.size()) + 1;
    return Token;
}

QString RetirarToken(QString& S, const QString& Separador) {
    Integer Posicao = 1;
    const QString Token = PegarTokenNaPosicao(S, Posicao, Separador);
    // "a;" and "a" both leave S empty, so the caller cannot tell afterwards whether a separator
    // followed the last token.
    S = rtl::Copy(S, Posicao, MaxLength);
    return Token;
}

QString PegarPrimeiroToken(const QString& S, const QString& Separador) {
    Integer Posicao = 1;
    return PegarTokenNaPosicao(S, Posicao, Separador);
}

QString RetirarUltimoToken(QString& S, const QString& Separador) {
    const qsizetype Achado = UltimaOcorrenciaAte(Separador, S, S.size());
    if (Achado < 0) {
        // Without a separator the whole text is the token; the swap hands it over and leaves S
        // empty in one step.
        QString Token;
        Token.swap(S);
        return Token;
    }
    // The token must be copied before S is shortened: "a;b;c" has its last separator at index 3,
    // giving "c" and leaving "a;b".
    const QString Token = S.mid(Achado + Separador.size());
    S.truncate(Achado);
    return Token;
}

QString PegarUltimoTokenNaPosicao(const QString& S, Integer& Posicao, const QString& Separador) {
    // Posicao is the 1-based last character of the part still to be read. With "a;bc" and Posicao
    // 4 the separator is at index 1, so Depois is 3, the token is "bc" and Posicao becomes 1; the
    // next call returns "a" and sets Posicao to 0, the sign that nothing is left.
    const qsizetype Achado = UltimaOcorrenciaAte(Separador, S, qsizetype(Posicao) - 1);
    if (Achado < 0) {
        const QString Token = rtl::Copy(S, 1, Posicao);
        Posicao = 0;
        return Token;
    }
    const Integer Depois = static_cast<Integer>(Achado + Separador.size()) + 1;  // 1-based
    const QString Token = rtl::Copy(S, Depois, Posicao - Depois + 1);
    Posicao = static_cast<Integer>(Achado);  // the character before the separator, 1-based
    return Token;
}

Integer LastPos(const QString& SubTexto, const QString& Texto) {
    if (SubTexto.isEmpty()) {
        return static_cast<Integer>(Texto.size()) + 1;
    }
    const qsizetype Achado = UltimaOcorrenciaAte(SubTexto, Texto, Texto.size());
    // A SubTexto that does not occur gives the length of Texto, not 0: in "abc", "x" gives 3, just
    // as "c" does.
    return Achado < 0 ? static_cast<Integer>(Texto.size()) : static_cast<Integer>(Achado) + 1;
}

Integer LastPosEx(const QString& SubTexto, const QString& Texto, Integer Inicio) {
    if (Texto.isEmpty()) {
        return 0;
    }
    const qsizetype Achado = UltimaOcorrenciaAte(SubTexto, Texto, qsizetype(Inicio) - 1);
    // No match gives Inicio back unchanged, and so does an empty SubTexto; 0 comes only from an
    // empty Texto.
    return Achado < 0 ? Inicio : static_cast<Integer>(Achado) + 1;
}

TnStringArray StrToStrArray(const QString& Texto, const QString& Separador) {
    TnStringArray Resultado;
    Separar(Texto, Separador, [&Resultado](QStringView Parte) { Resultado.append(Parte.toString()); });
    return Resultado;
}

TnIntegerArray StrToIntArray(const QString& Texto, const QString& Separador) {
    TnIntegerArray Resultado;
    // Empty pieces between separators are converted too: "1;;2" passes "" to rtl::StrToInt.
    Separar(Texto, Separador,
            [&Resultado](QStringView Parte) { Resultado.append(rtl::StrToInt(Parte.toString())); });
    return Resultado;
}

QString JuntarTexto(const TnStringArray& Textos) {
    return JuntarTextoSeparador(Textos, QStringLiteral(";"));
}

QString JuntarTextoSeparador(const TnStringArray& Textos, const QString& Separador) {
    return Textos.join(Separador);
}

QString PegarTextoEntre(const QString& Texto, const QString& Inicio, const QString& Fim) {
    // The search runs on upper-case copies, while the result is cut from Texto and keeps its case.
    // This relies on UpperCase leaving the length unchanged, since the positions are used on both.
    const QString Maiusculo = rtl::UpperCase(Texto);
    const Integer PosInicio = rtl::Pos(rtl::UpperCase(Inicio), Maiusculo);
    if (PosInicio == 0) {
        return QString();
    }
    const Integer Depois = PosInicio + static_cast<Integer>(Inicio.size());
    // Searching only after Inicio lets both marks be the same text. In "a<B>x</b>" with "<b>" and
    // "</B>", Inicio is at 2, Depois is 5 and Fim is at 6, so one character, "x", is copied.
    const Integer PosFim = rtl::PosEx(rtl::UpperCase(Fim), Maiusculo, Depois);
    if (PosFim == 0) {
        return QString();
    }
    return rtl::Copy(Texto, Depois, PosFim - Depois);
}

// --- Arrays and lists -------------------------------------------------------------------------------

bool TextoEmArray(const QString& Texto, const TnStringArray& Itens) {
    return std::any_of(Itens.cbegin(), Itens.cend(),
                       [&Texto](const QString& Item) { return rtl::CompareText(Texto, Item) == 0; });
}

bool TextoEmStrArray(const QString& Texto, const TnStringArray& Itens) {
    return TextoEmArray(Texto, Itens);
}

bool AlgumTextoEmArray(const TnStringArray& Valores, const TnStringArray& Itens) {
    // An empty list on either side gives false.
    return std::any_of(Valores.cbegin(), Valores.cend(),
                       [&Itens](const QString& Valor) { return TextoEmArray(Valor, Itens); });
}

Integer IndexOfStrArray(const QString& Texto, const TnStringArray& Itens, bool IgnorarCase, bool Ordenado) {
    const auto Comparar = [IgnorarCase](const QString& A, const QString& B) {
        return IgnorarCase ? rtl::CompareText(A, B) : rtl::CompareStr(A, B);
    };
    // Itens must be sorted by the very comparison that IgnorarCase selects, or the halving may
    // discard the part that holds the item. Among equal items this branch returns whichever it
    // meets first, whereas the linear search below returns the lowest index.
    if (Ordenado) {
        qsizetype Baixo = 0;
        qsizetype Alto = Itens.size() - 1;
        while (Baixo <= Alto) {
            const qsizetype Meio = (Baixo + Alto) / 2;
            const Integer C = Comparar(Texto, Itens.at(Meio));
            if (C < 0) {
                Alto = Meio - 1;
            } else if (C > 0) {
                Baixo = Meio + 1;
            } else {
                return static_cast<Integer>(Meio);
            }
        }
        return -1;
    }
    for (qsizetype I = 0; I < Itens.size(); ++I) {
        if (Comparar(Texto, Itens.at(I)) == 0) {
            return static_cast<Integer>(I);
        }
    }
    return -1;
}

bool InteiroEmArray(Integer Valor, const TnIntegerArray& Itens) {
    return Itens.contains(Valor);
}

QString PegarItemArray(const TnStringArray& Itens, Integer Indice) {
    // An index out of range is answered with an empty text, which looks the same as an empty item.
    return (Indice >= 0 && Indice < Itens.size()) ? Itens.at(Indice) : QString();
}

Integer AddUnico(TStrings* Lista, const QString& Texto) {
    if (Lista == nullptr) {
        return -1;
    }
    // What counts as equal is decided by the list's own IndexOf. An existing item is left alone
    // and its index returned.
    const Integer Indice = Lista->IndexOf(Texto);
    return Indice >= 0 ? Indice : Lista->Add(Texto);
}

Integer IndexOfPrefixo(const TStrings* Lista, const QString& Prefixo) {
    if (Lista == nullptr) {
        return -1;
    }
    const auto* Ordenada = dynamic_cast<const TStringList*>(Lista);
    // The binary search needs the order that a sorted TStringList keeps; any other list is scanned
    // from the start.
    if (Ordenada != nullptr && Ordenada->Sorted()) {
        const Integer N = static_cast<Integer>(Prefixo.size());
        Integer Baixo = 0;
        Integer Alto = Ordenada->Count() - 1;
        bool Achou = false;
        while (Baixo <= Alto) {
            const Integer Meio = (Baixo + Alto) / 2;
            const QString Item = Ordenada->Strings(Meio);
            // Only as many characters as the prefix has are compared. An empty prefix compares the
            // whole item instead, so it matches an empty item and not just anything.
            const Integer C = rtl::AnsiCompareText(N == 0 ? Item : rtl::Copy(Item, 1, N), Prefixo);
            if (C < 0) {
                Baixo = Meio + 1;
            } else {
                Alto = Meio - 1;
                if (C == 0) {
                    Achou = true;
                    // Alto already lies below Meio, so with dupAccept the search goes on to the
                    // left, and otherwise setting Baixo to Meio ends the loop with this match. For
                    // "ab", "ac", "ad" and the prefix "a", the first way returns 0 and the second
                    // 1.
                    if (Ordenada->Duplicates() != dupAccept) {
                        Baixo = Meio;
                    }
                }
            }
        }
        // Without a match Baixo is merely the place where the search ended, hence the separate
        // flag.
        return Achou ? Baixo : -1;
    }
    const QString Procurado = rtl::UpperCase(Prefixo);
    const Integer Total = Lista->Count();
    for (Integer I = 0; I < Total; ++I) {
        const QString Item = Lista->Strings(I);
        // startsWith accepts any item for an empty prefix, so that case asks for an empty item, in
        // line with the sorted branch.
        if (Procurado.isEmpty() ? Item.isEmpty() : rtl::UpperCase(Item).startsWith(Procurado)) {
            return I;
        }
    }
    return -1;
}

// --- Character filters ------------------------------------------------------------------------------

QString SomenteNumeros(const QString& Texto, const QString& Padrao) {
    return Filtrar(Texto, Padrao, EhDigito);
}

QString SomenteNumerosSinais(const QString& Texto, const QString& Padrao) {
    // Signs are kept wherever they stand, so the result need not be a valid number: "R$ -1.234,50"
    // gives "-1.234,50", and "1-2" stays "1-2".
    return Filtrar(Texto, Padrao, [](QChar C) { return EhDigito(C) || C == u',' || C == u'-' || C == u'.'; });
}

QString SomenteLetrasNumeros(const QString& Texto, const QString& Padrao, bool SomenteLetras) {
    return Filtrar(Texto, Padrao,
                   [SomenteLetras](QChar C) { return EhLetraAscii(C) || (!SomenteLetras && EhDigito(C)); });
}

QString RemoverCaracter(const QString& Texto, QChar Caracter) {
    // QString::remove works in place, so it is applied to a copy and the caller's text stays as it
    // was.
    QString Resultado = Texto;
    Resultado.remove(Caracter, Qt::CaseSensitive);
    return Resultado;
}

Integer ContarCaracter(QChar Caracter, const QString& Texto, bool CaseSensitive) {
    const QChar Procurado = CaseSensitive ? Caracter : MaiusculaAscii(Caracter);
    Integer Total = 0;
    for (const QChar C : Texto) {
        if ((CaseSensitive ? C : MaiusculaAscii(C)) == Procurado) {
            ++Total;
        }
    }
    return Total;
}

// --- Message routine --------------------------------------------------------------------------------

TMostrarMensagemProc MostrarMensagemProc() {
    return MostrarMensagemAtual.load();
}

TMostrarMensagemProc SetMostrarMensagemProc(TMostrarMensagemProc Proc) {
    return MostrarMensagemAtual.exchange(Proc);
}

void MostrarMensagem(const QString& Texto) {
    // Loaded once, so the pointer tested is the pointer called even if SetMostrarMensagemProc runs
    // in between.
    if (const TMostrarMensagemProc Proc = MostrarMensagemAtual.load()) {
        Proc(Texto);
    } else {
        rtl::ShowMessage(Texto);
    }
}

}  // namespace nUtilMini

// --- ANSI text stream -------------------------------------------------------------------------------

Int64 TnFileStreamNotUnicodeMini::Read(QByteArray& Bytes, Int64 Count) {
    Bytes.clear();
    // Never more than what is left of the file: a size taken from elsewhere is not trusted.
    const Int64 Restante = std::max<Int64>(0, Size() - Position());
    // With 2 bytes left, a Count of 5 becomes 2; a negative Count becomes 0 and leaves Bytes
    // empty.
    const Int64 Quantos = std::clamp<Int64>(Count, 0, Restante);
    if (Quantos == 0) {
        return 0;
    }
    Bytes.resize(static_cast<qsizetype>(Quantos));
    const Int64 Lidos = std::max<Int64>(0, TFileStream::Read(Bytes.data(), Quantos));
    // The read may deliver fewer bytes than asked for, so the unfilled tail is cut off; a negative
    // result counts as 0.
    Bytes.truncate(static_cast<qsizetype>(Lidos));
    return Lidos;
}

Int64 TnFileStreamNotUnicodeMini::Read(QString& Texto, Int64 Count) {
    QByteArray Bytes;
    const Int64 Lidos = Read(Bytes, Count);
    Texto = rtl::codepage::Decode(Bytes);
    // The result counts the bytes read, which may differ from the number of characters in Texto.
    return Lidos;
}

Int64 TnFileStreamNotUnicodeMini::Write(const QString& Texto, Int64 Count) {
    const QByteArray Bytes = rtl::codepage::Encode(Texto);
    // Count is measured in encoded bytes, not characters. A negative one writes the whole text,
    // and one beyond the end is cut to the size available.
    const Int64 Quantos = Count < 0 ? Bytes.size() : std::min<Int64>(Count, Bytes.size());
    return TFileStream::Write(Bytes.constData(), Quantos);
}

Int64 TnFileStreamNotUnicodeMini::Write(const QByteArray& Bytes) {
    return TFileStream::Write(Bytes.constData(), Bytes.size());
}
