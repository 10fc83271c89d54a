/*
 * Pins the exact text that the nUtil SQL helpers give back, blanks and letter case included: they
 * strip aliases, tell the kind of a command, build sequence names, and add, replace or cut
 * filters, conditions, ORDER BY lists and LEFT JOINs. The helpers that work on whole clauses share
 * one rule: a keyword counts only at the top level of the statement, outside parentheses, quoted
 * texts and comments. Two fixtures hold state: one resets the global database kind, the other
 * opens a memory table with one record.
 */
#include <gtest/gtest.h>

#include <QString>
#include <string>

#include "core/nTipos.h"
#include "core/nUtil.h"
#include "platform/classes/ObjectText.h"
#include "platform/db/Fields.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Exceptions.h"

namespace {

std::string Txt(const QString& S) {
    return S.toStdString();
}

// Ends without a blank, so each clause joined to it starts with one; the doubled blanks in the
// texts expected from it come from the helpers.
const QString S = QStringLiteral("select A from T");

// --- Alias stripping -----------------------------------------------------------------------------------

TEST(RemoverAliasCampos, DropsAliasesAndKeepsNumbersAndLiterals) {
    struct Case {
        QString texto, esperado;
    };
    // From each dot outside a literal the function looks back over name characters and drops them
    // with the dot. In "ação.x" it takes just the "o", because the "ã" stops it, which leaves
    // "açãx". In "ab12.y" the digits belong to the alias, while the "1" of "1.5" stays.
    const Case cases[] = {
        {"a.x + 1.5 + 'p.q' + ab12.y", "x + 1.5 + 'p.q' + y"},
        {"select T.A, T.B from TABELA T where T.C = 1", "select A, B from TABELA T where C = 1"},
        {"_t1.campo", "campo"},
        {"a .x", "x"},                             // blanks between the alias and its dot go with it
        {"1 .5", "1 .5"},                          // digits and blanks alone are no alias
        {"(a.x)", "(x)"},                          // any other character ends the alias
        {"x.y.z", "z"},                            // each qualifier in turn
        {"'it''s a.b' + c.d", "'it''s a.b' + d"},  // doubled quote: out and back in the literal
        {"\"A\".x", "\"A\".x"},                    // double quotes are no quotes and no name characters
        {"ação.x", "açãx"},                        // non-ASCII letters end the look-back
        {"'open a.b", "'open a.b"},                // an unterminated literal runs to the end
        {".x", ".x"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Txt(nUtil::RemoverAliasCampos(c.texto)), Txt(c.esperado)) << Txt(c.texto);
    }
}

// --- Command kinds -------------------------------------------------------------------------------------

TEST(PegarTipoComandoSQL, TheFirstKnownWordDecides) {
    struct Case {
        QString sql;
        Integer esperado;
    };
    // The codes are 1 for select, 2 insert, 3 update, 4 delete, 5 for create, drop and alter, 6
    // execute, and 0 when no known word is found. Words such as "with" and "merge" are passed
    // over, so the "with" row is decided by the select inside its parentheses, not by the later
    // insert.
    const Case cases[] = {
        {"select * from t", 1},
        {"  INSERT into t values (1)", 2},
        {"update t set a = 1", 3},
        {"delete from t", 4},
        {"create table t (a int)", 5},
        {"drop table t", 5},
        {"Alter table t add b int", 5},
        {"execute block as declare variable v int; begin v = 1; end", 6},
        {"with x as (select a from t) insert into u select * from x", 1},
        {"/* comment */ select 1 from rdb$database", 1},
        {"insert into log values ('select')", 2},
        {"'delete' update t set a = 1", 3},  // words inside quotes are skipped
        {"merge into t using u on t.a = u.a", 0},
        {"selected from t", 0},  // whole words only
        {"", 0},
        {QString(2000, u' ') + "select 1", 0},                 // only the first 2000 characters are read
        {"select 'never closed", 1},                           // decided before the open quote is reached
        {QStringLiteral("sel") + QChar(u'\0') + "select", 0},  // NUL ends the text
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nUtil::PegarTipoComandoSQL(c.sql), c.esperado) << Txt(c.sql.left(60));
    }
}

