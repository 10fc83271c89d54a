#pragma once
// TnCheckListBox: a check list box that changes size only while PodeResize is True.
#include "platform/widgets/CheckLst.h"

class TnCheckListBox : public TCheckListBox {
    TARNEX_CLASS(TnCheckListBox, TCheckListBox)
public:
    explicit TnCheckListBox(TComponent* AOwner = nullptr) : TCheckListBox(AOwner) {}
    bool PodeResize() const { return FPodeResize; }
    void SetPodeResize(bool Value) { FPodeResize = Value; }

protected:
    bool CanResize(Integer& NewWidth, Integer& NewHeight) override;

private:
    bool FPodeResize = true;
};
