// The SQL text of filters: condition texts, the WHERE/HAVING blocks and their positions,
// per-table texts, sub-selects and references, and the values that must never become SQL.
#include <gtest/gtest.h>

#include "core/nUtil/LiteraisSQL.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"
#include "tests/query/FilterFixture.h"

namespace {

// Filters are built from conditions and the resulting text is compared with literal SQL; no
// statement is executed. Condition, Column and AddFilter put conditions in, CompileParams turns
// their [marks] into parameters, and the build writes to the definition's SQL, to a table's
// TableFilter or to DataFilter. Conditions carry IsBuild from one build to the next, and a marked
// one is left out of a later WHERE, so several tests clear it by hand. Sub-selects come from the
// static SelectBuilder, which TSelectBuilder replaces while it lives. Failure tests also check
// that no SQL line was added.
struct TConditionCase {
    const char* Field;
    TnpqFilterOper Oper;
    const char* Text;
    const char* Sql;
};

// Writes Q2's select as the SQL generation does (two lines) while it lives.
class TSelectBuilder {
public:
    // Previous takes the installed writer before the body replaces it. The lambda holds this, so
    // the object must outlive each build that asks for a sub-select.
    TSelectBuilder() : Previous(TnpqPowerFilter::SelectBuilder) {
        TnpqPowerFilter::SelectBuilder = [this](TnpqPowerQuery* Definition, const QString& Name) {
            Calls.append(Name);
            TnpqQuery* Q = Definition->Queries(Definition->GetQueryIndex(Name));
            // The select is added to the definition's own SQL. The expected texts in
            // SubSelectsAndReferences show these lines inside the parentheses of the condition,
            // with the second one indented further.
            Definition->SQL()->Add(QStringLiteral("  SELECT s1_PED.CODCLI"));
            Definition->SQL()->Add(QStringLiteral("    FROM PED s1_PED"));
            // The selection's own filter runs as part of its select.
            if (Q->Filter()->HasFilter()) {
                // The inner build's result is passed on, and an exception from it goes through to
                // the outer build. This nesting is how a selection can come back to itself.
                return Q->Filter()->BuildFilter(npqFilterWhere, true, QString());
            }
            return true;
        };
    }
    // The writer the program installed comes back for the suites that follow.
    ~TSelectBuilder() { TnpqPowerFilter::SelectBuilder = Previous; }
    // A copy would leave the installed lambda pointing at the first object, and each destructor
    // would restore a writer of its own.
    TSelectBuilder(const TSelectBuilder&) = delete;
    TSelectBuilder& operator=(const TSelectBuilder&) = delete;
    QStringList Calls;

private:
    decltype(TnpqPowerFilter::SelectBuilder) Previous;
};

// A second selection Q2 over PED, with column Total = PED.VALOR.
TnpqQuery* AddOrders(TFilterDefinition& D) {
    // The table has to exist in the model before Q2 can take it in, and Q2 needs the table before
    // a column of it.
    TnpqTable* Ped = D.Model->Tables(D.Model->CreateTable(QStringLiteral("BASE"), QStringLiteral("PED"),
                                                          QStringLiteral("PED")));
    Ped->CreateField(QStringLiteral("CODCLI"), QStringLiteral("CODCLI"), ftInteger, 4);
    // VALOR_TOTAL is the name that reaches the SQL and Total the alias that filters use:
    // "f:Q2.Total" becomes s1_PED.VALOR_TOTAL.
    Ped->CreateField(QStringLiteral("VALOR_TOTAL"), QStringLiteral("Total"), ftFloat, 8);
    TnpqQuery* Q2 = D.Def.Queries(D.Def.AddQuery(QStringLiteral("Q2")));
    Q2->AddTable(QStringLiteral("PED"), QStringLiteral("PED"));
    Q2->AddValue(QStringLiteral("PED"), QStringLiteral("Total"), QStringLiteral("Total"));
    return Q2;
}

}  // namespace

