#include "ui/nImage_U.h"

TARNEX_IMPLEMENT_CLASS(TnImage) {}

namespace {
// Forms and frames name the class in their streams.
[[maybe_unused]] const bool ClassRegistered = (RegisterClass(TnImage::StaticClass()), true);
}  // namespace
