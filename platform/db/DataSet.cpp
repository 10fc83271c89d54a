/*
 * Implements a dataset that keeps a cursor over records supplied through the Internal* calls and
 * gives its fields their values from the record that the current state selects. Opening settles
 * the field definitions, binds the fields to slots, prepares the filter and then opens the cursor.
 * A move sets the position, recalculates the calculated slots and then tells the data sources.
 * Edits go to a separate buffer, which Post hands to InternalPost. Filtering and calculation reuse
 * the same field objects by pointing the active record elsewhere for a while, under a temporary
 * state that keeps the controls quiet. The current record's id is kept beside its index, so Resync
 * can find the record again after rows have shifted.
 */
#include "platform/db/DataSet.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>

#include "platform/classes/StringList.h"
#include "platform/db/DataSource.h"
#include "platform/db/FilterExpr.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Variant.h"

using namespace rtl::dbmsg;

namespace {

// What a field reads when there is no value.
const QVariant NoValue;

// The family a field type belongs to when a field is checked against its definition.
TFieldType BaseFieldType(TFieldType Type) {
    // Types not listed, such as ftLargeint and ftBCD, are families of their own, so an ftInteger
    // field does not bind to an ftLargeint column.
    switch (Type) {
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftAutoInc:
        case ftShortint:
        case ftByte:
        case ftLongWord:
            return ftInteger;
        case ftFloat:
        case ftCurrency:
        case ftExtended:
        case ftSingle:
            return ftFloat;
        case ftDate:
        case ftTime:
        case ftDateTime:
            return ftDateTime;
        case ftTimeStamp:
        case ftOraTimeStamp:
            return ftTimeStamp;
        case ftString:
        case ftFixedChar:
        case ftWideString:
        case ftGuid:
        case ftFixedWideChar:
            return ftString;
        case ftBlob:
        case ftMemo:
        case ftGraphic:
        case ftFmtMemo:
        case ftParadoxOle:
        case ftDBaseOle:
        case ftTypedBinary:
        case ftOraBlob:
        case ftOraClob:
        case ftWideMemo:
            return ftBlob;
        case ftInterface:
        case ftIDispatch:
            return ftInterface;
        default:
            return Type;
    }
}

// Decides which Locate keys compare as text. Memo types count here, although BaseFieldType puts
// them with the blobs.
bool IsTextType(TFieldType Type) {
    switch (Type) {
        case ftString:
        case ftFixedChar:
        case ftWideString:
        case ftGuid:
        case ftFixedWideChar:
        case ftMemo:
        case ftFmtMemo:
        case ftWideMemo:
            return true;
        default:
            return false;
    }
}

// Wider than one family of BaseFieldType: integers, floats and ftBCD go together because Locate
// compares them all as double. A type left out is compared through VarCompareValue instead.
bool IsNumberType(TFieldType Type) {
    switch (Type) {
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftAutoInc:
        case ftShortint:
        case ftByte:
        case ftLongWord:
        case ftLargeint:
        case ftFloat:
        case ftCurrency:
        case ftExtended:
        case ftSingle:
        case ftBCD:
            return true;
        default:
            return false;
    }
}

// An invalid variant is a slot that was not set, a null one holds an explicit null; both count as
// no value.
bool IsNullValue(const QVariant& V) {
    return !V.isValid() || rtl::VarIsNull(V);
}

// One key of Locate, converted once for the comparisons.
struct TLocateKey {
    // kNull matches records without a value. kNever marks a key that cannot be turned into a
    // number for a number field: no record can match it, so InternalLocate gives up before reading
    // rows.
    enum TKind { kNull, kText, kNumber, kOther, kNever };
    TField* Field = nullptr;
    TKind Kind = kOther;
    QString Text;
    double Number = 0;
    // The value as it was given, used as it stands for kOther; Text and Number hold the converted
    // forms for the other kinds.
    QVariant Value;
};

// Reads the three plain number types straight from the variant's storage and leaves the rest to
// VarToDouble. A value that does not convert gives false instead of an exception, so one odd
// record does not stop a search.
bool StoredNumber(const QVariant& V, double& Result) {
    // The cast in each case relies on userType naming exactly the type that constData points to.
    switch (V.userType()) {
        case QMetaType::Int:
            Result = *static_cast<const int*>(V.constData());
            return true;
        case QMetaType::LongLong:
            Result = static_cast<double>(*static_cast<const qlonglong*>(V.constData()));
            return true;
        case QMetaType::Double:
            Result = *static_cast<const double*>(V.constData());
            return true;
        default:
            try {
                Result = rtl::VarToDouble(V);
                return true;
            } catch (const Exception&) {
                return false;
            }
    }
}

// A null key matches null values and nothing else, and a null value matches no other key. That is
// settled first, so the comparisons below deal with real values on both sides.
bool KeyMatches(const TLocateKey& Key, const QVariant& V, TLocateOptions Options) {
    if (Key.Kind == TLocateKey::kNull) {
        return IsNullValue(V);
    }
    if (Key.Kind == TLocateKey::kNever || IsNullValue(V)) {
        return false;
    }
    switch (Key.Kind) {
        case TLocateKey::kText: {
            const Qt::CaseSensitivity Cs =
                Options.Contains(loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
            QString Converted;
            // S points either into the variant, which saves a copy while many rows are scanned, or
            // at Converted, which therefore has to live as long as S does.
            const QString* S;
            if (V.userType() == QMetaType::QString) {
                S = static_cast<const QString*>(V.constData());
            } else {
                Converted = rtl::VarToStr(V);
                S = &Converted;
            }
            // With loPartialKey the key "Sil" finds "Silva"; without it the whole text has to be
            // equal.
            if (Options.Contains(loPartialKey)) {
                return S->startsWith(Key.Text, Cs);
            }
            return S->compare(Key.Text, Cs) == 0;
        }
        case TLocateKey::kNumber: {
            double D = 0;
            return StoredNumber(V, D) && D == Key.Number;
        }
        default:
            // Values that cannot be compared count as different, so the search goes on with the
            // next record.
            try {
                return rtl::VarCompareValue(V, Key.Value) == vrEqual;
            } catch (const Exception&) {
                return false;
            }
    }
}

// Makes one key for each field, by position. Surplus values are ignored, and a field without a
// value gets a null key: two fields and the single value 5 look for a record whose second field is
// null.
std::vector<TLocateKey> PrepareKeys(const std::vector<TField*>& Fields, const QVariantList& Values) {
    std::vector<TLocateKey> Keys(Fields.size());
    for (size_t I = 0; I < Fields.size(); ++I) {
        TLocateKey& K = Keys[I];
        K.Field = Fields[I];
        K.Value = I < static_cast<size_t>(Values.size()) ? Values[static_cast<qsizetype>(I)] : QVariant();
        const TFieldType Type = K.Field->DataType();
        if (IsNullValue(K.Value)) {
            // Null is tested before the type, since a null key needs no conversion whatever field
            // it belongs to.
            K.Kind = TLocateKey::kNull;
        } else if (IsTextType(Type)) {
            K.Kind = TLocateKey::kText;
            K.Text = rtl::VarToStr(K.Value);
        } else if (IsNumberType(Type)) {
            K.Kind = StoredNumber(K.Value, K.Number) ? TLocateKey::kNumber : TLocateKey::kNever;
        } else {
            K.Kind = TLocateKey::kOther;
        }
    }
    return Keys;
}

// The values a filter expression reads: its bound fields on the dataset's active record.
class TBoundFieldValues final : public TFilterValueSource {
public:
    // Keeps references only, so the dataset and the field list must outlive the object;
    // RecordAccepted makes it for a single Evaluate call.
    TBoundFieldValues(const TDataSet& DataSet, const std::vector<TField*>& Fields)
        : FDataSet(DataSet), FFields(Fields) {}
    // Index is a position in the expression's FieldNames. BindFilterFields builds the field list
    // in that same order, which is what makes the plain index valid.
    QVariant FieldValue(int Index) const override {
        return FDataSet.GetFieldValue(FFields[static_cast<size_t>(Index)]);
    }

private:
    const TDataSet& FDataSet;
    const std::vector<TField*>& FFields;
};

}  // namespace

// --- TFieldDef ------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TFieldDef) {
    // Required has no entry of its own, because SetRequired keeps it as faRequired inside
    // Attributes.
    P.String("Name", &TFieldDef::Name, &TFieldDef::SetName);
    P.Set("Attributes", &TFieldDef::Attributes, &TFieldDef::SetAttributes).Default(TFieldAttributes{});
    P.Enum("DataType", &TFieldDef::DataType, &TFieldDef::SetDataType).Default(ftUnknown);
    P.Integer("Precision", &TFieldDef::Precision, &TFieldDef::SetPrecision).Default(0);
    P.Integer("Size", &TFieldDef::Size, &TFieldDef::SetSize).Default(0);
}

TFieldDef::TFieldDef(TCollection* ACollection) : TCollectionItem(ACollection) {}

// Keeps names unique within the owning TFieldDefs, regardless of case. An empty name skips the
// test, so several definitions may be unnamed at once, and a definition outside such a collection
// takes any name.
void TFieldDef::SetName(const QString& Value) {
    if (Value == FName) {
        return;
    }
    if (const auto* Defs = dynamic_cast<const TFieldDefs*>(Collection());
        Defs != nullptr && !Value.isEmpty()) {
        const Integer Found = Defs->IndexOf(Value);
        // The search can find this very definition when just the case changes, as from "nome" to
        // "NOME"; that is not a duplicate.
        if (Found >= 0 && Defs->Items(Found) != this) {
            rtl::DatabaseErrorFmt(SDuplicateFieldName, {Value}, Defs->DataSet());
        }
    }
    FName = Value;
}

void TFieldDef::SetDataType(TFieldType Value) {
    FDataType = Value;
}

void TFieldDef::SetRequired(bool Value) {
    if (Value) {
        FAttributes.Include(faRequired);
    } else {
        FAttributes.Exclude(faRequired);
    }
}

// A number set explicitly wins; otherwise the place in the collection counts from 1, so the first
// definition gives 1.
Integer TFieldDef::FieldNo() const {
    return FFieldNo > 0 ? FFieldNo : Index() + 1;
}

TFieldClass TFieldDef::FieldClass() const {
    return rtl::DefaultFieldClass(FDataType);
}

