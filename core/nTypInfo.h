#pragma once
// Generic access to the published properties of any object, over the run-time type information
// of platform/classes/TypeInfo.h: list them, read and write each one as text or as a typed value,
// and copy the properties of one object onto another, recursively, with include or ignore lists.
//
//   TnClassInfo Info(&Botao);
//   for (Integer I = 0; I < Info.PropertyCount(); ++I)
//       Lista.Add(Info.Properties(I)->Name() + "=" + Info.Properties(I)->AsString());
//   Info.PropertyByName("Caption")->SetAsString("OK");
//   nTypInfo::AssignObjectProps(&Origem, &Destino, "Name;Tag", true);  // everything but Name and Tag
//
// TnClassInfo makes one TnPropInfo per property, of the subclass for the property's kind, on first
// use. A class has type information when it, or an ancestor below TObject, is declared with
// TARNEX_CLASS; the property infos read the client through their owner, so they follow it.
#include <QString>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "core/nTipos.h"
#include "platform/classes/Events.h"
#include "platform/classes/Object.h"
#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"
#include "platform/rtl/Variant.h"

class TStrings;
class TnClassInfo;

TARNEX_DECLARE_EXCEPTION(EnTypInfo, Exception)

// The platform's kinds of methods and parameter flags, as method-parameter descriptions use them.
TARNEX_ENUM(TMethodKind, mkProcedure, mkFunction, mkConstructor, mkDestructor, mkClassProcedure,
            mkClassFunction, mkClassConstructor, mkClassDestructor, mkOperatorOverload, mkSafeProcedure,
            mkSafeFunction)
TARNEX_ENUM(TParamFlag, pfVar, pfConst, pfArray, pfAddress, pfReference, pfOut, pfResult)
using TParamFlags = TSet<TParamFlag>;

// --- Type names and event types ---------------------------------------------------------------------

// A type that method parameters and results are identified by: its name, the C++ type that holds
// one value of it, the platform's size of it and the operations on a value buffer.
struct TnTypeNameInfo {
    QString Name;
    const std::type_info* Type = nullptr;
    Integer DataSize = 0;
    void* (*NewValue)() = nullptr;                                // a value-initialised value
    void (*CopyValue)(void* Dest, const void* Source) = nullptr;  // null Source clears Dest
    void (*FreeValue)(void* Value) = nullptr;
};

// One parameter of an event type. Type is the C++ type without reference and const; IsObject
// when it is a pointer to a TObject descendant.
struct TnEventParamType {
    TParamFlags Flags;
    QString Name;
    QString TypeName;
    const std::type_info* Type = nullptr;
    bool IsObject = false;
};

// What is known of an event type: delegates carry only their C++ signature, so the names of the
// type and of its parameters are those given when the signature was registered (empty when none).
struct TnEventType {
    QString Name;
    TMethodKind MethodKind = mkProcedure;
    std::vector<TnEventParamType> Params;
    QString ResultType;  // empty for procedures
    const std::type_info* ResultCppType = nullptr;
    bool ResultIsObject = false;
};

// One parameter of an event property as TnMethodPropInfo identified it. TypeInfo is null and
// DataSize 0 when its type was not identified.
struct TnMethodParamInfo {
    TParamFlags Flags;
    QString Name;
    QString TypeName;
    const TnTypeNameInfo* TypeInfo = nullptr;
    Integer DataSize = 0;
};

