/*
 * Supplies process services: arguments, folders, clocks, random numbers, sleeping and exit.
 * Arguments, clocks, random numbers, sleep and exit accept a substitute through a setter and
 * otherwise use the system or the built-in generator. Each group guards its substitute with its
 * own mutex, so it can be changed while other threads call. Tick, counter and random sources run
 * with that mutex held and must not call back into their own group; sleep and halt handlers are
 * copied and run after it is released.
 */
#include "platform/os/Process.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <optional>
#include <thread>

namespace rtl {
namespace {
std::mutex ParamsMutex;
// Take ParamsMutex before touching this. No value means the application's own arguments; an empty
// list is a real substitute with no arguments.
std::optional<QStringList>& InjectedParams() {
    static std::optional<QStringList> params;
    return params;
}

// Read once (thread-safe static): QCoreApplication::applicationFilePath() fills an unguarded
// cache, which corrupts the heap when threads ask for it at the same time.
QString ExecutablePath() {
    static const QString Path = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return Path;
}

// Arguments after the program name.
QStringList Arguments() {
    std::lock_guard lock(ParamsMutex);
    if (InjectedParams()) {
        return *InjectedParams();
    }
    if (!QCoreApplication::instance()) {
        return {};
    }
    QStringList args = QCoreApplication::arguments();
    if (!args.isEmpty()) {
        args.removeFirst();
    }
    return args;
}

// An unset variable and an empty one both give an empty string, which callers take as a request
// for the default.
QString EnvPath(const char* Name) {
    return QString::fromLocal8Bit(qgetenv(Name));
}

// The source is guarded; without one (the usual case) the tick is read lock-free.
std::mutex TickMutex;
TTickSource TickSource;
std::atomic<bool> HasTickSource{false};
std::atomic<Int64> TickOffset{0};

// CLOCK_BOOTTIME also counts time spent suspended. 12 s and 345678901 ns give 12345; the rest is
// cut off.
UInt64 BootMilliseconds() {
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return UInt64(ts.tv_sec) * 1000u + UInt64(ts.tv_nsec) / 1000000u;
}

std::mutex RandomMutex;
Cardinal Seed = 0;
TRandomSource RandomSource;

// One step of the platform's linear congruential generator.
Cardinal NextSeed() {
    // Unsigned overflow wraps, which the generator relies on. From seed 0 the states are 1, then
    // 134775814. The caller holds RandomMutex.
    Seed = Seed * 0x08088405u + 1u;
    return Seed;
}

// A source value forced into [0, 1).
Double Clamped(Double Value) {
    // Written as a negation so that NaN, which fails every ordered comparison, also becomes 0.
    if (!(Value >= 0.0)) {
        return 0.0;
    }
    // The largest value below 1: a source returning 1.0 makes Random(10) give 9, never 10.
    return Value < 1.0 ? Value : std::nextafter(1.0, 0.0);
}

std::mutex SleepMutex;
TSleepHandler SleepHandler;

std::mutex HaltMutex;
THaltHandler HaltHandler;
}  // namespace

QString ParamStr(Integer Index) {
    // The program path is not part of the argument list, so injected arguments do not change it.
    if (Index == 0) {
        return ExecutablePath();
    }
    const QStringList args = Arguments();
    if (Index < 0 || Index > args.size()) {
        return QString();
    }
    return args.at(Index - 1);
}

Integer ParamCount() {
    return Integer(Arguments().size());
}

void SetParams(const QStringList& Args) {
    std::lock_guard lock(ParamsMutex);
    InjectedParams() = Args;
}

void ResetParams() {
    std::lock_guard lock(ParamsMutex);
    InjectedParams().reset();
}

TParamsGuard::TParamsGuard(int argc, char** argv) {
    QStringList Args;
    for (int I = 1; I < argc; ++I)
        Args << QString::fromLocal8Bit(argv[I]);
    // Saved before SetParams, because these calls read the list about to be replaced. They lock
    // ParamsMutex themselves, so it must not be held here.
    for (int I = 1; I <= ParamCount(); ++I)
        FPrevious << ParamStr(I);
    SetParams(Args);
}

TParamsGuard::~TParamsGuard() {
    // The saved list returns as an injected one. Nested guards have to end in reverse order to
    // restore the right list.
    SetParams(FPrevious);
}

QString IncludeTrailingPathDelimiter(const QString& Path) {
    // An empty path stays empty; a slash added to it would name the root folder.
    if (Path.isEmpty() || Path.endsWith(QLatin1Char('/'))) {
        return Path;
    }
    return Path + QLatin1Char('/');
}

QString ProgramFolder() {
    QString folder = EnvPath("TARNEX_HOME");
    if (folder.isEmpty()) {
        folder = QFileInfo(ExecutablePath()).absolutePath();
    }
    // The size test spares the root: "/opt/app//" becomes "/opt/app", while "/" stays.
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) {
        folder.chop(1);
    }
    return folder;
}

QString TempFolder() {
    const QString folder = EnvPath("TMPDIR");
    return IncludeTrailingPathDelimiter(folder.isEmpty() ? QStringLiteral("/tmp") : folder);
}

