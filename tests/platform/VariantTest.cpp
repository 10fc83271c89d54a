/*
 * Pins down how the Variant functions behave on top of QVariant: type codes, Null against
 * Unassigned, conversions, arrays, arithmetic, comparison, BCD numbers and direct access to the
 * stored value. Many tests are tables: a loop feeds the rows to a function and checks type, text
 * or value, with Show or a label naming the row that failed. Failing calls are wrapped in lambdas
 * and often go through ExpectRaises, which matches the class through an IsA check and, when given,
 * the message. The suites built on the Variant fixture reset the process-wide format settings
 * around each test, because expected texts depend on the decimal comma and on day/month/year
 * dates. The BCD and Peek tests run without that fixture and take the settings as they stand.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QJsonValue>
#include <QObject>
#include <QTime>
#include <QVariantMap>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FmtBcd.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Variant.h"

using namespace rtl;

namespace {
// Turns Qt text into UTF-8, which gtest can print and compare. Expected literals such as "ação"
// match only while the source is compiled as UTF-8 too.
std::string S(const QString& Text) {
    return Text.toStdString();
}

// Type and text of a value, for failure messages.
std::string Show(const QVariant& V) {
    // Starts empty and is filled inside the try, because VarToStr raises for arrays and unknown
    // types. Labels are built from such values as well, so an exception escaping from here would
    // end a test that has nothing wrong. An Integer 42 shows as "Integer 42", VarArrayOf({1}) as
    // "Array Variant <sem texto>".
    QString text;
    try {
        text = VarToStr(V);
    } catch (const Exception&) {
        text = QStringLiteral("<sem texto>");
    }
    return S(VarTypeAsText(VarType(V)) + QStringLiteral(" ") + text);
}

// Builds a Currency operand from a double literal. Currency counts ten-thousandths in its raw
// Int64, so Cur(9.99) holds 99900 and Cur(0.0001) is the smallest positive step.
QVariant Cur(double Value) {
    return VarFromCurrency(Currency(Value));
}

// Builds a date operand from a day count whose fraction is the time of day: 45366 is 15/03/2024
// and 45366.75 is 18:00 on that day. Day 0 is 30/12/1899.
QVariant Dt(double Value) {
    return VarFromDateTime(TDateTime(Value));
}

// Accepts E and every class derived from it, since dynamic_cast looks at the runtime type. Each
// instance has the signature of TErrorCheck, so a table row can carry an expected exception class
// as a plain function pointer.
template <typename E>
bool IsA(const Exception& Error) {
    return dynamic_cast<const E*>(&Error) != nullptr;
}

using TErrorCheck = bool (*)(const Exception&);

// Runs Call and reports what it raised against the expected class and message.
void ExpectRaises(const std::function<void()>& Call, TErrorCheck Check, const QString& Message,
                  const std::string& Label) {
    // Only the library's own Exception family is caught here. Anything else Call throws passes
    // through to gtest, which fails the test without this label.
    try {
        Call();
        // ADD_FAILURE records the failure and carries on, so the remaining rows of a table still
        // run.
        ADD_FAILURE() << Label << ": nothing raised";
    } catch (const Exception& e) {
        EXPECT_TRUE(Check(e)) << Label << ": raised " << e.ClassName();
        // An empty Message means that only the class matters for this row. Text is otherwise
        // compared exactly, accents and type names included.
        if (!Message.isEmpty()) {
            EXPECT_EQ(S(e.Message()), S(Message)) << Label;
        }
    }
}

// Tests change the process-wide settings nowhere, but start from the Brazilian defaults.
class Variant : public ::testing::Test {
protected:
    // Resetting before the test makes its result independent of whatever ran earlier in the
    // process. The Variant_ aliases share this one fixture class, so a change here reaches all the
    // suites named after it.
    void SetUp() override { ResetFormatSettings(); }
    // Runs even when the test body has failed. It undoes the decimal point set by
    // VarToStrFollowsTheProcessSettings, which would otherwise reach tests without the fixture,
    // such as the BCD one that reads "1234,565".
    void TearDown() override { ResetFormatSettings(); }
};

using Variant_Types = Variant;
using Variant_Null = Variant;
using Variant_Convert = Variant;
using Variant_Array = Variant;
using Variant_Arith = Variant;
using Variant_Compare = Variant;
}  // namespace

// --- Types --------------------------------------------------------------------------------------

TEST_F(Variant_Types, TypeCodesHaveThePlatformValues) {
    struct Case {
        TVarType code;
        int value;
    };
    // varArray is a flag outside varTypeMask, so it can be combined with an element code and
    // removed again: varArray | varInteger is 0x2003, and masking with 0x0FFF gives back 3. Code
    // that stores or combines these numbers breaks if one of them moves.
    const Case cases[] = {
        {varEmpty, 0},      {varNull, 1},        {varSmallint, 2},   {varInteger, 3},       {varSingle, 4},
        {varDouble, 5},     {varCurrency, 6},    {varDate, 7},       {varOleStr, 8},        {varDispatch, 9},
        {varError, 10},     {varBoolean, 11},    {varVariant, 12},   {varUnknown, 13},      {varShortInt, 16},
        {varByte, 17},      {varWord, 18},       {varLongWord, 19},  {varInt64, 20},        {varUInt64, 21},
        {varString, 0x100}, {varUString, 0x102}, {varArray, 0x2000}, {varTypeMask, 0x0FFF},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(int(c.code), c.value);
    }
}

TEST_F(Variant_Types, VarTypeMapsQtTypes) {
    // Declared before the table because the Variant keeps just the pointer, so the object has to
    // outlive the rows that refer to it.
    QObject object;
    struct Case {
        const char* what;
        QVariant value;
        TVarType expected;
    };
    // Several Qt types can share one code: QDate and QDateTime are both varDate, QString and QChar
    // both varUString. Where Int64 is long, Qt gives it a different metatype from qlonglong
    // although the width is the same, so both spellings have a row. Arrays report the flag plus
    // their element code, and a type with no counterpart, such as QVariantMap, falls to
    // varUnknown.
    const Case cases[] = {
        {"invalid", QVariant(), varEmpty},
        {"Null", Null(), varNull},
        {"bool", QVariant(true), varBoolean},
        {"qint8", QVariant::fromValue<qint8>(-1), varShortInt},
        {"quint8", QVariant::fromValue<quint8>(1), varByte},
        {"qint16", QVariant::fromValue<qint16>(1), varSmallint},
        {"quint16", QVariant::fromValue<quint16>(1), varWord},
        {"int", QVariant(1), varInteger},
        {"uint", QVariant(1u), varLongWord},
        {"qlonglong", QVariant(qlonglong(1)), varInt64},
        {"Int64 (long)", QVariant::fromValue(Int64(1)), varInt64},
        {"qulonglong", QVariant(qulonglong(1)), varUInt64},
        {"UInt64 (unsigned long)", QVariant::fromValue(UInt64(1)), varUInt64},
        {"float", QVariant(1.5f), varSingle},
        {"double", QVariant(1.5), varDouble},
        {"Currency", Cur(1.5), varCurrency},
        {"TDateTime", Dt(45366), varDate},
        {"QDate", QVariant(QDate(2024, 3, 15)), varDate},
        {"QDateTime", QVariant(QDateTime(QDate(2024, 3, 15), QTime(10, 0))), varDate},
        {"QString", QVariant(QStringLiteral("x")), varUString},
        {"QChar", QVariant(QChar(u'x')), varUString},
        {"QByteArray", QVariant(QByteArray("x")), varString},
        {"VarArrayOf", VarArrayOf({1, 2}), varArray | varVariant},
        {"VarArrayCreate Integer", VarArrayCreate({1, 3}, varInteger), varArray | varInteger},
        {"VarArrayCreate OleStr", VarArrayCreate({0, 1}, varOleStr), varArray | varOleStr},
        {"QObject*", QVariant::fromValue(&object), varDispatch},
        {"QVariantMap", QVariant(QVariantMap()), varUnknown},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VarType(c.value), c.expected) << c.what;
    }
}

TEST_F(Variant_Types, VarTypeAsTextNamesAsThePlatform) {
    struct Case {
        TVarType type;
        const char* expected;
    };
    // An array code is written as "Array " followed by the element's name. A code without a name
    // comes out as a dollar sign and four hexadecimal digits, so 0x0E reads "$000E" and raises
    // nothing.
    const Case cases[] = {
        {varEmpty, "Empty"},
        {varNull, "Null"},
        {varInteger, "Integer"},
        {varDouble, "Double"},
        {varCurrency, "Currency"},
        {varDate, "Date"},
        {varBoolean, "Boolean"},
        {varUInt64, "UInt64"},
        {varString, "String"},
        {varUString, "UnicodeString"},
        {varArray | varVariant, "Array Variant"},
        {varArray | varInteger, "Array Integer"},
        {0x0E, "$000E"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(S(VarTypeAsText(c.type)), c.expected) << c.type;
    }
}

TEST_F(Variant_Types, PredicatesSortValuesIntoKinds) {
    QObject object;
    // A typed null pointer, unlike an invalid QVariant, still has a type. It separates VarIsClear,
    // which is true for it, from VarIsEmpty, which is false.
    QObject* none = nullptr;
    struct Case {
        const char* what;
        QVariant value;
        // The rows below fill these flags by position, in this order; inserting or moving one
        // shifts the meaning of every row without a compile error.
        bool isNull, isEmpty, isClear, isNumeric, isOrdinal, isFloat, isStr, isArray;
    };
    // Numeric splits into ordinal and float, and a row is never both. Boolean counts as ordinal
    // and Currency as float, while a date is none of the three although it is stored as a number.
    // Null is not clear, and an empty QString is still text, neither Null nor Unassigned.
    const Case cases[] = {
        {"Unassigned", Unassigned(), false, true, true, false, false, false, false, false},
        {"Null", Null(), true, false, false, false, false, false, false, false},
        {"Integer", QVariant(3), false, false, false, true, true, false, false, false},
        {"Byte", QVariant::fromValue<quint8>(3), false, false, false, true, true, false, false, false},
        {"Boolean is ordinal", QVariant(true), false, false, false, true, true, false, false, false},
        {"Double", QVariant(1.5), false, false, false, true, false, true, false, false},
        {"Currency is a float", Cur(1.5), false, false, false, true, false, true, false, false},
        {"Date is not numeric", Dt(1), false, false, false, false, false, false, false, false},
        {"empty text", QVariant(QString()), false, false, false, false, false, false, true, false},
        {"8-bit text", QVariant(QByteArray("a")), false, false, false, false, false, false, true, false},
        {"array", VarArrayOf({}), false, false, false, false, false, false, false, true},
        {"object", QVariant::fromValue(&object), false, false, false, false, false, false, false, false},
        {"no object", QVariant::fromValue(none), false, false, true, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VarIsNull(c.value), c.isNull) << c.what;
        EXPECT_EQ(VarIsEmpty(c.value), c.isEmpty) << c.what;
        EXPECT_EQ(VarIsClear(c.value), c.isClear) << c.what;
        EXPECT_EQ(VarIsNumeric(c.value), c.isNumeric) << c.what;
        EXPECT_EQ(VarIsOrdinal(c.value), c.isOrdinal) << c.what;
        EXPECT_EQ(VarIsFloat(c.value), c.isFloat) << c.what;
        EXPECT_EQ(VarIsStr(c.value), c.isStr) << c.what;
        EXPECT_EQ(VarIsArray(c.value), c.isArray) << c.what;
    }
}

TEST_F(Variant_Types, VarIsTypeIsExact) {
    // The code must match exactly, with no widening: an Integer is not accepted as an Int64 nor
    // the reverse. The overload with a list succeeds when one of its codes matches, and for arrays
    // the flag belongs to the code being compared.
    EXPECT_TRUE(VarIsType(QVariant(1), varInteger));
    EXPECT_FALSE(VarIsType(QVariant(1), varInt64));
    EXPECT_FALSE(VarIsType(QVariant(qlonglong(1)), varInteger));
    EXPECT_TRUE(VarIsType(QVariant(qlonglong(1)), {varInteger, varInt64}));
    EXPECT_FALSE(VarIsType(Null(), {varEmpty, varInteger}));
    EXPECT_TRUE(VarIsType(VarArrayCreate({0, 1}, varDouble), varArray | varDouble));
}

// --- Null and Unassigned ------------------------------------------------------------------------

TEST_F(Variant_Null, NullIsNotUnassigned) {
    // Null is a value that says "no data", whereas Unassigned is a Variant that holds nothing.
    // Each predicate has to reject the other state, and QVariant's own == must keep them apart
    // too.
    EXPECT_TRUE(VarIsNull(Null()));
    EXPECT_FALSE(VarIsEmpty(Null()));
    EXPECT_TRUE(VarIsEmpty(Unassigned()));
    EXPECT_FALSE(VarIsNull(Unassigned()));
    EXPECT_FALSE(Null() == Unassigned());
    EXPECT_TRUE(Null() == Null());
    // Typed values that Qt calls null are values here.
    EXPECT_FALSE(VarIsNull(QVariant(QString())));
    // Zero is data. Treating it as Null would turn it into empty text in VarToStr and into an
    // exception in VarToInt.
    EXPECT_FALSE(VarIsNull(QVariant(0)));
}

TEST_F(Variant_Null, NullSurvivesCopiesContainersAndJson) {
    const QVariant original = Null();
    QVariant assigned;
    assigned = original;
    const QVariant moved = QVariant(original);
    // Null and Unassigned sit side by side so that a copy that merges the two states shows up at
    // index 0 or 1, whichever one was changed.
    const QVariantList list{Null(), Unassigned(), 1};
    const QVariantList listCopy = QVariant(list).toList();
    QVariantMap map;
    map.insert(QStringLiteral("campo"), Null());

    EXPECT_TRUE(VarIsNull(assigned));
    EXPECT_TRUE(VarIsNull(moved));
    ASSERT_EQ(listCopy.size(), 3);
    EXPECT_TRUE(VarIsNull(listCopy[0]));
    EXPECT_TRUE(VarIsEmpty(listCopy[1]));
    EXPECT_EQ(QVariant(list), QVariant(listCopy));
    // Differs from the list only at index 0, Unassigned in place of Null. If these compared equal,
    // the equality checked just before would prove nothing about Null.
    EXPECT_NE(QVariant(list), QVariant(QVariantList{Unassigned(), Unassigned(), 1}));
    EXPECT_TRUE(VarIsNull(map.value(QStringLiteral("campo"))));
    // Qt turns a JSON null into a QVariant holding nullptr, the same form Null has here, so
    // database and JSON nulls can share one check.
    EXPECT_TRUE(VarIsNull(QJsonValue(QJsonValue::Null).toVariant()));

    // The array functions have to hand both states back as stored, without turning one into the
    // other on the way in or out.
    const QVariant array = VarArrayOf({Null(), Unassigned()});
    EXPECT_TRUE(VarIsNull(VarArrayGet(array, {0})));
    EXPECT_TRUE(VarIsEmpty(VarArrayGet(array, {1})));
}

// --- Conversions --------------------------------------------------------------------------------

TEST_F(Variant_Convert, VarToStrWritesAsThePlatform) {
    struct Case {
        QVariant value;
        std::string expected;
    };
    // Floats are written with 15 significant digits, so 1/3 ends after fifteen threes, and 0.1f
    // shows the error it carries once widened to a double. 1e20 has too many digits and switches
    // to exponent form. A date whose time is midnight is written without a time. In the byte
    // string, 0xE7 and 0xE3 are ç and ã; the second escape ends at the "o" because that is not a
    // hexadecimal digit.
    const Case cases[] = {
        {Null(), ""},
        {Unassigned(), ""},
        {true, "True"},
        {false, "False"},
        {-42, "-42"},
        {QVariant(qlonglong(-9000000000)), "-9000000000"},
        {QVariant(std::numeric_limits<qulonglong>::max()), "18446744073709551615"},
        {1.5, "1,5"},
        {1.0 / 3, "0,333333333333333"},
        {1e20, "1E20"},
        {QVariant(0.1f), "0,100000001490116"},  // the Single's exact value, 15 digits
        {Cur(1234.5), "1234,5"},
        {Cur(-0.0001), "-0,0001"},
        {VarFromDateTime(EncodeDate(2024, 3, 15)), "15/03/2024"},
        {VarFromDateTime(EncodeDateTime(2024, 3, 15, 13, 45, 7, 0)), "15/03/2024 13:45:07"},
        {QVariant(QDate(2024, 3, 15)), "15/03/2024"},
        {QVariant(QStringLiteral("ação")), "ação"},
        {QVariant(QChar(u'é')), "é"},
        {QVariant(QByteArray("a\xe7\xe3o")), "ação"},  // Windows-1252
    };
    for (const Case& c : cases) {
        EXPECT_EQ(S(VarToStr(c.value)), c.expected) << Show(c.value);
    }
}

TEST_F(Variant_Convert, VarToStrFollowsTheProcessSettings) {
    // The separator is read at the time of each call, for writing and for parsing alike. The same
    // text "2.25" raises under the default comma, as the failure table further down shows for
    // "1.5".
    FormatSettings().DecimalSeparator = u'.';
    EXPECT_EQ(S(VarToStr(2.25)), "2.25");
    EXPECT_DOUBLE_EQ(VarToDouble(QStringLiteral("2.25")), 2.25);
}

TEST_F(Variant_Convert, VarToStrDefUsesTheDefaultOnlyForNull) {
    // Only Null selects the default. Unassigned and a null QString both give empty text, so a
    // caller who wants the default for blank values has to test for them separately.
    EXPECT_EQ(S(VarToStrDef(Null(), QStringLiteral("-"))), "-");
    EXPECT_EQ(S(VarToStrDef(Unassigned(), QStringLiteral("-"))), "");
    EXPECT_EQ(S(VarToStrDef(0, QStringLiteral("-"))), "0");
    EXPECT_EQ(S(VarToStrDef(QString(), QStringLiteral("-"))), "");
}

TEST_F(Variant_Convert, ToIntegerRoundsAndReadsText) {
    struct Case {
        QVariant value;
        Integer expected;
    };
    // Halves go to the even neighbour, 2.5 to 2 and 3.5 to 4, and Currency and text follow the
    // same rule: "2,5" is read as a number first and then rounded to 2. Leading spaces, a $ prefix
    // for hexadecimal and exponents are accepted. The time part of a date rounds as well, so
    // 45366.75 becomes the next day, 45367. Unassigned counts as 0, unlike Null, which raises.
    const Case cases[] = {
        {Unassigned(), 0},
        {true, -1},  // the platform's Boolean True is -1 as a number
        {false, 0},
        {QVariant::fromValue<qint16>(-3), -3},
        {QVariant(7u), 7},
        {2.5, 2},  // ties to even
        {3.5, 4},
        {-2.5, -2},
        {2.4999, 2},
        {Cur(2.5), 2},
        {Cur(3.5), 4},
        {Dt(45366.75), 45367},
        {QStringLiteral("42"), 42},
        {QStringLiteral("  -42"), -42},
        {QStringLiteral("$FF"), 255},
        {QStringLiteral("1,5"), 2},
        {QStringLiteral("2,5"), 2},
        {QStringLiteral("1E3"), 1000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VarToInt(c.value), c.expected) << Show(c.value);
    }
    // 3e9 is above the Integer limit of 2147483647 but fits an Int64. VarToInt raises an overflow
    // for this same value.
    EXPECT_EQ(VarToInt64(3e9), Int64(3000000000));
    EXPECT_EQ(VarToInt64(QStringLiteral("-9000000000")), Int64(-9000000000));
}

TEST_F(Variant_Convert, ToFloatCurrencyAndBoolean) {
    struct FloatCase {
        QVariant value;
        double expected;
    };
    // True becomes -1 here as well, the same number VarToInt gives. Text uses the decimal comma
    // and may carry spaces and an exponent: " -2,5E2" is -250.
    const FloatCase floats[] = {
        {Unassigned(), 0},
        {true, -1},
        {7, 7},
        {Cur(1.2345), 1.2345},
        {Dt(1.5), 1.5},
        {QStringLiteral("1,5"), 1.5},
        {QStringLiteral(" -2,5E2"), -250},
        {QVariant(0.5f), 0.5},
    };
    for (const FloatCase& c : floats) {
        EXPECT_DOUBLE_EQ(VarToDouble(c.value), c.expected) << Show(c.value);
    }

    struct CurrencyCase {
        QVariant value;
        Int64 raw;
    };
    // raw is the amount times 10000, so 2 is 20000 and True is -10000. "1,23456" would be 12345.6
    // and rounds to 12346; "-0,00005" would be -0.5, a tie, and goes to the even 0 rather than to
    // -1.
    const CurrencyCase currencies[] = {
        {Unassigned(), 0},
        {2, 20000},
        {true, -10000},
        {1.5, 15000},
        {QStringLiteral("1,23456"), 12346},  // four decimals, ties to even
        {QStringLiteral("-0,00005"), 0},
        {Cur(9.99), 99900},
    };
    for (const CurrencyCase& c : currencies) {
        EXPECT_EQ(VarToCurrency(c.value).Raw(), c.raw) << Show(c.value);
    }

    struct BoolCase {
        QVariant value;
        bool expected;
    };
    // The words True and False are recognised in any case; other text is read as a number and is
    // true when that is not zero. The number is not rounded first, which is why "-0,5" and a
    // Currency of 0.0001 are both true.
    const BoolCase bools[] = {
        {Unassigned(), false},
        {QStringLiteral("True"), true},
        {QStringLiteral("true"), true},
        {QStringLiteral("FALSE"), false},
        {QStringLiteral("0"), false},
        {QStringLiteral("0,0"), false},
        {QStringLiteral("2"), true},
        {QStringLiteral("-0,5"), true},
        {1, true},
        {0, false},
        {0.0, false},
        {Cur(0.0001), true},
    };
    for (const BoolCase& c : bools) {
        EXPECT_EQ(VarToBool(c.value), c.expected) << Show(c.value);
    }
}

TEST_F(Variant_Convert, ToDateTimeReadsNumbersDatesAndText) {
    struct Case {
        QVariant value;
        double expected;
    };
    // Numbers pass through as day counts, negative ones included. 18:00 is three quarters of a
    // day, hence the .75, whether it comes from a QDateTime or from text.
    const Case cases[] = {
        {Unassigned(), 0},
        {45366, 45366},
        {45366.5, 45366.5},
        {Dt(-1.25), -1.25},
        {QVariant(QDate(2024, 3, 15)), 45366},
        {QVariant(QDateTime(QDate(2024, 3, 15), QTime(18, 0))), 45366.75},
        {QStringLiteral("15/03/2024"), 45366},
        {QStringLiteral("15/03/2024 18:00"), 45366.75},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(VarToDateTime(c.value).Value, c.expected) << Show(c.value);
    }
}

TEST_F(Variant_Convert, FailuresRaiseVariantErrorsNamingBothTypes) {
    struct Case {
        std::function<void()> call;
        TErrorCheck check;
        QString message;
        std::string label;
    };
    // The message names the source type first and the target second, both as VarTypeAsText writes
    // them. Unreadable input raises a cast error, while a readable number beyond the target's
    // range raises an overflow: 3e9 for Integer, 1 << 40 (1099511627776) for Integer, 1e19 for
    // Int64, whose limit is about 9.22e18. NaN to Int64 also counts as overflow. Empty text is not
    // zero, and thousands separators are refused.
    const Case cases[] = {
        {[] { VarToInt(Null()); }, IsA<EVariantTypeCastError>,
         QStringLiteral("Não foi possível converter variante do tipo (Null) para o tipo (Integer)"),
         "Null to Integer"},
        {[] { VarToDouble(Null()); }, IsA<EVariantTypeCastError>,
         QStringLiteral("Não foi possível converter variante do tipo (Null) para o tipo (Double)"),
         "Null to Double"},
        {[] { VarToCurrency(Null()); }, IsA<EVariantTypeCastError>,
         QStringLiteral("Não foi possível converter variante do tipo (Null) para o tipo (Currency)"),
         "Null to Currency"},
        {[] { VarToBool(Null()); }, IsA<EVariantTypeCastError>, QString(), "Null to Boolean"},
        {[] { VarToDateTime(Null()); }, IsA<EVariantTypeCastError>,
         QStringLiteral("Não foi possível converter variante do tipo (Null) para o tipo (Date)"),
         "Null to Date"},
        {[] { VarToInt(QStringLiteral("abc")); }, IsA<EVariantTypeCastError>,
         QStringLiteral("Não foi possível converter variante do tipo (UnicodeString) para o tipo (Integer)"),
         "abc to Integer"},
        {[] { VarToInt(QString()); }, IsA<EVariantTypeCastError>, QString(), "empty text to Integer"},
        {[] { VarToDouble(QStringLiteral("1.5")); }, IsA<EVariantTypeCastError>,
         QStringLiteral("Não foi possível converter variante do tipo (UnicodeString) para o tipo (Double)"),
         "point is no decimal separator"},
        {[] { VarToDouble(QStringLiteral("1.234,5")); }, IsA<EVariantTypeCastError>, QString(),
         "thousands separators"},
        {[] { VarToBool(QStringLiteral("sim")); }, IsA<EVariantTypeCastError>,
         QStringLiteral("Não foi possível converter variante do tipo (UnicodeString) para o tipo (Boolean)"),
         "sim to Boolean"},
        {[] { VarToDateTime(QStringLiteral("32/01/2024")); }, IsA<EVariantTypeCastError>, QString(),
         "bad date"},
        {[] { VarToInt(3e9); }, IsA<EVariantOverflowError>,
         QStringLiteral("Estouro ao converter variante do tipo (Double) para o tipo (Integer)"),
         "3e9 to Integer"},
        {[] { VarToInt(QVariant(qlonglong(1) << 40)); }, IsA<EVariantOverflowError>, QString(),
         "Int64 to Integer"},
        {[] { VarToInt64(1e19); }, IsA<EVariantOverflowError>, QString(), "1e19 to Int64"},
        {[] { VarToInt64(std::nan("")); }, IsA<EVariantOverflowError>, QString(), "NaN to Int64"},
        {[] { VarToCurrency(1e300); }, IsA<EVariantOverflowError>, QString(), "1e300 to Currency"},
        {[] { VarToStr(VarArrayOf({1})); }, IsA<EVariantTypeCastError>,
         QStringLiteral(
             "Não foi possível converter variante do tipo (Array Variant) para o tipo (UnicodeString)"),
         "array to text"},
        {[] { VarToInt(QVariant(QVariantMap())); }, IsA<EVariantTypeCastError>,
         QStringLiteral("Não foi possível converter variante do tipo (Unknown) para o tipo (Integer)"),
         "unknown type"},
    };
    for (const Case& c : cases) {
        // Rows with an empty message are checked for the class alone.
        ExpectRaises(c.call, c.check, c.message, c.label);
    }
}

TEST_F(Variant_Convert, CastErrorsAreEVariantErrors) {
    // EXPECT_THROW also accepts derived classes, so these lines prove that a single handler for
    // EVariantError covers both kinds of failure, the cast errors and the overflow from 1e100.
    EXPECT_THROW(VarToInt(Null()), EVariantError);
    EXPECT_THROW(VarToInt(QStringLiteral("x")), EVariantError);
    EXPECT_THROW(VarToInt(1e100), EVariantError);
}

TEST_F(Variant_Convert, VarAsTypeProducesTheTargetType) {
    struct Case {
        QVariant value;
        TVarType target;
        TVarType resultType;
        std::string resultText;
    };
    // The resulting type can differ from the one asked for. varOleStr yields varUString,
    // varVariant leaves the value with its own type, and varNull or varEmpty drop the value
    // altogether. Unassigned becomes the target's zero: 0, empty text or False. Null converts to
    // varNull here; the rows that ask for text or a number from it are in the rejecting table.
    const Case cases[] = {
        {42, varUString, varUString, "42"},
        {42, varOleStr, varUString, "42"},
        {QStringLiteral("42"), varInteger, varInteger, "42"},
        {QStringLiteral("42"), varByte, varByte, "42"},
        {QStringLiteral("-7"), varShortInt, varShortInt, "-7"},
        {QStringLiteral("1,5"), varDouble, varDouble, "1,5"},
        {QStringLiteral("1,5"), varSingle, varSingle, "1,5"},
        {QStringLiteral("1,5"), varCurrency, varCurrency, "1,5"},
        {QStringLiteral("15/03/2024"), varDate, varDate, "15/03/2024"},
        {QVariant(QDate(2024, 3, 15)), varDate, varDate, "15/03/2024"},
        {1, varBoolean, varBoolean, "True"},
        {true, varInteger, varInteger, "-1"},
        {true, varUString, varUString, "True"},
        {2.5, varInt64, varInt64, "2"},
        {65535, varWord, varWord, "65535"},
        {-1, varInt64, varInt64, "-1"},
        {QVariant(4294967295u), varLongWord, varLongWord, "4294967295"},
        {7, varUInt64, varUInt64, "7"},
        {300, varSmallint, varSmallint, "300"},
        {Unassigned(), varInteger, varInteger, "0"},
        {Unassigned(), varUString, varUString, ""},
        {Unassigned(), varBoolean, varBoolean, "False"},
        {7, varVariant, varInteger, "7"},
        {7, varNull, varNull, ""},
        {7, varEmpty, varEmpty, ""},
        {Null(), varNull, varNull, ""},
        {QStringLiteral("ação"), varString, varString, "ação"},
    };
    for (const Case& c : cases) {
        // Type and text are checked separately because the text alone cannot tell an Int64 7 from
        // an Integer 7.
        const QVariant result = VarAsType(c.value, c.target);
        EXPECT_EQ(VarType(result), c.resultType) << Show(c.value) << " as " << S(VarTypeAsText(c.target));
        EXPECT_EQ(S(VarToStr(result)), c.resultText) << Show(c.value) << " as " << S(VarTypeAsText(c.target));
    }
    // Looks at the bytes themselves. The text check in the loop decodes them again and would also
    // pass for another encoding that survives the round trip; here ç and ã must be one byte each,
    // 0xE7 and 0xE3.
    EXPECT_EQ(VarAsType(QStringLiteral("ação"), varString).toByteArray(), QByteArray("a\xe7\xe3o"));
}

TEST_F(Variant_Convert, VarAsTypeRejects) {
    struct Case {
        QVariant value;
        TVarType target;
        TErrorCheck check;
    };
    // Each narrow target is hit just outside or well beyond its range: a byte takes 0 to 255, a
    // ShortInt ends at 127, a Smallint at 32767, a Single near 3.4e38. The remaining rows keep two
    // errors apart: a known type that 7 cannot become raises a cast error, and a code that names
    // no type raises EVariantBadVarTypeError.
    const Case cases[] = {
        {300, varByte, IsA<EVariantOverflowError>},
        {-1, varByte, IsA<EVariantOverflowError>},
        {-1, varWord, IsA<EVariantOverflowError>},
        {-1, varUInt64, IsA<EVariantOverflowError>},
        {40000, varSmallint, IsA<EVariantOverflowError>},
        {128, varShortInt, IsA<EVariantOverflowError>},
        {1e300, varSingle, IsA<EVariantOverflowError>},
        {Null(), varUString, IsA<EVariantTypeCastError>},  // only VarToStr reads Null as ""
        {Null(), varInteger, IsA<EVariantTypeCastError>},
        {QStringLiteral("x"), varDate, IsA<EVariantTypeCastError>},
        {7, varDispatch, IsA<EVariantTypeCastError>},
        {7, varArray | varInteger, IsA<EVariantTypeCastError>},
        {7, 0x0E, IsA<EVariantBadVarTypeError>},
        {7, 0x0333, IsA<EVariantBadVarTypeError>},
    };
    for (const Case& c : cases) {
        // Capturing by reference is enough because ExpectRaises runs the lambda before it returns,
        // while c still exists.
        ExpectRaises([&] { VarAsType(c.value, c.target); }, c.check, QString(),
                     Show(c.value) + " as " + S(VarTypeAsText(c.target)));
    }
}

TEST_F(Variant_Convert, FromDateTimeAndCurrencyKeepTheirTypes) {
    const QVariant date = VarFromDateTime(EncodeDateTime(2024, 12, 31, 23, 59, 0, 0));
    EXPECT_EQ(VarType(date), varDate);
    EXPECT_EQ(S(VarToStr(date)), "31/12/2024 23:59:00");
    // Compared exactly, not within a tolerance: wrapping and unwrapping a date must give back the
    // identical double.
    EXPECT_EQ(VarToDateTime(date).Value, EncodeDateTime(2024, 12, 31, 23, 59, 0, 0).Value);

    // Built from the raw count to avoid a double on the way in: -12345678 ten-thousandths is
    // -1234,5678. VarToInt then rounds to the nearest whole number, -1235, instead of cutting off
    // the decimals.
    const QVariant money = VarFromCurrency(Currency::FromRaw(-12345678));
    EXPECT_EQ(VarType(money), varCurrency);
    EXPECT_EQ(S(VarToStr(money)), "-1234,5678");
    EXPECT_EQ(VarToCurrency(money).Raw(), -12345678);
    EXPECT_EQ(VarToInt(money), -1235);
}

// --- Arrays -------------------------------------------------------------------------------------

TEST_F(Variant_Array, CreateKeepsBoundsAndElementType) {
    struct Case {
        QList<Integer> bounds;
        TVarType type;
        TVarType expectedType;
        // True when the array is held as an ordinary QVariantList. The rows show this for one
        // dimension of varVariant starting at 0; other bounds or element types need a form that
        // also remembers them.
        bool plainList;
    };
    // Bounds come in pairs, low then high, one pair per dimension. A high bound one below the low,
    // as in {0, -1} or {5, 4}, is the valid way to ask for an empty array, and the bounds are
    // still reported as given.
    const Case cases[] = {
        {{1, 3}, varInteger, varArray | varInteger, false},
        {{0, 2}, varVariant, varArray | varVariant, true},
        {{1, 2}, varVariant, varArray | varVariant, false},
        {{-2, 2, 1, 3}, varDouble, varArray | varDouble, false},
        {{0, -1}, varVariant, varArray | varVariant, true},
        {{5, 4}, varOleStr, varArray | varOleStr, false},
        {{0, 1, 0, 1, 0, 1}, varBoolean, varArray | varBoolean, false},
    };
    for (const Case& c : cases) {
        const QVariant a = VarArrayCreate(c.bounds, c.type);
        EXPECT_EQ(VarType(a), c.expectedType) << c.bounds.size() << " " << c.type;
        EXPECT_EQ(a.metaType().id() == QMetaType::QVariantList, c.plainList) << c.type;
        // Fatal on mismatch, since the loop that follows uses the dimension count to index into
        // c.bounds.
        ASSERT_EQ(VarArrayDimCount(a), c.bounds.size() / 2);
        for (Integer d = 1; d <= VarArrayDimCount(a); ++d) {
            // Dimensions count from 1 while the list counts from 0. For {-2, 2, 1, 3}, dimension 2
            // reads entries 2 and 3, that is, 1 and 3.
            EXPECT_EQ(VarArrayLowBound(a, d), c.bounds[2 * (d - 1)]) << "dim " << d;
            EXPECT_EQ(VarArrayHighBound(a, d), c.bounds[2 * (d - 1) + 1]) << "dim " << d;
        }
    }
}

TEST_F(Variant_Array, ElementsStartAsTheTypesZero) {
    struct Case {
        TVarType type;
        TVarType elementType;
        std::string text;
    };
    // A fresh element already has the element type and its zero. For dates that is day 0, written
    // 30/12/1899; OleStr elements read back as UnicodeString; varVariant elements start
    // Unassigned, which is why their text is empty.
    const Case cases[] = {
        {varInteger, varInteger, "0"},   {varByte, varByte, "0"},          {varDouble, varDouble, "0"},
        {varCurrency, varCurrency, "0"}, {varDate, varDate, "30/12/1899"}, {varBoolean, varBoolean, "False"},
        {varOleStr, varUString, ""},     {varVariant, varEmpty, ""},
    };
    for (const Case& c : cases) {
        const QVariant a = VarArrayCreate({1, 2}, c.type);
        for (Integer i = 1; i <= 2; ++i) {
            const QVariant e = VarArrayGet(a, {i});
            EXPECT_EQ(VarType(e), c.elementType) << S(VarTypeAsText(c.type));
            EXPECT_EQ(S(VarToStr(e)), c.text) << S(VarTypeAsText(c.type));
        }
    }
}

TEST_F(Variant_Array, TwoDimensionsPutAndGetByIndex) {
    // The two dimensions have different low bounds and lengths, rows 1 to 2 and columns 0 to 2, so
    // swapped or unshifted indices cannot pass by luck.
    QVariant a = VarArrayCreate({1, 2, 0, 2}, varInteger);
    for (Integer i = 1; i <= 2; ++i) {
        for (Integer j = 0; j <= 2; ++j) {
            // The value comes before the index list. Storing i * 10 + j makes each cell name its
            // own position: 21 belongs at {2, 1} and nowhere else.
            VarArrayPut(a, i * 10 + j, {i, j});
        }
    }
    for (Integer i = 1; i <= 2; ++i) {
        for (Integer j = 0; j <= 2; ++j) {
            EXPECT_EQ(VarToInt(VarArrayGet(a, {i, j})), i * 10 + j) << i << "," << j;
        }
    }
    // Qt code reads the array as nested lists, one per row.
    const QVariantList rows = a.toList();
    ASSERT_EQ(rows.size(), 2);
    // The nested lists count from 0 and lose the bounds, so rows[0] is the row with index 1.
    EXPECT_EQ(rows[0].toList(), (QVariantList{10, 11, 12}));
    EXPECT_EQ(rows[1].toList(), (QVariantList{20, 21, 22}));
}

TEST_F(Variant_Array, OneDimensionWithBoundsReadsAsAList) {
    // Index -1 becomes position 0 of the list. The element type applies on the way in, so the
    // numbers 2 and 1.5 come back as the texts "2" and "1,5".
    QVariant a = VarArrayCreate({-1, 1}, varOleStr);
    VarArrayPut(a, QStringLiteral("a"), {-1});
    VarArrayPut(a, 2, {0});
    VarArrayPut(a, 1.5, {1});
    EXPECT_EQ(a.toList(), (QVariantList{QStringLiteral("a"), QStringLiteral("2"), QStringLiteral("1,5")}));
}

TEST_F(Variant_Array, PutConvertsToTheElementType) {
    struct Case {
        TVarType type;
        QVariant value;
        TVarType storedType;
        std::string storedText;
    };
    // Storing follows the same conversion rules as the VarTo functions: 2.5 goes to the even 2 and
    // 1.23456 is cut to four decimals as 1,2346. Only a varVariant element keeps the value with
    // the type it came with, which also makes it the one row type here that takes Null.
    const Case cases[] = {
        {varInteger, QStringLiteral("42"), varInteger, "42"},
        {varInteger, 2.5, varInteger, "2"},
        {varDouble, QStringLiteral("1,25"), varDouble, "1,25"},
        {varCurrency, 1.23456, varCurrency, "1,2346"},
        {varBoolean, QStringLiteral("true"), varBoolean, "True"},
        {varOleStr, 7, varUString, "7"},
        {varVariant, Null(), varNull, ""},
        {varVariant, QStringLiteral("x"), varUString, "x"},
    };
    for (const Case& c : cases) {
        QVariant a = VarArrayCreate({1, 1}, c.type);
        VarArrayPut(a, c.value, {1});
        const QVariant stored = VarArrayGet(a, {1});
        EXPECT_EQ(VarType(stored), c.storedType) << Show(c.value) << " into " << S(VarTypeAsText(c.type));
        EXPECT_EQ(S(VarToStr(stored)), c.storedText) << Show(c.value) << " into " << S(VarTypeAsText(c.type));
    }
}

TEST_F(Variant_Array, FailedPutLeavesTheElement) {
    QVariant a = VarArrayCreate({0, 1}, varInteger);
    // The 5 is the witness: conversion has to succeed before the element is touched. Each of the
    // three failing writes aims at this same index, and a store that cleared the element first
    // would leave 0.
    VarArrayPut(a, 5, {0});
    EXPECT_THROW(VarArrayPut(a, QStringLiteral("abc"), {0}), EVariantTypeCastError);
    EXPECT_THROW(VarArrayPut(a, Null(), {0}), EVariantTypeCastError);
    EXPECT_THROW(VarArrayPut(a, 1e10, {0}), EVariantOverflowError);
    EXPECT_EQ(VarToInt(VarArrayGet(a, {0})), 5);
}

TEST_F(Variant_Array, CopiesDoNotShareElements) {
    struct Case {
        const char* what;
        QVariant array;
        QList<Integer> index;
    };
    // One row per form of storage, because each has its own way of separating a copy on writing.
    // Before the write the elements read as 0, 0 and 1, so none of them can be mistaken for 99.
    const Case cases[] = {
        {"bounded", VarArrayCreate({1, 2}, varInteger), {1}},
        {"two dimensions", VarArrayCreate({0, 1, 0, 1}, varVariant), {1, 1}},
        {"plain list", VarArrayOf({1, 2}), {0}},
    };
    for (const Case& c : cases) {
        const QVariant original = c.array;
        QVariant copy = original;
        // Writes through the copy while original still refers to the same data; the write must
        // first give the copy its own elements.
        VarArrayPut(copy, 99, c.index);
        EXPECT_EQ(VarToInt(VarArrayGet(copy, c.index)), 99) << c.what;
        EXPECT_NE(VarToInt(VarArrayGet(original, c.index)), 99) << c.what;
    }
}

TEST_F(Variant_Array, PutOfTheArrayIntoItselfStoresTheOldValue) {
    QVariant a = VarArrayOf({1, 2});
    // Source and target are the same Variant. The value has to be taken before the write changes
    // the array, which gives [1, [1, 2]]; otherwise the inner array would show the change made
    // around it.
    VarArrayPut(a, a, {1});
    const QVariant inner = VarArrayGet(a, {1});
    ASSERT_TRUE(VarIsArray(inner));
    EXPECT_EQ(inner.toList(), (QVariantList{1, 2}));
}

TEST_F(Variant_Array, VarArrayOfIsZeroBasedVariantList) {
    const QVariantList values{1, QStringLiteral("dois"), 3.5, Null()};
    const QVariant a = VarArrayOf(values);
    EXPECT_EQ(VarType(a), varArray | varVariant);
    EXPECT_EQ(VarArrayDimCount(a), 1);
    EXPECT_EQ(VarArrayLowBound(a, 1), 0);
    EXPECT_EQ(VarArrayHighBound(a, 1), 3);
    // Compares the whole list, Null included, so putting values into an array may not convert or
    // drop any of them.
    EXPECT_EQ(a.toList(), values);
    EXPECT_EQ(S(VarToStr(VarArrayGet(a, {1}))), "dois");
    // A QVariantList from anywhere is the same array.
    EXPECT_EQ(VarArrayHighBound(QVariant(QVariantList{1, 2}), 1), 1);
    // An empty array has high bound -1, so a loop from low to high bound runs zero times without a
    // special case.
    EXPECT_EQ(VarArrayHighBound(VarArrayOf({}), 1), -1);
}

TEST_F(Variant_Array, IndicesAreChecked) {
    const QString outOfBounds = QStringLiteral("Índice de array variante fora dos limites");
    struct Case {
        QVariant array;
        QList<Integer> index;
        TErrorCheck check;
        QString message;
    };
    // Three rows and two columns. Unequal sizes make it possible to test an index that is wrong in
    // one dimension but would be fine in the other.
    const QVariant matrix = VarArrayCreate({1, 3, 0, 1}, varInteger);
    // Each index is held against its own dimension. In a row by row layout, {1, 2} would land on
    // offset 2, which is the cell of {2, 0}, so checking only the final offset would let it
    // through. Too few or too many indices is a different error, EVariantInvalidArgError, from an
    // index out of bounds. A Variant that holds no array, Null included, raises
    // EVariantNotAnArrayError.
    const Case cases[] = {
        {matrix, {0, 0}, IsA<EVariantBadIndexError>, outOfBounds},
        {matrix, {4, 0}, IsA<EVariantBadIndexError>, outOfBounds},
        {matrix, {1, 2}, IsA<EVariantBadIndexError>, outOfBounds},
        {matrix, {3, -1}, IsA<EVariantBadIndexError>, outOfBounds},
        {matrix, {1}, IsA<EVariantInvalidArgError>, QString()},
        {matrix, {1, 1, 1}, IsA<EVariantInvalidArgError>, QString()},
        {VarArrayOf({1, 2}), {2}, IsA<EVariantBadIndexError>, outOfBounds},
        {VarArrayOf({1, 2}), {-1}, IsA<EVariantBadIndexError>, outOfBounds},
        {VarArrayOf({}), {0}, IsA<EVariantBadIndexError>, outOfBounds},
        {VarArrayCreate({0, -1}, varInteger), {0}, IsA<EVariantBadIndexError>, outOfBounds},
        {QVariant(5), {0}, IsA<EVariantNotAnArrayError>, QStringLiteral("Variante não é um array")},
        {Null(), {0}, IsA<EVariantNotAnArrayError>, QString()},
    };
    for (const Case& c : cases) {
        // value(0) returns 0 for an empty list instead of failing, and Show copes with arrays, so
        // a label can be built for every row.
        const std::string label = Show(c.array) + " [" + std::to_string(c.index.value(0)) + "]";
        ExpectRaises([&] { VarArrayGet(c.array, c.index); }, c.check, c.message, "get " + label);
        ExpectRaises(
            [&] {
                // The rows are const and VarArrayPut needs a Variant it can write to, so each call
                // works on a copy of its own. The same errors are expected as for reading.
                QVariant a = c.array;
                VarArrayPut(a, 1, c.index);
            },
            c.check, c.message, "put " + label);
    }
    EXPECT_THROW(VarArrayGet(matrix, {0, 0}), EVariantError);
}

TEST_F(Variant_Array, BoundsOfAMissingDimensionOrANonArray) {
    const QVariant a = VarArrayCreate({1, 3}, varInteger);
    // Dimension numbers start at 1, so 0 is as wrong as one past the last. A dimension that does
    // not exist is reported like a bad index.
    EXPECT_THROW(VarArrayLowBound(a, 0), EVariantBadIndexError);
    EXPECT_THROW(VarArrayHighBound(a, 2), EVariantBadIndexError);
    EXPECT_THROW(VarArrayHighBound(VarArrayOf({1}), 2), EVariantBadIndexError);
    EXPECT_THROW(VarArrayLowBound(QVariant(1), 1), EVariantNotAnArrayError);
    // Asking for the number of dimensions does not raise for other values; 0 means "not an array".
    // The bound functions do raise for them.
    EXPECT_EQ(VarArrayDimCount(QVariant(1)), 0);
    EXPECT_EQ(VarArrayDimCount(Null()), 0);
}

TEST_F(Variant_Array, CreateRejectsBadBoundsAndTypes) {
    struct Case {
        const char* what;
        QList<Integer> bounds;
        TVarType type;
    };
    // {5, 3} fails where {5, 4} would give an empty array. varOleStr is the element type for text;
    // varString and varUString are refused. In the two-dimensional row each side is modest, but
    // 32769 * 32769 is 1073807361 elements, so the product has to be checked as well. The extreme
    // bounds span 4294967296 values, which a 32-bit count would wrap to 0.
    const Case cases[] = {
        {"no bounds", {}, varInteger},
        {"odd bounds", {0, 1, 2}, varInteger},
        {"high below low - 1", {5, 3}, varInteger},
        {"String elements", {0, 1}, varString},
        {"UnicodeString elements", {0, 1}, varUString},
        {"Null elements", {0, 1}, varNull},
        {"Empty elements", {0, 1}, varEmpty},
        {"array elements", {0, 1}, varArray | varInteger},
        {"too many elements", {0, 1 << 30}, varByte},
        {"too many in two dimensions", {0, 1 << 15, 0, 1 << 15}, varByte},
        {"extreme bounds",
         {std::numeric_limits<Integer>::min(), std::numeric_limits<Integer>::max()},
         varByte},
    };
    for (const Case& c : cases) {
        EXPECT_THROW(VarArrayCreate(c.bounds, c.type), EVariantArrayCreateError) << c.what;
    }
}

// --- Arithmetic ---------------------------------------------------------------------------------

namespace {
using TBinary = QVariant (*)(const QVariant&, const QVariant&);

// One operation with its operands. The expected value also fixes the expected type, so writing 5
// or 5.0 in a row makes a difference.
struct ArithCase {
    const char* what;
    TBinary op;
    QVariant a, b;
    QVariant expected;
};

void CheckArith(const ArithCase& c) {
    const QVariant r = c.op(c.a, c.b);
    // The type is checked on its own because QVariant's == compares numbers across types: an
    // Integer 3 equals a Double 3.0 there, and a wrong result type would go unnoticed.
    EXPECT_EQ(VarType(r), VarType(c.expected)) << c.what << ": got " << Show(r);
    EXPECT_EQ(r, c.expected) << c.what << ": got " << Show(r) << ", expected " << Show(c.expected);
}
}  // namespace

TEST_F(Variant_Arith, IntegersStayIntegersAndWiden) {
    constexpr int maxInt = std::numeric_limits<int>::max();
    constexpr int minInt = std::numeric_limits<int>::min();
    constexpr qlonglong maxInt64 = std::numeric_limits<qlonglong>::max();
    // Small integers combine to Integer, and a result that does not fit moves to Int64: 2147483647
    // + 1 is 2147483648. Int64 operands keep Int64 even for small results. UInt64 covers values
    // beyond Int64, but 0 - 1 turns to a signed -1. Division cuts toward zero and mod takes the
    // sign of the dividend: -7 div 2 is -3, rest -1. Fractions round to even before div, so 7,5
    // becomes 8 and gives 4, and 6,5 becomes 6 and gives 3.
    const ArithCase cases[] = {
        {"1 + 2", VarAdd, 1, 2, 3},
        {"Smallint + Byte", VarAdd, QVariant::fromValue<qint16>(1), QVariant::fromValue<quint8>(2), 3},
        {"MaxInt + 1", VarAdd, maxInt, 1, QVariant(qlonglong(maxInt) + 1)},
        {"MinInt - 1", VarSub, minInt, 1, QVariant(qlonglong(minInt) - 1)},
        {"100000 * 100000", VarMul, 100000, 100000, QVariant(qlonglong(10000000000))},
        {"Int64 stays Int64", VarAdd, QVariant(qlonglong(1)), 2, QVariant(qlonglong(3))},
        {"LongWord + Integer", VarAdd, QVariant(1u), 2, QVariant(qlonglong(3))},
        {"UInt64 stays UInt64", VarAdd, QVariant(qulonglong(maxInt64) + 1), 1,
         QVariant(qulonglong(maxInt64) + 2)},
        {"UInt64 below zero", VarSub, QVariant(qulonglong(0)), 1, QVariant(qlonglong(-1))},
        {"True is -1", VarAdd, true, 1, 0},
        {"7 div 2", VarIntDiv, 7, 2, 3},
        {"-7 div 2", VarIntDiv, -7, 2, -3},
        {"-7 mod 2", VarMod, -7, 2, -1},
        {"7 mod -2", VarMod, 7, -2, 1},
        {"MinInt div -1", VarIntDiv, minInt, -1, QVariant(qlonglong(maxInt) + 1)},
        {"7,5 div 2 rounds 8", VarIntDiv, 7.5, 2, 4},
        {"6,5 div 2 rounds 6", VarIntDiv, 6.5, 2, 3},
        {"'9' mod 4", VarMod, QStringLiteral("9"), 4, 1},
        {"Int64 div", VarIntDiv, QVariant(qlonglong(10000000000)), 10, QVariant(qlonglong(1000000000))},
    };
    for (const ArithCase& c : cases) {
        CheckArith(c);
    }
}

TEST_F(Variant_Arith, MixedOperandsTakeTheWiderKind) {
    // Currency stays Currency beside integers and other Currency values, but times a Double gives
    // Double. 1 / 3 in Currency keeps four decimals, 0.3333. A date moved by a number is a date;
    // the distance between two dates, or a date times 2, is a plain Double. Dividing integers
    // always gives a float, even 6 / 3. Unassigned acts as the zero or empty text of the other
    // operand's kind, and two of them add up to Integer 0.
    const ArithCase cases[] = {
        {"Integer + Double", VarAdd, 1, 0.5, 1.5},
        {"Single + Integer", VarAdd, QVariant(0.5f), 1, 1.5},
        {"7 / 2", VarDiv, 7, 2, 3.5},
        {"6 / 3 is a float", VarDiv, 6, 3, 2.0},
        {"Currency + Integer", VarAdd, Cur(1.5), 2, Cur(3.5)},
        {"Integer - Currency", VarSub, 2, Cur(0.0001), Cur(1.9999)},
        {"Currency * Currency", VarMul, Cur(1.5), Cur(1.5), Cur(2.25)},
        {"Currency / Integer", VarDiv, Cur(10), 4, Cur(2.5)},
        {"Currency / 3 rounds", VarDiv, Cur(1), 3, Cur(0.3333)},
        {"Currency * Double is Double", VarMul, Cur(1.5), 1.5, 2.25},
        {"Date + Integer", VarAdd, Dt(45366.5), 1, Dt(45367.5)},
        {"Integer + Date", VarAdd, 1, Dt(45366.5), Dt(45367.5)},
        {"Date - Double", VarSub, Dt(45366.5), 0.5, Dt(45366)},
        {"Date - Date", VarSub, Dt(45367.25), Dt(45366), 1.25},
        {"Date * 2", VarMul, Dt(2), 2, 4.0},
        {"Unassigned + 5", VarAdd, Unassigned(), 5, 5},
        {"5 - Unassigned", VarSub, 5, Unassigned(), 5},
        {"Unassigned + Unassigned", VarAdd, Unassigned(), Unassigned(), 0},
        {"Unassigned * 1,5", VarMul, Unassigned(), 1.5, 0.0},
        {"Unassigned + text", VarAdd, Unassigned(), QStringLiteral("x"), QStringLiteral("x")},
    };
    for (const ArithCase& c : cases) {
        CheckArith(c);
    }
}

TEST_F(Variant_Arith, TextBesideANumberIsANumber) {
    // Plus joins only when both sides are text, so "10" + "5" is "105" while "10" - "5" is 5.
    // Beside a plain number, text is read as a Double, even when it looks whole: 1 + "2" is 3.0.
    // Beside Currency it is read as Currency, which rounds "0,00005" to 0 before the addition.
    const ArithCase cases[] = {
        {"'1,5' + 1", VarAdd, QStringLiteral("1,5"), 1, 2.5},
        {"1 + '2'", VarAdd, 1, QStringLiteral("2"), 3.0},
        {"'a' + 'b' joins", VarAdd, QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("ab")},
        {"'10' + '5' joins", VarAdd, QStringLiteral("10"), QStringLiteral("5"), QStringLiteral("105")},
        {"'10' - '5'", VarSub, QStringLiteral("10"), QStringLiteral("5"), 5.0},
        {"'3' * '4'", VarMul, QStringLiteral("3"), QStringLiteral("4"), 12.0},
        {"'2,5' + Currency", VarAdd, QStringLiteral("2,5"), Cur(1), Cur(3.5)},
        {"'0,00005' + Currency rounds", VarAdd, QStringLiteral("0,00005"), Cur(0), Cur(0)},
        {"8-bit text + 1", VarAdd, QVariant(QByteArray("2")), 1, 3.0},
    };
    for (const ArithCase& c : cases) {
        CheckArith(c);
    }
}

TEST_F(Variant_Arith, NullGivesNull) {
    const TBinary ops[] = {VarAdd, VarSub, VarMul, VarDiv, VarIntDiv, VarMod};
    // Zero, unreadable text and Null itself are included on purpose: Null divided by 0 and Null +
    // "abc" must give Null without raising, so the Null test has to come before conversion and
    // before the check for a zero divisor. All six operations run with Null on either side, 96
    // checks in all.
    const QVariant others[] = {1, 0, 2.5, Cur(1), Dt(1), QStringLiteral("abc"), Unassigned(), Null()};
    for (const TBinary op : ops) {
        for (const QVariant& other : others) {
            EXPECT_TRUE(VarIsNull(op(Null(), other))) << Show(other);
            EXPECT_TRUE(VarIsNull(op(other, Null()))) << Show(other);
        }
    }
    EXPECT_TRUE(VarIsNull(VarNeg(Null())));
}

TEST_F(Variant_Arith, VarNegKeepsTheKind) {
    struct Case {
        QVariant value;
        QVariant expected;
    };
    // Negating the smallest int gives 2147483648, which no Integer holds, so the result widens to
    // Int64. True is -1 as a number and becomes Integer 1. A date stays a date, text becomes a
    // Double and Unassigned an Integer 0.
    const Case cases[] = {
        {5, -5},
        {std::numeric_limits<int>::min(), QVariant(-qlonglong(std::numeric_limits<int>::min()))},
        {true, 1},
        {1.5, -1.5},
        {Cur(2.5), Cur(-2.5)},
        {Dt(1.5), Dt(-1.5)},
        {QStringLiteral("2,5"), -2.5},
        {Unassigned(), 0},
    };
    for (const Case& c : cases) {
        const QVariant r = VarNeg(c.value);
        EXPECT_EQ(VarType(r), VarType(c.expected)) << Show(c.value);
        EXPECT_EQ(r, c.expected) << Show(c.value) << ": got " << Show(r);
    }
}

TEST_F(Variant_Arith, VarConcatJoinsTexts) {
    struct Case {
        QVariant a, b;
        std::string expected;
    };
    // Both operands are turned into text whatever their type, so 1 and 2 join to "12" and True is
    // written as a word, not as -1. A single Null counts as empty text here, unlike in the
    // arithmetic operations.
    const Case cases[] = {
        {QStringLiteral("a"), 1, "a1"},           {1, 2, "12"},
        {1.5, QStringLiteral("x"), "1,5x"},       {Null(), QStringLiteral("a"), "a"},
        {QStringLiteral("a"), Unassigned(), "a"}, {true, Cur(2), "True2"},
    };
    for (const Case& c : cases) {
        const QVariant r = VarConcat(c.a, c.b);
        EXPECT_EQ(VarType(r), varUString) << Show(c.a) << " & " << Show(c.b);
        EXPECT_EQ(S(VarToStr(r)), c.expected) << Show(c.a) << " & " << Show(c.b);
    }
    // The exception to the rule above: with Null on both sides there is nothing to join, and the
    // result stays Null.
    EXPECT_TRUE(VarIsNull(VarConcat(Null(), Null())));
}

TEST_F(Variant_Arith, ErrorsAsThePlatform) {
    // Has to be a compile-time constant, because the lambdas below read it without capturing
    // anything.
    constexpr qlonglong maxInt64 = std::numeric_limits<qlonglong>::max();
    struct Case {
        const char* what;
        std::function<void()> call;
        TErrorCheck check;
        QString message;
    };
    // Which error appears depends on the kind of arithmetic. The slash is floating point: 1 / 0
    // raises EZeroDivide and 0 / 0 EInvalidOp. div and mod work on integers and raise EDivByZero,
    // also for 0,4, which rounds to 0 first. Integer results too big for 64 bits raise
    // EVariantOverflowError, while Double and Currency raise EOverflow; 1e308 * 10 passes the
    // largest double, about 1.8e308. Arrays and unknown types are refused, even beside Unassigned,
    // which otherwise adapts to its partner.
    const Case cases[] = {
        {"'abc' + 1", [] { VarAdd(QStringLiteral("abc"), 1); }, IsA<EVariantTypeCastError>,
         QStringLiteral("Não foi possível converter variante do tipo (UnicodeString) para o tipo (Double)")},
        {"'' * 2", [] { VarMul(QString(), 2); }, IsA<EVariantTypeCastError>, QString()},
        {"'x' + Currency", [] { VarAdd(QStringLiteral("x"), Cur(1)); }, IsA<EVariantTypeCastError>,
         QStringLiteral(
             "Não foi possível converter variante do tipo (UnicodeString) para o tipo (Currency)")},
        {"1 / 0", [] { VarDiv(1, 0); }, IsA<EZeroDivide>,
         QStringLiteral("Divisão de ponto flutuante por zero")},
        {"1,5 / 0,0", [] { VarDiv(1.5, 0.0); }, IsA<EZeroDivide>, QString()},
        {"0 / 0", [] { VarDiv(0, 0); }, IsA<EInvalidOp>,
         QStringLiteral("Operação de ponto flutuante inválida")},
        {"Currency / 0", [] { VarDiv(Cur(1), 0); }, IsA<EZeroDivide>, QString()},
        {"1 div 0", [] { VarIntDiv(1, 0); }, IsA<EDivByZero>, QStringLiteral("Divisão por zero")},
        {"1 mod 0", [] { VarMod(1, 0); }, IsA<EDivByZero>, QStringLiteral("Divisão por zero")},
        {"1 div 0,4 rounds to 0", [] { VarIntDiv(1, 0.4); }, IsA<EDivByZero>, QString()},
        {"MaxInt64 + 1", [] { VarAdd(QVariant(maxInt64), 1); }, IsA<EVariantOverflowError>, QString()},
        {"MaxInt64 * MaxInt64", [] { VarMul(QVariant(maxInt64), QVariant(maxInt64)); },
         IsA<EVariantOverflowError>, QString()},
        {"UInt64 * UInt64", [] { VarMul(QVariant(~qulonglong(0)), QVariant(~qulonglong(0))); },
         IsA<EVariantOverflowError>, QString()},
        {"1e308 * 10", [] { VarMul(1e308, 10); }, IsA<EOverflow>, QString()},
        {"Currency overflow", [] { VarMul(VarFromCurrency(Currency::MaxValue()), 2); }, IsA<EOverflow>,
         QString()},
        {"array + 1", [] { VarAdd(VarArrayOf({1}), 1); }, IsA<EVariantInvalidOpError>,
         QStringLiteral("Operação de variante inválida")},
        {"Unassigned + array", [] { VarAdd(Unassigned(), VarArrayOf({1})); }, IsA<EVariantInvalidOpError>,
         QString()},
        {"-array", [] { VarNeg(VarArrayOf({1})); }, IsA<EVariantInvalidOpError>, QString()},
        {"unknown type", [] { VarAdd(QVariant(QVariantMap()), 1); }, IsA<EVariantInvalidOpError>, QString()},
    };
    for (const Case& c : cases) {
        ExpectRaises(c.call, c.check, c.message, c.what);
    }
}

// --- Comparison ---------------------------------------------------------------------------------

namespace {
// Lets a failure print the relationship by name. Leaving out a default branch allows the compiler
// to warn when an enumerator is added; the "?" covers a value outside the enumeration.
const char* Name(TVariantRelationship R) {
    switch (R) {
        case vrEqual:
            return "vrEqual";
        case vrLessThan:
            return "vrLessThan";
        case vrGreaterThan:
            return "vrGreaterThan";
        case vrNotEqual:
            return "vrNotEqual";
    }
    return "?";
}
}  // namespace

TEST_F(Variant_Compare, CompareValueOrdersValues) {
    struct Case {
        QVariant a, b;
        TVariantRelationship expected;
    };
    // Numbers compare by value across types. The largest UInt64 and -1 have the same 64 bits, so a
    // cast to either type would wrongly call them equal. Two texts compare by character code: "B"
    // (66) comes before "a" (97), and é (0xE9) after "z" (0x7A). Text beside a number, Boolean or
    // date is converted to it first, so "10" is above 9. vrNotEqual means that no order exists, as
    // with NaN, or with Null or Unassigned beside a different kind of value.
    const Case cases[] = {
        {1, 1, vrEqual},
        {1, 2, vrLessThan},
        {2.5, 2, vrGreaterThan},
        {QVariant(qlonglong(1) << 40), std::numeric_limits<int>::max(), vrGreaterThan},
        {QVariant(~qulonglong(0)), QVariant(qlonglong(-1)), vrGreaterThan},
        {QVariant::fromValue<quint8>(5), QVariant::fromValue<qint16>(5), vrEqual},
        {1, 1.0, vrEqual},
        {Cur(1.5), 1.5, vrEqual},
        {Cur(2), 2, vrEqual},
        {Cur(2.0001), 2, vrGreaterThan},
        {-1, Cur(-0.5), vrLessThan},
        {Dt(45366), Dt(45366.5), vrLessThan},
        {Dt(45366), 45366, vrEqual},
        {true, false, vrGreaterThan},
        {true, -1, vrEqual},
        {QStringLiteral("a"), QStringLiteral("b"), vrLessThan},
        {QStringLiteral("a"), QStringLiteral("A"), vrGreaterThan},  // case-sensitive, by code
        {QStringLiteral("B"), QStringLiteral("a"), vrLessThan},
        {QStringLiteral("é"), QStringLiteral("z"), vrGreaterThan},  // not by locale
        {QStringLiteral("abc"), QStringLiteral("abc"), vrEqual},
        {QStringLiteral("ab"), QStringLiteral("abc"), vrLessThan},
        {QVariant(QByteArray("\xe7")), QStringLiteral("ç"), vrEqual},
        {QStringLiteral("10"), 9, vrGreaterThan},  // numerically, though "10" < "9" as text
        {9, QStringLiteral("10"), vrLessThan},
        {QStringLiteral("1,5"), 1.5, vrEqual},
        {QStringLiteral("1,5"), Cur(1.5), vrEqual},
        {QStringLiteral("True"), true, vrEqual},
        {false, QStringLiteral("0"), vrEqual},
        {QStringLiteral("15/03/2024"), VarFromDateTime(EncodeDate(2024, 3, 15)), vrEqual},
        {std::nan(""), std::nan(""), vrNotEqual},
        {std::nan(""), 1, vrNotEqual},
        {Null(), Null(), vrEqual},
        {Unassigned(), Unassigned(), vrEqual},
        {Null(), Unassigned(), vrNotEqual},
        {Unassigned(), Null(), vrNotEqual},
        {Null(), 0, vrNotEqual},
        {0, Null(), vrNotEqual},
        {Unassigned(), 0, vrNotEqual},
        {QString(), Unassigned(), vrNotEqual},
    };
    for (const Case& c : cases) {
        const TVariantRelationship r = VarCompareValue(c.a, c.b);
        // Name translates only the result; the expected side is printed by gtest itself.
        EXPECT_EQ(r, c.expected) << Show(c.a) << " vs " << Show(c.b) << ": got " << Name(r);
    }
}

TEST_F(Variant_Compare, EqualsIsThePlatformsOperator) {
    struct Case {
        QVariant a, b;
        bool equals;
        bool sameValue;
    };
    // The two columns part where Unassigned meets a zero, empty text or False: VarEquals lets it
    // take the other side's zero value, VarSameValue does not. Against "x" or 1 both are false, as
    // those are not zero values. Null equals only Null in both columns, and text beside a number
    // is still read as a number.
    const Case cases[] = {
        {Unassigned(), 0, true, false},
        {Unassigned(), QString(), true, false},
        {Unassigned(), false, true, false},
        {Unassigned(), Cur(0), true, false},
        {Unassigned(), 1, false, false},
        {QStringLiteral("x"), Unassigned(), false, false},
        {Unassigned(), Unassigned(), true, true},
        {Null(), Null(), true, true},
        {Null(), Unassigned(), false, false},
        {Null(), 0, false, false},
        {QString(), Null(), false, false},
        {QStringLiteral("1"), 1, true, true},
        {1, 1.0, true, true},
        {QVariant(5u), QVariant::fromValue<qint16>(5), true, true},
        {QStringLiteral("a"), QStringLiteral("A"), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VarEquals(c.a, c.b), c.equals) << Show(c.a) << " = " << Show(c.b);
        EXPECT_EQ(VarSameValue(c.a, c.b), c.sameValue) << Show(c.a) << " same " << Show(c.b);
    }
}

TEST_F(Variant_Compare, NullIsBelowEveryValueInMagnitude) {
    struct Case {
        QVariant a, b;
        TVariantRelationship expected;
    };
    // VarCompare always puts Null lowest, even under -1e300 and under Unassigned, where
    // VarCompareValue only answers vrNotEqual; that makes it usable for sorting rows with nulls.
    // Unassigned takes the other side's zero value, so it is above -1, equal to 0 and to empty
    // text, and below "a".
    const Case cases[] = {
        {Null(), Null(), vrEqual},
        {Null(), 0, vrLessThan},
        {Null(), -1e300, vrLessThan},
        {Null(), QString(), vrLessThan},
        {Null(), Unassigned(), vrLessThan},
        {QStringLiteral("a"), Null(), vrGreaterThan},
        {Unassigned(), -1, vrGreaterThan},
        {Unassigned(), 0, vrEqual},
        {Unassigned(), QString(), vrEqual},
        {QStringLiteral("a"), Unassigned(), vrGreaterThan},
        {Unassigned(), Unassigned(), vrEqual},
        {QStringLiteral("abc"), QStringLiteral("abd"), vrLessThan},
        {2, 1.5, vrGreaterThan},
    };
    for (const Case& c : cases) {
        const TVariantRelationship r = VarCompare(c.a, c.b);
        EXPECT_EQ(r, c.expected) << Show(c.a) << " vs " << Show(c.b) << ": got " << Name(r);
    }
}

TEST_F(Variant_Compare, IncomparableValuesRaise) {
    struct Case {
        const char* what;
        std::function<void()> call;
        TErrorCheck check;
    };
    // Text that cannot be read as the other side's type raises a cast error; it is not simply
    // reported as unequal. Arrays have no comparison, not even with an equal array, and VarEquals
    // refuses one beside Unassigned too.
    const Case cases[] = {
        {"'abc' vs 1", [] { VarCompareValue(QStringLiteral("abc"), 1); }, IsA<EVariantTypeCastError>},
        {"1 = 'abc'", [] { VarEquals(1, QStringLiteral("abc")); }, IsA<EVariantTypeCastError>},
        {"'sim' vs True", [] { VarCompareValue(QStringLiteral("sim"), true); }, IsA<EVariantTypeCastError>},
        {"'x' vs date", [] { VarCompare(QStringLiteral("x"), Dt(1)); }, IsA<EVariantTypeCastError>},
        {"arrays", [] { VarCompareValue(VarArrayOf({1}), VarArrayOf({1})); }, IsA<EVariantInvalidOpError>},
        {"array vs Unassigned", [] { VarEquals(VarArrayOf({1}), Unassigned()); },
         IsA<EVariantInvalidOpError>},
        {"unknown type", [] { VarCompare(QVariant(QVariantMap()), 1); }, IsA<EVariantInvalidOpError>},
    };
    for (const Case& c : cases) {
        ExpectRaises(c.call, c.check, QString(), c.what);
    }
    // Null and Unassigned beside an array are decided before the values are looked at.
    EXPECT_EQ(VarCompareValue(Null(), VarArrayOf({1})), vrNotEqual);
    EXPECT_FALSE(VarEquals(Null(), VarArrayOf({1})));
}

// A TBcd held in a Variant (what FMTBcd fields give) converts, compares and sums exactly.
TEST(Variant_Bcd, ConvertsComparesAndComputesExactly) {
    // A TBcd enters the Variant through fromValue as a type of its own. The comma in the text is
    // read with the process settings, which this test does not reset itself.
    const QVariant v = QVariant::fromValue(StrToBcd(QStringLiteral("1234,565")));
    EXPECT_EQ(VarType(v), varFMTBcd);
    EXPECT_TRUE(VarIsNumeric(v));
    EXPECT_EQ(S(VarToStr(v)), "1234,565");
    EXPECT_DOUBLE_EQ(VarToDouble(v), 1234.565);
    // Currency holds this value without loss, as raw 12345650, because three decimals fit within
    // its four.
    EXPECT_EQ(S(CurrToStr(VarToCurrency(v))), "1234,565");
    EXPECT_EQ(VarToInt(v), 1235);
    EXPECT_TRUE(VarToBool(v));

    const QVariant tenth = QVariant::fromValue(StrToBcd(QStringLiteral("0,1")));
    const QVariant fifth = QVariant::fromValue(StrToBcd(QStringLiteral("0,2")));
    // As doubles, 0.1 + 0.2 gives 0.30000000000000004. Seeing the type stay varFMTBcd and the text
    // read exactly "0,3" shows that the sum never passed through a double.
    const QVariant sum = VarAdd(tenth, fifth);
    EXPECT_EQ(VarType(sum), varFMTBcd);
    EXPECT_EQ(S(VarToStr(sum)), "0,3");
    // Trailing zeros do not affect equality: 0,3 and 0,30 are the same number.
    EXPECT_TRUE(VarEquals(sum, QVariant::fromValue(StrToBcd(QStringLiteral("0,30")))));
    // The other operand may be an Integer, a Currency or text; it is brought to decimal form, so
    // 1234,565 - 1234 leaves exactly 0,565.
    EXPECT_EQ(S(VarToStr(VarSub(v, 1234))), "0,565");
    EXPECT_EQ(S(VarToStr(VarMul(tenth, Cur(3)))), "0,3");
    EXPECT_EQ(S(VarToStr(VarNeg(tenth))), "-0,1");
    // Plus beside a TBcd adds: the text "1,5" is read as a number and is not joined to "0,1".
    EXPECT_EQ(S(VarToStr(VarAdd(QStringLiteral("1,5"), tenth))), "1,6");

    EXPECT_EQ(VarCompareValue(v, 1234), vrGreaterThan);
    EXPECT_EQ(VarCompareValue(tenth, QStringLiteral("0,1")), vrEqual);
    EXPECT_EQ(VarCompareValue(tenth, 0.5), vrLessThan);
    // Holds because Currency stores 0.1 as the whole number 1000, which converts to decimal
    // without the error a double would bring.
    EXPECT_EQ(VarCompareValue(Cur(0.1), tenth), vrEqual);

    const QVariant fromText = VarAsType(QStringLiteral("-7,25"), varFMTBcd);
    EXPECT_EQ(VarType(fromText), varFMTBcd);
    EXPECT_EQ(S(VarToStr(fromText)), "-7,25");
    EXPECT_EQ(S(VarToStr(VarAsType(Cur(2.5), varFMTBcd))), "2,5");
    // The name differs from the constant's spelling, and error messages that mention this type
    // would show it in this form.
    EXPECT_EQ(S(VarTypeAsText(varFMTBcd)), "FMTBcdVariantType");
}

// The inline readers agree with QVariant's own calls for values stored inside the Variant and on
// the heap, and their copies and in-place writes leave the other Variants alone.
TEST(Variant_Peek, ReadsCopiesAndWritesLikeQVariant) {
    // One dimension from 0 to 2 with its three elements. It stands for the values that QVariant
    // keeps on the heap and shares between copies, as opposed to the small ones kept inside.
    const TVarArray Big{varInteger, {{0, 2}}, {1, 2, 3}};  // too large to sit inside a Variant
    const struct {
        const char* Name;
        QVariant Value;
    } Cases[] = {
        {"Unassigned", Unassigned()},
        {"Null", Null()},
        {"Integer", QVariant(-7)},
        {"Int64", QVariant(qint64(1) << 40)},
        {"Double", QVariant(0.5)},
        {"Currency", Cur(-12.3456)},
        {"TDateTime", VarFromDateTime(TDateTime(45000.25))},
        {"TBcd", QVariant::fromValue(StrToBcd(QStringLiteral("-99999999999999999999999999999999999999")))},
        {"String", QVariant(QStringLiteral("ação"))},
        {"Array", QVariant::fromValue(Big)},
    };
    for (const auto& C : Cases) {
        // Adds the row's name to every failure in this pass, including those from checks that
        // carry no label of their own.
        SCOPED_TRACE(C.Name);
        const QVariant& V = C.Value;
        // Spells out the two states in Qt terms: Unassigned is an invalid QVariant, Null is a
        // valid one whose type is Nullptr.
        EXPECT_EQ(VarIsNullOrEmpty(V), !V.isValid() || V.typeId() == QMetaType::Nullptr);
        // VarPeek gives a pointer only for the exact stored type and never converts: asking for
        // int on the Int64 row has to give null, although QVariant::toInt would return a number.
        EXPECT_EQ(VarPeek<int>(V) != nullptr, V.typeId() == QMetaType::Int);
        EXPECT_EQ(VarPeek<QString>(V) != nullptr, V.typeId() == QMetaType::QString);
        // Null for all rows but the TBcd one, so the block runs once. That value has 38 digits,
        // far more than a double or an Int64 could carry, so a detour through either would change
        // it.
        if (const TBcd* B = VarPeek<TBcd>(V)) {
            EXPECT_EQ(*B, V.value<TBcd>());
            EXPECT_TRUE(B->Value == V.value<TBcd>().Value);
            const QVariant Copy = VarCopyOf<TBcd>(V);
            EXPECT_EQ(Copy.typeId(), V.typeId());
            // The stored Value is compared directly, in addition to ==, so the copy has to match
            // in its representation and not only as a number.
            EXPECT_TRUE(Copy.value<TBcd>().Value == B->Value);
        }
        if (const TVarArray* A = VarPeek<TVarArray>(V)) {
            EXPECT_EQ(*A, Big);
            // Heap storage: a copy shares it, so neither may be written in place.
            QVariant Original = V;
            const QVariant Copy = VarCopyOf<TVarArray>(Original);
            // VarPeekOwn refuses although the type is right: the heap block is shared with Copy,
            // and with V before that. A pointer handed out here would let one write change all
            // three.
            EXPECT_EQ(VarPeekOwn<TVarArray>(Original), nullptr);
            EXPECT_EQ(Copy.value<TVarArray>(), Big);
        }
    }
    // The pointer leads into a temporary Variant, which lives until the end of the full
    // expression. Kept in a variable for the next statement, it would dangle.
    EXPECT_EQ(*VarPeek<Currency>(Cur(-12.3456)), Currency(-12.3456));
    EXPECT_EQ(VarCopyOf<TDateTime>(VarFromDateTime(TDateTime(45000.25))), VarFromDateTime(TDateTime(45000.25)));
    // The copy has to keep the metatype of the source, LongLong, and not switch to another 64-bit
    // type of the same width.
    EXPECT_EQ(VarCopyOf<qint64>(QVariant(qint64(1) << 40)).typeId(), QMetaType::LongLong);

    // A string written in place changes only its own Variant.
    QVariant Text = QStringLiteral("antes");
    // Taken before the write so that there is a second Variant that could be affected by it.
    const QVariant Copy = VarCopyOf<QString>(Text);
    // Unlike the array above, a QString sits inside the Variant itself, so Text has its own
    // QString object and may be written even though a copy exists. The characters may be shared,
    // but assigning a new string replaces them for this object only.
    QString* Own = VarPeekOwn<QString>(Text);
    // Fatal on failure, because the next statement writes through the pointer.
    ASSERT_NE(Own, nullptr);
    *Own = QStringLiteral("depois");
    EXPECT_EQ(Text.toString(), QStringLiteral("depois"));
    EXPECT_EQ(Copy.toString(), QStringLiteral("antes"));
    QVariant Number = 5;
    // Asking for the wrong type gives null and leaves the number as it is, so a caller has to test
    // the result unless the type is already known, as with the int written next.
    EXPECT_EQ(VarPeekOwn<QString>(Number), nullptr);
    *VarPeekOwn<int>(Number) = 6;
    // Read back through QVariant's own call, which shows that the write through the pointer
    // reached the stored value and not a copy of it.
    EXPECT_EQ(Number.toInt(), 6);
}
