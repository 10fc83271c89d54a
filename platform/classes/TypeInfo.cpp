#include "platform/classes/TypeInfo.h"

#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "platform/rtl/CodePage.h"
#include "platform/rtl/Variant.h"

// --- Enumerations -------------------------------------------------------------------------------------

namespace {
struct TEnumRegistry {
    std::shared_mutex Lock;
    std::unordered_map<QString, const TEnumInfo*, rtl::detail::TAsciiCaseHash, rtl::detail::TAsciiCaseEqual>
        Enums;
};

TEnumRegistry& EnumRegistry() {
    static TEnumRegistry R;
    return R;
}
}  // namespace

TEnumInfo::TEnumInfo(const char* Name, const char* MemberList) : FName(QString::fromUtf8(Name)) {
    const QString List = QString::fromUtf8(MemberList);
    for (const QString& Member : List.split(u',', Qt::SkipEmptyParts)) {
        const QString Trimmed = Member.trimmed();
        if (!Trimmed.isEmpty()) {
            FNames.push_back(Trimmed);
        }
    }
    rtl::RegisterEnumInfo(*this);
}

QString TEnumInfo::NameOf(int Value) const {
    if (Value < 0 || Value >= Count()) {
        return QString();
    }
    return FNames[static_cast<std::size_t>(Value)];
}

int TEnumInfo::ValueOf(const QString& MemberName) const {
    const rtl::detail::TAsciiCaseEqual Equal;
    for (std::size_t I = 0; I < FNames.size(); ++I) {
        if (Equal(FNames[I], MemberName)) {
            return static_cast<int>(I);
        }
    }
    return -1;
}

namespace rtl {

const TEnumInfo& BooleanEnumInfo() {
    static const TEnumInfo Info("Boolean", "False, True");
    return Info;
}

void RegisterEnumInfo(const TEnumInfo& Info) {
    TEnumRegistry& R = EnumRegistry();
    const std::unique_lock Guard(R.Lock);
    R.Enums.try_emplace(Info.Name(), &Info);
}

const TEnumInfo* FindEnumInfo(const QString& Name) {
    TEnumRegistry& R = EnumRegistry();
    const std::shared_lock Guard(R.Lock);
    const auto It = R.Enums.find(Name);
    return It == R.Enums.end() ? nullptr : It->second;
}

QString GetEnumName(const TEnumInfo& Info, int Value) {
    return Info.NameOf(Value);
}

int GetEnumValue(const TEnumInfo& Info, const QString& Name) {
    return Info.ValueOf(Name);
}

QString SetToString(const TEnumInfo& Info, Int64 Bits, bool Brackets) {
    QString Result;
    for (int I = 0; I < Info.Count() && I < 32; ++I) {
        if ((Bits & (Int64(1) << I)) != 0) {
            if (!Result.isEmpty()) {
                Result += u',';
            }
            Result += Info.NameOf(I);
        }
    }
    return Brackets ? u'[' + Result + u']' : Result;
}

Int64 StringToSet(const TEnumInfo& Info, const QString& Value) {
    QString Text = Value.trimmed();
    if (Text.startsWith(u'[') && Text.endsWith(u']')) {
        Text = Text.mid(1, Text.size() - 2);
    }
    Int64 Bits = 0;
    for (const QString& Part : Text.split(u',')) {
        const QString Member = Part.trimmed();
        if (Member.isEmpty()) {
            continue;
        }
        const int Ordinal = Info.ValueOf(Member);
        if (Ordinal < 0 || Ordinal >= 32) {
            throw EPropertyConvertError(QStringLiteral("Elemento de propriedade inválido: %1").arg(Member));
        }
        Bits |= Int64(1) << Ordinal;
    }
    return Bits;
}

}  // namespace rtl

// --- Integer identifiers ----------------------------------------------------------------------------

namespace {
struct TIntegerConsts {
    rtl::TIdentToInt IdentToInt;
    rtl::TIntToIdent IntToIdent;
};

struct TIntegerConstsRegistry {
    std::shared_mutex Lock;
    std::unordered_map<QString, TIntegerConsts, rtl::detail::TAsciiCaseHash, rtl::detail::TAsciiCaseEqual>
        Types;
};

TIntegerConstsRegistry& IntegerConstsRegistry() {
    static TIntegerConstsRegistry R;
    return R;
}

TIntegerConsts FindIntegerConsts(const QString& IntegerType) {
    TIntegerConstsRegistry& R = IntegerConstsRegistry();
    const std::shared_lock Guard(R.Lock);
    const auto It = R.Types.find(IntegerType);
    return It == R.Types.end() ? TIntegerConsts{nullptr, nullptr} : It->second;
}
}  // namespace