namespace nTypInfo {
// The unit's type-name table, by name ignoring ASCII case; nullptr when absent.
const TnTypeNameInfo* FindTypeName(const QString& Name);
// The first entry of the table whose C++ type is Type ("Integer" for Integer); nullptr when none.
const TnTypeNameInfo* FindTypeNameOf(const std::type_info& Type);
// Object references (registered classes and TObject): a pointer, size 8.
const TnTypeNameInfo& ObjectTypeName();

// Registers the description of the event signature Signature (R(A...)); the first registration
// of a signature wins. TNotifyEvent (Sender: TObject) is registered from the start.
void RegisterEventType(const std::type_info& Signature, const TnEventType& Type);
// nullptr when the signature was never registered.
const TnEventType* FindEventType(const std::type_info& Signature);

namespace detail {
template <class T>
constexpr bool IsObjectPointer =
    std::is_pointer_v<T>&& std::is_base_of_v<TObject, std::remove_cv_t<std::remove_pointer_t<T>>>;

template <class T>
QString TypeNameOf() {
    using U = std::remove_cvref_t<T>;
    if constexpr (IsObjectPointer<U>) {
        using C = std::remove_cv_t<std::remove_pointer_t<U>>;
        if constexpr (rtl::detail::DeclaredClass<C>) {
            return C::StaticClass()->ClassName();
        } else {
            return QString();
        }
    } else if constexpr (std::is_enum_v<U>) {
        if constexpr (requires { EnumInfoOf(U{}); }) {
            return EnumInfoOf(U{}).Name();
        } else {
            return QString();
        }
    } else {
        const TnTypeNameInfo* Info = FindTypeNameOf(typeid(U));
        return Info == nullptr ? QString() : Info->Name;
    }
}

// Non-const references are var parameters (C++ has no out parameters), const references const.
template <class T>
TnEventParamType ParamTypeOf(const QString& Name) {
    TnEventParamType Param;
    if constexpr (std::is_lvalue_reference_v<T> && !std::is_const_v<std::remove_reference_t<T>>) {
        Param.Flags.Include(pfVar);
    } else if constexpr (std::is_reference_v<T>) {
        Param.Flags.Include(pfConst);
    }
    Param.Name = Name;
    Param.TypeName = TypeNameOf<T>();
    Param.Type = &typeid(std::remove_cvref_t<T>);
    Param.IsObject = IsObjectPointer<std::remove_cvref_t<T>>;
    return Param;
}

template <class Sig>
struct EventTypeOf;
template <class R, class... A>
struct EventTypeOf<R(A...)> {
    static TnEventType Make(const QString& Name, std::initializer_list<QString> ParamNames) {
        const std::vector<QString> Names(ParamNames);
        TnEventType Type;
        Type.Name = Name;
        std::size_t I = 0;
        const auto NameAt = [&Names](std::size_t Index) {
            return Index < Names.size() ? Names[Index] : QString();
        };
        (Type.Params.push_back(ParamTypeOf<A>(NameAt(I++))), ...);
        if constexpr (!std::is_void_v<R>) {
            Type.MethodKind = mkFunction;
            Type.ResultType = TypeNameOf<R>();
            Type.ResultCppType = &typeid(std::remove_cvref_t<R>);
            Type.ResultIsObject = IsObjectPointer<std::remove_cvref_t<R>>;
        }
        return Type;
    }
};
}  // namespace detail

// RegisterEventType<void(TObject*, Integer&)>("TOnAlgo", {"Sender", "Valor"}).
template <class Sig>
void RegisterEventType(const QString& Name, std::initializer_list<QString> ParamNames = {}) {
    RegisterEventType(typeid(Sig), detail::EventTypeOf<Sig>::Make(Name, ParamNames));
}
}  // namespace nTypInfo

// --- Property infos ---------------------------------------------------------------------------------

// One published property of the owner's client. Value access without an attached object raises
// EnTypInfo "Client class/object not attached!".
class TnPropInfo : public TObject {
public:
    // The platform's value for "no index" and "no default".
    static constexpr Integer NoIndex = std::numeric_limits<Integer>::min();
    static constexpr Integer NoDefault = std::numeric_limits<Integer>::min();

    TnPropInfo(TnClassInfo* AOwner, const TPropInfo* APropInfo);
    TnPropInfo(const TnPropInfo&) = delete;
    TnPropInfo& operator=(const TnPropInfo&) = delete;
    ~TnPropInfo() override;
    const char* ClassName() const override { return "TnPropInfo"; }

