/*
 * Publishes the two class names that this menu entry variant adds and copies them on assignment,
 * after the base class has copied the shared properties.
 */
#include "data/datasets/nDefEntMenus_U.h"

namespace nDefEntMenus_U {

TARNEX_IMPLEMENT_CLASS(TnDefEntMenuItem) {
    P.String("ClassAreaTrabalho", &TnDefEntMenuItem::ClassAreaTrabalho,
             &TnDefEntMenuItem::SetClassAreaTrabalho);
    P.String("ClassWizard", &TnDefEntMenuItem::ClassWizard, &TnDefEntMenuItem::SetClassWizard);
}

void TnDefEntMenuItem::Assign(TPersistent* Source) {
    TnDefEntMenuItemBase::Assign(Source);
    // A source of the other variant leaves both class names here unchanged.
    if (auto* S = dynamic_cast<TnDefEntMenuItem*>(Source)) {
        FClassAreaTrabalho = S->FClassAreaTrabalho;
        FClassWizard = S->FClassWizard;
    }
}

TARNEX_IMPLEMENT_CLASS(TnDefEntMenus) {}

}  // namespace nDefEntMenus_U