// Builds the field under a unique_ptr, so a setter that raises destroys the half-made object.
// Joining the dataset comes last, when the field is fully set up. A type without a field class
// raises SFieldUnsupportedType.
TField* TFieldDef::CreateField(TComponent* Owner, const QString& FieldName) {
    const TFieldClass Class = FieldClass();
    if (Class == nullptr) {
        rtl::DatabaseError(SFieldUnsupportedType);
    }
    std::unique_ptr<TObject> Object(Class->CreateInstance(Owner));
    auto* Field = dynamic_cast<TField*>(Object.get());
    if (Field == nullptr) {
        rtl::DatabaseError(SFieldUnsupportedType);
    }
    // A size of 0 means that none was given, and the size the field class starts with stays.
    if (FSize > 0) {
        Field->SetSize(FSize);
    }
    Field->SetFieldName(FieldName.isEmpty() ? FName : FieldName);
    Field->SetRequired(Required());
    Field->SetReadOnly(FAttributes.Contains(faReadonly));
    // Precision matters to the two decimal classes alone; other fields ignore it.
    if (FPrecision > 0) {
        if (auto* Bcd = dynamic_cast<TBCDField*>(Field)) {
            Bcd->SetPrecision(FPrecision);
        } else if (auto* FmtBcd = dynamic_cast<TFMTBCDField*>(Field)) {
            FmtBcd->SetPrecision(FPrecision);
        }
    }
    if (FAttributes.Contains(faFixed)) {
        if (auto* Str = dynamic_cast<TStringField*>(Field)) {
            Str->SetFixedChar(true);
        }
    }
    if (FInternalCalcField) {
        Field->SetFieldKind(fkInternalCalc);
    }
    // A definition without a collection or a dataset still yields a field, just one that belongs
    // to no dataset yet.
    if (const auto* Defs = dynamic_cast<const TFieldDefs*>(Collection());
        Defs != nullptr && Defs->DataSet()) {
        Field->SetDataSet(Defs->DataSet());
    }
    // The unique_ptr lets go only here, after the last step that could raise.
    Object.release();
    return Field;
}

// The name goes first and through SetName, so a duplicate is refused before anything else has
// changed. FFieldNo is not copied: the definition keeps its own numbering.
void TFieldDef::Assign(TPersistent* Source) {
    if (auto* Def = dynamic_cast<TFieldDef*>(Source)) {
        SetName(Def->FName);
        FDataType = Def->FDataType;
        FSize = Def->FSize;
        FPrecision = Def->FPrecision;
        FAttributes = Def->FAttributes;
        FInternalCalcField = Def->FInternalCalcField;
        return;
    }
    inherited::Assign(Source);
}

// --- TFieldDefs -----------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TFieldDefs) {}

// The collection is told to make TFieldDef items, which is what the static casts in Items and
// AddFieldDef rest on.
TFieldDefs::TFieldDefs(TDataSet* ADataSet)
    : TOwnedCollection(ADataSet, TFieldDef::StaticClass()), FDataSet(ADataSet) {}

TFieldDef* TFieldDefs::Items(Integer Index) const {
    return static_cast<TFieldDef*>(TCollection::Items(Index));
}

TFieldDef* TFieldDefs::AddFieldDef() {
    return static_cast<TFieldDef*>(TCollection::Add());
}

TFieldDef* TFieldDefs::Add(const QString& Name, TFieldType DataType, Integer Size, bool Required) {
    // Tested before the item is made, so a refused name leaves no empty definition behind in the
    // collection.
    if (IndexOf(Name) >= 0) {
        rtl::DatabaseErrorFmt(SDuplicateFieldName, {Name}, FDataSet);
    }
    TFieldDef* Def = AddFieldDef();
    Def->SetName(Name);
    Def->SetDataType(DataType);
    Def->SetSize(Size);
    Def->SetRequired(Required);
    return Def;
}

// Searches one by one without regard to case and gives -1 when nothing fits; Find raises in that
// case.
Integer TFieldDefs::IndexOf(const QString& Name) const {
    const Integer N = Count();
    for (Integer I = 0; I < N; ++I) {
        if (Items(I)->Name().compare(Name, Qt::CaseInsensitive) == 0) {
            return I;
        }
    }
    return -1;
}

TFieldDef* TFieldDefs::Find(const QString& Name) const {
    const Integer I = IndexOf(Name);
    if (I < 0) {
        rtl::DatabaseErrorFmt(SFieldDefNotFound, {Name}, FDataSet);
    }
    return Items(I);
}

void TFieldDefs::Update() {
    // FUpdated is set after InitFieldDefs has returned, so an attempt that raises is made again at
    // the next call.
    if (!FUpdated && FDataSet != nullptr) {
        FDataSet->InitFieldDefs();
        FUpdated = true;
    }
}

void TFieldDefs::GetItemNames(TStrings* List) const {
    List->BeginUpdate();
    List->Clear();
    for (Integer I = 0; I < Count(); ++I) {
        List->Add(Items(I)->Name());
    }
    List->EndUpdate();
}

// --- TDataSet: construction and published properties ----------------------------------------------

TARNEX_IMPLEMENT_CLASS(TDataSet) {
    P.Boolean("Active", &TDataSet::Active, &TDataSet::SetActive).Default(false);
    P.Boolean("AutoCalcFields", &TDataSet::AutoCalcFields, &TDataSet::SetAutoCalcFields).Default(true);
    P.String("Filter", &TDataSet::Filter, &TDataSet::SetFilter);
    P.Boolean("Filtered", &TDataSet::Filtered, &TDataSet::SetFiltered).Default(false);
    P.Set("FilterOptions", &TDataSet::FilterOptions, &TDataSet::SetFilterOptions).Default(TFilterOptions{});
    P.Event("BeforeOpen", &TDataSet::BeforeOpen);
    P.Event("AfterOpen", &TDataSet::AfterOpen);
    P.Event("BeforeClose", &TDataSet::BeforeClose);
    P.Event("AfterClose", &TDataSet::AfterClose);
    P.Event("BeforeInsert", &TDataSet::BeforeInsert);
    P.Event("AfterInsert", &TDataSet::AfterInsert);
    P.Event("BeforeEdit", &TDataSet::BeforeEdit);
    P.Event("AfterEdit", &TDataSet::AfterEdit);
    P.Event("BeforePost", &TDataSet::BeforePost);
    P.Event("AfterPost", &TDataSet::AfterPost);
    P.Event("BeforeCancel", &TDataSet::BeforeCancel);
    P.Event("AfterCancel", &TDataSet::AfterCancel);
    P.Event("BeforeDelete", &TDataSet::BeforeDelete);
    P.Event("AfterDelete", &TDataSet::AfterDelete);
    P.Event("BeforeScroll", &TDataSet::BeforeScroll);
    P.Event("AfterScroll", &TDataSet::AfterScroll);
    P.Event("BeforeRefresh", &TDataSet::BeforeRefresh);
    P.Event("AfterRefresh", &TDataSet::AfterRefresh);
    P.Event("OnCalcFields", &TDataSet::OnCalcFields);
    P.Event("OnDeleteError", &TDataSet::OnDeleteError);
    P.Event("OnEditError", &TDataSet::OnEditError);
    P.Event("OnFilterRecord", &TDataSet::OnFilterRecord);
    P.Event("OnNewRecord", &TDataSet::OnNewRecord);
    P.Event("OnPostError", &TDataSet::OnPostError);
}

TDataSet::TDataSet(TComponent* AOwner)
    : TComponent(AOwner),
      FFieldDefs(std::make_unique<TFieldDefs>(this)),
      FFields(std::make_unique<TFields>(this)) {}

TDataSet::~TDataSet() {
    // The derived part of the object is already destroyed here, so Internal* calls would no longer
    // reach its overrides. CloseForDestroy is the way to close while they still do.
    Destroying();
    if (Active()) {
        // The record interface is gone: leave without calling it.
        DropEditBuffer();
        FKeyBuffer = nullptr;
        FActiveRecord = nullptr;
        FActiveCalc = nullptr;
        // A negative index makes SetCurrent skip InternalRecordId, so this stays clear of the
        // record interface.
        SetCurrent(-1);
        FState = dsInactive;
        DataEvent(deUpdateState, dsInactive);
        TDataSet::BindFields(false);
    }
    // Iterates over a copy, so the loop holds even if a source takes itself off the list through
    // RemoveDataSource.
    const std::vector<TDataSource*> Sources = FDataSources;
    for (TDataSource* Source : Sources) {
        Source->SetDataSet(nullptr);
    }
    FDataSources.clear();
    FFilterFields.clear();
    FFields->Clear();
    DestroyComponents();
}

void TDataSet::Loaded() {
    inherited::Loaded();
    // Opens what SetActive put off during reading, after the inherited part has loaded. The flag
    // is cleared first, so an open that fails is not tried again by a later call.
    if (FStreamedActive) {
        FStreamedActive = false;
        SetActive(true);
    }
}

// --- Opening and closing --------------------------------------------------------------------------

void TDataSet::SetActive(bool Value) {
    // While the component is being read, its fields and other properties may still be on their
    // way, so the wish to open is just noted for Loaded.
    if (ComponentState().Contains(csReading)) {
        FStreamedActive = Value;
        return;
    }
    if (Active() == Value) {
        return;
    }
    if (Value) {
        // Called outside the try block: a handler that raises here leaves the dataset closed, with
        // nothing to undo.
        DoBeforeOpen();
        try {
            // While this is set, BindFields of another dataset does not open this one for its
            // lookup fields, so two datasets that look into each other do not open in circles.
            FOpening = true;
            OpenCursor(false);
            FOpening = false;
            // Starts on the first record with FBof set; FEof is set as well only when there is no
            // record. Position and calculated values are ready before dsBrowse is announced, so
            // whoever reacts to it reads a complete record.
            const bool Any = FetchTo(0);
            SetCurrent(Any ? 0 : -1);
            FBof = true;
            FEof = !Any;
            CalculateCurrent();
            SetState(dsBrowse);
        } catch (...) {
            FOpening = false;
            // The state is taken back before the cursor is closed. An error from CloseCursor is
            // swallowed so that the caller gets the one that made the opening fail.
            if (FState != dsInactive) {
                SetState(dsInactive);
            }
            try {
                CloseCursor();
            } catch (...) {
            }
            throw;
        }
        DataEvent(deDataSetChange, 0);
        DoAfterOpen();
        // AfterScroll needs a record to have been reached, so it does not fire for an empty
        // dataset.
        if (!IsEmpty()) {
            DoAfterScroll();
        }
    } else {
        // A dataset that is being destroyed, as in CloseForDestroy, fires no close events.
        const bool Events = !ComponentState().Contains(csDestroying);
        if (Events) {
            DoBeforeClose();
        }
        // An edit in progress is dropped, as the platform does on Close.
        DropEditBuffer();
        FKeyBuffer = nullptr;
        FActiveRecord = nullptr;
        SetCurrent(-1);
        // Announced before CloseCursor, so the controls already treat the dataset as closed when
        // its records go.
        SetState(dsInactive);
        CloseCursor();
        if (Events) {
            DoAfterClose();
        }
    }
}

