// Sequences and generators: the texts of every kind, and on embedded Firebird and PostgreSQL
// (scripts/test-env) next values, created sequences, reserved ranges, settings and the repair of
// the generators listed in RELACAOGENERATOR. On PostgreSQL the module's connection works in the
// test's own schema (search_path), so sequences of parallel processes never meet.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <latch>
#include <thread>
#include <utility>
#include <vector>

#include "core/nTipos.h"
#include "data/commands/nCorrigeGenerators_U.h"
#include "data/commands/nUtilSequence.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/connection/nUtilConnectionThread_U.h"
#include "core/nUtil/LiteraisSQL.h"
#include "platform/db/FDQuery.h"
#include "platform/db/Fields.h"
#include "tests/data/ModuloConexaoTeste.h"

namespace {

class nUtilSequenceTextoTest : public ::testing::Test {
protected:
    // The database kind is shared by the whole process, so it is reset even after a test that
    // fails midway.
    void TearDown() override { nTipos::ResetTipoConAtual(); }
};

TEST_F(nUtilSequenceTextoTest, TextsPerKind) {
    struct Caso {
        TTipoCon Tipo;
        const char* Expressao;
        const char* Tabela;
        const char* Select;
        const char* Faixa;
    };
    // "~" stands where the kind needs no table to select from. For a range, PostgreSQL and Oracle
    // return one row per value. Firebird and SQL Server move the sequence once and return the last
    // value: from 100, a range of 5 returns 105 for 101 to 105.
    const Caso Casos[] = {
        {TTipoCon::FireBird, "GEN_ID(SEQ_X, 1)", "RDB$DATABASE", "GEN_ID(SEQ_X, 1)",
         "SELECT GEN_ID(SEQ_X, 5) GEN FROM RDB$DATABASE"},
        {TTipoCon::PostgreSQL, "NEXTVAL('seq_x')", "~", "NEXTVAL( 'seq_x' )",
         "SELECT NEXTVAL('SEQ_X') GEN FROM GENERATE_SERIES(1, 5)"},
        {TTipoCon::Oracle, "SEQ_X.NEXTVAL", "DUAL", "SEQ_X.NEXTVAL",
         "SELECT SEQ_X.NEXTVAL GEN FROM DUAL CONNECT BY LEVEL <= 5"},
        {TTipoCon::MSSQL, "NEXT VALUE FOR SEQ_X", "~", "NEXT VALUE FOR SEQ_X",
         "DECLARE @GENFIRST sql_variant, @GENLAST sql_variant; EXEC sp_sequence_get_range @sequence_name = 'SEQ_X', "
         "@range_size = 5, @range_first_value = @GENFIRST OUTPUT, @range_last_value = @GENLAST OUTPUT SELECT "
         "@GENLAST GEN"},
    };
    for (const Caso& C : Casos) {
        nTipos::SetTipoConAtual(C.Tipo);
        EXPECT_EQ(nUtilSequence::ExpressaoProximoValor(QStringLiteral("SEQ_X")), QString::fromUtf8(C.Expressao));
        QString Tabela, Expressao;
        nUtilSequence::MontarSelectProximoValor(QStringLiteral("SEQ_X"), Tabela, Expressao);
        EXPECT_EQ(Tabela, QString::fromUtf8(C.Tabela));
        EXPECT_EQ(Expressao, QString::fromUtf8(C.Select));
        EXPECT_EQ(nUtilSequence::MontarSQLFaixa(QStringLiteral("SEQ_X"), 5), QString::fromUtf8(C.Faixa));
    }
    // This kind shares Firebird's expression for a single value but has no range statement, so
    // asking for one raises.
    nTipos::SetTipoConAtual(TTipoCon::OpenOdbc);
    EXPECT_EQ(nUtilSequence::ExpressaoProximoValor(QStringLiteral("G")), QStringLiteral("GEN_ID(G, 1)"));
    EXPECT_EQ(bancoteste::ErroDe([] { nUtilSequence::MontarSQLFaixa(QStringLiteral("G"), 1); }),
              QStringLiteral("Exception: Tipo de Conexão não Tratado!"));
}

TEST_F(nUtilSequenceTextoTest, NamesThatAreNotIdentifiersAreRefused) {
    // The name is placed directly in the SQL text, so blanks, quotes, semicolons and hyphens are
    // refused, as is an empty name. PegarProximoValor refuses with the same message, and does so
    // here without a database being open.
    for (const QString& Nome : {QString(), QStringLiteral("G; drop table T"), QStringLiteral("G'"),
                                QStringLiteral("a b"), QStringLiteral("x-y")}) {
        EXPECT_EQ(bancoteste::ErroDe([&] { nUtilSequence::ExpressaoProximoValor(Nome); }),
                  QStringLiteral("Exception: Nome de sequência inválido: ") + Nome);
        EXPECT_EQ(bancoteste::ErroDe([&] { nUtilSequence::PegarProximoValor(Nome); }),
                  QStringLiteral("Exception: Nome de sequência inválido: ") + Nome);
    }
    // "$" and "_" belong to valid names, as in Firebird's system objects.
    EXPECT_TRUE(nUtilSequence::EhIdentificador(QStringLiteral("RDB$GEN_1")));
}

// Oracle and SQL Server statements, seen through the SQL hook on a local SQLite connection that
// runs "select 1" in their place; a hook may also fail a statement.
class nUtilSequenceSemServidorTest : public ::testing::Test {
protected:
    void SetUp() override {
        Conexao.Params()->SetText(QStringLiteral("DriverID=SQLite\nDatabase=") + testutil::TempPath(QStringLiteral("seq.db")));
        Conexao.Open();
        // The statement is recorded before it can fail, so Enviados also lists the ones that
        // raised. The replacement comes last: SQLite never receives the Oracle or SQL Server text,
        // and the code under test sees a success.
        nUtil::GanchoConverterSQL.Definir([this](TDataSet*, QString& S) {
            Enviados << S;
            if (Falhar && Falhar(S)) {
                throw Exception(Erro);
            }
            S = QStringLiteral("select 1");
        });
    }
    void TearDown() override {
        // The hook captures this fixture, so it has to be removed before the fixture is destroyed.
        nUtil::ReiniciarConverterSQL();
        nTipos::ResetTipoConAtual();
    }
    TnSQLConnection Conexao;
    QStringList Enviados;
    // Empty by default, which means that no statement fails. When set, it chooses by the original
    // SQL text which ones raise with Erro as the message.
    std::function<bool(const QString&)> Falhar;
    QString Erro;
};

TEST_F(nUtilSequenceSemServidorTest, OracleAndSQLServerDropAndCreate) {
    for (TTipoCon Tipo : {TTipoCon::Oracle, TTipoCon::MSSQL}) {
        nTipos::SetTipoConAtual(Tipo);
        Enviados.clear();
        nUtilSequence::AtualizarSequence(QStringLiteral("G"), 10, &Conexao);
        // These kinds are set by dropping the sequence and creating it again, so 10 is the next
        // value they deliver, not the last one used.
        EXPECT_EQ(Enviados, (QStringList{QStringLiteral("drop sequence G"), QStringLiteral("CREATE SEQUENCE G START WITH 10")}));
    }
    EXPECT_FALSE(Conexao.InTransaction());
}

TEST_F(nUtilSequenceSemServidorTest, MissingSequenceIsCreatedAndOtherFailuresCarryTheLeadLine) {
    nTipos::SetTipoConAtual(TTipoCon::Oracle);
    bool Primeira = true;
    // Fails the first drop alone. The exchange is reached just for texts that start with "drop",
    // so a create cannot use up the single failure.
    Falhar = [&](const QString& S) { return S.startsWith(QStringLiteral("drop")) && std::exchange(Primeira, false); };
    Erro = QStringLiteral("ORA-02289: sequence does not exist");
    nUtilSequence::AtualizarSequence(QStringLiteral("G"), 5, &Conexao);
    // The failed drop is recognised as a missing sequence. It is created with default limits, then
    // the setting starts over, and this time both the drop and the create starting at 5 succeed.
    EXPECT_EQ(Enviados, (QStringList{QStringLiteral("drop sequence G"),
                                     QStringLiteral("CREATE SEQUENCE G MINVALUE 1 MAXVALUE ") + QString(28, u'9') +
                                         QStringLiteral(" INCREMENT BY 1 START WITH 1"),
                                     QStringLiteral("drop sequence G"), QStringLiteral("CREATE SEQUENCE G START WITH 5")}));

    nTipos::SetTipoConAtual(TTipoCon::MSSQL);
    Enviados.clear();
    nUtilSequence::CriarSequence(QStringLiteral("G"), &Conexao);
    // SQL Server gets no MAXVALUE, unlike the 28 nines sent to Oracle. The failure rule from above
    // is still in place but spent, so this statement passes.
    EXPECT_EQ(Enviados, QStringList{QStringLiteral("CREATE SEQUENCE G MINVALUE 1 INCREMENT BY 1 START WITH 1")});

    // A message that does not speak of a missing sequence must reach the caller under a lead line
    // naming the sequence, and the transaction must be closed on that path too.
    Falhar = [](const QString&) { return true; };
    Erro = QStringLiteral("permission denied");
    EXPECT_EQ(bancoteste::ErroDe([&] { nUtilSequence::AtualizarSequence(QStringLiteral("G"), 5, &Conexao); }),
              QStringLiteral("Exception: Erro ao atualizar sequência G\r\npermission denied"));
    EXPECT_FALSE(Conexao.InTransaction());
}

// The parameter chooses the server: true for PostgreSQL, false for Firebird. Expected values that
// depend on GetParam() mark where the two differ.
class nUtilSequenceTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        Banco.DM->nSQLConnection->Open();
        if (GetParam()) {
            // "{s}" expands to the schema prefix used in front of table names. Its last character
            // is the separator, which search_path does not accept, so it is cut off.
            QString Esquema = Banco.Texto(QStringLiteral("{s}"));
            Esquema.chop(1);
            Banco.DM->nSQLConnection->ExecuteDirect(QStringLiteral("set search_path to ") + Esquema);
        }
    }
    // The worker connection outlives the fixture. Removing it keeps the next test from working on
    // this test's database.
    void TearDown() override { TnUtilConnectionThread::ConnectionThread()->RemoverConnection(); }
    TnDMConexao& DM() { return *Banco.DM; }
    // The next value of the sequence, drawn on a connection of its own.
    Int64 Proximo(const QString& Nome) {
        // A second connection sees a new sequence once its creation is committed, so this also
        // proves that the code under test committed. Each call uses up a value, which the
        // following expectations have to count.
        TFDConnection C;
        Banco.Configurar(C);
        TFDQuery Q;
        Q.SetConnection(&C);
        // PostgreSQL stores unquoted names in lower case, Firebird in upper case, hence the
        // lower-case conversion on one side.
        Q.SQL()->SetText(GetParam() ? Banco.Texto(QStringLiteral("select nextval('{s}%1')")).arg(Nome.toLower())
                                    : QStringLiteral("select gen_id(%1, 1) from rdb$database").arg(Nome));
        Q.Open();
        return Q.Fields()->Fields(0)->AsLargeInt();
    }
    void Executar(const QString& SQL) {
        TFDConnection C;
        Banco.Configurar(C);
        C.ExecSQL(Banco.Texto(SQL));
    }

    // Company 15 has 40 as its highest key, listed before a smaller one. Company 14 has 90, which
    // must not influence the result for 15.
    moduloteste::TBancoModulo Banco{GetParam(),
                                    {QStringLiteral("create table {s}LCTOCTB (CODIGOEMPRESA integer, CHAVELCTOCTB integer)"),
                                     QStringLiteral("insert into {s}LCTOCTB values (15, 40)"),
                                     QStringLiteral("insert into {s}LCTOCTB values (15, 12)"),
                                     QStringLiteral("insert into {s}LCTOCTB values (14, 90)")}};
};

