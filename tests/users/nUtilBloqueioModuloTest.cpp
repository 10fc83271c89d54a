// Module blocking per company: states, reasons and fixed filters read from SITUACAOMODULO on
// embedded Firebird and PostgreSQL (scripts/test-env), the cache by company, the factory by
// module, and which objects a blocked or restricted company may open.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <memory>

#include "core/nUtil/Ganchos.h"
#include "core/nUtil/Produto.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/datasets/nDMSQLDataSet_U.h"
#include "data/nDataInicializacao.h"
#include "datamodules/nDMSelecao_U.h"
#include "datamodules/nDataModulesInicializacao.h"
#include "datamodules/nSelecao_U.h"
#include "platform/db/Params.h"
#include "tests/data/ModuloConexaoTeste.h"
#include "tests/support/TestUtil.h"
#include "ui/nActionList_U.h"
#include "users/nUtilBloqueioModulo_U.h"

namespace {

// Module ordinals: 2 per company (code 3), 4 per company and establishment (code 5), 7 per office
// client (code 8).
QStringList Comandos() {
    // The tables lead the list because the inserts appended below need them. The {s} mark stays in
    // the text here, and statements that tests run later carry the same mark and go through
    // Banco.Texto.
    QStringList C = {
        QStringLiteral("create table {s}SITUACAOMODULO (CODIGOEMPRESA integer, CODIGOESTAB integer, "
                       "CODIGOMODULO integer, SITUACAOMODULO integer, MOTIVO varchar(60))"),
        QStringLiteral("create table {s}ESTAB (CODIGOEMPRESA integer, CODIGOESTAB integer, INSCRFEDERAL varchar(20))"),
        QStringLiteral("create table {s}PESSOAFINANCEIRO (CODIGOPESSOAFIN integer, INSCFEDERAL varchar(20))"),
    };
    // Values follow the column order: company, establishment, module code, state, reason. The
    // tests read state 1 as tsmLiberada, 2 as tsmBloqueada and 3 as tsmRestrita. Company 3 has two
    // rows under code 3, blocked in establishment 1 and restricted in 2, so a per-company lookup
    // that picked the wrong row would show.
    const char* const Situacoes[] = {
        "3, 1, 3, 2, 'Débito em aberto'", "17, 1, 3, 2, null", "20, 1, 3, 2, 'x'", "5, 1, 3, 1, 'Liberada'",
        "6, 1, 3, 3, 'Restrita'",         "3, 2, 3, 3, 'outro estab'",
        "3, 1, 5, 2, 'a'",                "17, 2, 5, 2, 'b'", "4, 1, 5, 3, 'c'",
        "3, 1, 8, 2, null",               "17, 2, 8, 2, null", "4, 1, 8, 3, null",
    };
    for (const char* S : Situacoes) {
        // The reasons hold accented letters, so the narrow literal must be decoded as UTF-8 before
        // it goes into the statement.
        C << QStringLiteral("insert into {s}SITUACAOMODULO values (%1)").arg(QString::fromUtf8(S));
    }
    // These rows link the code 8 states to the financial persons. Company 3, establishment 1 has
    // registration 111, which is person 50; 17 and 2 lead through 222 to 60; 4 and 1 lead through
    // 333 to 70, whose state is restricted, not blocked.
    C << QStringLiteral("insert into {s}ESTAB values (3, 1, '111')")
      << QStringLiteral("insert into {s}ESTAB values (17, 2, '222')")
      << QStringLiteral("insert into {s}ESTAB values (4, 1, '333')")
      << QStringLiteral("insert into {s}PESSOAFINANCEIRO values (50, '111')")
      << QStringLiteral("insert into {s}PESSOAFINANCEIRO values (60, '222')")
      << QStringLiteral("insert into {s}PESSOAFINANCEIRO values (70, '333')");
    return C;
}

// The bool parameter picks the database that TBancoModulo opens, so each TEST_P body below must
// hold on both engines.
class nUtilBloqueioModuloTest : public ::testing::TestWithParam<bool> {
protected:
    static void SetUpTestSuite() {
        nData::Inicializar();
        nDataModules::Inicializar();
    }
    void SetUp() override {
        // The schema is opened before the data modules are made and before the trace is set, so
        // building the tables adds nothing to Consultas.
        Banco.AbrirNoEsquema();
        SQL = std::make_unique<TnDMSQLDataSet>();
        // The state lookup reaches its dataset through this global pointer, which is why one test
        // can take the module away by setting it to null.
        nDMSQLDataSet_U::nDMSQLDataSet = SQL.get();
        Sel = std::make_unique<TnDMSelecao>();
        TParams* P = Sel->nSelecao->Params();
        // Both parameters must exist before Selecionar runs, since it looks them up by name.
        P->CreateParam(ftInteger, QStringLiteral("CodigoEmpresa"), ptInput);
        P->CreateParam(ftInteger, QStringLiteral("CodigoEstab"), ptInput);
        // Counts the statements opened or executed that mention the state table. This is how the
        // tests tell a cached answer from a new read. The lambda captures the fixture, so TearDown
        // has to remove it.
        Banco.DM->nSQLConnection->SetTrace([this](const TFDTraceInfo& Info) {
            if ((Info.Kind == TFDTraceKind::Open || Info.Kind == TFDTraceKind::Execute) &&
                Info.Text.contains(QStringLiteral("SITUACAOMODULO"), Qt::CaseInsensitive)) {
                ++Consultas;
            }
        });
    }
    void TearDown() override {
        // The trace goes first because it writes to a member of this fixture, and the steps after
        // it may still use the connection.
        Banco.DM->nSQLConnection->SetTrace(nullptr);
        Sel->LimparSelecao();
        Sel.reset();
        SQL.reset();
    }
    // Changes the current company and establishment as the code under test sees them. Leaving out
    // Estab passes an invalid QVariant, meaning no establishment is selected.
    void Selecionar(const QVariant& Empresa, const QVariant& Estab = QVariant()) {
        TParams* P = Sel->nSelecao->Params();
        P->ParamByName(QStringLiteral("CodigoEmpresa"))->SetValue(Empresa);
        P->ParamByName(QStringLiteral("CodigoEstab"))->SetValue(Estab);
    }