void TDataSet::SetUniDirectional(bool Value) {
    CheckInactive();
    FUniDirectional = Value;
}

// Guards the moves that may go backward: SetRecNo to an earlier row, First from beyond the first
// row and MoveBy with a negative distance.
void TDataSet::CheckBiDirectional() const {
    if (FUniDirectional) {
        rtl::DatabaseError(SDataSetUnidirectional, this);
    }
}

// Closes by the ordinary path, InternalClose included, which the destructor leaves out. It has to
// run while the derived object is still whole.
void TDataSet::CloseForDestroy() {
    Destroying();
    SetActive(false);
}

void TDataSet::InitFieldDefs() {
    // The definitions are read again when dePropertyChange has marked them as outdated or when
    // there are none.
    if (!FFieldDefs->Updated() || FFieldDefs->Count() == 0) {
        InternalInitFieldDefs();
        FFieldDefs->SetUpdated(true);
    }
}

// With InfoQuery it reads the definitions and stops there. Otherwise the order matters: fields are
// made from definitions, binding needs both, and the filter takes its types from the fields. All
// of it precedes InternalOpen, so records can be tested from the first one on.
void TDataSet::OpenCursor(bool InfoQuery) {
    if (InfoQuery) {
        InternalInitFieldDefs();
        return;
    }
    InitFieldDefs();
    // Notes that the fields come from the definitions. CloseCursor removes such fields again and
    // GetChildren leaves them out, while fields that were there before stay.
    FDefaultFields = FieldCount() == 0;
    if (FDefaultFields) {
        CreateFields();
    }
    BindFields(true);
    if (FFiltered) {
        PrepareFilter();
        BindFilterFields();
    }
    InternalOpen();
}

void TDataSet::CloseCursor() {
    auto Cleanup = [this] {
        BindFields(false);
        if (FDefaultFields) {
            FDefaultFields = false;
            FFields->Clear();
        }
        FFilterFields.clear();
        FCalcValues.clear();
        FCalcCount = 0;
        FCurrent = -1;
        FCurrentId = -1;
        // A closed dataset reports both ends at once, like an empty one.
        FBof = true;
        FEof = true;
    };
    // The dataset's own cleanup runs whether or not InternalClose raises; the error is passed on
    // afterwards.
    try {
        InternalClose();
    } catch (...) {
        Cleanup();
        throw;
    }
    Cleanup();
}

void TDataSet::CreateFields() {
    const Integer N = FFieldDefs->Count();
    for (Integer I = 0; I < N; ++I) {
        TFieldDef* Def = FFieldDefs->Items(I);
        // Definitions of unknown type and hidden columns get no field, yet they keep their slot,
        // because slots are definition indexes.
        if (Def->DataType() != ftUnknown && !Def->Attributes().Contains(faHiddenCol)) {
            Def->CreateField(this);
        }
    }
}

// Gives each field its place. A field found in the definitions gets FFieldNo above 0 and the
// definition's index as its slot in the record; the others keep FFieldNo 0 and count through the
// calculated values. With definitions ID and NOME and a calculated TOTAL, ID has number 1 and slot
// 0, NOME 2 and 1, TOTAL 0 and calculated slot 0. FFieldNo is thus what tells the two arrays
// apart.
void TDataSet::BindFields(bool Binding) {
    FCalcCount = 0;
    // Unbinds everything first, which is the whole job when Binding is false.
    for (TField* Field : *FFields) {
        Field->FFieldNo = 0;
        Field->FSlot = -1;
    }
    if (Binding) {
        for (TField* Field : *FFields) {
            const TFieldKind Kind = Field->FieldKind();
            if (Kind == fkData || Kind == fkInternalCalc) {
                const Integer Index = FFieldDefs->IndexOf(Field->FieldName());
                if (Index >= 0) {
                    TFieldDef* Def = FFieldDefs->Items(Index);
                    CheckFieldCompatibility(Field, Def);
                    // The number and the slot can differ: a definition may carry a number of its
                    // own, while the slot has to be its index.
                    Field->FFieldNo = Def->FieldNo() > 0 ? Def->FieldNo() : Index + 1;
                    Field->FSlot = Index;
                    continue;
                }
                // A data field must have a definition. An fkInternalCalc field without one falls
                // through and gets a calculated slot.
                if (Kind == fkData) {
                    rtl::DatabaseErrorFmt(SFieldNotFound, {Field->FieldName()}, this);
                }
            } else if (Kind == fkLookup) {
                TDataSet* LookupSet = Field->LookupDataSet();
                if (LookupSet == nullptr || Field->KeyFields().isEmpty() ||
                    Field->LookupKeyFields().isEmpty() || Field->LookupResultField().isEmpty()) {
                    rtl::DatabaseErrorFmt(SLookupInfoError, {Field->DisplayName()});
                }
                // The list is thrown away; the call is made because it raises when a key field
                // does not exist.
                FieldList(Field->KeyFields());
                // The lookup dataset has to be open for its fields to be checked. This dataset
                // itself, or one that is just opening, is passed over to avoid opening it a second
                // time.
                if (LookupSet != this && !LookupSet->FOpening) {
                    LookupSet->Open();
                    LookupSet->FieldList(Field->LookupKeyFields());
                    // Several result fields ("NOME;UF") give the field an array of their values.
                    LookupSet->FieldList(Field->LookupResultField());
                }
            }
            Field->FSlot = FCalcCount++;
        }
    }
    // Sized once the count is known; the values stay null until CalculateCurrent runs.
    FCalcValues.assign(static_cast<size_t>(FCalcCount), QVariant());
}

// The types need to share a family, not to be equal: an ftSmallint field binds to an ftInteger
// column.
void TDataSet::CheckFieldCompatibility(TField* Field, TFieldDef* FieldDef) {
    if (BaseFieldType(Field->DataType()) != BaseFieldType(FieldDef->DataType())) {
        rtl::DatabaseErrorFmt(SFieldTypeMismatch,
                              {Field->DisplayName(), rtl::FieldTypeDisplayName(Field->DataType()),
                               rtl::FieldTypeDisplayName(FieldDef->DataType())},
                              this);
    }
    // Size is compared just for the types listed, and only when the definition states one.
    switch (Field->DataType()) {
        case ftBytes:
        case ftVarBytes:
        case ftBCD:
        case ftReference:
            if (FieldDef->Size() > 0 && Field->Size() != FieldDef->Size()) {
                rtl::DatabaseErrorFmt(SFieldSizeMismatch,
                                      {Field->DisplayName(), Field->Size(), FieldDef->Size()}, this);
            }
            break;
        default:
            break;
    }
}

// --- State ----------------------------------------------------------------------------------------

void TDataSet::SetState(TDataSetState Value) {
    if (FState != Value) {
        FState = Value;
        // Each change of state starts unmodified, so a fresh edit that nobody touches is cancelled
        // rather than posted by CheckBrowseMode.
        FModified = false;
        DataEvent(deUpdateState, Value);
    }
}

// Switches the state without an event and raises FDisableCount, so DataEvent stays quiet
// meanwhile. It must be paired with RestoreState, which the callers do in a destructor so that
// exceptions are covered too.
TDataSetState TDataSet::SetTempState(TDataSetState Value) {
    const TDataSetState Old = FState;
    FState = Value;
    ++FDisableCount;
    return Old;
}

void TDataSet::RestoreState(TDataSetState Value) {
    FState = Value;
    --FDisableCount;
}

void TDataSet::CheckActive() const {
    if (FState == dsInactive) {
        rtl::DatabaseError(SDataSetClosed, this);
    }
}

void TDataSet::CheckInactive() const {
    if (FState != dsInactive) {
        rtl::DatabaseError(SDataSetOpen, this);
    }
}

void TDataSet::CheckCanModify() const {
    if (!CanModify()) {
        rtl::DatabaseError(SDataSetReadOnly, this);
    }
}

Integer TDataSet::SlotCount() const {
    return FFieldDefs->Count();
}

void TDataSet::SetKeyBuffer(TRecordValues* Buffer) {
    // A buffer starts dsSetKey, after a pending edit has been settled; null ends it. Only the
    // pointer is kept, so the buffer must live until then. It needs SlotCount entries, because
    // SetFieldValue indexes it directly. FActiveRecord points to it as well, so fields read back
    // the key values.
    if (Buffer != nullptr) {
        CheckBrowseMode();
        FKeyBuffer = Buffer;
        FActiveRecord = Buffer;
        SetState(dsSetKey);
    } else if (FState == dsSetKey) {
        FKeyBuffer = nullptr;
        FActiveRecord = nullptr;
        SetState(dsBrowse);
    }
}

// --- Position -------------------------------------------------------------------------------------

void TDataSet::SetCurrent(Integer Index) {
    FCurrent = Index;
    // The id is remembered with the index because rows inserted or removed shift the index. FBof,
    // FEof and the calculated values are left to the caller.
    FCurrentId = Index >= 0 ? InternalRecordId(Index) : -1;
}

// Makes sure that row Index is loaded, fetching until the count passes it. If rows came 50 at a
// time, row 120 would take three fetches from empty: 50, 100, 150.
bool TDataSet::FetchTo(Integer Index) const {
    if (Index < 0) {
        return false;
    }
    // Fetching changes the loaded rows, yet const callers such as IsEmpty depend on it, hence the
    // cast.
    auto* Self = const_cast<TDataSet*>(this);
    while (Index >= InternalRecordCount()) {
        if (!Self->InternalFetchMore()) {
            // The count is asked once more, since the call that reports no more rows may itself
            // have brought some.
            return Index < InternalRecordCount();
        }
    }
    return true;
}

