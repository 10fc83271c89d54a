#pragma once
// The per-process folders of the page stores ("<program>_<pid>.~nhz" in a temporary folder) and
// the removal of those a killed run left behind.
//
// While a process has a store in a folder it holds an exclusive lock (flock) on the folder's
// owner file ".processo", which also records the owner: its pid, its start time (clock ticks
// since boot, /proc/<pid>/stat) and the boot id. The kernel drops the lock when the process
// ends, however it ends (kill -9 too), so a folder whose owner file can be locked by another
// process has no live owner. A folder is removed only when all of these hold:
//   - it is a real folder of the user named "<name>_<digits>.~nhz" (links are not followed);
//   - its owner file can be locked (never while its owner lives) and is still the one in the
//     folder once locked;
//   - the process the file records is not running (same pid with the same start time on the
//     same boot), whatever the lock said;
//   - without an owner file (a folder of an older version, or one being made): no process with
//     the folder's pid exists.
// Then the folder's files go, the owner file last, and the folder itself (a folder that still
// holds a sub-folder stays). A reused pid is told apart by its start time, and a new process that
// takes a folder of a dead one with its own pid takes the lock first, so a sweep never empties a
// folder that is in use.
//
// The first page store of a process sweeps the temporary folder (rtl::TempFolder); the first
// store in another base folder (a required temporary folder) sweeps that one.
#include <QString>

namespace nrwStoreFolders {

// Takes Folder (made by the store, ending in "/") for this process: locks and writes its owner
// file on the first store in it; each store counts. EnrwPageStore when the owner file cannot be
// made or locked (a live process of another pid namespace holds it).
void Adquirir(const QString& Folder);
// A store in Folder ended: with the last one the owner file goes, the lock is dropped and the
// empty folder removed. Nothing when Folder is not held.
void Liberar(const QString& Folder);
// Removes the folders in Base (with or without "/") that killed runs left behind, as above; the
// number removed. Folders this process holds are never touched.
int LimparAbandonadas(const QString& Base);
// LimparAbandonadas(Base) the first time it is called for Base in this process; later calls do
// nothing.
void LimparAbandonadasUmaVez(const QString& Base);

// The owner file's name inside a store folder.
inline constexpr const char* ArquivoDono = ".processo";

}  // namespace nrwStoreFolders
