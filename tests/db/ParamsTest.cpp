/*
 * Exercises query parameters, single ones (TParam) and collections of them (TParams), from finding
 * markers in SQL text to writing them out and reading them back. Most tests walk a table of cases,
 * build a new parameter or collection for each row, and print the input or type name when a check
 * fails. Standalone parameters are built with a null collection, while a small component that
 * publishes a collection serves the tests on error messages and streaming. Three notions run
 * through the checks: the data type, the value, and the bound flag, which tells a parameter set to
 * Null from one never set. Expected texts use a decimal comma and day/month/year dates, so the
 * conversions depend on those format settings.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <QVariant>
#include <memory>

#include "platform/classes/Component.h"
#include "platform/classes/ObjectText.h"
#include "platform/classes/Stream.h"
#include "platform/classes/StringList.h"
#include "platform/db/Fields.h"
#include "platform/db/Params.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FmtBcd.h"
#include "platform/rtl/Variant.h"
#include "tests/db/VectorDataSet.h"
#include "tests/support/TestUtil.h"

namespace {

// Lists names in collection order, so comparing the result checks order and spelling as well as
// the set of names.
QStringList NamesOf(const TParams& Params) {
    QStringList names;
    for (int i = 0; i < Params.Count(); ++i) {
        names << Params.Items(i)->Name();
    }
    return names;
}

// A component publishing its parameters, as queries do.
class TPmQuery : public TComponent {
    TARNEX_CLASS(TPmQuery, TComponent)
public:
    // Passing this makes the component the owner of the collection; lookup errors then carry the
    // component's name as a prefix, as the UnknownNameRaisesWithTheOwnersName cases expect.
    explicit TPmQuery(TComponent* AOwner = nullptr) : TComponent(AOwner), FParams(this) {}
    // Hands out the address of a member: the collection lives and dies with the component, so
    // callers must not delete it.
    TParams* Params() { return &FParams; }

private:
    TParams FParams;
};

}  // namespace

// Publishes the collection under the name "Params", the name that heads the list in the streamed
// text. Without it the round trip would have no parameters to write or read.
TARNEX_IMPLEMENT_CLASS(TPmQuery) {
    P.Collection("Params", &TPmQuery::Params);
}

// --- ParseSQL -----------------------------------------------------------------------------------

TEST(Params_ParseSQL, ReplacesMarkersOutsideQuotesAndComments) {
    struct Case {
        const char* sql;
        const char* text;
        QStringList names;
    };
    // Each row gives the SQL, the text expected back and the names expected in order. In "select
    // :::A" the first two colons collapse to one literal colon and the remaining ":A" becomes a
    // marker, giving "select :?". Digits count as names, so an unquoted 10:30 turns into "10?"
    // with a parameter "30", while the quoted '10:30' is left alone.
    const Case cases[] = {
        {"select * from T where A = :A and B=:B", "select * from T where A = ? and B=?", {"A", "B"}},
        {"where A=:B", "where A=?", {"B"}},
        {"select ':X', \":Y\" from T where Z = :Z", "select ':X', \":Y\" from T where Z = ?", {"Z"}},
        {"where N = 'it''s :no' and M = :M", "where N = 'it''s :no' and M = ?", {"M"}},
        {"select 1 -- :skip it\nfrom T where A = :A", "select 1 -- :skip it\nfrom T where A = ?", {"A"}},
        {"select 1 -- :skip", "select 1 -- :skip", {}},
        {"select /* :skip\n :also */ :A", "select /* :skip\n :also */ ?", {"A"}},
        {"select :A /* :B", "select ? /* :B", {"A"}},  // unterminated comment
        {"select 'open :A", "select 'open :A", {}},    // unterminated quote
        {"a - :B / :C", "a - ? / ?", {"B", "C"}},      // '-' and '/' alone start no comment
        // "::" is an escaped colon
        {"select x::int, 'a::b' from T where y = :Y", "select x:int, 'a::b' from T where y = ?", {"Y"}},
        {"select :::A", "select :?", {"A"}},
        // quoted names
        {"where A = :\"my name\" and B = :\"C\u00f3digo\"",
         "where A = ? and B = ?",
         {"my name", "C\u00f3digo"}},
        {"select :\"\" x", "select :\"\" x", {}},
        {"select :\"open", "select :\"open", {}},
        // one parameter per name, case ignored, first spelling kept
        {":A, :a, :B, :A", "?, ?, ?, ?", {"A", "B"}},
        // digits, '_' and accented letters
        {"values (:P1, :1, :DESCRI\u00c7\u00c3O, :_x)",
         "values (?, ?, ?, ?)",
         {"P1", "1", "DESCRI\u00c7\u00c3O", "_x"}},
        {"where A = :A.B and C = :C+1", "where A = ?.B and C = ?+1", {"A", "C"}},
        // a colon before no name stays
        {"select :", "select :", {}},
        {"select : x, :(1), :-", "select : x, :(1), :-", {}},
        {"where H = '10:30' and T = 10:30", "where H = '10:30' and T = 10?", {"30"}},
    };
    for (const auto& c : cases) {
        TParams params;
        // The literals hold accented letters as UTF-8, so they are decoded explicitly before
        // parsing and comparing.
        const QString sql = QString::fromUtf8(c.sql);
        EXPECT_EQ(params.ParseSQL(sql, true), QString::fromUtf8(c.text)) << c.sql;
        EXPECT_EQ(NamesOf(params), c.names) << c.sql;
        // The second pass uses an empty collection and false: the rewritten text must be the same,
        // but no parameter may be created.
        TParams unchanged;
        EXPECT_EQ(unchanged.ParseSQL(sql, false), QString::fromUtf8(c.text)) << c.sql;
        EXPECT_EQ(unchanged.Count(), 0) << c.sql;
    }
}

