// The SQL vocabulary of npqUtil, the "TnpqResource" word lists and the keyword list of npqWords.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <memory>
#include <string>

#include "core/nUtil/Ganchos.h"
#include "platform/classes/StringList.h"
#include "platform/db/MemTable.h"
#include "platform/os/Clock.h"
#include "platform/os/UserInteraction.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/widgets/DesktopInteraction.h"
#include "viewer/npqUtil.h"
#include "viewer/npqWords.h"

namespace {

std::string S(const QString& Text) {
    return Text.toStdString();
}

// Fixture for tests that may show a dialog or change the global clock or date formats. The
// scripted interaction is active for the whole test.
class SqlWordsTest : public ::testing::Test {
protected:
    void TearDown() override {
        // An empty function takes the test clock away. This and the format settings are global, so
        // they are put back even when a check in the test failed.
        rtl::SetClock({});
        rtl::ResetFormatSettings();
        // Verifying here makes a test fail when a dialog it announced never appeared. ExpectError
        // must therefore be called before the statement that shows the error.
        EXPECT_EQ(S(Script.Verify()), "");
    }
    // The next prompt is the error dialog with Text; it is closed with its OK button.
    void ExpectError(const QString& Text) {
        Script.ExpectModal(Text).Do([](TModalWindow& W) { TLiveWindow(W).Click("button0"); });
    }

    TScriptedInteraction Script;
    // Declared after Script, because it refers to it: members are destroyed in reverse order, so
    // the guard is gone before the script.
    rtl::TInteractionGuard Guard{Script};
};

QByteArray ResourceBytes(const QString& Name) {
    // The path leads into the resources compiled into the program. An entry that is not there
    // gives an empty array, which then fails the check of its size.
    QFile File(QStringLiteral(":/TnpqResource/") + Name);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

// A resource entry: id, length byte, text.
QByteArray Entry(int Id, const QByteArray& Text) {
    QByteArray E;
    // The id takes two bytes, low byte first: 300 would be stored as 2C 01. The length has a
    // single byte, so a text can have 255 bytes at most.
    E.append(static_cast<char>(Id & 0xFF));
    E.append(static_cast<char>(Id >> 8));
    E.append(static_cast<char>(Text.size()));
    return E + Text;
}
// An id of 0 ends the entries. The size is given explicitly because a length taken from the C
// string would stop at the first zero byte.
const QByteArray End("\0\0", 2);

// A memory table that publishes "SQL" and "DatabaseName" as database datasets do.
class TNpqSqlTable : public TkbmMemTable {
    TARNEX_CLASS(TNpqSqlTable, TkbmMemTable)
public:
    explicit TNpqSqlTable(TComponent* AOwner = nullptr) : TkbmMemTable(AOwner) {}
    // The list stays with the table, which creates it together with itself, so the pointer is not
    // null and the caller must not delete it.
    TStrings* SQL() const { return FSQL.get(); }
    QString DatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const QString& Value) { FDatabaseName = Value; }

private:
    std::unique_ptr<TStringList> FSQL = std::make_unique<TStringList>();
    QString FDatabaseName;
};

}  // namespace

TARNEX_IMPLEMENT_CLASS(TNpqSqlTable) {
    // SQL is published with a getter only: its lines are changed through the list and the list
    // itself is not exchanged. npqUtil finds both properties by these names.
    P.Strings("SQL", &TNpqSqlTable::SQL);
    P.String("DatabaseName", &TNpqSqlTable::DatabaseName, &TNpqSqlTable::SetDatabaseName);
}

// ---- Resources and the keyword list -----------------------------------------------------------

