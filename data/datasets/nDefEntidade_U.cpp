/*
 * Publishes, copies and resolves the inherited values of a three-level definition: an entity owns
 * items, and an item owns menu entries. Nothing inherited is cached: a getter climbs through the
 * collection's owner at each call, so a change in the entity shows at once in items and entries
 * without a value of their own. Herdado, Proprio and Gravado hold the read, write and streaming
 * rules, and the Caption and Pacote methods differ just in the owner value they pass.
 */
#include "data/datasets/nDefEntidade_U.h"

#include "data/datasets/nClientDataSet_U/ClientDataSet.h"

namespace {
[[maybe_unused]] const bool ClassRegistered = (RegisterClass(TnDefEntidade::StaticClass()), true);

// An inherited value: the own one when set, else what the owner gives.
QString Herdado(const QString& Proprio, const QString& DoDono) {
    // Empty means "not set", so a blank text cannot override the owner's: with the owner at
    // "Clientes", an empty own value reads as "Clientes".
    return Proprio.isEmpty() ? DoDono : Proprio;
}
// The own value kept when Value is written: none when it equals the owner's.
QString Proprio(const QString& Value, const QString& DoDono) {
    // Writing "Clientes" under an owner that shows "Clientes" stores nothing, so if the owner
    // later changes to "Pessoas", the reader sees "Pessoas" too.
    return Value == DoDono ? QString() : Value;
}
// An own value is streamed only when it differs from the owner's.
bool Gravado(const QString& Proprio, const QString& DoDono) {
    // The second test matters when the owner changes after the write: an own "Clientes" stored
    // under "Pessoas" stays in the field once the owner becomes "Clientes", but is then not
    // streamed.
    return !Proprio.isEmpty() && Proprio != DoDono;
}
}  // namespace

// --- Menu entries -------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnDefEntMenuItemBase) {
    P.String("Caption", &TnDefEntMenuItemBase::Caption, &TnDefEntMenuItemBase::SetCaption)
        .Stored(&TnDefEntMenuItemBase::IsCaptionStored);
    P.String("Category", &TnDefEntMenuItemBase::Category, &TnDefEntMenuItemBase::SetCategory);
    P.Integer("Index", &TnDefEntMenuItemBase::Index, &TnDefEntMenuItemBase::SetIndex);
    P.String("ShortCutStr", &TnDefEntMenuItemBase::ShortCutStr, &TnDefEntMenuItemBase::SetShortCutStr);
    P.String("Modulo", &TnDefEntMenuItemBase::Modulo, &TnDefEntMenuItemBase::SetModulo);
    P.Integer("ImageIndex", &TnDefEntMenuItemBase::ImageIndex, &TnDefEntMenuItemBase::SetImageIndex);
    P.Boolean("Separador", &TnDefEntMenuItemBase::Separador, &TnDefEntMenuItemBase::SetSeparador);
    // The declared defaults of these flags match the field initializers in the class; change both
    // together, so that a value left out of a stream reads back the same.
    P.Boolean("CriarMenu", &TnDefEntMenuItemBase::CriarMenu, &TnDefEntMenuItemBase::SetCriarMenu)
        .Default(true);
    P.Boolean("CriarHTTP", &TnDefEntMenuItemBase::CriarHTTP, &TnDefEntMenuItemBase::SetCriarHTTP)
        .Default(false);
    P.Boolean("ControlaDireito", &TnDefEntMenuItemBase::ControlaDireito,
              &TnDefEntMenuItemBase::SetControlaDireito)
        .Default(true);
    P.String("DadoAdicional", &TnDefEntMenuItemBase::DadoAdicional, &TnDefEntMenuItemBase::SetDadoAdicional);
}

void TnDefEntMenuItemBase::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TnDefEntMenuItemBase*>(Source);
    if (S == nullptr) {
        // A source that is not a menu entry, or is null, gets just the base class's handling; the
        // fields of this class stay as they are.
        TNamedItem::Assign(Source);
        return;
    }
    TNamedItem::Assign(Source);
    // Both calls are virtual: the source gives the caption it shows, inherited or not, and the
    // target stores it by its own rule. An entry showing "Clientes" copied under an item named
    // "Clientes" keeps no own caption; under "Pedidos" it stores "Clientes".
    SetCaption(S->Caption());
    FCategory = S->FCategory;
    FIndex = S->FIndex;
    FShortCut = S->FShortCut;
    FModulo = S->FModulo;
    FImageIndex = S->FImageIndex;
    FSeparador = S->FSeparador;
    FCriarMenu = S->FCriarMenu;
    FCriarHTTP = S->FCriarHTTP;
    FControlaDireito = S->FControlaDireito;
    FDadoAdicional = S->FDadoAdicional;
}