    // Declared first and so destroyed last, after the selection and the dataset that work on its
    // connection.
    moduloteste::TBancoModulo Banco{GetParam(), Comandos()};
    std::unique_ptr<TnDMSQLDataSet> SQL;
    std::unique_ptr<TnDMSelecao> Sel;
    // Starts at 0 in each test, since googletest builds a new fixture object for every one.
    int Consultas = 0;
};

// Shared by the whole program because Registrar is a free function with no fixture to write to. A
// test that reads it must clear it first.
QStringList Caixas;
// Takes the place of the message box: it keeps the text and answers 0 at once, so no dialog waits
// for a user.
Integer Registrar(const QString& Msg, TMsgDlgType, const QStringList&, Integer, Integer, Integer) {
    Caixas << Msg;
    return 0;
}

// A manager with a fixed state.
class TGerenteFixo : public IGerenteBloqueio {
public:
    // Needs no database, so the rules of TnUtilBloqueioModulo can be checked for a state chosen by
    // the test.
    explicit TGerenteFixo(TSituacaoModulo S) : FSituacao(S) {}
    TSituacaoModulo GetSituacao() override { return FSituacao; }
    QString GetFixa() override { return QString(); }
    QString GetMensagemRestricao() override { return QString(); }

private:
    TSituacaoModulo FSituacao;
};

}  // namespace

TEST_P(nUtilBloqueioModuloTest, FixedFiltersListTheBlockedRowsOfTheModule) {
    // Only state 2 is listed: companies 5 (state 1) and 6 (state 3) are left out, and the
    // restricted second row of company 3 adds nothing.
    EXPECT_EQ(TFabricaGerenteBloqueio::GetGerente(2)->GetFixa(), QStringLiteral("-CODIGOEMPRESA=3;17;20"));
    // Under code 5 the key is a pair, so (3;1) and (17;2) appear while the restricted (4;1) does
    // not.
    EXPECT_EQ(TFabricaGerenteBloqueio::GetGerente(4)->GetFixa(), QStringLiteral("-CODIGOEMPRESA;CODIGOESTAB=(3;1);(17;2)"));
    // The blocked code 8 rows are turned into person codes through the registration: 111 gives 50
    // and 222 gives 60.
    EXPECT_EQ(TFabricaGerenteBloqueio::GetGerente(7)->GetFixa(), QStringLiteral("-CODIGOPESSOAFIN=50;60"));
    // No blocked row for the module.
    EXPECT_EQ(TFabricaGerenteBloqueio::GetGerente(9)->GetFixa(), QString());
}

