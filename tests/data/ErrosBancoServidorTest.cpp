// Database error kinds and texts on the errors real servers raise: embedded Firebird 3 (files in
// TARNEX_TEST_FB_DIR) and the test environment's PostgreSQL, through the FD components.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <functional>

#include "core/nTipos.h"
#include "data/errors/nUtilException.h"
#include "data/util/nUtilDB.h"
#include "platform/classes/StringList.h"
#include "platform/db/FDConnection.h"
#include "platform/db/Provider.h"
#include "tests/data/ModuloConexaoTeste.h"
#include "tests/db/DriverTestUtil.h"
#include "tests/support/TestUtil.h"

namespace {

// Makes Firebird and PostgreSQL raise real constraint and lock errors, then checks the kind, the
// constraint name and the user text drawn from each. The fixture builds the same small tables on
// either server, Erro runs one failing statement, ErroDe hands the exception back as a value, and
// Conferir compares the results. The later tests use a connection module instead, whose catalog
// supplies what the message leaves open. The global connection type must match the server while a
// text is translated, so the fixture sets it first and resets it at the end.
std::string Txt(const QString& S) {
    return S.toStdString();
}

// The server error Body raised (a failure when it raised none or another exception).
EFDDBEngineException ErroDe(const std::function<void()>& Body) {
    // The handler for the server error stands before the general one, which would otherwise catch
    // it too.
    try {
        Body();
    } catch (const EFDDBEngineException& E) {
        // Returned by value, so the tests can examine the error after the catch block has ended.
        return E;
    } catch (const std::exception& E) {
        // A function that returns a value can't use ASSERT macros, so the failure is recorded and
        // an ekOther error lets the caller go on.
        ADD_FAILURE() << "another exception: " << testutil::MessageOf(E).toStdString();
        return EFDDBEngineException(ekOther, {}, QString());
    }
    ADD_FAILURE() << "no server error";
    return EFDDBEngineException(ekOther, {}, QString());
}

// Tables P (PK_P), T (PK_T, an unnamed unique constraint on A, UQ_T on B, the unique index IX_T
// on C) and F (FK_F_P to P) with P 1 and T 1 (1, 1, 1); names carry Sufixo on PostgreSQL.
class ErrosServidor : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        const QString Kind = QString::fromLatin1(GetParam());
        if (Kind == u"FB") {
            nTipos::SetTipoConAtual(TTipoCon::FireBird);
            const auto* Info = ::testing::UnitTest::GetInstance()->current_test_info();
            // Process number and test name give each test its own file, also when several
            // processes run at once. A parameterized name contains "/", as in
            // KeyViolationsByConstraintName/FB, which would read as a folder in the path.
            File = testutil::RequireEnv("TARNEX_TEST_FB_DIR") +
                   QStringLiteral("/erros_%1_%2.fdb")
                       .arg(getpid())
                       .arg(QString::fromLatin1(Info->name()).replace(u'/', u'_'));
            Parametros = drivertest::NewFBDatabase(File);
        } else {
            nTipos::SetTipoConAtual(TTipoCon::PostgreSQL);
            // The PostgreSQL tables go into an existing database, so the process number keeps
            // processes apart: process 4321 creates t_4321. On Firebird the suffix stays empty, as
            // the file is the test's own.
            Sufixo = QStringLiteral("_%1").arg(getpid());
            Parametros = drivertest::PGConnectionText();
        }
        Db.Params()->SetText(Parametros);
        // Clears tables an earlier run with the same process number may have left; without it the
        // create statements would fail.
        Apagar();
        // Table p and its row come before f, whose foreign key needs them. arg fills every %1 of a
        // statement, so the table and its constraints get the same suffix. The row in f is what
        // later makes the delete from p fail.
        for (const QString& SQL : {
                 QStringLiteral("create table p%1 (id integer not null, constraint pk_p%1 primary key (id))"),
                 QStringLiteral("create table t%1 (id integer not null, a integer, b integer, c integer, "
                                "constraint pk_t%1 primary key (id), unique (a), constraint uq_t%1 unique (b))"),
                 QStringLiteral("create unique index ix_t%1 on t%1 (c)"),
                 QStringLiteral("create table f%1 (id integer not null primary key, p_id integer, "
                                "constraint fk_f_p%1 foreign key (p_id) references p%1 (id))"),
                 QStringLiteral("insert into p%1 (id) values (1)"),
                 QStringLiteral("insert into t%1 (id, a, b, c) values (1, 1, 1, 1)"),
                 QStringLiteral("insert into f%1 (id, p_id) values (1, 1)"),
             })
            Db.ExecSQL(SQL.arg(Sufixo));
    }
    // The order differs by server: the Firebird file is removed after the connection lets go of
    // it, while the PostgreSQL tables can be dropped just while it is open.
    void TearDown() override {
        if (!File.isEmpty()) {
            Db.Close();
            QFile::remove(File);
        } else {
            Apagar();
            Db.Close();
        }
        nTipos::ResetTipoConAtual();
    }
    // Does nothing on Firebird, where removing the file takes the tables along.
    void Apagar() {
        if (!File.isEmpty())
            return;
        // f goes first because its foreign key would block dropping p.
        for (const char* Tabela : {"f", "t", "p"})
            Db.ExecSQL(QStringLiteral("drop table if exists %1%2").arg(QString::fromLatin1(Tabela), Sufixo));
    }
    // The name the server reports for Nome (Firebird: upper case).
    QString Nome(const char* Base) const {
        // Unquoted names are folded to upper case by Firebird and to lower case by PostgreSQL, so
        // "pk_t" becomes PK_T on one and pk_t_4321 on the other.
        const QString N = QString::fromLatin1(Base) + Sufixo;
        return File.isEmpty() ? N : N.toUpper();
    }
    EFDDBEngineException Erro(const QString& SQL) {
        return ErroDe([&] { Db.ExecSQL(SQL.arg(Sufixo)); });
    }
    // The kind, by the exception and by its message; the translated text's first part and name.
    void Conferir(const EFDDBEngineException& E, TnDBErros Tipo, const QString& ANome, const QString& Texto) {
        SCOPED_TRACE(Txt(E.Message()));
        EXPECT_EQ(nUtilException::PegarTipoErroExcecao(E), Tipo);
        // The message alone must lead to the same kind as the exception, since some callers have
        // just the text.
        EXPECT_EQ(nUtilException::PegarTipoErro(E.Message()), Tipo);
        TnDBErros Traduzido = neDesconhecido;
        QString NomeTraduzido;
        const QString Resultado = nUtilDB::TraduzirErroBanco(E.Message(), Traduzido, NomeTraduzido);
        EXPECT_EQ(Traduzido, Tipo);
        EXPECT_EQ(NomeTraduzido, ANome);
        // The translation keeps the server's message after a blank line. Where a test passes the
        // message itself as Texto, the message is expected twice, before and after that line.
        EXPECT_EQ(Resultado, Texto + QStringLiteral("\r\n\r\n") + E.Message());
    }
    // File is filled in the Firebird branch of SetUp alone, so it also tells which server is in
    // use.
    bool Firebird() const { return !File.isEmpty(); }

    QString File;
    QString Sufixo;
    QString Parametros;
    TFDConnection Db;
};