TEST(FilterSql, ConditionTexts) {
    TFilterDefinition D;
    // Several texts collapse into IN, while several numbers stay separate comparisons joined with
    // OR, or with AND when negated. In "1.002,5" the dot groups thousands and the comma marks
    // decimals, giving 1002.5. "A\B_" is plain text, so it is wrapped in "%" and both the
    // backslash and "_" are escaped; "A\B_%" is the user's pattern, so "_" keeps its meaning and
    // just the backslash is doubled. "f:.Valor" names a column of the same selection.
    const TConditionCase Cases[] = {
        {"UF", npqFilterEqual, "SP|", "s0_CLI.UF = 'SP'"},
        {"UF", npqFilterEqual, "SP|RJ|", "s0_CLI.UF IN('SP', 'RJ')"},
        {"UF", npqFilterNotEqual, "SP|RJ|BLANK|", "s0_CLI.UF NOT IN('SP', 'RJ') AND s0_CLI.UF IS NOT NULL"},
        {"UF", npqFilterEqual, "BLANK|", "s0_CLI.UF IS NULL"},
        {"UF", npqFilterEqual, "BLANK|BLANK|", "s0_CLI.UF = 'BLANK' OR s0_CLI.UF IS NULL"},
        {"COD", npqFilterEqual, "1|2|", "(s0_CLI.COD = 1) OR (s0_CLI.COD = 2)"},
        {"COD", npqFilterNotEqual, "1|2|", "(s0_CLI.COD <> 1) AND (s0_CLI.COD <> 2)"},
        {"COD", npqFilterBetween, "1|10|", "s0_CLI.COD BETWEEN 1 AND 10"},
        {"COD", npqFilterNotBetween, "1|10|", "s0_CLI.COD NOT BETWEEN 1 AND 10"},
        {"COD", npqFilterGT, "100|", "s0_CLI.COD > 100"},
        {"VALOR", npqFilterLE, "1.002,5|", "s0_CLI.VALOR <= 1002.5"},
        {"UF", npqFilterLike, "SIL|", "s0_CLI.UF LIKE '%SIL%'"},
        {"UF", npqFilterLike, "AB*|", "s0_CLI.UF LIKE 'AB*'"},
        {"UF", npqFilterNotLike, "A%|B|", "s0_CLI.UF NOT LIKE 'A%' AND s0_CLI.UF NOT LIKE '%B%'"},
        {"UF", npqFilterLike, "A\\B_|", "s0_CLI.UF LIKE '%A\\\\B\\_%' ESCAPE '\\'"},
        {"UF", npqFilterLike, "A\\B_%|", "s0_CLI.UF LIKE 'A\\\\B_%' ESCAPE '\\'"},
        {"UF", npqFilterGT, "A|B|", "(s0_CLI.UF > 'A') OR (s0_CLI.UF > 'B')"},
        // One blank is the one-blank literal (never "= null", which holds for no row).
        {"UF", npqFilterEqual, "SPACE|", "s0_CLI.UF = ' '"},
        {"COD", npqFilterInclusion, "1;3;10..20|", "(s0_CLI.COD BETWEEN 10 AND 20\r\n           OR s0_CLI.COD IN (1, 3))"},
        {"COD", npqFilterEqual, "f:.Valor|", "s0_CLI.COD = s0_CLI.VALOR"},
    };
    for (const TConditionCase& C : Cases) {
        // Text goes in as the stored form with its bars and comes back as the bare condition,
        // without WHERE and the outer parentheses.
        EXPECT_EQ(D.ConditionText(QString::fromUtf8(C.Field), C.Oper, QString::fromUtf8(C.Text)),
                  QString::fromUtf8(C.Sql))
            << C.Text;
    }
}

TEST(FilterSql, ParametersBindMarkersAndToday) {
    TFilterDefinition D;
    D.Condition(QStringLiteral("UF"), npqFilterEqual, QStringLiteral("[UF]|"));
    // The parameter UF exists from here on; its value can then change without compiling again.
    D.F()->CompileParams();
    D.F()->Params()->SetValues(QStringLiteral("UF"), QStringLiteral("SP"));
    EXPECT_EQ(D.Where(), QStringList{QStringLiteral("   WHERE (((s0_CLI.UF = 'SP')))")});
    // A single blank is how a parameter says "no value": the condition is dropped, and with no
    // other condition there is no WHERE at all. Asking for a real blank takes the SPACE marker.
    D.F()->Params()->SetValues(QStringLiteral("UF"), QStringLiteral(" "));
    EXPECT_TRUE(D.Where().isEmpty());

    D.F()->ClearValues();
    D.Condition(QStringLiteral("COD"), npqFilterEqual, QStringLiteral("[:pCod]|"));
    D.F()->CompileParams();
    // A name that begins with a colon is written as a bind marker, so the text stays ":pCod"
    // whatever the value is. A plain name such as [UF] has its value converted and written in
    // place.
    D.F()->Params()->SetValues(QStringLiteral(":pCod"), QStringLiteral("'; drop table CLI; --"));
    EXPECT_EQ(D.Where(), QStringList{QStringLiteral("   WHERE (((s0_CLI.COD = :pCod)))")});

    // The expected literal changes with the day, so it is made with the conversion function
    // instead of being written out.
    const QString Today = nUtil::ValorParaSQLPorTipo(rtl::VarFromDateTime(rtl::Date()), ftDate);
    EXPECT_EQ(D.ConditionText(QStringLiteral("DATA"), npqFilterEqual, QStringLiteral("TODAY|")),
              QStringLiteral("s0_CLI.DATA = ") + Today);
}

