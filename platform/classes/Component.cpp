/*
 * Implements persistence, ownership and collections on plain vectors of raw pointers. A component
 * changes owner through InsertComponent and RemoveComponent, which pair the list change with a
 * Notification that spreads down the owned tree; references across owners rely on mutual
 * free-notification lists instead. Destruction depends on order: flags first, then partners, then
 * owned components, then the owner's list. Collection items enter and leave their collection
 * through InsertItem and RemoveItem, called from their own constructor and destructor, and changes
 * end in Update unless an update count holds them back. Assignment is double dispatch, from Assign
 * on the target to AssignTo on the source.
 */
#include "platform/classes/Component.h"

#include <algorithm>

#include "platform/classes/Filer.h"
#include "platform/classes/StringList.h"

namespace rtl {
void ListIndexError(int Index) {
    throw EListError(QStringLiteral("Índice da lista fora dos limites (%1)").arg(Index));
}
}  // namespace rtl

namespace {
[[noreturn]] void RaiseIndexError(int Index) {
    rtl::ListIndexError(Index);
}

QString NameOfClass(const TObject* Object) {
    return Object == nullptr ? QStringLiteral("nil") : QString::fromUtf8(Object->ClassName());
}

[[noreturn]] void RaiseAssignError(const TObject* Source, const TObject* Dest) {
    throw EConvertError(
        QStringLiteral("Não é possível atribuir %1 a %2").arg(NameOfClass(Source), NameOfClass(Dest)));
}

// The underscore counts as a letter here, so it may also start an identifier.
bool IsAsciiLetter(char16_t C) {
    return (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z') || C == u'_';
}

// ASCII only: "Edit1" and "_a" pass, while "1Edit", an accented letter or a dot is refused.
bool IsValidIdent(const QString& Ident) {
    if (Ident.isEmpty() || !IsAsciiLetter(Ident.at(0).unicode())) {
        return false;
    }
    return std::all_of(Ident.begin(), Ident.end(), [](QChar C) {
        return IsAsciiLetter(C.unicode()) || (C.unicode() >= u'0' && C.unicode() <= u'9');
    });
}

// Searches from the back because destruction runs last first, so the item is usually found at
// once. A reverse iterator's base() points one past its element, hence the std::next: for {a, b,
// c} and c, It.base() is end() while std::next(It).base() is c. An item that is not in the list
// changes nothing.
template <class T>
void EraseLast(std::vector<T*>& List, const T* Item) {
    const auto It = std::find(List.rbegin(), List.rend(), Item);
    if (It != List.rend()) {
        List.erase(std::next(It).base());
    }
}
}  // namespace

namespace rtl::detail {
// A null Source is let through on purpose, so that the target's own Assign decides what null
// means. A null or non-persistent Dest, or a non-null Source that is not persistent, raises the
// assign error here.
void AssignObject(TObject* Dest, TObject* Source) {
    auto* PersistentDest = dynamic_cast<TPersistent*>(Dest);
    auto* PersistentSource = dynamic_cast<TPersistent*>(Source);
    if (PersistentDest == nullptr || (Source != nullptr && PersistentSource == nullptr)) {
        RaiseAssignError(Source, Dest);
    }
    PersistentDest->Assign(PersistentSource);
}
}  // namespace rtl::detail

// --- TPersistent --------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TPersistent) {}

void TPersistent::Assign(TPersistent* Source) {
    if (Source == nullptr) {
        AssignError(nullptr);
    }
    // Source is not null here, since AssignError does not return. If Source has no AssignTo of its
    // own, the default calls back Dest->AssignError(this), so the message still names source and
    // target in the right order.
    Source->AssignTo(this);
}

void TPersistent::AssignTo(TPersistent* Dest) {
    Dest->AssignError(this);
}

void TPersistent::AssignError(const TPersistent* Source) const {
    RaiseAssignError(Source, this);
}

void TPersistent::DefineProperties(TFiler*) {}

TPersistent* TPersistent::GetOwner() const {
    return nullptr;
}

// Recurses up the GetOwner chain. An owner with an empty path, such as an unnamed component, adds
// nothing, not even the dot.
QString TPersistent::GetNamePath() const {
    QString Result = QString::fromUtf8(ClassName());
    if (const TPersistent* Owner = GetOwner()) {
        const QString OwnerPath = Owner->GetNamePath();
        if (!OwnerPath.isEmpty()) {
            Result = OwnerPath + u'.' + Result;
        }
    }
    return Result;
}

// --- TComponent ---------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TComponent) {
    P.String("Name", &TComponent::Name, &TComponent::SetName).Stored(false);
    P.Int64("Tag", &TComponent::Tag, &TComponent::SetTag).Default(0);
}

