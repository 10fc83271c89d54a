#include "platform/os/ExceptionHandler.h"

#include <mutex>

#include "platform/os/UserInteraction.h"
#include "platform/rtl/Exceptions.h"

namespace rtl {
namespace {
std::mutex HandlerMutex;
TApplicationExceptionHandler Handler;

void ShowThroughInteraction(std::exception& E) {
    const auto* Platform = dynamic_cast<const Exception*>(&E);
    TMessageRequest Request;
    Request.Kind = mtError;
    Request.Text = Platform != nullptr ? Platform->Message() : QString::fromUtf8(E.what());
    Interaction().Message(Request);
}
}  // namespace

void SetApplicationExceptionHandler(TApplicationExceptionHandler Value) {
    const std::lock_guard Lock(HandlerMutex);
    Handler = std::move(Value);
}

void HandleApplicationException(std::exception& E, TObject* Sender) {
    if (dynamic_cast<const EAbort*>(&E) != nullptr) {
        return;
    }
    TApplicationExceptionHandler Current;
    {
        const std::lock_guard Lock(HandlerMutex);
        Current = Handler;
    }
    try {
        if (Current) {
            Current(E, Sender);
        } else {
            ShowThroughInteraction(E);
        }
    } catch (...) {
        // Nothing may leave: the caller runs under an event loop.
    }
}
}  // namespace rtl
