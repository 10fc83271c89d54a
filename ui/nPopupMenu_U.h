#pragma once
// TnPopupMenu: the framework's popup menu. It takes part in the memory check: recorded when
// created, forgotten when destroyed (nUtil::RegistrarObjetoCriado / RegistrarObjetoDestruido),
// so a menu of a class listed in "Check.memory" that is never freed shows in the leak report.
#include "platform/widgets/Menus.h"

class TnPopupMenu : public TPopupMenu {
    TARNEX_CLASS(TnPopupMenu, TPopupMenu)
public:
    // The memory check's errors (a missing class list while the switch is on) pass to the caller.
    explicit TnPopupMenu(TComponent* AOwner = nullptr);
    ~TnPopupMenu() override;
};
