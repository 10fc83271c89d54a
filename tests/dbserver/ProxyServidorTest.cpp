// Proxy settings read from the options and users tables on the PostgreSQL server and on the
// Firebird server of scripts/test-env. The private connection is played by the command-line
// clients (psql, isql-fb), one read-only transaction per query; the user's code is bound by psql
// (-v with :'NAME') and sent to isql only as a checked integer literal.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>

#include "core/nUtilConfig.h"
#include "core/nUtilProxy_U.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"
#include "tests/support/TestUtil.h"

namespace {

using nUtilProxy_U::InConsultaPrivada;
using nUtilProxy_U::TnLinhaConsulta;
using nUtilProxy_U::TnLinhasConsulta;
using nUtilProxy_U::TnParametrosConsulta;

std::string Txt(const QString& S) {
    return S.toStdString();
}

using testutil::RequireEnv;

// The integer columns of the two tables; every other column is text.
const QSet<QString> ColunasInteiras = {"UTILIZAPROXY", "PORTAPROXY", "CODIGOUSUARIO"};

// Both readers, LerCsv and LerLista, convert through here, so the two servers give the same
// variant types. Null is decided first, so an integer column that is null stays null and doesn't
// become 0. Coluna must be in upper case to be found among the integer columns.
QVariant ValorColuna(const QString& Coluna, const QString& Texto, bool Nulo) {
    if (Nulo)
        return rtl::Null();
    if (ColunasInteiras.contains(Coluna))
        return Texto.toInt();
    return Texto;
}

// A fixture literal (the tests' own values).
QString Literal(const QVariant& V) {
    if (rtl::VarIsNull(V))
        return "null";
    // Quotes are doubled, so the password se,nh"a ç' is written as 'se,nh"a ç'''.
    if (rtl::VarIsStr(V))
        return "'" + V.toString().replace("'", "''") + "'";
    return QString::number(V.toInt());
}

// Plays the database behind the proxy settings: Rodar prepares the tables, and Consultar answers
// the SELECTs that reach ConsultaServidor. Errors are raised as EDatabaseError, so a refused query
// reaches the code under test as an exception, as a failing connection would.
class Servidor {
public:
    virtual ~Servidor() = default;
    // Runs the fixture statements; raises EDatabaseError with the client's errors.
    virtual void Rodar(const QStringList& Comandos) = 0;
    // Runs one SELECT in a read-only transaction with its ":NAME" parameters bound.
    virtual TnLinhasConsulta Consultar(const QString& SQL, const TnParametrosConsulta& Parametros) = 0;

protected:
    // Returns the client's standard output. The environment is a parameter because the Firebird
    // login travels in it and not in the argument list.
    QString Executar(const QString& Programa, const QStringList& Argumentos, const QProcessEnvironment& Env) {
        QProcess P;
        P.setProgram(Programa);
        P.setArguments(Argumentos);
        P.setProcessEnvironment(Env);
        P.start();
        if (!P.waitForStarted(10000) || !P.waitForFinished(60000)) {
            P.kill();
            P.waitForFinished(5000);
            throw EDatabaseError(Programa + ": " + P.errorString());
        }
        const QString Erro = QString::fromUtf8(P.readAllStandardError()).trimmed();
        // Any error text is a failure, even with exit code 0. A client that fails silently is
        // reported by its name, as in "psql falhou".
        if (P.exitStatus() != QProcess::NormalExit || P.exitCode() != 0 || !Erro.isEmpty())
            throw EDatabaseError(Erro.isEmpty() ? Programa + " falhou" : Erro);
        return QString::fromUtf8(P.readAllStandardOutput());
    }
    // Each call overwrites the same file, so a script must have been run before the next one is
    // written. The file is closed on return, before the client opens it.
    QString Script(const QString& Texto) {
        const QString Caminho = FPasta.path() + QStringLiteral("/script.sql");
        QFile F(Caminho);
        if (!F.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw EDatabaseError("não foi possível gravar " + Caminho);
        F.write(Texto.toUtf8());
        return Caminho;
    }
    // Names in order of appearance, repeated if the SQL repeats them: "X = :COD" gives COD. The
    // search knows nothing of string literals or "::" casts, so in the SQL passed here a colon may
    // stand only before a parameter.
    static QStringList NomesParametros(const QString& SQL) {
        static const QRegularExpression Nome(QStringLiteral(":([A-Za-z_][A-Za-z0-9_]*)"));
        QStringList Nomes;
        for (auto It = Nome.globalMatch(SQL); It.hasNext();)
            Nomes << It.next().captured(1);
        return Nomes;
    }
    // Names are compared without regard to case. A parameter with no value is an error, so no
    // statement runs with a name left unbound.
    static QVariant ValorParametro(const TnParametrosConsulta& Parametros, const QString& Nome) {
        for (const auto& [N, V] : Parametros)
            if (N.compare(Nome, Qt::CaseInsensitive) == 0)
                return V;
        throw EDatabaseError("parâmetro sem valor: " + Nome);
    }

    // Destroyed after the derived parts, whose destructors still write scripts into it.
    QTemporaryDir FPasta;
};

// Works in a schema named after the process id, which every run creates if missing and the
// destructor drops.
class ServidorPostgreSQL : public Servidor {
public:
    ServidorPostgreSQL() : FConexao(RequireEnv("TARNEX_TEST_PG")) {
        FEsquema = QStringLiteral("proxy_%1").arg(QCoreApplication::applicationPid());
    }
    ~ServidorPostgreSQL() override {
        // An exception leaving a destructor would end the whole test process, so a failed drop is
        // recorded as a test failure.
        try {
            Rodar({"drop schema if exists " + FEsquema + " cascade"});
        } catch (const Exception& E) {
            ADD_FAILURE() << Txt(E.Message());
        }
    }
    void Rodar(const QStringList& Comandos) override {
        QString Texto = Inicio();
        for (const QString& C : Comandos)
            Texto += C + ";\n";
        Executar("psql", {"-X", "-q", "-v", "ON_ERROR_STOP=1", "-d", FConexao, "-f", Script(Texto)},
                 QProcessEnvironment::systemEnvironment());
    }
    TnLinhasConsulta Consultar(const QString& SQL, const TnParametrosConsulta& Parametros) override {
        // The header line is kept, as LerCsv takes the column names from it. Nulls are printed as
        // \N, because an empty field could not be told from an empty string.
        QStringList Argumentos = {"-X", "-q", "--csv", "-P", "null=\\N", "-v", "ON_ERROR_STOP=1"};
        QString Texto = SQL;
        // The replacement works on plain text, so no parameter name may be the beginning of
        // another. A repeated name does no harm: the first pass has already turned all its places
        // into :'NAME'.
        for (const QString& Nome : NomesParametros(SQL)) {
            // psql quotes the value itself: :'NAME' is a literal, whatever the text.
            Texto.replace(":" + Nome, ":'" + Nome + "'");
            Argumentos << "-v" << Nome + "=" + rtl::VarToStr(ValorParametro(Parametros, Nome));
        }
        // The schema setup comes before the read-only transaction because it may have to write.
        // The SQL goes in with -f since psql doesn't replace variables in a -c command.
        Argumentos << "-d" << FConexao << "-f"
                   << Script(Inicio() + "begin transaction read only;\n" + Texto + ";\ncommit;\n");
        return LerCsv(Executar("psql", Argumentos, QProcessEnvironment::systemEnvironment()));
    }

private:
    // Needed in front of every script, as each psql run is a new session. Without the message
    // level, the notice for an existing schema would land on the error stream and be raised as an
    // error.
    QString Inicio() const {
        return "set client_min_messages = warning;\ncreate schema if not exists " + FEsquema +
               ";\nset search_path = " + FEsquema + ";\n";
    }
    // Header and rows of psql's CSV output; \N is null.
    static TnLinhasConsulta LerCsv(const QString& Saida) {
        QList<QStringList> Registros;
        // Runs parallel to Registros and tells for each field whether it had quotes, which the
        // field's text no longer shows.
        QList<QList<bool>> Citados;
        QStringList Atual;
        QList<bool> AtualCitado;
        QString Campo;
        // Citado: the current field had quotes. DentroAspas: the position is between quotes.
        // Iniciado: a record has begun and its line break hasn't come yet.
        bool Citado = false, DentroAspas = false, Iniciado = false;
        for (qsizetype I = 0; I < Saida.size(); ++I) {
            const QChar C = Saida[I];
            if (DentroAspas) {
                // Two quotes inside a quoted field stand for one, and the second is skipped:
                // "se,nh""a ç'" is read as se,nh"a ç'. This test must come before the one for the
                // closing quote.
                if (C == u'"' && I + 1 < Saida.size() && Saida[I + 1] == u'"') {
                    Campo += u'"';
                    ++I;
                } else if (C == u'"') {
                    DentroAspas = false;
                } else {
                    Campo += C;
                }
                // Between quotes, commas and line breaks are part of the value and must not reach
                // the tests below.
                continue;
            }
            Iniciado = true;
            if (C == u'"') {
                DentroAspas = Citado = true;
            } else if (C == u',' || C == u'\n') {
                // A comma ends the field; a line break ends the field and then the record. Two
                // commas in a row give an empty field.
                Atual << Campo;
                AtualCitado << Citado;
                Campo.clear();
                Citado = false;
                if (C == u'\n') {
                    Registros << Atual;
                    Citados << AtualCitado;
                    Atual.clear();
                    AtualCitado.clear();
                    Iniciado = false;
                }
            } else {
                Campo += C;
            }
        }
        // Complete output ends with a line break outside quotes. Cut-off text or an unclosed quote
        // leaves Iniciado set and is refused.
        if (Iniciado)
            throw EDatabaseError("saída CSV incompleta");
        TnLinhasConsulta Linhas;
        if (Registros.isEmpty())
            return Linhas;
        QStringList Colunas = Registros.takeFirst();
        // The header leaves both lists, so that index R means the same row in each.
        Citados.removeFirst();
        // PostgreSQL folds unquoted names to lower case, while ColunasInteiras and the Firebird
        // reader have them in upper case.
        for (QString& Coluna : Colunas)
            Coluna = Coluna.toUpper();
        for (qsizetype R = 0; R < Registros.size(); ++R) {
            // Keeps index K within the row in the loop below.
            if (Registros[R].size() != Colunas.size())
                throw EDatabaseError("linha CSV com colunas a mais ou a menos");
            TnLinhaConsulta Linha;
            for (qsizetype K = 0; K < Colunas.size(); ++K) {
                // \N is null only where the field had no quotes.
                const bool Nulo = !Citados[R][K] && Registros[R][K] == "\\N";
                Linha.insert(Colunas[K], ValorColuna(Colunas[K], Registros[R][K], Nulo));
            }
            Linhas << Linha;
        }
        return Linhas;
    }