namespace rtl {

bool IntToIdent(Integer Value, QString& Ident, std::span<const TIdentMapEntry> Map) {
    for (const TIdentMapEntry& Entry : Map) {
        if (Entry.Value == Value) {
            Ident = QString::fromLatin1(Entry.Name);
            return true;
        }
    }
    return false;
}

bool IdentToInt(const QString& Ident, Integer& Value, std::span<const TIdentMapEntry> Map) {
    const rtl::detail::TAsciiCaseEqual Equal;
    for (const TIdentMapEntry& Entry : Map) {
        if (Equal(Ident, QString::fromLatin1(Entry.Name))) {
            Value = Entry.Value;
            return true;
        }
    }
    return false;
}

void RegisterIntegerConsts(const QString& IntegerType, TIdentToInt IdentToInt, TIntToIdent IntToIdent) {
    TIntegerConstsRegistry& R = IntegerConstsRegistry();
    const std::unique_lock Guard(R.Lock);
    R.Types.insert_or_assign(IntegerType, TIntegerConsts{IdentToInt, IntToIdent});
}

TIdentToInt FindIdentToInt(const QString& IntegerType) {
    return FindIntegerConsts(IntegerType).IdentToInt;
}

TIntToIdent FindIntToIdent(const QString& IntegerType) {
    return FindIntegerConsts(IntegerType).IntToIdent;
}

}  // namespace rtl

// --- Property access ----------------------------------------------------------------------------------

namespace rtl::detail {
namespace {
[[noreturn]] void RaiseUnsupported() {
    throw EPropertyError(QStringLiteral("Acesso inválido à propriedade"));
}
}  // namespace

TPropAccess::~TPropAccess() = default;
Int64 TPropAccess::GetOrd(const TObject*) const {
    RaiseUnsupported();
}
void TPropAccess::SetOrd(TObject*, Int64) const {
    RaiseUnsupported();
}
double TPropAccess::GetFloat(const TObject*) const {
    RaiseUnsupported();
}
void TPropAccess::SetFloat(TObject*, double) const {
    RaiseUnsupported();
}
Currency TPropAccess::GetCurrency(const TObject*) const {
    RaiseUnsupported();
}
void TPropAccess::SetCurrency(TObject*, const Currency&) const {
    RaiseUnsupported();
}
QString TPropAccess::GetStr(const TObject*) const {
    RaiseUnsupported();
}
void TPropAccess::SetStr(TObject*, const QString&) const {
    RaiseUnsupported();
}
TObject* TPropAccess::GetObject(const TObject*) const {
    RaiseUnsupported();
}
void TPropAccess::SetObject(TObject*, TObject*) const {
    RaiseUnsupported();
}
TEventBase TPropAccess::GetMethod(const TObject*) const {
    RaiseUnsupported();
}
void TPropAccess::SetMethod(TObject*, const TEventBase&) const {
    RaiseUnsupported();
}
QVariant TPropAccess::GetVariant(const TObject*) const {
    RaiseUnsupported();
}
void TPropAccess::SetVariant(TObject*, const QVariant&) const {
    RaiseUnsupported();
}

void RaiseObjectClassMismatch(const QString& PropName, const TObject* Value) {
    throw EPropertyError(QStringLiteral("Classe %1 inválida para a propriedade %2")
                             .arg(QString::fromUtf8(Value->ClassName()), PropName));
}
}  // namespace rtl::detail

bool TPropInfo::IsOrdinal() const {
    switch (Kind) {
        case tkInteger:
        case tkChar:
        case tkWChar:
        case tkEnumeration:
        case tkSet:
        case tkInt64:
            return true;
        default:
            return false;
    }
}

void TPropInfo::RaiseWrongKind() const {
    throw EPropertyError(QStringLiteral("Tipo inválido para a propriedade %1").arg(Name));
}

void TPropInfo::CheckWritable() const {
    if (!Writable) {
        throw EPropertyError(QStringLiteral("A propriedade %1 é somente leitura").arg(Name));
    }
}

Int64 TPropInfo::GetOrd(const TObject* Instance) const {
    if (!IsOrdinal()) {
        RaiseWrongKind();
    }
    return FAccess->GetOrd(Instance);
}

void TPropInfo::SetOrd(TObject* Instance, Int64 Value) const {
    if (!IsOrdinal()) {
        RaiseWrongKind();
    }
    CheckWritable();
    FAccess->SetOrd(Instance, Value);
}

double TPropInfo::GetFloat(const TObject* Instance) const {
    if (Kind != tkFloat) {
        RaiseWrongKind();
    }
    return FAccess->GetFloat(Instance);
}

