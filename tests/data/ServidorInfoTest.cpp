// What the system tells about the server: one-row table, server date and time, expected ODS,
// monitoring statistics and their texts, the connection information and the ini-file option,
// on embedded Firebird and PostgreSQL.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>
#include <memory>

#include "core/nTipos.h"
#include "core/nUtil/Datas.h"
#include "core/nUtil/Utilitarios.h"
#include "core/nUtilLogar.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/connection/nUtilConnectionThread_U.h"
#include "data/datasets/nDMSQLDataSet_U.h"
#include "data/util/nUtilDB/Servidor.h"
#include "core/nUtilArquivo/Ini.h"
#include "platform/classes/IniFile.h"
#include "platform/os/UserInteraction.h"
#include "tests/data/ModuloConexaoTeste.h"
#include "tests/support/TestUtil.h"

namespace {

using testutil::MessageOf;

// These tests compare the texts and figures that nUtilDB gives about a server with fixed
// expectations, with the server's own tools or with a second connection. Some set only the current
// connection kind or fill a statistics record by hand; the others build a TBancoModulo, open its
// connection and let nUtilDB work through it. The worker connection, the current kind, the logs,
// the test clock and the cached ini option are shared by the whole process. Each must therefore be
// put back or reset around a test, and pointers to local objects must be withdrawn before those
// objects die.
class ServidorInfoTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The worker outlives the test and holds on to the connection it was given, so it has to
        // let go before another test uses it.
        TnUtilConnectionThread::ConnectionThread()->RemoverConnection();
        nTipos::ResetTipoConAtual();
    }
};

TEST_F(ServidorInfoTest, OneRowTablePerKind) {
    struct TCaso {
        TTipoCon Tipo;
        const char* Tabela;
        const char* From;
    };
    // The kind alone decides, with no database open. The second text is "FROM " plus the table, or
    // wholly empty where a SELECT needs no FROM, so callers can append it as it is.
    for (const TCaso& C : {TCaso{TTipoCon::FireBird, "RDB$DATABASE", "FROM RDB$DATABASE"},
                           TCaso{TTipoCon::Oracle, "DUAL", "FROM DUAL"}, TCaso{TTipoCon::MSSQL, "", ""},
                           TCaso{TTipoCon::PostgreSQL, "", ""}}) {
        nTipos::SetTipoConAtual(C.Tipo);
        EXPECT_EQ(nUtilDB::PegarTabelaUnicaLinha(), QString::fromLatin1(C.Tabela));
        EXPECT_EQ(nUtilDB::PegarFromTabelaUnicaLinha(), QString::fromLatin1(C.From));
    }
}

TEST_F(ServidorInfoTest, ExpectedOdsOfAFirebirdServer) {
    nTipos::SetTipoConAtual(TTipoCon::FireBird);
    // The answer is the ODS expected for the version, or empty when the text already names it.
    // FIREBIRD 2.5 with ODS 11.1 gives "11.2"; with 11.2 it gives nothing. A higher ODS than
    // expected is reported too (2.0 with 11.2 gives "11.0"), and so is a missing one (2.1 without
    // ODS gives "11.1").
    const std::pair<const char*, const char*> Casos[] = {
        {"LI-V2.5.9.27139 FIREBIRD 2.5 ODS 11.2", ""},
        {"LI-V2.5.9.27139 FIREBIRD 2.5 ODS 11.1", "11.2"},
        {"LI-V3.0.11 Firebird 3.0 ODS 12.0", ""},
        // The classes hold from their version on.
        {"LI-V2.5.9.27139 FIREBIRD 2.5.9 ODS 11.2", ""},
        {"LI-V2.5.9.27139 FIREBIRD 2.5.9 ODS 11.1", "11.2"},
        {"LI-V2.1.7 FIREBIRD 2.1.7 ODS 11.1", ""},
        {"LI-V5.0.1 FIREBIRD 5.0.1 ODS 13.1", ""},
        {"LI-V2.0.7 FIREBIRD 2.0.7 ODS 11.0", ""},
        {"LI-V2.1.7 FIREBIRD 2.1", "11.1"},
        {"LI-V2.0.7 FIREBIRD 2.0 ODS 11.2", "11.0"},
        {"LI-V1.5.6 FIREBIRD 1.5 ODS 11.0", "10.1"},
        {"WI-O6.0.1 X", "WI-O6.0.1 X Interbase"},
        {"PostgreSQL 15.4", ""},
    };
    for (const auto& [Versao, Esperado] : Casos) {
        EXPECT_EQ(nUtilDB::DescreverVersaoServidor(QString::fromLatin1(Versao)), QString::fromLatin1(Esperado)) << Versao;
    }
    // The current kind counts before the text: this Firebird version with ODS 11.1 would give
    // "11.2" under the Firebird kind.
    nTipos::SetTipoConAtual(TTipoCon::PostgreSQL);
    EXPECT_EQ(nUtilDB::DescreverVersaoServidor(QStringLiteral("LI-V2.5.9 FIREBIRD 2.5 ODS 11.1")), QString());
}

