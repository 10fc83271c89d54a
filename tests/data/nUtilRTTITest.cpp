// Module properties read and written by name (TnDM::GetRttiProperty / SetRttiProperty) and the
// type tables of nUtilRTTI beneath them.
#include <gtest/gtest.h>

#include <QVariantList>
#include <limits>
#include <memory>

#include "core/nTipos.h"
#include "core/nTypInfo.h"
#include "data/datasets/nDM_U.h"
#include "data/datasets/nUtilRTTI.h"
#include "platform/rtl/Variant.h"

// The ordinals run from 0 to 2. The cases below write 2 for the last member and 9 for a value past
// the range, which falls back to ordinal 0, raEsquerda.
TARNEX_ENUM(TRttiAlinhamento, raEsquerda, raCentro, raDireita)

// A published property per listed type name, and an Int64 of the unlisted.
class TdmRttiTeste : public TnDM {
    TARNEX_CLASS(TdmRttiTeste, TnDM)
public:
    using TnDM::TnDM;
    QString FTexto;
    TDateTime FData;
    TDateTime FMomento;
    double FValor = 0;
    Integer FQuantidade = 0;
    SmallInt FPequeno = 0;
    Integer FMargem = 0;
    bool FAtivo = false;
    TRttiAlinhamento FAlinhamento = raEsquerda;
    // Not owned: the tests keep the component in a unique_ptr of their own and point this member
    // at it.
    TComponent* FVizinho = nullptr;
    Nullable<TTime> FHora;
    Nullable<TDate> FDataNula;
    Nullable<TDateTime> FMomentoNulo;
    Nullable<double> FValorNulo;
    Nullable<Integer> FQuantidadeNula;
    Nullable<SmallInt> FPequenoNulo;
    Int64 FGrande = 0;
};

TARNEX_IMPLEMENT_CLASS(TdmRttiTeste) {
    P.String("Texto", &TdmRttiTeste::FTexto);
    P.DateTime("Data", &TdmRttiTeste::FData);
    // The member is a TDateTime, so the property would be named like "Momento". Registering
    // "TDate" gives it the other type name, and the type name is what the tables are searched by.
    nTypInfo::RegisterPropTypeName(TdmRttiTeste::StaticClass(), "Data", "TDate");
    P.DateTime("Momento", &TdmRttiTeste::FMomento);
    P.Float("Valor", &TdmRttiTeste::FValor);
    P.Integer("Quantidade", &TdmRttiTeste::FQuantidade);
    // The type name is given explicitly, so the property is found under "SmallInt" although it is
    // published through the Integer call.
    P.Integer("Pequeno", &TdmRttiTeste::FPequeno).TypeName("SmallInt");
    // "TMarginSize" has no entry in the transform table, so this property shows what happens to an
    // integer whose type name is unlisted: it reads back as text.
    P.Integer("Margem", &TdmRttiTeste::FMargem).TypeName("TMarginSize");
    P.Boolean("Ativo", &TdmRttiTeste::FAtivo);
    P.Enum("Alinhamento", &TdmRttiTeste::FAlinhamento);
    P.Component("Vizinho", &TdmRttiTeste::FVizinho);
    // The member is a template argument, so its type is known at compile time and no type name has
    // to be passed. The property is named in the "Nullable<System.TTime>" form.
    nNullable::Publicar<&TdmRttiTeste::FHora>(P, "Hora");
    nNullable::Publicar<&TdmRttiTeste::FDataNula>(P, "DataNula");
    nNullable::Publicar<&TdmRttiTeste::FMomentoNulo>(P, "MomentoNulo");
    nNullable::Publicar<&TdmRttiTeste::FValorNulo>(P, "ValorNulo");
    nNullable::Publicar<&TdmRttiTeste::FQuantidadeNula>(P, "QuantidadeNula");
    nNullable::Publicar<&TdmRttiTeste::FPequenoNulo>(P, "PequenoNulo");
    P.Int64("Grande", &TdmRttiTeste::FGrande);
}

