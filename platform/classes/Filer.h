#pragma once
// Component streaming, binary form: TFiler, TReader and TWriter.
//
// A stream is the signature "TPF0" and one component record: an optional prefix byte (F0 plus
// ffInherited / ffChildPos / ffInline, the child position following as an integer value), the
// class name and the component name as short strings (length byte + UTF-8), the property
// entries (name as a short string, then one value), a 00 byte, the child records, a 00 byte.
// Values start with a TValueType tag; integers are little-endian.
//
// Writing. Properties follow their declaration order (base classes first), each only when
// stored and different from the ancestor's value, or without an ancestor from the default:
// ordinal properties equal to their declared default, zero floats, empty strings, nil
// references, unassigned events and empty lists and collections (unless declared WriteWhenEmpty)
// are left out. Integers take the smallest of 02/03/04 (13 beyond 32 bits); strings 06 or 0C
// when ASCII, 14 when their UTF-8 is shorter than twice their length, else 12; Booleans 08/09;
// enumerations identifiers; sets 0B; doubles 05 (80-bit extended), singles 0F, Currency 10,
// TDateTime 11; integers of a type with registered identifiers (rtl::RegisterIntegerConsts) the
// value's name; owned objects one dotted entry per inner property ("Font.Size"); string lists a
// "Lines.Strings" list; collections 0E.
// An event is written, as an identifier, only when bound to a published method of the root; a
// reference as the component's name. DefineProperties data follows the published properties.
// Written against an ancestor, the root and the children the ancestor has are "inherited".
//
// Reading. Streams are untrusted: every length and count is checked against the data, nesting
// is capped (TReadOptions::MaxDepth), classes come from the registry and may be restricted by
// the caller before anything is constructed, and bad data raises EReadError with a Portuguese
// message. An identifier for an integer property must be a name of the property's type. An
// identifier spelling False, True, nil or Null in any case is that value, as in the text form.
// A new root (none given) is freed when reading fails. A given root is left unchanged
// by a failing read: the stream is first read into a fresh instance of the root's class (which
// is then freed) and only when that succeeds is it read into the root itself. The second pass
// can only fail where the root's own state differs from a fresh instance's; components the root
// already owns under a name the stream creates are refused before the second pass starts.
// Roots of a class without a factory are read in one pass.
//
// Component references are fixed up once the whole stream is read: "Name" is a component of
// the root, "Owner" the root itself, "A.B" a component B of the component A of the root, or of
// a root found through the registered global finders. References still unresolved are left
// unassigned, as the platform leaves them. Event bindings resolve at once to the root's
// published method of that name; an unknown method is a read error. Loaded runs for every
// component read, root first, once the whole tree is read and fixed up.
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

#include "platform/classes/Component.h"
#include "platform/classes/Stream.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

class TReader;
class TWriter;
class TStrings;

enum TValueType : Byte {
    vaNull, vaList, vaInt8, vaInt16, vaInt32, vaExtended, vaString, vaIdent, vaFalse, vaTrue, vaBinary, vaSet,
    vaLString, vaNil, vaCollection, vaSingle, vaCurrency, vaDate, vaWString, vaInt64, vaUTF8String, vaDouble
};

enum TFilerFlag : Byte { ffInherited = 1, ffChildPos = 2, ffInline = 4 };

inline constexpr int DefaultMaxStreamDepth = 256;

struct TReadOptions {
    // The class the root read as a new instance must be or derive from (nullptr: TComponent).
    TClass RootClass = nullptr;
    // When set, every class the stream names for construction must pass it; the stream is
    // refused before the class is constructed.
    std::function<bool(TClass)> AllowClass;
    // Records, lists and collections nested deeper than this are refused.
    int MaxDepth = DefaultMaxStreamDepth;
};

class TFiler : public TObject {
public:
    using TReaderProc = std::function<void(TReader& Reader)>;
    using TWriterProc = std::function<void(TWriter& Writer)>;
    using TStreamProc = std::function<void(TStream& Stream)>;

    TFiler() = default;
    TFiler(const TFiler&) = delete;
    TFiler& operator=(const TFiler&) = delete;
    const char* ClassName() const override { return "TFiler"; }

    TComponent* Root() const { return FRoot; }
    TComponent* LookupRoot() const { return FLookupRoot; }
    // What the object being written is compared with (nullptr: its defaults). Readers: nullptr.
    TPersistent* Ancestor() const { return FAncestor; }
    bool IgnoreChildren() const { return FIgnoreChildren; }
    void SetIgnoreChildren(bool Value) { FIgnoreChildren = Value; }

