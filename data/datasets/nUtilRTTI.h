#pragma once
// Variants to and from the published properties of any object and the fields its class
// declares, chosen by the name of the member's type (nTypInfo::PropTypeName: "Double",
// "TDate", "Nullable<System.Integer>"). Six read-only tables keyed by that name (exact case)
// hold the converters; PegarValorPropriedade and SetarValorPropriedade dispatch on them.
//
//   const TPropInfo* Prop = Modulo->ClassType()->FindProperty("Valor");
//   nUtilRTTI::SetarValorPropriedade(*Prop, Modulo, "1.234,56");   // a Double: 1234.56
//   QVariant V = nUtilRTTI::PegarValorPropriedade(*Prop, Modulo);
//
// C++ has no field reflection: a class names the members the field tables may act on in its
// side table (DeclararCampos), each with its type name.
//
//   nUtilRTTI::DeclararCampos(TFoo::StaticClass(), {nUtilRTTI::Campo<TFoo>("FTotal", &TFoo::FTotal)});
//   const nUtilRTTI::TRttiField* F = nUtilRTTI::AcharCampo(TFoo::StaticClass(), "FTotal");
//   (*nUtilRTTI::DicSetField().Find(F->TypeName()))(*F, &Foo, Null());   // a Nullable: cleared
//
// Object properties read as the object's address (unsigned 64-bit); writing takes back only 0
// or an address a read handed out for an object still alive. Threads: the tables are built once
// and only read; reading and writing members is the caller's thread's business, and object
// properties belong to the main thread (the addresses are held through free notifications).
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <initializer_list>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "core/nNullable.h"
#include "platform/classes/TypeInfo.h"
#include "platform/db/DB.h"

