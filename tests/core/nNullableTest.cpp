// Nullable<T>: the value and its presence, its type name and text form, and its published
// Variant property.
#include <gtest/gtest.h>

#include "core/nNullable.h"
#include "core/nTypInfo.h"
#include "platform/classes/Component.h"
#include "platform/rtl/Format.h"

namespace {
// Two nullable fields and two plain dates. Only Dia gets a registered type name, so Outro shows
// the result without one.
class TComNulo : public TPersistent {
    TARNEX_CLASS(TComNulo, TPersistent)
public:
    Nullable<double> Valor;
    Nullable<TTime> Hora;
    TDateTime Dia;
    TDateTime Outro;
};
}  // namespace

TARNEX_IMPLEMENT_CLASS(TComNulo) {
    nNullable::Publicar<&TComNulo::Valor>(P, "Valor");
    nNullable::Publicar<&TComNulo::Hora>(P, "Hora");
    P.DateTime("Dia", &TComNulo::Dia);
    // The name is registered per class and property; the property itself is still published
    // through DateTime.
    nTypInfo::RegisterPropTypeName(TComNulo::StaticClass(), "Dia", "TDate");
    P.DateTime("Outro", &TComNulo::Outro);
}

namespace {

TEST(Nullable, ValueAndPresence) {
    Nullable<SmallInt> N;
    EXPECT_FALSE(N.HasValue());
    // An empty value returns the caller's fallback, here 3, whereas Value() throws.
    EXPECT_EQ(N.GetValueOrDefault(3), 3);
    EXPECT_THROW(N.Value(), EInvalidOperation);
    N = SmallInt(7);
    EXPECT_EQ(N.Value(), 7);
    N.Clear();
    EXPECT_FALSE(N.HasValue());
    // Clear also resets the stored value, so the old 7 does not linger behind the missing flag.
    EXPECT_EQ(N.FValue, 0);
    EXPECT_EQ(Nullable<TDate>::TypeName(), "Nullable<System.TDate>");
    EXPECT_EQ(Nullable<SmallInt>::TypeName(), "Nullable<System.SmallInt>");
}

TEST(Nullable, TextFormAndParse) {
    EXPECT_EQ(Nullable<double>().ToString(), "");
    // The expected text comes from the same runtime formatter, so the check does not hard-code a
    // decimal separator.
    EXPECT_EQ(Nullable<double>(1234.5).ToString(), rtl::FloatToStr(1234.5));
    EXPECT_EQ(Nullable<TTime>(TTime(0.5)).ToString(), rtl::TimeToStr(TDateTime(0.5)));
    // Outside the calendar a day count reads as its number instead of failing.
    EXPECT_EQ(Nullable<TDateTime>(TDateTime(1e300)).ToString(), rtl::FloatToStr(1e300));
    // Parsing takes the dot as thousands separator and the comma as decimal mark, giving 1234.5.
    EXPECT_EQ(Nullable<double>::Parse("1.234,5"), Nullable<double>(1234.5));
    // Blank text parses to an empty value, not to an error.
    EXPECT_FALSE(Nullable<Integer>::Parse("  ").HasValue());
    EXPECT_THROW(Nullable<Integer>::Parse("abc"), EConvertError);
    // 70000 is above the 16-bit maximum of 32767 and must raise instead of wrapping round to 4464.
    EXPECT_THROW(Nullable<SmallInt>::Parse("70000"), EConvertError);
}

TEST(NullableProperty, VariantPropertyOfTheNullablesTypeName) {
    TComNulo O;
    const TPropInfo* Prop = O.ClassType()->FindProperty("Valor");
    ASSERT_NE(Prop, nullptr);
    EXPECT_EQ(Prop->Kind, tkVariant);
    EXPECT_TRUE(rtl::VarIsNull(Prop->GetVariant(&O)));
    Prop->SetVariant(&O, 2.5);
    EXPECT_EQ(O.Valor, Nullable<double>(2.5));
    EXPECT_EQ(Prop->GetVariant(&O), QVariant(2.5));
    // Writing a Null variant through the property empties the field.
    Prop->SetVariant(&O, rtl::Null());
    EXPECT_FALSE(O.Valor.HasValue());
    // A quarter of a day is 06:00. The variant must carry a date type, not a plain double.
    O.Hora = TTime(0.25);
    EXPECT_EQ(rtl::VarType(O.ClassType()->FindProperty("Hora")->GetVariant(&O)), rtl::varDate);

    TnClassInfo Info(&O);
    EXPECT_EQ(Info.PropertyByName("Valor")->PropTypeName(), "Nullable<System.Double>");
    // The lower-case "hora" finds Hora, so the lookup ignores case.
    EXPECT_EQ(Info.PropertyByName("hora")->PropTypeName(), "Nullable<System.TTime>");
    EXPECT_EQ(Info.PropertyByName("Dia")->PropTypeName(), "TDate");
    EXPECT_EQ(Info.PropertyByName("Outro")->PropTypeName(), "TDateTime");  // not registered
}

}  // namespace
