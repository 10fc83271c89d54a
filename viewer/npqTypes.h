#pragma once
// Types shared by the report and query units.
#include "platform/classes/TypeInfo.h"

// The 13 strings of an escape-sequence set; the member names are also the keys of the set's
// section in "ESC-Sequencia.ini".
TARNEX_ENUM(TnrwScapesType, nrwscName, nrwscInicioPagina, nrwscFimPagina, nrwscTamanho, nrwscOrientacao,
            nrwscEsc10cpp, nrwscEsc12cpp, nrwscEsc17cpp, nrwscEsc20cpp, nrwscEscNegritoOn, nrwscEscNegritoOff,
            nrwscEscSublinhadoOn, nrwscEscSublinhadoOff)

using TnrwScapesSet = TSet<TnrwScapesType>;

inline constexpr int nrwScapesCount = 13;
