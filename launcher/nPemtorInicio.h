#pragma once
// The main block of Pemtor, the report launcher, once its Qt application exists: the start-ups,
// the client-dataset check, the image module, the splash, the login (inside the connection
// module's constructor), the rights gate, the module range and the packages, the data model and
// the report module, the folders handed to the model, the report dialog on the command line's
// report, and the shutdown (data modules freed in creation order, packages unloaded last).
//
//   nPemtorInicio::TPassos Passos;                    // every step as the program runs it
//   Passos.Registro = [&](const QString& P) { ... };  // tests: the steps' names, in order
//   return nPemtorInicio::Executar(Passos);
//
// Main thread only.
#include <QString>
#include <QStringList>
#include <functional>

#include "platform/rtl/Types.h"

class TnDMConexao;
class TnrwReportDialog;

namespace nPemtorInicio {

// The application's title.
inline const QString Titulo = QStringLiteral("Tarnex - Gerador de Relatórios");
// The refusal of a user without the launcher's right.
inline const QString AvisoSemDireito =
    QStringLiteral("Este aplicativo só pode ser usado pelos administradores\r\nou usuários autorizados por eles.");
// The launcher's right: "dir" + the program's name.
inline const QString Direito = QStringLiteral("dirPemtor");
// The value of a right that lets everything.
inline constexpr Word DireitoTotal = 56;

// The gate: a loaded user who is an administrator or holds the right with 56.
bool PodeUsar(bool LoginOk, bool Administrador, Word ValorDireito);
// The first argument that names an existing file (links followed); empty when none does.
QString EscolherRelatorio(const QStringList& Argumentos);
// Report files and the data model may be loaded unless the switch "/CarRel:Não" says no (the
// switch characters "/", "-" and "\"; its value compared ignoring case and accents).
bool CarregarRelatorios(const QStringList& Argumentos);

// The steps that reach outside the program, each replaceable (tests).
struct TPassos {
    // Every step's name as it runs (nothing when empty).
    std::function<void(const QString& Passo)> Registro;
    // The client-dataset check; nUtilDB::ChecarMidas when empty.
    std::function<bool()> ChecarMidas;
    // The login the connection module's constructor runs; the launcher's login form when empty.
    std::function<void(TnDMConexao& DM)> Login;
    // The refusal's message; nDialogs::nMessageDlg with the one button "Ok" when empty.
    std::function<void(const QString& Texto)> Avisar;
    // One run of the report dialog; TnrwReportDialog::Execute when empty.
    std::function<bool(TnrwReportDialog& Dialogo, const QString& Arquivo)> Editar;
};

// Runs the main block on the command line rtl::ParamStr gives (a relative report name is taken
// from the folder the program started in); 0 after the report window
// closed, after a refused user or a login that did not connect, and when the client-dataset check
// fails (nothing runs then); 1 after an error reached the main block (shown by the application's
// handler, then the shutdown).
int Executar(const TPassos& Passos = {});

}  // namespace nPemtorInicio
