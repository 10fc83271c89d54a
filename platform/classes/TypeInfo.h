#pragma once
// Run-time type information: enumerations with member names, 32-bit sets, published properties
// and methods declared once per class, and the macros that declare a class to the registry.
//
// Example:
//
//   // Foo.h
//   TARNEX_ENUM(TAlign, alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom)
//   class TFoo : public TComponent {
//       TARNEX_CLASS(TFoo, TComponent)
//   public:
//       explicit TFoo(TComponent* AOwner = nullptr);
//       Integer Width() const { return FWidth; }
//       void SetWidth(Integer Value);
//       TAlign Align = alNone;             // a plain field can back a property too
//       TNotifyEvent OnChange;
//       void Tratar(TObject* Sender);      // published method, bound from streams by name
//   private:
//       Integer FWidth = 115;
//   };
//
//   // Foo.cpp
//   TARNEX_IMPLEMENT_CLASS(TFoo) {         // runs once, on first use of the class's tables
//       P.Integer("Width", &TFoo::Width, &TFoo::SetWidth).Default(115);
//       P.Enum("Align", &TFoo::Align).Default(alNone);      // field: read and written directly
//       P.Event("OnChange", &TFoo::OnChange);
//       P.Method("Tratar", &TFoo::Tratar);
//   }
//
// Getters are member functions (const or not) or fields; setters are member functions taking the
// value, fields, or absent (read-only, except that a field getter alone is read-write). Object
// properties without a setter are written by Assign into the object the getter returns.
// Properties are listed base classes first, each class in declaration order (the streaming order).
//
// Defaults, as the platform's writer uses them (IsDefaultValue): ordinal kinds (integer, Int64,
// char, enumeration, Boolean, set) equal their declared Default(); one without a declared default
// is never default, so it is always written. Floats are default at 0, strings when empty, events
// when unassigned, variants when unassigned, component references when nil. IsStored is the
// stored rule alone: always, Stored(false), or a stored member function.
#include <QString>
#include <QVariant>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/classes/Events.h"
#include "platform/classes/Object.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

TARNEX_DECLARE_EXCEPTION(EPropertyError, Exception)
TARNEX_DECLARE_EXCEPTION(EPropertyConvertError, Exception)

enum TTypeKind {
    tkUnknown,
    tkInteger,
    tkChar,
    tkEnumeration,
    tkFloat,
    tkString,
    tkSet,
    tkClass,
    tkMethod,
    tkWChar,
    tkLString,
    tkWString,
    tkVariant,
    tkArray,
    tkRecord,
    tkInterface,
    tkInt64,
    tkDynArray,
    tkUString
};
// Scoped: the dataset layer's TFieldType has its own ftSingle and ftExtended.
enum class TFloatType { ftSingle, ftDouble, ftExtended, ftComp, ftCurr };

// --- Enumerations -------------------------------------------------------------------------------------

// Name and member names of an enumeration whose values run 0 .. Count() - 1.
class TEnumInfo {
public:
    // MemberList is the members as written, separated by commas ("alNone, alTop").
    TEnumInfo(const char* Name, const char* MemberList);
    TEnumInfo(const TEnumInfo&) = delete;
    TEnumInfo& operator=(const TEnumInfo&) = delete;

    const QString& Name() const { return FName; }
    const std::vector<QString>& Names() const { return FNames; }
    int Min() const { return 0; }
    int Max() const { return static_cast<int>(FNames.size()) - 1; }
    int Count() const { return static_cast<int>(FNames.size()); }
    // Empty when Value is out of range.
    QString NameOf(int Value) const;
    // Ignoring ASCII case; -1 when unknown.
    int ValueOf(const QString& MemberName) const;

private:
    QString FName;
    std::vector<QString> FNames;
};

namespace rtl {
// "Boolean": False, True.
const TEnumInfo& BooleanEnumInfo();
// Enumerations declared with TARNEX_ENUM / TARNEX_ENUM_CLASS by name (ignoring ASCII case); the
// nested form registers on first use. nullptr when unknown.
const TEnumInfo* FindEnumInfo(const QString& Name);
void RegisterEnumInfo(const TEnumInfo& Info);
QString GetEnumName(const TEnumInfo& Info, int Value);
int GetEnumValue(const TEnumInfo& Info, const QString& Name);
// "alTop,alLeft" (with Brackets "[alTop,alLeft]") from set bits, members in ordinal order.
QString SetToString(const TEnumInfo& Info, Int64 Bits, bool Brackets = false);
// Reads "a,b" or "[a, b]"; EPropertyConvertError "Elemento de propriedade inválido: %s".
Int64 StringToSet(const TEnumInfo& Info, const QString& Value);
}  // namespace rtl

