// The SELECT text of definitions per database kind: select list, FROM with the join forms, WHERE
// and HAVING from the filters, GROUP BY, ORDER BY, unions, quoting, optional joins and
// parameter values.
#include <gtest/gtest.h>

#include "platform/rtl/FormatSettings.h"
#include "tests/query/SqlFixture.h"
#include "tests/support/TestUtil.h"

namespace {

// Keywords are padded to end in column eight ("  SELECT", "    FROM", "   WHERE"), then comes one
// space, so the second and later items of a clause start after nine spaces.
const QString N9(9, u' ');

// Group on A.NAME, sum of B.PRICE as TOTAL, A inner join B on ID.
QStringList JoinedGroup(TnpqDatabase Kind) {
    TSqlDefinition D(Kind);
    D.Q->AddTable(QStringLiteral("A"), QStringLiteral("a"));
    D.Q->AddTable(QStringLiteral("B"), QStringLiteral("b"));
    // The first name of a pair belongs to the left table and the second to the right one, so this
    // pair becomes s0_a.ID = s0_b.ID.
    D.Join(D.Q, QStringLiteral("a"), npqJoinInner, QStringLiteral("b"), {{"ID", "ID"}});
    D.Column(D.Q, QStringLiteral("a"), QStringLiteral("NAME"), QStringLiteral("NAME"), npqShowGroup);
    D.Column(D.Q, QStringLiteral("b"), QStringLiteral("PRICE"), QStringLiteral("TOTAL"), npqShowSum);
    return D.Build();
}

// Table aliases carry the index of their selection, so Cli in selection 0 becomes s0_Cli. Nome
// differs from NOME in case alone and gets no output alias, while Total differs from VALOR and is
// written. The grouped column shows up both in the select list and in GROUP BY; the summed one
// stays out of GROUP BY.
TEST(SqlBuildTest, SelectListGroupsAndAliasesOnlyWhereTheyDiffer) {
    TSqlDefinition D;
    D.Q->AddTable(QStringLiteral("CLIENTE"), QStringLiteral("Cli"));
    D.Column(D.Q, QStringLiteral("Cli"), QStringLiteral("NOME"), QStringLiteral("Nome"), npqShowGroup);
    D.Column(D.Q, QStringLiteral("Cli"), QStringLiteral("VALOR"), QStringLiteral("Total"), npqShowSum);
    EXPECT_EQ(D.Build(), (QStringList{QStringLiteral("  SELECT s0_Cli.NOME,"),
                                      N9 + QStringLiteral("SUM(s0_Cli.VALOR) Total"),
                                      QStringLiteral("    FROM CLIENTE s0_Cli"),
                                      QStringLiteral("GROUP BY s0_Cli.NOME")}));
    // The definition's own list holds a copy of the first selection's statement.
    EXPECT_EQ(LinesOf(D.Def.SQL()), LinesOf(D.Q->SQL()));
}

TEST(SqlBuildTest, SubSelectionsWriteNoOutputAliasesAndNoOrder) {
    TSqlDefinition D;
    TnpqQuery* S = D.AddSelection(QStringLiteral("Sub"));
    S->SetSelectType(npqsSubQueryDistinct);
    S->AddTable(QStringLiteral("CLIENTE"), QStringLiteral("Cli"));
    // The alias and the sort are set on purpose: neither "Total" nor an ORDER BY may turn up in
    // the text expected below.
    D.Column(S, QStringLiteral("Cli"), QStringLiteral("VALOR"), QStringLiteral("Total"), npqShowMax)
        ->SetSort(npqSortAscending);
    D.Q->AddTable(QStringLiteral("A"), QStringLiteral("a"));
    D.Column(D.Q, QStringLiteral("a"), QStringLiteral("ID"), QStringLiteral("ID"));
    ASSERT_TRUE(D.Def.BuildQuery());
    EXPECT_EQ(S->SQL()->Count(), 0);  // only plain selections are built
    // Building by name reaches the subselection that BuildQuery passed over, and adds its text
    // behind what the definition's list already holds.
    ASSERT_TRUE(D.Def.BuildSelectSQL(QStringLiteral("Sub")));
    // The first two lines, SELECT and FROM of selection 0, are left from BuildQuery, so the
    // comparison starts at index 2. The prefix is now s1_, as Sub has index 1.
    EXPECT_EQ(LinesOf(D.Def.SQL()).mid(2), (QStringList{QStringLiteral("  SELECT DISTINCT"),
                                                       N9 + QStringLiteral("MAX(s1_Cli.VALOR)"),
                                                       QStringLiteral("    FROM CLIENTE s1_Cli")}));
}

TEST(SqlBuildTest, InnerJoinInFromPerKind) {
    // This kind puts AS before column and table aliases alike; npqDBX below separates them with a
    // space alone. Join layout and grouping are the same for both.
    EXPECT_EQ(JoinedGroup(npqMSSQL),
              (QStringList{QStringLiteral("  SELECT s0_a.NAME,"), N9 + QStringLiteral("SUM(s0_b.PRICE) AS TOTAL"),
                           QStringLiteral("    FROM A AS s0_a"), N9 + QStringLiteral("INNER JOIN B AS s0_b"),
                           QStringLiteral("        ON s0_a.ID = s0_b.ID"), QStringLiteral("GROUP BY s0_a.NAME")}));
    EXPECT_EQ(JoinedGroup(npqDBX),
              (QStringList{QStringLiteral("  SELECT s0_a.NAME,"), N9 + QStringLiteral("SUM(s0_b.PRICE) TOTAL"),
                           QStringLiteral("    FROM A s0_a"), N9 + QStringLiteral("INNER JOIN B s0_b"),
                           QStringLiteral("        ON s0_a.ID = s0_b.ID"), QStringLiteral("GROUP BY s0_a.NAME")}));
}

TEST(SqlBuildTest, FilterBlocksStandBetweenFromAndGroupBy) {
    TSqlDefinition D(npqMSSQL);
    D.Q->AddTable(QStringLiteral("A"), QStringLiteral("a"));
    D.Q->AddTable(QStringLiteral("B"), QStringLiteral("b"));
    D.Join(D.Q, QStringLiteral("a"), npqJoinInner, QStringLiteral("b"), {{"ID", "ID"}});
    D.Column(D.Q, QStringLiteral("a"), QStringLiteral("NAME"), QStringLiteral("NAME"), npqShowGroup);
    D.Column(D.Q, QStringLiteral("b"), QStringLiteral("PRICE"), QStringLiteral("TOTAL"), npqShowSum);
    // The bar ends a value in the filter text and does not reach the SQL. The column's type
    // decides the literal: NAME is a string field and gives 'X', PRICE is a float field and gives
    // a bare 10.
    D.Condition(D.Q, QStringLiteral("NAME"), npqFilterEqual, QStringLiteral("X|"));
    // This condition is added with the same InWhere default as the one on NAME, but its column is
    // a sum, so it has to come out in HAVING with the whole SUM expression repeated.
    D.Condition(D.Q, QStringLiteral("TOTAL"), npqFilterGT, QStringLiteral("10|"));
    const QStringList Lines = D.Build();
    // The eight lines are two of select list, three of FROM with its join, then WHERE, GROUP BY
    // and HAVING. Stopping on another count keeps the indexes below within the list.
    ASSERT_EQ(Lines.size(), 8) << Lines.join(u'\n').toStdString();
    EXPECT_EQ(Lines[5], QStringLiteral("   WHERE (((s0_a.NAME = 'X')))"));
    EXPECT_EQ(Lines[6], QStringLiteral("GROUP BY s0_a.NAME"));
    EXPECT_EQ(Lines[7], QStringLiteral("  HAVING (((SUM(s0_b.PRICE) > 10)))"));
}

// The left join goes inside {oj ...} with its ON condition. Table C, joined by an inner join,
// follows the closing brace as a plain list item, and its condition moves to WHERE.
TEST(SqlBuildTest, XDataWritesOuterJoinsInEscapesAndInnerJoinsInWhere) {
    TSqlDefinition D(npqXData);
    for (const char* T : {"A", "B", "C"}) {
        D.Q->AddTable(QString::fromLatin1(T), QString::fromLatin1(T).toLower());
    }
    D.Join(D.Q, QStringLiteral("a"), npqJoinLeft, QStringLiteral("b"), {{"ID", "ID"}});
    D.Join(D.Q, QStringLiteral("b"), npqJoinInner, QStringLiteral("c"), {{"CID", "CID"}});
    // Both sorts are ascending, and this kind writes them without ASC, unlike npqDBX in the tests
    // that follow.
    D.Column(D.Q, QStringLiteral("a"), QStringLiteral("NAME"), QStringLiteral("Nome"))->SetSort(npqSortAscending);
    D.Column(D.Q, QStringLiteral("b"), QStringLiteral("PRICE"), QStringLiteral("Total"))->SetSort(npqSortAscending);
    EXPECT_EQ(D.Build(), (QStringList{QStringLiteral("  SELECT s0_a.NAME Nome,"),
                                      N9 + QStringLiteral("s0_b.PRICE Total"),
                                      QStringLiteral("    FROM {oj A s0_a"),
                                      N9 + QStringLiteral("LEFT OUTER JOIN B s0_b"),
                                      QString(22, u' ') + QStringLiteral("ON s0_a.ID = s0_b.ID},"),
                                      N9 + QStringLiteral("C s0_c"),
                                      QStringLiteral("   WHERE (s0_b.CID = s0_c.CID)"),
                                      QStringLiteral("ORDER BY 1 /* Nome */,"), N9 + QStringLiteral("2 /* Total */")}));
}

TEST(SqlBuildTest, OrderByItemsPerKind) {
    struct Case {
        TnpqDatabase Kind;
        bool OrderByAlias;
        const char* First;
        const char* Second;
    };
    // The same two sorted columns give four forms: position with the alias in a comment, bare
    // alias, table and field name, and table prefix with alias. For npqMSSQL the alias form is
    // switched off through the model, which is why the field names NAME and ID appear there.
    const Case Cases[] = {
        {npqDBX, true, "ORDER BY 1 /* Nome */ ASC,", "2 /* Total */ DESC"},
        {npqDB2, true, "ORDER BY Nome ASC,", "Total DESC"},
        {npqMSSQL, false, "ORDER BY s0_a.NAME ASC,", "s0_a.ID DESC"},
        {npqUnknown, true, "ORDER BY s0_a.Nome ASC,", "s0_a.Total DESC"},  // AliasByTable
    };
    for (const Case& C : Cases) {
        TSqlDefinition D(C.Kind);
        D.Model.OrderByAlias = C.OrderByAlias;
        D.Q->AddTable(QStringLiteral("A"), QStringLiteral("a"));
        D.Column(D.Q, QStringLiteral("a"), QStringLiteral("NAME"), QStringLiteral("Nome"))->SetSort(npqSortAscending);
        D.Column(D.Q, QStringLiteral("a"), QStringLiteral("ID"), QStringLiteral("Total"))->SetSort(npqSortDescending);
        const QStringList Lines = D.Build();
        // The comparison takes the last two lines, so there must be at least two before the start
        // index is computed.
        ASSERT_GE(Lines.size(), 2);
        EXPECT_EQ(Lines.mid(Lines.size() - 2),
                  (QStringList{QString::fromLatin1(C.First), N9 + QString::fromLatin1(C.Second)}))
            << C.Kind;
    }
}

// Columns with a sort of their own come first, then the fields of the selected sequence. The
// number is the place in the select list, not in the sort: Codigo is the second column and is
// written as 2, although it is sorted first.
TEST(SqlBuildTest, OrderBySequenceFollowsTheColumnsOwnSorts) {
    TSqlDefinition D(npqDBX);
    D.Q->AddTable(QStringLiteral("A"), QStringLiteral("a"));
    D.Column(D.Q, QStringLiteral("a"), QStringLiteral("NAME"), QStringLiteral("Nome"));
    D.Column(D.Q, QStringLiteral("a"), QStringLiteral("ID"), QStringLiteral("Codigo"))->SetSort(npqSortAscending);
    TnpqPowerOrderBy* O = D.Q->OrderBy();
    TnpqOrderBySeq* S = O->Seqs(O->AddSeq(QStringLiteral("Por nome"), false));
    // The sequence asks for descending here, but the expected line keeps ASC from the column
    // itself, and Codigo is not listed twice.
    S->AddField(QStringLiteral("Codigo"), npqSortFldDescending, false);  // has its own sort: skipped
    S->AddField(QStringLiteral("Nome"), npqSortFldDescending, false);
    // The sequence was added first and so has index 0; selecting it is what brings its fields into
    // ORDER BY.
    O->SetSelected(0);
    QStringList Lines = D.Build();
    EXPECT_EQ(Lines.mid(Lines.size() - 2),
              (QStringList{QStringLiteral("ORDER BY 2 /* Codigo */ ASC,"), N9 + QStringLiteral("1 /* Nome */ DESC")}));

    // No column has this alias, so the build must raise an error and not drop the field silently.
    // Only the end of the message is compared.
    S->AddField(QStringLiteral("Sumiu"), npqSortFldAscending, false);
    const QString Message = testutil::RaisedMessage([&] { D.Def.BuildQuery(); });
    EXPECT_TRUE(Message.endsWith(QStringLiteral("\r\nRevise a Seqüência"))) << Message.toStdString();

    // A removed sequence field is passed over.
    S->Fields(S->GetFieldAliasIndex(QStringLiteral("Sumiu"), false))->IsDeleted = true;
    // Lines still holds the earlier good build. Starting at the same index and comparing to the
    // end also shows that no extra line was added.
    EXPECT_EQ(D.Build().mid(Lines.size() - 2), Lines.mid(Lines.size() - 2));
}

// With three tables, InterBase wraps the first join in parentheses before the second is attached,
// so the opening one stands right after FROM. The other two kinds chain the joins without them.
TEST(SqlBuildTest, SeveralJoinsNestPerKind) {
    const auto Build = [](TnpqDatabase Kind) {
        TSqlDefinition D(Kind);
        for (const char* T : {"A", "B", "C"}) {
            D.Q->AddTable(QString::fromLatin1(T), QString::fromLatin1(T).toLower());
        }
        D.Join(D.Q, QStringLiteral("a"), npqJoinInner, QStringLiteral("b"), {{"ID", "ID"}});
        D.Join(D.Q, QStringLiteral("b"), npqJoinInner, QStringLiteral("c"), {{"CID", "CID"}});
        D.Column(D.Q, QStringLiteral("a"), QStringLiteral("NAME"), QStringLiteral("NAME"));
        // The SELECT line is dropped because only the FROM clause matters here.
        return D.Build().mid(1);
    };
    EXPECT_EQ(Build(npqInterBase),
              (QStringList{QStringLiteral("    FROM ( A s0_a"), N9 + QStringLiteral("INNER JOIN B s0_b"),
                           QStringLiteral("        ON s0_a.ID = s0_b.ID)"), N9 + QStringLiteral("INNER JOIN C s0_c"),
                           QStringLiteral("        ON s0_b.CID = s0_c.CID")}));
    EXPECT_EQ(Build(npqDBISAM),
              (QStringList{QStringLiteral("    FROM A s0_a"), N9 + QStringLiteral("INNER JOIN B s0_b"),
                           QStringLiteral("        ON s0_a.ID = s0_b.ID"), N9 + QStringLiteral("INNER JOIN C s0_c"),
                           QStringLiteral("        ON s0_b.CID = s0_c.CID")}));
    // The DBISAM text was checked in full just above, so equality with it is enough to pin the
    // npqDBX text.
    EXPECT_EQ(Build(npqDBX), Build(npqDBISAM));
}

// Oracle gets its tables as a comma list and the join condition as the first part of WHERE; the
// filter block then follows with AND in place of a second WHERE.
TEST(SqlBuildTest, JoinsInWhereUseTheListForm) {
    TSqlDefinition D(npqOracle);
    D.Q->AddTable(QStringLiteral("A"), QStringLiteral("a"));
    D.Q->AddTable(QStringLiteral("B"), QStringLiteral("b"));
    D.Join(D.Q, QStringLiteral("a"), npqJoinInner, QStringLiteral("b"), {{"ID", "ID"}});
    D.Column(D.Q, QStringLiteral("a"), QStringLiteral("NAME"), QStringLiteral("NAME"));
    D.Condition(D.Q, QStringLiteral("NAME"), npqFilterEqual, QStringLiteral("X|"));
    const QStringList Lines = D.Build();
    EXPECT_EQ(Lines.mid(1, 3), (QStringList{QStringLiteral("    FROM A s0_a,"), N9 + QStringLiteral("B s0_b"),
                                            QStringLiteral("   WHERE (s0_a.ID = s0_b.ID)")}));
    // Five lines are expected: SELECT, two for the table list, the join condition and the filter.
    // Index 4 below needs all of them.
    ASSERT_EQ(Lines.size(), 5);
    EXPECT_TRUE(Lines[4].startsWith(QStringLiteral("     AND ((")));

    // For npqUnknown the output alias itself carries the table prefix, giving s0_b.TOTAL, which
    // matches the form its ORDER BY items take in OrderByItemsPerKind.
    TSqlDefinition U(npqUnknown);
    U.Q->AddTable(QStringLiteral("B"), QStringLiteral("b"));
    U.Column(U.Q, QStringLiteral("b"), QStringLiteral("PRICE"), QStringLiteral("TOTAL"), npqShowSum);
    EXPECT_EQ(U.Build().first(), QStringLiteral("  SELECT SUM(s0_b.PRICE) AS s0_b.TOTAL"));
}

// A left join of A and B on ID, showing A.NAME.
void LeftJoin(TSqlDefinition& D, TnpqJoinType Type = npqJoinLeft) {
    // Type replaces the default left join with a right or inner one on the same tables, so a test
    // can vary the join form and nothing else.
    D.Q->AddTable(QStringLiteral("A"), QStringLiteral("a"));
    D.Q->AddTable(QStringLiteral("B"), QStringLiteral("b"));
    D.Join(D.Q, QStringLiteral("a"), Type, QStringLiteral("b"), {{"ID", "ID"}});
    D.Column(D.Q, QStringLiteral("a"), QStringLiteral("NAME"), QStringLiteral("NAME"));
}

// The tests compare this text as a whole, so a change to a single character of the raised message
// makes them fail.
const QString SemJuncaoExterna =
    QStringLiteral("Erro: Partido e direito exterior junção não é apoiado para este banco de dados.");

// Joins written in WHERE cannot be outer joins: the build refuses them, whatever way the
// definition came to that data model; inner joins still build there.
TEST(SqlBuildTest, OuterJoinsAreRefusedWhereJoinsGoInWhere) {
    for (const TnpqDatabase Kind : {npqOracle, npqAdvantage, npqBtrieve}) {
        for (const TnpqJoinType Type : {npqJoinLeft, npqJoinRight}) {
            TSqlDefinition D(Kind);
            LeftJoin(D, Type);
            // The refusal comes as a raised error, not as a false result from BuildQuery.
            EXPECT_EQ(testutil::RaisedMessage([&] { D.Def.BuildQuery(); }), SemJuncaoExterna) << Kind << ' ' << Type;
            // The error must come before the FROM clause is written, so no statement that lacks
            // the outer join is left in the selection's list.
            EXPECT_FALSE(D.Q->SQL()->Text().contains(QStringLiteral("FROM"))) << Kind << ' ' << Type;
        }
        // The control case: with the same kind and tables, an inner join must still build, which
        // shows that the join type causes the refusal.
        TSqlDefinition Inner(Kind);
        LeftJoin(Inner, npqJoinInner);
        EXPECT_TRUE(Inner.Def.BuildQuery()) << Kind;
    }

    // A model that changes kind after the join was made.
    TSqlDefinition D;
    LeftJoin(D);
    // The join is accepted and builds under the default kind first, so the refusals below come
    // from the later change of the model. This means the check has to run at build time, not when
    // the join is added.
    ASSERT_TRUE(D.Def.BuildQuery());
    D.Model.SetDatabaseType(npqOracle);
    EXPECT_EQ(testutil::RaisedMessage([&] { D.Def.BuildQuery(); }), SemJuncaoExterna);
    D.Model.SetDatabaseType(npqDBX);
    // The kind is npqDBX again and only the join method differs, so the refusal depends on where
    // joins are written and not on the name of the kind.
    D.Model.JoinMethod = npqJoinWhere;
    EXPECT_EQ(testutil::RaisedMessage([&] { D.Def.BuildQuery(); }), SemJuncaoExterna);
    // A join that is left out of the run is not written, so not refused.
    D.Q->Joins(0)->SetParamForIgnored(QStringLiteral("pB"));
    // A blank value for the join's parameter takes the join out of the run; the model still has
    // npqJoinWhere, yet the build now succeeds.
    D.Param(QStringLiteral("pB"), QStringLiteral(" "), tiString);
    EXPECT_TRUE(D.Def.BuildQuery());

    // A definition read from its file text into an Oracle model.
    TSqlDefinition Saved;
    LeftJoin(Saved);
    // Saving fills FileItems, whose text is what the other definition loads below; it has to come
    // first.
    ASSERT_TRUE(Saved.Def.SaveFileItems());
    TSqlDefinition Read(npqOracle);
    ASSERT_TRUE(Read.Def.LoadFromString(Saved.Def.FileItems.Text()));
    // The fixture attached the model while the definition was still empty, so it is attached again
    // now that the selections have been loaded.
    Read.Def.SetDataModel(&Read.Model);
    // Shows that the join survived saving and loading; without it there would be nothing to refuse
    // and the next check would mean little.
    ASSERT_EQ(Read.Def.Queries(0)->JoinCount(), 1);
    EXPECT_EQ(testutil::RaisedMessage([&] { Read.Def.BuildQuery(); }), SemJuncaoExterna);
}

// Informix writes its joins in FROM with their conditions; WHERE gets no copy of them.
TEST(SqlBuildTest, MixedJoinsWriteTheirConditions) {
    TSqlDefinition D(npqInformix);
    LeftJoin(D);
    D.Condition(D.Q, QStringLiteral("NAME"), npqFilterEqual, QStringLiteral("X|"));
    const QStringList Lines = D.Build();
    ASSERT_EQ(Lines.size(), 5);
    EXPECT_EQ(Lines.mid(1, 3), (QStringList{QStringLiteral("    FROM A s0_a"), N9 + QStringLiteral("LEFT OUTER JOIN B s0_b"),
                                            QString(13, u' ') + QStringLiteral("ON s0_a.ID = s0_b.ID")}));
    // WHERE opens directly with the filter's parentheses. A copy of the join condition would stand
    // here first, as it does for Oracle.
    EXPECT_TRUE(Lines[4].startsWith(QStringLiteral("   WHERE ((")));
}

TEST(SqlBuildTest, UnionsFrameTheirMembersAndNameExistingSelections) {
    TSqlDefinition D;
    D.Q->SetQueryName(QStringLiteral("Q1"));
    TnpqQuery* Q2 = D.AddSelection(QStringLiteral("Q2"));
    // As a subselection type, Q2 writes its column without the alias Nome, while Q1 keeps it.
    Q2->SetSelectType(npqsSubQuery);
    for (TnpqQuery* S : {D.Q, Q2}) {
        S->AddTable(QStringLiteral("A"), QStringLiteral("a"));
        D.Column(S, QStringLiteral("a"), QStringLiteral("NAME"), QStringLiteral("Nome"));
    }
    // Only Q1 has a sort, yet the ORDER BY must come after the last member, since it orders the
    // whole union.
    D.Q->Values(0)->SetSort(npqSortAscending);
    // Q1 lists itself as a member. Its statement is still written once, as the head of the union,
    // and only Q2 gets a Union frame.
    D.Q->Unions()->Add(QStringLiteral("Q1"));
    D.Q->Unions()->Add(QStringLiteral("Q2"));
    // The closing comment of Q2 is one list entry that contains line breaks. The comparison goes
    // entry by entry and does not split it.
    EXPECT_EQ(D.Build(), (QStringList{QStringLiteral("  SELECT s0_a.NAME Nome"), QStringLiteral("    FROM A s0_a"),
                                      QString(), QStringLiteral("Union  /*Q2*/"), QString(),
                                      QStringLiteral("  SELECT s1_a.NAME"), QStringLiteral("    FROM A s1_a"),
                                      QStringLiteral("\r\n  /* end União Q2*/\r\n\r\n"),
                                      QStringLiteral("ORDER BY 1 /* Nome */ ASC")}));

    D.Q->Unions()->Add(QStringLiteral("Q9"));
    EXPECT_EQ(testutil::RaisedMessage([&] { D.Def.BuildQuery(); }), QStringLiteral("Erro: Seleção [Q9] não existe"));
    // The failed build must leave the current selection where it was, at index 0.
    EXPECT_EQ(D.Def.QueryIndex(), 0);
}

// DISTINCT takes the rest of the SELECT line, so even the first column moves to a line of its own
// with the nine-space indent. In a plain select the first column follows the keyword.
TEST(SqlBuildTest, DistinctStandsOnTheSelectLine) {
    TSqlDefinition D;
    D.Q->SetSelectType(npqsSelectDistinct);
    D.Q->AddTable(QStringLiteral("A"), QStringLiteral("a"));
    D.Column(D.Q, QStringLiteral("a"), QStringLiteral("NAME"), QStringLiteral("NAME"));
    D.Column(D.Q, QStringLiteral("a"), QStringLiteral("ID"), QStringLiteral("ID"));
    EXPECT_EQ(D.Build().mid(0, 3), (QStringList{QStringLiteral("  SELECT DISTINCT"), N9 + QStringLiteral("s0_a.NAME,"),
                                                N9 + QStringLiteral("s0_a.ID")}));
}

TEST(SqlBuildTest, NamesThatClashWithKeywordsAreQuotedForTheKind) {
    struct Case {
        TnpqDatabase Kind;
        bool Verify;
        const char* Select;
        const char* From;
    };
    // ORDER is used as a table name and DATE as a field name. Quoting touches just these names,
    // not the aliases s0_o or Quando, and the marks depend on the kind: double quotes or square
    // brackets. With VerifyNames off the names are written bare.
    const Case Cases[] = {
        {npqDBX, true, "  SELECT s0_o.\"DATE\" Quando", "    FROM \"ORDER\" s0_o"},
        {npqMSSQL, true, "  SELECT s0_o.[DATE] AS Quando", "    FROM [ORDER] AS s0_o"},
        {npqDBX, false, "  SELECT s0_o.DATE Quando", "    FROM ORDER s0_o"},
    };
    for (const Case& C : Cases) {
        TSqlDefinition D(C.Kind);
        D.Model.VerifyNames = C.Verify;
        D.Q->AddTable(QStringLiteral("ORDER"), QStringLiteral("o"));
        D.Column(D.Q, QStringLiteral("o"), QStringLiteral("DATE"), QStringLiteral("Quando"));
        EXPECT_EQ(D.Build(), (QStringList{QString::fromLatin1(C.Select), QString::fromLatin1(C.From)})) << C.Kind;
    }
}

TEST(SqlBuildTest, JoinsWithABlankParameterAreLeftOut) {
    struct Case {
        const char* Value;
        bool WithParam;
        bool Kept;
    };
    // A parameter that exists but holds only spaces drops the join, and a filled one keeps it. In
    // the third case the parameter is not defined at all, which must not count as blank, so the
    // join stays.
    const Case Cases[] = {{"  ", true, false}, {"1", true, true}, {"", false, true}};
    for (const Case& C : Cases) {
        TSqlDefinition D;
        D.Q->AddTable(QStringLiteral("CLIENTE"), QStringLiteral("Cli"));
        D.Q->AddTable(QStringLiteral("PED"), QStringLiteral("Ped"));
        D.Join(D.Q, QStringLiteral("Cli"), npqJoinInner, QStringLiteral("Ped"), {{"COD", "CODCLI"}})
            ->SetParamForIgnored(QStringLiteral("pPed"));
        D.Column(D.Q, QStringLiteral("Cli"), QStringLiteral("NOME"), QStringLiteral("NOME"));
        if (C.WithParam) {
            D.Param(QStringLiteral("pPed"), QString::fromLatin1(C.Value), tiString);
        }
        const QStringList Lines = D.Build();
        if (C.Kept) {
            EXPECT_EQ(Lines.mid(1), (QStringList{QStringLiteral("    FROM CLIENTE s0_Cli"),
                                                 N9 + QStringLiteral("INNER JOIN PED s0_Ped"),
                                                 QStringLiteral("        ON s0_Cli.COD = s0_Ped.CODCLI")}))
                << C.Value;
        } else {
            // The right table goes together with its join; leaving it in FROM would give a product
            // of both tables.
            EXPECT_EQ(Lines.mid(1), QStringList{QStringLiteral("    FROM CLIENTE s0_Cli")});
        }
    }

    // Two ignorable joins in one pass: both right tables stay out, whatever the order.
    TSqlDefinition D;
    for (const char* T : {"A", "B", "C"}) {
        D.Q->AddTable(QString::fromLatin1(T), QString::fromLatin1(T).toLower());
    }
    D.Join(D.Q, QStringLiteral("a"), npqJoinLeft, QStringLiteral("b"), {{"ID", "ID"}})
        ->SetParamForIgnored(QStringLiteral("pB"));
    D.Join(D.Q, QStringLiteral("a"), npqJoinLeft, QStringLiteral("c"), {{"ID", "CID"}})
        ->SetParamForIgnored(QStringLiteral("pC"));
    // One parameter is empty and the other holds a space, and both count as blank.
    D.Param(QStringLiteral("pB"), QString(), tiString);
    D.Param(QStringLiteral("pC"), QStringLiteral(" "), tiString);
    D.Column(D.Q, QStringLiteral("a"), QStringLiteral("NAME"), QStringLiteral("NAME"));
    EXPECT_EQ(D.Build().mid(1), QStringList{QStringLiteral("    FROM A s0_a")});
    // Index 0 is A, so 1 and 2 are the right tables B and C. The build marks them as ignored and
    // does not remove them from the selection.
    EXPECT_TRUE(D.Q->Tables(1)->IsIgnored);
    EXPECT_TRUE(D.Q->Tables(2)->IsIgnored);
}

TEST(SqlBuildTest, ParameterValuesBecomeLiteralsOfWholeWordsOnly) {
    TSqlDefinition D;
    D.Q->AddTable(QStringLiteral("CLIENTE"), QStringLiteral("Cli"));
    // With no table name the second argument is taken as an expression. The brackets around the
    // parameter vanish together with its name, so [pValor] * 2 becomes 1.5 * 2.
    D.Column(D.Q, QString(), QStringLiteral("[pValor] * 2"), QStringLiteral("Dobro"));
    D.Column(D.Q, QString(), QStringLiteral("pNome"), QStringLiteral("Quem"));
    // The alias inside a longer word, a literal or a quoted name is not the parameter.
    D.Column(D.Q, QString(), QStringLiteral("'pValor' || pValorX"), QStringLiteral("Texto"));
    D.Param(QStringLiteral("pValor"), QStringLiteral("1,5"), tiNumeric);
    D.Param(QStringLiteral("pNome"), QStringLiteral("D'Avila"), tiString);
    // The format settings are shared by the whole test program. The destructor resets them even
    // when the ASSERT below leaves the function early, so the comma does not leak into other
    // tests.
    struct TRestore {
        ~TRestore() { rtl::ResetFormatSettings(); }
    } Restore;
    // The value "1,5" is read with the comma as decimal separator, but the SQL literal must have a
    // point: 1.5.
    rtl::FormatSettings().DecimalSeparator = u',';
    const QStringList Lines = D.Build();
    ASSERT_EQ(Lines.size(), 4) << Lines.join(u'\n').toStdString();
    EXPECT_EQ(Lines[0], QStringLiteral("  SELECT 1.5 * 2 Dobro,"));
    // The quote inside the value is doubled, so the literal does not end after the D.
    EXPECT_EQ(Lines[1], N9 + QStringLiteral("'D''Avila' Quem,"));
    EXPECT_EQ(Lines[2], N9 + QStringLiteral("'pValor' || pValorX Texto"));

    // A numeric parameter must hold a number. This text does not, so the build raises an error
    // that names the parameter instead of copying the value into the statement.
    D.Def.Params()->SetValues(QStringLiteral("pValor"), QStringLiteral("1; DROP TABLE CLIENTE"));
    const QString Message = testutil::RaisedMessage([&] { D.Def.BuildQuery(); });
    EXPECT_TRUE(Message.endsWith(QStringLiteral("\r\nAtualizando o parametro: pValor"))) << Message.toUtf8().toStdString();
}

TEST(SqlBuildTest, OrderByParameterTakesOnlyShownColumnsAndPositions) {
    TSqlDefinition D;
    D.Q->AddTable(QStringLiteral("A"), QStringLiteral("a"));
    D.Column(D.Q, QStringLiteral("a"), QStringLiteral("NAME"), QStringLiteral("Nome"))->SetSort(npqSortAscending);
    D.Column(D.Q, QStringLiteral("a"), QStringLiteral("ID"), QStringLiteral("Codigo"));
    // Hidden, so it is not in the select list: the shown columns are Nome at 1 and Codigo at 2.
    D.Column(D.Q, QStringLiteral("a"), QStringLiteral("ID"), QStringLiteral("Oculto"), npqHide);
    D.Param(QStringLiteral("OrderBy"), QStringLiteral("2 DESC, Nome"), tiUnknown);
    // Param() gives each parameter a data type; it is cleared here so that this one has none.
    D.Def.Params()->Params(0)->ClearDataTypes();
    // The parameter's text replaces the sort of Nome, and positions and aliases may be mixed in
    // it.
    EXPECT_EQ(D.Build().last(), QStringLiteral("ORDER BY 2 DESC, Nome"));
    // Position 3 lies past the two shown columns and 0 before the first; Oculto exists but is
    // hidden. The others break the form of a comma list in which each item is a column with at
    // most one direction.
    for (const char* Bad : {"3", "0", "Oculto", "Nome; DROP TABLE A", "1 DESC DESC", "Nome,", "(SELECT 1)",
                            "1 ASC -- x"}) {
        D.Def.Params()->SetValues(QStringLiteral("OrderBy"), QString::fromLatin1(Bad));
        EXPECT_EQ(testutil::RaisedMessage([&] { D.Def.BuildQuery(); }),
                  QStringLiteral("Erro: Valor inválido do parâmetro [OrderBy]: ") + QString::fromLatin1(Bad));
    }
    // A blank value counts as no order given, so the column's own sort applies again.
    D.Def.Params()->SetValues(QStringLiteral("OrderBy"), QStringLiteral(" "));
    EXPECT_EQ(D.Build().last(), QStringLiteral("ORDER BY 1 /* Nome */ ASC"));
}

TEST(SqlBuildTest, AFailedBuildKeepsItsPartAndRestoresTheDefinition) {
    TSqlDefinition D;
    TnpqQuery* Q2 = D.AddSelection(QStringLiteral("Q2"));
    D.Q->AddTable(QStringLiteral("A"), QStringLiteral("a"));
    D.Column(D.Q, QStringLiteral("a"), QStringLiteral("NAME"), QStringLiteral("NAME"));
    Q2->AddTable(QStringLiteral("A"), QStringLiteral("a"));
    D.Column(Q2, QStringLiteral("a"), QStringLiteral("NAME"), QStringLiteral("NAME"));
    // Table A has no field SUMIU, so this column fails after the one before it has been written.
    D.Column(Q2, QString(), QStringLiteral("a.SUMIU + 1"), QStringLiteral("Conta"));
    // Index and list get values that differ from a fresh definition's, so the checks below can
    // tell a restored state from an untouched default.
    D.Def.SetQueryIndex(1);
    D.Def.SQL()->Add(QStringLiteral("anterior"));
    // The error comes back as false here and is not raised, unlike the failures that the other
    // tests catch from BuildQuery.
    EXPECT_FALSE(D.Def.BuildSelectSQL(QString()));
    EXPECT_EQ(D.Def.QueryIndex(), 1);
    EXPECT_EQ(LinesOf(D.Def.SQL()), QStringList{QStringLiteral("anterior")});
    // The trailing comma shows where the build stopped: the first column was written in
    // expectation of a second, and the partial text is kept.
    EXPECT_EQ(LinesOf(Q2->SQL()), QStringList{QStringLiteral("  SELECT s1_a.NAME,")});
    // The first selection has its complete statement, SELECT and FROM, although the other one
    // failed.
    EXPECT_EQ(D.Q->SQL()->Count(), 2);
}

}  // namespace
