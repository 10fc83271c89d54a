// A process that inserts a row, run on embedded Firebird and on the PostgreSQL server: the
// automatic transaction (id 1, opened and ended once; committed on success, rolled back on an
// error), the cases without it, and its internal-use lines.
#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <memory>

#include "core/nTipos.h"
#include "core/nUtilAviso.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/datasets/nDMSQLDataSet_U.h"
#include "data/nDataInicializacao.h"
#include "data/util/nUtilDB/ScriptsSQL.h"
#include "platform/os/Process.h"
#include "platform/rtl/Exceptions.h"
#include "platform/widgets/ListView.h"
#include "query/npqClass/npqParams.h"
#include "runners/nDMPowerParam_U.h"
#include "runners/nRunnersInicializacao.h"
#include "tests/data/BancosTeste.h"
#include "tests/data/ModuloConexaoTeste.h"
#include "tests/runners/Marcadores.h"
#include "tests/support/TestUtil.h"
#include "ui/nActionList_U.h"
#include "core/nUtil/Datas.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U/ClientDataSet.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "forms/nFormsInicializacao.h"
#include "forms/nFrmCadScrollBox_U.h"
#include "forms/nUtilForm.h"
#include "frames/nFramesInicializacao.h"
#include "tests/support/MessageScript.h"
#include "ui/nTreeView_U.h"

namespace {

// The process under test: it runs the inherited work, notes the transaction level it finds and
// inserts one row. The tests read the level from Niveis and the fate of the row from the database.
class TdmInsereLinha : public TnDMPowerParam {
    TARNEX_CLASS(TdmInsereLinha, TnDMPowerParam)
public:
    using TnDMPowerParam::TnDMPowerParam;
    void Executar() override {
        TnDMPowerParam::Executar();
        // Taken inside the run: 1 when the automatic transaction is open, 0 when the run goes
        // without it. After the run the count would be 0 in either case.
        Niveis.push_back(nDMConexao_U::nDMConexao->TransactionCount());
        nDMConexao_U::nDMConexao->nSQLConnection->ExecSQL(QStringLiteral("insert into LINHA values (1)"));
        // The error comes after the insert, so there is a row for the rollback to undo.
        if (Falhar) {
            throw Exception(QStringLiteral("falhou depois de inserir"));
        }
    }
    std::vector<Integer> Niveis;
    bool Falhar = false;
    // Makes the module report an Oracle connection while the statements still go to the test's
    // real database. Only the decision that depends on the connection type changes.
    bool Oracle = false;

protected:
    TTipoCon TipoConexao() const override {
        return Oracle ? TTipoCon::Oracle : TnDMPowerParam::TipoConexao();
    }
};
TARNEX_IMPLEMENT_CLASS(TdmInsereLinha) {}

// Opens the database with the tables of the process and of the sequence control for each test. The
// bool parameter selects it: false for Firebird, true for PostgreSQL.
class DMPowerParamBanco : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        nRunners::Inicializar();
        nData::Inicializar();
        Programa.Definir(1);
        Banco.AbrirNoEsquema();
    }
    // Captions of the module's message list, in order. A module without a list gives an empty
    // result, so a test that needs "no lines" to mean something must create the list first.
    QStringList Linhas(TnDMPowerParam& DM) {
        QStringList R;
        if (TListView* L = DM.MsgListView()) {
            for (int I = 0; I < L->Items()->Count(); ++I) {
                R << L->Items()->Item(I)->Caption();
            }
        }
        return R;
    }

    runnerstest::TModuloPrograma Programa;
    // {s} stands for the schema prefix of the database in use. The last two tables serve the
    // sequence tests, which derive from this fixture.
    moduloteste::TBancoModulo Banco{
        GetParam(),
        {QStringLiteral("create table {s}LINHA (N integer)"),
         QStringLiteral("create table {s}SEQUENCIAPROCESSOSEXEC (CODIGOEMPRESA integer, COMPETENCIA date, "
                        "PROCESSO varchar(60), EXECUTADO integer)"),
         QStringLiteral("create table {s}GRUPOEMPRESA (CODIGOGRUPOPROC integer, "
                        "CODIGOEMPRESA integer)")}};
};