TEST(PegarTipoComandoSQL, AnOpenQuoteBeforeTheFirstWordRaisesTheParserError) {
    // The last text is measured: 1990 blanks, the five characters of 'abc' and one blank make
    // 1996, the next quote is number 1997, and the limit of 2000 leaves "de" and one x. Its
    // closing quote is never read, so the literal counts as open.
    const QString Casos[] = {
        "'never closed select",
        "'line\nbreak' select 1",  // a quoted text ends at a line break, as in component texts
        "\n\n'x",
        QString(1990, u' ') + "'abc' 'de" + QString(20, u'x') + "'",  // closed only after character 2000
    };
    for (const QString& Sql : Casos) {
        try {
            nUtil::PegarTipoComandoSQL(Sql);
            ADD_FAILURE() << "no error for " << Txt(Sql.right(40));
        } catch (const EParserError& E) {
            EXPECT_TRUE(E.Message().startsWith("Texto não terminado na linha ")) << Txt(E.Message());
        }
    }
    try {
        nUtil::PegarTipoComandoSQL("\n\n'x");
    } catch (const EParserError& E) {
        EXPECT_EQ(Txt(E.Message()), "Texto não terminado na linha 3");
    }
    EXPECT_EQ(nUtil::PegarTipoComandoSQL(QString(2000, u' ') + "'open"), 0);
}

// --- Date-time expression, vowels, pass-through -------------------------------------------------------

class DataHoraSistema : public ::testing::Test {
protected:
    // The database kind is shared by the whole program, so it is reset here even if a check has
    // failed; otherwise later tests would start with the last kind of the table.
    void TearDown() override { nTipos::ResetTipoConAtual(); }
};

TEST_F(DataHoraSistema, FollowsTheCurrentDatabaseKindAtEachCall) {
    struct Case {
        TTipoCon tipo;
        QString esperado;
    };
    // The kind is changed between calls in one process to show that the expression is not kept
    // from the first call. For OpenOdbc the function answers with its own name as text.
    const Case cases[] = {
        {TTipoCon::FireBird, "Current_Date+Current_Time"},    {TTipoCon::Oracle, "SYSDATE"},
        {TTipoCon::MSSQL, "cast(SYSDATETIME() as DATETIME)"}, {TTipoCon::PostgreSQL, "CURRENT_TIMESTAMP"},
        {TTipoCon::OpenOdbc, "PegarCampoDataHoraSistema"},
    };
    for (const Case& c : cases) {
        nTipos::SetTipoConAtual(c.tipo);
        EXPECT_EQ(Txt(nUtil::PegarCampoDataHoraSistema()), Txt(c.esperado)) << static_cast<int>(c.tipo);
    }
}

TEST(RemoverVogais, UpperCasesAndDropsPlainVowels) {
    EXPECT_EQ(Txt(nUtil::RemoverVogais("Tabela_Auxiliar1")), "TBL_XLR1");
    // Only unaccented vowels go and only ASCII letters change case: in the first word "a" and "o"
    // are dropped, and "ç" and "ã" stay as they were.
    EXPECT_EQ(Txt(nUtil::RemoverVogais("ação única")), "çã úNC");  // ASCII case; accented vowels stay
    EXPECT_EQ(Txt(nUtil::RemoverVogais("")), "");
    EXPECT_EQ(Txt(nUtil::TratarTextoSQL(" select  1 ")), " select  1 ");
}

// --- Sequence names ------------------------------------------------------------------------------------

class MontarNomeSequence : public ::testing::Test {
protected:
    // The fields must be defined before CreateTable builds the table from them. The appended
    // record stays current, and its values A=1 and B="X" are the ones MontarNomeSequence reads.
    void SetUp() override {
        T.FieldDefs()->Add("A", ftInteger);
        T.FieldDefs()->Add("B", ftString, 20);
        T.CreateTable();
        T.Open();
        T.AppendRecord({1, "X"});
    }

    // Gives the message of the exception, or a fixed text when none came, so that a missing error
    // shows up as an ordinary mismatch.
    std::string Erro(const QString& Padrao) {
        try {
            nUtil::MontarNomeSequence(Padrao, &T);
        } catch (const Exception& E) {
            return Txt(E.Message());
        }
        return "no error";
    }

    TkbmMemTable T;
};

