// Runs in cursor mode over the in-memory sales table: a detail that no page holds, a report
// footer that needs a page of its own, a cursor that cannot count its records, and the handle
// the report-variables library is given.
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
    Integer TabRecordCount() override { return -1; }
};

class ReportRunCursorTest : public CaptionFixture {
protected:
    TnrwPreview Preview;
    std::unique_ptr<TkbmMemTable> Table = NovaVendas();
    Integer Bottom = 0;

    void SetUp() override {
        CaptionFixture::SetUp();
        for (const auto Margin : {&TnpqPage::SetMarginTop, &TnpqPage::SetMarginBottom, &TnpqPage::SetMarginLeft,
                                  &TnpqPage::SetMarginRight}) {
            (R->Page()->*Margin)(0);
        }
        Preview.Store().OnAbrir = nullptr;
        R->SetPreview(&Preview);
        R->SetDisplayParams(false);
        R->ClearSections(false);
        Model.Tables = {Table.get()};
    }

    void Records(Integer Count) {
        for (Integer I = 1; I <= Count; ++I) {
            Adicionar(*Table, {I, QStringLiteral("C%1").arg(I % 3), rtl::EncodeDate(2024, 1, 1), double(I), 1, 1, {}});
        }
    }
    // The band of a slot, Height pixels below the last one, with a label of that caption.
    void Band(Integer Slot, Integer Height, const QString& Caption) {
        TnpqSection* S = R->GetSections(Slot);
        S->IsActive = true;
        S->SetPosition(Bottom + Height);
        R->AddLabel(QStringLiteral("L%1").arg(Slot), Caption, true, 10, Bottom + 1, Height - 2, 300);
        Bottom += Height;
    }
    std::vector<TPagina> Pages() { return printtest::LerPaginas(Preview.Store()); }
    static QStringList Texts(const TPagina& P) {
        QStringList Out;
        for (const QString& T : P.Textos) {
            Out << T.left(T.lastIndexOf(u'@'));
        }
        return Out;
    }
    void ExpectError(const QString& Text) {
        Script.ExpectModal().Do([Text](TModalWindow& W) {
            auto* Form = dynamic_cast<TnMessageForm*>(&W);
            ASSERT_NE(Form, nullptr);
            EXPECT_EQ(S(Form->GetMessage()), S(Text));
            TLiveWindow(W).Click(QStringLiteral("button0"));
        });
    }
};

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
        Records(C.Records - Made);
        Made = C.Records;
        ASSERT_TRUE(R->Execute(QString()));
        const std::vector<TPagina> P = Pages();
        ASSERT_EQ(P.size(), C.Pages);
        const QStringList Last = Texts(P.back());
        // The model formats totals as "<field>=<text>".
        EXPECT_EQ(S(Last.back()), S(QStringLiteral("Total ID=%1").arg(C.Records)));
        if (C.Pages == 2) {
            EXPECT_EQ(Last, (QStringList{QStringLiteral("Cab"), QStringLiteral("Rod 2"), QStringLiteral("Total ID=62")}));
        }
    }
}

TEST_F(ReportRunCursorTest, ACursorThatCannotCountIsWalkedAndAnEmptyOneTakesTheEmptyPage) {
    TUncountedModel Uncounted;
    Uncounted.Tables = {Table.get()};
    R->SetDataModel(&Uncounted);
    Band(1, 40, QStringLiteral("Cab"));
    Band(8, 16, QStringLiteral("D[ID]"));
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
        R->SetDllName(Labels ? QString() : QStringLiteral("vendas"));
        R->Labels()->Active = Labels;
        if (Labels) {
            ExpectError(QStringLiteral(
                "Erro: Configuração de etiquetas inválida: é preciso ao menos uma coluna e uma linha."));
            EXPECT_FALSE(R->Execute(QString()));
        } else {
            EXPECT_THROW(R->Execute(QString()), EnpqError);
        }
        EXPECT_FALSE(Model.TabActive()) << "the cursor is not left open";
        EXPECT_EQ(Preview.Store().pTempFile(), nullptr) << "no store begun";
    }
}

TEST_F(ReportRunCursorTest, CursorModeWithoutADataModelSaysSo) {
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
    Vars->VariableText(Index, false, {QStringLiteral("antes")});
    ASSERT_TRUE(R->Execute(QString()));
    EXPECT_EQ(S(Vars->VariableText(Index, false, {})), S(QStringLiteral("REPINSTANCIA:%1").arg(R->Handle())));
    EXPECT_EQ(TnrwReport::FindByHandle(R->Handle()), R.get());
}

TEST_F(ReportRunCursorTest, ARunEmptiesTheMessageListUnlessItContinuesAnOutput) {
    Records(1);
    Band(8, 16, QStringLiteral("[ID]"));
    TnFraListaMensagem Lista;
    R->SetnFraListaMensagem(&Lista);
    for (const bool Continues : {false, true}) {
        SCOPED_TRACE(Continues);
        R->MsgMensagem(QStringLiteral("da execução anterior"));
        R->IgnorarInicio = Continues;
        ASSERT_TRUE(R->Execute(QString()));
        EXPECT_EQ(Lista.GerarTxtConteudo().contains(QStringLiteral("da execução anterior")), Continues);
    }
}

}  // namespace
