/*
 * Reads and writes object fields and properties as variants, choosing the conversion by the
 * member's type name. Classes declare their fields into a locked side table, from which lookups
 * walk the class chain; static dictionaries map type names to converters, setters, getters and
 * dataset field types. The two dispatch functions at the end handle enumerations and object
 * references themselves, try the dictionaries next and fall back to text. Object references travel
 * as numeric addresses, and one is accepted back just when an earlier read handed it out and the
 * object can still be confirmed.
 */
#include "data/datasets/nUtilRTTI.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "core/nTipos.h"
#include "core/nTypInfo.h"
#include "core/nUtil/Numeros.h"
#include "core/nUtil/Utilitarios.h"
#include "platform/classes/Component.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Variant.h"

namespace nUtilRTTI {

// --- Fields -----------------------------------------------------------------------------------------

TRttiField::TRttiField(const QString& AName, const QString& ATypeName, TClass AOwner, const std::type_info& AType,
                       std::function<void*(TObject*)> AAddress)
    : FName(AName), FTypeName(ATypeName), FOwner(AOwner), FType(&AType), FAddress(std::move(AAddress)) {}

// Checks the object's class before running the address function, which would otherwise be applied
// to an object that lacks the member. A nil object raises the same error, with "nil" as the class
// name.
void* TRttiField::Address(TObject* AObject) const {
    if (AObject == nullptr || !AObject->InheritsFrom(FOwner)) {
        throw EnTypInfo(QStringLiteral("O campo %1 não pertence à classe %2")
                            .arg(FName, AObject == nullptr ? QStringLiteral("nil")
                                                           : QString::fromUtf8(AObject->ClassName())));
    }
    return FAddress(AObject);
}

namespace {
// The C++ type each listed type name is stored as.
const std::type_info* ListedFieldType(const QString& ATypeName) {
    // Several names can share one C++ type: TDate and TDateTime are both stored as TDateTime,
    // TMarginSize as Integer. A name missing here yields nullptr, which CheckFieldType takes as
    // nothing to check.
    static const QHash<QString, const std::type_info*> Tipos = {
        {QStringLiteral("string"), &typeid(QString)},
        {QStringLiteral("TDate"), &typeid(TDateTime)},
        {QStringLiteral("TDateTime"), &typeid(TDateTime)},
        {QStringLiteral("Double"), &typeid(double)},
        {QStringLiteral("Integer"), &typeid(Integer)},
        {QStringLiteral("SmallInt"), &typeid(SmallInt)},
        {QStringLiteral("TMarginSize"), &typeid(Integer)},
        {QStringLiteral("Boolean"), &typeid(bool)},
        {Nullable<TTime>::TypeName(), &typeid(Nullable<TTime>)},
        {Nullable<TDate>::TypeName(), &typeid(Nullable<TDate>)},
        {Nullable<TDateTime>::TypeName(), &typeid(Nullable<TDateTime>)},
        {Nullable<double>::TypeName(), &typeid(Nullable<double>)},
        {Nullable<Integer>::TypeName(), &typeid(Nullable<Integer>)},
        {Nullable<SmallInt>::TypeName(), &typeid(Nullable<SmallInt>)},
    };
    const auto It = Tipos.constFind(ATypeName);
    return It == Tipos.constEnd() ? nullptr : It.value();
}

// Declared fields per class, with the lock that guards the map. The lists are const and shared, so
// replacing an entry does not disturb a reader that still holds the old list.
struct TSideTables {
    std::mutex Lock;
    std::unordered_map<TClass, std::shared_ptr<const std::vector<TRttiField>>> Classes;
};
// Built on first use, so a declaration made during another unit's static initialisation already
// finds the tables ready.
TSideTables& SideTables() {
    static TSideTables Tables;
    return Tables;
}
// Returns a shared pointer copied under the lock; callers then iterate without holding it. The
// result is nullptr for a class that declared nothing, and base classes are not consulted.
std::shared_ptr<const std::vector<TRttiField>> OwnFields(TClass AClass) {
    TSideTables& T = SideTables();
    const std::lock_guard Guard(T.Lock);
    const auto It = T.Classes.find(AClass);
    return It == T.Classes.end() ? nullptr : It->second;
}
}  // namespace

// Compares the declared type name with the member's real C++ type: "Integer" over a double raises,
// while a name outside the list passes unchecked.
void detail::CheckFieldType(const QString& ATypeName, const std::type_info& AType, const QString& AName) {
    const std::type_info* Esperado = ListedFieldType(ATypeName);
    if (Esperado != nullptr && *Esperado != AType) {
        throw EnTypInfo(QStringLiteral("O campo %1 não é do tipo %2").arg(AName, ATypeName));
    }
}

// Replaces the whole field list of the class; a second call does not add to the first. Owners are
// checked before the table is touched, so a wrong entry leaves the previous list in place.
void DeclararCampos(TClass AClass, std::vector<TRttiField> ACampos) {
    for (const TRttiField& Campo : ACampos) {
        if (Campo.Owner() != AClass) {
            throw EnTypInfo(QStringLiteral("O campo %1 não é da classe %2").arg(Campo.Name(), AClass->ClassName()));
        }
    }
    auto Lista = std::make_shared<const std::vector<TRttiField>>(std::move(ACampos));
    TSideTables& T = SideTables();
    const std::lock_guard Guard(T.Lock);
    T.Classes[AClass] = std::move(Lista);
}

// Returns copies ordered from the root class down to AClass, each class's fields in declaration
// order. The chain is collected upwards and then walked in reverse to get that order.
std::vector<TRttiField> Campos(TClass AClass) {
    std::vector<TClass> Cadeia;
    for (TClass C = AClass; C != nullptr; C = C->ClassParent()) {
        Cadeia.push_back(C);
    }
    std::vector<TRttiField> Resultado;
    for (auto It = Cadeia.rbegin(); It != Cadeia.rend(); ++It) {
        if (const auto Proprios = OwnFields(*It)) {
            Resultado.insert(Resultado.end(), Proprios->begin(), Proprios->end());
        }
    }
    return Resultado;
}

// Searches from AClass upwards, so a field of a derived class hides one of the same name in a
// base; letter case is ignored. The pointer refers into the registered list and is valid until
// that class is declared again.
const TRttiField* AcharCampo(TClass AClass, const QString& AName) {
    for (TClass C = AClass; C != nullptr; C = C->ClassParent()) {
        if (const auto Proprios = OwnFields(C)) {
            for (const TRttiField& Campo : *Proprios) {
                if (rtl::SameText(Campo.Name(), AName)) {
                    return &Campo;
                }
            }
        }
    }
    return nullptr;
}

// --- Conversions ------------------------------------------------------------------------------------

namespace {
// None of them raises: Null, arrays and values without a text give the default.
bool SemValor(const QVariant& V) {
    return rtl::VarIsNull(V) || rtl::VarIsArray(V);
}

QString Texto(const QVariant& V) {
    if (SemValor(V)) {
        return QString();
    }
    try {
        return rtl::VarToStr(V);
    } catch (const Exception&) {
        return QString();
    }
}

// Numbers and dates convert directly; other values go through their text, and text that is no
// number gives 0.
double Real(const QVariant& V) {
    if (SemValor(V)) {
        return 0;
    }
    if (rtl::VarIsNumeric(V) || rtl::VarIsType(V, rtl::varDate)) {
        try {
            return rtl::VarToDouble(V);
        } catch (const Exception&) {
            return 0;
        }
    }
    return rtl::StrToFloatDef(Texto(V), 0);
}

// Unlike Real, this turns numbers into text too and leaves the reading to nUtil::StrParaFloatDef.
double RealFormatado(const QVariant& V) {
    if (SemValor(V)) {
        return 0;
    }
    return nUtil::StrParaFloatDef(Texto(V), 0);
}

Integer Inteiro(const QVariant& V) {
    if (SemValor(V)) {
        return 0;
    }
    return nUtil::VarToIntDef(QVariant(Texto(V)), 0);
}

// Numeric values skip the detour through text that Inteiro takes. Text is trimmed first, so " 42 "
// gives 42 and "abc" gives 0.
Int64 Inteiro64(const QVariant& V) {
    if (SemValor(V)) {
        return 0;
    }
    if (rtl::VarIsNumeric(V)) {
        try {
            return rtl::VarToInt64(V);
        } catch (const Exception&) {
            return 0;
        }
    }
    return rtl::StrToInt64Def(Texto(V).trimmed(), 0);
}

// Just "true" in either letter case and "1" count as true; "2", Null and an empty text are false.
bool Booleano(const QVariant& V) {
    const QString T = Texto(V).toUpper();
    return T == QLatin1String("TRUE") || T == QLatin1String("1");
}

// The member the entry acts on, checked to be of the entry's C++ type.
template <class S>
S& Membro(const TRttiField& AField, TObject* AObject) {
    // The address arrives as void*, so the cast below checks nothing itself. Without this
    // comparison a mismatched entry would read or overwrite memory as the wrong type.
    if (AField.Type() != typeid(S)) {
        throw EnTypInfo(QStringLiteral("O campo %1 não é do tipo %2").arg(AField.Name(), AField.TypeName()));
    }
    return *static_cast<S*>(AField.Address(AObject));
}

// --- Entries ----------------------------------------------------------------------------------------

QVariant TransformText(const QVariant& V) {
    return Texto(V);
}
// The number is a day count with the time as its fraction: 2.25 means two days and six hours after
// the base day. Null becomes 0, the base day itself, not an absent date.
QVariant TransformDate(const QVariant& V) {
    return rtl::VarFromDateTime(TDateTime(Real(V)));
}
QVariant TransformFloat(const QVariant& V) {
    return RealFormatado(V);
}
QVariant TransformInteger(const QVariant& V) {
    return Inteiro(V);
}
QVariant TransformBoolean(const QVariant& V) {
    return Booleano(V);
}

void SetFieldText(const TRttiField& F, TObject* O, const QVariant& V) {
    Membro<QString>(F, O) = Texto(V);
}
void SetFieldDate(const TRttiField& F, TObject* O, const QVariant& V) {
    Membro<TDateTime>(F, O) = TDateTime(Real(V));
}
void SetFieldFloat(const TRttiField& F, TObject* O, const QVariant& V) {
    Membro<double>(F, O) = RealFormatado(V);
}
void SetFieldInteger(const TRttiField& F, TObject* O, const QVariant& V) {
    Membro<Integer>(F, O) = Inteiro(V);
}
void SetFieldSmallInt(const TRttiField& F, TObject* O, const QVariant& V) {
    Membro<SmallInt>(F, O) = static_cast<SmallInt>(Inteiro(V));
}

// Null clears the value; anything else converts and marks it present.
template <class T, auto Converter>
Nullable<T> ParaNullable(const QVariant& V) {
    // Null and unreadable input differ here: Null leaves the value absent, while "abc" for an
    // Integer is present with the value 0.
    if (rtl::VarIsNull(V)) {
        return Nullable<T>();
    }
    return Nullable<T>(static_cast<T>(Converter(V)));
}
// The converter is a template argument, so one function body serves the date, floating-point and
// integer entries of the dictionary.
template <class T, auto Converter>
void SetFieldNullable(const TRttiField& F, TObject* O, const QVariant& V) {
    Membro<Nullable<T>>(F, O) = ParaNullable<T, Converter>(V);
}

QVariant GetFieldText(const TRttiField& F, TObject* O) {
    return Membro<QString>(F, O);
}
QVariant GetFieldDate(const TRttiField& F, TObject* O) {
    // Returned as a day count, the form SetFieldDate reads back through Real.
    return static_cast<double>(Membro<TDateTime>(F, O));
}
QVariant GetFieldFloat(const TRttiField& F, TObject* O) {
    return Membro<double>(F, O);
}
QVariant GetFieldInteger(const TRttiField& F, TObject* O) {
    return Membro<Integer>(F, O);
}
QVariant GetFieldSmallInt(const TRttiField& F, TObject* O) {
    // Widened so that SmallInt and Integer fields both reach the caller as an Integer variant.
    return static_cast<Integer>(Membro<SmallInt>(F, O));
}

template <class T>
QVariant NullableParaVariant(const Nullable<T>& N) {
    if (!N.HasValue()) {
        return rtl::Null();
    }
    // Integer and SmallInt come out as Integer; double and the date and time types come out as
    // double, the dates being day counts.
    if constexpr (std::is_integral_v<T>) {
        return static_cast<Integer>(N.FValue);
    } else {
        return static_cast<double>(N.FValue);
    }
}
template <class T>
QVariant GetFieldNullable(const TRttiField& F, TObject* O) {
    return NullableParaVariant(Membro<Nullable<T>>(F, O));
}

// Property functions go through the accessors of TPropInfo instead of a memory address, so they
// need no Membro type check.
void SetPropText(const TPropInfo& P, TObject* O, const QVariant& V) {
    P.SetStr(O, Texto(V));
}
void SetPropDate(const TPropInfo& P, TObject* O, const QVariant& V) {
    P.SetFloat(O, Real(V));
}
void SetPropFloat(const TPropInfo& P, TObject* O, const QVariant& V) {
    P.SetFloat(O, RealFormatado(V));
}
// Also serves SmallInt and TMarginSize, because SetOrd takes ordinals whatever the property's
// width.
void SetPropInteger(const TPropInfo& P, TObject* O, const QVariant& V) {
    P.SetOrd(O, Inteiro(V));
}
// Nullable properties are Variant properties over the member (nNullable::Publicar).
template <class T, auto Converter>
void SetPropNullable(const TPropInfo& P, TObject* O, const QVariant& V) {
    P.SetVariant(O, nNullable::ParaVariant(ParaNullable<T, Converter>(V)));
}

QVariant GetPropText(const TPropInfo& P, TObject* O) {
    return P.GetStr(O);
}
// Also serves TDate and TDateTime properties, which therefore read as day counts.
QVariant GetPropFloat(const TPropInfo& P, TObject* O) {
    return P.GetFloat(O);
}
QVariant GetPropInteger(const TPropInfo& P, TObject* O) {
    return static_cast<Integer>(P.GetOrd(O));
}
// Passes the property's variant through ParaNullable and back, so a Null stays Null and other
// values come out as Integer or double like the nullable fields.
template <class T, auto Converter>
QVariant GetPropNullable(const TPropInfo& P, TObject* O) {
    return NullableParaVariant(ParaNullable<T, Converter>(P.GetVariant(O)));
}

constexpr const char* NullTTime = "Nullable<System.TTime>";
constexpr const char* NullTDate = "Nullable<System.TDate>";
constexpr const char* NullTDateTime = "Nullable<System.TDateTime>";
constexpr const char* NullDouble = "Nullable<System.Double>";
constexpr const char* NullInteger = "Nullable<System.Integer>";
constexpr const char* NullSmallInt = "Nullable<System.SmallInt>";
}  // namespace

// Converts a value without needing an object. SmallInt shares the Integer entry and so yields an
// Integer variant; the nullable names have no entry.
const TDicRtti<TRttiTransformValue>& DicTransformValue() {
    static const TDicRtti<TRttiTransformValue> Dic = {
        {"string", &TransformText},     {"TDate", &TransformDate},      {"TDateTime", &TransformDate},
        {"Double", &TransformFloat},    {"Integer", &TransformInteger}, {"SmallInt", &TransformInteger},
        {"Boolean", &TransformBoolean},
    };
    return Dic;
}

// SmallInt needs its own function here, unlike in DicSetProperty, because Membro demands the exact
// C++ type of the member. The nullable entries pair each type with its converter, RealFormatado
// for doubles and Real for dates.
const TDicRtti<TRttiSetFieldProc>& DicSetField() {
    static const TDicRtti<TRttiSetFieldProc> Dic = {
        {"string", &SetFieldText},
        {"TDate", &SetFieldDate},
        {"TDateTime", &SetFieldDate},
        {"Double", &SetFieldFloat},
        {"Integer", &SetFieldInteger},
        {"SmallInt", &SetFieldSmallInt},
        {NullTTime, &SetFieldNullable<TTime, Real>},
        {NullTDate, &SetFieldNullable<TDate, Real>},
        {NullTDateTime, &SetFieldNullable<TDateTime, Real>},
        {NullDouble, &SetFieldNullable<double, RealFormatado>},
        {NullInteger, &SetFieldNullable<Integer, Inteiro>},
        {NullSmallInt, &SetFieldNullable<SmallInt, Inteiro>},
    };
    return Dic;
}

// Enumerations have no entries because SetarValorPropriedade handles them before it looks here.
const TDicRtti<TRttiSetPropertyProc>& DicSetProperty() {
    // The Nullable entries write as the field ones do.
    static const TDicRtti<TRttiSetPropertyProc> Dic = {
        {"string", &SetPropText},
        {"TDate", &SetPropDate},
        {"TDateTime", &SetPropDate},
        {"Double", &SetPropFloat},
        {"Integer", &SetPropInteger},
        {"SmallInt", &SetPropInteger},
        {"TMarginSize", &SetPropInteger},
        {NullTTime, &SetPropNullable<TTime, Real>},
        {NullTDate, &SetPropNullable<TDate, Real>},
        {NullTDateTime, &SetPropNullable<TDateTime, Real>},
        {NullDouble, &SetPropNullable<double, RealFormatado>},
        {NullInteger, &SetPropNullable<Integer, Inteiro>},
        {NullSmallInt, &SetPropNullable<SmallInt, Inteiro>},
    };
    return Dic;
}

// Dates and nullable dates read as day counts, and an absent nullable value reads as Null.
const TDicRtti<TRttiGetFieldFunc>& DicGetField() {
    static const TDicRtti<TRttiGetFieldFunc> Dic = {
        {"string", &GetFieldText},
        {"TDate", &GetFieldDate},
        {"TDateTime", &GetFieldDate},
        {"Double", &GetFieldFloat},
        {"Integer", &GetFieldInteger},
        {"SmallInt", &GetFieldSmallInt},
        {NullTTime, &GetFieldNullable<TTime>},
        {NullTDate, &GetFieldNullable<TDate>},
        {NullTDateTime, &GetFieldNullable<TDateTime>},
        {NullDouble, &GetFieldNullable<double>},
        {NullInteger, &GetFieldNullable<Integer>},
        {NullSmallInt, &GetFieldNullable<SmallInt>},
    };
    return Dic;
}

// Nullable doubles use Real here, which takes a numeric variant directly instead of through its
// text. TMarginSize has no entry either and also reads as text.
const TDicRtti<TRttiGetPropertyFunc>& DicGetProperty() {
    // "Nullable<System.TTime>" has no entry: it reads as text.
    static const TDicRtti<TRttiGetPropertyFunc> Dic = {
        {"string", &GetPropText},
        {"TDate", &GetPropFloat},
        {"TDateTime", &GetPropFloat},
        {"Double", &GetPropFloat},
        {"Integer", &GetPropInteger},
        {"SmallInt", &GetPropInteger},
        {NullTDate, &GetPropNullable<TDate, Real>},
        {NullTDateTime, &GetPropNullable<TDateTime, Real>},
        {NullDouble, &GetPropNullable<double, Real>},
        {NullInteger, &GetPropNullable<Integer, Inteiro>},
        {NullSmallInt, &GetPropNullable<SmallInt, Inteiro>},
    };
    return Dic;
}

// If a name appears twice, the later entry replaces the earlier one.
TDicFieldType::TDicFieldType(std::initializer_list<std::pair<const char*, TEntrada>> AEntradas) {
    for (const auto& [Nome, Entrada] : AEntradas) {
        FItens.insert(QString::fromLatin1(Nome), Entrada);
    }
}

// AValue is left untouched when the name is unknown, so check the result before using it. Names
// are matched with their exact letter case.
bool TDicFieldType::TryGetValue(const QString& ATypeName, TFieldType& AValue) const {
    const auto It = FItens.constFind(ATypeName);
    if (It == FItens.constEnd()) {
        return false;
    }
    // The connection type is asked on each call, so the answer follows the current one:
    // "TDateTime" gives ftDate on Oracle and ftDateTime elsewhere, while "TDate" gives ftDate on
    // both.
    AValue = It->DataNoOracle && nTipos::TipoConAtual() == TTipoCon::Oracle ? ftDate : It->Tipo;
    return true;
}

// The flag marks the types that become ftDate on Oracle; it is set for TDateTime and its nullable
// form. The nullable TTime has no entry.
const TDicFieldType& DicFieldType() {
    static const TDicFieldType Dic = {
        {"string", {ftString, false}},
        {"TDate", {ftDate, false}},
        {"TDateTime", {ftDateTime, true}},
        {"Double", {ftFloat, false}},
        {"Integer", {ftInteger, false}},
        {"SmallInt", {ftSmallint, false}},
        {"Boolean", {ftBoolean, false}},
        {NullTDate, {ftDate, false}},
        {NullTDateTime, {ftDateTime, true}},
        {NullDouble, {ftFloat, false}},
        {NullInteger, {ftInteger, false}},
        {NullSmallInt, {ftSmallint, false}},
    };
    return Dic;
}

// --- Object addresses -------------------------------------------------------------------------------

namespace {
// The addresses reads handed out, held weakly: a component until it goes (free notification);
// another object while the component it was read from is alive and its property still holds it.
class TObjetosEntregues final : public TComponent {
public:
    // It has no owner, so no other component frees it; it derives from TComponent to receive
    // Notification.
    TObjetosEntregues() : TComponent(nullptr) {}