TEST(FilterSql, PositionsJoinWithOrAndCommonConditionsComeFirst) {
    TFilterDefinition D;
    // The city has the same condition at positions 1 and 2, and the state has SP at 1 and RJ at 2.
    // Read directly that is (city and SP) or (city and RJ); the city is common to both and moves
    // in front, leaving city AND (SP OR RJ).
    D.CityAndStates(QStringLiteral("RJ|"));
    TnpqFilterValue* Cidade = D.F()->Values(0);
    TnpqFilterValue* Uf = D.F()->Values(1);
    EXPECT_EQ(D.Where(), (QStringList{QStringLiteral("   WHERE (((s0_CLI.CIDADE = 'SAO PAULO'))"),
                                      QStringLiteral("     AND (((s0_CLI.UF = 'SP'))"),
                                      QStringLiteral("      OR ((s0_CLI.UF = 'RJ'))))")}));
    // All four conditions count as written, including the city's second one, which appears just
    // once in the text. Clearing the marks lets the next Where write them again.
    for (TnpqFilterItem* C : {Cidade->Filters(0), Cidade->Filters(1), Uf->Filters(0), Uf->Filters(1)}) {
        EXPECT_TRUE(C->IsBuild);
        C->IsBuild = false;
    }

    // Removing the column takes both its conditions along. Nothing is common to the two positions
    // now, so the states open the block.
    Cidade->IsDeleted = true;
    EXPECT_EQ(D.Where(), (QStringList{QStringLiteral("   WHERE (((s0_CLI.UF = 'SP'))"),
                                      QStringLiteral("      OR ((s0_CLI.UF = 'RJ')))")}));
}

TEST(FilterSql, SamePositionJoinsWithAndAndTabShapesTheBlock) {
    TFilterDefinition D;
    // Position 1 on both columns gives AND. The texts have no closing bar, since storing them adds
    // it, and the digits are quoted because the columns are text.
    D.Column(QStringLiteral("UF"), 0)->AddFilter(1, npqFilterEqual, QStringLiteral("1"), false, true);
    D.Column(QStringLiteral("NOME"), 1)->AddFilter(1, npqFilterEqual, QStringLiteral("2"), false, true);
    EXPECT_EQ(D.Where(), (QStringList{QStringLiteral("   WHERE (((s0_CLI.UF = '1')"),
                                      QStringLiteral("     AND (s0_CLI.NOME = '2')))")}));

    // Build: tab 0, the block in DataFilter, and Tab back at 5.
    D.Def.SetDisplayParams(false);
    // Moving the second condition to position 2 turns the AND into OR. Parameter display is off,
    // so Build does not ask for a parameter screen, which no one has installed here.
    D.F()->Values(1)->Filters(0)->SetPosition(2);
    D.Def.SQL()->Clear();
    ASSERT_TRUE(D.F()->Build());
    TStrings* Lines = D.F()->DataFilter();
    // Stops the test before Strings reads a line that is not there.
    ASSERT_EQ(Lines->Count(), 2);
    EXPECT_EQ(Lines->Strings(0), QStringLiteral("WHERE (((s0_CLI.UF = '1'))"));
    EXPECT_EQ(Lines->Strings(1), QStringLiteral(" OR ((s0_CLI.NOME = '2')))"));
    EXPECT_EQ(D.F()->Tab(), 5);

    // Without live columns nothing is written and the build succeeds.
    D.F()->DeleteValues();
    EXPECT_TRUE(D.Where().isEmpty());
}