namespace nDefEntidade_U {

TARNEX_IMPLEMENT_CLASS(TnDefEntMenuItem) {}

// Item->Caption() applies inheritance again, so an entry without a caption under an item without
// one ends up with the entity's.
QString TnDefEntMenuItem::InheritedCaption() const {
    const auto* Item =
        dynamic_cast<const TnDefEntidadeItem*>(Collection() != nullptr ? Collection()->GetOwner() : nullptr);
    return Item != nullptr ? Item->Caption() : QString();
}

QString TnDefEntMenuItem::Caption() const {
    return Herdado(FCaption, InheritedCaption());
}

void TnDefEntMenuItem::SetCaption(const QString& Value) {
    FCaption = Proprio(Value, InheritedCaption());
}

bool TnDefEntMenuItem::IsCaptionStored() const {
    return Gravado(FCaption, InheritedCaption());
}

TARNEX_IMPLEMENT_CLASS(TnDefEntMenus) {}

}  // namespace nDefEntidade_U

// --- Entity items -------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnDefEntidadeItem) {
    P.String("Atributos", &TnDefEntidadeItem::Atributos, &TnDefEntidadeItem::SetAtributos);
    P.String("Caption", &TnDefEntidadeItem::Caption, &TnDefEntidadeItem::SetCaption)
        .Stored(&TnDefEntidadeItem::IsCaptionStored);
    P.String("CadCons", &TnDefEntidadeItem::CadCons, &TnDefEntidadeItem::SetCadCons);
    P.Collection("Indexs", &TnDefEntidadeItem::Indexs, &TnDefEntidadeItem::SetIndexs);
    P.Strings("Help", &TnDefEntidadeItem::Help, &TnDefEntidadeItem::SetHelp);
    P.Boolean("MostrarHelp", &TnDefEntidadeItem::MostrarHelp, &TnDefEntidadeItem::SetMostrarHelp)
        .Default(true);
    P.Collection("Menus", &TnDefEntidadeItem::Menus, &TnDefEntidadeItem::SetMenus);
    P.String("Ordem", &TnDefEntidadeItem::Ordem, &TnDefEntidadeItem::SetOrdem);
    P.String("OrdemCaption", &TnDefEntidadeItem::OrdemCaption, &TnDefEntidadeItem::SetOrdemCaption);
    P.Strings("Relatorios", &TnDefEntidadeItem::Relatorios, &TnDefEntidadeItem::SetRelatorios);
    P.Strings("Acoes", &TnDefEntidadeItem::Acoes, &TnDefEntidadeItem::SetAcoes);
    P.Enum("TipoForm", &TnDefEntidadeItem::TipoForm, &TnDefEntidadeItem::SetTipoForm)
        .Default(ntfCadScrollBox);
    P.Boolean("PodeAlterarChave", &TnDefEntidadeItem::PodeAlterarChave,
              &TnDefEntidadeItem::SetPodeAlterarChave)
        .Default(false);
    P.String("MasterVerificaSelecao", &TnDefEntidadeItem::MasterVerificaSelecao,
             &TnDefEntidadeItem::SetMasterVerificaSelecao);
    P.String("VerificaSelecao", &TnDefEntidadeItem::VerificaSelecao, &TnDefEntidadeItem::SetVerificaSelecao);
    P.Integer("Atividade", &TnDefEntidadeItem::Atividade, &TnDefEntidadeItem::SetAtividade);
    P.String("Pacote", &TnDefEntidadeItem::Pacote, &TnDefEntidadeItem::SetPacote)
        .Stored(&TnDefEntidadeItem::IsPacoteStored);
}

// The menus take this item as owner because InheritedCaption finds the item through the
// collection's GetOwner(); with another owner the entries would inherit an empty caption.
TnDefEntidadeItem::TnDefEntidadeItem(TCollection* Collection)
    : TNamedItem(Collection),
      FIndexs(std::make_unique<TnIndexs>(nullptr)),
      FHelp(std::make_unique<TStringList>()),
      FMenus(std::make_unique<nDefEntidade_U::TnDefEntMenus>(this)),
      FRelatorios(std::make_unique<TStringList>()),
      FAcoes(std::make_unique<TStringList>()) {}