TEST_P(nUtilBloqueioModuloTest, PerCompanyStateIsReadOncePerCompanyChange) {
    // One manager serves the whole test, so each step depends on what the steps before it left in
    // the cache.
    const auto G = TFabricaGerenteBloqueio::GetGerente(2);
    // Company 0 counts as nothing selected, so the answer comes without a query.
    Selecionar(0);
    EXPECT_EQ(G->GetSituacao(), tsmDesconhecida);
    EXPECT_EQ(G->GetMensagemRestricao(), QString());
    EXPECT_EQ(Consultas, 0);

    struct Passo {
        int Empresa;
        TSituacaoModulo Situacao;
        const char* Motivo;
        // The running total after the step, not the queries of that step alone.
        int Consultas;
    };
    // The cache holds just the last company: going 3, 6, 3 costs three reads, while repeating 3
    // costs none. A company without a row is remembered too, so the second 99 stays at 5.
    const Passo Passos[] = {
        {3, tsmBloqueada, "Débito em aberto", 1},  // establishment 1, not the restricted 2
        {6, tsmRestrita, "Restrita", 2},
        {3, tsmBloqueada, "Débito em aberto", 3},
        {3, tsmBloqueada, "Débito em aberto", 3},
        {0, tsmDesconhecida, "Débito em aberto", 3},  // nothing selected: the last reason stays
        {17, tsmBloqueada, "", 4},                    // a null reason
        {99, tsmDesconhecida, "", 5},                 // no row: unknown, not the previous state
        {99, tsmDesconhecida, "", 5},
        {5, tsmLiberada, "Liberada", 6},
    };
    for (const Passo& P : Passos) {
        // No row has establishment 7, so a found state proves that the per-company manager ignores
        // the selected establishment.
        Selecionar(P.Empresa, 7);
        EXPECT_EQ(G->GetSituacao(), P.Situacao) << P.Empresa;
        // Qt treats a null and an empty QString as equal, so "" covers both a null reason and a
        // missing row.
        EXPECT_EQ(G->GetMensagemRestricao(), QString::fromUtf8(P.Motivo)) << P.Empresa;
        EXPECT_EQ(Consultas, P.Consultas) << P.Empresa;
    }
}

TEST_P(nUtilBloqueioModuloTest, PerEstablishmentStateNeedsBothCodes) {
    const auto G = TFabricaGerenteBloqueio::GetGerente(4);
    Selecionar(3, QVariant());
    EXPECT_EQ(G->GetSituacao(), tsmDesconhecida);
    Selecionar(3, 1);
    EXPECT_EQ(G->GetSituacao(), tsmBloqueada);
    EXPECT_EQ(G->GetMensagemRestricao(), QStringLiteral("a"));
    Selecionar(3, 2);
    // Company 3 with establishment 2 has a row under code 3 but none under code 5, so the state is
    // unknown and the earlier reason "a" is gone.
    EXPECT_EQ(G->GetSituacao(), tsmDesconhecida);
    EXPECT_EQ(G->GetMensagemRestricao(), QString());
    Selecionar(4, 1);
    EXPECT_EQ(G->GetSituacao(), tsmRestrita);
    // One read for each of (3,1), (3,2) and (4,1). The incomplete selection at the start cost
    // none, and the repeated call below is answered from the cache.
    EXPECT_EQ(Consultas, 3);
    EXPECT_EQ(G->GetSituacao(), tsmRestrita);
    EXPECT_EQ(Consultas, 3);
}

TEST_P(nUtilBloqueioModuloTest, PerOfficeClientHasNoStateButAFilter) {
    const auto G = TFabricaGerenteBloqueio::GetGerente(7);
    Selecionar(3, 1);
    EXPECT_EQ(G->GetSituacao(), tsmDesconhecida);
    EXPECT_EQ(G->GetMensagemRestricao(), QString());
    // Rows under code 8 exist for company 3, yet the state is never looked up. The count is
    // checked before GetFixa, which has to read those rows.
    EXPECT_EQ(Consultas, 0);
    EXPECT_EQ(G->GetFixa(), QStringLiteral("-CODIGOPESSOAFIN=50;60"));
}

