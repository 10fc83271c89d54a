// The report's handle table, its preview binding (events, printing and export without a preview,
// the after-print summary of page keys), the message list and the data source switch.
#include <gtest/gtest.h>

#include <QStringList>
#include <memory>

#include "query/npqClass/npqModel.h"
#include "tests/report/ReportFixture.h"
#include "tests/support/TestUtil.h"
#include "ui/nFraListaMensagem_U.h"
#include "viewer/nrwPreview.h"

namespace {

using namespace reporttest;

// Ties a report to the objects around it and then breaks the tie from either side. Each test sets
// up one binding on a TnrwReport (handle table, preview, data model, message list or query mode),
// drives it through the report or through the bound object, and checks what reached the other end.
// Where a bound object is destroyed, the survivor must have dropped its pointer or handlers, since
// later calls still go through it. The fixture's report R serves the tests that need one report;
// tests about several reports or modes build their own.
class ReportBindingTest : public ReportFixture {};

TEST_F(ReportBindingTest, EveryReportHasItsOwnHandleThatDiesWithIt) {
    auto A = std::make_unique<TnrwReport>();
    auto B = std::make_unique<TnrwReport>();
    EXPECT_GT(A->Handle(), 0);
    EXPECT_GT(B->Handle(), A->Handle());
    EXPECT_EQ(TnrwReport::FindByHandle(A->Handle()), A.get());
    EXPECT_EQ(TnrwReport::FindByHandle(B->Handle()), B.get());
    // The number is copied while A is alive, because the lookup after the reset has to use the
    // handle of a report that no longer exists.
    const Integer Freed = A->Handle();
    A.reset();
    EXPECT_EQ(TnrwReport::FindByHandle(Freed), nullptr);
    auto C = std::make_unique<TnrwReport>();
    EXPECT_GT(C->Handle(), B->Handle()) << "a freed handle is never given again";
    EXPECT_EQ(TnrwReport::FindByHandle(0), nullptr);
}

TEST_F(ReportBindingTest, PrintingAndExportWithoutAPreviewSayWhatIsMissing) {
    // The expected text is registered before the call that reports it, one text per call, and the
    // call itself answers false instead of throwing.
    ExpectError(QStringLiteral("Erro: A propriedade de TnrwReport.Preview deve ser nomeada para imprimir um relatório."));
    EXPECT_FALSE(R->PrintReport(false, 1, 1));
    ExpectError(QStringLiteral("Erro: A propriedade de TnrwReport.Preview deve ser nomeada para exportar um relatório."));
    EXPECT_FALSE(R->ExportReport(testutil::TempPath(QStringLiteral("x.nhz")), QString(), true));
}

TEST_F(ReportBindingTest, ThePreviewCallsBackTheReportWhileBoundAndForgetsItWhenFreed) {
    auto Preview = std::make_unique<TnrwPreview>();
    R->SetPreview(Preview.get());
    EXPECT_TRUE(Preview->OnAfterPrintInterno);
    EXPECT_TRUE(Preview->OnLoadScapes);
    EXPECT_TRUE(Preview->OnSaveScapes);

    // Another report taking the preview leaves it bound to that one only.
    auto Other = std::make_unique<TnrwReport>();
    Other->SetPreview(Preview.get());
    // R lost the preview when Other took it, so letting go here must not touch the handlers.
    // Clearing them without checking whose they are would cut off Other.
    R->SetPreview(nullptr);
    EXPECT_TRUE(Preview->OnAfterPrintInterno) << "the handlers are the other report's";
    Other.reset();
    EXPECT_FALSE(Preview->OnAfterPrintInterno) << "a freed report is never called";
    EXPECT_FALSE(Preview->OnLoadScapes);

    R->SetPreview(Preview.get());
    // The binding is broken from the preview's side this time: R has to end with a null pointer
    // rather than the address of a destroyed preview.
    Preview.reset();
    EXPECT_EQ(R->Preview(), nullptr);
}

TEST_F(ReportBindingTest, AfterPrintCountsThePrintedPagesOfEachKey) {
    TnpqModel Model;
    R->SetDataModel(&Model);
    TnrwPreview Preview;
    R->SetPreview(&Preview);
    // Line N is the break key of page N: pages 1 and 2 have A, page 3 has b, pages 4 and 5 have B.
    // The mixed case shows how keys are compared.
    R->ChaveQuebraPaginaListas()->SetText(QStringLiteral("A\nA\nb\nB\nB"));

    QStringList Summary;
    TObject* SeenReport = nullptr;
    TObject* SeenPreview = nullptr;
    Model.OnAfertPrint = [&](TObject* Sender, TObject* Report, TObject* P, const QString& Printer, const QString& Port,
                             bool Char, Integer Copies, Integer First, Integer Last, TStrings* Pages) {
        EXPECT_EQ(Sender, &Model);
        SeenReport = Report;
        SeenPreview = P;
        Summary.clear();
        for (Integer I = 0; I < Pages->Count(); ++I) {
            // The object slot of each key holds its page count as a plain integer in pointer form.
            // It is cast back and must not be dereferenced.
            Summary << Pages->Strings(I) + u'=' +
                           QString::number(static_cast<int>(reinterpret_cast<std::intptr_t>(Pages->Objects(I))));
        }
        // Added after the keys, so a run that printed no keyed page leaves this entry alone, as in
        // the third case. The flag shows as 1.
        Summary << QStringLiteral("%1|%2|%3|%4|%5|%6").arg(Printer, Port).arg(Char).arg(Copies).arg(First).arg(Last);
    };
    struct TCase {
        Integer First, Last;
        const char* Expected;
    };
    // Pages 2 to 5 have the keys A, b, B, B. Case is ignored and the first spelling met names the
    // group, which gives A=1 and b=3. For 4 to 9 just pages 4 and 5 have a key, hence B=2, while
    // the printed range is still passed on as asked.
    const TCase Cases[] = {
        {2, 5, "A=1 b=3 Lp|/dev/lp|1|2|2|5"},
        // Only the pages made are counted.
        {4, 9, "B=2 Lp|/dev/lp|1|2|4|9"},
        {6, 9, "Lp|/dev/lp|1|2|6|9"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.First);
        Preview.FireAfterPrint(QStringLiteral("Lp"), QStringLiteral("/dev/lp"), true, 2, C.First, C.Last);
        EXPECT_EQ(S(Summary.join(u' ')), C.Expected);
    }
    EXPECT_EQ(SeenReport, R.get());
    EXPECT_EQ(SeenPreview, &Preview);
}

TEST_F(ReportBindingTest, MessagesReachTheAttachedListAndNothingHappensWithoutOne) {
    // With no list attached the calls are accepted and leave nothing behind, so report code needs
    // no check of its own before sending messages.
    R->MsgMensagem(QStringLiteral("perdida"));
    R->MsgConfigurar({QStringLiteral("Mensagem")});
    EXPECT_EQ(S(R->MsgGerarTxtConteudo()), "");

    auto Lista = std::make_unique<TnFraListaMensagem>();
    R->SetnFraListaMensagem(Lista.get());
    R->MsgConfigurar({QStringLiteral("Mensagem"), QStringLiteral("Arquivo")});
    R->MsgMensagem(QStringLiteral("um"));
    R->MsgMensagem(ntMsgAviso, QStringLiteral("dois"), {QStringLiteral("a.csv")});
    EXPECT_EQ(S(R->MsgGerarTxtConteudo()), S(Lista->GerarTxtConteudo()));
    EXPECT_TRUE(R->MsgGerarTxtConteudo().contains(QStringLiteral("dois")));
    EXPECT_TRUE(R->MsgGerarTxtConteudo().contains(QStringLiteral("a.csv")));
    R->MsgLimparListaMensagem();
    EXPECT_FALSE(Lista->GerarTxtConteudo().contains(QStringLiteral("um")));

    // The list dies while attached. R must forget it, so that the message sent afterwards is
    // dropped like the first one instead of reaching freed memory.
    Lista.reset();
    EXPECT_EQ(R->nFraListaMensagem(), nullptr);
    R->MsgMensagem(QStringLiteral("depois"));
}

TEST_F(ReportBindingTest, OnlyTheQueryModeKeepsTheFirstSelectionsColumns) {
    for (const TnrwType Mode : {nrwQuery, nrwCursor, nrwOnlyDLL}) {
        SCOPED_TRACE(Mode);
        TnrwReport Report;
        // The column has to exist before the mode is set; otherwise a count of 0 would not show
        // that the mode change removed it.
        ASSERT_GE(Report.GetQueries(0)->AddValue(QString(), QStringLiteral("A"), QStringLiteral("A")), 0);
        Report.SetUseTable(Mode);
        EXPECT_EQ(Report.UseTable(), Mode);
        EXPECT_EQ(Report.GetQueries(0)->ValueCount(), Mode == nrwQuery ? 1 : 0);
    }
}

TEST_F(ReportBindingTest, MemoTextComesFromItemsOrAMemoFieldMet) {
    R->AddLabel(QStringLiteral("L"), QStringLiteral("x"), true, 0, 0, 10, 10);
    EXPECT_FALSE(R->HasMemo());
    // The flag alone is enough: the report still holds just a label, which did not count as memo
    // text above.
    R->fHasMemoField = true;
    EXPECT_TRUE(R->HasMemo());
    for (const bool Rich : {false, true}) {
        TnrwReport Report;
        TStringList Lines;
        Lines.Add(QStringLiteral("x"));
        if (Rich) {
            Report.AddRichText(QStringLiteral("M"), &Lines, true, 0, 0, 10, 10);
        } else {
            Report.AddMemo(QStringLiteral("M"), &Lines, true, 0, 0, 10, 10);
        }
        EXPECT_TRUE(Report.HasMemo()) << Rich;
    }
}

}  // namespace
