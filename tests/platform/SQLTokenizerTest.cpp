/*
 * Feeds SQL text to the tokenizer and compares the kind and text of every token with a table.
 * ReadAll passes the position and the current section from one call to the next, because the
 * section, such as select or from, decides whether a plain name comes back as a field or a table.
 * Separate tests cover the identifier options, repeated calls at the end of the text, and
 * GetTableNameFromSQL.
 */
#include <gtest/gtest.h>

#include <QString>
#include <vector>

#include "platform/classes/SQLTokenizer.h"

namespace {

struct Read {
    TSQLToken Kind;
    QString Text;
    bool operator==(const Read&) const = default;
};

// Makes a failed vector comparison print each token as its kind number and quoted text instead of
// raw bytes.
std::ostream& operator<<(std::ostream& Os, const Read& R) {
    return Os << int(R.Kind) << ":'" << R.Text.toStdString() << "'";
}

std::vector<Read> ReadAll(const QString& SQL, IDENTIFIEROption Option = idMixCase) {
    std::vector<Read> R;
    qsizetype P = 0;
    QString Token;
    TSQLToken Section = stUnknown;
    // The limit turns a tokenizer that never returns stEnd into a failed comparison instead of an
    // endless loop.
    for (int Guard = 0; Guard < 100000; ++Guard) {
        const TSQLToken T = rtl::NextSQLTokenEx(SQL, P, Token, Section, Option);
        EXPECT_LE(P, SQL.size());
        R.push_back({T, Token});
        if (T == stEnd)
            break;
        // The range test depends on the declaration order of TSQLToken: an enumerator added
        // between these two would start to count as a section.
        if (T >= stSelect && T <= stForUpdate)
            Section = T;
    }
    return R;
}

}  // namespace

TEST(SQLTokenizer, ReadsClassifiedTokensWithParenthesesAsSeparators) {
    struct Case {
        QString SQL;
        std::vector<Read> Expected;
    };
    // Parentheses split tokens but operators inside a name do not, so "(a+b)" gives the single
    // field "a+b". The star is stAllFields after select, yet a plain field name inside "count(*)"
    // after having.
    const Case Cases[] = {
        {"select (a+b) as c from t where x = 1;",
         {{stSelect, "select"},
          {stFieldName, "a+b"},
          {stFieldName, "as"},
          {stFieldName, "c"},
          {stFrom, "from"},
          {stTableName, "t"},
          {stWhere, "where"},
          {stFieldName, "x"},
          {stPredicate, "="},
          {stNumber, "1"},
          {stEnd, ""}}},
        {"select distinct * from a;b",
         {{stSelect, "select"},
          {stDistinct, "distinct"},
          {stAllFields, "*"},
          {stFrom, "from"},
          {stTableName, "a"},
          {stTableName, "b"},
          {stEnd, ""}}},
        {"order  by x desc",
         {{stOrderBy, "order by"}, {stFieldName, "x"}, {stDescending, "desc"}, {stEnd, ""}}},
        {"group by a having count(*)>1",
         {{stGroupBy, "group by"},
          {stFieldName, "a"},
          {stHaving, "having"},
          {stFieldName, "count"},
          {stFieldName, "*"},
          {stPredicate, ">"},
          {stNumber, "1"},
          {stEnd, ""}}},
        {"a is not null or b is null and c like 'x''y'",
         {{stFieldName, "a"},
          {stIsNotNull, "is not null"},
          {stOr, "or"},
          {stFieldName, "b"},
          {stIsNull, "is null"},
          {stAnd, "and"},
          {stFieldName, "c"},
          {stLike, "like"},
          {stValue, "x'y"},
          {stEnd, ""}}},
        {"s.t \"Q\".f",
         {{stTableName, "s"}, {stFieldName, "t"}, {stTableName, "Q"}, {stFieldName, "f"}, {stEnd, ""}}},
        {"union plan for update",
         {{stUnion, "union"}, {stPlan, "plan"}, {stForUpdate, "for update"}, {stEnd, ""}}},
        {"a /* c */", {{stFieldName, "a"}, {stComment, "/* c "}, {stFieldName, "*/"}, {stEnd, ""}}},
        {"x 'open", {{stFieldName, "x"}, {stFieldName, "'open"}, {stEnd, ""}}},
        {"", {{stEnd, ""}}},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(ReadAll(C.SQL), C.Expected) << C.SQL.toStdString();
}

TEST(SQLTokenizer, IdentifierOption) {
    const QString SQL = "select Ab from [Tb]";
    // Index 1 is the name after select and index 3 the name after from, as the two keywords take 0
    // and 2.
    EXPECT_EQ(ReadAll(SQL, idMakeUpperCase)[1], (Read{stFieldName, "AB"}));
    EXPECT_EQ(ReadAll(SQL, idMakeLowerCase)[1], (Read{stFieldName, "ab"}));
    EXPECT_EQ(ReadAll(SQL, idKeepQuotes)[3], (Read{stValue, "[Tb]"}));
    EXPECT_EQ(ReadAll(SQL, idMixCase)[3], (Read{stValue, "Tb"}));
}

TEST(SQLTokenizer, EndRepeatsAndPositionStaysInTheText) {
    const QString SQL = "a";
    qsizetype P = 0;
    QString Token;
    EXPECT_EQ(rtl::NextSQLToken(SQL, P, Token, stUnknown), stFieldName);
    EXPECT_EQ(rtl::NextSQLToken(SQL, P, Token, stUnknown), stEnd);
    EXPECT_EQ(rtl::NextSQLToken(SQL, P, Token, stUnknown), stEnd);
    // Three calls on a one-character text leave the position at 1, its size.
    EXPECT_EQ(P, 1);
}

// A dotted name comes back whole here, although the tokenizer itself splits "s.t" into two tokens.
// Without a from clause the result is empty.
TEST(SQLTokenizer, TableNameFromSQL) {
    struct Case {
        QString SQL, Expected;
    };
    const Case Cases[] = {
        {"select * from dbo.tab where x=1", "dbo.tab"},
        {"select * from tab;", "tab"},
        {"select a", ""},
        {"select * from \"T\"", "T"},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(rtl::GetTableNameFromSQL(C.SQL), C.Expected) << C.SQL.toStdString();
}
