#include "platform/classes/Filer.h"

#include <QtEndian>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <utility>

#include "platform/classes/StringList.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Variant.h"

namespace {

bool SameText(const QString& A, const QString& B) {
    return rtl::detail::TAsciiCaseEqual()(A, B);
}

QString ClassNameOf(const TObject* Instance) {
    return QString::fromUtf8(Instance->ClassName());
}

// A component by its name, else any object by its class name (for messages).
QString ObjectLabel(const TObject* Instance) {
    const auto* Component = dynamic_cast<const TComponent*>(Instance);
    if (Component != nullptr && !Component->Name().isEmpty()) {
        return Component->Name();
    }
    return ClassNameOf(Instance);
}

template <class F>
class TScopeExit {
public:
    explicit TScopeExit(F Fn) : FFn(std::move(Fn)) {}
    TScopeExit(const TScopeExit&) = delete;
    TScopeExit& operator=(const TScopeExit&) = delete;
    ~TScopeExit() { FFn(); }

private:
    F FFn;
};

template <class T>
T LoadLE(const Byte* P) {
    T Value;
    std::memcpy(&Value, P, sizeof(T));
    return qFromLittleEndian(Value);
}

bool IsIntegerTag(TValueType Type) {
    return Type == vaInt8 || Type == vaInt16 || Type == vaInt32 || Type == vaInt64;
}

bool IsStringTag(TValueType Type) {
    return Type == vaString || Type == vaLString || Type == vaWString || Type == vaUTF8String;
}

// Decodes 8-bit string payloads as the platform's ANSI page; ASCII takes the fast path.
QString DecodeAnsi(const Byte* Data, qsizetype Count) {
    const char* Chars = reinterpret_cast<const char*>(Data);
    for (qsizetype I = 0; I < Count; ++I) {
        if (Data[I] >= 0x80) {
            return rtl::codepage::Decode(QByteArray(Chars, Count));
        }
    }
    return QString::fromLatin1(Chars, Count);
}

bool HasLoneSurrogate(const QString& S) {
    const qsizetype Count = S.size();
    for (qsizetype I = 0; I < Count; ++I) {
        const QChar C = S[I];
        if (C.isHighSurrogate()) {
            if (I + 1 >= Count || !S[I + 1].isLowSurrogate()) {
                return true;
            }
            ++I;
        } else if (C.isLowSurrogate()) {
            return true;
        }
    }
    return false;
}

// Quotient of Mantissa / 2^Shift rounded to nearest, ties to even.
UInt64 ShiftRightRounded(UInt64 Mantissa, int Shift) {
    if (Shift <= 0) {
        return Mantissa;
    }
    if (Shift > 64) {
        return 0;
    }
    const UInt64 Quotient = Shift == 64 ? 0 : Mantissa >> Shift;
    const UInt64 Remainder = Shift == 64 ? Mantissa : Mantissa & ((UInt64(1) << Shift) - 1);
    const UInt64 Half = UInt64(1) << (Shift - 1);
    if (Remainder > Half || (Remainder == Half && (Quotient & 1) != 0)) {
        return Quotient + 1;
    }
    return Quotient;
}

std::mutex& FinderMutex() {
    static std::mutex Mutex;
    return Mutex;
}
std::vector<std::pair<int, rtl::TFindGlobalComponent>>& Finders() {
    static std::vector<std::pair<int, rtl::TFindGlobalComponent>> List;
    return List;
}

// "Name", "Owner", "A.B": a component below Root, or below a root a global finder knows.
TComponent* ResolveReference(TComponent* Root, const QString& Name) {
    const QStringList Parts = Name.split(u'.');
    TComponent* Current = nullptr;
    for (qsizetype I = 0; I < Parts.size(); ++I) {
        const QString& Part = Parts[I];
        if (SameText(Part, QStringLiteral("Owner"))) {
            if (I == 0) {
                Current = Root;
            }
            continue;
        }
        TComponent* Next = nullptr;
        if (I == 0) {
            Next = Root->FindComponent(Part);
            if (Next == nullptr && !Root->Name().isEmpty() && SameText(Part, Root->Name())) {
                Next = Root;
            }
            if (Next == nullptr) {
                Next = rtl::FindGlobalComponent(Part);
            }
        } else if (Current != nullptr) {
            Next = Current->FindComponent(Part);
        }
        if (Next == nullptr) {
            return nullptr;
        }
        Current = Next;
    }
    return Current;
}

bool SameStrings(const TStrings& A, const TStrings& B) {
    if (A.Count() != B.Count()) {
        return false;
    }
    for (Integer I = 0; I < A.Count(); ++I) {
        if (A.Strings(I) != B.Strings(I)) {
            return false;
        }
    }
    return true;
}

constexpr int WriterMaxDepth = 256;

}  // namespace

// --- TReader ------------------------------------------------------------------------------------------

// Counts one level of nesting for as long as it lives.
struct TReader::TLevel {
    explicit TLevel(TReader& Reader) : FReader(Reader) { FReader.EnterLevel(); }
    TLevel(const TLevel&) = delete;
    TLevel& operator=(const TLevel&) = delete;
    ~TLevel() { FReader.LeaveLevel(); }
    TReader& FReader;
};

TReader::TReader(TStream& Stream) : FStream(&Stream) {
    FStreamStart = Stream.Position();
    const Int64 Remaining = Stream.Size() - FStreamStart;
    if (Remaining > 0) {
        FOwnedData.resize(Remaining);
        Stream.ReadBuffer(FOwnedData.data(), Remaining);
    }
    FBegin = reinterpret_cast<const Byte*>(FOwnedData.constData());
    FPos = FBegin;
    FEnd = FBegin + FOwnedData.size();
}

TReader::TReader(const QByteArray& Data) {
    FBegin = reinterpret_cast<const Byte*>(Data.constData());
    FPos = FBegin;
    FEnd = FBegin + Data.size();
}

TReader::~TReader() {
    if (FStream != nullptr) {
        try {
            FStream->Seek(FStreamStart + Position(), soBeginning);
        } catch (const Exception&) {
            // Nothing to report from a destructor; the read itself has ended.
        }
    }
}

void TReader::ReadError() const {
    throw EReadError(QStringLiteral("Erro de leitura do fluxo: os dados terminam antes do esperado"));
}

void TReader::PropValueError() const {
    throw EReadError(QStringLiteral("Valor de propriedade inválido"));
}

void TReader::Need(Int64 Count) const {
    if (Count < 0 || Count > FEnd - FPos) {
        ReadError();
    }
}

void TReader::EnterLevel() {
    if (FDepth >= FOptions.MaxDepth) {
        throw EReadError(QStringLiteral("Aninhamento excessivo no fluxo (mais de %1 níveis)").arg(FOptions.MaxDepth));
    }
    ++FDepth;
}

Byte TReader::ReadByteValue() {
    Need(1);
    return *FPos++;
}

QByteArray TReader::ReadBytes(Int64 Count) {
    Need(Count);
    QByteArray Result(reinterpret_cast<const char*>(FPos), Count);
    FPos += Count;
    return Result;
}

Int64 TReader::ReadLength() {
    Need(4);
    const qint32 Length = LoadLE<qint32>(FPos);
    FPos += 4;
    if (Length < 0) {
        throw EReadError(QStringLiteral("Comprimento inválido no fluxo: %1").arg(Length));
    }
    return Length;
}

void TReader::ReadSignature() {
    Need(4);
    if (std::memcmp(FPos, "TPF0", 4) != 0) {
        throw EReadError(QStringLiteral("Formato de fluxo inválido"));
    }
    FPos += 4;
}

TValueType TReader::NextValue() {
    Need(1);
    if (*FPos > vaDouble) {
        throw EReadError(QStringLiteral("Tipo de valor inválido no fluxo (%1)").arg(*FPos));
    }
    const auto Type = static_cast<TValueType>(*FPos);
    return Type == vaIdent ? IdentKeyword() : Type;
}

