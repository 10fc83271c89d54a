// Class registry, meta-classes, enumerations, sets and published properties.
#include <gtest/gtest.h>

#include <QStringList>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "platform/classes/Component.h"
#include "platform/classes/StringList.h"
#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Variant.h"

namespace {

// Ordinals follow the declaration order from 0, so omRed is 0 and omYellow is 3. The set tests
// spell out bits on that basis, for example {omRed, omBlue} as 0b0101, so inserting or moving a
// name changes their expected numbers.
TARNEX_ENUM(TOmColor, omRed, omGreen, omBlue, omYellow)
TARNEX_ENUM_CLASS(TOmKind, Alpha, Beta, Gamma)

class TOmFont : public TPersistent {
    TARNEX_CLASS(TOmFont, TPersistent)
public:
    QString FontName = QStringLiteral("Arial");
    Integer Size = 8;

    // A null source or one of another class fails the cast and goes on to the inherited Assign.
    // Setting the Font property copies through here, which is why the widget keeps its own font
    // object.
    void Assign(TPersistent* Source) override {
        if (auto* Font = dynamic_cast<TOmFont*>(Source)) {
            FontName = Font->FontName;
            Size = Font->Size;
            return;
        }
        inherited::Assign(Source);
    }
};

TARNEX_IMPLEMENT_CLASS(TOmFont) {
    P.String("Name", &TOmFont::FontName);
    // The 8 repeats the initialiser of Size. The two are written separately, so change them
    // together or a fresh font no longer holds its declared default.
    P.Integer("Size", &TOmFont::Size).Default(8);
}

class TOmItem : public TCollectionItem {
    TARNEX_CLASS(TOmItem, TCollectionItem)
public:
    // A collection is the one constructor argument, so there is no way to build an item from an
    // owner. CreateInstance therefore raises for this class, and CreateItem is the way in.
    explicit TOmItem(TCollection* Collection) : TCollectionItem(Collection) {}
    QString Caption;
    // Copies the caption and leaves the item's collection alone. When one widget's Items are
    // assigned to another, the copied item must belong to the target collection.
    void Assign(TPersistent* Source) override {
        if (auto* Item = dynamic_cast<TOmItem*>(Source)) {
            Caption = Item->Caption;
            return;
        }
        inherited::Assign(Source);
    }
};

TARNEX_IMPLEMENT_CLASS(TOmItem) {
    P.String("Caption", &TOmItem::Caption);
}

class TOmBase : public TComponent {
    TARNEX_CLASS(TOmBase, TComponent)
public:
    explicit TOmBase(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
    Integer Width() const { return FWidth; }
    // Counts the writes, so a test can tell a call of the setter from a direct store into FWidth.
    // Both give the same width, and only the counter shows which path was taken.
    void SetWidth(Integer Value) {
        FWidth = Value;
        ++WidthWrites;
    }
    int WidthWrites = 0;
    TOmColor Color = omRed;

private:
    // Must stay equal to the Default(115) declared for Width below. A derived class that starts
    // with another width has to redeclare the property, as TOmWidget does.
    Integer FWidth = 115;
};

TARNEX_IMPLEMENT_CLASS(TOmBase) {
    // Width goes through a getter and setter, while Color is bound straight to its member. A
    // reflective write of Width therefore raises WidthWrites, and a write of Color has no side
    // effect.
    P.Integer("Width", &TOmBase::Width, &TOmBase::SetWidth).Default(115);
    P.Enum("Color", &TOmBase::Color).Default(omRed);
}

// Every property kind, with getters and setters of the shapes the declaration block accepts.
class TOmWidget : public TOmBase {
    TARNEX_CLASS(TOmWidget, TOmBase)
public:
    // The base part is built first with a width of 115, then the body changes it to 200 through
    // the setter. A new widget thus starts with WidthWrites at 1, which the ordinal test counts on
    // when it expects 2 after one more write.
    explicit TOmWidget(TComponent* AOwner = nullptr) : TOmBase(AOwner), FItems(this, TOmItem::StaticClass()) {
        SetWidth(200);
    }