// Insertion happens before the derived constructors run, so the owner's opInsert handlers see a
// bare TComponent whose name is still empty. They may keep the pointer but not use derived
// members.
TComponent::TComponent(TComponent* AOwner) {
    if (AOwner != nullptr) {
        AOwner->InsertComponent(this);
    }
}

TComponent::~TComponent() {
    // The whole owned tree is flagged before anything is told or freed, so handlers can test
    // csDestroying. By now the derived destructors have run: partners and the owner may compare
    // the pointer they receive, but a cast to the derived class fails. When DestroyComponents does
    // the deleting, FOwner is already null and the last step is skipped.
    Destroying();
    RemoveFreeNotifications();
    DestroyComponents();
    if (FOwner != nullptr) {
        FOwner->RemoveComponent(this);
    }
}

void TComponent::SetState(TComponentStateItem Item, bool Value) {
    if (Value) {
        FComponentState.Include(Item);
    } else {
        FComponentState.Exclude(Item);
    }
}

void TComponent::SetAncestor(bool Value) {
    SetState(csAncestor, Value);
    for (TComponent* C : FComponents) {
        C->SetAncestor(Value);
    }
}

void TComponent::SetDesigning(bool Value, bool SetChildren) {
    SetState(csDesigning, Value);
    if (SetChildren) {
        for (TComponent* C : FComponents) {
            C->SetDesigning(Value, true);
        }
    }
}

void TComponent::SetName(const QString& NewName) {
    if (FName == NewName) {
        return;
    }
    if (!NewName.isEmpty() && !IsValidIdent(NewName)) {
        throw EComponentError(QStringLiteral("'%1' não é um nome de componente válido").arg(NewName));
    }
    if (FOwner != nullptr) {
        // The owner does the check because it holds the siblings. Without an owner the call still
        // goes through the virtual method, with a null component, which the default accepts.
        FOwner->ValidateRename(this, FName, NewName);
    } else {
        ValidateRename(nullptr, FName, NewName);
    }
    ChangeName(NewName);
}

void TComponent::ChangeName(const QString& NewName) {
    FName = NewName;
}

void TComponent::ValidateRename(TComponent* AComponent, const QString& CurName,
                                const QString& NewName) const {
    // A change of case only, "edit1" to "Edit1", passes without a search. InsertComponent passes
    // an empty CurName so that this shortcut does not skip the check for a named newcomer.
    if (AComponent == nullptr || NewName.isEmpty() || rtl::detail::TAsciiCaseEqual()(CurName, NewName)) {
        return;
    }
    const TComponent* Found = FindComponent(NewName);
    if (Found != nullptr && Found != AComponent) {
        throw EComponentError(QStringLiteral("Já existe um componente com o nome %1").arg(NewName));
    }
}

TComponent* TComponent::Components(int Index) const {
    if (Index < 0 || Index >= ComponentCount()) {
        RaiseIndexError(Index);
    }
    return FComponents[static_cast<std::size_t>(Index)];
}

int TComponent::ComponentIndex() const {
    if (FOwner == nullptr) {
        return -1;
    }
    const auto& List = FOwner->FComponents;
    return static_cast<int>(std::find(List.begin(), List.end(), this) - List.begin());
}

