// Items written into the preview's page store, read back as records and payloads: labels and
// the font protocol, memo growth and overflow, shapes, pictures, charts, barcodes, the text of
// rich texts, the page's caption and certificate records, and text wrapping.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QRegularExpression>

#include <QTextDocument>

#include "platform/classes/StringList.h"
#include "platform/richtext/RichTextDocument.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Graphics.h"
#include "platform/widgets/Jpeg.h"
#include "query/npqClass/npqPage.h"
#include "tests/report/CaptionFixture.h"
#include "tests/report/PageStoreFixture.h"
#include "viewer/nBarcode_U.h"
#include "viewer/nrwDBChart.h"
#include "viewer/nrwFonts.h"

namespace {

using namespace captiontest;
using storetest::TPaginaStore;

// The helpers add objects to the fixture's report and hand back the typed object, so that a test
// can change its font or alignment before compiling and printing it.
class ItemOutputTest : public CaptionFixture {
protected:
    // The object count in the name keeps names distinct. Height comes before Width, as in the
    // report's Add methods, so Label(text, 10, 20, 40, 60) is 60 wide and 40 high.
    TnpqLabel* Label(const QString& Caption, Integer Left = 48, Integer Top = 100, Integer Height = 20,
                     Integer Width = 200) {
        const Integer I = R->AddLabel(QStringLiteral("L%1").arg(R->ObjectCount()), Caption, true, Left, Top, Height, Width);
        return static_cast<TnpqLabel*>(R->GetObjects(I));
    }
    TnpqMemo* Memo(const QStringList& Lines, Integer Left = 48, Integer Top = 100, Integer Height = 20,
                   Integer Width = 200) {
        TStringList L;
        L.AddStrings(Lines);
        const Integer I = R->AddMemo(QStringLiteral("M%1").arg(R->ObjectCount()), &L, true, Left, Top, Height, Width);
        return static_cast<TnpqMemo*>(R->GetObjects(I));
    }
    // Memo lines in text mode with a line height of 16, FooterStart far below.
    void TextMode() {
        // A fixed line height makes the expected tops plain multiples of 16, independent of the
        // fonts installed. The distant footer keeps a memo from being cut unless a test lowers it.
        R->fLayoutTechnologyIsChar = nrwtiTexto;
        R->GridY = 16;
        R->FooterStart = 10000;
    }
};

TEST_F(ItemOutputTest, ALabelBecomesOneTextRecordInItsPageBox) {
    TPaginaStore Pagina(*R);
    // The offset moves the printed box and not the label: top 100 becomes 130 and bottom 120
    // becomes 150, while left and right stay at 48 and 48 + 200 = 248.
    R->DeltaPoint = TPoint(0, 30);
    TnpqLabel* L = Label(QStringLiteral("Olá"));
    R->CompileStrings(true);
    R->PrintObject(L);
    const auto Labels = Pagina.DoTipo(nrwItemLabel);
    ASSERT_EQ(Labels.size(), 1u);
    const TnrwItemRecord& I = Labels[0];
    EXPECT_EQ(I.LabelTop(), 130);
    EXPECT_EQ(I.LabelLeft(), 48);
    EXPECT_EQ(I.LabelRight(), 248);
    EXPECT_EQ(I.LabelBottom(), 150);
    EXPECT_EQ(I.Alignment(), 0);
    EXPECT_EQ(I.BackgroundColor(), 16777215);
    EXPECT_EQ(I.LineWrap(), 16);
    // Lengths count characters, not bytes, so the accented letter counts as one.
    EXPECT_EQ(I.LabelLength(), 3);
    EXPECT_EQ(Pagina.Store().ReadString(I.LabelStart(), 3), QStringLiteral("Olá"));
    EXPECT_EQ(R->fItemCount, 2);  // font and text
}

TEST_F(ItemOutputTest, AlignmentsAndClampedBoxes) {
    TPaginaStore Pagina(*R);
    const struct {
        TnpqAlignment A;
        int Flag;
    } Cases[] = {{npqaLeftJustify, 0}, {npqaRightJustify, 2}, {npqaCenter, 1}, {npqaJustification, 7}};
    for (const auto& C : Cases) {
        Label(QStringLiteral("x"))->Alignment = C.A;
    }
    // Boxes outside 16 bits are clamped, not wrapped.
    Label(QStringLiteral("longe"), 40000, -40000, 20, 100);
    R->CompileStrings(true);
    for (Integer I = 0; I < R->ObjectCount(); ++I) {
        R->PrintObject(R->GetObjects(I));
    }
    const auto Labels = Pagina.DoTipo(nrwItemLabel);
    ASSERT_EQ(Labels.size(), 5u);
    for (std::size_t I = 0; I < 4; ++I) {
        EXPECT_EQ(Labels[I].Alignment(), Cases[I].Flag) << I;
    }
    EXPECT_EQ(Labels[4].LabelLeft(), 32767);
    EXPECT_EQ(Labels[4].LabelRight(), 32767);
    EXPECT_EQ(Labels[4].LabelTop(), -32768);
    EXPECT_EQ(Labels[4].LabelBottom(), -32768);
}

// A font record applies to the texts that follow it until the next one. The writer therefore has
// to compare each label's font with the last one written, and the order of the records matters as
// much as their content.
TEST_F(ItemOutputTest, FontsAreWrittenWhenTheyChangeAndOncePerPage) {
    TPaginaStore Pagina(*R);
    TnpqLabel* A = Label(QStringLiteral("a"));
    TnpqLabel* B = Label(QStringLiteral("b"));
    TnpqLabel* C = Label(QStringLiteral("c"));
    C->Font()->SetColor(clRed);
    TnpqLabel* D = Label(QStringLiteral("d"));
    D->Font()->SetColor(clRed);
    D->Font()->SetStyle(TFontStyles{fsBold, fsUnderline});
    TnpqLabel* E = Label(QStringLiteral("e"));
    E->Font()->SetName(QStringLiteral("Arial"));
    E->Font()->SetSize(12);
    R->CompileStrings(true);
    // A and B share a font, so B adds no record. C changes the colour, D the style, and E the name
    // and size, which gives F T T F T F T F T.
    for (TnpqLabel* L : {A, B, C, D, E}) {
        R->PrintObject(L);
    }
    const auto& Itens = Pagina.Itens();
    QStringList Tipos;
    for (const auto& I : Itens) {
        Tipos << (I.ItemType() == nrwItemFont ? QStringLiteral("F") : QStringLiteral("T"));
    }
    EXPECT_EQ(S(Tipos.join(QString())), "FTTFTFTFT");
    const auto Fontes = Pagina.DoTipo(nrwItemFont);
    ASSERT_EQ(Fontes.size(), 4u);
    EXPECT_EQ(Fontes[0].FontSize(), 8);
    EXPECT_EQ(Fontes[0].FontStyle(), 0);
    EXPECT_EQ(Fontes[0].FontColor(), 0);
    EXPECT_EQ(Fontes[0].FontLength(), 15);
    EXPECT_EQ(S(Pagina.Store().ReadString(Fontes[0].FontStart(), Fontes[0].FontLength())), "Times New Roman");
    // Colour only: the reader keeps the name.
    EXPECT_EQ(Fontes[1].FontColor(), 0x0000FF);
    EXPECT_EQ(Fontes[1].FontStart(), 0);
    EXPECT_EQ(Fontes[1].FontLength(), 0);
    // The style is a bit set: bold is 1 and underline is 4, together 5.
    EXPECT_EQ(Fontes[2].FontStyle(), 5);
    EXPECT_EQ(Fontes[3].FontSize(), 12);
    EXPECT_EQ(S(Pagina.Store().ReadString(Fontes[3].FontStart(), Fontes[3].FontLength())), "Arial");
    // The fonts used are also entered in the preview's own font list, where they must be found
    // again.
    EXPECT_GE(Pagina.Preview.Fonts().FindFont(A->Font()), 0);
    EXPECT_GE(Pagina.Preview.Fonts().FindFont(E->Font()), 0);
}

TEST_F(ItemOutputTest, ANewPageWritesTheFontAgain) {
    TnpqLabel* L = Label(QStringLiteral("a"));
    R->CompileStrings(true);
    // The label and its font are the same both times, so the second record appears only if the
    // report forgets the last font when a new page begins. A page without it would have no font
    // for its first text.
    for (int Vez = 0; Vez < 2; ++Vez) {
        TPaginaStore Pagina(*R);
        R->PrintObject(L);
        EXPECT_EQ(Pagina.DoTipo(nrwItemFont).size(), 1u) << Vez;
    }
}

// Two disabled items leave a single empty text record of no width, left and right both 48,
// together with one font record.
TEST_F(ItemOutputTest, DisabledItemsAndBlankLinesOfLabelSheets) {
    TPaginaStore Pagina(*R);
    TnpqLabel* L = Label(QStringLiteral("oculto"));
    L->SetEnabled(false);
    TnpqMemo* M = Memo({QStringLiteral("nada")});
    M->SetEnabled(false);
    R->CompileStrings(true);
    R->PrintObject(L);
    R->PrintObject(M);
    const auto Labels = Pagina.DoTipo(nrwItemLabel);
    ASSERT_EQ(Labels.size(), 1u);
    EXPECT_EQ(Labels[0].LabelLength(), 0);
    EXPECT_EQ(Labels[0].LabelLeft(), 48);
    EXPECT_EQ(Labels[0].LabelRight(), 48);
    EXPECT_EQ(Pagina.DoTipo(nrwItemFont).size(), 1u);
}

TEST_F(ItemOutputTest, LabelSheetsSkipBlankMemoLinesWithoutHeight) {
    TextMode();
    R->Labels()->Active = true;
    // The middle line holds one space, so it is blank without being empty.
    TnpqMemo* M = Memo({QStringLiteral("um"), QStringLiteral(" "), QStringLiteral("dois")});
    R->CompileStrings(true);
    TPaginaStore Pagina(*R);
    R->PrintObject(M);
    const auto Labels = Pagina.DoTipo(nrwItemLabel);
    ASSERT_EQ(Labels.size(), 2u);
    EXPECT_EQ(S(Pagina.Textos()), "um|dois");
    // One line height apart: the blank line is neither printed nor given room. Had it kept its
    // height, the distance would be 32.
    EXPECT_EQ(Labels[1].LabelTop() - Labels[0].LabelTop(), 16);
}

TEST_F(ItemOutputTest, AMemoStopsAtTheFooterAndResumesThere) {
    TextMode();
    QStringList Linhas;
    for (int I = 0; I < 40; ++I) {
        Linhas << QStringLiteral("linha %1").arg(I);
    }
    TnpqMemo* M = Memo(Linhas, 48, 0);
    R->CompileStrings(true);
    // From 400 down to the footer at 500 there is room for six lines of 16, ending at 496. A
    // seventh would end at 512.
    R->FooterStart = 500;
    R->PagePoint.Y = 400;
    {
        TPaginaStore Pagina(*R);
        R->PrintObject(M);
        const auto Labels = Pagina.DoTipo(nrwItemLabel);
        ASSERT_EQ(Labels.size(), 6u);
        for (std::size_t I = 0; I < 6; ++I) {
            // PagePoint.Y counts towards the footer but not in the record's top, which starts at 0
            // here.
            EXPECT_EQ(Labels[I].LabelTop(), Integer(I) * 16);
            EXPECT_EQ(Labels[I].LineWrap(), 32);
        }
        EXPECT_EQ(S(Pagina.Texto(Labels[5])), "linha 5");
        EXPECT_EQ(M->MemoStart, 6);
        EXPECT_TRUE(R->IsPageEnd);
    }
    // Starting the new page is the caller's part: it clears the flag and moves the page position
    // back. MemoStart is left alone, because it carries the place to resume.
    R->IsPageEnd = false;
    R->PagePoint.Y = 0;
    R->FooterStart = 10000;
    TPaginaStore Pagina(*R);
    R->PrintObject(M);
    const auto Labels = Pagina.DoTipo(nrwItemLabel);
    // The remaining 40 - 6 = 34 lines fit. MemoStart then returns to -1, so a later print of this
    // memo starts from its first line.
    ASSERT_EQ(Labels.size(), 34u);
    EXPECT_EQ(S(Pagina.Texto(Labels[0])), "linha 6");
    EXPECT_EQ(Labels[0].LabelTop(), 0);
    EXPECT_EQ(M->MemoStart, -1);
    EXPECT_FALSE(R->IsPageEnd);
}

TEST_F(ItemOutputTest, AJustifiedMemoIsLeftAlignedOnParagraphEnds) {
    TextMode();
    R->GridX = 6;
    // 60 wide: 10 characters a line; the first paragraph takes two.
    TnpqMemo* M = Memo({QStringLiteral("aaaa bbbb cccc dddd"), QStringLiteral("eeee ffff")}, 48, 0, 20, 60);
    M->Alignment = npqaJustification;
    R->CompileStrings(true);
    TPaginaStore Pagina(*R);
    R->PrintObject(M);
    QStringList Flags;
    for (const auto& I : Pagina.DoTipo(nrwItemLabel)) {
        Flags << QString::number(I.Alignment());
    }
    // "aaaa bbbb" is stretched, as its paragraph goes on. "cccc dddd" and "eeee ffff" end their
    // paragraphs and are left-aligned, since stretching a last line would pull its words apart.
    EXPECT_EQ(S(Flags.join(u' ')), "7 0 0");
    // The character that marks a paragraph's end during wrapping must not reach the printed text.
    EXPECT_FALSE(Pagina.Textos().contains(QChar(u'\x01')));
}

// The memo is declared 20 high but prints four lines of 16, 64 in all. Vertical lines on its left
// and right edges have to follow it down, or the frame would stay open below the first lines.
TEST_F(ItemOutputTest, AGrowingMemoDrawsItsSideLinesAgainAndGrowsTheSection) {
    TextMode();
    TnpqMemo* M = Memo({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}, 48, 10, 20);
    const Integer Esq = R->AddLine(QStringLiteral("Esq"), true, 48, 10, 20, 1);
    const Integer Dir = R->AddLine(QStringLiteral("Dir"), true, 248, 10, 20, 1);
    const Integer Meio = R->AddLine(QStringLiteral("Meio"), true, 100, 10, 20, 1);
    const Integer Alta = R->AddLine(QStringLiteral("Alta"), true, 20, 10, 40, 1);
    for (Integer I : {Esq, Dir, Meio, Alta}) {
        // The lines are put in the section that is made current below, so that the growing memo
        // can find them there.
        R->GetObjects(I)->SectionIndex = 8;
    }
    R->CompileStrings(true);
    R->fCurrentSection = R->GetSections(8);
    R->fSectionHeight = 40;
    R->fSectionPosition = 40;  // 30 below the memo's top
    R->fDynamicHeight = 0;
    TPaginaStore Pagina(*R);
    R->PrintObject(M);
    QStringList Tops;
    for (const auto& I : Pagina.DoTipo(nrwItemShape)) {
        Tops << QStringLiteral("%1@%2").arg(I.ShapeLeft()).arg(I.ShapeTop());
    }
    // Offsets 32 and 48 pass Height - 2; the middle and the taller line stay.
    EXPECT_EQ(S(Tops.join(u' ')), "48@42 248@42 48@58 248@58");
    // The section had 30 left below the memo's top and the memo took 64, so its height of 40 grows
    // by 34 to 74.
    EXPECT_EQ(R->fDynamicHeight, 40 + (64 - 30));
    // The copies are drawn without moving the line object itself, which the next print of the
    // section uses again.
    EXPECT_EQ(R->GetObjects(Esq)->Top(), 10);
    R->fCurrentSection = nullptr;
}

TEST_F(ItemOutputTest, ShapesAndBoundaries) {
    TPaginaStore Pagina(*R);
    const Integer Ret = R->AddRectangle(QStringLiteral("R"), true, 10, 20, 30, 40);
    auto* S1 = static_cast<TnpqShape*>(R->GetObjects(Ret));
    S1->Brush()->SetColor(clYellow);
    S1->Brush()->SetStyle(bsCross);
    S1->Pen()->SetColor(clBtnFace);
    S1->Pen()->SetWidth(3);
    S1->Pen()->SetStyle(psDash);
    const Integer Cir = R->AddCircle(QStringLiteral("C"), true, 0, 0, 5, 5);
    static_cast<TnpqShape*>(R->GetObjects(Cir))->Brush()->SetColor(clRed);
    const Integer Hor = R->AddLine(QStringLiteral("H"), true, 0, 0, 1, 50);
    static_cast<TnpqShape*>(R->GetObjects(Hor))->Brush()->SetColor(clRed);
    const Integer Ver = R->AddLine(QStringLiteral("V"), true, 0, 0, 50, 1);
    // Created disabled, so it writes no record. The fifth record comes from SaveBoundary.
    const Integer Off = R->AddRectangle(QStringLiteral("Off"), false, 0, 0, 5, 5);
    for (Integer I : {Ret, Cir, Hor, Ver, Off}) {
        R->PrintObject(R->GetObjects(I));
    }
    // The arguments are left, top, width and height, while the record holds edges: 18 + 264 = 282
    // and 48 + 96 = 144.
    R->SaveBoundary(18, 48, 264, 96);
    const auto Shapes = Pagina.DoTipo(nrwItemShape);
    ASSERT_EQ(Shapes.size(), 5u);
    // Each record becomes one text of type, box, brush and pen, so that a failure shows the whole
    // record. Lines ignore the brush: H was given a red one and still records b0/0, while the
    // circle keeps its red.
    QStringList Got;
    for (const auto& I : Shapes) {
        Got << QStringLiteral("%1 %2,%3,%4,%5 b%6/%7 p%8/%9/%10/%11")
                   .arg(I.ShapeType())
                   .arg(I.ShapeLeft())
                   .arg(I.ShapeTop())
                   .arg(I.ShapeRight())
                   .arg(I.ShapeBottom())
                   .arg(I.BrushColor(), 0, 16)
                   .arg(I.BrushStyle())
                   .arg(I.PenColor(), 0, 16)
                   .arg(I.PenMode())
                   .arg(I.PenStyle())
                   .arg(I.PenWidth());
    }
    // A system colour depends on the platform, so the expected value is resolved at run time. The
    // record must hold the resolved colour and not the system index.
    const QString Face = QString::number(rtl::ColorToRGB(clBtnFace), 16);
    EXPECT_EQ(S(Got.join(u'|')), S(QStringLiteral("R 10,20,50,50 bffff/6 p%1/4/1/3|C 0,0,5,5 bff/0 p0/4/0/1|"
                                                   "H 0,0,50,1 b0/0 p0/4/0/1|V 0,0,1,50 b0/0 p0/4/0/1|"
                                                   "L 18,48,282,144 bffffff/1 pc0c0c0/4/0/1")
                                        .arg(Face)));
}

TEST_F(ItemOutputTest, ImagesStoreTheirBitmapOncePerPicture) {
    TPaginaStore Pagina(*R);
    TBitmap B;
    B.SetPixelFormat(pf24bit);
    B.SetSize(7, 5);
    B.Canvas()->Brush()->SetColor(clRed);
    B.Canvas()->FillRect(TRect(1, 1, 4, 3));
    TnpqImage A;
    A.SetImage(&B);
    A.SetLeft(10);
    A.SetTop(20);
    A.SetWidth(70);
    A.SetHeight(50);
    TnpqImage C;
    C.SetImage(&B);
    R->PrintObject(&A);
    R->PrintObject(&C);
    const auto Imgs = Pagina.DoTipo(nrwItemImage);
    ASSERT_EQ(Imgs.size(), 2u);
    EXPECT_EQ(Imgs[0].ImageLeft(), 10);
    EXPECT_EQ(Imgs[0].ImageTop(), 20);
    EXPECT_EQ(Imgs[0].ImageRight(), 80);
    EXPECT_EQ(Imgs[0].ImageBottom(), 70);
    // Two image objects with the same picture point to one payload. A logo repeated on many items
    // is thus stored once.
    EXPECT_EQ(Imgs[0].ImageStart(), Imgs[1].ImageStart());
    EXPECT_EQ(Imgs[0].ImageLength(), Imgs[1].ImageLength());
    TBitmap Lido;
    ASSERT_TRUE(Pagina.Store().LoadImage(Imgs[0].ImageStart(), Imgs[0].ImageLength(), Lido));
    // Both sides are brought to the same pixel format, so the comparison is about the colours and
    // not about how a bitmap is kept in memory.
    EXPECT_EQ(Lido.ToImage().convertToFormat(QImage::Format_RGB32), B.ToImage().convertToFormat(QImage::Format_RGB32));
}

// A cursor whose picture field holds a JPEG, as a connection-backed cursor gives it.
class TPictureModel : public TMemCursorModel {
public:
    TPicture Picture;
    // Table and field numbers are ignored: any picture field asked for yields this one picture.
    // The model keeps it, and the caller gets a pointer into the model.
    TPicture* TabImage(Integer, Integer) override { return &Picture; }
};

// A label showing a picture field of the cursor prints that picture in its page box, whatever
// kind of graphic the cursor gives.
TEST_F(ItemOutputTest, ALabelOfAPictureFieldInCursorModePrintsThePicture) {
    TBitmap Source;
    Source.SetPixelFormat(pf24bit);
    Source.SetSize(16, 8);
    Source.Canvas()->Brush()->SetColor(clBlue);
    Source.Canvas()->FillRect(TRect(0, 0, 16, 8));
    TJPEGImage Jpeg;
    Jpeg.Assign(&Source);
    TPictureModel Fotos;
    // The fixture's table stays in the cursor list, so field names still resolve as in the other
    // tests. The picture comes from the override.
    Fotos.Tables = {Vendas.get()};
    Fotos.Picture.SetGraphic(&Jpeg);
    R->SetDataModel(&Fotos);
    TPaginaStore Pagina(*R);
    R->DeltaPoint = TPoint(0, 30);
    TnpqLabel* L = Label(QStringLiteral("[FOTO]"), 10, 20, 40, 60);
    R->CompileStrings(true);
    R->PrintObject(L);
    // Fotos is local, so the fixture's model is put back right after printing and before the first
    // ASSERT that could leave the test.
    R->SetDataModel(&Model);
    const auto Imgs = Pagina.DoTipo(nrwItemImage);
    ASSERT_EQ(Imgs.size(), 1u);
    EXPECT_EQ(Imgs[0].ImageLeft(), 10);
    // The page offset applies to pictures too: 20 + 30 = 50, and 50 + 40 = 90 at the bottom.
    EXPECT_EQ(Imgs[0].ImageTop(), 50);
    EXPECT_EQ(Imgs[0].ImageRight(), 70);
    EXPECT_EQ(Imgs[0].ImageBottom(), 90);
    TBitmap Lido;
    ASSERT_TRUE(Pagina.Store().LoadImage(Imgs[0].ImageStart(), Imgs[0].ImageLength(), Lido));
    // JPEG loses detail, so the stored bitmap is compared with the decoded JPEG and not with
    // Source.
    TBitmap Expected;
    Expected.Assign(&Jpeg);
    EXPECT_EQ(Lido.ToImage().convertToFormat(QImage::Format_RGB32),
              Expected.ToImage().convertToFormat(QImage::Format_RGB32));
    // The cursor's picture is left as it was.
    EXPECT_NE(dynamic_cast<TJPEGImage*>(Fotos.Picture.Graphic()), nullptr);
}

// A payload the reader would refuse is refused when written, with the reader's message, and
// leaves the store as it was.
TEST_F(ItemOutputTest, APayloadOverTheStoresCapIsRefusedWhenWritten) {
    TPaginaStore Pagina(*R);
    QStringList Shown;
    // The store reports a failure through this handler and a false result, and does not let the
    // exception through. Collecting the messages allows both their number and their text to be
    // checked.
    Pagina.Store().OnErro = [&Shown](const std::exception& E) {
        const auto* X = dynamic_cast<const Exception*>(&E);
        Shown << (X != nullptr ? X->Message() : QString::fromUtf8(E.what()));
    };
    TnBarcode Small;
    Small.Bar_Caption = QStringLiteral("123");
    Int64 Start = -1;
    Integer Length = -1;
    ASSERT_TRUE(Pagina.Store().SaveBarCode(Small, Start, Length));
    TnBarcode Big;
    // The caption alone is one character over the limit, so the payload exceeds it whatever else
    // is stored with it.
    Big.Bar_Caption = QString(TnrwPageStore::MaxBarCodeLength + 1, u'7');
    Int64 BigStart = -1;
    Integer BigLength = -1;
    EXPECT_FALSE(Pagina.Store().SaveBarCode(Big, BigStart, BigLength));
    // A refused write leaves the caller's length as it was.
    EXPECT_EQ(BigLength, -1);
    ASSERT_EQ(Shown.size(), 1);
    // The text is checked at both ends, because the size between them covers the whole stored
    // component and not just the caption.
    EXPECT_TRUE(Shown[0].startsWith(QStringLiteral("Relatório danificado: conteúdo de ")));
    EXPECT_TRUE(Shown[0].endsWith(QStringLiteral(" acima do limite de %1.").arg(TnrwPageStore::MaxBarCodeLength)))
        << S(Shown[0]);
    // What was stored before still reads, and the next payload goes where the refused one would.
    ASSERT_TRUE(Pagina.Store().LoadBarCode(Start, Length));
    EXPECT_EQ(S(Pagina.Store().BarCode().Bar_Caption), "123");
    Int64 Next = -1;
    ASSERT_TRUE(Pagina.Store().SaveBarCode(Small, Next, Length));
    // Length has just been overwritten by this second write. The sum still holds because the same
    // barcode is stored both times and takes the same room.
    EXPECT_EQ(Next, Start + Length);
}

TEST_F(ItemOutputTest, ChartsStoreTheirComponent) {
    TPaginaStore Pagina(*R);
    const Integer G = R->AddGrafico(QStringLiteral("G"), true, 5, 6, 100, 200);
    R->PrintObject(R->GetObjects(G));
    const auto Charts = Pagina.DoTipo(nrwItemGrafico);
    ASSERT_EQ(Charts.size(), 1u);
    // The record holds edges: 5 + 200 = 205 and 6 + 100 = 106.
    EXPECT_EQ(Charts[0].ImageRight(), 205);
    EXPECT_EQ(Charts[0].ImageBottom(), 106);
    EXPECT_TRUE(Pagina.Store().LoadGrafico(Charts[0].ImageStart(), Charts[0].ImageLength()));
}

TEST_F(ItemOutputTest, BarcodesDrawTheEvaluatedCodeAndKeepTheirOwn) {
    Vendas->Edit();
    // The line break makes the field give two output lines. They are joined with nothing between
    // them, so the code drawn is 1234.
    Vendas->Fields()->Fields(fOBS)->SetAsString(QStringLiteral("12\r\n34"));
    Vendas->Post();
    const Integer I = R->AddBarcode(QStringLiteral("B"), true, 0, 0, 40, 100);
    auto* B = static_cast<TnpqBarcode*>(R->GetObjects(I));
    B->Barcode()->Bar_Caption = QStringLiteral("[OBS]");
    R->CompileStrings(true);
    // Not compiled: its code gives no line.
    const Integer Vazio = R->AddBarcode(QStringLiteral("V"), true, 0, 0, 40, 100);
    static_cast<TnpqBarcode*>(R->GetObjects(Vazio))->Barcode()->Bar_Caption = QStringLiteral("999");
    TPaginaStore Pagina(*R);
    R->PrintObject(B);
    R->PrintObject(R->GetObjects(Vazio));
    // The evaluated code is put in the component just for storing it. The expression has to come
    // back, or the next record would print this one's code.
    EXPECT_EQ(S(B->Barcode()->Bar_Caption), "[OBS]");
    const auto Bars = Pagina.DoTipo(nrwItemBarcode);
    ASSERT_EQ(Bars.size(), 1u);
    ASSERT_TRUE(Pagina.Store().LoadBarCode(Bars[0].ImageStart(), Bars[0].ImageLength()));
    EXPECT_EQ(S(Pagina.Store().BarCode().Bar_Caption), "1234");
}

TEST_F(ItemOutputTest, ABarcodeKeepsItsCodeWhenTheStoreFails) {
    const Integer I = R->AddBarcode(QStringLiteral("B"), true, 0, 0, 40, 100);
    auto* B = static_cast<TnpqBarcode*>(R->GetObjects(I));
    B->Barcode()->Bar_Caption = QStringLiteral("[CLIENTE]");
    R->CompileStrings(true);
    TnrwPreview Preview;
    // The failure is expected here, so its report is swallowed.
    Preview.Store().OnErro = [](const std::exception&) {};
    R->SetPreview(&Preview);  // no store open: every write fails
    R->PrintObject(B);
    // Preview is local, so the report must let go of it before the test ends.
    R->SetPreview(nullptr);
    // The expression has to be restored on the failure path as well, and an item that was not
    // stored is not counted.
    EXPECT_EQ(S(B->Barcode()->Bar_Caption), "[CLIENTE]");
    EXPECT_EQ(R->fItemCount, 0);
}

// The four numbers are the text's index, the piece's length, whether it is the text's final piece,
// and whether this is its last page. The index goes up with each call, so a reader can tell which
// pieces belong together.
TEST_F(ItemOutputTest, RichTextLinesMarkOnlyTheFinalPieceOfTheLastLine) {
    TPaginaStore Pagina(*R);
    R->Output()->Clear();
    R->Output()->Add(QStringLiteral("{\\rtf1 "));
    // 20000 characters are cut into 8191 + 8191 + 3618. The line of exactly 8192 stays whole, so
    // the cut starts above that length although the pieces are one shorter.
    R->Output()->Add(QString(20000, u'x'));
    R->Output()->Add(QString(8192, u'y'));
    R->SaveRichTextLines(true);
    R->Output()->Clear();
    R->Output()->Add(QString(20000, u'z'));
    R->SaveRichTextLines(false);
    QStringList Got;
    for (const auto& I : Pagina.DoTipo(nrwItemTextRichText)) {
        Got << QStringLiteral("%1:%2:%3:%4")
                   .arg(I.TextRichTextIndex())
                   .arg(I.TextRichTextTextLength())
                   .arg(I.TextRichTextlast())
                   .arg(I.TextRichTextLastPage());
    }
    EXPECT_EQ(S(Got.join(u' ')), "1:7:0:1 1:8191:0:1 1:8191:0:1 1:3618:0:1 1:8192:1:1 "
                                 "2:8191:0:0 2:8191:0:0 2:3618:1:0");
    EXPECT_EQ(R->Input()->Count(), 1);
}

TEST_F(ItemOutputTest, CaptionAndCertificateRecords) {
    TnpqParamDef P;
    P.Alias = QStringLiteral("pCertificadosAssinar");
    R->Params()->AddParam(P);
    // Compiled while the certificate parameter has no value yet. The first page therefore gets a
    // caption record but no certificate record.
    R->CompileStrings(true);
    {
        TPaginaStore Pagina(*R);
        R->SaveCaptionItem();
        R->SaveCertificateItem();
        const auto Caps = Pagina.DoTipo(nrwItemCaption);
        ASSERT_EQ(Caps.size(), 1u);
        EXPECT_EQ(Caps[0].CaptionLength(), 0);
        EXPECT_GT(Caps[0].AtributosLength(), 0);  // the template with NomeInterno
        EXPECT_EQ(Pagina.Store().ReadString(Caps[0].AtributosStart(), Caps[0].AtributosLength()),
                  R->ExecuteAtributos());
        EXPECT_TRUE(Pagina.DoTipo(nrwItemCertificateInfo).empty());
    }
    // The value is read when the record is saved, so setting it after CompileStrings is enough.
    R->Params()->Param(QStringLiteral("pCertificadosAssinar"))->SetValue(QStringLiteral("cert-1"));
    TPaginaStore Pagina(*R);
    R->SaveCertificateItem();
    const auto Certs = Pagina.DoTipo(nrwItemCertificateInfo);
    ASSERT_EQ(Certs.size(), 1u);
    EXPECT_EQ(S(Pagina.Store().ReadString(Certs[0].CertificateStart(), Certs[0].CertificateLengt())), "cert-1");
}

TEST_F(ItemOutputTest, LongTextsAreStoredWhole) {
    TPaginaStore Pagina(*R);
    QString Longo;
    // More characters than a 16-bit length can count. Box coordinates are clamped to 16 bits, but
    // a text's length must not be. The changing letters reveal a piece stored out of place.
    for (int I = 0; I < 100000; ++I) {
        Longo += QChar(u'a' + I % 26);
    }
    TnpqLabel* L = Label(Longo);
    R->CompileStrings(true);
    R->PrintObject(L);
    const auto Labels = Pagina.DoTipo(nrwItemLabel);
    ASSERT_EQ(Labels.size(), 1u);
    EXPECT_EQ(Labels[0].LabelLength(), 100000);
    EXPECT_EQ(Pagina.Texto(Labels[0]), Longo);
}

TEST_F(ItemOutputTest, TheCountingPassMeasuresMemosOnly) {
    TextMode();
    TnpqLabel* L = Label(QStringLiteral("x"));
    TnpqMemo* M = Memo({QStringLiteral("a"), QStringLiteral("b")}, 48, 0, 10);
    R->CompileStrings(true);
    // With normal drawing off, the label is skipped, but the memo still runs because its lines
    // decide the section's height. The two records are its two lines, and the height is 2 * 16 =
    // 32.
    R->IsDrawNormal = false;
    R->fSectionHeight = 0;
    R->fDynamicHeight = 0;
    TPaginaStore Pagina(*R);
    R->PrintObject(L);
    R->PrintObject(M);
    R->IsDrawNormal = true;
    EXPECT_EQ(Pagina.DoTipo(nrwItemLabel).size(), 2u);
    EXPECT_EQ(R->fDynamicHeight, 32);
}

// ---- Wrapping

class WrapTest : public ItemOutputTest {
protected:
    // WrapText rewrites the list in place, so the lines go in as a copy and are read back.
    // NaoPorChar1 stops it from marking paragraph ends with the character 1, and Margem takes the
    // margin off the label's width.
    QStringList Wrap(const QStringList& Lines, TnpqLabel* L, bool NaoPorChar1, bool Margem) {
        TStringList T;
        T.AddStrings(Lines);
        R->WrapText(&T, L, NaoPorChar1, Margem);
        QStringList Out;
        for (Integer I = 0; I < T.Count(); ++I) {
            Out << T.Strings(I);
        }
        return Out;
    }
    // Every line but the last of a paragraph is full: the next word would pass Width.
    static void ExpectFilled(const QStringList& Lines, const QFont& Font, Integer Width) {
        QFontMetrics M(Font);
        for (qsizetype I = 0; I < Lines.size(); ++I) {
            QString Line = Lines[I];
            const bool Fim = Line.endsWith(QChar(u'\x01'));
            Line.remove(QChar(u'\x01'));
            EXPECT_LE(M.horizontalAdvance(Line.trimmed()), Width) << Line.toStdString();
            if (!Fim && I + 1 < Lines.size()) {
                const QString Next = Lines[I + 1].section(u' ', 0, 0).remove(QChar(u'\x01'));
                EXPECT_GT(M.horizontalAdvance(Line.trimmed() + u' ' + Next), Width) << Line.toStdString();
            }
        }
    }
    // Words of 8 to 10 characters: the digit is padded to one, two or three places, as in
    // palavra0, palavra01, palavra002, palavra3. Uneven lengths make the breaks fall at different
    // places from line to line.
    static QString Palavras(int N) {
        QStringList W;
        for (int I = 0; I < N; ++I) {
            W << QStringLiteral("palavra%1").arg(I % 7, I % 3 + 1, 10, QChar(u'0'));
        }
        return W.join(u' ');
    }
};

TEST_F(WrapTest, TextModeBreaksAtFiftyCharactersOnASixUnitGrid) {
    R->fLayoutTechnologyIsChar = nrwtiTexto;
    R->GridX = 6;
    // 300 units on a grid of 6 give 50 characters.
    TnpqLabel* L = Label(QString(), 0, 0, 20, 300);
    const QString Texto = QStringLiteral("um,dois-tres\tquatro ") + Palavras(30);
    const QStringList Marked = Wrap({Texto, QStringLiteral("fim")}, L, false, false);
    ASSERT_GE(Marked.size(), 4);
    for (const QString& Line : Marked) {
        EXPECT_LE(QString(Line).remove(QChar(u'\x01')).size(), 50) << Line.toStdString();
    }
    // One marker for each of the two paragraphs, however many lines the first one takes.
    EXPECT_EQ(Marked.filter(QStringLiteral("\x01")).size(), 2);
    EXPECT_EQ(S(Marked.last()), "fim\x01");
    // No markers are added this time, but the one already in the input has to survive, so exactly
    // one line carries it.
    const QStringList Plain = Wrap({Texto, QStringLiteral("fim\x01")}, L, true, false);
    EXPECT_EQ(Plain.filter(QStringLiteral("\x01")).size(), 1);
}

TEST_F(WrapTest, GraphicModeFillsTheWidthLessTheMargin) {
    TnpqLabel* L = Label(QString(), 0, 0, 20, 100);
    L->Font()->SetName(QStringLiteral("DejaVu Sans"));
    L->Font()->SetSize(10);
    TCanvas C;
    C.SetFont(L->Font());
    // The margin is a number of letters "m" that depends on the width: two up to 100, five up to
    // 350 and nine above that. The widths sit on both sides of each limit, so a limit off by one
    // fails.
    const struct {
        Integer Width;
        const char* Ms;
    } Cases[] = {{100, "mm"}, {101, "mmmmm"}, {350, "mmmmm"}, {351, "mmmmmmmmm"}, {600, "mmmmmmmmm"}};
    const QString Texto = Palavras(60);
    for (const auto& K : Cases) {
        L->SetWidth(K.Width);
        // The margin is measured in the label's own font, through the same canvas class the
        // product code draws with.
        const Integer Largura = K.Width - C.TextWidth(QString::fromLatin1(K.Ms));
        SCOPED_TRACE(K.Width);
        const QStringList Lines = Wrap({Texto}, L, false, true);
        ASSERT_GT(Lines.size(), 1);
        ExpectFilled(Lines, L->Font()->ToQFont(), Largura);
        // Without the margin the whole width is used.
        ExpectFilled(Wrap({Texto}, L, false, false), L->Font()->ToQFont(), K.Width);
    }
    // Times New Roman 8: seven "m" at any width.
    L->Font()->SetName(QStringLiteral("Times New Roman"));
    L->Font()->SetSize(8);
    C.SetFont(L->Font());
    // One width from the narrowest group and one from the widest show that the limits above do not
    // apply to this font.
    for (Integer W : {80, 500}) {
        L->SetWidth(W);
        ExpectFilled(Wrap({Texto}, L, false, true), L->Font()->ToQFont(), W - C.TextWidth(QStringLiteral("mmmmmmm")));
    }
}

TEST_F(WrapTest, AChangedPageHeightScalesTheWidthButNotInTheFixedWrap) {
    TnpqLabel* L = Label(QString(), 0, 0, 20, 300);
    L->Font()->SetName(QStringLiteral("DejaVu Sans"));
    L->Font()->SetSize(10);
    TCanvas C;
    C.SetFont(L->Font());
    const Integer Base = 300 - C.TextWidth(QStringLiteral("mmmmm"));
    // The page went from 11 to 14, so the usable width grows by 14/11: a base of 250 would become
    // 318. The margin is taken off before scaling.
    R->Page()->SetPageHeight(14);
    R->FTamanhoOriginal = 11;
    const QString Texto = Palavras(80);
    ExpectFilled(Wrap({Texto}, L, false, true), L->Font()->ToQFont(),
                 static_cast<Integer>(std::llround(double(Base) * 14000 / 11000)));
    TStringList T;
    T.Add(Texto);
    // The fixed wrap works on the same text and label but ignores the page change, so its lines
    // fill the unscaled width.
    R->WrapTextFixa(&T, L, false);
    QStringList Fixa;
    for (Integer I = 0; I < T.Count(); ++I) {
        Fixa << T.Strings(I);
    }
    ExpectFilled(Fixa, L->Font()->ToQFont(), Base);
}

TEST_F(ItemOutputTest, GraphicMemosUseTheHeightOfTgPerLine) {
    TnpqMemo* M = Memo({QStringLiteral("um"), QStringLiteral("dois")}, 48, 0, 20, 400);
    R->CompileStrings(true);
    R->FooterStart = 10000;
    TPaginaStore Pagina(*R);
    R->PrintObject(M);
    const auto Labels = Pagina.DoTipo(nrwItemLabel);
    ASSERT_EQ(Labels.size(), 2u);
    TCanvas C;
    C.SetFont(M->Font());
    // In graphic mode the step between lines is the height of "Tg" in the memo's own font, not the
    // report's grid.
    EXPECT_EQ(Labels[1].LabelTop() - Labels[0].LabelTop(), C.TextHeight(QStringLiteral("Tg")));
    EXPECT_EQ(S(Pagina.Textos()), "um|dois");
}

}  // namespace

