// The server manager plug-ins through the connection module: a missing plug-in, one without the
// calls, a stand-in station list, the real Firebird and PostgreSQL managers (version, stations,
// gbak backups restored and compared) and the backup destinations.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <libpq-fe.h>
#include <memory>

#include "TarnexPaths.h"
#include "core/nUtil/Datas.h"
#include "core/nUtilDll.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "platform/classes/StringList.h"
#include "platform/db/drivers/PostgreSQLDriver.h"
#include "platform/os/Process.h"
#include "platform/os/UserInteraction.h"
#include "tests/data/ModuloConexaoTeste.h"
#include "tests/support/TestUtil.h"

namespace {

using testutil::MessageOf;
using testutil::RequireEnv;

// The middle part of two messages: the one for a failed count and the one that refuses exclusive
// access. It ends in \r\n, so the cause or the list that follows starts on a new line.
const QString TextoSair = QStringLiteral(
    "Favor solicitar aos usuários que saiam do sistema para possibilitar a conversão.\r\n"
    "Clique em avançar para tentar fazer a conversão novamente.\r\n");

// Takes ownership of the list and frees it on return, so it is given the result of a call directly
// and that pointer must not be used again. The list must not be null.
QStringList Linhas(TStringList* Lista) {
    std::unique_ptr<TStringList> L(Lista);
    QStringList R;
    for (Integer I = 0; I < L->Count(); ++I) {
        R << L->Strings(I);
    }
    return R;
}

// A PostgreSQL database of the test's own (Prefixo + the process id), dropped when it goes.
class TBancoPgProprio {
public:
    // Works through a connection to the shared test database, because PostgreSQL does not drop a
    // database from a session connected to it. A leftover with the same name, possible when a
    // process id comes round again, is dropped before the new one is created.
    explicit TBancoPgProprio(const QString& Prefixo) : Nome(Prefixo + QString::number(getpid())) {
        bancoteste::Configurar(FPg, bancoteste::PgParams());
        FPg.ExecSQL(QStringLiteral("drop database if exists %1").arg(Nome));
        FPg.ExecSQL(QStringLiteral("create database %1").arg(Nome));
    }
    // The force option ends sessions still open in the database, such as those a failed test left
    // behind. Errors are swallowed because an exception leaving a destructor would end the test
    // program.
    ~TBancoPgProprio() {
        try {
            FPg.ExecSQL(QStringLiteral("drop database if exists %1 with (force)").arg(Nome));
        } catch (...) {
        }
    }
    const QString Nome;

private:
    mutable TFDConnection FPg;
};

// The plug-in folders, the station variable and the test mode belong to the whole process, so
// TearDown puts them back even for tests that changed none of them.
class nDMConexaoGerenteTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Returns to the folder of the real managers, which PastaCom replaces with one holding a
        // helper or nothing.
        nUtilDll::DefinirPastasPlugins({QStringLiteral(TARNEX_GERENTES_DIR)});
        qunsetenv("TARNEX_TESTE_ESTACOES");
        nUtil::DefinirModoTeste(false);
    }
    // A plug-in folder of its own holding the test helper Ajudante as the Firebird manager
    // (nothing when Ajudante is empty).
    QString PastaCom(const QString& Ajudante) {
        const QString Pasta = testutil::TempPath(QStringLiteral("gerentes_") + (Ajudante.isEmpty() ? u"vazia"_qs : Ajudante));
        // The folder name is the same in every run, so it is emptied first: an old library would
        // be found in the test that needs none, and QFile::copy does not overwrite an existing
        // file.
        QDir(Pasta).removeRecursively();
        QDir().mkpath(Pasta);
        if (!Ajudante.isEmpty()) {
            // The helper takes the file name of the Firebird manager: for gerente_vazio,
            // libgerente_vazio.so is copied as libGerenteFireBird.so. The module goes on asking
            // for GerenteFireBird.dll and gets the helper.
            EXPECT_TRUE(QFile::copy(QStringLiteral(TARNEX_TEST_HELPERS_DIR "/lib") + Ajudante + QStringLiteral(".so"),
                                    Pasta + QStringLiteral("/libGerenteFireBird.so")));
        }
        // Replaces the list of folders rather than adding to it, so the real manager cannot be
        // found in place of the helper.
        nUtilDll::DefinirPastasPlugins({Pasta});
        return Pasta;
    }
};

