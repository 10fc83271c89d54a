#pragma once
// The registry readers and the file association of nUtilArquivo, over the registry stand-in
// (platform/classes/Registry.h). An association is written as the platform's class keys under
// HKEY_CLASSES_ROOT and, for the desktop, as a desktop entry and a MIME type under the XDG data
// folder ($XDG_DATA_HOME, else ~/.local/share), made the default for the user in
// $XDG_CONFIG_HOME/mimeapps.list.
//
//   nUtilArquivo::AssociarExtensao("", "Tarnex.Relatorio", "/opt/t/Lorvik", "nhz", "/p");
#include <QString>

namespace nUtilArquivoMini {
// Writes the class keys of type Tipo (open command, print command when Parametros is not empty,
// DefaultIcon when Icone is not empty) and "." + Extensao, deletes the user's Explorer choice of
// the extension, writes the desktop entry and the MIME type, and announces the change. Any
// failure is raised again with "Não foi possível criar o registro da extensão <ext>! ...".
void GravarRegistroExtensao(const QString& Icone, const QString& Tipo, const QString& Programa,
                            const QString& Extensao, const QString& Parametros);
void AssociarExtensao(const QString& Icone, const QString& Tipo, const QString& Programa,
                      const QString& Extensao, const QString& Parametros);
// Whether everything AssociarExtensao writes is there as it would write it for these arguments:
// the class and extension keys (the print command and the icon when given), no Explorer choice
// of the user, the desktop entry and the MIME
// type with the same contents, and the type's default in mimeapps.list. False when something is
// missing, names another program or cannot be read; never raises.
bool ExtensaoAssociada(const QString& Icone, const QString& Tipo, const QString& Programa,
                       const QString& Extensao, const QString& Parametros);
// Tells the desktop that associations changed (refreshes the desktop and MIME databases of the
// user's data folder when their tools are installed).
void AvisarMudancaConfiguracao();
}  // namespace nUtilArquivoMini

namespace nUtilArquivo {
using nUtilArquivoMini::AssociarExtensao;
using nUtilArquivoMini::ExtensaoAssociada;
// HKEY_LOCAL_MACHINE "SOFTWARE\Firebird Project\Firebird Server\Instances", value
// "DefaultInstance"; empty when it cannot be read. Never raises.
QString PegarDirInstalacaoFirebird();
// HKEY_LOCAL_MACHINE "SOFTWARE\Microsoft\Windows\CurrentVersion", value "ProgramFilesDir", without
// a trailing delimiter; empty when it cannot be read. Never raises.
QString PegarDirProgramFiles();
}  // namespace nUtilArquivo
