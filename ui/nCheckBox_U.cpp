#include "ui/nCheckBox_U.h"

TARNEX_IMPLEMENT_CLASS(TnCheckBox) {}

namespace {
// Forms and frames name the class in their streams.
[[maybe_unused]] const bool ClassRegistered = (RegisterClass(TnCheckBox::StaticClass()), true);
}  // namespace
