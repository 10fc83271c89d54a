// Driver escapes expanded per database kind: exact texts, {LIMIT} forms and bad input. The runs
// on the servers are in the backends' tests (ExpectEscapesRun, ExpectLimitWindow).
#include <gtest/gtest.h>

#include "platform/db/FDEscapes.h"
#include "platform/db/drivers/Driver.h"
#include "tests/db/DriverTestUtil.h"

using namespace dbdriver;
using namespace drivertest;

namespace {

// The position of a name here is the column of its text in TExpansion::Out: FB is 0, PG 1, SQLite
// 2, MSSQL 3, Ora 4 and ODBC 5. A new or moved name therefore means changing the size of Out, the
// bound 6 in the loops and each row of the tables.
const char* const Kinds[] = {"FB", "PG", "SQLite", "MSSQL", "Ora", "ODBC"};

// One text and what each kind makes of it, in the order of Kinds.
struct TExpansion {
    // Read as UTF-8, while the kind names are read as Latin-1, which is enough for their plain
    // letters.
    const char* In;
    // A row needs all six texts. With fewer, aggregate initialization leaves the rest null, and
    // building a std::string from a null pointer is undefined.
    const char* Out[6];
};

// Runs each text through all six kinds. It also demands an empty row window, so it suits texts
// without {LIMIT}: through ODBC such an escape comes back as numbers in Skip and Rows, which would
// fail here.
void ExpectExpansions(std::span<const TExpansion> Cases) {
    for (const TExpansion& Case : Cases) {
        for (int K = 0; K < 6; ++K) {
            // The same three checks run for many pairs of kind and text, so the trace is what
            // tells which pair failed.
            SCOPED_TRACE(std::string(Kinds[K]) + ": " + Case.In);
            const TExpandedSQL R = ExpandEscapes(QString::fromUtf8(Case.In), QString::fromLatin1(Kinds[K]));
            EXPECT_EQ(R.Text.toStdString(), std::string(Case.Out[K]));
            EXPECT_EQ(R.Skip, 0);
            EXPECT_EQ(R.Rows, 0);
        }
    }
}

// Covers the usual spelling of each escape. Some kinds need more than another name: {LEFT(t, n)}
// becomes SUBSTR(t, 1, n) for SQLite and Ora, with the start position 1 put in as second argument.
// TIMESTAMPDIFF counts from its second argument to its third, so the kinds that subtract write b
// minus a. The MSSQL date loses its hyphens, and ODBC gets its own escape syntax back, with
// EXTRACT turned into the function for that part, such as YEAR.
TEST(FDEscapesTest, EachEscapeOfTheTablePerKind) {
    const TExpansion Cases[] = {
        {"{EXTRACT(year, d)}",
         {"EXTRACT(year FROM d)", "EXTRACT(year FROM d)", "CAST(STRFTIME('%Y', d) AS INTEGER)",
          "DATEPART(year, d)", "EXTRACT(year FROM d)", "{fn YEAR(d)}"}},
        {"{LENGTH(v)}",
         {"CHAR_LENGTH(v)", "LENGTH(v)", "LENGTH(v)", "LEN(v)", "LENGTH(v)", "{fn LENGTH(v)}"}},
        {"{LEFT(t, n)}",
         {"LEFT(t, n)", "LEFT(t, n)", "SUBSTR(t, 1, n)", "LEFT(t, n)", "SUBSTR(t, 1, n)", "{fn LEFT(t, n)}"}},
        {"{REPLACE(t, a, b)}",
         {"REPLACE(t, a, b)", "REPLACE(t, a, b)", "REPLACE(t, a, b)", "REPLACE(t, a, b)", "REPLACE(t, a, b)",
          "{fn REPLACE(t, a, b)}"}},
        {"{UCASE(x)}", {"UPPER(x)", "UPPER(x)", "UPPER(x)", "UPPER(x)", "UPPER(x)", "{fn UCASE(x)}"}},
        {"{fn CURDATE()}",
         {"CURRENT_DATE", "CURRENT_DATE", "DATE('now', 'localtime')", "CAST(GETDATE() AS DATE)",
          "TRUNC(SYSDATE)", "{fn CURDATE()}"}},
        {"{fn TIMESTAMPDIFF('DAY', a, b)}",
         {"DATEDIFF(DAY, a, b)", "(CAST(b AS DATE) - CAST(a AS DATE))",
          "CAST(JULIANDAY(DATE(b)) - JULIANDAY(DATE(a)) AS INTEGER)", "DATEDIFF(DAY, a, b)",
          "(TRUNC(b) - TRUNC(a))", "{fn TIMESTAMPDIFF(SQL_TSI_DAY, a, b)}"}},
        {"{d '2024-01-31'}",
         {"DATE '2024-01-31'", "DATE '2024-01-31'", "'2024-01-31'", "CAST('20240131' AS DATE)",
          "DATE '2024-01-31'", "{d '2024-01-31'}"}},
        {"{oj A LEFT OUTER JOIN B ON c}",
         {"A LEFT OUTER JOIN B ON c", "A LEFT OUTER JOIN B ON c", "A LEFT OUTER JOIN B ON c",
          "A LEFT OUTER JOIN B ON c", "A LEFT OUTER JOIN B ON c", "{oj A LEFT OUTER JOIN B ON c}"}},
    };
    ExpectExpansions(Cases);
}

// Covers the freedom allowed in writing: names in any case, {fn ...} around the table's functions
// or left out, blanks inside the braces. Through ODBC, {fn lEfT(t,n)} stays as it is, but the bare
// {length(v)} has to gain the fn form and becomes {fn LENGTH(v)}. Two rows pin the '?' rule:
// markers are bound by position, so writing the second date first would swap the two parameters.
// The text keeps the order and negates the difference, -(a - b) being b - a. A '?' inside quotes
// is no marker, so that row swaps its operands as usual.
TEST(FDEscapesTest, OdbcFormsNamesInAnyCaseAndTheOtherParts) {
    const TExpansion Cases[] = {
        // {fn ...} for the table's functions; through ODBC as written.
        {"{fn UCASE(x)}", {"UPPER(x)", "UPPER(x)", "UPPER(x)", "UPPER(x)", "UPPER(x)", "{fn UCASE(x)}"}},
        {"{fn lEfT(t,n)}",
         {"LEFT(t,n)", "LEFT(t,n)", "SUBSTR(t, 1,n)", "LEFT(t,n)", "SUBSTR(t, 1,n)", "{fn lEfT(t,n)}"}},
        {"{fn EXTRACT(month, d)}",
         {"EXTRACT(month FROM d)", "EXTRACT(month FROM d)", "CAST(STRFTIME('%m', d) AS INTEGER)",
          "DATEPART(month, d)", "EXTRACT(month FROM d)", "{fn MONTH(d)}"}},
        {"{CURDATE()}",
         {"CURRENT_DATE", "CURRENT_DATE", "DATE('now', 'localtime')", "CAST(GETDATE() AS DATE)",
          "TRUNC(SYSDATE)", "{fn CURDATE()}"}},
        {"{ Fn ucase(x) }", {"UPPER(x)", "UPPER(x)", "UPPER(x)", "UPPER(x)", "UPPER(x)", "{ Fn ucase(x) }"}},
        {"{length(v)}",
         {"CHAR_LENGTH(v)", "LENGTH(v)", "LENGTH(v)", "LEN(v)", "LENGTH(v)", "{fn LENGTH(v)}"}},
        {"{D '2024-02-29'}",
         {"DATE '2024-02-29'", "DATE '2024-02-29'", "'2024-02-29'", "CAST('20240229' AS DATE)",
          "DATE '2024-02-29'", "{D '2024-02-29'}"}},
        {"{timestampdiff(day, a, b)}",
         {"DATEDIFF(DAY, a, b)", "(CAST(b AS DATE) - CAST(a AS DATE))",
          "CAST(JULIANDAY(DATE(b)) - JULIANDAY(DATE(a)) AS INTEGER)", "DATEDIFF(DAY, a, b)",
          "(TRUNC(b) - TRUNC(a))", "{fn TIMESTAMPDIFF(SQL_TSI_DAY, a, b)}"}},
        // '?' markers keep their order where the days are counted backwards.
        {"{fn TIMESTAMPDIFF('DAY', ?, {d '2024-03-01'})}",
         {"DATEDIFF(DAY, ?, DATE '2024-03-01')", "(-(CAST(? AS DATE) - CAST(DATE '2024-03-01' AS DATE)))",
          "CAST(-(JULIANDAY(DATE(?)) - JULIANDAY(DATE('2024-03-01'))) AS INTEGER)",
          "DATEDIFF(DAY, ?, CAST('20240301' AS DATE))", "(-(TRUNC(?) - TRUNC(DATE '2024-03-01')))",
          "{fn TIMESTAMPDIFF(SQL_TSI_DAY, ?, {d '2024-03-01'})}"}},
        {"{fn TIMESTAMPDIFF('DAY', a, '?')}",
         {"DATEDIFF(DAY, a, '?')", "(CAST('?' AS DATE) - CAST(a AS DATE))",
          "CAST(JULIANDAY(DATE('?')) - JULIANDAY(DATE(a)) AS INTEGER)", "DATEDIFF(DAY, a, '?')",
          "(TRUNC('?') - TRUNC(a))", "{fn TIMESTAMPDIFF(SQL_TSI_DAY, a, '?')}"}},
        // What the SQL Server rewriting writes: the blanks around FROM stay on both sides.
        {"select {EXTRACT(year , data)} from t",
         {"select EXTRACT(year FROM data) from t", "select EXTRACT(year FROM data) from t",
          "select CAST(STRFTIME('%Y', data) AS INTEGER) from t", "select DATEPART(year , data) from t",
          "select EXTRACT(year FROM data) from t", "select {fn YEAR(data)} from t"}},
        {"{extract(Day,d)}",
         {"EXTRACT(Day FROM d)", "EXTRACT(Day FROM d)", "CAST(STRFTIME('%d', d) AS INTEGER)",
          "DATEPART(Day,d)", "EXTRACT(Day FROM d)", "{fn DAYOFMONTH(d)}"}},
        {"{EXTRACT(SECOND, d)}",
         {"EXTRACT(SECOND FROM d)", "EXTRACT(SECOND FROM d)", "CAST(STRFTIME('%S', d) AS INTEGER)",
          "DATEPART(SECOND, d)", "EXTRACT(SECOND FROM d)", "{fn SECOND(d)}"}},
    };
    // All rows here are free of {LIMIT}, as the helper's check for an empty window requires.
    ExpectExpansions(Cases);
}

// An inner escape is expanded before it serves as an argument of the outer one, so
// {LENGTH({LENGTH(a)})} gives LEN(LEN(a)) for MSSQL. The line break after "-- fim" has to survive
// when that argument moves: without it the closing " AS DATE)" would become part of the comment.
// In the last row a blank is added just where two words would run together: CURRENT_DATE needs one
// on both sides, while DATE('now', 'localtime') ends in a parenthesis and needs one in front
// alone.
TEST(FDEscapesTest, NestedEscapesLineBreaksAndBlanksKept) {
    const TExpansion Cases[] = {
        {"{LEFT({REPLACE({REPLACE(X, '.', '')}, '-', '')}, 10)}",
         {"LEFT(REPLACE(REPLACE(X, '.', ''), '-', ''), 10)",
          "LEFT(REPLACE(REPLACE(X, '.', ''), '-', ''), 10)",
          "SUBSTR(REPLACE(REPLACE(X, '.', ''), '-', ''), 1, 10)",
          "LEFT(REPLACE(REPLACE(X, '.', ''), '-', ''), 10)",
          "SUBSTR(REPLACE(REPLACE(X, '.', ''), '-', ''), 1, 10)",
          "{fn LEFT({fn REPLACE({fn REPLACE(X, '.', '')}, '-', '')}, 10)}"}},
        {"{LEFT({REPLACE({REPLACE(E.I,'.', '')},'-', '')} , 8)} = '1'",
         {"LEFT(REPLACE(REPLACE(E.I,'.', ''),'-', '') , 8) = '1'",
          "LEFT(REPLACE(REPLACE(E.I,'.', ''),'-', '') , 8) = '1'",
          "SUBSTR(REPLACE(REPLACE(E.I,'.', ''),'-', '') , 1, 8) = '1'",
          "LEFT(REPLACE(REPLACE(E.I,'.', ''),'-', '') , 8) = '1'",
          "SUBSTR(REPLACE(REPLACE(E.I,'.', ''),'-', '') , 1, 8) = '1'",
          "{fn LEFT({fn REPLACE({fn REPLACE(E.I,'.', '')},'-', '')} , 8)} = '1'"}},
        {"{fn TIMESTAMPDIFF('DAY', DATA, {fn CURDATE()})} > 30",
         {"DATEDIFF(DAY, DATA, CURRENT_DATE) > 30", "(CAST(CURRENT_DATE AS DATE) - CAST(DATA AS DATE)) > 30",
          "CAST(JULIANDAY(DATE(DATE('now', 'localtime'))) - JULIANDAY(DATE(DATA)) AS INTEGER) > 30",
          "DATEDIFF(DAY, DATA, CAST(GETDATE() AS DATE)) > 30", "(TRUNC(TRUNC(SYSDATE)) - TRUNC(DATA)) > 30",
          "{fn TIMESTAMPDIFF(SQL_TSI_DAY, DATA, {fn CURDATE()})} > 30"}},
        {"select {LENGTH({LENGTH(a)})} from t",
         {"select CHAR_LENGTH(CHAR_LENGTH(a)) from t", "select LENGTH(LENGTH(a)) from t",
          "select LENGTH(LENGTH(a)) from t", "select LEN(LEN(a)) from t", "select LENGTH(LENGTH(a)) from t",
          "select {fn LENGTH({fn LENGTH(a)})} from t"}},
        // A join over lines, with an escape in its condition.
        {"from {oj a\n  LEFT OUTER JOIN b\n  ON {UCASE(b.n)} = a.n}\nwhere 1 = 1",
         {"from a\n  LEFT OUTER JOIN b\n  ON UPPER(b.n) = a.n\nwhere 1 = 1",
          "from a\n  LEFT OUTER JOIN b\n  ON UPPER(b.n) = a.n\nwhere 1 = 1",
          "from a\n  LEFT OUTER JOIN b\n  ON UPPER(b.n) = a.n\nwhere 1 = 1",
          "from a\n  LEFT OUTER JOIN b\n  ON UPPER(b.n) = a.n\nwhere 1 = 1",
          "from a\n  LEFT OUTER JOIN b\n  ON UPPER(b.n) = a.n\nwhere 1 = 1",
          "from {oj a\n  LEFT OUTER JOIN b\n  ON {fn UCASE(b.n)} = a.n}\nwhere 1 = 1"}},
        {"{UCASE(\n  x )}",
         {"UPPER(\n  x )", "UPPER(\n  x )", "UPPER(\n  x )", "UPPER(\n  x )", "UPPER(\n  x )",
          "{fn UCASE(\n  x )}"}},
        // Arguments that move are taken without their blanks; a comment keeps its line break.
        {"{fn TIMESTAMPDIFF('DAY',\n a,\n b -- fim\n)}",
         {"DATEDIFF(DAY,\n a,\n b -- fim\n)", "(CAST(b -- fim\n AS DATE) - CAST(a AS DATE))",
          "CAST(JULIANDAY(DATE(b -- fim\n)) - JULIANDAY(DATE(a)) AS INTEGER)",
          "DATEDIFF(DAY,\n a,\n b -- fim\n)", "(TRUNC(b -- fim\n) - TRUNC(a))",
          "{fn TIMESTAMPDIFF(SQL_TSI_DAY,\n a,\n b -- fim\n)}"}},
        // A function argument holding a parenthesis, a comma and a brace in literals.
        {"{REPLACE(f(a, ')'), ',', '}')}",
         {"REPLACE(f(a, ')'), ',', '}')", "REPLACE(f(a, ')'), ',', '}')", "REPLACE(f(a, ')'), ',', '}')",
          "REPLACE(f(a, ')'), ',', '}')", "REPLACE(f(a, ')'), ',', '}')",
          "{fn REPLACE(f(a, ')'), ',', '}')}"}},
        // A word glued to the escape gets a blank.
        {"select{fn CURDATE()}as hoje",
         {"select CURRENT_DATE as hoje", "select CURRENT_DATE as hoje",
          "select DATE('now', 'localtime')as hoje", "select CAST(GETDATE() AS DATE)as hoje",
          "select TRUNC(SYSDATE)as hoje", "select{fn CURDATE()}as hoje"}},
    };
    ExpectExpansions(Cases);
}

// A brace inside a literal, a quoted name or a comment is plain text. The first part uses quoting
// that the six kinds treat alike, the second quoting that belongs to single kinds.
TEST(FDEscapesTest, QuotedTextsAndCommentsKeepTheirBraces) {
    const char* const Texts[] = {
        "select 'a {LIMIT(1,1)} b' from t",
        "select 'it''s {x}' from t /* {x} */",
        "select \"{x}\", `{y}` from t -- {z}",
        "select a /* {x} */ from t",
    };
    for (const char* Text : Texts) {
        for (const char* Kind : Kinds) {
            SCOPED_TRACE(std::string(Kind) + ": " + Text);
            // Held in a variable because its buffer is compared with the result's below and has to
            // stay alive until then.
            const QString SQL = QString::fromUtf8(Text);
            const TExpandedSQL R = ExpandEscapes(SQL, QString::fromLatin1(Kind));
            EXPECT_EQ(R.Text, SQL);
            // QString shares its buffer between copies until one is changed, so equal pointers
            // show that the text was handed back without being rebuilt.
            EXPECT_EQ(R.Text.constData(), SQL.constData());  // no copy
        }
    }
    // Kind-specific quoting: PostgreSQL's dollar bodies, E strings and nested comments; bracketed
    // names where the kind has them.
    const struct {
        // Each row applies to the named kind alone. The same characters can mean something else to
        // another one: [{x}] is a quoted name for MSSQL and a bad escape for FB.
        const char* Kind;
        // Each text holds {UCASE(a)} after the quoted part. Its expansion shows that the scan
        // found the true end of the quoting and went on. In "$1" the dollar sign starts a
        // parameter and opens no body, and in the FB row the backslash is an ordinary character,
        // so the literal ends at the next quote.
        const char* In;
        const char* Out;
    } Cases[] = {
        {"PG", "select $f$ {x} $f$, $$ {y} $$, {UCASE(a)}", "select $f$ {x} $f$, $$ {y} $$, UPPER(a)"},
        {"PG", "select E'\\' {x}', {UCASE(a)}", "select E'\\' {x}', UPPER(a)"},
        {"PG", "select /* a /* {x} */ {y} */ {UCASE(a)}", "select /* a /* {x} */ {y} */ UPPER(a)"},
        {"PG", "select $1, {UCASE(a)}", "select $1, UPPER(a)"},
        {"MSSQL", "select [{x}], {UCASE(a)}", "select [{x}], UPPER(a)"},
        {"SQLite", "select [{x}], {UCASE(a)}", "select [{x}], UPPER(a)"},
        {"FB", "select 'E' || '\\', {UCASE(a)}", "select 'E' || '\\', UPPER(a)"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(std::string(Case.Kind) + ": " + Case.In);
        EXPECT_EQ(
            ExpandEscapes(QString::fromUtf8(Case.In), QString::fromLatin1(Case.Kind)).Text.toStdString(),
            std::string(Case.Out));
    }
    // A text without a brace is the same string.
    const QString Plain = QStringLiteral("select a from t where b = 'x'");
    // ODBC keeps escapes in its output, yet it too returns the same buffer when there is nothing
    // to expand.
    EXPECT_EQ(ExpandEscapes(Plain, QStringLiteral("ODBC")).Text.constData(), Plain.constData());
}

// The arguments of {LIMIT} are the rows to skip and the rows to return, and zero or less means no
// bound. With (40,20) FB writes "first 20 skip 40" after select and PG appends "LIMIT 20 OFFSET
// 40". MSSQL can use TOP when nothing is skipped; otherwise its OFFSET needs an ORDER BY, so a
// statement without one gets ORDER BY (SELECT NULL). SQLite accepts OFFSET only after LIMIT, hence
// LIMIT -1 for (40,0). Appended clauses go before a closing ";", a trailing comment or FOR UPDATE.
TEST(FDEscapesTest, LimitFormsPerKind) {
    const TExpansion Cases[] = {
        {"select{LIMIT(40,20)} * from t order by a",
         {"select first 20 skip 40 * from t order by a", "select * from t order by a LIMIT 20 OFFSET 40",
          "select * from t order by a LIMIT 20 OFFSET 40",
          "select * from t order by a OFFSET 40 ROWS FETCH NEXT 20 ROWS ONLY",
          "select * from t order by a OFFSET 40 ROWS FETCH NEXT 20 ROWS ONLY", "select * from t order by a"}},
        {"select{LIMIT(0,20)} * from t order by a",
         {"select first 20 * from t order by a", "select * from t order by a LIMIT 20",
          "select * from t order by a LIMIT 20", "select top 20 * from t order by a",
          "select * from t order by a FETCH FIRST 20 ROWS ONLY", "select * from t order by a"}},
        {"select {LIMIT(40,0)} * from t",
         {"select skip 40 * from t", "select * from t OFFSET 40", "select * from t LIMIT -1 OFFSET 40",
          "select * from t ORDER BY (SELECT NULL) OFFSET 40 ROWS", "select * from t OFFSET 40 ROWS",
          "select * from t"}},
        {"select{LIMIT(-3,-1)} a from t",
         {"select a from t", "select a from t", "select a from t", "select a from t", "select a from t",
          "select a from t"}},
        // A trailing ";" and comment, FOR UPDATE.
        {"SELECT{limit( 40 , 20 )} a\nFROM t; -- fim",
         {"SELECT first 20 skip 40 a\nFROM t; -- fim", "SELECT a\nFROM t LIMIT 20 OFFSET 40; -- fim",
          "SELECT a\nFROM t LIMIT 20 OFFSET 40; -- fim",
          "SELECT a\nFROM t ORDER BY (SELECT NULL) OFFSET 40 ROWS FETCH NEXT 20 ROWS ONLY; -- fim",
          "SELECT a\nFROM t OFFSET 40 ROWS FETCH NEXT 20 ROWS ONLY; -- fim", "SELECT a\nFROM t; -- fim"}},
        {"select{LIMIT(40,20)} a from t where b = ')' order by a for update",
         {"select first 20 skip 40 a from t where b = ')' order by a for update",
          "select a from t where b = ')' order by a LIMIT 20 OFFSET 40 for update",
          "select a from t where b = ')' order by a LIMIT 20 OFFSET 40 for update",
          "select a from t where b = ')' order by a OFFSET 40 ROWS FETCH NEXT 20 ROWS ONLY for update",
          "select a from t where b = ')' order by a OFFSET 40 ROWS FETCH NEXT 20 ROWS ONLY for update",
          "select a from t where b = ')' order by a for update"}},
        // TOP goes after DISTINCT; FIRST before it.
        {"SELECT{LIMIT(0,3)} DISTINCT a FROM t",
         {"SELECT first 3 DISTINCT a FROM t", "SELECT DISTINCT a FROM t LIMIT 3",
          "SELECT DISTINCT a FROM t LIMIT 3", "SELECT DISTINCT top 3 a FROM t",
          "SELECT DISTINCT a FROM t FETCH FIRST 3 ROWS ONLY", "SELECT DISTINCT a FROM t"}},
    };
    // The loop is written out because ExpectExpansions would refuse the window that the ODBC
    // column returns.
    for (const TExpansion& Case : Cases) {
        for (int K = 0; K < 6; ++K) {
            SCOPED_TRACE(std::string(Kinds[K]) + ": " + Case.In);
            const TExpandedSQL R = ExpandEscapes(QString::fromUtf8(Case.In), QString::fromLatin1(Kinds[K]));
            EXPECT_EQ(R.Text.toStdString(), std::string(Case.Out[K]));
        }
    }
    // Through ODBC the cursor takes the window.
    const struct {
        const char* In;
        // What the caller must apply itself, since the ODBC text no longer mentions a limit. Zero
        // stands for "no bound" in both, and negative arguments come back as zero.
        Int64 Skip, Rows;
    } Windows[] = {{"select{LIMIT(40,20)} * from t", 40, 20},
                   {"select{LIMIT(0,20)} * from t", 0, 20},
                   {"select{LIMIT(40,0)} * from t", 40, 0},
                   {"select{LIMIT(-1,-1)} * from t", 0, 0}};
    // The messages carry the input because there is no trace in this loop.
    for (const auto& W : Windows) {
        const TExpandedSQL R = ExpandEscapes(QString::fromUtf8(W.In), QStringLiteral("ODBC"));
        EXPECT_EQ(R.Skip, W.Skip) << W.In;
        EXPECT_EQ(R.Rows, W.Rows) << W.In;
    }
}

// A {LIMIT} belongs to the select it follows. Inside a subquery the clause goes before the closing
// parenthesis of that subquery, and an outer limit lands at the end of the whole statement. In the
// SQLite row the inner (1,2) gives LIMIT 2 OFFSET 1 inside the parentheses and the outer (0,1)
// gives LIMIT 1 after x.
TEST(FDEscapesTest, LimitOfASubqueryAndSqlServerOrder) {
    const struct {
        const char* Kind;
        const char* In;
        const char* Out;
    } Cases[] = {
        {"PG", "select * from (select{LIMIT(1,2)} a from t order by a) x where a > 0",
         "select * from (select a from t order by a LIMIT 2 OFFSET 1) x where a > 0"},
        {"SQLite", "select{LIMIT(0,1)} * from (select{LIMIT(1,2)} a from t) x",
         "select * from (select a from t LIMIT 2 OFFSET 1) x LIMIT 1"},
        // Only the outer ORDER BY counts for SQL Server.
        {"MSSQL", "select{LIMIT(5,5)} a from (select top 3 a from t order by a) x",
         "select a from (select top 3 a from t order by a) x ORDER BY (SELECT NULL) OFFSET 5 ROWS FETCH NEXT "
         "5 ROWS "
         "ONLY"},
        {"MSSQL", "select{LIMIT(5,5)} a, {fn LENGTH(b)} from t ORDER\n BY a -- x",
         "select a, LEN(b) from t ORDER\n BY a OFFSET 5 ROWS FETCH NEXT 5 ROWS ONLY -- x"},
        // An escape at the end is a token of the statement.
        {"PG", "select{LIMIT(0,2)} a from t order by {UCASE(a)}",
         "select a from t order by UPPER(a) LIMIT 2"},
        {"FB", "select * from t where a in (select{LIMIT(0,1)} b from u)",
         "select * from t where a in (select first 1 b from u)"},
    };
    // Only the text is compared; no row here is for ODBC, the kind that hands back a window.
    for (const auto& Case : Cases) {
        SCOPED_TRACE(std::string(Case.Kind) + ": " + Case.In);
        EXPECT_EQ(
            ExpandEscapes(QString::fromUtf8(Case.In), QString::fromLatin1(Case.Kind)).Text.toStdString(),
            std::string(Case.Out));
    }
}

// The message must quote the escape from its opening brace, so that the faulty place can be found
// in a long statement. The rows fall into groups: unknown names, a wrong number of arguments,
// empty arguments, dates that do not exist or lack their two-digit parts, and {LIMIT} without two
// whole numbers or away from the word select. The limit 99999999999999999999 has twenty digits,
// more than an Int64 holds.
TEST(FDEscapesTest, BadEscapesRaiseWithTheirText) {
    const struct {
        const char* Kind;
        const char* In;
        // For an escape that is not closed this runs to the end of the statement, as in the SQLite
        // row.
        const char* Shown;  // the escape text in the message
    } Cases[] = {
        {"PG", "select {XYZ(1)} from t", "{XYZ(1)}"},
        {"FB", "select {fn TIMESTAMPDIFF('MONTH', a, b)} from t", "{fn TIMESTAMPDIFF('MONTH', a, b)}"},
        {"SQLite", "select {LEFT(a, 2 from t", "{LEFT(a, 2 from t"},
        {"MSSQL", "select{LIMIT(a,b)} * from t", "{LIMIT(a,b)}"},
        {"Ora", "select{LIMIT(1.5,2)} * from t", "{LIMIT(1.5,2)}"},
        {"PG", "select{LIMIT(1,99999999999999999999)} * from t", "{LIMIT(1,99999999999999999999)}"},
        {"PG", "select{LIMIT(1)} * from t", "{LIMIT(1)}"},
        {"PG", "select a, {LIMIT(1,2)} from t", "{LIMIT(1,2)}"},
        {"PG", "selectx{LIMIT(1,2)} a from t", "{LIMIT(1,2)}"},
        {"PG", "select {fn LIMIT(1,2)} a from t", "{fn LIMIT(1,2)}"},
        {"FB", "{EXTRACT(week, d)}", "{EXTRACT(week, d)}"},
        {"FB", "{LENGTH(a, b)}", "{LENGTH(a, b)}"},
        {"FB", "{UCASE()}", "{UCASE()}"},
        {"FB", "{LEFT(a, )}", "{LEFT(a, )}"},
        {"FB", "{fn CURDATE(1)}", "{fn CURDATE(1)}"},
        {"FB", "{UCASE(a) b}", "{UCASE(a) b}"},
        {"FB", "{UCASE}", "{UCASE}"},
        {"FB", "{fn}", "{fn}"},
        {"FB", "{fnUCASE(a)}", "{fnUCASE(a)}"},
        {"FB", "{}", "{}"},
        {"FB", "{d '2024-02-30'}", "{d '2024-02-30'}"},
        {"FB", "{d '2024-1-31'}", "{d '2024-1-31'}"},
        {"FB", "{d 2024}", "{d 2024}"},
        {"FB", "from {oj }", "{oj }"},
        {"ODBC", "{fn XYZ(1)}", "{fn XYZ(1)}"},
        // The innermost bad escape is named.
        {"PG", "{LEFT({XYZ(1)}, 2)}", "{XYZ(1)}"},
        {"PG", "{LEFT({UCASE(a), 2)}}", "{LEFT({UCASE(a), 2)}}"},
        // ODBC has one window, for the statement's own rows.
        {"ODBC", "select * from (select{LIMIT(1,1)} a from t) x", "{LIMIT(1,1)}"},
        {"ODBC", "select{LIMIT(0,1)} a from t union select{LIMIT(1,1)} b from u", "{LIMIT(1,1)}"},
        // Quoted the way another kind quotes: an escape for this one.
        {"FB", "select [{x}] from t", "{x}"},
        {"MSSQL", "select $$ {x} $$", "{x}"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(std::string(Case.Kind) + ": " + Case.In);
        // The expanded text is dropped here, because what counts is the error that the call
        // raises.
        const EDriverError E =
            ErrorOf([&] { ExpandEscapes(QString::fromUtf8(Case.In), QString::fromLatin1(Case.Kind)); });
        EXPECT_EQ(E.FDCode(), code::InvalidEscape);
        // The whole message is compared, so the kind in brackets, the number and the wording are
        // all fixed by this test.
        EXPECT_EQ(E.Message().toStdString(),
                  QStringLiteral("[Tarnex][%1]-109. Escape inválido: %2")
                      .arg(QString::fromLatin1(Case.Kind), QString::fromUtf8(Case.Shown))
                      .toStdString());
    }
    // An unclosed escape is shown up to 200 characters.
    const QString Long = QStringLiteral("select {LEFT(") + QString(1000, u'x');
    // The brace stands at position 7, after "select ". The 200 characters shown are therefore
    // "{LEFT(" and 194 times x, and the three dots mark the cut.
    EXPECT_EQ(
        ErrorOf([&] { ExpandEscapes(Long, QStringLiteral("PG")); }).Message(),
        QStringLiteral("[Tarnex][PG]-109. Escape inválido: ") + Long.mid(7, 200) + QStringLiteral("..."));
    // Escapes nest 64 deep.
    QString Deep = QStringLiteral("x");
    // Each turn wraps the text once more, so x ends up inside 64 escapes.
    for (int I = 0; I < 64; ++I) {
        Deep = QStringLiteral("{UCASE(") + Deep + QStringLiteral(")}");
    }
    // The deepest nesting that is still accepted, with all 64 levels expanded.
    EXPECT_EQ(ExpandEscapes(Deep, QStringLiteral("FB")).Text,
              QStringLiteral("UPPER(").repeated(64) + u'x' + QStringLiteral(")").repeated(64));
    // One more level makes 65. The message names the innermost {UCASE(x)}, since that is the one
    // beyond the limit, and not the outermost, which would repeat the whole text.
    EXPECT_EQ(ErrorOf([&] {
                  ExpandEscapes(QStringLiteral("{UCASE(") + Deep + QStringLiteral(")}"),
                                QStringLiteral("FB"));
              }).Message(),
              QStringLiteral("[Tarnex][FB]-109. Escape inválido: {UCASE(x)}"));
    // The kind is one of the six.
    const EDriverError Unknown =
        ErrorOf([] { ExpandEscapes(QStringLiteral("select 1"), QStringLiteral("MySQL")); });
    EXPECT_EQ(Unknown.FDCode(), code::UnknownDriver);
    // There is no kind to put in brackets here, so the prefix is shorter than that of the escape
    // errors.
    EXPECT_EQ(Unknown.Message(), QStringLiteral("[Tarnex]-101. DriverID desconhecido: MySQL"));
}

}  // namespace
