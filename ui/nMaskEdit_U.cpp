/*
 * Maps the published alignment onto the Qt line edit and hides a mask that holds no typed text.
 */
#include "ui/nMaskEdit_U.h"

#include <QLineEdit>

#include "core/nUtil/Formatacao.h"
#include "platform/rtl/StrUtils.h"

TARNEX_IMPLEMENT_CLASS(TnMaskEdit) {
    P.Enum("Alignment", &TnMaskEdit::Alignment, &TnMaskEdit::SetAlignment).Default(taLeftJustify);
}

TnMaskEdit::TnMaskEdit(TComponent* AOwner) : TMaskEdit(AOwner) {}

void TnMaskEdit::SetAlignment(TAlignment Value) {
    if (Value == FAlignment) {
        return;
    }
    FAlignment = Value;
    Qt::Alignment Horizontal = Qt::AlignLeft;
    if (Value == taRightJustify) {
        Horizontal = Qt::AlignRight;
    } else if (Value == taCenter) {
        Horizontal = Qt::AlignHCenter;
    }
    // Qt replaces both axes at once, so the vertical centring is passed again each time.
    LineEdit()->setAlignment(Horizontal | Qt::AlignVCenter);
}

// Reads EditText because GetText calls this, and Text would lead back here. The trim makes typed
// blanks count as empty.
bool MostraSoLiterais(const TMaskEdit& Edit) {
    return Edit.IsMasked() && Edit.MaskSave() &&
           rtl::Trim(nUtil::RemoverMascara(Edit.EditText(), Edit.EditMask())).isEmpty();
}

QString TnMaskEdit::GetText() const {
    return MostraSoLiterais(*this) ? QString() : inherited::GetText();
}

void TnMaskEdit::KeyDown(Word& Key, TShiftState Shift) {
    if (Key == VK_BACK && Shift.Contains(ssShift)) {
        if (EditCanModify()) {
            SetText(QString());
            SetModified(false);
        }
        Key = 0;
        return;
    }
    inherited::KeyDown(Key, Shift);
}
