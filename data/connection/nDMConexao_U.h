#pragma once
// The connection data module's unit routines. Programs without a connection module (the report
// viewer) leave nDMConexao empty, and the routines answer with their defaults:
//
//   if (nDMConexao_U::TipoCon() == TTipoCon::PostgreSQL) { ... }
#include "core/nTipos.h"

class TnDMConexao;

namespace nDMConexao_U {

// The program's connection module; null while the program has none.
inline TnDMConexao* nDMConexao = nullptr;

// The database kind of the module's connection; without a module the process-wide current kind
// (nTipos::TipoConAtual).
TTipoCon TipoCon();
// The server version class set after connect; without a module FireBirdODS10_1v1_5.
TVerCon VerCon();
// Whether the connection stays open between statements; without a module True.
bool ManterConexao();

}  // namespace nDMConexao_U
