// Runs in cursor mode over the in-memory sales table: a detail that no page holds, a report
// footer that needs a page of its own, group headers kept with their first detail, a cursor
// that cannot count its records, and the handle the report-variables library is given.
#include <gtest/gtest.h>

#include <memory>

#include "query/npqClass/npqRepVar.h"
#include "ui/nFraListaMensagem_U.h"
#include "tests/report/CaptionFixture.h"
#include "tests/report/PrintFixture.h"
#include "viewer/nrwPreview.h"

namespace {

using namespace captiontest;
using printtest::TPagina;

// A cursor that does not know how many records it has.
class TUncountedModel : public TMemCursorModel {
public:
    // A negative count stands for "unknown", so the run has to walk the cursor to learn how many
    // records there are.
    Integer TabRecordCount() override { return -1; }
};

// Lays out a report by hand, one band under the other, and runs it in cursor mode on a memory
// table. A test adds its bands from top to bottom with Band, fills Table, calls Execute and reads
// the stored pages back through Pages and Texts. The slots used here are 1 for the page header, 2
// and 3 for group headers from the outer to the inner, 8 for the detail, 49 for a group footer, 50
// for the page footer and 51 for the report footer.
class ReportRunCursorTest : public CaptionFixture {
protected:
    TnrwPreview Preview;
    std::unique_ptr<TkbmMemTable> Table = NovaVendas();
    // Lower edge of the last band added. Band moves it on, so the order of the calls is the order
    // of the bands on the page.
    Integer Bottom = 0;

    void SetUp() override {
        CaptionFixture::SetUp();
        // With the margins at zero the first band starts at pixel 0 and the sums in the tests are
        // band heights alone.
        for (const auto Margin : {&TnpqPage::SetMarginTop, &TnpqPage::SetMarginBottom, &TnpqPage::SetMarginLeft,
                                  &TnpqPage::SetMarginRight}) {
            (R->Page()->*Margin)(0);
        }
        Preview.Store().OnAbrir = nullptr;
        R->SetPreview(&Preview);
        // Without this a run could open the parameter window, which no test here has scripted.
        R->SetDisplayParams(false);
        R->ClearSections(false);
        Model.Tables = {Table.get()};
    }

