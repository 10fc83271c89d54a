/*
 * Parses filter texts into TFilterExpression objects and compares what they yield, for records
 * held in memory, with expected results. Most tests pass a table of filters to Check, which builds
 * the expression, binds a TRecord to its field names and evaluates it. The record comes second
 * because the expression's FieldNames() decides the order in which values are looked up by index.
 * Sample() supplies the shared values behind most tables, so changing one of them can turn
 * expectations in several tests. The last two tests look at failures instead: the constructor
 * raising on bad syntax, and SetFieldTypes raising on literals that don't suit a field's type.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/FilterExpr.h"
#include "platform/os/Clock.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FmtBcd.h"
#include "platform/rtl/Variant.h"

namespace {

// Gives UTF-8 bytes, a form that GoogleTest messages can stream and that keeps accented filter
// texts readable.
std::string S(const QString& Text) {
    return Text.toStdString();
}

using TFields = std::vector<std::pair<QString, QVariant>>;

// One record: values by field name (case ignored), bound in the expression's order.
class TRecord : public TFilterValueSource {
public:
    // Appends one value for each entry of FieldNames(), so position i in FValues belongs to name
    // i. The values are stored in the record itself, and neither argument is kept after
    // construction.
    TRecord(const TFilterExpression& Expression, const TFields& Fields) {
        for (const QString& Name : Expression.FieldNames()) {
            bool Found = false;
            for (const auto& [FieldName, Value] : Fields) {
                if (FieldName.compare(Name, Qt::CaseInsensitive) == 0) {
                    FValues.append(Value);
                    Found = true;
                    // The first match wins. Without this stop, a field listed twice would append
                    // two values and shift the index of those after it.
                    break;
                }
            }
            if (!Found) {
                // Marks the test as failed but lets it continue. The empty value appended next
                // keeps later fields at their proper index.
                ADD_FAILURE() << "no field " << S(Name) << " in " << S(Expression.Text());
                FValues.append(QVariant());
            }
        }
    }
    // Index is a position in the expression's FieldNames(), not in the TFields list. It must be in
    // range, since at() does no recovery.
    QVariant FieldValue(int Index) const override { return FValues.at(Index); }

private:
    QVariantList FValues;
};

// Leaving out the time gives midnight, so DATA equals a text that holds a date alone. N is the
// minutes: HORA is built with 10, 30, 15 and reads as 10:30:15.
QVariant Dt(int Y, int M, int D, int H = 0, int N = 0, int Sec = 0) {
    return rtl::VarFromDateTime(rtl::EncodeDateTime(Y, M, D, H, N, Sec, 0));
}

// The record most cases run against.
const TFields& Sample() {
    // Built on the first call and then shared read-only. OBS, NADA and VAZIO are three different
    // kinds of empty: an explicit null, an unassigned variant and a text without characters. The
    // first two count as null in filters, the third doesn't.
    static const TFields Fields = {
        {"NOME", QStringLiteral("João Silva")},
        {"CODIGO", 42},
        {"QTD", QVariant::fromValue<qint64>(9007199254740993LL)},  // 2^53 + 1
        {"VALOR", rtl::VarFromCurrency(Currency(1234.5))},
        {"CENTAVOS", rtl::VarFromCurrency(Currency(0.1))},
        {"PRECO", 1.5},
        {"SALDO", QVariant::fromValue(rtl::StrToBcd(QStringLiteral("1234,50")))},
        {"ATIVO", true},
        {"INATIVO", false},
        {"DATA", Dt(2026, 12, 25)},
        {"HORA", Dt(2026, 12, 25, 10, 30, 15)},
        {"QDATA", QDate(2026, 12, 25)},
        {"OBS", rtl::Null()},
        {"NADA", QVariant()},
        {"VAZIO", QString()},
        {"CODTXT", QStringLiteral("5")},
        {"ESP", QStringLiteral("  x  ")},
        {"APELIDO", QStringLiteral("D'Ávila")},
        {"ESTRELA", QStringLiteral("A*B")},
        {"CAMINHO", QStringLiteral("C:\\temp\\a.txt")},
        {"PCT", QStringLiteral("50%")},
        {"DESCRIÇÃO", QStringLiteral("Café")},
        {"CAMPO_1", 7},
        {"C D", 4},
        {"AND", 1},
        {"APELIDOAPLICATIVO", QStringLiteral("CONTABIL")},
        {"TIPORELATORIO", 2},
        {"VISIVELNOCLOUD", 1},
        {"CODIGOEMPRESA", 1},
        {"CODIGOESTAB", 2},
    };
    return Fields;
}

// Expected is the result of Evaluate. A filter that should fail to parse can't be listed here,
// because Check reports a raised Exception as a failure.
struct TCase {
    QString Filter;
    bool Expected;
};

// The empty set, equal to Check's default, gives case-sensitive comparison with partial matching
// by a trailing star switched on.
constexpr TFilterOptions CaseSensitive = {};
constexpr TFilterOptions CaseInsensitive = {foCaseInsensitive};

// Each case gets its own expression and record, so nothing carries over from one filter to the
// next. Failures are non-fatal and show the filter text, which is what identifies the row in a
// long table.
void Check(const std::vector<TCase>& Cases, TFilterOptions Options = {}, const TFields& Fields = Sample()) {
    for (const TCase& c : Cases) {
        try {
            const TFilterExpression E(c.Filter, Options);
            const TRecord R(E, Fields);
            EXPECT_EQ(E.Evaluate(R), c.Expected) << S(c.Filter);
        } catch (const Exception& e) {
            // Catching inside the loop limits a parse or evaluation error to its own row, and the
            // remaining rows still run.
            ADD_FAILURE() << S(c.Filter) << " raised " << e.what();
        }
    }
}

// In the first row the text means true OR (false AND false), which is true; grouping from the left
// would give (true OR false) AND false, which is false. In "not codigo = 42 or Codigo = 42" the
// NOT covers just the first comparison, leaving false or true. Negating the whole would give
// false.
TEST(FilterExpr, LogicFollowsPrecedence) {
    Check({
        {"CODIGO = 42 OR CODIGO = 1 AND CODIGO = 2", true},  // AND binds tighter than OR
        {"(CODIGO = 42 OR CODIGO = 1) AND CODIGO = 2", false},
        {"NOT CODIGO = 1 AND CODIGO = 42", true},  // NOT binds tighter than AND
        {"NOT (CODIGO = 42 OR CODIGO = 1)", false},
        {"not codigo = 42 or Codigo = 42", true},  // keywords and names in any case
        {"NOT NOT CODIGO = 42", true},
        {"CODIGO=42 and  NOME<>'x'", true},
        {"((CODIGO = 42))", true},
        {"ATIVO", true},  // a bare Boolean field is a predicate
        {"NOT ATIVO", false},
        {"ATIVO AND CODIGO > 40", true},
        {"INATIVO OR CODIGO < 40", false},
        {"TRUE", true},
        {"FALSE OR FALSE", false},
        {"(CODIGO > 40) = TRUE", true},
    });
}

// Logic has two values here, unlike SQL's unknown: a comparison with a null operand is false, and
// NOT turns that into true. So OBS <> 'x' is false while NOT (OBS = 'x') is true, and NOT IN
// behaves like the second form. The literal NULL is the exception, as = and <> then test for null.
// Null also passes through + and UPPER.
TEST(FilterExpr, ComparisonsWithNullFail) {
    Check({
        {"OBS IS NULL", true},
        {"obs is not null", false},
        {"NADA IS NULL", true},  // Unassigned reads as null too
        {"OBS = NULL", true},    // "= NULL" means IS NULL
        {"OBS=null", true},
        {"NULL = OBS", true},
        {"OBS <> NULL", false},
        {"OBS != NULL", false},
        {"CODIGO = NULL", false},
        {"CODIGO <> NULL", true},
        {"CODIGO < NULL", false},
        {"OBS = 'x'", false},
        {"OBS <> 'x'", false},
        {"OBS > 0", false},
        {"NADA = 0", false},
        {"NOT (OBS = 'x')", true},
        {"OBS IN ('x', 1)", false},
        {"OBS NOT IN ('x')", true},
        {"OBS LIKE '%'", false},
        {"OBS + 'a' IS NULL", true},
        {"CODIGO + OBS IS NULL", true},
        {"UPPER(OBS) IS NULL", true},
        {"VAZIO IS NULL", false},  // an empty text is a value
        {"VAZIO = ''", true},
        {"OBS", false},
    });
}

// By character code 'J' comes before 'a', so NOME > 'ana' would be false; folding case first makes
// it j against a, hence true. Case decides only when the folded texts are equal: 'João Silva' and
// 'JOÃO SILVA' first differ at o against O, and the lower-case letter sorts first.
TEST(FilterExpr, TextsCompareByCaseOption) {
    const std::vector<TCase> Sensitive = {
        {"NOME = 'João Silva'", true},
        {"NOME = 'joão silva'", false},
        {"NOME <> 'joão silva'", true},
        {"NOME > 'Ana'", true},
        {"NOME > 'ana'", true},           // letters order by their folded case first
        {"NOME >= 'JOÃO SILVA'", false},  // then lower case before upper case
        {"NOME < 'JOÃO SILVA'", true},
        {"APELIDO = 'D''Ávila'", true},
        {"NOME = 'João' + ' Silva'", true},
        {"NOME + '!' = 'João Silva!'", true},
        {"'João Silva' = NOME", true},
    };
    Check(Sensitive, CaseSensitive);
    // With case ignored the two spellings are equal, so >= turns true where the sensitive table
    // has false. The 'jp' row is settled at the second letter, o before p.
    Check(
        {
            {"NOME = 'joão silva'", true},
            {"NOME = 'JOÃO SILVA'", true},
            {"NOME <> 'JOÃO SILVA'", false},
            {"NOME >= 'JOÃO SILVA'", true},
            {"NOME < 'jp'", true},
        },
        CaseInsensitive);
}

// The star counts only at the end of a text, on either side of = or <>, and <> is the exact
// opposite of = for a text that isn't null. With < it is an ordinary character, so that row is
// decided by the space after 'João' sorting before '*'. A null field doesn't match any prefix.
TEST(FilterExpr, TrailingStarMatchesPrefix) {
    Check({
        {"NOME = 'João*'", true},
        {"NOME = 'Jo*'", true},
        {"NOME = '*'", true},
        {"NOME = 'joão*'", false},
        {"NOME <> 'João*'", false},
        {"NOME <> 'Maria*'", true},
        {"'João*' = NOME", true},
        {"NOME = 'Jo*o Silva'", false},  // a star elsewhere is a plain character
        {"ESTRELA = 'A*B'", true},
        {"NOME < 'João*'", true},  // only = and <> compare partially
        {"NOME IN ('João*')", false},
        {"OBS = 'J*'", false},
    });
    // The prefix comparison follows the case option too.
    Check({{"NOME = 'joão*'", true}, {"NOME <> 'JOÃO S*'", false}}, CaseInsensitive);
    // With foNoPartialCompare the star is plain text, so 'João*' would equal only a value that
    // really ends in a star.
    Check({{"NOME = 'João*'", false}, {"NOME <> 'João*'", true}, {"ESTRELA = 'A*B'", true}},
          TFilterOptions{foNoPartialCompare});
    // The two options work independently: the star loses its meaning while letter case is still
    // ignored.
    Check({{"NOME = 'joão*'", false}, {"NOME = 'joão silva'", true}},
          TFilterOptions{foNoPartialCompare, foCaseInsensitive});
}

// A comma normally works as a decimal separator before a digit, but inside the list it always
// splits items: PRECO is 1.5, and (1,5) offers 1 and 5, so nothing matches. Items may be
// expressions or fields. A NULL item matches nothing here and doesn't stop a later item from
// matching.
TEST(FilterExpr, InListsCompareEachItem) {
    Check({
        {"CODIGO IN (1, 42, 7)", true},
        {"CODIGO IN (1,42)", true},  // in a list ',' separates items
        {"CODIGO in (1, 2)", false},
        {"CODIGO NOT IN (1, 42)", false},
        {"NOT CODIGO IN (1, 2)", true},
        {"CODIGO IN (40 + 2)", true},
        {"CODIGO IN (NULL, 42)", true},
        {"CODIGO IN (CAMPO_1, 42)", true},
        {"PRECO IN (1.5, 2)", true},
        {"PRECO IN (1,5)", false},  // two items, 1 and 5
        {"CODTXT IN (5, 6)", true},
        {"NOME IN ('x', 'joão silva')", false},
        {"DATA IN ('24/12/2026', '25/12/2026')", true},
        {"   (CODIGO IN (1, 3))", false},
    });
    Check({{"NOME IN ('x', 'joão silva')", true}}, CaseInsensitive);
}

// The pattern must cover the whole text, so 'João' alone fails against 'João Silva'. The row
// '%a%a%' is false because the name has one plain a, and ã doesn't count as another.
TEST(FilterExpr, LikeMatchesWildcards) {
    // Backslashes are doubled once for C++: '50\\%' reaches the parser as 50\% and matches a
    // literal percent sign. In the CAMINHO row four become two in the filter, which stand for one
    // in the value. Patterns may be computed, and % and _ keep their meaning after UPPER or a
    // join.
    Check({
        {"NOME LIKE 'Jo%'", true},
        {"NOME LIKE '%Silva'", true},
        {"NOME LIKE '%ilv%'", true},
        {"NOME LIKE 'Jo_o%'", true},
        {"NOME LIKE '%o%a'", true},  // backtracks past the first 'o'
        {"NOME LIKE '%a%a%'", false},
        {"NOME LIKE 'João Silva'", true},
        {"NOME LIKE 'João'", false},
        {"NOME LIKE '%%'", true},
        {"NOME LIKE ''", false},
        {"VAZIO LIKE ''", true},
        {"VAZIO LIKE '%'", true},
        {"NOME LIKE 'jo%'", false},
        {"NOME NOT LIKE 'X%'", true},
        {"NOT NOME LIKE 'J%'", false},
        {"CODIGO LIKE '4%'", true},  // a number matches by its text
        {"PCT LIKE '50\\%'", true},  // \ takes the next character literally
        {"CODTXT LIKE '5\\%'", false},
        {"CAMINHO LIKE 'C:\\\\temp\\\\%'", true},
        {"NOME LIKE 'Jo' + '%'", true},
        {"UPPER(NOME) LIKE UPPER('%jo_o%')", true},
        {"UPPER(NOME) LIKE UPPER('%JO_O%')", true},
        {"UPPER(NOME) LIKE UPPER('%SILVA%') AND CODIGO = 42", true},
    });
    Check({{"NOME LIKE 'jo%'", true}, {"NOME LIKE '%SILVA'", true}}, CaseInsensitive);
}

// Texts are read day first, and one without a time means midnight, which is why HORA is greater
// than '25/12/2026'. Dates count in days: 10:30:15 is 37815 of 86400 seconds, about 0.4377, so
// HORA - DATA exceeds 0.43. A text that can't be read as a date makes the comparison false and
// raises nothing; only SetFieldTypes rejects it.
TEST(FilterExpr, TextsBesideDatesReadAsDates) {
    Check({
        {"DATA = '25/12/2026'", true},
        {"DATA > '24/12/2026'", true},
        {"DATA < '25/12/2026'", false},
        {"DATA >= '25/12/2026' AND DATA <= '31/12/2026'", true},
        {"'24/12/2026' < DATA", true},
        {"DATA <> '25/12/2026'", false},
        {"HORA = '25/12/2026 10:30:15'", true},
        {"HORA > '25/12/2026'", true},
        {"HORA < '25/12/2026 10:30:16'", true},
        {"QDATA = '25/12/2026'", true},
        {"QDATA = DATA", true},
        {"DATE(HORA) = '25/12/2026'", true},
        {"DATE(HORA) = DATA", true},
        {"TIME(HORA) = '10:30:15'", true},
        {"YEAR(DATA) = 2026", true},
        {"MONTH(DATA) = 12 AND DAY(DATA) = 25", true},
        {"HOUR(HORA) = 10 AND MINUTE(HORA) = 30 AND SECOND(HORA) = 15", true},
        {"YEAR('01/02/2003') = 2003", true},
        {"DATA + 1 = '26/12/2026'", true},
        {"DATA - 1 < DATA", true},
        {"HORA - DATA > 0.43", true},
        {"DATA = 'não é data'", false},
        {"DATA = '31/02/2026'", false},
    });
}

TEST(FilterExpr, GetDateReadsTheClock) {
    // Fixes the current time so the results don't depend on the day the test runs. It must precede
    // Check, which evaluates GETDATE.
    rtl::SetClock([] { return QDateTime(QDate(2027, 1, 1), QTime(8, 0)); });
    Check({
        {"DATA < GETDATE()", true},
        {"DATA > GETDATE", false},
        {"YEAR(GETDATE()) = 2027", true},
        {"DATE(GETDATE()) = '01/01/2027'", true},
    });
    // Removes the fixed time, which would otherwise stay in force for later tests in the same
    // process. Failed rows in Check are non-fatal, so they don't skip this step.
    rtl::SetClock({});
}

// Exactness matters in two places. As doubles, 0.1 * 3 gives 0.30000000000000004 and would not
// equal 0,3. Likewise 9007199254740993 has no double of its own and rounds to 9007199254740992, so
// comparing through double would make the second QTD row true.
TEST(FilterExpr, NumbersCompareAcrossTypes) {
    // The type of the field decides how a mixed pair is compared. CODIGO is a number, so '42,0' is
    // read as 42. CODTXT is a text, so 10 becomes '10', and '5' > '10' is true by first character
    // although 5 > 10 is not. Division keeps its fraction, 42 / 5 being 8.4, and a zero divisor
    // gives null, which then fails the comparison.
    Check({
        {"CODIGO = 42.0", true},
        {"CODIGO = 42,0", true},  // the settings' decimal separator before a digit
        {"PRECO = 1,5", true},
        {"PRECO = 1.5", true},
        {"PRECO > 1,49 AND PRECO < 1,51", true},
        {"VALOR = 1234,5", true},  // Currency
        {"VALOR = 1234.50", true},
        {"VALOR = 1234", false},
        {"VALOR > 1234", true},
        {"CENTAVOS = 0,1", true},
        {"CENTAVOS * 3 = 0,3", true},  // Currency arithmetic stays exact
        {"SALDO = 1234,5", true},      // TBcd
        {"SALDO = VALOR", true},
        {"SALDO > PRECO", true},
        {"SALDO + 0,5 = 1235", true},
        {"VALOR - SALDO = 0", true},
        {"CODIGO = '42'", true},  // a text beside a number reads as a number
        {"CODIGO = '42,0'", true},
        {"CODIGO > 41.99", true},
        {"QTD = 9007199254740993", true},  // 64-bit integers compare exactly
        {"QTD = 9007199254740992", false},
        {"QTD > CODIGO", true},
        {"CODIGO * 2 = 84", true},
        {"CODIGO / 5 = 8.4", true},
        {"CODIGO + PRECO = 43.5", true},
        {"VALOR * 2 = 2469", true},
        {"-CODIGO = -42", true},
        {"CODIGO = --42", true},
        {"CODIGO - 50 < 0", true},
        {"CODIGO - 2 * 10 = 22", true},  // * before -
        {"(CODIGO - 2) * 10 = 400", true},
        {"CODIGO / 0 = 1", false},  // division by zero gives null
        {"CODIGO / 0 IS NULL", true},
        {"CODTXT = 5", true},    // a number literal beside a text compares as text
        {"CODTXT = 5.0", true},  // the number's text is "5"
        {"CODTXT = 5.5", false},
        {"CODTXT > 10", true},
        {"CODIGO = CAMPO_1 * 6", true},
    });
}

// Both 1 and -1 equal true, so filters written with either convention work. Texts are read as
// Boolean values regardless of case, and one that can't be read, such as 'talvez', compares as
// false without raising. True orders above false.
TEST(FilterExpr, BooleansCompareWithNumbersAndTexts) {
    Check({
        {"ATIVO = TRUE", true},
        {"ATIVO = true", true},
        {"ATIVO <> FALSE", true},
        {"ATIVO = 1", true},
        {"ATIVO = -1", true},
        {"ATIVO = 0", false},
        {"INATIVO = 0", true},
        {"INATIVO = FALSE", true},
        {"ATIVO = 'True'", true},
        {"ATIVO = 'true'", true},
        {"ATIVO = 'False'", false},
        {"ATIVO = '1'", true},  // the system writes Boolean literals as '1' and '0'
        {"INATIVO = '0'", true},
        {"ATIVO = 'talvez'", false},
        {"ATIVO = INATIVO", false},
        {"NOT INATIVO", true},
        {"ATIVO > INATIVO", true},
    });
}

// Positions start at 1 and count characters, not bytes: 'João' is 4 long although ã takes two
// bytes in UTF-8. A start of 0 acts as 1 without shortening the result, and a count beyond the end
// is cut to what remains. In SUBSTRING(NOME, 1,4) the comma separates start and count; it is not
// the number 1.4.
TEST(FilterExpr, FunctionsWorkOnFieldsAndLiterals) {
    Check({
        {"UPPER(NOME) = 'JOÃO SILVA'", true},
        {"upper(nome) = 'JOÃO SILVA'", true},
        {"LOWER(NOME) = 'joão silva'", true},
        {"TRIM(ESP) = 'x'", true},
        {"TRIMLEFT(ESP) = 'x  '", true},
        {"TRIMRIGHT(ESP) = '  x'", true},
        {"SUBSTRING(NOME, 1, 4) = 'João'", true},
        {"SUBSTRING(NOME, 6) = 'Silva'", true},
        {"SUBSTRING(NOME, 6, 100) = 'Silva'", true},
        {"SUBSTRING(NOME, 3 + 3, 2) = 'Si'", true},
        {"SUBSTRING(NOME, 0, 2) = 'Jo'", true},
        {"SUBSTRING('abcdef', 2, 3) = 'bcd'", true},
        {"UPPER(SUBSTRING(NOME, 1, 1)) = 'J'", true},
        {"LOWER(UPPER(NOME)) = LOWER(NOME)", true},
        {"UPPER(CODIGO) = '42'", true},
        {"SUBSTRING(NOME, 1,4) = 'João'", true},  // in an argument list ',' separates arguments
    });
}

// The + operator adds when one side is a number and the other reads as one, so CODTXT + 1 is 6. It
// joins when both sides are texts, giving '51', or when the text isn't numeric, giving 'João
// Silva1'. Subtraction has no joining form, so NOME - 1 is null.
TEST(FilterExpr, ArithmeticMixesTextsAndNumbers) {
    Check({
        {"CODTXT + 1 = 6", true},       // a numeric text takes part in sums
        {"CODTXT + '1' = '51'", true},  // two texts join
        {"NOME + 1 = 'João Silva1'", true},
        {"CODIGO + '1' = 43", true},
        {"NOME - 1 IS NULL", true},
        {"CODIGO = +42", true},
        {"CODIGO * 1,5 = 63", true},
        {"VALOR / 2 = 617,25", true},
        {"VALOR + PRECO = 1236", true},
        {"NOME = NOME", true},
        {"NOME > APELIDO", true},
        {"CODIGO > CAMPO_1 AND CAMPO_1 < [C D] * 2", true},
    });
}

// Line breaks and repeated spaces separate words like a single space. Grouping parentheses don't
// change the comma: 1000,5 is still a decimal inside them, while the nearby IN (1, 42) is a list.
// Brackets or double quotes mark a field name, which lets [C D] contain a space and [AND] be a
// field, not the operator.
TEST(FilterExpr, SystemBuiltTextsEvaluate) {
    Check({
        {"APELIDOAPLICATIVO='CONTABIL' AND  TIPORELATORIO > 0 AND VISIVELNOCLOUD = 1", true},
        {"(CODIGOEMPRESA = 1) and (CODIGOESTAB = 2)", true},
        {"(CODIGOEMPRESA = 1) and (CODIGOESTAB = 3)", false},
        {"CODIGO is null", false},
        {"\r\n   ((VALOR >= 1000,5 AND VALOR <= 2000)\r\n OR CODIGO IN (1, 42))", true},
        {"\r\n   (CODIGO >= 50\r\n OR CODIGO IN (1, 3))", false},
        {"(DATA >= '01/12/2026' AND DATA <= '31/12/2026')", true},
        {"HORA = '25/12/2026 10:30:15' and DATA = '25/12/2026'", true},
        {"UPPER(NOME) LIKE UPPER('%SIL%') and ATIVO = '1'", true},
        {"[CODIGO] = 42 AND \"NOME\" = 'João Silva'", true},
        {"DESCRIÇÃO = 'Café' AND CAMPO_1 = 7 AND [C D] = 4 AND [AND] = 1", true},
    });
}

// Names are matched without regard to case and keep the spelling seen first, so b and [a] add
// nothing after B and A. Names inside function calls and lists count too. TRecord depends on this
// order for its indexes.
TEST(FilterExpr, FieldNamesAreDistinctInFirstAppearanceOrder) {
    const TFilterExpression E(
        QStringLiteral(
            "B = 1 AND [A] = 2 OR b = 3 AND \"C D\" = 4 AND UPPER(Descrição) = 'X' AND [a] IN (B)"),
        {});
    EXPECT_EQ(E.FieldNames(), QStringList({"B", "A", "C D", "Descrição"}));
    EXPECT_TRUE(TFilterExpression(QStringLiteral("1 = 1 AND 'a' < 'b'"), {}).FieldNames().isEmpty());
}

TEST(FilterExpr, BlankTextAcceptsEveryRecord) {
    for (const QString& Text : {QString(), QStringLiteral("   "), QStringLiteral("\r\n")}) {
        const TFilterExpression E(Text, {});
        EXPECT_TRUE(E.FieldNames().isEmpty());
        // An empty field list is enough here: with no names to look up, TRecord has nothing to
        // report as absent.
        EXPECT_TRUE(E.Evaluate(TRecord(E, {}))) << S(Text);
    }
}

TEST(FilterExpr, OneExpressionServesManyRecords) {
    const TFilterExpression E(QStringLiteral("NOME = 'A*' AND VALOR > 10 OR CODIGO IS NULL"), {});
    // The filter groups as (NOME = 'A*' AND VALOR > 10) OR CODIGO IS NULL. Ana with 10 fails
    // because the limit is exclusive, and Bia passes in the fourth record only through the null
    // CODIGO. In the fifth, nulls fail both comparisons and CODIGO is 3, so no branch holds.
    const struct {
        TFields Fields;
        bool Expected;
    } Records[] = {
        {{{"NOME", "Ana"}, {"VALOR", 11}, {"CODIGO", 1}}, true},
        {{{"NOME", "Bia"}, {"VALOR", 11}, {"CODIGO", 1}}, false},
        {{{"NOME", "Ana"}, {"VALOR", 10}, {"CODIGO", 1}}, false},
        {{{"NOME", "Bia"}, {"VALOR", 0}, {"CODIGO", rtl::Null()}}, true},
        {{{"NOME", rtl::Null()}, {"VALOR", rtl::Null()}, {"CODIGO", 3}}, false},
        {{{"NOME", "Ana"}, {"VALOR", 10.5}, {"CODIGO", 1}}, true},
    };
    // The same parsed expression meets a fresh record each time, so a result kept from an earlier
    // record would show up as a wrong answer. Failure messages print the first field, NOME.
    for (const auto& r : Records)
        EXPECT_EQ(E.Evaluate(TRecord(E, r.Fields)), r.Expected) << S(r.Fields.front().second.toString());
}

// Positions start at 1 and point to where the faulty item begins: the unclosed 'abc is reported at
// its opening quote, character 8. A wrong argument count points to the function name. When the
// text simply ends too early, the message has no position.
TEST(FilterExpr, ParseErrorsNameTextAndPlace) {
    const struct {
        QString Filter;
        QString Detail;
    } Cases[] = {
        {"NOME =", "fim inesperado do texto"},
        {"NOME = 'abc", "texto sem aspa de fechamento na posição 8"},
        {"(CODIGO = 1", "fim inesperado do texto"},
        {"CODIGO = 1)", "')' inesperado na posição 11"},
        {"CODIGO = = 1", "'=' inesperado na posição 10"},
        {"CODIGO # 1", "caractere inválido '#' na posição 8"},
        {"FOO(1) = 1", "função desconhecida 'FOO' na posição 1"},
        {"SUBSTRING(NOME) = 'a'", "número de argumentos inválido para SUBSTRING na posição 1"},
        {"UPPER(NOME, 1) = 'a'", "número de argumentos inválido para UPPER na posição 1"},
        {"SUBSTRING(NOME, 1, 0,5) = 'a'", "número de argumentos inválido para SUBSTRING na posição 1"},
        {"[NOME = 1", "nome sem colchete de fechamento na posição 1"},
        {"\"NOME = 1", "nome sem aspas de fechamento na posição 1"},
        {"[] = 1", "nome de campo vazio na posição 1"},
        {"CODIGO IN 1", "'1' inesperado na posição 11"},
        {"CODIGO IN (1,", "fim inesperado do texto"},
        {"NOT", "fim inesperado do texto"},
        {"CODIGO IS 1", "'1' inesperado na posição 11"},
        {"CODIGO NOT 1", "'1' inesperado na posição 12"},
        {"1A = 2", "número inválido '1A' na posição 1"},
        {"AND CODIGO = 1", "'AND' inesperado na posição 1"},
        {"CODIGO = 1 CODIGO = 2", "'CODIGO' inesperado na posição 12"},
        {"CODIGO = 1.", "caractere inválido '.' na posição 11"},
    };
    for (const auto& c : Cases) {
        try {
            TFilterExpression E(c.Filter, {});
            // Reached only when the constructor accepts the filter, so a parser that became too
            // lenient fails here.
            ADD_FAILURE() << S(c.Filter) << ": nothing raised";
        } catch (const EDatabaseError& e) {
            // The whole message is compared, including the filter text exactly as given, so a
            // change in wording or position breaks the row.
            EXPECT_EQ(e.Message(),
                      QStringLiteral("Filtro inválido: ") + c.Filter + QStringLiteral(": ") + c.Detail)
                << S(c.Filter);
        }
    }
}

TEST(FilterExpr, FieldTypesCheckLiterals) {
    // Types pair with FieldNames() by position, so the cases must mention DATA, CODIGO, ATIVO and
    // NOME in that order. This is why later rows start with conditions such as DATA IS NULL: they
    // move the field under test to its place.
    const QList<TFieldType> Types = {ftDate, ftInteger, ftBoolean, ftString};
    const struct {
        QString Filter;
        QString Problem;  // empty: accepted
    } Cases[] = {
        {"DATA = '25/12/2026' AND CODIGO = '42' AND ATIVO = 'True' AND NOME = 'x'", ""},
        {"DATA = 'abc'", "'abc' não é uma data válida para o campo 'DATA'"},
        {"DATA IN ('25/12/2026', '32/12/2026')", "'32/12/2026' não é uma data válida para o campo 'DATA'"},
        {"DATA = '' OR CODIGO = 1", "'' não é uma data válida para o campo 'DATA'"},
        {"DATA IS NULL AND CODIGO = 'x1'", "'x1' não é um número válido para o campo 'CODIGO'"},
        {"DATA IS NULL AND CODIGO = 1 AND ATIVO = 'talvez'",
         "'talvez' não é um valor lógico válido para o campo 'ATIVO'"},
        {"DATA IS NULL AND CODIGO = 1 AND ATIVO AND NOME = 'abc'", ""},
        {"DATA IS NULL AND CODIGO = 1 AND ATIVO AND NOME = 5", ""},
    };
    for (const auto& c : Cases) {
        // Stands outside the try because these filters are all valid syntax; only the type check
        // is expected to raise.
        TFilterExpression E(c.Filter, {});
        try {
            // Cuts the list to the number of distinct names. A filter using only DATA and CODIGO
            // passes ftDate and ftInteger.
            E.SetFieldTypes(Types.mid(0, E.FieldNames().size()));
            EXPECT_TRUE(c.Problem.isEmpty()) << S(c.Filter) << ": nothing raised";
        } catch (const EDatabaseError& e) {
            // A row with an empty Problem that raises anyway also fails here, since the real
            // message carries a detail after the last colon.
            EXPECT_EQ(e.Message(),
                      QStringLiteral("Filtro inválido: ") + c.Filter + QStringLiteral(": ") + c.Problem)
                << S(c.Filter);
        }
    }
}

}  // namespace