// The name follows the kind of database and has the program's folder in front. The file need not
// exist there: the plug-ins are looked for in the folders given to nUtilDll.
TEST_F(nDMConexaoGerenteTest, NamesThePluginAfterTheKindBesideTheProgram) {
    moduloteste::TBancoModulo Fb(false, {});
    EXPECT_EQ(Fb.DM->PegarDllGerente(), rtl::ProgramFolder() + QStringLiteral("/GerenteFireBird.dll"));
    moduloteste::TBancoModulo Pg(true, {});
    Pg.DM->nSQLConnection->Open();
    EXPECT_EQ(Pg.DM->PegarDllGerente(), rtl::ProgramFolder() + QStringLiteral("/GerentePostgreSQL.dll"));
}

TEST_F(nDMConexaoGerenteTest, WithoutThePluginEachCallWarnsAndAnswersEmpty) {
    moduloteste::TBancoModulo Banco(false, {});
    TnDMConexao& DM = *Banco.DM;
    PastaCom(QString());
    const QString Dll = DM.PegarDllGerente();
    TScriptedInteraction Script;
    rtl::TInteractionGuard Guarda(Script);
    // The messages are listed in the order of the calls below, with the Versao warning twice
    // because the call is made twice.
    Script.ExpectMessage(QStringLiteral("Dll para Versao não encontrada: ") + Dll).OfType(mtWarning).Answer(mrOk);
    Script.ExpectMessage(QStringLiteral("Dll para Versao não encontrada: ") + Dll).OfType(mtWarning).Answer(mrOk);
    Script.ExpectMessage(QStringLiteral("Dll para PegarUsuarios não encontrada: ") + Dll).OfType(mtWarning).Answer(mrOk);
    Script.ExpectMessage(QStringLiteral("Dll para backup não encontrada: ") + Dll).OfType(mtWarning).Answer(mrOk);
    EXPECT_EQ(DM.Versao(), QString());
    EXPECT_EQ(DM.Versao(), QString());  // an empty answer is asked again
    EXPECT_EQ(Linhas(DM.PegarUsuarios()), QStringList());
    QString Destino;
    // Without the plug-in the backup must leave Destino as it came in, here empty, so that the
    // caller is not told of a file that was never made.
    DM.FazerBackup(Destino, true, QString(), nullptr, false, false);
    EXPECT_EQ(Destino, QString());
    EXPECT_TRUE(DM.nSQLConnection->Connected());
    EXPECT_EQ(Script.Verify(), QString());
}

// The helper loads but lacks the calls, and the two methods treat this differently: Versao lets
// the exception out, while PegarQuantEstacoes shows it behind its own text and returns -1.
TEST_F(nDMConexaoGerenteTest, APluginWithoutTheCallsRaisesNotExportedAndTheCountTurnsItIntoMinusOne) {
    moduloteste::TBancoModulo Banco(false, {});
    TnDMConexao& DM = *Banco.DM;
    PastaCom(QStringLiteral("gerente_vazio"));
    TScriptedInteraction Script;
    rtl::TInteractionGuard Guarda(Script);
    try {
        DM.Versao();
        ADD_FAILURE() << "Versao did not raise";
    } catch (const std::exception& E) {
        EXPECT_EQ(MessageOf(E), QStringLiteral("Method \"Versao\" not found or not exported."));
    }
    Script.ExpectMessage(QStringLiteral("Não foi possível determinar a quantidade de estações utilizando o banco de "
                                        "dados.\r\n") +
                         TextoSair + QStringLiteral("Method \"PegarUsuarios\" not found or not exported."))
        .OfType(mtError)
        .Answer(mrOk);
    EXPECT_EQ(DM.PegarQuantEstacoes(), -1);
    // The failed call must not keep the library loaded.
    EXPECT_FALSE(nUtilDll::DllCarregada(QStringLiteral("GerenteFireBird.dll")));
    EXPECT_EQ(Script.Verify(), QString());
}

