// A SELECT's rows copied into a new table on embedded Firebird and PostgreSQL (scripts/test-env):
// the statements run, the SELECT handed back, the global temporary form and the reconnects of
// Firebird, and the errors.
#include <gtest/gtest.h>

#include <memory>

#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/util/nUtilDB.h"
#include "platform/db/FDConnection.h"
#include "platform/db/Fields.h"
#include "platform/os/Process.h"
#include "tests/data/ModuloConexaoTeste.h"

namespace {

using bancoteste::ErroDe;

// The tests copy rows of CLIENTE into new tables with nUtilDB::MontarCreateTableDoSelect and
// compare the exact statements that reach the database. SetUp opens the connection and then hangs
// a trace on it that gathers statements and transaction marks in Comandos; a sleep handler gathers
// pauses in Pausas instead of waiting. Tests that compare Comandos clear it just before the call
// they examine, because helpers such as Sessao run statements too. Banco.Contar looks from another
// attachment and so sees committed rows, while ContarNoModulo looks through the module's own
// connection.
QStringList Cadastro() {
    QStringList C{
        QStringLiteral("create table {s}CLIENTE (CODIGO integer not null primary key, NOME varchar(60))")};
    const char* Nomes[] = {"ana", "bia", "caio", "davi", "eva", "fabio", "gil", "hugo", "iara", "jose"};
    for (int I = 0; I < 10; ++I) {
        // CODIGO runs from 1 to 10 in the alphabetical order of the names, so descending order by
        // NOME begins with code 10, "jose".
        C << QStringLiteral("insert into {s}CLIENTE values (%1, '%2')")
                 .arg(I + 1)
                 .arg(QLatin1String(Nomes[I]));
    }
    return C;
}

// The parts pick codes 1 and 2 and codes 9 and 10: four rows with no overlap. The order belongs to
// the whole union although it is written after the last part.
const QString Uniao = QStringLiteral(
    "select CODIGO, NOME from CLIENTE where CODIGO < 3 union select CODIGO, NOME from CLIENTE where CODIGO > "
    "8 "
    "order by NOME desc");

class TabelaDoSelectTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        rtl::SetSleepHandler([this](Cardinal Ms) { Pausas << Ms; });
        TnSQLConnection& C = *Banco.DM->nSQLConnection;
        C.Open();
        if (Banco.PostgreSQL()) {
            // Plain names reach the test's own schema.
            QString Esquema = Banco.Texto(QStringLiteral("{s}"));
            // The marker expands to the schema and its dot; SET search_path needs the name alone.
            Esquema.chop(1);
            C.ExecuteDirect(QStringLiteral("set search_path to ") + Esquema);
        }
        // Set after the connection is open and the search path is chosen, so the preparation stays
        // out of Comandos.
        C.SetTrace([this](const TFDTraceInfo& Info) {
            if (Info.Kind == TFDTraceKind::Execute) {
                QString Texto = Info.Text;
                if (Texto.startsWith(QStringLiteral("/**/ "))) {
                    // The mark is five characters long with its blank; without it the same
                    // expected statements serve both databases.
                    Texto.remove(0, 5);  // PostgreSQL's dialect mark
                }
                // Transactions the connection opens by itself are left out, so the marks show
                // those started explicitly.
                Comandos << Texto;
            } else if (Info.Kind == TFDTraceKind::StartTransaction && !Info.Automatic) {
                Comandos << QStringLiteral("<start>");
            } else if (Info.Kind == TFDTraceKind::Commit && !Info.Automatic) {
                Comandos << QStringLiteral("<commit>");
            } else if (Info.Kind == TFDTraceKind::Connect) {
                Comandos << QStringLiteral("<connect>");
            }
        });
    }
    // The handler holds a pointer to this fixture and must not outlive it.
    void TearDown() override { rtl::ResetSleep(); }

    QString Coluna(const char* Nome) const {
        // Unquoted names are folded to lower case by PostgreSQL and to upper case by Firebird, and
        // field names come back that way.
        return Banco.PostgreSQL() ? QString::fromLatin1(Nome).toLower() : QString::fromLatin1(Nome);
    }
    // The attachment (Firebird) or backend (PostgreSQL) of the module's connection.
    qlonglong Sessao() {
        // The number changes when the connection is closed and opened again, so comparing two of
        // them reveals a reconnect.
        TDataSet* D = nUtilDB::AbrirSQL(Banco.PostgreSQL()
                                            ? QStringLiteral("select pg_backend_pid()")
                                            : QStringLiteral("select CURRENT_CONNECTION from RDB$DATABASE"),
                                        rtl::Null());
        const qlonglong Id = D->Fields()->Fields(0)->AsLargeInt();
        nUtilDB::LiberarDataSet(D);
        return Id;
    }
    // Rows of Tabela as the module's connection sees them.
    Integer ContarNoModulo(const QString& Tabela) {
        TDataSet* D = nUtilDB::AbrirSQL(QStringLiteral("select count(*) from ") + Tabela, rtl::Null());
        const Integer N = D->Fields()->Fields(0)->AsInteger();
        nUtilDB::LiberarDataSet(D);
        return N;
    }

    // Built together with the fixture, so the table and its rows exist before SetUp opens the
    // connection.
    moduloteste::TBancoModulo Banco{GetParam(), Cadastro()};
    QStringList Comandos;
    QList<Cardinal> Pausas;
};

