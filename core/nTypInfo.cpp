/*
 * Gives runtime access to the published properties and events of objects: finds them by name or
 * position, reads and writes them as typed values or text, and copies them between objects. A
 * TnClassInfo attaches to an instance or to a class alone, loads the class's property list on
 * first need and makes a TnPropInfo subclass for a property when it is asked for. Those infos
 * point back to their owner and take the instance from it when a value is accessed, so attaching
 * something else destroys them. Shared behind them are a fixed table of type names and two
 * lock-guarded registries, for event types and for property type names.
 */
#include "core/nTypInfo.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <mutex>
#include <numeric>
#include <shared_mutex>
#include <typeindex>
#include <unordered_map>
#include <utility>

#include "core/nUtil/Numeros.h"
#include "platform/classes/Component.h"
#include "platform/classes/StringList.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

namespace {
const QString NotAttachedText = QStringLiteral("Client class/object not attached!");
const QString NotEnumerationText = QStringLiteral("No a enumeration type!");
const QString NotSupportedText = QStringLiteral("STRID_ALL_NOTSUPPORTED");

[[noreturn]] void RaiseNotAttached() {
    throw EnTypInfo(NotAttachedText);
}

[[noreturn]] void RaiseIndexError(Integer Index) {
    throw EnTypInfo(QStringLiteral("List index out of bounds (%1)").arg(Index));
}

[[noreturn]] void RaiseNotImplemented(const char* Routine) {
    throw Exception(QStringLiteral("nTypInfo.%1 Não implementado").arg(QLatin1String(Routine)));
}

// --- Type-name table --------------------------------------------------------------------------------

template <class T>
void* NewValueOf() {
    // The parentheses value-initialise, so a numeric or Boolean value starts at 0 instead of
    // holding indeterminate bytes.
    return new T();
}
// Assigns through T, so Dest must already hold a constructed T; raw memory will not do for QString
// or the arrays. A null Source resets Dest to the default value.
template <class T>
void CopyValueOf(void* Dest, const void* Source) {
    *static_cast<T*>(Dest) = Source == nullptr ? T() : *static_cast<const T*>(Source);
}
template <class T>
void FreeValueOf(void* Value) {
    delete static_cast<T*>(Value);
}
// Ties a name to the new, copy and free functions of one T. DataSize is the figure given in the
// table, not sizeof(T); allocation and copying go by T and do not depend on it.
template <class T>
TnTypeNameInfo Entry(const char* Name, Integer DataSize) {
    return TnTypeNameInfo{QString::fromLatin1(Name), &typeid(T),     DataSize, &NewValueOf<T>,
                          &CopyValueOf<T>,           &FreeValueOf<T>};
}

// Object references are copied as the pointer's bytes, whatever class the pointer is typed with.
void* NewObjectRef() {
    // The trailing parentheses zero the bytes, so a new reference reads as a null pointer until
    // something is copied in.
    return new unsigned char[sizeof(void*)]();
}
void CopyObjectRef(void* Dest, const void* Source) {
    if (Source == nullptr) {
        std::memset(Dest, 0, sizeof(void*));
    } else {
        std::memcpy(Dest, Source, sizeof(void*));
    }
}
void FreeObjectRef(void* Value) {
    // Must stay an array delete of unsigned char, to match the array new in NewObjectRef.
    delete[] static_cast<unsigned char*>(Value);
}

// Type names held twice: FEntries owns them in registration order for the search by C++ type, and
// FSorted points to them in name order for the binary search by name. Both are filled in the
// constructor and only read afterwards.
class TTypeNameTable {
public:
    TTypeNameTable() {
        Add(Entry<bool>("Boolean", 1));
        Add(Entry<ShortInt>("ShortInt", 1));
        Add(Entry<Byte>("Byte", 1));
        Add(Entry<SmallInt>("SmallInt", 2));
        Add(Entry<Word>("Word", 2));
        Add(Entry<Cardinal>("Cardinal", 4));
        Add(Entry<Integer>("Integer", 4));
        Add(Entry<Int64>("Int64", 8));
        Add(Entry<Single>("Single", 4));
        Add(Entry<Double>("Double", 8));
        Add(Entry<Extended>("Extended", 8));
        Add(Entry<Currency>("Currency", 8));
        // Shares its C++ type with "Int64" above, as "Real" does with "Double" and the string
        // names do with each other. A search by name finds either one, but a search by type stops
        // at the earlier row, so moving these rows changes the name reported for a type.
        Add(Entry<Int64>("Comp", 8));
        Add(Entry<Double>("Real", 8));
        Add(Entry<TDateTime>("TDateTime", 8));
        Add(Entry<char>("AnsiChar", 1));
        Add(Entry<QChar>("Char", 2));
        Add(Entry<QString>("string", 8));
        Add(Entry<QString>("AnsiString", 8));
        Add(Entry<QString>("WideString", 8));
        Add(Entry<QVariant>("Variant", 24));
        // Arrays whose C++ types coincide are listed with the preferred name first, so that a
        // signature's QVector<Integer> is named TnIntegerArray.
        Add(Entry<TnBooleanArray>("TnBooleanArray", 8));
        Add(Entry<TnShortintArray>("TnShortintArray", 8));
        Add(Entry<TnByteArray>("TnByteArray", 8));
        Add(Entry<TnWordArray>("TnWordArray", 8));
        Add(Entry<TnSmallintArray>("TnSmallintArray", 8));
        Add(Entry<TnIntegerArray>("TnIntegerArray", 8));
        Add(Entry<TnLongintArray>("TnLongintArray", 8));
        Add(Entry<TnCardinalArray>("TnCardinalArray", 8));
        Add(Entry<TnLongwordArray>("TnLongwordArray", 8));
        Add(Entry<TnInt64Array>("TnInt64Array", 8));
        Add(Entry<TnSingleArray>("TnSingleArray", 8));
        Add(Entry<TnDoubleArray>("TnDoubleArray", 8));
        Add(Entry<TnExtendedArray>("TnExtendedArray", 8));
        Add(Entry<TnCurrencyArray>("TnCurrencyArray", 8));
        Add(Entry<TnDateTimeArray>("TnDateTimeArray", 8));
        Add(Entry<TnStringArray>("TnStringArray", 8));
        Add(Entry<TnAnsiStringArray>("TnAnsiStringArray", 8));
        Add(Entry<TnWideStringArray>("TnWideStringArray", 8));
        Add(Entry<TnVariantArray>("TnVariantArray", 8));
    }

    const TnTypeNameInfo* Find(const QString& Name) const {
        // LowerBound gives the first name not less than the wanted one, which may be a different
        // name or the end; hence both tests before the entry is returned.
        const auto It = LowerBound(Name);
        return It != FSorted.end() && rtl::CompareText((*It)->Name, Name) == 0 ? *It : nullptr;
    }

    // Walks the entries in registration order, so that of several names for one C++ type the first
    // registered is returned. FSorted would give the alphabetically first instead: "AnsiString"
    // rather than "string" for QString.
    const TnTypeNameInfo* FindOf(const std::type_info& Type) const {
        for (const auto& Info : FEntries) {
            if (*Info->Type == Type) {
                return Info.get();
            }
        }
        return nullptr;
    }

private:
    std::vector<const TnTypeNameInfo*>::const_iterator LowerBound(const QString& Name) const {
        return std::lower_bound(FSorted.begin(), FSorted.end(), Name,
                                [](const TnTypeNameInfo* Info, const QString& Key) {
                                    // Has to be the same comparison that Find and Add use for
                                    // equality; with another order the binary search would miss
                                    // names that are present.
                                    return rtl::CompareText(Info->Name, Key) < 0;
                                });
    }