TEST_F(MontarNomeSequence, JoinsTheFieldValuesToTheName) {
    struct Case {
        QString padrao, esperado;
    };
    // Each value is added to the name behind its own underscore, in the order of the list, so
    // "SEQ_(b)" ends up with two. Where the parentheses are missing, empty or unclosed, the
    // pattern is returned as it is.
    const Case cases[] = {
        {"NAME(A,B)", "NAME_1_X"}, {"SEQ_(b)", "SEQ__X"},  // fields are found ignoring case
        {"NAME(A)_FIM", "NAME_1"},                         // what follows ")" is dropped
        {"NAME", "NAME"},                                  // no parentheses
        {"NAME()", "NAME()"},                              // nothing inside
        {"NAME(A", "NAME(A"},                              // no closing parenthesis
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Txt(nUtil::MontarNomeSequence(c.padrao, &T)), Txt(c.esperado)) << Txt(c.padrao);
    }
}

TEST_F(MontarNomeSequence, MissingFieldsAndUnsafeValuesRaise) {
    // The list is cut at the commas and nothing else: the blank after the comma stays in the name
    // " B", which is not found, and shows as a second blank in the message.
    EXPECT_EQ(Erro("NAME(A,C)"), "TnDMClientDataSet.MontarNomeSequence: Campo C não encontrado!");
    EXPECT_EQ(Erro("NAME(A, B)"),
              "TnDMClientDataSet.MontarNomeSequence: Campo  B não encontrado!");  // untrimmed
    // The value turns into part of an identifier in SQL, so it is refused and not quoted. Even "ç"
    // and "1.5" fail: letters have to be ASCII, and a dot would separate two names.
    const QString Ruins[] = {"X; drop table t", "a-b", "a b", "ç", "1.5", "x\"y"};
    for (const QString& Valor : Ruins) {
        T.Edit();
        T.FieldByName("B")->SetAsString(Valor);
        T.Post();
        EXPECT_EQ(Erro("NAME(A,B)"),
                  "TnDMClientDataSet.MontarNomeSequence: O valor do campo B tem caracteres que "
                  "não servem para nome de sequence (só letras, números e \"_\")!")
            << Txt(Valor);
    }
    T.Edit();
    T.FieldByName("B")->SetAsString("Ok_9");
    T.Post();
    EXPECT_EQ(Txt(nUtil::MontarNomeSequence("N(B,A)", &T)), "N_Ok_9_1");
}

// --- Filters ---------------------------------------------------------------------------------------------

