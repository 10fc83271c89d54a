#include "ui/nRadioButton_U.h"

TARNEX_IMPLEMENT_CLASS(TnRadioButton) {}

namespace {
// Forms and frames name the class in their streams.
[[maybe_unused]] const bool ClassRegistered = (RegisterClass(TnRadioButton::StaticClass()), true);
}  // namespace