    Int64 Big = 0;
    char Letter = 'A';
    QChar Wide = u'z';
    bool Visible = true;
    // Bits 0 and 2 are set, giving 0b0101. The same pair is repeated in the Default of Colors, so
    // a new widget counts as unchanged.
    TSet<TOmColor> Colors{omRed, omBlue};
    float Ratio = 0;
    double Margin = 0;
    Currency Price;
    TDateTime When;
    QVariant Extra;
    TOmKind Kind = TOmKind::Alpha;
    TNotifyEvent OnChange;

    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& Value) { FCaption = Value; }
    // Tells the stream whether to keep the caption. Only the text "skip" gives false, so an empty
    // caption still counts as stored even though it is also the default value.
    bool IsCaptionStored() const { return FCaption != QStringLiteral("skip"); }
    Integer Count() const { return 3; }
    // Hands out a borrowed pointer, since the widget keeps ownership. With no setter beside it,
    // writing the property has to copy into this object instead of replacing it.
    TOmFont* Font() const { return FFont.get(); }
    TStringList* Lines() const { return FLines.get(); }
    // Not const because it returns the address of a member held by value. That address stays the
    // same for the life of the widget.
    TOwnedCollection* Items() { return &FItems; }
    TOmBase* Buddy() const { return FBuddy; }
    // Stores the bare pointer and takes no ownership. The buddy has to outlive its use here or be
    // cleared with null first.
    void SetBuddy(TOmBase* Value) { FBuddy = Value; }

private:
    QString FCaption;
    // Created together with the widget and replaced nowhere in the class, so Font() returns an
    // object from the start and the property code has something to assign into.
    std::unique_ptr<TOmFont> FFont = std::make_unique<TOmFont>();
    std::unique_ptr<TStringList> FLines = std::make_unique<TStringList>();
    TOwnedCollection FItems;
    TOmBase* FBuddy = nullptr;
};

TARNEX_IMPLEMENT_CLASS(TOmWidget) {
    // The base's Width keeps its third place in the property list but now belongs to TOmWidget and
    // has a default of 200. Without this line a new widget, being 200 wide, would differ from the
    // inherited default of 115.
    P.Integer("Width", &TOmWidget::Width, &TOmWidget::SetWidth).Default(200);  // redeclared
    // Zero is a value like any other here. With NoDefault the property is not at its default even
    // when Big is still 0.
    P.Int64("Big", &TOmWidget::Big).NoDefault();
    P.Char("Letter", &TOmWidget::Letter).Default('A');
    // No default is declared, and for an ordinal that has the same effect as NoDefault: the
    // initial 'z' does not count as a default value.
    P.WChar("Wide", &TOmWidget::Wide);
    P.Boolean("Visible", &TOmWidget::Visible).Default(true);
    P.Set("Colors", &TOmWidget::Colors).Default(TSet<TOmColor>{omRed, omBlue});
    P.Single("Ratio", &TOmWidget::Ratio);
    P.Float("Margin", &TOmWidget::Margin);
    P.Currency("Price", &TOmWidget::Price);
    P.DateTime("When", &TOmWidget::When);
    // The stored rule is a member function, so it is asked for the object at hand. Changing the
    // caption can change the answer for one widget without touching another.
    P.String("Caption", &TOmWidget::Caption, &TOmWidget::SetCaption).Stored(&TOmWidget::IsCaptionStored);
    P.Variant("Extra", &TOmWidget::Extra);
    // A fixed rule, unlike the one for Caption: Kind is not stored whatever its value, but it can
    // still be read and written through its property.
    P.Enum("Kind", &TOmWidget::Kind).Stored(false);
    // A getter alone makes an ordinal property read-only. Reading gives 3 and writing raises
    // EPropertyError.
    P.Integer("Count", &TOmWidget::Count);
    // Also a getter alone, yet this property counts as writable, because an owned object is
    // written by assigning into it. Lines and Items work in the same way.
    P.Object("Font", &TOmWidget::Font);
    P.Strings("Lines", &TOmWidget::Lines);
    P.Collection("Items", &TOmWidget::Items);
    // Getter and setter together make this a reference. A write passes the pointer itself to
    // SetBuddy, after its class has been checked against TOmBase.
    P.Component("Buddy", &TOmWidget::Buddy, &TOmWidget::SetBuddy);
    P.Event("OnChange", &TOmWidget::OnChange);
}

class TOmAbstract : public TComponent {
    TARNEX_CLASS(TOmAbstract, TComponent)
public:
    using TComponent::TComponent;
    // Being pure virtual, this keeps the class from being instantiated. The meta-class must report
    // that through IsAbstract and raise from CreateInstance.
    virtual void Run() = 0;
};

TARNEX_IMPLEMENT_CLASS(TOmAbstract) {}

struct TOmNested : public TPersistent {
    TARNEX_CLASS(TOmNested, TPersistent)
public:
    // Declared inside the class, but its type information carries the bare name TMode without the
    // class name in front.
    TARNEX_NESTED_ENUM(TMode, mdOff, mdOn)
    TMode Mode = mdOff;
};

TARNEX_IMPLEMENT_CLASS(TOmNested) {
    P.Enum("Mode", &TOmNested::Mode).Default(mdOff);
}

// Keeps the order in which Properties() gives the entries. The order is what the callers compare,
// so the names must not be sorted here.
QStringList NamesOf(TClass C) {
    QStringList Names;
    for (const TPropInfo* Prop : C->Properties()) {
        Names << Prop->Name;
    }
    return Names;
}

class ObjectModel_Registry : public ::testing::Test {
protected:
    // The registry outlives a single test. A TOmFont left behind would break the unknown-class
    // test, which expects FindClass to raise for it. This also runs after tests that registered
    // none of the three, so removing an absent class must do no harm.
    void TearDown() override {
        UnRegisterClasses({TOmWidget::StaticClass(), TOmBase::StaticClass(), TOmFont::StaticClass()});
    }
};

}  // namespace

// --- Classes and the registry -------------------------------------------------------------------------

TEST(ObjectModel_Class, NamesParentsAndInheritance) {
    TOmWidget W;
    EXPECT_STREQ(W.ClassName(), "TOmWidget");
    EXPECT_EQ(W.ClassType(), TOmWidget::StaticClass());
    EXPECT_EQ(TOmWidget::StaticClass()->ClassName(), QStringLiteral("TOmWidget"));
    EXPECT_EQ(TOmWidget::StaticClass()->ClassParent(), TOmBase::StaticClass());
    // The chain of parents ends here, so code that walks up the ancestors must be ready for null.
    EXPECT_EQ(TObject::StaticClass()->ClassParent(), nullptr);

    struct Case {
        TClass Ancestor;
        bool Expected;
    };
    const Case Cases[] = {
        {TOmWidget::StaticClass(), true},
        {TOmBase::StaticClass(), true},
        {TComponent::StaticClass(), true},
        {TPersistent::StaticClass(), true},
        {TObject::StaticClass(), true},
        {TOmFont::StaticClass(), false},
        {nullptr, false},
    };
    for (const Case& C : Cases) {
        // A null ancestor gives false instead of failing. The failure text checks for null
        // separately, because it would otherwise call through that pointer.
        EXPECT_EQ(W.InheritsFrom(C.Ancestor), C.Expected)
            << (C.Ancestor ? C.Ancestor->ClassNameChars() : "null");
    }
    // A class not declared with TARNEX_CLASS still names itself.
    TStringList Lines;
    EXPECT_STREQ(Lines.ClassName(), "TStringList");
}

