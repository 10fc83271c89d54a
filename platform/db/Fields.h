#pragma once
// Fields of a dataset: TField, the typed field classes, the field list and the table of default
// field classes per field type.
//
// A field holds no value of its own: it reads and writes the slot of the dataset's active record
// (TDataSet::GetFieldValue / SetFieldValue). Inside records a null is an invalid QVariant; the
// stored type per field class is: QString for text and memo fields, int for Smallint/Integer/
// Word/AutoInc/Byte/Shortint, qint64 for Largeint/LongWord, double for Float/Currency/Single/
// Extended, Currency for BCD, TBcd for FMTBcd, bool for Boolean, TDateTime for Date/Time/
// DateTime/TimeStamp, QByteArray for Blob/Graphic/Bytes/VarBytes, any QVariant for Variant.
// Blob and memo fields store an empty value as null. Reads accept other stored types too
// (converted like Variants), but the stored type above is the fast path.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <bitset>
#include <limits>
#include <type_traits>
#include <vector>

#include "platform/classes/Component.h"
#include "platform/db/DB.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FmtBcd.h"

class TStrings;

// The characters a field accepts from editors (the platform's set of 8-bit characters).
using TFieldChars = std::bitset<256>;

class TField : public TComponent {
    TARNEX_CLASS(TField, TComponent)
public:
    explicit TField(TComponent* AOwner = nullptr);
    // Leaves its dataset; frees the extension.
    ~TField() override;

    // --- Identity and layout -------------------------------------------------------------------
    TDataSet* DataSet() const { return FDataSet; }
    // Moves the field to another dataset's field list (both inactive; SDataSetOpen otherwise).
    void SetDataSet(TDataSet* Value);
    const QString& FieldName() const { return FFieldName; }
    void SetFieldName(const QString& Value);
    // The platform's own type of this field class (fixed by the constructor).
    TFieldType DataType() const { return FDataType; }
    TFieldKind FieldKind() const { return FFieldKind; }
    void SetFieldKind(TFieldKind Value);
    // 1-based number of the record slot bound at open; 0 for calculated and lookup fields and
    // for fields not bound.
    Integer FieldNo() const { return FFieldNo; }
    Integer Size() const { return FSize; }
    // Only while the dataset is inactive (SDataSetOpen).
    void SetSize(Integer Value);
    // Position in the dataset's field list.
    Integer Index() const;
    void SetIndex(Integer Value);
    bool Calculated() const { return FFieldKind == fkCalculated; }
    bool Lookup() const { return FFieldKind == fkLookup; }
    virtual bool IsBlob() const { return false; }
    // The owned extension later layers attach (freed with the field); nullptr by default.
    TComponent* Extension() const { return FExtension; }
    // Takes ownership; frees the previous one.
    void SetExtension(TComponent* Value);

