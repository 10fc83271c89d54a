#pragma once
// TnCheckBox: the framework's class name for a check box; it adds nothing to TCheckBox.
#include "platform/widgets/StdCtrls.h"

class TnCheckBox : public TCheckBox {
    TARNEX_CLASS(TnCheckBox, TCheckBox)
public:
    explicit TnCheckBox(TComponent* AOwner = nullptr) : TCheckBox(AOwner) {}
};
