/*
 * Holds the named parameters of a query and the ordered set that owns them. A parameter stores its
 * value as text; typed readers parse that text when asked, and typed writers format back into it
 * through SetValue, which also notifies bound objects. The set finds a parameter by alias through
 * an index that is built on first use, so code that alters the list or an alias calls
 * AliasesChanged afterwards. Deletion is mostly a flag: flagged items stay in the list, are passed
 * over by alias lookup, and can be revived by AddParam under a new alias. Whether a failed lookup
 * raises or returns null depends in several methods on ShowError.
 */
#include "query/npqClass/npqParams.h"

#include <QRegularExpression>
#include <algorithm>

#include "core/nUtil/Numeros.h"
#include "data/datasets/nClientDataSet_U/FieldDefinicao.h"
#include "data/util/nUtilDB/Registros.h"
#include "frames/nFraControle_U.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Variant.h"
#include "platform/widgets/ActnList.h"
#include "platform/widgets/Controls.h"
#include "query/npqClass/npqFilter.h"
#include "query/npqClass/npqModel.h"
#include "query/npqClass/npqNames.h"
#include "query/npqClass/npqOrderBy.h"
#include "query/npqClass/npqPowerQuery.h"
#include "ui/nCheckBox_U.h"

using npqNames::RaiseAttach;
using npqNames::WrongParent;

// ---- Items --------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnpqParamItem) {
    P.String("Alias", &TnpqParamItem::Alias, &TnpqParamItem::SetAlias);
    P.String("Value", &TnpqParamItem::Value, &TnpqParamItem::SetValue);
    P.Enum("ParType", &TnpqParamItem::ParType, &TnpqParamItem::SetParType).Default(npqptFilter);
    P.String("Caption", &TnpqParamItem::Caption, &TnpqParamItem::SetCaption);
    P.Boolean("NaoGravarValorIni", &TnpqParamItem::NaoGravarValorIni, &TnpqParamItem::SetNaoGravarValorIni)
        .Default(false);
    P.Enum("CtrlType", &TnpqParamItem::CtrlType, &TnpqParamItem::SetCtrlType).Default(ntcEdit);
    P.Enum("ComboBoxStyle", &TnpqParamItem::ComboBoxStyle, &TnpqParamItem::SetComboBoxStyle)
        .Default(csDropDownList);
    P.String("CtrlNameValues", &TnpqParamItem::CtrlNameValues, &TnpqParamItem::SetCtrlNameValues);
    P.String("Mask", &TnpqParamItem::Mask, &TnpqParamItem::SetMask);
    P.Integer("Position", &TnpqParamItem::Position, &TnpqParamItem::SetPosition).Default(-1);
    P.Boolean("Visible", &TnpqParamItem::Visible, &TnpqParamItem::SetVisible).Default(true);
    P.String("Consult", &TnpqParamItem::Consult, &TnpqParamItem::SetConsult);
    P.String("ConsultFields", &TnpqParamItem::ConsultFields, &TnpqParamItem::SetConsultFields);
    P.Boolean("ConsultMultSelect", &TnpqParamItem::ConsultMultSelect, &TnpqParamItem::SetConsultMultSelect)
        .Default(false);
    P.String("ConsultFiltroAdic", &TnpqParamItem::ConsultFiltroAdic, &TnpqParamItem::SetConsultFiltroAdic);
    // The list of types travels as one string of enum names joined by semicolons.
    P.String("DataTypesAsString", &TnpqParamItem::DataTypesAsString, &TnpqParamItem::SetDataTypesAsString);
    P.Boolean("Requerid", &TnpqParamItem::Requerid, &TnpqParamItem::SetRequerid).Default(false);
    P.Boolean("Expansivel", &TnpqParamItem::Expansivel, &TnpqParamItem::SetExpansivel).Default(false);
    P.String("Dicionario", &TnpqParamItem::Dicionario, &TnpqParamItem::SetDicionario);
    P.String("Hint", &TnpqParamItem::Hint, &TnpqParamItem::SetHint);
    P.String("CaptionAccordion", &TnpqParamItem::CaptionAccordion, &TnpqParamItem::SetCaptionAccordion);
    P.String("CaptionSeparador", &TnpqParamItem::CaptionSeparador, &TnpqParamItem::SetCaptionSeparador);
    P.Enum("TipoSeparar", &TnpqParamItem::TipoSeparar, &TnpqParamItem::SetTipoSeparar).Default(npqtsNenhuma);
    P.String("SepararValor", &TnpqParamItem::SepararValor, &TnpqParamItem::SetSepararValor);
    // Registered with a getter alone: the item creates this object in its constructor and keeps
    // it, and Assign copies into it rather than replacing it.
    P.Object("Expressoes", &TnpqParamItem::Expressoes);
}

// The owner argument is ignored and the base gets nullptr, so no component frees the item through
// ownership. Its lifetime belongs to the set, which deletes it in Clear.
TnpqParamItem::TnpqParamItem(TComponent* /*AOwner*/)
    : TComponent(nullptr), FExpressoes(std::make_unique<TnExpressoesField>()) {
    FExpressoes->Owner = this;
}

