#pragma once
// Parameters of SQL commands and stored procedures: TParam (a collection item with a name, a
// field type, a direction and a Variant value) and TParams, which also finds the ":NAME" markers
// of an SQL text.
//
// Values: setting Value binds the parameter (Bound is false again only for Unassigned) and, while
// DataType is ftUnknown, takes the type of the value (see rtl::ParamDataTypeOf). The typed
// setters (SetAsInteger, SetAsString...) set their own DataType first. Getters convert the value
// with the Variant routines; a null or unassigned value reads as "", 0, False or date 0.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

#include "platform/classes/Component.h"
#include "platform/db/DB.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FmtBcd.h"
#include "platform/rtl/Types.h"
#include "platform/rtl/Variant.h"

class TParam : public TCollectionItem {
    TARNEX_CLASS(TParam, TCollectionItem)
public:
    // Joins Collection (when not null) as its last item, ptUnknown and ftUnknown, unbound.
    explicit TParam(TCollection* Collection);
    TParam(TParams* AParams, TParamType AParamType);

    // From a TParam: DataType, value (null stays null), Bound, Name, Size, Precision and
    // NumericScale, and ParamType when this one's is still ptUnknown; from a TField: AssignField;
    // from TStrings: AsMemo = its Text.
    void Assign(TPersistent* Source) override;
    // Name, DataType and value of Field; the parameter becomes bound.
    void AssignField(TField* Field);
    // DataType of Field (ftMemo with Size > 255 as ftString) and Value (null clears); bound.
    void AssignFieldValue(TField* Field, const QVariant& Value);
    // Value becomes Null; DataType, ParamType and Bound stay.
    void Clear();
    // Same value type and value, Name (exact), DataType, null state, Bound and ParamType.
    bool IsEqual(const TParam* Value) const;

    // The name, or the class name when it has none.
    QString DisplayName() const override;

    const QString& Name() const { return FName; }
    void SetName(const QString& Value) { FName = Value; }
    // Setting the type keeps the value as it is.
    TFieldType DataType() const { return FDataType; }
    void SetDataType(TFieldType Value) { FDataType = Value; }
    TParamType ParamType() const { return FParamType; }
    void SetParamType(TParamType Value) { FParamType = Value; }
    Integer Size() const { return FSize; }
    void SetSize(Integer Value) { FSize = Value; }
    Integer Precision() const { return FPrecision; }
    void SetPrecision(Integer Value) { FPrecision = Value; }
    Integer NumericScale() const { return FNumericScale; }
    void SetNumericScale(Integer Value) { FNumericScale = Value; }
    bool Bound() const { return FBound; }
    void SetBound(bool Value) { FBound = Value; }
    // The owning TParams, if any.
    TParams* Params() const;

    // As set: Unassigned for a new parameter, Null after Clear.
    const QVariant& Value() const { return FData; }
    void SetValue(const QVariant& Value);
    // Null or Unassigned.
    bool IsNull() const;

    // "" for null; Booleans as "True"/"False", TBcd by BcdToStr.
    QString AsString() const;
    // ftString unless the type is ftFixedChar, ftWideString or ftFixedWideChar.
    void SetAsString(const QString& Value);
    QString AsWideString() const { return AsString(); }
    // ftWideString unless the type is ftFixedWideChar.
    void SetAsWideString(const QString& Value);
    // Windows-1252 bytes of the text (an 8-bit value as it is).
    QByteArray AsAnsiString() const;
    // ftString unless ftFixedChar; the value is held as the bytes (the platform's AnsiString).
    void SetAsAnsiString(const QByteArray& Value);
    Integer AsInteger() const;
    void SetAsInteger(Integer Value);
    Integer AsSmallInt() const { return AsInteger(); }
    void SetAsSmallInt(Integer Value);
    Integer AsWord() const { return AsInteger(); }
    void SetAsWord(Integer Value);
    Int64 AsLargeInt() const;
    void SetAsLargeInt(Int64 Value);
    double AsFloat() const;
    void SetAsFloat(double Value);
    Currency AsCurrency() const;
    void SetAsCurrency(const Currency& Value);
    // The platform's AsBCD of a parameter is a Currency (type ftBCD).
    Currency AsBCD() const { return AsCurrency(); }
    void SetAsBCD(const Currency& Value);
    // Zero for null.
    TBcd AsFMTBCD() const;
    void SetAsFMTBCD(const TBcd& Value);
    bool AsBoolean() const;
    void SetAsBoolean(bool Value);
    TDateTime AsDate() const { return AsDateTime(); }
    void SetAsDate(TDateTime Value);
    TDateTime AsTime() const { return AsDateTime(); }
    void SetAsTime(TDateTime Value);
    TDateTime AsDateTime() const;
    void SetAsDateTime(TDateTime Value);
    // ftTimeStamp and ftTimeStampOffset (the platform's SQL time stamps) as TDateTime values.
    TDateTime AsSQLTimeStamp() const { return AsDateTime(); }
    void SetAsSQLTimeStamp(TDateTime Value);
    TDateTime AsSQLTimeStampOffset() const { return AsDateTime(); }
    void SetAsSQLTimeStampOffset(TDateTime Value);
    Cardinal AsLongWord() const;
    void SetAsLongWord(Cardinal Value);
    Integer AsShortInt() const { return AsInteger(); }
    // The value is held as a signed 8-bit integer (EVariantOverflowError outside -128..127).
    void SetAsShortInt(Integer Value);
    Integer AsByte() const { return AsInteger(); }
    // The value is held as an unsigned 8-bit integer (EVariantOverflowError outside 0..255).
    void SetAsByte(Integer Value);
    float AsSingle() const { return static_cast<float>(AsFloat()); }
    void SetAsSingle(float Value);
    QString AsMemo() const { return AsString(); }
    void SetAsMemo(const QString& Value);
    // An 8-bit or byte value as it is; text as its Windows-1252 bytes; empty for null.
    QByteArray AsBlob() const;
    void SetAsBlob(const QByteArray& Value);
    QByteArray AsBytes() const { return AsBlob(); }
    // ftVarBytes unless the type is ftBytes or ftVarBytes.
    void SetAsBytes(const QByteArray& Value);

