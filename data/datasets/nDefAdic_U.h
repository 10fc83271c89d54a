#pragma once
// TnDefAdic: the additional definition every table data module carries, named "DefAdic" (so an
// owner holds at most one: a second raises the platform's duplicate-name error). It keeps the
// module's order, attributes, selection checks, package and menu entries for whoever asks; nothing
// here reads them. Registered: streams create it by class name. Menus is always streamed, also
// empty ("Menus = <>"); the strings when not empty.
//
//   auto* Def = new TnDefAdic(DM);             // Def->Name() == "DefAdic"
//   Def->SetOrdem("CODIGO");
//   Def->Menus()->Add()->SetCaption("Clientes");
#include <QString>
#include <memory>

#include "data/datasets/nDefEntMenus_U.h"
#include "platform/classes/Component.h"

class TnDefAdic : public TComponent {
    TARNEX_CLASS(TnDefAdic, TComponent)
public:
    // EComponentError "Já existe um componente com o nome DefAdic" when AOwner already owns one.
    explicit TnDefAdic(TComponent* AOwner = nullptr);
    ~TnDefAdic() override;

    const QString& Ordem() const { return FOrdem; }
    void SetOrdem(const QString& Value) { FOrdem = Value; }
    const QString& OrdemCaption() const { return FOrdemCaption; }
    void SetOrdemCaption(const QString& Value) { FOrdemCaption = Value; }
    const QString& Atributos() const { return FAtributos; }
    void SetAtributos(const QString& Value) { FAtributos = Value; }
    nDefEntMenus_U::TnDefEntMenus* Menus() const { return FMenus.get(); }
    // Copies the entries of Value.
    void SetMenus(nDefEntMenus_U::TnDefEntMenus* Value) { FMenus->Assign(Value); }
    const QString& MasterVerificaSelecao() const { return FMasterVerificaSelecao; }
    void SetMasterVerificaSelecao(const QString& Value) { FMasterVerificaSelecao = Value; }
    const QString& VerificaSelecao() const { return FVerificaSelecao; }
    void SetVerificaSelecao(const QString& Value) { FVerificaSelecao = Value; }
    const QString& Pacote() const { return FPacote; }
    void SetPacote(const QString& Value) { FPacote = Value; }

private:
    std::unique_ptr<nDefEntMenus_U::TnDefEntMenus> FMenus;
    QString FAtributos;
    QString FOrdemCaption;
    QString FOrdem;
    QString FVerificaSelecao;
    QString FMasterVerificaSelecao;
    QString FPacote;
};
