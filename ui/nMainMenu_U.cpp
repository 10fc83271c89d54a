/*
 * Publishes the order index of TnMenuItem as an integer property with default 0.
 */
#include "ui/nMainMenu_U.h"

TARNEX_IMPLEMENT_CLASS(TnMenuItem) {
    P.Integer("OrdemIndex", &TnMenuItem::OrdemIndex, &TnMenuItem::SetOrdemIndex).Default(0);
}

TnMenuItem::TnMenuItem(TComponent* AOwner) : TMenuItem(AOwner) {}

TARNEX_IMPLEMENT_CLASS(TnMainMenu) {}

TnMainMenu::TnMainMenu(TComponent* AOwner) : TMainMenu(AOwner) {}