TEST(AdicionarFiltroSQL, PutsTheFilterWhereTheStatementTakesIt) {
    struct Case {
        QString filtro, sql, esperado;
    };
    // There are two outcomes. With a WHERE at the top level, the filter goes right after that word
    // and the old condition is wrapped, keeping its leading blank: " C=2" becomes "( C=2)".
    // Without one, two blanks, "where" and the filter go in after the last word before the next
    // clause, ahead of any blanks or line breaks there. The text around stays as it was, letter
    // case included. An unclosed quote is read as plain text, so a later "order by" still counts,
    // while an unclosed comment hides the rest.
    const Case cases[] = {
        {"B=1", S, "select A from T  where B=1"},
        {"B=1", S + " order by A", "select A from T  where B=1 order by A"},
        {"B=1", S + " where C=2 or D=3 order by A",
         "select A from T where (B=1) and ( C=2 or D=3) order by A"},
        {"B=1", S + " where C=2", "select A from T where (B=1) and ( C=2)"},
        {"B=1", S + " WHERE C=2 ", "select A from T WHERE (B=1) and ( C=2) "},
        {"B=1", S + " group by A having count(*) > 1",
         "select A from T  where B=1 group by A having count(*) > 1"},
        {"B=1", S + " where C=2 group by A", "select A from T where (B=1) and ( C=2) group by A"},
        {"B=1", S + " union select A from U", "select A from T  where B=1 union select A from U"},
        {"B=1", S + " plan (T natural)", "select A from T  where B=1 plan (T natural)"},
        {"B=1", S + " where C=2 for update", "select A from T where (B=1) and ( C=2) for update"},
        // keywords inside parentheses are passed over
        {"B=1", "select A, (select max(X) from U where U.K = T.K order by X) M from T",
         "select A, (select max(X) from U where U.K = T.K order by X) M from T  where B=1"},
        {"B=1", "select A from T where C in (select C from U where D=1 order by C) order by A",
         "select A from T where (B=1) and ( C in (select C from U where D=1 order by C)) order by A"},
        {"B=1", "select A from (select A from T where C=2) X",
         "select A from (select A from T where C=2) X  where B=1"},
        // comments and quoted texts hold no keywords
        {"B=1", "select A from T /* where */ order by A",
         "select A from T /* where */  where B=1 order by A"},
        {"B=1", "select 'where' from T", "select 'where' from T  where B=1"},
        // a statement that ends with blanks is cut at the clause, not at a blank
        {"B=1", "select A from T \r\n order by A", "select A from T  where B=1 \r\n order by A"},
        {"B=1", "select A\nfrom T\nwhere C=2\norder by A",
         "select A\nfrom T\nwhere (B=1) and ( C=2)\norder by A"},
        {"  ", S, S},
        {"", S + " where C=2", S + " where C=2"},
        // bad input ends at the end of the text
        {"B=1", "select 1", "select 1  where B=1"},
        {"B=1", "", "  where B=1"},
        {"B=1", "select A from T where (C=2", "select A from T where (B=1) and ( (C=2)"},
        {"B=1", "select (A from T where C=2", "select (A from T where C=2  where B=1"},
        {"B=1", "select A from T where C='x order by", "select A from T where (B=1) and ( C='x) order by"},
        {"B=1", "select A from T where C=2 /* order by",
         "select A from T where (B=1) and ( C=2 /* order by)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Txt(nUtil::AdicionarFiltroSQL(c.filtro, c.sql)), Txt(c.esperado)) << Txt(c.sql);
    }
}

TEST(AdicionarFiltroSQL, AnOrInTheOldConditionNoLongerEscapesTheFilter) {
    // AND binds tighter than OR, so without the parentheses "B=1 or B=2 and C=2 or D=3" would let
    // through rows with D=3 whatever their B. Both sides need them, as the filter may hold an OR
    // too.
    const QString Sql = nUtil::AdicionarFiltroSQL("B=1 or B=2", S + " where C=2 or D=3");
    EXPECT_EQ(Txt(Sql), "select A from T where (B=1 or B=2) and ( C=2 or D=3)");
    // Again on its own result: both conditions stay grouped.
    EXPECT_EQ(Txt(nUtil::AdicionarFiltroSQL("E=4", Sql)),
              "select A from T where (E=4) and ( (B=1 or B=2) and ( C=2 or D=3))");
}

TEST(AdicionarFiltroSQL, DeepSubQueriesAndUnbalancedTextsStayLinear) {
    // 2000 sub-queries are opened and none is closed. Just the first WHERE is at the top level, so
    // the filter goes there and its closing parenthesis comes at the very end of the text.
    QString Profundo = "select A from T where C in ";
    for (int I = 0; I < 2000; ++I) {
        Profundo += "(select C from U where ";
    }
    Profundo += "D=1";
    const QString Aberto = nUtil::AdicionarFiltroSQL("B=1", Profundo);
    EXPECT_TRUE(Aberto.startsWith("select A from T where (B=1) and ( C in (select")) << Txt(Aberto.left(60));
    EXPECT_TRUE(Aberto.endsWith("D=1)"));
    // The growth is exactly the 13 characters of " (B=1) and ()", which shows that no inner level
    // was changed.
    EXPECT_EQ(Aberto.size(), Profundo.size() + QString(" (B=1) and ()").size());
}

// --- ORDER BY ------------------------------------------------------------------------------------------

TEST(TrocarOrderBy, ReplacesOrAddsTheOrderByList) {
    struct Case {
        QString lista, sql, esperado;
    };
    // The statement is cut at its own ORDER BY, along with the blanks and line breaks before it,
    // and the new list follows after two blanks. Whatever came after the old list is lost, as "for
    // update" shows. A blank list means no change, not removal.
    const Case cases[] = {
        {"X", S + " order by Y", "select A from T  order by X"},
        {"X", S, "select A from T  order by X"},
        {"X", S + " ORDER  BY Y desc, Z", "select A from T  order by X"},
        {"X", S + " where C=2\n order by Y", "select A from T where C=2  order by X"},
        {"X, Y desc", S + " order by Y for update", "select A from T  order by X, Y desc"},  // the rest goes
        {" ", S + " order by Y", S + " order by Y"},
        {"X", "", "  order by X"},
        {"X", "select 'order by' from T", "select 'order by' from T  order by X"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Txt(nUtil::TrocarOrderBy(c.lista, c.sql)), Txt(c.esperado)) << Txt(c.sql);
    }
}

TEST(RemoverOrderBy, CutsAtOrderByAndAddsOneBlank) {
    struct Case {
        QString sql, esperado;
    };
    // Blanks before the ORDER BY are trimmed and one is added, even when nothing was cut or the
    // text is empty, so the caller can append text directly.
    const Case cases[] = {
        {S + " order by Y", S + " "},
        {S, S + " "},
        {S + "   order by Y", S + " "},
        {S + " where C = 'x' order by Y, Z desc", S + " where C = 'x' "},
        {"", " "},
        {"select A from T where C='open order by Y",
         "select A from T where C='open "},  // open quote: plain text
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Txt(nUtil::RemoverOrderBy(c.sql)), Txt(c.esperado)) << Txt(c.sql);
    }
}