TEST(Params_ParseSQL, CreatesInputParamsOfUnknownTypeOnlyForNewNames) {
    TParams params;
    // An existing parameter with a type, direction and value that parsing must not reset. The SQL
    // spells it ":id", so the match also has to ignore case.
    TParam* kept = params.CreateParam(ftInteger, "ID", ptOutput);
    kept->SetAsInteger(7);
    params.ParseSQL("update T set N = :NOME where ID = :id", true);
    // NOME comes first in the SQL yet second here: existing parameters keep their place and new
    // ones are appended.
    ASSERT_EQ(NamesOf(params), QStringList({"ID", "NOME"}));
    EXPECT_EQ(params.Items(0), kept);
    EXPECT_EQ(kept->AsInteger(), 7);
    const TParam* created = params.Items(1);
    EXPECT_EQ(created->DataType(), ftUnknown);
    EXPECT_EQ(created->ParamType(), ptInput);
    EXPECT_FALSE(created->Bound());
    EXPECT_TRUE(created->IsNull());
}

// --- Values and types ---------------------------------------------------------------------------

TEST(Params_Values, SettingAValueTakesItsTypeWhileUnknown) {
    struct Case {
        QVariant value;
        TFieldType type;
        bool bound;
    };
    // The type follows from what the variant holds: an int gives ftInteger, a qlonglong
    // ftLargeint, a short ftSmallint. A Currency variant maps to ftBCD here, although
    // SetAsCurrency sets ftCurrency. Null and Unassigned both leave the type unknown and differ
    // only in the bound flag.
    const Case cases[] = {
        {QVariant(42), ftInteger, true},
        {QVariant::fromValue(qlonglong(1) << 40), ftLargeint, true},
        {QVariant::fromValue(short(3)), ftSmallint, true},
        {QVariant(2.5), ftFloat, true},
        {rtl::VarFromCurrency(Currency(1.5)), ftBCD, true},
        {QVariant::fromValue(rtl::StrToBcd("1,5")), ftFMTBcd, true},
        {QVariant(true), ftBoolean, true},
        {rtl::VarFromDateTime(TDateTime(45000.5)), ftDateTime, true},
        {QVariant(QStringLiteral("texto")), ftWideString, true},
        {QVariant(QByteArray("\x01\x02", 2)), ftBlob, true},
        {rtl::Null(), ftUnknown, true},  // Null binds
        {rtl::Unassigned(), ftUnknown, false},
    };
    for (const auto& c : cases) {
        TParam param(nullptr);
        param.SetValue(c.value);
        EXPECT_EQ(param.DataType(), c.type) << rtl::FieldTypeName(c.type).toStdString();
        EXPECT_EQ(param.Bound(), c.bound) << rtl::FieldTypeName(c.type).toStdString();
        EXPECT_EQ(param.Value(), c.value) << rtl::FieldTypeName(c.type).toStdString();
    }
    TParam typed(nullptr);
    // Once a type is known, SetValue leaves it alone: the integer 5 is stored under ftString and
    // reads as "5".
    typed.SetDataType(ftString);
    typed.SetValue(5);
    EXPECT_EQ(typed.DataType(), ftString);
    EXPECT_EQ(typed.AsString(), "5");
    // Assigning Unassigned takes the binding away again, unlike Null, which counts as a value.
    typed.SetValue(rtl::Unassigned());
    EXPECT_FALSE(typed.Bound());
}

