// Catalog services on embedded Firebird and on a PostgreSQL database of the test's own: tables,
// triggers and not-null columns found by name, a trigger switched off and on, primary keys; the
// statements of the other kinds as text; the text helpers and the unit's hooks.
#include <gtest/gtest.h>

#include <QFile>
#include <memory>

#include "core/nUtil/Ganchos.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMSQLDataSet_U.h"
#include "data/util/nUtilDB.h"
#include "platform/db/FDConnection.h"
#include "platform/db/FDQuery.h"
#include "platform/db/Fields.h"
#include "tests/data/BancoCatalogoTeste.h"
#include "tests/support/TestUtil.h"

namespace {

using bancoteste::ErroDe;

// Unquoted names are stored in upper case by Firebird. TR_CLI writes 'S' into ALTERADO, so an
// inserted row tells whether the trigger was active. The key has two columns to make its order
// visible, NOME stays nullable for the not-null test, and the quoted trigger name contains a quote
// character.
const QStringList EsquemaFB = {
    QStringLiteral("create table CLIENTE (CODIGOEMPRESA integer not null, CODIGO integer not null, NOME varchar(60), "
                   "ALTERADO char(1), constraint PK_CLIENTE primary key (CODIGOEMPRESA, CODIGO))"),
    QStringLiteral("create table SEMCHAVE (ID integer)"),
    QStringLiteral("create trigger TR_CLI for CLIENTE before insert as begin new.ALTERADO = 'S'; end"),
    QStringLiteral("create trigger \"TR'Q\" for SEMCHAVE before insert as begin end"),
};
// PostgreSQL folds unquoted names to lower case, so the quoted trigger name is written in lower
// case as well, to be found by the same lookups. The function has to come before the triggers that
// execute it.
const QStringList EsquemaPG = {
    QStringLiteral("create table cliente (codigoempresa integer not null, codigo integer not null, nome varchar(60), "
                   "alterado char(1), constraint pk_cliente primary key (codigoempresa, codigo))"),
    QStringLiteral("create table semchave (id integer)"),
    QStringLiteral("create function fn_cli() returns trigger language plpgsql as $$ begin new.alterado := 'S'; "
                   "return new; end $$"),
    QStringLiteral("create trigger tr_cli before insert on cliente for each row execute function fn_cli()"),
    QStringLiteral("create trigger \"tr'q\" before insert on semchave for each row execute function fn_cli()"),
};

using bancoteste::Caixas;

// The parameter chooses the server: true for PostgreSQL, false for Firebird. gtest builds a new
// fixture for each test, so rows, trigger states and recorded statements do not carry over from
// one test to the next.
class Catalogo : public ::testing::TestWithParam<bool> {
protected:
    // Caixas lives outside the fixture and has to be emptied by hand. The trace is set after Banco
    // has been built, so the statements that created the schema are not in the lists.
    void SetUp() override {
        Caixas.clear();
        nUtil::PerguntarProc.Definir(&bancoteste::RegistrarCaixa);
        Banco.DM->nSQLConnection->SetTrace([this](const TFDTraceInfo& Info) {
            if (Info.Kind == TFDTraceKind::Execute) {
                QString Texto = Info.Text;
                if (Texto.startsWith(QStringLiteral("/**/ "))) {
                    Texto.remove(0, 5);  // PostgreSQL's dialect mark
                }
                // The text is listed before the throw below, so a statement made to fail still
                // shows up in Comandos.
                Comandos << Texto;
                // FalharEm is compared as a prefix: "ALTER TRIGGER" catches "ALTER TRIGGER TR_CLI
                // INACTIVE". While it is null, no failure is injected.
                if (FalharEm != nullptr && Texto.startsWith(QLatin1String(FalharEm))) {
                    throw Exception(QStringLiteral("falha depois do comando"));
                }
            } else if (Info.Kind == TFDTraceKind::Open) {
                // Queries go to a list of their own, so tests can count lookups without mixing
                // them with commands. Trimming lets them compare the end of the text.
                Consultas << Info.Text.trimmed();
            } else if (!Info.Automatic && Info.Kind == TFDTraceKind::StartTransaction) {
                // Only explicit transactions leave marks. Together with the statements they make
                // Comandos one ordered script, such as <start>, ALTER ..., <commit>.
                Comandos << QStringLiteral("<start>");
            } else if (!Info.Automatic && Info.Kind == TFDTraceKind::Commit) {
                Comandos << QStringLiteral("<commit>");
            } else if (!Info.Automatic && Info.Kind == TFDTraceKind::Rollback) {
                Comandos << QStringLiteral("<rollback>");
            }
        });
    }
    // The hook is global and would otherwise go on recording boxes for tests outside this fixture.
    void TearDown() override { nUtil::PerguntarProc.Limpar(); }