namespace {

// Names the Variant type in words, so a failed comparison prints "Int64" against "Integer" rather
// than two type codes.
QString Tipo(const QVariant& V) {
    return rtl::VarTypeAsText(rtl::VarType(V));
}

class nUtilRTTITest : public ::testing::Test {
protected:
    // The test framework builds a new fixture for each test, so a module written to in one test is
    // back at its initial values in the next.
    std::unique_ptr<TdmRttiTeste> DM = std::make_unique<TdmRttiTeste>();
};

TEST_F(nUtilRTTITest, TypeNamesOfTheModuleProperties) {
    TnClassInfo Info(DM.get());
    // These texts must match the keys of the type tables to the letter, since the lookup there is
    // case sensitive. A property whose name differs in spelling would miss its entry and be
    // handled as an unlisted type.
    const std::pair<const char*, const char*> Casos[] = {
        {"Texto", "string"},
        {"Data", "TDate"},
        {"Momento", "TDateTime"},
        {"Valor", "Double"},
        {"Quantidade", "Integer"},
        {"Pequeno", "SmallInt"},
        {"Margem", "TMarginSize"},
        {"Ativo", "Boolean"},
        {"Alinhamento", "TRttiAlinhamento"},
        {"Vizinho", "TComponent"},
        {"Hora", "Nullable<System.TTime>"},
        {"DataNula", "Nullable<System.TDate>"},
        {"MomentoNulo", "Nullable<System.TDateTime>"},
        {"ValorNulo", "Nullable<System.Double>"},
        {"QuantidadeNula", "Nullable<System.Integer>"},
        {"PequenoNulo", "Nullable<System.SmallInt>"},
    };
    for (const auto& [Prop, Nome] : Casos) {
        // Stops the test on a missing property, because the next line dereferences the result.
        ASSERT_NE(Info.PropertyByName(Prop), nullptr) << Prop;
        EXPECT_EQ(Info.PropertyByName(Prop)->PropTypeName(), Nome) << Prop;
    }
}

// Written, then read back: the value and the Variant type it reads as.
TEST_F(nUtilRTTITest, WritesAndReadsEveryListedType) {
    struct TCaso {
        const char* Prop;
        QVariant Escrito;
        QVariant Lido;
        const char* TipoLido;
    };
    // Number texts use a point for thousands and a comma for decimals: "1.234,56" gives 1234.56.
    // Text that is no number gives 0. Booleans and enums read back as Int64 ordinals, dates as
    // Double, while "Margem" and "Hora" read back as text.
    const TCaso Casos[] = {
        {"Valor", "1.234,56", 1234.56, "Double"},
        {"Valor", "abc", 0.0, "Double"},
        {"Valor", 2.5, 2.5, "Double"},
        {"Quantidade", rtl::Null(), 0, "Integer"},
        {"Quantidade", "42", 42, "Integer"},
        {"Pequeno", 7, 7, "Integer"},
        {"Margem", 5, "5", "UnicodeString"},
        {"Texto", "olá", "olá", "UnicodeString"},
        {"Texto", rtl::Null(), "", "UnicodeString"},
        {"Ativo", 1, qlonglong(1), "Int64"},
        {"Ativo", 0, qlonglong(0), "Int64"},
        {"Ativo", true, qlonglong(1), "Int64"},
        {"Alinhamento", 2, qlonglong(2), "Int64"},
        {"Alinhamento", 9, qlonglong(0), "Int64"},
        {"Momento", 46000.75, 46000.75, "Double"},
        {"Momento", rtl::VarFromDateTime(TDateTime(45000.5)), 45000.5, "Double"},
        {"Data", "46001", 46001.0, "Double"},
        {"ValorNulo", 12.5, 12.5, "Double"},
        {"ValorNulo", rtl::Null(), rtl::Null(), "Null"},
        {"QuantidadeNula", 3, 3, "Integer"},
        {"QuantidadeNula", rtl::Null(), rtl::Null(), "Null"},
        {"PequenoNulo", 4, 4, "Integer"},
        {"DataNula", 46002, 46002.0, "Double"},
        {"MomentoNulo", 46003.25, 46003.25, "Double"},
        {"Hora", 0.5, rtl::VarToStr(rtl::VarFromDateTime(TDateTime(0.5))), "UnicodeString"},
        {"Hora", rtl::Null(), "", "UnicodeString"},
    };
    // The rows run in order on one module. The Null rows for "Texto", "ValorNulo",
    // "QuantidadeNula" and "Hora" come after a row that stored a value, so they show that Null
    // clears it and not merely that it was empty from the start.
    for (const TCaso& C : Casos) {
        SCOPED_TRACE(std::string(C.Prop) + " <- " + rtl::VarToStr(C.Escrito).toStdString());
        DM->SetRttiProperty(C.Prop, C.Escrito);
        const QVariant Lido = DM->GetRttiProperty(C.Prop);
        // Checked apart from the value, so a 1 that comes back as Int64 is not accepted where an
        // Integer is expected.
        EXPECT_EQ(Tipo(Lido), C.TipoLido);
        EXPECT_TRUE(rtl::VarSameValue(Lido, C.Lido)) << rtl::VarToStr(Lido).toStdString();
    }
    // The loop sees the values through GetRttiProperty alone. These checks look at the members
    // themselves: ordinal 2 must have become raDireita, and Null must have cleared the presence
    // flag.
    DM->SetRttiProperty("Alinhamento", 2);
    EXPECT_EQ(DM->FAlinhamento, raDireita);
    DM->SetRttiProperty("ValorNulo", rtl::Null());
    EXPECT_FALSE(DM->FValorNulo.HasValue());
}

TEST_F(nUtilRTTITest, NullableWithoutValueReadsNull) {
    for (const char* Prop : {"DataNula", "MomentoNulo", "ValorNulo", "QuantidadeNula", "PequenoNulo"}) {
        EXPECT_TRUE(rtl::VarIsNull(DM->GetRttiProperty(Prop))) << Prop;
    }
    // "Hora" is the exception among the nullables: it reads as text, so a missing value is an
    // empty string and not Null.
    EXPECT_EQ(DM->GetRttiProperty("Hora"), QVariant(QString()));
}

TEST_F(nUtilRTTITest, ObjectReadsAsItsAddressAndTheAddressRestoresIt) {
    auto Vizinho = std::make_unique<TComponent>();
    DM->FVizinho = Vizinho.get();
    const QVariant Endereco = DM->GetRttiProperty("Vizinho");
    // The address travels as an unsigned 64-bit number, wide enough for a pointer and never
    // negative.
    EXPECT_EQ(rtl::VarType(Endereco), rtl::varUInt64);
    EXPECT_EQ(Endereco.toULongLong(), reinterpret_cast<quintptr>(Vizinho.get()));

    // Both 0 and Null clear the reference. The address itself is accepted as the number a read
    // returned or as its decimal text.
    DM->SetRttiProperty("Vizinho", 0);
    EXPECT_EQ(DM->FVizinho, nullptr);
    DM->SetRttiProperty("Vizinho", Endereco);
    EXPECT_EQ(DM->FVizinho, Vizinho.get());
    DM->SetRttiProperty("Vizinho", rtl::Null());
    EXPECT_EQ(DM->FVizinho, nullptr);
    DM->SetRttiProperty("Vizinho", QString::number(Endereco.toULongLong()));
    EXPECT_EQ(DM->FVizinho, Vizinho.get());
    EXPECT_EQ(DM->GetRttiProperty("Vizinho").toULongLong(), Endereco.toULongLong());
}

// Only 0 or an address a read handed out for an object still alive; nothing is written otherwise.
TEST_F(nUtilRTTITest, ObjectWriteRefusesAddressesNotHandedOutOrOfFreedObjects) {
    auto Vivo = std::make_unique<TComponent>();
    DM->FVizinho = Vivo.get();
    const QVariant DoVivo = DM->GetRttiProperty("Vizinho");

    // The order matters: the address is read while Morto is alive, so it has been handed out, and
    // then the object is freed. FVizinho goes back to Vivo afterwards, so the module keeps no
    // pointer to the freed object.
    auto Morto = std::make_unique<TComponent>();
    DM->FVizinho = Morto.get();
    const QVariant DoMorto = DM->GetRttiProperty("Vizinho");
    Morto.reset();
    DM->FVizinho = Vivo.get();

    // Alive, but its address was never read through the property. The allocator may even place it
    // where Morto was; the write must still be refused, since that address was handed out for an
    // object that is gone.
    auto NuncaLido = std::make_unique<TComponent>();
    // Besides the two addresses, the list holds an arbitrary number, a negative one, text, a
    // fraction and a boolean. None of them may be converted to some address, and true must not
    // pass as 1.
    const QVariantList Recusados = {DoMorto, QVariant::fromValue<qulonglong>(reinterpret_cast<quintptr>(NuncaLido.get())),
                                    12345, -1, "abc", 1.5, true};
    for (const QVariant& V : Recusados) {
        EXPECT_THROW(DM->SetRttiProperty("Vizinho", V), EConvertError) << rtl::VarToStr(V).toStdString();
        // Compared after each refusal, because the exception has to come before the member is
        // touched.
        EXPECT_EQ(DM->FVizinho, Vivo.get());
    }
    // The earlier refusals do not use up or cancel an address that is still valid.
    DM->SetRttiProperty("Vizinho", DoVivo);
    EXPECT_EQ(DM->FVizinho, Vivo.get());
}

TEST_F(nUtilRTTITest, UnknownNamesRaiseAndChangeNothing) {
    // A value other than the default, so that a write by the failing calls would show at the end
    // of the test.
    DM->FQuantidade = 9;
    try {
        DM->GetRttiProperty("Nada");
        ADD_FAILURE() << "no exception";
    } catch (const Exception& E) {
        // The text names the method that was called, so reading and writing differ in the prefix
        // although the cause is the same.
        EXPECT_EQ(E.Message(), "TnDM.GetRttiProperty: Propriedade Nada não encontrada.");
    }
    try {
        DM->SetRttiProperty("Nada", 1);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "TnDM.SetRttiProperty: Propriedade Nada não encontrada.");
    }
    EXPECT_EQ(DM->FQuantidade, 9);
    // Names are the platform's: ASCII case does not matter.
    EXPECT_EQ(DM->GetRttiProperty("QUANTIDADE"), QVariant(9));
}