TEST_F(ObjectModel_Registry, RegisterFindAndGetIgnoreCaseAndRegisterAncestors) {
    // Only the most derived class is passed in. The table below then finds TOmBase, TComponent and
    // TPersistent, which shows that registering walks up the parents.
    RegisterClass(TOmWidget::StaticClass());
    struct Case {
        const char* Name;
        TClass Expected;
    };
    const Case Cases[] = {
        {"TOmWidget", TOmWidget::StaticClass()},
        {"tomwidget", TOmWidget::StaticClass()},
        {"TOMBASE", TOmBase::StaticClass()},  // ancestors come along
        {"TComponent", TComponent::StaticClass()},
        {"TPersistent", TPersistent::StaticClass()},
        {"TObject", nullptr},  // the root is not registered
        {"TOmFont", nullptr},
        {"", nullptr},
    };
    for (const Case& C : Cases) {
        // GetClass answers null for an unknown name, while FindClass raises. That is why FindClass
        // is tried only for the rows that expect a class.
        EXPECT_EQ(GetClass(QString::fromUtf8(C.Name)), C.Expected) << C.Name;
        if (C.Expected != nullptr) {
            EXPECT_EQ(FindClass(QString::fromUtf8(C.Name)), C.Expected) << C.Name;
        }
    }
    RegisterClass(TOmWidget::StaticClass());  // again: harmless
    // Removal does not walk up the parents as registration does. TOmBase is still found
    // afterwards, so each ancestor has to be removed by name or class of its own.
    UnRegisterClass(TOmWidget::StaticClass());
    EXPECT_EQ(GetClass("TOmWidget"), nullptr);
    EXPECT_EQ(GetClass("TOmBase"), TOmBase::StaticClass());
}

TEST_F(ObjectModel_Registry, UnknownClassRaisesNamingIt) {
    try {
        FindClass("TNaoExiste");
        // Reached only if nothing was thrown. FAIL also leaves the test, so the checks in the
        // handler cannot be skipped without notice.
        FAIL() << "no exception";
    } catch (const EClassNotFound& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Classe TNaoExiste não encontrada"));
        EXPECT_STREQ(E.ClassName(), "EClassNotFound");
    }
    // TOmFont is declared in this file but not registered in this test, and declaring alone does
    // not make a class findable. Naming the base exception also shows that callers can catch the
    // wider EFilerError.
    EXPECT_THROW(FindClass("TOmFont"), EFilerError);
}

TEST_F(ObjectModel_Registry, AnotherClassOfTheSameNameIsRefused) {
    // A meta-class named like TOmFont but distinct from it.
    static TMetaClass Impostor("TOmFont", TPersistent::StaticClass(), nullptr, nullptr, nullptr);
    // The real class has to go in first, since the clash is raised for whichever class comes
    // second under the same name.
    RegisterClass(TOmFont::StaticClass());
    try {
        RegisterClass(&Impostor);
        FAIL() << "no exception";
    } catch (const EFilerError& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Já existe uma classe com o nome TOmFont"));
    }
    EXPECT_EQ(FindClass("TOmFont"), TOmFont::StaticClass());
    // Removal compares the meta-class itself and not just its name. If it went by name, this call
    // would take out the real TOmFont.
    UnRegisterClass(&Impostor);  // not the registered one: ignored
    EXPECT_EQ(FindClass("TOmFont"), TOmFont::StaticClass());
}

TEST_F(ObjectModel_Registry, ConcurrentRegistrationAndLookup) {
    // Workers only count failures here and the main thread checks the total after the joins. The
    // counter is atomic because eight threads may raise it at once.
    std::atomic<int> Failures{0};
    std::vector<std::thread> Threads;
    for (int T = 0; T < 8; ++T) {
        Threads.emplace_back([&Failures] {
            for (int I = 0; I < 300; ++I) {
                // Every thread registers the same two classes on each round, and repeats must be
                // harmless. No thread removes these two, so the lookups that follow have to
                // succeed on each of the 8 * 300 = 2400 rounds.
                RegisterClasses({TOmWidget::StaticClass(), TOmFont::StaticClass()});
                if (FindClass("tomwidget") != TOmWidget::StaticClass() ||
                    GetClass("TOmFont") != TOmFont::StaticClass() ||
                    TOmWidget::StaticClass()->FindProperty("Caption") == nullptr) {
                    ++Failures;
                }
                // True for 0, 3 and so on up to 297, which is 100 rounds per thread. Only TOmItem
                // is taken out and put back, a class the lookups do not ask for, so a failure
                // points to damage in the registry and not to an expected miss.
                if (I % 3 == 0) {
                    UnRegisterClass(TOmItem::StaticClass());  // writers churn beside the readers
                    RegisterClass(TOmItem::StaticClass());
                }
            }
        });
    }
    // All threads must be joined before Failures is read, and before the vector is destroyed,
    // since destroying a joinable std::thread ends the program.
    for (std::thread& T : Threads) {
        T.join();
    }
    EXPECT_EQ(Failures.load(), 0);
    EXPECT_EQ(FindClass("TOmWidget"), TOmWidget::StaticClass());
}