void TDataSet::FetchAll() const {
    auto* Self = const_cast<TDataSet*>(this);
    while (Self->InternalFetchMore()) {
    }
}

// The edit buffer goes before the stored record, so calculated fields follow what is being typed.
// Null means that there is no record.
const TRecordValues* TDataSet::CurrentRecord() const {
    if (FEditing) {
        return &FEditValues;
    }
    if (FCurrent >= 0) {
        return &InternalGetRecord(FCurrent);
    }
    return nullptr;
}

bool TDataSet::IsEmpty() const {
    if (FState == dsInactive) {
        return true;
    }
    // A record being inserted counts, even if nothing is stored yet. Otherwise the first row may
    // have to be fetched to know.
    if (FState == dsInsert) {
        return false;
    }
    return !FetchTo(0);
}

Integer TDataSet::InsertPosition() const {
    if (FState != dsInsert) {
        return -1;
    }
    // Clamped, as the number of rows can have changed since the insert began.
    return std::clamp(FInsertIndex, Integer(0), InternalRecordCount());
}

Integer TDataSet::RecNo() const {
    // Counts from 1; -1 stands for closed, inserting or no record.
    if (FState == dsInactive || FState == dsInsert || FCurrent < 0) {
        return -1;
    }
    return FCurrent + 1;
}

void TDataSet::SetRecNo(Integer Value) {
    CheckBrowseMode();
    if (Value == RecNo()) {
        return;
    }
    // Values out of range go to the nearest end: with ten rows, 0 leads to index 0 and 99 to index
    // 9.
    Integer Index = Value < 1 ? 0 : Value - 1;
    if (Index < FCurrent) {
        CheckBiDirectional();
    }
    if (!FetchTo(Index)) {
        Index = InternalRecordCount() - 1;
    }
    if (Index < 0 || Index == FCurrent) {
        return;
    }
    DoBeforeScroll();
    SetCurrent(Index);
    // Landing on the first row does not set FBof; a MoveBy that tries to go beyond it does.
    FBof = false;
    FEof = false;
    CalculateCurrent();
    DataEvent(deDataSetChange, 0);
    DoAfterScroll();
}

Integer TDataSet::RecordCount() const {
    CheckActive();
    // The number is known once the last row has arrived, so on a large result this loads
    // everything.
    FetchAll();
    return InternalRecordCount();
}

void TDataSet::First() {
    CheckBrowseMode();
    // A one-way dataset may still call First while it has not left the first row.
    if (FCurrent > 0) {
        CheckBiDirectional();
    }
    DoBeforeScroll();
    const bool Any = FetchTo(0);
    SetCurrent(Any ? 0 : -1);
    FBof = true;
    FEof = !Any;
    CalculateCurrent();
    DataEvent(deDataSetChange, 0);
    DoAfterScroll();
}

void TDataSet::Last() {
    CheckBrowseMode();
    DoBeforeScroll();
    FetchAll();
    // Without rows this gives -1, which SetCurrent takes as no record.
    SetCurrent(InternalRecordCount() - 1);
    FBof = false;
    FEof = true;
    CalculateCurrent();
    DataEvent(deDataSetChange, 0);
    DoAfterScroll();
}

// Returns the distance really moved. On index 8 of ten rows, MoveBy(5) aims at 13, stops at 9,
// sets FEof and returns 1; a further MoveBy(1) finds FEof set and returns 0.
Integer TDataSet::MoveBy(Integer Distance) {
    CheckBrowseMode();
    if (Distance < 0) {
        CheckBiDirectional();
    }
    Integer Result = 0;
    DoBeforeScroll();
    if ((Distance > 0 && !FEof) || (Distance < 0 && !FBof)) {
        FBof = false;
        FEof = false;
        // Computed in 64 bits, because the index plus a large Distance can exceed Integer.
        Int64 Target = Int64(FCurrent) + Distance;
        if (Distance > 0) {
            const Integer Wanted = Target > std::numeric_limits<Integer>::max()
                                       ? std::numeric_limits<Integer>::max()
                                       : Integer(Target);
            if (!FetchTo(Wanted)) {
                Target = InternalRecordCount() - 1;
                FEof = true;
            }
        } else if (Target < 0) {
            // A move beyond the start stops at the first row and sets FBof; merely reaching that
            // row does not.
            Target = InternalRecordCount() > 0 ? 0 : -1;
            FBof = true;
        }
        // A forward move must not end before where it began, which could otherwise happen if there
        // are fewer rows than the index assumes.
        if (Target < FCurrent && Distance > 0) {
            Target = FCurrent;
        }
        Result = Integer(Target - FCurrent);
        if (Result != 0) {
            SetCurrent(Integer(Target));
            CalculateCurrent();
        }
        // Sent even for a distance of 0, since FBof or FEof may have changed.
        DataEvent(deDataSetScroll, Result);
    }
    DoAfterScroll();
    return Result;
}

// Finds the current record again after rows have changed, and refreshes the controls. It fires no
// scroll events; callers that need them do so themselves.
void TDataSet::Resync() {
    if (FState == dsInactive) {
        return;
    }
    const Integer Count = FetchTo(0) ? InternalRecordCount() : 0;
    Integer Index = -1;
    if (FCurrentId >= 0) {
        // The record is mostly where it was, so that is tried before the search by id.
        if (FCurrent >= 0 && FCurrent < Count && InternalRecordId(FCurrent) == FCurrentId) {
            Index = FCurrent;
        } else {
            Index = InternalIndexOfId(FCurrentId);
        }
    }
    if (Index < 0) {
        // The record is gone: the row now at its index is taken, or the last one. After deleting
        // row 2 of five, the former row 3 is current; after deleting row 4, it is row 3.
        Index = FCurrent >= Count ? Count - 1 : FCurrent;
        if (Index < 0 && Count > 0) {
            Index = 0;
        }
    }
    SetCurrent(Index);
    // With a record at hand both end flags are cleared, even if the cursor stood at an end before.
    FBof = Index < 0;
    FEof = Index < 0;
    CalculateCurrent();
    DataEvent(deDataSetChange, 0);
}

// --- Editing --------------------------------------------------------------------------------------

template <class Op>
void TDataSet::CheckOperation(Op&& Operation, const TDataSetErrorEvent& ErrorEvent) {
    // Repeats the operation until it succeeds or the error event ends it: daFail passes the error
    // on, daAbort raises the abort exception, and another action tries again. Exceptions other
    // than EDatabaseError leave at once.
    for (;;) {
        try {
            Operation();
            return;
        } catch (EDatabaseError& E) {
            // Starting from daFail means that without a handler the error goes to the caller.
            TDataAction Action = daFail;
            if (ErrorEvent) {
                ErrorEvent(this, &E, Action);
            }
            if (Action == daFail) {
                throw;
            }
            if (Action == daAbort) {
                rtl::Abort();
            }
        }
    }
}

// Leaves the state as it is, so callers follow it with SetState. FInsertIndex at -1 is also how
// GetDataSlot and FetchedValue know that no new record is involved.
void TDataSet::DropEditBuffer() {
    FEditing = false;
    FAppending = false;
    FInsertIndex = -1;
    FEditValues.clear();
}

void TDataSet::Edit() {
    if (FState == dsEdit || FState == dsInsert) {
        return;
    }
    // An empty dataset has no record to change, so the edit becomes an insert.
    if (IsEmpty()) {
        Insert();
        return;
    }
    CheckBrowseMode();
    CheckCanModify();
    DoBeforeEdit();
    CheckOperation([this] { InternalEdit(); }, OnEditError);
    // Copied after InternalEdit, so the buffer starts from the record as that call left it.
    FEditValues = InternalGetRecord(FCurrent);
    // Set before CalculateCurrent, which then works on the buffer; dsEdit is announced last, when
    // everything can be read.
    FEditing = true;
    CalculateCurrent();
    SetState(dsEdit);
    DataEvent(deRecordChange, 0);
    DoAfterEdit();
}

void TDataSet::BeginInsertAppend() {
    // Settles a pending edit first. If that raises, no insert event has fired yet.
    CheckBrowseMode();
    CheckCanModify();
    DoBeforeInsert();
    DoBeforeScroll();
}

void TDataSet::EndInsertAppend(Integer InsertIndex, bool Appending) {
    FEditValues.clear();
    FEditValues.resize(static_cast<size_t>(SlotCount()));
    // The base version leaves the slots null; an override can supply starting values.
    InternalInitRecord(FEditValues);
    FEditing = true;
    FInsertIndex = InsertIndex;
    FAppending = Appending;
    CalculateCurrent();
    SetState(dsInsert);
    try {
        // The handler can already write fields, because the state is dsInsert. If it raises, the
        // new record is dropped and the former one becomes current again.
        DoOnNewRecord();
    } catch (...) {
        DropEditBuffer();
        SetState(dsBrowse);
        Resync();
        throw;
    }
    // What OnNewRecord filled in does not count as a change, so a new record left untouched is
    // cancelled, not posted, when the cursor moves on.
    FModified = false;
    DataEvent(deDataSetChange, 0);
    DoAfterInsert();
    DoAfterScroll();
}

void TDataSet::Insert() {
    BeginInsertAppend();
    // The new record goes before the current one, or to row 0 when there is none. FCurrent stays
    // on the old record, which is where Cancel returns.
    EndInsertAppend(FCurrent >= 0 ? FCurrent : 0, false);
}

void TDataSet::Append() {
    BeginInsertAppend();
    // The end of the data is known only after the last row has been fetched.
    FetchAll();
    FBof = false;
    FEof = true;
    EndInsertAppend(InternalRecordCount(), true);
}

void TDataSet::CheckRequiredFields() {
    for (TField* Field : *FFields) {
        // Read-only fields are passed over, since nobody could fill them in.
        if (Field->Required() && !Field->ReadOnly() && Field->FieldKind() == fkData && Field->IsNull()) {
            // Goes to the offending field before raising, so the user is already in the right
            // place when the message appears.
            Field->FocusControl();
            rtl::DatabaseErrorFmt(SFieldRequired, {Field->DisplayName()});
        }
    }
}