TEST_F(nDMConexaoGerenteTest, StationsAreCountedPerNameAndAnotherOneStopsExclusiveAccess) {
    moduloteste::TBancoModulo Banco(false, {});
    TnDMConexao& DM = *Banco.DM;
    PastaCom(QStringLiteral("gerente_estacoes"));
    const QString Dll = QStringLiteral("GerenteFireBird.dll");
    TScriptedInteraction Script;
    rtl::TInteractionGuard Guarda(Script);

    // Four entries. PegarQuantEstacoes counts them as they are and gives 4;
    // PegarEstacoesConectadas joins names that differ only in case, so A and a become "A: 2" and
    // three lines remain. The control character after C must come through unchanged.
    qputenv("TARNEX_TESTE_ESTACOES", "A,B,a,C\x01");
    EXPECT_EQ(DM.PegarQuantEstacoes(), 4);
    EXPECT_FALSE(nUtilDll::DllCarregada(Dll));  // unloaded after the call
    EXPECT_EQ(Linhas(DM.PegarEstacoesConectadas()), (QStringList{"A: 2", "B: 1", QStringLiteral("C\x01: 1")}));
    try {
        DM.VerificarAcessoExclusivo();
        ADD_FAILURE() << "VerificarAcessoExclusivo did not raise";
    } catch (const std::exception& E) {
        // The number in the message is that of different names, 3, and not the 4 entries; the list
        // below it carries the count for each name.
        EXPECT_EQ(MessageOf(E), QStringLiteral("Há 3 estação(ões) utilizando o banco de dados.\r\n") + TextoSair +
                                    QStringLiteral("\r\nLista de estação(ões):\r\nA: 2\r\nB: 1\r\nC\x01: 1"));
    }
    // The check closes the connection even when it raises, so a caller that wants to go on must
    // open it again.
    EXPECT_FALSE(DM.nSQLConnection->Connected());

    // Alone: nothing raised, the connection closed all the same.
    qputenv("TARNEX_TESTE_ESTACOES", "A");
    DM.VerificarAcessoExclusivo();
    EXPECT_FALSE(DM.nSQLConnection->Connected());

    // A failing list is shown and is no obstacle.
    qputenv("TARNEX_TESTE_ESTACOES", "!");
    // The list fails here, so the count is -1. This must not be taken for another station: the
    // user sees the message and the check passes.
    Script.ExpectMessage(QStringLiteral("Não foi possível determinar a quantidade de estações")).OfType(mtError).Answer(mrOk);
    DM.VerificarAcessoExclusivo();
    EXPECT_FALSE(DM.nSQLConnection->Connected());

    // The marker file skips the check before the plug-in is loaded.
    qputenv("TARNEX_TESTE_ESTACOES", "A,B");
    // Two stations would normally make the check raise, so passing shows that the marker was
    // honoured. It lies in the program's real folder and is removed straight afterwards, or later
    // checks would be skipped as well.
    testutil::WriteAll(rtl::ProgramFolder() + QStringLiteral("/SohDorvel.txt"), "");
    Script.ExpectMessage(QStringLiteral("SohDorvel.txt achado")).Answer(mrOk);
    DM.VerificarAcessoExclusivo();
    QFile::remove(rtl::ProgramFolder() + QStringLiteral("/SohDorvel.txt"));

    // A version holding "Erro: " is kept, and so is the plug-in.
    EXPECT_EQ(DM.Versao(), QStringLiteral("Erro: servidor fora do ar"));
    // The opposite of the station calls above, which unload the library when they finish.
    EXPECT_TRUE(nUtilDll::DllCarregada(Dll));
    EXPECT_EQ(DM.Versao(), QStringLiteral("Erro: servidor fora do ar"));
    EXPECT_EQ(Script.Verify(), QString());
}