    // The first registration of a name wins.
    void Add(const TnTypeNameInfo& Info) {
        const auto It = LowerBound(Info.Name);
        if (It != FSorted.end() && rtl::CompareText((*It)->Name, Info.Name) == 0) {
            return;
        }
        // Kept as an offset from the start of FSorted, the position at which the new pointer keeps
        // the names sorted.
        const auto Offset = It - FSorted.begin();
        // The entry is allocated on its own, so the pointers in FSorted, and those handed out by
        // Find, stay valid when FEntries grows and moves its elements.
        FEntries.push_back(std::make_unique<TnTypeNameInfo>(Info));
        FSorted.insert(FSorted.begin() + Offset, FEntries.back().get());
    }

    std::vector<std::unique_ptr<TnTypeNameInfo>> FEntries;  // in registration order
    std::vector<const TnTypeNameInfo*> FSorted;
};

const TTypeNameTable& TypeNameTable() {
    // Built on the first call, which C++ makes thread-safe for a local static. The table is const
    // from then on, so look-ups take no lock.
    static const TTypeNameTable Table;
    return Table;
}

// --- Event types ------------------------------------------------------------------------------------

struct TEventTypeRegistry {
    // Guards Types. Entries are neither replaced nor erased, so a pointer obtained under the lock
    // can still be used after it is released.
    std::mutex Lock;
    std::unordered_map<std::type_index, std::unique_ptr<TnEventType>> Types;

    TEventTypeRegistry() {
        using TNotifySignature = TNotifyEvent::Signature;
        // Runs while the registry itself is being created, so it fills Types directly. Going
        // through RegisterEventType here would re-enter the initialisation of the same static.
        Types.emplace(std::type_index(typeid(TNotifySignature)),
                      std::make_unique<TnEventType>(nTypInfo::detail::EventTypeOf<TNotifySignature>::Make(
                          QStringLiteral("TNotifyEvent"), {QStringLiteral("Sender")})));
    }
};

TEventTypeRegistry& EventTypeRegistry() {
    static TEventTypeRegistry Registry;
    return Registry;
}

// A parameter's or result's type: the type-name table (when the C++ type agrees), then the
// registered classes, then TObject.
const TnTypeNameInfo* IdentifyType(const QString& Name, const std::type_info* CppType, bool IsObject) {
    if (Name.isEmpty()) {
        return nullptr;
    }
    const TnTypeNameInfo* Info = nTypInfo::FindTypeName(Name);
    // The name alone is not enough: the entry's copy function casts to its own C++ type. If a
    // parameter named "Integer" were really an Int64, copying through the Integer entry would
    // treat 8 bytes as 4.
    if (Info != nullptr && CppType != nullptr && *Info->Type == *CppType) {
        return Info;
    }
    // Object parameters share one description whatever their class, since only the pointer is
    // copied. The class name must be known to the class registry or be TObject; otherwise the type
    // counts as unidentified.
    if (IsObject && (rtl::GetClass(Name) != nullptr || rtl::SameText(Name, QStringLiteral("TObject")))) {
        return &nTypInfo::ObjectTypeName();
    }
    return nullptr;
}

bool IsFunctionKind(TMethodKind Kind) {
    return Kind == mkFunction || Kind == mkClassFunction || Kind == mkSafeFunction;
}

// Types below TObject carry the published properties.
bool HasTypeInfo(TClass Class) {
    return Class != nullptr && Class != TObject::StaticClass();
}

[[noreturn]] void RaiseNoTypeInfo(const QString& ClassName) {
    throw EnTypInfo(QStringLiteral("Classe \"%1\" não deriva de TPersistent.").arg(ClassName));
}

// Picks the info class by property kind; the typed accessors rely on this, as AssignProperty casts
// with static_cast after looking at the kind alone. Kinds without a class of their own get the
// plain TnPropInfo, whose text is the property name and whose text setter throws.
std::unique_ptr<TnPropInfo> CreatePropInfo(TnClassInfo* Owner, const TPropInfo* Prop) {
    switch (Prop->Kind) {
        case tkInteger:
            return std::make_unique<TnIntegerPropInfo>(Owner, Prop);
        case tkInt64:
            return std::make_unique<TnInt64PropInfo>(Owner, Prop);
        case tkChar:
            return std::make_unique<TnCharPropInfo>(Owner, Prop);
        case tkWChar:
            return std::make_unique<TnWCharPropInfo>(Owner, Prop);
        case tkEnumeration:
            return std::make_unique<TnEnumerationPropInfo>(Owner, Prop);
        case tkFloat:
            return std::make_unique<TnFloatPropInfo>(Owner, Prop);
        case tkString:
        case tkLString:
        case tkWString:
            return std::make_unique<TnStringPropInfo>(Owner, Prop);
        case tkUString:
            return std::make_unique<TnUStringPropInfo>(Owner, Prop);
        case tkSet:
            return std::make_unique<TnSetPropInfo>(Owner, Prop);
        case tkClass:
            return std::make_unique<TnClassPropInfo>(Owner, Prop);
        case tkMethod:
            return std::make_unique<TnMethodPropInfo>(Owner, Prop);
        case tkVariant:
            return std::make_unique<TnVariantPropInfo>(Owner, Prop);
        case tkInterface:
            return std::make_unique<TnInterfacePropInfo>(Owner, Prop);
        default:
            return std::make_unique<TnPropInfo>(Owner, Prop);
    }
}
}  // namespace

// --- Unit routines: type names and event types --------------------------------------------------------

namespace nTypInfo {

const TnTypeNameInfo* FindTypeName(const QString& Name) {
    return TypeNameTable().Find(Name);
}

const TnTypeNameInfo* FindTypeNameOf(const std::type_info& Type) {
    return TypeNameTable().FindOf(Type);
}

// Kept out of the type-name table, so FindTypeName does not return it; IdentifyType hands it out
// for object parameters. Being a local static, its address stays the same for the life of the
// program.
const TnTypeNameInfo& ObjectTypeName() {
    static const TnTypeNameInfo Info{
        QStringLiteral("TObject"), &typeid(TObject*), 8, &NewObjectRef, &CopyObjectRef, &FreeObjectRef};
    return Info;
}

void RegisterEventType(const std::type_info& Signature, const TnEventType& Type) {
    TEventTypeRegistry& Registry = EventTypeRegistry();
    const std::lock_guard Guard(Registry.Lock);
    // try_emplace keeps an existing entry, so the first registration of a signature wins and
    // pointers already returned by FindEventType are not left dangling.
    Registry.Types.try_emplace(std::type_index(Signature), std::make_unique<TnEventType>(Type));
}

// Returns null for a signature that was not registered. The pointer refers to the registry's own
// entry, so the caller must not free it.
const TnEventType* FindEventType(const std::type_info& Signature) {
    TEventTypeRegistry& Registry = EventTypeRegistry();
    const std::lock_guard Guard(Registry.Lock);
    const auto It = Registry.Types.find(std::type_index(Signature));
    return It == Registry.Types.end() ? nullptr : It->second.get();
}

}  // namespace nTypInfo

// --- TnPropInfo -------------------------------------------------------------------------------------

