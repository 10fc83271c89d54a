#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QVector>
#include <string>

#include "core/nUtil.h"
#include "platform/rtl/StrUtils.h"
#include "tests/support/TestUtil.h"

namespace {

std::string Txt(const QString& S) {
    return "'" + S.toStdString() + "'";
}

// The matcher as the framework first described it, step by step: a backtracking stack of
// (mask position, text positions to resume from), retried until it is empty. Exponential in the
// number of stars; only for small texts and masks.
struct TEstadoReferencia {
    int i = 0;
    QVector<int> c;
};

bool LikeReferencia(QString Texto, QString Mascara, bool CaseSensitive) {
    if (Mascara.isEmpty()) {
        return false;
    }
    if (!CaseSensitive) {
        Texto = rtl::AnsiUpperCase(Texto);
        Mascara = rtl::AnsiUpperCase(Mascara);
    }
    const int n = static_cast<int>(Texto.size());
    const int m = static_cast<int>(Mascara.size());
    const auto T = [&](int p) { return Texto.at(p - 1); };
    int i = 1;
    int j = 1;
    int q = 0;
    bool Estrela = false;
    bool Negar = false;
    QVector<TEstadoReferencia> Pilha;
    const auto Voltar = [&]() -> bool {
        if (Pilha.isEmpty()) {
            return false;
        }
        TEstadoReferencia& Topo = Pilha.last();
        j = Topo.i;
        i = Topo.c.last();
        Topo.c.removeLast();
        if (Topo.c.isEmpty()) {
            Pilha.removeLast();
        }
        q = 0;
        Estrela = true;
        return true;
    };
    const auto Registrar = [&](int Posicao, int Texto_) {
        for (qsizetype k = Pilha.size() - 1; k >= 0; --k) {
            if (Pilha[k].i == Posicao) {
                Pilha[k].c.append(Texto_);
                return;
            }
        }
        Pilha.append(TEstadoReferencia{Posicao, {Texto_}});
    };
    bool Casou = false;
    for (;;) {
        bool Falhou = false;
        while (j <= m) {
            const QChar c = Mascara.at(j - 1);
            if (c == u'*') {
                Estrela = true;
                ++j;
            } else if (c == u'?') {
                ++q;
                ++j;
            } else if (c == u'>' && j == 1) {
                Negar = true;
                ++j;
            } else {
                i += q;
                if (i > n) {
                    Falhou = true;
                    break;
                }
                if (Estrela) {
                    while (i <= n && T(i) != c) {
                        ++i;
                    }
                    if (i > n) {
                        if (!Voltar()) {
                            Falhou = true;
                            break;
                        }
                        continue;
                    }
                } else if (T(i) != c) {
                    if (!Voltar()) {
                        Falhou = true;
                        break;
                    }
                    continue;
                }
                ++i;
                q = 0;
                if (Estrela) {
                    Registrar(j, i);
                }
                Estrela = false;
                ++j;
            }
        }
        if (Falhou) {
            break;
        }
        i += q;
        if (i == n + 1 || Estrela) {
            Casou = true;
            break;
        }
        if (!Voltar()) {
            break;
        }
    }
    return Casou != Negar;
}

// Every text of length 0 .. MaxTamanho over Alfabeto.
QStringList Todos(const QString& Alfabeto, int MaxTamanho) {
    QStringList Resultado{QString()};
    QStringList Ultimos{QString()};
    for (int Tamanho = 1; Tamanho <= MaxTamanho; ++Tamanho) {
        QStringList Novos;
        for (const QString& S : Ultimos) {
            for (const QChar C : Alfabeto) {
                Novos.append(S + C);
            }
        }
        Resultado += Novos;
        Ultimos = Novos;
    }
    return Resultado;
}

QString Aleatorio(QRandomGenerator& Gerador, const QString& Alfabeto, int MaxTamanho) {
    const int Tamanho = Gerador.bounded(MaxTamanho + 1);
    QString S;
    for (int k = 0; k < Tamanho; ++k) {
        S += Alfabeto.at(Gerador.bounded(static_cast<int>(Alfabeto.size())));
    }
    return S;
}

TEST(Like, MatchesTheFrameworksCases) {
    struct Case {
        QString texto, mascara;
        bool caseSensitive;
        bool esperado;
    };
    const Case cases[] = {
        {"ABC", "A*C", false, true},
        {"ABC", "A?C", false, true},
        {"ABC", "a*", false, true},  // case ignored without the flag
        {"ABC", "a*", true, false},
        {"ABC", "*", false, true},
        {"AB", "A?C", false, false},
        {"banana", "*na", false, true},  // the first "n" after the star is retried further right
        {"banana", "*nx", false, false},
        {"XYZ", ">A*", false, true},  // negation
        {"ABC", ">A*", false, false},
        {"", "*", false, true},
        {"", "", false, false},  // an empty mask never matches
        {"ABC", "", false, false},
        {"ABC", "", true, false},
        {"A", "A??*", false, true},  // the tail's "?" before a star are not checked
        {"A", "A*??", false, true},
        {"", "?*", false, true},
        {"", "*?", false, true},
        {"", "?", false, false},
        {"AB", "A?", false, true},
        {"A", "A?", false, false},  // without a trailing star the "?" must find characters
        {"ABC", "A?", false, false},
        {"A>B", "A>B", false, true},  // ">" further on is a literal
        {">B", ">>B", false, false},  // ">" first negates; the second one is a literal
        {"XB", ">>B", false, true},
        {"", ">", false, false},  // negated "": the empty text matches the empty rest
        {"X", ">", false, true},
        {"ação", "AÇÃO", false, true},  // locale upper case: accented letters too
        {"ação", "AÇÃO", true, false},
        {"REL001", "REL*", true, true},
        {"XCADA01Y", "*CAD?01*", true, true},
        {"XCAD01Y", "*CAD?01*", true, false},
        {"a*b", "a\\*b", false, false},  // no escape character
        {"abcabd", "*ab?", false, true},
        {"mississippi", "m*iss*ppi", false, true},
        {"mississippi", "m*iss*ppx", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nUtil::Like(c.texto, c.mascara, c.caseSensitive), c.esperado)
            << Txt(c.texto) << " like " << Txt(c.mascara) << " case-sensitive " << c.caseSensitive;
    }
}

TEST(Like, LeavesItsArgumentsUntouched) {
    const QString Texto = QStringLiteral("relatório");
    const QString Mascara = QStringLiteral("REL*");
    EXPECT_TRUE(nUtil::Like(Texto, Mascara));
    EXPECT_EQ(Texto, QStringLiteral("relatório"));
    EXPECT_EQ(Mascara, QStringLiteral("REL*"));
}

// The masks that blow up a backtracking matcher give the same answers, in one pass.
TEST(Like, AnswersManyStarMasksOverLongTexts) {
    const QString Aes(5000, u'a');
    struct Case {
        QString texto, mascara;
        bool esperado;
    };
    const Case cases[] = {
        {Aes, "*a*a*a*a*a*b", false},
        {Aes + "b", "*a*a*a*a*a*b", true},
        {Aes, "*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b*", false},
        {Aes, ">*a*a*a*a*a*b", true},
        {Aes, "*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?b", false},
        {Aes + "b", QString("*a").repeated(200) + "*b", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nUtil::Like(c.texto, c.mascara, true), c.esperado) << Txt(c.mascara);
    }
}

// Every text up to 7 characters against every mask up to 6 characters, over a small alphabet.
TEST(Like, AgreesWithTheBacktrackingMatcherOnAllSmallCases) {
    const QStringList Textos = Todos(QStringLiteral("ab"), 7);
    const QStringList Mascaras = Todos(QStringLiteral("ab*?>"), 6);
    int Diferencas = 0;
    for (const QString& Mascara : Mascaras) {
        for (const QString& Texto : Textos) {
            const bool Esperado = LikeReferencia(Texto, Mascara, true);
            if (nUtil::Like(Texto, Mascara, true) != Esperado && ++Diferencas <= 10) {
                ADD_FAILURE() << Txt(Texto) << " like " << Txt(Mascara) << " should be " << Esperado;
            }
        }
    }
    EXPECT_EQ(Diferencas, 0);
}

// Longer random texts and masks, with and without the case-sensitive flag.
TEST(Like, AgreesWithTheBacktrackingMatcherOnRandomCases) {
    QRandomGenerator Gerador(20261221);
    int Diferencas = 0;
    for (int k = 0; k < 200000; ++k) {
        const bool CaseSensitive = k % 2 == 0;
        const QString Texto = Aleatorio(Gerador, QStringLiteral("abAéÉ"), 12);
        const QString Mascara = Aleatorio(Gerador, QStringLiteral("aAbé**?>"), 9);
        const bool Esperado = LikeReferencia(Texto, Mascara, CaseSensitive);
        if (nUtil::Like(Texto, Mascara, CaseSensitive) != Esperado && ++Diferencas <= 10) {
            ADD_FAILURE() << Txt(Texto) << " like " << Txt(Mascara) << " case-sensitive " << CaseSensitive
                          << " should be " << Esperado;
        }
    }
    EXPECT_EQ(Diferencas, 0);
}

// Without the flag the answer is the one for both texts upper-cased by rtl::AnsiUpperCase, for
// characters whose case mappings are unusual too (ß, ÿ, ı, ǅ, final sigma, a letter outside the
// basic plane, a lone surrogate).
TEST(Like, IgnoresCaseExactlyAsTheLocaleUpperCase) {
    const QString Alfabeto = QStringLiteral("aAßÿŸıIǅǆςΣ") + QString::fromUcs4(U"\U00010428\U00010400") +
                             QChar(0xD801) + QStringLiteral("*?");
    QRandomGenerator Gerador(117);
    for (int k = 0; k < 20000; ++k) {
        const QString Texto = Aleatorio(Gerador, Alfabeto, 8);
        const QString Mascara = Aleatorio(Gerador, Alfabeto, 6);
        ASSERT_EQ(nUtil::Like(Texto, Mascara),
                  nUtil::Like(rtl::AnsiUpperCase(Texto), rtl::AnsiUpperCase(Mascara), true))
            << Txt(Texto) << " like " << Txt(Mascara);
    }
}

TEST(LikeLista, MatchesAnyTrimmedMaskOfTheList) {
    struct Case {
        QString texto, mascaras;
        QChar separador;
        bool caseSensitive;
        bool esperado;
    };
    const Case cases[] = {
        {"REL001", "CAD*; REL*", u';', false, true},  // the second mask is trimmed
        {"REL001", "CAD*; MOV*", u';', false, false},
        {"REL001", "", u';', false, false},  // an empty list
        {"", "", u';', false, false},
        {"", ";*", u';', false, true},    // the empty mask never matches; "*" does
        {"", " ; ", u';', false, false},  // masks empty after trimming
        {"rel001", "CAD*|REL*", u'|', false, true},
        {"rel001", "CAD*|REL*", u'|', true, false},
        {"REL001", "CAD*;REL*", u'|', false, false},  // one mask "CAD*;REL*"
        {"XYZ", ">A*", u';', false, true},
        {"ABC", ">A*;>B*", u';', false, true},      // each mask negated on its own
        {"REL001", "\tREL*\t", u';', false, true},  // every character up to the blank is trimmed
        {"ab", "a b", u' ', false, false},
        {"a", "x b a", u' ', false, true},
        {"a", "xa", u'x', false, true},  // the list is cut at the separator as given
        {"a", "Xa", u'x', false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nUtil::LikeLista(c.texto, c.mascaras, c.separador, c.caseSensitive), c.esperado)
            << Txt(c.texto) << " in " << Txt(c.mascaras) << " separator " << Txt(QString(c.separador));
    }
}

TEST(LikeLista, AgreesWithLikeOverEachMask) {
    QRandomGenerator Gerador(1117);
    for (int k = 0; k < 20000; ++k) {
        const QString Texto = Aleatorio(Gerador, QStringLiteral("abA"), 6);
        const QString Lista = Aleatorio(Gerador, QStringLiteral("aAb*?> ;;"), 14);
        bool Esperado = false;
        for (const QString& Item : Lista.split(u';')) {
            Esperado = Esperado || LikeReferencia(Texto, rtl::Trim(Item), false);
        }
        ASSERT_EQ(nUtil::LikeLista(Texto, Lista, u';'), Esperado) << Txt(Texto) << " in " << Txt(Lista);
    }
}

}  // namespace