void TDataSet::Post() {
    // Lets the controls write what they still hold into the buffer; this also raises when nothing
    // is being edited.
    UpdateRecord();
    if (FState == dsSetKey) {
        SetKeyBuffer(nullptr);
        return;
    }
    DataEvent(deCheckBrowseMode, 0);
    DoBeforePost();
    const bool Inserting = FState == dsInsert;
    Integer Position = -1;
    CheckOperation(
        [&] {
            // Inside the operation, so a missing value also reaches OnPostError and is tested
            // again on a retry.
            CheckRequiredFields();
            Integer Index = FCurrent;
            if (Inserting) {
                if (FAppending) {
                    // Worked out anew at each attempt, because rows may have been added since
                    // Append.
                    FetchAll();
                    Index = InternalRecordCount();
                } else {
                    Index = FInsertIndex;
                }
            }
            Position = InternalPost(FEditValues, Inserting, Index);
        },
        OnPostError);
    // A negative Position says that the posted record is not among the visible ones. After an
    // insert, FCurrentId still names the record that was current before, so Resync goes back to
    // it.
    if (Position >= 0) {
        SetCurrent(Position);
    } else if (!Inserting) {
        // The edited record left the visible ones: Resync takes the nearest.
        FCurrentId = -1;
    }
    // Reached only when the post succeeded; after a failure the buffer and the state remain, so
    // the values can be corrected and posted again.
    DropEditBuffer();
    SetState(dsBrowse);
    Resync();
    DoAfterPost();
}

void TDataSet::Cancel() {
    if (FState == dsSetKey) {
        SetKeyBuffer(nullptr);
        return;
    }
    if (FState != dsEdit && FState != dsInsert) {
        return;
    }
    DataEvent(deCheckBrowseMode, 0);
    DoBeforeCancel();
    // Giving up a new record moves from it back to the former one, so it counts as a scroll;
    // giving up an edit stays on the same record.
    const bool ScrollEvents = FState == dsInsert;
    if (ScrollEvents) {
        DoBeforeScroll();
    }
    InternalCancel();
    DropEditBuffer();
    SetState(dsBrowse);
    Resync();
    DoAfterCancel();
    if (ScrollEvents) {
        DoAfterScroll();
    }
}

void TDataSet::Delete() {
    CheckActive();
    // A record that is not stored yet cannot be deleted, so this just gives it up.
    if (FState == dsInsert || FState == dsSetKey) {
        Cancel();
        return;
    }
    if (IsEmpty()) {
        rtl::DatabaseError(SDataSetEmpty, this);
    }
    CheckCanModify();
    DataEvent(deCheckBrowseMode, 0);
    DoBeforeDelete();
    DoBeforeScroll();
    CheckOperation([this] { InternalDelete(FCurrent); }, OnDeleteError);
    // Changes pending in dsEdit go with the record and are not posted.
    DropEditBuffer();
    SetState(dsBrowse);
    Resync();
    DoAfterDelete();
    DoAfterScroll();
}

void TDataSet::Refresh() {
    // Fires before CheckBrowseMode, so the handler still sees an edit that is about to be posted
    // or cancelled.
    DoBeforeRefresh();
    CheckBrowseMode();
    InternalRefresh();
    Resync();
    DoAfterRefresh();
}

// Brings the dataset back to browsing before a move or another operation: changed records are
// posted, untouched ones cancelled, and a key entry is ended. Since Post can raise, so can the
// callers.
void TDataSet::CheckBrowseMode() {
    CheckActive();
    DataEvent(deCheckBrowseMode, 0);
    switch (FState) {
        case dsEdit:
        case dsInsert:
            // Must come before the look at FModified, because text still waiting in a control sets
            // that flag only when it is written.
            UpdateRecord();
            if (FModified) {
                Post();
            } else {
                Cancel();
            }
            break;
        case dsSetKey:
            SetKeyBuffer(nullptr);
            break;
        default:
            break;
    }
}

void TDataSet::UpdateRecord() {
    if (FState != dsEdit && FState != dsInsert && FState != dsSetKey) {
        rtl::DatabaseError(SNotEditing, this);
    }
    DataEvent(deUpdateRecord, 0);
}

void TDataSet::ClearFields() {
    if (FState != dsEdit && FState != dsInsert && FState != dsSetKey) {
        rtl::DatabaseError(SNotEditing, this);
    }
    DataEvent(deCheckBrowseMode, 0);
    if (FState == dsSetKey) {
        FKeyBuffer->assign(static_cast<size_t>(SlotCount()), QVariant());
    } else {
        FEditValues.assign(static_cast<size_t>(SlotCount()), QVariant());
        // The new values go through the same initialisation as a fresh record, so starting values
        // from an override come back.
        InternalInitRecord(FEditValues);
        CalculateCurrent();
    }
    DataEvent(deRecordChange, 0);
}

void TDataSet::InternalInitRecord(TRecordValues& Values) const {
    Values.resize(static_cast<size_t>(SlotCount()));
    for (QVariant& V : Values) {
        // Slots without a value are left alone, which saves an assignment for each one in a new
        // record.
        if (V.isValid()) {
            V = QVariant();
        }
    }
}

void TDataSet::SetFields(const QVariantList& Values) {
    if (FState != dsEdit && FState != dsInsert && FState != dsSetKey) {
        rtl::DatabaseError(SNotEditing, this);
    }
    // Holds back the controls while several fields change; both ways out enable them again.
    DisableControls();
    try {
        // Values go by field order. Surplus values are ignored, and fields beyond the list keep
        // what they have.
        const Integer N = std::min<Integer>(static_cast<Integer>(Values.size()), FieldCount());
        for (Integer I = 0; I < N; ++I) {
            TField* Field = FFields->Fields(I);
            const QVariant& Value = Values[I];
            if (IsNullValue(Value)) {
                // A null for an already null field does nothing, so the list can pass over fields,
                // such as calculated ones, that take no value here.
                if (!Field->IsNull()) {
                    Field->Clear();
                }
            } else {
                Field->SetValue(Value);
            }
        }
    } catch (...) {
        EnableControls();
        throw;
    }
    EnableControls();
}

namespace {
// Starts a record with Begin, fills it and posts it; a value that fails cancels the record.
void AddRecord(TDataSet& DataSet, void (TDataSet::*Begin)(), const QVariantList& Values) {
    (DataSet.*Begin)();
    try {
        DataSet.SetFields(Values);
    } catch (...) {
        DataSet.Cancel();
        throw;
    }
    // Outside the try block: a record that Post refuses stays in the insert state for the caller
    // to correct or cancel.
    DataSet.Post();
}
}  // namespace

void TDataSet::AppendRecord(const QVariantList& Values) {
    AddRecord(*this, &TDataSet::Append, Values);
}

void TDataSet::InsertRecord(const QVariantList& Values) {
    AddRecord(*this, &TDataSet::Insert, Values);
}

// --- Field values ---------------------------------------------------------------------------------

const QVariant& TDataSet::GetFieldValue(const TField* Field) const {
    // A positive FFieldNo means a slot in the record, otherwise the slot is among the calculated
    // values. The result is a reference into that storage, so it holds only until the storage
    // changes.
    if (Field->FFieldNo > 0) {
        // Browsing reads the current record straight away.
        const QVariant& Value = FActiveRecord == nullptr && FState == dsBrowse && FCurrent >= 0
                                    ? InternalGetRecord(FCurrent)[static_cast<size_t>(Field->FSlot)]
                                    : GetDataSlot(Field->FSlot);
        // One look at the type for both marks: their types are this program's own, each with
        // one interface.
        const QtPrivate::QMetaTypeInterface* Type = Value.data_ptr().typeInterface();
        // A slot can hold a mark instead of a value: a stored error, raised when the field is
        // read, or a blob that is still to be fetched.
        if (Type == QMetaType::fromType<TFieldDataError>().iface()) {
            return FieldDataError(Field, Value);
        }
        if (Type == QMetaType::fromType<TBlobNotFetched>().iface()) {
            return FetchedValue(Field, Value);
        }
        return Value;
    }
    const Integer Slot = Field->FSlot;
    // A field that is not bound reads as having no value.
    if (Slot < 0) {
        return NoValue;
    }
    // FActiveCalc points to the calculated values of the record being filtered, calculated or
    // peeked at; without it those of the current record apply.
    const TRecordValues& Calc = FActiveCalc != nullptr ? *FActiveCalc : FCalcValues;
    return static_cast<size_t>(Slot) < Calc.size() ? Calc[static_cast<size_t>(Slot)] : NoValue;
}

const QVariant& TDataSet::FieldDataError(const TField*, const QVariant& Stored) const {
    // Does not return; the reference type just lets GetFieldValue use it in a return statement.
    throw EDatabaseError(Stored.value<TFieldDataError>().Message);
}

const QVariant& TDataSet::FetchedValue(const TField* Field, const QVariant& Stored) const {
    auto* Self = const_cast<TDataSet*>(this);
    // Tells by address whether the mark lies in the edit buffer or in a stored record, as the two
    // are filled in different ways.
    const bool Buffered = !FEditValues.empty() && &Stored >= FEditValues.data() &&
                          &Stored < FEditValues.data() + FEditValues.size();
    if (Buffered && FCurrent >= 0 && FInsertIndex < 0) {
        // The record being edited: its stored record fetches, the buffer takes what came.
        const TRecordValues& Record = InternalGetRecord(FCurrent);
        if (!Record.empty() && Self->InternalFetchBlobs(&Record.front())) {
            // Asked for again, because the fetch may have changed where the record is kept.
            const TRecordValues& Fetched = InternalGetRecord(FCurrent);
            for (size_t I = 0; I < Self->FEditValues.size() && I < Fetched.size(); ++I) {
                // Just the slots still marked are filled, so a blob already replaced during the
                // edit keeps its new content.
                if (IsBlobNotFetched(Self->FEditValues[I])) {
                    Self->FEditValues[I] = Fetched[I];
                }
            }
        }
    } else if (!Buffered) {
        // The address tells the fetch which record is meant, and Stored refers to the slot itself,
        // so the test below sees what came.
        Self->InternalFetchBlobs(&Stored);
    }
    if (IsBlobNotFetched(Stored)) {
        rtl::DatabaseErrorFmt(rtl::dbmsg::SBlobNotFetched, {Field->DisplayName()}, this);
    }
    return Stored;
}

