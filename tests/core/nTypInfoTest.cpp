/*
 * Checks the property information layer of nTypInfo on a few classes made for the purpose: reading
 * and writing properties as text or typed values, listing and sorting them, describing
 * enumerations and events, and copying properties between objects. The classes publish their
 * members in the TARNEX_IMPLEMENT_CLASS blocks, and the tests reach them by those names through
 * TnClassInfo or through the AssignObject functions. Raised turns an expected exception into a
 * class name and message that can be compared. The copying tests share a fixture with a filled
 * source and a nearly empty target.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "core/nTypInfo.h"
#include "platform/classes/Component.h"
#include "platform/classes/StringList.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"

namespace {

// The members get the ordinals 0, 1 and 2, which the tests on names, values and defaults rely on.
TARNEX_ENUM(TnTesteCor, ncVermelho, ncVerde, ncAzul)
using TnTesteCores = TSet<TnTesteCor>;

class TnTesteItem : public TCollectionItem {
    TARNEX_CLASS(TnTesteItem, TCollectionItem)
public:
    explicit TnTesteItem(TCollection* Collection) : TCollectionItem(Collection) {}
    QString Texto;
};

// Mixes a property behind a checking setter with a plain public field, so a copy into this object
// uses both ways of writing.
class TnTesteSub : public TPersistent {
    TARNEX_CLASS(TnTesteSub, TPersistent)
public:
    Integer Tamanho() const { return FTamanho; }
    // Negative sizes are refused, to see errors travel up through the copy.
    void SetTamanho(Integer Value) {
        if (Value < 0) {
            throw ERangeError(QStringLiteral("Tamanho negativo"));
        }
        FTamanho = Value;
    }
    QString Nome;

private:
    Integer FTamanho = 0;
};

// Counts the reads of Valor, to see whether a copy looked into it.
class TnTesteContador : public TComponent {
    TARNEX_CLASS(TnTesteContador, TComponent)
public:
    using TComponent::TComponent;
    Integer Valor() const {
        ++Leituras;
        return FValor;
    }
    void SetValor(Integer Value) { FValor = Value; }
    // Mutable because the getter is const and still has to count.
    mutable int Leituras = 0;

private:
    Integer FValor = 0;
};

// Publishes one or more properties of each kind under test. The sub-object, the lines and the
// items belong to the object and live as long as it does, while Vinculo only points at something
// owned elsewhere.
class TnTesteObjeto : public TComponent {
    TARNEX_CLASS(TnTesteObjeto, TComponent)
public:
    explicit TnTesteObjeto(TComponent* AOwner = nullptr)
        : TComponent(AOwner),
          FSub(std::make_unique<TnTesteSub>()),
          FLinhas(std::make_unique<TStringList>()),
          FItens(std::make_unique<TCollection>(TnTesteItem::StaticClass())) {}

    Integer Inteiro = 0;
    char Letra = 'a';
    QChar LetraW = u'b';
    TnTesteCor Cor = ncVermelho;
    bool Ativo = false;
    double Valor = 0;
    QString Texto;
    TnTesteCores Cores;
    QVariant Dado;
    TNotifyEvent OnMudar;
    TEvent<Integer(TObject*, QString&)> OnCalcular;
    TEvent<void(double)> OnOutro;
    // Not owned: the tests put the addresses of local objects here, and this class does not free
    // them.
    TnTesteContador* Vinculo = nullptr;
    // Public so that a test can give it a value, although the property Fixo has a getter alone and
    // counts as read-only.
    Integer FFixo = 0;

    Integer Fixo() const { return FFixo; }
    Integer Limite() const { return FLimite; }
    void SetLimite(Integer Value) {
        if (Value < 0) {
            throw ERangeError(QStringLiteral("Limite negativo"));
        }
        FLimite = Value;
    }
    // Only a getter exists, so a copy cannot replace the sub-object and has to copy into the one
    // already there. The same holds for Linhas and Itens.
    TnTesteSub* Sub() const { return FSub.get(); }
    TStringList* Linhas() const { return FLinhas.get(); }
    TCollection* Itens() const { return FItens.get(); }

    void Tratar(TObject*) {}
    void TratarOutro(double) {}

private:
    Integer FLimite = 0;
    std::unique_ptr<TnTesteSub> FSub;
    std::unique_ptr<TStringList> FLinhas;
    std::unique_ptr<TCollection> FItens;
};

// Same property names as TnTesteObjeto, without its checks: a source of refused values.
class TnTesteSubLivre : public TPersistent {
    TARNEX_CLASS(TnTesteSubLivre, TPersistent)
public:
    Integer Tamanho = 0;
};

// Shares no class with TnTesteObjeto below TComponent, so a copy between the two can match
// properties by name alone.
class TnTesteFonte : public TComponent {
    TARNEX_CLASS(TnTesteFonte, TComponent)
public:
    explicit TnTesteFonte(TComponent* AOwner = nullptr)
        : TComponent(AOwner), FSub(std::make_unique<TnTesteSubLivre>()) {}
    Integer Limite = 0;
    // The sub-object has a different class from the one in the target, but again the same property
    // name.
    TnTesteSubLivre* Sub() const { return FSub.get(); }

private:
    std::unique_ptr<TnTesteSubLivre> FSub;
};

}  // namespace

TARNEX_IMPLEMENT_CLASS(TnTesteItem) {
    P.String("Texto", &TnTesteItem::Texto);
}

TARNEX_IMPLEMENT_CLASS(TnTesteSub) {
    // Published with its setter, so a write through the property information meets the check for
    // negative values. Nome below is written straight into the field.
    P.Integer("Tamanho", &TnTesteSub::Tamanho, &TnTesteSub::SetTamanho);
    P.String("Nome", &TnTesteSub::Nome);
}

TARNEX_IMPLEMENT_CLASS(TnTesteContador) {
    P.Integer("Valor", &TnTesteContador::Valor, &TnTesteContador::SetValor);
}

TARNEX_IMPLEMENT_CLASS(TnTesteSubLivre) {
    P.Integer("Tamanho", &TnTesteSubLivre::Tamanho);
}

TARNEX_IMPLEMENT_CLASS(TnTesteFonte) {
    P.Integer("Limite", &TnTesteFonte::Limite);
    P.Object("Sub", &TnTesteFonte::Sub);
}

// The form of each entry decides what the property allows. A member field can be read and written,
// a getter with a setter goes through both, and a getter alone gives a property without a set
// procedure, such as Fixo.
TARNEX_IMPLEMENT_CLASS(TnTesteObjeto) {
    P.Integer("Inteiro", &TnTesteObjeto::Inteiro);
    P.Char("Letra", &TnTesteObjeto::Letra);
    P.WChar("LetraW", &TnTesteObjeto::LetraW);
    // The default given here comes back from PropDefault. Properties without one, such as Inteiro,
    // report NoDefault.
    P.Enum("Cor", &TnTesteObjeto::Cor).Default(ncVermelho);
    P.Boolean("Ativo", &TnTesteObjeto::Ativo).Default(false);
    P.Float("Valor", &TnTesteObjeto::Valor);
    P.String("Texto", &TnTesteObjeto::Texto);
    P.Set("Cores", &TnTesteObjeto::Cores);
    P.Variant("Dado", &TnTesteObjeto::Dado);
    P.Event("OnMudar", &TnTesteObjeto::OnMudar);
    P.Event("OnCalcular", &TnTesteObjeto::OnCalcular);
    P.Event("OnOutro", &TnTesteObjeto::OnOutro);
    P.Component("Vinculo", &TnTesteObjeto::Vinculo);
    P.Integer("Fixo", &TnTesteObjeto::Fixo);
    P.Integer("Limite", &TnTesteObjeto::Limite, &TnTesteObjeto::SetLimite);
    P.Object("Sub", &TnTesteObjeto::Sub);
    P.Strings("Linhas", &TnTesteObjeto::Linhas);
    P.Collection("Itens", &TnTesteObjeto::Itens);
    P.Method("Tratar", &TnTesteObjeto::Tratar);
}

namespace {

struct TRaised {
    std::string ClassName;
    QString Message;
};

// Runs Action and returns the class and message of the exception it raised, or "<nothing>" if it
// ended normally, so a missing exception shows up as a readable difference. Exceptions that do not
// derive from Exception pass through.
template <class F>
TRaised Raised(F&& Action) {
    try {
        Action();
    } catch (const Exception& E) {
        return {E.ClassName(), E.Message()};
    }
    return {"<nothing>", QString()};
}

// Gives the signature of OnCalcular a type name and names for its parameters, in the order of the
// signature. A test has to call this before it asks about the parameters, since an unregistered
// signature has none to offer.
void RegisterCalcular() {
    nTypInfo::RegisterEventType<Integer(TObject*, QString&)>(
        QStringLiteral("TOnCalcular"), {QStringLiteral("Sender"), QStringLiteral("Texto")});
}

// --- Kinds and text -----------------------------------------------------------------------------------

TEST(TnClassInfoKinds, EachKindGetsItsClassAndRoundTripsAsString) {
    struct Case {
        const char* Prop;
        const char* InfoClass;
        QString Written;
        QString Read;
    };
    // Written goes in through SetAsString and Read is what AsString must return. They differ where
    // the text is normalised: "1.234,56" loses its thousands separator, and "2.25" becomes 225,
    // because the point is taken as such a separator and not as a decimal mark. Empty text gives
    // the zero value of the kind, and "[]" for a set. The Tag value needs more than 32 bits.
    const Case Cases[] = {
        {"Inteiro", "TnIntegerPropInfo", "-42", "-42"},
        {"Inteiro", "TnIntegerPropInfo", "", "0"},  // empty text writes 0
        {"Tag", "TnInt64PropInfo", "123456789012", "123456789012"},
        {"Tag", "TnInt64PropInfo", "", "0"},
        {"Letra", "TnCharPropInfo", "éx", "é"},  // first character, Windows-1252
        {"Letra", "TnCharPropInfo", "", QString(QChar(u'\0'))},
        {"LetraW", "TnWCharPropInfo", "Ωz", "Ω"},
        {"Cor", "TnEnumerationPropInfo", "ncAzul", "ncAzul"},
        {"Cor", "TnEnumerationPropInfo", "NCVERDE", "ncVerde"},  // names ignore case
        {"Ativo", "TnEnumerationPropInfo", "True", "True"},
        {"Valor", "TnFloatPropInfo", "1,5", "1,5"},
        {"Valor", "TnFloatPropInfo", "1.234,56", "1234,56"},  // a user's number: "." separates thousands
        {"Valor", "TnFloatPropInfo", "2.25", "225"},
        {"Valor", "TnFloatPropInfo", "R$ -12,5", "-12,5"},
        {"Valor", "TnFloatPropInfo", "", "0"},
        {"Texto", "TnUStringPropInfo", "Olá", "Olá"},
        {"Cores", "TnSetPropInfo", "[ncVermelho, ncAzul]", "[ncVermelho,ncAzul]"},
        {"Cores", "TnSetPropInfo", "ncVerde", "[ncVerde]"},
        {"Cores", "TnSetPropInfo", "", "[]"},
        {"Dado", "TnVariantPropInfo", "abc", "abc"},
    };
    for (const Case& C : Cases) {
        // A new object for each case, so that the value read cannot be left over from an earlier
        // one.
        TnTesteObjeto Objeto;
        TnClassInfo Info(&Objeto);
        TnPropInfo* Prop = Info.PropertyByName(QString::fromLatin1(C.Prop));
        // Must be ASSERT: the following lines use the pointer.
        ASSERT_NE(Prop, nullptr) << C.Prop;
        EXPECT_STREQ(Prop->ClassName(), C.InfoClass) << C.Prop;
        Prop->SetAsString(C.Written);
        EXPECT_EQ(Prop->AsString(), C.Read) << C.Prop << " <- " << C.Written.toStdString();
    }
}

TEST(TnClassInfoKinds, TypedValuesReachTheObject) {
    TnTesteObjeto Objeto;
    TnClassInfo Info(&Objeto);
    // PropertyByName returns the base type. The static_casts here hold only because each property
    // has the information class listed in the table of the test above; with another class the
    // behaviour would be undefined.
    static_cast<TnEnumerationPropInfo*>(Info.PropertyByName("Cor"))->SetValue(ncAzul);
    static_cast<TnFloatPropInfo*>(Info.PropertyByName("Valor"))->SetValue(2.5);
    static_cast<TnSetPropInfo*>(Info.PropertyByName("Cores"))->SetValue("ncVerde");
    // Even text that looks like a number must not be turned into one, which the type check below
    // confirms.
    static_cast<TnVariantPropInfo*>(Info.PropertyByName("Dado"))->SetAsString("7");
    EXPECT_EQ(Objeto.Cor, ncAzul);
    EXPECT_EQ(Objeto.Valor, 2.5);
    EXPECT_EQ(Objeto.Cores, TnTesteCores{ncVerde});
    EXPECT_EQ(Objeto.Dado.typeId(), QMetaType::QString);  // text is stored as a string Variant
    auto* Enum = static_cast<TnEnumerationPropInfo*>(Info.PropertyByName("Cor"));
    EXPECT_EQ(Enum->RangeCount(), 3);
    EXPECT_EQ(Enum->RangeNames(), (TnStringArray{"ncVermelho", "ncVerde", "ncAzul"}));
    EXPECT_EQ(Enum->ValueName(), "ncAzul");
}

TEST(TnClassInfoKinds, SetReadsMembersInOrdinalOrderInBrackets) {
    TnTesteObjeto Objeto;
    TnClassInfo Info(&Objeto);
    TnPropInfo* Cores = Info.PropertyByName("Cores");
    // The members are given in reverse, yet the text must follow the ordinals.
    Objeto.Cores = TnTesteCores{ncAzul, ncVermelho};
    EXPECT_EQ(Cores->AsString(), "[ncVermelho,ncAzul]");
    Objeto.Cores = TnTesteCores();
    EXPECT_EQ(Cores->AsString(), "[]");
}

TEST(TnClassInfoKinds, ObjectEventAndNameOnlyKinds) {
    TnTesteObjeto Objeto;
    TnTesteContador Outro;
    TnClassInfo Info(&Objeto);
    // An object property reads as the class name of the object it holds, in brackets, and as empty
    // text when it holds none.
    EXPECT_EQ(Info.PropertyByName("Sub")->AsString(), "(TnTesteSub)");
    EXPECT_EQ(Info.PropertyByName("Linhas")->AsString(), "(TStringList)");
    EXPECT_EQ(Info.PropertyByName("Vinculo")->AsString(), "");  // no object
    Objeto.Vinculo = &Outro;
    EXPECT_EQ(Info.PropertyByName("Vinculo")->AsString(), "(TnTesteContador)");
    EXPECT_STREQ(Info.PropertyByName("OnMudar")->ClassName(), "TnMethodPropInfo");
    EXPECT_EQ(Info.PropertyByName("OnMudar")->AsString(), "OnMudar");

    // Neither objects nor events can be written from text. Both refuse with the same message
    // instead of ignoring the call.
    const TRaised Classe = Raised([&] { Info.PropertyByName("Sub")->SetAsString("x"); });
    EXPECT_EQ(Classe.ClassName, "EnTypInfo");
    EXPECT_EQ(Classe.Message, "STRID_ALL_NOTSUPPORTED");
    EXPECT_EQ(Raised([&] { Info.PropertyByName("OnMudar")->SetAsString("x"); }).Message,
              "STRID_ALL_NOTSUPPORTED");
}

TEST(TnClassInfoKinds, DescribesTheProperty) {
    TnTesteObjeto Objeto;
    TnClassInfo Info(&Objeto);
    struct Case {
        const char* Prop;
        QString TypeName;
        TVarType VarType;
    };
    // Enumerations and sets report a string type, in line with their text form by name. Boolean is
    // the exception: its information class is the enumeration one, but it reports varBoolean.
    // Objects and events have no matching variant type and report varEmpty.
    const Case Cases[] = {
        {"Inteiro", "Integer", rtl::varInteger},
        {"Tag", "Int64", rtl::varInt64},
        {"Letra", "AnsiChar", rtl::varUString},
        {"LetraW", "Char", rtl::varUString},
        {"Cor", "TnTesteCor", rtl::varUString},
        {"Ativo", "Boolean", rtl::varBoolean},
        {"Valor", "Double", rtl::varDouble},
        {"Texto", "string", rtl::varUString},
        {"Cores", "set of TnTesteCor", rtl::varUString},
        {"Dado", "Variant", rtl::varVariant},
        {"Sub", "TnTesteSub", rtl::varEmpty},
        {"Linhas", "TStringList", rtl::varEmpty},
        {"OnMudar", "TNotifyEvent", rtl::varEmpty},
    };
    for (const Case& C : Cases) {
        TnPropInfo* Prop = Info.PropertyByName(QString::fromLatin1(C.Prop));
        EXPECT_EQ(Prop->PropTypeName(), C.TypeName) << C.Prop;
        EXPECT_EQ(Prop->varType(), C.VarType) << C.Prop;
    }
    TnPropInfo* Cor = Info.PropertyByName("Cor");
    // The first member has ordinal 0, so this also shows that a real default of 0 is kept apart
    // from NoDefault.
    EXPECT_EQ(Cor->PropDefault(), ncVermelho);
    EXPECT_EQ(Info.PropertyByName("Inteiro")->PropDefault(), TnPropInfo::NoDefault);
    EXPECT_EQ(Cor->PropIndex(), TnPropInfo::NoIndex);
    EXPECT_EQ(Info.PropertyByName("Name")->NameIndex(), 0);  // inherited properties come first
    EXPECT_TRUE(Info.PropertyByName("Inteiro")->HasSetProc());
    EXPECT_FALSE(Info.PropertyByName("Fixo")->HasSetProc());
    EXPECT_FALSE(Info.PropertyByName("Name")->IsStored());  // Stored(false)
    EXPECT_TRUE(Info.PropertyByName("Inteiro")->IsStored());
}

TEST(TnClassInfoKinds, BadTextRaisesTheConversionError) {
    TnTesteObjeto Objeto;
    TnClassInfo Info(&Objeto);
    // Text that is no number raises EConvertError, while an unknown member name, alone or inside a
    // set, raises EPropertyConvertError.
    EXPECT_THROW(Info.PropertyByName("Inteiro")->SetAsString("x"), EConvertError);
    EXPECT_THROW(Info.PropertyByName("Valor")->SetAsString("abc"), EConvertError);
    EXPECT_THROW(Info.PropertyByName("Cor")->SetAsString("ncRoxo"), EPropertyConvertError);
    EXPECT_THROW(Info.PropertyByName("Cores")->SetAsString("[ncRoxo]"), EPropertyConvertError);
}

// --- Class info ---------------------------------------------------------------------------------------

TEST(TnClassInfo, AttachingAndItsErrors) {
    TMemoryStream Fluxo;
    // The stream class does not derive from TPersistent and is refused in the constructor, before
    // any property is asked for.
    const TRaised NoTypeInfo = Raised([&] { TnClassInfo Info(&Fluxo); });
    EXPECT_EQ(NoTypeInfo.ClassName, "EnTypInfo");
    EXPECT_EQ(NoTypeInfo.Message, "Classe \"TMemoryStream\" não deriva de TPersistent.");

    TnClassInfo Vazio;
    EXPECT_EQ(Raised([&] { Vazio.PropertyCount(); }).Message, "Client class/object not attached!");

    // A class without an object lists its properties but has no values.
    TnClassInfo DaClasse;
    // Attaches the class alone, which is enough to list properties but not to read them.
    DaClasse.SetClientClass(TnTesteObjeto::StaticClass());
    EXPECT_EQ(DaClasse.ClientClassName(), "TnTesteObjeto");
    EXPECT_EQ(DaClasse.PropertyCount(),
              static_cast<Integer>(TnTesteObjeto::StaticClass()->Properties().size()));
    EXPECT_EQ(Raised([&] { DaClasse.PropertyByName("Texto")->AsString(); }).Message,
              "Client class/object not attached!");
    // Without an object IsStored answers false, whereas reading a value raises.
    EXPECT_FALSE(DaClasse.PropertyByName("Texto")->IsStored());
    EXPECT_EQ(Raised([&] { DaClasse.Properties(99); }).Message, "List index out of bounds (99)");
    EXPECT_EQ(Raised([&] { DaClasse.Properties(-1); }).Message, "List index out of bounds (-1)");

    // Attaching an object drops the infos made for the class.
    TnTesteObjeto Objeto;
    Objeto.Texto = "x";
    // Because the earlier infos are dropped, a TnPropInfo taken before this call must not be used
    // after it; the lines below ask for the property again.
    DaClasse.SetClientInstance(&Objeto);
    EXPECT_EQ(DaClasse.PropertyByName("texto")->AsString(), "x");
    // An unknown name gives a null pointer and no exception, so callers have to check the result.
    EXPECT_EQ(DaClasse.PropertyByName("NaoExiste"), nullptr);
}

TEST(TnClassInfo, FieldsMethodsAndTextAreNotAvailable) {
    TnTesteObjeto Objeto;
    TnClassInfo Info(&Objeto);
    struct Case {
        const char* What;
        std::function<void()> Action;
        QString Message;
    };
    // These calls always raise. Text gives the same message as FieldCount, so it fails at the
    // count of fields.
    const Case Cases[] = {
        {"FieldCount", [&] { Info.FieldCount(); }, "nTypInfo.GetObjectFieldCount Não implementado"},
        {"Text", [&] { Info.Text(); }, "nTypInfo.GetObjectFieldCount Não implementado"},
        {"FieldNames", [&] { Info.FieldNames(0); }, "nTypInfo.GetObjectFieldAt Não implementado"},
        {"FieldAddresses", [&] { Info.FieldAddresses(0); }, "nTypInfo.GetObjectFieldAt Não implementado"},
        {"MethodCount", [&] { Info.MethodCount(); }, "nTypInfo.GetClassMethodCount Não implementado"},
        {"MethodNames", [&] { Info.MethodNames(0); }, "nTypInfo.GetClassMethodAt Não implementado"},
        {"MethodAddresses", [&] { Info.MethodAddresses(0); }, "nTypInfo.GetClassMethodAt Não implementado"},
    };
    for (const Case& C : Cases) {
        const TRaised R = Raised(C.Action);
        // These are plain Exception objects, not EnTypInfo, unlike the errors about attaching and
        // indexes.
        EXPECT_EQ(R.ClassName, "Exception") << C.What;
        EXPECT_EQ(R.Message, C.Message) << C.What;
    }
    TnClassInfo SemObjeto;
    SemObjeto.SetClientClass(TnTesteObjeto::StaticClass());
    // Text checks for an attached object before anything else. MethodCount gets as far as its own
    // message with just a class.
    EXPECT_EQ(Raised([&] { SemObjeto.Text(); }).Message, "Client class/object not attached!");
    EXPECT_EQ(Raised([&] { SemObjeto.MethodCount(); }).Message,
              "nTypInfo.GetClassMethodCount Não implementado");
}

TEST(TnClassInfo, SortingMovesTheCreatedInfosWithTheirEntries) {
    TnTesteObjeto Objeto;
    TnClassInfo Info(&Objeto);
    // Taken before sorting, so the later comparisons show that the same info object moved along
    // with its entry and was not created again.
    TnPropInfo* Texto = Info.PropertyByName("Texto");
    Info.SortProperties();
    QStringList Names;
    for (Integer I = 0; I < Info.PropertyCount(); ++I) {
        Names << Info.Properties(I)->Name();
    }
    // The expected order is worked out from the same names with CompareText, so the test does not
    // depend on which properties TComponent adds.
    QStringList Expected = Names;
    std::sort(Expected.begin(), Expected.end(),
              [](const QString& A, const QString& B) { return rtl::CompareText(A, B) < 0; });
    EXPECT_EQ(Names, Expected);
    EXPECT_EQ(Info.PropertyByName("Texto"), Texto);
    EXPECT_EQ(Info.PropertyByName("tEXTO"), Texto);
    // "Textos" differs from an existing name by one extra letter, so a lookup that stops at the
    // first matching part would fail here.
    EXPECT_EQ(Info.PropertyByName("Textos"), nullptr);

    // The comparison has its arguments swapped, which sorts in descending order and brings the
    // last of the ascending names to the front.
    Info.CustomSortProperties(
        [](TnPropInfo* A, TnPropInfo* B) { return rtl::CompareText(B->Name(), A->Name()); });
    EXPECT_EQ(Info.Properties(0)->Name(), Expected.back());
    const QString First = Info.Properties(0)->Name();
    // Both ends are kept before the exchange, because afterwards the indexes give the swapped
    // entries.
    TnPropInfo* Last = Info.Properties(Info.PropertyCount() - 1);
    Info.Exchange(0, Info.PropertyCount() - 1);
    EXPECT_EQ(Info.Properties(0), Last);
    EXPECT_EQ(Info.Properties(Info.PropertyCount() - 1)->Name(), First);
}

TEST(TnClassInfo, ClassInfoOfAPropertyKeepsTheFirstObject) {
    TnTesteContador A;
    TnTesteContador B;
    TnTesteObjeto Objeto;
    Objeto.Vinculo = &A;
    TnClassInfo Info(&Objeto);
    auto* Vinculo = static_cast<TnClassPropInfo*>(Info.PropertyByName("Vinculo"));
    // The class information is made for the object that Vinculo holds at this moment, which is A.
    TnClassInfo* Primeiro = Vinculo->nClassInfo();
    EXPECT_EQ(Primeiro->ClientInstance(), &A);
    Objeto.Vinculo = &B;
    // Value follows the property to B, while nClassInfo keeps describing A. Code that needs the
    // current object has to use Value.
    EXPECT_EQ(Vinculo->Value(), &B);
    EXPECT_EQ(Vinculo->nClassInfo(), Primeiro);
    EXPECT_EQ(Vinculo->nClassInfo()->ClientInstance(), &A);
}

// --- Enumerations -------------------------------------------------------------------------------------

TEST(nTypInfoEnum, NamesAndValues) {
    // bool counts as an enumeration with the members False and True, both as a C++ type here and
    // as a published property below.
    EXPECT_EQ(nTypInfo::GetEnumNames<bool>(), (TnStringArray{"False", "True"}));
    EXPECT_EQ(nTypInfo::GetEnumValues<bool>(), (TnIntegerArray{0, 1}));
    EXPECT_EQ(nTypInfo::GetEnumNames<TnTesteCor>(), (TnStringArray{"ncVermelho", "ncVerde", "ncAzul"}));
    EXPECT_EQ(nTypInfo::GetEnumValues<TnTesteCor>(), (TnIntegerArray{0, 1, 2}));

    const TPropInfo* Ativo = TnTesteObjeto::StaticClass()->FindProperty("Ativo");
    EXPECT_EQ(nTypInfo::GetEnumNames(Ativo), (TnStringArray{"False", "True"}));
    const TPropInfo* Cores = TnTesteObjeto::StaticClass()->FindProperty("Cores");
    // A set is not an enumeration, even though its elements come from one. A null TEnumInfo is
    // refused with the same message.
    const TRaised NotEnum = Raised([&] { nTypInfo::GetEnumNames(Cores); });
    EXPECT_EQ(NotEnum.ClassName, "EnTypInfo");
    EXPECT_EQ(NotEnum.Message, "No a enumeration type!");
    EXPECT_EQ(Raised([] { nTypInfo::GetEnumValues(static_cast<const TEnumInfo*>(nullptr)); }).Message,
              "No a enumeration type!");
}

TEST(nTypInfoEnum, NamesStringsAppendAndRefuseLargeEnumerations) {
    TStringList Lista;
    // Already in the list before the call and still first after it, so the function adds names and
    // does not clear.
    Lista.Add("antes");
    nTypInfo::GetEnumNamesStrings(&nTypInfo::EnumTypeInfo<TnTesteCor>(), &Lista);
    EXPECT_EQ(Lista.ToStringList(), (QStringList{"antes", "ncVermelho", "ncVerde", "ncAzul"}));

    // Builds "m0,m1,...,m256", with a comma before each member but the first: 257 names, one more
    // than the 256 values of a byte. The text is static because the enumeration below is static
    // too and is built from a pointer into it.
    static const std::string Members = [] {
        std::string S;
        for (int I = 0; I < 257; ++I) {
            S += (I == 0 ? "" : ",") + std::string("m") + std::to_string(I);
        }
        return S;
    }();
    static const TEnumInfo Grande("TnTesteGrande", Members.c_str());
    // The array function accepts 257 names. The string list function refuses the same enumeration
    // with the message it uses for types that are no enumeration.
    EXPECT_EQ(nTypInfo::GetEnumNames(&Grande).size(), 257);
    EXPECT_EQ(Raised([&] { nTypInfo::GetEnumNamesStrings(&Grande, &Lista); }).Message,
              "No a enumeration type!");
}

// --- Events -------------------------------------------------------------------------------------------

TEST(TnMethodPropInfo, DescribesARegisteredEventType) {
    TnTesteObjeto Objeto;
    TnClassInfo Info(&Objeto);
    auto* Mudar = static_cast<TnMethodPropInfo*>(Info.PropertyByName("OnMudar"));
    // An event that returns nothing is a procedure; OnCalcular, which returns an Integer, is a
    // function in the next test.
    EXPECT_EQ(Mudar->MethodKind(), mkProcedure);
    ASSERT_EQ(Mudar->ParamCount(), 1);
    EXPECT_EQ(Mudar->Params(0).Name, "Sender");
    EXPECT_EQ(Mudar->Params(0).TypeName, "TObject");
    // The size of a pointer on a 64-bit platform, since the event passes the sender by pointer.
    EXPECT_EQ(Mudar->Params(0).DataSize, 8);
    EXPECT_TRUE(Mudar->Params(0).Flags.Empty());
    EXPECT_EQ(Mudar->IndexOfParam("SENDER"), 0);
    // An unknown name gives -1 here, while CheckIndexOfParam raises an error for it.
    EXPECT_EQ(Mudar->IndexOfParam("Outro"), -1);

    // An event can be called when it has a handler bound to an object and a signature with known
    // parameters. The steps below take away one of these conditions at a time.
    EXPECT_FALSE(Mudar->IsCallAble());  // unassigned
    Objeto.OnMudar = MakeEvent(&Objeto, &TnTesteObjeto::Tratar);
    EXPECT_TRUE(Mudar->IsCallAble());
    Objeto.OnMudar = [](TObject*) {};
    EXPECT_FALSE(Mudar->IsCallAble());  // a lambda has no object

    // An unregistered signature has no known parameters.
    auto* Outro = static_cast<TnMethodPropInfo*>(Info.PropertyByName("OnOutro"));
    // Assigned with an object, so the missing registration is the one reason left for IsCallAble
    // to be false.
    Objeto.OnOutro = MakeEvent(&Objeto, &TnTesteObjeto::TratarOutro);
    EXPECT_EQ(Outro->ParamCount(), 0);
    EXPECT_FALSE(Outro->IsCallAble());
    EXPECT_EQ(Outro->PropTypeName(), "");
}

TEST(TnMethodPropInfo, ParameterBuffers) {
    // Registered before the information on OnCalcular is read, because the type and parameter
    // names below come from it.
    RegisterCalcular();
    TnTesteObjeto Objeto;
    TnClassInfo Info(&Objeto);
    auto* Calcular = static_cast<TnMethodPropInfo*>(Info.PropertyByName("OnCalcular"));
    EXPECT_EQ(Calcular->PropTypeName(), "TOnCalcular");
    EXPECT_EQ(Calcular->MethodKind(), mkFunction);
    ASSERT_EQ(Calcular->ParamCount(), 2);
    // The second parameter is a non-const reference in the signature, so it is marked as var and
    // has to be set with SetVarParam.
    EXPECT_TRUE(Calcular->Params(1).Flags.Contains(pfVar));
    EXPECT_EQ(Calcular->Params(1).TypeName, "string");
    EXPECT_EQ(Calcular->ResultType(), "Integer");
    EXPECT_EQ(Calcular->ResultTypeSize(), 4);

    // Const parameters are copied in and out; an absent value clears.
    TObject* Sender = &Objeto;
    TObject* Lido = nullptr;
    // The functions take the address of the value, not the value: for an object parameter that is
    // a pointer to the pointer.
    Calcular->SetConstParam("Sender", &Sender);
    Calcular->GetParam(0, &Lido);
    EXPECT_EQ(Lido, &Objeto);
    Calcular->SetConstParam(0, nullptr);
    Calcular->GetParam("Sender", &Lido);
    EXPECT_EQ(Lido, nullptr);

    // Var parameters point at the caller's data.
    QString Texto = "um";
    Calcular->SetVarParam("Texto", &Texto);
    // Changed after SetVarParam, and GetParam must see the new text. It follows that Texto has to
    // stay alive as long as the parameter may be read.
    Texto = "dois";
    QString Copia;
    Calcular->GetParam("Texto", &Copia);
    EXPECT_EQ(Copia, "dois");

    // Set to -1 so that the 0 read back must come from the result buffer.
    Integer Resultado = -1;
    Calcular->GetReturn(&Resultado);
    EXPECT_EQ(Resultado, 0);  // zero-filled until set

    struct Case {
        const char* What;
        std::function<void()> Action;
        const char* ClassName;
        QString Message;
    };
    auto* Mudar = static_cast<TnMethodPropInfo*>(Info.PropertyByName("OnMudar"));
    // OnCalcular has the parameters 0 and 1, so index 2 is the first one out of range. Asking
    // OnMudar for a result fails because it is a procedure. Execute ends in a plain Exception,
    // while the misuse of parameters raises EnTypInfo.
    const Case Cases[] = {
        {"const into var", [&] { Calcular->SetConstParam("Texto", &Texto); }, "EnTypInfo",
         "Parameter OnCalcular.Texto can not be a constant value!"},
        {"unknown name", [&] { Calcular->CheckIndexOfParam("Valor"); }, "EnTypInfo",
         "No such parameter: Valor!"},
        {"bad index", [&] { Calcular->GetParam(2, &Copia); }, "EnTypInfo", "List index out of bounds (2)"},
        {"procedure result", [&] { Mudar->GetReturn(&Resultado); }, "EnTypInfo",
         "Method OnMudar doesn't have result value!"},
        {"execute", [&] { Calcular->Execute(); }, "Exception", "nTypInfo.DoExecute_StdCall Não implementado"},
    };
    for (const Case& C : Cases) {
        const TRaised R = Raised(C.Action);
        EXPECT_EQ(R.ClassName, C.ClassName) << C.What;
        EXPECT_EQ(R.Message, C.Message) << C.What;
    }
}

TEST(nTypInfoTypeNames, TableByNameIgnoringCase) {
    struct Case {
        const char* Name;
        Integer Size;
    };
    // Sizes in bytes. Extended has the 8 bytes of a double here, and Char takes 2 where AnsiChar
    // takes 1. The odd spellings check that case is ignored.
    const Case Cases[] = {{"boolean", 1},        {"SMALLINT", 2},      {"Cardinal", 4}, {"Extended", 8},
                          {"Char", 2},           {"AnsiChar", 1},      {"String", 8},   {"Variant", 24},
                          {"TnVariantArray", 8}, {"tnintegerarray", 8}};
    for (const Case& C : Cases) {
        const TnTypeNameInfo* Info = nTypInfo::FindTypeName(QString::fromLatin1(C.Name));
        ASSERT_NE(Info, nullptr) << C.Name;
        EXPECT_EQ(Info->DataSize, C.Size) << C.Name;
    }
    EXPECT_EQ(nTypInfo::FindTypeName("TnPointerArray"), nullptr);
    EXPECT_EQ(nTypInfo::FindTypeName("TObject"), nullptr);  // classes are found apart
    // The table can also be searched by C++ type, and the answer has the declared spelling of the
    // name.
    EXPECT_EQ(nTypInfo::FindTypeNameOf(typeid(TnIntegerArray))->Name, "TnIntegerArray");
}

// --- Copying ------------------------------------------------------------------------------------------

class nTypInfoAssign : public ::testing::Test {
protected:
    // The values differ from those of a new TnTesteObjeto, for example 10 against 0 and ncAzul
    // against ncVermelho, so each property that is copied leaves a visible change in Destino.
    void SetUp() override {
        Origem.SetName("Origem");
        Origem.SetTag(5);
        Origem.Inteiro = 10;
        Origem.Letra = 'z';
        Origem.Cor = ncAzul;
        Origem.Ativo = true;
        Origem.Valor = 1.25;
        Origem.Texto = "texto";
        Origem.Cores = TnTesteCores{ncVerde};
        Origem.Dado = QStringLiteral("dado");
        Origem.OnMudar = MakeEvent(&Origem, &TnTesteObjeto::Tratar);
        Origem.Sub()->SetTamanho(3);
        Origem.Sub()->Nome = "sub";
        Origem.Linhas()->Add("linha");
        static_cast<TnTesteItem*>(Origem.Itens()->Add())->Texto = "item1";
        static_cast<TnTesteItem*>(Origem.Itens()->Add())->Texto = "item2";
        Destino.SetName("Destino");
        // Tag is 9 here and 5 in the source, which shows whether a copy left it alone.
        Destino.SetTag(9);
    }

    TnTesteObjeto Origem;
    TnTesteObjeto Destino;
};

// The float text has 15 digits and an exponent that the text setter (a user's number) does not read.
TEST_F(nTypInfoAssign, FloatsAreCopiedByValue) {
    // 0.1 + 0.2 is 0.30000000000000004, which 15 digits would round to 0.3. The exact comparison
    // below fails if a copy goes through text.
    for (const double Value : {1E20, 0.1 + 0.2, -2.5E-7}) {
        Origem.Valor = Value;
        nTypInfo::AssignObjectProps(&Origem, &Destino, "Valor", false);
        EXPECT_EQ(Destino.Valor, Value) << Value;
    }
}

TEST_F(nTypInfoAssign, IgnoreListCopiesEverythingElse) {
    static_cast<TnTesteItem*>(Destino.Itens()->Add())->Texto = "antigo";
    // With true as the last argument the list names what to leave out, and with false what to
    // copy. Names are separated by semicolons.
    nTypInfo::AssignObjectProps(&Origem, &Destino, "Name;Tag", true);
    EXPECT_EQ(Destino.Name(), "Destino");
    EXPECT_EQ(Destino.Tag(), 9);
    EXPECT_EQ(Destino.Inteiro, 10);
    EXPECT_EQ(Destino.Letra, 'z');
    EXPECT_EQ(Destino.Cor, ncAzul);
    EXPECT_TRUE(Destino.Ativo);
    EXPECT_EQ(Destino.Valor, 1.25);
    EXPECT_EQ(Destino.Texto, "texto");
    EXPECT_EQ(Destino.Cores, TnTesteCores{ncVerde});
    EXPECT_EQ(Destino.Dado, QVariant(QStringLiteral("dado")));
    EXPECT_TRUE(Destino.OnMudar == Origem.OnMudar);
    EXPECT_EQ(Destino.Sub()->Tamanho(), 3);
    EXPECT_EQ(Destino.Sub()->Nome, "sub");
    EXPECT_EQ(Destino.Linhas()->ToStringList(), QStringList{"linha"});
    // Existing items stay; the source's are added.
    ASSERT_EQ(Destino.Itens()->Count(), 3);
    EXPECT_EQ(static_cast<TnTesteItem*>(Destino.Itens()->Items(0))->Texto, "antigo");
    EXPECT_EQ(static_cast<TnTesteItem*>(Destino.Itens()->Items(2))->Texto, "item2");
}

TEST_F(nTypInfoAssign, IncludeListCopiesOnlyThose) {
    // "texto" in lower case still selects the property Texto, so the list ignores case.
    nTypInfo::AssignObjectProps(&Origem, &Destino, "Inteiro;texto", false);
    EXPECT_EQ(Destino.Inteiro, 10);
    EXPECT_EQ(Destino.Texto, "texto");
    EXPECT_EQ(Destino.Cor, ncVermelho);
    EXPECT_EQ(Destino.Tag(), 9);
    // The properties of the sub-object are not in the list and keep their initial values.
    EXPECT_EQ(Destino.Sub()->Tamanho(), 0);
    EXPECT_EQ(Destino.Itens()->Count(), 0);
}

TEST_F(nTypInfoAssign, FullListNamesCarryThePath) {
    struct Case {
        QString Names;
        bool Full;
        Integer Tamanho;
        QString Nome;
    };
    // The list says what to skip, so a Tamanho of 0 means the name matched and 3 means it was
    // copied. With full names, "Tamanho" stands for a property of the outer object, which has
    // none, so the one inside Sub is copied. Nome is not listed and arrives each time.
    const Case Cases[] = {
        {"Sub.Tamanho", true, 0, "sub"},   // the path names the sub-object's property
        {"Sub.Tamanho", false, 3, "sub"},  // without the path the name matches nothing
        {"Tamanho", false, 0, "sub"},      // the plain name reaches into every sub-object
        {"Tamanho", true, 3, "sub"},
    };
    for (const Case& C : Cases) {
        // A new target for each case, because a 3 copied by one case would hide a skip in the
        // next.
        TnTesteObjeto Alvo;
        nTypInfo::AssignObjectProps(&Origem, &Alvo, C.Names, true, C.Full);
        EXPECT_EQ(Alvo.Sub()->Tamanho(), C.Tamanho) << C.Names.toStdString() << " full " << C.Full;
        EXPECT_EQ(Alvo.Sub()->Nome, C.Nome) << C.Names.toStdString() << " full " << C.Full;
    }
}

TEST_F(nTypInfoAssign, StringsDifferingOnlyInCaseAreCopied) {
    Origem.Texto = "ABC";
    Destino.Texto = "abc";
    Origem.Sub()->Nome = "Sub";
    // The sub-object gets the same treatment, to show that the exact comparison also holds one
    // level down.
    Destino.Sub()->Nome = "SUB";
    nTypInfo::AssignObject(&Origem, &Destino);
    EXPECT_EQ(Destino.Texto, "ABC");
    EXPECT_EQ(Destino.Sub()->Nome, "Sub");
}

TEST_F(nTypInfoAssign, SharedObjectIsNotRecursedIntoAndMissingOneIsTaken) {
    TnTesteContador Comum;
    Origem.Vinculo = &Comum;
    Destino.Vinculo = &Comum;
    nTypInfo::AssignObject(&Origem, &Destino);
    // Both sides hold the same object, so copying would read and write it onto itself. The counter
    // at 0 shows that it was not looked into.
    EXPECT_EQ(Comum.Leituras, 0);

    // Different objects are copied into; a target without one takes the source's.
    TnTesteContador Outro;
    Outro.SetValor(4);
    // Now the two sides hold different objects, so the value 8 is copied into Outro, and the
    // target keeps its own object.
    Destino.Vinculo = &Outro;
    Comum.SetValor(8);
    nTypInfo::AssignObject(&Origem, &Destino);
    EXPECT_GT(Comum.Leituras, 0);
    EXPECT_EQ(Outro.Valor(), 8);

    TnTesteObjeto Vazio;
    nTypInfo::AssignObject(&Origem, &Vazio);
    // The target takes the pointer and no copy is made, so both now refer to Comum and neither
    // owns it.
    EXPECT_EQ(Vazio.Vinculo, &Comum);
}

TEST_F(nTypInfoAssign, ReadOnlySourcePropertiesAreLeftAlone) {
    Origem.FFixo = 1;
    Destino.FFixo = 2;
    // Fixo has no setter, so the copy passes over it without an error, and the target stays at 2.
    nTypInfo::AssignObject(&Origem, &Destino);
    EXPECT_EQ(Destino.FFixo, 2);
}

// An ordinal without a name goes by name, as any text: the empty name is refused.
TEST_F(nTypInfoAssign, EnumerationValueWithoutANameIsRefused) {
    // The members go from 0 to 2, so 7 has no name. Destino is set to ncVerde, unlike both this
    // value and its initial one, so that a change would show.
    Origem.Cor = static_cast<TnTesteCor>(7);
    Destino.Cor = ncVerde;
    try {
        nTypInfo::AssignObjectProps(&Origem, &Destino, "Cor", false);
        // Without this line the test would pass silently if the copy raised nothing.
        ADD_FAILURE() << "nothing raised";
    } catch (const EPropertyConvertError& E) {
        // The name after the colon is empty, as the value has none. The property is added to the
        // message on a line of its own.
        EXPECT_EQ(E.Message(), "Elemento de propriedade inválido: \r\nnTypInfo.Assign da propriedade: Cor");
    }
    EXPECT_EQ(Destino.Cor, ncVerde);
}

TEST_F(nTypInfoAssign, ErrorsNameThePropertyPathAndKeepTheClass) {
    struct Case {
        const char* What;
        // Puts a negative value into the source, whose plain fields accept it. The setters of
        // Destino then refuse it during the copy.
        std::function<void(TnTesteFonte&)> Spoil;
        QString Message;
    };
    // Each level of the copy adds a line with its property while the exception travels up, so the
    // innermost comes first: Tamanho, then Sub.
    const Case Cases[] = {
        {"own property", [](TnTesteFonte& F) { F.Limite = -1; },
         "Limite negativo\r\nnTypInfo.Assign da propriedade: Limite"},
        {"sub-object", [](TnTesteFonte& F) { F.Sub()->Tamanho = -1; },
         "Tamanho negativo\r\nnTypInfo.Assign da propriedade: Tamanho\r\nnTypInfo.Assign da propriedade: "
         "Sub"},
    };
    for (const Case& C : Cases) {
        TnTesteFonte Fonte;
        C.Spoil(Fonte);
        try {
            nTypInfo::AssignObject(&Fonte, &Destino);
            ADD_FAILURE() << C.What << ": nothing raised";
        } catch (const ERangeError& E) {
            EXPECT_EQ(E.Message(), C.Message) << C.What;
        }
    }
}

}  // namespace
