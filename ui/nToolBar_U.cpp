#include "ui/nToolBar_U.h"

TARNEX_IMPLEMENT_CLASS(TnToolBar) {}

namespace {
// Forms and frames name the class in their streams.
[[maybe_unused]] const bool ClassRegistered = (RegisterClass(TnToolBar::StaticClass()), true);
}  // namespace