TEST(Params_Values, TypedSettersSetTheirTypeAndGettersConvert) {
    // The lambdas below capture this one parameter by reference, so it has to be declared before
    // the table and outlive it.
    TParam p(nullptr);
    struct Case {
        std::function<void()> set;
        TFieldType type;
        QString asString;
    };
    // Raw currency counts ten-thousandths, so 12345 reads as 1,2345 and -5000 as -0,5. The ANSI
    // byte E7 decodes to the same letter as the wide string above it. SetAsTime keeps the date
    // part: 0.75 of a day added to 29/02/2024 reads as 18:00:00 on that date.
    const Case cases[] = {
        {[&] { p.SetAsInteger(42); }, ftInteger, "42"},
        {[&] { p.SetAsSmallInt(-3); }, ftSmallint, "-3"},
        {[&] { p.SetAsWord(65535); }, ftWord, "65535"},
        {[&] { p.SetAsLargeInt(Int64(1) << 40); }, ftLargeint, "1099511627776"},
        {[&] { p.SetAsFloat(2.5); }, ftFloat, "2,5"},
        {[&] { p.SetAsCurrency(Currency::FromRaw(12345)); }, ftCurrency, "1,2345"},
        {[&] { p.SetAsBCD(Currency::FromRaw(-5000)); }, ftBCD, "-0,5"},
        {[&] { p.SetAsFMTBCD(rtl::StrToBcd("12345678901234567890,123")); }, ftFMTBcd,
         "12345678901234567890,123"},
        {[&] { p.SetAsBoolean(true); }, ftBoolean, "True"},
        {[&] { p.SetAsString("abc"); }, ftString, "abc"},
        {[&] { p.SetAsWideString("\u00e7"); }, ftWideString, "\u00e7"},
        {[&] { p.SetAsAnsiString(QByteArray("\xe7")); }, ftString, "\u00e7"},
        {[&] { p.SetAsMemo("linha"); }, ftMemo, "linha"},
        {[&] { p.SetAsDate(rtl::EncodeDate(2024, 2, 29)); }, ftDate, "29/02/2024"},
        {[&] { p.SetAsTime(rtl::EncodeDate(2024, 2, 29) + 0.75); }, ftTime, "29/02/2024 18:00:00"},
        {[&] { p.SetAsDateTime(rtl::EncodeDate(2024, 2, 29) + 0.5); }, ftDateTime, "29/02/2024 12:00:00"},
        {[&] { p.SetAsBlob(QByteArray("ab")); }, ftBlob, "ab"},
        {[&] { p.SetAsBytes(QByteArray("cd")); }, ftVarBytes, "cd"},
    };
    for (const auto& c : cases) {
        // Back to unknown before each setter, because some setters keep certain earlier types;
        // SetAsString, for one, would leave ftWideString in place.
        p.SetDataType(ftUnknown);
        c.set();
        const std::string name = rtl::FieldTypeName(c.type).toStdString();
        EXPECT_EQ(p.DataType(), c.type) << name;
        EXPECT_EQ(p.AsString(), c.asString) << name;
        EXPECT_EQ(p.Text(), c.asString) << name;
        EXPECT_TRUE(p.Bound()) << name;
    }

    p.SetAsFloat(2.5);
    EXPECT_EQ(p.AsInteger(), 2);  // ties to even, as Variants convert
    EXPECT_EQ(p.AsCurrency(), Currency(2.5));
    EXPECT_EQ(p.AsFMTBCD(), rtl::StrToBcd("2,5"));
    // The double nearest 0.1 is not exactly 0.1; the BCD must show the short decimal form and not
    // the binary remainder.
    p.SetAsFloat(0.1);
    EXPECT_EQ(rtl::BcdToStr(p.AsFMTBCD()), "0,1");
    // True converts to -1, the Variant convention, not to 1.
    p.SetAsBoolean(true);
    EXPECT_EQ(p.AsInteger(), -1);
    p.SetAsString("12,5");
    EXPECT_DOUBLE_EQ(p.AsFloat(), 12.5);
    // BCD values compare by number, so the trailing zero in "12,50" makes no difference.
    EXPECT_EQ(p.AsFMTBCD(), rtl::StrToBcd("12,50"));
    // The ANSI form is Windows-1252, one byte per character here: E7 for the letter and 80 for the
    // euro sign. UTF-8 would give five bytes.
    p.SetAsWideString("\u00e7\u20ac");
    EXPECT_EQ(p.AsAnsiString(), QByteArray("\xe7\x80"));
    EXPECT_EQ(p.AsBlob(), QByteArray("\xe7\x80"));
    p.SetAsAnsiString(QByteArray("\xe7"));
    EXPECT_EQ(p.AsAnsiString(), QByteArray("\xe7"));
    // An ANSI value is stored as the raw bytes and decoded only when read as text.
    EXPECT_EQ(p.Value().typeId(), QMetaType::QByteArray);

    const TBcd big = rtl::StrToBcd("12345678901234567890,5");
    p.SetAsFMTBCD(big);
    EXPECT_EQ(p.AsFMTBCD(), big);
    EXPECT_DOUBLE_EQ(p.AsFloat(), 12345678901234567890.5);
    // Currency is a 64-bit count of ten-thousandths and ends near 922 trillion, so a twenty-digit
    // integer part must raise rather than wrap or be cut.
    EXPECT_THROW(p.AsCurrency(), EBcdOverflowException);
    p.SetAsFMTBCD(rtl::StrToBcd("9007199254740993"));  // beyond double's exact integers
    // The number is 2^53 + 1. A conversion passing through double would end in 992 instead of 993.
    EXPECT_EQ(p.AsLargeInt(), 9007199254740993LL);
    EXPECT_TRUE(p.AsBoolean());
    p.SetAsCurrency(Currency::FromRaw(12345));
    EXPECT_EQ(rtl::BcdToStr(p.AsFMTBCD()), "1,2345");
    EXPECT_EQ(p.AsBCD(), Currency::FromRaw(12345));
    p.SetAsInteger(3);
    EXPECT_EQ(p.AsFMTBCD(), rtl::StrToBcd("3"));
}

