// Section and page printing driven by hand, as a run drives it, over the VENDAS selection in
// embedded Firebird (query mode); the preview's store is read back.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "platform/classes/StringList.h"
#include "platform/rtl/DateTime.h"
#include "tests/report/CaptionFixture.h"
#include "tests/report/PrintFixture.h"
#include "tests/support/ReportCursorModel.h"

namespace {

using namespace printtest;

// Lays out reports section by section, prints them into the preview's store and reads the stored
// items back, since an item's top tells where its section landed. Sections are added and then
// compiled; Rodar makes a whole run, while the tests that drive printing by hand call BeginReport,
// BeginPage, PrintSection, FinishPage and FinishReport in that order and move the query
// themselves. The report's own state links these calls: PagePoint.Y is where the next body section
// goes, IsPageEnd tells that the page must end, and fItemCount shows whether a call printed
// anything. Pages are read back only after the report is finished.
class ReportPrintTest : public PrintFixture {
protected:
    // Index of the frame among the report's objects; it stays -1 until Listagem has run.
    Integer Moldura = -1;

    // Report header, page header, a detail of 16, bottom page footer, report footer; a frame
    // of no section.
    void Listagem() {
        // The first argument is the slot, which fixes the kind of section: 0 report header, 1 page
        // header, 2 and 3 group headers, 8 detail, 48 and 49 group footers, 50 page footer, 51
        // report footer. The second is the height in pixels.
        Faixa(0, 20, QStringLiteral("Vendas"));
        Faixa(1, 20, QStringLiteral("Cabeçalho"));
        Faixa(8, 16, QStringLiteral("[ID] [CLIENTE]"));
        Faixa(50, 20, QStringLiteral("Página @PAGENO"));
        Faixa(51, 20, QStringLiteral("Fim"));
        Moldura = R->AddRectangle(QStringLiteral("Moldura"), true, 2, 2, 1040, 800);
        Compilar();
    }
    // The y where the bottom page footer begins, which the sections above it must not reach. The
    // tests read it only after Compilar.
    Integer Fim() const { return R->FooterStart; }
};

// A page breaks when the next detail would reach FooterStart: on page 1 a 59th detail would end at
// 69 + 59 x 16 = 1013, past 1007, so record 59 opens page 2.
TEST_F(ReportPrintTest, AListingFillsPagesWhoseRecordsCountTheirItems) {
    Abrir(QStringLiteral("where ID <= 100 order by ID"));
    Listagem();
    // The footer's 20 pixels are taken off above the bottom margin: 11 inches at 96 pixels are
    // 1056, and 1056 - 29 - 20 = 1007.
    EXPECT_EQ(Fim(), Altura - Margem - 20);
    Rodar();
    EXPECT_FALSE(Preview.IsPrinting);
    // The preview stands on page 1 after the run, although page 2 was printed last.
    EXPECT_EQ(Preview.PageNumber(), 1);
    EXPECT_EQ(Preview.PageCount(), 2);

    TnrwPageRecord G;
    ASSERT_TRUE(Store().ReadGlobalData(G));
    EXPECT_EQ(G.PageType(), nrwPageGlobal);
    EXPECT_EQ(G.PaperType(), 1);
    EXPECT_EQ(G.PaperOrientation(), 0);
    EXPECT_EQ(G.PaperHeight(), 11.0f);
    EXPECT_EQ(G.PaperWidth(), 8.5f);
    EXPECT_EQ(G.PageCount(), 2);
    EXPECT_EQ(G.PixelsPerInch(), 96);
    EXPECT_EQ(G.Options(), 0);
    EXPECT_EQ(G.LayoutTechnologyIsChar(), Byte(nrwtiGrafico));

    const auto Pags = Paginas();
    ASSERT_EQ(Pags.size(), 2u);
    // 58 details fit under the headers of page 1 (y 69 to 997 < FooterStart 1007), the rest on
    // page 2 under its page header alone.
    const Integer Linhas[] = {58, 42};
    for (Integer N = 0; N < 2; ++N) {
        SCOPED_TRACE(N + 1);
        const TPagina& P = Pags[N];
        EXPECT_EQ(P.Registro.PageType(), nrwPagePage);
        EXPECT_EQ(P.Registro.PageNumber(), N + 1);
        EXPECT_EQ(P.Registro.NumberOfObjects(), Integer(P.Itens.size()));
        // Items 1 to 3 are read by index below, so a shorter page has to stop the test here.
        ASSERT_GE(P.Itens.size(), 4u);
        // Caption record at both ends, the frame first, the first text after its font.
        EXPECT_EQ(P.Itens.front().ItemType(), nrwItemCaption);
        EXPECT_EQ(P.Itens.back().ItemType(), nrwItemCaption);
        EXPECT_EQ(P.Itens[1].ItemType(), nrwItemShape);
        EXPECT_EQ(P.Itens[1].ShapeTop(), 2);
        // Top 2 plus the frame's height of 1040.
        EXPECT_EQ(P.Itens[1].ShapeBottom(), 1042);
        EXPECT_EQ(P.Itens[2].ItemType(), nrwItemFont);
        EXPECT_GT(P.Itens[2].FontLength(), 0);
        EXPECT_EQ(P.Itens[3].ItemType(), nrwItemLabel);
        // Headers, details, the page footer and, on page 2 only, the report footer: 2 + 58 + 1 + 0
        // = 61 texts, then 1 + 42 + 1 + 1 = 45.
        EXPECT_EQ(P.Textos.size(), (N == 0 ? 2 : 1) + Linhas[N] + 1 + N);
        EXPECT_EQ(S(P.Textos.filter(QStringLiteral("Página")).join(u',')),
                  "Página " + std::to_string(N + 1) + "@" + std::to_string(Fim() + 1));
    }
    EXPECT_EQ(S(Pags[0].Textos.mid(0, 3).join(u',')), "Vendas@30,Cabeçalho@50,1 ACME@70");
    // Index 59 is the 58th detail, after the two headers; its top is 70 + 57 x 16 = 982. A text
    // lies one pixel below the top of its section, hence 70 for a detail at 69.
    EXPECT_EQ(S(Pags[0].Textos[2 + 57]), "58 Beta Distribuidora Ltda@" + std::to_string(70 + 57 * 16));
    EXPECT_EQ(S(Pags[1].Textos.mid(0, 2).join(u',')), "Cabeçalho@30,59 Álvaro@50");
    // The report footer follows the text on the last page, the bottom page footer
    // notwithstanding.
    EXPECT_EQ(S(Pags[1].Textos.last()), "Fim@" + std::to_string(50 + 42 * 16));
}

TEST_F(ReportPrintTest, OnlyAPageBegunWithItsFrameGetsTheShapesOfNoSection) {
    Abrir(QStringLiteral("where ID <= 3 order by ID"));
    Listagem();
    EXPECT_EQ(R->GetObjects(Moldura)->SectionIndex, -1);
    R->BeginReport();
    EXPECT_TRUE(Preview.IsPrinting);
    // False comes first so that the page's index equals the number of shapes expected on it: none
    // on page 0, one on page 1.
    for (const bool ComMoldura : {false, true}) {
        R->BeginPage(ComMoldura);
        R->PrintSection(8);
        R->FinishPage();
    }
    EXPECT_TRUE(Preview.IsPrinting);
    R->FinishReport();
    const auto Pags = Paginas();
    ASSERT_EQ(Pags.size(), 2u);
    for (Integer N = 0; N < 2; ++N) {
        Integer Formas = 0;
        for (const auto& I : Pags[N].Itens) {
            Formas += I.ItemType() == nrwItemShape ? 1 : 0;
        }
        EXPECT_EQ(Formas, N) << N;
    }
}

// Follows one refusal through its whole course: the page is marked as ended, nothing is printed,
// the position stays, and the same section prints once a new page has begun.
TEST_F(ReportPrintTest, ASectionThatDoesNotFitEndsThePageAndPrintsOnTheNext) {
    Abrir(QStringLiteral("where ID <= 3 order by ID"));
    Faixa(1, 20, QStringLiteral("Cabeçalho"));
    Faixa(2, 20, QStringLiteral("G [CLIENTE]"), QStringLiteral("CLIENTE"));
    Faixa(8, 16, QStringLiteral("[ID]"));
    // Taller than any page.
    Faixa(9, 1100, QStringLiteral("Alto"));
    Faixa(50, 20, QStringLiteral("Rodapé"));
    Compilar();
    R->BeginReport();
    Query.First();
    R->BeginPage(false);
    const Integer Antes = R->fItemCount;

    // A detail of 16 placed here would end exactly at FooterStart, and that already counts as not
    // fitting: the bottom must stay strictly above it.
    R->PagePoint.Y = Fim() - 16;
    R->PrintSection(8);
    EXPECT_TRUE(R->IsPageEnd);
    EXPECT_EQ(R->fItemCount, Antes);
    EXPECT_EQ(R->PagePoint.Y, Fim() - 16);
    // Nothing at all from slots outside the report or inactive ones.
    for (const Integer Slot : {-1, 52, 10, 44}) {
        R->PrintSection(Slot);
        EXPECT_EQ(R->fItemCount, Antes) << Slot;
    }
    // Group headers and the page footer are never refused for room.
    R->PagePoint.Y = Fim() + 50;
    R->PrintSection(2);
    // The page footer is placed from FooterStart and not from PagePoint.Y, so its text is at Fim()
    // + 1 although the page point is far below.
    R->PrintSection(50);
    R->FinishPage();
    R->BeginPage(false);
    // BeginPage clears the refusal and puts the page point back at the top margin; without that
    // the detail below could not print.
    EXPECT_FALSE(R->IsPageEnd);
    R->PrintSection(8);
    EXPECT_FALSE(R->IsPageEnd);
    EXPECT_EQ(R->PagePoint.Y, Margem + 16);
    // A section taller than the page stays refused, page after page.
    for (Integer N = 0; N < 3; ++N) {
        // The page is empty from the second pass on and the section is still refused, so a caller
        // that simply retries on a new page would never end. The three passes leave pages 3 to 5
        // without text.
        R->PrintSection(9);
        EXPECT_TRUE(R->IsPageEnd);
        R->FinishPage();
        R->BeginPage(false);
    }
    R->FinishPage();
    R->FinishReport();
    const auto Pags = Paginas();
    ASSERT_EQ(Pags.size(), 5u);
    // Texts come in the order of printing, not by height: the group header is first although it
    // lies 50 pixels below the page footer.
    EXPECT_EQ(S(Pags[0].Textos.join(u',')), "G ACME@" + std::to_string(Fim() + 51) + ",Rodapé@" + std::to_string(Fim() + 1));
    EXPECT_EQ(S(Pags[1].Textos.join(u',')), "1@" + std::to_string(Margem + 1));
    for (Integer N = 2; N < 5; ++N) {
        EXPECT_TRUE(Pags[N].Textos.isEmpty()) << N;
    }
}

// ACME (1, 7 as "acme", 14) then Beta Distribuidora Ltda (2, 9): a header, details and a
// footer on CLIENTE.
class ReportGroupsTest : public ReportPrintTest {
protected:
    // The query makes the key of record 7 lower case, between two records in capitals, so a
    // comparison that minds case would split ACME into three groups.
    void SetUp() override {
        ReportPrintTest::SetUp();
        Abrir(QStringLiteral("where ID in (1, 7, 14, 2, 9) order by case when ID in (1, 7, 14) then 0 else 1 end, ID"),
              QStringLiteral("case when ID = 7 then 'acme' else CLIENTE end"));
        Faixa(1, 20, QStringLiteral("Cabeçalho"));
        Faixa(2, 20, QStringLiteral("G [CLIENTE]"), QStringLiteral("CLIENTE"));
        Faixa(8, 16, QStringLiteral("[ID]"));
        // Slot 49 closes the group that slot 2 opens, and its sum covers that group's records
        // only.
        Faixa(49, 20, QStringLiteral("F [CLIENTE] @SUM([VALOR])"));
        Faixa(50, 20, QStringLiteral("Rodapé"));
    }
};

TEST_F(ReportGroupsTest, AGroupStartsAtTheFirstRecordIgnoresCaseAndItsFooterShowsItsLastRecord) {
    Compilar();
    Rodar();
    const auto Pags = Paginas();
    ASSERT_EQ(Pags.size(), 1u);
    // 1234.56 + 554.33 + 1108.66 and 158.38 + 712.71.
    EXPECT_EQ(S(SemTopo(Pags[0].Textos).join(u',')),
              "Cabeçalho,G ACME,1,7,14,F ACME 2.897,55,G Beta Distribuidora Ltda,2,9,F Beta Distribuidora Ltda 871,09,"
              "Rodapé");
}

// A group footer asked for without room has two outcomes: if the record before the cursor was the
// last of its group, it prints past the limit so that the group is closed on its page; otherwise
// it is refused like a detail.
TEST_F(ReportGroupsTest, AGroupFooterClosesItsGroupOnAFullPageAndOtherwiseEndsIt) {
    Compilar();
    R->BeginReport();
    Query.First();
    R->BeginPage(false);
    for (Integer I = 0; I < 3; ++I) {
        R->PrintSection(2);
        R->PrintSection(8);
        Query.Next();
    }
    // At Beta's first record the footer still closes ACME on a full page, from ACME's last
    // record, and leaves the cursor on Beta's.
    R->PagePoint.Y = Fim() - 5;
    // The query already stands on record 2, yet the footer must show ACME and its sum, so it
    // prints from the previous record and then puts the cursor back.
    R->PrintSection(49);
    EXPECT_FALSE(R->IsPageEnd);
    EXPECT_EQ(Query.Fields()->Fields(0)->AsInteger(), 2);
    R->PrintSection(2);
    R->PrintSection(8);
    // Moves on to record 9, which has the same key as record 2, so no group has ended.
    Query.Next();
    // Within Beta nothing closes: the full page ends.
    const Integer Antes = R->fItemCount;
    R->PagePoint.Y = Fim() - 5;
    R->PrintSection(49);
    EXPECT_TRUE(R->IsPageEnd);
    EXPECT_EQ(R->fItemCount, Antes);
    EXPECT_EQ(Query.Fields()->Fields(0)->AsInteger(), 9);
    R->FinishPage();
    R->FinishReport();
    const auto Pags = Paginas();
    ASSERT_EQ(Pags.size(), 1u);
    EXPECT_EQ(S(Pags[0].Textos.filter(QStringLiteral("F ")).join(u',')),
              "F ACME 2.897,55@" + std::to_string(Fim() - 5 + 1));
}

// The header that starts a page is asked for twice: the first call only marks it as pending and
// ends the page, the second, on the new page, prints it and clears the mark.
TEST_F(ReportGroupsTest, AStartPageHeaderOfTheSecondGroupWaitsForTheNextPage) {
    R->GetSections(2)->StartPage = true;
    Compilar();
    R->BeginReport();
    Query.First();
    R->BeginPage(false);
    R->PrintSection(1);
    // The first group starts on the current page.
    R->PrintSection(2);
    EXPECT_FALSE(R->IsPageEnd);
    for (Integer I = 0; I < 3; ++I) {
        R->PrintSection(8);
        Query.Next();
    }
    R->PrintSection(49);
    // Counted after ACME's footer, so that the comparison below covers the header's call alone.
    const Integer Antes = R->fItemCount;
    R->PrintSection(2);
    EXPECT_TRUE(R->GetSections(2)->IsStartPending);
    EXPECT_TRUE(R->IsPageEnd);
    EXPECT_EQ(R->fItemCount, Antes);
    R->FinishPage();
    R->BeginPage(false);
    // The caller prints the page header again before the waiting group header, which puts the
    // group's text at 50 instead of 30.
    R->PrintSection(1);
    R->PrintSection(2);
    EXPECT_FALSE(R->GetSections(2)->IsStartPending);
    EXPECT_FALSE(R->IsPageEnd);
    R->FinishPage();
    R->FinishReport();
    const auto Pags = Paginas();
    ASSERT_EQ(Pags.size(), 2u);
    EXPECT_EQ(S(Pags[1].Textos.join(u',')), "Cabeçalho@30,G Beta Distribuidora Ltda@50");
}

// Each change of QTD restarts the inner count while the outer one runs on: ACME gives 2 + 1 + 1 +
// 1 for slot 48 and 5 for slot 49.
TEST_F(ReportPrintTest, AnInnerGroupHeaderRestartsOnlyItsOwnTotals) {
    // ACME 1, 14 (QTD 2), 28 (3), 7 (8), 21 (9); Casa 26 (1), 5 (6), 19 (7), 12 (13).
    Abrir(QStringLiteral("where ID <= 30 and CLIENTE in ('ACME', 'Casa') order by CLIENTE, QTD, ID"));
    Faixa(2, 20, QStringLiteral("C [CLIENTE]"), QStringLiteral("CLIENTE"));
    Faixa(3, 20, QStringLiteral("Q [QTD]"), QStringLiteral("QTD"));
    Faixa(8, 16, QStringLiteral("[ID]"));
    // Slot 48 belongs to the header in slot 3 and slot 49 to the one in slot 2, so inner footers
    // come before outer ones.
    Faixa(48, 20, QStringLiteral("N3 @COUNT([ID])"));
    Faixa(49, 20, QStringLiteral("N2 @COUNT([ID])"));
    Compilar();
    Rodar();
    const auto Pags = Paginas();
    ASSERT_EQ(Pags.size(), 1u);
    EXPECT_EQ(S(SemTopo(Pags[0].Textos).join(u',')),
              "C ACME,Q 2,1,14,N3 2,Q 3,28,N3 1,Q 8,7,N3 1,Q 9,21,N3 1,N2 5,"
              "C Casa,Q 1,26,N3 1,Q 6,5,N3 1,Q 7,19,N3 1,Q 13,12,N3 1,N2 4");
}

// QTD does not change between the two records, so the second inner header can only come from the
// change of CLIENTE, which has to be noticed although its own header is not printed.
TEST_F(ReportPrintTest, AHiddenOuterHeaderStillRestartsTheInnerGroup) {
    // ACME 7 and Casa 33 both have QTD 8.
    Abrir(QStringLiteral("where ID in (7, 33) order by CLIENTE, QTD"));
    Faixa(2, 20, QStringLiteral("C [CLIENTE]"), QStringLiteral("CLIENTE"));
    Faixa(3, 20, QStringLiteral("Q [QTD] [CLIENTE]"), QStringLiteral("QTD"));
    Faixa(8, 16, QStringLiteral("[ID]"));
    R->GetSections(2)->IsPrinted = false;
    Compilar();
    Rodar();
    const auto Pags = Paginas();
    ASSERT_EQ(Pags.size(), 1u);
    EXPECT_EQ(S(SemTopo(Pags[0].Textos).join(u',')), "Q 8 ACME,7,Q 8 Casa,33");
}

// Details fill the columns from left to right, and PagePoint.Y moves only when a new line begins,
// so the second detail leaves it as the first did.
TEST_F(ReportPrintTest, ColumnsShareALineAndANewLineIsTestedForRoom) {
    Abrir(QStringLiteral("where ID <= 4 order by ID"));
    Faixa(1, 20, QStringLiteral("Cabeçalho"));
    Faixa(8, 16, QStringLiteral("[ID]"));
    Faixa(50, 20);
    TnpqSection* D = R->GetSections(8);
    D->ColumnCount = 2;
    D->ColumnWidth = 300;
    Compilar();
    R->BeginReport();
    Query.First();
    R->BeginPage(false);
    R->PrintSection(1);
    const Integer Y = R->PagePoint.Y;
    const struct {
        Integer DeltaX;
        Integer PagePointY;
    } Passos[] = {{0, Y + 16}, {300, Y + 16}, {0, Y + 32}};
    for (const auto& P : Passos) {
        R->PrintSection(8);
        EXPECT_EQ(R->DeltaPoint.X, P.DeltaX);
        EXPECT_EQ(R->PagePoint.Y, P.PagePointY);
        Query.Next();
    }
    // Half a row, then another section: the detail starts a new line, which must fit.
    R->PagePoint.Y = Fim() - 5;
    // Printing another section breaks the half-filled line. Without it the next detail would take
    // the free second column and need no new room; now it needs 16 pixels where only 5 are left.
    R->PrintSection(50);
    R->PrintSection(8);
    EXPECT_TRUE(R->IsPageEnd);
    R->FinishPage();
    R->FinishReport();
    const auto Pags = Paginas();
    ASSERT_EQ(Pags.size(), 1u);
    std::vector<std::string> Detalhes;
    for (const auto& I : Pags[0].Itens) {
        // Top 30 is the page header's text, which leaves only the details. Their left is the
        // label's own 10 plus the column's offset, 10 or 310.
        if (I.ItemType() == nrwItemLabel && I.LabelTop() != 30) {
            Detalhes.push_back(S(Store().ReadString(I.LabelStart(), I.LabelLength())) + "@" + std::to_string(I.LabelLeft()) +
                               "," + std::to_string(I.LabelTop()));
        }
    }
    const std::string T = std::to_string(Y + 1);
    const std::string T2 = std::to_string(Y + 17);
    EXPECT_EQ(Detalhes, (std::vector<std::string>{"1@10," + T, "2@310," + T, "3@10," + T2}));
}

TEST_F(ReportPrintTest, FootersSitAtTheBottomAndTheReportsEndsOnlyWithTheData) {
    Abrir(QStringLiteral("where ID <= 2 order by ID"));
    Faixa(0, 20, QStringLiteral("Título"));
    Faixa(8, 16, QStringLiteral("[ID]"));
    Faixa(50, 20, QStringLiteral("Página"));
    Faixa(51, 20, QStringLiteral("Fim"));
    R->GetSections(51)->PrintOnEndText = false;
    // A page footer at the bottom puts the report footer below itself; one after the text
    // does not.
    for (const bool RodapeNoFim : {false, true}) {
        SCOPED_TRACE(RodapeNoFim);
        R->GetSections(50)->PrintOnEndText = RodapeNoFim;
        Compilar();
        // Both passes use the same report, so the count of the first run is reset before the
        // second begins.
        R->PageCount = 0;
        R->BeginReport();
        Query.First();
        R->BeginPage(false);
        R->PrintSection(0);
        // The report header belongs to page 1: under page number 2 the same call prints nothing,
        // so the title appears once.
        R->SetPageNo(2);
        R->PrintSection(0);
        R->SetPageNo(1);
        R->PrintSection(8);
        // Asked for while a record is still current, the report footer prints nothing; the call
        // after Eof does.
        R->PrintSection(51);
        Query.Last();
        Query.Next();
        ASSERT_TRUE(Query.Eof());
        R->PrintSection(50);
        R->PrintSection(51);
        R->FinishPage();
        R->FinishReport();
        const auto Pags = Paginas();
        ASSERT_EQ(Pags.size(), 1u);
        // End of the text: 29 + 20 for the title + 16 for the one detail = 65.
        const Integer Texto = Margem + 20 + 16;
        const std::string Pagina = std::to_string(RodapeNoFim ? Texto + 1 : Fim() + 1);
        // A page footer at the bottom takes FooterStart, so the report footer goes 20 lower; when
        // the page footer follows the text, that place is free for the report footer.
        const std::string FimTopo = std::to_string(Fim() + (RodapeNoFim ? 0 : 20) + 1);
        EXPECT_EQ(S(Pags[0].Textos.join(u',')), "Título@30,1@50,Página@" + Pagina + ",Fim@" + FimTopo);
    }
}

TEST_F(ReportPrintTest, TheReportFooterWaitsForTheEndOfTheDataOfEachKind) {
    auto Vendas = captiontest::NovaVendas();
    captiontest::Adicionar(*Vendas, {1, QStringLiteral("ACME"), rtl::EncodeDate(2024, 3, 5), 10, 1, 1, QVariant()});
    TMemCursorModel Cursor;
    Cursor.Tables = {Vendas.get()};
    Faixa(8, 16);
    Faixa(51, 20, QStringLiteral("Fim"));
    // The data model's cursor; with report code, what the code said; report code only: always.
    const struct {
        TnrwType Modo;
        const char* Dll;
        bool NoFim;
        bool DelphiEof;
        bool Imprime;
    } Casos[] = {
        {nrwCursor, "", false, true, false},  {nrwCursor, "", true, false, true},
        {nrwCursor, "rel", true, false, false}, {nrwCursor, "rel", false, true, true},
        {nrwOnlyDLL, "", false, false, true},
    };
    for (const auto& C : Casos) {
        SCOPED_TRACE(std::to_string(static_cast<int>(C.Modo)) + C.Dll + std::to_string(C.NoFim));
        R->SetDataModel(&Cursor);
        R->SetUseTable(C.Modo);
        R->SetDllName(QString::fromLatin1(C.Dll));
        // In the first four cases this flag and the table's own end are set to opposite values, so
        // reading the wrong one of the two gives the wrong result.
        R->FDelphiEof = C.DelphiEof;
        Vendas->First();
        if (C.NoFim) {
            // The table holds a single record, so one step is enough to reach its end.
            Vendas->Next();
        }
        R->ShowError = false;
        ASSERT_TRUE(R->CompileSections());
        R->PageCount = 0;
        R->BeginReport();
        R->BeginPage(false);
        const Integer Antes = R->fItemCount;
        R->PrintSection(51);
        EXPECT_EQ(R->fItemCount > Antes, C.Imprime);
        R->FinishPage();
        R->FinishReport();
    }
    // The cursor and its table are locals of this test while the report belongs to the fixture, so
    // the report must let go of them before they are destroyed.
    R->SetDataModel(nullptr);
}

TEST_F(ReportPrintTest, AMemoGrowingPastItsSectionMovesTheNextOneDown) {
    Abrir(QStringLiteral("where ID <= 2 order by ID"));
    R->fLayoutTechnologyIsChar = nrwtiTexto;
    R->GridY = 16;
    Faixa(1, 20);
    // A detail 49 to 109: its memo from 59 has 50 pixels of room and prints 5 lines of 16.
    Faixa(8, 60, QStringLiteral("[ID]"));
    TStringList Linhas;
    Linhas.SetText(QStringLiteral("a\r\nb\r\nc\r\nd\r\ne"));
    R->AddMemo(QStringLiteral("Notas"), &Linhas, true, 10, 59, 20, 400);
    Faixa(50, 20);
    Compilar();
    R->BeginReport();
    Query.First();
    R->BeginPage(false);
    R->PrintSection(1);
    for (Integer I = 0; I < 2; ++I) {
        R->PrintSection(8);
        Query.Next();
    }
    // The memo's 5 lines need 80 pixels and have 50, so each detail grows by 30, from 60 to 90,
    // and the page point ends at 229.
    EXPECT_EQ(R->PagePoint.Y, 49 + 2 * 90);
    R->FinishPage();
    R->FinishReport();
    const auto Pags = Paginas();
    ASSERT_EQ(Pags.size(), 1u);
    // Only the record numbers begin with a digit, which leaves out the memo's lines.
    EXPECT_EQ(S(Pags[0].Textos.filter(QRegularExpression(QStringLiteral("^\\d"))).join(u',')), "1@50,2@140");
}

// The 80 lines are spread over three pages as 6, 59 and 15. MemoStart carries the zero-based index
// of the next line from page to page and returns to -1 when the memo is done.
TEST_F(ReportPrintTest, AMemoCutAtThePageEndGoesOnAtTheTopOfTheFirstGroup) {
    Abrir(QStringLiteral("where ID <= 2 order by ID"));
    R->fLayoutTechnologyIsChar = nrwtiTexto;
    R->GridY = 16;
    Faixa(1, 20, QStringLiteral("Cabeçalho"));
    Faixa(2, 20, QString(), QStringLiteral("CLIENTE"));
    Faixa(8, 60);
    TStringList Linhas;
    for (Integer I = 1; I <= 80; ++I) {
        Linhas.Add(QStringLiteral("linha %1").arg(I));
    }
    const Integer Memo = R->AddMemo(QStringLiteral("Notas"), &Linhas, true, 10, 70, 20, 400);
    Faixa(50, 20);
    Compilar();
    // The cast is unchecked, so the index must be the one AddMemo returned.
    auto* M = static_cast<TnpqMemo*>(R->GetObjects(Memo));
    R->BeginReport();
    Query.First();
    R->BeginPage(false);
    // Nothing has been cut yet, so there is nothing to go on with.
    EXPECT_FALSE(R->PrintPendingMemos());
    R->PrintSection(1);
    R->PrintSection(2);
    // 900 + 16 x 6 + 16 reaches FooterStart 1007: six lines here.
    R->PagePoint.Y = 900;
    R->PrintSection(8);
    EXPECT_TRUE(R->IsPageEnd);
    EXPECT_EQ(M->MemoStart, 6);
    // The next page: under the page header (slot 2's top, 49), 59 lines, more to come.
    const struct {
        Integer Inicio;
        Integer Topo;
        bool Mais;
        Integer Proximo;
    } Paginas2[] = {{-1, 49, true, 65}, {300, 300, false, -1}};
    for (const auto& P : Paginas2) {
        R->FinishPage();
        R->BeginPage(false);
        R->PrintSection(1);
        // With -1 the rest of the memo starts at the top of slot 2; any other value here is the y
        // to start from. It has to be set before PrintPendingMemos.
        R->InicioMemoPendente = P.Inicio;
        EXPECT_TRUE(R->PrintPendingMemos());
        EXPECT_EQ(R->FTemMaisMemo, P.Mais);
        EXPECT_EQ(M->MemoStart, P.Proximo);
        // Going on at another height must not change the memo's place in the layout.
        EXPECT_EQ(M->Top(), 70);
    }
    // The last 15 lines moved the page on.
    EXPECT_EQ(R->PagePoint.Y, 49 + 15 * 16);
    EXPECT_FALSE(R->PrintPendingMemos());
    R->FinishPage();
    R->FinishReport();
    const auto Pags = Paginas();
    ASSERT_EQ(Pags.size(), 3u);
    const auto Memo2 = Pags[1].Textos.filter(QStringLiteral("linha"));
    ASSERT_EQ(Memo2.size(), 59);
    // Index 6 is the seventh line, so none is lost or repeated at the break.
    EXPECT_EQ(S(Memo2.first()), "linha 7@49");
    EXPECT_EQ(S(Pags[2].Textos.filter(QStringLiteral("linha")).first()), "linha 66@300");
    EXPECT_EQ(S(Pags[2].Textos.last()), "linha 80@" + std::to_string(300 + 14 * 16));
}

}  // namespace
