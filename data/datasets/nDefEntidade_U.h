#pragma once
// Entity definitions: streamable descriptions of the suite's data modules ("entities") and of
// their menu entries. They keep, stream and inherit values; they run nothing.
//
//   TnDefEntidade Clientes(Owner);            // registered: streams create it by class name
//   Clientes.SetCaption("Clientes");
//   auto* Item = Clientes.DataModules()->Add();
//   Item->SetName("dmCliente");               // Caption and Pacote come from the entity
//   auto* Menu = Item->Menus()->Add();        // its Caption comes from the item
//   Menu->SetShortCutStr("Ctrl+F5");
//
// Inherited values: an item's Caption and Pacote read the entity's while the item has none of
// its own; setting one equal to the entity's clears the item's own, so it follows the entity
// again; only an own value that differs from the entity's is streamed. A menu entry's Caption
// does the same against its item's Caption (which may itself be the entity's).
//
// Assigning a collection or list property (DataModules, Indexs, Help, Menus, Relatorios, Acoes)
// copies the items or lines: the given object stays its caller's.
#include <QString>
#include <memory>

#include "core/nTipos.h"
#include "platform/classes/Component.h"
#include "platform/classes/StringList.h"
#include "platform/os/Keys.h"
#include "platform/rtl/Types.h"

class TnIndexs;
class TnDefEntidade;
class TnDefEntidadeItem;

// An owned collection of Item with typed access; the collections of these units declare
// themselves over it.
template <class Item>
class TnDefColecao : public TOwnedCollection {
public:
    explicit TnDefColecao(TPersistent* AOwner) : TOwnedCollection(AOwner, Item::StaticClass()) {}
    Item* Items(int Index) const { return static_cast<Item*>(TCollection::Items(Index)); }
    // Assigns Value to the item at Index.
    void SetItems(int Index, Item* Value) { Items(Index)->Assign(Value); }
    Item* Add() { return static_cast<Item*>(TCollection::Add()); }
};

// What the menu entries of both menu collections (nDefEntidade_U, nDefEntMenus_U) share: every
// property but the caption's rule and the variant's own additions. Published: Name, Caption,
// Category, Index, ShortCutStr, Modulo, ImageIndex, Separador, CriarMenu, CriarHTTP,
// ControlaDireito, DadoAdicional.
class TnDefEntMenuItemBase : public TNamedItem {
    TARNEX_CLASS(TnDefEntMenuItemBase, TNamedItem)
public:
    explicit TnDefEntMenuItemBase(TCollection* Collection) : TNamedItem(Collection) {}

    // Plain here; the entity variant inherits it.
    virtual QString Caption() const { return FCaption; }
    virtual void SetCaption(const QString& Value) { FCaption = Value; }
    const QString& Category() const { return FCategory; }
    void SetCategory(const QString& Value) { FCategory = Value; }
    // The entry's own number, streamed always and kept when the entries are reordered. It hides
    // the position in the collection, which is TCollectionItem::Index().
    Integer Index() const { return FIndex; }
    void SetIndex(Integer Value) { FIndex = Value; }
    // The platform's key-and-modifier code; ShortCutStr is its text ("Ctrl+F5"), and a text that
    // names no shortcut gives 0.
    TShortCut ShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut Value) { FShortCut = Value; }
    QString ShortCutStr() const { return rtl::ShortCutToText(FShortCut); }
    void SetShortCutStr(const QString& Value) { FShortCut = rtl::TextToShortCut(Value); }
    const QString& Modulo() const { return FModulo; }
    void SetModulo(const QString& Value) { FModulo = Value; }
    Integer ImageIndex() const { return FImageIndex; }
    void SetImageIndex(Integer Value) { FImageIndex = Value; }
    bool Separador() const { return FSeparador; }
    void SetSeparador(bool Value) { FSeparador = Value; }
    bool CriarMenu() const { return FCriarMenu; }
    void SetCriarMenu(bool Value) { FCriarMenu = Value; }
    bool CriarHTTP() const { return FCriarHTTP; }
    void SetCriarHTTP(bool Value) { FCriarHTTP = Value; }
    bool ControlaDireito() const { return FControlaDireito; }
    void SetControlaDireito(bool Value) { FControlaDireito = Value; }
    const QString& DadoAdicional() const { return FDadoAdicional; }
    void SetDadoAdicional(const QString& Value) { FDadoAdicional = Value; }

    // From another menu entry of either variant: the shared properties, Caption as the source
    // shows it.
    void Assign(TPersistent* Source) override;

protected:
    // Whether Caption goes to the stream (an empty one never does).
    virtual bool IsCaptionStored() const { return true; }
    QString FCaption;

private:
    QString FCategory;
    Integer FIndex = 0;
    TShortCut FShortCut = 0;
    QString FModulo;
    Integer FImageIndex = 0;
    bool FSeparador = false;
    bool FCriarMenu = true;
    bool FCriarHTTP = false;
    bool FControlaDireito = true;
    QString FDadoAdicional;
};

namespace nDefEntidade_U {

// A menu entry of an entity item; its Caption is inherited from the item.
class TnDefEntMenuItem : public TnDefEntMenuItemBase {
    TARNEX_CLASS(TnDefEntMenuItem, TnDefEntMenuItemBase)
public:
    explicit TnDefEntMenuItem(TCollection* Collection) : TnDefEntMenuItemBase(Collection) {}

