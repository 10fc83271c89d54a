/*
 * Signs in support attendants whose accounts live in a central Firebird database. The connection
 * settings come from a partly encrypted ini file and may lead through a local zebedee tunnel, with
 * a direct connection as the second try. One central connection is shared by the callers and
 * opened when needed. AutenticarAtendente checks the password there and, at the first successful
 * login, creates a matching user in the local database, so it needs the local connection and data
 * set modules to exist.
 */
#include "users/nServidorCentral_U.h"

#include <QDateTime>
#include <QFileInfo>
#include <memory>

#include "core/nTipos.h"
#include "core/nUtil/LiteraisSQL.h"
#include "core/nUtil/Tempo.h"
#include "core/nUtil/Textos.h"
#include "core/nUtilArquivo/Ini.h"
#include "core/nUtilArquivo/Processos.h"
#include "core/nUtilCripto.h"
#include "core/nUtilLogar.h"
#include "data/commands/nUtilCommand.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/datasets/nDMSQLDataSet_U.h"
#include "platform/classes/IniFile.h"
#include "platform/db/DBClient.h"
#include "platform/db/Fields.h"
#include "platform/db/Params.h"
#include "platform/os/Process.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"
#include "users/nDMDireitoUsuario_U.h"

namespace nServidorCentral_U {

namespace {

// Owned here and kept between calls; pointers from PegarConexaoServidorCentral end with
// LiberarConexaoServidorCentral.
std::unique_ptr<TnSQLConnection> Central;

// Also used for section and key names, which are stored encrypted in the file. The same input must
// therefore give the same text each time, or the lookups would miss their entries.
QString Cifrar(const QString& S) {
    return rtl::codepage::Decode(nUtilCripto::Criptografar(rtl::codepage::Encode(S), true, false));
}
QString Decifrar(const QString& S) {
    return S.isEmpty() ? QString()
                       : rtl::codepage::Decode(nUtilCripto::Descriptografar(rtl::codepage::Encode(S), true, false));
}

void LogarConexao(const QString& Texto) {
    // The date in the name starts a separate log for each day.
    nUtil::LogarArquivoThread(Texto, 0, QStringLiteral("con") + rtl::FormatDateTime(QStringLiteral(" yy mm dd"), rtl::Now()));
}

// The settings file; refused when others than its owner may change it.
std::unique_ptr<TMemIniFile> AbrirConfig() {
    const QFileInfo Info(rtl::ProgramFolder() + u'/' + ArquivoConfig);
    if (Info.exists() && (Info.permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther))) {
        throw Exception(ArquivoConfig + QStringLiteral(" pode ser alterado por outros usuários: acesso negado."));
    }
    return nUtilArquivo::AbrirIni(rtl::ProgramFolder(), ArquivoConfig);
}

// Switches the SQL conversion off for a scope and puts back the earlier setting on every way out,
// exceptions and early returns included. Restoring the old value rather than true keeps nested use
// correct.
class TConverterDesligado {
public:
    TConverterDesligado() : FAntes(nUtil::ConverterSQLLigado()) { nUtil::SetConverterSQLLigado(false); }
    ~TConverterDesligado() { nUtil::SetConverterSQLLigado(FAntes); }

private:
    bool FAntes;
};

}  // namespace

