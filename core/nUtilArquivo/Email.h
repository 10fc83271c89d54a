#pragma once
// Mail through the desktop's mail handler, offered under nUtilArquivo (bodies in core/nEnviarEmail.h).
#include "core/nEnviarEmail.h"

namespace nUtilArquivo {
using nEnviarEmail::ChecarErroMapi;
using nEnviarEmail::EnviarEmail;
using nEnviarEmail::EnviarEmailMapi;
}  // namespace nUtilArquivo