TEST_F(ServidorInfoTest, ServerDateTimeThroughTheWorkerConnection) {
    for (const bool PostgreSQL : {false, true}) {
        moduloteste::TBancoModulo Banco(PostgreSQL, {});
        // A second connection: the worker takes it as its own and keeps it.
        Banco.DM->nSQLConnection->Open();
        // Declared after Banco, so it is destroyed first, while the module it was made from still
        // exists.
        std::unique_ptr<TnSQLConnection> Outra(Banco.DM->nSQLConnection->NewConnection());
        TnSQLConnection* C = Outra.get();
        C->Open();
        const TDateTime Servidor = nUtilDB::PegarDataHoraServidor(C);
        // TDateTime counts in days, so 60.0 / 86400 is one minute of allowed difference between
        // the server's clock and this one.
        EXPECT_LT(std::abs(Servidor.Value - nUtil::DataHoraAtual().Value), 60.0 / 86400) << PostgreSQL;
        EXPECT_NE(std::fmod(Servidor.Value, 1.0), 0.0);  // a time, not a date
        EXPECT_EQ(TnUtilConnectionThread::ConnectionThread()->GetReceivedConnection(), C);
        // The worker keeps the connection but has ended the transaction it used for the read.
        EXPECT_EQ(TnUtilConnectionThread::ConnectionThread()->TransactionCount(), 0);
        // Must come before Outra goes out of scope, or the worker would be left with a pointer to
        // a destroyed connection.
        TnUtilConnectionThread::ConnectionThread()->RemoverConnection();
    }
    // A connection that cannot open: the wrapped message.
    moduloteste::TBancoModulo Banco(false, {});
    TnSQLConnection* C = Banco.DM->nSQLConnection;
    // The path names no file, so the failure arises when PegarDataHoraServidor needs the
    // connection open.
    C->Params()->SetValue(QStringLiteral("Database"), testutil::TempPath(QStringLiteral("nao_existe.fdb")));
    try {
        nUtilDB::PegarDataHoraServidor(C);
        ADD_FAILURE() << "no error";
    } catch (const std::exception& E) {
        // Only the fixed opening and the start of the statement are compared, since the rest
        // depends on the server's wording.
        EXPECT_TRUE(MessageOf(E).startsWith(QStringLiteral("Erro ao carregar a data/hora do servidor!\r\nselect ")))
            << MessageOf(E).toStdString();
    }
    // The failed read must leave the transaction count balanced as well.
    EXPECT_EQ(TnUtilConnectionThread::ConnectionThread()->TransactionCount(), 0);
}