const QVariant& TDataSet::GetDataSlot(Integer Slot) const {
    // A record that was set explicitly goes before anything the state would choose.
    if (FActiveRecord != nullptr) {
        return (*FActiveRecord)[static_cast<size_t>(Slot)];
    }
    switch (FState) {
        case dsEdit:
        case dsInsert:
        case dsNewValue:
            if (FEditing) {
                return FEditValues[static_cast<size_t>(Slot)];
            }
            break;
        case dsOldValue:
            // A new record has no old values.
            if (FInsertIndex >= 0 || FCurrent < 0) {
                return NoValue;
            }
            return InternalGetOldRecord(FCurrent)[static_cast<size_t>(Slot)];
        case dsCurValue:
            if (FCurrent >= 0) {
                // Without a separate current version this falls through to the stored record.
                if (const TRecordValues* Cur = InternalGetCurRecord(FCurrent)) {
                    return (*Cur)[static_cast<size_t>(Slot)];
                }
            }
            break;
        default:
            break;
    }
    if (FCurrent < 0) {
        return NoValue;
    }
    return InternalGetRecord(FCurrent)[static_cast<size_t>(Slot)];
}

// Picks the target slot from the state, applies the checks and sends deFieldChange. A state that
// allows no writing raises SNotEditing.
void TDataSet::SetFieldValue(TField* Field, const QVariant& Value) {
    const bool DataField = Field->FFieldNo > 0;
    const auto SlotIndex = static_cast<size_t>(Field->FSlot);
    QVariant* Slot = nullptr;
    auto CalcSlot = [&]() -> QVariant* {
        if (Field->FSlot < 0) {
            rtl::DatabaseError(SNotEditing, this);
        }
        TRecordValues& Calc = FActiveCalc != nullptr ? *FActiveCalc : FCalcValues;
        if (SlotIndex >= Calc.size()) {
            Calc.resize(SlotIndex + 1);
        }
        return &Calc[SlotIndex];
    };
    switch (FState) {
        case dsEdit:
        case dsInsert:
            // While another record is being peeked at, a write would land in the edit buffer
            // instead of the record being read, so it is refused.
            if (!DataField || FActiveRecord != nullptr) {
                rtl::DatabaseError(SNotEditing, this);
            }
            Slot = &FEditValues[SlotIndex];
            break;
        case dsNewValue:
            if (!DataField || !FEditing) {
                rtl::DatabaseError(SNotEditing, this);
            }
            Slot = &FEditValues[SlotIndex];
            break;
        case dsSetKey:
            if (!DataField || FKeyBuffer == nullptr) {
                rtl::DatabaseError(SNotEditing, this);
            }
            Slot = &(*FKeyBuffer)[SlotIndex];
            break;
        case dsCalcFields:
        case dsInternalCalc:
            // During calculation the record's own fields are read-only, and just the calculated
            // ones take values.
            if (DataField) {
                rtl::DatabaseError(SNotEditing, this);
            }
            Slot = CalcSlot();
            break;
        case dsFilter:
            if (DataField) {
                // The candidate record is the dataset's own: writes go to a copy.
                if (FActiveRecord != &FFilterScratch) {
                    // The first write copies the candidate and makes the copy the active record,
                    // so later reads see the new value and later writes reuse the copy.
                    // RecordAccepted sets the pointer back at its end.
                    FFilterScratch = FActiveRecord != nullptr
                                         ? *FActiveRecord
                                         : TRecordValues(static_cast<size_t>(SlotCount()));
                    FActiveRecord = &FFilterScratch;
                }
                Slot = &FFilterScratch[SlotIndex];
            } else {
                Slot = CalcSlot();
            }
            break;
        default:
            rtl::DatabaseError(SNotEditing, this);
    }
    // Key and filter values do not become part of a record, so they skip both the read-only test
    // and OnValidate.
    const bool Checked = DataField && FState != dsSetKey && FState != dsFilter;
    if (Checked && Field->ReadOnly()) {
        rtl::DatabaseErrorFmt(SFieldReadOnly, {Field->DisplayName()});
    }
    if (Checked && Field->OnValidate.Assigned()) {
        // OnValidate sees the new value; a rejected value is put back.
        QVariant Old = std::move(*Slot);
        *Slot = Value;
        try {
            Field->Validate();
        } catch (...) {
            *Slot = std::move(Old);
            throw;
        }
    } else {
        *Slot = Value;
    }
    // Writes made by calculation, by filters or to the new value do not mark the record as
    // modified and do not reach OnChange.
    if (FState != dsCalcFields && FState != dsInternalCalc && FState != dsFilter && FState != dsNewValue) {
        DataEvent(deFieldChange, reinterpret_cast<TDataEventInfo>(Field));
    }
}

std::vector<TField*> TDataSet::FieldList(const QString& FieldNames) const {
    std::vector<TField*> Result;
    // "ID; NOME;" gives two fields: blanks around the names are cut off and empty parts skipped.
    const QStringList Names = FieldNames.split(QLatin1Char(';'));
    for (const QString& Name : Names) {
        const QString Trimmed = rtl::Trim(Name);
        if (!Trimmed.isEmpty()) {
            Result.push_back(FieldByName(Trimmed));
        }
    }
    return Result;
}

QVariant TDataSet::FieldValues(const QString& FieldNames) const {
    // A single name gives the plain value. A semicolon gives an array, even for "ID;" with its one
    // field, which LocateRecord unpacks again.
    if (!FieldNames.contains(QLatin1Char(';'))) {
        return FieldByName(rtl::Trim(FieldNames))->Value();
    }
    QVariantList Values;
    for (TField* Field : FieldList(FieldNames)) {
        Values.append(Field->Value());
    }
    return rtl::VarArrayOf(Values);
}

void TDataSet::SetFieldValues(const QString& FieldNames, const QVariant& Value) {
    if (!FieldNames.contains(QLatin1Char(';'))) {
        FieldByName(rtl::Trim(FieldNames))->SetValue(Value);
        return;
    }
    const QVariantList Values = Value.toList();
    const std::vector<TField*> Fields = FieldList(FieldNames);
    for (size_t I = 0; I < Fields.size(); ++I) {
        const QVariant V =
            I < static_cast<size_t>(Values.size()) ? Values[static_cast<qsizetype>(I)] : QVariant();
        // Fields beyond the end of the list are cleared too, so a short list does not leave old
        // values behind.
        if (IsNullValue(V)) {
            Fields[I]->Clear();
        } else {
            Fields[I]->SetValue(V);
        }
    }
}

void TDataSet::GetFieldNames(TStrings* List) const {
    if (FieldCount() > 0) {
        List->BeginUpdate();
        List->Clear();
        for (TField* Field : *FFields) {
            List->Add(Field->FieldName());
        }
        List->EndUpdate();
    } else {
        // Without fields the names come from the definitions, which are read first if necessary,
        // so this also works on a closed dataset.
        FFieldDefs->Update();
        FFieldDefs->GetItemNames(List);
    }
}

void TDataSet::FieldListChanged() {
    if (Active()) {
        DataEvent(deFieldListChange, 0);
    }
}

// --- Calculated and lookup fields -----------------------------------------------------------------

void TDataSet::CalculateCurrent() {
    // Has to run after each change of position or buffer and before the controls are told, or they
    // would show the previous record's calculated values.
    if (FCalcCount > 0) {
        CalculateFields(CurrentRecord(), FCalcValues);
    }
}

void TDataSet::CalculateFields(const TRecordValues* Record, TRecordValues& CalcValues) {
    // Starts from nulls, so a lookup without a match does not keep a value from an earlier record.
    CalcValues.assign(static_cast<size_t>(FCalcCount), QVariant());
    // Nested calculation (a lookup into this dataset by a calculated key): values stay null.
    if (FCalcCount == 0 || Record == nullptr || FInternalCalc) {
        return;
    }
    struct TRestore {
        TDataSet* DataSet;
        const TRecordValues* Record;
        TRecordValues* Calc;
        TDataSetState State;
        bool InternalCalc;
        // Runs on exceptions too, so a failing OnCalcFields handler leaves neither the state nor
        // the pointers behind. The initialisers run from left to right and save the pointers
        // before they are replaced.
        ~TRestore() {
            DataSet->FActiveRecord = Record;
            DataSet->FActiveCalc = Calc;
            DataSet->FInternalCalc = InternalCalc;
            DataSet->RestoreState(State);
        }
    } Restore{this, FActiveRecord, FActiveCalc, SetTempState(dsCalcFields), FInternalCalc};
    FActiveRecord = Record;
    FActiveCalc = &CalcValues;
    FInternalCalc = true;
    // Lookup fields are filled before OnCalcFields fires, so its handler can use their results.
    for (TField* Field : *FFields) {
        if (Field->FieldKind() != fkLookup || Field->FSlot < 0) {
            continue;
        }
        TDataSet* LookupSet = Field->LookupDataSet();
        // A lookup into a closed dataset leaves the field null instead of raising.
        if (LookupSet == nullptr || !LookupSet->Active()) {
            continue;
        }
        const QVariant Result = LookupSet->Lookup(Field->LookupKeyFields(), FieldValues(Field->KeyFields()),
                                                  Field->LookupResultField());
        if (!IsNullValue(Result)) {
            Field->SetValue(Result);
        }
    }
    DoOnCalcFields();
}

// Makes row Index the one the fields read, without moving the cursor or changing the state.
TDataSet::TRecordPeek::TRecordPeek(TDataSet* DataSet, Integer Index)
    : FDataSet(DataSet), FSavedRecord(DataSet->FActiveRecord), FSavedCalc(DataSet->FActiveCalc) {
    DataSet->CheckActive();
    if (!DataSet->FetchTo(Index)) {
        rtl::DatabaseError(SRecordNotFound, DataSet);
    }
    const TRecordValues* Record = &DataSet->InternalGetRecord(Index);
    // Comes before the two assignments because CalculateFields resets both pointers on its way
    // out. If it raises, nothing has been changed that the destructor would have to undo.
    DataSet->CalculateFields(Record, FCalc);
    DataSet->FActiveRecord = Record;
    DataSet->FActiveCalc = &FCalc;
}

TDataSet::TRecordPeek::~TRecordPeek() {
    // Puts back what was there before, so peeks can be nested as long as they end in reverse
    // order.
    FDataSet->FActiveRecord = FSavedRecord;
    FDataSet->FActiveCalc = FSavedCalc;
}

// --- Bookmarks ------------------------------------------------------------------------------------