TEST(FilterSql, HavingHoldsOnlyAggregatesWithConvertedValues) {
    TFilterDefinition D;
    // Summing Valor moves its condition from WHERE to HAVING. The two calls to Where below ask for
    // one block each, and each returns just the conditions that belong to it.
    D.Q->Values(D.Q->GetValueAliasIndex(QStringLiteral("Valor")))->SetShow(npqShowSum);
    D.Condition(QStringLiteral("VALOR"), npqFilterGT, QStringLiteral("100|"));
    D.Condition(QStringLiteral("UF"), npqFilterEqual, QStringLiteral("D'Avila|"));
    EXPECT_EQ(D.Where(npqFilterHaving), QStringList{QStringLiteral("  HAVING (((SUM(s0_CLI.VALOR) > 100)))")});
    EXPECT_EQ(D.Where(npqFilterWhere), QStringList{QStringLiteral("   WHERE (((s0_CLI.UF = 'D''Avila')))")});
    D.F()->Values(0)->Filters(0)->SetFilter(QStringLiteral("100; drop table CLI|"));
    // The earlier HAVING build marked this condition as written. Left so, it could be skipped and
    // the new text would not be converted at all.
    D.F()->Values(0)->Filters(0)->IsBuild = false;
    D.Def.SQL()->Clear();
    // The column is numeric, so "100; drop table CLI" fails in the conversion. The SQL was cleared
    // just before, so a count of 0 shows that nothing was added ahead of the exception.
    EXPECT_ANY_THROW(D.F()->BuildFilter(npqFilterHaving, true, QString()));
    EXPECT_EQ(D.Def.SQL()->Count(), 0);
}

TEST(FilterSql, JoinConditionsInWhereOpenTheBlock) {
    TFilterDefinition D;
    TnpqQuery* Q2 = AddOrders(D);
    (void)Q2;
    // With this method the join has no ON clause: its equality goes to the head of WHERE, and the
    // filter follows it with AND.
    D.Model->JoinMethod = npqJoinWhere;
    // AddOrders put PED in the model and in Q2; the outer selection needs it as well, where it
    // gets the alias s0_PED.
    D.Q->AddTable(QStringLiteral("PED"), QStringLiteral("PED"));
    TnpqJoin* Join = D.Q->Joins(D.Q->AddJoin(QStringLiteral("CLI"), npqJoinInner, QStringLiteral("PED"), 0, QString()));
    Join->AddField(QStringLiteral("COD"), npqJoinEqual, QStringLiteral("CODCLI"));
    D.Condition(QStringLiteral("UF"), npqFilterEqual, QStringLiteral("SP|"));
    EXPECT_EQ(D.Where(), (QStringList{QStringLiteral("   WHERE (s0_CLI.COD = s0_PED.CODCLI)"),
                                      QStringLiteral("     AND (((s0_CLI.UF = 'SP')))")}));
}

TEST(FilterSql, PerTableTextsAndConditionsForJoins) {
    // A model's filter writes each table's TableFilter.
    TFilterDefinition D;
    TnpqPowerFilter* M = D.Model->Filter();
    M->AddValueAndFilter(0, QStringLiteral("CLI"), QStringLiteral("UF"), 1, npqFilterEqual, QStringLiteral("SP|"), false,
                         true);
    ASSERT_TRUE(M->BuildFilter(npqFilterWhere, true, QString()));
    // A model filter writes bare field names, without the s0_ alias a selection adds, and ends the
    // text with a line break.
    EXPECT_EQ(D.Model->Tables(0)->TableFilter(), QStringLiteral("((UF = 'SP'))\r\n"));

    // Conditions kept for the join go there; one the join build used is not repeated in WHERE.
    D.Condition(QStringLiteral("UF"), npqFilterEqual, QStringLiteral("SP|"))->Filters(0)->SetInWhere(false);
    D.Condition(QStringLiteral("COD"), npqFilterGT, QStringLiteral("5|"));
    TnpqTable* Cli = D.Q->Tables(0);
    // False together with a table name asks for the conditions kept out of WHERE. The UF condition
    // goes to Cli's TableFilter and is marked as built, so the Where below returns COD alone.
    ASSERT_TRUE(D.F()->BuildFilter(npqFilterWhere, false, QStringLiteral("CLI")));
    EXPECT_EQ(Cli->TableFilter(), QStringLiteral("((s0_CLI.UF = 'SP'))\r\n"));
    EXPECT_EQ(D.Where(), QStringList{QStringLiteral("   WHERE (((s0_CLI.COD > 5)))")});

    // Unused by a join, the condition lands in WHERE.
    for (Integer I = 0; I < D.F()->ValueCount(); ++I) {
        D.F()->Values(I)->Filters(0)->IsBuild = false;
    }
    const QStringList Lines = D.Where();
    // Two lines are expected now: UF opens the block and COD follows at the same position, so the
    // first line closes just its own parenthesis.
    ASSERT_EQ(Lines.size(), 2);
    EXPECT_EQ(Lines[0], QStringLiteral("   WHERE (((s0_CLI.UF = 'SP')"));
}