namespace nUtilRTTI {

// A member of a class that its side table declares as a field.
class TRttiField {
public:
    TRttiField(const QString& AName, const QString& ATypeName, TClass AOwner, const std::type_info& AType,
               std::function<void*(TObject*)> AAddress);
    const QString& Name() const { return FName; }
    const QString& TypeName() const { return FTypeName; }
    // The declaring class; the field is read only in its instances.
    TClass Owner() const { return FOwner; }
    // The C++ type the field is stored as (TDate and TTime members as TDateTime).
    const std::type_info& Type() const { return *FType; }
    // The member inside AObject, as Type(); EnTypInfo when AObject is no instance of Owner().
    void* Address(TObject* AObject) const;

private:
    QString FName;
    QString FTypeName;
    TClass FOwner;
    const std::type_info* FType;
    std::function<void*(TObject*)> FAddress;
};

namespace detail {
// The type name a member of type V goes by when none is given; empty for the unlisted.
template <class V>
QString TypeNameOf() {
    if constexpr (std::is_same_v<V, QString>) {
        return QStringLiteral("string");
    } else if constexpr (std::is_same_v<V, TDate>) {
        return QStringLiteral("TDate");
    } else if constexpr (std::is_same_v<V, TTime>) {
        return QStringLiteral("TTime");
    } else if constexpr (std::is_same_v<V, TDateTime>) {
        return QStringLiteral("TDateTime");
    } else if constexpr (std::is_same_v<V, double>) {
        return QStringLiteral("Double");
    } else if constexpr (std::is_same_v<V, Integer>) {
        return QStringLiteral("Integer");
    } else if constexpr (std::is_same_v<V, SmallInt>) {
        return QStringLiteral("SmallInt");
    } else if constexpr (std::is_same_v<V, bool>) {
        return QStringLiteral("Boolean");
    } else if constexpr (requires { V::TypeName(); }) {
        return V::TypeName();
    } else {
        return QString();
    }
}
// TDate and TTime members are read and written as the TDateTime they are.
template <class V>
using StorageOf = std::conditional_t<std::is_same_v<V, TDate> || std::is_same_v<V, TTime>, TDateTime, V>;

// EnTypInfo when a listed type name is given to a member of another C++ type.
void CheckFieldType(const QString& ATypeName, const std::type_info& AType, const QString& AName);
}  // namespace detail

// The field Member of T (or of a base of T) named AName, of the type name its C++ type goes by
// unless ATypeName names another of the same C++ type ("TDate" for a TDateTime).
template <class T, class B, class V>
TRttiField Campo(const QString& AName, V B::*Member, const QString& ATypeName = QString()) {
    static_assert(std::is_base_of_v<B, T> && std::is_base_of_v<TObject, T>, "a field of T or of its bases");
    using S = detail::StorageOf<V>;
    const QString Nome = ATypeName.isEmpty() ? detail::TypeNameOf<V>() : ATypeName;
    detail::CheckFieldType(Nome, typeid(S), AName);
    return TRttiField(AName, Nome, T::StaticClass(), typeid(S), [Member](TObject* AObject) -> void* {
        return static_cast<S*>(&(static_cast<T*>(AObject)->*Member));
    });
}

// The side table of AClass (replacing an earlier one); every field must be of AClass
// (EnTypInfo otherwise). Thread-safe.
void DeclararCampos(TClass AClass, std::vector<TRttiField> ACampos);
// The fields of AClass and of its ancestors, ancestors first.
std::vector<TRttiField> Campos(TClass AClass);
// By name ignoring ASCII case, the class's own before its ancestors'; nullptr when none. The
// pointer stays valid until that class's side table is declared again.
const TRttiField* AcharCampo(TClass AClass, const QString& AName);

// --- Tables ---------------------------------------------------------------------------------------

using TRttiSetFieldProc = void (*)(const TRttiField& _AField, TObject* _AObject, const QVariant& _AValue);
using TRttiSetPropertyProc = void (*)(const TPropInfo& _AProperty, TObject* _AObject, const QVariant& _AValue);
using TRttiGetFieldFunc = QVariant (*)(const TRttiField& _AField, TObject* _AObject);
using TRttiGetPropertyFunc = QVariant (*)(const TPropInfo& _AProperty, TObject* _AObject);
// The value as a Variant of the type's kind (text, date-time, Double, Integer, Boolean).
using TRttiTransformValue = QVariant (*)(const QVariant& _AValue);

// A table from the declared type name (exact case) to its entry.
template <class V>
class TDicRtti {
public:
    TDicRtti(std::initializer_list<std::pair<const char*, V>> AEntradas) {
        for (const auto& [Nome, Valor] : AEntradas) {
            FItens.insert(QString::fromLatin1(Nome), Valor);
        }
    }
    // nullptr when the type has no entry.
    const V* Find(const QString& ATypeName) const {
        const auto It = FItens.constFind(ATypeName);
        return It == FItens.constEnd() ? nullptr : &It.value();
    }
    bool TryGetValue(const QString& ATypeName, V& AValue) const {
        const V* Valor = Find(ATypeName);
        if (Valor != nullptr) {
            AValue = *Valor;
        }
        return Valor != nullptr;
    }
    bool ContainsKey(const QString& ATypeName) const { return FItens.contains(ATypeName); }
    qsizetype Count() const { return FItens.size(); }
    QStringList Keys() const { return FItens.keys(); }

private:
    QHash<QString, V> FItens;
};

// The field type of the data-access layer per type name. "TDateTime" and
// "Nullable<System.TDateTime>" are dates while the process's database kind is Oracle, read at
// each lookup.
class TDicFieldType {
public:
    struct TEntrada {
        TFieldType Tipo;
        bool DataNoOracle;
    };
    TDicFieldType(std::initializer_list<std::pair<const char*, TEntrada>> AEntradas);
    bool TryGetValue(const QString& ATypeName, TFieldType& AValue) const;
    bool ContainsKey(const QString& ATypeName) const { return FItens.contains(ATypeName); }
    qsizetype Count() const { return FItens.size(); }
    QStringList Keys() const { return FItens.keys(); }

private:
    QHash<QString, TEntrada> FItens;
};

const TDicRtti<TRttiSetFieldProc>& DicSetField();
const TDicRtti<TRttiSetPropertyProc>& DicSetProperty();
const TDicRtti<TRttiGetFieldFunc>& DicGetField();
const TDicRtti<TRttiGetPropertyFunc>& DicGetProperty();
const TDicRtti<TRttiTransformValue>& DicTransformValue();
const TDicFieldType& DicFieldType();

// --- Properties by their type -----------------------------------------------------------------------

// Enumerations (Boolean too) as their ordinal (Int64); objects as their address (UInt64, 0 for
// none), which a later write takes back; the types of DicGetProperty by their entry; any other
// in its text form.
QVariant PegarValorPropriedade(const TPropInfo& AProperty, TObject* AObject);
// Enumerations from an integer (Null, text that is no number and ordinals out of range: the
// first member; Boolean: non-zero is True); objects from 0, Null or an address a read handed out
// for an object still alive (EConvertError for any other, nothing written); the types of
// DicSetProperty by their entry, which never raises; any other from the Variant's text through
// the property's own text conversion, whose errors (EConvertError) pass.
void SetarValorPropriedade(const TPropInfo& AProperty, TObject* AObject, const QVariant& AValue);
}  // namespace nUtilRTTI
