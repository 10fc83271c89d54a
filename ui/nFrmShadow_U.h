#pragma once
// TnFrmShadow: a borderless, half-transparent grey form laid over the main form while the
// processing window shows (translucent only where the desktop composes windows).
#include "platform/classes/TypeInfo.h"
#include "platform/widgets/Forms.h"

class TnFrmShadow : public TForm {
    TARNEX_CLASS(TnFrmShadow, TForm)
public:
    // Named "nFrmShadow", caption "Shadow", borderless, clGray with alpha 130, client 862 x 606;
    // OnCreate is FormCreate.
    explicit TnFrmShadow(TComponent* AOwner = nullptr);

    // With a main form: takes its left, top, width and height.
    void FormCreate(TObject* Sender);
};