TEST(ObjectModel_Class, CreateInstanceCallsTheMostDerivedConstructorWithTheOwner) {
    TComponent Owner;
    // The new widget is entered in Owner's component list, so it is left to Owner and not deleted
    // here.
    TObject* Made = TOmWidget::StaticClass()->CreateInstance(&Owner);
    auto* W = dynamic_cast<TOmWidget*>(Made);
    ASSERT_NE(W, nullptr);
    EXPECT_EQ(W->Owner(), &Owner);
    // The base constructor alone would leave 115. A width of 200 proves that the body of the
    // widget's constructor ran.
    EXPECT_EQ(W->Width(), 200);
    EXPECT_EQ(Owner.ComponentCount(), 1);

    // A persistent without an owner constructor: the owner is ignored.
    std::unique_ptr<TObject> Font(TOmFont::StaticClass()->CreateInstance(&Owner));
    EXPECT_NE(dynamic_cast<TOmFont*>(Font.get()), nullptr);
    // Still 1, the widget made above. The font did not join the owner's list, so the unique_ptr is
    // its sole holder and must free it.
    EXPECT_EQ(Owner.ComponentCount(), 1);

    EXPECT_TRUE(TOmAbstract::StaticClass()->IsAbstract());
    EXPECT_FALSE(TOmWidget::StaticClass()->IsAbstract());
    EXPECT_THROW(TOmAbstract::StaticClass()->CreateInstance(&Owner), EInvalidOperation);

    // Collection items are made through their collection constructor only.
    EXPECT_TRUE(TOmItem::StaticClass()->IsCollectionItemClass());
    EXPECT_THROW(TOmItem::StaticClass()->CreateInstance(), EInvalidOperation);
    TCollection Items(TOmItem::StaticClass());
    // CreateItem gives the item to Items, so it must not be deleted separately. The pointer stays
    // good only while the collection keeps the item.
    TCollectionItem* Item = TOmItem::StaticClass()->CreateItem(&Items);
    EXPECT_EQ(Item->Collection(), &Items);
    EXPECT_STREQ(Item->ClassName(), "TOmItem");
}

// --- Enumerations and sets ----------------------------------------------------------------------------

TEST(ObjectModel_Enum, NamesValuesAndRegistry) {
    // The argument only selects the type. EnumInfoOf(omGreen) and EnumInfoOf(omRed) give the same
    // description.
    const TEnumInfo& Color = EnumInfoOf(omGreen);
    EXPECT_EQ(Color.Name(), QStringLiteral("TOmColor"));
    EXPECT_EQ(Color.Min(), 0);
    EXPECT_EQ(Color.Max(), 3);
    EXPECT_EQ(Color.NameOf(omYellow), QStringLiteral("omYellow"));
    // NameOf takes a plain number. A scoped enumeration does not convert to one by itself, hence
    // the cast that the unscoped omYellow does without.
    EXPECT_EQ(EnumInfoOf(TOmKind::Gamma).NameOf(static_cast<int>(TOmKind::Gamma)), QStringLiteral("Gamma"));
    EXPECT_EQ(EnumInfoOf(TOmNested::mdOn).Name(), QStringLiteral("TMode"));

    struct Case {
        const char* Name;
        int Expected;
    };
    // Names are matched without regard to case, and -1 means not found. The answer is unambiguous
    // for this type because its lowest value is 0.
    const Case Cases[] = {{"omRed", 0}, {"OMBLUE", 2}, {"omyellow", 3}, {"omPurple", -1}, {"", -1}};
    for (const Case& C : Cases) {
        EXPECT_EQ(Color.ValueOf(QString::fromUtf8(C.Name)), C.Expected) << C.Name;
    }
    // One step past either end, 4 and -1, gives an empty string and not an error, so a caller must
    // check for it.
    EXPECT_EQ(Color.NameOf(4), QString());
    EXPECT_EQ(Color.NameOf(-1), QString());

    // The address is compared, not the content: a type has one description, and a lookup by name
    // has to return that same object.
    EXPECT_EQ(rtl::FindEnumInfo("tomcolor"), &Color);
    EXPECT_EQ(rtl::FindEnumInfo("TOmKind"), &EnumInfoOf(TOmKind::Alpha));
    EXPECT_EQ(rtl::FindEnumInfo("TComponentStateItem"), &EnumInfoOf(csLoading));
    EXPECT_EQ(rtl::FindEnumInfo("Boolean"), &rtl::BooleanEnumInfo());
    EXPECT_EQ(rtl::FindEnumInfo("TNada"), nullptr);
    EXPECT_EQ(rtl::BooleanEnumInfo().NameOf(1), QStringLiteral("True"));
}

TEST(ObjectModel_Set, OperationsAndBits) {
    using TColors = TSet<TOmColor>;
    // An element sets the bit numbered by its ordinal: omRed gives 1 and omBlue gives 4, together
    // 0b0101. Being constexpr, the bits can be checked while compiling.
    constexpr TColors A{omRed, omBlue};
    static_assert(A.Bits() == 0b0101);
    const TColors B{omBlue, omYellow};
    // Plus is union, minus is difference and star is intersection. With A = 0101 and B = 1100 they
    // give 1101, 0001 and 0100.
    EXPECT_EQ((A + B).Bits(), 0b1101u);
    EXPECT_EQ((A - B).Bits(), 0b0001u);
    EXPECT_EQ((A * B).Bits(), 0b0100u);
    EXPECT_TRUE(A.Contains(omBlue));
    EXPECT_FALSE(A.Contains(omGreen));
    EXPECT_TRUE(TColors{omRed}.IsSubsetOf(A));
    EXPECT_TRUE(TColors().Empty());
    TColors C = A;
    // Both calls change C itself and can be chained. The bits go from 0101 to 0111 after Include
    // and to 0110 after Exclude, and A is untouched because C is a copy.
    C.Include(omGreen).Exclude(omRed);
    EXPECT_EQ(C, (TColors{omGreen, omBlue}));
    EXPECT_EQ(TColors::FromBits(0b0110), C);
}

