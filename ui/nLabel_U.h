#pragma once
// TnLabel: the framework's class name for a label; it adds nothing to TLabel.
#include "platform/widgets/StdCtrls.h"

class TnLabel : public TLabel {
    TARNEX_CLASS(TnLabel, TLabel)
public:
    explicit TnLabel(TComponent* AOwner = nullptr) : TLabel(AOwner) {}
};
