// Filter blocks run on embedded Firebird, the test environment's PostgreSQL and SQLite: every
// "SELECT s0_CLI.COD FROM CLI s0_CLI" + WHERE block returns the rows a hand-written predicate
// picks from the fixture table, including values with quotes, comment marks and line breaks,
// and the table survives them.
#include <gtest/gtest.h>

#include <QVariant>
#include <functional>
#include <optional>
#include <set>

#include "core/nTipos.h"
#include "platform/db/FDQuery.h"
#include "platform/db/Fields.h"
#include "platform/rtl/DateTime.h"
#include "tests/query/FilterFixture.h"
#include "tests/support/TresBancos.h"

namespace {

using tresbancos::TBanco;

// Each test runs against one database server and compares two sets of COD values: the rows SQL
// returns and the rows a C++ predicate picks. SetUp creates CLI, opens Con and inserts Rows();
// Pick reads the same Rows(), so one list feeds both sides. A test puts conditions into a
// TFilterDefinition, RunFilter turns them into a WHERE block and Run executes it. TearDown closes
// Con before Banco goes and resets the connection type that SetUp changed.
struct TRow {
    int Cod;
    std::optional<QString> Uf;
    QString Cidade;
    QString Nome;
    double Valor;
    std::optional<TDateTime> Data;
};

// Cod has to stay unique: it is the primary key, and the comparisons work on sets of it. Three
// rows keep the markers apart: row 4 has a null UF, row 6 a single blank and row 8 the word BLANK
// itself. A new row can change what existing conditions select, but the predicates follow by
// themselves unless they name a Cod.
std::vector<TRow> Rows() {
    const TDateTime Today = rtl::Date();
    return {
        {1, QStringLiteral("SP"), QStringLiteral("SAO PAULO"), QStringLiteral("SILVA"), 10.5, Today},
        {2, QStringLiteral("RJ"), QStringLiteral("RIO"), QStringLiteral("ABREU"), 200, rtl::EncodeDate(2023, 1, 1)},
        {3, QStringLiteral("MG"), QStringLiteral("SAO PAULO"), QStringLiteral("D'Avila"), 150, rtl::EncodeDate(2023, 5, 5)},
        {4, std::nullopt, QStringLiteral("SANTOS"), QStringLiteral("'; drop table CLI; --"), 0, std::nullopt},
        {5, QStringLiteral("SP"), QStringLiteral("CAMPINAS"), QStringLiteral("50% off"), 99, rtl::EncodeDate(2023, 1, 2)},
        {6, QStringLiteral(" "), QStringLiteral("X"), QStringLiteral("a*/b"), 5, Today},
        {7, QStringLiteral("AB"), QStringLiteral("SAO PAULO"), QStringLiteral("linha\r\nnova"), 1000, std::nullopt},
        {8, QStringLiteral("BLANK"), QStringLiteral("RIO"), QStringLiteral("AB*"), 7, rtl::EncodeDate(2024, 2, 29)},
        {9, QStringLiteral("A"), QStringLiteral("RIO"), QStringLiteral("ABC"), 3, rtl::EncodeDate(2023, 3, 1)},
        {10, QStringLiteral("RJ"), QStringLiteral("SAO PAULO"), QStringLiteral("BOB"), 12, rtl::EncodeDate(2023, 3, 2)},
        {11, QStringLiteral("SP"), QStringLiteral("RIO"), QStringLiteral("C:\\dados\\a"), 1, std::nullopt},
        {12, QStringLiteral("SP"), QStringLiteral("RIO"), QStringLiteral("x\\y"), 2, std::nullopt},
        {13, QStringLiteral("SP"), QStringLiteral("RIO"), QStringLiteral("a_b"), 3, std::nullopt},
        {14, QStringLiteral("SP"), QStringLiteral("RIO"), QStringLiteral("aXb"), 4, std::nullopt},
    };
}

using TPredicate = std::function<bool(const TRow&)>;

// A null UF gives false, as a comparison with null selects no row in SQL. The negation does not
// match SQL, since !UfIs is true for null, so a "not equal" predicate has to test R.Uf first.
bool UfIs(const TRow& R, const char* V) {
    return R.Uf.has_value() && *R.Uf == QString::fromUtf8(V);
}

class FilterServer : public ::testing::TestWithParam<TBanco> {
protected:
    void SetUp() override {
        Banco = std::make_unique<tresbancos::TBancoTeste>(GetParam(), QStringLiteral("filtro"));
        // This setting lives outside the fixture object, so without the reset in TearDown it would
        // stay in force for the tests that follow.
        nTipos::SetTipoConAtual(Banco->Tipo());
        // Banco supplies the text column type for its server. UF holds 10 characters, CIDADE and
        // NOME 40, and the values in Rows() have to fit.
        Banco->Executar({QStringLiteral("create table CLI (COD integer not null primary key, UF ") + Banco->Texto(10) +
                         QStringLiteral(", CIDADE ") + Banco->Texto(40) + QStringLiteral(", NOME ") + Banco->Texto(40) +
                         QStringLiteral(", VALOR double precision, DATA date)")});
        Banco->Configurar(Con);
        Banco->Abrir(Con);
        for (const TRow& R : Rows()) {
            // The date goes into the statement as text: a quoted yyyy-mm-dd literal such as
            // '2023-01-01', or the bare word null. Quotes around null would make it a string
            // instead of a missing date.
            const QString Data = R.Data ? u'\'' + rtl::FormatDateTime(QStringLiteral("yyyy-mm-dd"), *R.Data) + u'\''
                                        : QStringLiteral("null");
            // The other values are bound, so D'Avila or a text with a semicolon reaches the table
            // exactly as written in Rows(). A missing UF is bound as an empty QVariant, which
            // stores null. Only the date passes through arg.
            Con.ExecSQL(QStringLiteral("insert into CLI (COD, UF, CIDADE, NOME, VALOR, DATA) values (:C, :U, :I, :N, :V, %1)")
                            .arg(Data),
                        {R.Cod, R.Uf ? QVariant(*R.Uf) : QVariant(), R.Cidade, R.Nome, R.Valor});
        }
    }
    void TearDown() override {
        Con.Close();
        Banco.reset();
        nTipos::ResetTipoConAtual();
    }

