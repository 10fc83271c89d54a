#pragma once
// Run modes, the framework's temporary folder and command-line switches. The run modes are
// predicates over seven process-wide flags and the arguments "Jobs", "PathLog" and
// "PodeGravarIniParams"; the temporary folder is the program folder's "Temp/" unless the
// start-up of the utility unit sets an override; switches are read through a hook that the file
// helpers fill, falling back to the platform's own switch search.
#include <QChar>
#include <QString>

namespace nUtilMini {

// The seven run-mode flags, all off at start.
enum class TModoExecucao {
    ServidorSemTela = 1,
    ServidorComTela = 2,
    CloudSemTela = 3,
    CloudComTela = 4,
    Job = 5,
    ExecutorJobs = 6,
    ModoExecucao7 = 7,
};
void DefinirModoExecucao(TModoExecucao Modo, bool Valor);
bool ModoExecucao(TModoExecucao Modo);

bool EhServidorSemTela();
bool EhServidorComTela();
bool EhCloudSemTela();
bool EhCloudComTela();
bool EhExecutorJobs();
bool EhModoExecucao7();
// Server with or without interface.
bool EhServidor();
// A cloud run, unless "Jobs" is true.
bool EhCloud();
// "Jobs" is true, or a server run with the job flag.
bool EhJob();
// "PathLog" has a value.
bool TemPathLog();
bool EhExecucaoAutomatica();
bool EhSemDesktop();
// Server or cloud run without interface.
bool EhSemInterface();
// False only when "PodeGravarIniParams", trimmed and lower-cased, is "false".
bool PodeGravarIniParams();

// Internal-use mode: False without interface, otherwise the switch "uso.interno" as read on the
// first call.
bool EhUsoInterno();

// ---- Temporary folder ----------------------------------------------------------------------
// The override (with a trailing "/") when set, otherwise the program folder + "Temp/".
QString PegarDirTemp();
// Sets the override; an empty text removes it.
void DefinirDirTemp(const QString& Dir);

// ---- Command line --------------------------------------------------------------------------
// Reader installed by the file helpers: fills Result with the value of the switch Switch, given
// with one of the characters of SwitchChars in front and Separator before its value.
using TGetCmdLineArgProc = void (*)(QString& Result, const QString& Switch, const QString& SwitchChars,
                                    QChar Separator);
// Installs the reader (nullptr removes it) and returns the previous one.
TGetCmdLineArgProc DefinirGetCmdLineArgProc(TGetCmdLineArgProc Proc);

// The value of a switch: through the installed reader, or else the platform's search ("-" or
// "/" in front, case ignored, the value appended after ":" or directly, or as the next argument
// when that is no switch). Empty when absent.
QString GetCmdLineArg(const QString& Switch, const QString& SwitchChars, QChar Separator);

// Puts the flags, the temporary-folder override, the command-line reader and the cached
// internal-use answer back to their start state (for tests).
void ReiniciarModos();

}  // namespace nUtilMini
