// Section and page printing driven by hand, as a run drives it, over the VENDAS selection in
// embedded Firebird (query mode); the preview's store is read back.
#include <gtest/gtest.h>

#include "tests/report/PrintFixture.h"

namespace {

using namespace printtest;

class ReportPrintTest : public PrintFixture {
protected:
    Integer Moldura = -1;

    // Report header, page header, a detail of 16, bottom page footer, report footer; a frame
    // of no section.
    void Listagem() {
        Faixa(0, 20, QStringLiteral("Vendas"));
        Faixa(1, 20, QStringLiteral("Cabeçalho"));
        Faixa(8, 16, QStringLiteral("[ID] [CLIENTE]"));
        Faixa(50, 20, QStringLiteral("Página @PAGENO"));
        Faixa(51, 20, QStringLiteral("Fim"));
        Moldura = R->AddRectangle(QStringLiteral("Moldura"), true, 2, 2, 1040, 800);
        Compilar();
    }
    Integer Fim() const { return R->FooterStart; }
};

TEST_F(ReportPrintTest, AListingFillsPagesWhoseRecordsCountTheirItems) {
    Abrir(QStringLiteral("where ID <= 100 order by ID"));
    Listagem();
    EXPECT_EQ(Fim(), Altura - Margem - 20);
    Rodar();
    EXPECT_FALSE(Preview.IsPrinting);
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
        ASSERT_GE(P.Itens.size(), 4u);
        // Caption record at both ends, the frame first, the first text after its font.
        EXPECT_EQ(P.Itens.front().ItemType(), nrwItemCaption);
        EXPECT_EQ(P.Itens.back().ItemType(), nrwItemCaption);
        EXPECT_EQ(P.Itens[1].ItemType(), nrwItemShape);
        EXPECT_EQ(P.Itens[1].ShapeTop(), 2);
        EXPECT_EQ(P.Itens[1].ShapeBottom(), 1042);
        EXPECT_EQ(P.Itens[2].ItemType(), nrwItemFont);
        EXPECT_GT(P.Itens[2].FontLength(), 0);
        EXPECT_EQ(P.Itens[3].ItemType(), nrwItemLabel);
        EXPECT_EQ(P.Textos.size(), (N == 0 ? 2 : 1) + Linhas[N] + 1 + N);
        EXPECT_EQ(S(P.Textos.filter(QStringLiteral("Página")).join(u',')),
                  "Página " + std::to_string(N + 1) + "@" + std::to_string(Fim() + 1));
    }
    EXPECT_EQ(S(Pags[0].Textos.mid(0, 3).join(u',')), "Vendas@30,Cabeçalho@50,1 ACME@70");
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
    R->PrintSection(50);
    R->FinishPage();
    R->BeginPage(false);
    EXPECT_FALSE(R->IsPageEnd);
    R->PrintSection(8);
    EXPECT_FALSE(R->IsPageEnd);
    EXPECT_EQ(R->PagePoint.Y, Margem + 16);
    // A section taller than the page stays refused, page after page.
    for (Integer N = 0; N < 3; ++N) {
        R->PrintSection(9);
        EXPECT_TRUE(R->IsPageEnd);
        R->FinishPage();
        R->BeginPage(false);
    }
    R->FinishPage();
    R->FinishReport();
    const auto Pags = Paginas();
    ASSERT_EQ(Pags.size(), 5u);
    EXPECT_EQ(S(Pags[0].Textos.join(u',')), "G ACME@" + std::to_string(Fim() + 51) + ",Rodapé@" + std::to_string(Fim() + 1));
    EXPECT_EQ(S(Pags[1].Textos.join(u',')), "1@" + std::to_string(Margem + 1));
    for (Integer N = 2; N < 5; ++N) {
        EXPECT_TRUE(Pags[N].Textos.isEmpty()) << N;
    }
}

}  // namespace
