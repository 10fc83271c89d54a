#pragma once
// TnCoolBar: the framework's class name for a cool bar; it adds nothing to TCoolBar.
#include "platform/widgets/CoolBar.h"

class TnCoolBar : public TCoolBar {
    TARNEX_CLASS(TnCoolBar, TCoolBar)
public:
    explicit TnCoolBar(TComponent* AOwner = nullptr) : TCoolBar(AOwner) {}
};