// MontarDestinoBackup takes the time as an argument and needs no module, so the file names can be
// written out in full.
TEST_F(nDMConexaoGerenteTest, BackupDestinations) {
    // 31/01/2024 23:59:59
    const TDateTime Momento = rtl::EncodeDate(2024, 1, 31) + rtl::EncodeTime(23, 59, 59, 0);
    const QString Programa = rtl::ProgramFolder();
    // Opcao stands for the folder set in the options. An invalid QVariant and an empty string both
    // mean that there is none.
    struct TCaso {
        const char* Banco;
        const char* Destino;
        bool Local;
        QVariant Opcao;
        QString Esperado;
    };
    // In the first row "srv/3050:" is cut off, which leaves the folder C:/dados and the name base;
    // the time adds _240131_235959. A destination ending in a slash is a folder and gets such a
    // name, while /bk/copia.fbk is used as given. Without a destination or an option, Local
    // decides between the database's folder and the program's.
    const TCaso Casos[] = {
        {"srv/3050:C:/dados/base.fdb", "", true, QVariant(), QStringLiteral("C:/dados/base_240131_235959.fbk")},
        {"srv:C:\\dados\\base.fdb", "", true, QVariant(), QStringLiteral("C:\\dados\\base_240131_235959.fbk")},
        {"srv/3050:/dados/base.fdb", "", false, QVariant(), Programa + QStringLiteral("/base_240131_235959.fbk")},
        {"srv/3050:/dados/base.fdb", "/bk/", true, QVariant(), QStringLiteral("/bk/base_240131_235959.fbk")},
        {"srv/3050:/dados/base.fdb", "/bk/copia.fbk", true, QVariant(), QStringLiteral("/bk/copia.fbk")},
        {"srv/3050:/dados/base.fdb", "", true, QStringLiteral("/srv/bk"), QStringLiteral("/srv/bk/base_240131_235959.fbk")},
        {"/dados/base.fdb", "", true, QVariant(), QStringLiteral("/dados/base_240131_235959.fbk")},
        {"/dados/base.fdb", "", true, QString(), QStringLiteral("/dados/base_240131_235959.fbk")},
    };
    for (const TCaso& C : Casos) {
        EXPECT_EQ(TnDMConexao::MontarDestinoBackup(QString::fromUtf8(C.Banco), QString::fromUtf8(C.Destino), C.Local,
                                                   C.Opcao, Momento),
                  C.Esperado)
            << C.Banco << " " << C.Destino;
    }
}

TEST_F(nDMConexaoGerenteTest, BackupNeedsTheConnectionsPasswordWhenItGoesToAChosenPlace) {
    moduloteste::TBancoModulo Banco(false, {});
    TnDMConexao& DM = *Banco.DM;
    // The connection holds one password and the backup is given another, so the refusal must come
    // from the module comparing the two.
    DM.nSQLConnection->Params()->SetValue(QStringLiteral("PASSWORD"), QStringLiteral("certa"));
    DM.nSQLConnection->Open();
    // The two ways to need the password: no destination with Local false, and a chosen folder with
    // Local true.
    for (const auto& [Destino, Local] : {std::pair{QString(), false}, std::pair{QStringLiteral("/tmp/x/"), true}}) {
        // FazerBackup takes the destination by reference and may change it, so it gets a copy and
        // the message of a failure still shows the value that went in.
        QString D = Destino;
        try {
            DM.FazerBackup(D, Local, QStringLiteral("errada"), nullptr, false, false);
            ADD_FAILURE() << "no error for " << Destino.toStdString();
        } catch (const std::exception& E) {
            EXPECT_EQ(MessageOf(E),
                      QStringLiteral("É obrigatório a senha para backup local ou em local específico no servidor"));
        }
        EXPECT_TRUE(DM.nSQLConnection->Connected());  // opened again after the failure
    }
}