    // --- Display and editing -------------------------------------------------------------------
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    // FieldName when not set.
    QString DisplayLabel() const { return FDisplayLabel.isEmpty() ? FFieldName : FDisplayLabel; }
    void SetDisplayLabel(const QString& Value);
    bool IsDisplayLabelStored() const { return !FDisplayLabel.isEmpty(); }
    QString DisplayName() const { return DisplayLabel(); }
    // The field class's default width when not set.
    Integer DisplayWidth() const { return FDisplayWidth > 0 ? FDisplayWidth : GetDefaultWidth(); }
    void SetDisplayWidth(Integer Value);
    bool IsDisplayWidthStored() const { return FDisplayWidth > 0; }
    const QString& EditMask() const { return FEditMask; }
    void SetEditMask(const QString& Value);
    bool Required() const { return FRequired; }
    void SetRequired(bool Value) { FRequired = Value; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    const QString& Origin() const { return FOrigin; }
    void SetOrigin(const QString& Value) { FOrigin = Value; }
    TProviderFlags ProviderFlags() const { return FProviderFlags; }
    void SetProviderFlags(TProviderFlags Value) { FProviderFlags = Value; }
    const QString& DefaultExpression() const { return FDefaultExpression; }
    void SetDefaultExpression(const QString& Value) { FDefaultExpression = Value; }
    const QString& CustomConstraint() const { return FCustomConstraint; }
    void SetCustomConstraint(const QString& Value) { FCustomConstraint = Value; }
    const QString& ConstraintErrorMessage() const { return FConstraintErrorMessage; }
    void SetConstraintErrorMessage(const QString& Value) { FConstraintErrorMessage = Value; }
    const QString& ImportedConstraint() const { return FImportedConstraint; }
    void SetImportedConstraint(const QString& Value) { FImportedConstraint = Value; }
    const TFieldChars& ValidChars() const { return FValidChars; }
    void SetValidChars(const TFieldChars& Value) { FValidChars = Value; }
    // Characters above 255 are always valid.
    bool IsValidChar(QChar C) const;
    // ReadOnly unset, dataset open and modifiable, and the field a data field or in a write state.
    bool CanModify() const;

    // --- Lookup fields -------------------------------------------------------------------------
    TDataSet* LookupDataSet() const { return FLookupDataSet; }
    void SetLookupDataSet(TDataSet* Value);
    // ";"-separated field names of this dataset / of the lookup dataset.
    const QString& KeyFields() const { return FKeyFields; }
    void SetKeyFields(const QString& Value) { FKeyFields = Value; }
    const QString& LookupKeyFields() const { return FLookupKeyFields; }
    void SetLookupKeyFields(const QString& Value) { FLookupKeyFields = Value; }
    const QString& LookupResultField() const { return FLookupResultField; }
    void SetLookupResultField(const QString& Value) { FLookupResultField = Value; }
    bool LookupCache() const { return FLookupCache; }
    void SetLookupCache(bool Value) { FLookupCache = Value; }

    // --- Value access (current record of the dataset) -------------------------------------------
    // rtl::Null() when null.
    QVariant Value() const { return GetAsVariant(); }
    void SetValue(const QVariant& Value) { SetVarValue(Value); }
    QVariant AsVariant() const { return GetAsVariant(); }
    void SetAsVariant(const QVariant& Value) { SetVarValue(Value); }
    QString AsString() const { return GetAsString(); }
    void SetAsString(const QString& Value) { SetAsStringValue(Value); }
    QString AsWideString() const { return GetAsString(); }
    void SetAsWideString(const QString& Value) { SetAsStringValue(Value); }
    // Windows-1252 bytes of the text.
    QByteArray AsAnsiString() const { return GetAsAnsiString(); }
    void SetAsAnsiString(const QByteArray& Value) { SetAsAnsiStringValue(Value); }
    Integer AsInteger() const { return GetAsInteger(); }
    void SetAsInteger(Integer Value) { SetAsIntegerValue(Value); }
    Int64 AsLargeInt() const { return GetAsLargeInt(); }
    void SetAsLargeInt(Int64 Value) { SetAsLargeIntValue(Value); }
    double AsFloat() const { return GetAsFloat(); }
    void SetAsFloat(double Value) { SetAsFloatValue(Value); }
    double AsExtended() const { return GetAsFloat(); }
    void SetAsExtended(double Value) { SetAsFloatValue(Value); }
    float AsSingle() const { return static_cast<float>(GetAsFloat()); }
    void SetAsSingle(float Value) { SetAsFloatValue(Value); }
    Currency AsCurrency() const { return GetAsCurrency(); }
    void SetAsCurrency(const Currency& Value) { SetAsCurrencyValue(Value); }
    TBcd AsBCD() const { return GetAsBCD(); }
    void SetAsBCD(const TBcd& Value) { SetAsBCDValue(Value); }
    bool AsBoolean() const { return GetAsBoolean(); }
    void SetAsBoolean(bool Value) { SetAsBooleanValue(Value); }
    TDateTime AsDateTime() const { return GetAsDateTime(); }
    void SetAsDateTime(TDateTime Value) { SetAsDateTimeValue(Value); }
    QByteArray AsBytes() const { return GetAsBytes(); }
    void SetAsBytes(const QByteArray& Value) { SetAsBytesValue(Value); }
    bool IsNull() const { return GetIsNull(); }
    // Sets the field to null (SetData with no value).
    virtual void Clear();

    // The edit text (OnGetText with DisplayText false, else GetText(.., false)).
    QString Text() const;
    // Writes the edit text: through OnSetText when assigned, else SetText.
    void SetEditText(const QString& Value);
    // The display text (OnGetText with DisplayText true, else GetText(.., true)).
    QString DisplayText() const;
    // The value before the current edit (dsOldValue); Null for a record being inserted.
    QVariant OldValue() const;
    // The value being edited (dsNewValue).
    QVariant NewValue() const;
    void SetNewValue(const QVariant& Value);
    // The stored value of the current record (dsCurValue), whatever is being edited.
    QVariant CurValue() const;
    // The record-slot value as stored (invalid QVariant for null), without conversion.
    const QVariant& Data() const;
    // Stores Value (invalid QVariant: null) through the dataset: checks state and read-only,
    // runs OnValidate, then the dataset stores it and fires OnChange.
    void SetData(const QVariant& Value);
    // Runs OnValidate (the dataset calls it before storing a changed value).
    void Validate();
    // Asks the data links to focus the control showing this field.
    void FocusControl();
    // Assigns the value of another field (or Clear when it is null).
    void Assign(TPersistent* Source) override;
    // The class description grids show for values they cannot draw ("(BLOB)", "(MEMO)" ...).
    QString ClassDesc() const { return GetClassDesc(); }

    // --- Events --------------------------------------------------------------------------------
    TFieldNotifyEvent OnChange;
    TFieldGetTextEvent OnGetText;
    TFieldSetTextEvent OnSetText;
    TFieldNotifyEvent OnValidate;

    // Streaming: fields are children of their dataset.
    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* Value) override;

protected:
    // The typed field classes set their own type and default size here.
    void SetDataType(TFieldType Value) { FDataType = Value; }
    void SetSizeUnchecked(Integer Value) { FSize = Value; }

