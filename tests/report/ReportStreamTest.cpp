// Reports in component streams: sections read into their slots, items appended, barcodes and
// charts read inside their items, the children a report writes, "PixelsPerInch" and the
// registered classes.
#include <gtest/gtest.h>

#include "platform/classes/ObjectText.h"
#include "platform/classes/Stream.h"
#include "query/npqClass/npqParams.h"
#include "report/nrwClass.h"
#include "tests/report/ReportFixture.h"
#include "viewer/nBarcode_U.h"
#include "viewer/nrwDBChart.h"

namespace {

using reporttest::S;
using reporttest::WriteText;

// Reads into an existing report rather than creating one, so what the report already holds takes
// part in the result. The stream must be rewound after writing, or the reader would start at its
// end and find nothing.
void ReadText(TnrwReport& Report, const QByteArray& Text) {
    TMemoryStream Stream;
    Stream.WriteBuffer(Text.constData(), Text.size());
    Stream.SetPosition(0);
    rtl::ReadComponentText(Stream, &Report);
}

// The section gives no type, mode or active flag; those come from its slot. As the only active
// band it spans 0 to 140, so the label (100 to 120) and the barcode (110 to 140, right up to the
// edge) both fall in it. The barcode and the chart are nested inside their items, and the pie
// series one level deeper, to exercise reading at each depth.
const QByteArray Layout = QByteArrayLiteral(
    "object TnrwReport\r\n"
    "  object TnpqSection\r\n"
    "    Position = 140\r\n"
    "    SectionIndex = 8\r\n"
    "    ColumnCount = 2\r\n"
    "  end\r\n"
    "  object TnpqLabel\r\n"
    "    Name = 'Titulo'\r\n"
    "    Caption = 'Vendas'\r\n"
    "    Top = 100\r\n"
    "    Left = 10\r\n"
    "    Height = 20\r\n"
    "    Width = 200\r\n"
    "  end\r\n"
    "  object TnpqBarcode\r\n"
    "    Name = 'Codigo'\r\n"
    "    Top = 110\r\n"
    "    Left = 0\r\n"
    "    Height = 30\r\n"
    "    Width = 120\r\n"
    "    object TnBarcode\r\n"
    "      Bar_Caption = '7891234567895'\r\n"
    "      Bar_CodeType = CODE128_B\r\n"
    "    end\r\n"
    "  end\r\n"
    "  object TnpqGrafico\r\n"
    "    Name = 'Grafico'\r\n"
    "    Top = 0\r\n"
    "    Left = 0\r\n"
    "    Height = 90\r\n"
    "    Width = 90\r\n"
    "    object TnrwDBChart\r\n"
    "      Title = 'Mensal'\r\n"
    "      object TPieSeries\r\n"
    "        Title = 'Lojas'\r\n"
    "      end\r\n"
    "    end\r\n"
    "  end\r\n"
    "end\r\n");

class ReportStreamTest : public reporttest::ReportFixture {};

TEST_F(ReportStreamTest, SectionsTakeTheirSlotsAndItemsAreAppendedInOrder) {
    // Put in before the read to show that reading appends: this label keeps index 0 and the items
    // from the text follow as 1 to 3.
    R->AddLabel(QStringLiteral("Antes"), QString(), true, 0, 0, 10, 10);
    ReadText(*R, Layout);

    TnpqSection* Detail = R->GetSections(8);
    ASSERT_NE(Detail, nullptr);
    EXPECT_TRUE(Detail->IsActive);
    EXPECT_EQ(Detail->SectionType, npqDetail);
    EXPECT_EQ(Detail->SectionMode, npqHeader);
    EXPECT_EQ(Detail->Position(), 140);
    EXPECT_EQ(Detail->ColumnCount, 2);
    EXPECT_EQ(Detail->Parent(), R.get());
    // A section read from a stream hangs on the report by Parent alone. It has no Owner and does
    // not show up in the report's component list, so the slot is what holds it.
    EXPECT_EQ(Detail->Owner(), nullptr);
    EXPECT_EQ(R->ComponentCount(), 0);

    ASSERT_EQ(R->ObjectCount(), 4);
    EXPECT_EQ(S(R->GetObjects(0)->Name()), "Antes");
    EXPECT_EQ(S(R->GetObjects(1)->Name()), "Titulo");
    // The lookup by name ignores case.
    EXPECT_EQ(S(R->LabelByName(QStringLiteral("titulo"))->Caption()), "Vendas");
    // Starts at 1 to look only at the items that came from the stream.
    for (Integer I = 1; I < 4; ++I) {
        EXPECT_EQ(R->GetObjects(I)->Parent(), R.get());
        EXPECT_EQ(R->GetObjects(I)->Owner(), nullptr);
    }

    // The barcode and the chart read inside their items replace the items' own.
    TnpqBarcode* Code = R->BarcodeByName(QStringLiteral("Codigo"));
    EXPECT_EQ(S(Code->Barcode()->Bar_Caption), "7891234567895");
    EXPECT_EQ(Code->Barcode()->Bar_CodeType, CODE128_B);
    // The inner object is likewise left without an Owner, and the item's component list stays
    // empty, so it is reached only through Barcode().
    EXPECT_EQ(Code->Barcode()->Owner(), nullptr);
    EXPECT_EQ(Code->ComponentCount(), 0);
    TnpqGrafico* Chart = R->GraficoByName(QStringLiteral("Grafico"));
    EXPECT_EQ(S(Chart->Chart()->Title), "Mensal");
    ASSERT_EQ(Chart->Chart()->SeriesCount(), 1);
    EXPECT_STREQ(Chart->Chart()->Series(0)->ClassName(), "TPieSeries");
    EXPECT_EQ(Chart->ComponentCount(), 0);

    // Reading places no item by itself; the section indexes checked next are filled in by
    // compiling.
    ASSERT_TRUE(R->CompileSections());
    EXPECT_EQ(R->GetObjects(1)->SectionIndex, 8);
    EXPECT_EQ(R->GetObjects(2)->SectionIndex, 8);
}

TEST_F(ReportStreamTest, ASectionOutsideTheSlotsFailsTheReadAndLeavesTheReport) {
    R->ClearSections(true);
    const std::string Before = ActiveSlots();
    // One index past the last slot and one before the first, so both ends of the range are checked
    // through the reader.
    for (const char* Index : {"60", "-1"}) {
        SCOPED_TRACE(Index);
        const QByteArray Text = QByteArrayLiteral("object TnrwReport\r\n  object TnpqSection\r\n    Position = 5\r\n"
                                                  "    SectionIndex = ") +
                                Index + QByteArrayLiteral("\r\n  end\r\nend\r\n");
        try {
            // The section carries position 5, which none of the default bands has. Had it reached
            // a slot before the failure, ActiveSlots() would differ from the snapshot.
            ReadText(*R, Text);
            ADD_FAILURE() << "no error";
        } catch (const EnpqError& E) {
            EXPECT_TRUE(E.Message().startsWith(QStringLiteral("Erro: "))) << S(E.Message());
        }
        EXPECT_EQ(ActiveSlots(), Before);
        EXPECT_EQ(R->ObjectCount(), 0);
    }
}

TEST_F(ReportStreamTest, AReportWritesItsBandsItemsAndPrintModeOnlyWithTheLayoutPart) {
    R->ClearSections(true);
    // "B" is added first although it lies lower on the page and sorts after "A", so the expected
    // order can only be the order of adding.
    R->AddLabel(QStringLiteral("B"), QString(), true, 0, 60, 10, 10);
    R->AddRectangle(QStringLiteral("A"), true, 0, 0, 10, 10);
    std::vector<TComponent*> Children;
    const auto Collect = [&](TComponent* C) { Children.push_back(C); };

    ASSERT_NE(R->GetQueries(0), nullptr);
    R->GetChildren(Collect, R.get());
    // The definition's own children (its selection) first.
    std::vector<TComponent*> Expected;
    // The qualified call skips the report's own override and yields just the inherited children.
    // Taking them from there keeps the expectation in step with the base class.
    R->TnpqPowerQuery::GetChildren([&](TComponent* C) { Expected.push_back(C); }, R.get());
    const std::size_t Inherited = Expected.size();
    ASSERT_EQ(Inherited, 1u);
    // Only active slots are written, in slot order. A slot that is off leaves no trace in the
    // text.
    for (const Integer Slot : {0, 1, 8, 50, 51}) {
        Expected.push_back(R->GetSections(Slot));
    }
    Expected.push_back(R->GetObjects(0));
    Expected.push_back(R->GetObjects(1));
    // The print mode parameter comes last, after the items.
    Expected.push_back(R->ReportForParam());
    EXPECT_EQ(Children, Expected);

    Children.clear();
    // Without this flag the bands, the items and the print mode parameter are all left out, and
    // the single inherited child remains.
    R->PostType.Exclude(npqpstReport);
    R->GetChildren(Collect, R.get());
    EXPECT_EQ(Children.size(), Inherited);

    // The text holds the bands and the items with their settings.
    R->PostType.Include(npqpstReport);
    const QString Text = WriteText(R.get());
    EXPECT_TRUE(Text.contains(QStringLiteral("object TnpqSection"))) << S(Text);
    EXPECT_TRUE(Text.contains(QStringLiteral("Name = 'B'"))) << S(Text);
    EXPECT_TRUE(Text.contains(QStringLiteral("ObjectType = npqObjectRectangle"))) << S(Text);
}

TEST_F(ReportStreamTest, AWrittenLayoutReadsBackIntoAnotherReport) {
    R->ClearSections(true);
    R->AddLabel(QStringLiteral("Titulo"), QStringLiteral("Vendas"), true, 0, 60, 10, 10);
    R->AddRectangle(QStringLiteral("Caixa"), true, 0, 95, 10, 10);
    R->ReportForParam()->SetAlias(QStringLiteral("pModo"));
    R->ReportForParam()->SetValue(QStringLiteral("2"));
    // Makes sure the text carries a selection as well, so that the comparison at the end also
    // covers the definition part.
    ASSERT_EQ(R->QueryCount(), 1);
    const QString Text = WriteText(R.get());

    // A fresh report already has its 52 slots, all off, and reading switches on those named in the
    // text. That is why every slot can be compared, including the ones that must stay off.
    TnrwReport Copy;
    ReadText(Copy, Text.toUtf8());
    for (Integer Slot = 0; Slot < 52; ++Slot) {
        EXPECT_EQ(Copy.GetSections(Slot)->IsActive, R->GetSections(Slot)->IsActive) << Slot;
    }
    ASSERT_EQ(Copy.ObjectCount(), 2);
    EXPECT_EQ(S(Copy.GetObjects(0)->Name()), "Titulo");
    EXPECT_EQ(S(Copy.GetObjects(1)->Name()), "Caixa");
    EXPECT_EQ(S(Copy.ReportForParam()->Alias()), "pModo");
    EXPECT_EQ(S(Copy.ReportForParam()->Value()), "2");
    // Writing the copy again catches what the single checks pass over: a setting lost on reading,
    // or a selection read in twice, would change the text.
    EXPECT_EQ(S(WriteText(&Copy)), S(Text));
}

// The parameter stands directly under the definition. A report accepts one there as its print
// mode, as the round trip shows, but the plain definition has no place for it and must fail
// instead of dropping it. No report is needed, hence TEST without the fixture.
TEST(PowerQueryStreamTest, APlainDefinitionRefusesALoneParameter) {
    TnpqPowerQuery Q;
    TMemoryStream Stream;
    const QByteArray Text =
        QByteArrayLiteral("object TnpqPowerQuery\r\n  object TnpqParamItem\r\n    Alias = 'p'\r\n  end\r\nend\r\n");
    Stream.WriteBuffer(Text.constData(), Text.size());
    Stream.SetPosition(0);
    try {
        rtl::ReadComponentText(Stream, &Q);
        // FAIL() returns from the test and throws nothing, so the handler below does not catch it.
        FAIL() << "read";
    } catch (const Exception& E) {
        EXPECT_EQ(S(E.Message()), "Erro: TnpqParamItem não pode ser lido dentro de TnpqPowerQuery");
    }
}

TEST_F(ReportStreamTest, PixelsPerInchIsWrittenOnlyWhenTheDefinitionHadAnother) {
    EXPECT_FALSE(WriteText(R.get()).contains(QStringLiteral("PixelsPerInch")));
    ReadText(*R, QByteArrayLiteral("object TnrwReport\r\n  PixelsPerInch = 120\r\nend\r\n"));
    // The value read is remembered apart from the one written: 120 stays available here, while the
    // text below says 96, the resolution the report works in.
    EXPECT_EQ(R->DefinitionPixelsPerInch(), 120);
    const QString Text = WriteText(R.get());
    EXPECT_TRUE(Text.contains(QStringLiteral("PixelsPerInch = 96"))) << S(Text);
}

TEST_F(ReportStreamTest, TheReportClassesAreRegisteredByName) {
    const QStringList& Names = nrwClass::ReportClassNames();
    ASSERT_EQ(Names.size(), 11);
    EXPECT_EQ(S(Names.join(u' ')),
              "TnpqLabel TnpqMemo TnpqRichText TnpqShape TnpqImage TnpqGrafico TnrwDBChart TnBarcode TnpqBarcode "
              "TnpqSection TnrwReport");
    // The round trip from name to class and back shows that each name leads to its own class,
    // which a mere check for null would not.
    for (const QString& Name : Names) {
        const TClass C = GetClass(Name);
        ASSERT_NE(C, nullptr) << S(Name);
        EXPECT_EQ(S(C->ClassName()), S(Name));
    }
    // Series classes are not in the list of eleven, yet they must be found by name too, since a
    // chart in a stream names its series by class.
    EXPECT_NE(GetClass(QStringLiteral("TBarSeries")), nullptr);
}

}  // namespace
