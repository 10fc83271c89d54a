// The user-folder file: the section of the connection, keys in any case, the empty section
// without a connection module, missing files and a file that cannot be opened.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "core/nUtil/Produto.h"
#include "data/connection/nDMConexao_U.h"
#include "forms/nConnectionIni_U.h"
#include "platform/os/Process.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/TestUtil.h"

namespace {

std::string S(const QString& Texto) {
    return Texto.toStdString();
}

// The six folders, in a fixed order.
std::string Pastas(const TnConnectionIni& Ini) {
    return S(QStringList{Ini.UsuRelatorio(), Ini.UsuRelatorioSeq(), Ini.UsuRelatorioDLL(), Ini.UsuProcessos(),
                         Ini.UsuPlanilhaCTB(), Ini.UsuConsultas()}
                 .join(u','));
}

// A product of its own, whose base ini in the user folder names a temporary ini folder.
class ConnectionIniTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FPasta.isValid());
        testutil::WriteAll(FPasta.path() + QStringLiteral("/Programa.versioninfo"),
                           "[041604E4]\r\nProductName=TarnexConexaoIni\r\n");
        nUtil::DefinirArquivoPrograma(FPasta.path() + QStringLiteral("/Programa"));
        testutil::WriteAll(BaseIni(), ("[Caminhos]\r\nINI=" + FPasta.path() + "\r\n").toUtf8());
    }
    void TearDown() override {
        nDMConexao_U::nDMConexao = nullptr;
        DM.reset();
        QFile::remove(BaseIni());
        nUtil::ReiniciarProduto();
    }
    static QString BaseIni() { return rtl::ProgramFolder() + QStringLiteral("/TarnexConexaoIni.ini"); }
    QString Arquivo() const { return FPasta.path() + QStringLiteral("/TarnexConexaoIni.Conexao.ini"); }
    void Conexao(const QString& Nome) {
        DM = std::make_unique<TnDMConexao>();
        DM->NomeConexao = Nome;
        nDMConexao_U::nDMConexao = DM.get();
    }

    QTemporaryDir FPasta{testutil::TempPath(QStringLiteral("conexaoini-XXXXXX"))};
    std::unique_ptr<TnDMConexao> DM;
};

TEST_F(ConnectionIniTest, TheConnectionsSectionGivesTheFolders) {
    Conexao(QStringLiteral("Base1"));
    EXPECT_EQ(Pastas(TnConnectionIni()), ",,,,,");  // no file
    testutil::WriteAll(Arquivo(), "[Outra]\r\nUsuRelatorio=outra\r\n");
    EXPECT_EQ(Pastas(TnConnectionIni()), ",,,,,");  // no section
    testutil::WriteAll(Arquivo(), "[Outra]\r\nUsuRelatorio=outra\r\n[Base1]\r\nUsuRelatorio=C:\\Rel\\Pessoal\r\n");
    EXPECT_EQ(Pastas(TnConnectionIni()), "C:\\Rel\\Pessoal,,,,,");
    // Section and keys in another case; every key to its own property.
    testutil::WriteAll(Arquivo(),
                       "[BASE1]\r\nusurelatorio=rel\r\nUSURELATORIOSEQ=seq\r\nUsuRelatorioDll=dll\r\n"
                       "usuprocessos=proc\r\nUsuPlanilhaCtb=plan\r\nUsuConsultas=../cons\r\n");
    EXPECT_EQ(Pastas(TnConnectionIni()), "rel,seq,dll,proc,plan,../cons");
}

TEST_F(ConnectionIniTest, WithoutAConnectionModuleTheEmptySectionIsRead) {
    testutil::WriteAll(Arquivo(), "[Base1]\r\nUsuRelatorio=base\r\n[]\r\nUsuConsultas=vazia\r\n");
    EXPECT_EQ(Pastas(TnConnectionIni()), ",,,,,vazia");
    Conexao(QStringLiteral("Base1"));
    EXPECT_EQ(Pastas(TnConnectionIni()), "base,,,,,");
}

TEST_F(ConnectionIniTest, AFileThatCannotBeOpenedRaisesFromTheConstruction) {
    QDir().mkpath(Arquivo());
    const QString Mensagem = testutil::RaisedMessage([] { TnConnectionIni Ini; });
    EXPECT_TRUE(Mensagem.startsWith(QStringLiteral("Não foi possível acessar informações do arquivo(%1)!\r\n")
                                        .arg(Arquivo())))
        << S(Mensagem);
}

}  // namespace