TEST(ObjectModel_Set, TextForms) {
    const TEnumInfo& Info = EnumInfoOf(omRed);
    struct Case {
        Int64 Bits;
        const char* Text;
        const char* Bracketed;
    };
    // 0b1010 has bits 1 and 3 set, hence omGreen and omYellow. Names come out in ordinal order
    // with a comma and no space.
    const Case Cases[] = {
        {0, "", "[]"}, {0b0001, "omRed", "[omRed]"}, {0b1010, "omGreen,omYellow", "[omGreen,omYellow]"}};
    for (const Case& C : Cases) {
        EXPECT_EQ(rtl::SetToString(Info, C.Bits), QString::fromUtf8(C.Text)) << C.Bits;
        EXPECT_EQ(rtl::SetToString(Info, C.Bits, true), QString::fromUtf8(C.Bracketed)) << C.Bits;
        EXPECT_EQ(rtl::StringToSet(Info, QString::fromUtf8(C.Bracketed)), C.Bits) << C.Bracketed;
    }
    // Case, spaces and order do not matter on input: omYellow adds 8 and omRed adds 1, which makes
    // 0b1001.
    EXPECT_EQ(rtl::StringToSet(Info, "[ OMYELLOW , omRed ]"), 0b1001);
    try {
        // The valid omRed in front does not rescue the set. One unknown name raises, and the
        // message gives just that name.
        rtl::StringToSet(Info, "[omRed, omPink]");
        FAIL() << "no exception";
    } catch (const EPropertyConvertError& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Elemento de propriedade inválido: omPink"));
    }
}

// --- Published properties -----------------------------------------------------------------------------

TEST(ObjectModel_Properties, BaseClassesFirstInDeclarationOrderRedeclaredInPlace) {
    EXPECT_EQ(NamesOf(TComponent::StaticClass()), (QStringList{"Name", "Tag"}));
    EXPECT_EQ(NamesOf(TOmBase::StaticClass()), (QStringList{"Name", "Tag", "Width", "Color"}));
    const QStringList Expected{"Name",   "Tag",   "Width",  "Color", "Big",   "Letter",  "Wide",  "Visible",
                               "Colors", "Ratio", "Margin", "Price", "When",  "Caption", "Extra", "Kind",
                               "Count",  "Font",  "Lines",  "Items", "Buddy", "OnChange"};
    // The widget's block declares 19 properties, but Width reuses the inherited place. The 4
    // inherited names plus 18 new ones give the 22 expected here.
    EXPECT_EQ(NamesOf(TOmWidget::StaticClass()), Expected);

    const TPropInfo* Width = TOmWidget::StaticClass()->FindProperty("width");
    ASSERT_NE(Width, nullptr);
    EXPECT_EQ(Width->OwnerClass, TOmWidget::StaticClass());
    EXPECT_EQ(Width->Default, 200);
    // Redeclaring Width gives the widget an entry of its own. The entry of TOmBase keeps 115, so
    // objects of the two classes are compared with different defaults.
    EXPECT_EQ(TOmBase::StaticClass()->FindProperty("Width")->Default, 115);
    EXPECT_EQ(TOmWidget::StaticClass()->FindProperty("COLOR")->OwnerClass, TOmBase::StaticClass());
    EXPECT_EQ(TOmWidget::StaticClass()->FindProperty("Nada"), nullptr);
    EXPECT_EQ(TObject::StaticClass()->Properties().size(), 0u);
}

TEST(ObjectModel_Properties, KindsAndTypeData) {
    struct Case {
        const char* Name;
        TTypeKind Kind;
        const TEnumInfo* Enum;
        bool Writable;
    };
    // The Enum column is compared by address. It is filled for enumerations and sets, a set naming
    // the type of its elements, and Visible shows that Boolean is treated as an enumeration.
    const Case Cases[] = {
        {"Width", tkInteger, nullptr, true},
        {"Tag", tkInt64, nullptr, true},
        {"Big", tkInt64, nullptr, true},
        {"Letter", tkChar, nullptr, true},
        {"Wide", tkWChar, nullptr, true},
        {"Color", tkEnumeration, &EnumInfoOf(omRed), true},
        {"Visible", tkEnumeration, &rtl::BooleanEnumInfo(), true},
        {"Colors", tkSet, &EnumInfoOf(omRed), true},
        {"Ratio", tkFloat, nullptr, true},
        {"Caption", tkUString, nullptr, true},
        {"Extra", tkVariant, nullptr, true},
        {"Kind", tkEnumeration, &EnumInfoOf(TOmKind::Alpha), true},
        {"Count", tkInteger, nullptr, false},
        {"Font", tkClass, nullptr, true},
        {"Buddy", tkClass, nullptr, true},
        {"OnChange", tkMethod, nullptr, true},
    };
    const TClass C = TOmWidget::StaticClass();
    for (const Case& K : Cases) {
        const TPropInfo* Prop = C->FindProperty(QString::fromUtf8(K.Name));
        // Must stop the test on a miss, since the next lines read through Prop.
        ASSERT_NE(Prop, nullptr) << K.Name;
        EXPECT_EQ(Prop->Kind, K.Kind) << K.Name;
        EXPECT_EQ(Prop->Enum, K.Enum) << K.Name;
        EXPECT_EQ(Prop->Writable, K.Writable) << K.Name;
    }

    struct FloatCase {
        const char* Name;
        TFloatType Type;
        bool IsDateTime;
    };
    // Margin and When are both stored as doubles, so FloatType cannot separate a plain number from
    // a date. IsDateTime does that.
    const FloatCase Floats[] = {{"Ratio", TFloatType::ftSingle, false},
                                {"Margin", TFloatType::ftDouble, false},
                                {"Price", TFloatType::ftCurr, false},
                                {"When", TFloatType::ftDouble, true}};
    for (const FloatCase& F : Floats) {
        const TPropInfo* Prop = C->FindProperty(QString::fromUtf8(F.Name));
        EXPECT_EQ(Prop->FloatType, F.Type) << F.Name;
        EXPECT_EQ(Prop->IsDateTime, F.IsDateTime) << F.Name;
    }

    struct ClassCase {
        const char* Name;
        TClass PropClass;
        bool IsReference, IsStrings, IsCollection;
    };
    // Font and Buddy are both tkClass. IsReference separates an object owned by the widget, which
    // is assigned into, from one that is merely pointed to.
    const ClassCase Classes[] = {
        {"Font", TOmFont::StaticClass(), false, false, false},
        {"Lines", TStringList::StaticClass(), false, true, false},
        {"Items", TOwnedCollection::StaticClass(), false, false, true},
        {"Buddy", TOmBase::StaticClass(), true, false, false},
    };
    for (const ClassCase& K : Classes) {
        const TPropInfo* Prop = C->FindProperty(QString::fromUtf8(K.Name));
        EXPECT_EQ(Prop->PropClass, K.PropClass) << K.Name;
        EXPECT_EQ(Prop->IsReference, K.IsReference) << K.Name;
        EXPECT_EQ(Prop->IsStrings, K.IsStrings) << K.Name;
        EXPECT_EQ(Prop->IsCollection, K.IsCollection) << K.Name;
    }
    // EventType points to a type_info, so it is dereferenced to compare the types themselves.
    // Comparing addresses would not be a dependable test of equality.
    EXPECT_EQ(*C->FindProperty("OnChange")->EventType, typeid(void(TObject*)));
}

