#pragma once
// The handler of exceptions that reach an event loop from non-visual code (timer ticks, queued
// calls): the visual application installs its own; without one the error is shown through the
// user-interaction service. EAbort stays silent either way.
#include <exception>
#include <functional>

class TObject;

namespace rtl {
using TApplicationExceptionHandler = std::function<void(std::exception& E, TObject* Sender)>;
// Process-wide; an empty handler restores the default.
void SetApplicationExceptionHandler(TApplicationExceptionHandler Handler);
// Passes E to the installed handler; raises nothing.
void HandleApplicationException(std::exception& E, TObject* Sender = nullptr);
}  // namespace rtl
