// A database server killed in the middle of an apply of updates, on a PostgreSQL and a Firebird
// server of the test's own (tests/support/ServidorPrivado.h; the shared servers of the test
// environment are never touched): the connection module's message for a lost connection with
// the server's own text, the change log kept, nothing of the interrupted batch written, and the
// changes applied once after the server is back.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/nUtil/Ganchos.h"
#include "core/nUtilLogar.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "platform/db/DBClient.h"
#include "platform/db/FDConnection.h"
#include "platform/db/FDQuery.h"
#include "platform/db/Fields.h"
#include "platform/db/Provider.h"
#include "platform/rtl/Exceptions.h"
#include "tests/data/BancosTeste.h"
#include "tests/support/ServidorPrivado.h"

namespace {

// File-level because the dialog hook takes a plain function, which cannot carry a reference to the
// running test. Perguntar appends to it, SetUp empties it so that one server's run cannot leave a
// message for the next, and the test expects exactly one entry.
QStringList Dialogos;

// Answers each dialog at once with 0 after noting its text, so that a run never waits for a user.
Integer Perguntar(const QString& Msg, TMsgDlgType, const QStringList&, Integer, Integer, Integer) {
    Dialogos << Msg;
    return 0;
}

// Compared as part of one whole message below, so the bare \r separators count as much as the
// words.
const QString TextoRede = QStringLiteral(
    "Este problema pode estar ocorrendo por problemas na conexão\r"
    "desta estação com a rede, ou por problemas de configuração ou firewals.");

// The rows of CLIENTE as "ID=NOME", read on a connection of their own.
QStringList Linhas(const dbdriver::TDriverParams& Params) {
    // A separate connection sees only committed rows, which is why the test can use it to tell a
    // finished batch from an interrupted one.
    TFDConnection C;
    bancoteste::Configurar(C, Params);
    TFDQuery Q;
    Q.SetConnection(&C);
    Q.SQL()->SetText(QStringLiteral("select ID, NOME from CLIENTE order by ID"));
    Q.Open();
    QStringList R;
    for (; !Q.Eof(); Q.Next()) {
        R << Q.Fields()->Fields(0)->AsString() + u'=' + Q.Fields()->Fields(1)->AsString();
    }
    return R;
}

// The parameter picks the server: true runs PostgreSQL, false runs Firebird.
class ConexaoPerdidaTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        nUtilLogar::IniciarUnidade();
        Dialogos.clear();
        nUtil::PerguntarProc.Definir(&Perguntar);
    }
    void TearDown() override { nUtil::ReiniciarGanchos(); }
};