void TPropInfo::SetFloat(TObject* Instance, double Value) const {
    if (Kind != tkFloat) {
        RaiseWrongKind();
    }
    CheckWritable();
    FAccess->SetFloat(Instance, Value);
}

Currency TPropInfo::GetCurrency(const TObject* Instance) const {
    if (Kind != tkFloat) {
        RaiseWrongKind();
    }
    return FAccess->GetCurrency(Instance);
}

void TPropInfo::SetCurrency(TObject* Instance, const Currency& Value) const {
    if (Kind != tkFloat) {
        RaiseWrongKind();
    }
    CheckWritable();
    FAccess->SetCurrency(Instance, Value);
}

QString TPropInfo::GetStr(const TObject* Instance) const {
    if (!IsString()) {
        RaiseWrongKind();
    }
    return FAccess->GetStr(Instance);
}

void TPropInfo::SetStr(TObject* Instance, const QString& Value) const {
    if (!IsString()) {
        RaiseWrongKind();
    }
    CheckWritable();
    FAccess->SetStr(Instance, Value);
}

TObject* TPropInfo::GetObject(const TObject* Instance) const {
    if (Kind != tkClass) {
        RaiseWrongKind();
    }
    return FAccess->GetObject(Instance);
}

void TPropInfo::SetObject(TObject* Instance, TObject* Value) const {
    if (Kind != tkClass) {
        RaiseWrongKind();
    }
    CheckWritable();
    FAccess->SetObject(Instance, Value);
}

TEventBase TPropInfo::GetMethod(const TObject* Instance) const {
    if (Kind != tkMethod) {
        RaiseWrongKind();
    }
    return FAccess->GetMethod(Instance);
}

void TPropInfo::SetMethod(TObject* Instance, const TEventBase& Value) const {
    if (Kind != tkMethod) {
        RaiseWrongKind();
    }
    CheckWritable();
    if (Value.Assigned() && !Value.HasSignature(*EventType)) {
        throw EPropertyError(QStringLiteral("Tipo de evento incompatível com a propriedade %1").arg(Name));
    }
    FAccess->SetMethod(Instance, Value);
}

QVariant TPropInfo::GetVariant(const TObject* Instance) const {
    if (Kind != tkVariant) {
        RaiseWrongKind();
    }
    return FAccess->GetVariant(Instance);
}

void TPropInfo::SetVariant(TObject* Instance, const QVariant& Value) const {
    if (Kind != tkVariant) {
        RaiseWrongKind();
    }
    CheckWritable();
    FAccess->SetVariant(Instance, Value);
}

bool TPropInfo::IsStored(const TObject* Instance) const {
    switch (FStored) {
        case TStoredRule::Never:
            return false;
        case TStoredRule::Function:
            return FStoredFunction(Instance);
        case TStoredRule::Always:
            break;
    }
    return true;
}

bool TPropInfo::IsDefaultValue(const TObject* Instance) const {
    if (IsOrdinal()) {
        return HasDefault && FAccess->GetOrd(Instance) == Default;
    }
    switch (Kind) {
        case tkFloat:
            return FloatType == TFloatType::ftCurr ? FAccess->GetCurrency(Instance) == Currency()
                                       : FAccess->GetFloat(Instance) == 0;
        case tkMethod:
            return !FAccess->GetMethod(Instance).Assigned();
        case tkVariant:
            return rtl::VarIsClear(FAccess->GetVariant(Instance));
        case tkClass:
            return IsReference && FAccess->GetObject(Instance) == nullptr;
        default:
            return IsString() && FAccess->GetStr(Instance).isEmpty();
    }
}

TEventBase TPublishedMethod::Bind(TObject* Instance) const {
    TEventBase Result = FPrototype;
    Result.FObject = FAdjust(Instance);
    Result.FData = Instance;
    return Result;
}

// --- By-name and Variant access -----------------------------------------------------------------------

