/*
 * Implements the dataset field classes: typed views that read and write one value of a dataset's
 * current record. A read goes from a public accessor to the class's getter, which takes the stored
 * QVariant from the dataset through Data() and converts it only when its type is not the class's
 * own. A write is converted, range checked and rounded by the class before SetData hands it to the
 * dataset. TFields keeps the ordered field list and the back pointer of each field in step. The
 * tables at the end map a field type to its storage type and to the class created for it.
 */
#include "platform/db/Fields.h"

#include <array>
#include <atomic>
#include <cmath>

#include "platform/classes/Stream.h"
#include "platform/classes/StringList.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Variant.h"

using namespace rtl::dbmsg;

namespace {

// --- Stored values -------------------------------------------------------------------------------

// The stored value when it has type T (the fast path of every read), else nullptr.
template <class T>
inline const T* Peek(const QVariant& V) noexcept {
    return rtl::VarPeek<T>(V);
}

// Treats a value that was not set and an explicit Null alike. Code that must tell the two apart,
// such as CurValue, tests the QVariant itself instead.
inline bool IsNullValue(const QVariant& V) noexcept {
    return rtl::VarIsNullOrEmpty(V);
}

// Values of other stored types (and Variants written to fields) convert like Variants; null
// reads as the type's zero.
QString TextOf(const QVariant& V) {
    return IsNullValue(V) ? QString() : rtl::VarToStr(V);
}

Int64 Int64Of(const QVariant& V) {
    return IsNullValue(V) ? 0 : rtl::VarToInt64(V);
}

double DoubleOf(const QVariant& V) {
    return IsNullValue(V) ? 0 : rtl::VarToDouble(V);
}

Currency CurrencyOf(const QVariant& V) {
    return IsNullValue(V) ? Currency() : rtl::VarToCurrency(V);
}

// Tries the exact decimal types first, then floats, then whole numbers, and parses text last.
// Currency must be caught before the text step so that its digits do not depend on how it would be
// printed. A stored string such as 12.50 ends in StrToBcd, which raises when the text is no
// number.
TBcd BcdOf(const QVariant& V) {
    if (IsNullValue(V)) {
        return TBcd();
    }
    if (const TBcd* B = Peek<TBcd>(V)) {
        return *B;
    }
    if (const Currency* C = Peek<Currency>(V)) {
        return rtl::CurrToBcd(*C);
    }
    if (V.typeId() == QMetaType::Double || V.typeId() == QMetaType::Float) {
        return rtl::DoubleToBcd(V.toDouble());
    }
    if (rtl::VarIsOrdinal(V)) {
        return rtl::IntegerToBcd(rtl::VarToInt64(V));
    }
    return rtl::StrToBcd(rtl::VarToStr(V));
}

TDateTime DateTimeOf(const QVariant& V) {
    if (IsNullValue(V)) {
        return TDateTime();
    }
    if (const TDateTime* D = Peek<TDateTime>(V)) {
        return *D;
    }
    return rtl::VarToDateTime(V);
}

// The five bytes Windows-1252 leaves undefined map to the code points of the same value, as
// the platform's conversion does, so binary data survives the way through a string.
bool IsUndefinedAnsiByte(unsigned C) {
    return C == 0x81 || C == 0x8D || C == 0x8F || C == 0x90 || C == 0x9D;
}

// Gives one character for each byte, so the text has the length of the data and TextToBytes can
// turn it back. Bytes below 0x80 are copied as they are and skip the code page table.
QString BytesToText(const QByteArray& Bytes) {
    QString S(Bytes.size(), Qt::Uninitialized);
    QChar* Out = S.data();
    for (const char B : Bytes) {
        const auto C = static_cast<unsigned char>(B);
        *Out++ = QChar(C < 0x80 || IsUndefinedAnsiByte(C) ? char16_t(C) : rtl::codepage::ToChar(C));
    }
    return S;
}

// The reverse of BytesToText, one byte for each UTF-16 unit. A character outside the basic plane
// is two units and so takes two bytes.
QByteArray TextToBytes(const QString& Text) {
    QByteArray Bytes(Text.size(), Qt::Uninitialized);
    char* Out = Bytes.data();
    for (const QChar Ch : Text) {
        const char16_t C = Ch.unicode();
        *Out++ = static_cast<char>(C < 0x80 || IsUndefinedAnsiByte(C) ? C : rtl::codepage::ToByte(C));
    }
    return Bytes;
}

QString FloatText(double Value) {
    return rtl::FloatToStr(Value);
}

// The value and limits come in as finished text because each field family prints its numbers in
// its own way. Does not return, so callers can go on as if the value were in range.
[[noreturn]] void RangeError(const TField* Field, const QString& Value, const QString& Min,
                             const QString& Max) {
    throw EDatabaseError(rtl::Format(SFieldRangeError, {Value, Field->DisplayName(), Min, Max}));
}

// Rounds a Currency to Decimals (0..4) digits, half away from zero.
Currency RoundCurrency(const Currency& Value, int Decimals) {
    // A Currency holds four decimals, so rounding to four or more changes nothing. A negative
    // count is passed through unrounded as well.
    if (Decimals >= 4 || Decimals < 0) {
        return Value;
    }
    Int64 Unit = 1;
    // Unit is the raw step of the last kept digit: 100 for two decimals, 10000 for none.
    for (int I = Decimals; I < 4; ++I) {
        Unit *= 10;
    }
    const Int64 Raw = Value.Raw();
    Int64 Q = Raw / Unit;
    const Int64 R = Raw % Unit;
    // The remainder has the sign of Raw, hence the absolute value. With two decimals, raw 12345
    // (1.2345) gives Q 123 and R 45, and 90 is below 100, so it stays 1.23; raw 12350 gives R 50
    // and goes up to 1.24. The direction comes from Raw and not from Q because Q can be 0: raw
    // -5000 with no decimals gives Q 0, R -5000 and the result -1.
    if ((R < 0 ? -R : R) * 2 >= Unit) {
        Q += Raw < 0 ? -1 : 1;
    }
    return Currency::FromRaw(Q * Unit);
}

// Counts the digits before the decimal point: 123.45 is raw 1234500, whole part 123, so 3. A value
// between -1 and 1 counts 0 digits, which lets 0.5 into a field that has room for decimals only.
int IntegerDigits(const Currency& Value) {
    const Int64 Raw = Value.Raw();
    // The sign is taken off in unsigned arithmetic, because the lowest Int64 has no positive
    // counterpart and negating it as signed would overflow.
    UInt64 Whole = (Raw < 0 ? UInt64(0) - static_cast<UInt64>(Raw) : static_cast<UInt64>(Raw)) / 10000;
    int Digits = 0;
    while (Whole > 0) {
        ++Digits;
        Whole /= 10;
    }
    return Digits;
}

// The dataset state a field reads its old or new value in, for one call.
class TTempState {
public:
    // Saves the state, switches the dataset to Temp and raises its disable count. FSaved is read
    // in the initializer list, before the body overwrites the state it refers to.
    TTempState(TDataSetState& State, Integer& DisableCount, TDataSetState Temp)
        : FState(State), FDisableCount(DisableCount), FSaved(State) {
        FState = Temp;
        ++FDisableCount;
    }
    // Undoes both changes on every way out of the scope, so a getter that raises in the middle of
    // a read cannot leave the dataset in the temporary state.
    ~TTempState() {
        FState = FSaved;
        --FDisableCount;
    }
    // A copy would restore the state and lower the count a second time.
    TTempState(const TTempState&) = delete;
    TTempState& operator=(const TTempState&) = delete;

private:
    TDataSetState& FState;
    Integer& FDisableCount;
    TDataSetState FSaved;
};

TFieldChars CharsOf(const char* Chars) {
    TFieldChars Set;
    for (const char* P = Chars; *P != 0; ++P) {
        // A plain char can be negative, so the cast is needed to get an index from 0 to 255.
        Set.set(static_cast<unsigned char>(*P));
    }
    return Set;
}

// Builds the set of characters a number field takes as input. The decimal separator is read when
// the field is constructed, so a later change of the format settings does not reach fields that
// already exist.
TFieldChars NumberChars(bool WithFraction, bool WithExponent) {
    TFieldChars Set = CharsOf("+-0123456789");
    if (WithFraction) {
        const char16_t Sep = rtl::FormatSettings().DecimalSeparator.unicode();
        // The set has room for codes below 256 only. A separator beyond that needs no entry, since
        // IsValidChar lets such characters through anyway.
        if (Sep < 256) {
            Set.set(Sep);
        }
    }
    if (WithExponent) {
        Set.set('E');
        Set.set('e');
    }
    return Set;
}

}  // namespace

// --- TField ----------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TField) {
    P.Enum("Alignment", &TField::Alignment, &TField::SetAlignment).Default(taLeftJustify);
    P.String("CustomConstraint", &TField::CustomConstraint, &TField::SetCustomConstraint);
    P.String("ConstraintErrorMessage", &TField::ConstraintErrorMessage, &TField::SetConstraintErrorMessage);
    P.String("DefaultExpression", &TField::DefaultExpression, &TField::SetDefaultExpression);
    P.String("DisplayLabel", &TField::DisplayLabel, &TField::SetDisplayLabel)
        .Stored(&TField::IsDisplayLabelStored);
    P.Integer("DisplayWidth", &TField::DisplayWidth, &TField::SetDisplayWidth)
        .Stored(&TField::IsDisplayWidthStored);
    P.Enum("FieldKind", &TField::FieldKind, &TField::SetFieldKind).Default(fkData);
    P.String("FieldName", &TField::FieldName, &TField::SetFieldName);
    P.String("ImportedConstraint", &TField::ImportedConstraint, &TField::SetImportedConstraint);
    // The position follows from the order of the fields in the dataset's list, so it is not stored
    // as a value of its own.
    P.Integer("Index", &TField::Index, &TField::SetIndex).Stored(false);
    P.String("KeyFields", &TField::KeyFields, &TField::SetKeyFields);
    P.Boolean("LookupCache", &TField::LookupCache, &TField::SetLookupCache).Default(false);
    P.Component("LookupDataSet", &TField::LookupDataSet, &TField::SetLookupDataSet);
    P.String("LookupKeyFields", &TField::LookupKeyFields, &TField::SetLookupKeyFields);
    P.String("LookupResultField", &TField::LookupResultField, &TField::SetLookupResultField);
    P.String("Origin", &TField::Origin, &TField::SetOrigin);
    P.Set("ProviderFlags", &TField::ProviderFlags, &TField::SetProviderFlags)
        .Default(TProviderFlags{pfInUpdate, pfInWhere});
    P.Boolean("ReadOnly", &TField::ReadOnly, &TField::SetReadOnly).Default(false);
    P.Boolean("Required", &TField::Required, &TField::SetRequired).Default(false);
    P.Boolean("Visible", &TField::Visible, &TField::SetVisible).Default(true);
    P.Event("OnChange", &TField::OnChange);
    P.Event("OnGetText", &TField::OnGetText);
    P.Event("OnSetText", &TField::OnSetText);
    P.Event("OnValidate", &TField::OnValidate);
}

// Starts with all 256 characters allowed; the number classes narrow the set in their constructors.
TField::TField(TComponent* AOwner) : TComponent(AOwner) {
    FValidChars.set();
}

// Takes the field out of its dataset before it goes, then closes an open dataset. When
// TFields::Clear deletes the field, FDataSet is already null and the whole first part is skipped.
TField::~TField() {
    if (FDataSet != nullptr) {
        // Remove sets FDataSet to null, so the pointer is kept here for the steps that follow.
        TDataSet* const DS = FDataSet;
        DS->FFields->Remove(this);
        // The platform closes the dataset whose field goes; the slots it bound are stale.
        if (DS->Active() && !DS->ComponentState().Contains(csDestroying)) {
            // An exception that left a destructor would end the program, so a failure to close is
            // swallowed here.
            try {
                DS->Close();
            } catch (...) {
            }
        }
    }
    // The member is cleared before the delete, so that a removal notice sent while the extension
    // is destroyed no longer matches it.
    TComponent* const Ext = FExtension;
    FExtension = nullptr;
    delete Ext;
}

// Moves the field to another dataset, or detaches it when Value is null. Both datasets must be
// closed and the name must be free in the new one; these checks come before any change, so a
// failure leaves the field where it was. FDataSet itself is set by TFields::Remove and
// TFields::Add.
void TField::SetDataSet(TDataSet* Value) {
    if (Value == FDataSet) {
        return;
    }
    if (FDataSet != nullptr) {
        FDataSet->CheckInactive();
    }
    if (Value != nullptr) {
        Value->CheckInactive();
        if (!FFieldName.isEmpty() && Value->FindField(FFieldName) != nullptr) {
            rtl::DatabaseErrorFmt(SDuplicateFieldName, {FFieldName}, Value);
        }
    }
    if (FDataSet != nullptr) {
        FDataSet->FFields->Remove(this);
    }
    if (Value != nullptr) {
        Value->FFields->Add(this);
    }
}