TnPropInfo::TnPropInfo(TnClassInfo* AOwner, const TPropInfo* APropInfo)
    : FOwner(AOwner), FPropInfo(APropInfo) {
    // The index is the position in the class's own list, not in the owner's, which may have been
    // reordered by Exchange or a sort. It keeps its initial value when there is no owner, no class
    // or no match.
    if (FOwner != nullptr && FOwner->ClientClass() != nullptr) {
        const auto& List = FOwner->ClientClass()->Properties();
        const auto It = std::find(List.begin(), List.end(), APropInfo);
        if (It != List.end()) {
            FNameIndex = static_cast<Integer>(It - List.begin());
        }
    }
}

TnPropInfo::~TnPropInfo() = default;

// Asks the owner every time instead of keeping the object, and throws instead of returning null.
// Accessors that go through here therefore need no null check, and fail with EnTypInfo when the
// owner is attached to a class only.
TObject* TnPropInfo::Instance() const {
    TObject* Result = FOwner == nullptr ? nullptr : FOwner->ClientInstance();
    if (Result == nullptr) {
        RaiseNotAttached();
    }
    return Result;
}

QString TnPropInfo::PropTypeName() const {
    return nTypInfo::PropTypeName(*FPropInfo);
}

namespace {
struct TRegisteredTypeNames {
    std::shared_mutex Lock;
    // Property names ignoring ASCII case, as the class's own look-ups.
    std::unordered_map<TClass, std::unordered_map<QString, QString, rtl::detail::TAsciiCaseHash,
                                                  rtl::detail::TAsciiCaseEqual>>
        Classes;
};
TRegisteredTypeNames& RegisteredTypeNames() {
    static TRegisteredTypeNames Names;
    return Names;
}
}  // namespace

// Sets the type name that PropTypeName reports for one property, ahead of anything derived from
// its kind. A second call for the same class and property replaces the first, unlike
// RegisterEventType. AClass must be the class stored as the property's OwnerClass, since base and
// derived classes are not searched.
void nTypInfo::RegisterPropTypeName(TClass AClass, const QString& APropName, const QString& ATypeName) {
    TRegisteredTypeNames& R = RegisteredTypeNames();
    const std::unique_lock Guard(R.Lock);
    R.Classes[AClass][APropName] = ATypeName;
}

// Looks for a registered name first and otherwise derives one from the kind. An empty result means
// that no name is known, for instance for an event whose signature is not registered.
QString nTypInfo::PropTypeName(const TPropInfo& P) {
    {
        TRegisteredTypeNames& R = RegisteredTypeNames();
        // A shared lock lets several threads look up names at once. The block ends before the
        // switch, so the lock is not held while FindEventType takes the event registry's lock; the
        // name is copied out before release.
        const std::shared_lock Guard(R.Lock);
        if (const auto C = R.Classes.find(P.OwnerClass); C != R.Classes.end()) {
            if (const auto N = C->second.find(P.Name); N != C->second.end()) {
                return N->second;
            }
        }
    }
    switch (P.Kind) {
        case tkInteger:
            return P.TypeName.isEmpty() ? QStringLiteral("Integer") : P.TypeName;
        case tkInt64:
            return QStringLiteral("Int64");
        case tkChar:
            return QStringLiteral("AnsiChar");
        case tkWChar:
            return QStringLiteral("Char");
        case tkEnumeration:
            return P.Enum == nullptr ? QString() : P.Enum->Name();
        case tkSet:
            return P.Enum == nullptr ? QString() : QStringLiteral("set of ") + P.Enum->Name();
        case tkFloat:
            // Checked before FloatType, because a date is stored as a float and would otherwise be
            // reported by its storage type, for example as "Double".
            if (P.IsDateTime) {
                return QStringLiteral("TDateTime");
            }
            switch (P.FloatType) {
                case TFloatType::ftSingle:
                    return QStringLiteral("Single");
                case TFloatType::ftDouble:
                    return QStringLiteral("Double");
                case TFloatType::ftExtended:
                    return QStringLiteral("Extended");
                case TFloatType::ftComp:
                    return QStringLiteral("Comp");
                case TFloatType::ftCurr:
                    return QStringLiteral("Currency");
            }
            return QString();
        case tkString:
            return QStringLiteral("ShortString");
        case tkLString:
            return QStringLiteral("AnsiString");
        case tkWString:
            return QStringLiteral("WideString");
        case tkUString:
            return QStringLiteral("string");
        case tkClass:
            if (P.PropClass != nullptr) {
                return P.PropClass->ClassName();
            }
            // A string-list property may have no PropClass; IsStrings still identifies it.
            return P.IsStrings ? QStringLiteral("TStrings") : QString();
        case tkMethod: {
            const TnEventType* Type =
                P.EventType == nullptr ? nullptr : nTypInfo::FindEventType(*P.EventType);
            return Type == nullptr ? QString() : Type->Name;
        }
        case tkVariant:
            return QStringLiteral("Variant");
        default:
            return QString();
    }
}

std::unique_ptr<TnPropInfo> nTypInfo::NewPropInfo(TnClassInfo* AOwner, const TPropInfo* Prop) {
    return CreatePropInfo(AOwner, Prop);
}

// Returns the NoDefault marker when the property declares no default, so callers must compare with
// NoDefault before using the number as a value.
Int64 TnPropInfo::PropDefault() const {
    return FPropInfo->HasDefault ? FPropInfo->Default : Int64(NoDefault);
}

TVarType TnPropInfo::varType() const {
    const TPropInfo& P = *FPropInfo;
    switch (P.Kind) {
        case tkInteger:
            return rtl::varInteger;
        case tkInt64:
            return rtl::varInt64;
        case tkEnumeration:
            // Boolean is recognised by the address of its enumeration info. Other enumerations are
            // exposed as their names, hence the string type.
            return P.Enum == &rtl::BooleanEnumInfo() ? rtl::varBoolean : rtl::varUString;
        case tkFloat:
            if (P.IsDateTime) {
                return rtl::varDate;
            }
            // Only currency and single have a variant type of their own here; double, extended and
            // comp are all reported as double.
            return P.FloatType == TFloatType::ftCurr     ? rtl::varCurrency
                   : P.FloatType == TFloatType::ftSingle ? rtl::varSingle
                                                         : rtl::varDouble;
        case tkChar:
        case tkWChar:
        case tkSet:
        case tkString:
        case tkLString:
        case tkWString:
        case tkUString:
            return rtl::varUString;
        case tkVariant:
            return rtl::varVariant;
        default:
            return rtl::varEmpty;
    }
}

// Answers false when no object is attached, where the value accessors would throw through
// Instance.
bool TnPropInfo::IsStored() const {
    TObject* Client = FOwner == nullptr ? nullptr : FOwner->ClientInstance();
    return Client != nullptr && FPropInfo->IsStored(Client);
}

// Fallback for kinds without a text form of their own: the property's name stands in for its
// value, and SetAsString refuses the way back.
QString TnPropInfo::GetAsString() const {
    return Name();
}

void TnPropInfo::SetAsString(const QString&) {
    throw EnTypInfo(NotSupportedText);
}

// --- Ordinal kinds ----------------------------------------------------------------------------------

Integer TnIntegerPropInfo::Value() const {
    return static_cast<Integer>(PropInfo()->GetOrd(Instance()));
}

void TnIntegerPropInfo::SetValue(Integer Value) {
    PropInfo()->SetOrd(Instance(), Value);
}

QString TnIntegerPropInfo::GetAsString() const {
    return rtl::IntToStr(Value());
}

void TnIntegerPropInfo::SetAsString(const QString& Value) {
    // Empty text means 0 and does not reach StrToInt; other text is left to StrToInt to accept or
    // refuse. The Int64 version follows the same rule.
    SetValue(Value.isEmpty() ? 0 : rtl::StrToInt(Value));
}