TEST_P(nUtilSequenceTest, MissingSequenceIsCreatedOnFirstUse) {
    // The sequence does not exist yet: the first call has to create it and still return 1, with no
    // error to the caller.
    EXPECT_EQ(nUtilSequence::PegarProximoValor(QStringLiteral("SEQ_X")), 1);
    EXPECT_EQ(nUtilSequence::PegarProximoValor(QStringLiteral("SEQ_X")), 2);
    EXPECT_FALSE(DM().nSQLConnection->InTransaction());
    EXPECT_EQ(Proximo(QStringLiteral("SEQ_X")), 3);
}

TEST_P(nUtilSequenceTest, RangesAreReservedOnTheWorkerConnection) {
    Executar(GetParam() ? QStringLiteral("create sequence {s}g") : QStringLiteral("create generator G"));
    // Both statements mark 100 as already used, so the next value is 101 on either server.
    Executar(GetParam() ? QStringLiteral("select setval('{s}g', 100)") : QStringLiteral("set generator G to 100"));
    const QList<Int64> Faixa = nUtilSequence::PegarFaixaValores(QStringLiteral("G"), 5, DM().nSQLConnection);
    EXPECT_EQ(Faixa, (QList<Int64>{101, 102, 103, 104, 105}));
    // A count of 0 still reserves one value. The numbering goes on at 106, and the single draw
    // below takes 107.
    EXPECT_EQ(nUtilSequence::PegarFaixaValores(QStringLiteral("G"), 0, DM().nSQLConnection), QList<Int64>{106});
    EXPECT_EQ(nUtilSequence::PegarProximoValorConexao(QStringLiteral("G"), DM().nSQLConnection), 107);
    EXPECT_EQ(TnUtilConnectionThread::ConnectionThread()->TransactionCount(), 0);

    // Reserving a range does not create a missing sequence, unlike PegarProximoValor: the error
    // reaches the caller. The counts below show that the failed call left no transaction open on
    // either connection.
    const QString Erro = bancoteste::ErroDe(
        [&] { nUtilSequence::PegarFaixaValores(QStringLiteral("NAO_HA"), 2, DM().nSQLConnection); });
    EXPECT_TRUE(Erro.contains(QStringLiteral("Erro ao carregar a sequência NAO_HA\r\n"))) << Erro.toStdString();
    EXPECT_EQ(TnUtilConnectionThread::ConnectionThread()->TransactionCount(), 0);
    EXPECT_FALSE(DM().nSQLConnection->InTransaction());
}

