#include "platform/rtl/Exceptions.h"

#include <atomic>

namespace {
constinit std::atomic<Exception::TCaptureHook> CaptureHook{nullptr};
}

Exception::Exception(const QString& Msg, int HelpContext)
    : FMessage(Msg), FUtf8(Msg.toUtf8()), FHelpContext(HelpContext) {
    if (const TCaptureHook Hook = CaptureHook.load(std::memory_order_acquire))
        FCapture = Hook();
}

Exception::TCaptureHook Exception::SetCaptureHook(TCaptureHook Hook) noexcept {
    return CaptureHook.exchange(Hook, std::memory_order_acq_rel);
}

void Exception::SetMessage(const QString& Msg) {
    FMessage = Msg;
    FUtf8 = Msg.toUtf8();
}

namespace rtl {
void Abort() {
    throw EAbort(QStringLiteral("Operação abortada"));
}

QString ExceptionMessage(const std::exception& E) {
    if (const auto* Ex = dynamic_cast<const Exception*>(&E)) {
        return Ex->Message();
    }
    return QString::fromLocal8Bit(E.what());
}
}  // namespace rtl
