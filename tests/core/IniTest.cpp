/*
 * Checks how the ini helpers name, place, open and save files, and how command-line switches and
 * form positions are read. The tests work on real files in a temporary folder and in the program
 * folder, and steer the helpers through process-wide state: product, execution mode, parameters
 * and hooks. The fixture therefore clears that state before and after each test and sets up the
 * program Lorvik of the product Tarnex. Results are judged by file names, values read back and
 * exceptions.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/U_Funcoes.h"
#include "core/nUtil/Produto.h"
#include "core/nUtilArquivo/Ini.h"
#include "core/nUtilMini/Modos.h"
#include "platform/classes/Component.h"
#include "platform/classes/IniFile.h"
#include "platform/classes/TypeInfo.h"
#include "platform/os/Process.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/TestUtil.h"

namespace {

using nUtilMini::TModoExecucao;

// A form as the position routines see it: four published integers.
class TFormPosicao : public TComponent {
    TARNEX_CLASS(TFormPosicao, TComponent)
public:
    using TComponent::TComponent;
    Integer Top = 10, Left = 20, Height = 300, Width = 400;
};

// The per-user store's ini object, as the users subsystem would provide it.
class TIniUsuarioTeste : public TMemIniFile {
public:
    using TMemIniFile::TMemIniFile;
};

// Counts the calls of the hook GanchoLimparRepCfgUsuario. It is global so that a lambda without
// captures can raise it, and Reiniciar sets it back to 0.
int Limpezas = 0;

class IniTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FPasta.isValid());
        Reiniciar();
        // Installed for each test because CommandLineHookOfNUtilAnswersThroughTheReader removes
        // the reader and Reiniciar does not put it back.
        nUtilArquivo::InstalarLeitorLinhaComando();
        FHome = rtl::IncludeTrailingPathDelimiter(rtl::ProgramFolder());
        Programa(QStringLiteral("Lorvik"));
    }
    void TearDown() override {
        Reiniciar();
        // This file lies outside the temporary folder, so it has to be deleted here; its
        // [Caminhos] key would redirect the ini folder of the next test.
        QFile::remove(FHome + QStringLiteral("Tarnex.ini"));
    }
    // Hooks and modes outlive a fixture object, so one left set would change the tests that
    // follow.
    static void Reiniciar() {
        nUtilMini::ReiniciarModos();
        nUtil::ReiniciarProduto();
        rtl::ResetParams();
        nUtilArquivo::GanchoUsuarioConexao.Limpar();
        nUtilArquivo::GanchoGuardarIniUsuarioBanco.Limpar();
        nUtilArquivo::GanchoCriarMemIniFile.Limpar();
        nUtilArquivo::GanchoEhMemIniFile.Limpar();
        nUtilArquivo::GanchoLimparRepCfgUsuario.Limpar();
        Limpezas = 0;
    }
    // The running program is Nome in the program folder, of the product "Tarnex".
    void Programa(const QString& Nome) {
        testutil::WriteAll(FHome + Nome + QStringLiteral(".versioninfo"),
                           "[041604E4]\r\nProductName=Tarnex\r\n");
        nUtil::DefinirArquivoPrograma(FHome + Nome);
    }
    QString Caminho(const QString& Nome) const { return FPasta.path() + u'/' + Nome; }

    QTemporaryDir FPasta{testutil::TempPath(QStringLiteral("ini-XXXXXX"))};
    QString FHome;
};

bool Usuario1(QString& Usuario) {
    Usuario = QStringLiteral("usuario1");
    return true;
}

bool UsuarioMalicioso(QString& Usuario) {
    Usuario = QStringLiteral("../x/y\\z");
    return true;
}

TEST_F(IniTest, AbrirIniAppendsTheExtensionUnlessItIsIni) {
    struct Case {
        QString Pasta, Nome, Esperado;
    };
    // An extension other than .ini is kept and .ini is added after it. The check ignores case but
    // leaves the spelling alone, so config.INI stays as it is.
    const Case Cases[] = {
        {Caminho(""), "config", Caminho("config.ini")},
        {Caminho(""), "config.ini", Caminho("config.ini")},
        {Caminho(""), "config.INI", Caminho("config.INI")},
        {Caminho(""), "config.txt", Caminho("config.txt.ini")},
        {FPasta.path(), "a.b", Caminho("a.b.ini")},  // a trailing delimiter is added
    };
    for (const Case& C : Cases)
        EXPECT_EQ(nUtilArquivo::AbrirIni(C.Pasta, C.Nome)->FileName(), C.Esperado) << C.Nome.toStdString();
}

TEST_F(IniTest, PerProgramIniIsNamedAfterProductProgramAndUser) {
    EXPECT_EQ(nUtilArquivo::AbrirIniPrograma()->FileName(), FHome + "Tarnex.Lorvik.ini");
    EXPECT_EQ(nUtilArquivo::PegarNomeBaseIni(), "Tarnex.Lorvik");
    EXPECT_EQ(nUtilArquivo::PegarNomeBaseIniConexao(), "Tarnex.Lorvik");
    // The argument is joined to the product name as it stands: Extra gives TarnexExtra.ini, and
    // the dot in Tarnex.Geral.ini comes from the caller.
    EXPECT_EQ(nUtilArquivo::AbrirIniBase("Extra")->FileName(), FHome + "TarnexExtra.ini");
    EXPECT_EQ(nUtilArquivo::AbrirIniProduto(".Geral")->FileName(), FHome + "Tarnex.Geral.ini");

    Programa("Pemtor");
    // A connection user adds a third part to the file name and to the connection base name, while
    // PegarNomeBaseIni leaves it out.
    nUtilArquivo::GanchoUsuarioConexao.Definir(&Usuario1);
    EXPECT_EQ(nUtilArquivo::AbrirIniPrograma()->FileName(), FHome + "Tarnex.Pemtor.usuario1.ini");
    EXPECT_EQ(nUtilArquivo::PegarNomeBaseIni(), "Tarnex.Pemtor");
    EXPECT_EQ(nUtilArquivo::PegarNomeBaseIniConexao(), "Tarnex.Pemtor.usuario1");
    // A user name cannot lead the file out of the ini folder.
    nUtilArquivo::GanchoUsuarioConexao.Definir(&UsuarioMalicioso);
    // In ../x/y\z the first three characters become two underscores and the later separators one
    // each, which gives __x_y_z.
    EXPECT_EQ(nUtilArquivo::AbrirIniPrograma()->FileName(), FHome + "Tarnex.Pemtor.__x_y_z.ini");
    EXPECT_EQ(nUtilArquivo::PegarSecaoIni("frmCadastro"), "frmCadastro");
}

TEST_F(IniTest, BaseIniNamesTheIniFolder) {
    testutil::WriteAll(FHome + "Tarnex.ini", ("[Caminhos]\r\nINI=" + Caminho("cfg")).toUtf8());
    EXPECT_EQ(nUtilArquivo::PegarDirIni(), Caminho("cfg"));
    EXPECT_EQ(nUtilArquivo::AbrirIniPrograma()->FileName(), Caminho("cfg/Tarnex.Lorvik.ini"));
    // Server processes keep everything in the program folder.
    nUtilMini::DefinirModoExecucao(TModoExecucao::ServidorSemTela, true);
    // The INI key is still on disk here, so this shows that the server mode outranks it.
    EXPECT_EQ(nUtilArquivo::PegarDirIni(), FHome);
    EXPECT_EQ(nUtilArquivo::AbrirIniPrograma()->FileName(), FHome + "Tarnex.Lorvik.ini");
    // A base ini without the key: the user folder.
    nUtilMini::DefinirModoExecucao(TModoExecucao::ServidorSemTela, false);
    testutil::WriteAll(FHome + "Tarnex.ini", "[Caminhos]\r\nOutro=1\r\n");
    EXPECT_EQ(nUtilArquivo::PegarDirIni(), FHome);
    testutil::WriteAll(FHome + "Tarnex.ini", "[Caminhos]\r\nINI=  \r\n");  // blank: not the current folder
    EXPECT_EQ(nUtilArquivo::PegarDirIni(), FHome);
    testutil::WriteAll(FHome + "Tarnex.ini", "[Caminhos]\r\nINI=D:\\Config\\\r\n");  // stored Windows form
    EXPECT_EQ(nUtilArquivo::PegarDirIni(), "D:/Config/");
}

TEST_F(IniTest, GravarIniHonoursTheSwitchAndTheCloudMode) {
    const QString Arquivo = Caminho("gravar.ini");
    // Saves Valor and reads the key back through a new object, so the result is what is on disk,
    // not what Ini holds in memory. GravarIni has to return true even when it skips the write.
    const auto Gravar = [&](const QString& Valor) {
        auto Ini = nUtilArquivo::AbrirIni(FPasta.path(), "gravar");
        Ini->WriteString("S", "K", Valor);
        EXPECT_TRUE(nUtilArquivo::GravarIni(*Ini));
        return TMemIniFile(Arquivo).ReadString("S", "K", "<nada>");
    };
    EXPECT_EQ(Gravar("1"), "1");
    rtl::SetParams({"/PodeGravarIniParams:false"});
    EXPECT_EQ(Gravar("2"), "1");  // True, file unchanged
    // Without this the switch would still block the write, and the cloud check would prove
    // nothing.
    rtl::ResetParams();
    nUtilMini::DefinirModoExecucao(TModoExecucao::CloudComTela, true);
    EXPECT_EQ(Gravar("3"), "1");  // only the per-user store is written
    // Makes any ini count as the per-user store, so the write goes through in cloud mode and 1
    // becomes 4.
    nUtilArquivo::GanchoEhMemIniFile.Definir([](const TCustomIniFile*) { return true; });
    EXPECT_EQ(Gravar("4"), "4");
}

TEST_F(IniTest, PerUserStoreComesFromTheFactory) {
    // Turning the store on is not enough: without a factory the object is no TIniUsuarioTeste.
    nUtilArquivo::GanchoGuardarIniUsuarioBanco.Definir([] { return true; });
    // Without the factory: a plain ini file.
    EXPECT_EQ(dynamic_cast<TIniUsuarioTeste*>(nUtilArquivo::AbrirIniPrograma().get()), nullptr);
    nUtilArquivo::GanchoCriarMemIniFile.Definir(
        [](const QString& Nome) -> TMemIniFile* { return new TIniUsuarioTeste(Nome); });
    nUtilArquivo::GanchoLimparRepCfgUsuario.Definir([] { ++Limpezas; });
    auto Ini = nUtilArquivo::AbrirIniPrograma();
    EXPECT_NE(dynamic_cast<TIniUsuarioTeste*>(Ini.get()), nullptr);
    EXPECT_EQ(Ini->FileName(), FHome + "Tarnex.Lorvik.ini");
    EXPECT_EQ(Limpezas, 0);
    nUtilMini::DefinirModoExecucao(TModoExecucao::CloudSemTela, true);
    nUtilArquivo::AbrirIni(FPasta.path(), "x", true);
    EXPECT_EQ(Limpezas, 1);  // cloud mode reads the sections again
}

TEST_F(IniTest, UnreadableFileKeepsTheClassAndExplains) {
    // A folder where the file should be cannot be read as one, even by root.
    QDir().mkpath(Caminho("conf/config.ini"));
    const QString Arquivo = Caminho("conf/config.ini");
    try {
        // Opening is already the failing step. FAIL returns from the test, so the code after the
        // catch runs only when an exception of the expected class was thrown.
        nUtilArquivo::AbrirIni(Caminho("conf"), "config");
        FAIL() << "no exception";
    } catch (const EIniFileException& E) {
        const QString Inicio =
            QStringLiteral(
                "Não foi possível acessar informações do arquivo(%1)!\r\nÉ necessário que o "
                "usuário do Sistema Operacional tenha autorização para acessar esta "
                "pasta ou arquivo, para melhor funcionamento do Sistema. Se necessário "
                "peça para administrador do Sistema Operacional autorizar acessos de "
                "leitura.\r\n")
                .arg(Arquivo);
        EXPECT_TRUE(E.Message().startsWith(Inicio)) << E.Message().toStdString();
        EXPECT_GT(E.Message().size(), Inicio.size());  // the original message follows
    }
    // Writing into a folder that does not exist.
    auto Ini = nUtilArquivo::AbrirIni(Caminho("nao/existe"), "x");
    // Opening and WriteString stay outside the try block: the missing folder must not matter until
    // GravarIni goes to disk.
    Ini->WriteString("S", "K", "V");
    try {
        nUtilArquivo::GravarIni(*Ini);
        FAIL() << "no exception";
    } catch (const EIniFileException& E) {
        EXPECT_TRUE(
            E.Message().startsWith(QStringLiteral("Não foi possível gravar informações no aquivo(%1)!\r\n")
                                       .arg(Caminho("nao/existe/x.ini"))))
            << E.Message().toStdString();
    }
}

TEST_F(IniTest, HostileIniFilesDoNotBreakTheReader) {
    QByteArray Dados = "[A]\r\nK=a\0b\r\n";
    Dados.append("\xff\xfe\x80\r\n");
    Dados.append("L=" + QByteArray(2 * 1024 * 1024, 'x') + "\r\n");
    Dados.append(QByteArray("[B]\r\nK=fim\r\n"));
    testutil::WriteAll(Caminho("hostil.ini"), Dados);
    auto Ini = nUtilArquivo::AbrirIni(FPasta.path(), "hostil");
    // Reading B shows that the odd and oversized lines before it did not stop the parser; the next
    // check wants all 2097152 characters of L.
    EXPECT_EQ(Ini->ReadString("B", "K", ""), "fim");
    EXPECT_EQ(Ini->ReadString("A", "L", "").size(), 2 * 1024 * 1024);
}

TEST_F(IniTest, FindCmdLineSwitchMatchesPrefixes) {
    struct Case {
        QStringList Parametros;
        QString Switch, Caracteres;
        bool IgnorarCaixa, Esperado;
    };
    // The first character must be in the set and the rest must begin with the switch, so /Autor
    // matches Aut. With an empty set any first character is skipped: xp matches p, while p alone
    // has nothing left to match. Later parameters are searched too.
    const Case Cases[] = {
        {{"/Auto"}, "Aut", "/", true, true},  {{"/aut"}, "Aut", "/", true, true},
        {{"/Autor"}, "Aut", "/", true, true}, {{"Auto"}, "Aut", "/", true, false},   // no switch character
        {{"/"}, "Aut", "/", true, false},     {{"/aut"}, "Aut", "/", false, false},  // case counts
        {{"-Aut"}, "Aut", "/", true, false},  {{"x", "-Aut"}, "Aut", "-/", false, true},
        {{"/p"}, "p", "", true, true},  // empty set: the first character is still skipped
        {{"xp"}, "p", "", true, true},        {{"p"}, "p", "", true, false},
        {{}, "p", "", true, false},
    };
    for (const Case& C : Cases) {
        rtl::SetParams(C.Parametros);
        EXPECT_EQ(nUtilArquivo::FindCmdLineSwitch(C.Switch, C.Caracteres, C.IgnorarCaixa), C.Esperado)
            << C.Parametros.join(' ').toStdString() << " / " << C.Switch.toStdString();
    }
}

TEST_F(IniTest, GetCmdLineArgReadsValues) {
    struct Case {
        QStringList Parametros;
        QString Switch, Caracteres;
        QChar Separador;
        QString Esperado;
    };
    // With a colon the name must match whole and the value is what follows the first colon, so the
    // one in D:\Dados\base.fdb survives; a switch without a colon returns itself, as /Con does.
    // With a blank the switch matches as a prefix and the value is the next parameter, empty when
    // there is none.
    const Case Cases[] = {
        {{"/Con:D:\\Dados\\base.fdb"}, "Con", "/", u':', "D:\\Dados\\base.fdb"},
        {{"/Con"}, "Con", "/", u':', "/Con"},
        {{"/Con:Base1", "/Mod:Ctb"}, "Mod", "/", u':', "Ctb"},
        {{"/mod:Ctb"}, "Mod", "/", u':', "Ctb"},  // case ignored
        {{"/Modulo:Ctb"}, "Mod", "/", u':', ""},  // whole name
        {{"-Mod:Ctb"}, "Mod", "/", u':', ""},
        {{"-u", "admin"}, "u", "-", u' ', "admin"},
        {{"-usuario", "admin"}, "u", "-", u' ', "admin"},  // prefix match with a blank
        {{"x", "-u"}, "u", "-", u' ', ""},                 // last: no value
        {{"-u"}, "u", "-", QChar(0), ""},
        {{}, "u", "-", u' ', ""},
    };
    for (const Case& C : Cases) {
        rtl::SetParams(C.Parametros);
        EXPECT_EQ(nUtilArquivo::GetCmdLineArg(C.Switch, C.Caracteres, C.Separador), C.Esperado)
            << C.Parametros.join(' ').toStdString() << " / " << C.Switch.toStdString();
    }
}

TEST_F(IniTest, CommandLineHookOfNUtilAnswersThroughTheReader) {
    rtl::SetParams({"/Con", "-pv"});
    EXPECT_EQ(nUtilMini::GetCmdLineArg("Con", "/", u':'), "/Con");
    // To the reader the name in -pv is pv, not p, so nothing is found; once the reader is gone,
    // the text after the prefix, v, is the value.
    EXPECT_EQ(nUtilMini::GetCmdLineArg("p", "-", u':'), "");
    nUtilArquivo::RemoverLeitorLinhaComando();
    EXPECT_EQ(nUtilMini::GetCmdLineArg("p", "-", u':'), "v");  // the platform's search again
    rtl::SetParams({"/Con", "base"});
    EXPECT_EQ(nUtilMini::GetCmdLineArg("Con", "/", u':'), "base");
}

TEST_F(IniTest, FormPositionRoundTrips) {
    TFormPosicao Form;
    Form.SetName("frmCadastro");
    const QString Arquivo = Caminho("pos.ini");
    U_Funcoes::LerPosicaoForm(&Form, Arquivo);  // no section: unchanged
    EXPECT_EQ(Form.Top, 10);
    EXPECT_EQ(Form.Width, 400);
    U_Funcoes::GravarPosicaoForm(&Form, Arquivo);
    // Edits the saved file by hand: Top gets a new number and Width a text that is none. Left is
    // changed in memory instead, so the 20 found afterwards can only come from the file.
    testutil::WriteAll(
        Arquivo, testutil::ReadAll(Arquivo).replace("Top=10", "Top=77").replace("Width=400", "Width=x"));
    Form.Left = 0;
    U_Funcoes::LerPosicaoForm(&Form, Arquivo);
    EXPECT_EQ(Form.Top, 77);
    EXPECT_EQ(Form.Left, 20);
    EXPECT_EQ(Form.Height, 300);
    EXPECT_EQ(Form.Width, 400);  // not a number: the current value
    // The default file: the program's path with ".ini".
    U_Funcoes::GravarPosicaoForm(&Form);
    EXPECT_EQ(TMemIniFile(FHome + "Lorvik.ini").ReadInteger("frmCadastro", "Top", 0), 77);
    // Written to the program folder, where TearDown removes only Tarnex.ini.
    QFile::remove(FHome + "Lorvik.ini");
}

}  // namespace

// The names given here are the keys of the saved section, such as Top=10, which
// FormPositionRoundTrips edits as text.
TARNEX_IMPLEMENT_CLASS(TFormPosicao) {
    P.Integer("Top", &TFormPosicao::Top);
    P.Integer("Left", &TFormPosicao::Left);
    P.Integer("Height", &TFormPosicao::Height);
    P.Integer("Width", &TFormPosicao::Width);
}
