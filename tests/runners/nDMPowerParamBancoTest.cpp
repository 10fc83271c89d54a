// A process that inserts a row, run on embedded Firebird and on the PostgreSQL server: the
// automatic transaction (id 1, opened and ended once; committed on success, rolled back on an
// error), the cases without it, and its internal-use lines.
#include <gtest/gtest.h>

#include <memory>

#include "core/nTipos.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/nDataInicializacao.h"
#include "platform/rtl/Exceptions.h"
#include "platform/widgets/ListView.h"
#include "runners/nDMPowerParam_U.h"
#include "runners/nRunnersInicializacao.h"
#include "tests/data/ModuloConexaoTeste.h"
#include "tests/runners/Marcadores.h"
#include "tests/support/TestUtil.h"

namespace {

class TdmInsereLinha : public TnDMPowerParam {
    TARNEX_CLASS(TdmInsereLinha, TnDMPowerParam)
public:
    using TnDMPowerParam::TnDMPowerParam;
    void Executar() override {
        TnDMPowerParam::Executar();
        Niveis.push_back(nDMConexao_U::nDMConexao->TransactionCount());
        nDMConexao_U::nDMConexao->nSQLConnection->ExecSQL(QStringLiteral("insert into LINHA values (1)"));
        if (Falhar) {
            throw Exception(QStringLiteral("falhou depois de inserir"));
        }
    }
    std::vector<Integer> Niveis;
    bool Falhar = false;
    bool Oracle = false;

protected:
    TTipoCon TipoConexao() const override { return Oracle ? TTipoCon::Oracle : TnDMPowerParam::TipoConexao(); }
};
TARNEX_IMPLEMENT_CLASS(TdmInsereLinha) {}

class DMPowerParamBanco : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        nRunners::Inicializar();
        nData::Inicializar();
        Programa.Definir(1);
        Banco.AbrirNoEsquema();
    }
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
    moduloteste::TBancoModulo Banco{GetParam(), {QStringLiteral("create table {s}LINHA (N integer)")}};
};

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
        EXPECT_EQ(E.Message(), "falhou depois de inserir");
    }
    EXPECT_EQ(Banco.DM->TransactionCount(), 0);
    EXPECT_EQ(Banco.Contar("{s}LINHA"), 1) << "the failing run's row is gone";
}

TEST_P(DMPowerParamBanco, InInternalUseTheRunReportsItsTransactionAndItsTime) {
    runnerstest::TMarcador UsoInterno("uso.interno");
    auto Form = std::make_unique<TnFrmVisPower>();
    TdmInsereLinha DM;
    DM.FForm = Form.get();
    DM.ExecutarExterno();
    const QStringList L = Linhas(DM);
    ASSERT_EQ(L.size(), 3) << qPrintable(L.join(" | "));
    EXPECT_EQ(L[0], "Processo executado com transação automática");
    EXPECT_TRUE(L[1].startsWith("Tempo gasto: "));
    EXPECT_EQ(DM.MsgListView()->Items()->Item(2)->ImageIndex(), 80);
    DM.FForm = nullptr;
}

TEST_P(DMPowerParamBanco, NoTransactionWithTheMarkerTheFlagOrOnOracle) {
    const struct {
        const char* Caso;
        bool Marcador;
        bool NaoCriarTrans;
        bool Oracle;
    } Casos[] = {{"ProcNaoTrans", true, false, false}, {"NaoCriarTrans", false, true, false}, {"Oracle", false, false, true}};
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Caso);
        std::unique_ptr<runnerstest::TMarcador> Marca;
        if (C.Marcador) {
            Marca = std::make_unique<runnerstest::TMarcador>("proc.nao.trans");
        }
        runnerstest::TMarcador UsoInterno("uso.interno");
        auto Form = std::make_unique<TnFrmVisPower>();
        TdmInsereLinha DM;
        DM.FForm = Form.get();
        DM.SetNaoCriarTrans(C.NaoCriarTrans);
        DM.Oracle = C.Oracle;
        DM.ExecutarExterno();
        EXPECT_EQ(DM.Niveis, std::vector<Integer>{0});
        EXPECT_FALSE(Linhas(DM).contains("Processo executado com transação automática"));
        DM.FForm = nullptr;
    }
}

INSTANTIATE_TEST_SUITE_P(Bancos, DMPowerParamBanco, ::testing::Values(false, true), moduloteste::NomeBanco);

}  // namespace