TEST(SqlWordsResources, TheWordListsHaveTheirSizesAndCounts) {
    struct Case {
        QString Name;
        qsizetype Bytes;
        Integer Count;
        Integer Position;
        QString Word;
    };
    // The sizes follow from the entry layout. The 364 keywords take 3 bytes each for id and
    // length, 1092 in all, their texts have 2035 characters, and the ending id takes 2 more, which
    // makes 3129.
    const Case Cases[] = {
        {"TNPQKEYWORDS", 3129, 364, 363, "SMALLDATETIME"},
        {"TNRWOBJECTS", 212, 23, 17, "Wobrix REPORT WIZARD"},
        {"TNRWPROPERTIES", 1240, 102, 101, "DataModel"},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(ResourceBytes(C.Name).size(), C.Bytes) << S(C.Name);
        TStringList List;
        // The starting value shows that Text is cleared when a list is passed. The id 5 selects
        // nothing in that case; all entries go to the list.
        QString Text = QStringLiteral("x");
        npqUtil::GetResourceText(Text, C.Name.toLower(), 5, &List);  // names ignore case
        EXPECT_EQ(S(Text), "") << S(C.Name);
        // The count is asserted first because the next line reads a position that exists only in a
        // complete list.
        ASSERT_EQ(List.Count(), C.Count) << S(C.Name);
        EXPECT_EQ(S(List.Strings(C.Position)), S(C.Word)) << S(C.Name);
    }
}

TEST(SqlWordsResources, KeywordsSitAtIdMinusOneGroupedByLength) {
    // The list is shared by its callers and does not belong to them; a second call returns the
    // same pointer.
    const TStrings* Words = npqWords::GetKeywords();
    ASSERT_EQ(Words->Count(), 364);
    EXPECT_EQ(npqWords::GetKeywords(), Words);  // loaded once
    struct Probe {
        Integer Position;
        const char* Word;
    };
    // Positions count from 0 and ids from 1: BETWEEN at position 229 has id 230, the id by which a
    // later test reads it from the resource.
    for (const Probe P :
         {Probe{0, " "}, Probe{1, "<"}, Probe{2, "="}, Probe{3, ">"}, Probe{10, "\""}, Probe{25, "\\"},
          Probe{30, "~"}, Probe{31, "<="}, Probe{33, "<>"}, Probe{36, "ASC"}, Probe{71, "NOT"},
          Probe{80, "SUM"}, Probe{104, "LIKE"}, Probe{229, "BETWEEN"}, Probe{360, "RETURN_VALUE"}}) {
        EXPECT_EQ(S(Words->Strings(P.Position)), P.Word) << P.Position;
    }
    // Ids by length, as the query model's length table has them; ASC (id 37) is the one of
    // length 3 among the two-character words.
    struct Range {
        Integer Length, First, Last;
    };
    // The ranges join without gaps from id 1 to 364, so each keyword has its length checked.
    // Inserting a word would shift all later ids and show up here.
    for (const Range R :
         {Range{1, 1, 31}, Range{2, 32, 47}, Range{3, 48, 83}, Range{4, 84, 133}, Range{5, 134, 181},
          Range{6, 182, 228}, Range{7, 229, 272}, Range{8, 273, 313}, Range{9, 314, 338}, Range{10, 339, 351},
          Range{11, 352, 360}, Range{12, 361, 361}, Range{13, 362, 364}}) {
        for (Integer Id = R.First; Id <= R.Last; ++Id) {
            // Id 37 lies in the range 32 to 47 of the two-character words, but ASC has three.
            const Integer Expected = Id == 37 ? 3 : R.Length;
            EXPECT_EQ(Words->Strings(Id - 1).size(), Expected)
                << "id " << Id << " " << S(Words->Strings(Id - 1));
        }
    }
}