void TComponent::SetComponentIndex(int Value) {
    if (FOwner == nullptr) {
        return;
    }
    auto& List = FOwner->FComponents;
    const int Current = ComponentIndex();
    // The list holds at least this component, so the upper bound is never below zero. With three
    // components, 9 becomes 2 and -4 becomes 0.
    const int Target = std::clamp(Value, 0, static_cast<int>(List.size()) - 1);
    if (Current == Target) {
        return;
    }
    // Target is the position after the removal, so it needs no adjustment: moving a to 2 in {a, b,
    // c, d} gives {b, c, a, d}.
    List.erase(List.begin() + Current);
    List.insert(List.begin() + Target, this);
}

TComponent* TComponent::FindComponent(const QString& AName) const {
    if (AName.isEmpty()) {
        return nullptr;
    }
    const rtl::detail::TAsciiCaseEqual Equal;
    for (TComponent* C : FComponents) {
        if (Equal(C->FName, AName)) {
            return C;
        }
    }
    return nullptr;
}

void TComponent::InsertComponent(TComponent* AComponent) {
    if (AComponent == nullptr || AComponent->FOwner == this) {
        return;
    }
    // Walks up the owners to refuse a cycle: if A owns B, B.InsertComponent(A) visits B, then A,
    // and throws. In a cycle each component would try to free the other.
    for (const TComponent* C = this; C != nullptr; C = C->FOwner) {
        if (C == AComponent) {
            throw EComponentError(QStringLiteral("Um componente não pode pertencer a si mesmo"));
        }
    }
    // Checked before the old owner lets go, so a name clash leaves the component where it was.
    ValidateRename(AComponent, QString(), AComponent->FName);
    if (AComponent->FOwner != nullptr) {
        AComponent->FOwner->RemoveComponent(AComponent);
    }
    Insert(AComponent);
    Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
    if (AComponent == nullptr || AComponent->FOwner != this) {
        return;
    }
    // Notifies while the component is still in the list, so its siblings, and the component
    // itself, hear of the removal.
    Notification(AComponent, opRemove);
    Remove(AComponent);
}

void TComponent::Insert(TComponent* AComponent) {
    FComponents.push_back(AComponent);
    AComponent->FOwner = this;
}

void TComponent::Remove(TComponent* AComponent) {
    EraseLast(FComponents, AComponent);
    AComponent->FOwner = nullptr;
}

// The component leaves the list before it is deleted, so its destructor finds no owner to call
// back. The flagged path notifies while the object is still whole. Reading back() afresh on each
// pass allows a destructor to free siblings.
void TComponent::DestroyComponents() {
    while (!FComponents.empty()) {
        TComponent* Instance = FComponents.back();
        // Only components that asked for notifications make their siblings hear of them.
        if (Instance->FComponentState.Contains(csFreeNotification)) {
            RemoveComponent(Instance);
        } else {
            Remove(Instance);
        }
        delete Instance;
    }
}

void TComponent::Destroying() {
    // Ends the descent at a subtree already flagged, as when an owned component's destructor calls
    // this again after its owner did.
    if (FComponentState.Contains(csDestroying)) {
        return;
    }
    FComponentState.Include(csDestroying);
    for (TComponent* C : FComponents) {
        C->Destroying();
    }
}

void TComponent::FreeNotification(TComponent* AComponent) {
    if (AComponent == nullptr || AComponent == this) {
        return;
    }
    // With different owners the link is mutual, and the list search ends the recursion: A lists B
    // and calls B, B lists A and calls A, which finds B and stops. With a shared owner only the
    // flag is set on this component, which is what makes DestroyComponents announce its removal.
    if (FOwner == nullptr || AComponent->FOwner != FOwner) {
        if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end()) {
            FFreeNotifies.push_back(AComponent);
            AComponent->FreeNotification(this);
        }
    }
    FComponentState.Include(csFreeNotification);
}

// Clears both lists but leaves csFreeNotification set: siblings under the same owner have no list
// entry, so nothing here could tell whether one still needs the flag.
void TComponent::RemoveFreeNotification(TComponent* AComponent) {
    if (AComponent == nullptr) {
        return;
    }
    RemoveNotification(AComponent);
    AComponent->RemoveNotification(this);
}