TEST(ObjectModel_Properties, OrdinalAccessRoundTrips) {
    TOmWidget W;
    const TClass C = W.ClassType();
    struct Case {
        const char* Name;
        Int64 Before;
        Int64 Set;
    };
    // The starting values are those of a new widget. The numbers for Tag and Big need more than 32
    // bits, so an accessor that narrowed them would fail here.
    const Case Cases[] = {
        {"Width", 200, -7},
        {"Tag", 0, Int64(1) << 40},
        {"Big", 0, -(Int64(1) << 50)},
        {"Letter", 'A', 0xE9},  // a byte above 127 stays unsigned
        {"Wide", u'z', 0x20AC},
        {"Color", omRed, omYellow},
        {"Visible", 1, 0},
        {"Colors", 0b0101, 0b1010},
        {"Kind", 0, 2},
    };
    for (const Case& K : Cases) {
        const TPropInfo* Prop = C->FindProperty(QString::fromUtf8(K.Name));
        EXPECT_EQ(Prop->GetOrd(&W), K.Before) << K.Name;
        Prop->SetOrd(&W, K.Set);
        EXPECT_EQ(Prop->GetOrd(&W), K.Set) << K.Name;
    }
    // The values landed in the object's own members, through the setter where there is one.
    EXPECT_EQ(W.Width(), -7);
    // One write came from the constructor and one from SetOrd. A store straight into the member
    // would leave the count at 1.
    EXPECT_EQ(W.WidthWrites, 2);
    EXPECT_EQ(W.Tag(), Int64(1) << 40);
    EXPECT_EQ(W.Letter, '\xE9');
    EXPECT_EQ(W.Wide, QChar(0x20AC));
    EXPECT_EQ(W.Color, omYellow);
    EXPECT_FALSE(W.Visible);
    // The bits written were 0b1010, 2 for omGreen plus 8 for omYellow.
    EXPECT_EQ(W.Colors, (TSet<TOmColor>{omGreen, omYellow}));
    EXPECT_EQ(W.Kind, TOmKind::Gamma);
}

TEST(ObjectModel_Properties, FloatStringVariantAccess) {
    TOmWidget W;
    const TClass C = W.ClassType();
    C->FindProperty("Ratio")->SetFloat(&W, 0.5);
    C->FindProperty("Margin")->SetFloat(&W, 2.25);
    C->FindProperty("When")->SetFloat(&W, 45000.75);
    C->FindProperty("Price")->SetCurrency(&W, Currency::FromRaw(12345678));  // 1234,5678 exactly
    // One half is exact in single precision, so plain equality is right. A value such as 0.1 would
    // be rounded on its way into a float.
    EXPECT_EQ(W.Ratio, 0.5f);
    EXPECT_EQ(W.Margin, 2.25);
    EXPECT_EQ(W.When.Value, 45000.75);
    EXPECT_EQ(W.Price.Raw(), 12345678);
    EXPECT_EQ(C->FindProperty("Price")->GetCurrency(&W).Raw(), 12345678);
    EXPECT_DOUBLE_EQ(C->FindProperty("Price")->GetFloat(&W), 1234.5678);
    // 0.03125 is exact in binary, so the scaled value is a true tie. Rounding half up would give
    // 313 instead of 312.
    C->FindProperty("Price")->SetFloat(&W, 0.03125);  // 312.5 ten-thousandths: ties to even
    EXPECT_EQ(W.Price.Raw(), 312);
    // A double property can be read as currency too: 2.25 * 10000 = 22500.
    EXPECT_EQ(C->FindProperty("Margin")->GetCurrency(&W).Raw(), 22500);

    C->FindProperty("Caption")->SetStr(&W, QStringLiteral("Relatório"));
    EXPECT_EQ(W.Caption(), QStringLiteral("Relatório"));
    EXPECT_EQ(C->FindProperty("caption")->GetStr(&W), QStringLiteral("Relatório"));
    C->FindProperty("Name")->SetStr(&W, QStringLiteral("Widget1"));
    EXPECT_EQ(W.Name(), QStringLiteral("Widget1"));

    // Null is a value in its own right and differs from an unset QVariant. The default test relies
    // on that when it expects Null to count as a change.
    C->FindProperty("Extra")->SetVariant(&W, rtl::Null());
    EXPECT_TRUE(rtl::VarIsNull(W.Extra));
    C->FindProperty("Extra")->SetVariant(&W, QVariant(42));
    EXPECT_EQ(C->FindProperty("Extra")->GetVariant(&W), QVariant(42));
}

