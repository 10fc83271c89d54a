// Report items and sections on their own: defaults, the stored label font, ownership, copies
// between classes, names and the picture file of an image.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTextDocument>

#include "platform/richtext/RichTextDocument.h"
#include "platform/widgets/Bitmap.h"
#include "report/nrwClass.h"
#include "tests/report/ReportFixture.h"
#include "viewer/nBarcode_U.h"
#include "viewer/nrwDBChart.h"

namespace {

using reporttest::S;

// Adds nothing to the base fixture but a suite name of its own; the script that answers the image
// test's error dialog comes from the base.
class ReportItemsTest : public reporttest::ReportFixture {};

TEST_F(ReportItemsTest, ANewLabelHasTheDefaultFontAndStoresItOnlyOnceChanged) {
    TnpqLabel Label;
    const TFont* F = Label.Font();
    EXPECT_EQ(S(F->Name()), "Times New Roman");
    EXPECT_EQ(F->Size(), 8);
    EXPECT_TRUE(F->Style().Empty());
    EXPECT_EQ(F->Color(), clBlack);
    EXPECT_EQ(Label.Color, clWhite);
    EXPECT_EQ(Label.Alignment, npqaLeftJustify);
    EXPECT_EQ(Label.MemoStart, -1);
    EXPECT_FALSE(Label.IsFontStored());
    // The search text ends in a dot because the font is written as one entry per property, such as
    // Font.Color.
    EXPECT_FALSE(reporttest::WriteText(&Label).contains(QStringLiteral("Font.")));

    // One property that differs is enough for the font to be stored.
    Label.Font()->SetColor(clRed);
    EXPECT_TRUE(Label.IsFontStored());
    EXPECT_TRUE(reporttest::WriteText(&Label).contains(QStringLiteral("Font.Color = clRed")));
    // The name is compared without regard to case.
    Label.Font()->SetColor(clBlack);
    // With the colour black again and the name differing in case alone, the font equals the
    // default and is no longer stored. The decision is a comparison with the defaults, not a flag
    // that remembers a change.
    Label.Font()->SetName(QStringLiteral("TIMES NEW ROMAN"));
    EXPECT_FALSE(Label.IsFontStored());
    Label.Font()->SetStyle(TFontStyles{fsBold});
    EXPECT_TRUE(Label.IsFontStored());
}

TEST_F(ReportItemsTest, EachItemClassStartsWithItsKindAndDefaults) {
    TnpqMemo Memo;
    TnpqRichText Rich;
    TnpqShape Shape;
    TnpqImage Image;
    TnpqGrafico Chart;
    TnpqBarcode Code;
    // Pointers to the base class let one loop check the shared defaults of all six classes; what
    // is particular to a class follows after the loop.
    const std::pair<const TnpqObject*, TnpqObjectType> Kinds[] = {
        {&Memo, npqObjectMemo},   {&Rich, npqObjectRichText}, {&Shape, npqObjectRectangle},
        {&Image, npqObjectImage}, {&Chart, npqObjectGrafico}, {&Code, npqObjectBarcode}};
    for (const auto& [Item, Kind] : Kinds) {
        SCOPED_TRACE(Item->ClassName());
        EXPECT_EQ(Item->ObjectType(), Kind);
        EXPECT_TRUE(Item->Enabled());
        EXPECT_EQ(Item->Top(), 0);
        EXPECT_EQ(Item->Left(), 0);
        EXPECT_EQ(Item->Height(), 20);
        EXPECT_EQ(Item->Width(), 60);
        EXPECT_EQ(Item->SectionIndex, 0);
        EXPECT_EQ(Item->Parent(), nullptr);
        // The qualified call reads the component's name, which is separate from the name an item
        // keeps for itself.
        EXPECT_TRUE(Item->TComponent::Name().isEmpty());
    }
    EXPECT_EQ(Memo.Memo()->Count(), 1);
    EXPECT_EQ(S(Memo.Memo()->Strings(0)), "");
    EXPECT_EQ(Rich.Memo()->Count(), 1);
    EXPECT_EQ(Rich.PageStart, -1);
    EXPECT_EQ(Rich.PageHeight, 0);
    // ASSERT rather than EXPECT, because the next line dereferences the pointer.
    ASSERT_NE(Rich.RichEdit(), nullptr);
    EXPECT_TRUE(Rich.RichEdit()->IsEmpty());
    EXPECT_EQ(Shape.Pen()->Color(), clBlack);
    EXPECT_EQ(Shape.Pen()->Style(), psSolid);
    EXPECT_EQ(Shape.Pen()->Width(), 1);
    EXPECT_EQ(Shape.Brush()->Color(), clWhite);
    EXPECT_EQ(Shape.Brush()->Style(), bsClear);
    EXPECT_TRUE(Image.Image()->Empty());
    EXPECT_EQ(Chart.Chart()->SeriesCount(), 0);
    EXPECT_FALSE(Code.Barcode()->Bar_HumanReadable);
    EXPECT_EQ(Code.Barcode()->Owner(), nullptr);

    // The text goes in with a closing line break and GetText returns it without one, so the break
    // after the last line does not count as content.
    Memo.Memo()->SetText(QStringLiteral("um\r\ndois\r\n"));
    EXPECT_EQ(S(Memo.GetText()), "um\r\ndois");
    // Only the four shape kinds.
    Shape.SetObjectType(npqObjectVertLine);
    // A kind that is not a shape is ignored without an error, and the vertical line set just
    // before stays.
    Shape.SetObjectType(npqObjectMemo);
    EXPECT_EQ(Shape.ObjectType(), npqObjectVertLine);
}

TEST_F(ReportItemsTest, ASectionAloneAndItemsMadeWithAnOwnerBelongToNobody) {
    TnpqSection Section;
    // A section outside a report has slot -1, while a lone item starts with section index 0.
    EXPECT_EQ(Section.SectionIndex, -1);
    EXPECT_TRUE(Section.IsPrinted);
    EXPECT_TRUE(Section.IsActive);
    EXPECT_EQ(Section.Position(), 0);
    EXPECT_EQ(S(Section.GroupValue), "~");

    auto Owner = std::make_unique<TComponent>();
    // The owner passed to the constructor is dropped: it lists no components and does not free the
    // item. Whoever makes the item has to delete it, as the end of this test does.
    auto* Label = new TnpqLabel(Owner.get());
    auto* Sec = new TnpqSection(Owner.get());
    EXPECT_EQ(Label->Owner(), nullptr);
    EXPECT_EQ(Owner->ComponentCount(), 0);
    // Had the owner kept the items, this would free them, and both the use of Label below and the
    // two deletes would touch freed memory.
    Owner.reset();
    Label->SetCaption(QStringLiteral("vivo"));  // still alive
    EXPECT_EQ(S(Label->Caption()), "vivo");
    delete Label;
    delete Sec;
}

TEST_F(ReportItemsTest, NamesAreTheItemsOwnAndCutTo128Characters) {
    TnpqLabel Label;
    // 200 characters go in and the first limit reached is the item's own, so 128 remain.
    Label.SetName(QString(200, u'n'));
    EXPECT_EQ(Label.Name().size(), 128);
    EXPECT_TRUE(Label.TComponent::Name().isEmpty());
    // A name the component rules refuse is fine for an item.
    Label.SetName(QStringLiteral("Total geral (R$)"));
    EXPECT_EQ(S(Label.Name()), "Total geral (R$)");
}

TEST_F(ReportItemsTest, CopiesComeOnlyFromTheSameClassOrADescendant) {
    TnpqShape Shape;
    Shape.SetName(QStringLiteral("forma"));
    // This value is checked twice: it must not reach the label now, and it must reach the shape
    // copy at the end.
    Shape.SetTop(99);
    TnpqLabel Label;
    Label.SetName(QStringLiteral("rotulo"));
    // Label and shape are siblings, so Assign leaves the target as it was and raises nothing; a
    // null source is treated the same way.
    Label.Assign(&Shape);
    EXPECT_EQ(S(Label.Name()), "rotulo");
    EXPECT_EQ(Label.Top(), 0);
    Label.Assign(nullptr);
    EXPECT_EQ(S(Label.Name()), "rotulo");

    // A memo is a label: a label takes its label fields; a memo takes nothing from a label.
    TnpqMemo Memo;
    Memo.SetName(QStringLiteral("memo"));
    Memo.SetCaption(QStringLiteral("legenda"));
    Memo.Color = clRed;
    Memo.Alignment = npqaCenter;
    Memo.Font()->SetSize(12);
    Memo.SetEnabled(false);
    Memo.SetLeft(5);
    Memo.SetWidth(7);
    // The lines are what a memo has beyond a label. A label has no place for them, so they are
    // checked on the memo copy instead.
    Memo.Memo()->SetText(QStringLiteral("a\r\nb"));
    Label.Assign(&Memo);
    EXPECT_EQ(S(Label.Name()), "memo");
    EXPECT_EQ(S(Label.Caption()), "legenda");
    EXPECT_EQ(Label.Color, clRed);
    EXPECT_EQ(Label.Alignment, npqaCenter);
    EXPECT_EQ(Label.Font()->Size(), 12);
    EXPECT_FALSE(Label.Enabled());
    EXPECT_EQ(Label.Left(), 5);
    EXPECT_EQ(Label.Width(), 7);
    TnpqMemo Other;
    // The label carries the name "memo" by now, so the empty name afterwards shows that nothing at
    // all was taken from it.
    Other.Assign(&Label);
    EXPECT_TRUE(Other.Name().isEmpty());
    Other.Assign(&Memo);
    EXPECT_EQ(S(Other.GetText()), "a\r\nb");

    Shape.SetObjectType(npqObjectCircle);
    Shape.Pen()->SetWidth(3);
    Shape.Brush()->SetColor(clRed);
    TnpqShape Copy;
    Copy.Assign(&Shape);
    EXPECT_EQ(Copy.ObjectType(), npqObjectCircle);
    EXPECT_EQ(Copy.Pen()->Width(), 3);
    EXPECT_EQ(Copy.Brush()->Color(), clRed);
    EXPECT_EQ(Copy.Top(), 99);

    TnpqRichText Rich;
    // The comparison is on plain text: it shows that the content arrives through Assign, not that
    // the formatting does.
    Rich.RichEdit()->LoadFromRtf(QByteArrayLiteral("{\\rtf1\\ansi texto rico}"));
    TnpqRichText RichCopy;
    RichCopy.Assign(&Rich);
    EXPECT_TRUE(RichCopy.RichEdit()->Document().toPlainText().contains(QStringLiteral("texto rico")));
}

TEST_F(ReportItemsTest, SectionCopiesKeepTheirSlot) {
    TnpqSection From;
    From.SetPosition(77);
    From.SetGroupField(QStringLiteral("CLIENTE"));
    From.StartPage = true;
    From.StartNumber = true;
    From.IsPrinted = false;
    From.IsActive = false;
    From.ColumnCount = 2;
    From.ColumnWidth = 150;
    From.PrintOnEndText = true;
    // Index, type and mode say where a section stands in its report. They are set to differ from
    // those of the target, so that an overwrite by Assign would show.
    From.SectionIndex = 4;
    From.SectionType = npqGroup;
    From.SectionMode = npqFooter;
    TnpqSection To;
    To.SectionIndex = 9;
    To.SectionType = npqDetail;
    To.Assign(&From);
    EXPECT_EQ(To.Position(), 77);
    EXPECT_EQ(S(To.GroupField()), "CLIENTE");
    EXPECT_TRUE(To.StartPage);
    EXPECT_TRUE(To.StartNumber);
    EXPECT_FALSE(To.IsPrinted);
    EXPECT_FALSE(To.IsActive);
    EXPECT_EQ(To.ColumnCount, 2);
    EXPECT_EQ(To.ColumnWidth, 150);
    EXPECT_TRUE(To.PrintOnEndText);
    EXPECT_EQ(To.SectionIndex, 9);
    EXPECT_EQ(To.SectionType, npqDetail);
    // The mode was not set on the target, so this is its default, against the footer of the
    // source.
    EXPECT_EQ(To.SectionMode, npqHeader);
    To.Assign(nullptr);
    EXPECT_EQ(To.Position(), 77);
}

TEST_F(ReportItemsTest, AnImageTakesThePictureAndSizeOfItsFile) {
    const QString Path = reporttest::WriteBitmap(QDir::temp().filePath(QStringLiteral("logo.bmp")), 33, 12);
    TnpqImage Image;
    Image.SetHeight(5);
    Image.SetWidth(6);
    Image.SetFileName(QStringLiteral("<none>"));
    EXPECT_TRUE(Image.Image()->Empty());
    EXPECT_EQ(Image.Height(), 5);
    EXPECT_TRUE(Image.FileName().isEmpty());

    Image.SetFileName(Path);
    EXPECT_EQ(Image.Image()->Width(), 33);
    EXPECT_EQ(Image.Width(), 33);
    EXPECT_EQ(Image.Height(), 12);
    EXPECT_EQ(S(Image.FileName()), S(Path));
    // "<none>" changes nothing afterwards either.
    Image.SetFileName(QStringLiteral("<none>"));
    EXPECT_EQ(Image.Image()->Width(), 33);
    EXPECT_EQ(S(Image.FileName()), S(Path));

    // A file that is no bitmap: its message once, nothing else changes.
    const QString Bad = QDir::temp().filePath(QStringLiteral("ruim.bmp"));
    QFile F(Bad);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    // The bytes begin with the BMP signature "BM" but no valid header follows, so looking at the
    // first two letters is not enough to reject the file.
    F.write("BMnao e bitmap");
    // Closing writes out the buffered bytes before SetFileName reads the file.
    F.close();
    // The answer must be scripted before the call, because the dialog opens inside SetFileName.
    // ExpectError does not fit here: it wants an exact text, and this test asks for any text that
    // is not empty.
    Script.ExpectModal().Do([](TModalWindow& W) {
        auto* Form = dynamic_cast<TnMessageForm*>(&W);
        ASSERT_NE(Form, nullptr);
        EXPECT_EQ(Form->Tipo(), nmtError);
        EXPECT_FALSE(Form->GetMessage().isEmpty());
        TLiveWindow(W).Click(QStringLiteral("button0"));
    });
    // 40 is not the width of the picture, so a failed load that still reset the size from the old
    // picture would show.
    Image.SetWidth(40);
    Image.SetFileName(Bad);
    EXPECT_EQ(Image.Image()->Width(), 33);
    EXPECT_EQ(Image.Width(), 40);
    EXPECT_EQ(S(Image.FileName()), S(Path));

    TnpqImage Copy;
    Copy.Assign(&Image);
    EXPECT_EQ(Copy.Image()->Width(), 33);
    EXPECT_EQ(Copy.Width(), 40);
    // The picture and the item's size are copied but the file name is not, so the copy has its
    // picture without naming a file.
    EXPECT_TRUE(Copy.FileName().isEmpty());
}

TEST_F(ReportItemsTest, ChartAndBarcodeItemsCopyTheirComponents) {
    TnpqGrafico Chart;
    Chart.Chart()->Title = QStringLiteral("Vendas");
    // AddSeries takes the class to create. Two different classes let the test check that the copy
    // keeps both the class and the order of the series.
    Chart.Chart()->AddSeries(TPieSeries::StaticClass())->Title = QStringLiteral("Lojas");
    Chart.Chart()->AddSeries(TLineSeries::StaticClass());
    TnpqGrafico ChartCopy;
    ChartCopy.Assign(&Chart);
    EXPECT_EQ(S(ChartCopy.Chart()->Title), "Vendas");
    ASSERT_EQ(ChartCopy.Chart()->SeriesCount(), 2);
    EXPECT_STREQ(ChartCopy.Chart()->Series(0)->ClassName(), "TPieSeries");
    EXPECT_EQ(S(ChartCopy.Chart()->Series(0)->Title), "Lojas");
    EXPECT_STREQ(ChartCopy.Chart()->Series(1)->ClassName(), "TLineSeries");

    TnpqBarcode Code;
    Code.Barcode()->Bar_Caption = QStringLiteral("7891234567895");
    Code.Barcode()->Bar_CodeType = CODE128_B;
    Code.Barcode()->Bar_Rotation = 90;
    TnpqBarcode CodeCopy;
    CodeCopy.Assign(&Code);
    EXPECT_EQ(S(CodeCopy.Barcode()->Bar_Caption), "7891234567895");
    EXPECT_EQ(CodeCopy.Barcode()->Bar_CodeType, CODE128_B);
    EXPECT_EQ(CodeCopy.Barcode()->Bar_Rotation, 90);
    // The copy has a barcode component of its own, so changing one item's code does not change the
    // other's.
    EXPECT_NE(CodeCopy.Barcode(), Code.Barcode());
}

}  // namespace
