#include "ui/nCoolBar_U.h"

TARNEX_IMPLEMENT_CLASS(TnCoolBar) {}

namespace {
// Forms and frames name the class in their streams.
[[maybe_unused]] const bool ClassRegistered = (RegisterClass(TnCoolBar::StaticClass()), true);
}  // namespace