    // Conversions; the defaults raise SFieldAccessError with the type named.
    virtual QString GetAsString() const;
    virtual void SetAsStringValue(const QString& Value);
    virtual QByteArray GetAsAnsiString() const;
    virtual void SetAsAnsiStringValue(const QByteArray& Value);
    virtual Integer GetAsInteger() const;
    virtual void SetAsIntegerValue(Integer Value);
    virtual Int64 GetAsLargeInt() const;
    virtual void SetAsLargeIntValue(Int64 Value);
    virtual double GetAsFloat() const;
    virtual void SetAsFloatValue(double Value);
    virtual Currency GetAsCurrency() const;
    virtual void SetAsCurrencyValue(const Currency& Value);
    virtual TBcd GetAsBCD() const;
    virtual void SetAsBCDValue(const TBcd& Value);
    virtual bool GetAsBoolean() const;
    virtual void SetAsBooleanValue(bool Value);
    virtual TDateTime GetAsDateTime() const;
    virtual void SetAsDateTimeValue(TDateTime Value);
    virtual QByteArray GetAsBytes() const;
    virtual void SetAsBytesValue(const QByteArray& Value);
    virtual QVariant GetAsVariant() const;
    virtual void SetVarValue(const QVariant& Value);
    virtual bool GetIsNull() const;
    // Text for editing (DisplayText false) or display (true); the default is AsString.
    virtual void GetText(QString& Text, bool DisplayText) const;
    // The default is SetAsString.
    virtual void SetText(const QString& Value);
    virtual QString GetClassDesc() const;
    virtual Integer GetDefaultWidth() const { return 10; }
    // Checks Size for the class (SetSize and binding call it); EDatabaseError when invalid.
    virtual void CheckTypeSize(Integer Value) const;
    // Raises SFieldAccessError for TypeName ("Integer", "Float", "Boolean" ...).
    [[noreturn]] void AccessError(const QString& TypeName) const;
    // Raises EDatabaseError with Fmt filled with (Text, DisplayName).
    [[noreturn]] void ConvertError(const QString& Fmt, const QString& Text) const;
    void PropertyChanged(bool LayoutAffected);
    // Clears LookupDataSet when it goes.
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class TDataSet;
    friend class TFields;

    TDataSet* FDataSet = nullptr;
    TDataSet* FLookupDataSet = nullptr;
    TComponent* FExtension = nullptr;
    QString FFieldName;
    QString FDisplayLabel;
    QString FEditMask;
    QString FOrigin;
    QString FDefaultExpression;
    QString FCustomConstraint;
    QString FConstraintErrorMessage;
    QString FImportedConstraint;
    QString FKeyFields;
    QString FLookupKeyFields;
    QString FLookupResultField;
    TFieldChars FValidChars;
    TFieldType FDataType = ftUnknown;
    TFieldKind FFieldKind = fkData;
    TAlignment FAlignment = taLeftJustify;
    TProviderFlags FProviderFlags = TProviderFlags{pfInUpdate, pfInWhere};
    Integer FSize = 0;
    Integer FDisplayWidth = 0;
    // Set by the dataset when it binds the field: FieldNo (1-based, data fields) and the slot
    // index in the record values (data fields) or in the calculated values (other kinds).
    Integer FFieldNo = 0;
    Integer FSlot = -1;
    bool FRequired = false;
    bool FReadOnly = false;
    bool FVisible = true;
    bool FLookupCache = false;
    bool FValidating = false;
};

using TFieldClass = const TMetaClass*;

// The fields of a dataset, in order; does not own them (their Owner does).
class TFields : public TObject {
    TARNEX_CLASS(TFields, TObject)
public:
    explicit TFields(TDataSet* ADataSet);
    ~TFields() override;
    TDataSet* DataSet() const { return FDataSet; }
    Integer Count() const { return static_cast<Integer>(FList.size()); }
    // EDatabaseError SFieldIndexError out of range.
    TField* Fields(Integer Index) const;
    TField* operator[](Integer Index) const { return Fields(Index); }
    // Name compared ignoring case; nullptr when none.
    TField* FindField(const QString& FieldName) const;
    // SFieldNotFound with the name when none (through rtl::DatabaseError with the dataset).
    TField* FieldByName(const QString& FieldName) const;
    // The data field bound to FieldNo; nullptr when none.
    TField* FieldByNumber(Integer FieldNo) const;
    Integer IndexOf(const TField* Field) const;
    void GetFieldNames(TStrings* List) const;
    // A field of this name already in the list raises SDuplicateFieldName.
    void Add(TField* Field);
    void Remove(TField* Field);
    // Frees the fields (whoever owns them).
    void Clear();
    void SetFieldIndex(TField* Field, Integer Value);
    auto begin() const { return FList.begin(); }
    auto end() const { return FList.end(); }

private:
    void Changed();
    TDataSet* FDataSet;
    std::vector<TField*> FList;
};

