#pragma once
// TnRadioButton: the framework's class name for the platform's TRadioButton; it adds nothing.
#include "platform/widgets/StdCtrls.h"

class TnRadioButton : public TRadioButton {
    TARNEX_CLASS(TnRadioButton, TRadioButton)
public:
    explicit TnRadioButton(TComponent* AOwner = nullptr) : TRadioButton(AOwner) {}
};