// A next value that comes back null (the server's null, the select rewritten on its way) is an
// error with the lead line twice; it is not taken for a missing sequence and leaves no
// transaction open.
TEST_P(nUtilSequenceTest, ANullNextValueRaisesWithoutCreatingTheSequence) {
    QString Expressao, Tabela;
    // The kind has to be the one the module uses, so that the expression built here is the very
    // text the hook will look for in the statement.
    nTipos::SetTipoConAtual(GetParam() ? TTipoCon::PostgreSQL : TTipoCon::FireBird);
    nUtilSequence::MontarSelectProximoValor(QStringLiteral("SEQ_N"), Tabela, Expressao);
    QStringList Enviados;
    nUtil::GanchoConverterSQL.Definir([&](TDataSet*, QString& SQL) {
        // Recorded before the replacement, so the original select can be checked below.
        Enviados << SQL;
        SQL.replace(Expressao, QStringLiteral("cast(null as bigint)"));
    });
    const QString Erro = bancoteste::ErroDe([] { nUtilSequence::PegarProximoValor(QStringLiteral("SEQ_N")); });
    // The hook captures local variables and would rewrite later statements too, so it is removed
    // as soon as the call is over.
    nUtil::ReiniciarConverterSQL();
    EXPECT_EQ(Erro, QStringLiteral("Exception: Erro ao buscar incremento da sequência SEQ_N\r\n"
                                   "Erro ao buscar incremento da sequência SEQ_N, sequência retornou nulo"));
    // Exactly one statement was sent: there was no create and no second attempt.
    ASSERT_EQ(Enviados.size(), 1) << Enviados.join(u'\n').toStdString();
    EXPECT_TRUE(Enviados.first().contains(Expressao)) << Enviados.first().toStdString();
    EXPECT_FALSE(DM().nSQLConnection->InTransaction());
    EXPECT_EQ(DM().TransactionCount(), 0);
    TFDConnection C;
    Banco.Configurar(C);
    // to_regclass gives null for a missing name and a comparison with null matches no row, so the
    // count is 0 instead of an error.
    EXPECT_EQ(bancoteste::Contar(C, GetParam() ? Banco.Texto(QStringLiteral("pg_class where oid = to_regclass('{s}seq_n')"))
                                                : QStringLiteral("rdb$generators where rdb$generator_name = 'SEQ_N'")),
              0);
}