TEST(Params_Values, StringSettersKeepFixedAndWideTypes) {
    struct Case {
        TFieldType before;
        TFieldType afterString, afterWide, afterAnsi;
    };
    // SetAsString keeps the fixed and wide types and turns the others here into ftString.
    // SetAsWideString keeps only ftFixedWideChar besides ftWideString itself, and SetAsAnsiString
    // keeps only ftFixedChar, so both wide types fall back to ftString.
    const Case cases[] = {
        {ftUnknown, ftString, ftWideString, ftString},
        {ftInteger, ftString, ftWideString, ftString},
        {ftFixedChar, ftFixedChar, ftWideString, ftFixedChar},
        {ftWideString, ftWideString, ftWideString, ftString},
        {ftFixedWideChar, ftFixedWideChar, ftFixedWideChar, ftString},
    };
    for (const auto& c : cases) {
        const std::string name = rtl::FieldTypeName(c.before).toStdString();
        TParam p(nullptr);
        p.SetDataType(c.before);
        p.SetAsString("a");
        EXPECT_EQ(p.DataType(), c.afterString) << name;
        // The type is set again before each setter, since the one before may have changed it.
        p.SetDataType(c.before);
        p.SetAsWideString("a");
        EXPECT_EQ(p.DataType(), c.afterWide) << name;
        p.SetDataType(c.before);
        p.SetAsAnsiString("a");
        EXPECT_EQ(p.DataType(), c.afterAnsi) << name;
    }
    TParam bytes(nullptr);
    // From an unknown type SetAsBytes gives ftVarBytes; a parameter already declared ftBytes stays
    // ftBytes.
    bytes.SetDataType(ftBytes);
    bytes.SetAsBytes("x");
    EXPECT_EQ(bytes.DataType(), ftBytes);
}

