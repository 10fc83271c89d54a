// Totals per level over the in-memory cursor: 64-bit sums, group levels, texts cut to 15
// Windows-1252 bytes, empty and missing totals, the counting pass, report-code mode and fields
// whose type changes between runs. Cursor mode shows what reaches TabFldFormatText.
#include <gtest/gtest.h>

#include <functional>

#include "tests/report/CaptionFixture.h"

namespace {

using namespace captiontest;

// Runs the report object R through the steps of a report run and compares the text its captions
// evaluate to. Start declares the fields, parses the captions and clears the accumulators; Walk
// then feeds the records, and Eval reads the result. Tests with groups reset a level from Walk's
// callback, before the record that opens the group is added. DisplayLevel chooses the level that
// Eval reads, so tests that change it and go on to check grand totals put it back to 1.
class ReportTotalsTest : public CaptionFixture {
protected:
    // Sets the totals up for Captions (compiled here) and clears every level.
    void Start(const QStringList& Captions) {
        // The descriptors come first, then the parsing that decides which totals are kept, then
        // the arrays for them. A total that no parsed caption asks for evaluates to nothing, as
        // PESO shows further down.
        R->SetupTotalFields();
        TStringList Lines;
        Lines.AddStrings(Captions);
        TnrwTokenList Tokens;
        R->ParseTokens(&Lines, Tokens);
        R->SetupTotalValues();
        // The flag true marks the start of a run; without it a range that includes level 1 leaves
        // that level as it was.
        R->ResetTotalValues(true, 1, 13);
    }
    // Every record of the first table, BeforeRecord first.
    void Walk(const std::function<void()>& BeforeRecord = {}) {
        for (Model.Tables[0]->First(); !Model.Tables[0]->Eof(); Model.Tables[0]->Next()) {
            // The cursor already stands on the new record, but its values are not yet added. A
            // callback can therefore compare the record with the previous one and close or clear a
            // group in time.
            if (BeforeRecord) {
                BeforeRecord();
            }
            R->UpdateTotalValues();
        }
    }
    // Adds three sales to the two of the fixture, which makes five records with the quantities 2,
    // 3, 4, 1 and 1. The new Zé follows the fixture's own, so each customer's records stay
    // together.
    void AddSales() {
        Adicionar(*Vendas, {3, QStringLiteral("Zé"), rtl::EncodeDate(2024, 2, 1), 5.5, 4, 1, QVariant()});
        // The name has 23 characters and is cut to "Beta Distribuid" in MIN and MAX; the date is
        // the earliest of the five.
        Adicionar(*Vendas, {4, QStringLiteral("Beta Distribuidora Ltda"), rtl::EncodeDate(2023, 12, 31), 100, 1, 2,
                            QVariant()});
        Adicionar(*Vendas, {5, QStringLiteral("Álvaro"), rtl::EncodeDate(2024, 6, 1), 1, 1, 3, QVariant()});
    }
};

TEST_F(ReportTotalsTest, IntegerSumsDoNotOverflow) {
    TkbmMemTable Big;
    Big.SetName(QStringLiteral("B"));
    Big.FieldDefs()->Add(QStringLiteral("CENTAVOS"), ftInteger);
    Big.CreateTable();
    Big.Open();
    // 100000 records of 100000 add up to 10000000000, well past the 2147483647 of a 32-bit
    // integer. An average taken from a wrapped sum would be wrong too.
    for (int I = 0; I < 100000; ++I) {
        Big.Append();
        Big.Fields()->Fields(0)->SetAsInteger(100000);
        Big.Post();
    }
    Model.Tables = {&Big};
    Start({"@SUM([CENTAVOS]) @AVG([CENTAVOS]) @MAX([CENTAVOS]) @COUNT([CENTAVOS])"});
    Walk();
    EXPECT_EQ(S(Eval(QStringLiteral("@SUM([CENTAVOS]) @AVG([CENTAVOS]) @MAX([CENTAVOS]) @COUNT([CENTAVOS])"))),
              "CENTAVOS=10000000000 CENTAVOS=100000 CENTAVOS=100000 CENTAVOS=100000");
}

TEST_F(ReportTotalsTest, LevelOneKeepsTheGrandTotalWhileGroupLevelsRestart) {
    AddSales();
    const QString Caption = QStringLiteral("@SUM([QTD]) @COUNT([QTD]) @AVG([QTD]) @MIN([CLIENTE]) @MAX([CLIENTE])");
    Start({Caption, "@SUM([VALOR]) @MIN([VALOR]) @MAX([VALOR])"});
    // A group header of level 2 at each change of customer.
    QStringList Groups;
    QString Current;
    // Reads the finished group at level 2 and returns to level 1, where the later checks expect
    // the grand total.
    const auto CloseGroup = [&] {
        R->DisplayLevel = 2;
        Groups << Current + u'=' + Eval(Caption);
        R->DisplayLevel = 1;
    };
    // The order inside the change of customer matters: the old group is printed under its own name
    // first, and level 2 is cleared afterwards. Clearing first would print an empty group.
    Walk([&] {
        const QString Cliente = Vendas->Fields()->Fields(fCLIENTE)->AsString();
        if (Cliente != Current) {
            // The first record has no group before it to close.
            if (!Current.isEmpty()) {
                CloseGroup();
            }
            Current = Cliente;
            R->TotalLevel = 2;
            R->ResetTotalValues(false, 2, 2);
        }
    });
    // No further customer follows the last group, so the callback cannot close it.
    CloseGroup();
    EXPECT_EQ(S(Groups.join(u'\n')),
              "ACME=QTD=2 QTD=1 QTD=2 ACME ACME\n"
              "Zé=QTD=7 QTD=2 QTD=3,5 Zé Zé\n"
              "Beta Distribuidora Ltda=QTD=1 QTD=1 QTD=1 Beta Distribuid Beta Distribuid\n"
              "Álvaro=QTD=1 QTD=1 QTD=1 Álvaro Álvaro");
    // Byte-wise in Windows-1252: "Á" (0xC1) comes after "Z".
    EXPECT_EQ(S(Eval(Caption)), "QTD=11 QTD=5 QTD=2,2 ACME Álvaro");
    EXPECT_EQ(S(Eval(QStringLiteral("@SUM([VALOR]) @MIN([VALOR]) @MAX([VALOR])"))),
              "VALOR=1351,06 VALOR=1 VALOR=1234,56");

    // A level-3 header clears level 3 only.
    R->TotalLevel = 3;
    R->ResetTotalValues(false, 3, 3);
    // Feeds one more record without moving the cursor. Level 2 already held the single Álvaro and
    // goes to 2, while the freshly cleared level 3 reaches 1.
    R->UpdateTotalValues();
    R->DisplayLevel = 2;
    EXPECT_EQ(S(Eval(QStringLiteral("@COUNT([QTD])"))), "QTD=2");
    R->DisplayLevel = 3;
    EXPECT_EQ(S(Eval(QStringLiteral("@COUNT([QTD])"))), "QTD=1");
}

TEST_F(ReportTotalsTest, TotalsWithNothingToShow) {
    AddSales();
    Start({"@SUM([DATA]) @MIN([DATA]) @COUNT([DATA]) @AVG([CLIENTE]) @SUM([OBS]) @AVG([QTD]) @MIN([ID])"});
    // In the counting pass the walk visits five records and the accumulators stay cleared. The
    // average then has no count to divide by and shows nothing, while the minimum of an integer
    // shows its cleared 0.
    R->IsDrawNormal = false;
    Walk();
    EXPECT_EQ(S(Eval(QStringLiteral("<@AVG([QTD])> <@MIN([ID])>"))), "<> <ID=0>") << "the counting pass adds nothing";
    R->IsDrawNormal = true;
    // DATA=5 instead of 10 below confirms that the first walk left nothing behind. Sums of dates
    // and averages of texts give empty text, not an error.
    Walk();
    EXPECT_EQ(S(Eval(QStringLiteral("<@SUM([DATA])> @MIN([DATA]) @COUNT([DATA]) <@AVG([CLIENTE])> <@SUM([OBS])>"))),
              "<> DATA=31/12/2023 DATA=5 <> <>");
    EXPECT_EQ(S(Eval(QStringLiteral("<@AVG([QTD])> <@SUM([PESO])>"))), "<QTD=2,2> <>") << "PESO is not asked for";
    // An empty group.
    R->ResetTotalValues(false, 2, 2);
    R->DisplayLevel = 2;
    EXPECT_EQ(S(Eval(QStringLiteral("<@AVG([QTD])>"))), "<>");
    R->DisplayLevel = 1;
    // Level 1 is cleared only when a run starts.
    R->ResetTotalValues(false, 1, 7);
    EXPECT_EQ(S(Eval(QStringLiteral("@COUNT([DATA])"))), "DATA=5");
    // The run flag is on here, but the range from 2 down to 1 is empty, so nothing is cleared.
    R->ResetTotalValues(true, 2, 1);
    EXPECT_EQ(S(Eval(QStringLiteral("@COUNT([DATA])"))), "DATA=5");

    // An index past the fields gives an error text in place of an exception, and a negative one
    // gives empty text.
    EXPECT_EQ(S(R->ReadValue(nrwtkSum, 0, 8)), "#Erro: Campo #8 não existe");
    EXPECT_EQ(S(R->ReadValue(nrwtkSum, 0, -1)), "");
    // In this mode a valid field gives empty text, and the error text for index 8 disappears as
    // well.
    R->SetUseTable(nrwOnlyDLL);
    EXPECT_EQ(S(R->ReadValue(nrwtkCount, 0, fDATA)), "");
    EXPECT_EQ(S(R->ReadValue(nrwtkSum, 0, 8)), "");
}

TEST_F(ReportTotalsTest, AFieldWhoseTypeChangesLosesItsAccumulators) {
    Start({"@SUM([QTD])"});
    Walk();
    EXPECT_EQ(S(Eval(QStringLiteral("@SUM([QTD])"))), "QTD=5");
    // The next run on the same fields keeps the arrays until the run clears them.
    R->SetupTotalFields();
    EXPECT_TRUE(R->TotalField(0, fQTD)->Values);

    auto Other = std::make_unique<TkbmMemTable>();
    Other->SetName(QStringLiteral("VENDAS"));
    // The table keeps the name VENDAS and puts QTD at the same position, but with another type and
    // with no column after it.
    for (const char* Name : {"ID", "CLIENTE", "DATA", "VALOR"}) {
        Other->FieldDefs()->Add(QString::fromLatin1(Name), ftInteger);
    }
    Other->FieldDefs()->Add(QStringLiteral("QTD"), ftFloat);
    Other->CreateTable();
    Other->Open();
    Other->Append();
    Other->Fields()->Fields(fQTD)->SetAsFloat(0.25);
    Other->Post();
    Model.Tables = {Other.get()};
    R->SetupTotalFields();
    EXPECT_FALSE(R->TotalField(0, fQTD)->Values);
    EXPECT_EQ(R->TotalField(0, fQTD)->DataType, ftFloat);
    EXPECT_TRUE(R->TotalField(0, fPESO) != nullptr) << "descriptors past the fields stay";
    // Start is not used here because its reset would hide what is checked: arrays newly made by
    // SetupTotalValues begin at zero, so QTD=0 appears before any record is fed.
    TStringList Lines;
    Lines.Add(QStringLiteral("@SUM([QTD])"));
    TnrwTokenList Tokens;
    R->ParseTokens(&Lines, Tokens);
    R->SetupTotalValues();
    EXPECT_EQ(S(Eval(QStringLiteral("@SUM([QTD])"))), "QTD=0");
    Walk();
    EXPECT_EQ(S(Eval(QStringLiteral("@SUM([QTD])"))), "QTD=0,25");
    // Other is destroyed when the body ends and Model outlives it, so Model must stop pointing at
    // it.
    Model.Tables = {Vendas.get()};
}

TEST_F(ReportTotalsTest, EveryNumberKindIsTotalled) {
    // The values press on the width of the sum: two words give 131070, and two ftLongWord values
    // of 4000000000 exceed 32 bits. 8999999999999999999 has more digits than a double can hold, so
    // it needs integer arithmetic. 1.1 + 2.2 is slightly above 3.3 in binary and must still show
    // as 3,3.
    const struct {
        TFieldType Type;
        QVariant A;
        QVariant B;
        const char* Sum;
    } Cases[] = {
        {ftShortint, -100, 27, "F=-73"},
        {ftByte, 200, 255, "F=455"},
        {ftWord, 65535, 65535, "F=131070"},
        {ftLongWord, 4000000000LL, 4000000000LL, "F=8000000000"},
        {ftLargeint, 9000000000000000000LL, -1LL, "F=8999999999999999999"},
        {ftSingle, 0.5, 0.25, "F=0,75"},
        {ftExtended, 1.5, 2.0, "F=3,5"},
        {ftCurrency, 1.1, 2.2, "F=3,3"},
    };
    for (const auto& C : Cases) {
        const auto T = UmCampo(C.Type, {C.A, C.B});
        Model.Tables = {T.get()};
        Start({"@SUM([F])"});
        Walk();
        EXPECT_EQ(S(Eval(QStringLiteral("@SUM([F])"))), C.Sum) << rtl::GetEnumName(EnumInfoOf(C.Type), C.Type).toStdString();
        // T ends with the iteration, so the model goes back to the fixture's table first.
        Model.Tables = {Vendas.get()};
    }
}

}  // namespace