    QString FConexao;
    QString FEsquema;
};

// Each test gets a database of its own on the Firebird server, named after the process and the
// test, so the object must be built while a test is running.
class ServidorFirebird : public Servidor {
public:
    ServidorFirebird() {
        FEnv = QProcessEnvironment::systemEnvironment();
        // The client takes user and password from these two variables, so they need not appear in
        // its arguments. They must be set before the first Executar below.
        FEnv.insert("ISC_USER", RequireEnv("TARNEX_TEST_FB_USER"));
        FEnv.insert("ISC_PASSWORD", RequireEnv("TARNEX_TEST_FB_PASSWORD"));
        FBanco = RequireEnv("TARNEX_TEST_FB_SERVER") + ":" + RequireEnv("TARNEX_TEST_FB_SERVER_DIR") +
                 QStringLiteral("/proxy-%1-%2.fdb")
                     .arg(QCoreApplication::applicationPid())
                     .arg(::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The script runs without a database argument, since it creates the one later runs connect
        // to. With -b, isql stops at the first error and returns a non-zero code.
        Executar("isql-fb",
                 {"-q", "-b", "-ch", "UTF8", "-i",
                  Script("create database '" + FBanco + "' default character set UTF8;\n")},
                 FEnv);
    }
    ~ServidorFirebird() override {
        try {
            // FBanco is a path on the server, so the database is dropped through a connection to
            // it and not deleted as a local file.
            Executar("isql-fb", {"-q", "-b", "-ch", "UTF8", "-i", Script("drop database;\n"), FBanco}, FEnv);
        } catch (const Exception& E) {
            ADD_FAILURE() << Txt(E.Message());
        }
    }
    void Rodar(const QStringList& Comandos) override {
        QString Texto;
        for (const QString& C : Comandos)
            Texto += C + ";\n";
        // The commit makes the rows visible to Consultar, which runs in another isql process.
        Executar("isql-fb", {"-q", "-b", "-ch", "UTF8", "-i", Script(Texto + "commit;\n"), FBanco}, FEnv);
    }
    TnLinhasConsulta Consultar(const QString& SQL, const TnParametrosConsulta& Parametros) override {
        QString Texto = SQL;
        for (const QString& Nome : NomesParametros(SQL)) {
            // isql binds nothing: only a checked integer is written into the statement.
            const QString Valor = rtl::VarToStr(ValorParametro(Parametros, Nome));
            static const QRegularExpression Inteiro(QStringLiteral("^-?[0-9]{1,9}$"));
            // At most nine digits, so the largest value, 999999999, fits a 32-bit integer. "8"
            // passes; "0 or 1=1" is refused before any client starts.
            if (!Inteiro.match(Valor).hasMatch())
                throw EDatabaseError("parâmetro " + Nome + " não é um inteiro");
            Texto.replace(":" + Nome, Valor);
        }
        // The first commit ends any transaction isql has open, so that "set transaction" can start
        // the read-only one. List mode gives the one-column-per-line layout that LerLista reads.
        const QString Saida = Executar(
            "isql-fb",
            {"-q", "-b", "-ch", "UTF8", "-i",
             Script("commit;\nset list on;\nset transaction read only;\n" + Texto + ";\ncommit;\n"), FBanco},
            FEnv);
        return LerLista(Saida);
    }

private:
    // isql's list mode: one "NAME<blanks>value" line per column (the value from column 32),
    // rows apart by blank lines; <null> is null.
    static TnLinhasConsulta LerLista(const QString& Saida) {
        TnLinhasConsulta Linhas;
        TnLinhaConsulta Atual;
        for (const QString& L : Saida.split(u'\n')) {
            // A blank line closes the row being read. Several in a row, or one at the start, add
            // nothing because Atual is empty.
            if (L.trimmed().isEmpty()) {
                if (!Atual.isEmpty())
                    Linhas << Atual;
                Atual.clear();
                continue;
            }
            const QString Coluna = L.section(u' ', 0, 0);
            // The value starts at index 32, so a name may take 31 characters at most and the line
            // must reach that far: UTILIZAPROXY, with 12, is followed by 20 blanks. A line of
            // exactly 32 characters is an empty value. Anything else, such as a message, is
            // refused.
            if (Coluna.size() > 31 || L.size() < 32)
                throw EDatabaseError("linha inesperada do isql: " + L);
            // Not trimmed, as blanks belong to the value: the tests store a password of two
            // blanks.
            const QString Valor = L.mid(32);
            Atual.insert(Coluna, ValorColuna(Coluna, Valor, Valor == "<null>"));
        }
        // The last row may end without a blank line after it.
        if (!Atual.isEmpty())
            Linhas << Atual;
        return Linhas;
    }

    QProcessEnvironment FEnv;
    QString FBanco;
};

// The private connection of the seam, on the server of the running test.
struct Sessao {
    // Not owned; points to the fixture's server and is cleared in TearDown, before that server is
    // destroyed.
    Servidor* Banco = nullptr;
    QVariant CodigoLogado;
    // Every SQL passed to Abrir, including one that then fails.
    QStringList SQLs;
    int Confirmados = 0;
    int Desfeitos = 0;
};
// Global because the installed factory captures nothing and creates ConsultaServidor without
// arguments. SetUp replaces it for each test.
Sessao GSessao;
// Read when the proxy code asks for it, so a test can change it after SetUp.
QString GProxySistema;

// Sends queries to the running test's server. Confirmar and Desfazer only count, since each
// Consultar script opens and ends its own transaction.
class ConsultaServidor : public InConsultaPrivada {
public:
    TnLinhasConsulta Abrir(const QString& SQL, const TnParametrosConsulta& Parametros) override {
        // Recorded before the query runs, so a refused one is counted too.
        GSessao.SQLs << SQL;
        return GSessao.Banco->Consultar(SQL, Parametros);
    }
    QVariant CodigoUsuarioLogado() const override { return GSessao.CodigoLogado; }
    void Confirmar() override { ++GSessao.Confirmados; }
    void Desfazer() override { ++GSessao.Desfeitos; }
};

// Connects the proxy code to a real server: SetUp installs ConsultaServidor as the private
// connection and creates the two tables, Preencher fills them, and Carregar loads the settings
// through the seam and returns them as text.
template <class S>
class ProxyNoServidor : public ::testing::Test {
protected:
    void SetUp() override {
        nUtilProxy_U::ReiniciarProxy();
        nUtilConfig::ReiniciarConfig();
        GSessao = Sessao();
        // Must be set before the first load, as ConsultaServidor reaches the server only through
        // this pointer.
        GSessao.Banco = &Banco;
        GProxySistema.clear();
        // Each opening gets a new object; what has to outlive it is kept in GSessao.
        nUtilProxy_U::AbrirConsultaPrivadaProc.Definir(
            []() -> std::unique_ptr<InConsultaPrivada> { return std::make_unique<ConsultaServidor>(); });
        nUtilProxy_U::DefinirFonteProxySistema([] { return GProxySistema; });
        Banco.Rodar(
            {"create table OPCAOSISTEMA (UTILIZAPROXY integer, SERVIDORPROXY varchar(100), "
             "PORTAPROXY integer, USUARIOPROXY varchar(100), SENHAPROXY varchar(100))",
             "create table USUARIO (CODIGOUSUARIO integer, USUARIOPROXY varchar(100), "
             "SENHAPROXY varchar(100))"});
    }
    void TearDown() override {
        nUtilProxy_U::ReiniciarProxy();
        // Drops the pointer to Banco, which is destroyed right after this.
        GSessao = Sessao();
    }

