/*
 * Checks the support report, its parts and the mail that carries it, on a made-up machine whose
 * network, user, system, memory and proc sources are fixed by the fixture. The mail program is
 * replaced by a helper that records its arguments in a file, which the tests read back as subject,
 * body, attachments and recipient. Dialogs, clipboard and screen size go through a scripted
 * service. Sources, hooks and mail settings are shared by the process, so the fixture resets them
 * before and after each test.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <string.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "TarnexPaths.h"
#include "core/nEnviarEmail.h"
#include "core/nUtil/Produto.h"
#include "core/nUtilArquivo/Caminhos.h"
#include "core/nUtilArquivo/Ini.h"
#include "core/nUtilArquivo/Suporte.h"
#include "core/nUtilMemoria.h"
#include "platform/classes/Component.h"
#include "platform/classes/TypeInfo.h"
#include "platform/os/Clock.h"
#include "platform/os/Process.h"
#include "platform/os/UserInteraction.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/TestUtil.h"

namespace {

// Stands in for the mail program. It writes the arguments it receives to the file named by
// TARNEX_MAIL_REGISTRO, which Argumentos later parses.
const QString Registrador = QStringLiteral(TARNEX_TEST_HELPERS_DIR "/tarnex_mail_registrar");

// A window as the report sees it: a component with a published Caption.
class TfrmRelatorio : public TComponent {
    TARNEX_CLASS(TfrmRelatorio, TComponent)
public:
    using TComponent::TComponent;
    QString Caption;
};

// A service with a screen, that notes whether the mail handler had run when the clipboard was set.
class TInteracaoComTela : public TScriptedInteraction {
public:
    // Fixes the line "--Resolução: 1920 x 1080" in the report, also in the test that reads the
    // real machine.
    QSize ScreenSize() override { return QSize(1920, 1080); }
    void SetClipboardText(const QString& Text) override {
        // Read before the text is passed on: the record file exists only once the mail helper has
        // run, since SetUp removes it, so true here would mean that the mail went first.
        MailJaEnviado = QFileInfo::exists(Registro);
        TScriptedInteraction::SetClipboardText(Text);
    }
    QString Registro;
    bool MailJaEnviado = false;
};

class SuporteTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Resets first as well as in TearDown, so that nothing set earlier in the same process
        // reaches this test.
        Reiniciar();
        FHome = rtl::IncludeTrailingPathDelimiter(rtl::ProgramFolder());
        testutil::WriteAll(FHome + "Lorvik.versioninfo", "[041604E4]\r\nProductName=Tarnex\r\n");
        nUtil::DefinirArquivoPrograma(FHome + "Lorvik");
        nEnviarEmail::DefinirProgramaEmail(Registrador);
        QDir().mkpath(FProc);
        // Two processors are listed, but the report must describe the first: GenuineIntel, not
        // Outro. Its 2399.6 MHz are rounded to 2400.
        testutil::WriteAll(FProc + "/cpuinfo",
                           "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Xeon(R) CPU\n"
                           "cpu MHz\t\t: 2399.6\n\nprocessor\t: 1\nvendor_id\t: Outro\n");
        // 273906 seconds are 3 days (259200) and 14706 seconds, that is 4 h, 5 min and 6 s, so the
        // report says "3 dias e 04:05:06". The .75 is dropped.
        testutil::WriteAll(FProc + "/uptime", "273906.75 1000.00\n");
        nUtilArquivo::TFontesMaquina Fontes;
        // Erro stays empty on success, yet the report still puts a space before it. That explains
        // the blank at the end of the Identificação line in Maquina.
        Fontes.IdentificacaoRede = [](QString& Host, QString& Ip, QString& Erro) {
            Host = "estacao1.local";
            Ip = "10.0.0.5";
            Erro.clear();
            return true;
        };
        Fontes.Usuario = [] { return QStringLiteral("maria"); };
        Fontes.SistemaOperacional = [] {
            return QStringLiteral("Debian GNU/Linux 12 (bookworm) linux 6.1.0");
        };
        Fontes.PastaProc = FProc;
        nUtilArquivo::DefinirFontesMaquina(Fontes);
        // The shift by 20 turns MiB into bytes. The cast to UInt64 must come first: 8192 << 20 is
        // 2 to the 33rd and would overflow a 32-bit int.
        nUtilMemoria::DefinirFonteMemoriaAlocada([] { return UInt64(50) << 20; });
        nUtilMemoria::DefinirFonteStatusMemoria([] {
            return nUtilMemoria::TStatusMemoria{UInt64(8192) << 20, UInt64(4096) << 20, UInt64(12288) << 20,
                                                UInt64(2048) << 20};
        });
        FInteracao.Registro = FRegistro;
        // A record left by an earlier test would make MailJaEnviado true and let old arguments
        // pass as new ones.
        QFile::remove(FRegistro);
        FForm.SetName("frmRelatorio");
        FForm.Caption = "Relatórios";
    }
    // GoogleTest runs this even when an ASSERT ended the test early. Tarnex.ini lies in the
    // program folder, not in a temporary one, so it is removed here and cannot be attached in a
    // later test.
    void TearDown() override {
        EXPECT_EQ(FInteracao.Verify(), "");
        Reiniciar();
        QFile::remove(FHome + "Tarnex.ini");
    }
    // These four modules hold settings for the whole process. A test that sets a source or hook in
    // yet another module has to add its reset here.
    static void Reiniciar() {
        nUtilArquivo::ReiniciarSuporte();
        nEnviarEmail::ReiniciarEmail();
        nUtil::ReiniciarProduto();
        nUtilMemoria::ReiniciarFontesMemoria();
    }

    // The machine section of the fixture's machine.
    static QString Maquina() {
        // The memory lines come from DescreverMemoria itself, so the tests built on this text
        // check where they stand in the report and not how they are worded.
        QString Memoria;
        nUtilMemoria::DescreverMemoria(Memoria);
        return "Máquina:\r\n"
               "--Identificação: estacao1.local 10.0.0.5 \r\n"
               "--Usuário: maria\r\n"
               "--Sistema operacional: Debian GNU/Linux 12 (bookworm) linux 6.1.0\r\n"
               "--Resolução: 1920 x 1080\r\n"
               "--CPU: GenuineIntel Intel(R) Xeon(R) CPU 2400 MHz\r\n" +
               Memoria + "\r\n--Tempo ligado: 3 dias e 04:05:06";
    }
    // The handler's arguments, CR and LF restored.
    QStringList Argumentos() const {
        // The record has one argument per line, with CR and LF written as the characters \r and
        // \n. The lines "--body", "a\r\nb" and "--fim--" split into four parts, because the last
        // line break leaves an empty one; the final two are dropped.
        QStringList Linhas = QString::fromUtf8(testutil::ReadAll(FRegistro)).split(u'\n');
        for (QString& Linha : Linhas)
            Linha.replace("\\r", "\r").replace("\\n", "\n");
        return Linhas.mid(0, Linhas.size() - 2);  // without "--fim--" and the empty rest
    }
    // Returns the argument that follows the first occurrence of Opcao. "<absent>" keeps a missing
    // option apart from one whose value is empty.
    QString Argumento(const QString& Opcao) const {
        const QStringList A = Argumentos();
        const qsizetype I = A.indexOf(Opcao);
        return I >= 0 ? A.value(I + 1) : QStringLiteral("<absent>");
    }
    // Collects the value after each "--attach" in the order given. The bound I + 1 < A.size()
    // keeps an option without a value at the end from being read past the list.
    QStringList Anexos() const {
        QStringList Result;
        const QStringList A = Argumentos();
        for (qsizetype I = 0; I + 1 < A.size(); ++I)
            if (A[I] == "--attach")
                Result << A[I + 1];
        return Result;
    }

    QString FHome;
    // Order matters from here on: FEnvRegistro needs FRegistro, and FGuarda refers to FInteracao.
    // Being declared later, each is also destroyed before what it uses.
    QString FProc = testutil::TempPath("suporte-proc");
    QString FRegistro = testutil::TempPath("suporte-registro.txt");
    testutil::TScopedEnv FEnvRegistro{"TARNEX_MAIL_REGISTRO", FRegistro};
    TInteracaoComTela FInteracao;
    rtl::TInteractionGuard FGuarda{FInteracao};
    TfrmRelatorio FForm;
};

TEST_F(SuporteTest, ViewerReportIsTheExactText) {
    // Sections are separated by a blank line. With no hook set, the product version is empty and
    // the user, connection and database sections are left out. FForm is passed as both window and
    // active control, and no Controle ativo section appears.
    const QString Esperado =
        "Comentários do usuário: (EXPLIQUE O QUE ACONTECEU)\r\n\r\n"
        "\r\n\r\n"
        "Mensagem:\r\nNão foi possível abrir o relatório."
        "\r\n\r\n"
        "Versão produto: "
        "\r\n\r\n" +
        Maquina() +
        "\r\n\r\n"
        "Janela ativa:\r\n--Nome: frmRelatorio\r\n--Classe: TfrmRelatorio\r\n--Legenda: Relatórios"
        "\r\n\r\n"
        "Versão\r\nProduto: ";
    EXPECT_EQ(nUtilArquivo::MontarTextoSuporte(&FForm, &FForm, "Não foi possível abrir o relatório."),
              Esperado);

    EXPECT_EQ(nUtilArquivo::MontarEnviarEmailSuporte(&FForm, &FForm, "Não foi possível abrir o relatório.",
                                                     "", "", ""),
              0u);
    // Mail body and clipboard must both hold the very text that MontarTextoSuporte returns, since
    // the user may paste the report by hand.
    EXPECT_EQ(Argumento("--body"), Esperado);
    EXPECT_EQ(FInteracao.ClipboardText(), Esperado);
    // No component is not a form: the program's name alone.
    EXPECT_EQ(Argumento("--subject"), "Msg:Lorvik");
}

TEST_F(SuporteTest, WithoutMessageOrForm) {
    // An empty message drops its section, so the comments are followed directly by the version. A
    // null form keeps the window section, with a bare "--" as its only line.
    const QString Texto = nUtilArquivo::MontarTextoSuporte(nullptr, nullptr, "");
    EXPECT_TRUE(Texto.startsWith(
        "Comentários do usuário: (EXPLIQUE O QUE ACONTECEU)\r\n\r\n\r\n\r\nVersão produto: "))
        << Texto.toStdString();
    EXPECT_TRUE(Texto.contains("\r\n\r\nJanela ativa:\r\n--\r\n\r\nVersão\r\n")) << Texto.toStdString();
    EXPECT_FALSE(Texto.contains("Última exceção:"));
}

// What the higher units fill in.
bool Conexao(nUtilArquivo::TDadosConexaoSuporte& D) {
    D.Usuario = "joe";
    D.Basico = true;
    D.Conexao = "base1";
    D.Database = "/dados/base.fdb";
    return true;
}
// A flag of false must be printed as "Administrador? Não". That differs from having no hook, where
// the flag is left out of the line.
bool NaoAdministrador(bool& Administrador) {
    Administrador = false;
    return true;
}
QString Versao30() {
    return "3.0";
}
// The empty third entry must not produce a line; the expected report ends the list at "--st2: 1".
QStringList DuasEstacoes() {
    return {"st1: 2", "st2: 1", ""};
}
QString VersaoPrograma() {
    return "2.5.1.7";
}
// Uses a bare line feed on purpose: the report must split the text there, put "--" before both
// lines and join them with CR LF.
QString InfoComponente(TComponent* C) {
    return "Form: " + C->Name() + "\nVisível: Sim";
}
QString Criados() {
    return "DataModule criados:\r\n--dmConexao\r\n\r\nFormulários criados:\r\n--frmRelatorio";
}
QString VersaoFalha() {
    throw EDatabaseError("conexão perdida");
}
QStringList EstacoesFalha() {
    throw EDatabaseError("sem permissão em MON$ATTACHMENTS");
}
QString VersaoEnorme() {
    return QString(10000, u'9');
}
QStringList EstacoesDemais() {
    QStringList L;
    for (int I = 0; I < 20000; ++I)
        L << QStringLiteral("estacao%1: 1").arg(I);
    return L;
}

TEST_F(SuporteTest, SeamsAddUserConnectionStationsAndDescriptions) {
    // Each hook supplies one piece of the report that the support unit cannot read itself. With
    // all of them set, the expected text below shows every section in its order, except the
    // message and the exception.
    nUtilArquivo::GanchoDadosConexaoSuporte.Definir(&Conexao);
    nUtilArquivo::GanchoAdministradorSuporte.Definir(&NaoAdministrador);
    nUtilArquivo::GanchoVersaoBancoSuporte.Definir(&Versao30);
    nUtilArquivo::GanchoEstacoesConectadasSuporte.Definir(&DuasEstacoes);
    nUtilArquivo::GanchoLerVersaoPrograma.Definir(&VersaoPrograma);
    nUtilArquivo::GanchoPegarInfoComponente.Definir(&InfoComponente);
    nUtilArquivo::GanchoPegarInfoCriados.Definir(&Criados);
    // Differs from FForm, so the report gains a section for the active control, described by the
    // same hook as the window.
    TComponent Controle(&FForm);
    Controle.SetName("edtNome");

    const QString Esperado =
        "Comentários do usuário: (EXPLIQUE O QUE ACONTECEU)\r\n\r\n"
        "\r\n\r\n"
        "Usuário Sistema: joe Básico? Sim Administrador? Não"
        "\r\n\r\n"
        "Versão produto: 2.5.1.7"
        "\r\n\r\n"
        "Conexão: base1 /dados/base.fdb"
        "\r\n\r\n"
        "Versão Banco Dados: 3.0\r\nUsuário conectados:\r\n--st1: 2\r\n--st2: 1"
        "\r\n\r\n" +
        Maquina() +
        "\r\n\r\n"
        "Janela ativa:\r\n--Form: frmRelatorio\r\n--Visível: Sim"
        "\r\n\r\n"
        "Controle ativo:\r\n--Form: edtNome\r\n--Visível: Sim"
        "\r\n\r\n"
        "Versão\r\nProduto: 2.5.1.7"
        "\r\n\r\n"
        "DataModule criados:\r\n--dmConexao\r\n\r\nFormulários criados:\r\n--frmRelatorio";
    EXPECT_EQ(nUtilArquivo::MontarTextoSuporte(&FForm, &Controle, ""), Esperado);
}

// Both database hooks raise. The exception's message takes the place of the value, and the report
// must go on to the machine section, because a lost connection is a likely reason for asking
// support.
TEST_F(SuporteTest, FailingConnectionReadsGiveTheirMessage) {
    nUtilArquivo::GanchoDadosConexaoSuporte.Definir(&Conexao);
    nUtilArquivo::GanchoVersaoBancoSuporte.Definir(&VersaoFalha);
    nUtilArquivo::GanchoEstacoesConectadasSuporte.Definir(&EstacoesFalha);
    const QString Texto = nUtilArquivo::MontarTextoSuporte(&FForm, &FForm, "");
    // Without the rights module there is no administrator flag.
    EXPECT_TRUE(Texto.contains("\r\n\r\nUsuário Sistema: joe Básico? Sim\r\n\r\n")) << Texto.toStdString();
    EXPECT_TRUE(
        Texto.contains("\r\n\r\nVersão Banco Dados: conexão perdida\r\n"
                       "Usuário conectados: sem permissão em MON$ATTACHMENTS\r\n\r\nMáquina:"))
        << Texto.toStdString();
}

TEST_F(SuporteTest, CutsWhatTheConnectionModuleHandsOver) {
    nUtilArquivo::GanchoDadosConexaoSuporte.Definir(&Conexao);
    nUtilArquivo::GanchoVersaoBancoSuporte.Definir(&VersaoEnorme);
    nUtilArquivo::GanchoEstacoesConectadasSuporte.Definir(&EstacoesDemais);
    const QString Texto = nUtilArquivo::MontarTextoSuporte(&FForm, &FForm, "");
    // The version of 10000 digits is cut to 256: a run of 256 nines is present and one of 257 is
    // not.
    EXPECT_TRUE(Texto.contains("Versão Banco Dados: " + QString(256, u'9') +
                               "\r\nUsuário conectados:\r\n--estacao0: 1\r\n"));
    EXPECT_FALSE(Texto.contains(QString(257, u'9')));
    EXPECT_FALSE(Texto.contains("estacao19999"));
    // The station list has to be cut as well: entries 10000 to 19999 alone would take 19
    // characters each with prefix and line end, 190000 in all, far above this limit of 102400.
    EXPECT_LT(Texto.size(), 100 * 1024);
}

// noinline keeps a stack frame of its own for this function, so its name can be found in the stack
// list. The two blanks at the end of the message must be trimmed in the description.
__attribute__((noinline)) void LevantarConversao() {
    throw EConvertError("'12a' não é um valor inteiro válido  ");
}

TEST_F(SuporteTest, ExceptionBeingHandledIsDescribedWithItsStack) {
    // Outside a handler there is no current exception, so the description is empty. The calls
    // below must therefore stand inside the catch block.
    EXPECT_EQ(nUtilArquivo::DescreverExcecaoAtual(), "");
    QString Descricao, Relatorio;
    try {
        LevantarConversao();
    } catch (const EConvertError&) {
        Descricao = nUtilArquivo::DescreverExcecaoAtual();
        Relatorio = nUtilArquivo::MontarTextoSuporte(&FForm, &FForm, "");
    }
    const QStringList Linhas = Descricao.split("\r\n");
    // Seven is the least possible: six fixed lines up to the opening rule and the closing rule,
    // before counting any frames. ASSERT guards the index accesses that follow.
    ASSERT_GE(Linhas.size(), 7) << Descricao.toStdString();
    EXPECT_EQ(Linhas[0], "Última exceção:");
    // Sixteen hexadecimal digits hold a full 64-bit address, with leading zeros kept.
    EXPECT_TRUE(QRegularExpression("^--Error address: [0-9A-F]{16}$").match(Linhas[1]).hasMatch())
        << Descricao.toStdString();
    EXPECT_EQ(Linhas[2], "--Error Type: EConvertError");
    EXPECT_EQ(Linhas[3], "--Exception in module tarnex_tests_core.");
    EXPECT_EQ(Linhas[4], "'12a' não é um valor inteiro válido");
    EXPECT_EQ(Linhas[5], "----- StackList ------");
    EXPECT_EQ(Linhas.last(), "----- StackList ------");
    EXPECT_TRUE(Descricao.contains("LevantarConversao")) << Descricao.toStdString();
    // Its place in the report: after the windows, before the versions.
    EXPECT_TRUE(
        Relatorio.contains("--Legenda: Relatórios\r\n\r\n" + Descricao + "\r\n\r\nVersão\r\nProduto: "))
        << Relatorio.toStdString();
}

TEST_F(SuporteTest, ExceptionsWithoutARecordedStack) {
    struct Case {
        std::function<void()> Levantar;
        QString Esperado;
    };
    // Neither type brings a recorded stack, so address and module are missing and a fixed line
    // ends the text. The blanks around "falhou" are trimmed; an int has no message, which leaves a
    // bare "--".
    const Case Cases[] = {
        {[] { throw std::runtime_error(" falhou "); },
         "Última exceção:\r\n--Error Type: std::runtime_error\r\n--falhou\r\nnot Assigned(StackList)"},
        {[] { throw 42; }, "Última exceção:\r\n--Error Type: int\r\n--\r\nnot Assigned(StackList)"},
    };
    for (const Case& C : Cases) {
        try {
            // Only catch (...) receives both cases, since an int does not derive from
            // std::exception.
            C.Levantar();
        } catch (...) {
            EXPECT_EQ(nUtilArquivo::DescreverExcecaoAtual(), C.Esperado);
        }
    }
}

TEST_F(SuporteTest, ModuleOfAnAddress) {
    // The address is passed by reference and comes back changed into an offset inside its module,
    // so the variable has to be set anew for each question.
    quintptr Libc = reinterpret_cast<quintptr>(&::strlen);
    EXPECT_TRUE(nUtilArquivo::PegarModuloEnderecoExcecao(Libc).startsWith("libc.so"));
    EXPECT_LT(Libc, quintptr(16) << 20);  // an offset inside the library

    quintptr Proprio = reinterpret_cast<quintptr>(&LevantarConversao);
    EXPECT_EQ(nUtilArquivo::PegarModuloEnderecoExcecao(Proprio), "tarnex_tests_core");
    // An offset into the program must be smaller than its file, whereas the loaded address of a
    // position-independent program would be far larger.
    EXPECT_LT(Proprio, quintptr(QFileInfo(QCoreApplication::applicationFilePath()).size()));

    // In no module: the program's file, less 0x1000.
    quintptr Nenhum = 0x10;
    EXPECT_EQ(nUtilArquivo::PegarModuloEnderecoExcecao(Nenhum), "Lorvik");
    // The subtraction wraps, which is well defined for an unsigned type: on a 64-bit system the
    // result is 0xFFFFFFFFFFFFF010.
    EXPECT_EQ(Nenhum, quintptr(0x10) - 0x1000);
}

TEST_F(SuporteTest, AttachesMaskedCopiesOfTheSettingsFiles) {
    nUtilArquivo::DefinirEmailSuporte("suporte@exemplo.com.br");
    // Covers a password as a key, inside a list of parameters and in a commented line. In the list
    // the mask must stop at the semicolon, so that Role=R survives.
    const QByteArray Base =
        "[Banco]\r\nSenha=segredo\r\nUsuario=joe\r\n"
        "Params=User_Name=SYSDBA;Password=masterkey;Role=R\r\n; pwd = antiga\r\n";
    // Here Password is a key of its own, so its semicolon belongs to the value and "a;b" is masked
    // as a whole. The byte \xe7 alone is not valid UTF-8 and must not upset the masking.
    const QByteArray Conexao = "[Conexao]\r\nPassword = a;b\r\nDatabase=/d.fdb\r\nSenhaBanco=x\xe7\r\n";
    testutil::WriteAll(FHome + "Tarnex.ini", Base);
    const QString ArquivoConexao =
        rtl::IncludeTrailingPathDelimiter(nUtilArquivo::PegarDirIni()) + "Tarnex.Conexao.ini";
    testutil::WriteAll(ArquivoConexao, Conexao);
    const QString Tela = testutil::TempPath("tela.jpg");
    testutil::WriteAll(Tela, "jpg");

    // The subject is given and the recipient left empty, so the first comes through unchanged and
    // the second falls back to the address set with DefinirEmailSuporte.
    EXPECT_EQ(nUtilArquivo::MontarEnviarEmailSuporte(&FForm, &FForm, "m", Tela, "Assunto dado", ""), 0u);
    const QStringList A = Anexos();
    ASSERT_EQ(A.size(), 3) << A.join(" ").toStdString();
    // The screenshot comes first and is attached as it is. The settings files follow as copies,
    // with the same file names but different paths.
    EXPECT_EQ(A[0], Tela);
    EXPECT_EQ(QFileInfo(A[1]).fileName(), "Tarnex.ini");
    EXPECT_EQ(QFileInfo(A[2]).fileName(), "Tarnex.Conexao.ini");
    EXPECT_NE(A[1], FHome + "Tarnex.ini");
    EXPECT_NE(A[2], ArquivoConexao);
    // What follows the equals sign is replaced, leading blank included: "pwd = antiga" becomes
    // "pwd =****". User names and the database path stay readable.
    EXPECT_EQ(testutil::ReadAll(A[1]),
              "[Banco]\r\nSenha=****\r\nUsuario=joe\r\n"
              "Params=User_Name=SYSDBA;Password=****;Role=R\r\n; pwd =****\r\n");
    EXPECT_EQ(testutil::ReadAll(A[2]),
              "[Conexao]\r\nPassword =****\r\nDatabase=/d.fdb\r\nSenhaBanco=****\r\n");
    // The copy still tells about the connection, so neither group nor others may read it.
    EXPECT_FALSE(QFile(A[2]).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup));
    // The files themselves are untouched.
    EXPECT_EQ(testutil::ReadAll(FHome + "Tarnex.ini"), Base);
    EXPECT_EQ(testutil::ReadAll(ArquivoConexao), Conexao);
    EXPECT_EQ(Argumento("--subject"), "Assunto dado");
    EXPECT_EQ(Argumentos().last(), "suporte@exemplo.com.br");

    // Missing settings files are not attached; the conversion form adds its log.
    QFile::remove(FHome + "Tarnex.ini");
    QFile::remove(ArquivoConexao);
    testutil::WriteAll(nUtilArquivo::PegarArquivoLogConvBase(), "log");
    TfrmRelatorio Conversao;
    // The form's name alone marks it as the conversion form; its class is the same as FForm's.
    // With both settings files gone, the log is the only attachment.
    Conversao.SetName("FRMNDMCONVBASE");
    EXPECT_EQ(nUtilArquivo::MontarEnviarEmailSuporte(&Conversao, nullptr, "", "", "", "dev@exemplo.com"), 0u);
    EXPECT_EQ(Anexos(), QStringList{nUtilArquivo::PegarArquivoLogConvBase()});
    // An address passed in the call takes precedence over the configured one.
    EXPECT_EQ(Argumentos().last(), "dev@exemplo.com");
    // TearDown removes only Tarnex.ini, so the log has to be deleted here.
    QFile::remove(nUtilArquivo::PegarArquivoLogConvBase());
}

TEST_F(SuporteTest, ClipboardHoldsTheReportBeforeTheMail) {
    nUtilArquivo::EnviarEmailSuporte(&FForm, &FForm, "m", "", "", "");
    EXPECT_TRUE(QFileInfo::exists(FRegistro));
    EXPECT_FALSE(FInteracao.MailJaEnviado);
    EXPECT_EQ(FInteracao.ClipboardText(), Argumento("--body"));

    // A mail that cannot be handed over raises; the clipboard has the text all the same.
    FInteracao.SetClipboardText("");
    // No program exists at this path, so the handover fails with EMapiError.
    nEnviarEmail::DefinirProgramaEmail(testutil::TempPath("sem-programa-de-email"));
    try {
        nUtilArquivo::EnviarEmailSuporte(&FForm, &FForm, "de novo", "", "", "");
        ADD_FAILURE() << "no EMapiError";
    } catch (const EMapiError& E) {
        EXPECT_EQ(E.ErrorCode(), 2u);
    }
    // The clipboard was emptied beforehand, so this text can come only from the second call, which
    // must fill it before it tries the mail.
    EXPECT_TRUE(FInteracao.ClipboardText().contains("Mensagem:\r\nde novo"));
}

TEST_F(SuporteTest, MachineSectionFromTheProcFiles) {
    struct Case {
        const char* Nome;
        QByteArray CpuInfo, Uptime;
        QString Fim;  // the section from the CPU line on
    };
    QString Memoria;
    nUtilMemoria::DescreverMemoria(Memoria);
    // Uptime is cut to whole seconds: 59.99 gives 00:00:59. 5184000 seconds are exactly 60 days,
    // beyond the 49.7 days that a 32-bit millisecond counter can hold. Text that is no number and
    // a number as large as 1e300 both give an error line. In the last case 100000 filler bytes
    // push vendor_id past the read limit, so vendor and model stay empty.
    const Case Cases[] = {
        {"past the 32-bit tick's wrap", "vendor_id: A\nmodel name: B\ncpu MHz: 1000.4\n", "5184000.00 1.0",
         "--CPU: A B 1000 MHz\r\n" + Memoria + "\r\n--Tempo ligado: 60 dias e 00:00:00"},
        {"no frequency", "processor: 0\nvendor_id: A\n", "59.99 1",
         "--CPU: A  0 MHz\r\n" + Memoria + "\r\n--Tempo ligado: 0 dias e 00:00:59"},
        {"bad uptime", "vendor_id: A\n", "abc 1",
         "--CPU: A  0 MHz\r\n" + Memoria + "\r\n--Erro: Tempo ligado inválido em \"" + FProc + "/uptime\""},
        {"huge uptime", "vendor_id: A\n", "1e300 1",
         "--CPU: A  0 MHz\r\n" + Memoria + "\r\n--Erro: Tempo ligado inválido em \"" + FProc + "/uptime\""},
        {"cpuinfo past the cap", QByteArray(100000, 'x') + "\nvendor_id: A\n", "1 1",
         "--CPU:   0 MHz\r\n" + Memoria + "\r\n--Tempo ligado: 0 dias e 00:00:01"},
    };
    for (const Case& C : Cases) {
        testutil::WriteAll(FProc + "/cpuinfo", C.CpuInfo);
        testutil::WriteAll(FProc + "/uptime", C.Uptime);
        const QString Texto = nUtilArquivo::DescreverMaquina();
        EXPECT_TRUE(Texto.endsWith("--Resolução: 1920 x 1080\r\n" + C.Fim))
            << C.Nome << ": " << Texto.toStdString();
    }
    // An unreadable cpuinfo ends the section: the error takes the CPU line's place, and neither
    // memory nor uptime follows.
    QFile::remove(FProc + "/cpuinfo");
    EXPECT_TRUE(nUtilArquivo::DescreverMaquina().endsWith(
        "--Resolução: 1920 x 1080\r\n--Erro: Não foi possível ler \"" + FProc +
        "/cpuinfo\": No such file or directory"))
        << nUtilArquivo::DescreverMaquina().toStdString();
}

TEST_F(SuporteTest, MachineSectionOfThisMachine) {
    // Drops the fixture's sources so that the real ones are read. The scripted interaction stays,
    // which keeps the screen size fixed.
    nUtilArquivo::ReiniciarSuporte();
    nUtilMemoria::ReiniciarFontesMemoria();
    QString Host, Ip, Erro;
    if (nUtilArquivo::PegarIdentificacaoRede(Host, Ip, Erro)) {
        EXPECT_FALSE(Host.isEmpty());
        // Accepts a dotted IPv4 address or, as a sign of IPv6, a text with a colon in it.
        EXPECT_TRUE(QRegularExpression(R"(^(\d{1,3}\.){3}\d{1,3}$|:)").match(Ip).hasMatch())
            << Ip.toStdString();
        EXPECT_EQ(Erro, "");
    } else {
        // A host whose own name does not resolve.
        EXPECT_EQ(Ip, "");
        EXPECT_EQ(Erro, "Host Not Found!");
    }

    const QStringList Linhas = nUtilArquivo::DescreverMaquina().split("\r\n");
    // One pattern for each line, in order. Host and address are escaped because their dots would
    // otherwise match any character.
    const QString Padroes[] = {
        "^Máquina:$",
        "^--Identificação: " + QRegularExpression::escape(Host + " " + Ip + " " + Erro) + "$",
        "^--Usuário: .+$",
        "^--Sistema operacional: .+$",
        "^--Resolução: 1920 x 1080$",
        R"(^--CPU: .* \d+ MHz$)",
        "^--Memória Alocada: ",
        "^--Memória disponível: ",
        R"(^--Tempo ligado: \d+ dias e \d\d:[0-5]\d:[0-5]\d$)",
    };
    // The line count must agree before the loop indexes Linhas by the number of patterns.
    ASSERT_EQ(Linhas.size(), std::size(Padroes)) << Linhas.join("|").toStdString();
    for (std::size_t I = 0; I < std::size(Padroes); ++I)
        EXPECT_TRUE(QRegularExpression(Padroes[I]).match(Linhas[I]).hasMatch()) << Linhas[I].toStdString();
}

TEST_F(SuporteTest, VersionsOfTheConfiguredFiles) {
    nUtilArquivo::GanchoLerVersaoPrograma.Definir(&VersaoPrograma);
    const QString Outra = testutil::TempPath("fb/libfbclient.so.2");
    QDir().mkpath(QFileInfo(Outra).path());
    testutil::WriteAll(FHome + "gbak.versioninfo", "[FixedFileInfo]\r\nFileVersion=3.0.10.33601\r\n");
    testutil::WriteAll(FHome + "isql-fb.versioninfo",
                       "[FixedFileInfo]\r\nFileVersion=" + QByteArray(500, '7') + "\r\n");
    testutil::WriteAll(FHome + "grande.versioninfo",
                       "[FixedFileInfo]\r\nFileVersion=1.0.0.0\r\n" + QByteArray(100000, ';') + "\r\n");
    testutil::WriteAll(Outra + ".versioninfo", "[FixedFileInfo]\r\nFileVersion=4.0.0.1\r\n");
    // Plain names are looked up in the program folder, while Outra is taken by its full path and
    // shown by its file name. The entry libfbclient.so has no sidecar file here and gives no line.
    nUtilArquivo::DefinirArquivosVersao({"gbak", "libfbclient.so", "isql-fb", "grande", Outra});
    // A version that is no four numbers, and a sidecar too large to be one, are left out.
    EXPECT_EQ(nUtilArquivo::DescreverVersoesArquivos(),
              "Versão\r\nProduto: 2.5.1.7\r\n--gbak 3.0.10.33601\r\n--libfbclient.so.2 4.0.0.1");
    nUtilArquivo::ReiniciarSuporte();
    // After the reset the default list is back, without the extra entries this test had
    // configured.
    EXPECT_EQ(nUtilArquivo::ArquivosVersao(), (QStringList{"gbak", "libfbclient.so", "isql-fb"}));
}

TEST_F(SuporteTest, ScreenshotNeedsAScreen) {
    // The size reported by the scripted service is not enough for a picture: GerarImagemTela
    // raises instead of returning an empty result.
    EXPECT_THROW(nUtilArquivo::GerarImagemTela(), EInOutError);
}

}  // namespace

// Publishes Caption so that the report, which receives a plain TComponent, can print "--Legenda:
// Relatórios".
TARNEX_IMPLEMENT_CLASS(TfrmRelatorio) {
    P.String("Caption", &TfrmRelatorio::Caption);
}
