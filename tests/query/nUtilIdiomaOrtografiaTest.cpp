// Term translation by the pairs of table IDIOMAORTOGRAFIA, read through the connection module's
// connection on embedded Firebird, the test environment's PostgreSQL and SQLite.
#include <gtest/gtest.h>

#include <memory>

#include "core/nTipos.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "query/nUtilIdiomaOrtografia_U.h"
#include "tests/support/TresBancos.h"

namespace {

using tresbancos::TBanco;

using testutil::RaisedMessage;

// Runs every test on a fresh database of the parameter's kind, reached through the global
// connection module that the utility reads. Statements opened after SetUp are collected in
// Aberturas, so a test can tell a read from the database from an answer out of memory.
class nUtilIdiomaOrtografiaTest : public ::testing::TestWithParam<TBanco> {
protected:
    void SetUp() override {
        Banco = std::make_unique<tresbancos::TBancoTeste>(GetParam(), QStringLiteral("idioma"));
        // Language 2 has six rows, of which three survive loading: VALOR TOTAL, VALOR and SALDO.
        // OBS numbers the rows in order of insertion. The row for language 0 is there to show that
        // code 0 reads nothing even when pairs exist for it.
        Banco->Executar({
            QStringLiteral("create table IDIOMAORTOGRAFIA (CODIGOIDIOMA integer, TERMOORIGINAL ") + Banco->Texto(60) +
                QStringLiteral(", TERMOTRADUZIDO ") + Banco->Texto(60) + QStringLiteral(", OBS integer)"),
            QStringLiteral("insert into IDIOMAORTOGRAFIA values (2, 'VALOR TOTAL', 'Total amount', 1)"),
            QStringLiteral("insert into IDIOMAORTOGRAFIA values (2, 'VALOR', 'Value', 2)"),
            QStringLiteral("insert into IDIOMAORTOGRAFIA values (2, 'valor', 'Repetido', 3)"),
            QStringLiteral("insert into IDIOMAORTOGRAFIA values (2, null, 'Nulo', 4)"),
            QStringLiteral("insert into IDIOMAORTOGRAFIA values (2, '  ', 'Branco', 5)"),
            QStringLiteral("insert into IDIOMAORTOGRAFIA values (2, 'SALDO', null, 6)"),
            QStringLiteral("insert into IDIOMAORTOGRAFIA values (0, 'VALOR', 'Zero', 7)"),
            QStringLiteral("insert into IDIOMAORTOGRAFIA values (3, 'VALOR', 'Valeur', 8)"),
        });
        DM = std::make_unique<TnDMConexao>();
        DM->ModoTeste = true;
        // Emptied before the connection opens, so the module's own work after connecting does not
        // run against this small database.
        DM->nSQLConnection->AfterConnect = {};
        Banco->Configurar(*DM->nSQLConnection);
        Banco->Abrir(*DM->nSQLConnection);
        // Set after opening, so that statements run while connecting are not recorded. Each entry
        // holds the statement, " | " and its parameters.
        DM->nSQLConnection->SetTrace([this](const TFDTraceInfo& Info) {
            if (Info.Kind == TFDTraceKind::Open) {
                Aberturas << Info.Text.trimmed() + QStringLiteral(" | ") + Info.ParamText;
            }
        });
        nDMConexao_U::nDMConexao = DM.get();
    }
    void TearDown() override {
        // The global pointer is cleared before the module is freed, so it does not point to a dead
        // object; the database goes last, once its connection is gone.
        nDMConexao_U::nDMConexao = nullptr;
        DM.reset();
        Banco.reset();
        nTipos::ResetTipoConAtual();
    }