// Figures of fbstat -h (Debian's gstat) for a database file.
QString Fbstat(const QString& Arquivo) {
    const auto R = testutil::ExecutarPrograma(QStringLiteral("fbstat"), {QStringLiteral("-h"), Arquivo},
                                              QProcessEnvironment::systemEnvironment());
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    // After a failure Campo finds no match in the output and gives -1.
    EXPECT_EQ(R.Codigo, 0) << R.Erros.toStdString() << " (fbstat: firebird3.0-utils)";
    return R.Saida;
}
Int64 Campo(const QString& Saida, const QString& Nome) {
    // Takes the first run of digits after the name, so "Page size 8192" gives 8192; -1 means the
    // field is absent. Nome goes into the pattern unescaped and must hold no characters special to
    // regular expressions.
    const auto M = QRegularExpression(QStringLiteral("\\b") + Nome + QStringLiteral("\\s+(\\d+)")).match(Saida);
    return M.hasMatch() ? M.captured(1).toLongLong() : -1;
}

TEST_F(ServidorInfoTest, FirebirdStatisticsAndTheirTexts) {
    moduloteste::TBancoModulo Banco(false, {QStringLiteral("create table ITEM (N integer)")});
    TnSQLConnection* C = Banco.DM->nSQLConnection;
    C->Open();
    nUtilDB::TnEstatisticasBanco Antes;
    // Taken before the inserts, as the starting point for the work described further down.
    nUtilDB::PegarEstatisticasBanco(Antes);
    EXPECT_GT(Antes.ProximaTransacao, 0);
    EXPECT_EQ(Antes.TamanhoTotal, Antes.Paginas * Antes.TamanhoPagina);
    EXPECT_GT(Antes.DataCriacao.Value, 0);

    Banco.DM->StartTransaction(1);
    for (int I = 0; I < 100; ++I) {
        Banco.DM->ExecuteDirect(QStringLiteral("insert into ITEM values (%1)").arg(I));
    }
    Banco.DM->Commit(1);
    // Antes was filled before the 100 inserts, so finding them in the text shows that the server's
    // counters are read again here.
    const QString Trabalho = nUtilDB::DescreverEstatisticasBanco(Antes);
    EXPECT_TRUE(Trabalho.startsWith(QStringLiteral("Sweep: "))) << Trabalho.toStdString();
    EXPECT_TRUE(Trabalho.contains(QStringLiteral(" Inseridos: 100 Alterados: 0 Deletados: 0 Lido: ")))
        << Trabalho.toStdString();
    EXPECT_TRUE(Trabalho.contains(QStringLiteral(" Aguardando GC: "))) << Trabalho.toStdString();

    nUtilDB::TnEstatisticasBanco E;
    // The call fills E besides building the text; the comparison with the file header below
    // depends on that.
    const QString Situacao = nUtilDB::DescreverSituacaoBanco(E);
    EXPECT_TRUE(Situacao.startsWith(QStringLiteral("Forced-Writes: Sim\r\nTransações Sweep: "))) << Situacao.toStdString();
    // The dot separates thousands: the page has 8192 bytes.
    EXPECT_TRUE(Situacao.contains(QStringLiteral("\r\nTamanho da página de dados: 8.192 B.\r\n"))) << Situacao.toStdString();
    // The database was created by this very test, so its age is zero days.
    EXPECT_TRUE(Situacao.contains(QStringLiteral("\r\nJá fazem 0 dias que não é feito Backup/Restore.\r\n")))
        << Situacao.toStdString();

    // The page figures as the statistics tool reads them from the file's header.
    const QString Arquivo = C->Params()->Values(QStringLiteral("Database"));
    // The tool opens the database file itself, so the connection is closed first; E keeps the
    // figures already read.
    C->Close();
    const QString Cabecalho = Fbstat(Arquivo);
    EXPECT_EQ(Campo(Cabecalho, QStringLiteral("Page size")), E.TamanhoPagina) << Cabecalho.toStdString();
    // 0 in the header: the server's default cache (DefaultDbCachePages, 2048).
    const Int64 Buffers = Campo(Cabecalho, QStringLiteral("Page buffers"));
    EXPECT_EQ(Buffers == 0 ? 2048 : Buffers, E.PaginasBuffer) << Cabecalho.toStdString();
}

