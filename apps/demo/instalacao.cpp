// Writes the launcher's demo installation into a folder, over the demo sales database:
//   pemtor-demo-install <folder> <database.fdb> <definition.nrw>
// In the folder: the demo-only cipher key ("chave.cripto") and archive password ("senha.zip"),
// the connections file "Tarnex.Conexao.ini" (connection "Demonstracao": embedded Firebird, no
// server), the settings "Tarnex.ini", the module list "Tarnex.Pacotes.ini" (no packages), the data
// model "DataModelTarnex.ndm" (the table VENDAS on the connection module's connection) and the
// definition under "Relatorio". In the database: the users-and-rights tables with the users
// "ADMINISTRADOR", "ana" (group "Relatórios", holding "dirPemtor" 56) and "joao" (group
// "Consulta", without it), all with the password "demo". The keys are for this demo only.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>
#include <functional>
#include <memory>

#include "core/nUtilCripto.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/nDataInicializacao.h"
#include "platform/classes/IniFile.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/widgets/Forms.h"
#include "queryeditor/npq_DBX.h"
#include "users/nDadosDireito_U.h"

namespace {

// The first two values are written to their files as raw bytes. SenhaDemo is text and goes through
// Cifrar before it is stored.
const QByteArray ChaveDemo = "tarnex-demonstracao-somente";
const QByteArray SenhaZipDemo = "dm";
const QString SenhaDemo = QStringLiteral("demo");
// Serves twice: as the section name in the connections file and as the value of "Conexao" under
// "Login" in the settings. Using one constant keeps the two equal.
const QString Conexao = QStringLiteral("Demonstracao");

// Gives the exit code 1 back, so that each caller in main can return it directly.
int Falha(const QString& Texto) {
    std::fprintf(stderr, "pemtor-demo-install: %s\n", Texto.toLocal8Bit().constData());
    return 1;
}

// Replaces the whole content of Arquivo. A write that takes fewer bytes than given is a failure
// just like a file that does not open; both throw, and main turns that into the message and exit
// code.
void Gravar(const QString& Arquivo, const QByteArray& Bytes) {
    QFile F(Arquivo);
    if (!F.open(QIODevice::WriteOnly | QIODevice::Truncate) || F.write(Bytes) != Bytes.size())
        throw Exception(QStringLiteral("não foi possível gravar %1").arg(Arquivo));
}

// The cipher works on bytes while the settings files and the SQL parameters take text, so the text
// is encoded, encrypted and decoded back into a QString. Both calls come after main has written
// the key file and set TARNEX_HOME; keep that order.
QString Cifrar(const QString& Texto) {
    return rtl::codepage::Decode(nUtilCripto::Criptografar(rtl::codepage::Encode(Texto), true, false));
}

// Builds the value of the DIREITO column: one entry per name, keyed by the hash of the name
// instead of the name itself, then the list turned into one value. Each name given gets the same
// right, 56, so {"dirPemtor"} makes a list of one entry.
QVariant Direitos(const QStringList& Nomes) {
    TnListaDadosDireito Lista;
    for (const QString& Nome : Nomes) {
        // A new object for each name. The move hands it to the list, and D is empty from then on.
        auto D = std::make_unique<TnDadosDirWord>();
        D->Tipo = 0;
        D->KeyHash = nDadosDireito_U::GerarHash(Nome);
        D->Direito = 56;
        Lista.push_back(std::move(D));
    }
    return nDadosDireito_U::ValorColunaDireitos(Lista);
}

// Creates the four tables and fills them. The database must not hold them yet, because Firebird
// refuses to create a table that already exists. Base must be open.
void Usuarios(TnSQLConnection& Base) {
    // Adjacent literals join into one statement and the commas separate the statements, four in
    // all. Losing a comma at the end of a statement would fuse two of them.
    for (const char* Sql :
         {"create table USUARIO (CODIGOUSUARIO integer not null primary key, NOMEUSUARIO varchar(60), "
          "SENHAUSUARIO varchar(100), NIVELUSUARIO varchar(1), FILTROEMPRESA varchar(200), "
          "FORMAAVISOAGENDA varchar(1), DATABAIXAUSUARIO date, EMAILUSUARIO varchar(100), "
          "PAPIRAAUTH varchar(200), ACEITETERMO integer, NOMEUSUARIOCOMPL varchar(60), CUSTOHORA integer, "
          "PAPIRACONSULTARDOCSRECEBIDOS integer, DATAALTERACAO timestamp, HABILITARCHATONLINE integer, "
          "STATUSSINCKIVO integer)",
          "create table USUARIOGRUPOUSU (CODIGOUSUARIO integer, CODIGOGRUPOUSUARIO integer)",
          "create table GRUPOUSUARIO (CODIGOGRUPOUSUARIO integer, DESCRGRUPOUSUARIO varchar(60))",
          "create table GRUPOUSUARIODIREITO (CODIGOGRUPOUSUARIO smallint, CODIGOMODULO smallint, DIREITO blob)"})
        Base.ExecSQL(QString::fromUtf8(Sql));
    // Encrypted once; the three users share the result.
    const QString Senha = Cifrar(SenhaDemo);
    int Codigo = 0;
    for (const QString& Nome : {QStringLiteral("ADMINISTRADOR"), QStringLiteral("ana"), QStringLiteral("joao")}) {
        // The values follow the order of the markers C, N and S. Codigo is raised before use, so
        // ADMINISTRADOR gets 1, ana 2 and joao 3; the group rows below rely on these numbers.
        Base.ExecSQL(QStringLiteral("insert into USUARIO (CODIGOUSUARIO, NOMEUSUARIO, SENHAUSUARIO, NIVELUSUARIO, "
                                    "ACEITETERMO) values (:C, :N, :S, '1', 1)"),
                     {++Codigo, Nome, Senha});
    }
    Base.ExecSQL(QStringLiteral("insert into GRUPOUSUARIO values (1, 'ADMINISTRADOR')"));
    Base.ExecSQL(QStringLiteral("insert into GRUPOUSUARIO values (2, :D)"), {QStringLiteral("Relatórios")});
    Base.ExecSQL(QStringLiteral("insert into GRUPOUSUARIO values (3, 'Consulta')"));
    // Each pair is user, then group: (2, 2) puts ana into "Relatórios" and (3, 3) puts joao into
    // "Consulta". A change in the order of the user names above would move the users to other
    // groups.
    Base.ExecSQL(QStringLiteral("insert into USUARIOGRUPOUSU values (1, 1)"));
    Base.ExecSQL(QStringLiteral("insert into USUARIOGRUPOUSU values (2, 2)"));
    Base.ExecSQL(QStringLiteral("insert into USUARIOGRUPOUSU values (3, 3)"));
    // Group 2, module 0. Only groups 2 and 3 get a rights row; group 1, the administrator's, has
    // none.
    Base.ExecSQL(QStringLiteral("insert into GRUPOUSUARIODIREITO values (2, 0, :D)"),
                 {Direitos({QStringLiteral("dirPemtor")})});
    // The consultation group holds rights, but not the launcher's.
    Base.ExecSQL(QStringLiteral("insert into GRUPOUSUARIODIREITO values (3, 0, :D)"),
                 {Direitos({QStringLiteral("dirConsulta")})});
}

// Describes the table from the fixed list below and saves it as text. main calls this before it
// opens the database, so nothing here may depend on a connection.
void Modelo(const QString& Arquivo) {
    TnpqDBXDataModel Model;
    TnpqTable* Vendas = Model.Tables(
        Model.CreateTable(QStringLiteral("nSQLConnection"), QStringLiteral("VENDAS"), QStringLiteral("VENDAS")));
    // The table windows list fields in Position order, one per position.
    const struct {
        const char* Nome;
        TFieldType Tipo;
        int Tamanho;
    } Campos[] = {{"ID", ftInteger, 0}, {"CLIENTE", ftString, 40}, {"DATA", ftDate, 0}, {"VALOR", ftFloat, 0}};
    // The index that CreateField returns is used twice: to find the new field and as its position.
    // The order of Campos is therefore the order in which the fields are listed.
    for (const auto& Campo : Campos) {
        const QString Nome = QString::fromLatin1(Campo.Nome);
        const Integer Indice = Vendas->CreateField(Nome, Nome, Campo.Tipo, Campo.Tamanho);
        Vendas->GetFields(Indice)->SetPosition(static_cast<Word>(Indice));
    }
    // The save reports failure by its result; throwing here gives main a single path for errors.
    if (!Model.SaveToFileText(Arquivo))
        throw Exception(QStringLiteral("o modelo de dados não foi gravado em %1").arg(Arquivo));
}

// Starts from an empty file each time: TMemIniFile loads what the file already holds, so without
// the removal keys of an earlier run would stay. The values sit in memory until UpdateFile writes
// them, so nothing is saved if Preencher throws.
void Ini(const QString& Arquivo, const std::function<void(TMemIniFile&)>& Preencher) {
    QFile::remove(Arquivo);
    TMemIniFile Ini(Arquivo);
    Preencher(Ini);
    Ini.UpdateFile();
}

}  // namespace

