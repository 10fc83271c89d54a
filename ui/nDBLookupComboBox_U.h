#pragma once
// TnDBLookupComboBox: the framework's class name for a data-bound lookup combo box; it adds
// nothing to TDBLookupComboBox.
#include "platform/widgets/DBCtrls.h"

class TnDBLookupComboBox : public TDBLookupComboBox {
    TARNEX_CLASS(TnDBLookupComboBox, TDBLookupComboBox)
public:
    explicit TnDBLookupComboBox(TComponent* AOwner = nullptr) : TDBLookupComboBox(AOwner) {}
};
