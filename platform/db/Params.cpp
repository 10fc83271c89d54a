/*
 * Holds named, typed values for SQL statements and finds their ":Name" markers in the text. The
 * typed setters go through SetTyped, which fixes the data type and then calls SetValue; SetValue
 * stores the variant in FData and derives FBound from it. The getters convert FData when read, so
 * the data type describes the value but does not convert it. TParams looks its items up by name,
 * with case ignored. ParseSQL joins the two halves: the scanner replaces markers with "?" and
 * returns their names in order, and ParseSQL can add a param for names it does not yet have.
 */
#include "platform/db/Params.h"

#include "platform/classes/StringList.h"
#include "platform/db/Fields.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/StrUtils.h"

namespace {

bool IsBcd(const QVariant& V) {
    return V.typeId() == qMetaTypeId<TBcd>();
}

// A TBcd as the plain number the Variant routines convert: Int64 when it is a whole number
// that fits, else double.
QVariant PlainNumber(const TBcd& V) {
    if (rtl::BcdScale(V) == 0) {
        try {
            // A whole number too large for Int64 raises here and falls through to the double,
            // which keeps its size but may lose its last digits.
            return QVariant::fromValue(static_cast<qlonglong>(rtl::BcdToInt64(V)));
        } catch (const EBcdOverflowException&) {
        }
    }
    return QVariant(rtl::BcdToDouble(V));
}

// Values other than TBcd pass through unchanged, so getters can wrap FData without testing its
// type first.
QVariant Plain(const QVariant& V) {
    return IsBcd(V) ? PlainNumber(V.value<TBcd>()) : V;
}

// Two TBcd values compare as decimals, without a detour through double. For other pairs, an
// Exception from the Variant comparison falls back to QVariant's own ==, so IsEqual still gets an
// answer.
bool SameValue(const QVariant& A, const QVariant& B) {
    if (IsBcd(A) && IsBcd(B)) {
        return A.value<TBcd>() == B.value<TBcd>();
    }
    try {
        return rtl::VarSameValue(A, B);
    } catch (const Exception&) {
        return A == B;
    }
}

// ASCII letters, digits and '_', and letters beyond ASCII.
bool IsNameChar(QChar C) {
    const char16_t u = C.unicode();
    if (u < 128) {
        return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
    }
    // Non-ASCII digits and signs end a name, while accented letters continue it: ":ação" is read
    // whole.
    return C.isLetter();
}

}  // namespace

// --- TParam -------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TParam) {
    P.Enum("DataType", &TParam::DataType, &TParam::SetDataType);
    P.Integer("Precision", &TParam::Precision, &TParam::SetPrecision).Default(0);
    P.Integer("NumericScale", &TParam::NumericScale, &TParam::SetNumericScale).Default(0);
    P.String("Name", &TParam::Name, &TParam::SetName);
    P.Enum("ParamType", &TParam::ParamType, &TParam::SetParamType);
    P.Integer("Size", &TParam::Size, &TParam::SetSize).Default(0);
    P.Variant("Value", &TParam::Value, &TParam::SetValue).Stored(&TParam::IsValueStored);
}

TParam::TParam(TCollection* Collection) : TCollectionItem(Collection) {}

TParam::TParam(TParams* AParams, TParamType AParamType) : TCollectionItem(AParams), FParamType(AParamType) {}

TParams* TParam::Params() const {
    // Gives nullptr when the param is in no collection, or in one that is not a TParams.
    return dynamic_cast<TParams*>(Collection());
}

// The kind of Source picks the path: a param is copied with its attributes, a field gives its
// value, type and name, and a string list becomes one memo text. Anything else, a null Source
// included, goes to the inherited Assign.
void TParam::Assign(TPersistent* Source) {
    if (const auto* param = dynamic_cast<TParam*>(Source)) {
        AssignParam(param);
    } else if (auto* field = dynamic_cast<TField*>(Source)) {
        AssignField(field);
    } else if (const auto* strings = dynamic_cast<TStrings*>(Source)) {
        SetAsMemo(strings->Text());
    } else {
        inherited::Assign(Source);
    }
}

void TParam::AssignTo(TPersistent* Dest) {
    if (auto* field = dynamic_cast<TField*>(Dest)) {
        field->SetValue(FData);
    } else {
        inherited::AssignTo(Dest);
    }
}