Int64 TnInt64PropInfo::Value() const {
    return PropInfo()->GetInt64(Instance());
}

void TnInt64PropInfo::SetValue(Int64 Value) {
    PropInfo()->SetInt64(Instance(), Value);
}

QString TnInt64PropInfo::GetAsString() const {
    return rtl::IntToStr(Value());
}

void TnInt64PropInfo::SetAsString(const QString& Value) {
    SetValue(Value.isEmpty() ? 0 : rtl::StrToInt64(Value));
}

char TnCharPropInfo::Value() const {
    return static_cast<char>(PropInfo()->GetOrd(Instance()));
}

void TnCharPropInfo::SetValue(char Value) {
    // The cast to unsigned char prevents sign extension. Where char is signed, byte 0xE9 is -23
    // and would be written as that negative ordinal; with the cast it is written as 233.
    PropInfo()->SetOrd(Instance(), static_cast<unsigned char>(Value));
}

QString TnCharPropInfo::GetAsString() const {
    return QString(QChar(rtl::codepage::ToChar(static_cast<unsigned char>(Value()))));
}

void TnCharPropInfo::SetAsString(const QString& Value) {
    // Only the first character counts, and empty text stores the zero character. ToByte is the
    // counterpart of the ToChar used in GetAsString.
    SetValue(Value.isEmpty() ? '\0' : static_cast<char>(rtl::codepage::ToByte(Value.at(0).unicode())));
}

QChar TnWCharPropInfo::Value() const {
    return QChar(static_cast<char16_t>(PropInfo()->GetOrd(Instance())));
}

void TnWCharPropInfo::SetValue(QChar Value) {
    PropInfo()->SetOrd(Instance(), Value.unicode());
}

QString TnWCharPropInfo::GetAsString() const {
    return QString(Value());
}

void TnWCharPropInfo::SetAsString(const QString& Value) {
    // Takes the first UTF-16 unit and ignores the rest, so a character stored as a surrogate pair
    // is not kept whole.
    SetValue(Value.isEmpty() ? QChar(u'\0') : Value.at(0));
}

// Loads ordinals and names up front as two lists that match by index. GetEnumValues throws for a
// null Enum, so an object that was constructed has a non-null Enum, which ValueName and
// SetValueName dereference without a test.
TnEnumerationPropInfo::TnEnumerationPropInfo(TnClassInfo* AOwner, const TPropInfo* APropInfo)
    : TnPropInfo(AOwner, APropInfo),
      FRangeValues(nTypInfo::GetEnumValues(APropInfo->Enum)),
      FRangeNames(nTypInfo::GetEnumNames(APropInfo->Enum)) {}

Integer TnEnumerationPropInfo::Value() const {
    return static_cast<Integer>(PropInfo()->GetOrd(Instance()));
}

void TnEnumerationPropInfo::SetValue(Integer Value) {
    PropInfo()->SetOrd(Instance(), Value);
}

QString TnEnumerationPropInfo::ValueName() const {
    return rtl::GetEnumName(*PropInfo()->Enum, Value());
}

void TnEnumerationPropInfo::SetValueName(const QString& Value) {
    const int Ordinal = rtl::GetEnumValue(*PropInfo()->Enum, Value);
    // A negative ordinal from GetEnumValue means that the name is unknown. It is turned into an
    // exception before SetValue, so the property keeps its old value.
    if (Ordinal < 0) {
        throw EPropertyConvertError(QStringLiteral("Elemento de propriedade inválido: %1").arg(Value));
    }
    SetValue(Ordinal);
}

TnSetPropInfo::TnSetPropInfo(TnClassInfo* AOwner, const TPropInfo* APropInfo)
    : TnStringPropInfo(AOwner, APropInfo),
      FRangeValues(nTypInfo::GetEnumValues(APropInfo->Enum)),
      FRangeNames(nTypInfo::GetEnumNames(APropInfo->Enum)) {}

// Builds the bracketed list from the bits of the ordinal. For elements A, B and C with ordinals 0
// to 2, the value 5 (binary 101) gives "[A,C]", and 0 gives "[]". FRangeNames[I] belongs to
// FRangeValues[I], as GetEnumNames and GetEnumValues list the elements in the same order.
QString TnSetPropInfo::GetValue() const {
    const Int64 Bits = PropInfo()->GetOrd(Instance());
    QString Result = QStringLiteral("[");
    bool First = true;
    for (qsizetype I = 0; I < FRangeValues.size(); ++I) {
        const Integer Ordinal = FRangeValues[I];
        // The bounds keep the shift valid and limit the text to the 32 bits a set ordinal is read
        // as; elements with other ordinals are left out. Int64(1) keeps bit 31 from landing in the
        // sign bit of a 32-bit int.
        if (Ordinal >= 0 && Ordinal <= 31 && (Bits & (Int64(1) << Ordinal)) != 0) {
            if (!First) {
                Result += u',';
            }
            Result += FRangeNames[I];
            First = false;
        }
    }
    return Result + u']';
}

void TnSetPropInfo::SetValue(const QString& Value) {
    // Fetched before the text is parsed, so that a missing object is reported as such even when
    // the text is also invalid. As two arguments of one call, the order of evaluation would be
    // open.
    TObject* Client = Instance();
    PropInfo()->SetOrd(Client, rtl::StringToSet(*PropInfo()->Enum, Value));
}

// --- Floats, strings, variants ------------------------------------------------------------------------

double TnFloatPropInfo::Value() const {
    return PropInfo()->GetFloat(Instance());
}

void TnFloatPropInfo::SetValue(double Value) {
    PropInfo()->SetFloat(Instance(), Value);
}

QString TnFloatPropInfo::GetAsString() const {
    return rtl::FloatToStr(Value());
}

void TnFloatPropInfo::SetAsString(const QString& Value) {
    // Taken first for the same reason as in TnSetPropInfo::SetValue: the missing object is
    // reported ahead of a conversion error. Empty text stores 0.0.
    TObject* Client = Instance();
    PropInfo()->SetFloat(Client, Value.isEmpty() ? 0.0 : nUtil::StrParaFloat(Value));
}

QString TnStringPropInfo::GetValue() const {
    return PropInfo()->GetStr(Instance());
}

void TnStringPropInfo::SetValue(const QString& Value) {
    PropInfo()->SetStr(Instance(), Value);
}

QString TnUStringPropInfo::Value() const {
    return PropInfo()->GetStr(Instance());
}

void TnUStringPropInfo::SetValue(const QString& Value) {
    PropInfo()->SetStr(Instance(), Value);
}

QVariant TnVariantPropInfo::Value() const {
    return PropInfo()->GetVariant(Instance());
}

void TnVariantPropInfo::SetValue(const QVariant& Value) {
    PropInfo()->SetVariant(Instance(), Value);
}

QString TnVariantPropInfo::GetAsString() const {
    return rtl::VarToStr(Value());
}

void TnVariantPropInfo::SetAsString(const QString& Value) {
    SetValue(QVariant(Value));
}

// --- Objects ----------------------------------------------------------------------------------------

TnClassPropInfo::TnClassPropInfo(TnClassInfo* AOwner, const TPropInfo* APropInfo)
    : TnPropInfo(AOwner, APropInfo) {}

TnClassPropInfo::~TnClassPropInfo() = default;

TObject* TnClassPropInfo::Value() const {
    return PropInfo()->GetObject(Instance());
}

