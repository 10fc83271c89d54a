// The connection module's upkeep of its one connection on embedded Firebird and PostgreSQL
// (scripts/test-env): fetching pending rows (LastAll) and reconnecting. The tick count and the
// sleep are injected.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QRegularExpression>
#include <memory>

#include "core/nUtil/Datas.h"
#include "core/nUtil/Ganchos.h"
#include "core/nUtil/Modos.h"
#include "core/nUtilConfig.h"
#include "core/nUtil/Produto.h"
#include "core/nTimer_U.h"
#include "core/nUtilLogar.h"
#include "core/nUtilMessageEvento_U.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "platform/db/Fields.h"
#include "platform/os/Process.h"
#include "platform/os/UserInteraction.h"
#include "tests/data/ModuloConexaoTeste.h"

namespace {

// Six rows, CODIGO 1 to 6. Row counts in the tests start from this 6, and the rows they insert use
// codes from 10 up, clear of the primary key.
const QStringList Tabela = {
    QStringLiteral("create table {s}P (CODIGO integer not null primary key, NOME varchar(20))"),
    QStringLiteral("insert into {s}P values (1, 'a')"), QStringLiteral("insert into {s}P values (2, 'b')"),
    QStringLiteral("insert into {s}P values (3, 'c')"), QStringLiteral("insert into {s}P values (4, 'd')"),
    QStringLiteral("insert into {s}P values (5, 'e')"), QStringLiteral("insert into {s}P values (6, 'f')")};

// The activity notifications heard.
class TOuvinte : public TObject {
public:
    const char* ClassName() const override { return "TOuvinte"; }
    // Keeps type, value and text in one string and drops the other arguments. Texto is filled in
    // last, so a percent marker inside an SQL text can't be taken for a placeholder.
    void Evento(TObject*, bool, Integer Valor, const QString& Texto, Byte Tipo, Int64) {
        Textos << QStringLiteral("%1 %2 %3").arg(Tipo).arg(Valor).arg(Texto);
    }
    QStringList Textos;
};

// Each test runs once per database; the parameter is true for PostgreSQL. Banco is a member and so
// is built before SetUp: the hook, the sleep handler and the tick source act only on what the
// module does after its construction.
class nDMConexaoTransacoesTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (GetParam()) {
            // Some tests read the absence of public.OPCAOSISTEMA: none may run beside another
            // process's table.
            moduloteste::TTravaOpcoesPublicas::Adquirir();
        }
        nUtilLogar::IniciarUnidade();
        nUtilLogar::CriarLogs();
        bancoteste::LigarLogs();
        // The hook reaches into Ouvinte, a member of this fixture, so TearDown has to clear it
        // before the fixture is destroyed.
        nUtil::GanchoNotificarEvento.Definir(MakeEvent(&Ouvinte, &TOuvinte::Evento));
        // Records the requested pause and returns at once: the tests check how long the module
        // meant to wait without waiting.
        rtl::SetSleepHandler([this](Cardinal Ms) { Pausas << Ms; });
        // Time stands still unless a test adds to Agora. The lambda reads the member on each call,
        // so a change takes effect at the next tick read.
        rtl::SetTickSource([this] { return Agora; });
    }
    void TearDown() override {
        // The table modules go first, then the connection module, and only then the hook and the
        // injected clock. Whatever their destruction still notifies, waits for or times meets the
        // test's replacements, which capture this fixture.
        Modulos.clear();
        Banco.DM.reset();
        nUtil::GanchoNotificarEvento.Limpar();
        rtl::ResetSleep();
        rtl::ResetTickCount();
        rtl::ResetParams();
        nUtil::ReiniciarProduto();
        nUtil::ReiniciarModos();
        // Marker files outlive the test. A "nao.desconectar" left behind would change what
        // PodeDesconectar answers in later PostgreSQL tests.
        for (const QString& Arquivo : Arquivos) {
            QFile::remove(Arquivo);
        }
        // Comes after the files are removed, so that the next lookup finds them gone instead of
        // answering from the cache.
        nUtilConfig::nConfig().LimparCache();
        nUtilLogar::ReiniciarLogar();
        if (GetParam()) {
            // Released last, when the connection module is gone and the modes are back to their
            // start values.
            moduloteste::TTravaOpcoesPublicas::Liberar();
        }
    }
    TnDMConexao& DM() { return *Banco.DM; }
    // A table module on P, PacketRecords rows a packet, opened.
    TnDMClientDataSet& Modulo(Integer Pacote, const QString& Nome = QStringLiteral("DMP")) {
        auto DMP = std::make_unique<TnDMClientDataSet>();
        DMP->SetName(Nome);
        DMP->nSQLDataSet->SetCommandText(Banco.Texto(QStringLiteral("select * from {s}P order by CODIGO")));
        // With 2 rows a packet, opening loads 2 of the 6 rows and ProviderEOF stays false. That
        // gives LastAll something to fetch.
        DMP->nClientDataSet->SetPacketRecords(Pacote);
        // The progress display shows this caption, as in "Carregando: Produtos...".
        DMP->nClientDataSet->Caption = QStringLiteral("Produtos");
        DMP->nClientDataSetOpen();
        Modulos.push_back(std::move(DMP));
        // The reference stays valid while Modulos grows, because the vector moves the pointers and
        // not the modules. It ends with Modulos.clear().
        return *Modulos.back();
    }
    // Creates an empty file in the user directory, so its presence is the whole signal. The cache
    // is cleared afterwards because an earlier lookup may have stored that the file was absent.
    void Marcador(const QString& Nome) {
        const QString Arquivo = nUtilConfig::nConfig().DirUsu() + Nome;
        testutil::WriteAll(Arquivo, QByteArray());
        Arquivos << Arquivo;
        nUtilConfig::nConfig().LimparCache();
    }
    // Runs on the module's own connection and so inside its open transaction. Gravadas, which
    // reads through another connection, counts the row only after a real commit; comparing the two
    // is how the tests tell a counted commit from one that reached the database.
    void Inserir(Integer Codigo) {
        DM().ExecuteDirect(Banco.Texto(QStringLiteral("insert into {s}P values (%1, 'n')").arg(Codigo)));
    }
    // Rows of P seen from another connection.
    Integer Gravadas() const { return Banco.Contar(QStringLiteral("{s}P")); }
    // A list as one text, readable in failure messages.
    static std::string Juntar(const QStringList& L) { return L.join(QStringLiteral(" | ")).toStdString(); }
    // The general-log entries that start with one of the prefixes.
    static QStringList Linhas(const QStringList& Prefixos) {
        // Keeps the log's order, and the break keeps a line that matches two prefixes from being
        // listed twice. Matching is at the start of the line only: "LastAll" does not pick up
        // "Forcado LastAll inicio". The log grows through the whole test, so later checks also see
        // the earlier entries.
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

    // Declared before Modulos, hence destroyed after it: the table modules never outlive the
    // connection module they work with.
    moduloteste::TBancoModulo Banco{GetParam(), Tabela};
    std::vector<std::unique_ptr<TnDMClientDataSet>> Modulos;
    TOuvinte Ouvinte;
    QList<Cardinal> Pausas;
    // Milliseconds in 64 bits. The module stores its ticks as Cardinal, so comparisons cast Agora
    // down to 32 bits.
    UInt64 Agora = 1000000;
    QStringList Arquivos;
};