// The lines of isql-fb -x for Banco ("host/port:path" or a file), its CREATE DATABASE line left out.
QStringList Estrutura(const QString& Banco, const QString& Usuario, const QString& Senha) {
    // User and password travel in the environment variables that the Firebird tools read, so they
    // do not appear among the arguments. The result describes the structure alone; rows are not
    // compared.
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert(QStringLiteral("ISC_USER"), Usuario);
    Env.insert(QStringLiteral("ISC_PASSWORD"), Senha);
    const auto R = testutil::ExecutarPrograma(QStringLiteral("isql-fb"), {QStringLiteral("-x"), Banco}, Env);
    EXPECT_EQ(R.Codigo, 0) << R.Erros.toStdString() << " (isql-fb: firebird3.0-utils)";
    QStringList L = R.Saida.split(u'\n');
    // That line holds the path of the database, which differs between an original and its restored
    // copy.
    L.removeIf([](const QString& S) { return S.contains(QStringLiteral("CREATE DATABASE")); });
    return L;
}

// gbak -c creates a new database and refuses an existing file, so a leftover must be removed
// beforehand. A failed assertion here returns from this function alone; the calling test goes on.
void Restaurar(const QString& Arquivo, const QString& Banco, const QString& Usuario, const QString& Senha) {
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert(QStringLiteral("ISC_USER"), Usuario);
    Env.insert(QStringLiteral("ISC_PASSWORD"), Senha);
    const auto R = testutil::ExecutarPrograma(QStringLiteral("gbak"), {QStringLiteral("-c"), Arquivo, Banco}, Env);
    ASSERT_EQ(R.Codigo, 0) << R.Saida.toStdString() << R.Erros.toStdString() << " (gbak: firebird3.0-utils)";
}

TEST_F(nDMConexaoGerenteTest, EmbeddedFirebirdVersionStationsAndABackupThatRestores) {
    moduloteste::TBancoModulo Banco(false, {QStringLiteral("create table CLIENTE (CODIGO integer not null primary key, "
                                                           "NOME varchar(40))"),
                                            QStringLiteral("create index CLIENTE_NOME on CLIENTE (NOME)"),
                                            QStringLiteral("insert into CLIENTE values (1, 'Ana')")});
    TnDMConexao& DM = *Banco.DM;
    TScriptedInteraction Script;
    rtl::TInteractionGuard Guarda(Script);
    DM.nSQLConnection->Open();
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^LI-V3\.0\.\d+(\.\d+)? Firebird 3\.0 ODS 12\.0$)"))
                    .match(DM.Versao())
                    .hasMatch())
        << DM.Versao().toStdString();
    // A second connection from the same process. The embedded manager must still answer with one
    // line, since it lists stations and not connections.
    std::unique_ptr<TnSQLConnection> Clone(DM.nSQLConnection->NewConnection());
    Clone->Open();
    EXPECT_EQ(Linhas(DM.PegarUsuarios()), QStringList{QStringLiteral("local")});  // this process once
    Clone.reset();
    DM.VerificarAcessoExclusivo();

    // The embedded engine holds the file: the backup works only because the connection is
    // closed first; it is open again afterwards.
    const QString Pasta = testutil::TempPath(QStringLiteral("bk_embutido")) + u'/';
    // Goes in as a folder ending in a slash and comes back as the full name of the file written.
    QString Destino = Pasta;
    DM.FazerBackup(Destino, false, QString(), nullptr, false, false);
    EXPECT_TRUE(DM.nSQLConnection->Connected());
    EXPECT_TRUE(Destino.startsWith(Pasta) && Destino.endsWith(QStringLiteral(".fbk"))) << Destino.toStdString();
    ASSERT_TRUE(QFile::exists(Destino));
    const QString Original = DM.nSQLConnection->GetDATABASENAME_KEY();
    // gbak and isql-fb are separate processes and could not open the file while the embedded
    // engine of this one holds it.
    DM.nSQLConnection->Close();
    const QString Restaurado = Pasta + QStringLiteral("restaurado.fdb");
    Restaurar(Destino, Restaurado, QStringLiteral("SYSDBA"), QString());
    EXPECT_EQ(Estrutura(Restaurado, QStringLiteral("SYSDBA"), QString()),
              Estrutura(Original, QStringLiteral("SYSDBA"), QString()));
    QFile::remove(Restaurado);

    // gbak failing (a folder it cannot write): the message passes, the connection is open again.
    DM.nSQLConnection->Open();
    // No folder can be created under /proc, not even by an administrator, so gbak fails under
    // whatever account the tests run.
    QString Ruim = QStringLiteral("/proc/sem_pasta/");
    EXPECT_ANY_THROW(DM.FazerBackup(Ruim, true, QString(), nullptr, false, false));
    EXPECT_TRUE(DM.nSQLConnection->Connected());
    EXPECT_EQ(Script.Verify(), QString());
}

