/*
 * Checks that sending mail becomes one run of an external mail program, and that whatever cannot
 * be sent surfaces as an EMapiError with a numeric code and a Portuguese message. A helper program
 * takes the handler's place and writes its arguments to a file named by an environment variable;
 * the fixture reads that file back. Further variables make the helper fail or take longer. The
 * program and the wait limit are settings that outlive a single test, so tests that change them
 * start from a reset. A missing record file means that the handler did not run, which is why old
 * records are removed first.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include "TarnexPaths.h"
#include "core/nEnviarEmail.h"
#include "core/nUtilArquivo/Email.h"
#include "tests/support/TestUtil.h"

namespace {

const QString Registrador = QStringLiteral(TARNEX_TEST_HELPERS_DIR "/tarnex_mail_registrar");

// The mail handler replaced by a program that records its arguments.
class nEnviarEmailTest : public ::testing::Test {
protected:
    // The reset comes before the helper is set, since it would bring the default program back.
    // Removing the record keeps an earlier test's run from passing as this one's.
    void SetUp() override {
        nEnviarEmail::ReiniciarEmail();
        nEnviarEmail::DefinirProgramaEmail(Registrador);
        QDir().mkpath(FPasta);
        QFile::remove(FRegistro);
    }
    void TearDown() override { nEnviarEmail::ReiniciarEmail(); }

    // The arguments of the handler's last run; empty when it did not run.
    QStringList Argumentos() const {
        const QByteArray Bytes = testutil::ReadAll(FRegistro);
        if (Bytes == "<missing>")
            return {};
        QStringList Linhas = QString::fromUtf8(Bytes).split(u'\n');
        // A record of "--utf8\n--fim--\n" splits into "--utf8", "--fim--" and an empty last
        // element, which goes first. The end marker is then checked, to show that the record was
        // written whole, and dropped too.
        Linhas.removeLast();  // after the final line break
        EXPECT_EQ(Linhas.value(Linhas.size() - 1), QStringLiteral("--fim--"));
        Linhas.removeLast();
        return Linhas;
    }
    QString Arquivo(const QString& Nome, const QByteArray& Conteudo = "x") const {
        const QString Caminho = FPasta + Nome;
        testutil::WriteAll(Caminho, Conteudo);
        return Caminho;
    }

    QString FPasta = testutil::TempPath(QStringLiteral("email/"));
    // Must stay declared before FEnvRegistro, whose initializer reads it.
    QString FRegistro = testutil::TempPath(QStringLiteral("email-registro.txt"));
    testutil::TScopedEnv FEnvRegistro{"TARNEX_MAIL_REGISTRO", FRegistro};
};

// Turns a raised EMapiError into its message and code. Without an error the code is 0 and the text
// "<no error>", so a call that wrongly succeeds fails both comparisons. Exceptions of other types
// pass through and fail the test.
QString MensagemDe(const std::function<void()>& Acao, Cardinal& Codigo) {
    try {
        Acao();
    } catch (const EMapiError& E) {
        Codigo = E.ErrorCode();
        return E.Message();
    }
    Codigo = 0;
    return QStringLiteral("<no error>");
}

TEST(nEnviarEmail, ChecarErroMapiPassesSuccessAndToleratedCancelAndRaisesTheRest) {
    struct Case {
        Cardinal Codigo;
        bool ToleraCancelar;
        QString Mensagem;  // empty: returned unchanged
    };
    // Tolerating a cancel affects code 1 alone: with the flag set, 1 is returned but 2 still
    // raises. Codes without a text, such as 27, raise as well, with empty quotes in the message.
    const Case Cases[] = {
        {0, false, ""},
        {0, true, ""},
        {1, true, ""},
        {1, false, "MAPI Error: (1) \"Usuário aborta\""},
        {2, true, "MAPI Error: (2) \"Falha geral de MAPI\""},
        {7, false, "MAPI Error: (7) \"\""},  // the one code without a text
        {11, false, "MAPI Error: (11) \"Um anexo especificado não foi encontrado\""},
        {26, false, "MAPI Error: (26) \"Não supordado\""},
        {27, false, "MAPI Error: (27) \"\""},
        {40, false, "MAPI Error: (40) \"\""},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Codigo << " tolerating " << C.ToleraCancelar);
        if (C.Mensagem.isEmpty()) {
            EXPECT_EQ(nEnviarEmail::ChecarErroMapi(C.Codigo, C.ToleraCancelar), C.Codigo);
            continue;
        }
        Cardinal Codigo = 0;
        // The raising rows go through nUtilArquivo and the passing ones through nEnviarEmail, so
        // both entry points are exercised.
        EXPECT_EQ(MensagemDe([&] { nUtilArquivo::ChecarErroMapi(C.Codigo, C.ToleraCancelar); }, Codigo),
                  C.Mensagem);
        EXPECT_EQ(Codigo, C.Codigo);
    }
}

TEST(nEnviarEmail, TextoErroMapiCoversOneToTwentySix) {
    EXPECT_EQ(nEnviarEmail::TextoErroMapi(0), "");
    EXPECT_EQ(nEnviarEmail::TextoErroMapi(3), "MAPI login falhou");
    EXPECT_EQ(nEnviarEmail::TextoErroMapi(8), "Muitos sessões");
    EXPECT_EQ(nEnviarEmail::TextoErroMapi(18), "Texto muito grande");
    EXPECT_EQ(nEnviarEmail::TextoErroMapi(25), "Recipientes inválidos");
    // The largest Cardinal would be -1 if read as signed, so a range check on a signed value could
    // let it through to a lookup.
    EXPECT_EQ(nEnviarEmail::TextoErroMapi(0xFFFFFFFFu), "");
}

TEST_F(nEnviarEmailTest, HandsRecipientsSubjectBodyAndAttachmentsToTheHandler) {
    const QString F1 = Arquivo(QStringLiteral("relatório 1.pdf"));
    const QString F2 = Arquivo(QStringLiteral("f2.txt"));
    EXPECT_EQ(nUtilArquivo::EnviarEmailMapi("a@x.com;b@y.com", "Assunto -x", "Linha 1\r\nAção", F1 + ";" + F2,
                                            true),
              0u);
    // Options come first and recipients last, as plain arguments, with one --attach for each file.
    // The body's line break appears in the record as backslash sequences, so it stays on one line
    // and the split in Argumentos does not cut it in two.
    const QStringList Esperados{"--utf8",   "--subject", "Assunto -x", "--body", "Linha 1\\r\\nAção",
                                "--attach", F1,          "--attach",   F2,       "a@x.com",
                                "b@y.com"};
    EXPECT_EQ(Argumentos(), Esperados);
}

TEST_F(nEnviarEmailTest, LeavesOutEmptyEntriesAndTexts) {
    struct Case {
        QString Destinatarios, Assunto, Corpo;
        QStringList Esperados;
    };
    const Case Cases[] = {
        {"", "", "", {"--utf8"}},  // the mail program then asks for a recipient
        {";a@x.com;;", "", "", {"--utf8", "a@x.com"}},
        {"", "S", "", {"--utf8", "--subject", "S"}},
        {"", "", "B", {"--utf8", "--body", "B"}},
    };
    for (const Case& C : Cases) {
        // Each round needs a fresh record, or the arguments of the previous case could be taken
        // for this one's.
        QFile::remove(FRegistro);
        EXPECT_EQ(nEnviarEmail::EnviarEmail(C.Destinatarios, C.Assunto, C.Corpo, ";", false, false), 0u);
        EXPECT_EQ(Argumentos(), C.Esperados) << C.Destinatarios.toStdString();
    }
}

TEST_F(nEnviarEmailTest, RaisesTheMapiCodeOfWhatCannotBeSent) {
    const QString Existe = Arquivo(QStringLiteral("existe.txt"));
    const QString Faltando = FPasta + QStringLiteral("faltando.txt");
    struct Case {
        const char* Nome;
        QString Programa, Destinatarios, Corpo, Anexos;
        const char* Saida;
        Cardinal Codigo;
        QString Mensagem;
    };
    const QString Falha = QStringLiteral("MAPI Error: (2) \"Falha geral de MAPI\"");
    // Saida is the exit status asked of the helper. A bad attachment gives 11, a recipient that
    // starts like an option 14 and a body of 200000 characters 18, while a handler that is missing
    // or fails gives the general code 2.
    const Case Cases[] = {
        {"missing attachment", Registrador, "a@x.com", "", Existe + ";" + Faltando, "0", 11,
         "MAPI Error: (11) \"Um anexo especificado não foi encontrado\""},
        {"folder as attachment", Registrador, "", "", FPasta, "0", 11,
         "MAPI Error: (11) \"Um anexo especificado não foi encontrado\""},
        {"recipient read as an option", Registrador, "a@x.com;--attach=/etc/passwd", "", "", "0", 14,
         "MAPI Error: (14) \"Recipiente desconhecido\""},
        {"body over an argument's limit", Registrador, "", QString(200000, u'a'), "", "0", 18,
         "MAPI Error: (18) \"Texto muito grande\""},
        {"no handler", FPasta + QStringLiteral("xdg-email-inexistente"), "a@x.com", "", "", "0", 2, Falha},
        {"handler fails", Registrador, "a@x.com", "", "", "3", 2, Falha},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Nome);
        QFile::remove(FRegistro);
        nEnviarEmail::DefinirProgramaEmail(C.Programa);
        // Declared inside the loop so that the setting lasts for this case only.
        const testutil::TScopedEnv Saida("TARNEX_MAIL_SAIDA", QString::fromLatin1(C.Saida));
        Cardinal Codigo = 0;
        EXPECT_EQ(
            MensagemDe([&] { nEnviarEmail::EnviarEmailMapi(C.Destinatarios, "S", C.Corpo, C.Anexos, true); },
                       Codigo),
            C.Mensagem);
        EXPECT_EQ(Codigo, C.Codigo);
        // Refused before the handler starts, except when the handler itself fails.
        EXPECT_EQ(QFileInfo::exists(FRegistro), QByteArray(C.Saida) == "3");
    }
}

TEST_F(nEnviarEmailTest, LeavesAHandlerRunningPastTheLimit) {
    // With no waiting time, the call reports success while the helper is still delayed by the
    // variable set below.
    nEnviarEmail::DefinirLimiteEsperaEmail(0);
    const testutil::TScopedEnv Espera("TARNEX_MAIL_ESPERA", QStringLiteral("300"));
    EXPECT_EQ(nEnviarEmail::EnviarEmailMapi("a@x.com", "", "", "", true), 0u);
    // Not killed: it records once it ends.
    QDeadlineTimer Prazo(20000);
    // Events are processed while waiting, and the deadline turns a record that never appears into
    // a failed check instead of an endless loop.
    while (!QFileInfo::exists(FRegistro) && !Prazo.hasExpired()) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    EXPECT_EQ(Argumentos(), (QStringList{"--utf8", "a@x.com"}));
}

TEST(nEnviarEmail, SettingsHaveDefaults) {
    // This test does not use the fixture, so it has to reset the settings itself before reading
    // defaults.
    nEnviarEmail::ReiniciarEmail();
    EXPECT_EQ(nEnviarEmail::ProgramaEmail(), "xdg-email");
    EXPECT_EQ(nEnviarEmail::LimiteEsperaEmail(), 30000);
    nEnviarEmail::DefinirProgramaEmail("/opt/mail");
    EXPECT_EQ(nEnviarEmail::ProgramaEmail(), "/opt/mail");
    nEnviarEmail::DefinirProgramaEmail("");
    EXPECT_EQ(nEnviarEmail::ProgramaEmail(), "xdg-email");
}

}  // namespace
