// Component streaming, binary form: the writer's tags and rules, the reader, fix-ups, events,
// Loaded, defined properties, writing against an ancestor, and untrusted input.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "TarnexPaths.h"
#include "platform/classes/Component.h"
#include "platform/classes/Filer.h"
#include "platform/classes/ObjectText.h"
#include "platform/classes/Stream.h"
#include "platform/classes/StringList.h"
#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Variant.h"
#include "tests/platform/FilerTestClasses.h"
#include "tests/platform/StreamForms.h"
#include "tests/support/TestUtil.h"

namespace {

class Filer_Component : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterFilerTestClasses(); }
    static void TearDownTestSuite() { UnRegisterFilerTestClasses(); }
};

QByteArray Write(TComponent* Component, TComponent* Ancestor = nullptr) {
    TBytesStream Stream;
    rtl::WriteComponent(Stream, Component, Ancestor);
    return Stream.Bytes();
}

QByteArray Text(TComponent* Component, TComponent* Ancestor = nullptr) {
    TBytesStream Stream;
    rtl::WriteComponentText(Stream, Component, Ancestor);
    return Stream.Bytes();
}

std::unique_ptr<TComponent> Read(const QByteArray& Binary, const TReadOptions& Options = {}) {
    TBytesStream Stream(Binary);
    return std::unique_ptr<TComponent>(rtl::ReadComponent(Stream, nullptr, Options));
}

std::unique_ptr<TComponent> ReadText(const QByteArray& Text, const TReadOptions& Options = {}) {
    TBytesStream Stream(Text);
    return std::unique_ptr<TComponent>(rtl::ReadComponentText(Stream, nullptr, Options));
}

QByteArray Hex(const char* Digits) {
    return QByteArray::fromHex(Digits);
}

QByteArray Str(const QByteArray& S) {
    return QByteArray(1, static_cast<char>(S.size())) + S;
}

// Builds streams by hand.
QByteArray Stream(const QByteArray& Body) {
    return QByteArray("TPF0") + Body;
}

// The property entries of the first child of the root: names and value tags.
std::vector<std::pair<QString, TValueType>> ChildEntries(const QByteArray& Binary) {
    TReader Reader(Binary);
    Reader.ReadSignature();
    Byte Flags = 0;
    Integer Pos = 0;
    Reader.ReadPrefix(Flags, Pos);
    Reader.ReadStr();
    Reader.ReadStr();
    while (!Reader.EndOfList()) {
        Reader.ReadStr();
        Reader.SkipValue();
    }
    Reader.ReadListEnd();
    Reader.ReadPrefix(Flags, Pos);
    Reader.ReadStr();
    Reader.ReadStr();
    std::vector<std::pair<QString, TValueType>> Entries;
    while (!Reader.EndOfList()) {
        const QString Name = Reader.ReadStr();
        Entries.emplace_back(Name, Reader.NextValue());
        Reader.SkipValue();
    }
    return Entries;
}

// A form with W1 (every kind changed, Buddy -> W2) and W2.
std::unique_ptr<TFlForm> BusyForm() {
    auto Form = std::make_unique<TFlForm>();
    Form->SetName(QStringLiteral("Form1"));
    auto* W1 = new TFlWidget(Form.get());
    W1->SetName(QStringLiteral("W1"));
    auto* W2 = new TFlWidget(Form.get());
    W2->SetName(QStringLiteral("W2"));
    W1->SetTag(7);
    W1->Width = 200;
    W1->Big = 5000000000LL;
    W1->Visible = false;
    W1->Color = tcBlue;
    W1->Styles = TFlStyles{};
    W1->Letter = 'x';
    W1->Wide = QChar(0x00E7);
    W1->Ratio = 0.1;
    W1->Scale = 0.25f;
    W1->Price = Currency(1.5);
    W1->When = TDateTime(45000.25);
    W1->Caption = QStringLiteral("Olá");
    W1->Extra = rtl::Null();
    W1->Font()->Size = 12;
    W1->Font()->Style = TFlStyles{tsItalic, tsUnderline};
    W1->Lines()->Add(QStringLiteral("um"));
    W1->Lines()->Add(QString());
    auto* Item = static_cast<TFlItem*>(W1->Items()->Add());
    Item->Caption = QStringLiteral("primeiro");
    Item->Target = W2;
    W1->Items()->Add();
    W1->Buddy = W2;
    W1->OnChange = MakeEvent(Form.get(), &TFlForm::Tratar);
    W1->Blob = QByteArray("\x01\x02\x03", 3);
    return Form;
}