// --- LastAll ----------------------------------------------------------------------------------------

TEST_P(nDMConexaoTransacoesTest, LastAllFetchesModulesKeepingPositionAndEditAndClosesOtherDatasets) {
    TnDMClientDataSet& Navegar = Modulo(2, QStringLiteral("DMNavegar"));
    // Leaves the first row on purpose: a fetch that sent the cursor back to the start would
    // otherwise pass unnoticed.
    Navegar.nClientDataSet->Next();  // on CODIGO 2
    TnDMClientDataSet& Editar = Modulo(2, QStringLiteral("DMEditar"));
    Editar.nClientDataSet->Edit();
    // Set but not posted, so the value exists only in the edit buffer that LastAll must preserve.
    Editar.nClientDataSet->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("novo"));
    ASSERT_FALSE(Navegar.nClientDataSet->ProviderEOF());

    // An open dataset with no client dataset to hold its rows. LastAll can't keep its place, so it
    // closes it and announces that through the notification hook.
    TnSQLDataSet Solto;
    Solto.SetName(QStringLiteral("Solto"));
    Solto.SetSQLConnection(DM().nSQLConnection);
    Solto.SetCommandText(Banco.Texto(QStringLiteral("select CODIGO from {s}P")));
    Solto.Open();
    TnSQLDataSet Fechado;
    Fechado.SetSQLConnection(DM().nSQLConnection);
    Fechado.SetCommandText(Banco.Texto(QStringLiteral("select NOME from {s}P")));
    // Prepared but never opened. LastAll unprepares it too, yet sends no notification: the one
    // expected below names Solto.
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
    // Type 0, value 1, then the text with the dataset's name and its SQL.
    EXPECT_EQ(Juntar(Ouvinte.Textos), Juntar(QStringList{QStringLiteral("0 1 LastAll.Active Solto ") + Solto.CommandText()}));
    EXPECT_EQ(Juntar(Linhas({QStringLiteral("LastAll")})), Juntar(QStringList{"LastAll", "LastAll. fim"}));

    // The edit posts as usual afterwards.
    Editar.nClientDataSet->Post();
    EXPECT_EQ(Editar.nClientDataSet->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("novo"));
}