TEST_F(nUtilRTTITest, OtherTypesGoThroughTheirTextConversion) {
    // 9000000000 does not fit in 32 bits, so a conversion through Integer would spoil it. Int64
    // has no entry in the tables: the value is written from its text and also reads back as text.
    DM->SetRttiProperty("Grande", "9000000000");
    EXPECT_EQ(DM->FGrande, 9000000000LL);
    EXPECT_EQ(DM->GetRttiProperty("Grande"), QVariant("9000000000"));
    // Unlike the listed types, which fall back to a default, an unlisted one raises on text it
    // cannot convert, and the member keeps its value.
    EXPECT_THROW(DM->SetRttiProperty("Grande", "abc"), EConvertError);
    EXPECT_EQ(DM->FGrande, 9000000000LL);
}

// Any Variant into every listed type: a default, never an error.
TEST_F(nUtilRTTITest, BadInputGivesDefaultsNeverAnError) {
    // The inputs aim at the limits of the conversions: no value, arrays, texts of 1,048,576
    // characters, a number far beyond Int64 as a Double, and the largest unsigned 64-bit number,
    // which no signed type can hold.
    const QVariantList Entradas = {
        rtl::Null(),
        rtl::Unassigned(),
        rtl::VarArrayOf({1, "a"}),
        rtl::VarArrayCreate({0, 2}, rtl::varInteger),
        QString(1 << 20, u'9'),
        QString(1 << 20, u'x'),
        rtl::VarFromDateTime(TDateTime(46000.5)),
        "abc",
        1e300,
        -1,
        true,
        QVariant::fromValue<qulonglong>(std::numeric_limits<qulonglong>::max()),
    };
    // "Vizinho" and "Grande" are left out on purpose, since bad input raises for objects and for
    // unlisted types.
    const char* const Listados[] = {"Texto",  "Data",        "Momento",    "Valor",    "Quantidade",
                                    "Pequeno", "Margem",     "Ativo",      "Alinhamento", "Hora",
                                    "DataNula", "MomentoNulo", "ValorNulo", "QuantidadeNula", "PequenoNulo"};
    for (const char* Prop : Listados) {
        for (const QVariant& V : Entradas) {
            // The trace shows the type and not the value, because two of the inputs are texts of
            // over a million characters.
            SCOPED_TRACE(std::string(Prop) + " <- " + Tipo(V).toStdString());
            EXPECT_NO_THROW(DM->SetRttiProperty(Prop, V));
            EXPECT_NO_THROW(DM->GetRttiProperty(Prop));
        }
    }
    // Starts from 5, so the 0 afterwards proves that the array was written as the default and not
    // ignored. The enum below starts from raDireita for the same reason.
    DM->FQuantidade = 5;
    DM->SetRttiProperty("Quantidade", rtl::VarArrayOf({1, 2}));
    EXPECT_EQ(DM->FQuantidade, 0);
    DM->FAlinhamento = raDireita;
    DM->SetRttiProperty("Alinhamento", "abc");
    EXPECT_EQ(DM->FAlinhamento, raEsquerda);
}

