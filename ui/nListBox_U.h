#pragma once
// TnListBox: the framework's class name for a list box; it adds nothing to TListBox.
#include "platform/widgets/StdCtrls.h"

class TnListBox : public TListBox {
    TARNEX_CLASS(TnListBox, TListBox)
public:
    explicit TnListBox(TComponent* AOwner = nullptr) : TListBox(AOwner) {}
};