TValueType TReader::ReadValue() {
    const TValueType Type = NextValue();
    if (Type != vaIdent && *FPos == vaIdent) {
        FPos += 2 + FPos[1];  // the keyword's name, whole: IdentKeyword checked it
    } else {
        ++FPos;
    }
    return Type;
}

// The text form reads False, True, nil and Null in any letter case as their own values, so an
// identifier spelling one of them is that value here too.
TValueType TReader::IdentKeyword() const {
    if (FEnd - FPos < 2 || FEnd - FPos - 2 < FPos[1]) {
        return vaIdent;
    }
    const auto Is = [this](const char* Word) {
        const qsizetype Length = static_cast<qsizetype>(std::strlen(Word));
        if (FPos[1] != Length) {
            return false;
        }
        for (qsizetype I = 0; I < Length; ++I) {
            char C = static_cast<char>(FPos[2 + I]);
            if (C >= 'A' && C <= 'Z') {
                C = static_cast<char>(C - 'A' + 'a');
            }
            if (C != Word[I]) {
                return false;
            }
        }
        return true;
    };
    if (Is("false")) {
        return vaFalse;
    }
    if (Is("true")) {
        return vaTrue;
    }
    if (Is("nil")) {
        return vaNil;
    }
    if (Is("null")) {
        return vaNull;
    }
    return vaIdent;
}

void TReader::CheckListItem() {
    // Null ends a list: an identifier spelling it cannot stand for an item (nor can it in text).
    if (NextValue() == vaNull) {
        PropValueError();
    }
}

bool TReader::EndOfList() {
    Need(1);
    return *FPos == vaNull;
}

void TReader::ReadListBegin() {
    if (ReadValue() != vaList) {
        PropValueError();
    }
}

void TReader::ReadListEnd() {
    if (ReadValue() != vaNull) {
        PropValueError();
    }
}

Int64 TReader::ReadInt64() {
    switch (ReadValue()) {
        case vaInt8: {
            Need(1);
            return static_cast<qint8>(*FPos++);
        }
        case vaInt16: {
            Need(2);
            const Int64 Value = LoadLE<qint16>(FPos);
            FPos += 2;
            return Value;
        }
        case vaInt32: {
            Need(4);
            const Int64 Value = LoadLE<qint32>(FPos);
            FPos += 4;
            return Value;
        }
        case vaInt64: {
            Need(8);
            const Int64 Value = LoadLE<qint64>(FPos);
            FPos += 8;
            return Value;
        }
        default:
            PropValueError();
    }
}

Integer TReader::ReadInteger() {
    const Int64 Value = ReadInt64();
    if (Value < std::numeric_limits<Integer>::min() || Value > std::numeric_limits<Integer>::max()) {
        PropValueError();
    }
    return static_cast<Integer>(Value);
}

bool TReader::ReadBoolean() {
    switch (ReadValue()) {
        case vaTrue:
            return true;
        case vaFalse:
            return false;
        default:
            PropValueError();
    }
}

QString TReader::ReadStringPayload(TValueType Type) {
    switch (Type) {
        case vaString: {
            const Byte Count = ReadByteValue();
            Need(Count);
            const QString Result = DecodeAnsi(FPos, Count);
            FPos += Count;
            return Result;
        }
        case vaLString: {
            const Int64 Count = ReadLength();
            Need(Count);
            const QString Result = DecodeAnsi(FPos, Count);
            FPos += Count;
            return Result;
        }
        case vaUTF8String: {
            const Int64 Count = ReadLength();
            Need(Count);
            const QString Result = QString::fromUtf8(reinterpret_cast<const char*>(FPos), Count);
            FPos += Count;
            return Result;
        }
        case vaWString: {
            const Int64 Count = ReadLength();
            Need(Count * 2);
            QString Result(Count, Qt::Uninitialized);
            char16_t* Out = reinterpret_cast<char16_t*>(Result.data());
            for (Int64 I = 0; I < Count; ++I) {
                Out[I] = LoadLE<char16_t>(FPos + 2 * I);
            }
            FPos += Count * 2;
            return Result;
        }
        default:
            PropValueError();
    }
}

QString TReader::ReadString() {
    return ReadStringPayload(ReadValue());
}

QString TReader::ReadStr() {
    const Byte Count = ReadByteValue();
    Need(Count);
    const QString Result = QString::fromUtf8(reinterpret_cast<const char*>(FPos), Count);
    FPos += Count;
    return Result;
}

QByteArray TReader::ReadBinary() {
    if (ReadValue() != vaBinary) {
        PropValueError();
    }
    return ReadBytes(ReadLength());
}

QString TReader::ReadIdent() {
    switch (ReadValue()) {
        case vaIdent:
            return ReadStr();
        case vaFalse:
            return QStringLiteral("False");
        case vaTrue:
            return QStringLiteral("True");
        case vaNil:
            return QStringLiteral("nil");
        case vaNull:
            return QStringLiteral("Null");
        default:
            PropValueError();
    }
}

namespace {

// The text form has no word for these, so neither may the binary one.
[[noreturn]] void InvalidFloat() {
    throw EReadError(QStringLiteral("Valor de ponto flutuante inválido no fluxo"));
}

double FiniteOrRaise(double Value) {
    if (!std::isfinite(Value)) {
        InvalidFloat();
    }
    return Value;
}

// An extended with a non-zero exponent and a clear integer bit (unnormal, pseudo-zero): no
// processor since the 387 takes it as a number.
bool IsUnnormal(const Byte (&Bytes)[10]) {
    const quint16 Exponent = qFromLittleEndian<quint16>(Bytes + 8) & 0x7FFF;
    return Exponent != 0 && (Bytes[7] & 0x80) == 0;
}

}  // namespace

double TReader::ReadFloat() {
    const TValueType Type = NextValue();
    if (IsIntegerTag(Type)) {
        return static_cast<double>(ReadInt64());
    }
    ++FPos;
    switch (Type) {
        case vaExtended: {
            Need(10);
            Byte Bytes[10];
            std::memcpy(Bytes, FPos, 10);
            FPos += 10;
            if (IsUnnormal(Bytes)) {
                InvalidFloat();
            }
            return FiniteOrRaise(rtl::ExtendedToDouble(Bytes));
        }
        case vaDouble:
        case vaDate: {
            Need(8);
            const double Value = std::bit_cast<double>(LoadLE<quint64>(FPos));
            FPos += 8;
            return FiniteOrRaise(Value);
        }
        case vaSingle: {
            Need(4);
            const float Value = std::bit_cast<float>(LoadLE<quint32>(FPos));
            FPos += 4;
            return FiniteOrRaise(Value);
        }
        case vaCurrency: {
            Need(8);
            const Int64 Raw = LoadLE<qint64>(FPos);
            FPos += 8;
            return Currency::FromRaw(Raw).ToDouble();
        }
        default:
            PropValueError();
    }
}

// A double beyond Single's range is refused, not turned into an infinity.
Single TReader::ReadSingle() {
    const Single Value = static_cast<Single>(ReadFloat());
    if (!std::isfinite(Value)) {
        InvalidFloat();
    }
    return Value;
}

Currency TReader::ReadCurrency() {
    const TValueType Type = NextValue();
    if (Type == vaCurrency) {
        ++FPos;
        Need(8);
        const Int64 Raw = LoadLE<qint64>(FPos);
        FPos += 8;
        return Currency::FromRaw(Raw);
    }
    try {
        if (IsIntegerTag(Type)) {
            return Currency(ReadInt64());
        }
        return Currency(ReadFloat());
    } catch (const EMathError&) {
        PropValueError();
    }
}

TDateTime TReader::ReadDate() {
    return TDateTime(ReadFloat());
}

QChar TReader::ReadChar() {
    const QString S = ReadString();
    if (S.size() != 1) {
        PropValueError();
    }
    return S[0];
}