// The same module runs twice. The first row stays; the second is inserted and then rolled back, so
// the count is 1 after both runs, and no transaction is left open after either.
TEST_P(DMPowerParamBanco, ARunCommitsItsRowAndAFailingRunRollsItBack) {
    TdmInsereLinha DM;
    DM.ExecutarExterno();
    EXPECT_EQ(DM.Niveis, std::vector<Integer>{1}) << "one nested read-write transaction";
    EXPECT_EQ(Banco.DM->TransactionCount(), 0);
    EXPECT_EQ(Banco.Contar("{s}LINHA"), 1);

    DM.Falhar = true;
    try {
        DM.ExecutarExterno();
        ADD_FAILURE() << "the error did not reach the caller";
    } catch (const Exception& E) {
        // The original message arrives unchanged: the rollback neither swallows nor replaces the
        // error.
        EXPECT_EQ(E.Message(), "falhou depois de inserir");
    }
    EXPECT_EQ(Banco.DM->TransactionCount(), 0);
    EXPECT_EQ(Banco.Contar("{s}LINHA"), 1) << "the failing run's row is gone";
}

TEST_P(DMPowerParamBanco, InInternalUseTheRunReportsItsTransactionAndItsTime) {
    runnerstest::TMarcador UsoInterno("uso.interno");
    auto Form = std::make_unique<TnFrmVisPower>();
    TdmInsereLinha DM;
    // The form remains the property of the unique_ptr; the module only points to it. FForm is set
    // back to null at the end, before either object is destroyed.
    DM.FForm = Form.get();
    DM.ExecutarExterno();
    const QStringList L = Linhas(DM);
    ASSERT_EQ(L.size(), 3) << qPrintable(L.join(" | "));
    EXPECT_EQ(L[0], "Processo executado com transação automática");
    EXPECT_TRUE(L[1].startsWith("Tempo gasto: "));
    // The third line is recognised by its image, not by its text.
    EXPECT_EQ(DM.MsgListView()->Items()->Item(2)->ImageIndex(), 80);
    DM.FForm = nullptr;
}

// Each case turns on just one of the three conditions, so each is shown to suffice on its own.
TEST_P(DMPowerParamBanco, NoTransactionWithTheMarkerTheFlagOrOnOracle) {
    const struct {
        const char* Caso;
        bool Marcador;
        bool NaoCriarTrans;
        bool Oracle;
    } Casos[] = {{"ProcNaoTrans", true, false, false},
                 {"NaoCriarTrans", false, true, false},
                 {"Oracle", false, false, true}};
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Caso);
        std::unique_ptr<runnerstest::TMarcador> Marca;
        if (C.Marcador) {
            Marca = std::make_unique<runnerstest::TMarcador>("proc.nao.trans");
        }
        // Internal use is on so that the missing line proves something: in this mode a run with
        // the automatic transaction would report it.
        runnerstest::TMarcador UsoInterno("uso.interno");
        auto Form = std::make_unique<TnFrmVisPower>();
        TdmInsereLinha DM;
        DM.FForm = Form.get();
        DM.SetNaoCriarTrans(C.NaoCriarTrans);
        DM.Oracle = C.Oracle;
        DM.ExecutarExterno();
        // Level 0 inside the run: the insert was executed without the automatic transaction.
        EXPECT_EQ(DM.Niveis, std::vector<Integer>{0});
        EXPECT_FALSE(Linhas(DM).contains("Processo executado com transação automática"));
        DM.FForm = nullptr;
    }
}

