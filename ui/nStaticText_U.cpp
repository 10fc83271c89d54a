#include "ui/nStaticText_U.h"

TARNEX_IMPLEMENT_CLASS(TnStaticText) {}

namespace {
// Forms and frames name the class in their streams.
[[maybe_unused]] const bool ClassRegistered = (RegisterClass(TnStaticText::StaticClass()), true);
}  // namespace
