#include "ui/nSpinEdit_U.h"

TARNEX_IMPLEMENT_CLASS(TnSpinEdit) {}

namespace {
// Forms and frames name the class in their streams.
[[maybe_unused]] const bool ClassRegistered = (RegisterClass(TnSpinEdit::StaticClass()), true);
}  // namespace