// Detaching keeps the set from holding a pointer to a dead item. When the set itself is destroying
// the item it clears the parent first, so this call back is skipped.
TnpqParamItem::~TnpqParamItem() {
    FBindingList.clear();
    if (FParent != nullptr) {
        FParent->DetachParam(this);
    }
}

void TnpqParamItem::SetControl(TWinControl* Value) {
    SetReference(FControl, Value);
}

void TnpqParamItem::SetAlias(const QString& Value) {
    FAlias = npqNames::Cut(Value);
    // The set's index is keyed by alias. When AddParam reuses a deleted item, this is the call
    // that refreshes the index, because AddParam does so itself only after appending.
    if (FParent != nullptr) {
        FParent->AliasesChanged();
    }
}

void TnpqParamItem::SetValue(const QString& Value) {
    // A value given from outside a split run is the one to keep: nothing from before the run is
    // put back over it.
    FValorBackup = QStringLiteral("~");
    SetValorSeparador(Value);
}

// Stores and notifies without touching FValorBackup, which is what sets it apart from SetValue: a
// value written here during a split run leaves the backup in place.
void TnpqParamItem::SetValorSeparador(const QString& Value) {
    FValue = Value;
    if (!FBindingList.empty()) {
        TBindings::Notify(this);
    }
}

// Goes through the check box as well, so a choice made in code shows on screen; any kind other
// than npqtsNenhuma ticks it.
void TnpqParamItem::SetTipoSeparar(TnpqTipoSeparar Value) {
    FTipoSeparar = Value;
    if (FSeparadorCheck != nullptr) {
        FSeparadorCheck->SetChecked(Value != npqtsNenhuma);
    }
}

// Text that does not parse reads as 0, so a caller cannot tell a bad value from a real zero.
// AsFloat follows the same rule.
Integer TnpqParamItem::AsInteger() const {
    Integer Result = 0;
    return rtl::TryStrToInt(FValue, Result) ? Result : 0;
}

void TnpqParamItem::SetAsInteger(Integer Value) {
    SetValue(rtl::IntToStr(Value));
}

Double TnpqParamItem::AsFloat() const {
    double Result = 0;
    return rtl::TryStrToFloat(FValue, Result) ? Result : 0;
}

void TnpqParamItem::SetAsFloat(Double Value) {
    SetValue(rtl::FloatToStr(Value));
}

// Only the exact text "1" is true; "True" or " 1" reads as false. SetAsBoolean writes the matching
// "1" or "0".
bool TnpqParamItem::AsBoolean() const {
    return FValue == u"1";
}

void TnpqParamItem::SetAsBoolean(bool Value) {
    SetValue(Value ? QStringLiteral("1") : QStringLiteral("0"));
}

// Unlike the numeric readers there is no fallback here: text that is not a date is left to
// StrToDate to deal with.
TDateTime TnpqParamItem::AsDate() const {
    return rtl::StrToDate(FValue);
}

void TnpqParamItem::SetAsDate(TDateTime Value) {
    SetValue(rtl::DateToStr(Value));
}

namespace {

// Day, month and year as digits between the locale's two date separators.
bool IsWholeDate(const QString& Text, TDateTime& Value) {
    const QChar Sep = rtl::FormatSettings().DateSeparator;
    const QStringList Parts = Text.split(Sep);
    // With '/' as separator, "10/05" gives two parts and is refused. "10/05/2024 08:00" gives
    // three, but the last holds a space and a colon, so the digit test below refuses it.
    if (Parts.size() != 3) {
        return false;
    }
    for (const QString& Part : Parts) {
        if (Part.isEmpty() ||
            !std::all_of(Part.begin(), Part.end(), [](QChar C) { return C >= u'0' && C <= u'9'; })) {
            return false;
        }
    }
    // Digits in three groups are not yet a date; the parser still has to accept the day and month
    // ranges.
    return rtl::TryStrToDate(Text, Value);
}

bool IsHexadecimal(const QString& Text, Int64& Value) {
    // The length test turns down a lone "$" before parsing. "$1F" passes and yields 31.
    return Text.size() > 1 && Text[0] == u'$' && rtl::TryStrToInt64(Text, Value);
}

}  // namespace

// Guesses the type from the text, and the order of the attempts decides the result: whole date,
// hexadecimal, floating number, integer, looser date or date with time, and last the text itself.
// Moving a step changes the type callers receive for the same text.
QVariant TnpqParamItem::AsVariant() const {
    // Besides empty text, a single space counts as null, since that is what Limpar writes.
    if (FValue.isEmpty() || FValue == u" ") {
        return rtl::Null();
    }
    TDateTime Date;
    // Tried before the numbers, so that three groups of digits are settled as a date before the
    // number parser sees them.
    if (IsWholeDate(FValue, Date)) {
        return rtl::VarFromDateTime(Date);
    }
    Int64 Hex = 0;
    if (IsHexadecimal(FValue, Hex)) {
        return QVariant::fromValue<qlonglong>(Hex);
    }
    double Number = 0;
    // Runs before the integer attempt, so a whole number this parser accepts comes back as a
    // double. The integer branch is reached only by text it refuses.
    if (nUtil::TryStrParaFloat(FValue, Number)) {
        return Number;
    }
    Int64 Whole = 0;
    if (rtl::TryStrToInt64(FValue, Whole)) {
        return QVariant::fromValue<qlonglong>(Whole);
    }
    // Partial dates and dates with a time were refused by the strict test above and get their
    // chance here, once no number has matched.
    if (rtl::TryStrToDate(FValue, Date) || rtl::TryStrToDateTime(FValue, Date)) {
        return rtl::VarFromDateTime(Date);
    }
    return FValue;
}