void TnClassPropInfo::SetValue(TObject* Value) {
    PropInfo()->SetObject(Instance(), Value);
}

// Creates the info for the nested object on the first call and owns it, so callers must not delete
// the result. A null property value gives an info that is attached to nothing, on which property
// access throws.
TnClassInfo* TnClassPropInfo::nClassInfo() {
    if (!FnClassInfo) {
        FnClassInfo = std::make_unique<TnClassInfo>(Value());
    }
    return FnClassInfo.get();
}

// Gives the class name in parentheses, such as "(TFont)", or empty text for a null reference. It
// identifies the kind of object only; AssignProperty copies objects through their own properties,
// not through this text.
QString TnClassPropInfo::GetAsString() const {
    const TObject* Object = Value();
    return Object == nullptr ? QString() : u'(' + QString::fromUtf8(Object->ClassName()) + u')';
}

// --- Events -----------------------------------------------------------------------------------------

TnMethodPropInfo::TnMethodPropInfo(TnClassInfo* AOwner, const TPropInfo* APropInfo)
    : TnPropInfo(AOwner, APropInfo) {
    // The parameter list comes from the event type registered for the signature at this moment; a
    // registration made later does not reach an info that already exists.
    const TnEventType* Type =
        APropInfo->EventType == nullptr ? nullptr : nTypInfo::FindEventType(*APropInfo->EventType);
    // Without a registered type there are no parameters to describe. Clearing FIdentifiableParams
    // keeps IsCallAble from taking the empty list for an event without parameters.
    if (Type == nullptr) {
        FIdentifiableParams = false;
        return;
    }
    FMethodKind = Type->MethodKind;
    for (const TnEventParamType& Desc : Type->Params) {
        TnMethodParamInfo Param;
        Param.Flags = Desc.Flags;
        Param.Name = Desc.Name;
        Param.TypeName = Desc.TypeName;
        Param.TypeInfo = IdentifyType(Desc.TypeName, Desc.Type, Desc.IsObject);
        // One unidentified parameter makes the whole event uncallable, but it is still listed, so
        // that indexes keep matching the signature.
        if (Param.TypeInfo == nullptr) {
            FIdentifiableParams = false;
        } else {
            Param.DataSize = Param.TypeInfo->DataSize;
        }
        FParams.push_back(Param);
    }
    // One slot per parameter, with the same index in both lists; the destructor and the parameter
    // accessors depend on this. The slots stay empty until a value is set or read.
    FParamData.resize(FParams.size());
    if (IsFunctionKind(FMethodKind)) {
        FResultType = Type->ResultType;
        FResultTypeInfo = IdentifyType(Type->ResultType, Type->ResultCppType, Type->ResultIsObject);
        FResultTypeSize = FResultTypeInfo == nullptr ? 0 : FResultTypeInfo->DataSize;
    }
}

// Each slot is freed with the type that allocated it. ReleaseSlot skips variables bound by
// SetVarParam, as these belong to the caller.
TnMethodPropInfo::~TnMethodPropInfo() {
    for (std::size_t I = 0; I < FParamData.size(); ++I) {
        ReleaseSlot(FParamData[I], FParams[I].TypeInfo);
    }
    ReleaseSlot(FResultData, FResultTypeInfo);
}

const TnMethodParamInfo& TnMethodPropInfo::Params(Integer Index) const {
    CheckParamIndex(Index);
    return FParams[static_cast<std::size_t>(Index)];
}

TEventBase TnMethodPropInfo::Value() const {
    return PropInfo()->GetMethod(Instance());
}

void TnMethodPropInfo::SetValue(const TEventBase& Value) {
    PropInfo()->SetMethod(Instance(), Value);
}

bool TnMethodPropInfo::IsCallAble() const {
    // The signature is tested before the value, so an event with unknown types answers false even
    // when no object is attached. Past this point Value throws without an object.
    if (!FIdentifiableParams || (IsFunctionKind(FMethodKind) && FResultTypeInfo == nullptr)) {
        return false;
    }
    const TEventBase Event = Value();
    return Event.Assigned() && Event.Data() != nullptr;
}

Integer TnMethodPropInfo::IndexOfParam(const QString& Name) const {
    for (std::size_t I = 0; I < FParams.size(); ++I) {
        // Unnamed parameters are passed over; otherwise a search for an empty name would match the
        // first of them instead of returning -1.
        if (!FParams[I].Name.isEmpty() && rtl::SameText(FParams[I].Name, Name)) {
            return static_cast<Integer>(I);
        }
    }
    return -1;
}

Integer TnMethodPropInfo::CheckIndexOfParam(const QString& Name) const {
    const Integer Index = IndexOfParam(Name);
    if (Index < 0) {
        throw EnTypInfo(QStringLiteral("No such parameter: %1!").arg(Name));
    }
    return Index;
}

void TnMethodPropInfo::CheckParamIndex(Integer Index) const {
    if (Index < 0 || Index >= ParamCount()) {
        RaiseIndexError(Index);
    }
}

// Allocates the slot's value on first use, so a parameter read before it was set yields the
// default of its type. With a null Type nothing is allocated and the result may be null.
void* TnMethodPropInfo::SlotData(TSlot& Slot, const TnTypeNameInfo* Type) {
    if (Slot.Data == nullptr && Type != nullptr) {
        Slot.Data = Type->NewValue();
        Slot.External = false;
    }
    return Slot.Data;
}

// Frees only what SlotData allocated. Resetting the slot afterwards makes a second release
// harmless and lets the slot be filled again.
void TnMethodPropInfo::ReleaseSlot(TSlot& Slot, const TnTypeNameInfo* Type) {
    if (Slot.Data != nullptr && !Slot.External && Type != nullptr) {
        Type->FreeValue(Slot.Data);
    }
    Slot = TSlot();
}

// Copies the value into the slot, so the caller's variable may go away after the call; a null
// Value stores the type's default. Var and out parameters are refused, because a copy could not
// carry a result back to the caller.
void TnMethodPropInfo::SetConstParam(Integer Index, const void* Value) {
    CheckParamIndex(Index);
    const TnMethodParamInfo& Param = FParams[static_cast<std::size_t>(Index)];
    if (Param.Flags.Contains(pfVar) || Param.Flags.Contains(pfOut)) {
        throw EnTypInfo(
            QStringLiteral("Parameter %1 can not be a constant value!").arg(Name() + u'.' + Param.Name));
    }
    // A parameter of unidentified type is passed over without an error; IsCallAble already reports
    // such an event as not callable.
    if (Param.TypeInfo != nullptr) {
        Param.TypeInfo->CopyValue(SlotData(FParamData[static_cast<std::size_t>(Index)], Param.TypeInfo),
                                  Value);
    }
}

void TnMethodPropInfo::SetConstParam(const QString& Name, const void* Value) {
    SetConstParam(CheckIndexOfParam(Name), Value);
}

// For var and out parameters the slot keeps the caller's pointer instead of a copy. The variable
// must have the parameter's type and outlive the use of the slot. Other parameters are copied by
// SetConstParam, so one method can serve both sorts.
void TnMethodPropInfo::SetVarParam(Integer Index, void* Value) {
    CheckParamIndex(Index);
    const TnMethodParamInfo& Param = FParams[static_cast<std::size_t>(Index)];
    if (!Param.Flags.Contains(pfVar) && !Param.Flags.Contains(pfOut)) {
        SetConstParam(Index, Value);
        return;
    }
    TSlot& Slot = FParamData[static_cast<std::size_t>(Index)];
    // Has to come before the new pointer is stored, or an owned value from an earlier GetParam
    // would leak.
    ReleaseSlot(Slot, Param.TypeInfo);
    Slot.Data = Value;
    // A null pointer unbinds the parameter: the slot counts as empty, and SlotData allocates an
    // owned default at the next read.
    Slot.External = Value != nullptr;
}