namespace {
// Eight bytes for the dataset's tag and eight for the record id.
constexpr qsizetype BookmarkSize = 16;

// The tag is the object's address, so a bookmark is meaningful for this very dataset in the
// running program and not for storing.
quint64 DataSetTag(const TDataSet* DataSet) {
    return static_cast<quint64>(reinterpret_cast<quintptr>(DataSet));
}

bool DecodeBookmark(const TDataSet* DataSet, const TBookmark& Bookmark, Int64& Id) {
    if (Bookmark.size() != BookmarkSize) {
        return false;
    }
    quint64 Tag = 0;
    // Copied byte by byte, as the bookmark's data need not be aligned for a 64-bit read.
    std::memcpy(&Tag, Bookmark.constData(), sizeof(Tag));
    if (Tag != DataSetTag(DataSet)) {
        return false;
    }
    std::memcpy(&Id, Bookmark.constData() + sizeof(Tag), sizeof(Id));
    return true;
}
}  // namespace

TBookmark TDataSet::GetBookmark() const {
    // Gives an empty bookmark when there is no stored record to return to; GotoBookmark ignores an
    // empty one.
    if (FState == dsInactive || FState == dsInsert || FCurrent < 0) {
        return TBookmark();
    }
    const quint64 Tag = DataSetTag(this);
    const Int64 Id = FCurrentId;
    char Raw[BookmarkSize];
    std::memcpy(Raw, &Tag, sizeof(Tag));
    std::memcpy(Raw + sizeof(Tag), &Id, sizeof(Id));
    return TBookmark(Raw, BookmarkSize);
}

void TDataSet::GotoBookmark(const TBookmark& Bookmark) {
    if (Bookmark.isEmpty()) {
        return;
    }
    CheckBrowseMode();
    DoBeforeScroll();
    Int64 Id = -1;
    if (!DecodeBookmark(this, Bookmark, Id)) {
        rtl::DatabaseError(SInvalidBookmark, this);
    }
    Integer Index = InternalIndexOfId(Id);
    // The record may lie among rows that have not arrived yet, so the rest is fetched before
    // giving up.
    if (Index < 0) {
        FetchAll();
        Index = InternalIndexOfId(Id);
    }
    if (Index < 0) {
        rtl::DatabaseError(SRecordNotFound, this);
    }
    SetCurrent(Index);
    FBof = false;
    FEof = false;
    CalculateCurrent();
    DataEvent(deDataSetChange, 0);
    DoAfterScroll();
}

bool TDataSet::BookmarkValid(const TBookmark& Bookmark) const {
    Int64 Id = -1;
    // Does not fetch the remaining rows, unlike GotoBookmark.
    return FState != dsInactive && DecodeBookmark(this, Bookmark, Id) && InternalIndexOfId(Id) >= 0;
}

Integer TDataSet::BookmarkIndex(const TBookmark& Bookmark) const {
    Int64 Id = -1;
    if (FState == dsInactive || !DecodeBookmark(this, Bookmark, Id)) {
        return -1;
    }
    return InternalIndexOfId(Id);
}

Integer TDataSet::CompareBookmarks(const TBookmark& A, const TBookmark& B) const {
    const auto Position = [this](const TBookmark& Bookmark) { return BookmarkIndex(Bookmark); };
    if (A.isEmpty() || B.isEmpty()) {
        // An empty bookmark sorts before one that is not, and two empty ones are equal. Below, a
        // record that is not found has position -1 and so sorts before those that are.
        return A.isEmpty() ? (B.isEmpty() ? 0 : -1) : 1;
    }
    const Integer PA = Position(A);
    const Integer PB = Position(B);
    return PA < PB ? -1 : (PA > PB ? 1 : 0);
}

// --- Filters --------------------------------------------------------------------------------------

bool TDataSet::FilterActive() const {
    // With blank text and no handler there is nothing to test, even if Filtered is on.
    return FFiltered && (!rtl::Trim(FFilterText).isEmpty() || OnFilterRecord.Assigned());
}

void TDataSet::PrepareFilter() {
    if (rtl::Trim(FFilterText).isEmpty()) {
        FFilterExpr.reset();
        FFilterFields.clear();
        return;
    }
    // Parses again only when the text or the options differ. The new expression is built before
    // the old one is given up, so a syntax error leaves the old one in place. The bound fields go
    // with it, and BindFilterFields has to follow.
    if (!FFilterExpr || FFilterExpr->Text() != FFilterText || FFilterExpr->Options() != FFilterOptions) {
        auto Expr = std::make_unique<TFilterExpression>(FFilterText, FFilterOptions);
        FFilterFields.clear();
        FFilterExpr = std::move(Expr);
    }
}

void TDataSet::BindFilterFields() {
    FFilterFields.clear();
    if (!FFilterExpr) {
        return;
    }
    std::vector<TField*> Fields;
    QList<TFieldType> Types;
    for (const QString& Name : FFilterExpr->FieldNames()) {
        TField* Field = FindField(Name);
        if (Field == nullptr) {
            rtl::DatabaseErrorFmt(SFieldNotFound, {Name}, this);
        }
        Fields.push_back(Field);
        Types.append(Field->DataType());
    }
    FFilterExpr->SetFieldTypes(Types);
    // Assigned at the very end: after a failure the list is empty, which RecordAccepted notices by
    // its size and binds again.
    FFilterFields = std::move(Fields);
}

void TDataSet::ApplyFilterChange() {
    InternalFilterChanged();
    // The old index may mean nothing in the new set of rows, so the position is settled before
    // First fires its events and goes to the top.
    Resync();
    First();
}

void TDataSet::SetFiltered(bool Value) {
    if (Value == FFiltered) {
        return;
    }
    if (Active()) {
        CheckBrowseMode();
    }
    if (Value) {
        // Done before FFiltered changes, so a filter that cannot be parsed or bound raises with
        // filtering still off.
        PrepareFilter();
        if (Active()) {
            BindFilterFields();
        }
    }
    FFiltered = Value;
    if (Active()) {
        ApplyFilterChange();
    }
}

// Makes a change to the text or the options and takes it back through Undo if the result does not
// parse or bind. The rows are filtered again only after that has worked.
void TDataSet::ChangeFilter(const std::function<void()>& Change, const std::function<void()>& Undo) {
    const bool Apply = Active() && FFiltered;
    if (Apply) {
        CheckBrowseMode();
    }
    Change();
    try {
        if (FFiltered) {
            PrepareFilter();
            if (Active()) {
                BindFilterFields();
            }
        } else {
            // With filtering off, nothing is parsed now; the expression is built when filtering is
            // turned on or RecordAccepted needs it.
            FFilterExpr.reset();
            FFilterFields.clear();
        }
    } catch (...) {
        Undo();
        FFilterExpr.reset();
        FFilterFields.clear();
        throw;
    }
    if (Apply) {
        ApplyFilterChange();
    }
}

void TDataSet::SetFilterText(const QString& Value) {
    if (Value == FFilterText) {
        return;
    }
    const QString Old = FFilterText;
    ChangeFilter([&] { FFilterText = Value; }, [&] { FFilterText = Old; });
}

void TDataSet::SetFilterOptions(TFilterOptions Value) {
    if (Value == FFilterOptions) {
        return;
    }
    const TFilterOptions Old = FFilterOptions;
    ChangeFilter([&] { FFilterOptions = Value; }, [&] { FFilterOptions = Old; });
}

bool TDataSet::RecordAccepted(const TRecordValues& Values) {
    // Covers FindRecord with Filtered off, when nothing has prepared the expression yet.
    if (!FFilterText.isEmpty() &&
        (!FFilterExpr || FFilterFields.size() != static_cast<size_t>(FFilterExpr->FieldNames().size()))) {
        PrepareFilter();
        BindFilterFields();
    }
    if (!FFilterExpr && !OnFilterRecord.Assigned()) {
        return true;
    }
    // The candidate gets calculated values of its own, so those of the current record stay as they
    // are.
    TRecordValues Calc;
    CalculateFields(&Values, Calc);
    struct TRestore {
        TDataSet* DataSet;
        const TRecordValues* Record;
        TRecordValues* Calc;
        TDataSetState State;
        // Brings back the state and both pointers, also after an exception and after a handler
        // that made FActiveRecord point to the scratch copy.
        ~TRestore() {
            DataSet->FActiveRecord = Record;
            DataSet->FActiveCalc = Calc;
            DataSet->RestoreState(State);
        }
    } Restore{this, FActiveRecord, FActiveCalc, SetTempState(dsFilter)};
    FActiveRecord = &Values;
    FActiveCalc = &Calc;
    bool Accept = true;
    if (FFilterExpr) {
        Accept = FFilterExpr->Evaluate(TBoundFieldValues(*this, FFilterFields));
    }
    // The handler is asked only about records the expression has let through, so both have to
    // agree.
    if (Accept && OnFilterRecord.Assigned()) {
        OnFilterRecord(this, Accept);
    }
    return Accept;
}

bool TDataSet::CriteriaAccepted(Integer Index) {
    // With Filtered on, the rows in view have passed the filter already and each one fits;
    // otherwise the filter is applied here, row by row.
    return FFiltered || RecordAccepted(InternalGetRecord(Index));
}

bool TDataSet::FindRecord(bool Restart, bool GoForward) {
    CheckBrowseMode();
    DoBeforeScroll();
    FFound = false;
    Integer Found = -1;
    if (GoForward) {
        // Without Restart the search begins after the current row: from index 4 it looks at 5, 6
        // and on, fetching as it goes.
        for (Integer I = Restart ? 0 : FCurrent + 1; FetchTo(I); ++I) {
            if (CriteriaAccepted(I)) {
                Found = I;
                break;
            }
        }
    } else {
        if (Restart) {
            // Searching back from the end requires the real end.
            FetchAll();
        }
        for (Integer I = Restart ? InternalRecordCount() - 1 : FCurrent - 1; I >= 0; --I) {
            if (CriteriaAccepted(I)) {
                Found = I;
                break;
            }
        }
    }
    if (Found >= 0) {
        SetCurrent(Found);
        FBof = false;
        FEof = false;
        CalculateCurrent();
        DataEvent(deDataSetChange, 0);
        // Set before AfterScroll, so its handler already sees the outcome. Without a match the
        // cursor stays where it is.
        FFound = true;
        DoAfterScroll();
    }
    return FFound;
}

bool TDataSet::FindFirst() {
    return FindRecord(true, true);
}

bool TDataSet::FindLast() {
    return FindRecord(true, false);
}