TEST_F(ServidorInfoTest, SituationTextWarnings) {
    // The expected dates and the age in days hold only with this fixed clock.
    nUtil::DefinirModoTeste(true);  // today is 01/02/2009
    nUtilDB::TnEstatisticasBanco E;
    E.ForcedWrites = false;
    // The sweep figure is 500 - 100 - 1 = 399, from the next and the oldest transaction; the GC
    // figure is 500 - 450 = 50, from the next and the oldest active one.
    E.ProximaTransacao = 500;
    E.TransacaoMaisAntiga = 100;
    E.AtivaMaisAntiga = 450;
    E.IntervaloSweep = 20000;
    // 2048 buffers of 8192 bytes are 16777216 bytes, printed as 16.384 KB.
    E.PaginasBuffer = 2048;
    E.TamanhoPagina = 8192;
    // 128 pages of 8192 bytes make 1 MB, so 384 pages are printed as 3 MB.
    E.Paginas = 3 * 128;
    E.TamanhoTotal = E.Paginas * E.TamanhoPagina;
    // 41 days before 01/02/2009 is 22/12/2008. That is past the 30 days the text recommends, so
    // the backup advice is expected.
    E.DataCriacao = nUtil::DataAtual().Value - 41;
    // Works from the record alone, without a connection, which is what lets the test choose every
    // figure.
    const QString Texto = nUtilDB::TextoSituacaoBanco(E);
    // The test clock is a process-wide switch; the text is already built, so it can be turned off
    // before the comparison.
    nUtil::DefinirModoTeste(false);
    EXPECT_EQ(Texto.split(QStringLiteral("\r\n")),
              (QStringList{"Forced-Writes: Não", "Transações Sweep: 399", "Transações GC: 50",
                           "Intervalo para Sweep: 20000", "Data Criação: 22/12/2008 01:01:00",
                           "Já fazem 41 dias que não é feito Backup/Restore.", "",
                           "É extremamente importante fazer backup/restore a cada 30 dias no máximo.", "",
                           "Tamanho da página de dados: 8.192 B.",
                           "Quantidade de paginas do Buffer de memória: 2.048.",
                           "Tamanho do Buffer de memória: 16.384 KB.", "",
                           "É extremamente importante configurar o servidor do firebird, pois Firebird.Conf está "
                           "com as configurações padrão.",
                           "", "Tamanho total da base de dados: 3 MB."}));
}

TEST_F(ServidorInfoTest, PostgreSqlHasNoStatistics) {
    moduloteste::TBancoModulo Banco(true, {});
    Banco.DM->nSQLConnection->Open();
    nUtilDB::TnEstatisticasBanco E;
    // A marker: it must come back as 0, which shows that the record is cleared for PostgreSQL and
    // not left with the caller's values.
    E.Inseridos = 7;
    const QString Situacao = nUtilDB::DescreverSituacaoBanco(E);
    EXPECT_EQ(E.Inseridos, 0);
    EXPECT_EQ(E.DataCriacao.Value, 0);
    // A creation date of 0 is day zero of TDateTime, 30/12/1899. Taken as a real date it would be
    // far more than 30 days old, yet neither the age line nor the advice may appear, hence the two
    // spellings checked below.
    EXPECT_TRUE(Situacao.contains(QStringLiteral("Data Criação: 30/12/1899"))) << Situacao.toStdString();
    EXPECT_FALSE(Situacao.contains(QStringLiteral("Backup/Restore"))) << Situacao.toStdString();
    EXPECT_FALSE(Situacao.contains(QStringLiteral("backup/restore"))) << Situacao.toStdString();
    // With every figure at zero the sweep count becomes 0 - 0 - 1 = -1, and the text shows it
    // unchanged.
    EXPECT_EQ(nUtilDB::DescreverEstatisticasBanco(E),
              QStringLiteral("Sweep: -1 Aguardando GC: 0 Lido sequencial: 0 Lido indexado: 0 Inseridos: 0 Alterados: 0 "
                             "Deletados: 0 Lido: ") +
                  nUtil::FormatarTamanhoBytes(0) + QStringLiteral(" Escrito: ") + nUtil::FormatarTamanhoBytes(0) +
                  QStringLiteral(" Carregado: ") + nUtil::FormatarTamanhoBytes(0) + QStringLiteral(" Marcado: ") +
                  nUtil::FormatarTamanhoBytes(0));
}