TEST_P(ErrosServidor, KeyViolationsByConstraintName) {
    // Only id is given; a, b and c stay null, and nulls don't collide in the unique keys, so the
    // primary key is the one violated.
    const EFDDBEngineException Pk = Erro(QStringLiteral("insert into t%1 (id) values (1)"));
    // The driver reports a primary key under the unique kind too; separating neKeyViolation from
    // neIndexUnico is the work of the functions Conferir calls.
    EXPECT_EQ(Pk.Kind(), ekUKViolated);
    if (Firebird()) {
        Conferir(Pk, neKeyViolation, Nome("pk_t"),
                 QStringLiteral("Violação da chave primária. Ocorreu duplicação da chave primária na tabela: ") +
                     Nome("t"));
    } else {
        // From PostgreSQL's message alone the kind is found but no name, so the server text stands
        // in place of a translation.
        Conferir(Pk, neKeyViolation, QString(), Pk.Message());
    }

    // The unnamed unique constraint (Firebird: INTEG_n) and UQ_T.
    const EFDDBEngineException Anonima = Erro(QStringLiteral("insert into t%1 (id, a) values (2, 1)"));
    // The failed insert before this one stored nothing, so id 2 is still free and b is the only
    // repeated value.
    const EFDDBEngineException Uq = Erro(QStringLiteral("insert into t%1 (id, b) values (2, 1)"));
    if (Firebird()) {
        ASSERT_TRUE(Anonima.Message().contains(QStringLiteral("\"INTEG_"))) << Txt(Anonima.Message());
        // Firebird numbers these names itself, so the expected one is cut from the message: from
        // INTEG_ up to the closing quote, as in INTEG_12.
        QString Integ = Anonima.Message().mid(Anonima.Message().indexOf(QStringLiteral("INTEG_")));
        Integ.truncate(Integ.indexOf(u'"'));
        Conferir(Anonima, neIndexUnico, Integ,
                 QStringLiteral("Violação da índice único. Ocorreu duplicação do campo ") + Integ);
        Conferir(Uq, neIndexUnico, Nome("uq_t"),
                 QStringLiteral("Violação da índice único. Ocorreu duplicação do campo ") + Nome("uq_t"));
    } else {
        Conferir(Anonima, neIndexUnico, QString(), Anonima.Message());
        Conferir(Uq, neIndexUnico, QString(), Uq.Message());
    }

    // IX_T is a plain unique index and not a constraint. Firebird words this error differently,
    // yet the kind and the name must still come out.
    const EFDDBEngineException Indice = Erro(QStringLiteral("insert into t%1 (id, c) values (2, 1)"));
    if (Firebird()) {
        EXPECT_TRUE(Indice.Message().startsWith(QStringLiteral("attempt to store duplicate value"))) << Txt(Indice.Message());
        Conferir(Indice, neIndexUnico, Nome("ix_t"),
                 QStringLiteral("Violação da índice único. Ocorreu duplicação do campo ") + Nome("ix_t"));
    } else {
        Conferir(Indice, neIndexUnico, QString(), Indice.Message());
    }
}

