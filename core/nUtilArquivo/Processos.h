#pragma once
// Outside programs of nUtilArquivo: running a program with its output captured (whole, rendered
// like a console, or line by line while it runs), starting one and waiting for it or leaving it
// running, finding and ending processes by name, TCP port checks, the tunnel program, opening
// files and folders with the desktop, and a few questions about the machine.
//
//   nUtilArquivo::ExecutarComando("echo", {"abc"}, "/tmp");           // "abc\n"
//   nUtilArquivo::ExecutarComSaidaPorLinha("make", {"-C", Dir},
//       [&](const QString& Linha, bool& Abortar) { Log << Linha; Abortar = Cancelou; });
//
// Programs start with an argument list, never through a shell; a program without a folder is
// looked up in PATH. Children inherit the environment; their standard input is at its end.
// Output is 8-bit text, read while the program runs, standard error merged into standard output.
#include <QString>
#include <QStringList>
#include <functional>

#include "platform/rtl/Types.h"

namespace nUtilArquivo {

// ---- Running programs ----------------------------------------------------------------------
// Output the plain runs keep (ExecutarComando, ExecutarCapturarSaida without options) and the
// longest piece of an unended line ExecutarComSaidaPorLinha holds: 16 MiB unless changed; a value
// below 1 restores that. What a program writes past it is read and dropped (passed on, for the
// line run), so a program that writes without end cannot exhaust memory.
void DefinirLimiteSaidaComando(Int64 Bytes);
Int64 LimiteSaidaComando();

// The combined output of the program run in Pasta (the current folder when empty), up to
// LimiteSaidaComando() bytes, decoded from Windows-1252; waits without limit; "" when it cannot
// start (also when Pasta cannot be entered).
QString ExecutarComando(const QString& Programa, const QStringList& Argumentos, const QString& Pasta);

// Runs the program in the current folder and waits without limit, keeping up to
// LimiteSaidaComando() bytes of its output. The exit code, -1 when it cannot start (Saida "") or
// when it did not exit normally (killed by a signal). Bruto: Saida is the output decoded from
// Windows-1252. Otherwise it is the output rendered like a console,
// each byte the character of the same code: LF goes to the end of the current line and writes
// CR LF, CR goes back to the line's start and what follows overwrites it (the line then ends
// where the overwrite ended), and the text ends at the last position written
// ("10%\r20%\r100%\n": "100%\r\n"; "a\n5%\r": "a\r\n").
Integer ExecutarCapturarSaida(const QString& Programa, const QStringList& Argumentos, QString& Saida,
                              bool Bruto);

// Limits of ExecutarCapturarSaida with options.
struct TOpcoesExecucao {
    // Milliseconds the program may run (< 0: without limit); then it and its process group are
    // killed.
    Integer LimiteMs = -1;
    // Bytes of output kept (< 0: all); the rest is read and dropped, so the program never blocks.
    Int64 LimiteSaida = -1;
    // "NOME=valor" entries added to the inherited environment (replacing a variable of that name).
    QStringList Ambiente;
};
struct TResultadoExecucao {
    // The exit code; -1 when it did not start, ran out of time or did not exit normally.
    Integer Codigo = -1;
    bool Iniciou = false;
    bool EstourouTempo = false;
    bool SaidaCortada = false;
};
// ExecutarCapturarSaida in its own process group, with the limits and environment of Opcoes.
// Saida holds what was kept, rendered as above; "" when it did not start. The program's own
// children are not waited for: once it ends, what is in the pipe is the output.
TResultadoExecucao ExecutarCapturarSaida(const QString& Programa, const QStringList& Argumentos,
                                         QString& Saida, bool Bruto, const TOpcoesExecucao& Opcoes);

// Receives each output line (without trailing CR and LF) on the calling thread while the program
// runs; setting AAbortar ends the program and no further line is passed.
using TEventoLinhaSaida = std::function<void(const QString& ALinha, bool& AAbortar)>;
// Runs the program in Pasta (the current folder when empty; the process's own folder is not
// changed), with the "NOME=valor" entries of Ambiente added to the inherited environment, passing
// its output line by line: a line ends at LF, at
// a CR followed by something other than LF, or at a CR while no LF follows; a CR at the end of
// what was read waits for more. Text left without a line break when the program ends is the last
// line; a line longer than LimiteSaidaComando() characters is passed in pieces of that length.
// The exit code; -2 when it cannot start (also when Pasta cannot be entered); -1 when it did not exit normally; 1223 when the
// event aborted (the program is killed). When the event raises, the program is killed and the
// exception goes on.
Integer ExecutarComSaidaPorLinha(const QString& Programa, const QStringList& Argumentos,
                                 const TEventoLinhaSaida& Evento, const QString& Pasta = QString(),
                                 const QStringList& Ambiente = {});

// Starts the program detached in the current folder (it outlives this process); True when it
// started.
bool ExecutarPrograma(const QString& Programa, const QStringList& Argumentos);

// Starts the program in the current folder and waits up to Limite ms (< 0: without limit) for
// it to end. The exit code; -1 when it cannot start, did not end in time (it keeps running), or
// did not exit normally.
Integer ExecutarEAguardar(const QString& Programa, const QStringList& Argumentos, Integer Limite);

// ---- Processes -----------------------------------------------------------------------------
// The id of a running process whose executable's file name (no folder, case-sensitive) is
// NomeExecutavel, the highest when several; 0 when none. The name comes from /proc/<pid>/exe;
// where reading it is denied, its first 15 characters are compared with /proc/<pid>/comm.
Cardinal PegarIdProcesso(const QString& NomeExecutavel);

// Ends the process: SIGTERM, then SIGKILL after a grace period. True when it does not exist
// (any more) or ended within 10000 ms; False when it may not be signalled or did not end.
bool FinalizarProcesso(Cardinal IdProcesso);

// True when a TCP connection to Host:Porta opens within a short time (it is closed at once);
// every error gives False.
bool PortaAberta(const QString& Host, Integer Porta);

// ---- Tunnel --------------------------------------------------------------------------------
// The tunnel program's file name in the program folder ("zebedee" unless changed). Each tunnel
// runs from its own copy there, named the program + CRC16Texto(arguments) + the local port, so
// that a running tunnel is recognised by its process name.
QString ProgramaZebedee();
// Changes the name (an empty one restores "zebedee").
void DefinirProgramaZebedee(const QString& Nome);

// Starts the tunnel Servidor + " " + Porta + ":" + Alvo (split into arguments like a command
// line) from its copy, unless it already runs with "LocalHost" answering on Porta. Raises
// Exception when another program holds the port or the program is missing, EOSError when a copy
// fails.
void ExecZebedee(const QString& Servidor, Integer Porta, const QString& Alvo);

// ---- Desktop -------------------------------------------------------------------------------
// Opens the file with the desktop's program for it (AbrirArquivoProc, else nUtilHelp::AbrirUrl);
// nothing for an empty name.
void AbrirArquivo(const QString& Arquivo);
// Opens the folder of the file the same way; nothing for an empty name.
void AbrirPastaArquivo(const QString& Arquivo);

// ---- Machine -------------------------------------------------------------------------------
// 999999: not a Windows NT system, so no caller takes it for an old one.
Double PegarVersaoWindows();
// The host name; "" when it cannot be read.
QString PegarNomeComputador();
// Always True: the office-suite exports of grids stay offered.
bool TemOfficeInstalado();

}  // namespace nUtilArquivo