TEST_F(nDMConexaoGerenteTest, FirebirdServerCountsAnotherProgramAndRetriesABackupInTheDatabaseFolder) {
    const QString Servidor = RequireEnv("TARNEX_TEST_FB_SERVER");
    const QString Caminho = RequireEnv("TARNEX_TEST_FB_SERVER_DIR") + QStringLiteral("/gerente_%1.fdb").arg(getpid());
    const QString Usuario = RequireEnv("TARNEX_TEST_FB_USER");
    const QString Senha = RequireEnv("TARNEX_TEST_FB_PASSWORD");
    // The form host/port:path, used alike by the module, isql-fb and gbak.
    const QString Chave = Servidor + u':' + Caminho;
    QFile::remove(Caminho);
    {
        // Creates the database through a plain connection. The block closes it before the stations
        // are counted, or it would add to them.
        TFDConnection C;
        C.SetDriverName(QStringLiteral("FB"));
        C.Params()->SetValue(QStringLiteral("Server"), Servidor.section(u'/', 0, 0));
        C.Params()->SetValue(QStringLiteral("Port"), Servidor.section(u'/', 1, 1));
        C.Params()->SetValue(QStringLiteral("Database"), Caminho);
        C.Params()->SetValue(QStringLiteral("User_Name"), Usuario);
        C.Params()->SetValue(QStringLiteral("Password"), Senha);
        C.Params()->SetValue(QStringLiteral("CreateDatabase"), QStringLiteral("True"));
        C.Open();
        C.ExecSQL(QStringLiteral("create table OPCAOSISTEMA (DESTINOBACKUP varchar(200))"));
        // Sets a backup folder that cannot be written, so the first try fails and the module has
        // to fall back on another place.
        C.ExecSQL(QStringLiteral("insert into OPCAOSISTEMA values ('/proc/sem_acesso')"));
    }
    auto DM = std::make_unique<TnDMConexao>();
    DM->ModoTeste = true;
    DM->TransacoesVerificadas = true;
    DM->VersaoBibliotecaCliente = QStringLiteral("-");
    TnSQLConnection& C = *DM->nSQLConnection;
    C.SetDriverName(QStringLiteral("Firebird"));
    C.Params()->Add(QStringLiteral("Database=") + Chave);
    C.Params()->Add(QStringLiteral("USER_NAME=") + Usuario);
    C.Params()->Add(QStringLiteral("PASSWORD=") + Senha);
    nDMConexao_U::nDMConexao = DM.get();
    TScriptedInteraction Script;
    rtl::TInteractionGuard Guarda(Script);
    C.Open();
    EXPECT_EQ(DM->PegarQuantEstacoes(), 1);

    // isql-fb runs as a process of its own, so the server sees a second program on the same
    // machine.
    auto Isql = std::make_unique<bancoteste::TIsqlAnexado>(Chave, Usuario, Senha);
    ASSERT_TRUE(Isql->Pronto()) << Isql->Saida().toStdString();
    const QStringList Usuarios = Linhas(DM->PegarUsuarios());
    ASSERT_EQ(Usuarios.size(), 2);
    EXPECT_EQ(Usuarios.at(0), Usuarios.at(1));  // the same machine twice
    try {
        DM->VerificarAcessoExclusivo();
        ADD_FAILURE() << "VerificarAcessoExclusivo did not raise";
    } catch (const std::exception& E) {
        // Both entries have the same name, so the message speaks of 1 station and the list shows
        // it with 2. Access is refused all the same: the number of entries decides, not the number
        // of names.
        EXPECT_EQ(MessageOf(E), QStringLiteral("Há 1 estação(ões) utilizando o banco de dados.\r\n") + TextoSair +
                                    QStringLiteral("\r\nLista de estação(ões):\r\n") + Usuarios.at(0) +
                                    QStringLiteral(": 2"));
    }
    EXPECT_FALSE(C.Connected());
    Isql.reset();

    // The configured folder cannot be written: once more in the database's own folder.
    C.Open();
    QString Destino;
    DM->FazerBackup(Destino, true, Senha, nullptr, false, false);
    EXPECT_TRUE(C.Connected());
    // The module adds this mark to Destino when the file did not go to the configured folder. It
    // must be cut off before the text can be used as a path.
    const QString Marca = QStringLiteral(" {confira o destino do backup}");
    ASSERT_TRUE(Destino.endsWith(Marca)) << Destino.toStdString();
    const QString Arquivo = Destino.chopped(Marca.size());
    EXPECT_EQ(QFileInfo(Arquivo).absolutePath(), QFileInfo(Caminho).absolutePath());
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(/gerente_\d+_\d{6}_\d{6}\.fbk$)")).match(Arquivo).hasMatch())
        << Arquivo.toStdString();
    ASSERT_TRUE(QFile::exists(Arquivo));
    C.Close();
    const QString Restaurado = RequireEnv("TARNEX_TEST_FB_SERVER_DIR") + QStringLiteral("/gerente_%1_r.fdb").arg(getpid());
    QFile::remove(Restaurado);
    // The copy is made through the server, like the original, so isql-fb can reach both in the
    // same way for the comparison.
    Restaurar(Arquivo, Servidor + u':' + Restaurado, Usuario, Senha);
    EXPECT_EQ(Estrutura(Servidor + u':' + Restaurado, Usuario, Senha), Estrutura(Chave, Usuario, Senha));
    EXPECT_EQ(Script.Verify(), QString());
    // The module lets go of the database before its files are removed.
    DM.reset();
    QFile::remove(Arquivo);
    QFile::remove(Restaurado);
    QFile::remove(Caminho);
    // The connection definition and the current connection type are kept for the whole process and
    // would otherwise carry over into the next test.
    FDManager().DeleteConnectionDef(QStringLiteral("tarnex"));
    nTipos::ResetTipoConAtual();
}