TEST_P(ErrosServidor, ForeignKeysOnInsertAndDelete) {
    // Row 99 doesn't exist in p, so the insert fails on the child's side; the delete fails on the
    // parent's side because f still points to row 1.
    const EFDDBEngineException Insercao = Erro(QStringLiteral("insert into f%1 (id, p_id) values (2, 99)"));
    const EFDDBEngineException Exclusao = Erro(QStringLiteral("delete from p%1"));
    // Both directions share one kind, so the two user texts can't be chosen by the kind alone.
    EXPECT_EQ(Insercao.Kind(), ekFKViolated);
    EXPECT_EQ(Exclusao.Kind(), ekFKViolated);
    if (Firebird()) {
        // Translated from the message alone, the insert text names f, the table that holds the
        // key, and not p, where the row is lacking.
        Conferir(Insercao, neFKViolation, Nome("fk_f_p"),
                 QStringLiteral("Violação da chave estrangeira (%1). Não foi possível encontrar um registro "
                                "correspondente na tabela %2")
                     .arg(Nome("fk_f_p"), Nome("f")));
        // Here the table comes first and the key second, the reverse of the insert text.
        Conferir(Exclusao, neFKViolation, Nome("fk_f_p"),
                 QStringLiteral("Não foi possível excluir/alterar o registro pois o mesmo está sendo utilizado na "
                                "tabela %1 pela chave estrangeira %2")
                     .arg(Nome("f"), Nome("fk_f_p")));
    } else {
        Conferir(Insercao, neFKViolation, QString(), Insercao.Message());
        Conferir(Exclusao, neFKViolation, QString(), Exclusao.Message());
    }
}