void TnMethodPropInfo::SetVarParam(const QString& Name, void* Value) {
    SetVarParam(CheckIndexOfParam(Name), Value);
}

// Copies the slot's content into the caller's variable, which must be a constructed object of the
// parameter's type. For a bound var parameter this reads the caller's own variable. A null Value
// or an unidentified type leaves everything unchanged.
void TnMethodPropInfo::GetParam(Integer Index, void* Value) {
    CheckParamIndex(Index);
    const TnMethodParamInfo& Param = FParams[static_cast<std::size_t>(Index)];
    if (Param.TypeInfo != nullptr && Value != nullptr) {
        Param.TypeInfo->CopyValue(Value,
                                  SlotData(FParamData[static_cast<std::size_t>(Index)], Param.TypeInfo));
    }
}

void TnMethodPropInfo::GetParam(const QString& Name, void* Value) {
    GetParam(CheckIndexOfParam(Name), Value);
}

void TnMethodPropInfo::GetReturn(void* Value) {
    // Only the function kinds get a result type in the constructor. For them, an unidentified
    // result type leaves Value untouched instead of throwing.
    if (!IsFunctionKind(FMethodKind)) {
        throw EnTypInfo(QStringLiteral("Method %1 doesn't have result value!").arg(Name()));
    }
    if (FResultTypeInfo != nullptr && Value != nullptr) {
        FResultTypeInfo->CopyValue(Value, SlotData(FResultData, FResultTypeInfo));
    }
}

void TnMethodPropInfo::Execute() {
    RaiseNotImplemented("DoExecute_StdCall");
}

// --- TnClassInfo ------------------------------------------------------------------------------------

TnClassInfo::TnClassInfo(TObject* AClientInstance) {
    SetClientInstance(AClientInstance);
}

TnClassInfo::~TnClassInfo() = default;

// Drops everything derived from the previous class, so pointers obtained earlier from Properties
// or PropertyByName become invalid, even when the same object is attached again. Any sort order is
// lost too. The new list is not loaded until it is needed.
void TnClassInfo::Attach(TObject* Instance, TClass Class) {
    FProperties.clear();
    FPropList.clear();
    FNameIndex.clear();
    FPropListLoaded = false;
    FClientInstance = Instance;
    FClientClass = Class;
}

// Checks the class before calling Attach, so a rejected object leaves the previous attachment in
// place. Null detaches. An object whose class is TObject itself is refused, since published
// properties start below it.
void TnClassInfo::SetClientInstance(TObject* Value) {
    if (Value == nullptr) {
        Attach(nullptr, nullptr);
        return;
    }
    const TClass Class = Value->ClassType();
    if (!HasTypeInfo(Class)) {
        RaiseNoTypeInfo(QString::fromUtf8(Value->ClassName()));
    }
    Attach(Value, Class);
}

// Attaches a class without an object: properties can be listed and their names and types read,
// while reading or writing a value throws in Instance. Null detaches.
void TnClassInfo::SetClientClass(TClass Value) {
    if (Value != nullptr && !HasTypeInfo(Value)) {
        RaiseNoTypeInfo(Value->ClassName());
    }
    Attach(nullptr, Value);
}

QString TnClassInfo::ClientClassName() const {
    if (FClientInstance != nullptr) {
        return QString::fromUtf8(FClientInstance->ClassName());
    }
    return FClientClass == nullptr ? QString() : FClientClass->ClassName();
}

void TnClassInfo::CheckAttached() const {
    if (FClientClass == nullptr) {
        RaiseNotAttached();
    }
}

void TnClassInfo::CheckObjectAttached() const {
    if (FClientInstance == nullptr) {
        RaiseNotAttached();
    }
}

void TnClassInfo::LoadPropList() {
    CheckAttached();
    // A flag and not a test for an empty list, since a class may have no published properties and
    // would then be loaded again at every call.
    if (!FPropListLoaded) {
        // A copy, so that Exchange and the sorts reorder the list of this info only and leave the
        // class's own list alone.
        FPropList = FClientClass->Properties();
        FProperties.clear();
        // Makes room for one info per property, all null at first; Properties creates them one at
        // a time. Both lists must keep the same length and order.
        FProperties.resize(FPropList.size());
        FPropListLoaded = true;
    }
}

Integer TnClassInfo::PropertyCount() {
    LoadPropList();
    return static_cast<Integer>(FPropList.size());
}

TnPropInfo* TnClassInfo::Properties(Integer Index) {
    // PropertyCount also loads the list, so it must run before FProperties is indexed. A negative
    // index is rejected without loading anything.
    if (Index < 0 || Index >= PropertyCount()) {
        RaiseIndexError(Index);
    }
    auto& Slot = FProperties[static_cast<std::size_t>(Index)];
    if (!Slot) {
        Slot = CreatePropInfo(this, FPropList[static_cast<std::size_t>(Index)]);
    }
    return Slot.get();
}

void TnClassInfo::PropertyLoadAll() {
    const Integer Count = PropertyCount();
    for (Integer I = 0; I < Count; ++I) {
        Properties(I);
    }
}

// Hashes the UTF-16 units with a to z folded to upper case, for example 97 ("a") to 65 ("A"), so
// that "Left" and "LEFT" land in the same bucket. Names that TNameEqual accepts as equal must hash
// alike, or the map would miss them; change the two together.
std::size_t TnClassInfo::TNameHash::operator()(const QString& Name) const {
    std::size_t Hash = 14695981039346656037ULL;
    for (const QChar C : Name) {
        char16_t U = C.unicode();
        if (U >= u'a' && U <= u'z') {
            U = static_cast<char16_t>(U - (u'a' - u'A'));
        }
        Hash = (Hash ^ U) * 1099511628211ULL;
    }
    return Hash;
}

bool TnClassInfo::TNameEqual::operator()(const QString& A, const QString& B) const {
    // The plain comparison comes first as the short path for names in the same letter case;
    // SameText settles the rest.
    return A == B || rtl::SameText(A, B);
}

Integer TnClassInfo::IndexOfName(const QString& Name) {
    const Integer Count = PropertyCount();
    // Built on the first look-up and again after Exchange has cleared it, so an empty map means
    // "not built" and not "no names". A class without properties skips this and gets -1.
    if (FNameIndex.empty() && Count > 0) {
        FNameIndex.reserve(static_cast<std::size_t>(Count));
        for (Integer I = 0; I < Count; ++I) {
            // try_emplace keeps the first position when a name occurs twice, so the property
            // earlier in the current order is the one found.
            FNameIndex.try_emplace(FPropList[static_cast<std::size_t>(I)]->Name, I);
        }
    }
    const auto It = FNameIndex.find(Name);
    return It == FNameIndex.end() ? -1 : It->second;
}

TnPropInfo* TnClassInfo::PropertyByName(const QString& APropName) {
    const Integer Index = IndexOfName(APropName);
    return Index < 0 ? nullptr : Properties(Index);
}

