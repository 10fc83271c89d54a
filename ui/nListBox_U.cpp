#include "ui/nListBox_U.h"

TARNEX_IMPLEMENT_CLASS(TnListBox) {}

namespace {
// Forms and frames name the class in their streams.
[[maybe_unused]] const bool ClassRegistered = (RegisterClass(TnListBox::StaticClass()), true);
}  // namespace
