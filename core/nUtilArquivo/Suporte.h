#pragma once
// The support report and the screenshot. When something fails the user can mail support one long
// text describing the exception being handled, the active window and control, the user, the
// connection, the machine and the versions; the text also goes to the clipboard, and copies of the
// settings files (passwords as "****") are attached.
//
//   try { ... } catch (const Exception&) {
//       nUtilArquivo::EnviarEmailSuporte(Form, Form->ActiveControl(), "Falhou", Tela, "", "");
//   }
//
// What higher units know (user, connection, rights, form descriptions) comes through the hooks
// below; while one is empty its lines are left out. Main thread only.
#include <QString>
#include <QStringList>
#include <functional>

#include "core/nUtil/Ganchos.h"
#include "platform/rtl/Types.h"

class TComponent;

namespace nUtilArquivo {

// ---- Services of higher units, neutral while empty --------------------------------------------
// The connection data module as the report shows it.
struct TDadosConexaoSuporte {
    QString Usuario;      // the logged user's name
    bool Basico = false;  // the user's level is not 2
    QString Conexao;      // the connection's name
    QString Database;     // the connection parameter "Database"
};
// True when the connection data module exists, with its data.
inline constinit nUtil::TGanchoRotina<bool(TDadosConexaoSuporte& ADados)> GanchoDadosConexaoSuporte;
// TnDMConexao.Versao: the database server's version; may raise.
inline constinit nUtil::TGanchoRotina<QString()> GanchoVersaoBancoSuporte;
// TnDMConexao.PegarEstacoesConectadas: one "station: connections" line each; may raise.
inline constinit nUtil::TGanchoRotina<QStringList()> GanchoEstacoesConectadasSuporte;
// The rights module (TnDMDireitoUsuario): True when it exists, with its Administrador.
inline constinit nUtil::TGanchoRotina<bool(bool& AAdministrador)> GanchoAdministradorSuporte;
// nUtilVersao.LerVersaoPrograma: the version recorded beside the program.
inline constinit nUtil::TGanchoRotina<QString()> GanchoLerVersaoPrograma;
// nUtilForm.PegarInfoComponente: the diagnostics text of a component (lines joined by CR LF).
// While empty the report describes a component by its name, class and published Caption.
inline constinit nUtil::TGanchoRotina<QString(TComponent* AComponente)> GanchoPegarInfoComponente;
// nUtilForm.PegarInfoCriados: the data modules and forms alive.
inline constinit nUtil::TGanchoRotina<QString()> GanchoPegarInfoCriados;

// ---- The report ---------------------------------------------------------------------------------
// MontarEnviarEmailSuporte, then ChecarErroMapi tolerating a cancel.
void EnviarEmailSuporte(TComponent* AForm, TComponent* AControle, const QString& AMensagem,
                        const QString& AAnexos, const QString& AAssunto, const QString& ADestinatario);
// Builds the report and sends it with EnviarEmailMapi (after putting it on the clipboard); its
// result. AForm and AControle are read through their published Name and Caption (a form is a
// TCustomForm by class); a control that is not null and not the form gets a section of its own.
// An empty subject gives "Msg:" + the program's name (+ " " + the form's caption when AForm is a
// form), an empty recipient the support address. Copies of the product's ini and connection ini,
// passwords masked, are attached after AAnexos when those files exist.
Cardinal MontarEnviarEmailSuporte(TComponent* AForm, TComponent* AControle, const QString& AMensagem,
                                  const QString& AAnexos, const QString& AAssunto,
                                  const QString& ADestinatario);
// The report text as MontarEnviarEmailSuporte sends it.
QString MontarTextoSuporte(TComponent* AForm, TComponent* AControle, const QString& AMensagem);

// The exception being handled by the caller ("Última exceção:", its class, message and recorded
// stack); empty outside a handler.
QString DescreverExcecaoAtual();
// The demangled type of the exception being handled ("std::runtime_error"); empty outside a
// handler.
QString TipoExcecaoAtual();
// "Máquina:" and its "--" lines; a failure ends it with "--Erro: " + the message.
QString DescreverMaquina();
// "Versão\r\nProduto: " + the program's version, then "--<file> <version>" for each version file
// that has a version.
QString DescreverVersoesArquivos();
// The file name (without folder) of the module holding AEndereco, which becomes relative to the
// module's base; an address in no module gives the program's file and AEndereco - 0x1000.
QString PegarModuloEnderecoExcecao(quintptr& AEndereco);
// The host's official name and first address; False with AErro "Host Not Found!" when the name
// cannot be read or found.
bool PegarIdentificacaoRede(QString& AHost, QString& AIp, QString& AErro);

// The screen as a JPEG of quality 80 in PegarDirTempWindows + "ImagemTela_YY_MM_DD_HH_NN_SS.jpg"
// (the clock's moment), replacing a file of that name; the name. EFCreateError when the file
// cannot be written; EInOutError "Não há tela para capturar." when the interaction service has no
// screen.
QString GerarImagemTela();

// ---- Settings (process-wide) -------------------------------------------------------------------
// The recipient when none is given (empty by default: the mail program asks).
void DefinirEmailSuporte(const QString& AEmail);
QString EmailSuporte();
// The program files of the versions section, by name or path (a bare name lies in the program
// folder); their versions come from the version sidecar. By default "gbak", "libfbclient.so" and
// "isql-fb".
void DefinirArquivosVersao(const QStringList& AArquivos);
QStringList ArquivosVersao();

// Where the machine section gets the facts that differ between machines (tests); an empty member
// keeps the system's.
struct TFontesMaquina {
    std::function<bool(QString& AHost, QString& AIp, QString& AErro)> IdentificacaoRede;
    std::function<QString()> Usuario;
    std::function<QString()> SistemaOperacional;
    QString PastaProc;  // the folder of "cpuinfo" and "uptime"; "/proc" when empty
};
void DefinirFontesMaquina(const TFontesMaquina& AFontes);

// Settings and sources back to their defaults, the hooks above emptied (tests).
void ReiniciarSuporte();

}  // namespace nUtilArquivo