TEST_P(nDMConexaoTransacoesTest, LastAllKeepsTheEditWhenTheFetchFailsAndDoesNothingWhenDisconnected) {
    TnDMClientDataSet& Editar = Modulo(2);
    Editar.nClientDataSet->Edit();
    Editar.nClientDataSet->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("novo"));
    // Makes the request for the next packet fail. LastAll must log the error, go on to its end
    // line and let no exception out, with the row still in edit and ProviderEOF still false.
    Editar.nClientDataSet->BeforeGetRecords = [](TObject*, QVariant&) { throw Exception(QStringLiteral("rede caiu")); };

    DM().LastAll(true);
    EXPECT_EQ(Editar.nClientDataSet->State(), dsEdit);
    EXPECT_EQ(Editar.nClientDataSet->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("novo"));
    EXPECT_FALSE(Editar.nClientDataSet->ProviderEOF());
    EXPECT_EQ(Juntar(Linhas({QStringLiteral("LastAll")})), Juntar(QStringList{"LastAll", "LastAll erro nClientDataSet: rede caiu", "LastAll. fim"}));

    // The edit and the dataset are ended by hand first, so the next LastAll meets a closed
    // connection and nothing else.
    Editar.nClientDataSet->Cancel();
    Editar.nClientDataSet->Close();
    DM().nSQLConnection->Close();
    DM().LastAll(true);
    EXPECT_FALSE(DM().nSQLConnection->Connected());
    // The failed fetch left three lines (start, error, end); the call without a connection adds
    // just one.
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
    // The argument is the pause, in milliseconds, between closing and opening again.
    EXPECT_EQ(Pausas, QList<Cardinal>{250});
    EXPECT_EQ(M.nClientDataSet->RecordCount(), 6);  // fetched before the close
    // The single notification is for Solto, closed by the LastAll that Reconectar runs before it
    // disconnects.
    EXPECT_EQ(Ouvinte.Textos.size(), 1);
    EXPECT_EQ(Juntar(Linhas({QStringLiteral("LastAll")})), Juntar(QStringList{"LastAll", "LastAll. fim"}));

    // Inside a unit of work: the stack file and the error; the connection stays.
    const QString Pilha = nUtil::PegarDirTemp() + QStringLiteral("erro_reconectar_transacao_aberta.txt");
    // Removes the file of an earlier run, so that finding it below proves this call wrote it.
    QFile::remove(Pilha);
    DM().StartTransaction(1);
    Inserir(10);
    // The number in the message is the nesting count, 1 here. The refusal comes before any pause
    // or close, which is why Pausas still holds one entry further down.
    EXPECT_EQ(bancoteste::ErroDe([&] { DM().Reconectar(5); }),
              QStringLiteral("Exception: TnDMConexao.Reconectar FTransactionCount = 1 e não pode-se desconectar com uma "
                             "transação aberta."));
    EXPECT_TRUE(QFile::exists(Pilha));
    EXPECT_TRUE(testutil::ReadAll(Pilha).contains("Reconectar"));
    EXPECT_TRUE(DM().nSQLConnection->InTransaction());
    // The unit of work survives the refusal: its commit still writes row 10, and 6 + 1 gives 7.
    DM().Commit(1);
    EXPECT_EQ(Gravadas(), 7);
    EXPECT_EQ(Pausas.size(), 1);

    // "nao.desconectar" keeps PostgreSQL's connection; Firebird's may always be closed.
    Marcador(QStringLiteral("nao.desconectar"));
    EXPECT_EQ(DM().PodeDesconectar(), !Banco.PostgreSQL());
    DM().Reconectar(10);
    // On PostgreSQL the marker turns Reconectar into a call without effect, leaving the one pause
    // from before. Firebird reconnects and adds a second.
    EXPECT_EQ(Pausas.size(), Banco.PostgreSQL() ? 1 : 2);
    EXPECT_TRUE(DM().nSQLConnection->Connected());
}

// --- Nested transactions ----------------------------------------------------------------------------

TEST_P(nDMConexaoTransacoesTest, OnlyTheOutermostPairReachesTheDatabaseAndUnbalancedCallsStayAtZero) {
    DM().nSQLConnection->Open();
    DM().StartTransaction(7);
    DM().StartTransaction(7);
    Inserir(10);
    DM().Commit(7);
    // Two starts and one commit leave the count at 1 with the database untouched, so the other
    // connection still sees 6 rows. The second commit takes the count to 0 and is the real one.
    EXPECT_EQ(DM().TransactionCount(), 1);
    EXPECT_EQ(Gravadas(), 6);
    DM().Commit(7);
    EXPECT_EQ(Gravadas(), 7);
    EXPECT_FALSE(DM().nSQLConnection->InTransaction());
    // Calls beyond the balance must neither raise nor take the count below 0; a negative count
    // would make the next outermost start look like something else.
    DM().Commit(7);
    DM().RollBack(7);
    EXPECT_EQ(DM().TransactionCount(), 0);
    DM().StartTransactionRO(8);
    EXPECT_TRUE(DM().nSQLConnection->TxOptions()->ReadOnly);
    DM().RollBackRO(8);

    // The number on the TnDMConexao lines is the count after the call; the lines without that
    // prefix mark calls that reached the database. So "Commit" and "Commit. fim" appear once,
    // before the first "TnDMConexao.Commit 0", while the unbalanced Commit and RollBack log their
    // 0 alone. The read-only start shares the counter and logs it under the same StartTransaction
    // name.
    EXPECT_EQ(Juntar(Linhas({QStringLiteral("TnDMConexao.StartTransaction"), QStringLiteral("TnDMConexao.Commit"),
                      QStringLiteral("TnDMConexao.RollBack"), QStringLiteral("StartTransaction"), QStringLiteral("Commit"),
                      QStringLiteral("Rollback")})), Juntar(QStringList{"StartTransaction", "StartTransaction. fim", "TnDMConexao.StartTransaction 1",
                           "TnDMConexao.StartTransaction 2", "TnDMConexao.Commit 1", "Commit", "Commit. fim",
                           "TnDMConexao.Commit 0", "TnDMConexao.Commit 0", "TnDMConexao.RollBack 0",
                           "StartTransactionRO", "StartTransactionRO. fim", "TnDMConexao.StartTransaction 1",
                           "Rollback", "Rollback. fim", "TnDMConexao.RollBack 0"}));
}

