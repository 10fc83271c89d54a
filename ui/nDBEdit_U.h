#pragma once
// TnDBEdit: the framework's data-aware masked edit. Text reads empty when a mask that keeps its
// literals shows nothing but them; Shift+Backspace sets the field to Null (the dataset goes into
// edit) when the edit may change it, and is never typed; the text is aligned left, right or
// centred.
#include "platform/widgets/DBCtrls.h"

class TnDBEdit : public TDBEdit {
    TARNEX_CLASS(TnDBEdit, TDBEdit)
public:
    explicit TnDBEdit(TComponent* AOwner = nullptr) : TDBEdit(AOwner) {}
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    void KeyDown(Word& Key, TShiftState Shift) override;

protected:
    QString GetText() const override;

private:
    TAlignment FAlignment = taLeftJustify;
};