void TnpqParamItem::SetAsVariant(const QVariant& Value) {
    SetValue(rtl::VarToStr(Value));
}

bool TnpqParamItem::IsNull() const {
    // Wider than the blank test in AsVariant: text made of several spaces is null here, yet is not
    // turned into Null at the top of AsVariant.
    return FValue.trimmed().isEmpty();
}

TnpqTypeInclusionExV TnpqParamItem::DataTypes(Integer Index) const {
    if (Index < 0 || Index >= DataTypesCount()) {
        return tiUnknown;
    }
    return FDataTypes[static_cast<std::size_t>(Index)];
}

void TnpqParamItem::SetDataTypes(Integer Index, TnpqTypeInclusionExV Value) {
    if (Index < 0) {
        return;
    }
    if (Index >= DataTypesCount()) {
        // Grows the list to reach the index and fills the gap with tiUnknown. Setting index 3 on
        // an empty list leaves four entries, the first three unknown.
        FDataTypes.resize(static_cast<std::size_t>(Index) + 1, tiUnknown);
    }
    FDataTypes[static_cast<std::size_t>(Index)] = Value;
}

QString TnpqParamItem::DataTypesAsString() const {
    QStringList Names;
    for (const TnpqTypeInclusionExV Type : FDataTypes) {
        Names.append(EnumInfoOf(Type).NameOf(Type));
    }
    return Names.join(u';');
}

void TnpqParamItem::SetDataTypesAsString(const QString& Value) {
    FDataTypes.clear();
    // Splitting an empty string yields one empty name, so without this return the list would end
    // up with one entry instead of none.
    if (Value.isEmpty()) {
        return;
    }
    const TEnumInfo& Info = EnumInfoOf(TnpqTypeInclusionExV{});
    for (const QString& Name : Value.split(u';')) {
        const int Ordinal = Info.ValueOf(Name.trimmed());
        // An unrecognised name keeps its place as tiUnknown. Dropping it would shift the types
        // after it, which are read by position.
        FDataTypes.push_back(Ordinal < 0 ? tiUnknown : static_cast<TnpqTypeInclusionExV>(Ordinal));
    }
}

QString TnpqParamItem::SeparadorValores(Integer Index) const {
    if (Index < 0 || Index >= SeparadorValoresCount()) {
        return QString();
    }
    return FSeparadorValores[static_cast<std::size_t>(Index)];
}

// The answer comes from the data model, reached through the set, so an item outside a set, or in a
// set without a model, has no dictionary field.
TField* TnpqParamItem::InfoDicionario() {
    if (FParent == nullptr || FParent->DataModel() == nullptr) {
        return nullptr;
    }
    return FParent->DataModel()->DoGetDicionario(this);
}

// The control type defined in the dictionary wins over the item's own. FCtrlType is used when
// there is no field or the field carries no definition.
TnTipoControle TnpqParamItem::InfoCtrlType() {
    if (TField* Field = InfoDicionario()) {
        if (TnFieldDefinicao* Def = nUtilDB::Definicao(Field)) {
            return Def->TipoControle();
        }
    }
    return FCtrlType;
}

// Empty expressions get defaults: the source becomes "ori.Value", and property "Text" gives the
// destination "dest.Text". With a custom destination AProperty is not used. The item owns the
// binding, and its destructor drops it.
void TnpqParamItem::BindValue(TObject* AObject, const QString& AProperty,
                              const QString& ACustomOrigemExpression,
                              const QString& ACustomDestinoExpression) {
    const QString Origem =
        ACustomOrigemExpression.isEmpty() ? QStringLiteral("ori.Value") : ACustomOrigemExpression;
    const QString Destino =
        ACustomDestinoExpression.isEmpty() ? QStringLiteral("dest.") + AProperty : ACustomDestinoExpression;
    FBindingList.push_back(std::make_unique<TBindingExpression>(this, AObject, Origem, Destino));
}