TEST_F(nDMConexaoGerenteTest, PostgreSqlVersionIsTheServersTextAndThisBackendIsAStation) {
    // pg_dump reads, and locks, every table of its database: it gets one of its own, so the other
    // tests' schemas on the shared server are neither dumped nor kept from being dropped.
    const TBancoPgProprio Proprio(QStringLiteral("tarnex_bk_"));
    const QString& Base = Proprio.Nome;
    moduloteste::TBancoModulo Banco(true, {});
    TnDMConexao& DM = *Banco.DM;
    // Set before Open, since the module would otherwise connect to the shared test database.
    DM.nSQLConnection->Params()->SetValue(QStringLiteral("Database"), Base);
    DM.nSQLConnection->Open();
    EXPECT_TRUE(DM.Versao().startsWith(QStringLiteral("PostgreSQL "))) << DM.Versao().toStdString();
    const QStringList Usuarios = Linhas(DM.PegarUsuarios());
    EXPECT_GE(Usuarios.size(), 1);

    // pg_dump's custom format, which pg_restore reads; the connection stays open.
    DM.ExecuteDirect(QStringLiteral("create table COPIADA (N integer)"));
    const QString Pasta = testutil::TempPath(QStringLiteral("bk_pg")) + u'/';
    QString Destino = Pasta;
    DM.FazerBackup(Destino, false, DM.nSQLConnection->Params()->Values(QStringLiteral("PASSWORD")), nullptr, false,
                   false);
    EXPECT_TRUE(DM.nSQLConnection->Connected());
    ASSERT_TRUE(QFile::exists(Destino)) << Destino.toStdString();
    // With -l, pg_restore reads the table of contents without restoring anything, which is enough
    // to show that the file is whole and in its format. The table was created as COPIADA, but
    // PostgreSQL folds unquoted names to lower case.
    const auto Lista = testutil::ExecutarPrograma(QStringLiteral("pg_restore"), {QStringLiteral("-l"), Destino},
                                                  QProcessEnvironment::systemEnvironment());
    EXPECT_EQ(Lista.Codigo, 0) << Lista.Erros.toStdString() << " (pg_restore: postgresql-client)";
    EXPECT_TRUE(Lista.Saida.contains(QStringLiteral("TABLE public copiada"))) << Lista.Saida.toStdString();
    DM.nSQLConnection->Close();
}