QVariant TReader::ReadVariant() {
    const TValueType Type = NextValue();
    if (IsIntegerTag(Type)) {
        const Int64 Value = ReadInt64();
        if (Value >= std::numeric_limits<int>::min() && Value <= std::numeric_limits<int>::max()) {
            return QVariant(static_cast<int>(Value));
        }
        return QVariant(static_cast<qlonglong>(Value));
    }
    if (IsStringTag(Type)) {
        return QVariant(ReadString());
    }
    switch (Type) {
        case vaNil:
            ReadValue();
            return rtl::Unassigned();
        case vaNull:
            ReadValue();
            return rtl::Null();
        case vaFalse:
        case vaTrue:
            return QVariant(ReadBoolean());
        case vaExtended:
        case vaDouble:
            return QVariant(ReadFloat());
        case vaSingle:
            return QVariant(ReadSingle());
        case vaCurrency:
            return rtl::VarFromCurrency(ReadCurrency());
        case vaDate:
            return rtl::VarFromDateTime(ReadDate());
        case vaList: {
            TLevel Level(*this);
            ++FPos;
            QVariantList Items;
            while (!EndOfList()) {
                CheckListItem();
                Items.append(ReadVariant());
            }
            ReadListEnd();
            return Items;
        }
        default:
            PropValueError();
    }
}

void TReader::SkipValue() {
    const TValueType Type = ReadValue();
    switch (Type) {
        case vaNull:
        case vaFalse:
        case vaTrue:
        case vaNil:
            return;
        case vaList: {
            TLevel Level(*this);
            while (!EndOfList()) {
                CheckListItem();
                SkipValue();
            }
            ReadListEnd();
            return;
        }
        case vaInt8:
            Need(1);
            FPos += 1;
            return;
        case vaInt16:
            Need(2);
            FPos += 2;
            return;
        case vaInt32:
        case vaSingle:
            Need(4);
            FPos += 4;
            return;
        case vaInt64:
        case vaDouble:
        case vaDate:
        case vaCurrency:
            Need(8);
            FPos += 8;
            return;
        case vaExtended:
            Need(10);
            FPos += 10;
            return;
        case vaString:
        case vaLString:
        case vaWString:
        case vaUTF8String:
            ReadStringPayload(Type);
            return;
        case vaIdent:
            ReadStr();
            return;
        case vaBinary: {
            const Int64 Count = ReadLength();
            Need(Count);
            FPos += Count;
            return;
        }
        case vaSet:
            while (!ReadStr().isEmpty()) {
            }
            return;
        case vaCollection: {
            TLevel Level(*this);
            while (!EndOfList()) {
                if (IsIntegerTag(NextValue())) {
                    ReadInt64();
                }
                ReadListBegin();
                while (!EndOfList()) {
                    ReadStr();
                    SkipValue();
                }
                ReadListEnd();
            }
            ReadListEnd();
            return;
        }
    }
}

Int64 TReader::ReadSet(const TEnumInfo& Info) {
    if (ReadValue() != vaSet) {
        PropValueError();
    }
    Int64 Bits = 0;
    for (;;) {
        const QString Name = ReadStr();
        if (Name.isEmpty()) {
            return Bits;
        }
        const int Value = Info.ValueOf(Name);
        if (Value < 0 || Value >= 32) {
            throw EReadError(QStringLiteral("Valor de propriedade inválido: %1").arg(Name));
        }
        Bits |= Int64(1) << Value;
    }
}

void TReader::ReadPrefix(Byte& Flags, Integer& ChildPos) {
    Flags = 0;
    ChildPos = 0;
    Need(1);
    if ((*FPos & 0xF0) == 0xF0) {
        Flags = *FPos++ & 0x0F;
        if ((Flags & ffChildPos) != 0) {
            ChildPos = ReadInteger();
        }
    }
}

TClass TReader::FindComponentClass(const QString& Name, TClass Base) const {
    const TClass Found = rtl::GetClass(Name);
    if (Found == nullptr) {
        throw EReadError(QStringLiteral("Classe %1 não encontrada").arg(Name));
    }
    if (FOptions.AllowClass && !FOptions.AllowClass(Found)) {
        throw EReadError(QStringLiteral("A classe %1 não é permitida neste fluxo").arg(Found->ClassName()));
    }
    if (!Found->InheritsFrom(Base)) {
        throw EReadError(QStringLiteral("A classe %1 não deriva de %2").arg(Found->ClassName(), Base->ClassName()));
    }
    if (Found->IsAbstract()) {
        throw EReadError(QStringLiteral("Não é possível criar uma instância da classe %1").arg(Found->ClassName()));
    }
    return Found;
}

void TReader::ResetReader() {
    FRoot = nullptr;
    FLookupRoot = nullptr;
    FTopRoot = nullptr;
    FOwner = nullptr;
    FParent = nullptr;
    FDepth = 0;
    FPropName.clear();
    FPropHandled = false;
    FErrorPrefixed = false;
    FLoaded.clear();
    FFixups.clear();
    FItemStack.clear();
    FRootChildNames.clear();
}

TComponent* TReader::ReadRootComponent(TComponent* Root) {
    if (Root != nullptr && !Root->ClassType()->IsAbstract()) {
        // A trial read into a fresh instance first, so that a bad stream leaves Root as it was.
        const Byte* Start = FPos;
        std::vector<QString> ChildNames;
        {
            std::unique_ptr<TObject> Fresh(Root->ClassType()->CreateInstance(nullptr));
            auto* Scratch = dynamic_cast<TComponent*>(Fresh.get());
            if (Scratch != nullptr) {
                ReadRootInto(Scratch, true);
                ChildNames = std::move(FRootChildNames);
            }
        }
        FPos = Start;
        for (const QString& Name : ChildNames) {
            if (Root->FindComponent(Name) != nullptr) {
                throw EComponentError(QStringLiteral("Já existe um componente com o nome %1").arg(Name));
            }
        }
    }
    return ReadRootInto(Root, Root != nullptr);
}

TComponent* TReader::ReadRootInto(TComponent* Root, bool Given) {
    ResetReader();
    ReadSignature();
    Byte Flags = 0;
    Integer ChildPos = 0;
    ReadPrefix(Flags, ChildPos);
    const QString ClassName = ReadStr();
    const QString Name = ReadStr();

    std::unique_ptr<TObject> Created;
    TComponent* Result = Root;
    if (!Given) {
        const TClass Class =
            FindComponentClass(ClassName, FOptions.RootClass != nullptr ? FOptions.RootClass : TComponent::StaticClass());
        Created.reset(Class->CreateInstance(nullptr));
        Result = dynamic_cast<TComponent*>(Created.get());
        if (Result == nullptr) {
            throw EReadError(QStringLiteral("A classe %1 não deriva de TComponent").arg(ClassName));
        }
    }

    const TComponentState OldState = Result->ComponentState();
    try {
        Result->SetLoading(true);
        Result->SetReading(true);
        Result->SetName(Name);
        FRoot = Result;
        FLookupRoot = Result;
        FTopRoot = Result;
        FOwner = Result;
        FLoaded.push_back(Result);
        ReadData(Result);
        Result->SetReading(false);
        DoFixupReferences();
    } catch (...) {
        if (!Created) {
            Result->SetLoading(OldState.Contains(csLoading));
            Result->SetReading(OldState.Contains(csReading));
        }
        FLoaded.clear();
        FFixups.clear();
        throw;
    }
    const std::vector<TComponent*> Loaded = std::move(FLoaded);
    FLoaded.clear();
    for (TComponent* Component : Loaded) {
        Component->Loaded();
    }
    Created.release();
    return Result;
}

void TReader::ReadData(TComponent* Instance) {
    while (!EndOfList()) {
        ReadProperty(Instance);
    }
    ReadListEnd();

    TComponent* const OldOwner = FOwner;
    TComponent* const OldParent = FParent;
    TScopeExit Restore([&] {
        FOwner = OldOwner;
        FParent = OldParent;
    });
    FParent = Instance->GetChildParent();
    FOwner = Instance->GetChildOwner();
    if (FOwner == nullptr) {
        FOwner = FRoot;
    }
    while (!EndOfList()) {
        if (FIgnoreChildren) {
            SkipComponent();
        } else {
            ReadComponent();
        }
    }
    ReadListEnd();
}