// The database has a single transaction, so a nested level can't be undone alone. An inner
// RollBack condemns the whole unit: rows 10 and 11 are both lost, and the outermost Commit raises
// so that its caller doesn't take the work as saved.
TEST_P(nDMConexaoTransacoesTest, AnInnerRollBackMakesTheOutermostCommitRollBackAndRaise) {
    DM().StartTransaction(1);
    Inserir(10);
    DM().StartTransaction(1);
    Inserir(11);
    DM().RollBack(1);
    EXPECT_EQ(bancoteste::ErroDe([&] { DM().Commit(1); }),
              QStringLiteral("Exception: TnDMConexao.Commit: a transação foi desfeita num nível interno."));
    EXPECT_EQ(DM().TransactionCount(), 0);
    EXPECT_FALSE(DM().nSQLConnection->InTransaction());
    EXPECT_EQ(Gravadas(), 6);
    // The caller's RollBack in its exception path changes nothing; the next unit commits.
    DM().RollBack(1);
    // The mark left by the inner RollBack must not outlive its unit, or this commit would fail as
    // well. Only row 12 arrives: 6 + 1 = 7.
    DM().StartTransaction(1);
    Inserir(12);
    DM().Commit(1);
    EXPECT_EQ(Gravadas(), 7);
}

// A transaction begun directly on the connection is not in the counter. The module's first start
// joins it and flags it as external; the balancing Commit then drops the flag but leaves the
// transaction to whoever opened it, so row 10 stays unseen from outside.
TEST_P(nDMConexaoTransacoesTest, ATransactionOpenedOutsideTheCounterIsLeftToCommitAll) {
    DM().nSQLConnection->StartTransaction();
    DM().StartTransaction(1);
    EXPECT_TRUE(DM().TransacaoExterna());
    Inserir(10);
    DM().Commit(1);
    EXPECT_TRUE(DM().nSQLConnection->InTransaction());
    EXPECT_FALSE(DM().TransacaoExterna());
    EXPECT_EQ(Gravadas(), 6);
    DM().StartTransaction(1);
    DM().StartTransaction(1);
    // Ends both counted levels in one call and commits the transaction itself, external origin or
    // not. That is when row 10 becomes visible.
    DM().CommitAll(1);
    EXPECT_EQ(DM().TransactionCount(), 0);
    EXPECT_FALSE(DM().nSQLConnection->InTransaction());
    EXPECT_EQ(Gravadas(), 7);
}

TEST_P(nDMConexaoTransacoesTest, AReadWriteStartInTheReadOnlyTransactionOfOpenDatasetsFetchesThemFirst) {
    DM().StartTransaction(1);  // after a first unit of work the default transaction is read-only
    DM().Commit(1);
    TnSQLDataSet Cursor;
    Cursor.SetSQLConnection(DM().nSQLConnection);
    // On-demand fetching with 2 rows at a time leaves rows waiting after Open, and the unfinished
    // cursor keeps its read-only transaction open.
    Cursor.FetchOptions()->SetMode(fmOnDemand);
    Cursor.FetchOptions()->SetRowsetSize(2);
    Cursor.SetCommandText(Banco.Texto(QStringLiteral("select CODIGO from {s}P")));
    Cursor.Open();
    ASSERT_TRUE(DM().nSQLConnection->InTransaction());  // the read-only one of the open cursor
    ASSERT_TRUE(DM().nSQLConnection->TxOptions()->ReadOnly);
    // The count is 0 and a transaction is already open, as in the external case, but this one is
    // read-only and belongs to the open datasets. Joining it would make the insert fail, so the
    // start runs LastAll, which closes the cursor, and then opens a read-write transaction of its
    // own.
    DM().StartTransaction(1);
    EXPECT_FALSE(DM().TransacaoExterna());
    EXPECT_FALSE(DM().nSQLConnection->TxOptions()->ReadOnly);
    EXPECT_FALSE(Cursor.Active());
    Inserir(10);
    DM().Commit(1);
    EXPECT_EQ(Gravadas(), 7);
    EXPECT_EQ(Juntar(Linhas({QStringLiteral("LastAll")})), Juntar(QStringList{"LastAll", "LastAll. fim"}));
}

TEST_P(nDMConexaoTransacoesTest, AnInnerStartWithAnotherMarkWarnsInInternalUseOutsideTestMode) {
    // The warning is meant for internal use only, so that mode has to be on for the box to appear.
    bancoteste::LigarUsoInterno();
    TScriptedInteraction Script;
    // Exactly one box is scripted for the four starts below.
    Script.ExpectMessage(QStringLiteral("Este processo apresentou uma falha no controle de transações. \r\n"
                                        "Informações do mesmo podem não ser gravadas corretamente.\r\n"
                                        "Contate o Suporte\r\nStack: \r\n"));
    rtl::TInteractionGuard Guarda(Script);
    DM().StartTransaction(1, true);
    DM().StartTransaction(1, true);   // same mark: no box
    DM().StartTransaction(1, false);  // the box, with the stack
    // The mark differs from the outer one here as well; only test mode keeps the box away.
    nUtil::DefinirModoTeste(true);
    DM().StartTransaction(1, false);  // test mode: none
    nUtil::DefinirModoTeste(false);
    DM().CommitAll(1);
    EXPECT_EQ(Script.Verify(), QString());
    ASSERT_EQ(Script.Records().size(), 1u);
    EXPECT_TRUE(Script.Records().front().Text.contains(QStringLiteral("StartTransaction"))) << "the call stack";
    bancoteste::RestaurarModos();
}

