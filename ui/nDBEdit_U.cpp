#include "ui/nDBEdit_U.h"

#include "ui/nMaskEdit_U.h"

#include <QLineEdit>

#include "platform/db/Fields.h"

TARNEX_IMPLEMENT_CLASS(TnDBEdit) {
    P.Enum("Alignment", &TnDBEdit::Alignment, &TnDBEdit::SetAlignment).Default(taLeftJustify);
}

void TnDBEdit::SetAlignment(TAlignment Value) {
    FAlignment = Value;
    LineEdit()->setAlignment(rtl::QtAlignment(Value));
}

QString TnDBEdit::GetText() const {
    return MostraSoLiterais(*this) ? QString() : inherited::GetText();
}

void TnDBEdit::KeyDown(Word& Key, TShiftState Shift) {
    if (Key == VK_BACK && Shift.Contains(ssShift)) {
        if (EditCanModify() && Field() != nullptr) {
            // The field's change notice shows it again.
            Field()->Clear();
        }
        Key = 0;
        return;
    }
    inherited::KeyDown(Key, Shift);
}

namespace {
// Forms, frames and field definitions name the class in their streams.
[[maybe_unused]] const bool ClassRegistered = (RegisterClass(TnDBEdit::StaticClass()), true);
}  // namespace