    TnClassInfo* Owner() const { return FOwner; }
    const TPropInfo* PropInfo() const { return FPropInfo; }
    const QString& Name() const { return FPropInfo->Name; }
    TTypeKind Kind() const { return FPropInfo->Kind; }
    // Name of the property's type: "Integer", "Int64", "AnsiChar", "Char", the enumeration's name
    // ("Boolean"), "Single", "Double", "Currency", "TDateTime", "string", "set of <element>", the
    // class name ("TStrings" for string lists), the registered event type's name, "Variant"; an
    // integer's declared type ("TColor") or a name registered for the property
    // (nTypInfo::RegisterPropTypeName: "TDate") before all of them; empty when the object model
    // does not know it.
    QString PropTypeName() const;
    bool HasGetProc() const { return FPropInfo->Readable; }
    bool HasSetProc() const { return FPropInfo->Writable; }
    // Properties have no index specifiers here.
    Integer PropIndex() const { return NoIndex; }
    // The declared default (set bits for sets), NoDefault when none.
    Int64 PropDefault() const;
    // Position in the client class's property list.
    Integer NameIndex() const { return FNameIndex; }
    // The Variant type of the value as rtl::GetPropValue gives it with names (varEmpty for objects
    // and events).
    TVarType varType() const;
    // False without a client object.
    bool IsStored() const;

    QString AsString() const { return GetAsString(); }
    // The base class reads the name and raises EnTypInfo "STRID_ALL_NOTSUPPORTED" on write.
    virtual QString GetAsString() const;
    virtual void SetAsString(const QString& Value);

protected:
    // The owner's client object; EnTypInfo when none is attached.
    TObject* Instance() const;

private:
    TnClassInfo* FOwner;
    const TPropInfo* FPropInfo;
    Integer FNameIndex = -1;
};

class TnIntegerPropInfo : public TnPropInfo {
public:
    using TnPropInfo::TnPropInfo;
    const char* ClassName() const override { return "TnIntegerPropInfo"; }
    // The properties do not record narrower ranges: the range of Integer.
    Integer MinValue() const { return std::numeric_limits<Integer>::min(); }
    Integer MaxValue() const { return std::numeric_limits<Integer>::max(); }
    Integer Value() const;
    void SetValue(Integer Value);
    QString GetAsString() const override;
    // Empty text writes 0; text that is not an integer raises EConvertError.
    void SetAsString(const QString& Value) override;
};

class TnInt64PropInfo : public TnPropInfo {
public:
    using TnPropInfo::TnPropInfo;
    const char* ClassName() const override { return "TnInt64PropInfo"; }
    Int64 MinValue() const { return std::numeric_limits<Int64>::min(); }
    Int64 MaxValue() const { return std::numeric_limits<Int64>::max(); }
    Int64 Value() const;
    void SetValue(Int64 Value);
    QString GetAsString() const override;
    void SetAsString(const QString& Value) override;
};

// 8-bit character, Windows-1252 as text.
class TnCharPropInfo : public TnPropInfo {
public:
    using TnPropInfo::TnPropInfo;
    const char* ClassName() const override { return "TnCharPropInfo"; }
    Integer MinValue() const { return 0; }
    Integer MaxValue() const { return 255; }
    char Value() const;
    void SetValue(char Value);
    QString GetAsString() const override;
    // The first character; 0 when empty.
    void SetAsString(const QString& Value) override;
};

class TnWCharPropInfo : public TnPropInfo {
public:
    using TnPropInfo::TnPropInfo;
    const char* ClassName() const override { return "TnWCharPropInfo"; }
    Integer MinValue() const { return 0; }
    Integer MaxValue() const { return 65535; }
    QChar Value() const;
    void SetValue(QChar Value);
    QString GetAsString() const override;
    void SetAsString(const QString& Value) override;
};

// Enumerations, Boolean included.
class TnEnumerationPropInfo : public TnPropInfo {
public:
    TnEnumerationPropInfo(TnClassInfo* AOwner, const TPropInfo* APropInfo);
    const char* ClassName() const override { return "TnEnumerationPropInfo"; }
    Integer RangeCount() const { return static_cast<Integer>(FRangeValues.size()); }
    const TnIntegerArray& RangeValues() const { return FRangeValues; }
    const TnStringArray& RangeNames() const { return FRangeNames; }
    Integer Value() const;
    void SetValue(Integer Value);
    QString ValueName() const;
    // An unknown name raises EPropertyConvertError "Elemento de propriedade inválido: %s".
    void SetValueName(const QString& Value);
    QString GetAsString() const override { return ValueName(); }
    void SetAsString(const QString& Value) override { SetValueName(Value); }

private:
    TnIntegerArray FRangeValues;
    TnStringArray FRangeNames;
};

