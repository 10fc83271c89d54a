/*
 * Checks how dataset fields turn stored values into texts, numbers and variants, refuse bad input,
 * and are listed, streamed and created by type. A small in-memory dataset stands in for a real
 * one: tests describe columns and attach fields while it is closed, then open it and append a
 * record so that writes are accepted. Errors are compared as text, including the class that was
 * raised. Expected texts depend on global format settings, and created fields on a global table of
 * default classes, so the fixture resets both around its tests. The object model tests build their
 * components themselves.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/classes/ObjectText.h"
#include "platform/classes/Stream.h"
#include "platform/classes/StringList.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FmtBcd.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Variant.h"

namespace {

// Gives UTF-8, so results compare directly with the accented literals in this source and are
// printed readably when a check fails.
std::string S(const QString& Text) {
    return Text.toStdString();
}

// "<class>: <message>" of what Fn raised, or "none".
template <class F>
QString Raised(F&& Fn) {
    // Only the platform's Exception family is turned into text. Anything else passes through and
    // fails the test by itself.
    try {
        Fn();
    } catch (const Exception& E) {
        // ClassName gives the class of the object actually raised, which lets a test tell an
        // EConvertError from an EDatabaseError.
        return QString::fromLatin1(E.ClassName()) + QStringLiteral(": ") + E.Message();
    }
    return QStringLiteral("none");
}

// The smallest dataset over the record interface: a vector of records in insertion order.
class TFieldsTestDataSet : public TDataSet {
    TARNEX_CLASS(TFieldsTestDataSet, TDataSet)
public:
    // One column as the test describes it. Defs must be complete before Open, because the
    // definitions are built from it at that point.
    struct TDef {
        QString Name;
        TFieldType Type;
        Integer Size;
    };
    explicit TFieldsTestDataSet(TComponent* AOwner = nullptr) : TDataSet(AOwner) {}
    // Closing has to happen here. Once the base destructor runs, virtual calls no longer reach the
    // overrides of this class, and its vectors are already gone.
    ~TFieldsTestDataSet() override { CloseForDestroy(); }

    std::vector<TDef> Defs;
    std::vector<TRecordValues> Records;

protected:
    void InternalInitFieldDefs() override {
        // Without this, filling the list again would add the columns a second time.
        FieldDefs()->Clear();
        for (const TDef& D : Defs) {
            FieldDefs()->Add(D.Name, D.Type, D.Size);
        }
    }
    void InternalOpen() override { FOpen = true; }
    // Closing lowers the flag and leaves the records and their ids alone, so they are there again
    // after the next open.
    void InternalClose() override { FOpen = false; }
    bool IsCursorOpen() const override { return FOpen; }
    Integer InternalRecordCount() const override { return static_cast<Integer>(Records.size()); }
    // The reference points into the vector, so the next insert or delete can make it invalid.
    // Index is not checked.
    const TRecordValues& InternalGetRecord(Integer Index) const override { return Records[Index]; }
    Int64 InternalRecordId(Integer Index) const override { return FIds[Index]; }
    // An id stays with its record while positions shift, so this search finds the record again
    // after inserts and deletes. It returns -1 when the id is gone.
    Integer InternalIndexOfId(Int64 Id) const override {
        for (std::size_t I = 0; I < FIds.size(); ++I) {
            if (FIds[I] == Id) {
                return static_cast<Integer>(I);
            }
        }
        return -1;
    }
    // Inserting puts the record and a new id at the same position, which keeps both vectors in
    // step. An edit replaces the values and keeps the id. The position returned is the one passed
    // in, since nothing is sorted here.
    Integer InternalPost(TRecordValues& Values, bool Inserting, Integer Index) override {
        if (Inserting) {
            Records.insert(Records.begin() + Index, Values);
            FIds.insert(FIds.begin() + Index, FNextId++);
        } else {
            Records[Index] = Values;
        }
        return Index;
    }
    // Both erasures use the same position; leaving one out would shift the ids against their
    // records.
    void InternalDelete(Integer Index) override {
        Records.erase(Records.begin() + Index);
        FIds.erase(FIds.begin() + Index);
    }

private:
    // Runs parallel to Records, with the id of record N at position N. Ids are added by
    // InternalPost alone, so a record pushed straight into Records would have none.
    std::vector<Int64> FIds;
    // Grows with each insert and is not lowered by a delete, so an id is not given out twice.
    Int64 FNextId = 1;
    bool FOpen = false;
};

// A field class of the kind later layers install as a default.
class TTestIntegerField : public TIntegerField {
    TARNEX_CLASS(TTestIntegerField, TIntegerField)
public:
    explicit TTestIntegerField(TComponent* AOwner = nullptr) : TIntegerField(AOwner) {}
};

// The root that owns a dataset and its persistent fields, as a data module does.
class TFieldsTestModule : public TComponent {
    TARNEX_CLASS(TFieldsTestModule, TComponent)
public:
    explicit TFieldsTestModule(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
};

// Records its own destruction (for the extension slot).
class TProbe : public TComponent {
public:
    // The flag belongs to the caller and has to outlive the probe, whose destructor writes to it.
    explicit TProbe(bool* Freed) : FFreed(Freed) {}
    ~TProbe() override { *FFreed = true; }

private:
    bool* FFreed;
};

}  // namespace

// These stand between two unnamed namespace blocks. Within one source file both blocks are the
// same namespace, so the classes declared above are still visible here and below.
TARNEX_IMPLEMENT_CLASS(TTestIntegerField) {}
TARNEX_IMPLEMENT_CLASS(TFieldsTestDataSet) {}
TARNEX_IMPLEMENT_CLASS(TFieldsTestModule) {}

namespace {

// A dataset named "Clientes" with persistent fields added per test, opened and put into
// insert mode by Start().
class FieldsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Starts from known settings, whatever ran before, since the expected texts hold decimal
        // commas, dates and money signs.
        rtl::ResetFormatSettings();
        DS = std::make_unique<TFieldsTestDataSet>();
        // The name appears in the dataset's error messages, as in "Clientes: Campo 'Preço' não
        // encontrado".
        DS->SetName(QStringLiteral("Clientes"));
    }
    void TearDown() override {
        // The dataset frees its fields, so it goes first, while the settings and field classes the
        // test used are still in place. The two resets then undo what a test changed, such as the
        // short date format or the class installed for ftInteger.
        DS.reset();
        rtl::ResetDefaultFieldClasses();
        rtl::ResetFormatSettings();
    }

    // Adds the column definition and the field for it, so both have to agree in name, type and
    // size. Call it before Start: a field cannot be attached to an open dataset. The dataset owns
    // the field, and the pointer returned must not be used after the dataset is gone.
    template <class F>
    F* Add(const QString& Name, TFieldType Type, Integer Size = 0) {
        DS->Defs.push_back({Name, Type, Size});
        auto* Field = new F(DS.get());
        Field->SetFieldName(Name);
        // A size of 0 leaves the default of the class in place, for example 20 for TStringField.
        if (Size != 0) {
            Field->SetSize(Size);
        }
        // Comes last, because attaching checks the name against the other fields and so needs it
        // to be set.
        Field->SetDataSet(DS.get());
        return Field;
    }
    void Start() {
        // After this, sizes, precisions, names and the dataset of a field can no longer be
        // changed.
        DS->Open();
        // A field accepts values only while its dataset is editing or inserting, so the tests need
        // a pending record. It is not posted here.
        DS->Append();
    }

    std::unique_ptr<TFieldsTestDataSet> DS;
};

// --- Numbers ---------------------------------------------------------------------------------------

TEST_F(FieldsTest, FloatTextsFollowDisplayAndEditFormats) {
    auto* F = Add<TFloatField>(QStringLiteral("VALOR"), ftFloat);
    Start();
    // Written once for the whole table. The masks act when a text is read, so changing them needs
    // no new write.
    F->SetAsFloat(1234.5);
    struct Case {
        QString Display, Edit;
        QString ExpectDisplay, ExpectEdit;
    };
    const Case Cases[] = {
        {"", "", "1234,5", "1234,5"},               // no mask: FloatToStr's text
        {"#,##0.0", "", "1.234,5", "1.234,5"},      // the edit text falls back to DisplayFormat
        {"#,##0.0", "0.00", "1.234,5", "1234,50"},  // EditFormat for editing only
        {"", "0.000", "1234,5", "1234,500"},
    };
    for (const Case& C : Cases) {
        F->SetDisplayFormat(C.Display);
        F->SetEditFormat(C.Edit);
        EXPECT_EQ(S(F->DisplayText()), S(C.ExpectDisplay)) << S(C.Display) << " / " << S(C.Edit);
        EXPECT_EQ(S(F->Text()), S(C.ExpectEdit)) << S(C.Display) << " / " << S(C.Edit);
        EXPECT_EQ(S(F->AsString()), "1234,5");  // AsString ignores the masks
    }
    F->SetDisplayFormat(QString());
    F->SetEditFormat(QString());
    // Precision counts significant digits: 1234.5678 shown with four is 1235. AsString keeps all
    // the digits, because a display setting must not lose data.
    F->SetPrecision(4);
    F->SetAsFloat(1234.5678);
    EXPECT_EQ(S(F->DisplayText()), "1235");
    EXPECT_EQ(S(F->AsString()), "1234,5678");
}

TEST_F(FieldsTest, FloatReadsTextWithTheDecimalComma) {
    auto* F = Add<TFloatField>(QStringLiteral("VALOR"), ftFloat);
    Start();
    F->SetAsString(QStringLiteral("1234,5"));
    EXPECT_DOUBLE_EQ(F->AsFloat(), 1234.5);
    // Also a tie: 1234.5 lies halfway, and 1234 is the even neighbour.
    EXPECT_EQ(F->AsInteger(), 1234);
    F->SetAsString(QStringLiteral("2,5"));
    EXPECT_EQ(F->AsInteger(), 2);  // ties to even
    EXPECT_EQ(S(Raised([&] { F->SetAsString(QStringLiteral("abc")); })),
              "EDatabaseError: 'abc' não é um valor de ponto flutuante válido para o campo 'VALOR'");
    // The thousands separator is refused on input, although a display mask may write it.
    EXPECT_EQ(S(Raised([&] { F->SetAsString(QStringLiteral("1.234,5")); })),
              "EDatabaseError: '1.234,5' não é um valor de ponto flutuante válido para o campo 'VALOR'");
    EXPECT_DOUBLE_EQ(F->AsFloat(), 2.5);  // a refused text leaves the value
    // An empty text means null for a number and is not a conversion error.
    F->SetAsString(QString());
    EXPECT_TRUE(F->IsNull());
    // Once a label is set, messages name the field by it instead of by its field name.
    F->SetDisplayLabel(QStringLiteral("Valor total"));
    EXPECT_EQ(S(Raised([&] { F->SetAsString(QStringLiteral("x")); })),
              "EDatabaseError: 'x' não é um valor de ponto flutuante válido para o campo 'Valor total'");
}

TEST_F(FieldsTest, FloatRangeAndSinglePrecision) {
    auto* F = Add<TFloatField>(QStringLiteral("TAXA"), ftFloat);
    auto* G = Add<TSingleField>(QStringLiteral("PESO"), ftSingle);
    Start();
    // The bounds are inclusive, as the accepted 1.5 shows. In the message the numbers follow the
    // decimal comma of the settings.
    F->SetMinValue(0);
    F->SetMaxValue(1.5);
    F->SetAsFloat(1.5);
    EXPECT_EQ(
        S(Raised([&] { F->SetAsFloat(2.25); })),
        "EDatabaseError: 2,25 não é um valor válido para o campo 'TAXA'. O intervalo permitido é de 0 a 1,5");
    G->SetAsFloat(1.1);
    EXPECT_EQ(S(G->AsString()), "1,1");
    // A single cannot hold 1.1 exactly, so the value read back is that of 1.1f widened to double.
    // The text is still "1,1", because seven digits do not reach the difference.
    EXPECT_DOUBLE_EQ(G->AsFloat(), static_cast<double>(1.1f));
    EXPECT_EQ(G->Precision(), 7);
}

TEST_F(FieldsTest, CurrencyFieldsShowMoneyAndEditFixed) {
    auto* F = Add<TCurrencyField>(QStringLiteral("PRECO"), ftCurrency);
    auto* B = Add<TBCDField>(QStringLiteral("TOTAL"), ftBCD, 2);
    Start();
    // TCurrencyField shows money from the start, while a BCD field has to be told. After this both
    // must give the same texts.
    B->SetCurrency(true);
    struct Case {
        double Value;
        // Three views of one value: money sign and thousands for display, two fixed decimals for
        // editing, and the shortest plain number for AsString.
        QString Display, Edit, AsString;
    };
    const Case Cases[] = {
        {1234.5, "R$ 1.234,50", "1234,50", "1234,5"},
        {-0.5, "-R$ 0,50", "-0,50", "-0,5"},
        {1000000, "R$ 1.000.000,00", "1000000,00", "1000000"},
    };
    for (const Case& C : Cases) {
        F->SetAsFloat(C.Value);
        B->SetAsFloat(C.Value);
        // The casts give the list a single element type. With two different pointer types in the
        // braces the loop would not compile.
        for (TField* Field : {static_cast<TField*>(F), static_cast<TField*>(B)}) {
            EXPECT_EQ(S(Field->DisplayText()), S(C.Display)) << S(Field->FieldName()) << " " << C.Value;
            EXPECT_EQ(S(Field->Text()), S(C.Edit)) << S(Field->FieldName()) << " " << C.Value;
            EXPECT_EQ(S(Field->AsString()), S(C.AsString)) << S(Field->FieldName()) << " " << C.Value;
        }
    }
    // A display mask takes the place of the money format, so the "R$" is gone. The value is still
    // 1000000 from the last row.
    F->SetDisplayFormat(QStringLiteral("#,##0.00"));
    EXPECT_EQ(S(F->DisplayText()), "1.000.000,00");
}

TEST_F(FieldsTest, IntegerClassesCheckTheirRanges) {
    auto* Small = Add<TSmallintField>(QStringLiteral("N"), ftSmallint);
    auto* Word = Add<TWordField>(QStringLiteral("W"), ftWord);
    auto* Short = Add<TShortintField>(QStringLiteral("SH"), ftShortint);
    auto* Byte = Add<TByteField>(QStringLiteral("B"), ftByte);
    auto* Int = Add<TIntegerField>(QStringLiteral("I"), ftInteger);
    auto* Long = Add<TLongWordField>(QStringLiteral("LW"), ftLongWord);
    auto* Large = Add<TLargeintField>(QStringLiteral("L"), ftLargeint);
    Start();
    struct Case {
        TField* Field;
        // Wide enough to carry values outside the range of the smaller classes up to the check,
        // without being cut on the way.
        Int64 Value;
        QString Raises;  // empty: stored
    };
    // The rows sit at the edges of each range. For the LW field 4294967295 is stored and
    // 4294967296, one more, is refused.
    const Case Cases[] = {
        {Small, 40000,
         "40000 não é um valor válido para o campo 'N'. O intervalo permitido é de -32768 a 32767"},
        {Small, -32768, ""},
        {Word, -1, "-1 não é um valor válido para o campo 'W'. O intervalo permitido é de 0 a 65535"},
        {Word, 65535, ""},
        {Short, -129, "-129 não é um valor válido para o campo 'SH'. O intervalo permitido é de -128 a 127"},
        {Byte, 256, "256 não é um valor válido para o campo 'B'. O intervalo permitido é de 0 a 255"},
        {Int, 2147483648LL,
         "2147483648 não é um valor válido para o campo 'I'. O intervalo permitido é de -2147483648 a "
         "2147483647"},
        {Long, 4294967295LL, ""},
        {Long, 4294967296LL,
         "4294967296 não é um valor válido para o campo 'LW'. O intervalo permitido é de 0 a 4294967295"},
        {Large, 9000000000000000000LL, ""},
    };
    for (const Case& C : Cases) {
        // One setter serves all classes, so the range check is reached through the same route for
        // each of them.
        const QString Got = Raised([&] { C.Field->SetAsLargeInt(C.Value); });
        if (C.Raises.isEmpty()) {
            EXPECT_EQ(S(Got), "none") << S(C.Field->FieldName()) << " " << C.Value;
            EXPECT_EQ(C.Field->AsLargeInt(), C.Value) << S(C.Field->FieldName());
        } else {
            EXPECT_EQ(S(Got), S("EDatabaseError: " + C.Raises)) << S(C.Field->FieldName()) << " " << C.Value;
        }
    }
    // The text, float and Variant paths check the same range.
    EXPECT_NE(S(Raised([&] { Small->SetAsString(QStringLiteral("40000")); })), "none");
    EXPECT_NE(S(Raised([&] { Small->SetAsFloat(40000.0); })), "none");
    EXPECT_NE(S(Raised([&] { Small->SetValue(40000); })), "none");
    // MinValue/MaxValue replace the class's range when either is set.
    Int->SetMinValue(1);
    Int->SetMaxValue(10);
    EXPECT_EQ(S(Raised([&] { Int->SetAsInteger(0); })),
              "EDatabaseError: 0 não é um valor válido para o campo 'I'. O intervalo permitido é de 1 a 10");
    // Setting one bound is enough to limit the field: 6 is above 5 and is refused, though an Int64
    // holds it easily.
    Large->SetMaxValue(5);
    EXPECT_NE(S(Raised([&] { Large->SetAsInteger(6); })), "none");
}

TEST_F(FieldsTest, IntegerTextsAndConversions) {
    auto* F = Add<TIntegerField>(QStringLiteral("CODIGO"), ftInteger);
    Start();
    F->SetAsInteger(1234567);
    EXPECT_EQ(S(F->AsString()), "1234567");
    EXPECT_EQ(S(F->DisplayText()), "1234567");
    F->SetDisplayFormat(QStringLiteral("#,##0"));
    EXPECT_EQ(S(F->DisplayText()), "1.234.567");
    EXPECT_EQ(S(F->Text()), "1.234.567");  // no EditFormat: DisplayFormat
    F->SetEditFormat(QStringLiteral("0"));
    EXPECT_EQ(S(F->Text()), "1234567");
    EXPECT_DOUBLE_EQ(F->AsFloat(), 1234567.0);
    EXPECT_EQ(F->AsCurrency(), Currency(1234567));
    // Both ways of writing a fraction round ties to the even neighbour: 2.5 becomes 2, and the
    // currency 3.5 below becomes 4.
    F->SetAsFloat(2.5);
    EXPECT_EQ(F->AsInteger(), 2);
    F->SetAsCurrency(Currency(3.5));
    EXPECT_EQ(F->AsInteger(), 4);
    F->SetAsString(QStringLiteral("-17"));
    EXPECT_EQ(F->AsInteger(), -17);
    // The field hands out a number as its variant, although it was written as text.
    EXPECT_EQ(F->Value(), QVariant(-17));
    EXPECT_EQ(S(Raised([&] { F->SetAsString(QStringLiteral("12x")); })),
              "EDatabaseError: '12x' não é um valor inteiro válido para o campo 'CODIGO'");
    EXPECT_EQ(S(Raised([&] { (void)F->AsBoolean(); })),
              "EDatabaseError: Não é possível acessar o campo 'CODIGO' como tipo Boolean");
}

// --- Text ------------------------------------------------------------------------------------------

TEST_F(FieldsTest, StringFieldCutsToSizeAndConvertsAsThePlatform) {
    auto* F = Add<TStringField>(QStringLiteral("NOME"), ftString, 5);
    Start();
    F->SetAsString(QStringLiteral("Tarnex Reports"));
    EXPECT_EQ(S(F->AsString()), "Tarne");
    F->SetValue(QStringLiteral("abcdefgh"));
    EXPECT_EQ(S(F->AsString()), "abcde");
    F->SetAsString(QStringLiteral("x"));
    // The first 15 characters are "EConvertError: ". The rest of the message comes from the text
    // conversion and is left open here. A string field reports a bad number with this class, where
    // a number field raises EDatabaseError.
    EXPECT_EQ(S(Raised([&] { (void)F->AsInteger(); })).substr(0, 15), "EConvertError: ");
    F->SetAsString(QStringLiteral("42"));
    EXPECT_EQ(F->AsInteger(), 42);
    F->SetAsString(QStringLiteral("1,5"));
    EXPECT_DOUBLE_EQ(F->AsFloat(), 1.5);
    // Writing a number stores its text, with the decimal comma of the settings for fractions, as
    // the 0,25 below shows.
    F->SetAsInteger(-7);
    EXPECT_EQ(S(F->AsString()), "-7");
    F->SetAsFloat(0.25);
    EXPECT_EQ(S(F->AsString()), "0,25");

    struct BoolCase {
        QString Text;
        bool Expected;
    };
    // The words for true start with T or Y in either case. Everything else in the table reads as
    // false without an error, including "1" and the Portuguese "Sim".
    const BoolCase Bools[] = {{"T", true},  {"true", true}, {"Yes", true},  {"y", true},
                              {"F", false}, {"1", false},   {"Sim", false}, {"", false}};
    for (const BoolCase& C : Bools) {
        F->SetAsString(C.Text);
        EXPECT_EQ(F->AsBoolean(), C.Expected) << S(C.Text);
    }
    F->SetAsBoolean(true);
    EXPECT_EQ(S(F->AsString()), "T");

    // A null string field converts to zero and false, while the text "x" above raised. The check
    // for null therefore has to come before the conversion.
    F->Clear();
    EXPECT_TRUE(F->IsNull());
    EXPECT_TRUE(rtl::VarIsNull(F->Value()));
    EXPECT_EQ(S(F->AsString()), "");
    EXPECT_EQ(F->AsInteger(), 0);
    EXPECT_DOUBLE_EQ(F->AsFloat(), 0);
    EXPECT_FALSE(F->AsBoolean());
}

TEST_F(FieldsTest, FixedCharPadsAndAnsiTextIsWindows1252) {
    auto* F = Add<TStringField>(QStringLiteral("UF"), ftFixedChar, 4);
    // This flag is what makes the field report ftFixedChar and pad its values; the class is the
    // same as for ftString.
    F->SetFixedChar(true);
    Start();
    EXPECT_EQ(F->DataType(), ftFixedChar);
    // Two characters in a field of four gain two blanks. They are part of the stored value, as
    // Value shows, and not just of the text.
    F->SetAsString(QStringLiteral("SP"));
    EXPECT_EQ(S(F->AsString()), "SP  ");
    EXPECT_EQ(F->Value(), QVariant(QStringLiteral("SP  ")));
    F->SetAsString(QStringLiteral("RJ01"));
    EXPECT_EQ(F->Value(), QVariant(QStringLiteral("RJ01")));
    // In Windows-1252 the byte E3 is ã, so these are three characters and one blank is added.
    // Counted in UTF-8 the word would already fill four bytes.
    F->SetAsAnsiString(QByteArray("S\xe3o"));
    EXPECT_EQ(S(F->AsString()), "São ");
    EXPECT_EQ(F->AsAnsiString(), QByteArray("S\xe3o "));
}

TEST_F(FieldsTest, BooleanTextsAndDisplayValues) {
    auto* F = Add<TBooleanField>(QStringLiteral("ATIVO"), ftBoolean);
    Start();
    F->SetAsBoolean(true);
    EXPECT_EQ(S(F->AsString()), "True");
    F->SetAsBoolean(false);
    EXPECT_EQ(S(F->DisplayText()), "False");
    // Five is the length of "False", the longer of the two default texts.
    EXPECT_EQ(F->DisplayWidth(), 5);
    // The text for true comes first, then a semicolon and the text for false.
    F->SetDisplayValues(QStringLiteral("Sim;Não"));
    struct Case {
        QString Text;
        QString Result;  // "true", "false", "null" or the error
    };
    // The input may be a beginning of either text, in any case: "s" is enough for Sim. "Simm" is
    // longer than the text and does not match, and "True" stops being accepted once other texts
    // are set.
    const Case Cases[] = {
        {"Sim", "true"},
        {"s", "true"},
        {"NÃO", "false"},
        {"n", "false"},
        {"", "null"},
        {"Simm", "EDatabaseError: 'Simm' não é um valor lógico válido para o campo 'ATIVO'"},
        {"True", "EDatabaseError: 'True' não é um valor lógico válido para o campo 'ATIVO'"},
    };
    for (const Case& C : Cases) {
        // Puts a known value in first, so that a false or null found afterwards must come from the
        // text under test.
        F->SetAsBoolean(true);
        const QString Error = Raised([&] { F->SetAsString(C.Text); });
        // An error decides first, because after a refused text the field still holds true and
        // would look like a success.
        const QString Got = Error != QLatin1String("none") ? Error
                            : F->IsNull()                  ? QStringLiteral("null")
                            : F->AsBoolean()               ? QStringLiteral("true")
                                                           : QStringLiteral("false");
        EXPECT_EQ(S(Got), S(C.Result)) << S(C.Text);
    }
    F->SetAsBoolean(true);
    EXPECT_EQ(S(F->DisplayText()), "Sim");
    F->SetAsBoolean(false);
    EXPECT_EQ(S(F->AsString()), "Não");
    EXPECT_EQ(F->AsInteger(), 0);
    // "Sim;" leaves False without text: an empty text means False.
    F->SetDisplayValues(QStringLiteral("X;"));
    F->SetAsString(QString());
    EXPECT_FALSE(F->IsNull());
    EXPECT_FALSE(F->AsBoolean());
    EXPECT_EQ(S(Raised([&] { (void)F->AsFloat(); })),
              "EDatabaseError: Não é possível acessar o campo 'ATIVO' como tipo Float");
}

// --- Dates -----------------------------------------------------------------------------------------

TEST_F(FieldsTest, DateTimeFieldsKeepTheirPartAndFormat) {
    auto* D = Add<TDateField>(QStringLiteral("EMISSAO"), ftDate);
    auto* T = Add<TTimeField>(QStringLiteral("HORA"), ftTime);
    auto* DT = Add<TDateTimeField>(QStringLiteral("MOMENTO"), ftDateTime);
    Start();
    const TDateTime When = rtl::EncodeDateTime(2024, 3, 5, 10, 30, 15, 0);
    // The same moment goes to all three fields, so the differences below come from what each class
    // keeps of it.
    for (TField* F : {static_cast<TField*>(D), static_cast<TField*>(T), static_cast<TField*>(DT)}) {
        F->SetAsDateTime(When);
    }
    struct Case {
        TDateTimeField* Field;
        double Stored;
        QString Text, AsString;
    };
    // The date field drops the time and the time field drops the date at writing; Stored is the
    // value that has to be left, not just the text shown.
    const Case Cases[] = {
        {D, rtl::EncodeDate(2024, 3, 5), "05/03/2024", "05/03/2024"},
        {T, rtl::EncodeTime(10, 30, 15, 0), "10:30:15", "10:30:15"},
        {DT, When, "05/03/2024 10:30:15", "05/03/2024 10:30:15"},
    };
    for (const Case& C : Cases) {
        // Dates are floating point numbers, and cutting off a part can leave a tiny remainder,
        // hence the tolerance.
        EXPECT_NEAR(C.Field->AsDateTime(), C.Stored, 1e-9) << S(C.Field->FieldName());
        EXPECT_EQ(S(C.Field->DisplayText()), S(C.Text)) << S(C.Field->FieldName());
        EXPECT_EQ(S(C.Field->AsString()), S(C.AsString)) << S(C.Field->FieldName());
    }
    // Text in single quotes within the mask is copied as it is. The month name comes from the
    // Portuguese settings.
    D->SetDisplayFormat(QStringLiteral("dd 'de' mmmm 'de' yyyy"));
    EXPECT_EQ(S(D->DisplayText()), "05 de março de 2024");
    EXPECT_EQ(S(D->Text()), "05/03/2024");  // the edit text keeps the short date
    D->SetAsString(QStringLiteral("31/12/1999"));
    EXPECT_DOUBLE_EQ(D->AsDateTime(), rtl::EncodeDate(1999, 12, 31));
    // The 31st of February has the right form but does not exist, so the date itself is checked.
    // The field keeps 31/12/1999, which the last check of this test relies on.
    EXPECT_EQ(S(Raised([&] { D->SetAsString(QStringLiteral("31/02/1999")); })).substr(0, 15),
              "EConvertError: ");
    DT->SetValue(rtl::VarFromDateTime(rtl::EncodeDate(2000, 1, 1)));
    EXPECT_EQ(S(DT->DisplayText()), "01/01/2000");  // midnight: no time
    EXPECT_EQ(S(Raised([&] { (void)D->AsInteger(); })),
              "EDatabaseError: Não é possível acessar o campo 'EMISSAO' como tipo Integer");
    // Settings are read when texts are made.
    rtl::FormatSettings().ShortDateFormat = QStringLiteral("yyyy-mm-dd");
    rtl::FormatSettings().DateSeparator = u'-';
    D->SetDisplayFormat(QString());
    EXPECT_EQ(S(D->DisplayText()), "1999-12-31");
}

// --- BCD -------------------------------------------------------------------------------------------

TEST_F(FieldsTest, BcdFieldRoundsToSizeAndChecksPrecision) {
    auto* F = Add<TBCDField>(QStringLiteral("SALDO"), ftBCD, 2);
    // Six digits in all with two decimals leave four before the comma. This must be set before
    // Start, as the dataset refuses it once open.
    F->SetPrecision(6);
    Start();
    struct Case {
        QString Text;
        QString Stored;  // AsString after the write, or the error
    };
    // Rounding comes before the check of the digits: 9999,994 becomes 9999,99 and fits, while
    // 9999,995 becomes 10000,00, which needs seven digits. 12345 fails for the same reason, having
    // five digits before the comma. "1.234" fails earlier, when the text is read as a number, and
    // so carries another message.
    const Case Cases[] = {
        {"1234,5", "1234,5"},
        {"1234,565", "1234,57"},  // to Size decimals, half away from zero
        {"-1234,565", "-1234,57"},
        {"9999,994", "9999,99"},
        {"9999,995", "EDatabaseError: '9999,995' não é um valor BCD válido para o campo 'SALDO'"},
        {"12345", "EDatabaseError: '12345' não é um valor BCD válido para o campo 'SALDO'"},
        {"1.234", "EDatabaseError: '1.234' não é um valor de ponto flutuante válido para o campo 'SALDO'"},
    };
    for (const Case& C : Cases) {
        // Empties the field first, so a row cannot pass on the value left by the one before.
        F->Clear();
        const QString Error = Raised([&] { F->SetAsString(C.Text); });
        EXPECT_EQ(S(Error == QLatin1String("none") ? F->AsString() : Error), S(C.Stored)) << S(C.Text);
    }
    F->SetAsCurrency(Currency(12.5));
    // The variant holds a currency and not a double, so the decimals stay exact.
    EXPECT_EQ(F->Value(), rtl::VarFromCurrency(Currency(12.5)));
    EXPECT_EQ(F->AsInteger(), 12);  // ties to even
    EXPECT_DOUBLE_EQ(F->AsFloat(), 12.5);
    EXPECT_EQ(F->AsBCD(), rtl::StrToBcd(QStringLiteral("12,5")));
    F->SetDisplayFormat(QStringLiteral("#,##0.00"));
    F->SetAsFloat(1234.5);
    EXPECT_EQ(S(F->DisplayText()), "1.234,50");
    F->SetMinValue(Currency(0));
    F->SetMaxValue(Currency(100));
    EXPECT_EQ(
        S(Raised([&] { F->SetAsInteger(101); })),
        "EDatabaseError: 101 não é um valor válido para o campo 'SALDO'. O intervalo permitido é de 0 a 100");
    // Precision and Size only while the dataset is closed.
    EXPECT_EQ(S(Raised([&] { F->SetPrecision(8); })).substr(0, 26), "EDatabaseError: Clientes: ");
    EXPECT_EQ(S(Raised([&] { F->SetSize(3); })).substr(0, 26), "EDatabaseError: Clientes: ");
    // The record appended by Start is still pending and is dropped before closing.
    DS->Cancel();
    DS->Close();
    // With the dataset closed the size itself is checked. 33 is one more than this class allows,
    // so the error is a different one from those above.
    EXPECT_EQ(S(Raised([&] { F->SetSize(33); })), "EDatabaseError: Tamanho de campo inválido");
}

TEST_F(FieldsTest, FmtBcdFieldKeepsExactDigits) {
    auto* F = Add<TFMTBCDField>(QStringLiteral("VALOR"), ftFMTBcd, 3);
    auto* G = Add<TFMTBCDField>(QStringLiteral("COPIA"), ftFMTBcd, 3);
    // Twenty digits with three decimals leave seventeen before the comma.
    F->SetPrecision(20);
    G->SetPrecision(20);
    Start();
    // Uses all twenty digits, more than a double can hold, so a conversion through floating point
    // on the way would show.
    F->SetAsString(QStringLiteral("12345678901234567,125"));
    EXPECT_EQ(S(F->AsString()), "12345678901234567,125");
    EXPECT_EQ(F->Value(), QVariant::fromValue(rtl::StrToBcd(QStringLiteral("12345678901234567,125"))));
    F->SetAsString(QStringLiteral("0,0005"));
    EXPECT_EQ(S(F->AsString()), "0,001");  // to Size decimals
    // Eighteen digits before the comma and three after it make 21, one too many.
    EXPECT_EQ(S(Raised([&] { F->SetAsString(QStringLiteral("123456789012345678")); })),
              "EDatabaseError: '123456789012345678' não é um valor BCD válido para o campo 'VALOR'");
    EXPECT_EQ(S(Raised([&] { F->SetAsString(QStringLiteral("1x")); })),
              "EDatabaseError: '1x' não é um valor BCD válido para o campo 'VALOR'");
    F->SetAsFloat(1234.5);
    EXPECT_EQ(S(F->AsString()), "1234,5");
    EXPECT_EQ(F->AsCurrency(), Currency(1234.5));
    // TBCDField differs here: its 12.5 reads as 12, the even neighbour. Here 1234.5 goes up to
    // 1235.
    EXPECT_EQ(F->AsInteger(), 1235);  // half away from zero
    F->SetDisplayFormat(QStringLiteral("#,##0.00"));
    EXPECT_EQ(S(F->DisplayText()), "1.234,50");
    F->SetDisplayFormat(QString());
    F->SetCurrency(true);
    EXPECT_EQ(S(F->DisplayText()), "R$ 1.234,50");
    EXPECT_EQ(S(F->Text()), "1234,50");
    // The bounds are given as texts, with the decimal comma, so they can be as exact as the
    // values. They are inclusive, and 10,501 is just above the upper one.
    F->SetMinValue(QStringLiteral("-10"));
    F->SetMaxValue(QStringLiteral("10,5"));
    EXPECT_EQ(S(Raised([&] { F->SetAsString(QStringLiteral("10,501")); })),
              "EDatabaseError: 10,501 não é um valor válido para o campo 'VALOR'. O intervalo permitido é de "
              "-10 a 10,5");
    // Copying between FMTBcd fields keeps every digit.
    F->SetMinValue(QString());
    F->SetMaxValue(QString());
    F->SetAsString(QStringLiteral("12345678901234567,125"));
    G->Assign(F);
    EXPECT_EQ(S(G->AsString()), "12345678901234567,125");
}

// --- Blobs and binary ------------------------------------------------------------------------------

TEST_F(FieldsTest, BlobFieldsShowTheirClassDescription) {
    auto* Blob = Add<TBlobField>(QStringLiteral("DADOS"), ftBlob);
    auto* Memo = Add<TMemoField>(QStringLiteral("OBS"), ftMemo);
    auto* Graphic = Add<TGraphicField>(QStringLiteral("FOTO"), ftGraphic);
    auto* Wide = Add<TWideMemoField>(QStringLiteral("TEXTO"), ftWideMemo);
    auto* Bytes = Add<TBytesField>(QStringLiteral("HASH"), ftBytes, 4);
    Start();
    struct Case {
        TField* Field;
        QString Empty, Full;
    };
    // The case of the description tells whether there is data: "(memo)" for an empty field and
    // "(MEMO)" for one with content.
    const Case Cases[] = {
        {Blob, "(blob)", "(BLOB)"},          {Memo, "(memo)", "(MEMO)"},
        {Graphic, "(graphic)", "(GRAPHIC)"}, {Wide, "(widememo)", "(WIDEMEMO)"},
        {Bytes, "(bytes)", "(BYTES)"},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(S(C.Field->DisplayText()), S(C.Empty)) << S(C.Field->FieldName());
        EXPECT_EQ(S(C.Field->ClassDesc()), S(C.Empty)) << S(C.Field->FieldName());
        // The text has eight characters, and in Windows-1252 each of them takes one byte.
        C.Field->SetAsString(QStringLiteral("conteúdo"));
        EXPECT_EQ(S(C.Field->DisplayText()), S(C.Full)) << S(C.Field->FieldName());
        EXPECT_EQ(S(C.Field->Text()), S(C.Full)) << S(C.Field->FieldName());
    }
    EXPECT_EQ(S(Memo->AsString()), "conteúdo");
    // The literal is split because "d" is also a hexadecimal digit: written in one piece, the
    // escape would go on past FA.
    EXPECT_EQ(Memo->AsAnsiString(), QByteArray("conte\xfa"
                                               "do"));
    EXPECT_EQ(Blob->AsBytes(), QByteArray("conte\xfa"
                                          "do"));
    // Eight bytes in the code page. In UTF-8 the ú would take two, and the size would be nine.
    EXPECT_EQ(Blob->BlobSize(), 8);
    // The bytes field has size 4, so it keeps the first four bytes of the text and drops the
    // others without an error.
    EXPECT_EQ(Bytes->AsBytes(), QByteArray("cont"));
    EXPECT_TRUE(Blob->IsBlob());
    // Bytes the code page leaves undefined survive the way through a string.
    const QByteArray Raw("\x00\x81\x8d\xff\x80", 5);
    Blob->SetAsBytes(Raw);
    Blob->SetAsString(Blob->AsString());
    EXPECT_EQ(Blob->AsBytes(), Raw);
    // An empty blob is null.
    Memo->SetAsString(QString());
    EXPECT_TRUE(Memo->IsNull());
    Blob->SetAsBytes(QByteArray());
    EXPECT_TRUE(Blob->IsNull());
    EXPECT_EQ(S(Raised([&] { (void)Memo->AsInteger(); })),
              "EDatabaseError: Não é possível acessar o campo 'OBS' como tipo Integer");
}

TEST_F(FieldsTest, BinaryFieldsKeepSizeBytes) {
    auto* Fixed = Add<TBytesField>(QStringLiteral("FIXO"), ftBytes, 4);
    auto* Var = Add<TVarBytesField>(QStringLiteral("VAR"), ftVarBytes, 4);
    Start();
    Fixed->SetAsBytes(QByteArray("ab"));
    Var->SetAsBytes(QByteArray("ab"));
    // The fixed field fills up with zero bytes to its size of 4, while the variable one keeps the
    // two it was given. The expected value needs its length, as a literal alone would end at the
    // first zero.
    EXPECT_EQ(Fixed->AsBytes(), QByteArray("ab\0\0", 4));
    EXPECT_EQ(Var->AsBytes(), QByteArray("ab"));
    // The size is an upper bound for the variable field too: the last two bytes are cut off
    // without an error.
    Var->SetAsBytes(QByteArray("abcdef"));
    EXPECT_EQ(Var->AsBytes(), QByteArray("abcd"));
    EXPECT_EQ(Var->Value(), QVariant(QByteArray("abcd")));
}

TEST_F(FieldsTest, BlobLoadsAndSavesFiles) {
    auto* Blob = Add<TBlobField>(QStringLiteral("DADOS"), ftBlob);
    auto* Memo = Add<TMemoField>(QStringLiteral("OBS"), ftMemo);
    Start();
    // TMPDIR has to name a directory this test may write to.
    const QString Dir = qEnvironmentVariable("TMPDIR");
    const QString Path = Dir + QStringLiteral("/blob.bin");
    // Two control bytes, the byte E9 and the four characters " fim" make seven. The blank after E9
    // also ends the escape sequence.
    const QByteArray Raw("\x01\x02\xe9 fim", 7);
    Blob->SetAsBytes(Raw);
    Blob->SaveToFile(Path);
    // Reading the blob's file into a memo shows that the file holds the raw bytes, with no header
    // or conversion.
    Memo->LoadFromFile(Path);
    EXPECT_EQ(Memo->AsAnsiString(), Raw);
    // Skips the two control characters; the byte E9 is é in Windows-1252.
    EXPECT_EQ(S(Memo->AsString().mid(2)), "é fim");
    // Empties the field, so the bytes checked below can come only from the file.
    Blob->Clear();
    Blob->LoadFromFile(Path);
    EXPECT_EQ(Blob->AsBytes(), Raw);
    EXPECT_TRUE(Blob->Modified());
    // The first 12 characters are the class name and its colon; the rest would hold a path that
    // differs between machines.
    EXPECT_EQ(S(Raised([&] { Blob->LoadFromFile(Dir + QStringLiteral("/nada.bin")); })).substr(0, 12),
              "EFOpenError:");
}

TEST_F(FieldsTest, VariantFieldKeepsAnyValue) {
    auto* F = Add<TVariantField>(QStringLiteral("EXTRA"), ftVariant);
    Start();
    F->SetValue(QStringLiteral("12"));
    EXPECT_EQ(F->AsInteger(), 12);
    // The field converted the text for AsInteger but still holds a string, as it keeps the type it
    // was given.
    EXPECT_EQ(F->Value(), QVariant(QStringLiteral("12")));
    F->SetAsFloat(2.5);
    EXPECT_EQ(S(F->AsString()), "2,5");
    F->SetValue(rtl::Null());
    EXPECT_TRUE(F->IsNull());
    EXPECT_TRUE(rtl::VarIsNull(F->Value()));
    EXPECT_EQ(F->AsInteger(), 0);
}

// --- Access errors and nulls -----------------------------------------------------------------------

TEST_F(FieldsTest, UnsupportedConversionsRaiseAccessErrors) {
    auto* Int = Add<TIntegerField>(QStringLiteral("I"), ftInteger);
    auto* Bool = Add<TBooleanField>(QStringLiteral("B"), ftBoolean);
    auto* Date = Add<TDateField>(QStringLiteral("D"), ftDate);
    auto* Blob = Add<TBlobField>(QStringLiteral("BL"), ftBlob);
    Start();
    struct Case {
        // Stores the access without running it, so that each one can be tried inside Raised. The
        // lambdas refer to the local field pointers and must not outlive this test.
        std::function<void()> Access;
        QString Message;
    };
    const QString Pre = QStringLiteral("EDatabaseError: Não é possível acessar o campo ");
    // Holds reads as well as writes, since a type that cannot be read might still be accepted on
    // writing. The entry for the date field shows that a date is not taken from an integer.
    const Case Cases[] = {
        {[&] { (void)Int->AsBoolean(); }, "'I' como tipo Boolean"},
        {[&] { Int->SetAsBoolean(true); }, "'I' como tipo Boolean"},
        {[&] { (void)Int->AsDateTime(); }, "'I' como tipo DateTime"},
        {[&] { (void)Bool->AsFloat(); }, "'B' como tipo Float"},
        {[&] { Bool->SetAsDateTime(0); }, "'B' como tipo DateTime"},
        {[&] { (void)Bool->AsBCD(); }, "'B' como tipo BCD"},
        {[&] { (void)Date->AsBoolean(); }, "'D' como tipo Boolean"},
        {[&] { Date->SetAsInteger(1); }, "'D' como tipo Integer"},
        {[&] { (void)Blob->AsFloat(); }, "'BL' como tipo Float"},
        {[&] { (void)Blob->AsDateTime(); }, "'BL' como tipo DateTime"},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(S(Raised(C.Access)), S(Pre + C.Message));
    }
}

TEST_F(FieldsTest, NullReadsAsEmptyValues) {
    // The checks further down pick fields by their position: 6 is the boolean, 7 the date and
    // time, 9 the variant. A new entry belongs at the end.
    std::vector<TField*> Fields = {
        Add<TStringField>(QStringLiteral("S"), ftString, 10),
        Add<TIntegerField>(QStringLiteral("I"), ftInteger),
        Add<TLargeintField>(QStringLiteral("L"), ftLargeint),
        Add<TFloatField>(QStringLiteral("F"), ftFloat),
        Add<TCurrencyField>(QStringLiteral("C"), ftCurrency),
        Add<TBCDField>(QStringLiteral("BC"), ftBCD, 4),
        Add<TBooleanField>(QStringLiteral("B"), ftBoolean),
        Add<TDateTimeField>(QStringLiteral("D"), ftDateTime),
        Add<TMemoField>(QStringLiteral("M"), ftMemo),
        Add<TVariantField>(QStringLiteral("V"), ftVariant),
        Add<TFMTBCDField>(QStringLiteral("FB"), ftFMTBcd, 4),
    };
    Start();
    for (TField* F : Fields) {
        // All these classes accept the number 1, so the field is known to hold something before
        // Clear.
        F->SetValue(1);
        EXPECT_FALSE(F->IsNull()) << S(F->FieldName());
        F->Clear();
        EXPECT_TRUE(F->IsNull()) << S(F->FieldName());
        EXPECT_TRUE(rtl::VarIsNull(F->Value())) << S(F->FieldName());
        EXPECT_FALSE(F->Data().isValid()) << S(F->FieldName());
        EXPECT_EQ(S(F->AsString()), "") << S(F->FieldName());
        // The memo is the one blob in the list, and a blob shows its class description even when
        // it is null.
        EXPECT_EQ(S(F->DisplayText()), F->IsBlob() ? "(memo)" : "") << S(F->FieldName());
    }
    // Just the numeric classes and the variant: booleans and dates have no integer reading, and
    // are checked separately below.
    for (TField* F : {Fields[1], Fields[2], Fields[3], Fields[4], Fields[5], Fields[9], Fields[10]}) {
        EXPECT_EQ(F->AsInteger(), 0) << S(F->FieldName());
        EXPECT_DOUBLE_EQ(F->AsFloat(), 0) << S(F->FieldName());
    }
    EXPECT_FALSE(Fields[6]->AsBoolean());
    EXPECT_DOUBLE_EQ(Fields[7]->AsDateTime(), 0);
    // Null and Unassigned written as values clear the field too.
    Fields[1]->SetAsInteger(5);
    // A default QVariant has no type and plays the part of Unassigned; it must not become a zero.
    Fields[1]->SetValue(QVariant());
    EXPECT_TRUE(Fields[1]->IsNull());
}

// --- Events, texts, old and new values -------------------------------------------------------------

TEST_F(FieldsTest, TextEventsAndValidation) {
    auto* F = Add<TIntegerField>(QStringLiteral("QTD"), ftInteger);
    Start();
    QStringList Log;
    // The handler replaces the field's own text, and the flag tells whether the text is for
    // display or for editing. It can use AsString without calling itself, since AsString does not
    // go through this event.
    F->OnGetText = [&](TField* Sender, QString& Text, bool Display) {
        Text = (Display ? QStringLiteral("d:") : QStringLiteral("e:")) + Sender->AsString();
    };
    // Stores the length of the text instead of its number, so a result of 3 for "abc" can only
    // come from this handler.
    F->OnSetText = [&](TField* Sender, const QString& Text) { Sender->SetAsInteger(Text.size()); };
    // Runs before the value is stored, yet the field already reads as the new value: the log says
    // "valida 4". Raising an exception here refuses the write, and the field goes back to 3.
    F->OnValidate = [&](TField* Sender) {
        Log << QStringLiteral("valida %1").arg(Sender->AsString());
        if (Sender->AsInteger() > 3) {
            throw EDatabaseError(QStringLiteral("grande demais"));
        }
    };
    F->OnChange = [&](TField* Sender) { Log << QStringLiteral("muda %1").arg(Sender->AsString()); };
    F->SetEditText(QStringLiteral("abc"));
    EXPECT_EQ(F->AsInteger(), 3);
    EXPECT_EQ(S(F->Text()), "e:3");
    EXPECT_EQ(S(F->DisplayText()), "d:3");
    EXPECT_EQ(S(Raised([&] { F->SetEditText(QStringLiteral("abcd")); })), "EDatabaseError: grande demais");
    EXPECT_EQ(F->AsInteger(), 3);  // a refused value is not stored
    // There is no "muda 4": OnChange follows only a value that passed the validation.
    EXPECT_EQ(S(Log.join(QStringLiteral(" | "))), "valida 3 | muda 3 | valida 4");
    // Without handlers the texts are the class's own.
    F->OnGetText = nullptr;
    F->OnSetText = nullptr;
    // Validation is still installed, and 2 is within its limit.
    F->SetEditText(QStringLiteral("2"));
    EXPECT_EQ(S(F->Text()), "2");
}

TEST_F(FieldsTest, WritesGoThroughTheDatasetState) {
    auto* F = Add<TIntegerField>(QStringLiteral("N"), ftInteger);
    DS->Open();
    // Adds the record and posts it, so the dataset is no longer inserting and the next write must
    // fail.
    DS->AppendRecord({1});
    EXPECT_EQ(F->AsInteger(), 1);
    EXPECT_EQ(S(Raised([&] { F->SetAsInteger(2); })),
              "EDatabaseError: Clientes: Conjunto de dados não está em modo de edição ou inserção");
    DS->Edit();
    // A read-only field refuses writes even while the dataset is editing.
    F->SetReadOnly(true);
    EXPECT_NE(S(Raised([&] { F->SetAsInteger(2); })), "none");
    EXPECT_FALSE(F->CanModify());
    F->SetReadOnly(false);
    EXPECT_TRUE(F->CanModify());
    F->SetAsInteger(2);
    // During an edit the field keeps both sides: OldValue is the 1 from the stored record,
    // NewValue the 2 still pending.
    EXPECT_EQ(F->OldValue(), QVariant(1));
    EXPECT_EQ(F->NewValue(), QVariant(2));
    EXPECT_EQ(F->Value(), QVariant(2));
    // Writing NewValue is another way of setting the field and leaves the dataset in the same
    // edit.
    F->SetNewValue(3);
    EXPECT_EQ(F->AsInteger(), 3);
    EXPECT_EQ(DS->State(), dsEdit);
    DS->Post();
    // Posting makes the pending value the stored one, so the old value moves on to 3.
    EXPECT_EQ(F->OldValue(), QVariant(3));
    DS->Edit();
    F->SetAsInteger(2);
    DS->Post();
    EXPECT_EQ(F->OldValue(), QVariant(2));
    // A new record has no stored version, so its old value is null.
    DS->Append();
    EXPECT_TRUE(rtl::VarIsNull(F->OldValue()));
    DS->Cancel();
    DS->Close();
    // Being owned by the dataset does not attach a field to it. Without SetDataSet there is no
    // record to read from.
    auto* Loose = new TIntegerField(DS.get());
    Loose->SetFieldName(QStringLiteral("SOLTO"));
    EXPECT_EQ(S(Raised([&] { (void)Loose->AsInteger(); })),
              "EDatabaseError: Campo 'SOLTO' não tem conjunto de dados");
}

TEST_F(FieldsTest, AssignCopiesTheValue) {
    auto* A = Add<TIntegerField>(QStringLiteral("A"), ftInteger);
    auto* B = Add<TFloatField>(QStringLiteral("B"), ftFloat);
    auto* C = Add<TStringField>(QStringLiteral("C"), ftString, 10);
    auto* D = Add<TFMTBCDField>(QStringLiteral("D"), ftFMTBcd, 2);
    Start();
    A->SetAsInteger(7);
    B->Assign(A);
    EXPECT_DOUBLE_EQ(B->AsFloat(), 7.0);
    C->Assign(B);
    EXPECT_EQ(S(C->AsString()), "7");
    // Goes through the text so that the digits are exact. The copies below then pass from decimal
    // to double and from decimal to string.
    D->SetAsString(QStringLiteral("12,34"));
    B->Assign(D);
    EXPECT_DOUBLE_EQ(B->AsFloat(), 12.34);
    C->Assign(D);
    EXPECT_EQ(S(C->AsString()), "12,34");
    A->Clear();
    // A null integer is copied as null and not as the text "0".
    C->Assign(A);
    EXPECT_TRUE(C->IsNull());
    C->SetAsString(QStringLiteral("x"));
    // Assigning nothing clears the target, here after it was given a text.
    C->Assign(nullptr);
    EXPECT_TRUE(C->IsNull());
}

// --- The field list --------------------------------------------------------------------------------

TEST_F(FieldsTest, FieldListFindsByNameAndRefusesDuplicates) {
    auto* Code = Add<TIntegerField>(QStringLiteral("Codigo"), ftInteger);
    auto* Name = Add<TStringField>(QStringLiteral("Nome"), ftString, 20);
    auto* City = Add<TStringField>(QStringLiteral("Cidade"), ftString, 20);
    TFields* List = DS->Fields();
    // Names are matched without regard to case.
    EXPECT_EQ(List->FieldByName(QStringLiteral("CODIGO")), Code);
    EXPECT_EQ(DS->FieldByName(QStringLiteral("nome")), Name);
    EXPECT_EQ(List->FindField(QStringLiteral("Preço")), nullptr);
    // FindField above answers a missing name with a null pointer, while FieldByName raises.
    EXPECT_EQ(S(Raised([&] { DS->FieldByName(QStringLiteral("Preço")); })),
              "EDatabaseError: Clientes: Campo 'Preço' não encontrado");
    // Three fields were added, so the last valid index is 2.
    EXPECT_EQ(S(Raised([&] { (void)List->Fields(3); })),
              "EDatabaseError: Clientes: Índice de campo fora dos limites");
    EXPECT_EQ(S(Raised([&] { City->SetFieldName(QStringLiteral("NOME")); })),
              "EDatabaseError: Clientes: Nome de campo duplicado 'NOME'");
    City->SetFieldName(QStringLiteral("CIDADE"));  // its own name in another case
    auto* Other = new TIntegerField(DS.get());
    // A field without a dataset has nothing to be compared with, so the name is accepted here and
    // refused only when the field is attached.
    Other->SetFieldName(QStringLiteral("codigo"));
    EXPECT_EQ(S(Raised([&] { Other->SetDataSet(DS.get()); })),
              "EDatabaseError: Clientes: Nome de campo duplicado 'codigo'");
    // The refused field must be left loose, with no half-made link to the dataset.
    EXPECT_EQ(Other->DataSet(), nullptr);
    delete Other;

    // Order: Index and SetIndex, clamped to the list.
    EXPECT_EQ(City->Index(), 2);
    // Moving a field to the front shifts the others back by one.
    City->SetIndex(0);
    TStringList Names;
    List->GetFieldNames(&Names);
    EXPECT_EQ(S(Names.Text()), "CIDADE\r\nCodigo\r\nNome\r\n");
    // The list has three entries, so 99 is taken as the last place, 2. The order is then CIDADE,
    // Nome, Codigo.
    Code->SetIndex(99);
    EXPECT_EQ(List->Fields(2), Code);
    EXPECT_EQ(List->IndexOf(Name), 1);

    // A field freed leaves the list, and closes its dataset as the platform does.
    DS->Open();
    // Without closing, the open dataset would go on with a column whose field is gone.
    delete Name;
    EXPECT_FALSE(DS->Active());
    EXPECT_EQ(List->Count(), 2);
    EXPECT_EQ(DS->FindField(QStringLiteral("Nome")), nullptr);
}

TEST_F(FieldsTest, FieldsMoveBetweenClosedDatasetsOnly) {
    auto* F = Add<TIntegerField>(QStringLiteral("N"), ftInteger);
    TFieldsTestDataSet Other;
    Other.SetName(QStringLiteral("Outro"));
    // One call both takes the field out of the old list and puts it into the new one.
    F->SetDataSet(&Other);
    EXPECT_EQ(F->DataSet(), &Other);
    EXPECT_EQ(DS->Fields()->Count(), 0);
    EXPECT_EQ(Other.FindField(QStringLiteral("n")), F);
    // The field has to go back before the end of the test: Other frees the fields attached to it
    // when it is destroyed.
    F->SetDataSet(DS.get());
    DS->Open();
    EXPECT_EQ(
        S(Raised([&] { F->SetDataSet(&Other); })),
        "EDatabaseError: Clientes: Não é possível executar esta operação em um conjunto de dados aberto");
    // A rename is refused as well, because the field was tied to its column by name when the
    // dataset was opened.
    EXPECT_EQ(
        S(Raised([&] { F->SetFieldName(QStringLiteral("M")); })),
        "EDatabaseError: Clientes: Não é possível executar esta operação em um conjunto de dados aberto");
    EXPECT_EQ(F->DataSet(), DS.get());
    DS->Close();
    // A dataset frees its fields, whoever owns them (the platform's DestroyFields).
    TComponent Form;
    {
        // The block ends the life of this dataset while Form is still there to be asked.
        TFieldsTestDataSet Short;
        auto* Stray = new TIntegerField(&Form);
        Stray->SetDataSet(&Short);
        EXPECT_EQ(Form.ComponentCount(), 1);
    }
    // The field was freed with the dataset it was attached to, and left the list of its owner,
    // which would otherwise free it again.
    EXPECT_EQ(Form.ComponentCount(), 0);
}

TEST_F(FieldsTest, ExtensionIsOwnedAndFreed) {
    bool First = false;
    bool Second = false;
    auto* F = new TIntegerField();
    F->SetExtension(new TProbe(&First));
    // Setting a new extension frees the one before, so the field holds one at most.
    F->SetExtension(new TProbe(&Second));
    EXPECT_TRUE(First);
    EXPECT_FALSE(Second);
    delete F;
    EXPECT_TRUE(Second);
    // An extension freed elsewhere leaves the slot empty.
    bool Third = false;
    TIntegerField G;
    auto* Ext = new TProbe(&Third);
    G.SetExtension(Ext);
    delete Ext;
    // The slot is told when its object goes. A pointer left there would be freed a second time by
    // the field's destructor.
    EXPECT_EQ(G.Extension(), nullptr);
}

// --- Object model ----------------------------------------------------------------------------------

TEST(FieldsObjectModel, PublishedPropertiesInThePlatformOrder) {
    QStringList Names;
    for (const TPropInfo* P : TIntegerField::StaticClass()->Properties()) {
        Names << P->Name;
    }
    // Inherited properties come first, then those of the integer class. The same order governs the
    // written text, where FieldName stands before Visible and DisplayFormat.
    EXPECT_EQ(
        S(Names.join(u',')),
        "Name,Tag,Alignment,CustomConstraint,ConstraintErrorMessage,DefaultExpression,DisplayLabel,"
        "DisplayWidth,"
        "FieldKind,FieldName,ImportedConstraint,Index,KeyFields,LookupCache,LookupDataSet,LookupKeyFields,"
        "LookupResultField,Origin,ProviderFlags,ReadOnly,Required,Visible,OnChange,OnGetText,OnSetText,"
        "OnValidate,DisplayFormat,EditFormat,MaxValue,MinValue");
    struct Case {
        TClass Class;
        const char* Prop;
        // Wide enough for numbers, enumeration values and booleans alike; the 1 for Currency is
        // True.
        Int64 Default;
    };
    const Case Defaults[] = {
        {TIntegerField::StaticClass(), "Alignment", taRightJustify},
        {TStringField::StaticClass(), "Alignment", taLeftJustify},
        {TStringField::StaticClass(), "Size", 20},
        {TFloatField::StaticClass(), "Precision", 15},
        {TSingleField::StaticClass(), "Precision", 7},
        {TCurrencyField::StaticClass(), "Currency", 1},
        {TBCDField::StaticClass(), "Size", 4},
        {TFMTBCDField::StaticClass(), "Size", 8},
        {TFMTBCDField::StaticClass(), "Precision", 15},
        {TBytesField::StaticClass(), "Size", 16},
    };
    for (const Case& C : Defaults) {
        const TPropInfo* P = C.Class->FindProperty(QString::fromLatin1(C.Prop));
        // Stops the test here, because the next lines use the pointer.
        ASSERT_NE(P, nullptr) << C.Class->ClassNameChars() << "." << C.Prop;
        EXPECT_TRUE(P->HasDefault) << C.Class->ClassNameChars() << "." << C.Prop;
        EXPECT_EQ(P->Default, C.Default) << C.Class->ClassNameChars() << "." << C.Prop;
        // A fresh field of the class holds its default.
        std::unique_ptr<TObject> Fresh(C.Class->CreateInstance());
        // The declared default and the value set by the constructor must agree. A property at its
        // default is left out of the written text, so on reading the constructor alone has to
        // supply it.
        EXPECT_TRUE(P->IsDefaultValue(Fresh.get())) << C.Class->ClassNameChars() << "." << C.Prop;
    }
}

TEST(FieldsObjectModel, StoredRules) {
    TIntegerField F;
    const TClass C = TIntegerField::StaticClass();
    const TPropInfo* Label = C->FindProperty(QStringLiteral("DisplayLabel"));
    const TPropInfo* Width = C->FindProperty(QStringLiteral("DisplayWidth"));
    const TPropInfo* Index = C->FindProperty(QStringLiteral("Index"));
    F.SetFieldName(QStringLiteral("CODIGO"));
    // The label falls back on the field name, so there is nothing to store until it is set to
    // something else.
    EXPECT_FALSE(Label->IsStored(&F));
    EXPECT_EQ(S(F.DisplayLabel()), "CODIGO");
    EXPECT_FALSE(Width->IsStored(&F));
    // Eleven characters is the length of -2147483648, the longest number of this class.
    EXPECT_EQ(F.DisplayWidth(), 11);
    EXPECT_FALSE(Index->IsStored(&F));
    F.SetDisplayLabel(QStringLiteral("Código"));
    F.SetDisplayWidth(6);
    EXPECT_TRUE(Label->IsStored(&F));
    EXPECT_TRUE(Width->IsStored(&F));
    F.SetDisplayLabel(QStringLiteral("CODIGO"));  // the field name itself is no label
    EXPECT_FALSE(Label->IsStored(&F));
}

TEST(FieldsObjectModel, PropertiesCopyThroughThePropertyInfos) {
    // Declared first and so destroyed last, after the two fields that refer to it.
    TFieldsTestDataSet Lookup;
    TIntegerField Source;
    Source.SetFieldName(QStringLiteral("CODIGO"));
    Source.SetDisplayLabel(QStringLiteral("Código"));
    Source.SetDisplayWidth(8);
    Source.SetAlignment(taCenter);
    Source.SetMinValue(1);
    Source.SetMaxValue(100);
    Source.SetDisplayFormat(QStringLiteral("000"));
    Source.SetReadOnly(true);
    Source.SetVisible(false);
    Source.SetRequired(true);
    Source.SetProviderFlags(TProviderFlags{pfInKey});
    Source.SetFieldKind(fkLookup);
    Source.SetLookupDataSet(&Lookup);
    Source.SetKeyFields(QStringLiteral("ID"));
    Source.OnChange = TFieldNotifyEvent([](TField*) {});

    TIntegerField Dest;
    for (const TPropInfo* P : TIntegerField::StaticClass()->Properties()) {
        // A property that can only be read has nothing to copy into.
        if (!P->Writable) {
            continue;
        }
        // Events and object references cannot travel as plain values, so each has its own pair of
        // calls. An object is copied as a pointer: both fields then refer to the same lookup
        // dataset.
        if (P->Kind == tkMethod) {
            P->SetMethod(&Dest, P->GetMethod(&Source));
        } else if (P->Kind == tkClass) {
            P->SetObject(&Dest, P->GetObject(&Source));
        } else {
            rtl::SetPropValue(&Dest, P, rtl::GetPropValue(&Source, P, false));
        }
    }
    EXPECT_EQ(S(Dest.FieldName()), "CODIGO");
    EXPECT_EQ(S(Dest.DisplayLabel()), "Código");
    EXPECT_EQ(Dest.DisplayWidth(), 8);
    EXPECT_EQ(Dest.Alignment(), taCenter);
    EXPECT_EQ(Dest.MinValue(), 1);
    EXPECT_EQ(Dest.MaxValue(), 100);
    EXPECT_EQ(S(Dest.DisplayFormat()), "000");
    EXPECT_TRUE(Dest.ReadOnly());
    EXPECT_FALSE(Dest.Visible());
    EXPECT_TRUE(Dest.Required());
    EXPECT_EQ(Dest.ProviderFlags(), TProviderFlags{pfInKey});
    EXPECT_EQ(Dest.FieldKind(), fkLookup);
    EXPECT_EQ(Dest.LookupDataSet(), &Lookup);
    EXPECT_EQ(S(Dest.KeyFields()), "ID");
    EXPECT_TRUE(Dest.OnChange.Assigned());
    Dest.SetLookupDataSet(nullptr);
    Source.SetLookupDataSet(nullptr);
}

TEST(FieldsObjectModel, PersistentFieldsRoundTripThroughText) {
    // The reader creates components from the class names in the text, so the field classes and the
    // two test classes must be registered first.
    rtl::RegisterFieldClasses();
    RegisterClasses({TFieldsTestDataSet::StaticClass(), TFieldsTestModule::StaticClass()});
    TFieldsTestModule Module;
    Module.SetName(QStringLiteral("Cadastro"));
    // The module owns the dataset and the fields, and frees them; the writer reaches them through
    // it.
    auto* DS = new TFieldsTestDataSet(&Module);
    DS->SetName(QStringLiteral("Clientes"));
    auto* Code = new TIntegerField(&Module);
    Code->SetName(QStringLiteral("ClientesCODIGO"));
    Code->SetFieldName(QStringLiteral("CODIGO"));
    Code->SetDisplayLabel(QStringLiteral("Código"));
    Code->SetDataSet(DS);
    auto* Name = new TStringField(&Module);
    Name->SetName(QStringLiteral("ClientesNOME"));
    Name->SetFieldName(QStringLiteral("NOME"));
    Name->SetSize(40);
    Name->SetRequired(true);
    Name->SetDataSet(DS);
    auto* Price = new TCurrencyField(&Module);
    Price->SetName(QStringLiteral("ClientesPRECO"));
    Price->SetFieldName(QStringLiteral("PRECO"));
    Price->SetDisplayFormat(QStringLiteral("#,##0.00"));
    Price->SetVisible(false);
    Price->SetDataSet(DS);
    // Moves the price in front of the two fields attached before it. No Index is written: the
    // order of the objects in the text carries it.
    Price->SetIndex(0);

    TBytesStream Out;
    rtl::WriteComponentText(Out, &Module);
    const QByteArray Text = Out.Bytes();
    // Values at their defaults are missing here, such as the label of NOME or the Currency flag of
    // PRECO. The ó of the label is written as its character code 243, which keeps the text plain
    // ASCII.
    EXPECT_TRUE(
        Text.contains("    object ClientesPRECO: TCurrencyField\r\n"
                      "      FieldName = 'PRECO'\r\n"
                      "      Visible = False\r\n"
                      "      DisplayFormat = '#,##0.00'\r\n"
                      "    end\r\n"
                      "    object ClientesCODIGO: TIntegerField\r\n"
                      "      DisplayLabel = 'C'#243'digo'\r\n"
                      "      FieldName = 'CODIGO'\r\n"
                      "    end\r\n"
                      "    object ClientesNOME: TStringField\r\n"
                      "      FieldName = 'NOME'\r\n"
                      "      Required = True\r\n"
                      "      Size = 40\r\n"
                      "    end\r\n"))
        << Text.toStdString();

    TFieldsTestModule Copy;
    TBytesStream In(Text);
    rtl::ReadComponentText(In, &Copy);
    auto* CopyDS = dynamic_cast<TFieldsTestDataSet*>(Copy.FindComponent(QStringLiteral("Clientes")));
    ASSERT_NE(CopyDS, nullptr);
    QStringList Names;
    for (TField* F : *CopyDS->Fields()) {
        Names << QString::fromLatin1(F->ClassName()) + u':' + F->FieldName();
        // The fields are attached to the dataset, but their owner is the module that was read, as
        // in the source.
        EXPECT_EQ(F->Owner(), &Copy);
    }
    // Shows that the classes, the names and the order set with SetIndex all came back.
    EXPECT_EQ(S(Names.join(u',')), "TCurrencyField:PRECO,TIntegerField:CODIGO,TStringField:NOME");
    EXPECT_EQ(S(CopyDS->FieldByName(QStringLiteral("codigo"))->DisplayLabel()), "Código");
    EXPECT_EQ(CopyDS->FieldByName(QStringLiteral("NOME"))->Size(), 40);
    EXPECT_TRUE(CopyDS->FieldByName(QStringLiteral("NOME"))->Required());
    const auto* CopyPrice = static_cast<const TCurrencyField*>(CopyDS->FieldByName(QStringLiteral("PRECO")));
    EXPECT_FALSE(CopyPrice->Visible());
    // This was not in the text, so it comes from the constructor of the class.
    EXPECT_TRUE(CopyPrice->IsCurrency());
    EXPECT_EQ(S(CopyPrice->DisplayFormat()), "#,##0.00");
}

TEST(FieldsObjectModel, LookupDataSetIsClearedWhenItGoes) {
    TIntegerField F;
    auto* Lookup = new TFieldsTestDataSet();
    F.SetLookupDataSet(Lookup);
    delete Lookup;
    // The field has to hear of the deletion, or it would keep a pointer to a freed dataset.
    EXPECT_EQ(F.LookupDataSet(), nullptr);
}

// --- Default field classes -------------------------------------------------------------------------

TEST_F(FieldsTest, DefaultFieldClassesPerType) {
    struct Case {
        TFieldType Type;
        TFieldClass Class;
    };
    // Several types share one class, for example six for TBlobField. The last three have no class,
    // and the answer for them is null.
    const Case Cases[] = {
        {ftString, TStringField::StaticClass()},
        {ftFixedChar, TStringField::StaticClass()},
        {ftWideString, TWideStringField::StaticClass()},
        {ftFixedWideChar, TWideStringField::StaticClass()},
        {ftGuid, TGuidField::StaticClass()},
        {ftSmallint, TSmallintField::StaticClass()},
        {ftInteger, TIntegerField::StaticClass()},
        {ftWord, TWordField::StaticClass()},
        {ftShortint, TShortintField::StaticClass()},
        {ftByte, TByteField::StaticClass()},
        {ftLongWord, TLongWordField::StaticClass()},
        {ftAutoInc, TAutoIncField::StaticClass()},
        {ftLargeint, TLargeintField::StaticClass()},
        {ftFloat, TFloatField::StaticClass()},
        {ftCurrency, TCurrencyField::StaticClass()},
        {ftSingle, TSingleField::StaticClass()},
        {ftExtended, TExtendedField::StaticClass()},
        {ftBCD, TBCDField::StaticClass()},
        {ftFMTBcd, TFMTBCDField::StaticClass()},
        {ftBoolean, TBooleanField::StaticClass()},
        {ftDate, TDateField::StaticClass()},
        {ftTime, TTimeField::StaticClass()},
        {ftDateTime, TDateTimeField::StaticClass()},
        {ftTimeStamp, TSQLTimeStampField::StaticClass()},
        {ftBytes, TBytesField::StaticClass()},
        {ftVarBytes, TVarBytesField::StaticClass()},
        {ftBlob, TBlobField::StaticClass()},
        {ftOraBlob, TBlobField::StaticClass()},
        {ftTypedBinary, TBlobField::StaticClass()},
        {ftParadoxOle, TBlobField::StaticClass()},
        {ftDBaseOle, TBlobField::StaticClass()},
        {ftGraphic, TGraphicField::StaticClass()},
        {ftMemo, TMemoField::StaticClass()},
        {ftFmtMemo, TMemoField::StaticClass()},
        {ftOraClob, TMemoField::StaticClass()},
        {ftWideMemo, TWideMemoField::StaticClass()},
        {ftVariant, TVariantField::StaticClass()},
        {ftInterface, TInterfaceField::StaticClass()},
        {ftADT, TADTField::StaticClass()},
        {ftArray, TArrayField::StaticClass()},
        {ftReference, TReferenceField::StaticClass()},
        {ftDataSet, TDataSetField::StaticClass()},
        {ftUnknown, nullptr},
        {ftCursor, nullptr},
        {ftIDispatch, nullptr},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(rtl::DefaultFieldClass(C.Type), C.Class) << S(rtl::FieldTypeName(C.Type));
        if (C.Class != nullptr) {
            // Each class reports the type it stands for (ftFixedChar through FixedChar).
            std::unique_ptr<TObject> Instance(C.Class->CreateInstance());
            const TFieldType Own = static_cast<TField*>(Instance.get())->DataType();
            // A shared class can report only one type by itself, so a difference is accepted for
            // the blob, memo and fixed-length types and for no others.
            const bool Shared = C.Type == ftFixedChar || C.Type == ftFixedWideChar ||
                                C.Class == TBlobField::StaticClass() || C.Class == TMemoField::StaticClass();
            EXPECT_TRUE(Own == C.Type || Shared) << S(rtl::FieldTypeName(C.Type));
        }
    }
    // Later layers install their own classes; datasets then create those.
    rtl::SetDefaultFieldClass(ftInteger, TTestIntegerField::StaticClass());
    EXPECT_EQ(rtl::DefaultFieldClass(ftInteger), TTestIntegerField::StaticClass());
    // TComponent is not a field class. It is refused, and the class installed before stays in
    // place.
    EXPECT_NE(S(Raised([] { rtl::SetDefaultFieldClass(ftInteger, TComponent::StaticClass()); })), "none");
    EXPECT_EQ(rtl::DefaultFieldClass(ftInteger), TTestIntegerField::StaticClass());
    // Only the definition is added, without a field, so the dataset has to create one from the
    // table on opening.
    DS->Defs.push_back({QStringLiteral("N"), ftInteger, 0});
    DS->Open();
    EXPECT_EQ(DS->FieldByName(QStringLiteral("N"))->ClassType(), TTestIntegerField::StaticClass());
    DS->Close();
    rtl::ResetDefaultFieldClasses();
    EXPECT_EQ(rtl::DefaultFieldClass(ftInteger), TIntegerField::StaticClass());
}

TEST(FieldsSizes, EachClassChecksItsSize) {
    struct Case {
        TFieldClass Class;
        Integer Size;
        bool Valid;
    };
    // Valid and refused sizes are paired at the limits: 32 and 33 for BCD, 38 and 39 for FMTBcd.
    // The 38 for the GUID field is the length of a GUID text with its hyphens and braces.
    const Case Cases[] = {
        {TIntegerField::StaticClass(), 0, true},  {TIntegerField::StaticClass(), 4, false},
        {TStringField::StaticClass(), 0, true},   {TStringField::StaticClass(), 8192, true},
        {TStringField::StaticClass(), -1, false}, {TGuidField::StaticClass(), 38, true},
        {TGuidField::StaticClass(), 20, false},   {TBCDField::StaticClass(), 32, true},
        {TBCDField::StaticClass(), 33, false},    {TFMTBCDField::StaticClass(), 38, true},
        {TFMTBCDField::StaticClass(), 39, false}, {TBlobField::StaticClass(), 1, true},
        {TBytesField::StaticClass(), 0, false},   {TMemoField::StaticClass(), 240, true},
    };
    for (const Case& C : Cases) {
        // A fresh field without a dataset, so a refusal can come only from the size and not from
        // an open dataset.
        std::unique_ptr<TObject> Instance(C.Class->CreateInstance());
        auto* F = static_cast<TField*>(Instance.get());
        const QString Got = Raised([&] { F->SetSize(C.Size); });
        // Compares in both directions: a valid size must raise nothing and an invalid one must
        // raise.
        EXPECT_EQ(Got == QLatin1String("none"), C.Valid)
            << C.Class->ClassNameChars() << " " << C.Size << ": " << S(Got);
    }
}

}  // namespace
