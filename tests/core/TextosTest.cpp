/*
 * Pins down the text, array, list, object and ANSI stream helpers of nUtil and nUtilMini at their
 * edge cases. Table-driven tests print the failing input through Txt. The token helpers belong
 * together: some cut pieces off a text, others move a 1-based position through an unchanged one,
 * and StrToStrArray must yield the same pieces as repeated cutting from the front. Later tests
 * build small ownership trees and field classes to see what is freed and how errors are reworded.
 * The message test swaps a routine shared by the process and has to put it back.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QRandomGenerator>
#include <QString>
#include <string>
#include <vector>

#include "core/nUtil.h"
#include "core/nUtilMini.h"
#include "platform/classes/Component.h"
#include "platform/classes/StringList.h"
#include "platform/classes/TypeInfo.h"
#include "platform/db/Fields.h"
#include "platform/os/UserInteraction.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/TestUtil.h"

namespace {

std::string Txt(const QString& S) {
    return S.toStdString();
}

// Quotes each item so that empty pieces show up in a failure message: an array of "a" and ""
// prints as ['a', ''].
std::string Txt(const TnStringArray& A) {
    std::string R = "[";
    for (qsizetype I = 0; I < A.size(); ++I) {
        R += (I == 0 ? "'" : ", '") + A.at(I).toStdString() + "'";
    }
    return R + "]";
}

// --- Separators and tokens --------------------------------------------------------------------------

TEST(ConcatenarComSeparador, JoinsAndSkipsWholeItemsOnly) {
    struct Case {
        QString s, texto, separador;
        bool semRepetir;
        QString esperado;
    };
    // The no-repeat rows fit a search for the piece with a separator on both sides, inside S
    // wrapped the same way. ";ab;" is missing from ";xab;y;" and so is added, while ";x;ab;y;"
    // contains it.
    const Case cases[] = {
        {"", "a", ";", false, "a"},  // no separator while S is empty
        {"a", "b", ";", false, "a;b"},
        {"x", "", ";", false, "x;"},  // an empty piece still adds the separator
        {"", "", ";", false, ""},
        {"", "", ";", true, ""},                 // ";;" is found in ";;": nothing added
        {"a;b", "A", ";", true, "a;b"},          // found ignoring ASCII case
        {"a;b", "b;c", ";", true, "a;b;b;c"},    // not a whole item of S
        {"xab;y", "ab", ";", true, "xab;y;ab"},  // a tail of an item is no item
        {"x;ab;y", "ab", ";", true, "x;ab;y"},
        {"a;b", "a", ";", false, "a;b;a"},         // without the flag repeats are kept
        {"ação", "AÇÃO", ";", true, "ação;AÇÃO"},  // only ASCII letters fold
        {"k1{__Separador__}k2", "K2", "{__Separador__}", true, "k1{__Separador__}k2"},
        {"k1", "k2", "{__Separador__}", false, "k1{__Separador__}k2"},
    };
    for (const Case& c : cases) {
        // The routine edits its first argument in place, so it gets a copy and the row stays
        // intact for the failure message.
        QString s = c.s;
        nUtil::ConcatenarComSeparador(s, c.texto, c.separador, c.semRepetir);
        EXPECT_EQ(s, c.esperado) << Txt(c.s) << " + " << Txt(c.texto) << " no-repeat " << c.semRepetir;
    }
}

TEST(ConcatenarSeNaoVazio, WrapsOnlyNonEmptyValues) {
    EXPECT_EQ(nUtil::ConcatenarSeNaoVazio("(", "x", ")"), "(x)");
    EXPECT_EQ(nUtil::ConcatenarSeNaoVazio("(", "", ")"), "");
    // A blank counts as content: the value is tested for emptiness without trimming.
    EXPECT_EQ(nUtil::ConcatenarSeNaoVazio("", " ", ""), " ");
}

TEST(RetirarToken, CutsTheFirstTokenAndItsSeparator) {
    struct Case {
        QString s, separador, token, resto;
    };
    const Case cases[] = {
        {"a;b;c", ";", "a", "b;c"},
        {"abc", ";", "abc", ""},   // no separator: all of it
        {";abc", ";", "", "abc"},  // leading separator: empty token
        {"abc;", ";", "abc", ""},
        {"", ";", "", ""},
        {"a;b", "", "a;b", ""},  // an empty separator never matches
        {"k1{__Separador__}k2", "{__Separador__}", "k1", "k2"},
        {"a;;;b", ";;", "a", ";b"},  // the first occurrence wins
    };
    for (const Case& c : cases) {
        QString s = c.s;
        // Reading the first token and cutting it off must agree; the reading call works on the
        // untouched row, the cutting call on the copy.
        EXPECT_EQ(nUtil::PegarPrimeiroToken(c.s, c.separador), c.token) << Txt(c.s);
        EXPECT_EQ(nUtil::RetirarToken(s, c.separador), c.token) << Txt(c.s);
        // "abc" and "abc;" both leave an empty rest, so afterwards a caller cannot tell whether a
        // separator ended the text.
        EXPECT_EQ(s, c.resto) << Txt(c.s);
    }
}

TEST(PegarTokenNaPosicao, WalksForwardPastEachSeparator) {
    const QString s = "ab;;cd;";
    Integer posicao = 1;
    // Positions count from 1 and each step lands just past a separator. In "ab;;cd;" the
    // separators stand at 3, 4 and 7, which gives 4, 5 and 8. Position 8 is the length plus one,
    // where further calls return nothing and stay.
    const std::vector<std::pair<QString, Integer>> passos = {{"ab", 4}, {"", 5}, {"cd", 8}, {"", 8}};
    for (const auto& [token, depois] : passos) {
        EXPECT_EQ(nUtilMini::PegarTokenNaPosicao(s, posicao, ";"), token);
        EXPECT_EQ(posicao, depois);
    }
    Integer longe = 50;  // past the end: nothing, and the position goes to the end
    EXPECT_EQ(nUtilMini::PegarTokenNaPosicao(s, longe, ";"), "");
    EXPECT_EQ(longe, 8);
    Integer multi = 1;
    EXPECT_EQ(nUtilMini::PegarTokenNaPosicao("a::b", multi, "::"), "a");
    // The whole separator is skipped: it starts at 2 and is two characters long, so the next token
    // starts at 4.
    EXPECT_EQ(multi, 4);
}

TEST(RetirarUltimoToken, CutsTheLastTokenAndItsSeparator) {
    struct Case {
        QString s, separador, token, resto;
    };
    // Mirror image of the cut from the front: here a trailing separator does yield an empty token,
    // while a leading one vanishes, since ";abc" and "abc" both leave an empty rest.
    const Case cases[] = {
        {"a;b;c", ";", "c", "a;b"},
        {"a;b;", ";", "", "a;b"},  // a separator that ends S gives an empty token
        {"abc", ";", "abc", ""},
        {";abc", ";", "abc", ""},
        {"", ";", "", ""},
        {"a.b", "", "a.b", ""},
        {"x{__Separador__}y{__Separador__}z", "{__Separador__}", "z", "x{__Separador__}y"},
    };
    for (const Case& c : cases) {
        QString s = c.s;
        EXPECT_EQ(nUtil::RetirarUltimoToken(s, c.separador), c.token) << Txt(c.s);
        EXPECT_EQ(s, c.resto) << Txt(c.s);
    }
}

TEST(PegarUltimoTokenNaPosicao, WalksBackwardBeforeEachSeparator) {
    const QString s = "a;bc;;d";
    Integer posicao = s.size();
    // The position names the last character still to be read, and each step moves it to just
    // before a separator. In "a;bc;;d" the separators stand at 2, 5 and 6, so it goes from 7 to 5,
    // 4, 1 and finally 0, where it stays.
    const std::vector<std::pair<QString, Integer>> passos = {{"d", 5}, {"", 4}, {"bc", 1}, {"a", 0}, {"", 0}};
    for (const auto& [token, depois] : passos) {
        EXPECT_EQ(nUtil::PegarUltimoTokenNaPosicao(s, posicao, ";"), token);
        EXPECT_EQ(posicao, depois);
    }
    Integer meio = 3;  // only up to the position: "b" of "bc"
    EXPECT_EQ(nUtil::PegarUltimoTokenNaPosicao(s, meio, ";"), "b");
    EXPECT_EQ(meio, 1);
}

TEST(LastPos, GivesTheLengthWhenAbsent) {
    struct Case {
        QString sub, texto;
        Integer esperado;
    };
    // The result alone does not say whether the text was found: "c" really stands at 3 in "abc",
    // and the absent "x" gives 3 as well. An empty search text gives the length plus one.
    const Case cases[] = {
        {"x", "abc", 3},  // absent: the length, not 0
        {"c", "abc", 3}, {"", "abc", 4},     {"ab", "abab", 3},
        {"a", "", 0},    {"abcd", "abc", 3}, {"B", "abc", 3},  // exact comparison
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nUtil::LastPos(c.sub, c.texto), c.esperado) << Txt(c.sub) << " in " << Txt(c.texto);
    }
}

TEST(LastPosEx, LooksOnlyAtOccurrencesStartingUpToStart) {
    struct Case {
        QString sub, texto;
        Integer inicio, esperado;
    };
    // What counts is where an occurrence starts, not where it ends: "ab" at 3 is accepted from
    // start 3 although it reaches 4. With no match the start comes back, so 1 for "b" in "abab"
    // from 1 means none, as the first "b" is at 2. A start of 9 lies past the text and still finds
    // the last "a" at 3.
    const Case cases[] = {
        {"a", "abab", 4, 3},  {"a", "abab", 2, 1},
        {"a", "abab", 3, 3},                        // an occurrence starting at the start counts
        {"ab", "abab", 3, 3}, {"b", "abab", 1, 1},  // none: the start itself
        {"x", "abc", 3, 3},                         // start = length behaves as LastPos
        {"a", "", 5, 0},                            // empty text
        {"a", "abab", 0, 0},  {"a", "abab", 9, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nUtil::LastPosEx(c.sub, c.texto, c.inicio), c.esperado)
            << Txt(c.sub) << " in " << Txt(c.texto) << " from " << c.inicio;
    }
}

TEST(StrToStrArray, KeepsEmptyPiecesButNoTrailingOne) {
    struct Case {
        QString texto, separador;
        TnStringArray esperado;
    };
    // Each separator closes one piece, and what follows the last separator counts only if it is
    // not empty. So ";" gives one empty piece, ";;" gives two, and "a;b;" gives just "a" and "b".
    // An empty separator leaves the text in one piece.
    const Case cases[] = {
        {"a;;b", ";", {"a", "", "b"}},
        {";a", ";", {"", "a"}},
        {"a;b;", ";", {"a", "b"}},
        {";", ";", {""}},
        {";;", ";", {"", ""}},
        {"", ";", {}},
        {"abc", ";", {"abc"}},
        {"a{__Separador__}b", "{__Separador__}", {"a", "b"}},
        {"a;b", "{__Separador__}", {"a;b"}},
        {"a b", "", {"a b"}},
        {"x|y|", "|", {"x", "y"}},
    };
    for (const Case& c : cases) {
        const TnStringArray partes = nUtil::StrToStrArray(c.texto, c.separador);
        EXPECT_EQ(partes, c.esperado) << Txt(c.texto) << " gave " << Txt(partes);
    }
}

// The pieces are those of repeated RetirarToken, on every text of a small alphabet.
TEST(StrToStrArray, MatchesRepeatedRetirarToken) {
    // The fixed seed produces the same texts on each run, so a failure can be repeated.
    QRandomGenerator gerador(20240320);
    // Two of the four characters also make up the separators, so partial and overlapping matches
    // such as ";;;" turn up often.
    const QString letras = "a;:b";
    for (int n = 0; n < 2000; ++n) {
        QString texto;
        // Lengths run from 0 to 8, so the empty text is covered as well.
        const int tamanho = static_cast<int>(gerador.bounded(9));
        for (int i = 0; i < tamanho; ++i) {
            texto += letras.at(static_cast<int>(gerador.bounded(letras.size())));
        }
        for (const QString& separador : {QString(";"), QString(";:"), QString(";;")}) {
            TnStringArray esperado;
            QString resto = texto;
            // Stopping at an empty rest is what drops the trailing empty piece: "a;" yields "a",
            // leaves nothing, and the loop ends. It does end, because each call removes at least a
            // separator or takes the whole text.
            while (!resto.isEmpty()) {
                esperado.append(nUtil::RetirarToken(resto, separador));
            }
            EXPECT_EQ(nUtil::StrToStrArray(texto, separador), esperado)
                << Txt(texto) << " by " << Txt(separador);
        }
    }
}

TEST(StrToIntArray, ConvertsEveryPiece) {
    // The "$" prefix marks a hexadecimal number, hence 16 for "$10".
    EXPECT_EQ(nUtil::StrToIntArray("1;-2;$10", ";"), (TnIntegerArray{1, -2, 16}));
    EXPECT_EQ(nUtil::StrToIntArray("7;", ";"), (TnIntegerArray{7}));
    EXPECT_TRUE(nUtil::StrToIntArray("", ";").isEmpty());
}

TEST(StrToIntArray, RaisesTheConversionErrorForABadPiece) {
    // An empty piece is an error rather than a zero, and a fraction is refused rather than cut to
    // 1.
    for (const QString& texto : {QString("1;;2"), QString(";1"), QString("1;x"), QString("1.5")}) {
        EXPECT_THROW(nUtil::StrToIntArray(texto, ";"), EConvertError) << Txt(texto);
    }
}

TEST(JuntarTexto, JoinsWithTheSeparator) {
    // The short form joins with ";". Empty items keep their place, which is why two separators
    // meet here.
    EXPECT_EQ(nUtil::JuntarTexto({"a", "", "b"}), "a;;b");
    EXPECT_EQ(nUtil::JuntarTexto({}), "");
    EXPECT_EQ(nUtil::JuntarTextoSeparador({"a", "b"}, "{__Separador__}"), "a{__Separador__}b");
    EXPECT_EQ(nUtil::JuntarTextoSeparador({"a"}, "|"), "a");
    EXPECT_EQ(nUtil::JuntarTextoSeparador({}, "|"), "");
}

TEST(PegarTextoEntre, TakesTheTextBetweenMarksIgnoringCase) {
    struct Case {
        QString texto, inicio, fim, esperado;
    };
    // A missing mark and an empty stretch between marks both give an empty text, so the result
    // does not tell them apart.
    const Case cases[] = {
        {"Valor: [10] fim", "[", "]", "10"},
        {"a ] b [ c", "[", "]", ""},  // the end mark only occurs before the start mark
        {"<B>negrito</b>", "<b>", "</B>", "negrito"},
        {"[a][b]", "[", "]", "a"},  // the first of each
        {"[]", "[", "]", ""},
        {"sem marcas", "[", "]", ""},
        {"[aberto", "[", "]", ""},
        {"xINICIOmeioFIMx", "inicio", "fim", "meio"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nUtil::PegarTextoEntre(c.texto, c.inicio, c.fim), c.esperado) << Txt(c.texto);
    }
}

// --- Arrays and lists -------------------------------------------------------------------------------

TEST(TextoEmArray, ComparesIgnoringAsciiCase) {
    const TnStringArray itens = {"Alfa", "beta", "ção"};
    EXPECT_TRUE(nUtil::TextoEmArray("ALFA", itens));
    EXPECT_TRUE(nUtil::TextoEmStrArray("Beta", itens));
    EXPECT_FALSE(nUtil::TextoEmArray("ÇÃO", itens));  // not an ASCII letter
    // Whole items are compared; the beginning of one is not enough.
    EXPECT_FALSE(nUtil::TextoEmArray("alf", itens));
    EXPECT_FALSE(nUtil::TextoEmArray("", {}));
    EXPECT_TRUE(nUtil::AlgumTextoEmArray({"x", "BETA"}, itens));
    EXPECT_FALSE(nUtil::AlgumTextoEmArray({"x", "y"}, itens));
    EXPECT_FALSE(nUtil::AlgumTextoEmArray({}, itens));
}

TEST(IndexOfStrArray, SearchesLinearlyOrByHalves) {
    struct Case {
        QString texto;
        TnStringArray itens;
        bool ignorarCase, ordenado;
        Integer esperado;
    };
    const TnStringArray ordenado = {"a", "c", "e", "g", "i", "k"};
    // Results count from 0. The linear search returns the first of equal items, here 1 for "c".
    // With the last flag set the array must already be in order, since the search halves it: the
    // rows reach both ends, the middle and, with "h", a gap between two neighbours.
    const Case cases[] = {
        {"c", {"b", "c", "c"}, false, false, 1}, {"C", {"b", "c"}, false, false, -1},
        {"C", {"b", "c"}, true, false, 1},       {"x", {}, true, false, -1},
        {"a", ordenado, false, true, 0},         {"k", ordenado, false, true, 5},
        {"g", ordenado, false, true, 3},         {"h", ordenado, false, true, -1},
        {"I", ordenado, true, true, 4},          {"x", {}, false, true, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nUtil::IndexOfStrArray(c.texto, c.itens, c.ignorarCase, c.ordenado), c.esperado)
            << Txt(c.texto) << " in " << Txt(c.itens);
    }
}

TEST(PegarItemArray, GivesEmptyOutsideTheArray) {
    const TnStringArray itens = {"a", "b"};
    EXPECT_EQ(nUtil::PegarItemArray(itens, 0), "a");
    EXPECT_EQ(nUtil::PegarItemArray(itens, 1), "b");
    // Index 2 equals the size and is the first one outside. The empty result looks the same as
    // that of an empty item.
    EXPECT_EQ(nUtil::PegarItemArray(itens, 2), "");
    EXPECT_EQ(nUtil::PegarItemArray(itens, -1), "");
    EXPECT_EQ(nUtil::PegarItemArray({}, 0), "");
    EXPECT_TRUE(nUtil::InteiroEmArray(3, {1, 3}));
    EXPECT_FALSE(nUtil::InteiroEmArray(2, {1, 3}));
    EXPECT_FALSE(nUtil::InteiroEmArray(0, {}));
}

TEST(AddUnico, FollowsTheListsOwnRules) {
    TStringList lista;
    EXPECT_EQ(nUtil::AddUnico(&lista, "b"), 0);
    EXPECT_EQ(nUtil::AddUnico(&lista, "a"), 1);
    EXPECT_EQ(nUtil::AddUnico(&lista, "B"), 0);  // the list ignores case by default
    EXPECT_EQ(lista.Count(), 2);

    TStringList ordenada;
    ordenada.SetSorted(true);
    ordenada.SetCaseSensitive(true);
    // The returned index is where the item stands at that moment. "c" goes in at 0 and pushes "m"
    // to 1, "M" lands at 2, and asking for "m" again finds it at 1. An index kept from an earlier
    // call may therefore be out of date.
    EXPECT_EQ(nUtil::AddUnico(&ordenada, "m"), 0);
    EXPECT_EQ(nUtil::AddUnico(&ordenada, "c"), 0);  // its place in the sorted list
    EXPECT_EQ(nUtil::AddUnico(&ordenada, "M"), 2);  // case-sensitive: a new item, after "m"
    EXPECT_EQ(nUtil::AddUnico(&ordenada, "m"), 1);
    EXPECT_EQ(ordenada.Count(), 3);
    EXPECT_EQ(nUtil::AddUnico(nullptr, "x"), -1);
}

TEST(IndexOfPrefixo, UnsortedListsFindTheFirstItemIgnoringAsciiCase) {
    TStringList lista;
    for (const QString& s :
         {QString("Beta"), QString("alfa"), QString("ALFAx"), QString(""), QString("ção")}) {
        lista.Add(s);
    }
    struct Case {
        QString prefixo;
        Integer esperado;
    };
    // An empty prefix matches only the empty item at 3, not the first item of the list. "ALFAX"
    // passes over "alfa", which is shorter than the prefix, and matches "ALFAx" at 2.
    const Case cases[] = {{"alf", 1}, {"ALFAX", 2}, {"b", 0}, {"", 3}, {"gama", -1}, {"ÇÃ", -1}, {"ção", 4}};
    for (const Case& c : cases) {
        EXPECT_EQ(nUtil::IndexOfPrefixo(&lista, c.prefixo), c.esperado) << Txt(c.prefixo);
    }
    EXPECT_EQ(nUtil::IndexOfPrefixo(nullptr, "a"), -1);
}

TEST(IndexOfPrefixo, SortedListsSearchByHalves) {
    // "beta" occurs twice so that the two lists below differ: the one accepting duplicates holds
    // seven items, the other six.
    const QStringList itens = {"alfa", "alfb", "alfc", "alfd", "beta", "beta", "gama"};
    TStringList duplicados;
    duplicados.SetDuplicates(dupAccept);
    duplicados.SetSorted(true);
    for (const QString& s : itens) {
        duplicados.Add(s);
    }
    // Accepting duplicates the search runs on to the first item with the prefix.
    EXPECT_EQ(nUtil::IndexOfPrefixo(&duplicados, "alf"), 0);
    // The equal items stand at 4 and 5, and the first of them is expected.
    EXPECT_EQ(nUtil::IndexOfPrefixo(&duplicados, "BETA"), 4);
    EXPECT_EQ(nUtil::IndexOfPrefixo(&duplicados, "g"), 6);
    EXPECT_EQ(nUtil::IndexOfPrefixo(&duplicados, "delta"), -1);
    EXPECT_EQ(nUtil::IndexOfPrefixo(&duplicados, "zz"), -1);

    // Otherwise it stops at the first match of the halving: here the middle one of four.
    TStringList unicos;
    unicos.SetSorted(true);
    for (const QString& s : itens) {
        unicos.Add(s);
    }
    // The second "beta" was not added, so "gama" moves up to 5. The indexes below depend on this
    // count.
    ASSERT_EQ(unicos.Count(), 6);
    // The halving first looks at (0 + 5) / 2 = 2, and "alfc" already has the prefix. The answer
    // thus depends on the size of the list, and callers must not take it for the first match.
    EXPECT_EQ(nUtil::IndexOfPrefixo(&unicos, "alf"), 2);
    EXPECT_EQ(nUtil::IndexOfPrefixo(&unicos, "beta"), 4);
    EXPECT_EQ(nUtil::IndexOfPrefixo(&unicos, "gama"), 5);
    EXPECT_EQ(nUtil::IndexOfPrefixo(&unicos, "b"), 4);
    EXPECT_EQ(nUtil::IndexOfPrefixo(&unicos, "c"), -1);

    TStringList vazia;
    vazia.SetSorted(true);
    EXPECT_EQ(nUtil::IndexOfPrefixo(&vazia, "a"), -1);
}

// --- Character filters ------------------------------------------------------------------------------

TEST(SomenteNumeros, KeepsOnlyTheCharactersOfEachFilter) {
    struct Case {
        const char* filtro;
        QString texto, padrao, esperado;
    };
    // The default is returned only when no character survives the filter. Accented letters are
    // dropped rather than replaced by plain ones, so "Ação" becomes "Ao". The "sinais" filter
    // keeps minus, point and comma but not plus, which is why "+abc" falls back to its default.
    const Case cases[] = {
        {"numeros", "12.345-6", "", "123456"},
        {"numeros", "abc", "0", "0"},
        {"numeros", "", "", ""},
        {"numeros", "١٢3", "", "3"},  // other digits than '0'..'9' go
        {"sinais", "R$ -1.234,56", "", "-1.234,56"},
        {"sinais", "+abc", "x", "x"},
        {"letrasnumeros", "Ação 12-b", "", "Ao12b"},
        {"letras", "Ação 12-b", "", "Aob"},
        {"letras", "123", "vazio", "vazio"},
    };
    for (const Case& c : cases) {
        // Made a std::string so that the comparisons below look at the characters and not at the
        // pointers.
        const std::string filtro = c.filtro;
        QString obtido;
        if (filtro == "numeros") {
            obtido = nUtil::SomenteNumeros(c.texto, c.padrao);
        } else if (filtro == "sinais") {
            obtido = nUtil::SomenteNumerosSinais(c.texto, c.padrao);
        } else {
            // The last argument narrows the filter to letters, which takes the digits out as well.
            obtido = nUtil::SomenteLetrasNumeros(c.texto, c.padrao, filtro == "letras");
        }
        EXPECT_EQ(obtido, c.esperado) << filtro << " " << Txt(c.texto);
    }
    EXPECT_EQ(nUtil::SomenteNumeros("a1"), "1");
}

TEST(RemoverCaracter, RemovesExactMatchesAndCountsCaseAsAsked) {
    // Removal always respects case, so the capital C stays. The counting routine takes a flag
    // instead: in "aAbA" it finds one exact "a", or three when case is ignored.
    EXPECT_EQ(nUtil::RemoverCaracter("a.b.C.c", u'c'), "a.b.C.");
    EXPECT_EQ(nUtil::RemoverCaracter("", u'c'), "");
    EXPECT_EQ(nUtil::ContarCaracter(u'a', "aAbA", true), 1);
    EXPECT_EQ(nUtil::ContarCaracter(u'a', "aAbA", false), 3);
    EXPECT_EQ(nUtil::ContarCaracter(u'ç', "çÇ", false), 1);  // only ASCII letters fold
    EXPECT_EQ(nUtil::ContarCaracter(u';', "", false), 0);
}

// --- Message routine --------------------------------------------------------------------------------

QStringList MensagensRecebidas;
// The routine is installed as a plain function pointer, which cannot carry captured data, so the
// messages are collected in a variable at namespace level.
void GuardarMensagem(const QString& Msg) {
    MensagensRecebidas.append(Msg);
}

TEST(MostrarMensagem, GoesThroughTheInstalledRoutineElseShowMessage) {
    TScriptedInteraction interacao;
    rtl::TInteractionGuard guarda(interacao);
    interacao.ExpectMessage("sem rotina").Answer(mrOk);
    // The first half only makes sense with no routine installed; one left behind by another test
    // would take the message away from the script.
    ASSERT_EQ(nUtilMini::MostrarMensagemProc(), nullptr);
    nUtilMini::MostrarMensagem("sem rotina");

    MensagensRecebidas.clear();
    // Installing a routine returns the one that was there before.
    EXPECT_EQ(nUtilMini::SetMostrarMensagemProc(&GuardarMensagem), nullptr);
    nUtilMini::MostrarMensagem("com rotina");
    // Puts the initial state back for later tests and, through the returned value, proves which
    // routine was active.
    EXPECT_EQ(nUtilMini::SetMostrarMensagemProc(nullptr), &GuardarMensagem);
    EXPECT_EQ(MensagensRecebidas, QStringList{"com rotina"});
    EXPECT_EQ(interacao.Verify(), "");
}

// --- Objects ----------------------------------------------------------------------------------------

// Counts the components freed, to see what a call released.
class TnComponenteContado : public TComponent {
public:
    explicit TnComponenteContado(TComponent* AOwner, QStringList& Liberados, const QString& Nome)
        : TComponent(AOwner), FLiberados(Liberados) {
        SetName(Nome);
    }
    // The name is noted before the base destructor frees the owned components, so an owner appears
    // in the list ahead of what it owns.
    ~TnComponenteContado() override { FLiberados.append(Name()); }

private:
    // Only a reference, so the list has to outlive each component that reports to it.
    QStringList& FLiberados;
};

TEST(HerdaDe, WalksTheParentClasses) {
    EXPECT_TRUE(nUtil::HerdaDe(TStringField::StaticClass(), TField::StaticClass()));
    EXPECT_TRUE(nUtil::HerdaDe(TStringField::StaticClass(), TComponent::StaticClass()));
    // A class counts as its own ancestor, whereas a null on either side gives false.
    EXPECT_TRUE(nUtil::HerdaDe(TField::StaticClass(), TField::StaticClass()));
    EXPECT_FALSE(nUtil::HerdaDe(TComponent::StaticClass(), TField::StaticClass()));
    EXPECT_FALSE(nUtil::HerdaDe(nullptr, TObject::StaticClass()));
    EXPECT_FALSE(nUtil::HerdaDe(TField::StaticClass(), nullptr));
}

TEST(LiberarComDono, FreesTheOwnerAndClearsTheVariable) {
    QStringList liberados;
    // The form owns the frame and the button, and the frame owns the edit. Freeing through the
    // edit therefore takes two levels, while freeing through the button takes the form.
    auto* form = new TnComponenteContado(nullptr, liberados, "frmCadastro");
    auto* frame = new TnComponenteContado(form, liberados, "fraDados");
    new TnComponenteContado(form, liberados, "btnOk");
    TComponent* campo = new TnComponenteContado(frame, liberados, "edtNome");

    // The owner of the component goes (the frame), not the root: the form stays.
    nUtil::LiberarComDono(campo);
    EXPECT_EQ(campo, nullptr);
    EXPECT_EQ(liberados, (QStringList{"fraDados", "edtNome"}));
    // Must hold before the first remaining component is fetched below; that one is the button.
    ASSERT_EQ(form->ComponentCount(), 1);

    liberados.clear();
    TnComponenteContado* botao = static_cast<TnComponenteContado*>(form->Components(0));
    nUtil::LiberarComDono(botao);
    EXPECT_EQ(botao, nullptr);
    EXPECT_EQ(liberados, (QStringList{"frmCadastro", "btnOk"}));

    liberados.clear();
    TComponent* sozinho = new TnComponenteContado(nullptr, liberados, "sozinho");
    nUtil::LiberarComDono(sozinho);  // no owner: the component itself
    EXPECT_EQ(sozinho, nullptr);
    EXPECT_EQ(liberados, QStringList{"sozinho"});

    TComponent* nada = nullptr;
    nUtil::LiberarComDono(nada);
    EXPECT_EQ(nada, nullptr);
    TStringList lista;
    // The list lives on the stack, so an attempt to free it through this pointer would be an
    // error.
    TObject* naoComponente = &lista;  // no component: left untouched
    nUtil::LiberarComDono(naoComponente);
    EXPECT_EQ(naoComponente, &lista);
}

// A field class with the framework's published "Definicao".
class TnCampoComDefinicao : public TStringField {
    TARNEX_CLASS(TnCampoComDefinicao, TStringField)
public:
    using TStringField::TStringField;
    TComponent* Definicao = nullptr;
};
// Registers the member under the name by which PegarDefinicao looks it up, so the spelling has to
// match.
TARNEX_IMPLEMENT_CLASS(TnCampoComDefinicao) {
    P.Component("Definicao", &TnCampoComDefinicao::Definicao);
}

// A field whose definition cannot be read, to see the class of the error kept.
class TnCampoDefinicaoComErro : public TIntegerField {
    TARNEX_CLASS(TnCampoDefinicaoComErro, TIntegerField)
public:
    using TIntegerField::TIntegerField;
    TComponent* Definicao() const { throw EDatabaseError("definição corrompida"); }
};
// Published through a getter method instead of a data member, so that reading the property runs
// the code that throws.
TARNEX_IMPLEMENT_CLASS(TnCampoDefinicaoComErro) {
    P.Component("Definicao", &TnCampoDefinicaoComErro::Definicao);
}

TEST(PegarDefinicao, ReadsThePublishedProperty) {
    TnCampoComDefinicao campo;
    // A property that exists but holds null is no error and gives null, as does a null field
    // further down. Only a missing property raises, as the next test shows.
    EXPECT_EQ(nUtil::PegarDefinicao(&campo), nullptr);
    TComponent definicao;
    campo.Definicao = &definicao;
    EXPECT_EQ(nUtil::PegarDefinicao(&campo), &definicao);
    EXPECT_EQ(nUtil::PegarDefinicao(nullptr), nullptr);
}

TEST(PegarDefinicao, RaisesAgainNamingTheFieldAndItsOwners) {
    TComponent form;
    form.SetName("frmClientes");
    // The owner chain is what the message has to report. The form also frees the module and the
    // field when it goes out of scope, so nothing is deleted by hand.
    auto* modulo = new TComponent(&form);
    modulo->SetName("dmClientes");
    auto* campo = new TStringField(modulo);
    campo->SetFieldName("NOME");
    try {
        nUtil::PegarDefinicao(campo);
        // Without this line a call that raises nothing would let the test pass unnoticed.
        FAIL() << "no error";
    } catch (const EPropertyError& E) {
        // The text starts with the name, class and type of the field, goes on with the owners from
        // the nearest outwards, and ends with the original message.
        EXPECT_EQ(
            E.Message(),
            "Campo: NOME: TStringField ftString\r\ndmClientes: TComponent\r\nfrmClientes: TComponent\r\n"
            "Propriedade Definicao não existe");
    }

    TnCampoDefinicaoComErro semDono;
    semDono.SetFieldName("CODIGO");
    try {
        nUtil::PegarDefinicao(&semDono);
        FAIL() << "no error";
    } catch (const EDatabaseError& E) {
        // The handler would also catch a descendant, so the class name is compared to show that
        // the original class survives the second raise.
        EXPECT_STREQ(E.ClassName(), "EDatabaseError");
        EXPECT_EQ(E.Message(), "Campo: CODIGO: TnCampoDefinicaoComErro ftInteger\r\ndefinição corrompida");
    }
}

// --- ANSI text stream -------------------------------------------------------------------------------

TEST(TnFileStreamNotUnicode, WritesOneBytePerCharacterAndReadsItBack) {
    const QString nome = testutil::TempPath("ansi.txt");
    {
        TnFileStreamNotUnicode arquivo(nome, fmCreate);
        // One byte for each character: the four letters would take six bytes in UTF-8. The
        // enclosing block closes the file before it is read back.
        EXPECT_EQ(arquivo.Write(QStringLiteral("Ação")), 4);
    }
    EXPECT_EQ(testutil::ReadAll(nome), QByteArray("\x41\xE7\xE3\x6F"));

    TnFileStreamNotUnicode leitura(nome, fmOpenRead | fmShareDenyWrite);
    QString texto;
    EXPECT_EQ(leitura.Read(texto, leitura.Size()), 4);
    EXPECT_EQ(texto, QStringLiteral("Ação"));
    // At the end of the file the text is emptied, so the earlier content does not linger in the
    // variable.
    EXPECT_EQ(leitura.Read(texto, 10), 0);  // at the end: nothing
    EXPECT_EQ(texto, "");
}

TEST(TnFileStreamNotUnicode, TextAndByteOverloads) {
    const QString nome = testutil::TempPath("ansi2.txt");
    {
        TnFileStreamNotUnicode arquivo(nome, fmCreate);
        // The count is in characters. The euro sign becomes the single byte 80, so two characters
        // give two bytes.
        EXPECT_EQ(arquivo.Write(QStringLiteral("€uro"), 2), 2);  // only the first 2 characters
        EXPECT_EQ(arquivo.Write(QStringLiteral("✓")), 1);        // outside the page: '?'
        EXPECT_EQ(arquivo.Write(QByteArray("\xC3\xA7", 2)), 2);  // bytes go unchanged
        EXPECT_EQ(arquivo.Write(QStringLiteral("ab"), 10), 2);   // no more than the text
    }
    // The writes add up to 2 + 1 + 2 + 2 = 7 bytes. The literal is split because the hex escape
    // would otherwise take in the letters after A7.
    EXPECT_EQ(testutil::ReadAll(nome), QByteArray("\x80u?\xC3\xA7"
                                                  "ab"));

    TnFileStreamNotUnicode leitura(nome, fmOpenRead);
    QByteArray bytes;
    // Three of the seven bytes go out here undecoded, which leaves the four that the text overload
    // reads next.
    EXPECT_EQ(leitura.Read(bytes, 3), 3);
    EXPECT_EQ(bytes, QByteArray("\x80u?"));
    QString resto;
    EXPECT_EQ(leitura.Read(resto, 1000000), 4);  // a count past the end reads what is there
    // The bytes C3 and A7 were written raw as the UTF-8 form of one letter; read as text they
    // become two characters, one for each byte.
    EXPECT_EQ(resto, QStringLiteral("Ã§ab"));
    // A negative count reads nothing and does not mean the rest of the file.
    EXPECT_EQ(leitura.Read(resto, -1), 0);
}

TEST(TnFileStreamNotUnicode, MissingFileRaisesTheFileStreamError) {
    // Opening for reading does not create the file, so the constructor itself raises.
    EXPECT_THROW(TnFileStreamNotUnicode(testutil::TempPath("nao-existe.txt"), fmOpenRead), EFOpenError);
}

}  // namespace