// The interval between two runs is 30 s, measured on a 32-bit tick. At +20 s nothing runs. At +45
// s the tick has wrapped to 5000, and 5000 - (2^32 - 40000) taken modulo 2^32 is 45000, so the
// second run is due. A signed or wider difference would come out negative and block it.
TEST_P(nDMConexaoTransacoesTest, TheFirebirdCommitRunsLastAllAtMostEvery30SecondsAcrossTheTickWrap) {
    DM().LastAllAoComitar = true;
    Agora = (UInt64(1) << 32) - 40000;  // the 32-bit tick wraps 40 s from now
    const auto Ciclo = [&] {
        DM().StartTransaction(1);
        DM().Commit(1);
        // A running total since the start of the test, not the runs of this cycle.
        return static_cast<int>(Linhas({QStringLiteral("LastAll. fim")}).size());
    };
    // On PostgreSQL the commit never triggers LastAll, so the expected total stays 0 at each step.
    const int Esperado = Banco.PostgreSQL() ? 0 : 1;
    EXPECT_EQ(Ciclo(), Esperado);
    Agora += 20000;
    EXPECT_EQ(Ciclo(), Esperado);
    Agora += 25000;  // 45 s after the first, past the wrap
    EXPECT_EQ(Ciclo(), 2 * Esperado);
}

// --- Forced commits ---------------------------------------------------------------------------------

TEST_P(nDMConexaoTransacoesTest, TempoCTMilSegIsReadOnceNullIsZeroAndAFailingReadGivesTenSeconds) {
    // No OPCAOSISTEMA: the failing read leaves the open transaction usable (PostgreSQL aborts a
    // transaction on any error).
    DM().StartTransaction(1);
    Inserir(10);
    EXPECT_EQ(DM().PegarTempoCTMilSeg(), 10000);
    // Succeeds only if the failed read did not abort the transaction. Both rows are then
    // committed: 6 + 2 = 8.
    Inserir(11);
    DM().Commit(1);
    EXPECT_EQ(Gravadas(), 8);
    Banco.CriarOpcoes(QStringLiteral("5"));
    EXPECT_EQ(DM().PegarTempoCTMilSeg(), 10000);  // cached
    // The value is cached per module, so each case needs a module of its own. A null counts as 0
    // and not as the ten seconds of a failed read.
    for (const auto& [Valor, Esperado] : {std::pair{QStringLiteral("null"), 0}, std::pair{QStringLiteral("0"), 0},
                                          std::pair{QStringLiteral("60000"), 60000}}) {
        moduloteste::TBancoModulo Outro(GetParam(), {});
        Outro.CriarOpcoes(Valor);
        Outro.DM->StartTransaction(1);
        EXPECT_EQ(Outro.DM->PegarTempoCTMilSeg(), Esperado) << Valor.toStdString();
        Outro.DM->Commit(1);
    }
}

// A forced commit writes the work so far and starts again at the same nesting level, so a long
// unit of work saves in steps. Here the period is 60000 ms.
TEST_P(nDMConexaoTransacoesTest, ForcedCommitsByTimeCommitOncePerPeriodAndWaitForPendingDatasets) {
    Banco.CriarOpcoes(QStringLiteral("60000"));
    DM().StartTransaction(1);
    Inserir(10);
    // The first call commits without waiting for a period to pass. The count stays at 1 and the
    // new transaction is read-write, so the caller goes on inserting without noticing the change.
    DM().ForceCommitStartTransactionPorTempo(1);
    EXPECT_EQ(Gravadas(), 7);
    EXPECT_EQ(DM().TransactionCount(), 1);
    EXPECT_TRUE(DM().nSQLConnection->InTransaction());
    EXPECT_FALSE(DM().nSQLConnection->TxOptions()->ReadOnly);
    EXPECT_EQ(Pausas, QList<Cardinal>{100});
    EXPECT_EQ(Juntar(Linhas({QStringLiteral("ForceCommit")})), Juntar(QStringList{QStringLiteral("ForceCommitStartTransaction")}));
    static const QRegularExpression Resumo(
        QStringLiteral(R"(^T\. 00001 \d\d:\d\d:\d\d,[0-9.#]+ 0000000321 ForceCommitStartTransaction$)"));
    EXPECT_EQ(bancoteste::Sumario().filter(Resumo).size(), 1);

    Inserir(11);
    // 59 s is short of the 60 s period: row 11 remains uncommitted.
    Agora += 59000;
    DM().ForceCommitStartTransactionPorTempo(1);
    EXPECT_EQ(Gravadas(), 7);

    // A minute on, a table module with rows to come holds the commit back and is fetched.
    TnDMClientDataSet& M = Modulo(2);
    // Now 61 s have passed and time no longer holds the commit back; the module's unread rows do.
    // The call fetches them, logs the dataset and leaves the commit to a later call.
    Agora += 2000;
    DM().ForceCommitStartTransactionPorTempo(1);
    EXPECT_EQ(Gravadas(), 7);
    EXPECT_TRUE(M.nClientDataSet->ProviderEOF());
    QStringList Pendentes = Linhas({QStringLiteral("DatasetPendente")});
    ASSERT_EQ(Pendentes.size(), 1);
    EXPECT_EQ(Pendentes.first(), QStringLiteral("DatasetPendente not ProviderEOF ") + M.nSQLDataSet->CommandText());
    // A full period more, so the commit is due whether or not the call held back above restarted
    // the count. Row 11 arrives: 7 + 1 = 8.
    Agora += 61000;
    DM().ForceCommitStartTransactionPorTempo(1);
    EXPECT_EQ(Gravadas(), 8);
    DM().Commit(1);

    // Nothing in a read-only or an unmarked transaction, nor with TEMPOCTMILSEG 0.
    for (const bool SomenteLeitura : {true, false}) {
        // Second argument the mark, third read-only. The first pass is marked but read-only, the
        // second read-write but unmarked, so each one fails a single condition.
        DM().StartTransaction(1, SomenteLeitura, SomenteLeitura);
        Agora += 61000;
        DM().ForceCommitStartTransaction(1);
        DM().RollBack(1);
    }
    // Still the two forced commits from above; the loop added none.
    EXPECT_EQ(Linhas({QStringLiteral("ForceCommit")}).size(), 2);
}