TEST(Filer_Writer, PrimitivesUseThePlatformTags) {
    struct Case {
        const char* What;
        std::function<void(TWriter&)> Write;
        QByteArray Bytes;
    };
    const Case Cases[] = {
        {"int 0", [](TWriter& W) { W.WriteInteger(0); }, Hex("0200")},
        {"int 127", [](TWriter& W) { W.WriteInteger(127); }, Hex("027f")},
        {"int -128", [](TWriter& W) { W.WriteInteger(-128); }, Hex("0280")},
        {"int 128", [](TWriter& W) { W.WriteInteger(128); }, Hex("038000")},
        {"int -32768", [](TWriter& W) { W.WriteInteger(-32768); }, Hex("030080")},
        {"int 32768", [](TWriter& W) { W.WriteInteger(32768); }, Hex("0400800000")},
        {"int max32", [](TWriter& W) { W.WriteInteger(2147483647); }, Hex("04ffffff7f")},
        {"int 2^31", [](TWriter& W) { W.WriteInteger(2147483648LL); }, Hex("130000008000000000")},
        {"true", [](TWriter& W) { W.WriteBoolean(true); }, Hex("09")},
        {"false", [](TWriter& W) { W.WriteBoolean(false); }, Hex("08")},
        {"ascii", [](TWriter& W) { W.WriteString(QStringLiteral("abc")); }, Hex("0603616263")},
        {"empty string", [](TWriter& W) { W.WriteString(QString()); }, Hex("1200000000")},
        {"long ascii", [](TWriter& W) { W.WriteString(QString(256, u'a')); }, Hex("0c00010000") + QByteArray(256, 'a')},
        {"latin accents", [](TWriter& W) { W.WriteString(QStringLiteral("ação")); }, Hex("140600000061c3a7c3a36f")},
        {"one accent", [](TWriter& W) { W.WriteString(QStringLiteral("é")); }, Hex("1201000000e900")},
        {"cjk", [](TWriter& W) { W.WriteString(QStringLiteral("中")); }, Hex("12010000002d4e")},
        {"lone surrogate", [](TWriter& W) { W.WriteString(QStringLiteral("abc") + QChar(0xD800)); },
         Hex("120400000061006200630000d8")},
        {"ident", [](TWriter& W) { W.WriteIdent(QStringLiteral("alTop")); }, Hex("0705616c546f70")},
        {"ident true", [](TWriter& W) { W.WriteIdent(QStringLiteral("true")); }, Hex("09")},
        {"ident nil", [](TWriter& W) { W.WriteIdent(QStringLiteral("nil")); }, Hex("0d")},
        {"ident Null", [](TWriter& W) { W.WriteIdent(QStringLiteral("Null")); }, Hex("00")},
        {"extended 1", [](TWriter& W) { W.WriteFloat(1.0); }, Hex("050000000000000080ff3f")},
        {"extended -2.5", [](TWriter& W) { W.WriteFloat(-2.5); }, Hex("0500000000000000a000c0")},
        {"single", [](TWriter& W) { W.WriteSingle(1.5f); }, Hex("0f0000c03f")},
        {"currency", [](TWriter& W) { W.WriteCurrency(Currency(1.5)); }, Hex("10983a000000000000")},
        {"date", [](TWriter& W) { W.WriteDate(TDateTime(1.0)); }, Hex("11000000000000f03f")},
        {"set", [](TWriter& W) { W.WriteSet(EnumInfoOf(tsBold), 0b101); },
         Hex("0b") + Str("tsBold") + Str("tsUnderline") + Hex("00")},
        {"binary", [](TWriter& W) { W.WriteBinary(QByteArray("\xAB", 1)); }, Hex("0a01000000ab")},
        {"variant null", [](TWriter& W) { W.WriteVariant(rtl::Null()); }, Hex("00")},
        {"variant empty", [](TWriter& W) { W.WriteVariant(QVariant()); }, Hex("0d")},
        {"variant list", [](TWriter& W) { W.WriteVariant(QVariantList{5, QStringLiteral("a")}); }, Hex("01020506016100")},
        {"short cut", [](TWriter& W) { W.WriteStr(QString(300, u'a')); }, Hex("ff") + QByteArray(255, 'a')},
        {"short cut at a character", [](TWriter& W) { W.WriteStr(QString(254, u'a') + QStringLiteral("é")); },
         Hex("fe") + QByteArray(254, 'a')},
    };
    for (const Case& C : Cases) {
        TBytesStream Stream;
        TWriter Writer(Stream);
        C.Write(Writer);
        EXPECT_EQ(Stream.Bytes().toHex(), C.Bytes.toHex()) << C.What;
    }
}

TEST(Filer_Extended, DoublesComeBackExactly) {
    const double Values[] = {0.0,
                             -0.0,
                             1.0,
                             -2.5,
                             0.1,
                             1.0 / 3,
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::min(),
                             std::numeric_limits<double>::denorm_min(),
                             2.2250738585072009e-308,  // largest subnormal
                             -3.5e-310,
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             123456789.123456789};
    for (const double Value : Values) {
        Byte Bytes[10];
        rtl::DoubleToExtended(Value, Bytes);
        EXPECT_EQ(std::bit_cast<quint64>(rtl::ExtendedToDouble(Bytes)), std::bit_cast<quint64>(Value)) << Value;
    }
    Byte Bytes[10];
    rtl::DoubleToExtended(std::numeric_limits<double>::quiet_NaN(), Bytes);
    EXPECT_TRUE(std::isnan(rtl::ExtendedToDouble(Bytes)));
}

TEST(Filer_Extended, WiderValuesRoundToNearestEven) {
    struct Case {
        const char* Bytes;  // mantissa (8 bytes) then sign and exponent, little-endian
        double Value;
    };
    const Case Cases[] = {
        {"0100000000000080ff3f", 1.0},                           // 1 + 2^-63: below half an ulp
        {"0004000000000080ff3f", 1.0},                           // exactly half, even stays
        {"0008000000000080ff3f", 1.0 + std::ldexp(1.0, -52)},   // one ulp
        {"000c000000000080ff3f", 1.0 + std::ldexp(2.0, -52)},   // half above an odd: up
        {"0104000000000080ff3f", 1.0 + std::ldexp(1.0, -52)},   // above half: up
        {"ffffffffffffffffff3f", 2.0},                           // carries into the exponent
        {"0000000000000080fe7f", std::numeric_limits<double>::infinity()},  // beyond double's range
        {"00000000000000800100", 0.0},                           // far below the subnormals
        {"0000000000000080cd3b", std::numeric_limits<double>::denorm_min()},  // 2^-1074
        {"0000000000000040ff3f", 0.5},                           // unnormal: integer bit clear
    };
    for (const Case& C : Cases) {
        const QByteArray Raw = QByteArray::fromHex(C.Bytes);
        Byte Bytes[10];
        std::memcpy(Bytes, Raw.constData(), 10);
        EXPECT_EQ(rtl::ExtendedToDouble(Bytes), C.Value) << C.Bytes;
    }
}

TEST_F(Filer_Component, DefaultsGiveTheHeaderAndEndOnly) {
    TFlWidget Widget;
    Widget.SetName(QStringLiteral("W1"));
    EXPECT_EQ(Text(&Widget), QByteArray("object W1: TFlWidget\r\nend\r\n"));
    EXPECT_EQ(Write(&Widget), Stream(Str("TFlWidget") + Str("W1") + Hex("0000")));
}