#define TARNEX_ENUM_DEFINE_INFO_(Name, ...)           \
    static const TEnumInfo Info(#Name, #__VA_ARGS__); \
    return Info;

// Namespace-scope enumeration with member names: `enum Name : int { ... }` plus EnumInfoOf(Name),
// found by argument-dependent lookup, registered by name at start-up.
#define TARNEX_ENUM(Name, ...)                      \
    enum Name : int { __VA_ARGS__ };                \
    inline const TEnumInfo& EnumInfoOf(Name) {      \
        TARNEX_ENUM_DEFINE_INFO_(Name, __VA_ARGS__) \
    }                                               \
    inline const TEnumInfo& TarnexEnumRegistration_##Name = EnumInfoOf(Name{});

#define TARNEX_ENUM_CLASS(Name, ...)                \
    enum class Name : int { __VA_ARGS__ };          \
    inline const TEnumInfo& EnumInfoOf(Name) {      \
        TARNEX_ENUM_DEFINE_INFO_(Name, __VA_ARGS__) \
    }                                               \
    inline const TEnumInfo& TarnexEnumRegistration_##Name = EnumInfoOf(Name{});

// The same inside a class body (public or not, EnumInfoOf is a hidden friend).
#define TARNEX_NESTED_ENUM(Name, ...)               \
    enum Name : int { __VA_ARGS__ };                \
    friend const TEnumInfo& EnumInfoOf(Name) {      \
        TARNEX_ENUM_DEFINE_INFO_(Name, __VA_ARGS__) \
    }

// --- Integer identifiers ----------------------------------------------------------------------------

namespace rtl {
// Named values of an integer type ("clRed" of TColor, "crHandPoint" of TCursor), as the platform's
// RegisterIntegerConsts keeps them: a property declared with TypeName(...) of a registered type
// streams a named value as its identifier and reads an identifier back through IdentToInt.
using TIdentToInt = bool (*)(const QString& Ident, Integer& Value);
using TIntToIdent = bool (*)(Integer Value, QString& Ident);

struct TIdentMapEntry {
    Integer Value;
    const char* Name;
};
// The name of the first entry holding Value / the value of the entry named Ident (ignoring ASCII
// case); false, with the output untouched, when there is none.
bool IntToIdent(Integer Value, QString& Ident, std::span<const TIdentMapEntry> Map);
bool IdentToInt(const QString& Ident, Integer& Value, std::span<const TIdentMapEntry> Map);

// One table for every integer type, keyed by the type's name (ignoring ASCII case); the latest
// registration of a type wins. Thread-safe.
void RegisterIntegerConsts(const QString& IntegerType, TIdentToInt IdentToInt, TIntToIdent IntToIdent);
// nullptr when nothing is registered for the type.
TIdentToInt FindIdentToInt(const QString& IntegerType);
TIntToIdent FindIntToIdent(const QString& IntegerType);
}  // namespace rtl

// --- Sets ---------------------------------------------------------------------------------------------

// A set of up to 32 members of E, bit (1 << ordinal), like the platform's published sets.
template <class E>
class TSet {
public:
    using Element = E;

    constexpr TSet() noexcept = default;
    constexpr TSet(std::initializer_list<E> Items) noexcept {
        for (const E Item : Items) {
            FBits |= Bit(Item);
        }
    }
    static constexpr TSet FromBits(Cardinal Bits) noexcept {
        TSet S;
        S.FBits = Bits;
        return S;
    }

    constexpr Cardinal Bits() const noexcept { return FBits; }
    constexpr bool Empty() const noexcept { return FBits == 0; }
    constexpr bool Contains(E Item) const noexcept { return (FBits & Bit(Item)) != 0; }
    constexpr bool IsSubsetOf(TSet Other) const noexcept { return (FBits & ~Other.FBits) == 0; }
    constexpr TSet& Include(E Item) noexcept {
        FBits |= Bit(Item);
        return *this;
    }
    constexpr TSet& Exclude(E Item) noexcept {
        FBits &= ~Bit(Item);
        return *this;
    }

    constexpr TSet& operator+=(TSet Other) noexcept {
        FBits |= Other.FBits;
        return *this;
    }
    constexpr TSet& operator-=(TSet Other) noexcept {
        FBits &= ~Other.FBits;
        return *this;
    }
    constexpr TSet& operator*=(TSet Other) noexcept {
        FBits &= Other.FBits;
        return *this;
    }
    friend constexpr TSet operator+(TSet A, TSet B) noexcept { return A += B; }
    friend constexpr TSet operator-(TSet A, TSet B) noexcept { return A -= B; }
    friend constexpr TSet operator*(TSet A, TSet B) noexcept { return A *= B; }
    friend constexpr bool operator==(TSet A, TSet B) noexcept = default;

private:
    static constexpr Cardinal Bit(E Item) noexcept { return Cardinal(1) << static_cast<int>(Item); }
    Cardinal FBits = 0;
};

// --- Properties ---------------------------------------------------------------------------------------

namespace rtl::detail {
// Type-erased accessors of one property; TPropInfo checks the kind before calling.
class TPropAccess {
public:
    virtual ~TPropAccess();
    virtual Int64 GetOrd(const TObject* Instance) const;
    virtual void SetOrd(TObject* Instance, Int64 Value) const;
    virtual double GetFloat(const TObject* Instance) const;
    virtual void SetFloat(TObject* Instance, double Value) const;
    virtual Currency GetCurrency(const TObject* Instance) const;
    virtual void SetCurrency(TObject* Instance, const Currency& Value) const;
    virtual QString GetStr(const TObject* Instance) const;
    virtual void SetStr(TObject* Instance, const QString& Value) const;
    virtual TObject* GetObject(const TObject* Instance) const;
    virtual void SetObject(TObject* Instance, TObject* Value) const;
    virtual TEventBase GetMethod(const TObject* Instance) const;
    virtual void SetMethod(TObject* Instance, const TEventBase& Value) const;
    virtual QVariant GetVariant(const TObject* Instance) const;
    virtual void SetVariant(TObject* Instance, const QVariant& Value) const;
};
}  // namespace rtl::detail

// One published property.
class TPropInfo {
public:
    QString Name;
    TTypeKind Kind = tkUnknown;
    TClass OwnerClass = nullptr;      // the class whose declaration block declared it
    const TEnumInfo* Enum = nullptr;  // enumeration, Boolean, or the element type of a set
    TFloatType FloatType = TFloatType::ftDouble;
    bool IsDateTime = false;  // a TDateTime (FloatType ftDouble)
    // tkClass: the property's class (nullptr when that class is not declared with TARNEX_CLASS).
    // Owned sub-object unless IsReference (a TComponent written by name and
    // fixed up after loading). IsStrings / IsCollection: owned TStrings / TCollection, which
    // streams write in their list and collection forms; a reader takes the object from GetObject
    // (cast by the flag, not by PropClass) and fills it in place.
    TClass PropClass = nullptr;
    bool IsReference = false;
    bool IsStrings = false;
    bool IsCollection = false;
    // IsStrings / IsCollection: written also when empty, where no ancestor says otherwise
    // (TPropBuilder::WriteWhenEmpty).
    bool WriteWhenEmpty = false;
    const std::type_info* EventType = nullptr;  // tkMethod: the handler's signature R(A...)
    // tkInteger: the declared integer type ("TColor") whose identifiers streams use; empty for a
    // plain Integer.
    QString TypeName;
    bool HasDefault = false;
    Int64 Default = 0;  // ordinal value, or the bits of a set
    bool Readable = true;
    bool Writable = false;

    TPropInfo() = default;
    TPropInfo(const TPropInfo&) = delete;
    TPropInfo& operator=(const TPropInfo&) = delete;

    bool IsOrdinal() const;  // integer, char, wchar, enumeration (Boolean too), set, Int64
    bool IsString() const {
        return Kind == tkUString || Kind == tkLString || Kind == tkWString || Kind == tkString;
    }

    // Typed access; EPropertyError for the wrong kind, or writing a read-only property.
    // GetOrd/SetOrd serve every ordinal kind (set bits, Boolean 0/1, char codes, Int64 in full).
    Int64 GetOrd(const TObject* Instance) const;
    void SetOrd(TObject* Instance, Int64 Value) const;
    Int64 GetInt64(const TObject* Instance) const { return GetOrd(Instance); }
    void SetInt64(TObject* Instance, Int64 Value) const { SetOrd(Instance, Value); }
    // Floats of every type; Currency converts to and from double. Get/SetCurrency are exact.
    double GetFloat(const TObject* Instance) const;
    void SetFloat(TObject* Instance, double Value) const;
    Currency GetCurrency(const TObject* Instance) const;
    void SetCurrency(TObject* Instance, const Currency& Value) const;
    QString GetStr(const TObject* Instance) const;
    void SetStr(TObject* Instance, const QString& Value) const;
    // Class kind. Setting checks the class (EPropertyError otherwise); an owned object without
    // a setter takes Value by Assign.
    TObject* GetObject(const TObject* Instance) const;
    void SetObject(TObject* Instance, TObject* Value) const;
    // Events. Setting checks the handler's signature (EPropertyError otherwise); an empty
    // delegate clears the event.
    TEventBase GetMethod(const TObject* Instance) const;
    void SetMethod(TObject* Instance, const TEventBase& Value) const;
    // Variant kind.
    QVariant GetVariant(const TObject* Instance) const;
    void SetVariant(TObject* Instance, const QVariant& Value) const;

    bool IsStored(const TObject* Instance) const;
    bool IsDefaultValue(const TObject* Instance) const;

private:
    template <class T>
    friend class TPropertyDeclarer;
    template <class T>
    friend class TPropBuilder;
    enum class TStoredRule { Always, Never, Function };

    [[noreturn]] void RaiseWrongKind() const;
    void CheckWritable() const;

    std::unique_ptr<const rtl::detail::TPropAccess> FAccess;
    TStoredRule FStored = TStoredRule::Always;
    std::function<bool(const TObject*)> FStoredFunction;
};

// One published method: bindable by name into an event property of the same signature.
class TPublishedMethod {
public:
    QString Name;
    TClass OwnerClass = nullptr;
    const std::type_info* Signature = nullptr;

    // A delegate calling this method on Instance (of OwnerClass or a descendant); equal to
    // MakeEvent(Instance, &Class::Method).
    TEventBase Bind(TObject* Instance) const;
    // Event calls this method (on whatever object).
    bool IsCodeOf(const TEventBase& Event) const { return Event.SameCode(FPrototype); }
    std::size_t CodeHash() const { return FPrototype.CodeHash(); }

private:
    template <class T>
    friend class TPropertyDeclarer;
    TEventBase FPrototype;                 // code and signature, no object
    void* (*FAdjust)(TObject*) = nullptr;  // TObject* -> the method's class, as void*
};

namespace rtl {
// By-name helpers in the manner of the platform's TypInfo unit.
// nullptr when Instance's class has no published property Name.
const TPropInfo* GetPropInfo(const TObject* Instance, const QString& Name);
bool IsPublishedProp(const TObject* Instance, const QString& Name);
// A property's value as a Variant: integers, Int64, Boolean, floats (Currency and TDateTime typed),
// strings, chars as one-character strings, enumerations and sets by name when PreferStrings
// (sets as "a,b"), else as ordinals. Object and event properties raise EPropertyConvertError.
QVariant GetPropValue(const TObject* Instance, const TPropInfo* Prop, bool PreferStrings = true);
// The reverse, accepting names for enumerations and sets (EPropertyConvertError for an unknown
// one); other conversions raise as the Variant routines do.
void SetPropValue(TObject* Instance, const TPropInfo* Prop, const QVariant& Value);
// EPropertyError "Propriedade %s não existe" for an unknown name.
QVariant GetPropValue(const TObject* Instance, const QString& Name, bool PreferStrings = true);
void SetPropValue(TObject* Instance, const QString& Name, const QVariant& Value);
}  // namespace rtl

// --- Declaration machinery ----------------------------------------------------------------------------

namespace rtl::detail {
// Assigns Source to Dest through TPersistent::Assign (defined with TPersistent).
void AssignObject(TObject* Dest, TObject* Source);
[[noreturn]] void RaiseObjectClassMismatch(const QString& PropName, const TObject* Value);

// Declared with TARNEX_CLASS itself (not only derived from such a class).
template <class T>
concept DeclaredClass = requires {
    typename T::TarnexSelf;
}
&&std::is_same_v<typename T::TarnexSelf, T>;

template <class T>
TClass StaticClassOrNull() {
    if constexpr (DeclaredClass<T>) {
        return T::StaticClass();
    } else {
        return nullptr;
    }
}

template <class T>
struct IsSet : std::false_type {};
template <class E>
struct IsSet<TSet<E>> : std::true_type {};

template <class T>
struct IsEvent : std::false_type {};
template <class Sig>
struct IsEvent<TEvent<Sig>> : std::true_type {};

template <class T, class G>
decltype(auto) ReadValue(G Get, const TObject* Instance) {
    T& Object = const_cast<T&>(static_cast<const T&>(*Instance));
    return std::invoke(Get, Object);
}

template <class T, class S, class V>
void WriteValue(S Set, TObject* Instance, V&& Value) {
    T& Object = static_cast<T&>(*Instance);
    if constexpr (std::is_member_object_pointer_v<S>) {
        Object.*Set = std::forward<V>(Value);
    } else {
        std::invoke(Set, Object, std::forward<V>(Value));
    }
}

template <class T, class G>
using GetterValue = std::remove_cvref_t<std::invoke_result_t<G, T&>>;

template <class V>
Int64 ToOrd(const V& Value) {
    if constexpr (IsSet<V>::value) {
        return Value.Bits();
    } else if constexpr (std::is_same_v<V, bool>) {
        return Value ? 1 : 0;
    } else if constexpr (std::is_same_v<V, char>) {
        return static_cast<unsigned char>(Value);
    } else if constexpr (std::is_same_v<V, QChar>) {
        return Value.unicode();
    } else {
        return static_cast<Int64>(Value);
    }
}

template <class V>
V FromOrd(Int64 Value) {
    if constexpr (IsSet<V>::value) {
        return V::FromBits(static_cast<Cardinal>(Value));
    } else if constexpr (std::is_same_v<V, bool>) {
        return Value != 0;
    } else if constexpr (std::is_same_v<V, QChar>) {
        return QChar(static_cast<char16_t>(Value));
    } else {
        return static_cast<V>(Value);
    }
}

template <class T, class G, class S, class V>
class TOrdAccess final : public TPropAccess {
public:
    TOrdAccess(G Get, S Set) : FGet(Get), FSet(Set) {}
    Int64 GetOrd(const TObject* Instance) const override { return ToOrd<V>(ReadValue<T>(FGet, Instance)); }
    void SetOrd(TObject* Instance, Int64 Value) const override {
        if constexpr (!std::is_null_pointer_v<S>) {
            WriteValue<T>(FSet, Instance, FromOrd<V>(Value));
        }
    }

private:
    G FGet;
    S FSet;
};

template <class T, class G, class S, class V>
class TFloatAccess final : public TPropAccess {
public:
    TFloatAccess(G Get, S Set) : FGet(Get), FSet(Set) {}
    double GetFloat(const TObject* Instance) const override {
        if constexpr (std::is_same_v<V, Currency>) {
            return V(ReadValue<T>(FGet, Instance)).ToDouble();
        } else {
            return static_cast<double>(ReadValue<T>(FGet, Instance));
        }
    }
    void SetFloat(TObject* Instance, double Value) const override {
        if constexpr (!std::is_null_pointer_v<S>) {
            if constexpr (std::is_same_v<V, Currency>) {
                WriteValue<T>(FSet, Instance, Currency(Value));
            } else {
                WriteValue<T>(FSet, Instance, static_cast<V>(Value));
            }
        }
    }
    Currency GetCurrency(const TObject* Instance) const override {
        if constexpr (std::is_same_v<V, Currency>) {
            return ReadValue<T>(FGet, Instance);
        } else {
            return Currency(static_cast<double>(ReadValue<T>(FGet, Instance)));
        }
    }
    void SetCurrency(TObject* Instance, const Currency& Value) const override {
        if constexpr (!std::is_null_pointer_v<S>) {
            if constexpr (std::is_same_v<V, Currency>) {
                WriteValue<T>(FSet, Instance, Value);
            } else {
                WriteValue<T>(FSet, Instance, static_cast<V>(Value.ToDouble()));
            }
        }
    }

private:
    G FGet;
    S FSet;
};

template <class T, class G, class S>
class TStrAccess final : public TPropAccess {
public:
    TStrAccess(G Get, S Set) : FGet(Get), FSet(Set) {}
    QString GetStr(const TObject* Instance) const override { return ReadValue<T>(FGet, Instance); }
    void SetStr(TObject* Instance, const QString& Value) const override {
        if constexpr (!std::is_null_pointer_v<S>) {
            WriteValue<T>(FSet, Instance, Value);
        }
    }

private:
    G FGet;
    S FSet;
};

template <class T, class G, class S>
class TVariantAccess final : public TPropAccess {
public:
    TVariantAccess(G Get, S Set) : FGet(Get), FSet(Set) {}
    QVariant GetVariant(const TObject* Instance) const override { return ReadValue<T>(FGet, Instance); }
    void SetVariant(TObject* Instance, const QVariant& Value) const override {
        if constexpr (!std::is_null_pointer_v<S>) {
            WriteValue<T>(FSet, Instance, Value);
        }
    }

private:
    G FGet;
    S FSet;
};

template <class T, class G, class S, class V>
class TMethodAccess final : public TPropAccess {
public:
    TMethodAccess(G Get, S Set) : FGet(Get), FSet(Set) {}
    TEventBase GetMethod(const TObject* Instance) const override { return ReadValue<T>(FGet, Instance); }
    void SetMethod(TObject* Instance, const TEventBase& Value) const override {
        if constexpr (!std::is_null_pointer_v<S>) {
            WriteValue<T>(FSet, Instance, V::FromBase(Value));
        }
    }

private:
    G FGet;
    S FSet;
};

// V is the pointer type the getter returns.
template <class T, class G, class S, class V>
class TObjectAccess final : public TPropAccess {
public:
    using Target = std::remove_pointer_t<V>;
    TObjectAccess(G Get, S Set, const QString& Name) : FGet(Get), FSet(Set), FName(Name) {}
    TObject* GetObject(const TObject* Instance) const override {
        return static_cast<TObject*>(ReadValue<T>(FGet, Instance));
    }
    void SetObject(TObject* Instance, TObject* Value) const override {
        if constexpr (std::is_null_pointer_v<S>) {
            AssignObject(GetObject(Instance), Value);
        } else {
            Target* Typed = nullptr;
            if (Value != nullptr) {
                Typed = dynamic_cast<Target*>(Value);
                if (Typed == nullptr) {
                    RaiseObjectClassMismatch(FName, Value);
                }
            }
            WriteValue<T>(FSet, Instance, Typed);
        }
    }

private:
    G FGet;
    S FSet;
    QString FName;
};
}  // namespace rtl::detail

// Returned by the declaration calls: the stored rule, for every kind.
template <class T>
class TPropBuilder {
public:
    explicit TPropBuilder(TPropInfo& Prop) : FProp(Prop) {}
    TPropBuilder& Stored(bool Value) {
        FProp.FStored = Value ? TPropInfo::TStoredRule::Always : TPropInfo::TStoredRule::Never;
        FProp.FStoredFunction = nullptr;
        return *this;
    }
    // A member function of T (or a base) returning bool, as the platform's `stored IsXStored`.
    template <class F>
    requires std::is_member_function_pointer_v<F> TPropBuilder& Stored(F Function) {
        FProp.FStored = TPropInfo::TStoredRule::Function;
        FProp.FStoredFunction = [Function](const TObject* Instance) {
            return static_cast<bool>(rtl::detail::ReadValue<T>(Function, Instance));
        };
        return *this;
    }
    // A string list or collection written even when empty ("Items = <>").
    TPropBuilder& WriteWhenEmpty() {
        FProp.WriteWhenEmpty = true;
        return *this;
    }

protected:
    TPropInfo& FProp;
};

// Ordinal kinds add the declared default.
template <class T>
class TOrdPropBuilder : public TPropBuilder<T> {
public:
    using TPropBuilder<T>::TPropBuilder;
    template <class V>
    TOrdPropBuilder& Default(const V& Value) {
        this->FProp.HasDefault = true;
        this->FProp.Default = rtl::detail::ToOrd<V>(Value);
        return *this;
    }
    TOrdPropBuilder& NoDefault() {
        this->FProp.HasDefault = false;
        this->FProp.Default = 0;
        return *this;
    }
    // An integer property of a named integer type (see rtl::RegisterIntegerConsts).
    TOrdPropBuilder& TypeName(const char* Name) {
        if (this->FProp.Kind != tkInteger) {
            throw EPropertyError(QStringLiteral("A propriedade %1 não é inteira e não pode ter o tipo %2")
                                     .arg(this->FProp.Name, Name));
        }
        this->FProp.TypeName = QString::fromLatin1(Name);
        return *this;
    }
    TOrdPropBuilder& Stored(bool Value) {
        TPropBuilder<T>::Stored(Value);
        return *this;
    }
    template <class F>
    requires std::is_member_function_pointer_v<F> TOrdPropBuilder& Stored(F Function) {
        TPropBuilder<T>::Stored(Function);
        return *this;
    }
};

// The `P` of a declaration block: one call per published property or method, in order.
template <class T>
class TPropertyDeclarer {
public:
    explicit TPropertyDeclarer(TMetaClass& Meta) : FMeta(Meta) {}

    template <class G, class S = std::nullptr_t>
    TOrdPropBuilder<T> Integer(const QString& Name, G Get, S Set = nullptr) {
        using V = rtl::detail::GetterValue<T, G>;
        static_assert(std::is_integral_v<V> && !std::is_same_v<V, bool> && sizeof(V) <= 4,
                      "Integer needs an integer of up to 32 bits");
        return TOrdPropBuilder<T>(AddOrd<V>(Name, tkInteger, Get, Set));
    }
    template <class G, class S = std::nullptr_t>
    TOrdPropBuilder<T> Int64(const QString& Name, G Get, S Set = nullptr) {
        using V = rtl::detail::GetterValue<T, G>;
        static_assert(std::is_integral_v<V> && !std::is_same_v<V, bool>, "Int64 needs an integer");
        return TOrdPropBuilder<T>(AddOrd<V>(Name, tkInt64, Get, Set));
    }
    template <class G, class S = std::nullptr_t>
    TOrdPropBuilder<T> Char(const QString& Name, G Get, S Set = nullptr) {
        using V = rtl::detail::GetterValue<T, G>;
        static_assert(std::is_same_v<V, char>, "Char needs a char");
        return TOrdPropBuilder<T>(AddOrd<V>(Name, tkChar, Get, Set));
    }
    template <class G, class S = std::nullptr_t>
    TOrdPropBuilder<T> WChar(const QString& Name, G Get, S Set = nullptr) {
        using V = rtl::detail::GetterValue<T, G>;
        static_assert(std::is_same_v<V, QChar> || std::is_same_v<V, char16_t>,
                      "WChar needs a QChar or char16_t");
        return TOrdPropBuilder<T>(AddOrd<V>(Name, tkWChar, Get, Set));
    }
    template <class G, class S = std::nullptr_t>
    TOrdPropBuilder<T> Enum(const QString& Name, G Get, S Set = nullptr) {
        using V = rtl::detail::GetterValue<T, G>;
        static_assert(std::is_enum_v<V>, "Enum needs an enumeration declared with TARNEX_ENUM");
        TPropInfo& Prop = AddOrd<V>(Name, tkEnumeration, Get, Set);
        Prop.Enum = &EnumInfoOf(V{});
        return TOrdPropBuilder<T>(Prop);
    }
    template <class G, class S = std::nullptr_t>
    TOrdPropBuilder<T> Boolean(const QString& Name, G Get, S Set = nullptr) {
        using V = rtl::detail::GetterValue<T, G>;
        static_assert(std::is_same_v<V, bool>, "Boolean needs a bool");
        TPropInfo& Prop = AddOrd<V>(Name, tkEnumeration, Get, Set);
        Prop.Enum = &rtl::BooleanEnumInfo();
        return TOrdPropBuilder<T>(Prop);
    }
    template <class G, class S = std::nullptr_t>
    TOrdPropBuilder<T> Set(const QString& Name, G Get, S Set = nullptr) {
        using V = rtl::detail::GetterValue<T, G>;
        static_assert(rtl::detail::IsSet<V>::value, "Set needs a TSet");
        TPropInfo& Prop = AddOrd<V>(Name, tkSet, Get, Set);
        Prop.Enum = &EnumInfoOf(typename V::Element{});
        CheckSetRange(Prop);
        return TOrdPropBuilder<T>(Prop);
    }

    // float: ftSingle; double: ftDouble; Currency: ftCurr; TDateTime: ftDouble with IsDateTime.
    template <class G, class S = std::nullptr_t>
    TPropBuilder<T> Float(const QString& Name, G Get, S Set = nullptr) {
        using V = rtl::detail::GetterValue<T, G>;
        static_assert(
            std::is_floating_point_v<V> || std::is_same_v<V, ::Currency> || std::is_same_v<V, TDateTime>,
            "Float needs float, double, Currency or TDateTime");
        auto W = WriterOf(Get, Set);
        auto Prop = NewProp(Name, tkFloat, !std::is_null_pointer_v<decltype(W)>);
        Prop->FAccess = std::make_unique<rtl::detail::TFloatAccess<T, G, decltype(W), V>>(Get, W);
        if constexpr (std::is_same_v<V, float>) {
            Prop->FloatType = TFloatType::ftSingle;
        } else if constexpr (std::is_same_v<V, ::Currency>) {
            Prop->FloatType = TFloatType::ftCurr;
        } else {
            Prop->FloatType = TFloatType::ftDouble;
            Prop->IsDateTime = std::is_same_v<V, TDateTime>;
        }
        return TPropBuilder<T>(Add(std::move(Prop)));
    }
    template <class G, class S = std::nullptr_t>
    TPropBuilder<T> Single(const QString& Name, G Get, S Set = nullptr) {
        static_assert(std::is_same_v<rtl::detail::GetterValue<T, G>, float>, "Single needs a float");
        return Float(Name, Get, Set);
    }
    template <class G, class S = std::nullptr_t>
    TPropBuilder<T> Currency(const QString& Name, G Get, S Set = nullptr) {
        static_assert(std::is_same_v<rtl::detail::GetterValue<T, G>, ::Currency>,
                      "Currency needs a Currency");
        return Float(Name, Get, Set);
    }
    template <class G, class S = std::nullptr_t>
    TPropBuilder<T> DateTime(const QString& Name, G Get, S Set = nullptr) {
        static_assert(std::is_same_v<rtl::detail::GetterValue<T, G>, TDateTime>,
                      "DateTime needs a TDateTime");
        return Float(Name, Get, Set);
    }

    template <class G, class S = std::nullptr_t>
    TPropBuilder<T> String(const QString& Name, G Get, S Set = nullptr) {
        static_assert(std::is_same_v<rtl::detail::GetterValue<T, G>, QString>, "String needs a QString");
        auto W = WriterOf(Get, Set);
        auto Prop = NewProp(Name, tkUString, !std::is_null_pointer_v<decltype(W)>);
        Prop->FAccess = std::make_unique<rtl::detail::TStrAccess<T, G, decltype(W)>>(Get, W);
        return TPropBuilder<T>(Add(std::move(Prop)));
    }
    template <class G, class S = std::nullptr_t>
    TPropBuilder<T> Variant(const QString& Name, G Get, S Set = nullptr) {
        static_assert(std::is_same_v<rtl::detail::GetterValue<T, G>, QVariant>, "Variant needs a QVariant");
        auto W = WriterOf(Get, Set);
        auto Prop = NewProp(Name, tkVariant, !std::is_null_pointer_v<decltype(W)>);
        Prop->FAccess = std::make_unique<rtl::detail::TVariantAccess<T, G, decltype(W)>>(Get, W);
        return TPropBuilder<T>(Add(std::move(Prop)));
    }
    template <class G, class S = std::nullptr_t>
    TPropBuilder<T> Event(const QString& Name, G Get, S Set = nullptr) {
        using V = rtl::detail::GetterValue<T, G>;
        static_assert(rtl::detail::IsEvent<V>::value, "Event needs a TEvent");
        auto W = WriterOf(Get, Set);
        auto Prop = NewProp(Name, tkMethod, !std::is_null_pointer_v<decltype(W)>);
        Prop->EventType = &typeid(typename V::Signature);
        Prop->FAccess = std::make_unique<rtl::detail::TMethodAccess<T, G, decltype(W), V>>(Get, W);
        return TPropBuilder<T>(Add(std::move(Prop)));
    }

    // Owned sub-object (a TPersistent); without a setter, writing it Assigns.
    template <class G, class S = std::nullptr_t>
    TPropBuilder<T> Object(const QString& Name, G Get, S Set = nullptr) {
        return TPropBuilder<T>(AddObject<false>(Name, Get, Set));
    }
    // Owned TStrings, streamed as a list of strings.
    template <class G, class S = std::nullptr_t>
    TPropBuilder<T> Strings(const QString& Name, G Get, S Set = nullptr) {
        TPropInfo& Prop = AddObject<false>(Name, Get, Set);
        Prop.IsStrings = true;
        return TPropBuilder<T>(Prop);
    }
    // Owned TCollection, streamed as a collection of items.
    template <class G, class S = std::nullptr_t>
    TPropBuilder<T> Collection(const QString& Name, G Get, S Set = nullptr) {
        TPropInfo& Prop = AddObject<false>(Name, Get, Set);
        Prop.IsCollection = true;
        return TPropBuilder<T>(Prop);
    }
    // Reference to a TComponent elsewhere, streamed by name and fixed up after loading. A field
    // getter alone is read-write.
    template <class G, class S = std::nullptr_t>
    TPropBuilder<T> Component(const QString& Name, G Get, S Set = nullptr) {
        return TPropBuilder<T>(AddObject<true>(Name, Get, WriterOf(Get, Set)));
    }

    // Published method, found by name when streams bind events.
    template <class C, class R, class... A>
    void Method(const QString& Name, R (C::*Method)(A...)) {
        static_assert(std::is_base_of_v<C, T>, "method of another class");
        auto Info = std::make_unique<TPublishedMethod>();
        Info->Name = Name;
        Info->OwnerClass = T::StaticClass();
        Info->Signature = &typeid(R(A...));
        Info->FPrototype = TEvent<R(A...)>::Bind(static_cast<C*>(nullptr), Method);
        Info->FAdjust = [](TObject* Instance) -> void* { return static_cast<C*>(static_cast<T*>(Instance)); };
        FMeta.AddMethod(std::move(Info));
    }

private:
    // A field getter alone is also the setter, except for objects.
    template <class G, class S>
    static auto WriterOf(G Get, S Set) {
        if constexpr (std::is_null_pointer_v<S> && std::is_member_object_pointer_v<G>) {
            return Get;
        } else {
            return Set;
        }
    }

    std::unique_ptr<TPropInfo> NewProp(const QString& Name, TTypeKind Kind, bool Writable) {
        auto Prop = std::make_unique<TPropInfo>();
        Prop->Name = Name;
        Prop->Kind = Kind;
        Prop->OwnerClass = T::StaticClass();
        Prop->Writable = Writable;
        return Prop;
    }
    TPropInfo& Add(std::unique_ptr<TPropInfo> Prop) { return FMeta.AddProperty(std::move(Prop)); }

    template <class V, class G, class S>
    TPropInfo& AddOrd(const QString& Name, TTypeKind Kind, G Get, S Set) {
        auto W = WriterOf(Get, Set);
        auto Prop = NewProp(Name, Kind, !std::is_null_pointer_v<decltype(W)>);
        Prop->FAccess = std::make_unique<rtl::detail::TOrdAccess<T, G, decltype(W), V>>(Get, W);
        return Add(std::move(Prop));
    }

    template <bool Reference, class G, class S>
    TPropInfo& AddObject(const QString& Name, G Get, S Set) {
        using V = rtl::detail::GetterValue<T, G>;
        static_assert(std::is_pointer_v<V>, "an object property's getter returns a pointer");
        using Target = std::remove_cv_t<std::remove_pointer_t<V>>;
        static_assert(std::is_base_of_v<TObject, Target>, "an object property's class derives from TObject");
        auto Prop = NewProp(Name, tkClass, !std::is_null_pointer_v<S> || !Reference);
        Prop->PropClass = rtl::detail::StaticClassOrNull<Target>();
        Prop->IsReference = Reference;
        Prop->FAccess = std::make_unique<rtl::detail::TObjectAccess<T, G, S, Target*>>(Get, Set, Name);
        return Add(std::move(Prop));
    }

    static void CheckSetRange(const TPropInfo& Prop);

    TMetaClass& FMeta;
};

template <class T>
void TPropertyDeclarer<T>::CheckSetRange(const TPropInfo& Prop) {
    if (Prop.Enum->Count() > 32) {
        throw EPropertyError(
            QStringLiteral("O conjunto da propriedade %1 tem mais de 32 elementos").arg(Prop.Name));
    }
}

// --- Class declaration macros -------------------------------------------------------------------------

// In the class body: StaticClass(), ClassType(), `using inherited = Base;`. Leaves the access
// at private.
#define TARNEX_CLASS(Class, Base)                           \
public:                                                     \
    using inherited = Base;                                 \
    using TarnexSelf = Class;                               \
    static TClass StaticClass();                            \
    TClass ClassType() const override {                     \
        return StaticClass();                               \
    }                                                       \
                                                            \
private:                                                    \
    static constexpr const char TarnexClassName[] = #Class; \
    static void TarnexDeclare(TPropertyDeclarer<Class>& P);

namespace rtl::detail {
template <class T>
TObject* CreateComponentInstance(TComponent* Owner) {
    if constexpr (std::is_constructible_v<T, TComponent*>) {
        return new T(Owner);
    } else {
        (void)Owner;
        return new T();
    }
}
template <class T>
TCollectionItem* CreateItemInstance(TCollection* Collection) {
    return new T(Collection);
}
template <class T>
constexpr TMetaClass::TFactory FactoryOf() {
    if constexpr (!std::is_abstract_v<T> &&
                  (std::is_constructible_v<T, TComponent*> ||
                   (std::is_default_constructible_v<T> && !std::is_constructible_v<T, TCollection*>))) {
        return &CreateComponentInstance<T>;
    } else {
        return nullptr;
    }
}
template <class T>
constexpr TMetaClass::TItemFactory ItemFactoryOf() {
    // TCollectionItem may be incomplete here: then T is no item class.
    if constexpr (!std::is_abstract_v<T> && std::is_base_of_v<TCollectionItem, T> &&
                  std::is_constructible_v<T, TCollection*>) {
        return &CreateItemInstance<T>;
    } else {
        return nullptr;
    }
}
}  // namespace rtl::detail

// In one .cpp, followed by the declaration block `{ P.Integer(...); ... }` (may be empty).
#define TARNEX_IMPLEMENT_CLASS(Class)                                                                \
    TClass Class::StaticClass() {                                                                    \
        static TMetaClass Meta(Class::TarnexClassName, Class::inherited::StaticClass(),              \
                               rtl::detail::FactoryOf<Class>(), rtl::detail::ItemFactoryOf<Class>(), \
                               [](TMetaClass& M) {                                                   \
                                   TPropertyDeclarer<Class> P(M);                                    \
                                   Class::TarnexDeclare(P);                                          \
                               });                                                                   \
        return &Meta;                                                                                \
    }                                                                                                \
    void Class::TarnexDeclare([[maybe_unused]] TPropertyDeclarer<Class>& P)