    // AsString; setting goes through SetValue (the type stays, or is taken from the text).
    QString Text() const { return AsString(); }
    void SetText(const QString& Value) { SetValue(Value); }

    // Value is streamed only for a bound parameter.
    bool IsValueStored() const { return FBound; }

protected:
    // Into a TField: its Value.
    void AssignTo(TPersistent* Dest) override;

private:
    void AssignParam(const TParam* Param);
    void SetTyped(TFieldType Type, const QVariant& Value);

    QString FName;
    QVariant FData;
    TFieldType FDataType = ftUnknown;
    TParamType FParamType = ptUnknown;
    Integer FSize = 0;
    Integer FPrecision = 0;
    Integer FNumericScale = 0;
    bool FBound = false;
};

class TParams : public TCollection {
    TARNEX_CLASS(TParams, TCollection)
public:
    explicit TParams(TPersistent* Owner = nullptr);

    TPersistent* GetOwner() const override { return FOwner; }
    // EListError out of range.
    TParam* Items(int Index) const;
    TParam* operator[](int Index) const { return Items(Index); }

    // A new ptUnknown, ftUnknown parameter at the end.
    TParam* AddParameter();
    // Moves Value into this collection / out of it (it is not freed).
    void AddParam(TParam* Value);
    void RemoveParam(TParam* Value);
    TParam* CreateParam(TFieldType FldType, const QString& ParamName, TParamType ParamType);
    // The first parameter of that name, ignoring case; nullptr when none.
    TParam* FindParam(const QString& Value) const;
    // EDatabaseError "Parâmetro 'X' não encontrado" (prefixed by the owner's name when the
    // owner is a named component) when there is none.
    TParam* ParamByName(const QString& Value) const;
    // Names separated by ';' (blanks around them ignored), each by ParamByName, in order.
    void GetParamList(std::vector<TParam*>& List, const QString& ParamNames) const;
    // Assigns each parameter of Value to the first one here with its name (see TParam::Assign).
    void AssignValues(const TParams* Value);
    // Same count and each parameter IsEqual to the one at its index.
    bool IsEqual(const TParams* Value) const;

    // One name: its Value; several (';'-separated): a VarArrayOf of their values.
    QVariant ParamValues(const QString& ParamName) const;
    // Several names take the elements of the array Value in order.
    void SetParamValues(const QString& ParamName, const QVariant& Value);

    // SQL with every parameter marker replaced by '?'. A marker is ':' followed by an
    // identifier (letters, digits, '_', non-ASCII letters) or by a double-quoted name
    // (:"my name"), outside '...' and "..." quotes and outside -- and /* */ comments, which are
    // kept as they are; "::" gives a single ':' and no parameter; any other ':' stays. With
    // DoCreate, a ptInput, ftUnknown parameter is added for each name not yet present
    // (case ignored), in order of first appearance.
    QString ParseSQL(const QString& SQL, bool DoCreate);

private:
    TPersistent* FOwner;
};

namespace rtl {
// The parameter markers of an SQL text, as TParams::ParseSQL finds them.
struct TSQLParamMarkers {
    QString SQL;        // the text with every marker replaced by '?'
    QStringList Names;  // the marker names in order of appearance, repeats included
};
// With KeepDoubleColon, "::" stays as written (a PostgreSQL cast) instead of becoming ":".
TSQLParamMarkers ParseSQLMarkers(const QString& SQL, bool KeepDoubleColon);

// The platform's field type for a Variant type code (varInteger -> ftInteger, varCurrency ->
// ftBCD, varUString -> ftWideString...); ftUnknown for Null, Unassigned and the rest.
TFieldType VarTypeToDataType(TVarType VarType);
// The type a parameter takes from a value: VarTypeToDataType of its type, TBcd as ftFMTBcd and
// bytes (QByteArray, arrays of varByte) as ftBlob.
TFieldType ParamDataTypeOf(const QVariant& Value);
}  // namespace rtl