// Renames the field, which needs a closed dataset. An empty name is accepted without a search for
// duplicates.
void TField::SetFieldName(const QString& Value) {
    if (FDataSet != nullptr) {
        FDataSet->CheckInactive();
        // A change of letter case only is let through here, because FindField ignores case and
        // would report this very field as the duplicate.
        if (!rtl::AnsiSameText(Value, FFieldName) && !Value.isEmpty() &&
            FDataSet->FindField(Value) != nullptr) {
            rtl::DatabaseErrorFmt(SDuplicateFieldName, {Value}, FDataSet);
        }
    }
    FFieldName = Value;
    // An empty label means that the label follows the name, and SetDisplayLabel keeps the same
    // rule. A label that equals the new name is therefore dropped.
    if (FDisplayLabel == Value) {
        FDisplayLabel.clear();
    }
    if (FDataSet != nullptr) {
        FDataSet->FieldListChanged();
    }
}

void TField::SetFieldKind(TFieldKind Value) {
    if (FFieldKind == Value) {
        return;
    }
    if (FDataSet != nullptr) {
        FDataSet->CheckInactive();
    }
    FFieldKind = Value;
}

// The new size is judged by the CheckTypeSize of the field's own class: a string takes 0, a GUID
// 38 only, a binary field nothing below 1. The check runs before the store, so a refused size
// leaves the old one.
void TField::SetSize(Integer Value) {
    if (FDataSet != nullptr) {
        FDataSet->CheckInactive();
    }
    CheckTypeSize(Value);
    FSize = Value;
}

// The rule for classes without a size of their own: only 0 is valid. Classes that have a size
// override this.
void TField::CheckTypeSize(Integer Value) const {
    if (Value != 0 && !IsBlob()) {
        rtl::DatabaseError(SInvalidFieldSize);
    }
}

// Found by a search through the list on each call; -1 when the field belongs to no dataset.
Integer TField::Index() const {
    return FDataSet != nullptr ? FDataSet->FFields->IndexOf(this) : -1;
}

void TField::SetIndex(Integer Value) {
    if (FDataSet != nullptr) {
        FDataSet->FFields->SetFieldIndex(this, Value);
    }
}

// The field owns its extension: the one replaced here is deleted, and the destructor deletes the
// last one. Passing the extension already held must do nothing, or it would be deleted while still
// in use.
void TField::SetExtension(TComponent* Value) {
    if (Value == FExtension) {
        return;
    }
    TComponent* const Old = FExtension;
    FExtension = Value;
    if (Old != nullptr) {
        // The notification is withdrawn before the delete so that the old object's end is not
        // reported back to this field.
        RemoveFreeNotification(Old);
        delete Old;
    }
    if (Value != nullptr) {
        // If the new extension is destroyed by somebody else, Notification clears the pointer, and
        // the destructor does not delete it a second time.
        FreeNotification(Value);
    }
}

void TField::SetAlignment(TAlignment Value) {
    if (FAlignment != Value) {
        FAlignment = Value;
        PropertyChanged(false);
    }
}

void TField::SetDisplayLabel(const QString& Value) {
    // A label equal to the name is stored as empty, so it goes on following the name when the
    // field is renamed.
    const QString Label = Value == FFieldName ? QString() : Value;
    if (FDisplayLabel != Label) {
        FDisplayLabel = Label;
        PropertyChanged(true);
    }
}

void TField::SetDisplayWidth(Integer Value) {
    if (FDisplayWidth != Value) {
        FDisplayWidth = Value;
        PropertyChanged(true);
    }
}

// Unlike its neighbours it sends the change event even when the value is the same.
void TField::SetEditMask(const QString& Value) {
    FEditMask = Value;
    PropertyChanged(false);
}

void TField::SetReadOnly(bool Value) {
    if (FReadOnly != Value) {
        FReadOnly = Value;
        PropertyChanged(true);
    }
}

void TField::SetVisible(bool Value) {
    if (FVisible != Value) {
        FVisible = Value;
        PropertyChanged(true);
    }
}

// The set covers one-byte codes only, so characters above 255 pass without a test.
bool TField::IsValidChar(QChar C) const {
    return C.unicode() > 255 || FValidChars.test(C.unicode());
}

// Needs a writable field in an open, writable dataset. Data and internally calculated fields may
// then be changed in any state; the other kinds, such as calculated and lookup fields, only while
// the dataset is computing values or taking a filter.
bool TField::CanModify() const {
    if (FReadOnly || FDataSet == nullptr || !FDataSet->Active() || !FDataSet->CanModify()) {
        return false;
    }
    if (FFieldKind == fkData || FFieldKind == fkInternalCalc) {
        return true;
    }
    const TDataSetState State = FDataSet->State();
    return State == dsCalcFields || State == dsInternalCalc || State == dsFilter;
}

// The lookup dataset is not owned. The free notification lets Notification clear the pointer when
// that dataset is destroyed first, so no dangling pointer stays behind.
void TField::SetLookupDataSet(TDataSet* Value) {
    if (Value == FLookupDataSet) {
        return;
    }
    if (FDataSet != nullptr) {
        FDataSet->CheckInactive();
    }
    if (FLookupDataSet != nullptr) {
        RemoveFreeNotification(FLookupDataSet);
    }
    FLookupDataSet = Value;
    if (Value != nullptr) {
        FreeNotification(Value);
    }
}

// Drops pointers to a component that is being destroyed. Both tests are made because they guard
// separate members, each registered by its own setter.
void TField::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    if (Operation == opRemove) {
        if (AComponent == FLookupDataSet) {
            FLookupDataSet = nullptr;
        }
        if (AComponent == FExtension) {
            FExtension = nullptr;
        }
    }
}

namespace {

// Out of the read path, which is then small enough to inline.
[[noreturn, gnu::noinline, gnu::cold]] void NoDataSetError(const TField* Field) {
    rtl::DatabaseErrorFmt(SNoDataSet, {Field->DisplayName()}, Field);
}

}  // namespace

// The getters take their value from here as a reference, without a copy. The dataset chooses the
// record to read by its state, which is why OldValue, NewValue and CurValue only switch that state
// and then call the normal getter.
const QVariant& TField::Data() const {
    if (FDataSet == nullptr) {
        NoDataSetError(this);
    }
    return FDataSet->GetFieldValue(this);
}

// The last step of a write. Nothing is checked against the field's type, size or range here, so
// the setters must have converted and checked the value before they call it.
void TField::SetData(const QVariant& Value) {
    if (FDataSet == nullptr) {
        rtl::DatabaseErrorFmt(SNoDataSet, {DisplayName()}, this);
    }
    FDataSet->SetFieldValue(this, Value);
}

// Writes an empty QVariant, which IsNullValue reads as null. It goes straight to SetData, so no
// MinValue or MaxValue can refuse it.
void TField::Clear() {
    SetData(QVariant());
}

// Runs the OnValidate handler, which refuses a value by raising. FValidating is true only while
// the handler runs; it is reset on the error path as well, since otherwise one refused value would
// leave the field marked as validating.
void TField::Validate() {
    if (!OnValidate) {
        return;
    }
    FValidating = true;
    try {
        OnValidate(this);
    } catch (...) {
        FValidating = false;
        throw;
    }
    FValidating = false;
}

void TField::FocusControl() {
    if (FDataSet != nullptr && FDataSet->Active()) {
        // The event carries the field's own address as its info, so a receiver must cast it back
        // to know which field is meant.
        FDataSet->DataEvent(deFocusControl, reinterpret_cast<TDataEventInfo>(this));
    }
}

// A null source clears the field. Another field is copied as a Variant, so the value passes
// through this class's own conversion and checks and the two fields need not be of one type. Other
// sources are left to the base class.
void TField::Assign(TPersistent* Source) {
    if (Source == nullptr) {
        Clear();
        return;
    }
    if (auto* Other = dynamic_cast<TField*>(Source)) {
        SetAsVariant(Other->Value());
        return;
    }
    inherited::Assign(Source);
}

// The text for editing. An OnGetText handler replaces GetText altogether: Result starts empty, so
// a handler that does not set it gives an empty text.
QString TField::Text() const {
    QString Result;
    if (OnGetText) {
        OnGetText(const_cast<TField*>(this), Result, false);
    } else {
        GetText(Result, false);
    }
    return Result;
}

// The text for showing. It differs from Text only in the flag, which lets GetText or the handler
// apply a display format.
QString TField::DisplayText() const {
    QString Result;
    if (OnGetText) {
        OnGetText(const_cast<TField*>(this), Result, true);
    } else {
        GetText(Result, true);
    }
    return Result;
}

// The counterpart of Text: a handler takes over the whole conversion, and if it stores nothing the
// field keeps its value.
void TField::SetEditText(const QString& Value) {
    if (OnSetText) {
        OnSetText(this, Value);
    } else {
        SetText(Value);
    }
}

QVariant TField::OldValue() const {
    if (FDataSet == nullptr) {
        rtl::DatabaseErrorFmt(SNoDataSet, {DisplayName()}, this);
    }
    // A record that is being inserted has no earlier version to read, so its old value is Null.
    if (FDataSet->FState == dsInsert) {
        return rtl::Null();
    }
    // The returned Variant is built before Temp goes out of scope, so the read still happens in
    // the old-value state and the state is back before the caller goes on.
    TTempState Temp(FDataSet->FState, FDataSet->FDisableCount, dsOldValue);
    return GetAsVariant();
}

QVariant TField::NewValue() const {
    if (FDataSet == nullptr) {
        rtl::DatabaseErrorFmt(SNoDataSet, {DisplayName()}, this);
    }
    // While browsing, a bound field whose new value was not assigned reads Unassigned. This lets a
    // caller tell a field left alone from one that was changed to null.
    if (FDataSet->FState == dsBrowse && FFieldNo > 0 && FDataSet->FCurrent >= 0 &&
        !FDataSet->InternalNewValueAssigned(FDataSet->FCurrent, FSlot)) {
        return rtl::Unassigned();
    }
    TTempState Temp(FDataSet->FState, FDataSet->FDisableCount, dsNewValue);
    return GetAsVariant();
}

QVariant TField::CurValue() const {
    if (FDataSet == nullptr) {
        rtl::DatabaseErrorFmt(SNoDataSet, {DisplayName()}, this);
    }
    // A current record that holds no value for the field (a reconcile error without a database
    // row) reads unassigned, not null.
    if (FFieldNo > 0 && FDataSet->FCurrent >= 0) {
        const TRecordValues* Cur = FDataSet->InternalGetCurRecord(FDataSet->FCurrent);
        // The slot is compared with the record's size before it is used as an index, so a shorter
        // record falls through to the normal read below.
        if (Cur != nullptr && static_cast<size_t>(FSlot) < Cur->size() && !(*Cur)[static_cast<size_t>(FSlot)].isValid()) {
            return rtl::Unassigned();
        }
    }
    TTempState Temp(FDataSet->FState, FDataSet->FDisableCount, dsCurValue);
    return GetAsVariant();
}

// Goes through SetVarValue, so the new value gets the same conversion and checks as any other
// write; only the dataset's state differs.
void TField::SetNewValue(const QVariant& Value) {
    if (FDataSet == nullptr) {
        rtl::DatabaseErrorFmt(SNoDataSet, {DisplayName()}, this);
    }
    TTempState Temp(FDataSet->FState, FDataSet->FDisableCount, dsNewValue);
    SetVarValue(Value);
}

TComponent* TField::GetParentComponent() const {
    return FDataSet;
}

// Takes only a dataset as parent. The cast gives null for other components and for a null Value,
// and the field then stays where it is; SetDataSet is the way to detach it.
void TField::SetParentComponent(TComponent* Value) {
    if (auto* DS = dynamic_cast<TDataSet*>(Value)) {
        SetDataSet(DS);
    }
}

// Tells an open dataset's listeners of a change: a layout event when widths, labels or visibility
// are affected, else a plain data event. A closed dataset sends nothing.
void TField::PropertyChanged(bool LayoutAffected) {
    if (FDataSet != nullptr && FDataSet->Active()) {
        FDataSet->DataEvent(LayoutAffected ? deLayoutChange : deDataSetChange, 0);
    }
}

// Raises and does not return, which is why the getters below that call it have no return
// statement.
void TField::AccessError(const QString& TypeName) const {
    throw EDatabaseError(rtl::Format(SFieldAccessError, {DisplayName(), TypeName}));
}

// The formats used with this take the offending text first and the field's name second, so a new
// message must keep that order.
void TField::ConvertError(const QString& Fmt, const QString& Text) const {
    throw EDatabaseError(rtl::Format(Fmt, {Text, DisplayName()}));
}

