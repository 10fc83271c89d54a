#include "core/nUtil/Like.h"

#include <QStringView>
#include <QVarLengthArray>

namespace nUtil {
namespace {

using TCaracteres = QVarLengthArray<char16_t, 256>;

// S upper-cased into Destino the way rtl::AnsiUpperCase does it: one code point at a time by its
// simple mapping, a mapping that would change the number of code units not applied.
void Maiusculas(QStringView S, TCaracteres& Destino) {
    const qsizetype N = S.size();
    const char16_t* Origem = S.utf16();
    Destino.resize(N);
    for (qsizetype I = 0; I < N; ++I) {
        const char16_t C = Origem[I];
        if (C < 0x80) {
            Destino[I] = (C >= u'a' && C <= u'z') ? static_cast<char16_t>(C - (u'a' - u'A')) : C;
        } else if (QChar::isHighSurrogate(C) && I + 1 < N && QChar::isLowSurrogate(Origem[I + 1])) {
            const char32_t Mapeado = QChar::toUpper(QChar::surrogateToUcs4(C, Origem[I + 1]));
            const bool Par = QChar::requiresSurrogates(Mapeado);
            Destino[I] = Par ? QChar::highSurrogate(Mapeado) : C;
            Destino[I + 1] = Par ? QChar::lowSurrogate(Mapeado) : Origem[I + 1];
            ++I;
        } else {
            const char32_t Mapeado = QChar::toUpper(static_cast<char32_t>(C));
            Destino[I] = QChar::requiresSurrogates(Mapeado) ? C : static_cast<char16_t>(Mapeado);
        }
    }
}

// Plain glob match of the whole text against a mask of literals, "?" and "*". Aberto lets the text
// go on after the mask is used up (as if the mask ended with "*"). On a mismatch only the latest
// "*" is retried one character further: an earlier star can never place the rest further left,
// so this finds a match whenever one exists, in O(text x mask) steps at worst.
bool Casar(const char16_t* Texto, qsizetype N, const char16_t* Mascara, qsizetype M, bool Aberto) {
    qsizetype I = 0;
    qsizetype J = 0;
    qsizetype EstrelaJ = -1;
    qsizetype EstrelaI = 0;
    for (;;) {
        if (J < M) {
            const char16_t C = Mascara[J];
            if (C == u'*') {
                EstrelaJ = J++;
                EstrelaI = I;
                continue;
            }
            if (I < N && (C == u'?' || C == Texto[I])) {
                ++I;
                ++J;
                continue;
            }
        } else if (Aberto || I == N) {
            return true;
        }
        if (EstrelaJ < 0 || EstrelaI >= N) {
            return false;
        }
        I = ++EstrelaI;
        J = EstrelaJ + 1;
    }
}

bool EhCuringa(char16_t C) {
    return C == u'*' || C == u'?';
}

// The mask rules over texts already in their compared case.
bool Avaliar(const char16_t* Texto, qsizetype N, const char16_t* Mascara, qsizetype M) {
    if (M == 0) {
        return false;
    }
    const bool Negar = Mascara[0] == u'>';
    const qsizetype Inicio = Negar ? 1 : 0;
    // A "*" after the last literal ends the match as soon as that literal is matched: the tail's
    // "?" are not checked against the text.
    qsizetype Fim = M;
    bool Aberto = false;
    while (Fim > Inicio && EhCuringa(Mascara[Fim - 1])) {
        Aberto = Aberto || Mascara[Fim - 1] == u'*';
        --Fim;
    }
    if (!Aberto) {
        Fim = M;
    }
    return Casar(Texto, N, Mascara + Inicio, Fim - Inicio, Aberto) != Negar;
}

QStringView Aparar(QStringView S) {
    qsizetype Inicio = 0;
    qsizetype Fim = S.size();
    while (Inicio < Fim && S.at(Inicio) <= u' ') {
        ++Inicio;
    }
    while (Fim > Inicio && S.at(Fim - 1) <= u' ') {
        --Fim;
    }
    return S.sliced(Inicio, Fim - Inicio);
}

}  // namespace

bool Like(const QString& Texto, const QString& Mascara, bool CaseSensitive) {
    if (Mascara.isEmpty()) {
        return false;
    }
    if (CaseSensitive) {
        return Avaliar(reinterpret_cast<const char16_t*>(Texto.utf16()), Texto.size(),
                       reinterpret_cast<const char16_t*>(Mascara.utf16()), Mascara.size());
    }
    TCaracteres T;
    TCaracteres M;
    Maiusculas(Texto, T);
    Maiusculas(Mascara, M);
    return Avaliar(T.constData(), T.size(), M.constData(), M.size());
}

bool LikeLista(const QString& Texto, const QString& Mascaras, QChar Separador, bool CaseSensitive) {
    if (Mascaras.isEmpty()) {
        return false;
    }
    TCaracteres TextoDobrado;
    TCaracteres MascaraDobrada;
    const char16_t* T = reinterpret_cast<const char16_t*>(Texto.utf16());
    if (!CaseSensitive) {
        Maiusculas(Texto, TextoDobrado);
        T = TextoDobrado.constData();
    }
    const QStringView Lista(Mascaras);
    qsizetype Inicio = 0;
    while (Inicio <= Lista.size()) {
        qsizetype Fim = Lista.indexOf(Separador, Inicio);
        if (Fim < 0) {
            Fim = Lista.size();
        }
        const QStringView Mascara = Aparar(Lista.sliced(Inicio, Fim - Inicio));
        if (!Mascara.isEmpty()) {
            const char16_t* M = Mascara.utf16();
            if (!CaseSensitive) {
                Maiusculas(Mascara, MascaraDobrada);
                M = MascaraDobrada.constData();
            }
            if (Avaliar(T, Texto.size(), M, Mascara.size())) {
                return true;
            }
        }
        Inicio = Fim + 1;
    }
    return false;
}

}  // namespace nUtil
