#include "ui/nPopupMenu_U.h"

#include "core/nUtil/MemoriaCheck.h"

TARNEX_IMPLEMENT_CLASS(TnPopupMenu) {}

TnPopupMenu::TnPopupMenu(TComponent* AOwner) : TPopupMenu(AOwner) {
    nUtil::RegistrarObjetoCriado(this);
}

TnPopupMenu::~TnPopupMenu() {
    try {
        nUtil::RegistrarObjetoDestruido(this);
    } catch (...) {
        // Nothing may leave a destructor: the record stays and shows in the report.
    }
}

namespace {
// Forms and frames name the class in their streams.
[[maybe_unused]] const bool ClassRegistered = (RegisterClass(TnPopupMenu::StaticClass()), true);
}  // namespace
