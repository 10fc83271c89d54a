/*
 * Checks the rules shared by the database drivers without opening a database: how a driver is
 * found by its identifier, how errors build their message and code, how connection parameters are
 * read, and which savepoint names are accepted. The tests are independent of each other and
 * compare complete messages, so a change of wording, prefix or code shows up here.
 */
#include <gtest/gtest.h>

#include "platform/classes/StringList.h"
#include "platform/db/drivers/Driver.h"
#include "tests/support/TestUtil.h"

using namespace dbdriver;

namespace {

TEST(DriverTest, FindsDriversByIdIgnoringCaseAndNamesAnUnknownOne) {
    // Each pair holds the identifier asked for and the one the driver reports. OpenOdbc is an
    // alias that leads to ODBC, and ORA comes back as Ora.
    const char* const Ids[][2] = {{"sqlite", "SQLite"}, {"PG", "PG"},       {"fb", "FB"},    {"ODBC", "ODBC"},
                                  {"OpenOdbc", "ODBC"}, {"openodbc", "ODBC"}, {"mssql", "MSSQL"}, {"ORA", "Ora"}};
    for (const auto& Id : Ids) {
        EXPECT_EQ(FindDriver(QString::fromUtf8(Id[0])).DriverID(), QString::fromUtf8(Id[1])) << Id[0];
    }
    try {
        Connect({{QStringLiteral("DriverID"), QStringLiteral("XYZ")},
                 {QStringLiteral("Password"), QStringLiteral("segredo")}});
        FAIL() << "no error";
    } catch (const EDriverError& E) {
        EXPECT_EQ(E.FDCode(), code::UnknownDriver);
        // The exact comparison also shows that the other parameters, the password among them, stay
        // out of the message. No driver was found, so the prefix names none.
        EXPECT_EQ(E.Message(), QStringLiteral("[Tarnex]-101. DriverID desconhecido: XYZ"));
        EXPECT_TRUE(E.Errors().empty());
    }
}

TEST(DriverTest, ServerErrorsKeepTheServersTextAndLayerErrorsCarryThePrefix) {
    // An error with two server entries: their texts are joined by a line break in the given order,
    // with no prefix. Codes and object names stay available through Errors.
    const EDriverError Server(
        QStringLiteral("FB"), ekUKViolated,
        {{335544665, QStringLiteral("23000"),
          QStringLiteral("violation of PRIMARY or UNIQUE KEY constraint \"PK_T\" on table \"T\""),
          QStringLiteral("PK_T")},
         {335545072, QString(), QStringLiteral("Problematic key value is (\"A\" = 1)"), QString()}});
    EXPECT_EQ(Server.Message(),
              QStringLiteral("violation of PRIMARY or UNIQUE KEY constraint \"PK_T\" on table \"T\"\r\n"
                             "Problematic key value is (\"A\" = 1)"));
    EXPECT_EQ(Server.FDCode(), code::EngineError);
    EXPECT_EQ(Server.Kind(), ekUKViolated);
    ASSERT_EQ(Server.Errors().size(), 2u);
    EXPECT_EQ(Server.Errors()[0].ObjName, QStringLiteral("PK_T"));

    // An error raised by the driver layer itself has no server entries, so its message carries the
    // driver and the code.
    const EDriverError Layer = EDriverError::Layer(QStringLiteral("PG"), code::StatementState,
                                                   QStringLiteral("Não há cursor aberto"));
    EXPECT_EQ(Layer.Message(), QStringLiteral("[Tarnex][PG]-105. Não há cursor aberto"));
    EXPECT_EQ(Layer.Kind(), ekOther);
    // The class the components translate from.
    EXPECT_NE(dynamic_cast<const EDatabaseError*>(&Layer), nullptr);
}

TEST(DriverTest, ParamsMatchNamesIgnoringCaseAndCheckTheirValues) {
    TStringList Lines;
    Lines.Add(QStringLiteral("DriverID=SQLite"));
    // Only the first equals sign separates name from value, so the second one stays part of the
    // path.
    Lines.Add(QStringLiteral("database=/tmp/a=b.sdb"));
    Lines.Add(QStringLiteral("sem sinal de igual"));
    // Spaces around a number are ignored: " 250 " reads as 250.
    Lines.Add(QStringLiteral("BusyTimeout= 250 "));
    TDriverParams Params = TDriverParams::FromStrings(Lines);
    EXPECT_EQ(Params.Value(QStringLiteral("DATABASE")), QStringLiteral("/tmp/a=b.sdb"));
    EXPECT_FALSE(Params.Has(QStringLiteral("sem sinal de igual")));
    EXPECT_EQ(Params.IntValue(QStringLiteral("busytimeout"), 10), 250);
    // Port was not given, so the default passed in comes back.
    EXPECT_EQ(Params.IntValue(QStringLiteral("Port"), 3050), 3050);
    // The name differs in case from the line above, yet the value is replaced and not added beside
    // the old one.
    Params.SetValue(QStringLiteral("DATABASE"), QStringLiteral("outro.sdb"));
    EXPECT_EQ(Params.Value(QStringLiteral("Database")), QStringLiteral("outro.sdb"));

    // An empty value counts as not given and yields the default, here true. An unknown word is
    // refused instead of falling back to it.
    const struct {
        const char* Value;
        bool Ok;
        bool Result;
    } Bools[] = {{"True", true, true}, {"false", true, false}, {"1", true, true},
                 {"0", true, false},   {"", true, true},       {"talvez", false, false}};
    for (const auto& Case : Bools) {
        Params.SetValue(QStringLiteral("ForeignKeys"), QString::fromUtf8(Case.Value));
        if (Case.Ok) {
            EXPECT_EQ(Params.BoolValue(QStringLiteral("ForeignKeys"), true), Case.Result) << Case.Value;
        } else {
            try {
                Params.BoolValue(QStringLiteral("ForeignKeys"), true);
                ADD_FAILURE() << Case.Value;
            } catch (const EDriverError& E) {
                EXPECT_EQ(E.FDCode(), code::BadParam);
                EXPECT_EQ(E.Message(),
                          QStringLiteral(
                              "[Tarnex][SQLite]-102. Valor inválido para o parâmetro ForeignKeys: talvez"));
            }
        }
    }
    Params.SetValue(QStringLiteral("Port"), QStringLiteral("-1"));
    // A negative number is refused, and the default does not stand in for it.
    EXPECT_THROW(Params.IntValue(QStringLiteral("Port"), 3050), EDriverError);
}

TEST(DriverTest, SavepointNamesAreIdentifiersOnly) {
    for (const char* Good : {"sp1", "_a", "Nivel_2"}) {
        EXPECT_NO_THROW(CheckSavepointName(QStringLiteral("SQLite"), QString::fromUtf8(Good))) << Good;
    }
    // Refused are an empty name, a leading digit, spaces, punctuation, letters outside ASCII and
    // quotes.
    for (const char* Bad : {"", "1a", "a b", "a;drop table t", "ação", "\"x\""}) {
        EXPECT_THROW(CheckSavepointName(QStringLiteral("SQLite"), QString::fromUtf8(Bad)), EDriverError)
            << Bad;
    }
    // The letters are all allowed, so it is the length of 64 that is refused.
    EXPECT_THROW(CheckSavepointName(QStringLiteral("SQLite"), QString(64, u'a')), EDriverError);
}

}  // namespace