    // Records an object that a property read is about to return as a number, so that Achar can
    // recognise that number later. Prop is kept by address and must outlive the record.
    void Entregar(TObject* Objeto, TObject* Fonte, const TPropInfo& Prop) {
        const std::lock_guard Guard(FLock);
        if (auto* Componente = dynamic_cast<TComponent*>(Objeto)) {
            // emplace reports whether the address is new, so the notification is requested once
            // per recorded component however often it is read.
            if (FComponentes.emplace(reinterpret_cast<quintptr>(Objeto), Componente).second) {
                Componente->FreeNotification(this);
            }
            return;
        }
        // An object that is no component cannot announce its end, so it is tracked through the
        // component it was read from. If the source is no component either, nothing is recorded
        // and the number will be refused when written back.
        auto* Dono = dynamic_cast<TComponent*>(Fonte);
        if (Dono == nullptr) {
            return;
        }
        // Several sources may hold the same object; each pair of source and property is listed
        // once.
        auto& Lista = FLidos[reinterpret_cast<quintptr>(Objeto)];
        for (const TLido& L : Lista) {
            if (L.Fonte == Dono && L.Prop == &Prop) {
                return;
            }
        }
        // One source can appear under many objects, so the sources are kept in a set of their own
        // and asked for notification once.
        if (FFontes.insert(Dono).second) {
            Dono->FreeNotification(this);
        }
        Lista.push_back({Dono, &Prop});
    }

