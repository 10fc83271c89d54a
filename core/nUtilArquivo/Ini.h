#pragma once
// Ini files and the command line of nUtilArquivo. Settings files are named after the product
// (the running program's "ProductName"), the program (its file name without extension) and,
// when a connection module exists, the logged user; they lie in the user folder or in the folder
// that the base ini's [Caminhos] INI names. The caller owns every ini object returned, and
// nothing reaches the disk until GravarIni.
//
//   auto Ini = nUtilArquivo::AbrirIniPrograma();      // "<product>.<program>.ini"
//   Ini->WriteString(nUtilArquivo::PegarSecaoIni(Nome), "Largura", "120");
//   nUtilArquivo::GravarIni(*Ini);
//
// The unit installs GetCmdLineArg as nUtil's command-line reader when it initialises
// (nUtilMini::DefinirGetCmdLineArgProc) and removes it when it finalises.
#include <QChar>
#include <QString>
#include <memory>

#include "core/nUtil/Ganchos.h"

class TCustomIniFile;
class TMemIniFile;

namespace nUtilArquivo {

// ---- Services of higher units, neutral while empty --------------------------------------------
// The connection data module (nDMConexao): True when it exists, with the logged user's name.
using TPegarUsuarioConexaoRotina = bool(QString& AUsuario);
inline constinit nUtil::TGanchoRotina<TPegarUsuarioConexaoRotina> GanchoUsuarioConexao;
// nUtilDB.GuardarIniUsuarioBanco: whether user ini files live in the database (False when empty).
inline constinit nUtil::TGanchoRotina<bool()> GanchoGuardarIniUsuarioBanco;
// TnMemIniFile.Create (file name): the per-user store's ini object, owned by the caller.
using TCriarMemIniFileRotina = TMemIniFile*(const QString& AFileName);
inline constinit nUtil::TGanchoRotina<TCriarMemIniFileRotina> GanchoCriarMemIniFile;
// Whether an ini object is one of the per-user store's (a TnMemIniFile).
using TEhMemIniFileRotina = bool(const TCustomIniFile* AIni);
inline constinit nUtil::TGanchoRotina<TEhMemIniFileRotina> GanchoEhMemIniFile;
// nMemIniFile.PegarRepCfgUsuario().Clear: forgets the loaded per-user sections.
inline constinit nUtil::TGanchoRotina<void()> GanchoLimparRepCfgUsuario;

// ---- Ini files ----------------------------------------------------------------------------------
// Pasta + "/" + Nome, with ".ini" appended unless its extension is ".ini" (case ignored). With
// PorUsuario the per-user store's object (a plain TMemIniFile while that service is absent; in
// cloud mode its cache is emptied first). A failure to create it is raised again, same class,
// with "Não foi possível acessar informações do arquivo(<file>)!..." + CR LF + its message.
std::unique_ptr<TMemIniFile> AbrirIni(const QString& Pasta, const QString& Nome, bool PorUsuario = false);
// Product name + Sufixo + ".ini" in the user folder (program folder for server processes).
std::unique_ptr<TMemIniFile> AbrirIniBase(const QString& Sufixo = QString());
// The program folder for server processes; else [Caminhos] INI of the base ini ("\" read as "/"),
// the user folder when the key is missing or blank.
QString PegarDirIni();
// Product name + Sufixo + ".ini" in the ini folder.
std::unique_ptr<TMemIniFile> AbrirIniProduto(const QString& Sufixo, bool PorUsuario = false);
// The per-program ini: PegarNomeBaseIniConexao + ".ini" in the ini folder, from the per-user store
// when user ini files live in the database.
std::unique_ptr<TMemIniFile> AbrirIniPrograma();
// Product name + "." + program name.
QString PegarNomeBaseIni();
// PegarNomeBaseIni, + "." + the logged user's name when a connection module exists ("/", "\"
// and ".." in the name made "_").
QString PegarNomeBaseIniConexao();
// Nome as a part of a file name of a folder: "..", "/" and "\" made "_".
QString NomeArquivoSeguro(QString Nome);
// The section of a form or component: its name.
QString PegarSecaoIni(const QString& Nome);
// True; writes Ini to its file unless the command line switched writing off, or, in cloud mode
// with interface, Ini is not the per-user store's. A failure to write is raised again, same
// class, with "Não foi possível gravar informações no aquivo(<file>)!..." + CR LF + its message.
bool GravarIni(TCustomIniFile& Ini);

// ---- Command line (parameters 1 to ParamCount) ------------------------------------------------
// Whether a parameter carries the switch (prefix match: "Aut" is found in "/Auto"). A non-empty
// Caracteres admits only parameters of two or more characters starting with one of them; the
// first character is skipped either way.
bool FindCmdLineSwitch(const QString& Switch, const QString& Caracteres, bool IgnoreCase);
// The switch's value (case ignored). With a blank or character 0 as Separador, the parameter after
// the switch (prefix match); otherwise what follows the first Separador of the parameter whose
// part before it is the switch (the whole parameter when it has no Separador). Empty when absent.
QString GetCmdLineArg(const QString& Switch, const QString& Caracteres, QChar Separador);

// The unit's initialisation and finalisation of the command-line reader (also run on loading and
// unloading the unit; tests call them after nUtilMini::ReiniciarModos).
void InstalarLeitorLinhaComando();
void RemoverLeitorLinhaComando();

}  // namespace nUtilArquivo
