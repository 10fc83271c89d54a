#pragma once
// nUtilDB: the database utility unit. Its routines are grouped by topic in data/util/nUtilDB/.
#include "data/util/nUtilDB/ErrosBanco.h"
#include "data/util/nUtilDB/TiposSQL.h"
#include "data/util/nUtilDB/Registros.h"
#include "data/util/nUtilDB/Exportar.h"
#include "data/util/nUtilDB/Parametros.h"
#include "data/util/nUtilDB/Consultas.h"
#include "data/util/nUtilDB/ScriptsSQL.h"
#include "data/util/nUtilDB/AbrirSQL.h"
#include "data/util/nUtilDB/Estruturas.h"
#include "data/util/nUtilDB/GravarCDS.h"
#include "data/util/nUtilDB/MoverRegistro.h"
#include "data/util/nUtilDB/TabelaDoSelect.h"