    bool PG() const { return GetParam(); }
    // Gives a schema name as the server's catalog returns it: CODIGOEMPRESA stays so on Firebird
    // and becomes codigoempresa on PostgreSQL.
    QString Nome(const char* N) const {
        return PG() ? QString::fromLatin1(N).toLower() : QString::fromLatin1(N);
    }
    // ALTERADO of a row inserted now on a connection of its own (null as "~").
    QString AlteradoAoInserir(int Codigo) {
        // A second connection keeps the insert out of Comandos, because the trace hangs on
        // nSQLConnection only, and out of the transactions opened by the code under test.
        TFDConnection C;
        Banco.Configurar(C);
        // The company is fixed at 1, so Codigo alone must differ between calls within a test; a
        // repeated one would break the primary key.
        C.ExecSQL(QStringLiteral("insert into CLIENTE (CODIGOEMPRESA, CODIGO, NOME) values (1, %1, 'x')").arg(Codigo));
        TFDQuery Q;
        Q.SetConnection(&C);
        Q.SQL()->SetText(QStringLiteral("select ALTERADO from CLIENTE where CODIGO = %1").arg(Codigo));
        Q.Open();
        return Q.Fields()->Fields(0)->IsNull() ? QStringLiteral("~") : Q.Fields()->Fields(0)->AsString();
    }

