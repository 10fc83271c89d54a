#pragma once
// TnDBMemo and TnDBComboBox: the framework's class names for the data-aware memo and combo box;
// they add nothing to TDBMemo and TDBComboBox.
#include "platform/widgets/DBCtrls.h"

class TnDBMemo : public TDBMemo {
    TARNEX_CLASS(TnDBMemo, TDBMemo)
public:
    explicit TnDBMemo(TComponent* AOwner = nullptr) : TDBMemo(AOwner) {}
};

class TnDBComboBox : public TDBComboBox {
    TARNEX_CLASS(TnDBComboBox, TDBComboBox)
public:
    explicit TnDBComboBox(TComponent* AOwner = nullptr) : TDBComboBox(AOwner) {}
};