TEST(Params_Values, NullAndUnassignedReadAsEmpty) {
    // Never set, so it holds Unassigned and is not bound. Clear, below, stores Null instead, keeps
    // the type and leaves the parameter bound.
    TParam fresh(nullptr);
    EXPECT_TRUE(rtl::VarIsEmpty(fresh.Value()));
    EXPECT_FALSE(fresh.Bound());
    TParam cleared(nullptr);
    cleared.SetAsInteger(5);
    cleared.Clear();
    EXPECT_TRUE(rtl::VarIsNull(cleared.Value()));
    EXPECT_EQ(cleared.DataType(), ftInteger);
    EXPECT_TRUE(cleared.Bound());
    // The typed getters must not tell the two states apart: both read as zero, false or empty.
    // Only Value and Bound show the difference.
    for (const TParam* p : {&fresh, &cleared}) {
        EXPECT_TRUE(p->IsNull());
        EXPECT_EQ(p->AsString(), "");
        EXPECT_EQ(p->AsInteger(), 0);
        EXPECT_EQ(p->AsLargeInt(), 0);
        EXPECT_EQ(p->AsFloat(), 0.0);
        EXPECT_EQ(p->AsCurrency(), Currency());
        EXPECT_TRUE(rtl::BcdIsZero(p->AsFMTBCD()));
        EXPECT_FALSE(p->AsBoolean());
        EXPECT_EQ(p->AsDateTime().Value, 0.0);
        EXPECT_TRUE(p->AsBlob().isEmpty());
    }
}

TEST(Params_Values, TextKeepsTheTypeAndConvertsOnRead) {
    TParam p(nullptr);
    p.SetDataType(ftInteger);
    // Stores text under the declared type; the conversion to a number happens in AsInteger. With
    // no type declared, the text makes it ftWideString, and reading a non-number as an integer
    // raises.
    p.SetText("12");
    EXPECT_EQ(p.DataType(), ftInteger);
    EXPECT_EQ(p.AsInteger(), 12);
    TParam untyped(nullptr);
    untyped.SetText("x");
    EXPECT_EQ(untyped.DataType(), ftWideString);
    EXPECT_THROW(untyped.AsInteger(), EVariantTypeCastError);
}

// --- Assign -------------------------------------------------------------------------------------

TEST(Params_Assign, CopiesEverythingAndParamTypeOnlyWhenUnknown) {
    TParam source(nullptr);
    source.SetName("VALOR");
    source.SetAsBCD(Currency(12.5));
    source.SetParamType(ptInputOutput);
    source.SetSize(8);
    source.SetPrecision(15);
    source.SetNumericScale(2);

    TParam fresh(nullptr);
    fresh.Assign(&source);
    EXPECT_TRUE(fresh.IsEqual(&source));
    // Size, precision and scale are checked one by one, so the test does not rely on IsEqual
    // covering them.
    EXPECT_EQ(fresh.Size(), 8);
    EXPECT_EQ(fresh.Precision(), 15);
    EXPECT_EQ(fresh.NumericScale(), 2);
    EXPECT_EQ(fresh.DataType(), ftBCD);

    TParam output(nullptr);
    // A direction already known survives Assign; the new parameter above had none and took
    // ptInputOutput from the source.
    output.SetParamType(ptOutput);
    output.Assign(&source);
    EXPECT_EQ(output.ParamType(), ptOutput);

    TParam null(nullptr);
    null.SetDataType(ftString);
    // Null with a type: Assign has to carry over both, replacing the target's ftInteger and its
    // value 1.
    null.SetValue(rtl::Null());
    TParam target(nullptr);
    target.SetAsInteger(1);
    target.Assign(&null);
    EXPECT_TRUE(rtl::VarIsNull(target.Value()));
    EXPECT_EQ(target.DataType(), ftString);

    TParam unbound(nullptr);
    unbound.SetDataType(ftInteger);
    // The target was bound to Null until now, so this shows that the unbound state is copied too.
    target.Assign(&unbound);
    EXPECT_FALSE(target.Bound());
    EXPECT_TRUE(target.IsNull());

    TStringList lines;
    lines.Add("um");
    lines.Add("dois");
    // A string list is accepted as a source and becomes one memo text, equal to the list's own
    // Text.
    target.Assign(&lines);
    EXPECT_EQ(target.DataType(), ftMemo);
    EXPECT_EQ(target.AsMemo(), lines.Text());

    TComponent other;
    // A source of an unsupported class raises instead of leaving the target silently unchanged.
    EXPECT_THROW(target.Assign(&other), EConvertError);
}

