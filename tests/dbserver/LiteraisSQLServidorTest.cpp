// Literals, clause helpers and rewrites of the SQL text routines, run on the PostgreSQL server and
// on embedded Firebird databases of scripts/test-env. The clients psql and isql-fb run with
// argument lists; a missing variable fails the test (the test run always starts the servers).
#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

#include "core/nTipos.h"
#include "core/nUtil/ClausulasSQL.h"
#include "core/nUtil/LiteraisSQL.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FmtBcd.h"
#include "platform/rtl/Variant.h"
#include "tests/support/TestUtil.h"

namespace {

std::string Txt(const QString& S) {
    return S.toStdString();
}

using testutil::RequireEnv;

// Outcome of one client run. Ok stays false until the process has ended normally with code 0 and
// nothing on its error stream, so a client that never started or ran out of time gives Ok false
// and no lines.
struct Saida {
    bool Ok = false;
    QStringList Linhas;  // non-empty output lines, trimmed
    QString Erro;
};

// The program is started directly with its argument list and no shell, so paths and SQL need no
// shell quoting. Failures are reported in the result and not asserted here; the callers decide
// whether they fail the test.
Saida Executar(const QString& Programa, const QStringList& Argumentos) {
    QProcess P;
    P.setProgram(Programa);
    P.setArguments(Argumentos);
    P.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    P.start();
    Saida R;
    // At most 10 s to start and 60 s to finish. The error text is taken before kill, which can
    // change it, and the last wait keeps the QProcess from being destroyed while its child still
    // runs.
    if (!P.waitForStarted(10000) || !P.waitForFinished(60000)) {
        R.Erro = Programa + ": " + P.errorString();
        P.kill();
        P.waitForFinished(5000);
        return R;
    }
    const QString Err = QString::fromUtf8(P.readAllStandardError());
    const QString Out = QString::fromUtf8(P.readAllStandardOutput());
    for (const QString& L : Out.split(u'\n')) {
        // isql pads columns and right-aligns numbers.
        const QString T = L.trimmed();
        if (!T.isEmpty()) {
            R.Linhas.append(T);
        }
    }
    // Any text on the error stream counts as a failure, even with exit code 0: isql-fb runs here
    // without -b and so goes on after a failed statement.
    R.Ok = P.exitStatus() == QProcess::NormalExit && P.exitCode() == 0 && Err.trimmed().isEmpty();
    R.Erro = Err;
    return R;
}

// The statements, one per line of the script, are each ended by ";".
class Servidor {
public:
    virtual ~Servidor() = default;
    virtual TTipoCon Tipo() const = 0;
    // Runs the script; the rows of its queries, each a single text column.
    virtual Saida Rodar(const QStringList& Comandos) = 0;
    // A query of one expression with no table.
    virtual QString SemTabela(const QString& Expressao) const = 0;
    // Text of a date, time stamp and decimal column, for comparison.
    virtual QString TextoLinha() const = 0;

protected:
    // Writes Inicio as it is, then every command with its own ";", so callers pass statements
    // without one: {"a", "b"} becomes "a;" and "b;" on two lines. The same script.sql is
    // overwritten by each run. If it can't be opened the test is marked as failed and the path is
    // still returned.
    QString Script(const QStringList& Comandos, const QString& Inicio) {
        const QString Caminho = FPasta.path() + QStringLiteral("/script.sql");
        QFile F(Caminho);
        if (!F.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            ADD_FAILURE() << "cannot write " << Txt(Caminho);
            return Caminho;
        }
        QString Texto = Inicio;
        for (const QString& C : Comandos) {
            Texto += C + QStringLiteral(";\n");
        }
        // F is closed when the method returns, so the whole text is on disk before the client
        // reads it.
        F.write(Texto.toUtf8());
        return Caminho;
    }
    // Removed with the base part of the object, after the derived destructors, so a destructor may
    // still write a script.
    QTemporaryDir FPasta;
};

// Keeps its tables in a schema of its own within the shared database. The schema is created by the
// first Rodar and dropped with the object.
class ServidorPostgreSQL : public Servidor {
public:
    ServidorPostgreSQL() : FConexao(RequireEnv("TARNEX_TEST_PG")) {
        // With process id 4321 the schema is lit_4321, so test processes running side by side on
        // one server don't meet. Tests of the same process reuse the name, one after the other.
        FEsquema = QStringLiteral("lit_%1").arg(QCoreApplication::applicationPid());
    }
    // Rodar first creates the schema if it is missing, so the drop also works when the test ran no
    // script. The result is not looked at.
    ~ServidorPostgreSQL() override { Rodar({"drop schema if exists " + FEsquema + " cascade"}); }
    TTipoCon Tipo() const override { return TTipoCon::PostgreSQL; }
    Saida Rodar(const QStringList& Comandos) override {
        // Every run is a new session, so the search path has to be set again each time. The
        // message level hides the "already exists" notice, which would arrive on the error stream
        // and turn Ok to false.
        const QString Inicio = "set client_min_messages = warning;\ncreate schema if not exists " + FEsquema +
                               ";\nset search_path = " + FEsquema + ";\n";
        // -A and -t leave only the bare rows in the output, -X keeps a personal psqlrc from
        // changing it, and ON_ERROR_STOP makes the first failing statement end the run with a
        // non-zero code.
        return Executar(QStringLiteral("psql"), {"-X", "-q", "-A", "-t", "-v", "ON_ERROR_STOP=1", "-d",
                                                 FConexao, "-f", Script(Comandos, Inicio)});
    }
    QString SemTabela(const QString& Expressao) const override { return "select " + Expressao; }
    // The two TextoLinha versions must give the same text for the same row, since one expected
    // string serves both servers. The nullable columns go through coalesce because joining a null
    // with || makes the whole line null.
    QString TextoLinha() const override {
        return "coalesce(TXT, '<null>') || '|' || to_char(DT, 'YYYY-MM-DD') || '|' || "
               "to_char(TS, 'YYYY-MM-DD HH24:MI:SS') || '|' || cast(VAL as varchar(20)) || '|' || FLAG || "
               "'|' || "
               "coalesce(NUL, '<null>')";
    }

private:
    QString FConexao;
    QString FEsquema;
};

class ServidorFirebird : public Servidor {
public:
    // Must be built while a test is running, because the file name takes the name of the current
    // test. The lock and temp variables are only checked here; the client gets them from the
    // environment passed on by Executar.
    ServidorFirebird() {
        const QString Pasta = RequireEnv("TARNEX_TEST_FB_DIR");
        RequireEnv("FIREBIRD_LOCK");
        RequireEnv("FIREBIRD_TMP");
        FBanco = Pasta + QStringLiteral("/literais-%1-%2.fdb")
                             .arg(QCoreApplication::applicationPid())
                             .arg(::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A file left by an earlier process with the same id would make "create database" fail.
        QFile::remove(FBanco);
        // No database argument here, unlike in Rodar: the file doesn't exist until this script
        // creates it.
        const Saida Criado =
            Executar(QStringLiteral("isql-fb"),
                     {"-q", "-user", "SYSDBA", "-ch", "UTF8", "-i",
                      Script({"create database '" + FBanco + "' default character set UTF8"}, {})});
        EXPECT_TRUE(Criado.Ok) << Txt(Criado.Erro);
    }
    ~ServidorFirebird() override { QFile::remove(FBanco); }
    TTipoCon Tipo() const override { return TTipoCon::FireBird; }
    // The commit is added so that rows written by one run are there for the next, which is another
    // isql process. With headings off, only data rows reach Linhas.
    Saida Rodar(const QStringList& Comandos) override {
        QStringList Todos = Comandos;
        Todos.append(QStringLiteral("commit"));
        return Executar(QStringLiteral("isql-fb"),
                        {"-q", "-user", "SYSDBA", "-ch", "UTF8", "-i",
                         Script(Todos, QStringLiteral("set heading off;\n")), FBanco});
    }
    // The select needs a from clause here, and rdb$database has exactly one row.
    QString SemTabela(const QString& Expressao) const override {
        return "select " + Expressao + " from rdb$database";
    }
    // The time stamp's text carries a fraction after the seconds; its first 19 characters,
    // "2024-12-31 13:05:09", match the PostgreSQL format.
    QString TextoLinha() const override {
        return "coalesce(TXT, '<null>') || '|' || cast(DT as varchar(10)) || '|' || "
               "substring(cast(TS as varchar(30)) from 1 for 19) || '|' || cast(VAL as varchar(20)) || '|' "
               "|| FLAG "
               "|| '|' || coalesce(NUL, '<null>')";
    }

private:
    QString FBanco;
};

// Runs each test once per server. SetUp tells the SQL routines which server kind to write for, the
// test builds its SQL with them and Banco runs it. TearDown resets the kind so that it doesn't
// reach later tests.
template <class S>
class LiteraisNoServidor : public ::testing::Test {
protected:
    void SetUp() override { nTipos::SetTipoConAtual(Banco.Tipo()); }
    void TearDown() override { nTipos::ResetTipoConAtual(); }