TEST_P(nDMConexaoTransacoesTest, DatasetPendenteCountsOpenDatasetsByBlockReadSize) {
    DM().nSQLConnection->Open();
    TnSQLDataSet Solto;
    Solto.SetName(QStringLiteral("Solto"));
    Solto.SetSQLConnection(DM().nSQLConnection);
    Solto.SetCommandText(Banco.Texto(QStringLiteral("select CODIGO from {s}P")));
    struct TCaso {
        Integer Bloco;
        bool Pendente;
    };
    // Size 0 and size 50 count as rows still to come, and the check closes the dataset through
    // LastAll. Size 10 does not count, and the dataset stays open.
    for (const TCaso Caso : {TCaso{0, true}, TCaso{50, true}, TCaso{10, false}}) {
        Solto.SetBlockReadSize(Caso.Bloco);
        Solto.Open();
        EXPECT_EQ(DM().DatasetPendente(), Caso.Pendente) << Caso.Bloco;
        EXPECT_EQ(Solto.Active(), !Caso.Pendente) << Caso.Bloco;  // LastAll closed it
        // Needed for size 10, the case left open: the next block size or check must start from a
        // closed dataset.
        Solto.Close();
    }
    EXPECT_FALSE(DM().DatasetPendente());  // closed datasets hold no rows
    const QString SQL = Solto.CommandText();
    EXPECT_EQ(Juntar(Linhas({QStringLiteral("DatasetPendente")})), Juntar(QStringList{QStringLiteral("DatasetPendente, BlockReadSize:  0 ") + SQL,
                           QStringLiteral("DatasetPendente, BlockReadSize:  50 ") + SQL}));
    static const QRegularExpression Resumo(QStringLiteral(R"(^T\. 00001  0000000321 (.*)$)"));
    QStringList Textos;
    // The same two events as in the general log, but the summary writes one space after the colon
    // where the general log writes two.
    for (const QString& L : bancoteste::Sumario()) {
        const auto Achado = Resumo.match(L);
        if (Achado.hasMatch() && Achado.captured(1).startsWith(QStringLiteral("DatasetPendente"))) {
            Textos << Achado.captured(1);
        }
    }
    EXPECT_EQ(Juntar(Textos), Juntar(QStringList{QStringLiteral("DatasetPendente, BlockReadSize: 0 ") + SQL,
                                   QStringLiteral("DatasetPendente, BlockReadSize: 50 ") + SQL}));
}

// The progress display of LastAll, as the UI's frame would take it.
class TProgressoTeste : public nUtil::InProgressoSimples {
public:
    // Events go to a list outside the object, because LastAll destroys the display before the test
    // can look at it.
    explicit TProgressoTeste(QStringList& AEventos) : Eventos(AEventos) {}
    // The "fim" entry proves that LastAll released the display.
    ~TProgressoTeste() override { Eventos << QStringLiteral("fim"); }
    void ConfigurarTotal(Integer AMinimo, Integer AMaximo) override {
        Eventos << QStringLiteral("total %1..%2").arg(AMinimo).arg(AMaximo);
    }
    void SetTextoTotal(const QString& ATexto) override { Eventos << ATexto; }
    void Mostrar(const QString& ATexto) override { Eventos << QStringLiteral("mostrar ") + ATexto; }
    void IncTotal() override { Eventos << QStringLiteral("+"); }
    QStringList& Eventos;
};
// At namespace scope so that the capture-free factory lambda can reach it. It lasts across both
// database runs, hence the clear at the start of the test.
QStringList EventosProgresso;

TEST_P(nDMConexaoTransacoesTest, LastAllShowsItsProgressOutsideTestModeWhenAsked) {
    nUtil::GanchoCriarProgresso.Definir(
        [](TComponent*) -> std::unique_ptr<nUtil::InProgressoSimples> { return std::make_unique<TProgressoTeste>(EventosProgresso); });
    EventosProgresso.clear();
    Modulo(2).SetName(QStringLiteral("DMP"));
    DM().LastAll(true);  // the module is in test mode
    DM().ModoTeste = false;
    // Test mode is off now but no progress is asked for. Either condition alone is enough to show
    // nothing.
    DM().LastAll(false);
    EXPECT_TRUE(EventosProgresso.isEmpty());
    // The first module was fetched to its end by the calls above. A new one with rows to come
    // gives the display something to report.
    Modulos.clear();
    Modulo(2);
    DM().LastAll(true);
    nUtil::GanchoCriarProgresso.Limpar();
    // One table module makes the range 0..1. Its SQL dataset is named first, then the caption, and
    // the step is counted after the fetch.
    EXPECT_EQ(Juntar(EventosProgresso), Juntar(QStringList{"total 0..1", "Carregando: nSQLDataSet...", "Carregando: Produtos...",
                                             "mostrar Carregando: Produtos...", "+", "fim"}));
}

// --- Idle-connection control -----------------------------------------------------------------------