// Run notices answered by the test: the button given, the notices and buttons seen.
class TAvisosRespondidos : public TnUtilAviso {
public:
    // Only the run notices, kind '2', get an entry; a request for another kind finds nothing.
    TnAvisos PegarAvisos(Int64, QChar AQuando, Integer, Integer, TDateTime, TDateTime) override {
        return AQuando == u'2' ? TnAvisos{{0, QStringLiteral("confira a competência"), u'2'}} : TnAvisos{};
    }
    // Stands in for the dialog: it records the first notice with the button captions and returns
    // the index of the chosen button, 0 for "Continuar" and 1 for "Parar". The list must not be
    // empty, because first() needs an element.
    Integer ShowAvisos(const TnAvisos& AAvisos, const QStringList& ABotoes, Integer) override {
        Vistos << AAvisos.first().Mensagem + " | " + ABotoes.join(",");
        return Resposta;
    }
    Integer Resposta = 0;
    QStringList Vistos;
};

TEST_P(DMPowerParamBanco, StopInTheRunNoticesEndsTheRunSilentlyAndContinueRunsIt) {
    TAvisosRespondidos Avisos;
    // The notice service is a global pointer to this local object, so it is set back to null
    // before the test ends.
    nUtilAviso::DefinirUtilAviso(&Avisos);
    TnAction Acao{nullptr};
    Acao.SetName("actInsereLinha");
    auto Form = std::make_unique<TnFrmVisPower>();
    TdmInsereLinha DM(nullptr, &Acao);
    DM.FForm = Form.get();
    DM.SetMsgExibir(true);
    // Creating the list beforehand lets the later check tell "nothing was written" from "there is
    // no list".
    DM.CriarMsgLista(Form.get(), Form.get());

    Avisos.Resposta = 1;  // "Parar"
    // Stopping is not an error: the call returns without an exception, and Executar is never
    // reached, so there is neither a level, a row nor a message.
    DM.ExecutarExterno();
    EXPECT_TRUE(DM.Niveis.empty()) << "not run";
    EXPECT_EQ(Banco.Contar("{s}LINHA"), 0);
    EXPECT_TRUE(Linhas(DM).isEmpty()) << qPrintable(Linhas(DM).join(" | "));
    EXPECT_EQ(Avisos.Vistos, QStringList{"confira a competência | Continuar,Parar"});

    // The same module can run again after a stop, this time through to the insert.
    Avisos.Resposta = 0;  // "Continuar"
    DM.ExecutarExterno();
    EXPECT_EQ(DM.Niveis, std::vector<Integer>{1});
    EXPECT_EQ(Banco.Contar("{s}LINHA"), 1);
    nUtilAviso::DefinirUtilAviso(nullptr);
    DM.FForm = nullptr;
}

// The process-sequence control: the update script of the test's "sql.zip" run with the
// competence and the process name over the companies of the run.
class DMPowerParamSequencia : public DMPowerParamBanco {
protected:
    // The base SetUp comes first, since it selects program 1 and opens the database. Program 2
    // must be set after it, because the sequence control is active only there.
    void SetUp() override {
        DMPowerParamBanco::SetUp();
        Programa.Definir(2);
        SQL = std::make_unique<TnDMSQLDataSet>();
        // The script runs through this global data set. The fixture owns the object, and TearDown
        // clears the pointer before destroying it.
        nDMSQLDataSet_U::nDMSQLDataSet = SQL.get();
        // Two scripts: the update marks the rows of one competence and process, with %s as the
        // place for the company condition; the query yields the companies of a processing group.
        bancoteste::Scripts(
            QStringLiteral("[('SequenciaProcessosUpd.sql', 'update SEQUENCIAPROCESSOSEXEC set EXECUTADO = 1 "
                           "where COMPETENCIA = :COMPETENCIA "
                           "and PROCESSO = :PROCESSO and %s'), ('GrupoEmpresa01.sql', 'select CODIGOEMPRESA "
                           "as CodigoEmpresaProc from GRUPOEMPRESA "
                           "where CODIGOGRUPOPROC = :CodigoGrupoProc')]"));
        // A competence is stored as the first day of its month: a run on 17 May 2023 looks for
        // 2023-05-01.
        const QDate Hoje = QDate::currentDate();
        const QString Competencia = QDate(Hoje.year(), Hoje.month(), 1).toString("yyyy-MM-dd");
        // Companies 1 to 6 each get a row for this month that is not yet marked, so the tests can
        // count which ones a run has reached.
        for (int Empresa = 1; Empresa <= 6; ++Empresa) {
            Banco.DM->nSQLConnection->ExecSQL(
                QStringLiteral("insert into SEQUENCIAPROCESSOSEXEC values (%1, '%2', 'TdmInsereLinha', 0)")
                    .arg(Empresa)
                    .arg(Competencia));
        }
    }
    // The archive is deleted and the script state reset, so that later tests do not work with the
    // scripts of this one.
    void TearDown() override {
        nDMSQLDataSet_U::nDMSQLDataSet = nullptr;
        SQL.reset();
        QFile::remove(QDir(rtl::ProgramFolder()).filePath("sql.zip"));
        nUtilDB::ReiniciarScriptsSQL();
    }
    // Adds a parameter with nothing but an alias and a value, as if the user had filled it in.
    void Parametro(TnDMPowerParam& DM, const QString& Alias, const QString& Valor) {
        TnpqParamDef Def;
        Def.Alias = Alias;
        Def.Value = Valor;
        DM.npqPowerParam->AddParam(Def);
    }
    // Contar takes the text that follows "from", so a condition can be passed along with the table
    // name.
    Integer Executados() { return Banco.Contar("{s}SEQUENCIAPROCESSOSEXEC where EXECUTADO = 1"); }
    std::unique_ptr<TnDMSQLDataSet> SQL;
};

