// The sections builder on a design surface: what the first page allows, the steps and their
// messages, the summary, the field lists and the sections a finish adds. Headless, 96 ppi.
#include <gtest/gtest.h>

#include "designer/nrwPage1.h"
#include "designer/nrwPage2.h"
#include "designer/nrwPage3.h"
#include "platform/os/Keys.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/StdCtrls.h"
#include "tests/report/ReportFixture.h"
#include "ui/npqCtrls.h"

namespace {

using reporttest::S;

std::string Items(const TListBox* List) {
    QStringList Out;
    for (Integer i = 0; i < List->Items()->Count(); ++i) {
        Out << List->Items()->Strings(i);
    }
    return S(Out.join(u','));
}

class AddSectionTest : public reporttest::ReportFixture {
protected:
    void SetUp() override {
        ReportFixture::SetUp();
        rtl::Screen().SetPixelsPerInch(96);
        L = std::make_unique<TnrwLayout>();
        L->SetReport(R.get());
        L->ResetLayout(false);
        L->OnRequestHelp = [this](Integer Context) { Help.push_back(Context); };
        L->OnRequestFields = [](QChar, TListBox* List) {
            List->Items()->Clear();
            for (const char* N : {"A", "B", "C", "D"}) {
                List->Items()->Add(QString::fromLatin1(N));
            }
        };
        F = new TfrmnrwAddSection(L.get());
        F->Layout = L.get();
    }
    void TearDown() override {
        L.reset();
        ReportFixture::TearDown();
    }
    // The wizard as the Page Designer opens it, without the modal loop.
    void Show() {
        L->LoadFields(u'G', F->srcList);
        F->FormShow(nullptr);
    }
    Integer Page() const { return F->nbkLayout->ActivePageIndex(); }
    void Select(TListBox* List, std::initializer_list<Integer> Rows) {
        for (Integer i = 0; i < List->Items()->Count(); ++i) {
            List->SetSelected(i, false);
        }
        for (Integer r : Rows) {
            List->SetSelected(r, true);
        }
    }
    // "slot" of every active slot, joined by blanks.
    std::string Active() const {
        QStringList Out;
        for (Integer i = 0; i < TnrwLayout::SlotCount; ++i) {
            if (L->Sections[static_cast<std::size_t>(i)].Section != nullptr) {
                Out << QString::number(i);
            }
        }
        return S(Out.join(u' '));
    }