void TParam::AssignParam(const TParam* Param) {
    // The type is copied before the value, so that SetValue finds it known and infers one only if
    // the source's type is itself ftUnknown.
    FDataType = Param->FDataType;
    if (Param->IsNull()) {
        Clear();
    } else {
        SetValue(Param->FData);
    }
    // Must follow the value: SetValue recomputes FBound and Clear leaves the target's old one, so
    // an earlier copy could be lost.
    FBound = Param->FBound;
    FName = Param->FName;
    // The target's own direction wins: a ptOutput param assigned from a ptInput one stays
    // ptOutput, and only ptUnknown is filled in.
    if (FParamType == ptUnknown) {
        FParamType = Param->FParamType;
    }
    FSize = Param->FSize;
    FPrecision = Param->FPrecision;
    FNumericScale = Param->FNumericScale;
}

void TParam::AssignField(TField* Field) {
    if (Field) {
        AssignFieldValue(Field, Field->Value());
        FName = Field->FieldName();
    }
}

// Takes type and value but not the name, which AssignField adds. Value may differ from the field's
// current one; a null Field changes nothing.
void TParam::AssignFieldValue(TField* Field, const QVariant& Value) {
    if (!Field) {
        return;
    }
    const TFieldType type = Field->DataType();
    // The limit is exclusive: a memo of Size 255 stays ftMemo, one of Size 256 becomes ftString.
    // The wide pair follows the same rule.
    if (type == ftMemo && Field->Size() > 255) {
        FDataType = ftString;
    } else if (type == ftWideMemo && Field->Size() > 255) {
        FDataType = ftWideString;
    } else {
        FDataType = type;
    }
    if (rtl::VarIsNull(Value)) {
        Clear();
    } else {
        SetValue(Value);
    }
    // Set last, because Clear does not touch FBound and SetValue turns it off for an unassigned
    // value. A param filled from a null field therefore still counts as bound.
    FBound = true;
}

// Only the value goes: the data type and FBound stay as they were.
void TParam::Clear() {
    FData = rtl::Null();
}

// The stored variant types must match before the values are compared, so an int 1 and a qlonglong
// 1 are unequal. Size, Precision and NumericScale take no part.
bool TParam::IsEqual(const TParam* Value) const {
    return Value && FData.typeId() == Value->FData.typeId() &&
           (rtl::VarIsClear(FData) || SameValue(FData, Value->FData)) && FName == Value->FName &&
           FDataType == Value->FDataType && IsNull() == Value->IsNull() && FBound == Value->FBound &&
           FParamType == Value->FParamType;
}

QString TParam::DisplayName() const {
    return FName.isEmpty() ? inherited::DisplayName() : FName;
}

// The first value with a recognised type fixes an ftUnknown data type; later values of another
// kind leave it alone. An unassigned value makes the param unbound.
void TParam::SetValue(const QVariant& Value) {
    FBound = !rtl::VarIsClear(Value);
    if (FDataType == ftUnknown) {
        FDataType = rtl::ParamDataTypeOf(Value);
    }
    FData = Value;
}

// The type goes first, since SetValue would otherwise infer one from the value for a param still
// at ftUnknown.
void TParam::SetTyped(TFieldType Type, const QVariant& Value) {
    FDataType = Type;
    SetValue(Value);
}

// Both a database Null and a value never assigned count as null, though only the second makes
// SetValue clear FBound.
bool TParam::IsNull() const {
    return rtl::VarIsNull(FData) || rtl::VarIsClear(FData);
}

QString TParam::AsString() const {
    if (IsNull()) {
        return QString();
    }
    if (IsBcd(FData)) {
        return rtl::BcdToStr(FData.value<TBcd>());
    }
    return rtl::VarToStr(FData);
}

// Fixed and wide text types survive a new text; any other type, ftMemo included, turns into
// ftString.
void TParam::SetAsString(const QString& Value) {
    const bool keep = FDataType == ftFixedChar || FDataType == ftWideString || FDataType == ftFixedWideChar;
    SetTyped(keep ? FDataType : ftString, Value);
}

void TParam::SetAsWideString(const QString& Value) {
    SetTyped(FDataType == ftFixedWideChar ? ftFixedWideChar : ftWideString, Value);
}