TEST_F(ServidorInfoTest, ConnectionInformationOnEmbeddedFirebird) {
    moduloteste::TBancoModulo Banco(false, {QStringLiteral("create table ITEM (N integer)")});
    TnDMConexao& DM = *Banco.DM;
    TScriptedInteraction Script;
    rtl::TInteractionGuard Guarda(Script);
    DM.nSQLConnection->Open();
    const QStringList Linhas = nUtilDB::InfoConexao().split(QStringLiteral("\r\n"));
    // ASSERT, because the fixed positions read below would otherwise run past the end of a short
    // list.
    ASSERT_GE(Linhas.size(), 9);
    EXPECT_EQ(Linhas.at(0), QStringLiteral("nSQL"));
    EXPECT_EQ(Linhas.at(1), QStringLiteral("Local de Conexão: ") + DM.nSQLConnection->GetDATABASENAME_KEY());
    EXPECT_EQ(Linhas.at(2), QStringLiteral("Usuário Banco Dados: SYSDBA"));
    EXPECT_TRUE(Linhas.at(3).startsWith(QStringLiteral("Versão Banco: LI-V3.0."))) << Linhas.at(3).toStdString();
    // The embedded database belongs to this test, and the module's connection is the one
    // attachment to it at this point.
    EXPECT_EQ(Linhas.at(4), QStringLiteral("Quant. de Usuário conectado Banco: 1"));
    EXPECT_EQ(Linhas.at(5), QStringLiteral("Conexão com Servidor: Aberta"));
    // The cursor counts vary with what the module has open, so only the shape of the line is
    // fixed.
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^Quant\. de Cursores: \d+ Abertos: \d+ Preparados: \d+$)"))
                    .match(Linhas.at(6))
                    .hasMatch())
        << Linhas.at(6).toStdString();
    EXPECT_TRUE(Linhas.at(7).startsWith(QStringLiteral("Forced-Writes: "))) << Linhas.at(7).toStdString();
    // The status line exists only while a transaction is open; the same search succeeds after
    // StartTransaction below.
    EXPECT_FALSE(Linhas.contains(QStringLiteral("Status de Transação: Aberta")));

    DM.StartTransaction(1);
    EXPECT_TRUE(nUtilDB::InfoConexao().split(QStringLiteral("\r\n")).contains(QStringLiteral("Status de Transação: Aberta")));
    DM.Commit(1);

    // An older transaction of another attachment still open: the listing of the oldest ones.
    std::unique_ptr<TnSQLConnection> Outra(DM.nSQLConnection->NewConnection());
    Outra->Open();
    Outra->StartTransaction();
    Outra->ExecuteDirect(QStringLiteral("insert into ITEM values (1)"));
    const QStringList Dentro = nUtilDB::InfoConexao().split(QStringLiteral("\r\n"));
    // Rolled back before the checks, so that an ASSERT leaving the test early does not leave this
    // transaction open.
    Outra->Rollback();
    const qsizetype Cabecalho = Dentro.indexOf(QStringLiteral("Primeira em                 | Qt | IP | Aplicativo"));
    // indexOf gives -1 when the heading is missing, and the positions computed from it below would
    // then be wrong.
    ASSERT_GE(Cabecalho, 0) << Dentro.join(u'\n').toStdString();
    EXPECT_GE(Dentro.size() - Cabecalho - 1, 1);
    // The listing closes the text, so every line after the heading is an entry: at least one, at
    // most ten.
    EXPECT_LE(Dentro.size() - Cabecalho - 1, 10);
    // The last column, Aplicativo, is empty for this embedded attachment, so the line ends at its
    // separator.
    EXPECT_TRUE(Dentro.at(Cabecalho + 1).endsWith(QStringLiteral(" | "))) << Dentro.at(Cabecalho + 1).toStdString();
    EXPECT_EQ(Script.Verify(), QString());
}