TEST_P(TabelaDoSelectTest, AUnionIsCopiedWithOneInsertPerPartAndASelectOverTheTableComesBack) {
    const qlonglong Antes = Sessao();
    Comandos.clear();
    const QString Resultado = nUtilDB::MontarCreateTableDoSelect(Uniao, QStringLiteral("tmp_cli"), false);
    // The table name is turned to upper case, and the order of the union moves to the SELECT over
    // the copy, since rows in a table have no order of their own.
    EXPECT_EQ(Resultado, QStringLiteral("SELECT ") + Coluna("CODIGO") + QStringLiteral(",\r\n") +
                             Coluna("NOME") + QStringLiteral(" FROM TMP_CLI ORDER BY NOME DESC"));
    // The marks differ between the databases because Firebird reconnects, so only the statements
    // are compared here.
    for (const char* Marca : {"<connect>", "<start>", "<commit>"}) {
        Comandos.removeAll(QString::fromLatin1(Marca));
    }
    // The columns come from the SELECT's fields. Between "create" and "table" there are two
    // blanks, where the words for a temporary table would stand. The second insert also has two
    // blanks: its own and the one that followed the word union.
    EXPECT_EQ(Comandos,
              (QStringList{
                  QStringLiteral("create  table TMP_CLI (") + Coluna("CODIGO") +
                      QStringLiteral(" INTEGER,\r\n") + Coluna("NOME") + QStringLiteral(" VARCHAR(60)) "),
                  QStringLiteral("insert into TMP_CLI select CODIGO, NOME from CLIENTE where CODIGO < 3 "),
                  QStringLiteral("insert into TMP_CLI  select CODIGO, NOME from CLIENTE where CODIGO > 8 "
                                 "order by NOME desc"),
              }));
    // Two rows from each part, already committed, as another connection sees them.
    EXPECT_EQ(Banco.Contar(QStringLiteral("{s}TMP_CLI")), 4);
    // Firebird reconnects before and after the creation; PostgreSQL keeps its session.
    if (Banco.PostgreSQL()) {
        EXPECT_EQ(Sessao(), Antes);
        EXPECT_TRUE(Pausas.isEmpty());
    } else {
        EXPECT_NE(Sessao(), Antes);
        // One recorded pause of 500 ms for each of the two reconnects.
        EXPECT_EQ(Pausas, (QList<Cardinal>{500, 500}));
    }

    TDataSet* D = nUtilDB::AbrirSQL(Resultado, rtl::Null());
    QStringList Nomes;
    for (D->First(); !D->Eof(); D->Next()) {
        Nomes << D->Fields()->Fields(1)->AsString();
    }
    nUtilDB::LiberarDataSet(D);
    EXPECT_EQ(Nomes, (QStringList{"jose", "iara", "bia", "ana"}));
}