// Eight threads reserving ranges on the worker connection at once: every value once, each range
// in one piece.
TEST_P(nUtilSequenceTest, RangesReservedFromEightThreadsNeverRepeatAValue) {
    Executar(GetParam() ? QStringLiteral("create sequence {s}g") : QStringLiteral("create generator G"));
    Executar(GetParam() ? QStringLiteral("select setval('{s}g', 100)") : QStringLiteral("set generator G to 100"));
    constexpr int Threads = 8;
    constexpr int Quantidade = 25;
    // Sized before the threads start and never resized. Each thread writes to its own slot, so no
    // lock is needed here.
    std::vector<QList<Int64>> Faixas(Threads);
    std::vector<QString> Erros(Threads);
    // Holds the threads until the eighth has arrived, so that the reservations overlap instead of
    // running one after another.
    std::latch Largada(Threads);
    std::vector<std::thread> Corredores;
    for (int T = 0; T < Threads; ++T) {
        // T is captured by value, since the loop goes on changing it while the threads run.
        Corredores.emplace_back([&, T] {
            Largada.arrive_and_wait();
            // An exception that left the thread function would end the whole process, so its text
            // is kept and compared after the join.
            try {
                Faixas[T] = nUtilSequence::PegarFaixaValores(QStringLiteral("G"), Quantidade, DM().nSQLConnection);
            } catch (const std::exception& E) {
                Erros[T] = testutil::MessageOf(E);
            }
        });
    }
    for (std::thread& C : Corredores)
        C.join();
    QList<Int64> Todos;
    for (int T = 0; T < Threads; ++T) {
        EXPECT_EQ(Erros[T], QString()) << T;
        ASSERT_EQ(Faixas[T].size(), Quantidade) << T;
        // Checks that a range was not interleaved with another: its 25 values must follow one
        // another without a gap.
        for (int I = 1; I < Quantidade; ++I)
            EXPECT_EQ(Faixas[T][I], Faixas[T][I - 1] + 1) << T;
        Todos << Faixas[T];
    }
    std::sort(Todos.begin(), Todos.end());
    ASSERT_EQ(Todos.size(), Threads * Quantidade);
    // Eight ranges of 25 make 200 values after the starting point of 100, so they run from 101 to
    // 300.
    EXPECT_EQ(Todos.first(), 101);
    EXPECT_EQ(Todos.last(), 100 + Threads * Quantidade);  // nothing repeated, nothing skipped
    EXPECT_EQ(TnUtilConnectionThread::ConnectionThread()->TransactionCount(), 0);
    EXPECT_FALSE(DM().nSQLConnection->InTransaction());
}