TEST_F(SqlWordsTest, OneEntryIsReadByIdAndAMissingIdIsShownAndEmpty) {
    // Without a list, the function looks for one id and returns its text.
    QString Text;
    npqUtil::GetResourceText(Text, QStringLiteral("TnpqKeywords"), 230, nullptr);
    EXPECT_EQ(S(Text), "BETWEEN");
    npqUtil::GetResourceText(Text, QStringLiteral("TNRWOBJECTS"), 1, nullptr);
    EXPECT_EQ(S(Text), "BARCODE");

    ExpectError(QStringLiteral("Erro: Caracter [99] não existe em recurso [TNRWOBJECTS]"));
    // The old value shows that a failed lookup clears Text and does not leave the previous word in
    // it.
    Text = QStringLiteral("antes");
    npqUtil::GetResourceText(Text, QStringLiteral("TNRWOBJECTS"), 99, nullptr);
    EXPECT_EQ(S(Text), "");
    // Id 0 is the end mark and so can never be found as an entry. The message repeats the resource
    // name in the spelling of the caller.
    ExpectError(QStringLiteral("Erro: Caracter [0] não existe em recurso [TnrwObjects]"));
    npqUtil::GetResourceText(Text, QStringLiteral("TnrwObjects"), 0, nullptr);
    EXPECT_EQ(S(Text), "");

    // An unknown id shows a dialog and the call returns, but an unknown resource raises EnpqError
    // and shows nothing.
    try {
        npqUtil::GetResourceText(Text, QStringLiteral("TNPQNADA"), 1, nullptr);
        ADD_FAILURE() << "a missing resource was read";
    } catch (const EnpqError& E) {
        EXPECT_EQ(S(E.Message()), "Erro: Não foi possível encontrar recurso de caracter [TNPQNADA]");
    }
}

TEST(SqlWordsResources, EntriesThatRunPastTheEndAreRefused) {
    // Two sound entries come first in the damaged rows, so a reader that adds entries while it
    // reads would leave them in the list.
    const QByteArray Good = Entry(1, "AB") + Entry(2, "CDE");
    struct Case {
        const char* What;
        QByteArray Data;
        bool Damaged;
        int Count;  // entries read with a list when not damaged
    };
    // The arrays are built with explicit sizes because they contain zero bytes. The entry
    // "\x03\x00\x09XY" announces nine bytes and has two. The length FF has to be read as 255;
    // taken as a signed value it would be -1 and could slip past the check.
    const Case Cases[] = {
        {"ended by id 0", Good + End + Entry(3, "ignored"), false, 2},
        {"ended by the data", Good, false, 2},
        {"empty", QByteArray(), false, 0},
        {"half an id", Good + QByteArray(1, '\x03'), true, 0},
        {"id without length", Good + QByteArray("\x03\x00", 2), true, 0},
        {"text past the end", Good + QByteArray("\x03\x00\x09XY", 5), true, 0},
        {"length 255 of 1 byte", QByteArray("\x01\x00\xFFZ", 4), true, 0},
    };
    for (const Case& C : Cases) {
        TStringList List;
        QString Text;
        try {
            npqUtil::ReadResourceText(C.Data, Text, QStringLiteral("TESTE"), 0, &List);
            EXPECT_FALSE(C.Damaged) << C.What;
            EXPECT_EQ(List.Count(), C.Count) << C.What;
        } catch (const EnpqError& E) {
            EXPECT_TRUE(C.Damaged) << C.What << ": " << S(E.Message());
            EXPECT_EQ(S(E.Message()), "Erro: Recurso de caracter [TESTE] danificado") << C.What;
            // Damage anywhere in the data leaves the list empty, even though the first two entries
            // could be read.
            EXPECT_EQ(List.Count(), 0) << C.What;
        }
    }

    QString Text;
    // A search for one id stops at its match, so the damaged third entry is not reached.
    npqUtil::ReadResourceText(Good + QByteArray("\x03\x00\x09XY", 5), Text, QStringLiteral("TESTE"), 2,
                              nullptr);
    EXPECT_EQ(S(Text), "CDE");  // found before the damage
    // ReadResourceText raises for an id it does not find, where GetResourceText shows the error
    // and returns an empty text.
    EXPECT_THROW(npqUtil::ReadResourceText(Good, Text, QStringLiteral("TESTE"), 3, nullptr), EnpqError);
    EXPECT_THROW(npqUtil::ReadResourceText(Entry(4, "") + End, Text, QStringLiteral("TESTE"), 4, nullptr),
                 EnpqError);  // an empty text counts as missing
    // The length counts bytes of the stored encoding: Ç, ã and o take one each, so the entry has
    // length 3.
    npqUtil::ReadResourceText(Entry(1, "\xC7\xE3o"), Text, QStringLiteral("TESTE"), 1, nullptr);
    EXPECT_EQ(S(Text), "Ção");  // Windows-1252
}