// A NO WAIT transaction meets a row another transaction changed.
TEST_P(ErrosServidor, LockConflictsAreRecordsChangedByAnotherUser) {
    TFDConnection Outra;
    Outra.Params()->SetText(Parametros);
    // An explicit transaction keeps the update uncommitted, so the row stays locked while Db tries
    // to change it.
    Outra.StartTransaction();
    Outra.ExecSQL(QStringLiteral("update t%1 set a = 5 where id = 1").arg(Sufixo));
    // Set before the transaction starts, as it applies to that transaction. A waiting Db would
    // hang the test: Outra is rolled back by this same thread, further down.
    Db.TxOptions()->Wait = false;
    Db.StartTransaction();
    const EFDDBEngineException E = Erro(QStringLiteral("update t%1 set a = 6 where id = 1"));
    // Both are rolled back before the checks, so the row keeps a = 1 and no lock remains when the
    // tables are dropped.
    Db.Rollback();
    Outra.Rollback();
    EXPECT_EQ(E.Kind(), ekRecordLocked) << Txt(E.Message());
    // The library has no lock kind here: a locked row counts as one not found or changed by
    // another user.
    EXPECT_EQ(nUtilException::PegarTipoErroExcecao(E), neRegistroNaoEncontrado) << Txt(E.Message());
    if (Firebird()) {
        EXPECT_TRUE(E.Message().contains(QStringLiteral("update conflicts with concurrent update"))) << Txt(E.Message());
    }
    // PostgreSQL's lock timeout (55P03) reads as Firebird's update conflict.
    Conferir(E, neRegistroNaoEncontrado, QString(), QStringLiteral("Registro não encontrado ou alterado por outro usuário."));
}

// The exception itself, and an update error wrapping it, as the reconcile of a save hands it on:
// Firebird's as its message reads, PostgreSQL's by the SQLSTATE (without the connection module
// the tables come from the quoted names of the message).
TEST_P(ErrosServidor, ExceptionsTranslateAsTheServerReportsThem) {
    const QString Pk = QStringLiteral("Violação da chave primária. Ocorreu duplicação da chave primária na tabela: ");
    const QString Unico = QStringLiteral("Violação da índice único. Ocorreu duplicação do campo ");
    // Kind is checked on both servers; Nome and Texto only on PostgreSQL, since Firebird's results
    // are compared with the translation of its message.
    const struct {
        const char* SQL;
        TnDBErros Tipo;
        QString Nome;
        QString Texto;  // PostgreSQL's
    } Casos[] = {
        {"insert into t%1 (id) values (1)", neKeyViolation, Nome("pk_t"), Pk},
        {"insert into t%1 (id, b) values (2, 1)", neIndexUnico, Nome("uq_t"), Unico + Nome("uq_t")},
        {"insert into t%1 (id, c) values (2, 1)", neIndexUnico, Nome("ix_t"), Unico + Nome("ix_t")},
        {"insert into f%1 (id, p_id) values (2, 99)", neFKViolation, Nome("fk_f_p"),
         QStringLiteral("Violação da chave estrangeira (%1). Não foi possível encontrar um registro correspondente "
                        "na tabela %2")
             .arg(Nome("fk_f_p"), Nome("p"))},
        {"delete from p%1", neFKViolation, Nome("fk_f_p"),
         QStringLiteral("Não foi possível excluir/alterar o registro pois o mesmo está sendo utilizado na tabela %1 "
                        "pela chave estrangeira %2")
             .arg(Nome("f"), Nome("fk_f_p"))},
    };
    for (const auto& Caso : Casos) {
        const EFDDBEngineException E = Erro(QString::fromLatin1(Caso.SQL));
        SCOPED_TRACE(Txt(E.Message()));
        TnDBErros TipoTexto = neDesconhecido;
        QString NomeTexto;
        // The yardstick for Firebird, where the exception must give exactly what its text gives.
        const QString PeloTexto = nUtilDB::TraduzirErroBanco(E.Message(), TipoTexto, NomeTexto);
        // The wrapper carries the same message and kind, with the server error inside it as an
        // exception pointer.
        const EUpdateError Atualizacao(E.Message(), 0, std::make_exception_ptr(E), E.Kind());
        // Both are passed as plain std::exception, so the translation has to find the server error
        // by itself, directly or inside the wrapper.
        for (const std::exception* X : {static_cast<const std::exception*>(&E),
                                        static_cast<const std::exception*>(&Atualizacao)}) {
            TnDBErros Tipo = neDesconhecido;
            QString NomeObtido;
            const QString Texto = nUtilDB::TraduzirErroBanco(*X, Tipo, NomeObtido);
            EXPECT_EQ(Tipo, Caso.Tipo);
            if (Firebird()) {
                EXPECT_EQ(Texto, PeloTexto);
                EXPECT_EQ(NomeObtido, NomeTexto);
            } else {
                // Unlike the message alone, the exception gives PostgreSQL a translated text and a
                // constraint name. For the failed insert into f that text names p, the table
                // referred to.
                EXPECT_EQ(Texto, Caso.Texto + QStringLiteral("\r\n\r\n") + E.Message());
                EXPECT_EQ(NomeObtido, Caso.Nome);
            }
        }
    }
}

