// A routine's notices on a real database (embedded Firebird and the PostgreSQL server): the run
// notices and the saved parameters read from AVISO by the notice service, and the notice record of
// the parameters edited through the notices module "TnGemDMAviso".
#include <gtest/gtest.h>

#include <memory>

#include "core/nUtil/Datas.h"
#include "core/nUtil/LiteraisSQL.h"
#include "core/nUtilModulo.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U/ClientDataSet.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/nDataInicializacao.h"
#include "forms/nFormsInicializacao.h"
#include "forms/nFrmCadScrollBox_U.h"
#include "forms/nUtilForm.h"
#include "frames/nFramesInicializacao.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"
#include "runners/nDMPower_U.h"
#include "tests/data/ModuloConexaoTeste.h"
#include "tests/runners/Marcadores.h"
#include "tests/support/MessageScript.h"
#include "ui/nActionList_U.h"
#include "users/nUtilAviso.h"

namespace {

// The notices module of the module packages, as far as the routine needs it.
class TnGemDMAviso : public TnDMClientDataSet {
    TARNEX_CLASS(TnGemDMAviso, TnDMClientDataSet)
public:
    explicit TnGemDMAviso(TComponent* AOwner = nullptr) : TnDMClientDataSet(AOwner) {
        nSQLDataSet->SetCommandText(QStringLiteral("select * from AVISO"));
        nClientDataSet->Caption = QStringLiteral("Avisos");
    }
    // Counts the destroyed modules, so that a test can tell that the routine freed the one it
    // opened. The counter is static and outlives the objects, hence the reset in SetUp.
    ~TnGemDMAviso() override { ++Liberados; }
    static inline int Liberados = 0;
};
TARNEX_IMPLEMENT_CLASS(TnGemDMAviso) {}

class TdmRotinaAviso : public TnDMPower {
    TARNEX_CLASS(TdmRotinaAviso, TnDMPower)
public:
    using TnDMPower::TnDMPower;
    // Fixed parameter text for the routine. Its 12 differs from the 7 stored by the first test, so
    // a value read back tells which of the two sources it came from.
    QString PegarTextParams() override { return QStringLiteral("[Params]\r\nEmpresa=12"); }
};
TARNEX_IMPLEMENT_CLASS(TdmRotinaAviso) {}

// Turns a date into an SQL literal for the tests' statements, by way of the program's own
// conversion.
QString Data(Word A, Word M, Word D) {
    return nUtil::ValorParaSQLPorTipo(rtl::VarFromDateTime(rtl::EncodeDate(A, M, D)), ftDate);
}

// The bool parameter selects the database: false for Firebird, true for PostgreSQL, which alone
// needs the search path set below.
class DMPowerAvisoBanco : public testutil::TScriptedFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        nData::Inicializar();
        nForms::Inicializar();
        nFrames::Inicializar();
        // A record form opened without action (the notices module's) makes its own in test mode.
        nUtil::DefinirModoTeste(true);
        Programa.Definir(1);
        // The record form the table modules of kind ntfCadScrollBox make.
        if (nUtilForm::AcharClasse("TnFrmCadScrollBox") == nullptr) {
            nUtilForm::RegistrarClasse(TnFrmCadScrollBox::StaticClass());
        }
        // The class registry lasts for the whole process while SetUp runs for each test, so a
        // class is registered only if it is not yet known.
        if (nUtilForm::AcharClasse("TnGemDMAviso") == nullptr) {
            nUtilForm::RegistrarClasse(TnGemDMAviso::StaticClass());
        }
        Banco.DM->nSQLConnection->Open();
        // The module's query names AVISO without a schema, but the table was created under the
        // prefix {s}. The search path makes the bare name resolve; chopped(1) takes the last
        // character, the separating dot, off the prefix.
        if (GetParam()) {
            Banco.DM->nSQLConnection->ExecuteDirect(QStringLiteral("set search_path to ") +
                                                    Banco.Texto(QStringLiteral("{s}")).chopped(1));
        }
        Acao.SetName("actFolhaAviso");
        // The hash identifies the action in CODIGOOBJETO: the inserted rows and the expected
        // filter both use it. It is taken after the name has been set.
        Hash = static_cast<Cardinal>(Acao.GerarHash());
        Servico.SetAtivarAviso(true);
        TnGemDMAviso::Liberados = 0;
    }
    // Adds a notice for this module and action. The validity from 2000 to 2100 keeps it in force
    // on the day of the run, and both CODIGO1 and CODIGO2 are 0, as the filter of the parameters
    // notice expects.
    void Inserir(const char* Quando, const char* Texto) {
        Banco.DM->nSQLConnection->ExecSQL(
            QStringLiteral("insert into AVISO values (%1, %2, '%3', 0, 0, %4, %5, '%6')")
                .arg(Modulo())
                .arg(Hash)
                .arg(QLatin1String(Quando))
                .arg(Data(2000, 1, 1), Data(2100, 12, 31), QLatin1String(Texto)));
    }
    void TearDown() override {
        nUtil::DefinirModoTeste(false);
        testutil::TScriptedFixture::TearDown();
    }
    // The module code stored in AVISO is one higher than the ordinal of the current module.
    static int Modulo() { return static_cast<int>(nUtilModulo::PegarModuloAtual()) + 1; }

    static inline const QString CriarTabela = QStringLiteral(
        "create table {s}AVISO (CODIGOMODULO integer, CODIGOOBJETO numeric(18,0), QUANDOAVISAR char(1), "
        "CODIGO1 integer, CODIGO2 integer, DATAINICIAL date, DATAFINAL date, MENSAGENS varchar(200))");
    runnerstest::TModuloPrograma Programa;
    moduloteste::TBancoModulo Banco{GetParam(), {CriarTabela}};
    TnUtilAvisoServico Servico;
    TnAction Acao{nullptr};
    Cardinal Hash = 0;
};