void TComponent::RemoveNotification(TComponent* AComponent) {
    EraseLast(FFreeNotifies, AComponent);
}

void TComponent::RemoveFreeNotifications() {
    while (!FFreeNotifies.empty()) {
        TComponent* Partner = FFreeNotifies.back();
        // Both ends of the link are dropped before the handler runs, so it cannot come back to
        // this entry. The loop reads the list again each time because a handler may free or unlink
        // other partners.
        FFreeNotifies.pop_back();
        Partner->RemoveNotification(this);
        Partner->Notification(this, opRemove);
    }
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
    if (Operation == opRemove && AComponent != nullptr) {
        RemoveFreeNotification(AComponent);
    }
    // Handlers may free components: re-clamp the index after each call.
    int I = ComponentCount() - 1;
    while (I >= 0) {
        FComponents[static_cast<std::size_t>(I)]->Notification(AComponent, Operation);
        --I;
        I = std::min(I, ComponentCount() - 1);
    }
}

void TComponent::Loaded() {
    FComponentState.Exclude(csLoading);
}

void TComponent::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
    // Below the root nothing is reported by default; a class that holds children must override
    // this.
    if (Root != this) {
        return;
    }
    // A copy: Proc may reorder the owned components.
    const std::vector<TComponent*> Owned = FComponents;
    // The copy guards against reordering only; Proc must not free owned components, as their
    // pointers would stay in it.
    for (TComponent* C : Owned) {
        if (!C->HasParent()) {
            Proc(C);
        }
    }
}

TComponent* TComponent::GetChildOwner() {
    return nullptr;
}

TComponent* TComponent::GetChildParent() {
    return this;
}

// Order counts among all the owned components, not just those with the same parent, and is clamped
// by SetComponentIndex.
void TComponent::SetChildOrder(TComponent* Child, int Order) {
    if (Child != nullptr && Child->FOwner == this) {
        Child->SetComponentIndex(Order);
    }
}

bool TComponent::HasParent() const {
    return false;
}

TComponent* TComponent::GetParentComponent() const {
    return nullptr;
}

void TComponent::SetParentComponent(TComponent*) {}

// --- TCollectionItem ----------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TCollectionItem) {}

TCollectionItem::TCollectionItem(TCollection* Collection) {
    // The derived constructors have not run yet, so the item class is not checked here.
    if (Collection != nullptr) {
        Collection->InsertItem(this);
    }
}

TCollectionItem::~TCollectionItem() {
    // The derived part is already gone when cnExtracting arrives from here. Code that needs the
    // whole item must use cnDeleting, which Delete sends first and Clear does not.
    if (FCollection != nullptr) {
        FCollection->RemoveItem(this);
    }
}

void TCollectionItem::SetCollection(TCollection* Value) {
    if (FCollection == Value) {
        return;
    }
    // Tested before the item leaves its old collection, so a refused move changes nothing. An
    // accepted move gives the item a new ID from the new collection.
    if (Value != nullptr && !InheritsFrom(Value->ItemClass())) {
        throw EListError(QStringLiteral("Valor de propriedade inválido"));
    }
    if (FCollection != nullptr) {
        FCollection->RemoveItem(this);
    }
    if (Value != nullptr) {
        Value->InsertItem(this);
    }
}

int TCollectionItem::Index() const {
    if (FCollection == nullptr) {
        return -1;
    }
    const auto& List = FCollection->FItems;
    return static_cast<int>(std::find(List.begin(), List.end(), this) - List.begin());
}

// Unlike a component's index, an out-of-range value raises instead of being clamped. An item
// without a collection ignores the call.
void TCollectionItem::SetIndex(int Value) {
    const int Current = Index();
    if (Current < 0 || Current == Value) {
        return;
    }
    auto& List = FCollection->FItems;
    if (Value < 0 || Value >= static_cast<int>(List.size())) {
        RaiseIndexError(Value);
    }
    List.erase(List.begin() + Current);
    List.insert(List.begin() + Value, this);
    // Moving one item shifts the index of others, so the whole collection is reported.
    Changed(true);
}

