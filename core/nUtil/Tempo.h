#pragma once
// Stopwatch and time formatting of the utility unit: the basic operations live in nUtilMini
// (core/nUtilMini/Tempo.h); the developer's stopwatch message, the per-thread timing files and
// the account of time spent in dialogs are added here.
#include <QString>

#include "core/nUtilMini/Tempo.h"
#include "platform/rtl/Types.h"

namespace nUtil {
using nUtilMini::AcumularTempo;
using nUtilMini::DefinirLimiteTempo;
using nUtilMini::FormatarMilissegundos;
using nUtilMini::FormatarTempo;
using nUtilMini::IniciarTempo;
using nUtilMini::LimiteTempo;
using nUtilMini::PararTempo;
using nUtilMini::TempoAcimaDoLimite;
using nUtilMini::TempoDecorrido;
using nUtilMini::TempoDesdeUltimaChamada;
using nUtilMini::TempoParcial;

// Shows the time since the previous call and ATexto in a message; the first call, and any call
// with "~", only sets the mark.
void MostrarTempoDebug(const QString& ATexto);

// Appends a line to the calling thread's timing file PegarDirTemp + program name + ALog + "ThID"
// + thread id + ".wog": ANumero ("0000"; the time "hh:nn:ss" for -1), the time since the
// previous call and ATexto; a new file starts its line with the date and time. Errors are
// swallowed.
void LogarArquivoThread(const QString& ATexto, Integer ANumero, const QString& ALog);

// The time the user spends in dialogs, left out of the runs' own measurement.
void IniciarTempoDialogo();
// Stops the dialog stopwatch and adds its interval to the total.
void PararTempoDialogo();
// The total in microseconds, which is then set to 0.
Int64 RetirarTempoDialogo();

// Puts every shared stopwatch, the dialog-time total and the limit back to their start state
// (for tests).
void ReiniciarTempos();
}  // namespace nUtil
