// The report's item list: construction, creators, lookups by name, removal and order, and copies
// between reports.
#include <gtest/gtest.h>

#include <QDir>

#include "platform/classes/StringList.h"
#include "platform/widgets/Bitmap.h"
#include "query/npqClass/npqParams.h"
#include "report/nrwClass.h"
#include "tests/report/ReportFixture.h"
#include "viewer/nBarcode_U.h"
#include "viewer/nrwDBChart.h"

namespace {

using reporttest::S;
using reporttest::WriteBitmap;

// Item names in list order, joined by blanks.
std::string Order(const TnrwReport& R) {
    QStringList Names;
    for (Integer I = 0; I < R.ObjectCount(); ++I) {
        Names << R.GetObjects(I)->Name();
    }
    return S(Names.join(u' '));
}

// EnpqError alone is caught; anything else a call throws leaves here and fails the test. When
// nothing is raised the answer is "(nenhum)", which no expected message equals, so a missing error
// shows up as a plain mismatch.
std::string ErrorOf(const std::function<void()>& Call) {
    try {
        Call();
    } catch (const EnpqError& E) {
        return S(E.Message());
    }
    return "(nenhum)";
}

class ReportModelTest : public reporttest::ReportFixture {};

TEST_F(ReportModelTest, ANewReportHasItsLayoutSettingsAndNoItems) {
    EXPECT_TRUE(R->IsReport);
    EXPECT_EQ(R->Grid, nrwGridCustom);
    EXPECT_EQ(R->GridX, 6.0);
    EXPECT_EQ(R->GridY, 16.0);
    EXPECT_EQ(R->Preview(), nullptr);
    EXPECT_FALSE(R->ReloadOnExecute);
    EXPECT_EQ(R->InicioMemoPendente, -1);
    EXPECT_EQ(R->ObjectCount(), 0);
    ASSERT_NE(R->ReportForParam(), nullptr);
    EXPECT_EQ(R->ReportForParam()->Owner(), nullptr);
    EXPECT_EQ(R->ChaveQuebraPaginaListas()->Count(), 0);
    EXPECT_EQ(R->DefinitionPixelsPerInch(), 96);
    // With an empty list 0 is already one past the end. Reading an index outside the list answers
    // null and raises nothing.
    EXPECT_EQ(R->GetObjects(0), nullptr);
    EXPECT_EQ(R->GetObjects(-1), nullptr);
}

TEST_F(ReportModelTest, CreatorsAppendItemsWithTheirSettings) {
    TStringList Lines;
    Lines.SetText(QStringLiteral("linha 1\r\nlinha 2"));
    // Each creator returns the index of the item it appended, so the expected results count up
    // with the calls. The numbers are left, top, height and width, height before width; 1, 2, 3
    // and 4 differ so that a swap shows below.
    EXPECT_EQ(R->AddLabel(QStringLiteral("L"), QStringLiteral("Título"), false, 1, 2, 3, 4), 0);
    EXPECT_EQ(R->AddMemo(QStringLiteral("M"), &Lines, true, 5, 6, 7, 8), 1);
    EXPECT_EQ(R->AddRichText(QStringLiteral("T"), &Lines, true, 0, 0, 10, 10), 2);
    EXPECT_EQ(R->AddRectangle(QStringLiteral("R"), true, 0, 0, 10, 10), 3);
    EXPECT_EQ(R->AddCircle(QStringLiteral("C"), true, 0, 0, 10, 10), 4);
    EXPECT_EQ(R->AddLine(QStringLiteral("H"), true, 0, 0, 10, 10), 5);
    // A line takes its direction from its box: 10 by 10 gives the horizontal line at index 5,
    // height 10 with width 9 the vertical one here, so equal sides count as horizontal.
    EXPECT_EQ(R->AddLine(QStringLiteral("V"), true, 0, 0, 10, 9), 6);
    EXPECT_EQ(R->AddGrafico(QStringLiteral("G"), true, 0, 0, 10, 10), 7);
    EXPECT_EQ(R->AddBarcode(QStringLiteral("B"), true, 0, 0, 10, 10), 8);
    // AddShape is told the kind, so a 10 by 10 box stays a vertical line where AddLine would have
    // made it horizontal.
    EXPECT_EQ(R->AddShape(QStringLiteral("S"), true, 0, 0, 10, 10, npqObjectVertLine), 9);
    const TnpqObjectType Kinds[] = {npqObjectLabel,     npqObjectMemo,      npqObjectRichText, npqObjectRectangle,
                                    npqObjectCircle,    npqObjectHorzLine,  npqObjectVertLine, npqObjectGrafico,
                                    npqObjectBarcode,   npqObjectVertLine};
    for (Integer I = 0; I < 10; ++I) {
        EXPECT_EQ(R->GetObjects(I)->ObjectType(), Kinds[I]) << I;
        EXPECT_EQ(R->GetObjects(I)->Parent(), R.get());
        EXPECT_EQ(R->GetObjects(I)->Owner(), nullptr);
    }
    const TnpqObject* L = R->GetObjects(0);
    EXPECT_FALSE(L->Enabled());
    EXPECT_EQ(L->Left(), 1);
    EXPECT_EQ(L->Top(), 2);
    EXPECT_EQ(L->Height(), 3);
    EXPECT_EQ(L->Width(), 4);
    EXPECT_EQ(S(static_cast<const TnpqLabel*>(L)->Caption()), "Título");
    // The item was added as "M" and is found as "m", so names compare without regard to case.
    EXPECT_EQ(S(R->MemoByName(QStringLiteral("m"))->GetText()), "linha 1\r\nlinha 2");
    // The creator copied the lines.
    Lines.Clear();
    EXPECT_EQ(R->MemoByName(QStringLiteral("M"))->Memo()->Count(), 2);
    EXPECT_EQ(static_cast<TnpqRichText*>(R->GetObjects(2))->Memo()->Count(), 2);
    // Names are cut to 128 characters.
    const Integer Long = R->AddLabel(QString(130, u'x'), QString(), true, 0, 0, 1, 1);
    EXPECT_EQ(R->GetObjects(Long)->Name().size(), 128);
    // 129 letters in the other case still match the 128 kept ones: the name asked for is cut in
    // the same way before it is compared, otherwise a long name could not be found by its full
    // text.
    EXPECT_EQ(R->GetObjectNameIndex(QString(129, u'X')), Long);
}

TEST_F(ReportModelTest, ImageItemsFindTheirFileOrAskForIt) {
    const QString Folder = QDir::temp().filePath(QStringLiteral("imagens"));
    ASSERT_TRUE(QDir().mkpath(Folder));
    const QString Logo = WriteBitmap(QDir(Folder).filePath(QStringLiteral("logo.bmp")), 30, 15);
    WriteBitmap(QDir::temp().filePath(QStringLiteral("solto.bmp")), 8, 4);
    const QString OldDir = QDir::currentPath();
    // A bare file name is looked for in the working directory, so the test moves there and goes
    // back at its end.
    ASSERT_TRUE(QDir::setCurrent(QDir::tempPath()));

    const Integer None = R->AddImage(QStringLiteral("n"), QStringLiteral("<none>"), true, 0, 0, 40, 50);
    EXPECT_EQ(R->GetObjects(None)->Height(), 40);
    EXPECT_EQ(R->GetObjects(None)->Width(), 50);
    EXPECT_TRUE(R->ImageByName(QStringLiteral("n"))->Image()->Empty());

    const Integer FromFile = R->AddImage(QStringLiteral("f"), Logo, true, 0, 0, 40, 50);
    // A loaded picture decides the size: the item becomes 30 wide and 15 high, and the 40 and 50
    // passed in are dropped.
    EXPECT_EQ(R->GetObjects(FromFile)->Height(), 15);
    EXPECT_EQ(R->GetObjects(FromFile)->Width(), 30);

    // Gone from its folder, but its bare name is in the working folder.
    const Integer Bare =
        R->AddImage(QStringLiteral("b"), QStringLiteral("/nao/existe/solto.bmp"), true, 0, 0, 40, 50);
    EXPECT_EQ(R->GetObjects(Bare)->Width(), 8);
    EXPECT_EQ(S(R->ImageByName(QStringLiteral("b"))->FileName()), "solto.bmp");

    const Integer Count = R->ObjectCount();
    // The expected message is registered before the call that shows it. The failed load must leave
    // no half-made item behind: the index is -1 and the count is the one taken before.
    ExpectError(QStringLiteral("Erro: Não foi possível encontrar /nao/existe/x.bmp."));
    EXPECT_EQ(R->AddImage(QStringLiteral("x"), QStringLiteral("/nao/existe/x.bmp"), true, 0, 0, 40, 50), -1);
    EXPECT_EQ(R->ObjectCount(), Count);

    // A blank name asks; cancelled: nothing made.
    Script.ExpectOpenFile(QStringLiteral("Selecionar Imagem")).Cancel();
    // Two blanks count as no name, just as the empty string does below. The scripted answer is
    // queued first because AddImage opens the dialog within the call.
    EXPECT_EQ(R->AddImage(QStringLiteral("p"), QStringLiteral("  "), true, 0, 0, 40, 50), -1);
    EXPECT_EQ(R->ObjectCount(), Count);
    Script.ExpectOpenFile(QStringLiteral("Selecionar Imagem")).AnswerFiles({Logo});
    const Integer Chosen = R->AddImage(QStringLiteral("p"), QString(), true, 0, 0, 40, 50);
    EXPECT_EQ(R->GetObjects(Chosen)->Width(), 30);
    ASSERT_FALSE(Script.Records().empty());
    const TPromptRecord Prompt = Script.Records().back();
    EXPECT_TRUE(Prompt.Details.contains(QStringLiteral("Bitmap Images (*.BMP)"))) << S(Prompt.Details);
    EXPECT_TRUE(Prompt.Details.contains(QStringLiteral("All Files (*.*)"))) << S(Prompt.Details);
    QDir::setCurrent(OldDir);
}

TEST_F(ReportModelTest, LookupsByNameAnswerTheItemOfTheirClassOrRefuse) {
    R->AddLabel(QStringLiteral("Rotulo"), QString(), true, 0, 0, 1, 1);
    R->AddMemo(QStringLiteral("Memo"), nullptr, true, 0, 0, 1, 1);
    R->AddRectangle(QStringLiteral("Forma"), true, 0, 0, 1, 1);
    R->AddImage(QStringLiteral("Imagem"), QStringLiteral("<none>"), true, 0, 0, 1, 1);
    R->AddGrafico(QStringLiteral("Grafico"), true, 0, 0, 1, 1);
    R->AddBarcode(QStringLiteral("Codigo"), true, 0, 0, 1, 1);
    TnrwReport* Rep = R.get();
    struct TCase {
        const char* Lookup;
        std::function<TObject*(const QString&)> Call;
        const char* Found;   // a name it finds
        const char* Wrong;   // a name of another class
        const char* Message;
    };
    // LabelByName accepts a memo, so its wrong name has to be a shape; the other lookups are
    // offered a label as the wrong class. Some names to find differ in case from the stored ones.
    // Messages are compared whole, letter for letter.
    const TCase Cases[] = {
        {"LabelByName", [Rep](const QString& N) { return Rep->LabelByName(N); }, "memo", "Forma",
         "Erro: Nome de objeto [Forma] is não um objeto de Etiqueta"},
        {"MemoByName", [Rep](const QString& N) { return Rep->MemoByName(N); }, "Memo", "Rotulo",
         "Erro: Nome de objeto [Rotulo] não é um objeto de Memorando"},
        {"ShapeByName", [Rep](const QString& N) { return Rep->ShapeByName(N); }, "FORMA", "Rotulo",
         "Erro: Nome de objeto [Rotulo] não é um objeto de Forma"},
        {"ImageByName", [Rep](const QString& N) { return Rep->ImageByName(N); }, "imagem", "Rotulo",
         "Erro: Nome de objeto [Rotulo] não é um objeto de Imagem"},
        {"GraficoByName", [Rep](const QString& N) { return Rep->GraficoByName(N); }, "Grafico", "Rotulo",
         "Erro: Nome de objeto [Rotulo] não é um objeto de Gráfico"},
        {"BarcodeByName", [Rep](const QString& N) { return Rep->BarcodeByName(N); }, "Codigo", "Rotulo",
         "Erro: Nome de objeto [Rotulo] não é um objeto de BarCode"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Lookup);
        const TObject* Item = C.Call(QString::fromUtf8(C.Found));
        ASSERT_NE(Item, nullptr);
        EXPECT_EQ(Item, R->GetObjects(R->GetObjectNameIndex(QString::fromUtf8(C.Found))));
        EXPECT_EQ(ErrorOf([&] { C.Call(QString::fromUtf8(C.Wrong)); }), C.Message);
        // A missing name and a name of another class are two different errors; while ShowError is
        // on, both raise.
        EXPECT_EQ(ErrorOf([&] { C.Call(QStringLiteral("X")); }), "Erro: Nome de objeto [X] não existe");
        // With ShowError off a missing name is nil; another class still raises.
        R->ShowError = false;
        EXPECT_EQ(C.Call(QStringLiteral("X")), nullptr);
        EXPECT_EQ(ErrorOf([&] { C.Call(QString::fromUtf8(C.Wrong)); }), C.Message);
        R->ShowError = true;
    }
    EXPECT_TRUE(R->ObjectNameExists(QStringLiteral("rotulo")));
    EXPECT_FALSE(R->ObjectNameExists(QStringLiteral("X")));
    EXPECT_EQ(ErrorOf([&] { R->RemoveObject(QStringLiteral("X")); }), "Erro: Nome de objeto [X] não existe");
    R->ShowError = false;
    EXPECT_EQ(R->GetObjectNameIndex(QStringLiteral("X")), -1);
    EXPECT_FALSE(R->RemoveObject(QStringLiteral("X")));
    // Exchanging a missing name raises whatever ShowError says.
    EXPECT_EQ(ErrorOf([&] { R->ExchangeObject(QStringLiteral("Rotulo"), QStringLiteral("X")); }),
              "Erro: Nome de objeto [X] não existe");
    EXPECT_FALSE(R->ShowError);
    EXPECT_EQ(Order(*R), "Rotulo Memo Forma Imagem Grafico Codigo");
}

TEST_F(ReportModelTest, TheFirstItemOfANameWinsAndTheIndexFollowsEveryChange) {
    // The first two numbers are left and top: a is at top 30, dup at 20, DUP at 10 and left 5, b
    // at 10 and left 2. Two items may bear the same name.
    R->AddLabel(QStringLiteral("a"), QString(), true, 0, 30, 1, 1);
    R->AddLabel(QStringLiteral("dup"), QStringLiteral("primeiro"), true, 0, 20, 1, 1);
    R->AddLabel(QStringLiteral("DUP"), QStringLiteral("segundo"), true, 5, 10, 1, 1);
    R->AddLabel(QStringLiteral("b"), QString(), true, 2, 10, 1, 1);
    // "Dup" matches index 1 and index 2 alike; the lower index wins.
    EXPECT_EQ(S(R->LabelByName(QStringLiteral("Dup"))->Caption()), "primeiro");

    // Sorted by Top, then Left: the second "dup" comes first now.
    R->SortObjects();
    // b and DUP share top 10, so left decides: 2 before 5. Then come dup at 20 and a at 30.
    EXPECT_EQ(Order(*R), "b DUP dup a");
    EXPECT_EQ(S(R->LabelByName(QStringLiteral("dup"))->Caption()), "segundo");

    R->ExchangeObject(QStringLiteral("b"), QStringLiteral("a"));
    EXPECT_EQ(Order(*R), "a DUP dup b");
    EXPECT_EQ(R->GetObjectNameIndex(QStringLiteral("b")), 3);

    // Renaming an item, removing one and replacing one.
    R->GetObjects(0)->SetName(QStringLiteral("novo"));
    // The rename is made on the item, past the report, yet the next lookup must know the new name
    // and, below, no longer the old one.
    EXPECT_EQ(R->GetObjectNameIndex(QStringLiteral("novo")), 0);
    R->ShowError = false;
    EXPECT_EQ(R->GetObjectNameIndex(QStringLiteral("a")), -1);
    // Of the two matches the first goes, which since the sort is "segundo" at index 1. The other
    // one then becomes reachable by name.
    EXPECT_TRUE(R->RemoveObject(QStringLiteral("dup")));
    EXPECT_EQ(S(R->LabelByName(QStringLiteral("dup"))->Caption()), "primeiro");
    EXPECT_FALSE(R->RemoveObject(-1));
    // Valid indexes end at the count less one; the count itself is refused like -1, with false
    // instead of an error.
    EXPECT_FALSE(R->RemoveObject(R->ObjectCount()));
    auto* Other = new TnpqMemo();
    Other->SetName(QStringLiteral("troca"));
    // The slot now holds Other and the report becomes its parent; the former item "novo" can no
    // longer be found by name.
    R->SetObjects(0, Other);
    EXPECT_EQ(R->GetObjectNameIndex(QStringLiteral("troca")), 0);
    EXPECT_EQ(R->GetObjectNameIndex(QStringLiteral("novo")), -1);
    EXPECT_EQ(Other->Parent(), R.get());
    // Past either end: ignored.
    TnpqLabel Stray;
    // Stray lives on the stack, so a report that took it would hold a pointer to an object that
    // ends with the test. Its null parent shows that it was not taken.
    R->SetObjects(R->ObjectCount(), &Stray);
    R->SetObjects(-1, &Stray);
    EXPECT_EQ(Stray.Parent(), nullptr);
    EXPECT_EQ(Order(*R), "troca dup b");

    // An item freed while listed leaves the list.
    delete R->GetObjects(1);
    // Index 1 was dup. Deleting the item takes it off its report's list, so no dangling pointer
    // stays there and b moves from index 2 to 1.
    EXPECT_EQ(Order(*R), "troca b");
    EXPECT_EQ(R->GetObjectNameIndex(QStringLiteral("b")), 1);
    R->ClearObjects();
    EXPECT_EQ(R->ObjectCount(), 0);
    EXPECT_EQ(R->GetObjectNameIndex(QStringLiteral("b")), -1);
}

// A report with a red label, a picture, a barcode and a chart of two series, on a band layout.
class ReportCopyTest : public reporttest::ReportFixture {
protected:
    // The base runs first, as everything after it works on R. Settings get values unlike a new
    // report's, such as GridX 8 against 6 and no grid against the custom one, so a copy that does
    // nothing is noticed.
    void SetUp() override {
        ReportFixture::SetUp();
        R->ClearSections(true);
        R->AddSection(npqGroup, npqHeader, 20, QStringLiteral("CLIENTE"));
        // The CLIENTE group header added above sits in slot 2, the number used to reach it here
        // and in the tests.
        R->GetSections(2)->StartPage = true;
        R->GridX = 8;
        R->Grid = nrwGridNone;
        R->SetChaveQuebraPagina(QStringLiteral("<#CLIENTE>"));
        R->SetTipoRelatorio(QStringLiteral("NF"));
        R->Atividade = 7;
        R->Labels()->NumberAcross = 3;
        R->Labels()->LabelWidth = 2.5;

        R->AddLabel(QStringLiteral("Titulo"), QStringLiteral("Vendas"), true, 10, 5, 20, 200);
        R->LabelByName(QStringLiteral("Titulo"))->Font()->SetColor(clRed);
        const Integer Img = R->AddImage(QStringLiteral("Logo"), QStringLiteral("<none>"), true, 0, 0, 10, 10);
        TBitmap* Pic = static_cast<TnpqImage*>(R->GetObjects(Img))->Image();
        Pic->SetPixelFormat(pf24bit);
        Pic->SetSize(3, 2);
        Pic->Canvas()->SetPixels(1, 1, clRed);
        R->AddBarcode(QStringLiteral("Codigo"), true, 0, 60, 30, 120);
        TnBarcode* Bar = R->BarcodeByName(QStringLiteral("Codigo"))->Barcode();
        Bar->Bar_CodeType = EAN_13;
        Bar->Bar_Caption = QStringLiteral("7891234567895");
        Bar->Bar_HumanReadable = true;
        R->AddGrafico(QStringLiteral("Grafico"), true, 0, 90, 100, 100);
        TnrwDBChart* Chart = R->GraficoByName(QStringLiteral("Grafico"))->Chart();
        Chart->Title = QStringLiteral("Mensal");
        Chart->AddSeries(TBarSeries::StaticClass())->Title = QStringLiteral("2025");
        Chart->AddSeries(TLineSeries::StaticClass())->SeriesColor = clRed;
        // The one disabled item, so that a copy that leaves Enabled at true fails; it lands at
        // index 4.
        R->AddCircle(QStringLiteral("Circulo"), false, 1, 2, 3, 4);
    }