TEST(Params_Assign, IsEqualComparesValueTypeNameAndState) {
    TParam a(nullptr);
    a.SetName("A");
    a.SetAsInteger(1);
    TParam b(nullptr);
    // Starts from an equal pair. Each step below changes one aspect and puts the previous one
    // back, so a failed check points at a single property.
    b.Assign(&a);
    EXPECT_TRUE(a.IsEqual(&b));
    b.SetName("a");
    EXPECT_FALSE(a.IsEqual(&b));  // names compare exactly here
    b.SetName("A");
    b.SetAsInteger(2);
    EXPECT_FALSE(a.IsEqual(&b));
    // The data type stays ftInteger because it is already known; only the variant inside changes
    // from int to a 64-bit integer holding the same number.
    b.SetValue(QVariant::fromValue(qlonglong(1)));
    EXPECT_FALSE(a.IsEqual(&b));  // another value type
    b.SetAsInteger(1);
    b.SetParamType(ptOutput);
    EXPECT_FALSE(a.IsEqual(&b));
    // Restores the direction a never had set, leaving the bound flag as the one difference.
    b.SetParamType(ptUnknown);
    b.SetBound(false);
    EXPECT_FALSE(a.IsEqual(&b));

    TParam x(nullptr), y(nullptr);
    x.SetAsFMTBCD(rtl::StrToBcd("1,50"));
    y.SetAsFMTBCD(rtl::StrToBcd("1,5"));
    EXPECT_TRUE(x.IsEqual(&y));
    x.Clear();
    y.Clear();
    EXPECT_TRUE(x.IsEqual(&y));
}

TEST(Params_Assign, AssignValuesCopiesIntoParamsOfTheSameName) {
    TParams target;
    target.CreateParam(ftUnknown, "CODIGO", ptInput);
    target.CreateParam(ftString, "NOME", ptInput)->SetAsString("antes");
    TParams source;
    source.CreateParam(ftUnknown, "codigo", ptOutput)->SetAsInteger(10);
    source.CreateParam(ftUnknown, "OUTRO", ptInput)->SetAsInteger(20);

    // Names match without regard to case, so "codigo" fills CODIGO. OUTRO has no partner and is
    // not added, and NOME, absent from the source, keeps its value.
    target.AssignValues(&source);
    ASSERT_EQ(target.Count(), 2);
    const TParam* codigo = target.Items(0);
    EXPECT_EQ(codigo->AsInteger(), 10);
    EXPECT_EQ(codigo->DataType(), ftInteger);
    EXPECT_EQ(codigo->Name(), "codigo");      // Assign takes the source's name
    EXPECT_EQ(codigo->ParamType(), ptInput);  // and keeps a known direction
    EXPECT_EQ(target.Items(1)->AsString(), "antes");

    TParams copy;
    copy.Assign(&source);
    EXPECT_TRUE(copy.IsEqual(&source));
    EXPECT_FALSE(copy.IsEqual(&target));
    // One value going from 20 to 21 is enough to make the collections unequal.
    copy.Items(1)->SetAsInteger(21);
    EXPECT_FALSE(copy.IsEqual(&source));
}

TEST(Params_Assign, FieldsGiveNameTypeAndValue) {
    TVectorDataSet data;
    data.FieldDefs()->Add("ID", ftInteger);
    data.FieldDefs()->Add("NOME", ftString, 20);
    data.FieldDefs()->Add("OBS", ftMemo, 300);
    data.FieldDefs()->Add("NOTA", ftMemo, 10);
    data.Open();
    // Values follow the order of the field definitions: ID, NOME, OBS, NOTA.
    data.AppendRecord({5, QStringLiteral("Ana"), QStringLiteral("texto"), rtl::Null()});
    struct Case {
        const char* field;
        TFieldType type;
        QVariant value;
    };
    // The declared size decides the memo case, not the content: OBS is declared with 300 and
    // becomes ftString although it holds five characters, while NOTA with 10 stays ftMemo.
    const Case cases[] = {
        {"ID", ftInteger, 5},
        {"NOME", ftString, QStringLiteral("Ana")},
        {"OBS", ftString, QStringLiteral("texto")},  // a memo over 255 characters binds as a string
        {"NOTA", ftMemo, rtl::Null()},
    };
    for (const auto& c : cases) {
        TParam p(nullptr);
        // A wrong type set beforehand, to show that assigning a field replaces a known type,
        // unlike SetValue.
        p.SetDataType(ftFloat);
        p.Assign(data.FieldByName(c.field));
        EXPECT_EQ(p.Name(), c.field);
        EXPECT_EQ(p.DataType(), c.type) << c.field;
        EXPECT_EQ(p.Value(), c.value) << c.field;
        EXPECT_TRUE(p.Bound()) << c.field;
    }
    TParam p(nullptr);
    p.SetName("X");
    // Takes the type from the field but the value from the argument: 9, not the 5 stored in the
    // record. The parameter's own name stays.
    p.AssignFieldValue(data.FieldByName("ID"), 9);
    EXPECT_EQ(p.Name(), "X");
    EXPECT_EQ(p.DataType(), ftInteger);
    EXPECT_EQ(p.AsInteger(), 9);

    data.Edit();
    // The reverse direction, parameter to field: the integer 9 is converted for the string field.
    data.FieldByName("NOME")->Assign(&p);
    EXPECT_EQ(data.FieldByName("NOME")->AsString(), "9");
}