namespace {

// Paragraphs enough for three pages of 400 x 300.
QByteArray TresPaginas() {
    TRichTextDocument Doc(400, 300);
    QStringList P;
    for (int I = 1; I <= 40; ++I) {
        P << QStringLiteral("Parágrafo %1 com algum texto para ocupar a linha").arg(I);
    }
    Doc.Document().setPlainText(P.join(u'\n'));
    return Doc.SaveToRtf();
}

// Reduces RTF to its text. Two RTF sources can differ in their control words and still say the
// same, so the tests compare what a reader would see.
QString PlainOf(const QByteArray& Rtf) {
    TRichTextDocument Doc(400, 300);
    Doc.LoadFromRtf(Rtf);
    return Doc.Document().toPlainText();
}

class RichOutputTest : public ItemOutputTest {
protected:
    // The text is compiled after it is added, since printing uses the compiled form. The footer at
    // 300 matches the page height of the reference documents, so the page breaks can be compared.
    TnpqRichText* Rich(const QString& Text) {
        TStringList L;
        L.SetText(Text);
        const Integer I = R->AddRichText(QStringLiteral("RT"), &L, true, 10, 0, 50, 400);
        R->CompileStrings(true);
        R->FooterStart = 300;
        return static_cast<TnpqRichText*>(R->GetObjects(I));
    }
    // The RTF text of a page: its text-rich-text pieces joined.
    static QByteArray Pieces(TPaginaStore& Pagina) {
        QString Rtf;
        const auto Ps = Pagina.DoTipo(nrwItemTextRichText);
        for (std::size_t I = 0; I < Ps.size(); ++I) {
            Rtf += Pagina.Store().ReadString(Ps[I].TextRichTextTextStart(), Ps[I].TextRichTextTextLength());
            if (I + 1 < Ps.size()) {
                // Line breaks in RTF source are not text, as paragraphs are marked by control
                // words, so joining the pieces this way does not alter what PlainOf returns.
                Rtf += QStringLiteral("\r\n");
            }
        }
        return Rtf.toLatin1();
    }
};

TEST_F(RichOutputTest, ARichTextPrintsPageByPage) {
    const QByteArray Fonte = TresPaginas();
    TRichTextDocument Ref(400, 300);
    Ref.LoadFromRtf(Fonte);
    // The loop below depends on this count. If a font change made the text shorter or longer, the
    // test stops here and not with a misleading failure further down.
    ASSERT_EQ(Ref.PageCount(), 3);
    TnpqRichText* T = Rich(QString::fromLatin1(Fonte));
    for (int N = 1; N <= 3; ++N) {
        SCOPED_TRACE(N);
        // As with memos, the caller clears the flag for the new page, and the rich text itself
        // remembers where to go on.
        R->IsPageEnd = false;
        TPaginaStore Pagina(*R);
        R->PrintObject(T);
        const auto Recs = Pagina.DoTipo(nrwItemRichText);
        ASSERT_EQ(Recs.size(), 1u);
        EXPECT_EQ(Recs[0].RichTextRtfIndex(), N);
        EXPECT_EQ(Recs[0].HeaderDefaultPageHeight(), 300);
        EXPECT_EQ(Recs[0].HeaderPageHeight(), 300);
        EXPECT_EQ(Recs[0].RichEditWidth(), 400);
        EXPECT_EQ(Recs[0].ModoRich(), 0);
        EXPECT_EQ(Recs[0].RichTextLeft(), 10);
        EXPECT_GT(Recs[0].RichTextHeightEdit(), 0);
        EXPECT_LE(Recs[0].RichTextHeightEdit(), 300);
        // PageStart is positive while pages remain and -1 after the third. IsPageEnd follows it,
        // so the last page does not ask for another.
        EXPECT_EQ(T->PageStart > 0, N < 3);
        EXPECT_EQ(T->PageStart == -1, N == 3);
        EXPECT_EQ(R->IsPageEnd, N < 3);
        EXPECT_EQ(PlainOf(Pieces(Pagina)), PlainOf(Ref.SavePageToRtf(N)));
        TBitmap B;
        EXPECT_TRUE(Pagina.Store().LoadImage(Recs[0].RichTextImageStart(), Recs[0].RichTextImageLength(), B));
        // The picture of the page is as high as the text it shows, not as the page.
        EXPECT_EQ(B.Height(), Recs[0].RichTextHeightEdit());
    }
}

TEST_F(RichOutputTest, PlainDamagedAndEmptyTexts) {
    const struct {
        const char* Texto;
        const char* Plain;  // nullptr: nothing written
    } Cases[] = {
        {"apenas texto", "apenas texto"},
        {"{\\rtf1 x\\bin99 y}", "#Erro: RTF inválido: \\bin além do fim do texto"},
        {"", nullptr},
    };
    // Text that is not RTF is printed as it stands. In the second case \bin announces 99 bytes
    // that are not there, and the error message is printed in place of the text. An empty text
    // writes no record, not even a font.
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Texto);
        // Removes the object of the case before, so that the text compiled is this one.
        R->ClearObjects();
        TnpqRichText* T = Rich(QString::fromLatin1(C.Texto));
        TPaginaStore Pagina(*R);
        R->PrintObject(T);
        EXPECT_EQ(T->PageStart, -1);
        if (C.Plain == nullptr) {
            EXPECT_TRUE(Pagina.Itens().empty());
            continue;
        }
        ASSERT_EQ(Pagina.DoTipo(nrwItemRichText).size(), 1u);
        EXPECT_TRUE(PlainOf(Pieces(Pagina)).startsWith(QString::fromUtf8(C.Plain))) << S(PlainOf(Pieces(Pagina)));
    }
}

