#pragma once
// Lays the items of a check list out in columns across its frame: each column as wide as the
// widest item plus 60 (the widest at least 20), as many per row as fit beside the list's left
// edge; the list and the frame take the height of the rows, and the list is then locked
// (PodeResize False). The horizontal check-list frames create one, call Alinhar and free it.
#include "platform/classes/TypeInfo.h"

class TWinControl;
class TnCheckListBox;

class TnAlinharCheckListBoxHorizontal : public TObject {
    TARNEX_CLASS(TnAlinharCheckListBoxHorizontal, TObject)
public:
    // AFrame: the frame holding the list (a field frame).
    void Alinhar(TnCheckListBox* ACheckListBox, TWinControl* AFrame);

private:
    TWinControl* FFrame = nullptr;
    TnCheckListBox* FCheckListBox = nullptr;
};
