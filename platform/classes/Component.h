#pragma once
// TPersistent, TComponent and collections: ownership, names, free notifications and the
// hooks that component streaming calls.
//
// Ownership: a component created with an owner is freed by it, last created first. Deleting an
// owned component directly removes it from its owner first. FreeNotification links two
// components so that each hears Notification(other, opRemove) before the other goes; the link
// is dropped both ways when either side goes. Components that share an owner need no link:
// their owner's Notification reaches all of them.
#include <QtCore/qnamespace.h>

#include <QString>
#include <functional>
#include <vector>

#include "platform/classes/Object.h"
#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

class TFiler;

TARNEX_DECLARE_EXCEPTION(EComponentError, Exception)

class TPersistent : public TObject {
    TARNEX_CLASS(TPersistent, TObject)
public:
    TPersistent() = default;
    TPersistent(const TPersistent&) = delete;
    TPersistent& operator=(const TPersistent&) = delete;

    // Copies Source into this object: asks Source->AssignTo(this). Classes that can take a
    // source override Assign and call inherited::Assign for the others. A pair nobody supports
    // raises EConvertError "Não é possível atribuir <Source> a <Dest>" (Source "nil" for null).
    virtual void Assign(TPersistent* Source);
    // Custom stream data (defined properties); none by default.
    virtual void DefineProperties(TFiler* Filer);
    // The object this one belongs to, for name paths (nullptr: none).
    virtual TPersistent* GetOwner() const;
    // "Owner.Path.ClassName" by default.
    virtual QString GetNamePath() const;

protected:
    // Copies this object into Dest; the default raises the assign error.
    virtual void AssignTo(TPersistent* Dest);
    [[noreturn]] void AssignError(const TPersistent* Source) const;
};

enum TOperation : int { opInsert, opRemove };
// Text alignment, shared by controls and dataset fields.
TARNEX_ENUM(TAlignment, taLeftJustify, taRightJustify, taCenter)
namespace rtl {
// The Qt alignment of a text aligned so, centred vertically.
inline Qt::Alignment QtAlignment(TAlignment Value) {
    switch (Value) {
        case taRightJustify:
            return Qt::AlignRight | Qt::AlignVCenter;
        case taCenter:
            return Qt::AlignHCenter | Qt::AlignVCenter;
        default:
            return Qt::AlignLeft | Qt::AlignVCenter;
    }
}
// EListError "Índice da lista fora dos limites (%d)".
[[noreturn]] void ListIndexError(int Index);
}  // namespace rtl
TARNEX_ENUM(TComponentStateItem, csLoading, csReading, csWriting, csDestroying, csDesigning, csAncestor,
            csUpdating, csFixups, csFreeNotification, csInline, csDesignInstance)
using TComponentState = TSet<TComponentStateItem>;
using TGetChildProc = std::function<void(class TComponent* Child)>;

class TComponent : public TPersistent {
    TARNEX_CLASS(TComponent, TPersistent)
public:
    explicit TComponent(TComponent* AOwner = nullptr);
    ~TComponent() override;

    TComponent* Owner() const { return FOwner; }
    TPersistent* GetOwner() const override { return FOwner; }
    QString GetNamePath() const override { return FName; }

    const QString& Name() const { return FName; }
    // Empty, or an identifier (EComponentError "'%s' não é um nome de componente válido") not
    // used by another component of the owner, ignoring ASCII case (EComponentError "Já existe um
    // componente com o nome %s").
    virtual void SetName(const QString& NewName);
    Int64 Tag() const { return FTag; }
    void SetTag(Int64 Value) { FTag = Value; }

    // Owned components, in insertion order (ComponentIndex can move them).
    int ComponentCount() const { return static_cast<int>(FComponents.size()); }
    // EListError "Índice da lista fora dos limites (%d)" out of range.
    TComponent* Components(int Index) const;
    // Position in the owner's list (-1 without an owner); setting moves it, clamped to the list.
    int ComponentIndex() const;
    void SetComponentIndex(int Value);
    // An owned component by name, ignoring ASCII case; nullptr when none (or Name is empty).
    TComponent* FindComponent(const QString& AName) const;