int main(int argc, char** argv) {
    // Has to come before QApplication, which reads the variable as it starts.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    const QStringList Args = QCoreApplication::arguments();
    if (Args.size() != 4)
        return Falha(QStringLiteral("uso: pemtor-demo-install <pasta> <banco.fdb> <definição.nrw>"));
    const QString Pasta = QFileInfo(Args[1]).absoluteFilePath();
    const QString Banco = QFileInfo(Args[2]).absoluteFilePath();
    const QString Definicao = QFileInfo(Args[3]).absoluteFilePath();
    try {
        // mkpath also creates the parent folders and succeeds when they exist, so this one call
        // provides the folder itself and "Relatorio" for the files written below.
        if (!QDir().mkpath(Pasta + QStringLiteral("/Relatorio/DLL")))
            throw Exception(QStringLiteral("não foi possível criar %1").arg(Pasta));
        Gravar(Pasta + QStringLiteral("/chave.cripto"), ChaveDemo);
        Gravar(Pasta + QStringLiteral("/senha.zip"), SenhaZipDemo);
        // The program folder of the files written below, as Pemtor will see it.
        qputenv("TARNEX_HOME", QFile::encodeName(Pasta));
        // Runs once the key files exist and TARNEX_HOME names their folder. The right types are
        // registered next, well before Usuarios builds values from them.
        nData::Inicializar();
        nDadosDireito_U::RegistrarTiposDireito();

        Ini(Pasta + QStringLiteral("/Tarnex.Conexao.ini"), [&](TMemIniFile& I) {
            I.WriteString(Conexao, QStringLiteral("DriveName"), QStringLiteral("firebird"));
            I.WriteString(Conexao, QStringLiteral("BaseDados"), Banco);
            I.WriteString(Conexao, QStringLiteral("UsuarioBancoDados"), QStringLiteral("SYSDBA"));
            I.WriteString(Conexao, QStringLiteral("SenhaUsuarioBancoDados"), Cifrar(SenhaDemo));
        });
        Ini(Pasta + QStringLiteral("/Tarnex.ini"), [&](TMemIniFile& I) {
            I.WriteString(QStringLiteral("Login"), QStringLiteral("Conexao"), Conexao);
            // Only the path is stored here; Modelo writes the file later, so both places must use
            // the same name.
            I.WriteString(QStringLiteral("Pemtor"), QStringLiteral("DataModel"),
                          Pasta + QStringLiteral("/DataModelTarnex.ndm"));
            I.WriteString(QStringLiteral("Pemtor"), QStringLiteral("DirBaseDll"), Pasta + QStringLiteral("/Relatorio/DLL"));
            I.WriteString(QStringLiteral("Pemtor"), QStringLiteral("DirBaseFontes"), Pasta + QStringLiteral("/Relatorio"));
        });
        // Modules without packages: the demo loads none.
        Ini(Pasta + QStringLiteral("/Tarnex.Pacotes.ini"), [&](TMemIniFile& I) {
            I.WriteString(QStringLiteral("Pacotes"), QStringLiteral("Vendas"), QString());
        });
        Modelo(Pasta + QStringLiteral("/DataModelTarnex.ndm"));
        const QString Copia = Pasta + QStringLiteral("/Relatorio/Vendas.nrw");
        // QFile::copy does not overwrite, so an earlier copy has to go first. The result of remove
        // is ignored because on a first run there is nothing to remove.
        QFile::remove(Copia);
        if (!QFile::copy(Definicao, Copia))
            throw Exception(QStringLiteral("não foi possível copiar %1").arg(Definicao));
        // The report code templates, in the source folder where the code editor's New looks for them.
        for (const QString& Nome : {QStringLiteral("relmod.nem"), QStringLiteral("relmod_cabecalho.nem")}) {
            // The templates are looked for beside the executable, whatever the current folder is.
            const QString Origem = QCoreApplication::applicationDirPath() + QStringLiteral("/sdk/modelos/") + Nome;
            const QString Destino = Pasta + QStringLiteral("/Relatorio/") + Nome;
            QFile::remove(Destino);
            if (!QFile::copy(Origem, Destino))
                throw Exception(QStringLiteral("não foi possível copiar %1").arg(Origem));
        }

        // The database comes last, so a failure while writing or copying the files leaves it
        // untouched. If this part fails, the files are already in place.
        TForm Form(nullptr);
        auto* Base = new TnSQLConnection(&Form);
        Base->SetName(QStringLiteral("BASE"));
        Base->Params()->SetText(QStringLiteral("DriverID=FB\nUser_Name=SYSDBA\nCharacterSet=UTF8\nDatabase=") + Banco);
        Base->Open();
        Usuarios(*Base);
        Base->Close();
        // Reached only when all steps succeeded, so the folder name on standard output marks a
        // finished installation.
        std::printf("%s\n", Pasta.toLocal8Bit().constData());
    } catch (const Exception& E) {
        return Falha(E.Message());
    } catch (const std::exception& E) {
        return Falha(QString::fromLocal8Bit(E.what()));
    }
    return 0;
}
