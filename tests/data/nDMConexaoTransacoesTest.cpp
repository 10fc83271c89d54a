// The connection module's upkeep of its one connection on embedded Firebird and PostgreSQL
// (scripts/test-env): fetching pending rows (LastAll) and reconnecting. The tick count and the
// sleep are injected.
#include <gtest/gtest.h>

#include <QFile>
#include <memory>

#include "core/nUtil/Ganchos.h"
#include "core/nUtil/Modos.h"
#include "core/nUtilConfig.h"
#include "core/nUtilLogar.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "platform/db/Fields.h"
#include "platform/os/Process.h"
#include "tests/data/ModuloConexaoTeste.h"

namespace {

const QStringList Tabela = {
    QStringLiteral("create table {s}P (CODIGO integer not null primary key, NOME varchar(20))"),
    QStringLiteral("insert into {s}P values (1, 'a')"), QStringLiteral("insert into {s}P values (2, 'b')"),
    QStringLiteral("insert into {s}P values (3, 'c')"), QStringLiteral("insert into {s}P values (4, 'd')"),
    QStringLiteral("insert into {s}P values (5, 'e')"), QStringLiteral("insert into {s}P values (6, 'f')")};

// The activity notifications heard.
class TOuvinte : public TObject {
public:
    const char* ClassName() const override { return "TOuvinte"; }
    void Evento(TObject*, bool, Integer Valor, const QString& Texto, Byte Tipo, Int64) {
        Textos << QStringLiteral("%1 %2 %3").arg(Tipo).arg(Valor).arg(Texto);
    }
    QStringList Textos;
};

class nDMConexaoTransacoesTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        nUtilLogar::IniciarUnidade();
        nUtilLogar::CriarLogs();
        bancoteste::LigarLogs();
        nUtil::GanchoNotificarEvento.Definir(MakeEvent(&Ouvinte, &TOuvinte::Evento));
        rtl::SetSleepHandler([this](Cardinal Ms) { Pausas << Ms; });
        rtl::SetTickSource([this] { return Agora; });
    }
    void TearDown() override {
        Modulos.clear();
        Banco.DM.reset();
        nUtil::GanchoNotificarEvento.Limpar();
        rtl::ResetSleep();
        rtl::ResetTickCount();
        for (const QString& Arquivo : Arquivos) {
            QFile::remove(Arquivo);
        }
        nUtilConfig::nConfig().LimparCache();
        nUtilLogar::ReiniciarLogar();
    }
    TnDMConexao& DM() { return *Banco.DM; }
    // A table module on P, PacketRecords rows a packet, opened.
    TnDMClientDataSet& Modulo(Integer Pacote, const QString& Nome = QStringLiteral("DMP")) {
        auto DMP = std::make_unique<TnDMClientDataSet>();
        DMP->SetName(Nome);
        DMP->nSQLDataSet->SetCommandText(Banco.Texto(QStringLiteral("select * from {s}P order by CODIGO")));
        DMP->nClientDataSet->SetPacketRecords(Pacote);
        DMP->nClientDataSet->Caption = QStringLiteral("Produtos");
        DMP->nClientDataSetOpen();
        Modulos.push_back(std::move(DMP));
        return *Modulos.back();
    }
    void Marcador(const QString& Nome) {
        const QString Arquivo = nUtilConfig::nConfig().DirUsu() + Nome;
        testutil::WriteAll(Arquivo, QByteArray());
        Arquivos << Arquivo;
        nUtilConfig::nConfig().LimparCache();
    }
    // The general-log entries that start with one of the prefixes.
    static QStringList Linhas(const QStringList& Prefixos) {
        QStringList R;
        for (const QString& L : bancoteste::Geral()) {
            for (const QString& P : Prefixos) {
                if (L.startsWith(P)) {
                    R << L;
                    break;
                }
            }
        }
        return R;
    }

    moduloteste::TBancoModulo Banco{GetParam(), Tabela};
    std::vector<std::unique_ptr<TnDMClientDataSet>> Modulos;
    TOuvinte Ouvinte;
    QList<Cardinal> Pausas;
    UInt64 Agora = 1000000;
    QStringList Arquivos;
};

// --- LastAll ----------------------------------------------------------------------------------------