// Alias, value and split kind go through their setters because those also refresh the set's index,
// the bound objects and the check box; the other fields are copied straight. Parent, control,
// bindings and the split values stay as they were on this item.
void TnpqParamItem::Assign(TPersistent* Source) {
    auto* From = dynamic_cast<TnpqParamItem*>(Source);
    if (From == nullptr) {
        TComponent::Assign(Source);
        return;
    }
    SetAlias(From->FAlias);
    SetValue(From->FValue);
    FParType = From->FParType;
    FCaption = From->FCaption;
    FNaoGravarValorIni = From->FNaoGravarValorIni;
    FMask = From->FMask;
    FVisible = From->FVisible;
    FConsult = From->FConsult;
    FConsultFields = From->FConsultFields;
    FConsultMultSelect = From->FConsultMultSelect;
    FConsultFiltroAdic = From->FConsultFiltroAdic;
    FCtrlType = From->FCtrlType;
    FComboBoxStyle = From->FComboBoxStyle;
    FCtrlNameValues = From->FCtrlNameValues;
    FExpressoes->Assign(From->FExpressoes.get());
    FHint = From->FHint;
    FCaptionSeparador = From->FCaptionSeparador;
    FCaptionAccordion = From->FCaptionAccordion;
    FExpansivel = From->FExpansivel;
    SetTipoSeparar(From->FTipoSeparar);
    FSepararValor = From->FSepararValor;
    FDicionario = From->FDicionario;
    FDataTypes = From->FDataTypes;
    FPosition = From->FPosition;
    FRequerid = From->FRequerid;
    // The mark can be gained by copying but not lost: a secret item stays secret even when the
    // source is not.
    FSecreto = FSecreto || From->FSecreto;
    IsDeleted = From->IsDeleted;
}

TComponent* TnpqParamItem::GetParentComponent() const {
    return FParent;
}

// The parent's type decides who takes the item: an order-by, a query or a parameter set, each by
// its own method, which does the linking.
void TnpqParamItem::SetParentComponent(TComponent* Value) {
    if (auto* OrderBy = dynamic_cast<TnpqPowerOrderBy*>(Value)) {
        OrderBy->LoadParam(this);
        return;
    }
    if (auto* Definition = dynamic_cast<TnpqPowerQuery*>(Value)) {
        Definition->AttachParamItem(this);
        return;
    }
    auto* Set = dynamic_cast<TnpqPowerParam*>(Value);
    if (Set == nullptr) {
        // Set is null at this point, so the call below depends on RaiseAttach throwing and not
        // returning.
        RaiseAttach(WrongParent(this, Value));
    }
    Set->LoadParam(this);
}

// ---- Sets ---------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnpqPowerParam) {
    P.Boolean("SeparadoresUsar", &TnpqPowerParam::SeparadoresUsar, &TnpqPowerParam::SetSeparadoresUsar)
        .Default(false);
    P.String("Caption", &TnpqPowerParam::Caption, &TnpqPowerParam::SetCaption);
    P.String("SufixoFrames", &TnpqPowerParam::SufixoFrames, &TnpqPowerParam::SetSufixoFrames);
    P.Boolean("IgnorarValoresExternalVar", &TnpqPowerParam::IgnorarValoresExternalVar,
              &TnpqPowerParam::SetIgnorarValoresExternalVar)
        .Default(false);
}

// The component passed in serves both as owner and as logical parent; DataModel later tests the
// parent's type.
TnpqPowerParam::TnpqPowerParam(TComponent* AOwner) : TComponent(AOwner), FParent(AOwner) {}

TnpqPowerParam::~TnpqPowerParam() {
    LiberarObjetoEvento();
    Clear();
}

// A set held by a query or a filter uses that holder's model. FDataModel counts only for a set
// with some other parent or none.
TnpqModel* TnpqPowerParam::DataModel() const {
    if (const auto* Definition = dynamic_cast<const TnpqPowerQuery*>(FParent)) {
        return Definition->DataModel();
    }
    if (const auto* Filter = dynamic_cast<const TnpqPowerFilter*>(FParent)) {
        return Filter->DataModel();
    }
    return FDataModel;
}

TComponent* TnpqPowerParam::GetParentComponent() const {
    return FParent;
}

// A query or filter links the set through its own method; for any other parent the pointer is
// simply stored.
void TnpqPowerParam::SetParentComponent(TComponent* Value) {
    if (auto* Definition = dynamic_cast<TnpqPowerQuery*>(Value)) {
        Definition->AttachParams(this);
    } else if (auto* Filter = dynamic_cast<TnpqPowerFilter*>(Value)) {
        Filter->LoadParams(this);
    } else {
        FParent = Value;
    }
}

void TnpqPowerParam::RaiseAlias(const QString& _AAlias) {
    throw EnpqError(QStringLiteral("Erro: Apelido de Parâmetro [%1] não existe").arg(_AAlias));
}

// Returns the lowest list position of a live item with this alias, or -1. The index is rebuilt
// here when stale, so this const method does write to the cached fields.
Integer TnpqPowerParam::FindLiveIndex(const QString& _AAlias) const {
    if (!FIndexValid) {
        FIndex.clear();
        for (std::size_t I = 0; I < FParams.size(); ++I) {
            if (FParams[I] != nullptr) {
                // Deleted items are indexed too, and one key may hold several positions. That is
                // why flipping IsDeleted, as DeleteParams does, needs no rebuild.
                FIndex[npqNames::Key(FParams[I]->Alias())].push_back(static_cast<Integer>(I));
            }
        }
        FIndexValid = true;
    }
    const auto It = FIndex.constFind(npqNames::Key(npqNames::Cut(_AAlias)));
    if (It == FIndex.cend()) {
        return -1;
    }
    // Positions were added in ascending order, so the first live one is the lowest. If an alias
    // sits at 1 (deleted) and 4 (live), the result is 4.
    for (const Integer I : *It) {
        if (!FParams[static_cast<std::size_t>(I)]->IsDeleted) {
            return I;
        }
    }
    return -1;
}