void TReader::SkipComponent() {
    TLevel Level(*this);
    Byte Flags = 0;
    Integer ChildPos = 0;
    ReadPrefix(Flags, ChildPos);
    ReadStr();
    ReadStr();
    while (!EndOfList()) {
        ReadStr();
        SkipValue();
    }
    ReadListEnd();
    while (!EndOfList()) {
        SkipComponent();
    }
    ReadListEnd();
}

TComponent* TReader::ReadComponent() {
    TLevel Level(*this);
    Byte Flags = 0;
    Integer ChildPos = 0;
    ReadPrefix(Flags, ChildPos);
    const QString ClassName = ReadStr();
    const QString Name = ReadStr();

    std::unique_ptr<TObject> Created;
    TComponent* Result = nullptr;
    if ((Flags & ffInherited) != 0) {
        Result = FOwner != nullptr ? FOwner->FindComponent(Name) : nullptr;
        if (Result == nullptr) {
            throw EReadError(QStringLiteral("Ancestral de '%1' não encontrado").arg(Name));
        }
    } else if (TComponent* Own = FOwner != nullptr ? FOwner->FindComponent(Name) : nullptr;
               Own != nullptr && Own->IsSubComponent() && ClassName.compare(QLatin1String(Own->ClassName()), Qt::CaseInsensitive) == 0) {
        Result = Own;
    } else {
        const TClass Class = FindComponentClass(ClassName, TComponent::StaticClass());
        Created.reset(Class->CreateInstance(FOwner));
        Result = dynamic_cast<TComponent*>(Created.get());
        if (FOwner != nullptr && Result->Owner() != FOwner) {
            FOwner->InsertComponent(Result);
        }
    }

    // Inherited wins over inline, as the text form ("inherited" or "inline") and our writer have it.
    const bool Inline = (Flags & ffInline) != 0 && (Flags & ffInherited) == 0;
    TComponent* const OldRoot = FRoot;
    TComponent* const OldLookupRoot = FLookupRoot;
    try {
        Result->SetLoading(true);
        if (Inline) {
            Result->SetInline(true);
        }
        if ((Flags & ffInherited) == 0) {
            Result->SetName(Name);
            if (FOwner == FTopRoot && !Name.isEmpty() && Created) {
                FRootChildNames.push_back(Name);
            }
        }
        if (FParent != nullptr && Result->HasParent()) {
            Result->SetParentComponent(FParent);
        }
        Result->SetReading(true);
        if (Inline) {
            FRoot = Result;
            FLookupRoot = Result;
        }
        ReadData(Result);
        FRoot = OldRoot;
        FLookupRoot = OldLookupRoot;
        Result->SetReading(false);
        if ((Flags & ffChildPos) != 0) {
            TComponent* OrderOwner = FParent != nullptr ? FParent : FOwner;
            if (OrderOwner != nullptr) {
                OrderOwner->SetChildOrder(Result, ChildPos);
            }
        }
        // A component made here is new; one read again through "inherited" may be listed.
        if (Created || std::find(FLoaded.begin(), FLoaded.end(), Result) == FLoaded.end()) {
            FLoaded.push_back(Result);
        }
    } catch (...) {
        FRoot = OldRoot;
        FLookupRoot = OldLookupRoot;
        if (!Created) {
            Result->SetReading(false);
        }
        throw;
    }
    Created.release();
    return Result;
}

void TReader::ReadProperty(TObject* Instance) {
    const QString Path = ReadStr();
    try {
        ReadPropPath(Instance, Path);
    } catch (Exception& E) {
        if (!FErrorPrefixed) {
            FErrorPrefixed = true;
            E.SetMessage(QStringLiteral("Erro ao ler %1.%2: %3").arg(ObjectLabel(Instance), Path, E.Message()));
        }
        throw;
    }
}

void TReader::ReadPropPath(TObject* Instance, const QString& Path) {
    TObject* Object = Instance;
    qsizetype Start = 0;
    for (;;) {
        const qsizetype Dot = Path.indexOf(u'.', Start);
        if (Dot < 0) {
            break;
        }
        const QString Segment = Path.mid(Start, Dot - Start);
        const TPropInfo* Prop = Object->ClassType()->FindProperty(Segment);
        if (Prop == nullptr || Prop->Kind != tkClass || Prop->IsReference) {
            throw EReadError(QStringLiteral("A propriedade %1 não existe na classe %2").arg(Segment, ClassNameOf(Object)));
        }
        TObject* Sub = Prop->GetObject(Object);
        if (Sub == nullptr) {
            throw EReadError(QStringLiteral("Caminho de propriedade inválido: %1").arg(Path));
        }
        if (Prop->IsStrings) {
            const QString Rest = Path.mid(Dot + 1);
            auto* Strings = dynamic_cast<TStrings*>(Sub);
            if (Strings == nullptr || !SameText(Rest, QStringLiteral("Strings"))) {
                throw EReadError(QStringLiteral("A propriedade %1 não existe na classe %2").arg(Rest, ClassNameOf(Sub)));
            }
            ReadStrings(Strings);
            return;
        }
        Object = Sub;
        Start = Dot + 1;
    }
    const QString Name = Path.mid(Start);
    if (const TPropInfo* Prop = Object->ClassType()->FindProperty(Name)) {
        ReadPropValue(Object, Prop);
        return;
    }
    if (auto* Persistent = dynamic_cast<TPersistent*>(Object)) {
        const QString OldName = FPropName;
        const bool OldHandled = FPropHandled;
        FPropName = Name;
        FPropHandled = false;
        TScopeExit Restore([&] {
            FPropName = OldName;
            FPropHandled = OldHandled;
        });
        Persistent->DefineProperties(this);
        if (FPropHandled) {
            return;
        }
    }
    throw EReadError(QStringLiteral("A propriedade %1 não existe na classe %2").arg(Name, ClassNameOf(Object)));
}

void TReader::ReadPropValue(TObject* Instance, const TPropInfo* Prop) {
    if (Prop->Kind != tkClass && !Prop->Writable) {
        throw EReadError(QStringLiteral("A propriedade %1 é somente leitura").arg(Prop->Name));
    }
    switch (Prop->Kind) {
        case tkInteger: {
            if (NextValue() != vaIdent) {
                Prop->SetOrd(Instance, ReadInteger());
                return;
            }
            const QString Ident = ReadIdent();
            const rtl::TIdentToInt IdentToInt =
                Prop->TypeName.isEmpty() ? nullptr : rtl::FindIdentToInt(Prop->TypeName);
            Integer Value = 0;
            if (IdentToInt == nullptr || !IdentToInt(Ident, Value)) {
                throw EReadError(QStringLiteral("Valor de propriedade inválido: %1").arg(Ident));
            }
            Prop->SetOrd(Instance, Value);
            return;
        }
        case tkInt64:
            Prop->SetOrd(Instance, ReadInt64());
            return;
        case tkChar: {
            if (NextValue() == vaString) {
                ++FPos;
                if (ReadByteValue() != 1) {
                    PropValueError();
                }
                Prop->SetOrd(Instance, ReadByteValue());
            } else {
                Prop->SetOrd(Instance, rtl::codepage::ToByte(ReadChar().unicode()));
            }
            return;
        }
        case tkWChar:
            Prop->SetOrd(Instance, ReadChar().unicode());
            return;
        case tkEnumeration: {
            if (Prop->Enum == &rtl::BooleanEnumInfo()) {
                Prop->SetOrd(Instance, ReadBoolean() ? 1 : 0);
                return;
            }
            if (NextValue() != vaIdent) {
                PropValueError();
            }
            const QString Ident = ReadIdent();
            const int Value = Prop->Enum->ValueOf(Ident);
            if (Value < 0) {
                throw EReadError(QStringLiteral("Valor de propriedade inválido: %1").arg(Ident));
            }
            Prop->SetOrd(Instance, Value);
            return;
        }
        case tkSet:
            Prop->SetOrd(Instance, ReadSet(*Prop->Enum));
            return;
        case tkFloat:
            if (Prop->FloatType == TFloatType::ftCurr) {
                Prop->SetCurrency(Instance, ReadCurrency());
            } else if (Prop->FloatType == TFloatType::ftSingle) {
                Prop->SetFloat(Instance, ReadSingle());
            } else {
                Prop->SetFloat(Instance, ReadFloat());
            }
            return;
        case tkString:
        case tkLString:
        case tkWString:
        case tkUString:
            Prop->SetStr(Instance, ReadString());
            return;
        case tkClass: {
            if (Prop->IsReference) {
                const TValueType Type = NextValue();
                if (Type == vaNil) {
                    ReadValue();
                    Prop->SetObject(Instance, nullptr);
                } else if (Type == vaIdent) {
                    FFixups.push_back(TFixup{Instance, Prop, ReadIdent(), FLookupRoot, FItemStack});
                } else {
                    PropValueError();
                }
                return;
            }
            if (Prop->IsCollection) {
                auto* Collection = dynamic_cast<TCollection*>(Prop->GetObject(Instance));
                if (Collection == nullptr || ReadValue() != vaCollection) {
                    PropValueError();
                }
                ReadCollection(Collection);
                return;
            }
            PropValueError();
        }
        case tkMethod: {
            if (NextValue() == vaNil) {
                ReadValue();
                Prop->SetMethod(Instance, TEventBase());
                return;
            }
            if (NextValue() != vaIdent) {
                PropValueError();
            }
            const QString MethodName = ReadIdent();
            const TPublishedMethod* Method = FLookupRoot->ClassType()->FindMethod(MethodName);
            if (Method == nullptr) {
                throw EReadError(QStringLiteral("O método %1 não existe na classe %2").arg(MethodName, ClassNameOf(FLookupRoot)));
            }
            if (Prop->EventType == nullptr || Method->Signature == nullptr || *Method->Signature != *Prop->EventType) {
                throw EReadError(QStringLiteral("O método %1 não é compatível com o evento %2").arg(MethodName, Prop->Name));
            }
            Prop->SetMethod(Instance, Method->Bind(FLookupRoot));
            return;
        }
        case tkVariant:
            Prop->SetVariant(Instance, ReadVariant());
            return;
        default:
            PropValueError();
    }
}