// --- TParams ------------------------------------------------------------------------------------

TEST(Params_Collection, FindsByNameIgnoringCase) {
    TParams params;
    // The accented letters check that ignoring case goes beyond ASCII.
    TParam* descricao = params.CreateParam(ftString, "DESCRI\u00c7\u00c3O", ptInput);
    TParam* id = params.CreateParam(ftInteger, "ID", ptInput);
    EXPECT_EQ(params.FindParam("descri\u00e7\u00e3o"), descricao);
    EXPECT_EQ(params.FindParam("Id"), id);
    EXPECT_EQ(params.FindParam("IDX"), nullptr);
    EXPECT_EQ(params.ParamByName("id"), id);
    EXPECT_EQ(params[1], id);
    EXPECT_EQ(descricao->Params(), &params);
    EXPECT_EQ(id->DisplayName(), "ID");
    // Without a name the class name is shown instead.
    EXPECT_EQ(TParam(nullptr).DisplayName(), "TParam");
}

TEST(Params_Collection, UnknownNameRaisesWithTheOwnersName) {
    struct Case {
        const char* ownerName;
        bool hasOwner;
        const char* message;
    };
    // The prefix needs an owner that has a name; an unnamed owner gives the same message as none
    // at all.
    const Case cases[] = {
        {"", false, "Parâmetro 'X' não encontrado"},
        {"", true, "Parâmetro 'X' não encontrado"},
        {"Consulta", true, "Consulta: Parâmetro 'X' não encontrado"},
    };
    for (const auto& c : cases) {
        TPmQuery query;
        query.SetName(QString::fromUtf8(c.ownerName));
        TParams loose;
        TParams& params = c.hasOwner ? *query.Params() : loose;
        // Y exists, so the list "Y;X" below must fail on its second name.
        params.CreateParam(ftInteger, "Y", ptInput);
        try {
            params.ParamByName("X");
            // Reached only when no exception was raised; without it a missing error would pass
            // unnoticed.
            ADD_FAILURE() << c.message;
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.message));
        }
        std::vector<TParam*> list;
        EXPECT_THROW(params.GetParamList(list, "Y;X"), EDatabaseError) << c.message;
        EXPECT_THROW(params.ParamValues("X"), EDatabaseError) << c.message;
    }
}

TEST(Params_Collection, ParamValuesReadAndWriteOneOrSeveral) {
    TParams params;
    TParam* a = params.CreateParam(ftInteger, "A", ptInput);
    TParam* b = params.CreateParam(ftString, "B", ptInput);
    TParam* c = params.CreateParam(ftUnknown, "C", ptInput);
    params.SetParamValues("a", 1);
    // Names are separated by semicolons and trimmed, and the array elements go to them in order:
    // "x" to B, 2.5 to C. C had no type and takes ftFloat from its value.
    params.SetParamValues(" B ; c", rtl::VarArrayOf({QStringLiteral("x"), 2.5}));
    EXPECT_EQ(a->AsInteger(), 1);
    EXPECT_EQ(b->AsString(), "x");
    EXPECT_EQ(c->AsFloat(), 2.5);
    EXPECT_EQ(c->DataType(), ftFloat);
    EXPECT_EQ(params.ParamValues("A"), QVariant(1));
    EXPECT_EQ(params.ParamValues("C;A").toList(), QVariantList({2.5, 1}));
    // A semicolon makes the result a list even with a single name, and a trailing one adds no
    // empty entry.
    EXPECT_EQ(params.ParamValues("B;").toList(), QVariantList({QStringLiteral("x")}));

    std::vector<TParam*> list;
    params.GetParamList(list, "C; a ;B");
    // The result follows the order of the names asked for, not that of the collection.
    EXPECT_EQ(list, (std::vector<TParam*>{c, a, b}));
    EXPECT_THROW(params.GetParamList(list, "A;;B"), EDatabaseError);  // an empty name
    // Several names need an array of values; a single number is refused.
    EXPECT_THROW(params.SetParamValues("A;B", 5), EVariantError);
}

