// Interval conditions run on embedded Firebird, the test environment's PostgreSQL and SQLite: the
// rows a condition selects are the rows whose values the interval text admits, and typed texts
// become literals the connected database reads as the same values.
#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <algorithm>
#include <functional>
#include <set>

#include "core/nTipos.h"
#include "core/nUtil/LiteraisSQL.h"
#include "datamodules/nUtilInclusao.h"
#include "platform/db/FDQuery.h"
#include "platform/db/Fields.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"
#include "tests/support/TresBancos.h"

namespace {

using tresbancos::TBanco;

// The fixture table CLI: integers, texts with quotes and dates.
struct TLinha {
    // The key by which results are compared: 1 to 80 for random rows, 900 and 901 for the fixed
    // ones.
    int Cod;
    int N;
    QString T;
    TDateTime D;
};

// Holds the same rows twice, in Linhas and in the table CLI, so that a test can work out the
// expected keys in memory and compare them with what the database selects. SetUp builds both for
// the database given as the parameter, and Selecionar runs a condition against the table.
class InclusaoServidor : public ::testing::TestWithParam<TBanco> {
protected:
    void SetUp() override {
        Banco = std::make_unique<tresbancos::TBancoTeste>(GetParam(), QStringLiteral("inclusao"));
        // Literals are written for the current database kind, so it must match the connection
        // before a test builds a condition.
        nTipos::SetTipoConAtual(Banco->Tipo());
        // The fixed seed gives all the databases the same rows.
        QRandomGenerator Gerador(4242);
        const TDateTime Inicio = rtl::EncodeDate(2023, 1, 1);
        for (int Cod = 1; Cod <= 80; ++Cod) {
            // N lies in -5..30, as the upper limit is excluded, and the dates run over 90 days,
            // from 1 January to 31 March 2023.
            Linhas.push_back({Cod, int(Gerador.bounded(-5, 31)), TextoAleatorio(Gerador),
                              TDateTime(Inicio.Value + Gerador.bounded(90))});
        }
        // The fixed rows give the typed-text cases known answers: a name with a quote, the first
        // day of a month and a date in the year 2000. (7;900) is also looked up as a key.
        Linhas.push_back({900, 7, QStringLiteral("D'Avila"), rtl::EncodeDate(2023, 3, 1)});
        Linhas.push_back({901, 8, QStringLiteral("Z"), rtl::EncodeDate(2000, 3, 5)});

        Banco->Executar({QStringLiteral("create table CLI (COD integer not null primary key, N integer, T ") +
                         Banco->Texto(10) + QStringLiteral(", D date)")});
        Banco->Configurar(Con);
        Banco->Abrir(Con);
        for (const TLinha& L : Linhas) {
            // The date as ISO text, which SQLite keeps as written (a date-time value would carry a time).
            Con.ExecSQL(QStringLiteral("insert into CLI (COD, N, T, D) values (:C, :N, :T, '%1')")
                            .arg(rtl::FormatDateTime(QStringLiteral("yyyy-mm-dd"), L.D)),
                        {L.Cod, L.N, L.T});
        }
    }
    // The connection is closed before the object behind its database is destroyed, and the kind is
    // reset last for the tests that follow.
    void TearDown() override {
        Con.Close();
        Banco.reset();
        nTipos::ResetTipoConAtual();
    }

    static QString TextoAleatorio(QRandomGenerator& G) {
        // Few letters and one to three characters make equal values likely, and the quote among
        // them exercises the doubling of quotes.
        static const QString Letras = QStringLiteral("AB'C");
        QString S;
        const int Tamanho = 1 + G.bounded(3);
        for (int I = 0; I < Tamanho; ++I) {
            S += Letras.at(G.bounded(Letras.size()));
        }
        return S;
    }

    // The COD of the rows SELECT COD FROM CLI WHERE 1 = 1 + Condicao returns, in order.
    std::set<int> Selecionar(const QString& Condicao) {
        TFDQuery Q;
        Q.SetConnection(&Con);
        // "1 = 1" lets a condition that begins with AND be appended as it is. An empty condition
        // would select every row.
        Q.SQL()->SetText(QStringLiteral("SELECT COD FROM CLI WHERE 1 = 1") + Condicao);
        Q.Open();
        std::set<int> R;
        for (; !Q.Eof(); Q.Next()) {
            R.insert(Q.Fields()->Fields(0)->AsInteger());
        }
        return R;
    }

