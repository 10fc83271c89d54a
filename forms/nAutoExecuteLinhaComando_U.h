#pragma once
// TnAutoExecuteLinhaComando: runs parameterised routines without a user, from the command line
// of a module program (TnFrmMenu::AutoExec starts it when "exe" has a value).
//
//   prog /exe:/dados/rotinas /msg:1;7 /exp /acao:ActA,ActB /PathLog:/tmp/rotinas.log /x
//
// Every ".npr" file ("exe" names one, or a folder searched with its subfolders, by path) names
// its routine module in its first section ("act" + class also runs the "exp", "mail" and
// "papira" actions); the module is created through the form factory (so only registered
// routine classes, under the user's rights), its form shown, the file loaded (AbrirParam) and
// ActionExecutar run; then the actions "acao" names. Message dialogs take the "msg" answers one
// by one (0 when none are left) and are not shown. With "PathLog" (or "Jobs" true) the run is
// unattended: the routine log is written to that file and errors are logged instead of raised
// (the program then closes after the last file); a job run logs an error as JSON and ends the
// process with exit code 2. "x" closes the program after the last file.
//
// Nothing read from a file or the command line reaches SQL or a shell: a section names a
// registered class (an identifier), action names are looked up in the routine form's list.
// Main thread only.
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <memory>

#include "platform/rtl/Types.h"

class TCustomForm;
class TnDM;

class TnAutoExecuteLinhaComando {
public:
    using TEventoFechar = std::function<void()>;
    // AEventClose: what closes the program (the main-menu form's Close). It is called at the end
    // of the run, so the remaining files still run after an unattended error, and while the
    // answer hook is installed (the close question is answered too).
    explicit TnAutoExecuteLinhaComando(TEventoFechar AEventClose);
    ~TnAutoExecuteLinhaComando();
    TnAutoExecuteLinhaComando(const TnAutoExecuteLinhaComando&) = delete;
    TnAutoExecuteLinhaComando& operator=(const TnAutoExecuteLinhaComando&) = delete;

    // Runs every file, then Finalizar.
    void Iniciar();

    // The module of the file being run (nil before the first, and while a file's module is not
    // created).
    TnDM* DMExec() const { return FDMExec; }

    // ---- Pieces, public for their tests ----
    // AValor itself when it is a file; else every "*.npr" under that folder and its subfolders
    // (symbolic links to folders not followed), sorted by path; empty for an empty value.
    static QStringList ArquivosParametros(const QString& AValor);
    // The name of the file's first section ("[name]"), trimmed; empty without one, for a file
    // that cannot be read, or for a section past the first 64 KiB of lines (a parameter file's
    // section is its first line).
    static QString PegarSecao(const QString& AArquivo);
    // The answer hook of the message dialogs: the next ";"-separated "msg" answer (0 when blank,
    // not a number or none is left); AMostrar False.
    static Integer ResponderDialogo(QString& ARespostas, bool& AMostrar);
    // Writes ATexto to AArquivo: appended after a line break when the file exists; else a new
    // file starting "-----------" + title + "-----------" and a line break. UTF-8.
    static void GravarLog(const QString& AArquivo, const QString& ATitulo, const QString& ATexto);
    // The JSON line of a job error: {"ErroProcessamentoExterno":"<text>"}.
    static QString JsonErro(const QString& ATexto);

private:
    void ExecutarArquivo(const QString& ASecao, const QString& AArquivo, bool AAct);
    void ExecutarAcoes(const QString& AChave, const QString& AFixas);
    void TratarExceptionJobs(const std::exception& E, const QString& ATitulo);
    void Finalizar();
    void ForcarFechamento();
    void Fechar();
    QString TituloLog() const;
    void Logar(const QString& ATitulo, const QString& ATexto);

    TEventoFechar FEventClose;
    TnDM* FDMExec = nullptr;
    // An unattended error closes the program at the end of the run.
    bool FFecharAoFim = false;
    // The remaining answers; shared with the dialog hook, which may outlive this object when the
    // program is being closed.
    std::shared_ptr<QString> FnDialogMsgResult;
};