TEST_P(nDMConexaoTransacoesTest, LastAllFetchesModulesKeepingPositionAndEditAndClosesOtherDatasets) {
    TnDMClientDataSet& Navegar = Modulo(2, QStringLiteral("DMNavegar"));
    Navegar.nClientDataSet->Next();  // on CODIGO 2
    TnDMClientDataSet& Editar = Modulo(2, QStringLiteral("DMEditar"));
    Editar.nClientDataSet->Edit();
    Editar.nClientDataSet->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("novo"));
    ASSERT_FALSE(Navegar.nClientDataSet->ProviderEOF());

    TnSQLDataSet Solto;
    Solto.SetName(QStringLiteral("Solto"));
    Solto.SetSQLConnection(DM().nSQLConnection);
    Solto.SetCommandText(Banco.Texto(QStringLiteral("select CODIGO from {s}P")));
    Solto.Open();
    TnSQLDataSet Fechado;
    Fechado.SetSQLConnection(DM().nSQLConnection);
    Fechado.SetCommandText(Banco.Texto(QStringLiteral("select NOME from {s}P")));
    Fechado.Prepare();

    DM().LastAll(false);

    for (TnDMClientDataSet* M : {&Navegar, &Editar}) {
        EXPECT_TRUE(M->nClientDataSet->ProviderEOF()) << M->Name().toStdString();
        EXPECT_EQ(M->nClientDataSet->RecordCount(), 6) << M->Name().toStdString();
    }
    EXPECT_EQ(Navegar.nClientDataSet->State(), dsBrowse);
    EXPECT_EQ(Navegar.nClientDataSet->FieldByName(QStringLiteral("CODIGO"))->AsInteger(), 2);
    EXPECT_EQ(Editar.nClientDataSet->State(), dsEdit);
    EXPECT_EQ(Editar.nClientDataSet->FieldByName(QStringLiteral("CODIGO"))->AsInteger(), 1);
    EXPECT_EQ(Editar.nClientDataSet->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("novo"));
    EXPECT_FALSE(Solto.Active());
    EXPECT_FALSE(Fechado.Prepared());
    EXPECT_EQ(Ouvinte.Textos, QStringList{QStringLiteral("0 1 LastAll.Active Solto ") + Solto.CommandText()});
    EXPECT_EQ(Linhas({QStringLiteral("LastAll")}), (QStringList{"LastAll", "LastAll. fim"}));

    // The edit posts as usual afterwards.
    Editar.nClientDataSet->Post();
    EXPECT_EQ(Editar.nClientDataSet->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("novo"));
}

TEST_P(nDMConexaoTransacoesTest, LastAllKeepsTheEditWhenTheFetchFailsAndDoesNothingWhenDisconnected) {
    TnDMClientDataSet& Editar = Modulo(2);
    Editar.nClientDataSet->Edit();
    Editar.nClientDataSet->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("novo"));
    Editar.nClientDataSet->BeforeGetRecords = [](TObject*, QVariant&) { throw Exception(QStringLiteral("rede caiu")); };

    DM().LastAll(true);
    EXPECT_EQ(Editar.nClientDataSet->State(), dsEdit);
    EXPECT_EQ(Editar.nClientDataSet->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("novo"));
    EXPECT_FALSE(Editar.nClientDataSet->ProviderEOF());
    EXPECT_EQ(Linhas({QStringLiteral("LastAll")}), (QStringList{"LastAll", "LastAll erro nClientDataSet: rede caiu", "LastAll. fim"}));

    Editar.nClientDataSet->Cancel();
    Editar.nClientDataSet->Close();
    DM().nSQLConnection->Close();
    DM().LastAll(true);
    EXPECT_FALSE(DM().nSQLConnection->Connected());
    EXPECT_EQ(Linhas({QStringLiteral("LastAll")}).size(), 4);
}

// --- Reconectar and PodeDesconectar -----------------------------------------------------------------

TEST_P(nDMConexaoTransacoesTest, ReconectarFetchesClosesWaitsAndOpensUnlessTheConnectionMustStay) {
    EXPECT_TRUE(DM().PodeDesconectar());
    TnDMClientDataSet& M = Modulo(2);
    TnSQLDataSet Solto;
    Solto.SetName(QStringLiteral("Solto"));
    Solto.SetSQLConnection(DM().nSQLConnection);
    Solto.SetCommandText(Banco.Texto(QStringLiteral("select CODIGO from {s}P")));
    Solto.Open();

    DM().Reconectar(250);
    EXPECT_TRUE(DM().nSQLConnection->Connected());
    EXPECT_EQ(Pausas, QList<Cardinal>{250});
    EXPECT_EQ(M.nClientDataSet->RecordCount(), 6);  // fetched before the close
    EXPECT_EQ(Ouvinte.Textos.size(), 1);
    EXPECT_EQ(Linhas({QStringLiteral("LastAll")}), (QStringList{"LastAll", "LastAll. fim"}));

    // "nao.desconectar" keeps PostgreSQL's connection; Firebird's may always be closed.
    Marcador(QStringLiteral("nao.desconectar"));
    EXPECT_EQ(DM().PodeDesconectar(), !Banco.PostgreSQL());
    DM().Reconectar(10);
    EXPECT_EQ(Pausas.size(), Banco.PostgreSQL() ? 1 : 2);
    EXPECT_TRUE(DM().nSQLConnection->Connected());
}

INSTANTIATE_TEST_SUITE_P(Bancos, nDMConexaoTransacoesTest, ::testing::Bool(), moduloteste::NomeBanco);

}  // namespace
