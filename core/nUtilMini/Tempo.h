#pragma once
// Stopwatches on TnTempo over the high-resolution counter, and the two text forms of durations:
// microseconds with the trailing digits masked by "#" for long times, and milliseconds.
#include <QString>

#include "core/nTipos.h"
#include "platform/rtl/Types.h"

namespace nUtilMini {

// Stores the counter in Inicio.
void IniciarTempo(TnTempo& ATempo);
// Stores the counter in Final and the elapsed microseconds in Intervalo, and returns them.
Int64 PararTempo(TnTempo& ATempo);
// Like PararTempo, but adds to Intervalo; returns the microseconds of this measurement.
Int64 AcumularTempo(TnTempo& ATempo);
// PararTempo, then FormatarTempo of Intervalo.
QString TempoDecorrido(TnTempo& ATempo);
// TempoDecorrido, then IniciarTempo: a lap time.
QString TempoParcial(TnTempo& ATempo);
// Whether the slow-operation limit is on (>= 0) and below Intervalo.
bool TempoAcimaDoLimite(const TnTempo& ATempo);
// The slow-operation limit in microseconds; -1 (off) at start.
Int64 LimiteTempo();
void DefinirLimiteTempo(Int64 AMicrossegundos);

// "hh:nn:ss,zzz.uuu" with at least two hour digits; from 0.8 s on, the last 1 to 8 characters
// become "#" (more as the time grows); "-" in front of a negative time.
QString FormatarTempo(Int64 AMicrossegundos);
// "hh:nn:ss,zzz" with at least two hour digits, nothing masked.
QString FormatarMilissegundos(Int64 AMilissegundos);

// The time since the previous call (the first call: since now), as FormatarTempo text. Any
// thread may call it; the calls share one mark.
QString TempoDesdeUltimaChamada();

// Puts the mark of TempoDesdeUltimaChamada and the limit back to their start state (for tests;
// nUtil::ReiniciarTempos also resets the stopwatches of the utility unit).
void ReiniciarTempos();

}  // namespace nUtilMini