TEST_F(Filer_Component, WriterStoresChangedPropertiesInDeclarationOrderWithTheirTags) {
    const auto Form = BusyForm();
    const std::vector<std::pair<QString, TValueType>> Expected = {
        {"Tag", vaInt8},         {"Width", vaInt16},      {"Big", vaInt64},        {"Visible", vaFalse},
        {"Color", vaIdent},      {"Styles", vaSet},       {"Letter", vaString},    {"Wide", vaWString},
        {"Ratio", vaExtended},   {"Scale", vaSingle},     {"Price", vaCurrency},   {"When", vaDate},
        {"Caption", vaUTF8String}, {"Extra", vaNull},     {"Font.Size", vaInt8},   {"Font.Style", vaSet},
        {"Lines.Strings", vaList}, {"Items", vaCollection}, {"Buddy", vaIdent},    {"OnChange", vaIdent},
        {"Blob", vaBinary},
    };
    const auto Entries = ChildEntries(Write(Form.get()));
    ASSERT_EQ(Entries.size(), Expected.size());
    for (std::size_t I = 0; I < Expected.size(); ++I) {
        EXPECT_EQ(Entries[I].first, Expected[I].first) << I;
        EXPECT_EQ(Entries[I].second, Expected[I].second) << Expected[I].first.toStdString();
    }
    EXPECT_GE(Text(Form.get()).indexOf("    Buddy = W2\r\n    OnChange = Tratar\r\n    Blob = {\r\n      010203}\r\n"), 0);
}

TEST_F(Filer_Component, EventsAreWrittenOnlyWhenBoundToAPublishedMethodOfTheRoot) {
    TFlForm Form;
    TFlForm Other;
    auto* W = new TFlWidget(&Form);
    W->SetName(QStringLiteral("W"));
    const std::pair<const char*, TNotifyEvent> Cases[] = {
        {"method of another object", MakeEvent(&Other, &TFlForm::Tratar)},
        {"lambda", TNotifyEvent([](TObject*) {})},
        {"unassigned", TNotifyEvent()},
    };
    for (const auto& [What, Handler] : Cases) {
        W->OnChange = Handler;
        EXPECT_TRUE(ChildEntries(Write(&Form)).empty()) << What;
    }
    W->OnChange = MakeEvent(&Form, &TFlForm::Outro);
    ASSERT_EQ(ChildEntries(Write(&Form)).size(), 1u);
    EXPECT_GE(Text(&Form).indexOf("OnChange = Outro"), 0);
}

TEST_F(Filer_Component, EveryKindRoundTripsThroughBothForms) {
    const auto Form = BusyForm();
    for (const bool AsText : {false, true}) {
        const auto Copy = AsText ? ReadText(Text(Form.get())) : Read(Write(Form.get()));
        auto* Root = dynamic_cast<TFlForm*>(Copy.get());
        ASSERT_NE(Root, nullptr);
        auto* W1 = dynamic_cast<TFlWidget*>(Root->FindComponent(QStringLiteral("W1")));
        auto* W2 = dynamic_cast<TFlWidget*>(Root->FindComponent(QStringLiteral("W2")));
        ASSERT_NE(W1, nullptr);
        ASSERT_NE(W2, nullptr);
        EXPECT_EQ(W1->Tag(), 7);
        EXPECT_EQ(W1->Width, 200);
        EXPECT_EQ(W1->Big, 5000000000LL);
        EXPECT_FALSE(W1->Visible);
        EXPECT_EQ(W1->Color, tcBlue);
        EXPECT_TRUE(W1->Styles.Empty());
        EXPECT_EQ(W1->Letter, 'x');
        EXPECT_EQ(W1->Wide, QChar(0x00E7));
        EXPECT_EQ(W1->Ratio, 0.1);
        EXPECT_EQ(W1->Scale, 0.25f);
        EXPECT_EQ(W1->Price, Currency(1.5));
        EXPECT_EQ(W1->When.Value, 45000.25);
        EXPECT_EQ(W1->Caption, QStringLiteral("Olá"));
        EXPECT_TRUE(rtl::VarIsNull(W1->Extra));
        EXPECT_EQ(W1->Font()->Size, 12);
        EXPECT_EQ(W1->Font()->Style, (TFlStyles{tsItalic, tsUnderline}));
        EXPECT_EQ(W1->Lines()->ToStringList(), (QStringList{QStringLiteral("um"), QString()}));
        ASSERT_EQ(W1->Items()->Count(), 2);
        EXPECT_EQ(static_cast<TFlItem*>(W1->Items()->Items(0))->Caption, QStringLiteral("primeiro"));
        EXPECT_EQ(static_cast<TFlItem*>(W1->Items()->Items(0))->Target, W2);
        EXPECT_EQ(W1->Buddy, W2);
        EXPECT_TRUE(W1->OnChange == MakeEvent(Root, &TFlForm::Tratar));
        EXPECT_EQ(W1->Blob, QByteArray("\x01\x02\x03", 3));
        EXPECT_EQ(Write(Root), Write(Form.get())) << "as text: " << AsText;
    }
}

// A widget W1 in a form holding one property entry as given.
QByteArray WidgetStream(const QByteArray& Entry) {
    return Stream(Str("TFlForm") + Str("F") + Hex("00") + Str("TFlWidget") + Str("W1") + Entry + Hex("0000") + Hex("00"));
}

TFlWidget* FirstWidget(const std::unique_ptr<TComponent>& Root) {
    return dynamic_cast<TFlWidget*>(Root->Components(0));
}