TEST_P(nUtilBloqueioModuloTest, WithoutModulesNothingIsAskedAndEverythingIsAllowed) {
    Selecionar(3, 1);
    // Built while both modules are present, so the checks below show that they are looked up at
    // each call and not kept from construction.
    TnUtilBloqueioModulo B(TFabricaGerenteBloqueio::GetGerente(2));
    nDMSQLDataSet_U::nDMSQLDataSet = nullptr;
    EXPECT_EQ(B.GetSituacaoEstabelecimento(), tsmDesconhecida);
    nDMSQLDataSet_U::nDMSQLDataSet = SQL.get();
    // The dataset is back at this point, so only the missing selection module can explain the
    // unknown state.
    Banco.DM->SetDMSelecao(nullptr);
    EXPECT_EQ(B.GetSituacaoEstabelecimento(), tsmDesconhecida);
    EXPECT_TRUE(B.ObjetoAutorizado(ntoCadastro, nullptr));
    EXPECT_EQ(Consultas, 0);
    Banco.DM->SetDMSelecao(Sel.get());
    // Company 3 was selected all along. Getting its blocked state now shows that the earlier
    // unknown answers were not cached for it.
    EXPECT_EQ(B.GetSituacaoEstabelecimento(), tsmBloqueada);
    EXPECT_FALSE(B.ObjetoAutorizado(ntoCadastro, nullptr));
}

TEST_P(nUtilBloqueioModuloTest, AFailingStateQueryReachesTheCaller) {
    // Dropping the table makes the next state query fail in the database itself, on either engine.
    Banco.DM->nSQLConnection->ExecuteDirect(Banco.Texto(QStringLiteral("drop table {s}SITUACAOMODULO")));
    const auto G = TFabricaGerenteBloqueio::GetGerente(2);
    Selecionar(3, 1);
    try {
        G->GetSituacao();
        ADD_FAILURE() << "no error";
    } catch (const Exception& E) {
        // Only the prefix is fixed by the test, and the rest of the message is left open.
        EXPECT_TRUE(E.Message().startsWith(QStringLiteral("Problema com o SQL: "))) << E.Message().toStdString();
    }
}

TEST_P(nUtilBloqueioModuloTest, AFailingFilterQueryEndsAsTheQueryLayerEnds) {
    // The per-client filter joins ESTAB, so removing that table breaks this query while the state
    // table stays intact.
    Banco.DM->nSQLConnection->ExecuteDirect(Banco.Texto(QStringLiteral("drop table {s}ESTAB")));
    Caixas.clear();
    nUtil::PerguntarProc.Definir(&Registrar);
    // Shown once with the statement, then the silent abort.
    EXPECT_THROW(TFabricaGerenteBloqueio::GetGerente(7)->GetFixa(), EAbort);
    // Cleared before the ASSERT below, which leaves the test at once on failure and would
    // otherwise leave the hook set for later tests.
    nUtil::PerguntarProc.Limpar();
    ASSERT_EQ(Caixas.size(), 1);
    EXPECT_TRUE(Caixas[0].contains(QStringLiteral("join ESTAB E"))) << Caixas[0].toStdString();
}

INSTANTIATE_TEST_SUITE_P(Bancos, nUtilBloqueioModuloTest, ::testing::Values(false, true), moduloteste::NomeBanco);

TEST(nUtilBloqueioModulo, ObjectsAllowedByState) {
    TnActionList Lista;
    // The first two must count as utilities: a leading number, a missing accent, lower case and
    // either separator make no difference. The other two, one of them empty, must not.
    const QString Categorias[] = {QStringLiteral("15 Utilitários\\01 x"), QStringLiteral("utilitarios/x"),
                                  QStringLiteral("Relatórios\\x"), QString()};
    const TnTipoObjeto Tipos[] = {ntoConsulta, ntoCadastro, ntoProcesso, ntoRelatorio};
    struct Case {
        TSituacaoModulo Situacao;
        // Per type (Tipos order): allowed under a utilities category, allowed elsewhere.
        bool Utilitarios[4];
        bool Outros[4];
    };
    // A blocked company may open only queries, whatever the category. A restricted one loses
    // everything under utilities, even queries, but elsewhere loses only ntoCadastro.
    const Case Cases[] = {
        {tsmLiberada, {true, true, true, true}, {true, true, true, true}},
        {tsmDesconhecida, {true, true, true, true}, {true, true, true, true}},
        {tsmBloqueada, {true, false, false, false}, {true, false, false, false}},
        {tsmRestrita, {false, false, false, false}, {true, false, true, true}},
    };
    for (const Case& C : Cases) {
        TnUtilBloqueioModulo B(std::make_shared<TGerenteFixo>(C.Situacao));
        for (int K = 0; K < 4; ++K) {
            // Relies on the order of Categorias, where the utilities come first.
            const bool Utilitario = K < 2;
            auto* Acao = new TnAction(&Lista);
            Acao->SetCategory(Categorias[K]);
            for (int T = 0; T < 4; ++T) {
                const bool Esperado = Utilitario ? C.Utilitarios[T] : C.Outros[T];
                EXPECT_EQ(B.ObjetoAutorizado(Tipos[T], Acao), Esperado)
                    << "state " << int(C.Situacao) << " type " << int(Tipos[T]) << " category "
                    << Categorias[K].toStdString();
            }
        }
        // Without an action only the type counts.
        EXPECT_EQ(B.ObjetoAutorizado(ntoProcesso, nullptr), C.Situacao != tsmBloqueada);
    }
    // Matching ignores case for the accented letter too, and further words after "UTILITÁRIOS" do
    // no harm.
    EXPECT_TRUE(nUtilBloqueioModulo_U::EhCategoriaUtilitarios([&] {
        auto* A = new TnAction(&Lista);
        A->SetCategory(QStringLiteral("UTILITÁRIOS GERAIS/Backup"));
        return A;
    }()));
    // The word stands in the second part of the path, and only the start of the category decides.
    EXPECT_FALSE(nUtilBloqueioModulo_U::EhCategoriaUtilitarios([&] {
        auto* A = new TnAction(&Lista);
        A->SetCategory(QStringLiteral("Relatórios\\Utilitários"));
        return A;
    }()));
}