TEST(ClausulasDaInstrucaoExterna, OrderByHelpersPassOverSubQueriesLiteralsAndComments) {
    // Shapes without an ORDER BY of their own; each is tried bare and with one.
    const QString Formas[] = {
        "select A, (select first 1 B from U where U.K = T.K order by B) C from T",  // field list
        "select A from (select A from T where C = 1 order by A rows 5) D",          // FROM
        "select A from T where A in (select A from U where D = 2 order by A)",      // WHERE
        "select A, row_number() over (order by B) N from T",                        // window
        "select A from T where C = 1 union select A from U",                        // UNION
        "select A from T where B = 'x order by y'",                                 // literal
        "select A from T /* order by B */",                                         // comments
        "select A from T /*order by B*/where C = 1",
        "select A from T -- order by B\nwhere C = 1",
        "select A\tfrom T\twhere C = 1",
    };
    for (const QString& Forma : Formas) {
        // Both forms must give the same result: with an empty Ordem nothing is cut, with " order
        // by A desc" just that ending goes. A helper that stopped at the first ORDER BY it met, at
        // whatever depth, would fail here.
        for (const QString& Ordem : {QString(), QStringLiteral(" order by A desc")}) {
            const QString Sql = Forma + Ordem;
            const QString Base = Ordem.isEmpty() ? Forma : Forma.trimmed();
            EXPECT_EQ(Txt(nUtil::RemoverOrderBy(Sql)), Txt(Base + " ")) << Txt(Sql);
            EXPECT_EQ(Txt(nUtil::TrocarOrderBy("X", Sql)), Txt(Base + "  order by X")) << Txt(Sql);
        }
    }
}

TEST(ClausulasDaInstrucaoExterna, TextAddedAfterALineCommentStartsOnANewLine) {
    struct Case {
        const char* rotina;
        QString resultado, esperado;
    };
    // Text put on the same line as a "--" comment would become part of it, so the helpers insert a
    // line break when such a comment is still open at the joining point. Where the comment has
    // ended, no break is added. IncluirLeftJoins needs none, since the join goes in before the
    // comment. The results are computed while the table is being built, so an exception in one
    // call ends the test before any row is compared.
    const Case cases[] = {
        {"TrocarOrderBy", nUtil::TrocarOrderBy("X", "select A from T -- ordem"),
         "select A from T -- ordem\n  order by X"},
        {"TrocarOrderBy", nUtil::TrocarOrderBy("X", "select A from T -- nota\norder by A"),
         "select A from T -- nota\n  order by X"},
        // a count statement built around it keeps its closing parenthesis
        {"RemoverOrderBy", "select count(*) from (" + nUtil::RemoverOrderBy("select A from T -- x") + ")",
         "select count(*) from (select A from T -- x\n )"},
        {"AdicionarFiltroSQL", nUtil::AdicionarFiltroSQL("B=1", "select A from T -- ordem"),
         "select A from T -- ordem\n  where B=1"},
        {"AdicionarFiltroSQL", nUtil::AdicionarFiltroSQL("B=1", "select A from T where C=2 -- nota"),
         "select A from T where (B=1) and ( C=2 -- nota\n)"},
        {"AdicionarFiltroSQL", nUtil::AdicionarFiltroSQL("B=1", "select A from T -- nota\norder by A"),
         "select A from T -- nota\n  where B=1\norder by A"},
        {"AdicionarFiltroSQL", nUtil::AdicionarFiltroSQL("B=1", "select A from T -- where C=2\n"),
         "select A from T -- where C=2\n  where B=1"},  // the comment ended with its line
        {"IncluirCondicaoWhere", nUtil::IncluirCondicaoWhere("g", "K=1", "select A from T -- nota"),
         "select A from T -- nota\n WHERE  K=1"},
        {"IncluirCondicaoWhere",
         nUtil::IncluirCondicaoWhere("g", "K=1", "select A from T -- where\norder by A"),
         "select A from T -- where\n WHERE  K=1 ORDER BY A"},
        {"IncluirLeftJoins",
         nUtil::IncluirLeftJoins("U", "ID", "UID", "select A from T X -- nota", "", "Y", "X"),
         "select A from T X left join U Y on Y.ID = X.UID -- nota"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Txt(c.resultado), Txt(c.esperado)) << c.rotina;
    }
}