TEST_F(Filer_Component, FloatPropertiesAcceptEveryFloatAndIntegerTag) {
    struct Case {
        QByteArray Entry;
        std::function<double(const TFlWidget&)> Get;
        double Value;
    };
    const auto Ratio = [](const TFlWidget& W) { return W.Ratio; };
    const auto Scale = [](const TFlWidget& W) { return static_cast<double>(W.Scale); };
    const auto Price = [](const TFlWidget& W) { return W.Price.ToDouble(); };
    const auto When = [](const TFlWidget& W) { return W.When.Value; };
    const Case Cases[] = {
        {Str("Ratio") + Hex("050000000000000080ff3f"), Ratio, 1.0},
        {Str("Ratio") + Hex("15000000000000f83f"), Ratio, 1.5},      // double
        {Str("Ratio") + Hex("02fe"), Ratio, -2},
        {Str("Ratio") + Hex("0400000100"), Ratio, 65536},
        {Str("Ratio") + Hex("130000000001000000"), Ratio, 4294967296.0},
        {Str("Ratio") + Hex("0f0000c03f"), Ratio, 1.5},               // single
        {Str("Ratio") + Hex("10983a000000000000"), Ratio, 1.5},       // currency
        {Str("Scale") + Hex("050000000000000080ff3f"), Scale, 1.0},
        {Str("Scale") + Hex("15000000000000f83f"), Scale, 1.5},
        {Str("Scale") + Hex("0203"), Scale, 3},
        {Str("Price") + Hex("050000000000000080ff3f"), Price, 1.0},
        {Str("Price") + Hex("15000000000000f83f"), Price, 1.5},
        {Str("Price") + Hex("0207"), Price, 7},
        {Str("When") + Hex("050000000000000080ff3f"), When, 1.0},
        {Str("When") + Hex("15000000000000f83f"), When, 1.5},
        {Str("When") + Hex("0400000100"), When, 65536},
    };
    for (const Case& C : Cases) {
        const auto Root = Read(WidgetStream(C.Entry));
        EXPECT_EQ(C.Get(*FirstWidget(Root)), C.Value) << C.Entry.toHex().toStdString();
    }
}

// What the text form cannot hold is refused in the binary form too, by the reader and by the
// converter, with the text form's message; values below the doubles' range still read.
TEST_F(Filer_Component, FloatsThatAreNoFiniteDoubleAreRefused) {
    const QByteArray Refused[] = {
        Str("Ratio") + Hex("050000000000000080ff7f"),  // +Inf
        Str("Ratio") + Hex("050000000000000080ffff"),  // -Inf
        Str("Ratio") + Hex("0500000000000000c0ff7f"),  // NaN
        Str("Ratio") + Hex("0500000000000000802f45"),  // about 1E400
        Str("Ratio") + Hex("05ffffffffffffffffff43"),  // rounds up beyond the largest double
        Str("Ratio") + Hex("050000000000000040ff3f"),  // unnormal: integer bit clear
        Str("Ratio") + Hex("050000000000000000ff3f"),  // pseudo-zero
        Str("Ratio") + Hex("15000000000000f07f"),      // double +Inf
        Str("Ratio") + Hex("15000000000000f87f"),      // double NaN
        Str("Ratio") + Hex("0f0000807f"),              // single +Inf
        Str("When") + Hex("050000000000000080ff7f"),
        Str("Extra") + Hex("0500000000000000c0ff7f"),  // a variant
    };
    for (const QByteArray& Entry : Refused) {
        const std::string What = Entry.toHex().toStdString();
        try {
            Read(WidgetStream(Entry));
            ADD_FAILURE() << What;
        } catch (const EReadError& E) {
            EXPECT_TRUE(E.Message().contains(QStringLiteral("Valor de ponto flutuante inválido no fluxo")))
                << What << ": " << E.Message().toStdString();
        }
        TBytesStream In(WidgetStream(Entry));
        TBytesStream Out;
        EXPECT_THROW(rtl::ObjectBinaryToText(In, Out), EReadError) << What;
    }
    // A double is text for the converter, but beyond a Single's range for the property.
    EXPECT_THROW(Read(WidgetStream(Str("Scale") + Hex("159c7500883ce4377e"))), EReadError);
    const std::pair<QByteArray, double> Read_[] = {
        {Hex("050000000000000080fe43"), std::ldexp(1.0, 1023)},
        {Hex("0500000000000000800100"), 0.0},  // far below the subnormals
        {Hex("050000000000000080cd3b"), std::numeric_limits<double>::denorm_min()},
    };
    for (const auto& [Value, Expected] : Read_) {
        const auto Root = Read(WidgetStream(Str("Ratio") + Value));
        EXPECT_EQ(FirstWidget(Root)->Ratio, Expected) << Value.toHex().toStdString();
    }
}

TEST_F(Filer_Component, ValuesOfTheWrongTypeAreReadErrors) {
    const QByteArray Entries[] = {
        Str("Width") + Hex("0603616263"),          // string for an integer
        Str("Width") + Hex("130000000001000000"),  // beyond 32 bits for an Integer
        Str("Visible") + Hex("0201"),              // integer for a Boolean
        Str("Color") + Hex("07") + Str("tcPink"),  // unknown member
        Str("Color") + Hex("0201"),
        Str("Styles") + Hex("0b") + Str("tsBad") + Hex("00"),  // unknown element
        Str("Caption") + Hex("0201"),
        Str("Letter") + Hex("06026162"),           // two characters for a Char
        Str("Ratio") + Hex("0603616263"),
        Str("Items") + Hex("0100"),
        Str("Font") + Hex("0201"),                 // an owned object takes no value
        Str("Buddy") + Hex("0201"),
        Str("Price") + Hex("13ffffffffffffff7f"),  // out of Currency's range
    };
    for (const QByteArray& Entry : Entries) {
        EXPECT_THROW(Read(WidgetStream(Entry)), EReadError) << Entry.toHex().toStdString();
    }
}

