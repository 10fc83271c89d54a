#pragma once
// TnRichEdit: the framework's class name for the rich edit; it adds nothing to TRichEdit.
#include "platform/widgets/RichEdit.h"

class TnRichEdit : public TRichEdit {
    TARNEX_CLASS(TnRichEdit, TRichEdit)
public:
    explicit TnRichEdit(TComponent* AOwner = nullptr) : TRichEdit(AOwner) {}
};
