// Page handling of the operations report code prints with, over VENDAS in embedded Firebird: the
// event object of the C++ library nrw_eventos runs a script of calls ("roteiro") as the
// report-code body of a pass, and the test follows the pages and sections that come out.
#include <gtest/gtest.h>

#include "TarnexPaths.h"
#include "query/npqClass/npqParams.h"
#include "tests/report/PrintFixture.h"

namespace {

using namespace printtest;

std::string S(const QString& Text) {
    return Text.toStdString();
}

class ReportCodePagesTest : public PrintFixture {
protected:
    // "p" for each page begun, then the slots printed on it.
    QStringList Sequence;

    void SetUp() override {
        PrintFixture::SetUp();
        TStringList Folders;
        Folders.Add(QStringLiteral(TARNEX_TEST_HELPERS_DIR));
        Model.SetDirBaseDLL(&Folders);
        R->SetDllName(QStringLiteral("nrw_eventos"));
        for (const char* Alias : {"roteiro", "resultado", "secoes", "impresso"}) {
            R->Params()->SetValues(QString::fromLatin1(Alias), QString());
        }
        ASSERT_TRUE(R->Params()->CriarObjetoEvento());
        R->OnBeforePage = [this](TObject*) { Sequence << QStringLiteral("p"); };
        R->OnBeforeSection = [this](TObject*, Integer Slot) { Sequence << QString::number(Slot); };
    }
    // Bands 0, 1, group 2/49 on CLIENTE, a detail of DetailHeight, 50 and 51; the first two
    // customers' first sales.
    void Layout(Integer DetailHeight) {
        Faixa(0, 20, QStringLiteral("Relatorio"));
        Faixa(1, 20, QStringLiteral("Cabecalho"));
        Faixa(2, 20, QStringLiteral("Cliente: [CLIENTE]"), QStringLiteral("CLIENTE"));
        Faixa(8, DetailHeight, QStringLiteral("[ID]"));
        Faixa(49, 20, QStringLiteral("Rodape do cliente"));
        Faixa(50, 20, QStringLiteral("Pagina @PAGENO"));
        Faixa(51, 20, QStringLiteral("Fim"));
        Abrir(QStringLiteral("where ID in (select min(ID) from VENDAS group by CLIENTE) order by CLIENTE rows 2"));
        Compilar();
    }
    // One pass of a run driven by the script.
    void Run(const QString& Roteiro) {
        R->Params()->SetValues(QStringLiteral("roteiro"), Roteiro);
        R->FDelphiiCycle = 1;
        R->BeginReport();
        R->RunReportCode();
        R->FinishReport();
    }
    std::string Seq() const { return S(Sequence.join(u' ')); }
};

TEST_F(ReportCodePagesTest, ADetailThatDoesNotFitMovesToANewPageAfterTheFooters) {
    Layout(600);
    Run(QStringLiteral("8,n,8,n"));
    // Page 1: the first customer, its footer once the cursor moved, the second customer's
    // header (printed before its detail is found too tall, as in a record-driven run), the page
    // footer (no report footer: the data goes on); page 2: the page header and the detail; at
    // the end of the data the group footer, 50 and 51.
    EXPECT_EQ(Seq(), "p 0 1 2 8 49 2 50 p 1 8 49 50 51");
    EXPECT_EQ(Paginas().size(), 2u);
    EXPECT_EQ(R->FDelphiFinishPage, 1);
    EXPECT_EQ(S(R->Params()->Values("impresso")), "evento");
    // Every section went through the event object first.
    EXPECT_EQ(S(R->Params()->Values("secoes")).c_str(), S(Sequence.filter(QRegularExpression("^\\d+$")).join(u',')));
}

TEST_F(ReportCodePagesTest, AForcedPageEndEndsOnePageAndRepPrintSectionAnswersTrue) {
    Layout(100);
    Run(QStringLiteral("8,p1,p1,p0,r8,c51"));
    // Two forced ends make one; the data never moves, so no group or report footer.
    EXPECT_EQ(Seq(), "p 0 1 2 8 50 p 1 8 50");
    EXPECT_EQ(Paginas().size(), 2u);
    EXPECT_EQ(S(R->Params()->Values("resultado")), "1,1");
}

TEST_F(ReportCodePagesTest, NothingPrintedGivesOneEmptyPage) {
    Layout(100);
    Run(QString());
    EXPECT_EQ(Seq(), "p");
    const std::vector<TPagina> P = Paginas();
    ASSERT_EQ(P.size(), 1u);
    EXPECT_TRUE(P[0].Textos.isEmpty());
}

}  // namespace
