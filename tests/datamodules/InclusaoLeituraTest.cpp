// Interval texts read into terms, ordered and merged, and tested for membership.
#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "core/nUtil/Datas.h"
#include "datamodules/nUtilInclusao.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Variant.h"
#include "tests/datamodules/InclusaoTestUtil.h"

namespace {

using inclusaoteste::Descrever;
using inclusaoteste::Ler;
using inclusaoteste::Normalizado;

// Checks how an interval text is read into terms, how the terms are ordered and merged, and
// whether a value lies in them. Ler gives the terms as read and Normalizado the merged ones, while
// Descrever turns either into short strings such as "=5", "1..5", "..5" or "5..", so that
// expectations can be written as lists. Formato builds the format error, which quotes the refused
// text. Membership takes the text itself rather than terms. Test mode and format settings are
// global, and the tests that change them restore them.
QString Formato(const QString& Texto) {
    return QStringLiteral("Formato de caracter de inclusão inválido: \"") + Texto + u'"';
}

// Erro decides how a case is run: when it is set the text must raise exactly that message and
// Termos is ignored. With both empty, the text must be read without error into no terms.
struct TCasoLeitura {
    const char* Texto;
    TnpqDnyATypeInclusionExV Tipos;
    QStringList Termos;  // or, when Erro is set, nothing
    QString Erro;
};

TEST(InclusaoLeitura, TextsGiveTheirTermsOrTheFormatAndRangeErrors) {
    const TnpqDnyATypeInclusionExV N{tiNumeric}, S{tiString}, NN{tiNumeric, tiNumeric};
    // An empty term is refused at the start but accepted after a last semicolon, so ";5" fails and
    // "1;" gives one term. Equal bounds collapse, "5..5" becoming "=5". Blanks after a semicolon
    // are dropped for numbers and kept for strings. Quotes protect semicolons and double full
    // stops, and an unclosed quote runs to the end of the text. A tuple is one value: (1) leaves
    // its second field open, shown as "~", and errors show tuples in their rewritten, quoted form.
    const QList<TCasoLeitura> Casos = {
        {"", N, {}, {}},
        {"..", N, {}, Formato(QStringLiteral(".."))},
        {"..;5", N, {}, Formato(QStringLiteral("..;5"))},
        {";5", N, {}, Formato(QStringLiteral(";5"))},
        {"5..", N, {"5.."}, {}},
        {"..5", N, {"..5"}, {}},
        {"5..5", N, {"=5"}, {}},
        {"1;3;10..20", N, {"=1", "=3", "10..20"}, {}},
        {"1;", N, {"=1"}, {}},
        {"5..;..8", N, {"5..", "..8"}, {}},
        {"1 ..5", N, {}, Formato(QStringLiteral("1 ..5"))},
        {"1; 2", N, {"=1", "=2"}, {}},
        {"1\r\n;{2};(3)", N, {"=1", "=2", "=3"}, {}},
        {"1;x", N, {}, Formato(QStringLiteral("1;x"))},
        {"a; b", S, {"=a", "= b"}, {}},
        {"'a;b';'c..d'", S, {"=a;b", "=c..d"}, {}},
        {"'it''s'", S, {"=it's"}, {}},
        {"'';x", S, {"=", "=x"}, {}},
        {"x;''", S, {"=x", "="}, {}},
        {"''''", S, {"='"}, {}},
        {"'sem fim", S, {"=sem fim"}, {}},
        {"ab'c", S, {}, Formato(QStringLiteral("ab'c"))},
        {"b..a", S, {}, QStringLiteral("Inclusão inválida entre b e a em caracter \"b..a\"")},
        {"10..5", N, {}, QStringLiteral("Inclusão inválida entre 10 e 5 em caracter \"10..5\"")},
        {"(2;1)..(1;9)", NN, {}, QStringLiteral("Inclusão inválida entre 2;1 e 1;9 em caracter \"'2;1'..'1;9'\"")},
        {"(1)", NN, {"=(1;~)"}, {}},
        {"(1;2);(1;5)..(3;0)", NN, {"=(1;2)", "(1;5)..(3;0)"}, {}},
        {"(1;'A;B')..(1;'it''s')", {tiNumeric, tiString}, {"(1;A;B)..(1;it's)"}, {}},
        {"(1;'')", {tiNumeric, tiString}, {"=(1;)"}, {}},
        {"(1;x'y)", {tiNumeric, tiString}, {}, Formato(QStringLiteral("'1;x$$y'"))},
        {"1", {}, {}, QStringLiteral("O tipo de dados não foi passado.")},
    };
    for (const TCasoLeitura& C : Casos) {
        const QString Texto = QString::fromUtf8(C.Texto);
        if (!C.Erro.isEmpty()) {
            EXPECT_EQ(testutil::RaisedMessage([&] { Ler(Texto, C.Tipos); }), C.Erro) << C.Texto;
        } else {
            EXPECT_EQ(Descrever(Ler(Texto, C.Tipos)), C.Termos) << C.Texto;
        }
    }
}

TEST(InclusaoLeitura, ValuesTakeTheTypeOfTheirField) {
    // A number without a fraction is held as a 64-bit integer, even when typed "2,0", and others
    // as a double. The 17-digit value would be rounded if it passed through a double, which is
    // exact only up to 2^53, about 9 * 10^15.
    TnpqDynAVariantPairEx T = Ler(QStringLiteral("1,5;2,0;-,5;12345678901234567"), {tiNumeric});
    ASSERT_EQ(T.size(), 4);
    EXPECT_EQ(rtl::VarType(T[0].Val1), rtl::varDouble);
    EXPECT_EQ(T[0].Val1.toDouble(), 1.5);
    EXPECT_EQ(rtl::VarType(T[1].Val1), rtl::varInt64);
    EXPECT_EQ(T[1].Val1.toLongLong(), 2);
    EXPECT_EQ(T[2].Val1.toDouble(), -0.5);
    EXPECT_EQ(T[3].Val1.toLongLong(), 12345678901234567LL);  // beyond a double's exact integers

    // A reversed pair of values of one term shows which bound is which.
    T = Ler(QStringLiteral("..5"), {tiNumeric});
    // An open term carries its one bound in both values, so Val1 alone says nothing about the
    // direction: Typ has to be asked.
    EXPECT_EQ(T[0].Val1.toLongLong(), 5);
    EXPECT_EQ(T[0].Val2.toLongLong(), 5);

    nUtil::DefinirModoTeste(true);  // the current year is 2009
    // Parts that the type does not take from the text are filled in: day 1 for the month types,
    // the year 2009 or 2000 for the day-and-month types.
    const struct {
        TnpqTypeInclusionExV Tipo;
        const char* Texto;
        TDateTime Data;
    } Datas[] = {
        {tiDate, "31/12/2022", rtl::EncodeDate(2022, 12, 31)},
        {tiDate01_MM_AAAA, "03/2023", rtl::EncodeDate(2023, 3, 1)},
        {tiDateAAAAMM, "03/2023", rtl::EncodeDate(2023, 3, 1)},
        {tiDateDD_MM_ATUAL, "05/03", rtl::EncodeDate(2009, 3, 5)},
        {tiDateDD_MM_2000, "05/03", rtl::EncodeDate(2000, 3, 5)},
        {tiDateTime, "05/03/2021 10:30:00", rtl::EncodeDateTime(2021, 3, 5, 10, 30, 0, 0)},
    };
    for (const auto& D : Datas) {
        T = Ler(QString::fromUtf8(D.Texto), {D.Tipo});
        ASSERT_EQ(T.size(), 1) << D.Texto;
        EXPECT_EQ(rtl::VarToDateTime(T[0].Val1).Value, D.Data.Value) << D.Texto;
    }
    EXPECT_EQ(nUtilInclusao::AnoAtual(), QStringLiteral("2009"));
    nUtil::DefinirModoTeste(false);
    EXPECT_NE(testutil::RaisedMessage([] { Ler(QStringLiteral("31/02/2022"), {tiDate}); }), QStringLiteral("<none>"));
}

TEST(InclusaoLeitura, WithTheFullStopAsDecimalSeparatorTwoFullStopsAfterANumberAreRefused) {
    // This is a reference to the global settings, so the change reaches the reader without being
    // passed to it.
    TFormatSettings& F = rtl::FormatSettings();
    F.DecimalSeparator = u'.';
    F.ThousandSeparator = u',';
    EXPECT_EQ(testutil::RaisedMessage([] { Ler(QStringLiteral("1..5"), {tiNumeric}); }), Formato(QStringLiteral("1..5")));
    // The terms are described before the reset and compared after it, so the normal separators are
    // back whatever the comparison gives.
    const QStringList Termos = Descrever(Ler(QStringLiteral("1.5;2"), {tiNumeric}));
    rtl::ResetFormatSettings();
    EXPECT_EQ(Termos, (QStringList{"=1.5", "=2"}));
}

TEST(InclusaoNormalizar, TermsAreOrderedAndMerged) {
    const TnpqDnyATypeInclusionExV N{tiNumeric};
    // Terms that overlap or share a bound merge: 1..5 and 5..8 give 1..8. 1..4 and 5..8 stay
    // apart, since 4,5 lies between them. Opposite open ends that overlap give their common range,
    // "5..;..8" becoming 5..8, whereas "8..;..5" keeps both. In "20;..10;15..;12" the end 15..
    // absorbs 20 and 12 remains alone.
    const struct {
        const char* Texto;
        QStringList Termos;
    } Casos[] = {
        {"3;1..5;7", {"1..5", "=7"}},
        {"1..3;2..6", {"1..6"}},
        {"..3;2..6", {"..6"}},
        {"1;1", {"=1"}},
        {"5..;..8", {"5..8"}},
        {"8..;..5", {"..5", "8.."}},
        {"5..;..5", {}},
        {"1..4;5..8", {"1..4", "5..8"}},
        {"1..5;5..8", {"1..8"}},
        {"1..5;3..5", {"1..5"}},
        {"3..5;1..5", {"1..5"}},
        {"..5;1..5", {"..5"}},
        {"1..5;..5", {"..5"}},
        {"3..;5..", {"3.."}},
        {"..3;..5", {"..5"}},
        {"20;..10;15..;12", {"..10", "=12", "15.."}},
        {"9..12;10..12;11..", {"9.."}},  // the open end keeps its new bound for the next merge
        {"", {}},
    };
    for (const auto& C : Casos) {
        EXPECT_EQ(Descrever(Normalizado(QString::fromUtf8(C.Texto), N)), C.Termos) << C.Texto;
    }
    // Keys are ordered by their first field and then by the second, so the repeated (1;2) becomes
    // one term placed before (1;5)..(3;0).
    EXPECT_EQ(Descrever(Normalizado(QStringLiteral("(1;5)..(3;0);(1;2);(1;2)"), {tiNumeric, tiNumeric})),
              (QStringList{"=(1;2)", "(1;5)..(3;0)"}));
}

// Closed terms with open ends of one direction: normalising keeps the admitted values (open ends
// of both directions meet as a range instead, see above) and leaves ordered, disjoint terms.
TEST(InclusaoNormalizar, RandomTermsKeepTheirValuesAndEndOrderedAndDisjoint) {
    // The fixed seed makes every run try the same texts, so a failure can be repeated.
    QRandomGenerator Gerador(20261227);
    // Membership written independently of the library: an upper-bounded term ignores Val1 and a
    // lower-bounded one ignores Val2, as both values hold the same bound there.
    const auto Tem = [](const TnpqVariantPairEx& T, int V) {
        return (T.Typ == xpetLesser || V >= T.Val1.toLongLong()) && (T.Typ == xpetGreater || V <= T.Val2.toLongLong());
    };
    for (int Rodada = 0; Rodada < 600; ++Rodada) {
        // One round uses open ends of a single direction, because opposite ones would be narrowed
        // to their common range and the admitted values would rightly differ.
        const int Aberto = Rodada % 3;  // 0 none, 1 "..b", 2 "a.."
        QStringList Partes;
        const int Quantos = 1 + Gerador.bounded(8);
        for (int I = 0; I < Quantos; ++I) {
            const int A = Gerador.bounded(20);
            const int B = A + Gerador.bounded(5);
            // bounded excludes its upper limit, so a round without open ends draws only form 0 or
            // 1, a single value or a closed range.
            const int Forma = Gerador.bounded(Aberto == 0 ? 2 : 3);
            Partes << (Forma == 0   ? QString::number(A)
                       : Forma == 1 ? QStringLiteral("%1..%2").arg(A).arg(B)
                       : Aberto == 1 ? QStringLiteral("..%1").arg(B)
                                     : QStringLiteral("%1..").arg(A));
        }
        const QString Texto = Partes.join(u';');
        const TnpqDynAVariantPairEx Lidos = Ler(Texto, {tiNumeric});
        const TnpqDynAVariantPairEx Termos = Normalizado(Texto, {tiNumeric});
        // Bounds run from 0 to 19 + 4 = 23, so -1..25 also probes values outside them on both
        // sides.
        for (int V = -1; V <= 25; ++V) {
            const auto Contem = [&](const TnpqVariantPairEx& T) { return Tem(T, V); };
            EXPECT_EQ(std::any_of(Lidos.begin(), Lidos.end(), Contem), std::any_of(Termos.begin(), Termos.end(), Contem))
                << Texto.toStdString() << " value " << V;
        }
        for (qsizetype I = 1; I < Termos.size(); ++I) {
            const TnpqVariantPairEx& P = Termos[I - 1];
            const TnpqVariantPairEx& Q = Termos[I];
            // Only the first term may lack a lower bound and only the last an upper one. The
            // comparison is strict because terms that share a bound must have been merged.
            EXPECT_TRUE(P.Typ != xpetGreater && Q.Typ != xpetLesser && P.Val2.toLongLong() < Q.Val1.toLongLong())
                << Texto.toStdString();
        }
    }
}

TEST(InclusaoNormalizar, ManyTermsMergeWithoutQuadraticWork) {
    // Each value from 0 to 999 comes 100 times, so 100,000 terms shrink to 1,000. No time is
    // measured: quadratic work would show as a very slow test.
    QStringList Partes;
    for (int I = 0; I < 100000; ++I) {
        Partes << QString::number(I % 1000);
    }
    const TnpqDynAVariantPairEx Termos = Normalizado(Partes.join(u';'), {tiNumeric});
    ASSERT_EQ(Termos.size(), 1000);
    EXPECT_EQ(Termos.front().Val1.toLongLong(), 0);
    EXPECT_EQ(Termos.back().Val1.toLongLong(), 999);
}

TEST(InclusaoMembro, ValuesAndKeysLieInTheirTerms) {
    const TnpqDnyATypeInclusionExV N{tiNumeric}, NN{tiNumeric, tiNumeric};
    using nUtilInclusao::ValorNaInclusao;
    EXPECT_TRUE(ValorNaInclusao(15, QStringLiteral("1;3;10..20"), N));
    EXPECT_TRUE(ValorNaInclusao(3, QStringLiteral("1;3;10..20"), N));
    EXPECT_FALSE(ValorNaInclusao(9, QStringLiteral("1;3;10..20"), N));
    EXPECT_TRUE(ValorNaInclusao(5, QStringLiteral("..5"), N));
    EXPECT_FALSE(ValorNaInclusao(4, QStringLiteral("5.."), N));
    // An empty text admits no value here, while the condition written from one is an empty string.
    EXPECT_FALSE(ValorNaInclusao(1, QString(), N));
    EXPECT_FALSE(ValorNaInclusao(QStringLiteral("a"), QStringLiteral("A..Z"), {tiString}));  // case counts
    EXPECT_TRUE(ValorNaInclusao(rtl::VarFromDateTime(rtl::EncodeDate(2022, 6, 1)), QStringLiteral("..31/12/2022"),
                                {tiDate}));

    const QVariant UmDois = rtl::VarArrayOf({1, 2});
    const QVariant UmTres = rtl::VarArrayOf({1, 3});
    EXPECT_TRUE(ValorNaInclusao(UmDois, QStringLiteral("(1;2)"), NN));
    EXPECT_FALSE(ValorNaInclusao(UmTres, QStringLiteral("(1;2)"), NN));
    // The last argument limits the comparison to that many leading fields: with 1, (1;3) matches
    // (1;2) because only the 1 is compared.
    EXPECT_TRUE(ValorNaInclusao(UmTres, QStringLiteral("(1;2)"), NN, 1));
    // The first field decides for (2;7), as 2 lies strictly between 1 and 3. For (1;4) it equals
    // the lower bound, so the second field is compared and 4 < 5 puts the key outside.
    EXPECT_TRUE(ValorNaInclusao(rtl::VarArrayOf({2, 7}), QStringLiteral("(1;5)..(3;0)"), NN));
    EXPECT_FALSE(ValorNaInclusao(rtl::VarArrayOf({1, 4}), QStringLiteral("(1;5)..(3;0)"), NN));
}

TEST(InclusaoMembro, CompareVariantOrdersValuesAndRefusesArraysOfOtherShapes) {
    using nUtilInclusao::CompareVariant;
    EXPECT_EQ(CompareVariant(1, 2), -1);
    EXPECT_EQ(CompareVariant(QStringLiteral("b"), QStringLiteral("a")), 1);
    EXPECT_EQ(CompareVariant(2.0, 2), 0);
    EXPECT_EQ(CompareVariant(rtl::VarArrayOf({1, 9}), rtl::VarArrayOf({2, 0})), -1);
    EXPECT_EQ(CompareVariant(rtl::VarArrayOf({1, 2}), rtl::VarArrayOf({1, 2})), 0);

    // Each pair of bounds is one dimension. The array 1..2 differs from 0..1 in both bounds and
    // gets the message for the low one, which shows that low bounds are compared before high ones.
    const QVariant Linha = rtl::VarArrayCreate({0, 1}, rtl::varVariant);
    EXPECT_EQ(testutil::RaisedMessage([&] { CompareVariant(Linha, rtl::VarArrayCreate({0, 1, 0, 1}, rtl::varVariant)); }),
              QStringLiteral("Não é possível com quantia diferente de dimensões."));
    EXPECT_EQ(testutil::RaisedMessage([&] { CompareVariant(Linha, rtl::VarArrayCreate({1, 2}, rtl::varVariant)); }),
              QStringLiteral("Não é baixo possível com quantia diferente de."));
    EXPECT_EQ(testutil::RaisedMessage([&] { CompareVariant(Linha, rtl::VarArrayCreate({0, 2}, rtl::varVariant)); }),
              QStringLiteral("Não é possível com quantia diferente de alto."));
    EXPECT_EQ(testutil::RaisedMessage([&] { CompareVariant(Linha, 1); }),
              QStringLiteral("É necessário implementar esta parte do [CompareVariant] como só um vai ordem."));
}

// Texts typed by users: large, unbalanced or deep inputs end in a result or one of the errors.
TEST(InclusaoLeitura, LargeAndMalformedTextsEndInAResultOrAnError) {
    const QString Mega(1 << 20, u'7');
    EXPECT_NE(testutil::RaisedMessage([&] { Ler(Mega, {tiNumeric}); }), QStringLiteral("<none>"));  // no such number
    EXPECT_EQ(Ler(Mega, {tiString}).size(), 1);
    EXPECT_EQ(Ler(QStringLiteral("'a;b..c"), {tiString}).size(), 1);
    // The message quotes the text after its parentheses were turned into quotes, not as it was
    // typed.
    EXPECT_EQ(testutil::RaisedMessage([] { Ler(QStringLiteral("((1;2)"), {tiNumeric, tiNumeric}); }), Formato(QStringLiteral("''1;2'")));

    QStringList Campos;
    TnpqDnyATypeInclusionExV Tipos;
    for (int I = 0; I < 1000; ++I) {
        Campos << QString::number(I);
        Tipos << tiNumeric;
    }
    const QString Tupla = u'(' + Campos.join(u';') + u')';
    const TnpqDynAVariantPairEx T = Ler(Tupla, Tipos);
    ASSERT_EQ(T.size(), 1);
    ASSERT_EQ(T[0].Val1.toList().size(), 1000);
    EXPECT_EQ(T[0].Val1.toList().back().toLongLong(), 999);
    // The comparison of a key of 1,000 fields names every leading field once per later field.
    const QString Condicao = nUtilInclusao::FilterIntervalIdent(Campos, Tupla + QStringLiteral(".."), Tipos, true, 0);
    EXPECT_EQ(Condicao.count(QStringLiteral(" or ")), 999);

    // 100,000 values: one IN list, each value once.
    QStringList Valores;
    for (int I = 0; I < 100000; ++I) {
        // 7919 shares no factor with 100,000, so the products modulo 100,000 give every value from
        // 0 to 99,999 once, out of order. The largest product, about 792 million, still fits an
        // int.
        Valores << QString::number((I * 7919) % 100000);
    }
    EXPECT_EQ(nUtilInclusao::FilterIntervalIdent({"F"}, Valores.join(u';'), {tiNumeric}, true, 0).count(u','), 99999);
}

}  // namespace
