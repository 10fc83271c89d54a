// Label sheets placed by report code: the Pascal library rel_etiquetas (tests/helpers/pascal)
// calls DelphiPrintLabel once per record of VENDAS, in embedded Firebird and PostgreSQL.
#include <gtest/gtest.h>

#include "tests/report/ReportRunFixture.h"

namespace {

using namespace runtest;

// Prints label sheets from report code and reads back where the labels landed. LoadWithCode opens
// the definition and then names the library with its action text; Execute runs it and the fixture
// records the pages, which Sheets turns into one list of cell positions per page. The tests
// compare sheet sizes, the place of the last label and the state left after an error, once for
// each database.
class ReportCodeLabelsTest : public ReportRunFixture {
protected:
    void LoadWithCode(const QString& Acao) {
        Load(QStringLiteral("Etiquetas.nrw"));
        UseCode(QStringLiteral("rel_etiquetas"), Acao);
    }
    // Per page: the cells as "left,top" and the [ID] texts.
    std::vector<std::vector<std::string>> Sheets() {
        std::vector<std::vector<std::string>> Out;
        for (const TPagina& P : Pages()) {
            std::vector<std::string> Cells;
            for (const TnrwItemRecord& I : P.Itens) {
                // A label leaves one shape of kind L, so counting these counts labels; texts and
                // other shapes on the page are passed over.
                if (I.ItemType() == nrwItemShape && I.ShapeType() == u'L') {
                    Cells.push_back(std::to_string(I.ShapeLeft()) + "," + std::to_string(I.ShapeTop()));
                }
            }
            Out.push_back(Cells);
        }
        return Out;
    }
};

TEST_P(ReportCodeLabelsTest, LabelsFillSheetsAndAFullSheetIsFinishedOnce) {
    const struct {
        Integer Labels;
        std::vector<std::size_t> PerSheet;
    } Cases[] = {{30, {30}}, {31, {30, 1}}, {0, {0}}, {7, {7}}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Labels);
        // A new report for each case keeps page numbers and label state of the last run out of
        // this one.
        R = std::make_unique<TnrwReport>();
        LoadWithCode(QStringLiteral("etiquetas %1").arg(C.Labels));
        ASSERT_TRUE(R->Execute(QString()));
        const auto Got = Sheets();
        ASSERT_EQ(Got.size(), C.PerSheet.size());
        for (std::size_t N = 0; N < Got.size(); ++N) {
            EXPECT_EQ(Got[N].size(), C.PerSheet[N]) << N;
        }
        EXPECT_EQ(R->ActualPageNo, Integer(C.PerSheet.size()));
        if (C.Labels > 0) {
            // The positions fit three labels across and ten down, filled row by row with tops 96
            // apart. Label 7 opens the third row at 48 + 2 * 96 = 240, label 30 closes the tenth
            // at 48 + 9 * 96 = 912, and label 31 starts a new sheet at 18,48.
            EXPECT_EQ(Got.back().back(), C.Labels == 30 ? "546,912" : C.Labels == 31 ? "18,48" : "18,240");
        }
        EXPECT_FALSE(R->DelphiIni());
        if (C.Labels == 31) {
            EXPECT_EQ(S(Texts(Pages()[1]).value(0)), "31");
        }
    }
}

TEST_P(ReportCodeLabelsTest, CodeThatFailsFinishesTheOpenSheetAndTheError) {
    LoadWithCode(QStringLiteral("falhar 5"));
    try {
        R->Execute(QString());
        ADD_FAILURE() << "no error";
    } catch (const EnpqError& E) {
        EXPECT_EQ(S(E.Message()), "falhou");
    }
    const auto Got = Sheets();
    // The five labels placed before the failure are kept on one finished sheet, and the preview is
    // no longer printing although Execute left by an exception.
    ASSERT_EQ(Got.size(), 1u);
    EXPECT_EQ(Got[0].size(), 5u);
    EXPECT_FALSE(Preview.IsPrinting);
}

TEST_P(ReportCodeLabelsTest, OutsideALabelRunDelphiPrintLabelIsRefused) {
    Load(QStringLiteral("Etiquetas.nrw"));
    EXPECT_THROW(R->DelphiPrintLabel(), EnpqError);
}

INSTANTIATE_TEST_SUITE_P(Bancos, ReportCodeLabelsTest, ::testing::Values(TBanco::Firebird, TBanco::PostgreSQL),
                         tresbancos::NomeParametro);

}  // namespace