TEST_F(Filer_Component, RootClassIsCheckedBeforeAnythingIsBuilt) {
    struct Case {
        QByteArray Binary;
        TReadOptions Options;
        QString Message;
    };
    TReadOptions OnlyForms;
    OnlyForms.RootClass = TFlForm::StaticClass();
    TReadOptions NoWidgets;
    NoWidgets.AllowClass = [](TClass C) { return C != TFlWidget::StaticClass(); };
    const QByteArray FormWithWidget =
        Stream(Str("TFlForm") + Str("F") + Hex("00") + Str("TFlWidget") + Str("W") + Hex("0000") + Hex("00"));
    const Case Cases[] = {
        {Stream(Str("TNaoExiste") + Str("X") + Hex("0000")), {}, QStringLiteral("Classe TNaoExiste não encontrada")},
        {Stream(Str("TFlWidget") + Str("X") + Hex("0000")), OnlyForms, QStringLiteral("A classe TFlWidget não deriva de TFlForm")},
        {Stream(Str("TFlFont") + Str("X") + Hex("0000")), {}, QStringLiteral("A classe TFlFont não deriva de TComponent")},
        {Stream(Str("TFlAbstract") + Str("X") + Hex("0000")), {},
         QStringLiteral("Não é possível criar uma instância da classe TFlAbstract")},
        {Stream(Str("TFlWidget") + Str("X") + Hex("0000")), NoWidgets,
         QStringLiteral("A classe TFlWidget não é permitida neste fluxo")},
        {FormWithWidget, NoWidgets, QStringLiteral("A classe TFlWidget não é permitida neste fluxo")},
        {QByteArray("TPF1") + Str("TFlForm"), {}, QStringLiteral("Formato de fluxo inválido")},
    };
    for (const Case& C : Cases) {
        const int Before = TFlWidget::Created;
        try {
            Read(C.Binary, C.Options);
            ADD_FAILURE() << C.Message.toStdString();
        } catch (const EReadError& E) {
            EXPECT_EQ(E.Message(), C.Message);
        }
        EXPECT_EQ(TFlWidget::Created, Before) << C.Message.toStdString();
    }
}

TEST_F(Filer_Component, AFailedReadLeavesTheGivenRootUnchanged) {
    TFlForm Target;
    Target.SetName(QStringLiteral("Original"));
    Target.Title = QStringLiteral("antes");
    auto* Kept = new TFlWidget(&Target);
    Kept->SetName(QStringLiteral("Kept"));
    Kept->Width = 1;
    const QByteArray Before = Write(&Target);

    struct Case {
        QByteArray Binary;
        QString Message;
    };
    const QByteArray Title = Str("Title") + Hex("06") + Str("depois");
    const Case Cases[] = {
        // The unknown property comes after changes to the root and to a new child.
        {Stream(Str("TFlForm") + Str("Novo") + Title + Hex("00") + Str("TFlWidget") + Str("W") +
                Str("Width") + Hex("0209") + Str("Cor") + Hex("0201") + Hex("0000") + Hex("00")),
         QStringLiteral("Erro ao ler W.Cor: A propriedade Cor não existe na classe TFlWidget")},
        {Stream(Str("TFlForm") + Str("Novo") + Title + Str("Font.Nada") + Hex("0201") + Hex("0000")),
         QStringLiteral("Erro ao ler Novo.Font.Nada: A propriedade Font não existe na classe TFlForm")},
        // Truncated after the root's properties were read.
        {Stream(Str("TFlForm") + Str("Novo") + Title + Hex("00") + Str("TFlWidget")),
         QStringLiteral("Erro de leitura do fluxo: os dados terminam antes do esperado")},
        // A child named as one the target already owns.
        {Stream(Str("TFlForm") + Str("Novo") + Hex("00") + Str("TFlWidget") + Str("Kept") + Hex("0000") + Hex("00")),
         QStringLiteral("Já existe um componente com o nome Kept")},
    };
    for (const Case& C : Cases) {
        TBytesStream In(C.Binary);
        try {
            rtl::ReadComponent(In, &Target);
            ADD_FAILURE() << C.Message.toStdString();
        } catch (const Exception& E) {
            EXPECT_EQ(E.Message(), C.Message);
        }
        EXPECT_EQ(Write(&Target), Before) << C.Message.toStdString();
        EXPECT_EQ(Target.ComponentCount(), 1);
        EXPECT_FALSE(Target.ComponentState().Contains(csLoading));
        EXPECT_FALSE(Target.ComponentState().Contains(csReading));
    }
    // A good stream then applies in full.
    TBytesStream Good(Stream(Str("TFlForm") + Str("Novo") + Title + Hex("0000")));
    rtl::ReadComponent(Good, &Target);
    EXPECT_EQ(Target.Name(), QStringLiteral("Novo"));
    EXPECT_EQ(Target.Title, QStringLiteral("depois"));
}

TEST_F(Filer_Component, ReferencesAreFixedUpAfterTheWholeStream) {
    TFlForm Other;
    Other.SetName(QStringLiteral("Outro"));
    auto* Far = new TFlWidget(&Other);
    Far->SetName(QStringLiteral("Longe"));
    const int Finder = rtl::RegisterFindGlobalComponent([&Other](const QString& Name) -> TComponent* {
        return Name == QStringLiteral("Outro") ? &Other : nullptr;
    });
    struct Case {
        QByteArray Ref;
        std::function<TComponent*(TComponent* Root)> Expected;
    };
    const Case Cases[] = {
        {"W2", [](TComponent* Root) { return Root->FindComponent(QStringLiteral("W2")); }},  // read after W1
        {"w2", [](TComponent* Root) { return Root->FindComponent(QStringLiteral("W2")); }},  // case ignored
        {"Outro.Longe", [Far](TComponent*) { return Far; }},
        {"F.W2", [](TComponent* Root) { return Root->FindComponent(QStringLiteral("W2")); }},
        {"Ninguem", [](TComponent*) { return nullptr; }},   // unresolved: left unassigned
        {"Outro.Ninguem", [](TComponent*) { return nullptr; }},
    };
    for (const Case& C : Cases) {
        const auto Root = Read(Stream(Str("TFlForm") + Str("F") + Hex("00") + Str("TFlWidget") + Str("W1") + Str("Buddy") +
                                      Hex("07") + Str(C.Ref) + Hex("0000") + Str("TFlWidget") + Str("W2") + Hex("0000") +
                                      Hex("00")));
        EXPECT_EQ(FirstWidget(Root)->Buddy, C.Expected(Root.get())) << C.Ref.toStdString();
        EXPECT_EQ(FirstWidget(Root)->BuddyAtLoaded, FirstWidget(Root)->Buddy) << "fixed up before Loaded";
    }
    rtl::UnRegisterFindGlobalComponent(Finder);
    // A reference to a component of another class is bad data.
    EXPECT_THROW(Read(Stream(Str("TFlForm") + Str("F") + Hex("00") + Str("TFlWidget") + Str("W1") + Str("Buddy") +
                             Hex("07") + Str("Owner") + Hex("0000") + Hex("00"))),
                 EReadError);
}

