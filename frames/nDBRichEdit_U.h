#pragma once
// TnDBRichEdit: the framework's data-aware rich edit. A blob field whose definition enciphers it
// shows its deciphered text (the definition's text conversion) and is written back through it;
// onLoadMemo follows every load.
#include "platform/classes/Events.h"
#include "platform/widgets/RichEdit.h"

class TField;
class TStrings;

using TonLoadMemo = TEvent<void(TObject* Sender, TField* Field, TStrings* Lines)>;

class TnDBRichEdit : public TDBRichEdit {
    TARNEX_CLASS(TnDBRichEdit, TDBRichEdit)
public:
    explicit TnDBRichEdit(TComponent* AOwner = nullptr);
    // An enciphered blob field that is not null: its display text, or "(message)" when it cannot
    // be deciphered (then it stays read-only and is never written back); else the inherited load.
    void LoadMemo() override;
    TonLoadMemo onLoadMemo;

protected:
    // An enciphered field takes the text through its text conversion; otherwise a blob field the
    // lines and any other field the text.
    void UpdateData() override;

private:
    bool Cifrado() const;
};