QByteArray TParam::AsAnsiString() const {
    // Bytes stored by SetAsAnsiString or SetAsBlob come back unchanged; only other values go
    // through text and the code page.
    if (FData.typeId() == QMetaType::QByteArray) {
        return FData.toByteArray();
    }
    return rtl::codepage::Encode(AsString());
}

void TParam::SetAsAnsiString(const QByteArray& Value) {
    SetTyped(FDataType == ftFixedChar ? ftFixedChar : ftString, Value);
}

Integer TParam::AsInteger() const {
    // Null reads as 0. Plain is needed because the Variant routines take ordinary numbers, not a
    // TBcd.
    return IsNull() ? 0 : rtl::VarToInt(Plain(FData));
}

void TParam::SetAsInteger(Integer Value) {
    SetTyped(ftInteger, Value);
}

void TParam::SetAsSmallInt(Integer Value) {
    // The variant remains an Integer and only the data type says ftSmallint; SetAsShortInt and
    // SetAsByte convert the variant as well.
    SetTyped(ftSmallint, Value);
}

void TParam::SetAsWord(Integer Value) {
    SetTyped(ftWord, Value);
}

Int64 TParam::AsLargeInt() const {
    return IsNull() ? 0 : rtl::VarToInt64(Plain(FData));
}

void TParam::SetAsLargeInt(Int64 Value) {
    SetTyped(ftLargeint, QVariant::fromValue(static_cast<qlonglong>(Value)));
}

double TParam::AsFloat() const {
    if (IsNull()) {
        return 0;
    }
    return IsBcd(FData) ? rtl::BcdToDouble(FData.value<TBcd>()) : rtl::VarToDouble(FData);
}

void TParam::SetAsFloat(double Value) {
    SetTyped(ftFloat, Value);
}

Currency TParam::AsCurrency() const {
    if (IsNull()) {
        return Currency();
    }
    return IsBcd(FData) ? rtl::BcdToCurr(FData.value<TBcd>()) : rtl::VarToCurrency(FData);
}

void TParam::SetAsCurrency(const Currency& Value) {
    SetTyped(ftCurrency, rtl::VarFromCurrency(Value));
}

void TParam::SetAsBCD(const Currency& Value) {
    // Stores the same Currency variant as SetAsCurrency, so only the data type differs.
    // SetAsFMTBCD is the setter that stores a TBcd.
    SetTyped(ftBCD, rtl::VarFromCurrency(Value));
}

// Each kind of value takes the most direct route to decimal. Currency, integers and text have
// conversions of their own and so avoid the rounding of a double; floats, dates and whatever is
// left go through double.
TBcd TParam::AsFMTBCD() const {
    if (IsNull()) {
        return TBcd();
    }
    if (IsBcd(FData)) {
        return FData.value<TBcd>();
    }
    const int type = FData.typeId();
    if (type == qMetaTypeId<Currency>()) {
        return rtl::CurrToBcd(FData.value<Currency>());
    }
    if (type == QMetaType::Double || type == QMetaType::Float || type == qMetaTypeId<TDateTime>()) {
        return rtl::DoubleToBcd(rtl::VarToDouble(FData));
    }
    if (rtl::VarIsOrdinal(FData)) {
        return rtl::IntegerToBcd(rtl::VarToInt64(FData));
    }
    if (rtl::VarIsStr(FData)) {
        return rtl::StrToBcd(rtl::VarToStr(FData));
    }
    return rtl::DoubleToBcd(rtl::VarToDouble(FData));
}

void TParam::SetAsFMTBCD(const TBcd& Value) {
    SetTyped(ftFMTBcd, QVariant::fromValue(Value));
}

bool TParam::AsBoolean() const {
    if (IsNull()) {
        return false;
    }
    return IsBcd(FData) ? !rtl::BcdIsZero(FData.value<TBcd>()) : rtl::VarToBool(FData);
}

void TParam::SetAsBoolean(bool Value) {
    SetTyped(ftBoolean, Value);
}

TDateTime TParam::AsDateTime() const {
    return IsNull() ? TDateTime() : rtl::VarToDateTime(Plain(FData));
}

void TParam::SetAsDate(TDateTime Value) {
    SetTyped(ftDate, rtl::VarFromDateTime(Value));
}

