// A label-sheet definition run end to end on VENDAS in embedded Firebird and PostgreSQL.
#include <gtest/gtest.h>

#include "platform/widgets/Buttons.h"
#include "tests/report/ReportRunFixture.h"

namespace {

using namespace runtest;

// Reads the stored sheets back as cell corners and ID labels, so that the tests can check both how
// many labels a sheet holds and where they lie.
class ReportRunLabelsTest : public ReportRunFixture {
protected:
    // Cells (boundary records) and "text@left,top" of the [ID] labels, per page.
    struct TFolha {
        std::vector<std::string> Celulas;
        QStringList Ids;
    };
    std::vector<TFolha> Folhas() {
        std::vector<TFolha> Out;
        for (const TPagina& P : Pages()) {
            TFolha F;
            for (const TnrwItemRecord& I : P.Itens) {
                if (I.ItemType() == nrwItemShape && I.ShapeType() == u'L') {
                    F.Celulas.push_back(std::to_string(I.ShapeLeft()) + "," + std::to_string(I.ShapeTop()));
                } else if (I.ItemType() == nrwItemLabel && I.LabelTop() % 96 == 50 % 96) {
                    F.Ids << QStringLiteral("%1@%2,%3")
                                 .arg(Preview.Store().ReadString(I.LabelStart(), I.LabelLength()))
                                 .arg(I.LabelLeft())
                                 .arg(I.LabelTop());
                }
            }
            Out.push_back(std::move(F));
        }
        return Out;
    }
};

TEST_P(ReportRunLabelsTest, SixtyFiveSalesGiveThreeSheets) {
    Exec(QStringLiteral("delete from VENDAS where ID > 65"));
    Load(QStringLiteral("Etiquetas.nrw"));
    ASSERT_TRUE(R->Labels()->Active);
    ASSERT_TRUE(R->Execute(QString()));
    EXPECT_TRUE(Toolbar.cmdPrint->Enabled());
    const auto Fs = Folhas();
    ASSERT_EQ(Fs.size(), 3u);
    // A sheet holds 3 x 10 labels, so 65 records split into 30, 30 and 5.
    const std::size_t Rotulos[] = {30, 30, 5};
    for (std::size_t N = 0; N < 3; ++N) {
        SCOPED_TRACE(N + 1);
        ASSERT_EQ(Fs[N].Celulas.size(), Rotulos[N]);
        ASSERT_EQ(Fs[N].Ids.size(), qsizetype(Rotulos[N]));
        EXPECT_EQ(Fs[N].Celulas.front(), "18,48");
        EXPECT_EQ(S(Fs[N].Ids.front()), std::to_string(N * 30 + 1) + "@20,50");
    }
    // The last cell of a full sheet is column 3, row 10: two steps of 264 to the right and nine of
    // 96 down, which gives 546,912.
    EXPECT_EQ(Fs[0].Celulas.back(), std::to_string(18 + 2 * 264) + "," + std::to_string(48 + 9 * 96));
    // The data ends mid-row: record 65 in row 2, column 2.
    EXPECT_EQ(S(Fs[2].Ids.back()), "65@284,146");
    // Record 65 is the fifth on its sheet, so one step right and one down from 18,48 gives
    // 282,144. Its ID label lies two pixels inside, at 284,146.
    EXPECT_EQ(Fs[2].Celulas.back(), "282,144");
}

TEST_P(ReportRunLabelsTest, NoSaleGivesOneEmptySheetAndTrue) {
    Exec(QStringLiteral("delete from VENDAS"));
    Load(QStringLiteral("Etiquetas.nrw"));
    // Unlike the listing, which answers false without records, a label run without data succeeds.
    ASSERT_TRUE(R->Execute(QString()));
    const auto Fs = Folhas();
    ASSERT_EQ(Fs.size(), 1u);
    EXPECT_TRUE(Fs[0].Celulas.empty());
    EXPECT_TRUE(Fs[0].Ids.empty());
}

TEST_P(ReportRunLabelsTest, ASheetWithoutColumnsIsRefusedWithNoPage) {
    Load(QStringLiteral("Etiquetas.nrw"));
    // Changed after Load, which reads the sheet's layout from the definition.
    R->Labels()->NumberAcross = 0;
    ExpectError(QStringLiteral("Erro: Configuração de etiquetas inválida: é preciso ao menos uma coluna e uma linha."));
    EXPECT_FALSE(R->Execute(QString()));
    EXPECT_EQ(Preview.Store().fPageCount, 0);
    EXPECT_TRUE(Toolbar.cmdPrint->Enabled());
}

// Each test of the suite runs once per database; the parameter also picks the SQL script that
// fills the table.
INSTANTIATE_TEST_SUITE_P(Bancos, ReportRunLabelsTest, ::testing::Values(TBanco::Firebird, TBanco::PostgreSQL),
                         tresbancos::NomeParametro);

}  // namespace