TEST_F(Filer_Component, EventBindingsResolveToPublishedMethodsOfTheRoot) {
    const auto Bound = Read(WidgetStream(Str("OnChange") + Hex("07") + Str("tratar")));
    auto* Form = dynamic_cast<TFlForm*>(Bound.get());
    EXPECT_TRUE(FirstWidget(Bound)->OnChange == MakeEvent(Form, &TFlForm::Tratar));
    FirstWidget(Bound)->OnChange(nullptr);
    EXPECT_EQ(Form->Calls, 1);

    struct Case {
        QByteArray Name;
        QString Message;
    };
    const Case Cases[] = {
        {"Nada", QStringLiteral("Erro ao ler W1.OnChange: O método Nada não existe na classe TFlForm")},
        {"Contar", QStringLiteral("Erro ao ler W1.OnChange: O método Contar não é compatível com o evento OnChange")},
    };
    for (const Case& C : Cases) {
        try {
            Read(WidgetStream(Str("OnChange") + Hex("07") + Str(C.Name)));
            ADD_FAILURE() << C.Name.toStdString();
        } catch (const EReadError& E) {
            EXPECT_EQ(E.Message(), C.Message);
        }
    }
    const auto Cleared = Read(WidgetStream(Str("OnChange") + Hex("0d")));
    EXPECT_FALSE(FirstWidget(Cleared)->OnChange.Assigned());
}

TEST_F(Filer_Component, LoadedRunsOnceForEveryComponentAfterTheTree) {
    const auto Form = BusyForm();
    const auto Root = Read(Write(Form.get()));
    auto* Copy = dynamic_cast<TFlForm*>(Root.get());
    EXPECT_EQ(Copy->LoadedCalls, 1);
    for (int I = 0; I < Copy->ComponentCount(); ++I) {
        auto* W = dynamic_cast<TFlWidget*>(Copy->Components(I));
        EXPECT_EQ(W->LoadedCalls, 1);
        EXPECT_TRUE(W->LoadingSeen);
        EXPECT_FALSE(W->ComponentState().Contains(csLoading));
        EXPECT_FALSE(W->ComponentState().Contains(csReading));
    }
    EXPECT_FALSE(Copy->ComponentState().Contains(csLoading));
}

TEST_F(Filer_Component, WritingAgainstAnAncestorStoresOnlyDifferences) {
    TFlPanel Ancestor;
    TFlPanel Panel;
    Panel.SetName(QStringLiteral("Panel1"));
    auto* Header = dynamic_cast<TFlWidget*>(Panel.FindComponent(QStringLiteral("Header")));
    Header->Width = 300;
    Header->Caption = QStringLiteral("igual");
    dynamic_cast<TFlWidget*>(Ancestor.FindComponent(QStringLiteral("Header")))->Caption = QStringLiteral("igual");
    Header->Lines()->Add(QStringLiteral("x"));
    auto* Extra = new TFlWidget(&Panel);
    Extra->SetName(QStringLiteral("Extra1"));
    const QByteArray Expected =
        "inherited Panel1: TFlPanel\r\n"
        "  inherited Header: TFlWidget\r\n"
        "    Width = 300\r\n"
        "    Lines.Strings = (\r\n"
        "      'x')\r\n"
        "  end\r\n"
        "  object Extra1: TFlWidget\r\n"
        "  end\r\n"
        "end\r\n";
    EXPECT_EQ(Text(&Panel, &Ancestor), Expected);

    // Read back, the inherited record goes into the child the constructor made.
    const auto Root = ReadText(Expected);
    ASSERT_EQ(Root->ComponentCount(), 2);
    EXPECT_EQ(dynamic_cast<TFlWidget*>(Root->FindComponent(QStringLiteral("Header")))->Width, 300);
    EXPECT_THROW(ReadText("object P: TFlPanel\r\n  inherited Falta: TFlWidget\r\n  end\r\nend\r\n"), EReadError);

    // The design position is a defined property compared with the ancestor's too.
    Panel.SetDesignInfo(8 | (8 << 16));
    Ancestor.SetDesignInfo(8);
    EXPECT_GE(Text(&Panel, &Ancestor).indexOf("inherited Panel1: TFlPanel\r\n  Top = 8\r\n  inherited Header"), 0);

    // Cleared against the ancestor: an empty list and a nil event are written.
    TFlForm AncestorForm;
    auto* AW = new TFlWidget(&AncestorForm);
    AW->SetName(QStringLiteral("W"));
    AW->Lines()->Add(QStringLiteral("a"));
    AW->OnChange = MakeEvent(&AncestorForm, &TFlForm::Tratar);
    TFlForm Form;
    auto* W = new TFlWidget(&Form);
    W->SetName(QStringLiteral("W"));
    EXPECT_GE(Text(&Form, &AncestorForm).indexOf("  inherited W: TFlWidget\r\n    Lines.Strings = ()\r\n    OnChange = nil\r\n"), 0);
    W->OnChange = MakeEvent(&Form, &TFlForm::Tratar);
    W->Lines()->Add(QStringLiteral("a"));
    EXPECT_GE(Text(&Form, &AncestorForm).indexOf("  inherited W: TFlWidget\r\n  end\r\n"), 0);
}