TnpqParamItem* TnpqPowerParam::FindLive(const QString& _AAlias) const {
    const Integer I = FindLiveIndex(_AAlias);
    return I < 0 ? nullptr : FParams[static_cast<std::size_t>(I)];
}

bool TnpqPowerParam::HasParams() const {
    return std::any_of(FParams.begin(), FParams.end(),
                       [](const TnpqParamItem* I) { return I && !I->IsDeleted; });
}

// With ShowError on, a missing alias throws; with it off, the caller gets null and must test for
// it. ParamUnCheck returns null in both cases.
TnpqParamItem* TnpqPowerParam::Param(const QString& _AAlias) {
    TnpqParamItem* Item = FindLive(_AAlias);
    if (Item == nullptr && ShowError) {
        RaiseAlias(npqNames::Cut(_AAlias));
    }
    return Item;
}

bool TnpqPowerParam::ParamExists(const QString& _AAlias) {
    return FindLive(_AAlias) != nullptr;
}

TnpqParamItem* TnpqPowerParam::ParamUnCheck(const QString& _AAlias) {
    return FindLive(_AAlias);
}

// The match is case sensitive and the first in list order wins. The deleted flag is not consulted
// here.
TnpqParamItem* TnpqPowerParam::ParamStartWith(const QString& _APrefixo) const {
    for (TnpqParamItem* Item : FParams) {
        if (Item != nullptr && Item->Alias().startsWith(_APrefixo, Qt::CaseSensitive)) {
            return Item;
        }
    }
    return nullptr;
}

// Scans the list instead of using the index lookup because _AIsDeleted may ask for deleted items
// as well, which FindLiveIndex skips. A miss throws or gives -1, depending on ShowError.
Integer TnpqPowerParam::GetParamAliasIndex(const QString& _AAlias, bool _AIsDeleted) {
    const QString Alias = npqNames::Cut(_AAlias);
    for (std::size_t I = 0; I < FParams.size(); ++I) {
        const TnpqParamItem* Item = FParams[I];
        if (Item != nullptr && (_AIsDeleted || !Item->IsDeleted) && npqNames::Same(Item->Alias(), Alias)) {
            return static_cast<Integer>(I);
        }
    }
    if (ShowError) {
        RaiseAlias(Alias);
    }
    return -1;
}

// Shared guard for access by position: a bad index throws when ShowError is on and otherwise
// returns false.
bool TnpqPowerParam::IsParamIndex(Integer iIndex) const {
    if (iIndex >= 0 && iIndex < Count()) {
        return true;
    }
    if (ShowError) {
        throw EnpqError(QStringLiteral("Erro: Índice [%1] do parâmetro não existe").arg(iIndex));
    }
    return false;
}

// Null can mean a bad index with ShowError off or an empty slot, and the item returned may be
// flagged as deleted.
TnpqParamItem* TnpqPowerParam::Params(Integer Index) const {
    return IsParamIndex(Index) ? FParams[static_cast<std::size_t>(Index)] : nullptr;
}

void TnpqPowerParam::SetParams(Integer Index, TnpqParamItem* Value) {
    if (IsParamIndex(Index)) {
        FParams[static_cast<std::size_t>(Index)] = Value;
        AliasesChanged();
    }
}

QString TnpqPowerParam::Names(Integer Index) const {
    // Does its own range test instead of calling IsParamIndex, so a bad index gives an empty name
    // whatever ShowError says.
    if (Index < 0 || Index >= Count() || FParams[static_cast<std::size_t>(Index)] == nullptr) {
        return QString();
    }
    return FParams[static_cast<std::size_t>(Index)]->Name();
}

// A missing alias reads as empty text and does not raise, even with ShowError on.
QString TnpqPowerParam::Values(const QString& _AAlias) {
    const TnpqParamItem* Item = FindLive(_AAlias);
    return Item != nullptr ? Item->Value() : QString();
}

// Writing to an alias with no live item creates one, with the remaining settings at the defaults
// of TnpqParamDef.
void TnpqPowerParam::SetValues(const QString& _AAlias, const QString& Value) {
    if (TnpqParamItem* Item = FindLive(_AAlias)) {
        Item->SetValue(Value);
        return;
    }
    TnpqParamDef Def;
    Def.Alias = _AAlias;
    Def.Value = Value;
    AddParam(Def);
}

// Prefers what the control shows now over the stored value, as the two can differ while the user
// is editing. A frame that throws while being read gives empty text.
QString TnpqPowerParam::ControlValue(const QString& _AAlias) {
    TnpqParamItem* Item = FindLive(_AAlias);
    if (Item == nullptr) {
        return QString();
    }
    if (auto* Frame = dynamic_cast<TnFraControle*>(Item->Control())) {
        try {
            return Frame->Text();
        } catch (const std::exception&) {
            return QString();
        }
    }
    return Item->Value();
}

