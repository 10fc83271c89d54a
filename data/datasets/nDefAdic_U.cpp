/*
 * Registers the component class during static initialization, publishes its properties for
 * streaming and constructs each instance with a fixed name and a menu collection it owns.
 */
#include "data/datasets/nDefAdic_U.h"

namespace {
// RegisterClass runs as a side effect of this initializer; the comma expression gives the constant
// its value, which nothing reads.
[[maybe_unused]] const bool ClassRegistered = (RegisterClass(TnDefAdic::StaticClass()), true);
}  // namespace

TARNEX_IMPLEMENT_CLASS(TnDefAdic) {
    P.String("Ordem", &TnDefAdic::Ordem, &TnDefAdic::SetOrdem);
    P.String("OrdemCaption", &TnDefAdic::OrdemCaption, &TnDefAdic::SetOrdemCaption);
    P.String("Atributos", &TnDefAdic::Atributos, &TnDefAdic::SetAtributos);
    P.Collection("Menus", &TnDefAdic::Menus, &TnDefAdic::SetMenus).WriteWhenEmpty();
    P.String("MasterVerificaSelecao", &TnDefAdic::MasterVerificaSelecao,
             &TnDefAdic::SetMasterVerificaSelecao);
    P.String("VerificaSelecao", &TnDefAdic::VerificaSelecao, &TnDefAdic::SetVerificaSelecao);
    P.String("Pacote", &TnDefAdic::Pacote, &TnDefAdic::SetPacote);
}

TnDefAdic::TnDefAdic(TComponent* AOwner)
    : TComponent(AOwner), FMenus(std::make_unique<nDefEntMenus_U::TnDefEntMenus>(this)) {
    SetName(QStringLiteral("DefAdic"));
}

TnDefAdic::~TnDefAdic() = default;