// Every connection of this program (the module's, a second connection, a clone) carries its
// station mark and the program counts once; another program, and another process with a mark of
// its own, are stations apart.
TEST_F(nDMConexaoGerenteTest, PostgreSqlCountsThisProgramsConnectionsOnce) {
    const TBancoPgProprio Proprio(QStringLiteral("tarnex_est_"));
    const QString& Base = Proprio.Nome;
    {
        moduloteste::TBancoModulo Banco(true, {});
        TnDMConexao& DM = *Banco.DM;
        DM.nSQLConnection->Params()->SetValue(QStringLiteral("Database"), Base);
        DM.nSQLConnection->Open();
        std::unique_ptr<TnSQLConnection> Segunda(DM.NovaConexao());
        Segunda->Open();
        std::unique_ptr<TnSQLConnection> Clone(DM.nSQLConnection->NewConnection());
        Clone->Open();
        // Three connections are open at this point, and the program must still count as one
        // station.
        EXPECT_EQ(DM.PegarQuantEstacoes(), 1);
        // Joins the different application names and adds the number of sessions. The mark followed
        // by 3 therefore proves that all three sessions carry the same mark.
        const std::unique_ptr<TDataSet> Marcas(DM.AbrirCommand(QStringLiteral(
            "select string_agg(distinct application_name, ',') || ' ' || count(*) from pg_stat_activity "
            "where datname = current_database()")));
        EXPECT_EQ(Marcas->Fields()->Fields(0)->AsString(), dbdriver::PGStationMark() + QStringLiteral(" 3"));

        const QByteArray Conninfo = RequireEnv("TARNEX_TEST_PG").toUtf8();
        const QByteArray Nome = Base.toUtf8();
        // The order of the keys matters. The last argument of PQconnectdbParams lets the first
        // dbname hold a whole connection string; the second dbname then replaces just the
        // database, and application_name sets the mark. A failed attempt also returns a PGconn,
        // which PQfinish must free, so it is wrapped in either case.
        const auto Conectar = [&](const char* Aplicativo) {
            const char* Chaves[] = {"dbname", "dbname", "application_name", nullptr};
            const char* Valores[] = {Conninfo.constData(), Nome.constData(), Aplicativo, nullptr};
            PGconn* C = PQconnectdbParams(Chaves, Valores, 1);
            EXPECT_EQ(PQstatus(C), CONNECTION_OK) << PQerrorMessage(C);
            return std::unique_ptr<PGconn, void (*)(PGconn*)>(C, &PQfinish);
        };
        auto Outro = Conectar("psql");
        // Has the form of a station mark but not this process's own, so it must count as another
        // running program and not be joined with the three connections above.
        auto OutraInstancia = Conectar("Tarnex 1");
        const QStringList Usuarios = Linhas(DM.PegarUsuarios());
        // Five sessions give three entries: this program once, psql, and the other mark. The
        // assertion stops the test on another size because the entries are read by index next.
        ASSERT_EQ(Usuarios.size(), 3) << Usuarios.join(u',').toStdString();
        EXPECT_EQ(Usuarios.at(0), Usuarios.at(1));  // one machine, three programs
        EXPECT_EQ(Usuarios.at(0), Usuarios.at(2));
        Outro.reset();
        OutraInstancia.reset();
        Clone->Close();
        Segunda->Close();
        DM.nSQLConnection->Close();
    }
}

}  // namespace