// The kinds '2' (run notice) and '5' (saved parameters) are read separately. With an empty table
// the list is empty, opening the parameters raises, and no ini object is made.
TEST_P(DMPowerAvisoBanco, RunNoticesAndSavedParametersComeFromAviso) {
    TdmRotinaAviso DM(nullptr, &Acao);
    EXPECT_TRUE(DM.PegarAviso(u'2').isEmpty());
    EXPECT_THROW(DM.AbrirParamsAviso(true), Exception);
    EXPECT_EQ(DM.PegarIniParamsAviso(), nullptr);

    Inserir("2", "confira a competencia");
    Inserir("5", "[Params]\r\nEmpresa=7");
    TnUtilAvisoServico Novo;  // a fresh cache
    Novo.SetAtivarAviso(true);
    const TnAvisos Execucao = DM.PegarAviso(u'2');
    ASSERT_EQ(Execucao.size(), 1);
    EXPECT_EQ(Execucao[0].Mensagem, "confira a competencia");
    DM.AbrirParamsAviso(true);
    auto Ini = DM.PegarIniParamsAviso();
    ASSERT_NE(Ini, nullptr);
    // 7 comes from the stored notice; 12 would mean that the routine's own text had been used.
    EXPECT_EQ(Ini->ReadString("Params", "Empresa", ""), "7");
}

TEST_P(DMPowerAvisoBanco, TheParametersNoticeIsInsertedOrEditedAndTheModuleFreed) {
    TdmRotinaAviso DM(nullptr, &Acao);
    const QString Filtro =
        QStringLiteral("CODIGOMODULO=%1 AND CODIGOOBJETO=%2 AND QUANDOAVISAR='5' AND CODIGO1=0 AND CODIGO2=0")
            .arg(Modulo())
            .arg(Hash);
    // Queues the checks for the next modal form, so it must be called before AbrirCadastroAviso.
    // Estado and Nome are captured by value because the inner function runs after this one has
    // returned.
    const auto Verificar = [&](TDataSetState Estado, const char* Nome) {
        Script.ExpectModal()
            .Do([&, Estado, Nome](TModalWindow&) {
                SCOPED_TRACE(Nome);
                TnGemDMAviso* Aviso = nullptr;
                // The routine creates the notices module itself, so the test has to find it among
                // the live modules while the form is open.
                for (TnDM* M : TnDM::ModulosVivos()) {
                    if (auto* A = dynamic_cast<TnGemDMAviso*>(M)) {
                        Aviso = A;
                    }
                }
                ASSERT_NE(Aviso, nullptr);
                TnClientDataSet* DS = Aviso->nClientDataSet;
                EXPECT_EQ(DS->Filter(), Filtro);
                EXPECT_TRUE(DS->Filtered());
                EXPECT_EQ(DS->State(), Estado);
                // Holds in both states: when an existing notice is edited, its old text "antigo"
                // has already been replaced by the current parameters.
                EXPECT_EQ(DS->FieldByName("MENSAGENS")->AsString(), "[Params]\r\nEmpresa=12");
                EXPECT_EQ(DS->FieldByName("QUANDOAVISAR")->AsString(), "5");
                EXPECT_EQ(DS->FieldByName("CODIGOOBJETO")->AsString(), QString::number(Hash));
                EXPECT_EQ(DS->FieldByName("CODIGOMODULO")->AsInteger(), Modulo());
            })
            .Answer(mrCancel);
    };
    Verificar(dsInsert, "no notice yet");
    DM.AbrirCadastroAviso();
    EXPECT_EQ(TnGemDMAviso::Liberados, 1);

    // The first form was cancelled, so the notice to edit is inserted directly.
    Inserir("5", "antigo");
    Verificar(dsEdit, "a notice to edit");
    DM.AbrirCadastroAviso();
    // One module per call, each destroyed by the time the call returns.
    EXPECT_EQ(TnGemDMAviso::Liberados, 2);
}

INSTANTIATE_TEST_SUITE_P(Bancos, DMPowerAvisoBanco, ::testing::Values(false, true), moduloteste::NomeBanco);

}  // namespace
