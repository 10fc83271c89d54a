#pragma once
// Plug-in libraries that supply form and frame classes, and the list of the names a library
// exports read from its file without loading it.
//
//   nUtilDll::THandleDll Handle = 0;
//   if (TClass Classe = nUtilDll::CarregarClasseDll("nFormVendas.dll", Handle)) ...
//   nUtilDll::LiberarDll(Handle);
//
// Plug-ins are ELF shared objects exporting `extern "C" TClass GetClass()`. They are loaded only
// from the plug-in folders (PastasPlugins: the program folder unless set) and only by a bare
// name; a name is never handed to the system's library search. A stored Windows name maps to
// the same stem: "foo.dll" (or "foo") is looked for as "libfoo.so", then "foo.so", in each
// folder in turn; a name ending in ".so" is taken as given. Folders that are not absolute are
// passed over. A file found through a symbolic link counts only when its real path lies in the
// same plug-in folder. The file is handed to QLibrary by its absolute path, with every symbol
// bound at load time (a plug-in whose framework symbols this program lacks fails to load);
// on processors that support it, Qt's loader tries the folder's "haswell/" copy of that file
// first.
#include <QString>
#include <QStringList>
#include <cstdint>

#include "platform/classes/Object.h"

class TStrings;

namespace nUtilDll {

// A loaded library: 0 is none. Each successful load gives a new value, valid until LiberarDll.
using THandleDll = std::uintptr_t;

// The class the library's "GetClass" returns; Handle gets the library (0 when it could not be
// found or loaded). Without the export, or when it raises, the result is nullptr and the library
// stays loaded under its handle. Never raises.
TClass CarregarClasseDll(const QString& Dll, THandleDll& Handle);
// Unloads a library loaded by CarregarClasseDll and sets Handle to 0; unknown values are ignored.
// Classes and objects of the library must be gone before.
void LiberarDll(THandleDll& Handle);

// Loads a library by bare name the same way, without asking for a class: its handle, or 0 when
// it could not be found or loaded (Erro, when given, then gets the loader's message; it is
// emptied otherwise). Never raises.
THandleDll CarregarDll(const QString& Dll, QString* Erro = nullptr);
// The same from the given folders (absolute ones, in order) in place of the plug-in folders.
THandleDll CarregarDllEm(const QString& Dll, const QStringList& Pastas, QString* Erro = nullptr);
// The address of an export of a loaded library; nullptr when absent or Handle is unknown.
void* ProcurarFuncaoDll(THandleDll Handle, const char* Nome);
// Whether the plug-in file that Dll names is loaded now (by any handle).
bool DllCarregada(const QString& Dll);

// Fills Lista (emptied first) with the defined functions of global or weak binding and default or
// protected visibility in the file's dynamic symbol table, sorted by byte value, each once. A bare
// name is looked for like CarregarClasseDll does; a name with a folder is read where it is. A
// missing file, or one that is no 64-bit ELF file, gives an empty list; a damaged one the names
// read before the damage. Every offset and count is checked against the file's size. Never raises.
void ListarExportacoesDll(const QString& Dll, TStrings& Lista);

// ---- Plug-in folders -----------------------------------------------------------------------
// The folders searched, in order; the program folder (rtl::ProgramFolder) until set.
QStringList PastasPlugins();
// Replaces the folders (an empty list restores the default). Thread-safe.
void DefinirPastasPlugins(const QStringList& Pastas);
// Restores the default folders (tests).
void RestaurarPastasPlugins();

// The absolute path of the plug-in file that Dll names in the plug-in folders, or empty.
QString LocalizarDll(const QString& Dll);
// The same search in the given folders, in order (other loaders with folders of their own).
QString LocalizarDllEm(const QString& Dll, const QStringList& Pastas);

}  // namespace nUtilDll