    // IDs start at 1 on each call, so a second call repeats them. That suits a test that looks at
    // the number of records; Sales is the one that numbers on.
    void Records(Integer Count) {
        for (Integer I = 1; I <= Count; ++I) {
            Adicionar(*Table, {I, QStringLiteral("C%1").arg(I % 3), rtl::EncodeDate(2024, 1, 1), double(I), 1, 1, {}});
        }
    }
    // Sales of one customer and quantity, numbered on from the last.
    void Sales(Integer Count, const QString& Customer, Integer Qty = 1) {
        for (Integer I = 0; I < Count; ++I) {
            // RecordCount is read anew for each sale, which gives consecutive IDs over several
            // calls and starts again at 1 after EmptyTable.
            Adicionar(*Table,
                      {Table->RecordCount() + 1, Customer, rtl::EncodeDate(2024, 1, 1), 1, Qty, 1, {}});
        }
    }
    static QStringList Ids(Integer From, Integer To) {
        QStringList Out;
        for (Integer I = From; I <= To; ++I) {
            Out << QString::number(I);
        }
        return Out;
    }
    // The band of a slot, Height pixels below the last one, with a label of that caption; a group
    // header on that field when given.
    void Band(Integer Slot, Integer Height, const QString& Caption, const QString& Group = QString()) {
        TnpqSection* S = R->GetSections(Slot);
        S->IsActive = true;
        S->SetGroupField(Group);
        // The position of a section is its lower edge. Band(1, 40) followed by Band(2, 26) gives
        // the positions 40 and 66.
        S->SetPosition(Bottom + Height);
        // The label starts one pixel below the top of the band and is two pixels shorter, so it
        // stays inside: a band from 40 to 66 gets a label at 41, 24 high.
        R->AddLabel(QStringLiteral("L%1").arg(Slot), Caption, true, 10, Bottom + 1, Height - 2, 300);
        Bottom += Height;
    }
    std::vector<TPagina> Pages() { return printtest::LerPaginas(Preview.Store()); }
    static QStringList Texts(const TPagina& P) {
        QStringList Out;
        for (const QString& T : P.Textos) {
            // Entries read "text@top". Cutting at the last @ keeps a caption that contains an @
            // whole.
            Out << T.left(T.lastIndexOf(u'@'));
        }
        return Out;
    }
    void ExpectError(const QString& Text) {
        // The answer is scripted before the run that raises the dialog, so ExpectError has to come
        // before Execute. The text is captured by value because the lambda runs after this method
        // has returned.
        Script.ExpectModal().Do([Text](TModalWindow& W) {
            auto* Form = dynamic_cast<TnMessageForm*>(&W);
            ASSERT_NE(Form, nullptr);
            EXPECT_EQ(S(Form->GetMessage()), S(Text));
            TLiveWindow(W).Click(QStringLiteral("button0"));
        });
    }
};

// The page footer of 16 starts at 1040 on a page of 1056. The header of 540 and the detail of 500
// end at 1040 exactly, which is already refused, and a new page would offer no more room. The run
// therefore closes the page with its footer, shows the error and answers false.
TEST_F(ReportRunCursorTest, ADetailThatNoPageHoldsFinishesThePageAndAnswersFalse) {
    Records(3);
    Band(1, 540, QStringLiteral("Cab"));
    Band(8, 500, QStringLiteral("[ID]"));
    Band(50, 16, QStringLiteral("Rod"));
    ExpectError(QStringLiteral("Erro: As seções são muito altas para ajustar em uma página."));
    EXPECT_FALSE(R->Execute(QString()));
    const std::vector<TPagina> P = Pages();
    ASSERT_EQ(P.size(), 1u) << "the page made is finished; the records left are not tried again";
    EXPECT_EQ(Texts(P[0]), (QStringList{QStringLiteral("Cab"), QStringLiteral("Rod")}));
}

// The page footer starts at 1036. After 50 details the page is filled to 40 + 50 x 16 = 840, and
// the report footer of 100 ends at 940. After 62 it is filled to 1032, so the report footer would
// end at 1132 and moves to a second page that has no detail.
TEST_F(ReportRunCursorTest, AReportFooterWithoutRoomOnTheLastPageGetsOneMorePage) {
    Band(1, 40, QStringLiteral("Cab"));
    Band(8, 16, QStringLiteral("[ID]"));
    Band(50, 20, QStringLiteral("Rod @PAGENO"));
    Band(51, 100, QStringLiteral("Total @COUNT([ID])"));
    struct TCase {
        Integer Records;
        std::size_t Pages;
    };
    Integer Made = 0;
    for (const TCase C : {TCase{50, 1}, TCase{62, 2}}) {
        SCOPED_TRACE(C.Records);
        // The table keeps its records between the cases, so the second one adds just the 12 that
        // are missing.
        Records(C.Records - Made);
        Made = C.Records;
        ASSERT_TRUE(R->Execute(QString()));
        const std::vector<TPagina> P = Pages();
        ASSERT_EQ(P.size(), C.Pages);
        // The total is the last text stored on its page, after the page footer, although it is
        // printed above it.
        const QStringList Last = Texts(P.back());
        // The model formats totals as "<field>=<text>".
        EXPECT_EQ(S(Last.back()), S(QStringLiteral("Total ID=%1").arg(C.Records)));
        if (C.Pages == 2) {
            EXPECT_EQ(Last, (QStringList{QStringLiteral("Cab"), QStringLiteral("Rod 2"), QStringLiteral("Total ID=62")}));
        }
    }
}

// FooterStart is 1036 (a page of 1056 above a page footer of 20).
TEST_F(ReportRunCursorTest, ACustomerHeaderWithoutRoomForItsFirstSaleStartsTheNextPage) {
    Band(1, 40, QStringLiteral("Cab"));
    Band(2, 26, QStringLiteral("Cliente [CLIENTE]"), QStringLiteral("CLIENTE"));
    Band(8, 16, QStringLiteral("[ID]"));
    Band(49, 16, QStringLiteral("Fim [CLIENTE]"));
    Band(50, 20, QStringLiteral("Rod @PAGENO"));
    const QStringList Cab{QStringLiteral("Cab")};
    const QStringList A{QStringLiteral("Cliente A")};
    const QStringList B{QStringLiteral("Cliente B")};
    const QStringList FimA{QStringLiteral("Fim A")};
    const QStringList FimB{QStringLiteral("Fim B")};
    struct TCase {
        Integer SalesOfA;
        bool Moves;
    };
    // After A's footer B's header and first sale take 42 pixels from 82 + 16 x SalesOfA: 57
    // sales leave them ending at 1036 exactly, where a detail is refused.
    for (const TCase C : {TCase{57, true}, TCase{56, false}}) {
        // The 82 pixels are the page header (40), A's header (26) and A's footer (16); the 42 are
        // B's header (26) and one sale (16). With 56 sales B's first sale ends at 82 + 896 + 42 =
        // 1020 and stays.
        SCOPED_TRACE(C.SalesOfA);
        Table->EmptyTable();
        Sales(C.SalesOfA, QStringLiteral("A"));
        Sales(3, QStringLiteral("B"));
        ASSERT_TRUE(R->Execute(QString()));
        const std::vector<TPagina> P = Pages();
        ASSERT_EQ(P.size(), 2u);
        const Integer N = C.SalesOfA;
        if (C.Moves) {
            EXPECT_EQ(Texts(P[0]), Cab + A + Ids(1, N) + FimA + QStringList{QStringLiteral("Rod 1")});
            EXPECT_EQ(Texts(P[1]), Cab + B + Ids(N + 1, N + 3) + FimB + QStringList{QStringLiteral("Rod 2")});
        } else {
            // One sale of B fits and ends at 1020. The second would end at 1036 exactly and is
            // refused.
            EXPECT_EQ(Texts(P[0]), Cab + A + Ids(1, N) + FimA + B + Ids(N + 1, N + 1) +
                                       QStringList{QStringLiteral("Rod 1")});
            // Page 2 has no "Cliente B": the group was opened on page 1 and merely goes on here.
            EXPECT_EQ(Texts(P[1]), Cab + Ids(N + 2, N + 3) + FimB + QStringList{QStringLiteral("Rod 2")});
        }
    }
}

// Before a group header is printed, the headers that open with it and the first detail have to fit
// together. After 57 sales the page is filled to 40 + 20 + 20 + 57 x 16 = 992. Two headers and a
// detail would end at 1048, one header and a detail at 1028.
TEST_F(ReportRunCursorTest, NestedHeadersThatOpenTogetherNeedRoomForAllThatPrint) {
    Band(1, 40, QStringLiteral("Cab"));
    Band(2, 20, QStringLiteral("Cliente [CLIENTE]"), QStringLiteral("CLIENTE"));
    Band(3, 20, QStringLiteral("Qtd [QTD]"), QStringLiteral("QTD"));
    Band(8, 16, QStringLiteral("[ID]"));
    Band(50, 20, QStringLiteral("Rod @PAGENO"));
    struct TCase {
        const char* Name;
        Integer First;  // sales of A with quantity 1
        const char* Customer;
        Integer Qty;  // of the sale after them
        bool CustomerHidden;
        // With two columns 113 sales take 57 rows, the last one half full, so the page is filled
        // to 992 as with 57 single sales. The next detail cannot use the free half, since headers
        // come between.
        Integer Columns;  // of the detail
        bool Moves;
    };
    // The sale after the first ones starts at 992 (988 without the customer's header).
    const TCase Cases[] = {
        {"both headers (56) end past 1036", 57, "B", 1, false, 0, true},
        {"only the quantity's header (36) fits", 57, "A", 2, false, 0, false},
        {"a hidden customer header takes no room", 58, "B", 1, true, 0, false},
        {"a half-full row of two columns: the detail starts a line", 113, "B", 1, false, 2, true},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // The report is shared by the cases, so each one sets the section's properties again. A
        // hidden header still separates its groups; it just takes no room, which leaves 40 + 20 +
        // 58 x 16 = 988.
        R->GetSections(2)->IsPrinted = !C.CustomerHidden;
        R->GetSections(8)->ColumnCount = C.Columns;
        R->GetSections(8)->ColumnWidth = 300;
        Table->EmptyTable();
        Sales(C.First, QStringLiteral("A"));
        Sales(1, QString::fromLatin1(C.Customer), C.Qty);
        ASSERT_TRUE(R->Execute(QString()));
        const std::vector<TPagina> P = Pages();
        const QString Customer = QStringLiteral("Cliente ") + QString::fromLatin1(C.Customer);
        const QStringList Outer = C.CustomerHidden ? QStringList() : QStringList{QStringLiteral("Cliente A")};
        QStringList Opened;
        // The customer's header opens again only for another customer. In the second case the sale
        // is still A's and just its quantity changes.
        if (!C.CustomerHidden && Customer != QStringLiteral("Cliente A")) {
            Opened << Customer;
        }
        // The inner group opens again with the outer one, so "Qtd 1" is printed once more for B
        // although the quantity is still 1.
        Opened << QStringLiteral("Qtd %1").arg(C.Qty);
        const QStringList First = QStringList{QStringLiteral("Cab")} + Outer +
                                  QStringList{QStringLiteral("Qtd 1")} + Ids(1, C.First);
        const QStringList Last = Opened + Ids(C.First + 1, C.First + 1);
        if (C.Moves) {
            ASSERT_EQ(P.size(), 2u);
            EXPECT_EQ(Texts(P[0]), First + QStringList{QStringLiteral("Rod 1")});
            EXPECT_EQ(Texts(P[1]),
                      QStringList{QStringLiteral("Cab")} + Last + QStringList{QStringLiteral("Rod 2")});
        } else {
            ASSERT_EQ(P.size(), 1u);
            EXPECT_EQ(Texts(P[0]), First + Last + QStringList{QStringLiteral("Rod 1")});
        }
    }
}

TEST_F(ReportRunCursorTest, ACursorThatCannotCountIsWalkedAndAnEmptyOneTakesTheEmptyPage) {
    TUncountedModel Uncounted;
    Uncounted.Tables = {Table.get()};
    R->SetDataModel(&Uncounted);
    Band(1, 40, QStringLiteral("Cab"));
    Band(8, 16, QStringLiteral("D[ID]"));
    // The count of -1 is not taken for records: with an empty table the run answers false and
    // leaves one page without even the header's text.
    EXPECT_FALSE(R->Execute(QString()));
    ASSERT_EQ(Pages().size(), 1u);
    EXPECT_TRUE(Texts(Pages()[0]).isEmpty()) << "no detail from no record";

    Records(3);
    ASSERT_TRUE(R->Execute(QString()));
    ASSERT_EQ(Pages().size(), 1u);
    EXPECT_EQ(Texts(Pages()[0]), (QStringList{QStringLiteral("Cab"), QStringLiteral("D1"), QStringLiteral("D2"),
                                             QStringLiteral("D3")}));
}

TEST_F(ReportRunCursorTest, AMissingReportLibraryAndLabelSheetsWithoutCellsAreRefusedBeforeAnyPage) {
    Records(1);
    Band(8, 16, QStringLiteral("[ID]"));
    for (const bool Labels : {false, true}) {
        SCOPED_TRACE(Labels);
        // Each round sets one fault and clears the other, so the label case is not stopped by the
        // library name first.
        R->SetDllName(Labels ? QString() : QStringLiteral("vendas"));
        R->Labels()->Active = Labels;
        if (Labels) {
            ExpectError(QStringLiteral(
                "Erro: Configuração de etiquetas inválida: é preciso ao menos uma coluna e uma linha."));
            EXPECT_FALSE(R->Execute(QString()));
        } else {
            // The missing library leaves Execute as an exception, while the label error is shown
            // in a dialog and answered with false.
            EXPECT_THROW(R->Execute(QString()), EnpqError);
        }
        EXPECT_FALSE(Model.TabActive()) << "the cursor is not left open";
        EXPECT_EQ(Preview.Store().pTempFile(), nullptr) << "no store begun";
    }
}

TEST_F(ReportRunCursorTest, CursorModeWithoutADataModelSaysSo) {
    // The message names the report, so the report needs a known name here.
    R->SetName(QStringLiteral("Vendas"));
    R->SetDataModel(nullptr);
    ExpectError(QStringLiteral("Erro: A propriedade de DataModel de Vendas não foi atribuída"));
    EXPECT_FALSE(R->Execute(QString()));
}

TEST_F(ReportRunCursorTest, TheReportVariablesAreResetAndGivenTheReportsHandle) {
    Records(1);
    Band(8, 16, QStringLiteral("[ID]"));
    TnpqRepVar* Vars = Model.RepVar();
    ASSERT_NE(Vars, nullptr);
    const Integer Index = Vars->VariableIndex(QStringLiteral("REPINSTANCIA"));
    // An earlier value is left in the variable, so the check after the run passes only if the run
    // has replaced it.
    Vars->VariableText(Index, false, {QStringLiteral("antes")});
    ASSERT_TRUE(R->Execute(QString()));
    EXPECT_EQ(S(Vars->VariableText(Index, false, {})), S(QStringLiteral("REPINSTANCIA:%1").arg(R->Handle())));
    // The handle leads back to the same report object, which is what makes it usable as a
    // reference to the report.
    EXPECT_EQ(TnrwReport::FindByHandle(R->Handle()), R.get());
}

TEST_F(ReportRunCursorTest, ARunEmptiesTheMessageListUnlessItContinuesAnOutput) {
    Records(1);
    Band(8, 16, QStringLiteral("[ID]"));
    TnFraListaMensagem Lista;
    R->SetnFraListaMensagem(&Lista);
    for (const bool Continues : {false, true}) {
        SCOPED_TRACE(Continues);
        // The message is added again in each round because the first run, which does not continue
        // an output, has emptied the list.
        R->MsgMensagem(QStringLiteral("da execução anterior"));
        R->IgnorarInicio = Continues;
        ASSERT_TRUE(R->Execute(QString()));
        EXPECT_EQ(Lista.GerarTxtConteudo().contains(QStringLiteral("da execução anterior")), Continues);
    }
}

}  // namespace