class TnFloatPropInfo : public TnPropInfo {
public:
    using TnPropInfo::TnPropInfo;
    const char* ClassName() const override { return "TnFloatPropInfo"; }
    TFloatType FloatType() const { return PropInfo()->FloatType; }
    double Value() const;
    void SetValue(double Value);
    // FloatToStr of the value (15 significant digits, process-wide settings).
    QString GetAsString() const override;
    // Empty text writes 0, any other text nUtil::StrParaFloat of it (a user's number: "1.234,56",
    // "R$ -12,5"; "." separates thousands). EConvertError when nothing convertible is left.
    void SetAsString(const QString& Value) override;
};

// Short, 8-bit and wide strings.
class TnStringPropInfo : public TnPropInfo {
public:
    using TnPropInfo::TnPropInfo;
    const char* ClassName() const override { return "TnStringPropInfo"; }
    QString Value() const { return GetValue(); }
    virtual QString GetValue() const;
    virtual void SetValue(const QString& Value);
    QString GetAsString() const override { return GetValue(); }
    void SetAsString(const QString& Value) override { SetValue(Value); }
};

// Unicode strings: the kind of every QString property.
class TnUStringPropInfo : public TnPropInfo {
public:
    using TnPropInfo::TnPropInfo;
    const char* ClassName() const override { return "TnUStringPropInfo"; }
    QString Value() const;
    void SetValue(const QString& Value);
    QString GetAsString() const override { return Value(); }
    void SetAsString(const QString& Value) override { SetValue(Value); }
};

// Sets as text: "[m0,m2]", "[]" when empty; only members 0 to 31 are looked at.
class TnSetPropInfo : public TnStringPropInfo {
public:
    TnSetPropInfo(TnClassInfo* AOwner, const TPropInfo* APropInfo);
    const char* ClassName() const override { return "TnSetPropInfo"; }
    Integer RangeCount() const { return static_cast<Integer>(FRangeValues.size()); }
    const TnIntegerArray& RangeValues() const { return FRangeValues; }
    const TnStringArray& RangeNames() const { return FRangeNames; }
    QString GetValue() const override;
    // "a,b" or "[a, b]"; EPropertyConvertError for an unknown member.
    void SetValue(const QString& Value) override;

private:
    TnIntegerArray FRangeValues;
    TnStringArray FRangeNames;
};

class TnClassPropInfo : public TnPropInfo {
public:
    TnClassPropInfo(TnClassInfo* AOwner, const TPropInfo* APropInfo);
    ~TnClassPropInfo() override;
    const char* ClassName() const override { return "TnClassPropInfo"; }
    TObject* Value() const;
    void SetValue(TObject* Value);
    // A class info on the object the property held when this was first read; it keeps that object.
    TnClassInfo* nClassInfo();
    // "(TClassName)", empty for none. Writing is not supported.
    QString GetAsString() const override;

private:
    std::unique_ptr<TnClassInfo> FnClassInfo;
};

// Events. The parameters are those of the registered event type (nTypInfo::RegisterEventType);
// an unregistered signature has no known parameters and is not identifiable. Parameter values
// live in buffers of the parameter's type, made on first use; var parameters may point at the
// caller's data instead. Calling the event through this class is not supported.
class TnMethodPropInfo : public TnPropInfo {
public:
    TnMethodPropInfo(TnClassInfo* AOwner, const TPropInfo* APropInfo);
    ~TnMethodPropInfo() override;
    const char* ClassName() const override { return "TnMethodPropInfo"; }

    TMethodKind MethodKind() const { return FMethodKind; }
    Integer ParamCount() const { return static_cast<Integer>(FParams.size()); }
    // EnTypInfo "List index out of bounds (%d)".
    const TnMethodParamInfo& Params(Integer Index) const;
    const QString& ResultType() const { return FResultType; }
    const TnTypeNameInfo* ResultTypeInfo() const { return FResultTypeInfo; }
    Integer ResultTypeSize() const { return FResultTypeSize; }
    TEventBase Value() const;
    void SetValue(const TEventBase& Value);
    // Every parameter and the result identified, and the event bound to an object's method.
    bool IsCallAble() const;

