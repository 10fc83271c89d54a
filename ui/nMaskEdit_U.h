#pragma once
// TnMaskEdit: the masked edit of the field frames and the quick search. Text reads empty when a
// mask that keeps its literals shows nothing but them; Shift+Backspace empties the edit.
#include <QString>

#include "platform/widgets/MaskEdit.h"

// The mask keeps its literals and the edit shows nothing but them (Text then reads '').
bool MostraSoLiterais(const TMaskEdit& Edit);

class TnMaskEdit : public TMaskEdit {
    TARNEX_CLASS(TnMaskEdit, TMaskEdit)
public:
    explicit TnMaskEdit(TComponent* AOwner = nullptr);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    // Shift+Backspace: clears the text and Modified when the edit may be modified; consumed
    // either way.
    void KeyDown(Word& Key, TShiftState Shift) override;

protected:
    QString GetText() const override;

private:
    TAlignment FAlignment = taLeftJustify;
};
