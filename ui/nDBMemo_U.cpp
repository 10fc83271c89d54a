#include "ui/nDBMemo_U.h"

TARNEX_IMPLEMENT_CLASS(TnDBMemo) {}
TARNEX_IMPLEMENT_CLASS(TnDBComboBox) {}

namespace {
// Forms, frames and field definitions name the classes in their streams.
[[maybe_unused]] const bool ClassesRegistered =
    (RegisterClass(TnDBMemo::StaticClass()), RegisterClass(TnDBComboBox::StaticClass()), true);
}  // namespace