// --- Typed fields -----------------------------------------------------------------------------------

class TStringField : public TField {
    TARNEX_CLASS(TStringField, TField)
public:
    explicit TStringField(TComponent* AOwner = nullptr);  // ftString, Size 20
    bool FixedChar() const { return FFixedChar; }
    void SetFixedChar(bool Value);
    bool Transliterate() const { return FTransliterate; }
    void SetTransliterate(bool Value) { FTransliterate = Value; }

protected:
    // A longer value is cut to Size; FixedChar pads with blanks when reading.
    QString GetAsString() const override;
    void SetAsStringValue(const QString& Value) override;
    QByteArray GetAsAnsiString() const override;
    void SetAsAnsiStringValue(const QByteArray& Value) override;
    // StrToInt semantics; EConvertError for "x".
    Integer GetAsInteger() const override;
    void SetAsIntegerValue(Integer Value) override;
    Int64 GetAsLargeInt() const override;
    void SetAsLargeIntValue(Int64 Value) override;
    double GetAsFloat() const override;
    void SetAsFloatValue(double Value) override;
    Currency GetAsCurrency() const override;
    void SetAsCurrencyValue(const Currency& Value) override;
    TBcd GetAsBCD() const override;
    void SetAsBCDValue(const TBcd& Value) override;
    // True when the text starts with "T", "t", "Y" or "y" (the platform's reading); writes "T"/"F".
    bool GetAsBoolean() const override;
    void SetAsBooleanValue(bool Value) override;
    TDateTime GetAsDateTime() const override;
    void SetAsDateTimeValue(TDateTime Value) override;
    QVariant GetAsVariant() const override;
    void SetVarValue(const QVariant& Value) override;
    Integer GetDefaultWidth() const override { return Size(); }
    void CheckTypeSize(Integer Value) const override;

private:
    bool FFixedChar = false;
    bool FTransliterate = true;
};

class TWideStringField : public TStringField {
    TARNEX_CLASS(TWideStringField, TStringField)
public:
    explicit TWideStringField(TComponent* AOwner = nullptr);  // ftWideString
};

class TGuidField : public TStringField {
    TARNEX_CLASS(TGuidField, TStringField)
public:
    explicit TGuidField(TComponent* AOwner = nullptr);  // ftGuid, Size 38

protected:
    // Only 38.
    void CheckTypeSize(Integer Value) const override;
};

// Base of the number fields: DisplayFormat and EditFormat (FormatFloat masks).
class TNumericField : public TField {
    TARNEX_CLASS(TNumericField, TField)
public:
    explicit TNumericField(TComponent* AOwner = nullptr);  // Alignment taRightJustify
    const QString& DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const QString& Value);
    const QString& EditFormat() const { return FEditFormat; }
    void SetEditFormat(const QString& Value);

protected:
    // The text conversion every number family makes (Fields.cpp only): an empty text clears the
    // field; a text Parse refuses raises Fmt; else Store takes the number.
    template <class T, class P, class S>
    void SetNumberText(const QString& Value, P Parse, const QString& Fmt, S Store);

private:
    QString FDisplayFormat;
    QString FEditFormat;
};

// The integer fields over the type their record slot keeps (int for TIntegerField's family,
// qint64 for TLargeintField's): the range and every conversion. The 32-bit classes read through
// AsInteger and write through AsLargeInt; the 64-bit ones read and write through AsLargeInt.
template <class TStored>
class TWholeNumberField : public TNumericField {
public:
    using TBound = std::conditional_t<sizeof(TStored) == 8, Int64, Integer>;
    // 0 and 0: the class's own range.
    TBound MinValue() const { return FMinValue; }
    void SetMinValue(TBound Value) { FMinValue = Value; }
    TBound MaxValue() const { return FMaxValue; }
    void SetMaxValue(TBound Value) { FMaxValue = Value; }

protected:
    explicit TWholeNumberField(TComponent* AOwner);
    // MinValue..MaxValue when either is set, else the class's own range: SFieldRangeError.
    void CheckRange(Int64 Value) const;
    void SetRange(Int64 Min, Int64 Max);  // the class's own range (Smallint -32768..32767 ...)
    QString GetAsString() const override;
    void SetAsStringValue(const QString& Value) override;
    Integer GetAsInteger() const override;
    void SetAsIntegerValue(Integer Value) override;
    Int64 GetAsLargeInt() const override;
    void SetAsLargeIntValue(Int64 Value) override;
    double GetAsFloat() const override;
    void SetAsFloatValue(double Value) override;
    Currency GetAsCurrency() const override;
    void SetAsCurrencyValue(const Currency& Value) override;
    TBcd GetAsBCD() const override;
    void SetAsBCDValue(const TBcd& Value) override;
    QVariant GetAsVariant() const override;
    void SetVarValue(const QVariant& Value) override;
    // DisplayFormat / EditFormat through FormatFloat when set.
    void GetText(QString& Text, bool DisplayText) const override;

private:
    static constexpr bool Wide = sizeof(TStored) == 8;
    // The value as the class reads it (AsInteger or AsLargeInt).
    Int64 Whole() const;
    // The slot's value: its own when it holds TStored, else converted.
    TStored Stored() const;
    // Range checked, then stored.
    void Store(Int64 Value);