TEST(nUtilRTTITabelas, BooleanTransform) {
    // The table hands out a pointer to the transform, null when the name is not listed, so it is
    // checked before it is called.
    const auto* Transformar = nUtilRTTI::DicTransformValue().Find("Boolean");
    ASSERT_NE(Transformar, nullptr);
    // True comes from the text "true" in any case, from "1" and from the number 1. Other input
    // gives false without an error, including the words "sim" and "verdadeiro".
    const std::pair<QVariant, bool> Casos[] = {
        {"true", true}, {"TRUE", true},     {"1", true},    {1, true},        {"sim", false},
        {"0", false},   {rtl::Null(), false}, {"", false}, {"verdadeiro", false}, {rtl::VarArrayOf({1}), false},
    };
    for (const auto& [Valor, Esperado] : Casos) {
        const QVariant R = (*Transformar)(Valor);
        EXPECT_EQ(rtl::VarType(R), rtl::varBoolean);
        EXPECT_EQ(R.toBool(), Esperado) << rtl::VarToStrDef(Valor, "Null").toStdString();
    }
}

TEST(nUtilRTTITabelas, TransformsByTypeName) {
    const auto& Dic = nUtilRTTI::DicTransformValue();
    EXPECT_EQ((*Dic.Find("Double"))("1.234,56"), QVariant(1234.56));
    EXPECT_EQ((*Dic.Find("Integer"))(rtl::Null()), QVariant(0));
    EXPECT_EQ((*Dic.Find("string"))(rtl::Null()), QVariant(QString()));
    // The transform for TDate changes the Variant type but does not cut the time of day: 46000.5
    // keeps its half day.
    const QVariant Data = (*Dic.Find("TDate"))(46000.5);
    EXPECT_EQ(rtl::VarType(Data), rtl::varDate);
    EXPECT_EQ(double(rtl::VarToDateTime(Data)), 46000.5);
    EXPECT_EQ(Dic.Find("TMarginSize"), nullptr);
    EXPECT_EQ(Dic.Find("double"), nullptr);  // exact case
}