TEST_P(TabelaDoSelectTest, OnlyTopLevelUnionTokensSplitAndAPositionInTheOrderGivesTheFieldName) {
    // Three things here must not split: the word inside the string, the alias REUNIAO and the
    // union within parentheses. Only UNION ALL separates parts, and "order by 2" means the second
    // field, REUNIAO.
    const QString SQL = QStringLiteral(
        "select CODIGO, NOME as REUNIAO from CLIENTE where NOME <> 'reunião' and CODIGO in "
        "(select CODIGO from CLIENTE where CODIGO = 1 union select CODIGO from CLIENTE where CODIGO = 2) "
        "UNION ALL select CODIGO, NOME from CLIENTE where CODIGO = 5 order by 2");
    Comandos.clear();
    const QString Resultado = nUtilDB::MontarCreateTableDoSelect(SQL, QStringLiteral("TMP_R"), false);
    EXPECT_TRUE(Resultado.endsWith(QStringLiteral(" FROM TMP_R ORDER BY ") + Coluna("REUNIAO")))
        << Resultado.toStdString();
    QStringList Insercoes = Comandos.filter(QStringLiteral("insert into"));
    // ASSERT, because both positions are read below.
    ASSERT_EQ(Insercoes.size(), 2);
    EXPECT_TRUE(Insercoes[0].endsWith(QStringLiteral("where CODIGO = 2) "))) << Insercoes[0].toStdString();
    EXPECT_EQ(
        Insercoes[1],
        QStringLiteral("insert into TMP_R  select CODIGO, NOME from CLIENTE where CODIGO = 5 order by 2"));
    // Codes 1 and 2 from the first part and 5 from the second.
    EXPECT_EQ(Banco.Contar(QStringLiteral("{s}TMP_R")), 3);
}

TEST_P(TabelaDoSelectTest, TheAdHocQueryRoadOpensTheSelectOverTheCopy) {
    // Given a table name, the call copies the rows into it and opens the returned SELECT in place
    // of the original text.
    TDataSet* D = nUtilDB::AbrirSQLParams(Uniao, nullptr, true, false, -1, QStringLiteral("TMP_A"));
    auto* CDS = nUtilDB::CDS(D);
    EXPECT_TRUE(CDS->CommandText().contains(QStringLiteral(" FROM TMP_A ORDER BY NOME DESC")))
        << CDS->CommandText().toStdString();
    EXPECT_EQ(CDS->RecordCount(), 4);
    EXPECT_EQ(CDS->Fields()->Fields(1)->AsString(), QStringLiteral("jose"));
    nUtilDB::LiberarDataSet(D);
}

TEST_P(TabelaDoSelectTest, NamesThatAreNotPlainIdentifiersAreRefusedBeforeAnyStatement) {
    // One character over the longest name: PostgreSQL takes 63 and Firebird 3 takes 31.
    const QString Longo = QString(Banco.PostgreSQL() ? 64 : 32, u'T');
    // The name is written into the statement's text and cannot be a parameter, so anything but
    // ASCII letters, digits, "_" and "$" is tried here, besides a leading digit, an empty name and
    // an overlong one.
    for (const QString& Nome :
         {QStringLiteral("tmp-cli"), QStringLiteral("1TMP"), QStringLiteral("TMP CLI"),
          QStringLiteral("TMP;drop table CLIENTE"), QStringLiteral("TMPÇ"), QString(), Longo}) {
        Comandos.clear();
        EXPECT_EQ(ErroDe([&] { nUtilDB::MontarCreateTableDoSelect(Uniao, Nome, false); }),
                  QStringLiteral("Exception: MontarCreateTableDoSelect: nome de tabela inválido: ") + Nome);
        EXPECT_TRUE(Comandos.isEmpty()) << Nome.toStdString();
    }
    // The longest name allowed and "$" are fine.
    const QString Limite = QString(Banco.PostgreSQL() ? 62 : 30, u'T') + u'$';
    EXPECT_NO_THROW(
        nUtilDB::MontarCreateTableDoSelect(QStringLiteral("select CODIGO from CLIENTE"), Limite, false));
    EXPECT_EQ(Banco.Contar(QStringLiteral("{s}") + Limite), 10);
}

