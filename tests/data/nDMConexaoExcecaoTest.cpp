// TnDMConexao::TratarExcecao on a module connected to embedded Firebird: every rule's dialog
// (through the dialog hooks, recorded), its reconnect (the connection's disconnect and connect
// events counted) and its end of the program (the Halt handler raises), the activity event and
// the log, hostile messages, and the messages of real Firebird errors.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <cstring>
#include <memory>
#include <vector>

#include "core/nUtil/Ganchos.h"
#include "core/nUtilLogar.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/errors/nExcecoes.h"
#include "platform/db/FDConnection.h"
#include "platform/os/Process.h"
#include "tests/data/BancosTeste.h"
#include "tests/support/TestUtil.h"

namespace {

using testutil::RequireEnv;

// Thrown by the Halt handler that SetUp installs, so a rule that ends the program unwinds to
// Tratar instead of ending the test process. It has no base class, so a catch of std::exception or
// Exception lets it pass.
struct TFimPrograma {
    Integer Codigo;
};

// One dialog as the hooks saw it.
struct TDialogo {
    // Tells the two hooks apart: true when PerguntarSemTransacao recorded the dialog, false for
    // Perguntar.
    bool SemTransacao = false;
    TMsgDlgType Tipo = mtInformation;
    QString Texto;
    QStringList Botoes;
};
// Global because the dialog hooks are plain functions with no access to the fixture. It outlives a
// test, so SetUp empties it, and a test that handles several errors must clear it before reading
// index 0 again.
std::vector<TDialogo> Dialogos;

// Records the dialog and returns 0 at once, so no window waits for an answer. The braces fill
// TDialogo by position, so a change to the order of its members must be repeated here and in
// PerguntarSemTransacao.
Integer Perguntar(const QString& Msg, TMsgDlgType Tipo, const QStringList& Botoes, Integer, Integer,
                  Integer) {
    Dialogos.push_back({false, Tipo, Msg, Botoes});
    return 0;
}
Integer PerguntarSemTransacao(const QString& Msg, TMsgDlgType Tipo, const QStringList& Botoes, Integer) {
    Dialogos.push_back({true, Tipo, Msg, Botoes});
    return 0;
}

// One call of the activity event, filled by position in SetUp's lambda. Sender is not owned and is
// compared by address; the hook's last argument, an Int64, is dropped.
struct TEvento {
    TObject* Sender;
    bool Inicio;
    Integer Valor;
    QString Texto;
    Byte Tipo;
};

// What the sender hook answers. It is global because the hook is a plain function; a test may
// point it at one of its local objects, and SetUp sets it back to null before the next test.
TObject* RemetenteTeste = nullptr;
TObject* Remetente() {
    return RemetenteTeste;
}
int CursoresPadrao = 0;
void CursorPadrao() {
    ++CursoresPadrao;
}

// Turns the text into UTF-8, so that a failed comparison prints readable accents.
std::string S(const QString& Texto) {
    return Texto.toStdString();
}

// Follows the sentence with the server's name in the dialogs of rules 22, 23 and 33. The
// comparison is exact, so wording, accents and the lone \r between lines must match what the
// module shows.
const QString TextoRede = QStringLiteral(
    "Este problema pode estar ocorrendo por problemas na conexão\r"
    "desta estação com a rede, ou por problemas de configuração ou firewals.");
// The one text that the rows for rules 25 to 29 have in common.
const QString TextoManutencao = QStringLiteral(
    " Servidor em manutenção ou provável\r problema de conexão com a rede.\r Tente novamente em alguns "
    "instantes "
    "ou\r entre em contato com sua equipe técnica,\r O programa será fechado.");
// Ends in \r. In internal use the module adds "\rMensagem Original: \r" and the message, so two \r
// in a row leave an empty line between the two parts.
const QString TextoMemoria = QStringLiteral(
    "O sistema não possui memória suficiente para executar a operação solicitada.\rSelecione um período "
    "menor ou "
    "utilize parâmetros mais restritivos.\r");

// Joins the module under test to the records its hooks and connection events write. Those lambdas
// capture this, so TearDown destroys the module and resets the hooks while the fixture is still
// alive.
class TratarExcecaoTest : public ::testing::Test {
protected:
    // Puts the hooks in place but creates no module: a test calls Conectar itself, so that it can
    // choose the tables and switch modes first.
    void SetUp() override {
        nUtilLogar::IniciarUnidade();
        nUtilLogar::CriarLogs();
        Dialogos.clear();
        CursoresPadrao = 0;
        RemetenteTeste = nullptr;
        nUtil::PerguntarProc.Definir(&Perguntar);
        nUtil::PerguntarSemTransacaoProc.Definir(&PerguntarSemTransacao);
        nDMConexao_U::GanchoRemetenteExcecao.Definir(&Remetente);
        nDMConexao_U::GanchoCursorPadrao.Definir(&CursorPadrao);
        nUtil::GanchoNotificarEvento.Definir(nUtil::TNotificarEventoMetodo(
            [this](TObject* Sender, bool Inicio, Integer Valor, const QString& Texto, Byte Tipo, Int64) {
                Eventos.push_back({Sender, Inicio, Valor, Texto, Tipo});
            }));
        // Keeps the text argument alone. A rule that clears the last message therefore appears as
        // one empty string in the list, while a rule that never calls the hook leaves the list
        // empty.
        nUtil::GanchoRegistrarUltimaMensagem.Definir(nUtil::TRegistrarUltimaMensagemMetodo(
            [this](QString&, const QString& Texto) { UltimasMensagens << Texto; }));
        // The handler leaves by throwing, so nothing after the Halt call in TratarExcecao runs,
        // just as if the program had ended there.
        rtl::SetHaltHandler([](Integer Codigo) { throw TFimPrograma{Codigo}; });
    }
    void TearDown() override {
        // The module goes first: closing its connection may still fire the events set in Conectar,
        // and the database files below can be removed once nothing holds them open.
        DM.reset();
        rtl::ResetHalt();
        nUtil::ReiniciarGanchos();
        nDMConexao_U::GanchoRemetenteExcecao.Limpar();
        nDMConexao_U::GanchoCursorPadrao.Limpar();
        bancoteste::RestaurarModos();
        for (const QString& Arquivo : Arquivos) {
            QFile::remove(Arquivo);
        }
    }

