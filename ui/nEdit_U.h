#pragma once
// TnEdit: a single-line edit with a text alignment (left, right or centred).
//
//   auto* Valor = new TnEdit(Form);
//   Valor->SetParent(Form);
//   Valor->SetAlignment(taRightJustify);
//
// The platform's edit is made with the want-return style as well; a single-line edit ignores
// it, so Enter still presses the form's default button.
#include "platform/classes/Component.h"
#include "platform/classes/TypeInfo.h"
#include "platform/widgets/StdCtrls.h"

class TnEdit : public TEdit {
    TARNEX_CLASS(TnEdit, TEdit)
public:
    explicit TnEdit(TComponent* AOwner = nullptr);
    TAlignment Alignment() const { return FAlignment; }
    // Text, selection and focus stay as they were.
    void SetAlignment(TAlignment Value);

private:
    TAlignment FAlignment = taLeftJustify;
};