// The platform's defaults: text is the class description, currency goes through float, the
// 8-bit string through the string; everything else is an access error.
QString TField::GetAsString() const {
    return GetClassDesc();
}
void TField::SetAsStringValue(const QString&) {
    AccessError(QStringLiteral("String"));
}
QByteArray TField::GetAsAnsiString() const {
    return rtl::codepage::Encode(GetAsString());
}
void TField::SetAsAnsiStringValue(const QByteArray& Value) {
    SetAsStringValue(rtl::codepage::Decode(Value));
}
Integer TField::GetAsInteger() const {
    AccessError(QStringLiteral("Integer"));
}
void TField::SetAsIntegerValue(Integer) {
    AccessError(QStringLiteral("Integer"));
}
Int64 TField::GetAsLargeInt() const {
    AccessError(QStringLiteral("LargeInt"));
}
void TField::SetAsLargeIntValue(Int64) {
    AccessError(QStringLiteral("LargeInt"));
}
double TField::GetAsFloat() const {
    AccessError(QStringLiteral("Float"));
}
void TField::SetAsFloatValue(double) {
    AccessError(QStringLiteral("Float"));
}
// Built on GetAsFloat, so a class that overrides only the float accessors can be read and written
// as currency too.
Currency TField::GetAsCurrency() const {
    return Currency(GetAsFloat());
}
void TField::SetAsCurrencyValue(const Currency& Value) {
    SetAsFloatValue(Value.ToDouble());
}
TBcd TField::GetAsBCD() const {
    AccessError(QStringLiteral("BCD"));
}
void TField::SetAsBCDValue(const TBcd&) {
    AccessError(QStringLiteral("BCD"));
}
bool TField::GetAsBoolean() const {
    AccessError(QStringLiteral("Boolean"));
}
void TField::SetAsBooleanValue(bool) {
    AccessError(QStringLiteral("Boolean"));
}
TDateTime TField::GetAsDateTime() const {
    AccessError(QStringLiteral("DateTime"));
}
void TField::SetAsDateTimeValue(TDateTime) {
    AccessError(QStringLiteral("DateTime"));
}
QByteArray TField::GetAsBytes() const {
    AccessError(QStringLiteral("Bytes"));
}
void TField::SetAsBytesValue(const QByteArray&) {
    AccessError(QStringLiteral("Bytes"));
}
QVariant TField::GetAsVariant() const {
    AccessError(QStringLiteral("Variant"));
}
// Null is accepted even by a class that supports no Variants, since clearing needs no conversion.
void TField::SetVarValue(const QVariant& Value) {
    if (IsNullValue(Value)) {
        Clear();
        return;
    }
    AccessError(QStringLiteral("Variant"));
}

bool TField::GetIsNull() const {
    return IsNullValue(Data());
}

// By default the display text and the edit text are the same; classes with formats override this
// and use the flag.
void TField::GetText(QString& Text, bool) const {
    Text = GetAsString();
}

void TField::SetText(const QString& Value) {
    SetAsStringValue(Value);
}

// "(" + the class name without "T" and "Field" + ")", upper case when the field holds a value.
QString TField::GetClassDesc() const {
    // TVarBytesField gives (VARBYTES), or (varbytes) when the field is null. The letter case is
    // thus the only sign of whether there is a value.
    QString S = QString::fromLatin1(ClassName());
    if (S.startsWith(u'T')) {
        S.remove(0, 1);
    }
    if (S.size() >= 5 && S.right(5).compare(QLatin1String("FIELD"), Qt::CaseInsensitive) == 0) {
        S.chop(5);
    }
    S = u'(' + S + u')';
    return IsNull() ? rtl::AnsiLowerCase(S) : rtl::AnsiUpperCase(S);
}

// --- TFields ---------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TFields) {}

TFields::TFields(TDataSet* ADataSet) : FDataSet(ADataSet) {}

// The fields are detached and not deleted, as their lifetime is not tied to the list here. Their
// back pointers must be cleared, or their destructors would reach into a dataset and a list that
// are gone.
TFields::~TFields() {
    for (TField* F : FList) {
        F->FDataSet = nullptr;
    }
}

// Raises on an index outside 0 to Count() - 1 and so does not return null.
TField* TFields::Fields(Integer Index) const {
    if (Index < 0 || Index >= Count()) {
        rtl::DatabaseError(SFieldIndexError, FDataSet);
    }
    return FList[static_cast<std::size_t>(Index)];
}

// Letter case folds one code unit to one, so names of other lengths never match.
TField* TFields::FindField(const QString& FieldName) const {
    for (TField* F : FList) {
        // The length test is cheap and spares most names the slower comparison that ignores case.
        if (F->FFieldName.size() == FieldName.size() && rtl::AnsiSameText(F->FFieldName, FieldName)) {
            return F;
        }
    }
    return nullptr;
}

// For callers that need the field to exist: it raises with the name where FindField would return
// null.
TField* TFields::FieldByName(const QString& FieldName) const {
    TField* F = FindField(FieldName);
    if (F == nullptr) {
        rtl::DatabaseErrorFmt(SFieldNotFound, {FieldName}, FDataSet);
    }
    return F;
}

TField* TFields::FieldByNumber(Integer FieldNo) const {
    for (TField* F : FList) {
        if (F->FFieldNo == FieldNo) {
            return F;
        }
    }
    return nullptr;
}

Integer TFields::IndexOf(const TField* Field) const {
    for (std::size_t I = 0; I < FList.size(); ++I) {
        if (FList[I] == Field) {
            return static_cast<Integer>(I);
        }
    }
    return -1;
}

void TFields::GetFieldNames(TStrings* List) const {
    List->BeginUpdate();
    // EndUpdate must run on both paths, or a failing Add would leave the list locked in its update
    // state.
    try {
        List->Clear();
        for (const TField* F : FList) {
            List->Add(F->FFieldName);
        }
    } catch (...) {
        List->EndUpdate();
        throw;
    }
    List->EndUpdate();
}

// Appends the field and sets its back pointer. Adding a field that is already in the list does
// nothing. Fields without a name are not compared, so several can be in the list at once.
void TFields::Add(TField* Field) {
    if (IndexOf(Field) >= 0) {
        return;
    }
    if (!Field->FFieldName.isEmpty() && FindField(Field->FFieldName) != nullptr) {
        rtl::DatabaseErrorFmt(SDuplicateFieldName, {Field->FFieldName}, FDataSet);
    }
    if (Field->FDataSet != nullptr && Field->FDataSet != FDataSet) {
        // The field leaves the other dataset's list first, so that it is not in two lists at a
        // time.
        Field->FDataSet->FFields->Remove(Field);
    }
    FList.push_back(Field);
    Field->FDataSet = FDataSet;
    Changed();
}

// Only detaches the field and does not delete it. The list and the back pointer are both changed
// before Changed runs, so the dataset sees a finished state.
void TFields::Remove(TField* Field) {
    const Integer I = IndexOf(Field);
    if (I < 0) {
        return;
    }
    FList.erase(FList.begin() + I);
    Field->FDataSet = nullptr;
    Changed();
}

// Deletes the fields, unlike the destructor. Each one is taken off the list and detached before
// its delete; otherwise its destructor would call Remove on this list and close the dataset. The
// dataset is told once, at the end.
void TFields::Clear() {
    while (!FList.empty()) {
        TField* F = FList.back();
        FList.pop_back();
        F->FDataSet = nullptr;
        delete F;
    }
    Changed();
}

void TFields::SetFieldIndex(TField* Field, Integer Value) {
    const Integer Cur = IndexOf(Field);
    if (Cur < 0) {
        return;
    }
    const Integer Last = Count() - 1;
    // Out-of-range positions are pulled to the nearest end: in a list of five, 9 becomes 4 and -3
    // becomes 0.
    Value = Value < 0 ? 0 : (Value > Last ? Last : Value);
    if (Value == Cur) {
        return;
    }
    // The insert position counts in the list without the field, so the field ends exactly at
    // Value. Moving A to 2 in A B C D leaves B C D and then gives B C A D.
    FList.erase(FList.begin() + Cur);
    FList.insert(FList.begin() + Value, Field);
    Field->PropertyChanged(true);
    Changed();
}

// A dataset that is being destroyed is not told, since it would react with parts of itself already
// gone.
void TFields::Changed() {
    if (FDataSet != nullptr && !FDataSet->ComponentState().Contains(csDestroying)) {
        FDataSet->FieldListChanged();
    }
}

// --- TStringField ----------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TStringField) {
    P.String("EditMask", &TStringField::EditMask, &TStringField::SetEditMask);
    P.Boolean("FixedChar", &TStringField::FixedChar, &TStringField::SetFixedChar).Default(false);
    // This default matches the size the constructor sets; the two must be changed together.
    P.Integer("Size", &TStringField::Size, &TStringField::SetSize).Default(20);
    P.Boolean("Transliterate", &TStringField::Transliterate, &TStringField::SetTransliterate).Default(true);
}

TStringField::TStringField(TComponent* AOwner) : TField(AOwner) {
    SetDataType(ftString);
    SetSizeUnchecked(20);
}

void TStringField::SetFixedChar(bool Value) {
    if (FFixedChar == Value) {
        return;
    }
    FFixedChar = Value;
    // The data type is kept in step with the flag, within the narrow or the wide pair. Other
    // types, such as the GUID type of a descendant, stay as they are.
    switch (DataType()) {
        case ftString:
        case ftFixedChar:
            SetDataType(Value ? ftFixedChar : ftString);
            break;
        case ftWideString:
        case ftFixedWideChar:
            SetDataType(Value ? ftFixedWideChar : ftWideString);
            break;
        default:
            break;
    }
    PropertyChanged(false);
}

// Size 0 is allowed and means no limit, since SetAsStringValue then skips the cut.
void TStringField::CheckTypeSize(Integer Value) const {
    if (Value < 0) {
        rtl::DatabaseError(SInvalidFieldSize);
    }
}

QString TStringField::GetAsString() const {
    const QVariant& V = Data();
    if (const QString* S = Peek<QString>(V)) {
        // Padding is added on reading and the stored value stays short: with Size 5, AB reads as
        // AB and three spaces. Changing FixedChar thus needs no rewrite of the records.
        if (FFixedChar && S->size() < Size()) {
            return S->leftJustified(Size(), u' ');
        }
        return *S;
    }
    return TextOf(V);
}

// Text longer than Size is cut without an error. The length counts UTF-16 units: with Size 3,
// ABCDE is stored as ABC.
void TStringField::SetAsStringValue(const QString& Value) {
    if (Size() > 0 && Value.size() > Size()) {
        SetData(Value.left(Size()));
    } else {
        SetData(Value);
    }
}

QByteArray TStringField::GetAsAnsiString() const {
    return rtl::codepage::Encode(GetAsString());
}

void TStringField::SetAsAnsiStringValue(const QByteArray& Value) {
    SetAsStringValue(rtl::codepage::Decode(Value));
}

// Null reads as 0, but a text that is not null has to be a number, or StrToInt raises. The other
// numeric getters of this class follow the same pattern.
Integer TStringField::GetAsInteger() const {
    if (IsNull()) {
        return 0;
    }
    return rtl::StrToInt(GetAsString());
}

void TStringField::SetAsIntegerValue(Integer Value) {
    SetAsStringValue(rtl::IntToStr(Value));
}

Int64 TStringField::GetAsLargeInt() const {
    if (IsNull()) {
        return 0;
    }
    return rtl::StrToInt64(GetAsString());
}

void TStringField::SetAsLargeIntValue(Int64 Value) {
    SetAsStringValue(rtl::IntToStr(Value));
}

double TStringField::GetAsFloat() const {
    if (IsNull()) {
        return 0;
    }
    return rtl::StrToFloat(GetAsString());
}

void TStringField::SetAsFloatValue(double Value) {
    SetAsStringValue(rtl::FloatToStr(Value));
}

Currency TStringField::GetAsCurrency() const {
    if (IsNull()) {
        return Currency();
    }
    return rtl::StrToCurr(GetAsString());
}

void TStringField::SetAsCurrencyValue(const Currency& Value) {
    SetAsStringValue(rtl::CurrToStr(Value));
}

TBcd TStringField::GetAsBCD() const {
    if (IsNull()) {
        return TBcd();
    }
    // The spaces a FixedChar field adds are taken off first, so that the parser gets the digits
    // alone.
    return rtl::StrToBcd(rtl::Trim(GetAsString()));
}

void TStringField::SetAsBCDValue(const TBcd& Value) {
    SetAsStringValue(rtl::BcdToStr(Value));
}

// Only the first character counts: Yes and true are True, while 1 and any other text are False.
// Null gives an empty text and so False.
bool TStringField::GetAsBoolean() const {
    const QString S = GetAsString();
    if (S.isEmpty()) {
        return false;
    }
    const QChar C = S.at(0);
    return C == u'T' || C == u't' || C == u'Y' || C == u'y';
}

void TStringField::SetAsBooleanValue(bool Value) {
    SetAsStringValue(Value ? QStringLiteral("T") : QStringLiteral("F"));
}

TDateTime TStringField::GetAsDateTime() const {
    if (IsNull()) {
        return TDateTime();
    }
    return rtl::StrToDateTime(GetAsString());
}

void TStringField::SetAsDateTimeValue(TDateTime Value) {
    SetAsStringValue(rtl::DateTimeToStr(Value));
}