bool TDataSet::FindNext() {
    return FindRecord(false, true);
}

bool TDataSet::FindPrior() {
    return FindRecord(false, false);
}

// --- Locate and Lookup ----------------------------------------------------------------------------

Integer TDataSet::LocateRecord(const QString& KeyFields, const QVariant& KeyValues, TLocateOptions Options) {
    CheckBrowseMode();
    const std::vector<TField*> Fields = FieldList(KeyFields);
    if (Fields.empty()) {
        return -1;
    }
    QVariantList Values;
    if (Fields.size() == 1) {
        // A one-element array for a single field is unpacked, so the key is compared as a value
        // and not as an array.
        const bool Single = rtl::VarIsArray(KeyValues) && KeyValues.toList().size() == 1;
        Values.append(Single ? KeyValues.toList().first() : KeyValues);
    } else {
        Values = KeyValues.toList();
    }
    return InternalLocate(Fields, Values, Options, 0);
}

Integer TDataSet::InternalLocate(const std::vector<TField*>& KeyFields, const QVariantList& KeyValues,
                                 TLocateOptions Options, Integer From) {
    const std::vector<TLocateKey> Keys = PrepareKeys(KeyFields, KeyValues);
    bool Peek = false;
    for (const TLocateKey& Key : Keys) {
        if (Key.Kind == TLocateKey::kNever) {
            return -1;
        }
        // A key field outside the record, such as a calculated one, needs its values worked out
        // for each row, which takes the slower way through ForRecord.
        Peek = Peek || Key.Field->FFieldNo <= 0;
    }
    // Fetches along with the search, so a match near the start does not load the rest.
    for (Integer I = From < 0 ? 0 : From; FetchTo(I); ++I) {
        bool Match = true;
        if (!Peek) {
            // Reads the slots directly, without setting up an active record for each row.
            const TRecordValues& Record = InternalGetRecord(I);
            for (const TLocateKey& Key : Keys) {
                if (!KeyMatches(Key, Record[static_cast<size_t>(Key.Field->FSlot)], Options)) {
                    Match = false;
                    break;
                }
            }
        } else {
            ForRecord(I, [&] {
                for (const TLocateKey& Key : Keys) {
                    if (!KeyMatches(Key, GetFieldValue(Key.Field), Options)) {
                        Match = false;
                        break;
                    }
                }
            });
        }
        if (Match) {
            return I;
        }
    }
    return -1;
}

bool TDataSet::Locate(const QString& KeyFields, const QVariant& KeyValues, TLocateOptions Options) {
    CheckActive();
    // Fires before the result is known, so a search that finds nothing has BeforeScroll without
    // AfterScroll.
    DoBeforeScroll();
    const Integer Index = LocateRecord(KeyFields, KeyValues, Options);
    if (Index < 0) {
        return false;
    }
    GotoLocated(Index);
    return true;
}

void TDataSet::GotoLocated(Integer Index) {
    // Index has to be a row that is already fetched, because SetCurrent asks for its id.
    SetCurrent(Index);
    FBof = false;
    FEof = false;
    CalculateCurrent();
    DataEvent(deDataSetChange, 0);
    DoAfterScroll();
}

QVariant TDataSet::Lookup(const QString& KeyFields, const QVariant& KeyValues, const QString& ResultFields) {
    // Searches for exact matches and leaves the cursor alone. LocateRecord does settle a pending
    // edit of this dataset first, though.
    const Integer Index = LocateRecord(KeyFields, KeyValues, {});
    if (Index < 0) {
        return rtl::Null();
    }
    QVariant Result;
    // Read while the found row is the active one; "NOME;UF" gives an array of two values, one name
    // a plain value.
    ForRecord(Index, [&] { Result = FieldValues(ResultFields); });
    return Result;
}

// --- Data-aware controls --------------------------------------------------------------------------

void TDataSet::DisableControls() {
    // Only the outermost call notes the state; nested calls just count.
    if (FDisableCount == 0) {
        FDisableState = FState;
        FEnableEvent = deDataSetChange;
    }
    ++FDisableCount;
}

void TDataSet::EnableControls() {
    // A call too many is ignored, so the count does not drop below zero.
    if (FDisableCount == 0) {
        return;
    }
    --FDisableCount;
    if (FDisableCount == 0) {
        // However many changes were held back, the controls get at most one state event and one
        // event to refresh, both when the last level ends. FEnableEvent is deLayoutChange if the
        // layout or the state changed meanwhile.
        if (FDisableState != FState) {
            DataEvent(deUpdateState, FState);
        }
        if (FDisableState != dsInactive && FState != dsInactive) {
            DataEvent(FEnableEvent, 0);
        }
    }
}

bool TDataSet::IsLinkedTo(const TDataSource* DataSource) const {
    // Bounded walk: a master chain is short, a cycle must not hang.
    for (int Depth = 0; DataSource != nullptr && Depth < 256; ++Depth) {
        // Follows the masters from DataSource upward; true means that the chain leads to this
        // dataset.
        const TDataSet* DataSet = DataSource->DataSet();
        if (DataSet == nullptr) {
            break;
        }
        if (DataSet == this) {
            return true;
        }
        DataSource = DataSet->GetDataSource();
    }
    return false;
}

void TDataSet::AddDataSource(TDataSource* DataSource) {
    // A source registered twice would get its events twice, so a repeated call does nothing.
    for (const TDataSource* Source : FDataSources) {
        if (Source == DataSource) {
            return;
        }
    }
    FDataSources.push_back(DataSource);
}

void TDataSet::RemoveDataSource(TDataSource* DataSource) {
    for (auto It = FDataSources.begin(); It != FDataSources.end(); ++It) {
        if (*It == DataSource) {
            FDataSources.erase(It);
            // Leaves right away, because erasing has made the iterator invalid.
            return;
        }
    }
}

// Handles the dataset's own side of an event and passes it to the data sources unless they are
// held back. What Info means depends on the event: the field for deFieldChange, the distance for
// deDataSetScroll, the state for deUpdateState.
void TDataSet::DataEvent(TDataEvent Event, TDataEventInfo Info) {
    bool Notify = FDisableCount == 0 && FState != dsBlockRead;
    switch (Event) {
        case deFieldChange: {
            auto* Field = reinterpret_cast<TField*>(Info);
            const TFieldKind Kind = Field->FieldKind();
            if (Kind == fkData || Kind == fkInternalCalc) {
                FModified = true;
            }
            // Values typed as search keys neither recalculate nor reach OnChange.
            if (FState != dsSetKey) {
                // Recalculated before OnChange, so its handler reads calculated values that match
                // the new one.
                if (FCalcCount > 0 && FAutoCalcFields && Kind == fkData) {
                    CalculateCurrent();
                }
                if (Field->OnChange) {
                    Field->OnChange(Field);
                }
            }
            break;
        }
        case dePropertyChange:
            // Makes InitFieldDefs read the definitions again the next time.
            FFieldDefs->SetUpdated(false);
            break;
        case deLayoutChange:
            if (FDisableCount > 0) {
                FEnableEvent = deLayoutChange;
            }
            break;
        case deUpdateState:
            if (FDisableCount > 0) {
                // A state change gets through even while controls are disabled, in a reduced form
                // with 1 for open and 0 for closed, so the sources still learn that the dataset
                // has closed.
                Event = deDisabledStateChange;
                Info = FState != dsInactive ? 1 : 0;
                Notify = true;
                FEnableEvent = deLayoutChange;
            }
            break;
        default:
            break;
    }
    if (Notify) {
        // Goes by index and asks for the size each time, since a notified source may change the
        // list, which would break iterators.
        for (size_t I = 0; I < FDataSources.size(); ++I) {
            FDataSources[I]->DataEvent(Event, Info);
        }
    }
}

// --- Streaming ------------------------------------------------------------------------------------

void TDataSet::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
    inherited::GetChildren(Proc, Root);
    // Fields made from the definitions are created anew at each opening, so they are not handed on
    // as children.
    if (FDefaultFields) {
        return;
    }
    for (TField* Field : *FFields) {
        // Fields that belong to another owner than Root are left out.
        if (Field->Owner() == Root) {
            Proc(Field);
        }
    }
}

// --- Events ---------------------------------------------------------------------------------------

void TDataSet::DoBeforeOpen() {
    BeforeOpen(this);
}
// Fires after deDataSetChange, so the controls already have the first record when the handler
// runs.
void TDataSet::DoAfterOpen() {
    AfterOpen(this);
}
// The edit buffer is still there at this point, so a handler can save a pending edit before Close
// drops it.
void TDataSet::DoBeforeClose() {
    BeforeClose(this);
}
void TDataSet::DoAfterClose() {
    AfterClose(this);
}
void TDataSet::DoBeforeInsert() {
    BeforeInsert(this);
}
void TDataSet::DoAfterInsert() {
    AfterInsert(this);
}
void TDataSet::DoBeforeEdit() {
    BeforeEdit(this);
}
void TDataSet::DoAfterEdit() {
    AfterEdit(this);
}
// Fires once for a Post, outside the retry loop, so trying again after OnPostError does not repeat
// it.
void TDataSet::DoBeforePost() {
    BeforePost(this);
}
void TDataSet::DoAfterPost() {
    AfterPost(this);
}
void TDataSet::DoBeforeCancel() {
    BeforeCancel(this);
}
void TDataSet::DoAfterCancel() {
    AfterCancel(this);
}
// A handler that raises stops the deletion, since InternalDelete has not been called yet.
void TDataSet::DoBeforeDelete() {
    BeforeDelete(this);
}
void TDataSet::DoAfterDelete() {
    AfterDelete(this);
}
// Can fire without a move following: MoveBy at an end or a Locate without a match calls it as
// well.
void TDataSet::DoBeforeScroll() {
    BeforeScroll(this);
}
void TDataSet::DoAfterScroll() {
    AfterScroll(this);
}
void TDataSet::DoBeforeRefresh() {
    BeforeRefresh(this);
}
void TDataSet::DoAfterRefresh() {
    AfterRefresh(this);
}
// Runs in dsInsert with the buffer initialised, so a handler can set starting values.
void TDataSet::DoOnNewRecord() {
    OnNewRecord(this);
}
// Called last by CalculateFields, in dsCalcFields and with the lookup results in place.
void TDataSet::DoOnCalcFields() {
    OnCalcFields(this);
}