TEST(ClausulasDaInstrucaoExterna, SplittingCutsOnlyAtTopLevelKeywords) {
    struct Case {
        QString sql;
        nUtil::TSQLTokens tipos;
        TnStringArray esperado;
    };
    // The keyword itself and the blanks before it are removed; those after it stay at the front of
    // the next piece. In the first row only the second "union" is outside parentheses, so there
    // are two pieces and not three.
    const Case cases[] = {
        {"select A from T where A in (select A from U union select A from V) union select A from W",
         {stUnion},
         {"select A from T where A in (select A from U union select A from V)", " select A from W"}},
        {"select A, (select B from U order by B) from T order by A",
         {stOrderBy},
         {"select A, (select B from U order by B) from T", " A"}},
        {"select A from T -- union\nunion select B from U",
         {stUnion},
         {"select A from T -- union", " select B from U"}},
        {"select A from (select A from T union select A from U) X",
         {stUnion},
         {"select A from (select A from T union select A from U) X"}},
    };
    for (const Case& c : cases) {
        const TnStringArray Pecas = nUtil::SepararSQLPorToken(c.sql, c.tipos);
        EXPECT_EQ(Pecas, c.esperado) << Txt(c.sql) << " gave " << Txt(Pecas.join("|"));
    }
}

TEST(ClausulasDaInstrucaoExterna, LeftJoinsGoAfterTheFirstTableOfTheOuterFrom) {
    struct Case {
        QString sql, aliasOutro, esperado;
    };
    // J is for a first table with the alias X, JT for a table without an alias, where its own name
    // T takes that place in the join condition.
    const QString J = " left join U Y on Y.ID = X.UID";
    const QString JT = " left join U Y on Y.ID = T.UID";
    // The join goes after the first table and its alias, before whatever follows: WHERE, another
    // join or UNION. A sub-query in parentheses counts as one table, and the "from" in
    // "extract(year from D)" is passed over like other keywords in parentheses.
    const Case cases[] = {
        {"select A, (select max(B) from V) M from T X where C=2", "X",
         "select A, (select max(B) from V) M from T X" + J + " where C=2"},
        {"select extract(year from D) A from T X", "X", "select extract(year from D) A from T X" + J},
        {"select A from (select A, UID from T where C=2) X where D=3", "X",
         "select A from (select A, UID from T where C=2) X" + J + " where D=3"},
        {"select A from dbo.T X", "X", "select A from dbo.T X" + J},
        {"select A from \"T\" X", "X", "select A from \"T\" X" + J},
        {"select A from T as X where C=2", "X", "select A from T as X" + J + " where C=2"},
        {"select A from T /* tabela */ X", "X", "select A from T /* tabela */ X" + J},
        {"select A from T inner join V on V.A = T.A", "T",
         "select A from T" + JT + " inner join V on V.A = T.A"},
        {"select A from T join V on V.A = T.A", "T", "select A from T" + JT + " join V on V.A = T.A"},
        {"select A from T X union select A from V", "X", "select A from T X" + J + " union select A from V"},
        {"select 'from' A from T X", "X", "select 'from' A from T X" + J},
        {"select A from T X where B = (select max(B) from U Y)", "X",
         "select A from T X" + J + " where B = (select max(B) from U Y)"},
        // FROM only inside parentheses, or an open sub-query: nothing to join to
        {"select 1 where exists (select 1 from V)", "X", "select 1 where exists (select 1 from V)"},
        {"select A from (select A from T", "X", "select A from (select A from T"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Txt(nUtil::IncluirLeftJoins("U", "ID", "UID", c.sql, "", "Y", c.aliasOutro)),
                  Txt(c.esperado))
            << Txt(c.sql);
    }
}

