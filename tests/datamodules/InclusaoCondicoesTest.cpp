// Conditions written from interval texts, the comparison of a key, the interval types of field
// types and the literal of one typed value text, on the default database kind (Firebird's
// literals) unless a case sets another; the data layer's hooks filled at start.
#include <gtest/gtest.h>

#include "core/nTipos.h"
#include "core/nUtil/Datas.h"
#include "data/util/nUtilDB/Inclusao.h"
#include "datamodules/nUtilInclusao.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Variant.h"
#include "tests/datamodules/InclusaoTestUtil.h"

namespace {

using nUtilInclusao::FilterCompost;
using nUtilInclusao::FilterInterval;

// Compares the SQL conditions written from interval texts character by character, line breaks
// included. A text such as "1;3;10..20" goes in with the field names and their interval types, and
// the expected string shows the order of the terms, the indentation and the literals. Composite
// keys, the mapping of field types and the conversion of one typed value are checked through their
// own routines, the last test going through the data layer's hooks. Database kind and test mode
// are process-wide, so a test that sets one puts it back before it ends.
const QString CRLF = QStringLiteral("\r\n");

// Ranges come first wherever they stand in the text, then the single values share one ordered IN
// list. One pair of parentheses holds all of it, so the ORs cannot escape the leading AND.
TEST(InclusaoCondicoes, OneFieldGivesRangesThenOneInListInsideTheWrapper) {
    const TnpqDnyATypeInclusionExV N{tiNumeric};
    EXPECT_EQ(nUtilInclusao::FilterIntervalPadrao({"CODIGO"}, QStringLiteral("1;3;10..20"), N),
              CRLF + QStringLiteral("AND (CODIGO BETWEEN 10 AND 20") + CRLF + QStringLiteral(" OR CODIGO IN (1, 3))"));
    EXPECT_EQ(nUtilInclusao::FilterIntervalPadrao({"F"}, QStringLiteral("5"), N), CRLF + QStringLiteral("AND (F IN (5))"));
    EXPECT_EQ(nUtilInclusao::FilterIntervalPadrao({"F"}, QString(), N), QString());
    EXPECT_EQ(nUtilInclusao::FilterIntervalPadrao({"F"}, QStringLiteral("5..;..5"), N), QString());  // admits nothing
    // Passing false writes three blanks where "AND" would stand, and the indent of 4 is added to
    // every line: 3 + 4 blanks before the parenthesis, 1 + 4 before each OR. The decimal comma of
    // "2,5" becomes a full stop in the SQL.
    EXPECT_EQ(nUtilInclusao::FilterIntervalIdent({"F"}, QStringLiteral("..0;7..;2,5"), N, false, 4),
              CRLF + QStringLiteral("       (F <= 0") + CRLF + QStringLiteral("     OR F >= 7") + CRLF +
                  QStringLiteral("     OR F IN (2.5))"));
    EXPECT_EQ(nUtilInclusao::FilterIntervalPadrao({"NOME"}, QStringLiteral("'D''Avila';A..C"), {tiString}),
              CRLF + QStringLiteral("AND (NOME BETWEEN 'A' AND 'C'") + CRLF + QStringLiteral(" OR NOME IN ('D''Avila'))"));
}

// With the last argument true, BETWEEN gives way to a pair of comparisons and literals keep the
// typed form: 7,5 with its comma, dates as dd/mm/yyyy. With false, the same date text follows the
// database kind.
TEST(InclusaoCondicoes, FilterModeWritesComparisonsAndFilterLiterals) {
    EXPECT_EQ(FilterInterval({"F"}, QStringLiteral("1..5;7,5"), {tiNumeric}, false, 0, -1, true),
              CRLF + QStringLiteral("   ((F >= 1 AND F <= 5)") + CRLF + QStringLiteral(" OR F IN (7,5))"));
    const QString Datas = QStringLiteral("01/02/2023..28/02/2023");
    EXPECT_EQ(FilterInterval({"D"}, Datas, {tiDate}, true, 0, -1, true),
              CRLF + QStringLiteral("AND ((D >= '01/02/2023' AND D <= '28/02/2023'))"));
    EXPECT_EQ(FilterInterval({"D"}, Datas, {tiDate}, true, 0, -1, false),
              CRLF + QStringLiteral("AND (D BETWEEN '2023-02-01' AND '2023-02-28')"));
    // The kind is read when the literal is written, so the same call now gives day-month-year.
    // Without the reset below, later tests would get Oracle literals.
    nTipos::SetTipoConAtual(TTipoCon::Oracle);
    EXPECT_EQ(FilterInterval({"D"}, Datas, {tiDate}, true, 0, -1, false),
              CRLF + QStringLiteral("AND (D BETWEEN '01-02-2023' AND '28-02-2023')"));
    nTipos::ResetTipoConAtual();
}

// The text ";" is itself invalid, yet the first three calls report their bad arguments, which
// proves that those are checked first. Only the fourth call, with matching fields and types, gets
// as far as the format error.
TEST(InclusaoCondicoes, ArgumentsAreCheckedBeforeTheTextIsRead) {
    const QString Ruim = QStringLiteral(";");
    EXPECT_EQ(testutil::RaisedMessage([&] { FilterInterval({"A", "B"}, Ruim, {tiNumeric}, true, 0, -1, false); }),
              QStringLiteral("A quantia de tipos é diferente dos campos."));
    EXPECT_EQ(testutil::RaisedMessage([&] { FilterInterval({"A", "B"}, Ruim, {tiNumeric, tiNumeric}, true, 0, 3, false); }),
              QStringLiteral("FilterInterval: _AQuant maior que a quantidade de items."));
    EXPECT_EQ(testutil::RaisedMessage([&] { FilterInterval({}, Ruim, {}, true, 0, -1, false); }), QStringLiteral("É necessário passar um tipo."));
    EXPECT_EQ(testutil::RaisedMessage([&] { FilterInterval({"A"}, Ruim, {tiNumeric}, true, 0, -1, false); }),
              QStringLiteral("Formato de caracter de inclusão inválido: \";\""));
    EXPECT_EQ(testutil::RaisedMessage([&] { FilterInterval({"A"}, QStringLiteral("x"), {tiUnknown}, true, 0, -1, false); }),
              QStringLiteral("Erro: ValorParaSQL tipo não suportado: ftUnknown"));
}

// A key is compared like a sequence, not field by field with BETWEEN: (1;2)..(3;4) must admit
// (2;0), although 0 lies outside 2..4. Leading fields therefore take the strict operator, and the
// next field counts only where those before it are equal.
TEST(InclusaoCondicoes, KeysCompareFieldByField) {
    const TnpqDnyATypeInclusionExV NN{tiNumeric, tiNumeric};
    const QString Baixo = QStringLiteral(" (A > 1)") + CRLF + QStringLiteral("  or ((A = 1) and (B >= 2))");
    const QString Alto = QStringLiteral(" (A < 3)") + CRLF + QStringLiteral("  or ((A = 3) and (B <= 4))");
    EXPECT_EQ(FilterInterval({"A", "B"}, QStringLiteral("(1;2)..(3;4)"), NN, true, 0, -1, false),
              CRLF + QStringLiteral("AND (((") + Baixo + QStringLiteral(") and (") + Alto + QStringLiteral(")))"));
    // One leading field of a key that stays composite.
    EXPECT_EQ(FilterInterval({"A", "B"}, QStringLiteral("(1;2)..(3;4)"), NN, true, 0, 1, false),
              CRLF + QStringLiteral("AND ((( (A >= 1)) and ( (A <= 3))))"));
    // A single key becomes a group of equalities, as IN holds one field only. The short tuple (2)
    // restricts A and leaves B free, and the open end (5;'k').. writes its lower bound alone.
    EXPECT_EQ(FilterInterval({"A", "B"}, QStringLiteral("(1;'x');(2);(5;'k').."), {tiNumeric, tiString}, true, 0, -1, false),
              CRLF + QStringLiteral("AND ((A = 1 and B = 'x')") + CRLF + QStringLiteral(" OR (A = 2)") + CRLF +
                  QStringLiteral(" OR ( (A > 5)") + CRLF + QStringLiteral("  or ((A = 5) and (B >= 'k'))))"));
    EXPECT_EQ(FilterInterval({"A", "B"}, QStringLiteral("..(3)"), NN, false, 0, -1, false),
              CRLF + QStringLiteral("   (( (A <= 3)))"));
}

// The list is passed by reference and changed: entries that are empty, null or just a pair of
// quotes are dropped before the comparison is built. Leading fields lose the "=" of the operator,
// so ">=" is ">" for A and stays ">=" for B.
TEST(InclusaoCondicoes, FilterCompostDropsEmptyValuesAndKeepsTheOperatorForTheLastField) {
    TnpqDynAFilterCompostValue Dois{{"A", "1"}, {"B", "2"}};
    EXPECT_EQ(FilterCompost(Dois, QStringLiteral(">="), 0),
              QStringLiteral(" (A > 1)") + CRLF + QStringLiteral("  or ((A = 1) and (B >= 2))"));
    TnpqDynAFilterCompostValue Um{{"A", "1"}};
    EXPECT_EQ(FilterCompost(Um, QStringLiteral(" >= "), 0), QStringLiteral(" (A >= 1)"));
    TnpqDynAFilterCompostValue Tres{{"A", "1"}, {"B", "2"}, {"C", "3"}};
    // The third argument indents the continuation lines only: two blanks before "or" with 0, five
    // with 3.
    EXPECT_EQ(FilterCompost(Tres, QStringLiteral("<"), 3),
              QStringLiteral(" (A < 1)") + CRLF + QStringLiteral("     or ((A = 1) and (B < 2))") + CRLF +
                  QStringLiteral("     or ((A = 1) and (B = 2) and (C < 3))"));

    TnpqDynAFilterCompostValue Vazios{{"A", ""}, {"B", rtl::Null()}, {"C", "''"}, {"D", "4"}, {"E", "5"}};
    EXPECT_EQ(FilterCompost(Vazios, QStringLiteral("<="), 0),
              QStringLiteral(" (D < 4)") + CRLF + QStringLiteral("  or ((D = 4) and (E <= 5))"));
    // The kept entries move to the front but the size stays 5, so a caller cannot learn from it
    // how many were used.
    ASSERT_EQ(Vazios.size(), 5);  // compacted in place
    EXPECT_EQ(Vazios[0].Field, QStringLiteral("D"));
    EXPECT_EQ(Vazios[1].Field, QStringLiteral("E"));
    TnpqDynAFilterCompostValue Nada{{"A", ""}};
    EXPECT_EQ(FilterCompost(Nada, QStringLiteral(">="), 0), QString());
}

TEST(InclusaoCondicoes, FieldTypesMapToIntervalTypes) {
    // Booleans and variants are treated as strings, and whole and fractional numbers share one
    // type. The types in the loop further down have no interval type and raise.
    const struct {
        QList<TFieldType> Campos;
        TnpqTypeInclusionExV Tipo;
    } Tabela[] = {
        {{ftUnknown, ftString, ftBoolean, ftFixedChar, ftWideString, ftVariant}, tiString},
        {{ftSmallint, ftInteger, ftWord, ftFloat, ftCurrency, ftBCD, ftAutoInc, ftLargeint, ftFMTBcd}, tiNumeric},
        {{ftDate}, tiDate},
        {{ftTime}, tiTime},
        {{ftDateTime, ftTimeStamp}, tiDateTime},
    };
    for (const auto& Linha : Tabela) {
        for (TFieldType F : Linha.Campos) {
            EXPECT_EQ(nUtilInclusao::FieldTypeToTypeInclusion(F), Linha.Tipo) << int(F);
        }
    }
    for (TFieldType F : {ftMemo, ftBlob, ftWideMemo, ftGuid}) {
        EXPECT_EQ(testutil::RaisedMessage([F] { nUtilInclusao::FieldTypeToTypeInclusion(F); }),
                  QStringLiteral("Erro: Tipo de dados incompatível"));
    }

    TkbmMemTable T;
    T.FieldDefs()->Add(QStringLiteral("CODIGO"), ftInteger);
    T.FieldDefs()->Add(QStringLiteral("EMISSAO"), ftDate);
    T.FieldDefs()->Add(QStringLiteral("NOME"), ftString, 20);
    T.Open();
    // The types come back in the order of the names asked for, not of the table's fields, and
    // names match regardless of case.
    EXPECT_EQ(nUtilInclusao::PegarTiposInclusao(&T, {"NOME", "CODIGO", "emissao"}),
              (TnpqDnyATypeInclusionExV{tiString, tiNumeric, tiDate}));
    EXPECT_NE(testutil::RaisedMessage([&] { nUtilInclusao::PegarTiposInclusao(&T, {"NADA"}); }), QStringLiteral("<none>"));
}

TEST(InclusaoCondicoes, TypedTextsBecomeLiteralsAndUnreadableDatesRaise) {
    using nUtilInclusao::ConverterTextoParaVariant;
    nUtil::DefinirModoTeste(true);  // today is 01/02/2009
    // The type decides which parts of a date survive: the month type turns 15/03/2023 into day 1,
    // the 2000 type replaces the typed year, and the current-year type takes 2009 from the fixed
    // clock. A quoted ISO date is accepted as input and still adjusted in the same way. For
    // numbers the full stop separates thousands, so "1.000" is 1000, and a text of blanks becomes
    // null.
    const struct {
        const char* Texto;
        TnpqTypeInclusionExV Tipo;
        const char* Literal;
    } Casos[] = {
        {"1,5", tiNumeric, "1.5"},
        {"1.000", tiNumeric, "1000"},
        {"-7", tiNumeric, "-7"},
        {"D'Avila", tiString, "'D''Avila'"},
        {"  ", tiString, "null"},
        {"03/2023", tiDate01_MM_AAAA, "'2023-03-01'"},
        {"15/03/2023", tiDate01_MM_AAAA, "'2023-03-01'"},
        {"05/03", tiDateDD_MM_2000, "'2000-03-05'"},
        {"05/03/2023", tiDateDD_MM_2000, "'2000-03-05'"},
        {"05/03", tiDateDD_MM_ATUAL, "'2009-03-05'"},
        {"202303", tiDateAAAAMM, "'2023-03-01'"},
        {"31/12/2022", tiDate, "'2022-12-31'"},
        {"'2023-03-05'", tiDate, "'2023-03-05'"},
        {"'2023-03-05'", tiDate01_MM_AAAA, "'2023-03-01'"},
        {"'2023-03-05'", tiDateDD_MM_ATUAL, "'2009-03-05'"},
        {"10:20:30", tiTime, "'10:20:30'"},
        {"05/03/2023 10:20:30", tiDateTime, "'2023-03-05 10 20 30'"},
    };
    for (const auto& C : Casos) {
        EXPECT_EQ(ConverterTextoParaVariant(QString::fromUtf8(C.Texto), C.Tipo), QString::fromUtf8(C.Literal)) << C.Texto;
    }
    for (const auto& Caso : {std::pair{"amanhã", tiDate}, {"13/2023", tiDate01_MM_AAAA}, {"2023", tiDateAAAAMM},
                             {"31/02", tiDateDD_MM_2000}, {"'2023-13-05'", tiDate}}) {
        const char* Texto = Caso.first;
        const auto Tipo = Caso.second;
        EXPECT_NE(testutil::RaisedMessage([&] { ConverterTextoParaVariant(QString::fromUtf8(Texto), Tipo); }), QStringLiteral("<none>"))
            << Texto;
    }
    EXPECT_EQ(testutil::RaisedMessage([] { ConverterTextoParaVariant(QStringLiteral("x"), tiUnknown); }),
              QStringLiteral("Erro: ValorParaSQL tipo não suportado: ftUnknown"));
    // A failed EXPECT does not leave the test, so the real clock comes back even when a case above
    // fails.
    nUtil::DefinirModoTeste(false);
}

TEST(InclusaoCondicoes, TheDataLayersHooksReachTheRoutinesOnceTheLibraryStarted) {
    // ASSERT stops the test here when a hook is empty, because the checks below call through both.
    ASSERT_TRUE(nUtilDB::GanchoFilterInterval.Atribuido());
    ASSERT_TRUE(nUtilDB::GanchoFieldTypeToTypeInclusion.Atribuido());
    EXPECT_EQ(nUtilDB::GanchoFieldTypeToTypeInclusion(ftDate), tiDate);
    EXPECT_EQ(nUtilDB::GanchoFilterInterval({"F"}, QStringLiteral("1..2"), {tiNumeric}, false, 0, -1, true),
              CRLF + QStringLiteral("   ((F >= 1 AND F <= 2))"));
}

}  // namespace