// The Oracle rule is read at each lookup, not when the table is built.
TEST(nUtilRTTITabelas, FieldTypeFollowsTheDatabaseKindAtEachLookup) {
    const auto& Dic = nUtilRTTI::DicFieldType();
    TFieldType Tipo = ftUnknown;
    ASSERT_TRUE(Dic.TryGetValue("TDateTime", Tipo));
    EXPECT_EQ(Tipo, ftDateTime);
    // The database kind is shared state and Dic was fetched before it changed. The same reference
    // must now answer ftDate for date-times, while Double stays ftFloat.
    nTipos::SetTipoConAtual(TTipoCon::Oracle);
    EXPECT_TRUE(Dic.TryGetValue("TDateTime", Tipo));
    EXPECT_EQ(Tipo, ftDate);
    EXPECT_TRUE(Dic.TryGetValue("Nullable<System.TDateTime>", Tipo));
    EXPECT_EQ(Tipo, ftDate);
    EXPECT_TRUE(Dic.TryGetValue("Double", Tipo));
    EXPECT_EQ(Tipo, ftFloat);
    nTipos::SetTipoConAtual(TTipoCon::PostgreSQL);
    EXPECT_TRUE(Dic.TryGetValue("TDateTime", Tipo));
    EXPECT_EQ(Tipo, ftDateTime);
    // Gives the kind back before the last lookups, so later tests do not run with one chosen here.
    nTipos::ResetTipoConAtual();
    EXPECT_TRUE(Dic.TryGetValue("SmallInt", Tipo));
    EXPECT_EQ(Tipo, ftSmallint);
    // A nullable time has transforms but no field type; callers must be ready for false.
    EXPECT_FALSE(Dic.TryGetValue("Nullable<System.TTime>", Tipo));
    EXPECT_FALSE(Dic.TryGetValue("TMarginSize", Tipo));
}