void TReader::ReadCollection(TCollection* Collection) {
    TLevel Level(*this);
    if (!FFixups.empty() && Collection->Count() > 0) {
        // Pending references inside the items about to be freed must not outlive them.
        std::unordered_set<const TObject*> Items;
        for (int I = 0; I < Collection->Count(); ++I) {
            Items.insert(Collection->Items(I));
        }
        std::erase_if(FFixups, [&](const TFixup& Fixup) {
            return std::any_of(Fixup.Items.begin(), Fixup.Items.end(), [&](const TObject* Item) { return Items.count(Item) != 0; });
        });
    }
    Collection->BeginUpdate();
    TScopeExit EndUpdate([&] { Collection->EndUpdate(); });
    Collection->Clear();
    while (!EndOfList()) {
        if (IsIntegerTag(NextValue())) {
            ReadInt64();
        }
        TCollectionItem* Item = Collection->Add();
        ReadListBegin();
        TLevel ItemLevel(*this);
        FItemStack.push_back(Item);
        TScopeExit Pop([&] { FItemStack.pop_back(); });
        while (!EndOfList()) {
            ReadProperty(Item);
        }
        ReadListEnd();
    }
    ReadListEnd();
}

void TReader::ReadStrings(TStrings* Strings) {
    TLevel Level(*this);
    ReadListBegin();
    Strings->BeginUpdate();
    TScopeExit EndUpdate([&] { Strings->EndUpdate(); });
    Strings->Clear();
    while (!EndOfList()) {
        Strings->Add(ReadString());
    }
    ReadListEnd();
}

void TReader::DoFixupReferences() {
    const std::vector<TFixup> Fixups = std::move(FFixups);
    FFixups.clear();
    for (const TFixup& Fixup : Fixups) {
        TComponent* Reference = ResolveReference(Fixup.LookupRoot, Fixup.Name);
        if (Reference == nullptr) {
            continue;
        }
        if (Fixup.Prop->PropClass != nullptr && !Reference->InheritsFrom(Fixup.Prop->PropClass)) {
            throw EReadError(QStringLiteral("Erro ao ler %1.%2: Valor de propriedade inválido: %3")
                                 .arg(ObjectLabel(Fixup.Instance), Fixup.Prop->Name, Fixup.Name));
        }
        try {
            Fixup.Prop->SetObject(Fixup.Instance, Reference);
        } catch (const EPropertyError&) {
            throw EReadError(QStringLiteral("Erro ao ler %1.%2: Valor de propriedade inválido: %3")
                                 .arg(ObjectLabel(Fixup.Instance), Fixup.Prop->Name, Fixup.Name));
        }
    }
}

void TReader::DefineProperty(const QString& Name, const TReaderProc& ReadData, const TWriterProc&, bool) {
    if (!FPropHandled && ReadData && SameText(Name, FPropName)) {
        FPropHandled = true;
        ReadData(*this);
    }
}

void TReader::DefineBinaryProperty(const QString& Name, const TStreamProc& ReadData, const TStreamProc&, bool) {
    if (!FPropHandled && ReadData && SameText(Name, FPropName)) {
        FPropHandled = true;
        const QByteArray Data = ReadBinary();
        TMemoryStream Stream;
        Stream.WriteBuffer(Data.constData(), Data.size());
        Stream.SetPosition(0);
        ReadData(Stream);
    }
}

// --- TWriter ------------------------------------------------------------------------------------------

TWriter::TWriter(TStream& Stream) : FStream(Stream) {}

void TWriter::EnterLevel() {
    if (FDepth >= WriterMaxDepth) {
        throw EWriteError(QStringLiteral("Aninhamento excessivo ao gravar o componente (mais de %1 níveis)").arg(WriterMaxDepth));
    }
    ++FDepth;
}

void TWriter::WriteSignature() {
    Write("TPF0", 4);
}

void TWriter::WriteValue(TValueType Value) {
    const Byte Tag = Value;
    Write(&Tag, 1);
}

void TWriter::WriteInteger(Int64 Value) {
    if (Value >= -128 && Value <= 127) {
        const Byte Bytes[2] = {vaInt8, static_cast<Byte>(static_cast<qint8>(Value))};
        Write(Bytes, 2);
    } else if (Value >= -32768 && Value <= 32767) {
        Byte Bytes[3] = {vaInt16};
        qToLittleEndian(static_cast<qint16>(Value), Bytes + 1);
        Write(Bytes, 3);
    } else if (Value >= std::numeric_limits<qint32>::min() && Value <= std::numeric_limits<qint32>::max()) {
        Byte Bytes[5] = {vaInt32};
        qToLittleEndian(static_cast<qint32>(Value), Bytes + 1);
        Write(Bytes, 5);
    } else {
        Byte Bytes[9] = {vaInt64};
        qToLittleEndian(static_cast<qint64>(Value), Bytes + 1);
        Write(Bytes, 9);
    }
}

void TWriter::WriteString(const QString& Value) {
    const qsizetype Length = Value.size();
    const char16_t* Units = reinterpret_cast<const char16_t*>(Value.utf16());
    const bool Ascii = std::all_of(Units, Units + Length, [](char16_t C) { return C < 0x80; });
    if (Ascii && Length > 0) {
        const QByteArray Bytes = Value.toLatin1();
        if (Length < 256) {
            const Byte Header[2] = {vaString, static_cast<Byte>(Length)};
            Write(Header, 2);
        } else {
            Byte Header[5] = {vaLString};
            qToLittleEndian(static_cast<qint32>(Length), Header + 1);
            Write(Header, 5);
        }
        Write(Bytes.constData(), Length);
        return;
    }
    if (!Ascii && !HasLoneSurrogate(Value)) {
        const QByteArray Utf8 = Value.toUtf8();
        if (Utf8.size() < 2 * Length) {
            Byte Header[5] = {vaUTF8String};
            qToLittleEndian(static_cast<qint32>(Utf8.size()), Header + 1);
            Write(Header, 5);
            Write(Utf8.constData(), Utf8.size());
            return;
        }
    }
    Byte Header[5] = {vaWString};
    qToLittleEndian(static_cast<qint32>(Length), Header + 1);
    Write(Header, 5);
    QByteArray Bytes(Length * 2, Qt::Uninitialized);
    qToLittleEndian<char16_t>(Units, Length, Bytes.data());
    Write(Bytes.constData(), Bytes.size());
}

