#pragma once
// Native code loaded at run time: an ELF shared object opened by absolute path with dlopen,
// every symbol bound at load (RTLD_NOW) and kept to itself (RTLD_LOCAL).
//
// Foreign run-times change process state when they start: a Free Pascal library sets the
// floating-point control state and installs its signal handlers. Loading and unloading keep the
// program's state: the library's state, as its start-up left it, is kept apart and is in force
// only inside calls into the library (TForeignCall), whose end gives the program its state back.
// A callback of the engine that such a call reaches runs with the program's floating-point
// environment (TForeignCall::THostScope); signal handlers are swapped only for a library that
// installed its own.
//
//   rtl::TSharedLibrary Lib;
//   if (Lib.Load("/opt/rel/libVendas.so")) {
//       auto* Fn = reinterpret_cast<int (*)()>(Lib.Resolve("Imprimir"));
//       rtl::TForeignCall Guard(Lib);
//       Fn();
//   }
#include <QString>
#include <array>
#include <cfenv>
#include <csignal>

namespace rtl {

// The floating-point environment and the handlers of the signals foreign run-times take.
struct TProcessState {
    static constexpr std::array<int, 8> Signals{SIGFPE, SIGSEGV, SIGBUS, SIGILL, SIGINT, SIGQUIT, SIGTERM, SIGHUP};
    std::fenv_t Env{};
    std::array<struct sigaction, Signals.size()> Actions{};

    void Save(bool WithSignals);
    void Restore(bool WithSignals) const;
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
    // The library installed signal handlers of its own when it started.
    bool OwnSignals() const { return FOwnSignals; }

private:
    friend class TForeignCall;
    void* FHandle = nullptr;
    QString FFileName;
    QString FError;
    TProcessState FForeign;
    bool FOwnSignals = false;
};

// A call into Library: the library's state inside, the program's again at the end (the library's
// changes are kept for its next call). Calls nest.
class TForeignCall {
public:
    explicit TForeignCall(TSharedLibrary& Library);
    ~TForeignCall();
    TForeignCall(const TForeignCall&) = delete;
    TForeignCall& operator=(const TForeignCall&) = delete;

    // The program's floating-point environment while it lives, inside a foreign call; nothing
    // outside one.
    class THostScope {
    public:
        THostScope();
        ~THostScope();
        THostScope(const THostScope&) = delete;
        THostScope& operator=(const THostScope&) = delete;

    private:
        bool FActive = false;
        std::fenv_t FForeign{};
    };

private:
    TSharedLibrary& FLibrary;
    TProcessState FHost;
    const TForeignCall* FOuter;
};

}  // namespace rtl