UInt64 GetTickCount64() {
    if (!HasTickSource.load(std::memory_order_acquire)) {
        // A negative offset works because unsigned addition wraps: with -5 a tick of 1000 becomes
        // 995.
        return BootMilliseconds() + UInt64(TickOffset.load(std::memory_order_relaxed));
    }
    std::lock_guard lock(TickMutex);
    // Tested again under the lock, as the source may have been removed since the flag was read.
    const UInt64 base = TickSource ? TickSource() : BootMilliseconds();
    return base + UInt64(TickOffset.load(std::memory_order_relaxed));
}

Cardinal GetTickCount() {
    // Keeps the low 32 bits, which start again at 0 after about 49.7 days, so compare ticks by
    // unsigned subtraction.
    return Cardinal(GetTickCount64());
}

void SetTickSource(TTickSource Source) {
    std::lock_guard lock(TickMutex);
    TickSource = std::move(Source);
    HasTickSource.store(static_cast<bool>(TickSource), std::memory_order_release);
}

void SetTickOffset(Int64 Offset) {
    TickOffset.store(Offset, std::memory_order_relaxed);
}

void ResetTickCount() {
    std::lock_guard lock(TickMutex);
    TickSource = nullptr;
    HasTickSource.store(false, std::memory_order_release);
    TickOffset.store(0, std::memory_order_relaxed);
}

namespace {
std::mutex CounterMutex;
TPerformanceCounterSource CounterSource;
std::atomic<bool> HasCounterSource{false};
}  // namespace

void SetPerformanceCounterSource(TPerformanceCounterSource Source) {
    std::lock_guard lock(CounterMutex);
    CounterSource = std::move(Source);
    HasCounterSource.store(static_cast<bool>(CounterSource), std::memory_order_release);
}

bool QueryPerformanceCounter(Int64& Count) {
    if (HasCounterSource.load(std::memory_order_acquire)) {
        std::lock_guard lock(CounterMutex);
        // If the source was removed after the flag was read, control falls through to the steady
        // clock.
        if (CounterSource) {
            Count = CounterSource();
            return true;
        }
    }
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    Count = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
    return true;
}

bool QueryPerformanceFrequency(Int64& Frequency) {
    // Fixed even with a substitute counter, so that one has to count nanoseconds for callers'
    // times to come out right.
    Frequency = 1000000000;
    return true;
}

Integer Random(Integer Range) {
    std::lock_guard lock(RandomMutex);
    if (RandomSource) {
        const Double value = Clamped(RandomSource());
        return Range > 0 ? Integer(std::floor(value * Range)) : 0;
    }
    // Drawn before Range is checked, so a call with Range 0 or less still advances the sequence.
    const Cardinal next = NextSeed();
    if (Range <= 0) {
        return 0;
    }
    // Scales the 32-bit state to 0 .. Range - 1 without a division. After seed 0, Random(100)
    // gives 0, then 134775814 * 100 >> 32 = 3.
    return Integer((UInt64(next) * UInt64(Cardinal(Range))) >> 32);
}

Double Random() {
    std::lock_guard lock(RandomMutex);
    if (RandomSource) {
        return Clamped(RandomSource());
    }
    return Double(NextSeed()) / 4294967296.0;
}

void Randomize() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    const UInt64 mixed = (UInt64(ts.tv_sec) * 1000000007u) ^ UInt64(ts.tv_nsec) ^ (UInt64(getpid()) << 16);
    std::lock_guard lock(RandomMutex);
    // Folds the high half into the low one so that both shape the seed. A random source, if set,
    // stays in charge.
    Seed = Cardinal(mixed ^ (mixed >> 32));
}

Integer RandSeed() {
    std::lock_guard lock(RandomMutex);
    return Integer(Seed);
}

void SetRandSeed(Integer NewSeed) {
    std::lock_guard lock(RandomMutex);
    Seed = Cardinal(NewSeed);
}

void SetRandomSource(TRandomSource Source) {
    std::lock_guard lock(RandomMutex);
    RandomSource = std::move(Source);
}

void ResetRandom() {
    std::lock_guard lock(RandomMutex);
    RandomSource = nullptr;
    Seed = 0;
}

void Sleep(Cardinal Milliseconds) {
    TSleepHandler handler;
    {
        std::lock_guard lock(SleepMutex);
        // Working on a copy lets the handler replace itself and keeps a long wait from blocking
        // other threads.
        handler = SleepHandler;
    }
    if (handler) {
        handler(Milliseconds);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(Milliseconds));
}

void SetSleepHandler(TSleepHandler Handler) {
    std::lock_guard lock(SleepMutex);
    SleepHandler = std::move(Handler);
}

void ResetSleep() {
    std::lock_guard lock(SleepMutex);
    SleepHandler = nullptr;
}

void Halt(Integer ExitCode) {
    THaltHandler handler;
    {
        std::lock_guard lock(HaltMutex);
        handler = HaltHandler;
    }
    if (handler) {
        handler(ExitCode);
    }
    // Also reached when the handler returns, so a handler that must prevent the exit has to leave
    // another way, such as by throwing.
    std::exit(ExitCode);
}

void SetHaltHandler(THaltHandler Handler) {
    std::lock_guard lock(HaltMutex);
    HaltHandler = std::move(Handler);
}

void ResetHalt() {
    std::lock_guard lock(HaltMutex);
    HaltHandler = nullptr;
}
}  // namespace rtl
