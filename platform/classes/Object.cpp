/*
 * Run-time class descriptions for TObject and its descendants, plus a registry that finds them by
 * name. Each TMetaClass points to its parent and builds its property and method tables on first
 * use: it copies the parent's tables, then runs the class's declaration function, which adds or
 * replaces entries. Lookups then read the finished tables without a lock. The registry is separate
 * shared state, guarded by a reader/writer lock, and a class has to be registered before GetClass
 * or FindClass can return it. Names in both places are compared ignoring ASCII case.
 */
#include "platform/classes/Object.h"

#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "platform/classes/TypeInfo.h"

namespace rtl::detail {

namespace {
// Maps a-z to A-Z by subtracting 32 ('a' 0x61 becomes 'A' 0x41) and leaves every other unit alone,
// so "ç" and "Ç" stay different names.
constexpr char16_t FoldAscii(char16_t C) noexcept {
    return (C >= u'a' && C <= u'z') ? static_cast<char16_t>(C - (u'a' - u'A')) : C;
}
}  // namespace

// Must fold exactly as TAsciiCaseEqual does: "Left" and "LEFT" are equal keys, so they need the
// same hash or the maps would miss one of them.
std::size_t TAsciiCaseHash::operator()(const QString& S) const noexcept {
    // FNV-1a over the folded UTF-16 units.
    std::size_t Hash = static_cast<std::size_t>(14695981039346656037ULL);
    for (const QChar C : S) {
        Hash ^= FoldAscii(C.unicode());
        Hash *= static_cast<std::size_t>(1099511628211ULL);
    }
    return Hash;
}

bool TAsciiCaseEqual::operator()(const QString& A, const QString& B) const noexcept {
    // Folding turns one unit into one unit, so strings of different lengths cannot match, and the
    // loop below can index both by A's size.
    if (A.size() != B.size()) {
        return false;
    }
    const QChar* PA = A.constData();
    const QChar* PB = B.constData();
    for (qsizetype I = 0; I < A.size(); ++I) {
        if (FoldAscii(PA[I].unicode()) != FoldAscii(PB[I].unicode())) {
            return false;
        }
    }
    return true;
}

}  // namespace rtl::detail

using TNameHash = rtl::detail::TAsciiCaseHash;
using TNameEqual = rtl::detail::TAsciiCaseEqual;

// --- TObject ------------------------------------------------------------------------------------------

namespace rtl {
namespace detail {
// constinit gives the hook its null value before any dynamic initialiser runs, so static objects
// in other units can read it.
constinit std::atomic<TObjectLifetimeHook> ObjectLifetimeHook{nullptr};
}

// Returns the hook that was in place, so a caller can chain to it or put it back.
TObjectLifetimeHook SetObjectLifetimeHook(TObjectLifetimeHook Hook) noexcept {
    return detail::ObjectLifetimeHook.exchange(Hook, std::memory_order_acq_rel);
}
}  // namespace rtl

// The root of the hierarchy: its null parent ends the walks in InheritsFrom and RegisterClass, and
// its null factories make CreateInstance and CreateItem throw.
TClass TObject::StaticClass() {
    static TMetaClass Meta("TObject", nullptr, nullptr, nullptr, nullptr);
    return &Meta;
}

TClass TObject::ClassType() const {
    return StaticClass();
}

const char* TObject::ClassName() const {
    return ClassType()->ClassNameChars();
}

bool TObject::InheritsFrom(TClass Ancestor) const {
    return ClassType()->InheritsFrom(Ancestor);
}

// --- TMetaClass ---------------------------------------------------------------------------------------

struct TMetaClass::TTables {
    // The two Own vectors hold what this class declares; the other containers hold raw pointers
    // that may lead into an ancestor's Own vectors, so the ancestor's tables must outlive their
    // use here.
    std::vector<std::unique_ptr<TPropInfo>> OwnProperties;
    std::vector<std::unique_ptr<TPublishedMethod>> OwnMethods;
    std::vector<const TPropInfo*> Properties;
    // Position in Properties by name; MethodIndex does the same for Methods.
    std::unordered_map<QString, std::size_t, TNameHash, TNameEqual> PropertyIndex;
    std::vector<const TPublishedMethod*> Methods;
    std::unordered_map<QString, std::size_t, TNameHash, TNameEqual> MethodIndex;
    std::unordered_multimap<std::size_t, const TPublishedMethod*> MethodsByCode;
};

