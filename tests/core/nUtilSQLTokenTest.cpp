#include <gtest/gtest.h>

#include <QString>
#include <vector>

#include "core/nUtilSQLToken_U.h"

namespace {

struct Lido {
    TnTokenSQL Tipo;
    QString Texto;
    bool operator==(const Lido&) const = default;
};

std::ostream& operator<<(std::ostream& Os, const Lido& L) {
    return Os << int(L.Tipo) << ":'" << L.Texto.toStdString() << "'";
}

// Reads the whole text the way the clause helpers do: the current clause follows the clause kinds.
std::vector<Lido> LerTudo(const QString& SQL, IDENTIFIEROption Opcao = idMixCase,
                          bool ManterClausula = true) {
    std::vector<Lido> R;
    qsizetype P = 0;
    QString Token;
    TnTokenSQL Clausula = ntkDesconhecido;
    for (int Guarda = 0; Guarda < 1000000; ++Guarda) {
        const qsizetype Antes = P;
        const TnTokenSQL T = nUtilSQLToken_U::ProximoTokenSQLOpcao(SQL, P, Token, Clausula, Opcao);
        EXPECT_GE(P, Antes);
        EXPECT_LE(P, SQL.size());
        R.push_back({T, Token});
        if (T == ntkFim)
            break;
        if (ManterClausula && nUtilSQLToken_U::EhClausula(T))
            Clausula = T;
    }
    return R;
}

}  // namespace

TEST(nUtilSQLToken, TokenKindNumbersAreFixed) {
    EXPECT_EQ(int(ntkNomeTabela), 1);
    EXPECT_EQ(int(ntkSelect), 5);
    EXPECT_EQ(int(ntkForUpdate), 13);
    EXPECT_EQ(int(ntkFim), 14);
    EXPECT_EQ(int(ntkDistinct), 25);
    EXPECT_EQ(int(ntkFechaParenteses), 27);
    EXPECT_EQ(sizeof(TnTokenSQL), 1u);
}

TEST(nUtilSQLToken, ReadsASelectKeepingTheClause) {
    const std::vector<Lido> Esperado = {
        {ntkSelect, "select"}, {ntkAbreParenteses, "("}, {ntkNomeCampo, "a+b"}, {ntkFechaParenteses, ")"},
        {ntkNomeCampo, "as"},  {ntkNomeCampo, "c"},      {ntkFrom, "from"},     {ntkNomeTabela, "t"},
        {ntkWhere, "where"},   {ntkNomeCampo, "x"},      {ntkPredicado, "="},   {ntkNumero, "1"},
        {ntkFim, ""},
    };
    EXPECT_EQ(LerTudo("select (a+b) as c from t where x = 1"), Esperado);
}