    std::unique_ptr<tresbancos::TBancoTeste> Banco;
    TFDConnection Con;
    std::vector<TLinha> Linhas;
};

// One random value of a column as it appears in an interval text, and as a Variant.
struct TValorTexto {
    QString Texto;
    QVariant Valor;
};

// Coluna is 0 for N, 1 for T and 2 for D. The numbers (-8..33) and dates (25 December 2022 to 3
// April 2023) reach past those of the rows on both sides, so some terms match nothing and some
// bounds lie beyond all rows.
TValorTexto ValorAleatorio(QRandomGenerator& G, int Coluna) {
    switch (Coluna) {
        case 0: {
            const int N = G.bounded(-8, 34);
            return {QString::number(N), QVariant::fromValue<qint64>(N)};
        }
        case 1: {
            static const QString Letras = QStringLiteral("AB'C");
            QString S;
            for (int I = 0, Tamanho = 1 + G.bounded(3); I < Tamanho; ++I) {
                S += Letras.at(G.bounded(Letras.size()));
            }
            // The text form is quoted with inner quotes doubled, A'B becoming 'A''B', while the
            // Variant keeps the plain string that the reader should recover.
            QString Citado = S;
            Citado.replace(u'\'', QStringLiteral("''"));
            return {u'\'' + Citado + u'\'', S};
        }
        default: {
            const TDateTime D(rtl::EncodeDate(2022, 12, 25).Value + G.bounded(100));
            return {rtl::FormatDateTime(QStringLiteral("dd/mm/yyyy"), D), rtl::VarFromDateTime(D)};
        }
    }
}

// Each round builds one text and asks for its rows twice: ValorNaInclusao tests every row in
// memory, and the written condition runs on the database. Both must give the same keys, so a
// difference in literals, merging or comparison shows up.
TEST_P(InclusaoServidor, ConditionsOfRandomTextsSelectTheRowsTheTextsAdmit) {
    const QString Campos[] = {QStringLiteral("N"), QStringLiteral("T"), QStringLiteral("D")};
    const TnpqTypeInclusionExV Tipos[] = {tiNumeric, tiString, tiDate};
    QRandomGenerator Gerador(20231227);
    int Vazias = 0;
    for (int Rodada = 0; Rodada < 200; ++Rodada) {
        const int Coluna = Gerador.bounded(3);
        QStringList Termos;
        for (int I = 0, Quantos = 1 + Gerador.bounded(6); I < Quantos; ++I) {
            TValorTexto A = ValorAleatorio(Gerador, Coluna);
            TValorTexto B = ValorAleatorio(Gerador, Coluna);
            // A range whose first bound is the greater raises an error, so the pair is put in
            // order before one is built.
            if (nUtilInclusao::CompareVariant(A.Valor, B.Valor) > 0) {
                std::swap(A, B);
            }
            switch (Gerador.bounded(4)) {
                case 0:
                    Termos << A.Texto;
                    break;
                case 1:
                    Termos << A.Texto + QStringLiteral("..") + B.Texto;
                    break;
                case 2:
                    Termos << QStringLiteral("..") + B.Texto;
                    break;
                default:
                    Termos << A.Texto + QStringLiteral("..");
                    break;
            }
        }
        const QString Texto = Termos.join(u';');
        const TnpqDnyATypeInclusionExV Tipo{Tipos[Coluna]};
        std::set<int> Esperado;
        for (const TLinha& L : Linhas) {
            const QVariant V = Coluna == 0 ? QVariant::fromValue<qint64>(L.N)
                               : Coluna == 1 ? QVariant(L.T)
                                             : rtl::VarFromDateTime(L.D);
            if (nUtilInclusao::ValorNaInclusao(V, Texto, Tipo)) {
                Esperado.insert(L.Cod);
            }
        }
        const QString Condicao = nUtilInclusao::FilterIntervalIdent({Campos[Coluna]}, Texto, Tipo, true, 2);
        // A text that admits nothing gives no condition, and running that would return the whole
        // table. The round checks instead that the membership test found no row either.
        if (Condicao.isEmpty()) {
            ++Vazias;  // a text that admits nothing
            EXPECT_TRUE(Esperado.empty()) << Texto.toStdString();
            continue;
        }
        EXPECT_EQ(Selecionar(Condicao), Esperado) << Texto.toStdString() << "\n" << Condicao.toStdString();
    }
    // Guards the test itself: at least 181 of the 200 rounds must really have queried the
    // database.
    EXPECT_LT(Vazias, 20);
}

TEST_P(InclusaoServidor, KeyConditionsSelectTheRowsOfTheirKeysInKeyOrder) {
    const QStringList Campos{QStringLiteral("N"), QStringLiteral("COD")};
    const TnpqDnyATypeInclusionExV Tipos{tiNumeric, tiNumeric};
    // (N, COD) compared in key order; a tuple naming N alone admits every COD.
    const auto Desde = [](const TLinha& L, int N, int Cod) { return L.N > N || (L.N == N && L.Cod >= Cod); };
    const auto Ate = [](const TLinha& L, int N, int Cod) { return L.N < N || (L.N == N && L.Cod <= Cod); };
    // Completa marks texts whose tuples name both fields, and only those go through the membership
    // test with a two-part key. In the second case the open ends do not overlap, so both remain
    // and the rows below or above the gap are wanted.
    const struct {
        QString Texto;
        bool Completa;
        std::function<bool(const TLinha&)> Admite;
    } Casos[] = {
        {QStringLiteral("(3;10)..(12;40)"), true, [&](const TLinha& L) { return Desde(L, 3, 10) && Ate(L, 12, 40); }},
        {QStringLiteral("..(0;50);(25;1).."), true, [&](const TLinha& L) { return Ate(L, 0, 50) || Desde(L, 25, 1); }},
        {QStringLiteral("(7;900);(20;30)"), true,
         [](const TLinha& L) { return (L.N == 7 && L.Cod == 900) || (L.N == 20 && L.Cod == 30); }},
        {QStringLiteral("(8);(5)..(6)"), false, [](const TLinha& L) { return L.N == 8 || (L.N >= 5 && L.N <= 6); }},
    };
    for (const auto& C : Casos) {
        std::set<int> Esperado;
        for (const TLinha& L : Linhas) {
            if (C.Admite(L)) {
                Esperado.insert(L.Cod);
            }
            if (C.Completa) {
                const QVariant Chave =
                    rtl::VarArrayOf({QVariant::fromValue<qint64>(L.N), QVariant::fromValue<qint64>(L.Cod)});
                EXPECT_EQ(nUtilInclusao::ValorNaInclusao(Chave, C.Texto, Tipos), C.Admite(L))
                    << C.Texto.toStdString() << " row " << L.Cod;
            }
        }
        // An empty expectation would also be met by a condition that never matches, so each case
        // must have rows.
        ASSERT_FALSE(Esperado.empty()) << C.Texto.toStdString();
        EXPECT_EQ(Selecionar(nUtilInclusao::FilterIntervalIdent(Campos, C.Texto, Tipos, true, 0)), Esperado)
            << C.Texto.toStdString();
    }
}

TEST_P(InclusaoServidor, TypedTextsBecomeLiteralsOfTheConnectedDatabase) {
    using nUtilInclusao::ConverterTextoParaVariant;
    // The literal that the library writes for the connected database is fed back as typed text and
    // must be read as the same date.
    const QString DataLiteral = nUtil::ValorParaSQLPorTipo(rtl::VarFromDateTime(rtl::EncodeDate(2023, 3, 1)), ftDate);
    // Linhas names the fixed rows expected. The blank text becomes null, and a comparison with "=
    // null" is true for no row, hence the empty set.
    const struct {
        const char* Coluna;
        QString Texto;
        TnpqTypeInclusionExV Tipo;
        std::set<int> Linhas;
    } Casos[] = {
        {"COD", QStringLiteral("900"), tiNumeric, {900}},
        {"T", QStringLiteral("D'Avila"), tiString, {900}},
        {"D", QStringLiteral("03/2023"), tiDate01_MM_AAAA, {900}},
        {"D", QStringLiteral("05/03"), tiDateDD_MM_2000, {901}},
        {"D", DataLiteral, tiDate, {900}},
        {"T", QStringLiteral("   "), tiString, {}},
    };
    for (const auto& C : Casos) {
        const QString Literal = ConverterTextoParaVariant(C.Texto, C.Tipo);
        std::set<int> Linhas = Selecionar(QStringLiteral(" AND ") + QString::fromLatin1(C.Coluna) +
                                          QStringLiteral(" = ") + Literal);
        // The random rows may share the date: only the fixed rows are asked about.
        std::erase_if(Linhas, [](int Cod) { return Cod < 900; });
        EXPECT_EQ(Linhas, C.Linhas) << C.Texto.toStdString() << " -> " << Literal.toStdString();
    }
    EXPECT_EQ(ConverterTextoParaVariant(QStringLiteral("1,5"), tiNumeric), QStringLiteral("1.5"));
    // Only key 1 lies below 1.5. Had the comma been dropped, 15 would have let further keys
    // through.
    EXPECT_EQ(Selecionar(QStringLiteral(" AND COD < ") + ConverterTextoParaVariant(QStringLiteral("1,5"), tiNumeric)),
              (std::set<int>{1}));
}

// Runs every TEST_P above once per database, with NomeParametro supplying the suffix of the test's
// name.
INSTANTIATE_TEST_SUITE_P(Bancos, InclusaoServidor,
                         ::testing::Values(TBanco::Firebird, TBanco::PostgreSQL, TBanco::SQLite),
                         tresbancos::NomeParametro);

}  // namespace
