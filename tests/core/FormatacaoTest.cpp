#include <gtest/gtest.h>

#include <QString>
#include <string>

#include "core/nUtil.h"
#include "core/nUtilMini.h"
#include "tests/support/TestUtil.h"

namespace {

std::string Txt(const QString& S) {
    QString Visivel = S;
    Visivel.replace(u'\r', QStringLiteral("<CR>")).replace(u'\n', QStringLiteral("<LF>"));
    return "'" + Visivel.toStdString() + "'";
}

std::string Txt(const TnStringArray& A) {
    std::string R = "[";
    for (qsizetype I = 0; I < A.size(); ++I) {
        R += (I == 0 ? "" : ", ") + Txt(A.at(I));
    }
    return R + "]";
}

// --- Filling ----------------------------------------------------------------------------------------

TEST(PreencherTexto, CutsOrFillsToTheExactLength) {
    struct Case {
        QString preenchimento, texto;
        Integer tamanho, alinhamento;
        QString esperado;
    };
    const Case cases[] = {
        {"*", "abc", 6, 0, "abc***"},  {"*", "abc", 6, 1, "***abc"},
        {"*", "abc", 6, 2, "**abc*"},  // alternately, starting at the start
        {"-", "ab", 7, 2, "---ab--"},  {"-", "ab", 3, 2, "-ab"},
        {"*", "abcdef", 3, 2, "bcd"},  // from (6 - 3) div 2 + 1
        {"*", "abcdefg", 3, 2, "cde"}, {"*", "abcdefg", 6, 2, "abcdef"},
        {"*", "abcdef", 3, 0, "abc"},  {"*", "abcdef", 3, 1, "def"},
        {"*", "abc", 3, 1, "abc"},     {"*", "abc", 0, 0, ""},
        {"*", "abc", -1, 1, "abc"},                               // a negative length leaves the text
        {"*", "", 2, 1, "**"},         {"xy", "a", 3, 0, "axx"},  // only the first fill character
        {"", "a", 3, 1, "  a"},                                   // no fill character: blanks
        {"*", "abc", 5, 7, "abc**"},                              // an unknown alignment acts as 0
        {"*", "abcdef", 2, 7, "ab"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nUtil::PreencherTexto(c.preenchimento, c.texto, c.tamanho, c.alinhamento), c.esperado)
            << Txt(c.texto) << " to " << c.tamanho << " with " << Txt(c.preenchimento) << " alignment "
            << c.alinhamento;
    }
}

TEST(PreencherTexto, RightAndLeftFillAtTheEndAndAtTheStart) {
    EXPECT_EQ(nUtil::PreencherDireita("7", 3, "0"), "700");
    EXPECT_EQ(nUtil::PreencherDireita("12345", 3, "0"), "123");
    EXPECT_EQ(nUtil::PreencherEsquerda("7", 3, "0"), "007");
    EXPECT_EQ(nUtil::PreencherEsquerda("12345", 3, "0"), "345");
    EXPECT_EQ(nUtil::PreencherEsquerda("7", -2, "0"), "7");
}

// --- Wrapping ---------------------------------------------------------------------------------------

TEST(QuebrarLinhas, BreaksAtTheLastBreakCharacterPastTheColumn) {
    struct Case {
        QString texto;
        Integer coluna;
        QString esperado;
    };
    const Case cases[] = {
        {"aaaa bbbb cccc", 6, "aaaa\r\nbbbb\r\ncccc"},    // the blanks become the breaks
        {"abcdefghijkl", 5, "abcdefghijkl"},              // no break character: never cut
        {"abcdefghij klm", 5, "abcdefghij\r\nklm"},       // a longer word stays whole
        {"aaaa,bbbb,cccc", 6, "aaaa,\r\nbbbb,\r\ncccc"},  // other break characters stay, the break follows
        {"aaaa-bbbb-cccc", 6, "aaaa-\r\nbbbb-\r\ncccc"},
        {"aaaa\tbbbb cc", 6, "aaaa\t\r\nbbbb cc"},
        {"aaaa bb", 6, "aaaa bb"},  // the walk reaches the end before it would cut
        {"aaaa bbb", 6, "aaaa\r\nbbb"},
        {"a b c d e f", 3, "a b\r\nc d\r\ne f"},
        {"um dois", 1, "um\r\ndois"},
        {"  ", 1, "  "},
        {"aa\r\nbbbb cccc dd", 6, "aa\r\nbbbb\r\ncccc dd"},  // an existing break starts a line
        {"x\r\nbbbbb c", 6, "x\r\nbbbbb\r\nc"},  // ... whose LF counts as the line's first character
        {"aaaa bbbb", 0, "aaaa bbbb"},
        {"aaaa bbbb", -3, "aaaa bbbb"},
        {"", 5, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nUtil::QuebrarLinhasCRLF(c.texto, c.coluna), c.esperado)
            << Txt(c.texto) << " at " << c.coluna;
    }
}

TEST(QuebrarLinhas, UsesTheGivenBreakTextAndCharacters) {
    struct Case {
        QString texto, quebra, caracteres;
        Integer coluna;
        QString esperado;
    };
    const Case cases[] = {
        {"um.dois.tres", "|", ".", 4, "um.|dois.|tres"},
        {"um dois tres", "|", ".", 4, "um dois tres"},    // the blank is no break character here
        {"aaaa|b cc", "|", " ", 5, "aaaa|b cc"},          // the existing "|" starts the count again
        {"a b|cccccc dd", "|", " ", 3, "a b|cccccc|dd"},  // ... and forgets the blank before it
        {"aaa bbb ccc", "", " ", 4, "aaabbbccc"},         // an empty break text: the blanks just go
        {"aaa bbb ccc", "<br>", " ", 4, "aaa<br>bbb<br>ccc"},
        {"aaa <br>bbbb cc", "<br>", " ", 4, "aaa <br>bbbb<br>cc"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nUtil::QuebrarLinhas(c.texto, c.quebra, c.caracteres, c.coluna), c.esperado)
            << Txt(c.texto) << " at " << c.coluna << " break " << Txt(c.quebra);
    }
}

// A long text wraps in one pass over it; every line of the result holds one word here.
TEST(QuebrarLinhas, WrapsLongTexts) {
    const QString Palavra = QStringLiteral("palavra");
    const QString Texto = QString(Palavra + u' ').repeated(100000).trimmed();
    const QString Resultado = nUtil::QuebrarLinhasCRLF(Texto, 6);
    EXPECT_EQ(Resultado, QString(Palavra + QStringLiteral("\r\n")).repeated(100000).chopped(2));
}

// --- Bracket splitting ------------------------------------------------------------------------------

TEST(QuebrarTextoColchetes, SplitsAtBlanksKeepingBracketedGroups) {
    struct Case {
        QString texto;
        TnStringArray esperado;
    };
    const Case cases[] = {
        {"a [b c] d", {"a", "[b c]", "d"}},
        {"", {}},
        {"   ", {}},
        {"  a   b ", {"a", "b"}},
        {"x[y]z", {"x", "[y]", "z"}},  // "[" ends the item before it; "]" ends the group
        {"a [b [c] d", {"a", "[b [c]", "d"}},
        {"a [b c", {"a", "[b c"}},  // unclosed: the rest is one item
        {"a] b", {"a]", "b"}},      // "]" outside brackets is an ordinary character
        {"[] [ ]", {"[]", "[ ]"}},
        {"a\tb", {"a\tb"}},  // only blanks separate
    };
    for (const Case& c : cases) {
        const TnStringArray Pecas = nUtil::QuebrarTextoColchetes(c.texto);
        EXPECT_EQ(Pecas, c.esperado) << Txt(c.texto) << " gave " << Txt(Pecas);
    }
}

// --- Title case -------------------------------------------------------------------------------------

TEST(CapitalizarTexto, WritesPortugueseTitleCase) {
    struct Case {
        QString texto, esperado;
    };
    const Case cases[] = {
        {"relatório de vendas do mês", "Relatório de Vendas do Mês"},
        {"a empresa e o sócio", "A Empresa e o Sócio"},  // "e" is one letter in no list: as written
        {"P&D", "P&D"},                                  // "&" after a letter belongs to the word
        {"ICMS", "ICMS"},
        {"apuração do ICMS", "Apuração do ICMS"},
        {"pesquisa & desenvolvimento", "Pesquisa & Desenvolvimento"},  // "&" after a blank stands alone
        {"RELATÓRIO DE VENDAS DOS CLIENTES", "RELATÓRIO de VENDAS dos CLIENTES"},
        {"VENDAS O MÊS", "VENDAS o MÊS"},  // an article after a blank
        {"item-a", "Item-a"},              // ... but not after another separator
        {"total (a pagar)", "Total (a Pagar)"},
        {"de volta", "De Volta"},  // the first word is never lowered
        {"o cliente", "O Cliente"},
        {"vENDAS à vista", "Vendas à Vista"},
        {"vendas À vista", "Vendas À Vista"},  // lists compare ASCII case only
        {"VENDAS PARA JUNHO", "VENDAS para JUNHO"},
        {"VENDAS ATÉ JUNHO", "VENDAS ATÉ JUNHO"},
        {"isso é bom", "Isso é Bom"},
        {"eSocial do mês", "eSocial do Mês"},  // special words stay as written
        {"envio ESOCIAL", "Envio ESOCIAL"},
        {"envio esocial e destda", "Envio esocial e destda"},
        {"vendas/compras", "Vendas/Compras"},
        {"1º relatório", "1º Relatório"},
        {"jOÃO da silva", "João da Silva"},
        {"  dois  blancos ", "  Dois  Blancos "},
        {"a", "A"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nUtil::CapitalizarTexto(c.texto), c.esperado) << Txt(c.texto);
    }
}

// --- Accents and tidying ----------------------------------------------------------------------------

TEST(RemoverAcentos, MakesAccentedLettersPlain) {
    struct Case {
        QString texto, esperado;
    };
    const Case cases[] = {
        {"Ação Ñandu", "Acao Ñandu"},
        {"ÀÁÂÃÄÅÇÈÉÊËÌÍÎÏÑÒÓÔÕÖØÙÚÛÜÝ", "AAAAAÅCEEEEIIIIÑOOOOOØUUUUÝ"},
        {"àáâãäåçèéêëìíîïñòóôõöøùúûüýÿ", "aaaaaåceeeeiiiiñoooooøuuuuýÿ"},
        {"d`agua d´agua", "d agua d agua"},  // the accent marks become blanks
        {"nº 1ª m² \"x\" 'y'", "nº 1ª m² \"x\" 'y'"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nUtil::RemoverAcentos(c.texto), c.esperado) << Txt(c.texto);
    }
}

TEST(LimparTexto, TidiesByTheFlags) {
    struct Case {
        QString texto;
        bool removerEspacos, hifen, removerBarra;
        QString esperado;
    };
    const Case cases[] = {
        {"Ação Ñandu", false, false, false, "Acao Nandu"},
        {"Ação Ñandu", true, false, false, "AcaoNandu"},
        {"guarda-chuva", false, false, false, "guarda-chuva"},
        {"guarda-chuva", true, false, false, "guarda-chuva"},
        {"guarda-chuva", false, true, false, "guarda chuva"},
        {"guarda-chuva", true, true, false, "guardachuva"},
        {"1/2", false, false, false, "1/2"},
        {"1/2", false, false, true, "12"},
        {"nº 1ª", false, false, false, "n. 1."},
        {"d'água \"x\" `y´ m² m³", false, false, false, "dagua x y m m"},
        {"ÀÁÂÃÄÅÇÈÉÊËÌÍÎÏÑÒÓÔÕÖØÙÚÛÜÝ", false, false, false, "AAAAAÅCEEEEIIIINOOOOOØUUUUY"},
        {"àáâãäåçèéêëìíîïñòóôõöøùúûüýÿ", false, false, false, "aaaaaåceeeeiiiinoooooøuuuuyy"},
        {"Competência - Mês/Ano", true, true, true, "CompetenciaMesAno"},
        {"", true, true, true, ""},
    };
    for (const Case& c : cases) {
        QString Texto = c.texto;
        nUtil::LimparTexto(Texto, c.removerEspacos, c.hifen, c.removerBarra);
        EXPECT_EQ(Texto, c.esperado) << Txt(c.texto) << " blanks " << c.removerEspacos << " hyphen "
                                     << c.hifen << " slash " << c.removerBarra;
    }
    QString Padrao = QStringLiteral("São - Paulo/SP");
    nUtilMini::LimparTexto(Padrao);  // one operation in both units; no flags by default
    EXPECT_EQ(Padrao, "Sao - Paulo/SP");
}

// --- Edit masks -------------------------------------------------------------------------------------

TEST(RemoverMascara, RemovesTheMasksLiterals) {
    struct Case {
        QString texto, mascara, esperado;
    };
    const Case cases[] = {
        {"123.456.789-01", "000.000.000-00;1;_", "12345678901"},
        {"12345678901", "999.999.999-99;1;_", "12345678901"},  // eleven "9": taken as unmasked
        {"1.2", "9.99;1;_", "1.2"},
        {"1.2", "9.9;1;_", "12"},
        {"123.456.789-01", "000.000.000-00;0;_", "123.456.789-01"},  // literals not saved
        {"", "000;1;_", ""},
        {"12.3", "", "12.3"},
        {"12.3", "00.0", "123"},  // no fields: literals saved
        {"(11) 9999-8888", "(00) 0000-0000;1;_", "1199998888"},
        {"25/12/2026", "00/00/0000;1;_", "25122026"},  // date separators
        {"10:30", "00:00;1;_", "1030"},                // time separators
        {"A-1", "\\A-0;1;_", "1"},                     // an escaped literal
        {"x;1", "c\\;0;1;_", "x1"},                    // an escaped ";" is no field separator
        {"AB-12", ">LL-00;1;_", "AB12"},               // directives take no character
        {"ab12", "<ll<>00;1;_", "ab12"},
        {"123.45_.___-__", "000.000.000-00;1;_", "12345"},  // blank characters go from the end
        {"12_.456", "000.000;1;_", "12 456"},               // ... and the rest become blanks
        {"__1.234", "!999.999;1;_", "1234"},                // from the start with "!"
        {"__1.234", ">!999.999;1;_", "1234"},
        {"_12.34_", "!999.999;1;_", "1234 "},  // only from the start; the rest become blanks
        {"123.4  ", "999.999;1; ", "1234"},    // a blank as blank character
        {"12*.4**", "999.999;1;*", "12 4"},
        {"123.4__", "999.999;1;", "1234"},  // no blank character given: "_"
        {"1-", "0-0-0-0;1;_", "1"},         // literals past the end of the text delete nothing
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nUtil::RemoverMascara(c.texto, c.mascara), c.esperado)
            << Txt(c.texto) << " " << Txt(c.mascara);
    }
}

// --- Identifiers ------------------------------------------------------------------------------------

TEST(TextoParaIdentificador, ReplacesEveryInvalidCharacterInPlace) {
    struct Case {
        QString texto, esperado;
    };
    const Case cases[] = {
        {"1º Relatório", "___Relatorio"},  // digit first, "º" and the blank: one "_" each
        {"actSalvar Relatório", "actSalvar_Relatorio"},
        {"Ação2", "Acao2"},
        {"_x9", "_x9"},
        {"9a", "_a"},
        {"ÑÝýÿÅß", "NYyy__"},
        {"a-b.c/d", "a_b_c_d"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nUtil::TextoParaIdentificador(c.texto), c.esperado) << Txt(c.texto);
        QString NoLugar = c.texto;
        nUtil::AjustarParaIdentificador(NoLugar);
        EXPECT_EQ(NoLugar, c.esperado) << Txt(c.texto);
    }
}

}  // namespace
