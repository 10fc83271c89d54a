#pragma once
// nUtilArquivo: files, checksums, folders, paths and ini files; grouped by topic in
// core/nUtilArquivo/.
#include "core/nUtilArquivo/Arquivos.h"
#include "core/nUtilArquivo/Caminhos.h"
#include "core/nUtilArquivo/Ini.h"
#include "core/nUtilArquivo/Registro.h"
