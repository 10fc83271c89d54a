#pragma once
// Building the designer's small dialogs in code: a named control put on its parent.
#include <QString>

#include "platform/rtl/Types.h"
#include "platform/widgets/Controls.h"

namespace nrwFormParts {
// A T owned by Owner on Parent, named, at B, with Caption unless it is empty.
template <class T>
T* Put(TWinControl* Parent, TComponent* Owner, const char* Name, const QString& Caption, TRect B) {
    auto* C = new T(Owner);
    C->SetName(QString::fromLatin1(Name));
    C->SetParent(Parent);
    C->SetBoundsRect(B);
    if (!Caption.isEmpty()) {
        C->SetCaption(Caption);
    }
    return C;
}
}  // namespace nrwFormParts