QString TCollectionItem::DisplayName() const {
    return QString::fromUtf8(ClassName());
}

void TCollectionItem::SetDisplayName(const QString&) {
    Changed(false);
}

TPersistent* TCollectionItem::GetOwner() const {
    return FCollection;
}

QString TCollectionItem::GetNamePath() const {
    if (FCollection == nullptr) {
        return QString::fromUtf8(ClassName());
    }
    return QStringLiteral("%1[%2]").arg(FCollection->GetNamePath()).arg(Index());
}

void TCollectionItem::Changed(bool AllItems) {
    if (FCollection != nullptr && FCollection->FUpdateCount == 0) {
        FCollection->Update(AllItems ? nullptr : this);
    }
}

// --- TCollection --------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TCollection) {}

TCollection::TCollection(TClass ItemClass) : FItemClass(ItemClass) {
    if (ItemClass == nullptr || !ItemClass->InheritsFrom(TCollectionItem::StaticClass())) {
        throw EInvalidArgument(QStringLiteral("Classe de item de coleção inválida"));
    }
}

TCollection::~TCollection() {
    // Keeps the count above zero through Clear's own pair (1, 2, 1), so no Update is sent during
    // destruction.
    FUpdateCount = 1;
    Clear();
}

TCollectionItem* TCollection::Items(int Index) const {
    if (Index < 0 || Index >= Count()) {
        RaiseIndexError(Index);
    }
    return FItems[static_cast<std::size_t>(Index)];
}

TCollectionItem* TCollection::Add() {
    // The new item appends itself through the TCollectionItem constructor, so it must not be added
    // again here.
    return FItemClass->CreateItem(this);
}

TCollectionItem* TCollection::Insert(int Index) {
    // Index may equal Count, which appends. The check comes before Add so that a bad index leaves
    // no stray item behind.
    if (Index < 0 || Index > Count()) {
        RaiseIndexError(Index);
    }
    TCollectionItem* Item = Add();
    Item->SetIndex(Index);
    return Item;
}

void TCollection::Delete(int Index) {
    TCollectionItem* Item = Items(Index);
    Notify(Item, cnDeleting);
    delete Item;
}

void TCollection::Clear() {
    if (FItems.empty()) {
        return;
    }
    BeginUpdate();
    // Each delete shortens the list through RemoveItem, which is what ends the loop. The
    // surrounding update pair folds the changes into one Update; an already empty collection sends
    // none.
    while (!FItems.empty()) {
        delete FItems.back();
    }
    EndUpdate();
}

TCollectionItem* TCollection::FindItemID(int ID) const {
    for (TCollectionItem* Item : FItems) {
        if (Item->FID == ID) {
            return Item;
        }
    }
    return nullptr;
}

void TCollection::BeginUpdate() {
    ++FUpdateCount;
}

void TCollection::EndUpdate() {
    // A surplus EndUpdate is ignored rather than taking the count below zero.
    if (FUpdateCount > 0 && --FUpdateCount == 0) {
        Changed();
    }
}