QVariant TStringField::GetAsVariant() const {
    // One look-up: a stored string that needs no padding is the value itself.
    const QVariant& V = Data();
    if (const QString* S = Peek<QString>(V); S != nullptr && !(FFixedChar && S->size() < Size())) {
        return V;
    }
    if (IsNullValue(V)) {
        return rtl::Null();
    }
    return GetAsString();
}

// Values of other types become text first, so they are subject to the cut at Size like any string.
void TStringField::SetVarValue(const QVariant& Value) {
    if (IsNullValue(Value)) {
        Clear();
        return;
    }
    SetAsStringValue(TextOf(Value));
}

TARNEX_IMPLEMENT_CLASS(TWideStringField) {}

TWideStringField::TWideStringField(TComponent* AOwner) : TStringField(AOwner) {
    SetDataType(ftWideString);
}

TARNEX_IMPLEMENT_CLASS(TGuidField) {}

// Stores text like its base; the size is fixed at 38 and CheckTypeSize refuses any other.
TGuidField::TGuidField(TComponent* AOwner) : TStringField(AOwner) {
    SetDataType(ftGuid);
    SetSizeUnchecked(38);
}

void TGuidField::CheckTypeSize(Integer Value) const {
    if (Value != 38) {
        rtl::DatabaseError(SInvalidFieldSize);
    }
}

// --- TNumericField ---------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TNumericField) {
    // Declared again only to change the default to right-justified, the alignment the constructor
    // sets.
    P.Enum("Alignment", &TNumericField::Alignment, &TNumericField::SetAlignment).Default(taRightJustify);
    P.String("DisplayFormat", &TNumericField::DisplayFormat, &TNumericField::SetDisplayFormat);
    P.String("EditFormat", &TNumericField::EditFormat, &TNumericField::SetEditFormat);
}

TNumericField::TNumericField(TComponent* AOwner) : TField(AOwner) {
    SetAlignment(taRightJustify);
}

void TNumericField::SetDisplayFormat(const QString& Value) {
    FDisplayFormat = Value;
    PropertyChanged(false);
}

void TNumericField::SetEditFormat(const QString& Value) {
    FEditFormat = Value;
    PropertyChanged(false);
}

namespace {
// The platform's choice of mask: the display text uses DisplayFormat; the edit text EditFormat,
// or DisplayFormat when EditFormat is empty.
const QString& MaskFor(const TNumericField* Field, bool DisplayText) {
    return DisplayText || Field->EditFormat().isEmpty() ? Field->DisplayFormat() : Field->EditFormat();
}
}  // namespace

// Shared path for text typed into a number field. An empty text means null, not zero. Parse must
// succeed before Store is called, so a bad text raises and leaves the old value. Store is the
// class's own setter, which adds its range check and rounding.
template <class T, class P, class S>
void TNumericField::SetNumberText(const QString& Value, P Parse, const QString& Fmt, S Store) {
    if (Value.isEmpty()) {
        Clear();
        return;
    }
    T Number;
    if (!Parse(Value, Number)) {
        ConvertError(Fmt, Value);
    }
    Store(Number);
}

namespace {
// The record slot's value: its own when it holds T (the fast path), else Convert of it.
template <class T, class C>
T NumberOf(const QVariant& V, C Convert) {
    if (const T* P = Peek<T>(V)) {
        return *P;
    }
    return Convert(V);
}

// The slot as a Variant: a copy when it holds T, Null when null, else Convert of it.
template <class T, class C>
QVariant NumberVariant(const QVariant& V, C Convert) {
    if (Peek<T>(V) != nullptr) {
        return rtl::VarCopyOf<T>(V);
    }
    return IsNullValue(V) ? rtl::Null() : QVariant::fromValue(static_cast<T>(Convert(V)));
}

// A Variant written to a number field: null clears it, anything else goes to Store as Convert
// reads it.
template <class C, class S>
void SetNumberVariant(TField* Field, const QVariant& Value, C Convert, S Store) {
    if (IsNullValue(Value)) {
        Field->Clear();
        return;
    }
    Store(Convert(Value));
}

// Gives the parser the plain two-argument form that SetNumberText calls.
bool ParseInt64(const QString& Text, Int64& Value) {
    return rtl::TryStrToInt64(Text, Value);
}
}  // namespace

// --- Integer fields --------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TIntegerField) {
    P.Integer("MaxValue", &TIntegerField::MaxValue, &TIntegerField::SetMaxValue).Default(0);
    P.Integer("MinValue", &TIntegerField::MinValue, &TIntegerField::SetMinValue).Default(0);
}

TIntegerField::TIntegerField(TComponent* AOwner) : TWholeNumberField(AOwner) {
    SetDataType(ftInteger);
}

// Common base of the integer fields; TStored is the type kept in the record. Input is limited to
// digits and signs, without a decimal separator or an exponent.
template <class TStored>
TWholeNumberField<TStored>::TWholeNumberField(TComponent* AOwner) : TNumericField(AOwner) {
    SetValidChars(NumberChars(false, false));
}

// Sets the limits of the column type itself. They hold as long as the user has set neither
// MinValue nor MaxValue.
template <class TStored>
void TWholeNumberField<TStored>::SetRange(Int64 Min, Int64 Max) {
    FMinRange = Min;
    FMaxRange = Max;
}

template <class TStored>
void TWholeNumberField<TStored>::CheckRange(Int64 Value) const {
    Int64 Min = FMinRange;
    Int64 Max = FMaxRange;
    // Two zeros mean that no limits are set. As soon as one differs from zero, the pair replaces
    // the type's range as a whole: a byte field with MaxValue 100 accepts 0 to 100.
    if (FMinValue != 0 || FMaxValue != 0) {
        Min = FMinValue;
        Max = FMaxValue;
    }
    if (Value < Min || Value > Max) {
        RangeError(this, rtl::IntToStr(Value), rtl::IntToStr(Min), rtl::IntToStr(Max));
    }
}

// A value of another stored type is read as Int64 and then narrowed; null gives 0.
template <class TStored>
TStored TWholeNumberField<TStored>::Stored() const {
    return NumberOf<TStored>(Data(), [](const QVariant& V) { return static_cast<TStored>(Int64Of(V)); });
}

// Reads the value through the getter that is primary for the stored width, so a descendant that
// overrides this getter also changes the float, currency and decimal reads built on it.
template <class TStored>
Int64 TWholeNumberField<TStored>::Whole() const {
    if constexpr (Wide) {
        return GetAsLargeInt();
    } else {
        return GetAsInteger();
    }
}

// The integer writes end here. The check must come before the cast to TStored, because the cast
// could turn a value that is too large into one that looks valid.
template <class TStored>
void TWholeNumberField<TStored>::Store(Int64 Value) {
    CheckRange(Value);
    SetData(QVariant(static_cast<TStored>(Value)));
}

// In a wide field the Int64 getter reads the record and this one derives from it; in a narrow
// field it is the other way round. If both derived from each other, the calls would not end.
template <class TStored>
Integer TWholeNumberField<TStored>::GetAsInteger() const {
    if constexpr (Wide) {
        return static_cast<Integer>(GetAsLargeInt());
    } else {
        return Stored();
    }
}

// A narrow field stores directly, while a wide one goes through its Int64 setter, so that an
// override of that setter is honoured.
template <class TStored>
void TWholeNumberField<TStored>::SetAsIntegerValue(Integer Value) {
    if constexpr (Wide) {
        SetAsLargeIntValue(Value);
    } else {
        Store(Value);
    }
}

template <class TStored>
Int64 TWholeNumberField<TStored>::GetAsLargeInt() const {
    if constexpr (Wide) {
        return Stored();
    } else {
        return GetAsInteger();
    }
}

template <class TStored>
void TWholeNumberField<TStored>::SetAsLargeIntValue(Int64 Value) {
    Store(Value);
}

template <class TStored>
double TWholeNumberField<TStored>::GetAsFloat() const {
    return static_cast<double>(Whole());
}

template <class TStored>
void TWholeNumberField<TStored>::SetAsFloatValue(double Value) {
    // NaN and values near or beyond the end of the Int64 range, about 9.22e18, have to be stopped
    // before the rounding, because they have no Int64 result. Whatever passes still meets the
    // field's own limits in Store.
    if (std::isnan(Value) || std::fabs(Value) > 9.2e18) {
        RangeError(this, rtl::FloatToStr(Value), rtl::IntToStr(FMinRange), rtl::IntToStr(FMaxRange));
    }
    SetAsLargeIntValue(rtl::Round(Value));
}

template <class TStored>
Currency TWholeNumberField<TStored>::GetAsCurrency() const {
    return Currency(Whole());
}

template <class TStored>
void TWholeNumberField<TStored>::SetAsCurrencyValue(const Currency& Value) {
    SetAsLargeIntValue(Value.ToInt64());
}

template <class TStored>
TBcd TWholeNumberField<TStored>::GetAsBCD() const {
    return rtl::IntegerToBcd(Whole());
}

// Rounded to a whole number first, so that the conversion to Int64 gets no fraction.
template <class TStored>
void TWholeNumberField<TStored>::SetAsBCDValue(const TBcd& Value) {
    SetAsLargeIntValue(rtl::BcdToInt64(rtl::BcdRound(Value, 0)));
}

// The bare digits, without any format; masks are applied in GetText only.
template <class TStored>
QString TWholeNumberField<TStored>::GetAsString() const {
    const QVariant& V = Data();
    if (const TStored* P = Peek<TStored>(V)) {
        return QString::number(*P);
    }
    return IsNullValue(V) ? QString() : QString::number(Int64Of(V));
}

// Parsed as Int64 for the narrow fields too. Thus 300 in a byte field is a valid number that fails
// the range check, and the message names the limits 0 and 255 instead of calling the text invalid.
template <class TStored>
void TWholeNumberField<TStored>::SetAsStringValue(const QString& Value) {
    SetNumberText<Int64>(Value, ParseInt64, SInvalidIntegerValue, [this](Int64 L) { SetAsLargeIntValue(L); });
}

template <class TStored>
QVariant TWholeNumberField<TStored>::GetAsVariant() const {
    return NumberVariant<TStored>(Data(), Int64Of);
}

template <class TStored>
void TWholeNumberField<TStored>::SetVarValue(const QVariant& Value) {
    SetNumberVariant(this, Value, Int64Of, [this](Int64 L) { SetAsLargeIntValue(L); });
}

template <class TStored>
void TWholeNumberField<TStored>::GetText(QString& Text, bool DisplayText) const {
    const QVariant& V = Data();
    if (IsNullValue(V)) {
        Text.clear();
        return;
    }
    const Int64 L = Whole();
    const QString& Mask = MaskFor(this, DisplayText);
    // A mask formats the number as a double, which is exact for whole numbers up to 2 to the power
    // of 53. Without a mask the digits come from the Int64 itself.
    Text = Mask.isEmpty() ? QString::number(L) : rtl::FormatFloat(Mask, static_cast<double>(L));
}

// The members are defined in this source file, so the two widths are instantiated here for the
// code that uses them elsewhere.
template class TWholeNumberField<int>;
template class TWholeNumberField<qint64>;

TARNEX_IMPLEMENT_CLASS(TSmallintField) {}
// Stored as int like its parent; only the type tag and the limits differ. The byte, word and short
// integer classes work in the same way.
TSmallintField::TSmallintField(TComponent* AOwner) : TIntegerField(AOwner) {
    SetDataType(ftSmallint);
    SetRange(-32768, 32767);
}

TARNEX_IMPLEMENT_CLASS(TShortintField) {}
TShortintField::TShortintField(TComponent* AOwner) : TIntegerField(AOwner) {
    SetDataType(ftShortint);
    SetRange(-128, 127);
}

TARNEX_IMPLEMENT_CLASS(TWordField) {}
TWordField::TWordField(TComponent* AOwner) : TIntegerField(AOwner) {
    SetDataType(ftWord);
    SetRange(0, 65535);
}

TARNEX_IMPLEMENT_CLASS(TByteField) {}
TByteField::TByteField(TComponent* AOwner) : TIntegerField(AOwner) {
    SetDataType(ftByte);
    SetRange(0, 255);
}

TARNEX_IMPLEMENT_CLASS(TAutoIncField) {}
TAutoIncField::TAutoIncField(TComponent* AOwner) : TIntegerField(AOwner) {
    SetDataType(ftAutoInc);
}

TARNEX_IMPLEMENT_CLASS(TLargeintField) {
    P.Int64("MaxValue", &TLargeintField::MaxValue, &TLargeintField::SetMaxValue).Default(0);
    P.Int64("MinValue", &TLargeintField::MinValue, &TLargeintField::SetMinValue).Default(0);
}

TLargeintField::TLargeintField(TComponent* AOwner) : TWholeNumberField(AOwner) {
    SetDataType(ftLargeint);
}

TARNEX_IMPLEMENT_CLASS(TLongWordField) {}
// Derives from the Int64 field because its upper limit, 4294967295, does not fit a signed 32-bit
// integer.
TLongWordField::TLongWordField(TComponent* AOwner) : TLargeintField(AOwner) {
    SetDataType(ftLongWord);
    SetRange(0, 4294967295LL);
}

