#pragma once
// The process's memory: bytes allocated by the program, a two-line report of the machine's
// memory for the support report, and handing unused heap pages back to the system.
#include <QString>
#include <functional>

#include "platform/rtl/Types.h"

namespace nUtilMemoria {

// Live heap bytes of the process (the allocator's allocated and mapped blocks).
UInt64 PegarMemoriaAlocada();

// Appends, separated from existing text by CR LF:
// "--Memória Alocada: <n> MB" CR LF
// "--Memória disponível:  Física = <free>/<total> MB. Virtual: <committed>/<limit> MB"
// with whole MiB. EOSError when the system's figures cannot be read.
void DescreverMemoria(QString& ATexto);

// Returns the allocator's free pages to the system.
void LiberarMemoria();
// LiberarMemoria while the release switch is on (it always is).
void LiberarMemoriaSeAtivo();

// The machine's memory in bytes: physical, and committed against the commit limit.
struct TStatusMemoria {
    UInt64 FisicaTotal = 0;
    UInt64 FisicaDisponivel = 0;
    UInt64 VirtualTotal = 0;
    UInt64 VirtualUsada = 0;
};
// From /proc/meminfo (MemTotal, MemAvailable, CommitLimit, Committed_AS); EOSError when the
// file cannot be read or lacks one of them.
TStatusMemoria LerStatusMemoria();

// Replace the figures' sources (an empty function puts the system's back), for tests.
using TFonteMemoriaAlocada = std::function<UInt64()>;
using TFonteStatusMemoria = std::function<TStatusMemoria()>;
void DefinirFonteMemoriaAlocada(TFonteMemoriaAlocada Fonte);
void DefinirFonteStatusMemoria(TFonteStatusMemoria Fonte);
void ReiniciarFontesMemoria();

}  // namespace nUtilMemoria