// AUsarTunel goes both ways: the caller passes whether a tunnel is allowed and gets back whether
// the address now points to one. The parameters are written anew at each call, which
// TentarConectar relies on to return to the direct address.
void LerConfigServidorCentral(TnSQLConnection& AConexao, bool& AUsarTunel) {
    QString Opcoes;
    QString Usar;
    Integer Porta = -1;
    {
        auto Ini = AbrirConfig();
        const QString Secao = Cifrar(QStringLiteral("987"));
        AConexao.Params()->SetValue(QStringLiteral("Database"), Decifrar(Ini->ReadString(Secao, Cifrar(QStringLiteral("123")), QString())));
        AConexao.Params()->SetValue(QStringLiteral("USER_NAME"), Decifrar(Ini->ReadString(Secao, Cifrar(QStringLiteral("456")), QString())));
        AConexao.Params()->SetValue(QStringLiteral("PASSWORD"), Decifrar(Ini->ReadString(Secao, Cifrar(QStringLiteral("789")), QString())));
        Opcoes = Decifrar(Ini->ReadString(QStringLiteral("zebedee"), Cifrar(QStringLiteral("abc")), QString()));
        Usar = Ini->ReadString(QStringLiteral("zebedee"), QStringLiteral("Usar"), QStringLiteral("n"));
        Porta = Ini->ReadInteger(QStringLiteral("zebedee"), QStringLiteral("Porta"), -1);
    }
    // Without permission, without "s" in Usar or without a port, the direct address just read
    // stays in place.
    if (!AUsarTunel || Usar.compare(QStringLiteral("s"), Qt::CaseInsensitive) != 0 || Porta == -1) {
        AUsarTunel = false;
        return;
    }
    // With "srv/3050:/dados/base.fdb" the part before the first colon becomes Remoto, "srv:3050"
    // after the replacement, and Resto keeps "/dados/base.fdb". With Porta 5000 the database
    // becomes "localhost/5000:/dados/base.fdb".
    QString Resto = AConexao.GetDATABASENAME_KEY();
    QString Remoto = nUtil::RetirarToken(Resto, QStringLiteral(":"));
    Remoto.replace(u'/', u':');
    try {
        nUtilArquivo::ExecZebedee((Opcoes + u' ' + nUtil::PegarPrimeiroToken(Remoto, QStringLiteral(":"))).trimmed(),
                                  Porta, Remoto);
        // Comes after the tunnel start, so that a failed start leaves the direct address
        // untouched; the error is only logged.
        AConexao.Params()->SetValue(QStringLiteral("Database"),
                                    QStringLiteral("localhost/") + QString::number(Porta) + u':' + Resto);
    } catch (const Exception& E) {
        AUsarTunel = false;
        LogarConexao(QStringLiteral("Iniciando zebedee:") + E.Message());
    }
}

void TentarConectar(TnSQLConnection& AConexao) {
    bool UsarTunel = true;
    LerConfigServidorCentral(AConexao, UsarTunel);
    try {
        AConexao.Open();
    } catch (const Exception& E) {
        LogarConexao(QStringLiteral("TentarConectar:") + E.Message());
        // If the failed attempt was already direct, there is nothing else to try. Otherwise the
        // settings are read again with the tunnel refused, which replaces the localhost address,
        // and a second failure goes to the caller.
        if (!UsarTunel) {
            throw;
        }
        UsarTunel = false;
        LerConfigServidorCentral(AConexao, UsarTunel);
        AConexao.Open();
    }
}

TnSQLConnection* PegarConexaoServidorCentral() {
    try {
        // The object is set up once and survives a failed opening. A later call finds it
        // disconnected, reads the settings again and retries.
        if (!Central) {
            Central = std::make_unique<TnSQLConnection>();
            Central->SetName(QStringLiteral("nSQLConnectionNew"));
            Central->SetDriverName(QStringLiteral("FB"));
            Central->LoginPrompt = false;
        }
        if (!Central->Connected()) {
            TentarConectar(*Central);
        }
    } catch (const Exception& E) {
        throw Exception(QStringLiteral("Problema na conexão com o servidor do dorvel, favor informa o suporte.\r\n") +
                        E.Message());
    }
    return Central.get();
}

void LiberarConexaoServidorCentral() {
    Central.reset();
}

