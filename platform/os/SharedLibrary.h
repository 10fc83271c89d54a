#pragma once
// Native code loaded at run time: an ELF shared object opened by absolute path with dlopen,
// every symbol bound at load (RTLD_NOW) and kept to itself (RTLD_LOCAL). Foreign run-times (a
// Free Pascal library sets the floating-point control state and installs signal handlers when
// it starts) must not change the program: TForeignCall keeps the floating-point environment
// and the handlers of the signals such run-times take, and puts them back when it ends. The
// loader wraps loading and unloading in one; callers wrap every call into the library.
//
//   rtl::TSharedLibrary Lib;
//   if (Lib.Load("/opt/rel/libVendas.so")) {
//       auto* Fn = reinterpret_cast<int (*)()>(Lib.Resolve("Imprimir"));
//       rtl::TForeignCall Guard;
//       Fn();
//   }
#include <QString>
#include <array>
#include <csignal>
#include <cfenv>

namespace rtl {

class TForeignCall {
public:
    // Without KeepSignals only the floating-point environment is kept (no system call).
    explicit TForeignCall(bool KeepSignals = true);
    ~TForeignCall();
    TForeignCall(const TForeignCall&) = delete;
    TForeignCall& operator=(const TForeignCall&) = delete;
    // The signals whose handlers are kept.
    static constexpr std::array<int, 8> Signals{SIGFPE, SIGSEGV, SIGBUS, SIGILL, SIGINT, SIGQUIT, SIGTERM, SIGHUP};

private:
    bool FSignals;
    std::fenv_t FEnv;
    std::array<struct sigaction, Signals.size()> FActions{};
};

class TSharedLibrary {
public:
    TSharedLibrary() = default;
    ~TSharedLibrary() { Unload(); }
    TSharedLibrary(const TSharedLibrary&) = delete;
    TSharedLibrary& operator=(const TSharedLibrary&) = delete;

    // Opens the file at Path, which must be absolute (never the system's library search);
    // false, with ErrorString set, when it does not load. A loaded library is unloaded first.
    bool Load(const QString& Path);
    bool IsLoaded() const { return FHandle != nullptr; }
    // nullptr when not loaded or the library does not define Symbol.
    void* Resolve(const char* Symbol) const;
    void Unload();
    const QString& FileName() const { return FFileName; }
    const QString& ErrorString() const { return FError; }

private:
    void* FHandle = nullptr;
    QString FFileName;
    QString FError;
};

}  // namespace rtl