// Defined here because the header only forward-declares TnIndexs, and unique_ptr needs the
// complete type to delete it.
TnDefEntidadeItem::~TnDefEntidadeItem() = default;

TnDefEntidade* TnDefEntidadeItem::Entidade() const {
    return Collection() != nullptr ? dynamic_cast<TnDefEntidade*>(Collection()->GetOwner()) : nullptr;
}

// Takes the entity's getter as a member pointer, so Caption and Pacote share one null check. It
// returns by value, since without an entity there is no string to refer to.
QString TnDefEntidadeItem::DaEntidade(const QString& (TnDefEntidade::*Valor)() const) const {
    const TnDefEntidade* Dono = Entidade();
    return Dono != nullptr ? (Dono->*Valor)() : QString();
}

QString TnDefEntidadeItem::Caption() const {
    return Herdado(FCaption, DaEntidade(&TnDefEntidade::Caption));
}

void TnDefEntidadeItem::SetCaption(const QString& Value) {
    FCaption = Proprio(Value, DaEntidade(&TnDefEntidade::Caption));
}

bool TnDefEntidadeItem::IsCaptionStored() const {
    return Gravado(FCaption, DaEntidade(&TnDefEntidade::Caption));
}

QString TnDefEntidadeItem::Pacote() const {
    return Herdado(FPacote, DaEntidade(&TnDefEntidade::Pacote));
}

void TnDefEntidadeItem::SetPacote(const QString& Value) {
    FPacote = Proprio(Value, DaEntidade(&TnDefEntidade::Pacote));
}

bool TnDefEntidadeItem::IsPacoteStored() const {
    return Gravado(FPacote, DaEntidade(&TnDefEntidade::Pacote));
}

void TnDefEntidadeItem::SetIndexs(TnIndexs* Value) {
    FIndexs->Assign(Value);
}

void TnDefEntidadeItem::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TnDefEntidadeItem*>(Source);
    if (S == nullptr) {
        TNamedItem::Assign(Source);
        return;
    }
    TNamedItem::Assign(Source);
    FAtributos = S->FAtributos;
    // Must come before the menus are copied: their entries compare captions with this item's. If
    // it ran later, an entry that merely inherited "Clientes" in the source could be compared with
    // the old caption here and store "Clientes" as its own.
    SetCaption(S->Caption());
    FCadCons = S->FCadCons;
    FIndexs->Assign(S->FIndexs.get());
    FHelp->Assign(S->FHelp.get());
    FMostrarHelp = S->FMostrarHelp;
    FMenus->Assign(S->FMenus.get());
    FOrdem = S->FOrdem;
    FOrdemCaption = S->FOrdemCaption;
    FRelatorios->Assign(S->FRelatorios.get());
    FAcoes->Assign(S->FAcoes.get());
    FTipoForm = S->FTipoForm;
    FPodeAlterarChave = S->FPodeAlterarChave;
    FMasterVerificaSelecao = S->FMasterVerificaSelecao;
    FVerificaSelecao = S->FVerificaSelecao;
    FAtividade = S->FAtividade;
    // Goes through the setter, like Caption, so a package equal to this item's entity's is left
    // inherited. Copying FPacote directly would lose a value the source only inherits from a
    // different entity.
    SetPacote(S->Pacote());
}

TARNEX_IMPLEMENT_CLASS(TnDefEntidades) {}

// --- Entities -----------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnDefEntidade) {
    P.String("Caption", &TnDefEntidade::Caption, &TnDefEntidade::SetCaption);
    P.String("Pacote", &TnDefEntidade::Pacote, &TnDefEntidade::SetPacote);
    P.Collection("DataModules", &TnDefEntidade::DataModules, &TnDefEntidade::SetDataModules);
}

// Passing this as the collection's owner is what lets TnDefEntidadeItem::Entidade() find the
// entity from an item.
TnDefEntidade::TnDefEntidade(TComponent* AOwner)
    : TComponent(AOwner), FDataModules(std::make_unique<TnDefEntidades>(this)) {}

TnDefEntidade::~TnDefEntidade() = default;
