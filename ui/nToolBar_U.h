#pragma once
// TnToolBar: the framework's class name for a tool bar; it adds nothing to TToolBar.
#include "platform/widgets/ComCtrls.h"

class TnToolBar : public TToolBar {
    TARNEX_CLASS(TnToolBar, TToolBar)
public:
    explicit TnToolBar(TComponent* AOwner = nullptr) : TToolBar(AOwner) {}
};