    // The live object at Endereco a read handed out; nullptr when none.
    TObject* Achar(quintptr Endereco) {
        const std::lock_guard Guard(FLock);
        // An entry here means the component is still alive, since Notification removes it when it
        // goes.
        if (const auto It = FComponentes.find(Endereco); It != FComponentes.end()) {
            return It->second;
        }
        // The number itself is never dereferenced. The property is read again from its living
        // source, and the object counts as found if the property still returns the same address;
        // another source is tried otherwise.
        if (const auto It = FLidos.find(Endereco); It != FLidos.end()) {
            for (const TLido& L : It->second) {
                TObject* Atual = L.Prop->GetObject(L.Fonte);
                if (reinterpret_cast<quintptr>(Atual) == Endereco) {
                    return Atual;
                }
            }
        }
        return nullptr;
    }

protected:
    // Forgets a component that is going, both as an object handed out and as a source of others.
    // Without this, a stale address could later match a different object placed at the same spot.
    void Notification(TComponent* AComponent, TOperation Operation) override {
        TComponent::Notification(AComponent, Operation);
        if (Operation != opRemove) {
            return;
        }
        const std::lock_guard Guard(FLock);
        FComponentes.erase(reinterpret_cast<quintptr>(AComponent));
        if (FFontes.erase(AComponent) != 0) {
            // The loop header has no increment because the last line of the body advances: erase
            // already returns the next element, and std::next is used when the list still has
            // sources.
            for (auto It = FLidos.begin(); It != FLidos.end();) {
                std::erase_if(It->second, [AComponent](const TLido& L) { return L.Fonte == AComponent; });
                It = It->second.empty() ? FLidos.erase(It) : std::next(It);
            }
        }
    }

private:
    // Where an object was read from: the source component and the property that returned it.
    struct TLido {
        TComponent* Fonte;
        const TPropInfo* Prop;
    };
    // Recursive because property getters and FreeNotification run while it is held and may lead
    // back here on the same thread.
    std::recursive_mutex FLock;
    // Components by address, alive as long as they are listed.
    std::unordered_map<quintptr, TComponent*> FComponentes;
    // Other objects by address, with the places they were read from; an emptied list is removed
    // along with its key.
    std::unordered_map<quintptr, std::vector<TLido>> FLidos;
    // The components named as a source in FLidos, which lets Notification skip the scan for the
    // rest.
    std::unordered_set<TComponent*> FFontes;
};

// Never freed: components that outlive the program's statics still tell it they go.
TObjetosEntregues& ObjetosEntregues() {
    static TObjetosEntregues* const Objetos = new TObjetosEntregues();
    return *Objetos;
}

[[noreturn]] void RaiseEnderecoInvalido(const QVariant& V) {
    throw EConvertError(QStringLiteral("'%1' não é o endereço de um objeto vivo").arg(Texto(V)));
}

// 0 for Null; the number as an address otherwise (EConvertError when it is none).
quintptr Endereco(const QVariant& V) {
    if (rtl::VarIsNullOrEmpty(V)) {
        return 0;
    }
    const TVarType Tipo = rtl::VarType(V);
    // Taken before the signed branch, because an address in the upper half of the 64-bit range
    // does not fit an Int64.
    if (Tipo == rtl::varUInt64) {
        return static_cast<quintptr>(V.toULongLong());
    }
    // A Boolean is ordinal but no address, so it ends in the error below, as a negative number
    // does.
    if (rtl::VarIsOrdinal(V) && Tipo != rtl::varBoolean) {
        const Int64 Valor = rtl::VarToInt64(V);
        if (Valor >= 0) {
            return static_cast<quintptr>(Valor);
        }
    } else if (rtl::VarIsStr(V)) {
        bool Ok = false;
        // Accepts an address that was carried as text: " 1234 " gives 1234, while "abc" or an
        // empty text raises.
        const qulonglong Valor = V.toString().trimmed().toULongLong(&Ok);
        if (Ok) {
            return static_cast<quintptr>(Valor);
        }
    }
    RaiseEnderecoInvalido(V);
}

// Booleans take every nonzero number as True, so -1 is stored as 1. For other enumerations an
// ordinal outside the range becomes 0: with the range 0 to 2, a 7 is written as 0. Without
// enumeration data the number goes through unchanged.
void SetarEnumeracao(const TPropInfo& P, TObject* O, const QVariant& V) {
    Int64 Ordinal = Inteiro64(V);
    if (P.Enum == &rtl::BooleanEnumInfo()) {
        Ordinal = Ordinal != 0 ? 1 : 0;
    } else if (P.Enum != nullptr && (Ordinal < P.Enum->Min() || Ordinal > P.Enum->Max())) {
        Ordinal = 0;
    }
    P.SetOrd(O, Ordinal);
}
}  // namespace

// --- Dispatch ---------------------------------------------------------------------------------------

QVariant PegarValorPropriedade(const TPropInfo& AProperty, TObject* AObject) {
    // The kind is decided before the type name, since enumeration and class type names are
    // open-ended and could not be listed in the dictionary.
    switch (AProperty.Kind) {
        case tkEnumeration:
            return QVariant::fromValue<qlonglong>(AProperty.GetOrd(AObject));
        case tkClass: {
            TObject* Objeto = AProperty.GetObject(AObject);
            if (Objeto != nullptr) {
                // Registering the object here is what lets SetarValorPropriedade accept the
                // returned number later.
                ObjetosEntregues().Entregar(Objeto, AObject, AProperty);
            }
            // A nil reference reads as 0, which writes back as nil.
            return QVariant::fromValue<qulonglong>(reinterpret_cast<quintptr>(Objeto));
        }
        default:
            break;
    }
    const QString Tipo = nTypInfo::PropTypeName(AProperty);
    if (const TRttiGetPropertyFunc* Ler = DicGetProperty().Find(Tipo)) {
        return (*Ler)(AProperty, AObject);
    }
    // Types without an entry read as text through the general property wrapper, as nullable TTime
    // does.
    TnClassInfo Info(AObject);
    return nTypInfo::NewPropInfo(&Info, &AProperty)->GetAsString();
}

// Counterpart of PegarValorPropriedade, with the same order of choices, so that a value read there
// can be written here.
void SetarValorPropriedade(const TPropInfo& AProperty, TObject* AObject, const QVariant& AValue) {
    switch (AProperty.Kind) {
        case tkEnumeration:
            SetarEnumeracao(AProperty, AObject, AValue);
            return;
        case tkClass: {
            const quintptr Numero = Endereco(AValue);
            TObject* Objeto = nullptr;
            if (Numero != 0) {
                // The address must be one that a read handed out. An unknown one raises before
                // SetObject runs, so the property keeps its old reference.
                Objeto = ObjetosEntregues().Achar(Numero);
                if (Objeto == nullptr) {
                    RaiseEnderecoInvalido(AValue);
                }
            }
            AProperty.SetObject(AObject, Objeto);
            return;
        }
        default:
            break;
    }
    const QString Tipo = nTypInfo::PropTypeName(AProperty);
    if (const TRttiSetPropertyProc* Escrever = DicSetProperty().Find(Tipo)) {
        (*Escrever)(AProperty, AObject, AValue);
        // Stops here so that the text fallback below does not write the property a second time.
        return;
    }
    TnClassInfo Info(AObject);
    // VarToStr is called directly here, so an exception it raises reaches the caller; the
    // dictionary entries would put a default value in its place.
    nTypInfo::NewPropInfo(&Info, &AProperty)->SetAsString(rtl::VarToStr(AValue));
}
}  // namespace nUtilRTTI
