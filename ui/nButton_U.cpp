#include "ui/nButton_U.h"

TARNEX_IMPLEMENT_CLASS(TnButton) {}

namespace {
// Forms and frames name the class in their streams.
[[maybe_unused]] const bool ClassRegistered = (RegisterClass(TnButton::StaticClass()), true);
}  // namespace