// With the connection module the PostgreSQL catalog tells the primary key (also one declared
// without a name, <table>_pkey) and the tables.
TEST(ErrosServidorModulo, PostgreSQLTablesComeFromTheModulesCatalog) {
    // The first argument picks PostgreSQL; the Firebird test below passes false. The key of pai
    // has no name while its unique constraint and the foreign key do, so names made by the server
    // and declared ones are both met.
    moduloteste::TBancoModulo Banco(true, {QStringLiteral("create table {s}pai (id integer primary key, u integer, "
                                                          "constraint chave_u unique (u))"),
                                           QStringLiteral("create table {s}filho (id integer primary key, pai integer "
                                                          "constraint liga_pai references {s}pai (id))"),
                                           QStringLiteral("insert into {s}pai values (1, 1)"),
                                           QStringLiteral("insert into {s}filho values (1, 1)")});
    Banco.AbrirNoEsquema();
    // The failing statements run on a second connection, apart from the module's own.
    TFDConnection Outra;
    Banco.Configurar(Outra);
    // Checks that the server message closes the text, then returns the part before the first blank
    // line, so the expectations below need no server wording.
    const auto Texto = [&](const char* SQL, TnDBErros& Tipo, QString& Nome) {
        const EFDDBEngineException E = ErroDe([&] { Outra.ExecSQL(Banco.Texto(QString::fromLatin1(SQL))); });
        const QString T = nUtilDB::TraduzirErroBanco(E, Tipo, Nome);
        EXPECT_TRUE(T.endsWith(QStringLiteral("\r\n\r\n") + E.Message())) << Txt(T);
        return T.left(T.indexOf(QStringLiteral("\r\n\r\n")));
    };
    TnDBErros Tipo = neDesconhecido;
    QString Nome;
    // u = 2 is new, so only the id repeats.
    EXPECT_EQ(Texto("insert into {s}pai values (1, 2)", Tipo, Nome),
              QStringLiteral("Violação da chave primária. Ocorreu duplicação da chave primária na tabela: pai"));
    EXPECT_EQ(Tipo, neKeyViolation);
    // PostgreSQL made this name itself; the user text shows the table pai instead.
    EXPECT_EQ(Nome, QStringLiteral("pai_pkey"));
    // Now id 2 is new and u repeats, so the same table yields the unique text with the declared
    // name.
    EXPECT_EQ(Texto("insert into {s}pai values (2, 1)", Tipo, Nome),
              QStringLiteral("Violação da índice único. Ocorreu duplicação do campo chave_u"));
    EXPECT_EQ(Tipo, neIndexUnico);
    // No row 7 exists in pai, and the text names pai, the table where it was looked for.
    EXPECT_EQ(Texto("insert into {s}filho values (2, 7)", Tipo, Nome),
              QStringLiteral("Violação da chave estrangeira (liga_pai). Não foi possível encontrar um registro "
                             "correspondente na tabela pai"));
    // Deleting turns the roles round: the text names filho, whose row still uses the key.
    EXPECT_EQ(Texto("delete from {s}pai", Tipo, Nome),
              QStringLiteral("Não foi possível excluir/alterar o registro pois o mesmo está sendo utilizado na "
                             "tabela filho pela chave estrangeira liga_pai"));
    EXPECT_EQ(Tipo, neFKViolation);
}