    // GetParam can be used in a member initialiser because gtest sets the parameter before it
    // constructs the fixture.
    bancoteste::TBancoCatalogo Banco{GetParam(), GetParam() ? EsquemaPG : EsquemaFB};
    QStringList Comandos;
    QStringList Consultas;
    const char* FalharEm = nullptr;
};

// Longer than an identifier can be on either server, so it names nothing there; it shows that a
// long name is neither cut nor turned into an error.
const QString Longo = QString(300, u'A');

// Blanks and line breaks are trimmed at the ends only: "CLIENTE\r\n" is found, while "CLI\r\nENTE"
// keeps its break and matches nothing. An empty name is simply a table that does not exist.
TEST_P(Catalogo, TablesAreFoundByTheirUpperCasedTrimmedNameAndOddNamesAreOnlyLiterals) {
    const struct {
        QString Nome;
        bool Existe;
    } Casos[] = {
        {QStringLiteral(" cliente "), true}, {QStringLiteral("SemChave"), true}, {QStringLiteral("NADA"), false},
        {QString(), false}, {QStringLiteral("CLI'ENTE"), false}, {QStringLiteral("CLIENTE\r\n"), true},
        {QStringLiteral("CLI\r\nENTE"), false}, {Longo, false},
    };
    for (const auto& Caso : Casos) {
        Consultas.clear();
        EXPECT_EQ(nUtilDB::TabelaExiste(Caso.Nome), Caso.Existe) << Caso.Nome.toStdString();
        // The list is cleared per case, so this shows one query per lookup, even for the empty
        // name.
        EXPECT_EQ(Consultas.size(), 1);
    }
    // Longo is the last case, so the last query is its own, and the literal must hold the 300
    // characters uncut.
    EXPECT_TRUE(Consultas.last().endsWith(QStringLiteral(") = '") + Longo + u'\'')) << Consultas.last().toStdString();
    // The quote is doubled inside the literal: O'X becomes 'O''X'. Which of the two catalog
    // columns is compared depends on the server.
    nUtilDB::TabelaExiste(QStringLiteral("O'X"));
    EXPECT_TRUE(Consultas.last().endsWith(QStringLiteral("UPPER(TABLE_NAME) = 'O''X'")) ||
                Consultas.last().endsWith(QStringLiteral("UPPER(RDB$RELATION_NAME) = 'O''X'")))
        << Consultas.last().toStdString();
    EXPECT_TRUE(Caixas.isEmpty());
}

TEST_P(Catalogo, AFailingTableReadPassesItsErrorAndFreesTheTemporaryModule) {
    TnSQLConnection& C = *Banco.DM->nSQLConnection;
    // The connection has to be closed first, so that the next read must connect again and then
    // meets the database name that does not exist.
    C.Close();
    C.Params()->SetValue(QStringLiteral("Database"), PG() ? QStringLiteral("nao_existe_cat")
                                                          : testutil::RequireEnv("TARNEX_TEST_FB_DIR") +
                                                                QStringLiteral("/nao_existe.fdb"));
    // An equal count after the throw shows that the dataset opened for the lookup has left the
    // connection on the error path too.
    const Integer Antes = C.DataSetCount();
    EXPECT_THROW(nUtilDB::TabelaExiste(QStringLiteral("CLIENTE")), Exception);
    EXPECT_EQ(C.DataSetCount(), Antes);
}

// PostgreSQL lookups lower-case the name, so "tr_cli" and "TR_CLI" both match there, while
// Firebird compares it as given. Trailing line breaks are not trimmed here, unlike in table names.
// A quote already doubled by the caller is doubled again and finds nothing.
TEST_P(Catalogo, TriggersAreFoundByTheNameTheKindStoresAndQuotesAreDoubled) {
    const struct {
        QString Nome;
        bool Existe;
    } Casos[] = {
        {QStringLiteral("TR_CLI"), true},   {QStringLiteral("tr_cli"), PG()},     {QStringLiteral("TR'Q"), true},
        {QStringLiteral("TR''Q"), false},   {QStringLiteral("NADA"), false},      {QString(), false},
        {QStringLiteral("TR_CLI\r\n"), false}, {Longo, false},
    };
    for (const auto& Caso : Casos) {
        // The table argument is empty in these cases and the triggers are still found, so the
        // lookup goes by the trigger name alone.
        EXPECT_EQ(nUtilDB::TriggerExiste(QString(), Caso.Nome), Caso.Existe) << Caso.Nome.toStdString();
    }
    EXPECT_TRUE(Caixas.isEmpty()) << Caixas.join(u'|').toStdString();
}

// SQLTriggerExiste builds its text from the kind passed in, so kinds without a test database can
// be checked with no connection.
TEST(CatalogoTextos, TriggerLookupsOfTheOtherKinds) {
    EXPECT_EQ(nUtilDB::SQLTriggerExiste(QStringLiteral("TR'X"), TTipoCon::MSSQL),
              QStringLiteral("select 1 from sys.objects where type = 'TR' and Name = 'TR''X'"));
    for (TTipoCon Tipo : {TTipoCon::Oracle, TTipoCon::OpenOdbc}) {
        EXPECT_EQ(nUtilDB::SQLTriggerExiste(QStringLiteral("TR_X"), Tipo),
                  QStringLiteral("select 1 from all_triggers where trigger_name = 'TR_X'"));
    }
    EXPECT_EQ(nUtilDB::SQLTriggerExiste(QStringLiteral("TR_X"), TTipoCon::PostgreSQL),
              QStringLiteral("select 1 from information_schema.triggers where trigger_name = 'tr_x'"));
}

TEST_P(Catalogo, NotNullColumnsAndAMissingColumnShownAndAborted) {
    EXPECT_TRUE(nUtilDB::CampoNaoNulo(QStringLiteral("CLIENTE"), QStringLiteral("CODIGO")));
    EXPECT_FALSE(nUtilDB::CampoNaoNulo(QStringLiteral("CLIENTE"), QStringLiteral("NOME")));
    // The last query is read below, which needs a list that is not empty; ASSERT stops the test
    // here instead.
    ASSERT_FALSE(Consultas.isEmpty());
    // PostgreSQL gets both names in lower case, Firebird as they were passed. The trailing "order
    // by " pins the end of the condition, so nothing may stand between it and the sort.
    const QString Condicao = QStringLiteral(" and tabfld.TABLE_NAME = 'cliente' and tabfld.COLUMN_NAME = 'nome' order by ");
    const QString CondicaoFB =
        QStringLiteral(" and tabfld.RDB$RELATION_NAME = 'CLIENTE' and tabfld.RDB$FIELD_NAME = 'NOME' order by ");
    EXPECT_TRUE(Consultas.last().contains(PG() ? Condicao : CondicaoFB)) << Consultas.last().toStdString();
    EXPECT_TRUE(Caixas.isEmpty());

    // A missing column is not reported as nullable: the message goes through the box hook and
    // EAbort ends the call.
    EXPECT_THROW(nUtilDB::CampoNaoNulo(QStringLiteral("CLIENTE"), QStringLiteral("NADA")), EAbort);
    ASSERT_EQ(Caixas.size(), 1);
    EXPECT_TRUE(Caixas[0].contains(QStringLiteral("CampoNaoNulo: coluna não encontrada: CLIENTE.NADA")))
        << Caixas[0].toStdString();
    // Names with a quote or a line break end the same way, as a column not found, and not as an
    // SQL error. Caixas is not cleared in between, so the second box makes two.
    EXPECT_THROW(nUtilDB::CampoNaoNulo(QStringLiteral("CLI'ENTE"), QStringLiteral("CO\r\nDIGO")), EAbort);
    EXPECT_EQ(Caixas.size(), 2);
}

// The inserted rows act as the probe: 'S' while the trigger is active, null while it is off, and
// 'S' again after it is switched on.
TEST_P(Catalogo, ATriggerSwitchedOffAndOnInsideTransactionOne) {
    EXPECT_EQ(AlteradoAoInserir(1), QStringLiteral("S"));
    Comandos.clear();
    EXPECT_TRUE(nUtilDB::AtivarTrigger(QStringLiteral("CLIENTE"), QStringLiteral("TR_CLI"), false));
    EXPECT_EQ(AlteradoAoInserir(2), QStringLiteral("~"));
    EXPECT_TRUE(nUtilDB::AtivarTrigger(QStringLiteral("CLIENTE"), QStringLiteral("TR_CLI"), true));
    EXPECT_EQ(AlteradoAoInserir(3), QStringLiteral("S"));
    // Every switch has its own transaction. PostgreSQL's text names the table, as passed, and the
    // trigger in lower case; Firebird's names just the trigger. The two blanks after DISABLE
    // belong to the expected text, since the lists are compared exactly.
    const QStringList Esperados =
        PG() ? QStringList{"<start>", "ALTER TABLE CLIENTE DISABLE  TRIGGER tr_cli", "<commit>",
                           "<start>", "ALTER TABLE CLIENTE ENABLE TRIGGER tr_cli", "<commit>"}
             : QStringList{"<start>", "ALTER TRIGGER TR_CLI INACTIVE", "<commit>",
                           "<start>", "ALTER TRIGGER TR_CLI ACTIVE", "<commit>"};
    EXPECT_EQ(Comandos, Esperados);
    EXPECT_EQ(Banco.DM->TransactionCount(), 0);

    // A trigger that does not exist: nothing runs.
    Comandos.clear();
    // The result is true although nothing was switched, so callers cannot tell a missing trigger
    // from a successful switch. Not even <start> is listed: the trigger is looked for before a
    // transaction begins.
    EXPECT_TRUE(nUtilDB::AtivarTrigger(QStringLiteral("CLIENTE"), QStringLiteral("TR_NADA"), false));
    EXPECT_TRUE(nUtilDB::AtivarTrigger(QStringLiteral("CLIENTE"), Longo, false));
    EXPECT_TRUE(Comandos.isEmpty()) << Comandos.join(u'|').toStdString();
}

TEST_P(Catalogo, AFailingSwitchRollsBackAndRaises) {
    Comandos.clear();
    if (PG()) {
        // The trigger is not on that table.
        EXPECT_THROW(nUtilDB::AtivarTrigger(QStringLiteral("SEMCHAVE"), QStringLiteral("TR_CLI"), false), Exception);
    } else {
        // Firebird's statement does not mention the table, so a wrong table would not make it
        // fail; the trace throws on the statement instead.
        FalharEm = "ALTER TRIGGER";
        EXPECT_THROW(nUtilDB::AtivarTrigger(QStringLiteral("CLIENTE"), QStringLiteral("TR_CLI"), false), Exception);
        FalharEm = nullptr;
    }
    EXPECT_EQ(Comandos.first(), QStringLiteral("<start>"));
    // The failure has to end in a rollback with no transaction left open, and the insert below
    // must still find the trigger active.
    EXPECT_EQ(Comandos.last(), QStringLiteral("<rollback>"));
    EXPECT_EQ(Banco.DM->TransactionCount(), 0);
    EXPECT_EQ(AlteradoAoInserir(4), QStringLiteral("S"));
}

TEST_P(Catalogo, ATableNameThatIsNoPlainIdentifierNeverReachesTheStatement) {
    Comandos.clear();
    const QString Tabela = QStringLiteral("CLIENTE; drop table SEMCHAVE");
    if (PG()) {
        // On PostgreSQL the table name becomes part of the statement, so it is checked first. The
        // error comes before any <start>, even though the trigger itself exists. ErroDe gives the
        // exception's class and message as one text.
        EXPECT_EQ(ErroDe([&] { nUtilDB::AtivarTrigger(Tabela, QStringLiteral("TR_CLI"), false); }),
                  QStringLiteral("Exception: AtivarTrigger: nome de tabela inválido: ") + Tabela);
        EXPECT_TRUE(Comandos.isEmpty()) << Comandos.join(u'|').toStdString();
    } else {
        // Firebird's statement names the trigger only.
        EXPECT_TRUE(nUtilDB::AtivarTrigger(Tabela, QStringLiteral("TR_CLI"), false));
    }
    // SEMCHAVE still exists on both servers, so the second statement hidden in the table name did
    // not run.
    EXPECT_TRUE(nUtilDB::TabelaExiste(QStringLiteral("SEMCHAVE")));
}

// MSSQL and PostgreSQL switch through ALTER TABLE, the other kinds through ALTER TRIGGER, and only
// PostgreSQL lower-cases the trigger. "DISABLE " carries a blank of its own: it stays at the end
// on Oracle and OpenOdbc and gives two blanks before TRIGGER elsewhere.
TEST(CatalogoTextos, SwitchStatementsOfEveryKind) {
    const struct {
        TTipoCon Tipo;
        const char* Desligar;
        const char* Ligar;
    } Casos[] = {
        {TTipoCon::FireBird, "ALTER TRIGGER TR_CLI INACTIVE", "ALTER TRIGGER TR_CLI ACTIVE"},
        {TTipoCon::Oracle, "ALTER TRIGGER TR_CLI DISABLE ", "ALTER TRIGGER TR_CLI ENABLE"},
        {TTipoCon::OpenOdbc, "ALTER TRIGGER TR_CLI DISABLE ", "ALTER TRIGGER TR_CLI ENABLE"},
        {TTipoCon::MSSQL, "ALTER TABLE CLIENTE DISABLE  TRIGGER TR_CLI", "ALTER TABLE CLIENTE ENABLE TRIGGER TR_CLI"},
        {TTipoCon::PostgreSQL, "ALTER TABLE CLIENTE DISABLE  TRIGGER tr_cli", "ALTER TABLE CLIENTE ENABLE TRIGGER tr_cli"},
    };
    for (const auto& Caso : Casos) {
        EXPECT_EQ(nUtilDB::SQLAtivarTrigger("CLIENTE", "TR_CLI", false, Caso.Tipo), QLatin1String(Caso.Desligar));
        EXPECT_EQ(nUtilDB::SQLAtivarTrigger("CLIENTE", "TR_CLI", true, Caso.Tipo), QLatin1String(Caso.Ligar));
    }
}

TEST_P(Catalogo, PrimaryKeyColumnsInKeyOrder) {
    // The columns come in key order, joined by a comma and a blank, the same separator that
    // MontarWhereParams splits at. The singular function returns just the first of them.
    EXPECT_EQ(nUtilDB::PegarCamposChavePrimaria(QStringLiteral("CLIENTE")),
              PG() ? QStringLiteral("codigoempresa, codigo") : QStringLiteral("CODIGOEMPRESA, CODIGO"));
    EXPECT_EQ(nUtilDB::PegarCampoChavePrimaria(QStringLiteral("CLIENTE")), Nome("CODIGOEMPRESA"));
    Consultas.clear();
    for (const QString& Sem : {QStringLiteral("SEMCHAVE"), QStringLiteral("NADA")}) {
        EXPECT_EQ(nUtilDB::PegarCamposChavePrimaria(Sem), QString());
        EXPECT_EQ(nUtilDB::PegarCampoChavePrimaria(Sem), QString());
    }
    // Two names times two functions give four queries: a table without a key and an unknown table
    // both cost one query per call and yield an empty text.
    EXPECT_EQ(Consultas.size(), 4);
    // Texts that the name filter would read as lists, or as no filter at all, ask nothing.
    Consultas.clear();
    for (const QString& Lista : {QString(), QStringLiteral("  "), QStringLiteral("CLIENTE;SEMCHAVE"),
                                 QStringLiteral("CLIENTE.CODIGO")}) {
        EXPECT_EQ(nUtilDB::PegarCamposChavePrimaria(Lista), QString()) << Lista.toStdString();
    }
    EXPECT_TRUE(Consultas.isEmpty());
}

TEST(CatalogoSemServidor, PrimaryKeysOnOdbcAreEmptyWithoutAQuery) {
    TnDMSQLDataSet Modulo;
    // The global pointer refers to a local object, so it must be set back to null before Modulo
    // goes out of scope.
    nDMSQLDataSet_U::nDMSQLDataSet = &Modulo;
    nTipos::SetTipoConAtual(TTipoCon::OpenOdbc);
    EXPECT_EQ(nUtilDB::PegarCamposChavePrimaria(QStringLiteral("CLIENTE")), QString());
    EXPECT_EQ(nUtilDB::PegarCampoChavePrimaria(QStringLiteral("CLIENTE")), QString());
    // The connection kind is global as well; left at OpenOdbc it would change the statements of
    // later tests.
    nTipos::ResetTipoConAtual();
    nDMSQLDataSet_U::nDMSQLDataSet = nullptr;
}

// Items are split at a comma followed by a blank. "A,B" without the blank therefore counts as one
// item and gives the single condition "A,B = :A,B".
TEST(CatalogoTextos, WhereWithOneParameterPerItem) {
    const std::pair<const char*, const char*> Casos[] = {
        {"A, B", "A = :A and B = :B"},
        {"CODIGO", "CODIGO = :CODIGO"},
        {"A,B", "A,B = :A,B"},
        {"", ""},
    };
    for (const auto& [Lista, Esperado] : Casos) {
        EXPECT_EQ(nUtilDB::MontarWhereParams(QString::fromUtf8(Lista)), QString::fromUtf8(Esperado)) << Lista;
    }
}

// U+00A0 itself is kept and U+00A1 is the first character replaced. "_" stands for one character
// in a LIKE pattern, so the count matters: "ação" becomes "a__o", and a character stored as a
// surrogate pair yields one "_", not two.
TEST(CatalogoTextos, CharactersAboveNoBreakSpaceBecomeWildcards) {
    const std::pair<QString, QString> Casos[] = {
        {QStringLiteral("ação"), QStringLiteral("a__o")},
        {QStringLiteral("Ü x"), QStringLiteral("_ x")},
        {QStringLiteral("a\u00A0b~\u007F"), QStringLiteral("a\u00A0b~\u007F")},
        {QStringLiteral("a\u00A1"), QStringLiteral("a_")},
        {QStringLiteral("x\U0001F600y"), QStringLiteral("x_y")},
        {QString(), QString()},
    };
    for (const auto& [Texto, Esperado] : Casos) {
        EXPECT_EQ(nUtilDB::TrocarAcentosPorCoringa(Texto), Esperado) << Texto.toStdString();
    }
}

// The unit's start-up fills core's hooks once; its shutdown empties only the first-key hook.
TEST(CatalogoUnidade, StartUpFillsCoreHooksOnceAndShutdownClearsTheKeyHook) {
    // A real Firebird database is needed because the key lookup behind the hook queries the
    // catalog.
    bancoteste::TBancoCatalogo Banco(false, EsquemaFB);
    nUtil::GanchoExportarDataSetTexto.Limpar();
    nUtil::GanchoExportarDataSetDelimitado.Limpar();
    // Further steps rely on the count starting at 0, so no earlier test may leave the unit
    // initialised. With the hook empty, core's function returns an empty text.
    ASSERT_EQ(nUtilDB::ContagemInicializacao(), 0);
    EXPECT_EQ(nUtil::PegarCampoChavePrimaria(QStringLiteral("CLIENTE")), QString());

    nUtilDB::InicializarUnidade();
    EXPECT_EQ(nUtil::PegarCampoChavePrimaria(QStringLiteral("CLIENTE")), QStringLiteral("CODIGOEMPRESA"));
    TnClientDataSet D;
    D.FieldDefs()->Add(QStringLiteral("CODIGO"), ftInteger);
    D.FieldDefs()->Add(QStringLiteral("NOME"), ftString, 10);
    D.CreateDataSet();
    D.AppendRecord({1, QStringLiteral("Ana")});
    D.AppendRecord({2, QStringLiteral("Bia")});
    const QString Pasta = testutil::RequireEnv("TMPDIR") + u'/';
    // The same records are exported through core's hook and by a direct call; equal files show
    // that the hook leads to the same function.
    nUtil::ExportarDataSetDelimitado(&D, Pasta + QStringLiteral("gancho.txt"));
    nUtilDB::ExportarDataSetDelimitado(&D, Pasta + QStringLiteral("direto.txt"));
    nUtil::ExportarDataSetTexto(&D, Pasta + QStringLiteral("gancho_fixo.txt"), false);
    nUtilDB::ExportarDataSetTexto(&D, Pasta + QStringLiteral("direto_fixo.txt"), false);
    EXPECT_TRUE(testutil::ReadAll(Pasta + QStringLiteral("gancho.txt")).startsWith("CODIGO|NOME\r\n1|Ana"));
    EXPECT_EQ(testutil::ReadAll(Pasta + QStringLiteral("gancho.txt")),
              testutil::ReadAll(Pasta + QStringLiteral("direto.txt")));
    // Checked before the comparison, since two empty files would be equal too.
    EXPECT_FALSE(testutil::ReadAll(Pasta + QStringLiteral("gancho_fixo.txt")).isEmpty());
    EXPECT_EQ(testutil::ReadAll(Pasta + QStringLiteral("gancho_fixo.txt")),
              testutil::ReadAll(Pasta + QStringLiteral("direto_fixo.txt")));

    // A second start only counts: a hook set meanwhile stays.
    nUtil::GanchoExportarDataSetDelimitado.Definir([](TDataSet*, const QString&) {});
    // A lambda stands in for a hook set by someone else. If the second start filled the hooks
    // again, it would be replaced and Atual would no longer equal Outro.
    const auto Outro = nUtil::GanchoExportarDataSetDelimitado.Atual();
    nUtilDB::InicializarUnidade();
    EXPECT_EQ(nUtil::GanchoExportarDataSetDelimitado.Atual(), Outro);
    EXPECT_EQ(nUtilDB::ContagemInicializacao(), 2);

    // The count goes from 2 to 1 here, so the key hook stays; the next call brings it to 0 and
    // clears it. A further call leaves it at 0 rather than going negative.
    nUtilDB::FinalizarUnidade();
    EXPECT_TRUE(nUtil::GanchoPegarCampoChavePrimaria.Atribuido());
    nUtilDB::FinalizarUnidade();
    EXPECT_FALSE(nUtil::GanchoPegarCampoChavePrimaria.Atribuido());
    EXPECT_EQ(nUtil::GanchoExportarDataSetDelimitado.Atual(), Outro);
    EXPECT_EQ(nUtil::GanchoExportarDataSetTexto.Atual(), &nUtilDB::ExportarDataSetTexto);
    nUtilDB::FinalizarUnidade();  // nothing left to finalise
    EXPECT_EQ(nUtilDB::ContagemInicializacao(), 0);
    // Shutdown leaves both export hooks filled, so the test empties them itself; otherwise the
    // do-nothing lambda would stay for later tests.
    nUtil::GanchoExportarDataSetTexto.Limpar();
    nUtil::GanchoExportarDataSetDelimitado.Limpar();
}

// Names the instances by server, so a failing test ends in /Firebird or /PostgreSQL instead of /0
// or /1.
INSTANTIATE_TEST_SUITE_P(Bancos, Catalogo, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& Info) {
    return Info.param ? std::string("PostgreSQL") : std::string("Firebird");
});

}  // namespace