// With a frame only the frame is written here; without one the text goes to the stored value,
// creating the parameter if needed. SetParamControlValue writes both.
void TnpqPowerParam::SetControlValue(const QString& _AAlias, const QString& Value) {
    TnpqParamItem* Item = FindLive(_AAlias);
    if (auto* Frame = Item != nullptr ? dynamic_cast<TnFraControle*>(Item->Control()) : nullptr) {
        Frame->SetText(Value);
    } else {
        SetValues(_AAlias, Value);
    }
}

void TnpqPowerParam::SetParamControlValue(const QString& _AAlias, const QString& Value) {
    SetControlValue(_AAlias, Value);
    SetValues(_AAlias, Value);
}

// One name returns the stored text as it is, or empty text if missing. Several names return a list
// in the order asked, converted by AsVariant, with Null holding the place of a missing one.
QVariant TnpqPowerParam::FieldValues(const QString& _ANames) {
    if (!_ANames.contains(u';')) {
        return Values(_ANames);
    }
    QVariantList Result;
    for (const QString& Name : _ANames.split(u';')) {
        const TnpqParamItem* Item = FindLive(Name);
        Result.append(Item != nullptr ? Item->AsVariant() : rtl::Null());
    }
    return Result;
}

// Unlike SetValues, an alias that is not found is skipped and not created.
void TnpqPowerParam::SetFieldValues(const QString& _ANames, const QVariant& Value) {
    if (!_ANames.contains(u';')) {
        if (TnpqParamItem* Item = FindLive(_ANames)) {
            Item->SetAsVariant(Value);
        }
        return;
    }
    const QVariantList Values = Value.toList();
    const QStringList Names = _ANames.split(u';');
    // Names and values pair up by position and the shorter list sets the limit: three names with
    // two values leave the third parameter untouched. A value that cannot become a list gives an
    // empty one, so nothing is written.
    for (qsizetype I = 0; I < Names.size() && I < Values.size(); ++I) {
        if (TnpqParamItem* Item = FindLive(Names[I])) {
            Item->SetAsVariant(Values[I]);
        }
    }
}

void TnpqPowerParam::GetParamsList(std::vector<TnpqParamItem*>& List, const QString& FieldNames) {
    for (const QString& Name : FieldNames.split(u';', Qt::SkipEmptyParts)) {
        // Goes through Param, so a missing name throws when ShowError is on and otherwise adds a
        // null entry. The list is appended to, not cleared first.
        List.push_back(Param(Name));
    }
}

// Updates parameters that exist on both sides and adds none. If the source repeats an alias, its
// last value is the one that stays.
void TnpqPowerParam::AssignValues(TnpqPowerParam* _ASource) {
    if (_ASource == nullptr) {
        return;
    }
    for (const TnpqParamItem* From : _ASource->FParams) {
        if (From == nullptr) {
            continue;
        }
        if (TnpqParamItem* Item = FindLive(From->Alias())) {
            Item->SetValue(From->Value());
        }
    }
}

void TnpqPowerParam::Limpar() {
    for (TnpqParamItem* Item : FParams) {
        if (Item != nullptr) {
            // A single space, not empty text; IsNull and AsVariant both treat it as null. Deleted
            // items are blanked as well.
            Item->SetValue(QStringLiteral(" "));
        }
    }
}

// Returns the list position of the item it filled. If the alias is not live and ForceNew is off,
// the first deleted item is revived; otherwise a new one is appended. Adding an alias that is
// already live therefore makes a second item, and lookups keep finding the earlier one.
Integer TnpqPowerParam::AddParam(const TnpqParamDef& Def) {
    TnpqParamItem* Item = nullptr;
    bool Appended = false;
    if (FindLive(Def.Alias) == nullptr && !Def.ForceNew) {
        const auto It = std::find_if(FParams.begin(), FParams.end(),
                                     [](const TnpqParamItem* I) { return I && I->IsDeleted; });
        if (It != FParams.end()) {
            Item = *It;
        }
    }
    if (Item == nullptr) {
        Item = new TnpqParamItem();
        Appended = true;
    }
    // Must come before SetAlias, which reaches the set's AliasesChanged through the parent.
    Item->SetParent(this);
    Item->SetPosition(-1);
    Item->SetAlias(Def.Alias);
    Item->SetValue(Def.Value);
    Item->SetParType(Def.ParType);
    Item->SetCaption(Def.Caption);
    Item->SetNaoGravarValorIni(Def.NaoGravarValorIni);
    Item->SetMask(Def.Mask);
    Item->SetVisible(Def.Visible);
    Item->SetConsult(Def.Consult);
    Item->SetConsultFields(Def.ConsultFields);
    Item->SetConsultMultSelect(Def.ConsultMultSelect);
    Item->SetConsultFiltroAdic(Def.ConsultFiltroAdic);
    Item->SetCtrlType(Def.CtrlType);
    Item->SetComboBoxStyle(Def.ComboBoxStyle);
    Item->SetCtrlNameValues(Def.CtrlNameValues);
    Item->SetHint(Def.Hint);
    Item->SetCaptionSeparador(Def.CaptionSeparador);
    Item->SetCaptionAccordion(Def.CaptionAccordion);
    Item->SetTipoSeparar(Def.TipoSeparar);
    Item->SetSepararValor(Def.TipoSepararValor);
    Item->SetDicionario(Def.Dicionario);
    // A revived item may still carry the types of its former use.
    Item->ClearDataTypes();
    Item->SetRequerid(Def.Required);
    Item->IsDeleted = false;
    Item->SetExpansivel(Def.Expansivel);
    Item->Expressoes()->SetExpressions(Def.ExpressaoEnabled, Def.ExpressaoVisible, Def.ExpressaoRequired,
                                       Def.ExpressaoValue, Def.ExpressaoClear, Def.ExpressaoMask,
                                       Def.ForcarValue, Def.PermiteAlterarValorCloud);
    if (Appended) {
        FParams.push_back(Item);
        // The alias setter ran before the item was in the list, so the index has to be refreshed
        // again now that it has a position.
        AliasesChanged();
    }
    // The position is the list size, capped at the top of SmallInt. Reviving slot 1 in a list of
    // five gives Position 5, yet the item stays in slot 1 until Ordenar runs.
    Item->SetPosition(static_cast<SmallInt>(std::min<Integer>(Count(), 32767)));
    // A revived item can sit anywhere in the list, so its index is searched for and not assumed to
    // be the last.
    const auto It = std::find(FParams.begin(), FParams.end(), Item);
    return static_cast<Integer>(It - FParams.begin());
}

