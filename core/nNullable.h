#pragma once
// Nullable<T>: a value and whether it is present, in this order (FValue, then FHasValue), for
// T among TDate, TTime, TDateTime, double, Integer and SmallInt. Published, it is a Variant
// property (Null without a value) of the framework's type name ("Nullable<System.Double>").
//
//   Nullable<double> Valor;                               // no value
//   Valor = 12.5;                                         // present
//   Valor.Clear();
//   nNullable::Publicar<&TFoo::Valor>(P, "Valor");        // in TFoo's declaration block
//
// TDate and TTime are TDateTime under the names the type tables tell apart.
#include <QString>
#include <QVariant>

#include "core/nTypInfo.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"
#include "platform/rtl/Variant.h"

struct TDate : TDateTime {
    using TDateTime::TDateTime;
    constexpr TDate(TDateTime Value) noexcept : TDateTime(Value) {}
};
struct TTime : TDateTime {
    using TDateTime::TDateTime;
    constexpr TTime(TDateTime Value) noexcept : TDateTime(Value) {}
};

namespace nNullable {
// Per value type: the framework's type name and the text form of a present value (a day count
// outside the calendar as its number). Parse raises EConvertError for text that is no value of
// the type.
template <class T>
struct TTraits;

#define TARNEX_NULLABLE_TRAITS_(Type, SystemName)      \
    template <>                                        \
    struct TTraits<Type> {                             \
        static constexpr const char* Name = SystemName; \
        static QString ToText(Type Value);             \
        static Type Parse(const QString& Text);        \
    };
TARNEX_NULLABLE_TRAITS_(TDate, "Nullable<System.TDate>")
TARNEX_NULLABLE_TRAITS_(TTime, "Nullable<System.TTime>")
TARNEX_NULLABLE_TRAITS_(TDateTime, "Nullable<System.TDateTime>")
TARNEX_NULLABLE_TRAITS_(double, "Nullable<System.Double>")
TARNEX_NULLABLE_TRAITS_(Integer, "Nullable<System.Integer>")
TARNEX_NULLABLE_TRAITS_(SmallInt, "Nullable<System.SmallInt>")
#undef TARNEX_NULLABLE_TRAITS_

// EInvalidOperation "Nullable sem valor".
[[noreturn]] void RaiseSemValor();
}  // namespace nNullable

template <class T>
struct Nullable {
    T FValue{};
    bool FHasValue = false;

    constexpr Nullable() noexcept = default;
    constexpr Nullable(T Value) noexcept : FValue(Value), FHasValue(true) {}

    constexpr bool HasValue() const noexcept { return FHasValue; }
    // EInvalidOperation without a value.
    T Value() const {
        if (!FHasValue) {
            nNullable::RaiseSemValor();
        }
        return FValue;
    }
    constexpr T GetValueOrDefault(T Default = T{}) const noexcept { return FHasValue ? FValue : Default; }
    constexpr void Clear() noexcept {
        FValue = T{};
        FHasValue = false;
    }

    static QString TypeName() { return QString::fromLatin1(nNullable::TTraits<T>::Name); }
    // Empty without a value.
    QString ToString() const { return FHasValue ? nNullable::TTraits<T>::ToText(FValue) : QString(); }
    // Empty text (blanks only) gives no value; other text EConvertError when it is no value of T.
    static Nullable Parse(const QString& Text) {
        const QString Limpo = Text.trimmed();
        if (Limpo.isEmpty()) {
            return Nullable();
        }
        return Nullable(nNullable::TTraits<T>::Parse(Limpo));
    }

    friend constexpr bool operator==(const Nullable& A, const Nullable& B) noexcept {
        return A.FHasValue == B.FHasValue && (!A.FHasValue || static_cast<double>(A.FValue) == static_cast<double>(B.FValue));
    }
};

namespace nNullable {
// Null without a value; else the value, as a date-time Variant for the date kinds (a Double
// outside the calendar).
template <class T>
QVariant ParaVariant(const Nullable<T>& AValor) {
    if (!AValor.HasValue()) {
        return rtl::Null();
    }
    if constexpr (std::is_integral_v<T>) {
        return static_cast<Integer>(AValor.FValue);
    } else if constexpr (std::is_same_v<T, double>) {
        return AValor.FValue;
    } else if (!(AValor.FValue.Value >= rtl::MinDateTime && AValor.FValue.Value <= rtl::MaxDateTime)) {
        return AValor.FValue.Value;  // outside the calendar: the number it is
    } else {
        return rtl::VarFromDateTime(AValor.FValue);
    }
}
// Null and Unassigned give no value; a value converts as the Variant routines do (their
// errors pass).
template <class T>
Nullable<T> DeVariant(const QVariant& AValor) {
    if (rtl::VarIsNullOrEmpty(AValor)) {
        return Nullable<T>();
    }
    if constexpr (std::is_integral_v<T>) {
        return Nullable<T>(static_cast<T>(rtl::VarToInt(AValor)));
    } else {
        return Nullable<T>(T(rtl::VarToDouble(AValor)));
    }
}

namespace detail {
template <class M>
struct TMembro;
template <class C, class T>
struct TMembro<Nullable<T> C::*> {
    using Classe = C;
    using Valor = T;
};
template <auto M>
QVariant Ler(typename TMembro<decltype(M)>::Classe& AObjeto) {
    return ParaVariant(AObjeto.*M);
}
template <auto M>
void Escrever(typename TMembro<decltype(M)>::Classe& AObjeto, const QVariant& AValor) {
    AObjeto.*M = DeVariant<typename TMembro<decltype(M)>::Valor>(AValor);
}
}  // namespace detail

// Publishes the Nullable member M of T (or of a base) as the Variant property ANome, of the
// type name of its Nullable (nTypInfo::PropTypeName).
template <auto M, class T>
TPropBuilder<T> Publicar(TPropertyDeclarer<T>& P, const QString& ANome) {
    using Valor = typename detail::TMembro<decltype(M)>::Valor;
    nTypInfo::RegisterPropTypeName(T::StaticClass(), ANome, Nullable<Valor>::TypeName());
    return P.Variant(ANome, &detail::Ler<M>, &detail::Escrever<M>);
}
}  // namespace nNullable