TEST(nUtilSQLToken, ClassifiesTokens) {
    struct Case {
        QString SQL;
        std::vector<Lido> Esperado;
    };
    const Case Cases[] = {
        {"order    by x desc",
         {{ntkOrderBy, "order by"}, {ntkNomeCampo, "x"}, {ntkDescendente, "desc"}, {ntkFim, ""}}},
        {"GROUP\r\nBY a,b",
         {{ntkGroupBy, "GROUP BY"}, {ntkNomeCampo, "a"}, {ntkNomeCampo, "b"}, {ntkFim, ""}}},
        {"for update", {{ntkForUpdate, "for update"}, {ntkFim, ""}}},
        {"order x", {{ntkNomeCampo, "order"}, {ntkNomeCampo, "x"}, {ntkFim, ""}}},  // no BY: a name
        {"group", {{ntkNomeCampo, "group"}, {ntkFim, ""}}},
        {"a is null", {{ntkNomeCampo, "a"}, {ntkIsNull, "is null"}, {ntkFim, ""}}},
        {"a IS  NOT NULL", {{ntkNomeCampo, "a"}, {ntkIsNotNull, "IS NOT NULL"}, {ntkFim, ""}}},
        {"a is not b",
         {{ntkNomeCampo, "a"}, {ntkValor, "is"}, {ntkNomeCampo, "not"}, {ntkNomeCampo, "b"}, {ntkFim, ""}}},
        {"select distinct * from t",
         {{ntkSelect, "select"},
          {ntkDistinct, "distinct"},
          {ntkTodosCampos, "*"},
          {ntkFrom, "from"},
          {ntkNomeTabela, "t"},
          {ntkFim, ""}}},
        {"where distinct * asc",
         {{ntkWhere, "where"},
          {ntkNomeCampo, "distinct"},
          {ntkNomeCampo, "*"},
          {ntkAscendente, "asc"},
          {ntkFim, ""}}},
        {"x like 'a''b' and y <> null or z >=2.50",
         {{ntkNomeCampo, "x"},
          {ntkLike, "like"},
          {ntkValor, "a'b"},
          {ntkAnd, "and"},
          {ntkNomeCampo, "y"},
          {ntkPredicado, "<>"},
          {ntkValor, "null"},
          {ntkOr, "or"},
          {ntkNomeCampo, "z"},
          {ntkPredicado, ">="},
          {ntkNumero, "2.50"},
          {ntkFim, ""}}},
        // Operators and digits after a word belong to it; a "." then ends it as a table.
        {"y<>null z>=2.5",
         {{ntkNomeCampo, "y<>null"}, {ntkNomeTabela, "z>=2"}, {ntkNumero, "5"}, {ntkFim, ""}}},
        {"having union plan", {{ntkHaving, "having"}, {ntkUnion, "union"}, {ntkPlan, "plan"}, {ntkFim, ""}}},
        // A word before "." is a table, after it a field; quoted names alike.
        {"select t.x, \"S\".\"Y\" from t",
         {{ntkSelect, "select"},
          {ntkNomeTabela, "t"},
          {ntkNomeCampo, "x"},
          {ntkNomeTabela, "S"},
          {ntkNomeCampo, "Y"},
          {ntkFrom, "from"},
          {ntkNomeTabela, "t"},
          {ntkFim, ""}}},
        {"[a b] `c`", {{ntkValor, "a b"}, {ntkValor, "c"}, {ntkFim, ""}}},
        // Digits inside a word; ";" and other characters belong to the word.
        {"ab12 x1; -3", {{ntkNomeCampo, "ab12"}, {ntkNomeCampo, "x1;"}, {ntkNomeCampo, "-3"}, {ntkFim, ""}}},
        {"a // rest\nb",
         {{ntkNomeCampo, "a"}, {ntkComentario, "// rest"}, {ntkNomeCampo, "b"}, {ntkFim, ""}}},
        // The block comment stops in front of its "*/", which is read next.
        {"/* c */ x", {{ntkComentario, "/* c "}, {ntkNomeCampo, "*/"}, {ntkNomeCampo, "x"}, {ntkFim, ""}}},
        {"a/b", {{ntkNomeCampo, "a/b"}, {ntkFim, ""}}},
        // "--" comments run to the end of the line and end a word in front of them; one "-" is
        // part of a word.
        {"a--x order by\r\nb -- c",
         {{ntkNomeCampo, "a"},
          {ntkComentario, "--x order by"},
          {ntkNomeCampo, "b"},
          {ntkComentario, "-- c"},
          {ntkFim, ""}}},
        {"a-b -1", {{ntkNomeCampo, "a-b"}, {ntkNomeCampo, "-1"}, {ntkFim, ""}}},
        // tabs separate like blanks
        {"order\tby\ta", {{ntkOrderBy, "order by"}, {ntkNomeCampo, "a"}, {ntkFim, ""}}},
        {"", {{ntkFim, ""}}},
        {" , \r\n\t", {{ntkFim, ""}}},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(LerTudo(C.SQL), C.Esperado) << C.SQL.toStdString();
}

TEST(nUtilSQLToken, IdentifierOptionChangesQuotesAndNameCase) {
    struct Case {
        IDENTIFIEROption Opcao;
        std::vector<Lido> Esperado;
    };
    const QString SQL = "select Ab, 'Xy' from \"Tb\"";
    const Case Cases[] = {
        {idMixCase,
         {{ntkSelect, "select"},
          {ntkNomeCampo, "Ab"},
          {ntkValor, "Xy"},
          {ntkFrom, "from"},
          {ntkValor, "Tb"},
          {ntkFim, ""}}},
        {idKeepQuotes,
         {{ntkSelect, "select"},
          {ntkNomeCampo, "Ab"},
          {ntkValor, "'Xy'"},
          {ntkFrom, "from"},
          {ntkValor, "\"Tb\""},
          {ntkFim, ""}}},
        {idMakeLowerCase,
         {{ntkSelect, "select"},
          {ntkNomeCampo, "ab"},
          {ntkValor, "Xy"},
          {ntkFrom, "from"},
          {ntkValor, "Tb"},
          {ntkFim, ""}}},
        {idMakeUpperCase,
         {{ntkSelect, "select"},
          {ntkNomeCampo, "AB"},
          {ntkValor, "Xy"},
          {ntkFrom, "from"},
          {ntkValor, "Tb"},
          {ntkFim, ""}}},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(LerTudo(SQL, C.Opcao), C.Esperado) << int(C.Opcao);
}

TEST(nUtilSQLToken, BadInputEndsAtTheEndOfTheText) {
    struct Case {
        QString SQL;
        std::vector<Lido> Esperado;
    };
    const Case Cases[] = {
        {"x = 'abc", {{ntkNomeCampo, "x"}, {ntkPredicado, "="}, {ntkNomeCampo, "'abc"}, {ntkFim, ""}}},
        {"[abc", {{ntkNomeCampo, "[abc"}, {ntkFim, ""}}},
        {"a /* never closed", {{ntkNomeCampo, "a"}, {ntkComentario, "/* never closed"}, {ntkFim, ""}}},
        {"((a", {{ntkAbreParenteses, "("}, {ntkAbreParenteses, "("}, {ntkNomeCampo, "a"}, {ntkFim, ""}}},
        {"a.", {{ntkNomeTabela, "a"}, {ntkFim, ""}}},
        {"is", {{ntkValor, "is"}, {ntkFim, ""}}},
        {"is not", {{ntkValor, "is"}, {ntkNomeCampo, "not"}, {ntkFim, ""}}},
        {"/", {{ntkNomeCampo, "/"}, {ntkFim, ""}}},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(LerTudo(C.SQL), C.Esperado) << C.SQL.toStdString();
}

TEST(nUtilSQLToken, EndAnswersAgainWithoutMoving) {
    const QString SQL = "a ";
    qsizetype P = 0;
    QString Token;
    EXPECT_EQ(nUtilSQLToken_U::ProximoTokenSQL(SQL, P, Token, ntkDesconhecido), ntkNomeCampo);
    EXPECT_EQ(P, 1);  // on the blank, the first character not consumed
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(nUtilSQLToken_U::ProximoTokenSQL(SQL, P, Token, ntkDesconhecido), ntkFim);
        EXPECT_TRUE(Token.isEmpty());
        EXPECT_EQ(P, SQL.size());
    }
    P = 99;  // a position past the end reads as the end
    EXPECT_EQ(nUtilSQLToken_U::ProximoTokenSQL(SQL, P, Token, ntkDesconhecido), ntkFim);
    EXPECT_EQ(P, SQL.size());
}

TEST(nUtilSQLToken, ParenthesisIsLeftForTheNextCall) {
    const QString SQL = "count(x)";
    qsizetype P = 0;
    QString Token;
    EXPECT_EQ(nUtilSQLToken_U::ProximoTokenSQL(SQL, P, Token, ntkSelect), ntkNomeCampo);
    EXPECT_EQ(Token, "count");
    EXPECT_EQ(P, 5);
    EXPECT_EQ(nUtilSQLToken_U::ProximoTokenSQL(SQL, P, Token, ntkSelect), ntkAbreParenteses);
    EXPECT_EQ(P, 6);
}

TEST(nUtilSQLToken, LongRunOfKeywordsDoesNotNest) {
    QString SQL;
    for (int i = 0; i < 20000; ++i)
        SQL += "group order for is ";
    const std::vector<Lido> R = LerTudo(SQL, idMixCase, false);
    ASSERT_FALSE(R.empty());
    EXPECT_EQ(R.back().Tipo, ntkFim);
}

TEST(PegarTabelaSQL, ReadsTheTableOfTheTopLevelFrom) {
    struct Case {
        QString Texto, Esperado;
    };
    const Case Cases[] = {
        {"select * from (select * from a) x", ""},
        {"select * from tabela;", "tabela"},
        {"select * from dbo.tabela", "dbo.tabela"},
        {"select * from dbo.tabela;", "dbo.tabela;"},  // the ";" after a schema name stays
        {"CLIENTE", "CLIENTE"},
        {"", ""},
        {"select * from \"Cliente\" c", "Cliente"},
        {"select * from [Cli Ente]", "Cli Ente"},
        {"SELECT (select max(x) from b) FROM tab WHERE 1=1", "tab"},
        {"select a, b from\r\n  t1, t2", "t1"},
        {"select a from where x", ""},
        {"select a", ""},          // no FROM
        {"select (a from t", ""},  // unbalanced: the end of the text
        {"select a from", ""},
        {"select a from /* c */ t", "*/"},  // the comment's "*/" is read as the next word
        {"selected_from", ""},              // "select" inside a word: a SELECT without FROM
        {"select a from 'x", "'x"},         // unterminated quote: an ordinary name
    };
    for (const Case& C : Cases)
        EXPECT_EQ(nUtilSQLToken_U::PegarTabelaSQL(C.Texto), C.Esperado) << C.Texto.toStdString();
}

TEST(PegarTabelaSQL, OptionCasesTheName) {
    EXPECT_EQ(nUtilSQLToken_U::PegarNomeTabelaSQLOpcao("select * from Dbo.Tab", idMakeUpperCase), "DBO.TAB");
    EXPECT_EQ(nUtilSQLToken_U::PegarNomeTabelaSQLOpcao("select * from \"T\"", idKeepQuotes), "\"T\"");
    EXPECT_EQ(nUtilSQLToken_U::PegarNomeTabelaSQL("select * from Tab"), "Tab");
}

TEST(PegarTabelaSQL, DeepSubQueriesEndWithoutAnswer) {
    QString SQL = "select * from ";
    for (int i = 0; i < 5000; ++i)
        SQL += "(select * from ";
    EXPECT_EQ(nUtilSQLToken_U::PegarTabelaSQL(SQL), "");
    QString Aberto = "select ";
    for (int i = 0; i < 5000; ++i)
        Aberto += "(select a from t ";
    EXPECT_EQ(nUtilSQLToken_U::PegarTabelaSQL(Aberto), "");
}

TEST(TrocaFunctionPorMacro, RemovesDoubleBlanksOutsideLiterals) {
    struct Case {
        QString SQL, Esperado;
    };
    const Case Cases[] = {
        {"select  a,   b from t where x = 'a  b'", "select a, b from t where x = 'a  b'"},
        {"  a  ", " a "},
        {" ", " "},
        {"", ""},
        {"a\t\t b\n\n", "a\t\t b\n\n"},   // only code 32 counts
        {"x = \"a  b\"", "x = \"a b\""},  // double quotes are no literal
        {"'a  b'  'c  d'", "'a  b' 'c  d'"},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(TnTrocaFunctionPorMacro::RemoverEspacosDuplos(C.SQL), C.Esperado) << C.SQL.toStdString();
}

TEST(TrocaFunctionPorMacro, FindsTheClosingParenthesis) {
    struct Case {
        QString Texto;
        Integer Esperado;
    };
    const Case Cases[] = {
        {"a)", 2}, {"(a))", 4}, {")", 1}, {"(a)", -1}, {"", -1}, {"a(b)c)d", 6}, {"')'", 2},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(TnTrocaFunctionPorMacro::PosicaoFechaParenteses(C.Texto), C.Esperado)
            << C.Texto.toStdString();
}

TEST(TrocaFunctionPorMacro, RewritesExtractAndStrlen) {
    struct Case {
        QString SQL, Esperado;
    };
    const Case Cases[] = {
        {"select extract(year from data) from t", "select {EXTRACT(year , data)} from t"},
        {"select EXTRACT(Month FROM d.DT) x", "select {EXTRACT(Month , d.DT)} x"},
        {"{extract(month,d)}", "{EXTRACT(month,d)}"},
        {"{EXTRACT(month,d)} extract(day from d)", "{EXTRACT(month,d)} {EXTRACT(day , d)}"},
        {"extract(year from a) = extract(year from a)", "{EXTRACT(year , a)} = {EXTRACT(year , a)}"},
        {"extract(year from cast(a as date))", "{EXTRACT(year , cast(a as date))}"},
        {"select strlen(strlen(a)) from t", "select {LENGTH({LENGTH(a)})} from t"},
        {"strlen(strlen(a))", "{LENGTH({LENGTH(a)})}"},
        {"STRLEN(a)+Strlen(b)", "{LENGTH(a)}+{LENGTH(b)}"},
        {"strlen(extract(year from d))", "{LENGTH({EXTRACT(year , d)})}"},
        {"select  strlen( a )  from  t", "select {LENGTH( a )} from t"},
        {"select a from t", "select a from t"},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(TnTrocaFunctionPorMacro::Trocar(C.SQL), C.Esperado) << C.SQL.toStdString();
}

TEST(TrocaFunctionPorMacro, GivesUpUnchangedWithoutClosingParenthesis) {
    struct Case {
        QString SQL, Esperado;
    };
    const Case Cases[] = {
        {"select extract(year from d from t", "select extract(year from d from t"},
        {"select strlen(a from t", "select strlen(a from t"},
        {"{extract(month,d}", "{extract(month,d}"},
        // The blanks still collapse: only the failing step is given up.
        {"select  extract(year from d", "select extract(year from d"},
        {"strlen(a) extract(", "{LENGTH(a)} extract("},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(TnTrocaFunctionPorMacro::Trocar(C.SQL), C.Esperado) << C.SQL.toStdString();
}

TEST(TrocaFunctionPorMacro, ManyCallsPastThePassLimitComeBackUnchanged) {
    QString SQL;
    for (int i = 0; i < 101; ++i)
        SQL += QStringLiteral("strlen(a%1) ").arg(i);
    EXPECT_EQ(TnTrocaFunctionPorMacro::TrocarStrlen(SQL), SQL);
    QString Poucos;
    for (int i = 0; i < 100; ++i)
        Poucos += QStringLiteral("strlen(a%1) ").arg(i);
    EXPECT_FALSE(TnTrocaFunctionPorMacro::TrocarStrlen(Poucos).contains("strlen"));
}

TEST(TrocaFunctionPorMacro, LaterCallHoldingAnEarlierOneIsResolved) {
    EXPECT_EQ(TnTrocaFunctionPorMacro::Trocar("strlen(a) strlen(x strlen(a))"),
              "{LENGTH(a)} {LENGTH(x {LENGTH(a)})}");
}

TEST(TrocaFunctionPorMacro, DeepNestingEnds) {
    QString SQL;
    for (int i = 0; i < 3000; ++i)
        SQL += "strlen(";
    SQL += "a";
    for (int i = 0; i < 3000; ++i)
        SQL += ")";
    const QString R = TnTrocaFunctionPorMacro::Trocar(SQL);
    EXPECT_TRUE(R.startsWith("{LENGTH({LENGTH("));
}
