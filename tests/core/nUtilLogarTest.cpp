/*
 * Exercises the TnLogar file log, its password masking, the three shared framework logs and the
 * summary log with its hash list, by writing real files and comparing what is on disk. The fixture
 * nUtilLogarTest clears the state the units share, pins clock and random source and starts the log
 * unit, so file names and entry times are known beforehand. A typical case switches a log on with
 * SetEh, writes through Logar, then reads back through Entradas, which drops the version line, and
 * TextoDe, which drops the entry prefix. Marker files must exist before a log's first Eh, because
 * that read settles its state. Masking and SQL formatting are text tables that need no fixture.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTime>
#include <atomic>
#include <thread>
#include <vector>

#include "core/nUtil/Produto.h"
#include "core/nUtilConfig.h"
#include "core/nUtilLogar.h"
#include "core/nUtilMini/Modos.h"
#include "platform/classes/Component.h"
#include "platform/os/Clock.h"
#include "platform/os/Process.h"
#include "platform/os/UserInteraction.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/TestUtil.h"

namespace {

// Returns its own class name, so an expected "TClasse:nome" shows that the description comes from
// the override and not from TComponent.
class TClasse : public TComponent {
public:
    using TComponent::TComponent;
    const char* ClassName() const override { return "TClasse"; }
};

// Throws the library's Exception while being described; ObjectDescriptions expects the exception's
// message, "sem nome", in place of the class name.
class TQuebrado : public TObject {
public:
    const char* ClassName() const override { throw Exception(QStringLiteral("sem nome")); }
};

// Throws a plain int, which no handler for Exception can catch; the description must then fall
// back to "Erro desconhecido".
class TQuebradoDesconhecido : public TObject {
public:
    const char* ClassName() const override { throw 42; }
};

// Past the interval after which the log looks its file name up again.
void EsperarVerificacao() {
    // sleep_for waits at least the time given, and the extra 10 ms keep the wake-up off the exact
    // edge of the interval.
    std::this_thread::sleep_for(TnLogar::IntervaloVerificacao + std::chrono::milliseconds(10));
}

// Gives the address in the form the log writes after "$": upper case, filled with zeros on the
// left to 16 digits, so 0x7F12 becomes 0000000000007F12 and null becomes sixteen zeros.
QString Hex(const void* P) {
    return QString::number(quintptr(P), 16).toUpper().rightJustified(16, u'0');
}

// The viewer program at the clock of 17 May 2024 14:03:59.125, with 42 from the random source.
// The switch folder is the program folder (TARNEX_HOME); logs go to its "Temp/".
class nUtilLogarTest : public ::testing::Test {
protected:
    // The order matters: old state goes first, then clock, random source and program name are put
    // in place, and the unit starts last, since Eh answers false until IniciarUnidade has run.
    void SetUp() override {
        Reiniciar();
        // Only the wall clock stands still. Elapsed times in the entries still grow during a test,
        // which several cases rely on after a short sleep.
        rtl::SetClock([] { return QDateTime(QDate(2024, 5, 17), QTime(14, 3, 59, 125)); });
        // Reads the member at each call, so a test can change the number between two files. The
        // lambda holds this, which is why TearDown has to take it out before the fixture is
        // destroyed.
        rtl::SetRandomSource([this] { return Aleatorio.load(); });
        nUtil::DefinirArquivoPrograma(Programa() + QStringLiteral("Lorvik"));
        nUtilLogar::IniciarUnidade();
    }
    // Runs after a failed ASSERT too, so an aborted test leaves no logs, markers or fixed clock to
    // the next one.
    void TearDown() override {
        Reiniciar();
        QDir(Temp()).removeRecursively();
        // Markers lie beside "Temp/", not in it, so removing that folder does not reach them.
        // Removing one that a log has already consumed merely returns false.
        for (const QString& Nome : Marcadores)
            QFile::remove(Programa() + Nome);
        rtl::SetClock({});
        rtl::ResetRandom();
    }
    // Called at both ends of a test: at the start against state left by whatever ran before, at
    // the end so that nothing is handed on.
    static void Reiniciar() {
        nUtilLogar::ReiniciarLogar();
        nUtil::ReiniciarProduto();
        nUtilConfig::ReiniciarConfig();
        nUtilMini::ReiniciarModos();
    }
    static QString Programa() { return rtl::ProgramFolder() + u'/'; }
    static QString Temp() { return nUtilMini::PegarDirTemp(); }

    // The config unit is reset after the file is written, so that it answers from the folder as it
    // now is. The content is empty by default because these tests depend on the marker's presence
    // alone.
    void CriarMarcador(const QString& Nome, const QByteArray& Conteudo = QByteArray()) {
        testutil::WriteAll(Programa() + Nome, Conteudo);
        Marcadores << Nome;
        nUtilConfig::ReiniciarConfig();
    }
    // The file's lines after "Versão: 2", decoded; each must end with CR LF.
    static QStringList Entradas(const QString& Arquivo) {
        // The log is written in a single-byte code page ("ã" is the one byte E3), so reading it as
        // UTF-8 would spoil the accents.
        const QString Texto = rtl::codepage::Decode(testutil::ReadAll(Arquivo));
        EXPECT_TRUE(Texto.startsWith(QStringLiteral("Versão: 2\r\n"))) << Arquivo.toStdString();
        EXPECT_TRUE(Texto.endsWith(QStringLiteral("\r\n"))) << Arquivo.toStdString();
        // A text ending in CR LF leaves an empty last part. "Versão: 2", "A" and "" become just
        // "A" once both ends are dropped, and a file with the version line alone gives an empty
        // list.
        QStringList Linhas = Texto.split(QStringLiteral("\r\n"));
        Linhas.removeFirst();
        Linhas.removeLast();
        return Linhas;
    }
    // The entry's text after time, elapsed time, counter and object description.
    static QString TextoDe(const QString& Linha) {
        // The last \S+ takes the object description, so this fits descriptions without a blank,
        // such as "nil" or "TnLogar". With "sem nome" the word "nome" would stay in the text.
        static const QRegularExpression Prefixo(
            QStringLiteral(R"(^\d\d:\d\d:\d\d [0-9:,.#]+ \d{6} \$[0-9A-F]{16} \S+ )"));
        const auto M = Prefixo.match(Linha);
        EXPECT_TRUE(M.hasMatch()) << Linha.toStdString();
        // Without a match the captured length is 0 and the whole line comes back, so the caller's
        // comparison shows the malformed entry.
        return Linha.mid(M.capturedLength());
    }

    // 0.425 appears as 42 in file names. Atomic because the lambda set in SetUp reads it on
    // whichever thread asks for a number.
    std::atomic<double> Aleatorio{0.425};
    QStringList Marcadores;
};

TEST_F(nUtilLogarTest, FileNameIsProgramLogDateAndRandomNumberInTheTemporaryFolder) {
    struct Case {
        QString mascara;
        double aleatorio;
        QString esperado;
    };
    // The number is the fraction times 100 with the decimals cut off and no padding: 0.0 gives 0
    // and 0.999 gives 99, not 100.
    const Case cases[] = {
        {QStringLiteral("yy_mm_dd_hh_nn_ss_zzz"), 0.425,
         QStringLiteral("Lorvik_Logar_24_05_17_14_03_59_125_42.log")},
        {QString(), 0.425, QStringLiteral("Lorvik_Logar__42.log")},  // empty mask: two underscores
        {QStringLiteral("yyyy"), 0.0, QStringLiteral("Lorvik_Logar_2024_0.log")},
        {QStringLiteral("yyyy"), 0.999, QStringLiteral("Lorvik_Logar_2024_99.log")},
    };
    for (const Case& c : cases) {
        // Has to be set before SetEh, which is where the file name is formed.
        Aleatorio = c.aleatorio;
        TnLogar Log(QStringLiteral("Logar"));
        Log.SetMascaraDateTime(c.mascara);
        Log.SetEh(true);
        EXPECT_EQ(Log.EhLogarFileName(), Temp() + c.esperado) << c.mascara.toStdString();
        // Switching on is enough to create the file with its version line, and that line is not
        // counted as an entry.
        EXPECT_EQ(testutil::ReadAll(Log.EhLogarFileName()), QByteArray("Vers\xE3o: 2\r\n"))
            << c.esperado.toStdString();
        EXPECT_EQ(Log.EhLogarCount(), 0);
    }
}

// Eh is deliberately not asked here: on a new log that read would settle the state and Decidido
// would no longer be false.
TEST_F(nUtilLogarTest, DefaultsOfANewLog) {
    TnLogar Log(QStringLiteral("Logar"));
    EXPECT_EQ(Log.Nome(), QStringLiteral("Logar"));
    EXPECT_EQ(Log.Dir(), Temp());
    EXPECT_EQ(Log.MascaraDateTime(), QStringLiteral("yy_mm_dd_hh_nn_ss_zzz"));
    EXPECT_TRUE(Log.OcultarDadosSigilosos());
    EXPECT_FALSE(Log.Decidido());
    EXPECT_EQ(Log.EhLogarFileName(), QString());
    EXPECT_EQ(Log.EhLogarBackup(), nlNenhum);
}

TEST_F(nUtilLogarTest, SetDirAddsTheTrailingDelimiter) {
    TnLogar Log(QStringLiteral("Logar"));
    // The delimiter is added just where it is missing: "a/b" becomes "a/b/", while "c/" below
    // stays as it is.
    Log.SetDir(Temp() + QStringLiteral("a/b"));
    EXPECT_EQ(Log.Dir(), Temp() + QStringLiteral("a/b/"));
    Log.SetDir(Temp() + QStringLiteral("c/"));
    EXPECT_EQ(Log.Dir(), Temp() + QStringLiteral("c/"));
    // Missing folders are created with the file.
    Log.SetDir(Temp() + QStringLiteral("x/y/z"));
    // Three folder levels are missing at this point, so creating the last one alone would not be
    // enough.
    Log.SetEh(true);
    EXPECT_TRUE(QFile::exists(Temp() + QStringLiteral("x/y/z/Lorvik_Logar_24_05_17_14_03_59_125_42.log")));
}

TEST_F(nUtilLogarTest, MarkerDecidesOnceAndIsConsumed) {
    CriarMarcador(QStringLiteral("Logar"));
    TnLogar Log(QStringLiteral("Logar"));
    // The first read finds the marker, deletes it, switches the log on and opens the file, as the
    // next checks confirm one by one.
    EXPECT_TRUE(Log.Eh());
    EXPECT_FALSE(QFile::exists(Programa() + QStringLiteral("Logar"))) << "the marker is one-shot";
    EXPECT_EQ(Log.EhLogarFileName(), Temp() + QStringLiteral("Lorvik_Logar_24_05_17_14_03_59_125_42.log"));
    EXPECT_TRUE(QFile::exists(Log.EhLogarFileName()));
    EXPECT_TRUE(Log.Eh()) << "later reads answer the stored state";

    TnLogar Outro(QStringLiteral("LogarTempo"));
    // Without a marker the first read stores "off". That stored answer is why the marker made next
    // is neither seen nor deleted, and why only SetEh can still switch this log on.
    EXPECT_FALSE(Outro.Eh());
    CriarMarcador(QStringLiteral("LogarTempo"));
    EXPECT_FALSE(Outro.Eh()) << "a marker created later is not seen";
    EXPECT_TRUE(QFile::exists(Programa() + QStringLiteral("LogarTempo")));
    Outro.SetEh(true);
    EXPECT_TRUE(Outro.Eh());
}

// The marker differs from the log's name in the case of one letter, so it must be neither obeyed
// nor deleted.
TEST_F(nUtilLogarTest, MarkerNameMatchesExactly) {
    CriarMarcador(QStringLiteral("logar"));
    TnLogar Log(QStringLiteral("Logar"));
    EXPECT_FALSE(Log.Eh());
    EXPECT_TRUE(QFile::exists(Programa() + QStringLiteral("logar")));
}

TEST_F(nUtilLogarTest, EveryEhIsFalseBeforeTheUnitStarts) {
    // Undoes the start made in SetUp. An Eh asked now must answer false without storing it; a
    // stored "off" would make the last check of this test fail, as the same log object is asked
    // again after the restart.
    nUtilLogar::FinalizarUnidade();
    CriarMarcador(QStringLiteral("Logar"));
    TnLogar Log(QStringLiteral("Logar"));
    EXPECT_FALSE(Log.Eh());
    EXPECT_FALSE(Log.Decidido());
    EXPECT_TRUE(QFile::exists(Programa() + QStringLiteral("Logar"))) << "the marker is not consumed";
    nUtilLogar::IniciarUnidade();
    EXPECT_TRUE(Log.Eh());
}

TEST_F(nUtilLogarTest, EntryLineHasTimeElapsedCounterObjectAndText) {
    TnLogar Log(QStringLiteral("Logar"));
    Log.SetEh(true);
    TClasse Objeto;
    Objeto.SetName(QStringLiteral("nome"));
    // Elapsed time is counted from the first entry, not from SetEh, so this one must read exactly
    // 00:00:00,000.000.
    Log.Logar(&Objeto, QStringLiteral("texto ação"));
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    Log.Logar(nullptr, QStringLiteral("segundo"));

    const QByteArray Bytes = testutil::ReadAll(Log.EhLogarFileName());
    // Compared as raw bytes, so the encoding of the text is checked along with the layout: "ação"
    // must be stored with the single bytes E7 and E3.
    const QByteArray Primeira =
        "14:03:59 00:00:00,000.000 000001 $" + Hex(&Objeto).toLatin1() + " TClasse:nome texto a\xE7\xE3o\r\n";
    EXPECT_TRUE(Bytes.startsWith("Vers\xE3o: 2\r\n" + Primeira)) << Bytes.toStdString();
    const QStringList Linhas = Entradas(Log.EhLogarFileName());
    ASSERT_EQ(Linhas.size(), 2);
    // Accepts 3 to 99 ms: the digits after "00:00:00,0" are 03 to 09 or 10 to 99. The lower bound
    // is the sleep above, the upper one leaves room for a slow machine. A null object gives
    // sixteen zeros and "nil".
    const QRegularExpression Segunda(
        QStringLiteral(R"(^14:03:59 00:00:00,0(0[3-9]|[1-9]\d)\.\d{3} 000002 \$0{16} nil segundo$)"));
    EXPECT_TRUE(Segunda.match(Linhas[1]).hasMatch()) << Linhas[1].toStdString();
    EXPECT_EQ(Log.EhLogarCount(), 2);
}

TEST_F(nUtilLogarTest, NothingIsWrittenWhileOffAndLogarDoesNotReadTheMarker) {
    CriarMarcador(QStringLiteral("Logar"));
    TnLogar Log(QStringLiteral("Logar"));
    // Logar on an undecided log drops the text and leaves the decision open, so the marker is
    // still there for a later Eh.
    Log.Logar(nullptr, QStringLiteral("x"));
    EXPECT_FALSE(Log.Decidido());
    EXPECT_TRUE(QFile::exists(Programa() + QStringLiteral("Logar")));
    // The folder may be absent or empty; either shows that no log file was made.
    EXPECT_FALSE(QDir(Temp()).exists() && !QDir(Temp()).isEmpty());
}

TEST_F(nUtilLogarTest, ObjectDescriptions) {
    TObject Objeto;
    TComponent SemNome;
    TClasse ComNome;
    ComNome.SetName(QStringLiteral("Botao1"));
    TQuebrado Quebrado;
    TQuebradoDesconhecido Desconhecido;
    struct Case {
        const TObject* objeto;
        QString esperado;
    };
    // A plain object gives its class name, a component adds ":" and its name even when that name
    // is empty. The two throwing classes show that DescreverObjeto lets no exception from
    // ClassName through to the caller.
    const Case cases[] = {
        {nullptr, QStringLiteral("$0000000000000000 nil")},
        {&Objeto, u'$' + Hex(&Objeto) + QStringLiteral(" TObject")},
        {&SemNome, u'$' + Hex(&SemNome) + QStringLiteral(" TComponent:")},
        {&ComNome, u'$' + Hex(&ComNome) + QStringLiteral(" TClasse:Botao1")},
        {&Quebrado, u'$' + Hex(&Quebrado) + QStringLiteral(" sem nome")},
        {&Desconhecido, u'$' + Hex(&Desconhecido) + QStringLiteral(" Erro desconhecido")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nUtilMini::DescreverObjeto(c.objeto), c.esperado);
}

TEST(nUtilLogarOcultarDados, MasksUsersAndPasswords) {
    struct Case {
        QString texto, esperado;
    };
    // An unquoted value ends at a blank, a ";" or a line end, so in "password=segredo;User=sa" the
    // rest survives. A quoted value runs to its own closing quote, so "a;b" in quotes is masked as
    // one, and the quotes stay.
    const Case cases[] = {
        // Both masks joined by one quote: the user value runs up to the password's opening quote.
        {QStringLiteral("ALTER USER joe PASSWORD 'x'"), QStringLiteral("ALTER USER '****'****'")},
        {QStringLiteral("PASSWORD='x'"), QStringLiteral("PASSWORD'****'****'")},
        {QStringLiteral("Database=d;password=segredo"), QStringLiteral("Database=d;password=****")},
        {QStringLiteral("Database=d;password=segredo;User=sa"),
         QStringLiteral("Database=d;password=****;User=sa")},
        {QStringLiteral("SELECT * FROM T"), QStringLiteral("SELECT * FROM T")},
        {QString(), QString()},
        {QStringLiteral("CREATE USER joe"), QStringLiteral("CREATE USER '****'")},
        {QStringLiteral("create user joe"), QStringLiteral("create user joe")},  // "USER" is case-sensitive
        {QStringLiteral("Pwd = abc def"), QStringLiteral("Pwd = **** def")},
        {QStringLiteral("SENHA: 'a b' fim"), QStringLiteral("SENHA: '****' fim")},
        {QStringLiteral("senha:\"a;b\";x"), QStringLiteral("senha:\"****\";x")},
        {QStringLiteral("PWD=a;pwd=b"), QStringLiteral("PWD=****;pwd=****")},
        {QStringLiteral("PASSWORD 'a''b' x"),
         QStringLiteral("PASSWORD '****' x")},                                // a doubled quote is inside
        {QStringLiteral("password='abc"), QStringLiteral("password='****")},  // unclosed: to the end
        {QStringLiteral("pwd=abc\r\nlinha"), QStringLiteral("pwd=****\r\nlinha")},
        {QStringLiteral("SENHAS x"), QStringLiteral("SENHAS x")},  // no blank, "=" or ":" after the word
        {QStringLiteral("PASSWORD'x'"), QStringLiteral("PASSWORD'****'")},
        {QStringLiteral("a PASSWORD"), QStringLiteral("a PASSWORD")},
        {QStringLiteral("USER"), QStringLiteral("USER")},
        {QStringLiteral("\u017Fenha=x"), QStringLiteral("\u017Fenha=****")},  // long s folds to "s"
    };
    for (const Case& c : cases)
        EXPECT_EQ(TnLogar::OcultarDados(c.texto), c.esperado) << c.texto.toStdString();
}

// Every form a statement, a parameter list or a request body gives a password in.
TEST(nUtilLogarOcultarDados, MasksPasswordsInEveryFormTheyTravel) {
    // The password word may be part of a longer name (SENHA_USUARIO, NOVASENHA), and line breaks
    // may lie around the "=". What is masked is the value that follows; the word standing as a
    // value itself, as in values ('senha', 'x'), triggers nothing.
    struct Case {
        QString texto, esperado;
    };
    // In an INSERT the column's position picks the value: SENHA is second in (NOME, SENHA, ATIVO),
    // so 'x,y' is masked, its inner comma not counting as a separator. A single literal keeps its
    // quotes and an E prefix; an expression such as hash('x', 'y') || 'z' is replaced whole by
    // ****. With too few values, as in values (1), the text stays unchanged.
    const Case cases[] = {
        {QStringLiteral("select * from USUARIO where SENHA IN ('x')"),
         QStringLiteral("select * from USUARIO where SENHA IN ('****')")},
        {QStringLiteral("where senha not in ('x', \"y\", 12) and A = 1"),
         QStringLiteral("where senha not in ('****', \"****\", ****) and A = 1")},
        {QStringLiteral("update USUARIO set SENHA_USUARIO = 'x' where ID = 1"),
         QStringLiteral("update USUARIO set SENHA_USUARIO = '****' where ID = 1")},
        {QStringLiteral("where SENHAUSU='x'"), QStringLiteral("where SENHAUSU='****'")},
        {QStringLiteral("where NOVASENHA<>'x' or SENHA LIKE 'y%'"),
         QStringLiteral("where NOVASENHA<>'****' or SENHA LIKE '****'")},
        {QStringLiteral("update U set SENHA =\r\n  'x'\r\nwhere ID = 1"),
         QStringLiteral("update U set SENHA =\r\n  '****'\r\nwhere ID = 1")},
        {QStringLiteral("SENHA\r\n= 'x'"), QStringLiteral("SENHA\r\n= '****'")},
        {QStringLiteral("SENHA = E'xy'"), QStringLiteral("SENHA = E'****'")},
        {QStringLiteral("{\"usuario\":\"ana\",\"senha\":\"x\"}"),
         QStringLiteral("{\"usuario\":\"ana\",\"senha\":\"****\"}")},
        {QStringLiteral("{\"senha\": \"a\\\"b\", \"n\": 1}"), QStringLiteral("{\"senha\": \"****\", \"n\": 1}")},
        {QStringLiteral("{\"novaSenha\" : 123}"), QStringLiteral("{\"novaSenha\" : ****")},
        {QStringLiteral("Authorization: Bearer eyJhbGciOi.x.y\r\nHost: h"),
         QStringLiteral("Authorization: Bearer ****\r\nHost: h")},
        {QStringLiteral("authorization:Basic dXNlcjpwYXNz"), QStringLiteral("authorization:Basic ****")},
        {QStringLiteral("{\"Authorization\": \"Bearer abc\"}"), QStringLiteral("{\"Authorization\": \"Bearer ****\"}")},
        {QStringLiteral("token bearer abc fim"), QStringLiteral("token bearer **** fim")},
        // Values given by position in an INSERT, every row, quotes kept for a single literal.
        {QStringLiteral("insert into USUARIO (NOME, SENHA, ATIVO) values ('ana', 'x,y', 1)"),
         QStringLiteral("insert into USUARIO (NOME, SENHA, ATIVO) values ('ana', '****', 1)")},
        {QStringLiteral("INSERT INTO U (ID, \"Password\")\r\nVALUES (1, 'a''b'), (2, E'c')"),
         QStringLiteral("INSERT INTO U (ID, \"Password\")\r\nVALUES (1, '****'), (2, E'****')")},
        {QStringLiteral("insert into U (SENHA_USU, ID) values (hash('x', 'y') || 'z', 3)"),
         QStringLiteral("insert into U (SENHA_USU, ID) values (****, 3)")},
        {QStringLiteral("update or insert into U (ID, PWD) values (1, :PWD) matching (ID)"),
         QStringLiteral("update or insert into U (ID, PWD) values (1, ****) matching (ID)")},
        {QStringLiteral("insert into \"MY T\" (A, SENHA) values (1,'x')"),
         QStringLiteral("insert into \"MY T\" (A, SENHA) values (1,'****')")},
        {QStringLiteral("insert into U (A, B) values ('senha', 'x')"),
         QStringLiteral("insert into U (A, B) values ('senha', 'x')")},
        {QStringLiteral("insert into U (A, SENHA) select A, S from V"),
         QStringLiteral("insert into U (A, SENHA) select A, S from V")},
        {QStringLiteral("insert into U (A, SENHA) values (1"), QStringLiteral("insert into U (A, SENHA) values (1")},
        {QStringLiteral("insert into U (A, SENHA) values (1)"), QStringLiteral("insert into U (A, SENHA) values (1)")},
        // No value given: nothing to mask.
        {QStringLiteral("select SENHA_USUARIO, NOME from USUARIO"), QStringLiteral("select SENHA_USUARIO, NOME from USUARIO")},
        {QStringLiteral("Authorization required"), QStringLiteral("Authorization required")},
        {QStringLiteral("SENHA IN"), QStringLiteral("SENHA IN")},
        {QStringLiteral("SENHAS x"), QStringLiteral("SENHAS x")},
    };
    for (const Case& c : cases) {
        const QString Mascarado = TnLogar::OcultarDados(c.texto);
        EXPECT_EQ(Mascarado, c.esperado) << c.texto.toStdString();
    }
}

TEST_F(nUtilLogarTest, EntriesAreMaskedUnlessMaskingIsOff) {
    TnLogar Log(QStringLiteral("Logar"));
    Log.SetEh(true);
    Log.Logar(nullptr, QStringLiteral("Database=d;password=segredo"));
    // Applies to entries written from here on; the one already in the file stays masked.
    Log.SetOcultarDadosSigilosos(false);
    Log.Logar(nullptr, QStringLiteral("Database=d;password=segredo"));
    const QStringList Linhas = Entradas(Log.EhLogarFileName());
    ASSERT_EQ(Linhas.size(), 2);
    EXPECT_EQ(TextoDe(Linhas[0]), QStringLiteral("Database=d;password=****"));
    EXPECT_EQ(TextoDe(Linhas[1]), QStringLiteral("Database=d;password=segredo"));
}

// A pause keeps the earlier state in EhLogarBackup and switches the log off; resuming restores
// that state and clears the backup. The notes "Pausar" and "Retomar" are written only when the log
// was on.
TEST_F(nUtilLogarTest, PausarAndRetomar) {
    struct Case {
        const char* nome;
        int estado;  // -1 undecided, 0 off, 1 on
        int pausas;
        QStringList esperadas;  // texts written
        bool ehDepois, decididoDepois;
    };
    const Case cases[] = {
        {"undecided", -1, 2, {}, false, false},
        {"off", 0, 2, {}, false, true},
        {"on", 1, 1, {QStringLiteral("Pausar"), QStringLiteral("Retomar")}, true, true},
        {"on, paused twice", 1, 2, {QStringLiteral("Pausar"), QStringLiteral("Retomar")}, true, true},
    };
    for (const Case& c : cases) {
        TnLogar Log(QStringLiteral("Logar"));
        if (c.estado >= 0)
            Log.SetEh(c.estado == 1);
        // With two pauses the second must not replace the backup with "off", or one Retomar could
        // not bring the log back. It must not write a second "Pausar" either.
        for (int I = 0; I < c.pausas; ++I) {
            Log.Pausar();
            // The undecided case is left out because calling Eh would itself settle the state and
            // spoil the check of Decidido further down.
            if (c.estado >= 0) {
                EXPECT_FALSE(Log.Eh()) << c.nome;
            }
        }
        EXPECT_EQ(Log.EhLogarBackup(), c.estado < 0 ? nlNenhum : c.estado ? nlSim : nlNao) << c.nome;
        Log.Retomar();
        EXPECT_EQ(Log.EhLogarBackup(), nlNenhum) << c.nome;
        // Must come before the Eh below: for the undecided case that call decides, after which
        // Decidido would be true.
        EXPECT_EQ(Log.Decidido(), c.decididoDepois) << c.nome;
        EXPECT_EQ(Log.Eh(), c.ehDepois) << c.nome;
        QStringList Textos;
        if (!Log.EhLogarFileName().isEmpty())
            for (const QString& Linha : Entradas(Log.EhLogarFileName())) {
                Textos << TextoDe(Linha);
                // The notes carry the log itself as their object, and its description has no ":"
                // after the class name.
                EXPECT_TRUE(Linha.contains(u'$' + Hex(&Log) + QStringLiteral(" TnLogar ")))
                    << Linha.toStdString();
            }
        EXPECT_EQ(Textos, c.esperadas) << c.nome;
        // Clock and random number are fixed, so the next round forms the same file name and would
        // otherwise meet the entries of this one.
        QDir(Temp()).removeRecursively();
    }
}

// With this marker present Pausar neither switches off, keeps a backup nor writes a note, and
// Retomar has nothing to restore, so the file ends up with no entries.
TEST_F(nUtilLogarTest, LogarNaoPausarKeepsTheLogRunning) {
    CriarMarcador(QStringLiteral("logar.nao.pausar"));
    TnLogar Log(QStringLiteral("Logar"));
    Log.SetEh(true);
    Log.Pausar();
    EXPECT_TRUE(Log.Eh());
    EXPECT_EQ(Log.EhLogarBackup(), nlNenhum);
    Log.Retomar();
    EXPECT_EQ(Entradas(Log.EhLogarFileName()), QStringList());
}

TEST_F(nUtilLogarTest, NewMaskStartsANewFileAndTheElapsedTimeGoesOn) {
    TnLogar Log(QStringLiteral("Logar"));
    Log.SetMascaraDateTime(QStringLiteral("yyyy"));  // while off: no file
    EXPECT_EQ(Log.EhLogarFileName(), QString());
    Log.SetEh(true);
    Log.Logar(nullptr, QStringLiteral("a"));
    Log.Logar(nullptr, QStringLiteral("b"));
    const QString Primeiro = Log.EhLogarFileName();
    // The name alone could not reveal a restart, since clock and random number are unchanged and
    // would form it again. The later check that this file still holds exactly two entries covers
    // that.
    Log.SetMascaraDateTime(QStringLiteral("yyyy"));  // the same value: nothing
    EXPECT_EQ(Log.EhLogarFileName(), Primeiro);
    // Puts measurable time between the first entry and the next one, so the elapsed field of "c"
    // cannot be zero unless counting began anew.
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    Aleatorio = 0.07;
    // On a running log a different mask opens a new file at once: "mm" gives the month 05 and 0.07
    // gives 7.
    Log.SetMascaraDateTime(QStringLiteral("mm"));
    EXPECT_EQ(Log.EhLogarFileName(), Temp() + QStringLiteral("Lorvik_Logar_05_7.log"));
    EXPECT_EQ(Log.EhLogarCount(), 0);
    Log.Logar(nullptr, QStringLiteral("c"));
    EXPECT_EQ(Entradas(Primeiro).size(), 2);
    const QStringList Novas = Entradas(Log.EhLogarFileName());
    ASSERT_EQ(Novas.size(), 1);
    // The counter starts again with the file, while the elapsed time checked next still runs from
    // "a" in the first file.
    EXPECT_TRUE(Novas[0].contains(QStringLiteral(" 000001 "))) << Novas[0].toStdString();
    EXPECT_FALSE(Novas[0].contains(QStringLiteral(" 00:00:00,000.000 "))) << Novas[0].toStdString();
}

// A folder that cannot be created: a file lies where it should be.
class nUtilLogarFalhaTest : public nUtilLogarTest {
protected:
    // The base goes first, because it sets up what Temp() depends on and starts the unit. The
    // blocking file is then written into a folder that must already exist.
    void SetUp() override {
        nUtilLogarTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(Temp()));
        testutil::WriteAll(Temp() + QStringLiteral("ocupado"), "x");
    }
    // The path leads through a regular file, so no folder can be made there whatever rights the
    // user running the tests has.
    QString Bloqueada() const { return Temp() + QStringLiteral("ocupado/logs"); }
    // A member, so it outlives the guard that a test creates on its stack to install it.
    TScriptedInteraction Script;
};

// A folder that fails leaves the log decided and off, so later Logar calls do nothing. A failed
// write on a running log, tested next, leaves it undecided instead.
TEST_F(nUtilLogarFalhaTest, FolderThatCannotBeCreatedSwitchesTheLogOffSilently) {
    rtl::TInteractionGuard Guard(Script);
    TnLogar Log(QStringLiteral("Logar"));
    Log.SetDir(Bloqueada());
    EXPECT_NO_THROW(Log.SetEh(true));
    EXPECT_FALSE(Log.Eh());
    EXPECT_TRUE(Log.Decidido());
    EXPECT_NO_THROW(Log.Logar(nullptr, QStringLiteral("x")));
    EXPECT_EQ(Script.Verify(), QString()) << "no message outside internal use";
}

TEST_F(nUtilLogarFalhaTest, InternalUseShowsTheFailures) {
    CriarMarcador(QStringLiteral("uso.interno"));
    // The script is filled in before the guard installs it, so both messages are expected by the
    // time SetEh meets the first failure.
    Script.ExpectMessage(QStringLiteral("Não foi possível criar a pasta ") + Temp() +
                         QStringLiteral("ocupado"));
    Script.ExpectMessage(QStringLiteral("(Logar) TnLogar.LogarGravar: Não foi possível gravar em "));
    rtl::TInteractionGuard Guard(Script);

    TnLogar Log(QStringLiteral("Logar"));
    Log.SetDir(Bloqueada());
    EXPECT_NO_THROW(Log.SetEh(true));
    EXPECT_FALSE(Log.Eh());

    // A file removed under the log: once the name is looked up again the write fails and the
    // state is undecided again.
    Log.SetDir(Temp());
    // The earlier failure is not final: with a usable folder SetEh switches the same log on again.
    Log.SetEh(true);
    ASSERT_TRUE(QFile::remove(Log.EhLogarFileName()));
    // A removed file can still be written through an open descriptor, so without the wait the
    // entry could succeed unseen and no failure would arise.
    EsperarVerificacao();
    EXPECT_NO_THROW(Log.Logar(nullptr, QStringLiteral("x")));
    EXPECT_FALSE(Log.Decidido());
    // Made only now, after the failure. Had the log stored "off", this marker would go unnoticed.
    CriarMarcador(QStringLiteral("Logar"));
    EXPECT_TRUE(Log.Eh()) << "the marker is consulted again";
    EXPECT_EQ(Script.Verify(), QString());
}

// What happens to the file under an open log, looked up by name at the next entry.
TEST_F(nUtilLogarTest, FileChangedUnderTheLogIsFollowedByItsName) {
    struct Case {
        const char* nome;
        // A plain function pointer, which lambdas without captures convert to. They return void
        // because ASSERT macros need that; a failed one leaves the lambda, not the test.
        void (*mudar)(const QString& Arquivo);
        bool gravada;      // whether the entry after the change is written
        QByteArray antes;  // what the name holds in front of that entry
    };
    // Two groups: where the name still leads to a regular file the log goes on in it, and where it
    // leads to nothing or to a link the entry is dropped and the log becomes undecided.
    const Case cases[] = {
        {"rotated: renamed away and made anew",
         [](const QString& A) {
             ASSERT_TRUE(QFile::rename(A, A + QStringLiteral(".1")));
             testutil::WriteAll(A, QByteArray());
         },
         true, QByteArray()},
        {"another file renamed over it",
         [](const QString& A) {
             testutil::WriteAll(A + QStringLiteral(".novo"), "outro\r\n");
             // The system call replaces an existing target in one step, whereas QFile::rename
             // refuses when the target exists.
             ASSERT_EQ(::rename(QFile::encodeName(A + QStringLiteral(".novo")).constData(),
                                QFile::encodeName(A).constData()),
                       0);
         },
         true, "outro\r\n"},
        {"emptied in place: written at the new end",
         [](const QString& A) { ASSERT_TRUE(QFile::resize(A, 0)); }, true, QByteArray()},
        {"removed", [](const QString& A) { ASSERT_TRUE(QFile::remove(A)); }, false, QByteArray()},
        {"renamed away", [](const QString& A) { ASSERT_TRUE(QFile::rename(A, A + QStringLiteral(".1"))); },
         false, QByteArray()},
        {"replaced by a symbolic link",
         [](const QString& A) {
             // The target's content is compared at the end of the round: an entry written through
             // the link would show up there.
             testutil::WriteAll(A + QStringLiteral(".alvo"), "alvo\r\n");
             ASSERT_TRUE(QFile::remove(A));
             ASSERT_TRUE(QFile::link(A + QStringLiteral(".alvo"), A));
         },
         false, QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nome);
        // Each round forms the same file name, so remains of the round before, such as ".1" or
        // ".alvo", would falsify the checks below.
        QDir(Temp()).removeRecursively();
        TnLogar Log(QStringLiteral("Logar"));
        Log.SetEh(true);
        const QString Arquivo = Log.EhLogarFileName();
        Log.Logar(nullptr, QStringLiteral("antes"));
        c.mudar(Arquivo);
        EsperarVerificacao();
        Log.Logar(nullptr, QStringLiteral("depois"));
        EXPECT_EQ(Log.Decidido(), c.gravada);
        if (c.gravada) {
            const QByteArray Bytes = testutil::ReadAll(Arquivo);
            EXPECT_TRUE(Bytes.startsWith(c.antes)) << Bytes.toStdString();
            // Entradas cannot be used here, as a file the log merely follows gets no version line.
            // What comes after the earlier content is one entry plus the empty part behind its CR
            // LF, hence a size of two.
            const QStringList Linhas =
                rtl::codepage::Decode(Bytes.mid(c.antes.size())).split(QStringLiteral("\r\n"));
            ASSERT_EQ(Linhas.size(), 2) << Bytes.toStdString();
            EXPECT_EQ(TextoDe(Linhas[0]), QStringLiteral("depois"));
            // Following the file does not restart the counter: "antes" was entry 1, so this is 2.
            EXPECT_TRUE(Linhas[0].contains(QStringLiteral(" 000002 "))) << Linhas[0].toStdString();
        } else {
            EXPECT_FALSE(QFileInfo(Arquivo).isFile() && !QFileInfo(Arquivo).isSymLink())
                << "a name that does not open is not made again";
        }
        // Only the cases that renamed the log away leave this file. It must hold "antes" alone, so
        // "depois" did not go to the old file through a handle still open.
        if (QFile::exists(Arquivo + QStringLiteral(".1"))) {
            EXPECT_EQ(Entradas(Arquivo + QStringLiteral(".1")).size(), 1) << "the old file keeps its entry";
        }
        if (QFile::exists(Arquivo + QStringLiteral(".alvo"))) {
            EXPECT_EQ(testutil::ReadAll(Arquivo + QStringLiteral(".alvo")), QByteArray("alvo\r\n"));
        }
    }
}

// Two writers run without a pause while the file is swapped under them. Afterwards both files
// together must hold each entry once, whole and in counter order.
TEST_F(nUtilLogarTest, TwoThreadsWriteWholeEntriesAcrossARotation) {
    TnLogar Log(QStringLiteral("Logar"));
    Log.SetEh(true);
    const QString Arquivo = Log.EhLogarFileName();
    const QString Antigo = Arquivo + QStringLiteral(".1");
    std::atomic<bool> Parar{false};
    const auto Trabalho = [&](int T) {
        for (int I = 0; !Parar; ++I)
            Log.Logar(nullptr, QStringLiteral("t%1 i%2 ").arg(T).arg(I) + QString(40, u'z'));
    };
    std::thread A(Trabalho, 0), B(Trabalho, 1);
    // Waits for 200 entries so that the old file has a good number of them before the swap.
    const bool Comecou = testutil::Aguardar([&] { return Log.EhLogarCount() >= 200; });
    // The name never goes missing: the old file keeps a second name, a new one is renamed over.
    const bool Girou =
        ::link(QFile::encodeName(Arquivo).constData(), QFile::encodeName(Antigo).constData()) == 0;
    testutil::WriteAll(Arquivo + QStringLiteral(".novo"), QByteArray());
    const bool Trocou = ::rename(QFile::encodeName(Arquivo + QStringLiteral(".novo")).constData(),
                                 QFile::encodeName(Arquivo).constData()) == 0;
    // An entry is about 105 bytes long, so 10000 bytes are some 95 entries in the new file, enough
    // to show that both threads have moved on to it.
    const bool Seguiu = testutil::Aguardar([&] { return QFileInfo(Arquivo).size() > 10000; });
    Parar = true;
    A.join();
    B.join();
    // The results are kept in variables and asserted only after both joins: a failing ASSERT
    // returns from the test, and destroying a thread that is still joinable ends the process.
    ASSERT_TRUE(Comecou && Girou && Trocou && Seguiu);
    EXPECT_TRUE(Log.Decidido());

    // The old file starts with the version line and so can go through Entradas; the new one was
    // put there empty and has entries only, so it is split directly.
    QStringList Linhas = Entradas(Antigo);
    const qsizetype NoAntigo = Linhas.size();
    const QString Novo = rtl::codepage::Decode(testutil::ReadAll(Arquivo));
    EXPECT_TRUE(Novo.endsWith(QStringLiteral("\r\n")));
    Linhas += Novo.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(Linhas.size(), Log.EhLogarCount()) << "no entry lost";
    static const QRegularExpression Forma(
        QStringLiteral(R"(^\d\d:\d\d:\d\d [0-9:,.#]{16} (\d{6}) \$0{16} nil t([01]) i(\d+) z{40}$)"));
    // The next number expected from each of the two threads, starting at 0 as their loops do.
    int Proximo[2] = {0, 0};
    for (qsizetype N = 0; N < Linhas.size(); ++N) {
        const auto M = Forma.match(Linhas[N]);
        ASSERT_TRUE(M.hasMatch()) << N << (N < NoAntigo ? " old: " : " new: ") << Linhas[N].toStdString();
        // Counters start at 1 and list indexes at 0, so the first line carries 000001. An entry
        // written to the old file after a later one in the new file would break the sequence here.
        ASSERT_EQ(M.captured(1).toInt(), N + 1) << "the counter runs on over both files";
        // Compares with the thread's expected number, then raises it. Thread 1 must therefore show
        // i0, i1, i2 in that order, whatever lies between them.
        ASSERT_EQ(M.captured(3).toInt(), Proximo[M.captured(2).toInt()]++);
    }
}

// Each entry is in the file as soon as Logar returns: nothing waits in the process for a flush.
TEST_F(nUtilLogarTest, EntriesSurviveTheProcessBeingKilled) {
    const pid_t Filho = ::fork();
    // The child inherits the fixed clock and random source. It ends by SIGKILL, which cannot be
    // caught, so no destructor or buffer flush can rescue an entry; _exit only serves if the
    // signal fails, and keeps the child out of the rest of the test run.
    if (Filho == 0) {
        TnLogar Log(QStringLiteral("Logar"));
        Log.SetEh(true);
        Log.Logar(nullptr, QStringLiteral("primeira"));
        Log.Logar(nullptr, QStringLiteral("última"));
        ::kill(::getpid(), SIGKILL);
        ::_exit(1);
    }
    ASSERT_GT(Filho, 0);
    int Status = 0;
    ASSERT_EQ(::waitpid(Filho, &Status, 0), Filho);
    // Makes sure the child really got as far as the signal, as an ordinary exit would not prove
    // anything about buffering.
    ASSERT_TRUE(WIFSIGNALED(Status) && WTERMSIG(Status) == SIGKILL) << Status;
    // The log object existed only in the child, so the parent spells out the name that the
    // fixture's clock and random number lead to.
    const QStringList Linhas = Entradas(Temp() + QStringLiteral("Lorvik_Logar_24_05_17_14_03_59_125_42.log"));
    ASSERT_EQ(Linhas.size(), 2);
    EXPECT_EQ(TextoDe(Linhas[0]), QStringLiteral("primeira"));
    EXPECT_EQ(TextoDe(Linhas[1]), QStringLiteral("última"));
}

// The time of an entry is the clock's at that entry: a clock put in between counts at once, and
// with the system clock the local time follows a change of the zone from the next second on.
TEST_F(nUtilLogarTest, EntryTimeFollowsTheClockAndTheZone) {
    TnLogar Log(QStringLiteral("Logar"));
    Log.SetEh(true);
    Log.Logar(nullptr, QStringLiteral("a"));
    // The 999 ms are cut off, not rounded: the entry must read 09:15:00.
    rtl::SetClock([] { return QDateTime(QDate(2024, 5, 17), QTime(9, 15, 0, 999)); });
    Log.Logar(nullptr, QStringLiteral("b"));
    // Back to the system clock, which the zone checks need, since a fixed clock would not react to
    // TZ.
    rtl::SetClock({});

    // The entry's time against UTC read around it, moved by Deslocamento seconds.
    const auto LogarEConferir = [&Log](const QString& Texto, int Deslocamento) {
        // UTC is read on both sides of the call because the second may change in between; the
        // entry may match either one. Adding the offset by hand keeps the expected value
        // independent of the zone handling under test.
        const QDateTime Antes = QDateTime::currentDateTimeUtc().addSecs(Deslocamento);
        Log.Logar(nullptr, Texto);
        const QDateTime Depois = QDateTime::currentDateTimeUtc().addSecs(Deslocamento);
        const QString Linha = Entradas(Log.EhLogarFileName()).constLast();
        EXPECT_TRUE(Linha.endsWith(u' ' + Texto)) << Linha.toStdString();
        const QString Hora = Linha.left(8);
        EXPECT_TRUE(Hora == Antes.toString(QStringLiteral("hh:mm:ss")) ||
                    Hora == Depois.toString(QStringLiteral("hh:mm:ss")))
            << Linha.toStdString() << " between " << Antes.toString().toStdString() << " and "
            << Depois.toString().toStdString();
    };
    {
        testutil::TScopedEnv Zona("TZ", QStringLiteral("UTC0"));
        LogarEConferir(QStringLiteral("c"), 0);
        // In a POSIX zone text the number is what must be added to local time to get UTC. "<-03>3"
        // is thus three hours behind UTC, which is the -3 * 3600 passed below.
        qputenv("TZ", "<-03>3");
        // Waits until the current second is over, since an entry within it may still show the hour
        // of the old zone.
        const qint64 Segundo = QDateTime::currentSecsSinceEpoch();
        EXPECT_TRUE(testutil::Aguardar([&] { return QDateTime::currentSecsSinceEpoch() != Segundo; }, 3000));
        LogarEConferir(QStringLiteral("d"), -3 * 3600);
    }
    ::tzset();

    const QStringList Linhas = Entradas(Log.EhLogarFileName());
    ASSERT_EQ(Linhas.size(), 4);
    EXPECT_TRUE(Linhas[0].startsWith(QStringLiteral("14:03:59 "))) << Linhas[0].toStdString();
    EXPECT_TRUE(Linhas[1].startsWith(QStringLiteral("09:15:00 "))) << Linhas[1].toStdString();
}

TEST_F(nUtilLogarTest, FrameworkLogsAndTheirWrappers) {
    // Before CriarLogs there are no shared logs; the wrappers must then answer false or do
    // nothing.
    EXPECT_FALSE(nUtil::EhLogar());
    EXPECT_NO_THROW(nUtil::Logar(nullptr, QStringLiteral("x")));
    EXPECT_NO_THROW(nUtil::PausarLogar());
    EXPECT_NO_THROW(nUtil::LogarSumario(nullptr, QString(), QString(), QString(), QString(), 0));

    nUtilLogar::CriarLogs();
    // Keeps its own reference, used below to compare identity after the second CriarLogs and to
    // reach the log after LiberarLogs.
    const auto Geral = nUtilLogar::LogGeral();
    ASSERT_TRUE(Geral && nUtilLogar::LogTempo() && nUtilLogar::LogSumario());
    EXPECT_EQ(Geral->Nome(), QStringLiteral("Logar"));
    EXPECT_EQ(nUtilLogar::LogTempo()->Nome(), QStringLiteral("LogarTempo"));
    EXPECT_EQ(nUtilLogar::LogSumario()->Nome(), QStringLiteral("LogarSumario"));
    nUtilLogar::CriarLogs();
    EXPECT_EQ(nUtilLogar::LogGeral(), Geral) << "a second call keeps the logs";

    // The logs already exist, but none has been asked for its state yet, so the marker still
    // counts. It bears the name of the timing log and must switch on that one alone.
    CriarMarcador(QStringLiteral("LogarTempo"));
    EXPECT_FALSE(nUtil::EhLogar());
    EXPECT_TRUE(nUtil::EhLogarTempo());
    EXPECT_FALSE(nUtil::EhLogarSumario());
    Geral->SetEh(true);
    nUtil::Logar(nullptr, QStringLiteral("geral"));
    nUtil::PausarLogar();
    // Falls between pause and resume and must be missing from the file, without being written
    // later.
    nUtil::Logar(nullptr, QStringLiteral("perdido"));
    nUtil::RetomarLogar();
    nUtil::LogarTempo(nullptr, QStringLiteral("tempo"));
    QStringList Textos;
    for (const QString& Linha : Entradas(Geral->EhLogarFileName()))
        Textos << TextoDe(Linha);
    EXPECT_EQ(Textos,
              (QStringList{QStringLiteral("geral"), QStringLiteral("Pausar"), QStringLiteral("Retomar")}));
    const QStringList Tempo = Entradas(nUtilLogar::LogTempo()->EhLogarFileName());
    ASSERT_EQ(Tempo.size(), 1);
    EXPECT_EQ(TextoDe(Tempo[0]), QStringLiteral("tempo"));

    nUtilLogar::LiberarLogs();
    EXPECT_FALSE(nUtilLogar::LogGeral() || nUtilLogar::LogTempo() || nUtilLogar::LogSumario());
    EXPECT_TRUE(Geral->Eh()) << "a reference held by a caller stays valid";
}

TEST(nUtilLogarFormatarSQLParaLog, TrimsJoinsLinesAndAppendsParameters) {
    struct Case {
        QString sql, parametros, esperado;
    };
    // Blanks and line ends are trimmed at both ends first, then each CR LF inside becomes one
    // blank, so an empty line leaves two. Parameters follow unchanged on a line of their own, and
    // empty parameters add no line.
    const Case cases[] = {
        {QStringLiteral("  SELECT *\r\nFROM T\r\n "), QString(), QStringLiteral("SELECT * FROM T")},
        {QStringLiteral("SELECT :A\r\n\r\nFROM T"), QStringLiteral("A=1|B=2"),
         QStringLiteral("SELECT :A  FROM T\r\nA=1|B=2")},
        {QStringLiteral("A\nB"), QString(), QStringLiteral("A\nB")},  // a lone LF stays
        {QString(), QString(), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nUtil::FormatarSQLParaLog(c.sql, c.parametros), c.esperado) << c.sql.toStdString();
}

class nUtilLogarSumarioTest : public nUtilLogarTest {
protected:
    // The shared logs are created but stay off, so that a test can also check the summary log
    // before calling Ligar.
    void SetUp() override {
        nUtilLogarTest::SetUp();
        nUtilLogar::CriarLogs();
    }
    void Ligar() { nUtilLogar::LogSumario()->SetEh(true); }
    // The entries' texts; a line that does not start an entry continues the one before.
    static QStringList Textos(const TnLogar& Log) {
        // Matches only as far as the "$" of the object field, which is enough to tell an entry's
        // first line from a stack line that follows it.
        static const QRegularExpression Inicio(QStringLiteral(R"(^\d\d:\d\d:\d\d [0-9:,.#]+ \d{6} \$)"));
        QStringList R;
        // Stack entries spread over several lines. Rejoining them with CR LF gives one text per
        // entry, so the size of the list is the number of entries.
        for (const QString& Linha : Entradas(Log.EhLogarFileName())) {
            if (Inicio.match(Linha).hasMatch())
                R << TextoDe(Linha);
            else if (!R.isEmpty())
                R.last() += QStringLiteral("\r\n") + Linha;
        }
        return R;
    }
    static QStringList Textos() { return Textos(*nUtilLogar::LogSumario()); }
    // A call stack: lines of nine blanks and a frame.
    static bool EhPilha(const QString& Texto) {
        // A line of just nine blanks has no frame and fails, as does a single line: a stack must
        // show at least two frames.
        const QStringList Linhas = Texto.split(QStringLiteral("\r\n"));
        for (const QString& Linha : Linhas)
            if (!Linha.startsWith(QString(9, u' ')) || Linha.size() == 9)
                return false;
        return Linhas.size() > 1;
    }
};

TEST_F(nUtilLogarSumarioTest, EntryHasPrefixCountTimeHashAndSqlOnOneLine) {
    Ligar();
    struct Case {
        Integer contador;
        QString esperado;
    };
    // The counter is padded to five digits but not cut, so 123456 keeps its six. In the text each
    // CR LF becomes " -> ", which keeps the entry on one line.
    const Case cases[] = {
        {7, QStringLiteral("E. 00007 00:00:00,001.000 0123456789 SELECT 1 -> FROM T -> A=1")},
        {123456, QStringLiteral("E. 123456 00:00:00,001.000 0123456789 SELECT 1 -> FROM T -> A=1")},
        {0, QStringLiteral("E. 00000 00:00:00,001.000 0123456789 SELECT 1 -> FROM T -> A=1")},
    };
    QStringList Esperados;
    for (const Case& c : cases) {
        nUtil::LogarSumario(nullptr, QStringLiteral("0123456789"), QStringLiteral("E"),
                            QStringLiteral("SELECT 1\r\nFROM T\r\nA=1"), QStringLiteral("00:00:00,001.000"),
                            c.contador);
        Esperados << c.esperado;
    }
    EXPECT_EQ(Textos(), Esperados);
}

TEST_F(nUtilLogarSumarioTest, NothingWhileOffAndTheHashListIsNotRead) {
    testutil::WriteAll(Programa() + QStringLiteral("HashStack.txt"), "0123456789\r\n");
    nUtil::LogarSumario(nullptr, QStringLiteral("0123456789"), QStringLiteral("E"), QStringLiteral("x"),
                        QString(), 1);
    EXPECT_EQ(nUtilLogar::LogSumario()->EhLogarFileName(), QString());
    // The file is deleted before the list is asked. Had LogarSumario read it while the log was
    // off, the hash would still be remembered and the answer below would be true.
    QFile::remove(Programa() + QStringLiteral("HashStack.txt"));
    EXPECT_FALSE(nUtilLogar::HashComPilha(QStringLiteral("0123456789")));
}

TEST_F(nUtilLogarSumarioTest, HashStackListIsReadOnceIgnoringCaseWithinItsCap) {
    QByteArray Conteudo = "abcdef0123\r\n0123456789\n";
    // The cap is 1048576 bytes. The two hash lines take 23, the filler 1048550 and its line end 1,
    // which makes 1048574, so just "AA" of "AAA" fits inside.
    Conteudo += QByteArray((1 << 20) - Conteudo.size() - 3, 'x') + "\nAAA\nBBB\n";  // "AAA" crosses the cap
    testutil::WriteAll(Programa() + QStringLiteral("HashStack.txt"), Conteudo);
    struct Case {
        QString hash;
        bool esperado;
    };
    // Case is ignored but a trailing blank is not. The line cut by the cap counts neither whole
    // nor as the part that was read, and lines beyond it are unknown.
    const Case cases[] = {
        {QStringLiteral("ABCDEF0123"), true},   {QStringLiteral("0123456789"), true},
        {QStringLiteral("0123456789 "), false}, {QStringLiteral("AAA"), false},
        {QStringLiteral("AA"), false},  // the part of the line inside the cap
        {QStringLiteral("BBB"), false},         {QStringLiteral("999"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nUtilLogar::HashComPilha(c.hash), c.esperado) << c.hash.toStdString();

    // The earlier lookups have loaded the list, so this new content stays unseen until LiberarLogs
    // drops what was loaded.
    testutil::WriteAll(Programa() + QStringLiteral("HashStack.txt"), "999\r\n");
    EXPECT_FALSE(nUtilLogar::HashComPilha(QStringLiteral("999"))) << "read once per run";
    nUtilLogar::LiberarLogs();
    EXPECT_TRUE(nUtilLogar::HashComPilha(QStringLiteral("999"))) << "forgotten with the logs";
    QFile::remove(Programa() + QStringLiteral("HashStack.txt"));
}

TEST_F(nUtilLogarSumarioTest, ListedHashAddsAStackEntry) {
    testutil::WriteAll(Programa() + QStringLiteral("HashStack.txt"), "abcdef0123\r\n");
    Ligar();
    // This hash is not listed and gives one entry. The next is listed in lower case and gives its
    // entry plus a stack, three in total.
    nUtil::LogarSumario(nullptr, QStringLiteral("0000000001"), QStringLiteral("E"), QStringLiteral("A"),
                        QStringLiteral("t"), 1);
    nUtil::LogarSumario(nullptr, QStringLiteral("ABCDEF0123"), QStringLiteral("E"), QStringLiteral("B"),
                        QStringLiteral("t"), 2);
    const QStringList Registros = Textos();
    ASSERT_EQ(Registros.size(), 3);
    EXPECT_EQ(Registros[0], QStringLiteral("E. 00001 t 0000000001 A"));
    EXPECT_EQ(Registros[1], QStringLiteral("E. 00002 t ABCDEF0123 B"));
    EXPECT_TRUE(EhPilha(Registros[2])) << Registros[2].toStdString();
    QFile::remove(Programa() + QStringLiteral("HashStack.txt"));
}

TEST_F(nUtilLogarSumarioTest, TimingLogAddsTheStackOnRequest) {
    nUtilLogar::LogTempo()->SetEh(true);
    nUtil::LogarTempo(nullptr, QStringLiteral("sem"), false);
    nUtil::LogarTempo(nullptr, QStringLiteral("com"), true);
    const QStringList Registros = Textos(*nUtilLogar::LogTempo());
    ASSERT_EQ(Registros.size(), 2);
    EXPECT_EQ(Registros[0], QStringLiteral("sem"));
    EXPECT_TRUE(Registros[1].startsWith(QStringLiteral("com\r\n"))) << Registros[1].toStdString();
    // "com" and CR LF are five characters; what follows them is the stack, which here shares the
    // entry with the text instead of having its own.
    EXPECT_TRUE(EhPilha(Registros[1].mid(5))) << Registros[1].toStdString();
}

// The main thread is blocked in join while the workers write. If an entry needed the main thread
// or its event loop to get written, this test would hang.
TEST_F(nUtilLogarTest, WorkersLogWhileTheMainThreadWaitsForThem) {
    TnLogar Log(QStringLiteral("Logar"));
    Log.SetEh(true);
    constexpr int Threads = 8;
    constexpr int PorThread = 300;
    std::vector<std::thread> Lista;
    for (int T = 0; T < Threads; ++T)
        Lista.emplace_back([&Log, T] {
            for (int I = 0; I < PorThread; ++I)
                Log.Logar(nullptr, QStringLiteral("t%1 i%2 ").arg(T).arg(I) + QString(40, u'z'));
        });
    for (std::thread& T : Lista)
        T.join();

    const QStringList Linhas = Entradas(Log.EhLogarFileName());
    // 8 threads with 300 entries each make 2400 lines; a lost or split entry changes the number.
    ASSERT_EQ(Linhas.size(), Threads * PorThread);
    static const QRegularExpression Forma(
        QStringLiteral(R"(^14:03:59 [0-9:,.#]{16} (\d{6}) \$0{16} nil t(\d) i(\d+) z{40}$)"));
    // Holds the next expected number per thread. The threads may interleave freely, but each must
    // count up from 0 without a gap.
    std::vector<int> Proximo(Threads, 0);
    for (int N = 0; N < Linhas.size(); ++N) {
        const auto M = Forma.match(Linhas[N]);
        ASSERT_TRUE(M.hasMatch()) << Linhas[N].toStdString();
        EXPECT_EQ(M.captured(1).toInt(), N + 1) << "the counter follows the lines";
        const int T = M.captured(2).toInt();
        EXPECT_EQ(M.captured(3).toInt(), Proximo[T]++) << "each thread's entries keep their order";
    }
}

}  // namespace