    std::unique_ptr<tresbancos::TBancoTeste> Banco;
    std::unique_ptr<TnDMConexao> DM;
    QStringList Aberturas;
};

TEST_P(nUtilIdiomaOrtografiaTest, ALanguageIsLoadedOnceByItsCodeAndReloadedByRefresh) {
    TnUtilIdiomaOrtografia I;
    I.SetCodigoIdioma(2);
    ASSERT_EQ(Aberturas.size(), 1);
    // The statement as the query prepares it (trimmed; "/**/ " in front on PostgreSQL).
    const QString SQL = QStringLiteral("select * from IDIOMAORTOGRAFIA  where CODIGOIDIOMA = :pCodigoIdioma");
    EXPECT_EQ(Aberturas[0], (GetParam() == TBanco::PostgreSQL ? QStringLiteral("/**/ ") : QString()) + SQL +
                                QStringLiteral(" | pCodigoIdioma=2"))
        << Aberturas[0].toStdString();
    EXPECT_EQ(I.CodigoIdioma(), 2);
    // The repeated, null and blank source terms are left out.
    EXPECT_EQ(I.QuantidadeTermos(), 3);
    // Counted in words, not letters: the longest term is VALOR TOTAL, which gives 2.
    EXPECT_EQ(I.MaiorTermoRegistrado(), 2);

    // Setting the current code again opens nothing, whereas Refresh reads the same language anew.
    I.SetCodigoIdioma(2);
    EXPECT_EQ(Aberturas.size(), 1);
    I.Refresh();
    EXPECT_EQ(Aberturas.size(), 2);
    EXPECT_EQ(I.QuantidadeTermos(), 3);

    I.SetCodigoIdioma(3);
    EXPECT_EQ(I.TentarTraduzirTexto(QStringLiteral("Valor")), QStringLiteral("Valeur"));

    // Language 0 is none: nothing is read and every text passes unchanged.
    I.SetCodigoIdioma(0);
    I.Refresh();
    // The third opening was that of language 3; neither setting code 0 nor refreshing it adds one.
    EXPECT_EQ(Aberturas.size(), 3);
    EXPECT_EQ(I.QuantidadeTermos(), 0);
    EXPECT_EQ(I.TentarTraduzirTexto(QStringLiteral("Valor ")), QStringLiteral("Valor "));
}

TEST_P(nUtilIdiomaOrtografiaTest, TextsAreTranslatedWholeOrByTheLongestWordGroups) {
    TnUtilIdiomaOrtografia I;
    I.SetCodigoIdioma(2);
    // The longest group wins, so "VALOR TOTAL DO MÊS" does not become "Value TOTAL DO MÊS".
    // Punctuation around a group is kept, but a hyphen inside a word joins it, and a double space
    // splits a group: "Valor  total" gives "Value  total". A trailing space is lost in "Valor "
    // while the leading one in " valor" stays. SALDO has a null translation and yields an empty
    // text.
    const struct {
        const char* Texto;
        const char* Traducao;
    } Casos[] = {
        {"Valor total:", "Total amount:"},
        {"valor total", "Total amount"},
        {"o valor total", "o Total amount"},
        {"VALOR TOTAL DO MÊS", "Total amount DO MÊS"},
        {"(valor)", "(Value)"},
        {"Valor  total", "Value  total"},
        {"Valor ", "Value"},
        {" valor", " Value"},
        {"Total: valor.", "Total: Value."},
        {"[-(VALOR TOTAL)-]", "[-(Total amount)-]"},
        {"VALORES", "VALORES"},
        {"valor-total", "valor-total"},
        {"Saldo", ""},
        {"", ""},
        {"nada a ver", "nada a ver"},
    };
    for (const auto& C : Casos) {
        EXPECT_EQ(I.TentarTraduzirTexto(QString::fromUtf8(C.Texto)), QString::fromUtf8(C.Traducao)) << C.Texto;
    }
}

TEST_P(nUtilIdiomaOrtografiaTest, ADatabaseErrorLeavesTheLanguageAndItsPairs) {
    TnUtilIdiomaOrtografia I;
    I.SetCodigoIdioma(2);
    // With the connection closed, the next read has to connect again and so meets the changed
    // database name.
    DM->nSQLConnection->Close();
    // Firebird and PostgreSQL fail on a database that does not exist. SQLite creates a missing
    // file when it opens it, so there the error comes from the missing table.
    const QString Outro = GetParam() == TBanco::Firebird     ? QStringLiteral("/nao/existe/idioma.fdb")
                          : GetParam() == TBanco::PostgreSQL ? QStringLiteral("tarnex_nao_existe")
                                                             : testutil::TempPath(QStringLiteral("sem_tabela.db"));
    DM->nSQLConnection->Params()->SetValue(QStringLiteral("Database"), Outro);
    EXPECT_NE(RaisedMessage([&] { I.SetCodigoIdioma(3); }), QStringLiteral("<none>"));
    // The language is still 2 here, so this is a reload of pairs already held; its failure must
    // not empty them.
    EXPECT_NE(RaisedMessage([&] { I.Refresh(); }), QStringLiteral("<none>"));
    EXPECT_EQ(I.CodigoIdioma(), 2);
    EXPECT_EQ(I.TentarTraduzirTexto(QStringLiteral("Valor total:")), QStringLiteral("Total amount:"));
}

INSTANTIATE_TEST_SUITE_P(Bancos, nUtilIdiomaOrtografiaTest,
                         ::testing::Values(TBanco::Firebird, TBanco::PostgreSQL, TBanco::SQLite),
                         tresbancos::NomeParametro);

// Runs outside the fixture, so no connection module is set. A language code then raises and leaves
// the code at 0, while code 0 needs no connection.
TEST(nUtilIdiomaOrtografia, WithoutAConnectionModuleALanguageCannotBeSet) {
    TnUtilIdiomaOrtografia I;
    EXPECT_EQ(RaisedMessage([&] { I.SetCodigoIdioma(2); }),
              QStringLiteral("TnUtilIdiomaOrtografia: não há conexão com o banco de dados."));
    EXPECT_EQ(I.CodigoIdioma(), 0);
    I.SetCodigoIdioma(0);
    EXPECT_EQ(I.TentarTraduzirTexto(QStringLiteral("Valor ")), QStringLiteral("Valor "));
}

TEST(nUtilIdiomaOrtografia, TheProcessWideInstanceIsOneUtilityUntilFreed) {
    TnUtilIdiomaOrtografia* A = nUtilIdiomaOrtografia_U::nIdiomaOrtografia();
    EXPECT_EQ(nUtilIdiomaOrtografia_U::nIdiomaOrtografia(), A);
    // The caller may free the shared instance; the next call then has to build a new one instead
    // of returning the dead pointer. The addresses of A and B are not compared, because the
    // allocator may hand out the same memory again.
    delete A;
    TnUtilIdiomaOrtografia* B = nUtilIdiomaOrtografia_U::nIdiomaOrtografia();
    ASSERT_NE(B, nullptr);
    EXPECT_EQ(B->CodigoIdioma(), 0);
    delete B;
}

}  // namespace