// Copies the parameter's settings into an item of this set; the one passed in is not adopted and
// stays with its holder. Null gives -1.
Integer TnpqPowerParam::AddParam(TnpqParamItem* _AParam, bool /*_AForceNew*/) {
    if (_AParam == nullptr) {
        return -1;
    }
    const TnExpressoesField* E = _AParam->Expressoes();
    TnpqParamDef Def;
    Def.Alias = _AParam->Alias();
    Def.Value = _AParam->Value();
    Def.ParType = _AParam->ParType();
    Def.Caption = _AParam->Caption();
    Def.Mask = _AParam->Mask();
    Def.Consult = _AParam->Consult();
    Def.ConsultFields = _AParam->ConsultFields();
    Def.Visible = _AParam->Visible();
    Def.ConsultMultSelect = _AParam->ConsultMultSelect();
    Def.CtrlType = _AParam->CtrlType();
    Def.ComboBoxStyle = _AParam->ComboBoxStyle();
    Def.CtrlNameValues = _AParam->CtrlNameValues();
    Def.Dicionario = _AParam->Dicionario();
    Def.Hint = _AParam->Hint();
    Def.CaptionSeparador = _AParam->CaptionSeparador();
    Def.TipoSeparar = _AParam->TipoSeparar();
    Def.TipoSepararValor = _AParam->SepararValor();
    Def.ConsultFiltroAdic = _AParam->ConsultFiltroAdic();
    Def.Required = _AParam->Requerid();
    Def.Expansivel = _AParam->Expansivel();
    Def.ExpressaoEnabled = E->ExpressaoEnabled();
    Def.ExpressaoRequired = E->ExpressaoRequired();
    Def.ExpressaoValue = E->ExpressaoValue();
    Def.ExpressaoVisible = E->ExpressaoVisible();
    Def.ExpressaoClear = E->ExpressaoClear();
    Def.ExpressaoMask = E->ExpressaoMask();
    Def.ForcarValue = E->ForcarValor();
    Def.PermiteAlterarValorCloud = E->PermiteAlterarValorCloud();
    Def.CaptionAccordion = _AParam->CaptionAccordion();
    const Integer Index = AddParam(Def);
    TnpqParamItem* Item = FParams[static_cast<std::size_t>(Index)];
    // The overload above numbers the item by list size, so the source's own position is put back
    // afterwards.
    Item->SetPosition(_AParam->Position());
    Item->ClearDataTypes();
    for (Integer I = 0; I < _AParam->DataTypesCount(); ++I) {
        Item->SetDataTypes(I, _AParam->DataTypes(I));
    }
    Item->SetRequerid(_AParam->Requerid());
    // The definition has no part in this mark, so it is carried over separately. It is set here
    // but not cleared.
    if (_AParam->Secreto()) {
        Item->MarcarSecreto();
    }
    return Index;
}

// Flags items instead of freeing them, so pointers held elsewhere stay valid and AddParam can
// reuse the slots. Types in _AIgnore are kept.
void TnpqPowerParam::DeleteParams(TnpqParamTypeSet _AIgnore) {
    for (TnpqParamItem* Item : FParams) {
        if (Item != nullptr && !_AIgnore.Contains(Item->ParType())) {
            Item->IsDeleted = true;
        }
    }
}

void TnpqPowerParam::Clear() {
    std::vector<TnpqParamItem*> Items;
    // The list is emptied before the first delete, so nothing that runs during destruction can
    // reach a half-destroyed item through the set.
    Items.swap(FParams);
    AliasesChanged();
    for (TnpqParamItem* Item : Items) {
        if (Item != nullptr) {
            // Clearing the parent stops the item's destructor from calling DetachParam on this
            // set.
            Item->SetParent(nullptr);
            delete Item;
        }
    }
}

