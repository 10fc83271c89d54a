#pragma once
// Process-wide services of the platform: command line, program and temporary folders, tick
// counts, the high-resolution counter, random numbers, Sleep and Halt. The tick source, the
// random source, Sleep, Halt and the command line are replaceable in tests; every Reset...
// restores the real service. All routines are safe to call from any thread.
#include "platform/rtl/Types.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace rtl {
// ---- Command line --------------------------------------------------------------------
// ParamStr(0) is the executable's absolute path; ParamStr(1..ParamCount) the arguments.
// An index out of range gives "".
QString ParamStr(Integer Index);
Integer ParamCount();
// Replaces the arguments after the program name (ParamStr(0) stays the executable).
void SetParams(const QStringList& Args);
void ResetParams();
// A program's main block run in-process (tests): argv after argv[0] are the arguments while it
// lives; the previous arguments come back when it goes.
class TParamsGuard {
public:
    TParamsGuard(int argc, char** argv);
    ~TParamsGuard();
    TParamsGuard(const TParamsGuard&) = delete;
    TParamsGuard& operator=(const TParamsGuard&) = delete;

private:
    QStringList FPrevious;
};

// ---- Folders -------------------------------------------------------------------------
// The folder of the files kept beside the program: TARNEX_HOME when set, otherwise the
// executable's folder. Without a trailing delimiter (join with "/" or add one with
// IncludeTrailingPathDelimiter).
QString ProgramFolder();
// TMPDIR, or /tmp, with a trailing delimiter like the platform's GetTempPath.
QString TempFolder();
// Path with exactly one "/" at its end ("" stays "").
QString IncludeTrailingPathDelimiter(const QString& Path);

// ---- Tick counts and the performance counter -----------------------------------------
// Milliseconds from a monotonic origin.
using TTickSource = std::function<UInt64()>;
// Milliseconds since the tick origin, wrapping at 2^32 (about 49.7 days) like the platform.
Cardinal GetTickCount();
UInt64 GetTickCount64();
// Installs a tick source (an empty function restores the monotonic clock).
void SetTickSource(TTickSource Source);
// Adds Offset milliseconds to every tick read, e.g. to bring the 32-bit count near its wrap.
void SetTickOffset(Int64 Offset);
void ResetTickCount();

// Monotonic counter in nanoseconds; both always succeed.
bool QueryPerformanceCounter(Int64& Count);
bool QueryPerformanceFrequency(Int64& Frequency);
// Installs a counter source in nanoseconds (an empty function restores the monotonic clock).
using TPerformanceCounterSource = std::function<Int64()>;
void SetPerformanceCounterSource(TPerformanceCounterSource Source);

// ---- Random numbers ------------------------------------------------------------------
// The platform's generator: RandSeed advances as Seed * 0x08088405 + 1 (mod 2^32), so a
// given RandSeed yields the platform's sequence.
// Integer in [0, Range); 0 when Range <= 0 (the seed still advances).
Integer Random(Integer Range);
// Double in [0, 1).
Double Random();
// Seeds the generator from the clock.
void Randomize();
Integer RandSeed();
void SetRandSeed(Integer Seed);
// A source of values in [0, 1) that replaces the generator (an empty function restores it);
// Random(Range) gives floor(value * Range).
using TRandomSource = std::function<Double()>;
void SetRandomSource(TRandomSource Source);
// Removes any random source and sets RandSeed to 0.
void ResetRandom();

// ---- Sleep ---------------------------------------------------------------------------
using TSleepHandler = std::function<void(Cardinal Milliseconds)>;
void Sleep(Cardinal Milliseconds);
// Installs a handler that runs instead of sleeping (an empty function restores sleeping).
void SetSleepHandler(TSleepHandler Handler);
void ResetSleep();

// ---- Ending the program --------------------------------------------------------------
// Ends the program at once with ExitCode (std::exit: static objects are destroyed, no stack
// unwinding). A handler runs first; tests install one that raises, so the caller's code after
// Halt never runs. When the handler returns, the program still ends.
using THaltHandler = std::function<void(Integer ExitCode)>;
[[noreturn]] void Halt(Integer ExitCode = 0);
void SetHaltHandler(THaltHandler Handler);
void ResetHalt();
}