TEST(FilterSql, SubSelectsAndReferences) {
    TFilterDefinition D;
    TnpqQuery* Q2 = AddOrders(D);
    // Installed for all the sub-selects below and counted in Calls. It is declared after D and so
    // goes away first.
    TSelectBuilder Builder;
    // EXISTS has no left side: the column COD carries the condition but does not appear in the
    // text.
    EXPECT_EQ(D.ConditionText(QStringLiteral("COD"), npqFilterExists, QStringLiteral("s:Q2|")),
              QStringLiteral("EXISTS ( /*Q2*/  SELECT s1_PED.CODCLI\r\n            FROM PED s1_PED)"));
    // ANY before "s:" is placed between the operator and the sub-select.
    EXPECT_EQ(D.ConditionText(QStringLiteral("COD"), npqFilterEqual, QStringLiteral("ANYs:Q2|")),
              QStringLiteral("s0_CLI.COD =  ANY ( /*Q2*/  SELECT s1_PED.CODCLI\r\n            FROM PED s1_PED)"));
    // A field reference to another selection's column, and an expression rewritten.
    EXPECT_EQ(D.ConditionText(QStringLiteral("VALOR"), npqFilterGT, QStringLiteral("f:Q2.Total|")),
              QStringLiteral("s0_CLI.VALOR > s1_PED.VALOR_TOTAL"));
    // The expression names the model's table, and the build rewrites CLI.VALOR to s0_CLI.VALOR. No
    // single field stands behind it, so its data type is set by hand.
    D.Q->Values(D.Q->AddValue(QString(), QStringLiteral("CLI.VALOR * 2"), QStringLiteral("Dobro")))->SetDataType(ftFloat);
    D.F()->ClearValues();
    Integer Index = -1;
    D.F()->AddValue(0, QString(), QStringLiteral("Dobro"), Index)->AddFilter(1, npqFilterGT, QStringLiteral("10|"),
                                                                          false, true);
    EXPECT_EQ(D.Where(), QStringList{QStringLiteral("   WHERE (((s0_CLI.VALOR * 2 > 10)))")});

    // [X]s:Q2| with X blank drops the whole condition.
    D.F()->ClearValues();
    D.Condition(QStringLiteral("COD"), npqFilterExists, QStringLiteral("[X]s:Q2|"));
    // X gets no default and therefore holds a blank. The condition is dropped before its select is
    // asked for, so Calls does not grow.
    D.F()->CompileParams();
    EXPECT_TRUE(D.Where().isEmpty());

    // A sub-select whose selection names the outer one (through its filter) fails the build.
    Integer I2 = -1;
    // Step_1 is the outer selection. Its build asks for Q2, Q2's own filter is built as part of
    // that select, and that filter asks for Step_1 again. The build has to stop with an error
    // there, or it would go round without end.
    Q2->Filter()->AddValue(0, QString(), QStringLiteral("Total"), I2)
        ->AddFilter(1, npqFilterExists, QStringLiteral("s:Step_1|"), false, true);
    D.F()->ClearValues();
    D.Condition(QStringLiteral("COD"), npqFilterExists, QStringLiteral("s:Q2|"));
    D.Def.SQL()->Clear();
    try {
        D.F()->BuildFilter(npqFilterWhere, true, QString());
        ADD_FAILURE();
    } catch (const EnpqError& E) {
        EXPECT_TRUE(E.Message().contains(QStringLiteral("[Step_1]"))) << E.Message().toStdString();
    }
    EXPECT_EQ(D.Def.SQL()->Count(), 0);
    // Three calls: the EXISTS text, the ANY text and the failing build. Field references, the
    // expression and the blank parameter need no select.
    EXPECT_EQ(Builder.Calls, (QStringList{QStringLiteral("Q2"), QStringLiteral("Q2"), QStringLiteral("Q2")}));
}