TEST_P(nDMConexaoTransacoesTest, ControleConexaoNestsSuspensionsAndTheLastResumeArmsTheTimer) {
    TnUtilMessageEvento* Mensagens = nUtilMessageEvento_U::PegarUtilMessageEvento();
    DM().ControleConexao(false);
    DM().ControleConexao(false);
    DM().ControleConexao(true);
    EXPECT_EQ(DM().ContadorControleConexao, 1);
    EXPECT_EQ(DM().TimerControleConexao, nullptr);
    EXPECT_FALSE(Mensagens->TemMessageEvento(QStringLiteral("TnDMConexao")));
    DM().ControleConexao(true);
    ASSERT_NE(DM().TimerControleConexao, nullptr);
    EXPECT_EQ(DM().TimerControleConexao->Name(), QStringLiteral("nDMConexaoControleConexaoTimer"));
    EXPECT_EQ(DM().TimerControleConexao->Owner(), &DM());
    EXPECT_EQ(DM().TimerControleConexao->Interval(), 5000u);
    EXPECT_TRUE(DM().TimerControleConexao->Enabled());
    EXPECT_FALSE(DM().TimerControleConexao->PodeDesabilitar());
    EXPECT_EQ(DM().InicioControleConexao, Cardinal(Agora));
    EXPECT_TRUE(Mensagens->TemMessageEvento(QStringLiteral("TnDMConexao")));
    EXPECT_EQ(Juntar(Linhas({QStringLiteral("ControleConexao")})),
              Juntar({"ControleConexaoFalse", "ControleConexaoFalse", "ControleConexaoTrue", "ControleConexaoTrue"}));

    // A suspension frees the timer (run mode 7: disables it) and removes the handler.
    DM().ControleConexao(false);
    EXPECT_EQ(DM().TimerControleConexao, nullptr);
    EXPECT_FALSE(Mensagens->TemMessageEvento(QStringLiteral("TnDMConexao")));
    EXPECT_TRUE(DM().nSQLConnection->KeepConnection);
    DM().ControleConexao(true);
    nUtil::DefinirModoExecucao(nUtil::TModoExecucao::ModoExecucao7, true);
    // Held to show that run mode 7 keeps this same object through a suspension and a resume, where
    // the other modes free it and create a new one.
    TnTimer* Timer = DM().TimerControleConexao;
    DM().ControleConexao(false);
    EXPECT_EQ(DM().TimerControleConexao, Timer);
    EXPECT_FALSE(Timer->Enabled());
    Agora += 1000;
    DM().ControleConexao(true);
    EXPECT_TRUE(Timer->Enabled());
    EXPECT_EQ(DM().InicioControleConexao, Cardinal(Agora));
    nUtil::ReiniciarModos();

    // Product 3 waits a minute; SemControleConexao and a connection that must stay do nothing.
    {
        rtl::SetParams({QStringLiteral("/Produto:Produto03")});
        nUtil::ReiniciarProduto();
        moduloteste::TBancoModulo Outro(GetParam(), {});
        Outro.DM->ControleConexao(true);
        ASSERT_NE(Outro.DM->TimerControleConexao, nullptr);
        EXPECT_EQ(Outro.DM->TimerControleConexao->Interval(), 60000u);
        rtl::ResetParams();
        nUtil::ReiniciarProduto();
        Outro.DM->ControleConexao(false);
        Outro.DM->SemControleConexao = true;
        Outro.DM->ControleConexao(true);
        EXPECT_EQ(Outro.DM->TimerControleConexao, nullptr);
        // The resume made at count 0 left it at 0, not -1, so one suspension gives 1. With
        // SemControleConexao set the next resume is ignored and the 1 remains.
        EXPECT_EQ(Outro.DM->ContadorControleConexao, 1);
    }
    DM().nSQLConnection->Open();  // the kind is the connected one's
    Marcador(QStringLiteral("nao.desconectar"));
    DM().ControleConexao(false);
    // On PostgreSQL the marker makes the connection one that must stay, so the suspension is not
    // even counted. Firebird counts it.
    EXPECT_EQ(DM().ContadorControleConexao, Banco.PostgreSQL() ? 0 : 1);
}