// Keeps the Name pointer itself for ClassNameChars, so the characters must live as long as the
// object. Nothing is declared yet; Tables does that later.
TMetaClass::TMetaClass(const char* Name, TClass Parent, TFactory Factory, TItemFactory ItemFactory,
                       TDeclare Declare)
    : FNameChars(Name),
      FName(QString::fromUtf8(Name)),
      FParent(Parent),
      FFactory(Factory),
      FItemFactory(ItemFactory),
      FDeclare(Declare) {}

TMetaClass::~TMetaClass() = default;

// A class inherits from itself, and a null Ancestor gives false. Classes are compared by address,
// so there must be one TMetaClass per class.
bool TMetaClass::InheritsFrom(TClass Ancestor) const {
    for (TClass C = this; C != nullptr; C = C->FParent) {
        if (C == Ancestor) {
            return true;
        }
    }
    return false;
}

TObject* TMetaClass::CreateInstance(TComponent* Owner) const {
    if (FFactory == nullptr) {
        throw EInvalidOperation(QStringLiteral("Não é possível criar uma instância da classe %1").arg(FName));
    }
    return FFactory(Owner);
}

TCollectionItem* TMetaClass::CreateItem(TCollection* Collection) const {
    if (FItemFactory == nullptr) {
        throw EInvalidOperation(QStringLiteral("Não é possível criar um item da classe %1").arg(FName));
    }
    return FItemFactory(Collection);
}

// Threads that arrive together wait for a single build. If the declaration throws, the once flag
// stays unset and the next call starts again. The declaration must not query this same class,
// since that would enter call_once again on the same flag.
const TMetaClass::TTables& TMetaClass::Tables() const {
    std::call_once(FOnce, [this] {
        auto Tables = std::make_unique<TTables>();
        if (FParent != nullptr) {
            // Builds the ancestors first, recursively up to the root. Copying keeps the inherited
            // positions and leaves the parent's tables untouched by redeclarations.
            const TTables& Inherited = FParent->Tables();
            Tables->Properties = Inherited.Properties;
            Tables->PropertyIndex = Inherited.PropertyIndex;
            Tables->Methods = Inherited.Methods;
            Tables->MethodIndex = Inherited.MethodIndex;
            Tables->MethodsByCode = Inherited.MethodsByCode;
        }
        if (FDeclare != nullptr) {
            // The declaration block adds to the tables through AddProperty / AddMethod.
            TMetaClass& Self = const_cast<TMetaClass&>(*this);
            Self.FBuilding = Tables.get();
            // Clears FBuilding even when FDeclare throws, so it cannot point to the discarded
            // tables.
            struct TReset {
                TMetaClass& Meta;
                ~TReset() { Meta.FBuilding = nullptr; }
            } Reset{Self};
            FDeclare(Self);
        }
        FTables = std::move(Tables);
    });
    return *FTables;
}

// Valid only while FBuilding is set, during the declaration call.
TPropInfo& TMetaClass::AddProperty(std::unique_ptr<TPropInfo> Prop) {
    TTables& T = *FBuilding;
    TPropInfo* Raw = Prop.get();
    T.OwnProperties.push_back(std::move(Prop));
    // The current size is the position a new name will get. With inherited A at 0 and B at 1, a
    // new C gets 2, while a redeclared "b" finds 1 and replaces that slot, keeping the order.
    const auto [It, Inserted] = T.PropertyIndex.try_emplace(Raw->Name, T.Properties.size());
    if (Inserted) {
        T.Properties.push_back(Raw);
    } else {
        // Redeclared: takes the place of the inherited declaration.
        T.Properties[It->second] = Raw;
    }
    return *Raw;
}

TPublishedMethod& TMetaClass::AddMethod(std::unique_ptr<TPublishedMethod> Method) {
    TTables& T = *FBuilding;
    TPublishedMethod* Raw = Method.get();
    T.OwnMethods.push_back(std::move(Method));
    const auto [It, Inserted] = T.MethodIndex.try_emplace(Raw->Name, T.Methods.size());
    if (Inserted) {
        T.Methods.push_back(Raw);
    } else {
        // The replaced method must also leave the code index, or FindMethodOf could still return
        // it. Others may share its hash, so the entry is picked by pointer.
        const TPublishedMethod* Old = T.Methods[It->second];
        auto Range = T.MethodsByCode.equal_range(Old->CodeHash());
        for (auto Entry = Range.first; Entry != Range.second; ++Entry) {
            if (Entry->second == Old) {
                T.MethodsByCode.erase(Entry);
                break;
            }
        }
        T.Methods[It->second] = Raw;
    }
    T.MethodsByCode.emplace(Raw->CodeHash(), Raw);
    return *Raw;
}