// ---- SQL words --------------------------------------------------------------------------------

TEST(SqlWordsOperators, FilterOperatorsComeFromKeywordPositions) {
    struct Case {
        TnpqFilterOper Oper;
        const char* Sql;
    };
    // The negated forms are put together from two words. The value 13 lies past the operators
    // listed here and gives an empty text, not an error.
    const Case Cases[] = {
        {npqFilterEqual, "="},
        {npqFilterBetween, "BETWEEN"},
        {npqFilterGT, ">"},
        {npqFilterGE, ">="},
        {npqFilterLT, "<"},
        {npqFilterLE, "<="},
        {npqFilterLike, "LIKE"},
        {npqFilterNotEqual, "<>"},
        {npqFilterNotBetween, "NOT BETWEEN"},
        {npqFilterNotLike, "NOT LIKE"},
        {npqFilterInclusion, "INCLUSION"},
        {npqFilterExists, "EXISTS"},
        {npqFilterNotExists, "NOT EXISTS"},
        {static_cast<TnpqFilterOper>(13), ""},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(S(npqUtil::GetFilterOperSQL(C.Oper)), C.Sql) << C.Oper;
    }
}

TEST(SqlWordsOperators, AggregatesOfHiddenKindsNeedWithHidden) {
    struct Case {
        TnpqShow Show;
        const char* Shown;
        const char* Hidden;  // with WithHidden
    };
    // The result includes the opening parenthesis, so the caller adds the field and the closing
    // one. Plain and grouped fields have no function in either mode. For the hidden kinds the
    // function appears only when the second argument is true.
    const Case Cases[] = {
        {npqShow, "", ""},
        {npqShowGroup, "", ""},
        {npqShowSum, "SUM(", "SUM("},
        {npqShowCount, "COUNT(", "COUNT("},
        {npqShowMin, "MIN(", "MIN("},
        {npqShowMax, "MAX(", "MAX("},
        {npqShowAverage, "AVG(", "AVG("},
        {npqHide, "", ""},
        {npqHideGroup, "", ""},
        {npqHideSum, "", "SUM("},
        {npqHideCount, "", "COUNT("},
        {npqHideMin, "", "MIN("},
        {npqHideMax, "", "MAX("},
        {npqHideAverage, "", "AVG("},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(S(npqUtil::GetAggregateFunctions(C.Show, false)), C.Shown) << C.Show;
        EXPECT_EQ(S(npqUtil::GetAggregateFunctions(C.Show, true)), C.Hidden) << C.Show;
    }
}