    // The own caption, else the owning item's (empty outside an item's menus).
    QString Caption() const override;
    // Equal to the inherited caption: clears the own one; different: stores it.
    void SetCaption(const QString& Value) override;

protected:
    bool IsCaptionStored() const override;

private:
    QString InheritedCaption() const;
};

// The menu entries of an entity item (the item is the owner).
class TnDefEntMenus : public TnDefColecao<TnDefEntMenuItem> {
    TARNEX_CLASS(TnDefEntMenus, TnDefColecao<TnDefEntMenuItem>)
public:
    using TnDefColecao::TnDefColecao;
};

}  // namespace nDefEntidade_U

// The definition of one data module of an entity.
class TnDefEntidadeItem : public TNamedItem {
    TARNEX_CLASS(TnDefEntidadeItem, TNamedItem)
public:
    explicit TnDefEntidadeItem(TCollection* Collection);
    ~TnDefEntidadeItem() override;

    const QString& Atributos() const { return FAtributos; }
    void SetAtributos(const QString& Value) { FAtributos = Value; }
    // Own, else the entity's (see the file comment).
    QString Caption() const;
    void SetCaption(const QString& Value);
    const QString& CadCons() const { return FCadCons; }
    void SetCadCons(const QString& Value) { FCadCons = Value; }
    TnIndexs* Indexs() const { return FIndexs.get(); }
    void SetIndexs(TnIndexs* Value);
    TStrings* Help() const { return FHelp.get(); }
    void SetHelp(TStrings* Value) { FHelp->Assign(Value); }
    bool MostrarHelp() const { return FMostrarHelp; }
    void SetMostrarHelp(bool Value) { FMostrarHelp = Value; }
    nDefEntidade_U::TnDefEntMenus* Menus() const { return FMenus.get(); }
    void SetMenus(nDefEntidade_U::TnDefEntMenus* Value) { FMenus->Assign(Value); }
    const QString& Ordem() const { return FOrdem; }
    void SetOrdem(const QString& Value) { FOrdem = Value; }
    const QString& OrdemCaption() const { return FOrdemCaption; }
    void SetOrdemCaption(const QString& Value) { FOrdemCaption = Value; }
    TStrings* Relatorios() const { return FRelatorios.get(); }
    void SetRelatorios(TStrings* Value) { FRelatorios->Assign(Value); }
    TStrings* Acoes() const { return FAcoes.get(); }
    void SetAcoes(TStrings* Value) { FAcoes->Assign(Value); }
    TnTipoForm TipoForm() const { return FTipoForm; }
    void SetTipoForm(TnTipoForm Value) { FTipoForm = Value; }
    bool PodeAlterarChave() const { return FPodeAlterarChave; }
    void SetPodeAlterarChave(bool Value) { FPodeAlterarChave = Value; }
    const QString& MasterVerificaSelecao() const { return FMasterVerificaSelecao; }
    void SetMasterVerificaSelecao(const QString& Value) { FMasterVerificaSelecao = Value; }
    const QString& VerificaSelecao() const { return FVerificaSelecao; }
    void SetVerificaSelecao(const QString& Value) { FVerificaSelecao = Value; }
    SmallInt Atividade() const { return FAtividade; }
    void SetAtividade(SmallInt Value) { FAtividade = Value; }
    // Own, else the entity's.
    QString Pacote() const;
    void SetPacote(const QString& Value);

    // The entity whose DataModules hold this item (nullptr outside one).
    TnDefEntidade* Entidade() const;
    // From another entity item: every property, Caption and Pacote as the source shows them.
    void Assign(TPersistent* Source) override;

private:
    // The entity's Caption or Pacote; empty outside an entity.
    QString DaEntidade(const QString& (TnDefEntidade::*Valor)() const) const;
    bool IsCaptionStored() const;
    bool IsPacoteStored() const;

    QString FAtributos;
    QString FCaption;
    QString FCadCons;
    std::unique_ptr<TnIndexs> FIndexs;
    std::unique_ptr<TStringList> FHelp;
    bool FMostrarHelp = true;
    std::unique_ptr<nDefEntidade_U::TnDefEntMenus> FMenus;
    QString FOrdem;
    QString FOrdemCaption;
    std::unique_ptr<TStringList> FRelatorios;
    std::unique_ptr<TStringList> FAcoes;
    TnTipoForm FTipoForm = ntfCadScrollBox;
    bool FPodeAlterarChave = false;
    QString FMasterVerificaSelecao;
    QString FVerificaSelecao;
    SmallInt FAtividade = 0;
    QString FPacote;
};

// The data modules of an entity (the entity is the owner).
class TnDefEntidades : public TnDefColecao<TnDefEntidadeItem> {
    TARNEX_CLASS(TnDefEntidades, TnDefColecao<TnDefEntidadeItem>)
public:
    using TnDefColecao::TnDefColecao;
};

// An entity: its caption, its package and the definitions of its data modules.
class TnDefEntidade : public TComponent {
    TARNEX_CLASS(TnDefEntidade, TComponent)
public:
    explicit TnDefEntidade(TComponent* AOwner = nullptr);
    ~TnDefEntidade() override;

    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& Value) { FCaption = Value; }
    const QString& Pacote() const { return FPacote; }
    void SetPacote(const QString& Value) { FPacote = Value; }
    TnDefEntidades* DataModules() const { return FDataModules.get(); }
    void SetDataModules(TnDefEntidades* Value) { FDataModules->Assign(Value); }

private:
    QString FCaption;
    QString FPacote;
    std::unique_ptr<TnDefEntidades> FDataModules;
};