TEST_F(ServidorInfoTest, IniOptionIsReadOnceAndLoggedOnce) {
    nUtilLogar::IniciarUnidade();
    nUtilLogar::CriarLogs();
    bancoteste::LigarLogs();
    // The option is cached for the process; without this an answer from an earlier test would be
    // returned and nothing would be read or logged.
    nUtilDB::ReiniciarGuardarIniUsuarioBanco();
    moduloteste::TBancoModulo Banco(false, {QStringLiteral("create table OPCAOSISTEMA (GUARDARINIUSUARIOBANCO char(1))"),
                                            QStringLiteral("insert into OPCAOSISTEMA values ('1')")});
    auto Sql = std::make_unique<TnDMSQLDataSet>();
    // The global is a plain pointer and Sql stays the owner, so the global is set to null before
    // Sql is destroyed.
    nDMSQLDataSet_U::nDMSQLDataSet = Sql.get();
    EXPECT_TRUE(nUtilDB::GuardarIniUsuarioBanco());
    Banco.DM->StartTransaction(1);
    // The stored value turns to '0' and is committed, so a second read would give False; True
    // below can only be the cached answer.
    Banco.DM->ExecuteDirect(QStringLiteral("update OPCAOSISTEMA set GUARDARINIUSUARIOBANCO = '0'"));
    Banco.DM->Commit(1);
    EXPECT_TRUE(nUtilDB::GuardarIniUsuarioBanco());  // not read again
    nDMSQLDataSet_U::nDMSQLDataSet = nullptr;
    Sql.reset();
    // One log line for two calls: it belongs to the read, not to the question.
    EXPECT_EQ(bancoteste::Geral().count(QStringLiteral("Opção arquivos ini: Banco de dados")), 1);
}

// The option cannot be read (no OPCAOSISTEMA): False, logged as "Arquivo", so the per-program
// ini file holds the settings and what is written there reads back; the failing read inside the
// module's transaction loses none of its work.
class GuardarIniFalhaTest : public ::testing::TestWithParam<bool> {
protected:
    void TearDown() override {
        // The hook and the cached answer are global; left in place, they would make later tests
        // take their ini settings by this test's rules.
        nUtilArquivo::GanchoGuardarIniUsuarioBanco.Limpar();
        nDMSQLDataSet_U::nDMSQLDataSet = nullptr;
        nUtilDB::ReiniciarGuardarIniUsuarioBanco();
    }
};

TEST_P(GuardarIniFalhaTest, AnOptionThatCannotBeReadKeepsTheProgramsIniFile) {
    nUtilLogar::IniciarUnidade();
    nUtilLogar::CriarLogs();
    bancoteste::LigarLogs();
    nUtilDB::ReiniciarGuardarIniUsuarioBanco();
    // Only ITEM is created, so reading the option meets a missing table.
    moduloteste::TBancoModulo Banco(GetParam(), {QStringLiteral("create table {s}ITEM (N integer)")});
    TnDMConexao& DM = *Banco.DM;
    DM.nSQLConnection->Open();
    auto Sql = std::make_unique<TnDMSQLDataSet>();
    nDMSQLDataSet_U::nDMSQLDataSet = Sql.get();
    // Through this hook nUtilArquivo asks nUtilDB where settings are kept, so opening the ini file
    // below sets off the failing read.
    nUtilArquivo::GanchoGuardarIniUsuarioBanco.Definir(&nUtilDB::GuardarIniUsuarioBanco);
    TScriptedInteraction Script;
    rtl::TInteractionGuard Guarda(Script);

    // Started before the ini file is opened so that the read fails with work pending. PostgreSQL
    // refuses further statements in a transaction after an error, so the pending row survives only
    // if the failure is kept apart from it.
    DM.StartTransaction(1);
    DM.ExecuteDirect(Banco.Texto(QStringLiteral("insert into {s}ITEM values (7)")));
    QString Arquivo;
    {
        // The inner block ends this object's life before the file is opened again below, so the
        // value read there comes from disk.
        auto Ini = nUtilArquivo::AbrirIniPrograma();
        Arquivo = Ini->FileName();
        Ini->WriteString(QStringLiteral("frmTeste"), QStringLiteral("Largura"), QStringLiteral("120"));
        nUtilArquivo::GravarIni(*Ini);
    }
    DM.Commit(1);
    EXPECT_FALSE(nUtilDB::GuardarIniUsuarioBanco());
    EXPECT_EQ(QFileInfo(Arquivo).fileName(), nUtilArquivo::PegarNomeBaseIniConexao() + QStringLiteral(".ini"));
    ASSERT_TRUE(QFile::exists(Arquivo)) << Arquivo.toStdString();
    EXPECT_EQ(nUtilArquivo::AbrirIniPrograma()->ReadString(QStringLiteral("frmTeste"), QStringLiteral("Largura"),
                                                            QString()),
              QStringLiteral("120"));
    // The row inserted before the failing read is still there after the commit.
    const std::unique_ptr<TDataSet> Itens(DM.AbrirCommand(Banco.Texto(QStringLiteral("select count(*) from {s}ITEM"))));
    EXPECT_EQ(Itens->Fields()->Fields(0)->AsInteger(), 1);
    EXPECT_EQ(bancoteste::Geral().count(QStringLiteral("Opção arquivos ini: Arquivo")), 1);
    EXPECT_EQ(Script.Verify(), QString());
    // Removed so that the run for the other database starts without the file.
    QFile::remove(Arquivo);
}

