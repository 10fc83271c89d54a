#pragma once
// Pieces the query editor's windows are built of.
#include "platform/widgets/Forms.h"
#include "platform/widgets/StdCtrls.h"

namespace npqFormParts {

// A 75 x 25 button of the form, a tab stop.
inline TButton* NewButton(TForm* Form, const char* Name, const QString& Caption, Integer Left, Integer Top) {
    auto* Button = new TButton(Form);
    Button->SetName(QString::fromLatin1(Name));
    Button->SetParent(Form);
    Button->SetBounds(Left, Top, 75, 25);
    Button->SetCaption(Caption);
    Button->SetTabStop(true);
    return Button;
}

}  // namespace npqFormParts