// --- WHERE replacement ---------------------------------------------------------------------------------

TEST(IncluirCondicaoWhere, ReplacesTheTopLevelCondition) {
    struct Case {
        QString guarda, condicao, sql, esperado;
    };
    // Unlike AdicionarFiltroSQL, this throws the old condition away. An empty first argument
    // leaves the statement alone; otherwise its text does not show up in the result. The clause
    // keyword that follows the condition is written again in capitals, and a new WHERE is followed
    // by two blanks unless parentheses are used. An unclosed parenthesis takes the rest of the
    // text with it, so that ORDER BY is lost, whereas after an unclosed quote it is still found
    // and kept.
    const Case cases[] = {
        {"g", "K=1", S + " where C=2 order by A", "select A from T where K=1 ORDER BY A"},
        {"g", "K=1", S, "select A from T WHERE  K=1"},
        {"", "K=1", S + " where C=2 order by A", S + " where C=2 order by A"},
        {"g", "K=1", S + " where C=2", "select A from T where K=1"},
        {"g", "K=1", S + " order by A", "select A from T WHERE  K=1 ORDER BY A"},
        {"g", "K=1", S + " where C=2 group by A", "select A from T where K=1 GROUP BY A"},
        {"g", "K=1", S + " group by A", "select A from T WHERE  K=1 GROUP BY A"},
        {"g", "K=1", S + " having count(*) > 1", "select A from T WHERE (K=1) HAVING count(*) > 1"},
        {"g", "K=1", S + " union select B from U", "select A from T WHERE  K=1 UNION select B from U"},
        {"g", "K=1", S + " plan (T natural)", "select A from T WHERE (K=1) PLAN (T natural)"},
        // parentheses anywhere after the mark put the condition in parentheses
        {"g", "K=1", S + " where (C=2)", "select A from T where(K=1)"},
        {"g", "K=1", "select A from T where C in (select C from U order by C) order by A",
         "select A from T where(K=1) ORDER BY A"},
        {"g", "K=1", "select (A) from T", "select (A) from T WHERE  K=1"},
        {"g", "K=1", "select (select X from U where Y=1 order by X) from T where C=2 order by A",
         "select (select X from U where Y=1 order by X) from T where K=1 ORDER BY A"},  // sub-query passed
                                                                                        // over
        {"g", "", S + " where C=2 order by A", "select A from T where ORDER BY A"},
        {"g", "K=1", S + " where C=2 order by", "select A from T where K=1"},  // nothing after ORDER BY
        {"g", "K=1", "select A from T \n", "select A from T WHERE  K=1"},
        // bad input
        {"g", "K=1", "select A from T where (C=2 order by A", "select A from T where K=1"},  // no ")": plain
        {"g", "K=1", "select A from T where C='x order by A", "select A from T where K=1 ORDER BY A"},
        {"g", "K=1", "", " WHERE  K=1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Txt(nUtil::IncluirCondicaoWhere(c.guarda, c.condicao, c.sql)), Txt(c.esperado))
            << Txt(c.sql);
    }
}

// --- LEFT JOINs ----------------------------------------------------------------------------------------

TEST(IncluirLeftJoins, JoinsAfterTheFirstTableAndItsAlias) {
    struct Case {
        QString tabelas, campos, outros, sql, filtro, aliases, outrosAliases, esperado;
    };
    // Separates the entries of different tables in the lists of tables, columns and aliases;
    // inside one entry ";" separates the column pairs. The lists are matched by position.
    const QString Sep = "{__Separador__}";
    const QString Base = "select A from T X where C=2";
    // For U and V the second join is tied to Y, the alias given by the first, so the order of the
    // entries matters: Y has to be joined before "Z.VID = Y.ID" can use it. A join already in the
    // statement is not added again. The filter is added in the same form as by AdicionarFiltroSQL,
    // and still is when an empty column list leaves no join to make.
    const Case cases[] = {
        {"U", "ID", "UID", Base, "", "Y", "X", "select A from T X left join U Y on Y.ID = X.UID where C=2"},
        {"U", "ID", "UID", "select A from T X left join U Y on Y.ID = X.UID where C=2", "", "Y", "X",
         "select A from T X left join U Y on Y.ID = X.UID where C=2"},
        {"U", "ID;SEQ", "UID;USEQ", "select A from T", "", "Y", "T",
         "select A from T left join U Y on Y.ID = T.UID and Y.SEQ = T.USEQ"},
        {"U", "ID;;SEQ", "UID; ;USEQ", "select A from T", "", "Y", "T",
         "select A from T left join U Y on Y.ID = T.UID and Y.SEQ = T.USEQ"},  // blank pairs are skipped
        {"U" + Sep + "V", "ID" + Sep + "VID", "UID" + Sep + "ID", Base, "", "Y" + Sep + "Z", "X" + Sep + "Y",
         "select A from T X left join U Y on Y.ID = X.UID left join V Z on Z.VID = Y.ID where C=2"},
        {"U", "ID", "UID", "select A from T left join W on W.A = T.A", "", "Y", "T",
         "select A from T left join U Y on Y.ID = T.UID left join W on W.A = T.A"},  // "left" is no alias
        {"U", "ID", "UID", "select A from T X", "C=2", "Y", "X",
         "select A from T X left join U Y on Y.ID = X.UID  where C=2"},
        {"U", "ID", "UID", Base, "D=3", "Y", "X",
         "select A from T X left join U Y on Y.ID = X.UID where (D=3) and ( C=2)"},
        {"U", "ID", "UID", "select A from T, W where C=2", "", "Y", "T",
         "select A from T, W left join U Y on Y.ID = T.UID where C=2"},  // "," separates like a blank
        {" ", "ID", "UID", Base, "", "Y", "X", Base},
        {"U", "", "UID", Base, "D=3", "Y", "X", "select A from T X where (D=3) and ( C=2)"},
        // no FROM, or no table after it: no joins
        {"U", "ID", "UID", "select 1", "", "Y", "X", "select 1"},
        {"U", "ID", "UID", "select 1 from", "", "Y", "X", "select 1 from"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Txt(nUtil::IncluirLeftJoins(c.tabelas, c.campos, c.outros, c.sql, c.filtro, c.aliases,
                                              c.outrosAliases)),
                  Txt(c.esperado))
            << Txt(c.sql) << " + " << Txt(c.tabelas);
    }
}

// --- Splitting -----------------------------------------------------------------------------------------

TEST(SepararSQLPorToken, CutsAroundTheChosenKeywords) {
    struct Case {
        QString sql;
        nUtil::TSQLTokens tipos;
        TnStringArray esperado;
    };
    // Each cut ends one piece and starts the next, so the row with three pieces has two cuts. A
    // keyword at the very end gives an empty last piece, and an empty text gives one empty piece
    // instead of an empty array. "union all" is cut at "union", so "all" stays with the following
    // piece.
    const Case cases[] = {
        {"select 1 from a union select 2 from b", {stUnion}, {"select 1 from a", " select 2 from b"}},
        {"select 1 from a union all select 2 from b\nUNION select 3 from c",
         {stUnion},
         {"select 1 from a", " all select 2 from b", " select 3 from c"}},
        {"select a from t where x=1 order by a", {stWhere, stOrderBy}, {"select a from t", " x=1", " a"}},
        {"select a from t  where x=1", {}, {"select a from t  where x=1"}},
        {"select a from t", {stUnion}, {"select a from t"}},
        {"select 1 union", {stUnion}, {"select 1", ""}},
        {"select 'union' from t /* union */", {stUnion}, {"select 'union' from t /* union */"}},
        {"", {stUnion}, {""}},
    };
    for (const Case& c : cases) {
        const TnStringArray Pecas = nUtil::SepararSQLPorToken(c.sql, c.tipos);
        EXPECT_EQ(Pecas, c.esperado) << Txt(c.sql) << " gave " << Txt(Pecas.join("|"));
    }
}

}  // namespace