// False is embedded Firebird and true is PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Bancos, GuardarIniFalhaTest, ::testing::Values(false, true), moduloteste::NomeBanco);

TEST_F(ServidorInfoTest, NewConnectionsOpenWithTheirKindsDriver) {
    const auto Pg = bancoteste::PgParams();
    // The key has the form server/port:database, for example host/5432:base.
    const QString ChavePg = Pg.Value(QStringLiteral("Server")) + u'/' + Pg.Value(QStringLiteral("Port")) + u':' +
                            Pg.Value(QStringLiteral("Database"));
    std::unique_ptr<TnSQLConnection> C(nUtilDB::CriarConexao(TTipoCon::PostgreSQL, ChavePg,
                                                             Pg.Value(QStringLiteral("User_Name")),
                                                             Pg.Value(QStringLiteral("Password"))));
    EXPECT_TRUE(C->Connected());
    EXPECT_EQ(C->TipoCon(), TTipoCon::PostgreSQL);
    EXPECT_TRUE(C->Name().startsWith(QStringLiteral("nSQLConnection")));
    // The connection comes back open and without an owner, so the caller has to delete it; the
    // unique_ptr does so here.
    EXPECT_EQ(C->Owner(), nullptr);

    // The Firebird server; an empty password fails as the server says.
    const QString Caminho = testutil::RequireEnv("TARNEX_TEST_FB_SERVER_DIR") + QStringLiteral("/criar_%1.fdb").arg(getpid());
    const QString Chave = testutil::RequireEnv("TARNEX_TEST_FB_SERVER") + u':' + Caminho;
    const QString Usuario = testutil::RequireEnv("TARNEX_TEST_FB_USER");
    // The embedded engine creates the file, then CriarConexao reaches the same file through the
    // server, with the key server:path.
    bancoteste::CriarFirebirdEmbutido(Caminho, {});
    std::unique_ptr<TnSQLConnection> F(
        nUtilDB::CriarConexao(TTipoCon::FireBird, Chave, Usuario, testutil::RequireEnv("TARNEX_TEST_FB_PASSWORD")));
    EXPECT_TRUE(F->Connected());
    EXPECT_EQ(F->TipoCon(), TTipoCon::FireBird);
    // Both connections are alive here, so their names must differ.
    EXPECT_NE(F->Name(), C->Name());
    F.reset();
    // The delete matters only if no error comes: the connection returned would then be freed, and
    // the check would still fail.
    EXPECT_ANY_THROW(delete nUtilDB::CriarConexao(TTipoCon::FireBird, Chave, Usuario, QString()));
    QFile::remove(Caminho);
}

}  // namespace