TEST_P(ConexaoPerdidaTest, AServerKilledDuringApplyUpdatesKeepsTheChangesForOneApplyAfterItReturns) {
    const bool PG = GetParam();
    // Declared ahead of the connections and datasets, so the server object is destroyed after
    // them. Only the pointer for the chosen server is filled.
    std::unique_ptr<servidorprivado::TPostgreSQL> Pg;
    std::unique_ptr<servidorprivado::TFirebird> Fb;
    dbdriver::TDriverParams Params;
    if (PG) {
        Pg = std::make_unique<servidorprivado::TPostgreSQL>();
        ASSERT_TRUE(Pg->Pronto());
        Params = Pg->Parametros();
    } else {
        Fb = std::make_unique<servidorprivado::TFirebird>();
        ASSERT_TRUE(Fb->Pronto());
        Params = Fb->Parametros(QStringLiteral("perdida.fdb"));
        // The creation flag goes on a copy: Params is used again for every later connection, and
        // those must open the existing database.
        dbdriver::TDriverParams Criar = Params;
        Criar.SetValue(QStringLiteral("CreateDatabase"), QStringLiteral("True"));
        dbdriver::Connect(Criar);
    }
    // The two servers are different types, so the conditional needs one arm cast to the base to
    // yield a common reference.
    servidorprivado::TServidor& Servidor = PG ? static_cast<servidorprivado::TServidor&>(*Pg) : *Fb;
    {
        // The inner block ends this connection before the module opens its own.
        TFDConnection C;
        bancoteste::Configurar(C, Params);
        C.ExecSQL(QStringLiteral("create table CLIENTE (ID integer not null primary key, NOME varchar(40))"));
        C.ExecSQL(QStringLiteral("insert into CLIENTE values (1, 'n1')"));
        C.ExecSQL(QStringLiteral("insert into CLIENTE values (2, 'n2')"));
        C.ExecSQL(QStringLiteral("insert into CLIENTE values (3, 'n3')"));
    }
    const QStringList Antes = {QStringLiteral("1=n1"), QStringLiteral("2=n2"), QStringLiteral("3=n3")};

    auto DM = std::make_unique<TnDMConexao>();
    DM->ModoTeste = true;
    DM->CharsetVerificado = true;
    DM->TransacoesVerificadas = true;
    DM->SetVersaoBibliotecaCliente(QStringLiteral("teste"));
    bancoteste::Configurar(*DM->nSQLConnection, Params);
    DM->nSQLConnection->Open();

    TFDQuery Query;
    Query.SetConnection(DM->nSQLConnection);
    Query.SQL()->SetText(QStringLiteral("select ID, NOME from CLIENTE order by ID"));
    // Declared after Query, so the provider it owns goes before the dataset that provider points
    // to. Both components share this owner because C refers to its provider by the name Prov, not
    // by pointer.
    TComponent Dono;
    auto* Provider = new TDataSetProvider(&Dono);
    Provider->SetName(QStringLiteral("Prov"));
    Provider->SetDataSet(&Query);
    auto* C = new TClientDataSet(&Dono);
    C->SetProviderName(QStringLiteral("Prov"));
    C->Open();
    // A failed ASSERT in here leaves only the lambda, not the test; the ChangeCount check after
    // the three changes is what stops a run with a missing edit.
    const auto Mudar = [&](int Id, const char* Nome) {
        ASSERT_TRUE(C->Locate(QStringLiteral("ID"), Id));
        C->Edit();
        C->FieldByName(QStringLiteral("NOME"))->SetAsString(QString::fromLatin1(Nome));
        C->Post();
    };
    Mudar(1, "um");
    Mudar(2, "dois");
    C->AppendRecord({4, QStringLiteral("quatro")});
    ASSERT_EQ(C->ChangeCount(), 3);

    // The server dies before the second record's statement; the first one's already ran.
    int Registros = 0;
    Provider->BeforeUpdateRecord = [&](TObject*, TDataSet*, TClientDataSet*, TUpdateKind, bool&) {
        // Counts the record about to be sent: 1 passes, 2 kills the server before its statement
        // goes out. The third record must never get here, or the later check on Registros would
        // see 3.
        if (++Registros == 2) {
            Servidor.Matar();
        }
    };
    QString Mensagem;
    QString Reconexao;
    // The explicit transaction keeps the first record's update uncommitted when the server dies.
    DM->StartTransaction(1);
    try {
        C->ApplyUpdates(-1);
        DM->Commit(1);
        ADD_FAILURE() << "the apply did not fail";
    } catch (const std::exception& E) {
        // Read before the rollback and the reconnect, which may raise errors of their own; this
        // text is expected again at the end of the dialog.
        Mensagem = rtl::ExceptionMessage(E);
        DM->RollBack(1);
        // The module's message, then its reconnect, which fails while the server is down.
        Reconexao = bancoteste::ErroDe([&] { DM->TratarExcecao(nullptr, E); });
    }
    EXPECT_EQ(Registros, 2);
    // The rollback runs against a dead server and must still bring the module's count back to
    // zero, since a new transaction is started further down.
    EXPECT_EQ(DM->TransactionCount(), 0);
    EXPECT_FALSE(Mensagem.isEmpty());
    EXPECT_FALSE(Mensagem.startsWith(QStringLiteral("[Tarnex]"))) << "the server's own text";
    ASSERT_EQ(Dialogos.size(), 1) << Dialogos.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(Dialogos[0].toStdString(),
              (QStringLiteral("O servidor 127.0.0.1 não pode ser acessado.\r") + TextoRede +
               QStringLiteral("\rRestabelecendo conexão agora...\r\n\r\n") + Mensagem)
                  .toStdString());
    EXPECT_NE(Reconexao, QStringLiteral("<none>")) << "the server is down: the reconnect cannot succeed";
    // All three changes stay, including ID 1, whose statement had run. Had that one been dropped,
    // the second apply would leave "1=n1".
    EXPECT_EQ(C->ChangeCount(), 3);
    ASSERT_TRUE(C->Locate(QStringLiteral("ID"), 1));
    EXPECT_EQ(C->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("um"));

    // Params is reused unchanged, so the server has to come back under the same connection
    // settings and with the same data.
    Servidor.Iniciar();
    ASSERT_TRUE(Servidor.Pronto());
    EXPECT_EQ(Linhas(Params), Antes) << "nothing of the interrupted batch stays";
    // Registros stands at 2, so the handler would go on from 3 and not kill again; clearing it
    // keeps the second apply independent of the counter.
    Provider->BeforeUpdateRecord.Clear();
    DM->nSQLConnection->Open();
    DM->StartTransaction(1);
    EXPECT_EQ(C->ApplyUpdates(-1), 0);
    DM->Commit(1);
    EXPECT_EQ(C->ChangeCount(), 0);
    // Read after the commit, as Linhas looks from another connection. ID 3 was never edited and
    // keeps its first name.
    EXPECT_EQ(Linhas(Params), (QStringList{QStringLiteral("1=um"), QStringLiteral("2=dois"), QStringLiteral("3=n3"),
                                           QStringLiteral("4=quatro")}));
    DM->nSQLConnection->Close();
}

// Bool() yields false and then true, so Firebird runs first; the names returned here end the test
// names and must be distinct.
INSTANTIATE_TEST_SUITE_P(Servidores, ConexaoPerdidaTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& Info) {
                             return Info.param ? std::string("PostgreSQL") : std::string("Firebird");
                         });

}  // namespace