    // Ignoring ASCII case; -1 when absent (unnamed parameters are never found).
    Integer IndexOfParam(const QString& Name) const;
    // EnTypInfo "No such parameter: %s!" when absent.
    Integer CheckIndexOfParam(const QString& Name) const;
    // Copies *Value (of the parameter's type; null clears) into the parameter's buffer;
    // EnTypInfo "Parameter %s can not be a constant value!" for var and out parameters.
    void SetConstParam(Integer Index, const void* Value);
    void SetConstParam(const QString& Name, const void* Value);
    // Var and out parameters keep the pointer itself; others copy the value.
    void SetVarParam(Integer Index, void* Value);
    void SetVarParam(const QString& Name, void* Value);
    // Copies the parameter's current value into *Value.
    void GetParam(Integer Index, void* Value);
    void GetParam(const QString& Name, void* Value);
    // Copies the result out; EnTypInfo "Method %s doesn't have result value!" for procedures.
    void GetReturn(void* Value);
    // Raises Exception "nTypInfo.DoExecute_StdCall Não implementado".
    [[noreturn]] void Execute();

private:
    struct TSlot {
        void* Data = nullptr;
        bool External = false;  // a var parameter pointing at the caller's data
    };
    void CheckParamIndex(Integer Index) const;
    void* SlotData(TSlot& Slot, const TnTypeNameInfo* Type);
    void ReleaseSlot(TSlot& Slot, const TnTypeNameInfo* Type);

    TMethodKind FMethodKind = mkProcedure;
    std::vector<TnMethodParamInfo> FParams;
    QString FResultType;
    const TnTypeNameInfo* FResultTypeInfo = nullptr;
    Integer FResultTypeSize = 0;
    bool FIdentifiableParams = true;
    std::vector<TSlot> FParamData;
    TSlot FResultData;
};

class TnVariantPropInfo : public TnPropInfo {
public:
    using TnPropInfo::TnPropInfo;
    const char* ClassName() const override { return "TnVariantPropInfo"; }
    QVariant Value() const;
    void SetValue(const QVariant& Value);
    // VarToStr of the value; writing stores the text as a string Variant.
    QString GetAsString() const override;
    void SetAsString(const QString& Value) override;
};

// Interface properties do not exist in this object model; the class keeps the kind's place.
class TnInterfacePropInfo : public TnPropInfo {
public:
    using TnPropInfo::TnPropInfo;
    const char* ClassName() const override { return "TnInterfacePropInfo"; }
};

// --- Class info -------------------------------------------------------------------------------------

// A view of one class, or of one object (its client).
class TnClassInfo : public TObject {
public:
    using TnPropInfoCompare = std::function<int(TnPropInfo* A, TnPropInfo* B)>;

    TnClassInfo() = default;
    explicit TnClassInfo(TObject* AClientInstance);
    TnClassInfo(const TnClassInfo&) = delete;
    TnClassInfo& operator=(const TnClassInfo&) = delete;
    ~TnClassInfo() override;
    const char* ClassName() const override { return "TnClassInfo"; }

    TClass ClientClass() const { return FClientClass; }
    // Both drop the loaded properties. A class without type information raises EnTypInfo
    // "Classe "X" não deriva de TPersistent."; null detaches.
    void SetClientClass(TClass Value);
    TObject* ClientInstance() const { return FClientInstance; }
    void SetClientInstance(TObject* Value);
    QString ClientClassName() const;

    // EnTypInfo "Client class/object not attached!" without a class.
    Integer PropertyCount();
    // Created on first use; EnTypInfo "List index out of bounds (%d)".
    TnPropInfo* Properties(Integer Index);
    void PropertyLoadAll();
    // The first property of that name ignoring ASCII case; nullptr when none.
    TnPropInfo* PropertyByName(const QString& APropName);
    // By name ignoring ASCII case / by Compare (< 0, 0, > 0).
    void SortProperties();
    void CustomSortProperties(const TnPropInfoCompare& Compare);
    void Exchange(Integer Index1, Integer Index2);

    // Fields and methods are not available: each raises Exception "nTypInfo.<routine> Não
    // implementado" (fields and Text after checking that an object is attached).
    [[noreturn]] Integer FieldCount() const;
    [[noreturn]] QString FieldNames(Integer Index) const;
    [[noreturn]] void* FieldAddresses(Integer Index) const;
    [[noreturn]] Integer MethodCount() const;
    [[noreturn]] QString MethodNames(Integer Index) const;
    [[noreturn]] void* MethodAddresses(Integer Index) const;
    [[noreturn]] QString Text() const;