TEST_P(TabelaDoSelectTest, ErrorsOfTheCreationAndTheInsertsCarryTheFailingStatement) {
    // A SELECT that does not prepare: the server's error alone, no table.
    Comandos.clear();
    // The SELECT is prepared first to learn its fields, so this failure comes before the step
    // whose errors are marked CriarNoBanco.
    const QString Preparo = ErroDe([] {
        nUtilDB::MontarCreateTableDoSelect(QStringLiteral("select NADA from CLIENTE"),
                                           QStringLiteral("TMP_X"), false);
    });
    EXPECT_NE(Preparo, QStringLiteral("<none>"));
    EXPECT_FALSE(Preparo.contains(QStringLiteral("CriarNoBanco"))) << Preparo.toStdString();
    EXPECT_TRUE(Comandos.filter(QStringLiteral("create")).isEmpty());

    // An existing table: the create statement.
    nUtilDB::MontarCreateTableDoSelect(QStringLiteral("select CODIGO from CLIENTE"), QStringLiteral("TMP_E"),
                                       false);
    const QString Existe = ErroDe([] {
        nUtilDB::MontarCreateTableDoSelect(QStringLiteral("select CODIGO from CLIENTE"),
                                           QStringLiteral("TMP_E"), false);
    });
    EXPECT_TRUE(Existe.contains(QStringLiteral(": CriarNoBanco\r\n"))) << Existe.toStdString();
    EXPECT_TRUE(Existe.endsWith(QStringLiteral("\r\ncreate  table TMP_E (") + Coluna("CODIGO") +
                                QStringLiteral(" INTEGER) ")))
        << Existe.toStdString();

    // A failing second part: its insert statement.
    const QString Parte = QStringLiteral(" select CODIGO / (CODIGO - 2), NOME from CLIENTE where CODIGO = 2");
    const QString Insercao = ErroDe([&] {
        nUtilDB::MontarCreateTableDoSelect(
            QStringLiteral("select CODIGO, NOME from CLIENTE where CODIGO = 1 union") + Parte,
            QStringLiteral("TMP_I"), false);
    });
    EXPECT_TRUE(Insercao.contains(QStringLiteral(": CriarNoBanco\r\n"))) << Insercao.toStdString();
    EXPECT_TRUE(Insercao.endsWith(QStringLiteral("\r\ninsert into TMP_I ") + Parte))
        << Insercao.toStdString();
    // The table itself remains, since its creation was committed earlier; both inserts share one
    // transaction, so the row of code 1 is undone too.
    EXPECT_EQ(Banco.Contar(QStringLiteral("{s}TMP_I")), 0);  // the first part went back with it
    EXPECT_EQ(Banco.DM->TransactionCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Bancos, TabelaDoSelectTest, ::testing::Bool(), moduloteste::NomeBanco);

// The global temporary form, Firebird only.
class TabelaDoSelectTemporariaTest : public TabelaDoSelectTest {};

TEST_P(TabelaDoSelectTemporariaTest,
       FromFirebird21WithAKeptConnectionAGlobalTemporaryTableIsMadeInItsOwnTransaction) {
    // The version is set by hand, because this field and not the running server decides which form
    // is used.
    Banco.DM->VerCon = FireBirdODS12_0v3_0;
    const qlonglong Antes = Sessao();
    Comandos.clear();
    nUtilDB::MontarCreateTableDoSelect(Uniao, QStringLiteral("TMP_G"), true);
    // The creation is committed by itself because Firebird makes a new table usable only after the
    // commit. PRESERVE ROWS keeps the copied rows past the second commit; otherwise the table
    // would be empty at once.
    EXPECT_EQ(
        Comandos,
        (QStringList{QStringLiteral("<start>"),
                     QStringLiteral("create GLOBAL TEMPORARY table TMP_G (CODIGO INTEGER,\r\n"
                                    "NOME VARCHAR(60)) ON COMMIT PRESERVE ROWS"),
                     QStringLiteral("<commit>"), QStringLiteral("<start>"),
                     QStringLiteral("insert into TMP_G select CODIGO, NOME from CLIENTE where CODIGO < 3 "),
                     QStringLiteral("insert into TMP_G  select CODIGO, NOME from CLIENTE where CODIGO > 8 "
                                    "order by NOME desc"),
                     QStringLiteral("<commit>")}));
    EXPECT_EQ(Banco.DM->TransactionCount(), 0);
    // Rows of a global temporary table belong to the attachment that wrote them, so a reconnect
    // here would lose the copy.
    EXPECT_EQ(Sessao(), Antes);
    EXPECT_TRUE(Pausas.isEmpty());
    EXPECT_EQ(ContarNoModulo(QStringLiteral("TMP_G")), 4);
    EXPECT_EQ(Banco.Contar(QStringLiteral("TMP_G")), 0);  // another attachment

    // Flag off, a server below 2.1 or a connection that does not stay open: a plain table.
    struct TCaso {
        const char* Nome;
        bool Temporaria;
        TVerCon Versao;
        bool Manter;
    };
    // Every case changes one of the three conditions and keeps the other two, so each is shown to
    // be needed for the temporary form.
    const TCaso Casos[] = {{"TMP_F", false, FireBirdODS12_0v3_0, true},
                           {"TMP_V", true, FireBirdODS11_0v2_0, true},
                           {"TMP_K", true, FireBirdODS12_0v3_0, false}};
    for (const TCaso& C : Casos) {
        Banco.DM->VerCon = C.Versao;
        Banco.DM->nSQLConnection->KeepConnection = C.Manter;
        const qlonglong Sessao1 = Sessao();
        Comandos.clear();
        // Pauses add up over the loop, so they are cleared for the exact comparison below.
        Pausas.clear();
        nUtilDB::MontarCreateTableDoSelect(Uniao, QString::fromLatin1(C.Nome), C.Temporaria);
        EXPECT_FALSE(Comandos.filter(QStringLiteral("create  table ") + QLatin1String(C.Nome)).isEmpty())
            << C.Nome;
        EXPECT_EQ(Pausas, (QList<Cardinal>{500, 500})) << C.Nome;
        EXPECT_NE(Sessao(), Sessao1) << C.Nome;
        // The other attachment sees all four rows, which it could not with a temporary table.
        EXPECT_EQ(Banco.Contar(QString::fromLatin1(C.Nome)), 4) << C.Nome;
    }
}

// The derived class is a suite of its own: the tests written for the base class are not repeated
// here.
INSTANTIATE_TEST_SUITE_P(Bancos, TabelaDoSelectTemporariaTest, ::testing::Values(false),
                         moduloteste::NomeBanco);

TEST(DividirUnionTest, PartsAreKeptAsWrittenAndOnlyTopLevelTokensSplit) {
    struct TCaso {
        const char* SQL;
        QStringList Partes;
    };
    // Blanks and line breaks beside the word stay with the parts, while union and a following all
    // are dropped: "T union all select" gives "T " and " select". The word does not split inside
    // quotes of either kind, parentheses, comments or longer names such as UNIONS.
    const TCaso Casos[] = {
        {"select A from T", {"select A from T"}},
        {"select A from T union all select B from U", {"select A from T ", " select B from U"}},
        {"select A from T\r\nUnion\r\nselect B from U", {"select A from T\r\n", "\r\nselect B from U"}},
        {"select 'a union b' from T", {"select 'a union b' from T"}},
        {"select \"UNION\" from T", {"select \"UNION\" from T"}},
        {"select REUNIAO, UNIONS from T", {"select REUNIAO, UNIONS from T"}},
        {"select A from (select A from T union select A from U) X",
         {"select A from (select A from T union select A from U) X"}},
        {"select A from T /* union */ union select B from U -- union\n",
         {"select A from T /* union */ ", " select B from U -- union\n"}},
        {"select A from T union select B from U union all select C from V",
         {"select A from T ", " select B from U ", " select C from V"}},
    };
    for (const TCaso& C : Casos) {
        EXPECT_EQ(nUtilDB::DividirUnion(QString::fromUtf8(C.SQL)), C.Partes) << C.SQL;
    }
}

}  // namespace