    // Replaces the rows of both tables.
    void Preencher(const QList<QVariantList>& Opcoes, const QList<QVariantList>& Usuarios) {
        // The deletes come first so that no row of the previous case remains. An empty list leaves
        // its table empty.
        QStringList Comandos = {"delete from OPCAOSISTEMA", "delete from USUARIO"};
        // Values must follow the column order of the inserts below: {7, "joao", "  "} becomes 7,
        // 'joao', '  '.
        const auto Valores = [](const QVariantList& Linha) {
            QStringList L;
            for (const QVariant& V : Linha)
                L << Literal(V);
            return L.join(", ");
        };
        for (const QVariantList& O : Opcoes)
            Comandos << "insert into OPCAOSISTEMA (UTILIZAPROXY, SERVIDORPROXY, PORTAPROXY, USUARIOPROXY, "
                        "SENHAPROXY) values (" +
                            Valores(O) + ")";
        for (const QVariantList& U : Usuarios)
            Comandos << "insert into USUARIO (CODIGOUSUARIO, USUARIOPROXY, SENHAPROXY) values (" +
                            Valores(U) + ")";
        Banco.Rodar(Comandos);
    }

    // Joins server, port, user and password with "|", so one comparison covers all four; no proxy
    // reads as "|0||".
    static std::string Carregar() {
        const TConfigProxy C = TnUtilProxy::Instance()->CarregarDadosProxy();
        return Txt(C.Servidor) + "|" + std::to_string(C.Porta) + "|" + Txt(C.Usuario) + "|" + Txt(C.Senha);
    }