    // Reads the first column, so COD must come first in the select. The set drops order and
    // repeats, which is why no ORDER BY is needed; a row returned twice would not show.
    std::set<int> Run(const QString& Sql) {
        TFDQuery Q;
        Q.SetConnection(&Con);
        Q.SQL()->SetText(Sql);
        Q.Open();
        std::set<int> R;
        for (; !Q.Eof(); Q.Next()) {
            R.insert(Q.Fields()->Fields(0)->AsInteger());
        }
        return R;
    }

    // The expected side of a comparison: the predicate is tried on the rows that SetUp inserted,
    // with no SQL involved.
    static std::set<int> Pick(const TPredicate& P) {
        std::set<int> R;
        for (const TRow& Row : Rows()) {
            if (P(Row)) {
                R.insert(Row.Cod);
            }
        }
        return R;
    }

    // The block the definition's filter writes, run after the fixed select.
    std::set<int> RunFilter(TFilterDefinition& D) {
        // An empty block would leave the select unfiltered and return the whole table, so it is
        // reported here by itself and not just as a difference between sets.
        const QStringList Block = D.Where();
        EXPECT_FALSE(Block.isEmpty());
        return Run(SelectWith(Block));
    }

    // Members are destroyed in reverse order, so Con goes before Banco even where TearDown has not
    // done it.
    std::unique_ptr<tresbancos::TBancoTeste> Banco;
    TFDConnection Con;
};

TEST_P(FilterServer, EveryConditionSelectsTheRowsOfItsHandWrittenEquivalent) {
    // Text holds the condition's values, each ended by a bar. Want must state the same condition
    // without using the filter code, or both sides could be wrong together.
    struct Case {
        const char* Field;
        TnpqFilterOper Oper;
        QString Text;
        TPredicate Want;
    };
    const QString CrLfName = QStringLiteral("linha\r\nnova|");
    // SQLite's LIKE ignores the case of ASCII letters.
    const Qt::CaseSensitivity Like = GetParam() == TBanco::SQLite ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // Some results to check against: "99,5|" has a decimal comma and selects rows 2, 3 and 7,
    // leaving out row 5 with 99. "BLANK|" means null and selects row 4, while "BLANK|BLANK|" also
    // means the word and adds row 8. NOT EQUAL to "SP|RJ|BLANK|" leaves rows 3, 6, 7, 8 and 9.
    const Case Cases[] = {
        {"UF", npqFilterEqual, QStringLiteral("SP|"), [](const TRow& R) { return UfIs(R, "SP"); }},
        {"UF", npqFilterEqual, QStringLiteral("SP|RJ|"), [](const TRow& R) { return UfIs(R, "SP") || UfIs(R, "RJ"); }},
        {"UF", npqFilterNotEqual, QStringLiteral("SP|RJ|BLANK|"),
         [](const TRow& R) { return R.Uf && !UfIs(R, "SP") && !UfIs(R, "RJ"); }},
        {"UF", npqFilterEqual, QStringLiteral("BLANK|"), [](const TRow& R) { return !R.Uf; }},
        {"UF", npqFilterEqual, QStringLiteral("BLANK|BLANK|"), [](const TRow& R) { return !R.Uf || UfIs(R, "BLANK"); }},
        {"UF", npqFilterEqual, QStringLiteral("SPACE|"), [](const TRow& R) { return UfIs(R, " "); }},
        {"COD", npqFilterEqual, QStringLiteral("1|2|"), [](const TRow& R) { return R.Cod == 1 || R.Cod == 2; }},
        {"COD", npqFilterBetween, QStringLiteral("1|10|"), [](const TRow& R) { return R.Cod >= 1 && R.Cod <= 10; }},
        {"COD", npqFilterNotBetween, QStringLiteral("2|5|"), [](const TRow& R) { return R.Cod < 2 || R.Cod > 5; }},
        {"COD", npqFilterGT, QStringLiteral("3|"), [](const TRow& R) { return R.Cod > 3; }},
        {"VALOR", npqFilterGE, QStringLiteral("99,5|"), [](const TRow& R) { return R.Valor >= 99.5; }},
        {"COD", npqFilterInclusion, QStringLiteral("1;3;7..9|"),
         [](const TRow& R) { return R.Cod == 1 || R.Cod == 3 || (R.Cod >= 7 && R.Cod <= 9); }},
        {"NOME", npqFilterLike, QStringLiteral("SIL|"),
         [Like](const TRow& R) { return R.Nome.contains(QStringLiteral("SIL"), Like); }},
        {"NOME", npqFilterLike, QStringLiteral("AB*|"), [](const TRow& R) { return R.Nome == QStringLiteral("AB*"); }},
        {"NOME", npqFilterLike, QStringLiteral("50%|"), [](const TRow& R) { return R.Nome.startsWith(QStringLiteral("50")); }},
        {"NOME", npqFilterNotLike, QStringLiteral("A%|B|"),
         [Like](const TRow& R) { return !R.Nome.startsWith(u'A', Like) && !R.Nome.contains(u'B', Like); }},
        // A backslash is text on every server; so is "_" in a value the build wraps in "%".
        {"NOME", npqFilterLike, QStringLiteral("\\|"), [](const TRow& R) { return R.Nome.contains(u'\\'); }},
        {"NOME", npqFilterLike, QStringLiteral("x\\y|"), [](const TRow& R) { return R.Cod == 12; }},
        {"NOME", npqFilterNotLike, QStringLiteral("\\|"), [](const TRow& R) { return !R.Nome.contains(u'\\'); }},
        {"NOME", npqFilterLike, QStringLiteral("C:\\%|"),
         [](const TRow& R) { return R.Nome.startsWith(QStringLiteral("C:\\")); }},
        {"NOME", npqFilterLike, QStringLiteral("a_b|"),
         [Like](const TRow& R) { return R.Nome.contains(QStringLiteral("a_b"), Like); }},
        // In the user's own pattern "_" stands for any character.
        {"NOME", npqFilterLike, QStringLiteral("a_b%|"),
         [Like](const TRow& R) {
             // At least three characters with a first and b third: rows 13 (a_b) and 14 (aXb)
             // match. The same text without "%" selects row 13 alone.
             return R.Nome.size() >= 3 && QStringView(R.Nome).left(1).compare(u"a", Like) == 0 &&
                    QStringView(R.Nome).mid(2, 1).compare(u"b", Like) == 0;
         }},
        {"UF", npqFilterGT, QStringLiteral("A|B|"),
         [](const TRow& R) { return R.Uf && (*R.Uf > QStringLiteral("A") || *R.Uf > QStringLiteral("B")); }},
        {"NOME", npqFilterEqual, QStringLiteral("D'Avila|"), [](const TRow& R) { return R.Nome == QStringLiteral("D'Avila"); }},
        {"NOME", npqFilterEqual, QStringLiteral("'; drop table CLI; --|"),
         [](const TRow& R) { return R.Cod == 4; }},
        {"NOME", npqFilterEqual, QStringLiteral("a*/b|"), [](const TRow& R) { return R.Cod == 6; }},
        {"NOME", npqFilterEqual, CrLfName, [](const TRow& R) { return R.Cod == 7; }},
        {"DATA", npqFilterEqual, QStringLiteral("TODAY|"),
         [](const TRow& R) { return R.Data && R.Data->Value == rtl::Date().Value; }},
        {"DATA", npqFilterBetween, QStringLiteral("01/01/2023|01/03/2023|"),
         [](const TRow& R) {
             // Both ends belong to the range and the dates are read day first, so "01/03/2023" is
             // 1 March. Rows 2, 5 and 9 are in; row 10, on 2 March, is out.
             return R.Data && R.Data->Value >= rtl::EncodeDate(2023, 1, 1).Value &&
                    R.Data->Value <= rtl::EncodeDate(2023, 3, 1).Value;
         }},
    };
    TFilterDefinition D;
    for (const Case& C : Cases) {
        // One definition serves all cases, so the previous condition has to go before the next is
        // added.
        D.F()->ClearValues();
        D.Condition(QString::fromUtf8(C.Field), C.Oper, C.Text);
        EXPECT_EQ(RunFilter(D), Pick(C.Want)) << C.Text.toStdString();
    }
    // COD is the key, so the size of the set equals the number of rows left in the table: 14.
    EXPECT_EQ(Run(QStringLiteral("SELECT COD FROM CLI")).size(), Rows().size());
}

TEST_P(FilterServer, PositionsParametersAndBlocksSelectTheirRows) {
    TFilterDefinition D;
    D.CityAndStates(QStringLiteral("[UF]|"));
    // Compiling creates the parameter from the [UF] mark, so it comes before SetValues. With RJ
    // the filter asks for SAO PAULO in SP or RJ and selects rows 1 and 10; rows 3 and 7 have the
    // city but another state.
    D.F()->CompileParams();
    D.F()->Params()->SetValues(QStringLiteral("UF"), QStringLiteral("RJ"));
    EXPECT_EQ(RunFilter(D), Pick([](const TRow& R) {
                  return R.Cidade == QStringLiteral("SAO PAULO") && (UfIs(R, "SP") || UfIs(R, "RJ"));
              }));

    // Two columns at one position: both hold.
    D.F()->ClearValues();
    // The 1 given to AddFilter is the condition's position; the 0 and 1 given to Column place the
    // columns. Sharing position 1 joins the conditions with AND, which leaves row 2: row 10 is RJ
    // in another city.
    D.Column(QStringLiteral("UF"), 0)->AddFilter(1, npqFilterEqual, QStringLiteral("RJ|"), false, true);
    D.Column(QStringLiteral("CIDADE"), 1)->AddFilter(1, npqFilterEqual, QStringLiteral("RIO|"), false, true);
    EXPECT_EQ(RunFilter(D), Pick([](const TRow& R) { return UfIs(R, "RJ") && R.Cidade == QStringLiteral("RIO"); }));
}

INSTANTIATE_TEST_SUITE_P(Bancos, FilterServer,
                         ::testing::Values(TBanco::Firebird, TBanco::PostgreSQL, TBanco::SQLite),
                         tresbancos::NomeParametro);

}  // namespace