TEST_F(RichOutputTest, FittingLowersTheHeightInStepsOfFiveWhileOnePage) {
    TRichTextDocument Doc(400, 300);
    Doc.Document().setPlainText(QStringLiteral("uma\nduas\ntrês"));
    const QByteArray Rtf = Doc.SaveToRtf();
    Integer Fitted = 0;
    // Starts at 300 and lowers the page height by 5 for as long as the text stays on one page. The
    // result comes back through the last argument.
    R->FitRichTextPage(Rtf, 400, 300, &Fitted);
    // The smallest height of the form 300 - 5k that keeps one page.
    TRichTextDocument Check(400, 300);
    Check.LoadFromRtf(Rtf);
    Integer Expected = 300;
    // Repeats the search independently with the document's own page count. The condition keeps the
    // tried height at 5 or more.
    while (Expected - 5 >= 5) {
        Check.SetPageHeight(Expected - 5);
        if (Check.PageCount() != 1) {
            break;
        }
        Expected -= 5;
    }
    EXPECT_EQ(Fitted, Expected);
    EXPECT_LT(Fitted, 300);
    // One more step down must spill onto a second page, which proves the result is the smallest
    // and not merely a height that fits.
    Check.SetPageHeight(Fitted - 5);
    EXPECT_GT(Check.PageCount(), 1);
    // An empty text stops at once.
    TRichTextDocument Vazio(400, 300);
    R->FitRichTextPage(Vazio.SaveToRtf(), 400, 300, &Fitted);
    EXPECT_EQ(Fitted, 300);
}

}  // namespace