void TnpqPowerParam::ClearAndDestroyControls() {
    std::vector<TnpqParamItem*> Items;
    Items.swap(FParams);
    AliasesChanged();
    for (TnpqParamItem* Item : Items) {
        if (Item == nullptr) {
            continue;
        }
        TWinControl* Frame = Item->Control();
        // The pointer is saved and the item's reference dropped before the control is deleted, so
        // the item does not point at a dead control.
        Item->SetControl(nullptr);
        delete Frame;
        Item->SetParent(nullptr);
        delete Item;
    }
}

// The sort is stable, so equal positions keep their present order; an empty slot counts as 0. The
// index stores list positions and has to be rebuilt after the move.
void TnpqPowerParam::Ordenar() {
    std::stable_sort(FParams.begin(), FParams.end(), [](const TnpqParamItem* A, const TnpqParamItem* B) {
        return (A ? A->Position() : 0) < (B ? B->Position() : 0);
    });
    AliasesChanged();
}

void TnpqPowerParam::ForEach(const TonLoopItem& _AProcedure) {
    // Loops by index and rereads the size on each pass, so a callback may append parameters
    // without invalidating the loop, and they are visited too. Empty slots and deleted items are
    // also passed on.
    for (std::size_t I = 0; I < FParams.size(); ++I) {
        _AProcedure(FParams[I]);
    }
}

void TnpqPowerParam::ForEach(const TonLoopItemBreak& _AProcedure) {
    for (std::size_t I = 0; I < FParams.size(); ++I) {
        bool Break = false;
        _AProcedure(FParams[I], Break);
        if (Break) {
            return;
        }
    }
}

void TnpqPowerParam::Assign(TPersistent* Source) {
    auto* From = dynamic_cast<TnpqPowerParam*>(Source);
    if (From == nullptr) {
        TComponent::Assign(Source);
        return;
    }
    // Must precede Clear, which would otherwise delete the very items about to be copied.
    if (From == this) {
        return;
    }
    Clear();
    // This reorders the source set itself, not a copy. Items are then added in position order, and
    // deleted ones are left behind.
    From->Ordenar();
    for (TnpqParamItem* Item : From->FParams) {
        if (Item != nullptr && !Item->IsDeleted) {
            AddParam(Item, false);
        }
    }
}

void TnpqPowerParam::AddAction(TAction* _AAction) {
    if (_AAction != nullptr) {
        // Stored under the upper-cased name, so FindAction ignores case. Adding another action
        // with the same name replaces the earlier one, and a later rename is not picked up.
        FActions.insert(_AAction->Name().toUpper(), _AAction);
    }
}

TAction* TnpqPowerParam::FindAction(const QString& _AActionName) const {
    return FActions.value(_AActionName.toUpper(), nullptr);
}

void TnpqPowerParam::ExecutarAction(const QString& _AActionName) {
    // An unknown name does nothing and raises no error.
    if (TAction* Action = FindAction(_AActionName)) {
        Action->Execute();
    }
}

void TnpqPowerParam::BindValue(const QString& _AAlias, TObject* _AObject, const QString& _AStringProperty,
                               const QString& _ACustomDestinoExpression,
                               const QString& _ACustomOrigemExpression) {
    if (TnpqParamItem* Item = FindLive(_AAlias)) {
        // The expression arguments swap places: this method takes the destination first, while the
        // item's BindValue takes the source first.
        Item->BindValue(_AObject, _AStringProperty, _ACustomOrigemExpression, _ACustomDestinoExpression);
    }
}

void TnpqPowerParam::GetChildren(const TGetChildProc& Proc, TComponent* /*Root*/) {
    // A filter's set keeps the parameters its conditions make; any other the user's.
    const TnpqParamType Kind = dynamic_cast<const TnpqPowerFilter*>(FParent) != nullptr ? npqptFilter : npqptUser;
    for (TnpqParamItem* Item : FParams) {
        if (Item != nullptr && !Item->IsDeleted && Item->ParType() == Kind) {
            Proc(Item);
        }
    }
}

void TnpqPowerParam::LoadParam(TComponent* cParam) {
    npqNames::AttachStreamed(cParam, [&] {
        auto* Item = dynamic_cast<TnpqParamItem*>(cParam);
        if (Item == nullptr) {
            throw EInvalidCast(
                QStringLiteral("%1 não é um parâmetro").arg(QString::fromLatin1(cParam->ClassName())));
        }
        // An item moving from another set leaves it first; in two lists at once it would be
        // deleted by both.
        if (Item->Parent() != nullptr && Item->Parent() != this) {
            Item->Parent()->DetachParam(Item);
        }
        Item->SetParent(this);
        // An item already in the list is not added again, since Clear would then delete it twice.
        if (std::find(FParams.begin(), FParams.end(), Item) == FParams.end()) {
            FParams.push_back(Item);
        }
        AliasesChanged();
    });
}

// Runs from the item's own destructor as well as when an item moves to another set, so it must not
// delete the item. Positions may shift, hence the index refresh.
void TnpqPowerParam::DetachParam(TnpqParamItem* Item) {
    npqNames::Detach(FParams, Item);
    AliasesChanged();
}
