#pragma once
// TnButton: the framework's class name for a push button; it adds nothing to TButton.
#include "platform/widgets/StdCtrls.h"

class TnButton : public TButton {
    TARNEX_CLASS(TnButton, TButton)
public:
    explicit TnButton(TComponent* AOwner = nullptr) : TButton(AOwner) {}
};
