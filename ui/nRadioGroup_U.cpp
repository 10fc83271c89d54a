#include "ui/nRadioGroup_U.h"

TARNEX_IMPLEMENT_CLASS(TnRadioGroup) {}

namespace {
// Forms and frames name the class in their streams.
[[maybe_unused]] const bool ClassRegistered = (RegisterClass(TnRadioGroup::StaticClass()), true);
}  // namespace