// Both indexes are checked before anything moves. The list entries and their infos are swapped
// together, so each info stays beside its property and pointers from Properties remain valid, only
// at another index.
void TnClassInfo::Exchange(Integer Index1, Integer Index2) {
    const Integer Count = PropertyCount();
    if (Index1 < 0 || Index1 >= Count) {
        RaiseIndexError(Index1);
    }
    if (Index2 < 0 || Index2 >= Count) {
        RaiseIndexError(Index2);
    }
    std::swap(FPropList[static_cast<std::size_t>(Index1)], FPropList[static_cast<std::size_t>(Index2)]);
    std::swap(FProperties[static_cast<std::size_t>(Index1)], FProperties[static_cast<std::size_t>(Index2)]);
    // The map stores positions, and two of them have just changed; IndexOfName rebuilds it when
    // next called.
    FNameIndex.clear();
}

void TnClassInfo::SortProperties() {
    CustomSortProperties([](TnPropInfo* A, TnPropInfo* B) { return rtl::CompareText(A->Name(), B->Name()); });
}

// Compare receives the infos, so sorting two or more properties creates those it compares. The
// order lasts until the next Attach.
void TnClassInfo::CustomSortProperties(const TnPropInfoCompare& Compare) {
    const Integer Count = PropertyCount();
    if (Count > 1) {
        QuickSort(0, Count - 1, Compare);
    }
}

// Sorts L to R in place by recursing into the left part and looping over the right. Elements move
// through Exchange, which keeps both lists in step. Compare must be a consistent ordering, because
// the inner scans have no bounds check of their own and rely on the pivot to stop them.
void TnClassInfo::QuickSort(Integer L, Integer R, const TnPropInfoCompare& Compare) {
    // Declared outside the loop because the closing condition reads it.
    Integer I;
    do {
        I = L;
        Integer J = R;
        Integer P = (L + R) / 2;
        do {
            while (Compare(Properties(I), Properties(P)) < 0) {
                ++I;
            }
            while (Compare(Properties(J), Properties(P)) > 0) {
                --J;
            }
            if (I <= J) {
                if (I != J) {
                    Exchange(I, J);
                }
                if (P == I) {
                    P = J;
                } else if (P == J) {
                    P = I;
                }
                ++I;
                --J;
            }
        } while (I <= J);
        if (L < J) {
            QuickSort(L, J, Compare);
        }
        L = I;
    } while (I < R);
}

Integer TnClassInfo::FieldCount() const {
    CheckObjectAttached();
    RaiseNotImplemented("GetObjectFieldCount");
}

QString TnClassInfo::FieldNames(Integer) const {
    CheckObjectAttached();
    RaiseNotImplemented("GetObjectFieldAt");
}

void* TnClassInfo::FieldAddresses(Integer) const {
    CheckObjectAttached();
    RaiseNotImplemented("GetObjectFieldAt");
}

Integer TnClassInfo::MethodCount() const {
    CheckAttached();
    RaiseNotImplemented("GetClassMethodCount");
}

QString TnClassInfo::MethodNames(Integer) const {
    CheckAttached();
    RaiseNotImplemented("GetClassMethodAt");
}

void* TnClassInfo::MethodAddresses(Integer) const {
    CheckAttached();
    RaiseNotImplemented("GetClassMethodAt");
}

QString TnClassInfo::Text() const {
    CheckObjectAttached();
    RaiseNotImplemented("GetObjectFieldCount");
}

namespace {
// Integers, strings and enumerations are compared and written as values, on the two objects
// directly: their text is their value one to one (enumerations when both are of one type and the
// value has a name). False for other kinds, and when an object is missing.
bool AssignPlainValue(const TPropInfo& To, TObject* Target, TnPropInfo* S) {
    TObject* const Origin = S->Owner()->ClientInstance();
    if (Target == nullptr || Origin == nullptr) {
        return false;
    }
    const TPropInfo& From = *S->PropInfo();
    switch (To.Kind) {
        case tkInteger:
        case tkEnumeration: {
            const Integer Value = static_cast<Integer>(From.GetOrd(Origin));
            // An ordinal means the same only within one enumeration type, and only a value in
            // range has a name. In other cases the answer is false, and AssignProperty compares
            // and writes the text instead.
            if (To.Kind == tkEnumeration &&
                (From.Enum == nullptr || From.Enum != To.Enum || Value < From.Enum->Min() || Value > From.Enum->Max())) {
                return false;
            }
            // The setter is called only for a real difference, so equal values do not trigger
            // whatever it does besides storing. The other kinds follow the same pattern.
            if (static_cast<Integer>(To.GetOrd(Target)) != Value) {
                To.SetOrd(Target, Value);
            }
            return true;
        }
        case tkInt64: {
            const Int64 Value = From.GetInt64(Origin);
            if (To.GetInt64(Target) != Value) {
                To.SetInt64(Target, Value);
            }
            return true;
        }
        case tkUString: {
            const QString Value = From.GetStr(Origin);
            if (To.GetStr(Target) != Value) {
                To.SetStr(Target, Value);
            }
            return true;
        }
        default:
            return false;
    }
}

// Target property P from S, the source's property of the same name and kind.
void AssignProperty(TnPropInfo* P, TnPropInfo* S, TStrings* AList, bool AIsIgnore, bool AListIsFull,
                    const QString& AName) {
    switch (P->Kind()) {
        case tkClass: {
            auto* Target = static_cast<TnClassPropInfo*>(P);
            auto* From = static_cast<TnClassPropInfo*>(S);
            TObject* SourceObject = From->Value();
            TObject* TargetObject = Target->Value();
            // With two different objects the contents are copied and the target keeps its own
            // object. If both properties refer to the same object there is nothing to copy.
            if (SourceObject != nullptr && TargetObject != nullptr && SourceObject != TargetObject) {
                auto* TargetList = dynamic_cast<TStrings*>(TargetObject);
                auto* SourceList = dynamic_cast<TStrings*>(SourceObject);
                if (TargetList != nullptr && SourceList != nullptr) {
                    // String lists copy themselves as a whole, so the property list and its prefix
                    // play no part inside them.
                    TargetList->Assign(*SourceList);
                    return;
                }
                // With AListIsFull, list entries are full paths: for property Font at the top
                // level the prefix is "Font.", and its Color is looked up as "Font.Color". Without
                // it the prefix is empty, and an entry "Color" applies at any depth.
                const QString Prefix = AListIsFull ? AName + P->Name() + u'.' : QString();
                Target->nClassInfo()->Assign(From->nClassInfo(), AList, AIsIgnore, AListIsFull, Prefix);
                auto* TargetItems = dynamic_cast<TCollection*>(TargetObject);
                auto* SourceItems = dynamic_cast<TCollection*>(SourceObject);
                if (TargetItems != nullptr && SourceItems != nullptr) {
                    // Every source item is copied into an item newly added to the target, under
                    // the prefix of the collection itself. With full names, an entry
                    // "Columns.Width" thus covers Width in all the items of Columns.
                    for (int I = 0; I < SourceItems->Count(); ++I) {
                        nTypInfo::AssignObject(SourceItems->Items(I), TargetItems->Add(), AList, AIsIgnore,
                                               AListIsFull, Prefix);
                    }
                }
            } else if (S->HasSetProc() && SourceObject != nullptr && TargetObject == nullptr) {
                // The target has no object of its own, so it is given the source's reference, and
                // both then share one object. A null source leaves the target as it is.
                Target->SetValue(SourceObject);
            }
            return;
        }
        case tkMethod:
            static_cast<TnMethodPropInfo*>(P)->SetValue(static_cast<TnMethodPropInfo*>(S)->Value());
            return;
        case tkInterface:
            return;
        case tkFloat: {
            // By value: the float text (FloatToStr) is not what the text setter reads back, which
            // takes "." for thousands and no exponent, and it keeps only 15 digits.
            const TPropInfo& To = *P->PropInfo();
            const TPropInfo& From = *S->PropInfo();
            TObject* const Target = P->Owner()->ClientInstance();
            TObject* const Origin = S->Owner()->ClientInstance();
            // When both sides are currency the value stays in that type, which avoids a detour
            // through double and its rounding.
            if (To.FloatType == TFloatType::ftCurr && From.FloatType == TFloatType::ftCurr) {
                const Currency Value = From.GetCurrency(Origin);
                if (To.GetCurrency(Target) != Value) {
                    To.SetCurrency(Target, Value);
                }
                return;
            }
            const double Value = From.GetFloat(Origin);
            // Compares bits and not numbers. With a plain comparison NaN would differ from itself
            // and be written every time, while 0.0 and -0.0 would count as equal and the sign
            // would be lost.
            if (std::bit_cast<quint64>(To.GetFloat(Target)) != std::bit_cast<quint64>(Value)) {
                To.SetFloat(Target, Value);
            }
            return;
        }
        default:
            break;
    }
    // Compared exactly: a change of letter case is a change.
    const QString Value = S->AsString();
    if (P->AsString() != Value) {
        P->SetAsString(Value);
    }
}
}  // namespace