// --- TFloatField -----------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TFloatField) {
    P.Boolean("Currency", &TFloatField::IsCurrency, &TFloatField::SetCurrency).Default(false);
    P.Float("MaxValue", &TFloatField::MaxValue, &TFloatField::SetMaxValue);
    P.Float("MinValue", &TFloatField::MinValue, &TFloatField::SetMinValue);
    P.Integer("Precision", &TFloatField::Precision, &TFloatField::SetPrecision).Default(15);
}

TFloatField::TFloatField(TComponent* AOwner) : TNumericField(AOwner) {
    SetDataType(ftFloat);
    SetValidChars(NumberChars(true, true));
}

void TFloatField::SetCurrency(bool Value) {
    if (FCurrency != Value) {
        FCurrency = Value;
        PropertyChanged(false);
    }
}

// 2 .. the digits the storage keeps (Single 7, Extended 19, others 15).
void TFloatField::SetPrecision(Integer Value) {
    // On a Single field 30 becomes 7, and 1 becomes 2 on any type. The cap depends on the data
    // type, so a constructor must set the type before the precision.
    const Integer Max = DataType() == ftSingle ? 7 : DataType() == ftExtended ? 19 : 15;
    Value = Value < 2 ? 2 : (Value > Max ? Max : Value);
    if (FPrecision != Value) {
        FPrecision = Value;
        PropertyChanged(false);
    }
}

// Both limits at 0 mean no check; when either is set, both apply.
void TFloatField::CheckRange(double Value) const {
    if ((FMinValue != 0 || FMaxValue != 0) && (Value < FMinValue || Value > FMaxValue)) {
        RangeError(this, FloatText(Value), FloatText(FMinValue), FloatText(FMaxValue));
    }
}

double TFloatField::GetAsFloat() const {
    return NumberOf<double>(Data(), DoubleOf);
}

void TFloatField::SetAsFloatValue(double Value) {
    CheckRange(Value);
    if (DataType() == ftSingle) {
        // Rounds the value to what a Single can hold before it is stored as a double, so the
        // record shows at once what such a column keeps: 0.1 becomes about 0.100000001490116. The
        // range check has seen the value as it was given.
        Value = static_cast<float>(Value);
    }
    SetData(QVariant(Value));
}

Integer TFloatField::GetAsInteger() const {
    return static_cast<Integer>(rtl::Round(GetAsFloat()));
}

void TFloatField::SetAsIntegerValue(Integer Value) {
    SetAsFloatValue(Value);
}

Int64 TFloatField::GetAsLargeInt() const {
    return rtl::Round(GetAsFloat());
}

void TFloatField::SetAsLargeIntValue(Int64 Value) {
    SetAsFloatValue(static_cast<double>(Value));
}

Currency TFloatField::GetAsCurrency() const {
    return Currency(GetAsFloat());
}

void TFloatField::SetAsCurrencyValue(const Currency& Value) {
    SetAsFloatValue(Value.ToDouble());
}

TBcd TFloatField::GetAsBCD() const {
    return rtl::DoubleToBcd(GetAsFloat());
}

void TFloatField::SetAsBCDValue(const TBcd& Value) {
    SetAsFloatValue(rtl::BcdToDouble(Value));
}

QString TFloatField::GetAsString() const {
    const QVariant& V = Data();
    if (IsNullValue(V)) {
        return QString();
    }
    const double F = GetAsFloat();
    // Seven digits hide the tail that the step through Single leaves, so 0.1 reads as 0.1 again.
    return DataType() == ftSingle ? rtl::FloatToStrF(F, rtl::ffGeneral, 7, 0) : rtl::FloatToStr(F);
}

void TFloatField::SetAsStringValue(const QString& Value) {
    SetNumberText<double>(
        Value, [](const QString& Text, double& F) { return rtl::TryStrToFloat(Text, F); }, SInvalidFloatValue,
        [this](double F) { SetAsFloatValue(F); });
}

QVariant TFloatField::GetAsVariant() const {
    return NumberVariant<double>(Data(), DoubleOf);
}

void TFloatField::SetVarValue(const QVariant& Value) {
    SetNumberVariant(this, Value, DoubleOf, [this](double F) { SetAsFloatValue(F); });
}

void TFloatField::GetText(QString& Text, bool DisplayText) const {
    const QVariant& V = Data();
    if (IsNullValue(V)) {
        Text.clear();
        return;
    }
    const double F = GetAsFloat();
    const QString& Mask = MaskFor(this, DisplayText);
    // A mask wins over the Currency flag. Without a mask, a currency shows the money layout in the
    // display text and plain fixed decimals in the edit text; other values use up to FPrecision
    // significant digits.
    if (!Mask.isEmpty()) {
        Text = rtl::FormatFloat(Mask, F);
    } else if (FCurrency) {
        Text = rtl::FloatToStrF(F, DisplayText ? rtl::ffCurrency : rtl::ffFixed, FPrecision,
                                rtl::FormatSettings().CurrencyDecimals);
    } else {
        Text = rtl::FloatToStrF(F, rtl::ffGeneral, FPrecision, 0);
    }
}

TARNEX_IMPLEMENT_CLASS(TCurrencyField) {
    P.Boolean("Currency", &TCurrencyField::IsCurrency, &TCurrencyField::SetCurrency).Default(true);
}
// Despite the type name the record holds a double, as FieldStorageOf shows; it is TBCDField that
// stores a Currency. This class only switches the money layout on.
TCurrencyField::TCurrencyField(TComponent* AOwner) : TFloatField(AOwner) {
    SetDataType(ftCurrency);
    SetCurrency(true);
}

TARNEX_IMPLEMENT_CLASS(TSingleField) {
    P.Integer("Precision", &TSingleField::Precision, &TSingleField::SetPrecision).Default(7);
}
TSingleField::TSingleField(TComponent* AOwner) : TFloatField(AOwner) {
    SetDataType(ftSingle);
    SetPrecision(7);
}

TARNEX_IMPLEMENT_CLASS(TExtendedField) {
    P.Integer("Precision", &TExtendedField::Precision, &TExtendedField::SetPrecision).Default(19);
}
TExtendedField::TExtendedField(TComponent* AOwner) : TFloatField(AOwner) {
    // The type has to be set first: with the type of the base class, SetPrecision would cap 19 at
    // 15.
    SetDataType(ftExtended);
    SetPrecision(19);
}

// --- TBCDField -------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TBCDField) {
    P.Boolean("Currency", &TBCDField::IsCurrency, &TBCDField::SetCurrency).Default(false);
    P.Currency("MaxValue", &TBCDField::MaxValue, &TBCDField::SetMaxValue);
    P.Currency("MinValue", &TBCDField::MinValue, &TBCDField::SetMinValue);
    P.Integer("Precision", &TBCDField::Precision, &TBCDField::SetPrecision).Default(0);
    P.Integer("Size", &TBCDField::Size, &TBCDField::SetSize).Default(4);
}

// Common base of the two decimal fields; MaxDigits caps both Precision and Size. The precision is
// set in the initializer list, so no change event is sent.
template <Integer MaxDigits>
TDecimalField<MaxDigits>::TDecimalField(TComponent* AOwner, Integer DefaultPrecision)
    : TNumericField(AOwner), FPrecision(DefaultPrecision) {
    SetValidChars(NumberChars(true, false));
}

template <Integer MaxDigits>
void TDecimalField<MaxDigits>::SetCurrency(bool Value) {
    if (FCurrency != Value) {
        FCurrency = Value;
        PropertyChanged(false);
    }
}

template <Integer MaxDigits>
void TDecimalField<MaxDigits>::SetPrecision(Integer Value) {
    // The precision decides which values fit, so it may change only while the dataset is closed.
    if (DataSet() != nullptr && DataSet()->Active()) {
        rtl::DatabaseError(SDataSetOpen, DataSet());
    }
    // Out-of-range values are pulled into 0 to MaxDigits without an error, whereas CheckTypeSize
    // raises for a bad Size. Precision 0 means that the number of digits is not limited by the
    // field.
    Value = Value < 0 ? 0 : (Value > MaxDigits ? MaxDigits : Value);
    if (FPrecision != Value) {
        FPrecision = Value;
        PropertyChanged(false);
    }
}

template <Integer MaxDigits>
void TDecimalField<MaxDigits>::CheckTypeSize(Integer Value) const {
    if (Value < 0 || Value > MaxDigits) {
        rtl::DatabaseError(SInvalidFieldSize);
    }
}

// One position more than the digits: Precision 10 gives a width of 11. Without a precision the
// general width for numbers is used.
template <Integer MaxDigits>
Integer TDecimalField<MaxDigits>::GetDefaultWidth() const {
    return FPrecision > 0 ? FPrecision + 1 : TNumericField::GetDefaultWidth();
}

template class TDecimalField<32>;
template class TDecimalField<rtl::MaxFMTBcdDigits>;

TBCDField::TBCDField(TComponent* AOwner) : TDecimalField(AOwner, 0) {
    SetDataType(ftBCD);
    SetSizeUnchecked(4);
}

Currency TBCDField::GetAsCurrency() const {
    return NumberOf<Currency>(Data(), CurrencyOf);
}

// Range checked, rounded to Size decimals, and its integer digits checked against
// Precision - Size when Precision is set.
void TBCDField::SetAsCurrencyValue(const Currency& Value) {
    // Two zero limits mean no check. Once either is set, both apply, and they are compared with
    // the value before it is rounded.
    if ((FMinValue != Currency() || FMaxValue != Currency()) && (Value < FMinValue || Value > FMaxValue)) {
        RangeError(this, rtl::CurrToStr(Value), rtl::CurrToStr(FMinValue), rtl::CurrToStr(FMaxValue));
    }
    const Currency C = RoundCurrency(Value, Size());
    // The digits are counted after the rounding because it can add one: with Precision 5 and Size
    // 2 there is room for 3, and 999.996 becomes 1000.00 with 4, which is refused. The inner
    // choice keeps the room from going below 0 when Size exceeds Precision. The message shows the
    // value as it was given.
    if (Precision() > 0 && IntegerDigits(C) > Precision() - (Size() < Precision() ? Size() : Precision())) {
        ConvertError(SInvalidBcdValue, rtl::CurrToStr(Value));
    }
    SetData(QVariant::fromValue(C));
}

Integer TBCDField::GetAsInteger() const {
    return static_cast<Integer>(GetAsCurrency().ToInt64());
}

void TBCDField::SetAsIntegerValue(Integer Value) {
    SetAsCurrencyValue(Currency(Value));
}

Int64 TBCDField::GetAsLargeInt() const {
    return GetAsCurrency().ToInt64();
}

void TBCDField::SetAsLargeIntValue(Int64 Value) {
    // A Currency keeps its value multiplied by Scale in an Int64, so a larger number would
    // overflow when it is built. The test has to come before Currency(Value).
    constexpr Int64 Limit = std::numeric_limits<Int64>::max() / Currency::Scale;
    if (Value > Limit || Value < -Limit) {
        ConvertError(SInvalidBcdValue, rtl::IntToStr(Value));
    }
    SetAsCurrencyValue(Currency(Value));
}

double TBCDField::GetAsFloat() const {
    return GetAsCurrency().ToDouble();
}

void TBCDField::SetAsFloatValue(double Value) {
    Currency C;
    // Values a Currency cannot hold are reported with the field's name here, before the range and
    // digit checks.
    if (!rtl::TryFloatToCurr(Value, C)) {
        ConvertError(SInvalidBcdValue, rtl::FloatToStr(Value));
    }
    SetAsCurrencyValue(C);
}

TBcd TBCDField::GetAsBCD() const {
    if (IsNull()) {
        return TBcd();
    }
    return rtl::CurrToBcd(GetAsCurrency());
}

void TBCDField::SetAsBCDValue(const TBcd& Value) {
    Currency C;
    try {
        C = rtl::BcdToCurr(Value);
    } catch (const EBcdException&) {
        ConvertError(SInvalidBcdValue, rtl::BcdToStr(Value));
    }
    SetAsCurrencyValue(C);
}

QString TBCDField::GetAsString() const {
    const QVariant& V = Data();
    if (IsNullValue(V)) {
        return QString();
    }
    return rtl::CurrToStr(GetAsCurrency());
}

void TBCDField::SetAsStringValue(const QString& Value) {
    SetNumberText<Currency>(
        Value, [](const QString& Text, Currency& C) { return rtl::TryStrToCurr(Text, C); }, SInvalidFloatValue,
        [this](const Currency& C) { SetAsCurrencyValue(C); });
}

QVariant TBCDField::GetAsVariant() const {
    return NumberVariant<Currency>(Data(), CurrencyOf);
}

void TBCDField::SetVarValue(const QVariant& Value) {
    SetNumberVariant(this, Value, CurrencyOf, [this](const Currency& C) { SetAsCurrencyValue(C); });
}

