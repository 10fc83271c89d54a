#pragma once
// Building the designer's small dialogs in code: a named control put on its parent.
#include <QString>

#include <functional>

#include "platform/rtl/Types.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/StdCtrls.h"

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

// The wizards' field lists. MoveSelected: Src's selected entries (text and object) go to the end
// of Dst, visited from the last to the first, each text through Text when given; MoveAll appends
// every entry in order and empties Src. Both then focus Src and select the entry at the first
// selected position (0 when none was, the last one when past the end).
inline void SelectAfterMove(TListBox* Src, Integer First) {
    for (Integer i = 0; i < Src->Items()->Count(); ++i) {
        Src->SetSelected(i, false);
    }
    if (Src->Items()->Count() == 0) {
        return;
    }
    Integer At = First < 0 ? 0 : First;
    if (At >= Src->Items()->Count()) {
        At = Src->Items()->Count() - 1;
    }
    Src->SetItemIndex(At);
    Src->SetSelected(At, true);
    if (Src->CanFocus()) {
        Src->SetFocus();
    }
}
inline void MoveSelected(TListBox* Src, TListBox* Dst,
                         const std::function<QString(const QString&)>& Text = nullptr) {
    Integer First = -1;
    for (Integer i = Src->Items()->Count() - 1; i >= 0; --i) {
        if (!Src->Selected(i)) {
            continue;
        }
        First = i;
        const QString T = Src->Items()->Strings(i);
        Dst->Items()->AddObject(Text ? Text(T) : T, Src->Items()->Objects(i));
        Src->Items()->Delete(i);
    }
    SelectAfterMove(Src, First);
}
inline void MoveAll(TListBox* Src, TListBox* Dst) {
    for (Integer i = 0; i < Src->Items()->Count(); ++i) {
        Dst->Items()->AddObject(Src->Items()->Strings(i), Src->Items()->Objects(i));
    }
    Src->Items()->Clear();
    SelectAfterMove(Src, -1);
}
}  // namespace nrwFormParts
