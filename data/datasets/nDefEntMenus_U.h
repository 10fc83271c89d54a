#pragma once
// The extended menu collection of the additional definition (nDefAdic_U): the entries of
// nDefEntidade_U's menus with a plain Caption, plus the wizard and work-area class names.
//
//   nDefEntMenus_U::TnDefEntMenus Menus(Owner);
//   auto* Entrada = Menus.Add();
//   Entrada->SetCaption("Clientes");
//   Entrada->SetClassWizard("TfrmWizCliente");
#include <QString>

#include "data/datasets/nDefEntidade_U.h"

namespace nDefEntMenus_U {

// Published after the shared ones: ClassAreaTrabalho, ClassWizard.
class TnDefEntMenuItem : public TnDefEntMenuItemBase {
    TARNEX_CLASS(TnDefEntMenuItem, TnDefEntMenuItemBase)
public:
    explicit TnDefEntMenuItem(TCollection* Collection) : TnDefEntMenuItemBase(Collection) {}

    const QString& ClassAreaTrabalho() const { return FClassAreaTrabalho; }
    void SetClassAreaTrabalho(const QString& Value) { FClassAreaTrabalho = Value; }
    const QString& ClassWizard() const { return FClassWizard; }
    void SetClassWizard(const QString& Value) { FClassWizard = Value; }

    // The shared properties from any menu entry; the class names from one of this variant.
    void Assign(TPersistent* Source) override;

private:
    QString FClassAreaTrabalho;
    QString FClassWizard;
};

class TnDefEntMenus : public TnDefColecao<TnDefEntMenuItem> {
    TARNEX_CLASS(TnDefEntMenus, TnDefColecao<TnDefEntMenuItem>)
public:
    using TnDefColecao::TnDefColecao;
};

}  // namespace nDefEntMenus_U