// Firebird names a key declared without a name INTEG_n, a primary key as a unique constraint: the
// connection module's catalog tells them apart.
TEST(ErrosServidorModulo, AnUnnamedFirebirdPrimaryKeyReadsAsThePrimaryKey) {
    moduloteste::TBancoModulo Banco(false, {QStringLiteral("create table SEMNOME (ID integer not null primary key, "
                                                           "U integer unique)"),
                                            QStringLiteral("insert into SEMNOME values (1, 1)")});
    // Opened explicitly, because the translations below rely on the module's catalog.
    Banco.DM->nSQLConnection->Open();
    TFDConnection Outra;
    Banco.Configurar(Outra);
    // Each insert repeats one value only: (1, 2) the ID, (2, 1) the U. Just the messages are kept,
    // so the translation gets no exception to draw on.
    const QString Chave = ErroDe([&] { Outra.ExecSQL(QStringLiteral("insert into SEMNOME values (1, 2)")); }).Message();
    const QString Unica = ErroDe([&] { Outra.ExecSQL(QStringLiteral("insert into SEMNOME values (2, 1)")); }).Message();
    // Both names must be generated ones, or the test would not show that the catalog is what
    // separates the two keys.
    ASSERT_TRUE(Chave.contains(QStringLiteral("\"INTEG_"))) << Txt(Chave);
    ASSERT_TRUE(Unica.contains(QStringLiteral("\"INTEG_"))) << Txt(Unica);
    // Takes the name from INTEG_ up to the quote that closes it.
    const auto NomeInteg = [](const QString& M) {
        QString N = M.mid(M.indexOf(QStringLiteral("INTEG_")));
        return N.left(N.indexOf(u'"'));
    };
    TnDBErros Tipo = neDesconhecido;
    QString Nome;
    EXPECT_EQ(nUtilDB::TraduzirErroBanco(Chave, Tipo, Nome),
              QStringLiteral("Violação da chave primária. Ocorreu duplicação da chave primária na tabela: SEMNOME\r\n\r\n") + Chave);
    // The name handed back stays the generated one, though the text speaks of the table.
    EXPECT_EQ(Nome, NomeInteg(Chave));
    EXPECT_EQ(nUtilDB::TraduzirErroBanco(Unica, Tipo, Nome),
              QStringLiteral("Violação da índice único. Ocorreu duplicação do campo ") + NomeInteg(Unica) +
                  QStringLiteral("\r\n\r\n") + Unica);
    EXPECT_EQ(Tipo, neIndexUnico);

    // Without the module the message alone decides: the unique-index text.
    nDMConexao_U::nDMConexao = nullptr;
    // Set by hand so that the message is still read as Firebird's while the module pointer is
    // null.
    nTipos::SetTipoConAtual(TTipoCon::FireBird);
    // The same message gave the primary key text above, so the difference comes from the module.
    EXPECT_TRUE(nUtilDB::TraduzirErroBanco(Chave, Tipo, Nome).startsWith(QStringLiteral("Violação da índice único.")));
    // Put back while Banco still owns the module, so the global pointer is valid again for what
    // follows.
    nDMConexao_U::nDMConexao = Banco.DM.get();
}

// Runs each parameterized test once per server. The parameter is both the value SetUp compares
// with "FB" and the suffix of the test name, so it must be unique and fit for a name.
INSTANTIATE_TEST_SUITE_P(Servidores, ErrosServidor, ::testing::Values("FB", "PG"),
                         [](const auto& Info) { return std::string(Info.param); });

}  // namespace