    S Banco;
};

using Servidores = ::testing::Types<ServidorPostgreSQL, ServidorFirebird>;
TYPED_TEST_SUITE(ProxyNoServidor, Servidores);

TYPED_TEST(ProxyNoServidor, SettingsComeFromTheServersRows) {
    const QVariant Nulo = rtl::Null();
    struct Case {
        const char* Nome;
        QList<QVariantList> Opcoes;
        QList<QVariantList> Usuarios;
        QString Sistema;
        std::string Esperado;
        // SELECTs expected: 1 when the options row, or its absence, already settles the result,
        // and 2 when the users table is read as well.
        int Consultas;
    };
    const Case Cases[] = {
        {"options proxy; the user's blank password keeps the options' credentials",
         {{2, "proxy.local", 3128, "opu", "ops"}},
         {{7, "joao", "  "}, {8, "maria", "m8"}},
         "",
         "proxy.local|3128|opu|ops",
         2},
        {"the logged user's row replaces them",
         {{2, "proxy.local", 3128, "opu", "ops"}},
         {{8, "maria", "m8"}, {7, "joão", "se,nh\"a ç'"}},
         "",
         "proxy.local|3128|joão|se,nh\"a ç'",
         2},
        {"system proxy",
         {{1, "ignorado", 1, "opu", "ops"}},
         {},
         "http://proxy.local:8080",
         "http://proxy.local|8080|opu|ops",
         2},
        {"nulls read as '' and 0", {{2, Nulo, Nulo, Nulo, Nulo}}, {{7, Nulo, Nulo}}, "", "|0||", 2},
        {"no proxy", {{0, "proxy.local", 3128, "opu", "ops"}}, {{7, "joao", "s3"}}, "", "|0||", 1},
        {"no options row", {}, {{7, "joao", "s3"}}, "", "|0||", 1},
    };
    for (const Case& C : Cases) {
        this->Preencher(C.Opcoes, C.Usuarios);
        // Cleared for each case, as Consultas counts one load. The confirm and undo counters run
        // on through all cases.
        GSessao.SQLs.clear();
        GSessao.CodigoLogado = 7;
        GProxySistema = C.Sistema;
        EXPECT_EQ(this->Carregar(), C.Esperado) << C.Nome;
        EXPECT_EQ(GSessao.SQLs.size(), C.Consultas) << C.Nome;
    }
    // Every load confirms exactly once, also when it finds no proxy or no options row.
    EXPECT_EQ(GSessao.Confirmados, static_cast<int>(std::size(Cases)));
    EXPECT_EQ(GSessao.Desfeitos, 0);
}

TYPED_TEST(ProxyNoServidor, UserCodeIsBoundAsAValue) {
    this->Preencher({{2, "proxy.local", 3128, "opu", "ops"}}, {{7, "joao", "s3"}, {8, "maria", "m8"}});

    // A code held as text must still find the integer row 8.
    GSessao.CodigoLogado = QStringLiteral("8");
    EXPECT_EQ(this->Carregar(), "proxy.local|3128|maria|m8");

    // Text that would widen the condition if pasted is refused or compared as one value.
    GSessao.CodigoLogado = QStringLiteral("0 or 1=1");
    try {
        this->Carregar();
        ADD_FAILURE() << "no exception";
    } catch (const Exception& E) {
        EXPECT_TRUE(E.Message().startsWith("Erro ao Carregar os dados do Proxy!\r\n")) << Txt(E.Message());
    }
    // The failed load undoes its transaction once.
    EXPECT_EQ(GSessao.Desfeitos, 1);

    // Nothing was changed on the server.
    GSessao.CodigoLogado = 7;
    // Also shows that a load works again after the failed one.
    EXPECT_EQ(this->Carregar(), "proxy.local|3128|joao|s3");
}

}  // namespace
