#include "ui/nStatusBar_U.h"

TARNEX_IMPLEMENT_CLASS(TnStatusBar) {}

namespace {
// Forms and frames name the class in their streams.
[[maybe_unused]] const bool ClassRegistered = (RegisterClass(TnStatusBar::StaticClass()), true);
}  // namespace
