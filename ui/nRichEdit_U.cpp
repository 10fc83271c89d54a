#include "ui/nRichEdit_U.h"

TARNEX_IMPLEMENT_CLASS(TnRichEdit) {}

namespace {
// Forms and frames name the class in their streams.
[[maybe_unused]] const bool ClassesRegistered = (RegisterClass(TnRichEdit::StaticClass()), true);
}  // namespace