TEST(SqlWordsOperators, CaptionsComparisonsJoinsAndFieldTypes) {
    // The word for hidden agrees in gender with the function, Oculta with Média and Oculto with
    // Mín, so one fixed suffix would not do for all captions.
    EXPECT_EQ(S(npqUtil::GetShowCaption(npqHideAverage)), "Média (Oculta)");
    EXPECT_EQ(S(npqUtil::GetShowCaption(npqHideMin)), "Mín (Oculto)");
    // Values outside the enumeration fall back to a default caption here and for the alignment
    // below.
    EXPECT_EQ(S(npqUtil::GetShowCaption(static_cast<TnpqShow>(40))), "Mostrar");
    // The second argument decides whether the absence of an order gets a caption of its own or an
    // empty text.
    EXPECT_EQ(S(npqUtil::GetSortCaption(npqSortNone, false)), "");
    EXPECT_EQ(S(npqUtil::GetSortCaption(npqSortNone, true)), "Sem ordem");
    EXPECT_EQ(S(npqUtil::GetSortCaption(npqSortDescending, false)), "Descendente");
    EXPECT_EQ(S(npqUtil::GetAlignmentCaption(taCenter)), "Centro");
    EXPECT_EQ(S(npqUtil::GetAlignmentCaption(static_cast<TAlignment>(9))), "Esquerda");

    // Comparison operators come with a blank on both sides and join keywords with one at the end,
    // ready to be put between other parts of a statement.
    EXPECT_EQ(S(npqUtil::GetComparisonOperators(npqJoinGE)), " >= ");
    EXPECT_EQ(S(npqUtil::GetComparisonOperators(npqJoinNotEqual)), " <> ");
    EXPECT_EQ(S(npqUtil::GetJoinKeyword(npqJoinLeft)), "LEFT OUTER JOIN ");
    EXPECT_EQ(S(npqUtil::GetJoinKeyword(npqJoinRight)), "RIGHT OUTER JOIN ");

    struct Case {
        TFieldType Type;
        bool Quoted, Numeric;
    };
    // The two questions are separate: ftTimeStamp, ftWideMemo and ftBlob are neither quoted nor
    // numeric, so one answer cannot be derived from the other.
    for (const Case C :
         {Case{ftUnknown, true, false}, Case{ftBoolean, true, false}, Case{ftFmtMemo, true, false},
          Case{ftWideString, true, false}, Case{ftTimeStamp, false, false}, Case{ftWideMemo, false, false},
          Case{ftWord, false, true}, Case{ftFMTBcd, false, true}, Case{ftLargeint, false, true},
          Case{ftBlob, false, false}}) {
        EXPECT_EQ(npqUtil::IsQuotedFieldType(C.Type), C.Quoted) << C.Type;
        EXPECT_EQ(npqUtil::IsNumericFieldType(C.Type), C.Numeric) << C.Type;
    }
}

// ---- Names and literals -----------------------------------------------------------------------

TEST(SqlWordsNames, QuotesInsideANameAreDoubled) {
    struct Case {
        QString Name;
        TnpqQuoteType Quote;
        QString Expected;
    };
    // Only the closing character is doubled. In brackets ] becomes ]] while [ stays single, so a[b
    // gives [a[b]. Without a quote type the name is returned unchanged, apostrophe included; an
    // empty name still gets its pair of quotes.
    const Case Cases[] = {
        {"CLIENTE", npqQuoteNone, "CLIENTE"},
        {"O'Brien", npqQuoteNone, "O'Brien"},
        {"O'Brien", npqQuoteSingle, "'O''Brien'"},
        {"Dia \"D\"", npqQuoteDouble, "\"Dia \"\"D\"\"\""},
        {"Ano]Mes", npqQuoteBracket, "[Ano]]Mes]"},
        {"a[b", npqQuoteBracket, "[a[b]"},
        {"", npqQuoteSingle, "''"},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(S(npqUtil::QuoteName(C.Name, C.Quote)), S(C.Expected)) << S(C.Name);
    }
}

TEST(SqlWordsNames, WrapWithQuoteSplitsAtTheFirstSemicolon) {
    struct Case {
        QString Quote, Expected;
    };
    // A text without a semicolon is placed on both sides of the value. Otherwise the value
    // replaces the first semicolon and the rest stays, further semicolons too: {d ';'};x becomes
    // {d '2026-12-21'};x. A lone semicolon gives the bare value.
    const Case Cases[] = {
        {"#", "#2026-12-21#"},
        {"'", "'2026-12-21'"},
        {"TO_DATE(';', 'dd-mon-yyyy')", "TO_DATE('2026-12-21', 'dd-mon-yyyy')"},
        {"", "2026-12-21"},
        {";", "2026-12-21"},
        {"{d ';'};x", "{d '2026-12-21'};x"},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(S(npqUtil::WrapWithQuote(QStringLiteral("2026-12-21"), C.Quote)), S(C.Expected))
            << S(C.Quote);
    }
}