TEST(nUtilBloqueioModulo, FacadeIsMadeOnceWithTheProgramsModuleAndFillsTheHooks) {
    const QString Programa = testutil::TempPath(QStringLiteral("prog_bloqueio"));
    // The facade takes its module from this file next to the program path, so both must be in
    // place before the first PegarUtilBloqueioModulo. Modulo002 leads to the per-company manager.
    testutil::WriteAll(Programa + QStringLiteral(".versioninfo"), "[041604E4]\r\nModulo=Modulo002\r\n");
    nUtil::DefinirArquivoPrograma(Programa);
    TnUtilBloqueioModulo* B = nUtilBloqueioModulo_U::PegarUtilBloqueioModulo();
    EXPECT_EQ(nUtilBloqueioModulo_U::PegarUtilBloqueioModulo(), B);
    // Per company: no connection module, so unknown and nothing refused.
    EXPECT_EQ(B->GetSituacaoEstabelecimento(), tsmDesconhecida);
    EXPECT_EQ(B->GetFiltroFixa(), QString());
    nUtilBloqueioModulo_U::InstalarGanchos();
    // The hook gives the state as a number, and 0 matches the tsmDesconhecida seen above.
    EXPECT_EQ(nUtilBloqueioModulo_U::GanchoSituacaoEstabelecimento(), 0);
    EXPECT_TRUE(nUtilBloqueioModulo_U::ObjetoAutorizado(ntoCadastro, nullptr));
    delete B;
    // Deleting the facade lets the next call make a new one. Its address is not compared with B,
    // since the allocator may hand out the same one again.
    TnUtilBloqueioModulo* Outro = nUtilBloqueioModulo_U::PegarUtilBloqueioModulo();
    EXPECT_NE(Outro, nullptr);
    delete Outro;
    // Hooks and program path are global to the process, so they are reset here to keep later tests
    // from seeing them.
    nUtilBloqueioModulo_U::GanchoSituacaoEstabelecimento.Limpar();
    nUtilBloqueioModulo_U::GanchoMensagemRestricao.Limpar();
    nUtilBloqueioModulo_U::GanchoObjetoAutorizado.Limpar();
    nUtil::DefinirArquivoPrograma(QString());
}

TEST(nUtilBloqueioModulo, FactoryChoosesTheManagerByModule) {
    EXPECT_NE(dynamic_cast<TGerenteBloqueioEmpresa*>(TFabricaGerenteBloqueio::GetGerente(2).get()), nullptr);
    EXPECT_NE(dynamic_cast<TGerenteBloqueioEscritorio*>(TFabricaGerenteBloqueio::GetGerente(7).get()), nullptr);
    // Module numbers without a manager of their own, including 0 and 255, fall back to the manager
    // per company and establishment.
    for (int Modulo : {0, 1, 3, 8, 255}) {
        EXPECT_NE(dynamic_cast<TGerenteBloqueioEmpresaEstab*>(TFabricaGerenteBloqueio::GetGerente(Modulo).get()), nullptr)
            << Modulo;
    }
}