TEST_P(DMPowerParamSequencia, ARunMarksItsCompaniesForThisMonth) {
    TdmInsereLinha DM;
    ASSERT_TRUE(DM.ControlarProcessos());
    // The list mixes a single number and a range: "1;3-5" means companies 1, 3, 4 and 5, hence the
    // count of 4 below.
    Parametro(DM, "pCodigoEmpresa", "1;3-5");
    Parametro(DM, "pCodigoEmpresaRESULT", "6");
    DM.ExecutarExterno();
    EXPECT_EQ(Executados(), 4);
    // Company 2 lies outside the list, and 6 was given only under the alias ending in RESULT,
    // which does not select companies here.
    EXPECT_EQ(Banco.Contar("{s}SEQUENCIAPROCESSOSEXEC where EXECUTADO = 1 and CODIGOEMPRESA in (2, 6)"), 0);
}

TEST_P(DMPowerParamSequencia, AnUnknownGroupIsReportedAfterTheRunsWork) {
    TdmInsereLinha DM;
    // GRUPOEMPRESA is empty in this fixture, so the query for group 9 returns no company.
    Parametro(DM, "pCodigoGrupoProc", "9");
    try {
        DM.ExecutarExterno();
        ADD_FAILURE() << "no error";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "Grupo de processamento não encontrado: 9");
    }
    // The sequence is registered after the run's transaction has been committed, so the error
    // cannot undo the inserted row.
    EXPECT_EQ(Banco.Contar("{s}LINHA"), 1) << "the run's own work is done";
    EXPECT_EQ(Executados(), 0);
}

// Company text ends up inside the SQL condition, so anything but numbers and ranges must raise
// before a statement is built. Each entry is checked with a module of its own.
TEST_P(DMPowerParamSequencia, CompaniesThatAreNotNumbersAndRangesAreRefusedBeforeAnySQL) {
    for (const char* Empresas :
         {"1 or 1=1", "1;'2'", "x", "1;2--", "1); delete from SEQUENCIAPROCESSOSEXEC; --"}) {
        SCOPED_TRACE(Empresas);
        TdmInsereLinha DM;
        Parametro(DM, "pCodigoEmpresa", Empresas);
        try {
            // Called directly, without a run, so the exception can come only from the
            // registration.
            DM.RegistrarExecucaoSequencia();
            ADD_FAILURE() << "accepted";
        } catch (const Exception& E) {
            EXPECT_TRUE(E.Message().startsWith("Lista de empresas inválida")) << qPrintable(E.Message());
        }
    }
    EXPECT_EQ(Executados(), 0);
    // All six rows are still there, so the "delete" in the last entry was not executed.
    EXPECT_EQ(Banco.Contar("{s}SEQUENCIAPROCESSOSEXEC"), 6);
}