namespace rtl {

const TPropInfo* GetPropInfo(const TObject* Instance, const QString& Name) {
    return Instance == nullptr ? nullptr : Instance->ClassType()->FindProperty(Name);
}

bool IsPublishedProp(const TObject* Instance, const QString& Name) {
    return GetPropInfo(Instance, Name) != nullptr;
}

namespace {
const TPropInfo* NeedPropInfo(const TObject* Instance, const QString& Name) {
    const TPropInfo* Prop = GetPropInfo(Instance, Name);
    if (Prop == nullptr) {
        throw EPropertyError(QStringLiteral("Propriedade %1 não existe").arg(Name));
    }
    return Prop;
}

[[noreturn]] void RaiseNoVariant(const TPropInfo* Prop) {
    throw EPropertyConvertError(QStringLiteral("A propriedade %1 não tem valor variante").arg(Prop->Name));
}
}  // namespace

QVariant GetPropValue(const TObject* Instance, const TPropInfo* Prop, bool PreferStrings) {
    switch (Prop->Kind) {
        case tkInteger:
            return QVariant(static_cast<int>(Prop->GetOrd(Instance)));
        case tkInt64:
            return QVariant(static_cast<qlonglong>(Prop->GetOrd(Instance)));
        case tkChar:
            return QVariant(
                QString(QChar(codepage::ToChar(static_cast<unsigned char>(Prop->GetOrd(Instance))))));
        case tkWChar:
            return QVariant(QString(QChar(static_cast<char16_t>(Prop->GetOrd(Instance)))));
        case tkEnumeration: {
            const int Value = static_cast<int>(Prop->GetOrd(Instance));
            if (Prop->Enum == &BooleanEnumInfo()) {
                return QVariant(Value != 0);
            }
            return PreferStrings ? QVariant(Prop->Enum->NameOf(Value)) : QVariant(Value);
        }
        case tkSet: {
            const Int64 Bits = Prop->GetOrd(Instance);
            return PreferStrings ? QVariant(SetToString(*Prop->Enum, Bits))
                                 : QVariant(static_cast<int>(Bits));
        }
        case tkFloat:
            if (Prop->FloatType == TFloatType::ftCurr) {
                return VarFromCurrency(Prop->GetCurrency(Instance));
            }
            if (Prop->IsDateTime) {
                return VarFromDateTime(TDateTime(Prop->GetFloat(Instance)));
            }
            return QVariant(Prop->GetFloat(Instance));
        case tkVariant:
            return Prop->GetVariant(Instance);
        default:
            if (Prop->IsString()) {
                return QVariant(Prop->GetStr(Instance));
            }
            RaiseNoVariant(Prop);
    }
}

void SetPropValue(TObject* Instance, const TPropInfo* Prop, const QVariant& Value) {
    const bool IsText = VarIsStr(Value);
    switch (Prop->Kind) {
        case tkInteger:
        case tkInt64:
            Prop->SetOrd(Instance, VarToInt64(Value));
            return;
        case tkChar:
        case tkWChar:
            if (IsText) {
                const QString Text = VarToStr(Value);
                if (Text.size() != 1) {
                    throw EPropertyConvertError(
                        QStringLiteral("Valor inválido para a propriedade %1").arg(Prop->Name));
                }
                const char16_t C = Text.at(0).unicode();
                Prop->SetOrd(Instance, Prop->Kind == tkChar ? codepage::ToByte(C) : C);
            } else {
                Prop->SetOrd(Instance, VarToInt64(Value));
            }
            return;
        case tkEnumeration:
            if (Prop->Enum == &BooleanEnumInfo()) {
                Prop->SetOrd(Instance, VarToBool(Value) ? 1 : 0);
            } else if (IsText) {
                const int Ordinal = Prop->Enum->ValueOf(VarToStr(Value).trimmed());
                if (Ordinal < 0) {
                    throw EPropertyConvertError(QStringLiteral("Valor inválido para a propriedade %1: %2")
                                                    .arg(Prop->Name, VarToStr(Value)));
                }
                Prop->SetOrd(Instance, Ordinal);
            } else {
                Prop->SetOrd(Instance, VarToInt64(Value));
            }
            return;
        case tkSet:
            Prop->SetOrd(Instance, IsText ? StringToSet(*Prop->Enum, VarToStr(Value)) : VarToInt64(Value));
            return;
        case tkFloat:
            if (Prop->FloatType == TFloatType::ftCurr) {
                Prop->SetCurrency(Instance, VarToCurrency(Value));
            } else if (Prop->IsDateTime) {
                Prop->SetFloat(Instance, VarToDateTime(Value).Value);
            } else {
                Prop->SetFloat(Instance, VarToDouble(Value));
            }
            return;
        case tkVariant:
            Prop->SetVariant(Instance, Value);
            return;
        default:
            if (Prop->IsString()) {
                Prop->SetStr(Instance, VarToStr(Value));
                return;
            }
            RaiseNoVariant(Prop);
    }
}

QVariant GetPropValue(const TObject* Instance, const QString& Name, bool PreferStrings) {
    return GetPropValue(Instance, NeedPropInfo(Instance, Name), PreferStrings);
}

void SetPropValue(TObject* Instance, const QString& Name, const QVariant& Value) {
    SetPropValue(Instance, NeedPropInfo(Instance, Name), Value);
}

}  // namespace rtl