TEST(Params_Collection, ParamsMoveBetweenCollections) {
    TParams first;
    TParams second;
    TParam* p = first.CreateParam(ftInteger, "P", ptInput);
    // Adding to a second collection takes the parameter out of the first, so it is never listed in
    // both.
    second.AddParam(p);
    EXPECT_EQ(first.Count(), 0);
    EXPECT_EQ(second.Items(0), p);
    first.RemoveParam(p);  // not first's: stays
    EXPECT_EQ(second.Count(), 1);
    second.RemoveParam(p);
    EXPECT_EQ(second.Count(), 0);
    EXPECT_EQ(p->Collection(), nullptr);
    // RemoveParam only detaches; the caller then owns the parameter and must delete it.
    delete p;
    TParam* added = second.AddParameter();
    EXPECT_EQ(added->ParamType(), ptUnknown);
    // The constructor itself joins the collection. Locals are destroyed in reverse order, so keep
    // this declared after second: it then goes before the collection that lists it.
    TParam direct(&second, ptResult);
    EXPECT_EQ(direct.ParamType(), ptResult);
    EXPECT_EQ(second.Count(), 2);
}

// --- Streaming ----------------------------------------------------------------------------------

TEST(Params_Streaming, PublishedPropertiesRoundTripThroughText) {
    TPmQuery query;
    query.SetName("Consulta");
    TParams& params = *query.Params();
    params.CreateParam(ftInteger, "ID", ptInput)->SetAsInteger(7);
    // Gets a type and a size but no value, so its streamed item must have no Value line.
    TParam* nome = params.CreateParam(ftString, "NOME", ptInput);
    nome->SetSize(40);
    params.CreateParam(ftBCD, "VALOR", ptOutput)->SetPrecision(15);
    params.Items(2)->SetNumericScale(2);

    TBytesStream out;
    rtl::WriteComponentText(out, &query);
    const QByteArray text = out.Bytes();
    // Compared byte for byte, so line ends, indentation and property order all matter. Properties
    // not set are left out: ID shows no Size, and NOME and VALOR show no Value.
    EXPECT_EQ(text, QByteArray("object Consulta: TPmQuery\r\n"
                               "  Params = <\r\n"
                               "    item\r\n"
                               "      DataType = ftInteger\r\n"
                               "      Name = 'ID'\r\n"
                               "      ParamType = ptInput\r\n"
                               "      Value = 7\r\n"
                               "    end\r\n"
                               "    item\r\n"
                               "      DataType = ftString\r\n"
                               "      Name = 'NOME'\r\n"
                               "      ParamType = ptInput\r\n"
                               "      Size = 40\r\n"
                               "    end\r\n"
                               "    item\r\n"
                               "      DataType = ftBCD\r\n"
                               "      Precision = 15\r\n"
                               "      NumericScale = 2\r\n"
                               "      Name = 'VALOR'\r\n"
                               "      ParamType = ptOutput\r\n"
                               "    end>\r\n"
                               "end\r\n"));

    TPmQuery copy;
    TBytesStream in(text);
    rtl::ReadComponentText(in, &copy);
    // Reading the text into a new component must give back equal parameters, including the unbound
    // ones. Size and scale are checked separately below.
    EXPECT_TRUE(copy.Params()->IsEqual(&params));
    EXPECT_EQ(copy.Params()->Items(1)->Size(), 40);
    EXPECT_EQ(copy.Params()->Items(2)->NumericScale(), 2);
    // Reading an enumerated property by name yields its identifier as text, the same spelling the
    // stream uses.
    EXPECT_EQ(rtl::GetPropValue(params.Items(0), "DataType"), QVariant(QStringLiteral("ftInteger")));
}