// The field tables act on the members a side table declares.
class nUtilRTTICampos : public ::testing::Test {
protected:
    // Runs once before the first test of this suite. The declarations belong to the class and not
    // to one object, so each test finds them with its own module.
    static void SetUpTestSuite() {
        // The type name comes from the member's C++ type unless a third argument names it. FData
        // is a TDateTime and would be listed as such, so "TDate" is passed.
        nUtilRTTI::DeclararCampos(TdmRttiTeste::StaticClass(),
                                  {nUtilRTTI::Campo<TdmRttiTeste>("FValor", &TdmRttiTeste::FValor),
                                   nUtilRTTI::Campo<TdmRttiTeste>("FData", &TdmRttiTeste::FData, "TDate"),
                                   nUtilRTTI::Campo<TdmRttiTeste>("FPequeno", &TdmRttiTeste::FPequeno),
                                   nUtilRTTI::Campo<TdmRttiTeste>("FTexto", &TdmRttiTeste::FTexto),
                                   nUtilRTTI::Campo<TdmRttiTeste>("FHora", &TdmRttiTeste::FHora),
                                   nUtilRTTI::Campo<TdmRttiTeste>("FValorNulo", &TdmRttiTeste::FValorNulo),
                                   nUtilRTTI::Campo<TdmRttiTeste>("FQuantidadeNula", &TdmRttiTeste::FQuantidadeNula),
                                   nUtilRTTI::Campo<TdmRttiTeste>("FPequenoNulo", &TdmRttiTeste::FPequenoNulo)});
    }
    // Follows the path a caller takes: find the field by class and name, use its type name to find
    // the table entry, then pass that entry the field, the object's address and the value.
    void Setar(const char* Campo, const QVariant& V) {
        const nUtilRTTI::TRttiField* F = nUtilRTTI::AcharCampo(DM.ClassType(), Campo);
        ASSERT_NE(F, nullptr) << Campo;
        (*nUtilRTTI::DicSetField().Find(F->TypeName()))(*F, &DM, V);
    }
    QVariant Pegar(const char* Campo) {
        // The name must be a declared one, because the result is used without a check; a function
        // that returns a value cannot hold an ASSERT.
        const nUtilRTTI::TRttiField* F = nUtilRTTI::AcharCampo(DM.ClassType(), Campo);
        return (*nUtilRTTI::DicGetField().Find(F->TypeName()))(*F, &DM);
    }
    TdmRttiTeste DM;
};

