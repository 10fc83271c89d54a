#include "ui/nGroupBox_U.h"

TARNEX_IMPLEMENT_CLASS(TnGroupBox) {}

namespace {
// Forms and frames name the class in their streams.
[[maybe_unused]] const bool ClassRegistered = (RegisterClass(TnGroupBox::StaticClass()), true);
}  // namespace