    std::unique_ptr<TnrwLayout> L;
    TfrmnrwAddSection* F = nullptr;
    std::vector<Integer> Help;
};

TEST_F(AddSectionTest, ShowDisablesWhatIsActiveAndTheFullKinds) {
    L->AddSection(nrwReport, nrwHeader, 20, QString());
    L->AddSection(nrwPage, nrwHeader, 20, QString());
    L->AddSection(nrwPage, nrwFooter, 20, QString());
    L->AddSection(nrwGroup, nrwHeader, 20, QStringLiteral("G1"));
    L->AddSection(nrwGroup, nrwFooter, 20, QStringLiteral("G1"));
    L->AddSection(nrwDetail, nrwHeader, 20, QString());
    Show();
    EXPECT_EQ(Page(), 0);
    EXPECT_EQ(S(F->IconCaption), "Adicionar Seções");
    EXPECT_EQ(S(F->cmdNext->Caption()), "&Próximo >");
    EXPECT_FALSE(F->chkReportHeader->Enabled());
    EXPECT_FALSE(F->chkPageHeader->Enabled());
    EXPECT_FALSE(F->chkPageFooter->Enabled());
    for (TCheckBox* C : {F->chkReportFooter, F->chkGroupHeader, F->chkGroupFooter, F->chkDetailSection}) {
        EXPECT_TRUE(C->Enabled()) << S(C->Caption());
        EXPECT_FALSE(C->Checked());
    }
    // Six groups and 36 details fill their kinds.
    for (Integer i = 2; i <= 6; ++i) {
        L->AddSection(nrwGroup, nrwHeader, 20, QStringLiteral("G%1").arg(i));
    }
    for (Integer i = 0; i < 35; ++i) {
        L->AddSection(nrwDetail, nrwHeader, 5, QString());
    }
    Show();
    EXPECT_FALSE(F->chkGroupHeader->Enabled());
    EXPECT_FALSE(F->chkGroupFooter->Enabled());
    EXPECT_FALSE(F->chkDetailSection->Enabled());
    EXPECT_EQ(F->GroupCount, 6);
    EXPECT_EQ(F->DetailCount, 36);
}

TEST_F(AddSectionTest, FirstPageRefusesNothingAndAFooterWithoutHeader) {
    Show();
    ExpectError(QStringLiteral("Erro: Confira uma ou mais seções antes de apertar Proximo."));
    F->cmdNextClick(nullptr);
    EXPECT_EQ(Page(), 0);
    F->chkGroupFooter->SetChecked(true);
    ExpectError(QStringLiteral("Erro: Não foi possível adicionar um Grupo Rodapés sem Grupo Cabeçalho."));
    F->cmdNextClick(nullptr);
    EXPECT_EQ(Page(), 0);
}

TEST_F(AddSectionTest, StepsSkipUncheckedPagesAndTheSummaryCounts) {
    L->AddSection(nrwDetail, nrwHeader, 20, QString());
    Show();
    F->chkReportHeader->SetChecked(true);
    F->cmdNextClick(nullptr);
    EXPECT_EQ(Page(), 3);
    EXPECT_EQ(S(F->cmdNext->Caption()), "&Finalizar");
    EXPECT_EQ(S(F->IconCaption), "Finalizar");
    EXPECT_EQ(S(F->labFinish1->Caption()), "Você pediu para adicionar 1 seção(ões), como segue:");
    EXPECT_EQ(S(F->labMessage1->Caption()), "1 Cabeçalho Relatório");
    EXPECT_EQ(S(F->labMessage2->Caption()), "");
    F->cmdBackClick(nullptr);
    EXPECT_EQ(Page(), 0);
    EXPECT_EQ(S(F->cmdNext->Caption()), "&Próximo >");

    F->chkReportFooter->SetChecked(true);
    F->chkDetailSection->SetChecked(true);
    F->cmdNextClick(nullptr);
    EXPECT_EQ(Page(), 1);
    EXPECT_EQ(S(F->labDetail2->Caption()),
              "Um relatório pode ter até 36 seções de Detalhe. O relatório atual tem 1 seções de Detalhe.");
    F->spnDetail->SetValue(3);
    F->cmdNextClick(nullptr);
    EXPECT_EQ(Page(), 3);
    EXPECT_EQ(S(F->labMessage1->Caption()), "1 Cabeçalho Relatório e 1 Rodapé Relatório");
    EXPECT_EQ(S(F->labMessage2->Caption()), "3 Detalhe da Seçãos");
    EXPECT_EQ(S(F->labFinish1->Caption()), "Você pediu para adicionar 5 seção(ões)s, como segue:");
    F->cmdBackClick(nullptr);
    EXPECT_EQ(Page(), 1);
}

TEST_F(AddSectionTest, DetailSpinStopsAtTheFreeSlots) {
    for (Integer i = 0; i < 30; ++i) {
        L->AddSection(nrwDetail, nrwHeader, 5, QString());
    }
    Show();
    EXPECT_EQ(F->DetailCount, 30);
    F->chkDetailSection->SetChecked(true);
    F->cmdNextClick(nullptr);
    for (Integer i = 0; i < 10; ++i) {
        F->spnDetail->UpClick(nullptr);
    }
    EXPECT_EQ(F->spnDetail->Value(), 6);
}

TEST_F(AddSectionTest, GroupPageChecksTheSelectionAndTheLimit) {
    for (const char* G : {"G1", "G2", "G3", "G4"}) {
        L->AddSection(nrwGroup, nrwHeader, 20, QString::fromLatin1(G));
    }
    Show();
    F->chkGroupHeader->SetChecked(true);
    F->cmdNextClick(nullptr);
    EXPECT_EQ(Page(), 2);
    EXPECT_EQ(S(F->labGroup2->Caption()), "Um relatório pode ter até 6 Grupos. O relatório atual tem 4 Grupos.");
    ExpectError(QStringLiteral("Erro: Selecione um ou mais campos antes de apertar Próximo."));
    F->cmdNextClick(nullptr);
    EXPECT_EQ(Page(), 2);
    Select(F->srcList, {0, 1, 2});
    F->IncludeBtnClick(nullptr);
    ExpectError(QStringLiteral("Erro: Não foi possível exceder a 6 Grupos."));
    F->cmdNextClick(nullptr);
    EXPECT_EQ(Page(), 2);
    Select(F->dstList, {0});
    F->ExcludeBtnClick(nullptr);
    F->cmdNextClick(nullptr);
    EXPECT_EQ(Page(), 3);
    EXPECT_EQ(S(F->labMessage1->Caption()), "2 Cabeçalho do Grupos");
}

TEST_F(AddSectionTest, ListMovesKeepReverseOrderAndEnableTheButtons) {
    Show();
    EXPECT_FALSE(F->ExcludeBtn->Enabled());
    Select(F->srcList, {1, 3});
    F->IncludeBtnClick(nullptr);
    EXPECT_EQ(Items(F->dstList), "D,B");
    EXPECT_EQ(Items(F->srcList), "A,C");
    // The entry at the first moved position (past the end: the last one) is selected.
    EXPECT_TRUE(F->srcList->Selected(1));
    EXPECT_TRUE(F->ExcludeBtn->Enabled() && F->ExAllBtn->Enabled());
    F->IncAllBtnClick(nullptr);
    EXPECT_EQ(Items(F->dstList), "D,B,A,C");
    EXPECT_EQ(Items(F->srcList), "");
    EXPECT_FALSE(F->IncludeBtn->Enabled() || F->IncAllBtn->Enabled());
    F->ExcAllBtnClick(nullptr);
    EXPECT_EQ(Items(F->srcList), "D,B,A,C");
    EXPECT_FALSE(F->ExcludeBtn->Enabled() || F->ExAllBtn->Enabled());
}

TEST_F(AddSectionTest, FinishAddsGroupPairsInOrderAndReloadsTheDesigner) {
    L->OnRequestFields = [](QChar Mode, TListBox* List) {
        List->Items()->Clear();
        if (Mode == u'G') {
            List->Items()->Add(QStringLiteral("X"));
            List->Items()->Add(QStringLiteral("Y"));
        }
    };
    L->SetDesigner(nrwDesignerShow);
    Show();
    F->chkGroupHeader->SetChecked(true);
    F->chkGroupFooter->SetChecked(true);
    F->cmdNextClick(nullptr);
    F->IncAllBtnClick(nullptr);
    F->cmdNextClick(nullptr);
    F->cmdNextClick(nullptr);
    EXPECT_EQ(Active(), "2 3 48 49");
    // Header X in 2 with its footer in 49, then Y inside it: 100 and 50 pixels high.
    EXPECT_EQ(S(L->Sections[2].GroupField), "X");
    EXPECT_EQ(S(L->Sections[49].GroupField), "X");
    EXPECT_EQ(S(L->Sections[3].GroupField), "Y");
    EXPECT_EQ(L->GetSectionHeight(2), 100);
    EXPECT_EQ(L->GetSectionHeight(49), 50);
    QStringList Rows;
    for (Integer r = 0; r < L->DesignerForm()->grdSections->RowCount(); ++r) {
        Rows << L->DesignerForm()->grdSections->Cells(2, r);
    }
    EXPECT_TRUE(Rows.contains(QStringLiteral("48")));
}

TEST_F(AddSectionTest, ExtraDetailsAreRefusedOneByOneTheRestAdded) {
    for (Integer i = 0; i < 34; ++i) {
        L->AddSection(nrwDetail, nrwHeader, 5, QString());
    }
    Show();
    F->chkReportHeader->SetChecked(true);
    F->chkDetailSection->SetChecked(true);
    F->cmdNextClick(nullptr);
    // Typed past the spin's maximum: taken as it stands; the surface refuses the third.
    F->spnDetail->SetText(QStringLiteral("3"));
    F->cmdNextClick(nullptr);
    Script.ExpectModal().OfType(mtError).Answer(mrOk);
    F->cmdNextClick(nullptr);
    Integer Details = 0;
    for (Integer i = 8; i <= 43; ++i) {
        Details += L->Sections[static_cast<std::size_t>(i)].Section != nullptr ? 1 : 0;
    }
    EXPECT_EQ(Details, 36);
    EXPECT_NE(L->Sections[0].Section, nullptr);
}

// A count that is not a whole number stops on the detail page and at the finish, before the
// report section is added.
TEST_F(AddSectionTest, BadDetailCountAddsNothing) {
    Show();
    F->chkReportHeader->SetChecked(true);
    F->chkDetailSection->SetChecked(true);
    F->cmdNextClick(nullptr);
    F->spnDetail->SetText(QStringLiteral("2,5"));
    ExpectError(QStringLiteral("Erro: Informe um número inteiro de seções de detalhe."));
    F->cmdNextClick(nullptr);
    EXPECT_EQ(Page(), 1);
    F->spnDetail->SetText(QStringLiteral("1"));
    F->cmdNextClick(nullptr);
    EXPECT_EQ(Page(), 3);
    F->spnDetail->SetText(QString());
    ExpectError(QStringLiteral("Erro: Informe um número inteiro de seções de detalhe."));
    F->cmdNextClick(nullptr);
    EXPECT_EQ(Active(), "");
}

TEST_F(AddSectionTest, DesignerButtonOpensItCancelAddsNothingAndF1AsksHelp) {
    L->SetDesigner(nrwDesignerShow);
    Script.ExpectModal(QStringLiteral("Construtor de seções")).Do([this](TModalWindow& W) {
        auto& B = dynamic_cast<TfrmnrwAddSection&>(W);
        EXPECT_EQ(Items(B.srcList), "A,B,C,D");
        B.chkReportHeader->SetChecked(true);
        Word Key = VK_F1;
        B.OnKeyDown(&B, Key, TShiftState{});
        TLiveWindow(W).Click(QStringLiteral("cmdCancel"));
    });
    L->DesignerForm()->cmdAddClick(nullptr);
    EXPECT_EQ(Active(), "");
    EXPECT_EQ(Help, std::vector<Integer>{74});
}

}  // namespace
