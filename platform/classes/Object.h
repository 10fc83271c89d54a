#pragma once
// Root of the platform's class tree, its meta-classes and the class registry.
//
// Every class declared with TARNEX_CLASS (platform/classes/TypeInfo.h) has one TMetaClass in
// static storage: name, parent, the factory that stands in for the platform's virtual
// constructor, and the published properties and methods in declaration order. TClass is a
// pointer to it, like the platform's class references.
//
// ClassName() stays virtual so that classes not (yet) declared with TARNEX_CLASS can name
// themselves; by default it is the name of ClassType().
#include <QString>
#include <atomic>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/rtl/Exceptions.h"

class TMetaClass;
class TObject;
class TComponent;
class TCollection;
class TCollectionItem;
class TPropInfo;
class TPublishedMethod;
class TEventBase;
template <class T>
class TPropertyDeclarer;

using TClass = const TMetaClass*;

namespace rtl::detail {
// Hash and equality of names ignoring ASCII case, as the platform compares identifiers.
struct TAsciiCaseHash {
    std::size_t operator()(const QString& S) const noexcept;
};
struct TAsciiCaseEqual {
    bool operator()(const QString& A, const QString& B) const noexcept;
};
}  // namespace rtl::detail

TARNEX_DECLARE_EXCEPTION(EFilerError, EStreamError)
TARNEX_DECLARE_EXCEPTION(EClassNotFound, EFilerError)

namespace rtl {
// Told of every TObject constructed (Created true) and destroyed while installed: from TObject's
// own constructor and destructor, so the derived parts do not exist then and the object's
// virtuals must not be called. Must not raise; may run on any thread.
using TObjectLifetimeHook = void (*)(TObject* Object, bool Created) noexcept;
// Installs the process-wide hook (nullptr removes it) and returns the previous one.
TObjectLifetimeHook SetObjectLifetimeHook(TObjectLifetimeHook Hook) noexcept;
namespace detail {
extern constinit std::atomic<TObjectLifetimeHook> ObjectLifetimeHook;
}
}  // namespace rtl

class TObject {
public:
    using TarnexSelf = TObject;

    TObject() noexcept { NotifyLifetime(true); }
    TObject(const TObject&) noexcept : TObject() {}
    TObject& operator=(const TObject&) = default;
    virtual ~TObject() { NotifyLifetime(false); }

    static TClass StaticClass();
    virtual TClass ClassType() const;
    virtual const char* ClassName() const;
    // True when this object's class is Ancestor or derives from it (false for null).
    bool InheritsFrom(TClass Ancestor) const;

private:
    void NotifyLifetime(bool Created) noexcept {
        if (const rtl::TObjectLifetimeHook Hook =
                rtl::detail::ObjectLifetimeHook.load(std::memory_order_acquire))
            Hook(this, Created);
    }
};

class TMetaClass {
public:
    using TFactory = TObject* (*)(TComponent* Owner);
    using TItemFactory = TCollectionItem* (*)(TCollection* Collection);
    using TDeclare = void (*)(TMetaClass& Meta);

    // Made by TARNEX_IMPLEMENT_CLASS; Parent is null only for TObject.
    TMetaClass(const char* Name, TClass Parent, TFactory Factory, TItemFactory ItemFactory, TDeclare Declare);
    TMetaClass(const TMetaClass&) = delete;
    TMetaClass& operator=(const TMetaClass&) = delete;
    ~TMetaClass();

    QString ClassName() const { return FName; }
    const char* ClassNameChars() const { return FNameChars; }
    TClass ClassParent() const { return FParent; }
    bool InheritsFrom(TClass Ancestor) const;
    // No factory: abstract, or without a constructor the factory can call.
    bool IsAbstract() const { return FFactory == nullptr && FItemFactory == nullptr; }
    bool IsCollectionItemClass() const { return FItemFactory != nullptr; }

    // Stand-in of the virtual constructor: the most derived constructor taking (TComponent* Owner),
    // else the default constructor (Owner ignored). EInvalidOperation for an abstract class.
    TObject* CreateInstance(TComponent* Owner = nullptr) const;
    // Collection items: the constructor taking (TCollection*). EInvalidOperation when absent.
    TCollectionItem* CreateItem(TCollection* Collection) const;

    // All published properties, base classes first, each class in declaration order. A property
    // redeclared by a descendant (to change its default, say) keeps its ancestor's position.
    const std::vector<const TPropInfo*>& Properties() const;
    // Case-insensitive (ASCII), constant time; nullptr when absent.
    const TPropInfo* FindProperty(const QString& Name) const;
    // Published methods of this class and its ancestors, base classes first.
    const std::vector<const TPublishedMethod*>& Methods() const;
    const TPublishedMethod* FindMethod(const QString& Name) const;
    // The published method an event is bound to (by its code, whatever object it is bound to);
    // nullptr when none. MethodName gives its name, or an empty string.
    const TPublishedMethod* FindMethodOf(const TEventBase& Event) const;
    QString MethodName(const TEventBase& Event) const;

private:
    template <class T>
    friend class TPropertyDeclarer;
    // Used by the declaration block while it runs.
    TPropInfo& AddProperty(std::unique_ptr<TPropInfo> Prop);
    TPublishedMethod& AddMethod(std::unique_ptr<TPublishedMethod> Method);

    struct TTables;
    const TTables& Tables() const;

    const char* FNameChars;
    QString FName;
    TClass FParent;
    TFactory FFactory;
    TItemFactory FItemFactory;
    TDeclare FDeclare;
    mutable std::once_flag FOnce;
    mutable std::unique_ptr<TTables> FTables;
    TTables* FBuilding = nullptr;  // tables being filled while the declaration block runs
};

namespace rtl {
// Registers C under its name, with its ancestors up to (not including) TObject, like the platform.
// Registering the same class again is harmless; another class of the same name raises EFilerError
// "Já existe uma classe com o nome %s". Thread-safe.
void RegisterClass(TClass C);
void RegisterClasses(std::initializer_list<TClass> Classes);
// Removes C only (not its ancestors); unknown classes are ignored.
void UnRegisterClass(TClass C);
void UnRegisterClasses(std::initializer_list<TClass> Classes);
// Constant-time lookups ignoring ASCII case. FindClass raises EClassNotFound
// "Classe %s não encontrada"; GetClass returns nullptr.
TClass FindClass(const QString& Name);
TClass GetClass(const QString& Name);
}  // namespace rtl

using rtl::FindClass;
using rtl::GetClass;
using rtl::RegisterClass;
using rtl::RegisterClasses;
using rtl::UnRegisterClass;
using rtl::UnRegisterClasses;