void TWriter::WriteIdent(const QString& Value) {
    if (SameText(Value, QStringLiteral("False"))) {
        WriteValue(vaFalse);
    } else if (SameText(Value, QStringLiteral("True"))) {
        WriteValue(vaTrue);
    } else if (SameText(Value, QStringLiteral("Null"))) {
        WriteValue(vaNull);
    } else if (SameText(Value, QStringLiteral("nil"))) {
        WriteValue(vaNil);
    } else {
        WriteValue(vaIdent);
        WriteStr(Value);
    }
}

void TWriter::WriteStr(const QString& Value) {
    QByteArray Utf8 = Value.toUtf8();
    if (Utf8.size() > 255) {
        qsizetype Cut = 255;
        while (Cut > 0 && (static_cast<Byte>(Utf8[Cut]) & 0xC0) == 0x80) {
            --Cut;
        }
        Utf8.truncate(Cut);
    }
    const Byte Length = static_cast<Byte>(Utf8.size());
    Write(&Length, 1);
    Write(Utf8.constData(), Utf8.size());
}

void TWriter::WriteFloat(double Value) {
    Byte Bytes[11] = {vaExtended};
    Byte Extended[10];
    rtl::DoubleToExtended(Value, Extended);
    std::memcpy(Bytes + 1, Extended, 10);
    Write(Bytes, 11);
}

void TWriter::WriteSingle(Single Value) {
    Byte Bytes[5] = {vaSingle};
    qToLittleEndian(std::bit_cast<quint32>(Value), Bytes + 1);
    Write(Bytes, 5);
}

void TWriter::WriteCurrency(const Currency& Value) {
    Byte Bytes[9] = {vaCurrency};
    qToLittleEndian(static_cast<qint64>(Value.Raw()), Bytes + 1);
    Write(Bytes, 9);
}

void TWriter::WriteDate(TDateTime Value) {
    Byte Bytes[9] = {vaDate};
    qToLittleEndian(std::bit_cast<quint64>(Value.Value), Bytes + 1);
    Write(Bytes, 9);
}

void TWriter::WriteChar(char Value) {
    const Byte Bytes[3] = {vaString, 1, static_cast<Byte>(Value)};
    Write(Bytes, 3);
}

void TWriter::WriteWideChar(QChar Value) {
    WriteString(QString(Value));
}

void TWriter::WriteSet(const TEnumInfo& Info, Int64 Bits) {
    WriteValue(vaSet);
    const int Count = std::min(Info.Count(), 32);
    for (int I = 0; I < Count; ++I) {
        if ((Bits & (Int64(1) << I)) != 0) {
            WriteStr(Info.NameOf(I));
        }
    }
    WriteStr(QString());
}

void TWriter::WriteBinary(const QByteArray& Data) {
    Byte Header[5] = {vaBinary};
    qToLittleEndian(static_cast<qint32>(Data.size()), Header + 1);
    Write(Header, 5);
    Write(Data.constData(), Data.size());
}

void TWriter::WriteVariant(const QVariant& Value) {
    if (!Value.isValid()) {
        WriteValue(vaNil);
        return;
    }
    if (rtl::VarIsNull(Value)) {
        WriteValue(vaNull);
        return;
    }
    if (Value.metaType().id() == QMetaType::QVariantList) {
        EnterLevel();
        TScopeExit Leave([&] { --FDepth; });
        WriteListBegin();
        for (const QVariant& Item : Value.toList()) {
            WriteVariant(Item);
        }
        WriteListEnd();
        return;
    }
    const TVarType Type = rtl::VarType(Value);
    switch (Type) {
        case rtl::varSmallint:
        case rtl::varInteger:
        case rtl::varShortInt:
        case rtl::varByte:
        case rtl::varWord:
        case rtl::varLongWord:
        case rtl::varInt64:
            WriteInteger(rtl::VarToInt64(Value));
            return;
        case rtl::varBoolean:
            WriteBoolean(Value.toBool());
            return;
        case rtl::varSingle:
            WriteSingle(Value.toFloat());
            return;
        case rtl::varDouble:
            WriteFloat(Value.toDouble());
            return;
        case rtl::varCurrency:
            WriteCurrency(rtl::VarToCurrency(Value));
            return;
        case rtl::varDate:
            WriteDate(rtl::VarToDateTime(Value));
            return;
        case rtl::varString:
        case rtl::varUString:
        case rtl::varOleStr:
            WriteString(rtl::VarToStr(Value));
            return;
        default:
            throw EWriteError(QStringLiteral("Tipo de variante não suportado: %1").arg(rtl::VarTypeAsText(Type)));
    }
}

void TWriter::WriteCollection(TCollection* Value) {
    EnterLevel();
    TScopeExit Leave([&] { --FDepth; });
    WriteValue(vaCollection);
    if (Value != nullptr) {
        const QString OldPath = FPropPath;
        TPersistent* const OldAncestor = FAncestor;
        TScopeExit Restore([&] {
            FPropPath = OldPath;
            FAncestor = OldAncestor;
        });
        FPropPath.clear();
        FAncestor = nullptr;
        for (int I = 0; I < Value->Count(); ++I) {
            WriteListBegin();
            WriteObjectProperties(Value->Items(I), nullptr);
            WriteListEnd();
        }
    }
    WriteListEnd();
}

void TWriter::WriteDescendent(TComponent* Root, TComponent* Ancestor) {
    FRoot = Root;
    FLookupRoot = Root;
    FRootAncestor = Ancestor;
    FAncestor = Ancestor;
    FAncestorList.clear();
    FChildPos = 0;
    FDepth = 0;
    WriteSignature();
    Root->SetWriting(true);
    TScopeExit Done([&] {
        Root->SetWriting(false);
        FAncestor = nullptr;
    });
    WriteData(Root, Ancestor != nullptr ? ffInherited : 0, 0);
}

void TWriter::WriteComponent(TComponent* Component) {
    TComponent* Ancestor = nullptr;
    int AncestorIndex = -1;
    if (!Component->Name().isEmpty()) {
        for (std::size_t I = 0; I < FAncestorList.size(); ++I) {
            if (SameText(FAncestorList[I]->Name(), Component->Name())) {
                Ancestor = FAncestorList[I];
                AncestorIndex = static_cast<int>(I);
                break;
            }
        }
    }
    Byte Flags = 0;
    if (Ancestor != nullptr) {
        Flags |= ffInherited;
    } else if (Component->ComponentState().Contains(csInline)) {
        Flags |= ffInline;
    }
    if (!FAncestorList.empty() &&
        (Ancestor != nullptr ? AncestorIndex != FChildPos : FChildPos < static_cast<int>(FAncestorList.size()))) {
        Flags |= ffChildPos;
    }
    TPersistent* const OldAncestor = FAncestor;
    FAncestor = Ancestor;
    Component->SetWriting(true);
    TScopeExit Restore([&] {
        Component->SetWriting(false);
        FAncestor = OldAncestor;
    });
    WriteData(Component, Flags, FChildPos);
    ++FChildPos;
}

