/*
 * Keeps the alignment in a field and passes it, converted to Qt's flags, to the inner QLineEdit,
 * both at construction and whenever the property is set.
 */
#include "ui/nEdit_U.h"

#include <QLineEdit>

TARNEX_IMPLEMENT_CLASS(TnEdit) {
    P.Enum("Alignment", &TnEdit::Alignment, &TnEdit::SetAlignment).Default(taLeftJustify);
}

TnEdit::TnEdit(TComponent* AOwner) : TEdit(AOwner) {
    LineEdit()->setAlignment(rtl::QtAlignment(FAlignment));
}

void TnEdit::SetAlignment(TAlignment Value) {
    FAlignment = Value;
    LineEdit()->setAlignment(rtl::QtAlignment(Value));
}

namespace {
// Forms and frames name the class in their streams.
[[maybe_unused]] const bool ClassRegistered = (RegisterClass(TnEdit::StaticClass()), true);
}  // namespace