    // The module connected to a new embedded file with Comandos run on it; its disconnects and
    // connects counted.
    TnDMConexao& Conectar(const QStringList& Comandos = {
                              QStringLiteral("create table VERSAO (CHAVE char(1))"),
                              QStringLiteral("insert into VERSAO values ('B')")}) {
        // The process id keeps parallel runs apart and the counter keeps the databases of one run
        // apart: in process 4321 the first two calls give exc_4321_1.fdb and exc_4321_2.fdb.
        const QString Caminho = RequireEnv("TARNEX_TEST_FB_DIR") +
                                QStringLiteral("/exc_%1_%2.fdb").arg(getpid()).arg(++Sequencia);
        // Noted before the file is created, so that TearDown also removes what a failed creation
        // leaves behind.
        Arquivos << Caminho;
        bancoteste::CriarFirebirdEmbutido(Caminho, Comandos);
        DM = std::make_unique<TnDMConexao>();
        DM->ModoTeste = true;
        bancoteste::ConfigurarFirebird(*DM->nSQLConnection, Caminho);
        DM->nSQLConnection->Open();
        // Both events are set after the first Open, so that this connect is not counted and a test
        // starts from zero.
        DM->nSQLConnection->BeforeConnect = [this](TObject*) { ++Conexoes; };
        DM->nSQLConnection->AfterDisconnect = [this](TObject*) { ++Desconexoes; };
        return *DM;
    }