TEST_F(Filer_Component, RereadingACollectionDropsPendingReferencesIntoIt) {
    const QByteArray Item = Hex("01") + Str("Target") + Hex("07") + Str("W2") + Hex("00");
    const auto Root = Read(Stream(Str("TFlForm") + Str("F") + Hex("00") + Str("TFlWidget") + Str("W1") + Str("Items") +
                                  Hex("0e") + Item + Hex("00") + Str("Items") + Hex("0e") + Hex("01") + Hex("00") +
                                  Hex("00") + Hex("0000") + Str("TFlWidget") + Str("W2") + Hex("0000") + Hex("00")));
    ASSERT_EQ(FirstWidget(Root)->Items()->Count(), 1);
    EXPECT_EQ(static_cast<TFlItem*>(FirstWidget(Root)->Items()->Items(0))->Target, nullptr);
}

TEST_F(Filer_Component, NamedIntegersStreamAsIdentifiersInBothForms) {
    TFlForm Form;
    Form.SetName(QStringLiteral("Form1"));
    auto* Named = new TFlWidget(&Form);
    Named->SetName(QStringLiteral("W1"));
    Named->Shade = 2;
    auto* Unnamed = new TFlWidget(&Form);
    Unnamed->SetName(QStringLiteral("W2"));
    Unnamed->Shade = 7;
    const QByteArray Binary = Write(&Form);
    EXPECT_GE(Binary.indexOf(Str("Shade") + Hex("07") + Str("shDark")), 0) << Binary.toHex().toStdString();
    EXPECT_GE(Binary.indexOf(Str("Shade") + Hex("0207")), 0) << Binary.toHex().toStdString();
    const QByteArray Txt = Text(&Form);
    EXPECT_TRUE(Txt.contains("    Shade = shDark\r\n")) << Txt.toStdString();
    EXPECT_TRUE(Txt.contains("    Shade = 7\r\n")) << Txt.toStdString();

    const QByteArray Typed =
        "object Form1: TFlForm\r\n  object W1: TFlWidget\r\n    Shade = SHLIGHT\r\n  end\r\n"
        "  object W2: TFlWidget\r\n    Shade = $10\r\n  end\r\nend\r\n";
    const struct {
        const char* What;
        std::unique_ptr<TComponent> Root;
        Integer First, Second;
    } Cases[] = {
        {"binary", Read(Binary), 2, 7},
        {"text", ReadText(Txt), 2, 7},
        {"typed text", ReadText(Typed), 1, 16},  // names ignore case; numbers keep every form
    };
    for (const auto& C : Cases) {
        ASSERT_EQ(C.Root->ComponentCount(), 2) << C.What;
        EXPECT_EQ(static_cast<TFlWidget*>(C.Root->Components(0))->Shade, C.First) << C.What;
        EXPECT_EQ(static_cast<TFlWidget*>(C.Root->Components(1))->Shade, C.Second) << C.What;
    }
}

TEST_F(Filer_Component, AnUnknownIdentifierForAnIntegerFailsAndLeavesNothingBehind) {
    const struct {
        const char* Entry;
        const char* Message;
    } Cases[] = {
        {"Shade = shMedium", "Erro ao ler W1.Shade: Valor de propriedade inválido: shMedium"},
        {"Width = shDark", "Erro ao ler W1.Width: Valor de propriedade inválido: shDark"},  // a plain Integer
    };
    for (const auto& C : Cases) {
        const QByteArray Txt =
            QByteArray("object Form1: TFlForm\r\n  Title = 'novo'\r\n  object W1: TFlWidget\r\n    ") +
            C.Entry + "\r\n  end\r\nend\r\n";
        for (const QByteArray& Data : {Txt, TextToBinary(Txt)}) {
            const bool IsText = Data.startsWith("object");
            const auto ReadInto = [&](TComponent* Root) {
                TBytesStream In(Data);
                return IsText ? rtl::ReadComponentText(In, Root) : rtl::ReadComponent(In, Root);
            };
            {
                const testutil::TLiveObjects Live;
                try {
                    delete ReadInto(nullptr);
                    ADD_FAILURE() << C.Entry;
                } catch (const EReadError& E) {
                    EXPECT_EQ(E.Message(), QString::fromUtf8(C.Message));
                }
                EXPECT_EQ(Live.Alive(), 0) << C.Entry << ": a new root is freed with what it held";
            }
            TFlForm Root;
            Root.Title = QStringLiteral("antigo");
            auto* Kept = new TFlWidget(&Root);
            Kept->SetName(QStringLiteral("Kept"));
            EXPECT_THROW(ReadInto(&Root), EReadError) << C.Entry;
            EXPECT_EQ(Root.ComponentCount(), 1) << C.Entry;
            EXPECT_EQ(Root.Components(0), Kept);
            EXPECT_EQ(Root.Title, "antigo") << C.Entry;
        }
    }
}

