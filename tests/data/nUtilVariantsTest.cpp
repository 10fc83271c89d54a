// Inclusion lists, Variant sorting and the texts of outside values.
#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <numeric>
#include <vector>

#include "core/nTipos.h"
#include "core/nUtil/Datas.h"
#include "core/nUtil/LiteraisSQL.h"
#include "data/datasets/nUtilVariants.h"
#include "platform/rtl/Variant.h"
#include "tests/data/CamposApoio.h"

namespace {

using camposteste::Raised;
using camposteste::S;

// A [row, column] array, 0-based.
QVariant Linhas(const std::vector<QVariantList>& Valores) {
    // The first row sets the column count, so Valores needs at least one row and no later row may
    // be shorter. Two rows of two values give the bounds {0, 1, 0, 1}, low and high of each
    // dimension in turn.
    const Integer Colunas = static_cast<Integer>(Valores.front().size());
    QVariant A = rtl::VarArrayCreate({0, static_cast<Integer>(Valores.size()) - 1, 0, Colunas - 1}, rtl::varVariant);
    for (Integer L = 0; L < static_cast<Integer>(Valores.size()); ++L)
        for (Integer C = 0; C < Colunas; ++C)
            rtl::VarArrayPut(A, Valores[L][C], {L, C});
    return A;
}

QVariantList Inteiros(const std::vector<int>& Valores) {
    QVariantList L;
    for (int V : Valores)
        L << V;
    return L;
}

TEST(nUtilVariants, InclusionListsSortTheCallersArrayAndFoldNumericRuns) {
    struct Caso {
        const char* Nome;
        QVariant Valor;
        const char* Texto;
    };
    // Holds 3, 2, 1 at indexes 1 to 3, so the sort has to respect a lower bound other than 0 and
    // elements that are typed integers.
    QVariant Base1 = rtl::VarArrayCreate({1, 3}, rtl::varInteger);
    for (Integer I = 1; I <= 3; ++I)
        rtl::VarArrayPut(Base1, 4 - I, {I});
    // A run grows only while the next value is exactly one higher. Sorted, "repeated" is 1, 2, 2,
    // 3: the equal pair ends the first run, giving 1..2 and 2..3. Texts are quoted and never
    // folded, and digit texts sort as text, so '10' comes before '2'. Rows of a single column fold
    // like a plain list.
    const std::vector<Caso> Casos = {
        {"runs", Inteiros({8, 1, 3, 2, 5, 7}), "1..3;5;7..8"},
        {"one", Inteiros({4}), "4"},
        {"two in a row", Inteiros({4, 5}), "4..5"},
        {"repeated", Inteiros({2, 1, 2, 3}), "1..2;2..3"},
        {"negative", Inteiros({0, -1, -3}), "-3;-1..0"},
        {"texts", QVariantList{"B", "A"}, "'A';'B'"},
        {"digit texts", QVariantList{"2", "1", "10"}, "'1';'10';'2'"},
        {"rows", Linhas({{2, "B"}, {1, "A"}}), "(1;'A');(2;'B')"},
        {"rows by their second column", Linhas({{1, "B"}, {1, "A"}}), "(1;'A');(1;'B')"},
        {"one column", Linhas({{3}, {1}, {2}}), "1..3"},
        {"typed, from 1", Base1, "1..3"},
        {"nulls first", QVariantList{2, rtl::Null(), 1}, "null;1;2"},
        {"null", rtl::Null(), ""},
        {"empty array", QVariantList{}, ""},
    };
    // MontarInclusao sorts the array it is given, so each case works on a copy of the const table
    // entry.
    for (const Caso& C : Casos) {
        QVariant V = C.Valor;
        EXPECT_EQ(S(nUtilVariants::MontarInclusao(V)), C.Texto) << C.Nome;
    }

    QVariant V = Inteiros({8, 1, 3, 2, 5, 7});
    nUtilVariants::MontarInclusao(V);
    EXPECT_EQ(V, QVariant(Inteiros({1, 2, 3, 5, 7, 8})));
    QVariant R = Linhas({{2, "B"}, {1, "A"}});
    nUtilVariants::MontarInclusao(R);
    EXPECT_EQ(R, Linhas({{1, "A"}, {2, "B"}})) << "rows move whole";
}

TEST(nUtilVariants, InclusionListsRefuseWhatIsNoArrayOfOneOrTwoDimensions) {
    QVariant Cubo = rtl::VarArrayCreate({0, 1, 0, 1, 0, 1}, rtl::varVariant);
    EXPECT_EQ(S(Raised([&] { nUtilVariants::MontarInclusao(Cubo); })),
              "Exception: MontarInclusao: Só pode ser menos que duas dimenções.");
    // Null gives an empty text in the test above, but an unassigned value is refused like any
    // other non-array. The first 25 characters are the class name with its colon and space, so the
    // rest of the message is left open.
    for (QVariant Simples : {QVariant(5), QVariant(QStringLiteral("x")), rtl::Unassigned()}) {
        EXPECT_EQ(S(Raised([&] { nUtilVariants::MontarInclusao(Simples); })).substr(0, 25),
                  "EVariantNotAnArrayError: ");
    }
    QVariant Misturado = QVariantList{QStringLiteral("a"), 1};
    EXPECT_EQ(S(Raised([&] { nUtilVariants::MontarInclusao(Misturado); })).substr(0, 23), "EVariantTypeCastError: ");
}

TEST(nUtilVariants, AMillionEqualOrSortedValuesNeitherOverflowNorLoseAValue) {
    // A million equal values are the input on which a careless partition degenerates into one
    // nested call per element.
    QVariant Iguais = QVariantList(1000000, 7);
    EXPECT_EQ(nUtilVariants::MontarInclusao(Iguais), QStringList(1000000, QStringLiteral("7")).join(u';'))
        << "equal values are no run";
    std::vector<int> Numeros(1000000);
    // Filling through the reverse iterators puts 1 in the last slot and 1000000 in the first, so
    // the sort has to turn the whole list round before it folds into one run.
    std::iota(Numeros.rbegin(), Numeros.rend(), 1);
    QVariant Decrescentes = Inteiros(Numeros);
    EXPECT_EQ(S(nUtilVariants::MontarInclusao(Decrescentes)), "1..1000000");
}

// Sorting through the callback leaves every input sorted.
TEST(nUtilVariants, QuicksortSortsEveryShapeOfInput) {
    // The fixed seed gives the same values on every run, so a failure can be repeated.
    QRandomGenerator Gerador(47);
    for (int N : {1, 2, 3, 10, 1000, 10000}) {
        std::vector<int> Aleatorios(static_cast<size_t>(N));
        // The bound is exclusive: N = 10 draws from 0 to 5, which forces duplicates. The + 1 keeps
        // the bound above zero for N = 1.
        for (int& X : Aleatorios)
            X = Gerador.bounded(N / 2 + 1);
        std::vector<int> Crescentes(static_cast<size_t>(N));
        std::iota(Crescentes.begin(), Crescentes.end(), 0);
        std::vector<int> Decrescentes(Crescentes.rbegin(), Crescentes.rend());
        for (const auto& Entrada : {Aleatorios, Crescentes, Decrescentes, std::vector<int>(static_cast<size_t>(N), 3)}) {
            QVariant V = Inteiros(Entrada);
            // Both bounds are inclusive, hence N - 1.
            nUtilVariants::OrdenarVariant(V, QVariant(), 0, N - 1, nUtilVariants::CompararTrocarElementos);
            std::vector<int> Esperado = Entrada;
            std::sort(Esperado.begin(), Esperado.end());
            EXPECT_EQ(V, QVariant(Inteiros(Esperado))) << N;
        }
    }
    QVariant Nada = QVariantList{2, 1};
    nUtilVariants::OrdenarVariant(Nada, QVariant(), 1, 0, nUtilVariants::CompararTrocarElementos);
    EXPECT_EQ(Nada, QVariant(QVariantList{2, 1})) << "R < L does nothing";
}

// An adversary after McIlroy's makes every partition as lopsided as the pivot allows; the sort
// must still keep its stack shallow (it recurses into the smaller part only).
TEST(nUtilVariants, QuicksortStackStaysShallowAgainstAnAdversary) {
    const Integer N = 4000;
    // Undecided values ("gas", 0) are below every decided one, so pivots come out as maxima and
    // the left parts stay large.
    std::vector<Integer> Valor(N, 0);
    // Item[I] is the item now at position I, while Valor is indexed by item. Swaps therefore touch
    // Item alone, and a decided value stays with its item.
    std::vector<Integer> Item(N);
    std::iota(Item.begin(), Item.end(), 0);
    Integer Decididos = 0;
    Integer Candidato = 0;
    std::uintptr_t Topo = 0;
    std::uintptr_t Fundo = 0;
    // One callback does both jobs: with Trocar set it swaps two positions, otherwise it returns
    // the sign of their comparison. The sort reaches the data only through it, which is why V can
    // stay empty.
    const nUtilVariants::TCompararTrocar Adversario = [&](QVariant&, const QVariant&, Integer I, Integer J,
                                                          bool Trocar) -> Integer {
        // The address of a local shows how deep the stack is at this call. The highest minus the
        // lowest address seen is the stack used, whichever way the stack grows.
        volatile char Marca = 0;
        const auto Aqui = reinterpret_cast<std::uintptr_t>(&Marca);
        Topo = std::max(Topo, Aqui);
        Fundo = std::min(Fundo, Aqui);
        if (Trocar) {
            std::swap(Item[I], Item[J]);
            return 0;
        }
        const Integer X = Item[I];
        const Integer Y = Item[J];
        // When two undecided items meet, one must be fixed: the candidate if it is X, otherwise Y.
        // Values fall from 8000 and at most 4000 are given out, so the lowest is 4001 and never
        // meets the 0 of an undecided item. Each later value is below the earlier ones, so answers
        // already given stay true.
        if (Valor[X] == 0 && Valor[Y] == 0)
            Valor[X == Candidato ? X : Y] = 2 * N - Decididos++;
        // The undecided item of the latest comparison is probably the pivot, so it becomes the
        // next one to be fixed high.
        if (Valor[X] == 0)
            Candidato = X;
        else if (Valor[Y] == 0)
            Candidato = Y;
        return Valor[X] < Valor[Y] ? -1 : (Valor[X] > Valor[Y] ? 1 : 0);
    };
    QVariant V;
    // The minimum has to start at the top of the range; from 0 it would never move and the
    // difference would be a whole address.
    Fundo = UINTPTR_MAX;
    nUtilVariants::OrdenarVariant(V, QVariant(), 0, N - 1, Adversario);
    // The smaller part holds at most half the items, so 4000 items allow about 12 nested calls,
    // where recursing into the larger part could take thousands.
    EXPECT_LT(Topo - Fundo, 64u * 1024u) << "stack used: " << (Topo - Fundo);
    for (Integer I = 1; I < N; ++I)
        ASSERT_LE(Valor[Item[I - 1]], Valor[Item[I]]) << I;
}

TEST(nUtilVariants, ComparisonIsCoresWithItsMessages) {
    const QVariant Um = rtl::VarArrayCreate({0, 1}, rtl::varVariant);
    // The order of the checks shows here: dimensions come before bounds, and {1, 2}, which differs
    // from {0, 1} at both ends, gets the message for the low bound.
    const std::vector<std::pair<QVariant, const char*>> Contra = {
        {Linhas({{1, 2}}), "Não é possível com quantia diferente de dimensões."},
        {rtl::VarArrayCreate({1, 2}, rtl::varVariant), "Não é baixo possível com quantia diferente de."},
        {rtl::VarArrayCreate({0, 2}, rtl::varVariant), "Não é possível com quantia diferente de alto."},
        {QVariant(1), "É necessário implementar esta parte do [CompareVariant] como só um vai ordem."},
    };
    for (const auto& Caso : Contra) {
        const QVariant& B = Caso.first;
        EXPECT_EQ(S(Raised([&] { nUtilVariants::CompareVariant(Um, B); })), std::string("Exception: ") + Caso.second);
    }
    EXPECT_EQ(nUtilVariants::CompareVariant(QVariantList{1, 2}, QVariantList{1, 3}), -1);
    // Unassigned sorts below null and below 0, and equals itself, so the order stays total when
    // values are missing.
    EXPECT_EQ(nUtilVariants::CompararValorSimples(rtl::Unassigned(), rtl::Null()), -1);
    EXPECT_EQ(nUtilVariants::CompararValorSimples(0, rtl::Unassigned()), 1);
    EXPECT_EQ(nUtilVariants::CompararValorSimples(rtl::Unassigned(), rtl::Unassigned()), 0);
    EXPECT_EQ(nUtilVariants::CompararValorSimples(QStringLiteral("b"), QStringLiteral("a")), 1);
}

TEST(nUtilVariants, OutsideValuesBecomeTheTextsFieldsAccept) {
    struct Caso {
        QVariant Valor;
        TFieldType Tipo;
        const char* Nome;
        QVariant Esperado;
    };
    const QVariant Nulo = rtl::Null();
    // A date that does not exist, such as 2019-02-30, comes back unchanged instead of raising. The
    // name DICANO reduces a date to 1 January of its year. In numbers a comma marks the decimals
    // and drops the dots, while a lone dot becomes the comma. Integers keep their digits, and a
    // minus only in first place: "-12a3" gives "-123" but "x-12" gives "12".
    const std::vector<Caso> Casos = {
        {"2019-03-05", ftDate, "", "05/03/2019"},
        {"2019-03-05", ftUnknown, "", "05/03/2019"},
        {"2019-03-05", ftDateTime, "", "05/03/2019"},
        {"05-03-2019", ftDate, "", "05/03/2019"},
        {"2019/03/05", ftDate, "", "05/03/2019"},
        {"2019-02-30", ftDate, "", "2019-02-30"},
        {"9999-99-99", ftDate, "", "9999-99-99"},
        {"abcdefghij", ftDate, "", "abcdefghij"},
        {"2019", ftDate, "DICANO", "01/01/2019"},
        {"2019-03-05", ftDate, "DICANO", "01/01/2019"},
        {"05/03/2019", ftDate, "DICANO", "01/01/2019"},
        {"", ftDate, "", Nulo},
        {Nulo, ftDate, "DICANO", Nulo},
        {"2019-03-05 13:05:09", ftTimeStamp, "", "05/03/2019 13:05:09"},
        {"05-03-2019 13:05:09", ftTimeStamp, "", "05/03/2019 13:05:09"},
        {"2019-03-05 25:05:09", ftTimeStamp, "", "2019-03-05 25:05:09"},
        {"2019-03-05", ftTimeStamp, "", "2019-03-05"},
        {"1.234,56", ftFloat, "", "1234,56"},
        {"1234.56", ftBCD, "", "1234,56"},
        {"R$ 1.234,56", ftFMTBcd, "", "1234,56"},
        {"-12a3", ftInteger, "", "-123"},
        {"x-12", ftLargeint, "", "12"},
        {"abc", ftSmallint, "", Nulo},
        {Nulo, ftInteger, "", Nulo},
        {"a&nbspb", ftString, "", "a b"},
        {"a&nbsp&nbspb", ftWideString, "", "a  b"},
        {42, ftBoolean, "", 42},
        {"2019-03-05", ftMemo, "", "2019-03-05"},
    };
    for (const Caso& C : Casos) {
        const QVariant R = nUtilVariants::NormalizarValorParam(C.Valor, C.Tipo, ntdNenhum, QString::fromLatin1(C.Nome));
        EXPECT_EQ(R, C.Esperado) << S(rtl::VarToStr(C.Valor)) << " " << S(rtl::FieldTypeName(C.Tipo)) << " -> "
                                 << S(rtl::VarToStr(R));
    }
    // The expected text comes from CompletarTipoData itself, so this pins the delegation and not
    // the format; the check for an empty text keeps two empty results from passing as equal. Null
    // counts as "0" for these types, though it stays null under ntdNenhum.
    for (const auto& [Tipo, Valor] : std::vector<std::pair<TnTipoData, QVariant>>{
             {ntdMinutoParaHoras, 90}, {ntdMinutoPara2Horas, "1:30"}, {ntdMinutoParaHorasCent, 90}}) {
        const QString Esperado = nUtil::CompletarTipoData(Tipo, rtl::VarToStr(Valor));
        EXPECT_FALSE(Esperado.isEmpty());
        EXPECT_EQ(nUtilVariants::NormalizarValorParam(Valor, ftInteger, Tipo, QString()), QVariant(Esperado));
        EXPECT_EQ(nUtilVariants::NormalizarValorParam(Nulo, ftLargeint, Tipo, QString()),
                  QVariant(nUtil::CompletarTipoData(Tipo, QStringLiteral("0"))));
    }
    EXPECT_EQ(S(Raised([&] { nUtilVariants::NormalizarValorParam(90, ftInteger, ntdMinutoPara2Horas, QString()); })),
              "Exception: Hora inválida") << "CompletarTipoData's own check";
    EXPECT_EQ(nUtilVariants::NormalizarValorParam(90, ftSmallint, ntdMinutoParaHoras, QString()), QVariant("90"))
        << "small integers are not minutes";
    // Both have the length of a year or a date but no digits to read. Under DICANO that raises,
    // while the plain date field above returns "abcdefghij" as it came.
    for (const char* Ano : {"20a9", "abcd-ef-gh"}) {
        EXPECT_EQ(S(Raised([&] { nUtilVariants::NormalizarValorParam(Ano, ftDate, ntdNenhum, "DICANO"); })).substr(0, 15),
                  "EConvertError: ")
            << Ano;
    }
}

TEST(nUtilVariants, ParameterTextsReadDatesAndNumbersTheBrazilianWay) {
    // No field type is given, so the shape of the text decides. "05-03-2019" stays as it is here,
    // although a date field turns it into 05/03/2019. Dots go only when a decimal comma follows,
    // so "1.234" is kept, and null becomes an empty text.
    const std::vector<std::pair<QVariant, const char*>> Casos = {
        {"2019-03-05", "05/03/2019"},
        {"2019-02-30", "2019-02-30"},
        {"05-03-2019", "05-03-2019"},
        {"2019-03-05 13:05:09", "05/03/2019 13:05:09"},
        {"1.234,56", "1234,56"},
        {"1.234.567,5", "1234567,5"},
        {"a,b", "a,b"},
        {"1.234", "1.234"},
        {rtl::Null(), ""},
    };
    for (const auto& [Valor, Texto] : Casos)
        EXPECT_EQ(S(nUtilVariants::VariantParaTextoParam(Valor)), Texto) << S(rtl::VarToStr(Valor));
    const QVariant Lista = QVariantList{1, QStringLiteral("a")};
    EXPECT_EQ(nUtilVariants::VarToStrSeparado(Lista, QStringLiteral("; ")), nUtil::nVarToStr(Lista, QStringLiteral("; ")));
}

}  // namespace