TEST_P(DMPowerParamSequencia, TheReportModelGivesTheActiveCompanyAndTheCompetence) {
    runnerstest::TModeloVariaveis Modelo;
    // Rows for February 2024 next to those of the current month: companies 1 to 3 now have two
    // each, which shows which competence a run has marked.
    for (int Empresa = 1; Empresa <= 3; ++Empresa) {
        Banco.DM->nSQLConnection->ExecSQL(
            QStringLiteral("insert into SEQUENCIAPROCESSOSEXEC values (%1, '2024-02-01', 'TdmInsereLinha', 0)")
                .arg(Empresa));
    }
    Modelo.Variavel("gCodigoEmpresaAtiva", "2");
    // Read with the day first: "01/02/2024" is 1 February, matching the rows stored as 2024-02-01.
    Modelo.Variavel("gCompetCalculo", "01/02/2024");
    {
        TdmInsereLinha DM;
        // The parameter exists but is empty, so the company comes from gCodigoEmpresaAtiva, which
        // is 2.
        Parametro(DM, "pCodigoEmpresa", "");
        DM.ExecutarExterno();
    }
    EXPECT_EQ(Executados(), 1) << "no company typed: the active one";
    EXPECT_EQ(Banco.Contar("{s}SEQUENCIAPROCESSOSEXEC where EXECUTADO = 1 and CODIGOEMPRESA = 2 "
                           "and COMPETENCIA = '2024-02-01'"),
              1);

    // A competence that is no date: this month.
    Modelo.Variavel("gCompetCalculo", "fevereiro");
    {
        TdmInsereLinha DM;
        Parametro(DM, "pCodigoEmpresa", "3");
        DM.ExecutarExterno();
    }
    // The row marked by the first run plus one more. Company 3 also has a row for February 2024;
    // the next check shows that the other one was marked.
    EXPECT_EQ(Executados(), 2);
    EXPECT_EQ(Banco.Contar("{s}SEQUENCIAPROCESSOSEXEC where EXECUTADO = 1 and CODIGOEMPRESA = 3 "
                           "and COMPETENCIA <> '2024-02-01'"),
              1);
}

// The flag alone is not enough: even after SetControlarProcessos(true) the answer stays false as
// long as the program is not the one of ordinal 2.
TEST_P(DMPowerParamSequencia, OnlyTheModuleOfOrdinalTwoControlsItsRuns) {
    Programa.Definir(1);
    TdmInsereLinha DM;
    EXPECT_FALSE(DM.ControlarProcessos());
    DM.SetControlarProcessos(true);
    EXPECT_FALSE(DM.ControlarProcessos());
}

INSTANTIATE_TEST_SUITE_P(Bancos, DMPowerParamSequencia, ::testing::Values(false, true),
                         moduloteste::NomeBanco);

INSTANTIATE_TEST_SUITE_P(Bancos, DMPowerParamBanco, ::testing::Values(false, true), moduloteste::NomeBanco);

}  // namespace

