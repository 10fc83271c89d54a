/*
 * Keeps the floating-point environment and signal handlers of a loaded library apart from the
 * program's. Load records what the library's start-up left behind, TForeignCall puts that state in
 * force for one call and takes it out again, and Unload does the same around dlclose. Two
 * thread-local pointers name the innermost call on the thread, which is how THostScope finds the
 * environment to use inside a callback.
 */
#include "platform/os/SharedLibrary.h"

#include <QDir>
#include <QFile>
#include <dlfcn.h>

namespace rtl {

namespace {

// Innermost call on this thread. Each TForeignCall goes back to its FOuter when it ends, so guards
// must end in reverse order of their creation.
thread_local const TForeignCall* Active = nullptr;
thread_local const std::fenv_t* ActiveHostEnv = nullptr;

// glibc adds its own restorer flag to every handler it sets.
constexpr int RestorerFlag = 0x04000000;

bool SameHandler(const struct sigaction& A, const struct sigaction& B) {
    // The two handler members may share storage, so SA_SIGINFO tells which one is valid to
    // compare.
    return (A.sa_flags & ~RestorerFlag) == (B.sa_flags & ~RestorerFlag) && ((A.sa_flags & SA_SIGINFO) != 0 ? A.sa_sigaction == B.sa_sigaction
                                                                        : A.sa_handler == B.sa_handler);
}

}  // namespace

void TProcessState::Save(bool WithSignals) {
    std::fegetenv(&Env);
    for (std::size_t I = 0; WithSignals && I < Signals.size(); ++I) {
        sigaction(Signals[I], nullptr, &Actions[I]);
    }
}

void TProcessState::Restore(bool WithSignals) const {
    for (std::size_t I = 0; WithSignals && I < Signals.size(); ++I) {
        sigaction(Signals[I], &Actions[I], nullptr);
    }
    std::fesetenv(&Env);
}

bool TSharedLibrary::Load(const QString& Path) {
    Unload();
    if (Path.isEmpty() || !QDir::isAbsolutePath(Path)) {
        FError = QStringLiteral("Caminho de biblioteca não absoluto: ") + Path;
        return false;
    }
    TProcessState Host;
    Host.Save(true);
    // Clears an older error, so the dlerror below speaks of this dlopen.
    dlerror();
    FHandle = dlopen(QFile::encodeName(Path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (FHandle == nullptr) {
        const char* Reason = dlerror();
        FError = Reason != nullptr ? QString::fromLocal8Bit(Reason) : Path;
        Host.Restore(true);
        return false;
    }
    // Must come before Host.Restore, which overwrites what the start-up left.
    FForeign.Save(true);
    FOwnSignals = false;
    for (std::size_t I = 0; I < TProcessState::Signals.size(); ++I) {
        // One differing handler is enough; from then on all the listed signals are swapped.
        FOwnSignals = FOwnSignals || !SameHandler(Host.Actions[I], FForeign.Actions[I]);
    }
    Host.Restore(true);
    FFileName = Path;
    FError.clear();
    return true;
}

void* TSharedLibrary::Resolve(const char* Symbol) const {
    return FHandle != nullptr && Symbol != nullptr ? dlsym(FHandle, Symbol) : nullptr;
}

void TSharedLibrary::Unload() {
    if (FHandle == nullptr) {
        return;
    }
    // The library's finalisation runs in its own state.
    TProcessState Host;
    Host.Save(true);
    FForeign.Restore(FOwnSignals);
    dlclose(FHandle);
    Host.Restore(true);
    FHandle = nullptr;
    FFileName.clear();
}

TForeignCall::TForeignCall(TSharedLibrary& Library) : FLibrary(Library), FOuter(Active) {
    FHost.Save(FLibrary.FOwnSignals);
    FLibrary.FForeign.Restore(FLibrary.FOwnSignals);
    Active = this;
    ActiveHostEnv = &FHost.Env;
}

TForeignCall::~TForeignCall() {
    // Saved first, or the program's state would overwrite the library's changes.
    FLibrary.FForeign.Save(FLibrary.FOwnSignals);
    FHost.Restore(FLibrary.FOwnSignals);
    Active = FOuter;
    ActiveHostEnv = FOuter != nullptr ? &FOuter->FHost.Env : nullptr;
}

TForeignCall::THostScope::THostScope() {
    if (ActiveHostEnv != nullptr) {
        FActive = true;
        std::fegetenv(&FForeign);
        std::fesetenv(ActiveHostEnv);
    }
}

TForeignCall::THostScope::~THostScope() {
    if (FActive) {
        std::fesetenv(&FForeign);
    }
}

}  // namespace rtl
