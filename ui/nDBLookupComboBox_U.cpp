#include "ui/nDBLookupComboBox_U.h"

TARNEX_IMPLEMENT_CLASS(TnDBLookupComboBox) {}

namespace {
// Forms, frames and field definitions name the class in their streams.
[[maybe_unused]] const bool ClassRegistered = (RegisterClass(TnDBLookupComboBox::StaticClass()), true);
}  // namespace