    Int64 FMinRange = Wide ? std::numeric_limits<Int64>::min() : std::numeric_limits<Integer>::min();
    Int64 FMaxRange = Wide ? std::numeric_limits<Int64>::max() : std::numeric_limits<Integer>::max();
    TBound FMinValue = 0;
    TBound FMaxValue = 0;
};

extern template class TWholeNumberField<int>;
extern template class TWholeNumberField<qint64>;

// Integer, Smallint, Word, AutoInc, Shortint, Byte: 32-bit storage with the class's range.
class TIntegerField : public TWholeNumberField<int> {
    TARNEX_CLASS(TIntegerField, TNumericField)
public:
    explicit TIntegerField(TComponent* AOwner = nullptr);  // ftInteger

protected:
    Integer GetDefaultWidth() const override { return 11; }
};

class TSmallintField : public TIntegerField {
    TARNEX_CLASS(TSmallintField, TIntegerField)
public:
    explicit TSmallintField(TComponent* AOwner = nullptr);  // ftSmallint
protected:
    Integer GetDefaultWidth() const override { return 6; }
};

class TShortintField : public TIntegerField {
    TARNEX_CLASS(TShortintField, TIntegerField)
public:
    explicit TShortintField(TComponent* AOwner = nullptr);  // ftShortint
};

class TWordField : public TIntegerField {
    TARNEX_CLASS(TWordField, TIntegerField)
public:
    explicit TWordField(TComponent* AOwner = nullptr);  // ftWord
};

class TByteField : public TIntegerField {
    TARNEX_CLASS(TByteField, TIntegerField)
public:
    explicit TByteField(TComponent* AOwner = nullptr);  // ftByte
};

class TAutoIncField : public TIntegerField {
    TARNEX_CLASS(TAutoIncField, TIntegerField)
public:
    explicit TAutoIncField(TComponent* AOwner = nullptr);  // ftAutoInc
};

class TLargeintField : public TWholeNumberField<qint64> {
    TARNEX_CLASS(TLargeintField, TNumericField)
public:
    explicit TLargeintField(TComponent* AOwner = nullptr);  // ftLargeint

protected:
    Integer GetDefaultWidth() const override { return 15; }
};

// ftLongWord: 0..4294967295 in 64-bit storage (the platform's TLongWordField, here a Largeint
// field with that range).
class TLongWordField : public TLargeintField {
    TARNEX_CLASS(TLongWordField, TLargeintField)
public:
    explicit TLongWordField(TComponent* AOwner = nullptr);
};

// Float, Currency (Currency flag), Single and Extended: double storage.
class TFloatField : public TNumericField {
    TARNEX_CLASS(TFloatField, TNumericField)
public:
    explicit TFloatField(TComponent* AOwner = nullptr);  // ftFloat
    // Display and edit texts as money (CurrToStrF ffCurrency / ffFixed) when no format is set.
    bool IsCurrency() const { return FCurrency; }
    void SetCurrency(bool Value);
    // Significant digits of the default text (15).
    Integer Precision() const { return FPrecision; }
    void SetPrecision(Integer Value);
    double MinValue() const { return FMinValue; }
    void SetMinValue(double Value) { FMinValue = Value; }
    double MaxValue() const { return FMaxValue; }
    void SetMaxValue(double Value) { FMaxValue = Value; }

protected:
    QString GetAsString() const override;
    void SetAsStringValue(const QString& Value) override;
    Integer GetAsInteger() const override;
    void SetAsIntegerValue(Integer Value) override;
    Int64 GetAsLargeInt() const override;
    void SetAsLargeIntValue(Int64 Value) override;
    double GetAsFloat() const override;
    void SetAsFloatValue(double Value) override;
    Currency GetAsCurrency() const override;
    void SetAsCurrencyValue(const Currency& Value) override;
    TBcd GetAsBCD() const override;
    void SetAsBCDValue(const TBcd& Value) override;
    QVariant GetAsVariant() const override;
    void SetVarValue(const QVariant& Value) override;
    // DisplayFormat "#,##0.0" shows 1234.5 as "1.234,5".
    void GetText(QString& Text, bool DisplayText) const override;
    Integer GetDefaultWidth() const override { return 10; }
    void CheckRange(double Value) const;

private:
    bool FCurrency = false;
    Integer FPrecision = 15;
    double FMinValue = 0;
    double FMaxValue = 0;
};