TEST_P(nDMConexaoTransacoesTest, TheIdleTickClosesAnIdleConnectionOnlyAndTheNextOpenReconnectsAndReArms) {
    DM().ControleConexao(true);
    TnTimer* Timer = DM().TimerControleConexao;
    ASSERT_NE(Timer, nullptr);

    // A block-reading dataset: only the log line.
    TnSQLDataSet Bloco;
    Bloco.SetName(QStringLiteral("Bloco"));
    Bloco.SetSQLConnection(DM().nSQLConnection);
    // A block size of 10 is the one DatasetPendente lets pass, so LastAll does not close this
    // dataset and the tick has to leave the connection alone.
    Bloco.SetBlockReadSize(10);
    Bloco.SetCommandText(Banco.Texto(QStringLiteral("select CODIGO from {s}P")));
    Bloco.Open();
    // The tests call the tick by hand instead of waiting for the timer's interval.
    DM().DoTimerControleConexao(Timer);
    EXPECT_TRUE(Bloco.Active());
    EXPECT_TRUE(DM().nSQLConnection->Connected());
    EXPECT_TRUE(Timer->Enabled());
    EXPECT_EQ(Juntar(Linhas({QStringLiteral("TnDMConexao.DoTimer")})),
              Juntar({"TnDMConexao.DoTimerControleConexao INICIO",
                      "TnDMConexao.DoTimerControleConexao não Pode Bloco\r\n" + Bloco.CommandText()}));
    Bloco.Close();
    Bloco.SetSQLConnection(nullptr);

    // A unit of work of the module is never committed by the tick.
    DM().StartTransaction(1);
    Inserir(10);
    Agora += 5000;
    DM().DoTimerControleConexao(Timer);
    EXPECT_TRUE(DM().nSQLConnection->InTransaction());
    EXPECT_EQ(DM().TransactionCount(), 1);
    EXPECT_EQ(Gravadas(), 6);
    // A tick that finds a unit of work open starts the idle time again from now and keeps the
    // timer running.
    EXPECT_EQ(DM().InicioControleConexao, Cardinal(Agora));
    EXPECT_TRUE(Timer->Enabled());
    DM().Commit(1);
    EXPECT_EQ(Gravadas(), 7);

    // One opened outside the counter is committed.
    DM().nSQLConnection->StartTransaction();
    Inserir(11);
    DM().DoTimerControleConexao(Timer);
    EXPECT_FALSE(DM().nSQLConnection->InTransaction());
    // A tick that had something to commit stops there; closing is left to a later tick that finds
    // nothing open.
    EXPECT_TRUE(DM().nSQLConnection->Connected());
    EXPECT_EQ(Gravadas(), 8);

    // Nothing in the way: closed; the next open reconnects and re-arms the timer.
    TnDMClientDataSet& M = Modulo(2);
    DM().DoTimerControleConexao(Timer);
    EXPECT_FALSE(DM().nSQLConnection->Connected());
    EXPECT_FALSE(DM().nSQLConnection->KeepConnection);
    EXPECT_FALSE(Timer->Enabled());
    // The module had 2 of the 8 rows loaded; the other 6 came in before the connection went down,
    // so the user's data stays complete while offline.
    EXPECT_EQ(M.nClientDataSet->RecordCount(), 8);  // fetched before the close
    EXPECT_EQ(Linhas({QStringLiteral("TnDMConexao.DoTimerControleConexao FIM")}).last(),
              QStringLiteral("TnDMConexao.DoTimerControleConexao FIM desconectado"));
    // Moves the clock so that the start tick checked below can only come from the reconnect.
    Agora += 7000;
    TnSQLDataSet Depois;
    Depois.SetSQLConnection(DM().nSQLConnection);
    Depois.SetCommandText(Banco.Texto(QStringLiteral("select count(*) from {s}P")));
    // An ordinary Open is enough to bring the connection back. It also restores KeepConnection and
    // starts the timer, so the idle control goes on without another call to ControleConexao.
    Depois.Open();
    EXPECT_EQ(Depois.Fields()->Fields(0)->AsInteger(), 8);
    EXPECT_TRUE(DM().nSQLConnection->Connected());
    EXPECT_TRUE(DM().nSQLConnection->KeepConnection);
    EXPECT_TRUE(Timer->Enabled());
    EXPECT_EQ(DM().InicioControleConexao, Cardinal(Agora));
}

TEST_P(nDMConexaoTransacoesTest, UserInputReArmsAtMostEveryTenSecondsAndFiveMinutesOfItForceTheCheck) {
    DM().nSQLConnection->Open();
    DM().ControleConexao(true);
    const Cardinal Armado = DM().InicioControleConexao;
    // sendEvent delivers before it returns, so the fields can be checked right after the key
    // press.
    const auto Tecla = [] {
        QEvent Evento(QEvent::KeyPress);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &Evento);
    };
    // Exactly 10 s is still too soon: input re-arms only when more than that has passed. The extra
    // second added below makes the next key press count.
    Agora += 10000;
    Tecla();
    EXPECT_EQ(DM().InicioControleConexao, Armado);
    QEvent Movimento(QEvent::MouseMove);  // not an input the control hears
    Agora += 1000;
    QCoreApplication::sendEvent(QCoreApplication::instance(), &Movimento);
    EXPECT_EQ(DM().InicioControleConexao, Armado);
    QEvent Desativa(QEvent::ApplicationDeactivate);  // heard, but no input
    QCoreApplication::sendEvent(QCoreApplication::instance(), &Desativa);
    EXPECT_EQ(DM().InicioControleConexao, Armado);
    Tecla();
    EXPECT_EQ(DM().InicioControleConexao, Cardinal(Agora));
    // Input also moves this tick forward.
    EXPECT_EQ(DM().UltimoLastAll, Cardinal(Agora));
    EXPECT_TRUE(DM().TimerControleConexao->Enabled());

    // Typing for five minutes without an idle tick runs the check once.
    for (int I = 0; I < 40; ++I) {
        Agora += 11000;
        Tecla();
    }
    EXPECT_EQ(Juntar(Linhas({QStringLiteral("Forcado"), QStringLiteral("TnDMConexao.DoTimerControleConexao FIM")})),
              Juntar({"Forcado LastAll inicio", "TnDMConexao.DoTimerControleConexao FIM desconectado",
                      "Forcado LastAll fim"}));
    EXPECT_FALSE(DM().nSQLConnection->Connected());
}

// Bool() yields false and true, and NomeBanco turns each into the suffix that tells the two
// databases apart in the test names.
INSTANTIATE_TEST_SUITE_P(Bancos, nDMConexaoTransacoesTest, ::testing::Bool(), moduloteste::NomeBanco);

}  // namespace