void TParam::SetAsTime(TDateTime Value) {
    SetTyped(ftTime, rtl::VarFromDateTime(Value));
}

void TParam::SetAsDateTime(TDateTime Value) {
    SetTyped(ftDateTime, rtl::VarFromDateTime(Value));
}

void TParam::SetAsSQLTimeStamp(TDateTime Value) {
    SetTyped(ftTimeStamp, rtl::VarFromDateTime(Value));
}

void TParam::SetAsSQLTimeStampOffset(TDateTime Value) {
    SetTyped(ftTimeStampOffset, rtl::VarFromDateTime(Value));
}

Cardinal TParam::AsLongWord() const {
    // Read as Int64 because values above 2147483647 do not fit an Integer. The cast keeps the low
    // 32 bits, so -1 reads as 4294967295.
    return static_cast<Cardinal>(AsLargeInt());
}

void TParam::SetAsLongWord(Cardinal Value) {
    SetTyped(ftLongWord, QVariant::fromValue(static_cast<uint>(Value)));
}

void TParam::SetAsShortInt(Integer Value) {
    SetTyped(ftShortint, rtl::VarAsType(QVariant(Value), rtl::varShortInt));
}

void TParam::SetAsByte(Integer Value) {
    SetTyped(ftByte, rtl::VarAsType(QVariant(Value), rtl::varByte));
}

void TParam::SetAsSingle(float Value) {
    SetTyped(ftSingle, QVariant::fromValue(Value));
}

void TParam::SetAsMemo(const QString& Value) {
    SetTyped(ftMemo, Value);
}

// Raw bytes are returned as stored, a one-dimensional variant array is copied element by element,
// and any other value becomes its text in the code page. Null gives an empty array.
QByteArray TParam::AsBlob() const {
    if (IsNull()) {
        return QByteArray();
    }
    if (FData.typeId() == QMetaType::QByteArray) {
        return FData.toByteArray();
    }
    if (rtl::VarIsArray(FData) && rtl::VarArrayDimCount(FData) == 1) {
        const Integer low = rtl::VarArrayLowBound(FData, 1);
        const Integer high = rtl::VarArrayHighBound(FData, 1);
        QByteArray bytes;
        bytes.reserve(high - low + 1);
        // Runs between the array's own bounds, which need not start at 0. Elements 65, 66, 67 give
        // the bytes "ABC"; with the high bound one below the low bound, nothing is copied.
        for (Integer i = low; i <= high; ++i) {
            bytes.append(static_cast<char>(rtl::VarToInt(rtl::VarArrayGet(FData, {i}))));
        }
        return bytes;
    }
    return rtl::codepage::Encode(AsString());
}

void TParam::SetAsBlob(const QByteArray& Value) {
    SetTyped(ftBlob, Value);
}

void TParam::SetAsBytes(const QByteArray& Value) {
    // Only a param already declared ftBytes keeps that type; the others become ftVarBytes.
    SetTyped(FDataType == ftBytes ? ftBytes : ftVarBytes, Value);
}

// --- TParams ------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TParams) {}

// Naming TParam as the item class is what the static_cast in Items and AddParameter relies on.
TParams::TParams(TPersistent* Owner) : TCollection(TParam::StaticClass()), FOwner(Owner) {}

TParam* TParams::Items(int Index) const {
    return static_cast<TParam*>(TCollection::Items(Index));
}

TParam* TParams::AddParameter() {
    return static_cast<TParam*>(Add());
}

void TParams::AddParam(TParam* Value) {
    Value->SetCollection(this);
}

// A param of another collection is left where it is. The removed one is detached, not deleted
// here, so the caller has to look after it.
void TParams::RemoveParam(TParam* Value) {
    if (Value->Collection() == this) {
        Value->SetCollection(nullptr);
    }
}

// Does not look for an existing param of that name. FindParam returns the first match, so a second
// one would be hidden from lookups by name; ParseSQL checks before calling.
TParam* TParams::CreateParam(TFieldType FldType, const QString& ParamName, TParamType ParamType) {
    TParam* param = AddParameter();
    param->SetName(ParamName);
    param->SetDataType(FldType);
    param->SetParamType(ParamType);
    return param;
}