// The order of choice is that of TFloatField::GetText, but the number stays a Currency throughout,
// so no digit passes through a double.
void TBCDField::GetText(QString& Text, bool DisplayText) const {
    const QVariant& V = Data();
    if (IsNullValue(V)) {
        Text.clear();
        return;
    }
    const Currency C = GetAsCurrency();
    const QString& Mask = MaskFor(this, DisplayText);
    if (!Mask.isEmpty()) {
        Text = rtl::FormatCurr(Mask, C);
    } else if (IsCurrency()) {
        Text = rtl::CurrToStrF(C, DisplayText ? rtl::ffCurrency : rtl::ffFixed,
                               rtl::FormatSettings().CurrencyDecimals);
    } else {
        Text = rtl::CurrToStrF(C, rtl::ffGeneral, 0);
    }
}

// --- TFMTBCDField ----------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TFMTBCDField) {
    P.Boolean("Currency", &TFMTBCDField::IsCurrency, &TFMTBCDField::SetCurrency).Default(false);
    // The limits are kept as text because a TBcd can have more digits than a number property would
    // hold; SetAsBCDValue parses them on each write.
    P.String("MaxValue", &TFMTBCDField::MaxValue, &TFMTBCDField::SetMaxValue);
    P.String("MinValue", &TFMTBCDField::MinValue, &TFMTBCDField::SetMinValue);
    P.Integer("Precision", &TFMTBCDField::Precision, &TFMTBCDField::SetPrecision).Default(15);
    P.Integer("Size", &TFMTBCDField::Size, &TFMTBCDField::SetSize).Default(8);
}

TFMTBCDField::TFMTBCDField(TComponent* AOwner) : TDecimalField(AOwner, 15) {
    SetDataType(ftFMTBcd);
    SetSizeUnchecked(8);
}

TBcd TFMTBCDField::GetAsBCD() const {
    return NumberOf<TBcd>(Data(), BcdOf);
}

// Range checked against MinValue/MaxValue (when set), then fitted to Precision digits with
// Size decimals (rounded half away from zero); SInvalidBcdValue when the integer part does not fit.
void TFMTBCDField::SetAsBCDValue(const TBcd& Value) {
    if (!FMinValue.isEmpty() || !FMaxValue.isEmpty()) {
        // When only one limit is set, the empty one counts as zero: with MaxValue 100 alone, -1 is
        // refused.
        const TBcd Min = FMinValue.isEmpty() ? TBcd() : rtl::StrToBcd(FMinValue);
        const TBcd Max = FMaxValue.isEmpty() ? TBcd() : rtl::StrToBcd(FMaxValue);
        if (rtl::BcdCompare(Value, Min) < 0 || rtl::BcdCompare(Value, Max) > 0) {
            RangeError(this, rtl::BcdToStr(Value), rtl::BcdToStr(Min), rtl::BcdToStr(Max));
        }
    }
    const int Scale = Size();
    // Precision 15 and Size 8 leave 7 digits before the point. A precision below the scale is
    // raised to it, so 5 and 8 give 8 digits, all of them decimals. Precision 0 allows as many
    // digits as the type has.
    const int Digits = Precision() > 0 ? (Precision() > Scale ? Precision() : Scale) : rtl::MaxFMTBcdDigits;
    TBcd Stored;
    // The fitted value is built apart from the record, so when it does not fit the record keeps
    // its old value.
    try {
        Stored = rtl::NormalizeBcd(Value, Digits, Scale);
    } catch (const EBcdException&) {
        ConvertError(SInvalidBcdValue, rtl::BcdToStr(Value));
    }
    SetData(QVariant::fromValue(Stored));
}

Currency TFMTBCDField::GetAsCurrency() const {
    if (IsNull()) {
        return Currency();
    }
    return rtl::BcdToCurr(GetAsBCD());
}

void TFMTBCDField::SetAsCurrencyValue(const Currency& Value) {
    SetAsBCDValue(rtl::CurrToBcd(Value));
}

Integer TFMTBCDField::GetAsInteger() const {
    return static_cast<Integer>(GetAsLargeInt());
}

void TFMTBCDField::SetAsIntegerValue(Integer Value) {
    SetAsBCDValue(rtl::IntegerToBcd(Value));
}

Int64 TFMTBCDField::GetAsLargeInt() const {
    if (IsNull()) {
        return 0;
    }
    // Rounds to a whole number before converting, as a Bcd can carry decimals that an Int64 has no
    // place for.
    return rtl::BcdToInt64(rtl::BcdRound(GetAsBCD(), 0));
}

void TFMTBCDField::SetAsLargeIntValue(Int64 Value) {
    SetAsBCDValue(rtl::IntegerToBcd(Value));
}

double TFMTBCDField::GetAsFloat() const {
    if (IsNull()) {
        return 0;
    }
    return rtl::BcdToDouble(GetAsBCD());
}

void TFMTBCDField::SetAsFloatValue(double Value) {
    // Infinities and NaN have no decimal digits to convert, so they are refused before
    // DoubleToBcd.
    if (!std::isfinite(Value)) {
        ConvertError(SInvalidBcdValue, rtl::FloatToStr(Value));
    }
    SetAsBCDValue(rtl::DoubleToBcd(Value));
}

QString TFMTBCDField::GetAsString() const {
    if (IsNull()) {
        return QString();
    }
    return rtl::BcdToStr(GetAsBCD());
}

// The text is parsed straight to a Bcd, so digits that a double or a Currency could not hold are
// kept until SetAsBCDValue rounds them to Size.
void TFMTBCDField::SetAsStringValue(const QString& Value) {
    SetNumberText<TBcd>(
        Value, [](const QString& Text, TBcd& B) { return rtl::TryStrToBcd(Text, B); }, SInvalidBcdValue,
        [this](const TBcd& B) { SetAsBCDValue(B); });
}

QVariant TFMTBCDField::GetAsVariant() const {
    return NumberVariant<TBcd>(Data(), BcdOf);
}

void TFMTBCDField::SetVarValue(const QVariant& Value) {
    SetNumberVariant(this, Value, BcdOf, [this](const TBcd& B) { SetAsBCDValue(B); });
}

void TFMTBCDField::GetText(QString& Text, bool DisplayText) const {
    const QVariant& V = Data();
    if (IsNullValue(V)) {
        Text.clear();
        return;
    }
    const TBcd B = GetAsBCD();
    const QString& Mask = MaskFor(this, DisplayText);
    if (!Mask.isEmpty()) {
        Text = rtl::FormatBcd(Mask, B);
    } else if (IsCurrency()) {
        // The same count serves both the money layout and the fallback, whose mask is 0.00 for two
        // decimals and 0 for none.
        const int Decimals = rtl::FormatSettings().CurrencyDecimals;
        try {
            Text = rtl::CurrToStrF(rtl::BcdToCurr(B), DisplayText ? rtl::ffCurrency : rtl::ffFixed, Decimals);
        } catch (const EBcdException&) {
            // Beyond the Currency range: the exact digits, without the money layout.
            Text = rtl::FormatBcd(
                Decimals > 0 ? QStringLiteral("0.") + QString(Decimals, u'0') : QStringLiteral("0"), B);
        }
    } else {
        Text = rtl::BcdToStr(B);
    }
}

// --- TBooleanField ---------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TBooleanField) {
    P.String("DisplayValues", &TBooleanField::DisplayValues, &TBooleanField::SetDisplayValues);
}

TBooleanField::TBooleanField(TComponent* AOwner) : TField(AOwner) {
    SetDataType(ftBoolean);
}

// Takes the two texts as True;False. An empty string brings back the words True and False.
void TBooleanField::SetDisplayValues(const QString& Value) {
    if (FDisplayValues == Value) {
        return;
    }
    FDisplayValues = Value;
    if (Value.isEmpty()) {
        FTextTrue = QStringLiteral("True");
        FTextFalse = QStringLiteral("False");
    } else {
        // Split at the first semicolon: Yes;No gives Yes and No. Without one, as in X, the whole
        // string is the text for True and False has an empty text, which SetAsStringValue then
        // reads as False.
        const qsizetype P = Value.indexOf(u';');
        if (P < 0) {
            FTextTrue = Value;
            FTextFalse.clear();
        } else {
            FTextTrue = Value.left(P);
            FTextFalse = Value.mid(P + 1);
        }
    }
    // The default width comes from these texts, so this is a layout change and not only a repaint.
    PropertyChanged(true);
}

bool TBooleanField::GetAsBoolean() const {
    const QVariant& V = Data();
    if (const bool* P = Peek<bool>(V)) {
        return *P;
    }
    return IsNullValue(V) ? false : rtl::VarToBool(V);
}

void TBooleanField::SetAsBooleanValue(bool Value) {
    SetData(QVariant(Value));
}

QString TBooleanField::GetAsString() const {
    const QVariant& V = Data();
    if (IsNullValue(V)) {
        return QString();
    }
    return GetAsBoolean() ? FTextTrue : FTextFalse;
}

// An empty text is the value whose text is empty, else null; otherwise the text, or its start,
// of False (tried first) or True, ignoring case.
void TBooleanField::SetAsStringValue(const QString& Value) {
    const qsizetype L = Value.size();
    if (L == 0) {
        if (FTextFalse.isEmpty()) {
            SetAsBooleanValue(false);
        } else if (FTextTrue.isEmpty()) {
            SetAsBooleanValue(true);
        } else {
            Clear();
        }
        return;
    }
    // The field's text is cut to the length of the input, so a start is enough: with Yes;No an n
    // means False. With On;Off a single o fits both and is False, because False is tried first.
    // Input longer than both texts cannot match and raises.
    if (rtl::AnsiSameText(Value, FTextFalse.left(L))) {
        SetAsBooleanValue(false);
    } else if (rtl::AnsiSameText(Value, FTextTrue.left(L))) {
        SetAsBooleanValue(true);
    } else {
        ConvertError(SInvalidBoolValue, Value);
    }
}

Integer TBooleanField::GetAsInteger() const {
    return GetAsBoolean() ? 1 : 0;
}

void TBooleanField::SetAsIntegerValue(Integer Value) {
    SetAsBooleanValue(Value != 0);
}

QVariant TBooleanField::GetAsVariant() const {
    const QVariant& V = Data();
    if (Peek<bool>(V) != nullptr) {
        return rtl::VarCopyOf<bool>(V);
    }
    return IsNullValue(V) ? rtl::Null() : QVariant(rtl::VarToBool(V));
}

// A string value is read by VarToBool here, not compared with DisplayValues; only SetAsStringValue
// knows the field's own texts.
void TBooleanField::SetVarValue(const QVariant& Value) {
    if (IsNullValue(Value)) {
        Clear();
        return;
    }
    SetAsBooleanValue(rtl::VarToBool(Value));
}

// The longer of the two texts sets the width, so that either one fits.
Integer TBooleanField::GetDefaultWidth() const {
    const auto L = FTextFalse.size() > FTextTrue.size() ? FTextFalse.size() : FTextTrue.size();
    return static_cast<Integer>(L);
}

// --- TDateTimeField --------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TDateTimeField) {
    P.String("DisplayFormat", &TDateTimeField::DisplayFormat, &TDateTimeField::SetDisplayFormat);
    P.String("EditMask", &TDateTimeField::EditMask, &TDateTimeField::SetEditMask);
}

TDateTimeField::TDateTimeField(TComponent* AOwner) : TField(AOwner) {
    SetDataType(ftDateTime);
}

void TDateTimeField::SetDisplayFormat(const QString& Value) {
    FDisplayFormat = Value;
    PropertyChanged(false);
}

TDateTime TDateTimeField::GetAsDateTime() const {
    const QVariant& V = Data();
    if (const TDateTime* P = Peek<TDateTime>(V)) {
        return *P;
    }
    return DateTimeOf(V);
}

// Date fields keep the date part, time fields the time of day.
void TDateTimeField::SetAsDateTimeValue(TDateTime Value) {
    // The part a type does not have is dropped before the store, so two date fields of the same
    // day compare equal whatever time was written.
    if (DataType() == ftDate) {
        Value = rtl::DateOf(Value);
    } else if (DataType() == ftTime) {
        Value = rtl::TimeOf(Value);
    }
    SetData(QVariant::fromValue(Value));
}

double TDateTimeField::GetAsFloat() const {
    return GetAsDateTime().Value;
}

void TDateTimeField::SetAsFloatValue(double Value) {
    SetAsDateTimeValue(TDateTime(Value));
}

// Uses the edit form of GetText, so DisplayFormat has no effect on the string value and a null
// field gives an empty text.
QString TDateTimeField::GetAsString() const {
    QString Text;
    GetText(Text, false);
    return Text;
}

// An empty text clears the field. The parser is chosen by the data type, since a date field
// expects no time part and a time field no date.
void TDateTimeField::SetAsStringValue(const QString& Value) {
    if (Value.isEmpty()) {
        Clear();
        return;
    }
    switch (DataType()) {
        case ftDate:
            SetAsDateTimeValue(rtl::StrToDate(Value));
            break;
        case ftTime:
            SetAsDateTimeValue(rtl::StrToTime(Value));
            break;
        default:
            SetAsDateTimeValue(rtl::StrToDateTime(Value));
            break;
    }
}