// The text form reads False, True, nil and Null as keywords in any letter case; a binary
// identifier spelling one of them means the same, and converts to the keyword.
TEST_F(Filer_Component, KeywordIdentifiersMeanTheSameInBothForms) {
    const QByteArray Binary = WidgetStream(Str("Extra") + Hex("07") + Str("NUll") + Str("Visible") +
                                           Hex("07") + Str("fALSE") + Str("Buddy") + Hex("07") + Str("NIL"));
    const QByteArray Typed =
        "object F: TFlForm\r\n  object W1: TFlWidget\r\n    Extra = NUll\r\n"
        "    Visible = fALSE\r\n    Buddy = NIL\r\n  end\r\nend\r\n";
    for (const auto& Root : {Read(Binary), ReadText(Typed)}) {
        const TFlWidget* W1 = FirstWidget(Root);
        EXPECT_TRUE(rtl::VarIsNull(W1->Extra));
        EXPECT_FALSE(W1->Visible);
        EXPECT_EQ(W1->Buddy, nullptr);
    }
    const QByteArray Canonical =
        "object F: TFlForm\r\n  object W1: TFlWidget\r\n    Extra = Null\r\n"
        "    Visible = False\r\n    Buddy = nil\r\n  end\r\nend\r\n";
    EXPECT_EQ(BinaryToText(Binary), Canonical);
    EXPECT_EQ(BinaryToText(TextToBinary(Typed)), Canonical);

    // Null ends a list, so neither form can hold it as an item.
    const QByteArray InList =
        WidgetStream(Str("Extra") + Hex("01") + Hex("0201") + Hex("07") + Str("null") + Hex("00"));
    EXPECT_THROW(Read(InList), EReadError);
    EXPECT_THROW(BinaryToText(InList), EReadError);
    EXPECT_THROW(
        ReadText("object F: TFlForm\r\n  object W1: TFlWidget\r\n    Extra = (1 null)\r\n  end\r\nend\r\n"),
        EParserError);
}

// A record both inherited and inline reads as inherited, as its text form ("inherited") says.
TEST_F(Filer_Component, InheritedWinsOverInline) {
    const struct {
        const char* Prefix;
        const char* Name;
        bool Inline;
    } Cases[] = {{"f4", "Quadro", true}, {"f5", "Header", false}};  // inline; inherited and inline
    for (const auto& C : Cases) {
        const QByteArray Binary = Stream(Str("TFlPanel") + Str("P") + Hex("00") + Hex(C.Prefix) +
                                         Str("TFlWidget") + Str(C.Name) + Hex("0000") + Hex("00"));
        for (const auto& Root : {Read(Binary), ReadText(BinaryToText(Binary))}) {
            const TComponent* Read = Root->FindComponent(QString::fromLatin1(C.Name));
            ASSERT_NE(Read, nullptr) << C.Prefix;
            EXPECT_EQ(Read->ComponentState().Contains(csInline), C.Inline) << C.Prefix;
        }
    }
}

TEST_F(Filer_Component, BadBinaryInputRaisesReadErrors) {
    struct Case {
        const char* What;
        QByteArray Binary;
    };
    QByteArray Deep;
    for (int I = 0; I < 300; ++I) {
        Deep += Str("TFlForm") + Str("") + Hex("00");
    }
    for (int I = 0; I < 300; ++I) {
        Deep += Hex("00");
    }
    QByteArray DeepList = Str("Extra");
    for (int I = 0; I < 300; ++I) {
        DeepList += Hex("01");
    }
    const Case Cases[] = {
        {"empty", QByteArray()},
        {"signature only", Stream(QByteArray())},
        {"class name past the end", Stream(Hex("20") + "TFl")},
        {"long string past the end", WidgetStream(Str("Caption") + Hex("0cffffff7f") + "abc")},
        {"negative length", WidgetStream(Str("Caption") + Hex("0cfeffffff"))},
        {"utf-16 length past the end", WidgetStream(Str("Caption") + Hex("12ffffff3f") + "ab")},
        {"binary past the end", WidgetStream(Str("Blob") + Hex("0a10000000") + "abc")},
        {"unknown tag", WidgetStream(Str("Width") + Hex("16"))},
        {"missing end of list", WidgetStream(Str("Lines.Strings") + Hex("01") + Hex("0601") + "a")},
        {"records nested too deep", Stream(Deep)},
        {"lists nested too deep", WidgetStream(DeepList)},
        {"set without its end", WidgetStream(Str("Styles") + Hex("0b") + Str("tsBold"))},
        {"child position without a value", Stream(Str("TFlForm") + Str("F") + Hex("00") + Hex("f2"))},
    };
    for (const Case& C : Cases) {
        EXPECT_THROW(Read(C.Binary), EReadError) << C.What;
    }
}

TEST_F(Filer_Component, EveryTruncationOfAGoodStreamIsAReadError) {
    const auto Form = BusyForm();
    const QByteArray Full = Write(Form.get());
    for (qsizetype Length = 0; Length < Full.size(); ++Length) {
        EXPECT_THROW(Read(Full.left(Length)), EReadError) << Length;
    }
    const QByteArray FullText = Text(Form.get());
    for (qsizetype Length = 0; Length < FullText.size() - 5; Length += 7) {
        EXPECT_THROW(ReadText(FullText.left(Length)), EReadError) << Length;
    }
}

// Inputs kept from fuzzing and hand-made samples; none may crash, each must read or raise.
TEST_F(Filer_Component, FixturesReadOrRaise) {
    const QDir Dir(QStringLiteral(TARNEX_TEST_FIXTURES_DIR "/streaming"));
    const QStringList Files = Dir.entryList(QDir::Files);
    ASSERT_FALSE(Files.isEmpty());
    for (const QString& Name : Files) {
        QFile File(Dir.filePath(Name));
        ASSERT_TRUE(File.open(QIODevice::ReadOnly));
        TBytesStream In(File.readAll());
        const bool Good = Name.startsWith(QStringLiteral("good-"));
        try {
            const rtl::TStreamOriginalFormat Format = rtl::TestStreamFormat(In);
            std::unique_ptr<TComponent> Root(Format == rtl::sofBinary ? rtl::ReadComponent(In)
                                                                      : rtl::ReadComponentText(In));
            EXPECT_TRUE(Good) << Name.toStdString() << " should not read";
        } catch (const EReadError& E) {
            EXPECT_FALSE(Good) << Name.toStdString() << ": " << E.what();
        } catch (const Exception& E) {
            EXPECT_FALSE(Good) << Name.toStdString() << ": " << E.what();
        }
    }
}

}  // namespace