    // Custom data of DefineProperties: an entry Name holding one value, read by ReadData and
    // written by WriteData when HasData.
    virtual void DefineProperty(const QString& Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                                bool HasData) = 0;
    // The same with a binary value (vaBinary) handed over as a stream.
    virtual void DefineBinaryProperty(const QString& Name, const TStreamProc& ReadData, const TStreamProc& WriteData,
                                      bool HasData) = 0;

protected:
    TComponent* FRoot = nullptr;
    TComponent* FLookupRoot = nullptr;
    TPersistent* FAncestor = nullptr;
    bool FIgnoreChildren = false;
};

// --- TReader ------------------------------------------------------------------------------------------

class TReader : public TFiler {
public:
    // Reads from Stream's position; the destructor leaves the stream just after what was read.
    explicit TReader(TStream& Stream);
    // Reads from Data, which must outlive the reader.
    explicit TReader(const QByteArray& Data);
    ~TReader() override;
    const char* ClassName() const override { return "TReader"; }

    const TReadOptions& Options() const { return FOptions; }
    void SetOptions(const TReadOptions& Value) { FOptions = Value; }

    // Signature and root record. Root nullptr: a new instance of the class the stream names
    // (registered, allowed, deriving from Options().RootClass), owned by the caller.
    TComponent* ReadRootComponent(TComponent* Root = nullptr);
    void ReadSignature();
    // Bytes consumed so far.
    Int64 Position() const { return FPos - FBegin; }

    // The owner and parent of the components being read (for DefineProperties and ReadState-like
    // overrides).
    TComponent* Owner() const { return FOwner; }
    TComponent* Parent() const { return FParent; }

    // Value primitives, as DefineProperty read procedures use them. Each raises EReadError
    // "Valor de propriedade inválido" when the value has another type. An identifier spelling
    // False, True, nil or Null in any letter case is that value (vaFalse ... vaNull), as the text
    // form reads it; inside a list such a Null is refused.
    TValueType NextValue();
    TValueType ReadValue();
    bool EndOfList();
    void ReadListBegin();
    void ReadListEnd();
    Integer ReadInteger();
    Int64 ReadInt64();
    bool ReadBoolean();
    // Any string value (06, 0C, 12, 14).
    QString ReadString();
    // Identifiers, and False, True, nil and Null by name.
    QString ReadIdent();
    // Every float tag and the integer tags.
    double ReadFloat();
    Single ReadSingle();
    Currency ReadCurrency();
    TDateTime ReadDate();
    QChar ReadChar();
    QVariant ReadVariant();
    // A short string (names).
    QString ReadStr();
    // A vaBinary value's bytes.
    QByteArray ReadBinary();
    // The optional prefix of a component record (TFilerFlag bits, child position).
    void ReadPrefix(Byte& Flags, Integer& ChildPos);
    void SkipValue();

    void DefineProperty(const QString& Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                        bool HasData) override;
    void DefineBinaryProperty(const QString& Name, const TStreamProc& ReadData, const TStreamProc& WriteData,
                              bool HasData) override;

private:
    struct TFixup {
        TObject* Instance;
        const TPropInfo* Prop;
        QString Name;
        TComponent* LookupRoot;
        std::vector<const TObject*> Items;  // collection items the instance lies in
    };

    struct TLevel;

    TValueType IdentKeyword() const;
    void CheckListItem();
    [[noreturn]] void ReadError() const;
    [[noreturn]] void PropValueError() const;
    void Need(Int64 Count) const;
    Byte ReadByteValue();
    QByteArray ReadBytes(Int64 Count);
    Int64 ReadLength();
    QString ReadStringPayload(TValueType Type);
    void EnterLevel();
    void LeaveLevel() { --FDepth; }

    TComponent* ReadRootInto(TComponent* Root, bool Given);
    TComponent* ReadComponent();
    void ReadData(TComponent* Instance);
    void SkipComponent();
    void ReadProperty(TObject* Instance);
    void ReadPropPath(TObject* Instance, const QString& Path);
    void ReadPropValue(TObject* Instance, const TPropInfo* Prop);
    void ReadCollection(TCollection* Collection);
    void ReadStrings(TStrings* Strings);
    Int64 ReadSet(const TEnumInfo& Info);
    TClass FindComponentClass(const QString& Name, TClass Base) const;
    void DoFixupReferences();
    void ResetReader();

    TStream* FStream = nullptr;
    Int64 FStreamStart = 0;
    QByteArray FOwnedData;
    const Byte* FBegin = nullptr;
    const Byte* FPos = nullptr;
    const Byte* FEnd = nullptr;