QVariant TDateTimeField::GetAsVariant() const {
    const QVariant& V = Data();
    if (Peek<TDateTime>(V) != nullptr) {
        return rtl::VarCopyOf<TDateTime>(V);
    }
    return IsNullValue(V) ? rtl::Null() : rtl::VarFromDateTime(DateTimeOf(V));
}

void TDateTimeField::SetVarValue(const QVariant& Value) {
    if (IsNullValue(Value)) {
        Clear();
        return;
    }
    // A date, a number or a text can come in; DateTimeOf converts it, and the setter then cuts it
    // to the date or time part.
    SetAsDateTimeValue(DateTimeOf(Value));
}

// DisplayFormat for the display text; otherwise the short date (dates), the long time (times)
// or both (the "c" format: the time left out at midnight).
void TDateTimeField::GetText(QString& Text, bool DisplayText) const {
    const QVariant& V = Data();
    if (IsNullValue(V)) {
        Text.clear();
        return;
    }
    // A plain date-time field without a display format leaves this empty, and FormatDateTime then
    // uses its general format.
    QString Format;
    if (DisplayText && !FDisplayFormat.isEmpty()) {
        Format = FDisplayFormat;
    } else if (DataType() == ftDate) {
        Format = rtl::FormatSettings().ShortDateFormat;
    } else if (DataType() == ftTime) {
        Format = rtl::FormatSettings().LongTimeFormat;
    }
    Text = rtl::FormatDateTime(Format, GetAsDateTime());
}

TARNEX_IMPLEMENT_CLASS(TDateField) {}
// Only the type tag differs; the base class branches on it when it stores, parses and formats. The
// time and timestamp classes are built in the same way.
TDateField::TDateField(TComponent* AOwner) : TDateTimeField(AOwner) {
    SetDataType(ftDate);
}

TARNEX_IMPLEMENT_CLASS(TTimeField) {}
TTimeField::TTimeField(TComponent* AOwner) : TDateTimeField(AOwner) {
    SetDataType(ftTime);
}

TARNEX_IMPLEMENT_CLASS(TSQLTimeStampField) {}
TSQLTimeStampField::TSQLTimeStampField(TComponent* AOwner) : TDateTimeField(AOwner) {
    SetDataType(ftTimeStamp);
}

// --- Binary fields ---------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TBinaryField) {
    P.Integer("Size", &TBinaryField::Size, &TBinaryField::SetSize).Default(16);
}

TBinaryField::TBinaryField(TComponent* AOwner) : TField(AOwner) {
    SetSizeUnchecked(16);
}

// A binary field needs at least one byte, so unlike strings and blobs it does not accept 0.
void TBinaryField::CheckTypeSize(Integer Value) const {
    if (Value <= 0) {
        rtl::DatabaseError(SInvalidFieldSize);
    }
}

// A record may hold the data as text; each character then becomes one byte again through
// TextToBytes.
QByteArray TBinaryField::GetAsBytes() const {
    const QVariant& V = Data();
    if (const QByteArray* P = Peek<QByteArray>(V)) {
        return *P;
    }
    return IsNullValue(V) ? QByteArray() : TextToBytes(TextOf(V));
}

// VarBytes keep up to Size bytes; Bytes are padded with zeros to Size.
void TBinaryField::SetAsBytesValue(const QByteArray& Value) {
    QByteArray B = Value.size() > Size() ? Value.left(Size()) : Value;
    // With Size 4, the bytes 1 2 are stored as 1 2 0 0 in a Bytes field and unchanged in a
    // VarBytes field. An empty array written to a Bytes field becomes Size zero bytes and not
    // null; only Clear or a null Variant gives null.
    if (DataType() == ftBytes && B.size() < Size()) {
        B.append(QByteArray(Size() - B.size(), '\0'));
    }
    SetData(B);
}

QString TBinaryField::GetAsString() const {
    return BytesToText(GetAsBytes());
}

void TBinaryField::SetAsStringValue(const QString& Value) {
    SetAsBytesValue(TextToBytes(Value));
}

QVariant TBinaryField::GetAsVariant() const {
    const QVariant& V = Data();
    if (IsNullValue(V)) {
        return rtl::Null();
    }
    return QVariant(GetAsBytes());
}

void TBinaryField::SetVarValue(const QVariant& Value) {
    if (IsNullValue(Value)) {
        Clear();
        return;
    }
    // Byte arrays are taken as they are. Anything else goes through its text form, one byte for
    // each character.
    if (const QByteArray* P = Peek<QByteArray>(Value)) {
        SetAsBytesValue(*P);
    } else {
        SetAsStringValue(TextOf(Value));
    }
}

// Shows the class description in place of the data, since raw bytes make no readable text; the
// data itself comes from GetAsString or GetAsBytes.
void TBinaryField::GetText(QString& Text, bool) const {
    Text = GetClassDesc();
}

TARNEX_IMPLEMENT_CLASS(TBytesField) {}
TBytesField::TBytesField(TComponent* AOwner) : TBinaryField(AOwner) {
    SetDataType(ftBytes);
}

TARNEX_IMPLEMENT_CLASS(TVarBytesField) {}
TVarBytesField::TVarBytesField(TComponent* AOwner) : TBinaryField(AOwner) {
    SetDataType(ftVarBytes);
}

// --- Blob fields -----------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TBlobField) {
    P.Integer("Size", &TBlobField::Size, &TBlobField::SetSize).Default(0);
}

TBlobField::TBlobField(TComponent* AOwner) : TField(AOwner) {
    SetDataType(ftBlob);
}

void TBlobField::CheckTypeSize(Integer Value) const {
    if (Value < 0) {
        rtl::DatabaseError(SInvalidFieldSize);
    }
}

// The unit depends on what is stored: bytes for binary data, characters for a stored string, as in
// a memo. Reading the size of either copies nothing.
Integer TBlobField::BlobSize() const {
    const QVariant& V = Data();
    if (const QByteArray* P = Peek<QByteArray>(V)) {
        return static_cast<Integer>(P->size());
    }
    if (const QString* S = Peek<QString>(V)) {
        return static_cast<Integer>(S->size());
    }
    return IsNullValue(V) ? 0 : static_cast<Integer>(GetAsBytes().size());
}

QByteArray TBlobField::GetAsBytes() const {
    const QVariant& V = Data();
    if (const QByteArray* P = Peek<QByteArray>(V)) {
        return *P;
    }
    return IsNullValue(V) ? QByteArray() : TextToBytes(TextOf(V));
}

// An empty blob is null, as the platform reads a blob of no bytes.
void TBlobField::SetAsBytesValue(const QByteArray& Value) {
    // Marked before the write and also when the new value is empty, because clearing a blob is a
    // change too.
    FModified = true;
    if (Value.isEmpty()) {
        Clear();
    } else {
        SetData(Value);
    }
}

QString TBlobField::GetAsString() const {
    return BytesToText(GetAsBytes());
}

void TBlobField::SetAsStringValue(const QString& Value) {
    SetAsBytesValue(TextToBytes(Value));
}

// Hands out the raw bytes. The inherited version would go through a string and the code page, a
// detour that binary data does not need.
QByteArray TBlobField::GetAsAnsiString() const {
    return GetAsBytes();
}

void TBlobField::SetAsAnsiStringValue(const QByteArray& Value) {
    SetAsBytesValue(Value);
}

QVariant TBlobField::GetAsVariant() const {
    const QVariant& V = Data();
    if (IsNullValue(V)) {
        return rtl::Null();
    }
    return QVariant(GetAsBytes());
}

// A null marks the blob as modified here, because this path calls Clear directly and does not pass
// through SetAsBytesValue.
void TBlobField::SetVarValue(const QVariant& Value) {
    if (IsNullValue(Value)) {
        FModified = true;
        Clear();
        return;
    }
    if (const QByteArray* P = Peek<QByteArray>(Value)) {
        SetAsBytesValue(*P);
    } else {
        SetAsStringValue(TextOf(Value));
    }
}

void TBlobField::GetText(QString& Text, bool) const {
    Text = GetClassDesc();
}

// By the layer's class the field derives from, so descendants keep the platform's texts.
QString TBlobField::GetClassDesc() const {
    QString Desc;
    // TWideMemoField derives from TMemoField, so it has to be tested first, or wide memos would be
    // shown as (MEMO).
    if (InheritsFrom(TWideMemoField::StaticClass())) {
        Desc = QStringLiteral("(WIDEMEMO)");
    } else if (InheritsFrom(TMemoField::StaticClass())) {
        Desc = QStringLiteral("(MEMO)");
    } else if (InheritsFrom(TGraphicField::StaticClass())) {
        Desc = QStringLiteral("(GRAPHIC)");
    } else {
        Desc = QStringLiteral("(BLOB)");
    }
    // Lower case marks a blob without data, as in TField::GetClassDesc.
    return IsNull() ? Desc.toLower() : Desc;
}

// Replaces the value with the contents of a file. An empty file leaves the field null. The bytes
// go in through the 8-bit setter, so a memo decodes them as text while other blobs keep them as
// they are.
void TBlobField::LoadFromFile(const QString& FileName) {
    QByteArray Bytes;
    {
        // The inner block closes the file before the field is written, so it is not held open
        // while the dataset and its handlers react.
        TFileStream Stream(FileName, fmOpenRead | fmShareDenyWrite);
        const Int64 Size = Stream.Size();
        Bytes.resize(static_cast<qsizetype>(Size));
        if (Size > 0) {
            Stream.ReadBuffer(Bytes.data(), Size);
        }
    }
    SetAsAnsiStringValue(Bytes);
}

void TBlobField::SaveToFile(const QString& FileName) const {
    // The value is read before the file is created, so an error in the read does not wipe an
    // existing file. A null field gives an empty file.
    const QByteArray Bytes = GetAsAnsiString();
    TFileStream Stream(FileName, fmCreate);
    if (!Bytes.isEmpty()) {
        Stream.WriteBuffer(Bytes.constData(), Bytes.size());
    }
}

TARNEX_IMPLEMENT_CLASS(TGraphicField) {}
TGraphicField::TGraphicField(TComponent* AOwner) : TBlobField(AOwner) {
    SetDataType(ftGraphic);
}

TARNEX_IMPLEMENT_CLASS(TMemoField) {}

TMemoField::TMemoField(TComponent* AOwner) : TBlobField(AOwner) {
    SetDataType(ftMemo);
}

// A memo keeps its text as a string, but a record may hold bytes as well, which are decoded here.
// The byte case must come before the general conversion so that the field's code page is used.
QString TMemoField::GetAsString() const {
    const QVariant& V = Data();
    if (const QString* S = Peek<QString>(V)) {
        return *S;
    }
    if (const QByteArray* B = Peek<QByteArray>(V)) {
        return rtl::codepage::Decode(*B);
    }
    return TextOf(V);
}

// An empty text is null, as for every blob.
void TMemoField::SetAsStringValue(const QString& Value) {
    // The memo writes its string directly and does not pass through the blob's byte setter, so it
    // has to mark the change itself.
    SetModified(true);
    if (Value.isEmpty()) {
        Clear();
    } else {
        SetData(Value);
    }
}

QByteArray TMemoField::GetAsAnsiString() const {
    return rtl::codepage::Encode(GetAsString());
}

void TMemoField::SetAsAnsiStringValue(const QByteArray& Value) {
    SetAsStringValue(rtl::codepage::Decode(Value));
}

// Wide memos give their UTF-16 (little-endian) bytes, memos their Windows-1252 bytes.
QByteArray TMemoField::GetAsBytes() const {
    if (DataType() == ftWideMemo) {
        const QString S = GetAsString();
        QByteArray B(S.size() * 2, Qt::Uninitialized);
        for (qsizetype I = 0; I < S.size(); ++I) {
            const char16_t C = S.at(I).unicode();
            // The bytes are written one by one, so the order does not depend on the machine: the
            // euro sign, 0x20AC, becomes AC 20.
            B[2 * I] = static_cast<char>(C & 0xFF);
            B[2 * I + 1] = static_cast<char>(C >> 8);
        }
        return B;
    }
    return GetAsAnsiString();
}

void TMemoField::SetAsBytesValue(const QByteArray& Value) {
    if (DataType() == ftWideMemo) {
        // Two bytes make one character, so a single byte left over at the end is ignored: 5 bytes
        // give 2 characters.
        QString S(Value.size() / 2, Qt::Uninitialized);
        for (qsizetype I = 0; I < S.size(); ++I) {
            // The casts to unsigned char keep bytes from 0x80 up from being sign-extended into the
            // other half of the character.
            S[I] = QChar(static_cast<char16_t>(static_cast<unsigned char>(Value[2 * I]) |
                                               (static_cast<unsigned char>(Value[2 * I + 1]) << 8)));
        }
        // Goes through the string setter so that empty data becomes null and the memo is marked as
        // modified.
        SetAsStringValue(S);
        return;
    }
    SetAsAnsiStringValue(Value);
}

// A stored string is returned as it is; bytes are decoded first, so the result is text or Null and
// not a byte array.
QVariant TMemoField::GetAsVariant() const {
    const QVariant& V = Data();
    if (Peek<QString>(V) != nullptr) {
        return V;
    }
    return IsNullValue(V) ? rtl::Null() : QVariant(GetAsString());
}