    // Saves the bitmap to a memory stream so that two pictures can be compared by size, format and
    // pixels at once. QByteArray copies the bytes, which it must since the stream ends with this
    // call.
    static QByteArray Bytes(TBitmap* B) {
        TMemoryStream M;
        B->SaveToStream(M);
        return QByteArray(static_cast<const char*>(M.Memory()), static_cast<int>(M.Size()));
    }
};

TEST_F(ReportCopyTest, TheLayoutCopyRebuildsEveryItemAndBand) {
    TnrwReport Copy;
    // The target starts with an item of its own; the order check below fails if it survives, so
    // the copy has to replace the list and not append to it.
    Copy.AddLabel(QStringLiteral("velho"), QString(), true, 0, 0, 1, 1);
    Copy.AssignLayout(R.get());
    EXPECT_EQ(Copy.Grid, nrwGridNone);
    EXPECT_EQ(Copy.GridX, 8.0);
    EXPECT_EQ(S(Copy.ChaveQuebraPagina()), "<#CLIENTE>");
    EXPECT_EQ(S(Copy.TipoRelatorio()), "NF");
    EXPECT_EQ(Copy.Atividade, 7);
    EXPECT_EQ(Copy.Labels()->NumberAcross, 3);
    EXPECT_EQ(Copy.Labels()->LabelWidth, 2.5);
    for (Integer Slot = 0; Slot < 52; ++Slot) {
        EXPECT_EQ(Copy.GetSections(Slot)->IsActive, R->GetSections(Slot)->IsActive) << Slot;
        EXPECT_EQ(Copy.GetSections(Slot)->Position(), R->GetSections(Slot)->Position()) << Slot;
    }
    EXPECT_TRUE(Copy.GetSections(2)->StartPage);
    EXPECT_EQ(S(Copy.GetSections(2)->GroupField()), "CLIENTE");

    ASSERT_EQ(Order(Copy), Order(*R));
    for (Integer I = 0; I < R->ObjectCount(); ++I) {
        EXPECT_STREQ(Copy.GetObjects(I)->ClassName(), R->GetObjects(I)->ClassName());
        EXPECT_EQ(Copy.GetObjects(I)->ObjectType(), R->GetObjects(I)->ObjectType());
        EXPECT_EQ(Copy.GetObjects(I)->Top(), R->GetObjects(I)->Top());
        EXPECT_EQ(Copy.GetObjects(I)->Enabled(), R->GetObjects(I)->Enabled());
    }
    EXPECT_EQ(Copy.LabelByName(QStringLiteral("Titulo"))->Font()->Color(), clRed);
    EXPECT_EQ(Bytes(Copy.ImageByName(QStringLiteral("Logo"))->Image()),
              Bytes(R->ImageByName(QStringLiteral("Logo"))->Image()));
    const TnBarcode* Bar = Copy.BarcodeByName(QStringLiteral("Codigo"))->Barcode();
    EXPECT_EQ(Bar->Bar_CodeType, EAN_13);
    EXPECT_EQ(S(Bar->Bar_Caption), "7891234567895");
    EXPECT_TRUE(Bar->Bar_HumanReadable);
    const TnrwDBChart* Chart = Copy.GraficoByName(QStringLiteral("Grafico"))->Chart();
    EXPECT_EQ(S(Chart->Title), "Mensal");
    ASSERT_EQ(Chart->SeriesCount(), 2);
    EXPECT_STREQ(Chart->Series(0)->ClassName(), "TBarSeries");
    EXPECT_EQ(S(Chart->Series(0)->Title), "2025");
    EXPECT_STREQ(Chart->Series(1)->ClassName(), "TLineSeries");
    EXPECT_EQ(Chart->Series(1)->SeriesColor, clRed);
    EXPECT_EQ(Copy.GetObjects(4)->ObjectType(), npqObjectCircle);
}

TEST_F(ReportCopyTest, WithoutTheLayoutPartNothingOfTheLayoutIsCopied) {
    TnrwReport Copy;
    // The parts listed name page, query and parameters but not the layout. PostType is read from
    // the receiving report, and AssignLayout called directly obeys it as well.
    Copy.PostType = TnpqPostTypes{npqpstPage, npqpstQuery, npqpstParam};
    Copy.AddLabel(QStringLiteral("fica"), QString(), true, 0, 0, 1, 1);
    Copy.Assign(R.get());
    Copy.AssignLayout(R.get());
    EXPECT_EQ(Order(Copy), "fica");
    for (Integer Slot = 0; Slot < 52; ++Slot) {
        EXPECT_FALSE(Copy.GetSections(Slot)->IsActive) << Slot;
    }
    EXPECT_EQ(Copy.Grid, nrwGridCustom);

    // With it, Assign copies the layout too.
    TnrwReport Full;
    Full.Assign(R.get());
    EXPECT_EQ(Order(Full), Order(*R));
    EXPECT_TRUE(Full.GetSections(2)->IsActive);
    // A plain query definition is no layout source.
    TnpqPowerQuery Plain;
    // The query type is accepted as an argument, but the call leaves Full as it was instead of
    // emptying it.
    Full.AssignLayout(&Plain);
    EXPECT_EQ(Order(Full), Order(*R));
}

TEST_F(ReportCopyTest, ASelfCopyAndSlotReplacementsKeepTheLayout) {
    const std::string Items = Order(*R);
    const std::string Slots = ActiveSlots();
    // Source and target are the same object here. Clearing the target before reading the source
    // would lose the layout, so names and active slots are compared with those noted before.
    R->Assign(R.get());
    R->AssignLayout(R.get());
    EXPECT_EQ(Order(*R), Items);
    EXPECT_EQ(ActiveSlots(), Slots);

    auto* Section = new TnpqSection();
    Section->SetPosition(500);
    Section->IsActive = true;
    R->SetSections(8, Section);
    // The slot keeps the very section passed in, not a copy.
    EXPECT_EQ(R->GetSections(8), Section);
    EXPECT_EQ(Section->Parent(), R.get());
    // A section held by a slot, here or in another report, is not taken again; nil is ignored.
    R->SetSections(9, Section);
    R->SetSections(9, nullptr);
    R->SetSections(52, Section);
    TnrwReport Other;
    Other.SetSections(8, Section);
    EXPECT_NE(Other.GetSections(8), Section);
    EXPECT_NE(R->GetSections(9), Section);
    EXPECT_EQ(R->GetSections(8)->Position(), 500);
}

TEST_F(ReportCopyTest, ACursorReportEmptiesItsFirstSelectionBeforeTheCopy) {
    // The source has no selection yet, so the inherited copy leaves the first one alone: only
    // the cursor mode empties it.
    for (const TnrwType Mode : {nrwQuery, nrwCursor}) {
        SCOPED_TRACE(Mode);
        TnrwReport Copy;
        TnpqQuery* Q = Copy.GetQueries(0);
        // One value in the receiving report's selection, so that emptying it can be seen as the
        // count going from 1 to 0.
        ASSERT_GE(Q->AddValue(QString(), QStringLiteral("A"), QStringLiteral("A")), 0);
        Copy.SetUseTable(Mode);
        Copy.PostType = TnpqPostTypes{npqpstQuery};
        TnrwReport Source;
        Copy.Assign(&Source);
        EXPECT_EQ(Copy.GetQueries(0)->ValueCount(), Mode == nrwCursor ? 0 : 1);
    }
}

}  // namespace