void TWriter::WriteData(TComponent* Instance, Byte Flags, int ChildPos) {
    EnterLevel();
    TScopeExit Leave([&] { --FDepth; });
    if (Flags != 0) {
        const Byte Prefix = 0xF0 | Flags;
        Write(&Prefix, 1);
        if ((Flags & ffChildPos) != 0) {
            WriteInteger(ChildPos);
        }
    }
    const QString ClassName = ClassNameOf(Instance);
    if (ClassName.toUtf8().size() >= 0xF0) {
        throw EWriteError(QStringLiteral("Nome de classe muito longo: %1").arg(ClassName));
    }
    WriteStr(ClassName);
    WriteStr(Instance->Name());
    FPropPath.clear();
    WriteObjectProperties(Instance, FAncestor);
    WriteListEnd();

    if (!FIgnoreChildren) {
        const std::vector<TComponent*> OldAncestorList = std::move(FAncestorList);
        const int OldChildPos = FChildPos;
        TComponent* const OldRoot = FRoot;
        TComponent* const OldLookupRoot = FLookupRoot;
        TComponent* const OldRootAncestor = FRootAncestor;
        TScopeExit Restore([&] {
            FAncestorList = OldAncestorList;
            FChildPos = OldChildPos;
            FRoot = OldRoot;
            FLookupRoot = OldLookupRoot;
            FRootAncestor = OldRootAncestor;
        });
        if ((Flags & ffInline) != 0) {
            FRoot = Instance;
            FLookupRoot = Instance;
            FRootAncestor = dynamic_cast<TComponent*>(FAncestor);
        }
        FAncestorList.clear();
        FChildPos = 0;
        if (auto* AncestorComponent = dynamic_cast<TComponent*>(FAncestor)) {
            AncestorComponent->GetChildren([this](TComponent* Child) { FAncestorList.push_back(Child); }, FRootAncestor);
        }
        Instance->GetChildren([this](TComponent* Child) { WriteComponent(Child); }, FRoot);
    }
    WriteListEnd();
}

void TWriter::WriteProperties(TPersistent* Instance) {
    WriteObjectProperties(Instance, FAncestor);
}

void TWriter::WritePropName(const QString& Name) {
    WriteStr(FPropPath + Name);
}

void TWriter::WriteObjectProperties(TObject* Instance, TObject* Ancestor) {
    EnterLevel();
    TScopeExit Leave([&] { --FDepth; });
    for (const TPropInfo* Prop : Instance->ClassType()->Properties()) {
        if (!Prop->Readable || (!Prop->Writable && Prop->Kind != tkClass) || !Prop->IsStored(Instance)) {
            continue;
        }
        WriteProperty(Instance, Ancestor, Prop);
    }
    if (auto* Persistent = dynamic_cast<TPersistent*>(Instance)) {
        TPersistent* const OldAncestor = FAncestor;
        FAncestor = dynamic_cast<TPersistent*>(Ancestor);
        TScopeExit Restore([&] { FAncestor = OldAncestor; });
        Persistent->DefineProperties(this);
    }
}

void TWriter::WriteOrdValue(const TPropInfo* Prop, Int64 Value) {
    switch (Prop->Kind) {
        case tkChar:
            WriteChar(static_cast<char>(Value));
            return;
        case tkWChar:
            WriteWideChar(QChar(static_cast<char16_t>(Value)));
            return;
        case tkEnumeration: {
            if (Prop->Enum == &rtl::BooleanEnumInfo()) {
                WriteBoolean(Value != 0);
                return;
            }
            const QString Name = Prop->Enum->NameOf(static_cast<int>(Value));
            if (Name.isEmpty() || Value < 0 || Value > Prop->Enum->Max()) {
                throw EWriteError(QStringLiteral("Valor %1 fora da enumeração %2 da propriedade %3")
                                      .arg(Value)
                                      .arg(Prop->Enum->Name(), Prop->Name));
            }
            WriteIdent(Name);
            return;
        }
        case tkSet:
            WriteSet(*Prop->Enum, Value);
            return;
        case tkInteger:
            if (!Prop->TypeName.isEmpty()) {
                QString Ident;
                const rtl::TIntToIdent IntToIdent = rtl::FindIntToIdent(Prop->TypeName);
                if (IntToIdent != nullptr && IntToIdent(static_cast<Integer>(Value), Ident)) {
                    WriteIdent(Ident);
                    return;
                }
            }
            WriteInteger(Value);
            return;
        default:
            WriteInteger(Value);
            return;
    }
}

QString TWriter::RootMethodName(const TEventBase& Event, const TComponent* LookupRoot) const {
    if (LookupRoot == nullptr || !Event.Assigned() || Event.Data() != LookupRoot) {
        return QString();
    }
    return LookupRoot->ClassType()->MethodName(Event);
}

QString TWriter::ComponentValueName(const TComponent* Component) const {
    if (Component->Owner() == FLookupRoot) {
        return Component->Name();
    }
    if (Component == FLookupRoot) {
        return QStringLiteral("Owner");
    }
    if (Component->Owner() != nullptr && !Component->Owner()->Name().isEmpty() && !Component->Name().isEmpty()) {
        return Component->Owner()->Name() + u'.' + Component->Name();
    }
    if (!Component->Name().isEmpty()) {
        return Component->Name() + QStringLiteral(".Owner");
    }
    return QString();
}

bool TWriter::SameCollection(TCollection* Value, TCollection* Ancestor) {
    TMemoryStream Mine;
    TMemoryStream Theirs;
    {
        TWriter Writer(Mine);
        Writer.FRoot = FRoot;
        Writer.FLookupRoot = FLookupRoot;
        Writer.FDepth = FDepth;
        Writer.WriteCollection(Value);
    }
    {
        TWriter Writer(Theirs);
        Writer.FRoot = FRootAncestor;
        Writer.FLookupRoot = FRootAncestor;
        Writer.FDepth = FDepth;
        Writer.WriteCollection(Ancestor);
    }
    return Mine.Size() == Theirs.Size() && std::memcmp(Mine.Memory(), Theirs.Memory(), Mine.Size()) == 0;
}

