#pragma once
// TnGroupBox: the framework's class name for the platform's TGroupBox; it adds nothing.
#include "platform/widgets/StdCtrls.h"

class TnGroupBox : public TGroupBox {
    TARNEX_CLASS(TnGroupBox, TGroupBox)
public:
    explicit TnGroupBox(TComponent* AOwner = nullptr) : TGroupBox(AOwner) {}
};
