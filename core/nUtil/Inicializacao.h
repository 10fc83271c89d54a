#pragma once
// Start-up and shutdown of the utility unit. Programs call InicializarUnidade early in main,
// before any form exists, and FinalizarUnidade at the very end (after DestruirUtilitarios):
//
//   nUtil::TnUnidadeUtil Unidade;   // InicializarUnidade now, FinalizarUnidade on leaving main
//
// The start-up, in this order: places the temporary folder (terminal-server mode: the switch
// folder + "Temp/"; a server program: its folder + "temp/" + the argument "nome" + "/"),
// creates the general, timing and summary logs ("Logar", "LogarTempo", "LogarSumario"), fills
// the program-file registry, prepares the memory check and points the allocated-memory hook
// (nUtil::PegarMemoriaAlocada) at the memory unit's counter. The shutdown writes the report of
// objects never destroyed, frees what the start-up created, empties the chosen product and
// UltimaMensagem and clears the hook.
#include "platform/rtl/Exceptions.h"

// The start-up cannot go on (a "nome" argument that would leave the temporary folder).
TARNEX_DECLARE_EXCEPTION(EnInicializacaoUtil, Exception)

namespace nUtil {

// Counted like a unit initialisation: only the first call acts, later ones only count. What
// raises (a bad registry table, a bad "nome") frees what was created and leaves the count at
// zero, the temporary folder as placed; the program's start-up stops.
void InicializarUnidade();
// The reverse; acts when the count returns to zero, does nothing when it is already zero.
void FinalizarUnidade();
// The count of InicializarUnidade calls not yet finalised.
int ContagemInicializacao();

// InicializarUnidade for the life of the object; a failure of the finalisation is written to
// standard error (a destructor cannot raise).
class TnUnidadeUtil {
public:
    TnUnidadeUtil() { InicializarUnidade(); }
    ~TnUnidadeUtil();
    TnUnidadeUtil(const TnUnidadeUtil&) = delete;
    TnUnidadeUtil& operator=(const TnUnidadeUtil&) = delete;
};

}  // namespace nUtil