const std::vector<const TPropInfo*>& TMetaClass::Properties() const {
    return Tables().Properties;
}

const TPropInfo* TMetaClass::FindProperty(const QString& Name) const {
    const TTables& T = Tables();
    const auto It = T.PropertyIndex.find(Name);
    return It == T.PropertyIndex.end() ? nullptr : T.Properties[It->second];
}

const std::vector<const TPublishedMethod*>& TMetaClass::Methods() const {
    return Tables().Methods;
}

const TPublishedMethod* TMetaClass::FindMethod(const QString& Name) const {
    const TTables& T = Tables();
    const auto It = T.MethodIndex.find(Name);
    return It == T.MethodIndex.end() ? nullptr : T.Methods[It->second];
}

// Equal hashes only narrow the candidates; IsCodeOf decides. Gives null for an event that holds no
// method or one that is not published here.
const TPublishedMethod* TMetaClass::FindMethodOf(const TEventBase& Event) const {
    if (!Event.IsMethod()) {
        return nullptr;
    }
    const TTables& T = Tables();
    auto Range = T.MethodsByCode.equal_range(Event.CodeHash());
    for (auto Entry = Range.first; Entry != Range.second; ++Entry) {
        if (Entry->second->IsCodeOf(Event)) {
            return Entry->second;
        }
    }
    return nullptr;
}

QString TMetaClass::MethodName(const TEventBase& Event) const {
    const TPublishedMethod* Method = FindMethodOf(Event);
    return Method == nullptr ? QString() : Method->Name;
}

// --- Registry -----------------------------------------------------------------------------------------

namespace {
struct TClassRegistry {
    std::shared_mutex Lock;
    std::unordered_map<QString, TClass, TNameHash, TNameEqual> Classes;
};

// Created on first call, so classes can be registered from static initialisers in any order.
TClassRegistry& Registry() {
    static TClassRegistry R;
    return R;
}
}  // namespace

namespace rtl {

void RegisterClass(TClass C) {
    TClassRegistry& R = Registry();
    const std::unique_lock Guard(R.Lock);
    // C and its ancestors, stopping at TObject or at a class already registered.
    for (; C != nullptr && C->ClassParent() != nullptr; C = C->ClassParent()) {
        const auto [It, Inserted] = R.Classes.try_emplace(C->ClassName(), C);
        if (!Inserted) {
            // Registering the same class again is harmless; a different class whose name differs
            // at most in ASCII case is refused.
            if (It->second != C) {
                throw EFilerError(QStringLiteral("Já existe uma classe com o nome %1").arg(C->ClassName()));
            }
            break;
        }
    }
}

void RegisterClasses(std::initializer_list<TClass> Classes) {
    for (const TClass C : Classes) {
        RegisterClass(C);
    }
}

// Removes C alone, leaving its ancestors registered, and does nothing if the name belongs to
// another class.
void UnRegisterClass(TClass C) {
    if (C == nullptr) {
        return;
    }
    TClassRegistry& R = Registry();
    const std::unique_lock Guard(R.Lock);
    const auto It = R.Classes.find(C->ClassName());
    if (It != R.Classes.end() && It->second == C) {
        R.Classes.erase(It);
    }
}

void UnRegisterClasses(std::initializer_list<TClass> Classes) {
    for (const TClass C : Classes) {
        UnRegisterClass(C);
    }
}

// Gives null for an unknown name, where FindClass throws. TObject is not found either, because
// RegisterClass stops before it.
TClass GetClass(const QString& Name) {
    TClassRegistry& R = Registry();
    const std::shared_lock Guard(R.Lock);
    const auto It = R.Classes.find(Name);
    return It == R.Classes.end() ? nullptr : It->second;
}

TClass FindClass(const QString& Name) {
    const TClass C = GetClass(Name);
    if (C == nullptr) {
        throw EClassNotFound(QStringLiteral("Classe %1 não encontrada").arg(Name));
    }
    return C;
}

}  // namespace rtl