class TCurrencyField : public TFloatField {
    TARNEX_CLASS(TCurrencyField, TFloatField)
public:
    explicit TCurrencyField(TComponent* AOwner = nullptr);  // ftCurrency, IsCurrency
};

class TSingleField : public TFloatField {
    TARNEX_CLASS(TSingleField, TFloatField)
public:
    explicit TSingleField(TComponent* AOwner = nullptr);  // ftSingle, Precision 7
};

class TExtendedField : public TFloatField {
    TARNEX_CLASS(TExtendedField, TFloatField)
public:
    explicit TExtendedField(TComponent* AOwner = nullptr);  // ftExtended, Precision 19
};

// What TBCDField and TFMTBCDField share: money texts (Currency), Precision (digits, 0 to
// MaxDigits, set only while the dataset is inactive), Size as the decimals (0 to MaxDigits) and
// the default width.
template <Integer MaxDigits>
class TDecimalField : public TNumericField {
public:
    bool IsCurrency() const { return FCurrency; }
    void SetCurrency(bool Value);
    Integer Precision() const { return FPrecision; }
    void SetPrecision(Integer Value);

protected:
    TDecimalField(TComponent* AOwner, Integer DefaultPrecision);
    // Precision + 1 when Precision is set.
    Integer GetDefaultWidth() const override;
    void CheckTypeSize(Integer Value) const override;

private:
    bool FCurrency = false;
    Integer FPrecision;
};

extern template class TDecimalField<32>;
extern template class TDecimalField<rtl::MaxFMTBcdDigits>;

// ftBCD: Currency storage (4 decimals), Size = decimals, Precision = digits (up to 32).
class TBCDField : public TDecimalField<32> {
    TARNEX_CLASS(TBCDField, TNumericField)
public:
    explicit TBCDField(TComponent* AOwner = nullptr);  // Size 4
    Currency MinValue() const { return FMinValue; }
    void SetMinValue(const Currency& Value) { FMinValue = Value; }
    Currency MaxValue() const { return FMaxValue; }
    void SetMaxValue(const Currency& Value) { FMaxValue = Value; }

protected:
    QString GetAsString() const override;
    void SetAsStringValue(const QString& Value) override;
    Integer GetAsInteger() const override;
    void SetAsIntegerValue(Integer Value) override;
    Int64 GetAsLargeInt() const override;
    void SetAsLargeIntValue(Int64 Value) override;
    double GetAsFloat() const override;
    void SetAsFloatValue(double Value) override;
    Currency GetAsCurrency() const override;
    void SetAsCurrencyValue(const Currency& Value) override;
    TBcd GetAsBCD() const override;
    void SetAsBCDValue(const TBcd& Value) override;
    QVariant GetAsVariant() const override;
    void SetVarValue(const QVariant& Value) override;
    void GetText(QString& Text, bool DisplayText) const override;

private:
    Currency FMinValue;
    Currency FMaxValue;
};

// ftFMTBcd: TBcd storage, Size = decimals, Precision = digits (up to 38).
class TFMTBCDField : public TDecimalField<rtl::MaxFMTBcdDigits> {
    TARNEX_CLASS(TFMTBCDField, TNumericField)
public:
    explicit TFMTBCDField(TComponent* AOwner = nullptr);  // Size 8, Precision 15
    const QString& MinValue() const { return FMinValue; }
    void SetMinValue(const QString& Value) { FMinValue = Value; }
    const QString& MaxValue() const { return FMaxValue; }
    void SetMaxValue(const QString& Value) { FMaxValue = Value; }

protected:
    QString GetAsString() const override;
    void SetAsStringValue(const QString& Value) override;
    Integer GetAsInteger() const override;
    void SetAsIntegerValue(Integer Value) override;
    Int64 GetAsLargeInt() const override;
    void SetAsLargeIntValue(Int64 Value) override;
    double GetAsFloat() const override;
    void SetAsFloatValue(double Value) override;
    Currency GetAsCurrency() const override;
    void SetAsCurrencyValue(const Currency& Value) override;
    TBcd GetAsBCD() const override;
    void SetAsBCDValue(const TBcd& Value) override;
    QVariant GetAsVariant() const override;
    void SetVarValue(const QVariant& Value) override;
    void GetText(QString& Text, bool DisplayText) const override;

private:
    QString FMinValue;
    QString FMaxValue;
};