    TReadOptions FOptions;
    TComponent* FOwner = nullptr;
    TComponent* FParent = nullptr;
    int FDepth = 0;
    QString FPropName;     // the entry DefineProperty calls are matched against
    bool FPropHandled = false;
    bool FErrorPrefixed = false;  // errors are prefixed with the property once, innermost
    TComponent* FTopRoot = nullptr;
    std::vector<TComponent*> FLoaded;
    std::vector<TFixup> FFixups;
    std::vector<const TObject*> FItemStack;
    std::vector<QString> FRootChildNames;  // names of the components created with the root as owner
};

// --- TWriter ------------------------------------------------------------------------------------------

class TWriter : public TFiler {
public:
    // Writes at Stream's position.
    explicit TWriter(TStream& Stream);
    const char* ClassName() const override { return "TWriter"; }

    // Signature and root record: only what differs from Ancestor (nullptr: from the defaults).
    // Written against an ancestor, the root and the children the ancestor has are "inherited".
    void WriteDescendent(TComponent* Root, TComponent* Ancestor);
    void WriteRootComponent(TComponent* Root) { WriteDescendent(Root, nullptr); }
    void WriteSignature();
    // One component record (a child of the root being written).
    void WriteComponent(TComponent* Component);
    // The published properties and defined properties of Instance, against Ancestor().
    void WriteProperties(TPersistent* Instance);

    // Value primitives. WriteInteger takes the smallest tag that holds the value.
    void WriteValue(TValueType Value);
    void WriteListBegin() { WriteValue(vaList); }
    void WriteListEnd() { WriteValue(vaNull); }
    void WriteInteger(Int64 Value);
    void WriteBoolean(bool Value) { WriteValue(Value ? vaTrue : vaFalse); }
    // 06 / 0C for ASCII, 14 for UTF-8 shorter than twice the length, else 12 (UTF-16).
    void WriteString(const QString& Value);
    // False, True, nil and Null become their own tags.
    void WriteIdent(const QString& Value);
    void WriteFloat(double Value);     // 05, 80-bit extended
    void WriteSingle(Single Value);    // 0F
    void WriteCurrency(const Currency& Value);  // 10
    void WriteDate(TDateTime Value);   // 11
    void WriteChar(char Value);        // 06 with one byte
    void WriteWideChar(QChar Value);
    void WriteSet(const TEnumInfo& Info, Int64 Bits);
    void WriteVariant(const QVariant& Value);
    void WriteCollection(TCollection* Value);
    void WriteBinary(const QByteArray& Data);
    // A short string (names), cut to 255 bytes at a character boundary.
    void WriteStr(const QString& Value);

    void DefineProperty(const QString& Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                        bool HasData) override;
    void DefineBinaryProperty(const QString& Name, const TStreamProc& ReadData, const TStreamProc& WriteData,
                              bool HasData) override;

private:
    void Write(const void* Data, Int64 Count) { FStream.WriteBuffer(Data, Count); }
    void WriteData(TComponent* Instance, Byte Flags, int ChildPos);
    void WritePropName(const QString& Name);
    void WriteObjectProperties(TObject* Instance, TObject* Ancestor);
    void WriteProperty(TObject* Instance, TObject* Ancestor, const TPropInfo* Prop);
    void WriteOrdValue(const TPropInfo* Prop, Int64 Value);
    bool SameCollection(TCollection* Value, TCollection* Ancestor);
    QString ComponentValueName(const TComponent* Component) const;
    QString RootMethodName(const TEventBase& Event, const TComponent* LookupRoot) const;
    void EnterLevel();

    TStream& FStream;
    TComponent* FRootAncestor = nullptr;
    QString FPropPath;
    std::vector<TComponent*> FAncestorList;
    int FChildPos = 0;
    int FDepth = 0;
};

namespace rtl {
// Binary form at Stream's position; see TReader::ReadRootComponent.
TComponent* ReadComponent(TStream& Stream, TComponent* Instance = nullptr, const TReadOptions& Options = {});
// Binary form at Stream's position, against Ancestor (nullptr: against the defaults).
void WriteComponent(TStream& Stream, TComponent* Instance, TComponent* Ancestor = nullptr);

// Finders of roots named in qualified references ("Root.Component"); the first non-null wins.
using TFindGlobalComponent = std::function<TComponent*(const QString& Name)>;
int RegisterFindGlobalComponent(const TFindGlobalComponent& Finder);  // returns a handle
void UnRegisterFindGlobalComponent(int Handle);
TComponent* FindGlobalComponent(const QString& Name);

// The platform's 80-bit extended float (little-endian), from and to double. Doubles come back
// exactly; other values are rounded to nearest, ties to even.
void DoubleToExtended(double Value, Byte (&Bytes)[10]);
double ExtendedToDouble(const Byte (&Bytes)[10]);
}  // namespace rtl
