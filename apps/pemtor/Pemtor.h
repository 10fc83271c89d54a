#pragma once
// The main block of Pemtor, the report launcher: its Qt application, then the launcher's start-up
// (launcher/nPemtorInicio.h): login with module choice, rights gate, packages, data model and the
// report window on the first argument that names an existing file.
//
//   int main(int argc, char** argv) { return PemtorMain(argc, argv); }
//
// Run inside a process that already has its Qt application (tests), the arguments after argv[0]
// become the command line for the run and the previous one is put back afterwards.

#include "launcher/nPemtorInicio.h"

// 0 when the program ended normally (also after a refused user or a login that did not connect),
// 1 after an exception reached the main block, 2 without a display (the offscreen platform, asked
// for in QT_QPA_PLATFORM, counts as one). Passos replaces steps of the
// start-up (tests).
int PemtorMain(int argc, char** argv, const nPemtorInicio::TPassos& Passos = {});