    // The rows are chosen so that each condition picks a different set of A: B=1 gives 1, 2, 4;
    // C=2 gives 1, 3; D=3 gives 2. UID 10 is on rows 1 and 3, and UID 30 has no partner in U.
    void CriarTabelaClausulas() {
        const Saida R = Banco.Rodar({
            "create table T (A integer, B integer, C integer, D integer, UID integer)",
            "create table U (ID integer, NOME varchar(10))",
            "insert into T values (1, 1, 2, 0, 10)",
            "insert into T values (2, 1, 0, 3, 20)",
            "insert into T values (3, 0, 2, 0, 10)",
            "insert into T values (4, 1, 0, 0, 30)",
            "insert into U values (10, 'dez')",
            "insert into U values (20, 'vinte')",
        });
        ASSERT_TRUE(R.Ok) << Txt(R.Erro);
    }

    // For queries of a single text column. A failure is recorded together with the SQL, and the
    // test goes on with whatever lines came back.
    QStringList Linhas(const QString& SQL) {
        const Saida R = Banco.Rodar({SQL});
        EXPECT_TRUE(R.Ok) << Txt(SQL) << "\n" << Txt(R.Erro);
        return R.Linhas;
    }

    // Built before SetUp and destroyed after TearDown, so each test starts with an empty schema or
    // database.
    S Banco;
};

using Servidores = ::testing::Types<ServidorPostgreSQL, ServidorFirebird>;
TYPED_TEST_SUITE(LiteraisNoServidor, Servidores);

// Two rows are written with generated literals and read back as text, then a count uses the
// literals in a where clause.
TYPED_TEST(LiteraisNoServidor, EveryLiteralKindReadsBackEqual) {
    const QString Texto = QStringLiteral("O'Brien ação \\ fim");
    const TDateTime Data = rtl::EncodeDate(2024, 12, 31);
    const TDateTime Carimbo = rtl::EncodeDateTime(2024, 12, 31, 13, 5, 9, 0);
    // The order follows the insert's columns: TXT, DT, TS, VAL, FLAG, NUL. The text holds a quote,
    // accents and a backslash, the characters most likely to be changed on the way.
    const QString Valores =
        nUtil::ValorParaSQLPorTipo(Texto, ftString) + ", " +
        nUtil::ValorParaSQLPorTipo(rtl::VarFromDateTime(Data), ftDate) + ", " +
        nUtil::ValorParaSQLPorTipo(rtl::VarFromDateTime(Carimbo), ftTimeStamp) + ", " +
        nUtil::ValorParaSQLPorTipo(QVariant::fromValue(rtl::StrToBcd("1234,5")), ftFMTBcd) + ", " +
        nUtil::ValorParaSQL(true) + ", " + nUtil::ValorParaSQL(rtl::Null());
    // Row 2 puts an untyped date and time into the date column, which must keep only 2024-12-31,
    // and a string of blanks into NUL, which must read back as null.
    const QString Valores2 = nUtil::ValorParaSQL(QString("x")) + ", " +
                             nUtil::ValorParaSQL(rtl::VarFromDateTime(Carimbo)) + ", " +
                             nUtil::ValorParaSQLPorTipo(rtl::VarFromDateTime(Carimbo), ftDateTime) + ", " +
                             nUtil::ValorParaSQL(-0.25) + ", " + nUtil::ValorParaSQL(false) + ", " +
                             nUtil::ValorParaSQL(QString("   "));
    const Saida R = this->Banco.Rodar({
        "create table LIT (ID integer, TXT varchar(60), DT date, TS timestamp, VAL numeric(15,4), FLAG "
        "char(1), "
        "NUL varchar(10))",
        "insert into LIT (ID, TXT, DT, TS, VAL, FLAG, NUL) values (1, " + Valores + ")",
        "insert into LIT (ID, TXT, DT, TS, VAL, FLAG, NUL) values (2, " + Valores2 + ")",
        "select " + this->Banco.TextoLinha() + " from LIT order by ID",
        "select count(*) from LIT where TXT = " + nUtil::ValorParaSQL(Texto) +
            " and FLAG = " + nUtil::ValorParaSQL(true) + " and TS = " +
            nUtil::ValorParaSQLPorTipo(rtl::VarFromDateTime(Carimbo), ftTimeStamp) + " and NUL is null",
    });
    ASSERT_TRUE(R.Ok) << Txt(R.Erro);
    // Two table rows plus the count. This is an assert because the lines below index the list.
    ASSERT_EQ(R.Linhas.size(), 3) << Txt(R.Linhas.join('\n'));
    EXPECT_EQ(Txt(R.Linhas[0]), "O'Brien ação \\ fim|2024-12-31|2024-12-31 13:05:09|1234.5000|1|<null>");
    EXPECT_EQ(Txt(R.Linhas[1]), "x|2024-12-31|2024-12-31 13:05:09|-0.2500|0|<null>");
    // Only row 1 meets all the conditions; row 2 differs in both TXT and FLAG.
    EXPECT_EQ(Txt(R.Linhas[2]), "1");
}

TYPED_TEST(LiteraisNoServidor, ClauseHelpersReturnTheExpectedRows) {
    this->CriarTabelaClausulas();
    const QString S = "select A from T";
    struct Case {
        QString SQL;
        QStringList Esperado;
    };
    // The expected rows follow from CriarTabelaClausulas. In the "g" cases they are those of the
    // new condition alone: B=1 gives 1, 2, 4 although the text had C=2. Two cases also check what
    // the result ends with: "order by A" is appended without a blank after RemoverOrderBy, and ")
    // Z" after a line comment would be swallowed by it if no line break followed.
    const Case Cases[] = {
        {nUtil::AdicionarFiltroSQL("B=1", S) + " order by A", {"1", "2", "4"}},
        {nUtil::AdicionarFiltroSQL("B=1", S + " order by A"), {"1", "2", "4"}},
        // The old condition's OR stays inside its parentheses: row 3 (B=0, C=2) is not returned.
        {nUtil::AdicionarFiltroSQL("B=1", S + " where C=2 or D=3 order by A"), {"1", "2"}},
        {nUtil::TrocarOrderBy("A desc", S + " order by B"), {"4", "3", "2", "1"}},
        {nUtil::RemoverOrderBy(S + " order by A desc") + "order by A", {"1", "2", "3", "4"}},
        {nUtil::IncluirCondicaoWhere("g", "B=1", S + " where C=2 order by A"), {"1", "2", "4"}},
        {nUtil::IncluirCondicaoWhere("g", "D=3", S), {"2"}},
        {nUtil::IncluirLeftJoins("U", "ID", "UID", "select A from T X where C=2", "", "Y", "X") +
             " order by A",
         {"1", "3"}},
        {nUtil::IncluirLeftJoins("U", "ID", "UID", "select Y.NOME from T X where C=2", "", "Y", "X") +
             " order by X.A",
         {"dez", "dez"}},
        // Clauses of sub-queries are passed over; text added after a line comment stays out of it.
        {nUtil::TrocarOrderBy("A desc", "select A from (select A, B from T order by B) D"),
         {"4", "3", "2", "1"}},
        {nUtil::AdicionarFiltroSQL("B=1", "select A from T -- nota\norder by A"), {"1", "2", "4"}},
        {"select count(*) from (" + nUtil::RemoverOrderBy("select A from T -- nota") + ") Z",
         {"4"}},
        {nUtil::IncluirLeftJoins(
             "U", "ID", "UID", "select Y.NOME from (select A, C, UID from T) as X where C=2", "", "Y", "X") +
             " order by X.A",
         {"dez", "dez"}},
    };
    // Joining the rows into one string, such as "1,2,4", compares values and order at once.
    for (const Case& C : Cases) {
        EXPECT_EQ(Txt(this->Linhas(C.SQL).join(',')), Txt(C.Esperado.join(','))) << Txt(C.SQL);
    }
}

TYPED_TEST(LiteraisNoServidor, ServerDateTimeAndPreparedStatements) {
    const QStringList Agora = this->Linhas(this->Banco.SemTabela(nUtil::PegarCampoDataHoraSistema()));
    ASSERT_EQ(Agora.size(), 1);
    // Only the shape is checked, since the value changes. The pattern has no end anchor, so a
    // fraction or time zone after the seconds is accepted.
    static const QRegularExpression Carimbo(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}"));
    EXPECT_TRUE(Carimbo.match(Agora[0]).hasMatch()) << Txt(Agora[0]);

    // The statement after the preparation of the current kind ("/**/ " in front on PostgreSQL).
    QString SQL = this->Banco.SemTabela("'a' || 'b'");
    // SQL is changed in place. Whatever the preparation puts in front, the statement must still
    // run and return "ab".
    nUtil::PrepararSQL(nullptr, SQL);
    if (this->Banco.Tipo() == TTipoCon::PostgreSQL) {
        EXPECT_TRUE(SQL.startsWith("/**/ ")) << Txt(SQL);
    }
    EXPECT_EQ(Txt(this->Linhas(SQL).join(',')), "ab");
}

}  // namespace
