#pragma once
// nUtilArquivo: files, checksums, folders, paths and ini files, outside programs, Firebird client
// copies, mail and the support report; grouped by topic in core/nUtilArquivo/.
#include "core/nUtilArquivo/Arquivos.h"
#include "core/nUtilArquivo/Caminhos.h"
#include "core/nUtilArquivo/Email.h"
#include "core/nUtilArquivo/Ini.h"
#include "core/nUtilArquivo/Processos.h"
#include "core/nUtilArquivo/Registro.h"
#include "core/nUtilArquivo/Suporte.h"
#include "core/nUtilArquivo/VersoesFirebird.h"