TEST_F(nUtilRTTICampos, SideTableNamesTheFieldsAndTheirTypes) {
    // The fields come back in the order they were declared, so index 1 is FData and index 4 is
    // FHora.
    const auto Campos = nUtilRTTI::Campos(TdmRttiTeste::StaticClass());
    ASSERT_EQ(Campos.size(), 8u);
    EXPECT_EQ(Campos[1].TypeName(), "TDate");
    EXPECT_EQ(Campos[2].TypeName(), "SmallInt");
    EXPECT_EQ(Campos[4].TypeName(), "Nullable<System.TTime>");
    // The declarations are found from the class they were made for, not from its base class. The
    // next check shows that letter case in the field name is ignored.
    EXPECT_EQ(nUtilRTTI::AcharCampo(TnDM::StaticClass(), "FValor"), nullptr);
    EXPECT_NE(nUtilRTTI::AcharCampo(TdmRttiTeste::StaticClass(), "fvalor"), nullptr);
}

TEST_F(nUtilRTTICampos, WritesAndReadsFields) {
    Setar("FValor", "1.234,56");
    EXPECT_EQ(DM.FValor, 1234.56);
    EXPECT_EQ(Pegar("FValor"), QVariant(1234.56));
    Setar("FData", 46000.5);
    EXPECT_EQ(double(DM.FData), 46000.5);
    Setar("FPequeno", 70);
    EXPECT_EQ(Pegar("FPequeno"), QVariant(70));
    Setar("FTexto", rtl::Null());
    EXPECT_EQ(Pegar("FTexto"), QVariant(QString()));

    Setar("FValorNulo", "2,5");
    EXPECT_TRUE(DM.FValorNulo.HasValue());
    EXPECT_EQ(Pegar("FValorNulo"), QVariant(2.5));
    Setar("FHora", 0.25);
    // Through the field table a time reads as a number, whereas the property "Hora" gives text for
    // the same member.
    EXPECT_EQ(Pegar("FHora"), QVariant(0.25));
    Setar("FPequenoNulo", 0);
    EXPECT_EQ(Pegar("FPequenoNulo"), QVariant(0));  // present: 0, not Null
}

// Null clears the presence flag and reads back Null (the value is not 0 and present).
TEST_F(nUtilRTTICampos, NullClearsANullableField) {
    for (const char* Campo : {"FValorNulo", "FQuantidadeNula", "FPequenoNulo", "FHora"}) {
        Setar(Campo, 42);
        // Read through an integer conversion, since FValorNulo and FHora come back as 42.0 and the
        // other two as 42.
        EXPECT_EQ(rtl::VarToInt(Pegar(Campo)), 42) << Campo;
        Setar(Campo, rtl::Null());
        EXPECT_TRUE(rtl::VarIsNull(Pegar(Campo))) << Campo;
    }
    EXPECT_FALSE(DM.FQuantidadeNula.HasValue());
    // Clearing also resets the stored number, so nothing of the 42 is left behind the cleared
    // flag.
    EXPECT_EQ(DM.FQuantidadeNula.FValue, 0);
}

TEST_F(nUtilRTTICampos, FieldsActOnlyOnTheirClassAndType) {
    const nUtilRTTI::TRttiField* F = nUtilRTTI::AcharCampo(TdmRttiTeste::StaticClass(), "FValor");
    // A plain TnDM has no FValor. Without the class check, the entry would write at that member's
    // offset in an object that does not contain it.
    TnDM Outro;
    EXPECT_THROW((*nUtilRTTI::DicSetField().Find("Double"))(*F, &Outro, 1), EnTypInfo);
    // An entry of another type refuses the field instead of writing past it.
    EXPECT_THROW((*nUtilRTTI::DicSetField().Find("Nullable<System.Double>"))(*F, &DM, 1), EnTypInfo);
    EXPECT_EQ(DM.FValor, 0);
    // An explicit type name has to agree with the member: "Integer" for a double is refused when
    // the field is described, before anything can be written with it.
    EXPECT_THROW(nUtilRTTI::Campo<TdmRttiTeste>("FValor", &TdmRttiTeste::FValor, "Integer"), EnTypInfo);
    // A field of TdmRttiTeste may not be declared for its base class, whose objects lack the
    // member.
    EXPECT_THROW(nUtilRTTI::DeclararCampos(TnDM::StaticClass(),
                                           {nUtilRTTI::Campo<TdmRttiTeste>("FValor", &TdmRttiTeste::FValor)}),
                 EnTypInfo);
}

}  // namespace
