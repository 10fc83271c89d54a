#pragma once
// nUtilMini: the low utility unit that the switches and the named logs use directly; grouped by
// topic in core/nUtilMini/.
#include "core/nUtilMini/Formatacao.h"
#include "core/nUtilMini/Modos.h"
#include "core/nUtilMini/Tempo.h"
#include "core/nUtilMini/Textos.h"
