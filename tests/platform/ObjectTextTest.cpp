// Text form of component streams: the writer's exact layout, the reader, and the conversion
// between the text and binary forms.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <cstring>
#include <limits>
#include <memory>

#include "platform/classes/Component.h"
#include "platform/classes/Filer.h"
#include "platform/classes/ObjectText.h"
#include "platform/classes/Stream.h"
#include "platform/classes/StringList.h"
#include "platform/classes/TypeInfo.h"
#include "tests/platform/StreamForms.h"

namespace {

// --- A data model as its files hold it ---------------------------------------------------------------

TARNEX_ENUM(TTestDBType, npqBDE, npqDBX, npqADO)
TARNEX_ENUM(TTestTableType, npqttOffline, npqttOnline)
TARNEX_ENUM(TTestFieldType, ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat)
TARNEX_ENUM(TTestAlignment, taLeftJustify, taRightJustify, taCenter)
TARNEX_ENUM(TTestTipoControle, ntcEdit, ntcCombo, ntcCheck)

class TnpqDisplay : public TPersistent {
    TARNEX_CLASS(TnpqDisplay, TPersistent)
public:
    // These strings start out non-empty, and a string counts as default only when it is empty. An
    // unchanged Display therefore still fills five lines of the text.
    QString FormatCurrency = QStringLiteral("$#,#.00");
    QString FormatDate = QStringLiteral("ddddd");
    QString FormatDateTime = QStringLiteral("c");
    QString FormatFloat = QStringLiteral("#,#.00");
    QString FormatTime = QStringLiteral("t");
};

TARNEX_IMPLEMENT_CLASS(TnpqDisplay) {
    P.String("FormatCurrency", &TnpqDisplay::FormatCurrency);
    P.String("FormatDate", &TnpqDisplay::FormatDate);
    P.String("FormatDateTime", &TnpqDisplay::FormatDateTime);
    P.String("FormatFloat", &TnpqDisplay::FormatFloat);
    P.String("FormatTime", &TnpqDisplay::FormatTime);
}

class TnpqModel : public TComponent {
    TARNEX_CLASS(TnpqModel, TComponent)
public:
    explicit TnpqModel(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
    TnpqDisplay* Display() const { return FDisplay.get(); }
    TStringList* ExternalVar() const { return FExternalVar.get(); }
    QString RepVarDllName;
    // No Default is declared for this property, so the line "DatabaseType = npqDBX" appears even
    // in a model where nobody changed it.
    TTestDBType DatabaseType = npqDBX;
    QString DefaultFolder;

private:
    std::unique_ptr<TnpqDisplay> FDisplay = std::make_unique<TnpqDisplay>();
    std::unique_ptr<TStringList> FExternalVar = std::make_unique<TStringList>();
};

TARNEX_IMPLEMENT_CLASS(TnpqModel) {
    P.String("RepVarDllName", &TnpqModel::RepVarDllName);
    // Has no value of its own in the stream. Its members are written one by one under a dotted
    // name, such as Display.FormatDate.
    P.Object("Display", &TnpqModel::Display);
    P.Enum("DatabaseType", &TnpqModel::DatabaseType);
    P.String("DefaultFolder", &TnpqModel::DefaultFolder);
    // Written as ExternalVar.Strings with a list in parentheses. An empty list leaves no line,
    // which is why the example text has none.
    P.Strings("ExternalVar", &TnpqModel::ExternalVar);
}

class TnpqDataModelField : public TComponent {
    TARNEX_CLASS(TnpqDataModelField, TComponent)
public:
    explicit TnpqDataModelField(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
    QString FieldAlias, FieldName, Mask, Lookup, Caption, CtrlNames, CtrlValues;
    // This value and the ones below must match the defaults in the property block. A mismatch
    // would lose data: a value equal to the declared default is not written, and reading then
    // leaves the different initial value in place.
    TTestFieldType DataType = ftString;
    Integer DataSize = 0;
    TTestAlignment Alignment = taRightJustify;
    bool IsKey = false;
    bool IsReadOnly = true;
    bool IsNullable = false;
    Integer Position = 0;
    bool IsPersistent = true;
    TTestTipoControle CtrlType = ntcEdit;
};

TARNEX_IMPLEMENT_CLASS(TnpqDataModelField) {
    P.String("FieldAlias", &TnpqDataModelField::FieldAlias);
    P.String("FieldName", &TnpqDataModelField::FieldName);
    // ftString is left out of the text and ftInteger is written. The example field uses ftInteger
    // so that its line appears.
    P.Enum("DataType", &TnpqDataModelField::DataType).Default(ftString);
    P.Integer("DataSize", &TnpqDataModelField::DataSize).Default(0);
    P.Enum("Alignment", &TnpqDataModelField::Alignment).Default(taRightJustify);
    P.String("Mask", &TnpqDataModelField::Mask);
    P.String("Lookup", &TnpqDataModelField::Lookup);
    P.Boolean("IsKey", &TnpqDataModelField::IsKey).Default(false);
    P.Boolean("IsReadOnly", &TnpqDataModelField::IsReadOnly).Default(true);
    P.Boolean("IsNullable", &TnpqDataModelField::IsNullable).Default(false);
    P.Integer("Position", &TnpqDataModelField::Position).Default(0);
    P.Boolean("IsPersistent", &TnpqDataModelField::IsPersistent).Default(true);
    P.String("Caption", &TnpqDataModelField::Caption);
    P.Enum("CtrlType", &TnpqDataModelField::CtrlType).Default(ntcEdit);
    P.String("CtrlNames", &TnpqDataModelField::CtrlNames);
    P.String("CtrlValues", &TnpqDataModelField::CtrlValues);
}

// Owns its fields and writes them inside its own record.
class TnpqDataModelTable : public TComponent {
    TARNEX_CLASS(TnpqDataModelTable, TComponent)
public:
    explicit TnpqDataModelTable(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
    QString TableAlias, TableName, TableIndex, Caption, DatabaseName;
    Integer Left = 0, Top = 0, Height = 165, Width = 115, NumFldPK = 0;
    bool IsPersistent = true, IsView = false, Replace = false, IsRemote = false, InMemory = false;
    TTestTableType TableType = npqttOffline;

    // Passes on the owned components in index order, which fixes the order of the fields in the
    // stream. The second argument is not used, so the fields are reported whatever the root is.
    void GetChildren(const TGetChildProc& Proc, TComponent*) override {
        for (int I = 0; I < ComponentCount(); ++I) {
            Proc(Components(I));
        }
    }
    // Makes this table the owner of the components read inside its record. Reading back depends on
    // it, as the field is then looked up in the table and not in the model.
    TComponent* GetChildOwner() override { return this; }
};

TARNEX_IMPLEMENT_CLASS(TnpqDataModelTable) {
    P.String("TableAlias", &TnpqDataModelTable::TableAlias);
    P.String("TableName", &TnpqDataModelTable::TableName);
    // A published property of the table. The root has Left and Top lines too, but those come from
    // its design position, so the two must be kept apart.
    P.Integer("Left", &TnpqDataModelTable::Left).Default(0);
    P.Integer("Top", &TnpqDataModelTable::Top).Default(0);
    P.Integer("Height", &TnpqDataModelTable::Height).Default(165);
    P.Integer("Width", &TnpqDataModelTable::Width).Default(115);
    P.String("TableIndex", &TnpqDataModelTable::TableIndex);
    P.Boolean("IsPersistent", &TnpqDataModelTable::IsPersistent).Default(true);
    P.Boolean("IsView", &TnpqDataModelTable::IsView).Default(false);
    P.String("Caption", &TnpqDataModelTable::Caption);
    P.Enum("TableType", &TnpqDataModelTable::TableType).Default(npqttOffline);
    P.Boolean("Replace", &TnpqDataModelTable::Replace).Default(false);
    P.Boolean("IsRemote", &TnpqDataModelTable::IsRemote).Default(false);
    P.Boolean("InMemory", &TnpqDataModelTable::InMemory).Default(false);
    P.Integer("NumFldPK", &TnpqDataModelTable::NumFldPK).Default(0);
    P.String("DatabaseName", &TnpqDataModelTable::DatabaseName);
}

class ObjectText_Form : public ::testing::Test {
protected:
    // The reader finds classes by the names in the stream, so they must be registered before any
    // test reads. The registry is shared by the program, hence the matching removal when the suite
    // ends.
    static void SetUpTestSuite() {
        RegisterClasses({TnpqModel::StaticClass(), TnpqDataModelTable::StaticClass(), TnpqDataModelField::StaticClass()});
    }
    static void TearDownTestSuite() {
        UnRegisterClasses({TnpqModel::StaticClass(), TnpqDataModelTable::StaticClass(), TnpqDataModelField::StaticClass()});
    }
};

// The model of the data-model files' example: one table of one field, no joins.
std::unique_ptr<TnpqModel> ExampleModel() {
    // The caller owns only the model. The table is given the model as owner and the field is given
    // the table, so neither is deleted by hand.
    auto Model = std::make_unique<TnpqModel>();
    // Only the root is named. The table and the field stay unnamed and appear in the text with
    // just their class after "object".
    Model->SetName(QStringLiteral("DataModel"));
    auto* Table = new TnpqDataModelTable(Model.get());
    Table->TableAlias = QStringLiteral("Cliente");
    Table->TableName = QStringLiteral("CLIENTE");
    Table->Caption = QStringLiteral("CLIENTE");
    Table->DatabaseName = QStringLiteral("BASE");
    auto* Field = new TnpqDataModelField(Table);
    Field->FieldAlias = QStringLiteral("Codigo");
    Field->FieldName = QStringLiteral("CODIGO");
    // Together with IsKey this departs from a declared default and so earns a line. DataSize,
    // Alignment and the other untouched properties must stay absent from the text.
    Field->DataType = ftInteger;
    Field->IsKey = true;
    Field->Caption = QStringLiteral("Codigo");
    return Model;
}

// Compared byte for byte, so CR LF endings, two spaces per level and the order of lines all count.
// Properties follow their declaration order and children come after them. RepVarDllName and
// DefaultFolder are missing because they are empty.
const char* const ExampleText =
    "object DataModel: TnpqModel\r\n"
    "  Display.FormatCurrency = '$#,#.00'\r\n"
    "  Display.FormatDate = 'ddddd'\r\n"
    "  Display.FormatDateTime = 'c'\r\n"
    "  Display.FormatFloat = '#,#.00'\r\n"
    "  Display.FormatTime = 't'\r\n"
    "  DatabaseType = npqDBX\r\n"
    "  object TnpqDataModelTable\r\n"
    "    TableAlias = 'Cliente'\r\n"
    "    TableName = 'CLIENTE'\r\n"
    "    Caption = 'CLIENTE'\r\n"
    "    DatabaseName = 'BASE'\r\n"
    "    object TnpqDataModelField\r\n"
    "      FieldAlias = 'Codigo'\r\n"
    "      FieldName = 'CODIGO'\r\n"
    "      DataType = ftInteger\r\n"
    "      IsKey = True\r\n"
    "      Caption = 'Codigo'\r\n"
    "    end\r\n"
    "  end\r\n"
    "end\r\n";

// Without an ancestor, values are weighed against the declared defaults alone.
QByteArray ToText(TComponent* Component, TComponent* Ancestor = nullptr) {
    TBytesStream Stream;
    rtl::WriteComponentText(Stream, Component, Ancestor);
    return Stream.Bytes();
}

QByteArray ToBinary(TComponent* Component) {
    TBytesStream Stream;
    rtl::WriteComponent(Stream, Component);
    return Stream.Bytes();
}

// One length byte followed by the characters, the form names take in the binary stream:
// "TnpqModel" becomes 9 and its nine letters. The length must fit in that one byte.
QByteArray ShortStr(const char* S) {
    return QByteArray(1, static_cast<char>(std::strlen(S))) + S;
}

TEST_F(ObjectText_Form, DataModelExampleIsWrittenByteForByte) {
    const auto Model = ExampleModel();
    EXPECT_EQ(ToText(Model.get()), QByteArray(ExampleText));
}

TEST_F(ObjectText_Form, DataModelBinaryStartsAsTheFilesDo) {
    const auto Model = ExampleModel();
    const QByteArray Binary = ToBinary(Model.get());
    // Class name and object name come first, then property name and value. The value has a tag
    // byte of 6, a length of 7 and the seven characters of '$#,#.00', which makes the 9 bytes
    // given to QByteArray.
    const QByteArray Start = QByteArray("TPF0") + ShortStr("TnpqModel") + ShortStr("DataModel") +
                             ShortStr("Display.FormatCurrency") + QByteArray("\x06\x07$#,#.00", 9);
    EXPECT_TRUE(Binary.startsWith(Start)) << Binary.left(60).toHex(' ').toStdString();
    // The zero byte is the empty name of the table. "Cliente" is appended separately because a C
    // right after \x07 would be read as another hexadecimal digit of the escape.
    const QByteArray TableStart =
        ShortStr("TnpqDataModelTable") + QByteArray(1, '\0') + ShortStr("TableAlias") + QByteArray("\x06\x07", 2) + "Cliente";
    EXPECT_GE(Binary.indexOf(TableStart), 0);
    // The text form converts to exactly the bytes the component writer produces, and back.
    EXPECT_EQ(TextToBinary(ExampleText), Binary);
    // Equal in both directions, so neither form holds anything the other loses, down to spacing
    // and order.
    EXPECT_EQ(BinaryToText(Binary), QByteArray(ExampleText));
}

TEST_F(ObjectText_Form, DataModelReadsBackFromText) {
    TBytesStream Stream{QByteArray(ExampleText)};
    TReadOptions Options;
    // Tells the reader which class to expect for the root. The null instance in the next call
    // leaves it to the reader to create the object, which the unique_ptr then owns.
    Options.RootClass = TnpqModel::StaticClass();
    std::unique_ptr<TComponent> Read(rtl::ReadComponentText(Stream, nullptr, Options));
    auto* Model = dynamic_cast<TnpqModel*>(Read.get());
    ASSERT_NE(Model, nullptr);
    EXPECT_EQ(Model->Name(), QStringLiteral("DataModel"));
    ASSERT_EQ(Model->ComponentCount(), 1);
    auto* Table = dynamic_cast<TnpqDataModelTable*>(Model->Components(0));
    // Must stop the test here, since the checks below go through the pointer.
    ASSERT_NE(Table, nullptr);
    EXPECT_EQ(Table->DatabaseName, QStringLiteral("BASE"));
    ASSERT_EQ(Table->ComponentCount(), 1);
    auto* Field = dynamic_cast<TnpqDataModelField*>(Table->Components(0));
    ASSERT_NE(Field, nullptr);
    EXPECT_EQ(Field->DataType, ftInteger);
    EXPECT_TRUE(Field->IsKey);
    // Writing the object again catches a property that was read wrongly but has no check of its
    // own above.
    EXPECT_EQ(ToText(Model), QByteArray(ExampleText));
    // Reading stops right after the root's last word and leaves its CR LF in the stream, hence the
    // 2 bytes.
    EXPECT_EQ(Stream.Position(), Stream.Size() - 2);  // just after the root's "end"
}

TEST_F(ObjectText_Form, StringListsAndLongStringsFollowTheLineRules) {
    const auto Model = ExampleModel();
    // A line holds 64 characters of a string, so 70 break into 64 and 6. A broken string starts on
    // a line of its own, with a plus sign at the end of each piece but the last.
    Model->DefaultFolder = QString(70, u'x');
    Model->ExternalVar()->Add(QStringLiteral("A=1"));
    Model->ExternalVar()->Add(QStringLiteral("D'Avila"));
    // One character over the limit, so it breaks into 64 and 1. Inside the list the pieces are
    // indented one level deeper than the list's other entries.
    Model->ExternalVar()->Add(QString(65, u'y'));
    const QByteArray Text = ToText(Model.get());
    const QByteArray Expected =
        "  DatabaseType = npqDBX\r\n"
        "  DefaultFolder = \r\n"
        "    'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx' +\r\n"
        "    'xxxxxx'\r\n"
        "  ExternalVar.Strings = (\r\n"
        "    'A=1'\r\n"
        "    'D'#39'Avila'\r\n"
        "    \r\n"
        "      'yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy' +\r\n"
        "      'y')\r\n"
        "  object TnpqDataModelTable\r\n";
    EXPECT_GE(Text.indexOf(Expected), 0) << Text.toStdString();
    // The line breaks and plus signs are layout only. The binary holds whole strings, and writing
    // them again must break them at the same places.
    EXPECT_EQ(BinaryToText(TextToBinary(Text)), Text);
}

TEST_F(ObjectText_Form, DesignPositionOfTheRootFollowsThePublishedProperties) {
    const auto Model = ExampleModel();
    Model->ExternalVar()->Add(QStringLiteral("X"));
    // Left sits in the low 16 bits and Top in the high 16. Here 24 * 65536 + 16 = 1572880 must
    // come out as Left = 16 and Top = 24.
    Model->SetDesignInfo(16 | (24 << 16));
    const QByteArray Text = ToText(Model.get());
    // The position follows the last published property and comes before the first child. The
    // search text includes both neighbours to pin that order.
    EXPECT_GE(Text.indexOf("  ExternalVar.Strings = (\r\n    'X')\r\n  Left = 16\r\n  Top = 24\r\n  object TnpqDataModelTable\r\n"), 0)
        << Text.toStdString();
    TBytesStream Stream(Text);
    std::unique_ptr<TComponent> Read(rtl::ReadComponentText(Stream));
    EXPECT_EQ(Read->DesignInfo(), 16 | (24 << 16));
    // Only what is not zero is written; a table's own published Left is not mixed up with it.
    Model->SetDesignInfo(24 << 16);
    dynamic_cast<TnpqDataModelTable*>(Model->Components(0))->Left = 5;
    const QByteArray TopOnly = ToText(Model.get());
    // The one match is the table's own Left, as the root's is now zero. A root that wrote its zero
    // would raise the count to 2.
    EXPECT_EQ(TopOnly.count("Left = "), 1);
    EXPECT_GE(TopOnly.indexOf("    Left = 5\r\n"), 0);
    EXPECT_GE(TopOnly.indexOf("  Top = 24\r\n"), 0);
}

// One string value as the text writer puts it after "S = " at level 1.
QByteArray QuotedValue(const QString& Value) {
    // RepVarDllName is the first published property and the Display lines follow it, so the value
    // lies between those two marks. The 16 skips "RepVarDllName = ". The value must not be empty,
    // since an empty string is not written at all.
    const auto Model = std::make_unique<TnpqModel>();
    Model->RepVarDllName = Value;
    const QByteArray Text = ToText(Model.get());
    const qsizetype Start = Text.indexOf("RepVarDllName = ") + 16;
    const qsizetype End = Text.indexOf("\r\n  Display.");
    return Text.mid(Start, End - Start);
}

TEST_F(ObjectText_Form, StringsAreQuotedInPieces) {
    struct Case {
        QString Value;
        QByteArray Text;
    };
    // Printable characters go between quotes and the rest become # with a decimal code, with no
    // plus sign between such pieces. An apostrophe is coded as #39. In the last row 63 letters and
    // the first coded character fill the line's 64, and the second one moves to the next line.
    const Case Cases[] = {
        {QStringLiteral("Munic\u00EDpio"), "'Munic'#237'pio'"},
        {QStringLiteral("D'Avila"), "'D'#39'Avila'"},
        {QStringLiteral("'"), "#39"},
        {QStringLiteral("a\r\nb"), "'a'#13#10'b'"},
        {QStringLiteral("~\x7F"), "'~\x7F'"},                       // 127 counts as printable
        {QString::fromUtf16(u"\U0001F600"), "#55357#56832"},        // UTF-16 units
        {QString(64, u'a'), "'" + QByteArray(64, 'a') + "'"},       // 64 fit on the line
        {QString(65, u'a'), "\r\n    '" + QByteArray(64, 'a') + "' +\r\n    'a'"},
        // Coded characters count as one character each when lines are broken.
        {QString(63, u'a') + QStringLiteral("\u00E9\u00E9"),
         "\r\n    '" + QByteArray(63, 'a') + "'#233 +\r\n    #233"},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(QuotedValue(C.Value), C.Text) << C.Value.toStdString();
    }
}

TEST_F(ObjectText_Form, StringsReadBackFromEveryPieceForm) {
    struct Case {
        QByteArray Text;
        QString Value;
    };
    // The reader accepts more than the writer produces. #$41 is 65, the letter A, and 128513 lies
    // above 65535, so it becomes two UTF-16 units.
    const Case Cases[] = {
        {"'Munic'#237'pio'", QStringLiteral("Munic\u00EDpio")},
        {"'D''Avila'", QStringLiteral("D'Avila")},              // doubled apostrophe
        {"#$41#66", QStringLiteral("AB")},                       // hexadecimal code
        {"'a' +\r\n   'b' + #67", QStringLiteral("abC")},
        {"''", QString()},
        {"#128513", QString::fromUtf16(u"\U0001F601")},          // beyond UTF-16: a pair
    };
    for (const Case& C : Cases) {
        // The value stands between other lines, so the reader must also see where it ends. A
        // reader that went too far would take in the DatabaseType line.
        const QByteArray Text = "object TnpqModel\r\n  RepVarDllName = " + C.Text + "\r\n  DatabaseType = npqDBX\r\nend\r\n";
        TBytesStream Stream(Text);
        std::unique_ptr<TComponent> Read(rtl::ReadComponentText(Stream));
        EXPECT_EQ(dynamic_cast<TnpqModel*>(Read.get())->RepVarDllName, C.Value) << C.Text.toStdString();
    }
}

TEST_F(ObjectText_Form, FloatTexts) {
    struct Case {
        double Value;
        QByteArray Text;
    };
    // The text uses the fewest digits that read back as the same number. The neighbouring rows
    // mark where the notation changes: 0.0001 is plain but 0.00001 is 1E-5, and 1e17 is plain but
    // 1e18 is 1E18.
    const Case Cases[] = {
        {14, "14"},                                   // whole: no decimal point
        {0.5, "0.5"},
        {-2.25, "-2.25"},
        {0.1, "0.1"},                                 // shortest text that reads back
        {1.0 / 3, "0.3333333333333333"},
        {2.0 / 3, "0.6666666666666666"},
        {123456789.125, "123456789.125"},
        {0.0001, "0.0001"},
        {0.00001, "1E-5"},
        {1e-18, "1E-18"},
        {1.5e20, "1.5E20"},
        {1e17, "100000000000000000"},
        {1e18, "1E18"},
        {4.9406564584124654e-324, "5E-324"},
        {1.7976931348623157e308, "1.7976931348623157E308"},
        {0, "0"},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(rtl::FloatToStreamText(C.Value), C.Text) << C.Value;
    }
    // The digits are chosen for single precision. The same value widened to a double would need
    // about 0.10000000149 and more digits.
    EXPECT_EQ(rtl::SingleToStreamText(0.1f), QByteArray("0.1"));
    EXPECT_EQ(rtl::SingleToStreamText(16777216.0f), QByteArray("16777216"));
    // Not-a-number has no text the reader could take back, so it raises and nothing is returned.
    EXPECT_THROW(rtl::FloatToStreamText(std::numeric_limits<double>::quiet_NaN()), EReadError);
}

// Hand-written text holding every value form; it converts to binary and back unchanged.
const char* const AllFormsText =
    "inherited Main: TMain\r\n"
    "  Small = -5\r\n"
    "  Word = 1000\r\n"
    "  Long = 100000\r\n"
    "  Huge = 10000000000\r\n"
    "  Ratio = 0.125\r\n"
    "  Margin = 1E-18\r\n"
    "  Scale = 0.1s\r\n"
    "  Price = 15000c\r\n"
    "  When = 45000.5d\r\n"
    "  Yes = True\r\n"
    "  No = False\r\n"
    "  Nothing = nil\r\n"
    "  Blank = Null\r\n"
    "  Align = alClient\r\n"
    "  Link = Other.Button1\r\n"
    "  Empty = []\r\n"
    "  Style = [fsBold, fsItalic]\r\n"
    "  Text = 'abc'\r\n"
    "  Wide = 'caf'#233\r\n"
    "  List = (\r\n"
    "    1\r\n"
    "    'two'\r\n"
    "    (\r\n"
    "      3))\r\n"
    "  Data = {\r\n"
    "    000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F\r\n"
    "    FF}\r\n"
    "  Items = <\r\n"
    "    item\r\n"
    "      Caption = 'a'\r\n"
    "    end\r\n"
    "    item [3]\r\n"
    "    end>\r\n"
    "  NoItems = <>\r\n"
    "  object Child1: TChild [2]\r\n"
    "  end\r\n"
    "  inline Frame1: TFrame1\r\n"
    "    object TInner\r\n"
    "    end\r\n"
    "  end\r\n"
    "end\r\n";

TEST_F(ObjectText_Form, EveryValueFormSurvivesTextBinaryText) {
    const QByteArray Binary = TextToBinary(AllFormsText);
    // Checked first for the whole text. The searches below then pin single encodings, which a
    // round trip alone could not do, since two matching mistakes would cancel out.
    EXPECT_EQ(BinaryToText(Binary), QByteArray(AllFormsText));
    // Tags chosen by the converter.
    EXPECT_TRUE(Binary.startsWith(QByteArray("TPF0\xF1", 5)));
    // The converter picks the smallest integer form that fits. -5 takes one byte, 0xFB, after the
    // tag, while 1000, 100000 and 10000000000 take two, four and eight bytes, lowest byte first.
    EXPECT_GE(Binary.indexOf(ShortStr("Small") + QByteArray("\x02\xFB", 2)), 0);
    EXPECT_GE(Binary.indexOf(ShortStr("Word") + QByteArray("\x03\xE8\x03", 3)), 0);
    EXPECT_GE(Binary.indexOf(ShortStr("Long") + QByteArray("\x04\xA0\x86\x01\x00", 5)), 0);
    EXPECT_GE(Binary.indexOf(ShortStr("Huge") + QByteArray("\x13\x00\xE4\x0B\x54\x02\x00\x00\x00", 9)), 0);
    EXPECT_GE(Binary.indexOf(ShortStr("Scale") + QByteArray("\x0F", 1)), 0);
    // 15000 is 0x3A98, stored low byte first and filled up to eight bytes. The explicit 9 is
    // needed because the literal holds zero bytes, at which the string would otherwise end.
    EXPECT_GE(Binary.indexOf(ShortStr("Price") + QByteArray("\x10\x98\x3A\0\0\0\0\0\0", 9)), 0);
    EXPECT_GE(Binary.indexOf(ShortStr("When") + QByteArray("\x11", 1)), 0);
    EXPECT_GE(Binary.indexOf(ShortStr("Ratio") + QByteArray("\x05", 1)), 0);
    EXPECT_GE(Binary.indexOf(ShortStr("Nothing") + QByteArray("\x0D", 1)), 0);
    EXPECT_GE(Binary.indexOf(ShortStr("Blank") + QByteArray("\x00", 1)), 0);
    // The elements are stored by name, one after the other, and an empty name ends the set. That
    // is the zero byte at the end.
    EXPECT_GE(Binary.indexOf(ShortStr("Style") + QByteArray("\x0B", 1) + ShortStr("fsBold") + ShortStr("fsItalic") +
                             QByteArray(1, '\0')),
              0);
    // Text outside ASCII is stored as UTF-8 with a four-byte length. The length counts bytes, not
    // characters: three for "caf" and two for the last letter, so 5.
    EXPECT_GE(Binary.indexOf(ShortStr("Wide") + QByteArray("\x14\x05\0\0\0caf\xC3\xA9", 10)), 0);
    // 0x21 is 33: the first row of digits gives 32 bytes and the last row gives one more.
    EXPECT_GE(Binary.indexOf(ShortStr("Data") + QByteArray("\x0A\x21\0\0\0", 5)), 0);
    // The position [2] is announced in the byte before the class name and stored there as an
    // integer value, tag 2 and then 2. The inline child below has a mark of its own, 0xF4.
    EXPECT_GE(Binary.indexOf(QByteArray("\xF2\x02\x02", 3) + ShortStr("TChild")), 0);
    EXPECT_GE(Binary.indexOf(QByteArray("\xF4", 1) + ShortStr("TFrame1")), 0);
}

TEST_F(ObjectText_Form, NonAsciiNamesMakeUtf8TextWithMark) {
    // The literal is split after \xA7 because the letter a is a hexadecimal digit too and would be
    // drawn into the escape.
    const QByteArray Text = "object Fran\xC3\xA7" "a: TnpqModel\r\n  DatabaseType = npqDBX\r\nend\r\n";
    const QByteArray Binary = TextToBinary(QByteArray("\xEF\xBB\xBF") + Text);
    EXPECT_GE(Binary.indexOf(ShortStr("Fran\xC3\xA7" "a")), 0);
    // Names are written as they are and not as # codes, so one letter outside ASCII makes the
    // whole text UTF-8, and the mark has to come back with it.
    EXPECT_EQ(BinaryToText(Binary), QByteArray("\xEF\xBB\xBF") + Text);
    // Without a mark, text is Windows-1252; non-ASCII string contents never need one.
    EXPECT_EQ(TextToBinary("object Fran\xE7" "a: TnpqModel\r\n  DatabaseType = npqDBX\r\nend\r\n"), Binary);
    const auto Model = ExampleModel();
    Model->DefaultFolder = QStringLiteral("S\u00E3o Paulo");
    // In a string value the same kind of letter becomes a code, here #227, so the text stays plain
    // ASCII and needs no mark.
    EXPECT_FALSE(ToText(Model.get()).startsWith("\xEF\xBB\xBF"));
}

TEST_F(ObjectText_Form, StreamFormatIsRecognised) {
    struct Case {
        QByteArray Data;
        rtl::TStreamOriginalFormat Format;
    };
    // Leading blanks and the case of the keyword do not matter, but the keyword must be a whole
    // word: "objects" is not accepted. "TPF" is one byte short of the binary signature.
    const Case Cases[] = {
        {"TPF0\x09TnpqModel", rtl::sofBinary},
        {"object X: TY\r\nend\r\n", rtl::sofText},
        {"  \r\n\tINHERITED X: TY\r\nend", rtl::sofText},
        {"inline X: TY\r\nend", rtl::sofText},
        {"\xEF\xBB\xBFobject X: TY\r\nend", rtl::sofUTF8Text},
        {"objects X", rtl::sofUnknown},
        {"TPF", rtl::sofUnknown},
        {"", rtl::sofUnknown},
        {"<xml/>", rtl::sofUnknown},
    };
    for (const Case& C : Cases) {
        TBytesStream Stream(C.Data);
        EXPECT_EQ(rtl::TestStreamFormat(Stream), C.Format) << C.Data.toStdString();
        // The check only looks. The position must be back at the start so that the caller can hand
        // the same stream to the matching reader.
        EXPECT_EQ(Stream.Position(), 0);
    }
}

TEST_F(ObjectText_Form, MalformedTextRaisesParserErrorWithLine) {
    struct Case {
        QByteArray Text;
        QString Message;
    };
    const Case Cases[] = {
        {"object X: TnpqModel\r\n  A = 'abc\r\nend\r\n", QStringLiteral("Texto não terminado na linha 2")},
        {"object X: TnpqModel\r\n  A = 'abc", QStringLiteral("Texto não terminado na linha 2")},
        {"object X: TnpqModel\r\n  A = 1\r\n", QStringLiteral("'end' esperado na linha 3")},
        {"objeto X: TnpqModel\r\nend\r\n", QStringLiteral("'object' esperado na linha 1")},
        {"object X: TnpqModel\r\n  A 1\r\nend\r\n", QStringLiteral("'=' esperado na linha 2")},
        {"object X: TnpqModel\r\n  A = {0G}\r\nend\r\n", QStringLiteral("Valor binário inválido na linha 2")},
        {"object X: TnpqModel\r\n  A = {012}\r\nend\r\n", QStringLiteral("Valor binário inválido na linha 2")},
        {"object X: TnpqModel\r\n  A = {01", QStringLiteral("Valor binário inválido na linha 2")},
        {"object X: TnpqModel\r\n  A = 99999999999999999999\r\nend\r\n", QStringLiteral("Número inválido na linha 2")},
        {"object X: TnpqModel\r\n  A = 'a' +\r\n  end\r\n", QStringLiteral("Texto esperado na linha 3")},
        {"object X: TnpqModel\r\n  A = <\r\n  x>\r\nend\r\n", QStringLiteral("'item' esperado na linha 3")},
        {"object X: TnpqModel\r\n  A = #1114112\r\nend\r\n", QStringLiteral("Valor de caractere inválido na linha 2")},
        {"object X: TnpqModel\r\n  A = [a b]\r\nend\r\n", QStringLiteral("',' esperado na linha 2")},
        {"object X: TnpqModel\r\n  A = )\r\nend\r\n", QStringLiteral("Valor inválido na linha 2")},
        {QByteArray("object X: TnpqModel\r\n\0", 22), QStringLiteral("Caractere inválido na linha 2")},
    };
    for (const Case& C : Cases) {
        TBytesStream In(C.Text);
        TBytesStream Out;
        try {
            rtl::ObjectTextToBinary(In, Out);
            // Records the failure without leaving the test, so the remaining rows still run.
            ADD_FAILURE() << "no error for " << C.Text.toStdString();
        } catch (const EParserError& E) {
            EXPECT_EQ(E.Message(), C.Message) << C.Text.toStdString();
        }
        // The converter may write only after the whole text has proved good. A caller then does
        // not have to clear away half a result.
        EXPECT_EQ(Out.Size(), 0) << "nothing is written for bad text";
    }
}

TEST_F(ObjectText_Form, NestingIsCapped) {
    QByteArray Deep;
    // The 300 ends match the 300 objects, so the depth is the one thing wrong with this text. The
    // cap keeps deep input from using up the stack.
    for (int I = 0; I < 300; ++I) {
        Deep += "object TnpqModel\r\n";
    }
    for (int I = 0; I < 300; ++I) {
        Deep += "end\r\n";
    }
    TBytesStream In(Deep);
    TBytesStream Out;
    EXPECT_THROW(rtl::ObjectTextToBinary(In, Out), EParserError);
    // Lists nest by a path of their own, inside a single object, so they need the cap as well.
    QByteArray Lists = "object TnpqModel\r\n  A = " + QByteArray(300, '(') + QByteArray(300, ')') + "\r\nend\r\n";
    TBytesStream In2(Lists);
    EXPECT_THROW(rtl::ObjectTextToBinary(In2, Out), EParserError);
}

TEST_F(ObjectText_Form, ConversionStopsAfterTheRootAndLeavesTheRest) {
    // The unterminated string would raise if the converter looked at it. Success shows that
    // nothing after the root's end is scanned.
    const QByteArray Text = QByteArray(ExampleText) + "trailing 'unterminated";
    TBytesStream In(Text);
    TBytesStream Out;
    rtl::ObjectTextToBinary(In, Out);
    // Just after "end", as with the component reader: the last CR LF of the example stays unread.
    EXPECT_EQ(In.Position(), static_cast<Int64>(std::strlen(ExampleText) - 2));
    const QByteArray Binary = Out.Bytes() + "more";
    TBytesStream BinIn(Binary);
    TBytesStream TextOut;
    rtl::ObjectBinaryToText(BinIn, TextOut);
    // The binary side stops exactly as well, leaving the four bytes of "more". Objects can thus be
    // followed by other data in one stream.
    EXPECT_EQ(BinIn.Position(), Binary.size() - 4);
}

// Set elements that are numbers are written only in the form the text reads back.
TEST_F(ObjectText_Form, SetNumbersConvertOnlyWhenTheTextReadsThemBack) {
    // Builds an unnamed root with one set property A. After the element, the three zero bytes end
    // the set, the list of properties and the list of children.
    const auto SetStream = [](const char* Element) {
        return QByteArray("TPF0") + ShortStr("TnpqModel") + ShortStr("") + ShortStr("A") +
               QByteArray("\x0B", 1) + ShortStr(Element) + QByteArray("\0\0\0", 3);
    };
    // The last one is the lowest 64-bit number, so it checks that the sign is handled without
    // overflow.
    for (const char* Element : {"7", "-12", "-9223372036854775808"}) {
        const QByteArray Text = BinaryToText(SetStream(Element));
        EXPECT_TRUE(Text.contains(QByteArray("A = [") + Element + "]")) << Text.toStdString();
        EXPECT_EQ(TextToBinary(Text), SetStream(Element)) << Element;
    }
    // Written into text, these would not lead back to the same bytes: 007 would return as 7, and
    // the last is too large for 64 bits. Raising keeps the conversion from changing data silently.
    for (const char* Element : {"007", "-0", "+5", "99999999999999999999"}) {
        EXPECT_THROW(BinaryToText(SetStream(Element)), EReadError) << Element;
    }
}

TEST_F(ObjectText_Form, BinaryNamesThatTextCannotHoldAreRefused) {
    // The property name itself contains an equals sign. Written out it would give "A = 1 = 1",
    // which no longer reads as that name with the value 1.
    const QByteArray Binary = QByteArray("TPF0") + ShortStr("TnpqModel") + ShortStr("") + ShortStr("A = 1") +
                              QByteArray("\x02\x01\x00\x00", 4);
    TBytesStream In(Binary);
    TBytesStream Out;
    EXPECT_THROW(rtl::ObjectBinaryToText(In, Out), EReadError);
    // As with bad text, the output stays empty, even though the fault comes only after a valid
    // object header.
    EXPECT_EQ(Out.Size(), 0);
}

}  // namespace