class TBooleanField : public TField {
    TARNEX_CLASS(TBooleanField, TField)
public:
    explicit TBooleanField(TComponent* AOwner = nullptr);  // ftBoolean
    // "True;False" style: texts for true and false separated by ";" (empty: "True" and "False").
    const QString& DisplayValues() const { return FDisplayValues; }
    void SetDisplayValues(const QString& Value);

protected:
    QString GetAsString() const override;
    // The display texts (case ignored) or a prefix of them; SInvalidBoolValue otherwise.
    void SetAsStringValue(const QString& Value) override;
    bool GetAsBoolean() const override;
    void SetAsBooleanValue(bool Value) override;
    Integer GetAsInteger() const override;
    void SetAsIntegerValue(Integer Value) override;
    QVariant GetAsVariant() const override;
    void SetVarValue(const QVariant& Value) override;
    Integer GetDefaultWidth() const override;

private:
    QString FDisplayValues;
    QString FTextTrue = QStringLiteral("True");
    QString FTextFalse = QStringLiteral("False");
};

// ftDateTime; TDateField and TTimeField keep only the date or time part.
class TDateTimeField : public TField {
    TARNEX_CLASS(TDateTimeField, TField)
public:
    explicit TDateTimeField(TComponent* AOwner = nullptr);
    // FormatDateTime mask for the display text (empty: the settings' short date and long time).
    const QString& DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const QString& Value);

protected:
    QString GetAsString() const override;
    void SetAsStringValue(const QString& Value) override;
    double GetAsFloat() const override;
    void SetAsFloatValue(double Value) override;
    TDateTime GetAsDateTime() const override;
    void SetAsDateTimeValue(TDateTime Value) override;
    QVariant GetAsVariant() const override;
    void SetVarValue(const QVariant& Value) override;
    void GetText(QString& Text, bool DisplayText) const override;
    Integer GetDefaultWidth() const override { return 18; }

private:
    QString FDisplayFormat;
};

class TDateField : public TDateTimeField {
    TARNEX_CLASS(TDateField, TDateTimeField)
public:
    explicit TDateField(TComponent* AOwner = nullptr);  // ftDate
protected:
    Integer GetDefaultWidth() const override { return 10; }
};

class TTimeField : public TDateTimeField {
    TARNEX_CLASS(TTimeField, TDateTimeField)
public:
    explicit TTimeField(TComponent* AOwner = nullptr);  // ftTime
protected:
    Integer GetDefaultWidth() const override { return 8; }
};

// ftTimeStamp (the platform's TSQLTimeStamp fields); TDateTime storage.
class TSQLTimeStampField : public TDateTimeField {
    TARNEX_CLASS(TSQLTimeStampField, TDateTimeField)
public:
    explicit TSQLTimeStampField(TComponent* AOwner = nullptr);
};

// ftBytes (fixed) and ftVarBytes: QByteArray storage, Size bytes at most.
class TBinaryField : public TField {
    TARNEX_CLASS(TBinaryField, TField)
public:
    explicit TBinaryField(TComponent* AOwner = nullptr);

protected:
    QString GetAsString() const override;
    void SetAsStringValue(const QString& Value) override;
    QByteArray GetAsBytes() const override;
    void SetAsBytesValue(const QByteArray& Value) override;
    QVariant GetAsVariant() const override;
    void SetVarValue(const QVariant& Value) override;
    // The class description ("(BYTES)", "(varbytes)" ...), as grids show binary values.
    void GetText(QString& Text, bool DisplayText) const override;
    // At least one byte.
    void CheckTypeSize(Integer Value) const override;
};

class TBytesField : public TBinaryField {
    TARNEX_CLASS(TBytesField, TBinaryField)
public:
    explicit TBytesField(TComponent* AOwner = nullptr);  // ftBytes, Size 16
};

class TVarBytesField : public TBinaryField {
    TARNEX_CLASS(TVarBytesField, TBinaryField)
public:
    explicit TVarBytesField(TComponent* AOwner = nullptr);  // ftVarBytes, Size 16
};

// ftBlob, ftGraphic, ftOraBlob ...: QByteArray storage.
class TBlobField : public TField {
    TARNEX_CLASS(TBlobField, TField)
public:
    explicit TBlobField(TComponent* AOwner = nullptr);  // ftBlob
    bool IsBlob() const override { return true; }
    // Bytes held.
    Integer BlobSize() const;
    bool Modified() const { return FModified; }
    void SetModified(bool Value) { FModified = Value; }
    void LoadFromFile(const QString& FileName);
    void SaveToFile(const QString& FileName) const;

protected:
    QString GetAsString() const override;
    void SetAsStringValue(const QString& Value) override;
    QByteArray GetAsAnsiString() const override;
    void SetAsAnsiStringValue(const QByteArray& Value) override;
    QByteArray GetAsBytes() const override;
    void SetAsBytesValue(const QByteArray& Value) override;
    QVariant GetAsVariant() const override;
    void SetVarValue(const QVariant& Value) override;
    // "(BLOB)"/"(blob)" for a blob with/without data, "(GRAPHIC)", "(MEMO)" ... per type.
    void GetText(QString& Text, bool DisplayText) const override;
    QString GetClassDesc() const override;
    void CheckTypeSize(Integer Value) const override;

private:
    bool FModified = false;
};

