#pragma once
// The frame-class table: for every frame kind the class of its unbound frame and of its
// data-bound frame. A kind that has no unbound frame yet gets the edit frame.
//
//   TnFraControle* Fra = nUtilFrame::CriarFraControleND(ntcComboBox, Form);
#include "core/nTipos.h"
#include "platform/classes/TypeInfo.h"

class TComponent;
class TnFraControle;

namespace nUtilFrame {

struct TClassesFraControle {
    const TMetaClass* ND = nullptr;  // unbound frame
    const TMetaClass* DB = nullptr;  // data-bound frame (nil: none yet)
};

TClassesFraControle ClassesFraControle(TnTipoControle ATipo);
// A new unbound frame of the kind, owned by AOwner.
TnFraControle* CriarFraControleND(TnTipoControle ATipo, TComponent* AOwner);

}  // namespace nUtilFrame
