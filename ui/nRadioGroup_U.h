#pragma once
// TnRadioGroup: the framework's class name for the platform's TRadioGroup; it adds nothing.
#include "platform/widgets/ExtCtrls.h"

class TnRadioGroup : public TRadioGroup {
    TARNEX_CLASS(TnRadioGroup, TRadioGroup)
public:
    explicit TnRadioGroup(TComponent* AOwner = nullptr) : TRadioGroup(AOwner) {}
};