bool AutenticarAtendente(const QString& AUsuario, const QString& ASenha) {
    if (!AUsuario.contains(u'#')) {
        return false;
    }
    // The part before the first '#' is the central name: "maria#loja" is looked up there as
    // "maria", while the local user keeps the full "maria#loja".
    const QString Atendente = AUsuario.left(AUsuario.indexOf(u'#'));
    QString Senha;
    QString NomeCompleto;
    {
        // Covers the central query only: the block ends before the local statements, which run
        // with the previous setting.
        TConverterDesligado Desligado;
        TnSQLConnection* C = PegarConexaoServidorCentral();
        nUtil::Logar(nullptr, QStringLiteral("Login de atendente ") + AUsuario + QStringLiteral(" pelo servidor central ") +
                                  C->Params()->Values(QStringLiteral("Database")));
        TParams P;
        P.CreateParam(ftString, QStringLiteral("NOME"), ptInput)->SetAsString(Atendente);
        TClientDataSet R;
        C->Execute(QStringLiteral("select u.CODIGOUSUARIO, u.SENHAUSUARIO, u.NOMEUSUARIOCOMPL, u.DATABAIXAUSUARIO "
                                  "from USUARIO u where u.CODIGOUSUARIO <= 10000 and u.NOMEUSUARIO = :NOME"),
                   &P, &R);
        // Eof is tested first because the fields need a row. An unknown name, a filled
        // DATABAIXAUSUARIO or a missing password all refuse the login in the same way.
        if (R.Eof() || !R.FieldByName(QStringLiteral("DATABAIXAUSUARIO"))->IsNull() ||
            R.FieldByName(QStringLiteral("SENHAUSUARIO"))->IsNull()) {
            return false;
        }
        Senha = R.FieldByName(QStringLiteral("SENHAUSUARIO"))->AsString();
        NomeCompleto = R.FieldByName(QStringLiteral("NOMEUSUARIOCOMPL"))->AsString();
        if (!TnDMDireitoUsuario::SenhaConfere(Senha, ASenha)) {
            return false;
        }
    }
    TnDMConexao* Local = nDMConexao_U::nDMConexao;
    {
        TParams P;
        P.CreateParam(ftString, QStringLiteral("NOME"), ptInput)->SetAsString(AUsuario.toUpper());
        TClientDataSet R;
        Local->nSQLConnection->Execute(QStringLiteral("select CODIGOUSUARIO from USUARIO where upper(NOMEUSUARIO) = :NOME"),
                                       &P, &R);
        if (!R.Eof()) {
            // A user that already exists locally is accepted as it is; its name, password and
            // group are not updated from the central data.
            return true;
        }
    }
    TnDMSQLDataSet* SQL = nDMSQLDataSet_U::nDMSQLDataSet;
    const QVariant Maximo = SQL->PegarValorCampo(QStringLiteral("USUARIO"), QStringLiteral("max(CODIGOUSUARIO)"), QString());
    // The highest code plus 1, for example 58 after 57; an empty table starts at 0.
    const Integer Codigo = Maximo.isNull() ? 0 : Maximo.toInt() + 1;
    const QVariant Grupo = SQL->PegarValorCampo(QStringLiteral("GRUPOUSUARIO"), QStringLiteral("CODIGOGRUPOUSUARIO"),
                                                QStringLiteral("upper(DESCRGRUPOUSUARIO) = 'ADMINISTRADOR' "));
    // Checked before the transaction, so a missing group raises without leaving a user behind.
    if (Grupo.isNull()) {
        throw Exception(QStringLiteral("Grupo de usuários ADMINISTRADOR não encontrado."));
    }
    const TTipoCon Tipo = nTipos::TipoConAtual();
    TCommandInsert Usuario(QStringLiteral("USUARIO"),
                           {QStringLiteral("CODIGOUSUARIO"), QStringLiteral("NOMEUSUARIO"), QStringLiteral("NOMEUSUARIOCOMPL"),
                            QStringLiteral("SENHAUSUARIO"), QStringLiteral("CUSTOHORA"), QStringLiteral("NIVELUSUARIO"),
                            QStringLiteral("FORMAAVISOAGENDA"), QStringLiteral("PAPIRACONSULTARDOCSRECEBIDOS"),
                            QStringLiteral("DATAALTERACAO"), QStringLiteral("HABILITARCHATONLINE"),
                            QStringLiteral("STATUSSINCKIVO"), QStringLiteral("ACEITETERMO")},
                           Tipo);
    // Values follow the column list above by position, so a new column needs its value at the same
    // place. Senha is the stored central value, not the typed password.
    Usuario.AddValues(QVariantList{Codigo, AUsuario, NomeCompleto, Senha, 0, 2, 0, 0, rtl::DateTimeToQDateTime(rtl::Now()), 0, 0, 1});
    TCommandInsert Membro(QStringLiteral("USUARIOGRUPOUSU"),
                          {QStringLiteral("CODIGOGRUPOUSUARIO"), QStringLiteral("CODIGOUSUARIO")}, Tipo);
    Membro.AddValues(QVariantList{Grupo.toInt(), Codigo});
    // User and group membership are saved together: if either insert fails, both are undone and
    // the login ends with the error.
    Local->StartTransaction(1);
    try {
        Usuario.ExecutarTodos(Local->nSQLConnection);
        Membro.ExecutarTodos(Local->nSQLConnection);
        Local->Commit(1);
    } catch (...) {
        Local->RollBack(1);
        throw;
    }
    return true;
}

}  // namespace nServidorCentral_U
