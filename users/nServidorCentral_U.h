#pragma once
// The central server of the suite's maker and the support-attendant login. "Tarnex.New.ini" in
// the program folder names the central Firebird database (section and keys enciphered with the
// built-in key: "987" / "123" database, "456" user, "789" password; values enciphered too) and
// an optional tunnel (section "zebedee": "Usar" s/n, "Porta" local port, enciphered "abc" extra
// options). The file must not be writable by group or others: it decides who may become a local
// administrator.
//
//   if (nServidorCentral_U::AutenticarAtendente("ana#escritorio", Senha)) ...  // local user exists now
//
// An attendant types "<central login>#<anything>" and the central password; on first use a local
// user of exactly that name joins the ADMINISTRADOR group (level 2, terms accepted, the central
// password as stored). Every attendant login is written to the general log, never a password.
#include <QString>

class TnSQLConnection;

namespace nServidorCentral_U {

inline const QString ArquivoConfig = QStringLiteral("Tarnex.New.ini");

// Fills Database, USER_NAME and PASSWORD; with AUsarTunel, "Usar" = s and a port, starts the
// tunnel and points Database at it. AUsarTunel ends false when no tunnel is used.
void LerConfigServidorCentral(TnSQLConnection& AConexao, bool& AUsarTunel);
// Connects through the tunnel when configured, else (or when that fails) directly.
void TentarConectar(TnSQLConnection& AConexao);
// The process-wide central connection, connected; errors get "Problema na conexão com o
// servidor do dorvel, favor informa o suporte.\r\n" in front.
TnSQLConnection* PegarConexaoServidorCentral();
// Drops the process-wide connection (tests).
void LiberarConexaoServidorCentral();
// The attendant login; false for a name without "#" or an attendant the central server refuses.
bool AutenticarAtendente(const QString& AUsuario, const QString& ASenha);

}  // namespace nServidorCentral_U