TEST_F(SqlWordsTest, DateLiteralsMoveOnlyTwoDigitYearsAndStopOnUnreadableText) {
    // With a fixed date, the century given to a two-digit year does not depend on the year in
    // which the test runs.
    rtl::SetClock([] { return QDateTime(QDate(2026, 12, 21), QTime(12, 0)); });
    struct Case {
        QString Text, Quote, Expected;
    };
    // The texts are read day first and written in the format passed to the function. The row
    // 29/02/52 needs a year that has this day, and 1952 is a leap year.
    const Case Cases[] = {
        {"05/03/2051", "'", "'2051-03-05'"},  // four digits stay
        {"05/03/51", "'", "'1951-03-05'"},    // two digits at 2050 or later go back
        {"05/03/49", "'", "'2049-03-05'"},
        {"29/02/52", "#", "#1952-02-29#"},
        {"05/03/1999", "TO_DATE(';', 'yyyy-mm-dd')", "TO_DATE('1999-03-05', 'yyyy-mm-dd')"},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(S(npqUtil::FormatDateLiteral(QStringLiteral("yyyy-mm-dd"), C.Quote, C.Text)), S(C.Expected))
            << S(C.Text);
    }

    // February has no 31st. The error is shown first and EAbort then stops the caller, so no
    // literal is returned that could get into a statement.
    ExpectError(QStringLiteral("'31/02/2020' não é uma data válida"));
    EXPECT_THROW(npqUtil::FormatDateLiteral(QStringLiteral("yyyy-mm-dd"), QStringLiteral("'"),
                                            QStringLiteral("31/02/2020")),
                 EAbort);

    // Reading follows the global short date format: with the year first, 60/07/01 is 1 July 1960.
    // The output format has its own order and separators.
    rtl::FormatSettings().ShortDateFormat = QStringLiteral("yyyy/mm/dd");
    EXPECT_EQ(S(npqUtil::FormatDateLiteral(QStringLiteral("dd.mm.yyyy"), QStringLiteral("'"),
                                           QStringLiteral("60/07/01"))),
              "'01.07.1960'");
}

TEST(SqlWordsNames, DateOrderFollowsTheFirstDateLetter) {
    struct Case {
        QString Format;
        Integer Order;
    };
    // The results are 0 for month first, 1 for day first and 2 for year first. The letter e counts
    // as a year, case does not matter, and a format without any date letter gives 0.
    for (const Case& C : {Case{"dd/mm/yyyy", 1}, Case{"yyyy-mm-dd", 2}, Case{"M/d/yy", 0},
                          Case{"ee/mm/dd", 2}, Case{"//", 0}}) {
        rtl::FormatSettings().ShortDateFormat = C.Format;
        EXPECT_EQ(npqUtil::GetDateOrder(), C.Order) << S(C.Format);
    }
    // These tests run without the fixture, so the global format has to be put back here.
    rtl::ResetFormatSettings();
}

// ---- Datasets by published property -----------------------------------------------------------

TEST(SqlWordsDataSets, SqlAndDatabaseNameAreReadByPublishedProperty) {
    // A table without the DatabaseName property counts as having a name, although the name read
    // from it is empty. Only a published property that is empty, as in the second table, gives
    // false.
    TkbmMemTable Plain;
    EXPECT_EQ(npqUtil::GetDataSetSQL(&Plain), nullptr);
    EXPECT_TRUE(npqUtil::HasDataSetDatabaseName(&Plain));
    EXPECT_EQ(S(npqUtil::GetDataSetDatabaseName(&Plain)), "");

    TNpqSqlTable Table;
    Table.SQL()->Add(QStringLiteral("select 1 from rdb$database"));
    // The function returns the table's own list and not a copy, so changes made through it reach
    // the table.
    EXPECT_EQ(npqUtil::GetDataSetSQL(&Table), Table.SQL());
    EXPECT_FALSE(npqUtil::HasDataSetDatabaseName(&Table));
    Table.SetDatabaseName(QStringLiteral("TARNEX"));
    EXPECT_TRUE(npqUtil::HasDataSetDatabaseName(&Table));
    EXPECT_EQ(S(npqUtil::GetDataSetDatabaseName(&Table)), "TARNEX");
}

