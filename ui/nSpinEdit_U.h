#pragma once
// TnSpinEdit: the framework's class name for an integer spin edit; it adds nothing to TSpinEdit.
#include "platform/widgets/Spin.h"

class TnSpinEdit : public TSpinEdit {
    TARNEX_CLASS(TnSpinEdit, TSpinEdit)
public:
    explicit TnSpinEdit(TComponent* AOwner = nullptr) : TSpinEdit(AOwner) {}
};