namespace {

// The record module a record link opens.
class TdmCadastroLink : public TnDMClientDataSet {
    TARNEX_CLASS(TdmCadastroLink, TnDMClientDataSet)
public:
    explicit TdmCadastroLink(TComponent* AOwner = nullptr) : TnDMClientDataSet(AOwner) {
        nSQLDataSet->SetCommandText(QStringLiteral("select * from CADASTRO"));
    }
    // Counts the destroyed modules, so the test can see that the link does not leave the module it
    // opened behind.
    ~TdmCadastroLink() override { ++Liberados; }
    static inline int Liberados = 0;
};
TARNEX_IMPLEMENT_CLASS(TdmCadastroLink) {}

// Prepares the forms, the record classes and the CADASTRO table that a record link needs, on
// either database.
class DMPowerParamLinkCadastro : public testutil::TScriptedFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        nRunners::Inicializar();
        nData::Inicializar();
        nForms::Inicializar();
        nFrames::Inicializar();
        nUtil::DefinirModoTeste(true);
        Programa.Definir(1);
        for (TClass C : {TnFrmCadScrollBox::StaticClass(), TdmCadastroLink::StaticClass()}) {
            // Classes stay registered for the whole process, while SetUp runs again for each
            // database.
            if (nUtilForm::AcharClasse(C->ClassName()) == nullptr) {
                nUtilForm::RegistrarClasse(C);
            }
        }
        Banco.DM->nSQLConnection->Open();
        // On PostgreSQL the module's query names CADASTRO without a schema, so the search path has
        // to point to the one in which the table was created.
        if (GetParam()) {
            Banco.DM->nSQLConnection->ExecuteDirect(QStringLiteral("set search_path to ") +
                                                    Banco.Texto(QStringLiteral("{s}")).chopped(1));
        }
        // Two near misses surround the wanted record: (7, 'outro') shares only the code and (8,
        // 'sete') only the name. A filter that applied just one of the keys would return two
        // records.
        for (const char* Linha : {"7, 'sete'", "7, 'outro'", "8, 'sete'"}) {
            Banco.DM->nSQLConnection->ExecSQL(QStringLiteral("insert into CADASTRO (CODIGO, NOME) values (%1)").arg(QLatin1String(Linha)));
        }
        TdmCadastroLink::Liberados = 0;
    }
    void TearDown() override {
        nUtil::DefinirModoTeste(false);
        testutil::TScriptedFixture::TearDown();
    }
    runnerstest::TModuloPrograma Programa;
    moduloteste::TBancoModulo Banco{
        GetParam(), {QStringLiteral("create table {s}CADASTRO (CODIGO integer, NOME varchar(20), ORIGEM varchar(20))")}};
};

TEST_P(DMPowerParamLinkCadastro, ARecordLinkFetchesItsKeysAndSuggestsValuesOnInsert) {
    TdmInsereLinha DM;
    TnTreeLinkDM Link("TdmCadastroLink");
    // The field names are separated by semicolons and paired in order with the values: CODIGO = 7
    // and NOME = "sete".
    Link.Filtrar("CODIGO;NOME", QVariantList{7, "sete"});
    Link.Sugerir("ORIGEM", "processo");
    bool Mostrou = false;
    // The script is queued before the link is opened, because AbrirLinkMensagem returns only after
    // the modal form has closed. The checks run while the form is showing.
    Script.ExpectModal()
        .Do([&](TModalWindow&) {
            Mostrou = true;
            TdmCadastroLink* Cad = nullptr;
            for (TnDM* M : TnDM::ModulosVivos()) {
                if (auto* C = dynamic_cast<TdmCadastroLink*>(M)) {
                    Cad = C;
                }
            }
            ASSERT_NE(Cad, nullptr);
            TnClientDataSet* DS = Cad->nClientDataSet;
            ASSERT_EQ(DS->RecordCount(), 1) << "only the linked record";
            EXPECT_EQ(DS->FieldByName("CODIGO")->AsInteger(), 7);
            EXPECT_EQ(DS->FieldByName("NOME")->AsString(), "sete");
            // A suggested value does not filter; it is filled in when a record is appended. The
            // new record is cancelled again, so nothing is saved.
            DS->Append();
            EXPECT_EQ(DS->FieldByName("ORIGEM")->AsString(), "processo") << "the suggested key";
            DS->Cancel();
        })
        .Answer(mrCancel);
    DM.AbrirLinkMensagem(&Link);
    // The checks above sit in a function that runs only if the form opens; without this flag the
    // test could pass without having made them.
    EXPECT_TRUE(Mostrou);
    EXPECT_EQ(TdmCadastroLink::Liberados, 1) << "the linked module is freed";
}

INSTANTIATE_TEST_SUITE_P(Bancos, DMPowerParamLinkCadastro, ::testing::Values(false, true), moduloteste::NomeBanco);

}  // namespace