TEST(ObjectModel_Properties, ObjectPropertiesAssignOwnedAndCheckReferences) {
    TOmWidget W;
    TOmWidget Other;
    const TClass C = W.ClassType();
    EXPECT_EQ(C->FindProperty("Font")->GetObject(&W), W.Font());
    EXPECT_EQ(C->FindProperty("Lines")->GetObject(&W), W.Lines());
    EXPECT_EQ(C->FindProperty("Items")->GetObject(&W), W.Items());

    // Owned without a setter: the value is assigned into the sub-object.
    TOmFont Source;
    Source.FontName = QStringLiteral("Courier New");
    Source.Size = 12;
    C->FindProperty("Font")->SetObject(&W, &Source);
    EXPECT_EQ(W.Font()->FontName, QStringLiteral("Courier New"));
    EXPECT_EQ(W.Font()->Size, 12);
    // A widget cannot be copied into a font. For an owned object the error is EConvertError, while
    // a reference of the wrong class raises EPropertyError further down.
    EXPECT_THROW(C->FindProperty("Font")->SetObject(&W, &Other), EConvertError);

    TStringList Lines;
    Lines.Add(QStringLiteral("um"));
    Lines.Add(QStringLiteral("dois"));
    C->FindProperty("Lines")->SetObject(&W, &Lines);
    EXPECT_EQ(W.Lines()->ToStringList(), (QStringList{"um", "dois"}));
    // The texts were copied and the widget kept its own list, so the local Lines can go out of
    // scope without leaving a dangling pointer.
    EXPECT_NE(W.Lines(), &Lines);
    static_cast<TOmItem*>(Other.Items()->Add())->Caption = QStringLiteral("x");
    C->FindProperty("Items")->SetObject(&W, Other.Items());
    ASSERT_EQ(W.Items()->Count(), 1);
    // The item is a new one that belongs to W. Had the item itself been moved or shared, it would
    // still name the other widget's collection.
    EXPECT_EQ(W.Items()->Items(0)->Collection(), W.Items());
    EXPECT_EQ(static_cast<TOmItem*>(W.Items()->Items(0))->Caption, QStringLiteral("x"));

    // References: set through the setter, checked against the property's class.
    const TPropInfo* Buddy = C->FindProperty("Buddy");
    Buddy->SetObject(&W, &Other);
    EXPECT_EQ(W.Buddy(), &Other);
    Buddy->SetObject(&W, nullptr);
    EXPECT_EQ(W.Buddy(), nullptr);
    TComponent Plain;
    try {
        // A TComponent is an ancestor of TOmBase, not a descendant, so it does not fit. The
        // message names the class of the value as well as the property.
        Buddy->SetObject(&W, &Plain);
        FAIL() << "no exception";
    } catch (const EPropertyError& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Classe TComponent inválida para a propriedade Buddy"));
    }
}

TEST(ObjectModel_Properties, WrongKindAndReadOnlyAreErrors) {
    TOmWidget W;
    const TClass C = W.ClassType();
    // An accessor works only for its own kind and does not convert. Even an integer read with
    // GetFloat raises, so callers look at Kind first or use GetPropValue.
    EXPECT_THROW(C->FindProperty("Caption")->GetOrd(&W), EPropertyError);
    EXPECT_THROW(C->FindProperty("Width")->GetStr(&W), EPropertyError);
    EXPECT_THROW(C->FindProperty("Width")->GetFloat(&W), EPropertyError);
    EXPECT_THROW(C->FindProperty("Font")->GetMethod(&W), EPropertyError);
    EXPECT_THROW(C->FindProperty("OnChange")->GetObject(&W), EPropertyError);
    EXPECT_THROW(C->FindProperty("Margin")->GetVariant(&W), EPropertyError);
    EXPECT_EQ(C->FindProperty("Count")->GetOrd(&W), 3);
    try {
        C->FindProperty("Count")->SetOrd(&W, 4);
        FAIL() << "no exception";
    } catch (const EPropertyError& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("A propriedade Count é somente leitura"));
    }
}

TEST(ObjectModel_Properties, DefaultValues) {
    TOmWidget W;
    const TClass C = W.ClassType();
    struct Case {
        const char* Name;
        bool AtStart;
    };
    // Ordinals follow their declared default (none: never default); floats, strings, variants,
    // events and references their empty value; owned objects are never default as a whole.
    const Case Cases[] = {
        {"Width", true}, {"Tag", true},   {"Big", false},    {"Letter", true},
        {"Wide", false}, {"Color", true}, {"Visible", true}, {"Colors", true},
        {"Ratio", true}, {"Price", true}, {"When", true},    {"Caption", true},
        {"Extra", true}, {"Font", false}, {"Buddy", true},   {"OnChange", true},
    };
    // Runs on an untouched widget, so it also checks that the initialisers in the class agree with
    // the declared defaults.
    for (const Case& K : Cases) {
        EXPECT_EQ(C->FindProperty(QString::fromUtf8(K.Name))->IsDefaultValue(&W), K.AtStart) << K.Name;
    }
    TOmWidget Other;
    W.SetWidth(201);
    W.SetTag(1);
    W.Letter = 'B';
    W.Visible = false;
    // For Colors the empty set counts as a change, because the declared default is {omRed,
    // omBlue}.
    W.Colors = {};
    W.Ratio = 1;
    W.Price = Currency::FromRaw(1);
    W.SetCaption("x");
    W.Extra = rtl::Null();
    W.SetBuddy(&Other);
    W.OnChange = [](TObject*) {};
    // Big, Wide and Font are left out, as they were not at a default even before the changes.
    for (const char* Name : {"Width", "Tag", "Letter", "Visible", "Colors", "Ratio", "Price", "Caption",
                             "Extra", "Buddy", "OnChange"}) {
        EXPECT_FALSE(C->FindProperty(QString::fromUtf8(Name))->IsDefaultValue(&W)) << Name;
    }
}