void TCollection::Assign(TPersistent* Source) {
    auto* Other = dynamic_cast<TCollection*>(Source);
    // Also taken for a null Source, which the inherited Assign turns into the assign error.
    if (Other == nullptr) {
        inherited::Assign(Source);
        return;
    }
    // Without this, Clear would empty the source before it is copied.
    if (Other == this) {
        return;
    }
    BeginUpdate();
    try {
        Clear();
        for (TCollectionItem* Item : Other->FItems) {
            Add()->Assign(Item);
        }
    } catch (...) {
        // Balances BeginUpdate, or the collection would stay silent for good. Items added before
        // the failure remain.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

QString TCollection::PropName() const {
    const TPersistent* Owner = GetOwner();
    if (Owner == nullptr) {
        return QString();
    }
    for (const TPropInfo* Prop : Owner->ClassType()->Properties()) {
        if (Prop->Kind == tkClass && !Prop->IsReference && Prop->GetObject(Owner) == this) {
            return Prop->Name;
        }
    }
    return QString();
}

// For a component named Grid publishing this as Columns the path is "Grid.Columns", and its third
// item's is "Grid.Columns[2]". An unnamed owner has an empty path, which falls back to the class
// name.
QString TCollection::GetNamePath() const {
    const QString Own = QString::fromUtf8(ClassName());
    const TPersistent* Owner = GetOwner();
    if (Owner == nullptr) {
        return Own;
    }
    const QString OwnerPath = Owner->GetNamePath();
    const QString Prop = PropName();
    if (OwnerPath.isEmpty() || Prop.isEmpty()) {
        return Own;
    }
    return OwnerPath + u'.' + Prop;
}

void TCollection::Update(TCollectionItem*) {}

void TCollection::Notify(TCollectionItem*, TCollectionNotification) {}

void TCollection::Changed() {
    if (FUpdateCount == 0) {
        Update(nullptr);
    }
}

void TCollection::InsertItem(TCollectionItem* Item) {
    FItems.push_back(Item);
    // The collection and ID are set before Notify, so a cnAdded handler can already use Index and
    // ID.
    Item->FCollection = this;
    Item->FID = FNextID++;
    Notify(Item, cnAdded);
    Changed();
}

void TCollection::RemoveItem(TCollectionItem* Item) {
    // Sent while the item is still listed, so a handler can read its index; Changed follows once
    // it is gone.
    Notify(Item, cnExtracting);
    EraseLast(FItems, Item);
    Item->FCollection = nullptr;
    Changed();
}

// --- TOwnedCollection ---------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TOwnedCollection) {}

TOwnedCollection::TOwnedCollection(TPersistent* AOwner, TClass ItemClass)
    : TCollection(ItemClass), FOwner(AOwner) {}

// --- Design position ----------------------------------------------------------------------------------

void TComponent::DefineProperties(TFiler* Filer) {
    inherited::DefineProperties(Filer);
    const auto* Ancestor = dynamic_cast<const TComponent*>(Filer->Ancestor());
    // Unsigned, so that the shift for the high half brings in no sign bits. Left 40 and Top 24 are
    // held as 24 * 65536 + 40 = 1572904. A left of -8 is written as 65528, and the mask in SetHalf
    // restores the same 16 bits on reading without touching the other half.
    const quint32 Info = static_cast<quint32>(FDesignInfo);
    const quint32 AncestorInfo = Ancestor != nullptr ? static_cast<quint32>(Ancestor->FDesignInfo) : 0;
    const auto SetHalf = [this](int Shift, Integer Value) {
        const quint32 Mask = quint32(0xFFFF) << Shift;
        FDesignInfo = static_cast<Integer>((static_cast<quint32>(FDesignInfo) & ~Mask) |
                                           ((static_cast<quint32>(Value) & 0xFFFF) << Shift));
    };
    Filer->DefineProperty(
        QStringLiteral("Left"), [SetHalf](TReader& Reader) { SetHalf(0, Reader.ReadInteger()); },
        [Info](TWriter& Writer) { Writer.WriteInteger(Info & 0xFFFF); }, (Info & 0xFFFF) != (AncestorInfo & 0xFFFF));
    Filer->DefineProperty(
        QStringLiteral("Top"), [SetHalf](TReader& Reader) { SetHalf(16, Reader.ReadInteger()); },
        [Info](TWriter& Writer) { Writer.WriteInteger(Info >> 16); }, (Info >> 16) != (AncestorInfo >> 16));
}

// --- TNamedItem ---------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TNamedItem) {
    P.String("Name", &TNamedItem::Name, &TNamedItem::SetName);
}

void TNamedItem::SetName(const QString& Value) {
    if (FName != Value) {
        FName = Value;
        Changed(false);
    }
}

QString TNamedItem::DisplayName() const {
    return FName.isEmpty() ? TCollectionItem::DisplayName() : FName;
}

void TNamedItem::Assign(TPersistent* Source) {
    if (auto* Item = dynamic_cast<TNamedItem*>(Source)) {
        // Goes through SetName, so the collection is told only when the name differs.
        SetName(Item->FName);
        return;
    }
    TCollectionItem::Assign(Source);
}