TEST(FilterSql, FailuresNeverReachTheSql) {
    TFilterDefinition D;
    struct Case {
        const char* Field;
        TnpqFilterOper Oper;
        const char* Text;
        // A null Message accepts the exception with any text.
        const char* Message;
    };
    // In order: a type that cannot be compared, a selection that does not exist, a quote inside a
    // bind marker's name, text where a number is needed, and a reference to an unknown column.
    const Case Cases[] = {
        {"OBS", npqFilterEqual, "x|", "Erro: Tipo de dados incompatível"},
        {"COD", npqFilterExists, "s:Q9|", "Sub-Seleção [Q9] não encontrada."},
        {"COD", npqFilterEqual, "[:p'x]|", nullptr},
        {"COD", npqFilterEqual, "1 or 1=1|", nullptr},
        {"COD", npqFilterEqual, "f:.Q9x|", nullptr},
    };
    for (const Case& C : Cases) {
        D.F()->ClearValues();
        D.Condition(QString::fromUtf8(C.Field), C.Oper, QString::fromUtf8(C.Text));
        D.F()->CompileParams();
        // Just the third case has this parameter. With a value present, its failure comes from the
        // name and not from a blank value dropping the condition.
        D.F()->Params()->SetValues(QStringLiteral(":p'x"), QStringLiteral("1"));
        D.Def.SQL()->Clear();
        try {
            D.F()->BuildFilter(npqFilterWhere, true, QString());
            ADD_FAILURE() << C.Text;
        } catch (const Exception& E) {
            if (C.Message != nullptr) {
                EXPECT_EQ(E.Message(), QString::fromUtf8(C.Message));
            }
        }
        EXPECT_EQ(D.Def.SQL()->Count(), 0) << C.Text;
    }

    // An unknown field in a rewritten expression names the table and the field.
    D.Q->AddValue(QString(), QStringLiteral("CLI.XX + 1"), QStringLiteral("Bad"));
    D.F()->ClearValues();
    Integer Index = -1;
    D.F()->AddValue(0, QString(), QStringLiteral("Bad"), Index)->AddFilter(1, npqFilterGT, QStringLiteral("1|"), false, true);
    try {
        D.F()->BuildFilter(npqFilterWhere, true, QString());
        ADD_FAILURE();
    } catch (const EnpqError& E) {
        // Both names are needed in the message, since an expression can use fields of several
        // tables.
        EXPECT_TRUE(E.Message().contains(QStringLiteral("[XX]")) && E.Message().contains(QStringLiteral("[CLI]")))
            << E.Message().toStdString();
    }

    // A column whose table does not resolve: False, nothing appended.
    D.F()->ClearValues();
    D.Condition(QStringLiteral("UF"), npqFilterEqual, QStringLiteral("SP|"));
    D.Q->RemoveTable(QStringLiteral("CLI"));
    D.Q->AddValue(QString(), QStringLiteral("1"), QStringLiteral("Solto"));
    // The column now names a table alias the selection does not have. This ends in False, not in
    // an exception, so a caller has to look at the result.
    D.F()->Values(0)->SetVTableAlias(QStringLiteral("SUMIU"));
    D.Def.SQL()->Clear();
    EXPECT_FALSE(D.F()->BuildFilter(npqFilterWhere, true, QString()));
    EXPECT_EQ(D.Def.SQL()->Count(), 0);
}

TEST(FilterSql, CompositeKeyConditions) {
    TFilterDefinition D;
    TnpqPowerFilter* M = D.Model->Filter();
    // Each value carries its field in braces. The first pair, COD 1 and VALOR 2, is the lower end
    // of the key and the second pair, 5 and 6, the upper end.
    M->AddValueAndFilter(0, QStringLiteral("CLI"), QStringLiteral("COD"), 1, npqFilterNotBetween,
                         QStringLiteral("{COD}1|{VALOR}2|{COD}5|{VALOR}6|"), true, true);
    ASSERT_TRUE(M->BuildFilter(npqFilterWhere, true, QString()));
    // The pair is compared as one key: VALOR decides just where COD equals an end. (1, 2), (3,
    // 100) and (5, 6) lie in the range and are rejected by NOT; (1, 1) and (5, 7) lie outside and
    // are kept.
    const QString Text = D.Model->Tables(0)->TableFilter();
    // The negated range of the key (COD, VALOR), never the range itself.
    EXPECT_EQ(Text, QStringLiteral("((NOT (((COD > 1)\r\n"
                                   "            or ((COD = 1) and (VALOR >= 2)))\r\n"
                                   "     and ((COD < 5)\r\n"
                                   "            or ((COD = 5) and (VALOR <= 6))))))\r\n"));
}
