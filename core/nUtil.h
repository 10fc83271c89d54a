#pragma once
// nUtil: the framework's utility unit. Its routines are grouped by topic in core/nUtil/; the
// routines whose bodies live in the low unit nUtilMini are offered here again under the same
// names.
#include "core/nUtil/ClausulasSQL.h"
#include "core/nUtil/Datas.h"
#include "core/nUtil/Documentos.h"
#include "core/nUtil/Formatacao.h"
#include "core/nUtil/Ganchos.h"
#include "core/nUtil/Inicializacao.h"
#include "core/nUtil/Like.h"
#include "core/nUtil/LiteraisSQL.h"
#include "core/nUtil/MemoriaCheck.h"
#include "core/nUtil/Modos.h"
#include "core/nUtil/Numeros.h"
#include "core/nUtil/Pilha.h"
#include "core/nUtil/Produto.h"
#include "core/nUtil/RegistroProgramas.h"
#include "core/nUtil/Tempo.h"
#include "core/nUtil/Textos.h"
#include "core/nUtil/TiposCampo.h"
#include "core/nUtil/Utilitarios.h"
// The nUtil routines of the named logs (Logar, LogarTempo, EnviarDebug ...).
#include "core/nUtilLogar.h"