// ---- Text helpers -----------------------------------------------------------------------------

TEST(SqlWordsTexts, PadTextFillsByMode) {
    struct Case {
        QString Fill, Text;
        Integer Width, Mode;
        QString Expected;
    };
    // Mode 0 fills on the right, 1 on the left, 2 on both sides and 3 between the words; other
    // modes return the text unchanged. When centring, the odd character goes to the left: three
    // fill characters become two and one. A text that is too long loses its end, a negative width
    // changes nothing, and only the first character of the fill text is used.
    const Case Cases[] = {
        {"-", "AB", 5, 0, "AB---"},
        {"-", "AB", 5, 1, "---AB"},
        {"-", "AB", 5, 2, "--AB-"},
        {"-", "AB", 6, 2, "--AB--"},
        {"-", "AB", 1, 0, "A"},
        {"-", "AB", 1, 2, "A"},
        {"-", "AB", -1, 0, "AB"},
        {"-", "AB", 0, 1, ""},
        {"-+", "AB", 4, 0, "AB--"},
        {"-", "AB", 5, 7, "AB"},
        {" ", "A B C", 9, 3, "A   B   C"},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(S(npqUtil::PadText(C.Fill, C.Text, C.Width, C.Mode)), S(C.Expected))
            << S(C.Text) << " width " << C.Width << " mode " << C.Mode;
    }
    EXPECT_EQ(S(npqUtil::PadTextChar(u'*', QStringLiteral("X"), 3, 1)), "**X");
}

TEST(SqlWordsTexts, JustifyTextWidensTheRightmostGapFirst) {
    struct Case {
        QString Text;
        Integer Width;
        QString Expected;
    };
    // "A B C" has five characters, so width 8 needs three more blanks for two gaps. They are given
    // out from the right, then left, then right again, which leaves two blanks in the first gap
    // and three in the second. Several blanks in a row count as one gap, as in "AB  CD".
    const Case Cases[] = {
        {"A B C", 7, "A  B  C"},
        {"A B C", 8, "A  B   C"},
        {"A B C", 9, "A   B   C"},
        {"A B C", 5, "A B C"},
        {"A B C", 3, "A B C"},  // longer than the width: as trimmed
        {"ABC", 9, "ABC"},      // one word
        {"", 4, ""},
        {"  A B", 7, "  A   B"},  // the leading blanks come back in front
        {"AB  CD", 7, "AB   CD"},
        {"AB ", 6, "AB"},  // only a trailing blank: no gap to widen
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(S(npqUtil::JustifyText(u' ', C.Text, C.Width)), S(C.Expected))
            << "\"" << S(C.Text) << "\" to " << C.Width;
    }
}