// Scans in collection order and returns the first match, or nullptr when there is none.
TParam* TParams::FindParam(const QString& Value) const {
    for (int i = 0; i < Count(); ++i) {
        TParam* param = Items(i);
        if (rtl::AnsiSameText(param->Name(), Value)) {
            return param;
        }
    }
    return nullptr;
}

TParam* TParams::ParamByName(const QString& Value) const {
    TParam* param = FindParam(Value);
    if (!param) {
        // The owner is passed on for the error only when it is a component; otherwise the cast
        // gives nullptr.
        rtl::DatabaseErrorFmt(rtl::dbmsg::SParameterNotFound, {Value},
                              dynamic_cast<const TComponent*>(FOwner));
    }
    return param;
}

// Appends to List without clearing it. "A; B" yields A and B, since each piece is trimmed, and one
// trailing ";" adds nothing. An unknown name raises, with the params found before it already in
// List.
void TParams::GetParamList(std::vector<TParam*>& List, const QString& ParamNames) const {
    qsizetype pos = 0;
    const qsizetype n = ParamNames.size();
    while (pos < n) {
        qsizetype end = ParamNames.indexOf(u';', pos);
        if (end < 0) {
            end = n;
        }
        List.push_back(ParamByName(rtl::Trim(ParamNames.mid(pos, end - pos))));
        pos = end + 1;
    }
}

// Pairs params by name, not position, and leaves those without a match untouched. Assign copies
// more than the value: the data type, bound state, name spelling and sizes come along too.
void TParams::AssignValues(const TParams* Value) {
    for (int i = 0; i < Value->Count(); ++i) {
        TParam* source = Value->Items(i);
        if (TParam* target = FindParam(source->Name())) {
            target->Assign(source);
        }
    }
}

// Compares by position, so the same params in a different order are unequal.
bool TParams::IsEqual(const TParams* Value) const {
    if (!Value || Value->Count() != Count()) {
        return false;
    }
    for (int i = 0; i < Count(); ++i) {
        if (!Items(i)->IsEqual(Value->Items(i))) {
            return false;
        }
    }
    return true;
}

// A ";" in the name decides the shape of the result: "A" gives the plain value, "A;B" an array of
// both values, and "A;" an array holding one.
QVariant TParams::ParamValues(const QString& ParamName) const {
    if (!ParamName.contains(u';')) {
        return ParamByName(ParamName)->Value();
    }
    std::vector<TParam*> list;
    GetParamList(list, ParamName);
    QVariantList values;
    values.reserve(static_cast<qsizetype>(list.size()));
    for (const TParam* param : list) {
        values.append(param->Value());
    }
    return rtl::VarArrayOf(values);
}

void TParams::SetParamValues(const QString& ParamName, const QVariant& Value) {
    if (!ParamName.contains(u';')) {
        ParamByName(ParamName)->SetValue(Value);
        return;
    }
    // All names are resolved before a value is set, so an unknown name raises with nothing
    // changed. Value must be an array indexed from 0 with an element per name: for "A;B", element
    // 0 goes to A and element 1 to B.
    std::vector<TParam*> list;
    GetParamList(list, ParamName);
    for (std::size_t i = 0; i < list.size(); ++i) {
        list[i]->SetValue(rtl::VarArrayGet(Value, {static_cast<Integer>(i)}));
    }
}

QString TParams::ParseSQL(const QString& SQL, bool DoCreate) {
    rtl::TSQLParamMarkers Markers = rtl::ParseSQLMarkers(SQL, false);
    if (DoCreate) {
        for (const QString& Name : Markers.Names) {
            // Names repeats a marker as often as it occurs, but one param serves them all: "a = :X
            // or b = :x" gives two "?" and the single param X. Existing params keep their type and
            // value, and those absent from the SQL are not removed.
            if (!FindParam(Name)) {
                CreateParam(ftUnknown, Name, ptInput);
            }
        }
    }
    // The explicit move is needed because a member of a local object is not moved implicitly on
    // return.
    return std::move(Markers.SQL);
}