class TGraphicField : public TBlobField {
    TARNEX_CLASS(TGraphicField, TBlobField)
public:
    explicit TGraphicField(TComponent* AOwner = nullptr);  // ftGraphic
};

// ftMemo: text storage (QString); AsString is the text, display text "(MEMO)".
class TMemoField : public TBlobField {
    TARNEX_CLASS(TMemoField, TBlobField)
public:
    explicit TMemoField(TComponent* AOwner = nullptr);

protected:
    QString GetAsString() const override;
    void SetAsStringValue(const QString& Value) override;
    QByteArray GetAsAnsiString() const override;
    void SetAsAnsiStringValue(const QByteArray& Value) override;
    QByteArray GetAsBytes() const override;
    void SetAsBytesValue(const QByteArray& Value) override;
    QVariant GetAsVariant() const override;
    void SetVarValue(const QVariant& Value) override;
};

class TWideMemoField : public TMemoField {
    TARNEX_CLASS(TWideMemoField, TMemoField)
public:
    explicit TWideMemoField(TComponent* AOwner = nullptr);  // ftWideMemo
};

// ftVariant: any QVariant.
class TVariantField : public TField {
    TARNEX_CLASS(TVariantField, TField)
public:
    explicit TVariantField(TComponent* AOwner = nullptr);

protected:
    QString GetAsString() const override;
    void SetAsStringValue(const QString& Value) override;
    Integer GetAsInteger() const override;
    void SetAsIntegerValue(Integer Value) override;
    double GetAsFloat() const override;
    void SetAsFloatValue(double Value) override;
    bool GetAsBoolean() const override;
    void SetAsBooleanValue(bool Value) override;
    TDateTime GetAsDateTime() const override;
    void SetAsDateTimeValue(TDateTime Value) override;
    QVariant GetAsVariant() const override;
    void SetVarValue(const QVariant& Value) override;
};

// ftInterface, ftADT, ftArray, ftReference, ftDataSet: plain value fields holding any QVariant
// (no child fields, no nested datasets). Texts are the value's text; other conversions raise
// SFieldAccessError.
class TInterfaceField : public TField {
    TARNEX_CLASS(TInterfaceField, TField)
public:
    explicit TInterfaceField(TComponent* AOwner = nullptr);  // ftInterface

protected:
    QString GetAsString() const override;
    QVariant GetAsVariant() const override;
    void SetVarValue(const QVariant& Value) override;
};

class TObjectField : public TField {
    TARNEX_CLASS(TObjectField, TField)
public:
    explicit TObjectField(TComponent* AOwner = nullptr);

protected:
    QString GetAsString() const override;
    QVariant GetAsVariant() const override;
    void SetVarValue(const QVariant& Value) override;
};

class TADTField : public TObjectField {
    TARNEX_CLASS(TADTField, TObjectField)
public:
    explicit TADTField(TComponent* AOwner = nullptr);  // ftADT
};

class TArrayField : public TObjectField {
    TARNEX_CLASS(TArrayField, TObjectField)
public:
    explicit TArrayField(TComponent* AOwner = nullptr);  // ftArray
};

class TDataSetField : public TObjectField {
    TARNEX_CLASS(TDataSetField, TObjectField)
public:
    explicit TDataSetField(TComponent* AOwner = nullptr);  // ftDataSet
};

class TReferenceField : public TDataSetField {
    TARNEX_CLASS(TReferenceField, TDataSetField)
public:
    explicit TReferenceField(TComponent* AOwner = nullptr);  // ftReference
};

// What the field class of a type keeps in its record slot (Other: a Variant field or no class).
enum class TFieldStorage { Other, String, Int, Int64, Double, DateTime, Currency, Bcd, Bool, Bytes };

namespace rtl {
TFieldStorage FieldStorageOf(TFieldType Type);
// The class a dataset creates for a field definition of Type (the platform's DefaultFieldClasses);
// nullptr for types without a field class (SFieldUnsupportedType when a dataset needs one).
TFieldClass DefaultFieldClass(TFieldType Type);
// Process-wide; Class must derive from TField.
void SetDefaultFieldClass(TFieldType Type, TFieldClass Class);
// Back to this layer's classes (tests).
void ResetDefaultFieldClasses();
// Registers every field class of this layer with the class registry, so that streams holding
// persistent fields find them by name (repeating it is harmless).
void RegisterFieldClasses();
}  // namespace rtl