void TMemoField::SetVarValue(const QVariant& Value) {
    if (IsNullValue(Value)) {
        SetModified(true);
        Clear();
        return;
    }
    if (const QByteArray* B = Peek<QByteArray>(Value)) {
        SetAsAnsiStringValue(*B);
    } else {
        SetAsStringValue(TextOf(Value));
    }
}

TARNEX_IMPLEMENT_CLASS(TWideMemoField) {}
TWideMemoField::TWideMemoField(TComponent* AOwner) : TMemoField(AOwner) {
    SetDataType(ftWideMemo);
}

// --- TVariantField ---------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TVariantField) {}

// Keeps values in whatever type they were written. The typed getters convert on reading, and the
// typed setters all end in SetVarValue.
TVariantField::TVariantField(TComponent* AOwner) : TField(AOwner) {
    SetDataType(ftVariant);
}

QVariant TVariantField::GetAsVariant() const {
    const QVariant& V = Data();
    // A slot that was not set is turned into an explicit Null, so callers see one form of missing
    // value.
    return IsNullValue(V) ? rtl::Null() : V;
}

void TVariantField::SetVarValue(const QVariant& Value) {
    if (IsNullValue(Value)) {
        Clear();
    } else {
        SetData(Value);
    }
}

QString TVariantField::GetAsString() const {
    return TextOf(Data());
}

void TVariantField::SetAsStringValue(const QString& Value) {
    // The string is stored as it is, and an empty one is not turned into null here as it is in the
    // number and date fields.
    SetVarValue(Value);
}

Integer TVariantField::GetAsInteger() const {
    return static_cast<Integer>(Int64Of(Data()));
}

void TVariantField::SetAsIntegerValue(Integer Value) {
    SetVarValue(Value);
}

double TVariantField::GetAsFloat() const {
    return DoubleOf(Data());
}

void TVariantField::SetAsFloatValue(double Value) {
    SetVarValue(Value);
}

bool TVariantField::GetAsBoolean() const {
    const QVariant& V = Data();
    return IsNullValue(V) ? false : rtl::VarToBool(V);
}

void TVariantField::SetAsBooleanValue(bool Value) {
    SetVarValue(Value);
}

TDateTime TVariantField::GetAsDateTime() const {
    return DateTimeOf(Data());
}

void TVariantField::SetAsDateTimeValue(TDateTime Value) {
    SetVarValue(rtl::VarFromDateTime(Value));
}

// --- Interface and object fields ---------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TInterfaceField) {}

TInterfaceField::TInterfaceField(TComponent* AOwner) : TField(AOwner) {
    SetDataType(ftInterface);
}

// Interface values are stored and returned without conversion; only this string read goes through
// a general one, with null as an empty text.
QString TInterfaceField::GetAsString() const {
    return TextOf(Data());
}

QVariant TInterfaceField::GetAsVariant() const {
    const QVariant& V = Data();
    return IsNullValue(V) ? rtl::Null() : V;
}

void TInterfaceField::SetVarValue(const QVariant& Value) {
    if (IsNullValue(Value)) {
        Clear();
    } else {
        SetData(Value);
    }
}

TARNEX_IMPLEMENT_CLASS(TObjectField) {}

// Sets no data type; each descendant below sets its own and takes its Variant access from here.
TObjectField::TObjectField(TComponent* AOwner) : TField(AOwner) {}

QString TObjectField::GetAsString() const {
    return TextOf(Data());
}

QVariant TObjectField::GetAsVariant() const {
    const QVariant& V = Data();
    return IsNullValue(V) ? rtl::Null() : V;
}

void TObjectField::SetVarValue(const QVariant& Value) {
    if (IsNullValue(Value)) {
        Clear();
    } else {
        SetData(Value);
    }
}

TARNEX_IMPLEMENT_CLASS(TADTField) {}

TADTField::TADTField(TComponent* AOwner) : TObjectField(AOwner) {
    SetDataType(ftADT);
}

TARNEX_IMPLEMENT_CLASS(TArrayField) {}

TArrayField::TArrayField(TComponent* AOwner) : TObjectField(AOwner) {
    SetDataType(ftArray);
}

TARNEX_IMPLEMENT_CLASS(TDataSetField) {}

TDataSetField::TDataSetField(TComponent* AOwner) : TObjectField(AOwner) {
    SetDataType(ftDataSet);
}

TARNEX_IMPLEMENT_CLASS(TReferenceField) {}

TReferenceField::TReferenceField(TComponent* AOwner) : TDataSetField(AOwner) {
    SetDataType(ftReference);
}

// --- Default field classes -------------------------------------------------------------------------

TFieldStorage rtl::FieldStorageOf(TFieldType Type) {
    // Names the C++ type a record slot holds for each field type. It has to agree with what the
    // field classes store and look for first: with a mismatch their fast path misses and each read
    // converts. Note that ftCurrency is a double, while ftBCD is a Currency.
    switch (Type) {
        case ftString:
        case ftFixedChar:
        case ftWideString:
        case ftFixedWideChar:
        case ftGuid:
        case ftMemo:
        case ftWideMemo:
        case ftFmtMemo:
        case ftOraClob:
            return TFieldStorage::String;
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftAutoInc:
        case ftByte:
        case ftShortint:
            return TFieldStorage::Int;
        case ftLargeint:
        case ftLongWord:
            return TFieldStorage::Int64;
        case ftFloat:
        case ftCurrency:
        case ftSingle:
        case ftExtended:
            return TFieldStorage::Double;
        case ftDate:
        case ftTime:
        case ftDateTime:
        case ftTimeStamp:
            return TFieldStorage::DateTime;
        case ftBCD:
            return TFieldStorage::Currency;
        case ftFMTBcd:
            return TFieldStorage::Bcd;
        case ftBoolean:
            return TFieldStorage::Bool;
        case ftBytes:
        case ftVarBytes:
        case ftBlob:
        case ftOraBlob:
        case ftTypedBinary:
        case ftParadoxOle:
        case ftDBaseOle:
        case ftGraphic:
            return TFieldStorage::Bytes;
        default:
            // Types without one fixed storage type, such as variants, interfaces and object
            // fields.
            return TFieldStorage::Other;
    }
}

namespace {

// The class used for a type when no other has been set. Several types share one class: the fixed
// and the variable strings, for example, or the three kinds of narrow memo. Null means that no
// field can be created for the type.
TFieldClass BuiltInFieldClass(TFieldType Type) {
    switch (Type) {
        case ftString:
        case ftFixedChar:
            return TStringField::StaticClass();
        case ftWideString:
        case ftFixedWideChar:
            return TWideStringField::StaticClass();
        case ftGuid:
            return TGuidField::StaticClass();
        case ftSmallint:
            return TSmallintField::StaticClass();
        case ftInteger:
            return TIntegerField::StaticClass();
        case ftWord:
            return TWordField::StaticClass();
        case ftShortint:
            return TShortintField::StaticClass();
        case ftByte:
            return TByteField::StaticClass();
        case ftLongWord:
            return TLongWordField::StaticClass();
        case ftAutoInc:
            return TAutoIncField::StaticClass();
        case ftLargeint:
            return TLargeintField::StaticClass();
        case ftFloat:
            return TFloatField::StaticClass();
        case ftCurrency:
            return TCurrencyField::StaticClass();
        case ftSingle:
            return TSingleField::StaticClass();
        case ftExtended:
            return TExtendedField::StaticClass();
        case ftBCD:
            return TBCDField::StaticClass();
        case ftFMTBcd:
            return TFMTBCDField::StaticClass();
        case ftBoolean:
            return TBooleanField::StaticClass();
        case ftDate:
            return TDateField::StaticClass();
        case ftTime:
            return TTimeField::StaticClass();
        case ftDateTime:
            return TDateTimeField::StaticClass();
        case ftTimeStamp:
            return TSQLTimeStampField::StaticClass();
        case ftBytes:
            return TBytesField::StaticClass();
        case ftVarBytes:
            return TVarBytesField::StaticClass();
        case ftBlob:
        case ftOraBlob:
        case ftTypedBinary:
        case ftParadoxOle:
        case ftDBaseOle:
            return TBlobField::StaticClass();
        case ftGraphic:
            return TGraphicField::StaticClass();
        case ftMemo:
        case ftFmtMemo:
        case ftOraClob:
            return TMemoField::StaticClass();
        case ftWideMemo:
            return TWideMemoField::StaticClass();
        case ftVariant:
            return TVariantField::StaticClass();
        case ftInterface:
            return TInterfaceField::StaticClass();
        case ftADT:
            return TADTField::StaticClass();
        case ftArray:
            return TArrayField::StaticClass();
        case ftDataSet:
            return TDataSetField::StaticClass();
        case ftReference:
            return TReferenceField::StaticClass();
        default:
            return nullptr;
    }
}

// Read lock-free on every field creation; written rarely (start-up, tests).
class TFieldClassTable {
public:
    // The entries have to be filled before the first read, so the table is not handed out with
    // unset pointers.
    TFieldClassTable() { Reset(); }
    TFieldClass Get(TFieldType Type) const {
        // Pairs with the release store in Set: a thread that sees a new class pointer also sees
        // what was written before it was stored. The type is used as an index without a check, so
        // callers go through ValidFieldType first.
        return FItems[static_cast<std::size_t>(Type)].load(std::memory_order_acquire);
    }
    void Set(TFieldType Type, TFieldClass Class) {
        FItems[static_cast<std::size_t>(Type)].store(Class, std::memory_order_release);
    }
    // Entries are replaced one at a time, so a thread that reads meanwhile can find some already
    // reset and others not.
    void Reset() {
        for (int I = 0; I < FieldTypeCount; ++I) {
            Set(static_cast<TFieldType>(I), BuiltInFieldClass(static_cast<TFieldType>(I)));
        }
    }

private:
    std::array<std::atomic<TFieldClass>, FieldTypeCount> FItems;
};

TFieldClassTable& FieldClassTable() {
    // Built on first use, and the language makes that safe between threads. It also works when
    // static constructors of other source files ask for a class before main.
    static TFieldClassTable Table;
    return Table;
}

// Guards the table index against numbers cast to the enum that lie outside its range.
bool ValidFieldType(TFieldType Type) {
    return static_cast<int>(Type) >= 0 && static_cast<int>(Type) < FieldTypeCount;
}

}  // namespace

namespace rtl {

// Returns null for an unknown type as well as for one without a class, so callers need a single
// test.
TFieldClass DefaultFieldClass(TFieldType Type) {
    return ValidFieldType(Type) ? FieldClassTable().Get(Type) : nullptr;
}

// Makes new fields of this type use another class; fields that already exist are not touched. A
// null Class is allowed and leaves the type without a class until it is set again or the table is
// reset.
void SetDefaultFieldClass(TFieldType Type, TFieldClass Class) {
    if (!ValidFieldType(Type)) {
        throw EInvalidArgument(QStringLiteral("Tipo de campo inválido: %1").arg(static_cast<int>(Type)));
    }
    // Checked before the store, because users of the table count on getting a TField descendant.
    if (Class != nullptr && !Class->InheritsFrom(TField::StaticClass())) {
        throw EInvalidArgument(QStringLiteral("A classe %1 não descende de TField").arg(Class->ClassName()));
    }
    FieldClassTable().Set(Type, Class);
}

void ResetDefaultFieldClasses() {
    FieldClassTable().Reset();
}

// Registers the concrete classes; the shared bases such as TNumericField, TBinaryField and
// TObjectField are left out. The list covers each class that BuiltInFieldClass can return, so a
// class added there belongs here too.
void RegisterFieldClasses() {
    RegisterClasses(
        {TStringField::StaticClass(),       TWideStringField::StaticClass(), TGuidField::StaticClass(),
         TSmallintField::StaticClass(),     TIntegerField::StaticClass(),    TWordField::StaticClass(),
         TShortintField::StaticClass(),     TByteField::StaticClass(),       TAutoIncField::StaticClass(),
         TLargeintField::StaticClass(),     TLongWordField::StaticClass(),   TFloatField::StaticClass(),
         TCurrencyField::StaticClass(),     TSingleField::StaticClass(),     TExtendedField::StaticClass(),
         TBCDField::StaticClass(),          TFMTBCDField::StaticClass(),     TBooleanField::StaticClass(),
         TDateTimeField::StaticClass(),     TDateField::StaticClass(),       TTimeField::StaticClass(),
         TSQLTimeStampField::StaticClass(), TBytesField::StaticClass(),      TVarBytesField::StaticClass(),
         TBlobField::StaticClass(),         TGraphicField::StaticClass(),    TMemoField::StaticClass(),
         TWideMemoField::StaticClass(),     TVariantField::StaticClass(),    TInterfaceField::StaticClass(),
         TADTField::StaticClass(),          TArrayField::StaticClass(),      TDataSetField::StaticClass(),
         TReferenceField::StaticClass()});
}

}  // namespace rtl