    // Takes AComponent as an owned component (from its previous owner, if any): checks its name
    // against the others, then Notification(AComponent, opInsert).
    void InsertComponent(TComponent* AComponent);
    // Notification(AComponent, opRemove), then lets it go (it is not freed).
    void RemoveComponent(TComponent* AComponent);
    // Frees the owned components, last first.
    void DestroyComponents();
    // Sets csDestroying here and in the owned components.
    void Destroying();

    // Asks to hear Notification(AComponent, opRemove) when AComponent goes (and AComponent to
    // hear of this one). Between components of one owner the owner's notification does it.
    void FreeNotification(TComponent* AComponent);
    void RemoveFreeNotification(TComponent* AComponent);
    // Points Field (a reference held by this component) at Value, moving the free notification
    // from the old component to the new one. False, with nothing done, when it already is Value.
    template <class T>
    bool SetReference(T*& Field, T* Value) {
        if (Field == Value) {
            return false;
        }
        if (Field != nullptr) {
            Field->RemoveFreeNotification(this);
        }
        Field = Value;
        if (Value != nullptr) {
            Value->FreeNotification(this);
        }
        return true;
    }

    TComponentState ComponentState() const { return FComponentState; }
    // Reader and writer hooks for the state flags.
    void SetLoading(bool Value) { SetState(csLoading, Value); }
    void SetReading(bool Value) { SetState(csReading, Value); }
    void SetWriting(bool Value) { SetState(csWriting, Value); }
    void SetAncestor(bool Value);
    void SetDesigning(bool Value, bool SetChildren = true);
    void SetInline(bool Value) { SetState(csInline, Value); }
    // A component its owner makes itself (the platform's csSubComponent style): a stream record
    // of the same name and class inside the owner is read into it instead of a new one.
    bool IsSubComponent() const { return FSubComponent; }
    void SetSubComponent(bool Value) { FSubComponent = Value; }
    void Updating() { SetState(csUpdating, true); }
    void Updated() { SetState(csUpdating, false); }

    // After a stream has been read into this component: clears csLoading.
    virtual void Loaded();

    // Streaming hooks. GetChildren: the components to write inside this one; by default, when
    // this is Root, the owned components without a parent (a root writes what it owns).
    virtual void GetChildren(const TGetChildProc& Proc, TComponent* Root);
    // Owner of the children read inside this one (nullptr: the root being read).
    virtual TComponent* GetChildOwner();
    // Parent of the children read inside this one.
    virtual TComponent* GetChildParent();
    // Puts Child (owned by this) at position Order among the owned components.
    virtual void SetChildOrder(TComponent* Child, int Order);
    // Visual parent, distinct from the owner; none at this level.
    virtual bool HasParent() const;
    virtual TComponent* GetParentComponent() const;
    virtual void SetParentComponent(TComponent* Value);

    // Where a non-visual component sat on its designer: left in the low 16 bits, top in the high
    // 16 bits. DefineProperties streams them as the integer entries "Left" and "Top", each
    // written when it differs from the ancestor's (from zero without one); reading them back
    // has no other effect.
    Integer DesignInfo() const { return FDesignInfo; }
    void SetDesignInfo(Integer Value) { FDesignInfo = Value; }
    void DefineProperties(TFiler* Filer) override;

protected:
    // Called on the owner for every component inserted into or removed from it, and for free-
    // notification partners that go. Overrides clear their references to AComponent and call
    // inherited: the default drops the free-notification link on opRemove and passes the
    // notification on to the owned components.
    virtual void Notification(TComponent* AComponent, TOperation Operation);
    // Checks NewName for AComponent (owned by this) against the other owned components.
    virtual void ValidateRename(TComponent* AComponent, const QString& CurName, const QString& NewName) const;
    // Stores the new name without checks (the reader uses SetName).
    void ChangeName(const QString& NewName);

private:
    void SetState(TComponentStateItem Item, bool Value);
    void Insert(TComponent* AComponent);
    void Remove(TComponent* AComponent);
    void RemoveNotification(TComponent* AComponent);
    void RemoveFreeNotifications();