TEST(SqlWordsTexts, TableFieldAndBracePrefixesSplitAndJoin) {
    struct Split {
        QString Text, Table, Field;
    };
    // The first dot divides the text, so later dots stay in the field part. Without a dot all of
    // it is the field and the table is empty.
    for (const Split& C : {Split{"CLI.NOME", "CLI", "NOME"}, Split{"NOME", "", "NOME"},
                           Split{"a.b.c", "a", "b.c"}, Split{".x", "", "x"}}) {
        QString Table;
        QString Field;
        npqUtil::SplitTableField(C.Text, Table, Field);
        EXPECT_EQ(S(Table), S(C.Table)) << S(C.Text);
        EXPECT_EQ(S(Field), S(C.Field)) << S(C.Text);
        // The two single functions must agree with SplitTableField for every form of the text.
        EXPECT_EQ(S(npqUtil::GetTablePart(C.Text)), S(C.Table)) << S(C.Text);
        EXPECT_EQ(S(npqUtil::GetFieldPart(C.Text)), S(C.Field)) << S(C.Text);
    }
    EXPECT_EQ(S(npqUtil::JoinTableField("CLI", "NOME")), "CLI.NOME");
    // An empty table name leaves out the dot too, so the joined text splits back into the same
    // parts.
    EXPECT_EQ(S(npqUtil::JoinTableField("", "NOME")), "NOME");

    struct Brace {
        QString Text;
        bool Result;
        QString Prefix, Rest;
    };
    // The result tells whether the text begins with a brace, not whether a prefix was found: "{sem
    // fim" gives true with an empty prefix and the whole text as the rest. When nothing follows
    // the closing brace, the rest is a single blank and not an empty string.
    for (const Brace& C : {Brace{"{Grupo}Valor", true, "Grupo", "Valor"},
                           Brace{"{Grupo}", true, "Grupo", " "}, Brace{"{sem fim", true, "", "{sem fim"},
                           Brace{"x{P}y", false, "", "x{P}y"}, Brace{"{}", true, "", " "}}) {
        // The old value shows that Prefix is overwritten even when the function returns false.
        QString Prefix = QStringLiteral("old");
        QString Rest;
        EXPECT_EQ(npqUtil::SplitBracePrefix(C.Text, Prefix, Rest), C.Result) << S(C.Text);
        EXPECT_EQ(S(Prefix), S(C.Prefix)) << S(C.Text);
        EXPECT_EQ(S(Rest), S(C.Rest)) << S(C.Text);
    }
    // Both parts are trimmed before joining, and a prefix of blanks only counts as none, so no
    // empty braces are written.
    EXPECT_EQ(S(npqUtil::JoinBracePrefix(" Grupo ", " Valor ")), "{Grupo}Valor");
    EXPECT_EQ(S(npqUtil::JoinBracePrefix("  ", "Valor")), "Valor");
}

TEST(SqlWordsTexts, ListsPairUpToTheShorterAndItemsAreFoundInRange) {
    EXPECT_EQ(S(npqUtil::PairListsDefault({"a", "b", "c"}, {"1", "2"})), "a=1;b=2");
    // The last argument swaps the sides, so the items of the second list come before the equals
    // sign.
    EXPECT_EQ(S(npqUtil::PairLists({"a", "b", "c"}, {"1", "2"}, true)), "1=a;2=b");
    EXPECT_EQ(S(npqUtil::PairListsDefault({}, {"1"})), "");
    // Empty pieces keep their position, otherwise c would be paired with 2. The trailing semicolon
    // adds no fourth pair, because the first text has three pieces.
    EXPECT_EQ(S(npqUtil::SplitTwoTextsToList("a;;c", "1;2;3;", ";")), "a=1;=2;c=3");
    EXPECT_EQ(S(npqUtil::EnumNamesToLines(EnumInfoOf(TnpqSort{}))),
              "npqSortNone\r\nnpqSortAscending\r\nnpqSortDescending");

    int Values[] = {5, 7, 9, 7};
    const QList<void*> List{&Values[0], &Values[1], &Values[2], &Values[3]};
    int Wanted = 7;
    // The first argument is the value looked for and the second the list item; a result of 0 means
    // a match.
    const npqUtil::TnpqListCompare Compare = [](void* Context, void* Item) {
        return *static_cast<int*>(Item) - *static_cast<int*>(Context);
    };
    struct Case {
        Integer First, Last, Found;
    };
    // A First of -1 starts at the beginning, and a Last of -1 or past the end stops at the last
    // item. The value 7 stands at 1 and 3, so a search from 2 finds 3. Ranges that hold only 5 or
    // only 9, or that run backwards, give -1.
    for (const Case C :
         {Case{-1, -1, 1}, Case{2, -1, 3}, Case{0, 0, -1}, Case{3, 1, -1}, Case{-1, 99, 1}, Case{2, 2, -1}}) {
        EXPECT_EQ(npqUtil::FindListItem(List, &Wanted, Compare, C.First, C.Last), C.Found)
            << C.First << ".." << C.Last;
    }
    EXPECT_EQ(npqUtil::FindListItem({}, &Wanted, Compare, -1, -1), -1);
}
