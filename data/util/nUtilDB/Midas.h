#pragma once
// The start-up check of the client-dataset engine. It is built into the program here, so the
// check answers True; tests replace the answer.
//
//   if (!nUtilDB::ChecarMidas()) return 0;   // a program's start-up ends at once
namespace nUtilDB {

// Whether the client-dataset engine is usable: the seam's answer when one is set, else True.
bool ChecarMidas();
// Tests: the function ChecarMidas answers with; nullptr restores the built-in answer.
using TChecarMidas = bool (*)();
void DefinirChecarMidas(TChecarMidas Funcao);

}  // namespace nUtilDB