TEST_P(nUtilSequenceTest, SettingAValueFixesTheNextOne) {
    nUtilSequence::AtualizarSequence(QStringLiteral("G"), 10);  // missing: created, then set
    // PostgreSQL delivers the set value itself next, so 10. Firebird's generator holds the last
    // value used, so its next one is 11.
    EXPECT_EQ(Proximo(QStringLiteral("G")), GetParam() ? 10 : 11);
    // With 0 both servers deliver 1 next. PostgreSQL's default minimum is 1, so 0 cannot be set
    // there as the next value.
    nUtilSequence::AtualizarSequence(QStringLiteral("G"), 0);
    EXPECT_EQ(Proximo(QStringLiteral("G")), 1);
    EXPECT_FALSE(DM().nSQLConnection->InTransaction());
    if (GetParam()) {
        // A column default that uses the sequence survives the setting.
        Executar(QStringLiteral("create table {s}D (ID bigint default nextval('{s}g'), N integer)"));
        // PostgreSQL refuses to drop a sequence that a column default depends on, so the setting
        // has to change it in place. The insert without an ID then takes 50 from it.
        nUtilSequence::AtualizarSequence(QStringLiteral("G"), 50);
        Executar(QStringLiteral("insert into {s}D (N) values (1)"));
        TFDConnection C;
        Banco.Configurar(C);
        EXPECT_EQ(bancoteste::Contar(C, Banco.Texto(QStringLiteral("{s}D where ID = 50"))), 1);
    }
}