namespace rtl {

// Walks the text once and copies quotes and comments whole, so a colon inside them is not a
// marker. "x = :A and t = ':B'" becomes "x = ? and t = ':B'" with Names holding just A.
TSQLParamMarkers ParseSQLMarkers(const QString& SQL, bool KeepDoubleColon) {
    TSQLParamMarkers Result;
    QString& out = Result.SQL;
    out.reserve(SQL.size());
    const QChar* s = SQL.constData();
    const qsizetype n = SQL.size();
    auto addParam = [&](const QString& Name) {
        out += u'?';
        Result.Names.append(Name);
    };
    qsizetype i = 0;
    while (i < n) {
        const QChar c = s[i];
        // At the last character this is a null QChar, so the tests on the following character fail
        // without reading past the end.
        const QChar next = i + 1 < n ? s[i + 1] : QChar();
        qsizetype end = -1;  // a run copied as it is: quotes and comments
        if (c == u'\'' || c == u'"') {
            // A doubled quote needs no special case: 'it''s' is copied as two adjoining runs, 'it'
            // and 's'. An unclosed quote runs to the end of the text.
            end = SQL.indexOf(c, i + 1);
            end = end < 0 ? n : end + 1;
        } else if (c == u'-' && next == u'-') {
            end = SQL.indexOf(u'\n', i + 2);
            // Stops before the line break, which the next turn copies as an ordinary character.
            end = end < 0 ? n : end;
        } else if (c == u'/' && next == u'*') {
            end = SQL.indexOf(QStringLiteral("*/"), i + 2);
            end = end < 0 ? n : end + 2;
        }
        if (end >= 0) {
            out.append(s + i, end - i);
            i = end;
            continue;
        }
        if (c != u':') {
            out += c;
            ++i;
            continue;
        }
        // Both colons are consumed together, so a name after them is not taken as a marker.
        // "x::int" stays as it is with KeepDoubleColon and becomes "x:int" without it.
        if (next == u':') {
            out += KeepDoubleColon ? QStringLiteral("::") : QStringLiteral(":");
            i += 2;
            continue;
        }
        if (next == u'"') {
            const qsizetype close = SQL.indexOf(u'"', i + 2);
            // Needs a closing quote and at least one character between: :"My Param" gives the name
            // My Param. Otherwise the colon is copied below and the next turn treats the quote as
            // a quoted run.
            if (close > i + 2) {
                addParam(SQL.mid(i + 2, close - i - 2));
                i = close + 1;
                continue;
            }
        } else if (!next.isNull() && IsNameChar(next)) {
            // The name runs to the first character outside IsNameChar and may start with a digit,
            // so ":1" is a marker too.
            qsizetype j = i + 1;
            while (j < n && IsNameChar(s[j])) {
                ++j;
            }
            addParam(SQL.mid(i + 1, j - i - 1));
            i = j;
            continue;
        }
        // A colon that starts no marker, as in ":=", is copied as plain text.
        out += u':';
        ++i;
    }
    return Result;
}

}  // namespace rtl

// --- Types of values ----------------------------------------------------------------------------

namespace rtl {

TFieldType VarTypeToDataType(TVarType VarType) {
    switch (VarType) {
        case varSmallint:
            return ftSmallint;
        case varShortInt:
            return ftShortint;
        case varByte:
            return ftByte;
        case varWord:
            return ftWord;
        case varInteger:
            return ftInteger;
        case varLongWord:
            return ftLongWord;
        case varInt64:
        case varUInt64:
            return ftLargeint;
        case varSingle:
            return ftSingle;
        case varDouble:
            return ftFloat;
        case varCurrency:
            // An inferred currency is ftBCD; ftCurrency has to be set explicitly, as SetAsCurrency
            // does.
            return ftBCD;
        case varDate:
            return ftDateTime;
        case varBoolean:
            return ftBoolean;
        case varString:
            return ftString;
        case varUString:
        case varOleStr:
            return ftWideString;
        default:
            // Null, unassigned and array types end here, so a param given Null first stays
            // ftUnknown and takes its type from a later value.
            return ftUnknown;
    }
}

// TBcd and byte arrays are recognised by their Qt type before the VarType mapping, which has no
// case for either. Of the variant arrays, only those of bytes get a type, ftBlob.
TFieldType ParamDataTypeOf(const QVariant& Value) {
    if (IsBcd(Value)) {
        return ftFMTBcd;
    }
    if (Value.typeId() == QMetaType::QByteArray) {
        return ftBlob;
    }
    const TVarType type = VarType(Value);
    if (type == (varArray | varByte)) {
        return ftBlob;
    }
    return VarTypeToDataType(type);
}

}  // namespace rtl