    // Copies the properties of ASource (an object or a TnClassInfo) onto the client. AList
    // names properties (AName + property name): skipped when AIsIgnore, else the only ones
    // copied. Sub-objects are copied recursively; with AListIsFull the names in AList carry the
    // path ("Font.Size"). Errors get "\r\nnTypInfo.Assign da propriedade: <name>" appended.
    virtual void Assign(TObject* ASource, TStrings* AList = nullptr, bool AIsIgnore = true,
                        bool AListIsFull = false, const QString& AName = QString());

private:
    void Attach(TObject* Instance, TClass Class);
    void CheckAttached() const;
    void CheckObjectAttached() const;
    void LoadPropList();
    void QuickSort(Integer L, Integer R, const TnPropInfoCompare& Compare);
    Integer IndexOfName(const QString& Name);

    // Property names ignoring ASCII case, as rtl::SameText compares them.
    struct TNameHash {
        std::size_t operator()(const QString& Name) const;
    };
    struct TNameEqual {
        bool operator()(const QString& A, const QString& B) const;
    };

    TObject* FClientInstance = nullptr;
    TClass FClientClass = nullptr;
    bool FPropListLoaded = false;
    std::vector<const TPropInfo*> FPropList;
    std::vector<std::unique_ptr<TnPropInfo>> FProperties;
    // Name to the first position with it; built on the first look-up, dropped when the list changes.
    std::unordered_map<QString, Integer, TNameHash, TNameEqual> FNameIndex;
};

// --- Unit routines ----------------------------------------------------------------------------------

namespace nTypInfo {
// The type name of the property APropName declared by AClass, for types the C++ one does not
// tell apart ("TDate" for a TDateTime, "Nullable<System.Double>" for a Variant over a
// Nullable<double>). Safe inside AClass's declaration block; the latest registration wins.
// Thread-safe.
void RegisterPropTypeName(TClass AClass, const QString& APropName, const QString& ATypeName);
// TnPropInfo::PropTypeName of the property, without a class info.
QString PropTypeName(const TPropInfo& Prop);
// The property info of the property's kind for Prop, read through AOwner's client (not added
// to AOwner's list).
std::unique_ptr<TnPropInfo> NewPropInfo(TnClassInfo* AOwner, const TPropInfo* Prop);

// TnClassInfo::Assign of ATarget's class info from ASource's; objects that are not TnClassInfo
// are wrapped in temporary ones.
void AssignObject(TObject* ASource, TObject* ATarget, TStrings* AList = nullptr, bool AIsIgnore = true,
                  bool AListIsFull = false, const QString& AName = QString());
// The same with the property names as one text separated by ";" ("Name;Tag").
void AssignObjectProps(TObject* ASource, TObject* ATarget, const QString& APropNames, bool AIsIgnore = true,
                       bool AListIsFull = false, const QString& AName = QString());

// Names and ordinals of an enumeration (Boolean: False, True). EnTypInfo "No a enumeration type!"
// for null, or a property that is not of enumeration kind.
TnStringArray GetEnumNames(const TEnumInfo* TypeInfo);
TnStringArray GetEnumNames(const TPropInfo* Prop);
TnIntegerArray GetEnumValues(const TEnumInfo* TypeInfo);
TnIntegerArray GetEnumValues(const TPropInfo* Prop);
// Appends the names to List (not null); also refuses enumerations of more than 256 members.
void GetEnumNamesStrings(const TEnumInfo* TypeInfo, TStrings* List);

// The same for a C++ enumeration declared with TARNEX_ENUM, or bool.
template <class E>
const TEnumInfo& EnumTypeInfo() {
    if constexpr (std::is_same_v<E, bool>) {
        return rtl::BooleanEnumInfo();
    } else {
        return EnumInfoOf(E{});
    }
}
template <class E>
TnStringArray GetEnumNames() {
    return GetEnumNames(&EnumTypeInfo<E>());
}
template <class E>
TnIntegerArray GetEnumValues() {
    return GetEnumValues(&EnumTypeInfo<E>());
}
}  // namespace nTypInfo
