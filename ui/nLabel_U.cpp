#include "ui/nLabel_U.h"

TARNEX_IMPLEMENT_CLASS(TnLabel) {}

namespace {
// Forms and frames name the class in their streams.
[[maybe_unused]] const bool ClassRegistered = (RegisterClass(TnLabel::StaticClass()), true);
}  // namespace