TEST_P(nUtilSequenceTest, AccountingEntryGeneratorStartsPastTheCompanysKeys) {
    // Set to the next free key 41: Firebird continues after it, the other kinds at it.
    nUtilSequence::CriarSequence(QStringLiteral("DYN_GENCHAVELCTOCTB_15"));
    EXPECT_EQ(Proximo(QStringLiteral("DYN_GENCHAVELCTOCTB_15")), GetParam() ? 41 : 42);
    nUtilSequence::CriarSequence(QStringLiteral("DYN_GENCHAVELCTOCTB_16"));
    EXPECT_EQ(Proximo(QStringLiteral("DYN_GENCHAVELCTOCTB_16")), 1);
    // The ending "X" is not a number, so no company can be read from the name and the conversion
    // error is passed on.
    EXPECT_TRUE(bancoteste::ErroDe([] { nUtilSequence::AjustarSequenciaLctoCtb(QStringLiteral("DYN_GENCHAVELCTOCTB_X")); })
                    .startsWith(QStringLiteral("EConvertError")));
    EXPECT_FALSE(DM().nSQLConnection->InTransaction());
}

TEST_P(nUtilSequenceTest, GeneratorsOfTheRelationFollowTheirColumns) {
    Executar(QStringLiteral("create table {s}RELACAOGENERATOR (NOMETABELA varchar(31), NOMEGENERATOR varchar(31), "
                            "NOMECAMPO varchar(31))"));
    Executar(QStringLiteral("create table {s}T1 (ID integer)"));
    Executar(QStringLiteral("create table {s}T2 (ID integer)"));
    Executar(QStringLiteral("insert into {s}T1 values (7)"));
    Executar(QStringLiteral("insert into {s}T1 values (3)"));
    // A row names a table, its generator and the column to follow. T1 holds 7 and 3, T2 is empty,
    // and the third row has no column and names a table that was never created.
    Executar(QStringLiteral("insert into {s}RELACAOGENERATOR values ('T1', 'G1', 'ID')"));
    Executar(QStringLiteral("insert into {s}RELACAOGENERATOR values ('T2', 'G2', 'ID')"));
    Executar(QStringLiteral("insert into {s}RELACAOGENERATOR values ('T3', 'G3', null)"));
    TnCorrigeGenerators C;
    C.Executar();
    // The highest key of T1 is 7, so 8 follows on both servers. For the empty T2 the generator
    // counts 1 as used, and the next value is 2.
    EXPECT_EQ(Proximo(QStringLiteral("G1")), 8);
    EXPECT_EQ(Proximo(QStringLiteral("G2")), 2);
    TFDConnection Con;
    Banco.Configurar(Con);
    const QString Catalogo = GetParam() ? QStringLiteral("pg_class where relkind = 'S' and relname = 'g3'")
                                        : QStringLiteral("rdb$generators where rdb$generator_name = 'G3'");
    // The row without a column is skipped: no error is raised for the missing table and no
    // generator is created.
    EXPECT_EQ(bancoteste::Contar(Con, Catalogo), 0);

    // Names read from the table go into SQL text as well, so they pass the identifier check. The
    // message quotes the refused name in full.
    Executar(QStringLiteral("insert into {s}RELACAOGENERATOR values ('T1; drop table T2', 'G1', 'ID')"));
    EXPECT_EQ(bancoteste::ErroDe([&] { C.Executar(); }),
              QStringLiteral("Exception: Nome de tabela inválido: T1; drop table T2"));
}

// Runs each parameterised test twice, with false and with true, and labels the runs by database
// name.
INSTANTIATE_TEST_SUITE_P(Bancos, nUtilSequenceTest, ::testing::Bool(), moduloteste::NomeBanco);

}  // namespace