    // TratarExcecao of E while E is being handled; true when it ended the program.
    template <class T>
    bool Tratar(const T& E) {
        // Throwing E makes it the exception in flight while TratarExcecao runs, with T as its
        // class. The inner try catches the end of the program alone; another exception raised by
        // TratarExcecao passes on to the test. A T not derived from std::exception would never
        // reach the handler.
        try {
            throw E;
        } catch (const std::exception& X) {
            try {
                DM->TratarExcecao(nullptr, X);
            } catch (const TFimPrograma&) {
                return true;
            }
        }
        return false;
    }

    // Declared before the records below, so by itself it would be destroyed after them, and its
    // connection events could then write to members already gone. The reset in TearDown prevents
    // this.
    std::unique_ptr<TnDMConexao> DM;
    std::vector<TEvento> Eventos;
    QStringList UltimasMensagens;
    int Conexoes = 0;
    int Desconexoes = 0;
    QStringList Arquivos;
    // Static because gtest builds a new fixture for each test: a plain member would start at 0
    // again and give two tests the same file name.
    static inline int Sequencia = 0;
};

// --- The rules --------------------------------------------------------------------------------------

enum TFim { Fica, Reconecta, Termina };

// A row is filled by position and may stop early. Row "1" gives three values, so it expects no
// reconnect, type mtError and the ordinary dialog; the memory rows give all six.
struct TCaso {
    // Used for the trace of a failure alone; it takes no part in the choice of the rule.
    const char* Regra;
    QString Mensagem;
    // Empty: no dialog.
    QString Dialogo;
    // What must follow the dialog: nothing more, one disconnect and one connect, or the Halt
    // handler's exception.
    TFim Fim = Fica;
    TMsgDlgType Tipo = mtError;
    bool SemTransacao = false;
};

// Sends the rows one after another through the same module and connection. They all use the class
// EDatabaseError, so the message text alone decides which rule answers, and the rows where two
// rules could match fix the order of the rules.
TEST_F(TratarExcecaoTest, EachRuleShowsItsTextAndReconnectsOrEndsTheProgram) {
    // Used twice. Alone it gives rule 10's dialog; behind "key violation: " it must give rule 3's,
    // which shows that rule 3 is tried before rule 10.
    const QString Fk = QStringLiteral("violation of FOREIGN KEY constraint \"FK_A\" on table \"A\"");
    // The quoted host is what the dialogs name, here srv01. Without a second text about the
    // connection this message matches no rule and is shown unchanged, as it already ends in a dot.
    const QString Rede = QStringLiteral("Unable to complete network request to host \"srv01\".");
    const std::vector<TCaso> Casos = {
        {"1", "'31/02/2024' is not a valid date", "Data inválida, proceda a correção."},
        {"1 pt", "'31/02/2024' não é uma data válida", "Data inválida, proceda a correção."},
        {"1 pt, date and time", "'x' não é uma data e hora válida", "Data inválida, proceda a correção."},
        {"2", "Field 'NOME' must have a value", "É obrigatório o preenchimento do campo NOME."},
        {"2 pt", "Campo 'NOME' deve ter um valor", "É obrigatório o preenchimento do campo NOME."},
        {"3 before 10", "key violation: " + Fk,
         "Houve violação de Chave.  Registro já incluido.\r\n\r\nkey violation: " + Fk},
        {"3 pt", "Violação de chave: PK_T",
         "Houve violação de Chave.  Registro já incluido.\r\n\r\nViolação de chave: PK_T"},
        {"4", "Input value out of range",
         "Campo preenchido com valor não válido. Proceda a correção.\r\n\r\nInput value out of range"},
        {"5", "'25:61' is not a valid time",
         "Hora inválida, proceda a correção.\r\n\r\n'25:61' is not a valid time"},
        {"5 pt", "'25:61' não é uma hora válida",
         "Hora inválida, proceda a correção.\r\n\r\n'25:61' não é uma hora válida"},
        {"6", "Erro ApplyUpdates: 1 registro",
         "Não foi possível salvar a modificação no banco de dados.\r\n\r\nErro ApplyUpdates: 1 registro"},
        {"7", "'1,2,3' is not a valid floating point value", "O valor  1,2,3 não é válido."},
        {"7 pt", "'abc' não é um valor de ponto flutuante válido para o campo 'VALOR'",
         "O valor  abc não é válido."},
        {"8", "Field value required: validation error for column NOME, value \"*** null ***\"",
         "Campo NOME deve ser preenchido."},
        {"9", "attempt to store duplicate value (visible to active transactions) in unique index \"IX_A\"",
         "Não é permitido valor duplicado. "},
        {"10", Fk, "Operação não permitida, registro vinculado em outra tabela.\r\n\r\n" + Fk},
        {"11", "Provider not exported: dspCliente",
         "Provider not exported: dspCliente\rVersão do servidor de aplicação incompatível com a Aplicação"},
        {"12", "Column unknown\nX",
         "Column unknown\nX\rVersão do banco de dados incompatível com a Aplicação"},
        {"13", "request synchronization error",
         "request synchronization error\rProblema na base de dados, provável tipo de dados incorreto."},
        {"14", "violation of PRIMARY or UNIQUE KEY constraint \"PK_T\"",
         "Registro Duplicado\r\nviolation of PRIMARY or UNIQUE KEY constraint \"PK_T\""},
        {"15", "SQLConnection property required for this operation", "", Reconecta},
        {"16", "Invalid variant operation", "", Reconecta},
        {"17", "Must apply updates before refreshing data",
         "É necessário aplicar as alterações antes de atualizar os dados"},
        {"18", "Falha catastrófica", "Falha na conexão com o servidor, restabelecendo conexão agora...",
         Reconecta},
        {"18, ASCII case", "fAlHa CaTaStRóFiCa",
         "Falha na conexão com o servidor, restabelecendo conexão agora...", Reconecta},
        {"18, no accent", "FALHA CATASTROFICA",
         "Falha na conexão com o servidor, restabelecendo conexão agora...", Reconecta},
        {"19", "Falha inesperada",
         "Falha inesperada na conexão com o servidor, restabelecendo conexão agora...", Reconecta},
        {"20", "Catastrophic failure",
         "Falha inesperada na conexão com o servidor, restabelecendo conexão agora...", Reconecta},
        {"21", "ParentConnection is not assigned",
         "Falha inesperada na conexão com o servidor, restabelecendo conexão agora...", Reconecta},
        {"22, reachable", "dbExpress Error: [0x0015]: Connection failed\n" + Rede,
         "O servidor srv01 não pode ser acessado.\r" + TextoRede},
        {"22, other", "dbExpress Error: [0x0015]: Connection failed",
         "dbExpress Error: [0x0015]: Connection failed."},
        {"23, reading", Rede + "\nError reading data from the connection.",
         "O servidor srv01 não pode ser acessado.\r" + TextoRede + "\rRestabelecendo conexão agora...\r\n\r\n" +
             Rede + "\nError reading data from the connection.",
         Reconecta},
        {"23, writing", Rede + "\nError writing data to the connection.",
         "O servidor srv01 não pode ser acessado.\r" + TextoRede + "\rRestabelecendo conexão agora...\r\n\r\n" +
             Rede + "\nError writing data to the connection.",
         Reconecta},
        {"23 needs both", Rede, Rede},
        {"24", "I/O error for file \"x.fdb\"\nmissing database",
         " Banco de Dados não encontrado.\r Tente novamente em alguns instantes ou\r entre em contato com "
         "sua equipe técnica,\r provável problema de conexão com a rede.\r O programa será fechado.",
         Termina},
        {"25", "Error reading from socket", TextoManutencao, Reconecta},
        {"26", "Windows socket error: 10054", TextoManutencao, Reconecta},
        {"27",
         "Nenhuma conexão pôde ser feita porque a máquina de destino as recusou ativamente (10061), on API "
         "'connect'",
         TextoManutencao, Reconecta},
        {"28", "A máquina de destino as recusou ativamente", TextoManutencao, Reconecta},
        {"29", "Socket Error # 10061 (10061)", TextoManutencao, Reconecta},
        {"30", "Could not parse SQL TimeStamp string", "Data Inválida\rProceda a Correção"},
        {"31", "The RPC server is unavailable", "Reestabelecendo conexao com o Servidor", Reconecta},
        {"32", "Out of memory", TextoMemoria, Fica, mtWarning, true},
        {"32, other text", "Insufficient memory for this operation", TextoMemoria, Fica, mtWarning, true},
        // 33: the connection's own server names the host (the embedded database has none).
        {"33, PostgreSQL", "server closed the connection unexpectedly\r\nThis probably means the server terminated",
         "O servidor  não pode ser acessado.\r" + TextoRede + "\rRestabelecendo conexão agora...\r\n\r\n" +
             "server closed the connection unexpectedly\r\nThis probably means the server terminated",
         Reconecta},
        {"33, PostgreSQL shutdown", "terminating connection due to administrator command",
         "O servidor  não pode ser acessado.\r" + TextoRede +
             "\rRestabelecendo conexão agora...\r\n\r\nterminating connection due to administrator command",
         Reconecta},
        {"33, Firebird", "Error reading data from the connection.",
         "O servidor  não pode ser acessado.\r" + TextoRede +
             "\rRestabelecendo conexão agora...\r\n\r\nError reading data from the connection.",
         Reconecta},
        {"33, Firebird attachment", "connection shutdown",
         "O servidor  não pode ser acessado.\r" + TextoRede + "\rRestabelecendo conexão agora...\r\n\r\nconnection shutdown",
         Reconecta},
        {"none", "Tabela bloqueada", "Tabela bloqueada."},
        {"none, ends in a dot", "Fim.", "Fim."},
    };
    // The default tables matter here: the row "22, reachable" expects the program to go on, which
    // needs a VERSAO table that can be read.
    Conectar();
    for (const TCaso& Caso : Casos) {
        SCOPED_TRACE(std::string("rule ") + Caso.Regra);
        Dialogos.clear();
        UltimasMensagens.clear();
        // With the two lists above, this makes the counts belong to one row. Eventos is left to
        // grow, as nothing in this test reads it.
        Conexoes = Desconexoes = 0;
        const bool Terminou = Tratar(EDatabaseError(Caso.Mensagem));
        EXPECT_EQ(Terminou, Caso.Fim == Termina);
        // An assertion that stops the test, because index 0 is read next. Rules 15 and 16 have an
        // empty text and must reconnect without showing a dialog.
        ASSERT_EQ(Dialogos.size(), Caso.Dialogo.isEmpty() ? 0u : 1u);
        if (!Dialogos.empty()) {
            EXPECT_EQ(S(Dialogos[0].Texto), S(Caso.Dialogo));
            EXPECT_EQ(Dialogos[0].Tipo, Caso.Tipo);
            EXPECT_EQ(Dialogos[0].SemTransacao, Caso.SemTransacao);
            EXPECT_EQ(Dialogos[0].Botoes, QStringList{"Ok"});
        }
        // A reconnect closes the connection and opens it again.
        EXPECT_EQ(Desconexoes, Caso.Fim == Reconecta ? 1 : 0);
        EXPECT_EQ(Conexoes, Caso.Fim == Reconecta ? 1 : 0);
        // Holds for the row that ends the program too: the thrown Halt leaves the connection open,
        // so the next row starts connected.
        EXPECT_TRUE(DM->nSQLConnection->Connected());
        // Every rule that returns clears the last message; the end of the program does not return.
        EXPECT_EQ(UltimasMensagens, Caso.Fim == Termina ? QStringList() : QStringList{QString()});
        EXPECT_EQ(CursoresPadrao, 1);  // before the dialog, whatever the rule
        CursoresPadrao = 0;
    }
}

// Rule 18 asks for a reconnect while an insert is not yet committed. Closing the connection would
// lose that row, so the module must raise instead, and the later commit and count prove that the
// work survived.
TEST_F(TratarExcecaoTest, AReconnectInsideATransactionRaisesAndKeepsTheConnectionAndItsWork) {
    // VERSAO is created empty, so the final count of 1 can come only from the insert made inside
    // the transaction.
    TnDMConexao& M = Conectar({QStringLiteral("create table VERSAO (CHAVE char(1))")});
    M.StartTransaction(1);
    M.ExecuteDirect(QStringLiteral("insert into VERSAO values ('B')"));
    Conexoes = Desconexoes = 0;
    // ErroDe's text has the class name in front of the message, so this checks that a plain
    // Exception is raised as well as its wording.
    EXPECT_EQ(
        S(bancoteste::ErroDe(
            [&] { M.TratarExcecao(nullptr, EDatabaseError(QStringLiteral("Falha catastrófica"))); })),
        "Exception: TnDMConexao.Reconectar FTransactionCount = 1 e não pode-se desconectar com uma transação "
        "aberta.");
    ASSERT_EQ(Dialogos.size(), 1u) << "the dialog comes first";
    EXPECT_EQ(Desconexoes, 0);
    EXPECT_TRUE(M.nSQLConnection->Connected());
    M.Commit(1);
    EXPECT_EQ(bancoteste::Contar(*M.nSQLConnection, QStringLiteral("VERSAO")), 1);
}

// The message has the same form as in the row "22, reachable"; the database makes the difference.
// As VERSAO cannot be read, the dialog gains a last paragraph and Halt is called.
TEST_F(TratarExcecaoTest, Rule22EndsTheProgramWhenVersaoCannotBeRead) {
    Conectar({});  // no VERSAO
    const QString Msg = QStringLiteral(
        "dbExpress Error: [0x0015]: Connection failed\nUnable to complete network request to host \"srv\".");
    EXPECT_TRUE(Tratar(EDatabaseError(Msg)));
    ASSERT_EQ(Dialogos.size(), 1u);
    EXPECT_EQ(S(Dialogos[0].Texto), S("O servidor srv não pode ser acessado.\r" + TextoRede +
                                      "\rEsta Aplicação será finalizada. Contate o suporte mais próximo."));
}

// The counterpart of the rows for rule 32, which expect mtWarning through the hook without a
// transaction. In internal use the same kind of error must come through the ordinary hook as
// mtError.
TEST_F(TratarExcecaoTest, MemoryInInternalUseShowsTheOriginalMessageAsAnError) {
    bancoteste::LigarUsoInterno();
    Conectar();
    Tratar(EDatabaseError(QStringLiteral("Out of memory while fetching")));
    ASSERT_EQ(Dialogos.size(), 1u);
    EXPECT_FALSE(Dialogos[0].SemTransacao);
    EXPECT_EQ(Dialogos[0].Tipo, mtError);
    EXPECT_EQ(S(Dialogos[0].Texto), S(TextoMemoria + "\rMensagem Original: \rOut of memory while fetching"));
}

// --- Report, log and hostile messages -------------------------------------------------------------

TEST_F(TratarExcecaoTest, ReportsToTheActivityEventAndTheLogButNotFieldAndParameterErrors) {
    Conectar();
    // A second module that is never connected. It serves as a sender with an address of its own,
    // so the check on Sender cannot pass by mistake with the module that handles the error.
    TnDMConexao Remetente;
    RemetenteTeste = &Remetente;
    // Set before the first error, because the test later reads the entry which that error leaves
    // in the log.
    nUtilLogar::LogGeral()->SetEh(true);
    Tratar(EDatabaseError(QStringLiteral("Tabela bloqueada")));
    ASSERT_EQ(Eventos.size(), 1u);
    EXPECT_EQ(Eventos[0].Sender, &Remetente);
    EXPECT_TRUE(Eventos[0].Inicio);
    EXPECT_EQ(Eventos[0].Valor, 1);
    EXPECT_EQ(Eventos[0].Tipo, nUtil::teClientDataSet);
    EXPECT_TRUE(Eventos[0].Texto.contains(QStringLiteral("--Error Type: EDatabaseError")))
        << S(Eventos[0].Texto);
    EXPECT_TRUE(Eventos[0].Texto.contains(QStringLiteral("Tabela bloqueada")));
    const QStringList Log = bancoteste::Geral();
    // Stops the test on an empty list, since last() may not be called on one.
    ASSERT_FALSE(Log.isEmpty());
    EXPECT_TRUE(Log.last().contains(QStringLiteral("--Error Type: EDatabaseError"))) << S(Log.last());

    // A field error goes through the rules all the same, and is logged, but not reported.
    Eventos.clear();
    // Both records still hold the first error, so without clearing them the checks below would
    // read the old dialog and event.
    Dialogos.clear();
    Tratar(EnField(nullptr, QStringLiteral("Field 'NOME' must have a value")));
    EXPECT_TRUE(Eventos.empty());
    ASSERT_EQ(Dialogos.size(), 1u);
    EXPECT_EQ(S(Dialogos[0].Texto), "É obrigatório o preenchimento do campo NOME.");
    EXPECT_TRUE(bancoteste::Geral().last().contains(QStringLiteral("--Error Type: EnField")));
}

// EnParam's name, matched without regard to case.
TARNEX_DECLARE_EXCEPTION(ENPARAM, Exception)

TEST_F(TratarExcecaoTest, AParameterErrorOfAnyCaseIsNotReported) {
    Conectar();
    // ENPARAM is a class of its own and its message matches no rule, so a comparison of the class
    // name is what can keep it out of the report. The dialog must still appear.
    Tratar(ENPARAM(QStringLiteral("Parâmetro inválido")));
    EXPECT_TRUE(Eventos.empty());
    EXPECT_EQ(Dialogos.size(), 1u);
}

// The rules cut names out of free text, so each row leaves out a quote, the quoted text or the
// word before the name. The expected dialog then has an empty gap or the name found without
// quotes.
TEST_F(TratarExcecaoTest, QuotesAndServerNamesAreEmptyWhenAbsentAndHugeMessagesAreShownAsTheyAre) {
    Conectar();
    struct TLeitura {
        QString Mensagem;
        QString Dialogo;
    };
    // "Field 'NOME must have a value" has one quote and so no closed pair: the name is empty and
    // the text ends in "campo .". For '' the pair encloses nothing, which leaves three spaces in a
    // row, two from before the value and one from after it.
    const std::vector<TLeitura> Leituras = {
        {"Field NOME must have a value", "É obrigatório o preenchimento do campo ."},
        {"Field 'NOME must have a value", "É obrigatório o preenchimento do campo ."},
        {"'' is not a valid float", "O valor   não é válido."},
        {"field value required", "Campo  deve ser preenchido."},
        {"field value required for COLUMN X", "Campo X deve ser preenchido."},
        {"field value required, column Y", "Campo Y deve ser preenchido."},
        {"Unable to complete network request to host srv\nError reading data from the connection",
         "O servidor  não pode ser acessado.\r" + TextoRede +
             "\rRestabelecendo conexão agora...\r\n\r\nUnable to complete network request to host srv\nError "
             "reading data from the connection"},
        {"Unable to complete network request to host \"srv\nError reading data from the connection",
         "O servidor  não pode ser acessado.\r" + TextoRede +
             "\rRestabelecendo conexão agora...\r\n\r\nUnable to complete network request to host \"srv\nError "
             "reading data from the connection"},
    };
    for (const TLeitura& L : Leituras) {
        SCOPED_TRACE(S(L.Mensagem));
        Dialogos.clear();
        Tratar(EDatabaseError(L.Mensagem));
        ASSERT_EQ(Dialogos.size(), 1u);
        EXPECT_EQ(S(Dialogos[0].Texto), S(L.Dialogo));
        // The next row needs an open connection, whatever state the last one left it in.
        if (!DM->nSQLConnection->Connected()) {
            DM->nSQLConnection->Open();
        }
    }

    // One megabyte of control characters and text: no rule, the message itself (it ends in a
    // quote, which comes before ".", so no "." is added).
    QString Grande;
    Grande.reserve(1 << 20);
    // A turn adds 7 characters: a control character from 0 to 31 and the six of "texto'". The loop
    // ends after 149,797 turns with 1,048,579 characters. The first one is character 0, so a
    // message cut at a null would come out empty.
    for (int I = 0; Grande.size() < (1 << 20); ++I) {
        Grande += QChar(char16_t(I % 32)) + QStringLiteral("texto'");
    }
    Dialogos.clear();
    Tratar(EDatabaseError(Grande));
    ASSERT_EQ(Dialogos.size(), 1u);
    // Compared with == inside EXPECT_TRUE, so that a failure prints the size and not the whole
    // text.
    EXPECT_TRUE(Dialogos[0].Texto == Grande) << Dialogos[0].Texto.size();
}

// --- Real Firebird errors ---------------------------------------------------------------------------

TEST_F(TratarExcecaoTest, RealFirebirdErrorsOfADuplicateKeyAndAMissingColumn) {
    // The row with ID 1 is there from the start, so the insert below breaks PK_T with the engine's
    // own message.
    TnDMConexao& M =
        Conectar({QStringLiteral("create table VERSAO (CHAVE char(1))"),
                  QStringLiteral("create table T (ID integer not null, constraint PK_T primary key (ID))"),
                  QStringLiteral("insert into T values (1)")});
    M.nSQLConnection->StartTransaction();
    try {
        M.ExecuteDirect(QStringLiteral("insert into T values (1)"));
        FAIL() << "the duplicate key was accepted";
    } catch (const Exception& E) {
        // Rolled back before TratarExcecao is called, so the handler runs with no open transaction
        // from the failed insert.
        M.nSQLConnection->Rollback();
        M.TratarExcecao(nullptr, E);
        ASSERT_EQ(Dialogos.size(), 1u);
        // The expected text is built from the engine's message, whose full wording is not fixed
        // here. The check for PK_T then makes sure that the message is about this constraint.
        EXPECT_EQ(S(Dialogos[0].Texto), S(QStringLiteral("Registro Duplicado\r\n") + E.Message()));
        EXPECT_TRUE(E.Message().contains(QStringLiteral("PK_T"))) << S(E.Message());
    }

    Dialogos.clear();
    try {
        M.ExecuteDirect(QStringLiteral("update T set NAO_EXISTE = 1"));
        FAIL() << "the missing column was accepted";
    } catch (const Exception& E) {
        M.TratarExcecao(nullptr, E);
        ASSERT_EQ(Dialogos.size(), 1u);
        // Here the message comes first and the rule's sentence after it, the reverse of the
        // duplicate key above.
        EXPECT_EQ(S(Dialogos[0].Texto),
                  S(E.Message() + QStringLiteral("\rVersão do banco de dados incompatível com a Aplicação")));
        EXPECT_TRUE(E.Message().contains(QStringLiteral("NAO_EXISTE"))) << S(E.Message());
    }
}

}  // namespace