TEST(ObjectModel_Properties, StoredRules) {
    TOmWidget W;
    const TClass C = W.ClassType();
    EXPECT_FALSE(C->FindProperty("Name")->IsStored(&W));  // Stored(false) on TComponent
    EXPECT_FALSE(C->FindProperty("Kind")->IsStored(&W));
    // Stored and default are separate questions: Big has no default value and no stored rule, and
    // the answer here is simply yes.
    EXPECT_TRUE(C->FindProperty("Big")->IsStored(&W));  // no rule: stored
    EXPECT_TRUE(C->FindProperty("Caption")->IsStored(&W));
    W.SetCaption("skip");  // the stored function says no
    EXPECT_FALSE(C->FindProperty("Caption")->IsStored(&W));
}

TEST(ObjectModel_Properties, VariantValuesByKind) {
    TOmWidget W;
    struct Case {
        const char* Name;
        QVariant Set;
        QVariant PreferStrings;
        QVariant Ordinals;
    };
    // A row is written once and read twice, first with names preferred and then with ordinals.
    // Writing "omblue" gives back the declared spelling "omBlue" or 2, and the two set elements
    // give 2 + 4 = 0b0110. A Boolean stays a bool both ways.
    const Case Cases[] = {
        {"Width", QVariant("12"), QVariant(12), QVariant(12)},
        {"Big", QVariant(qlonglong(1) << 40), QVariant(qlonglong(1) << 40), QVariant(qlonglong(1) << 40)},
        {"Letter", QVariant(QStringLiteral("é")), QVariant(QStringLiteral("é")),
         QVariant(QStringLiteral("é"))},
        {"Wide", QVariant(QStringLiteral("€")), QVariant(QStringLiteral("€")), QVariant(QStringLiteral("€"))},
        {"Color", QVariant("omblue"), QVariant("omBlue"), QVariant(2)},
        {"Color", QVariant(1), QVariant("omGreen"), QVariant(1)},
        {"Visible", QVariant("False"), QVariant(false), QVariant(false)},
        {"Colors", QVariant("[omGreen,omBlue]"), QVariant("omGreen,omBlue"), QVariant(0b0110)},
        {"Margin", QVariant(1.5), QVariant(1.5), QVariant(1.5)},
        {"Caption", QVariant(7), QVariant("7"), QVariant("7")},
        {"Extra", rtl::Null(), rtl::Null(), rtl::Null()},
    };
    for (const Case& K : Cases) {
        rtl::SetPropValue(&W, QString::fromUtf8(K.Name), K.Set);
        EXPECT_EQ(rtl::GetPropValue(&W, QString::fromUtf8(K.Name)), K.PreferStrings) << K.Name;
        EXPECT_EQ(rtl::GetPropValue(&W, QString::fromUtf8(K.Name), false), K.Ordinals) << K.Name;
    }
    EXPECT_EQ(W.Letter, '\xE9');  // Windows-1252 byte of "é"
    EXPECT_EQ(W.Colors, (TSet<TOmColor>{omGreen, omBlue}));

    // A raw 15 stands for 0.0015. Passing it as a currency variant keeps the exact amount without
    // a detour through a double.
    rtl::SetPropValue(&W, "Price", rtl::VarFromCurrency(Currency::FromRaw(15)));
    EXPECT_EQ(W.Price.Raw(), 15);
    EXPECT_EQ(rtl::VarToCurrency(rtl::GetPropValue(&W, "Price")).Raw(), 15);

    EXPECT_THROW(rtl::SetPropValue(&W, "Color", QVariant("omPink")), EPropertyConvertError);
    EXPECT_THROW(rtl::GetPropValue(&W, "Font"), EPropertyConvertError);
    try {
        rtl::GetPropValue(&W, "Nada");
        FAIL() << "no exception";
    } catch (const EPropertyError& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Propriedade Nada não existe"));
    }
    EXPECT_TRUE(rtl::IsPublishedProp(&W, "visible"));
    // A public member is not enough: WidthWrites has no line in the property block, so it is not
    // published.
    EXPECT_FALSE(rtl::IsPublishedProp(&W, "WidthWrites"));
}

TEST(ObjectModel_Properties, NestedEnumProperty) {
    TOmNested N;
    const TPropInfo* Mode = N.ClassType()->FindProperty("Mode");
    EXPECT_EQ(Mode->Enum->Name(), QStringLiteral("TMode"));
    EXPECT_TRUE(Mode->IsDefaultValue(&N));
    // This form takes the property entry directly and saves the lookup by name. The text "mdOn" is
    // still resolved through the enumeration.
    rtl::SetPropValue(&N, Mode, QVariant("mdOn"));
    EXPECT_EQ(N.Mode, TOmNested::mdOn);
}