void TWriter::WriteProperty(TObject* Instance, TObject* Ancestor, const TPropInfo* Prop) {
    const bool HasAncestor = Ancestor != nullptr && Prop->OwnerClass != nullptr && Ancestor->InheritsFrom(Prop->OwnerClass);
    if (Prop->IsOrdinal()) {
        const Int64 Value = Prop->GetOrd(Instance);
        if (HasAncestor ? Value == Prop->GetOrd(Ancestor) : Prop->IsDefaultValue(Instance)) {
            return;
        }
        WritePropName(Prop->Name);
        WriteOrdValue(Prop, Value);
        return;
    }
    switch (Prop->Kind) {
        case tkFloat: {
            if (Prop->FloatType == TFloatType::ftCurr) {
                const Currency Value = Prop->GetCurrency(Instance);
                if (HasAncestor ? Value == Prop->GetCurrency(Ancestor) : Value == Currency()) {
                    return;
                }
                WritePropName(Prop->Name);
                WriteCurrency(Value);
                return;
            }
            const double Value = Prop->GetFloat(Instance);
            if (HasAncestor) {
                const double Other = Prop->GetFloat(Ancestor);
                if (std::bit_cast<quint64>(Value) == std::bit_cast<quint64>(Other) || Value == Other) {
                    return;
                }
            } else if (Value == 0) {
                return;
            }
            WritePropName(Prop->Name);
            if (Prop->FloatType == TFloatType::ftSingle) {
                WriteSingle(static_cast<Single>(Value));
            } else if (Prop->IsDateTime) {
                WriteDate(TDateTime(Value));
            } else {
                WriteFloat(Value);
            }
            return;
        }
        case tkString:
        case tkLString:
        case tkWString:
        case tkUString: {
            const QString Value = Prop->GetStr(Instance);
            if (HasAncestor ? Value == Prop->GetStr(Ancestor) : Value.isEmpty()) {
                return;
            }
            WritePropName(Prop->Name);
            WriteString(Value);
            return;
        }
        case tkMethod: {
            const TEventBase Value = Prop->GetMethod(Instance);
            const QString Name = RootMethodName(Value, FLookupRoot);
            if (HasAncestor) {
                const TEventBase Other = Prop->GetMethod(Ancestor);
                if (!Value.Assigned() && !Other.Assigned()) {
                    return;
                }
                if (!Name.isEmpty() && SameText(Name, RootMethodName(Other, FRootAncestor))) {
                    return;
                }
                if (!Value.Assigned()) {
                    WritePropName(Prop->Name);
                    WriteValue(vaNil);
                    return;
                }
            }
            if (Name.isEmpty()) {
                return;
            }
            WritePropName(Prop->Name);
            WriteIdent(Name);
            return;
        }
        case tkVariant: {
            const QVariant Value = Prop->GetVariant(Instance);
            if (HasAncestor) {
                const QVariant Other = Prop->GetVariant(Ancestor);
                if (Value.metaType() == Other.metaType() && Value == Other) {
                    return;
                }
            } else if (rtl::VarIsClear(Value)) {
                return;
            }
            WritePropName(Prop->Name);
            WriteVariant(Value);
            return;
        }
        case tkClass:
            break;
        default:
            return;
    }

    TObject* const Value = Prop->GetObject(Instance);
    TObject* const Other = HasAncestor ? Prop->GetObject(Ancestor) : nullptr;
    if (Prop->IsReference) {
        const auto* Component = dynamic_cast<const TComponent*>(Value);
        const auto* OtherComponent = dynamic_cast<const TComponent*>(Other);
        if (HasAncestor) {
            if (Component == OtherComponent ||
                (Component != nullptr && OtherComponent != nullptr && !Component->Name().isEmpty() &&
                 SameText(Component->Name(), OtherComponent->Name()))) {
                return;
            }
        } else if (Component == nullptr) {
            return;
        }
        if (Component == nullptr) {
            WritePropName(Prop->Name);
            WriteValue(vaNil);
            return;
        }
        const QString Name = ComponentValueName(Component);
        if (Name.isEmpty()) {
            return;
        }
        WritePropName(Prop->Name);
        WriteIdent(Name);
        return;
    }
    if (Value == nullptr) {
        return;
    }
    if (Prop->IsStrings) {
        const auto* Strings = dynamic_cast<const TStrings*>(Value);
        const auto* OtherStrings = dynamic_cast<const TStrings*>(Other);
        if (Strings == nullptr || (OtherStrings != nullptr ? SameStrings(*Strings, *OtherStrings)
                                                           : Strings->Count() == 0 && !Prop->WriteWhenEmpty)) {
            return;
        }
        WritePropName(Prop->Name + QStringLiteral(".Strings"));
        WriteListBegin();
        for (Integer I = 0; I < Strings->Count(); ++I) {
            WriteString(Strings->Strings(I));
        }
        WriteListEnd();
        return;
    }
    if (Prop->IsCollection) {
        auto* Collection = dynamic_cast<TCollection*>(Value);
        auto* OtherCollection = dynamic_cast<TCollection*>(Other);
        if (Collection == nullptr ||
            (OtherCollection != nullptr ? SameCollection(Collection, OtherCollection)
                                        : Collection->Count() == 0 && !Prop->WriteWhenEmpty)) {
            return;
        }
        WritePropName(Prop->Name);
        WriteCollection(Collection);
        return;
    }
    const QString OldPath = FPropPath;
    TScopeExit Restore([&] { FPropPath = OldPath; });
    FPropPath += Prop->Name + u'.';
    WriteObjectProperties(Value, Other);
}

void TWriter::DefineProperty(const QString& Name, const TReaderProc&, const TWriterProc& WriteData, bool HasData) {
    if (HasData && WriteData) {
        WritePropName(Name);
        WriteData(*this);
    }
}

void TWriter::DefineBinaryProperty(const QString& Name, const TStreamProc&, const TStreamProc& WriteData, bool HasData) {
    if (HasData && WriteData) {
        TMemoryStream Data;
        WriteData(Data);
        WritePropName(Name);
        WriteBinary(QByteArray(static_cast<const char*>(Data.Memory()), Data.Size()));
    }
}

// --- Entry points -------------------------------------------------------------------------------------

namespace rtl {

TComponent* ReadComponent(TStream& Stream, TComponent* Instance, const TReadOptions& Options) {
    TReader Reader(Stream);
    Reader.SetOptions(Options);
    return Reader.ReadRootComponent(Instance);
}

void WriteComponent(TStream& Stream, TComponent* Instance, TComponent* Ancestor) {
    TWriter Writer(Stream);
    Writer.WriteDescendent(Instance, Ancestor);
}

int RegisterFindGlobalComponent(const TFindGlobalComponent& Finder) {
    static int NextHandle = 0;
    const std::lock_guard Lock(FinderMutex());
    Finders().emplace_back(++NextHandle, Finder);
    return NextHandle;
}

void UnRegisterFindGlobalComponent(int Handle) {
    const std::lock_guard Lock(FinderMutex());
    std::erase_if(Finders(), [Handle](const auto& Entry) { return Entry.first == Handle; });
}

TComponent* FindGlobalComponent(const QString& Name) {
    std::vector<TFindGlobalComponent> Copy;
    {
        const std::lock_guard Lock(FinderMutex());
        for (const auto& Entry : Finders()) {
            Copy.push_back(Entry.second);
        }
    }
    for (const TFindGlobalComponent& Finder : Copy) {
        if (TComponent* Found = Finder(Name)) {
            return Found;
        }
    }
    return nullptr;
}

void DoubleToExtended(double Value, Byte (&Bytes)[10]) {
    const quint64 Bits = std::bit_cast<quint64>(Value);
    const quint16 Sign = (Bits >> 63) != 0 ? 0x8000 : 0;
    const int Exponent = static_cast<int>((Bits >> 52) & 0x7FF);
    const quint64 Fraction = Bits & ((quint64(1) << 52) - 1);
    quint16 OutExponent = 0;
    quint64 Mantissa = 0;
    if (Exponent == 0x7FF) {
        OutExponent = 0x7FFF;
        Mantissa = (quint64(1) << 63) | (Fraction << 11);
    } else if (Exponent == 0) {
        if (Fraction != 0) {
            // Subnormal double: normal in the wider exponent range.
            const int Top = 63 - std::countl_zero(Fraction);  // 0 .. 51
            OutExponent = static_cast<quint16>(Top - 1074 + 16383);
            Mantissa = Fraction << (63 - Top);
        }
    } else {
        OutExponent = static_cast<quint16>(Exponent - 1023 + 16383);
        Mantissa = (quint64(1) << 63) | (Fraction << 11);
    }
    qToLittleEndian(Mantissa, Bytes);
    qToLittleEndian(static_cast<quint16>(OutExponent | Sign), Bytes + 8);
}

double ExtendedToDouble(const Byte (&Bytes)[10]) {
    quint64 Mantissa = qFromLittleEndian<quint64>(Bytes);
    const quint16 Top = qFromLittleEndian<quint16>(Bytes + 8);
    const quint64 Sign = (Top & 0x8000) != 0 ? quint64(1) << 63 : 0;
    const int Exponent = Top & 0x7FFF;
    if (Exponent == 0x7FFF) {
        const quint64 Fraction = (Mantissa << 1) >> 12;  // below the integer bit
        if ((Mantissa << 1) == 0) {
            return std::bit_cast<double>(Sign | (quint64(0x7FF) << 52));
        }
        return std::bit_cast<double>(Sign | (quint64(0x7FF) << 52) | (quint64(1) << 51) | Fraction);
    }
    if (Mantissa == 0) {
        return std::bit_cast<double>(Sign);
    }
    // Value = Mantissa * 2^(E - 63); a denormal extended has E = -16382.
    int E = (Exponent == 0 ? 1 : Exponent) - 16383;
    const int Shift = std::countl_zero(Mantissa);
    Mantissa <<= Shift;
    E -= Shift;
    if (E > 1023) {
        return std::bit_cast<double>(Sign | (quint64(0x7FF) << 52));
    }
    if (E >= -1022) {
        quint64 Significand = ShiftRightRounded(Mantissa, 11);
        if (Significand == (quint64(1) << 53)) {
            Significand >>= 1;
            ++E;
            if (E > 1023) {
                return std::bit_cast<double>(Sign | (quint64(0x7FF) << 52));
            }
        }
        return std::bit_cast<double>(Sign | (quint64(E + 1023) << 52) | (Significand & ((quint64(1) << 52) - 1)));
    }
    // Subnormal result; a carry into bit 52 gives the smallest normal, as the encoding wants.
    const quint64 Significand = ShiftRightRounded(Mantissa, 11 + (-1022 - E));
    return std::bit_cast<double>(Sign | Significand);
}

}  // namespace rtl