// Copies matching properties from ASource, which may be a TnClassInfo or an ordinary object that
// is wrapped for the duration of the call. There is no rollback: if a property throws, those
// before it keep their new values.
void TnClassInfo::Assign(TObject* ASource, TStrings* AList, bool AIsIgnore, bool AListIsFull,
                         const QString& AName) {
    std::unique_ptr<TnClassInfo> Temporary;
    TnClassInfo* Source = dynamic_cast<TnClassInfo*>(ASource);
    if (Source == nullptr) {
        Temporary = std::make_unique<TnClassInfo>(ASource);
        Source = Temporary.get();
    }
    // The list is checked on the plain property first: the infos of skipped ones are never made.
    const Integer Count = PropertyCount();
    for (Integer I = 0; I < Count; ++I) {
        const TPropInfo* Prop = FPropList[static_cast<std::size_t>(I)];
        if (!Prop->Readable) {
            continue;
        }
        // With AIsIgnore the list names what to leave out, otherwise what to copy. Without a list,
        // AIsIgnore true copies everything and skips this block, while false copies nothing, as no
        // property can be listed.
        if (AList != nullptr || !AIsIgnore) {
            const bool Listed =
                AList != nullptr && AList->IndexOf(AName.isEmpty() ? Prop->Name : AName + Prop->Name) >= 0;
            // Applies to an object property before its contents are visited. To copy only
            // "Font.Color", the list must therefore hold "Font" as well, or the whole object is
            // passed over.
            if (Listed == AIsIgnore) {
                continue;
            }
        }
        try {
            TnPropInfo* S = Source->PropertyByName(Prop->Name);
            // Skips names the source does not have and properties of another kind; no conversion
            // between kinds is tried. A source property without a setter is skipped too, unless it
            // is an object, whose contents can be copied without replacing the reference.
            if (S == nullptr || (!S->HasSetProc() && S->Kind() != tkClass) || S->Kind() != Prop->Kind) {
                continue;
            }
            if (!AssignPlainValue(*Prop, FClientInstance, S)) {
                AssignProperty(Properties(I), S, AList, AIsIgnore, AListIsFull, AName);
            }
        } catch (Exception& E) {
            // Adds the property name and rethrows the same exception, so its type is kept. In
            // nested objects each level adds a line, the innermost first, which gives the path to
            // the failing property.
            E.SetMessage(E.Message() + QStringLiteral("\r\nnTypInfo.Assign da propriedade: ") + Prop->Name);
            throw;
        }
    }
}

// --- Unit routines ----------------------------------------------------------------------------------

namespace nTypInfo {

// Accepts ordinary objects and TnClassInfo instances on either side; the infos created here live
// until the call returns. A null ATarget yields an unattached info, and Assign then throws when it
// asks for the property count.
void AssignObject(TObject* ASource, TObject* ATarget, TStrings* AList, bool AIsIgnore, bool AListIsFull,
                  const QString& AName) {
    std::unique_ptr<TnClassInfo> SourceInfo;
    std::unique_ptr<TnClassInfo> TargetInfo;
    TnClassInfo* Source = dynamic_cast<TnClassInfo*>(ASource);
    if (Source == nullptr) {
        SourceInfo = std::make_unique<TnClassInfo>(ASource);
        Source = SourceInfo.get();
    }
    TnClassInfo* Target = dynamic_cast<TnClassInfo*>(ATarget);
    if (Target == nullptr) {
        TargetInfo = std::make_unique<TnClassInfo>(ATarget);
        Target = TargetInfo.get();
    }
    Target->Assign(Source, AList, AIsIgnore, AListIsFull, AName);
}

void AssignObjectProps(TObject* ASource, TObject* ATarget, const QString& APropNames, bool AIsIgnore,
                       bool AListIsFull, const QString& AName) {
    TStringList List;
    // Each name becomes a line of its own: "Left;Top" gives two entries. Blanks around the
    // semicolon are not removed here, so names should be written without them. The QString copy is
    // needed because replace changes the string it is called on.
    List.SetText(QString(APropNames).replace(u';', QStringLiteral("\r\n")));
    AssignObject(ASource, ATarget, &List, AIsIgnore, AListIsFull, AName);
}

TnStringArray GetEnumNames(const TEnumInfo* TypeInfo) {
    if (TypeInfo == nullptr) {
        throw EnTypInfo(NotEnumerationText);
    }
    return TnStringArray(TypeInfo->Names().begin(), TypeInfo->Names().end());
}

// Accepts enumeration properties only. A set property is refused although it has an Enum, which is
// why TnSetPropInfo calls the TEnumInfo version.
TnStringArray GetEnumNames(const TPropInfo* Prop) {
    if (Prop == nullptr || Prop->Kind != tkEnumeration) {
        throw EnTypInfo(NotEnumerationText);
    }
    return GetEnumNames(Prop->Enum);
}

TnIntegerArray GetEnumValues(const TEnumInfo* TypeInfo) {
    if (TypeInfo == nullptr) {
        throw EnTypInfo(NotEnumerationText);
    }
    TnIntegerArray Result(TypeInfo->Count());
    // Ordinals are taken as consecutive from Min: Min 0 and Count 3 give 0, 1, 2. Each one belongs
    // to the name at the same index in GetEnumNames.
    std::iota(Result.begin(), Result.end(), TypeInfo->Min());
    return Result;
}

TnIntegerArray GetEnumValues(const TPropInfo* Prop) {
    if (Prop == nullptr || Prop->Kind != tkEnumeration) {
        throw EnTypInfo(NotEnumerationText);
    }
    return GetEnumValues(Prop->Enum);
}

// Adds the names to List without clearing it first, so callers wanting only these names must pass
// an empty list. Types with more than 256 elements are refused with the same error as a missing
// type, before anything is added.
void GetEnumNamesStrings(const TEnumInfo* TypeInfo, TStrings* List) {
    if (TypeInfo == nullptr || TypeInfo->Count() > 256) {
        throw EnTypInfo(NotEnumerationText);
    }
    for (const QString& Name : GetEnumNames(TypeInfo)) {
        List->Add(Name);
    }
}

}  // namespace nTypInfo
