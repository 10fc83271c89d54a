#pragma once
// TnMainMenu and TnMenuItem: the framework's main menu, whose items carry an order index for the
// tree builders (forms/nUtilArvore.h) to keep them sorted.
//
//   auto* Menu = new TnMainMenu(Form);
//   auto* Item = new TnMenuItem(Menu);
//   Item->SetCaption("Cadastros");
//   Item->SetOrdemIndex(10);
//   Menu->Items()->Add(Item);
#include "platform/rtl/Types.h"
#include "platform/widgets/Menus.h"

class TnMenuItem : public TMenuItem {
    TARNEX_CLASS(TnMenuItem, TMenuItem)
public:
    explicit TnMenuItem(TComponent* AOwner = nullptr);
    // 0 until set.
    Integer OrdemIndex() const { return FOrdemIndex; }
    void SetOrdemIndex(Integer Value) { FOrdemIndex = Value; }

private:
    Integer FOrdemIndex = 0;
};

class TnMainMenu : public TMainMenu {
    TARNEX_CLASS(TnMainMenu, TMainMenu)
public:
    explicit TnMainMenu(TComponent* AOwner = nullptr);
};
