#include "platform/os/SharedLibrary.h"

#include <QDir>
#include <QFile>
#include <dlfcn.h>

namespace rtl {

TForeignCall::TForeignCall(bool KeepSignals) : FSignals(KeepSignals) {
    std::fegetenv(&FEnv);
    for (std::size_t I = 0; FSignals && I < Signals.size(); ++I) {
        sigaction(Signals[I], nullptr, &FActions[I]);
    }
}

TForeignCall::~TForeignCall() {
    for (std::size_t I = 0; FSignals && I < Signals.size(); ++I) {
        sigaction(Signals[I], &FActions[I], nullptr);
    }
    std::fesetenv(&FEnv);
}

bool TSharedLibrary::Load(const QString& Path) {
    Unload();
    if (Path.isEmpty() || !QDir::isAbsolutePath(Path)) {
        FError = QStringLiteral("Caminho de biblioteca não absoluto: ") + Path;
        return false;
    }
    TForeignCall Guard;
    dlerror();
    FHandle = dlopen(QFile::encodeName(Path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (FHandle == nullptr) {
        const char* Reason = dlerror();
        FError = Reason != nullptr ? QString::fromLocal8Bit(Reason) : Path;
        return false;
    }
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
    TForeignCall Guard;
    dlclose(FHandle);
    FHandle = nullptr;
    FFileName.clear();
}

}  // namespace rtl