    TComponent* FOwner = nullptr;
    QString FName;
    Int64 FTag = 0;
    std::vector<TComponent*> FComponents;
    std::vector<TComponent*> FFreeNotifies;
    TComponentState FComponentState;
    Integer FDesignInfo = 0;  // see DesignInfo
    bool FSubComponent = false;
};

// --- Collections ----------------------------------------------------------------------------------------

class TCollection;

enum TCollectionNotification : int { cnAdded, cnExtracting, cnDeleting };

class TCollectionItem : public TPersistent {
    TARNEX_CLASS(TCollectionItem, TPersistent)
public:
    // Joins Collection (when not null) as its last item.
    explicit TCollectionItem(TCollection* Collection);
    // Leaves its collection.
    ~TCollectionItem() override;

    TCollection* Collection() const { return FCollection; }
    // Moves to another collection (nullptr: none).
    void SetCollection(TCollection* Value);
    // Position in the collection (-1 without one); setting moves it (EListError out of range).
    int Index() const;
    void SetIndex(int Value);
    // Unique within its collection, in creation order; never reused.
    int ID() const { return FID; }
    // The class name by default.
    virtual QString DisplayName() const;
    virtual void SetDisplayName(const QString& Value);

    TPersistent* GetOwner() const override;
    // "<collection path>[<index>]".
    QString GetNamePath() const override;

protected:
    // Tells the collection (unless it is updating): AllItems, or just this item.
    void Changed(bool AllItems);

private:
    friend class TCollection;
    TCollection* FCollection = nullptr;
    int FID = 0;
};

class TCollection : public TPersistent {
    TARNEX_CLASS(TCollection, TPersistent)
public:
    // ItemClass: TCollectionItem or a descendant with a (TCollection*) constructor.
    explicit TCollection(TClass ItemClass);
    // Frees the items, last first.
    ~TCollection() override;

    TClass ItemClass() const { return FItemClass; }
    int Count() const { return static_cast<int>(FItems.size()); }
    // EListError "Índice da lista fora dos limites (%d)" out of range.
    TCollectionItem* Items(int Index) const;
    // A new item of ItemClass at the end / at Index.
    TCollectionItem* Add();
    TCollectionItem* Insert(int Index);
    // Frees the item at Index.
    void Delete(int Index);
    // Frees all items, last first.
    void Clear();
    TCollectionItem* FindItemID(int ID) const;

    // Nested; the last EndUpdate calls Changed().
    virtual void BeginUpdate();
    virtual void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }

    // From another TCollection: clears and adds one ItemClass item per source item, assigned
    // from it.
    void Assign(TPersistent* Source) override;
    // "<owner path>.<property>" when the owner publishes this collection, else the class name.
    QString GetNamePath() const override;
    // The name of the owner's published property holding this collection (empty when none).
    QString PropName() const;

protected:
    // Item changed (nullptr: the whole collection); called when not updating.
    virtual void Update(TCollectionItem* Item);
    virtual void Notify(TCollectionItem* Item, TCollectionNotification Action);
    void Changed();

private:
    friend class TCollectionItem;
    void InsertItem(TCollectionItem* Item);
    void RemoveItem(TCollectionItem* Item);

    TClass FItemClass;
    std::vector<TCollectionItem*> FItems;
    int FNextID = 0;
    int FUpdateCount = 0;
};

// A collection that knows its owner (for name paths and streaming).
class TOwnedCollection : public TCollection {
    TARNEX_CLASS(TOwnedCollection, TCollection)
public:
    TOwnedCollection(TPersistent* AOwner, TClass ItemClass);
    TPersistent* GetOwner() const override { return FOwner; }

private:
    TPersistent* FOwner;
};

// A collection item with a published Name, first of its properties (the platform's named item of
// its data unit). Names are not checked for uniqueness.
class TNamedItem : public TCollectionItem {
    TARNEX_CLASS(TNamedItem, TCollectionItem)
public:
    explicit TNamedItem(TCollection* Collection) : TCollectionItem(Collection) {}

    const QString& Name() const { return FName; }
    void SetName(const QString& Value);
    // The name; the class name while it is empty.
    QString DisplayName() const override;
    void SetDisplayName(const QString& Value) override { SetName(Value); }
    // From another named item: the name.
    void Assign(TPersistent* Source) override;

private:
    QString FName;
};
