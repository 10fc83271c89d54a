#pragma once
// TnStatusBar: the framework's class name for a status bar; it adds nothing to TStatusBar.
#include "platform/widgets/StdCtrls.h"

class TnStatusBar : public TStatusBar {
    TARNEX_CLASS(TnStatusBar, TStatusBar)
public:
    explicit TnStatusBar(TComponent* AOwner = nullptr) : TStatusBar(AOwner) {}
};
